// The transfer side of RAM cache mode.
#include "vazazu/scanctl/transfer/RamCacheTransfer.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PageHandOff.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/PageReadLoop.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/transfer/DoubleFeedCheck.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PageDib.h"
#include "vazazu/scanctl/transfer/PageList.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/PageBuffers.h"
#include "platform/twain/Twain.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

DWORD RamCachePageWaitMs = 120000;

namespace {

// A copy of a strip that the caller reads later, if at all, from memory:
// written past the caches, so that the destination's lines are not read in
// first (a page's strips are too many for the caches to keep).
void StreamStrip(BYTE* dst, const BYTE* src, size_t n) {
#if defined(__x86_64__) || defined(__i386__)
    const size_t head = std::min(n, static_cast<size_t>((16 - reinterpret_cast<uintptr_t>(dst) % 16) % 16));
    std::memcpy(dst, src, head);
    size_t i = head;
    for (; i + 64 <= n; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i + 48), d);
    }
    std::memcpy(dst + i, src + i, n - i);
    _mm_sfence();  // the strip is whole before the caller sees it
#else
    std::memcpy(dst, src, n);
#endif
}

}  // namespace

namespace {

constexpr uint32_t kRamCacheTransferMemXferFault = 50;
constexpr WORD kNoPage = 0x8002;
constexpr uint32_t kRamCacheTransferPaperLeftMessage = 4057;
// The multifeed error mode (custom capability 0x8111); 1 on a model with
// the panel-state bit holds the device at its operation panel.
constexpr TW_UINT16 kRamCacheTransferCapMultifeedErrorMode = 0x8111;

DWORD RamCacheTransferRowsSent = 0;

// The request of the calling thread's in-process entry (DS_EntryTakePage).
thread_local ScanctlHandedPage* HandOffRequest = nullptr;

// Gives back a page image handed over: a page mapping's view, or a page buffer.
void ReleaseHandedImage(void* context, void* data) {
    if (context != nullptr)
        ReleaseHeldPageImage(static_cast<HeldPageImage*>(context));
    else
        plat::PageBufferFree(data);
}

// Hands the current page's image block to the requesting caller when its
// first strip is asked for and its rows, as read, are the transfer's rows in
// order (`R` bytes each, the block holding them from its start): the record
// lets go of the block. False, the record unchanged, for every other page.
bool GivePageToCaller(PageRecord* page, DWORD lines, DWORD R) {
    ScanctlHandedPage* out = HandOffRequest;
    if (out == nullptr || page == nullptr || page->imageBuffer == nullptr || RamCacheTransferRowsSent != 0 || lines == 0 ||
        page->length <= 0 || static_cast<DWORD>(page->length) != lines || page->bufferSize / lines != R)
        return false;
    const uint64_t bytes = static_cast<uint64_t>(lines) * R;
    if (bytes > 0xFFFFFFFFu) return false;
    out->data = page->imageBuffer;
    out->bytes = static_cast<uint32_t>(bytes);
    out->release = &ReleaseHandedImage;
    out->context = page->heldImage;
    if (page->heldImage != nullptr) NotePageImageHandedOut();
    page->imageBuffer = nullptr;
    page->heldImage = nullptr;
    return true;
}

bool IsImageStatus(WORD s) { return s == 0 || s == 8; }

enum class Mech { Memory, Native };

// The bytes of the page the image information describes: its rows at the
// read bit depth for the palette compositions (6 and 7), else at its own.
DWORD TransferPageBytes(const TW_IMAGEINFO& info) {
    const WORD composition = WorkingParam.ImageComposition;
    if (composition != 6 && composition != 7) return PageImageBytes();
    if (info.ImageWidth <= 0 || info.ImageLength <= 0) return 0;
    const int bits = GetReadBitDepth(WorkingParamEx, nullptr, 1, WorkingParam);
    return static_cast<DWORD>(info.ImageLength) * PaddedRowBytes(info.ImageWidth, bits);
}

// Takes the first page of a transfer: the current page, else the next from
// the list (started first; a native transfer sizes the read-ahead's page
// records by the page's bytes). 0 or 8 with a current page; else the
// status that ends the transfer (0x8002: no page came). A page that is not
// an image is freed; the memory and the native transfer answer it by rules
// of their own.
WORD TakeFirstPage(Mech mech) {
    if (!TransferStopRequested) {
        const DWORD unit = mech == Mech::Native ? TransferPageBytes(CurrentImageInfo()) : 0;
        StartPageReadThread(DeviceHandle, unit, 0, 0, 0, 0, 0, 0);
    }
    PageRecord* page = CurrentPage();
    if (page == nullptr) {
        page = WaitForNextPage(RamCachePageWaitMs, 1, &WorkingParam, &WorkingParamEx);
        SetCurrentPage(page);
    }
    if (page == nullptr) return kNoPage;
    const WORD status = page->status;
    if (IsImageStatus(status)) {
        ReaderEndCode = static_cast<int16_t>(page->endCode);
        SavedEOJ = page->EOJ;
        PublishImageCheckState(page->checkState);
        return status;
    }
    const bool stopOption = !IsOptionOff();
    FreeCurrentPage();
    if (mech == Mech::Native) {
        // An open or empty feeder ends the batch (a stop with the stop
        // option); any other status is no page, after its report.
        if (status == 273) {
            if (stopOption) TransferStopRequested = 1;
            DestroyPageList();
            return status;
        }
        if (status == 265 && stopOption) ShowDeviceError(265, nullptr, 0, 0, 0);
        DestroyPageList();
        if (status == 9 && (model::ModelFlags252() & 0x80) != 0 && DeviceHandle)
            supportlib::SC_SetCancelXfer(DeviceHandle);
        return kNoPage;
    }
    if (status == 273 && stopOption) DestroyPageList();
    // A jam or a paper condition of a model that stops on it ends the
    // transfer whatever the stop option says.
    const bool stopsAlways = (status == 271 || status == 297) && IsModelCapabilityBit(0x80000038);
    if (stopOption || stopsAlways) {
        TransferStopRequested = 1;
        if (status == 265) ShowDeviceError(265, nullptr, 0, 0, 0);
        return status;
    }
    InternalErrorCode = status;
    return kNoPage;
}

// Winds the batch down after a cancel or failure: the current page and
// every queued page are freed and the device's transfer cancelled on models
// that take the command.
void WindDownRamCacheBatch() {
    PendingSideImage = 0;
    PendingSecondaryImage = 0;
    SplitHalfPending = 0;
    ImagesPerSheetCount = GetImagesPerSheet();
    FirstPageDone = 1;
    PageComplete = 1;
    RamCacheTransferRowsSent = 0;
    FreeCurrentPage();
    DestroyPageList();
    if ((model::ModelFlags252() & 0x80) != 0 && DeviceHandle) supportlib::SC_SetCancelXfer(DeviceHandle);
}

TW_UINT16 FailStart(WORD r) {
    WindDownRamCacheBatch();
    if (r == kNoPage) {
        DsStatus.ConditionCode = TWCC_SUCCESS;
        TransferStopRequested = 1;
        NotifyCloseDSRequest();
        RemainingTransferCount = 0;
        return TWRC_CANCEL;
    }
    DsStatus.ConditionCode = ReadFailureCondition(r);
    InternalErrorCode = r;
    if (r != 273) {
        NotifyCloseDSRequest();
        RemainingTransferCount = 0;
    }
    return IsOptionOff() ? TWRC_CANCEL : TWRC_FAILURE;
}

// The end-of-batch paper check: after a batch whose transfers the
// application used up, paper the device still holds in its feeder path
// (bit 0x10000 of the hardware status's second word) is reported with
// notice 4057. Not while the source's after-batch paper check is off,
// automatic deskew is on, the device holds at its panel, or the carrier
// sheet of mode 1 is in the feeder.
void CheckPaperAfterBatch() {
    if (SourceOptions().AfterAdfPaperChk == 0 || WorkingParam.BorderDetection == 2 || RemainingTransferCount != 0 ||
        !DeviceHandle)
        return;
    if ((model::ModelFlags330() & 0x4000000) != 0) {
        DWORD paused = 0;
        supportlib::CAP_GetSettingData(kRamCacheTransferCapMultifeedErrorMode, &paused);
        if (paused == 1) return;
    }
    if ((model::ModelFlags334() & 0x100000) != 0 && IsCarrierSheetMode1(WorkingParam)) return;
    BYTE status[10] = {};
    if (supportlib::SC_GetHardwareStatus(DeviceHandle, sizeof status, status) != 0) return;
    DWORD second = 0;
    std::memcpy(&second, status + 4, sizeof second);
    if ((second & 0x10000) != 0) ShowErrorMessageBox(kRamCacheTransferPaperLeftMessage, nullptr);
}

// Ends the batch after the last page: the read side stopped and its pages
// freed; state 5 (6 after a status of 369).
void EndBatchAfter(WORD status) {
    EndRamCacheBatch();
    PendingSideImage = 0;
    if (IsFlaggedMultiImageOutput()) MultiImageParam.CurrentSlot = 0;
    DsState = status == 369 ? 6 : 5;
    TransferPhase = 1;
    PageComplete = 1;
    if (CloseAfterBatch || !(status == 0 || status == 4 || status == 8 || status == 273 || status == 369))
        NotifyCloseDSRequest();
    // The library's temporary image buffer released, and the job-end notice.
    const DWORD bufferSize = ReadSettings().ReadBufSizeColor;
    if (DeviceHandle) supportlib::SC_Escape(7, reinterpret_cast<void*>(uintptr_t{bufferSize}), DeviceHandle);
    if (status != 369 && IsModelCapabilityBit(0x80000002)) NotifyErrorGuideJobState(4, 0);
    CheckPaperAfterBatch();
    if (IsSourceUiShown()) CSourceDlg::Instance().RefreshAfterChange(1, 0);
}

}  // namespace

