// The scanner command blocks and the common command frame.
#include "modelsupport/tamorcap/command/Scanner.h"

#include <cstring>
#include <vector>

#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/scanner/ScanFuncForms.h"
#include "modelsupport/tamorcap/transport/Aspi32.h"
#include "modelsupport/tamorcap/transport/CommandTrace.h"
#include "vazazu/scanctl/ScannerModelTable.h"

namespace {

// Keeps the low 16 bits: 0x12345 would be written as 23 45. The parameter is wider than the field,
// so callers must stay within it.
void ScannerPutBe16(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v >> 8);
    p[1] = static_cast<BYTE>(v);
}

void PutBe24(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v >> 16);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v);
}

DWORD GetBe32(const BYTE* p) {
    // The casts come before the shifts because a BYTE is promoted to a signed int, and a first
    // byte of 0x80 or more would be shifted into its sign bit.
    return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) | (static_cast<DWORD>(p[2]) << 8) | p[3];
}

// Case-insensitive comparison of n ASCII characters; true when equal.
bool SameText(const char* a, const BYTE* b, size_t n) {
    // Folds a to z alone and ignores the locale. It does not stop at a terminating zero, so both
    // sides need n readable bytes; n of 0 counts as equal.
    for (size_t i = 0; i < n; ++i) {
        char x = a[i];
        char y = static_cast<char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) {
            return false;
        }
    }
    return true;
}

void Invert(BYTE* p, DWORD n) {
    for (DWORD i = 0; i < n; ++i) {
        p[i] = static_cast<BYTE>(~p[i]);
    }
}

// Position numbers of the command classes' trace events.
constexpr DWORD kPosInquiryFailed = 1;
constexpr DWORD kPosTestUnitReadyFailed = 2;

}  // namespace

CScanner::CScanner() = default;

// The object owns its transport. Deleting a null pointer does nothing, so an unattached scanner
// can be destroyed too.
CScanner::~CScanner() { delete transport_; }

// The methods from here to Reserved44 ignore their arguments and send nothing. AttachTransport,
// Reserved17 and OpenStiDevice return 0, the others 1.
BOOL CScanner::AttachTransport(int) { return 0; }
BOOL CScanner::Reserved2(int, int, int, int) { return 1; }
BOOL CScanner::Reserved3(int, int, int) { return 1; }
BOOL CScanner::Reserved4(int, int, int) { return 1; }
BOOL CScanner::Reserved5(int, int, int, int) { return 1; }
BOOL CScanner::Reserved7(int, int, int, int) { return 1; }
BOOL CScanner::Reserved9(int, int, int, int, int) { return 1; }
BOOL CScanner::Reserved10(int, int, int, int, int, int, int) { return 1; }
BOOL CScanner::Reserved11(int, int, int, int) { return 1; }
BOOL CScanner::Reserved12(int, int, int, int) { return 1; }
BOOL CScanner::Reserved13(int, int, int, int, int) { return 1; }
BOOL CScanner::Reserved14(int, int, int, int, int) { return 1; }
BOOL CScanner::Reserved17(int, int, int, int, int) { return 0; }
BOOL CScanner::Reserved30(int, int, int, int, int) { return 1; }
BOOL CScanner::Reserved34() { return 1; }
int CScanner::OpenStiDevice(int, const void*) { return 0; }
BOOL CScanner::Reserved42(int) { return 1; }
BOOL CScanner::Reserved43(int) { return 1; }
BOOL CScanner::Reserved44(int*) { return 1; }

void CScanner::ReplaceTransport(CASPI* transport) {
    // Ownership of the new transport passes to this object. The comparison keeps a repeated call
    // with the same pointer from deleting the transport that stays in use; passing null drops the
    // old one.
    if (transport != transport_) {
        delete transport_;
        transport_ = transport;
    }
}

void CScanner::TransportSleep(WORD ms) {
    if (transport_ != nullptr) {
        transport_->Sleep(ms);
    }
}

