// The scan path of the library: reserve the unit, send the window for a
// window code, start the scan and prepare the read objects, read the page
// data side by side, report page information, end or cancel the scan and
// release the unit.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <sys/mman.h>

#include "modelsupport/tamorcap/frame/FramedOperation.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/frame/ScExports.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/image/ColorOffset.h"
#include "modelsupport/tamorcap/image/ImageReader.h"
#include "modelsupport/tamorcap/image/RawColorImage.h"
#include "modelsupport/tamorcap/image/TempBuffer.h"
#include "modelsupport/tamorcap/scanif/ReadAhead.h"
#include "modelsupport/tamorcap/scanif/ReadPathForms.h"
#include "modelsupport/tamorcap/scanif/ScanIFAPI.h"
#include "modelsupport/tamorcap/scanif/ScanOptions.h"
#include "modelsupport/tamorcap/scanif/ScanState.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/scanner/ScanFuncForms.h"
#include "modelsupport/tamorcap/swparam/SWParamFerrul.h"
#include "modelsupport/tamorcap/transport/Sti.h"
#include "platform/base/Time.h"

namespace tamorcap {
namespace {

constexpr uint32_t kReaderIdleMs = 5;
// Tries of a direct read whose side is not ready yet: 10 ms apart within
// the master's READ time-out.
constexpr DWORD kScanSequenceNotReadyWaitMs = 10;
// This gives 120000 / 10 = 12000 retries, so the sleeps of one direct read in SC_ReadImage add up
// to at most 120 seconds.
constexpr DWORD kScanSequenceNotReadyTries = 120000 / kScanSequenceNotReadyWaitMs;

// Scoped hold of the command mutex. With take false nothing is waited for and nothing is released,
// yet ok() is also false, so a caller that passes a condition has to test that condition together
// with ok(), as SC_ReadImage does.
class ScanSequenceMutexHold {
public:
    explicit ScanSequenceMutexHold(bool take = true) : ok_(take && WaitScMutex() == sc::kOk) {}
    ~ScanSequenceMutexHold() {
        if (ok_) {
            ReleaseScMutex();
        }
    }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

bool ScanSequenceIn(int c, int lo, int hi) { return c >= lo && c <= hi; }
bool ScanSequenceIsJpegKind(uint32_t kind) { return kind >= 128 && kind <= 132; }
// The top byte is cast before its shift, because shifting a value of 128 or more by 24 bits would
// run into the sign bit of int.
uint32_t ScanSequenceLe32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Window codes whose reads and ends the scan-interface object serves.
bool IsMultiCode(int c) { return ScanSequenceIn(c, 3, 22) || ScanSequenceIn(c, 26, 44); }

// The model sends finished colour pixels (no assembly needed).
bool ModelDeliversPixels() {
    return CurrentModelHasFunction(0x80000024) || CurrentModelHasFunction(0x8000002D);
}
bool ColourNeedsAssembly() {
    const WORD type = Settings().readPixelType;
    return !ModelDeliversPixels() && (type == 2 || type == 3);
}

// A missing window counts as kind 0, the same as a byte 25 that is neither 5 nor 2, so callers may
// pass null for a side they do not have.
int16_t KindOf(const BYTE* window) {
    if (window == nullptr) {
        return 0;
    }
    return window[25] == 5 ? 2 : (window[25] == 2 ? 1 : 0);
}

// The per-image kinds of the multi-image codes from their windows.
void FillKindTable(int c, const BYTE* f1, const BYTE* f2, const BYTE* b1, const BYTE* b2) {
    int16_t* t = ScanInterface().kindTable;
    const int16_t k1 = KindOf(f1), k2 = KindOf(f2);
    if (c == 19 || c == 21 || c == 26 || ScanSequenceIn(c, 28, 36)) {
        for (int i = 0; i < 4; ++i) {
            t[76 + i] = t[84 + i] = (i & 1) ? k2 : k1;
        }
        for (int i = 0; i < 16; ++i) {
            t[132 + i] = (i & 1) ? k2 : k1;
        }
    } else if (c == 20 || c == 27 || ScanSequenceIn(c, 37, 44)) {
        const int16_t four[4] = {k1, KindOf(b1), k2, KindOf(b2)};
        for (int i = 0; i < 4; ++i) {
            t[80 + i] = four[i];
        }
        for (int i = 0; i < 32; ++i) {
            t[148 + i] = four[i & 3];
        }
    } else if (c == 22) {
        t[88] = k1;
        t[89] = k2;
    }
}

// Codes whose resolution is that of the set's second image.
bool ResolutionOfSecondImage(WORD code) {
    switch (code) {
    case 3: case 4: case 7: case 8: case 11: case 12: case 15: case 16: case 29: case 30: case 33: case 34:
    case 37: case 38: case 41: case 42:
        return true;
    default:
        return false;
    }
}

// Takes the bytes of a colour page from the reader; 0, 8 or its error.
ScError ReadFromReader(ScanState& s, DWORD size, BYTE* buffer, DWORD* delivered) {
    int ended = 0;
    ScError status = sc::kOk;
    const int32_t n = s.reader->ReadFromImage(buffer, size, &ended, &status);
    // A negative count is the failure signal; the status may still be kOk then, and kIoError keeps
    // that from looking like success. Otherwise the end flag can come with bytes, so callers must
    // use *delivered on kEndOfMedium too.
    if (n < 0) {
        *delivered = 0;
        return status != sc::kOk ? status : sc::kIoError;
    }
    *delivered = static_cast<DWORD>(n);
    return ended != 0 ? sc::kEndOfMedium : sc::kOk;
}

void FreePageBuffer(ScanState& s) {
    // munmap needs the length that was mapped, so pageBuffer and pageBufferBytes change together.
    // Clearing both makes a second call do nothing.
    if (s.pageBuffer != nullptr) munmap(s.pageBuffer, s.pageBufferBytes);
    s.pageBuffer = nullptr;
    s.pageBufferBytes = 0;
}

}  // namespace

ScanOptions& Options() {
    static ScanOptions options;
    return options;
}

void FreeScanBuffers() {
    ScanState& s = CurrentScan();
    // The reader goes first because its thread works with buffers of this state. That thread takes
    // the command mutex for its reads, so a caller holding the mutex must have stopped the reader
    // beforehand, as SC_EndScan does.
    DeleteScanReader();
    s.leftover = {};
    s.leftoverPos = 0;
    FreePageBuffer(s);
    s.splitIn = {};
    s.splitBack = {};
    // With both phases at 0 the next duplex SC_BeginScan starts a new sheet; a back phase left at
    // 1 would make it return 257.
    s.frontPhase = s.backPhase = 0;
}

ScError StartColourReader(CScanFunc* scanner, bool duplex, CSCPixelInfo_Tovren3C* info) {
    ScanState& s = CurrentScan();
    // The previous reader was given a raw pointer into lineBuffer, and the assign below may move
    // or overwrite that storage, so the reader has to be gone first.
    DeleteScanReader();
    try {
        // The vector reports a lack of memory by throwing, while the objects below use nothrow new
        // and are tested for null. Both end as kNoMemory, so no exception leaves this function
        // from here.
        s.lineBuffer.assign(s.readBufferSize, 0);
    } catch (const std::bad_alloc&) {
        return sc::kNoMemory;
    }
    CRawColorImage* image = duplex ? new (std::nothrow) CColorImage_Duplex_Tovren3C
                                   : new (std::nothrow) CRawColorImage;
    CColorOffset* offset = nullptr;
    if (image != nullptr) {
        offset = (duplex || s.documentSource == 1)
                     ? static_cast<CColorOffset*>(new (std::nothrow) CColorOffs_Tovren3C_ADF)
                     : static_cast<CColorOffset*>(new (std::nothrow) CColorOffs_Tovren3C_FB);
    }
    // One branch covers either failed allocation, since deleting a null pointer does nothing.
    if (image == nullptr || offset == nullptr) {
        delete image;
        delete offset;
        s.lineBuffer.clear();
        return sc::kNoMemory;
    }
    // The image takes over the offset object here; the error paths below no longer delete it
    // separately.
    image->SetColorOffset(offset);
    auto* reader = new (std::nothrow)
        CSCImageReader_Tovren3C(scanner, image, s.lineBuffer.data(), static_cast<uint32_t>(s.lineBuffer.size()));
    if (reader == nullptr) {
        delete image;
        s.lineBuffer.clear();
        return sc::kNoMemory;
    }
    // From here the reader answers for the image as well: later failures delete the reader alone,
    // and they do so before clearing the line buffer it was given.
    reader->yResolution = s.yResolution;
    // The thread idles in short steps once the page is read, so that the
    // end of the scan does not wait long for it to notice the stop.
    reader->idleMs = kReaderIdleMs;
    ScError err = sc::kOk;
    // SC_BeginScan calls this function after its own hold has ended, so the mutex can be taken
    // here. It covers just the page-information read and the fetching of its error, and it is free
    // again before the thread starts.
    if (WaitScMutex() != sc::kOk) {
        err = sc::kInUse;
    } else {
        scanner->backOnly = static_cast<BYTE>(s.backOnly);
        if (!scanner->GetPageInfo(info)) {
            err = FailureOf(scanner);
        }
        ReleaseScMutex();
    }
    const uint64_t w = info->GetPixelWidth();
    const uint64_t h = info->GetPixelHeight();
    // The product is formed in 64 bits because the plane size is handed on as 32 bits. A page of
    // 70000 by 70000 pixels gives 4900000000, above 4294967295, and is refused with kNoMemory
    // instead of being cut to a small size.
    if (err == sc::kOk && w * h > UINT32_MAX) {
        err = sc::kNoMemory;
    }
    if (err != sc::kOk) {
        delete reader;
        s.lineBuffer.clear();
        return err;
    }
    // A plane takes one byte per pixel: 2480 by 3508 pixels make 8699840 bytes per plane, with
    // 2480 bytes to the line. The check above makes the narrowing casts lossless.
    image->SetPlaneSize(static_cast<uint32_t>(w * h));
    image->SetPlaneLineBytes(static_cast<uint32_t>(w));
    image->SetPlaneLineCount(static_cast<uint32_t>(h));
    image->SetBitsPerPixel(24);
    if (duplex) {
        image->SetLineBytes(static_cast<uint32_t>(w));
    }
    reader->PreparePage(info);
    // Memory is tried first. If that fails, the image is switched to temporary files and allocated
    // again, and the page is given up with kNoMemory when this second way fails too.
    if (image->Allocate(0) == nullptr) {
        image->inMemory = 0;
        if (!image->MakeTempFiles(nullptr) || image->Allocate(1) == nullptr) {
            delete reader;
            s.lineBuffer.clear();
            return sc::kNoMemory;
        }
    }
    image->Reset();
    image->ApplyColorOffsets();
    image->SetOutputOrder(static_cast<uint32_t>(Settings().colorXferOrder));
    // The reader is entered in the scan state before its thread starts, so that a failed start can
    // be undone through DeleteScanReader, the same way as a running reader is removed.
    s.reader = reader;
    SetCurrentImageReader(reader);
    if (!reader->StartThread(duplex ? 1 : 0)) {
        DeleteScanReader();
        return sc::kNoMemory;
    }
    return sc::kOk;
}

}  // namespace tamorcap

using namespace tamorcap;

WORD SC_Lock(SC_HANDLE h) {
    return Framed(h, [](CScanFunc& s) { return s.ReserveUnit(0, 0); });
}

WORD SC_Unlock(SC_HANDLE h, int release) {
    // The flag depends on documentSource, which SC_SetWindow_SWParam stored for the last window; a
    // source of 0 gives 0 even when the caller asks for a release and the model has the function.
    const BYTE flag =
        (release == 1 && CurrentModelHasFunction(0x80000038) && CurrentScan().documentSource != 0) ? 1 : 0;
    return Framed(h, [flag](CScanFunc& s) { return s.ReleaseUnit(flag, 0); });
}

WORD SC_Scan(SC_HANDLE h, WORD count, int, int, const BYTE* windows) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    // The upper limit of 4 is the size of the local id array filled below.
    if (windows == nullptr || count == 0 || count > 4) {
        return sc::kIllegalValue;
    }
    BYTE ids[4];
    std::memcpy(ids, windows, count);
    // A back-only window overrides the first identifier the caller passed. The change is made in
    // the local copy, so the caller's array stays as it is.
    if (CurrentScan().backOnly != 0) {
        ids[0] = 0x80;
    }
    return Framed(h, [&](CScanFunc& s) { return s.Scan(static_cast<BYTE>(count), 0, 0, ids); });
}

