#include "ocr/tableocr/gen1/FrameExtract.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/KeptBlocks.h"
#include "ocr/tableocr/SrcCmn/TrackedBlocks.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/FrameInfo.h"
#include "ocr/tableocr/SrcCmn/FrameWalk.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/LabelTools.h"
#include "ocr/tableocr/SrcCmn/LineEnds.h"
#include "ocr/tableocr/SrcCmn/LineUpkeep.h"
#include "ocr/tableocr/SrcCmn/RunExtract.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/SrcSELkkcall/FreeHyou.h"
#include "ocr/tableocr/gen1/CellBorders.h"
#include "ocr/tableocr/gen1/CellDiagonals.h"
#include "ocr/tableocr/gen1/DottedMembers.h"
#include "ocr/tableocr/gen1/LineMeasure.h"
#include "ocr/tableocr/gen1/LineMerge.h"
#include "ocr/tableocr/gen1/LineRefine.h"
#include "ocr/tableocr/gen1/NoiseRemoval.h"
#include "ocr/tableocr/gen1/RuledMasks.h"
#include "ocr/tableocr/gen1/TableOutput.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int kMaxMembers = 100;
constexpr size_t kCellLabelWords = 3145728;

using Block = tableocr::TrackedBlock;

// The per-call work arrays of the extraction.
struct Work {
    Block rowBlock, noiseFreeBlock, yokoRunBlock, tateRunBlock, yokoBlock, tateBlock, cellBlock,
        memberBlock, hmaskBlock, vmaskBlock, candBlock, s1Block, s2Block, profileBlock, fitBlock, fitUseBlock,
        walkBlock;
    int32_t* cellLabel = nullptr;
    int32_t* rowBuffer = nullptr;
    uint8_t* noiseFree = nullptr;
    YokoRun* yokoRuns = nullptr;
    TateRun* tateRuns = nullptr;
    YokoLine* yoko = nullptr;
    TateLine* tate = nullptr;
    CellWork* cells = nullptr;
    int* members = nullptr;
    uint8_t *hmask = nullptr, *vmask = nullptr, *cand = nullptr, *s1 = nullptr, *s2 = nullptr;
    int32_t* profile = nullptr;
    DotFit* fits = nullptr;  // the fits of a candidate's dotted lines, in the order added
    bool* fitUse = nullptr;  // which of them share one slope
    int32_t* walkMarks = nullptr;  // each line's walk state and frame role before a band is taken
    size_t pageBytes = 0, profileWords = 0;
};

uint32_t Pack(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

// Appends a cleared work table; false without memory.
bool AppendTable(HyouWork** tables, int* count) {
    auto* grown = static_cast<HyouWork*>(OCR_CALLOC(static_cast<size_t>(*count) + 1, sizeof(HyouWork)));
    if (!grown) return false;
    if (*tables) std::memcpy(grown, *tables, sizeof(HyouWork) * static_cast<size_t>(*count));
    OCR_FREE(*tables);
    *tables = grown;
    ++*count;
    return true;
}

// The slope ratio from the line-end sums: the rise from the right end to
// the left end per column.
float Slope(int length, int rise) { return length > 0 ? static_cast<float>(rise) / static_cast<float>(length) : 0.0f; }

}  // namespace

