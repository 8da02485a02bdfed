// The pipeline log: state, lines and hex dumps. The log file is opened on
// the first line and kept open; every line checks the size, appends and
// flushes under the log lock, so that all modules and threads of the
// process write whole lines into one file.
#include "pipeline/OnxipCommon/Internal.h"
#include "pipeline/OnxipCommon/Log/LogState.h"
#include "pipeline/include/OnxLog.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Process.h"

#include <algorithm>
#include <cinttypes>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace onxip::common::log {

namespace {

constexpr size_t kMessageBuffer = 10240;
// A hex dump line ends once the text would pass this many bytes.
constexpr size_t kDumpLineLimit = 10224;

// Formats the caller's message, cut to the buffer, without one trailing
// line feed. False when there is nothing to write (a message that is only a
// line feed).
bool FormatMessage(std::string* out, const char* format, va_list args) {
    if (!format) return false;
    char buf[kMessageBuffer];
    int n = std::vsnprintf(buf, sizeof(buf), format, args);
    if (n < 0) return false;
    size_t len = std::min(static_cast<size_t>(n), sizeof(buf) - 1);
    if (len > 0 && buf[len - 1] == '\n') {
        if (len == 1) return false;
        --len;
    }
    out->assign(buf, len);
    return true;
}

// "time, 0xTHREAD, 0xLEVEL, message" without the line end.
std::string LinePrefix(uint32_t level, const std::string& message) {
    plat::SYSTEMTIME t{};
    plat::GetLocalTime(&t);
    char head[96];
    std::snprintf(head, sizeof(head), "%s, 0x%04X, 0x%02X, ", TimeText(t).c_str(), ThreadId(), level);
    return head + message;
}

}  // namespace

LogState& State() {
    static LogState* state = new LogState;  // outlives every module's last call
    return *state;
}

bool Passes(uint32_t level) {
    auto& s = State();
    if (!s.initialised.load(std::memory_order_acquire)) return false;
    return (level & s.mask.load(std::memory_order_relaxed)) != 0 || level == ONXLOG_UNEXPECTED;
}

std::string WritableFileNameLocked() {
    auto& s = State();
    if (s.sizeLimit.load() <= 0) return {};
    return s.fileName;
}

std::string TimeText(const plat::SYSTEMTIME& t) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%04d/%02d/%02d %02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds);
    return buf;
}

std::string SafeFilePart(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s)
        if (c == '/' || c == '\\') c = '_';
    return s;
}

void AppendWithLimit(const std::string& path, const std::string& text, int32_t limit) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return;
    if (std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) > limit) {
        std::error_code ec;
        std::filesystem::resize_file(path, 0, ec);
    }
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

void AppendToLogLocked(const std::string& text) {
    auto& s = State();
    if (!s.file) {
        s.file = std::fopen(s.fileName.c_str(), "ab");
        if (!s.file) return;  // the line is lost; the next one tries again
    }
    if (std::fseek(s.file, 0, SEEK_END) == 0 && std::ftell(s.file) > s.sizeLimit.load()) {
        std::error_code ec;
        std::filesystem::resize_file(s.fileName, 0, ec);
    }
    std::fwrite(text.data(), 1, text.size(), s.file);
    std::fflush(s.file);
}

void CloseLogFileLocked() {
    auto& s = State();
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

void WriteWholeFile(const std::string& path, const void* data, size_t length) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (length) std::fwrite(data, 1, length, f);
    std::fclose(f);
}

std::string DumpFileName(const std::string& logFile, const plat::SYSTEMTIME& t, uint32_t threadId, const char* tag,
                         const char* ext) {
    char buf[96];
    std::snprintf(buf, sizeof(buf), "_%02d%02d%02d-%02d%02d%02d%03d_0x%04X_", t.wYear % 100, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, threadId);
    return logFile + buf + SafeFilePart(tag) + ext;
}

}  // namespace onxip::common::log

using namespace onxip::common::log;

void OnxLogInit(const char* fileName, int32_t sizeMB) {
    auto& s = State();
    {
        std::lock_guard<std::mutex> g(s.timingLock);
        s.timing.clear();
        s.haveTimeBase = false;
        s.timeBase = 0;
    }
    {
        std::lock_guard<std::mutex> g(s.logLock);
        CloseLogFileLocked();  // opened again by the next line
        if (s.fileName.empty()) {
            s.fileName = fileName ? plat::ToNativePath(fileName) : std::string();
            OnxLogSetFileSizeMB(sizeMB);
        }
    }
    s.initialised.store(true, std::memory_order_release);
}

void OnxLogTerm() {
    auto& s = State();
    s.initialised.store(false, std::memory_order_release);
    std::lock_guard<std::mutex> g(s.logLock);
    CloseLogFileLocked();
}

uint32_t OnxLogSetMode(uint32_t mode) {
    State().mode.store(mode);
    return mode;
}

uint32_t OnxLogGetMode() { return State().mode.load(); }

void OnxLogSetMask(uint32_t mask) {
    const uint32_t old = State().mask.exchange(mask);
    OnxLog(ONXLOG_TRACE, "%s mask=0x%08X->0x%08X", "OnxLogSetMask", old, mask);
}

uint32_t OnxLogGetMask() { return State().mask.load(); }

int32_t OnxLogSetFileSizeMB(int32_t sizeMB) {
    // 2048 MB and more do not fit the signed byte count: they mean the
    // largest limit it holds.
    int64_t bytes = static_cast<int64_t>(sizeMB) * (1 << 20);
    bytes = std::clamp<int64_t>(bytes, INT32_MIN, INT32_MAX);
    State().sizeLimit.store(static_cast<int32_t>(bytes));
    return static_cast<int32_t>(bytes);
}

void OnxLog(uint32_t level, const char* format, ...) {
    if (!Passes(level)) return;
    auto& s = State();
    std::lock_guard<std::mutex> g(s.logLock);
    const std::string file = WritableFileNameLocked();
    if (!file.empty()) {
        std::string message;
        va_list args;
        va_start(args, format);
        const bool any = FormatMessage(&message, format, args);
        va_end(args);
        if (any) AppendToLogLocked(LinePrefix(level, message) + "\r\n");
    }
    if (level == ONXLOG_UNEXPECTED && (s.mode.load() & 1) == 0 && plat::IsDebuggerPresent()) std::raise(SIGTRAP);
}

void OnxLogDump(uint32_t level, const void* data, uint32_t length, const char* format, ...) {
    if (!Passes(level)) return;
    auto& s = State();
    std::lock_guard<std::mutex> g(s.logLock);
    const std::string file = WritableFileNameLocked();
    if (file.empty()) return;
    std::string message;
    va_list args;
    va_start(args, format);
    FormatMessage(&message, format, args);
    va_end(args);
    // The address is printed whole: 8 hex digits at least, 16 where needed.
    char head[64];
    std::snprintf(head, sizeof(head), ", dump=[0x%08" PRIXPTR "(%d):", reinterpret_cast<uintptr_t>(data),
                  static_cast<int>(length));
    std::string line = LinePrefix(level, message) + head;
    static const char kHex[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const uint8_t*>(data);
    bool cut = false;
    for (uint32_t i = 0; bytes && i < length; ++i) {
        if (line.size() + 2 > kDumpLineLimit) {
            cut = true;
            break;
        }
        line += kHex[bytes[i] >> 4];
        line += kHex[bytes[i] & 0xF];
    }
    line += cut ? "...]\r\n" : "]\r\n";
    AppendToLogLocked(line);
}