void CScanner::LastSense(BYTE* senseByte, WORD* ascWord) const {
    *senseByte = 0;
    *ascWord = 0;
    // Both outputs were cleared first, so a caller without a transport reads zeros rather than
    // uninitialised values.
    if (transport_ != nullptr) transport_->ReadLastSense(senseByte, ascWord);
}

BYTE CScanner::LastSenseByte() const {
    BYTE key = 0;
    WORD asc = 0;
    LastSense(&key, &asc);
    return key;
}

WORD CScanner::LastAscWord() const {
    BYTE key = 0;
    WORD asc = 0;
    LastSense(&key, &asc);
    return asc;
}

void CScanner::SetLastSense(BYTE senseByte, WORD ascWord) {
    if (transport_ != nullptr) transport_->WriteLastSense(senseByte, ascWord);
}

// Must be called before another command runs on the same transport, since it reads the result and
// sense of the last one. The family code comes from CurrentModel(), which is dereferenced here, so
// a model has to be selected.
ScError CScanner::LastScError() const {
    if (transport_ == nullptr) {
        return sc::kCommunication;
    }
    return tamorcap::ScErrorOfResult(transport_->LastResult(), LastSenseByte(), LastAscWord(),
                                     tamorcap::CurrentModel()->FamilyCode);
}

ScError tamorcap::GetScErrorOfLastCommand(const CScanner* handle) {
    return handle == nullptr ? sc::kCommunication : handle->LastScError();
}

// Common path of nearly all commands: check the buffer, fill the SRB, copy outgoing data to slot
// 0, trace, send with retries, copy the reply back and release the SRB. The result is 1 only when
// ExecScsi returns 1 and also sets its done flag.
BOOL CScanner::Execute(const ScsiCommand& c) {
    CASPI* t = transport_;
    if (t == nullptr) {
        return 0;
    }
    CASPI::SRB* srb = t->GetCurrentSrb(0);
    // The data must fit data slot 0; a request that does not is refused
    // before anything is sent.
    if (srb == nullptr || (c.length != 0 && (t->DataBuffer(0) == nullptr || c.length > t->DataSize(0)))) {
        // Keeps the two refusals apart for LastScError: no SRB is a transport failure, data that
        // does not fit is a memory problem.
        t->SetLastResult(srb == nullptr ? kTransportFailed : kTransportNoMemory);
        return 0;
    }
    // Clears the CDB and status of the previous command, so the fields not set below go out as
    // zero.
    std::memset(srb, 0, sizeof(CASPI::SRB));
    srb->SRB_Cmd = plat::aspi::SC_EXEC_SCSI_CMD;
    srb->SRB_Flags = c.direction;
    srb->SRB_HaId = hostAdapter_;
    srb->SRB_Target = target_;
    srb->SRB_Lun = lun_;
    srb->SRB_BufLen = c.length;
    srb->SRB_SenseLen = static_cast<BYTE>(kTransportSenseLength);
    srb->SRB_CDBLen = c.cdbLength;
    std::memcpy(srb->CDBByte, c.cdb, c.cdbLength);

    BYTE* slot0 = t->DataBuffer(0);
    if (c.direction == scsi::kDirOut && c.out != nullptr && c.length != 0) {
        std::memcpy(slot0, c.out, c.length);
    } else if (c.direction == scsi::kDirIn && c.length != 0) {
        // A reply shorter than asked leaves zeros, never an earlier reply.
        std::memset(slot0, 0, c.length);
    }

    EvtTraceRecord* evt = c.endorserTrace ? &g_EvtTrace2 : &g_EvtTrace;
    FileTraceCommand(&g_FileTrace, srb);
    if (c.endorserTrace) {
        EvtTraceCommand2(evt, srb);
    } else {
        EvtTraceCommand(evt, srb);
    }
    if (c.direction == scsi::kDirOut && c.length != 0) {
        FileTraceDataSend(slot0, &g_FileTrace, c.length);
        if (c.endorserTrace) {
            EvtTraceDataSend2(slot0, evt, c.length);
        } else {
            EvtTraceDataSend(slot0, evt, c.length);
        }
    }

    // A zero time-out skips this step and the transport keeps the one it had. ScannerControl2 and
    // CertifyControlF2 take this route.
    if (c.timeout != 0) {
        // OBJECT POSITION chose its own (a caller's time-out may stand).
        t->SetTimeout(c.cdb[0] == scsi::kObjectPosition ? c.timeout : tamorcap::CommandTimeout(c.cdb[0], c.timeout));
    }
    t->SetReadSlot(0);

    BOOL ok = 0;
    int quickTries = 0;
    for (;;) {
        int done = 0;
        const WORD r = t->ExecScsi(nullptr, 0, c.length, &done);
        // A return of 1 ends the loop whether or not done was set, so a completed but unsuccessful
        // command is not sent again.
        if (r == 1) {
            ok = done ? 1 : 0;
            break;
        }
        // Busy is the one state that is retried, and only for commands that allow it.
        if (t->LastResult() != kTransportBusy || !c.busyRetry) {
            break;
        }
        // The quick phase sleeps up to 500 times 30 ms, 15 seconds in all, without looking at the
        // remaining time. After that the time-out decides.
        if (c.readBusyRetries && quickTries < 500) {
            ++quickTries;
            t->Sleep(30);
            continue;
        }
        const int32_t remaining = t->RemainingTime();
        if (remaining <= 0) {
            break;
        }
        if (c.sleepOnBusy) {
            t->Sleep(tamorcap::BusyRetryWaitMs());
        }
        // The timer is set again to what was left, so the timed retries share one budget. With
        // 20000 ms remaining the next attempt gets 20000 ms; setting the full time-out would let a
        // busy device hold the loop indefinitely.
        t->SetTimeout(static_cast<DWORD>(remaining));
    }

    if (c.direction == scsi::kDirIn && c.in != nullptr && c.length != 0) {
        // This also runs after a failed command. The slot was zeroed before sending, so the caller
        // gets zeros or whatever arrived, and its buffer must hold the full requested length.
        std::memcpy(c.in, slot0, c.length);
        FileTraceDataReceive(slot0, &g_FileTrace, c.length);
        EvtTraceDataReceive(slot0, evt, c.length);
    }
    t->ReleaseSrb(srb);
    if (c.traceEnd) {
        EvtTraceEnd(evt, ok == 0);
    }
    return ok;
}

