// The native-transfer page loop.
#include "vazazu/scanctl/scan/PageReadLoop.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/transfer/PageList.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PageDib.h"
#include "vazazu/scanctl/transfer/PendingXfers.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/SlotImage.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/GlobalMemory.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessagePump.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr WORD kPageReadLoopEscapeReadBufferSize = 3;
constexpr WORD kNoMemory = 265;
constexpr WORD kEmptyReads = 293;
constexpr WORD kCancelled = 0xFFFF;
constexpr DWORD kMaxEmptyReads = 10;

const ScannerTableEntry& PageReadLoopM() { return CurrentModelRecord; }
bool SupportsXferCancel() { return (PageReadLoopM().ControlFlags & 0x80) != 0; }

WORD PageReadLoopReport(WORD code, WORD kind) {
    return ShowDeviceError(code, nullptr, kind, ScanState().EndOfBatch, FrontSideStore.param.OutErrorMsg);
}

bool AllocReadBuffer(PageReadState& s) {
    if (s.buffer) return true;
    s.bufferHandle = plat::GlobalAlloc(plat::GMEM_MOVEABLE, s.bufferSize ? s.bufferSize : 1);
    if (!s.bufferHandle) return false;
    s.buffer = static_cast<BYTE*>(plat::GlobalLock(s.bufferHandle));
    if (!s.buffer) {
        plat::GlobalFree(s.bufferHandle);
        s.bufferHandle = nullptr;
        return false;
    }
    return true;
}

void FreeReadBuffer(PageReadState& s) {
    if (s.bufferHandle) {
        plat::GlobalUnlock(s.bufferHandle);
        plat::GlobalFree(s.bufferHandle);
    }
    s.bufferHandle = nullptr;
    s.buffer = nullptr;
}

// Asks the library for the read buffer's size; without an answer the
// buffer holds kFallbackBufferRows rows.
DWORD AskReadBufferSize(DWORD stride) {
    WORD colour = 0;
    // The escape's record: the bit depth in (u16 at 0), the read chunk of
    // that depth out (u32 at 4).
    struct {
        WORD depth;
        WORD pad;
        DWORD chunk;
    } record{static_cast<WORD>(GetReadBitDepth(FrontSideStore.ex, &colour, 0, FrontSideStore.param)), 0, 0};
    static_assert(sizeof record == 8);
    DWORD size = record.chunk;
    if (supportlib::SC_Escape(kPageReadLoopEscapeReadBufferSize, &record, DeviceHandle) != 0 || (size = record.chunk) == 0)
        size = stride * kFallbackBufferRows;
    return size;
}

// The fill byte of rows the page never delivered.
BYTE FillByte(bool stripHadNoRows) {
    const WORD border = FrontSideStore.param.BorderDetection;
    const bool swapped = PageReadLoopM().SkewCheckSupport != 0 &&
                         (border == 4 || (stripHadNoRows ? border == 8 : border == 6));
    BYTE first = swapped ? 255 : 0, second = swapped ? 0 : 255;
    if (IsModelCapabilityBit(0x80000038) && FrontSideStore.param.ReverseImageForm) {
        first = static_cast<BYTE>(~first);
        second = static_cast<BYTE>(~second);
    }
    return ScanState().FillPolarity ? first : second;
}

void FillRest(PageReadState& s, BYTE* pixels, BYTE fill) {
    // From the start of the pixel data up to and including the write row.
    if (s.writePos >= pixels) std::memset(pixels, fill, static_cast<size_t>(s.writePos - pixels) + s.stride);
    s.rowsDone = s.totalRows;
}

