// Diagonal rules in cells, traced on drawn full-resolution pages, and the
// cell, corner and segment output of a finished table.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/gen1/CellDiagonals.h"
#include "ocr/tableocr/gen1/TableOutput.h"
#include "ocr/tableocr/gen1/TableWork.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tabletest::Bitmap;

// The outer box lies two pixels outside the inner box on each side. Fields not set here, such as
// diagonal, corners and kind, start at zero, so a test sets only the flags it is about.
CellWork Cell(int left, int top, int right, int bottom) {
    CellWork c{};
    c.innerLeft = left, c.innerTop = top, c.innerRight = right, c.innerBottom = bottom;
    c.x0 = left - 2, c.y0 = top - 2, c.x1 = right + 2, c.y1 = bottom + 2;
    c.leftLine = 0, c.rightLine = 1, c.topLine = 0, c.bottomLine = 1;
    return c;
}

// Drawing is done in page pixels, while cells are kept in coordinates smaller by the factor f that
// SetPageGlobals returns. The result expected in diagonal is 1 for a falling rule, 2 for a rising
// one and 0 for none.
TEST(CellDiagonals, FindSingleThinRulesAndRejectHatchingAndText) {
    enum Draw { kNone, kFalling, kRising, kHatching, kText };
    struct Case {
        const char* name;
        int dpi, thickness;
        Draw draw;
        int want;
    };
    const Case cases[] = {{"falling 300", 300, 1, kFalling, 1}, {"falling 200 thick", 200, 3, kFalling, 1},
                          {"rising 300", 300, 2, kRising, 2},   {"rising 200", 200, 1, kRising, 2},
                          {"hatching", 300, 1, kHatching, 0},   {"text", 300, 1, kText, 0},
                          {"empty", 300, 1, kNone, 0}};
    for (const Case& c : cases) {
        const int f = tabletest::SetPageGlobals(1000, 700, c.dpi);
        Bitmap page(1000, 700);
        // The expression for the left edge works from left to right and comes to 100 / f. With f =
        // 2 the inner box is 50, 40, 350, 200.
        CellWork cell = Cell(100 / f * 2 / 2, 80 / f, 700 / f, 400 / f);
        // Multiplying the divided values back, instead of using 100, 80, 700 and 400 directly,
        // keeps the drawn rule on the cell's corners even when the division has rounded down.
        const int L = f * cell.innerLeft, T = f * cell.innerTop, R = f * cell.innerRight, B = f * cell.innerBottom;
        // The text case gets a proper falling rule as well, so only the blocks added below can
        // turn its result from 1 to 0.
        if (c.draw == kFalling || c.draw == kText) tabletest::DrawSegment(page, L, T, R, B, c.thickness);
        if (c.draw == kRising) tabletest::DrawSegment(page, L, B, R, T, c.thickness);
        // Parallel lines with the slope of the cell's diagonal, each shifted 40 pixels sideways
        // from the last. The pass with k = 0 draws the exact corner-to-corner diagonal, so the
        // cell has to be rejected for the lines around it. Shifts too large to meet the cell are
        // dropped by the test on y.
        if (c.draw == kHatching)
            for (int k = -1200; k <= 1200; k += 40) {
                for (int x = L; x <= R; ++x) {
                    const int y = T + (x - L + k) * (B - T) / (R - L);
                    if (y >= T && y <= B) page.Set(x, y);
                }
            }
        if (c.draw == kText)
            for (int y = T + 10; y + 20 < B; y += 36)
                for (int x = L + 10; x + 16 < R; x += 28) page.Fill(x, y, x + 15, y + 19);
        CmnWork cmn{};
        tbl_find_cell_diagonals(page.px.data(), &cell, 1, 0, 0, 0, 0, &cmn);
        EXPECT_EQ(cell.diagonal, c.want) << c.name;
    }
}

