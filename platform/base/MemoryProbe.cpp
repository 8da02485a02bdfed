#include "platform/base/MemoryProbe.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace plat {

namespace {

constexpr size_t kProbeChunk = 4096;

// Copies n bytes (n <= kProbeChunk) at p into out through a pipe: a write
// from an unreadable buffer fails with EFAULT. The fallback of kernels that
// refuse process_vm_readv.
bool CopyThroughPipe(const void* p, size_t n, char* out) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    bool ok = ::write(fds[1], p, n) == static_cast<ssize_t>(n) && ::read(fds[0], out, n) == static_cast<ssize_t>(n);
    ::close(fds[0]);
    ::close(fds[1]);
    return ok;
}

// Copies n bytes (n <= kProbeChunk) at p into out without touching them in
// this process; false when they cannot be read.
bool CopyReadable(const void* p, size_t n, char* out) {
    iovec local{out, n};
    iovec remote{const_cast<void*>(p), n};
    const ssize_t got = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    if (got == static_cast<ssize_t>(n)) return true;
    if (got < 0 && (errno == ENOSYS || errno == EPERM)) return CopyThroughPipe(p, n, out);
    return false;
}

// The bytes from p to the end of its probe chunk, at most left.
size_t SpanToChunkEnd(uintptr_t p, UINT_PTR left) {
    const size_t room = kProbeChunk - static_cast<size_t>(p % kProbeChunk);
    return left < room ? static_cast<size_t>(left) : room;
}

}  // namespace

BOOL IsBadReadPtr(const void* p, UINT_PTR bytes) {
    if (bytes == 0) return FALSE;
    if (!p) return TRUE;
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (at + bytes < at) return TRUE;  // wraps past the end of the address space
    char chunk[kProbeChunk];
    for (UINT_PTR left = bytes; left > 0;) {
        const size_t n = SpanToChunkEnd(at, left);
        if (!CopyReadable(reinterpret_cast<const void*>(at), n, chunk)) return TRUE;
        at += n;
        left -= n;
    }
    return FALSE;
}

BOOL IsBadStringPtrA(const char* s, UINT_PTR max) {
    if (max == 0) return FALSE;
    if (!s) return TRUE;
    uintptr_t at = reinterpret_cast<uintptr_t>(s);
    char chunk[kProbeChunk];
    for (UINT_PTR left = max; left > 0;) {
        const size_t n = SpanToChunkEnd(at, left);
        if (!CopyReadable(reinterpret_cast<const void*>(at), n, chunk)) return TRUE;
        if (std::memchr(chunk, '\0', n)) return FALSE;
        at += n;
        left -= n;
    }
    return FALSE;
}

}  // namespace plat
