/*
 * Measures finished cells against the image and turns their lines into output segments.
 * SEL_cell_inner_box looks for the inner side of each bounding line: dense-row and dense-column
 * scans first find where the neighbouring lines end, then each side is measured in short windows
 * between those ends. SEL_cell_inner_lbl_hocr judges the content inside that inner box on the
 * full-size page, so the box must be filled first. D_SEL_kk_getdata hands on the prepared segments
 * of the lines that cells use. The other functions reorder, fit or rescale line records in place.
 */
#include "ocr/tableocr/SrcSELkkcall/HocrCells.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/colour/TuningSets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

float CellBlackRatio() { return g_tableTuning.lengthRatio; }

bool CellBlack(const uint8_t* image, int rowBytes, int x, int y) {
    // Pixels are packed eight to a byte with the leftmost in the top bit: x 10 is in byte 1,
    // shifted down by 5.
    return (image[static_cast<size_t>(rowBytes) * y + (x >> 3)] >> (7 - (x & 7))) & 1;
}
int CellRowCount(const uint8_t* image, int rowBytes, int y, int x0, int x1) {
    return tbl_bits_count(image + static_cast<size_t>(rowBytes) * y, x0, x1);
}
int CellColumnCount(const uint8_t* image, int rowBytes, int x, int y0, int y1) {
    int n = 0;
    // Both end rows are counted; a range with y1 less than y0 gives 0.
    for (int y = y0; y <= y1; ++y) n += CellBlack(image, rowBytes, x, y);
    return n;
}

// The working image's size, from the page globals.
int Width() { return g_tablePage.labelWidth; }
int Height() { return g_tablePage.labelHeight; }

// count(position) is the black count of one column (row) of the scan.
template <class Count>
void ScanDense(int span, int start, int limit, int* first, int* after, int direction, Count&& count) {
    // The scan runs either way and stops before limit. With dense columns 102 to 104 and start
    // 100, first is 102 and after is 105; if they stay dense up to limit, after is limit. With no
    // dense column, after is two steps from start: 102 here, or 98 when scanning down.
    const double need = span * static_cast<double>(CellBlackRatio());
    const int d = direction < 0 ? -1 : 1;
    for (int c = start; (limit - c) * d > 0; c += d) {
        if (count(c) < need) continue;
        *first = c;
        for (c += d; (limit - c) * d > 0; c += d)
            if (count(c) < need) {
                *after = c;
                return;
            }
        *after = limit;
        return;
    }
    *first = start;
    *after = start + 2 * d;
}

// The candidate inner edge of one window of a line across rows (columns)
// lo..hi: count(p) is the black count at p over the window, width its size;
// d +1 when the cell lies at higher positions (top or left line).
template <class Count>
int WindowEdge(int lo, int hi, int width, int kind, int d, Count&& count) {
    // A kind 1 line is not probed; its edge is the position just outside its box.
    if (kind == 1) return d > 0 ? hi + 1 : lo - 1;
    const double F = (width - 1) * static_cast<double>(CellBlackRatio());
    // A box more than three positions thick gives up its outermost position on each side, which a
    // slanted line may fill only in part; a thinner one is scanned whole.
    const bool thin = hi - lo <= 2;
    // Scan from the cell side into the line.
    const int from = d > 0 ? (thin ? hi : hi - 1) : (thin ? lo : lo + 1);
    const int to = d > 0 ? (thin ? lo : lo + 1) : (thin ? hi : hi - 1);
    const int step = -d;
    // A dense position counts only after one below half of F. With F 20, lo 10, hi 14 and d 1, the
    // scan tries 13, 12 and 11; a count of 6 at 13 and 30 at 12 returns 13, the position next to
    // the solid stroke on the cell's side.
    bool gap = false;
    for (int p = from; (to - p) * step >= 0; p += step) {
        const int c = count(p);
        if (!gap) {
            gap = c < F / 2;
            continue;
        }
        if (c >= F) return p + d;
    }
    for (int k = 0, p = from; k < 4; ++k, p += d)
        if (count(p) > F / 2) return p;
    return d > 0 ? hi : lo;
}

}  // namespace

void order_tate_lines(int count, TateLine* lines) {
    auto mid = [&](int i) { return (lines[i].left + lines[i].right) / 2; };
    // A selection sort on the numbers: after each round, the line holding rank is the leftmost of
    // those numbered rank or higher. The records stay in place, so indexes into the array remain
    // good. Middles 50 and 20 with numbers 0 and 1 end with numbers 1 and 0.
    for (int rank = 0; rank < count; ++rank) {
        int holder = -1;
        for (int i = 0; i < count && holder < 0; ++i)
            if (lines[i].number == rank) holder = i;
        if (holder < 0) continue;
        for (int j = 0; j < count; ++j)
            if (lines[j].number > lines[holder].number && mid(j) < mid(holder)) {
                std::swap(lines[j].number, lines[holder].number);
                holder = j;
            }
    }
}

