// Per-thread timing lists of the pipeline log: stamps in milliseconds since
// the first stamp, flushed as one CSV line per thread into the day's timing
// file. Collecting stamps takes only the timing lock.
#include "pipeline/OnxipCommon/Internal.h"
#include "pipeline/OnxipCommon/Log/LogState.h"
#include "pipeline/include/OnxLog.h"

#include <cstdio>

using namespace onxip::common;
using namespace onxip::common::log;

namespace {

int64_t ClockMs() {
    LONGLONG frequency = 0;
    LONGLONG counter = 0;
    plat::QueryPerformanceFrequency(&frequency);
    plat::QueryPerformanceCounter(&counter);
    return (counter * 10000 + 5) / (frequency * 10);
}

// The timing file of today: the log name without its last four characters
// (its extension), then "_Time_yyyymmdd.csv".
std::string TimingFileName(const std::string& logFile) {
    if (logFile.size() <= 4) return {};
    plat::SYSTEMTIME t{};
    plat::GetLocalTime(&t);
    char buf[32];
    std::snprintf(buf, sizeof(buf), "_Time_%04d%02d%02d.csv", t.wYear, t.wMonth, t.wDay);
    return logFile.substr(0, logFile.size() - 4) + buf;
}

}  // namespace

void OnxLogTime(uint32_t level) {
    if (!Passes(level)) return;
    const uint32_t tid = ThreadId();
    auto& s = State();
    std::lock_guard<std::mutex> g(s.timingLock);
    const int64_t now = ClockMs();
    if (!s.haveTimeBase) {
        s.haveTimeBase = true;
        s.timeBase = now;
    }
    s.timing[tid].push_back(now - s.timeBase);
}

void OnxLogTimeClear() {
    auto& s = State();
    if (!s.initialised.load()) return;
    std::lock_guard<std::mutex> g(s.timingLock);
    s.timing.clear();
}

void OnxLogTimeFlush() {
    auto& s = State();
    if (!s.initialised.load()) return;
    std::string file;
    {
        std::lock_guard<std::mutex> g(s.logLock);
        file = WritableFileNameLocked();
    }
    const uint32_t tid = ThreadId();
    std::lock_guard<std::mutex> g(s.timingLock);
    auto it = s.timing.find(tid);
    if (it == s.timing.end()) return;
    const std::string timingFile = file.empty() ? std::string() : TimingFileName(file);
    if (!it->second.empty() && !timingFile.empty()) {
        char buf[32];
        std::snprintf(buf, sizeof(buf), "0x%08X,", tid);
        std::string line = buf;
        for (int64_t v : it->second) {
            std::snprintf(buf, sizeof(buf), " %lld,", static_cast<long long>(v));
            line += buf;
        }
        line += "\n";
        std::FILE* f = std::fopen(timingFile.c_str(), "ab");
        if (f) {
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
    }
    // The list goes also when nothing could be written, so lists never grow
    // without bound while logging is off.
    s.timing.erase(it);
}
