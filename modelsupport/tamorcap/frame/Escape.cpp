// SC_Escape: one export for the library settings, tone downloads and the
// single commands that have no export of their own. Codes that only store a
// value work without a device and take no mutex; codes that send a command
// take the command mutex around it (except the diagnostics that say so).
//
// The records with pointers are the structs of EscapeRecords.h.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/frame/EscapeRecords.h"
#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/frame/ModelIdentification.h"
#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "modelsupport/tamorcap/frame/ScExports.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/image/TempBuffer.h"
#include "modelsupport/tamorcap/scanif/ReadAhead.h"
#include "modelsupport/tamorcap/scanif/ScanIFAPI.h"
#include "modelsupport/tamorcap/scanif/ScanOptions.h"
#include "modelsupport/tamorcap/scanif/ScanState.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/scanner/ScanFuncForms.h"
#include "modelsupport/tamorcap/scanif/ReadPathForms.h"
#include "modelsupport/tamorcap/swparam/ToneTable.h"
#include "modelsupport/tamorcap/transport/Aspi32.h"

namespace tamorcap {
namespace {

constexpr WORD kDrainModel = 18;
constexpr size_t kDeviceNameBytes = 129;
constexpr size_t kPortNameBytes = 33;
constexpr DWORD kDeviceLogBytes = 1024;

// Copies the bytes out because record offsets such as 42 or 931 need not be aligned for T. The
// value is in host byte order, and the record must reach offset + sizeof(T).
template <typename T>
T At(const BYTE* r, size_t offset) {
    T v;
    std::memcpy(&v, r + offset, sizeof v);
    return v;
}
template <typename T>
void PutAt(BYTE* r, size_t offset, T v) {
    std::memcpy(r + offset, &v, sizeof v);
}
BYTE* PtrAt(const BYTE* r, size_t offset) { return At<BYTE*>(r, offset); }
// Taken from the struct so that it follows the pointer size: 4 with 4-byte pointers, 8 where
// pointers are 8 bytes wide and aligned to 8.
constexpr size_t kDataField = offsetof(EscapeLengthForm, data);

// Called after an operation returned false. If the last command left no error, kCommunication
// stands in, so the failure cannot be mistaken for 0.
ScError EscapeFailureOf(CScanFunc* s) {
    const ScError code = GetScErrorOfLastCommand(s);
    return code != sc::kOk ? code : sc::kCommunication;
}

// One operation under the command mutex.
template <typename Op>
ScError Framed(CScanFunc* s, Op op) {
    if (const ScError wait = WaitScMutex(); wait != sc::kOk) {
        return wait;
    }
    // The error is fetched before the release, while no other holder of the mutex can run a
    // command that replaces it.
    const ScError result = op() ? sc::kOk : EscapeFailureOf(s);
    ReleaseScMutex();
    return result;
}

// READ of a data type into a caller's buffer of any length.
BOOL ReadInto(CScanFunc* s, BYTE type, WORD qualifier, DWORD length, void* out) {
    // Lends the caller's buffer to the transport's data slot, which is why Read gets a null
    // destination. The slot belongs to the transport, so the command mutex must be held; the
    // callers do this through Framed. A missing transport or buffer gives 0 with no command sent.
    CASPI* t = s->Transport();
    if (t == nullptr || out == nullptr) {
        return 0;
    }
    DWORD residue = 0;
    t->SetDataSlot(static_cast<BYTE*>(out), kDataSlotLent);
    const BOOL ok = s->Read(type, qualifier, length, nullptr, kDataSlotLent, &residue, 0);
    // Cleared on failure too, so the transport does not keep a pointer to memory the caller may
    // free.
    t->SetDataSlot(nullptr, kDataSlotLent);
    return ok;
}

// Codes 5 and 22: a 256-level tone table from the tone form, sent as data
// type 0x81 with the record's qualifier.
ScError ToneDownload(CScanFunc* s, const BYTE* r, bool clippingForm) {
    // Maps the field inversely: 0 gives 100, 128 gives 100 - 50 = 50, 255 gives 0. Contrast is
    // scaled the same way.
    const int brightness = 100 - At<WORD>(r, 2) * 100 / 255;
    const int contrast = 100 - At<WORD>(r, 4) * 100 / 255;
    const int highlight = r[6], shadow = r[8];
    const WORD gammaField = At<WORD>(r, 10);
    // Code 22 takes the full 16-bit gamma, code 5 just its low byte: 0x01B4 counts as 436 or as
    // 180.
    const int gamma = clippingForm ? gammaField : (gammaField & 0xFF);
    // Code 22 clips whatever the settings; code 5 clips unless noClip, which code 2 stores, is
    // non-zero.
    const bool clip = clippingForm || DeviceRecordCopy().noClip == 0;
    const bool wide = CurrentModelHasFunction(0x80000038);
    std::vector<BYTE> table(wide ? 512 : 256);
    for (int level = 0; level < 256; ++level) {
        const int v = ToneValue(clip, level, 255, 0, brightness, contrast, shadow, highlight, gamma);
        if (wide) {
            table[2 * level] = static_cast<BYTE>(v);  // value times 256, big-endian
            table[2 * level + 1] = 0;
        } else {
            table[level] = static_cast<BYTE>(v);
        }
    }
    const BYTE qualifier = static_cast<BYTE>(At<WORD>(r, 0));
    return Framed(s, [&] { return s->Send(0x81, qualifier, static_cast<DWORD>(table.size()), table.data()); });
}

// Code 17: a pattern of the current model's table by kind, variant and mode.
void GetModelPatternTable(BYTE* r) {
    // Both output pointers are optional. The index goes out as -1 first and stays so when the
    // model has no pattern table; the table output is then the identity, level i at byte i.
    const WORD kind = At<WORD>(r, 0), variant = At<WORD>(r, 2), mode = At<WORD>(r, 4);
    auto* indexOut = At<int32_t*>(r, offsetof(EscapePatternForm, index));
    BYTE* tableOut = At<BYTE*>(r, offsetof(EscapePatternForm, table));
    if (indexOut != nullptr) {
        *indexOut = -1;
    }
    const auto* patterns = static_cast<const BYTE*>(CurrentModel()->PatternTable);
    if (patterns == nullptr) {
        if (tableOut != nullptr) {
            for (int i = 0; i < 256; ++i) tableOut[i] = static_cast<BYTE>(i);
        }
        return;
    }
    // Variants 1, 2 and 6 have patterns of their own, and other values take the last argument.
    // Kind 1 with mode 5 and variant 2 gives 11.
    auto pick = [variant](int v1, int v2, int v6, int other) {
        return variant == 1 ? v1 : variant == 2 ? v2 : variant == 6 ? v6 : other;
    };
    int index;
    if (kind == 1 && mode == 5) {
        index = pick(10, 11, 18, 8);
    } else if (kind == 1) {
        index = pick(6, 7, 17, 4);
    } else if (kind == 2 || (kind >= 5 && kind <= 8)) {
        index = pick(14, 15, 19, 12);
    } else {
        index = pick(2, 3, 16, 0);
    }
    WORD count;
    std::memcpy(&count, patterns, 2);
    // The table is a WORD count followed by 256-byte patterns, so pattern 11 starts at 2 + 256 *
    // 11 = 2818. An index past the count becomes 1, as 14 does with a count of 12; it is used
    // without a second check, so a table needs at least two patterns.
    if (index >= count) {
        index = 1;
    }
    if (indexOut != nullptr) {
        *indexOut = index;
    }
    if (tableOut != nullptr) {
        std::memcpy(tableOut, patterns + 2 + 256 * index, 256);
    }
}

// Code 0x1307: the three bytes of MODE SELECT page 0x2E.
ScError ModeSelect2E(CScanFunc* s, const BYTE* r) {
    const DWORD v4 = At<DWORD>(r, 4), v8 = At<DWORD>(r, 8), v12 = At<DWORD>(r, 12), v16 = At<DWORD>(r, 16),
                v20 = At<DWORD>(r, 20);
    // Zero stays 0; another value keeps its low seven bits and gets bit 0x80, so 5 becomes 0x85.
    const BYTE first = v4 == 0 ? 0 : static_cast<BYTE>(v4 | 0x80);
    // v8 gives the top bits, v12 and v16 together the lower ones: v8 = 1, v12 = 1, v16 = 2 make
    // 0xA0 | 0x18 = 0xB8. Unlisted values add no bits.
    BYTE second = v8 == 1 ? 0xA0 : v8 == 2 ? 0xC0 : 0;
    if (v12 == 1) {
        second |= v16 == 2 ? 0x18 : v16 == 1 ? 0x1C : 0;
    } else if (v12 == 2) {
        second |= v16 == 2 ? 0x10 : v16 == 1 ? 0x14 : 0;
    }
    const BYTE third = v20 == 1 ? 0x80 : v20 == 2 ? 0xA0 : v20 == 3 ? 0xC0 : 0xE0;
    return Framed(s, [&] { return s->ModeSelectPage2E(At<DWORD>(r, 0), first, second, third); });
}

// Discards the rest of the page: reads blocks of the build's drain length
// until the device reports anything but success, which is returned; 8 at
// once when the page was already drained.
ScError DrainImageData(CScanFunc* s) {
    // The read loop ends only on an error status, so a complete drain returns kEndOfMedium, not
    // kOk. Callers must treat that code as the normal result.
    ScanState& st = CurrentScan();
    if (st.endReached != 0) {
        return sc::kEndOfMedium;
    }
    std::vector<BYTE> block(ScanReadLength(Settings().readBufferSize));
    if (const ScError wait = WaitScMutex(); wait != sc::kOk) {
        return wait;
    }
    ScError r = sc::kOk;
    for (;;) {
        // Resets the sense before the read, so the error examined below comes from this read and
        // not from an earlier command.
        s->SetLastSense(0, 0);
        const int32_t n = s->ReadImageData(1, block.data(), static_cast<DWORD>(block.size()), 0);
        r = GetScErrorOfLastCommand(s);
        // A read that failed without leaving an error would otherwise look like success and keep
        // the loop running.
        if (n < 0 && r == sc::kOk) {
            r = sc::kIoError;
        }
        if (r != sc::kOk) {
            break;
        }
    }
    ReleaseScMutex();
    if (r == sc::kEndOfMedium) {
        st.endReached = 1;
    }
    return r;
}

// Code 0x1308.
ScError Drain(CScanFunc* s) {
    ScanState& st = CurrentScan();
    const bool jpeg = st.transferKind >= 128 && st.transferKind <= 132;
    if (CurrentModel()->ModelId == kDrainModel && jpeg) {
        return DrainImageData(s);
    }
    // Applies to two-sided scans whose other side is not yet drained; otherwise the answer is kOk
    // with no command sent.
    if (st.twoSide != 0 && st.drainDone == 0) {
        const ScError r = DrainOtherSide(s);
        if (r == sc::kOk) {
            st.endReached = 1;
        }
        return r;
    }
    return sc::kOk;
}

// The codes that only store or compute and need no device.
bool NeedsNoDevice(WORD code) {
    // SC_Escape lets these codes through with a null handle, so their cases must not use `s`. Code
    // 9 is absent because it has its own answer for a missing handle.
    switch (code) {
    case 1: case 2: case 3: case 4: case 7: case 13: case 14: case 15: case 16: case 17: case 18: case 21:
    case 0x4000: case 0x4001: case 0x1302: case 0x1303: case 0x1305: case 0x2869:
        return true;
    default:
        return false;
    }
}

// Codes with no record to read.
bool TakesNoRecord(WORD code) {
    // These codes reach their case even with a null record, so those cases must not read through
    // `r`. Code 7 belongs here because the pointer itself carries its number.
    switch (code) {
    case 1: case 7: case 20: case 0x1202: case 0x1308: case 0x130C: case 0x2869: case 0x3002: case 0x3003:
    case 0x3004:
        return true;
    default:
        return false;
    }
}

}  // namespace

}  // namespace tamorcap

