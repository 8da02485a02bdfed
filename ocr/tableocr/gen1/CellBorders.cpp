#include "ocr/tableocr/gen1/CellBorders.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/FrameWalk.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/SrcSELkkcall/RoundCornerTest.h"
#include "ocr/tableocr/colour/TuningSets.h"
#include "ocr/tableocr/gen1/FrameExtract.h"
#include "ocr/tableocr/gen1/NoiseRemoval.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <algorithm>
#include <climits>

namespace {

// The labelling page seen along rows (horizontal) or columns (vertical), so
// one search serves both directions: Count(p, a, b) is the black count of
// line p (a row for kRows) over positions a..b across it.
struct Page {
    const uint8_t* bits;
    int rowBytes;
    int height;
    int Width() const { return rowBytes * 8; }
    bool At(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width() || y >= height) return false;
        return tbl_bit(bits + static_cast<size_t>(rowBytes) * y, x);
    }
    int RowCount(int y, int x0, int x1) const {
        if (y < 0 || y >= height) return 0;
        x0 = std::max(x0, 0), x1 = std::min(x1, Width() - 1);
        return tbl_bits_count(bits + static_cast<size_t>(rowBytes) * y, x0, x1);
    }
    int ColumnCount(int x, int y0, int y1) const {
        if (x < 0 || x >= Width()) return 0;
        int n = 0;
        for (int y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y) n += At(x, y);
        return n;
    }
};

// The dense-run search: from start towards limit (exclusive of nothing: the
// limit is the last position looked at), the first position that is not
// dense after a dense one. Without a dense position: start + 2 x step.
template <class Count>
int DenseRunEnd(int start, int limit, int step, int windowLength, Count count) {
    const float need = g_tableTuning.lengthRatio * static_cast<float>(windowLength - 1);
    bool seen = false;
    for (int p = start; step > 0 ? p <= limit : p >= limit; p += step) {
        const bool dense = static_cast<float>(count(p)) >= need;
        if (dense) seen = true;
        else if (seen) return p;
    }
    return start + 2 * step;
}

// A line's extent across it: the runs' union where they cover a position
// along, else the line's own.
struct Extent {
    int lo, hi;
};

// The inner edge of one side of a cell: the horizontal form walks rows, the
// vertical form columns; dir +1 when the cell lies below (right of) the
// line. Returns the edge; *ink when a black pixel lies on the edge row of the
// last window within the span.
struct SideSearch {
    const Page& page;
    bool rows;  // true: a horizontal line (edges are rows)
    int Count(int across, int a, int b) const { return rows ? page.RowCount(across, a, b) : page.ColumnCount(across, a, b); }
};

int PlainEdge(const SideSearch& s, Extent e, int dir, int a, int b) {
    const float F = static_cast<float>(b - a) * g_tableTuning.lengthRatio;
    const auto dense = [&](int p) { return static_cast<float>(s.Count(p, a, b)) >= F / 2; };
    const auto full = [&](int p) { return static_cast<float>(s.Count(p, a, b)) >= F; };
    const int inner = dir > 0 ? e.hi : e.lo, outer = dir > 0 ? e.lo : e.hi;
    int start = inner;
    if (e.hi - e.lo + 1 > 3) start -= dir;
    // Across the line away from the cell, to the row beyond its outer row.
    const int stop = outer - dir;
    bool gap = false;
    int candidate = INT_MIN;
    for (int p = start; dir > 0 ? p >= stop : p <= stop; p -= dir) {
        if (candidate != INT_MIN) {
            if (!full(p)) break;
            continue;
        }
        if (!gap) {
            if (!dense(p)) gap = true;
            continue;
        }
        if (full(p)) candidate = p + dir;
    }
    if (candidate != INT_MIN) return candidate;
    for (int k = 0, p = start; k < 4; ++k, p += dir)
        if (!dense(p)) return p;
    return inner;
}