void fit_lines_to_cells(int tateCount, TateLine* tate, int yokoCount, YokoLine* yoko, int cellCount,
                        const CellWork* cells) {
    auto valid = [](int i, int n) { return i >= 0 && i < n; };
    for (int k = 0; k < cellCount; ++k) {
        const CellWork& c = cells[k];
        // A cell naming a line outside the arrays is skipped. Changes add up, so later cells see
        // lines that earlier cells have already cut or stretched.
        if (!valid(c.topLine, yokoCount) || !valid(c.bottomLine, yokoCount) || !valid(c.leftLine, tateCount) ||
            !valid(c.rightLine, tateCount))
            continue;
        YokoLine& T = yoko[c.topLine];
        YokoLine& B = yoko[c.bottomLine];
        TateLine& L = tate[c.leftLine];
        TateLine& R = tate[c.rightLine];
        for (int i = 0; i < tateCount; ++i) {
            TateLine& t = tate[i];
            // Cuts are limited to lines ranked strictly between the cell's sides, as these would
            // otherwise run on into its interior.
            if (t.number <= L.number || t.number >= R.number) continue;
            // A line through the top keeps the part above the cell. After that cut it no longer
            // passes the bottom line, so one running through the whole cell is left with its upper
            // part.
            if (t.bottom > T.bottom && t.top < T.top) t.bottom = t.bottomReach = T.bottom;
            if (t.top < B.top && t.bottom > B.bottom) t.top = t.topReach = B.top;
        }
        for (int i = 0; i < yokoCount; ++i) {
            YokoLine& y = yoko[i];
            if (y.number <= T.number || y.number >= B.number) continue;
            // Likewise, a horizontal line running through both sides is left with its part to the
            // left of the cell.
            if (y.xe > L.right && y.xs < L.left) y.xe = y.rightReach = L.right;
            if (y.xs < R.left && y.xe > R.right) y.xs = y.leftReach = R.left;
        }
        for (TateLine* s : {&L, &R}) {
            // The cell's own sides are stretched where they stop short of a corner: with the top
            // line ending at 52, a side starting at 60 is pulled up to the cell's y0.
            if (s->top > T.bottom) s->top = s->topReach = c.y0;
            if (s->bottom < B.top) s->bottom = s->bottomReach = c.y1;
        }
        for (YokoLine* s : {&T, &B}) {
            if (s->xe < R.left) s->xe = s->rightReach = c.x1;
            if (s->xs > L.right) s->xs = s->leftReach = c.x0;
        }
    }
}

void scan_cols_dense(const uint8_t* image, int rowBytes, int rowA, int rowB, int start, int limit, int* first,
                     int* after, int direction) {
    // Both end rows are counted, one more than the span passed: for rows 0 to 40 and a ratio of
    // 0.5, 20 black pixels out of 41 are enough.
    ScanDense(rowB - rowA, start, limit, first, after, direction,
              [&](int x) { return CellColumnCount(image, rowBytes, x, rowA, rowB); });
}

void scan_rows_dense(const uint8_t* image, int rowBytes, int colA, int colB, int start, int limit, int* first,
                     int* after, int direction) {
    ScanDense(colB - colA, start, limit, first, after, direction,
              [&](int y) { return CellRowCount(image, rowBytes, y, colA, colB); });
}