using namespace tamorcap;

// The checks run in a fixed order: scan interface codes, missing handle, missing record, then the
// code itself. A device code with neither handle nor record thus answers kCommunication, not
// kIllegalValue. Codes 0x3000 and 0x3001 return the cache call's own result, narrowed to a WORD.
WORD SC_Escape(WORD code, void* record, SC_HANDLE h) {
    if (!EscapeKnowsScanInterfaceCodes() && (code == 0x1302 || code == 0x1303 || code == 0x1305)) {
        return sc::kUnknownEscape;  // builds without a scan interface
    }
    auto* r = static_cast<BYTE*>(record);
    auto* s = static_cast<CScanFunc*>(h);
    ScanState& st = CurrentScan();
    // No handle means not ready: the record gets 0 and the call succeeds. A null record is
    // accepted only on this path; with a handle, code 9 answers it with kIllegalValue.
    if (code == 9 && s == nullptr) {
        if (r != nullptr) PutAt<DWORD>(r, 0, 0);
        return sc::kOk;
    }
    if (s == nullptr && !NeedsNoDevice(code)) {
        // Unknown codes answer as unknown whatever the handle.
        switch (code) {
        // This list has to match the device cases of the switch below; a device code left out of
        // it would answer kUnknownEscape without a handle.
        case 5: case 6: case 8: case 10: case 11: case 12: case 19: case 20: case 22: case 23: case 0x0800:
        case 0x1200: case 0x1201: case 0x1202: case 0x1300: case 0x1301: case 0x1304: case 0x1306:
        case 0x1307: case 0x1308: case 0x1309: case 0x130A: case 0x130B: case 0x130C: case 0x130D: case 0x130E:
        case 0x2800: case 0x2860: case 0x2861: case 0x2862: case 0x28A0: case 0x2AA3: case 0x2A82: case 0x2A83:
        case 0x2AA0: case 0x2AA1: case 0x2AA2: case 0x3000: case 0x3001: case 0x3002: case 0x3003: case 0x3004:
        case 0x3005: case 0x8002:
            return sc::kCommunication;
        default:
            return sc::kUnknownEscape;
        }
    }
    if (r == nullptr && !TakesNoRecord(code)) {
        // With a handle but no record, an unlisted code such as 0x7777 answers kIllegalValue;
        // 0xFFFF is the one reported as unknown.
        return code == 0xFFFF ? sc::kUnknownEscape : sc::kIllegalValue;
    }
    // The length form: u32 length at 0, buffer pointer at 4.
    auto length = [r] { return At<DWORD>(r, 0); };
    auto buffer = [r] { return PtrAt(r, kDataField); };

    switch (code) {
    // ---- Library settings and computations
    case 1:
        st.frontPhase = st.backPhase = 0;
        return sc::kOk;
    case 2: {
        // A zero is replaced in the caller's own record, so the caller sees the 0x80000. The value
        // at 54 is filled in the same way but not stored below.
        for (size_t off : {42, 46, 50, 54}) {
            if (At<DWORD>(r, off) == 0) PutAt<DWORD>(r, off, 0x80000);
        }
        ReadChunks().chunk1 = At<DWORD>(r, 42);
        ReadChunks().chunk8 = At<DWORD>(r, 46);
        ReadChunks().chunk24 = At<DWORD>(r, 50);
        // Affects tone tables computed later, by code 5 here and by CalcToneValue.
        DeviceRecordCopy().noClip = At<DWORD>(r, 931);
        DeviceRecordCopy().deviceValue571 = At<WORD>(r, 941);
        return sc::kOk;
    }
    case 3:
        PutAt<DWORD>(r, 4, ReadChunkForDepth(At<WORD>(r, 0)));
        return sc::kOk;
    case 4: {
        WORD out[2];
        ClampResolution600(out, At<WORD>(r, 4));
        std::memcpy(r + 8, out, sizeof out);
        return sc::kOk;
    }
    case 5:
    case 22:
        return ToneDownload(s, r, code == 22);
    case 6:
        return Framed(s, [&] { return s->Send(0x88, 0, length(), buffer()); });
    case 7: {
        CTempBuffer& t = TempBuffer();
        // Frees before the chunk size changes. The record argument is the size itself, not an
        // address to follow: passing 0x10000 sets 65536.
        t.FreeAll();
        t.chunkSize = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record));
        return sc::kOk;
    }
    case 8: {
        // The still-image object writes the internal name (129 bytes) and
        // the port name after it; callers hold the internal name only.
        char names[kDeviceNameBytes + kPortNameBytes] = {};
        s->GetDeviceName(names);
        // Ends the text at byte 128, so the 129 bytes copied out are a terminated string and the
        // port name is dropped.
        names[kDeviceNameBytes - 1] = '\0';
        std::memcpy(r, names, kDeviceNameBytes);
        return sc::kOk;
    }
    case 9: {
        BOOL ready = 0;
        // A failed wait does not stop the test; the flag keeps the release paired with a
        // successful wait.
        const bool locked = WaitScMutex() == sc::kOk;
        const BOOL ok = s->TestUnitReady(&ready);
        if (locked) ReleaseScMutex();
        // A failed command and a device that is not ready both store 0, and the return is kOk
        // either way, so the caller must look at the record.
        PutAt<DWORD>(r, 0, ok && ready ? 1 : 0);
        return sc::kOk;
    }
    case 10:
        return Framed(s, [&] { return s->Reserved42(r[0]); });
    case 11: {
        // The first text has the 10 bytes up to the second; each stays
        // terminated inside its field.
        char first[24] = {}, second[24] = {};
        s->FormatAddressText(static_cast<int>(At<DWORD>(r, 4)), static_cast<int>(At<DWORD>(r, 8)), first, second);
        // Clearing bytes 12 to 33 first supplies the terminators: 9 characters at 12 leave byte 21
        // zero, 11 characters at 22 leave byte 33 zero.
        std::memset(r + 12, 0, 22);
        std::memcpy(r + 12, first, std::min<size_t>(std::strlen(first), 9));
        std::memcpy(r + 22, second, std::min<size_t>(std::strlen(second), 11));
        return sc::kOk;
    }
    case 12:
        return Framed(s, [&] { return s->ReadEEPROM2(buffer(), At<WORD>(r, 0)); });
    case 13:
        ReadChunks().override64k = At<DWORD>(r, 0) != 0 ? 1 : 0;
        return sc::kOk;
    case 14:
        tamorcap::Options().bufferedRead = At<WORD>(r, 0);
        return sc::kOk;
    case 15:
        tamorcap::Options().fixedWidth = At<WORD>(r, 0);
        return sc::kOk;
    case 16:
        Settings().alternativeMemory = static_cast<int32_t>(At<DWORD>(r, 0));
        return sc::kOk;
    case 17:
        GetModelPatternTable(r);
        return sc::kOk;
    case 18:
        tamorcap::Options().capsValue18 = At<WORD>(r, 0);
        return sc::kOk;
    case 19: {
        const int answer = IsFirmwareFeatureSupported(h);
        tamorcap::Options().firmwareFeature = static_cast<uint32_t>(answer);
        PutAt<DWORD>(r, 0, static_cast<DWORD>(answer));
        return sc::kOk;
    }
    case 20: {
        // Models without the function succeed with no command. For the others only the outcome of
        // the INQUIRY counts; its 36 bytes are dropped.
        if (!CurrentModelHasFunction(0x80000038)) return sc::kOk;
        BYTE inquiry[36];
        return Framed(s, [&] { return s->Inquiry(0, 0, sizeof inquiry, inquiry); });
    }
    case 21:
        tamorcap::Options().capsValue21 = At<WORD>(r, 0);
        return sc::kOk;
    case 23: {
        // WriteEEPROM2 takes the count through a DWORD pointer, hence the widened local. Its final
        // value goes back into the record's low 16 bits even on failure.
        DWORD count = At<WORD>(r, 0);
        const ScError result = Framed(s, [&] { return s->WriteEEPROM2(buffer(), &count); });
        PutAt<WORD>(r, 0, static_cast<WORD>(count));
        return result;
    }
    case 0x4000:
        tamorcap::Options().compressionFlag = r[0] & 1;
        return sc::kOk;
    case 0x4001:
        tamorcap::Options().capsValue4001 = At<WORD>(r, 0);
        return sc::kOk;

    // ---- Device commands
    case 0x0800:
        return Framed(s, [&] { return s->Command08(buffer()); });
    case 0x1200:
        return Framed(s, [&] { return s->Inquiry(0, 0, r[0], buffer()); });
    case 0x1201:
        return Framed(s, [&] { return s->Inquiry(1, 0xF0, r[0], buffer()); });
    case 0x1202:
        return s->GetMotorInfo() ? sc::kOk : EscapeFailureOf(s);
    case 0x1300: {
        static BYTE remembered = 0;
        // The record itself is what gets sent, so its first byte is saved for the qualifier and
        // then cleared.
        remembered = r[0];
        r[0] = 0;
        const WORD len = At<WORD>(r, 4);
        const WORD value = At<WORD>(r, 6);
        // Swapped in place, so 768, stored as 00 03 on a little-endian host, goes out as 03 00.
        // The record stays swapped after the call; a caller must fill bytes 0 and 4 to 7 again
        // before reusing it. `len` keeps the host value for the send length, 768 + 10 = 778.
        PutAt<WORD>(r, 4, static_cast<WORD>((len >> 8) | (len << 8)));
        PutAt<WORD>(r, 6, static_cast<WORD>((value >> 8) | (value << 8)));
        const BYTE qualifier = (CurrentModel()->DropoutFlags & 0x2000) != 0 ? remembered : 0;
        return Framed(s, [&] { return s->Send(0x84, qualifier, len + 10u, r); });
    }
    case 0x1301:
        return Framed(s, [&] { return ReadInto(s, 0x82, 0, length(), buffer()); });
    case 0x1302: {
        const BYTE* id = buffer();
        if (id != nullptr) ScanInterface().SetCurrentWindowId(*id);
        return sc::kOk;
    }
    case 0x1303: {
        const BYTE* ids = buffer();
        if (ids != nullptr) ScanInterface().SetWindowIds(ids);
        return sc::kOk;
    }
    case 0x1304:
        return Framed(s, [&] { return s->ModeSelectPage32(r[0]); });
    case 0x1305: {
        const BYTE* kind = buffer();
        // Read later by Drain to recognise JPEG (128 to 132) and by SC_SetWindow, which puts its
        // low byte into the window.
        if (kind != nullptr) st.transferKind = At<WORD>(kind, 0);
        return sc::kOk;
    }
    case 0x1306: {
        BYTE* b = buffer();
        if (b == nullptr) return sc::kIllegalValue;
        // The answer follows the 6-byte request in the caller's record, off
        // its alignment: both are worked on in aligned copies.
        return Framed(s, [&] {
            PixelSizeRequest request;
            PixelSizeAnswer answer;
            std::memcpy(&request, b, sizeof request);
            // The answer area is copied in as well, so bytes that GetPixelSize does not set go
            // back unchanged.
            std::memcpy(&answer, b + sizeof request, sizeof answer);
            const auto r = s->GetPixelSize(&request, &answer);
            std::memcpy(b, &request, sizeof request);
            std::memcpy(b + sizeof request, &answer, sizeof answer);
            return r;
        });
    }
    case 0x1307:
        return ModeSelect2E(s, r);
    case 0x1308:
        return Drain(s);
    case 0x1309:
    case 0x130E: {
        BYTE* b = buffer();
        if (b == nullptr) return sc::kIllegalValue;
        // The buffer's first DWORD is input and selects the qualifier; the data lands behind it.
        // The buffer therefore needs length + 4 bytes, 104 for a length of 100.
        const WORD qualifier = At<DWORD>(b, 0) != 0 ? 0x80 : 0;
        return Framed(s, [&] { return ReadInto(s, code == 0x1309 ? 0x84 : 0x87, qualifier, length(), b + 4); });
    }
    case 0x130A:
        return Framed(s, [&] { return s->ModeSelectPage2B(At<DWORD>(r, 0), At<DWORD>(r, 4)); });
    case 0x130B:
        return Framed(s, [&] { return s->ModeSelectPage2A(r[0]); });
    case 0x130C:
        return Framed(s, [&] { return s->ModeSelectPage29(); });
    case 0x130D: {
        BYTE reply[8] = {};
        const ScError result = Framed(s, [&] { return s->GetHardwareStatus4(0, 0, sizeof reply, reply); });
        if (result == sc::kOk) {
            // Bytes 2 to 5 form a big-endian number: 00 01 02 03 gives 0x00010203. On failure the
            // record is left untouched.
            PutAt<DWORD>(r, 0, (DWORD(reply[2]) << 24) | (reply[3] << 16) | (reply[4] << 8) | reply[5]);
        }
        return result;
    }
    case 0x2800: case 0x2860: case 0x2861: case 0x2862: case 0x28A0: case 0x2AA3: {
        // The code's low byte is the data type, 0x60 for 0x2860; 0x2AA3 is the exception.
        const BYTE type = code == 0x2AA3 ? 0xA1 : static_cast<BYTE>(code & 0xFF);
        return Framed(s, [&] { return ReadInto(s, type, 0x0A0D, length(), buffer()); });
    }
    case 0x2869:
        return sc::kIllegalValue;
    case 0x2A82:
        return Framed(s, [&] {
            return s->Send(0x82, r[0], At<DWORD>(r, offsetof(EscapeQualifiedForm, length)),
                           At<void*>(r, offsetof(EscapeQualifiedForm, data)));
        });
    case 0x2A83:
        return Framed(s, [&] { return s->Send(0x83, 0, length(), buffer()); });
    case 0x2AA0:
        return Framed(s, [&] { return s->Send(0xA0, 0, length(), buffer()); });
    case 0x2AA1:
        return Framed(s, [&] { return s->Reserved43(static_cast<int>(At<DWORD>(r, 0))); });
    case 0x2AA2:
        // The record is handed over as an int pointer, so unlike the forms read with At it has to
        // be aligned for int.
        return Framed(s, [&] { return s->Reserved44(reinterpret_cast<int*>(r)); });
    case 0x3000:
        return static_cast<WORD>(s->GetCachedLut(At<WORD>(r, 0), buffer()));
    case 0x3001:
        return static_cast<WORD>(s->GetCachedGamma(At<WORD>(r, 0), buffer()));
    case 0x3002:
        s->ClearLutCache();
        s->ClearGammaCache();
        return sc::kOk;
    case 0x3003:
        s->ClearLutCache();
        return sc::kOk;
    case 0x3004:
        s->ClearGammaCache();
        return sc::kOk;
    case 0x3005:
        return Framed(s, [&] { return s->ModeSelectPage2F(At<DWORD>(r, 0)); });
    case 0x8002: {
        // The device log goes to the length form's buffer, at most 1024 bytes.
        if ((CurrentModel()->ControlFlags & 0x80000) != 0) return sc::kNoDeviceLog;
        BYTE* out = buffer();
        // A request above 1024 is cut, not refused; a zero length or null buffer is refused before
        // the device is asked.
        const DWORD n = std::min<DWORD>(length(), kDeviceLogBytes);
        if (out == nullptr || n == 0) return sc::kIllegalValue;
        return s->GetDevLog(out, n) ? sc::kOk : EscapeFailureOf(s);
    }
    default:
        return sc::kUnknownEscape;
    }
}
