// The scanner operation layer: one operation per device function.
#include "modelsupport/tamorcap/scanner/ScanFunc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/scanif/ReadPathForms.h"
#include "modelsupport/tamorcap/scanner/ScanFuncForms.h"
#include "modelsupport/tamorcap/transport/Aspi32.h"
#include "modelsupport/tamorcap/transport/CommandTrace.h"
#include "platform/base/GlobalMemory.h"

namespace {

// Widens each byte to DWORD before shifting, because a BYTE promotes to int and a first byte of
// 0x80 or more would reach the sign bit. Bytes 00 00 06 A4 give 1700.
DWORD Be32(const BYTE* p) {
    return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) | (static_cast<DWORD>(p[2]) << 8) | p[3];
}
// Keeps only the low 16 bits of v: 0x12345 is stored as 23 45, so callers must keep lengths and
// offsets in range.
void ScanFuncPutBe16(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v >> 8);
    p[1] = static_cast<BYTE>(v);
}
void ScanFuncPutBe32(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v >> 24);
    p[1] = static_cast<BYTE>(v >> 16);
    p[2] = static_cast<BYTE>(v >> 8);
    p[3] = static_cast<BYTE>(v);
}
// A host-order 16-bit field of a caller's record rewritten big-endian.
void Swap16At(BYTE* p) {
    // Goes through memcpy because the field can sit at an odd offset, such as byte 15 of an
    // endorser pattern. On the little-endian host 34 12 becomes 12 34.
    WORD v;
    std::memcpy(&v, p, 2);
    ScanFuncPutBe16(p, v);
}
void Swap32At(BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    ScanFuncPutBe32(p, v);
}

// Looked up on each call and not kept, so the capability tests below follow whichever model is
// current.
DWORD Maint() { return tamorcap::CurrentModel()->MaintenanceFlags; }

// Diagnostic names are exactly 16 characters plus the terminator, which fills the char[17]
// parameters; the padding blanks are part of the name. ReadWriteEEPROMBlock compares these arrays
// by address, so each name must stay a single array and not be repeated as a literal there.
constexpr char kE2tRed[] = "DEBUG,E2T,RED   ";
constexpr char kE2tRedW[] = "DEBUG,E2T,RED  W";
constexpr char kH3tRed[] = "DEBUG,H3T,RED   ";
constexpr char kE2tWrt[] = "DEBUG,E2T,WRT   ";
constexpr char kE2tWrtW[] = "DEBUG,E2T,WRT  W";
constexpr char kH3tWrt[] = "DEBUG,H3T,WRT   ";
constexpr char kE2pWrt[] = "DEBUG,E2P,WRT   ";

// Bounds of the waits the device could otherwise keep going forever.
constexpr int kMaxStatusPolls = 600;        // WaitStatusBits: 60 s at 100 ms
constexpr int kMaxResetReadyTries = 240;    // ResetDevice: 2 min at 500 ms

}  // namespace

// ---- CSCPixelInfo16

CSCPixelInfo16::CSCPixelInfo16() { std::memset(data, 0, sizeof data); }
CSCPixelInfo16::~CSCPixelInfo16() = default;
// The record stays in the device's big-endian order and is decoded on each call. A record that was
// never filled reads as 0, since the constructor clears it.
DWORD CSCPixelInfo16::GetPixelWidth() const { return Be32(data); }
DWORD CSCPixelInfo16::GetPixelHeight() const { return Be32(data + 4); }
DWORD CSCPixelInfo16::GetPixelValue3() const { return Be32(data + 8); }
DWORD CSCPixelInfo16::GetPixelValue4() const { return Be32(data + 12); }

// ---- CScanFunc

CScanFunc::CScanFunc() {
    // The valid flags matter more than the contents here: the cache getters return them, so both
    // caches report "nothing sent yet" until a table goes out.
    std::memset(toneCache_, 0, sizeof toneCache_);
    std::memset(toneValid_, 0, sizeof toneValid_);
    std::memset(gammaCache_, 0, sizeof gammaCache_);
    std::memset(gammaValid_, 0, sizeof gammaValid_);
    std::memset(eeprom_, 0, sizeof eeprom_);
}

CScanFunc::~CScanFunc() = default;

// The reserved operations send no command and only return a fixed value: 1 for most of them, 0 for
// 66 and 67.
BOOL CScanFunc::Reserved48() { return 1; }
BOOL CScanFunc::Reserved49() { return 1; }
BOOL CScanFunc::Reserved50() { return 1; }
BOOL CScanFunc::Reserved64(int, int) { return 1; }
BOOL CScanFunc::Reserved66() { return 0; }
BOOL CScanFunc::Reserved67() { return 0; }
BOOL CScanFunc::Reserved111() { return 1; }
BOOL CScanFunc::Reserved112() { return 1; }

// paramLength counts the whole list: four zero header bytes, the page code, the page length byte
// and the page body. A value of 12 thus means six body bytes, and list[5] becomes 6. It must lie
// between 6 and 32, the size of the list, and pageData must hold paramLength - 6 bytes.
BOOL CScanFunc::ModeSelect(BYTE page, BYTE paramLength, const BYTE* pageData, bool traceEnd) {
    BYTE list[32] = {};
    list[4] = page;
    list[5] = static_cast<BYTE>(paramLength - 6);
    std::memcpy(list + 6, pageData, paramLength - 6u);
    ScsiCommand c;
    c.cdb[0] = scsi::kModeSelect;
    // 0x10 is the SCSI page format bit, which says that the data follows the standard page layout;
    // it shares this byte with the LUN bits.
    c.cdb[1] = static_cast<BYTE>(LunBits() | 0x10);
    c.cdb[4] = paramLength;
    c.direction = scsi::kDirOut;
    c.length = paramLength;
    c.out = list;
    c.sleepOnBusy = false;
    c.traceEnd = traceEnd;
    return Execute(c);
}

// The CDB has 16 bits for the length while c.length takes the full DWORD, so a caller must stay
// below 0x10000 for the two to agree.
BOOL CScanFunc::SendQualified(BYTE typeCode, WORD qualifier, DWORD length, const void* data) {
    ScsiCommand c;
    c.cdbLength = 10;
    c.cdb[0] = scsi::kSend;
    c.cdb[1] = LunBits();
    c.cdb[2] = typeCode;
    ScanFuncPutBe16(&c.cdb[4], qualifier);
    ScanFuncPutBe16(&c.cdb[7], length);
    c.direction = scsi::kDirOut;
    c.length = length;
    c.out = data;
    c.sleepOnBusy = false;
    return Execute(c);
}

// Uses only the first four bytes of the 24-byte answer and adds the terminator itself. On failure
// out is an empty string, so it can be printed either way.
BOOL CScanFunc::ReadFirmwareVersion(char out[5]) {
    out[0] = '\0';
    BYTE answer[24] = {};
    if (!Diagnostic("GET FIRMVERSION ", nullptr, 0, answer, sizeof answer)) {
        return 0;
    }
    std::memcpy(out, answer, 4);
    out[4] = '\0';
    return 1;
}

