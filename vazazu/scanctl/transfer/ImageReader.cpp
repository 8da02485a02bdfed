// Reading a page from the device into the reader's page buffer, and the
// reader's buffers.
#include "vazazu/scanctl/transfer/ImageReader.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/params/CarrierSheetBuffers.h"
#include "vazazu/scanctl/params/DeviceEscapes.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/transfer/DoubleFeedCheck.h"
#include "vazazu/scanctl/transfer/ImageBuffer.h"
#include "vazazu/scanctl/transfer/PageConversion.h"
#include "vazazu/scanctl/transfer/PageList.h"
#include "vazazu/scanctl/transfer/ProcessingMode.h"
#include "vazazu/scanctl/transfer/RamCacheTransfer.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/TransferSession.h"
#include "source/core/CustomVocabulary.h"

#include "platform/base/Time.h"
#include "platform/twain/Twain.h"
#include "platform/ijl/Ijl.h"
#include "platform/ui/MessagePump.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

DWORD WorkBuffer4Bytes = 0;

namespace {

constexpr WORD kImageReaderNoMemory = 265;
constexpr WORD kImageReaderNotReady = 0x8004;
constexpr WORD kImageReaderNoDevice = 267;
constexpr WORD kReadEnd14 = 14;
// A page whose reading or processing reports 11 is not delivered.
constexpr WORD kDiscardedPage = 11;
// "You should not power off the scanner or remove its cable ..."
constexpr uint32_t kNoDeviceMessage = 4060;
constexpr DWORD kModel16Block = 64 * 1024;
constexpr WORD kEscapeReadBlock = 3;
// The block size asked of the device when it does not tell one: a multiple
// of 6 bytes, so that a 24-bit read never splits a pixel pair.
constexpr DWORD kDefaultReadBlock = 256 * 1024 / 6 * 6;
// A page larger than this is refused as out of memory (265) rather than
// letting a faulty device length grow the buffer without end.
constexpr uint64_t kMaxPageBytes = uint64_t(1) << 31;
// The smallest page buffer: one view.
constexpr DWORD kMinPageBytes = 65536;
// How long GetReadInfo asks again while the device is not ready.
constexpr DWORD kReadInfoBoundMs = 30000;

CImageReader* PageReader = nullptr;
ImageBuffer* WorkBuffers[5] = {};
// The side-image buffers of the carrier-sheet modes (the module's one list).
SideImageBufferList SideImages;

bool IsBinaryForCrop(WORD c) { return c == 0 || c == 1 || c == 3 || c == 4 || c > 8; }

// The read depth of the working record and whether it is uncompressed
// colour (read in multiples of 6 bytes).
struct ReadDepthInfo {
    WORD depth = 8;
    bool colour24 = false;
};

ReadDepthInfo WorkingReadDepth() {
    ReadDepthInfo d;
    WORD colour = 0;
    d.depth = static_cast<WORD>(GetReadBitDepth(WorkingParamEx, &colour, 1, WorkingParam));
    WORD compression = 0;
    GetSlotCompression(&compression, nullptr, 1, WorkingParam, WorkingParamEx);
    d.colour24 = d.depth == 24 && compression == 0;
    return d;
}

// The device's block size for the read depth (SC_Escape 3).
DWORD DeviceBlockSize(WORD depth) {
    struct {
        WORD depth;
        WORD pad;
        DWORD block;
    } escape{depth, 0, 0};
    static_assert(sizeof escape == 8);
    if (DeviceHandle == nullptr || supportlib::SC_Escape(kEscapeReadBlock, &escape, DeviceHandle) != 0 ||
        escape.block == 0)
        return kDefaultReadBlock;
    return escape.block;
}

// The progress window while a page is read: updated after each view when
// the application asked for indicators, and messages pumped so that its
// cancel (Enter, Escape or its button) is seen.
// The window belongs to the application's thread: the read-ahead thread
// (RAM cache) leaves it alone and stops through its read events.
// ramCache: UsesRamCache(), which a page's reads ask once.
void ShowReadProgress(DWORD done, DWORD total, bool ramCache = UsesRamCache()) {
    if (ramCache) return;
    if (CapabilityValues().Indicators && g_ScanDialog != nullptr) g_ScanDialog->SetTexts(done, total);
    plat::PumpWaitingMessages();
}

bool ProgressCancelled(bool ramCache = UsesRamCache()) {
    return !ramCache && CapabilityValues().Indicators && g_ScanDialog != nullptr && ScanState().CancelFlag != 0;
}

// Bytes read past a full page buffer to learn whether the page goes on.
constexpr DWORD kFullBufferProbe = 65536;

// Makes `buffer` hold at least `bytes`, keeping the first `keep` bytes.
bool GrowBuffer(ImageBuffer& buffer, uint64_t bytes, DWORD keep) {
    if (bytes > kMaxPageBytes) return false;
    std::vector<BYTE> saved;
    try {
        saved.resize(keep);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (keep != 0 && !ReadMappedImage(buffer, 0, saved.data(), keep)) return false;
    if (!CreatePageMapping(static_cast<DWORD>(bytes), &buffer, buffer.ViewSize)) return false;
    return keep == 0 || WriteMappedImage(buffer, 0, saved.data(), keep) == 1;
}

void FreeWorkBuffers() {
    for (int k = 1; k <= 4; ++k) {
        // A pending back image held here goes with it.
        if (WorkBuffers[k] != nullptr && WorkBuffers[k] == PendingImage) {
            PendingImage = nullptr;
            SheetPending = 0;
        }
        FreeImageBuffer(WorkBuffers[k]);
        WorkBuffers[k] = nullptr;
    }
    WorkBuffer4Bytes = 0;
}

}  // namespace

SideImageBufferList& SideImageList() { return SideImages; }

int CImageReader::AllocateSideImageBuffers() {
    // Named by the side of the reader's page.
    const BYTE side = PageBuffer != nullptr && PageBuffer->Side != 1 ? 0 : 1;
    return ::AllocateSideImageBuffers(SideImages, side);
}

int CImageReader::FreeSideImageBuffers() { return ::FreeSideImageBuffers(SideImages); }

ImageBuffer* WorkBuffer(int kind) { return kind >= 1 && kind <= 4 ? WorkBuffers[kind] : nullptr; }

int EnsureWorkBuffer(int kind, DWORD bytes) {
    if (kind < 1 || kind > 4) return 0;
    ImageBuffer*& w = WorkBuffers[kind];
    if (w != nullptr && w->Mapping != nullptr && w->MappingBytes >= bytes) return 1;
    FreeImageBuffer(w);
    w = CreateImageBuffer(kPixelGray, nullptr, 0, 0, kImageModeGray, 8, 0);
    if (w != nullptr) w->Kind = kind;
    if (w == nullptr || !CreatePageMapping(std::max<DWORD>(bytes, 1), w, ReadMappingSize())) {
        FreeImageBuffer(w);
        w = nullptr;
        if (kind == 4) WorkBuffer4Bytes = 0;
        return 0;
    }
    if (kind == 4) WorkBuffer4Bytes = w->MappingBytes;
    return 1;
}

void ForgetWorkBuffer(const ImageBuffer* buffer) {
    for (ImageBuffer*& w : WorkBuffers)
        if (w == buffer && buffer != nullptr) w = nullptr;
}

CImageReader::CImageReader() = default;
CImageReader::~CImageReader() { ReleaseBuffers(); }

void CImageReader::CloseBufferMapping() {
    EndPageLend();
    CloseImageBufferMapping(PageBuffer);
}

void CImageReader::CloseAllMappings() {
    CloseBufferMapping();
    CloseImageBufferMapping(WorkBuffers[4]);
}

void CImageReader::ReleaseBuffers() {
    EndPageLend();
    FreeImageBuffer(PageBuffer);
    PageBuffer = nullptr;
    CurrentImage = nullptr;
    FreeWorkBuffers();
    FreeSideImageBuffers();
    hasPage_ = false;
}

WORD CImageReader::GetReadInfo(DWORD* bytes, DWORD* lines, int back) {
    const ULONGLONG until = plat::GetTickCount64() + kReadInfoBoundMs;
    for (;;) {
        DWORD b = 0, l = 0;
        WORD r = supportlib::SC_GetReadInfo2(DeviceHandle, &b, &l, back);
        if (b == 0 && ((r != 0 && LastReadError == 0) || r == 10)) r = kImageReaderNotReady;
        if (r != kImageReaderNotReady || TransferStopRequested || plat::GetTickCount64() >= until) {
            if (bytes) *bytes = b;
            if (lines) *lines = l;
            return r;
        }
        plat::Sleep(1);
    }
}

DWORD CImageReader::WholeLineBytes() const {
    if (!model::ReadsWholeLines() && !(WorkingReadDepth().colour24 && IsModelCapabilityBit(0x80000024))) return 0;
    return ReadSide.BytesPerLine;
}

WORD CImageReader::ReadDeviceBlock(BYTE* destination, DWORD count, DWORD* got) {
    const ReadDepthInfo d = WorkingReadDepth();
    DWORD block = DeviceBlockSize(d.depth);
    if (model::ModelKind() == 16) {
        // This family reads 64 KiB steps of whole lines.
        const DWORD line = ReadSide.BytesPerLine;
        block = line != 0 && line <= kModel16Block ? kModel16Block / line * line : kModel16Block;
    }
    // Models that read whole lines are asked for whole lines only.
    if (const DWORD line = WholeLineBytes(); line != 0) block = std::max(block / line * line, line);
    if (d.colour24) block = std::max<DWORD>(block / 6 * 6, 6);
    *got = 0;
    WORD r = 0;
    while (*got < count) {
        DWORD step = std::min(block, count - *got);
        if (d.colour24 && step > 6) step = step / 6 * 6;
        DWORD delivered = 0;
        r = supportlib::SC_ReadImage(DeviceHandle, step, destination + *got, &delivered, nullptr);
        *got += std::min(delivered, step);
        if (r != 0 || delivered < step) break;
        // Models whose feeder kind allows it stop between steps when the
        // batch is to stop.
        if (TransferStopRequested && (model::SourceFlags() & 0x4) != 0) break;
    }
    // The device ended the read with 14: no further sheet of this batch.
    if (r == kReadEnd14) ReadEndedBy14 = 1;
    return r;
}

WORD CImageReader::ReadPageToBuffer() {
    if (PageBuffer == nullptr && !PrepareReaderBuffers(*this)) return kImageReaderNoMemory;
    ImageBuffer& page = *PageBuffer;
    if (page.Mapping == nullptr && !CreatePageMapping(std::max(PageBytes, kMinPageBytes), &page, page.ViewSize))
        return kImageReaderNoMemory;
    CurrentImage = PageBuffer;
    BytesRead = 0;
    const bool colour24 = WorkingReadDepth().colour24;
    const DWORD wholeLine = WholeLineBytes();
    // This family's page is the image information's width x length; other
    // models deliver until the device ends the page.
    uint64_t pageLimit = 0;
    if (model::ModelKind() == 11) {
        const TW_IMAGEINFO& ii = ThreadImageInfo();
        pageLimit = uint64_t(std::max<int32_t>(ii.ImageWidth, 0)) * std::max<int32_t>(ii.ImageLength, 0);
    }
    // The cache mode stays as it is while a page is read.
    const bool ramCache = UsesRamCache();
    WORD result = 0;
    for (;;) {
        // Enter or Escape in the progress window (its cancel) stops the batch.
        if (ProgressCancelled(ramCache)) TransferStopRequested = 1;
        if (TransferStopRequested) {
            supportlib::SC_SetCancelXfer(DeviceHandle);
            return 9;
        }
        // The view starts at the bytes read rounded down to the granularity.
        const DWORD g = page.Granularity;
        const DWORD viewStart = BytesRead / g * g;
        DWORD want = std::min<uint64_t>(uint64_t(viewStart) + page.ViewSize, page.MappingBytes) - BytesRead;
        if (colour24) {
            // Whole pixel pairs only; a tail of the view too short for one
            // goes with the next view's bytes.
            if (want < 6) want = std::min(page.MappingBytes - BytesRead, page.ViewSize);
            want = want / 6 * 6;
        }
        if (wholeLine != 0) {
            // Whole lines only: a view tail too short for one line goes with
            // the next view's bytes.
            if (want < wholeLine) want = std::min(page.MappingBytes - BytesRead, std::max(page.ViewSize, wholeLine));
            want = want / wholeLine * wholeLine;
        }
        if (pageLimit != 0) {
            if (BytesRead >= pageLimit) break;
            want = static_cast<DWORD>(std::min<uint64_t>(want, pageLimit - BytesRead));
        }
        DWORD got = 0;
        if (want == 0) {
            // The buffer is full. When the device delivers more than the
            // geometry promised, the buffer grows for it; a page that just
            // fits ends here without a copy.
            want = colour24 ? kFullBufferProbe / 6 * 6 : kFullBufferProbe;
            // The buffer is remade larger: the library no longer writes in it.
            EndPageLend();
            std::vector<BYTE> more;
            try {
                more.resize(want);
            } catch (const std::bad_alloc&) {
                return kImageReaderNoMemory;
            }
            result = ReadDeviceBlock(more.data(), want, &got);
            if (got != 0 && (!GrowBuffer(page, std::max<uint64_t>(uint64_t(page.MappingBytes) * 2, BytesRead + got),
                                         BytesRead) ||
                             !WriteMappedImage(page, BytesRead, more.data(), got)))
                return kImageReaderNoMemory;
        } else if (lentView_) {
            // Read through the view lent to the library, where it kept the
            // side: a second view of the same bytes would be a second address.
            result = ReadDeviceBlock(lentView_->Data() + BytesRead, want, &got);
        } else {
            MappedView view(page, BytesRead, want);
            if (!view) return kImageReaderNoMemory;
            result = ReadDeviceBlock(view.Data(), want, &got);
        }
        BytesRead += got;
        ShowReadProgress(BytesRead, PageBytes, ramCache);
        if (result == kImageReaderNoDevice && model::ModelKind() == 16) {
            // The scanner went away during the page: told at once.
            ShowErrorMessageBox(kNoDeviceMessage, nullptr);
            LastReadError = kImageReaderNoDevice;
            return kImageReaderNoDevice;
        }
        if (result == 8) break;
        if (result != 0) return result;
        if (got < want) break;
    }
    return 8;
}

WORD CImageReader::ReadImageFromDevice(int back) {
    ClearPage();
    const bool readWindowSize = IsModelCapabilityBit(0x80000038);
    if (FillsPageWithMark() && PageBuffer != nullptr && PageBuffer->Mapping != nullptr)
        FillMappedImage(*PageBuffer, PageBuffer->FillValue, PageBuffer->MappingBytes);
    const WORD read = ReadPageToBuffer();
    if (read != 0 && read != 8) return read;
    DWORD width = 0, lines = 0;
    PageEndFacts end;
    const WORD info = AskPageEndFacts(back, &width, &lines, &end);
    if (info != 0 && info != 8) return info;
    DWORD dl = end.detectedLength;
    // The page is laid out at the size that was read: the read width and the
    // lines delivered (a detected length of 0, or more than was read, is
    // taken as the lines read). The detected width is not used for the
    // layout: the device answers it in bytes per line.
    if (dl == 0 || dl > lines) dl = lines;
    if (dl == 0 || width == 0) return 272;
    LineBytes = BytesRead / dl;
    if (readWindowSize && ReadSide.PixelsPerLine != 0 && ReadSide.Lines != 0 && LineBytes != 0) {
        // Models listing 0x80000038 report the page at the size of the read
        // window, whatever the device detected (within the page buffer).
        width = ReadSide.PixelsPerLine;
        dl = std::min<DWORD>(ReadSide.Lines, PageBuffer->MappingBytes / LineBytes);
        end.detectedWidth = width;
        end.detectedLength = dl;
    }
    DetectedWidth = static_cast<LONG>(width);
    DetectedLength = static_cast<LONG>(dl);
    StorePageCompressions();
    const ReadDepthInfo d = WorkingReadDepth();
    SetImageBufferGeometry(BytesRead, *PageBuffer, DetectedWidth, DetectedLength, d.depth == 24 ? 8 : d.depth,
                           d.depth == 24 ? 3 : 1);
    // A JPEG read is the stream the device delivered.
    if (ReadCompression == 6) PageBuffer->Header.imageSize = static_cast<int32_t>(BytesRead);
    ImageBytes = BytesRead;
    const WORD facts = TakePageEndFacts(end, back);
    if (facts != 8) return facts;
    hasPage_ = true;
    return 8;
}

bool CImageReader::FillsPageWithMark() const {
    // These models are laid out at the read window: lines the device does
    // not deliver keep the buffer's mark byte.
    if (!IsModelCapabilityBit(0x80000038) || (model::ModelFlags326() & 0x1) == 0) return false;
    const DWORD flags = model::SourceFlags();
    return (flags & 0x1) == 0 || ((flags & 0xE) != 0 && WorkingParam.PaperSupply == 0);
}

bool CImageReader::LendPageToLibrary() {
    EndPageLend();
    // A page filled with its mark before the read would overwrite what the
    // library kept there.
    if (PageBuffer == nullptr || PageBuffer->Mapping == nullptr || FillsPageWithMark()) return false;
    auto view = std::make_unique<MappedView>(*PageBuffer, 0, PageBuffer->MappingBytes);
    if (!*view || supportlib::LendSideBuffer(DeviceHandle, view->Data(), PageBuffer->MappingBytes) != 0) return false;
    lentView_ = std::move(view);
    return true;
}

void CImageReader::EndPageLend() {
    if (!lentView_) return;
    supportlib::LendSideBuffer(DeviceHandle, nullptr, 0);
    lentView_.reset();
}

WORD CImageReader::AskPageEndFacts(int back, DWORD* width, DWORD* lines, PageEndFacts* end) {
    DWORD flags = 0;
    WORD info = 0;
    if (back) {
        WORD status = 0;
        info = supportlib::SC_GetReadInfoAfter2(DeviceHandle, width, lines, &end->detectedWidth, &end->detectedLength,
                                               &end->x, &end->y, 1, &status);
        flags = status;
    } else {
        info = supportlib::SC_GetReadInfoAfter(DeviceHandle, width, lines, &end->detectedWidth, &end->detectedLength,
                                              &end->x, &end->y, &flags);
    }
    end->flags = flags;
    return info;
}

WORD CImageReader::TakePageEndFacts(const PageEndFacts& end, int back) {
    // The sheet's skew as the device tells it once the sheet was read (a
    // sheet start may leave the feed to the first read; the read-ahead starts
    // later sheets before this page is handed out): the page keeps its own.
    BYTE hardware[10] = {};
    SheetSkewAngle = DeviceHandle && supportlib::SC_GetHardwareStatus(DeviceHandle, sizeof hardware, hardware) == 0
                         ? static_cast<int8_t>(hardware[9])
                         : SkewAngle.load();
    DetectedValues[0] = end.x;
    DetectedValues[1] = end.y;
    DetectedValues[2] = end.detectedWidth;
    DetectedValues[3] = end.detectedLength;
    DetectionFlags = GetAutoSizeSkewKind(WorkingParam) == 4 ? static_cast<WORD>(end.flags) : 1;
    const bool crop = SourceOptions().CropBoundaryMode != 0 && IsBinaryForCrop(WorkingParam.ImageComposition);
    ReportedWidth = crop ? DetectedWidth : 0;
    ReportedLength = crop ? DetectedLength : 0;
    ResultWidth = DetectedWidth;
    ResultLength = DetectedLength;
    // The device's two queries after the page: the length it measured, in
    // 1/1200 inch, becomes lines at the page's resolution; then its state.
    const DWORD side = back ? 1 : 0;
    DWORD measured = 0, state = 0;
    WORD q = ReadEscape1309Value(&measured, side);
    if (q != 0) return q;
    DetectedValues[4] = static_cast<DWORD>(uint64_t(measured) * WorkingParam.YResolution / 1200);
    q = ReadEscape130EState(side, &state);
    if (q != 0) return q;
    DeviceStateWord = static_cast<WORD>(state);
    return 8;
}

WORD CImageReader::ReadData(BYTE* out, DWORD length, DWORD rowBytes, DWORD* written) {
    *written = 0;
    if (cachedPage_) return ReadCachedRows(out, length, rowBytes, written);
    // A page read as the device delivers it goes on that way to its end.
    if (ReadStarted) return ReadDirect(out, length, rowBytes, written);
    if (!hasPage_) {
        if (ProcessingMode == kDirectMode) return ReadDirect(out, length, rowBytes, written);
        // Processing mode: the first call reads and converts the whole page.
        const WORD r = ReadAndConvertPage(BackSideFlag);
        if (r == kDiscardedPage) {
            // The page is not to be delivered: it ends with no rows.
            Discard = 1;
            EndReached = 1;
            return r;
        }
        if (r != 0 && r != 8) return r;
    }
    if (rowBytes == 0 || CurrentImage == nullptr) return 8;
    const DWORD rows = static_cast<DWORD>(std::max<LONG>(ResultLength >= 0 ? ResultLength : DetectedLength, 0));
    const DWORD copy = std::min(rowBytes, LineBytes);
    const DWORD stripRows = std::min(length / rowBytes, rows - std::min(rowsHandedOut_, rows));
    if (stripRows != 0) {
        // One view over the strip's rows, then a plain row copy.
        MappedView view(*CurrentImage, rowsHandedOut_ * LineBytes, stripRows * LineBytes);
        if (!view) return kImageReaderNoMemory;
        CopyRows(view.Data(), LineBytes, out, rowBytes, copy, stripRows);
    }
    rowsHandedOut_ += stripRows;
    *written = stripRows * rowBytes;
    return rowsHandedOut_ >= rows ? 8 : 0;
}

void CImageReader::StorePageCompressions() {
    const ImageSlotParam& slot = SlotRecord ? *SlotRecord : WorkingParam;
    const ImageSlotParamEx& ext = SlotRecordEx ? *SlotRecordEx : WorkingParamEx;
    GetSlotCompression(&ReadCompression, &ReadCompressionArg, 1, slot, ext);
    GetSlotCompression(&XferCompression, &XferCompressionArg, 0, slot, ext);
}

WORD CImageReader::ReadAndConvertPage(int back) {
    // A page split in two halves: uncompressed transfers outside the RAM
    // cache only, since a stream cannot be cut.
    WORD xfer = 0, quality = 0;
    GetFrontCompression(&xfer, &quality, 0);
    const bool split = !UsesRamCache() && xfer == 0 && IsSplitImageAvailable(0);
    const ImageSlotParam& slot = SlotRecord ? *SlotRecord : WorkingParam;
    const ImageSlotParamEx& ext = SlotRecordEx ? *SlotRecordEx : WorkingParamEx;
    // The device's own JPEG needs no finishing unless the read says so: a
    // read below stores the page's compressions again.
    if (UsesDeviceJpegForSlot(slot, ext, 0)) ReadCompression = 0;
    if (split && SplitHalfPending) {
        // The second half comes from the page already read.
        if (!hasPage_ || !SelectSplitHalf(*this, 1)) return kImageReaderNoMemory;
        RestartHandOut();
        SplitHalfPending = 0;
        SplitFirstHalfEnded = 0;
    } else {
        SplitFirstHalfEnded = 0;
        ColorOrder = static_cast<DWORD>(supportlib::SC_GetColorXferOrder());
        ReadStarted = 0;
        const WORD r = ReadImageFromDevice(back);
        if (r != 0 && r != 8) return r;
        // The finishing step: a JPEG stream states the lines actually read.
        const WORD finished = OutputStep(slot, *this, ext);
        if (finished != 0) return finished;
        if (ReadCompression == 6 && CurrentImage != nullptr && CurrentImage->Header.imageSize > 0)
            ImageBytes = static_cast<DWORD>(CurrentImage->Header.imageSize);
        Discard = 0;
        if (split) {
            if (!SelectSplitHalf(*this, 0)) return kImageReaderNoMemory;
            SplitHalfPending = 1;
        }
    }
    // The page's image-check result, for the application to read.
    if (!UsesRamCache()) PublishImageCheckState(CheckState);
    return 8;
}

WORD CImageReader::ReadDirect(BYTE* out, DWORD length, DWORD rowBytes, DWORD* written) {
    if (EndReached || rowBytes == 0) return 8;
    if (!ReadStarted) {
        // The page's geometry as the device reads it: pixels per line and
        // lines of the coming page, at the read depth.
        ColorOrder = static_cast<DWORD>(supportlib::SC_GetColorXferOrder());
        directBack_ = BackSideFlag;
        DWORD pixels = 0, lines = 0;
        const WORD info = GetReadInfo(&pixels, &lines, directBack_);
        if (info != 0 && info != 8) return info;
        const ReadDepthInfo d = WorkingReadDepth();
        directLine_ = d.depth == 1 ? (pixels + 7) / 8 : pixels * (d.depth / 8);
        directLines_ = lines;
        if (model::ModelKind() == 11 && directLine_ != 0) {
            // This family's page is the image information's width x length.
            const TW_IMAGEINFO& ii = ThreadImageInfo();
            const uint64_t bytes = uint64_t(std::max<int32_t>(ii.ImageWidth, 0)) * std::max<int32_t>(ii.ImageLength, 0);
            directLines_ = static_cast<DWORD>(std::min<uint64_t>(bytes / directLine_, lines));
        }
        if (directLine_ == 0 || directLines_ == 0) return 272;
        // Uncompressed colour is asked in whole pixel pairs (6 bytes): the
        // bytes read beyond the rows handed out wait for the next call.
        directPairs_ = d.colour24;
        directCarry_ = 0;
        DetectedWidth = static_cast<LONG>(pixels);
        rowsHandedOut_ = 0;
        ReadStarted = 1;
    }
    // Enter or Escape in the progress window (its cancel) stops the batch.
    if (ProgressCancelled()) TransferStopRequested = 1;
    if (TransferStopRequested) {
        supportlib::SC_SetCancelXfer(DeviceHandle);
        return 9;
    }
    const DWORD want = std::min(length / rowBytes, directLines_ - std::min(rowsHandedOut_, directLines_));
    if (want == 0) return rowsHandedOut_ >= directLines_ ? FinishDirectRead() : 0;
    const DWORD bytes = want * directLine_;
    const DWORD ask = !directPairs_ ? bytes : bytes > directCarry_ ? (bytes - directCarry_ + 5) / 6 * 6 : 0;
    // Rows the device delivers at the caller's row size go straight into
    // the caller's buffer; others pass through a strip-sized stage and are
    // padded there.
    const bool staged = directLine_ != rowBytes || directCarry_ != 0 || ask != bytes;
    BYTE* into = out;
    if (staged) {
        const DWORD stage = directCarry_ + ask;
        if (directStageBytes_ < stage) {
            std::unique_ptr<BYTE[]> grown(new (std::nothrow) BYTE[stage]);
            if (!grown) return kImageReaderNoMemory;
            if (directCarry_ != 0) std::memcpy(grown.get(), directStage_.get(), directCarry_);
            directStage_ = std::move(grown);
            directStageBytes_ = stage;
        }
        into = directStage_.get();
    }
    DWORD got = 0;
    WORD r = ReadDeviceBlock(staged ? into + directCarry_ : into, ask, &got);
    if (r == 0x8003) r = 8;
    const DWORD held = (staged ? directCarry_ : 0) + got;
    const DWORD rows = std::min(held / directLine_, want);
    if (staged && rows != 0) CopyRows(into, directLine_, out, rowBytes, std::min(directLine_, rowBytes), rows);
    if (staged) {
        // Bytes of the next rows read with this step stay for the next call.
        directCarry_ = held - rows * directLine_;
        if (directCarry_ != 0) std::memmove(into, into + rows * directLine_, directCarry_);
    }
    rowsHandedOut_ += rows;
    *written = rows * rowBytes;
    ShowReadProgress(rowsHandedOut_ * directLine_, directLines_ * directLine_);
    if (r == kImageReaderNoDevice && model::ModelKind() == 16) {
        // The scanner went away during the page: told at once.
        ShowErrorMessageBox(kNoDeviceMessage, nullptr);
        LastReadError = kImageReaderNoDevice;
        return kImageReaderNoDevice;
    }
    if (r != 0 && r != 8) return r;
    if (r == 8 || got < ask || rowsHandedOut_ >= directLines_) return FinishDirectRead();
    return 0;
}

WORD CImageReader::FinishDirectRead() {
    EndReached = 1;
    DWORD width = 0, lines = 0;
    PageEndFacts end;
    const WORD info = AskPageEndFacts(directBack_, &width, &lines, &end);
    if (info != 0 && info != 8) return info;
    // The page is what was handed out: the device's width and the rows read.
    if (width != 0) DetectedWidth = static_cast<LONG>(width);
    DetectedLength = static_cast<LONG>(rowsHandedOut_);
    LineBytes = directLine_;
    ImageBytes = rowsHandedOut_ * directLine_;
    const WORD facts = TakePageEndFacts(end, directBack_);
    if (facts != 8) return facts;
    // The reader describes the page handed out; it holds none of its rows.
    hasPage_ = true;
    return 8;
}

WORD CImageReader::ReadBytes(BYTE* out, DWORD length, DWORD* written) {
    *written = 0;
    if (!hasPage_ || CurrentImage == nullptr) return 8;
    const DWORD n = std::min(length, ImageBytes - std::min(bytesHandedOut_, ImageBytes));
    if (n != 0 && !::ReadMappedImage(*CurrentImage, bytesHandedOut_, out, n)) return kImageReaderNoMemory;
    bytesHandedOut_ += n;
    *written = n;
    return bytesHandedOut_ >= ImageBytes ? 8 : 0;
}

int CImageReader::ReadMappedImage(BYTE* out, DWORD length) {
    if (CurrentImage == nullptr || uint64_t(ReadPosition) + length > ImageBytes) return 0;
    return ::ReadMappedImage(*CurrentImage, ReadPosition, out, length);
}

std::unique_ptr<MappedView> CImageReader::MapPage() const {
    if (!hasPage_ || CurrentImage == nullptr || ImageBytes == 0) return nullptr;
    auto view = std::make_unique<MappedView>(*CurrentImage, 0, ImageBytes);
    if (!*view) return nullptr;
    return view;
}

void CImageReader::HoldCachedPage(const PageRecord* page) {
    ClearPage();
    if (page == nullptr) return;
    cachedPage_ = page;
    hasPage_ = true;
    const DWORD lines = static_cast<DWORD>(std::max<LONG>(page->length, 0));
    LineBytes = lines != 0 ? page->bufferSize / lines : 0;
    DetectedWidth = ResultWidth = page->width;
    DetectedLength = ResultLength = page->length;
}

WORD CImageReader::ReadCachedRows(BYTE* out, DWORD length, DWORD rowBytes, DWORD* written) {
    const DWORD rows = static_cast<DWORD>(std::max<LONG>(ResultLength, 0));
    if (rowBytes == 0) return 8;
    const DWORD stripRows = std::min(length / rowBytes, rows - std::min(rowsHandedOut_, rows));
    if (stripRows != 0) {
        EnterPageLock();
        CopyRows(cachedPage_->imageBuffer + static_cast<size_t>(rowsHandedOut_) * LineBytes, LineBytes, out, rowBytes,
                 std::min(rowBytes, LineBytes), stripRows);
        LeavePageLock();
    }
    rowsHandedOut_ += stripRows;
    *written = stripRows * rowBytes;
    return rowsHandedOut_ >= rows ? 8 : 0;
}

void CImageReader::ClearPage() {
    cachedPage_ = nullptr;
    hasPage_ = false;
    rowsHandedOut_ = 0;
    bytesHandedOut_ = 0;
    BytesRead = 0;
    ImageBytes = 0;
    EndReached = 0;
    ReadPosition = 0;
    Discard = 0;
    CheckState = 0;
    ResultWidth = ResultLength = -1;
    if (PageBuffer) CurrentImage = PageBuffer;
}

WORD CImageReader::CompressToJpeg(int bitsPerPixel, int quality, WORD xResolution, WORD yResolution) {
    if (!hasPage_ || CurrentImage == nullptr || (bitsPerPixel != 8 && bitsPerPixel != 24)) return 272;
    const int channels = bitsPerPixel / 8;
    const DWORD width = static_cast<DWORD>(DetectedWidth);
    if (LineBytes < width * channels) return 272;
    std::vector<BYTE> raw, stream;
    try {
        raw.resize(ImageBytes);
        // The coder's worst case stays below the raw size plus its headers.
        stream.resize(raw.size() + raw.size() / 2 + 4096);
    } catch (const std::bad_alloc&) {
        return kImageReaderNoMemory;
    }
    if (!::ReadMappedImage(*CurrentImage, 0, raw.data(), ImageBytes)) return kImageReaderNoMemory;
    plat::JPEG_CORE_PROPERTIES p;
    if (plat::ijlInit(&p) != plat::IJL_OK) return kImageReaderNoMemory;
    p.DIBBytes = raw.data();
    p.DIBWidth = static_cast<int32_t>(width);
    p.DIBHeight = DetectedLength;
    p.DIBPadBytes = static_cast<int32_t>(LineBytes - width * channels);
    p.DIBChannels = channels;
    p.DIBColor = channels == 3 ? plat::IJL_RGB : plat::IJL_G;
    p.JPGChannels = channels;
    p.JPGColor = channels == 3 ? plat::IJL_YCBCR : plat::IJL_G;
    p.jquality = std::clamp(quality, 1, 100);
    p.jfif_app0_Xdensity = xResolution;
    p.jfif_app0_Ydensity = yResolution;
    p.JPGBytes = stream.data();
    p.JPGSizeBytes = static_cast<uint32_t>(stream.size());
    const int32_t rc = plat::ijlWrite(&p, plat::IJL_JBUFF_WRITEWHOLEIMAGE);
    const uint32_t size = p.JPGSizeBytes;
    plat::ijlFree(&p);
    if (rc != plat::IJL_OK) return kImageReaderNoMemory;
    if (size > CurrentImage->MappingBytes && !GrowBuffer(*CurrentImage, size, 0)) return kImageReaderNoMemory;
    if (!WriteMappedImage(*CurrentImage, 0, stream.data(), size)) return kImageReaderNoMemory;
    CurrentImage->Header.imageSize = static_cast<int32_t>(size);
    ImageBytes = size;
    ReadCompression = 6;
    bytesHandedOut_ = 0;
    return 0;
}

WORD BuildPageImageInfo(int keepDirect, int slotIndex, const ImageSlotParam* slot, CImageReader& reader) {
    (void)slotIndex;
    const ImageSlotParam& s = slot ? *slot : WorkingParam;
    const ImageSlotParamEx& x = reader.SlotRecordEx ? *reader.SlotRecordEx : WorkingParamEx;
    reader.ResultWidth = reader.ResultLength = -1;
    reader.ReadPosition = reader.ImageBytes = 0;
    reader.EndReached = reader.Discard = 0;
    reader.ReportedWidth = reader.ReportedLength = 0;
    std::fill(std::begin(reader.DetectedValues), std::end(reader.DetectedValues), 0);
    reader.DeviceStateWord = reader.MarkWord = 0;
    reader.MarkValue = reader.ReadStarted = 0;
    reader.TruncationWord = 0;
    ComputeSlotReadParams(nullptr, slot ? const_cast<ImageSlotParam*>(slot) : nullptr, &reader.ReadSide,
                          kReadParamsDeviceWindow, 0);
    if ((GetImageOutputMode() & kOutputModeCodeMask) != 0) {
        // A multi-image output: the image is the current slot's.
        const LONG n = std::clamp<LONG>(MultiImageParam.CurrentSlot, 0, 3);
        ComputeSlotReadParams(&MultiImageParam.SlotEx[n], &MultiImageParam.Slot[n], &reader.OutputSide,
                              kReadParamsImage, 0);
        FillSlotRotation(&reader.Rotation, MultiImageParam.Slot[n]);
    } else {
        ComputeSlotReadParams(nullptr, slot ? const_cast<ImageSlotParam*>(slot) : nullptr, &reader.OutputSide,
                              kReadParamsImage, 0);
        FillBackRotationRecord(&reader.Rotation);
    }
    const ProcessingFacts facts = GatherProcessingFacts(s, x, reader.Rotation.Angle);
    reader.ProcessingMode = DecideProcessingMode(keepDirect, facts);
    WORD xfer = 0;
    GetSlotCompression(&xfer, nullptr, 0, s, x);
    return xfer;
}

int PrepareReaderBuffers(CImageReader& reader) {
    const ImageSlotParam& s = reader.SlotRecord ? *reader.SlotRecord : WorkingParam;
    const ImageSlotParamEx& x = reader.SlotRecordEx ? *reader.SlotRecordEx : WorkingParamEx;
    const ProcessingFacts f = GatherProcessingFacts(s, x, reader.Rotation.Angle);
    // The software steps the page will need.
    int steps = 0;
    steps += f.softwareDepth;
    steps += f.rotated;
    steps += f.sizeKind == 7;
    steps += f.colorReduce && (s.ImageComposition >= 5 && s.ImageComposition <= 8);
    steps += f.deviceJpegOrSpecial;
    steps += (f.sizeKind == 4 || f.sizeKind == 5 || f.sizeKind == 6 || f.sizeKind == 8) && (f.imageCheck & 1);
    steps += (f.imageCheck & 2) != 0;
    steps += f.blankSkipRamCache;
    steps += f.compressionDiffers;
    // A multi-image output (either flag of the mode) counts twice.
    if ((GetImageOutputMode() & (kOutputModeFlag8000 | kOutputModeFlag4000)) != 0) steps += 2;

    const ReadDepthInfo d = WorkingReadDepth();
    BufferGeometryInput in;
    in.readPixels = reader.ReadSide.PixelsPerLine;
    in.readLines = reader.ReadSide.Lines;
    in.outPixels = reader.OutputSide.PixelsPerLine;
    in.outLines = reader.OutputSide.Lines;
    in.bits = d.depth;
    in.turned = f.rotated || f.softwareRotation;
    in.halfTurnsOnly = static_cast<long>(reader.Rotation.Angle) % 180 == 0;
    const BufferGeometry g = ComputeBufferGeometry(in);
    const uint64_t bytes = std::max<uint64_t>(g.bytes, kMinPageBytes);
    if (bytes > kMaxPageBytes) return 0;
    const DWORD viewSize = ReadMappingSize();

    auto fail = [&reader] {
        FreeImageBuffer(reader.PageBuffer);
        reader.PageBuffer = nullptr;
        reader.CurrentImage = nullptr;
        FreeWorkBuffers();
        return 0;
    };
    // The page buffer (kind 0), named by the side of the image.
    if (reader.PageBuffer == nullptr) {
        const bool rgb = d.depth == 24;
        reader.PageBuffer = CreateImageBuffer(rgb ? kPixelRgb : kPixelGray, nullptr, static_cast<LONG>(g.pixels),
                                              static_cast<LONG>(g.lines), rgb ? kImageModeColor : kImageModeGray,
                                              d.depth, 0);
        if (reader.PageBuffer == nullptr) return fail();
        reader.PageBuffer->Side = s.BackSide ? 0 : 1;
    }
    if (reader.PageBuffer->MappingBytes < bytes &&
        !CreatePageMapping(static_cast<DWORD>(bytes), reader.PageBuffer, viewSize))
        return fail();
    reader.PageBytes = static_cast<DWORD>(bytes);
    reader.CurrentImage = reader.PageBuffer;
    // The work buffers: kind 4 for one software step, kind 1 for two or more.
    const bool need[5] = {false, steps >= 2, false, false, steps >= 1};
    for (int k = 1; k <= 4; ++k)
        if (need[k] && !EnsureWorkBuffer(k, static_cast<DWORD>(bytes))) return fail();
    return 1;
}

CImageReader* NewImageReader() {
    auto* reader = new (std::nothrow) CImageReader;
    if (reader == nullptr) return nullptr;
    reader->SlotRecord = &WorkingParam;
    reader->SlotRecordEx = &WorkingParamEx;
    reader->DetectionFlags = 1;
    BuildPageImageInfo(0, 0, nullptr, *reader);
    if (!PrepareReaderBuffers(*reader)) {
        // Nothing partial remains: PrepareReaderBuffers freed what it made.
        if (model::ModelFlags252() & 0x80) supportlib::SC_SetCancelXfer(DeviceHandle);
        delete reader;
        return nullptr;
    }
    return reader;
}

CImageReader* ImageReader() { return PageReader; }

namespace {
// The reader that holds RAM-cache pages when no other reader exists. It owns
// no buffers and is never deleted: deleting a reader frees the module's work
// buffers, which the read-ahead thread uses meanwhile.
CImageReader& CachedPageHolder() {
    static CImageReader* holder = new CImageReader;
    return *holder;
}
bool g_cachedPageHolderLent = false;  // PageReader is the holder
}  // namespace

CImageReader* HoldCachedPageReader(const PageRecord* page) {
    if (PageReader == nullptr) {
        PageReader = &CachedPageHolder();
        g_cachedPageHolderLent = true;
    }
    PageReader->HoldCachedPage(page);
    return PageReader;
}

void ReleaseCachedPageReader() {
    if (PageReader == nullptr) return;
    PageReader->ClearPage();
    if (g_cachedPageHolderLent) PageReader = nullptr;
    g_cachedPageHolderLent = false;
}

CImageReader* EnsureImageReader() {
    if (PageReader == nullptr) PageReader = NewImageReader();
    return PageReader;
}

void DeletePageReader() {
    delete PageReader;
    PageReader = nullptr;
}

void FreeImageReader() {
    // The secondary image of a side is made from the reader's read: it goes
    // with the reader.
    PendingSecondaryImage = 0;
    DeletePageReader();
}

int IsLinesTruncated(const CImageReader& reader) {
    const WORD kind = GetAutoSizeSkewKind(WorkingParam);
    if (kind != 4 && kind != 6) return 0;
    if (kind == 4) return (reader.DetectionFlags & 1) && !(reader.DetectionFlags & 0x80) ? 1 : 0;
    return reader.TruncationWord == 1 ? 1 : 0;
}

WORD OutputStep(const ImageSlotParam& slot, CImageReader& reader, const ImageSlotParamEx& ext) {
    const WORD kind = GetAutoSizeSkewKind(slot);
    if (reader.ReadCompression != 6 || (kind != 1 && kind != 4 && kind != 8)) return 0;
    WORD colour = 0;
    WORD outBits = static_cast<WORD>(GetReadBitDepth(ext, &colour, 0, slot));
    if (IsJpegOutput(slot, ext)) outBits = 8;
    const WORD workingKind = GetAutoSizeSkewKind(WorkingParam);
    if (!(outBits == 1 && (workingKind == 4 || workingKind == 6))) reader.ReportedWidth = reader.ReportedLength = 0;
    // The device may have cut the page short: the stream states the lines
    // of the current image.
    if (reader.CurrentImage != nullptr && reader.CurrentImage->Header.height > 0)
        PatchJpegFrameHeight(*reader.CurrentImage, static_cast<DWORD>(reader.CurrentImage->Header.height));
    return 0;
}
