// The second generation through the library's exports, loaded by path as
// the OCR engine loads it, on ruled tables drawn with their truth known; and
// the grid and candidate steps on their own where a case needs their inside.
#include "ocr/tableocr/SrcTableMain2/CellExtract.h"
#include "ocr/tableocr/SrcTableMain2/MakeHyouResult.h"
#include "ocr/tableocr/TableRecords.h"
#include "ocr/tableocr/tests/GridDrawing.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using tabletest::DrawLines;
using tabletest::FormLayout;
using tabletest::RegularGrid;
using tabletest::UnitRect;

namespace {

using CellMainFn = int32_t (*)(const HyouLine*, int32_t, const HyouLine*, int32_t, HyouResultSet*, GridInfo*);
using TableMain2Fn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*, int32_t,
                                 const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t, GridInfo*,
                                 const void*, uint32_t, uint32_t, int32_t, int32_t);
using KeisenMainFn = int32_t (*)(uint8_t*, int32_t, int32_t, int32_t, const void*, const void*, int32_t, const void*,
                                 uint32_t, uint32_t, int32_t, int32_t, HyouLine**, int32_t*, HyouLine**, int32_t*);
using FreeHyouAllFn = void (*)(HyouResultSet);
using SetParamFn = void (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
using SetIntFn = int32_t (*)(int32_t);

// The library as the engine binds it.
class Library {
public:
    // A failed load leaves module_ null without stopping anything; LoadsWithItsExports is the test
    // that reports it.
    Library() : module_(plat::LoadLibraryA(TABLEOCR_TEST_LIBRARY)) {}
    ~Library() {
        if (module_) plat::FreeLibrary(module_);
    }
    template <typename F>
    F Get(const char* name) const {
        // The cast is unchecked, so F has to match the export's real signature parameter for
        // parameter. The aliases above are that contract and must change together with the
        // library.
        return reinterpret_cast<F>(plat::GetProcAddress(module_, name));
    }
    bool Loaded() const { return module_ != nullptr; }

private:
    plat::HMODULE module_;
};

// The library loads on the first call and stays loaded until the process exits. Settings made
// through its setters therefore carry over from one test to the next.
const Library& Lib() {
    static Library lib;
    return lib;
}

// One CellMain call and what it handed back, released with the library's own
// releases.
struct CellRun {
    HyouResultSet set{};
    GridInfo grid{};
    // Starts at a value other than 0, so a run that never got an answer cannot pass for success.
    int rc = -1;
    // The temporary lines outlive the delegated constructor, which makes the CellMain call, so the
    // pointers into them are good for the whole call.
    explicit CellRun(const FormLayout& form) : CellRun(DrawLines(form)) {}
    explicit CellRun(const tabletest::DrawnLines& lines) {
        auto cellMain = Lib().Get<CellMainFn>("CellMain");
        rc = cellMain(lines.h.data(), static_cast<int32_t>(lines.h.size()), lines.v.data(),
                      static_cast<int32_t>(lines.v.size()), &set, &grid);
    }
    // Cells and tables reached through Table() or Find() end with the run. Because the destructor
    // releases both records, a run should stay in the one object that made it.
    ~CellRun() {
        Lib().Get<FreeHyouAllFn>("FreeHYOUALL")(set);
        Lib().Get<FreeGridFn>("FreeGrid")(&grid);
    }
    // Needs at least one table; callers assert tableCount first.
    const HYOU& Table() const { return set.tables[0]; }
    // The grid cell whose span is the unit rectangle, or null.
    const GridCell* Find(const UnitRect& u) const {
        for (int i = 0; i < grid.cellCount; ++i) {
            const GridCell& g = grid.cells[i];
            // UnitRect ends are exclusive boundary indices: {1, 1, 3, 3} matches column 1, row 1
            // with both spans 2. For a cell that is not a rectangle this is its bounding
            // rectangle.
            if (g.column == u.c0 && g.row == u.r0 && g.columnSpan == u.c1 - u.c0 && g.rowSpan == u.r1 - u.r0) return &g;
        }
        return nullptr;
    }
};

// Checks every truth cell: found once with its span, its box the line
// centres moved in by the margin (thickness 3 at 200 dpi: 3), its slots.
void ExpectCells(const CellRun& run, const FormLayout& form, const std::vector<UnitRect>& truth) {
    // A failed ASSERT leaves this helper but not the calling test, which goes on with its own
    // checks.
    ASSERT_EQ(run.rc, 0);
    ASSERT_EQ(run.set.tableCount, 1);
    const HYOU& t = run.Table();
    // Equal counts, together with a hit for each distinct truth rectangle below, leave no room for
    // an extra or doubled cell.
    ASSERT_EQ(t.cell_count, static_cast<int>(truth.size()));
    ASSERT_EQ(run.grid.cellCount, t.cell_count);
    // Grid coordinates: the layout's boundaries that some line lies on.
    for (const UnitRect& u : truth) {
        const GridCell* g = run.Find(u);
        ASSERT_NE(g, nullptr) << u.c0 << "," << u.r0 << " " << u.c1 << "," << u.r1;
        // The table's cells and the grid's cells run in parallel, so the position of the grid cell
        // also picks the HYOUCell.
        const HYOUCell& c = t.cells[g - run.grid.cells];
        const int x0 = run.grid.columnX[u.c0], x1 = run.grid.columnX[u.c1];
        const int y0 = run.grid.rowY[u.r0], y1 = run.grid.rowY[u.r1];
        // With boundaries at 40 and 130 the box should run from about 43 to 127, each side within
        // 2 pixels.
        EXPECT_NEAR(c.box.x1, x0 + 3, 2);
        EXPECT_NEAR(c.box.y1, y0 + 3, 2);
        EXPECT_NEAR(c.box.x2, x1 - 3, 2);
        EXPECT_NEAR(c.box.y2, y1 - 3, 2);
        // A rectangle fills its whole span, so slots equal width times height in units; the
        // L-shaped cell further down is the case where they differ.
        EXPECT_EQ(g->slotCount, (u.c1 - u.c0) * (u.r1 - u.r0));
        // An index of 0 or more means that side was matched to a line.
        for (int k = 0; k < 4; ++k) EXPECT_GE(c.lines[k], 0);
    }
    (void)form;
}

TEST(TableLibrary, LoadsWithItsExports) {
    ASSERT_TRUE(Lib().Loaded());
    for (const char* name : {"TableMain", "TableMain1", "TableMain2", "CellMain", "FreeGrid", "KeisenMain",
                             "FreeKeisen", "FreeHYOUALL", "SetTableExtractParam", "SetTableEnableThread",
                             "SetTableMaxLabel"})
        EXPECT_NE(Lib().Get<void*>(name), nullptr) << name;
}

TEST(TableLibrary, SettersClampAndAnswerAsTheEngineExpects) {
    auto threads = Lib().Get<SetIntFn>("SetTableEnableThread");
    auto labels = Lib().Get<SetIntFn>("SetTableMaxLabel");
    // The answer is the value in force after clamping to 0..8: -3 gives 0 and 9 gives 8.
    const struct {
        int32_t in, out;
    } threadCases[] = {{-3, 0}, {0, 0}, {1, 1}, {2, 2}, {5, 5}, {8, 8}, {9, 8}};
    for (const auto& c : threadCases) EXPECT_EQ(threads(c.in), c.out) << c.in;
    EXPECT_EQ(labels(-1), 0);
    EXPECT_EQ(labels(5000), 5000);
    EXPECT_EQ(labels(0), 0);
    // The thread setting would outlast this test, so it goes back to 0; the label limit was put
    // back by the call before.
    threads(0);
}

TEST(CellMain, RegularGridGivesEveryCellWithItsRowColumnAndBox) {
    // Arguments are columns, rows, left, top, column width and row height, as the boundary checks
    // below show.
    const FormLayout form = RegularGrid(3, 3, 40, 30, 90, 60);
    CellRun run(form);
    ExpectCells(run, form, form.cells);
    // Rows and columns are counted by their boundaries, so three rows give 4.
    EXPECT_EQ(run.grid.rowCount, 4);
    EXPECT_EQ(run.grid.columnCount, 4);
    for (int i = 0; i < 4; ++i) {
        // Boundaries fall at x 40, 130, 220, 310 and y 30, 90, 150, 210.
        EXPECT_EQ(run.grid.columnX[i], 40 + 90 * i);
        EXPECT_EQ(run.grid.rowY[i], 30 + 60 * i);
    }
    // Every cell owns its slot: level 0, one region, one block each.
    EXPECT_EQ(run.grid.blockCount, 9);
    for (int i = 0; i < run.grid.cellCount; ++i) {
        EXPECT_EQ(run.grid.cells[i].level, 0);
        EXPECT_EQ(run.grid.cells[i].parent, -1);
        EXPECT_EQ(run.grid.cells[i].region, 0);
    }
    const HyouResultSet& s = run.set;
    EXPECT_EQ(s.cellTotal, 9);
    EXPECT_EQ(s.hLineTotal, 4);
    EXPECT_EQ(s.vLineTotal, 4);
    EXPECT_EQ(s.areaTotal, 9);
    EXPECT_EQ(run.grid.hLineCount, 4);
    for (int i = 0; i < run.grid.hLineCount; ++i) {
        EXPECT_EQ(run.grid.hLines[i].present, 1);
        EXPECT_EQ(run.grid.hLines[i].startColumn, 0);
        // Line ends are boundary indices, not cell indices: a full-width line ends at 3, the right
        // edge.
        EXPECT_EQ(run.grid.hLines[i].endColumn, 3);
    }
    // Lines come back in the caller's coordinates with their type.
    const HYOU& t = run.Table();
    EXPECT_EQ(t.side1[0].box.x1, 40);
    // 310 is 40 + 3 * 90, the right edge of the last column.
    EXPECT_EQ(t.side1[0].box.x2, 310);
    EXPECT_EQ(t.side1[0].type, 1u);
    EXPECT_FLOAT_EQ(t.side1[0].thickness, 3.0f);
}

TEST(CellMain, A4FormAt300DpiGivesEveryCell) {
    const FormLayout form = tabletest::A4Form();
    CellRun run(form);
    ExpectCells(run, form, form.cells);
    // Boundaries again: 12 columns and 60 rows.
    EXPECT_EQ(run.grid.columnCount, 13);
    EXPECT_EQ(run.grid.rowCount, 61);
}

TEST(CellMain, MergedCellsKeepTheirSpans) {
    FormLayout form = RegularGrid(4, 3, 20, 20, 80, 50);
    // Seven rectangles that cover the 12 units of the 4 x 3 grid once each: 2 + 1 + 3 + 2 + 1 + 1
    // + 2.
    form.cells = {{0, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 4, 3}, {0, 1, 1, 3}, {1, 1, 2, 2},
                  {2, 1, 3, 2}, {1, 2, 3, 3}};
    CellRun run(form);
    ExpectCells(run, form, form.cells);
    // The spanning cells' part boxes are not needed: each owns its slots alone.
    const GridCell* tall = run.Find({3, 0, 4, 3});
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->rowSpan, 3);
    EXPECT_EQ(tall->cornerCount, 4);
}