// Runs in two steps: the named command goes out with its parameters, then the result is fetched.
// Without an answer buffer the second step is skipped, and success means only that the command was
// accepted.
BOOL CScanFunc::Diagnostic(const char name[17], const void* params, WORD paramLength, void* answer,
                           WORD answerLength) {
    if (!SendDiagnosticNamed(name, params, paramLength, false)) {
        return 0;
    }
    if (answer == nullptr || answerLength == 0) {
        return 1;
    }
    return ReceiveDiagnosticResult(answerLength, answer);
}

BOOL CScanFunc::SetWindowEx(int, const void* descriptor, DWORD length) { return SetWindow(descriptor, length); }

// The pattern is swapped in a private copy, so the caller's record stays in host order and can be
// sent again. The minimum of 8 bytes guarantees that the words at offsets 4 and 6 exist.
BOOL CScanFunc::SendDitherPattern(BYTE number, DWORD length, const void* pattern) {
    if (pattern == nullptr || length < 8 || length > 0x8000) {
        return 0;
    }
    std::vector<BYTE> data(static_cast<const BYTE*>(pattern), static_cast<const BYTE*>(pattern) + length);
    Swap16At(&data[4]);
    Swap16At(&data[6]);
    return Send(0x02, number, length, data.data());
}

BOOL CScanFunc::SendGammaPattern(BYTE number, DWORD length, const void* pattern) {
    if (pattern == nullptr || length < 8 || length > 0x8000) {
        return 0;
    }
    std::vector<BYTE> data(static_cast<const BYTE*>(pattern), static_cast<const BYTE*>(pattern) + length);
    Swap16At(&data[4]);
    Swap16At(&data[6]);
    const BOOL ok = Send(0x03, number, length, data.data());
    // Cached only after the device accepted the pattern, unlike SendLut2, which caches before it
    // sends. Numbers from 4 up are sent but have no cache slot.
    if (ok && number < 4) {
        // Cleared first so that a shorter pattern does not keep the tail of the previous one; a
        // longer one is cut to the slot. The cached copy is the big-endian form that was sent.
        std::memset(gammaCache_[number], 0, kGammaCacheBytes);
        std::memcpy(gammaCache_[number], data.data(), std::min<DWORD>(length, kGammaCacheBytes));
        gammaValid_[number] = 1;
    }
    return ok;
}

// The last swapped word occupies bytes 15 and 16, hence the minimum length of 17.
BOOL CScanFunc::SendEndorserPattern(BYTE number, DWORD length, const void* pattern) {
    if (pattern == nullptr || length < 17 || length > 0x8000) {
        return 0;
    }
    std::vector<BYTE> data(static_cast<const BYTE*>(pattern), static_cast<const BYTE*>(pattern) + length);
    Swap32At(&data[2]);
    Swap32At(&data[6]);
    Swap16At(&data[15]);
    return Send(0x90, number, length, data.data());
}

BOOL CScanFunc::SetEndorser(const BYTE* record) {
    if (record == nullptr) {
        return 0;
    }
    WORD control;
    std::memcpy(&control, record, 2);
    BYTE data[6] = {};
    ScanFuncPutBe16(data, control);
    DWORD length;
    // Bit 0x2000 of the control word selects a 32-bit counter, and the record must then hold 6
    // bytes instead of 4. Control 0x2001 with counter 70000 is sent as 20 01 00 01 11 70.
    if (control & 0x2000) {
        DWORD counter;
        std::memcpy(&counter, record + 2, 4);
        ScanFuncPutBe32(data + 2, counter);
        length = 6;
    } else {
        WORD counter;
        std::memcpy(&counter, record + 2, 2);
        ScanFuncPutBe16(data + 2, counter);
        length = 4;
    }
    ScsiCommand c;
    c.cdbLength = 10;
    c.cdb[0] = scsi::kEndorser;
    c.cdb[1] = LunBits();
    // The length is 4 or 6, so the low byte of the CDB length field is enough.
    c.cdb[8] = static_cast<BYTE>(length);
    c.direction = scsi::kDirOut;
    c.length = length;
    c.out = data;
    c.endorserTrace = true;
    return Execute(c);
}

BOOL CScanFunc::SendOverScanSize(WORD first, WORD second) {
    BYTE data[4];
    ScanFuncPutBe16(data, first);
    ScanFuncPutBe16(data + 2, second);
    return Send(0x96, 1, 4, data);
}

// Same payload as SendOverScanSize, but under data type 0x95 instead of 0x96.
BOOL CScanFunc::SendOverScanSize2(WORD first, WORD second) {
    BYTE data[4];
    ScanFuncPutBe16(data, first);
    ScanFuncPutBe16(data + 2, second);
    return Send(0x95, 1, 4, data);
}

BOOL CScanFunc::ModeSelectAutoSizeDetect(const int b[12]) {
    const ScannerTableEntry* m = tamorcap::CurrentModel();
    BYTE p[6] = {};  // bytes 6..11
    tamorcap::BuildAutoSizePage(b, *m, p);
    // Settings for detections the model lacks are zeroed after the page is built, so a caller may
    // ask for them without harm. A mask of 0x09 keeps p[0] and p[2] and clears p[1] and p[3].
    const DWORD mask = m->AutoDetectMask;
    if (!(mask & 0x01)) p[0] = 0;
    if (!(mask & 0x02)) p[1] = 0;
    if (!(mask & 0x08)) p[2] = 0;
    // Either of the two mask bits keeps this byte, whereas ModeSelectAutoDeskew tests 0x04 alone.
    if (!(mask & 0x44)) p[3] = 0;
    return ModeSelect(0x3C, 12, p);
}

BOOL CScanFunc::ModeSelectPrePick(BYTE value) {
    const BYTE p[6] = {value};
    return ModeSelect(0x33, 12, p);
}

// Sends page 0x3C just as ModeSelectAutoSizeDetect does. Each call carries the whole page body,
// not a change to it, so the two do not merge their settings.
BOOL CScanFunc::ModeSelectAutoDeskew(const int a[8]) {
    BYTE p[6] = {};
    tamorcap::BuildAutoDeskewPage(a, p);
    const DWORD mask = tamorcap::CurrentModel()->AutoDetectMask;
    if (!(mask & 0x01)) p[0] = 0;
    if (!(mask & 0x02)) p[1] = 0;
    if (!(mask & 0x08)) p[2] = 0;
    if (!(mask & 0x04)) p[3] = 0;
    return ModeSelect(0x3C, 12, p);
}

