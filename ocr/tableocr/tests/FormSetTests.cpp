// The form pages of the comparison (FormSet.h) through the library's
// TableMain export as the OCR engine calls it: on a page of every kind at
// 300 dpi every table cell comes back with its rows, columns, spans and box.
#include "ocr/tableocr/TableRecords.h"
#include "ocr/tableocr/tests/FormSet.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace tabletest;

namespace {

TEST(FormSet, TruthNumbersTheDrawnGrid) {
    const FormSetPage p = MakeFormSetPage(FormKind::Merged, 3, 300, 1);
    ASSERT_FALSE(p.truth.empty());
    int spanning = 0;
    for (const FormCell& c : p.truth) spanning += c.rowSpan > 1 || c.colSpan > 1;
    EXPECT_EQ(spanning, 2);
    EXPECT_EQ(p.truth.front().row, 0);
    std::vector<FormCell> shifted = p.truth;
    for (FormCell& c : shifted) c.x0 += 1.5;
    EXPECT_EQ(ScoreCells(p.truth, shifted, 2.0).matched, static_cast<int>(p.truth.size()));
    for (FormCell& c : shifted) c.x0 += 1.0;
    EXPECT_EQ(ScoreCells(p.truth, shifted, 2.0).matched, 0);
}

TEST(FormSet, TruthNumbersANestedTableAmongItsOwnCells) {
    // Numbered with the page's other cells, the sub-table's lines made
    // columns and rows of the table around it: its cells spanned up to
    // five of them.
    const FormSetPage p = MakeFormSetPage(FormKind::Nested, 3, 300, 1);
    const FormLayout& form = p.page.form;
    const int rows = static_cast<int>(form.ys.size()) - 1, columns = static_cast<int>(form.xs.size()) - 1;
    int inner = 0, lastRow = 0, lastColumn = 0;
    for (const FormCell& c : p.truth) {
        if (c.table == 0) {
            lastRow = std::max(lastRow, c.row + c.rowSpan), lastColumn = std::max(lastColumn, c.col + c.colSpan);
            EXPECT_LE(c.rowSpan * c.colSpan, 4);
            continue;
        }
        ++inner;
        EXPECT_EQ(c.table, 1);
        EXPECT_TRUE(c.row >= 0 && c.row < 2 && c.col >= 0 && c.col < 2 && c.rowSpan == 1 && c.colSpan == 1);
    }
    EXPECT_EQ(inner, 4);
    EXPECT_EQ(lastRow, rows);
    EXPECT_EQ(lastColumn, columns);
}

// A found cell counts when its box, its spans and its row and column (up to
// its table's offset) are the truth cell's.
TEST(FormSet, ACellCountsOnlyWithTheTruthsRowsColumnsAndSpans) {
    const FormSetPage p = MakeFormSetPage(FormKind::Merged, 3, 300, 1);
    const int n = static_cast<int>(p.truth.size());
    struct Case {
        const char* name;
        std::function<void(std::vector<FormCell>&)> change;
        int matched, boxes;
    };
    const Case cases[] = {
        {"a table numbered from its own first row and column", [](std::vector<FormCell>& f) {
             for (FormCell& c : f) c.row += 2, c.col -= 1;
         }, n, n},
        {"two tables, each with an offset of its own", [](std::vector<FormCell>& f) {
             const int first = f[f.size() / 2].row;
             for (size_t i = f.size() / 2; i < f.size(); ++i) f[i].table = 1, f[i].row -= first;
         }, n, n},
        {"a span one short", [](std::vector<FormCell>& f) {
             for (FormCell& c : f)
                 if (c.colSpan > 1) {
                     --c.colSpan;
                     break;
                 }
         }, n - 1, n},
        {"two cells a row off the table's offset", [](std::vector<FormCell>& f) { f[1].row += 1, f[4].row += 1; },
         n - 2, n},
        {"a column off in a table of its own", [](std::vector<FormCell>& f) { f[1].table = 1, f[1].col += 1; }, n, n},
        {"the found cells in the reverse order", [](std::vector<FormCell>& f) { std::reverse(f.begin(), f.end()); },
         n, n},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FormCell> found = p.truth;
        c.change(found);
        std::vector<int> missed, match;
        const CellScore s = ScoreCells(p.truth, found, 2.0, &missed, &match);
        EXPECT_EQ(s.matched, c.matched);
        EXPECT_EQ(s.boxes, c.boxes);
        EXPECT_EQ(static_cast<int>(missed.size()), n - c.matched);
        EXPECT_EQ(n - static_cast<int>(std::count(match.begin(), match.end(), -1)), c.matched);
        EXPECT_EQ(ScoreCellBoxes(p.truth, found, 2.0).matched, c.boxes);
    }
}

// A page of two tables: the upper table's cells are table 0 of the truth,
// the lower one's table 1, each numbered from its own first row and column,
// the lower wholly below the upper, both drawn on the page, at both
// resolutions.
TEST(FormSet, APageOfTwoTablesHoldsBothInItsTruth) {
    for (const unsigned seed : {2001u, 2002u, 2005u, 2040u}) {
        SCOPED_TRACE(seed);
        const FormSetPage p = MakeFormSetPage(FormKind::Two, seed);
        ASSERT_EQ(p.boxes.size(), 2u);
        EXPECT_TRUE(p.inner.empty());
        size_t count[2] = {0, 0};
        int rows[2] = {0, 0}, columns[2] = {0, 0};
        double upperBottom = 0, lowerTop = 1e9;
        for (const FormCell& c : p.truth) {
            ASSERT_TRUE(c.table == 0 || c.table == 1);
            ++count[c.table];
            rows[c.table] = std::max(rows[c.table], c.row + c.rowSpan);
            columns[c.table] = std::max(columns[c.table], c.col + c.colSpan);
            if (c.table == 0) upperBottom = std::max(upperBottom, c.y1);
            else lowerTop = std::min(lowerTop, c.y0);
        }
        EXPECT_EQ(count[0], p.page.form.cells.size());
        EXPECT_EQ(count[1], p.lower.cells.size());
        EXPECT_EQ(rows[0], static_cast<int>(p.page.form.ys.size()) - 1);
        EXPECT_EQ(columns[1], static_cast<int>(p.lower.xs.size()) - 1);
        EXPECT_GT(lowerTop - upperBottom, p.page.style.dpi / 6.0);
        EXPECT_GT(p.boxes[1][1], p.boxes[0][3]);
        // Each table's rules drawn: more ink in its box than its frame's length.
        for (const std::array<double, 4>& b : p.boxes) {
            size_t ink = 0;
            for (int y = static_cast<int>(b[1]); y <= static_cast<int>(b[3]); ++y)
                for (int x = static_cast<int>(b[0]); x <= static_cast<int>(b[2]); ++x)
                    ink += p.page.ink[static_cast<size_t>(y) * static_cast<size_t>(p.page.w) + static_cast<size_t>(x)];
            EXPECT_GT(ink, static_cast<size_t>(2 * (b[2] - b[0] + b[3] - b[1])));
        }
    }
}

// A found table stands for one drawn table: a cell of the other drawn table
// given to it does not count, even where its row and column agree.
TEST(FormSet, ACellOfTheOtherDrawnTableDoesNotCount) {
    const FormSetPage p = MakeFormSetPage(FormKind::Two, 2005, 300, 1);
    int upper = 0, lower = 0;
    for (const FormCell& c : p.truth) (c.table ? lower : upper) += 1;
    ASSERT_GT(upper, lower);
    struct Case {
        const char* name;
        std::function<void(std::vector<FormCell>&)> change;
        int matched;
    };
    const Case cases[] = {
        {"each drawn table a found table", [](std::vector<FormCell>&) {}, upper + lower},
        {"the found tables numbered the other way", [](std::vector<FormCell>& f) {
             for (FormCell& c : f) c.table = 1 - c.table;
         }, upper + lower},
        {"both in one found table, numbered each from its own first row", [](std::vector<FormCell>& f) {
             for (FormCell& c : f) c.table = 0;
         }, upper},
        {"both in one found table, its rows numbered through", [&](std::vector<FormCell>& f) {
             const int rows = static_cast<int>(p.page.form.ys.size()) - 1;
             for (FormCell& c : f) c.row += c.table * rows, c.table = 0;
         }, upper},
        {"a lower cell given to the upper table", [](std::vector<FormCell>& f) {
             for (FormCell& c : f)
                 if (c.table == 1) {
                     c.table = 0;
                     break;
                 }
         }, upper + lower - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FormCell> found = p.truth;
        c.change(found);
        const CellScore s = ScoreCells(p.truth, found, 2.0);
        EXPECT_EQ(s.matched, c.matched);
        EXPECT_EQ(s.boxes, upper + lower);
    }
}

// TableMain on a page, called as the OCR engine calls it: the 1-bit page cut
// to the table's box and a thirtieth of an inch. Its tables' lines, in page
// pixels: x1, y1, x2, y2, and whether the line is horizontal.
struct FoundLine {
    int x1, y1, x2, y2;
    bool horizontal;
};
std::vector<FoundLine> TableMainLines(const FormPage& page) {
    using TableMainFn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*,
                                    int32_t, const void*, const void*, const void*, int32_t, int32_t, int32_t,
                                    int32_t);
    using FreeHyouAllFn = void (*)(HyouResultSet);
    std::vector<FoundLine> lines;
    plat::HMODULE lib = plat::LoadLibraryA(TABLEOCR_TEST_LIBRARY);
    if (!lib) {
        ADD_FAILURE() << "cannot load " << TABLEOCR_TEST_LIBRARY;
        return lines;
    }
    const auto tableMain = reinterpret_cast<TableMainFn>(plat::GetProcAddress(lib, "TableMain"));
    const auto freeAll = reinterpret_cast<FreeHyouAllFn>(plat::GetProcAddress(lib, "FreeHYOUALL"));
    const FormLayout& f = page.form;
    const int dpi = page.style.dpi, m = dpi / 30;
    const CutOut cut = CutRegion(PageBits(page), f.xs.front() - m, f.ys.front() - m, f.xs.back() + m, f.ys.back() + m);
    std::vector<uint8_t> working = cut.bits.px;
    HyouResultSet set{};
    EXPECT_EQ(tableMain(cut.bits.px.data(), working.data(), cut.bits.w, cut.bits.h, cut.bits.w, dpi, &set, 1, nullptr,
                        nullptr, nullptr, 0, 0, 0, 1),
              0);
    for (int t = 0; t < set.tableCount; ++t)
        for (const bool h : {true, false}) {
            const HyouLine* l = h ? set.tables[t].side1 : set.tables[t].side2;
            for (int i = 0, n = h ? set.tables[t].side1_count : set.tables[t].side2_count; i < n; ++i)
                lines.push_back(FoundLine{l[i].box.x1 + cut.dx, l[i].box.y1 + cut.dy, l[i].box.x2 + cut.dx,
                                         l[i].box.y2 + cut.dy, h});
        }
    freeAll(set);
    plat::FreeLibrary(lib);
    return lines;
}

TEST(FormSet, TheLinesOfASubTableEndAtItsFrame) {
    // Two columns, three rows; the right cell of the middle row holds a 2 x 2
    // table whose corners stand free in the white of that cell. No end of
    // its lines may be followed across the white, as if it were a rounded
    // corner, out to the host cell's lines (which made a row line from the
    // host's column line to the sub-table's, and pulled the sub-table's left
    // line up and down to the host's rows).
    const FormLayout host = RegularGrid(2, 3, 200, 200, 500, 300);
    const FormLayout inner = RegularGrid(2, 2, 800, 560, 180, 100);
    PageStyle style;
    style.dpi = 300;
    const FormPage page = RenderForm(host, {inner}, style);
    const std::vector<FoundLine> lines = TableMainLines(page);
    const int x0 = inner.xs.front(), x1 = inner.xs.back(), y0 = inner.ys.front(), y1 = inner.ys.back();
    int hostLines = 0;
    for (const FoundLine& l : lines) {
        const int across = l.horizontal ? (l.y1 + l.y2) / 2 : (l.x1 + l.x2) / 2;
        const std::vector<int>& at = l.horizontal ? host.ys : host.xs;
        if (std::any_of(at.begin(), at.end(), [&](int v) { return std::abs(across - v) <= 3; })) {
            ++hostLines;
            continue;
        }
        // Any other line is one of the sub-table's and ends at its frame.
        const int a = l.horizontal ? l.x1 : l.y1, b = l.horizontal ? l.x2 : l.y2;
        const int lo = l.horizontal ? x0 : y0, hi = l.horizontal ? x1 : y1;
        EXPECT_GE(a, lo - 4) << (l.horizontal ? "row" : "column") << " line " << l.x1 << "," << l.y1 << " - " << l.x2
                             << "," << l.y2;
        EXPECT_LE(b, hi + 4) << (l.horizontal ? "row" : "column") << " line " << l.x1 << "," << l.y1 << " - " << l.x2
                             << "," << l.y2;
    }
    EXPECT_EQ(hostLines, 7);
}

// TableMain on a drawn form page of the set, cut and called as the
// comparison does; its cells scored against the truth (2 pixels). With
// second set, TableMain2 in its own ruled-line mode (3), called as the
// engine's colour-document step calls it: the colour page as a DIB for the
// grey and colour pages, the one-bit cut-out alone for the others.
// The cells of TableMain (TableMain2 when second) on the table's box with a
// margin, or on the whole page as the document flow hands it over first.
// region (left, top, right, bottom in the page), when given, is the part of
// the page handed over in place of the drawn table's box and a margin.
CellScore TableMainScore(const FormSetPage& p, bool second = false, bool wholePage = false,
                         const int* region = nullptr) {
    using TableMainFn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*,
                                    int32_t, const void*, const void*, const void*, int32_t, int32_t, int32_t,
                                    int32_t);
    using TableMain2Fn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*,
                                     int32_t, const void*, const void*, const void*, int32_t, int32_t, int32_t,
                                     int32_t, GridInfo*, const void*, uint32_t, uint32_t, int32_t, int32_t);
    using FreeHyouAllFn = void (*)(HyouResultSet);
    using FreeGridFn = void (*)(GridInfo*);
    plat::HMODULE lib = plat::LoadLibraryA(TABLEOCR_TEST_LIBRARY);
    if (!lib) {
        ADD_FAILURE() << "cannot load " << TABLEOCR_TEST_LIBRARY;
        return CellScore{};
    }
    const auto tableMain = reinterpret_cast<TableMainFn>(plat::GetProcAddress(lib, "TableMain"));
    const auto tableMain2 = reinterpret_cast<TableMain2Fn>(plat::GetProcAddress(lib, "TableMain2"));
    const auto freeAll = reinterpret_cast<FreeHyouAllFn>(plat::GetProcAddress(lib, "FreeHYOUALL"));
    const auto freeGrid = reinterpret_cast<FreeGridFn>(plat::GetProcAddress(lib, "FreeGrid"));
    const int dpi = p.page.style.dpi, m = dpi / 30;
    const CutOut cut = region      ? CutRegion(PageBits(p.page), region[0], region[1], region[2], region[3])
                       : wholePage ? CutRegion(PageBits(p.page), 0, 0, p.page.w - 1, p.page.h - 1)
                                 : CutRegion(PageBits(p.page), static_cast<int>(p.x0) - m, static_cast<int>(p.y0) - m,
                                             static_cast<int>(p.x1) + m, static_cast<int>(p.y1) + m);
    std::vector<uint8_t> working = cut.bits.px;
    HyouResultSet set{};
    GridInfo grid{};
    if (second) {
        const std::vector<uint8_t> dib = p.depth > 1 ? PageDib(p.page, p.depth) : std::vector<uint8_t>();
        const void* colour = dib.empty() ? nullptr : dib.data();
        EXPECT_EQ(tableMain2(cut.bits.px.data(), working.data(), cut.bits.w, cut.bits.h, cut.bits.w, dpi, &set, 1,
                             colour, colour, nullptr, 0, 0, 0, 3, &grid, colour,
                             static_cast<uint32_t>(cut.x0 | cut.y0 << 16), static_cast<uint32_t>(cut.x1 | cut.y1 << 16),
                             cut.dx, cut.dy),
                  0);
    } else {
        EXPECT_EQ(tableMain(cut.bits.px.data(), working.data(), cut.bits.w, cut.bits.h, cut.bits.w, dpi, &set, 1,
                            nullptr, nullptr, nullptr, 0, 0, 0, 1),
                  0);
    }
    std::vector<FormCell> found;
    for (int t = 0; t < set.tableCount; ++t) {
        const std::vector<FormCell> cells = ResultCells(set.tables[t], t, cut.dx, cut.dy, dpi, second);
        found.insert(found.end(), cells.begin(), cells.end());
    }
    freeAll(set);
    freeGrid(&grid);
    plat::FreeLibrary(lib);
    return ScoreCells(p.truth, found, 2.0);
}