// Builds a parameter set from the window records, notes in the scan state what the later calls
// need, then sends the window and its tables. SC_BeginScan and SC_ReadImage rely on the transfer
// kind, document source, side and bit depth stored here, so a window has to be set before the scan
// begins.
WORD SC_SetWindow_SWParam(SC_HANDLE h, WORD modeCode, const void* frontRecord, const void* backRecord,
                          int toneMode) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    if (frontRecord == nullptr) {
        return sc::kIllegalValue;
    }
    CScanFunc* scanner = AsScanFunc(h);
    ScanState& s = CurrentScan();
    const auto* front = static_cast<const BYTE*>(frontRecord);
    const auto* back = static_cast<const BYTE*>(backRecord);
    // Offset 134 is the 8-byte header plus descriptor byte 126, so this value fills the last four
    // bytes of the 138-byte entry.
    s.documentSource = ScanSequenceLe32(front + 134);

    // The two top bits are masked off for the range tests here, so 0x8013 is treated as code 19;
    // CreateSWParam and SetWindowEx still get the full modeCode.
    const int c = modeCode & 0x3FFF;
    const BYTE* f1 = front + kWindowHeaderBytes;
    // The second entry starts after 138 bytes and its descriptor 8 bytes later, at 146. For
    // single-image codes this is just an address and is not read here.
    const BYTE* f2 = front + kWindowEntryBytes + kWindowHeaderBytes;
    const BYTE* b1 = back != nullptr ? back + kWindowHeaderBytes : nullptr;
    const BYTE* b2 = back != nullptr ? back + kWindowEntryBytes + kWindowHeaderBytes : nullptr;
    // Builds without a scan interface know no multi-image codes.
    const bool multi = HasScanInterface();
    // Codes 20 and 27 also fall into the frontPair range below. They need all four windows, which
    // works because bothRecords is tested first.
    const bool bothRecords = multi && (ScanSequenceIn(c, 11, 18) || c == 20 || c == 27 || ScanSequenceIn(c, 37, 44));
    const bool frontPair = multi && (ScanSequenceIn(c, 3, 10) || ScanSequenceIn(c, 19, 36));
    if (bothRecords && back == nullptr) {
        return sc::kIllegalValue;
    }
    std::unique_ptr<CSWParam_KVR_Generic> set;
    if (bothRecords) {
        set = CreateSWParam(modeCode, f1, f2, b1, b2);
    } else if (frontPair) {
        set = CreateSWParam(modeCode, f1, f2, nullptr, nullptr);
    } else if (c == 1) {
        // Without a back record the front descriptor stands in for the back side, so a duplex
        // window can be set from one record.
        set = CreateSWParam(modeCode, f1, nullptr, b1 != nullptr ? b1 : f1, nullptr);
    } else {
        set = CreateSWParam(modeCode, f1, nullptr, nullptr, nullptr);
    }
    if (set == nullptr) {
        return sc::kNoMemory;
    }
    if (multi && (ScanSequenceIn(c, 19, 22) || ScanSequenceIn(c, 26, 44))) {
        FillKindTable(c, f1, f2, b1, b2);
    }
    set->SetScanner(scanner);
    // The copy has room for a whole record of 276 bytes, but one entry of 138 bytes is stored;
    // clearing it first leaves the rest at zero rather than with data of an earlier window.
    std::memset(s.windowCopy, 0, sizeof s.windowCopy);
    std::memcpy(s.windowCopy, front, kWindowEntryBytes);
    if (c == 1 && back != nullptr) {
        std::memcpy(s.backDescriptor, b1, kWindowDescriptorBytes);
        s.backValue = ScanSequenceLe32(back + 136);
    }
    // Tone mode 2 skips the tables both here and at the sending step below. The two tests must
    // stay alike, or tables would be sent that were not built.
    if (toneMode != 2 && !set->BuildTables()) {
        return sc::kNoMemory;
    }
    if (!set->BuildWindow()) {
        return sc::kNoMemory;
    }
    // Codes above 2 leave the transfer kind of the previous plain window in place.
    if (c <= 2) {
        s.transferKind = set->compressionType & 0xFF;
    }
    const CSWParam_Generic* resolutionSet =
        (ResolutionOfSecondImage(modeCode) && set->linkedSet != nullptr) ? set->linkedSet : set.get();
    s.xResolution = resolutionSet->xResolution;
    s.yResolution = resolutionSet->yResolution;
    s.bitsPerPixel = set->bitsPerPixel;
    s.sideBytes[0] = s.sideBytes[1] = 0;

    uint32_t length = 0;
    BYTE* data = set->GetWindowBuffer(&length);
    // The descriptor points into the set's own buffer, so the identifiers written below are part
    // of the data SetWindowEx sends. That ties their place to after BuildWindow and before the
    // send.
    BYTE* descriptor = data + kWindowHeaderBytes;
    if (f1[0] == 0x00) {
        descriptor[0] = 0x00;
        // Offset 64 from the first descriptor is the identifier of the second one, at byte 72 of
        // the buffer. The length test, 8 + 128 = 136 bytes, makes sure that the second descriptor
        // is really there.
        if (c == 22 && length >= kWindowHeaderBytes + 128) {
            descriptor[64] = 0x80;
        }
        s.backOnly = 0;
    } else if (f1[0] == 0x80) {
        descriptor[0] = 0x80;
        s.backOnly = 1;
        if ((ScanSequenceIn(c, 3, 10) || c == 19 || c == 21 || c == 26 || ScanSequenceIn(c, 28, 36)) && length >= kWindowHeaderBytes + 128) {
            descriptor[64] = 0x81;
        }
    } else {
        s.backOnly = 0;
    }
    scanner->backOnly = static_cast<BYTE>(s.backOnly);

    // Everything above works without the mutex. One hold spans the window and its tables, so that
    // no other command under this mutex can come between them.
    ScanSequenceMutexHold hold;
    if (!hold.ok()) {
        return sc::kInUse;
    }
    ScError result = sc::kOk;
    if (!scanner->SetWindowEx(modeCode, data, length)) {
        result = FailureOf(scanner);
    } else if (toneMode != 2 && !set->SendTables()) {
        result = FailureOf(scanner);
    }
    return result;
}

