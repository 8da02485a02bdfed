// Finishing a page in the reader, and split halves.
#include "vazazu/scanctl/transfer/PageConversion.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/transfer/ImageBuffer.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include <algorithm>
#include <cstring>
#include <new>

// Prepares the pages held in the reader for delivery. ReadSheetImages brings the images of a sheet
// into the reader's single page buffer; for a duplex read it parks the back in a work buffer and
// raises SheetPending, so that the next call delivers the back without touching the device.
// ConvertReaderImage then takes the page through compression choice, finishing, the output step
// and, for a split page, the choice of a half. The three variables here tie successive calls
// together, and ReleaseSideBuffers ends that state after a batch.
ImageBuffer* PendingImage = nullptr;
DWORD SheetPending = 0;
SavedDetectionValues* SavedDetection = nullptr;

namespace {
// Also the answer when an image copy fails, when the reader has no page buffer or when a split
// half cannot be selected, not just when an allocation fails.
constexpr WORD kPageConversionNoMemory = 265;
constexpr WORD kSettingsNotExchanged = 0xFFFE;
}

// LineBytes, ImageBytes and the reported sizes are not part of the saved set, so a caller that
// swaps images has to carry or recompute them itself, as ReadSheetImages does.
void SaveDetection(const CImageReader& r, SavedDetectionValues& out) {
    std::copy(std::begin(r.DetectedValues), std::end(r.DetectedValues), out.detected);
    out.deviceStateWord = r.DeviceStateWord;
    out.markWord = r.MarkWord;
    out.markValue = r.MarkValue;
    out.detectionFlags = r.DetectionFlags;
    out.detectedWidth = r.DetectedWidth;
    out.detectedLength = r.DetectedLength;
    out.skewAngle = r.SheetSkewAngle;
}

// The field list must mirror SaveDetection: a value handled in only one of the two would leave the
// front with the back's value, or the reverse.
void RestoreDetection(CImageReader& r, const SavedDetectionValues& in) {
    std::copy(std::begin(in.detected), std::end(in.detected), r.DetectedValues);
    r.DeviceStateWord = in.deviceStateWord;
    r.MarkWord = in.markWord;
    r.MarkValue = in.markValue;
    r.DetectionFlags = in.detectionFlags;
    r.DetectedWidth = in.detectedWidth;
    r.DetectedLength = in.detectedLength;
    r.SheetSkewAngle = in.skewAngle;
}

// Carrier-sheet mode 1 uses state word 0 and mode 3 uses word 1, and mode 3 is looked at only when
// mode 1 is off. Only a word still at kStateNotSet becomes 0; another value is kept.
// ConvertReaderImage tests for that 0 afterwards.
WORD FinishPageBuffers(CImageReader& reader, const ImageSlotParam& slot, const ImageSlotParamEx& ext) {
    (void)ext;
    ImageBuffer* page = reader.PageBuffer;
    if (page != nullptr) {
        if (IsCarrierSheetMode1(WorkingParam)) {
            if (page->StateWords[0] == kStateNotSet) page->StateWords[0] = 0;
        } else if (page->StateWords[1] == kStateNotSet && GetCarrierSheetMode3State() != 0) {
            page->StateWords[1] = 0;
        }
    }
    if (GetAutoSizeSkewKind(slot) == 6) reader.TruncationWord = -1;
    return 0;
}

// `copy` must not exceed dstStride, the two areas must not overlap, and dst needs rows * dstStride
// bytes because the last row is padded too. With copy 10 and dstStride 12, each row gets 10 bytes
// and 2 zeros. Equal strides without padding allow one single memcpy.
void CopyRows(const BYTE* src, size_t srcStride, BYTE* dst, size_t dstStride, size_t copy, size_t rows) {
    if (srcStride == dstStride && copy == dstStride) {
        std::memcpy(dst, src, rows * dstStride);
        return;
    }
    for (size_t r = 0; r < rows; ++r) {
        std::memcpy(dst + r * dstStride, src + r * srcStride, copy);
        if (copy < dstStride) std::memset(dst + r * dstStride + copy, 0, dstStride - copy);
    }
}