// Each page's cells through TableMain: at most `misses` truth cells missed
// and at most as many cells found beyond the truth; on the whole page where
// wholePage is set.
struct ExpectedPage {
    FormKind kind;
    unsigned seed;
    int misses;
    bool wholePage = false;
};

void ExpectCellsOnTheirRules(const std::vector<ExpectedPage>& pages) {
    for (const ExpectedPage& c : pages) {
        const FormSetPage p = MakeFormSetPage(c.kind, c.seed);
        const CellScore s = TableMainScore(p, false, c.wholePage);
        const std::string page =
            std::string(FormKindName(c.kind)) + " " + std::to_string(c.seed) + " at " + std::to_string(p.page.style.dpi);
        EXPECT_GE(s.matched, s.truth - c.misses) << page;
        EXPECT_LE(s.found, s.truth + c.misses) << page;
    }
}

TEST(FormSet, ALibraryTablesCellsAreNumberedByTheirLines) {
    // Skewed pages, every cell found in its place. Diagonal 2003 (-0.49
    // degree): the diagonal rules among the row lines, read for the table's
    // skew, turned every cell rows off. Nested 2003 (0.57 degree, the
    // sub-table not found by this call): a column rule broken at the merged
    // host cell, each piece read out along its own slope to the middle of
    // the table, came apart into two columns.
    const struct {
        FormKind kind;
        unsigned seed;
    } pages[] = {{FormKind::Diagonal, 2003}, {FormKind::Nested, 2003}, {FormKind::Merged, 2003},
                 {FormKind::Dotted, 2006}};
    for (const auto& c : pages) {
        SCOPED_TRACE(std::string(FormKindName(c.kind)) + " " + std::to_string(c.seed));
        const FormSetPage p = MakeFormSetPage(c.kind, c.seed);
        const CellScore s = TableMainScore(p);
        // One call gives a nested page's outer table alone (its four sub-table
        // cells are the engine's second pass): at least the outer cells.
        EXPECT_GE(s.boxes, c.kind == FormKind::Nested ? s.truth - 4 : s.truth);
        EXPECT_EQ(s.matched, s.boxes);
    }
}

