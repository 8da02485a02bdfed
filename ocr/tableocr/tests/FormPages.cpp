/*
 * Draws test pages of forms from a grid layout and a page style. Rendering works in unrotated form
 * coordinates and passes points through the page's rotation before setting pixels, so lines,
 * corners, shade and text share one skew. Ink and header shade are kept as two separate byte maps,
 * and the later conversions to a bitmap or a DIB decide how each one looks. A cutter copies a
 * region with white space around it and reports the shifted coordinates. The page without ruled
 * lines is drawn on its own path, straight into a bitmap and without skew.
 */
#include "ocr/tableocr/tests/FormPages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace tabletest {

namespace {

bool InList(const std::vector<int>& v, int i) { return std::find(v.begin(), v.end(), i) != v.end(); }

// Drops points off the page, so callers may draw past the edges. Ink is only set, never cleared,
// so strokes may overlap in any order.
void Put(FormPage& p, int x, int y) {
    if (x >= 0 && y >= 0 && x < p.w && y < p.h) p.ink[static_cast<size_t>(y) * p.w + x] = 1;
}

// A stroke of the given thickness from (x0, y0) to (x1, y1), page coordinates.
void Stroke(FormPage& p, double x0, double y0, double x1, double y1, double thickness) {
    // The floor on the length keeps a stroke of no length from dividing by zero; its normal is
    // then (0, 0) and a single pixel is drawn, whatever the thickness.
    const double dx = x1 - x0, dy = y1 - y0, len = std::max(std::hypot(dx, dy), 1e-9);
    const double nx = -dy / len, ny = dx / len;
    // Offsets run between pixel centres, hence thickness - 1: a thickness of 3 gives -1 to 1,
    // three pixels. A thickness of 2 gives -0.5 to 0.5, which on a horizontal stroke at y = 100
    // rounds to rows 100 and 101.
    const double lo = -(thickness - 1) / 2.0, hi = lo + thickness - 1;
    // Sampling at no more than half a pixel, along and across, leaves no holes in slanted strokes.
    const int steps = static_cast<int>(std::ceil(len)) * 2 + 1;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps, cx = x0 + dx * t, cy = y0 + dy * t;
        for (double k = lo; k <= hi + 1e-9; k += 0.5)
            Put(p, static_cast<int>(std::lround(cx + nx * k)), static_cast<int>(std::lround(cy + ny * k)));
    }
}

// A 5 x 7 font of digits and capitals without enclosed counters (rows of
// letters with holes at one height read as white dotted lines), one row a
// byte (bit 4 leftmost).
struct Glyph {
    char c;
    uint8_t rows[7];
};
constexpr Glyph kFont[] = {
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
};
constexpr int kFontSize = sizeof(kFont) / sizeof(kFont[0]);

}  // namespace

// Rotates a form point about the page centre. As y grows downwards, a positive angle turns the
// page clockwise: at 1 degree a point 100 pixels right of the centre drops by about 1.7 rows. It
// reads style, w and h, so these must be set before the first call.
void FormPage::Map(double x, double y, double* rx, double* ry) const {
    const double a = style.skewDegrees * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double cx = w / 2.0, cy = h / 2.0;
    *rx = cx + (x - cx) * ca - (y - cy) * sa;
    *ry = cy + (x - cx) * sa + (y - cy) * ca;
}

FormPage RenderForm(const FormLayout& form, const PageStyle& style) { return RenderForm(form, {}, style); }

