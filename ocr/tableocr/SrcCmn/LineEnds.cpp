#include "ocr/tableocr/SrcCmn/LineEnds.h"

#include "ocr/tableocr/SrcCmn/SelSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

void extend_yoko_line_ends(int count, YokoLine* lines, const TableBox& box, int* lengthSum, int* riseSum,
                           const TraceImage& img) {
    const int gap = g_tablePage.gapTol2;
    int length = 0, rise = 0;
    for (int i = 0; i < count; ++i) {
        YokoLine& l = lines[i];
        if (l.deleted == -1) continue;
        int x = l.rightReach, row = l.yEnd;
        trace_yoko(l.rightReach, box.x2, l.yEnd, l.top, l.bottom, &x, &row, 1, gap, img);
        l.xe = l.rightReach = x;
        l.yEnd = row;
        x = l.leftReach, row = l.yStart;
        trace_yoko(l.leftReach, box.x1, l.yStart, l.top, l.bottom, &x, &row, -1, gap, img);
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

void add_border_tate_lines(const TableBox& box, const YokoLine* yoko, int yokoCount, TateLine* tate, TateRun* runs,
                           int* tateCount, int* runCount, int runHeight, bool alongEnds, int rightInset,
                           double leftInset) {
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
    // On a skewed page the ends of the lines lie on a slanted column, and a
    // border at the column of their mean misses the rows at either end by
    // the skew. With alongEnds the border follows the straight fit of the
    // end columns against the rows at those ends instead; the end that lies
    // farthest off the fit is left out while it is more than a pixel off
    // and three ends remain (a rule that came back short, or a line that
    // ran into a word).
    double fit[2][2] = {{double(L), 0.0}, {double(R), 0.0}};
    if (alongEnds)
        for (int side = 0; side < 2; ++side) {
            bool out[kMaxTableLines] = {};
            for (int kept = n;; --kept) {
                double sy = 0, syy = 0, sx = 0, sxy = 0;
                for (int i = 0; i < yokoCount; ++i) {
                    const YokoLine& l = yoko[i];
                    if (out[i] || l.number < 0 || l.number >= yokoCount || !longLine(l)) continue;
                    const double x = side ? l.xe : l.xs, y = side ? l.yEnd : l.yStart;
                    sy += y, syy += y * y, sx += x, sxy += x * y;
                }
                const double d = kept * syy - sy * sy;
                const double slope = d > 0 ? (kept * sxy - sx * sy) / d : 0.0;
                fit[side][0] = (sx - slope * sy) / kept, fit[side][1] = slope;
                if (kept <= 3) break;
                int worst = -1;
                double off = 1.0;
                for (int i = 0; i < yokoCount; ++i) {
                    const YokoLine& l = yoko[i];
                    if (out[i] || l.number < 0 || l.number >= yokoCount || !longLine(l)) continue;
                    const double e = std::fabs((side ? l.xe : l.xs) - fit[side][0] - slope * (side ? l.yEnd : l.yStart));
                    if (e > off) off = e, worst = i;
                }
                if (worst < 0) break;
                out[worst] = true;
            }
        }
    // The middle column of a border line at a row: leftInset and
    // rightInset pixels inside the lines' ends. Along the ends the left
    // inset is added before the fit is rounded, so that half a pixel
    // places the border on the nearer of two labelling pixels.
    const auto middle = [&](int side, int row) {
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
    const bool leftMissing = !covered(L), rightMissing = !covered(R);
    if (leftMissing) add(0);
    if (rightMissing) add(1);
}