TEST(FormSet, RoundedCornersDoubleAndThickRulesGiveEveryCellOnceOnItsRules) {
    // Skewed forms at both resolutions. Rounded frames: the end traces of
    // the frame lines follow the corner arcs, which put the lines' ends on
    // the arcs, inside the frame, and the cells along the frame off by up to
    // the arc's size (on rounded 16, at 200 dpi, the traces reach the far
    // ends of the arcs and no arc is accepted). Double rules: the lines lay
    // on one of the two strokes (a stroke's offset from the pair's middle),
    // and on a skewed page a partly hollow rule came back twice, its cells
    // too. Thick rules: an end trace that steps along the edge of a thick
    // rule ends rows off its middle.
    ExpectCellsOnTheirRules({{FormKind::Rounded, 1, 0},
                             {FormKind::Rounded, 6, 0},
                             {FormKind::Rounded, 16, 1},
                             {FormKind::Double, 2, 0},
                             {FormKind::Double, 17, 0},
                             {FormKind::Double, 24, 0},
                             {FormKind::Thick, 19, 0}});
}

TEST(FormSet, DottedRulesOnATurnedPageGiveEveryCellOnItsRules) {
    // Dotted 2885 (-0.9 degree): a cell ending a few columns into the next
    // piece of a dotted row took that piece's far rows, two rows beyond the
    // dots it covers. Dotted 2085 and 2635 (-0.94, 0.97 degree): the dots
    // are not on the noise-free page, so a dotted frame's corner read as a
    // white gap and passed as rounded, and the corner trace cut the frame
    // lines' ends (2635 lost 12 cells once the cells' sides sat on the dots).
    ExpectCellsOnTheirRules({{FormKind::Dotted, 2885, 0}, {FormKind::Dotted, 2085, 0}, {FormKind::Dotted, 2635, 0}});
}

TEST(FormSet, AThickRuleBrokenAtACrossingComesBackAsOneLine) {
    // Skewed thick forms at 300 dpi: the chain of runs of a 16 pixel rule
    // breaks at a crossing, the end traces take both pieces along the whole
    // rule, and the merge compared a piece's box bottom (the low end of the
    // skewed piece) with the other's run at the far end: two overlapping
    // lines, and a row of cells twice.
    ExpectCellsOnTheirRules({{FormKind::Thick, 1, 2}, {FormKind::Thick, 31, 1}});
}

TEST(FormSet, LineEndsTakeTheirRulesMiddleNotAWordsOrAnArcsTail) {
    // The end check reads the thinnest black across a line's box inward of
    // its end. Merged 60: a column line runs on into a merged cell's word,
    // whose stroke cut at the box edge was the thinnest place, three columns
    // off the rule (two cells lost). Rounded 53: the tail of a corner arc
    // leaving the box gave the frame lines' ends.
    ExpectCellsOnTheirRules({{FormKind::Merged, 60, 1}, {FormKind::Rounded, 53, 2}});
}

TEST(FormSet, AWordOnItsCellsBottomRuleDoesNotSplitTheCell) {
    // Words stand on their cell's bottom rule in every other cell. The top
    // of a word is a short line of its own; the arc traces from its ends ran
    // down the word onto the rule and along it to the column lines, were
    // taken for rounded corners, and the word's top became a rule across
    // the cell: the cell came back as two. Both resolutions, three kinds.
    ExpectCellsOnTheirRules({{FormKind::Thick, 3, 0},
                             {FormKind::Double, 6, 0},
                             {FormKind::Merged, 48, 0},
                             {FormKind::Touching, 11, 0}});
}

TEST(FormSet, AMergedCellIsNotSplitByTheColumnLineBelowIt) {
    // A column line ends on the rule under a merged cell, and a word stands
    // on that rule beside the line's end. The arc trace from the line's end
    // ran up through the word and out of the rule; taken for a rounded
    // corner, it moved the end into the merged cell, where a second trace
    // crossed the cell to the frame: the merged cell came back as two.
    ExpectCellsOnTheirRules({{FormKind::Merged, 6, 0},
                             {FormKind::Merged, 8, 0},
                             {FormKind::Merged, 17, 0},
                             {FormKind::Merged, 31, 0}});
}

TEST(FormSet, ALineEndPastAFrameLineTakesItsRulesMiddleNotAStrokesTip) {
    // The end trace of a row line stops past the frame line it crosses, on
    // the tip of one stroke; the end check took that tip, the thinnest black
    // across the line's box, for the rule's middle. A double rule's end came
    // out on its one stroke, a row off the pair's middle, and the cells
    // along that end 2-3 pixels off. Skewed pages at both resolutions.
    ExpectCellsOnTheirRules({{FormKind::Double, 19, 0},
                             {FormKind::Double, 18, 0},
                             {FormKind::Double, 40, 0},
                             {FormKind::Thick, 36, 0}});
}

TEST(FormSet, TheEndsOfASkewedDoubleRuleLieOnThePairsMiddle) {
    // A double rule's end takes the pair's middle read at a place up to a
    // stretch inward of the end; on a skewed page that place's middle lies
    // the skew's step off the end's, a row at 300 dpi, and the cells along
    // the end came out 2-3 pixels off (double 7: 15 of 27 cells).
    ExpectCellsOnTheirRules({{FormKind::Double, 7, 0},
                             {FormKind::Double, 11, 0},
                             {FormKind::Double, 21, 0},
                             {FormKind::Thick, 35, 0}});
}

TEST(FormSet, ATableWithoutAnOuterFrameKeepsItsOuterColumns) {
    // Skewed forms whose rows and columns are ruled but not their frame, at
    // both resolutions. Cells were built only between two column lines, so
    // the outer columns were lost; the borders closed at the rows' ends
    // give them back. They slant with the rows' ends (a border at the
    // column of the ends' mean missed the top and bottom rows by the skew),
    // a rule that comes back short of the others (frameless 30) is left out
    // of their fit, and they come after the rounded-corner completion, which
    // traced arcs from their ends, where nothing is drawn (frameless 21 lost 3 cells).
    // At 200 dpi the left border's middle lies on the rows' first labelling
    // pixel and the right one's a pixel inside the rows' last: a pixel
    // inside on the left put the first column's left side 1 to 2 pixels
    // inside the drawn ends, past 2 on skewed pages, and on the last one
    // the right side as far outside (frameless 2 and 12 with both: 16 of 24
    // and 32 of 40 cells; frameless 10 with the right one alone: 16 of 20).
    ExpectCellsOnTheirRules({{FormKind::Frameless, 2, 0},
                             {FormKind::Frameless, 3, 0},
                             {FormKind::Frameless, 10, 0},
                             {FormKind::Frameless, 12, 0},
                             {FormKind::Frameless, 21, 0},
                             {FormKind::Frameless, 30, 1},
                             {FormKind::Frameless, 168, 0},
                             {FormKind::Frameless, 142, 0}});
}

TEST(FormSet, AFramelessTablesFirstRuleKeepsItsRowUnderAWordsShortLine) {
    // Words stand on the first rule of a frameless table in the open row
    // above it, and the tops of one word's letters give a short line over
    // the rule. The walk paired that line with the second rule within its
    // own few columns, where no column line crosses, and dropped the first
    // rule as a line inside the band: the first row was lost (frameless
    // 8016 and 8516 at 200 dpi, 8161 and 8723 at 300, 20 of 24, 28 of 32,
    // 20 of 24 and 30 of 36 cells). Frameless 4967 (300 dpi) has two such
    // lines above the rule; the second rule, left marked by the first empty
    // band, would close no band with the first rule (35 of 40).
    ExpectCellsOnTheirRules({{FormKind::Frameless, 8016, 0},
                             {FormKind::Frameless, 8516, 0},
                             {FormKind::Frameless, 8161, 0},
                             {FormKind::Frameless, 8723, 0},
                             {FormKind::Frameless, 4967, 0}});
}

TEST(FormSet, AFramelessTablesLeftBorderLiesOnTheRowsEndsAt300Dpi) {
    // Skewed frameless forms at 300 dpi. The left border took the rounded
    // fit of the rows' ends plus a labelling pixel: the first column's left
    // side lay a page pixel inside the drawn ends on average, and more than
    // two where the fit's fraction rounded up (frameless 2375, 2537, 2689
    // and 11457: 16 of 24, 31 of 35, 35 of 40 and 28 of 30 cells). It now
    // takes the fit plus half a labelling pixel, rounded.
    ExpectCellsOnTheirRules({{FormKind::Frameless, 2375, 0},
                             {FormKind::Frameless, 2537, 0},
                             {FormKind::Frameless, 2689, 0},
                             {FormKind::Frameless, 11457, 0}});
}