BOOL CScanner::GetDataBufferStatus(BYTE wait, WORD length, void* out) {
    ScsiCommand c;
    c.cdbLength = 10;
    c.cdb[0] = scsi::kGetDataBufferStatus;
    // Only the lowest bit of wait reaches the command; the rest is masked so that it cannot
    // disturb the LUN bits.
    c.cdb[1] = static_cast<BYTE>(LunBits() | (wait & 0x01));
    ScannerPutBe16(&c.cdb[7], length);
    c.cdb[9] = control_;
    c.direction = scsi::kDirIn;
    c.length = length;
    c.in = out;
    return Execute(c);
}

BOOL CScanner::Inquiry(BYTE evpd, BYTE pageCode, WORD length, void* out) {
    ScsiCommand c;
    c.cdb[0] = scsi::kInquiry;
    c.cdb[1] = static_cast<BYTE>(LunBits() | (evpd & 0x01));
    c.cdb[2] = pageCode;
    // The allocation length is one byte, and c.length below is cut the same way so that CDB and
    // transfer agree. A request of 36 stays 36, but 256 would become 0.
    c.cdb[4] = static_cast<BYTE>(length);
    c.cdb[5] = control_;
    c.direction = scsi::kDirIn;
    c.length = static_cast<BYTE>(length);
    c.in = out;
    const BOOL ok = Execute(c);
    if (!ok) {
        // LastScError has to be read here, before another command replaces the sense data.
        TraceCallEvent(&g_EvtTrace, LastScError(), kTraceModuleCommand, kPosInquiryFailed);
    }
    return ok;
}

