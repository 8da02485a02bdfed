/*
 * Supplies tick counts, a fine counter, sleeping and calendar time. Intervals use the monotonic
 * clock, so setting the system's date does not disturb them; calendar time uses the real-time
 * clock.
 */
#include "platform/base/Time.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace plat {

ULONGLONG GetTickCount64() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000u + static_cast<ULONGLONG>(ts.tv_nsec / 1000000);
}

// Keeps the low 32 bits. Unsigned differences stay right across the wrap: 0x10 - 0xFFFFFFF0 is 32
// ms.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

namespace {
// One count is 100 ns, hence the division of nanoseconds by 100 below: 1.5 s reads as 15,000,000.
constexpr LONGLONG kCounterFrequency = 10'000'000;
}  // namespace

BOOL QueryPerformanceCounter(LONGLONG* count) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    *count = static_cast<LONGLONG>(ts.tv_sec) * kCounterFrequency + ts.tv_nsec / 100;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LONGLONG* frequency) {
    *frequency = kCounterFrequency;
    return TRUE;
}

namespace {
void Fill(SYSTEMTIME* st, bool local) {
    timespec ts{};
    // One clock reading feeds all fields, so the milliseconds belong to the second beside them.
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    if (local)
        localtime_r(&ts.tv_sec, &t);
    else
        gmtime_r(&ts.tv_sec, &t);
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    st->wYear = static_cast<WORD>(t.tm_year + 1900);
    st->wMonth = static_cast<WORD>(t.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st->wDay = static_cast<WORD>(t.tm_mday);
    st->wHour = static_cast<WORD>(t.tm_hour);
    st->wMinute = static_cast<WORD>(t.tm_min);
    st->wSecond = static_cast<WORD>(t.tm_sec);
    st->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}
}  // namespace

void GetLocalTime(SYSTEMTIME* st) { Fill(st, true); }
void GetSystemTime(SYSTEMTIME* st) { Fill(st, false); }

}  // namespace plat
