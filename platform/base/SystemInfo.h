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

// Whether a process runs as a 32-bit process on a 64-bit system (the
// kernel's IsWow64Process): every program here is built for the system's own
// word size, so the answer is always FALSE in *wow64. FALSE (with
// ERROR_INVALID_PARAMETER) only for a null out pointer.
PLAT_API BOOL IsWow64Process(void* process, BOOL* wow64);

// The system's colour-profile folder (GetColorDirectory): the shared ICC
// profile folder of the desktop conventions, "/usr/share/color/icc".
// *size is the buffer's size in bytes and receives the bytes needed (with
// the NUL); FALSE with ERROR_INSUFFICIENT_BUFFER when it does not fit,
// ERROR_INVALID_PARAMETER for a null size.
PLAT_API BOOL GetColorDirectoryA(const char* machine, char* buffer, DWORD* size);

}  // namespace plat
