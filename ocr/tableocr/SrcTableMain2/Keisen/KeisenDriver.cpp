// The ruled-line driver: parameters, table area, character erasing, grey of
// the erased page, dotted lines, candidates, cell lines, ruled-line records
// and pseudo lines, in that order, on a copy of the analysed page.
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenDriver.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/Candidates.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/CellLines.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/EraseChar.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenLines.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/PseudoLines.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/Tensen.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kDriverUnit = "SrcTableMain2/Keisen/ExtractKeisen";

// Everything the driver holds, released on every path.
struct DriverWork {
    uint8_t* block = nullptr;
    // These start empty because the destructor releases them on an early return too, before the
    // stages that fill them have run.
    EkLabelMap charLabels{}, lineLabels{}, hCand{}, vCand{};
    CellLineList hCells{}, vCells{};
    KeisenArea area{};
    ~DriverWork() {
        tracked_free(block, kDriverUnit, __LINE__);
        EkLabelFree(&charLabels);
        EkLabelFree(&lineLabels);
        EkLabelFree(&hCand);
        EkLabelFree(&vCand);
        freeCellLineList(&hCells);
        freeCellLineList(&vCells);
        freeKeisenArea(&area);
    }
};

// Row bands of the border search: whether any pixel of rows r0..r1 (columns
// c0..c1) is black in the binarised page.
bool BandHasBlack(const HrImageInfo* info, int r0, int r1, int c0, int c1, bool rows) {
    // Both ranges include their ends, so an inverted range finds nothing.
    for (int a = r0; a <= r1; ++a)
        for (int b = c0; b <= c1; ++b) {
            // The leftmost pixel of a byte is its highest bit: x = 10 is read from byte 1 of the
            // row after a shift by 5.
            const int x = rows ? b : a, y = rows ? a : b;
            if ((info->binaryImage[static_cast<size_t>(info->bitStride) * y + (x >> 3)] >> (7 - (x & 7))) & 1) return true;
        }
    return false;
}

}  // namespace

int appendAreaRect(KeisenArea* area, int x0, int y0, int x1, int y1) {
    // The new pointer is held locally first, so that after a failed call the area still owns its
    // old list and rectCount still matches it.
    auto* r = static_cast<int32_t*>(
        tracked_realloc(area->rects, sizeof(int32_t) * 4 * static_cast<size_t>(area->rectCount + 1), kDriverUnit, __LINE__));
    if (!r) return 1;
    area->rects = r;
    int32_t* q = r + 4 * area->rectCount++;
    q[0] = x0, q[1] = y0, q[2] = x1, q[3] = y1;
    return 0;
}

void freeKeisenArea(KeisenArea* area) {
    if (!area) return;
    tracked_free(area->rects, kDriverUnit, __LINE__);
    *area = KeisenArea{};
}

int makeAreaFromBox(const HrRect* r, KeisenArea* a, int width, int height) {
    // The sides are inclusive. A left side of 10 gives x0 = 9, and a right side of 90 on a page
    // 100 wide gives x1 = 91; a box at the page edge stays at column 0 or width - 1.
    a->x0 = std::max(r->left - 1, 0);
    a->y0 = std::max(r->top - 1, 0);
    a->x1 = std::min(r->right + 1, width - 1);
    a->y1 = std::min(r->bottom + 1, height - 1);
    // The strips are appended in the order top, bottom, left, right. Each spans the full width or
    // height of the page, so they overlap in the corners, and the area's own lines y0, y1, x0 and
    // x1 belong to them. After a failure the strips already appended stay in the area until
    // freeKeisenArea.
    if (appendAreaRect(a, 0, 0, width - 1, a->y0) || appendAreaRect(a, 0, a->y1, width - 1, height - 1) ||
        appendAreaRect(a, 0, 0, a->x0, height - 1) || appendAreaRect(a, a->x1, 0, width - 1, height - 1))
        return 1;
    a->topCount = a->bottomCount = a->leftCount = a->rightCount = 1;
    return 0;
}

namespace {

// White stretches along one side of the box: positions whose band (the box
// line +-3) holds no black pixel, recorded when longer than the limit.
int ScanBand(const HrImageInfo* info, KeisenArea* area, int line, bool rows, int limit, int* sideCount) {
    const int across = rows ? info->height : info->width, along = rows ? info->width : info->height;
    const int b0 = std::max(0, line - 3), b1 = std::min(across - 1, line + 3);
    int start = -1;
    const auto record = [&](int from, int to) -> int {
        // A stretch of exactly limit positions is neither counted nor appended; it must be longer.
        if (to - from + 1 <= limit) return 0;
        ++*sideCount;
        return rows ? appendAreaRect(area, from, b0, to, b1) : appendAreaRect(area, b0, from, b1, to);
    };
    for (int pos = 0; pos < along; ++pos) {
        // One position is tested at a time: column pos over rows b0..b1 for a row band, row pos
        // over columns b0..b1 for a column band. The arguments are already swapped here, which is
        // why the last one is true in both cases.
        const bool white = !BandHasBlack(info, rows ? b0 : pos, rows ? b1 : pos, rows ? pos : b0, rows ? pos : b1, true);
        if (white) {
            if (start < 0) start = pos;
        } else if (start >= 0) {
            if (start == 0)
                if (record(start, pos - 1)) return 1;
            start = -1;
        }
    }
    if (start >= 0)
        if (record(start, along - 1)) return 1;
    return 0;
}

}  // namespace

