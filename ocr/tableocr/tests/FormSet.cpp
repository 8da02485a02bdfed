#include "ocr/tableocr/tests/FormSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

namespace tabletest {

namespace {

constexpr const char* kNames[kFormKindCount + 1] = {"solid",  "thick",     "double",  "dotted", "dashed",   "merged",
                                                    "nested", "frameless", "rounded", "shaded", "diagonal", "touching",
                                                    "two"};

// The centre of a line at `along` (x for a vertical line at y): the library
// gives it in labelling pixels of f page pixels each, scaled by f, the
// middle of the line's labelling pixels rounded down (a line of an even
// count of them loses half a labelling pixel). The page centre of labelling
// pixel v is v f + (f - 1) / 2; a quarter of a labelling pixel more undoes
// the rounding on average.
double Across(const HyouLine& l, bool horizontal, double along, int f) {
    const double a0 = horizontal ? l.box.x1 : l.box.y1, a1 = horizontal ? l.box.x2 : l.box.y2;
    const double c0 = horizontal ? l.box.y1 : l.box.x1, c1 = horizontal ? l.box.y2 : l.box.x2;
    const double half = (f - 1) / 2.0 + f / 4.0;
    if (std::fabs(a1 - a0) < 1e-9) return (c0 + c1) / 2 + half;
    return c0 + (c1 - c0) * (along - a0) / (a1 - a0) + half;
}

// The distinct values of v (sorted), values within tol of the last kept one joined.
std::vector<double> Distinct(std::vector<double> v, double tol) {
    std::sort(v.begin(), v.end());
    std::vector<double> out;
    for (double x : v)
        if (out.empty() || x - out.back() > tol) out.push_back(x);
    return out;
}

// The steepest line read for a table's skew (radians): a page is skewed by a
// degree at most, a diagonal rule lies far steeper.
constexpr double kMostSkew = 3.0 * M_PI / 180.0;

int Rank(const std::vector<double>& edges, double v, double tol) {
    int r = 0;
    for (double e : edges) r += e < v - tol;
    return r;
}

}  // namespace

const char* FormKindName(FormKind k) { return kNames[static_cast<int>(k)]; }

bool RuledKind(FormKind k) {
    return k != FormKind::Dotted && k != FormKind::Rounded && k != FormKind::Frameless;
}

namespace {

using Uniform = std::function<int(int, int)>;

// A grid of `columns` by `rows` unit cells, its left rule at 300 dpi pixel
// x and its top rule drawn in [top, bottom], the column widths and row
// heights drawn by uni.
FormLayout Grid(const Uniform& uni, int dpi, int columns, int rows, int x, int top, int bottom) {
    const auto k = [dpi](int v) { return v * dpi / 300; };
    FormLayout f;
    for (int c = 0; c <= columns; ++c, x += uni(250, 1900 / columns)) f.xs.push_back(k(x));
    int y = uni(top, bottom);
    for (int r = 0; r <= rows; ++r, y += uni(110, 220)) f.ys.push_back(k(y));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) f.cells.push_back(UnitRect{c, r, c + 1, r + 1});
    return f;
}

// What a kind adds to a grid and its style: merged cells, a nested table,
// the lines' style, shading, diagonals.
void ApplyKind(FormKind kind, const Uniform& uni, int dpi, FormLayout& f, std::vector<FormLayout>& inner,
               PageStyle& style) {
    const auto k = [dpi](int v) { return v * dpi / 300; };
    const int columns = static_cast<int>(f.xs.size()) - 1, rows = static_cast<int>(f.ys.size()) - 1;
    const auto cellAt = [&](int c, int r) {
        for (size_t i = 0; i < f.cells.size(); ++i)
            if (f.cells[i].c0 == c && f.cells[i].r0 == r) return static_cast<int>(i);
        return -1;
    };
    // Joins the unit cells of a block into its first.
    const auto merge = [&](int c0, int r0, int c1, int r1) {
        std::vector<UnitRect> kept;
        for (const UnitRect& u : f.cells)
            if (u.c0 >= c1 || u.c1 <= c0 || u.r0 >= r1 || u.r1 <= r0) kept.push_back(u);
        kept.push_back(UnitRect{c0, r0, c1, r1});
        f.cells = kept;
    };
    switch (kind) {
        case FormKind::Solid:
        case FormKind::Two: break;
        case FormKind::Thick:
            style.thickness = k(8);
            style.thickRows = {0, 1};
            break;
        case FormKind::Double: style.style = LineStyle::Double, style.thickness = k(9); break;
        case FormKind::Dotted: style.style = LineStyle::Dotted, style.thickness = std::max(2, k(3)); break;
        case FormKind::Dashed: style.style = LineStyle::Dashed; break;
        case FormKind::Merged: {
            merge(0, 0, 2, 1);
            const int c = uni(0, columns - 2), r = uni(1, rows - 2);
            merge(c, r, c + 2, r + 2);
            break;
        }
        case FormKind::Nested: {
            const int c = uni(0, columns - 2), r = uni(1, rows - 2);
            merge(c, r, c + 2, r + 2);
            const int ix0 = f.xs[c] + k(40), ix1 = f.xs[c + 2] - k(40), iy0 = f.ys[r] + k(40), iy1 = f.ys[r + 2] - k(40);
            inner.push_back(RegularGrid(2, 2, ix0, iy0, (ix1 - ix0) / 2, (iy1 - iy0) / 2));
            break;
        }
        case FormKind::Frameless: f.frame = false; break;
        case FormKind::Rounded: style.cornerRadius = k(uni(25, 60)); break;
        case FormKind::Shaded: style.shadeHeader = true; break;
        case FormKind::Diagonal:
            style.diagonals = {cellAt(0, 0), cellAt(uni(1, columns - 1), uni(1, rows - 1))};
            break;
        case FormKind::Touching: style.touchEvery = 1; break;
    }
}

// The box of a layout's frame on the page (its corners after the skew).
std::array<double, 4> FrameBox(const FormPage& page, const FormLayout& f) {
    double bx0 = 1e9, by0 = 1e9, bx1 = -1e9, by1 = -1e9;
    for (int xx : {f.xs.front(), f.xs.back()})
        for (int yy : {f.ys.front(), f.ys.back()}) {
            double rx, ry;
            page.Map(xx, yy, &rx, &ry);
            bx0 = std::min(bx0, rx), by0 = std::min(by0, ry), bx1 = std::max(bx1, rx), by1 = std::max(by1, ry);
        }
    return {bx0, by0, bx1, by1};
}

// The kinds a table of a page of two is drawn as: the ruled kinds of one
// table a page without a sub-table, and not touching (a word put in a cell
// stands on its bottom line by the page's kind).
constexpr FormKind kTwoKinds[] = {FormKind::Solid,  FormKind::Thick,  FormKind::Double,  FormKind::Dashed,
                                  FormKind::Merged, FormKind::Shaded, FormKind::Diagonal};

}  // namespace

