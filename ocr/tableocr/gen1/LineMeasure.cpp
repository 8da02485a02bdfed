#include "ocr/tableocr/gen1/LineMeasure.h"

#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/colour/TuningSets.h"
#include "ocr/tableocr/gen1/RunBuckets.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Black pixels of column x over rows y0..y1.
int ColumnCount(const uint8_t* page, size_t stride, int x, int y0, int y1) {
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    const uint8_t* p = page + stride * y0 + (x >> 3);
    int n = 0;
    for (int y = y0; y <= y1; ++y, p += stride) n += (*p & bit) != 0;
    return n;
}

// A run seen across its line: across0..across1 are rows of a horizontal run
// (columns of a vertical one), along0..along1 the other axis.
struct RunSpan {
    int across0, across1, along0, along1;
    bool hollow;
};

// The full-resolution reference page and the axis being measured.
struct Reference {
    const uint8_t* bits;
    size_t stride;
    int width, height;
    bool horizontal;  // across = rows
    int AcrossDim() const { return horizontal ? height : width; }
    int AlongDim() const { return horizontal ? width : height; }
    int Count(int across, int a0, int a1) const {
        if (across < 0 || across >= AcrossDim()) return 0;
        return horizontal ? tbl_bits_count(bits + stride * across, a0, a1) : ColumnCount(bits, stride, across, a0, a1);
    }
};

struct Edges {
    int upper, lower;
    bool found;
};

// The edges of one run across its line on the reference page. whiteBackground:
// the variant that pushes a first qualifying edge outwards and falls back to
// the run's middle.
Edges MeasureRun(const Reference& ref, const RunSpan& s, int a, int f, bool whiteBackground) {
    const int a0 = std::clamp(f * s.along0, 0, ref.AlongDim() - 1), a1 = std::clamp(f * s.along1, 0, ref.AlongDim() - 1);
    const int lo = std::max(f * s.across0, f), hi = std::min(f * (s.across1 + 1), ref.AcrossDim() - f - 1);
    if (s.hollow) {
        if (s.across1 - s.across0 >= 2) return {f * (s.across0 + 1), f * (s.across1 - 1), true};
        return {lo, hi, true};
    }
    const int need = (a * 8 / 10) * f;
    const int from = f * s.across0 - f, to = hi + f;
    Edges e{lo, hi, false};
    bool upperFound = false, lowerFound = false;
    for (int p = from; p <= to; ++p)
        if (ref.Count(p, a0, a1) >= need) {
            e.upper = p;
            upperFound = true;
            if (whiteBackground && p == from)
                for (int k = 1; k <= 4 && ref.Count(p - k, a0, a1) >= need; ++k) e.upper = p - k;
            break;
        }
    for (int p = to; p >= from; --p)
        if (ref.Count(p, a0, a1) >= need) {
            e.lower = p;
            lowerFound = true;
            if (whiteBackground && p == to)
                for (int k = 1; k <= 4 && ref.Count(p + k, a0, a1) >= need; ++k) e.lower = p + k;
            break;
        }
    e.found = upperFound && lowerFound;
    if (whiteBackground && !e.found) e.upper = e.lower = f * (s.across0 + s.across1) / 2;
    return e;
}

template <class Line, class Run, class SpanOf, class Inside, class Skip>
void MeasureLines(const Reference& ref, int a, Line* lines, int count, const Run* runs, int runCount, SpanOf spanOf,
                  Inside inside, Skip skip, bool hollowGetsTwo) {
    const int f = g_tablePage.stretch;
    auto ownerOf = [](const Run& r) { return r.line; };
    RunBuckets buckets(runs, runCount, count, ownerOf);
    for (int l = 0; l < count; ++l) {
        Line& line = lines[l];
        if (line.deleted == -1) continue;
        if (hollowGetsTwo && line.kind == 2) {
            line.thickness = 2.0f;
            continue;
        }
        int sum = 0, n = 0;
        buckets.ForEach(l, runs, ownerOf, [&](int i) {
            const Run& r = runs[i];
            if (skip(r) || !inside(line, r)) return;
            const Edges e = MeasureRun(ref, spanOf(r), a, f, false);
            sum += e.lower - e.upper + 1;
            ++n;
        });
        line.thickness = (n == 0 || sum < 1) ? 2.0f : static_cast<float>(sum / n);
    }
}

}  // namespace

