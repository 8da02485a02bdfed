/*
 * Draws ruled tables into 1-bit pages from a TableSpec and works out from the same spec where the
 * cells lie. DrawTable lays everything out in unturned page coordinates and turns the points about
 * the page centre just before setting pixels. TruthCells never looks at the pixels: it repeats the
 * page size, the turn and the line widths, so a change to how lines are drawn has to be made in
 * both places. SetPageGlobals writes the shared g_tablePage and returns the factor that Reduce
 * takes to bring a page down to labelling size.
 */
#include "ocr/tableocr/tests/TablePages.h"

#include "ocr/tableocr/SrcCmn/SelSettings.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace tabletest {

// Rows are padded to whole bytes and start white. A width of 10 gives a stride of 2, with 6
// padding bits at the end of each row.
Bitmap::Bitmap(int width, int height) : w(width), h(height), stride((width + 7) / 8) {
    px.assign(static_cast<size_t>(stride) * h, 0);
}

// The leftmost pixel is the top bit of its byte: x = 10 is byte 1, mask 0x20. Points outside the
// page are dropped, so the drawing code may run over the edges without clipping.
void Bitmap::Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < w && y < h) Row(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

void Bitmap::Clear(int x, int y) {
    if (x >= 0 && y >= 0 && x < w && y < h) Row(y)[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
}

bool Bitmap::Get(int x, int y) const {
    return x >= 0 && y >= 0 && x < w && y < h && ((Row(y)[x >> 3] >> (7 - (x & 7))) & 1);
}

// Both corners are inclusive, so a box n pixels wide ends at x0 + n - 1. Reversed corners draw
// nothing.
void Bitmap::Fill(int x0, int y0, int x1, int y1) {
    for (int y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x) Set(x, y);
}

int Bitmap::Black() const {
    int n = 0;
    // Whole bytes are counted, padding included. The sum is exact as long as the padding stays 0,
    // which Set ensures but a direct write through Row does not.
    for (uint8_t b : px) n += __builtin_popcount(b);
    return n;
}

std::vector<int> Grid(int start, int pitch, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(start + i * pitch);
    return v;
}

void DrawSegment(Bitmap& page, double x0, double y0, double x1, double y1, int thickness) {
    // The floor on the length keeps a segment of no length from dividing by zero. Its normal is
    // then zero too, so it leaves a single pixel whatever the thickness.
    const double dx = x1 - x0, dy = y1 - y0, len = std::max(std::hypot(dx, dy), 1e-9);
    const double nx = -dy / len, ny = dx / len;  // unit normal
    // Offsets across the line run from lo to hi, for instance -1 to 1 for thickness 3 and -0.5 to
    // 0.5 for thickness 2. Rounding half up makes the latter pixels 10 and 11 for a line at 10.
    const double lo = -(thickness - 1) / 2.0, hi = lo + thickness - 1;
    // More than two samples per pixel of length, so a slanted line gets no holes between
    // neighbouring samples.
    const int steps = static_cast<int>(std::ceil(len)) * 2 + 1;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double cx = x0 + dx * t, cy = y0 + dy * t;
        for (double k = lo; k <= hi + 1e-9; k += 0.5)
            page.Set(static_cast<int>(std::lround(cx + nx * k)), static_cast<int>(std::lround(cy + ny * k)));
    }
}

namespace {

bool Contains(const std::vector<int>& v, int i) { return std::find(v.begin(), v.end(), i) != v.end(); }

}  // namespace

// rows and cols must each hold at least one position, in ascending order. Only the ruled lines are
// recorded in hlines and vlines; arcs, diagonals, shading, blobs and specks are just pixels.
DrawnTable DrawTable(const TableSpec& spec) {
    DrawnTable out;
    const int W = spec.width ? spec.width : spec.dpi * 6, H = spec.height ? spec.height : spec.dpi * 8;
    out.page = Bitmap(W, H);
    Bitmap& page = out.page;
    const double a = spec.skewDegrees * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double cx = W / 2.0, cy = H / 2.0;
    // Turns a point about the page centre. As y grows downwards, a positive skew turns the table
    // clockwise.
    auto rot = [&](double x, double y, double& rx, double& ry) {
        rx = cx + (x - cx) * ca - (y - cy) * sa;
        ry = cy + (x - cx) * sa + (y - cy) * ca;
    };
    const int rho = spec.cornerRadius;
    const int nr = static_cast<int>(spec.rows.size()), nc = static_cast<int>(spec.cols.size());
    const int left = spec.cols.front(), right = spec.cols.back(), top = spec.rows.front(), bottom = spec.rows.back();
    auto drawLine = [&](bool horizontal, double x0, double y0, double x1, double y1, int t, Rule rule) {
        double a0, b0, a1, b1;
        rot(x0, y0, a0, b0);
        rot(x1, y1, a1, b1);
        if (rule == Rule::Dotted || rule == Rule::Dashed) {
            // Dots of (t + 1) pixels every 4t (or the given pitch), or dashes of 4t every 7t.
            const double len = std::hypot(a1 - a0, b1 - b0);
            const double on = rule == Rule::Dotted ? t + 1 : 4.0 * t;
            const double pitch = rule == Rule::Dotted ? (spec.dotPitch ? spec.dotPitch : 4.0 * t) : 7.0 * t;
            // Pieces are placed along the turned line. With t = 3 a dash is 12 long every 21 and
            // the first one starts 5.5 in. A piece that would pass the end by more than half a
            // pixel is left out.
            const double ux = (a1 - a0) / len, uy = (b1 - b0) / len;
            // Dashes start a little over half a gap in, clear of the line they meet.
            for (double p = rule == Rule::Dashed ? (pitch - on) / 2 + 1 : 0; p + on <= len + 0.5; p += pitch) {
                const double sx = a0 + ux * p, sy = b0 + uy * p;
                if (rule == Rule::Dotted) {
                    const int x = static_cast<int>(std::lround(sx)), y = static_cast<int>(std::lround(sy));
                    // Fill is inclusive, so this is t + 1 pixels: x - 1 to x + 2 for t = 3. The
                    // uneven reach is what EdgeOffset's after argument accounts for. The dot
                    // itself stays upright on a skewed page.
                    page.Fill(x - t / 2, y - t / 2, x - t / 2 + t, y - t / 2 + t);
                } else {
                    DrawSegment(page, sx, sy, sx + ux * on, sy + uy * on, t);
                }
            }
        } else if (rule == Rule::Double) {
            // For t = 9 the strokes are 3 wide and centred 3 to each side, leaving 3 white pixels
            // between them.
            const int stroke = std::max(1, t / 3);
            const double off = (t - stroke) / 2.0;
            // The unit normal of the turned line: straight down for a horizontal and to the right
            // for a vertical line when there is no skew.
            const double nx = horizontal ? -sa : ca, ny = horizontal ? ca : sa;
            DrawSegment(page, a0 - nx * off, b0 - ny * off, a1 - nx * off, b1 - ny * off, stroke);
            DrawSegment(page, a0 + nx * off, b0 + ny * off, a1 + nx * off, b1 + ny * off, stroke);
        } else {
            DrawSegment(page, a0, b0, a1, b1, t);
        }
        (horizontal ? out.hlines : out.vlines).push_back(DrawnLine{horizontal, a0, b0, a1, b1, t, rule});
    };
    for (int r = 0; r < nr; ++r) {
        const bool frame = r == 0 || r == nr - 1;
        if (frame && spec.noFrame) continue;
        const int t = Contains(spec.thickRows, r) ? 2 * spec.thickness : spec.thickness;
        const Rule rule = Contains(spec.doubleRows, r)   ? Rule::Double
                          : Contains(spec.dottedRows, r) ? Rule::Dotted
                          : Contains(spec.dashedRows, r) ? Rule::Dashed
                                                         : Rule::Solid;
        // At least 7 pixels, so that thin double rules keep a visible gap: two strokes of 2 with 3
        // white between. A double row ignores thickRows. EdgeOffset repeats this formula.
        const int tt = rule == Rule::Double ? std::max(3 * spec.thickness, 7) : t;
        drawLine(true, left + (frame ? rho : 0), spec.rows[r], right - (frame ? rho : 0), spec.rows[r], tt, rule);
    }
    for (int c = 0; c < nc; ++c) {
        const bool frame = c == 0 || c == nc - 1;
        if (frame && spec.noFrame) continue;
        const Rule rule = Contains(spec.doubleCols, c)   ? Rule::Double
                          : Contains(spec.dottedCols, c) ? Rule::Dotted
                          : Contains(spec.dashedCols, c) ? Rule::Dashed
                                                         : Rule::Solid;
        const int tt = rule == Rule::Double ? std::max(3 * spec.thickness, 7) : spec.thickness;
        // A vertical line is drawn band by band, leaving out the merged bands.
        int from = 0;
        for (int r = 0; r <= nr - 1; ++r) {
            const bool gap = r < nr - 1 && std::find(spec.merged.begin(), spec.merged.end(), std::pair{r, c}) != spec.merged.end();
            if (gap || r == nr - 1) {
                const int y0 = spec.rows[from] + (frame && from == 0 ? rho : 0);
                const int y1 = spec.rows[r] - (frame && r == nr - 1 ? rho : 0);
                // Merged bands next to each other, or at the top or bottom, give a piece of no
                // height, which is neither drawn nor recorded.
                if (y1 > y0) drawLine(false, spec.cols[c], y0, spec.cols[c], y1, tt, rule);
                from = r + 1;
            }
        }
    }
    if (rho > 0) {
        // Quarter arcs joining the frame lines at the four corners.
        const struct {
            int x, y, sx, sy;
        } corners[] = {{left, top, 1, 1}, {right, top, -1, 1}, {left, bottom, 1, -1}, {right, bottom, -1, -1}};
        for (const auto& k : corners) {
            // sx and sy point from the corner into the table, so the arc's centre lies rho inside
            // both frame lines. For a corner at (40, 40) and rho = 10 the arc runs from (40, 50)
            // to (50, 40), where the shortened frame lines begin.
            const double ox = k.x + k.sx * rho, oy = k.y + k.sy * rho;
            const int n = 4 * rho;
            for (int i = 0; i < n; ++i) {
                const double t0 = M_PI / 2 * i / n, t1 = M_PI / 2 * (i + 1) / n;
                double ax, ay, bx, by;
                rot(ox - k.sx * rho * std::cos(t0), oy - k.sy * rho * std::sin(t0), ax, ay);
                rot(ox - k.sx * rho * std::cos(t1), oy - k.sy * rho * std::sin(t1), bx, by);
                DrawSegment(page, ax, ay, bx, by, spec.thickness);
            }
        }
    }
    for (const auto& [r, c] : spec.diagonals) {
        double ax, ay, bx, by;
        // The inset keeps the diagonal's ends off the ruled lines around the cell.
        const int m = spec.thickness + 1;
        rot(spec.cols[c] + m, spec.rows[r] + m, ax, ay);
        rot(spec.cols[c + 1] - m, spec.rows[r + 1] - m, bx, by);
        DrawSegment(page, ax, ay, bx, by, 2);
    }
    for (int r : spec.shadedRows) {
        // A screen of 2 x 2 dots every 4 pixels (at 300 dpi) inside the band.
        const int step = std::max(3, spec.dpi / 75), m = spec.thickness + 2;
        for (int y = spec.rows[r] + m; y < spec.rows[r + 1] - m; y += step)
            for (int x = left + m; x < right - m; x += step) {
                double px, py;
                rot(x, y, px, py);
                const int ix = static_cast<int>(px), iy = static_cast<int>(py);
                page.Fill(ix, iy, ix + step / 3, iy + step / 3);
            }
    }
    if (spec.touching) {
        // A bar from each cell's top line down into the cell, like a stroke
        // of a character written over the line.
        const int ch = spec.dpi / 10, s = std::max(2, spec.dpi / 100);
        for (int r = 0; r + 1 < nr; ++r)
            for (int c = 0; c + 1 < nc; ++c) {
                double px, py;
                rot((spec.cols[c] + spec.cols[c + 1]) / 2.0, spec.rows[r], px, py);
                page.Fill(static_cast<int>(px), static_cast<int>(py), static_cast<int>(px) + s - 1,
                          static_cast<int>(py) + ch);
            }
    }
    // One generator serves text and then specks, so the same spec gives the same page, but
    // switching text on also moves the specks. Adding a draw anywhere changes what follows it.
    std::mt19937 rng(spec.seed);
    if (spec.text) {
        // Blobs the size of characters (a tenth of an inch), away from the lines.
        const int ch = spec.dpi / 10, cw = spec.dpi / 14, margin = spec.thickness * 3 + spec.dpi / 30;
        for (int r = 0; r + 1 < nr; ++r)
            for (int c = 0; c + 1 < nc; ++c) {
                if (Contains(spec.shadedRows, r)) continue;
                const int x0 = spec.cols[c] + margin, x1 = spec.cols[c + 1] - margin;
                const int ymid = (spec.rows[r] + spec.rows[r + 1]) / 2;
                // At 300 dpi and thickness 3 a blob is 21 x 30 and the margin 19, so columns
                // closer than 101 or rows closer than 68 stay empty.
                if (x1 - x0 < 3 * cw || spec.rows[r + 1] - spec.rows[r] < ch + 2 * margin) continue;
                for (int x = x0; x + cw <= x1 && x < x0 + 8 * (cw + cw / 3); x += cw + cw / 3) {
                    double px, py;
                    rot(x, ymid - ch / 2, px, py);
                    const int ix = static_cast<int>(px), iy = static_cast<int>(py);
                    // A ring with a bar: the strokes of a character.
                    const int s = std::max(2, spec.dpi / 100);
                    page.Fill(ix, iy, ix + cw - 1, iy + s - 1);
                    page.Fill(ix, iy + ch - s, ix + cw - 1, iy + ch - 1);
                    page.Fill(ix, iy, ix + s - 1, iy + ch - 1);
                    // An odd draw closes the shape on the right; otherwise it stays open like a C.
                    if (rng() % 2) page.Fill(ix + cw - s, iy, ix + cw - 1, iy + ch - 1);
                }
            }
    }
    for (int i = 0; i < spec.specks; ++i) {
        const int x = static_cast<int>(rng() % static_cast<unsigned>(W)), y = static_cast<int>(rng() % static_cast<unsigned>(H));
        page.Set(x, y);
        if (rng() % 2) page.Set(x + 1, y);
    }
    return out;
}

int SetPageGlobals(int fullWidth, int fullHeight, int dpi) {
    int f = 1, r = dpi;
    if (dpi <= 100) f = 1;
    else if (dpi <= 400) f = 2, r = dpi >> 1;
    else if (dpi <= 600) f = 2, r = 200;
    else f = 8, r = dpi >> 3;
    // These values are global and are not restored, so they outlive the page they describe. 300
    // dpi gives f = 2 and a labelling resolution of 150, hence gaps of 3 and 7; 1200 dpi gives f =
    // 8 and also 150.
    TablePageGlobals& g = g_tablePage;
    g.stretch = f;
    g.fullWidth = fullWidth;
    g.fullHeight = fullHeight;
    g.fullResolution = dpi;
    const int rowBytes = (fullWidth + 7) / 8;
    // Rounded up to whole bytes before and after the division, to agree with the width Reduce
    // produces: 1300 pixels are 1304 bits, 652 at f = 2, and 656 in whole bytes.
    g.labelWidth = f == 1 ? rowBytes * 8 : ((rowBytes * 8 + f - 1) / f + 7) / 8 * 8;
    g.labelHeight = (fullHeight + f - 1) / f;
    g.labelResolution = r;
    g.rectScale = f;
    g.gapTol2 = r / 50;
    g.gapTol = r * 5 / 100;
    return f;
}

Bitmap Reduce(const Bitmap& page, int f) {
    Bitmap out((page.stride * 8 + f - 1) / f, (page.h + f - 1) / f);
    // The first bitmap only supplies the reduced size; this one has its width rounded up to a
    // multiple of 8. Partial blocks at the right and bottom keep a pixel of their own.
    out = Bitmap((out.w + 7) / 8 * 8, out.h);
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x)
            if (page.Get(x, y)) out.Set(x / f, y / f);
    return out;
}

