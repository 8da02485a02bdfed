#include "tools/fwlogtool/render/ErrorLog.h"

#include "tools/fwlogtool/Readers.h"
#include "tools/fwlogtool/render/ErrorCodes.h"
#include "tools/fwlogtool/render/ResultText.h"

namespace fwlogtool {

namespace error_log_detail {

// Old 8-byte entries (lower-case prefix form only).
const ModelNameList kG1{{"rasko", "xantu"}};
// 16-byte entries of types 1-8.
const ModelNameList kG2{{"vemor"}};
// 16-byte entries of types 1-7; also matched against the identified model.
const ModelNameList kG3{{"Tamor", "Quarn", "Ulmar", "Fendi"}};

bool InG3(const char* model) {
    if (NameMatches(model, kG3)) return true;
    const CurrentScanner& c = Current();
    return c.realModelName[0] && NameMatches(c.realModelName, kG3);
}

// The code column and text of an entry: defined is "0x..\t%s" with the shown
// code, or null for "----\t" and the text; undefined may show the code too.
void CodeText(std::string& text, const char* model, std::int32_t code, const char* defined, std::uint32_t shown,
              const char* undefined) {
    if (LookupErrorCode(model, code) != kNoErrorText) {
        if (defined) AppendChosen(text, defined, shown, LastErrorCodeText().c_str());
        else text += "----\t" + LastErrorCodeText();
    } else {
        AppendChosen(text, undefined, shown);
    }
}

}  // namespace error_log_detail

std::size_t ErrorLogEntrySize(const char* model) { return NameMatches(model, error_log_detail::kG1) ? 8 : 16; }

void FormatErrorLog(const char* model, const std::uint8_t* entries, std::size_t size, std::string& text,
                    std::uint16_t count) {
    using namespace error_log_detail;
    SectionHeader(text, model, "Error Log ", RenderTerse() ? "ERROR LOG" : nullptr);
    AppendFormat(text, "All Log Count = %5d\r\n\r\n", count);
    if (count == 0) return;
    const bool g1 = NameMatches(model, kG1);
    const bool g2 = !g1 && NameMatches(model, kG2);
    const bool g3 = !g1 && !g2 && InG3(model);
    if (g1)
        text += "LogNo.  YYYY/MM/DD  ERROR\tContent\r\n                    CODE\r\n"
                "=============================================================\r\n";
    else
        text += "LogNo.  YYYY/MM/DD TT:MM:SS    All Scan    ERROR\tContent\r\n                                  Count     CODE\r\n"
                "=============================================================\r\n";
    if (!g1 && !g2 && !g3) {
        text += "\r\n\r\n";
        return;
    }
    const std::size_t entrySize = g1 ? 8 : 16;
    std::size_t n = 1;
    for (; n <= count; ++n) {
        const std::uint8_t* e = entries + (n - 1) * entrySize;
        if (n * entrySize > size) break;
        AppendFormat(text, "%5zu ; ", n);
        if (g1) {
            AppendFormat(text, "20%02d/%02d/%02d  ", e[0], e[1], e[2]);
            CodeText(text, model, e[7], "0x%02X\t%s", e[7], "----\tUndefined error code\r\n");
            continue;
        }
        AppendFormat(text, "20%02d/%02d/%02d %02d:%02d:%02d  ", e[0], e[1], e[2], e[3], e[4], e[5]);
        const std::uint32_t scans = std::uint32_t(e[12]) << 24 | std::uint32_t(e[13]) << 16 | std::uint32_t(e[14]) << 8 | e[15];
        AppendFormat(text, "%10d     ", static_cast<int>(scans));
        const int type = e[6];
        switch (type) {
            case 1: CodeText(text, model, e[7], "0x%02X\t%s", e[7], "----\tUndefined error code\r\n"); break;
            case 2: CodeText(text, model, 0x0200, nullptr, 0, "----\tUndefined error code\r\n"); break;
            case 3: CodeText(text, model, 0x0300 + e[7], "0x%04X\t%s", 0x0300u + e[7], "0x%04X\tUndefined\r\n"); break;
            case 4: CodeText(text, model, 0x0400 + e[8], nullptr, 0, "----\tUndefined Alarm\r\n"); break;
            case 5: CodeText(text, model, 0x0500 + e[8], nullptr, 0, "----\tUndefined Clear Alarm\r\n"); break;
            case 6: CodeText(text, model, 0x0600 + e[8], nullptr, 0, "----\tUndefined Extend Alarm\r\n"); break;
            case 7: CodeText(text, model, 0x0700 + e[8], nullptr, 0, "----\tUndefined Release Alarm\r\n"); break;
            case 8:
                if (g2) {
                    CodeText(text, model, 0x0800, "0x%02X\t%s", e[7], "----\tUndefined error code\r\n");
                    break;
                }
                [[fallthrough]];
            default:
                if (g3) text += "\r\n";
        }
    }
    text += "\r\n";
    if (n <= count) AppendDamaged(text, size, std::size_t(count) * entrySize);
}

void FormatLastError(const char* model, const std::uint8_t* record, std::size_t size, std::string& text) {
    using namespace error_log_detail;
    SectionHeader(text, model, "Last Error ");
    if (size < kLastErrorSize) {
        AppendDamaged(text, size, kLastErrorSize);
        return;
    }
    if (record[7] == 0) return;
    text += "YYYY/MM/DD  ERROR\tContent\r\n             CODE\r\n=============================================================\r\n";
    bool dated = false;
    for (int i = 0; i < 6; ++i) dated = dated || record[i];
    if (dated) AppendFormat(text, "20%02d/%02d/%02d %02d:%02d:%02d  ", record[0], record[1], record[2], record[3], record[4], record[5]);
    else text += "            ";
    CodeText(text, model, record[7], "0x%02X\t%s", record[7], "----\tUndefined error code\r\n");
    text += "\r\n";
}

}  // namespace fwlogtool
