// State and file helpers shared by the parts of the pipeline log.
#pragma once

#include "platform/base/Time.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace onxip::common::log {

inline constexpr int32_t kDefaultSizeLimit = 10 * 1024 * 1024;

struct LogState {
    std::atomic<bool> initialised{false};
    std::atomic<int32_t> sizeLimit{kDefaultSizeLimit};  // bytes; 0 or less: nothing is written
    std::atomic<uint32_t> mask{0x3};
    std::atomic<uint32_t> mode{0};

    // Lines, dumps and CSV lines are written under the log lock, which also
    // guards the file name. Both locks live as long as the process, so a
    // thread that logs while another closes the log never meets a deleted lock.
    std::mutex logLock;
    std::string fileName;  // empty: nothing is written; once set, kept
    // The log file, opened on the first line and kept open until the log is
    // closed or initialised again, so that a line costs one write.
    std::FILE* file = nullptr;

    std::mutex timingLock;
    std::map<uint32_t, std::vector<int64_t>> timing;  // thread id -> stamps
    bool haveTimeBase = false;
    int64_t timeBase = 0;
};

LogState& State();

// The level rule: initialised, and the level shares a bit with the mask or
// is level 8.
bool Passes(uint32_t level);

// The log file name, or "" when nothing may be written (no name, or a size
// limit of 0 or less). Call with the log lock held.
std::string WritableFileNameLocked();

// "yyyy/mm/dd hh:mm:ss.mmm" of a local time.
std::string TimeText(const plat::SYSTEMTIME& t);

// A caller's tag or name made safe as part of a file name: path separators
// become '_'.
std::string SafeFilePart(const char* text);

// Appends text to a file (created when missing); a file longer than the
// limit is first cut to length 0. A file that cannot be opened loses the text.
void AppendWithLimit(const std::string& path, const std::string& text, int32_t limit);

// Appends text to the log file itself through the kept file, opening it
// first when needed; the same size rule as AppendWithLimit. Call with the
// log lock held.
void AppendToLogLocked(const std::string& text);

// Closes the kept log file. Call with the log lock held.
void CloseLogFileLocked();

// Writes the bytes as the whole file.
void WriteWholeFile(const std::string& path, const void* data, size_t length);

// The name of a dump file beside the log: "<log>_yymmdd-hhmmssmmm_0xTHREAD_<tag><ext>".
std::string DumpFileName(const std::string& logFile, const plat::SYSTEMTIME& t, uint32_t threadId, const char* tag,
                         const char* ext);

}  // namespace onxip::common::log
