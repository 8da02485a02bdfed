/*
 * Cuts the band between two horizontal lines into cells by walking the vertical lines in rank
 * order, each accepted line closing a cell and opening the next. SEL_make_cells_row and the two
 * splitters call each other with depth falling by one per round, so the nesting ends at depth 0.
 * They share one HocrCellContext: cells are appended to its list, and marks left on the lines are
 * read by later steps. The walks follow the lines' number, not their array index, so the numbers
 * must already run left to right and top to bottom.
 */
#include "ocr/tableocr/SrcSELkkcall/HocrBands.h"

#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/FrameWalk.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"

#include <algorithm>

namespace {

// Gives -1 for a rank that no line holds; the row walk skips such a rank.
int TateOfRank(const TateLine* tate, int count, int rank) {
    for (int i = 0; i < count; ++i)
        if (tate[i].number == rank) return i;
    return -1;
}

// Whether a run of a band's top line (below: of its bottom line) crosses
// tate line v: they overlap in x and the run reaches the line vertically.
bool Crosses(const YokoRun& r, const TateLine& v, bool below, int T) {
    // A line of kind 1 may miss the run by up to gapTol, others must reach it: with gapTol 5, a
    // kind 1 line starting at 104 still meets a run ending at 100.
    if (r.xe < v.left || r.xs > v.right) return false;
    const int tk = v.kind == 1 ? T : 0;
    return below ? r.top - tk <= v.bottom : v.top <= r.bottom + tk;
}

void ClearSplitMarks(HocrCellContext& c) {
    for (int i = 0; i < c.yokoCount; ++i)
        if (c.yoko[i].deleted != -1) c.yoko[i].merge[0] = 0;
    for (int i = 0; i < c.tateCount; ++i)
        if (c.tate[i].deleted != -1) c.tate[i].merge[0] = 0;
}

bool Store(HocrCellContext& c, const CellWork& cell) {
    // A full list refuses the cell and the row walk stops, keeping the cells it already has.
    if (*c.cellCount >= kMaxTableCells) return false;
    c.cells[(*c.cellCount)++] = cell;
    return true;
}

}  // namespace

int SEL_make_cells_row(HocrCellContext& c, int top, int bottom, int rightLimit, int leftLimit, int depth,
                       int subBand) {
    if (top == bottom || top < 0 || bottom < 0) return -1;
    const int T = g_tablePage.gapTol;
    ClearSplitMarks(c);
    YokoLine& A = c.yoko[top];
    YokoLine& B = c.yoko[bottom];
    CmnWork* cmn = c.cmn;
    const bool topLevel = depth == 2;
    HyouFrame* frame = nullptr;
    int L = -1, lastRight = -1, madeHere = 0;
    for (int w = 0; w < c.tateCount; ++w) {
        const int v = TateOfRank(c.tate, c.tateCount, w);
        if (v < 0 || c.tate[v].merge[0] == 1) continue;
        const TateLine& V = c.tate[v];
        // The line must reach both bounding lines within gapTol: with gapTol 5 and a top line
        // ending at 50, it may start as low as 55.
        if (V.top - T > A.bottom || V.bottom + T < B.top || V.right < leftLimit || V.left > rightLimit) continue;
        if (V.deleted == 2 || V.deleted == -1) continue;
        if (L < 0) {
            L = v;
            if (topLevel && cmn && cmn->frames && cmn->frameCount < kCmnListCapacity) {
                // The slot past the end is filled but not yet counted, so a band without cells
                // leaves the frame list as it was. Nested calls have a smaller depth and do not
                // touch it.
                frame = &cmn->frames[cmn->frameCount];
                *frame = HyouFrame{top, bottom, L, -1, V.left, 0, A.top, B.bottom, 0, 0};
            }
            continue;
        }
        if (*c.cellCount >= kMaxTableCells) break;
        const TateLine& Lv = c.tate[L];
        CellWork cell{};
        cell.x0 = Lv.left, cell.x1 = V.right;
        int y0 = -1, y1 = -1;
        for (int i = 0; i < c.yokoRunCount; ++i) {
            const YokoRun& r = c.yokoRuns[i];
            // Only runs that meet one of the side lines set the cell's top, since on a slanted
            // line the whole line's box can reach well beyond this cell.
            if (r.line == top && (Crosses(r, Lv, false, T) || Crosses(r, V, false, T)))
                y0 = y0 < 0 ? r.top : std::min(y0, r.top);
            if (r.line == bottom && (Crosses(r, Lv, true, T) || Crosses(r, V, true, T)))
                y1 = std::max(y1, r.bottom);
        }
        cell.y0 = y0 >= 0 ? y0 : A.top;
        cell.y1 = y1 >= 0 ? y1 : B.bottom;
        fit_cell_columns(cell, c.tateRunCount, c.tateRuns, c.tate, L, v, c.slope);
        cell.x0 = std::max(cell.x0, 0), cell.y0 = std::max(cell.y0, 0);
        cell.x1 = std::min(cell.x1, g_tablePage.labelWidth), cell.y1 = std::min(cell.y1, g_tablePage.labelHeight);
        // State 1 marks a line as used by a cell; D_SEL_kk_getdata drops the segments of lines
        // without it, except in line-only mode.
        A.state = B.state = c.tate[L].state = c.tate[v].state = 1;
        ++c.made;
        cell.work[1] = subBand;
        cell.topLine = top, cell.bottomLine = bottom, cell.rightLine = v, cell.leftLine = L;
        // Cells from a full cut replace this cell. If the full cut adds none, this cell is stored
        // first and the partial cuts are appended behind it.
        if (depth > 0 && B.number - A.number > 1) {
            const HocrBand band{top, bottom, cell.x0, cell.x1, cell.y0, cell.y1, L, v};
            const int before = *c.cellCount;
            split_band_full_hocr(c, band, depth - 1);
            if (*c.cellCount == before) {
                if (!Store(c, cell)) break;
                const int head = *c.cellCount - 1;
                split_band_partial_hocr(c, band, depth - 1);
                const int m = *c.cellCount - head - 1;
                if (m >= 1) {
                    // Sub-cells directly follow their head, so the count is enough to find them:
                    // head 7 with 3 sub-cells owns 8 to 10.
                    c.cells[head].subCells = m;
                    for (int k = head + 1; k <= head + m; ++k) c.cells[k].subCellFlag = 1;
                }
            }
        } else if (!Store(c, cell)) {
            break;
        }
        ++madeHere;
        lastRight = v;
        L = v;
    }
    if (!topLevel) return lastRight;
    if (madeHere == 0) return -1;
    if (frame) {
        frame->right = lastRight;
        frame->x1 = c.tate[lastRight].right;
        HyouFrame* prev = cmn->frameCount > 0 ? &cmn->frames[cmn->frameCount - 1] : nullptr;
        if (prev && prev->left == frame->left && prev->right == frame->right && prev->bottom == frame->top) {
            prev->bottom = frame->bottom;
            prev->y1 = frame->y1;
        } else {
            ++cmn->frameCount;
        }
    }
    return lastRight;
}

