// Cells for enclosed gaps: grid units inside the table, closed in by cells
// and ruled lines, that no chosen contour covers. The holes are labelled on
// the unit grid with the grid's lines as walls, each hole's outline is traced
// over the corner points of its units, and a cell is added for it when its
// corners sit on nodes with ruled lines.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcTableMain2/CellExtract.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kEnclosedGapsUnit = "SrcTableMain2/EnclosedGaps";

// Bits for the sides of a unit that a ruled line closes; one unit can carry several.
enum : int32_t { kWallRight = 1, kWallBelow = 2, kWallLeft = 4, kWallAbove = 8 };

struct GapUnit {
    int32_t label;  // 0 unlabelled, -1 covered or outside, 1.. a hole
    int32_t walls;
};

// The units are stored column by column, so a neighbour below is the next element and one to the
// right is rows elements on. The accessor checks no bounds.
struct GapGrid {
    GapUnit* units;
    int columns, rows;
    GapUnit& at(int c, int r) { return units[static_cast<size_t>(c) * rows + r]; }
};

// The bounding box of one hole in grid units. The hole need not fill it: units of the box with
// another label do not belong to it.
struct GapRegion {
    int32_t label;
    int32_t minColumn, minRow, columnSpan, rowSpan;
};

// A corner point between units, with coordinates relative to the region's top left. unitCount says
// how many of the four units around it belong to the hole, and kind encodes which ones.
struct GapVertex {
    int32_t column, row;
    int32_t unitCount;
    int16_t kind;
};

// Prepares the labels and walls for the fills: units held by a cell get -1, which no fill enters,
// and each ruled line that is present puts a wall on the units on both its sides.
void markGapGrid(GapGrid& g, const GridInfo& gi) {
    for (int i = 0; i < gi.cellCount; ++i)
        for (int s = 0; s < gi.cells[i].slotCount; ++s) {
            const GridPoint p = gi.cells[i].slots[s];
            if (p.column >= 0 && p.row >= 0 && p.column < g.columns && p.row < g.rows) g.at(p.column, p.row).label = -1;
        }
    for (int i = 0; i < gi.hLineCount; ++i) {
        const GridLine& l = gi.hLines[i];
        if (!l.present) continue;
        const int r = l.startRow;
        // The line at row r runs between unit rows r - 1 and r, and its end column is exclusive. A
        // line at row 3 from column 2 to 5 closes units 2, 3 and 4 of row 2 below and of row 3
        // above.
        for (int c = std::max(l.startColumn, 0); c < l.endColumn && c < g.columns; ++c) {
            if (r > 0 && r - 1 < g.rows) g.at(c, r - 1).walls |= kWallBelow;
            // Units of the last row get no wall above. That changes nothing, because the whole
            // border is labelled -1 before any fill that respects walls.
            if (r >= 0 && r < g.rows - 1) g.at(c, r).walls |= kWallAbove;
        }
    }
    for (int i = 0; i < gi.vLineCount; ++i) {
        const GridLine& l = gi.vLines[i];
        if (!l.present) continue;
        const int c = l.startColumn;
        for (int r = std::max(l.startRow, 0); r < l.endRow && r < g.rows; ++r) {
            if (c > 0 && c - 1 < g.columns) g.at(c - 1, r).walls |= kWallRight;
            if (c >= 0 && c < g.columns - 1) g.at(c, r).walls |= kWallLeft;
        }
    }
}

// Fills the unlabelled units reached from (c, r) with the label; with walls
// respected a unit's walls stop the fill on their side.
void floodGapGrid(GapGrid& g, int c, int r, int label, bool walls, std::vector<GridPoint>& stack) {
    // Covered or already filled units end the call at once, so callers can try every unit. The
    // label passed must not be 0, or filled units would still look unfilled and the loop would not
    // end.
    if (g.at(c, r).label != 0) return;
    stack.clear();
    g.at(c, r).label = label;
    stack.push_back(GridPoint{c, r});
    struct Dir {
        int dc, dr, wall;
    };
    constexpr Dir kDirs[4] = {{0, -1, kWallAbove}, {-1, 0, kWallLeft}, {1, 0, kWallRight}, {0, 1, kWallBelow}};
    while (!stack.empty()) {
        const GridPoint p = stack.back();
        stack.pop_back();
        const int w = g.at(p.column, p.row).walls;
        for (const Dir& d : kDirs) {
            const int nc = p.column + d.dc, nr = p.row + d.dr;
            if (nc < 0 || nr < 0 || nc >= g.columns || nr >= g.rows) continue;
            if (walls && (w & d.wall)) continue;
            if (g.at(nc, nr).label != 0) continue;
            // Labelling at the push rather than at the pop keeps a unit from entering the stack
            // twice.
            g.at(nc, nr).label = label;
            stack.push_back(GridPoint{nc, nr});
        }
    }
}