TEST(CellMain, TableWithoutSideFrameGivesOnlyItsClosedCells) {
    // Horizontal lines across the whole table, verticals only between the
    // three columns: only the middle column is closed all round.
    FormLayout form = RegularGrid(3, 2, 50, 40, 120, 60);
    form.frame = false;
    tabletest::DrawnLines lines = DrawLines(form);
    // The drawn horizontals are replaced by three lines running from x 50 to 410, the full width
    // of three 120-pixel columns, so the outer columns have a top and bottom but no outer side.
    lines.h.clear();
    for (int y : {40, 100, 160}) {
        HyouLine l{};
        l.box = HyouBox{50, static_cast<uint16_t>(y), 410, static_cast<uint16_t>(y)};
        l.type = 1;
        l.thickness = 3;
        lines.h.push_back(l);
    }
    CellRun run(lines);
    ASSERT_EQ(run.rc, 0);
    ASSERT_EQ(run.set.tableCount, 1);
    // The middle column, x 170 to 290, closed in both rows.
    EXPECT_EQ(run.Table().cell_count, 2);
    for (int i = 0; i < run.grid.cellCount; ++i) {
        EXPECT_EQ(run.grid.cells[i].columnSpan, 1);
        // Checked by coordinate rather than by column index, so the test does not depend on
        // whether the open line ends count as boundaries.
        EXPECT_EQ(run.grid.columnX[run.grid.cells[i].column], 170);
    }
}

