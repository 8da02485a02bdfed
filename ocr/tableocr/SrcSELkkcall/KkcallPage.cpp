/*
 * Drives a page from its bitmap to table records. RunPage, shared by both entry points, labels a
 * working copy, pulls the dotted lines out of it, relabels the cleaned and possibly reduced image,
 * builds the nesting tables and passes them to SEL_fr_hyou_hocr; PlaceLines then puts the lines at
 * their numbered positions. Working blocks hang on one Blocks object, while the overlap lists and
 * nest regions are freed by hand. Tuning sets and page globals are set along the way, so the order
 * of the steps matters.
 */
#include "ocr/tableocr/SrcSELkkcall/KkcallPage.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/TrackedBlocks.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/LineUpkeep.h"
#include "ocr/tableocr/SrcCmn/NestLabels.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/SrcCmn/TensenLines.h"
#include "ocr/tableocr/SrcSELkkcall/FrameExtractHocr.h"
#include "ocr/tableocr/SrcSELkkcall/FreeHyou.h"
#include "ocr/tableocr/SrcSELkkcall/HocrCells.h"
#include "ocr/tableocr/colour/TuningSets.h"
#include "ocr/tableocr/gen1/PageReduce.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <algorithm>
#include <cstring>

int S_StretchImg_hocr(const TablePageDesc* request, int* width, int* height, uint8_t** bits, int* resolution,
                      int* factor, int target) {
    const int R = request->resolution;
    int f = 1;
    // Doubles f while the next halving still reaches target. At 300 dpi and target 100, 300 / 2 =
    // 150 passes and 300 / 4 = 75 does not, so f is 2; at 400 dpi it is 4.
    if (target > 0 && target < R)
        while (R / (2 * f) >= target) f *= 2;
    if (f <= 8) {
        int wanted = f;
        if (const int rc = S_MakeReduceImage(request, width, height, bits, resolution, &wanted)) return rc;
        *resolution = R / f;
        *factor = f;
        return 0;
    }
    // Beyond the drawn factors the reduced page stays white.
    int g = 0;
    while ((1 << g) < f) ++g;
    // f is a power of two here, so shifting by g divides by it, with width and height rounded up.
    // For f = 16 and 100 row bytes, 815 >> 4 is 50 pixels, which take 7 bytes and give a width of
    // 56.
    const int outBytes = (((f + 8 * request->rowBytes - 1) >> g) + 7) / 8;
    const int outH = (request->height + f - 1) >> g;
    auto* out = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(outBytes) * outH + 1, 1));
    if (!out) return 10;
    *width = outBytes * 8;
    *height = outH;
    *bits = out;
    *resolution = R >> g;
    *factor = f;
    return 0;
}

int most_freq_histogram(const LblRect* labels, int count, uint16_t** histogram, int* maxSize, int* maxCount,
                        int direction) {
    const auto size = [&](const LblRect& l) { return direction == 1 ? l.y2 - l.y1 + 1 : l.x2 - l.x1 + 1; };
    bool anyLarge = false;
    for (int k = 1; k <= count && !anyLarge; ++k) anyLarge = size(labels[k]) > 7;
    // Once one size exceeds 7, the smaller ones are left out: sizes 3, 9 and 12 leave only 9 and
    // 12 in the histogram, while 3 and 5 alone are both kept.
    const int floor = anyLarge ? 8 : 0;
    int top = 0;
    for (int k = 1; k <= count; ++k)
        if (const int s = size(labels[k]); s >= floor) top = std::max(top, s);
    auto* h = static_cast<uint16_t*>(OCR_CALLOC(static_cast<size_t>(top) + 1, sizeof(uint16_t)));
    if (!h) return 10;
    int best = 0;
    for (int k = 1; k <= count; ++k) {
        const int s = size(labels[k]);
        if (s < floor) continue;
        // The bin sticks at 0xFFFF; wrapping to 0 would make the most common size look absent.
        if (h[s] < 0xFFFF) ++h[s];
        best = std::max<int>(best, h[s]);
    }
    *histogram = h;
    *maxSize = top;
    *maxCount = best;
    return 0;
}

