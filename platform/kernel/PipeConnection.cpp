#include "platform/kernel/PipeConnection.h"

#include "platform/base/Errors.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plat::ipc {

namespace {
constexpr size_t kChunk = 64 * 1024;
constexpr size_t kHeader = sizeof(uint32_t);
}  // namespace

PipeConnection::~PipeConnection() = default;

void PipeConnection::Shutdown() { ::shutdown(fd_.get(), SHUT_RDWR); }

PipeConnection::Recv PipeConnection::ReceiveSome() {
    if (eof_) return Recv::Closed;
    size_t old = in_.size();
    in_.resize(old + kChunk);
    for (;;) {
        ssize_t n = ::recv(fd_.get(), in_.data() + old, kChunk, MSG_DONTWAIT);
        if (n > 0) {
            in_.resize(old + static_cast<size_t>(n));
            return Recv::Data;
        }
        in_.resize(old);
        if (n < 0 && errno == EINTR) {
            in_.resize(old + kChunk);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Recv::Empty;
        eof_ = true;  // orderly close, reset or shutdown
        return Recv::Closed;
    }
}

void PipeConnection::DrainAvailable() {
    while (ReceiveSome() == Recv::Data) {
    }
}

void PipeConnection::ParseHeader() {
    if (inMessage_ || in_.size() - pos_ < kHeader) return;
    uint32_t len;
    std::memcpy(&len, in_.data() + pos_, kHeader);
    pos_ += kHeader;
    inMessage_ = true;
    messageLeft_ = len;
}

void PipeConnection::Compact() {
    if (pos_ == in_.size()) {
        in_.clear();
        pos_ = 0;
    } else if (pos_ > kChunk && pos_ > in_.size() / 2) {
        in_.erase(0, pos_);
        pos_ = 0;
    }
}

DWORD PipeConnection::Read(void* buffer, DWORD bytes, DWORD* got, bool messageMode, DWORD timeoutMs) {
    *got = 0;
    if (!messageMode && bytes == 0) return ERROR_SUCCESS;
    std::lock_guard<std::mutex> reader(readLock_);
    Deadline deadline(timeoutMs);
    char* out = static_cast<char*>(buffer);
    for (;;) {
        {
            std::lock_guard<std::mutex> g(bufLock_);
            for (;;) {
                ParseHeader();
                size_t present = in_.size() - pos_;
                if (messageMode && inMessage_) {
                    // A whole message, or enough of it to fill the buffer.
                    uint64_t have = std::min<uint64_t>(messageLeft_, present);
                    if (have == messageLeft_ || have >= bytes) {
                        size_t take = static_cast<size_t>(std::min<uint64_t>(bytes, messageLeft_));
                        std::memcpy(out, in_.data() + pos_, take);
                        pos_ += take;
                        messageLeft_ -= take;
                        *got = static_cast<DWORD>(take);
                        bool whole = messageLeft_ == 0;
                        if (whole) inMessage_ = false;
                        Compact();
                        return whole ? ERROR_SUCCESS : ERROR_MORE_DATA;
                    }
                } else if (!messageMode) {
                    // Bytes of as many messages as have arrived, up to the buffer.
                    DWORD done = 0;
                    while (done < bytes) {
                        ParseHeader();
                        if (!inMessage_) break;
                        size_t avail = in_.size() - pos_;
                        size_t take = static_cast<size_t>(std::min<uint64_t>({messageLeft_, avail, bytes - done}));
                        std::memcpy(out + done, in_.data() + pos_, take);
                        pos_ += take;
                        messageLeft_ -= take;
                        done += static_cast<DWORD>(take);
                        if (messageLeft_ == 0) inMessage_ = false;
                        else if (take == avail) break;
                    }
                    if (done > 0) {
                        *got = done;
                        Compact();
                        return ERROR_SUCCESS;
                    }
                }
                Recv r = ReceiveSome();
                if (r == Recv::Data) continue;
                if (r == Recv::Closed) return ERROR_BROKEN_PIPE;
                break;  // nothing more yet: wait below
            }
        }
        short ev = PollOne(fd_.get(), POLLIN, deadline);
        if (ev == 0) return ERROR_TIMEOUT;
    }
}

DWORD PipeConnection::Write(const void* buffer, DWORD bytes, DWORD timeoutMs) {
    std::lock_guard<std::mutex> writer(writeLock_);
    uint32_t header = bytes;
    const char* parts[2] = {reinterpret_cast<const char*>(&header), static_cast<const char*>(buffer)};
    size_t sizes[2] = {kHeader, bytes};
    size_t part = 0, offset = 0;
    Deadline deadline(timeoutMs);
    while (part < 2) {
        iovec iov[2];
        int count = 0;
        for (size_t i = part; i < 2; ++i) {
            size_t skip = i == part ? offset : 0;
            if (sizes[i] - skip == 0) continue;
            iov[count].iov_base = const_cast<char*>(parts[i] + skip);
            iov[count].iov_len = sizes[i] - skip;
            ++count;
        }
        if (count == 0) break;
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = static_cast<size_t>(count);
        ssize_t n = ::sendmsg(fd_.get(), &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                short ev = PollOne(fd_.get(), POLLOUT, deadline);
                if (ev == 0) {
                    if (part != 0 || offset != 0) Shutdown();
                    return ERROR_TIMEOUT;
                }
                if (ev & (POLLERR | POLLHUP | POLLNVAL)) return ERROR_NO_DATA;
                continue;
            }
            return ERROR_NO_DATA;
        }
        size_t sent = static_cast<size_t>(n);
        while (part < 2 && sent >= sizes[part] - offset) {
            sent -= sizes[part] - offset;
            ++part;
            offset = 0;
        }
        offset += sent;
    }
    return ERROR_SUCCESS;
}