// Talks to the transport directly rather than through Execute, because a bus device reset is an
// ASPI request of its own and has no CDB. It therefore does its own tracing and releases the
// request itself.
BOOL CScanFunc::ResetDevice() {
    CASPI* t = transport_;
    if (t == nullptr) {
        return 0;
    }
    plat::aspi::SRB_BusDeviceReset request{};
    request.SRB_Cmd = plat::aspi::SC_RESET_DEV;
    request.SRB_HaId = hostAdapter_;
    request.SRB_Target = target_;
    FileTraceCommand(&g_FileTrace, &request);
    EvtTraceCommand(&g_EvtTrace, &request);
    const WORD done = t->ExecSrb(&request);
    t->ReleaseSrb(t->GetCurrentSrb(0));
    // The three-second pause comes before the outcome is looked at, so a failed reset waits as
    // well.
    t->Sleep(3000);
    EvtTraceEnd(&g_EvtTrace, done != 1);
    // ASPI reports a request that completed without error as status 1.
    if (done != 1) {
        t->SetLastResult(kTransportFailed);
        return 0;
    }
    // The return value of TestUnitReady decides here; the ready flag is not looked at.
    for (int tries = 0;; ++tries) {
        BOOL ready = 0;
        if (TestUnitReady(&ready)) {
            break;
        }
        // Sense key 6 is UNIT ATTENTION, which a SCSI device reports after a reset, so it means
        // "ask again" and not "failed". Any other error ends the wait at once. With 240 tries the
        // loop sleeps at most 239 times, just under two minutes.
        const bool unitAttention = t->LastResult() == kTransportCheckCondition && (LastSenseByte() & 0x0F) == 6;
        if (!unitAttention || tries + 1 >= kMaxResetReadyTries) {
            return 0;
        }
        t->Sleep(500);
    }
    // Overwrites the check condition that the unit attention polls may have left as the last
    // result.
    t->SetLastResult(kTransportDone);
    return 1;
}

DWORD CScanFunc::ReadChunkLimit() const {
    // Reads are cut to the size of an image data slot.
    const DWORD limit = transport_ != nullptr ? transport_->DataSize(kDataSlotImage1) : 0;
    // The fallback also keeps the limit from being 0, which would make ReadImageData ask for empty
    // chunks and never advance.
    return limit != 0 ? limit : 0x8000;
}

// Returns the number of bytes read, or -1. With out set, data lands in the caller's buffer; with
// out null it stays in the transport's slot buffer. The read phase links two calls: a null-out
// call in phase 1 fetches four bytes into heldHead_ and moves to phase 2, and the next call with a
// buffer delivers those bytes first and returns to phase 0.
int32_t CScanFunc::ReadImageData(int side, void* out, DWORD length, BOOL invert) {
    CASPI* t = transport_;
    if (t == nullptr) {
        return -1;
    }
    int slot = kDataSlotImage1;
    const WORD qualifier = tamorcap::ImageReadQualifier(side, &slot);
    const DWORD limit = ReadChunkLimit();
    BYTE* dst = static_cast<BYTE*>(out);
    DWORD total = 0;
    while (total < length) {
        // With a limit of 32768, a length of 70000 is read as 32768, 32768 and 4464 bytes.
        DWORD chunk = std::min(limit, length - total);
        DWORD residue = 0;
        BOOL ok;
        if (dst != nullptr) {
            // These bytes have already been taken from the device and would not come again, so
            // they are copied in without a Read. Resetting the phase makes this happen once.
            if (t->GetReadPhase() == 2) {
                const DWORD n = std::min<DWORD>(4, length - total);
                std::memcpy(dst + total, heldHead_, n);
                t->SetReadPhase(0);
                total += n;
                continue;
            }
            // The device's reply goes straight into the caller's buffer.
            t->SetDataSlot(dst + total, kDataSlotLent);
            ok = Read(0x00, qualifier, chunk, nullptr, kDataSlotLent, &residue, invert);
            // The slot is detached right after the read, so the transport does not keep a pointer
            // into memory the caller may free.
            t->SetDataSlot(nullptr, kDataSlotLent);
        } else {
            // The data stays in the transport's slot buffer at the running offset.
            BYTE* base = t->DataBuffer(slot);
            // The slot buffer is not enlarged. With a 32768-byte slot and a length of 40000, the
            // first chunk fits, the second would overrun, and the call returns 32768 with the
            // no-memory result set.
            if (base == nullptr || total + chunk > t->DataSize(slot)) {
                t->SetLastResult(kTransportNoMemory);
                return static_cast<int32_t>(total);
            }
            // Asks for four bytes whatever the length, and returns straight after success. If the
            // read fails the phase stays 1, and control drops to the shared error handling below.
            if (t->GetReadPhase() == 1) {
                ok = Read(0x00, qualifier, 4, heldHead_, kDataSlotReply, &residue, invert);
                if (ok) {
                    t->SetReadPhase(2);
                    return static_cast<int32_t>(4 - residue);
                }
            } else {
                t->SetDataSlot(base + total, kDataSlotLent);
                ok = Read(0x00, qualifier, chunk, nullptr, kDataSlotLent, &residue, invert);
                t->SetDataSlot(nullptr, kDataSlotLent);
            }
        }
        if (!ok) {
            // Sense key 3 is MEDIUM ERROR. Only that error, with an additional sense word other
            // than 0x1380 and without the setting that keeps the bytes, gives -1. Other failures
            // return the bytes gathered so far, possibly 0, so a caller must look at the
            // transport's last result to tell them from the end of the data.
            const bool mediumError = (LastSenseByte() & 0x0F) == 3 && LastAscWord() != 0x1380;
            return mediumError && !tamorcap::FailedReadKeepsBytes() ? -1 : static_cast<int32_t>(total);
        }
        if (residue != 0) {
            // The residue is the part that did not arrive: 768 left of a 32768 chunk means 32000
            // new bytes. A chunk that brought nothing at all ends the read whatever the setting,
            // so the loop cannot spin in place.
            if (residue < chunk && tamorcap::ContinueAfterShortBlock(residue)) {
                total += chunk - residue;
                continue;
            }
            return static_cast<int32_t>(total + chunk - residue);
        }
        total += chunk;
    }
    return static_cast<int32_t>(total);
}

// Stricter than ReadImageData: a failed read gives -1 and no partial count. Each request asks for
// everything that remains, without the chunk limit, so a full reply ends the loop and so does a
// short one.
int32_t CScanFunc::ReadImageHandle(BOOL front, void* handle, DWORD length) {
    CASPI* t = transport_;
    if (t == nullptr) {
        return -1;
    }
    const WORD qualifier = front ? 0 : 0x80;
    auto* base = static_cast<BYTE*>(plat::GlobalLock(handle));
    if (base == nullptr) {
        t->SetLastResult(kTransportNoMemory);
        return -1;
    }
    // Never read past the block the caller handed over.
    length = static_cast<DWORD>(std::min<SIZE_T>(length, plat::GlobalSize(handle)));
    // Inversion comes from the library settings here, while ReadImageData takes it from its
    // caller.
    const bool invert = tamorcap::Settings().readReverse != 0;
    DWORD total = 0;
    int32_t result = 0;
    while (total < length) {
        const DWORD chunk = length - total;
        DWORD residue = 0;
        t->SetDataSlot(base + total, kDataSlotLent);
        const BOOL ok = Read(0x00, qualifier, chunk, nullptr, kDataSlotLent, &residue, invert);
        if (!ok) {
            result = -1;
            break;
        }
        total += chunk - residue;
        if (residue != 0) {
            break;
        }
    }
    // Also reached after a failed read. The slot must let go of the pointer before the block is
    // unlocked, because the address is not guaranteed afterwards.
    t->SetDataSlot(nullptr, kDataSlotLent);
    plat::GlobalUnlock(handle);
    return result < 0 ? -1 : static_cast<int32_t>(total);
}

