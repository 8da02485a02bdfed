// Facts about the running system that Windows code asks through its version
// and security calls.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

namespace plat {

// The Windows version this platform stands for in version tests: 10.0, a
// system later than every version the callers single out.
struct OsVersion {
    DWORD major;
    DWORD minor;
};
PLAT_API OsVersion GetOsVersion();

// Whether the process runs with administrator rights: on Linux, whether its
// effective user is root.
PLAT_API bool IsProcessAdministrator();

// The number of processors of the system (dwNumberOfProcessors), at least 1.
PLAT_API DWORD GetNumberOfProcessors();

// The number of processors the process may run on (its affinity: fewer
// than the system's when it was started on a set of them), at least 1.
PLAT_API DWORD GetProcessProcessorCount();

// The processors the process may run on, one bit per processor (the first
// 64), as GetProcessAffinityMask gives the process mask.
PLAT_API ULONGLONG GetProcessAffinityMask();

}  // namespace plat