void tbl_refine_yoko_runs(int a, YokoRun* runs, int count, const TableBox& box, const uint8_t* page, int rowBytes,
                          int d) {
    const int strong = a * 8 / 10, weak = a * 3 / 10;
    for (int i = 0; i < count; ++i) {
        YokoRun& r = runs[i];
        auto rowCount = [&](int y) { return tbl_bits_count(page + static_cast<size_t>(rowBytes) * y, r.xs, r.xe); };
        int darkTop = r.top, darkBottom = r.bottom;
        int y = r.top - 1;
        if (y >= box.y1 && rowCount(y) > strong) {
            r.top = darkTop = y--;
            for (; y >= box.y1 && rowCount(y) > weak; --y) darkTop = y;
        }
        y = r.bottom + 1;
        if (y <= box.y2 && rowCount(y) > strong) {
            r.bottom = darkBottom = y++;
            for (; y <= box.y2 && rowCount(y) > weak; ++y) darkBottom = y;
        }
        const int height = r.bottom - r.top + 1;
        if (height >= d) r.used = 1;
        if (darkTop < r.top && darkBottom > r.bottom && darkBottom - darkTop + 1 >= 2 * height + 2) {
            r.valid = -1;
            r.used = 1;
        }
        r.xs = std::max(r.xs, box.x1);
        r.xe = std::min(r.xe, box.x2);
        r.top = std::max(r.top, box.y1);
        r.bottom = std::min(r.bottom, box.y2);
    }
}

void tbl_refine_tate_runs(int a, TateRun* runs, int count, const TableBox& box, const uint8_t* page, int rowBytes) {
    const int strong = a * 8 / 10, weak = a * 3 / 10;
    const size_t stride = static_cast<size_t>(rowBytes);
    for (int i = 0; i < count; ++i) {
        TateRun& r = runs[i];
        auto colCount = [&](int x) { return ColumnCount(page, stride, x, r.top, r.bottom); };
        int darkLeft = r.left, darkRight = r.right;
        int x = r.left - 1;
        if (x >= box.x1 && colCount(x) >= strong) {
            r.left = darkLeft = x--;
            for (; x >= box.x1 && colCount(x) >= weak; --x) darkLeft = x;
        }
        x = r.right + 1;
        if (x <= box.x2 && colCount(x) >= strong) {
            r.right = darkRight = x++;
            for (; x <= box.x2 && colCount(x) >= weak; ++x) darkRight = x;
        }
        const int width = r.right - r.left + 1;
        if (darkLeft < r.left && darkRight > r.right && darkRight - darkLeft + 1 >= 2 * width + 2) {
            r.validity = -1;
            r.used = 1;
        }
        if (r.used) continue;
        r.left = std::max(r.left, box.x1);
        r.right = std::min(r.right, box.x2);
        r.top = std::max(r.top, box.y1);
        r.bottom = std::min(r.bottom, box.y2);
    }
}

int tbl_yoko_thickness(int a, YokoLine* lines, int count, const YokoRun* runs, int runCount, const uint8_t* reference) {
    const Reference ref{reference, static_cast<size_t>((g_tablePage.fullWidth + 7) / 8), g_tablePage.fullWidth,
                        g_tablePage.fullHeight, true};
    MeasureLines(
        ref, a, lines, count, runs, runCount,
        [](const YokoRun& r) { return RunSpan{r.top, r.bottom, r.xs, r.xe, r.flag == 2}; },
        [](const YokoLine& l, const YokoRun& r) { return l.xs < r.xs && r.xe < l.xe; },
        [](const YokoRun& r) { return r.flag == 1; }, true);
    return 0;
}

int tbl_tate_thickness(int a, TateLine* lines, int count, const TateRun* runs, int runCount, const uint8_t* reference) {
    const Reference ref{reference, static_cast<size_t>((g_tablePage.fullWidth + 7) / 8), g_tablePage.fullWidth,
                        g_tablePage.fullHeight, false};
    MeasureLines(
        ref, a, lines, count, runs, runCount,
        [](const TateRun& r) { return RunSpan{r.left, r.right, r.top, r.bottom, r.kind == 2}; },
        [](const TateLine& l, const TateRun& r) { return l.top < r.top && r.bottom < l.bottom; },
        [](const TateRun& r) { return r.kind == 1; }, true);
    return 0;
}

