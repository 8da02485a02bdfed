/*
 * Opens a regular file, maps it whole in the constructor and unmaps it in the destructor, so the
 * bytes at data() are valid only while the object lives.
 */
#include "platform/base/FileView.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {
const uint8_t kEmpty = 0;
}

FileView::FileView(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // The file is open by now, so any failure below leaves ReadError; CannotOpen stays only when
    // open itself failed.
    state_ = State::ReadError;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // mmap refuses a length of 0, so an empty file points at kEmpty and leaves mapping_ null,
        // which the destructor skips.
        if (st.st_size == 0) {
            data_ = &kEmpty;
            state_ = State::Open;
        } else {
            // Populated at once: the pages are read in one pass, not fault by fault.
            void* m = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (m != MAP_FAILED) {
                mapping_ = m;
                data_ = static_cast<const uint8_t*>(m);
                size_ = static_cast<size_t>(st.st_size);
                state_ = State::Open;
            }
        }
    }
    ::close(fd);
}

FileView::~FileView() {
    if (mapping_) ::munmap(mapping_, size_);
}

}  // namespace plat
