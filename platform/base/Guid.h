// The GUID record (16 bytes, the Win32 layout) and its registry text form
// "{360E436E-CD1B-4AE3-A87B-07D0F3BCD095}".
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <string>
#include <string_view>

namespace plat {

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];

    friend bool operator==(const GUID&, const GUID&) = default;
};
static_assert(sizeof(GUID) == 16);

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, hex
// digits in either case). False, with *out untouched, for any other text.
PLAT_API bool GuidFromString(std::string_view text, GUID* out);

// The braced, upper-case text form of a GUID.
PLAT_API std::string GuidToString(const GUID& guid);

}  // namespace plat