TEST(FormSet, AFramelessTablesBordersAreReadOnThePageAtItsOwnResolution) {
    // Skewed frameless forms. The borders were fitted to the rows' ends
    // read in labelling pixels, two page pixels each: a side lay up to 2.5
    // page pixels off the drawn one where the fit's fraction fell badly, at
    // 300 dpi the first column's sides of the top rows outside and the
    // bottom one's inside, numbered as two columns (frameless 5721 and 9373:
    // 20 of 25 and 11 of 15 cells), at 200 dpi a left side outside (2284,
    // 3092: 19 of 20, 8 of 9) or a right one inside (2682: 11 of 12). The
    // ends are now read on the page itself. Frameless 18402 (200 dpi, one
    // bit) has specks of scan noise a few pixels beside two rules' ends:
    // read as those rules' ends they pulled the left border 4 pixels out
    // at the bottom rows (21 of 25); a speck is not read as an end.
    ExpectCellsOnTheirRules({{FormKind::Frameless, 5721, 0},
                             {FormKind::Frameless, 9373, 0},
                             {FormKind::Frameless, 2284, 0},
                             {FormKind::Frameless, 3092, 0},
                             {FormKind::Frameless, 2682, 0},
                             {FormKind::Frameless, 18402, 0}});
}

TEST(FormSet, AFramelessTablesBorderKeepsItsEndsWhereAWordStandsOnTheLastRulesEnd) {
    // Skewed frameless forms with a word standing on an end of the first or
    // last row rule: that rule's line stops short of the border, the corner
    // read as rounded, and the border's end was pulled back by the corner
    // size with its column kept, so the border leaned more than the rows'
    // ends and the cells at that end lay 2.1 pixels off (frameless 14998,
    // 3116, 6774 at 200 dpi, 15749, 17591 at 300: one cell each). A border
    // has no rule under it, and no arc to be pulled back from.
    ExpectCellsOnTheirRules({{FormKind::Frameless, 14998, 0},
                             {FormKind::Frameless, 3116, 0},
                             {FormKind::Frameless, 6774, 0},
                             {FormKind::Frameless, 15749, 0},
                             {FormKind::Frameless, 17591, 0}});
}

TEST(FormSet, AThickRulesEndPastAFrameLineTakesItsMiddleNotTheTip) {
    // Skewed thick forms at 300 dpi: a row line's end trace runs on past
    // the frame line it crosses onto a tip one row high, and the rule runs
    // out of the line's box, so that most places of the end check are cut.
    // The tip was the thinnest place and the end kept its row, a row or two
    // off the rule's middle: the cells along that end 2-4 pixels off.
    ExpectCellsOnTheirRules({{FormKind::Thick, 43, 0},
                             {FormKind::Thick, 125, 0},
                             {FormKind::Thick, 141, 0},
                             {FormKind::Thick, 181, 0}});
}

TEST(FormSet, AThickRulesEndARowOffItsCarriedMiddleTakesTheMiddle) {
    // Skewed thick forms at 300 dpi: the end trace rides an edge of a rule
    // four rows thick and ends a row off its middle carried to the end
    // along the rule's slope; one row was left alone as the skew's step,
    // and the cells along that end came out 2-3 pixels off. Thick 39: the
    // place read at the end is cut by the line's box and reads three rows.
    ExpectCellsOnTheirRules({{FormKind::Thick, 13, 0},
                             {FormKind::Thick, 39, 0},
                             {FormKind::Thick, 49, 0},
                             {FormKind::Thick, 105, 0},
                             {FormKind::Thick, 129, 0}});
}

TEST(FormSet, TheCarriedEndsOfThickAndDoubleRulesLieOnTheirMiddles) {
    // Skewed pages. A double or thick rule's end taken from one row off its
    // middle carried along the rule took the nearest row, a quarter of a row
    // below where every other line's middle lies on average, and the sides
    // along that end read 2.1 to 2.5 pixels off (double 123 and 175 at 300
    // dpi: 22 of 30 and 39 of 50 cells). At 200 dpi a thick rule covers three
    // labelling rows, and its end riding one edge, a row off the carried
    // middle, was left there (thick 186, 112 and 20: 35 of 40, 36 of 40 and
    // 23 of 25).
    ExpectCellsOnTheirRules({{FormKind::Double, 123, 0},
                             {FormKind::Double, 175, 0},
                             {FormKind::Thick, 186, 0},
                             {FormKind::Thick, 112, 0},
                             {FormKind::Thick, 20, 0}});
}

TEST(FormSet, AWordOnADoubleRulesEndLeavesTheEndOnThePair) {
    // A skewed double form at 200 dpi (double 2090, 0.97 degree) whose row
    // rule holds a word standing on it from the frame inward over the whole
    // stretch the end check reads: every place there read the pair with the
    // word's letters, ten rows against three at the other end, and the end
    // took a middle four rows high; the rule ran off its pair across the
    // table, its cells lost in the first three columns (39 of 45). With the
    // middle read past the word, the end trace, which had started on the
    // word's row and stopped short of the frame, follows the rule again:
    // short, the first column's two cells came back as one (43 of 45).
    ExpectCellsOnTheirRules({{FormKind::Double, 2090, 0}});
}

TEST(FormSet, AWordOfLargeLettersOnAThinRowRuleLeavesTheRuleToTheFrame) {
    // A rounded form at 200 dpi in 1 bit (rounded 7050): a word of large
    // letters stands on a thin row rule in the first column, from a few
    // pixels right of the frame line. The rule's first runs were the
    // letters' tops, ten labelling rows above it, the line started on them
    // and its end trace stopped where they did, seven columns inside the
    // frame. The end check moved the end down onto the rule, but the line
    // still began inside the first column, whose band found no rule
    // spanning it: its two cells came back as one (19 of 21).
    ExpectCellsOnTheirRules({{FormKind::Rounded, 7050, 0}});
}

TEST(FormSet, ARulesPieceCarriedPastAWordTakesTheFarEndFromTheLineOnTheRule) {
    // A skewed double form at 300 dpi (double 3521, 0.71 degree): a word
    // standing on a row rule's upper stroke chains the rule into a line
    // that starts on the word, and the rule's piece left of the word is a
    // line of its own that the end trace carried, within the piece's rows,
    // to the rule's far end, riding their edge there. The merge joined the
    // two, both reaching that end, and kept the piece's row: the rule ran
    // two and a half rows high at its right end (23 of 27 cells).
    ExpectCellsOnTheirRules({{FormKind::Double, 3521, 0}});
}

TEST(FormSet, ARulesPieceBesideAWordFarFromTheFrameJoinsTheLineOnTheWord) {
    // Skewed pages at 200 dpi, a word standing on a row rule more than the
    // merge's tolerance right of the frame: the rule's piece left of the
    // word, carried by the end trace along the rule within its rows, and
    // the line that starts on the word were kept apart, the piece's end off
    // the rule where it rode its rows' edge. The rule came back twice with
    // a row of thin cells (thick 2176: 24 of 25, 27 found), or the piece's
    // row held and the cells along it lay 2-4 pixels off (double 2178: 17
    // of 18; solid 2258: 43 of 45; touching 2142: 31 of 32).
    ExpectCellsOnTheirRules({{FormKind::Thick, 2176, 0},
                             {FormKind::Double, 2178, 0},
                             {FormKind::Solid, 2258, 0},
                             {FormKind::Touching, 2142, 0}});
}

TEST(FormSet, ARoundedFramesEndStillOnItsArcKeepsItsRulesColumn) {
    // Skewed rounded frames at 200 dpi whose corner size, learned from the
    // arcs, is smaller than the drawn corner: the frame line's end pulled
    // back by it still lies on the arc, whose black fills the line's box
    // across, and the end took the box's middle. The left frame line came
    // out straight, two columns off the rule at one end (rounded 282 and
    // 450: 28 of 32 and 31 of 35 cells).
    ExpectCellsOnTheirRules({{FormKind::Rounded, 282, 0}, {FormKind::Rounded, 450, 0}});
}

TEST(FormSet, AThinRulesEndARowOffItsCarriedMiddleTakesTheMiddle) {
    // Skewed pages: a thin row rule's end trace ends a row off the rule's
    // middle carried to the end, one row was left alone as the skew's step,
    // and the line ran a row and more off its rule at that end: the cells of
    // the last column or two 2.0-2.6 pixels low (rounded 554 and 298 at 200
    // dpi: 16 of 20 and 20 of 24 cells; rounded 23 and 667 at 300 dpi: 58 of
    // 60 and 44 of 50; merged 256 at 200 dpi: 50 of 56). A thin column
    // line's end at the frame rule alike, the cells beside it at that row
    // 2.1 to 2.4 pixels off (rounded 2803 and 2973 at 300 dpi: 38 of 40 and
    // 32 of 36; rounded 398 at 200 dpi: 44 of 50).
    ExpectCellsOnTheirRules({{FormKind::Rounded, 554, 0},
                             {FormKind::Rounded, 298, 0},
                             {FormKind::Rounded, 23, 0},
                             {FormKind::Rounded, 667, 0},
                             {FormKind::Merged, 256, 0},
                             {FormKind::Rounded, 2803, 0},
                             {FormKind::Rounded, 2973, 0},
                             {FormKind::Rounded, 398, 0}});
}

