/*
 * Converts between UTF-8, UTF-16 and code page 932, and compares and copies byte strings. The
 * UTF-16 conversions are decoded by hand and the code page ones go through iconv; both replace bad
 * input and carry on, so a caller gets a string and no error. The case functions change ASCII
 * letters alone and do not depend on the locale.
 */
#include "platform/base/Text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plat {

namespace {
// Expects a valid code point; Utf16ToUtf8 replaces lone surrogates before it calls this. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

// Converts with iconv; characters it cannot map become '?'.
std::string IconvConvert(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
    // When iconv offers no such conversion, the input comes back unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    // Only a first guess: a one-byte CP932 katakana needs three bytes in UTF-8, so the loop must
    // be able to grow the buffer.
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
        // Computed anew on each turn, because a resize may move the buffer.
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // iconv may write output before it fails, so this count is updated before the result is
        // looked at.
        used = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            // iconv has already moved src past what it converted, so the next turn resumes there
            // with more room.
            out.resize(out.size() * 2);
        } else {
            // EILSEQ or EINVAL: skip one input byte (two for a CP932 lead byte).
            size_t skip = 1;
            // A lead byte takes its second byte along, so that one unmappable character gives one
            // '?' and its second byte is not read as a character of its own.
            if (std::strcmp(from, "CP932") == 0 && srcLeft >= 2 &&
                IsCp932LeadByte(static_cast<unsigned char>(*src)))
                skip = 2;
            if (std::strcmp(from, "UTF-8") == 0) {
                unsigned char c = static_cast<unsigned char>(*src);
                skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                // The length comes from the lead byte alone, so a sequence cut off at the end of
                // the input must not skip past it.
                skip = std::min(skip, srcLeft);
            }
            src += skip;
            srcLeft -= skip;
            if (used + 1 > out.size()) out.resize(out.size() * 2);
            out[used++] = '?';
        }
    }
    iconv_close(cd);
    out.resize(used);
    return out;
}
}  // namespace

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else {
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        // A sequence cut off by the end of the input becomes a single U+FFFD and ends the
        // conversion.
        if (i + n > s.size()) {
            out += static_cast<char16_t>(kReplacement);
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses surrogates, values above U+10FFFF and overlong forms, such as C0 80 for NUL.
        // Just one byte is skipped, so the bytes after it are examined again: E2 41 42 gives
        // U+FFFD, 'A', 'B'.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ||
            (n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) {
            out += static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        // Splits the value into two halves of ten bits: U+1F600 less 0x10000 is 0xF600, which
        // gives D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // The bounds test comes first, so a high surrogate at the very end counts as unpaired.
            // D83D DE00 joins to U+1F600, and the extra increment steps over the second unit.
            if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            } else {
                c = kReplacement;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

size_t Utf16Length(const char16_t* s, size_t maxLen) {
    size_t n = 0;
    while (n < maxLen && s[n] != 0) ++n;
    return n;
}

std::string Cp932ToUtf8(std::string_view cp932) { return IconvConvert("UTF-8", "CP932", cp932); }

std::string Utf8ToCp932(std::string_view utf8) { return IconvConvert("CP932", "UTF-8", utf8); }

namespace {
constexpr char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is
        // signed.
        unsigned char x = static_cast<unsigned char>(Lower(a[i]));
        unsigned char y = static_cast<unsigned char>(Lower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // With an equal common part the shorter string sorts first: "ab" before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string ToUpperAscii(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = Upper(c);
    return r;
}

std::string ToLowerAscii(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = Lower(c);
    return r;
}

size_t CopyTruncated(char* dst, size_t cap, std::string_view src) {
    if (cap == 0) return 0;
    // One byte is kept for the NUL: a cap of 4 stores "abc" from "abcdef" and returns 3.
    size_t n = std::min(cap - 1, src.size());
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
    return n;
}

void CopyPadded(char* dst, size_t cap, const char* src) {
    // Stops at cap, so src needs no NUL when it holds at least cap bytes.
    const size_t n = strnlen(src, cap);
    std::memcpy(dst, src, n);
    std::memset(dst + n, 0, cap - n);
}

}  // namespace plat