void cell_inner_edge_yoko(const CellInnerArgs& a, CellWork& cell, int line, int x0, int x1, int direction) {
    const YokoLine& l = a.yoko[line];
    const bool top = direction > 0;
    int edge = top ? 0 : Height();
    // A range too narrow to measure is widened: the empty range 5 to 4 becomes 4 to 5, and a
    // single column becomes three.
    if (x1 - x0 + 1 < 2) --x0, ++x1;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, a.rowBytes * 8 - 1);
    const int lastRow = Height() - 1;
    int candidate = top ? l.bottom : l.top;
    for (int off = x0; off <= x1; off += 40) {
        const int w1 = std::min(off + 39, x1);
        int lo = 1 << 30, hi = -1;
        for (int i = 0; i < a.yokoRunCount; ++i) {
            const YokoRun& r = a.yokoRuns[i];
            if (r.line != line) continue;
            // A run must reach one end of the window to set its extent; one lying wholly inside is
            // not used. Without such a run the line's own box serves.
            const bool covers = (r.xs <= off && off <= r.xe) || (r.xs <= w1 && w1 <= r.xe);
            if (covers) lo = std::min(lo, r.top), hi = std::max(hi, r.bottom);
        }
        if (hi < 0) lo = l.top, hi = l.bottom;
        // WindowEdge can probe beyond the line's box, so rows outside the image count as white.
        candidate = WindowEdge(lo, hi, w1 - off + 1, l.kind, direction, [&](int y) {
            return y < 0 || y > lastRow ? 0 : CellRowCount(a.image, a.rowBytes, y, off, w1);
        });
        // The innermost window edge wins, which keeps one straight box side off a slanted line:
        // top edges 52, 53 and 55 give 55.
        edge = top ? std::max(edge, candidate) : std::min(edge, candidate);
    }
    // If no window was measured, edge is still 0 or the image height, and the clamp gives the
    // cell's own side.
    if (top) {
        cell.innerTop = std::max(edge, cell.y0);
    } else {
        cell.innerBottom = std::min(edge, cell.y1);
    }
    if (candidate >= 0 && candidate <= lastRow && x0 <= x1 && CellRowCount(a.image, a.rowBytes, candidate, x0, x1) > 0)
        cell.edge[top ? 2 : 3] = 1;
}

void cell_inner_edge_tate(const CellInnerArgs& a, CellWork& cell, int line, int y0, int y1, int direction) {
    const TateLine& l = a.tate[line];
    const bool left = direction > 0;
    int edge = left ? 0 : Width();
    if (y1 - y0 + 1 < 2) --y0, ++y1;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, Height() - 1);
    const int lastColumn = a.rowBytes * 8 - 1;
    int candidate = left ? l.right : l.left;
    for (int off = y0; off <= y1; off += 40) {
        const int w1 = std::min(off + 39, y1);
        int lo = 1 << 30, hi = -1;
        for (int i = 0; i < a.tateRunCount; ++i) {
            const TateRun& r = a.tateRuns[i];
            if (r.line != line) continue;
            const bool covers = (r.top <= off && off <= r.bottom) || (r.top <= w1 && w1 <= r.bottom);
            if (covers) lo = std::min(lo, r.left), hi = std::max(hi, r.right);
        }
        // With no run at either window end, the box is shifted along the slant: for slope 0.01,
        // topReach 100 and w1 299 the shift rounds to 2, so a left of 50 gives lo 52.
        if (hi < 0) {
            // The line's own width, placed by the page slant at the window's last row.
            const int shift = static_cast<int>((w1 - l.topReach) * a.slope + 0.5f);
            if (a.slope >= 0) {
                lo = l.left + shift;
                hi = lo + (l.right - l.left);
            } else {
                hi = l.right - shift;
                lo = hi - (l.right - l.left);
            }
        }
        candidate = WindowEdge(lo, hi, w1 - off + 1, l.kind, direction, [&](int x) {
            return x < 0 || x > lastColumn ? 0 : CellColumnCount(a.image, a.rowBytes, x, off, w1);
        });
        edge = left ? std::max(edge, candidate) : std::min(edge, candidate);
    }
    if (left) {
        cell.innerLeft = std::max(edge, cell.x0);
    } else {
        cell.innerRight = std::min(edge, cell.x1);
    }
    if (candidate >= 0 && candidate <= lastColumn && y0 <= y1 &&
        CellColumnCount(a.image, a.rowBytes, candidate, y0, y1) > 0)
        cell.edge[left ? 0 : 1] = 1;
}

