// The second generation's steps on their own: line conversions and result
// scaling, grid coordinates, and the candidates of a node grid.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcTableMain2/CellExtract.h"
#include "ocr/tableocr/SrcTableMain2/MakeHyouResult.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fields not passed stay zero through the value initialisation. The casts wrap modulo 65536, so
// coordinates must lie in 0 to 65535.
HyouLine MakeLine(int x0, int y0, int x1, int y1, uint32_t type = 1, float thickness = 1.0f) {
    HyouLine l{};
    l.box = HyouBox{static_cast<uint16_t>(x0), static_cast<uint16_t>(y0), static_cast<uint16_t>(x1),
                    static_cast<uint16_t>(y1)};
    l.type = type;
    l.thickness = thickness;
    return l;
}

// Equal y0 and y1 make the line horizontal. The number stays 0 until a test sets it, which matters
// wherever lines are selected or placed by number.
KeisenLine H(int x0, int x1, int y, int thickness = 2) {
    KeisenLine k{};
    k.x0 = static_cast<uint16_t>(x0);
    k.x1 = static_cast<uint16_t>(x1);
    k.y0 = k.y1 = static_cast<uint16_t>(y);
    k.thickness = thickness;
    k.kind = 1;
    return k;
}

KeisenLine V(int x, int y0, int y1, int thickness = 2) {
    KeisenLine k{};
    k.x0 = k.x1 = static_cast<uint16_t>(x);
    k.y0 = static_cast<uint16_t>(y0);
    k.y1 = static_cast<uint16_t>(y1);
    k.thickness = thickness;
    k.kind = 1;
    return k;
}

// Width must exceed height for a horizontal result, so the 20 by 20 box becomes vertical. With the
// round flag a thickness of 1.6 gives 2, without it 1; 0.3 drops to 0 either way and is raised to
// 1.
TEST(LineConversion, DirectionThicknessAndKindFollowTheExportedRules) {
    struct Case {
        HyouLine in;
        int round;
        bool horizontal;
        int thickness, kind;
    } cases[] = {
        {MakeLine(10, 10, 30, 30, 1, 1.0f), 1, false, 1, 1},    // equal spans: vertical
        {MakeLine(10, 10, 40, 11, 2, 0.3f), 1, true, 1, 4},     // at least 1
        {MakeLine(10, 10, 40, 11, 3, 0.3f), 0, true, 1, 5},
        {MakeLine(10, 10, 40, 11, 8, 1.6f), 1, true, 2, 6},     // CellMain rounds
        {MakeLine(10, 10, 40, 11, 9, 1.6f), 0, true, 1, 7},     // the fallback truncates
        {MakeLine(10, 10, 11, 50, 10, 2.0f), 1, false, 2, 8},
        {MakeLine(10, 10, 11, 50, 4, 2.0f), 1, false, 2, 0},    // outside the table
    };
    for (const Case& c : cases) {
        const KeisenLine k = hyouLineToKeisenLine(c.in, c.round, 3);
        EXPECT_EQ(k.y0 == k.y1, c.horizontal);
        EXPECT_EQ(k.thickness, c.thickness);
        EXPECT_EQ(k.kind, c.kind);
        EXPECT_EQ(k.number, 3);
        EXPECT_EQ(k.confidence, 0);
    }
    const KeisenLine h = hyouLineToKeisenLine(MakeLine(10, 20, 40, 23), 1, 0);
    EXPECT_EQ(h.y0, 22);  // (20 + 23 + 1) / 2
    // With 0 as second argument the mapping runs the other way: type 10 became kind 8 in the table
    // above, and 8 gives 10 here.
    EXPECT_EQ(convertLineKind(0, 0), 0);
    EXPECT_EQ(convertLineKind(8, 0), 10);
}