BOOL CScanner::ObjectPosition(BYTE function, DWORD count, DWORD timeoutMs) {
    ScsiCommand c;
    c.cdbLength = 10;
    c.cdb[0] = scsi::kObjectPosition;
    c.cdb[1] = static_cast<BYTE>(LunBits() | (function & 0x1F));
    PutBe24(&c.cdb[2], count);
    // The table lookup happens here because Execute passes the time-out of this opcode on
    // unchanged; that is how a caller's own value survives.
    c.timeout = timeoutMs != 0 ? timeoutMs : tamorcap::CommandTimeout(scsi::kObjectPosition, scsi::kTimeoutLong);
    c.readBusyRetries = true;
    return Execute(c);
}

// Builds its own SRB instead of using Execute because it needs a selectable data slot and must
// recognise short replies. Returns 1 for a full or a short read, with the missing byte count in
// residue. For a slot above kDataSlotImage2, out is ignored and the data stays in that slot's
// buffer.
BOOL CScanner::Read(BYTE typeCode, WORD qualifier, DWORD length, void* out, int dataSlot, DWORD* residue,
                    BOOL invert) {
    CASPI* t = transport_;
    if (residue != nullptr) {
        *residue = 0;
    }
    if (t == nullptr) {
        return 0;
    }
    // A dataSlot of -1 means the slot used last. Execute sets that back to 0, so a command sent in
    // between changes what -1 refers to.
    const int slot = dataSlot == -1 ? t->ReadSlot() : dataSlot;
    CASPI::SRB* srb = t->GetCurrentSrb(0);
    BYTE* buffer = t->DataBuffer(slot);
    // Slots 0-2 are the transport's own buffers with a known size; a lent
    // slot is sized by its lender.
    if (srb == nullptr || buffer == nullptr || (slot <= kDataSlotImage2 && length > t->DataSize(slot))) {
        t->SetLastResult(srb == nullptr ? kTransportFailed : kTransportNoMemory);
        return 0;
    }
    t->SetReadSlot(slot);
    std::memset(srb, 0, sizeof(CASPI::SRB));
    srb->SRB_Cmd = plat::aspi::SC_EXEC_SCSI_CMD;
    srb->SRB_Flags = scsi::kDirIn;
    srb->SRB_HaId = hostAdapter_;
    srb->SRB_Target = target_;
    srb->SRB_Lun = lun_;
    srb->SRB_BufLen = length;
    srb->SRB_SenseLen = static_cast<BYTE>(kTransportSenseLength);
    srb->SRB_CDBLen = 10;
    srb->CDBByte[0] = scsi::kRead;
    srb->CDBByte[2] = typeCode;
    ScannerPutBe16(&srb->CDBByte[4], qualifier);
    PutBe24(&srb->CDBByte[6], length);
    FileTraceCommand(&g_FileTrace, srb);
    EvtTraceCommand(&g_EvtTrace, srb);
    t->SetTimeout(scsi::kTimeoutLong);

    BOOL ok = 0;
    DWORD short_ = 0;
    int quickTries = 0;
    for (;;) {
        int done = 0;
        const WORD r = t->ExecScsi(nullptr, slot, length, &done);
        if (r == 1 && done) {
            ok = 1;
            break;
        }
        // The command finished without setting done, so the sense data must tell a short read from
        // an error.
        if (r == 1) {
            BYTE* sense = t->SenseBuffer();
            if (sense == nullptr) {
                t->SetLastResult(kTransportFailed);
                break;
            }
            // A sense key other than 0 is a real error, left in place for LastScError to map.
            if ((sense[2] & 0x0F) != 0) {
                t->SetLastResult(kTransportCheckCondition);
                break;
            }
            // Key 0 with both code bytes 0 marks a short read, and the information field at bytes
            // 3 to 6 holds the number of bytes not delivered. For a length of 1000 and the bytes
            // 00 00 00 C8, short_ is 200 and 800 bytes are used.
            if ((sense[0] == 0x00 || sense[0] == 0xF0) && sense[12] == 0 && sense[13] == 0) {
                short_ = GetBe32(&sense[3]);
                // Keeps the unsigned subtraction length - short_ from wrapping to a huge count,
                // which would send the copy far beyond the buffer.
                if (short_ > length) {
                    // A residue beyond the request is a malformed reply.
                    t->SetLastResult(kTransportFailed);
                    short_ = 0;
                    break;
                }
                ok = 1;
                break;
            }
            // Key 0 would map to kOk or kEndOfMedium, so the failure is given key 3 while the
            // upper four bits stay: 0x40 becomes 0x43. The mapping then goes through the medium
            // errors.
            sense[2] = static_cast<BYTE>((sense[2] & 0xF0) | 0x03);
            t->SetLastResult(kTransportCheckCondition);
            break;
        }
        if (t->LastResult() != kTransportBusy) {
            break;
        }
        // Same quick phase as in Execute, up to 15 seconds of sleep, but here it applies without
        // an option.
        if (quickTries < 500) {
            ++quickTries;
            t->Sleep(30);
            continue;
        }
        const int32_t remaining = t->RemainingTime();
        if (remaining <= 0) {
            break;
        }
        t->Sleep(tamorcap::BusyRetryWaitMs());
        t->SetTimeout(static_cast<DWORD>(remaining));
    }

    if (ok) {
        if (residue != nullptr) {
            *residue = short_;
        }
        // Only the bytes received are copied, inverted and traced; the tail of the caller's buffer
        // is left as it was.
        const DWORD got = length - short_;
        if (slot <= kDataSlotImage2 && out != nullptr) {
            std::memcpy(out, buffer, got);
            // Inverting the copy leaves the slot as received, so the trace below shows the raw
            // data. In the other branch the slot itself is inverted and the trace shows the
            // inverted bytes.
            if (invert) {
                Invert(static_cast<BYTE*>(out), got);
            }
        } else if (invert) {
            Invert(buffer, got);
        }
        FileTraceDataReceive(buffer, &g_FileTrace, got);
        EvtTraceDataReceive(buffer, &g_EvtTrace, got);
    }
    t->ReleaseSrb(srb);
    EvtTraceEnd(&g_EvtTrace, ok == 0);
    return ok;
}