// The inner edge of a hollow (double) line. The runs' rows reach a row or
// two past its strokes (the band windows widen them), so one row beyond the
// extent lies inside the cell: the edge is the row next to the first dense
// row met walking from the extent's inner row across the line, which is the
// stroke nearest the cell. Without a dense row, one row beyond the extent.
int HollowEdge(const SideSearch& s, Extent e, int dir, int a, int b) {
    const float F = static_cast<float>(b - a) * g_tableTuning.lengthRatio;
    const int inner = dir > 0 ? e.hi : e.lo, outer = dir > 0 ? e.lo : e.hi;
    for (int p = inner; dir > 0 ? p >= outer : p <= outer; p -= dir)
        if (static_cast<float>(s.Count(p, a, b)) >= F / 2) return p + dir;
    return inner + dir;
}

// A dotted line's extent over the window a..b along it, narrowed to the
// rows (columns) of the dots that lie in the window. A piece's rows are the
// band of all its dots, which drift along it on a turned page: a window
// taking a few positions of the next piece took that piece's far rows,
// beyond the dots it covers. Never wider than the extent; where no dot of
// the window lies in it, the extent.
Extent WindowDots(const DottedLists& dots, bool rows, Extent e, int a, int b) {
    const int32_t* ranges = rows ? dots.yokoRanges : dots.tateRanges;
    const int lines = rows ? dots.yokoCount : dots.tateCount;
    if (!dots.boxes || !ranges || !(rows ? static_cast<const void*>(dots.yoko) : dots.tate)) return e;
    int lo = INT_MAX, hi = INT_MIN;
    for (int i = 0; i < lines; ++i) {
        // The line's own box first: only the lines meeting the window.
        if (rows) {
            const YokoLine& d = dots.yoko[i];
            if (d.deleted == -1 || d.leftReach > b || d.rightReach < a || d.top > e.hi || d.bottom < e.lo) continue;
        } else {
            const TateLine& d = dots.tate[i];
            if (d.deleted == -1 || d.topReach > b || d.bottomReach < a || d.left > e.hi || d.right < e.lo) continue;
        }
        for (int k = ranges[2 * i]; k <= ranges[2 * i + 1]; ++k) {
            const DotBox& d = dots.boxes[k];
            const int along1 = rows ? d.x1 : d.y1, along2 = rows ? d.x2 : d.y2;
            const int across1 = rows ? d.y1 : d.x1, across2 = rows ? d.y2 : d.x2;
            if (along2 < a || along1 > b || across2 < e.lo || across1 > e.hi) continue;
            lo = std::min(lo, std::max(across1, e.lo));
            hi = std::max(hi, std::min(across2, e.hi));
        }
    }
    return lo == INT_MAX ? e : Extent{lo, hi};
}

}  // namespace