TEST(TableResult, ScalesRenumbersAndMovesTheGridLines) {
    // Lines numbered 0, -1, 1: the third becomes 1 and its grid record moves.
    KeisenLine h[3] = {H(10, 100, 10), H(10, 100, 50), H(10, 100, 90)};
    h[0].number = 0;
    h[1].number = -1;
    h[2].number = 1;
    KeisenLine v[2] = {V(10, 10, 90), V(100, 10, 90)};
    v[0].number = 0;
    v[1].number = 1;
    TableCell cell{};
    cell.x0 = 12;
    cell.y0 = 12;
    cell.x1 = 98;
    cell.y1 = 88;
    cell.leftLine = 0;
    cell.topLine = 0;
    cell.rightLine = 1;
    // Cells refer to lines by position in the array, not by number. Position 2 holds the line
    // numbered 1, so the expected result is 1 both in the output cell and in the grid cell.
    cell.bottomLine = 2;
    // The nines mark the record of the dropped line. If the records were not compacted,
    // gridH[1].startRow would still read 9.
    GridLine gridH[3] = {{0, 0, 0, 0, 1, 0, 1}, {9, 9, 9, 9, 9, 9, 0}, {0, 0, 0, 1, 1, 1, 1}};
    GridLine gridV[2] = {};
    GridCell gridCell{};
    GridInfo grid{};
    grid.hLineCount = 3;
    grid.hLines = gridH;
    grid.vLineCount = 2;
    grid.vLines = gridV;
    grid.cellCount = 1;
    grid.cells = &gridCell;
    HyouResultSet set{};
    // The grid is updated in place along with the new table: its line count falls from 3 to 2 and
    // its cell, zero until now, receives the renumbered bottom line.
    ASSERT_EQ(appendHyouTable(&set, 1, &cell, 3, h, 2, v, 0, nullptr, &grid, 3), 0);
    ASSERT_EQ(set.tableCount, 1);
    const HYOU& t = set.tables[0];
    EXPECT_EQ(t.side1_count, 2);
    EXPECT_EQ(grid.hLineCount, 2);
    EXPECT_EQ(gridH[1].startRow, 1);  // moved from position 2
    EXPECT_EQ(t.side1[0].box.x1, 31);  // 10 * 3 + 1
    EXPECT_FLOAT_EQ(t.side1[0].thickness, 5.0f);  // 3 * 2 - 1
    EXPECT_EQ(t.cells[0].lines[3], 1);
    EXPECT_EQ(gridCell.bottomLine, 1);
    // Cell corners scale like line ends: 12 * 3 + 1.
    EXPECT_EQ(t.cells[0].box.x1, 37);
    // The same set is filled again below, so releasing it must leave it ready for another append.
    freeHyouResultSet(&set);
    EXPECT_EQ(set.tables, nullptr);

    // Only one horizontal line left: nothing appended.
    h[0].number = -1;
    h[2].number = 0;
    // Too few lines is not an error: the call returns 0 and leaves the set empty. The grid
    // argument may be null.
    ASSERT_EQ(appendHyouTable(&set, 1, &cell, 3, h, 2, v, 0, nullptr, nullptr, 1), 0);
    EXPECT_EQ(set.tableCount, 0);
}

TEST(TableResult, KeisenMainArraysLeaveGapsForMissingNumbers) {
    KeisenLine h[2] = {H(0, 50, 5), H(0, 50, 40)};
    h[0].number = 0;
    h[1].number = 2;
    KeisenLine v[1] = {V(5, 0, 40)};
    HyouLine *ho = nullptr, *vo = nullptr;
    int hc = 0, vc = 0;
    // Each line lands at the index given by its number, so the numbers 0 and 2 need three entries.
    // Entry 1 has no source line and must read as zeros.
    ASSERT_EQ(keisenToHyouLines(&ho, &vo, 2, h, 1, v, &hc, &vc, 1), 0);
    EXPECT_EQ(hc, 3);
    EXPECT_EQ(vc, 1);
    EXPECT_EQ(ho[1].box.x2, 0);
    EXPECT_EQ(ho[1].type, 0u);
    EXPECT_EQ(ho[2].box.y1, 40);
    // The caller owns both output arrays and releases them with tracked_free.
    tracked_free(ho, "test", __LINE__);
    tracked_free(vo, "test", __LINE__);
}