// Covers a cell turned away for its shape, and a search that starts from a shifted edge.
TEST(CellDiagonals, LongNarrowCellsAreNotSearchedAndMovedEdgesAreUsed) {
    tabletest::SetPageGlobals(2400, 2400, 300);
    Bitmap page(2400, 2400);
    CellWork narrow = Cell(50, 50, 80, 1050);  // 62 x 2002 at full scale
    // The rule runs exactly from corner to corner of the cell, doubled to page pixels, so a result
    // of 0 comes from the cell's shape. The call passes a null CmnWork, which this cell must get
    // through without using.
    tabletest::DrawSegment(page, 100, 100, 160, 2100, 1);
    tbl_find_cell_diagonals(page.px.data(), &narrow, 1, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(narrow.diagonal, 0);
    // A rule starting one line width right of the left edge, found with the
    // corner flag that moves the edge.
    tabletest::SetPageGlobals(1200, 900, 300);
    Bitmap other(1200, 900);
    CellWork cell = Cell(100, 100, 400, 300);
    CmnWork cmn{};
    // The width is in cell coordinates: the left edge moves from 100 to 120, which is page pixel
    // 240, where the rule below starts. Its other end, 800, 600, is the unmoved bottom right
    // corner, 400, 300.
    cmn.lineWidth = 20;
    tabletest::DrawSegment(other, 240, 200, 800, 600, 1);
    cell.corners = 0x10 | 0x80;
    tbl_find_cell_diagonals(other.px.data(), &cell, 1, 0, 0, 0, 0, &cmn);
    EXPECT_EQ(cell.diagonal, 1);
}

TEST(CellDiagonals, FlaggedCellsBecomeDiagonalLinesWhileThereIsRoom) {
    CellWork cells[2] = {Cell(14, 14, 96, 56), Cell(114, 14, 196, 56)};
    // A wider margin than Cell gives, so that the outer edge, the inner edge and the expected line
    // end are all different numbers.
    cells[0].x0 = 10, cells[0].y0 = 10, cells[0].x1 = 100, cells[0].y1 = 60;
    cells[0].diagonal = 1;
    cells[1].diagonal = 2;
    // One element more than the limit, so the slot just past the last permitted line still belongs
    // to the vector.
    std::vector<YokoLine> lines(kMaxTableLines + 1);
    // Five lines are taken as present already, so the new ones go to indexes 5 and 6 and the count
    // is moved on to 7.
    int count = 5;
    tbl_add_diagonal_lines(cells, 2, &count, lines.data());
    ASSERT_EQ(count, 7);
    const YokoLine& l = lines[5];
    EXPECT_EQ(l.kind, 3);
    EXPECT_EQ(l.xs, 12);
    // Each end falls midway between the outer and inner edges: (10 + 14) / 2 = 12 at the left,
    // (100 + 96) / 2 = 98 at the right.
    EXPECT_EQ(l.top, 12);
    EXPECT_EQ(l.xe, 98);
    EXPECT_EQ(l.bottom, 58);
    EXPECT_EQ(l.yStart, 12);  // falling: from the top left
    EXPECT_EQ(l.yEnd, 58);
    EXPECT_FLOAT_EQ(l.thickness, 3.0f);
    EXPECT_EQ(lines[6].yStart, lines[6].bottom);  // rising: from the bottom left
    // With the table full, neither cell adds a line, the count stays put and the cell keeps its
    // diagonal flag.
    count = kMaxTableLines;
    tbl_add_diagonal_lines(cells, 2, &count, lines.data());
    EXPECT_EQ(count, kMaxTableLines);
    EXPECT_EQ(cells[0].diagonal, 1);
}

// One table's output arrays, released at the end.
struct OutTable {
    HyouWork table{};
    std::vector<CellInf> cells;
    std::vector<SegmtInf> h, v;
    // The table points straight into the vectors' storage, so they must not be resized afterwards,
    // and n has to cover every record the output call writes. Copying an OutTable would leave two
    // owners of the same pointers.
    explicit OutTable(int n) : cells(static_cast<size_t>(n)), h(static_cast<size_t>(n)), v(static_cast<size_t>(n)) {
        table.cells = cells.data();
        table.hSegs = h.data();
        table.vSegs = v.data();
    }
    // The output functions allocate the rectangles, pieces and corners, and this object owns them
    // afterwards. Records that received none pass a null pointer to tracked_free.
    ~OutTable() {
        for (CellInf& c : cells) tracked_free(c.rects, "test", __LINE__);
        for (SegmtInf& s : h) tracked_free(s.pieces, "test", __LINE__);
        for (SegmtInf& s : v) tracked_free(s.pieces, "test", __LINE__);
        tracked_free(table.corners, "test", __LINE__);
    }
};

TEST(CellOutput, WritesCellGroupsWithTheirShapeRectangles) {
    TateLine tate[4] = {};
    YokoLine yoko[2] = {};
    // The vertical lines lie at 10-12, 50-52, 90-92 and 130-132.
    for (int i = 0; i < 4; ++i) tate[i].left = 10 + 40 * i, tate[i].right = 12 + 40 * i;
    yoko[0].top = 10, yoko[0].bottom = 12, yoko[1].top = 50, yoko[1].bottom = 52;
    // A merged cell over three sub-cells side by side, then an empty cell
    // two pixels wide, a crossed cell and a cell with 20 sub-cells.
    std::vector<CellWork> cells;
    CellWork merged{};
    merged.x0 = 10, merged.x1 = 132, merged.y0 = 10, merged.y1 = 52;
    merged.innerLeft = 13, merged.innerRight = 129, merged.innerTop = 13, merged.innerBottom = 49;
    merged.leftLine = 0, merged.rightLine = 3, merged.topLine = 0, merged.bottomLine = 1;
    // The count says how many of the entries that follow belong to this cell. They get no records
    // of their own: the 27 entries built here give 4 records, for the merged, empty, crossed and
    // 20-part cells.
    merged.subCells = 3;
    cells.push_back(merged);
    for (int k = 0; k < 3; ++k) {
        CellWork sub = merged;
        sub.subCells = 0;
        sub.x0 = 10 + 40 * k, sub.x1 = 52 + 40 * k;
        sub.leftLine = k, sub.rightLine = k + 1;
        cells.push_back(sub);
    }
    CellWork empty = merged;
    empty.subCells = 0, empty.kind = 1, empty.innerLeft = 10, empty.innerRight = 11;
    cells.push_back(empty);
    CellWork crossed = merged;
    crossed.subCells = 0, crossed.diagonal = 2;
    cells.push_back(crossed);
    CellWork many = merged;
    many.subCells = 20;
    cells.push_back(many);
    // Appending an element of the same vector is allowed by push_back even when the storage has to
    // grow.
    for (int k = 0; k < 20; ++k) cells.push_back(cells[1]);
    OutTable out(static_cast<int>(cells.size()));
    CmnWork cmn{};
    // The last argument scales the shape rectangles only; the record's own edges, such as left =
    // 13, stay in cell coordinates.
    ASSERT_EQ(OutCellInf(1, &out.table, static_cast<int>(cells.size()), cells.data(), tate, yoko, &cmn, 2), 0);
    ASSERT_EQ(out.table.cellCount, 4);
    const CellInf& m = out.cells[0];
    EXPECT_EQ(m.left, 13);
    EXPECT_EQ(m.rightLine, 3);
    ASSERT_EQ(m.rectCount, 2);  // one strip per interior line
    EXPECT_EQ(m.rects[0].left, 2 * 50);
    EXPECT_EQ(m.rects[0].right, 2 * 52);
    EXPECT_EQ(m.rects[0].top, 2 * 14 - 1);  // clamped into the shrunk inner box
    EXPECT_EQ(m.rects[0].bottom, 2 * 49);
    EXPECT_EQ(m.rects[1].left, 2 * 90);
    EXPECT_EQ(out.cells[1].kind, 1);
    EXPECT_EQ(out.cells[1].rectCount, 0);
    const CellInf& x = out.cells[2];
    // The input kind was 0, so the 2 results from the diagonal. Its single rectangle covers the
    // whole inner box, drawn in by one at the left and right: 13-129 becomes 14-128 before
    // doubling.
    EXPECT_EQ(x.kind, 2);
    ASSERT_EQ(x.rectCount, 1);
    EXPECT_EQ(x.rects[0].left, 2 * 14);
    EXPECT_EQ(x.rects[0].top, 2 * 14 - 1);
    EXPECT_EQ(x.rects[0].right, 2 * 128);
    EXPECT_EQ(x.rects[0].bottom, 2 * 49);
    // A cell with 20 sub-cells still gets its record, but no rectangles at all.
    EXPECT_EQ(out.cells[3].rects, nullptr);
    EXPECT_EQ(out.cells[3].rectCount, 0);
}

TEST(CellOutput, CutsRoundedCornersOutOfContentCells) {
    CellWork cell{};
    cell.x0 = 10, cell.x1 = 100, cell.y0 = 10, cell.y1 = 60;
    cell.innerLeft = 12, cell.innerRight = 98, cell.innerTop = 12, cell.innerBottom = 58;
    cell.corners = 0x80 | 0x20;
    CmnWork cmn{};
    cmn.cornerSize = 8;
    OutTable out(1);
    // Both line arrays are null, since a cell without sub-cells has no interior lines to look up.
    ASSERT_EQ(OutCellInf(1, &out.table, 1, &cell, nullptr, nullptr, &cmn, 1), 0);
    const CellInf& c = out.cells[0];
    ASSERT_EQ(c.rectCount, 2);
    // The cut-out reaches cornerSize in from the outer corner, 10 + 8 = 18, but starts at the
    // shrunk inner box, 12 + 1 = 13. The opposite corner mirrors this with 100 - 8 = 92 and 60 - 8
    // = 52.
    EXPECT_EQ(c.rects[0].left, 13);
    EXPECT_EQ(c.rects[0].top, 12);
    EXPECT_EQ(c.rects[0].right, 18);
    EXPECT_EQ(c.rects[0].bottom, 18);
    EXPECT_EQ(c.rects[1].left, 92);
    EXPECT_EQ(c.rects[1].top, 52);
    EXPECT_EQ(c.rects[1].right, 97);
    EXPECT_EQ(c.rects[1].bottom, 58);
}

TEST(CornerOutput, WritesCornersUntilThePageLimit) {
    YokoLine yoko[2] = {};
    // This line slopes from 20 to 22 and the second vertical line leans from 30 to 32, so the
    // output has to settle on one position for each.
    yoko[0].xs = 10, yoko[0].xe = 30, yoko[0].yStart = 20, yoko[0].yEnd = 22, yoko[0].thickness = 2;
    yoko[1].xs = 10, yoko[1].xe = 30, yoko[1].yStart = 40, yoko[1].yEnd = 40, yoko[1].thickness = 4;
    TateLine tate[2] = {};
    tate[0].top = 20, tate[0].bottom = 40, tate[0].xTop = tate[0].xBottom = 10, tate[0].thickness = 2;
    tate[1].top = 20, tate[1].bottom = 40, tate[1].xTop = 30, tate[1].xBottom = 32, tate[1].thickness = 4;
    CmnWork cmn{};
    ASSERT_EQ(SetCmn(&cmn, 150, 0), 0);
    for (int i = 0; i < 5; ++i) cmn.frames[i] = HyouFrame{0, 1, 0, 1, 10, 30, 20, 40, i == 0 ? 0x80 : 0, 0};
    cmn.frames[0].right = 1;
    cmn.frameCount = 5;
    cmn.cornerSize = 6;
    OutTable out(1);
    int counter = 0;
    ASSERT_EQ(OutCornerInf(1, &out.table, &cmn, tate, yoko, 2, &counter), 0);
    ASSERT_EQ(out.table.cornerCount, 5);
    EXPECT_EQ(counter, 5);
    const CornerInf& c = out.table.corners[0];
    // Values are doubled. The box is the frame 10-30 by 20-40 grown by two pixels on each side.
    // Slanted lines are levelled at their mean: (20 + 22) / 2 = 21 gives 42, and (30 + 32) / 2 =
    // 31 gives 62.
    const int16_t box[] = {18, 38, 62, 82}, a[] = {20, 42, 60, 42}, d[] = {62, 40, 62, 80};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c.box[k], box[k]);
        EXPECT_EQ(c.lineA[k], a[k]);
        EXPECT_EQ(c.lineD[k], d[k]);
    }
    EXPECT_EQ(c.index[3], 1);
    // The flag byte is stored signed, so 0x80 reads back as -128 and the expected value needs the
    // same cast.
    EXPECT_EQ(c.rounded, static_cast<int8_t>(0x80));
    EXPECT_EQ(c.cornerSize, 12);
    // The mean thickness of the four bounding lines, 3 here, is not scaled, unlike the corner size
    // above it.
    EXPECT_FLOAT_EQ(c.thickness, (4 + 2 + 4 + 2) * 0.25f);
    // Past 100 corners on the page the output stops.
    tracked_free(out.table.corners, "test", __LINE__);
    // Cleared so that OutTable cannot free the old array a second time if the next call leaves the
    // pointer alone.
    out.table.corners = nullptr;
    counter = 99;
    // Counting from 99, the first corner makes 100 and the second 101, which ends the call with
    // 20. That second corner is still written, while the third record stays zero.
    EXPECT_EQ(OutCornerInf(1, &out.table, &cmn, tate, yoko, 2, &counter), 20);
    EXPECT_EQ(counter, 101);
    EXPECT_EQ(out.table.corners[1].box[0], 18);
    EXPECT_EQ(out.table.corners[2].box[0], 0);
    free_cmn(&cmn);
}