BOOL CScanner::ReceiveDiagnosticResult(WORD length, void* out) {
    ScsiCommand c;
    c.cdb[0] = scsi::kReceiveDiagnostic;
    c.cdb[1] = LunBits();
    ScannerPutBe16(&c.cdb[3], length);
    c.cdb[5] = control_;
    c.direction = scsi::kDirIn;
    c.length = length;
    c.in = out;
    // The result has a time-out of its own, separate from the long one used by SendDiagnostic.
    c.timeout = scsi::kTimeoutDiagnosticResult;
    return Execute(c);
}

namespace {
BYTE ReserveByte1(BYTE lunBits, BYTE thirdParty, BYTE deviceId) {
    // The device id is limited to three bits and placed at bits 1 to 3. A third-party request for
    // id 3 gives 0x10 | 0x06 = 0x16, plus the LUN bits.
    return static_cast<BYTE>(lunBits | (thirdParty ? 0x10 : 0) | ((deviceId & 0x07) << 1));
}
}  // namespace

BOOL CScanner::ReleaseUnit(BYTE thirdParty, BYTE deviceId) {
    ScsiCommand c;
    c.cdb[0] = scsi::kReleaseUnit;
    c.cdb[1] = ReserveByte1(LunBits(), thirdParty, deviceId);
    c.direction = scsi::kDirOut;
    const BOOL ok = Execute(c);
    if (ok) {
        // Cleared only on success, so a failed release still counts as reserved.
        reserved_ = 0;
    }
    return ok;
}

BOOL CScanner::RequestSense(WORD length, void* out) {
    ScsiCommand c;
    c.cdb[0] = scsi::kRequestSense;
    c.cdb[1] = LunBits();
    // One byte of length, cut in the CDB and the transfer alike, as in Inquiry.
    c.cdb[4] = static_cast<BYTE>(length);
    c.cdb[5] = control_;
    c.direction = scsi::kDirIn;
    c.length = static_cast<BYTE>(length);
    c.in = out;
    return Execute(c);
}

