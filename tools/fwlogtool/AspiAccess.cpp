/*
 * Finds a scanner through an ASPI library loaded at run time and runs SCSI commands on it. A
 * search loads one library, takes its two entry points, then sends an INQUIRY to the targets of
 * each adapter until one answers as a scanner. Success leaves the library, event, adapter and
 * target in file-wide variables, which later commands use: a caller addresses a block, then issues
 * it. The issuing functions return 0 while no library is active. There is one event, one shared
 * block and no lock here, so commands must run one at a time.
 */
#include "tools/fwlogtool/AspiAccess.h"

#include "tools/fwlogtool/DeviceAccess.h"

#include "platform/aspi/Aspi.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace fwlogtool {

namespace {

using plat::aspi::SRB_ExecSCSICmd;
using plat::aspi::SRB_HAInquiry;

struct AspiLibrary {
    const char* name;
    plat::HMODULE module = nullptr;
    plat::aspi::GetASPI32SupportInfoProc supportInfo = nullptr;
    plat::aspi::SendASPI32CommandProc send = nullptr;
};

AspiLibrary g_aspi{"Wnaspi32.dll"};
AspiLibrary g_bridge{"Zktaupi.dll"};
AspiLibrary* g_active = nullptr;
plat::HANDLE g_event = nullptr;
std::uint8_t g_adapter = 0;
std::uint8_t g_target = 0;
// Both inquiry functions clear and refill this block, so whatever a caller put in it through
// AspiBlock is lost at the next inquiry.
SRB_ExecSCSICmd g_block{};

// The host-adapter inquiry has no limit of its own; it gets one here.
constexpr int kMaxAdapterPolls = 300;

void Sleep(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Can be called again on an unloaded library, because a null module skips FreeLibrary. The entry
// points are cleared with the module, as they point into it.
void Unload(AspiLibrary& library) {
    if (library.module) plat::FreeLibrary(library.module);
    library.module = nullptr;
    library.supportInfo = nullptr;
    library.send = nullptr;
    if (g_active == &library) g_active = nullptr;
}

void CloseEvent() {
    if (g_event) plat::CloseHandle(g_event);
    g_event = nullptr;
}

void FillInquiry(bool evpd, std::uint8_t page, std::uint8_t* buffer, std::uint32_t length) {
    std::memset(&g_block, 0, sizeof g_block);
    // The event is manual-reset: without this, a signal left by the previous command would end the
    // next wait at once.
    if (g_event) plat::ResetEvent(g_event);
    g_block.SRB_Cmd = plat::aspi::SC_EXEC_SCSI_CMD;
    g_block.SRB_HaId = g_adapter;
    g_block.SRB_Flags = plat::aspi::SRB_DIR_IN | plat::aspi::SRB_EVENT_NOTIFY;
    g_block.SRB_Target = g_target;
    g_block.SRB_BufLen = length;
    g_block.SRB_BufPointer = buffer;
    g_block.SRB_SenseLen = plat::aspi::SENSE_LEN;
    g_block.SRB_CDBLen = 6;
    g_block.SRB_PostProc = g_event;
    // The allocation length is a single byte here, so length should stay at 255 or below: 96 is
    // sent as 0x60, but 256 would be sent as 0.
    const std::uint8_t cdb[6] = {0x12, static_cast<std::uint8_t>(evpd ? 1 : 0), page, 0,
                                 static_cast<std::uint8_t>(length), 0};
    std::memcpy(g_block.CDBByte, cdb, sizeof cdb);
}

// Issues the block and, while the target is busy, again; watches a pending
// block within the 5-second window.
void IssueWhileBusy(SRB_ExecSCSICmd& block, unsigned busyWaitMs) {
    g_active->send(&block);
    // The signed difference survives the wrap of the tick count: with limit 0x10 and a current
    // tick of 0xFFFFFFF0 it is -32, still inside the window.
    const plat::DWORD limit = plat::GetTickCount() + 5000;
    while (block.SRB_TargStat == plat::aspi::STATUS_BUSY) {
        Sleep(busyWaitMs);
        if (g_event) plat::ResetEvent(g_event);
        g_active->send(&block);
        while (block.SRB_Status == plat::aspi::SS_PENDING && static_cast<std::int32_t>(plat::GetTickCount() - limit) < 0) {
        }
        if (static_cast<std::int32_t>(plat::GetTickCount() - limit) >= 0) break;
    }
}

int FindScanner(AspiLibrary& library, bool retry, bool evpd, std::uint8_t page, std::uint8_t* buffer,
                std::uint32_t length) {
    library.module = plat::LoadLibraryA(library.name);
    if (!library.module) return 0;
    library.supportInfo = reinterpret_cast<plat::aspi::GetASPI32SupportInfoProc>(
        plat::GetProcAddress(library.module, "GetASPI32SupportInfo"));
    library.send = reinterpret_cast<plat::aspi::SendASPI32CommandProc>(
        plat::GetProcAddress(library.module, "SendASPI32Command"));
    if (!library.supportInfo || !library.send) {
        Unload(library);
        return 0;
    }
    const plat::DWORD info = library.supportInfo();
    // The low byte is the adapter count and the next byte the status, so 0x0102 means status 1
    // with two adapters.
    const unsigned adapters = info & 0xFF;
    if (((info >> 8) & 0xFF) != plat::aspi::SS_COMP || adapters == 0) {
        Unload(library);
        return 0;
    }
    g_event = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
    if (!g_event) {
        Unload(library);
        return 0;
    }
    // Must be set before the first inquiry, since ExecAspiCommand and its retry form return 0
    // without an active library.
    g_active = &library;
    for (unsigned adapter = 0; adapter < adapters; ++adapter) {
        SRB_HAInquiry inquiry{};
        inquiry.SRB_Cmd = plat::aspi::SC_HA_INQUIRY;
        inquiry.SRB_HaId = static_cast<plat::BYTE>(adapter);
        library.send(&inquiry);
        // This block carries no event, so its status is polled: 300 polls of 100 ms give it about
        // 30 seconds.
        for (int polls = 0; inquiry.SRB_Status == plat::aspi::SS_PENDING && polls < kMaxAdapterPolls; ++polls) Sleep(100);
        // Leaves the adapter loop altogether: later adapters are not tried.
        if (inquiry.SRB_Status != plat::aspi::SS_COMP) break;
        for (std::uint8_t target = 0; target < 8; ++target) {
            // The adapter occupies this ID on the bus itself.
            if (target == inquiry.HA_SCSI_ID) continue;
            g_adapter = static_cast<std::uint8_t>(adapter);
            g_target = target;
            const int ok = retry ? AspiInquiryRetry(evpd, page, buffer, length) : AspiInquiry(evpd, page, buffer, length);
            // The low five bits hold the device type; the upper three are masked off. Returning
            // here keeps g_adapter and g_target on the match.
            if (ok && (buffer[0] & 0x1F) == plat::aspi::DTYPE_SCANNER) return 1;
        }
    }
    CloseEvent();
    Unload(library);
    return 0;
}

}  // namespace

SRB_ExecSCSICmd& AspiBlock() { return g_block; }

// Also resets the event, so call it before the block is issued, not while the block is pending.
void AspiAddress(SRB_ExecSCSICmd& block) {
    block.SRB_HaId = g_adapter;
    block.SRB_Target = g_target;
    block.SRB_PostProc = g_event;
    if (g_event) plat::ResetEvent(g_event);
}

// Any other status, pending included, returns 0 and leaves the target status as it was.
int CheckSrbResult(SRB_ExecSCSICmd& block) {
    if (block.SRB_Status == plat::aspi::SS_COMP) return 1;
    if (block.SRB_Status == plat::aspi::SS_ERR) block.SRB_TargStat = plat::aspi::STATUS_CHKCOND;
    if (block.SRB_Status == 5) block.SRB_TargStat = plat::aspi::STATUS_BUSY;
    return 0;
}

int ExecAspiCommand(SRB_ExecSCSICmd& block) {
    if (!g_active) return 0;
    IssueWhileBusy(block, 100);
    // A block without an event skips the wait and is judged by its status straight away.
    if (block.SRB_PostProc && plat::WaitForSingleObject(block.SRB_PostProc, 30000) != plat::WAIT_OBJECT_0) return 0;
    return CheckSrbResult(block);
}

int ExecAspiCommandRetry(SRB_ExecSCSICmd& block) {
    if (!g_active) return 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (block.SRB_PostProc) plat::ResetEvent(block.SRB_PostProc);
        IssueWhileBusy(block, 10);
        if (CheckSrbResult(block)) return 1;
    }
    return 0;
}

int AspiInquiry(bool evpd, std::uint8_t page, std::uint8_t* buffer, std::uint32_t length) {
    FillInquiry(evpd, page, buffer, length);
    return ExecAspiCommand(g_block);
}

int AspiInquiryRetry(bool evpd, std::uint8_t page, std::uint8_t* buffer, std::uint32_t length) {
    FillInquiry(evpd, page, buffer, length);
    return ExecAspiCommandRetry(g_block);
}

int FindScannerByAspi(bool evpd, std::uint8_t page, std::uint8_t* buffer, std::uint32_t length) {
    return FindScanner(g_aspi, false, evpd, page, buffer, length);
}

int FindScannerByBridge(bool evpd, std::uint8_t page, std::uint8_t* buffer, std::uint32_t length) {
    return FindScanner(g_bridge, true, evpd, page, buffer, length);
}

// Works for either transport and also when nothing is loaded, since each part tests its own
// handle.
void UnloadAspi() {
    CloseEvent();
    Unload(g_aspi);
    Unload(g_bridge);
}

}  // namespace fwlogtool
