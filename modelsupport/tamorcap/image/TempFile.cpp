/*
 * Links its steps by path and by the caller's MappedView, keeping no state of its own.
 * CreateUnique leaves an empty, closed file on disk, which CreateAndMap can reopen by name. Unmap
 * releases the view and descriptor but leaves the file for Delete.
 */
#include "modelsupport/tamorcap/image/TempFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tamorcap::tempfile {

std::string CreateUnique(const std::string& folder, const char* prefix) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += prefix;
    path += "XXXXXX.tmp";
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    // The 4 is the length of ".tmp", so mkstemps finds the six X's just before it.
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) {
        return {};
    }
    ::close(fd);
    return std::string(name.data());
}

bool CreateAndMap(const std::string& path, size_t size, MappedView* out) {
    *out = MappedView{};
    const int fd = ::open(path.c_str(), size != 0 ? (O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC) : (O_RDWR | O_CLOEXEC),
                          0600);
    if (fd < 0) {
        return false;
    }
    // An existing empty file fails here, since mmap rejects a length of 0.
    if (size == 0) {
        struct stat st{};
        if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
            ::close(fd);
            return false;
        }
        size = static_cast<size_t>(st.st_size);
    } else {
        int r;
        do {
            // posix_fallocate returns its error number and leaves errno alone, so the retry tests
            // r.
            r = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
        } while (r == EINTR);
        if (r != 0) {
            ::close(fd);
            return false;
        }
    }
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    out->fd = fd;
    out->view = view;
    out->size = size;
    return true;
}

// The reset to fd -1 and a null view makes a second call do nothing.
void Unmap(MappedView* v) {
    if (v->view != nullptr) {
        ::munmap(v->view, v->size);
    }
    if (v->fd >= 0) {
        ::close(v->fd);
    }
    *v = MappedView{};
}

bool Delete(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace tamorcap::tempfile