int most_freq_size(const uint16_t* H, int E, int M, int* peakStart, int* peakEnd, int* status) {
    if (status) *status = 0;
    // No size occurs twice, so the largest one is taken. An empty histogram has E = 0 and gives 0,
    // which RunPage turns into an error.
    if (M <= 1) {
        *peakStart = *peakEnd = E;
        return E;
    }
    int b = E;
    if (E >= 10) {
        b = 10;
        for (int s = 10; s <= E; ++s)
            if (H[s] > H[b]) b = s;
    }
    // r(k): the largest size whose count reaches level k (r(0) = E).
    const auto level = [&](int k) {
        if (k == 0) return E;
        for (int s = E; s >= 0; --s)
            if (H[s] >= k) return s;
        return 0;
    };
    // Looks for the steepest right flank: levels that follow each other while the largest size
    // moves by at most 1 form a run. With one component of size 30 and six of size 20, level 1 is
    // 30 and levels 2 to 5 are 20, so the longer run starts at 20 and the outlier at 30 is passed
    // over.
    int bestLen = 0, bestStart = E, runLen = 1, runStart = E;
    for (int k = 0; k + 1 < M && level(k) > 9; ++k) {
        const int a = level(k), next = level(k + 1);
        if (a - next > 1) {
            if (runLen > bestLen) bestLen = runLen, bestStart = runStart;
            runLen = 1;
            runStart = next;
        } else {
            ++runLen;
        }
    }
    if (runLen > bestLen) bestLen = runLen, bestStart = runStart;
    if (bestLen > 1) b = std::min(bestStart, E);
    // Climbs left from the flank while counts do not fall, stopping at 10, so start ends on the
    // crest and is the smallest size of it.
    int start = b;
    while (start - 1 >= 10 && H[start - 1] >= H[start]) --start;
    *peakStart = start;
    *peakEnd = b;
    int result = start;
    for (int s = start; s <= b; ++s)
        if (H[s] > H[result]) result = s;
    return result;
}

void SEL_kkcall_free(KkPageResult* result) {
    S_FreeHYOU(result->tables, result->tableCount);
    result->tables = nullptr;
    result->tableCount = 0;
}

// Releases what hangs on the table records but not the records themselves. The counts keep their
// values, so a null pointer is what marks an array as gone.
void free_kkhyou_lines(KkPageResult* result) {
    const int n = result->tableCount > 0 ? result->tableCount : (result->tables ? 1 : 0);
    for (int t = 0; t < n; ++t) {
        HyouWork& h = result->tables[t];
        for (SegmtInf** segs : {&h.hSegs, &h.vSegs}) {
            const int count = segs == &h.hSegs ? h.hSegCount : h.vSegCount;
            for (int i = 0; *segs && i < count; ++i) {
                OCR_FREE((*segs)[i].pieces);
                (*segs)[i].pieces = nullptr;
            }
            OCR_FREE(*segs);
            *segs = nullptr;
        }
        if (h.cells) {
            OCR_FREE(h.cells);
            h.cells = nullptr;
        }
    }
}

