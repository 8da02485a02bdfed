/*
 * Answers Windows system queries from fixed values and from Linux calls. The processor queries
 * have fallbacks instead of an error result, while the BOOL functions report failure through
 * SetLastError.
 */
#include "platform/base/SystemInfo.h"

#include "platform/base/Errors.h"

#include <cstring>

#include <sched.h>
#include <unistd.h>

namespace plat {

OsVersion GetOsVersion() { return {10, 0}; }

bool IsProcessAdministrator() { return ::geteuid() == 0; }

DWORD GetNumberOfProcessors() {
    long n = ::sysconf(_SC_NPROCESSORS_CONF);
    return n > 0 ? static_cast<DWORD>(n) : 1;
}

DWORD GetProcessProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Without a readable affinity set, the process is taken to run on every configured processor.
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return GetNumberOfProcessors();
    const int n = CPU_COUNT(&set);
    return n > 0 ? static_cast<DWORD>(n) : 1;
}

ULONGLONG GetProcessAffinityMask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // All bits set stands for no known restriction. Otherwise processors 0 and 2, for example,
    // give the mask 5.
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return ~ULONGLONG{0};
    ULONGLONG mask = 0;
    for (int i = 0; i < 64; ++i)
        if (CPU_ISSET(i, &set)) mask |= ULONGLONG{1} << i;
    return mask;
}

BOOL IsWow64Process(void*, BOOL* wow64) {
    if (!wow64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *wow64 = FALSE;
    return TRUE;
}

BOOL GetColorDirectoryA(const char*, char* buffer, DWORD* size) {
    static constexpr char kFolder[] = "/usr/share/color/icc";
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD needed = sizeof kFolder;
    // A null buffer is a size query: *size becomes 21, the 20 characters and the NUL.
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, kFolder, needed);
    *size = needed;
    return TRUE;
}

}  // namespace plat