int scanRowBand(const HrImageInfo* info, KeisenArea* area, int row, int limit) {
    // The half of the page picks the counter: at height 100, row 49 counts for the top and row 50
    // for the bottom.
    return ScanBand(info, area, row, true, limit, row < info->height / 2 ? &area->topCount : &area->bottomCount);
}

int scanColumnBand(const HrImageInfo* info, KeisenArea* area, int column, int limit) {
    return ScanBand(info, area, column, false, limit, column < info->width / 2 ? &area->leftCount : &area->rightCount);
}

int makeAreaFromBorders(const HrImageInfo* info, KeisenArea* a, const KeisenParam* p) {
    const int W = info->width, H = info->height, gs = info->grayStride;
    const auto rowBlack = [&](int y) { return BandHasBlack(info, y, y, 0, W - 1, true); };
    const auto colBlack = [&](int x) { return BandHasBlack(info, 0, H - 1, x, x, true); };
    const auto rowGrey = [&](int y) {
        // One pixel that is not pure white is enough, so this test also reacts to faint marks that
        // the binarised page may not show.
        for (int x = 0; x < W; ++x)
            if (info->grayImage[static_cast<size_t>(gs) * y + x] != 255) return true;
        return false;
    };
    const auto colGrey = [&](int x) {
        for (int y = 0; y < H; ++y)
            if (info->grayImage[static_cast<size_t>(gs) * y + x] != 255) return true;
        return false;
    };
    // The outermost row (column) of each side within its border zone.
    const auto outer = [](int from, int to, int step, auto test) {
        // The stop value is exclusive and the loop ends only on equality, so step must lead from
        // `from` to `to`. -1 means that no line of the zone passed the test.
        for (int i = from; i != to; i += step)
            if (test(i)) return i;
        return -1;
    };
    // The min and max keep the zones inside a page that is smaller than they are.
    const int bTop = outer(0, std::min(91, H), 1, rowBlack), gTop = outer(0, std::min(91, H), 1, rowGrey);
    const int bBottom = outer(H - 1, std::max(H - 91, -1), -1, rowBlack), gBottom = outer(H - 1, std::max(H - 91, -1), -1, rowGrey);
    const int bLeft = outer(0, std::min(91, W), 1, colBlack), gLeft = outer(0, std::min(91, W), 1, colGrey);
    const int bRight = outer(W - 1, std::max(W - 91, -1), -1, colBlack), gRight = outer(W - 1, std::max(W - 91, -1), -1, colGrey);
    // The grey border sets the box; a side with no grey in its zone falls back to the page edge.
    a->x0 = gLeft >= 0 ? gLeft : 0;
    a->y0 = gTop >= 0 ? gTop : 0;
    a->x1 = gRight >= 0 ? gRight : W - 1;
    a->y1 = gBottom >= 0 ? gBottom : H - 1;
    // On a page 2000 wide, a white stretch along a row must be longer than 1000 columns, or than
    // longLineLen where that is larger.
    const int rowLimit = std::max(W / 2, p->longLineLen), colLimit = std::max(H / 2, p->longLineLen);
    if (scanRowBand(info, a, a->y0, rowLimit) || scanRowBand(info, a, a->y1, rowLimit) ||
        scanColumnBand(info, a, a->x0, colLimit) || scanColumnBand(info, a, a->x1, colLimit))
        return 1;
    // A grey border outside the black border: a band of it, 5 pixels each way.
    if (gTop >= 0 && (bTop < 0 || gTop < bTop)) {
        // The band ends at least 5 rows before the black border. With gTop 2 and bTop 10 it covers
        // rows 0 to 5, the smaller of 7 and 5; with no black row in the zone it would cover rows 0
        // to 7.
        const int y1 = bTop >= 0 ? std::min(gTop + 5, bTop - 5) : gTop + 5;
        if (y1 >= std::max(0, gTop - 5) && appendAreaRect(a, 0, std::max(0, gTop - 5), W - 1, y1)) return 1;
        ++a->topCount;
    }
    if (gBottom >= 0 && (bBottom < 0 || gBottom > bBottom)) {
        const int y0 = bBottom >= 0 ? std::max(gBottom - 5, bBottom + 5) : gBottom - 5;
        if (y0 <= std::min(H - 1, gBottom + 5) && appendAreaRect(a, 0, y0, W - 1, std::min(H - 1, gBottom + 5))) return 1;
        ++a->bottomCount;
    }
    if (gLeft >= 0 && (bLeft < 0 || gLeft < bLeft)) {
        const int x1 = bLeft >= 0 ? std::min(gLeft + 5, bLeft - 5) : gLeft + 5;
        if (x1 >= std::max(0, gLeft - 5) && appendAreaRect(a, std::max(0, gLeft - 5), 0, x1, H - 1)) return 1;
        ++a->leftCount;
    }
    if (gRight >= 0 && (bRight < 0 || gRight > bRight)) {
        const int x0 = bRight >= 0 ? std::max(gRight - 5, bRight + 5) : gRight - 5;
        if (x0 <= std::min(W - 1, gRight + 5) && appendAreaRect(a, x0, 0, std::min(W - 1, gRight + 5), H - 1)) return 1;
        ++a->rightCount;
    }
    return 0;
}

