// Ruled tables drawn as line lists with their truth known: a layout of cells
// over a grid of column and row boundaries gives the ruled lines that
// separate different cells (and, with a frame, the cells from the outside).
#pragma once

#include "ocr/tableocr/TableRecords.h"

#include <vector>

namespace tabletest {

// A cell of the layout in grid units: columns c0..c1 - 1, rows r0..r1 - 1.
struct UnitRect {
    int c0, r0, c1, r1;
};

struct FormLayout {
    std::vector<int> xs;  // column boundaries, pixels, ascending
    std::vector<int> ys;  // row boundaries
    std::vector<UnitRect> cells;
    std::vector<int> ids;  // owner of each rectangle (default: its index)
    bool frame = true;    // outer frame drawn
    float thickness = 3.0f;
    uint32_t type = 1;
};

struct DrawnLines {
    std::vector<HyouLine> h, v;
};

// The lines of the layout; with frame false the edges to the outside are
// left out.
DrawnLines DrawLines(const FormLayout& form);
// A regular grid of columns x rows cells of the given size from (x, y).
FormLayout RegularGrid(int columns, int rows, int x, int y, int cellWidth, int cellHeight);
// An A4 form at 300 dpi: a header band and a dense body of many rows and
// columns, some cells merged.
FormLayout A4Form();

}  // namespace tabletest