DWORD PipeConnection::Peek(void* buffer, DWORD bytes, DWORD* got, DWORD* total, DWORD* left, bool messageType) {
    std::lock_guard<std::mutex> g(bufLock_);
    DrainAvailable();
    ParseHeader();
    // Walk the frames that have arrived without taking anything.
    char* out = static_cast<char*>(buffer);
    uint64_t copied = 0, available = 0;
    size_t p = pos_;
    bool inMsg = inMessage_;
    uint64_t msgLeft = messageLeft_;
    bool first = true;
    const uint64_t cap = out ? bytes : 0;
    for (;;) {
        if (!inMsg) {
            if (in_.size() - p < kHeader) break;
            uint32_t len;
            std::memcpy(&len, in_.data() + p, kHeader);
            p += kHeader;
            inMsg = true;
            msgLeft = len;
        }
        size_t here = static_cast<size_t>(std::min<uint64_t>(msgLeft, in_.size() - p));
        if (first || !messageType) {
            size_t take = static_cast<size_t>(std::min<uint64_t>(here, cap - copied));
            if (take) std::memcpy(out + copied, in_.data() + p, take);
            copied += take;
        }
        available += here;
        p += here;
        msgLeft -= here;
        if (msgLeft != 0) break;  // rest of this message still in transit
        inMsg = false;
        first = false;
    }
    if (available == 0 && !inMessage_ && eof_) return ERROR_BROKEN_PIPE;
    if (got) *got = static_cast<DWORD>(copied);
    if (total) *total = static_cast<DWORD>(std::min<uint64_t>(available, 0xFFFFFFFFu));
    if (left) *left = messageType && inMessage_ ? static_cast<DWORD>(messageLeft_ - copied) : 0;
    return ERROR_SUCCESS;
}

bool PipeConnection::HasUnread() {
    std::lock_guard<std::mutex> g(bufLock_);
    DrainAvailable();
    return inMessage_ || in_.size() > pos_;
}

}  // namespace plat::ipc
