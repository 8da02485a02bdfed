// The second generation from the page image: TableMain2 (mode 3) and
// KeisenMain through the library's exports, loaded by path as the OCR engine
// loads it, on table pages drawn with their truth known.
#include "ocr/tableocr/TableRecords.h"
#include "ocr/tableocr/tests/FormPages.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace tabletest;

namespace {

using TableMain2Fn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*, int32_t,
                                 const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t, GridInfo*,
                                 const void*, uint32_t, uint32_t, int32_t, int32_t);
using KeisenMainFn = int32_t (*)(uint8_t*, int32_t, int32_t, int32_t, const void*, const void*, int32_t, const void*,
                                 uint32_t, uint32_t, int32_t, int32_t, HyouLine**, int32_t*, HyouLine**, int32_t*);
using FreeHyouAllFn = void (*)(HyouResultSet);
using FreeKeisenFn = int32_t (*)(HyouLine*);
using SetIntFn = int32_t (*)(int32_t);

class PageLibrary {
public:
    PageLibrary() : module_(plat::LoadLibraryA(TABLEOCR_TEST_LIBRARY)) {}
    ~PageLibrary() {
        if (module_) plat::FreeLibrary(module_);
    }
    template <typename F>
    F Get(const char* name) const {
        return reinterpret_cast<F>(plat::GetProcAddress(module_, name));
    }

private:
    plat::HMODULE module_;
};

const PageLibrary& PageLib() {
    static PageLibrary lib;
    return lib;
}

// One TableMain2 call on a region of a rendered page.
struct PageRun {
    HyouResultSet set{};
    GridInfo grid{};
    int rc = -1;
    CutOut cut;
    PageRun(const FormPage& page, int depth, int mode = 3) {
        const Bitmap bits = PageBits(page);
        const FormLayout& f = page.form;
        // The region: the box of the (skewed) form with a margin.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (int x : {f.xs.front(), f.xs.back()})
            for (int y : {f.ys.front(), f.ys.back()}) {
                double rx, ry;
                page.Map(x, y, &rx, &ry);
                x0 = std::min(x0, rx), y0 = std::min(y0, ry), x1 = std::max(x1, rx), y1 = std::max(y1, ry);
            }
        const int m = page.style.dpi / 30;
        cut = CutRegion(bits, int(x0) - m, int(y0) - m, int(x1) + m, int(y1) + m);
        std::vector<uint8_t> dib;
        std::vector<uint8_t> header(40 + 1024, 0);
        if (depth > 1) dib = PageDib(page, depth);
        const void* colourHeader = depth > 1 ? dib.data() : nullptr;
        auto tableMain2 = PageLib().Get<TableMain2Fn>("TableMain2");
        std::vector<uint8_t> copy = cut.bits.px;
        rc = tableMain2(copy.data(), cut.bits.px.data(), cut.bits.w, cut.bits.h, cut.bits.w, page.style.dpi, &set, 1,
                        colourHeader, colourHeader, nullptr, 0, 0, 0, mode, &grid, depth > 1 ? dib.data() : nullptr,
                        static_cast<uint32_t>(cut.x0 | cut.y0 << 16), static_cast<uint32_t>(cut.x1 | cut.y1 << 16),
                        cut.dx, cut.dy);
    }
    ~PageRun() {
        PageLib().Get<FreeHyouAllFn>("FreeHYOUALL")(set);
        PageLib().Get<FreeGridFn>("FreeGrid")(&grid);
    }
};

// The layouts of the cases, in pixels at 300 dpi (scaled to the case's resolution).
enum class Layout { Regular, Merged, Nested, NoFrame };

FormLayout MakeLayout(Layout l, int dpi) {
    const auto k = [dpi](int v) { return v * dpi / 300; };
    FormLayout f = RegularGrid(4, 5, k(200), k(200), k(300), k(150));
    switch (l) {
        case Layout::Regular: break;
        case Layout::Merged:
            // A header cell over two columns, a cell over two rows, a block of four.
            f.cells = {{0, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 1}, {0, 1, 1, 3}, {1, 1, 3, 3}, {3, 1, 4, 2},
                       {3, 2, 4, 3}, {0, 3, 1, 4}, {1, 3, 2, 4}, {2, 3, 3, 4}, {3, 3, 4, 4}, {0, 4, 4, 5}};
            break;
        case Layout::Nested: {
            // Two columns; the right cell of the middle row holds a 2 x 2 table.
            f.xs = {k(200), k(700), k(1400)};
            f.ys = {k(200), k(400), k(800), k(1000)};
            f.cells = {{0, 0, 1, 1}, {1, 0, 2, 1}, {0, 1, 1, 2}, {1, 1, 2, 2}, {0, 2, 1, 3}, {1, 2, 2, 3}};
            break;
        }
        case Layout::NoFrame: f.frame = false; break;
    }
    return f;
}

