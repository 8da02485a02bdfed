/*
 * Appends time-stamped lines to one log file in the temporary folder, formatting each outside the
 * lock and writing it under the lock. The file is opened and closed again for each line, and a
 * failure to open or write it loses the line without a sign to the caller.
 */
#include "companions/scanprobe/ScanProbeLog.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace scanprobe {

namespace {

std::uint32_t g_mask = 1;

// Computed once for the process.
const std::string& LogPath() {
    // An empty temporary path gives an empty result, which makes WriteLogLine return without
    // logging.
    static const std::string path = [] {
        const std::string temp = plat::GetTempPath();
        return temp.empty() ? std::string() : temp + "scanprobe.log";
    }();
    return path;
}

}  // namespace

std::uint32_t LogMask() { return g_mask; }
void SetLogMask(std::uint32_t mask) { g_mask = mask; }

void WriteLogLine(int level, const char* format, ...) {
    const std::string& path = LogPath();
    if (path.empty()) return;
    char message[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);  // a longer message is cut
    va_end(args);
    std::string text = message;
    // One trailing newline is dropped, as the line adds its own ending. A message of just a
    // newline writes nothing, while an empty one still writes a line with the header.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty() && message[0] == '\n') return;

    plat::SYSTEMTIME t{};
    plat::GetLocalTime(&t);
    char head[96];
    std::snprintf(head, sizeof head, "%04d/%02d/%02d %02d:%02d:%02d.%03d, %s, 0x%04X, 0x%02X, ", t.wYear, t.wMonth,
                  t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, "x86",
                  static_cast<unsigned>(::syscall(SYS_gettid)), static_cast<unsigned>(level));
    const std::string line = head + text + "\r\n";

    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    struct stat st{};
    // The size is checked before the write, so the file can pass the limit by one line; the next
    // call then empties it.
    if (fstat(fd, &st) == 0 && st.st_size > kLogLimit) (void)::ftruncate(fd, 0);
    if (::lseek(fd, 0, SEEK_END) >= 0) (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

}  // namespace scanprobe