// Returns 0 when the device is ready and 4 otherwise, the reverse of the BOOL methods around it.
// The argument is ignored.
int CScanFunc::CheckDeviceReady(int) {
    BOOL ready = 0;
    return TestUnitReady(&ready) ? 0 : 4;
}

WORD CScanFunc::PageInfoQualifier(BOOL back) const {
    // The window identifier of multi-image reads comes from the scan
    // interface object of the scan sequence; without one the side decides.
    return back ? 0x80 : 0;
}

// The residue is dropped, so a short reply is not reported to the caller. Methods that read into a
// record or a local array clear it first, so that missing fields read as 0.
BOOL CScanFunc::ReadPageInfo(WORD qualifier, DWORD length, BYTE* out) {
    DWORD residue = 0;
    return Read(0x80, qualifier, length, out, kDataSlotReply, &residue, 0);
}

BOOL CScanFunc::GetPageInfo(CSCPixelInfo16* record) {
    if (record == nullptr) {
        return 0;
    }
    std::memset(record->data, 0, sizeof record->data);
    return ReadPageInfo(PageInfoQualifier(backOnly), 16, record->data);
}

BOOL CScanFunc::GetReadInfo2(DWORD* first, DWORD* second, BOOL back) {
    BYTE r[16] = {};
    if (!ReadPageInfo(PageInfoQualifier(back), 16, r)) {
        return 0;
    }
    if (first) *first = Be32(r);
    // The value at offset 12 wins when it is not zero; otherwise the one at offset 4 is used.
    // Words of 0 and 2200 at those offsets give 2200.
    if (second) *second = Be32(r + 12) != 0 ? Be32(r + 12) : Be32(r + 4);
    return 1;
}

BOOL CScanFunc::GetReadInfo(DWORD* first, DWORD* second) { return GetReadInfo2(first, second, backOnly); }

// Chooses the qualifier from its own argument, ignoring backOnly and without asking
// PageInfoQualifier.
BOOL CScanFunc::GetPageInfoSide(CSCPixelInfo16* record, BOOL back) {
    if (record == nullptr) {
        return 0;
    }
    std::memset(record->data, 0, sizeof record->data);
    return ReadPageInfo(back ? 0x80 : 0, 16, record->data);
}

// Reads the same 16-byte record as GetReadInfo2 but takes the words at offsets 8 and 12, with no
// fallback for a zero.
BOOL CScanFunc::GetReadSize(DWORD* first, DWORD* second, BOOL back) {
    BYTE r[16] = {};
    if (!ReadPageInfo(PageInfoQualifier(back), 16, r)) {
        return 0;
    }
    if (first) *first = Be32(r + 8);
    if (second) *second = Be32(r + 12);
    return 1;
}

BOOL CScanFunc::GetReadSize2(DWORD* first, DWORD* second) { return GetReadSize(first, second, backOnly); }

BOOL CScanFunc::GetReadInfoAfter(DWORD* a, DWORD* b, DWORD* c, DWORD* d, BYTE* byte16, BOOL back) {
    BYTE r[32] = {};
    // The length depends on the settings and must not exceed the 32 bytes of r. If fewer than 17
    // bytes are asked for, byte16 comes out as 0.
    if (!ReadPageInfo(PageInfoQualifier(back), static_cast<WORD>(tamorcap::AfterPageInfoLength()), r)) {
        return 0;
    }
    if (a) *a = Be32(r);
    if (b) *b = Be32(r + 4);
    if (c) *c = Be32(r + 8);
    if (d) *d = Be32(r + 12);
    if (byte16) *byte16 = r[16];
    return 1;
}

BOOL CScanFunc::GetReadInfoEx(WORD qualifier, DWORD* a, DWORD* b, DWORD* c, DWORD* d, DWORD length, void* buffer) {
    BYTE local[32] = {};
    // A caller's buffer receives the raw reply and is also decoded from, so it ends up holding
    // big-endian data. Without one, length is ignored and 32 bytes are read. For a length of 10, a
    // and b are decoded, while c would need bytes 8 to 11 and gives 0.
    BYTE* r = buffer != nullptr ? static_cast<BYTE*>(buffer) : local;
    const DWORD n = buffer != nullptr ? length : sizeof local;
    if (!ReadPageInfo(qualifier, n, r)) {
        return 0;
    }
    // Values beyond a short reply read as 0.
    auto at = [&](DWORD off) { return off + 4 <= n ? Be32(r + off) : 0u; };
    if (a) *a = at(0);
    if (b) *b = at(4);
    if (c) *c = at(8);
    if (d) *d = at(12);
    return 1;
}

BOOL CScanFunc::ReadPaperSize(DWORD* a, DWORD* b, DWORD* c, BOOL back) {
    BYTE r[8] = {};
    DWORD residue = 0;
    if (!Read(0x81, back ? 0x80 : 0, 8, r, kDataSlotReply, &residue, 0)) {
        return 0;
    }
    // The outputs do not follow the order of the reply: a comes from byte 3, b from byte 2 and c
    // from byte 4.
    if (a) *a = r[3];
    if (b) *b = r[2];
    if (c) *c = r[4];
    return 1;
}

// Polls until all wanted bits of the first status byte are set, and leaves the latest reply in
// buffer. A timeout and a failed read both return 0.
BOOL CScanFunc::WaitStatusBits(int mode, void* buffer, DWORD length) {
    if (buffer == nullptr || length == 0) {
        return 0;
    }
    // Mode 1 waits for 0x80, mode 3 for both bits, and any other mode for 0x08. In mode 3 a status
    // of 0x80 alone keeps the loop going.
    const BYTE want = mode == 1 ? 0x80 : mode == 3 ? 0x88 : 0x08;
    for (int tries = 0; tries < kMaxStatusPolls; ++tries) {
        DWORD residue = 0;
        if (!Read(0x82, 0, length, buffer, kDataSlotReply, &residue, 0)) {
            return 0;
        }
        if ((static_cast<BYTE*>(buffer)[0] & want) == want) {
            return 1;
        }
        TransportSleep(100);
    }
    return 0;
}

BOOL CScanFunc::ModeSelectJobSeparation(BOOL flag) {
    const BYTE p[6] = {static_cast<BYTE>(flag ? 0x80 : 0)};
    return ModeSelect(0x3E, 12, p);
}