int SEL_cell_inner_box(const CellInnerArgs& a) {
    CellWork& c = a.cells[a.index];
    // The edge functions set flags but do not clear them, so old ones must go first.
    std::fill(c.edge, c.edge + 4, 0);
    const int midX = (c.x0 + c.x1) / 2, midY = (c.y0 + c.y1) / 2;
    int f = 0, lt = 0, rt = 0, lb = 0, rb = 0;
    const int topRows = std::min(c.y1, c.y0 + 40), bottomRows = std::max(c.y0, c.y1 - 40);
    // Each corner is scanned in a strip of at most 41 rows, from the cell's side to its middle. A
    // side line at columns 100 to 103 gives lt 104, and measuring starts at 105, which keeps its
    // black out of the row counts. Where the line begins, f, is not used.
    scan_cols_dense(a.image, a.rowBytes, c.y0, topRows, c.x0, midX, &f, &lt, 1);
    scan_cols_dense(a.image, a.rowBytes, c.y0, topRows, c.x1, midX, &f, &rt, -1);
    scan_cols_dense(a.image, a.rowBytes, bottomRows, c.y1, c.x0, midX, &f, &lb, 1);
    scan_cols_dense(a.image, a.rowBytes, bottomRows, c.y1, c.x1, midX, &f, &rb, -1);
    cell_inner_edge_yoko(a, c, c.topLine, lt + 1, rt - 1, 1);
    cell_inner_edge_yoko(a, c, c.bottomLine, lb + 1, rb - 1, -1);
    c.borderless = c.innerTop >= c.innerBottom;
    int tl = 0, bl = 0, tr = 0, br = 0;
    const int leftCols = std::min(c.x1, c.x0 + 40), rightCols = std::max(c.x0, c.x1 - 40);
    // The same for the side lines: the top and bottom lines' rows are left out of the column
    // counts.
    scan_rows_dense(a.image, a.rowBytes, c.x0, leftCols, c.y0, midY, &f, &tl, 1);
    scan_rows_dense(a.image, a.rowBytes, c.x0, leftCols, c.y1, midY, &f, &bl, -1);
    scan_rows_dense(a.image, a.rowBytes, rightCols, c.x1, c.y0, midY, &f, &tr, 1);
    scan_rows_dense(a.image, a.rowBytes, rightCols, c.x1, c.y1, midY, &f, &br, -1);
    cell_inner_edge_tate(a, c, c.rightLine, tr + 1, br - 1, -1);
    cell_inner_edge_tate(a, c, c.leftLine, tl + 1, bl - 1, 1);
    // Tested only while the mark is 0, so that a sufficient width cannot clear a mark set for lack
    // of height.
    if (c.borderless == 0) c.borderless = c.innerLeft >= c.innerRight;
    return 0;
}

int SEL_cell_inner_lbl_hocr(const CellLabelArgs& a) {
    const CellWork& c = *a.cell;
    const int s = std::max(g_tablePage.stretch, 1);
    // 2 also answers for an inverted box or one outside the page, so it does not by itself mean
    // that something was found in the cell.
    if (c.x1 < c.x0 || c.y1 < c.y0 || c.innerRight < c.innerLeft || c.innerBottom < c.innerTop) return 2;
    // The box is drawn in by one working pixel per side before scaling: with s 3, innerLeft 10 and
    // innerRight 50 give 33 to 147.
    const int x0 = (c.innerLeft + 1) * s, x1 = (c.innerRight - 1) * s;
    const int y0 = (c.innerTop + 1) * s, y1 = s * (c.innerBottom - 1);
    // The row width in bits, rounded up to whole bytes: 1001 becomes 1008.
    const int width = (g_tablePage.fullWidth + 7) / 8 * 8;
    if (x1 < x0 || y1 < y0 || x1 >= width || y1 >= g_tablePage.fullHeight) return 2;
    auto* boxes = static_cast<LblRect*>(OCR_MALLOC(sizeof(LblRect) * kPageLabelCapacity));
    if (!boxes) return 10;
    int count = 0;
    LblRect* list = boxes;
    // The labeller receives the address of list, so boxes keeps the pointer that must be freed.
    // Labels are read from index 1.
    const int n = lbefs_xy2_label(a.full, a.rows, a.work, width, x0, y0, x1, y1, &count, &list);
    if (n < 0) {
        OCR_FREE(boxes);
        return -1;
    }
    int specks = 0;
    for (int i = 1; i <= n; ++i)
        specks += list[i].x2 - list[i].x1 <= 3 && list[i].y2 - list[i].y1 < 4;
    OCR_FREE(boxes);
    // The earlier range check keeps the area above zero. An interior of 200 by 100 pixels
    // tolerates 20 specks; the 21st makes the result 1.
    const double area = static_cast<double>(x1 - x0 + 1) * (y1 - y0 + 1);
    if (specks / area > 0.001) return 1;
    return n == 0 ? 3 : 2;
}