int16_t vertexKind(bool tl, bool tr, bool br, bool bl) {
    // Packs the four surrounding units into a pattern. One unit makes an outward corner, three an
    // inward one, and two side by side a point on a straight edge. Two units touching only
    // diagonally give 0, as do none and all four, and the outline cannot pass such a point.
    const int pattern = (tl ? 8 : 0) | (tr ? 4 : 0) | (br ? 2 : 0) | (bl ? 1 : 0);
    switch (pattern) {
        case 8: return 0x0004;
        case 4: return 0x0008;
        case 2: return 0x0001;
        case 1: return 0x0002;
        case 8 | 4: return 0x0200;
        case 2 | 1: return 0x0800;
        case 4 | 2: return 0x0400;
        case 8 | 1: return 0x0100;
        case 8 | 4 | 2: return 0x0080;
        case 8 | 4 | 1: return 0x0040;
        case 8 | 2 | 1: return 0x0020;
        case 4 | 2 | 1: return 0x0010;
        default: return 0;
    }
}

// The next outline corner from a corner of kind k, or false.
bool nextGapCorner(const GapVertex* v, int columns, int rows, int column, int row, int* nextColumn, int* nextRow) {
    struct Rule {
        int16_t from1, from2;
        int dc, dr;
        int16_t pass, stop1, stop2;
    };
    // The rules walk the outline clockwise with the hole on the right-hand side: right along top
    // edges, down right edges, left along bottom edges, up left edges. Each row holds the two
    // corner kinds that start the run, its step, the straight kind it passes over and the two
    // corners that end it. Those end kinds are start kinds of other rows, so the next call can
    // turn either way.
    constexpr Rule kRules[4] = {{0x0001, 0x0020, 1, 0, 0x0800, 0x0002, 0x0010},
                                {0x0002, 0x0040, 0, 1, 0x0100, 0x0004, 0x0020},
                                {0x0004, 0x0080, -1, 0, 0x0200, 0x0008, 0x0040},
                                {0x0008, 0x0010, 0, -1, 0x0400, 0x0001, 0x0080}};
    const int16_t k = v[static_cast<size_t>(column) * rows + row].kind;
    for (const Rule& rule : kRules) {
        if (k != rule.from1 && k != rule.from2) continue;
        int c = column + rule.dc, r = row + rule.dr;
        while (c >= 0 && r >= 0 && c < columns && r < rows) {
            const int16_t here = v[static_cast<size_t>(c) * rows + r].kind;
            if (here == rule.stop1 || here == rule.stop2) {
                *nextColumn = c;
                *nextRow = r;
                return true;
            }
            // Only the straight kind of this direction may lie between two corners; any other
            // point ends the search without a result.
            if (here != rule.pass) return false;
            c += rule.dc;
            r += rule.dr;
        }
        return false;
    }
    return false;
}

bool traceGapOutline(const GapVertex* v, int columns, int rows, int startColumn, int startRow,
                     std::vector<GridPoint>& outline) {
    outline.clear();
    int n = 0;
    // Counts the corners, the points with one or three units, as an upper limit for the walk. A
    // trace that has not come back to its start after that many steps is going round in circles
    // and is given up.
    for (int i = 0; i < columns * rows; ++i) n += (v[i].unitCount == 1 || v[i].unitCount == 3) ? 1 : 0;
    int c = startColumn, r = startRow;
    for (int steps = 0;; ++steps) {
        if (steps > n) return false;
        outline.push_back(GridPoint{c, r});
        int nc, nr;
        if (!nextGapCorner(v, columns, rows, c, r, &nc, &nr)) return true;
        if (nc == startColumn && nr == startRow) return true;
        c = nc;
        r = nr;
    }
}