BOOL CScanFunc::ModeSelectPageGuideColor(BYTE value) {
    const BYTE p[6] = {value};
    return ModeSelect(0x37, 12, p);
}

// c goes to byte 9 of the parameter list; byte 8 stays 0.
BOOL CScanFunc::ModeSelectDoubleFeed(BYTE a, BYTE b, BYTE c) {
    const BYTE p[6] = {a, b, 0, c};
    return ModeSelect(0x38, 12, p);
}

// The two words are copied in host byte order, without a swap. A null pointer sends an all-zero
// page instead of failing.
BOOL CScanFunc::ModeSelectDropOutColor(const DWORD words[2]) {
    BYTE p[8] = {};
    if (words != nullptr) {
        std::memcpy(p, words, 8);
    }
    return ModeSelect(0x39, 14, p);
}

namespace {
// Parameter names count from the start of the mode parameter list, while p starts at its byte 6,
// so byte10 goes to p[4]. The caller must pass a zeroed buffer, as p[5] is not written.
void Page3A(BYTE* p, BYTE byte6, BYTE byte7, WORD value, BYTE byte10) {
    p[0] = byte6;
    p[1] = byte7;
    ScanFuncPutBe16(p + 2, value);
    p[4] = byte10;
}
}  // namespace

BOOL CScanFunc::ModeSelectBufferRead(BOOL flag, WORD value, BYTE byte7, BYTE byte10) {
    BYTE p[6] = {};
    Page3A(p, flag ? 0xC0 : 0x80, byte7, value, byte10);
    return ModeSelect(0x3A, 12, p);
}

BOOL CScanFunc::ModeSelectLampTimer(BYTE value) {
    const BYTE p[6] = {value};
    return ModeSelect(0x3D, 12, p);
}

// Packs the five flags from the top bit down, using only bit 0 of each: 1, 0, 1, 0, 0 gives 0xA0.
BOOL CScanFunc::ModeSelectDataStatistic(const DataStatisticRecord* r) {
    if (r == nullptr) {
        return 0;
    }
    BYTE p[6] = {};
    for (int i = 0; i < 5; ++i) {
        if (r->flags[i] & 1) {
            p[0] = static_cast<BYTE>(p[0] | (0x80 >> i));
        }
    }
    ScanFuncPutBe16(p + 2, r->value1);
    ScanFuncPutBe16(p + 4, r->value2);
    return ModeSelect(0x3B, 12, p);
}

BOOL CScanFunc::ModeSelectSleepMode(BYTE value) {
    const BYTE p[6] = {value};
    return ModeSelect(0x34, 12, p);
}

BOOL CScanFunc::ModeSelectInterlaceRead(BYTE value, int kind) {
    // Kinds other than 1 and 2 send 0 in the second byte.
    const BYTE p[6] = {value, static_cast<BYTE>(kind == 1 ? 0x80 : kind == 2 ? 0x81 : 0)};
    return ModeSelect(0x35, 12, p);
}

BOOL CScanFunc::ModeSelectPage32(BYTE value) {
    const BYTE p[6] = {value};
    return ModeSelect(0x32, 12, p);
}

// The body is 16 bytes long, hence the list length of 22. The parameter names give list positions,
// so b8 lands in p[2].
BOOL CScanFunc::ModeSelectPage2E(BOOL flag, BYTE b8, BYTE b10, BYTE b11) {
    BYTE p[16] = {};
    p[0] = flag ? 1 : 0;
    p[2] = b8;
    p[4] = b10;
    p[5] = b11;
    return ModeSelect(0x2E, 22, p);
}

BOOL CScanFunc::ModeSelectPage2F(BOOL flag) {
    const BYTE p[6] = {static_cast<BYTE>(flag ? 1 : 0)};
    return ModeSelect(0x2F, 12, p, false);
}

// Page 0x3A is shared with ModeSelectBufferRead and ModeSelectHighQualityPrint. Each of them sends
// a complete body, so a call also sets the fields the other two use.
BOOL CScanFunc::ModeSelectSynchronousEjection(BYTE byte10, WORD value, BYTE byte7) {
    BYTE p[6] = {};
    Page3A(p, 0x80, byte7, value, byte10);
    return ModeSelect(0x3A, 12, p);
}

BOOL CScanFunc::ModeSelectHighQualityPrint(BYTE byte10, WORD value, BYTE byte7, int kind) {
    BYTE p[6] = {};
    Page3A(p, kind == 1 ? 0xC0 : 0x80, byte7, value, byte10);
    return ModeSelect(0x3A, 12, p);
}

BOOL CScanFunc::ModeSelectDrvFuncConfirm(BYTE value) {
    const BYTE p[6] = {value};
    return ModeSelect(0x2D, 12, p);
}

// The byte sent is the inverse of flag: nonzero sends 0 and zero sends 1. SendPowerControl does
// not invert.
BOOL CScanFunc::ModeSelectPowerControl(BOOL flag) {
    const BYTE p[6] = {static_cast<BYTE>(flag == 0 ? 1 : 0)};
    return ModeSelect(0x2C, 12, p);
}

// Carries a single byte, 0x80 or 0, in a SEND of data type 0xA3 rather than in a mode page.
BOOL CScanFunc::SendPowerControl(BOOL flag) {
    const BYTE data = flag ? 0x80 : 0;
    ScsiCommand c;
    c.cdbLength = 10;
    c.cdb[0] = scsi::kSend;
    c.cdb[1] = LunBits();
    c.cdb[2] = 0xA3;
    c.cdb[8] = 1;
    c.direction = scsi::kDirOut;
    c.length = 1;
    c.out = &data;
    c.sleepOnBusy = false;
    return Execute(c);
}

BOOL CScanFunc::ModeSelectPage29() {
    const BYTE p[6] = {0x01};
    return ModeSelect(0x29, 12, p);
}

BOOL CScanFunc::ModeSelectPage2A(int setting) {
    // Settings other than 0 and 1 all send 0xE1.
    const BYTE p[6] = {static_cast<BYTE>(setting == 0 ? 0 : setting == 1 ? 0x80 : 0xE1)};
    return ModeSelect(0x2A, 12, p);
}

BOOL CScanFunc::ModeSelectPage2B(BOOL flag, DWORD value24) {
    BYTE p[16] = {};
    p[2] = flag ? 0xC0 : 0x80;
    // Only the low 24 bits of value24 are sent, high byte first: 0x012345 goes out as 01 23 45.
    p[3] = static_cast<BYTE>(value24 >> 16);
    p[4] = static_cast<BYTE>(value24 >> 8);
    p[5] = static_cast<BYTE>(value24);
    return ModeSelect(0x2B, 22, p);
}

// ---- EEPROM, counters and maintenance diagnostics