bool FormKindOf(const char* name, FormKind* kind) {
    for (int k = 0; k <= static_cast<int>(FormKind::Two); ++k)
        if (!std::strcmp(name, kNames[k])) return *kind = static_cast<FormKind>(k), true;
    return false;
}

FormSetPage MakeFormSetPage(FormKind kind, unsigned seed, int dpi, int depth, bool blockText) {
    std::mt19937 rng(seed * 7919u + static_cast<unsigned>(kind) * 104729u);
    const Uniform uni = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    FormSetPage out;
    out.kind = kind;
    out.seed = seed;
    if (!dpi) dpi = seed % 2 ? 300 : 200;
    if (!depth) depth = (seed / 2) % 3 == 0 ? 1 : (seed / 2) % 3 == 1 ? 8 : 24;
    out.depth = depth;
    const auto k = [dpi](int v) { return v * dpi / 300; };
    const bool two = kind == FormKind::Two;
    FormLayout f;
    if (!two) {
        // The grid: 3 to 6 columns, 5 to 10 rows, in 300 dpi pixels.
        const int columns = uni(3, 6), rows = uni(5, 10);
        const int x = uni(150, 400);
        f = Grid(uni, dpi, columns, rows, x, 250, 600);
    } else {
        out.kinds[0] = kTwoKinds[uni(0, 6)];
        out.kinds[1] = kTwoKinds[uni(0, 6)];
    }
    PageStyle style;
    style.dpi = dpi;
    style.width = k(2480);
    style.height = k(3508);
    style.text = blockText;
    style.seed = seed;
    style.skewDegrees = (static_cast<int>(rng() % 2001) - 1000) / 1000.0;
    style.noise = static_cast<int>(rng() % 3000);
    const int t = std::max(2, dpi / 100);
    style.thickness = t;
    if (depth == 24) {
        // Dark blue lines on white paper with a pale blue shading.
        style.inkBgr[0] = 120, style.inkBgr[1] = 40, style.inkBgr[2] = 10;
        style.shadeBgr[0] = 200, style.shadeBgr[1] = 220, style.shadeBgr[2] = 235;
    }
    PageStyle lowerStyle = style;
    if (!two) {
        ApplyKind(kind, uni, dpi, f, out.inner, style);
        out.page = RenderForm(f, out.inner, style);
    } else {
        // Two grids of 3 to 6 columns and 5 or 6 rows, the lower one half an
        // inch to an inch below the upper one: both fit the page at the
        // tallest rows. Each drawn alone on the page at the same skew, the
        // noise once, and their ink put together.
        const int columns = uni(3, 6), rows = uni(5, 6), x = uni(150, 400);
        f = Grid(uni, dpi, columns, rows, x, 250, 400);
        std::vector<FormLayout> none;
        ApplyKind(out.kinds[0], uni, dpi, f, none, style);
        const int lowerColumns = uni(3, 6), lowerRows = uni(5, 6), lowerX = uni(150, 400);
        const int gap = uni(150, 300), top = f.ys.back() * 300 / dpi + gap;
        out.lower = Grid(uni, dpi, lowerColumns, lowerRows, lowerX, top, top);
        ApplyKind(out.kinds[1], uni, dpi, out.lower, none, lowerStyle);
        lowerStyle.noise = 0;
        lowerStyle.seed = seed + 1;
        out.page = RenderForm(f, {}, style);
        const FormPage lower = RenderForm(out.lower, {}, lowerStyle);
        for (size_t i = 0; i < out.page.ink.size(); ++i) {
            out.page.ink[i] |= lower.ink[i];
            out.page.shade[i] |= lower.shade[i];
        }
    }
    // The truth: each cell's sides at the middle of the cell, after the skew.
    const FormPage& page = out.page;
    const auto add = [&](const FormLayout& form, int table, bool outer, int thickness) {
        const int R = static_cast<int>(form.ys.size()) - 1;
        for (const UnitRect& u : form.cells) {
            // Without a frame the cells of the first and last rows are open.
            if (outer && !form.frame && (u.r0 == 0 || u.r1 == R)) continue;
            const double l = form.xs[u.c0], r = form.xs[u.c1], tp = form.ys[u.r0], b = form.ys[u.r1];
            const double mx = (l + r) / 2, my = (tp + b) / 2;
            FormCell cell;
            cell.table = table;
            double dummy;
            page.Map(l, my, &cell.x0, &dummy);
            page.Map(r, my, &cell.x1, &dummy);
            page.Map(mx, tp, &dummy, &cell.y0);
            page.Map(mx, b, &dummy, &cell.y1);
            out.truth.push_back(cell);
            const int inset = (outer ? thickness : t) + 1;
            out.interiors.push_back({static_cast<int>(l) + inset, static_cast<int>(tp) + inset, static_cast<int>(r) - inset,
                                     static_cast<int>(b) - inset});
        }
    };
    add(f, 0, true, style.thickness);
    if (two) add(out.lower, 1, true, lowerStyle.thickness);
    for (size_t i = 0; i < out.inner.size(); ++i) add(out.inner[i], static_cast<int>(i) + 1, false, t);
    // Each table's cells numbered among themselves: a nested table's lines
    // are no rows or columns of the table around it.
    for (size_t first = 0; first < out.truth.size();) {
        size_t end = first;
        while (end < out.truth.size() && out.truth[end].table == out.truth[first].table) ++end;
        std::vector<FormCell> table(out.truth.begin() + static_cast<long>(first),
                                    out.truth.begin() + static_cast<long>(end));
        NumberCells(table, kNumberingTolerance, style.skewDegrees, page.w / 2.0, page.h / 2.0);
        std::copy(table.begin(), table.end(), out.truth.begin() + static_cast<long>(first));
        first = end;
    }
    out.boxes.push_back(FrameBox(page, f));
    if (two) out.boxes.push_back(FrameBox(page, out.lower));
    out.x0 = out.boxes.front()[0], out.y0 = out.boxes.front()[1];
    out.x1 = out.boxes.back()[2], out.y1 = out.boxes.back()[3];
    for (const std::array<double, 4>& b : out.boxes)
        out.x0 = std::min(out.x0, b[0]), out.y0 = std::min(out.y0, b[1]), out.x1 = std::max(out.x1, b[2]),
        out.y1 = std::max(out.y1, b[3]);
    return out;
}

