// TableMain1 and TableMain through the library's exports, the library loaded
// from the build's bin folder: drawn ruled forms whose cells and lines are
// known, against the tables, cells and segments the library returns.
#include "ocr/tableocr/tests/TableLibrary.h"
#include "ocr/tableocr/tests/TablePages.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace tabletest;

struct FormCase {
    const char* name;
    std::function<void(TableSpec&)> setup;
    int tolerance;      // pixels of the full page for every side of every box
    int lineTolerance;  // pixels across a segment from its drawn line
};

TableSpec BaseForm() {
    TableSpec s;
    s.dpi = 300;
    s.rows = Grid(240, 150, 6);
    s.cols = Grid(160, 300, 5);
    s.text = true;
    return s;
}

// The page just around the table, to keep the cases short.
void FitPage(TableSpec& s) {
    s.width = s.cols.back() + s.dpi / 2;
    s.height = s.rows.back() + s.dpi / 2;
}

int Distance(const HyouBox& a, const HyouBox& b) {
    return std::max({std::abs(a.x1 - b.x1), std::abs(a.y1 - b.y1), std::abs(a.x2 - b.x2),
                     std::abs(a.y2 - b.y2)});
}

// The drawn column whose line lies nearest to x.
int NearestColumn(const TableSpec& s, int x) {
    int best = 0;
    for (int c = 1; c < static_cast<int>(s.cols.size()); ++c)
        if (std::abs(s.cols[c] - x) < std::abs(s.cols[best] - x)) best = c;
    return best;
}

void CheckForm(const FormCase& fc) {
    TableSpec s = BaseForm();
    fc.setup(s);
    FitPage(s);
    const DrawnTable d = DrawTable(s);
    Extraction e = Extract(d.page, s.dpi, 1);
    ASSERT_EQ(e.rc, 0);
    ASSERT_EQ(e.result.tableCount, 1);
    const HYOU& t = e.result.tables[0];
    // The truth: the cells of the lines that are drawn (without the frame,
    // the cells between the inner row lines, the outer columns closed where
    // the rows end).
    TableSpec truthSpec = s;
    if (s.noFrame) truthSpec.rows = std::vector<int>(s.rows.begin() + 1, s.rows.end() - 1);
    const std::vector<TruthCell> truth = TruthCells(truthSpec);
    EXPECT_EQ(t.cell_count, static_cast<int>(truth.size()));
    EXPECT_EQ(e.result.cellTotal, t.cell_count);
    const int f = s.dpi <= 100 ? 1 : 2;
    int worst = 0;
    for (const TruthCell& c : truth) {
        const HyouBox want = ExpectedBox(c, f);
        int best = -1, bestD = 1 << 30;
        for (int i = 0; i < t.cell_count; ++i) {
            const int dd = Distance(t.cells[i].box, want);
            if (dd < bestD) best = i, bestD = dd;
        }
        ASSERT_GE(best, 0);
        worst = std::max(worst, bestD);
        EXPECT_LE(bestD, fc.tolerance) << "cell " << c.row << "," << c.col << " want " << want.x1 << " " << want.y1
                                       << " " << want.x2 << " " << want.y2 << " got " << t.cells[best].box.x1
                                       << " " << t.cells[best].box.y1 << " " << t.cells[best].box.x2 << " "
                                       << t.cells[best].box.y2;
        const HYOUCell& got = t.cells[best];
        EXPECT_EQ(got.row, c.row + 1) << "cell " << c.row << "," << c.col;
        ASSERT_GE(got.lines[0], 0);
        ASSERT_LT(got.lines[0], t.side2_count);
        EXPECT_EQ(NearestColumn(truthSpec, t.side2[got.lines[0]].box.x1), c.col) << "cell " << c.row << "," << c.col;
        EXPECT_EQ(got.column, 1);
    }
    // Every drawn line is a segment of the table at its place.
    const auto covered = [&](const DrawnLine& l, const HyouLine* segs, int n) {
        const bool h = l.horizontal;
        const double along0 = h ? l.x0 : l.y0, along1 = h ? l.x1 : l.y1;
        double cover = 0;
        for (int i = 0; i < n; ++i) {
            const HyouLine& g = segs[i];
            const double across = h ? (g.box.y1 + g.box.y2) / 2.0 : (g.box.x1 + g.box.x2) / 2.0;
            const double want = h ? (l.y0 + l.y1) / 2.0 : (l.x0 + l.x1) / 2.0;
            if (std::abs(across - want) > fc.lineTolerance) continue;
            const double a = std::max(along0, static_cast<double>(h ? g.box.x1 : g.box.y1));
            const double b = std::min(along1, static_cast<double>(h ? g.box.x2 : g.box.y2));
            cover += std::max(0.0, b - a);
        }
        return cover / std::max(1.0, along1 - along0);
    };
    for (const DrawnLine& l : d.hlines) EXPECT_GE(covered(l, t.side1, t.side1_count), 0.8) << "row at y " << l.y0;
    for (const DrawnLine& l : d.vlines) EXPECT_GE(covered(l, t.side2, t.side2_count), 0.8) << "column at x " << l.x0;
    EXPECT_EQ(e.result.hLineTotal, t.side1_count);
    EXPECT_EQ(e.result.vLineTotal, t.side2_count);
    if (std::getenv("TABLE_TEST_VERBOSE")) std::printf("%s: worst box error %d\n", fc.name, worst);
    Release(e);
}

