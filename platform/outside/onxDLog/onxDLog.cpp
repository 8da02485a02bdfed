// The family's log server, least form: events become lines of a size-bounded
// text file below the state root (see onxDLog.h).
#include "platform/outside/onxDLog/onxDLog.h"

#include "platform/base/Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace {

constexpr long long kDefaultMaxBytes = 1024 * 1024;
constexpr int kMaxValues = 32;

std::mutex g_lock;
int g_starts = 0;
std::string g_path;
long long g_maxBytes = kDefaultMaxBytes;

long long MaxBytesFromEnvironment() {
    const char* v = std::getenv("KORVANE_ONXDLOG_MAX_BYTES");
    if (!v || !*v) return kDefaultMaxBytes;
    char* end = nullptr;
    long long n = std::strtoll(v, &end, 10);
    if (*end != '\0' || n < 256) return kDefaultMaxBytes;
    return n;
}

void AppendEscaped(std::string& out, const char* text) {
    if (!text) {
        out += "(null)";
        return;
    }
    size_t len = strnlen(text, 256);
    out += '"';
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

std::string TimeStamp() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    char date[24];
    std::strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S", &local);
    char buf[40];
    std::snprintf(buf, sizeof(buf), "%s.%03d", date, static_cast<int>(ts.tv_nsec / 1000000) % 1000);
    return buf;
}

// Appends one line under an exclusive lock of the file, so that processes
// sharing the log neither mix lines nor rotate twice.
bool WriteLine(const std::string& path, long long maxBytes, const std::string& line) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::flock(fd, LOCK_EX);
    struct stat st{};
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size + static_cast<long long>(line.size()) > maxBytes) {
        // Rotate only when the name still names the file we hold.
        struct stat named{};
        if (::stat(path.c_str(), &named) == 0 && named.st_ino == st.st_ino) {
            std::string old = path + ".1";
            if (::rename(path.c_str(), old.c_str()) == 0) {
                int fresh = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
                if (fresh >= 0) {
                    ::flock(fresh, LOCK_EX);
                    ::flock(fd, LOCK_UN);
                    ::close(fd);
                    fd = fresh;
                }
            }
        }
    }
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return ok;
}

}  // namespace

ONXDLOG_API int StartLogServer(void) {
    std::lock_guard<std::mutex> guard(g_lock);
    std::string folder = plat::StateFolder("ProgramData/Korvane/onxDLog");
    if (folder.empty()) return 0;
    g_path = plat::JoinPath(folder, "onxDLog.log");
    g_maxBytes = MaxBytesFromEnvironment();
    ++g_starts;
    return 1;
}

ONXDLOG_API void EndLogServer(void) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_starts > 0) --g_starts;
}

ONXDLOG_API int onxDCmnOutputLog(std::uint32_t event, std::uint32_t zero1, std::uint32_t zero2, ...) {
    char head[96];
    std::snprintf(head, sizeof(head), " [%d:%ld] 0x%08X", static_cast<int>(::getpid()),
                  static_cast<long>(::syscall(SYS_gettid)), event);
    std::string line = TimeStamp() + head;
    if (zero1 != 0 || zero2 != 0) {
        char extra[40];
        std::snprintf(extra, sizeof(extra), " (0x%X 0x%X)", zero1, zero2);
        line += extra;
    }
    va_list args;
    va_start(args, zero2);
    for (int i = 0; i < kMaxValues; ++i) {
        int size = va_arg(args, int);
        if (size == 0) break;
        line += ' ';
        if (size == ONXDLOG_VALUE_DWORD) {
            char v[16];
            std::snprintf(v, sizeof(v), "0x%08X", va_arg(args, unsigned int));
            line += v;
        } else if (size == ONXDLOG_VALUE_TEXT) {
            AppendEscaped(line, va_arg(args, const char*));
        } else {
            // A size we cannot read past: the rest of the list is unknown.
            line += '?';
            break;
        }
    }
    va_end(args);
    line += '\n';

    std::lock_guard<std::mutex> guard(g_lock);
    if (g_starts == 0 || g_path.empty()) return 0;
    return WriteLine(g_path, g_maxBytes, line) ? 1 : 0;
}