bool UsesRamCache() { return GetCacheMode() == 2; }

void SetPageHandOffRequest(ScanctlHandedPage* page) { HandOffRequest = page; }

void EndRamCacheBatch() {
    SetReadEvents();
    FreeCurrentPage();
    SignalReadEvents();
    DestroyPageList();
}

WORD RamCacheMemXfer(TW_IMAGEMEMXFER& x) {
    TW_IMAGEINFO& info = CurrentImageInfo();
    if (PageComplete) {
        ForgetDetectedPageSize();
        FillFrontImageInfo(&info);
        const WORD r = TakeFirstPage(Mech::Memory);
        if (!IsImageStatus(r)) return FailStart(r);
        const PageRecord* page = CurrentPage();
        info.ImageWidth = page->width;
        info.ImageLength = page->length;
        DetectedPageWidth = info.ImageWidth;
        DetectedPageLength = info.ImageLength;
        RamCacheTransferRowsSent = 0;
        PageComplete = 0;
        TransferPhase = 5;
    }
    const DWORD R = PaddedRowBytes(info.ImageWidth, info.BitsPerPixel);
    if (R == 0 || x.Memory.Length < R) {
        DsStatus.ConditionCode = TWCC_BADVALUE;
        ShowMessageById(kRamCacheTransferMemXferFault, TWCC_BADVALUE);
        return TWRC_FAILURE;
    }
    const bool handle = (x.Memory.Flags & TWMF_POINTER) == 0;
    BYTE* out = static_cast<BYTE*>(handle ? plat::GlobalLock(x.Memory.TheMem) : x.Memory.TheMem);
    if (out == nullptr) {
        DsStatus.ConditionCode = TWCC_BADVALUE;
        ShowMessageById(kRamCacheTransferMemXferFault, TWCC_BADVALUE);
        return TWRC_FAILURE;
    }
    // Rows of the page as read, each padded to the transfer's row size.
    EnterPageLock();
    PageRecord* page = CurrentPage();
    const DWORD lines = static_cast<DWORD>(std::max<LONG>(info.ImageLength, 0));
    DWORD rows = std::min<DWORD>(x.Memory.Length / R, lines - RamCacheTransferRowsSent);
    const DWORD lineBytes = page != nullptr && page->length > 0 ? page->bufferSize / static_cast<DWORD>(page->length) : 0;
    const DWORD copy = std::min(lineBytes, R);
    if (GivePageToCaller(page, lines, R)) {
        // The whole page at once: the caller took its block.
        rows = lines;
    } else if (lineBytes == R && page != nullptr) {
        // Rows as read are the transfer's rows: the strip is one block.
        StreamStrip(out, page->imageBuffer + static_cast<size_t>(RamCacheTransferRowsSent) * lineBytes, static_cast<size_t>(rows) * R);
    } else {
        for (DWORD k = 0; k < rows; ++k) {
            BYTE* dst = out + static_cast<size_t>(k) * R;
            std::memcpy(dst, page->imageBuffer + static_cast<size_t>(RamCacheTransferRowsSent + k) * lineBytes, copy);
            if (copy < R) std::memset(dst + copy, 0, R - copy);
        }
    }
    LeavePageLock();
    if (handle) plat::GlobalUnlock(x.Memory.TheMem);
    x.Compression = TWCP_NONE;
    x.BytesPerRow = R;
    x.Columns = static_cast<TW_UINT32>(info.ImageWidth);
    x.XOffset = 0;
    x.YOffset = RamCacheTransferRowsSent;
    x.Rows = rows;
    x.BytesWritten = rows * R;
    RamCacheTransferRowsSent += rows;
    DsStatus.ConditionCode = TWCC_SUCCESS;
    if (RamCacheTransferRowsSent < lines) return TWRC_SUCCESS;
    PageComplete = 1;
    RamCacheTransferRowsSent = 0;
    if (RemainingTransferCount > 0) --RemainingTransferCount;
    CountGuidePage();
    return TWRC_XFERDONE;
}