// Prepares the shared state, then acts on the kind BeginScanKind gives for the code. For a duplex
// sheet it is called once per side, but only the first call sends a scan command.
WORD SC_BeginScan(SC_HANDLE h, WORD modeCode, int, int) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    CScanFunc* scanner = AsScanFunc(h);
    ScanState& s = CurrentScan();
    const int c = modeCode & 0x3FFF;
    const BeginKind kind = BeginScanKind(c);
    s.readBufferSize = ScanReadLength(Settings().readBufferSize);
    CTempBuffer& temp = TempBuffer();
    // The chunk size is taken over once, while it is still 0; a size set earlier stays even if the
    // read-buffer setting has changed.
    if (temp.chunkSize == 0) {
        temp.chunkSize = s.readBufferSize;
    }
    {
        // The block ends this hold before the branches below take the mutex again for their own
        // commands.
        ScanSequenceMutexHold hold;
        if (!hold.ok()) {
            return sc::kInUse;
        }
        Splitter().Reset();
        ScanInterface().SetScanModeCode(modeCode);
        s.modeCode = modeCode;
        s.sideBytes[0] = s.sideBytes[1] = 0;
        s.twoSide = 0;
    }

    if (kind == BeginKind::Simplex) {
        const BYTE id = s.backOnly != 0 ? 0x80 : 0x00;
        {
            ScanSequenceMutexHold hold;
            if (!hold.ok()) {
                return sc::kInUse;
            }
            if (!scanner->Scan(1, 0, 0, &id)) {
                return FailureOf(scanner);
            }
            scanner->backOnly = static_cast<BYTE>(s.backOnly);
        }
        // The assembly path returns without holding the mutex, because StartColourReader takes it
        // itself. JPEG kinds and models that deliver finished pixels just have their page
        // information read.
        if (s.transferKind == 0 && ColourNeedsAssembly()) {
            CSCPixelInfo_Tovren3C info;
            return StartColourReader(scanner, false, &info);
        }
        ScanSequenceMutexHold hold;
        CSCPixelInfo_Tovren3C info;
        if (!hold.ok()) {
            return sc::kInUse;
        }
        return scanner->GetPageInfo(&info) ? sc::kOk : FailureOf(scanner);
    }

    if (kind == BeginKind::Duplex) {
        s.twoSide = 1;
        // Phases run from 0/0 to 1/0 on the first call, which scans both sides. A second call
        // during the front phase moves to 0/1 and sends nothing; a further one gets 257 until
        // SC_EndScan has cleared the phases.
        if (s.frontPhase != 0) {
            s.frontPhase = 0;
            s.backPhase = 1;
            temp.cursor = 0;
            return sc::kOk;
        }
        if (s.backPhase != 0) {
            return 257;
        }
        {
            ScanSequenceMutexHold hold;
            if (!hold.ok()) {
                return sc::kInUse;
            }
            const BYTE ids[2] = {0x00, 0x80};
            if (!scanner->Scan(2, 0, 0, ids)) {
                return FailureOf(scanner);
            }
        }
        s.leftover.clear();
        s.leftoverPos = 0;
        ScError result = sc::kOk;
        if (s.transferKind == 0) {
            CSCPixelInfo_Tovren3C info;
            if (ColourNeedsAssembly()) {
                result = StartColourReader(scanner, true, &info);
            } else {
                ScanSequenceMutexHold hold;
                if (!hold.ok()) {
                    return sc::kInUse;
                }
                if (!scanner->GetPageInfo(&info)) {
                    return FailureOf(scanner);
                }
                if (DuplexSizesFromLargerSide()) {
                    // The page buffer holds the larger of the two sides.
                    CSCPixelInfo_Tovren3C back;
                    if (!scanner->GetPageInfoSide(&back, 1)) {
                        return FailureOf(scanner);
                    }
                    // Taking over the data of the larger side makes the buffer size computed below
                    // sufficient for either one. The products are compared in 64 bits so that
                    // large pages do not wrap.
                    if (uint64_t(info.GetPixelWidth()) * info.GetPixelHeight() <
                        uint64_t(back.GetPixelWidth()) * back.GetPixelHeight()) {
                        std::memcpy(info.data, back.data, sizeof info.data);
                    }
                }
            }
            if (result == sc::kOk) {
                // Both sides of the page: a mapping of its own, which the
                // system zeroes where it is first touched (the heap could
                // clear all of it at once, a page's worth of writes per side).
                const uint64_t line = uint64_t(info.GetPixelWidth()) * uint32_t(std::max(s.bitsPerPixel, 1)) / 8;
                // For 2480 by 3508 pixels at 24 bits a line takes 7440 bytes and the two sides
                // together 52199040. A bit depth of 0 is counted as 1.
                const uint64_t bytes = uint64_t(info.GetPixelHeight()) * line * 2;
                FreePageBuffer(s);
                // mmap refuses a length of 0, so an empty page is left without a buffer and is not
                // treated as an error; the test after the mapping repeats the condition for that
                // reason.
                if (bytes != 0) {
                    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                    s.pageBuffer = block != MAP_FAILED ? static_cast<BYTE*>(block) : nullptr;
                }
                if (bytes != 0 && s.pageBuffer == nullptr) {
                    FreeScanBuffers();
                    return sc::kNoMemory;
                }
                s.pageBufferBytes = bytes;
            }
        }
        if (result != sc::kOk) {
            FreeScanBuffers();
            return result;
        }
        temp.cursor = 0;
        temp.end = 0;
        s.drainDone = s.endReached = s.errorFlag = 0;
        ReadPath().directDuplex = 0;
        // The front phase is switched on last, so a start that failed earlier leaves the phases at
        // 0 and can be tried again.
        s.frontPhase = 1;
        s.backPhase = 0;
        return sc::kOk;
    }

    if (kind == BeginKind::TwoSideOnly) {
        // Any other code only marks the scan as two-sided; nothing is started.
        s.twoSide = 1;
        return sc::kOk;
    }
    if (kind == BeginKind::ScanInterface) {
        return ScanInterface().BeginScan(scanner, modeCode);
    }
    return sc::kOk;
}

