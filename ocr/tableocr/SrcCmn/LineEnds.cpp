#include "ocr/tableocr/SrcCmn/LineEnds.h"

#include "ocr/tableocr/SrcCmn/SelSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Traces a yoko line on from its end (x, row) towards limit. The run's own
// trace stopped at the run's end, and where its last step went up at a
// fork (the trace's row white there with black above and below it) on to a
// word's stroke standing on the rule, the end lies on the stroke: traced
// afresh from there, the line went no further, and the rule's piece
// between it and the frame line was lost (a word on a bottom rule beside
// the corner at 200 dpi: the bottom-left cell not closed). A trace that
// makes no step from such an end is taken again from the fork's lower
// branch, as the trace goes back to a fork at a dead end. The end may also
// lie on the foot of a word's letter standing on the rule, one or two white
// rows above the rule's top there, the foot joined to the rule only further
// inward (a row rule's piece beside a merged cell at 300 dpi, the chain's
// first run taking the letter's foot): the trace is taken again from the
// rule's row below the end where the rule runs on inward at that row.
void TraceYokoEnd(int x, int row, int limit, int dir, const YokoLine& l, int gap, const TraceImage& img, int* endX,
                  int* endRow) {
    trace_yoko(x, limit, row, l.top, l.bottom, endX, endRow, dir, gap, img);
    if (*endX != x || x == limit || row + 2 > l.bottom) return;
    if (trace_image_black(img, x, row + 1)) return;
    int lower = -1;
    if (trace_image_black(img, x - dir, row + 1) && trace_image_black(img, x, row + 2)) {
        lower = row + 2;
    } else {
        for (int r = row + 2; r <= std::min(row + 3, l.bottom); ++r) {
            if (!trace_image_black(img, x, r)) continue;
            if (trace_image_black(img, x - dir, r)) lower = r;
            break;
        }
    }
    if (lower < 0) return;
    int lowerX = x, lowerRow = lower;
    trace_yoko(x, limit, lower, l.top, l.bottom, &lowerX, &lowerRow, dir, gap, img);
    if (lowerX != x) *endX = lowerX, *endRow = lowerRow;
}

}  // namespace

void extend_yoko_line_ends(int count, YokoLine* lines, const TableBox& box, int* lengthSum, int* riseSum,
                           const TraceImage& img) {
    const int gap = g_tablePage.gapTol2;
    int length = 0, rise = 0;
    for (int i = 0; i < count; ++i) {
        YokoLine& l = lines[i];
        if (l.deleted == -1) continue;
        int x = l.rightReach, row = l.yEnd;
        TraceYokoEnd(l.rightReach, l.yEnd, box.x2, 1, l, gap, img, &x, &row);
        l.xe = l.rightReach = x;
        l.yEnd = row;
        x = l.leftReach, row = l.yStart;
        TraceYokoEnd(l.leftReach, l.yStart, box.x1, -1, l, gap, img, &x, &row);
        l.xs = l.leftReach = x;
        l.yStart = row;
        length += l.rightReach - l.leftReach;
        rise += l.yStart - l.yEnd;
    }
    *lengthSum = length;
    *riseSum = rise;
}

void extend_tate_line_ends(int a, const TableBox& box, int count, TateLine* lines, const TraceImage& img) {
    const int gap = g_tablePage.gapTol2;
    for (int i = 0; i < count; ++i) {
        TateLine& l = lines[i];
        if (l.deleted == -1) continue;
        int col = l.xBottom, row = l.bottomReach;
        trace_tate(l.left, l.right, l.xBottom, l.bottomReach, std::min(box.y2, l.bottomReach + 4 * a), 1, &col, &row,
                   gap, img);
        l.bottom = l.bottomReach = row;
        l.xBottom = col;
        col = l.xTop, row = l.topReach;
        trace_tate(l.left, l.right, l.xTop, l.topReach, std::max(box.y1, l.topReach - 4 * a), -1, &col, &row, gap,
                   img);
        l.top = l.topReach = row;
        l.xTop = col;
    }
}

