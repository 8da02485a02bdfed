// The system ASPI library (WNASPI32): one host adapter (0) whose targets are
// the devices of the simulated scanner (target = device index, LUN 0).
// Requests complete before SendASPI32Command returns; a request that asks
// for event notification has its event set on completion.
#include "platform/aspi/Aspi.h"
#include "platform/base/Api.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "platform/module/VersionInfo.h"
#include "platform/sti/SimScannerLink.h"

#include <algorithm>
#include <cstring>

using namespace plat::aspi;

namespace {

constexpr BYTE kHostAdapterId = 0;
constexpr BYTE kMaxTargets = 8;
constexpr DWORD kMaxTransfer = 0x00FFFFFF;

void CopyPadded(BYTE* out, size_t size, const char* text) {
    std::memset(out, ' ', size);
    std::memcpy(out, text, std::min(size, std::strlen(text)));
}

DWORD HostAdapterInquiry(SRB_HAInquiry* srb) {
    if (srb->SRB_HaId != kHostAdapterId) return srb->SRB_Status = SS_INVALID_HA;
    srb->HA_Count = 1;
    srb->HA_SCSI_ID = 7;
    CopyPadded(srb->HA_ManagerId, sizeof srb->HA_ManagerId, "ASPI for WIN32");
    CopyPadded(srb->HA_Identifier, sizeof srb->HA_Identifier, "Korvane sim bus");
    std::memset(srb->HA_Unique, 0, sizeof srb->HA_Unique);
    srb->HA_Unique[3] = kMaxTargets;
    std::memcpy(srb->HA_Unique + 4, &kMaxTransfer, 4);
    return srb->SRB_Status = SS_COMP;
}

bool DeviceExists(BYTE target) {
    const auto& sim = plat::sim::SimScanner();
    if (!sim.loaded) return false;
    SimScannerDeviceInfo info{};
    info.size = sizeof info;
    return sim.getDeviceInfo(target, &info) == 0;
}

DWORD DeviceType(SRB_GDEVBlock* srb) {
    if (srb->SRB_HaId != kHostAdapterId) return srb->SRB_Status = SS_INVALID_HA;
    if (srb->SRB_Lun == 0 && DeviceExists(srb->SRB_Target)) {
        srb->SRB_DeviceType = DTYPE_SCANNER;
        return srb->SRB_Status = SS_COMP;
    }
    srb->SRB_DeviceType = DTYPE_NOTPRESENT;
    return srb->SRB_Status = SS_NO_DEVICE;
}

DWORD Complete(SRB_ExecSCSICmd* srb, BYTE status) {
    __atomic_store_n(&srb->SRB_Status, status, __ATOMIC_RELEASE);
    if ((srb->SRB_Flags & SRB_EVENT_NOTIFY) && srb->SRB_PostProc) plat::SetEvent(srb->SRB_PostProc);
    return status;
}

DWORD ExecuteScsi(SRB_ExecSCSICmd* srb) {
    srb->SRB_HaStat = HASTAT_OK;
    srb->SRB_TargStat = STATUS_GOOD;
    if (srb->SRB_HaId != kHostAdapterId) return Complete(srb, SS_INVALID_HA);
    const BYTE dirBits = srb->SRB_Flags & (SRB_DIR_IN | SRB_DIR_OUT);
    if (srb->SRB_CDBLen == 0 || srb->SRB_CDBLen > sizeof srb->CDBByte || dirBits == (SRB_DIR_IN | SRB_DIR_OUT) ||
        (srb->SRB_BufLen > 0 && !srb->SRB_BufPointer))
        return Complete(srb, SS_INVALID_SRB);
    if (srb->SRB_Lun != 0) return Complete(srb, SS_NO_DEVICE);
    const auto& sim = plat::sim::SimScanner();
    if (!sim.loaded) return Complete(srb, SS_NO_DEVICE);

    const int direction = dirBits == SRB_DIR_IN ? 1 : dirBits == SRB_DIR_OUT ? 2 : 0;
    uint32_t transferred = 0;
    uint8_t sense[64] = {};
    uint8_t targetStatus = 0;
    const int rc = sim.execute(srb->SRB_Target, srb->CDBByte, srb->SRB_CDBLen, direction,
                               direction ? srb->SRB_BufPointer : nullptr, direction ? srb->SRB_BufLen : 0,
                               &transferred, sense, sizeof sense, &targetStatus);
    switch (rc) {
    case 0: break;
    case 1:  // nobody answers the selection
        srb->SRB_HaStat = HASTAT_SEL_TO;
        return Complete(srb, SS_ERR);
    case 2:  // the device went away in the middle of the command
        srb->SRB_HaStat = HASTAT_BUS_FREE;
        return Complete(srb, SS_ERR);
    default: return Complete(srb, SS_INVALID_SRB);
    }
    // A device that claims more bytes than were asked for broke the
    // transfer: an overrun, never a longer read of the buffer.
    if (direction != 0 && transferred > srb->SRB_BufLen) {
        srb->SRB_HaStat = HASTAT_DO_DU;
        return Complete(srb, SS_ERR);
    }
    // Bytes the device did not send are zero rather than stale.
    if (direction == 1 && transferred < srb->SRB_BufLen)
        std::memset(srb->SRB_BufPointer + transferred, 0, srb->SRB_BufLen - transferred);
    srb->SRB_TargStat = targetStatus;
    if (targetStatus == STATUS_GOOD) return Complete(srb, SS_COMP);
    if (targetStatus == STATUS_CHKCOND) {
        const size_t n = std::min<size_t>(std::min<size_t>(srb->SRB_SenseLen, sizeof srb->SenseArea), sizeof sense);
        std::memcpy(srb->SenseArea, sense, n);
    }
    return Complete(srb, SS_ERR);
}

}  // namespace