// The reader's CurrentImage, ImageBytes and ResultLength change only once the half is ready, so a
// return of 0 leaves them as they were.
int SelectSplitHalf(CImageReader& reader, int second) {
    ImageBuffer* page = reader.PageBuffer;
    if (page == nullptr || reader.DetectedLength <= 0) return 0;
    const DWORD lines = static_cast<DWORD>(reader.DetectedLength);
    // An odd line goes to the second half: 101 lines give 50 and 51, and a single line gives 0 and
    // 1.
    const DWORD first = lines / 2;
    const DWORD line = reader.LineBytes;
    if (!second) {
        // The first half starts where the page starts, so only the byte count and result length
        // shrink; the page's header keeps the full height.
        reader.CurrentImage = page;
        reader.ImageBytes = first * line;
        reader.ResultLength = static_cast<LONG>(first);
        return 1;
    }
    const DWORD rest = lines - first;
    const DWORD bytes = std::max<DWORD>(rest * line, 1);
    // The second half goes into work buffer kind 4, which the reader's
    // buffers share; made here when the page needed no other step.
    ImageBuffer* half = WorkBuffer(4);
    if (half == nullptr || half->MappingBytes < bytes) {
        if (!EnsureWorkBuffer(4, bytes)) return 0;
        // Fetched again because the earlier pointer may be null or refer to the buffer that was
        // too small.
        half = WorkBuffer(4);
    }
    // The view size limits how much is mapped at a time. With 65536 and rows of 2480 bytes, 26
    // rows (64480 bytes) go per pass; a row longer than the view is still mapped whole.
    const DWORD view = page->ViewSize ? page->ViewSize : 65536;
    // With LineBytes 0 the bound is 0 and the body is not entered, so the division by `line`
    // inside cannot meet a zero.
    for (DWORD at = 0; at < rest * line;) {
        // Whole rows per view, at least one.
        const DWORD rowsNow = std::max<DWORD>(1, std::min<DWORD>(view / std::max<DWORD>(line, 1), rest - at / line));
        const DWORD n = rowsNow * line;
        MappedView from(*page, first * line + at, n);
        MappedView to(*half, at, n);
        if (!from || !to) return 0;
        CopyRows(from.Data(), line, to.Data(), line, line, rowsNow);
        at += n;
    }
    // Width and the other header fields are the same for both halves; only height and imageSize
    // have to be rewritten for the copy.
    half->Header = page->Header;
    half->Header.height = static_cast<int32_t>(rest);
    half->Header.imageSize = static_cast<int32_t>(rest * line);
    reader.CurrentImage = half;
    reader.ImageBytes = rest * line;
    reader.ResultLength = static_cast<LONG>(rest);
    return 1;
}

// Answers 0xFFFE when the carrier-sheet settings cannot be copied, the output step's own code when
// that fails, and 265 when the split half fails. Discard is cleared only when everything
// succeeded.
WORD ConvertReaderImage(CImageReader& reader, const ImageSlotParam& slot, const ImageSlotParamEx& ext) {
    reader.CurrentImage = reader.PageBuffer;
    reader.ColorOrder = static_cast<DWORD>(supportlib::SC_GetColorXferOrder());
    WORD readCompression = 0, readArg = 0, xferCompression = 0, xferArg = 0;
    GetSlotCompression(&readCompression, &readArg, 1, slot, ext);
    GetSlotCompression(&xferCompression, &xferArg, 0, slot, ext);
    reader.ReadCompression = readCompression;
    reader.ReadCompressionArg = readArg;
    reader.XferCompression = xferCompression;
    reader.XferCompressionArg = xferArg;
    // Only the reader's field is cleared. The local readCompression keeps the slot's value, and
    // the split test at the end uses the local, so a page compressed by the device is still not
    // cut.
    if (UsesDeviceJpegForSlot(slot, ext, 0)) reader.ReadCompression = 0;
    // Has to run before the state words are tested below, since it is what turns them from
    // kStateNotSet to 0.
    FinishPageBuffers(reader, slot, ext);
    // A carrier-sheet page finished for the standard page is finished with
    // the standard page's settings (the tone fields of their twins).
    const ImageSlotParam* settings = &slot;
    const ImageSlotParamEx* settingsEx = &ext;
    ImageSlotParam standard{};
    ImageSlotParamEx standardEx{};
    const ImageBuffer* page = reader.PageBuffer;
    // Mode 1 also needs a model flag before the settings are exchanged, while mode 3 depends on
    // its state and its word alone.
    const bool mode1 = IsCarrierSheetMode1(WorkingParam) && (model::ModelFlags334() & 0x100000) != 0 &&
                       page != nullptr && page->StateWords[0] == 0;
    const bool mode3 = GetCarrierSheetMode3State() != 0 && page != nullptr && page->StateWords[1] == 0;
    if (mode1 || mode3) {
        if (!CopySlotWithExtras(&ext, &slot, &standardEx, &standard)) return kSettingsNotExchanged;
        settings = &standard;
        settingsEx = &standardEx;
    }
    const WORD r = OutputStep(*settings, reader, *settingsEx);
    if (r != 0) return r;
    // Taken after the output step, so a detected size changed there reaches the result.
    // SelectSplitHalf may shorten ResultLength again.
    reader.ResultWidth = reader.DetectedWidth;
    reader.ResultLength = reader.DetectedLength;
    if (reader.CurrentImage != nullptr)
        reader.ImageBytes = static_cast<DWORD>(std::max(reader.CurrentImage->Header.imageSize, 0));
    // Covers a header without a usable imageSize: a negative or zero size ends as 0 above and is
    // replaced by the bytes read.
    if (reader.ImageBytes == 0) reader.ImageBytes = reader.BytesRead;
    // A split page is handed out as two halves; a compressed stream cannot be cut.
    if (IsSplitImageAvailableForSlot(slot) && readCompression == 0 && !SelectSplitHalf(reader, SplitHalfPending))
        return kPageConversionNoMemory;
    reader.Discard = 0;
    return 0;
}

