/*
 * Turns a failed TWAIN call into a kind and a detail, and a kind into the text and style of a
 * message box. ClassifyTwainFailure tries the condition code, then the internal code, then the
 * extended status, and the two resulting numbers go on to ScanErrorMessage, directly or through
 * ShowScanError. Message texts are built from numbered strings, which come from the language
 * library in g_language when it gives one and from OwnText otherwise. That handle is the state
 * shared here, so a library has to be set before the texts meant to use it are asked for.
 */
#include "companions/scanprobe/ScanError.h"

#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>

namespace scanprobe {

namespace {

// Neither loaded nor freed here: whoever sets the module keeps it loaded while texts are asked
// for. The entry points are looked up again for each text, so a change takes effect at the next
// call.
void* g_language = nullptr;

using LoadStringFn = int (*)(unsigned id, char* buffer, int size);
using LoadDialogTextFn = int (*)(unsigned dialogId, const char* text, char* buffer, int size);

template <typename Fn>
Fn LanguageEntry(const char* name) {
    return g_language ? reinterpret_cast<Fn>(plat::GetProcAddress(static_cast<plat::HMODULE>(g_language), name))
                      : nullptr;
}

// The program's own texts.
const char* OwnText(int id) {
    switch (id) {
        case 101: return "&About scanprobe...";
        case 102: return "[SP01035E]\n\nAn error occurred.\nError Code: %1";
        case 103:
            return "[SP01020E]\n\nNo scanner is found.\nThere is a possibility that no scanner is connected, the "
                   "connected scanner is not turned on, or the scanner is currently used by some other application.";
        case 104:
            return "[SP01066Q]\n\nPaper jammed in scanner; clear paper and continue.\nDo you want to continue scanning?";
        case 105: return "Select a folder to save image files.";
        case 106:
            return "[SP01012E]\n\nNo files can be created in the specified folder.\nThe folder cannot be accessed or is "
                   "write-protected.";
        case 107: return "Over-skew was detected.";
        case 108: return "Scanning was stopped, check scanner.";
        case 109: return "[SP01016E]\n\nNo paper was on the ADF Paper Chute or Hopper.";
        case 110: return "[SP01041E]\n\nMemory or free disk space is insufficient.";
        case 129: return "Multifeed error was detected.";
        case 130: return "[SP01032E]\n\nScanning is canceled for the following reasons.\n\n\"%1\"";
        case 131: return "Scanner cover is open.";
        case 132: return "Outside designated scan area error was detected.";
        case 133: return "Check the print cartridge of the imprinter.";
        case 134: return "A hardware error was detected.";
        case 135: return "Scanner driver out of memory.";
        case 136: return "Problem with scanner transport mechanism, check scanner.";
        case 137: return "Scanner is not ready. (Power may have been cycled.) Try operation again.";
        case 138: return "[SP01144E]\n\nFailed to output the file.\nFile name:\"%1\"";
        case 139:
            return "[SP01142W]\n\nNo paper was on the ADF Paper Chute (or the Hopper), or all the document pages were "
                   "determined to be blank.";
        default: return "";
    }
}

}  // namespace

void SetLanguageLibrary(void* module) { g_language = module; }

// A length of 0 or less, or of 1024 and up, counts as no text and falls back to OwnText. Accepted
// lengths are thus 1 to 1023, and the string is cut by that length, not by a terminator.
std::string ScanProbeText(int id) {
    if (const auto load = LanguageEntry<LoadStringFn>("ScanProbeLoadString")) {
        char buffer[1024];
        const int n = load(static_cast<unsigned>(id), buffer, sizeof buffer);
        if (n > 0 && n < static_cast<int>(sizeof buffer)) return std::string(buffer, static_cast<size_t>(n));
    }
    return OwnText(id);
}

// The English text is both what the library is asked with and the fallback, so it must not be
// null. The library's answer is used for lengths 1 to 511.
std::string ScanProbeDialogText(int dialogId, const char* text) {
    if (const auto load = LanguageEntry<LoadDialogTextFn>("ScanProbeLoadDialogText")) {
        char buffer[512];
        const int n = load(static_cast<unsigned>(dialogId), text, buffer, sizeof buffer);
        if (n > 0 && n < static_cast<int>(sizeof buffer)) return std::string(buffer, static_cast<size_t>(n));
    }
    return text;
}

namespace {

// Replaces the first %1 only and does not rescan what it put in, so a file name that itself
// contains %1 stays intact. A text without the mark comes back unchanged.
std::string Insert(int id, const std::string& inserted) {
    std::string s = ScanProbeText(id);
    const size_t at = s.find("%1");
    if (at != std::string::npos) s.replace(at, 2, inserted);
    return s;
}

std::string Reason(int id) { return Insert(130, ScanProbeText(id)); }

// Detail is printed in hexadecimal: textId 134 with kind 47 and detail 0x8040 puts "(47-8040)"
// after the hardware error text, and the whole goes into the reason of text 130.
std::string WithCode(int textId, int kind, int detail) {
    char code[40];
    std::snprintf(code, sizeof code, " (%d-%X)", kind, static_cast<unsigned>(detail));
    return Insert(130, ScanProbeText(textId) + code);
}

// Detail is written only for a code with no case of its own, so the caller's 0 stands otherwise.
// Code 18, for example, gives kind 52 and detail 18, which WithCode later shows as (52-12).
int ByConditionCode(std::uint16_t cc, const TwainFailureStatus& s, int& detail) {
    switch (cc) {
        case 0: return 3;
        case 2: return 4;
        case 3: return 11;
        case 4: return 20;
        case 6: case 10: case 14: return 5;
        case 9: case 12: return 6;
        case 11: case 15: return 7;
        case 13: return 59;
        case 16: case 17: return 18;
        case 19: case 22: return 19;
        case 20: return 15;
        case 21: return s.addInfo == 0x0780 && s.hwCode == 0x53 ? 16 : 17;
        case 23: return 14;
        default:
            detail = cc;
            return 52;
    }
}

int ByExtendedStatus(const TwainFailureStatus& s, int& detail) {
    // Swaps the two bytes: 0x0780 becomes 0x078007 in int arithmetic, and the cast cuts that to
    // 0x8007. The labels of the inner switches are in this swapped order.
    const int a = static_cast<std::uint16_t>((s.addInfo >> 8) | (s.addInfo << 8));
    // Keeps the swapped addInfo as detail for values without a case, so the message can show it:
    // errorCode 4 with 0x9000 gives kind 48 and detail 0x9000.
    auto other = [&](int kind) {
        detail = a;
        return kind;
    };
    switch (s.errorCode) {
        case 0: return 3;
        case 2: return a == 0 ? 3 : other(46);
        case 3:
            switch (a) {
                case 0x8001: return 15;
                case 0x8002: return 23;
                case 0x8003: return s.feederLoaded ? 60 : 24;
                // Kind 0 is SEK_NONE, so a failed call can still classify as no error.
                // ScanErrorMessage has no case for it and would show the general text 102.
                case 0x8004: case 0x8006: return 0;
                case 0x8007: return s.hwCode == 0x53 ? 16 : 17;
                case 0x8008: return 25;
                case 0x8010: return 26;
                case 0x8013: return 4;
                case 0x8014: return 27;
                case 0x8020: case 0x8031: case 0x8080: return 3;
                default: return other(47);
            }
        case 4:
            switch (a) {
                case 0x4483: return 28;
                case 0x4700: return 29;
                case 0x6000: return 34;
                case 0x8001: return 30;
                case 0x8002: return 31;
                case 0x8003: return 32;
                case 0x8004: return 33;
                case 0x8005: return 6;
                case 0x8006: case 0x8007: return 34;
                case 0x8008: return 37;
                case 0x8010: return 35;
                case 0x8011: return 36;
                default: return other(48);
            }
        case 5:
            switch (a) {
                case 0x2000: return 5;
                case 0x2400: return 38;
                case 0x2500: return 39;
                case 0x2600: return 40;
                case 0x2C00: return 7;
                case 0x2C02: return 41;
                default: return other(49);
            }
        case 6: return 42;
        case 11:
            switch (a) {
                case 0x4700: return 29;
                case 0x8001: return 43;
                default: return other(50);
            }
        default:
            detail = s.errorCode;
            return 51;
    }
}

}  // namespace

// Condition code 5 does not decide the kind; it leads on to the internal code and the extended
// status, as a failed status query does. An internal code without a case also falls through.
// extStatusOk is not read: with the extended fields left at 0 the result is kind 3.
ScanErrorCode ClassifyTwainFailure(const TwainFailureStatus& s) {
    ScanErrorCode r;
    if (s.statusOk && s.conditionCode != 5) {
        r.kind = ByConditionCode(s.conditionCode, s, r.detail);
        return r;
    }
    if (s.internalOk) {
        switch (s.internalCode) {
            case 5: r.kind = 3; return r;
            case 0x11: r.kind = 21; return r;
            case 0x121: r.kind = 19; return r;
            case 0x129: r.kind = 22; return r;
            default: break;
        }
    }
    r.kind = ByExtendedStatus(s, r.detail);
    return r;
}

bool ScanErrorMessage(int kind, int detail, const char* text, int callSite, std::string& message, unsigned& style) {
    style = plat::MB_OK | plat::MB_ICONERROR;
    switch (kind) {
        case 3: message = Reason(108); break;
        case 4: message = Reason(135); break;
        case 6: message = Reason(136); break;
        case 7: case 13: return false;
        case 11: message = ScanProbeText(103); break;
        case 14: case 52: case 56: message = WithCode(137, kind, detail); break;
        case 15:
            message = ScanProbeText(104);
            style = plat::MB_YESNO | plat::MB_ICONQUESTION;
            break;
        case 16: message = Reason(107); break;
        case 17: message = Reason(129); break;
        case 19: message = ScanProbeText(110); break;
        case 22: message = Reason(132); break;
        case 23: message = Reason(131); break;
        case 24: message = ScanProbeText(109); break;
        case 25: case 28: case 29: case 30: case 31: case 32: case 33: case 34: case 35: case 36: case 37:
        case 46: case 47: case 48: case 49: case 50: case 51: case 59:
            message = WithCode(134, kind, detail);
            break;
        case 26: message = Reason(133); break;
        case 54: case 58: message = Insert(138, text ? text : ""); break;
        case 55: message = ScanProbeText(106); break;
        case 60: message = ScanProbeText(139); break;
        default: {
            char code[64];
            // Detail is decimal here, unlike in WithCode, and the third number is fixed: kind 5,
            // detail 0 and callSite 12 read 5-0-1-12.
            std::snprintf(code, sizeof code, "%d-%d-%d-%d", kind, detail, 1, callSite);
            message = Insert(102, code);
            break;
        }
    }
    return true;
}

// Takes detail before kind, the reverse of ScanErrorMessage; both are int, so swapped arguments
// would compile.
bool ShowScanError(int detail, int kind, const char* text, int callSite) {
    std::string message;
    unsigned style = 0;
    if (!ScanErrorMessage(kind, detail, text, callSite, message, style)) return true;
    const int answer = plat::MessageBoxA(nullptr, message.c_str(), "scanprobe", style);
    return kind == SEK_PAPER_JAM && answer == plat::IDYES;
}

}  // namespace scanprobe
