#include "ocr/tableocr/SrcColorWb/FrameExtractWbCl.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/FrameInfo.h"
#include "ocr/tableocr/SrcCmn/FrameWalk.h"
#include "ocr/tableocr/SrcCmn/LineEnds.h"
#include "ocr/tableocr/SrcCmn/LineUpkeep.h"
#include "ocr/tableocr/SrcCmn/RunExtract.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/SrcCmn/TensenLines.h"
#include "ocr/tableocr/SrcCmn/TrackedBlocks.h"
#include "ocr/tableocr/SrcSELkkcall/FreeHyou.h"
#include "ocr/tableocr/colour/SegmentChains.h"
#include "ocr/tableocr/gen1/CellBorders.h"
#include "ocr/tableocr/gen1/CellDiagonals.h"
#include "ocr/tableocr/gen1/LineMeasure.h"
#include "ocr/tableocr/gen1/LineMerge.h"
#include "ocr/tableocr/gen1/LineRefine.h"
#include "ocr/tableocr/gen1/NoiseRemoval.h"
#include "ocr/tableocr/gen1/TableOutput.h"
#include "ocr/tableocr/gen1/TableWork.h"
#include "platform/base/Bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace wbcl {
namespace {

constexpr size_t kNoiseLabelWords = 0x300000;

using Block = tableocr::TrackedBlock;

uint32_t Pack(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

bool AppendTable(HyouWork** tables, int* count) {
    auto* grown = static_cast<HyouWork*>(OCR_CALLOC(static_cast<size_t>(*count) + 1, sizeof(HyouWork)));
    if (!grown) return false;
    if (*tables) std::memcpy(grown, *tables, sizeof(HyouWork) * static_cast<size_t>(*count));
    OCR_FREE(*tables);
    *tables = grown;
    ++*count;
    return true;
}

}  // namespace
}  // namespace wbcl


int copy_gray_window(const uint8_t* base, int stride, int, int xs, int ys, int xe, int ye, uint8_t* dst) {
    const size_t w = static_cast<size_t>(xe - xs + 1);
    for (int y = ys; y <= ye; ++y, dst += w)
        std::memcpy(dst, base + static_cast<size_t>(stride) * static_cast<size_t>(y) + xs, w);
    return 0;
}

int hyou_segments_to_runs(const ColorTableSet& set, YokoRun* yokoRuns, TateRun* tateRuns, int* yokoCount,
                          int* tateCount, int xs, int ys, int scale) {
    const int S = std::max(scale, 1);
    for (int g = 0; g < set.count; ++g) {
        const ColorTableLines& t = set.tables[g];
        if (t.hCount > kMaxWbClRuns - 1 || t.vCount > kMaxWbClRuns - 1) return 30;
        if (*yokoCount + t.hCount > kMaxWbClRuns || *tateCount + t.vCount > kMaxWbClRuns) return 30;
        for (int i = 0; i < t.hCount; ++i) {
            const ColorYokoLine& s = t.hLines[i];
            YokoRun& r = yokoRuns[(*yokoCount)++];
            r = YokoRun{};
            r.xs = (xs + s.x0) / S, r.xe = (xs + s.x1) / S;
            r.top = (ys + s.y0) / S, r.bottom = (ys + s.y1) / S;
            r.used = 0, r.valid = 1, r.line = -1;
            r.leftReach = r.xs, r.rightReach = r.xe;
            r.yLeft = r.yRight = (ys + (s.y0 + s.y1) / 2) / S;
            r.flag = 0;
        }
        for (int i = 0; i < t.vCount; ++i) {
            const ColorTateLine& s = t.vLines[i];
            TateRun& r = tateRuns[(*tateCount)++];
            r = TateRun{};
            r.left = (xs + s.x0) / S, r.right = (xs + s.x1) / S;
            r.top = (ys + s.y0) / S, r.bottom = (ys + s.y1) / S;
            r.used = 0, r.valid = 1, r.line = -1, r.validity = 0;
            r.topReach = r.top, r.bottomReach = r.bottom;
            r.xTop = r.xBottom = (xs + (s.x0 + s.x1) / 2) / S;
            r.kind = 0;
        }
    }
    return 0;
}