TEST(FormSet, AShortColumnLinesEndKeepsItsRowWhereItsPlacesLieClose) {
    // Skewed merged forms at 300 dpi: a column line of one or two rows (165
    // labelling rows on 2617) is read at two places only 81 rows apart and
    // 42 in from its ends; their middles, each read to half a pixel, gave a
    // slope of two columns where the rule leans one and a fifth, and the end
    // carried along it took a middle two columns off its trace's row: the
    // cells along the line's end 2.0 to 2.7 pixels off (merged 2617 in 1
    // bit, 2801, 3503 and 3593 in colour: 29 of 31, 18 of 20, 21 of 23 and
    // 39 of 41 cells).
    ExpectCellsOnTheirRules({{FormKind::Merged, 2617, 0},
                             {FormKind::Merged, 2801, 0},
                             {FormKind::Merged, 3503, 0},
                             {FormKind::Merged, 3593, 0}});
}

TEST(FormSet, AShortColumnLineReadTurnedAtItsPlacesKeepsItsEnds) {
    // Skewed merged forms at 300 dpi in colour: a column line below a merged
    // cell (148 and 151 labelling rows) read at two places 64 and 67 rows
    // apart; the slope between them, carried to the ends, put one end's
    // middle 1.5 columns off its trace's row and the other's a column off
    // the other way, and the first end moved: the line turned, the bottom
    // row's cells beside it 2.1 to 2.2 pixels off (merged 4409: 25 of 26
    // cells, 2303: 9 of 11). On 12743 (209 rows) the places lie 125 rows
    // apart, far enough to carry, and the turn moved both ends, two columns
    // and one (12 of 14).
    ExpectCellsOnTheirRules(
        {{FormKind::Merged, 4409, 0}, {FormKind::Merged, 2303, 0}, {FormKind::Merged, 12743, 0}});
}

TEST(FormSet, ALinesEndARowOffItsNeighboursSlopeIsHeldToIt) {
    // Skewed merged forms at 300 dpi: a line lies within a labelling pixel
    // of its rule along its length, but one end was read a pixel off, its
    // slope unlike the other lines', which carry the page's skew: a row
    // rule's left end a row high where its neighbours lean 22 rows and it
    // 24 (merged 45405 in grey: the first column's cells on either side of
    // it 2.1 pixels off, 54 of 56), a column line's bottom end a column
    // right (25601 in colour: 20 of 21). Frameless 12371 (colour, 300 dpi):
    // the rows drift half a row over their length, and of the nine long
    // lines four read the drift as a row's step and five as none; the skew
    // taken as their median was none, and a row rule's left end a row below
    // its rule was left (18 of 20).
    ExpectCellsOnTheirRules(
        {{FormKind::Merged, 45405, 0}, {FormKind::Merged, 25601, 0}, {FormKind::Frameless, 12371, 0}});
}

TEST(FormSet, AWordOnARulesPieceBesideAMergedCellLeavesThePiece) {
    // Merged forms at 200 dpi: a row rule drawn over one cell beside a 2 x 2
    // merged cell, a word standing on its first columns. The letters' run
    // was stacked onto the rule's first runs (1 bit: 2238, 2796, 5838, 6588,
    // 7728), or stood on them and started the chain (4904, grey), the chain
    // was refused as slanted from that run's top, and the piece lost: the
    // two cells across it came back as one (on 4904 the cells below were
    // numbered a row up as well, 14 of 23). On 13172 (grey) the letters'
    // feet fill the row above the rule's where the rule steps, the slant
    // check's trace began on that row and climbed the letters, and the
    // piece was deleted as crooked (48 of 50). On 27480 and 16872 (1 bit)
    // the chain went on past the runs grown over the rule to the letters'
    // tops alone: refused as slanted (18 of 20), or the line's end and row
    // taken from the letters and the rule read twice (39 of 41); on 31268
    // (grey) a letters' run stacked on the rule's first run began the chain
    // (18 of 20).
    ExpectCellsOnTheirRules({{FormKind::Merged, 2238, 0},
                             {FormKind::Merged, 2796, 0},
                             {FormKind::Merged, 5838, 0},
                             {FormKind::Merged, 6588, 0},
                             {FormKind::Merged, 7728, 0},
                             {FormKind::Merged, 4904, 0},
                             {FormKind::Merged, 13172, 0},
                             {FormKind::Merged, 27480, 0},
                             {FormKind::Merged, 16872, 0},
                             {FormKind::Merged, 31268, 0}});
}

TEST(FormSet, AWordOnTheBottomRuleAtTheCornerLeavesTheRuleToTheFrame) {
    // A merged form at 200 dpi in colour (merged 32584), read on the whole
    // page as the document flow reads it: a word stands on the bottom rule
    // from a few pixels right of the frame line, the rule a labelling row
    // thick there. The first run's end trace stepped up at its last column
    // on to a letter's stem, and the line's end trace, begun afresh there,
    // went no further: the bottom rule began inside the first column, and
    // the bottom-left cell was not closed (19 of 20).
    ExpectCellsOnTheirRules({{FormKind::Merged, 32584, 0, true}});
}

TEST(FormSet, ADoubleRuleUnderAWordFillingItsGapIsChainedWhole) {
    // A double form at 300 dpi in colour: a word standing on the bottom
    // rule at its left end fills the gap between the rule's strokes there.
    // The chain of the rule's runs began on the letters' run, and the rule's
    // own runs beyond the word, both strokes, taller than the one stroke
    // beside the word, read as grown over it: the slope read over the
    // word's first columns alone refused the whole rule, and the bottom row
    // came back wrong (double 8951: 15 of 18).
    ExpectCellsOnTheirRules({{FormKind::Double, 8951, 0}});
}

TEST(FormSet, ASkewedDoubleRulesStrokesAreNoWordStandingOnIt) {
    // Double forms at 200 dpi (2250 in 1 bit, 2284 in colour): along a
    // skewed double rule the runs of both strokes step a row at a time, and
    // read as a word's runs over runs grown on the rule they left the chain
    // with most of the rule (17 and 18 runs through the engine): the rule
    // came back short and the cells across it were lost (52 and 57 of 54
    // and 60). A word's runs at a chain's end are a few band windows long.
    ExpectCellsOnTheirRules({{FormKind::Double, 2250, 0}, {FormKind::Double, 2284, 0}});
}

TEST(FormSet, AWordTouchingARoundedCornersArcLeavesTheCornerCell) {
    // The word of the bottom-left cell stands on the bottom rule and its
    // first letter touches the corner's arc, so the tops of its first
    // letters are a short line between the left frame line's end and the
    // bottom rule. The left frame line's bottom arc ran through that line
    // and was refused, the line ended rows short of the bottom rule, and the
    // bottom-left cell was not built (rounded 273 and 441 at 300 dpi, 644
    // at 200 dpi: one cell each). On rounded 4595 and 2705 (300 dpi, colour)
    // the bottom rule's end trace had followed the arc back to the frame
    // line's columns, so the rule began left of the arc's columns.
    ExpectCellsOnTheirRules({{FormKind::Rounded, 273, 0},
                             {FormKind::Rounded, 441, 0},
                             {FormKind::Rounded, 644, 0},
                             {FormKind::Rounded, 4595, 0},
                             {FormKind::Rounded, 2705, 0}});
}

TEST(FormSet, AWordAtARoundedFramesEndLeavesTheEndOnItsRule) {
    // Skewed rounded frames: a frame line's end pulled back from its corner
    // read its middle where a word widens the black across the line's box:
    // the letters beside the left frame line (its box columns wider than the
    // rule on a skewed page; rounded 3132 and 3712 at 200 dpi, the first
    // column's left sides 2.1 to 6 pixels off) and the word standing on the
    // bottom rule at the bottom-left corner (rounded 2286 at 200 dpi and
    // 3987 at 300, the bottom row's bottoms 2.5 to 7 pixels high).
    ExpectCellsOnTheirRules({{FormKind::Rounded, 3132, 0},
                             {FormKind::Rounded, 3712, 0},
                             {FormKind::Rounded, 2286, 0},
                             {FormKind::Rounded, 3987, 0}});
}

TEST(FormSet, AWordStandingOnTheBottomRuleAtARoundedCornerLeavesTheRulesEndOnIt) {
    // Skewed rounded frames at 200 dpi in 1 bit, a word standing on the
    // bottom rule from the bottom-left corner on: the letters widen every
    // place of the rule's end stretch but those on the corner's arc, and the
    // rule's left end took the arc's row, rows above the rule (rounded 47058:
    // the bottom row 8 to 13 pixels high, three cells; 47574: 3 to 5 pixels,
    // three cells).
    ExpectCellsOnTheirRules({{FormKind::Rounded, 47058, 0}, {FormKind::Rounded, 47574, 0}});
}