BOOL CScanner::ReserveUnit(BYTE thirdParty, BYTE deviceId) {
    ScsiCommand c;
    c.cdb[0] = scsi::kReserveUnit;
    c.cdb[1] = ReserveByte1(LunBits(), thirdParty, deviceId);
    c.direction = scsi::kDirOut;
    // With this off, a busy answer in the timed phase is followed by another attempt at once,
    // without the usual wait.
    c.sleepOnBusy = false;
    const BOOL ok = Execute(c);
    if (ok) {
        reserved_ = 1;
    }
    return ok;
}

BOOL CScanner::Scan(BYTE count, int, int, const BYTE* windowIds) {
    ScsiCommand c;
    c.cdb[0] = scsi::kScan;
    c.cdb[1] = LunBits();
    c.cdb[4] = count;
    c.direction = scsi::kDirOut;
    // The window ids are one byte each, so count is also the data length. With a null list no data
    // is sent, while the CDB still carries the count.
    c.length = windowIds != nullptr ? count : 0;
    c.out = windowIds;
    c.timeout = scsi::kTimeoutLong;
    c.sleepOnBusy = false;
    return Execute(c);
}

BOOL CScanner::SetWindow(const void* descriptor, DWORD length) {
    ScsiCommand c;
    c.cdbLength = 10;
    c.cdb[0] = scsi::kSetWindow;
    c.cdb[1] = LunBits();
    // The length field has 24 bits here, but Execute refuses a descriptor larger than slot 0.
    PutBe24(&c.cdb[6], length);
    c.direction = scsi::kDirOut;
    c.length = length;
    c.out = descriptor;
    c.sleepOnBusy = false;
    return Execute(c);
}

BOOL CScanner::Send(BYTE typeCode, BYTE qualifier, DWORD length, const void* data) {
    ScsiCommand c;
    c.cdbLength = 10;
    c.cdb[0] = scsi::kSend;
    c.cdb[1] = LunBits();
    c.cdb[2] = typeCode;
    // The qualifier is a single byte in CDB byte 5, the low half of the 16-bit field that Read
    // fills at bytes 4 and 5. The length field below has 16 bits, so length must not exceed
    // 0xFFFF.
    c.cdb[5] = qualifier;
    ScannerPutBe16(&c.cdb[7], length);
    c.direction = scsi::kDirOut;
    c.length = length;
    c.out = data;
    c.sleepOnBusy = false;
    return Execute(c);
}

BOOL CScanner::SendDiagnostic(BOOL unitOffline, BOOL deviceOffline, BOOL selfTest, BOOL pageFormat, WORD length,
                              const void* block) {
    ScsiCommand c;
    c.cdb[0] = scsi::kSendDiagnostic;
    // The flags are independent bits: a self-test with page format gives 0x14 plus the LUN bits.
    c.cdb[1] = static_cast<BYTE>(LunBits() | (pageFormat ? 0x10 : 0) | (selfTest ? 0x04 : 0) |
                                 (deviceOffline ? 0x02 : 0) | (unitOffline ? 0x01 : 0));
    ScannerPutBe16(&c.cdb[3], length);
    c.cdb[5] = control_;
    c.direction = scsi::kDirOut;
    c.length = length;
    c.out = block;
    c.timeout = scsi::kTimeoutLong;
    return Execute(c);
}

BOOL CScanner::SendDiagnosticNamed(const char name[17], const void* params, WORD paramLength, bool sleepOnBusy) {
    // The vector starts out zeroed, so a null params with a non-zero length sends zeros. Four
    // parameter bytes make a block of 20. paramLength must stay at or below 65519 for the total to
    // fit the 16-bit length field.
    std::vector<BYTE> block(16u + paramLength);
    // Exactly 16 bytes are sent, so a shorter name must already be padded to that size; the 17th
    // byte of the array is not used.
    std::memcpy(block.data(), name, 16);
    if (paramLength != 0 && params != nullptr) {
        std::memcpy(block.data() + 16, params, paramLength);
    }
    ScsiCommand c;
    c.cdb[0] = scsi::kSendDiagnostic;
    c.cdb[1] = LunBits();
    ScannerPutBe16(&c.cdb[3], 16u + paramLength);
    c.cdb[5] = control_;
    c.direction = scsi::kDirOut;
    c.length = 16u + paramLength;
    c.out = block.data();
    c.timeout = scsi::kTimeoutLong;
    c.sleepOnBusy = sleepOnBusy;
    return Execute(c);
}

