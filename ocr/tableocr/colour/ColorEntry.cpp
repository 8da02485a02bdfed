/*
 * Runs a bitmap through the colour table path. One grey copy of the page feeds both the
 * dotted-line search and the segment search, and the lines they return go together into the cell
 * step. The resulting work tables pass to the caller in the result. Before that, their segment
 * arrays are laid out afresh where memory allows, so that a line number can serve directly as an
 * array index.
 */
#include "ocr/tableocr/colour/ColorEntry.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcSELkkcall/FreeHyou.h"
#include "ocr/tableocr/colour/ColorCells.h"
#include "ocr/tableocr/colour/GreyDotted.h"
#include "ocr/tableocr/colour/SegmentChains.h"
#include "ocr/tableocr/gen1/TableWork.h"
#include "platform/base/Bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

void BitmapSize(const void* header, int* width, int* height) {
    // The header is copied out, so its pointer needs no particular alignment. A negative height
    // marks rows stored top down, hence the absolute value below.
    plat::BITMAPINFOHEADER h;
    std::memcpy(&h, header, sizeof(h));
    *width = h.biWidth;
    *height = std::abs(h.biHeight);
}

// A table's segments placed at the index of their line, with zeroed holes.
// The count becomes the array's length, so that the release reaches every
// entry. An array that cannot be resized stays as it was.
void IndexByLine(SegmtInf** segs, int32_t* count) {
    if (!*segs || *count <= 0) return;
    int top = 0;
    for (int i = 0; i < *count; ++i) top = std::max(top, (*segs)[i].index);
    const size_t size = static_cast<size_t>(top) + 1;
    // At least count entries are allocated, since the old array is copied in whole before its
    // entries move.
    auto* grown = static_cast<SegmtInf*>(OCR_CALLOC(std::max(size, static_cast<size_t>(*count)), sizeof(SegmtInf)));
    if (!grown) return;
    std::memcpy(grown, *segs, sizeof(SegmtInf) * static_cast<size_t>(*count));
    OCR_FREE(*segs);
    *segs = grown;
    // Going from the back relies on indices that rise with the position, so that no entry lands on
    // one still to be moved. Indices 0, 2, 5 give length 6: entry 2 goes to 5, entry 1 to 2, and
    // 1, 3 and 4 end up zeroed.
    for (int i = *count - 1; i >= 0; --i) {
        const int to = grown[i].index;
        if (to == i) continue;
        grown[to] = grown[i];
        grown[i] = SegmtInf{};
    }
    *count = static_cast<int32_t>(size);
}

}  // namespace

int ColorTableLinesFromDib(const void* header, const uint8_t* bits, ColorTableSet* set, ColorTateLine** vDotted,
                           ColorYokoLine** hDotted, int* vCount, int* hCount) {
    *vDotted = nullptr;
    *hDotted = nullptr;
    *vCount = *hCount = 0;
    // Emptied before the first return, because COLOR_SEL_kkcall releases the set on failure too.
    set->count = 0;
    set->tables = nullptr;
    int width = 0, height = 0;
    BitmapSize(header, &width, &height);
    if (width <= 0 || height <= 0) return 0;
    auto* grey = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(width) * static_cast<size_t>(height), 1));
    if (!grey) return 0;
    dib_to_grey(header, bits, grey, 1);
    TensenMain(grey, width, height, vDotted, hDotted, vCount, hCount);
    const int rc = SenbunFbMain(grey, width, height, 5, 5, -0.3f, set);
    OCR_FREE(grey);
    return rc;
}

int COLOR_SEL_kkcall(const void* header, const uint8_t* bits, ColorHyouResult* result) {
    *result = ColorHyouResult{};
    ColorTableSet set{};
    ColorTateLine* vDotted = nullptr;
    ColorYokoLine* hDotted = nullptr;
    int vCount = 0, hCount = 0;
    if (!ColorTableLinesFromDib(header, bits, &set, &vDotted, &hDotted, &vCount, &hCount)) {
        OCR_FREE(vDotted);
        OCR_FREE(hDotted);
        FreeColorTableSet(&set);
        return 10;
    }
    int width = 0, height = 0;
    BitmapSize(header, &width, &height);
    const int rc = SEL_ColorHyouGetCell(&set, vDotted, hDotted, vCount, hCount, width, height, &result->tables,
                                        &result->count);
    if (vCount > 0) OCR_FREE(vDotted);
    if (hCount > 0) OCR_FREE(hDotted);
    FreeColorTableSet(&set);
    if (rc & 0xFFFF) return 10;
    for (int i = 0; i < result->count; ++i) {
        HyouWork& t = result->tables[i];
        result->totalCells += t.cellCount;
        IndexByLine(&t.hSegs, &t.hSegCount);
        IndexByLine(&t.vSegs, &t.vSegCount);
    }
    return 0;
}

void FreeColorHyouArray(ColorHyouResult* result) {
    S_FreeHYOU(result->tables, result->count);
    *result = ColorHyouResult{};
}
