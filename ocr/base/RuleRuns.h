// The ink of a ruled line under a text that stands on it: along the line,
// the run of each column (row, for an upright line) that crosses the line's
// course, told apart from the runs where a letter's stroke joins the rule.
// The table export's cell reading leaves the rule's own runs out and keeps
// the letters' strokes whole, their feet on the rule included.
#pragma once

#include <cstdint>
#include <vector>

struct RuleRun {
    int x1, y1, x2, y2;  // a box of the rule's own ink (inclusive)
};

struct RuleRunsFound {
    std::vector<RuleRun> runs;   // the rule alone, neighbouring runs of the same rows (columns) joined
    std::vector<RuleRun> under;  // at a joined stroke, the rule's rows (columns) its neighbours give
    int least = 0, most = -1;    // the rule's own runs' extent across: their least and greatest row (column)
    bool found = false;          // some of the rule's own runs
    bool joined_before = false;  // some run with a stroke joined on the side of lesser rows (columns)
    bool joined_after = false;   // and on the side of greater ones
};

// 1-bit image rows (most significant bit first, 1 = ink) of `width` x
// `height` pixels. The line runs from (ax, ay) to (bx, by) in the image's
// coordinates, horizontal when it is wider than high; `weight` is its
// thickness as recorded. Along the line, positions from `from` to `to`
// (columns of a horizontal line, rows of an upright one) are read. A
// position's run is the ink run across the line nearest its course, within
// the weight and a fiftieth of an inch; the course is then moved onto the
// middle of the runs of the commonest length, the rule's thickness, and the
// runs read again within half of it (a line as recorded may lie a few pixels
// off its rule, and a stroke ending near it is no rule). A run no thicker is the rule's own, and so is a thicker one lying
// within the rows (columns) of the nearest such runs on either side (a
// quarter of an inch at most), and a run longer than a quarter of an inch
// (a line crossing the rule); any other run has a stroke joined to the rule
// and is kept. Nothing is found where fewer than a third of the positions
// have a run or the commonest run is thicker than a tenth of an inch.
// With `specks`, a run with ink off the rule's rows by two pixels at most
// over one or two positions between clean runs is the rule's own too (a
// speck on it), and so is a thicker run beside a crossing line's (that
// line's edge, short on a skewed page).
RuleRunsFound find_rule_runs(const uint8_t* bits, int width, int height, int row_bytes, int ax, int ay, int bx, int by,
                             float weight, int resolution, int from, int to, bool specks = false);

// A line from (ax, ay) to (bx, by) sloping between 1/20 and 20 (a cell's
// diagonal), taken along its longer axis: its ends a1, a2 along that axis and
// c1, c2 across it, and its course across at a position along.
struct SlopingLine {
    bool along_x = false;
    int a1 = 0, a2 = 0, c1 = 0, c2 = 0;
    int course(int a) const { return c1 + (c2 - c1) * (a - a1) / (a2 - a1); }
};
// False for a line within 1/20 of level or upright.
inline bool sloping_line(int ax, int ay, int bx, int by, SlopingLine* out) {
    const int dx = bx > ax ? bx - ax : ax - bx, dy = by > ay ? by - ay : ay - by;
    if (dy * 20 <= dx || dx * 20 <= dy) return false;
    out->along_x = dx >= dy;
    out->a1 = out->along_x ? ax : ay, out->a2 = out->along_x ? bx : by;
    out->c1 = out->along_x ? ay : ax, out->c2 = out->along_x ? by : bx;
    return true;
}

struct OcrBox;
// The ruled line from (ax, ay) to (bx, by) at the edge of `region` on `side`
// (0 top, 1 bottom, 2 left, 3 right; image coordinates, inclusive), its
// course at the side's middle within twice the weight and a fiftieth of an
// inch of the edge, read across the region's extent along it, from its
// course as recorded or moved to just outside the edge (the one whose own
// runs cover more positions; the region's edge lies on the rule's inner edge
// where the line as recorded, straight through a skewed rule, is off it at
// the region): where a
// letter's stroke joins it from the region's side, adds the boxes to leave
// out of a reading, the rule's own runs and, under each joined stroke, the
// rule's outer half (a letter standing on a rule reaches into it by half its
// thickness at most), and `grow`, when given, receives the region's edge
// moved out to the rule's outer edge. False, nothing added, otherwise. The
// rule is read with `specks`: a speck on it or a crossing line's short edge
// is no letter's stroke, and made the region reach out, its piece read as a
// mark.
bool rule_runs_at_edge(const uint8_t* bits, int width, int height, int row_bytes, const OcrBox& region, int side, int ax,
                       int ay, int bx, int by, float weight, int resolution, std::vector<OcrBox>* runs, int* grow);
