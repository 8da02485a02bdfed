// Cells from the chosen candidates, the merging of broken cell edges, the
// numbering of the lines that bound cells, the cell areas and the grid
// record, and the releases of these lists.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/LibrarySettings.h"
#include "ocr/tableocr/SrcTableMain2/CellExtract.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kTableCellsUnit = "SrcTableMain2/TableCells";

// Distance from a line's centre to the inside of the cell: half the thickness rounded, plus 1, but
// at least innerMargin. A thickness of 5 gives 3 + 1 = 4. An index outside the list, a thickness
// that is not positive (NaN included) or one from thinLineLimit upwards gets innerMargin alone.
int Margin(int index, int count, double thickness, const CellParam& p) {
    if (index < 0 || index >= count || !(thickness > 0) || thickness >= p.thinLineLimit) return p.innerMargin;
    return std::max(p.innerMargin, static_cast<int>(thickness * 0.5 + 0.5) + 1);
}

// Grows the list by one element. List pointer and count change only on success, so after a failure
// the caller still holds the old list and still owns the item. The copy is shallow: pointers
// inside the item then belong to the list element.
template <typename T>
bool AppendOne(T** list, int* count, const T& item) {
    auto* grown = static_cast<T*>(tracked_realloc(*list, sizeof(T) * static_cast<size_t>(*count + 1), kTableCellsUnit, __LINE__));
    if (!grown) return false;
    grown[*count] = item;
    *list = grown;
    ++*count;
    return true;
}

// Writes the two end points of a line as four consecutive values, the layout of one side in an
// area's corners.
void SetLineBox(uint16_t* to, const KeisenLine& l) {
    to[0] = l.x0;
    to[1] = l.y0;
    to[2] = l.x1;
    to[3] = l.y1;
}

// Keeps coordinates at the page border from wrapping: 2 - 5 gives 0 and not 65533.
uint16_t ClampCoord(int v) { return static_cast<uint16_t>(std::clamp(v, 0, 0xFFFF)); }

// Widening and mean thickness of a finished area.
void FinishArea(CellArea& a, const KeisenLine* hLines, const KeisenLine* vLines, const CellParam& p) {
    // Each side moves outwards by one more than the inner margin, clamped to the 16-bit range.
    const int m = p.innerMargin + 1;
    a.box.x2 = ClampCoord(a.box.x2 + m);
    a.box.y2 = ClampCoord(a.box.y2 + m);
    a.box.x1 = ClampCoord(a.box.x1 - m);
    a.box.y1 = ClampCoord(a.box.y1 - m);
    // A negative index adds 0 to the sum, which is still divided by four. Thicknesses 3, 3, 2 and
    // 2 give a mean of 2.5.
    const auto thick = [](const KeisenLine* lines, int i) { return i >= 0 ? lines[i].thickness : 0; };
    const float mean =
        static_cast<float>(thick(hLines, a.lines[0]) + thick(hLines, a.lines[1]) + thick(vLines, a.lines[2]) +
                           thick(vLines, a.lines[3])) *
        0.25f;
    a.meanThickness = std::max(mean, 1.0f);
}

}  // namespace

