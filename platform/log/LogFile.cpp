#include "platform/log/LogFile.h"

#include "platform/base/Errors.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace plat::log_detail {

namespace {
constexpr char kHex[] = "0123456789abcdef";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Closes a descriptor on every path out.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};
}  // namespace

std::string EscapeField(std::string_view text) {
    std::string r;
    r.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '\t': r += "\\t"; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            default:
                if (u < 0x20 || u == 0x7F) {
                    r += "\\x";
                    r += kHex[u >> 4];
                    r += kHex[u & 15];
                } else {
                    r += c;
                }
        }
    }
    return r;
}

bool UnescapeField(std::string_view f, std::string* out) {
    std::string r;
    r.reserve(f.size());
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '\\') {
            r += f[i];
            continue;
        }
        if (++i >= f.size()) return false;
        switch (f[i]) {
            case '\\': r += '\\'; break;
            case 't': r += '\t'; break;
            case 'n': r += '\n'; break;
            case 'r': r += '\r'; break;
            case 'x': {
                if (i + 2 >= f.size()) return false;
                const int hi = HexValue(f[i + 1]), lo = HexValue(f[i + 2]);
                if (hi < 0 || lo < 0) return false;
                r += static_cast<char>(hi << 4 | lo);
                i += 2;
                break;
            }
            default: return false;
        }
    }
    *out = std::move(r);
    return true;
}

std::string HexEncode(const void* data, size_t size) {
    std::string r;
    r.reserve(size * 2);
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        r += kHex[p[i] >> 4];
        r += kHex[p[i] & 15];
    }
    return r;
}

bool HexDecode(std::string_view hex, std::vector<uint8_t>* out) {
    if (hex.size() % 2) return false;
    std::vector<uint8_t> r(hex.size() / 2);
    for (size_t i = 0; i < r.size(); ++i) {
        const int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        r[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    *out = std::move(r);
    return true;
}

std::string NowUtcText() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

DWORD AppendLine(const std::string& path, const std::string& line) {
    if (path.empty()) return ERROR_PATH_NOT_FOUND;
    Fd f;
    f.fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (f.fd < 0) return ErrorFromErrno(errno);
    // O_APPEND places each write at the end; the lock keeps a record whole
    // even when the kernel would split a long write.
    while (::flock(f.fd, LOCK_EX) != 0)
        if (errno != EINTR) return ErrorFromErrno(errno);
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(f.fd, line.data() + done, line.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorFromErrno(errno);
        }
        done += static_cast<size_t>(n);
    }
    return ERROR_SUCCESS;  // closing the descriptor releases the lock
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return {};
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::vector<std::string_view>> SplitLines(const std::string& content) {
    std::vector<std::vector<std::string_view>> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) break;  // a record without its line end is incomplete
        std::string_view line(content.data() + start, end - start);
        std::vector<std::string_view> fields;
        size_t p = 0;
        while (true) {
            const size_t tab = line.find('\t', p);
            fields.push_back(line.substr(p, tab == std::string_view::npos ? std::string_view::npos : tab - p));
            if (tab == std::string_view::npos) break;
            p = tab + 1;
        }
        lines.push_back(std::move(fields));
        start = end + 1;
    }
    return lines;
}

bool ParseUnsigned(std::string_view text, uint64_t* out, int base) {
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty()) return false;
    uint64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    *out = v;
    return true;
}

}  // namespace plat::log_detail
