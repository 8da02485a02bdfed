#include "tools/fwlogtool/render/LifetimeLog.h"

#include "tools/fwlogtool/render/ResultText.h"

#include <cstring>

namespace fwlogtool {

namespace lifetime_log_detail {

// The lists that choose tables T1 to T10, in this order.
const ModelNameList kTableLists[10] = {
    {{"rasko"}},
    {{"vemor"}},
    {{"Galet"}},
    {{"Calbo", "Pirno-V"}},
    {{"Zimra", "DulvaZ", "LusadZ", "TorelZ"}},
    {{"Shadra", "Uprel"}},
    {{"Tamor", "Quarn", "Ulmar", "Fendi"}},
    {{"MirunZ"}},
    {{"Sarno", "Pelvo"}},
    {{"Nemba-N1", "Nemba-N2", "Nemba-N3", "Nemba-N4"}},
};

// A slot's label in the tables of its mask (bit t for table Tt).
struct Label {
    const char* en;
    const char* second;  // dated kinds
    std::uint16_t tables;
};

// A slot: its kind in the tables (kindT8 in table T8) and its labels; a
// table that no label names shows "Reserve".
struct Slot {
    std::uint8_t kind;
    std::uint8_t kindT8;
    Label labels[2];
};

constexpr std::uint8_t kEndMark = 255;
constexpr std::size_t kSlots = 64;

const Slot kSlotTable[kSlots] = {
    {1, 1, {{"ADF cover open count", nullptr, 0x006}, {"Cover open count", nullptr, 0x4E8}}},  // 0
    {1, 1, {{"TOP cover open count", nullptr, 0x102}, {"Imprinter cover open count", nullptr, 0x004}}},  // 1
    {1, 1, {{"Background switching mechanism count", nullptr, 0x0A6}}},  // 2
    {1, 1, {{"Hopper operation count 1", nullptr, 0x0E6}}},  // 3
    {1, 1, {{"Hopper operation count 2", nullptr, 0x006}}},  // 4
    {1, 1, {{"Hopper operation count 3", nullptr, 0x006}}},  // 5
    {1, 1, {{"Pick retry = 1 count", nullptr, 0x4EA}}},  // 6
    {1, 1, {{"Pick retry = 2 count", nullptr, 0x4EA}}},  // 7
    {1, 1, {{"Pick retry >= 3 count", nullptr, 0x4EA}}},  // 8
    {1, 1, {{"Feed retry = 1 count", nullptr, 0x0E2}}},  // 9
    {1, 1, {{"Feed retry = 2 count", nullptr, 0x0E2}}},  // 10
    {1, 1, {{"Feed retry >= 3 count", nullptr, 0x0E2}}},  // 11
    {1, 1, {{"Lamp(LED) lighting count", nullptr, 0x5EE}}},  // 12
    {2, 2, {{"Lamp(LED) lighting time (h)", nullptr, 0x5EE}}},  // 13
    {1, 1, {{"SCSI Connection start count", nullptr, 0x026}}},  // 14
    {1, 1, {{"USB Connection start count", nullptr, 0x7FE}}},  // 15
    {1, 1, {{"TPS Connection start count", nullptr, 0x006}}},  // 16
    {2, 2, {{"Power on total time (h)", nullptr, 0x7FE}}},  // 17
    {2, 2, {{"Energy saving time (h)", nullptr, 0x7FE}}},  // 18
    {1, 1, {{"Power button operation count", nullptr, 0x6FA}, {"Chuter open count", nullptr, 0x100}}},  // 19
    {1, 1, {{"Function button operation count", nullptr, 0x02A}}},  // 20
    {1, 1, {{"Send to button operation count", nullptr, 0x02A}}},  // 21
    {1, 1, {{"Scan button operation count", nullptr, 0x7FA}}},  // 22
    {1, 1, {{"Menu button operation count", nullptr, 0x082}}},  // 23
    {1, 1, {{"Clear button operation count", nullptr, 0x002}}},  // 24
    {1, 1, {{"Up button operation count", nullptr, 0x082}}},  // 25
    {1, 1, {{"Down button operation count", nullptr, 0x082}}},  // 26
    {1, 1, {{"Stop button operation count", nullptr, 0x082}}},  // 27
    {1, 1, {{"qMFS button operation count", nullptr, 0x002}}},  // 28
    {1, 1, {{"CounterReset button operation count", nullptr, 0x002}}},  // 29
    {1, 1, {{"Eject button operation count", nullptr, 0x002}}},  // 30
    {1, 1, {{"EEPROM Rewrite count", nullptr, 0x7FE}}},  // 31
    {3, 3, {{"SDC Firm UPDATE count", "SDC Firm Final UP date (Y/M/D)", 0x006}, {"Main Firm UPDATE count", "Main Firm Final UP date (Y/M/D)", 0x6E8}}},  // 32
    {4, 4, {{"SDC Firm version before UPDATE", nullptr, 0x006}, {"Main Firm version before UPDATE", nullptr, 0x6E8}}},  // 33
    {3, 3, {{"MDC Firm UPDATE count", "MDC Firm Final UP date (Y/M/D)", 0x006}}},  // 34
    {4, 4, {{"MDC Firm version before UPDATE", nullptr, 0x006}}},  // 35
    {3, 3, {{"PUC Firm UPDATE count", "PUC Firm Final UP date (Y/M/D)", 0x004}}},  // 36
    {4, 4, {{"PUC Firm version before UPDATE", nullptr, 0x004}}},  // 37
    {3, 3, {{"Front Imprinter Firm UPDATE count", "Front Imprinter Firm Final UP date (Y/M/D)", 0x002}, {"Pre Imprinter Firm UPDATE count", "Pre Imprinter Firm Final UP date (Y/M/D)", 0x004}}},  // 38
    {4, 4, {{"Front Imprinter Firm version before UPDATE", nullptr, 0x002}, {"Pre Imprinter Firm version before UPDATE", nullptr, 0x004}}},  // 39
    {3, 3, {{"Back Imprinter Firm UPDATE count", "Back Imprinter Firm Final UP date (Y/M/D)", 0x002}, {"Post Imprinter Firm UPDATE count", "Post Imprinter Firm Final UP date (Y/M/D)", 0x0A4}}},  // 40
    {4, 4, {{"Back Imprinter Firm version before UPDATE", nullptr, 0x002}, {"Post Imprinter Firm version before UPDATE", nullptr, 0x0A4}}},  // 41
    {1, 1, {{"Power on count", nullptr, 0x7FE}}},  // 42
    {1, 1, {{"FB Lamp(LED) lighting count", nullptr, 0x2E0}}},  // 43
    {1, 1, {{"FB Lamp(LED) lighting time", nullptr, 0x2F0}}},  // 44
    {5, 1, {{"Power off count by ErP Lot6", "Power off date by ErP Lot6 (Y/M/D)", 0x6FE}}},  // 45
    {6, 1, {{"Power off date by ErP Lot6 (H:M)", nullptr, 0x6FE}}},  // 46
    {1, 1, {{"Wifi SW Change Count", nullptr, 0x400}}},  // 47
    {1, 1, {{"WPS button operation count", nullptr, 0x400}}},  // 48
    {1, 1, {{"WiFi Connection start count", nullptr, 0x400}}},  // 49
    {1, 1, {{"USB1.1 Connection count", nullptr, 0x080}}},  // 50
    {1, 1, {{"USB2.0 Connection count", nullptr, 0x080}}},  // 51
    {1, 1, {{"USB3.0 Connection count", nullptr, 0x080}}},  // 52
    {1, 1, {{"Reserve", nullptr, 0x7FE}}},  // 53
    {1, 1, {{"Reserve", nullptr, 0x7FE}}},  // 54
    {1, 1, {{"Reserve", nullptr, 0x7FE}}},  // 55
    {1, 1, {{"Reserve", nullptr, 0x7FE}}},  // 56
    {1, 1, {{"Reserve", nullptr, 0x7FE}}},  // 57
    {1, 1, {{"Reserve", nullptr, 0x7FE}}},  // 58
    {1, 1, {{"Reserve", nullptr, 0x7FE}}},  // 59
    {1, 1, {{"Reserve", nullptr, 0x7FE}}},  // 60
    {1, 1, {{"Reserve", nullptr, 0x7FE}}},  // 61
    {1, 1, {{"Reserve", nullptr, 0x7FE}}},  // 62
    {255, 255, {}},  // 63
};

struct Japanese {
    const char* en;
    const char* ja;
};
const Japanese kJapanese[] = {
    {"ADF cover open count", "ADFカバーオープン回数"},
    {"TOP cover open count", "トップカバーオープン回数"},
    {"Background switching mechanism count", "裏あて切り替え回数"},
    {"Hopper operation count 1", "ホッパ稼動回数１（スタッカ、ピックアーム稼動回数）"},
    {"Hopper operation count 2", "ホッパ稼動回数２（単送手差し）"},
    {"Hopper operation count 3", "ホッパ稼動回数３（連送手差し）"},
    {"Pick retry = 1 count", "ピックリトライ１回回数"},
    {"Pick retry = 2 count", "ピックリトライ２回回数"},
    {"Pick retry >= 3 count", "ピックリトライ３回以上回数"},
    {"Feed retry = 1 count", "フィードリトライ１回回数"},
    {"Feed retry = 2 count", "フィードリトライ２回回数"},
    {"Feed retry >= 3 count", "フィードリトライ３回以上回数"},
    {"Lamp(LED) lighting count", "ランプ（LED）点灯回数"},
    {"Lamp(LED) lighting time (h)", "ランプ（LED）点灯Total時間（単位＝分）"},
    {"SCSI Connection start count", "SCSI接続読取起動回数"},
    {"USB Connection start count", "USB接続読取起動回数"},
    {"TPS Connection start count", "TPS接続読取起動回数"},
    {"Power on total time (h)", "電源投入Total時間（単位＝分）"},
    {"Energy saving time (h)", "省エネTotal時間（単位＝分）"},
    {"Power button operation count", "Powerボタン操作回数"},
    {"Function button operation count", "Functionボタン操作回数"},
    {"Send to button operation count", "Send toボタン操作回数"},
    {"Scan button operation count", "Scanボタン操作回数"},
    {"Menu button operation count", "Menuボタン操作回数"},
    {"Clear button operation count", "Clearボタン操作回数"},
    {"Up button operation count", "△ボタン操作回数"},
    {"Down button operation count", "▽ボタン操作回数"},
    {"Stop button operation count", "Stopボタン操作回数"},
    {"qMFS button operation count", "qMFSボタン操作回数"},
    {"CounterReset button operation count", "CounterResetボタン操作回数"},
    {"Eject button operation count", "Ejectボタン操作回数"},
    {"EEPROM Rewrite count", "EEPROM書き換え（コマンド受信）回数"},
    {"SDC Firm UPDATE count", "SDC Firm UPDATE（コマンド受信）回数"},
    {"SDC Firm Final UP date (Y/M/D)", "SDC Firm最終アップ日付(Y/M/D)"},
    {"SDC Firm version before UPDATE", "SDC Firm UPDATE前の版数"},
    {"MDC Firm UPDATE count", "MDC Firm UPDATE（コマンド受信）回数"},
    {"MDC Firm Final UP date (Y/M/D)", "MDC Firm最終アップ日付(Y/M/D)"},
    {"MDC Firm version before UPDATE", "MDC Firm UPDATE前の版数"},
    {"Reserve", "リザーブ"},
    {"Front Imprinter Firm UPDATE count", "表Imprinter Firm UPDATE（コマンド受信）回数"},
    {"Front Imprinter Firm Final UP date (Y/M/D)", "表Imprinter Firm最終アップ日付(Y/M/D)"},
    {"Front Imprinter Firm version before UPDATE", "表Imprinter Firm UPDATE前の版数"},
    {"Back Imprinter Firm UPDATE count", "裏Imprinter Firm UPDATE（コマンド受信）回数"},
    {"Back Imprinter Firm Final UP date (Y/M/D)", "裏Imprinter Firm最終アップ日付(Y/M/D)"},
    {"Back Imprinter Firm version before UPDATE", "裏Imprinter Firm UPDATE前の版数"},
    {"Power on count", "電源投入回数"},
    {"Power off count by ErP Lot6", "ErP指令Lot6による電源断回数"},
    {"Power off date by ErP Lot6 (Y/M/D)", "ErP指令Lot6による電源断最終日付(年月日)"},
    {"Power off date by ErP Lot6 (H:M)", "ErP指令Lot6による電源断最終日付(時分)"},
    {"Imprinter cover open count", "インプリンタカバーオープン回数"},
    {"PUC Firm UPDATE count", "PUC Firm UPDATE（コマンド受信）回数"},
    {"PUC Firm Final UP date (Y/M/D)", "PUC Firm最終アップ日付(Y/M/D)"},
    {"PUC Firm version before UPDATE", "PUC Firm UPDATE前の版数"},
    {"Pre Imprinter Firm UPDATE count", "Pre Imprinter Firm UPDATE（コマンド受信）回数"},
    {"Pre Imprinter Firm Final UP date (Y/M/D)", "Pre Imprinter Firm最終アップ日付(Y/M/D)"},
    {"Pre Imprinter Firm version before UPDATE", "Pre Imprinter Firm UPDATE前の版数"},
    {"Post Imprinter Firm UPDATE count", "Post Imprinter Firm UPDATE（コマンド受信）回数"},
    {"Post Imprinter Firm Final UP date (Y/M/D)", "Post Imprinter Firm最終アップ日付(Y/M/D)"},
    {"Post Imprinter Firm version before UPDATE", "Post Imprinter Firm UPDATE前の版数"},
    {"Cover open count", "カバーオープン回数"},
    {"Main Firm UPDATE count", "Firm UPDATE（コマンド受信）回数"},
    {"Main Firm Final UP date (Y/M/D)", "Firm最終アップ日付(Y/M/D)"},
    {"Main Firm version before UPDATE", "Firm UPDATE前の版数"},
    {"FB Lamp(LED) lighting time", "FBランプ（LED）点灯Total時間（単位＝分）"},
    {"FB Lamp(LED) lighting count", "FBランプ（LED）点灯回数"},
    {"USB1.1 Connection count", "USB1.1 起動回数"},
    {"USB2.0 Connection count", "USB2.0 起動回数"},
    {"USB3.0 Connection count", "USB3.0 起動回数"},
    {"Chuter open count", "シュータークローズ回数"},
    {"Wifi SW Change Count", "Wifi SW切り替え回数"},
    {"WPS button operation count", "WPS SW押下回数"},
    {"WiFi Connection start count", "WiFi 接続読取起動回数"},
};

const char* JapaneseOf(const char* en) {
    for (const Japanese& j : kJapanese)
        if (std::strcmp(j.en, en) == 0) return j.ja;
    return en;
}

std::string LabelText(const char* text, bool japanese) {
    return std::string("; ") + (japanese ? JapaneseOf(text) : text) + "\r\n";
}

}  // namespace lifetime_log_detail

int LifetimeLabelTable(const char* model) {
    using namespace lifetime_log_detail;
    for (int t = 0; t < 10; ++t)
        if (NameMatches(model, kTableLists[t])) return t + 1;
    return 0;
}

void FormatLifetimeLog(const char* model, const std::uint8_t* log, std::size_t size, std::string& text) {
    using namespace lifetime_log_detail;
    SectionHeader(text, model, "Lifetime Log", RenderTerse() ? "LIFE TIME LOG" : nullptr);
    text += "     Count\t; Content\r\n=========================\r\n";
    const int table = LifetimeLabelTable(model);
    if (table == 0) return;
    if (size < 4) {
        AppendDamaged(text, size, 4);
        return;
    }
    const bool japanese = RenderJapanese() && !(table == 1 && RenderTerse());
    const std::size_t limit = kSlots - 1;  // the entries that lie inside the 256 bytes
    const std::size_t count = std::size_t(log[2]) << 8 | log[3];
    std::size_t need = 0;
    for (std::size_t i = 0; i < count && i < limit; ++i) {
        const std::size_t at = 4 + 4 * i;
        if (at + 4 > size) {
            need = at + 4;
            break;
        }
        const std::uint8_t* b = log + at;
        const std::uint32_t v = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
        const Slot& slot = kSlotTable[i];
        const std::uint8_t kind = table == 8 ? slot.kindT8 : slot.kind;
        const Label* label = nullptr;
        for (const Label& l : slot.labels)
            if (l.en && (l.tables & (1u << table))) {
                label = &l;
                break;
            }
        const std::string first = LabelText(label ? label->en : "Reserve", japanese);
        const std::string second = LabelText(label && label->second ? label->second : "Reserve", japanese);
        switch (kind) {
            case 1: AppendFormat(text, "%10d\t%s", static_cast<std::int32_t>(v), first.c_str()); break;
            case 2: AppendFormat(text, "%10.1lf\t%s", v / 60.0, first.c_str()); break;
            case 3: AppendFormat(text, "%10d\t%s20%02d/%02d/%02d\t%s", b[0], first.c_str(), b[1], b[2], b[3], second.c_str()); break;
            case 4:
                if (v != 0 && v != 0xFFFFFFFFu) AppendFormat(text, "      %c%c%c%c\t%s", b[0], b[1], b[2], b[3], first.c_str());
                else AppendFormat(text, "      ****\t%s", first.c_str());
                break;
            case 5: {
                // The date's month and day are the next entry's first two bytes.
                if (at + 6 > size) {
                    need = at + 6;
                    break;
                }
                AppendFormat(text, "%10d\t%s20%02d/%02d/%02d\t%s", static_cast<int>(v >> 8), first.c_str(), b[3], b[4], b[5],
                             second.c_str());
                break;
            }
            case 6: AppendFormat(text, "     %02d:%02d\t%s", b[2], b[3], first.c_str()); break;
            default: break;
        }
    }
    text += "\r\n";
    if (need) AppendDamaged(text, size, need);
}

}  // namespace fwlogtool