namespace {

// The white-background thickness: run edges and the lines' outer edges are
// written back at labelling scale.
template <class Line, class Run, class SpanOf, class Inside, class Skip, class Store, class StoreLine>
void MeasureLinesWhite(const Reference& ref, int a, Line* lines, int count, Run* runs, int runCount, SpanOf spanOf,
                       Inside inside, Skip skip, Store store, StoreLine storeLine, bool hollowGetsTwo) {
    const int f = g_tablePage.stretch;
    auto ownerOf = [](const Run& r) { return r.line; };
    RunBuckets buckets(runs, runCount, count, ownerOf);
    for (int l = 0; l < count; ++l) {
        Line& line = lines[l];
        if (line.deleted == -1) continue;
        if (hollowGetsTwo && line.kind == 2) {
            line.thickness = 2.0f;
            continue;
        }
        int sum = 0, n = 0, outer0 = 1 << 30, outer1 = -(1 << 30);
        buckets.ForEach(l, runs, ownerOf, [&](int i) {
            Run& r = runs[i];
            if (skip(r) || !inside(line, r)) return;
            const Edges e = MeasureRun(ref, spanOf(r), a, f, true);
            store(r, e.upper / f, e.lower / f);
            outer0 = std::min(outer0, e.upper);
            outer1 = std::max(outer1, e.lower);
            sum += e.lower - e.upper + 1;
            ++n;
        });
        if (n) storeLine(line, outer0 / f, outer1 / f);
        line.thickness = (n == 0 || sum < 1) ? 2.0f / static_cast<float>(f)
                                             : static_cast<float>(sum / n) / static_cast<float>(f);
    }
}

}  // namespace

int measure_yoko_thickness_first(int a, int runCount, const TableBox&, YokoRun* runs, const uint8_t* reference,
                                 int rowBytes, YokoLine* lines, int count, int) {
    const Reference ref{reference, static_cast<size_t>(rowBytes), rowBytes * 8, g_tablePage.fullHeight, true};
    MeasureLinesWhite(
        ref, a, lines, count, runs, runCount,
        [](const YokoRun& r) { return RunSpan{r.top, r.bottom, r.xs, r.xe, r.flag == 2}; },
        [](const YokoLine& l, const YokoRun& r) { return l.xs < r.xs && r.xe < l.xe; },
        [](const YokoRun& r) { return r.flag == 1; },
        [](YokoRun& r, int top, int bottom) { r.top = top, r.bottom = bottom; },
        [](YokoLine& l, int top, int bottom) { l.top = top, l.bottom = bottom; }, true);
    return 0;
}

int measure_tate_thickness_first(int a, int runCount, const TableBox&, TateRun* runs, const uint8_t* reference,
                                 int rowBytes, TateLine* lines, int count, int) {
    const Reference ref{reference, static_cast<size_t>(rowBytes), rowBytes * 8, g_tablePage.fullHeight, false};
    MeasureLinesWhite(
        ref, a, lines, count, runs, runCount,
        [](const TateRun& r) { return RunSpan{r.left, r.right, r.top, r.bottom, r.kind == 2}; },
        [](const TateLine& l, const TateRun& r) { return l.top < r.top && r.bottom < l.bottom; },
        [](const TateRun& r) { return r.kind == 1; },
        [](TateRun& r, int left, int right) { r.left = left, r.right = right; },
        [](TateLine& l, int left, int right) { l.left = left, l.right = right; }, false);
    return 0;
}

namespace {

// The window half-height of the run extraction, (int)(T30 x 0.07 x 0.25)
// and at least 1: the band margin of the run measurement.
int BandMargin() {
    const int t30 = g_tablePage.labelResolution * 30 / 100;
    return std::max(1, static_cast<int>(t30 * 0.07 * 0.25));
}

// The trace's start row: of the rows beside the thinnest column's centre
// that are black there, the one with the most black over the run. A span of
// two rows has its centre on the upper one, and where the feet of a word's
// letters stand on the rule that row is theirs, gaps between the letters:
// traced from it, the trace climbs the letters' strokes and counts them as
// the rule's steps. The centre is kept on ties.
int FullestStartRow(const uint8_t* page, int rowBytes, const YokoRun& r, int column, int centre, int bandTop,
                    int bandBottom) {
    const size_t stride = static_cast<size_t>(rowBytes);
    auto blackAt = [&](int y) { return tbl_bit(page + stride * y, column); };
    auto count = [&](int y) { return tbl_bits_count(page + stride * y, r.xs, r.xe); };
    if (!blackAt(centre)) return centre;
    int best = centre, bestCount = count(centre);
    for (int y : {centre - 1, centre + 1}) {
        if (y < bandTop || y > bandBottom || y < r.top || y > r.bottom || !blackAt(y)) continue;
        const int n = count(y);
        if (n > bestCount) best = y, bestCount = n;
    }
    return best;
}

bool TooCrooked(int total, int p, int q, int k) {
    if (total <= 0) return false;
    const double t = total;
    return p / t + q / t + k / t > 0.04;
}

}  // namespace