// The value in ready equals the return value, so a transport failure and a device that is not
// ready look the same to the caller. LastScError tells them apart as far as the sense allows.
BOOL CScanner::TestUnitReady(BOOL* ready) {
    ScsiCommand c;
    c.cdb[0] = scsi::kTestUnitReady;
    c.cdb[1] = LunBits();
    c.direction = scsi::kDirOut;
    const BOOL ok = Execute(c);
    if (ready != nullptr) {
        *ready = ok;
    }
    if (!ok) {
        TraceCallEvent(&g_EvtTrace, LastScError(), kTraceModuleCommand, kPosTestUnitReadyFailed);
    }
    return ok;
}

namespace {
// A free function with no access to the scanner's LUN or control byte, so these commands carry the
// LUN only in the SRB, where Execute puts it.
ScsiCommand HardwareStatus(BYTE opcode, WORD length, void* out) {
    ScsiCommand c;
    c.cdbLength = 10;
    c.cdb[0] = opcode;
    ScannerPutBe16(&c.cdb[7], length);
    c.direction = scsi::kDirIn;
    c.length = length;
    c.in = out;
    return c;
}
}  // namespace

BOOL CScanner::GetHardwareStatus(WORD length, void* out) {
    return Execute(HardwareStatus(scsi::kGetHardwareStatus, length, out));
}
BOOL CScanner::GetHardwareStatus2(WORD length, void* out) {
    return Execute(HardwareStatus(scsi::kGetHardwareStatus2, length, out));
}
BOOL CScanner::GetHardwareStatus3(WORD length, void* out) {
    return Execute(HardwareStatus(scsi::kGetHardwareStatus3, length, out));
}
BOOL CScanner::GetHardwareStatusLen(WORD length, void* out) {
    return Execute(HardwareStatus(scsi::kGetHardwareStatus, length, out));
}

void CScanner::SetLun(BYTE lun) { lun_ = lun; }
void CScanner::SetControlByte(BYTE control) { control_ = control; }
BOOL CScanner::GetDeviceSummary(DWORD*) { return 0; }

