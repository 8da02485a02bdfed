// Text conversions: UTF-8 (the program's own strings), UTF-16 (WCHAR in
// records) and code page 932 (Shift-JIS, in many of the driver's files).
#pragma once

#include "platform/base/Api.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace plat {

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
PLAT_API std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
PLAT_API std::string Utf16ToUtf8(std::u16string_view utf16);
// Length of a NUL-terminated UTF-16 string (as in a fixed WCHAR field).
PLAT_API size_t Utf16Length(const char16_t* s, size_t maxLen = static_cast<size_t>(-1));

// Code page 932 to UTF-8 and back. Unconvertible characters become '?'.
PLAT_API std::string Cp932ToUtf8(std::string_view cp932);
PLAT_API std::string Utf8ToCp932(std::string_view utf8);

// True when b is a lead byte of a two-byte CP932 character.
constexpr bool IsCp932LeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// ASCII case-insensitive comparison, as Windows compares names of keys,
// sections and objects.
PLAT_API bool EqualsNoCase(std::string_view a, std::string_view b);
PLAT_API int CompareNoCase(std::string_view a, std::string_view b);
PLAT_API std::string ToUpperAscii(std::string_view s);
PLAT_API std::string ToLowerAscii(std::string_view s);

// Copies src into a fixed char buffer of size cap, truncating and always
// terminating (cap > 0). Returns the characters copied, without the NUL.
PLAT_API size_t CopyTruncated(char* dst, size_t cap, std::string_view src);

// Fills a fixed field of cap bytes from src as strncpy does: the characters
// of src up to its NUL or the field's end, the rest of the field NULs (no
// terminator when src fills it). Reads no more than cap bytes of src.
PLAT_API void CopyPadded(char* dst, size_t cap, const char* src);

// The pieces joined into one string (a registry key and its subkey, a
// folder and a name). Appending into one string, unlike a chain of
// `std::string(a) + b`, gives GCC 12's optimiser no moved temporary to take
// for an overrun.
inline std::string Cat(std::initializer_list<std::string_view> pieces) {
    size_t size = 0;
    for (std::string_view p : pieces) size += p.size();
    std::string out;
    out.reserve(size);
    for (std::string_view p : pieces) out.append(p);
    return out;
}

}  // namespace plat