// Resolves each contour corner to its pair of lines, then takes the box from the outermost
// corners, so the box runs along line centres. Returning 0 with made = 0 means that the candidate
// yields no cell; 1 is reserved for a failed allocation.
int makeTableCell(const CellCandidate& candidate, TableCell* cell, const KeisenLine* vLines, const KeisenLine* hLines,
                  NodeGrid grid, int startColumn, int startRow, int candidateIndex, int* made) {
    *made = 0;
    // Earlier contents are overwritten without being released, so the cell passed in must not own
    // arrays.
    std::memset(cell, 0, sizeof(*cell));
    const int n = candidate.corners;
    if (n <= 0) return 0;
    cell->cornerLines = static_cast<CornerLine*>(tracked_calloc(static_cast<size_t>(n), sizeof(CornerLine), kTableCellsUnit, __LINE__));
    cell->corners = static_cast<CornerPoint*>(tracked_calloc(static_cast<size_t>(n), sizeof(CornerPoint), kTableCellsUnit, __LINE__));
    if (!cell->cornerLines || !cell->corners) {
        clearTableCell(cell);
        return 1;
    }
    cell->cornerCount = n;
    cell->leftLine = cell->topLine = cell->rightLine = cell->bottomLine = -1;
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int i = 0; i < n; ++i) {
        const ContourCorner& cc = candidate.cornerList[i];
        int v, h, x, y;
        // One corner without a usable pair of lines discards the whole cell, which is not an
        // error.
        if (!cornerLinesOfNode(grid[cc.column][cc.row], cc.kind, &v, &h, &x, &y)) {
            clearTableCell(cell);
            return 0;
        }
        cell->cornerLines[i] = CornerLine{static_cast<int16_t>(v), static_cast<int16_t>(h), 0};
        cell->corners[i] = CornerPoint{static_cast<int16_t>(cc.column), static_cast<int16_t>(cc.row),
                                       static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
        const CornerPoint& p = cell->corners[i];
        const CornerLine& l = cell->cornerLines[i];
        // The four searches keep the index of the outermost corner so far. Corners in the same
        // column or row are decided by line index, the lower one for left and top, the higher one
        // for right and bottom.
        if (left < 0 || p.column < cell->corners[left].column ||
            (p.column == cell->corners[left].column && l.vLine < cell->cornerLines[left].vLine))
            left = i;
        if (right < 0 || p.column > cell->corners[right].column ||
            (p.column == cell->corners[right].column && l.vLine > cell->cornerLines[right].vLine))
            right = i;
        if (top < 0 || p.row < cell->corners[top].row ||
            (p.row == cell->corners[top].row && l.hLine < cell->cornerLines[top].hLine))
            top = i;
        if (bottom < 0 || p.row > cell->corners[bottom].row ||
            (p.row == cell->corners[bottom].row && l.hLine > cell->cornerLines[bottom].hLine))
            bottom = i;
    }
    // Coordinate, line and thickness of a side all come from the same corner, so they belong
    // together. The line lists are indexed without a check, so the corner lines must be indices
    // into these very lists.
    cell->x0 = cell->corners[left].x;
    cell->leftLine = cell->cornerLines[left].vLine;
    cell->leftThickness = vLines[cell->leftLine].thickness;
    cell->x1 = cell->corners[right].x;
    cell->rightLine = cell->cornerLines[right].vLine;
    cell->rightThickness = vLines[cell->rightLine].thickness;
    cell->y0 = cell->corners[top].y;
    cell->topLine = cell->cornerLines[top].hLine;
    cell->topThickness = hLines[cell->topLine].thickness;
    cell->y1 = cell->corners[bottom].y;
    cell->bottomLine = cell->cornerLines[bottom].hLine;
    cell->bottomThickness = hLines[cell->bottomLine].thickness;
    // Column, row and candidate index lead back to the slot, where fillGridInfo later looks up the
    // candidate's units.
    cell->startColumn = startColumn;
    cell->startRow = startRow;
    cell->candidateIndex = candidateIndex;
    *made = 1;
    return 0;
}