class DrawnForms : public testing::TestWithParam<FormCase> {};

TEST_P(DrawnForms, CellsAndLinesMatchTheDrawing) { CheckForm(GetParam()); }

// Tolerances: 2 pixels at 300 dpi, skewed pages too; a cell beside a
// double rule ends at the rule's nearer stroke. On a turned page a dotted
// line's pieces are each the band of all their dots: a cell ending a few
// columns into the next piece ends at the dots it covers, not at that
// piece's far rows ("Everything", "DottedSkewed").
const FormCase kForms[] = {
    {"Solid300", [](TableSpec&) {}, 2, 4},
    {"Solid200", [](TableSpec& s) { s.dpi = 200, s.rows = Grid(160, 100, 6), s.cols = Grid(110, 200, 5); }, 2, 4},
    {"ThickFrame", [](TableSpec& s) { s.thickRows = {0, 5}; }, 2, 4},
    {"DoubleRules", [](TableSpec& s) { s.doubleRows = {1}; }, 2, 4},
    {"DottedRules", [](TableSpec& s) { s.dottedRows = {2}, s.dottedCols = {2}; }, 2, 4},
    {"DashedRules", [](TableSpec& s) { s.cols = Grid(160, 520, 4), s.dashedRows = {2}, s.dashedCols = {2}; }, 2, 4},
    {"MergedCells", [](TableSpec& s) { s.merged = {{1, 2}, {3, 1}}; }, 2, 4},
    {"RoundedCorners", [](TableSpec& s) { s.cornerRadius = 30; }, 2, 10},
    {"ShadedHeader", [](TableSpec& s) { s.shadedRows = {0}; }, 2, 4},
    {"DiagonalRule", [](TableSpec& s) { s.diagonals = {{2, 1}}; }, 2, 4},
    {"TextTouchingLines", [](TableSpec& s) { s.touching = true; }, 2, 4},
    {"NoOuterFrame", [](TableSpec& s) { s.noFrame = true; }, 2, 4},
    {"Noise", [](TableSpec& s) { s.specks = 3000; }, 2, 4},
    {"SkewOneDegree", [](TableSpec& s) { s.skewDegrees = 1.0; }, 2, 6},
    {"SkewBack", [](TableSpec& s) { s.skewDegrees = -0.7; }, 2, 6},
    {"DoubleSkewed", [](TableSpec& s) { s.doubleRows = {1}, s.doubleCols = {3}, s.skewDegrees = 0.6; }, 2, 6},
    {"DottedSkewed", [](TableSpec& s) { s.dottedRows = {2}, s.dottedCols = {2}, s.skewDegrees = 1.0; }, 2, 6},
    {"Everything", [](TableSpec& s) {
         s.specks = 1500, s.cornerRadius = 30, s.merged = {{1, 2}}, s.diagonals = {{3, 1}}, s.dottedRows = {2};
         s.skewDegrees = 0.4;
     }, 2, 12},
};

INSTANTIATE_TEST_SUITE_P(TableMain1, DrawnForms, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FormCase>& i) { return std::string(i.param.name); });

TableSpec SmallForm() {
    TableSpec s = BaseForm();
    s.rows = Grid(240, 150, 4);
    s.cols = Grid(160, 300, 4);
    s.text = false;
    FitPage(s);
    return s;
}

