// Test double of an ASPI library. Built twice: as HATASPI (entry points by
// name) and, with ASPI_DOUBLE_ORDINALS, as a WNASPI32 whose exported names
// differ and are reached by ordinal only. AspiDoubleNeverComplete(1) leaves
// every request pending (time-out path); otherwise requests complete with
// status done.
#include "platform/aspi/Aspi.h"
#include "platform/base/Api.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"

namespace {
int g_neverComplete = 0;
int g_sent = 0;
}  // namespace

#ifdef ASPI_DOUBLE_ORDINALS
#define INFO_NAME DoubleSupportInfo
#define SEND_NAME DoubleSend
KORVANE_MODULE_ORDINALS({1, "DoubleSupportInfo"}, {2, "DoubleSend"});
#else
#define INFO_NAME GetASPI32SupportInfo
#define SEND_NAME SendASPI32Command
#endif

extern "C" PLAT_API void AspiDoubleNeverComplete(int on) { g_neverComplete = on; }
extern "C" PLAT_API int AspiDoubleSent() { return g_sent; }

extern "C" PLAT_API DWORD INFO_NAME() { return (1u << 8) | 2; }

extern "C" PLAT_API DWORD SEND_NAME(void* request) {
    ++g_sent;
    auto* srb = static_cast<plat::aspi::SRB_ExecSCSICmd*>(request);
    if (g_neverComplete) return srb->SRB_Status = plat::aspi::SS_PENDING;
    srb->SRB_Status = plat::aspi::SS_COMP;
    if (srb->SRB_Cmd == plat::aspi::SC_EXEC_SCSI_CMD && (srb->SRB_Flags & plat::aspi::SRB_EVENT_NOTIFY))
        plat::SetEvent(srb->SRB_PostProc);
    return srb->SRB_Status;
}
