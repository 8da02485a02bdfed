// Preview geometry: unsigned 32-bit arithmetic, truncating, with the
// 16-bit cuts of the dialog's pixel values.
#include "vazazu/scanctl/dialogs/PreviewGeometry.h"

#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/SystemChecks.h"

#include <iterator>

namespace {

constexpr PreviewExtent kLetter{85, 140};
constexpr PreviewExtent kLedger{117, 170};
constexpr PreviewExtent kExtentTable[31] = {
    kLetter, kLetter, kLetter, kLedger, kLetter, kLetter, kLetter, kLetter, kLedger, kLedger,  // 0-9
    kLetter, kLedger, kLedger, kLetter, kLedger, kLetter, kLetter, kLedger, {120, 180}, kLetter,  // 10-19
    kLetter, {120, 170}, kLetter, kLetter, {120, 170}, {41, 58}, kLetter, kLetter, {120, 170}, kLetter,  // 20-29
    kLetter,  // 30
};

DWORD Cut16(DWORD v) { return v & 0xFFFF; }

// v / 10, rounded half up, cut to 16 bits.
DWORD RoundTenth(DWORD v) { return Cut16(v / 10 + (v % 10 >= 5 ? 1 : 0)); }

DWORD Distance(LONG a, LONG b) { return Cut16(static_cast<DWORD>(a > b ? a - b : b - a)); }

}  // namespace

PreviewExtent GetPreviewExtent(WORD scannerType) {
    return scannerType < std::size(kExtentTable) ? kExtentTable[scannerType] : kExtentTable[0];
}

void ComputePreviewScale(PreviewGeometry& g, const PreviewControls& c, PreviewExtent e, PreviewPaper paper) {
    if (c.previewWidth <= 0 || c.previewHeight <= 0 || e.width == 0 || e.length == 0) return;
    g.DragOffsetX = g.DragOffsetY = 0;
    g.PageLeft = g.SelLeft = c.cornerWidth;
    g.PageTop = g.SelTop = c.cornerHeight;
    const DWORD across = paper.width * static_cast<DWORD>(c.previewWidth) / (DWORD{e.width} * 1200);
    g.PageRight = static_cast<LONG>(Cut16(static_cast<DWORD>(c.cornerWidth) + across));
    g.SelRight1 = g.SelRight2 = g.PageRight;
    g.AreaRect = {c.cornerWidth, c.cornerHeight, c.cornerWidth + c.previewWidth, c.cornerHeight + c.previewHeight};
    const DWORD down = paper.length * static_cast<DWORD>(c.previewHeight) / (DWORD{e.length} * 1200);
    g.PageBottom = static_cast<LONG>(Cut16(static_cast<DWORD>(c.cornerHeight) + down));
    g.SelBottom1 = g.SelBottom2 = g.PageBottom;
}

void ComputePreviewOutline(PreviewGeometry& g, const PreviewControls& c, PreviewPaper paper, bool wholePaper,
                           const ImageSlotParam& working) {
    if (paper.width == 0 || paper.length == 0) return;
    const DWORD left = wholePaper ? 0 : working.RegionLeft;
    const DWORD top = wholePaper ? 0 : working.RegionTop;
    const DWORD width = wholePaper ? paper.width : working.RegionWidth;
    const DWORD length = wholePaper ? paper.length : working.RegionLength;
    const DWORD w = static_cast<DWORD>(g.PageRight - g.PageLeft);
    const DWORD h = static_cast<DWORD>(g.PageBottom - g.PageTop);
    g.SelLeft = static_cast<LONG>(RoundTenth(w * left * 10 / paper.width)) + c.cornerWidth;
    g.SelRight1 = g.SelRight2 = static_cast<LONG>(RoundTenth(w * width * 10 / paper.width)) + g.SelLeft;
    g.SelTop = static_cast<LONG>(RoundTenth(h * top * 10 / paper.length)) + c.cornerHeight;
    g.SelBottom1 = g.SelBottom2 = static_cast<LONG>(RoundTenth(h * length * 10 / paper.length)) + g.SelTop;
    const bool whole =
        left == 0 && top == 0 && width / 10 == paper.width / 10 && length / 10 == paper.length / 10;
    g.SelectionState = whole ? 0 : 2;
}

void RegionFromPreviewOutline(const PreviewGeometry& g, const PreviewControls& c, PreviewExtent e,
                              PreviewPaper paper, bool resize, ImageSlotParam& working) {
    if (c.previewWidth <= 0 || c.previewHeight <= 0 || e.width == 0 || e.length == 0) return;
    const DWORD pw = static_cast<DWORD>(c.previewWidth);
    const DWORD ph = static_cast<DWORD>(c.previewHeight);
    const LONG x = g.SelLeft < g.SelRight2 ? g.SelLeft : g.SelRight2;
    DWORD left = e.width * Cut16(static_cast<DWORD>(x - c.cornerWidth)) * 1200 / pw;
    // A region wider than the paper is pulled to the paper's left edge, not
    // past it (the difference would wrap).
    if (left + working.RegionWidth > paper.width) left = paper.width > working.RegionWidth ? paper.width - working.RegionWidth : 0;
    const LONG y = g.SelTop < g.SelBottom2 ? g.SelTop : g.SelBottom2;
    DWORD top = e.length * Cut16(static_cast<DWORD>(y - c.cornerHeight)) * 1200 / ph;
    if (top + working.RegionLength > paper.length) top = paper.length > working.RegionLength ? paper.length - working.RegionLength : 0;
    working.RegionLeft = left;
    working.RegionTop = top;
    if (resize) {
        working.RegionWidth = e.width * Distance(g.SelRight2, g.SelLeft) * 1200 / pw;
        working.RegionLength = e.length * Distance(g.SelBottom2, g.SelTop) * 1200 / ph;
    }
}

PreviewRect PreviewFrameRect(const PreviewControls& c) {
    return {c.cornerWidth, c.cornerHeight, c.cornerWidth + c.previewWidth, c.cornerHeight + c.previewHeight};
}

bool IsPreviewSuppressed() {
    return IsCarrierSheetLabelModel() || WorkingParam.LongPage != 0 || IsCarrierSheetMode1(WorkingParam) ||
           IsCarrierSheetMode2() || GetCarrierSheetMode3State() != 0;
}