int tbl_cell_borders(const uint8_t*, CellWork* cells, int index, const YokoRun* yokoRuns, int yokoRunCount,
                     const YokoLine* yoko, const TateRun* tateRuns, int tateRunCount, const TateLine* tate,
                     float slope, const uint8_t* noiseFree, int rowBytes, const DottedLists* dots) {
    CellWork& c = cells[index];
    const Page page{noiseFree, rowBytes, g_tablePage.labelHeight};
    for (int& e : c.edge) e = 0;
    const int mid = (c.x0 + c.x1) / 2, midRow = (c.y0 + c.y1) / 2;
    // The inner ends of the side lines at the top and at the bottom of the cell.
    const auto columnEnds = [&](int r0, int r1, int* left, int* right) {
        const int len = r1 - r0 + 1;
        const auto count = [&](int x) { return page.ColumnCount(x, r0, r1); };
        *left = DenseRunEnd(c.x0, mid, 1, len, count);
        *right = DenseRunEnd(c.x1, mid, -1, len, count);
    };
    int tl, tr, bl, br;
    columnEnds(c.y0, std::min(c.y1, c.y0 + 40), &tl, &tr);
    columnEnds(std::max(c.y0, c.y1 - 40), c.y1, &bl, &br);

    const SideSearch rowsSearch{page, true}, colsSearch{page, false};
    // One side: line (index) of the kind given, span first..last along it,
    // dir towards the cell. extentAt(a, b) gives the line's extent over the
    // window a..b.
    const auto side = [&](const SideSearch& s, int kind, int hollow, int first, int last, int dir, auto extentAt,
                          int* inkFlag) {
        if (first >= last) {
            if (first > last) std::swap(first, last);
            else --first, ++last;
        }
        int result = dir > 0 ? 0 : (s.rows ? page.height : page.Width());
        int lastEdge = result, lastA = first, lastB = last;
        for (int a = first; a <= last; a += 40) {
            const int b = std::min(a + 39, last);
            const Extent e = extentAt(a, b);
            int edge;
            if (kind == 0 && hollow != 2) edge = PlainEdge(s, e, dir, a, b);
            else if (kind == 2 || hollow == 2) edge = HollowEdge(s, e, dir, a, b);
            else {
                const Extent d = kind == 1 && dots ? WindowDots(*dots, s.rows, e, a, b) : e;
                edge = dir > 0 ? d.hi + 1 : d.lo - 1;
            }
            result = dir > 0 ? std::max(result, edge) : std::min(result, edge);
            lastEdge = edge, lastA = a, lastB = b;
        }
        *inkFlag = s.Count(lastEdge, lastA, lastB) > 0 ? 1 : 0;
        return result;
    };
    // Extents of the horizontal lines from their runs.
    const auto yokoExtent = [&](int line) {
        return [&, line](int a, int b) {
            Extent e{INT_MAX, INT_MIN};
            for (int k = 0; k < yokoRunCount; ++k) {
                const YokoRun& r = yokoRuns[k];
                if (r.line != line) continue;
                const bool covers = (r.leftReach <= a && a <= r.rightReach) || (r.leftReach <= b && b <= r.rightReach);
                if (!covers) continue;
                e.lo = std::min(e.lo, r.top);
                e.hi = std::max(e.hi, r.bottom);
            }
            if (e.lo == INT_MAX) e = Extent{yoko[line].top, yoko[line].bottom};
            return e;
        };
    };
    if (c.topLine >= 0) {
        const YokoLine& L = yoko[c.topLine];
        int ink = 0;
        const int edge = side(rowsSearch, L.kind & 7, L.hollow, tl, tr, 1, yokoExtent(c.topLine), &ink);
        c.innerTop = std::max(edge == 0 ? c.y0 : edge, c.y0);
        c.edge[0] = ink;
    } else {
        c.innerTop = c.y0;
    }
    if (c.bottomLine >= 0) {
        const YokoLine& L = yoko[c.bottomLine];
        int ink = 0;
        const int edge = side(rowsSearch, L.kind & 7, L.hollow, bl, br, -1, yokoExtent(c.bottomLine), &ink);
        c.innerBottom = std::min(edge, c.y1);
        c.edge[1] = ink;
    } else {
        c.innerBottom = c.y1;
    }
    c.borderless = c.innerTop >= c.innerBottom ? 1 : 0;

    // The inner ends of the top and bottom lines at the left and right sides.
    const auto rowEnds = [&](int c0, int c1, int* top, int* bottom) {
        const int len = c1 - c0 + 1;
        const auto count = [&](int y) { return page.RowCount(y, c0, c1); };
        *top = DenseRunEnd(c.y0, midRow, 1, len, count);
        *bottom = DenseRunEnd(c.y1, midRow, -1, len, count);
    };
    int lt, lb, rt, rb;
    rowEnds(c.x0, std::min(c.x1, c.x0 + 40), &lt, &lb);
    rowEnds(std::max(c.x0, c.x1 - 40), c.x1, &rt, &rb);
    // Extents of a vertical line over a window of rows: its runs where they
    // cover an end of the window, else its position along the slope.
    const auto tateExtent = [&](int line) {
        return [&, line, width = -1](int a, int b) mutable {
            const TateLine& L = tate[line];
            Extent e{INT_MAX, INT_MIN};
            for (int k = 0; k < tateRunCount; ++k) {
                const TateRun& r = tateRuns[k];
                if (r.line != line) continue;
                const bool covers = (r.topReach <= a && a <= r.bottomReach) || (r.topReach <= b && b <= r.bottomReach);
                if (!covers) continue;
                e.lo = std::min(e.lo, r.left);
                e.hi = std::max(e.hi, r.right);
            }
            if (e.lo != INT_MAX) {
                width = e.hi - e.lo + 1;
                return e;
            }
            const int w = width > 0 ? width : L.right - L.left + 1;
            if (slope >= 0) {
                const int x = static_cast<int>(slope * static_cast<float>(b - L.top) + 0.5f) + L.left;
                return Extent{x, x + w - 1};
            }
            const int x = L.right + static_cast<int>(slope * static_cast<float>(b - L.top) - 0.5f);
            return Extent{x - w + 1, x};
        };
    };
    if (c.leftLine >= 0) {
        const TateLine& L = tate[c.leftLine];
        int ink = 0;
        const int edge = side(colsSearch, L.kind & 7, L.hollow, lt, lb, 1, tateExtent(c.leftLine), &ink);
        c.innerLeft = std::max(edge == 0 ? c.x0 : edge, c.x0);
        c.edge[2] = ink;
    } else {
        c.innerLeft = c.x0;
    }
    if (c.rightLine >= 0) {
        const TateLine& L = tate[c.rightLine];
        int ink = 0;
        const int edge = side(colsSearch, L.kind & 7, L.hollow, rt, rb, -1, tateExtent(c.rightLine), &ink);
        c.innerRight = std::min(edge, c.x1);
        c.edge[3] = ink;
    } else {
        c.innerRight = c.x1;
    }
    if (!c.borderless && c.innerLeft >= c.innerRight) {
        c.borderless = 1;
        std::swap(c.innerLeft, c.innerRight);
    }
    if (c.x0 > c.x1) std::swap(c.x0, c.x1);
    if (c.y0 > c.y1) std::swap(c.y0, c.y1);
    if (c.innerLeft > c.innerRight) std::swap(c.innerLeft, c.innerRight);
    if (c.innerTop > c.innerBottom) std::swap(c.innerTop, c.innerBottom);
    c.innerLeft = std::clamp(c.innerLeft, c.x0, c.x1);
    c.innerRight = std::clamp(c.innerRight, c.x0, c.x1);
    c.innerTop = std::clamp(c.innerTop, c.y0, c.y1);
    c.innerBottom = std::clamp(c.innerBottom, c.y0, c.y1);
    return 0;
}