// Visits the slots column by column and appends one cell for each group 0 candidate that is large
// enough, which fixes the order of the list. On failure the cells appended so far remain in the
// caller's list and count, to be released there.
int buildTableCells(NodeGrid grid, int columnCount, int rowCount, int vCount, int hCount, const KeisenLine* vLines,
                    const KeisenLine* hLines, SlotGrid slots, int* cellCount, TableCell** cells,
                    const CellParam* param) {
    // Least width and height that a cell must have left after its margins are taken off.
    const int p8 = tableocr::ExtractParam(8), p9 = tableocr::ExtractParam(9);
    for (int c = 0; c < columnCount; ++c)
        for (int r = 0; r < rowCount; ++r) {
            const CandidateSlot& s = slots[c][r];
            for (int i = 0; i < s.inUse; ++i) {
                if (s.candidates[i].group != 0) continue;
                TableCell cell;
                int made = 0;
                if (makeTableCell(s.candidates[i], &cell, vLines, hLines, grid, c, r, i, &made)) return 1;
                if (!made) continue;
                const int lm = Margin(cell.leftLine, vCount, cell.leftThickness, *param);
                const int rm = Margin(cell.rightLine, vCount, cell.rightThickness, *param);
                const int tm = Margin(cell.topLine, hCount, cell.topThickness, *param);
                const int bm = Margin(cell.bottomLine, hCount, cell.bottomThickness, *param);
                // Tested before the margins are applied. With x from 100 to 120, margins 3 and 4
                // and p8 = 10, the width 20 reaches 17, so the cell stays and becomes 103 to 116.
                if (cell.x1 - cell.x0 < p8 + rm + lm || cell.y1 - cell.y0 < p9 + bm + tm) {
                    clearTableCell(&cell);
                    continue;
                }
                cell.x0 = static_cast<uint16_t>(cell.x0 + lm);
                cell.x1 = static_cast<uint16_t>(cell.x1 - rm);
                cell.y0 = static_cast<uint16_t>(cell.y0 + tm);
                cell.y1 = static_cast<uint16_t>(cell.y1 - bm);
                // On success the corner arrays pass to the list, so the local cell must not be
                // cleared. On failure they are still owned here.
                if (!AppendOne(cells, cellCount, cell)) {
                    clearTableCell(&cell);
                    return 1;
                }
            }
        }
    return 0;
}

// Tells whether the two lines continue each other at some node, one leaving to the right and the
// other to the left. Only nodes at cell corners that carry one of the two lines are looked at, so
// a meeting elsewhere in the grid goes unnoticed.
int hLinesMeetAtNode(const TableCell* cells, NodeGrid grid, int cellCount, int a, int b) {
    for (int i = 0; i < cellCount; ++i)
        for (int k = 0; k < cells[i].cornerCount; ++k) {
            const int h = cells[i].cornerLines[k].hLine;
            if (h != a && h != b) continue;
            const GridNode& n = grid[cells[i].corners[k].column][cells[i].corners[k].row];
            if ((n.line[kRight] == a && n.line[kLeft] == b) || (n.line[kRight] == b && n.line[kLeft] == a)) return 1;
        }
    return 0;
}

// The same test for vertical lines, with down and up in place of right and left.
int vLinesMeetAtNode(const TableCell* cells, NodeGrid grid, int cellCount, int a, int b) {
    for (int i = 0; i < cellCount; ++i)
        for (int k = 0; k < cells[i].cornerCount; ++k) {
            const int v = cells[i].cornerLines[k].vLine;
            if (v != a && v != b) continue;
            const GridNode& n = grid[cells[i].corners[k].column][cells[i].corners[k].row];
            if ((n.line[kDown] == a && n.line[kUp] == b) || (n.line[kDown] == b && n.line[kUp] == a)) return 1;
        }
    return 0;
}

namespace {

// Only the extent grows; thickness, kind and number stay those of the kept line. Horizontal lines
// at rows 50 and 52 end up with y0 = 50 and y1 = 52.
void UniteLines(KeisenLine& keep, const KeisenLine& drop) {
    keep.x0 = std::min(keep.x0, drop.x0);
    keep.y0 = std::min(keep.y0, drop.y0);
    keep.x1 = std::max(keep.x1, drop.x1);
    keep.y1 = std::max(keep.y1, drop.y1);
}

// Every reference to line `drop` of one direction becomes `keep`.
void Redirect(bool horizontal, int keep, int drop, NodeGrid grid, int columnCount, int rowCount, int cellCount,
              TableCell* cells) {
    // Corner lines and bounding lines both have to change, as later steps read either. Cell boxes,
    // stored thicknesses and corner coordinates keep their values.
    for (int i = 0; i < cellCount; ++i) {
        TableCell& c = cells[i];
        for (int k = 0; k < c.cornerCount; ++k) {
            int16_t& idx = horizontal ? c.cornerLines[k].hLine : c.cornerLines[k].vLine;
            if (idx == drop) idx = static_cast<int16_t>(keep);
        }
        int32_t& first = horizontal ? c.topLine : c.leftLine;
        int32_t& second = horizontal ? c.bottomLine : c.rightLine;
        if (first == drop) first = keep;
        if (second == drop) second = keep;
    }
    // A horizontal line occupies the right and left links of a node, a vertical one the down and
    // up links.
    const int d1 = horizontal ? kRight : kDown, d2 = horizontal ? kLeft : kUp;
    for (int col = 0; col < columnCount; ++col)
        for (int r = 0; r < rowCount; ++r) {
            GridNode& n = grid[col][r];
            if (n.line[d1] == drop) n.line[d1] = keep;
            if (n.line[d2] == drop) n.line[d2] = keep;
        }
}

}  // namespace