// One page of the native transfer; *readAgain when its read ended on a
// Retry answer (nothing handed out).
static WORD RamCacheNativePage(void** handle, bool* readAgain);

WORD RamCacheNativeXfer(void** handle) {
    // A page whose read ended on a Retry answer is not handed out: the
    // next page of the list (the one read again) is taken at once.
    for (;;) {
        bool readAgain = false;
        const WORD rc = RamCacheNativePage(handle, &readAgain);
        if (!readAgain) return rc;
    }
}

static WORD RamCacheNativePage(void** handle, bool* readAgain) {
    TW_IMAGEINFO& info = CurrentImageInfo();
    if (g_ScanDialog != nullptr) g_ScanDialog->SetStateText(1);
    supportlib::SC_SetColorXferOrder(6);
    FillFrontImageInfo(&info);
    const WORD r = TakeFirstPage(Mech::Native);
    if (!IsImageStatus(r)) return FailStart(r);
    EnterPageLock();
    const PageRecord* page = CurrentPage();
    info.ImageWidth = page->width;
    info.ImageLength = page->length;
    LeavePageLock();
    // The page loop reads the page through the image reader, which hands
    // out the rows the read-ahead left in the page's buffer.
    if (HoldCachedPageReader(page) == nullptr) {
        ErrorDisplayMode = 0;
        DsStatus.ConditionCode = TWCC_LOWMEMORY;
        NotifyCloseDSRequest();
        RemainingTransferCount = 0;
        WindDownRamCacheBatch();
        return TWRC_FAILURE;
    }
    if (const LONG skew = page->skewAngle; g_ScanDialog != nullptr && skew != kNoSkewAngle) {
        const double angle = skew / 10.0;
        g_ScanDialog->SetSkewInfo(&angle);
    }
    TransferPhase = 5;
    ScanState().ReadRetryMarked = 0;
    const WORD read = ReadPageLoop(NativeXferDib);
    LastReadError = read;
    ReleaseCachedPageReader();
    if (ScanState().ReadRetryMarked != 0) {
        ScanState().ReadRetryMarked = 0;
        FreeNativeXferDib();
        FreeCurrentPage();
        *readAgain = true;
        return TWRC_FAILURE;
    }
    if (read == 0 || read == 1 || read == 3 || read == 8) {
        *handle = NativeXferDib.DibHandle;
        NativeXferDib.DibHandle = nullptr;
        PageComplete = 1;
        if (RemainingTransferCount > 0) --RemainingTransferCount;
        CountGuidePage();
        DsStatus.ConditionCode = TWCC_SUCCESS;
        return TWRC_XFERDONE;
    }
    // A read failure: no block is handed out and the batch winds down.
    FreeNativeXferDib();
    const TW_UINT16 rc = ReadFailureAnswer(read);
    NotifyCloseDSRequest();
    RemainingTransferCount = 0;
    WindDownRamCacheBatch();
    return rc;
}

