// onxDLog: the family's log server, least form. The source loads it by name
// from its own folder ("onxDLog.dll" -> onxDLog.so) and binds these entries.
//
// StartLogServer () -> int: non-zero when the server runs. Each call that
//   answers non-zero must be paired with one EndLogServer (). It answers 0
//   when the log folder cannot be created.
// EndLogServer (): ends one start; the server stops with the last one.
// onxDCmnOutputLog (event, 0, 0, size, value, ..., 0) -> int: writes one
//   event line while the server runs. Each value is announced by its size:
//   4 = a 32-bit number, 256 = a pointer to a text of at most 256 bytes (a
//   null pointer is written as "(null)"). The list ends with size 0; any
//   other size ends it too and marks the line with "?". At most 32 values
//   are read. Returns 1 when the line was written, 0 otherwise.
//
// The cyclic log is the text file
//   <state root>/ProgramData/Korvane/onxDLog/onxDLog.log
// with one line per event:
//   2024-05-01 12:00:00.123 [pid:tid] 0x000003EE 0x00000000 "MSG_GET" 0x00001001
// When the file grows past its limit (1 MiB, or the byte count in the
// environment variable KORVANE_ONXDLOG_MAX_BYTES read at start) it is renamed
// to onxDLog.log.1, replacing the previous one, and a new file begins.
#pragma once

#include <cstdint>

#define ONXDLOG_API extern "C" __attribute__((visibility("default")))

ONXDLOG_API int StartLogServer(void);
ONXDLOG_API void EndLogServer(void);
ONXDLOG_API int onxDCmnOutputLog(std::uint32_t event, std::uint32_t zero1, std::uint32_t zero2, ...);

// Entry-point types for callers that bind them by name.
using PFN_StartLogServer = int (*)(void);
using PFN_EndLogServer = void (*)(void);
using PFN_onxDCmnOutputLog = int (*)(std::uint32_t, std::uint32_t, std::uint32_t, ...);

// The sizes that announce a value.
inline constexpr int ONXDLOG_VALUE_DWORD = 4;
inline constexpr int ONXDLOG_VALUE_TEXT = 256;