WORD SC_ReadImage(SC_HANDLE h, DWORD bufferSize, void* out, DWORD* delivered, int* flag) {
    DWORD ignored = 0;
    if (delivered == nullptr) {
        delivered = &ignored;
    }
    *delivered = 0;
    if (flag != nullptr) {
        *flag = 0;
    }
    if (h == nullptr) {
        return sc::kCommunication;
    }
    if (out == nullptr && bufferSize != 0) {
        return sc::kIllegalValue;
    }
    CScanFunc* scanner = AsScanFunc(h);
    ScanState& s = CurrentScan();
    auto* buffer = static_cast<BYTE*>(out);
    const int c = s.modeCode & 0x3FFF;
    const bool multi = IsMultiCode(c);
    // The mutex is not taken while a reader exists: its thread needs the mutex to fetch the data
    // this call waits for.
    ScanSequenceMutexHold hold(s.reader == nullptr && !multi);
    if (s.reader == nullptr && !multi && !hold.ok()) {
        return sc::kInUse;
    }
    // The reversal is cleared in the settings themselves and not just for this read, so it stays
    // off for later plain scans until it is set again.
    if (s.transferKind != 0) {
        Settings().readReverse = 0;
    }
    s.invert = Settings().readReverse;

    ScError result = sc::kOk;
    if (s.twoSide != 0) {
        // The JPEG reader needs a JPEG kind and bufferedRead at 0. On a model with dropout flag
        // 0x4000, kinds 129 and 130 are excluded, while 128, 131 and 132 still qualify.
        const bool jpegReader = ScanSequenceIsJpegKind(s.transferKind) && Options().bufferedRead == 0 &&
                                !((CurrentModel()->DropoutFlags & 0x4000) != 0 &&
                                  (s.transferKind == 129 || s.transferKind == 130));
        bool jfif = true;
        const DuplexRoute route = ChooseDuplexRoute(s.reader != nullptr, s.transferKind, jpegReader, &jfif);
        if (route == DuplexRoute::Reader) {
            result = ReadFromReader(s, bufferSize, buffer, delivered);
        } else if (route == DuplexRoute::Direct) {
            // The device keeps the back side until it is read: the end of
            // the front page reads nothing ahead.
            ReadPath().directDuplex = 1;
            const JfifRead read = jfif ? PrepareJfifHeader(buffer, bufferSize) : JfifRead{buffer, bufferSize, false};
            // A side whose data is not there yet is asked again, within the
            // READ time-out.
            int32_t n = 0;
            for (DWORD tries = 0;; ++tries) {
                // The sense is cleared before each try so that the error examined afterwards
                // belongs to this read and not to the one before.
                scanner->SetLastSense(0, 0);
                n = scanner->ReadImageData(s.frontPhase != 0 ? 1 : 0, read.buffer, read.size, s.invert);
                // The loop goes on only for an empty read reported as kDataNotReady. Data, another
                // status or the last permitted try ends it, and the status is then returned as the
                // result.
                if (n > 0 || GetScErrorOfLastCommand(scanner) != sc::kDataNotReady || tries >= kScanSequenceNotReadyTries) {
                    break;
                }
                plat::Sleep(kScanSequenceNotReadyWaitMs);
            }
            *delivered = n > 0 ? static_cast<DWORD>(n) : 0;
            // The reordering comes before FinishJfifHeader, while *delivered still counts the
            // bytes read into read.buffer and nothing else.
            if (ColorReorderApplies()) {
                ReorderColorComponents(read.buffer, *delivered, s.deviceColorOrder, Settings().colorXferOrder);
            }
            FinishJfifHeader(read, buffer, delivered);
            result = GetScErrorOfLastCommand(scanner);
            if (n < 0 && result == sc::kOk) {
                result = sc::kIoError;
            }
        } else {
            const JfifRead read = PrepareJfifHeader(buffer, bufferSize);
            result = route == DuplexRoute::JpegReader ? ReadImageBuffered(delivered, read.size, scanner, read.buffer)
                                                      : ReadImageBuffered2(scanner, read.size, read.buffer, delivered);
            FinishJfifHeader(read, buffer, delivered);
        }
    } else if (multi) {
        const JfifRead read = PrepareJfifHeader(buffer, bufferSize);
        result = ScanInterface().ReadMultiImage(scanner, read.size, read.buffer, delivered);
        FinishJfifHeader(read, buffer, delivered);
    } else if (s.reader == nullptr || ScanSequenceIsJpegKind(s.transferKind)) {
        const JfifRead read = PrepareJfifHeader(buffer, bufferSize);
        scanner->SetLastSense(0, 0);
        // The first argument is 1 for the front and 0 for the back, the same meaning as in the
        // duplex read above.
        const int32_t n = scanner->ReadImageData(s.backOnly != 0 ? 0 : 1, read.buffer, read.size, s.invert);
        *delivered = n > 0 ? static_cast<DWORD>(n) : 0;
        if (ColorReorderApplies()) {
            ReorderColorComponents(read.buffer, *delivered, s.deviceColorOrder, Settings().colorXferOrder);
        }
        FinishJfifHeader(read, buffer, delivered);
        result = GetScErrorOfLastCommand(scanner);
        if (n < 0 && result == sc::kOk) {
            result = sc::kIoError;
        }
    } else {
        result = ReadFromReader(s, bufferSize, buffer, delivered);
    }
    // A device found not ready outranks the result of the read, even a successful one.
    if (StiState().deviceNotReady) {
        return sc::kNotReady;
    }
    return result;
}