TEST(TableMain1, DropsTheEmptyCellsUnlessTheyAreKept) {
    // Text in the cells of the last column only.
    TableSpec s = SmallForm();
    DrawnTable d = DrawTable(s);
    for (int r = 0; r + 1 < 4; ++r) d.page.Fill(s.cols[2] + 60, s.rows[r] + 50, s.cols[2] + 100, s.rows[r] + 90);
    Extraction kept = Extract(d.page, 300, 1);
    Extraction dropped = Extract(d.page, 300, 0);
    ASSERT_EQ(kept.rc, 0);
    ASSERT_EQ(dropped.rc, 0);
    ASSERT_EQ(kept.result.tableCount, 1);
    ASSERT_EQ(dropped.result.tableCount, 1);
    EXPECT_EQ(kept.result.tables[0].cell_count, 9);
    const HYOU& t = dropped.result.tables[0];
    ASSERT_EQ(t.cell_count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.cells[i].kind, 0);
        EXPECT_NEAR(t.cells[i].box.x1, s.cols[2] + 4, 3);
        // The next source cell (the first of the next row, dropped) starts the new row.
        EXPECT_EQ(t.cells[i].row, i + 1);
    }
    EXPECT_EQ(dropped.result.cellTotal, 3);
    Release(kept);
    Release(dropped);
}

TEST(TableMain1, APageWithoutTablesGivesZerosAndNothingToFree) {
    TableSpec s = SmallForm();
    s.rows = {};
    Bitmap page(s.width, s.height);
    page.Fill(300, 300, 340, 330);  // a blob too small for a table
    Extraction e = Extract(page, 300);
    EXPECT_EQ(e.rc, 0);
    const HyouResultSet zero{};
    EXPECT_EQ(0, std::memcmp(&e.result, &zero, sizeof(zero)));
    Release(e);  // frees nothing
    Extraction blank = Extract(Bitmap(s.width, s.height), 300);
    EXPECT_EQ(blank.rc, 0);
    EXPECT_EQ(blank.result.tableCount, 0);
}

// Below 5 dpi a line's band is no pixel long and the line masks never ended:
// such a page fails with the table step's code.
TEST(TableMain1, PagesBelowFiveDpiFail) {
    const DrawnTable d = DrawTable(SmallForm());
    for (int dpi : {-1, 0, 1, 4}) {
        Extraction e = Extract(d.page, dpi);
        EXPECT_EQ(e.rc, 8) << dpi;
        EXPECT_EQ(e.result.tableCount, 0) << dpi;
        Release(e);
    }
}

TEST(TableMain1, A600DpiPageComesBackAtItsOwnScale) {
    TableSpec s = SmallForm();
    s.dpi = 600;
    s.rows = Grid(480, 300, 4);
    s.cols = Grid(320, 600, 4);
    s.thickness = 5;
    FitPage(s);
    const DrawnTable d = DrawTable(s);
    Extraction e = Extract(d.page, 600, 1);
    ASSERT_EQ(e.rc, 0);
    ASSERT_EQ(e.result.tableCount, 1);
    const HYOU& t = e.result.tables[0];
    ASSERT_EQ(t.cell_count, 9);
    // The labelling page is reduced by 2 (to 200 dpi) and the boxes are scaled back.
    for (const TruthCell& c : TruthCells(s)) {
        const HyouBox want = ExpectedBox(c, 2);
        bool found = false;
        for (int i = 0; i < t.cell_count && !found; ++i)
            found = Distance(t.cells[i].box, want) <= 2;
        EXPECT_TRUE(found) << c.row << "," << c.col;
    }
    Release(e);
}

TEST(TableMain1, RuledLinesOnlyKeepsEveryLineWithoutCells) {
    TableSpec s = SmallForm();
    Bitmap page(s.width, s.height);
    page.Fill(200, 400, 1100, 402);  // a lone ruled line
    Extraction e = Extract(page, 300, 0, 0, 1);
    ASSERT_EQ(e.rc, 0);
    ASSERT_EQ(e.result.tableCount, 1);
    const HYOU& t = e.result.tables[0];
    EXPECT_EQ(t.cell_count, 0);
    EXPECT_EQ(t.cells, nullptr);
    ASSERT_EQ(t.side1_count, 1);
    EXPECT_NEAR(t.side1[0].box.x1, 200, 4);
    EXPECT_NEAR(t.side1[0].box.x2, 1100, 4);
    EXPECT_NEAR(t.side1[0].box.y1, 401, 3);
    EXPECT_NEAR(t.side1[0].thickness, 3.0f, 1.0f);
    Release(e);
    Extraction tables = Extract(page, 300, 0, 0, 0);  // a line alone is no table
    EXPECT_EQ(tables.rc, 0);
    EXPECT_EQ(tables.result.tableCount, 0);
}