int ExtractKeisen(const HrImageInfo* info, int* hCount, KeisenLine** hLines, int* vCount, KeisenLine** vLines) {
    if (!info || !hCount || !hLines || !vCount || !vLines || !info->workBase) return 2;
    // Only the struct is copied. The pixel planes are still the caller's until colourImage and
    // grayImage are redirected below.
    HrImageInfo copy = *info;
    DriverWork w;
    const size_t colourSize = static_cast<size_t>(copy.colourStride) * copy.height;
    const size_t greySize = static_cast<size_t>(copy.grayStride) * copy.height;
    // One zeroed block holds four planes: the erased colours, the eraser's second colour plane,
    // the line flags and the new grey. The sizes come from the strides, so row padding is
    // included.
    w.block = static_cast<uint8_t*>(tracked_calloc(2 * colourSize + 2 * greySize, 1, kDriverUnit, __LINE__));
    if (!w.block) return 1;
    uint8_t* colourCopy = w.block;
    uint8_t* lineFlags = w.block + 2 * colourSize;  // after the eraser's second colour plane
    uint8_t* greyCopy = lineFlags + greySize;
    KeisenParam param;
    initKeisenParam(&copy, &param);
    const HrRect rect{copy.left, copy.top, copy.right, copy.bottom};
    if (makeAreaFromBox(&rect, &w.area, copy.width, copy.height)) return 1;
    std::memcpy(colourCopy, info->colourImage, colourSize);
    if (const int rc = EkEraseChar(info, colourCopy, &w.charLabels, &w.lineLabels, lineFlags, &param)) return rc;
    for (int y = 0; y < copy.height; ++y) {
        const uint8_t* c = colourCopy + static_cast<size_t>(copy.colourStride) * y;
        uint8_t* g = greyCopy + static_cast<size_t>(copy.grayStride) * y;
        // The weights for blue, green and red add up to 1024 and 512 rounds the shift, so white
        // stays exactly 255; pure red gives 76. This has to follow the erasing, because it reads
        // the erased colours.
        for (int x = 0; x < copy.width; ++x)
            g[x] = static_cast<uint8_t>((117 * c[3 * x] + 601 * c[3 * x + 1] + 306 * c[3 * x + 2] + 512) >> 10);
    }
    // From here on the stages see the page without its characters, since they are given the copy
    // and not info.
    copy.colourImage = colourCopy;
    copy.grayImage = greyCopy;
    if (const int rc = extractTensen(&copy, &w.lineLabels, hCount, hLines, vCount, vLines, &w.area, lineFlags, &param))
        return rc;
    if (const int rc = extractKeisenCandidates(&copy, &w.charLabels, &w.hCand, &w.vCand, *hLines, *hCount, *vLines,
                                               *vCount, &param, &w.area, lineFlags))
        return rc;
    // With no candidates in one of the directions, the lists keep what the dotted-line stage left
    // in them, neither merged nor clipped, because makeKeisenLines is not reached.
    if (w.hCand.count == 0 || w.vCand.count == 0) return 0;
    // The cell-line lists only borrow the candidate maps, which live in w until the driver
    // returns.
    w.hCells.candidates = &w.hCand;
    w.vCells.candidates = &w.vCand;
    if (const int rc = makeCellLines(&copy, &w.hCells, &w.vCells, &w.area, &param)) return rc;
    // The cell lines are appended to the lists that already hold the dotted lines, so the merge
    // compares both sorts with each other.
    if (const int rc = makeKeisenLines(&w.hCells, &w.vCells, hCount, hLines, vCount, vLines, &rect, &param)) return rc;
    // Pseudo lines come last and so take no part in the merge or the clipping.
    return addPseudoLines(*hCount, *hLines, vCount, vLines, &w.area, &param);
}