WORD SC_LendSideBuffer(SC_HANDLE h, void* buffer, DWORD size) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    ScanSequenceMutexHold hold;
    CTempBuffer& store = TempBuffer();
    if (buffer == nullptr) {
        // Given back even when the mutex cannot be had: the caller frees or
        // rewrites the buffer next, and the reads that use the store are its own.
        return store.Lend(nullptr, 0) ? sc::kOk : sc::kNoMemory;
    }
    if (!hold.ok()) {
        return sc::kInUse;
    }
    // Only the interleaved read keeps a side in the store as the device
    // delivers it; a JPEG side is reshaped on its way out.
    const ScanState& s = CurrentScan();
    bool jfif = true;
    // A buffer is accepted during the front phase alone, for plain data on the interleaved route.
    // The route is asked with the JPEG reader off because JPEG kinds are already ruled out by
    // then; the jfif answer is not used.
    const bool keepsSide = s.twoSide != 0 && s.frontPhase != 0 && !IsMultiCode(s.modeCode & 0x3FFF) &&
                           !ScanSequenceIsJpegKind(s.transferKind) &&
                           ChooseDuplexRoute(s.reader != nullptr, s.transferKind, false, &jfif) == DuplexRoute::Buffered;
    if (!keepsSide) {
        return sc::kIllegalValue;
    }
    return store.Lend(static_cast<BYTE*>(buffer), size) ? sc::kOk : sc::kInUse;
}