// The grid must have at least one x and one y, since the page size is taken from the last of each.
// Inner forms do not enlarge the page; what falls outside it is clipped.
FormPage RenderForm(const FormLayout& form, const std::vector<FormLayout>& inner, const PageStyle& style) {
    FormPage p;
    p.style = style;
    p.form = form;
    const int margin = style.dpi / 3;
    p.w = style.width ? style.width : form.xs.back() + margin;
    p.h = style.height ? style.height : form.ys.back() + margin;
    p.ink.assign(static_cast<size_t>(p.w) * p.h, 0);
    p.shade.assign(static_cast<size_t>(p.w) * p.h, 0);
    // Without a given thickness a line is a hundredth of an inch, at least one pixel: 2 at 200
    // dpi, 3 at 300.
    const int t = style.thickness ? style.thickness : std::max(1, style.dpi / 100);
    const DrawnLines lines = DrawLines(form);
    // Rounded corners: the frame's lines stop short of the corner by the
    // radius and a quarter circle joins them.
    const int radius = form.frame ? style.cornerRadius : 0;
    // Moves an end inwards only where it lies on the frame's corner. With a frame from 100 to 500
    // and a radius of 20, a piece from 100 to 300 becomes 120 to 300.
    const auto cut = [&](int a, int b, int lo, int hi, bool atFrame) {
        return std::pair<double, double>{radius && atFrame && a == lo ? a + radius : a, radius && atFrame && b == hi ? b - radius : b};
    };
    const auto drawLine = [&](const HyouLine& l, bool horizontal, double thick, LineStyle ls) {
        // Lines run half a thickness past their end points so that corners close.
        const double ext = thick / 2.0;
        double ax = l.box.x1 - (horizontal ? ext : 0), ay = l.box.y1 - (horizontal ? 0 : ext);
        double bx = l.box.x2 + (horizontal ? ext : 0), by = l.box.y2 + (horizontal ? 0 : ext);
        if (radius && horizontal && (l.box.y1 == form.ys.front() || l.box.y1 == form.ys.back())) {
            const auto [a, b] = cut(l.box.x1, l.box.x2, form.xs.front(), form.xs.back(), true);
            // A shortened end replaces the half-thickness extension, so that the line meets the
            // arc; an end that was not cut keeps its extension.
            if (a != l.box.x1) ax = a;
            if (b != l.box.x2) bx = b;
        }
        if (radius && !horizontal && (l.box.x1 == form.xs.front() || l.box.x1 == form.xs.back())) {
            const auto [a, b] = cut(l.box.y1, l.box.y2, form.ys.front(), form.ys.back(), true);
            if (a != l.box.y1) ay = a;
            if (b != l.box.y2) by = b;
        }
        double a0, b0, a1, b1;
        p.Map(ax, ay, &a0, &b0);
        p.Map(bx, by, &a1, &b1);
        // The direction is taken after the rotation, so dots, dashes and the two strokes of a
        // double line follow the skew.
        const double len = std::hypot(a1 - a0, b1 - b0), ux = (a1 - a0) / len, uy = (b1 - b0) / len;
        if (ls == LineStyle::Double) {
            // The two strokes fill the outer edges of the full thickness: 6 gives strokes of 2
            // with 2 white between, 3 gives 1, 1 and 1. At a thickness of 2 the strokes touch and
            // the line looks solid.
            const double stroke = std::max(1.0, std::round(thick / 3.0)), off = (thick - stroke) / 2.0;
            Stroke(p, a0 - uy * off, b0 + ux * off, a1 - uy * off, b1 + ux * off, stroke);
            Stroke(p, a0 + uy * off, b0 - ux * off, a1 + uy * off, b1 - ux * off, stroke);
            return;
        }
        if (ls == LineStyle::Solid) {
            Stroke(p, a0, b0, a1, b1, thick);
            return;
        }
        // Dots of about a thickness and a third, dashes of four, with gaps in between.
        const double on = ls == LineStyle::Dotted ? std::max(2.0, std::round(thick * 4.0 / 3.0)) : 4.0 * thick;
        // For a thickness of 3, dots are 4 long with a step of 12, and dashes are 12 long with a
        // step of 16.5.
        const double off = ls == LineStyle::Dotted ? 2.0 * on : 1.5 * thick;
        for (double s = 0; s < len; s += on + off) {
            // Both end pixels are inked, hence the - 1. The last dot or dash is cut at the line's
            // end.
            const double e = std::min(len, s + on - 1);
            Stroke(p, a0 + ux * s, b0 + uy * s, a0 + ux * e, b0 + uy * e, thick);
        }
    };
    for (const HyouLine& l : lines.h) {
        // Index of the grid line the piece lies on, 0 being the top of the frame; thickRows and
        // styledRows use these numbers.
        const int row = static_cast<int>(std::find(form.ys.begin(), form.ys.end(), l.box.y1) - form.ys.begin());
        const bool styled = style.styledRows.empty() || InList(style.styledRows, row);
        drawLine(l, true, InList(style.thickRows, row) ? 2.0 * t : t, styled ? style.style : LineStyle::Solid);
    }
    // An empty styledRows applies the style to all lines; naming any row turns the vertical lines
    // solid.
    for (const HyouLine& l : lines.v) drawLine(l, false, t, style.styledRows.empty() ? style.style : LineStyle::Solid);
    if (radius) {
        const double cx[4] = {double(form.xs.front() + radius), double(form.xs.back() - radius),
                              double(form.xs.back() - radius), double(form.xs.front() + radius)};
        const double cy[4] = {double(form.ys.front() + radius), double(form.ys.front() + radius),
                              double(form.ys.back() - radius), double(form.ys.back() - radius)};
        // The start angles match the order of the centres: top left, top right, bottom right,
        // bottom left. Each arc runs a quarter turn clockwise on the page, so the three arrays
        // must be reordered together.
        const double start[4] = {M_PI, 1.5 * M_PI, 0, 0.5 * M_PI};
        // An arc is about 1.57 radii long, so two steps per radius pixel keep each piece below one
        // pixel.
        const int steps = std::max(8, radius * 2);
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < steps; ++i) {
                const double a0 = start[k] + 0.5 * M_PI * i / steps, a1 = start[k] + 0.5 * M_PI * (i + 1) / steps;
                double x0, y0, x1, y1;
                p.Map(cx[k] + radius * std::cos(a0), cy[k] + radius * std::sin(a0), &x0, &y0);
                p.Map(cx[k] + radius * std::cos(a1), cy[k] + radius * std::sin(a1), &x1, &y1);
                Stroke(p, x0, y0, x1, y1, t);
            }
    }
    for (int d : style.diagonals) {
        if (d < 0 || d >= static_cast<int>(form.cells.size())) continue;
        const UnitRect& u = form.cells[static_cast<size_t>(d)];
        double x0, y0, x1, y1;
        p.Map(form.xs[static_cast<size_t>(u.c0)] + t, form.ys[static_cast<size_t>(u.r0)] + t, &x0, &y0);
        p.Map(form.xs[static_cast<size_t>(u.c1)] - t, form.ys[static_cast<size_t>(u.r1)] - t, &x1, &y1);
        // The diagonal is thinner than the lines: 2 for a thickness of 3, and 1 for 2 or 1, where
        // the integer division could reach 0.
        Stroke(p, x0, y0, x1, y1, std::max(1, t * 2 / 3));
    }
    for (const FormLayout& f : inner) {
        const DrawnLines in = DrawLines(f);
        for (const HyouLine& l : in.h) drawLine(l, true, t, LineStyle::Solid);
        for (const HyouLine& l : in.v) drawLine(l, false, t, LineStyle::Solid);
    }
    // One generator serves letters first and specks afterwards, so a seed repeats a page only with
    // the same layout and style; switching the text off also moves the specks.
    std::mt19937 rng(style.seed);
    if (style.shadeHeader && form.ys.size() > 1) {
        // The cells of the first row, inside their lines.
        const int y0 = form.ys[0] + t, y1 = form.ys[1] - t;
        for (int y = y0; y <= y1; ++y)
            for (int x = form.xs.front() + t; x <= form.xs.back() - t; ++x) {
                double rx, ry;
                p.Map(x, y, &rx, &ry);
                const int ix = static_cast<int>(std::lround(rx)), iy = static_cast<int>(std::lround(ry));
                if (ix >= 0 && iy >= 0 && ix < p.w && iy < p.h) p.shade[static_cast<size_t>(iy) * p.w + ix] = 1;
            }
    }
    if (style.text) {
        // Text a tenth of an inch high from a 5 x 7 font, one word a cell;
        // in every other cell the word sits on the cell's bottom line.
        const int cell = std::max(1, (style.dpi + 35) / 70), ch = 7 * cell, cw = 5 * cell, gap = cell;
        // Counts grid cells in reading order. The loop header advances it, so cells too small for
        // a word still count and the touching pattern stays tied to position.
        int word = 0;
        for (size_t r = 0; r + 1 < form.ys.size(); ++r)
            for (size_t c = 0; c + 1 < form.xs.size(); ++c, ++word) {
                const int x0 = form.xs[c] + 2 * t + 2 * cell, x1 = form.xs[c + 1] - 2 * t - cell;
                const int cellH = form.ys[r + 1] - form.ys[r];
                // Skips cells too low for the letters or too narrow for two of them; at 200 dpi,
                // with lines of 2, that means under 27 rows or 36 columns.
                if (cellH < ch + 3 * t || x1 - x0 < 2 * (cw + gap)) continue;
                const int every = std::max(1, style.touchEvery);
                // With touchEvery at 2, words 1, 3, 5 and so on touch; at 1 or less every word
                // does.
                const bool touching = word % every == every - 1;
                // The touching word ends at ys[r + 1] + t / 2 - 1, so its feet merge with the
                // line; other words are centred in height.
                const int top = touching ? form.ys[r + 1] - ch + t / 2 : (form.ys[r] + form.ys[r + 1] - ch) / 2;
                const int letters = std::min(6, (x1 - x0) / (cw + gap));
                for (int k = 0; k < letters; ++k) {
                    const Glyph& g = kFont[rng() % kFontSize];
                    const int gx = x0 + k * (cw + gap);
                    for (int row = 0; row < 7; ++row)
                        for (int col = 0; col < 5; ++col) {
                            if (!(g.rows[row] & (0x10 >> col))) continue;
                            for (int dy = 0; dy < cell; ++dy)
                                for (int dx = 0; dx < cell; ++dx) {
                                    double rx, ry;
                                    p.Map(gx + col * cell + dx, top + row * cell + dy, &rx, &ry);
                                    Put(p, static_cast<int>(std::lround(rx)), static_cast<int>(std::lround(ry)));
                                }
                        }
                }
            }
    }
    for (int i = 0; i < style.noise; ++i) {
        const int x = static_cast<int>(rng() % static_cast<unsigned>(p.w)), y = static_cast<int>(rng() % static_cast<unsigned>(p.h));
        Put(p, x, y);
        if (rng() % 2) Put(p, x + 1, y);
    }
    return p;
}