// Ends the page the user cancelled: the device is stopped and what it
// still holds of the page is read and dropped.
void CancelDuringRead(PageReadState& s) {
    ScanStateWords& w = ScanState();
    const WORD endKind = PageReadLoopM().EndOfPageKind;
    if (GetCacheMode() == 2) {
        s.rowsDone = 0;
        return;
    }
    if (endKind == 2 && TransferStopRequested == 1) {
        w.CurrentErrorKind = 1;
        EndDeviceScan(1, 1);  // end the scan, check for a jam, release the unit
        TransferPhase = 3;
        w.PageRead = 0;
        PageReadLoopReport(0xFFFF, 0);
        w.CurrentErrorKind = 0;
        return;
    }
    if (SupportsXferCancel()) supportlib::SC_SetCancelXfer(DeviceHandle);
    const WORD family = PageReadLoopM().FamilyCode;
    if ((IsAdfSource() && family != 13 && family != 14 && !(PageReadLoopM().MaintenanceFlags & 0x2200)) || endKind == 1 ||
        endKind == 4) {
        const DWORD rest = s.totalRows > s.rowsDone ? s.totalRows - s.rowsDone : 0;
        if (rest) PageReadLoopReport(DiscardRemainingRows(s.bufferSize, s.stride, s.rowsPerRead ? s.rowsPerRead : 1, 0, s.buffer, rest),
                         w.CurrentErrorKind);
    }
    s.rowsDone = 0;
    if (PageReadLoopM().EndScanAfterCancel && w.PendingBackSide) {
        supportlib::SC_EndScan(DeviceHandle, 0);
        DiscardPendingData();
    }
}

}  // namespace

PageReadState& PageRead() {
    static PageReadState state;
    return state;
}

DWORD PageRowStride(DWORD w, WORD b, bool autoSize) {
    if (autoSize) return 4 * ((b * w + 31) / 32);
    switch (b) {
    case 1: return 4 * ((w + 31) / 32);
    case 8: return 4 * ((w + 3) / 4);
    case 4: return 4 * ((4 * w + 31) / 32);
    default: return 12 * ((w + 3) / 4);
    }
}

void CopyRowsDown(BYTE* dst, const BYTE* src, DWORD count, DWORD stride) {
    for (DWORD i = 0; i < count; ++i) {
        std::memcpy(dst, src, stride);
        src += stride;
        dst -= stride;
    }
}

void CopyRowsBottomUp(const PageDib& page, BYTE* dst, const BYTE* src, DWORD count) {
    const auto* header = static_cast<const BYTE*>(page.LockedDib);
    LONG width = 0;
    if (header) std::memcpy(&width, header + 4, sizeof width);
    CopyRowsDown(dst, src, count, PageRowStride(static_cast<DWORD>(width), page.BitCount, false));
}

void CopyRowsAtCursor(DWORD count, const BYTE* src) {
    CopyRowsDown(PageRead().writePos, src, count, PageRead().stride);
}

WORD ReadDeviceStrip(void* buffer, DWORD length, DWORD* delivered) {
    *delivered = 0;
    int flag = 0;
    return supportlib::SC_ReadImage(DeviceHandle, length, buffer, delivered, &flag);
}

WORD ReadMemXferStrip(void* buffer, DWORD length, DWORD rowBytes, DWORD* delivered) {
    *delivered = 0;
    CImageReader* reader = ImageReader();
    if (reader == nullptr) return ReadDeviceStrip(buffer, length, delivered);
    if (length == 0) {
        // An image already made from the side's read (a multi-image side's
        // images) is not read again; a split page's second half is taken
        // from the page read.
        if (reader->HasPage() && !SplitHalfPending) return 8;
        return reader->ReadAndConvertPage(BackSideFlag);
    }
    return reader->ReadData(static_cast<BYTE*>(buffer), length, rowBytes, delivered);
}

bool IsOption5ProcessingUsed() {
    return IsModelOptionBit(5) != 0 && FrontSideStore.ex.CompressAtXfer == 6;
}