int SetHyou(const uint8_t* window, YokoRun* yokoRuns, TateRun* tateRuns, int* yokoCount, int* tateCount, int xs, int ys,
            int xe, int ye, int scale) {
    ColorTableSet set{};
    // The detector answers 1 also when it finds nothing (an empty set); 0
    // means its work memory or a work list could not be had: a failure of
    // the call, not a window without lines.
    if (!SenbunFbMain(window, xe - xs + 1, ye - ys + 1, 5, 5, 0.3f, &set)) {
        SenbunFbFree(&set);
        return 10;
    }
    const int rc = hyou_segments_to_runs(set, yokoRuns, tateRuns, yokoCount, tateCount, xs, ys, scale);
    SenbunFbFree(&set);
    return rc;
}

int SetRuledLine_color(YokoLine* yoko, int yokoCount, TateLine* tate, int tateCount, const YokoRun*, int,
                       const TateRun*, int, HyouWork* table, int lineOnly) {
    return tbl_filter_segments(yoko, yokoCount, tate, tateCount, table, lineOnly ? 1 : 0, true);
}

void remap_cell_line_indices(HyouWork* table) { sel_table_fixup_cells(table); }
void remap_frame_line_indices(HyouWork* table) { sel_table_fixup_corners(table); }

int prepare_gray_plane(const void* header, const uint8_t* bits, uint8_t* plane, int stride) {
    plat::BITMAPINFOHEADER h;
    std::memcpy(&h, header, sizeof(h));
    const int w = h.biWidth, rows = std::abs(h.biHeight);
    if (w <= 0 || stride < w) return 2;
    dib_to_grey(header, bits, plane, 1);
    // The conversion packs the rows; spread them to the stride from the last.
    if (stride != w)
        for (int y = rows - 1; y > 0; --y)
            std::memmove(plane + static_cast<size_t>(stride) * y, plane + static_cast<size_t>(w) * y,
                         static_cast<size_t>(w));
    return 0;
}