BOOL CScanFunc::RefreshEepromBlock(const char readName[17]) {
    // Read into a local block first, so a failed command leaves the held copy, its valid flag and
    // the option byte as they were.
    BYTE block[kEepromBlockBytes];
    if (!Diagnostic(readName, nullptr, 0, block, sizeof block)) {
        return 0;
    }
    std::memcpy(eeprom_, block, sizeof eeprom_);
    eepromValid_ = 1;
    // The option byte sits at 210 (0xD2) on models with 0x2000 and at 18 (0x12) on the others.
    eepromOption_ = (Maint() & 0x2000) ? eeprom_[210] : eeprom_[18];
    return 1;
}

BOOL CScanFunc::ReadEEPROM(BOOL* flag) {
    const DWORD m = Maint();
    // The order of the tests matters when a model has several flags: 0x10 wins over 0x2000, which
    // wins over 0x20.
    const char* name = (m & 0x10) ? kE2tRed : (m & 0x2000) ? kE2tRedW : (m & 0x20) ? kH3tRed : nullptr;
    if (name == nullptr) {
        return 0;
    }
    // The device is asked only while no block is held; later calls answer from the held option
    // byte.
    if (!eepromValid_ && !RefreshEepromBlock(name)) {
        return 0;
    }
    if (flag != nullptr) {
        *flag = (m & 0x2000) ? ((eepromOption_ >> 1) & 1) : ((eepromOption_ >> 7) & 1);
    }
    return 1;
}

// Needs a block held from an earlier read and returns 0 without one, because the option byte is
// written whole and its other bits must be carried over. With option byte 0x05, setting the flag
// writes 0x85 in the one-byte layout.
BOOL CScanFunc::WriteEEPROM(BOOL flag, BOOL commit) {
    const DWORD m = Maint();
    if (!eepromValid_) {
        return 0;
    }
    BOOL ok;
    if (m & 0x10) {
        // Address, count 1, the option byte and one pad byte: 20 bytes in all.
        const BYTE p[4] = {0x12, 1, static_cast<BYTE>(flag ? (eepromOption_ | 0x80) : (eepromOption_ & 0x7F)), 0};
        ok = Diagnostic(kE2tWrt, p, sizeof p);
    } else if (m & 0x2000) {
        // The 16-bit layout: address 0x00D2, count 0x0001, then the option byte, where the flag is
        // bit 0x02 and not 0x80.
        const BYTE p[5] = {0x00, 0xD2, 0x00, 0x01,
                           static_cast<BYTE>(flag ? (eepromOption_ | 0x02) : (eepromOption_ & ~0x02))};
        ok = Diagnostic(kE2tWrtW, p, sizeof p);
    } else if (m & 0x20) {
        // This layout rewrites the start of the block: address 0, count 0x13 (19), the 18 held
        // bytes and then the option byte at 18. That makes 2 + 19 = 21 bytes.
        BYTE p[21] = {0x00, 0x13};
        std::memcpy(p + 2, eeprom_, 18);
        p[20] = static_cast<BYTE>(flag ? (eepromOption_ | 0x80) : (eepromOption_ & 0x7F));
        ok = Diagnostic(kH3tWrt, p, sizeof p);
    } else {
        return 0;
    }
    // Sent only after a successful write, and only for a commit of exactly 1; other nonzero values
    // do not trigger it.
    if (ok && commit == 1) {
        ok = Diagnostic(kE2pWrt, nullptr, 0);
    }
    return ok;
}

// Clears the chosen fields in a fixed order: D, A, B, C, then ink life. The first failure stops
// the rest and skips the final command, but clears already sent are not undone.
BOOL CScanFunc::ReadWriteEEPROMBlock(BOOL clearA, BOOL clearB, BOOL clearC, DWORD inkLifeBits, BOOL clearD,
                                     BOOL commit) {
    const DWORD m = Maint();
    const char* readName;
    const char* writeName;
    if (m & 0x10) {
        readName = kE2tRed, writeName = kE2tWrt;
    } else if (m & 0x20) {
        readName = kH3tRed, writeName = kH3tWrt;
    } else if (m & 0x20000) {
        readName = kE2tRedW, writeName = kE2tWrtW;
    } else if (m & 0x04) {
        readName = kE2tRed, writeName = kE2tWrt;
    } else if (m & 0x2000) {
        readName = kE2tRedW, writeName = kE2tWrtW;
    } else {
        return 0;
    }
    // Compares addresses, not text. Models that do not use the H3T names get the final write
    // command whatever the caller passed in commit.
    if (writeName != kH3tWrt) {
        commit = 1;
    }
    RefreshEepromBlock(readName);
    if (!eepromValid_) {
        return 0;
    }
    BOOL ok = 1;
    // Zero bytes at an address in the one-byte or the 16-bit layout.
    auto clear8 = [&](BYTE address, BYTE count) {
        // The zero bytes come from the initializer, and there is room for four at most.
        // clear8(0x3C, 2) sends 3C 02 00 00.
        BYTE p[2 + 4] = {address, count};
        return Diagnostic(writeName, p, static_cast<WORD>(2 + count));
    };
    auto clear16 = [&](WORD address, WORD count) {
        // The same with two-byte fields: clear16(0x0194, 4) sends 01 94 00 04 and four zeros,
        // filling the array.
        BYTE p[4 + 4] = {};
        ScanFuncPutBe16(p, address);
        ScanFuncPutBe16(p + 2, count);
        return Diagnostic(writeName, p, static_cast<WORD>(4 + count));
    };
    if (ok && clearD) {
        ok = (m & 0x2000) ? clear16(0x003C, 2) : (m & 0x20000) ? clear16(0x0194, 4) : clear8(0x3C, 2);
    }
    if (ok && clearA) {
        // With flag 0x200 and without 0x2000 nothing is sent and ok stays 1, because on those
        // models address 0x7C belongs to clearC below.
        if (m & 0x2000) ok = clear16(0x0040, 2);
        else if (!(m & 0x200)) ok = clear8(0x7C, 2);
    }
    if (ok && clearB) {
        // A model with none of these flags skips the field, and that counts as success.
        if (m & 0x2000) ok = clear16(0x003E, 2);
        else if (m & 0x20000) ok = clear16(0x0190, 4);
        else if (m & 0x4000) ok = clear8(0x7C, 2);
        else if (m & 0x200) ok = clear8(0x3E, 2);
    }
    if (ok && clearC) {
        if (m & 0x2000) ok = clear16(0x0046, 2);
        else if (m & 0x200) ok = clear8(0x7C, 2);
    }
    if (ok && inkLifeBits != 0) {
        // Models with 0x2000 have two counters, chosen by bits 0 and 1 of inkLifeBits; on the
        // others any nonzero value clears the single one. Each clear is followed by a GET command
        // whose answer is not fetched, and which is skipped if the clear failed.
        if (m & 0x2000) {
            if (ok && (inkLifeBits & 1)) {
                ok = Diagnostic("CLEAR INK-LIFE 1", nullptr, 0) && Diagnostic("GET IMP-LIFE 1  ", nullptr, 0);
            }
            if (ok && (inkLifeBits & 2)) {
                ok = Diagnostic("CLEAR INK-LIFE 2", nullptr, 0) && Diagnostic("GET IMP-LIFE 2  ", nullptr, 0);
            }
        } else {
            ok = Diagnostic("CLEAR INK-LIFE  ", nullptr, 0) && Diagnostic("GET IMP-LIFE    ", nullptr, 0);
        }
    }
    if (ok && commit == 1) {
        ok = Diagnostic(kE2pWrt, nullptr, 0);
    }
    return ok;
}