TEST(SegmentOutput, GivesEveryRecordedLineItsRunPieces) {
    set_mode_flags(0);
    YokoLine yoko[4] = {};
    // Line i reaches from 10i to 10i + 5 and from i to i + 2, so a piece's coordinates show which
    // line it came from.
    for (int i = 0; i < 4; ++i) yoko[i].leftReach = 10 * i, yoko[i].rightReach = 10 * i + 5, yoko[i].top = i, yoko[i].bottom = i + 2;
    yoko[0].state = 1;                 // kept, two runs
    yoko[2].link = 1;                  // not kept and linked: no record
    yoko[3].kind = 3;                  // a diagonal line, kept
    YokoRun runs[3] = {};
    runs[0] = YokoRun{0, 20, 1, 3, 1, 1, 0, 22, 1, 2, 2, 0};
    runs[1] = YokoRun{21, 40, 2, 4, 1, 1, 0, 41, 19, 3, 3, static_cast<int32_t>(0x80000002)};
    runs[2] = YokoRun{0, 9, 0, 0, 1, 1, -1, 0, 0, 0, 0, 0};
    {
        OutTable out(4);
        ASSERT_EQ(OutSegmt(1, &out.table, 4, yoko, 3, runs, 0), 0);
        ASSERT_EQ(out.table.hSegCount, 3);
        ASSERT_EQ(out.h[0].pieceCount, 2);
        EXPECT_EQ(out.h[0].pieces[0].x0, 1);
        EXPECT_EQ(out.h[0].pieces[0].x1, 22);
        EXPECT_EQ(out.h[0].pieces[1].kind, 2);  // the top bit cleared
        ASSERT_EQ(out.h[1].pieceCount, 1);      // no run: the line itself
        EXPECT_EQ(out.h[1].pieces[0].x0, 10);
        EXPECT_EQ(out.h[1].pieces[0].y1, 3);
        EXPECT_EQ(out.h[2].pieces[0].x0, 30);  // the diagonal line
        // OutSegmt also changes its input, marking the line as kept. The next block therefore
        // starts with this state already set.
        EXPECT_EQ(yoko[3].state, 1);
    }
    {
        OutTable out(4);
        ASSERT_EQ(OutSegmt(1, &out.table, 4, yoko, 3, runs, 1), 0);  // ruled lines only: every line
        EXPECT_EQ(out.table.hSegCount, 4);
        EXPECT_EQ(yoko[2].state, 1);
    }
    TateLine tate[1] = {};
    tate[0].left = 5, tate[0].right = 7, tate[0].topReach = 1, tate[0].bottomReach = 90;
    TateRun truns[1] = {TateRun{4, 8, 10, 50, 1, 1, 0, 0, 52, 9, 6, 6, 2}};
    OutTable out(1);
    ASSERT_EQ(OutSegmt(1, &out.table, 1, tate, 1, truns, 0), 0);
    ASSERT_EQ(out.table.vSegCount, 1);
    const SegmtPiece& p = out.v[0].pieces[0];
    // The piece takes its extent from the run, 9 to 52 down the page, and not from the line's own
    // reach of 1 to 90.
    EXPECT_EQ(p.x0, 4);
    EXPECT_EQ(p.y0, 9);
    EXPECT_EQ(p.x1, 8);
    EXPECT_EQ(p.y1, 52);
    EXPECT_EQ(p.kind, 2);
    // With no lines the call succeeds and leaves the earlier count and pieces in place.
    EXPECT_EQ(OutSegmt(1, &out.table, 0, tate, 1, truns, 0), 0);
    EXPECT_EQ(out.table.vSegCount, 1);
}

}  // namespace