TEST(CellMain, NestedSubTableSitsOneLevelDownInItsOwnRegion) {
    // A 2 x 1 table whose right cell holds a 2 x 2 table with a margin.
    tabletest::DrawnLines outer = DrawLines([&] {
        // Outer boundaries x 20, 200, 440 join the inner ones at 240, 320, 400. The shared grid
        // then has x boundaries 20, 200, 240, 320, 400, 440, numbered 0 to 5.
        FormLayout o;
        o.xs = {20, 200, 440};
        o.ys = {20, 220};
        o.cells = {{0, 0, 1, 1}, {1, 0, 2, 1}};
        return o;
    }());
    FormLayout inner = RegularGrid(2, 2, 240, 60, 80, 60);
    const tabletest::DrawnLines in = DrawLines(inner);
    outer.h.insert(outer.h.end(), in.h.begin(), in.h.end());
    outer.v.insert(outer.v.end(), in.v.begin(), in.v.end());
    CellRun run(outer);
    ASSERT_EQ(run.rc, 0);
    ASSERT_EQ(run.set.tableCount, 1);
    // Two outer cells and four inner ones, all within a single table.
    ASSERT_EQ(run.grid.cellCount, 6);
    int frame = -1, innerCount = 0;
    for (int i = 0; i < run.grid.cellCount; ++i) {
        const GridCell& g = run.grid.cells[i];
        // The right outer cell runs from x 200 (boundary 1) to 440 (boundary 5), hence a span of
        // 4.
        if (g.column == 1 && g.columnSpan == 4) frame = i;
    }
    ASSERT_GE(frame, 0);
    for (int i = 0; i < run.grid.cellCount; ++i) {
        const GridCell& g = run.grid.cells[i];
        // Passes over the enclosing cell by its span and the left outer cell by its column; the
        // inner cells start at boundaries 2 and 3.
        if (g.columnSpan != 1 || g.column < 2) continue;
        ++innerCount;
        EXPECT_EQ(g.level, 1);
        EXPECT_EQ(g.parent, frame);
        EXPECT_NE(g.region, run.grid.cells[frame].region);
    }
    // Without this count the checks in the loop could pass by never running.
    EXPECT_EQ(innerCount, 4);
    EXPECT_EQ(run.grid.cells[frame].level, 0);
    EXPECT_EQ(run.grid.cells[frame].hasChildren, 1);
}