bool PutCellWord(FormSetPage& p, size_t cell, const std::string& text, const uint8_t* bits, int w, int h, int rowBytes) {
    if (cell >= p.interiors.size()) return false;
    const std::array<int, 4>& in = p.interiors[cell];
    // A margin of a twentieth of an inch inside the lines.
    const int m = p.page.style.dpi / 20;
    if (w > in[2] - in[0] - 2 * m || h > in[3] - in[1] - 2 * m) return false;
    // On a form of text touching the lines the word sits on the cell's
    // bottom line, into it by half its thickness, as the block text does.
    const int t = p.page.style.thickness;
    const int y0 = p.kind == FormKind::Touching ? in[3] + t + 1 + t / 2 - h : (in[1] + in[3] - h) / 2;
    const int x0 = (in[0] + in[2] - w) / 2;
    FormPage& page = p.page;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!((bits[static_cast<size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1)) continue;
            double rx, ry;
            page.Map(x0 + x, y0 + y, &rx, &ry);
            const int ix = static_cast<int>(std::lround(rx)), iy = static_cast<int>(std::lround(ry));
            if (ix >= 0 && iy >= 0 && ix < page.w && iy < page.h) page.ink[static_cast<size_t>(iy) * page.w + ix] = 1;
        }
    p.truth[cell].text = text;
    return true;
}

