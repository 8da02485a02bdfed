// The runs of one SCSI request over each transport, and the port status
// mapping they share with the relay.
#include "panel/aspibridge/AspiBridge.h"

#include "platform/kernel/Handle.h"
#include "platform/sti/DeviceFile.h"
#include "platform/sti/ScsiScan.h"
#include "platform/sti/Sti.h"
#include "platform/sti/StiEscape.h"

#include <algorithm>
#include <cstring>

using namespace plat::aspi;

namespace aspibridge {
namespace {

// One port status and the three SRB fields it becomes. For example, 0x09 turns into status 0x04
// with host status 0x14 and target status 0.
struct PortStatusRow {
    BYTE portStatus, status, haStat, targStat;
};
// The published SRB status codes of the storage interface (low six bits).
constexpr PortStatusRow kPortStatus[] = {
    {0x01, 0x01, 0, 0},    {0x23, 0x01, 0, 0},    {0x02, 0x02, 0, 0},    {0x03, 0x03, 0, 0},
    {0x04, 0x04, 0, 2},    {0x05, 0x01, 0, 8},    {0x06, 0x80, 0, 0},    {0x07, 0x80, 0, 0},
    {0x22, 0x80, 0, 0},    {0x08, 0x82, 0, 0},    {0x09, 0x04, 0x14, 0}, {0x0B, 0x04, 0x14, 0},
    {0x14, 0x04, 0x14, 0}, {0x0A, 0x04, 0x11, 0}, {0x0D, 0x04, 0x0D, 0}, {0x0E, 0x04, 0x0E, 0},
    {0x0F, 0x04, 0x0F, 0}, {0x10, 0x04, 0x10, 0}, {0x11, 0x81, 0, 0},    {0x12, 0x04, 0x12, 0},
    {0x13, 0x04, 0x13, 0}, {0x15, 0xE0, 0, 0},    {0x20, 0xE0, 0, 0},    {0x21, 0xE0, 0, 0},
    {0x16, 0xE4, 0, 0},
};

// Out wins when both direction bits are set, since DataIn excludes it; a request therefore never
// runs both data phases.
bool DataOut(const SRB_ExecSCSICmd* srb) { return srb->SRB_Flags & SRB_DIR_OUT; }
bool DataIn(const SRB_ExecSCSICmd* srb) { return (srb->SRB_Flags & SRB_DIR_IN) && !DataOut(srb); }

// Transport 0: the still-image SCSI pass-through control.
int RunStiControl(HANDLE h, SRB_ExecSCSICmd* srb) {
    // Filled through the pointer in the command. Zero has no row in the table, so a status left
    // untouched is reported as SS_ERR, not as success.
    BYTE portStatus = 0;
    plat::SCSISCAN_CMD cmd{};
    cmd.Size = sizeof cmd;
    cmd.SrbFlags = DataOut(srb) ? plat::SRB_FLAGS_DATA_OUT : DataIn(srb) ? plat::SRB_FLAGS_DATA_IN : 0;
    cmd.CdbLength = srb->SRB_CDBLen;
    cmd.SenseLength = srb->SRB_SenseLen;
    cmd.TransferLength = srb->SRB_BufLen;
    // The full 16 bytes are copied; CdbLength tells how many of them count.
    std::memcpy(cmd.Cdb, srb->CDBByte, 16);
    cmd.pSrbStatus = &portStatus;
    cmd.pSenseBuffer = srb->SenseArea;
    DWORD returned = 0;
    // A return of 0 means the request was not carried; 1 means it was, and the SRB fields tell the
    // outcome. The other runs follow the same rule.
    if (!plat::DeviceIoControl(h, plat::IOCTL_SCSISCAN_CMD, &cmd, sizeof cmd, srb->SRB_BufPointer, srb->SRB_BufLen,
                               &returned, nullptr)) {
        srb->SRB_Status = SS_ERR;
        return 0;
    }
    MapPortStatus(portStatus, &srb->SRB_Status, &srb->SRB_HaStat, &srb->SRB_TargStat);
    return 1;
}

// A short write counts as a failure, because the device would be left waiting for the rest of the
// block.
bool WriteAll(HANDLE h, const void* p, DWORD n) {
    DWORD w = 0;
    return plat::WriteDeviceFile(h, p, n, &w) && w == n;
}

// Transports 1 and 2: a device file with a command header or a bare CDB.
int RunDeviceFile(HANDLE h, SRB_ExecSCSICmd* srb, bool header, int headerMode) {
    // Large enough for the longest form. The exchange is command block, data if any, then a status
    // reply; a check condition adds a second exchange that fetches the sense.
    BYTE block[31] = {};
    DWORD blockLength = 10, statusLength = 1, statusAt = 0;
    // Cleared on each call because the block is used again for the sense command. The CDB sits at
    // byte 0 of 10, at byte 19 of 31 (mode 1), or at byte 4 of 16. Up to 12 bytes are read from
    // the argument, so it must have that many.
    auto build = [&](const BYTE* cdb) {
        std::memset(block, 0, sizeof block);
        if (!header) {
            std::memcpy(block, cdb, 10);
            blockLength = 10;
        } else if (headerMode == 1) {
            block[0] = 0x43;
            std::memcpy(block + 19, cdb, 12);
            blockLength = 31;
        } else {
            block[0] = 0x43;
            std::memcpy(block + 4, cdb, 12);
            blockLength = 16;
        }
    };
    // The reply has its own layout: the SCSI status is byte 9 of 13 in mode 1, byte 4 of 8 in the
    // other header mode, and the single byte of a bare CDB file.
    if (header) {
        statusLength = headerMode == 1 ? 13 : 8;
        statusAt = headerMode == 1 ? 9 : 4;
    }
    build(srb->CDBByte);
    if (!WriteAll(h, block, blockLength)) {
        srb->SRB_Status = SS_ERR;
        return 0;
    }
    bool ok = true, shortStatus = false;
    BYTE scsiStatus = 0xFF;
    if (DataOut(srb)) {
        ok = WriteAll(h, srb->SRB_BufPointer, srb->SRB_BufLen);
    } else if (DataIn(srb)) {
        DWORD got = 0;
        ok = plat::ReadDeviceFile(h, srb->SRB_BufPointer, srb->SRB_BufLen, &got);
        // The device may answer a read with its status block instead of data: exactly 8 bytes
        // beginning with 0x53, status in byte 4. No further status is then read, as it has already
        // arrived.
        if (ok && got == 8 && srb->SRB_BufPointer[0] == 0x53) {
            shortStatus = true;
            scsiStatus = srb->SRB_BufPointer[4];
        }
    }
    if (!shortStatus) {
        BYTE status[13] = {};
        DWORD got = 0;
        // A reply of any other length is refused, since the status byte might not be in it.
        if (!ok || !plat::ReadDeviceFile(h, status, statusLength, &got) || got != statusLength) {
            srb->SRB_Status = SS_ERR;
            return 0;
        }
        scsiStatus = status[statusAt];
    }
    if (scsiStatus == 0) {
        srb->SRB_Status = SS_COMP;
    } else if (scsiStatus == 8) {
        // Busy counts as a completed request, as in the row for port status 0x05; a caller has to
        // look at the target status to tell it from success.
        srb->SRB_Status = SS_COMP;
        srb->SRB_TargStat = STATUS_BUSY;
    } else if (scsiStatus == 2) {
        srb->SRB_Status = SS_ERR;
        srb->SRB_TargStat = STATUS_CHKCOND;
        // Byte 4 asks for as many sense bytes as the request wants: with SRB_SenseLen 14 the
        // device is asked for 14.
        const BYTE sense[12] = {0x03, 0, 0, 0, srb->SRB_SenseLen, 0};
        build(sense);
        WriteAll(h, block, blockLength);
        DWORD got = 0;
        plat::ReadDeviceFile(h, srb->SenseArea, srb->SRB_SenseLen, &got);
        // Read only to take the reply off the pipe, so that the next command does not mistake it
        // for its own. The request has already failed, so this result is not used.
        BYTE status[13] = {};
        plat::ReadDeviceFile(h, status, statusLength, &got);
    } else {
        srb->SRB_Status = SS_ERR;
    }
    return 1;
}

// Transport 3: the outside USB transport library.
int RunOutsideUsb(HANDLE h, SRB_ExecSCSICmd* srb) {
    const OutsideUsb& u = State().usb;
    if (!u.doScsiCommand) {
        srb->SRB_Status = SS_ERR;
        return 0;
    }
    const int direction = DataOut(srb) ? 2 : DataIn(srb) ? 1 : 0;
    if (u.doScsiCommand(h, srb->CDBByte, 10, srb->SRB_BufPointer, srb->SRB_BufLen, direction)) {
        srb->SRB_Status = SS_COMP;
        return 1;
    }
    srb->SRB_Status = SS_ERR;
    // Sense is asked for only after a failure. If there is none, the target status stays 0, as
    // RunTransport set it.
    if (u.getLastSenseInfo(h, srb->SenseArea, srb->SRB_SenseLen)) srb->SRB_TargStat = STATUS_CHKCOND;
    return 1;
}

// The escape result mapped back: status block bytes, then the result.
int MapEscapeResult(HRESULT hr, const plat::StiEscapeResult& r, SRB_ExecSCSICmd* srb) {
    // The block's values are copied first and then corrected, so a failed call still hands back
    // its sense, target and host status.
    srb->SRB_Status = r.requestStatus;
    srb->SRB_TargStat = r.targetStatus;
    srb->SRB_HaStat = r.hostStatus;
    std::memcpy(srb->SenseArea, r.sense, std::min<size_t>(srb->SRB_SenseLen, sizeof r.sense));
    if (hr < 0) {
        srb->SRB_Status = SS_ERR;
        return 0;
    }
    if (r.requestStatus == 1) {
        srb->SRB_Status = SS_COMP;
        srb->SRB_TargStat = STATUS_GOOD;
    } else if (r.requestStatus == 4) {
        srb->SRB_Status = SS_ERR;
        // The first sense byte decides: nonzero means a check condition, zero means an error
        // without sense.
        srb->SRB_TargStat = r.sense[0] ? STATUS_CHKCOND : STATUS_GOOD;
    } else {
        srb->SRB_Status = SS_ERR;
    }
    return 1;
}

// Transports 4 and 6: one escape in the native form of the model library.
template <class EscapeFn>
int RunNativeEscape(SRB_ExecSCSICmd* srb, EscapeFn escape) {
    plat::StiEscapeResult result{};
    plat::StiEscapeRequest req{};
    req.size = sizeof req;
    req.kind = plat::kStiEscapeKindScsi;
    // Held to the size of the request's CDB field, which also bounds the copy below.
    req.cdbLength = std::min<BYTE>(srb->SRB_CDBLen, sizeof req.cdb);
    req.dataLength = srb->SRB_BufLen;
    req.data = srb->SRB_BufPointer;
    req.result = reinterpret_cast<BYTE*>(&result);
    std::memcpy(req.cdb, srb->CDBByte, req.cdbLength);
    DWORD function = DataOut(srb) ? plat::kStiEscapeDataOut : DataIn(srb) ? plat::kStiEscapeDataIn : plat::kStiEscapeNone;
    // Data out with nothing to send goes as a command without data, except for opcode 0x1D, which
    // keeps its direction even at length 0.
    if (function == plat::kStiEscapeDataOut && srb->SRB_BufLen == 0 && srb->CDBByte[0] != 0x1D)
        function = plat::kStiEscapeNone;
    // Only data in passes the buffer as the output argument; data out travels by req.data alone.
    void* out = function == plat::kStiEscapeDataIn ? srb->SRB_BufPointer : nullptr;
    const DWORD outSize = function == plat::kStiEscapeDataIn ? srb->SRB_BufLen : 0;
    DWORD actual = 0;
    const HRESULT hr = escape(function, &req, static_cast<DWORD>(sizeof req), out, outSize, &actual);
    return MapEscapeResult(hr, result, srb);
}

}  // namespace

void MapPortStatus(BYTE portStatus, BYTE* status, BYTE* haStat, BYTE* targStat) {
    // The two high bits are dropped before the search: 0x84 becomes 0x04, an error with target
    // status 2. A code without a row keeps the SS_ERR set next.
    const BYTE low = portStatus & 0x3F;
    *status = SS_ERR;
    *haStat = 0;
    *targStat = 0;
    for (const PortStatusRow& r : kPortStatus) {
        if (r.portStatus == low) {
            *status = r.status;
            *haStat = r.haStat;
            *targStat = r.targStat;
        }
    }
}

int RunTransport(HANDLE h, SRB_ExecSCSICmd* srb) {
    // Start values for all runs, which set only the fields they have news for; without this a
    // reused SRB would show the previous outcome.
    srb->SRB_Status = SS_COMP;
    srb->SRB_HaStat = 0;
    srb->SRB_TargStat = 0;
    if (!h || h == plat::INVALID_HANDLE_VALUE) {
        srb->SRB_Status = SS_ERR;
        return 0;
    }
    // Old sense must not pass for that of this request. Bytes beyond SRB_SenseLen are left as they
    // were.
    std::memset(srb->SenseArea, 0, srb->SRB_SenseLen);
    BridgeState& s = State();
    switch (s.transport) {
    case kHeaderFile: return RunDeviceFile(h, srb, true, s.headerMode);
    case kBareCdbFile: return RunDeviceFile(h, srb, false, s.headerMode);
    case kOutsideUsb: return RunOutsideUsb(h, srb);
    case kStiEscape:
        // The handle is only a marker here, so the device object is what has to be tested.
        if (!s.stiDevice) {
            srb->SRB_Status = SS_ERR;
            return 0;
        }
        return RunNativeEscape(srb, [&](DWORD f, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* actual) {
            return s.stiDevice->Escape(f, in, inSize, out, outSize, actual);
        });
    case kRelay: return RunRelayTransport(srb);
    case kMiniDriver:
        if (!s.mini.escape) {
            srb->SRB_Status = SS_ERR;
            return 0;
        }
        return RunNativeEscape(srb, [&](DWORD f, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* actual) {
            // The plain export answers 0 whatever the command gave; the
            // result block tells the outcome.
            s.mini.escape(f, in, inSize, out, outSize, actual);
            return HRESULT{0};
        });
    // Besides the pass-through control, this takes any IfMode value without a case of its own,
    // just as OpenPassDevice opens the port as a file for it.
    default: return RunStiControl(h, srb);
    }
}

}  // namespace aspibridge