void tbl_cell_corner_flags(const uint8_t* noiseFree, int rowBytes, int height, CmnWork* cmn, const TateLine* tate,
                           const YokoLine* yoko, CellWork* cells, int cellCount) {
    int fl = -1, fr = -1, ft = -1, fb = -1;
    const bool frame = sel_frame_corners(cmn, cellCount, &fl, &fr, &ft, &fb, tate, yoko, cells) != 0;
    // The frame cells of the four corners and whether their corner matched.
    struct Corner {
        int bit, sx, sy;
        int cell = -1;
        bool matched = false;
    } corners[4] = {{0x80, -1, 1}, {0x40, 1, 1}, {0x10, -1, -1}, {0x20, 1, -1}};
    for (int i = 0; i < cellCount; ++i) {
        CellWork& c = cells[i];
        c.corners = c.corners2 = 0;
        const int w = c.x1 - c.x0, h = c.y1 - c.y0;
        if (w + 1 < cmn->minCellSize || h + 1 < cmn->minCellSize) continue;
        if (!((4 * w + 4) / 5 < c.innerRight - c.innerLeft + 1 && (4 * h + 4) / 5 < c.innerBottom - c.innerTop + 1))
            continue;
        const bool onTop = c.topLine == ft, onBottom = c.bottomLine == fb, onLeft = c.leftLine == fl,
                   onRight = c.rightLine == fr;
        const bool edges[4][2] = {{onTop, onLeft}, {onTop, onRight}, {onBottom, onLeft}, {onBottom, onRight}};
        for (int k = 0; k < 4; ++k) {
            Corner& q = corners[k];
            const bool frameCell = edges[k][0] && edges[k][1];
            if (frameCell) q.cell = i;
            if (!edges[k][0] && !edges[k][1]) continue;
            // Whether the two lines at the corner stop short of the cell's outer corner.
            const YokoLine& hy = yoko[q.sy > 0 ? c.topLine : c.bottomLine];
            const TateLine& vt = tate[q.sx > 0 ? c.rightLine : c.leftLine];
            // No corner of a dotted line is tested: its dots are not on the
            // noise-free page, so its corner reads as a white gap and the
            // dots of the line beyond as an arc.
            if ((hy.kind & 7) == 1 || (vt.kind & 7) == 1) continue;
            const int short1 = q.sx > 0 ? hy.xe < c.x1 : hy.xs > c.x0;
            const int short2 = q.sy > 0 ? vt.top > c.y0 : vt.bottom < c.y1;
            if (!sel_corner_test(cmn, c, q.sx, q.sy, noiseFree, rowBytes, height, short1 && short2)) continue;
            c.corners |= static_cast<uint8_t>(q.bit);
            c.corners2 |= static_cast<uint8_t>(q.bit);
            if (frameCell) q.matched = true;
        }
    }
    if (frame) {
        int matched = 0;
        for (const Corner& q : corners) matched += q.matched;
        if (matched > 1)
            for (const Corner& q : corners)
                if (!q.matched && q.cell >= 0) {
                    cells[q.cell].corners |= static_cast<uint8_t>(q.bit);
                    cells[q.cell].corners2 |= static_cast<uint8_t>(q.bit);
                }
    }
    if (cmn->rounded == 0 && cmn->cornerSamples) cmn->cornerSize = cmn->cornerSampleSum / cmn->cornerSamples;
}

