// IpProcOnxa: one worker thread's runner process (ZorqIpProcOnxa) and the
// named pipe to it: start and handshake, packet writes and reads.
#include "pipeline/OnxipCore/IpProc.h"

#include "pipeline/OnxipCore/SysDep.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipRecords.h"
#include "platform/base/Errors.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace onxip::core {

namespace {

// Counter of the pipe names of this process; the first name ends in 1.
std::atomic<uint32_t> g_pipeCounter{0};
std::atomic<uint32_t> g_readMs{kIpProcReadBoundMs};
std::atomic<uint32_t> g_connectMs{kIpProcConnectBoundMs};

constexpr uint32_t kConnectSliceMs = 100;

plat::HANDLE AsHandle(void* h) { return static_cast<plat::HANDLE>(h); }

}  // namespace

void SetIpProcTimeouts(uint32_t readMs, uint32_t connectMs) {
    g_readMs = readMs ? readMs : kIpProcReadBoundMs;
    g_connectMs = connectMs ? connectMs : kIpProcConnectBoundMs;
}

IpProcOnxa::~IpProcOnxa() {
    ClosePipe();
    if (process_) plat::CloseHandle(AsHandle(process_));
    process_ = nullptr;
}

void IpProcOnxa::ClosePipe() {
    if (!pipe_) return;
    plat::DisconnectNamedPipe(AsHandle(pipe_));
    plat::CloseHandle(AsHandle(pipe_));
    pipe_ = nullptr;
}

int32_t IpProcOnxa::CreateProc() {
    static const char* const fn = "IpProcOnxa::CreateProc";
    char pipeName[128];
    std::snprintf(pipeName, sizeof pipeName, "\\\\.\\pipe\\ZorqIpProcOnxa_%08X_%u", plat::GetCurrentProcessId(),
                  ++g_pipeCounter);

    ClosePipe();
    plat::HANDLE pipe = plat::CreateNamedPipe(pipeName, plat::PIPE_ACCESS_DUPLEX,
                                              plat::PIPE_TYPE_BYTE | plat::PIPE_READMODE_BYTE | plat::PIPE_WAIT, 1,
                                              0, 0, 100, nullptr);
    if (pipe == plat::INVALID_HANDLE_VALUE || !pipe) {
        OnxLog(ONXLOG_ERROR, "%s CreateNamedPipe pipe=%s LastError=0x%08X", fn, pipeName, plat::GetLastError());
        return ONXIP_ERR_IPPROC_PIPE;
    }
    pipe_ = pipe;

    // The runner lies beside the core; it is started by its full path (never
    // searched for) and its one argument is the pipe name made above.
    const std::string program = SysDep::GetModuleFolder() + "/ZorqIpProcOnxa";
    char command[520];
    const int length = std::snprintf(command, sizeof command, "\"%s\" %s", program.c_str(), pipeName);
    if (length < 0 || static_cast<size_t>(length) >= sizeof command || program.find('"') != std::string::npos) {
        OnxLog(ONXLOG_ERROR, "%s CreateProcess LastError=0x%08X", fn, plat::ERROR_FILENAME_EXCED_RANGE);
        ClosePipe();
        return ONXIP_ERR_IPPROC_START;
    }
    OnxLog(ONXLOG_TRACE, "%s CreateProcess command=[%s]", fn, command);
    plat::STARTUPINFO startup{};
    startup.cb = sizeof startup;
    plat::PROCESS_INFORMATION info{};
    if (!plat::CreateProcess(program.c_str(), command, nullptr, nullptr, plat::FALSE, plat::CREATE_NO_WINDOW, nullptr,
                             nullptr, &startup, &info)) {
        OnxLog(ONXLOG_ERROR, "%s CreateProcess LastError=0x%08X", fn, plat::GetLastError());
        ClosePipe();
        return ONXIP_ERR_IPPROC_START;
    }
    process_ = info.hProcess;
    plat::CloseHandle(info.hThread);

    // Wait for the runner to connect, in slices, giving up when it has ended
    // or the connect bound has passed.
    const uint32_t bound = g_connectMs;
    bool connected = false;
    plat::DWORD error = 0;
    for (uint32_t waited = 0; !connected && waited < bound; waited += kConnectSliceMs) {
        if (plat::ConnectNamedPipe(pipe, kConnectSliceMs) || plat::GetLastError() == plat::ERROR_PIPE_CONNECTED) {
            connected = true;
            break;
        }
        error = plat::GetLastError();
        if (error != plat::ERROR_TIMEOUT) break;
        if (plat::WaitForSingleObject(AsHandle(process_), 0) == plat::WAIT_OBJECT_0) break;
    }
    if (!connected) {
        OnxLog(ONXLOG_ERROR, "%s ConnectNamedPipe LastError=0x%08X", fn, error);
        ClosePipe();
        return ONXIP_ERR_IPPROC_START;
    }

    // Handshake: a ready request from the runner is answered as kind 2; any
    // other first packet is taken without an answer.
    plat::SetPipeReadTimeout(pipe, g_connectMs);
    OnxipPacketHeader header{};
    int32_t rc = Read(sizeof header, &header);
    if (rc == ONXIP_OK && header.size == sizeof header && header.kind == ONXIP_PKT_KIND_READY_REQ) {
        header.kind = ONXIP_PKT_KIND_READY_ANS;
        rc = Write(&header, sizeof header);
    }
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s handshake ec=0x%08X", fn, rc);
        ClosePipe();
        return rc;
    }
    plat::SetPipeReadTimeout(pipe, g_readMs);
    return ONXIP_OK;
}