bool PageSizeNeededFirst() {
    const WORD kind = GetAutoSizeSkewKind(FrontSideStore.param);
    const bool hwRotation = PageReadLoopM().HardwareRotationKind && FrontSideStore.ex.HardwareRotation && FrontSideStore.param.Rotation;
    return kind == 1 || kind == 4 || kind == 6 || kind == 8 || hwRotation || IsOption5ProcessingUsed() ||
           IsSplitImageAvailable(0) || SendFrontReadDepthEscape() || IsCarrierSheetMode1(FrontSideStore.param) ||
           IsCarrierSheetMode2();
}

WORD ReadPageLoop(PageDib& page) {
    PageReadState& s = PageRead();
    ScanStateWords& w = ScanState();
    s.pageComplete = 0;
    s.emptyReads = 0;
    TransferPhase = 5;
    TW_IMAGEINFO info{};
    FillFrontImageInfo(&info);
    const WORD kind = GetAutoSizeSkewKind(FrontSideStore.param);

    // Pre-read: the page reader finishes the page so that its size is known
    // (an image it already holds is taken as it is).
    const CImageReader* holder = ImageReader();
    if (PageSizeNeededFirst() || (holder != nullptr && holder->HasPage())) {
        DWORD none = 0;
        const WORD r = ReadMemXferStrip(nullptr, 0, 0, &none);
        if (r == kNoMemory) return PageReadLoopReport(r, w.CurrentErrorKind);
        if (r != 0 && r != 8) return r;
        FillFrontImageInfo(&info);
        if (const CImageReader* reader = ImageReader(); reader != nullptr && reader->HasPage()) {
            // The image read (the page, or one half of a split page) is the
            // page's size, and the image information says so.
            info.ImageWidth = reader->DetectedWidth;
            info.ImageLength = reader->ResultLength;
            CurrentImageInfo().ImageWidth = info.ImageWidth;
            CurrentImageInfo().ImageLength = info.ImageLength;
        }
    }

    // Colour reduction of the image mode.
    const WORD composition = FrontSideStore.param.ImageComposition;
    const WORD reduce = composition == 6 ? 8 : (composition == 7 || composition == 8) ? 4 : 0;
    WorkingParam.ColorReduce = FrontSideStore.param.ColorReduce = BackSideStore.param.ColorReduce = reduce;

    const DWORD width = static_cast<DWORD>(info.ImageWidth);
    const DWORD height = static_cast<DWORD>(info.ImageLength);
    const WORD bits = reduce ? reduce : static_cast<WORD>(info.BitsPerPixel);
    const bool autoSize = w.AutoSizeValue != 0;
    s.stride = PageRowStride(width, bits, autoSize);
    s.bufferSize = AskReadBufferSize(s.stride);
    if (s.bufferSize < s.stride) s.bufferSize = s.stride;

    WORD colour = 0;
    const WORD frontBits = GetReadBitDepth(FrontSideStore.ex, &colour, 0, FrontSideStore.param);
    // The page is read at the depth of the read-pixel record prepared for it.
    const WORD readBits = CurrentReadPixelInfo().bitDepth != 0 ? CurrentReadPixelInfo().bitDepth : frontBits;
    const bool colourRead = composition >= 5 && composition <= 7;
    s.colorFormat = !colourRead ? 0 : colour == 0 ? 0x20001 : colour == 1 ? 0x10001 : 1;
    // A multi-image side's images each have their slot's depth.
    SetPageBitDepth(reduce ? reduce : DeliversSecondaryImages() ? static_cast<WORD>(info.BitsPerPixel) : readBits, 1,
                    page);

    auto failMemory = [&]() -> WORD {
        if (SupportsXferCancel() && !(GetCacheMode() == 2)) supportlib::SC_SetCancelXfer(DeviceHandle);
        PageReadLoopReport(kNoMemory, w.CurrentErrorKind);
        return kNoMemory;
    };
    // A 1-bit page keeps the device's real line width when it lies within
    // the last 32 pixels of the page's width.
    LONG realWidth = 0;
    if (bits == 1) {
        LONG device = 0;
        if (GetCacheMode() == 2) {
            if (const PageRecord* current = CurrentPage()) device = current->width;
        } else if (const CImageReader* reader = ImageReader()) {
            device = reader->ResultWidth;
        }
        const LONG w32 = static_cast<LONG>((width + 31) / 32 * 32);
        if (device > 0 && device < static_cast<LONG>(width) && device > w32 - 32) realWidth = device;
    }
    if (AllocPageDib(page, width, height, realWidth) != 0) return failMemory();
    page.LockedDib = plat::GlobalLock(page.DibHandle);
    if (!page.LockedDib) return failMemory();
    const WORD palette = bits == 24 ? GetPaletteBytes() : static_cast<WORD>(bits <= 8 ? 4u << bits : 0u);
    BYTE* pixels = static_cast<BYTE*>(page.LockedDib) + 40 + palette;
    s.totalRows = height;
    s.writePos = pixels + (s.totalRows ? (s.totalRows - 1) * s.stride : 0);
    s.rowsDone = 0;
    WORD status = 0;
    if (!AllocReadBuffer(s)) {
        plat::GlobalUnlock(page.DibHandle);
        page.LockedDib = nullptr;
        return failMemory();
    }
    s.rowsPerRead = s.bufferSize / s.stride;
    if (s.rowsPerRead > s.totalRows) s.rowsPerRead = s.totalRows;
    if (g_ScanDialog) g_ScanDialog->SetPageCount(s.totalRows);

    while (s.rowsDone < s.totalRows && status == 0) {
        if (!AllocReadBuffer(s)) {
            status = failMemory();
            break;
        }
        if (IsScanCancelRequested()) {
            CancelDuringRead(s);
            status = kCancelled;
            break;
        }
        DWORD request = s.rowsPerRead * s.stride;
        if (request < s.bufferSize) s.bufferSize = request;
        DWORD delivered = 0;
        WORD r = ReadMemXferStrip(s.buffer, request, s.stride, &delivered);
        if (r == 8 && IsScanCancelRequested()) r = 0;
        const CImageReader* reader = ImageReader();
        if (r != 0 && r != 1 && r != 3 && r != 8 && reader != nullptr && GetCacheMode() != 2) {
            // The read's condition is reported here, except the jams and a
            // double feed the transfer side reports itself after the page.
            const bool own38 = IsModelCapabilityBit(0x80000038);
            const bool jam = r == 271 || r == 342;
            const bool transferReports =
                jam || (r == 10 && (PageReadLoopM().CapabilityWord1 & 0x20000000) != 0 && CheckMemoryXferSource());
            bool reported = false;
            if (PageReadLoopM().FamilyCode == 16 && r == 267) {
                ModalUiRecord owner;
                BeginModalUiDisable(owner, 0);
                ShowErrorMessageBox(4060, owner.owner);
                EndModalUiDisable(owner);
                ErrorReportMemory().lastError = 267;
            } else if (own38) {
                PageReadLoopReport(r, w.CurrentErrorKind);
                reported = true;
            } else if (!transferReports) {
                const bool paper = jam || r == 273 || r == 319;
                PageReadLoopReport(r, paper ? 2 : w.CurrentErrorKind);
                reported = true;
            }
            if (reported && ErrorReportMemory().lastAnswer == 4) {
                // Retry: the page ends with what was read and is read again.
                r = 8;
                w.PendingBackSide = 0;
                w.ReadRetryMarked = 1;
                PageReadLoopReport(0xFFFF, 0);
                if (own38 && (PageReadLoopM().ControlFlags & 0x1) != 0) w.PaperStopWords[0] = w.PaperStopWords[1] = 0;
                status = 8;
                break;
            }
            if (r != 8) {
                status = r;
                break;
            }
        } else if (r != 0 && r != 1 && r != 3 && r != 8) {
            status = r;
            break;
        }
        const DWORD rows = delivered / s.stride;
        if (rows > 0) {
            s.rowsDone += rows;
            s.rowsRemaining = s.totalRows > s.rowsDone ? s.totalRows - s.rowsDone : 0;
            if (s.rowsRemaining < s.rowsPerRead) s.rowsPerRead = s.rowsRemaining;
            const DWORD copy = rows > s.totalRows - (s.rowsDone - rows) ? s.totalRows - (s.rowsDone - rows) : rows;
            if (autoSize)
                CopyRowsAtCursor(copy, s.buffer);
            else
                CopyRowsBottomUp(page, s.writePos, s.buffer, copy);
            s.writePos -= static_cast<ptrdiff_t>(copy) * s.stride;
            if (r == 8 && s.rowsDone < s.totalRows && kind != 1 && kind != 8) FillRest(s, pixels, FillByte(false));
        } else {
            if (s.rowsDone < s.totalRows && kind != 1 && kind != 8 && r == 8) FillRest(s, pixels, FillByte(true));
            if (++s.emptyReads > kMaxEmptyReads) {
                status = (IsRamCacheFrontOption() && GetCacheMode() == 2) ? 11 : PageReadLoopReport(kEmptyReads, w.CurrentErrorKind);
                break;
            }
        }
        if (CapabilityValues().Indicators && g_ScanDialog) g_ScanDialog->SetTexts(s.rowsDone, s.totalRows);
        plat::PumpWaitingMessages();
        // Enter or Escape while the progress is shown cancels the page: the
        // read side is told in RAM cache mode, the next strip sees the
        // cancel flag otherwise.
        if (CapabilityValues().Indicators && plat::TakeStopKeyPress()) {
            if (GetCacheMode() == 2)
                SetReadEvents();
            else
                w.CancelFlag = 1;
        }
        if (r == 8) status = 8;
    }
    if (s.rowsDone >= s.totalRows) s.pageComplete = 1;

    // End of page: the panel's state, the paper status for the guide and
    // the panel's reset request.
    if (GetCacheMode() != 2 && (status == 0 || status == 8)) {
        w.PreviousPageCounter = w.PageCounter;
        CheckOperationPanelState();
        // A paper condition the check finds replaces the page's status (a
        // plain answer keeps the 8 of a page that ended early).
        if (!w.PendingBackSide && !w.CancelFlag && !IsModelCapabilityBit(0x80000003)) {
            if (const WORD paper = CheckPaperStatusForGuide(); paper != 0) status = paper;
        }
        if (!w.PendingBackSide && !w.CancelFlag && IsSupportDllBound()) {
            DWORD reset = 0;
            supportlib::CAP_GetSettingData(0x8106, &reset);
            if (reset && (PageReadLoopM().CapabilityWord2 & 0x2000000) &&
                supportlib::SC_ScannerControl2(DeviceHandle, 1, 13, 0) == 0) {
                DWORD zero = 0;
                supportlib::CAP_SetUpdatingData(0x8106, &zero);
                w.PauseSentToDevice = 1;
            }
        }
    }
    if (CapabilityValues().Indicators && g_ScanDialog && w.CancelFlag) status = kCancelled;
    plat::GlobalUnlock(page.DibHandle);
    page.LockedDib = nullptr;
    FreeReadBuffer(s);
    s.rowsDone = 0;
    return status;
}

