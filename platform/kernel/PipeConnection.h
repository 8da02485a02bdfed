// Private: one end of a connected pipe, a non-blocking Unix stream socket
// that carries each written message as a frame (4-byte length, then bytes).
#pragma once

#include "platform/base/Types.h"
#include "platform/kernel/IpcSupport.h"

#include <mutex>
#include <string>

namespace plat::ipc {

class PipeConnection {
public:
    explicit PipeConnection(Fd fd) : fd_(std::move(fd)) {}
    ~PipeConnection();
    PipeConnection(const PipeConnection&) = delete;
    PipeConnection& operator=(const PipeConnection&) = delete;

    // ReadFile: one message (messageMode) or the bytes that have arrived.
    // Returns ERROR_SUCCESS, ERROR_MORE_DATA, ERROR_TIMEOUT or ERROR_BROKEN_PIPE.
    DWORD Read(void* buffer, DWORD bytes, DWORD* got, bool messageMode, DWORD timeoutMs);
    // WriteFile: one frame, waiting at most timeoutMs (INFINITE allowed) for
    // the peer to make room. ERROR_SUCCESS, ERROR_NO_DATA (peer gone) or
    // ERROR_TIMEOUT: nothing was sent, or the frame could not be finished and
    // the connection is shut down, since a part of a message would garble
    // every message after it.
    DWORD Write(const void* buffer, DWORD bytes, DWORD timeoutMs);
    // PeekNamedPipe. ERROR_SUCCESS or ERROR_BROKEN_PIPE.
    DWORD Peek(void* buffer, DWORD bytes, DWORD* got, DWORD* total, DWORD* left, bool messageType);
    // True when bytes wait to be read.
    bool HasUnread();
    // Ends the connection: the peer sees the pipe broken, our readers wake.
    void Shutdown();

private:
    enum class Recv { Data, Empty, Closed };
    Recv ReceiveSome();  // one non-blocking recv into in_; caller holds bufLock_
    void DrainAvailable();
    void ParseHeader();  // enters the next message when at a boundary
    void Compact();

    Fd fd_;
    std::mutex readLock_;   // one reader at a time
    std::mutex writeLock_;  // frames stay whole
    std::mutex bufLock_;    // the fields below
    std::string in_;        // received bytes from pos_ on are not yet taken
    size_t pos_ = 0;
    bool inMessage_ = false;  // a header was taken; messageLeft_ bytes remain
    uint64_t messageLeft_ = 0;
    bool eof_ = false;
};

}  // namespace plat::ipc