// The lower index survives. The dropped record stays in the list so that the other indices remain
// valid; without a corner referring to it, renumberUsedLines later gives it -1.
void mergeHorizontalPair(KeisenLine* hLines, int a, int b, NodeGrid grid, int columnCount, int rowCount, int cellCount,
                         TableCell* cells) {
    const int keep = std::min(a, b), drop = std::max(a, b);
    UniteLines(hLines[keep], hLines[drop]);
    Redirect(true, keep, drop, grid, columnCount, rowCount, cellCount, cells);
}

void mergeVerticalPair(KeisenLine* vLines, int a, int b, NodeGrid grid, int columnCount, int rowCount, int cellCount,
                       TableCell* cells) {
    const int keep = std::min(a, b), drop = std::max(a, b);
    UniteLines(vLines[keep], vLines[drop]);
    Redirect(false, keep, drop, grid, columnCount, rowCount, cellCount, cells);
}

// Two successive outline corners normally share the line that joins them. Where they share neither
// the vertical nor the horizontal one, the edge runs over two separate line pieces, and these are
// merged if they have the same kind and do not already meet at a node.
void mergeBrokenEdges(NodeGrid grid, int columnCount, int rowCount, int cellCount, TableCell* cells,
                      KeisenLine* hLines, KeisenLine* vLines) {
    for (int i = 0; i < cellCount; ++i) {
        TableCell& c = cells[i];
        for (int k = 0; k < c.cornerCount; ++k) {
            // The last corner is paired with the first to close the outline. A single corner is
            // paired with itself and skipped below, since its lines are equal.
            const int k2 = (k + 1) % c.cornerCount;
            // Read afresh for each pair, because a merge made for an earlier edge or cell may have
            // redirected these indices.
            const int va = c.cornerLines[k].vLine, ha = c.cornerLines[k].hLine;
            const int vb = c.cornerLines[k2].vLine, hb = c.cornerLines[k2].hLine;
            if (va == vb || ha == hb) continue;
            const int dx = std::abs(c.corners[k2].x - c.corners[k].x), dy = std::abs(c.corners[k2].y - c.corners[k].y);
            // The longer extent gives the edge's direction: corners (100, 50) and (200, 52) differ
            // by 100 across and 2 down, so the horizontal lines are merged. Equal extents go to
            // the vertical branch.
            if (dy < dx) {
                if (!hLinesMeetAtNode(cells, grid, cellCount, ha, hb) && hLines[ha].kind == hLines[hb].kind)
                    mergeHorizontalPair(hLines, ha, hb, grid, columnCount, rowCount, cellCount, cells);
            } else if (!vLinesMeetAtNode(cells, grid, cellCount, va, vb) && vLines[va].kind == vLines[vb].kind) {
                mergeVerticalPair(vLines, va, vb, grid, columnCount, rowCount, cellCount, cells);
            }
        }
    }
}

void renumberUsedLines(KeisenLine* vLines, KeisenLine* hLines, int cellCount, const TableCell* cells, int hCount,
                       int vCount) {
    for (int i = 0; i < hCount; ++i) hLines[i].number = -1;
    for (int i = 0; i < vCount; ++i) vLines[i].number = -1;
    // Marked as used first (any number >= 0), then numbered in list order.
    for (int i = 0; i < cellCount; ++i)
        for (int k = 0; k < cells[i].cornerCount; ++k) {
            const int v = cells[i].cornerLines[k].vLine, h = cells[i].cornerLines[k].hLine;
            // Indices outside the list are passed over.
            if (v >= 0 && v < vCount) vLines[v].number = 0;
            if (h >= 0 && h < hCount) hLines[h].number = 0;
        }
    int n = 0;
    for (int i = 0; i < hCount; ++i)
        if (hLines[i].number >= 0) hLines[i].number = n++;
    // Vertical lines are numbered from 0 on their own, so a number is unique only within its
    // direction.
    n = 0;
    for (int i = 0; i < vCount; ++i)
        if (vLines[i].number >= 0) vLines[i].number = n++;
}