void fix_dotted_yoko_ends(int count, YokoLine* lines, int* lengthSum, int* riseSum, const TraceImage& img) {
    const int gap = g_tablePage.gapTol2;
    int length = 0, rise = 0;
    for (int i = 0; i < count; ++i) {
        YokoLine& l = lines[i];
        if (l.kind != 1 || l.deleted == -1) continue;
        int column = 0, centre = 0, top = 0, bottom = 0;
        thinnest_row_band(1, l.rightReach, l.rightReach + gap, l.top, l.bottom, &column, &centre, &top, &bottom, img);
        l.yEnd = centre;
        l.xe = l.rightReach;
        thinnest_row_band(1, l.leftReach - gap, l.leftReach, l.top, l.bottom, &column, &centre, &top, &bottom, img);
        l.yStart = centre;
        l.xs = l.leftReach;
        length += l.rightReach - l.leftReach;
        rise += l.yStart - l.yEnd;
    }
    *lengthSum = length;
    *riseSum = rise;
}

void fix_dotted_tate_ends(int count, TateLine* lines, const TraceImage& img) {
    const int gap = g_tablePage.gapTol2;
    for (int i = 0; i < count; ++i) {
        TateLine& l = lines[i];
        if (l.kind != 1 || l.deleted == -1) continue;
        int centre = 0, row = 0, left = 0, right = 0;
        thinnest_column_band(l.left, l.right, l.bottomReach, l.bottomReach + gap, &centre, &row, &left, &right, img);
        l.xBottom = centre;
        l.bottom = l.bottomReach;
        thinnest_column_band(l.left, l.right, l.topReach - gap, l.topReach, &centre, &row, &left, &right, img);
        l.xTop = centre;
        l.top = l.topReach;
    }
}

void cut_tate_line_into_runs(const TateLine& line, TateRun* runs, int* runCount, int runHeight) {
    if (line.bottom == 0 || runHeight <= 0) return;
    for (int y = line.top; y <= line.bottom && *runCount < kMaxTableRuns; y += runHeight) {
        TateRun r{};
        r.left = line.left;
        r.right = line.right;
        r.top = y;
        r.bottom = std::min(line.bottom, y + runHeight - 1);
        r.line = -1;
        runs[(*runCount)++] = r;
    }
}

namespace {

// A long line's end read on the full-resolution page: the outermost ink
// pixel of the rows about the line's end (on a skewed page the rule steps a
// row now and then, and the row holding its tip may hold only a few pixels
// of it), the rule's rows in the column two labelling pixels inward from it,
// and their middle. A pixel whose ink does not run on inward for two
// labelling pixels, in its own row or the rows next to it, is a speck (the
// noise of a scan beside the rule's end) and not read. False where nothing
// is read.
struct PageEnd {
    double column, row;
    int rows;
};

bool read_page_end(const YokoLine& l, int side, const uint8_t* page, int f, PageEnd* end) {
    const int W = g_tablePage.fullWidth, H = g_tablePage.fullHeight;
    const size_t stride = static_cast<size_t>((W + 7) / 8);
    const int x = side ? l.xe : l.xs, y = side ? l.yEnd : l.yStart;
    const int y0 = std::max(0, f * (y - 2)), y1 = std::min(H - 1, f * (y + 3) - 1);
    // The columns searched: two labelling pixels either side of the end.
    const int near = std::max(0, f * (x - 2)), far = std::min(W - 1, f * (x + 3) - 1);
    const int step = side ? -1 : 1, from = side ? far : near, to = side ? near : far;
    const auto ink = [&](int r, int c) {
        return r >= 0 && r < H && c >= 0 && c < W &&
               (page[stride * static_cast<size_t>(r) + static_cast<size_t>(c >> 3)] & (0x80 >> (c & 7)));
    };
    int outer = -1;
    for (int r = y0; r <= y1; ++r) {
        int c = from;
        while (c != to + step && !ink(r, c)) c += step;
        if (c == to + step || (outer >= 0 && (side ? c <= outer : c >= outer))) continue;
        bool joined = true;
        for (int k = 1; k <= 2 * f && joined; ++k)
            joined = ink(r - 1, c + step * k) || ink(r, c + step * k) || ink(r + 1, c + step * k);
        if (joined) outer = c;
    }
    if (outer < 0) return false;
    const int inward = outer + step * 2 * f;
    int rows = 0;
    long sumRow = 0;
    for (int r = y0; r <= y1; ++r)
        if (ink(r, inward)) sumRow += r, ++rows;
    if (rows == 0) return false;
    *end = PageEnd{double(outer), double(sumRow) / rows, rows};
    return true;
}

}  // namespace

