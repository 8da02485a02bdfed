// A test ASPI layer with the pass-through's lock entries: it hands every
// request on to the system layer (and so to the simulated scanner) and
// records what reaches the wire, the locks and the unlocks. Test controls:
// RecordingLayerLog (the record, one line per event), RecordingLayerReset,
// RecordingLayerSetLock (the value LockOrbix returns) and
// RecordingLayerHoldRequests (leave execute requests pending, unsent) and
// RecordingLayerSetExclusive (the value StartDeviceExclusive returns) and
// RecordingLayerSetAdapters (how many host adapters it reports; each one
// past the first reaches the system layer's adapter 0 as a second bus).
#include "platform/aspi/Aspi.h"
#include "platform/module/Module.h"
#include "platform/module/VersionInfo.h"

#include <cstdio>
#include <string>

using namespace plat::aspi;

#define LAYER_API extern "C" __attribute__((visibility("default")))

// A system manager too old to be used when this file stands in for it.
KORVANE_MODULE_VERSION("4.0.0.969");

namespace {

std::string g_log;
void* g_lock = reinterpret_cast<void*>(0x51);
bool g_hold = false;
int g_exclusive = 1;
int g_adapters = 1;

SendASPI32CommandProc SystemSend() {
    static auto send = reinterpret_cast<SendASPI32CommandProc>(
        plat::GetProcAddress(plat::GetModuleHandleA("WNASPI32.DLL"), "SendASPI32Command"));
    return send;
}

void Record(const SRB_ExecSCSICmd& srb) {
    char line[160];
    int n = std::snprintf(line, sizeof line, "SCSI");
    for (int i = 0; i < srb.SRB_CDBLen; ++i) n += std::snprintf(line + n, sizeof line - n, " %02X", srb.CDBByte[i]);
    n += std::snprintf(line + n, sizeof line - n, " dir=%s len=%u",
                       srb.SRB_Flags & SRB_DIR_IN ? "in" : srb.SRB_Flags & SRB_DIR_OUT ? "out" : "none", srb.SRB_BufLen);
    if ((srb.CDBByte[0] == 0x1D) && srb.SRB_BufLen >= 16)
        n += std::snprintf(line + n, sizeof line - n, " '%.16s'", reinterpret_cast<const char*>(srb.SRB_BufPointer));
    g_log += std::string(line) + "\n";
}

}  // namespace

LAYER_API plat::DWORD GetASPI32SupportInfo() {
    return (static_cast<plat::DWORD>(SS_COMP) << 8) | static_cast<plat::DWORD>(g_adapters);
}

LAYER_API plat::DWORD SendASPI32Command(void* request) {
    auto* head = static_cast<SRB_Header*>(request);
    if (head->SRB_Cmd == SC_EXEC_SCSI_CMD) {
        Record(*static_cast<SRB_ExecSCSICmd*>(request));
        if (g_hold) return SS_PENDING;
    }
    // The system layer answers synchronously: the adapter id is put back
    // once it has.
    const BYTE adapter = head->SRB_HaId;
    if (adapter < g_adapters) head->SRB_HaId = 0;
    const plat::DWORD status = SystemSend()(request);
    head->SRB_HaId = adapter;
    return status;
}

LAYER_API void* LockOrbix(int ha, int target) {
    g_log += "LOCK " + std::to_string(ha) + " " + std::to_string(target) + "\n";
    return g_lock;
}

LAYER_API int UnlockOrbix(void* lock) {
    g_log += "UNLOCK " + std::to_string(reinterpret_cast<uintptr_t>(lock)) + "\n";
    return 1;
}

LAYER_API int StartDeviceExclusive() {
    g_log += "START\n";
    return g_exclusive;
}
LAYER_API int EndDeviceExclusive() {
    g_log += "END\n";
    return 1;
}

LAYER_API const char* RecordingLayerLog() { return g_log.c_str(); }
LAYER_API void RecordingLayerReset() { g_log.clear(); }
LAYER_API void RecordingLayerSetLock(void* lock) { g_lock = lock; }
LAYER_API void RecordingLayerHoldRequests(int hold) { g_hold = hold != 0; }
LAYER_API void RecordingLayerSetExclusive(int result) { g_exclusive = result; }
LAYER_API void RecordingLayerSetAdapters(int count) { g_adapters = count; }