int SEL_cell_inner_lbl(const uint8_t* reference, uint8_t* working, const CellWork& c, void* labelWork,
                       int32_t* runBuffer) {
    if (c.x0 >= c.x1 || c.y0 >= c.y1 || c.innerLeft >= c.innerRight || c.innerTop >= c.innerBottom) return 2;
    const int f = g_tablePage.stretch;
    const int x0 = (c.innerLeft + 1) * f, x1 = (c.innerRight - 1) * f;
    const int y0 = (c.innerTop + 1) * f, y1 = (c.innerBottom - 1) * f;
    if (x0 >= x1 || y0 >= y1) return 2;
    const int W = g_tablePage.fullWidth, H = g_tablePage.fullHeight;
    if (x1 >= W || y1 >= H) return 2;
    // The labeller writes the entries it returns; the array is not cleared.
    auto* labels = static_cast<LblRect*>(OCR_MALLOC(sizeof(LblRect) * kPageLabelCapacity));
    if (!labels) return 10;
    int count = 0;
    LblRect* out = labels;
    if (lbefs_xy2(reference, runBuffer, labelWork, (W + 7) / 8 * 8, x0, y0, x1, y1, &count, &out) < 0) {
        OCR_FREE(labels);
        return -1;
    }
    int tiny = 0;
    for (int i = 1; i <= count; ++i)
        if (labels[i].x2 - labels[i].x1 <= 3 && labels[i].y2 - labels[i].y1 <= 3) ++tiny;
    OCR_FREE(labels);
    if (count == 0) return 3;
    const double area = static_cast<double>(y1 - y0 + 1) * (x1 - x0 + 1);
    if (!(tiny / area > 0.001)) return 2;
    const int rc = niblack4_filter_components(working, W, H, x0, y0, x1, y1, 11, 8);
    if (rc != 0 && rc != 8) return -1;
    tbl_clean_specks1(working, W, H, x0, x1, y0, y1);
    if (g_tablePage.fullResolution > 300) tbl_clean_specks2(working, W, H, x0, x1, y0, y1);
    return 1;
}