// The cell of an outline: 1 out of memory, else 0 with *made set.
int buildGapCell(TableCell* cell, const std::vector<GridPoint>& outline, const GapVertex* v, int rows, NodeGrid grid,
                 const KeisenLine* hLines, const KeisenLine* vLines, const GapRegion& region, int* made) {
    *made = 0;
    // Cleared first so that clearTableCell finds null pointers, not leftovers, when one of the two
    // allocations fails.
    std::memset(cell, 0, sizeof(*cell));
    const int n = static_cast<int>(outline.size());
    cell->cornerLines = static_cast<CornerLine*>(tracked_calloc(static_cast<size_t>(n), sizeof(CornerLine), kEnclosedGapsUnit, __LINE__));
    cell->corners = static_cast<CornerPoint*>(tracked_calloc(static_cast<size_t>(n), sizeof(CornerPoint), kEnclosedGapsUnit, __LINE__));
    if (!cell->cornerLines || !cell->corners) {
        clearTableCell(cell);
        return 1;
    }
    cell->cornerCount = n;
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int i = 0; i < n; ++i) {
        const GridPoint p = outline[static_cast<size_t>(i)];
        // Outline points are relative to the region; adding its origin gives the grid node. With
        // minColumn = 3, outline column 2 is node column 5.
        const int gc = region.minColumn + p.column, gr = region.minRow + p.row;
        int vi, hi, x, y;
        // A corner whose node yields no pair of lines rejects the whole cell. This is an ordinary
        // outcome, so the return is 0 with *made still 0.
        if (!cornerLinesOfNode(grid[gc][gr], v[static_cast<size_t>(p.column) * rows + p.row].kind, &vi, &hi, &x, &y)) {
            clearTableCell(cell);
            return 0;
        }
        cell->cornerLines[i] = CornerLine{static_cast<int16_t>(vi), static_cast<int16_t>(hi), 0};
        cell->corners[i] = CornerPoint{static_cast<int16_t>(gc), static_cast<int16_t>(gr), static_cast<uint16_t>(x),
                                       static_cast<uint16_t>(y)};
        // Only corners on a line whose number is not -1 may set the cell's sides, vertical lines
        // for left and right, horizontal ones for top and bottom. On equal coordinates the earlier
        // corner in the outline is kept.
        if (vLines[vi].number != -1) {
            if (left < 0 || x < cell->corners[left].x) left = i;
            if (right < 0 || x > cell->corners[right].x) right = i;
        }
        if (hLines[hi].number != -1) {
            if (top < 0 || y < cell->corners[top].y) top = i;
            if (bottom < 0 || y > cell->corners[bottom].y) bottom = i;
        }
    }
    // A cell needs a numbered line on all four sides; with one side lacking it is dropped, not
    // reported as an error.
    if (left < 0 || right < 0 || top < 0 || bottom < 0) {
        clearTableCell(cell);
        return 0;
    }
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
    cell->startColumn = region.minColumn;
    cell->startRow = region.minRow;
    cell->candidateIndex = 0;
    *made = 1;
    return 0;
}