namespace {

// The width, length and bytes of a buffer's image, for the reader that
// takes it over.
void TakeImageOf(CImageReader& reader, const ImageBuffer& image) {
    reader.DetectedWidth = image.Header.width;
    reader.DetectedLength = image.Header.height;
    reader.ReportedWidth = image.Header.width;
    reader.ReportedLength = image.Header.height;
    reader.ImageBytes = reader.BytesRead = static_cast<DWORD>(std::max(image.Header.imageSize, 0));
    // The row size is derived from the total: 2480000 bytes in 1000 rows give 2480. A height of 0
    // gives 0 instead of a division by zero.
    reader.LineBytes = image.Header.height > 0 ? reader.ImageBytes / static_cast<DWORD>(image.Header.height) : 0;
}

// The reported size stays only for a 1-bit output with size-detection kind
// 4 or 6, or for output modes 19 to 21.
void KeepReportedSizeOnlyWhereDetected(CImageReader& reader) {
    WORD colour = 0;
    const WORD outBits = GetReadBitDepth(WorkingParamEx, &colour, 0, WorkingParam);
    const WORD kind = GetAutoSizeSkewKind(WorkingParam);
    const WORD code = GetImageOutputMode() & 0x3FFF;
    // A 1-bit output with kind 4 keeps its sizes, while an 8-bit output with kind 4 loses them
    // unless the output code is 19 to 21.
    if ((outBits == 1 && (kind == 4 || kind == 6)) || (code >= 19 && code <= 21)) return;
    reader.ReportedWidth = reader.ReportedLength = 0;
}

// Keeps the page buffer's image in work buffer `kind`; the buffer or null.
ImageBuffer* KeepInWorkBuffer(const ImageBuffer& page, int kind) {
    // At least one byte is requested, even for an image whose header states no size.
    const DWORD bytes = static_cast<DWORD>(std::max(page.Header.imageSize, 1));
    if (!EnsureWorkBuffer(kind, bytes)) return nullptr;
    ImageBuffer* w = WorkBuffer(kind);
    return CopyImageBuffer(page, w) ? w : nullptr;
}

}  // namespace