std::vector<uint8_t> PageNetpbm(const FormSetPage& p) {
    const FormPage& page = p.page;
    char header[64];
    const int n = std::snprintf(header, sizeof header, "P%c\n%d %d\n%s", p.depth == 1 ? '4' : p.depth == 8 ? '5' : '6',
                                page.w, page.h, p.depth == 1 ? "" : "255\n");
    std::vector<uint8_t> out(header, header + n);
    if (p.depth == 1) {
        const Bitmap bits = PageBits(page);
        for (int y = 0; y < page.h; ++y) out.insert(out.end(), bits.Row(y), bits.Row(y) + (page.w + 7) / 8);
        return out;
    }
    // The DIB's rows are bottom-up and blue, green, red.
    const std::vector<uint8_t> dib = PageDib(page, p.depth);
    const int stride = p.depth == 8 ? (page.w + 3) / 4 * 4 : (3 * page.w + 3) / 4 * 4;
    const size_t bits = 40 + (p.depth == 8 ? 1024 : 0);
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(page.w) * page.h * (p.depth / 8));
    uint8_t* o = out.data() + start;
    for (int y = 0; y < page.h; ++y) {
        const uint8_t* row = dib.data() + bits + static_cast<size_t>(stride) * (page.h - 1 - y);
        if (p.depth == 8) {
            std::memcpy(o, row, static_cast<size_t>(page.w));
            o += page.w;
        } else
            for (int x = 0; x < page.w; ++x, o += 3) o[0] = row[3 * x + 2], o[1] = row[3 * x + 1], o[2] = row[3 * x];
    }
    return out;
}

std::string TruthText(const FormSetPage& p) {
    std::string s;
    char line[160];
    std::snprintf(line, sizeof line, "%s %u %d %d %d %d\n", FormKindName(p.kind), p.seed, p.page.style.dpi, p.depth,
                  p.page.w, p.page.h);
    s += line;
    for (const FormCell& c : p.truth) {
        std::snprintf(line, sizeof line, "%d %d %d %d %.2f %.2f %.2f %.2f %d\n", c.row, c.col, c.rowSpan, c.colSpan,
                      c.x0, c.y0, c.x1, c.y1, c.table);
        s += line;
    }
    return s;
}

double ScanPlace(double v, int drawn, int scanned) {
    // Pixel i of the scan shows the picture's pixel i * drawn / scanned
    // (rounded down), so the picture's pixel r first shows at
    // r + ceil(r (scanned - drawn) / drawn): a shift that steps by one
    // pixel, not a stretch; a line keeps its rows' shift unless a step falls
    // in it.
    if (drawn == scanned || drawn <= 0 || v <= 0) return v;
    return v + std::ceil(v * (scanned - drawn) / drawn);
}

std::string ScannedTruthText(const std::string& truth, int w, int h) {
    char kind[32];
    unsigned seed = 0;
    int dpi = 0, depth = 0, dw = 0, dh = 0, used = 0;
    if (std::sscanf(truth.c_str(), "%31s %u %d %d %d %d\n%n", kind, &seed, &dpi, &depth, &dw, &dh, &used) < 6) return std::string();
    std::string s;
    char line[160];
    std::snprintf(line, sizeof line, "%s %u %d %d %d %d\n", kind, seed, dpi, depth, w, h);
    s += line;
    for (const char* c = truth.c_str() + used; *c;) {
        int row = 0, col = 0, rowSpan = 0, colSpan = 0, table = 0, n = 0;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (std::sscanf(c, "%d %d %d %d %lf %lf %lf %lf %d%n", &row, &col, &rowSpan, &colSpan, &x0, &y0, &x1, &y1, &table, &n) < 9)
            break;
        std::snprintf(line, sizeof line, "%d %d %d %d %.2f %.2f %.2f %.2f %d\n", row, col, rowSpan, colSpan,
                      ScanPlace(x0, dw, w), ScanPlace(y0, dh, h), ScanPlace(x1, dw, w), ScanPlace(y1, dh, h), table);
        s += line;
        c += n;
        while (*c == '\n' || *c == ' ') ++c;
    }
    return s;
}

bool WriteDibFile(const std::string& path, const std::vector<uint8_t>& dib) {
    if (dib.size() < 40) return false;
    uint32_t header = 0, used = 0;
    uint16_t bits = 0;
    std::memcpy(&header, dib.data(), 4);
    std::memcpy(&bits, dib.data() + 14, 2);
    std::memcpy(&used, dib.data() + 32, 4);
    const uint32_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
    const uint32_t size = static_cast<uint32_t>(14 + dib.size()), offset = 14 + header + 4 * colours;
    uint8_t head[14] = {'B', 'M'};
    std::memcpy(head + 2, &size, 4);
    std::memcpy(head + 10, &offset, 4);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head && std::fwrite(dib.data(), 1, dib.size(), f) == dib.size();
    return std::fclose(f) == 0 && ok;
}

