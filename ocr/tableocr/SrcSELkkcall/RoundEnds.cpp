/*
 * Finds rounded ends of ruled lines and round corners of cells, and learns the corner size from
 * them. The two line passes trace arcs to both sides of each end of the lines not deleted, hand
 * accepted arcs to the record calls, then bridge facing pieces with lines of the other direction.
 * They leave their result in cornerSize and rounded of cmn. The cell pass needs finished cells,
 * tests their corners with that size, and replaces it by the mean of the sampled corners only
 * while rounded is 0.
 */
#include "ocr/tableocr/SrcSELkkcall/RoundEnds.h"

#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/FrameWalk.h"
#include "ocr/tableocr/SrcCmn/LineTrace.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/SrcSELkkcall/RoundCornerTest.h"
#include "ocr/tableocr/gen1/TableWork.h"

#include <cstdlib>

namespace {

struct RoundArcSums {
    int accepted = 0, length = 0, thickness = 0;
};

// The mean thickness of the accepted arcs' lines, 10 in all when it reaches
// the thickness limit of the mode.
int RoundMeanThickness(const RoundArcSums& s) {
    // The count is the divisor, so at least one arc must have been accepted. With a limit of 15,
    // four arcs summing to 80 have mean 20, so the sum becomes 10 and the result is 2.
    int sum = s.thickness;
    if (sum / s.accepted >= g_tableMode.completionLimit) sum = 10;
    return sum / s.accepted;
}

}  // namespace

int SEL_round_end_tate(CmnWork* cmn, const LblRect& candidate, int* yokoRunCount, YokoRun* yokoRuns, int,
                       TateRun*, int* yokoCount, YokoLine* yoko, int tateCount, TateLine* tate, const uint8_t* bits,
                       int rowBytes) {
    const TraceImage img{bits, rowBytes, 0};
    const TableBox box{candidate.x1, candidate.y1, candidate.x2, candidate.y2};
    const int off = cmn->completionOffset, minAdd = cmn->minArc;
    RoundArcSums sums;
    static constexpr int kCases[4][2] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};  // (x, y) directions
    for (int i = 0; i < tateCount; ++i) {
        TateLine& line = tate[i];
        if (line.deleted == -1) continue;
        for (const auto& c : kCases) {
            const int dx = c[0], dy = c[1];
            const bool top = dy < 0;
            int s = 0;
            round_end_window_tate(box, tate, i, &s, dx, dy);
            // The reach is read again for each case, because recording an arc in the previous
            // direction can move this end of the line.
            const int end = top ? line.topReach : line.bottomReach;
            // Rows grow downward, so a top end starts below itself and is followed upward. End
            // 100, off 5 and s 30 give start 105 and limit 70.
            const int start = top ? end + off : end - off;
            const int limit = top ? end - s : end + s;
            const int column = top ? line.xTop : line.xBottom;
            int xo = column, yo = start;
            trace_round_tate(img, start, limit, column, column - s, column + s, dx, dy, &xo, &yo, 1);
            const int side = (xo - column) * dx;
            // The rise is measured from the start of the trace, so it includes off: start 105 and
            // yo 92 give 13. A straight end has almost no sideways shift and is dropped by the
            // next check.
            const int rise = top ? start - yo : yo + off - end;
            if (side < minAdd || rise < minAdd) continue;
            sums.length += std::abs(xo - column);
            sums.thickness += line.meanWidth;
            ++sums.accepted;
            line.roundEnd = 1;
            // A nonzero code leaves before the corner size and rounded are set, while lines
            // already handled keep their changes.
            if (const int rc = record_tate_round_end(cmn, &line, top ? line.left : line.right, xo, yo, dx, dy)) return rc;
        }
    }
    if (const int rc = bridge_round_pieces_yoko(yokoRuns, yokoRunCount, yoko, yokoCount, 2, img, cmn, 0)) return rc;
    // This must come before the divisions below. With rounded at 0, test_round_corner collects
    // samples and the size can come from the cells instead.
    if (sums.accepted == 0) {
        cmn->rounded = 0;
        return 0;
    }
    const int L = sums.length / sums.accepted;
    // Averages the old size with this pass's own estimate, arc length plus three thicknesses:
    // length 12, thickness 4 and old size 20 give (12 + 20 + 12) / 2 = 22.
    cmn->cornerSize = (3 * RoundMeanThickness(sums) + cmn->cornerSize + L) / 2;
    cmn->rounded = 1;
    return 0;
}

