// Win32 error codes of file calls that only a few modules map (kept out of
// Errors.h so that adding one does not rebuild every module).
#pragma once

#include "platform/base/Types.h"

namespace plat {

inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_WRITE_PROTECT = 19;
inline constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;

}  // namespace plat