TEST(FormSet, ARoundedFramesEndPulledBackByAShortCornerKeepsTheRulesRow) {
    // Rounded frames at 200 dpi whose corner size, below the least arc
    // size, came from the corner cells' tests (one at a margin of a pixel):
    // the frame lines' ends pulled back by it still lay on the arcs, and the
    // arcs' rows, inside the rules, were read as the rules' middles. The top
    // rule came out 2 to 4 pixels low and the right line 4 inside (rounded
    // 4762 in colour: 31 of 45 cells; 4668 in 1 bit, the top rule's left
    // end: 22 of 24).
    ExpectCellsOnTheirRules({{FormKind::Rounded, 4762, 0}, {FormKind::Rounded, 4668, 0}});
}

TEST(FormSet, AWordOnASkewedRuleInsideTheRulesBoxDoesNotSplitTheCell) {
    // Skewed pages: the box of a skewed rule spans its rise, and the top of
    // a word standing on the rule lies inside that box, so the arc traces
    // from the word's top down onto the rule were not seen to reach another
    // row and were accepted: the word's top ran to both column lines and
    // split its cell. Both resolutions; thick rules most of all.
    ExpectCellsOnTheirRules({{FormKind::Thick, 22, 0},
                             {FormKind::Thick, 93, 0},
                             {FormKind::Double, 14, 0},
                             {FormKind::Rounded, 12, 0},
                             {FormKind::Touching, 38, 0}});
}

TEST(FormSet, AWordTouchingARuleFromAboveLeavesTheRuleOneLine) {
    // 200 dpi pages with words standing on their row rules: the chain of a
    // word's bottom runs onto the rule and along it, the rule's piece left
    // of the word is carried along the whole rule by the end trace, and the
    // two lines, rows apart at the word, were kept as two: a row of thin
    // cells between them. Touching 30 and 60 at depth 1, 28 in colour,
    // rounded 34 and shaded 18 as well.
    ExpectCellsOnTheirRules({{FormKind::Touching, 30, 0},
                             {FormKind::Touching, 60, 0},
                             {FormKind::Touching, 28, 0},
                             {FormKind::Rounded, 34, 0},
                             {FormKind::Shaded, 18, 0}});
}

TEST(FormSet, ARulesPieceStartingAtTheFrameBesideAWordsChainJoinsTheRule) {
    // 200 dpi pages with words standing on their row rules: the rule's piece
    // left of the word starts at the frame line, the line chained from the
    // word's strokes onto the rule a few columns right of it, so neither lay
    // within the other's columns and the merge kept both: a row of thin
    // cells between them. Touching 10 in colour, 96 and 132 at depth 1, 194
    // in grey, and frameless 152, which lost three cells besides.
    ExpectCellsOnTheirRules({{FormKind::Touching, 10, 0},
                             {FormKind::Touching, 96, 0},
                             {FormKind::Touching, 132, 0},
                             {FormKind::Touching, 194, 0},
                             {FormKind::Frameless, 152, 0}});
}

// Nested pages through TableMain: the one call builds no sub-table (it is
// no candidate of its own), so the outer table's cells are asked for, every
// one on its rules and nothing more.
void ExpectOuterCellsOnTheirRules(const std::vector<unsigned>& seeds) {
    for (const unsigned seed : seeds) {
        FormSetPage p = MakeFormSetPage(FormKind::Nested, seed);
        size_t inner = 0;
        for (const FormLayout& in : p.inner) inner += in.cells.size();
        // The truth lists the outer table's cells first.
        p.truth.resize(p.truth.size() - inner);
        const CellScore s = TableMainScore(p);
        EXPECT_EQ(s.matched, s.truth) << "nested " << seed << " at " << p.page.style.dpi;
        EXPECT_EQ(s.found, s.truth) << "nested " << seed << " at " << p.page.style.dpi;
    }
}

TEST(FormSet, ASubTablesLinesEndOnItsColumnLinesNotOnTheHostsWord) {
    // The host cell's word crosses the sub-table's left column line beside
    // the sub-table's row lines. The arc traces from those lines' ends
    // climbed the column line into the word and were taken for rounded
    // corners: the ends moved out to the host's rule, where the merge joined
    // a sub-table line to the outer row rule beside the host (the cells left
    // of the host came back off their rule), and corner pieces bridged by a
    // column line split the host cell. 22 and 138: the vertical twin, a
    // sub-table column line's end on its top line. 200 dpi at each depth,
    // 300 dpi in grey and colour.
    ExpectOuterCellsOnTheirRules({24, 34, 146, 22, 138, 51, 155});
}

TEST(FormSet, ASubTablesColumnLineDoesNotSplitItsHostCell) {
    // Skewed 200 dpi pages: the host's top and bottom rules have boxes that
    // span their rise across the table, and a sub-table's column line,
    // stopping a few rows inside the host, reached into both boxes within
    // the tolerance: it was taken to span the host's band, and the host cell
    // came back as two. Grey, black and white and colour pages.
    ExpectOuterCellsOnTheirRules({32, 42, 140, 198, 160, 172, 184});
}

TEST(FormSet, ARulesPieceBesideTheHostIsNotJoinedToTheSubTablesMiddleLine) {
    // The outer row rule that meets the host's side at its middle is drawn
    // in pieces beside the host, and the sub-table's middle row lies a few
    // rows off it across the host's side and the paper before the
    // sub-table. Each lay within the other's box rows (a skewed line's box
    // spans its rise), so the merge of lines that continue one another took
    // them for one rule: the piece came back with the slope between their
    // far ends, rows off its rule at the host, and the cells beside the host
    // a row of their own. 2509 and 2133 at 300 dpi in black and white and
    // grey, 2026 at 200 dpi in colour; 2274 and 2336 the vertical twin, the
    // host's column rule below it joined to the sub-table's middle column.
    ExpectOuterCellsOnTheirRules({2509, 2133, 2026, 2274, 2336});
}

TEST(FormSet, ARulesPieceCutBackAtTheHostKeepsItsSlope) {
    // The outer row rule's piece beside the host, joined in line with the
    // sub-table's middle row, is cut back at the host's side; it kept the
    // row of the far end it no longer had, the sub-table row's, and lay
    // pixels off its rule at the host. 300 dpi colour 2459 and 2297, 200 dpi
    // black and white 2142.
    ExpectOuterCellsOnTheirRules({2459, 2297, 2142});
}

TEST(FormSet, ASubTablesMiddleColumnMeetingTheHostsColumnRuleEndToEndIsNoDuplicate) {
    // 200 dpi: the sub-table's middle column line, traced on into the host's
    // bottom rule, shares a row or two with the host's column rule below the
    // host, columns off it. Taken for its duplicate and absorbed, it gave
    // the rule its top end's column: the rule came back upright, the cells
    // below the host a column of their own. Grey pages 2006 and 2474.
    ExpectOuterCellsOnTheirRules({2006, 2474});
}

TEST(FormSet, ASubTablesMiddleColumnIsNotChainedOntoTheHostsColumnRule) {
    // The sub-table's middle column stands a window's width off the host's
    // column rule above or below the host. In the band holding the
    // sub-table's frame rule and the host's side rule both runs were found,
    // touching only at a corner, and the chaining took them for one line:
    // the rule came back with the slope between the two, the cells beside
    // it a column of their own. 200 dpi grey 3602, 2708 and 2870, colour
    // 3514.
    ExpectOuterCellsOnTheirRules({3602, 2708, 2870, 3514});
}

TEST(FormSet, ARoundedFramesPulledBackEndsLieOnTheirRulesOnASkewedPage) {
    // Skewed forms at 300 dpi with rounded frame corners: a frame line's end
    // pulled back out of the corner took the rule's middle at the thinnest
    // place up to the corner size inward, which on a skewed page lies a
    // column off the end's; the corner cells came out 2.1-2.2 pixels off on
    // the frame side. Rounded 15 and 137 lose two cells that way, 161 one,
    // and merged 19 (a table also taken for rounded) one. Carried from the
    // means of the two places, each a step of the rule's half a row off it,
    // the right frame line's bottom end of rounded 43263 (skewed 0.63
    // degree) came out a column inside its rule: the bottom-right cell's
    // right side 2.1 pixels in. Rounded 3373 (0.03 degree) is the page whose
    // rule steps once, where a fit of the middles overshoots at the ends.
    ExpectCellsOnTheirRules({{FormKind::Rounded, 15, 0},
                             {FormKind::Rounded, 137, 0},
                             {FormKind::Rounded, 161, 0},
                             {FormKind::Merged, 19, 0},
                             {FormKind::Rounded, 43263, 0},
                             {FormKind::Rounded, 3373, 0}});
}

TEST(FormSet, AShortSkewedRulesEndsKeepTheirOwnMiddles) {
    // Skewed 200 dpi forms with merged cells, some of whose column lines stop
    // at a merged cell a few rows down: on such a short line the middles
    // read a stretch in from each end lay closer to each other than to the
    // ends, and the slope between them, carrying the half pixel each middle
    // is read to, moved an end a column off its rule (two cells off on each
    // page). Grey, grey and black and white pages.
    ExpectCellsOnTheirRules({{FormKind::Merged, 86, 0}, {FormKind::Merged, 98, 0}, {FormKind::Merged, 186, 0}});
}