int SEL_round_end_yoko(CmnWork* cmn, const LblRect& candidate, int* tateRunCount, TateRun* tateRuns, int, YokoRun*,
                       int* tateCount, TateLine* tate, int yokoCount, YokoLine* yoko, const uint8_t* bits,
                       int rowBytes) {
    const TraceImage img{bits, rowBytes, 0};
    const TableBox box{candidate.x1, candidate.y1, candidate.x2, candidate.y2};
    const int off = cmn->completionOffset, minAdd = cmn->minArc;
    RoundArcSums sums;
    static constexpr int kCases[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};  // (x, y) directions
    for (int i = 0; i < yokoCount; ++i) {
        YokoLine& line = yoko[i];
        if (line.deleted == -1) continue;
        for (const auto& c : kCases) {
            const int dx = c[0], dy = c[1];
            const bool left = dx < 0;
            int s = 0;
            round_end_window_yoko(box, yoko, i, &s, dx, dy);
            const int end = left ? line.leftReach : line.rightReach;
            const int start = left ? end + off : end - off;
            const int limit = left ? end - s : end + s;
            const int row = left ? line.yStart : line.yEnd;
            int xo = start, yo = row;
            // Here the trace advances in x and drifts in y, so the directions and the two outputs
            // are passed in swapped order compared with the tate call.
            trace_round_yoko(img, start, limit, row, row - s, row + s, dy, dx, &yo, &xo, 1);
            const int side = std::abs(yo - row);
            const int along = left ? start - xo : xo + off - end;
            if (side < minAdd || along < minAdd) continue;
            sums.length += side;
            sums.thickness += line.meanThickness;
            ++sums.accepted;
            line.roundEnd = 1;
            if (const int rc = record_yoko_round_end(cmn, &line, left ? line.top : line.bottom, xo, yo, dx, dy))
                return rc;
        }
    }
    if (const int rc = bridge_round_pieces_tate(tateRuns, tateRunCount, tate, tateCount, 2, img, cmn, 0)) return rc;
    if (sums.accepted == 0) {
        cmn->rounded = 0;
        return 0;
    }
    // The old size does not enter here, unlike in the tate pass: length 12 and thickness 4 give
    // 24.
    cmn->cornerSize = sums.length / sums.accepted + 3 * RoundMeanThickness(sums);
    cmn->rounded = 1;
    return 0;
}

void SEL_round_corner_hocr(const uint8_t* bits, int rowBytes, CmnWork* cmn, int, const YokoLine* yoko, int,
                           const TateLine* tate, CellWork* cells, int cellCount) {
    const int height = g_tablePage.labelHeight;
    int left = -1, right = -1, top = -1, bottom = -1;
    const int closes = frame_corners_meet(cmn, cellCount, &left, &right, &top, &bottom, tate, yoko, cells);
    // The corners in the order upper left, upper right, lower left, lower
    // right: their flag, directions and remembered cell (numbered from 1).
    struct Corner {
        uint8_t flag;
        int sx, sy;
        int cell;
    };
    Corner corners[4] = {{0x80, -1, 1, 0}, {0x40, 1, 1, 0}, {0x10, -1, -1, 0}, {0x20, 1, -1, 0}};
    for (int i = 0; i < cellCount; ++i) {
        CellWork& c = cells[i];
        // Cleared before the size checks, so cells skipped below end up with no corner marked.
        c.corners = c.corners2 = 0;
        if (c.y1 - c.y0 + 1 < cmn->minCellSize || c.x1 - c.x0 + 1 < cmn->minCellSize) continue;
        if (c.innerBottom <= c.innerTop || c.innerRight <= c.innerLeft) continue;
        const bool onTop = c.topLine == top, onBottom = c.bottomLine == bottom;
        const bool onLeft = c.leftLine == left, onRight = c.rightLine == right;
        // The cell is remembered before its corners are tested, so that a round result for the
        // same cell can set the entry back to 0.
        if (onTop && onLeft) corners[0].cell = i + 1;
        if (onTop && onRight) corners[1].cell = i + 1;
        if (onBottom && onLeft) corners[2].cell = i + 1;
        if (onBottom && onRight) corners[3].cell = i + 1;
        // Lying on one of the two frame lines is enough: a cell in the middle of the top edge has
        // both upper corners tested.
        const bool tested[4] = {onTop || onLeft, onTop || onRight, onBottom || onLeft, onBottom || onRight};
        for (int k = 0; k < 4; ++k) {
            if (!tested[k] || !test_round_corner(cmn, c, corners[k].sx, corners[k].sy, bits, rowBytes, height)) continue;
            c.corners |= corners[k].flag;
            c.corners2 |= corners[k].flag;
            corners[k].cell = 0;
        }
    }
    if (closes) {
        int found = 0;
        for (const Corner& k : corners) found += k.cell == 0;
        // With both upper corners round, for example, the remembered lower cells get 0x10 and 0x20
        // although their own tests failed.
        if (found >= 2)
            for (const Corner& k : corners)
                if (k.cell > 0) {
                    cells[k.cell - 1].corners |= k.flag;
                    cells[k.cell - 1].corners2 |= k.flag;
                }
    }
    // Done after the loop, so that every cell is tested with the same size. Samples of 18 and 21
    // give 39 / 2 = 19.
    if (cmn->rounded == 0 && cellCount > 0 && cmn->cornerSamples > 0)
        cmn->cornerSize = cmn->cornerSampleSum / cmn->cornerSamples;
}