// Classifies the corner points of the region, traces its outline and hands it to buildGapCell.
// When it returns before that step the cell has not been written at all, so the caller may use it
// only if *made is 1.
int makeGapCell(GapGrid& g, NodeGrid grid, const KeisenLine* hLines, const KeisenLine* vLines,
                const GapRegion& region, TableCell* cell, int* made) {
    *made = 0;
    // There is one more corner point than units each way. A hole of 2 x 1 units has 3 x 2 points:
    // four corners and two straight points in the middle of its long sides.
    const int columns = region.columnSpan + 1, rows = region.rowSpan + 1;
    std::vector<GapVertex> v(static_cast<size_t>(columns) * rows);
    const auto inRegion = [&](int c, int r) {
        return c >= 0 && r >= 0 && c < g.columns && r < g.rows && g.at(c, r).label == region.label;
    };
    int startC = -1, startR = -1;
    for (int j = 0; j < columns; ++j)
        for (int l = 0; l < rows; ++l) {
            const int c = region.minColumn + j, r = region.minRow + l;
            const bool tl = j > 0 && l > 0 && inRegion(c - 1, r - 1);
            const bool tr = l > 0 && inRegion(c, r - 1);
            const bool br = inRegion(c, r);
            const bool bl = j > 0 && inRegion(c - 1, r);
            GapVertex& p = v[static_cast<size_t>(j) * rows + l];
            p.column = j;
            p.row = l;
            p.unitCount = tl + tr + br + bl;
            if (p.unitCount >= 1 && p.unitCount <= 3) p.kind = vertexKind(tl, tr, br, bl);
            // The first corner found is the topmost one in the leftmost column, where only the
            // lower right unit belongs to the hole. It therefore lies on the outer outline, never
            // on that of a covered island inside the hole.
            if (startC < 0 && (p.unitCount == 1 || p.unitCount == 3)) {
                startC = j;
                startR = l;
            }
        }
    if (startC < 0) return 0;
    std::vector<GridPoint> outline;
    // A closed outline of horizontal and vertical runs has at least four corners, so anything
    // shorter is discarded.
    if (!traceGapOutline(v.data(), columns, rows, startC, startR, outline) || outline.size() <= 3) return 0;
    return buildGapCell(cell, outline, v.data(), rows, grid, hLines, vLines, region, made);
}

// Takes over the cell's buffers: on success they pass to the new entry in *cells, otherwise they
// are released here. The caller must not clear the cell in either case. Returns 1 only when memory
// runs out.
int appendGapCell(TableCell** cells, GapGrid& g, const GapRegion& region, int* cellCount, GridInfo* gi,
                  TableCell* cell) {
    GridCell gc{};
    gc.parent = -1;
    bool negative = false;
    for (int k = 0; k < cell->cornerCount; ++k) negative |= cell->corners[k].column < 0 || cell->corners[k].row < 0;
    if (negative) {
        clearTableCell(cell);
        return 0;
    }
    gc.cornerCount = cell->cornerCount;
    gc.corners = static_cast<GridPoint*>(tracked_calloc(static_cast<size_t>(cell->cornerCount), sizeof(GridPoint), kEnclosedGapsUnit, __LINE__));
    int units = 0;
    for (int c = 0; c < region.columnSpan; ++c)
        for (int r = 0; r < region.rowSpan; ++r) units += g.at(region.minColumn + c, region.minRow + r).label == region.label;
    gc.slots = static_cast<GridPoint*>(tracked_calloc(static_cast<size_t>(std::max(units, 1)), sizeof(GridPoint), kEnclosedGapsUnit, __LINE__));
    auto* grownCells = gc.corners && gc.slots ? static_cast<TableCell*>(tracked_realloc(
                                                    *cells, sizeof(TableCell) * static_cast<size_t>(*cellCount + 1), kEnclosedGapsUnit, __LINE__))
                                              : nullptr;
    // Stored straight away, because the old block is no longer valid even if growing the grid
    // cells fails next. The count stays as it was, so the extra room is simply not used.
    if (grownCells) *cells = grownCells;
    auto* grownGrid = grownCells ? static_cast<GridCell*>(tracked_realloc(
                                       gi->cells, sizeof(GridCell) * static_cast<size_t>(gi->cellCount + 1), kEnclosedGapsUnit, __LINE__))
                                 : nullptr;
    if (!grownGrid) {
        tracked_free(gc.corners, kEnclosedGapsUnit, __LINE__);
        tracked_free(gc.slots, kEnclosedGapsUnit, __LINE__);
        clearTableCell(cell);
        return 1;
    }
    gi->cells = grownGrid;
    int minC = cell->corners[0].column, maxC = minC, minR = cell->corners[0].row, maxR = minR;
    for (int k = 0; k < cell->cornerCount; ++k) {
        gc.corners[k] = GridPoint{cell->corners[k].column, cell->corners[k].row};
        minC = std::min<int>(minC, cell->corners[k].column);
        maxC = std::max<int>(maxC, cell->corners[k].column);
        minR = std::min<int>(minR, cell->corners[k].row);
        maxR = std::max<int>(maxR, cell->corners[k].row);
    }
    gc.column = minC;
    gc.row = minR;
    // Corners are nodes, not units, so the span is the plain difference: nodes 3 to 5 enclose two
    // unit columns.
    gc.columnSpan = maxC - minC;
    gc.rowSpan = maxR - minR;
    gc.leftLine = cell->leftLine;
    gc.topLine = cell->topLine;
    gc.rightLine = cell->rightLine;
    gc.bottomLine = cell->bottomLine;
    for (int c = 0; c < region.columnSpan; ++c)
        for (int r = 0; r < region.rowSpan; ++r)
            if (g.at(region.minColumn + c, region.minRow + r).label == region.label)
                gc.slots[gc.slotCount++] = GridPoint{region.minColumn + c, region.minRow + r};
    // Both counts go up only now, with everything allocated and filled in, so the two arrays gain
    // their entries together.
    gi->cells[gi->cellCount++] = gc;
    (*cells)[(*cellCount)++] = *cell;
    return 0;
}

}  // namespace

