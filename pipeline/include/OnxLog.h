// The pipeline log of OnxipCommon: one text log file per process, written by
// every pipeline module under a level mask, with hex dumps, image and data
// dump files, CSV value lines, per-thread timing lists and memory-usage lines.
// A call writes when the log is initialised and its level shares a bit with
// the mask, or is level 8 (ONXLOG_UNEXPECTED).
#pragma once

#include "pipeline/include/OnxipRecords.h"

#define ONXLOG_API extern "C" __attribute__((visibility("default")))

// Opens the log: the first call sets the file name (null: none) and the size
// limit in MB; later calls keep the name and only clear the timing lists.
ONXLOG_API void OnxLogInit(const char* fileName, int32_t sizeMB);
// Closes the log; every write is skipped until the next OnxLogInit.
ONXLOG_API void OnxLogTerm();
// Sets the mode word (bit 0: no debugger break on level 8); returns it.
ONXLOG_API uint32_t OnxLogSetMode(uint32_t mode);
ONXLOG_API uint32_t OnxLogGetMode();
// Sets the level mask and logs the change at level 4.
ONXLOG_API void OnxLogSetMask(uint32_t mask);
ONXLOG_API uint32_t OnxLogGetMask();
// Sets the size limit to MB * 2^20 bytes (at most 0x7FFFFFFF); returns it.
// A limit of 0 or less stops all writing.
ONXLOG_API int32_t OnxLogSetFileSizeMB(int32_t sizeMB);

// One log line, formatted printf-style.
ONXLOG_API void OnxLog(uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// One log line followed by a hex dump of the data.
ONXLOG_API void OnxLogDump(uint32_t level, const void* data, uint32_t length, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Writes an image (1, 8 or 24 bits per pixel) as a bitmap file beside the
// log, named after the log, the time, the thread and the tag. With
// onesBlack non-zero, set bits of a 1-bit image show black.
ONXLOG_API void OnxLogImageRaw(uint32_t level, uint32_t height, uint32_t width, uint32_t bytesPerLine,
                               uint32_t bitsPerPixel, uint32_t dpi, const void* data, const char* tag);
ONXLOG_API void OnxLogImageRawEx(uint32_t level, uint32_t height, uint32_t width, uint32_t bytesPerLine,
                                 uint32_t bitsPerPixel, uint32_t dpi, const void* data, uint32_t onesBlack,
                                 const char* tag);
// Writes the bytes to a data dump file beside the log.
ONXLOG_API void OnxLogData(uint32_t level, const void* data, uint32_t length, const char* tag);
// Appends one CSV line of values to the CSV file of the name.
ONXLOG_API void OnxLogArrayInt(uint32_t level, const char* name, const int32_t* values, uint32_t count);
// Appends a time stamp (ms since the first stamp) to the calling thread's list.
ONXLOG_API void OnxLogTime(uint32_t level);
// Empties every thread's timing list.
ONXLOG_API void OnxLogTimeClear();
// Writes the calling thread's timing list as one line of today's timing CSV
// and drops the list.
ONXLOG_API void OnxLogTimeFlush();
// Appends one memory-usage CSV line (registry, process and system figures).
ONXLOG_API void OnxLogMemoryUsage(uint32_t level);