// While a back image is pending, `steps` and the three flags are ignored. Otherwise the first read
// always asks for back = 0; backOnly merely decides under which side that image is handed to the
// double-feed check.
WORD ReadSheetImages(CImageReader& reader, const SheetReadSteps& steps, bool duplex, bool backOnly, bool doubleFeed) {
    if (reader.PageBuffer == nullptr) return kPageConversionNoMemory;
    ImageBuffer& page = *reader.PageBuffer;
    if (SheetPending) {
        // The back image read with the front: delivered without a device read.
        SheetPending = 0;
        // The flag is already down here, so after a failed copy the next call reads from the
        // device instead of trying the same back again.
        if (PendingImage == nullptr || !CopyImageBuffer(*PendingImage, &page)) return kPageConversionNoMemory;
        reader.ClearPage();
        TakeImageOf(reader, page);
        // Comes after TakeImageOf so that the saved detected sizes replace those taken from the
        // header; the reported sizes stay the header's.
        if (SavedDetection != nullptr) RestoreDetection(reader, *SavedDetection);
        reader.CurrentImage = &page;
        reader.SetPageHeld(true);
        KeepReportedSizeOnlyWhereDetected(reader);
        return 0;
    }
    page.StateWords[0] = page.StateWords[1] = kStateNotSet;
    page.Text[0] = 0;
    WORD r = steps.readImage(steps.context, reader, 0);
    if (r != 0) return r;
    ImageBuffer* back = nullptr;
    if (duplex) {
        // The front waits in work buffer 2 while the back is read.
        ImageBuffer* front = KeepInWorkBuffer(page, 2);
        if (front == nullptr) return kPageConversionNoMemory;
        SavedDetectionValues frontValues;
        // The second read fills the same reader, so the front's values wait on the stack, with
        // LineBytes beside them because the saved set lacks it.
        SaveDetection(reader, frontValues);
        const DWORD frontLine = reader.LineBytes;
        r = steps.readImage(steps.context, reader, 1);
        // SheetPending is still 0 here, so a failed back read leaves no image waiting.
        if (r != 0) return r;
        back = KeepInWorkBuffer(page, 3);
        if (back == nullptr) return kPageConversionNoMemory;
        back->Width = back->Header.width;
        back->Height = back->Header.height;
        // Allocated for the first duplex sheet and reused for later ones until ReleaseSideBuffers
        // deletes it.
        if (SavedDetection == nullptr) SavedDetection = new (std::nothrow) SavedDetectionValues;
        if (SavedDetection == nullptr) return kPageConversionNoMemory;
        // The back's values must be saved before the front's are restored, as both pass through
        // the same reader fields.
        SaveDetection(reader, *SavedDetection);
        RestoreDetection(reader, frontValues);
        if (!CopyImageBuffer(*front, &page)) return kPageConversionNoMemory;
        reader.LineBytes = frontLine;
        reader.ImageBytes = reader.BytesRead = static_cast<DWORD>(std::max(page.Header.imageSize, 0));
        back->StateWords[1] = kStateNotSet;
        back->Text[0] = 0;
        // An alias of work buffer 3, not a separate copy: the next image kept in that buffer
        // overwrites it. It is set after every step that can fail.
        PendingImage = back;
        SheetPending = 1;
    }
    WORD result = 0;
    if (doubleFeed) {
        // A duplex read passes the page as front and work buffer 3 as back; a single read passes
        // the page on one side and null on the other.
        ImageBuffer* frontImage = backOnly ? nullptr : &page;
        ImageBuffer* backImage = duplex ? back : (backOnly ? &page : nullptr);
        result = steps.checkDoubleFeed(steps.context, reader, frontImage, backImage);
        if (result != 0 && result != 273) {
            SheetPending = 0;
            return result;
        }
        reader.DetectedWidth = reader.ReportedWidth = page.Header.width;
        reader.DetectedLength = reader.ReportedLength = page.Header.height;
        // A sheet whose images were read keeps its back image pending even
        // when no further paper follows (273): the back is delivered next.
    }
    KeepReportedSizeOnlyWhereDetected(reader);
    return result;
}

// The saved values and the flag are dropped in every case, so an image kept by the condition below
// is no longer delivered as a pending back.
void ReleaseSideBuffers() {
    if (!(GetAutoSizeSkewKind(WorkingParam) == 6 && IsDuplexAccuracy5(WorkingParam)) &&
        GetCarrierSheetMode3State() == 0) {
        // The pending image is work buffer kind 3: forgotten there as well.
        if (PendingImage != nullptr) ForgetWorkBuffer(PendingImage);
        FreeImageBuffer(PendingImage);
        PendingImage = nullptr;
    }
    delete SavedDetection;
    SavedDetection = nullptr;
    SheetPending = 0;
}