int32_t IpProcOnxa::Write(void* packet, uint32_t size) {
    static const char* const fn = "IpProcOnxa::Write";
    if (!packet || size < sizeof(OnxipPacketHeader)) {
        OnxLog(ONXLOG_ERROR, "%s packet=0x%p size=%u ec=0x%08X", fn, packet, size, ONXIP_ERR_INVALID_ARG);
        return ONXIP_ERR_INVALID_ARG;
    }
    auto* bytes = static_cast<unsigned char*>(packet);
    OnxipPacketHeader header;
    std::memcpy(&header, bytes, sizeof header);
    if (header.size != size) {
        // A header that does not give the packet's size would put the runner
        // out of step with the stream.
        OnxLog(ONXLOG_ERROR, "%s invalid-size=%u(%u)", fn, header.size, size);
        return ONXIP_ERR_IPPROC_SIZE;
    }
    if (!process_) {
        const int32_t rc = CreateProc();
        if (rc != ONXIP_OK) return rc;
    }
    header.seqNo = ++sequence_;
    header.logMask = OnxLogGetMask();
    std::memcpy(bytes, &header, sizeof header);

    uint32_t done = 0;
    while (done < size) {
        plat::DWORD written = 0;
        const bool ok = pipe_ && plat::WriteFile(AsHandle(pipe_), bytes + done, size - done, &written);
        if (!ok || written == 0) {
            const plat::DWORD error = pipe_ ? plat::GetLastError() : plat::ERROR_INVALID_HANDLE;
            OnxLog(ONXLOG_ERROR, "%s count=%d written-count=%d LastError=0x%08X", fn, static_cast<int>(size),
                   static_cast<int>(done), error);
            // The stream is out of step now: later requests fail at once.
            ClosePipe();
            return ONXIP_ERR_IPPROC_IO;
        }
        done += written;
    }
    return ONXIP_OK;
}

int32_t IpProcOnxa::Read(uint32_t size, void* buffer) {
    static const char* const fn = "IpProcOnxa::Read";
    if (!process_) {
        OnxLog(ONXLOG_ERROR, "%s no-process ec=0x%08X", fn, ONXIP_ERR_IPPROC_MISSING);
        return ONXIP_ERR_IPPROC_MISSING;
    }
    if (!buffer || size == 0) return ONXIP_ERR_INVALID_ARG;
    auto* bytes = static_cast<unsigned char*>(buffer);
    uint32_t done = 0;
    while (done < size) {
        plat::DWORD got = 0;
        const bool ok = pipe_ && plat::ReadFile(AsHandle(pipe_), bytes + done, size - done, &got);
        if (!ok || got == 0) {
            const plat::DWORD error = !pipe_ ? plat::ERROR_INVALID_HANDLE
                                      : ok   ? plat::ERROR_BROKEN_PIPE
                                             : plat::GetLastError();
            OnxLog(ONXLOG_ERROR, "%s count=%d read-count=%d LastError=0x%08X", fn, static_cast<int>(size),
                   static_cast<int>(done), error);
            // A late answer must never be taken for the next request's.
            ClosePipe();
            return ONXIP_ERR_IPPROC_IO;
        }
        done += got;
    }
    return ONXIP_OK;
}

}  // namespace onxip::core