namespace {

// The driver's blocks, released together.
using Blocks = tableocr::TrackedBlocks<40>;

int ResolutionClass(int r) {
    if (r <= 100) return 100;
    if (r <= 200) return 200;
    if (r <= 300) return 300;
    if (r <= 400) return 400;
    return 600;
}

// Labels the whole page into a new exact-size table; the count, -1 on failure.
int LabelPage(Blocks& b, const uint8_t* page, int width, int height, int rowBytes, LblRect** out) {
    void* work = b.Malloc<uint8_t>(kLabelWorkBytes);  // the labeller's, not cleared
    auto* boxes = b.Calloc<LblRect>(kPageLabelCapacity);
    auto* rows = b.Calloc<int32_t>(static_cast<size_t>(rowBytes) * 64 / 4 + 16);
    if (!work || !boxes || !rows) return -1;
    int count = 0;
    LblRect* list = boxes;
    const int n = lbefs_xy2_label(page, rows, work, width, 0, 0, width - 1, height - 1, &count, &list);
    b.Release(work);
    b.Release(rows);
    if (n < 0) return -1;
    *out = b.Shrink(boxes, static_cast<size_t>(n) + 1);
    return *out ? n : -1;
}

// Moves every line of each table to the position its number gives.
int PlaceLines(KkPageResult* result) {
    // A lone record reported with tableCount 0 is not visited: its lines stay in list order and
    // its cells are not added.
    for (int t = 0; t < result->tableCount; ++t) {
        HyouWork& h = result->tables[t];
        result->cellTotal += h.cellCount;
        for (int dir = 0; dir < 2; ++dir) {
            SegmtInf*& segs = dir == 0 ? h.hSegs : h.vSegs;
            int32_t& count = dir == 0 ? h.hSegCount : h.vSegCount;
            if (!segs || count <= 0) continue;
            int top = -1;
            for (int i = 0; i < count; ++i) top = std::max(top, segs[i].index);
            auto* placed = static_cast<SegmtInf*>(OCR_CALLOC(static_cast<size_t>(top) + 1, sizeof(SegmtInf)));
            if (!placed) return 10;
            for (int i = 0; i < count; ++i)
                if (segs[i].index >= 0) placed[segs[i].index] = segs[i];
            // Only the old array goes: the struct copies took over the pieces pointers.
            OCR_FREE(segs);
            segs = placed;
            count = top + 1;
        }
    }
    return 0;
}

// Runs the steps for both drivers. The result is emptied first, so an early return hands back no
// tables; characterSize is written only once the nesting tables are built.
uint16_t RunPage(const KkPageRequest* request, KkPageResult* result, int32_t* characterSize, bool noLine) {
    result->tables = nullptr;
    result->tableCount = 0;
    result->cellTotal = 0;
    const int r0 = request->resolution;
    if (select_tuning_set(ResolutionClass(r0))) return 20;
    // A nonzero result from sel_mode_setup ends the run with code 0 and no tables, so callers must
    // look at tables as well as the code.
    if (!noLine && sel_mode_setup(1)) return 0;
    Blocks b;
    TablePageDesc desc{};
    desc.width = static_cast<int16_t>(request->width);
    desc.height = static_cast<int16_t>(request->height);
    desc.rowBytes = static_cast<int16_t>(request->rowBytes);
    desc.resolution = request->resolution;
    desc.pixels = request->bits;
    int W = 0, H = 0, r = 0, f = 1;
    uint8_t* page = nullptr;
    // With the page's own resolution as target the factor stays 1: this makes a working copy, so
    // erasing dotted lines leaves request->bits intact.
    if (S_StretchImg_hocr(&desc, &W, &H, &page, &r, &f, r0)) return 40;
    b.Adopt(page);
    const int rowBytes = W / 8;
    // Labels, then the dotted lines taken out of the page and the labels.
    LblRect* labels = nullptr;
    int n = LabelPage(b, page, W, H, rowBytes, &labels);
    if (n < 0) return 30;
    const size_t slots = static_cast<size_t>(n) + 1;
    auto* indices = b.Calloc<int32_t>(slots);
    auto* work1 = b.Calloc<int32_t>(slots);
    auto* work2 = b.Calloc<int32_t>(slots);
    auto* used = b.Calloc<uint8_t>(slots);
    auto* tate = b.Calloc<TateTensen>(slots);
    auto* yoko = b.Calloc<YokoTensen>(slots);
    auto* tateSides = b.Calloc<uint8_t>(slots);
    auto* yokoSides = b.Calloc<uint8_t>(slots);
    auto* tateRanges = b.Calloc<int32_t>(2 * slots);
    auto* yokoRanges = b.Calloc<int32_t>(2 * slots);
    auto* dotBoxes = b.Calloc<int16_t>(4 * slots);
    if (!indices || !work1 || !work2 || !used || !tate || !yoko || !tateSides || !yokoSides || !tateRanges ||
        !yokoRanges || !dotBoxes)
        return 30;
    int tateDots = 0, yokoDots = 0;
    int tateCount = make_tate_tensen(labels, n, indices, work1, work2, used, tate, 0, tateSides, &tateDots, dotBoxes,
                                     tateRanges);
    erase_labels(labels, 0, indices, tateDots, page, rowBytes);
    // The dots taken by vertical lines leave the label table before the horizontal search, so one
    // dot cannot serve two lines.
    n = lbl_remove_labels(labels, n, indices, tateDots);
    int yokoCount = make_yoko_tensen(labels, n, indices, work1, work2, used, yoko, tateDots, yokoSides, &yokoDots,
                                     dotBoxes, yokoRanges);
    erase_labels(labels, 0, indices, yokoDots, page, rowBytes);
    b.Release(labels);
    for (void* done : {static_cast<void*>(indices), static_cast<void*>(work1), static_cast<void*>(work2),
                       static_cast<void*>(used)})
        b.Release(done);
    // The word is read here and later overwritten with the working resolution, so a caller reusing
    // the request has to set it again.
    if (select_tuning_set(request->resolutionWord && *request->resolutionWord == 200 ? 200 : 100)) return 20;
    // The no-line driver works on the page reduced toward 100 dpi.
    uint8_t* image = page;
    int iw = W, ih = H, ir = r, scale = f;
    if (noLine) {
        TablePageDesc cleaned{};
        cleaned.width = static_cast<int16_t>(W);
        cleaned.height = static_cast<int16_t>(H);
        cleaned.rowBytes = static_cast<int16_t>(rowBytes);
        cleaned.resolution = static_cast<int16_t>(r);
        cleaned.pixels = page;
        uint8_t* reduced = nullptr;
        if (S_StretchImg_hocr(&cleaned, &iw, &ih, &reduced, &ir, &scale, 100)) return 40;
        b.Adopt(reduced);
        image = reduced;
    }
    // The dotted lines were measured on the full page; they are brought to the scale of image
    // before the overlap tests, which take its resolution ir.
    scale_down_tate_in(tateCount, tate, scale);
    scale_down_yoko_in(yokoCount, yoko, scale);
    scale_down_boxes(tateDots + yokoDots, reinterpret_cast<uint16_t*>(dotBoxes), scale);
    drop_overlapping_vlines(&tateCount, tate, tateSides, tateRanges, ir);
    drop_overlapping_hlines(&yokoCount, yoko, yokoSides, yokoRanges, ir);
    n = LabelPage(b, image, iw, ih, iw / 8, &labels);
    if (n < 0) return 30;
    for (int k = 1; k <= n; ++k) labels[k].attr = 0;
    const auto shrink = [&](auto*& block, size_t count) {
        auto* fresh = b.Shrink(block, count);
        if (fresh) block = fresh;
        return fresh != nullptr;
    };
    if (!shrink(tate, static_cast<size_t>(tateCount) + 1) || !shrink(yoko, static_cast<size_t>(yokoCount) + 1) ||
        !shrink(dotBoxes, 4 * static_cast<size_t>(tateDots + yokoDots) + 4))
        return 30;
    // The nesting tables.
    const size_t m = static_cast<size_t>(n) + 1;
    auto* info = b.Calloc<LblInfo>(m);
    auto* overlap = b.Calloc<LblOverlap>(m);
    auto* solo = b.Calloc<LblSolo>(m);
    auto* nest = b.Calloc<LblNest>(m);
    auto* mapBuf = b.Calloc<int32_t>(kLblMapEntries);
    auto* rowBuf = b.Calloc<int32_t>(kLblRowEntries);
    // The labellers write these before reading them: not cleared.
    void* labelWork = b.Malloc<uint8_t>(kLabelWorkBytes);
    auto* workBoxes = b.Malloc<LblRect>(kLblWorkBoxes);
    auto* regions = b.Calloc<LblRegion>(kLblRegionEntries);
    auto* cross = b.Calloc<int32_t>(m);
    auto* inside = b.Calloc<int32_t>(m);
    auto* sortIndex = b.Calloc<int32_t>(m);
    auto* sortArea = b.Calloc<int32_t>(m);
    if (!info || !overlap || !solo || !nest || !mapBuf || !rowBuf || !labelWork || !workBoxes || !regions || !cross ||
        !inside || !sortIndex || !sortArea)
        return 10;
    // Lent to lbl_label through globals for this one call and reset before the arrays are
    // released, so no dangling pointer remains.
    g_lblSortIndex = sortIndex;
    g_lblArea = sortArea;
    int soloCount = 0, nestCount = 0;
    const int nestRc = lbl_label(image, nullptr, mapBuf, rowBuf, labelWork, iw, ih, n, &labels, &workBoxes, info,
                                 overlap, solo, nest, regions, cross, inside, &soloCount, &nestCount);
    g_lblSortIndex = g_lblArea = nullptr;
    // The lists inside overlap are separate allocations and must go before overlap itself, also
    // when lbl_label failed.
    for (size_t i = 0; i < m; ++i) OCR_FREE(overlap[i].list);
    for (void* done : {static_cast<void*>(overlap), static_cast<void*>(mapBuf), static_cast<void*>(rowBuf), labelWork,
                       static_cast<void*>(workBoxes), static_cast<void*>(regions), static_cast<void*>(cross),
                       static_cast<void*>(inside), static_cast<void*>(sortIndex), static_cast<void*>(sortArea)})
        b.Release(done);
    const auto freeNests = [&] {
        // The regions are still needed by the extraction, so each return up to that point has to
        // call this itself.
        for (int i = 0; i < nestCount; ++i) OCR_FREE(nest[i].regions);
    };
    if (nestRc) {
        freeNests();
        return 10;
    }
    // The most frequent component height and width.
    characterSize[0] = characterSize[1] = 0;
    if (!noLine) {
        // dir 0 measures heights and dir 1 widths. An empty page gives size 0 and so ends with
        // code 10 here, while the no-line driver goes on.
        for (int dir = 0; dir < 2; ++dir) {
            uint16_t* histogram = nullptr;
            int maxSize = 0, maxCount = 0, start = 0, end = 0, status = 0;
            if (most_freq_histogram(labels, n, &histogram, &maxSize, &maxCount, dir == 0 ? 1 : 0)) {
                freeNests();
                return 10;
            }
            const int size = most_freq_size(histogram, maxSize, maxCount, &start, &end, &status);
            OCR_FREE(histogram);
            if (size == 0) {
                freeNests();
                return 10;
            }
            characterSize[dir] = size * scale;
        }
    }
    // The page values of the frame extraction.
    TablePageGlobals& g = g_tablePage;
    g.stretch = scale;
    g.fullWidth = W;
    g.fullHeight = H;
    g.fullResolution = r;
    g.labelWidth = iw;
    g.labelHeight = ih;
    g.labelResolution = ir;
    if (request->resolutionWord) *request->resolutionWord = ir;
    if (request->factor) *request->factor = scale;
    const LabelRunTables runTables{info, nest, solo, soloCount, nestCount};
    DottedLists dotted;
    dotted.tate = tate, dotted.yoko = yoko;
    dotted.tateSides = tateSides, dotted.yokoSides = yokoSides;
    dotted.tateCount = tateCount, dotted.yokoCount = yokoCount;
    dotted.boxes = reinterpret_cast<const DotBox*>(dotBoxes);
    dotted.tateRanges = tateRanges, dotted.yokoRanges = yokoRanges;
    int count = n;
    const int rc = SEL_fr_hyou_hocr(request->bits, page, &count, labels, (iw + 7) / 8 * 8, runTables, dotted, ir, iw,
                                    ih, &result->tables, &result->tableCount, noLine ? 1 : 0, 0);
    // Freed before rc is looked at, so success and failure both release them; runTables is stale
    // from here.
    freeNests();
    // A failed page labelling inside the extraction is a labelling failure.
    if (rc) return static_cast<uint16_t>(rc < 0 ? 30 : rc);
    if (PlaceLines(result)) {
        // PlaceLines may have stopped halfway, but each table still holds either its old or its
        // new array, so the whole tree can be released.
        SEL_kkcall_free(result);
        result->cellTotal = 0;
        return 10;
    }
    return 0;
}

}  // namespace

uint16_t SEL_kkcall_page(const KkPageRequest* request, KkPageResult* result, int32_t* characterSize) {
    return RunPage(request, result, characterSize, false);
}

// Unlike the other driver it skips sel_mode_setup, reduces the image toward 100 dpi and leaves
// both character sizes at 0.
uint16_t SEL_kkcall_noline_page(const KkPageRequest* request, KkPageResult* result, int32_t* characterSize) {
    return RunPage(request, result, characterSize, true);
}