// The inner table of the nested layout.
FormLayout NestedInner(int dpi) {
    const auto k = [dpi](int v) { return v * dpi / 300; };
    return RegularGrid(2, 2, k(800), k(460), k(250), k(140));
}

// The truth cells of a layout as page boxes of line centres: x0, y0, x1, y1.
struct TruthCell {
    double x0, y0, x1, y1;
};
std::vector<TruthCell> TruthCells(Layout l, const FormLayout& f, int dpi) {
    std::vector<TruthCell> out;
    for (const UnitRect& u : f.cells) {
        if (l == Layout::NoFrame && (u.r0 == 0 || u.r1 == static_cast<int>(f.ys.size()) - 1)) continue;
        out.push_back({double(f.xs[u.c0]), double(f.ys[u.r0]), double(f.xs[u.c1]), double(f.ys[u.r1])});
    }
    if (l == Layout::Nested) {
        const FormLayout in = NestedInner(dpi);
        for (const UnitRect& u : in.cells)
            out.push_back({double(in.xs[u.c0]), double(in.ys[u.r0]), double(in.xs[u.c1]), double(in.ys[u.r1])});
    }
    return out;
}

struct PageCase {
    const char* name;
    int dpi;
    LineStyle style;
    int depth;
    double skew;
    bool text, shade;
    int noise;
    int thickness;  // 0: dpi / 100
    Layout layout;
};

std::ostream& operator<<(std::ostream& os, const PageCase& c) { return os << c.name; }

// A found line in page coordinates.
struct PageLine {
    double x0, y0, x1, y1;
    uint32_t type;
};

std::vector<PageLine> ToPage(const HyouLine* lines, int count, const CutOut& cut) {
    std::vector<PageLine> out;
    for (int i = 0; i < count; ++i)
        out.push_back({double(lines[i].box.x1 + cut.dx), double(lines[i].box.y1 + cut.dy),
                       double(lines[i].box.x2 + cut.dx), double(lines[i].box.y2 + cut.dy), lines[i].type});
    return out;
}

// The drawn lines of a case after the skew, in page coordinates. On a skewed
// page a row line's record ends at the column's grid position, the column
// line's centre at its middle: its ends are taken there, along the drawn line.
// A column line's record follows its slope to where it crosses the row lines.
struct TruthLines {
    std::vector<PageLine> h, v;
};
TruthLines TruthOf(const FormPage& page, Layout layout) {
    TruthLines t;
    const auto push = [&](const FormLayout& form, bool horizontal, double x0, double y0, double x1, double y1) {
        PageLine p{};
        page.Map(x0, y0, &p.x0, &p.y0);
        page.Map(x1, y1, &p.x1, &p.y1);
        if (page.style.skewDegrees != 0 && horizontal) {
            const double midY = (form.ys.front() + form.ys.back()) / 2.0;
            double a0, a1, other;
            page.Map(x0, midY, &a0, &other);
            page.Map(x1, midY, &a1, &other);
            const PageLine d = p;
            const auto across = [&](double a) { return d.y0 + (d.y1 - d.y0) * (a - d.x0) / (d.x1 - d.x0); };
            p = {a0, across(a0), a1, across(a1), 0};
        }
        (horizontal ? t.h : t.v).push_back(p);
    };
    const auto add = [&](const FormLayout& form) {
        const DrawnLines lines = DrawLines(form);
        for (int k = 0; k < 2; ++k)
            for (const HyouLine& l : k == 0 ? lines.h : lines.v) push(form, k == 0, l.box.x1, l.box.y1, l.box.x2, l.box.y2);
    };
    add(page.form);
    if (layout == Layout::Nested) add(NestedInner(page.style.dpi));
    if (layout == Layout::NoFrame) {
        // The open left and right edges get pseudo lines from the first to the last inner row line.
        const FormLayout& f = page.form;
        for (int x : {f.xs.front(), f.xs.back()}) push(f, false, x, f.ys[1], x, f.ys[f.ys.size() - 2]);
    }
    return t;
}

