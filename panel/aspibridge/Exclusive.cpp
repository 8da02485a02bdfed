// The still-image lock of a request and the probe of the scanner's keeper,
// and the x64 relay's client side.
#include "panel/aspibridge/AspiBridge.h"

#include "platform/base/Errors.h"
#include "platform/base/SystemInfo.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/sti/Sti.h"

#include <cstring>
#include <string>

namespace aspibridge {
namespace {

std::string PortMutexName() {
    const std::string& port = State().portPath;
    const size_t slash = port.rfind('\\');
    const std::string part = slash == std::string::npos ? port : port.substr(slash + 1);
    return std::string(plat::GetOsVersion().major < 5 ? "" : "Global\\") + "KvrtwStiMutex" + part;
}

}  // namespace

int TakeStiLock(DWORD ms) {
    BridgeState& s = State();
    if (s.stiDevice) {
        if (s.stiDevice->LockDevice(ms) != plat::S_OK) return 0;
        s.stiLocked = true;
        return 1;
    }
    HANDLE m = plat::CreateMutex(nullptr, plat::FALSE, PortMutexName().c_str());
    if (!m) return 0;
    if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        plat::CloseHandle(m);
        return 0;
    }
    if (s.portMutex) plat::CloseHandle(s.portMutex);
    s.portMutex = m;
    return 1;
}

int ReleaseStiLock() {
    BridgeState& s = State();
    if (s.stiDevice) {
        if (s.stiLocked) s.stiDevice->UnLockDevice();
        s.stiLocked = false;
        return 1;
    }
    if (!s.portMutex) return 0;
    plat::CloseHandle(s.portMutex);
    s.portMutex = nullptr;
    return 1;
}

// The keeper's device mutex of the scanner's local name: free when this
// process can create it new. (The owner-tag and shared mutexes of the full
// keeper are not probed here.)
bool ProbeDeviceKeeper(const char* localName) {
    const std::string name = std::string("Global\\KvrtwCommandMutex") + (localName ? localName : "");
    HANDLE m = plat::CreateMutex(nullptr, plat::TRUE, name.c_str());
    if (!m) return false;
    const DWORD e = plat::GetLastError();
    const bool free = e != plat::ERROR_ALREADY_EXISTS && e != plat::ERROR_ACCESS_DENIED;
    plat::ReleaseMutex(m);
    plat::CloseHandle(m);
    return free;
}

// The relay program is not part of this build: a start fails, so an open
// of transport 5 fails and the request answers "no device".
int StartRelayProcess(const char*) { return 0; }
void StopRelayProcess() {}
int RunRelayTransport(plat::aspi::SRB_ExecSCSICmd* srb) {
    srb->SRB_Status = plat::aspi::SS_ERR;
    return 0;
}

}  // namespace aspibridge
