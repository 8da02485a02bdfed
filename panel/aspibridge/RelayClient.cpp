// The client side of the x64 relay (transport 5): the pass-through starts
// the relay program per process, hands it each request through three named
// mappings and two events, and stops it when the device is closed.
#include "panel/aspibridge/AspiBridge.h"
#include "panel/KVRTWCM64/RelayRecord.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace plat::aspi;

namespace aspibridge {
namespace relayclient {

constexpr DWORD kObjectPositionWaitMs = 60000;
constexpr DWORD kCommandWaitMs = 30000;
constexpr DWORD kStopPollMs = 100;
// A relay that does not end within this bound after APP_END is ended.
constexpr int kStopPolls = 50;
constexpr BYTE kObjectPosition = 0x31;
constexpr char kRelayProgram[] = "KVRTWCM64.exe";

struct RelayClientState {
    HANDLE start = nullptr, end = nullptr, appEnd = nullptr;
    HANDLE srb = nullptr, data = nullptr, port = nullptr;
    HANDLE process = nullptr;
    std::string suffix;
};

RelayClientState& Client() {
    static RelayClientState state;
    return state;
}

HANDLE MakeEvent(const char* base) {
    return plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, (base + Client().suffix).c_str());
}

HANDLE MakeMapping(const char* base, DWORD bytes) {
    return plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, bytes,
                                   (base + Client().suffix).c_str());
}

// The request record as the relay sees it (the extent it reads and writes).
void ToRecord(const SRB_ExecSCSICmd& s, relay::RelaySrb& r) {
    r.cmd = s.SRB_Cmd, r.status = s.SRB_Status, r.haId = s.SRB_HaId, r.flags = s.SRB_Flags;
    r.target = s.SRB_Target, r.lun = s.SRB_Lun;
    r.bufLen = s.SRB_BufLen;
    r.bufPointer = s.SRB_BufPointer ? 1u : 0u;
    r.senseLen = s.SRB_SenseLen, r.cdbLen = s.SRB_CDBLen, r.haStat = s.SRB_HaStat, r.targStat = s.SRB_TargStat;
    std::memcpy(r.cdb, s.CDBByte, 16);
    std::memcpy(r.sense, s.SenseArea, std::min<size_t>(s.SRB_SenseLen, sizeof s.SenseArea));
}

void FromRecord(const relay::RelaySrb& r, SRB_ExecSCSICmd& s) {
    s.SRB_Status = r.status, s.SRB_HaStat = r.haStat, s.SRB_TargStat = r.targStat;
    std::memcpy(s.SenseArea, r.sense, std::min<size_t>(s.SRB_SenseLen, sizeof s.SenseArea));
}

}  // namespace relayclient

void StopRelayProcess() {
    using namespace relayclient;
    RelayClientState& c = Client();
    if (c.appEnd) plat::SetEvent(c.appEnd);
    if (c.process) {
        DWORD code = plat::STILL_ACTIVE;
        for (int i = 0; i < kStopPolls; ++i) {
            plat::WaitForSingleObject(c.process, kStopPollMs);
            if (!plat::GetExitCodeProcess(c.process, &code) || code != plat::STILL_ACTIVE) break;
        }
        if (code == plat::STILL_ACTIVE) {
            plat::TerminateProcess(c.process, 1);
            plat::WaitForSingleObject(c.process, plat::INFINITE);
        }
        plat::CloseHandle(c.process);
    }
    for (HANDLE h : {c.start, c.end, c.appEnd, c.srb, c.data, c.port})
        if (h) plat::CloseHandle(h);
    c = RelayClientState{};
    BridgeState& s = State();
    if (s.transport == kRelay) {
        s.handle = nullptr;
        s.multiDevice = false;
    }
}