// Sends INQUIRY to targets on all adapters and stores the ones that match a table row. The array
// needs maxEntries + 1 elements because an end entry follows the last hit; even a maxEntries of 0
// writes one.
int CScanner::FindDevices(const ScannerModelRow* modelTable, void* outList, int maxEntries) {
    auto* out = static_cast<FoundScannerEntry*>(outList);
    if (out == nullptr || maxEntries < 0) {
        return 0;
    }
    static const BYTE kPrefill[8] = {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00};
    // Written before the early returns below, so it is what the caller finds when the search
    // cannot run. A completed search overwrites it with a hit or the end entry.
    std::memcpy(out, kPrefill, sizeof kPrefill);
    if (transport_ == nullptr || modelTable == nullptr) {
        return 0;
    }
    const WORD info = transport_->GetSupportInfo();
    // The high byte is the ASPI status, where 1 means success, and the low byte the number of
    // adapters: 0x0102 stands for two.
    if ((info >> 8) != 1) {
        return 0;
    }
    const int adapters = info & 0xFF;
    int found = 0;
    for (int ha = 0; ha < adapters; ++ha) {
        // SCSI id 7 is customarily the adapter's own and is not probed.
        for (int target = 0; target < 7; ++target) {
            // This changes the scanner's own address and it is not restored afterwards. A caller
            // must use SetAddress before talking to a found device.
            SetAddress(static_cast<BYTE>(ha), static_cast<BYTE>(target), 0);
            BYTE inquiry[36] = {};
            const BOOL ok = Inquiry(0, 0, sizeof inquiry, inquiry);
            // The pause follows failed inquiries too, so each adapter adds at least 700 ms.
            TransportSleep(100);
            if (!ok) {
                continue;
            }
            for (const ScannerModelRow* row = modelTable; row->product != nullptr; ++row) {
                // The limits match the vendor and product fields of the inquiry reply, 8 bytes at
                // offset 8 and 16 at offset 16, and keep both comparisons inside the 36 bytes.
                if ((row->modelId & 0xF000) != 0 || row->vendorLength > 8 || row->productLength > 16 ||
                    row->vendor == nullptr) {
                    continue;
                }
                // Only the row's own lengths are compared, so a short product text matches as a
                // prefix. The loop goes on after a hit, and a device that fits two rows gets two
                // entries.
                if (!SameText(row->vendor, inquiry + 8, row->vendorLength) ||
                    !SameText(row->product, inquiry + 16, row->productLength)) {
                    continue;
                }
                if (found >= maxEntries) {
                    // Leaves the row loop only; the remaining targets are still probed, but
                    // nothing more is stored.
                    break;
                }
                FoundScannerEntry& e = out[found++];
                std::memset(&e, 0, sizeof e);
                e.modelId = row->modelId;
                e.hostAdapter = static_cast<WORD>(ha);
                e.target = static_cast<WORD>(target);
                std::memcpy(e.inquiry, inquiry, sizeof inquiry);
            }
        }
    }
    std::memset(&out[found], 0, sizeof(FoundScannerEntry));
    // A modelId of 0xFFFF marks the end of the list. Table rows cannot produce it, since those
    // with any of the top four bits set were skipped.
    out[found].modelId = 0xFFFF;
    return found;
}

BOOL CScanner::SetAddress(BYTE hostAdapter, BYTE target, BYTE lun) {
    hostAdapter_ = hostAdapter;
    target_ = target;
    lun_ = lun;
    return 1;
}

BOOL CScanner::ScannerControl(WORD length, BYTE code) { return ScannerControlValue(length, code, 0); }

BOOL CScanner::ScannerControlValue(WORD length, BYTE code, BYTE value) {
    ScsiCommand c;
    c.cdbLength = 10;
    c.cdb[0] = scsi::kScannerControl;
    c.cdb[1] = static_cast<BYTE>(LunBits() | (code & 0x0F));
    c.cdb[5] = value;
    c.length = length;
    c.timeout = scsi::kTimeoutLong;
    return Execute(c);
}

// Differs from ScannerControlValue in how it waits: one attempt, no retry on busy, and the
// transport's current time-out stays in force.
BOOL CScanner::ScannerControl2(WORD length, BYTE code, BYTE value) {
    ScsiCommand c;
    c.cdbLength = 10;
    c.cdb[0] = scsi::kScannerControl;
    c.cdb[1] = static_cast<BYTE>(LunBits() | (code & 0x0F));
    c.cdb[5] = value;
    c.length = length;
    c.timeout = 0;
    c.busyRetry = false;
    return Execute(c);
}

// Same single attempt as ScannerControl2, under another opcode and without a value byte.
BOOL CScanner::CertifyControlF2(WORD length, BYTE code) {
    ScsiCommand c;
    c.cdbLength = 10;
    c.cdb[0] = scsi::kVendorControlF2;
    c.cdb[1] = static_cast<BYTE>(LunBits() | (code & 0x0F));
    c.length = length;
    c.timeout = 0;
    c.busyRetry = false;
    return Execute(c);
}

BOOL CScanner::Command08(BYTE* out) {
    ScsiCommand c;
    c.cdb[0] = scsi::kVendorRead08;
    c.cdb[1] = LunBits();
    c.cdb[4] = 1;
    c.cdb[5] = control_;
    c.direction = scsi::kDirIn;
    // The reply is one byte, so out needs room for just that.
    c.length = 1;
    c.in = out;
    return Execute(c);
}

// Reports the last successful ReserveUnit or ReleaseUnit of this object without asking the device.
// SetAddress does not clear the flag, so it may refer to an earlier address.
BOOL CScanner::IsReserved() { return reserved_; }