// Across and along of a line of a direction, at the middle of the found one.
double AcrossAt(const PageLine& l, bool horizontal, double along) {
    const double a0 = horizontal ? l.x0 : l.y0, a1 = horizontal ? l.x1 : l.y1;
    const double c0 = horizontal ? l.y0 : l.x0, c1 = horizontal ? l.y1 : l.x1;
    if (std::fabs(a1 - a0) < 1e-9) return (c0 + c1) / 2;
    return c0 + (c1 - c0) * (along - a0) / (a1 - a0);
}

struct Tolerance {
    double across, ends;
};

// Whether a found line lies on a truth line (and, with ends, covers it).
bool OnLine(const PageLine& found, const PageLine& truth, bool horizontal, const Tolerance& tol, bool ends) {
    const double fa0 = horizontal ? std::min(found.x0, found.x1) : std::min(found.y0, found.y1);
    const double fa1 = horizontal ? std::max(found.x0, found.x1) : std::max(found.y0, found.y1);
    const double ta0 = horizontal ? std::min(truth.x0, truth.x1) : std::min(truth.y0, truth.y1);
    const double ta1 = horizontal ? std::max(truth.x0, truth.x1) : std::max(truth.y0, truth.y1);
    const double mid = (std::max(fa0, ta0) + std::min(fa1, ta1)) / 2;
    if (std::min(fa1, ta1) < std::max(fa0, ta0) - tol.ends) return false;
    if (std::fabs(AcrossAt(found, horizontal, mid) - AcrossAt(truth, horizontal, mid)) > tol.across) return false;
    return !ends || (std::fabs(fa0 - ta0) <= tol.ends && std::fabs(fa1 - ta1) <= tol.ends);
}

void ExpectLines(const std::vector<PageLine>& found, const std::vector<PageLine>& truth, bool horizontal,
                 const Tolerance& tol, uint32_t type, const PageCase& c) {
    for (const PageLine& t : truth) {
        bool matched = false;
        for (const PageLine& f : found) matched = matched || OnLine(f, t, horizontal, tol, true);
        EXPECT_TRUE(matched) << c.name << (horizontal ? " h " : " v ") << t.x0 << "," << t.y0 << "-" << t.x1 << "," << t.y1;
    }
    for (const PageLine& f : found) {
        bool onTruth = false;
        for (const PageLine& t : truth) onTruth = onTruth || OnLine(f, t, horizontal, tol, false);
        EXPECT_TRUE(onTruth) << c.name << " stray" << (horizontal ? " h " : " v ") << f.x0 << "," << f.y0 << "-" << f.x1
                             << "," << f.y1;
        if (type != ~0u) {
            EXPECT_EQ(f.type, type) << c.name;
        }
    }
}

FormPage RenderCase(const PageCase& c) {
    PageStyle style;
    style.dpi = c.dpi;
    style.style = c.style;
    style.skewDegrees = c.skew;
    style.text = c.text;
    style.shadeHeader = c.shade;
    style.noise = c.noise;
    style.thickness = c.thickness;
    if (c.depth == 24) {
        // Dark blue lines on cream paper.
        style.inkBgr[0] = 120, style.inkBgr[1] = 40, style.inkBgr[2] = 10;
        style.paperBgr[0] = 215, style.paperBgr[1] = 245, style.paperBgr[2] = 255;
        style.shadeBgr[0] = 150, style.shadeBgr[1] = 200, style.shadeBgr[2] = 220;
    }
    const FormLayout form = MakeLayout(c.layout, c.dpi);
    std::vector<FormLayout> inner;
    if (c.layout == Layout::Nested) inner.push_back(NestedInner(c.dpi));
    return RenderForm(form, inner, style);
}

class TableMain2Pages : public ::testing::TestWithParam<PageCase> {};

