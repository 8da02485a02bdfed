// The adjustment of the ruled lines after the cell extraction: each line is
// stretched or shortened to the extent its cells use along it and snapped to
// the grid boundaries, when the change stays within the tolerance and the
// line meets a cell area.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcTableMain2/WorkImages.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kAdjustUnit = "SrcTableMain2/AdjustKeisen";

// A horizontal (or vertical) edge of a cell outline from corner P to corner
// Q along the lines named at the two corners.
void UseEdge(LineExtent* ext, const KeisenLine* lines, int count, int lineP, int lineQ, int p, int q, bool horizontal) {
    const auto own0 = [&](int i) { return horizontal ? lines[i].x0 : lines[i].y0; };
    const auto own1 = [&](int i) { return horizontal ? lines[i].x1 : lines[i].y1; };
    const bool okP = lineP >= 0 && lineP < count, okQ = lineQ >= 0 && lineQ < count;
    // Both corners name the same line, so the edge itself is the used extent; an index out of
    // range is ignored.
    if (lineP == lineQ) {
        if (okP) widenExtent(&ext[lineP], p, q);
        return;
    }
    if (okP) widenExtent(&ext[lineP], p, own1(lineP));
    if (okQ) widenExtent(&ext[lineQ], own0(lineQ), q);
}

// New ends of one line from its extent, the tolerance and the grid boundaries.
void AdjustEnds(int own0, int own1, const LineExtent& e, int bound0, int bound1, int tolerance, int* out0, int* out1) {
    // A negative extent means that no cell edge used the line, and its own ends stand.
    int a = e.min >= 0 ? e.min : own0, b = e.max >= 0 ? e.max : own1;
    if (std::abs(a - own0) >= tolerance) a = own0;
    if (std::abs(b - own1) >= tolerance) b = own1;
    // The grid boundary counts only for an end the cells did not move. With own end 100 and
    // tolerance 10, an extent of 104 gives 104; an extent of 130 is refused, and a boundary at 97
    // then gives 97. Tolerance 0 changes nothing.
    if (a == own0 && std::abs(bound0 - own0) < tolerance) a = bound0;
    if (b == own1 && std::abs(bound1 - own1) < tolerance) b = bound1;
    *out0 = a;
    *out1 = b;
}

bool Inside(int v, int n) { return v >= 0 && v < n; }

}  // namespace

void widenExtent(LineExtent* e, int a, int b) {
    if (a > b) std::swap(a, b);
    // Negative values mark an empty extent, so coordinates passed in must not be negative, or the
    // next call would overwrite them instead of widening.
    if (e->min < 0 || e->max < 0) {
        e->min = a;
        e->max = b;
        return;
    }
    e->min = std::min(e->min, a);
    e->max = std::max(e->max, b);
}

// Mind the parameter order: the largest y comes first and the largest x last. Boxes that merely
// touch the range count as overlapping.
int overlapsArea(const CellArea* areas, int areaCount, int yMax, int xMin, int yMin, int xMax) {
    for (int i = 0; i < areaCount; ++i) {
        const HyouBox& b = areas[i].box;
        if (b.x2 >= xMin && b.x1 <= xMax && b.y2 >= yMin && b.y1 <= yMax) return 1;
    }
    return 0;
}

