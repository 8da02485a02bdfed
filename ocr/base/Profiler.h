// The section profiler: named sections of the engine's long flows are timed
// per thread, nested sections leave the profiler's own time out of their
// enclosing sections, and the totals can be written as a CSV file. Off
// unless the engine parameter EnableProfile switches it on; every call does
// nothing while it is off.
#pragma once

#include <cstdint>

// 0 switches profiling off (the totals go); non-zero switches it on with
// empty totals when it is off.
void profile_set_enabled(int on);
bool profile_enabled();
void profile_begin(const char* name);
void profile_end(const char* name);
// Writes the totals (header line, then one line per section in name order);
// nothing when off, for a null path or a file that cannot be made.
void profile_write_csv(const char* path);
// Completed sections, total and average microseconds of a section; 0 while
// off or for a name without totals.
uint64_t profile_count(const char* name);
uint64_t profile_total_us(const char* name);
uint64_t profile_average_us(const char* name);

// The optional debug-window library "DebugOcr.dll". Loading releases a
// loaded one first; with value 0 the initialiser is not called. 1 loaded
// (or the initialiser's result), 0 not found.
int debug_window_load(int value);
void debug_window_release();
bool debug_window_loaded();
// One of the library's window functions (dbgocr_CreateBinBitImgWnd ...
// dbgocr_SetDbgPrm) by name with its arguments, forwarded at each call; 0
// when the library or the function is missing, or for a name or argument
// count the library does not have.
int debug_window_call(const char* function, int argc, const uintptr_t* argv);
