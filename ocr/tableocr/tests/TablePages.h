// Table pages drawn by code with their truth known, for the table
// extraction's tests and benchmarks: 1-bit pages (rows of (width + 7) / 8
// bytes, 1 = black) with ruled grids of solid, thick and double lines,
// merged cells, rounded corners, diagonal rules, text-like blobs in the
// cells, specks, a skew and a resolution.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tabletest {

struct Bitmap {
    int w = 0, h = 0;
    int stride = 0;
    std::vector<uint8_t> px;
    Bitmap() = default;
    Bitmap(int width, int height);
    void Set(int x, int y);
    void Clear(int x, int y);
    bool Get(int x, int y) const;
    void Fill(int x0, int y0, int x1, int y1);
    uint8_t* Row(int y) { return px.data() + static_cast<size_t>(stride) * y; }
    const uint8_t* Row(int y) const { return px.data() + static_cast<size_t>(stride) * y; }
    int Black() const;
};

enum class Rule { Solid, Double, Dotted, Dashed };

// One drawn ruled line at full resolution: the centre line runs from
// (x0, y0) to (x1, y1) after the skew; thickness in pixels across it (for a
// double rule: the whole width, two strokes of a third each).
struct DrawnLine {
    bool horizontal;
    double x0, y0, x1, y1;
    int thickness;
    Rule rule;
};

struct TableSpec {
    int dpi = 300;
    int width = 0, height = 0;       // page; 0: A5-like at the resolution
    std::vector<int> rows, cols;     // y of the horizontal and x of the vertical lines (before the skew)
    int thickness = 3;
    std::vector<int> thickRows;      // rows drawn twice as thick
    std::vector<int> doubleRows;     // rows drawn as double rules
    std::vector<int> doubleCols;
    std::vector<int> dottedRows, dottedCols;  // drawn as rows of square dots
    std::vector<int> dashedRows, dashedCols;  // drawn as dashes
    int dotPitch = 0;                         // pitch of the dots; 0: four line widths
    std::vector<int> shadedRows;              // row bands filled with a halftone screen
    bool noFrame = false;                     // the outer lines are left out
    bool touching = false;                    // a character-like blob touching a line in every cell
    std::vector<std::pair<int, int>> merged;  // (row, col): vertical line col is left out in row band row
    int cornerRadius = 0;            // rounded frame corners
    std::vector<std::pair<int, int>> diagonals;  // (row, col) cells with a falling diagonal rule
    bool text = false;               // text-like blobs in the cells
    int specks = 0;                  // isolated 1-2 pixel specks
    double skewDegrees = 0;
    unsigned seed = 1;
};

struct DrawnTable {
    Bitmap page;
    std::vector<DrawnLine> hlines, vlines;
};

DrawnTable DrawTable(const TableSpec& spec);

// A regular grid: n lines from start with the given pitch.
std::vector<int> Grid(int start, int pitch, int n);

// Draws a line of the given thickness between two points.
void DrawSegment(Bitmap& page, double x0, double y0, double x1, double y1, int thickness);

// Publishes the page globals of a full page at a resolution as the driver
// and the frame extraction do: the stretch factor and labelling size of the
// resolution ladder, and the candidate gap constants. Returns f.
int SetPageGlobals(int fullWidth, int fullHeight, int dpi);

// The OR-reduction of a page by f (f x f blocks).
Bitmap Reduce(const Bitmap& page, int f);

// A drawn cell: its interior between the lines' inner edges (full page).
struct TruthCell {
    int row, col;
    double x0, y0, x1, y1;
};
// The cells of a drawn regular grid (merged cells joined): the axis-parallel
// box inside each turned cell, in full-page pixels (edges between pixels).
std::vector<TruthCell> TruthCells(const TableSpec& spec);

}  // namespace tabletest
