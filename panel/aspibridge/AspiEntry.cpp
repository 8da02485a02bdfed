// The ASPI entry points of the pass-through and the dispatch of requests.
#include "panel/aspibridge/AspiBridge.h"

#include "platform/base/Api.h"
#include "platform/base/Text.h"

#include <cstring>

using namespace plat::aspi;

namespace aspibridge {
namespace {

// The vendor inquiry page's interface byte, from the scanner's port.
void AdjustInterfaceByte(SRB_ExecSCSICmd* srb) {
    if (srb->CDBByte[0] != 0x12 || !(srb->CDBByte[1] & 1) || srb->CDBByte[4] < 98 || srb->SRB_BufLen < 98 ||
        !srb->SRB_BufPointer)
        return;
    auto startsWith = [](const std::string& s, const char* prefix) {
        const size_t n = std::strlen(prefix);
        return s.size() >= n && plat::EqualsNoCase(std::string_view(s).substr(0, n), prefix);
    };
    BYTE& b = srb->SRB_BufPointer[98];
    const std::string& port = State().current.portName[0] ? std::string(State().current.portName) : State().portPath;
    if (b == 0 && startsWith(port, "\\\\.\\Usb")) b = 2;
    if (b <= 2 && startsWith(port, "\\\\.\\Scanner")) b = 0;
}

DWORD ExecScsi(SRB_ExecSCSICmd* srb) {
    BridgeState& s = State();
    if (srb->SRB_Target > 7 || srb->SRB_Lun > 7) return srb->SRB_Status = SS_INVALID_SRB;
    if (srb->SRB_Target != kScannerTarget) return srb->SRB_Status = SS_NO_DEVICE;
    HANDLE h = OpenPassDevice(srb->SRB_HaId, kScannerTarget);
    if (!h) {
        s.handle = nullptr;
        return srb->SRB_Status = SS_NO_DEVICE;
    }
    if (s.stiLockMode) {
        bool locked = false;
        for (int i = 0; i < 3 && !locked; ++i) locked = TakeStiLock(1000) == 1;
        if (!locked) return srb->SRB_Status = SS_NO_DEVICE;
    }
    RunTransport(h, srb);
    AdjustInterfaceByte(srb);
    if (s.stiLockMode) ReleaseStiLock();
    return srb->SRB_Status;
}

}  // namespace
}  // namespace aspibridge

using namespace aspibridge;

extern "C" {

PLAT_API DWORD GetASPI32SupportInfo() {
    State().adapterCount = 1;
    return 0x0101;
}

PLAT_API DWORD SendASPI32Command(void* request) {
    if (!request) return SS_INVALID_SRB;
    auto* h = static_cast<SRB_Header*>(request);
    h->SRB_Status = SS_PENDING;
    BridgeState& s = State();
    switch (h->SRB_Cmd) {
    case SC_HA_INQUIRY: {
        auto* q = static_cast<SRB_HAInquiry*>(request);
        std::memset(q->HA_ManagerId, 0, 16);
        std::memset(q->HA_Identifier, 0, 16);
        std::memset(q->HA_Unique, 0, 16);
        q->HA_SCSI_ID = 0;
        if (s.adapterCount && q->SRB_HaId < s.adapterCount) {
            q->HA_Count = s.adapterCount;
            std::memcpy(q->HA_ManagerId, "ASPI for WIN32", 14);
            std::memcpy(q->HA_Identifier, "ASPI to WDM", 11);
            q->HA_Unique[48 - 42] = 0xFF;
            q->HA_Unique[49 - 42] = 0xFF;
            q->SRB_Status = SS_COMP;
        } else {
            q->HA_Count = 0;
            q->SRB_Status = SS_INVALID_HA;
        }
        break;
    }
    case SC_GET_DEV_TYPE: {
        auto* g = static_cast<SRB_GDEVBlock*>(request);
        SettingsPath();
        if (!s.adapterCount || g->SRB_HaId >= s.adapterCount) {
            g->SRB_DeviceType = DTYPE_NOTPRESENT;
            g->SRB_Status = SS_INVALID_HA;
        } else if (g->SRB_Target == kScannerTarget) {
            if (s.handle) ClosePassDevice(s.handle, s.transport == kStiEscape ? 0 : 1);
            ReleaseStiObjects();
            if (HANDLE h = OpenPassDevice(g->SRB_HaId, kScannerTarget)) {
                g->SRB_DeviceType = DTYPE_SCANNER;
                g->SRB_Status = SS_COMP;
                ClosePassDevice(h, 0);
            } else {
                s.handle = nullptr;
                g->SRB_Status = SS_NO_DEVICE;
            }
        } else if (g->SRB_Target == 6 && s.multiDevice) {
            g->SRB_DeviceType = DTYPE_SCANNER;
            g->SRB_Status = SS_COMP;
        } else {
            g->SRB_DeviceType = DTYPE_NOTPRESENT;
            g->SRB_Status = SS_INVALID_HA;
        }
        break;
    }
    case SC_EXEC_SCSI_CMD: ExecScsi(static_cast<SRB_ExecSCSICmd*>(request)); break;
    case SC_RESET_DEV: h->SRB_Status = SS_COMP; break;
    default: h->SRB_Status = SS_INVALID_SRB; break;
    }
    return h->SRB_Status;
}

// Process detach closes the device and drops the still-image objects.
PLAT_API BOOL DllMain(void*, DWORD reason, void*) {
    if (reason == 0) {
        BridgeState& s = State();
        if (s.handle) ClosePassDevice(s.handle, s.transport == kStiEscape ? 0 : 1);
        ReleaseStiObjects();
    }
    return 1;
}

}  // extern "C"