WORD SC_ReadImageHandle(SC_HANDLE h, DWORD count, void* memory, DWORD* out) {
    DWORD ignored = 0;
    if (out == nullptr) {
        out = &ignored;
    }
    *out = 0;
    if (h == nullptr) {
        return sc::kCommunication;
    }
    CScanFunc* scanner = AsScanFunc(h);
    ScanState& s = CurrentScan();
    // Two-side scans are not served by this call: it returns kOk with a count of 0.
    if (s.twoSide != 0) {
        return sc::kOk;
    }
    ScanSequenceMutexHold hold;
    if (!hold.ok()) {
        return sc::kInUse;
    }
    scanner->SetLastSense(0, 0);
    const int32_t n = scanner->ReadImageHandle(s.backOnly == 0, memory, count);
    if (n < 0) {
        return FailureOf(scanner);
    }
    // A short read at the page end keeps the bytes it did read.
    *out = static_cast<DWORD>(n);
    // If 65536 bytes are asked for and 40000 arrive, *out is 40000 and the status of the last
    // command tells why, such as the end of the page. A full read returns kOk without looking at
    // that status.
    return static_cast<DWORD>(n) < count ? GetScErrorOfLastCommand(scanner) : sc::kOk;
}

WORD SC_GetReadInfo(SC_HANDLE h, DWORD* first, DWORD* second) {
    DWORD a = 0, b = 0;
    // The values go through locals so that the caller may pass null for either output. They start
    // at 0, which is what the caller sees if the call fails before filling them.
    const WORD r = Framed(h, [&](CScanFunc& s) { return s.GetReadInfo(&a, &b); });
    if (first != nullptr) *first = a;
    if (second != nullptr) *second = b;
    return r;
}

