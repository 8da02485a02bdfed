// The core side of the runner processes (ZorqIpProcOnxa): one runner per
// worker thread, reached over a named pipe.
//
// The pipeline's runner table (Pipeline::GetIpProc, Pipeline::KillIpProc,
// Pipeline::KillAllIpProc, declared in Pipeline.h) is defined in
// IpProcTable.cpp together with the two core services below.
#pragma once

#include <cstdint>

namespace onxip::core {

// Bound of a read from a runner (a recognition in progress), so that a
// runner that stops answering never holds a worker for ever.
inline constexpr uint32_t kIpProcReadBoundMs = 600000;
// Bound of the wait for a started runner to connect to its pipe.
inline constexpr uint32_t kIpProcConnectBoundMs = 30000;

// One runner process and its pipe, owned by one worker thread.
class IpProcOnxa {
public:
    explicit IpProcOnxa(uint32_t threadId) : threadId_(threadId) {}
    // Disconnects and closes the pipe and closes the process handle; the
    // runner ends by itself when its next pipe read fails.
    ~IpProcOnxa();
    IpProcOnxa(const IpProcOnxa&) = delete;
    IpProcOnxa& operator=(const IpProcOnxa&) = delete;

    // Creates the pipe, starts the runner and takes its handshake.
    // 0, 145 (pipe not created), 146 (runner not started or not connected).
    int32_t CreateProc();
    // Writes one packet (header included): starts the runner first when this
    // object has none; sets the sequence number and the log mask in the
    // header. 0, 35 (null or shorter than a header), 153 (header size is not
    // the packet size), 148 (pipe write failed), or CreateProc's error.
    int32_t Write(void* packet, uint32_t size);
    // Reads exactly size bytes from the runner. 0, 35 (null buffer or size
    // 0), 147 (no runner started), 148 (read failed, runner gone or the
    // read bound passed).
    int32_t Read(uint32_t size, void* buffer);

    uint32_t ThreadId() const { return threadId_; }
    // The runner's process handle (null before it was started).
    void* Process() const { return process_; }

private:
    void ClosePipe();

    uint32_t threadId_ = 0;
    void* process_ = nullptr;
    void* pipe_ = nullptr;
    uint16_t sequence_ = 0;
};

class Pipeline;

// ---- The core services WriteToIpProc and ReadFromIpProc on a checked
// pipeline.

// Pipeline::GetIpProc, then IpProcOnxa::Write.
int32_t WriteToIpProc(Pipeline* pipeline, void* packet, uint32_t size);
// Pipeline::GetIpProc, then IpProcOnxa::Read.
int32_t ReadFromIpProc(Pipeline* pipeline, void* buffer, uint32_t size);

// ---- Settings of the runner start (tests only; the core uses the defaults).

// Sets the read and connect bounds; 0 restores a default.
void SetIpProcTimeouts(uint32_t readMs, uint32_t connectMs);

}  // namespace onxip::core