TEST(TableMain1, TheLabelMapLabellerFindsTheSameGrid) {
    const TableSpec s = SmallForm();
    const DrawnTable d = DrawTable(s);
    Extraction e = Extract(d.page, 300, 1, 2);
    ASSERT_EQ(e.rc, 0);
    ASSERT_EQ(e.result.tableCount, 1);
    EXPECT_EQ(e.result.tables[0].cell_count, 9);
    for (int i = 0; i < e.result.tables[0].cell_count; ++i) EXPECT_EQ(e.result.tables[0].cells[i].kind, 1);
    Release(e);
}

TEST(TableMain, ForwardsToTheFirstGeneration) {
    const TableLibrary& lib = TableLibrary::Get();
    ASSERT_NE(lib.main, nullptr);
    const TableSpec s = SmallForm();
    const DrawnTable d = DrawTable(s);
    Bitmap working = d.page;
    HyouResultSet viaMain{};
    ASSERT_EQ(lib.main(d.page.px.data(), working.px.data(), d.page.w, d.page.h, d.page.w, 300, &viaMain, 1, nullptr,
                       nullptr, 0, 0, 0, 0, 0),
              0);
    Extraction direct = Extract(d.page, 300, 1);
    ASSERT_EQ(viaMain.tableCount, direct.result.tableCount);
    EXPECT_EQ(viaMain.cellTotal, direct.result.cellTotal);
    EXPECT_EQ(viaMain.hLineTotal, direct.result.hLineTotal);
    EXPECT_EQ(viaMain.areaTotal, direct.result.areaTotal);
    EXPECT_EQ(0, std::memcmp(viaMain.tables[0].cells[0].lines, direct.result.tables[0].cells[0].lines, 16));
    lib.freeAll(viaMain);
    Release(direct);
    // The three debug hooks are there and do nothing.
    for (const char* name : {"Tableocr_debug_init", "Tableocr_debug_end", "Tableocr_debug_set"})
        EXPECT_NE(lib.Entry(name), nullptr) << name;
}

TEST(TableMain1, AGreyPageWithoutTheBinarisationLibraryFails) {
    // A copy of the library in a folder without binarizer beside it (in the
    // test's own folder, removed with it).
    const std::filesystem::path dir = plat::test::MakeTempDir("tableocr_alone");
    const std::filesystem::path copy = dir / "tableocr_alone.so";
    std::filesystem::copy_file(TABLEOCR_TEST_LIBRARY, copy, std::filesystem::copy_options::overwrite_existing);
    plat::HMODULE lib = plat::LoadLibraryA(copy.c_str());
    ASSERT_NE(lib, nullptr);
    const auto main1 = reinterpret_cast<TableMain1Fn>(plat::GetProcAddress(lib, "TableMain1"));
    ASSERT_NE(main1, nullptr);
    const int w = 400, h = 300;
    // A white 24-bit page.
    std::vector<uint8_t> header(40, 0), grey(static_cast<size_t>(w) * 3 * h, 255);
    const uint32_t size = 40;
    const uint16_t planes = 1, bits = 24;
    std::memcpy(header.data(), &size, 4);
    std::memcpy(header.data() + 4, &w, 4);
    std::memcpy(header.data() + 8, &h, 4);
    std::memcpy(header.data() + 12, &planes, 2);
    std::memcpy(header.data() + 14, &bits, 2);
    Bitmap page(w, h), working(w, h);
    HyouResultSet r{};
    EXPECT_EQ(main1(page.px.data(), working.px.data(), w, h, w, 300, &r, 0, header.data(), grey.data(), 0, 0, 0, 0, 0,
                    0),
              1);
    plat::FreeLibrary(lib);
}

}  // namespace