int fillEnclosedGaps(int* cellCount, TableCell** cells, GridInfo* gi, NodeGrid grid, const KeisenLine* hLines,
                     const KeisenLine* vLines) {
    const int columns = gi->columnCount, rows = gi->rowCount;
    if (columns <= 0 || rows <= 0) return 0;
    // The zeroed memory matters: label 0 means unlabelled and walls 0 means open on every side.
    GapGrid g{static_cast<GapUnit*>(tracked_calloc(static_cast<size_t>(columns) * rows, sizeof(GapUnit), kEnclosedGapsUnit, __LINE__)),
              columns, rows};
    if (!g.units) return 1;
    int rc = 0;
    int labels = 0;
    try {
        markGapGrid(g, *gi);
        std::vector<GridPoint> stack;
        for (int c = 0; c < columns; ++c) {
            // Everything reachable from the border counts as outside, and walls are ignored here:
            // a gap parted from the border by ruled lines alone is no hole. Only cells stop this
            // fill, so it must run after markGapGrid and before the holes are numbered.
            floodGapGrid(g, c, 0, -1, false, stack);
            floodGapGrid(g, c, rows - 1, -1, false, stack);
        }
        for (int r = 0; r < rows; ++r) {
            floodGapGrid(g, 0, r, -1, false, stack);
            floodGapGrid(g, columns - 1, r, -1, false, stack);
        }
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                if (g.at(c, r).label == 0) floodGapGrid(g, c, r, ++labels, true, stack);
    } catch (...) {
        rc = 1;
    }
    if (!rc && labels > 0) try {
        // The minima start beyond the grid and the maxima at -1, so the first unit of a hole sets
        // all four.
        std::vector<GapRegion> regions(static_cast<size_t>(labels), GapRegion{0, columns, rows, -1, -1});
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) {
                const int l = g.at(c, r).label;
                if (l <= 0) continue;
                GapRegion& reg = regions[static_cast<size_t>(l - 1)];
                reg.label = l;
                reg.minColumn = std::min(reg.minColumn, c);
                reg.minRow = std::min(reg.minRow, r);
                reg.columnSpan = std::max(reg.columnSpan, c);  // largest column until converted
                reg.rowSpan = std::max(reg.rowSpan, r);
            }
        for (GapRegion& reg : regions) {
            if (!reg.label) continue;
            // Turns the largest column into a count: columns 3 to 5 give a span of 3.
            reg.columnSpan = reg.columnSpan - reg.minColumn + 1;
            reg.rowSpan = reg.rowSpan - reg.minRow + 1;
        }
        for (const GapRegion& reg : regions) {
            if (!reg.label) continue;
            TableCell cell;
            int made = 0;
            rc = makeGapCell(g, grid, hLines, vLines, reg, &cell, &made);
            if (rc) break;
            // A failure stops the loop, but cells appended before it stay in both arrays and
            // remain counted.
            if (made && (rc = appendGapCell(cells, g, reg, cellCount, gi, &cell))) break;
        }
    } catch (...) {
        // Exceptions from the vectors become return code 1, so the units are still freed below.
        rc = 1;
    }
    tracked_free(g.units, kEnclosedGapsUnit, __LINE__);
    return rc;
}