// The sorted entries and coordinates of one direction.
struct Coords {
    std::vector<KeisenLine> lines;
    LineSortEntry* h = nullptr;
    LineSortEntry* v = nullptr;
    GridCoord* coords = nullptr;
    int count = 0;
    explicit Coords(std::vector<KeisenLine> l) : lines(std::move(l)) {
        CellParam p;
        initCellParam(&p, 200);
        // The sort takes both directions at once, so a single placeholder vertical line goes with
        // the horizontal lines under test.
        std::vector<KeisenLine> none(1, V(0, 0, 100));
        EXPECT_EQ(sortKeisenLines(static_cast<int>(lines.size()), 1, &h, &v, lines.data(), none.data()), 0);
        // The move hands over the buffer without copying, so the line given to the sort keeps its
        // address for the life of this object.
        vertical = std::move(none);
        EXPECT_EQ(makeGridCoords(h, static_cast<int>(lines.size()), &coords, &count, &p), 0);
    }
    // The three arrays belong to this object alone. An implicit copy would share the pointers and
    // free them twice, so instances must stay where they were built.
    ~Coords() {
        tracked_free(h, "test", __LINE__);
        tracked_free(v, "test", __LINE__);
        tracked_free(coords, "test", __LINE__);
    }
    std::vector<KeisenLine> vertical;
};

TEST(GridCoordinates, LinesClusterIntoRowsByDistanceOverlapAndLength) {
    struct Case {
        std::vector<KeisenLine> lines;
        std::vector<int> rows;
    } cases[] = {
        {{H(0, 300, 100), H(0, 300, 103)}, {100, 103}},  // overlapping, 3 apart at 200 dpi
        {{H(0, 300, 100), H(0, 300, 102)}, {101}},       // 2 apart: one row at the mean
        {{H(0, 100, 100), H(105, 300, 104)}, {102}},     // collinear pieces
        {{H(0, 100, 100), H(0, 300, 120)}, {100, 120}},
        {{H(0, 19, 100), H(0, 300, 200)}, {200}},        // 19 long: tiny, ignored
        {{H(0, 20, 100), H(0, 300, 200)}, {100, 200}},
    };
    for (const Case& c : cases) {
        Coords k(c.lines);
        // Must stop the test on a mismatch, because the loop indexes the expected rows by k.count.
        ASSERT_EQ(k.count, static_cast<int>(c.rows.size()));
        for (int i = 0; i < k.count; ++i) EXPECT_EQ(k.coords[i].position, c.rows[static_cast<size_t>(i)]);
    }
}

// The node grid and candidates of a set of lines, as the extraction builds them.
struct Nodes {
    std::vector<KeisenLine> h, v;
    CellParam p{};
    LineSortEntry *he = nullptr, *ve = nullptr;
    GridCoord *rows = nullptr, *columns = nullptr;
    int R = 0, C = 0;
    NodeGrid grid = nullptr;
    // The order matters. Coordinates give R and C, which size the grid; presence is marked for
    // both directions before segments are attached and then extended; pruning, placement, run
    // measuring and classification work on the finished segments. Horizontal lines are matched
    // against the columns and vertical lines against the rows.
    Nodes(std::vector<KeisenLine> hl, std::vector<KeisenLine> vl) : h(std::move(hl)), v(std::move(vl)) {
        initCellParam(&p, 200);
        const int hc = static_cast<int>(h.size()), vc = static_cast<int>(v.size());
        sortKeisenLines(hc, vc, &he, &ve, h.data(), v.data());
        makeGridCoords(he, hc, &rows, &R, &p);
        makeGridCoords(ve, vc, &columns, &C, &p);
        allocNodeGrid(&grid, R, C);
        markLinePresence(he, hc, grid, columns, C, &p);
        markLinePresence(ve, vc, grid, rows, R, &p);
        attachHorizontalSegments(he, hc, grid, columns, C, &p);
        attachVerticalSegments(ve, vc, grid, rows, R, &p);
        extendHorizontalSegments(he, hc, grid, columns, C, &p);
        extendVerticalSegments(ve, vc, grid, rows, R, &p);
        pruneDanglingSegments(grid, C, R);
        placeNodes(grid, columns, rows, C, R);
        measureRuns(grid, C, R);
        classifyNodes(C, grid, R);
    }
    ~Nodes() {
        // The grid is indexed column first, as in grid[column][row], so the column count is what
        // the release needs.
        freeNodeGrid(grid, C);
        for (void* b : {static_cast<void*>(he), static_cast<void*>(ve), static_cast<void*>(rows), static_cast<void*>(columns)})
            tracked_free(b, "test", __LINE__);
    }
};