TEST(CellMain, LShapedCellComesFromItsContourOrAsAnEnclosedGap) {
    // Units (1,1), (2,1) and (1,2) form one L-shaped cell of six corners
    // inside a 4 x 4 table.
    FormLayout form = RegularGrid(4, 4, 30, 30, 80, 60);
    form.ids.resize(form.cells.size());
    // One id per unit, row by row: unit (column, row) sits at row * 4 + column. Units that share
    // an id belong to one cell.
    for (size_t i = 0; i < form.cells.size(); ++i) form.ids[i] = static_cast<int>(i);
    form.ids[4 + 2] = form.ids[4 + 1];
    form.ids[8 + 1] = form.ids[4 + 1];
    auto setParams = Lib().Get<SetParamFn>("SetTableExtractParam");
    // With eight corners allowed the contour search finds the L; with four
    // no contour covers it and the gap step closes it.
    for (int maxCorners : {8, 4}) {
        // Just the corner limit varies between the two rounds; the other values are the same as in
        // the closing call.
        setParams(5, -1, 10, 12, 20, 100, maxCorners, 10, 10);
        CellRun run(form);
        ASSERT_EQ(run.rc, 0);
        ASSERT_EQ(run.set.tableCount, 1);
        // 16 units, three of them joined into one: 16 - 2.
        EXPECT_EQ(run.grid.cellCount, 14) << maxCorners;
        const GridCell* l = run.Find({1, 1, 3, 3});
        ASSERT_NE(l, nullptr) << maxCorners;
        // Six corners are expected under the limit of four as well, since the gap step is not held
        // to the contour search's limit.
        EXPECT_EQ(l->cornerCount, 6);
        // Three slots in a 2 x 2 bounding rectangle: the fourth, unit (2,2), stays a cell of its
        // own, which the next loop checks.
        EXPECT_EQ(l->slotCount, 3);
        for (const UnitRect& u : std::vector<UnitRect>{{0, 0, 1, 1}, {2, 2, 3, 3}, {3, 3, 4, 4}})
            EXPECT_NE(run.Find(u), nullptr) << maxCorners;
        const HYOUCell& c = run.Table().cells[l - run.grid.cells];
        EXPECT_EQ(c.lines[0] >= 0 && c.lines[1] >= 0 && c.lines[2] >= 0 && c.lines[3] >= 0, true);
    }
    // The parameters live in the library, so eight corners are set again for the tests that
    // follow.
    setParams(5, -1, 10, 12, 20, 100, 8, 10, 10);
}