int SEL_fr_hyou_WbCl(const uint8_t* reference, uint8_t* working, int* labelCount, LblRect* labels, int,
                     const LabelRunTables&, const DottedLists& dotted, int r, int width, int height,
                     HyouWork** tables, int* tableCount, int mode, const uint8_t* grey, int greyWidth,
                     int greyHeight) {
    CmnWork cmn{};
    wbcl::Block labelBlock, rowBlock, cleanBlock, yrBlock, trBlock, ylBlock, tlBlock, cellBlock, windowBlock;
    const auto fail = [&](int rc) {
        free_cmn(&cmn);
        S_FreeHYOU(*tables, *tableCount);
        *tables = nullptr;
        *tableCount = 0;
        return rc;
    };
    const int lineOnly = mode == 1 ? 1 : 0;
    // Set-up: the noise removal's buffers and the page values.
    auto* labelWork = labelBlock.Malloc<int32_t>(wbcl::kNoiseLabelWords);  // the labellers' work, not cleared
    auto* rowBuffer = rowBlock.Alloc<int32_t>(static_cast<size_t>((g_tablePage.fullWidth + 7) / 8) * 16 + 16);
    if (!labelWork || !rowBuffer) return fail(10);
    g_tablePage.labelWidth = width;
    g_tablePage.labelHeight = height;
    const int S = std::max(g_tablePage.stretch, 1);
    g_tablePage.rectScale = g_tableMode.scaleRects ? S : 1;
    const int Z = g_tablePage.rectScale;
    uint8_t* clean = nullptr;
    if (int rc = DelNoise(working, dotted.tateCount, dotted.yokoCount, dotted.tate, dotted.yoko, &clean, r, labelWork,
                          rowBuffer))
        return fail(rc);
    cleanBlock.p = clean;
    g_tablePage.labelWidth = width;
    g_tablePage.labelHeight = height;
    // The noise removal's label work area serves the cell judgement too.
    // Thresholds and the candidate lists.
    const int T30 = r * 30 / 100, T20 = r * 20 / 100;
    const double D20 = T20 * 0.07;
    const int margin = std::max(static_cast<int>(T30 * 0.07), static_cast<int>(D20));
    const int r50 = r / 50, r5 = r * 5 / 100;
    auto* yokoRuns = yrBlock.Alloc<YokoRun>(kMaxWbClRuns + 1);
    auto* tateRuns = trBlock.Alloc<TateRun>(kMaxWbClRuns + 1);
    auto* yoko = ylBlock.Alloc<YokoLine>(kMaxTableLines + 1);
    auto* tate = tlBlock.Alloc<TateLine>(kMaxTableLines + 1);
    auto* cells = cellBlock.Alloc<CellWork>(kMaxTableCells + 1);
    if (!yokoRuns || !tateRuns || !yoko || !tate || !cells) return fail(10);
    for (int k = 1; k <= *labelCount; ++k) labels[k].attr = 0;

    const int rowBytes = width / 8;
    const TraceImage img{clean, rowBytes, height};
    const int fullWidth = g_tablePage.fullWidth;
    const int refRowBytes = (fullWidth + 7) / 8;
    const auto* dotBoxes = reinterpret_cast<const int16_t*>(dotted.boxes);
    const auto keepsMargin = [&](const LblRect& l) {
        return l.x1 >= margin && l.y1 >= margin && l.x2 <= width - margin && l.y2 <= height - margin;
    };
    bool pageFlag = false;
    int frameTotal = 0;
    // How far the last candidate used the lists, to clear only that much.
    int usedYokoRuns = 0, usedTateRuns = 0, usedYoko = 0, usedTate = 0, usedCells = 0;

    for (int k = 1; k <= *labelCount; ++k) {
        const LblRect cand = labels[k];
        const int cw = cand.x2 - cand.x1, ch = cand.y2 - cand.y1;
        if (!keepsMargin(cand)) continue;
        if (!((cw > 49 && ch > 24 && !lineOnly) || (lineOnly && (cw > 49 || ch >= 25)))) continue;
        // A candidate inside a larger label is that label's.
        bool inside = false;
        for (int j = 1; j <= *labelCount && !inside; ++j) {
            const LblRect& l = labels[j];
            if (j == k || l.attr == -1 || !keepsMargin(l)) continue;
            inside = l.x1 <= cand.x1 && l.x2 >= cand.x2 && l.y1 <= cand.y1 && l.y2 >= cand.y2 &&
                     (l.x1 < cand.x1 || l.x2 > cand.x2 || l.y1 < cand.y1 || l.y2 > cand.y2);
        }
        if (inside) continue;
        g_tablePage.gapTol2 = r50;
        g_tablePage.gapTol = r5;
        std::memset(yokoRuns, 0, sizeof(YokoRun) * static_cast<size_t>(usedYokoRuns));
        std::memset(tateRuns, 0, sizeof(TateRun) * static_cast<size_t>(usedTateRuns));
        std::memset(yoko, 0, sizeof(YokoLine) * static_cast<size_t>(usedYoko));
        std::memset(tate, 0, sizeof(TateLine) * static_cast<size_t>(usedTate));
        std::memset(cells, 0, sizeof(CellWork) * static_cast<size_t>(usedCells));
        int yokoRunCount = 0, tateRunCount = 0, yokoCount = 0, tateCount = 0, cellCount = 0;
        const TableBox box{cand.x1, cand.y1, cand.x2, cand.y2};
        // The candidate's window of the grey page and its segments as runs.
        {
            const int xs = std::max(0, S * (cand.x1 - 1)), ys = std::max(0, S * (cand.y1 - 1));
            const int xe = std::min(greyWidth - 1, S * (cand.x2 + 1)), ye = std::min(greyHeight - 1, S * (cand.y2 + 1));
            if (xe < xs || ye < ys) continue;
            auto* window =
                windowBlock.Alloc<uint8_t>(static_cast<size_t>(xe - xs + 1) * static_cast<size_t>(ye - ys + 1));
            if (!window) return fail(10);
            copy_gray_window(grey, greyWidth, 0, xs, ys, xe, ye, window);
            const int rc = SetHyou(window, yokoRuns, tateRuns, &yokoRunCount, &tateRunCount, xs, ys, xe, ye, S);
            OCR_FREE(windowBlock.p);
            windowBlock.p = nullptr;
            usedYokoRuns = yokoRunCount + 1, usedTateRuns = tateRunCount + 1;
            if (rc) return fail(rc);
        }
        // Horizontal lines.
        tbl_merge_stacked_runs(yokoRunCount, yokoRuns);
        if (int rc = SEL_YOKO_TOUGOU(yokoRunCount, yokoRuns, &yokoCount, yoko, 0)) return fail(rc);
        int length = 0, rise = 0;
        const auto noteUse = [&] {
            usedYokoRuns = std::max(usedYokoRuns, yokoRunCount + 1);
            usedTateRuns = std::max(usedTateRuns, tateRunCount + 1);
            usedYoko = std::max(usedYoko, yokoCount + 1);
            usedTate = std::max(usedTate, tateCount + 1);
        };
        if (yokoCount >= 2 || lineOnly) {
            tbl_merge_yoko_lines(yoko, yokoCount, yokoRuns, yokoRunCount);
            tbl_merge_stacked_line_runs(yokoRunCount, yokoRuns);
            tbl_mark_hollow_runs(yokoRunCount, yokoRuns, yokoCount, yoko, reference, fullWidth);
            tbl_find_hollow_lines(yokoRunCount, yokoRuns, &yokoCount, yoko, reference);
            const int added = yoko_lines_from_tensen(cand, dotted.yoko, dotted.yokoCount, yoko, yokoCount, yokoRuns,
                                                     &yokoRunCount, dotted.yokoSides, 3 * T30, dotBoxes,
                                                     dotted.yokoRanges, 1);
            noteUse();
            if (added < 0) return fail(30);
            yokoCount += added;
            fix_dotted_yoko_ends(yokoCount, yoko, &length, &rise, img);
            if (int rc = S_yoko_tougou_hm(cand, yokoCount, yoko, yokoRunCount, yokoRuns)) return fail(rc);
            tbl_merge_yoko_lines(yoko, yokoCount, yokoRuns, yokoRunCount);
            if (int rc = SEL_YOKO_TOUGOU_HM(cand, yokoCount, yoko, yokoRunCount, yokoRuns)) return fail(rc);
            rank_yoko_lines(yokoCount, yoko);
            // Vertical lines.
            tbl_join_tate_runs(tateRunCount, tateRuns);
            if (int rc = build_tate_lines(tateRunCount, &tateCount, 0, tateRuns, tate, 1)) return fail(rc);
            if (int rc = SEL_TATE_TOUGOU_HM(cand, tateCount, tate, tateRunCount, tateRuns)) return fail(rc);
            absorb_duplicate_tate(tateCount, tate, tateRunCount, tateRuns);
            tbl_join_tate_line_runs(tateRunCount, tateRuns);
            tbl_mark_hollow_tate_runs(tate, tateCount, tateRuns, tateRunCount, reference, fullWidth);
            tbl_split_hollow_tate_lines(tateRunCount, tateRuns, &tateCount, tate);
            const int addedV = tate_lines_from_tensen(cand, dotted.tate, dotted.tateCount, tate, tateCount, tateRuns,
                                                      &tateRunCount, dotted.tateSides, 3 * T20, dotBoxes,
                                                      dotted.tateRanges, 1);
            noteUse();
            if (addedV < 0) return fail(30);
            tateCount += addedV;
            fix_dotted_tate_ends(tateCount, tate, img);
            if (g_tableMode.tateCompletion == 1)
                add_border_tate_lines(box, yoko, yokoCount, tate, tateRuns, &tateCount, &tateRunCount, T20);
            absorb_duplicate_tate(tateCount, tate, tateRunCount, tateRuns);
            if (int rc = SEL_TATE_TOUGOU_HM(cand, tateCount, tate, tateRunCount, tateRuns)) return fail(rc);
            rank_tate_lines(tateCount, tate);
        }
        // The second line pass: rounded line ends.
        if (int rc = SetCmn(&cmn, r, 0)) return fail(rc);
        if (int rc = tbl_complete_rounded_h(&cmn, box, &yokoRunCount, yokoRuns, &tateRunCount, tateRuns, &yokoCount,
                                            yoko, &tateCount, tate, img, 1))
            return fail(rc);
        tbl_merge_yoko_lines(yoko, yokoCount, yokoRuns, yokoRunCount);
        if (int rc = SEL_YOKO_TOUGOU_HM(cand, yokoCount, yoko, yokoRunCount, yokoRuns)) return fail(rc);
        if (int rc = tbl_complete_rounded_v(&cmn, box, &yokoRunCount, yokoRuns, &tateRunCount, tateRuns, &yokoCount,
                                            yoko, &tateCount, tate, img, 1))
            return fail(rc);
        absorb_duplicate_tate(tateCount, tate, tateRunCount, tateRuns);
        if (int rc = SEL_TATE_TOUGOU_HM(cand, tateCount, tate, tateRunCount, tateRuns)) return fail(rc);
        rank_yoko_lines(yokoCount, yoko);
        rank_tate_lines(tateCount, tate);
        // Added to the line refinement, as in the first generation's frame
        // extraction: each direction's line ends held to the slope its long
        // lines share (tbl_hold_line_slopes).
        tbl_hold_line_slopes(yokoCount, yoko, tateCount, tate, img);
        // Added to the default flags, as in the first generation's frame
        // extraction for a table found for its cells: the vertical lines are
        // completed from the horizontal ones although the default flags
        // switch the completion off. This extraction reads a grey or colour
        // page (the document flow's table step on a grey scan), and without
        // it a table whose rows and columns are ruled but not its frame
        // lost every cell of its two outer columns, cells being built only
        // between two column lines. Where a column line lies at the rows'
        // ends nothing is added, so a framed table is left as it was. The
        // borders follow the slant of the rows' ends and come after the
        // second line pass, so the rounded-corner completion traces no arc
        // from their undrawn ends.
        if (!lineOnly && g_tableMode.tateCompletion != 1) {
            add_border_tate_lines(box, yoko, yokoCount, tate, tateRuns, &tateCount, &tateRunCount, T20, true);
            rank_tate_lines(tateCount, tate);
        }
        noteUse();

        if (!lineOnly) {
            // Cells, band by band from the topmost line.
            BandContext ctx;
            ctx.yoko = yoko, ctx.yokoCount = yokoCount;
            ctx.tate = tate, ctx.tateCount = tateCount;
            ctx.yokoRuns = yokoRuns, ctx.yokoRunCount = yokoRunCount;
            ctx.tateRuns = tateRuns, ctx.tateRunCount = tateRunCount;
            ctx.cells = cells, ctx.cellCount = &cellCount, ctx.cellCapacity = kMaxTableCells;
            ctx.cmn = &cmn;
            ctx.slope = 0;
            ctx.labels = labels, ctx.labelCount = *labelCount;
            ctx.tableNumber = *tableCount;
            int start = 0, retry = 1;
            for (int round = 0; round <= yokoCount && yokoCount >= 2; ++round) {
                int top = 0, bottom = 0, right = 0, left = 0;
                if (walk_frames(yoko, tate, tateCount, yokoCount, &start, &top, &bottom, &right, &left, 2, &retry) ==
                    2)
                    break;
                retry = 0;
                build_band_cells(ctx, top, bottom, right + r5, left - r5, 5, 0);
                const YokoLine &A = yoko[top], &B = yoko[bottom];
                for (int i = 0; i < yokoCount; ++i) {
                    YokoLine& l = yoko[i];
                    if (l.number <= A.number || l.number >= B.number || l.deleted != 0) continue;
                    if (l.rightReach - A.leftReach > r5 && l.rightReach - B.leftReach > r5 &&
                        A.rightReach - l.leftReach > r5 && B.rightReach - l.leftReach > r5)
                        l.deleted = -1;
                }
                if (yoko_of_rank(yoko, yokoCount, B.number + 1) >= 0) {
                    start = B.number;
                } else {
                    int next = -1;
                    find_open_yoko(yoko, 0, B.number, yokoCount, &next);
                    if (next < 0) break;
                    start = next;
                    retry = 1;
                }
            }
            usedCells = std::max(usedCells, std::min(cellCount + 1, kMaxTableCells + 1));
            // Thickness on the caller's page, then the lines fitted to the cells.
            if (measure_yoko_thickness_first(T30, yokoRunCount, box, yokoRuns, reference, refRowBytes, yoko, yokoCount,
                                             r) == -1 ||
                measure_tate_thickness_first(T20, tateRunCount, box, tateRuns, reference, refRowBytes, tate, tateCount,
                                             r) == -1) {
                free_cmn(&cmn);
                continue;
            }
            fit_lines_to_cells_first(tate, tateCount, yoko, yokoCount, cells, cellCount);
            if (cellCount == 0) {
                for (int i = 0; i < yokoCount; ++i) yoko[i].deleted = -1;
                for (int i = 0; i < tateCount; ++i) tate[i].deleted = -1;
            } else {
                pageFlag = true;
            }
            // Each cell's inner box and no-interior flag (the first
            // generation's inner-box step); a failure ends the call.
            for (int i = 0; i < cellCount; ++i)
                if (int rc = tbl_cell_borders(working, cells, i, yokoRuns, yokoRunCount, yoko, tateRuns, tateRunCount,
                                              tate, 0.0f, clean, rowBytes, &dotted))
                    return fail(rc);
            // Hollow lines snapped to the cells, and the cells' diagonals as
            // kind-3 lines (the plain extraction's steps, kept so that the
            // stored record's diagonal rule has its lines).
            tbl_snap_hollow_h(yokoCount, yoko, cellCount, cells, T30, reference, fullWidth);
            tbl_snap_hollow_v(tateCount, tate, cellCount, cells, T20, reference, fullWidth);
            tbl_find_cell_diagonals(working, cells, cellCount, 0, 0, 0, 0, &cmn);
            tbl_add_diagonal_lines(cells, cellCount, &yokoCount, yoko);
            // The round frame corners: this is the first generation's round-
            // corner marking itself (cells whose inner box exceeds four
            // fifths of the cell, a corner without a corner cell not round),
            // with the frame's corner lines found as the per-table corner
            // marking finds them and each corner tested as the round-corner
            // test does; it learns the corner size.
            tbl_cell_corner_flags(clean, rowBytes, height, &cmn, tate, yoko, cells, cellCount);
            noteUse();
            if (cellCount == 0) {
                free_cmn(&cmn);
                continue;
            }
        }

        // The table record.
        if (!wbcl::AppendTable(tables, tableCount)) return fail(10);
        HyouWork& t = (*tables)[*tableCount - 1];
        t.label = cand.no;
        t.box0 = wbcl::Pack(cand.x1, cand.y1);
        t.box1 = wbcl::Pack(cand.x2, cand.y2);
        t.attr = cand.attr;
        if (yokoCount) t.hSegs = static_cast<SegmtInf*>(OCR_CALLOC(static_cast<size_t>(yokoCount), sizeof(SegmtInf)));
        if (tateCount) t.vSegs = static_cast<SegmtInf*>(OCR_CALLOC(static_cast<size_t>(tateCount), sizeof(SegmtInf)));
        if (cellCount) t.cells = static_cast<CellInf*>(OCR_CALLOC(static_cast<size_t>(cellCount), sizeof(CellInf)));
        if ((yokoCount && !t.hSegs) || (tateCount && !t.vSegs) || (cellCount && !t.cells)) return fail(10);
        // The cell judgement: an interior speckled like a halftone screen (the
        // plain extraction's content test, on the caller's page) marks the
        // cell as a halftone cell with its evidence, so that a shaded header
        // becomes a halftone frame.
        for (int i = 0; i < cellCount; ++i) {
            CellWork& c = cells[i];
            if (c.diagonal) continue;
            const int content = SEL_cell_inner_lbl(reference, working, c, labelWork, rowBuffer);
            if (content == 10) return fail(10);
            if (content == -1) return fail(20);
            if (content == 1) c.halftone = c.halftoneMark = 1;
        }
        // Halftone marks and the round corners of the frames, then the halftone frames.
        sel_link_cells(tate, yoko, cellCount, cells, &cmn);
        if (SEL_makeAMITENinf(cells, cellCount, &cmn) == -1) return fail(10);
        if (int rc = OutCellInf(*tableCount, *tables, cellCount, cells, tate, yoko, &cmn, Z)) return fail(rc);
        if (int rc = OutCornerInf(*tableCount, *tables, &cmn, tate, yoko, Z, &frameTotal)) return fail(rc);
        if (int rc = tbl_prepare_corners(&cmn, tate, yoko)) return fail(rc);
        if (OutSegmt(*tableCount, *tables, yokoCount, yoko, yokoRunCount, yokoRuns, lineOnly) == 10) return fail(10);
        if (OutSegmt(*tableCount, *tables, tateCount, tate, tateRunCount, tateRuns, lineOnly) == 10) return fail(10);
        HyouWork& done = (*tables)[*tableCount - 1];
        if (int rc = SetRuledLine_color(yoko, yokoCount, tate, tateCount, yokoRuns, 0, tateRuns, 0, &done, lineOnly))
            return fail(rc);
        remap_cell_line_indices(&done);
        remap_frame_line_indices(&done);
        free_cmn(&cmn);
    }
    if (pageFlag && *tableCount > 0) (*tables)[0].pageCounter = frameTotal;
    return 0;
}