int StartRelayProcess(const char* portPath) {
    using namespace relayclient;
    RelayClientState& c = Client();
    // The named objects keep the state root's per-user permissions; the
    // platform's objects take no access list.
    if (c.start) return 1;
    c.suffix = std::to_string(plat::GetCurrentProcessId());
    c.start = MakeEvent(relay::kCmdStartEvent);
    c.end = MakeEvent(relay::kCmdEndEvent);
    c.appEnd = MakeEvent(relay::kAppEndEvent);
    c.srb = MakeMapping(relay::kSrbMapping, relay::kSrbMappingBytes);
    c.data = MakeMapping(relay::kDataMapping, relay::kDataMappingBytes);
    c.port = MakeMapping(relay::kPortMapping, relay::kPortMappingBytes);
    if (!c.start || !c.end || !c.appEnd || !c.srb || !c.data || !c.port) {
        StopRelayProcess();
        return 0;
    }
    if (auto* view = static_cast<char*>(plat::MapViewOfFile(c.port, plat::FILE_MAP_WRITE, 0, 0, 0))) {
        std::memset(view, 0, relay::kPortMappingBytes);
        std::strncpy(view, portPath ? portPath : "", relay::kPortMappingBytes - 1);
        plat::UnmapViewOfFile(view);
    }
    const std::string program = plat::JoinPath(plat::ThisModuleFolder(), kRelayProgram);
    if (!plat::FileExists(plat::JoinPath(plat::ThisModuleFolder(), plat::MapModuleName(kRelayProgram)))) {
        StopRelayProcess();
        return 0;
    }
    plat::STARTUPINFO si{};
    si.cb = sizeof si;
    si.dwFlags = 1;      // show-window given
    si.wShowWindow = 1;  // normal
    plat::PROCESS_INFORMATION pi{};
    const std::string commandLine = " " + c.suffix;
    if (!plat::CreateProcess(program.c_str(), commandLine.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr,
                             &si, &pi)) {
        StopRelayProcess();
        return 0;
    }
    c.process = pi.hProcess;
    if (pi.hThread) plat::CloseHandle(pi.hThread);
    return 1;
}

int RunRelayTransport(SRB_ExecSCSICmd* srb) {
    using namespace relayclient;
    RelayClientState& c = Client();
    if (!c.start) {
        srb->SRB_Status = SS_ERR;
        return 0;
    }
    // What this road cannot carry is refused rather than cut.
    if (srb->SRB_BufLen > relay::kDataMappingBytes) {
        srb->SRB_Status = SS_BUFFER_TO_BIG;
        return 0;
    }
    if (srb->SRB_SenseLen > relay::kMaxSenseBytes) {
        srb->SRB_Status = SS_INVALID_SRB;
        return 0;
    }
    const bool out = srb->SRB_Flags & relay::kFlagDataOut;
    const bool in = !out && (srb->SRB_Flags & relay::kFlagDataIn);
    auto* record = static_cast<relay::RelaySrb*>(plat::MapViewOfFile(c.srb, plat::FILE_MAP_WRITE, 0, 0, 0));
    auto* data = static_cast<BYTE*>(plat::MapViewOfFile(c.data, plat::FILE_MAP_WRITE, 0, 0, 0));
    if (!record || !data) {
        if (record) plat::UnmapViewOfFile(record);
        if (data) plat::UnmapViewOfFile(data);
        srb->SRB_Status = SS_ERR;
        return 0;
    }
    *record = relay::RelaySrb{};
    ToRecord(*srb, *record);
    if (srb->SRB_BufPointer && out) std::memcpy(data, srb->SRB_BufPointer, srb->SRB_BufLen);
    plat::UnmapViewOfFile(data);
    plat::UnmapViewOfFile(record);

    plat::SetEvent(c.start);
    const DWORD wait = srb->CDBByte[0] == kObjectPosition ? kObjectPositionWaitMs : kCommandWaitMs;
    // A relay that has ended answers nothing: its end stops the wait too.
    const HANDLE waits[2] = {c.end, c.process};
    const DWORD w = plat::WaitForMultipleObjects(2, waits, plat::FALSE, wait);
    if (w != plat::WAIT_OBJECT_0) {
        // The relay may still change the mappings: it is stopped, so that
        // no late answer is taken for a later request, and the request
        // fails (a time-out when the relay did not answer in time).
        StopRelayProcess();
        srb->SRB_Status = SS_ERR;
        if (w == plat::WAIT_TIMEOUT) srb->SRB_HaStat = HASTAT_TIMEOUT;
        return 0;
    }
    plat::ResetEvent(c.end);
    record = static_cast<relay::RelaySrb*>(plat::MapViewOfFile(c.srb, plat::FILE_MAP_WRITE, 0, 0, 0));
    data = static_cast<BYTE*>(plat::MapViewOfFile(c.data, plat::FILE_MAP_WRITE, 0, 0, 0));
    if (!record || !data) {
        if (record) plat::UnmapViewOfFile(record);
        if (data) plat::UnmapViewOfFile(data);
        srb->SRB_Status = SS_ERR;
        return 0;
    }
    FromRecord(*record, *srb);
    if (srb->SRB_BufPointer && in) std::memcpy(srb->SRB_BufPointer, data, srb->SRB_BufLen);
    plat::UnmapViewOfFile(data);
    plat::UnmapViewOfFile(record);
    return 1;
}

}  // namespace aspibridge
