// Finishing a page in the reader, and split halves.
#include "vazazu/scanctl/transfer/PageConversion.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/transfer/ImageBuffer.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include <algorithm>
#include <cstring>

CIplFunc* PendingImage = nullptr;
DWORD SheetPending = 0;
SavedDetectionValues* SavedDetection = nullptr;

namespace {
constexpr WORD kNoMemory = 265;
}

void SaveDetection(const CImageReader& r, SavedDetectionValues& out) {
    std::copy(std::begin(r.DetectedValues), std::end(r.DetectedValues), out.detected);
    out.deviceStateWord = r.DeviceStateWord;
    out.markWord = r.MarkWord;
    out.markValue = r.MarkValue;
    out.detectionFlags = r.DetectionFlags;
    out.detectedWidth = r.DetectedWidth;
    out.detectedLength = r.DetectedLength;
}

void RestoreDetection(CImageReader& r, const SavedDetectionValues& in) {
    std::copy(std::begin(in.detected), std::end(in.detected), r.DetectedValues);
    r.DeviceStateWord = in.deviceStateWord;
    r.MarkWord = in.markWord;
    r.MarkValue = in.markValue;
    r.DetectionFlags = in.detectionFlags;
    r.DetectedWidth = in.detectedWidth;
    r.DetectedLength = in.detectedLength;
}

WORD FinishPageBuffers(CImageReader& reader, const ImageSlotParam& slot, const ImageSlotParamEx& ext) {
    (void)ext;
    CIplFunc* page = reader.PageBuffer;
    if (page != nullptr) {
        if (IsCarrierSheetMode1(WorkingParam)) {
            if (page->CarrierWord[0] == -1) page->CarrierWord[0] = 0;
        } else if (page->CarrierWord[1] == -1 && GetCarrierSheetMode3State() != 0) {
            page->CarrierWord[1] = 0;
        }
    }
    if (GetAutoSizeSkewKind(slot) == 6) reader.TruncationWord = -1;
    return 0;
}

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

int SelectSplitHalf(CImageReader& reader, int second) {
    CIplFunc* page = reader.PageBuffer;
    if (page == nullptr || reader.DetectedLength <= 0) return 0;
    const DWORD lines = static_cast<DWORD>(reader.DetectedLength);
    const DWORD first = lines / 2;
    const DWORD line = reader.LineBytes;
    if (!second) {
        reader.CurrentImage = page;
        reader.ImageBytes = first * line;
        reader.ResultLength = static_cast<LONG>(first);
        return 1;
    }
    const DWORD rest = lines - first;
    const DWORD bytes = std::max<DWORD>(rest * line, 1);
    // The second half goes into work buffer kind 4, which the reader's
    // buffers share; made here when the page needed no other step.
    CIplFunc* half = WorkBuffer(4);
    if (half == nullptr || half->MappingBytes < bytes) {
        if (!EnsureWorkBuffer(4, bytes)) return 0;
        half = WorkBuffer(4);
    }
    const DWORD view = page->ViewSize ? page->ViewSize : 65536;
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
    half->Header = page->Header;
    half->Header.height = static_cast<int32_t>(rest);
    half->Header.imageSize = static_cast<int32_t>(rest * line);
    reader.CurrentImage = half;
    reader.ImageBytes = rest * line;
    reader.ResultLength = static_cast<LONG>(rest);
    return 1;
}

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
    if (UsesDeviceJpegForSlot(slot, ext, 0)) reader.ReadCompression = 0;
    FinishPageBuffers(reader, slot, ext);
    const WORD r = OutputStep(slot, reader, ext);
    if (r != 0) return r;
    reader.ResultWidth = reader.DetectedWidth;
    reader.ResultLength = reader.DetectedLength;
    if (reader.CurrentImage != nullptr)
        reader.ImageBytes = static_cast<DWORD>(std::max(reader.CurrentImage->Header.imageSize, 0));
    if (reader.ImageBytes == 0) reader.ImageBytes = reader.BytesRead;
    // A split page is handed out as two halves; a compressed stream cannot be cut.
    if (IsSplitImageAvailableForSlot(slot) && readCompression == 0 && !SelectSplitHalf(reader, SplitHalfPending))
        return kNoMemory;
    reader.Discard = 0;
    return 0;
}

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
