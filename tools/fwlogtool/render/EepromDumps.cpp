/*
 * Turns raw EEPROM images into report sections: a header, the image as hex rows of 16 bytes, and
 * for some objects decoded text after the rows. The size functions choose an object's size by
 * ordered tests on the model name, and the formatters divide that expected size, not the received
 * one, to get the row count. The received size travels along with the image pointer as the limit
 * for reading. Only the main and extended dumps have a terse form, and only the main one drops its
 * decoded text in it.
 */
#include "tools/fwlogtool/render/EepromDumps.h"

#include "tools/fwlogtool/render/EepromFields.h"
#include "tools/fwlogtool/render/ResultText.h"

#include <cstdio>

namespace fwlogtool {

namespace eeprom_dumps_detail {

// Models with a 256-byte EEPROM.
const ModelNameList kE1{{"Pirno", "Zimra", "Resma", "KH ", "Calbo", "Compa"}};
constexpr const char* kKemlo = "Kemlo";  // 128-byte EEPROM
// Flatbed models with a 512-byte extended EEPROM; the plain Pirno model has none.
const ModelNameList kX1{{"Pirno-V", "Zimra"}};
constexpr const char* kNoExtended = "Pirno";
// Small personal models with a 128-byte ("1Kbit") extended EEPROM.
const ModelNameList kX2{{"Calbo", "Compa"}};
// The two sets of error counters of the extended EEPROM.
const ModelNameList kX3a{{"Tamor", "Quarn"}};
const ModelNameList kX3b{{"Ulmar", "Fendi", "Nemba-N"}};
// Models with the large backup.
const ModelNameList kB1{{"rasko", "Rasko", "xantu", "Xantu", "jorva", "Jorva", "sotek", "Sotek", "vemor", "Vemor"}};

// One single-byte counter: its offset in the extended image and the printf format for each
// language. Both formats must take exactly one int.
struct ExCounter {
    std::uint16_t at;
    const char* en;
    const char* ja;
};
// Keep the rows in ascending order of offset, because ExCounters takes the last offset it could
// not read as the size needed.
const ExCounter kX3aCounters[] = {
    {0x380, "%3d: (Ex#380) EEPROM error outbreak number of times\r\n", "%3d: (Ex#380) EEPROM異常検出回数\r\n"},
    {0x383, "%3d: (Ex#383) Memory error outbreak number of times\r\n", "%3d: (Ex#383) メモリ異常検出回数\r\n"},
    {0x384, "%3d: (Ex#384) Lamp error outbreak number of times\r\n", "%3d: (Ex#384) ランプヒューズ断(F)検出回数\r\n"},
    {0x385, "%3d: (Ex#385) AGC Control error (FB) outbreak number of times\r\n", "%3d: (Ex#385) FB光学ユニット駆動異常検出回数\r\n"},
    {0x386, "%3d: (Ex#386) Dirty optical system (FB) outbreak number of times\r\n", "%3d: (Ex#386) FB光量異常検出回数\r\n"},
    {0x387, "%3d: (Ex#387) AGC Error 2 (White standard dirty) outbreak number of times\r\n", "%3d: (Ex#387) AGC Error 2 (白基準汚れ)検出回数\r\n"},
    {0x389, "%3d: (Ex#389) Lamp Fail-safe outbreak number of times\r\n", "%3d: (Ex#389) ランプフェールセーフ検出回数\r\n"},
    {0x38A, "%3d: (Ex#38A) Motor error outbreak number of times\r\n", "%3d: (Ex#38A) モーターヒューズ断検出回数\r\n"},
};
const ExCounter kX3bCounters[] = {
    {0x380, "%3d: (Ex#380) EEPROM error outbreak number of times\r\n", "%3d: (Ex#380) EEPROM異常検出回数\r\n"},
    {0x38A, "%3d: (Ex#38A) Motor error outbreak number of times\r\n", "%3d: (Ex#38A) モーターヒューズ断検出回数\r\n"},
    {0x38B, "%3d: (Ex#38B) Dirty optical system (ADF front) outbreak number of times\r\n", "%3d: (Ex#38B) ADF(F)光量異常検出回数\r\n"},
    {0x38C, "%3d: (Ex#38C) Dirty optical system (ADF back) outbreak number of times\r\n", "%3d: (Ex#38C) ADF(B)光量異常検出回数\r\n"},
    {0x38D, "%3d: (Ex#38D) Operation panel error outbreak number of times\r\n", "%3d: (Ex#38D) 操作パネル異常検出回数\r\n"},
    {0x38E, "%3d: (Ex#38E) US sensor error outbreak number of times\r\n", "%3d: (Ex#38E) 超音波センサ異常検出回数\r\n"},
    {0x38F, "%3d: (Ex#38F) Wi-Fi module error outbreak number of times\r\n", "%3d: (Ex#38F) Wi-Fiモジュール異常検出回数\r\n"},
    {0x390, "%3d: (Ex#390) Motor error outbreak number of times\r\n", "%3d: (Ex#390) モーター異常検出回数\r\n"},
    {0x391, "%3d: (Ex#391) LED error outbreak number of times\r\n", "%3d: (Ex#391) LED異常検出回数\r\n"},
    {0x392, "%3d: (Ex#392) Internal abnormality 2 outbreak number of times\r\n", "%3d: (Ex#392) 装置内部異常２検出回数\r\n"},
};

// Prints the counters that lie inside the received image and closes with the damaged note if one
// or more did not. N comes from the array, so a table can grow without a count to update.
template <std::size_t N>
void ExCounters(std::string& text, const std::uint8_t* image, std::size_t size, const ExCounter (&rows)[N]) {
    text += "\r\n\r\nCounter : (Ex Address) Content (Error Log Information)\r\n-------------------------\r\n";
    const bool japanese = RenderJapanese();
    std::size_t need = 0;
    for (const ExCounter& c : rows) {
        if (c.at >= size) {
            // Later rows overwrite this, so it ends as the highest missing offset plus one. With
            // kX3aCounters and 0x384 bytes received, 0x380 and 0x383 are printed and need ends at
            // 0x38B.
            need = c.at + 1u;
            continue;
        }
        AppendChosen(text, japanese ? c.ja : c.en, image[c.at]);
    }
    text += "\r\n";
    if (need) AppendDamaged(text, size, need);
}

}  // namespace eeprom_dumps_detail

std::size_t EepromImageSize(const char* model) {
    using namespace eeprom_dumps_detail;
    return NameMatches(model, kE1) ? 256 : NameContains(model, kKemlo) ? 128 : 512;
}

std::size_t ExEepromImageSize(const char* model) {
    using namespace eeprom_dumps_detail;
    // This test has to come before the one for kNoExtended: "Pirno-V" contains "Pirno", so the
    // other order would report no extended EEPROM for it.
    if (NameMatches(model, kX1)) return 512;
    if (NameContains(model, kNoExtended)) return 0;
    return NameMatches(model, kX2) ? 128 : 1024;
}

std::size_t EepromBackupSize(const char* model) { return NameMatches(model, eeprom_dumps_detail::kB1) ? 1536 : 512; }

void FormatEepromData(const char* model, const std::uint8_t* image, std::size_t size, std::string& text) {
    using namespace eeprom_dumps_detail;
    const bool terse = RenderTerse();
    SectionHeader(text, model, "EEPROM Data", terse ? "DEBUG,E2T,RED  W" : nullptr);
    text += kHexColumnHeader;
    // The row count follows the model, for example 256 / 16 = 16 rows, while size tells how much
    // of that was received.
    AppendHexRows(text, image, size, EepromImageSize(model) / 16, terse);
    text += "\r\n";
    if (terse) return;  // the field text is not part of the terse form
    // The field decoders replace the string they are given. Passing text itself would wipe the
    // header and the hex rows just written.
    std::string fields;
    FormatEepromFields(model, image, size, fields);
    text += fields;
}

void FormatExEepromData(const char* model, const std::uint8_t* image, std::size_t size, std::string& text) {
    using namespace eeprom_dumps_detail;
    const std::size_t objectSize = ExEepromImageSize(model);
    // Size 0 also keeps the rest of the function from printing a section without rows.
    // SectionHeader is not reached here, so text is cleared by hand to keep the rule that old
    // content is replaced.
    if (objectSize == 0) {
        text.clear();
        AppendFormat(text, "This model(%s) does not have EX-EEPROM.\r\n", model);
        return;
    }
    const bool terse = RenderTerse();
    // x2 is held back when x1 matches, the same precedence as in ExEepromImageSize, so title and
    // size agree. 1Kbit is 128 bytes of 8 bits.
    const bool x1 = NameMatches(model, kX1), x2 = !x1 && NameMatches(model, kX2);
    SectionHeader(text, model, x2 ? "EEPROM(1Kbit) Data" : "EEPROM EX Data",
                  terse && !x1 && !x2 ? "DEBUG,E2T,RED  X" : nullptr);
    text += kHexColumnHeader;
    AppendHexRows(text, image, size, objectSize / 16, terse);
    text += "\r\n";
    // The counters follow the rows in the terse form too. A model in neither list gets the dump
    // alone.
    if (NameMatches(model, kX3a)) ExCounters(text, image, size, kX3aCounters);
    else if (NameMatches(model, kX3b)) ExCounters(text, image, size, kX3bCounters);
}

void FormatEepromBackup(const char* model, const std::uint8_t* image, std::size_t size, std::string& text) {
    using namespace eeprom_dumps_detail;
    SectionHeader(text, model, "EEPROM BuckUp Data");
    text += kHexColumnHeader;
    // There is no terse form here, hence the fixed false. The dump has 1536 / 16 = 96 rows or 512
    // / 16 = 32.
    AppendHexRows(text, image, size, EepromBackupSize(model) / 16, false);
    text += "\r\n";
}

void FormatImprinterEeprom(const char* model, const std::uint8_t* image, std::size_t size, std::string& text) {
    using namespace eeprom_dumps_detail;
    SectionHeader(text, model, "Imprinter EEPROM Data");
    text += kHexColumnHeader;
    // The size is the same for every model, 64 / 16 = 4 rows; the model name only goes into the
    // header.
    AppendHexRows(text, image, size, kImprinterEepromSize / 16, false);
    text += "\r\n";
}

}  // namespace fwlogtool