bool ReadDibFile(const std::string& path, std::vector<uint8_t>* dib) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> file;
    uint8_t chunk[1 << 16];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) file.insert(file.end(), chunk, chunk + n);
    std::fclose(f);
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return false;
    dib->assign(file.begin() + 14, file.end());
    return !DibBits(*dib).px.empty();
}

Bitmap DibBits(const std::vector<uint8_t>& dib) {
    if (dib.size() < 40) return Bitmap();
    uint32_t header = 0, used = 0;
    int32_t w = 0, h = 0;
    uint16_t bits = 0;
    std::memcpy(&header, dib.data(), 4);
    std::memcpy(&w, dib.data() + 4, 4);
    std::memcpy(&h, dib.data() + 8, 4);
    std::memcpy(&bits, dib.data() + 14, 2);
    std::memcpy(&used, dib.data() + 32, 4);
    const int height = h < 0 ? -h : h;
    if (w <= 0 || height == 0 || (bits != 1 && bits != 8 && bits != 24)) return Bitmap();
    const size_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
    const size_t pixels = header + colours * 4, stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    if (colours > 256 || pixels + stride * static_cast<size_t>(height) > dib.size()) return Bitmap();
    // Which palette entries read as black.
    bool dark[256] = {};
    for (size_t i = 0; i < colours; ++i) {
        const uint8_t* c = dib.data() + header + 4 * i;
        dark[i] = c[0] < 128 && c[1] < 128 && c[2] < 128;
    }
    Bitmap out(w, height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = dib.data() + pixels + stride * static_cast<size_t>(h > 0 ? height - 1 - y : y);
        uint8_t* o = out.Row(y);
        if (bits == 1) {
            // Whole bytes through the palette: as they are when entry 1 is
            // the black one, inverted when entry 0 is.
            const uint8_t flip = dark[0] ? 0xFF : 0, keep = dark[0] == dark[1] ? (dark[0] ? 0xFF : 0) : 0;
            for (int b = 0; b < out.stride; ++b) o[b] = dark[0] == dark[1] ? keep : static_cast<uint8_t>(row[b] ^ flip);
            if (w % 8) o[out.stride - 1] &= static_cast<uint8_t>(0xFF << (8 - w % 8));
        } else if (bits == 8) {
            for (int x = 0; x < w; ++x)
                if (dark[row[x]]) o[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        } else {
            for (int x = 0; x < w; ++x, row += 3)
                if (row[0] < 128 && row[1] < 128 && row[2] < 128) o[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
    return out;
}

std::vector<FormCell> ResultCells(const HYOU& table, int index, int dx, int dy, int dpi, bool secondGeneration) {
    // TableMain labels every page above 100 dpi at half its resolution
    // (above 600 at an eighth), 200 dpi pages too: reading a 200 dpi page's
    // lines as page pixels put every side three quarters of a pixel up and
    // left of its rule's middle.
    const int f = secondGeneration ? (dpi <= 250 ? 1 : 2) : dpi <= 100 ? 1 : dpi <= 600 ? 2 : 8;
    const int r = dpi / f, margin = f * ((20 * r + 1000) / 2000);
    std::vector<FormCell> out;
    for (int i = 0; i < table.cell_count; ++i) {
        const HYOUCell& c = table.cells[i];
        const double mx = (c.box.x1 + c.box.x2) / 2.0, my = (c.box.y1 + c.box.y2) / 2.0;
        const auto side = [&](int line, const HyouLine* lines, int count, bool horizontal, double along, double fallback) {
            return line >= 0 && line < count ? Across(lines[line], horizontal, along, f) : fallback;
        };
        FormCell cell;
        cell.table = index;
        cell.x0 = side(c.lines[0], table.side2, table.side2_count, false, my, c.box.x1 - margin) + dx;
        cell.y0 = side(c.lines[1], table.side1, table.side1_count, true, mx, c.box.y1 - margin) + dy;
        cell.x1 = side(c.lines[2], table.side2, table.side2_count, false, my, c.box.x2 + margin) + dx;
        cell.y1 = side(c.lines[3], table.side1, table.side1_count, true, mx, c.box.y2 + margin) + dy;
        out.push_back(cell);
    }
    // The rows and columns as the table's lines give them: the cells'
    // sides numbered as the truth's are, turned back by the table's skew
    // (a short piece of a rule read out to the far side of the table strays
    // by more than the numbering's tolerance).
    if (!out.empty()) {
        double cx = 0, cy = 0;
        for (const FormCell& c : out) cx += c.x0 + c.x1, cy += c.y0 + c.y1;
        NumberCells(out, kNumberingTolerance, LinesSkew(table), cx / (2.0 * out.size()), cy / (2.0 * out.size()));
    }
    return out;
}

double LinesSkew(const HYOU& table) {
    double turn = 0, weight = 0;
    for (int i = 0; i < table.side1_count + table.side2_count; ++i) {
        const bool horizontal = i < table.side1_count;
        const HyouBox& b = horizontal ? table.side1[i].box : table.side2[i - table.side1_count].box;
        const double ddx = double(b.x2) - b.x1, ddy = double(b.y2) - b.y1, length = std::hypot(ddx, ddy);
        if (length <= 0) continue;
        const double a = horizontal ? std::atan2(ddy, std::fabs(ddx)) * (ddx < 0 ? -1 : 1)
                                    : std::atan2(-ddx, std::fabs(ddy)) * (ddy < 0 ? -1 : 1);
        if (std::fabs(a) > kMostSkew) continue;
        turn += length * a;
        weight += length;
    }
    return weight > 0 ? turn / weight * 180.0 / M_PI : 0.0;
}

double DocumentBlockSkew(const DocBlock& table) {
    std::vector<HyouLine> side1, side2;
    for (uint32_t i = 0; table.ruled_lines && i < table.ruled_line_count; ++i) {
        const DocRuledLine* l = table.ruled_lines[i];
        if (!l) continue;
        const HyouLine r{HyouBox{l->box.x1, l->box.y1, l->box.x2, l->box.y2}, 0, l->weight};
        (std::abs(int(l->box.x2) - l->box.x1) >= std::abs(int(l->box.y2) - l->box.y1) ? side1 : side2).push_back(r);
    }
    HYOU h{};
    h.side1 = side1.data(), h.side1_count = static_cast<int32_t>(side1.size());
    h.side2 = side2.data(), h.side2_count = static_cast<int32_t>(side2.size());
    return LinesSkew(h);
}

DocumentBlockGrid ReadDocumentBlock(const DocBlock& table, int index, int dpi) {
    DocumentBlockGrid g;
    for (uint32_t i = 0; i < table.sub_node_count; ++i)
        if (table.sub_nodes[i] && table.sub_nodes[i]->flags != 0x80000000u) g.nodes.push_back(table.sub_nodes[i]);
    const auto lineNumber = [](std::vector<const DocRuledLine*>& list, const DocRuledLine* l) {
        if (!l) return -1;
        const auto at = std::find(list.begin(), list.end(), l);
        if (at != list.end()) return static_cast<int>(at - list.begin());
        list.push_back(l);
        return static_cast<int>(list.size()) - 1;
    };
    std::vector<HYOUCell> cells(g.nodes.size());
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        const DocNode& n = *g.nodes[i];
        cells[i].box = HyouBox{n.box.x1, n.box.y1, n.box.x2, n.box.y2};
        cells[i].lines[0] = lineNumber(g.vertical, n.border_left);
        cells[i].lines[1] = lineNumber(g.horizontal, n.border_top);
        cells[i].lines[2] = lineNumber(g.vertical, n.border_right);
        cells[i].lines[3] = lineNumber(g.horizontal, n.border_bottom);
    }
    const auto records = [](const std::vector<const DocRuledLine*>& list) {
        std::vector<HyouLine> out;
        for (const DocRuledLine* l : list) out.push_back(HyouLine{HyouBox{l->box.x1, l->box.y1, l->box.x2, l->box.y2}, 0, l->weight});
        return out;
    };
    std::vector<HyouLine> side1 = records(g.horizontal), side2 = records(g.vertical);
    HYOU h{};
    h.cells = cells.data(), h.cell_count = static_cast<int32_t>(cells.size());
    h.side1 = side1.data(), h.side1_count = static_cast<int32_t>(side1.size());
    h.side2 = side2.data(), h.side2_count = static_cast<int32_t>(side2.size());
    g.cells = ResultCells(h, index, 0, 0, dpi);
    return g;
}

std::vector<FormCell> ExportCells(const OcrResultSet& set, int index, int dpi, double skewDegrees) {
    struct Cell {
        double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;  // the union of its text lines' boxes
        const OcrTextMark* own = nullptr;                 // the first mark of its text's own
    };
    std::vector<Cell> cells(1);
    for (uint32_t l = 0; set.lines && l < set.line_count; ++l) {
        const OcrLineResult& line = set.lines[l];
        if (line.cell_word_a == 0xFFFF && line.cell_word_b == 0xFFFF) {
            cells.emplace_back();
            continue;
        }
        Cell& c = cells.back();
        c.x1 = std::min<double>(c.x1, line.box.x1), c.y1 = std::min<double>(c.y1, line.box.y1);
        c.x2 = std::max<double>(c.x2, line.box.x2), c.y2 = std::max<double>(c.y2, line.box.y2);
        const auto* own = reinterpret_cast<const OcrTextMark*>(line.mark_link);
        if (own && (!c.own || own < c.own)) c.own = own;
    }
    cells.pop_back();  // after the last terminator
    const double slope = std::tan(skewDegrees * M_PI / 180.0);
    // A mark as the rule it stands for: through its middle at the page's
    // skew, from its first end's place along it to its second's.
    const auto rule = [slope](const OcrTextMark& m, bool horizontal) {
        const double mx = (m.box.x1 + m.box.x2) / 2.0, my = (m.box.y1 + m.box.y2) / 2.0;
        const auto v = [](double d) { return static_cast<uint16_t>(std::clamp(std::lround(d), 0L, 0xFFFFL)); };
        return horizontal ? HyouBox{m.box.x1, v(my + slope * (m.box.x1 - mx)), m.box.x2, v(my + slope * (m.box.x2 - mx))}
                          : HyouBox{v(mx - slope * (m.box.y1 - my)), m.box.y1, v(mx - slope * (m.box.y2 - my)), m.box.y2};
    };
    std::vector<HyouLine> side1, side2;
    const auto lineNumber = [](std::vector<HyouLine>& list, const HyouBox& b) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].box.x1 == b.x1 && list[i].box.y1 == b.y1 && list[i].box.x2 == b.x2 && list[i].box.y2 == b.y2)
                return static_cast<int>(i);
        list.push_back(HyouLine{b, 0, 0.0f});
        return static_cast<int>(list.size()) - 1;
    };
    std::vector<HYOUCell> records;
    uint32_t m = 0;
    for (const Cell& c : cells) {
        if (!set.marks || m >= set.mark_count || set.marks[m].kind == kOcrMarkEnd) break;
        const double mx = (c.x1 + c.x2) / 2, my = (c.y1 + c.y2) / 2;
        // Per side: the nearest line's number and its place across at the middle.
        int line[4] = {-1, -1, -1, -1};
        double at[4] = {c.x1, c.y1, c.x2, c.y2};
        for (; m < set.mark_count && set.marks[m].kind != kOcrMarkBreak && set.marks[m].kind != kOcrMarkEnd; ++m) {
            const OcrTextMark& k = set.marks[m];
            if ((c.own && &k >= c.own) || k.kind != kOcrMarkRuledLine) continue;
            const double dx = double(k.box.x2) - k.box.x1, dy = double(k.box.y2) - k.box.y1;
            const bool horizontal = std::fabs(dx) >= std::fabs(dy);
            if (std::fabs(horizontal ? dy : dx) > 0.1 * std::fabs(horizontal ? dx : dy)) continue;
            const HyouLine turned{rule(k, horizontal), 0, 0.0f};
            const double across = Across(turned, horizontal, horizontal ? mx : my, 1);
            const int side = (horizontal ? 1 : 0) + (across > (horizontal ? my : mx) ? 2 : 0);
            const bool nearer = line[side] < 0 || (side < 2 ? across > at[side] : across < at[side]);
            if (!nearer) continue;
            line[side] = lineNumber(horizontal ? side1 : side2, turned.box);
            at[side] = across;
        }
        if (m < set.mark_count && set.marks[m].kind == kOcrMarkBreak) ++m;
        HYOUCell r{};
        r.box = HyouBox{static_cast<uint16_t>(std::lround(at[0])), static_cast<uint16_t>(std::lround(at[1])),
                        static_cast<uint16_t>(std::lround(at[2])), static_cast<uint16_t>(std::lround(at[3]))};
        for (int s = 0; s < 4; ++s) r.lines[s] = line[s];
        records.push_back(r);
    }
    HYOU h{};
    h.cells = records.data(), h.cell_count = static_cast<int32_t>(records.size());
    h.side1 = side1.data(), h.side1_count = static_cast<int32_t>(side1.size());
    h.side2 = side2.data(), h.side2_count = static_cast<int32_t>(side2.size());
    return ResultCells(h, index, 0, 0, dpi);
}