void tbl_check_yoko_slant(YokoLine* lines, int count, const YokoRun* runs, int runCount, float slope,
                          const uint8_t* page, int rowBytes) {
    const TraceImage img{page, rowBytes, 0};
    const int gap = g_tablePage.gapTol2, margin = BandMargin();
    auto ownerOf = [](const YokoRun& r) { return r.line; };
    RunBuckets buckets(runs, runCount, count, ownerOf);
    for (int l = 0; l < count; ++l) {
        YokoLine& line = lines[l];
        if (line.deleted == -1 || line.hollow == 2) continue;
        if (static_cast<float>(line.xe - line.xs) * g_tableTuning.lengthRatio >
            static_cast<float>(line.rightReach - line.leftReach)) {
            line.deleted = -1;
            continue;
        }
        int total = 0, sumP = 0, sumQ = 0, sumK = 0;
        // Added to the runs traced: a run stacked wholly above or below a
        // wider run of the same line that covers its columns (within a
        // column) is a word's run the chain or the overlap merge took in
        // over the rule's run, and is not traced. A word standing on a
        // rule's piece of one cell beside a merged cell gave the piece its
        // letters' run: traced along the letters, its steps and gaps made
        // the short piece crooked, and it was deleted, the two cells across
        // it joined. The rule's own runs in those columns are traced.
        const auto stacked = [&](const YokoRun& r) {
            bool over = false;
            buckets.ForEach(l, runs, ownerOf, [&](int j) {
                const YokoRun& q = runs[j];
                over = over || (q.xs <= r.xs + 1 && q.xe >= r.xe - 1 && q.xe - q.xs > r.xe - r.xs &&
                                (r.bottom < q.top || r.top > q.bottom));
            });
            return over;
        };
        buckets.ForEach(l, runs, ownerOf, [&](int i) {
            const YokoRun& r = runs[i];
            if (r.flag == 1 || stacked(r)) return;
            int column = 0, centre = 0, top = 0, bottom = 0;
            thinnest_row_band(margin, r.xs, r.xe, r.top, r.bottom, &column, &centre, &top, &bottom, img);
            centre = FullestStartRow(page, rowBytes, r, column, centre, top, bottom);
            int e1 = column, e2 = column, row = 0;
            TraceCounts fwd, bwd;
            trace_yoko_counting(column, r.xe, centre, top, bottom, &e1, &row, 1, gap, img, &fwd);
            trace_yoko_counting(column, r.xs, centre, top, bottom, &e2, &row, -1, gap, img, &bwd);
            total += e1 - e2;
            const float drift = std::fabs(slope) * static_cast<float>(r.xe - r.xs);
            if (static_cast<float>(r.bottom - r.top) >= drift) {
                // The ratio is the rise from the right end to the left end:
                // negative where the page makes lines run down to the right,
                // which the forward trace sees as down steps.
                int p = fwd.down + bwd.up, q = fwd.up + bwd.down;
                if (slope >= 0) q = std::max(0, q - static_cast<int>(drift));
                else p = std::max(0, p - static_cast<int>(drift));
                sumP += p;
                sumQ += q;
            }
            sumK += fwd.bridged + bwd.bridged;
        });
        if (TooCrooked(total, sumP, sumQ, sumK)) line.deleted = -1;
    }
}

