/*
 * Compares, folds and trims names and reads integers, working on bytes of code page 932 text.
 * NamesEqual and FoldName step over double-byte characters in the same way, so names that compare
 * equal also fold to the same key. The functions hold no state and can be called in any order.
 */
#include "platform/config/IniText.h"

#include "platform/base/Text.h"

namespace plat::config {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsCp932LeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            // A double-byte character: both bytes must match exactly.
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            // A trail byte can equal an ASCII letter: 83 41 and 83 61 are two different
            // characters, which folding would merge.
            ++i;
            continue;
        }
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return TrimTrailingBlanks(s);
}

std::string_view TrimTrailingBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Stops at the first character that is no digit and reports no error: "12ab" gives 12, "abc" gives
// 0.
UINT ParseProfileInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (IsBlank(text[i]) || text[i] == '\r' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t v = 0;  // wraps on overflow, as the Windows reader does
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        for (i += 2; i < text.size(); ++i) {
            char c = text[i];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) break;
            v = v * 16u + static_cast<uint32_t>(d);
        }
    } else {
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            v = v * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    // Negates modulo 2^32, so "-1" gives 4294967295, the bits of an INT -1.
    return negative ? 0u - v : v;
}

}  // namespace plat::config

namespace plat::config {
std::string FoldName(std::string_view name) {
    std::string r(name);
    for (size_t i = 0; i < r.size(); ++i) {
        if (IsCp932LeadByte(static_cast<unsigned char>(r[i])) && i + 1 < r.size()) {
            ++i;
            continue;
        }
        r[i] = Fold(r[i]);
    }
    return r;
}
}  // namespace plat::config