TEST(FormSet, TableMainGivesADottedOrDashedGridsCellsOnTheirRules) {
    // Every rule drawn in dots or dashes, a word standing on its cell's
    // bottom rule in every other column. Once its dots are erased the grid
    // left no component large enough for a table candidate, so there was no
    // table at all; the rules' chains broke at each word and crossing, and
    // a dotted line's rows were read off its ends, up to half the skew's
    // drop off the rule. Both resolutions, from almost no skew to nearly a
    // degree.
    ExpectCellsOnTheirRules({{FormKind::Dotted, 24, 0},
                             {FormKind::Dotted, 1, 0},
                             {FormKind::Dotted, 7, 0},
                             {FormKind::Dashed, 38, 0},
                             {FormKind::Dashed, 2, 0},
                             {FormKind::Dashed, 13, 0}});
}

TEST(FormSet, ADottedRulesEndsAtACornerKeepTheirRowsFromItsDots) {
    // The corner preparation reads a rule's middle near each end it handles;
    // near a dotted rule's end the black is the crossing rule's dot or a
    // word, and a column line's end came out columns off its rule.
    ExpectCellsOnTheirRules({{FormKind::Dotted, 181, 0}, {FormKind::Dashed, 68, 0}, {FormKind::Dashed, 30, 0}});
}

TEST(FormSet, AColumnRuleSplitAtACrossingDotStaysOneRule) {
    // A column's chain of dots took the crossing rule's dot, a pixel or two
    // off the column, and the column went on as a second chain from that
    // row: the two pieces overlap there by a dot, and the overlap filter
    // dropped both as overlapping lines (a whole column and its cells lost).
    ExpectCellsOnTheirRules({{FormKind::Dotted, 121, 0}, {FormKind::Dotted, 73, 0}});
}

TEST(FormSet, ASpeckOnADashedRuleDoesNotCutItsEnd) {
    // A speck touching a rule's dash from below and reaching back over it
    // ended the rule's run of dots, and the rest, shorter than the least
    // count, was dropped: the top frame rule stopped a column short and the
    // last column's cells were lost (dashed 126 and 174, 200 dpi), or a
    // frame rule ended short and the corner cells with it (dashed 37, 300
    // dpi; dotted 126, 200 dpi).
    ExpectCellsOnTheirRules({{FormKind::Dashed, 126, 0},
                             {FormKind::Dashed, 174, 0},
                             {FormKind::Dashed, 37, 0},
                             {FormKind::Dotted, 126, 0}});
}

TEST(FormSet, AColumnRuleGoesOnPastACrossingDash) {
    // Where a row rule crosses a dashed column, the crossing piece is wider
    // than the column's dashes, its left edge 2 pixels left of the column;
    // the column's next dashes, a pixel right on the skewed page, were off
    // that edge. The column's chain jumped to a later crossing and its
    // skipped dashes made a second line over it: the overlap filter dropped
    // both, and the cells on either side ran together (dashed 50 and 98,
    // 200 dpi: twelve and six cells). Seed 98 still loses a corner cell.
    ExpectCellsOnTheirRules({{FormKind::Dashed, 50, 0}, {FormKind::Dashed, 98, 1}});
}

TEST(FormSet, ADashedRowRuleReachesTheFrameAtACorner) {
    // At a corner the frame column's last dash and the row rule's join into
    // one piece that is neither line's dot: the column ends a dash short of
    // the row, or the piece spans it, and the row's walk from its last piece
    // over the word standing on it did not count the column as reached. The
    // row ended at the last inner column and the corner cell was lost.
    ExpectCellsOnTheirRules({{FormKind::Dashed, 24, 0},
                             {FormKind::Dashed, 31, 0},
                             {FormKind::Dashed, 61, 0},
                             {FormKind::Dashed, 181, 0}});
}

TEST(FormSet, ASkewedDashedBottomRuleReachesTheFramePastTheLastCellsWord) {
    // The last cell's word stands on the bottom rule, and the rule's dashes
    // past it, too few to chain, are walked over to the frame column. On a
    // skewed page those last dashes lie a row or two beyond the candidate's
    // box, which ends at the rule's pieces: they were not
    // among the walk's labels, the rule ended at the last inner column and
    // the corner cell was lost. Both resolutions, every depth's page.
    ExpectCellsOnTheirRules({{FormKind::Dashed, 3089, 0},
                             {FormKind::Dashed, 2083, 0},
                             {FormKind::Dashed, 2164, 0},
                             {FormKind::Dashed, 2037, 0},
                             {FormKind::Dashed, 3096, 0}});
}

TEST(FormSet, ADashedColumnBrokenBesideACrossingRowReachesTheRowFromBothSides) {
    // Dashed 2041 (300 dpi, 0.47 degree) in the region the document flow
    // hands over for its table block: at the half resolution the library
    // labels, a word's stroke touching the column and the crossing row's
    // dash join the column's dashes on either side of the row into pieces
    // too tall for dots. The column's chain ended more than a gap above the
    // row and began again below it, both pieces were cut back to the rows
    // they reach, and the cells on either side of the column ran together
    // in two rows. The region of the drawn table and its margin labels the
    // rows at the other parity, where the chain holds.
    const FormSetPage p = MakeFormSetPage(FormKind::Dashed, 2041);
    const int region[] = {200, 251, 1847, 1535};
    const CellScore s = TableMainScore(p, false, false, region);
    EXPECT_EQ(s.matched, s.truth);
    EXPECT_EQ(s.found, s.truth);
}

TEST(FormSet, ARowRuleBrokenByWordsKeepsTheSkewOfTheTable) {
    // Words standing on a dotted or dashed row rule break it into pieces,
    // and a short last piece's own fit took its rows' single step for the
    // skew: carried to the rule's walked end past the words, the row lay 2
    // to 3 pixels under the rule there and the cells along it were lost
    // (dashed 505 and 541, dotted 19, at 300 dpi: 12 cells each; dotted 659:
    // 9).
    ExpectCellsOnTheirRules({{FormKind::Dashed, 505, 0},
                             {FormKind::Dashed, 541, 0},
                             {FormKind::Dotted, 19, 0},
                             {FormKind::Dotted, 659, 0}});
}

TEST(FormSet, ADottedGridKeepsItsFrameAndItsColumnsPastTheWordsOnItsRules) {
    // Dotted 552 and dashed 568 (200 dpi): the strokes of the first column's
    // words, chained into five dots reaching a sixth of the frame rule beside
    // them, dropped the rule with them (16 and 10 cells lost). Dashed 568
    // again: its row rules broken by words in the same two columns on every
    // row, the columns on either side made grids of their own, and only one
    // of them was read (20 cells lost).
    ExpectCellsOnTheirRules({{FormKind::Dotted, 552, 0}, {FormKind::Dashed, 568, 0}});
}

TEST(FormSet, ADashedColumnReachesTheFrameRuleItStopsADashShortOf) {
    // At the bottom frame rule a dashed column's last dash and the rule's
    // join into one piece that is neither line's dot, and the column ended a
    // dash short of the rule: the cells along the bottom stayed open (dashed
    // 651: three cells, 515: four, at 300 dpi).
    ExpectCellsOnTheirRules({{FormKind::Dashed, 651, 0}, {FormKind::Dashed, 515, 0}});
}

TEST(FormSet, ARowRuleWalkedToTheBoxSideReachesTheFrameColumn) {
    // The walk along a row stopped as soon as a label (the corner's joined
    // piece) carried it to the candidate's side, before it looked at the
    // frame column it had passed: the row rules ended at the first inner
    // column and the first column's cells ran together (dashed 163, 300
    // dpi: four cells).
    ExpectCellsOnTheirRules({{FormKind::Dashed, 163, 0}, {FormKind::Dashed, 85, 0}});
}

}  // namespace

namespace {

TEST(FormSet, TableMain2FindsADottedOrDashedGridOnItsRulesInItsOwnMode) {
    // TableMain2's own ruled-line path (mode 3) chains the dots into lines
    // and builds the cells from them. Its dotted lines are straight records
    // along the page's axes, so the pages are ones of almost no skew (under
    // a tenth of a degree), in each depth, with empty cells (a word standing
    // on a rule splits its chain of dots). Dotted 41 is at 300 dpi, the
    // others at 200.
    struct Case {
        FormKind kind;
        unsigned seed;
    };
    for (const Case& c : {Case{FormKind::Dotted, 60}, Case{FormKind::Dotted, 32}, Case{FormKind::Dotted, 41},
                          Case{FormKind::Dashed, 38}, Case{FormKind::Dashed, 58}}) {
        const FormSetPage p = MakeFormSetPage(c.kind, c.seed, 0, 0, false);
        const CellScore s = TableMainScore(p, true);
        const std::string page = std::string(FormKindName(c.kind)) + " " + std::to_string(c.seed) + " at " +
                                 std::to_string(p.page.style.dpi) + " dpi, depth " + std::to_string(p.depth);
        EXPECT_EQ(s.matched, s.truth) << page;
        EXPECT_EQ(s.found, s.truth) << page;
    }
}

TEST(FormSet, TableMain2NumbersATurnedGridsCellsInItsOwnMode) {
    // Solid 2007 at 300 dpi in black and white, turned about half a degree,
    // worked at 150 dpi: each row rule's candidate is cut at the middle
    // column and its halves, measured apart, meet two work rows apart. They
    // are merged into one row line; as two, the halves on either side of
    // the middle column gave each row twice and no cell its drawn row
    // (none of the 25 boxes within 2 pixels was numbered as drawn).
    const FormSetPage p = MakeFormSetPage(FormKind::Solid, 2007, 0, 1);
    ASSERT_EQ(p.page.style.dpi, 300);
    const CellScore s = TableMainScore(p, true);
    EXPECT_EQ(s.found, s.truth);
    EXPECT_GE(s.matched, 25);
}

}  // namespace

