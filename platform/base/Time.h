// Tick counts, sleeping and the local time, as the driver's logs and
// time-outs use them.
#pragma once

#include "platform/base/Api.h"

#include "platform/base/Types.h"

namespace plat {

// Milliseconds since an arbitrary fixed point (boot); wraps after 49.7 days.
PLAT_API DWORD GetTickCount();
PLAT_API ULONGLONG GetTickCount64();
PLAT_API void Sleep(DWORD milliseconds);

// A 10 MHz counter over the monotonic clock. Both always succeed.
PLAT_API BOOL QueryPerformanceCounter(LONGLONG* count);
PLAT_API BOOL QueryPerformanceFrequency(LONGLONG* frequency);

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

PLAT_API void GetLocalTime(SYSTEMTIME* st);
PLAT_API void GetSystemTime(SYSTEMTIME* st);  // UTC

}  // namespace plat