void tbl_check_tate_slant(TateLine* lines, int count, const TateRun* runs, int runCount, float slope,
                          const uint8_t* page, int rowBytes) {
    const TraceImage img{page, rowBytes, 0};
    const int gap = g_tablePage.gapTol2;
    auto ownerOf = [](const TateRun& r) { return r.line; };
    RunBuckets buckets(runs, runCount, count, ownerOf);
    for (int l = 0; l < count; ++l) {
        TateLine& line = lines[l];
        if (line.deleted == -1 || line.hollow == 2) continue;
        int total = 0, sumP = 0, sumQ = 0, sumK = 0;
        buckets.ForEach(l, runs, ownerOf, [&](int i) {
            const TateRun& r = runs[i];
            if (r.kind == 1 || r.validity == -1) return;
            int centre = 0, row = 0, left = 0, right = 0;
            thinnest_column_band(r.left, r.right, r.top, r.bottom, &centre, &row, &left, &right, img);
            int e1 = row, e2 = row, col = 0;
            TraceCounts fwd, bwd;
            trace_tate_counting(left, right, centre, row, r.bottom, 1, &col, &e1, gap, img, &fwd);
            trace_tate_counting(left, right, centre, row, r.top, -1, &col, &e2, gap, img, &bwd);
            total += e1 - e2;
            const float drift = std::fabs(slope) * static_cast<float>(r.bottom - r.top);
            if (static_cast<float>(r.right - r.left) >= drift) {
                int p = fwd.up + bwd.down, q = fwd.down + bwd.up;
                if (slope >= 0) q = std::max(0, q - static_cast<int>(drift));
                else p = std::max(0, p - static_cast<int>(drift));
                sumP += p;
                sumQ += q;
            }
            sumK += fwd.bridged + bwd.bridged;
        });
        if (TooCrooked(total, sumP, sumQ, sumK)) line.deleted = -1;
    }
}

void fit_lines_to_cells_first(TateLine* tate, int tateCount, YokoLine* yoko, int yokoCount, const CellWork* cells,
                              int cellCount) {
    auto valid = [](int i, int n) { return i >= 0 && i < n; };
    // The row (column) at p of the straight line from (a, ra) to (b, rb).
    auto along = [](int a, int ra, int b, int rb, int p) {
        if (b == a) return ra;
        const long num = static_cast<long>(rb - ra) * (p - a), span = b - a;
        return ra + static_cast<int>((num >= 0) == (span >= 0) ? (num + span / 2) / span : (num - span / 2) / span);
    };
    // Added to the cut: a line cut back at a cell's side keeps its slope, its
    // end's row (column) carried along it to the new end. A nested page's
    // outer row rule beside the host, joined in line with the sub-table's
    // middle row, was cut back at the host's side with the row of the
    // sub-table row's far end, rows off its rule at the host; the column
    // rule below the host likewise.
    auto cutEnd = [&](YokoLine& h, int x) {
        h.yEnd = along(h.leftReach, h.yStart, h.rightReach, h.yEnd, x);
        h.xe = h.rightReach = x;
    };
    auto cutStart = [&](YokoLine& h, int x) {
        h.yStart = along(h.leftReach, h.yStart, h.rightReach, h.yEnd, x);
        h.xs = h.leftReach = x;
    };
    auto cutBottom = [&](TateLine& v, int y) {
        v.xBottom = along(v.topReach, v.xTop, v.bottomReach, v.xBottom, y);
        v.bottom = v.bottomReach = y;
    };
    auto cutTop = [&](TateLine& v, int y) {
        v.xTop = along(v.topReach, v.xTop, v.bottomReach, v.xBottom, y);
        v.top = v.topReach = y;
    };
    for (int c = 0; c < cellCount; ++c) {
        const CellWork& cell = cells[c];
        if (!valid(cell.topLine, yokoCount) || !valid(cell.bottomLine, yokoCount) ||
            !valid(cell.leftLine, tateCount) || !valid(cell.rightLine, tateCount))
            continue;
        YokoLine &T = yoko[cell.topLine], &B = yoko[cell.bottomLine];
        TateLine &L = tate[cell.leftLine], &R = tate[cell.rightLine];
        for (int i = 0; i < tateCount; ++i) {
            TateLine& v = tate[i];
            if (v.deleted == -1 || v.number <= L.number || v.number >= R.number) continue;
            if (v.top < T.top && v.bottom > T.bottom) cutBottom(v, T.bottom);
            if (v.top < B.top && v.bottom > B.bottom) cutTop(v, B.top);
        }
        for (int i = 0; i < yokoCount; ++i) {
            YokoLine& h = yoko[i];
            if (h.deleted == -1 || h.number <= T.number || h.number >= B.number) continue;
            if (h.xs < L.left && h.xe > L.right) cutEnd(h, L.right);
            if (h.xs < R.left && h.xe > R.right) cutStart(h, R.left);
        }
        for (TateLine* side : {&L, &R}) {
            if (T.bottom < side->top) side->top = side->topReach = cell.y0;
            if (B.top > side->bottom) side->bottom = side->bottomReach = cell.y1;
        }
        for (YokoLine* side : {&T, &B}) {
            if (R.left > side->xe) side->xe = side->rightReach = cell.x1;
            if (L.right < side->xs) side->xs = side->leftReach = cell.x0;
        }
    }
}
