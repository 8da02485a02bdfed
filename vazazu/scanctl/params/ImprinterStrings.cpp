// Imprinter template expansion.
#include "vazazu/scanctl/params/ImprinterStrings.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/twain/TwainCapabilities.h"

#include <cstdio>
#include <cstring>
#include <string>

// Expands imprinter templates in one pass into two parallel texts, the printed one and the one
// sent to the device, and returns the one that kind selects. Each FormatImprinterString call first
// rebuilds the shared token table from the clock and the counter start, then filters the template,
// matches tokens against the table and trims the result to the current model's limits.
// GetCounterMaxFromFormat stands apart and reads just the template. Pointers into the table show
// the values of the latest rebuild.
ImprinterToken ImprinterTokens[kImprinterTokenCount + 1] = {};
void (*ImprinterClock)(plat::SYSTEMTIME* now) = &plat::GetLocalTime;

namespace {

constexpr const char* kMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr size_t kTemplateChars = 81;

// Cuts value to the 10 characters a field holds; the length is measured after the cut, so it
// matches the stored text.
void Set(char (&field)[11], BYTE& length, const std::string& value) {
    std::snprintf(field, sizeof field, "%s", value.c_str());
    length = static_cast<BYTE>(std::strlen(field));
}

template <typename... A>
std::string Format(const char* format, A... args) {
    char text[32];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

void Fill(ImprinterToken& t, const char* token, const std::string& display, const std::string& device) {
    Set(t.token, t.tokenLength, token);
    Set(t.display, t.displayLength, display);
    Set(t.kept, t.keptLength, token);
    Set(t.device, t.deviceLength, device);
}

bool IsCounter(const ImprinterToken& t) { return t.tokenLength == 5 && std::strcmp(t.token + 3, "ud") == 0; }
bool IsPercent(const ImprinterToken& t) { return std::strcmp(t.token, "%%") == 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of "%" + 1-4 digits + `letter` at s, or 0.
size_t Parameter(const std::string& s, size_t at, char letter) {
    // "%12Y" gives 4; "%Y" has no digit and "%12345Y" has a fifth digit where the letter must
    // stand, so both give 0.
    if (at >= s.size() || s[at] != '%') return 0;
    size_t i = at + 1;
    while (i < s.size() && i - at - 1 < 4 && IsDigit(s[i])) ++i;
    const size_t digits = i - at - 1;
    if (digits == 0 || i >= s.size() || s[i] != letter) return 0;
    return i + 1 - at;
}

}  // namespace

void RefreshImprinterTokens() {
    plat::SYSTEMTIME now{};
    ImprinterClock(&now);
    const unsigned year = now.wYear, month = now.wMonth, day = now.wDay, hour = now.wHour, minute = now.wMinute;
    const DWORD counter = ImprinterSettings().InitialCount;
    const std::string monthName = month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
    ImprinterToken* t = ImprinterTokens;
    auto same = [&](const char* token, const std::string& value) { Fill(*t++, token, value, value); };
    auto counterToken = [&](const char* token, const std::string& value) { Fill(*t++, token, value, token); };
    // The first match wins in the expansion, so a longer token must stand before its own prefixes:
    // with "%YY" ahead of "%YYYY", the year 2024 would print as 24YY. The calls from here on fill
    // exactly kImprinterTokenCount entries, which leaves the last one for the terminator.
    same("%YYYY", Format("%04u", year));
    same("%YYY", Format("%d", static_cast<int>(year) - 1988));
    same("%YY", Format("%02d", static_cast<int>(year % 100)));
    same("%MMM", monthName);
    same("%MM", Format("%02u", month));
    same("%M", Format("%u", month));
    same("%DD", Format("%02u", day));
    same("%D", Format("%u", day));
    same("%HH", Format("%02u", hour));
    same("%H", Format("%u", hour));
    same("%NN", Format("%02u", minute));
    same("%N", Format("%u", minute));
    // The remainder keeps the text at the token's width: a counter of 123456 shows as 23456.
    // "%08ud" takes no remainder, so a counter above 99999999 shows 9 or 10 digits.
    counterToken("%05ud", Format("%05d", static_cast<int>(counter % 100000)));
    counterToken("%08ud", Format("%08lu", static_cast<unsigned long>(counter)));
    Fill(*t++, "%%", "%", "%%");
    counterToken("%03ud", Format("%03lu", static_cast<unsigned long>(counter % 1000)));
    counterToken("%04ud", Format("%04lu", static_cast<unsigned long>(counter % 10000)));
    counterToken("%06ud", Format("%06lu", static_cast<unsigned long>(counter % 1000000)));
    counterToken("%07ud", Format("%07lu", static_cast<unsigned long>(counter % 10000000)));
    *t = ImprinterToken{};
}

int FormatImprinterString(const char* tmpl, char* out, int kind) {
    RefreshImprinterTokens();
    const DWORD support = supportlib::SC_SupportEndoCounterType(DeviceHandle);
    const bool hexForms = (support & 0x404) != 0;
    const bool eightDigit = !hexForms && (support & 0x202) != 0;
    const bool extended = (support & 0x606) != 0;

    // Printable ASCII only; a double-byte character goes whole.
    std::string s;
    for (size_t i = 0; tmpl != nullptr && tmpl[i] != '\0' && i < kTemplateChars; ++i) {
        const auto c = static_cast<unsigned char>(tmpl[i]);
        if (plat::IsCp932LeadByte(c)) {
            // A lead byte right before the terminator ends the loop, since skipping its partner
            // would step past the end of the template.
            if (tmpl[i + 1] == '\0') break;
            ++i;
            continue;
        }
        if (c >= 0x20 && c <= 0x7E) s += static_cast<char>(c);
    }
    if (kind == 2) {
        WORD mode = 0;
        supportlib::CAP_GetSettingData(CAP_PRINTERMODE, &mode);
        if (mode == 2) {
            if (s.find("%05ud") == std::string::npos && s.find("%08ud") == std::string::npos)
                s += extended ? "%08ud" : "%05ud";
            char suffix[256] = {};
            supportlib::CAP_GetSettingData(CAP_PRINTERSUFFIX, suffix);
            // The call gets no buffer size, so the last byte is forced to zero before the suffix
            // is read as a string.
            suffix[255] = '\0';
            s += suffix;
        }
    }

    const ScannerTableEntry& m = CurrentModelRecord;
    const size_t commandLimit = m.ImprinterRange[0], printLimit = m.ImprinterRange[1];
    std::string printed, device;
    int shift = 0, digits = 0;
    bool counterTaken = false;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // Tabs come from the suffix alone, which is joined after the ASCII filter.
        if (c == '\t') {
            ++i;
            continue;
        }
        if (c != '%') {
            printed += c;
            device += c;
            ++i;
            continue;
        }
        const ImprinterToken* hit = nullptr;
        for (const ImprinterToken* t = ImprinterTokens; t->tokenLength != 0; ++t) {
            if (s.compare(i, t->tokenLength, t->token) == 0) {
                hit = t;
                break;
            }
        }
        if (hit == nullptr) {
            ++i;  // the "%" alone is dropped
            continue;
        }
        // shift counts how many more characters the device text holds than it prints: "%%" takes
        // two and prints one (+1), "%03ud" takes five and prints three (+2), "%08ud" takes five
        // and prints eight (-3).
        if (IsPercent(*hit)) ++shift;
        const char* deviceForm = kind == 2 ? hit->device : hit->kept;
        if (!IsCounter(*hit)) {
            // Room is measured with the token's own length for every kind. Without room only the
            // "%" is skipped, and the characters after it are read on as ordinary template text.
            if (device.size() + hit->keptLength < commandLimit) {
                printed += hit->display;
                device += deviceForm;
                i += hit->tokenLength;
            } else {
                ++i;
            }
            continue;
        }
        // A second counter ends the expansion; this is reached only where hexForms lets the loop
        // go on after the first.
        if (counterTaken) {
            digits = 0;
            break;
        }
        digits = hit->token[2] - '0';
        const bool wide = digits == 8 && eightDigit;
        // An eight-digit counter prints three characters more than its five-character token, so
        // both limits grow by three: with a printLimit of 40, up to 43 printed characters fit,
        // otherwise 40.
        const size_t e = wide ? 3 : 0, f = wide ? 4 : 1;
        const bool taken = device.size() + hit->keptLength < commandLimit + e &&
                           printed.size() + hit->displayLength < printLimit + f;
        if (taken) {
            printed += hit->display;
            device += deviceForm;
            shift += 5 - digits;
            counterTaken = true;
            i += hit->tokenLength;
        } else {
            digits = 0;
            ++i;
        }
        // Without hexForms, whatever follows the first counter is dropped from both texts, whether
        // the counter was taken or not.
        if (!hexForms) break;
        if (IsModelCapabilityBit(0x8000003F)) {
            // The X, Y and Z forms are recognised only here, in this order straight after a
            // counter; they go to the device text alone.
            if (i + 4 <= s.size() && s[i] == '%' && s[i + 1] == '0' && s[i + 2] >= '1' && s[i + 2] <= '4' &&
                s[i + 3] == 'X') {
                device += s.substr(i, 4);
                i += 4;
            }
            if (const size_t y = Parameter(s, i, 'Y')) {
                device += s.substr(i, y);
                i += y;
            }
            if (const size_t z = Parameter(s, i, 'Z')) {
                device += s.substr(i, z);
                i += z;
            }
        }
    }

    auto cut = [](std::string& text, long at) {
        if (at < 0) at = 0;
        if (text.size() > static_cast<size_t>(at)) text.resize(static_cast<size_t>(at));
    };
    const long P = static_cast<long>(printLimit);
    if (eightDigit) {
        const size_t limit = digits == 8 ? printLimit + 3 : printLimit;
        if (kind == 1) {
            if (printed.size() > limit) cut(printed, P);
        } else {
            if (printed.size() > limit) cut(device, P);
            if (device.size() > commandLimit) cut(device, P);
        }
    } else if (kind == 1) {
        if (printed.size() > printLimit) cut(printed, P);
    } else if (printed.size() > printLimit || device.size() > commandLimit) {
        // P counts printed characters and shift converts it to device ones: with a limit of 40,
        // one "%%" and a "%03ud", the cut falls at 40 + 1 + 2 = 43.
        cut(device, P + shift);
    }

    const std::string& result = kind == 1 ? printed : device;
    const size_t n = std::min(result.size(), kImprinterTextBytes - 1);
    std::memcpy(out, result.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}

DWORD GetCounterMaxFromFormat(const char* tmpl) {
    static constexpr DWORD kMax[6] = {999, 9999, 99999, 999999, 9999999, 99999999};
    if (tmpl == nullptr) return 0;
    for (const char* p = std::strstr(tmpl, "%0"); p != nullptr; p = std::strstr(p + 2, "%0")) {
        // The tests stop at the first mismatch, so a template that ends right after "%0" is not
        // read past its terminator. "%05ud" picks entry 2, 99999.
        if (p[2] >= '3' && p[2] <= '8' && p[3] == 'u' && p[4] == 'd') return kMax[p[2] - '3'];
    }
    return 0;
}