namespace {

// The walk over the inner lines of a band shared by both splitters: part(line,
// &left, &right) gives the column range a line cuts (false to pass over it).
template <class Part>
void SplitWalk(HocrCellContext& c, const HocrBand& band, int depth, bool partial, Part&& part) {
    const int U = c.yoko[band.top].number, S = c.yoko[band.bottom].number;
    if (S - U < 2) return;
    int current = band.top, subBand = 1;
    for (int rank = U + 1; rank <= S; ++rank) {
        const int h = yoko_of_rank(c.yoko, c.yokoCount, rank);
        if (h < 0) continue;
        YokoLine& H = c.yoko[h];
        if (H.deleted == -1 || H.merge[0] != 0) continue;
        // Reaching the bottom line before any cut would only make the same band again.
        if (current == band.top && h == band.bottom) break;
        if (partial && H.usable == 0 && h != band.bottom) continue;
        int left = 0, right = 0;
        if (!part(H, &left, &right)) continue;
        if (!partial) {
            H.deleted = 2;
            // A partial cut that follows must pass over lines already tried as spanning ones.
            if (h != band.bottom) H.usable = 0;
        }
        const int before = *c.cellCount;
        SEL_make_cells_row(c, current, h, right, left, depth, subBand);
        if (!partial || *c.cellCount == before) ++subBand;
        current = h;
    }
    ClearSplitMarks(c);
}

}  // namespace

void split_band_full_hocr(HocrCellContext& c, const HocrBand& band, int depth) {
    const int T = g_tablePage.gapTol;
    SplitWalk(c, band, depth, false, [&](const YokoLine& H, int* left, int* right) {
        // With a band from 100 to 300 and gapTol 5, a line must start by 105 and end at 295 or
        // later.
        if (H.xs > band.x1 + T || H.xe < band.x2 - T) return false;
        *left = band.x1, *right = band.x2;
        return true;
    });
}

void split_band_partial_hocr(HocrCellContext& c, const HocrBand& band, int depth) {
    const int T = g_tablePage.gapTol;
    SplitWalk(c, band, depth, true, [&](const YokoLine& H, int* left, int* right) {
        // For a band from 100 to 300 and gapTol 5, a line from 98 to 200 cuts 100 to 200, and one
        // from 200 to 302 cuts 200 to 300. Covering both sides or neither is no partial cut.
        const bool coversLeft = H.xs < band.x1 + T && H.xe > band.x1 + T;
        const bool coversRight = H.xs < band.x2 - T && H.xe > band.x2 - T;
        if (coversLeft == coversRight) return false;
        *left = coversLeft ? band.x1 : H.xs;
        *right = coversLeft ? H.xe : band.x2;
        return *left < *right;
    });
}
