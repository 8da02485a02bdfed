#include "panel/KVRTWCM64/RelayMain.h"

#include "platform/aspi/Aspi.h"
#include "platform/base/Errors.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/sti/DeviceFile.h"
#include "platform/sti/ScsiScan.h"

#include <cstring>

namespace relay {
namespace {

constexpr plat::DWORD kRelayPollMs = 55;
constexpr plat::DWORD kFileAttributeNormal = 0x80;

struct PortStatusRow {
    uint8_t portStatus, status, haStat, targStat;
};
// The published SRB status codes of the storage interface (low six bits),
// as the pass-through maps them for its own still-image control.
constexpr PortStatusRow kRelayPortStatus[] = {
    {0x01, 0x01, 0, 0},    {0x23, 0x01, 0, 0},    {0x02, 0x02, 0, 0},    {0x03, 0x03, 0, 0},
    {0x04, 0x04, 0, 2},    {0x05, 0x01, 0, 8},    {0x06, 0x80, 0, 0},    {0x07, 0x80, 0, 0},
    {0x22, 0x80, 0, 0},    {0x08, 0x82, 0, 0},    {0x09, 0x04, 0x14, 0}, {0x0B, 0x04, 0x14, 0},
    {0x14, 0x04, 0x14, 0}, {0x0A, 0x04, 0x11, 0}, {0x0D, 0x04, 0x0D, 0}, {0x0E, 0x04, 0x0E, 0},
    {0x0F, 0x04, 0x0F, 0}, {0x10, 0x04, 0x10, 0}, {0x11, 0x81, 0, 0},    {0x12, 0x04, 0x12, 0},
    {0x13, 0x04, 0x13, 0}, {0x15, 0xE0, 0, 0},    {0x20, 0xE0, 0, 0},    {0x21, 0xE0, 0, 0},
    {0x16, 0xE4, 0, 0},
};

// The relay's named objects, closed on every exit.
struct RelayObjects {
    plat::HANDLE start = nullptr, end = nullptr, appEnd = nullptr;
    plat::HANDLE srb = nullptr, data = nullptr, port = nullptr;
    plat::HANDLE device = plat::INVALID_HANDLE_VALUE;
    ~RelayObjects() {
        for (plat::HANDLE h : {start, end, appEnd, srb, data, port})
            if (h) plat::CloseHandle(h);
        if (device != plat::INVALID_HANDLE_VALUE) plat::CloseHandle(device);
    }
};

}  // namespace

int RunRelayedSrb(void* device, RelaySrb& srb, uint8_t* data, uint32_t length) {
    srb.status = plat::aspi::SS_COMP;
    srb.haStat = 0;
    srb.targStat = 0;
    if (!device || device == plat::INVALID_HANDLE_VALUE) {
        srb.status = plat::aspi::SS_ERR;
        return 0;
    }
    const uint32_t senseLen = srb.senseLen < kMaxSenseBytes ? srb.senseLen : kMaxSenseBytes;
    std::memset(srb.sense, 0, senseLen);
    uint8_t portStatus = 0;
    uint8_t sense[64] = {};
    plat::SCSISCAN_CMD cmd{};
    static_assert(sizeof(plat::SCSISCAN_CMD) == 56, "the relay runs the 64-bit form");
    cmd.Size = sizeof cmd;
    cmd.SrbFlags = (srb.flags & kFlagDataOut)  ? plat::SRB_FLAGS_DATA_OUT
                   : (srb.flags & kFlagDataIn) ? plat::SRB_FLAGS_DATA_IN
                                               : 0;
    cmd.CdbLength = srb.cdbLen;
    cmd.SenseLength = srb.senseLen;
    cmd.TransferLength = srb.bufLen;
    std::memcpy(cmd.Cdb, srb.cdb, 16);
    cmd.pSrbStatus = &portStatus;
    cmd.pSenseBuffer = sense;
    plat::DWORD returned = 0;
    if (!plat::DeviceIoControl(device, plat::IOCTL_SCSISCAN_CMD, &cmd, sizeof cmd, data, length, &returned, nullptr)) {
        srb.status = plat::aspi::SS_ERR;
        return 0;
    }
    srb.status = plat::aspi::SS_ERR;
    for (const PortStatusRow& r : kRelayPortStatus) {
        if (r.portStatus == (portStatus & 0x3F)) {
            srb.status = r.status;
            srb.haStat = r.haStat;
            srb.targStat = r.targStat;
        }
    }
    if ((portStatus & 0x3F) == 0x04) std::memcpy(srb.sense, sense, senseLen);
    return 1;
}

int RelayMain(const std::string& suffix) {
    RelayObjects o;
    const auto named = [&](const char* base) { return std::string(base) + suffix; };
    o.start = plat::OpenEvent(plat::EVENT_ALL_ACCESS, plat::FALSE, named(kCmdStartEvent).c_str());
    o.end = plat::OpenEvent(plat::EVENT_ALL_ACCESS, plat::FALSE, named(kCmdEndEvent).c_str());
    o.appEnd = plat::OpenEvent(plat::EVENT_ALL_ACCESS, plat::FALSE, named(kAppEndEvent).c_str());
    o.srb = plat::OpenFileMapping(plat::FILE_MAP_WRITE, plat::FALSE, named(kSrbMapping).c_str());
    o.data = plat::OpenFileMapping(plat::FILE_MAP_WRITE, plat::FALSE, named(kDataMapping).c_str());
    o.port = plat::OpenFileMapping(plat::FILE_MAP_WRITE, plat::FALSE, named(kPortMapping).c_str());
    if (!o.start || !o.end || !o.appEnd || !o.srb || !o.data || !o.port) return 1;

    char path[kPortMappingBytes + 1] = {};
    if (auto* view = static_cast<const char*>(plat::MapViewOfFile(o.port, plat::FILE_MAP_WRITE, 0, 0, 0))) {
        if (view[0]) std::memcpy(path, view, kPortMappingBytes);
        plat::UnmapViewOfFile(view);
    }
    o.device = plat::CreateDeviceFileA(path, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr, plat::OPEN_EXISTING,
                                       kFileAttributeNormal, nullptr);
    if (o.device == plat::INVALID_HANDLE_VALUE) return 1;

    for (;;) {
        // The client's end shows as its CMD_END event no longer existing.
        plat::CloseHandle(o.end);
        o.end = plat::OpenEvent(plat::EVENT_ALL_ACCESS, plat::FALSE, named(kCmdEndEvent).c_str());
        if (!o.end) return 1;
        const plat::HANDLE waits[2] = {o.start, o.appEnd};
        const plat::DWORD w = plat::WaitForMultipleObjects(2, waits, plat::FALSE, kRelayPollMs);
        if (w == plat::WAIT_TIMEOUT) continue;
        if (w == plat::WAIT_OBJECT_0 + 1) {
            plat::ResetEvent(o.appEnd);
            return 0;
        }
        if (w != plat::WAIT_OBJECT_0) return 1;
        plat::ResetEvent(o.start);
        auto* record = static_cast<RelaySrb*>(plat::MapViewOfFile(o.srb, plat::FILE_MAP_WRITE, 0, 0, 0));
        auto* data = static_cast<uint8_t*>(plat::MapViewOfFile(o.data, plat::FILE_MAP_WRITE, 0, 0, 0));
        if (!record || !data) {
            if (record) plat::UnmapViewOfFile(record);
            if (data) plat::UnmapViewOfFile(data);
            return 0;
        }
        const uint32_t length = record->bufLen < kDataMappingBytes ? record->bufLen : kDataMappingBytes;
        RunRelayedSrb(o.device, *record, data, length);
        plat::UnmapViewOfFile(data);
        plat::UnmapViewOfFile(record);
        plat::SetEvent(o.end);
    }
}

}  // namespace relay
