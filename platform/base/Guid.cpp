/*
 * Converts GUIDs between text and record; parsing takes 36 characters, or 38 with braces, in
 * either letter case, while printing gives braces and capitals. A failed parse leaves the output
 * untouched.
 */
#include "platform/base/Guid.h"

#include <cstdio>

namespace plat {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool GuidFromString(std::string_view text, GUID* out) {
    if (!out) return false;
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') return false;
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return false;
    // Hex digits everywhere but the four dashes; 32 digits in all.
    BYTE bytes[16] = {};
    int nibble = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dashPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (dashPlace) {
            if (text[i] != '-') return false;
            continue;
        }
        const int d = HexDigit(text[i]);
        if (d < 0) return false;
        // Two digits make one byte, the high one first: '6' then 'B' gives 0x06, then 0x6B.
        bytes[nibble / 2] = static_cast<BYTE>(bytes[nibble / 2] << 4 | d);
        ++nibble;
    }
    GUID g{};
    // The first three fields are numbers written highest byte first, so shifts build them whatever
    // the host's byte order; Data4 is plain bytes in text order.
    g.Data1 = static_cast<DWORD>(bytes[0]) << 24 | static_cast<DWORD>(bytes[1]) << 16 |
              static_cast<DWORD>(bytes[2]) << 8 | bytes[3];
    g.Data2 = static_cast<WORD>(bytes[4] << 8 | bytes[5]);
    g.Data3 = static_cast<WORD>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
    *out = g;
    return true;
}

std::string GuidToString(const GUID& g) {
    // The text takes 38 characters and the closing zero, 39 in all.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

}  // namespace plat