std::vector<const DocBlock*> DocumentTableBlocks(const DocumentStructure& doc) {
    std::vector<const DocBlock*> tables;
    for (uint32_t b = 0; b < doc.block_count; ++b)
        if (doc.blocks[b] && doc.blocks[b]->kind == kDocBlockTable) tables.push_back(doc.blocks[b]);
    for (size_t t = 0; t < tables.size(); ++t)
        for (uint32_t i = 0; i < tables[t]->sub_node_count; ++i)
            for (uint32_t k = 0; tables[t]->sub_nodes[i] && k < tables[t]->sub_nodes[i]->block_count; ++k) {
                const DocBlock* in = tables[t]->sub_nodes[i]->blocks[k];
                if (in && in->kind == kDocBlockTable && std::find(tables.begin(), tables.end(), in) == tables.end())
                    tables.push_back(in);
            }
    return tables;
}

void NumberCells(std::vector<FormCell>& cells, double tol, double skewDegrees, double cx, double cy) {
    // Each edge at the middle of its side, turned back by the skew.
    const double a = skewDegrees * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    const auto ux = [&](double x, double y) { return (x - cx) * ca + (y - cy) * sa; };
    const auto uy = [&](double x, double y) { return -(x - cx) * sa + (y - cy) * ca; };
    struct Edges {
        double l, t, r, b;
    };
    std::vector<Edges> e;
    std::vector<double> xs, ys;
    for (const FormCell& c : cells) {
        const double mx = (c.x0 + c.x1) / 2, my = (c.y0 + c.y1) / 2;
        e.push_back({ux(c.x0, my), uy(mx, c.y0), ux(c.x1, my), uy(mx, c.y1)});
        xs.insert(xs.end(), {e.back().l, e.back().r}), ys.insert(ys.end(), {e.back().t, e.back().b});
    }
    const std::vector<double> dx = Distinct(xs, tol), dy = Distinct(ys, tol);
    for (size_t i = 0; i < cells.size(); ++i) {
        FormCell& c = cells[i];
        c.col = Rank(dx, e[i].l, tol);
        c.row = Rank(dy, e[i].t, tol);
        c.colSpan = std::max(1, Rank(dx, e[i].r, tol) - c.col);
        c.rowSpan = std::max(1, Rank(dy, e[i].b, tol) - c.row);
    }
}