WORD SC_GetReadInfo2(SC_HANDLE h, DWORD* first, DWORD* second, int back) {
    DWORD a = 0, b = 0;
    const WORD r = Framed(h, [&](CScanFunc& s) { return s.GetReadInfo2(&a, &b, back); });
    if (first != nullptr) *first = a;
    if (second != nullptr) *second = b;
    return r;
}

WORD SC_GetReadInfoAfter2(SC_HANDLE h, DWORD* v1, DWORD* v2, DWORD* v3, DWORD* v4, DWORD* v5, DWORD* v6,
                          int qualifier, WORD* status) {
    DWORD v[6] = {};
    BYTE statusByte = 0;
    if (AfterPageSizeStatusFixed()) {
        // One READ; its sizes are the detected size, whose status is always 1.
        const WORD r = Framed(h, [&](CScanFunc& s) {
            return s.GetReadInfoAfter(&v[0], &v[1], &v[2], &v[3], &statusByte, qualifier != 0);
        });
        v[4] = v[2];
        v[5] = v[3];
        DWORD* outs[6] = {v1, v2, v3, v4, v5, v6};
        for (int i = 0; i < 6; ++i) {
            if (outs[i] != nullptr) *outs[i] = v[i];
        }
        if (status != nullptr) *status = 1;
        return r;
    }
    // Models with function 0x80000017 supply six values. For the others the third and fourth are
    // copied into the fifth and sixth, so the outputs have the same layout either way.
    const WORD r = Framed(h, [&](CScanFunc& s) {
        if (CurrentModelHasFunction(0x80000017)) {
            return s.GetReadInfoAfterEx(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &statusByte, qualifier != 0);
        }
        const BOOL ok = s.GetReadInfoAfter(&v[0], &v[1], &v[2], &v[3], &statusByte, qualifier != 0);
        v[4] = v[2];
        v[5] = v[3];
        return ok;
    });
    // The last pair may not exceed the middle pair: with v[2] = 3000 a v[4] of 3100 becomes 3000.
    v[4] = std::min(v[4], v[2]);
    v[5] = std::min(v[5], v[3]);
    BYTE st;
    if ((CurrentModel()->DropoutFlags & 0x200000) != 0) {
        // An unexpected status is replaced by comparing two sizes: 0x80 is not in the accepted set
        // and becomes 0x81 if v[2] equals v[0], else 0x01. After a failed call that filled
        // nothing, 0 equals 0 and gives 0x81, so the return code has to be checked first.
        st = statusByte & 0xC1;
        if (st != 0x01 && st != 0xC1 && st != 0x81) st = v[2] == v[0] ? 0x81 : 0x01;
    } else {
        st = statusByte & 0x81;
        if (st != 0x01 && st != 0x81) st = v[2] == v[0] ? 0x81 : 0x01;
    }
    DWORD* outs[6] = {v1, v2, v3, v4, v5, v6};
    for (int i = 0; i < 6; ++i) {
        if (outs[i] != nullptr) *outs[i] = v[i];
    }
    if (status != nullptr) *status = st;
    return r;
}