TEST(CellMain, RefusesMissingRecordsAndFindsNothingInTooFewLines) {
    auto cellMain = Lib().Get<CellMainFn>("CellMain");
    HyouResultSet set{};
    GridInfo grid{};
    const tabletest::DrawnLines lines = DrawLines(RegularGrid(1, 1, 10, 10, 50, 50));
    // Code 2 marks a missing record or line array; too few lines is an ordinary result, with code
    // 0 and no table.
    EXPECT_EQ(cellMain(lines.h.data(), 2, lines.v.data(), 2, &set, nullptr), 2);
    EXPECT_EQ(cellMain(lines.h.data(), 2, lines.v.data(), 2, nullptr, &grid), 2);
    EXPECT_EQ(cellMain(nullptr, 2, lines.v.data(), 2, &set, &grid), 2);
    EXPECT_EQ(cellMain(lines.h.data(), 0, lines.v.data(), 2, &set, &grid), 0);
    // One horizontal line cannot close a cell, whatever the verticals are.
    EXPECT_EQ(cellMain(lines.h.data(), 1, lines.v.data(), 2, &set, &grid), 0);
    EXPECT_EQ(set.tableCount, 0);
    EXPECT_EQ(set.tables, nullptr);
    GridInfo zero{};
    EXPECT_EQ(std::memcmp(&grid, &zero, sizeof(grid)), 0);
    // Releasing an empty grid, and a null one, has to be harmless, because callers may release
    // after a call that found nothing.
    Lib().Get<FreeGridFn>("FreeGrid")(&grid);
    Lib().Get<FreeGridFn>("FreeGrid")(nullptr);
}

TEST(CellMain, SecondTableAddsToTheSetTotals) {
    auto cellMain = Lib().Get<CellMainFn>("CellMain");
    // The set must start zeroed, since each call appends its table and adds to the totals. The
    // grid describes one call, so each call gets its own.
    HyouResultSet set{};
    GridInfo g1{}, g2{};
    const tabletest::DrawnLines a = DrawLines(RegularGrid(2, 2, 10, 10, 60, 40));
    const tabletest::DrawnLines b = DrawLines(RegularGrid(3, 1, 10, 200, 60, 40));
    ASSERT_EQ(cellMain(a.h.data(), static_cast<int>(a.h.size()), a.v.data(), static_cast<int>(a.v.size()), &set, &g1), 0);
    ASSERT_EQ(cellMain(b.h.data(), static_cast<int>(b.h.size()), b.v.data(), static_cast<int>(b.v.size()), &set, &g2), 0);
    EXPECT_EQ(set.tableCount, 2);
    EXPECT_EQ(set.cellTotal, 4 + 3);
    // The 2 x 2 grid has 3 horizontal and 3 vertical lines, the 3 x 1 grid 2 and 4.
    EXPECT_EQ(set.hLineTotal, 3 + 2);
    EXPECT_EQ(set.vLineTotal, 3 + 4);
    // One release covers both tables in the set, while each grid needs its own.
    Lib().Get<FreeHyouAllFn>("FreeHYOUALL")(set);
    Lib().Get<FreeGridFn>("FreeGrid")(&g1);
    Lib().Get<FreeGridFn>("FreeGrid")(&g2);
}

TEST(SecondGeneration, EntryPointsRefuseBadArgumentsAndClearTheirOutputs) {
    auto tableMain2 = Lib().Get<TableMain2Fn>("TableMain2");
    auto keisenMain = Lib().Get<KeisenMainFn>("KeisenMain");
    HyouResultSet set{};
    GridInfo grid{};
    grid.rowCount = 7;  // cleared by the call
    // 128 pixels at one bit each make 16 bytes a row, for 40 rows.
    std::vector<uint8_t> page(16 * 40, 0);
    // The second argument, the working page, is missing here.
    EXPECT_EQ(tableMain2(page.data(), nullptr, 128, 40, 128, 200, &set, 1, nullptr, nullptr, nullptr, 0, 0, 0, 3,
                         &grid, nullptr, 0, 0, 0, 0),
              2);
    EXPECT_EQ(grid.rowCount, 0);
    // Region mode without the page to copy from.
    uint8_t header[40] = {};
    EXPECT_EQ(tableMain2(page.data(), page.data(), 128, 40, 128, 200, &set, 1, header, page.data(), nullptr, 0, 0, 0,
                         3, &grid, nullptr, 0, 0, 0, 0),
              2);
    // Any address that is not null will do: the call should overwrite the pointers, and the checks
    // below show that it did. The counts start at 5 for the same reason.
    HyouLine* h = reinterpret_cast<HyouLine*>(&set);
    HyouLine* v = h;
    int32_t hc = 5, vc = 5;
    EXPECT_EQ(keisenMain(nullptr, 128, 40, 200, nullptr, nullptr, 3, nullptr, 0, 0, 0, 0, &h, &hc, &v, &vc), 2);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(hc, 0);
    EXPECT_EQ(vc, 0);
    // The refused calls added no table, so there is nothing to release.
    EXPECT_EQ(set.tableCount, 0);
    EXPECT_EQ(Lib().Get<int32_t (*)(HyouLine*)>("FreeKeisen")(nullptr), 0);
}

}  // namespace