// Extends an area by one cell. Each side that moves takes the bounding line of that cell with it,
// as index, end points and outward shift by the thickness. The cell's line indices are used
// unchecked and must be valid in both lists.
void growCellArea(const TableCell& cell, CellArea* area, const KeisenLine* hLines, const KeisenLine* vLines) {
    // A zero right edge marks an area that has no cell yet, so areas must start zeroed.
    const bool first = area->box.x2 == 0;
    if (first || cell.y0 < area->box.y1) {
        // Later cells are compared with the edge already moved outwards. A cell at y0 = 100 under
        // a line of thickness 4 sets 96, and a further cell at 98 then changes nothing.
        area->box.y1 = ClampCoord(cell.y0 - hLines[cell.topLine].thickness);
        area->lines[0] = cell.topLine;
        SetLineBox(area->corners + 0, hLines[cell.topLine]);
    }
    if (first || cell.y1 > area->box.y2) {
        area->box.y2 = ClampCoord(cell.y1 + hLines[cell.bottomLine].thickness);
        area->lines[1] = cell.bottomLine;
        // Corners are stored clockwise as top, right, bottom, left at offsets 0, 4, 8 and 12,
        // while lines holds top, bottom, left, right. restoreOldKeisenSlopes depends on this
        // corner order.
        SetLineBox(area->corners + 8, hLines[cell.bottomLine]);
    }
    if (first || cell.x0 < area->box.x1) {
        area->box.x1 = ClampCoord(cell.x0 - vLines[cell.leftLine].thickness);
        area->lines[2] = cell.leftLine;
        SetLineBox(area->corners + 12, vLines[cell.leftLine]);
    }
    if (first || cell.x1 > area->box.x2) {
        area->box.x2 = ClampCoord(cell.x1 + vLines[cell.rightLine].thickness);
        area->lines[3] = cell.rightLine;
        SetLineBox(area->corners + 4, vLines[cell.rightLine]);
    }
}

// Encloses all cells in a single area. Unlike makeBlockAreas it overwrites *areas without
// releasing it, so the caller must not pass in a list it still owns. On failure the outputs are
// unchanged.
int makeTableArea(const KeisenLine* vLines, CellArea** areas, const KeisenLine* hLines, int cellCount,
                  const TableCell* cells, int* areaCount, const CellParam* param) {
    auto* area = static_cast<CellArea*>(tracked_calloc(1, sizeof(CellArea), kTableCellsUnit, __LINE__));
    if (!area) return 1;
    for (int i = 0; i < cellCount; ++i) growCellArea(cells[i], area, hLines, vLines);
    FinishArea(*area, hLines, vLines, *param);
    *areas = area;
    *areaCount = 1;
    return 0;
}

namespace {

// The corners and span of a grid cell from its table cell; false when a
// corner has a negative index (the count and span then stay 0).
bool FillCellShape(GridCell& g, const TableCell& t) {
    g.leftLine = t.leftLine;
    g.topLine = t.topLine;
    g.rightLine = t.rightLine;
    g.bottomLine = t.bottomLine;
    if (t.cornerCount <= 0) return true;
    g.corners = static_cast<GridPoint*>(tracked_calloc(static_cast<size_t>(t.cornerCount), sizeof(GridPoint), kTableCellsUnit, __LINE__));
    // A failed allocation is the only case that returns false, and fillGridInfo then gives up the
    // whole grid.
    if (!g.corners) return false;
    g.cornerCount = t.cornerCount;
    int minC = t.corners[0].column, maxC = minC, minR = t.corners[0].row, maxR = minR;
    bool negative = false;
    for (int k = 0; k < t.cornerCount; ++k) {
        g.corners[k] = GridPoint{t.corners[k].column, t.corners[k].row};
        negative |= t.corners[k].column < 0 || t.corners[k].row < 0;
        minC = std::min<int>(minC, t.corners[k].column);
        maxC = std::max<int>(maxC, t.corners[k].column);
        minR = std::min<int>(minR, t.corners[k].row);
        maxR = std::max<int>(maxR, t.corners[k].row);
    }
    // A negative corner still returns true. The count goes back to 0, but the array stays attached
    // and is freed with the grid.
    if (negative) {
        g.cornerCount = 0;
        return true;
    }
    g.column = minC;
    g.row = minR;
    // The span is a difference of grid line positions: corners in columns 2 to 5 give column 2 and
    // span 3.
    g.columnSpan = maxC - minC;
    g.rowSpan = maxR - minR;
    return true;
}

}  // namespace