WORD RamCachePendingGet(TW_PENDINGXFERS& p) {
    p.EOJ = 0;
    const PageRecord* page = CurrentPage();
    const bool more = RemainingTransferCount != 0 && !TransferStopRequested &&
                      (page == nullptr || IsImageStatus(page->status));
    p.Count = more ? 0xFFFF : 0;
    DsStatus.ConditionCode = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

int16_t RamCacheJobControlCount(WORD jobControl, bool pageEoj, bool savedEoj, bool fourUp, bool twoUp,
                                 int16_t n, WORD pageStatus) {
    const bool separator = pageEoj || (savedEoj && jobControl == TWJC_JSIS);
    if (!separator) {
        if (JobEndPending) {
            JobEndPending = 0;
            return 0;
        }
        return n != 0 ? -1 : 0;
    }
    if (jobControl == TWJC_JSXS || (jobControl == TWJC_JSXC && pageStatus == 4)) {
        JobEndPending = 1;
        return 0;
    }
    if (jobControl != TWJC_JSIS) return n != 0 ? -1 : 0;
    // Under TWJC_JSIS the separator sheet's images are counted down; a page
    // without an EOJ of its own (the kept one) counts one step lower.
    JobEndPending = 1;
    const int16_t step = pageEoj ? 0 : 1;
    const int16_t last = pageEoj ? 1 : 0;
    const int16_t phase = SeparatorPhase;
    const bool unlimited = n == -1;
    if (fourUp) {
        if (phase == 0 && (unlimited || n > 4)) {
            SeparatorPhase = static_cast<int16_t>(4 - step);
            return -1;
        }
        if (unlimited || n > 3 || phase == 4 - step) {
            SeparatorPhase = static_cast<int16_t>(3 - step);
            return -1;
        }
        if (n < 3 && phase != 3 - step) {
            SeparatorPhase = 0;
            return (n < 2 && phase != 2 - step) ? n : last;
        }
        SeparatorPhase = static_cast<int16_t>(2 - step);
        return -1;
    }
    if (twoUp && phase == 0 && (unlimited || n > 2)) {
        SeparatorPhase = static_cast<int16_t>(2 - step);
        return -1;
    }
    SeparatorPhase = 0;
    return (!unlimited && n < 2 && phase != 2 - step) ? n : last;
}

WORD RamCacheEndXfer(TW_PENDINGXFERS& p) {
    TW_UINT16 rc = TWRC_SUCCESS;
    TW_UINT16 condition = TWCC_SUCCESS;
    FreeCurrentPage();
    FillFrontImageInfo(&CurrentImageInfo());
    PageRecord* page = nullptr;
    if (!TransferStopRequested) {
        page = WaitForNextPage(RamCachePageWaitMs);
        SetCurrentPage(page);
    }
    WORD status = page ? page->status : kNoPage;
    const bool multiImage = IsFlaggedMultiImageOutput();
    LONG slot = 0;
    p.EOJ = 0;
    TW_INT16 count = 0;
    if (TransferStopRequested) {
        // A stop requested while the transfer waited ends the batch at once.
        status = 9;
        count = 0;
    } else if (status == 9) {
        count = 0;
        if (InternalErrorCode == 0) {
            InternalErrorCode = 9;
            condition = TWCC_OPERATIONERROR;
        }
    } else if (status == 0 || status == 4 || status == 8 || status == 10 || status == 369) {
        DsState = 6;
        ReaderEndCode = static_cast<int16_t>(page->endCode);
        p.EOJ = page->EOJ;
        const WORD code = GetImageOutputMode() & kOutputModeCodeMask;
        const bool duplex = IsDuplexSelected();
        const bool split = IsSplitImageAvailable(0);
        const bool fourUp = (code >= 11 && code <= 18) || (duplex && split);
        const bool twoUp = (code >= 3 && code <= 10) || duplex || split;
        count = RamCacheJobControlCount(WorkingParam.JobSeparation, page->EOJ != 0, SavedEOJ != 0, fourUp, twoUp,
                                        static_cast<int16_t>(RemainingTransferCount), status);
        if (status == 10) count = 0;
        // A separator end record of no separator image: the job was ended
        // in the wait before the sheet (the batch-detection dialog's Cancel).
        if (status == 4 && page->EOJ == 0 && SavedEOJ == 0) count = 0;
        // The next image is the slot's the read-ahead made it for, with the
        // page's own numbers.
        if (multiImage) slot = page->multiImageIndex;
        // The next page of the feeder, or the page's second frame.
        FrameNumber = page->frameNumber != 0 ? page->frameNumber : 1;
        if (FrameNumber == 1) PageNumber = IsAdfSource() ? PageNumber + 1 : 1;
    } else {
        if (status == 265) ShowDeviceError(265, nullptr, 0, 0, 0);
        if (status == 267) {
            rc = TWRC_FAILURE;
            condition = TWCC_BUMMER;
            InternalErrorCode = status;
        } else if (status == 272 || status == 343) {
            rc = TWRC_FAILURE;
            condition = TWCC_OPERATIONERROR;
            InternalErrorCode = status;
        }
        count = 0;
    }
    if ((status == kNoPage || status == 9) && JobEndPending) status = 8;
    if (status == 369) count = 0;
    if (page == nullptr) {
        ++PageNumber;
        FrameNumber = 1;
    }
    if (count == 0) {
        slot = 0;
        EndBatchAfter(status);
        JobEndPending = 0;
        SeparatorPhase = 0;
    }
    p.Count = static_cast<TW_UINT16>(count);
    if (SavedEOJ != 0) {
        p.EOJ = SavedEOJ;
        SavedEOJ = 0;
    }
    // The read side ended its run (end code 2, the operation panel's
    // double-feed state): its list and its last record go; the next
    // transfer starts a new run.
    if (ReaderEndCode == 2 && count != 0) EndRamCacheBatch();
    if (multiImage) {
        MultiImageParam.CurrentSlot = slot;
        // The next image is described by its own slot.
        FillFrontImageInfo(&CurrentImageInfo());
    }
    PendingState = p.Count != 0 ? 1 : 0;
    DsStatus.ConditionCode = condition;
    return rc;
}