namespace {

// The crossing record of a table: its four lines by number, their ends as
// point pairs, and the rounded-corner flags and corner size of the frame.
TEST(TableMain1, CrossingRecordNamesTheFrameLines) {
    for (int radius : {0, 30}) {
        TableSpec s = BaseForm();
        s.cornerRadius = radius;
        s.merged = {{1, 2}};
        FitPage(s);
        Extraction e = Extract(DrawTable(s).page, 300);
        SCOPED_TRACE(radius);
        ASSERT_EQ(e.rc, 0);
        ASSERT_EQ(e.result.tableCount, 1);
        const HYOU& t = e.result.tables[0];
        ASSERT_EQ(t.side3_count, 1);
        EXPECT_EQ(e.result.areaTotal, 1);
        const CellArea& a = t.side3[0];
        const int top = a.lines[0], bottom = a.lines[1], left = a.lines[2], right = a.lines[3];
        ASSERT_TRUE(top >= 0 && top < t.side1_count && bottom >= 0 && bottom < t.side1_count);
        ASSERT_TRUE(left >= 0 && left < t.side2_count && right >= 0 && right < t.side2_count);
        // The frame lines of a rounded frame end on the arcs.
        const double tol = radius ? 10 : 3;
        EXPECT_NEAR((t.side1[top].box.y1 + t.side1[top].box.y2) / 2.0, s.rows.front(), tol);
        EXPECT_NEAR((t.side1[bottom].box.y1 + t.side1[bottom].box.y2) / 2.0, s.rows.back(), tol);
        EXPECT_NEAR((t.side2[left].box.x1 + t.side2[left].box.x2) / 2.0, s.cols.front(), tol);
        EXPECT_NEAR((t.side2[right].box.x1 + t.side2[right].box.x2) / 2.0, s.cols.back(), tol);
        // Top (A), right (D), bottom (B), left (C): x0, y0, x1, y1 each.
        EXPECT_EQ(a.corners[0], t.side1[top].box.x1);
        EXPECT_EQ(a.corners[2], t.side1[top].box.x2);
        EXPECT_NEAR(a.corners[5], t.side2[right].box.y1, 1);
        EXPECT_NEAR(a.corners[7], t.side2[right].box.y2, 1);
        EXPECT_EQ(a.corners[8], t.side1[bottom].box.x1);
        EXPECT_NEAR(a.corners[12], s.cols.front(), tol);
        EXPECT_LE(a.box.x1, s.cols.front() - 1);
        EXPECT_GE(a.box.y2, s.rows.back() + 1);
        EXPECT_NEAR(a.meanThickness, 3.0f, 1.0f);
        EXPECT_EQ(crossing_rounded(a), radius ? 0xF0 : 0);
        EXPECT_GT(crossing_corner_size(a), 0);
        // A rounded frame's lines stop where the arcs begin.
        if (radius) {
            EXPECT_GE(a.corners[0], s.cols.front() + radius / 2);
            EXPECT_LE(a.corners[2], s.cols.back() - radius / 2);
        }
        Release(e);
    }
}

}  // namespace

namespace {

// A form whose header row is shaded with a halftone screen: its cells are
// judged speckled, and the frame record gets one halftone area (skip code
// 1) covering the whole header band beside the table's frame.
TEST(TableMain1, ShadedHeaderBecomesAHalftoneArea) {
    TableSpec s = BaseForm();
    s.text = false;
    s.shadedRows = {0};
    FitPage(s);
    Extraction e = Extract(DrawTable(s).page, 300, 1);
    ASSERT_EQ(e.rc, 0);
    ASSERT_EQ(e.result.tableCount, 1);
    const HYOU& t = e.result.tables[0];
    int areas = 0;
    for (int i = 0; i < t.side3_count; ++i) {
        const CellArea& a = t.side3[i];
        if (crossing_skip(a) != 1) continue;
        ++areas;
        EXPECT_NEAR(a.box.x1, s.cols.front(), 6);
        EXPECT_NEAR(a.box.x2, s.cols.back(), 6);
        EXPECT_NEAR(a.box.y1, s.rows[0], 6);
        EXPECT_NEAR(a.box.y2, s.rows[1], 6);
        // It names the header band's lines: the frame's top line, the first
        // inner line and the frame's sides.
        EXPECT_EQ(a.lines[0], t.side3[0].lines[0]);
        EXPECT_EQ(a.lines[2], t.side3[0].lines[2]);
        EXPECT_EQ(a.lines[3], t.side3[0].lines[3]);
        ASSERT_TRUE(a.lines[1] >= 0 && a.lines[1] < t.side1_count);
        EXPECT_NEAR((t.side1[a.lines[1]].box.y1 + t.side1[a.lines[1]].box.y2) / 2.0, s.rows[1], 3);
    }
    EXPECT_EQ(areas, 1);
    EXPECT_EQ(crossing_skip(t.side3[0]), 0);
    Release(e);
}

}  // namespace