Bitmap PageBits(const FormPage& p) {
    Bitmap b(p.w, p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const size_t k = static_cast<size_t>(y) * p.w + x;
            // Shade turns into a screen of 2 x 2 dots every 4 pixels, a quarter of the area. The
            // screen is fixed to the page and does not turn with the skew.
            if (p.ink[k] || (p.shade[k] && x % 4 < 2 && y % 4 < 2)) b.Set(x, y);
        }
    return b;
}

std::vector<uint8_t> PageDib(const FormPage& p, int depth) {
    // Rows are padded to 4 bytes: a width of 10 takes 12 bytes at depth 8 and 32 at depth 24. Any
    // depth other than 8 is written as three bytes a pixel, so pass only 8 or 24.
    const int stride = depth == 8 ? (p.w + 3) / 4 * 4 : (3 * p.w + 3) / 4 * 4;
    const int palette = depth == 8 ? 256 * 4 : 0;
    std::vector<uint8_t> dib(40 + palette + static_cast<size_t>(stride) * p.h, 0);
    const auto put32 = [&](int off, int32_t v) { std::memcpy(dib.data() + off, &v, 4); };
    const auto put16 = [&](int off, uint16_t v) { std::memcpy(dib.data() + off, &v, 2); };
    put32(0, 40);
    put32(4, p.w);
    put32(8, p.h);
    put16(12, 1);
    put16(14, static_cast<uint16_t>(depth));
    put32(20, stride * p.h);
    for (int i = 0; depth == 8 && i < 256; ++i) dib[40 + 4 * i] = dib[41 + 4 * i] = dib[42 + 4 * i] = static_cast<uint8_t>(i);
    const PageStyle& s = p.style;
    // The weights for blue, green and red add up to 1024, so white stays exactly 255 after the
    // shift; 512 rounds to nearest.
    const auto grey = [](const uint8_t* bgr) { return static_cast<uint8_t>((117 * bgr[0] + 601 * bgr[1] + 306 * bgr[2] + 512) >> 10); };
    for (int y = 0; y < p.h; ++y) {
        // A positive height in the header means rows stored bottom up, so page row 0 goes last.
        uint8_t* row = dib.data() + 40 + palette + static_cast<size_t>(stride) * (p.h - 1 - y);
        for (int x = 0; x < p.w; ++x) {
            const size_t k = static_cast<size_t>(y) * p.w + x;
            const uint8_t* c = p.ink[k] ? s.inkBgr : p.shade[k] ? s.shadeBgr : s.paperBgr;
            if (depth == 8) row[x] = grey(c);
            else std::memcpy(row + 3 * x, c, 3);
        }
    }
    return dib;
}