namespace {

void ClearSegment(SegmtInf& seg) {
    // Resetting the record after the free leaves no stale pointer to free a second time.
    if (seg.pieces) OCR_FREE(seg.pieces);
    seg = SegmtInf{};
}

// The segment records of one direction: the prepared entries (one for each
// line kept, and for each line not kept whose bound flag is 0, in line
// order, as the segment output writes them) go to the kept lines in order;
// the others are released. out has room for count entries.
template <class Line>
void KeepSegments(Line* lines, int count, SegmtInf* out, SegmtInf** segs, int32_t* segCount, bool keepAll) {
    SegmtInf* prepared = *segs;
    const int preparedCount = prepared ? *segCount : 0;
    int cursor = 0, kept = 0;
    for (int i = 0; i < count; ++i) {
        Line& l = lines[i];
        // Line-only mode makes no cells that could mark lines as used, so every line is marked
        // here, deleted ones included.
        if (keepAll) l.state = 1, l.deleted = 0;
        const bool keep = l.state == 1 && l.deleted != -1;
        if (!keep && l.link != 0) continue;  // no entry was written for it
        if (cursor >= preparedCount) break;
        SegmtInf& e = prepared[cursor++];
        if (!keep) {
            ClearSegment(e);
            continue;
        }
        SegmtInf& o = out[kept++];
        // The piece list changes owner here; blanking the entry leaves a single pointer to it.
        o = e;
        e = SegmtInf{};
        if constexpr (std::is_same_v<Line, YokoLine>) {
            o.xs = l.xs, o.ys = l.top, o.xe = l.xe, o.ye = l.bottom;
        } else {
            o.xs = l.left, o.ys = l.top, o.xe = l.right, o.ye = l.bottom;
        }
        o.kind = l.kind;
        o.valid = 1;
        // Dropped lines leave no gap in the output, so index is the way back to the line.
        o.index = i;
    }
    // Entries left over after the last line still own piece lists and are released before their
    // array.
    for (int k = cursor; k < preparedCount; ++k) ClearSegment(prepared[k]);
    if (prepared) OCR_FREE(prepared);
    // With nothing kept, the record gets a null list and count 0. If the shrinking fails, the
    // larger block is still valid and is used as it is.
    if (kept == 0) {
        OCR_FREE(out);
        out = nullptr;
    } else if (auto* shrunk = static_cast<SegmtInf*>(OCR_REALLOC(out, sizeof(SegmtInf) * kept))) {
        out = shrunk;
    }
    *segs = out;
    *segCount = kept;
}

}  // namespace

int D_SEL_kk_getdata(YokoLine* yoko, int yokoCount, TateLine* tate, int tateCount, const YokoRun*, int,
                     const TateRun*, int, HyouWork* record, int lineOnly) {
    // Both arrays are allocated before anything changes, so that a failure
    // leaves the record as it was.
    auto* newY = static_cast<SegmtInf*>(OCR_CALLOC(static_cast<size_t>(yokoCount ? yokoCount : 1), sizeof(SegmtInf)));
    // A count of 0 still asks for one record, since a zero-size allocation may return null and
    // would pass for a failure.
    auto* newT = static_cast<SegmtInf*>(OCR_CALLOC(static_cast<size_t>(tateCount ? tateCount : 1), sizeof(SegmtInf)));
    if (!newY || !newT) {
        if (newY) OCR_FREE(newY);
        if (newT) OCR_FREE(newT);
        return 10;
    }
    // From here KeepSegments owns the new arrays: each ends up in the record or is freed, and the
    // old segment array is freed too.
    KeepSegments(yoko, yokoCount, newY, &record->hSegs, &record->hSegCount, lineOnly != 0);
    KeepSegments(tate, tateCount, newT, &record->vSegs, &record->vSegCount, lineOnly != 0);
    return 0;
}

void scale_down_tate_in(int count, TateLine* lines, int factor) {
    // A zero or negative factor leaves the lines as they are, which also rules out a division by
    // zero.
    if (factor <= 0) return;
    for (int i = 0; i < count; ++i) {
        TateLine& l = lines[i];
        // The side positions and the reaches are divided, while top and bottom keep their scale.
        // Division drops the remainder: 7 by 2 gives 3.
        l.left /= factor, l.right /= factor, l.topReach /= factor, l.bottomReach /= factor;
    }
}

void scale_down_yoko_in(int count, YokoLine* lines, int factor) {
    if (factor <= 0) return;
    for (int i = 0; i < count; ++i) {
        YokoLine& l = lines[i];
        // Here xs and xe keep their scale, as top and bottom do for the vertical lines.
        l.top /= factor, l.bottom /= factor, l.rightReach /= factor, l.leftReach /= factor;
    }
}

void scale_down_boxes(int count, uint16_t* boxes, int factor) {
    if (factor <= 0) return;
    // A box is four consecutive values, hence the 4; with factor 3, a value of 100 becomes 33. A
    // second call would divide again.
    for (int i = 0; i < 4 * count; ++i) boxes[i] = static_cast<uint16_t>(boxes[i] / factor);
}