BOOL CScanFunc::CommitEEPROM(BOOL flag, BOOL commit) {
    const DWORD m = Maint();
    // Both flags, 0x80 and 0x04, must be present; one alone is refused.
    if ((m & 0x84) != 0x84) {
        return 0;
    }
    // Address 0x34, count 1, the value and a pad byte. The sense is inverted: a set flag writes
    // 0x00 and a clear one 0x80.
    const BYTE p[4] = {0x34, 1, static_cast<BYTE>(flag ? 0x00 : 0x80), 0};
    BOOL ok = Diagnostic(kE2tWrt, p, sizeof p);
    if (ok && commit == 1) {
        ok = Diagnostic(kE2pWrt, nullptr, 0);
    }
    return ok;
}

BOOL CScanFunc::GetPageInfoValues(DWORD* first, DWORD* second, DWORD* third) {
    BYTE r[16] = {};
    if (!ReadPageInfo(0, 16, r)) {
        return 0;
    }
    if (first) *first = Be32(r);
    if (second) *second = Be32(r + 4);
    // A 16-bit value that straddles the word boundaries of the record: bytes 13 and 14 of 04 B0
    // give 1200.
    if (third) *third = static_cast<DWORD>((r[13] << 8) | r[14]);
    return 1;
}

BOOL CScanFunc::SendLut(const BYTE* table, int inputBits, BYTE format) { return SendLut2(table, inputBits, format, 0); }

BOOL CScanFunc::SendLut2(const BYTE* table, int inputBits, BYTE format, WORD number) {
    if (table == nullptr) {
        return 0;
    }
    // Ten header bytes plus the table: 256 or 768 bytes for 8-bit input, 2048 or 6144 otherwise,
    // where the larger size applies to formats other than 16. The caller's table must hold that
    // many bytes, as it has no length of its own.
    const DWORD total = inputBits == 8 ? (format == 16 ? 266 : 778) : (format == 16 ? 2058 : 6154);
    // Sized for the cache and not for the transfer, so a short table is cached with a zero tail
    // and only total bytes are sent.
    std::vector<BYTE> block(kToneTableCacheBytes, 0);
    block[2] = format;
    block[4] = 0x01;
    block[6] = 0x01;
    std::memcpy(block.data() + 10, table, total - 10);
    // The cache shows the last attempt, sent or not.
    if (number < 2) {
        std::memcpy(toneCache_[number], block.data(), kToneTableCacheBytes);
        toneValid_[number] = 1;
    }
    return SendQualified(0x83, number, total, block.data());
}

// Sends the block as it stands, with no diagnostic name put in front of it, unlike the methods
// that go through Diagnostic.
BOOL CScanFunc::SetFirstReadDate(const void* block, WORD length) {
    ScsiCommand c;
    c.cdb[0] = scsi::kSendDiagnostic;
    c.cdb[1] = LunBits();
    ScanFuncPutBe16(&c.cdb[3], length);
    c.cdb[5] = control_;
    c.direction = scsi::kDirOut;
    c.length = block != nullptr ? length : 0;
    c.out = block;
    c.timeout = scsi::kTimeoutDefault;
    c.sleepOnBusy = false;
    return Execute(c);
}

// Reads from the device each time and neither uses nor updates the held block. It tests 0x6000
// first, so the order differs from ReadEEPROM.
BOOL CScanFunc::ReadEEPROM2(void* out, WORD length) {
    const DWORD m = Maint();
    const char* name = (m & 0x6000) ? kE2tRedW : (m & 0x14) ? kE2tRed : (m & 0x20) ? kH3tRed : nullptr;
    if (name == nullptr) {
        return 0;
    }
    return Diagnostic(name, nullptr, 0, out, length);
}

// count goes in as the number of bytes to write and comes back as the number written.
BOOL CScanFunc::WriteEEPROM2(const BYTE* data, DWORD* count) {
    if (data == nullptr || count == nullptr) {
        return 0;
    }
    const DWORD m = Maint();
    const DWORD want = *count;
    if ((m & 0x1000) || tamorcap::CurrentModel()->FamilyCode == 16) {
        DWORD written = 0;
        BOOL ok = 1;
        while (written < want) {
            // The count field is one byte, so a piece holds at most 255 bytes: 300 bytes go out as
            // 255 and 45. Each piece gets its own final write command, and a piece that fails is
            // left out of the returned count.
            const DWORD piece = std::min<DWORD>(255, want - written);
            BYTE p[2 + 255];
            p[0] = static_cast<BYTE>(written);
            p[1] = static_cast<BYTE>(piece);
            std::memcpy(p + 2, data + written, piece);
            ok = Diagnostic(kE2tWrt, p, static_cast<WORD>(2 + piece)) && Diagnostic(kE2pWrt, nullptr, 0);
            if (!ok) {
                break;
            }
            written += piece;
        }
        *count = written;
        return ok;
    }
    if (m & 0x2004) {
        // The whole block goes out in one command, which allows at most 32748 data bytes after the
        // four header bytes. It is all or nothing: count becomes want or 0.
        if (want > 0xFFFF || want + 4 > 0x8000 - 16) {
            *count = 0;
            return 0;
        }
        std::vector<BYTE> p(4 + want);
        ScanFuncPutBe16(p.data(), 0);
        ScanFuncPutBe16(p.data() + 2, want);
        std::memcpy(p.data() + 4, data, want);
        const BOOL ok = Diagnostic(kE2tWrtW, p.data(), static_cast<WORD>(p.size())) && Diagnostic(kE2pWrt, nullptr, 0);
        *count = ok ? want : 0;
        return ok;
    }
    *count = 0;
    return 0;
}

BOOL CScanFunc::GetDeviceName(char*) { return 1; }

// Both buffers need 12 bytes, enough for "-2147483648" and its terminator.
BOOL CScanFunc::FormatAddressText(int first, int second, char* text1, char* text2) {
    if (text1 != nullptr) std::snprintf(text1, 12, "%d", first);
    if (text2 != nullptr) std::snprintf(text2, 12, "%d", second);
    return 1;
}

BOOL CScanFunc::ReadCount(void* out, WORD length) {
    if (!(Maint() & 0x04)) {
        return 0;
    }
    return Diagnostic("READ COUNT      ", nullptr, 0, out, length);
}