// Builds the grid record from scratch out of line entries, nodes, cells and their candidates. It
// must run while the slots still hold the candidates from which the cells were made, at the same
// positions. Returns 0, or 1 out of memory with everything released again.
int fillGridInfo(int columnCount, int rowCount, const GridCoord* rows, const GridCoord* columns, int hCount,
                 const LineSortEntry* hEntries, int vCount, const LineSortEntry* vEntries, int cellCount,
                 const TableCell* cells, NodeGrid grid, SlotGrid slots, GridInfo* gi) {
    // Earlier contents are dropped without being freed. The zeroing also lets releaseGridInfo work
    // on a record that is only partly filled.
    std::memset(gi, 0, sizeof(*gi));
    const auto fail = [gi]() {
        releaseGridInfo(gi);
        return 1;
    };
    gi->rowY = static_cast<int32_t*>(tracked_calloc(static_cast<size_t>(rowCount), sizeof(int32_t), kTableCellsUnit, __LINE__));
    gi->columnX = static_cast<int32_t*>(tracked_calloc(static_cast<size_t>(columnCount), sizeof(int32_t), kTableCellsUnit, __LINE__));
    // At least one element is requested, since a request for zero could return null and look like
    // a failure. Row and column counts get no such minimum above.
    gi->hLines = static_cast<GridLine*>(tracked_calloc(static_cast<size_t>(std::max(hCount, 1)), sizeof(GridLine), kTableCellsUnit, __LINE__));
    gi->vLines = static_cast<GridLine*>(tracked_calloc(static_cast<size_t>(std::max(vCount, 1)), sizeof(GridLine), kTableCellsUnit, __LINE__));
    gi->cells = static_cast<GridCell*>(tracked_calloc(static_cast<size_t>(std::max(cellCount, 1)), sizeof(GridCell), kTableCellsUnit, __LINE__));
    if (!gi->rowY || !gi->columnX || !gi->hLines || !gi->vLines || !gi->cells) return fail();
    gi->rowCount = rowCount;
    gi->columnCount = columnCount;
    for (int r = 0; r < rowCount; ++r) gi->rowY[r] = rows[r].position;
    for (int c = 0; c < columnCount; ++c) gi->columnX[c] = columns[c].position;
    gi->hLineCount = hCount;
    gi->vLineCount = vCount;
    // From here releaseGridInfo also walks the cells; those not filled yet are zeroed.
    gi->cellCount = cellCount;
    for (int k = 0; k < hCount; ++k) {
        const LineSortEntry& e = hEntries[k];
        // Entries come in sorted order, but the record is stored under the index that the nodes
        // use. This keeps the grid lines parallel to the line list, as the compaction in
        // makeHyouTable expects.
        GridLine& g = gi->hLines[e.index];
        // A dropped line or one without a coordinate keeps its zeroed record, with present at 0.
        if (e.line->number == -1 || e.coordinate < 0) continue;
        const int r = e.coordinate;
        g.startRow = g.endRow = r;
        g.startColumn = g.endColumn = -1;
        for (int c = 0; c < columnCount; ++c) {
            // The start is the first node the line leaves to the right, the end the last node it
            // enters from the left. A line over columns 1 to 3 has right links at 1 and 2 and left
            // links at 2 and 3, giving 1 and 3.
            if (g.startColumn < 0 && grid[c][r].line[kRight] == e.index) g.startColumn = c;
            if (grid[c][r].line[kLeft] == e.index) g.endColumn = c;
        }
        // If either end was not found it stays -1, and the line is marked as not present.
        g.present = g.startColumn >= 0 && g.endColumn >= 0 ? 1 : 0;
    }
    for (int k = 0; k < vCount; ++k) {
        const LineSortEntry& e = vEntries[k];
        GridLine& g = gi->vLines[e.index];
        if (e.line->number == -1 || e.coordinate < 0) continue;
        const int c = e.coordinate;
        // Mirror image of the horizontal case: the column is fixed, and down and up links give the
        // first and last row.
        g.startColumn = g.endColumn = c;
        g.startRow = g.endRow = -1;
        for (int r = 0; r < rowCount; ++r) {
            if (g.startRow < 0 && grid[c][r].line[kDown] == e.index) g.startRow = r;
            if (grid[c][r].line[kUp] == e.index) g.endRow = r;
        }
        g.present = g.startRow >= 0 && g.endRow >= 0 ? 1 : 0;
    }
    for (int i = 0; i < cellCount; ++i) {
        GridCell& g = gi->cells[i];
        const TableCell& t = cells[i];
        g.parent = -1;
        if (!FillCellShape(g, t)) return fail();
        // The cell keeps its shape but gets no slots when it cannot be traced back to a candidate.
        if (t.startColumn < 0 || t.startRow < 0 || t.candidateIndex < 0) continue;
        const CellCandidate& cand = slots[t.startColumn][t.startRow].candidates[t.candidateIndex];
        if (cand.unitCount <= 0) continue;
        g.slots = static_cast<GridPoint*>(tracked_calloc(static_cast<size_t>(cand.unitCount), sizeof(GridPoint), kTableCellsUnit, __LINE__));
        if (!g.slots) return fail();
        // Room is made for all units, but those with a negative column or row are left out, so
        // slotCount can be lower than unitCount.
        for (int u = 0; u < cand.unitCount; ++u)
            if (cand.units[u].column >= 0 && cand.units[u].row >= 0)
                g.slots[g.slotCount++] = GridPoint{cand.units[u].column, cand.units[u].row};
    }
    return 0;
}