// Every drawn line is found where it was drawn (its type: solid, banded for
// double rules, dotted for dotted and dashed ones), no line is found where
// none was drawn, and every cell comes back once with its box and its grid
// rows and columns.
TEST_P(TableMain2Pages, LinesAndCellsMatchTheDrawnTable) {
    const PageCase& c = GetParam();
    const FormPage page = RenderCase(c);
    const PageRun run(page, c.depth);
    ASSERT_EQ(run.rc, 0);
    ASSERT_EQ(run.set.tableCount, 1);
    const HYOU& table = run.set.tables[0];
    const int f = c.dpi <= 250 ? 1 : 2;
    const int t = c.thickness ? c.thickness : c.dpi / 100;
    const FormLayout& form = page.form;
    // Two pixels at 300 dpi. A double vertical comes as a banded line or as its two strokes, and a row line
    // ends at the double frame's inner or outer stroke. Without a frame the open ends are drawn half a
    // thickness past their end points, and the pseudo lines stand where the row lines' drawing ends.
    const double px = 2.0 * 300 / c.dpi;
    const double strokeOff = c.style == LineStyle::Double ? (t - std::max(1.0, std::round(t / 3.0))) / 2.0 : 0;
    const double open = c.layout == Layout::NoFrame ? t / 2.0 : 0;
    // A skewed page's line ends are the along extent of its end pieces, measured at the work resolution: a work
    // pixel more along.
    const double skewed = c.skew != 0 ? f : 0;
    const Tolerance tol{px + open, px + strokeOff + open + skewed};
    const TruthLines truth = TruthOf(page, c.layout);
    const uint32_t hType = c.style == LineStyle::Double ? ~0u : c.style == LineStyle::Solid ? 0u : 1u;
    ExpectLines(ToPage(table.side1, table.side1_count, run.cut), truth.h, true, tol, hType, c);
    const Tolerance vTol{tol.across + strokeOff, tol.ends};
    ExpectLines(ToPage(table.side2, table.side2_count, run.cut), truth.v, false, vTol,
                c.style == LineStyle::Double || c.layout == Layout::NoFrame ? ~0u : hType, c);
    // Cells: the box between the line centres, moved in by about the lines' thickness.
    const std::vector<TruthCell> cells = TruthCells(c.layout, form, c.dpi);
    EXPECT_EQ(table.cell_count, static_cast<int>(cells.size())) << c.name;
    ASSERT_EQ(run.grid.cellCount, table.cell_count);
    // The cells and the grid are upright boxes, one column position per column line and one row position per row
    // line: on a turned page they can only say where each line lies at its middle, so a skewed page's cells are
    // held to the lines' middles (the drawn rows and columns move by 5 pixels a cell at 1 degree).
    const double boxTol = 2.0 * 300 / c.dpi;
    const double lineMidX = (form.xs.front() + form.xs.back()) / 2.0, lineMidY = (form.ys.front() + form.ys.back()) / 2.0;
    // A double vertical comes as its two strokes: a cell's side is the stroke on the cell's side.
    const auto page0 = [&](int work, int offset) { return work * f + f / 2 + offset; };
    // The cell extraction keeps a cell off its lines by half their (work) thickness plus one, at least a tenth of
    // a millimetre's worth of work pixels.
    const int r = c.dpi / f, innerMargin = (20 * r + 1000) / 2000;
    const auto margin = [&](const HyouLine* lines, int count, int index) {
        if (index < 0 || index >= count) return double(f * innerMargin);
        const int tw = static_cast<int>((lines[index].thickness + f / 2) / f + 0.5);
        const int thin = (10 * 12 * r + 1000) / 2000;
        return double(f * (tw >= thin ? innerMargin : std::max(innerMargin, static_cast<int>(tw * 0.5 + 0.5) + 1)));
    };
    for (TruthCell tc : cells) {
        // Without an outer frame the outer cells end where the row lines end.
        if (c.layout == Layout::NoFrame) {
            if (tc.x0 == form.xs.front()) tc.x0 -= t / 2.0;
            if (tc.x1 == form.xs.back()) tc.x1 += t / 2.0;
        }
        tc.x0 += strokeOff, tc.x1 -= strokeOff;
        double cx0, cy0, cx1, cy1, other;
        page.Map(tc.x0, lineMidY, &cx0, &other);
        page.Map(tc.x1, lineMidY, &cx1, &other);
        page.Map(lineMidX, tc.y0, &other, &cy0);
        page.Map(lineMidX, tc.y1, &other, &cy1);
        int hits = 0, index = -1;
        for (int i = 0; i < table.cell_count; ++i) {
            const HYOUCell& hc = table.cells[i];
            const HyouBox& b = hc.box;
            const double ml = margin(table.side2, table.side2_count, hc.lines[0]);
            const double mt = margin(table.side1, table.side1_count, hc.lines[1]);
            const double mr = margin(table.side2, table.side2_count, hc.lines[2]);
            const double mb = margin(table.side1, table.side1_count, hc.lines[3]);
            if (std::fabs(b.x1 + run.cut.dx - (cx0 + ml)) <= boxTol && std::fabs(b.y1 + run.cut.dy - (cy0 + mt)) <= boxTol &&
                std::fabs(b.x2 + run.cut.dx - (cx1 - mr)) <= boxTol && std::fabs(b.y2 + run.cut.dy - (cy1 - mb)) <= boxTol)
                ++hits, index = i;
        }
        EXPECT_EQ(hits, 1) << c.name << " cell " << tc.x0 << "," << tc.y0 << "-" << tc.x1 << "," << tc.y1;
        if (index < 0) continue;
        // The grid cell at the same index spans the rows and columns of the truth cell.
        const GridCell& g = run.grid.cells[index];
        ASSERT_LT(g.column + g.columnSpan, run.grid.columnCount);
        ASSERT_LT(g.row + g.rowSpan, run.grid.rowCount);
        EXPECT_NEAR(page0(run.grid.columnX[g.column], run.cut.dx), cx0, boxTol) << c.name;
        EXPECT_NEAR(page0(run.grid.columnX[g.column + g.columnSpan], run.cut.dx), cx1, boxTol) << c.name;
        EXPECT_NEAR(page0(run.grid.rowY[g.row], run.cut.dy), cy0, boxTol) << c.name;
        EXPECT_NEAR(page0(run.grid.rowY[g.row + g.rowSpan], run.cut.dy), cy1, boxTol) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    DrawnTables, TableMain2Pages,
    ::testing::Values(PageCase{"Solid300", 300, LineStyle::Solid, 1, 0, false, false, 0, 0, Layout::Regular},
                      PageCase{"Solid200", 200, LineStyle::Solid, 1, 0, false, false, 0, 0, Layout::Regular},
                      PageCase{"Thick", 300, LineStyle::Solid, 1, 0, false, false, 0, 8, Layout::Regular},
                      PageCase{"Double", 300, LineStyle::Double, 1, 0, false, false, 0, 9, Layout::Regular},
                      PageCase{"Dotted", 300, LineStyle::Dotted, 1, 0, false, false, 0, 3, Layout::Regular},
                      PageCase{"Dashed", 200, LineStyle::Dashed, 1, 0, false, false, 0, 2, Layout::Regular},
                      PageCase{"MergedCells", 300, LineStyle::Solid, 1, 0, true, false, 0, 0, Layout::Merged},
                      PageCase{"NestedSubTable", 300, LineStyle::Solid, 1, 0, false, false, 0, 0, Layout::Nested},
                      PageCase{"NoOuterFrame", 300, LineStyle::Solid, 1, 0, false, false, 0, 0, Layout::NoFrame},
                      PageCase{"ShadedHeaderGrey", 300, LineStyle::Solid, 8, 0, false, true, 0, 0, Layout::Regular},
                      PageCase{"TextTouchingLinesColour", 300, LineStyle::Solid, 24, 0, true, true, 0, 0, Layout::Regular},
                      PageCase{"Skewed1Degree", 300, LineStyle::Solid, 1, 1.0, false, false, 0, 0, Layout::Regular},
                      PageCase{"SkewedGrey", 200, LineStyle::Solid, 8, 0.3, false, false, 0, 0, Layout::Regular},
                      PageCase{"NoiseColour", 300, LineStyle::Solid, 24, 0, false, false, 3000, 0, Layout::Merged}),
    [](const ::testing::TestParamInfo<PageCase>& i) { return std::string(i.param.name); });

// The lines and cells of a run, for comparing two runs.
std::vector<int> Summary(const PageRun& r) {
    std::vector<int> v{r.rc, r.set.tableCount};
    for (int t = 0; t < r.set.tableCount; ++t) {
        const HYOU& h = r.set.tables[t];
        for (int i = 0; i < h.side1_count; ++i) v.insert(v.end(), {h.side1[i].box.x1, h.side1[i].box.y1, h.side1[i].box.x2, h.side1[i].box.y2});
        for (int i = 0; i < h.side2_count; ++i) v.insert(v.end(), {h.side2[i].box.x1, h.side2[i].box.y1, h.side2[i].box.x2, h.side2[i].box.y2});
        for (int i = 0; i < h.cell_count; ++i) v.insert(v.end(), {h.cells[i].box.x1, h.cells[i].box.y1, h.cells[i].box.x2, h.cells[i].box.y2});
    }
    return v;
}

// Worker threads deal out the rows and candidates; the result is the same as
// in the calling thread alone. On the A4 form every cell comes back.
TEST(TableMain2Page, WorkerThreadsGiveTheSameTablesAsOneThread) {
    auto threads = PageLib().Get<SetIntFn>("SetTableEnableThread");
    const PageCase c{"A4", 300, LineStyle::Solid, 1, 0, true, false, 0, 0, Layout::Regular};
    PageStyle style;
    style.width = 2480;
    style.height = 3508;
    style.text = true;
    const FormPage page = RenderForm(A4Form(), style);
    threads(4);
    const PageRun four(page, 1);
    threads(0);
    ASSERT_EQ(four.rc, 0);
    ASSERT_EQ(four.set.tableCount, 1);
    EXPECT_EQ(four.set.tables[0].cell_count, 714);
    EXPECT_EQ(four.set.tables[0].side1_count, 61);
    EXPECT_EQ(four.set.tables[0].side2_count, 13);
    const FormPage small = RenderCase({"Merged", 300, LineStyle::Solid, 24, 0, true, true, 0, 0, Layout::Merged});
    threads(2);
    const PageRun two(small, 24);
    threads(0);
    const PageRun one(small, 24);
    EXPECT_EQ(Summary(two), Summary(one));
    (void)c;
}

// A packed DIB of the cut-out's region of the page (the engine's colour cut-out).
std::vector<uint8_t> CutDib(const FormPage& page, const CutOut& cut) {
    FormPage part;
    part.style = page.style;
    part.w = cut.bits.w;
    part.h = cut.bits.h;
    part.ink.assign(static_cast<size_t>(part.w) * part.h, 0);
    part.shade.assign(part.ink.size(), 0);
    for (int y = 0; y < part.h; ++y)
        for (int x = 0; x < part.w; ++x) {
            const int px = x + cut.dx, py = y + cut.dy;
            if (px < 0 || py < 0 || px >= page.w || py >= page.h) continue;
            part.ink[static_cast<size_t>(y) * part.w + x] = page.ink[static_cast<size_t>(py) * page.w + px];
        }
    return PageDib(part, 24);
}

// KeisenMain finds the ruled lines alone, in the cut-out's coordinates, from
// the one-bit cut-out and from a colour cut-out without the page. A grid drawn
// all in dots or dashes comes back from its dotted-line stage, every rule as
// dotted lines; a dotted rule may end up to a pitch (9 to 11 pixels here) short
// of the rule it meets, where the dot at the crossing belongs to that rule.
TEST(KeisenMainPage, FindsTheDrawnLinesFromTheOneBitAndTheColourCutOut) {
    auto keisenMain = PageLib().Get<KeisenMainFn>("KeisenMain");
    auto freeKeisen = PageLib().Get<FreeKeisenFn>("FreeKeisen");
    struct Case {
        PageCase page;
        uint32_t type;
        double ends;
    };
    for (const Case& k : {Case{{"Keisen", 200, LineStyle::Solid, 1, 0, false, false, 0, 0, Layout::Merged}, 0u, 5},
                          Case{{"KeisenDotted", 200, LineStyle::Dotted, 1, 0, false, false, 0, 2, Layout::Regular}, 1u, 12},
                          Case{{"KeisenDashed", 200, LineStyle::Dashed, 1, 0, false, false, 0, 2, Layout::Regular}, 1u, 12}}) {
        const PageCase& c = k.page;
        const FormPage page = RenderCase(c);
        const FormLayout& f = page.form;
        const CutOut cut =
            CutRegion(PageBits(page), f.xs.front() - 8, f.ys.front() - 8, f.xs.back() + 8, f.ys.back() + 8);
        const std::vector<uint8_t> dib = CutDib(page, cut);
        const TruthLines truth = TruthOf(page, c.layout);
        const Tolerance tol{2.5, k.ends};
        for (bool colour : {false, true}) {
            std::vector<uint8_t> bits = cut.bits.px;
            HyouLine *h = nullptr, *v = nullptr;
            int32_t hc = -1, vc = -1;
            const void* header = colour ? dib.data() : nullptr;
            const void* pixels = colour ? dib.data() + 40 : nullptr;
            ASSERT_EQ(keisenMain(bits.data(), cut.bits.w, cut.bits.h, 200, header, pixels, 3, nullptr,
                                 static_cast<uint32_t>(cut.x0 | cut.y0 << 16),
                                 static_cast<uint32_t>(cut.x1 | cut.y1 << 16), cut.dx, cut.dy, &h, &hc, &v, &vc),
                      0)
                << c.name << " " << colour;
            SCOPED_TRACE(colour ? "colour cut-out" : "one-bit cut-out");
            ExpectLines(ToPage(h, hc, cut), truth.h, true, tol, k.type, c);
            ExpectLines(ToPage(v, vc, cut), truth.v, false, tol, k.type, c);
            EXPECT_EQ(freeKeisen(h), 0);
            EXPECT_EQ(freeKeisen(v), 0);
        }
    }
}

// Modes other than 3 take their lines from the first generation: TableMain2
// answers what the first generation answers, and with its lines it builds the
// same table.
TEST(TableMain2Page, OtherModesTakeTheFirstGenerationsLines) {
    using TableMainFn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*,
                                    int32_t, const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t);
    auto tableMain = PageLib().Get<TableMainFn>("TableMain");
    const FormPage page = RenderCase({"Mode1", 200, LineStyle::Solid, 1, 0, false, false, 0, 0, Layout::Regular});
    const PageRun second(page, 1, 1);
    std::vector<uint8_t> bits = second.cut.bits.px;
    HyouResultSet first{};
    const int rc = tableMain(bits.data(), bits.data(), second.cut.bits.w, second.cut.bits.h, second.cut.bits.w, 200,
                             &first, 1, nullptr, nullptr, nullptr, 0, 0, 0, 1);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(second.rc, rc);
    ASSERT_EQ(first.tableCount, 1);
    EXPECT_GE(first.hLineTotal, 2);
    EXPECT_GE(first.vLineTotal, 2);
    ASSERT_EQ(second.set.tableCount, 1);
    EXPECT_EQ(second.set.tables[0].cell_count, static_cast<int>(page.form.cells.size()));
    EXPECT_EQ(first.cellTotal, static_cast<int>(page.form.cells.size()));
    // The cells are where the drawn ones are, at the page's scale: each drawn
    // cell's centre lies in exactly one cell box of the cut-out.
    const HYOU& table = second.set.tables[0];
    for (const auto& cell : page.form.cells) {
        double cx0, cy0, cx1, cy1;
        page.Map(page.form.xs[cell.c0], page.form.ys[cell.r0], &cx0, &cy0);
        page.Map(page.form.xs[cell.c1], page.form.ys[cell.r1], &cx1, &cy1);
        const double mx = (cx0 + cx1) / 2 - second.cut.dx, my = (cy0 + cy1) / 2 - second.cut.dy;
        int hits = 0;
        for (int i = 0; i < table.cell_count; ++i) {
            const HyouBox& b = table.cells[i].box;
            hits += b.x1 <= mx && mx <= b.x2 && b.y1 <= my && my <= b.y2;
            EXPECT_LT(b.x2, second.cut.bits.w);
            EXPECT_LT(b.y2, second.cut.bits.h);
        }
        EXPECT_EQ(hits, 1) << mx << "," << my;
    }
    PageLib().Get<FreeHyouAllFn>("FreeHYOUALL")(first);
}