// Works in two passes: first the extents of all lines are gathered from the cell outlines, then
// the lines are moved. The order matters because UseEdge reads the lines' own ends, which must
// still be unmoved. Returns 1 when memory runs out, with the lines untouched, and 0 otherwise,
// also when an input is missing.
int adjustKeisen(int hCount, KeisenLine* hLines, int vCount, KeisenLine* vLines, int cellCount, const TableCell* cells,
                 int areaCount, const CellArea* areas, const GridInfo* grid, int tolerance) {
    if (!hLines || !vLines || !cells || !areas || !grid || grid->rowCount <= 0 || grid->columnCount <= 0) return 0;
    // One block holds the horizontal extents followed by the vertical ones; the extra element
    // keeps the size above zero when there are no lines.
    auto* ext = static_cast<LineExtent*>(
        tracked_malloc(sizeof(LineExtent) * static_cast<size_t>(hCount + vCount + 1), kAdjustUnit, __LINE__));
    if (!ext) return 1;
    std::fill(ext, ext + hCount + vCount + 1, LineExtent{-1, -1});
    LineExtent* hExt = ext;
    LineExtent* vExt = ext + hCount;
    for (int c = 0; c < cellCount; ++c) {
        const TableCell& cell = cells[c];
        if (!cell.corners || !cell.cornerLines) continue;
        for (int j = 0; j < cell.cornerCount; ++j) {
            // The outline is closed: with four corners, the last edge runs from corner 3 back to
            // corner 0.
            const int k = (j + 1) % cell.cornerCount;
            const CornerPoint& p = cell.corners[j];
            const CornerPoint& q = cell.corners[k];
            const int dx = std::abs(q.x - p.x), dy = std::abs(q.y - p.y);
            // Slightly slanted edges go to the direction in which they run further; a tie counts
            // as vertical.
            if (dy < dx)
                UseEdge(hExt, hLines, hCount, cell.cornerLines[j].hLine, cell.cornerLines[k].hLine, p.x, q.x, true);
            else
                UseEdge(vExt, vLines, vCount, cell.cornerLines[j].vLine, cell.cornerLines[k].vLine, p.y, q.y, false);
        }
    }
    const GridLine* gh = grid->hLines;
    const GridLine* gv = grid->vLines;
    for (int i = 0; i < hCount && gh && i < grid->hLineCount; ++i) {
        KeisenLine& l = hLines[i];
        const GridLine& g = gh[i];
        // Grid line i belongs to ruled line i. The four indices are checked before any of them is
        // used to look up a boundary.
        if (l.number < 0 || !Inside(g.startColumn, grid->columnCount) || !Inside(g.endColumn, grid->columnCount) ||
            !Inside(g.startRow, grid->rowCount) || !Inside(g.endRow, grid->rowCount))
            continue;
        int a, b;
        AdjustEnds(l.x0, l.x1, hExt[i], grid->columnX[g.startColumn], grid->columnX[g.endColumn], tolerance, &a, &b);
        // The two ends are adjusted independently and could cross, and the result has to fit the
        // 16-bit fields.
        if (a > b || a < 0 || b > 0xFFFF) continue;
        // The test uses the new ends, so a line whose adjusted span meets no cell area keeps its
        // old ones.
        if (overlapsArea(areas, areaCount, l.y1, a, l.y0, b)) {
            l.x0 = static_cast<uint16_t>(a);
            l.x1 = static_cast<uint16_t>(b);
        }
    }
    for (int i = 0; i < vCount && gv && i < grid->vLineCount; ++i) {
        KeisenLine& l = vLines[i];
        const GridLine& g = gv[i];
        if (l.number < 0 || !Inside(g.startColumn, grid->columnCount) || !Inside(g.endColumn, grid->columnCount) ||
            !Inside(g.startRow, grid->rowCount) || !Inside(g.endRow, grid->rowCount))
            continue;
        int a, b;
        AdjustEnds(l.y0, l.y1, vExt[i], grid->rowY[g.startRow], grid->rowY[g.endRow], tolerance, &a, &b);
        if (a > b || a < 0 || b > 0xFFFF) continue;
        // For a vertical line the adjusted ends are the y range, so b goes first as the largest y
        // and a third as the smallest.
        if (overlapsArea(areas, areaCount, b, l.x0, a, l.x1)) {
            l.y0 = static_cast<uint16_t>(a);
            l.y1 = static_cast<uint16_t>(b);
        }
    }
    tracked_free(ext, kAdjustUnit, __LINE__);
    return 0;
}