// Applies the order stored in the grid cells to both arrays alike, which keeps entry i of each
// about the same cell. Position j receives the old entry order[j]: with orders 2, 0, 1 the third
// cell comes first. If a copy cannot be allocated, neither array is changed.
int reorderCells(GridInfo* gi, int cellCount, TableCell* cells) {
    if (cellCount <= 0) return 0;
    auto* gridCopy = static_cast<GridCell*>(tracked_malloc(sizeof(GridCell) * static_cast<size_t>(cellCount), kTableCellsUnit, __LINE__));
    auto* cellCopy = static_cast<TableCell*>(tracked_malloc(sizeof(TableCell) * static_cast<size_t>(cellCount), kTableCellsUnit, __LINE__));
    if (!gridCopy || !cellCopy) {
        tracked_free(gridCopy, kTableCellsUnit, __LINE__);
        tracked_free(cellCopy, kTableCellsUnit, __LINE__);
        return 1;
    }
    // Reading from copies is necessary because a position may be overwritten before another one
    // needs its old entry.
    std::memcpy(gridCopy, gi->cells, sizeof(GridCell) * static_cast<size_t>(cellCount));
    std::memcpy(cellCopy, cells, sizeof(TableCell) * static_cast<size_t>(cellCount));
    for (int j = 0; j < cellCount; ++j) {
        // The moved records own arrays through their pointers, so the orders have to form a
        // permutation; a repeated value would give two cells the same arrays. The order fields
        // move along and are not reset, so a second call would shuffle again.
        const int from = gridCopy[j].order;
        if (from < 0 || from >= cellCount) continue;
        gi->cells[j] = gridCopy[from];
        cells[j] = cellCopy[from];
    }
    tracked_free(gridCopy, kTableCellsUnit, __LINE__);
    tracked_free(cellCopy, kTableCellsUnit, __LINE__);
    return 0;
}