int tbl_filter_segments(YokoLine* yoko, int yokoCount, TateLine* tate, int tateCount, HyouWork* table, int mode,
                        bool boxRows) {
    auto* hOut = static_cast<SegmtInf*>(OCR_CALLOC(static_cast<size_t>(yokoCount) + 1, sizeof(SegmtInf)));
    auto* vOut = static_cast<SegmtInf*>(OCR_CALLOC(static_cast<size_t>(tateCount) + 1, sizeof(SegmtInf)));
    if (!hOut || !vOut) {
        OCR_FREE(hOut);
        OCR_FREE(vOut);
        return 10;
    }
    // One direction: keep(l) after the marks, write(rec, l, index) the line's words.
    const auto filter = [mode](auto* lines, int count, SegmtInf* segs, int segCount, SegmtInf* out, bool diagonal,
                               auto write) {
        int read = 0, kept = 0;
        for (int i = 0; i < count; ++i) {
            auto& l = lines[i];
            // The lines-only reading keeps every line but those that the
            // segment output left out (deletion mark -1 still: a piece
            // lying along a kept line, OutSegmt).
            if (mode == 1 && l.deleted != -1) l.state = 1, l.deleted = 0;
            if (diagonal && l.kind == 3 && g_tableMode.keepDiagonal) l.state = 1, l.deleted = 0;
            if (l.state == 1 && l.deleted != -1) {
                if (read < segCount) {
                    out[kept] = segs[read];
                    segs[read].pieces = nullptr;
                }
                write(out[kept], l, i);
                ++kept;
                ++read;
            } else if (l.link == 0) {
                if (read < segCount) {
                    OCR_FREE(segs[read].pieces);
                    segs[read] = SegmtInf{};
                }
                ++read;
            }
        }
        return kept;
    };
    const int hKept = filter(yoko, yokoCount, table->hSegs, table->hSegCount, hOut, true,
                             [boxRows](SegmtInf& s, const YokoLine& l, int i) {
                                 const bool ends = !boxRows || l.kind == 3;
                                 s.xs = l.xs, s.ys = ends ? l.yStart : l.top;
                                 s.xe = l.xe, s.ye = ends ? l.yEnd : l.bottom;
                                 s.kind = l.kind;
                                 s.valid = 1;
                                 s.index = i;
                                 s.thickness = l.thickness;
                             });
    const int vKept = filter(tate, tateCount, table->vSegs, table->vSegCount, vOut, false,
                             [boxRows](SegmtInf& s, const TateLine& l, int i) {
                                 // The box's columns, or those of the line's two ends.
                                 s.xs = boxRows ? l.left : l.xTop, s.ys = l.top;
                                 s.xe = boxRows ? l.right : l.xBottom, s.ye = l.bottom;
                                 s.kind = l.kind;
                                 s.valid = 1;
                                 s.index = i;
                                 s.thickness = l.thickness;
                             });
    // Release what the walk did not take, then the old lists.
    for (int i = 0; table->hSegs && i < table->hSegCount; ++i) OCR_FREE(table->hSegs[i].pieces);
    for (int i = 0; table->vSegs && i < table->vSegCount; ++i) OCR_FREE(table->vSegs[i].pieces);
    OCR_FREE(table->hSegs);
    OCR_FREE(table->vSegs);
    table->hSegs = table->vSegs = nullptr;
    table->hSegCount = table->vSegCount = 0;
    const auto exact = [](SegmtInf* from, int n, SegmtInf** to, int* count) {
        *to = nullptr;
        *count = 0;
        if (n <= 0) return true;
        *to = static_cast<SegmtInf*>(OCR_MALLOC(sizeof(SegmtInf) * static_cast<size_t>(n)));
        if (!*to) return false;
        std::memcpy(*to, from, sizeof(SegmtInf) * static_cast<size_t>(n));
        *count = n;
        return true;
    };
    bool ok = exact(hOut, hKept, &table->hSegs, &table->hSegCount);
    ok = exact(vOut, vKept, &table->vSegs, &table->vSegCount) && ok;
    if (!ok) {
        for (int i = 0; i < hKept; ++i) OCR_FREE(hOut[i].pieces);
        for (int i = 0; i < vKept; ++i) OCR_FREE(vOut[i].pieces);
        OCR_FREE(table->hSegs);
        OCR_FREE(table->vSegs);
        table->hSegs = table->vSegs = nullptr;
        table->hSegCount = table->vSegCount = 0;
    }
    OCR_FREE(hOut);
    OCR_FREE(vOut);
    return ok ? 0 : 10;
}

namespace {

int PositionOf(const SegmtInf* segs, int count, int index) {
    for (int i = 0; i < count; ++i)
        if (segs[i].index == index) return i;
    return index;
}

}  // namespace

void sel_table_fixup_cells(HyouWork* t) {
    for (int i = 0; t->cells && i < t->cellCount; ++i) {
        CellInf& c = t->cells[i];
        c.leftLine = PositionOf(t->vSegs, t->vSegCount, c.leftLine);
        c.rightLine = PositionOf(t->vSegs, t->vSegCount, c.rightLine);
        c.topLine = PositionOf(t->hSegs, t->hSegCount, c.topLine);
        c.bottomLine = PositionOf(t->hSegs, t->hSegCount, c.bottomLine);
    }
}

void sel_table_fixup_corners(HyouWork* t) {
    for (int i = 0; t->corners && i < t->cornerCount; ++i) {
        CornerInf& c = t->corners[i];
        c.index[0] = PositionOf(t->hSegs, t->hSegCount, c.index[0]);
        c.index[1] = PositionOf(t->hSegs, t->hSegCount, c.index[1]);
        c.index[2] = PositionOf(t->vSegs, t->vSegCount, c.index[2]);
        c.index[3] = PositionOf(t->vSegs, t->vSegCount, c.index[3]);
    }
}