namespace {

bool Has(const std::vector<int>& v, int i) { return std::find(v.begin(), v.end(), i) != v.end(); }

// The distance from a drawn line's centre to its edge on the side of the
// cell (after: the cell lies below or right of the line), as DrawTable draws
// it (half steps rounded to pixels). A dotted line's square dots are t + 1
// pixels, from t / 2 before the centre.
double EdgeOffset(const TableSpec& spec, bool rows, int line, bool after) {
    if (Has(rows ? spec.dottedRows : spec.dottedCols, line)) {
        const int t = rows && Has(spec.thickRows, line) ? 2 * spec.thickness : spec.thickness;
        // Pixel centres are whole numbers, so edges fall on halves. For t = 3 the dots reach 2.5
        // after the centre and 1.5 before it.
        return after ? t - t / 2 + 0.5 : t / 2 + 0.5;
    }
    const bool dbl = Has(rows ? spec.doubleRows : spec.doubleCols, line);
    const bool thick = rows && Has(spec.thickRows, line);
    const int t = dbl ? std::max(3 * spec.thickness, 7) : thick ? 2 * spec.thickness : spec.thickness;
    if (dbl) {
        const int stroke = std::max(1, t / 3);
        const double off = (t - stroke) / 2.0;
        return off + (stroke - 1) / 2.0 + 0.5;
    }
    // Solid and dashed lines: a line of 3 at 100 blackens 99 to 101, so the cell after it starts
    // at 101.5.
    return (t - 1) / 2.0 + 0.5;
}

}  // namespace