BOOL CScanFunc::GetCachedLut(int number, BYTE* out) {
    if (number < 0 || number > 1) {
        return 0;
    }
    // The copy is made even when the slot is not valid, so the return value must be checked before
    // the data is used. out must hold a full slot.
    if (out != nullptr) {
        std::memcpy(out, toneCache_[number], kToneTableCacheBytes);
    }
    return toneValid_[number];
}

BOOL CScanFunc::GetCachedGamma(int number, BYTE* out) {
    if (number < 0 || number > 3) {
        return 0;
    }
    if (out != nullptr) {
        std::memcpy(out, gammaCache_[number], kGammaCacheBytes);
    }
    return gammaValid_[number];
}

// Only the flags are dropped and the table bytes stay. The return value is 0 on each call and does
// not signal failure.
BOOL CScanFunc::ClearLutCache() {
    toneValid_[0] = toneValid_[1] = 0;
    return 0;
}

BOOL CScanFunc::ClearGammaCache() {
    std::memset(gammaValid_, 0, sizeof gammaValid_);
    return 0;
}

BOOL CScanFunc::GetPixelSize(PixelSizeRequest* request, PixelSizeAnswer* out) {
    if (out != nullptr) {
        std::memset(out, 0, sizeof *out);
    }
    const WORD family = tamorcap::CurrentModel()->FamilyCode;
    // Families other than these send nothing and return 1 with a zeroed answer, so success does
    // not mean that sizes were delivered. For them a null request is accepted too.
    if (family != 13 && family != 14 && family != 15 && family != 17) {
        return 1;
    }
    if (request == nullptr || out == nullptr) {
        return 0;
    }
    // Built from the request in host order. Because the swapped words are stored back below, width
    // and height must be set again before the same request is used for another call.
    BYTE p[6];
    ScanFuncPutBe16(p, request->width);
    ScanFuncPutBe16(p + 2, request->height);
    p[4] = request->extra[0];
    p[5] = request->extra[1];
    // The caller's words are left big-endian, as the device saw them.
    std::memcpy(&request->width, p, 2);
    std::memcpy(&request->height, p + 2, 2);
    BYTE answer[20] = {};
    if (!Diagnostic("GET PIXEL SIZE  ", p, sizeof p, answer, sizeof answer)) {
        return 0;
    }
    out->byte0 = answer[0];
    out->value4 = Be32(answer + 4);
    out->value8 = Be32(answer + 8);
    out->value16 = Be32(answer + 16);
    return 1;
}

BOOL CScanFunc::GetDevLog(BYTE* out, DWORD length) {
    if (out == nullptr) {
        return 0;
    }
    const BYTE one = 1;
    BYTE answer[4] = {};
    if (!Diagnostic("GET DEV LOG LEN ", &one, 1, answer, sizeof answer)) {
        return 0;
    }
    // The device gives the log length as 16 bits, high byte first; it is capped at the caller's
    // buffer. The number of bytes delivered is not reported back.
    const DWORD total = std::min<DWORD>(static_cast<DWORD>((answer[0] << 8) | answer[1]), length);
    auto readPart = [&](DWORD offset, DWORD n) {
        BYTE p[5] = {1};
        ScanFuncPutBe16(p + 1, n);
        ScanFuncPutBe16(p + 3, offset);
        return Diagnostic("GET DEV LOG DAT ", p, sizeof p, out + offset, static_cast<WORD>(n));
    };
    // Reads from the end of the log towards the start, and the odd-sized piece comes last. For
    // 1300 bytes the pieces start at 788 and 276, then the first 276 bytes are read at offset 0.
    // An empty log sends no data command.
    DWORD end = total;
    while (end >= 512) {
        end -= 512;
        if (!readPart(end, 512)) {
            return 0;
        }
    }
    if (end != 0 && !readPart(0, end)) {
        return 0;
    }
    return 1;
}

// Only models 25 and 26 are polled, every 100 ms for about a minute, until both answer bytes are
// 0. The others just wait 200 ms and report success.
BOOL CScanFunc::GetMotorInfo() {
    const WORD model = tamorcap::CurrentModel()->ModelId;
    if (model != 25 && model != 26) {
        TransportSleep(200);
        return 1;
    }
    for (int tries = 0; tries < 600; ++tries) {
        // Starts as FF so that bytes the device does not fill in cannot pass for the zero answer
        // that ends the wait.
        BYTE answer[2] = {0xFF, 0xFF};
        if (!Diagnostic("GET MOTOR INFO  ", nullptr, 0, answer, sizeof answer)) {
            return 0;
        }
        if (answer[0] == 0 && answer[1] == 0) {
            return 1;
        }
        TransportSleep(100);
    }
    return 0;
}

BOOL CScanFunc::GetReadInfoAfterEx(DWORD* a, DWORD* b, DWORD* c, DWORD* d, DWORD* e, DWORD* f, BYTE* byte16,
                                   BOOL back) {
    BYTE r[32] = {};
    if (!ReadPageInfo(PageInfoQualifier(back), 32, r)) {
        return 0;
    }
    const DWORD vc = Be32(r + 8);
    const DWORD vd = Be32(r + 12);
    if (a) *a = Be32(r);
    if (b) *b = Be32(r + 4);
    if (c) *c = vc;
    if (d) *d = vd;
    if (byte16) *byte16 = r[16];
    // Without this function e and f repeat c and d, so callers can use them on any model. The
    // extended values sit at offsets 22 and 26 and end at byte 29, inside the 32 read.
    const bool extended = tamorcap::CurrentModelHasFunction(0x80000017);
    if (e) *e = extended ? Be32(r + 22) : vc;
    if (f) *f = extended ? Be32(r + 26) : vd;
    return 1;
}

// out must have room for length bytes; the same value goes into the CDB and the transfer length.
BOOL CScanFunc::GetHardwareStatus4(BYTE selector, BYTE subSelector, WORD length, void* out) {
    ScsiCommand c;
    c.cdbLength = 10;
    c.cdb[0] = scsi::kGetHardwareStatus4;
    c.cdb[2] = selector;
    c.cdb[3] = subSelector;
    ScanFuncPutBe16(&c.cdb[7], length);
    c.direction = scsi::kDirIn;
    c.length = length;
    c.in = out;
    return Execute(c);
}

BOOL CScanFunc::SwPanelDisable(int value, BOOL flag) {
    if (!tamorcap::CurrentModelHasFunction(0x8000003D) || !(Maint() & 0x2000)) {
        return 0;
    }
    // A negative value sends a single zero byte instead of the three-byte form.
    if (value < 0) {
        const BYTE zero = 0;
        return Diagnostic("SW PANEL DISABLE", &zero, 1);
    }
    // The value goes out low byte first, unlike the big-endian fields elsewhere here, and only its
    // low 16 bits are used: 300 with flag set is sent as FF 2C 01.
    const BYTE p[3] = {static_cast<BYTE>(flag ? 0xFF : 0x80), static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
    return Diagnostic("SW PANEL DISABLE", p, sizeof p);
}