uint16_t ResetImagesPerSheet() {
    // A sheet still in progress on the device (started and not ended, or the
    // back of a duplex sheet still to read) is ended, so that the next start
    // begins a new sheet.
    if (TransferPhase >= 4 || ScanState().PendingBackSide != 0 || PendingSideImage != 0) return EndDeviceScan(1);
    return 0;
}

WORD PrepareReadInfo(int force) {
    const bool advance = !(GetCacheMode() == 2 && force == 0);
    if (TransferPhase >= 3) return 0;
    // The read-pixel record the page loop reads the page by.
    if (!ScanState().PendingBackSide) {
        if (GetImageOutputMode() != 0) {
            const LONG n = std::clamp<LONG>(MultiImageParam.CurrentSlot, 0, 3);
            SetReadPixelInfo(MultiImageParam.Slot[n], nullptr, MultiImageParam.SlotEx[n]);
        } else {
            SetReadPixelInfo(FrontSideStore.param, nullptr, FrontSideStore.ex);
        }
    }
    if (advance) TransferPhase = 3;
    return 0;
}

void DiscardPendingData() {
    CImageReader* reader = ImageReader();
    if (!DeviceHandle || reader == nullptr) return;
    PageReadState& s = PageRead();
    s.bufferSize = AskReadBufferSize(s.stride ? s.stride : 4096);
    if (!AllocReadBuffer(s)) {
        PageReadLoopReport(kNoMemory, ScanState().CurrentErrorKind);
        return;
    }
    if (PageReadLoopM().ModelId == 0x3B || PageReadLoopM().ModelId == 0x3C) BuildPageImageInfo(0, 0, nullptr, *reader);
    // Reads through the page reader until the page end or an error; bounded
    // by the device's answers.
    for (int guard = 0; guard < 1000000; ++guard) {
        DWORD delivered = 0;
        if (reader->ReadDeviceBlock(static_cast<BYTE*>(s.buffer), s.bufferSize, &delivered) != 0) break;
    }
    FreeReadBuffer(s);
}

