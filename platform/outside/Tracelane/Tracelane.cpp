// Trace-commit records appended whole to one file (see Tracelane.h).
#include "platform/outside/Tracelane/Tracelane.h"

#include "platform/base/Paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Applies to each block separately, and a block of exactly 65536 bytes is still accepted.
constexpr uint32_t kMaxBlock = 64 * 1024;

}  // namespace

extern "C" int TrlCommitLog(int kind, const void* header, const void* data, uint32_t headerSize,
                            uint32_t dataSize) {
    if (headerSize > kMaxBlock || dataSize > kMaxBlock) return -1;
    // A null pointer is allowed when its size is 0, so a record may be just the 12-byte prefix.
    if ((headerSize && !header) || (dataSize && !data)) return -1;
    const std::string folder =
        plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), "Korvane/Tracelane");
    // The error code keeps this from throwing; if the folder is missing afterwards, the open below
    // fails and gives -1.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = plat::JoinPath(folder, "TrlCommit.bin");
    // One write of the whole record, under a lock, so records of several
    // processes never interleave.
    std::vector<unsigned char> record(12 + headerSize + dataSize);
    // The three words are stored in the machine's own byte order. A 16-byte header with 100 data
    // bytes makes a record of 12 + 16 + 100 = 128 bytes.
    const uint32_t head[3] = {static_cast<uint32_t>(kind), headerSize, dataSize};
    std::memcpy(record.data(), head, sizeof head);
    if (headerSize) std::memcpy(record.data() + 12, header, headerSize);
    if (dataSize) std::memcpy(record.data() + 12 + headerSize, data, dataSize);
    // O_APPEND places each write at the current end of the file, whichever process extended it
    // last.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    ::flock(fd, LOCK_EX);
    const ssize_t n = ::write(fd, record.data(), record.size());
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return n == static_cast<ssize_t>(record.size()) ? 0 : -1;
}