WORD SC_GetReadInfoAfter(SC_HANDLE h, DWORD* v1, DWORD* v2, DWORD* v3, DWORD* v4, DWORD* v5, DWORD* v6,
                         DWORD* status) {
    WORD st = 0;
    // The status passes through a WORD because the callee writes 16 bits; the caller's DWORD is
    // then set in full.
    const WORD r = SC_GetReadInfoAfter2(h, v1, v2, v3, v4, v5, v6, 0, &st);
    if (status != nullptr) *status = st;
    return r;
}

WORD SC_EndScan(SC_HANDLE h, int final) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    CScanFunc* scanner = AsScanFunc(h);
    ScanState& s = CurrentScan();
    const int c = s.modeCode & 0x3FFF;
    if (IsMultiCode(c)) {
        s.sideBytes[0] = s.sideBytes[1] = 0;
        return ScanInterface().EndPage(scanner, final);
    }
    // A simplex scan has its front phase at 0, so it ends here whatever final is. A duplex sheet
    // needs two calls with final 0: the first moves the phases from 1/0 to 0/1, the second ends
    // the scan.
    const bool endOfScan = final != 0 || s.frontPhase == 0;
    if (endOfScan) {
        // The reader thread takes the command mutex for its reads: it is
        // stopped before that mutex is taken here.
        DeleteScanReader();
    }
    ScanSequenceMutexHold hold;
    if (!hold.ok()) {
        return sc::kInUse;
    }
    ScError result = sc::kOk;
    if (endOfScan) {
        FreeScanBuffers();
        s.twoSide = 0;
    } else {
        s.frontPhase = 0;
        s.backPhase = 1;
        if (s.reader == nullptr) {
            // Draining applies to the interleaved route, where the rest of the other side has to
            // be fetched before the back is read. It is skipped when already done, for JPEG kinds,
            // and after direct reads, which set directDuplex.
            if (s.twoSide != 0 && s.drainDone == 0 && !ScanSequenceIsJpegKind(s.transferKind) && ReadPath().directDuplex == 0) {
                const ScError d = DrainOtherSide(scanner);
                // Reaching the end of the medium is the normal way for the drain to finish, so it
                // is not passed on as an error.
                result = (d == sc::kOk || d == sc::kEndOfMedium) ? sc::kOk : d;
                s.endReached = 1;
            }
            // Setting the cursor to 0 lets the back side be read from the start of the temporary
            // buffer.
            TempBuffer().cursor = 0;
        } else if (auto* image = dynamic_cast<CRawColorImage_Duplex*>(s.reader->image)) {
            image->SetReadBack(1);
        }
    }
    // The split buffers are emptied at the end of either side, so that no JPEG bytes of the front
    // are carried into the back.
    s.splitIn = {};
    s.splitBack = {};
    return result;
}

WORD SC_SetCancelXfer(SC_HANDLE h) {
    if (h == nullptr) {
        return sc::kCommunication;
    }
    // The reader is stopped before the cancel command, since its thread takes the command mutex
    // for reads. The phases are not touched here, so SC_EndScan is still needed to clear them. The
    // outcome of the command is not passed on: with a handle the return value is 1.
    DeleteScanReader();
    Framed(h, [](CScanFunc& s) { return s.ScannerControl2(1, 1, 4); });
    return 1;
}
