// The log file of scanprobe: scanprobe.log in the user's temporary folder,
// one line per call, emptied when it grows beyond 10 MiB.
#pragma once

#include <cstdint>

namespace scanprobe {

inline constexpr int kLogFailure = 1;
inline constexpr int kLogProgress = 4;

// Appends one line; every level is written. Never fails visibly.
void WriteLogLine(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The program's log mask (the "/log" option widens it); it does not filter.
std::uint32_t LogMask();
void SetLogMask(std::uint32_t mask);

// The file size beyond which the log is emptied before the next line.
inline constexpr long kLogLimit = 0xA00000;

}  // namespace scanprobe