TEST(CellCandidates, WeakMiddleLineGivesTheMergedContourBesideTheTwoCells) {
    // A one-row table of two cells whose middle line starts 10 pixels below
    // the top line: 85 at both of its ends.
    Nodes n({H(0, 200, 0), H(0, 200, 100)}, {V(0, 0, 100), V(100, 10, 100), V(200, 0, 100)});
    ASSERT_EQ(n.C, 3);
    ASSERT_EQ(n.R, 2);
    EXPECT_EQ(n.grid[1][0].score[kDown], 85);
    EXPECT_EQ(n.grid[1][1].score[kUp], 85);
    CellCandidate* list = nullptr;
    int count = 0;
    ASSERT_EQ(findCellCandidates(n.grid, 0, 0, n.C, n.R, &list, &count, &n.p), 0);
    ASSERT_EQ(count, 2);
    // The single cell: 370 / 4 is 92 with the fraction dropped.
    EXPECT_EQ(list[0].meanScore, 92);
    EXPECT_EQ(list[0].score, 370);
    EXPECT_EQ(list[1].corners, 4);
    EXPECT_EQ(list[1].passes, 2);
    EXPECT_EQ(list[1].score, 430);
    // The merged contour divides by corners and passes together: 430 / (4 + 2) gives 71.
    EXPECT_EQ(list[1].meanScore, 71);
    // The choice keeps the two single cells (meanSum 184 against 71).
    SlotGrid slots = nullptr;
    ASSERT_EQ(allocSlotGrid(&slots, n.C, n.R), 0);
    // The slot takes over the candidate array, which freeCandidateSlots releases at the end; the
    // test never frees list or right itself.
    slots[0][0] = CandidateSlot{count, count, list};
    CellCandidate* right = nullptr;
    int rightCount = 0;
    ASSERT_EQ(findCellCandidates(n.grid, 1, 0, n.C, n.R, &right, &rightCount, &n.p), 0);
    ASSERT_EQ(rightCount, 1);
    slots[1][0] = CandidateSlot{rightCount, rightCount, right};
    // Afterwards group 0 marks a chosen candidate. Two single cells sum to 92 + 92 = 184, which
    // beats 71 for the merged contour.
    ASSERT_EQ(chooseCandidates(n.C, n.R, slots, &n.p), 0);
    int chosen = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < slots[c][0].inUse; ++i)
            if (slots[c][0].candidates[i].group == 0) {
                ++chosen;
                // The count alone would not show which candidates won; one unit each rules out the
                // merged contour.
                EXPECT_EQ(slots[c][0].candidates[i].unitCount, 1);
            }
    EXPECT_EQ(chosen, 2);
    freeCandidateSlots(n.C, slots, n.R);
}

TEST(CellCandidates, ShortOverhangAddsNothingAndDanglingSegmentsArePruned) {
    // The top line runs 60 pixels past the right frame (less than the least
    // overhang of 100): no segment beyond it; the frame line that ends
    // beyond the last column leaves nothing dangling.
    Nodes n({H(0, 260, 0), H(0, 200, 100)}, {V(0, 0, 100), V(200, 0, 100)});
    // Columns come from the vertical lines only, so the line end at x = 260 creates no third
    // column.
    ASSERT_EQ(n.C, 2);
    EXPECT_TRUE(n.grid[0][0].flags & kNodeTopLeft);
    EXPECT_TRUE(n.grid[1][1].flags & kNodeBottomRight);
    EXPECT_EQ(n.grid[1][0].flags & kSegRight, 0u);
}

}  // namespace
