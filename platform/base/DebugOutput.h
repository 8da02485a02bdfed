// The debugger output channel (OutputDebugString): texts go to standard
// error when the environment variable KORVANE_DEBUG_OUTPUT is set to a value
// other than "0", and nowhere otherwise.
#pragma once

#include "platform/base/Api.h"

namespace plat {

// Sends a text as it stands (no line end is added); a null text is ignored.
PLAT_API void OutputDebugStringA(const char* text);
// printf-style form of the same.
PLAT_API void OutputDebugFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plat