CutOut CutRegion(const Bitmap& page, int left, int top, int right, int bottom) {
    CutOut c;
    // Rounds down to a multiple of 8, so the cut-out keeps each pixel's position within its byte
    // and has 64 to 71 columns left of the region: left = 100 gives dx = 32 and x0 = 68.
    c.dx = (left - 64) & ~7;
    c.dy = top - 64;
    c.x0 = left - c.dx;
    c.y0 = top - c.dy;
    c.x1 = right - c.dx;
    c.y1 = bottom - c.dy;
    // The width comes out as a multiple of 8 with 64 to 71 columns right of x1; for 100 to 300, x1
    // is 268 and the width 336. The height leaves 64 rows below y1.
    const int w = (c.x1 - c.x0) + 136 + c.x0 % 8 - c.x1 % 8, h = (c.y1 - c.y0) + 129;
    c.bits = Bitmap(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (page.Get(x + c.dx, y + c.dy)) c.bits.Set(x, y);
    return c;
}

NoLineFormPage DrawNoLineForm(const NoLineFormSpec& spec) {
    NoLineFormPage out;
    out.page = Bitmap(spec.width, spec.height);
    // A height of 24 gives characters 16 wide, gaps of 6 and outlines 3 thick.
    const int h = spec.charHeight, w = h * 7 / 10, gap = h / 4, stroke = std::max(2, h / 8);
    for (size_t r = 0; r < spec.rows.size(); ++r)
        for (size_t c = 0; c < spec.cols.size(); ++c) {
            const int x0 = spec.cols[c], y0 = spec.rows[r];
            int x = x0;
            for (int k = 0; k < spec.charsPerWord; ++k, x += w + gap) {
                // A box-shaped character: its outline.
                out.page.Fill(x, y0, x + w - 1, y0 + stroke - 1);
                out.page.Fill(x, y0 + h - stroke, x + w - 1, y0 + h - 1);
                out.page.Fill(x, y0, x + stroke - 1, y0 + h - 1);
                out.page.Fill(x + w - stroke, y0, x + w - 1, y0 + h - 1);
            }
            // After the loop x is one step past the last character, so the gap is taken off again:
            // two characters of height 24 from 100 leave x = 144 and end at 137.
            out.words.push_back({static_cast<int>(r), static_cast<int>(c), x0, y0, x - gap - 1, y0 + h - 1});
        }
    if (spec.headerBox && spec.rows.size() > 1 && !spec.cols.empty()) {
        const int t = std::max(2, spec.dpi / 100);
        const int x0 = spec.cols.front() - h, x1 = out.words.back().x1 + h;
        // The lower edge lies midway between the first row's feet and the second row's top, which
        // is why two rows are needed. Rows at 100 and 200 with height 24 and t = 2 give a box from
        // 86 to 163.
        const int y0 = spec.rows[0] - h / 2 - t, y1 = (spec.rows[0] + h + spec.rows[1]) / 2 + t - 1;
        out.boxX0 = x0, out.boxY0 = y0, out.boxX1 = x1, out.boxY1 = y1;
        out.page.Fill(x0, y0, x1, y0 + t - 1), out.page.Fill(x0, y1 - t + 1, x1, y1);
        out.page.Fill(x0, y0, x0 + t - 1, y1), out.page.Fill(x1 - t + 1, y0, x1, y1);
    }
    return out;
}

}  // namespace tabletest