CellScore ScoreCellBoxes(const std::vector<FormCell>& truth, const std::vector<FormCell>& found, double tol,
                         std::vector<int>* unmatchedTruth, std::vector<int>* match) {
    CellScore s;
    if (match) match->assign(truth.size(), -1);
    s.truth = static_cast<int>(truth.size());
    s.found = static_cast<int>(found.size());
    std::vector<bool> used(found.size(), false);
    for (size_t i = 0; i < truth.size(); ++i) {
        const FormCell& t = truth[i];
        bool hit = false;
        for (size_t j = 0; j < found.size() && !hit; ++j) {
            const FormCell& c = found[j];
            if (used[j]) continue;
            if (std::fabs(c.x0 - t.x0) > tol || std::fabs(c.y0 - t.y0) > tol || std::fabs(c.x1 - t.x1) > tol ||
                std::fabs(c.y1 - t.y1) > tol)
                continue;
            used[j] = hit = true;
            if (match) (*match)[i] = static_cast<int>(j);
        }
        s.matched += hit;
        if (!hit && unmatchedTruth) unmatchedTruth->push_back(static_cast<int>(i));
    }
    s.boxes = s.matched;
    return s;
}

CellScore ScoreCells(const std::vector<FormCell>& truth, const std::vector<FormCell>& found, double tol,
                     std::vector<int>* unmatchedTruth, std::vector<int>* match) {
    std::vector<int> boxes;
    CellScore s = ScoreCellBoxes(truth, found, tol, nullptr, &boxes);
    const auto spansAgree = [&](size_t i) {
        const FormCell &t = truth[i], &c = found[static_cast<size_t>(boxes[i])];
        return t.rowSpan == c.rowSpan && t.colSpan == c.colSpan;
    };
    // Each found table's offsets (truth minus found row and column) with
    // the drawn table of the truth cells and their counts; the most common
    // is the table's, the first of a tie.
    struct Vote {
        int table, drawn, row, col, count;
    };
    std::vector<Vote> votes;
    for (size_t i = 0; i < truth.size(); ++i) {
        if (boxes[i] < 0 || !spansAgree(i)) continue;
        const FormCell &t = truth[i], &c = found[static_cast<size_t>(boxes[i])];
        const auto v = std::find_if(votes.begin(), votes.end(), [&](const Vote& o) {
            return o.table == c.table && o.drawn == t.table && o.row == t.row - c.row && o.col == t.col - c.col;
        });
        if (v != votes.end())
            ++v->count;
        else
            votes.push_back({c.table, t.table, t.row - c.row, t.col - c.col, 1});
    }
    const auto offset = [&](int table) {
        const Vote* best = nullptr;
        for (const Vote& v : votes)
            if (v.table == table && (!best || v.count > best->count)) best = &v;
        return best;
    };
    s.matched = 0;
    if (match) match->assign(truth.size(), -1);
    for (size_t i = 0; i < truth.size(); ++i) {
        bool hit = false;
        if (boxes[i] >= 0 && spansAgree(i)) {
            const FormCell &t = truth[i], &c = found[static_cast<size_t>(boxes[i])];
            const Vote* o = offset(c.table);
            hit = o && t.table == o->drawn && t.row - c.row == o->row && t.col - c.col == o->col;
        }
        s.matched += hit;
        if (hit && match) (*match)[i] = boxes[i];
        if (!hit && unmatchedTruth) unmatchedTruth->push_back(static_cast<int>(i));
    }
    return s;
}

}  // namespace tabletest