int SEL_fr_hyou(const uint8_t* reference, uint8_t* working, int* labelCount, LblRect* labels, int,
                const LabelRunTables& runTables, const DottedLists& dotted, int r, int width, int height,
                HyouWork** tables, int* tableCount, int mode, int, const int32_t* labelMap,
                const uint8_t* readyNoiseFree, int labelMapFlag) {
    Work w;
    CmnWork cmn{};
    const auto fail = [&](int rc) {
        free_cmn(&cmn);
        S_FreeHYOU(*tables, *tableCount);
        *tables = nullptr;
        *tableCount = 0;
        return rc;
    };
    const int f = g_tablePage.stretch;
    // Set-up: the cell labelling buffers, the page values, the noise-free page.
    // The labellers' work, not cleared: the thread's kept block.
    w.cellLabel = static_cast<int32_t*>(
        tableocr::kept_block(tableocr::KeptSlot::CellLabel, sizeof(int32_t) * kCellLabelWords));
    w.rowBuffer = w.rowBlock.Alloc<int32_t>(static_cast<size_t>((g_tablePage.fullWidth + 7) / 8) * 16 + 16);
    if (!w.cellLabel || !w.rowBuffer) return fail(10);
    g_tablePage.labelWidth = width;
    g_tablePage.labelHeight = height;
    g_tablePage.rectScale = g_tableMode.scaleRects ? f : 1;
    const int s = g_tablePage.rectScale;
    const size_t rowBytes = static_cast<size_t>(width / 8);
    w.pageBytes = rowBytes * static_cast<size_t>(height);
    if (readyNoiseFree) {
        w.noiseFree = w.noiseFreeBlock.Alloc<uint8_t>(w.pageBytes);
        if (!w.noiseFree) return fail(10);
        std::memcpy(w.noiseFree, readyNoiseFree, w.pageBytes);
    } else {
        uint8_t* clean = nullptr;
        if (int rc = DelNoise(working, dotted.tateCount, dotted.yokoCount, dotted.tate, dotted.yoko, &clean, r,
                              w.cellLabel, w.rowBuffer))
            return fail(rc);
        w.noiseFreeBlock.p = clean;
        w.noiseFree = clean;
        g_tablePage.labelWidth = width;
        g_tablePage.labelHeight = height;
    }
    const int T30 = r * 30 / 100, T20 = r * 20 / 100;
    const int dash = std::max(1, static_cast<int>(T30 * 0.07 * 0.25));
    const int dashV = std::max(1, static_cast<int>(T20 * 0.07 * 0.25));
    const int margin = std::max(static_cast<int>(T20 * 0.07), static_cast<int>(T30 * 0.07));
    const int r50 = r / 50, r5 = r * 5 / 100;
    w.yokoRuns = w.yokoRunBlock.Alloc<YokoRun>(kMaxTableRuns + 1);
    w.tateRuns = w.tateRunBlock.Alloc<TateRun>(kMaxTableRuns + 1);
    w.yoko = w.yokoBlock.Alloc<YokoLine>(kMaxTableLines + 1);
    w.tate = w.tateBlock.Alloc<TateLine>(kMaxTableLines + 1);
    w.cells = w.cellBlock.Alloc<CellWork>(kMaxTableCells + 1);
    w.members = w.memberBlock.Alloc<int>(kMaxMembers);
    w.hmask = w.hmaskBlock.Alloc<uint8_t>(w.pageBytes + 8);
    w.vmask = w.vmaskBlock.Alloc<uint8_t>(w.pageBytes + 8);
    w.cand = w.candBlock.Alloc<uint8_t>(w.pageBytes + 8);
    w.s1 = w.s1Block.Alloc<uint8_t>(w.pageBytes + 8);
    w.s2 = w.s2Block.Alloc<uint8_t>(w.pageBytes + 8);
    w.profileWords = static_cast<size_t>(std::max(width, height)) + 8;
    w.profile = w.profileBlock.Alloc<int32_t>(w.profileWords);
    w.fits = w.fitBlock.Alloc<DotFit>(kMaxTableLines + 1);
    w.fitUse = w.fitUseBlock.Alloc<bool>(kMaxTableLines + 1);
    w.walkMarks = w.walkBlock.Alloc<int32_t>(2 * (kMaxTableLines + 1));
    if (!w.fits || !w.fitUse || !w.walkMarks || !w.yokoRuns || !w.tateRuns || !w.yoko || !w.tate || !w.cells ||
        !w.members || !w.hmask || !w.vmask || !w.cand || !w.s1 || !w.s2 || !w.profile)
        return fail(10);
    for (int k = 1; k <= *labelCount; ++k) labels[k].attr = 0;

    const TraceImage img{w.noiseFree, static_cast<int>(rowBytes), height};
    const int fullWidth = g_tablePage.fullWidth;
    bool pageFlag = false;
    int pageCounter = 0;
    MemberPixels source;
    source.info = runTables.info;
    source.nest = runTables.nest;
    source.solo = runTables.solo;
    source.soloCount = runTables.soloCount;
    source.nestCount = runTables.nestCount;
    if (labelMapFlag && labelMap) {
        source.labelMap = labelMap;
        source.mapRowLength = width;
    }
    const auto keepsMargin = [&](const LblRect& l) {
        return l.x1 >= margin && l.y1 >= margin && l.x2 <= width - margin && l.y2 <= height - margin;
    };

    // What the pieces of a dotted rule are joined across: words and the
    // like (no taller than the band length) and the vertical dotted lines.
    Block acrossBlock, rowFitBlock;
    DottedAcross across;
    across.labels = labels, across.labelCount = *labelCount;
    across.tate = dotted.tate, across.tateCount = dotted.tateCount;
    across.heightMax = T20;
    across.work = acrossBlock.Alloc<int>(static_cast<size_t>(*labelCount) + 1);
    DotFit* rowFits = rowFitBlock.Alloc<DotFit>(static_cast<size_t>(dotted.yokoCount) + 1);
    if (!across.work || !rowFits) return fail(10);
    sel_fit_dotted_yoko(dotted.yoko, dotted.yokoCount, dotted.boxes, dotted.yokoRanges, rowFits);
    across.rowFits = rowFits;
    // Added to the label candidates: a grid drawn all in dotted or dashed
    // lines leaves no component large enough once its dots are erased, and
    // its dotted lines reach the line lists only through a candidate, so it
    // gave no table. The box of each grid of the page's dotted lines (lines
    // that cross or meet, enclosing a cell) is a candidate after the labels,
    // with a label's margin and size tests, and only where no table is
    // stored over it already (a solid frame with dotted rules stays as it
    // was). It has no pixels of its own and no members: its lines are the
    // dotted ones the line completion brings in. In both modes: through the
    // lines-only reading (mode 1, the second generation's fallback) such a
    // grid gave no table either.
    Block gridBlock, gridWork, walkedBlock;
    const int gridCapacity = (dotted.yokoCount + dotted.tateCount) / 4;
    LblRect* grids = nullptr;
    int gridCount = 0;
    if (gridCapacity > 0) {
        grids = gridBlock.Alloc<LblRect>(static_cast<size_t>(gridCapacity));
        int* work = gridWork.Alloc<int>(static_cast<size_t>(dotted.yokoCount + dotted.tateCount));
        // Added to the grid boxes: the rows are walked over the words standing
        // on them first, as a candidate's rows are. A row rule broken by a
        // word in the same column on every row left the columns on either
        // side as two groups: the second grid overlapped the first's table
        // and gave none, or a table of one part had its open side completed
        // as a solid line, which the engine takes for no dotted grid (dashed
        // 568 and 247: half the grid or all of it lost).
        YokoLine* walked = walkedBlock.Alloc<YokoLine>(static_cast<size_t>(dotted.yokoCount) + 1);
        if (!grids || !work || !walked) return fail(10);
        sel_walk_dotted_yoko(TableBox{0, 0, width - 1, height - 1}, dotted.yoko, dotted.yokoCount, across, walked);
        gridCount = sel_dotted_grid_boxes(walked, dotted.yokoCount, dotted.tate, dotted.tateCount, work, grids,
                                          gridCapacity);
    }
    const auto overlapsTable = [&](const LblRect& b) {
        for (int t = 0; t < *tableCount; ++t) {
            const uint32_t b0 = (*tables)[t].box0, b1 = (*tables)[t].box1;
            if (b.x1 <= static_cast<int>(b1 & 0xFFFF) && b.x2 >= static_cast<int>(b0 & 0xFFFF) &&
                b.y1 <= static_cast<int>(b1 >> 16) && b.y2 >= static_cast<int>(b0 >> 16))
                return true;
        }
        return false;
    };

    // The lines-only mode stores a table for every label that passes its
    // looser size test, the words in the grid's cells among them: there a
    // grid is skipped only where a stored table holds its middle.
    const auto coversGrid = [&](const LblRect& b) {
        const int mx = (b.x1 + b.x2) / 2, my = (b.y1 + b.y2) / 2;
        for (int t = 0; t < *tableCount; ++t) {
            const uint32_t b0 = (*tables)[t].box0, b1 = (*tables)[t].box1;
            if (mx >= static_cast<int>(b0 & 0xFFFF) && mx <= static_cast<int>(b1 & 0xFFFF) &&
                my >= static_cast<int>(b0 >> 16) && my <= static_cast<int>(b1 >> 16))
                return true;
        }
        return false;
    };
    // The rows of the masks the last candidate may have marked (the masks
    // start cleared); their rows are laid out as the mask steps lay them.
    const size_t maskStride = static_cast<size_t>((width + 7) / 8);
    int maskRowFirst = 0, maskRowLast = -1;
    for (int k = 1; k <= *labelCount + gridCount; ++k) {
        const bool fromDots = k > *labelCount;
        const LblRect cand = fromDots ? grids[k - *labelCount - 1] : labels[k];
        const int cw = cand.x2 - cand.x1 + 1, ch = cand.y2 - cand.y1 + 1;
        if (!keepsMargin(cand)) continue;
        if (fromDots && (mode == 0 ? overlapsTable(cand) : coversGrid(cand))) continue;
        if (mode == 0 ? !(cw > 50 && ch > 25) : !(cw > 50 || ch > 25)) continue;
        g_tablePage.gapTol2 = r50;
        g_tablePage.gapTol = r5;
        // The candidate's own pixels, for the centre test of its members.
        if (fromDots) {
            // No pixels of its own.
        } else if (source.labelMap) {
            sel_copy_label_map_image(labelMap, width, cand, w.cand);
        } else if (!sel_copy_label_image(w.noiseFree, width, runTables.info, runTables.nest, runTables.solo, 0,
                                         runTables.soloCount, runTables.nestCount, w.cand, w.s1, k)) {
            continue;
        }
        const uint32_t c1 = Pack(cand.x1, cand.y1), c2 = Pack(cand.x2, cand.y2);
        int memberCount = 0;
        bool enclosed = false;
        for (int j = 1; j <= *labelCount && memberCount < kMaxMembers; ++j) {
            const LblRect& l = labels[j];
            if (!keepsMargin(l) || l.attr == -1) continue;
            if (l.x1 < cand.x1 && l.y1 < cand.y1 && l.x2 > cand.x2 && l.y2 > cand.y2) {
                enclosed = true;
                break;
            }
            if (fromDots || l.x1 < cand.x1 || l.y1 < cand.y1 || l.x2 > cand.x2 || l.y2 > cand.y2) continue;
            if (!(l.x2 - l.x1 + 1 > T20 || l.y2 - l.y1 + 1 > T20)) continue;
            if (j != k && count_enclosing_sides((l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2, 0, c1, c2, 0, w.cand) <= 2)
                continue;
            w.members[memberCount++] = j;
        }
        if (enclosed || (memberCount == 0 && !fromDots)) continue;
        // Fresh work arrays and masks for the candidate.
        std::memset(w.yokoRuns, 0, sizeof(YokoRun) * (kMaxTableRuns + 1));
        std::memset(w.tateRuns, 0, sizeof(TateRun) * (kMaxTableRuns + 1));
        std::memset(w.yoko, 0, sizeof(YokoLine) * (kMaxTableLines + 1));
        std::memset(w.tate, 0, sizeof(TateLine) * (kMaxTableLines + 1));
        std::memset(w.cells, 0, sizeof(CellWork) * (kMaxTableCells + 1));
        // The masks are cleared over the rows the last candidate's members
        // could mark: their rows, and below them the vertical mask's last
        // window (a band length) and a row more.
        if (maskRowLast >= maskRowFirst) {
            const size_t from = maskStride * static_cast<size_t>(maskRowFirst);
            const size_t to = std::min(w.pageBytes, maskStride * static_cast<size_t>(maskRowLast + 1));
            if (to > from) {
                std::memset(w.hmask + from, 0, to - from);
                std::memset(w.vmask + from, 0, to - from);
            }
        }
        maskRowFirst = height;
        maskRowLast = -1;
        for (int m = 0; m < memberCount; ++m) {
            const LblRect& l = labels[w.members[m]];
            maskRowFirst = std::min(maskRowFirst, static_cast<int>(l.y1));
            maskRowLast = std::max(maskRowLast, static_cast<int>(l.y2) + T20 + 1);
        }
        maskRowFirst = std::max(maskRowFirst, 0);
        maskRowLast = std::min(maskRowLast, height - 1);
        int yokoRunCount = 0, tateRunCount = 0, yokoCount = 0, tateCount = 0, cellCount = 0;
        const TableBox box{cand.x1, cand.y1, cand.x2, cand.y2};
        if (SEL_mask_new(w.members, memberCount, labels, T20, w.noiseFree, w.hmask, width, source, w.s1, w.s2,
                         height))
            return fail(10);
        if (SEL_mask_new_tate(w.members, memberCount, labels, T20, w.noiseFree, w.vmask, width, source, w.s1, w.s2,
                              height))
            return fail(10);
        const size_t profileBytes = w.profileWords * sizeof(int32_t);
        // Horizontal runs and lines.
        if (int rc = extract_yoko_runs(T30, dash, &yokoRunCount, box, w.yokoRuns, w.hmask, static_cast<int>(rowBytes),
                                       w.profile, profileBytes))
            return fail(rc);
        tbl_refine_yoko_runs(T30, w.yokoRuns, yokoRunCount, box, w.noiseFree, static_cast<int>(rowBytes),
                             g_tableMode.fullThreshold ? T30 : T30 / 5);
        finish_yoko_runs(dash, yokoRunCount, w.yokoRuns, img);
        tbl_merge_stacked_runs(yokoRunCount, w.yokoRuns);
        if (int rc = SEL_YOKO_TOUGOU(yokoRunCount, w.yokoRuns, &yokoCount, w.yoko, 0)) return fail(rc);
        int length = 0, rise = 0;
        extend_yoko_line_ends(yokoCount, w.yoko, box, &length, &rise, img);
        float slope = 0;
        // A dotted grid's candidate has no solid lines, and its lines come in
        // only with the completion below, so it runs the completion although
        // fewer than two horizontal lines were found.
        if (yokoCount >= 2 || mode != 0 || fromDots) {
            slope = Slope(length, rise);
            tbl_merge_yoko_lines(w.yoko, yokoCount, w.yokoRuns, yokoRunCount);
            tbl_merge_stacked_line_runs(yokoRunCount, w.yokoRuns);
            tbl_mark_hollow_runs(yokoRunCount, w.yokoRuns, yokoCount, w.yoko, reference, fullWidth);
            tbl_find_hollow_lines(yokoRunCount, w.yokoRuns, &yokoCount, w.yoko, reference);
            const int firstDotted = yokoCount;
            const int addedYoko = sel_add_dotted_yoko(box, dotted.yoko, dotted.yokoCount, w.yoko, &yokoCount,
                                                      w.yokoRuns, &yokoRunCount, dotted.yokoSides, 3 * T30,
                                                      dotted.boxes, dotted.yokoRanges, w.fits, &across);
            if (addedYoko < 0) return fail(30);
            extend_yoko_line_ends(yokoCount, w.yoko, box, &length, &rise, img);
            fix_dotted_yoko_ends(yokoCount, w.yoko, &length, &rise, img);
            // Added to the end reading: a dotted line's end rows are read
            // just beyond its ends, where its dots are gone (the crossing
            // dot belongs to the other rule) and the band is the box of all
            // its dots, which spans the skew and any speck joined to a dot:
            // the rows came out up to half the skew's drop off the rule.
            // They are taken from the straight fit through the line's dots.
            // A table of dotted lines alone takes its slope from them too,
            // as a solid table takes it from its lines' ends.
            // Added to the fit: the rows of one table are straight and
            // parallel, and a piece of a rule left short by the words standing
            // on it gave its rows' single step as the skew (twice the skew at
            // 300 dpi); carried to its end walked past the words, the row lay
            // 2 to 3 pixels off the rule and the cells along it were lost. Each
            // line takes the slope of all the lines' dots together and keeps
            // its own middle.
            for (int i = 0; i < addedYoko; ++i) {
                const YokoLine& l = w.yoko[firstDotted + i];
                w.fitUse[i] = l.kind == 1 && l.deleted != -1;
            }
            dotted_share_slope(w.fits, w.fitUse, addedYoko);
            int dottedLength = 0, dottedRise = 0;
            for (int i = 0; i < addedYoko; ++i) {
                YokoLine& l = w.yoko[firstDotted + i];
                if (!w.fits[i].ok || l.kind != 1 || l.deleted == -1) continue;
                l.yStart = w.fits[i].At(l.xs);
                l.yEnd = w.fits[i].At(l.xe);
                dottedLength += l.xe - l.xs;
                dottedRise += l.yStart - l.yEnd;
            }
            if (fromDots) slope = Slope(dottedLength, dottedRise);
            if (int rc = S_yoko_tougou_hm(cand, yokoCount, w.yoko, yokoRunCount, w.yokoRuns)) return fail(rc);
            tbl_check_yoko_slant(w.yoko, yokoCount, w.yokoRuns, yokoRunCount, slope, w.noiseFree,
                                 static_cast<int>(rowBytes));
            tbl_merge_yoko_lines(w.yoko, yokoCount, w.yokoRuns, yokoRunCount);
            if (int rc = SEL_YOKO_TOUGOU_HM(cand, yokoCount, w.yoko, yokoRunCount, w.yokoRuns)) return fail(rc);
            sel_clean_yoko_lines(yokoCount, w.yoko);
            // Vertical runs and lines.
            if (int rc = extract_tate_runs(box, T20, dashV, w.tateRuns, &tateRunCount, w.vmask,
                                           static_cast<int>(rowBytes), w.profile, profileBytes))
                return fail(rc);
            tbl_refine_tate_runs(T20, w.tateRuns, tateRunCount, box, w.noiseFree, static_cast<int>(rowBytes));
            finish_tate_runs(box, tateRunCount, w.tateRuns, img);
            tbl_join_tate_runs(tateRunCount, w.tateRuns);
            if (int rc = sel_chain_tate_runs(tateRunCount, &tateCount, w.tateRuns, w.tate)) return fail(rc);
            extend_tate_line_ends(dashV, box, tateCount, w.tate, img);
            if (int rc = SEL_TATE_TOUGOU_HM(cand, tateCount, w.tate, tateRunCount, w.tateRuns)) return fail(rc);
            sel_clean_tate_lines(tateCount, w.tate, tateRunCount, w.tateRuns);
            tbl_join_tate_line_runs(tateRunCount, w.tateRuns);
            tbl_mark_hollow_tate_runs(w.tate, tateCount, w.tateRuns, tateRunCount, reference, fullWidth);
            tbl_split_hollow_tate_lines(tateRunCount, w.tateRuns, &tateCount, w.tate);
            const int firstDottedTate = tateCount;
            const int addedTate = sel_add_dotted_tate(box, dotted.tate, dotted.tateCount, w.tate, &tateCount,
                                                      w.tateRuns, &tateRunCount, dotted.tateSides, 3 * T20,
                                                      dotted.boxes, dotted.tateRanges, w.fits);
            if (addedTate < 0) return fail(30);
            fix_dotted_tate_ends(tateCount, w.tate, img);
            // The end columns from the fit, as for the horizontal ones.
            for (int i = 0; i < addedTate; ++i) {
                TateLine& l = w.tate[firstDottedTate + i];
                if (!w.fits[i].ok || l.kind != 1 || l.deleted == -1) continue;
                l.xTop = w.fits[i].At(l.top);
                l.xBottom = w.fits[i].At(l.bottom);
            }
            // Added to the end columns: a dotted column's end reaches the
            // outermost dotted row it stops short of (see
            // sel_reach_dotted_tate_ends).
            sel_reach_dotted_tate_ends(w.tate + firstDottedTate, w.fits, addedTate, w.yoko, yokoCount);
            if (g_tableMode.tateCompletion)
                sel_tate_complete(box, w.yoko, yokoCount, w.tate, w.tateRuns, &tateCount, &tateRunCount, T20);
            if (int rc = SEL_TATE_TOUGOU_HM(cand, tateCount, w.tate, tateRunCount, w.tateRuns)) return fail(rc);
            tbl_check_tate_slant(w.tate, tateCount, w.tateRuns, tateRunCount, slope, w.noiseFree,
                                 static_cast<int>(rowBytes));
            rank_tate_lines(tateCount, w.tate);
        }
        // The common record and the second line pass.
        if (SetCmn(&cmn, r, cellCount)) return fail(10);
        // This frame extraction's completions answer nothing: a corner piece
        // or bridge its lists cannot take is left out and the work goes on
        // (their 10 is the white-background variant's failure).
        tbl_complete_rounded_h(&cmn, box, &yokoRunCount, w.yokoRuns, &tateRunCount, w.tateRuns, &yokoCount, w.yoko,
                               &tateCount, w.tate, img, 0, true);
        tbl_merge_yoko_lines(w.yoko, yokoCount, w.yokoRuns, yokoRunCount);
        if (int rc = SEL_YOKO_TOUGOU_HM(cand, yokoCount, w.yoko, yokoRunCount, w.yokoRuns, tateCount, w.tate))
            return fail(rc);
        tbl_complete_rounded_v(&cmn, box, &yokoRunCount, w.yokoRuns, &tateRunCount, w.tateRuns, &yokoCount, w.yoko,
                               &tateCount, w.tate, img, 0, true);
        sel_clean_tate_lines(tateCount, w.tate, tateRunCount, w.tateRuns);
        if (int rc = SEL_TATE_TOUGOU_HM(cand, tateCount, w.tate, tateRunCount, w.tateRuns)) return fail(rc);
        sel_clean_yoko_lines(yokoCount, w.yoko);
        rank_tate_lines(tateCount, w.tate);
        // Added to the line refinement: the ends of each direction's lines
        // held to the slope their long lines share (tbl_hold_line_slopes).
        tbl_hold_line_slopes(yokoCount, w.yoko, tateCount, w.tate, img);
        // Added to the default flags: a table found for its cells (mode 0,
        // TableMain's call) completes its vertical lines from the horizontal
        // ones even though the default flags switch the completion off.
        // Without it a table whose rows and columns are ruled but not its
        // frame lost every cell of its two outer columns, since cells are
        // built only between two column lines; the borders closed at the
        // rows' ends give them back. Where a column line lies at the rows'
        // ends nothing is added, so a framed table is left as it was. The
        // borders follow the slant of the rows' ends (add_border_tate_lines),
        // and they are added after the second line pass, not before the
        // vertical merge as the switched-on completion is: a border has no
        // drawn end, and the rounded-corner completion traced arcs from its
        // ends across the white beside them to a word or a rule, moving its
        // ends and columns off the rows' ends.
        // The borders' ends are read on the full-resolution page, not the
        // labelling one: a row's end rounded to a labelling pixel (two page
        // pixels at 300 dpi and 200) placed the first column's left side, on
        // a skewed page, up to two page pixels and more off the drawn one,
        // inside or outside by where the fit's fraction fell, and the right
        // border the same. Each rule runs half its thickness past the
        // border's middle, which the fit of those ends gives in page pixels
        // (add_border_tate_lines). Where a side's ends cannot be read so, the
        // labelling ends are used as before: on a page of 250 dpi or less
        // the left border's middle on the rows' first labelling pixel, at
        // 300 dpi the fit of the ends plus half a labelling pixel, rounded.
        // The lines-only reading (mode 1, the second generation's fallback)
        // completes them too: the second generation builds its cells
        // between two column lines as well, and a frameless form read
        // through it lost both outer columns.
        if (!g_tableMode.tateCompletion) {
            const int dpi = g_tablePage.pageResolution;
            add_border_tate_lines(box, w.yoko, yokoCount, w.tate, w.tateRuns, &tateCount, &tateRunCount, T20, true, 1,
                                  dpi > 0 && dpi <= 250 ? 0.0 : 0.5, reference);
            rank_tate_lines(tateCount, w.tate);
        }

        if (mode == 0) {
            // Cells, band by band from the topmost line.
            BandContext ctx;
            ctx.yoko = w.yoko, ctx.yokoCount = yokoCount;
            ctx.tate = w.tate, ctx.tateCount = tateCount;
            ctx.yokoRuns = w.yokoRuns, ctx.yokoRunCount = yokoRunCount;
            ctx.tateRuns = w.tateRuns, ctx.tateRunCount = tateRunCount;
            ctx.cells = w.cells, ctx.cellCount = &cellCount, ctx.cellCapacity = kMaxTableCells;
            ctx.cmn = &cmn;
            ctx.slope = slope;
            ctx.labels = labels, ctx.labelCount = *labelCount;
            ctx.tableNumber = *tableCount;
            ctx.rowsAlongSlope = true;
            int start = 0, retry = 1;
            for (int round = 0; round <= yokoCount && yokoCount >= 2; ++round) {
                int top = 0, bottom = 0, right = 0, left = 0;
                for (int i = 0; i < yokoCount; ++i)
                    w.walkMarks[2 * i] = w.yoko[i].deleted, w.walkMarks[2 * i + 1] = w.yoko[i].usable;
                if (walk_frames(w.yoko, w.tate, tateCount, yokoCount, &start, &top, &bottom, &right, &left, 2,
                                &retry) == 2)
                    break;
                retry = 0;
                const int made = cellCount;
                build_band_cells(ctx, top, bottom, right + r5, left - r5, 5, 0);
                YokoLine &A = w.yoko[top], &B = w.yoko[bottom];
                // Added to the walk: a band that gave no cell drops none of
                // the lines between its two, its bottom line keeps the state
                // and role it had, and the walk goes on from the line after
                // its top. Above a frameless table's first rule, the
                // letters' tops of a word standing on it gave a short line,
                // paired with the second rule within its own columns (the
                // first rule begins at its rows and is no bottom to it); no
                // column line crosses those columns, and the first rule,
                // dropped as a line inside that band and passed over by
                // going on from its bottom, took the table's first row with
                // it. The bottom keeps its marks for the band the line after
                // the top may still close with it: marked as bounding a band
                // above, it was no bottom to a first rule that had bounded
                // one (both used), where two such short lines stood above.
                if (cellCount == made && B.number > A.number + 1) {
                    B.deleted = w.walkMarks[2 * bottom], B.usable = w.walkMarks[2 * bottom + 1];
                    start = A.number + 1;
                    continue;
                }
                for (int i = 0; i < yokoCount; ++i) {
                    YokoLine& l = w.yoko[i];
                    if (l.number <= A.number || l.number >= B.number || l.deleted != 0) continue;
                    if (l.rightReach - A.leftReach > r5 && l.rightReach - B.leftReach > r5 &&
                        A.rightReach - l.leftReach > r5 && B.rightReach - l.leftReach > r5)
                        l.deleted = -1;
                }
                if (yoko_of_rank(w.yoko, yokoCount, B.number + 1) >= 0) {
                    start = B.number;
                } else {
                    int next = -1;
                    find_open_yoko(w.yoko, 0, B.number, yokoCount, &next);
                    if (next < 0) break;
                    start = next;
                    retry = 1;
                }
            }
            // Thickness, snapping, borders, corners and diagonals.
            tbl_yoko_thickness(T30, w.yoko, yokoCount, w.yokoRuns, yokoRunCount, reference);
            tbl_tate_thickness(T20, w.tate, tateCount, w.tateRuns, tateRunCount, reference);
            fit_lines_to_cells_first(w.tate, tateCount, w.yoko, yokoCount, w.cells, cellCount);
            if (cellCount == 0) {
                for (int i = 0; i < yokoCount; ++i) w.yoko[i].deleted = -1;
                for (int i = 0; i < tateCount; ++i) w.tate[i].deleted = -1;
            } else {
                pageFlag = true;
            }
            for (int i = 0; i < cellCount; ++i)
                tbl_cell_borders(working, w.cells, i, w.yokoRuns, yokoRunCount, w.yoko, w.tateRuns, tateRunCount,
                                 w.tate, slope, w.noiseFree, static_cast<int>(rowBytes), &dotted);
            tbl_snap_hollow_h(yokoCount, w.yoko, cellCount, w.cells, T30, reference, fullWidth);
            tbl_snap_hollow_v(tateCount, w.tate, cellCount, w.cells, T20, reference, fullWidth);
            tbl_find_cell_diagonals(working, w.cells, cellCount, 0, 0, 0, 0, &cmn);
            tbl_add_diagonal_lines(w.cells, cellCount, &yokoCount, w.yoko);
            tbl_cell_corner_flags(w.noiseFree, static_cast<int>(rowBytes), height, &cmn, w.tate, w.yoko, w.cells,
                                  cellCount);
            if (cellCount == 0) {
                free_cmn(&cmn);
                continue;
            }
        } else {
            tbl_yoko_thickness(T30, w.yoko, yokoCount, w.yokoRuns, yokoRunCount, reference);
            tbl_tate_thickness(T20, w.tate, tateCount, w.tateRuns, tateRunCount, reference);
            // The lines-only reading makes no cells and so no corner entries,
            // and a rounded frame's lines kept the rows (columns) their end
            // trace took on the arcs, rows inside the rule at both ends (a
            // flat line off the rule on a turned page): the second
            // generation's cells along the frame lay off their drawn sides.
            tbl_reread_round_frame(&cmn, yokoCount, w.yoko, tateCount, w.tate, &img);
            // Nor does it build cells band by band, which stop a line at a
            // cell it does not bound: a sub-table's middle rule in line with
            // a row rule of the outer table, or a sub-table's side traced on
            // along a word's strokes, ran across the host cell's margin to
            // the outer rules, and the second generation's grid gave the
            // sub-table's cells no parent (they and the outer cells were
            // numbered on one grid).
            tbl_cut_unruled_stretches(&yokoCount, w.yoko, yokoRunCount, w.yokoRuns, tateCount, w.tate,
                                      6 * cmn.minArc, &img);
        }

        // Output.
        if (!AppendTable(tables, tableCount)) return fail(10);
        HyouWork& t = (*tables)[*tableCount - 1];
        t.label = cand.no;
        t.box0 = c1;
        t.box1 = c2;
        t.attr = cand.attr;
        t.hSegs = static_cast<SegmtInf*>(OCR_CALLOC(static_cast<size_t>(yokoCount) + 1, sizeof(SegmtInf)));
        t.vSegs = static_cast<SegmtInf*>(OCR_CALLOC(static_cast<size_t>(tateCount) + 1, sizeof(SegmtInf)));
        t.cells = cellCount ? static_cast<CellInf*>(OCR_CALLOC(static_cast<size_t>(cellCount), sizeof(CellInf)))
                            : nullptr;
        if (!t.hSegs || !t.vSegs || (cellCount && !t.cells)) return fail(10);
        for (int i = 0; i < cellCount; ++i) {
            CellWork& c = w.cells[i];
            if (source.labelMap) {
                c.kind = 1;
                continue;
            }
            int content = 2;
            if (!c.diagonal) {
                content = SEL_cell_inner_lbl(reference, working, c, w.cellLabel, w.rowBuffer);
                if (content == -1) return fail(20);
                // Without memory for its labels the cell was not judged.
                if (content == 10) return fail(10);
            }
            if (c.borderless) {
                c.innerLeft = c.x0, c.innerRight = c.x1, c.innerTop = c.y0, c.innerBottom = c.y1;
            }
            c.kind = c.diagonal || content == 3 ? 1 : 0;
            c.rebinarised = content == 1 ? 1 : 0;
            // A speckled interior is a halftone screen: the cell judgement is
            // what marks it (flag and evidence), so that the halftone areas
            // below reach the frame records.
            if (content == 1) c.halftone = c.halftoneMark = 1;
        }
        sel_link_cells(w.tate, w.yoko, cellCount, w.cells, &cmn);
        if (SEL_makeAMITENinf(w.cells, cellCount, &cmn) == -1) return fail(10);
        OutCellInf(*tableCount, *tables, cellCount, w.cells, w.tate, w.yoko, &cmn, s);
        tbl_prepare_corners(&cmn, w.tate, w.yoko, &img);
        if (int rc = OutCornerInf(*tableCount, *tables, &cmn, w.tate, w.yoko, s, &pageCounter)) return fail(rc);
        if (OutSegmt(*tableCount, *tables, yokoCount, w.yoko, yokoRunCount, w.yokoRuns, mode) == 10) return fail(10);
        if (OutSegmt(*tableCount, *tables, tateCount, w.tate, tateRunCount, w.tateRuns, mode) == 10) return fail(10);
        HyouWork& done = (*tables)[*tableCount - 1];
        if (tbl_filter_segments(w.yoko, yokoCount, w.tate, tateCount, &done, mode)) return fail(10);
        sel_table_fixup_cells(&done);
        sel_table_fixup_corners(&done);
        free_cmn(&cmn);
        // The members of a stored table are not candidates or members again.
        for (int m = 0; m < memberCount; ++m) labels[w.members[m]].attr = -1;
    }
    if (pageFlag && *tableCount > 0) (*tables)[0].pageCounter = pageCounter;
    return 0;
}