namespace {

// The middle of the drawn rule crossing column `along` (a row rule) or row
// `along` (a column rule) nearest `at`: the mean of its black run, or -1.
double DrawnMiddle(const Bitmap& bits, bool horizontal, int along, double at) {
    for (int d = 0; d <= 4; ++d)
        for (const int start : {static_cast<int>(at) - d, static_cast<int>(at) + 1 + d}) {
            const auto black = [&](int v) { return horizontal ? bits.Get(along, v) : bits.Get(v, along); };
            if (!black(start)) continue;
            int a = start, b = start;
            while (black(a - 1)) --a;
            while (black(b + 1)) ++b;
            return (a + b) / 2.0;
        }
    return -1;
}

using TableMainFn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*, int32_t,
                                const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t);
using FreeHyouAllFn = void (*)(HyouResultSet);

TEST(FormSet, TheCellsSidesAt200DpiLieOnTheirRulesMiddles) {
    // Two-pixel rules at 200 dpi, rows and columns a pixel apart in parity,
    // straight and skewed. The library labels the page at half its
    // resolution as it does at 300 dpi; its lines read as page pixels put
    // every other rule's side a pixel and a quarter above or left of the
    // rule's middle (three quarters on average), which took the dashed
    // grids' cells past 2 pixels on their rules read a pixel off.
    for (const double skew : {0.0, 0.4}) {
        const FormLayout grid = RegularGrid(3, 6, 301, 300, 401, 101);
        PageStyle style;
        style.dpi = 200;
        style.skewDegrees = skew;
        const FormPage page = RenderForm(grid, style);
        const Bitmap bits = PageBits(page);
        const int m = style.dpi / 30;
        const CutOut cut =
            CutRegion(bits, grid.xs.front() - m, grid.ys.front() - m, grid.xs.back() + m, grid.ys.back() + m);
        std::vector<uint8_t> working = cut.bits.px;
        plat::HMODULE lib = plat::LoadLibraryA(TABLEOCR_TEST_LIBRARY);
        ASSERT_TRUE(lib) << "cannot load " << TABLEOCR_TEST_LIBRARY;
        const auto tableMain = reinterpret_cast<TableMainFn>(plat::GetProcAddress(lib, "TableMain"));
        const auto freeAll = reinterpret_cast<FreeHyouAllFn>(plat::GetProcAddress(lib, "FreeHYOUALL"));
        HyouResultSet set{};
        EXPECT_EQ(tableMain(cut.bits.px.data(), working.data(), cut.bits.w, cut.bits.h, cut.bits.w, style.dpi, &set, 1,
                            nullptr, nullptr, nullptr, 0, 0, 0, 1),
                  0);
        std::vector<FormCell> cells;
        for (int t = 0; t < set.tableCount; ++t) {
            const std::vector<FormCell> c = ResultCells(set.tables[t], t, cut.dx, cut.dy, style.dpi);
            cells.insert(cells.end(), c.begin(), c.end());
        }
        freeAll(set);
        plat::FreeLibrary(lib);
        EXPECT_EQ(cells.size(), grid.cells.size()) << "skew " << skew;
        double sum = 0;
        int sides = 0;
        for (const FormCell& c : cells) {
            const int mx = static_cast<int>(std::lround((c.x0 + c.x1) / 2));
            const int my = static_cast<int>(std::lround((c.y0 + c.y1) / 2));
            const double found[4] = {c.x0, c.y0, c.x1, c.y1};
            for (int k = 0; k < 4; ++k) {
                const bool row = k % 2 == 1;
                const double drawn = DrawnMiddle(bits, row, row ? mx : my, found[k]);
                ASSERT_GE(drawn, 0) << "no rule near side " << k << " of the cell at " << c.x0 << "," << c.y0;
                // On the skewed page the drawn rule steps a row at a time
                // and its line runs straight: only the mean is held there.
                if (skew == 0) {
                    EXPECT_LE(std::fabs(found[k] - drawn), 0.5 + 1e-9)
                        << "side " << k << " of the cell at " << c.x0 << "," << c.y0 << ": " << found[k]
                        << " for the rule's middle " << drawn;
                }
                sum += found[k] - drawn, ++sides;
            }
        }
        ASSERT_GT(sides, 0);
        EXPECT_LE(std::fabs(sum / sides), 0.25) << "skew " << skew << ": mean offset " << sum / sides;
    }
}

// A scan's DIB kept in a file and read back as the comparison measures a
// scanned page: a 1-bit DIB whichever palette entry is the black one (the
// row's padding bits left out), and a grey page's DIB as its ink.
TEST(FormSet, AScansDibIsReadBackAsItsOneBitPage) {
    const auto oneBit = [](bool blackFirst) {
        // 10 x 2, bottom-up: the top row dark at 0 and 9, the bottom one at 4.
        std::vector<uint8_t> dib(40 + 8 + 2 * 4, 0);
        const int32_t head[] = {40, 10, 2};
        std::memcpy(dib.data(), head, sizeof head);
        dib[12] = 1, dib[14] = 1;
        std::memset(dib.data() + (blackFirst ? 44 : 40), 0xFF, 3);
        const uint8_t top[2] = {0x80, 0x40}, bottom[2] = {0x08, 0x00};
        // The bits past the tenth pixel of each row black.
        for (int b = 0; b < 2; ++b) {
            const uint8_t pad = b == 1 ? 0x3F : 0;
            dib[48 + b] = static_cast<uint8_t>(blackFirst ? ~(bottom[b] | pad) : bottom[b] | pad);
            dib[52 + b] = static_cast<uint8_t>(blackFirst ? ~(top[b] | pad) : top[b] | pad);
        }
        return dib;
    };
    for (const bool blackFirst : {false, true}) {
        SCOPED_TRACE(blackFirst ? "palette black, white" : "palette white, black");
        const Bitmap b = DibBits(oneBit(blackFirst));
        ASSERT_EQ(b.w, 10);
        ASSERT_EQ(b.h, 2);
        std::string rows;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 10; ++x) rows += b.Get(x, y) ? '#' : '.';
        EXPECT_EQ(rows, "#........#....#.....");
        EXPECT_EQ(b.Black(), 3);
    }
    const FormSetPage grey = MakeFormSetPage(FormKind::Solid, 2001, 300, 8);
    const std::string path = plat::test::MakeTempDir("dib") + "/solid.bmp";
    ASSERT_TRUE(WriteDibFile(path, PageDib(grey.page, 8)));
    std::vector<uint8_t> dib;
    ASSERT_TRUE(ReadDibFile(path, &dib));
    EXPECT_EQ(DibBits(dib).px, PageBits(grey.page).px);
}

// A page's truth on its scan: the scanner's pixel i shows the picture's
// pixel i w / W rounded down, so each drawn pixel's first place on a scan a
// few pixels larger (a 200 dpi window) is where ScanPlace puts it, and the
// truth text keeps every cell, its numbering, and its sides so moved.
TEST(FormSet, ATruthFollowsItsPageOntoAScanOfAFewPixelsMore) {
    for (const auto& [w, W] : {std::pair<int, int>{1653, 1656}, {2338, 2339}, {3508, 3507}, {2480, 2480}}) {
        int wrong = 0;
        for (int r = 0, X = 0; r < std::min(w, W); ++r) {
            while (static_cast<int64_t>(X) * w / W < r) ++X;
            wrong += ScanPlace(r, w, W) != X;
        }
        EXPECT_EQ(wrong, 0) << w << " to " << W;
    }
    const FormSetPage p = MakeFormSetPage(FormKind::Merged, 2002, 200, 24);
    const std::string scanned = ScannedTruthText(TruthText(p), p.page.w + 3, p.page.h + 1);
    std::vector<std::string> lines;
    for (size_t a = 0, b; (b = scanned.find('\n', a)) != std::string::npos; a = b + 1) lines.push_back(scanned.substr(a, b - a));
    ASSERT_EQ(lines.size(), p.truth.size() + 1);
    char head[80];
    std::snprintf(head, sizeof head, "merged 2002 200 24 %d %d", p.page.w + 3, p.page.h + 1);
    EXPECT_EQ(lines[0], head);
    for (size_t i = 0; i < p.truth.size(); ++i) {
        const FormCell& c = p.truth[i];
        char want[160];
        std::snprintf(want, sizeof want, "%d %d %d %d %.2f %.2f %.2f %.2f %d", c.row, c.col, c.rowSpan, c.colSpan,
                      ScanPlace(c.x0, p.page.w, p.page.w + 3), ScanPlace(c.y0, p.page.h, p.page.h + 1),
                      ScanPlace(c.x1, p.page.w, p.page.w + 3), ScanPlace(c.y1, p.page.h, p.page.h + 1), c.table);
        EXPECT_EQ(lines[i + 1], want) << "cell " << i;
    }
}

}  // namespace