// A page without a table gives success and nothing; a single ruled line is no
// table; the grid stays clear and a null grid is allowed.
TEST(TableMain2Page, PagesWithoutATableGiveNothing) {
    FormLayout one;
    one.xs = {200, 1000};
    one.ys = {300, 301};
    one.cells = {};
    PageStyle style;
    style.dpi = 300;
    style.width = 1400;
    style.height = 800;
    const FormPage blank = RenderForm(one, style);
    const PageRun run(blank, 1);
    EXPECT_EQ(run.rc, 0);
    EXPECT_EQ(run.set.tableCount, 0);
    EXPECT_EQ(run.grid.cellCount, 0);
    EXPECT_EQ(run.grid.rowCount, 0);
    // A real table with no grid record still lands in the result set.
    const FormPage page = RenderCase({"NoGrid", 200, LineStyle::Solid, 8, 0, false, false, 0, 0, Layout::Regular});
    const Bitmap bits = PageBits(page);
    const FormLayout& f = page.form;
    const CutOut cut = CutRegion(bits, f.xs.front() - 8, f.ys.front() - 8, f.xs.back() + 8, f.ys.back() + 8);
    std::vector<uint8_t> px = cut.bits.px;
    const std::vector<uint8_t> dib = PageDib(page, 8);
    HyouResultSet set{};
    EXPECT_EQ(PageLib().Get<TableMain2Fn>("TableMain2")(px.data(), px.data(), cut.bits.w, cut.bits.h, cut.bits.w, 200,
                                                       &set, 1, dib.data(), dib.data(), nullptr, 0, 0, 0, 3, nullptr,
                                                       dib.data(), static_cast<uint32_t>(cut.x0 | cut.y0 << 16),
                                                       static_cast<uint32_t>(cut.x1 | cut.y1 << 16), cut.dx, cut.dy),
              0);
    ASSERT_EQ(set.tableCount, 1);
    EXPECT_EQ(set.tables[0].cell_count, 20);
    PageLib().Get<FreeHyouAllFn>("FreeHYOUALL")(set);
}