// Replaces the area list by one area for each block. Cells and grid cells are matched by index, so
// both must be in the same order, and the blocks must have been assigned before.
int makeBlockAreas(const CellParam* param, const GridInfo* gi, int* areaCount, CellArea** areas, int cellCount,
                   const TableCell* cells, const KeisenLine* hLines, const KeisenLine* vLines) {
    const int n = gi->blockCount;
    CellArea* list = nullptr;
    if (n > 0) {
        list = static_cast<CellArea*>(tracked_calloc(static_cast<size_t>(n), sizeof(CellArea), kTableCellsUnit, __LINE__));
        if (!list) return 1;
        for (int i = 0; i < cellCount; ++i) {
            const int b = gi->cells[i].blockIndex;
            // Cells without a valid block belong to no area.
            if (b >= 0 && b < n) growCellArea(cells[i], &list[b], hLines, vLines);
        }
        for (int b = 0; b < n; ++b) FinishArea(list[b], hLines, vLines, *param);
    }
    // The previous list is released only once the new one is complete, so after a failure the
    // caller's areas are still usable. Without blocks the result is a null list and count 0.
    tracked_free(*areas, kTableCellsUnit, __LINE__);
    *areas = list;
    *areaCount = n;
    return 0;
}

// Frees the three arrays a cell owns and zeroes the record, so no stale pointer remains. The
// record itself stays with its owner.
void clearTableCell(TableCell* cell) {
    tracked_free(cell->parts, kTableCellsUnit, __LINE__);
    tracked_free(cell->cornerLines, kTableCellsUnit, __LINE__);
    tracked_free(cell->corners, kTableCellsUnit, __LINE__);
    std::memset(cell, 0, sizeof(*cell));
}

// Frees the cells' arrays and then the list itself; the caller's pointer is left dangling, which
// releaseTableCellList avoids by resetting it.
void releaseTableCells(int count, TableCell* cells) {
    if (!cells) return;
    for (int i = 0; i < count; ++i) clearTableCell(&cells[i]);
    tracked_free(cells, kTableCellsUnit, __LINE__);
}

void releaseTableCellList(int* count, TableCell** cells) {
    releaseTableCells(*count, *cells);
    *count = 0;
    *cells = nullptr;
}

// The areas are allocated as one block, so the count is not needed to free them.
void freeCellAreas(int, CellArea* areas) { tracked_free(areas, kTableCellsUnit, __LINE__); }

void releaseCellAreaList(int* count, CellArea** areas) {
    freeCellAreas(*count, *areas);
    *count = 0;
    *areas = nullptr;
}

void freeLineLists(KeisenLine* hLines, KeisenLine* vLines) {
    tracked_free(hLines, kTableCellsUnit, __LINE__);
    tracked_free(vLines, kTableCellsUnit, __LINE__);
}

// Takes a complete, a partly filled or a zeroed record, but not an uninitialised one. The record
// itself is kept and ends up zeroed.
void releaseGridInfo(GridInfo* gi) {
    if (!gi) return;
    tracked_free(gi->rowY, kTableCellsUnit, __LINE__);
    tracked_free(gi->columnX, kTableCellsUnit, __LINE__);
    tracked_free(gi->hLines, kTableCellsUnit, __LINE__);
    tracked_free(gi->vLines, kTableCellsUnit, __LINE__);
    // Each cell's own arrays go before the cell list through which they are reached. Corners and
    // slots come from fillGridInfo; parts, which it leaves null, is owned here as well.
    for (int i = 0; gi->cells && i < gi->cellCount; ++i) {
        tracked_free(gi->cells[i].corners, kTableCellsUnit, __LINE__);
        tracked_free(gi->cells[i].slots, kTableCellsUnit, __LINE__);
        tracked_free(gi->cells[i].parts, kTableCellsUnit, __LINE__);
    }
    tracked_free(gi->cells, kTableCellsUnit, __LINE__);
    tracked_free(gi->blocks, kTableCellsUnit, __LINE__);
    std::memset(gi, 0, sizeof(*gi));
}

void freeGridInfo(GridInfo* gi) { releaseGridInfo(gi); }