void add_border_tate_lines(const TableBox& box, const YokoLine* yoko, int yokoCount, TateLine* tate, TateRun* runs,
                           int* tateCount, int* runCount, int runHeight, bool alongEnds, int rightInset,
                           double leftInset, const uint8_t* page) {
    const int W = static_cast<int>(0.9 * (box.x2 - box.x1)), T = g_tablePage.gapTol;
    int n = 0, sumL = 0, sumR = 0, first = -1, last = -1;
    // The long lines in the order of their rank. A dropped line (a piece
    // the merge folded into another, which keeps its rank) is no line of
    // the table: counted, a row rule's short leftover pulled the mean of
    // the left ends off the box's side, and a frameless table lost both
    // borders and so its outer columns.
    const auto longLine = [&](const YokoLine& l) { return l.deleted != -1 && l.xe - l.xs >= W; };
    for (int rank = 0; rank < yokoCount; ++rank)
        for (int i = 0; i < yokoCount; ++i) {
            const YokoLine& l = yoko[i];
            if (l.number != rank || !longLine(l)) continue;
            if (first < 0) first = i;
            last = i;
            sumL += l.xs;
            sumR += l.xe;
            ++n;
        }
    if (n < 3) return;
    const int L = sumL / n, R = sumR / n;
    if (L > box.x1 + T || R < box.x2 - T) return;
    const auto covered = [&](int x) {
        for (int i = 0; i < *tateCount; ++i)
            if (std::abs(tate[i].left - x) <= T || std::abs(tate[i].right - x) <= T) return true;
        return false;
    };
    const bool leftMissing = !covered(L), rightMissing = !covered(R);
    if (!leftMissing && !rightMissing) return;
    // With a full-resolution page the ends are read on it: a labelling
    // pixel holds two page pixels at 300 dpi, and the ends read in whole
    // labelling pixels put a border up to two page pixels off the rows'
    // ends on a skewed page. A rule runs half its thickness past the
    // border's middle (the drawn corner closes there), so each end gives
    // the border's middle at half its rule's rows inside its first or last
    // ink, in page pixels; a side where fewer than three ends read keeps
    // the labelling ends.
    const int f = std::max(1, g_tablePage.stretch);
    std::vector<PageEnd> ends;
    bool onPage[2] = {false, false};
    if (alongEnds && page && g_tablePage.fullWidth > 0 && g_tablePage.fullHeight > 0) {
        ends.assign(2 * static_cast<size_t>(yokoCount), PageEnd{0.0, 0.0, 0});
        for (int side = 0; side < 2; ++side) {
            int read = 0;
            for (int i = 0; i < yokoCount; ++i) {
                const YokoLine& l = yoko[i];
                if (l.number < 0 || l.number >= yokoCount || !longLine(l)) continue;
                PageEnd& e = ends[2 * static_cast<size_t>(i) + side];
                if (!read_page_end(l, side, page, f, &e)) continue;
                e.column += side ? -e.rows / 2.0 : e.rows / 2.0;
                ++read;
            }
            onPage[side] = read >= 3;
        }
    }
    // On a skewed page the ends of the lines lie on a slanted column, and a
    // border at the column of their mean misses the rows at either end by
    // the skew. With alongEnds the border follows the straight fit of the
    // end columns against the rows at those ends instead; the end that lies
    // farthest off the fit is left out while it is more than a labelling
    // pixel off and three ends remain (a rule that came back short, or a
    // line that ran into a word). Read on the page, the fit is in page
    // pixels.
    double fit[2][2] = {{double(L), 0.0}, {double(R), 0.0}};
    if (alongEnds)
        for (int side = 0; side < 2; ++side) {
            bool out[kMaxTableLines] = {};
            const bool full = onPage[side];
            const auto use = [&](int i) {
                const YokoLine& l = yoko[i];
                if (out[i] || l.number < 0 || l.number >= yokoCount || !longLine(l)) return false;
                return !full || ends[2 * static_cast<size_t>(i) + side].rows > 0;
            };
            const auto endOf = [&](int i, double* x, double* y) {
                const YokoLine& l = yoko[i];
                if (full) {
                    const PageEnd& e = ends[2 * static_cast<size_t>(i) + side];
                    *x = e.column, *y = e.row;
                } else {
                    *x = side ? l.xe : l.xs, *y = side ? l.yEnd : l.yStart;
                }
            };
            const double tolerance = full ? f : 1.0;
            for (;;) {
                double sy = 0, syy = 0, sx = 0, sxy = 0;
                int kept = 0;
                for (int i = 0; i < yokoCount; ++i) {
                    if (!use(i)) continue;
                    double x, y;
                    endOf(i, &x, &y);
                    sy += y, syy += y * y, sx += x, sxy += x * y, ++kept;
                }
                if (kept == 0) break;
                const double d = kept * syy - sy * sy;
                const double slope = d > 0 ? (kept * sxy - sx * sy) / d : 0.0;
                fit[side][0] = (sx - slope * sy) / kept, fit[side][1] = slope;
                if (kept <= 3) break;
                int worst = -1;
                double off = tolerance;
                for (int i = 0; i < yokoCount; ++i) {
                    if (!use(i)) continue;
                    double x, y;
                    endOf(i, &x, &y);
                    const double e = std::fabs(x - fit[side][0] - slope * y);
                    if (e > off) off = e, worst = i;
                }
                if (worst < 0) break;
                out[worst] = true;
            }
        }
    // The middle column of a border line at a row: leftInset and
    // rightInset pixels inside the lines' ends. Along the ends the left
    // inset is added before the fit is rounded, so that half a pixel
    // places the border on the nearer of two labelling pixels. Read on the
    // page, the fit gives the middle itself, in page pixels: a line's
    // middle is rounded down to a labelling pixel everywhere else, a
    // quarter pixel short of it on average, and the border takes the
    // labelling pixel nearest its middle read the same way.
    const auto middle = [&](int side, int row) {
        if (onPage[side]) {
            const double at = fit[side][0] + fit[side][1] * (f * row + (f - 1) / 2.0);
            return static_cast<int>(std::lround((at - (f - 1) / 2.0) / f - 0.25));
        }
        const double at = fit[side][0] + fit[side][1] * row;
        if (side) return static_cast<int>(alongEnds ? std::lround(at) : at) - rightInset;
        return alongEnds ? static_cast<int>(std::lround(at + leftInset))
                         : static_cast<int>(at) + static_cast<int>(leftInset);
    };
    const int top = yoko[first].top, bottom = yoko[last].bottom;
    const auto add = [&](int side) {
        if (*tateCount >= kMaxTableLines) return;
        TateLine& t = tate[*tateCount];
        std::memset(&t, 0, sizeof(t));
        t.xTop = middle(side, top);
        t.xBottom = middle(side, bottom);
        t.left = std::min(t.xTop, t.xBottom) - 1;
        t.right = std::max(t.xTop, t.xBottom) + 1;
        t.top = top;
        t.bottom = bottom;
        t.number = *tateCount;
        t.topReach = t.top;
        t.bottomReach = t.bottom;
        ++*tateCount;
        if (t.xTop == t.xBottom) {
            cut_tate_line_into_runs(t, runs, runCount, runHeight);
            return;
        }
        // The runs follow the slant: each one a pixel either side of the
        // border's middle at its own middle row.
        TateLine piece = t;
        for (int y = t.top; y <= t.bottom && *runCount < kMaxTableRuns; y += runHeight) {
            piece.top = y;
            piece.bottom = std::min(t.bottom, y + runHeight - 1);
            const int m = middle(side, (piece.top + piece.bottom) / 2);
            piece.left = m - 1;
            piece.right = m + 1;
            cut_tate_line_into_runs(piece, runs, runCount, runHeight);
        }
    };
    if (leftMissing) add(0);
    if (rightMissing) add(1);
}