// Support information: status in bits 15-8 (SS_COMP when the bus is there),
// host adapter count in bits 7-0.
extern "C" PLAT_API DWORD GetASPI32SupportInfo() {
    if (!plat::sim::SimScanner().loaded) return static_cast<DWORD>(SS_NO_ASPI) << 8;
    return (static_cast<DWORD>(SS_COMP) << 8) | 1;
}

// Runs one request and returns its status (SS_INVALID_SRB for a null request,
// SS_INVALID_CMD for an unknown command code).
extern "C" PLAT_API DWORD SendASPI32Command(void* request) {
    if (!request) return SS_INVALID_SRB;
    auto* head = static_cast<SRB_Header*>(request);
    switch (head->SRB_Cmd) {
    case SC_HA_INQUIRY: return HostAdapterInquiry(static_cast<SRB_HAInquiry*>(request));
    case SC_GET_DEV_TYPE: return DeviceType(static_cast<SRB_GDEVBlock*>(request));
    case SC_EXEC_SCSI_CMD: return ExecuteScsi(static_cast<SRB_ExecSCSICmd*>(request));
    case SC_RESET_DEV: {
        auto* srb = static_cast<SRB_BusDeviceReset*>(request);
        srb->SRB_HaStat = HASTAT_OK;
        srb->SRB_TargStat = STATUS_GOOD;
        const BYTE status = srb->SRB_HaId != kHostAdapterId ? SS_INVALID_HA
                            : DeviceExists(srb->SRB_Target) ? SS_COMP
                                                            : SS_NO_DEVICE;
        __atomic_store_n(&srb->SRB_Status, status, __ATOMIC_RELEASE);
        return status;
    }
    case SC_ABORT_SRB: return head->SRB_Status = SS_COMP;  // nothing is ever left in flight
    case SC_RESCAN_SCSI_BUS:  // the simulated bus holds no stale targets
        return head->SRB_Status = head->SRB_HaId == kHostAdapterId ? SS_COMP : SS_INVALID_HA;
    default: return head->SRB_Status = SS_INVALID_CMD;
    }
}

// The file version its callers check the manager's age by.
KORVANE_MODULE_VERSION("4.60.1021.0");

KORVANE_MODULE_ORDINALS({plat::aspi::kOrdinalGetSupportInfo, "GetASPI32SupportInfo"},
                        {plat::aspi::kOrdinalSendCommand, "SendASPI32Command"});
