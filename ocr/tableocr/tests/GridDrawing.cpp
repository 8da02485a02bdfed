/*
 * Turns a cell layout into ruled lines by first painting an owner number into each grid unit, then
 * ruling a boundary wherever the units on its two sides have different owners. Neighbouring ruled
 * stretches are joined, so a straight rule comes out as one line. The layout builders supply
 * boundaries and cells in the form this scan expects.
 */
#include "ocr/tableocr/tests/GridDrawing.h"

namespace tabletest {

namespace {

// The cell that owns each unit, -1 for none.
std::vector<int> Owners(const FormLayout& f, int C, int R) {
    // Units are stored column by column, at c * R + r, and the lookup in DrawLines must use the
    // same formula. Rectangles must lie inside the grid; where two overlap, the later one wins.
    std::vector<int> owner(static_cast<size_t>(C) * R, -1);
    for (size_t i = 0; i < f.cells.size(); ++i) {
        const UnitRect& u = f.cells[i];
        for (int c = u.c0; c < u.c1; ++c)
            for (int r = u.r0; r < u.r1; ++r)
                owner[static_cast<size_t>(c) * R + r] = i < f.ids.size() ? f.ids[i] : static_cast<int>(i);
    }
    return owner;
}

HyouLine Line(int x0, int y0, int x1, int y1, const FormLayout& f) {
    // Coordinates are narrowed to 16 bits, so boundaries must lie in 0..65535.
    HyouLine l{};
    l.box = HyouBox{static_cast<uint16_t>(x0), static_cast<uint16_t>(y0), static_cast<uint16_t>(x1),
                    static_cast<uint16_t>(y1)};
    l.type = f.type;
    l.thickness = f.thickness;
    return l;
}

}  // namespace

DrawnLines DrawLines(const FormLayout& f) {
    const int C = static_cast<int>(f.xs.size()) - 1, R = static_cast<int>(f.ys.size()) - 1;
    const std::vector<int> owner = Owners(f, C, R);
    const auto at = [&](int c, int r) { return c < 0 || r < 0 || c >= C || r >= R ? -1 : owner[static_cast<size_t>(c) * R + r]; };
    // Outside and unowned units are both -1, so nothing is ruled between them. Without the frame,
    // edges to unowned units inside the grid vanish too.
    const auto ruled = [&](int a, int b) { return a != b && (f.frame || (a >= 0 && b >= 0)); };
    DrawnLines out;
    for (int r = 0; r <= R; ++r) {
        int start = -1;
        // The extra step at c == C is never ruled, which closes a run that reaches the last
        // column.
        for (int c = 0; c <= C; ++c) {
            const bool on = c < C && ruled(at(c, r - 1), at(c, r));
            if (on && start < 0) start = c;
            if (!on && start >= 0) {
                out.h.push_back(Line(f.xs[static_cast<size_t>(start)], f.ys[static_cast<size_t>(r)], f.xs[static_cast<size_t>(c)], f.ys[static_cast<size_t>(r)], f));
                start = -1;
            }
        }
    }
    for (int c = 0; c <= C; ++c) {
        int start = -1;
        for (int r = 0; r <= R; ++r) {
            const bool on = r < R && ruled(at(c - 1, r), at(c, r));
            if (on && start < 0) start = r;
            if (!on && start >= 0) {
                out.v.push_back(Line(f.xs[static_cast<size_t>(c)], f.ys[static_cast<size_t>(start)], f.xs[static_cast<size_t>(c)], f.ys[static_cast<size_t>(r)], f));
                start = -1;
            }
        }
    }
    return out;
}

FormLayout RegularGrid(int columns, int rows, int x, int y, int cellWidth, int cellHeight) {
    FormLayout f;
    for (int c = 0; c <= columns; ++c) f.xs.push_back(x + c * cellWidth);
    for (int r = 0; r <= rows; ++r) f.ys.push_back(y + r * cellHeight);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) f.cells.push_back(UnitRect{c, r, c + 1, r + 1});
    return f;
}

// The grid ends at x = 160 + 12 * 180 = 2320 and y = 300 + 60 * 50 = 3300. RegularGrid lists cells
// row by row, so the first 12 are row 0.
FormLayout A4Form() {
    // 2480 x 3508 pixels; the body is 12 columns by 60 rows of 180 x 50.
    FormLayout f = RegularGrid(12, 60, 160, 300, 180, 50);
    // Header row: pairs of columns merged.
    f.cells.erase(f.cells.begin(), f.cells.begin() + 12);
    for (int c = 0; c < 12; c += 2) f.cells.push_back(UnitRect{c, 0, c + 2, 1});
    return f;
}

}  // namespace tabletest