WORD DiscardRemainingRows(DWORD maxBytes, DWORD rowBytes, DWORD rowsPerRead, int compressed, void* buffer,
                          DWORD rowsToDiscard) {
    if (PageReadLoopM().EndOfPageKind == 4 && GetCacheMode() == 2) return 0;
    WORD status = 0;
    DWORD empty = 0;
    while (rowBytes) {
        DWORD request = rowBytes * rowsPerRead;
        if (request > maxBytes) request = maxBytes;
        DWORD delivered = 0;
        status = ReadDeviceStrip(buffer, request, &delivered);
        PageReadLoopReport(status, ScanState().CurrentErrorKind);
        if (status == 8) break;
        const DWORD rows = delivered / rowBytes;
        if (rows == 0) {
            if (status != 0 || ++empty > kMaxEmptyReads) break;  // a device that sends nothing ends the loop
            continue;
        }
        rowsToDiscard = rows >= rowsToDiscard ? 0 : rowsToDiscard - rows;
        if (!compressed && rowsToDiscard == 0) break;
        if (rowsToDiscard < rowsPerRead) rowsPerRead = rowsToDiscard ? rowsToDiscard : rowsPerRead;
    }
    return status;
}

WORD SetBufferReadMode() {
    if (!DeviceHandle) return 0;
    // A two-sided read of families 3 and 12 takes no buffered-read mode. The
    // device's firmware version word and kind byte, which would let old
    // firmware (version 0x5100 or below, kind 1) take it all the same, are
    // reported by none of the device's answers: every duplex or carrier-sheet
    // read of these families counts as two-sided.
    const bool twoSided = IsDuplexOrCarrierSheet();
    if ((PageReadLoopM().FamilyCode == 3 || PageReadLoopM().FamilyCode == 12) && twoSided) return 0;
    if (FrontSideStore.param.HardwareCache == 0) return 0;
    BYTE option = 0;
    if (PageReadLoopM().CapabilityWord2 & 0x4000000) {
        WORD f = FrontSideStore.param.DoubleFeed;
        if (f == 0 && ScanState().UseDeviceDoubleFeed) f = ScanState().DeviceDoubleFeed;
        DWORD panel = 0;
        supportlib::CAP_GetSettingData(0x8111, &panel);
        if (f != 0 && (IsCarrierSheetMode1Or3() || panel == 1)) option = 0x80;
    }
    return supportlib::SC_ModeSelectBufferRead(DeviceHandle, FrontSideStore.param.HardwareCache == 1 ? 1 : 0, 0, 0x11,
                                               option);
}