// A page of a few dpi, where the stages' lengths of a fraction of an inch are
// no pixel (some divide by them): refused as a bad argument in every mode and
// by KeisenMain, where it crashed or never ended; 5 dpi is read.
TEST(TableMain2Page, ResolutionsBelowFiveDpiAreRefused) {
    const FormPage page = RenderCase({"FewDpi", 200, LineStyle::Solid, 1, 0, false, false, 0, 0, Layout::Regular});
    const Bitmap bits = PageBits(page);
    const FormLayout& f = page.form;
    const CutOut cut = CutRegion(bits, f.xs.front() - 8, f.ys.front() - 8, f.xs.back() + 8, f.ys.back() + 8);
    auto tableMain2 = PageLib().Get<TableMain2Fn>("TableMain2");
    auto keisenMain = PageLib().Get<KeisenMainFn>("KeisenMain");
    for (int dpi : {1, 2, 4, 5}) {
        for (int mode : {1, 3}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, mode " << mode);
            std::vector<uint8_t> px = cut.bits.px, work = cut.bits.px;
            HyouResultSet set{};
            GridInfo grid{};
            const int rc = tableMain2(px.data(), work.data(), cut.bits.w, cut.bits.h, cut.bits.w, dpi, &set, 1,
                                      nullptr, nullptr, nullptr, 0, 0, 0, mode, &grid, nullptr, 0, 0, 0, 0);
            if (dpi < 5) {
                EXPECT_EQ(rc, 2);
                EXPECT_EQ(set.tableCount, 0);
                EXPECT_EQ(grid.cellCount, 0);
            } else if (mode == 3) {
                EXPECT_EQ(rc, 0);
            }
            PageLib().Get<FreeHyouAllFn>("FreeHYOUALL")(set);
            PageLib().Get<FreeGridFn>("FreeGrid")(&grid);
        }
        std::vector<uint8_t> px = cut.bits.px;
        HyouLine *h = nullptr, *v = nullptr;
        int32_t hc = -1, vc = -1;
        const int rc = keisenMain(px.data(), cut.bits.w, cut.bits.h, dpi, nullptr, nullptr, 3, nullptr, 0, 0, 0, 0, &h,
                                  &hc, &v, &vc);
        if (dpi < 5) {
            EXPECT_EQ(rc, 2) << dpi;
            EXPECT_EQ(h, nullptr);
            EXPECT_EQ(hc, 0);
        }
        PageLib().Get<FreeKeisenFn>("FreeKeisen")(h);
        PageLib().Get<FreeKeisenFn>("FreeKeisen")(v);
    }
}

}  // namespace