std::vector<TruthCell> TruthCells(const TableSpec& spec) {
    // Has to be the page size DrawTable uses, since the turn is about its centre.
    const int W = spec.width ? spec.width : spec.dpi * 6, H = spec.height ? spec.height : spec.dpi * 8;
    const double a = spec.skewDegrees * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double cx = W / 2.0, cy = H / 2.0;
    const auto rot = [&](double x, double y, double& rx, double& ry) {
        rx = cx + (x - cx) * ca - (y - cy) * sa;
        ry = cy + (x - cx) * sa + (y - cy) * ca;
    };
    std::vector<TruthCell> cells;
    const int nr = static_cast<int>(spec.rows.size()), nc = static_cast<int>(spec.cols.size());
    for (int r = 0; r + 1 < nr; ++r) {
        // Cells come out row by row, left to right. c jumps to the closing line e, so a merged
        // cell appears once, under its first column.
        for (int c = 0; c + 1 < nc;) {
            int e = c + 1;  // a merged cell spans the columns whose line is left out
            while (e + 1 < nc && std::find(spec.merged.begin(), spec.merged.end(), std::pair{r, e}) != spec.merged.end())
                ++e;
            const double l = spec.cols[c] + EdgeOffset(spec, false, c, true);
            const double rt = spec.cols[e] - EdgeOffset(spec, false, e, false);
            const double t = spec.rows[r] + EdgeOffset(spec, true, r, true);
            const double b = spec.rows[r + 1] - EdgeOffset(spec, true, r + 1, false);
            // The axis-parallel box inside the turned cell.
            double x[4], y[4];
            rot(l, t, x[0], y[0]);
            rot(rt, t, x[1], y[1]);
            rot(l, b, x[2], y[2]);
            rot(rt, b, x[3], y[3]);
            // Taking the inner one of each pair of corners leaves out the slanted edges. At a sine
            // of 0.05 a 100 x 60 cell shrinks to about 97 x 55. This holds for small skews; a
            // large one on a flat cell can turn the box inside out.
            cells.push_back(TruthCell{r, c, std::max(x[0], x[2]), std::max(y[0], y[1]), std::min(x[1], x[3]),
                                      std::min(y[2], y[3])});
            c = e;
        }
    }
    return cells;
}

}  // namespace tabletest
