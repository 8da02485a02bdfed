// The steps of the table-frame extraction around its lines: the cell
// content check, the frame walk and the cell building, the halftone frames,
// the line merges, the nesting analysis of a labelled page, the character
// size of a region, and the label limit of the table step.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/FrameInfo.h"
#include "ocr/tableocr/SrcCmn/FrameWalk.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/LabelTools.h"
#include "ocr/tableocr/SrcCmn/NestLabels.h"
#include "ocr/tableocr/SrcCmn/LineUpkeep.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/colour/TuningSets.h"
#include "ocr/tableocr/gen1/CellBorders.h"
#include "ocr/tableocr/gen1/CharSize.h"
#include "ocr/tableocr/gen1/DottedMembers.h"
#include "ocr/tableocr/gen1/TableStep.h"
#include "ocr/tableocr/gen1/TableWork.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using tabletest::Bitmap;

// A cell whose interior at full resolution is x0..x1, y0..y1 at 100 dpi
// (stretch 1: the check insets the inner box by one pixel).
CellWork ContentCell(int x0, int y0, int x1, int y1) {
    CellWork c{};
    c.innerLeft = x0 - 1, c.innerRight = x1 + 1, c.innerTop = y0 - 1, c.innerBottom = y1 + 1;
    c.x0 = x0 - 4, c.x1 = x1 + 4, c.y0 = y0 - 4, c.y1 = y1 + 4;
    return c;
}

TEST(CellContent, EmptyOrdinaryAndFineContent) {
    tabletest::SetPageGlobals(400, 400, 100);
    std::vector<uint8_t> work(kLabelWorkBytes);
    struct Case {
        const char* name;
        int dots;      // single pixels spread over the 100 x 100 interior
        bool letter;   // one larger component
        int want;
    };
    // 10 tiny components in 100 x 100 pixels are a ratio of 0.001, not above it.
    const Case cases[] = {{"empty", 0, false, 3}, {"ten dots", 10, false, 2}, {"eleven dots", 11, false, 1},
                          {"a letter", 0, true, 2}};
    for (const Case& c : cases) {
        Bitmap reference(400, 400);
        for (int i = 0; i < c.dots; ++i) reference.Set(110 + 8 * i, 150);
        if (c.letter) reference.Fill(140, 140, 160, 170);
        Bitmap working = reference;
        const CellWork cell = ContentCell(100, 100, 199, 199);
        EXPECT_EQ(SEL_cell_inner_lbl(reference.px.data(), working.px.data(), cell, work.data(), nullptr), c.want)
            << c.name;
        if (c.want == 1) {
            EXPECT_EQ(working.Black(), 0) << "the fine specks are cleaned on the working page";
        }
    }
    // A cell two pixels wide has nothing inside its inset box.
    Bitmap page(400, 400);
    EXPECT_EQ(SEL_cell_inner_lbl(page.px.data(), page.px.data(), ContentCell(100, 100, 100, 199), work.data(), nullptr),
              2);
}

// The lines of a regular grid at labelling scale, ranked, with one run each.
struct Grid {
    std::vector<YokoLine> yoko;
    std::vector<TateLine> tate;
    std::vector<YokoRun> yokoRuns;
    std::vector<TateRun> tateRuns;
    std::vector<CellWork> cells = std::vector<CellWork>(kMaxTableCells + 1);
    CmnWork cmn{};
    int cellCount = 0;

    void AddRow(int y, int x0, int x1) {
        YokoLine l{};
        l.xs = l.leftReach = x0, l.xe = l.rightReach = x1, l.top = y - 1, l.bottom = y + 1;
        l.yStart = l.yEnd = y, l.usable = 1;
        l.number = static_cast<int>(yoko.size());
        YokoRun r{};
        r.xs = r.leftReach = x0, r.xe = r.rightReach = x1, r.top = y - 1, r.bottom = y + 1, r.line = l.number;
        yoko.push_back(l);
        yokoRuns.push_back(r);
    }
    void AddColumn(int x, int y0, int y1) {
        TateLine l{};
        l.left = x - 1, l.right = x + 1, l.top = l.topReach = y0, l.bottom = l.bottomReach = y1;
        l.xTop = l.xBottom = x;
        l.number = static_cast<int>(tate.size());
        TateRun r{};
        r.left = x - 1, r.right = x + 1, r.top = y0, r.bottom = y1, r.line = l.number, r.valid = 1;
        tate.push_back(l);
        tateRuns.push_back(r);
    }
    // The walk and the cell building as the frame extraction runs them.
    void Build() {
        ASSERT_EQ(SetCmn(&cmn, 150, 0), 0);
        rank_yoko_lines(static_cast<int>(yoko.size()), yoko.data());
        BandContext ctx;
        ctx.yoko = yoko.data(), ctx.yokoCount = static_cast<int>(yoko.size());
        ctx.tate = tate.data(), ctx.tateCount = static_cast<int>(tate.size());
        ctx.yokoRuns = yokoRuns.data(), ctx.yokoRunCount = static_cast<int>(yokoRuns.size());
        ctx.tateRuns = tateRuns.data(), ctx.tateRunCount = static_cast<int>(tateRuns.size());
        ctx.cells = cells.data(), ctx.cellCount = &cellCount;
        ctx.cmn = &cmn;
        int start = 0, retry = 1;
        const int n = static_cast<int>(yoko.size());
        for (int round = 0; round <= n; ++round) {
            int top = 0, bottom = 0, right = 0, left = 0;
            if (walk_frames(yoko.data(), tate.data(), ctx.tateCount, n, &start, &top, &bottom, &right, &left, 2,
                            &retry) == 2)
                break;
            retry = 0;
            build_band_cells(ctx, top, bottom, right + g_tablePage.gapTol, left - g_tablePage.gapTol, 5, 0);
            if (yoko_of_rank(yoko.data(), n, yoko[bottom].number + 1) >= 0) {
                start = yoko[bottom].number;
            } else {
                int next = -1;
                find_open_yoko(yoko.data(), 0, yoko[bottom].number, n, &next);
                if (next < 0) break;
                start = next, retry = 1;
            }
        }
    }
    ~Grid() { free_cmn(&cmn); }
};

TEST(FrameWalk, AThreeByTwoGridGivesSixCellsAndOneFrame) {
    tabletest::SetPageGlobals(2000, 2000, 300);
    Grid g;
    for (int y : {100, 160, 220, 280}) g.AddRow(y, 100, 400);
    for (int x : {100, 250, 400}) g.AddColumn(x, 100, 280);
    g.Build();
    ASSERT_EQ(g.cellCount, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(g.cells[i].topLine, i / 2);
        EXPECT_EQ(g.cells[i].bottomLine, i / 2 + 1);
        EXPECT_EQ(g.cells[i].leftLine, i % 2);
        EXPECT_EQ(g.cells[i].rightLine, i % 2 + 1);
    }
    EXPECT_EQ(g.cells[0].x0, 99);
    EXPECT_EQ(g.cells[0].x1, 251);
    EXPECT_EQ(g.cells[0].y0, 99);
    EXPECT_EQ(g.cells[0].y1, 161);
    // Stacked bands with the same sides make one frame.
    ASSERT_EQ(g.cmn.frameCount, 1);
    EXPECT_EQ(g.cmn.frames[0].top, 0);
    EXPECT_EQ(g.cmn.frames[0].bottom, 3);
    int left = -1, right = -1, top = -1, bottom = -1;
    EXPECT_EQ(sel_frame_corners(&g.cmn, g.cellCount, &left, &right, &top, &bottom, g.tate.data(), g.yoko.data(),
                                g.cells.data()),
              1);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 2);
    EXPECT_EQ(bottom, 3);
}

TEST(FrameWalk, AShortLowerLineWithoutSidesIsNoBand) {
    tabletest::SetPageGlobals(2000, 2000, 300);
    Grid g;
    g.AddRow(100, 100, 400);
    g.AddRow(200, 300, 400);  // much shorter, and only one vertical line joins the two
    g.AddColumn(400, 100, 200);
    g.Build();
    EXPECT_EQ(g.cellCount, 0);
}

TEST(FrameWalk, ALineFromTheLeftSideAddsSubCellsBehindTheCell) {
    tabletest::SetPageGlobals(2000, 2000, 300);
    Grid g;
    g.AddRow(100, 100, 400);
    g.AddRow(160, 100, 250);  // from the left side to the middle
    g.AddRow(220, 100, 400);
    g.AddColumn(100, 100, 220);
    g.AddColumn(250, 100, 220);
    g.AddColumn(400, 100, 220);
    g.Build();
    // The right column is one cell from the top line to the bottom line; the
    // left column is cut by the short line.
    bool tall = false;
    int parts = 0;
    for (int i = 0; i < g.cellCount; ++i) {
        const CellWork& c = g.cells[i];
        if (c.leftLine == 1 && c.topLine == 0 && c.bottomLine == 2) tall = true;
        if (c.leftLine == 0 && c.rightLine == 1) ++parts;
    }
    EXPECT_TRUE(tall);
    EXPECT_EQ(parts, 2);
}

TEST(HalftoneFrames, NeighbouringHalftoneCellsJoinIntoOneFrame) {
    struct Case {
        const char* name;
        std::vector<int> halftone;  // halftone flags of a 2 x 2 block of cells
        int frames;
        int x1, y1;  // of the first frame
    };
    const Case cases[] = {{"side by side", {1, 1, 0, 0}, 1, 200, 50},
                          {"two by two", {1, 1, 1, 1}, 1, 200, 100},
                          {"beside an ordinary cell", {1, 0, 0, 0}, 1, 100, 50}};
    for (const Case& c : cases) {
        std::vector<CellWork> cells(4);
        for (int i = 0; i < 4; ++i) {
            CellWork& w = cells[static_cast<size_t>(i)];
            const int r = i / 2, col = i % 2;
            w.x0 = 100 * col, w.x1 = 100 * (col + 1), w.y0 = 50 * r, w.y1 = 50 * (r + 1);
            w.topLine = r, w.bottomLine = r + 1, w.leftLine = col, w.rightLine = col + 1;
            w.halftone = c.halftone[static_cast<size_t>(i)];
        }
        CmnWork cmn{};
        ASSERT_EQ(SetCmn(&cmn, 150, 0), 0);
        EXPECT_EQ(SEL_makeAMITENinf(cells.data(), 4, &cmn), 1);
        ASSERT_EQ(cmn.frameCount, c.frames) << c.name;
        EXPECT_EQ(cmn.frames[0].kind, 1);
        EXPECT_EQ(cmn.frames[0].x1, c.x1) << c.name;
        EXPECT_EQ(cmn.frames[0].y1, c.y1) << c.name;
        free_cmn(&cmn);
    }
}

TEST(LineUpkeep, CollinearHorizontalLinesMergeWithinTheGap) {
    tabletest::SetPageGlobals(2000, 2000, 300);  // r = 150: r / 50 = 3
    ASSERT_EQ(select_tuning_set(0), 0);          // merge step 5: a gap of 15
    const int T = g_tableTuning.mergeStep * g_tablePage.gapTol2;
    struct Case {
        const char* name;
        int gap, kindB;
        bool merged;
    };
    const Case cases[] = {{"exactly the gap", T, 0, true}, {"twice the gap", 2 * T, 0, false},
                          {"a dotted piece", 2, 1, false}, {"a frame piece", 2, 8, true}};
    for (const Case& c : cases) {
        YokoLine lines[2] = {};
        lines[0].xs = 100, lines[0].xe = 300, lines[0].top = 50, lines[0].bottom = 52;
        lines[1].xs = 300 + c.gap, lines[1].xe = 500, lines[1].top = 50, lines[1].bottom = 52, lines[1].kind = c.kindB;
        LblRect box{1, 100, 40, 600, 60, 0};
        ASSERT_EQ(S_yoko_tougou_hm(box, 2, lines, 0, nullptr), 0);
        EXPECT_EQ(lines[1].deleted == -1, c.merged) << c.name;
        if (c.merged) {
            EXPECT_EQ(lines[0].xe, 500) << c.name;
        }
    }
    // A table width of 101: two pieces that make 50 stand in one form and not in the other.
    for (const bool exact : {false, true}) {
        YokoLine pieces[2] = {};
        pieces[0].xs = 0, pieces[0].xe = 20, pieces[0].top = 5, pieces[0].bottom = 6;
        pieces[1].xs = 30, pieces[1].xe = 50, pieces[1].top = 5, pieces[1].bottom = 6;
        LblRect box{1, 0, 0, 101, 10, 0};
        ASSERT_EQ(exact ? SEL_YOKO_TOUGOU_HM(box, 2, pieces, 0, nullptr) : S_yoko_tougou_hm(box, 2, pieces, 0, nullptr), 0);
        EXPECT_EQ(pieces[1].deleted, exact ? 0 : -1) << (exact ? "exact half" : "truncated half");
    }
}

TEST(LineUpkeep, LinesMeetingEndToEndJoinOnlyWhereTheirFacingEndsMeet) {
    // A skewed line's box rows span its rise, so a line a few rows off its
    // end still lies within them: the rows (columns) of the two facing ends
    // decide.
    tabletest::SetPageGlobals(2000, 2000, 300);  // gap tolerance 7, merge gap 15
    ASSERT_EQ(select_tuning_set(0), 0);
    struct Case {
        const char* name;
        int facing;  // the row (column) of the second line's facing end
        bool joined;
    };
    const Case cases[] = {{"on the rule", 52, true}, {"two rows off", 54, true}, {"four rows off", 48, false}};
    for (const Case& c : cases) {
        // A rule dropping 6 rows over 200 columns, and a piece 10 columns on.
        YokoLine lines[2] = {};
        lines[0].xs = lines[0].leftReach = 100, lines[0].xe = lines[0].rightReach = 300;
        lines[0].top = 46, lines[0].bottom = 54, lines[0].yStart = 46, lines[0].yEnd = 52;
        lines[1].xs = lines[1].leftReach = 310, lines[1].xe = lines[1].rightReach = 500;
        lines[1].top = 46, lines[1].bottom = 58, lines[1].yStart = c.facing, lines[1].yEnd = 57;
        LblRect box{1, 100, 40, 600, 60, 0};
        ASSERT_EQ(S_yoko_tougou_hm(box, 2, lines, 0, nullptr), 0);
        EXPECT_EQ(lines[1].deleted == -1, c.joined) << c.name;
        // The same upright, the second above the first, sharing a row at
        // their ends; lying alongside, the shorter one is a duplicate
        // wherever its ends are.
        for (const bool alongside : {false, true}) {
            TateLine v[2] = {};
            v[0].left = 50, v[0].right = 58, v[0].top = v[0].topReach = 100, v[0].bottom = v[0].bottomReach = 300;
            v[0].xTop = 52, v[0].xBottom = 58;
            v[1].left = 46, v[1].right = 56, v[1].top = v[1].topReach = alongside ? 150 : 20;
            v[1].bottom = v[1].bottomReach = alongside ? 200 : 101;
            v[1].xTop = 46, v[1].xBottom = c.facing;
            absorb_duplicate_tate(2, v, 0, nullptr);
            EXPECT_EQ(v[1].deleted == -1, alongside || c.joined) << c.name << (alongside ? ", alongside" : ", upright");
        }
    }
}

TEST(LineUpkeep, LinesOfTwoSlopesMeetingAtAColumnLineStayApart) {
    // Nested 2066's pair: the outer row rule's piece ending at the host's
    // side (a column line), and the sub-table's middle row beyond it, their
    // facing ends a row apart; straight between the far ends, the joined
    // line passes 1.07 rows from the piece's end.
    tabletest::SetPageGlobals(2000, 2000, 200);
    ASSERT_EQ(select_tuning_set(0), 0);
    TateLine side{};
    side.left = 330, side.right = 332, side.top = 400, side.bottom = 560, side.xTop = 330, side.xBottom = 332;
    struct Case {
        const char* name;
        int subRow;  // the sub-table row's end row at the far right
        int tateCount;
        bool joined;
    };
    const Case cases[] = {{"another slope at the column line", 467, 1, false},
                          {"one slope at the column line", 469, 1, true},
                          {"another slope, no column line", 467, 0, true}};
    for (const Case& c : cases) {
        YokoLine lines[2] = {};
        lines[0].xs = lines[0].leftReach = 40, lines[0].xe = lines[0].rightReach = 331;
        lines[0].top = 471, lines[0].bottom = 478, lines[0].yStart = 477, lines[0].yEnd = 472;
        lines[1].xs = lines[1].leftReach = 340, lines[1].xe = lines[1].rightReach = 519;
        lines[1].top = c.subRow - 1, lines[1].bottom = 472, lines[1].yStart = 471, lines[1].yEnd = c.subRow;
        LblRect box{1, 30, 380, 540, 580, 0};
        ASSERT_EQ(SEL_YOKO_TOUGOU_HM(box, 2, lines, 0, nullptr, c.tateCount, &side), 0);
        EXPECT_EQ(lines[0].deleted == -1 || lines[1].deleted == -1, c.joined) << c.name;
    }
}

TEST(LineUpkeep, AShortLineJoinedAtAnEndGivesItsReachButNotARowOffTheLine) {
    // A word's letters' feet in a merged cell, on the row of the rule that
    // is not drawn there, make a short line just past the rule's piece.
    tabletest::SetPageGlobals(2000, 2000, 300);  // merge gap 15
    ASSERT_EQ(select_tuning_set(0), 0);
    struct Case {
        const char* name;
        int xs, xe, row;  // the second line's columns and its rows' end row
        int endRow;       // the joined line's row at that end
    };
    const Case cases[] = {{"a short line two rows off", 312, 327, 50, 52},
                          {"a short line a row off", 312, 327, 51, 51},
                          {"a long line two rows off", 312, 400, 50, 50}};
    for (const Case& c : cases)
        for (const bool left : {false, true}) {
            // The piece, flat on row 52 over 200 columns; the short line
            // after its right end, or mirrored before its left end.
            const auto at = [&](int x) { return left ? 600 - x : x; };
            YokoLine lines[2] = {};
            lines[0].xs = lines[0].leftReach = left ? at(300) : 100;
            lines[0].xe = lines[0].rightReach = left ? at(100) : 300;
            lines[0].top = 50, lines[0].bottom = 54, lines[0].yStart = lines[0].yEnd = 52;
            lines[1].xs = lines[1].leftReach = left ? at(c.xe) : c.xs;
            lines[1].xe = lines[1].rightReach = left ? at(c.xs) : c.xe;
            lines[1].top = 50, lines[1].bottom = 53, lines[1].yStart = lines[1].yEnd = c.row;
            if (!left) lines[1].yStart = 51;
            else lines[1].yEnd = 51;
            LblRect box{1, 100, 40, 500, 60, 0};  // half its width within the joined line
            ASSERT_EQ(S_yoko_tougou_hm(box, 2, lines, 0, nullptr), 0);
            ASSERT_EQ(lines[1].deleted, -1) << c.name;
            EXPECT_EQ(left ? lines[0].leftReach : lines[0].rightReach, left ? at(c.xe) : c.xe) << c.name;
            EXPECT_EQ(left ? lines[0].yStart : lines[0].yEnd, c.endRow) << c.name << (left ? ", left" : ", right");
            EXPECT_EQ(left ? lines[0].yEnd : lines[0].yStart, 52) << c.name;
        }
}

TEST(LineUpkeep, OverlappingDottedLinesAreDropped) {
    // Two overlapping horizontal dotted lines both go; a short vertical
    // fragment on a long dotted line goes alone.
    YokoLine h[2] = {};
    h[0].leftReach = 10, h[0].rightReach = 200, h[0].top = 50, h[0].bottom = 52;
    h[1].leftReach = 150, h[1].rightReach = 300, h[1].top = 51, h[1].bottom = 53;
    uint8_t sides[2] = {1, 255};
    int32_t ranges[4] = {0, 1, 2, 3};
    int count = 2;
    drop_overlapping_hlines(&count, h, sides, ranges, 150);
    EXPECT_EQ(count, 0);
    TateLine v[2] = {};
    v[0].left = 10, v[0].right = 12, v[0].topReach = 0, v[0].bottomReach = 100;
    v[1].left = 10, v[1].right = 12, v[1].topReach = 40, v[1].bottomReach = 50;
    uint8_t vs[2] = {1, 1};
    int32_t vr[4] = {0, 5, 6, 7};
    count = 2;
    drop_overlapping_vlines(&count, v, vs, vr, 150);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(v[0].bottomReach, 100);
    EXPECT_EQ(vr[1], 5);
    // Beside a dashed frame rule of 94 dots over 523 rows, a chain reaching
    // 89 rows (more than 0.15 of the rule) through 5 dots, a word's strokes
    // at the largest gap: it goes alone, as a chain as dense as the rule
    // would not.
    struct Case {
        int shortDots;
        int kept;
    };
    for (const Case& c : {Case{5, 1}, Case{16, 0}}) {
        TateLine w[2] = {};
        w[0].left = 37, w[0].right = 45, w[0].topReach = 40, w[0].bottomReach = 563;
        w[1].left = 43, w[1].right = 49, w[1].topReach = 79, w[1].bottomReach = 168;
        uint8_t ws[2] = {1, 1};
        int32_t wr[4] = {0, 93, 94, 94 + c.shortDots - 1};
        count = 2;
        drop_overlapping_vlines(&count, w, ws, wr, 150);
        ASSERT_EQ(count, c.kept) << c.shortDots << " dots";
        if (c.kept) {
            EXPECT_EQ(w[0].bottomReach, 563);
        }
    }
}

// The nesting analysis over a labelled page; label k of the page is entry k.
struct Nesting {
    Bitmap page;
    std::vector<LblRect> labels = std::vector<LblRect>(kPageLabelCapacity + 4);
    int count = 0;
    std::vector<LblInfo> info;
    std::vector<LblOverlap> overlap;
    std::vector<LblSolo> solo;
    std::vector<LblNest> nest;
    int solos = 0, nests = 0;
    int rc = -1;

    explicit Nesting(const Bitmap& p) : page(p) {
        std::vector<uint8_t> work(kLabelWorkBytes);
        LblRect* a = labels.data();
        lbefs_xy2(page.px.data(), nullptr, work.data(), page.w, 0, 0, page.w - 1, page.h - 1, &count, &a);
        const size_t n = static_cast<size_t>(count) + 1;
        info.resize(n), overlap.resize(n), solo.resize(n), nest.resize(n);
        std::vector<int32_t> map(kLblMapEntries), rows(kLblRowEntries), cross(n), inside(n), index(n), area(n);
        std::vector<LblRect> boxes(kLblWorkBoxes);
        std::vector<LblRegion> regions(kLblRegionEntries);
        g_lblSortIndex = index.data();
        g_lblArea = area.data();
        LblRect* boxArray = boxes.data();
        rc = lbl_label(page.px.data(), nullptr, map.data(), rows.data(), work.data(), page.w, page.h, count, &a,
                       &boxArray, info.data(), overlap.data(), solo.data(), nest.data(),
                       regions.data(), cross.data(), inside.data(), &solos, &nests);
        g_lblSortIndex = g_lblArea = nullptr;
    }
    ~Nesting() {
        for (LblOverlap& o : overlap) tracked_free(o.list, "test", __LINE__);
        for (int i = 0; i < nests; ++i) tracked_free(nest[static_cast<size_t>(i)].regions, "test", __LINE__);
    }
    // The drawing of a label through the tables.
    Bitmap Draw(int k) const {
        const LblRect& r = labels[static_cast<size_t>(k)];
        const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1, stride = (r.x2 - r.x1) / 8 + 1;
        std::vector<uint8_t> out(static_cast<size_t>(stride) * h), scratch(out.size());
        EXPECT_TRUE(sel_copy_label_image(page.px.data(), page.w, info.data(), nest.data(), solo.data(), 0, solos, nests,
                                         out.data(), scratch.data(), k));
        Bitmap b(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((out[static_cast<size_t>(stride) * y + x / 8] >> (7 - x % 8)) & 1) b.Set(x, y);
        return b;
    }
};

TEST(Nesting, IsolatedLabelsAreSoloInOrderOfArea) {
    Bitmap page(256, 64);
    page.Fill(10, 10, 29, 29);  // 400
    page.Fill(50, 10, 54, 14);  // 25
    page.Fill(80, 10, 89, 19);  // 100
    Nesting n(page);
    ASSERT_EQ(n.rc, 0);
    ASSERT_EQ(n.solos, 3);
    EXPECT_EQ(n.nests, 0);
    EXPECT_EQ(n.solo[0].x1, 50);
    EXPECT_EQ(n.solo[1].x1, 80);
    EXPECT_EQ(n.solo[2].x1, 10);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(n.info[static_cast<size_t>(k)].done, 1);
}

TEST(Nesting, AFrameIsDrawnWithoutTheComponentsInsideIt) {
    Bitmap page(256, 128);
    for (int x = 20; x <= 200; ++x) page.Set(x, 20), page.Set(x, 100);
    for (int y = 20; y <= 100; ++y) page.Set(20, y), page.Set(200, y);
    page.Fill(60, 50, 70, 60);  // a letter inside the frame
    Nesting n(page);
    ASSERT_EQ(n.rc, 0);
    int frame = 0;
    for (int k = 1; k <= n.count; ++k)
        if (n.labels[static_cast<size_t>(k)].x1 == 20) frame = k;
    ASSERT_GT(frame, 0);
    EXPECT_EQ(n.info[static_cast<size_t>(frame)].y1, 20);  // page rows, not the padded copy's
    const Bitmap drawn = n.Draw(frame);
    EXPECT_TRUE(drawn.Get(0, 0));
    EXPECT_FALSE(drawn.Get(60 - 20, 55 - 20));
    EXPECT_EQ(drawn.Black(), 2 * 181 + 2 * 79);
}

TEST(CharSize, TheCharactersWinOverAFewFramePieces) {
    std::vector<LblRect> labels(1);
    for (int i = 0; i < 30; ++i)
        labels.push_back(LblRect{static_cast<int32_t>(labels.size()), static_cast<uint16_t>(20 + 20 * i), 100,
                                 static_cast<uint16_t>(33 + 20 * i), 123, 0});
    for (int i = 0; i < 3; ++i)
        labels.push_back(LblRect{static_cast<int32_t>(labels.size()), static_cast<uint16_t>(10 + 300 * i), 10,
                                 static_cast<uint16_t>(12 + 300 * i), 309, 0});
    int height = 0, width = 0;
    ASSERT_EQ(most_freq_area_forHYOU(labels.data(), static_cast<int>(labels.size()) - 1, 0, 0, 2000, 400, &height,
                                     &width),
              0);
    EXPECT_EQ(height, 24);
    EXPECT_EQ(width, 14);
    // A label crossing the region's right edge is ignored; one ending on it counts.
    std::vector<LblRect> two(1);
    two.push_back(LblRect{1, 10, 10, 29, 29, 0});
    two.push_back(LblRect{2, 90, 10, 101, 21, 0});
    ASSERT_EQ(most_freq_area_forHYOU(two.data(), 2, 0, 0, 100, 100, &height, &width), 0);
    EXPECT_EQ(height, 20);
    ASSERT_EQ(most_freq_area_forHYOU(two.data(), 2, 0, 0, 101, 100, &height, &width), 0);
    EXPECT_EQ(width, 20);  // two sizes of one label each: the largest
    // Only small labels: every size counts.
    std::vector<LblRect> small(1);
    small.push_back(LblRect{1, 10, 10, 14, 13, 0});
    ASSERT_EQ(most_freq_area_forHYOU(small.data(), 1, 0, 0, 100, 100, &height, &width), 0);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(width, 5);
}

// Dotted-line records as the table step's chaining writes them.
YokoLine DottedRow(int x1, int x2, int y1, int y2) {
    YokoLine l{};
    l.leftReach = x1, l.rightReach = x2, l.top = y1, l.bottom = y2, l.usable = 1, l.kind = 1;
    return l;
}
TateLine DottedColumn(int x1, int x2, int y1, int y2) {
    TateLine l{};
    l.left = x1, l.right = x2, l.topReach = y1, l.bottomReach = y2, l.kind = 1;
    return l;
}

TEST(DottedGrid, LinesThatMeetAndEncloseACellGiveTheirBox) {
    ASSERT_EQ(select_tuning_set(0), 0);  // largest gaps: 20 along a row, 33 down a column
    struct Case {
        const char* name;
        std::vector<YokoLine> rows;
        std::vector<TateLine> columns;
        std::vector<LblRect> boxes;
    };
    // Rows at 100 and 300 across columns at 50 and 400; their ends stop a
    // pitch short of the columns as the chaining leaves them.
    const std::vector<Case> cases = {
        {"a cell, rules a pitch short",
         {DottedRow(60, 390, 99, 101), DottedRow(60, 390, 299, 301)},
         {DottedColumn(49, 51, 90, 310), DottedColumn(399, 401, 90, 310)},
         {LblRect{0, 49, 90, 401, 310, 0}}},
        {"ends a gap and more short",
         {DottedRow(75, 375, 99, 101), DottedRow(75, 375, 299, 301)},
         {DottedColumn(49, 51, 90, 310), DottedColumn(399, 401, 90, 310)},
         {}},
        {"one crossing",
         {DottedRow(0, 500, 99, 101)},
         {DottedColumn(49, 51, 0, 400)},
         {}},
        {"two records of one rule",
         {DottedRow(60, 390, 99, 101), DottedRow(60, 390, 100, 102)},
         {DottedColumn(49, 51, 90, 310), DottedColumn(399, 401, 90, 310)},
         {}},
        {"two grids apart",
         {DottedRow(60, 390, 99, 101), DottedRow(60, 390, 299, 301), DottedRow(60, 390, 599, 601),
          DottedRow(60, 390, 799, 801)},
         {DottedColumn(49, 51, 90, 310), DottedColumn(399, 401, 90, 310), DottedColumn(49, 51, 590, 810),
          DottedColumn(399, 401, 590, 810)},
         {LblRect{0, 49, 90, 401, 310, 0}, LblRect{0, 49, 590, 401, 810, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<int> work(c.rows.size() + c.columns.size());
        std::vector<LblRect> found(4);
        const int n = sel_dotted_grid_boxes(c.rows.data(), static_cast<int>(c.rows.size()), c.columns.data(),
                                            static_cast<int>(c.columns.size()), work.data(), found.data(), 4);
        ASSERT_EQ(n, static_cast<int>(c.boxes.size())) << c.name;
        for (int i = 0; i < n; ++i) {
            const LblRect &f = found[static_cast<size_t>(i)], &e = c.boxes[static_cast<size_t>(i)];
            EXPECT_TRUE(f.x1 == e.x1 && f.y1 == e.y1 && f.x2 == e.x2 && f.y2 == e.y2)
                << c.name << ": " << f.x1 << "," << f.y1 << "-" << f.x2 << "," << f.y2;
        }
    }
    // A deleted column leaves no cell.
    std::vector<YokoLine> rows = cases[0].rows;
    std::vector<TateLine> columns = cases[0].columns;
    columns[1].deleted = -1;
    std::vector<int> work(4);
    LblRect box{};
    EXPECT_EQ(sel_dotted_grid_boxes(rows.data(), 2, columns.data(), 2, work.data(), &box, 1), 0);
}

TEST(DottedGrid, TheFitFollowsTheSkewAndNotASpeckOnADot) {
    // Dots 3 x 3 every 10 columns, a row lower each; five dots near the
    // right end have a speck below them (fitted with them, the line would
    // start a row high).
    std::vector<DotBox> dots;
    for (int x = 0; x <= 500; x += 10) {
        const int y = 100 + x / 10;
        dots.push_back(DotBox{static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + 2),
                              static_cast<uint16_t>(y + (x >= 440 && x <= 480 ? 6 : 2))});
    }
    const int last = static_cast<int>(dots.size()) - 1;
    DotFit fit;
    ASSERT_TRUE(dotted_fit(dots.data(), 0, last, 0, 502, true, &fit));
    EXPECT_EQ(fit.At(1), 101);    // the first dot's middle row
    EXPECT_EQ(fit.At(501), 151);  // the last dot's
    EXPECT_EQ(fit.At(251), 126);
    // Only the dots within the stretch count; fewer than two give no fit.
    ASSERT_TRUE(dotted_fit(dots.data(), 0, last, 0, 95, true, &fit));
    EXPECT_EQ(fit.At(51), 106);
    EXPECT_FALSE(dotted_fit(dots.data(), 0, last, 0, 5, true, &fit));
    EXPECT_EQ(fit.ok, 0);
}

TEST(DottedGrid, AColumnStoppingADashShortOfTheFrameRowReachesIt) {
    ASSERT_EQ(select_tuning_set(0), 0);  // rows' largest offset 3, columns' largest gap 33
    const auto row = [](int y, int kind) {
        YokoLine l{};
        l.xs = 0, l.xe = 400, l.yStart = l.yEnd = y, l.kind = kind;
        return l;
    };
    const std::vector<YokoLine> rows = {row(100, 1), row(300, 1), row(500, 1), row(700, 0)};
    struct Case {
        int x, top, bottom;       // the column as found
        int wantTop, wantBottom;  // as it should end
    };
    const Case cases[] = {
        {200, 110, 490, 100, 500},  // a dash short at both frame rows: reaches both
        {210, 100, 498, 100, 498},  // within the rows' offset already
        {220, 100, 400, 100, 400},  // farther than the columns' gap
        {230, 100, 290, 100, 290},  // short of an inner row: a word's strokes
        {240, 110, 690, 100, 690},  // the row under its bottom is solid: left as it is
    };
    std::vector<TateLine> columns;
    std::vector<DotFit> fits;
    for (const Case& c : cases) {
        TateLine l{};
        l.left = l.right = l.xTop = l.xBottom = c.x, l.top = l.topReach = c.top, l.bottom = l.bottomReach = c.bottom;
        l.kind = 1;
        columns.push_back(l);
        DotFit f;
        f.at = 2 * c.x, f.ok = 1;
        fits.push_back(f);
    }
    sel_reach_dotted_tate_ends(columns.data(), fits.data(), static_cast<int>(columns.size()), rows.data(),
                               static_cast<int>(rows.size()));
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].top, cases[i].wantTop) << cases[i].x;
        EXPECT_EQ(columns[i].bottom, cases[i].wantBottom) << cases[i].x;
        EXPECT_EQ(columns[i].bottomReach, cases[i].wantBottom) << cases[i].x;
        EXPECT_EQ(columns[i].xBottom, cases[i].x) << cases[i].x;
    }
}

TEST(DottedGrid, AShortPieceOfARuleTakesTheSlopeOfTheTablesRows) {
    // Dashes 6 x 2 every 8 columns, one row lower each 400 columns. The long
    // rule runs from 0 to 800; the short piece, 600 to 780, has a single
    // step at 720, so its own fit drops 1.5 rows in 180 columns and, carried
    // to a walked end at 1000, lies two rows under the rule there.
    std::vector<DotBox> dots;
    const auto dash = [&](int x, int y) {
        dots.push_back(DotBox{static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + 5),
                              static_cast<uint16_t>(y + 1)});
    };
    for (int x = 0; x <= 800; x += 8) dash(x, 100 + x / 400);
    const int longLast = static_cast<int>(dots.size()) - 1;
    for (int x = 600; x <= 780; x += 8) dash(x, static_cast<int>(std::floor(199.2 + x / 400.0)));
    const int shortLast = static_cast<int>(dots.size()) - 1;
    DotFit fits[3];
    ASSERT_TRUE(dotted_fit(dots.data(), 0, longLast, 0, 805, true, &fits[0]));
    ASSERT_TRUE(dotted_fit(dots.data(), longLast + 1, shortLast, 600, 1000, true, &fits[1]));
    ASSERT_TRUE(dotted_fit(dots.data(), longLast + 1, shortLast, 600, 1000, true, &fits[2]));
    EXPECT_GE(fits[1].At(1000), 203);  // the piece's own slope
    const bool use[3] = {true, true, false};
    dotted_share_slope(fits, use, 3);
    EXPECT_EQ(fits[1].At(1000), 201);  // the rule's row there (199.2 + 2.5, rounded down)
    EXPECT_EQ(fits[1].At(600), 200);
    EXPECT_EQ(fits[0].At(2), 100);
    EXPECT_EQ(fits[0].At(798), 102);
    EXPECT_GE(fits[2].At(1000), 203);  // not taking part: its own slope
}

// What a row's walk across words and columns reads: the first labelCount
// labels after the empty one, every column, and the rows' fits.
struct RowWalk {
    std::vector<int> work;
    std::vector<DotFit> rowFits;
    DottedAcross across;
    RowWalk(const std::vector<LblRect>& labels, int labelCount, const std::vector<TateLine>& columns,
            const std::vector<YokoLine>& rows, const std::vector<DotBox>& dots, const std::vector<int32_t>& ranges)
        : work(labels.size()), rowFits(rows.size()) {
        across.labels = labels.data(), across.labelCount = labelCount;
        across.tate = columns.data(), across.tateCount = static_cast<int>(columns.size());
        across.heightMax = 30, across.work = work.data();
        sel_fit_dotted_yoko(rows.data(), static_cast<int>(rows.size()), dots.data(), ranges.data(), rowFits.data());
        across.rowFits = rowFits.data();
    }
};

TEST(DottedGrid, ARulesPiecesJoinAcrossAWordOnItAndACrossingLine) {
    ASSERT_EQ(select_tuning_set(0), 0);  // largest gap along a row 20, offset 3
    tabletest::SetPageGlobals(2000, 2000, 300);
    // One rule at rows 100-102 from column 0 to 600 in dots 3 wide every
    // 8: a word stands on it over 200-260, a dotted column crosses it at
    // 400 (its dot takes the crossing); the chain left three pieces.
    std::vector<DotBox> dots;
    std::vector<YokoLine> rows;
    std::vector<int32_t> ranges;
    const auto piece = [&](int from, int to, int y) {
        ranges.push_back(static_cast<int32_t>(dots.size()));
        for (int x = from; x + 2 <= to; x += 8)
            dots.push_back(DotBox{static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + 2),
                                  static_cast<uint16_t>(y + 2)});
        ranges.push_back(static_cast<int32_t>(dots.size()) - 1);
        rows.push_back(DottedRow(dots[static_cast<size_t>(ranges[ranges.size() - 2])].x1, dots.back().x2, y, y + 2));
    };
    piece(0, 194, 100);
    piece(264, 394, 100);
    piece(408, 602, 100);
    // A rule that ends at 298, a word on its row just after the end and
    // nothing further: its end stays.
    piece(0, 300, 500);
    const std::vector<TateLine> columns = {DottedColumn(399, 401, 0, 700)};
    std::vector<LblRect> labels = {LblRect{}, LblRect{1, 197, 80, 261, 102, 0}, LblRect{2, 305, 480, 360, 501, 0},
                                   // A frame piece taller than a word does not carry a rule.
                                   LblRect{3, 0, 0, 3, 700, 0}};
    RowWalk walk(labels, 3, columns, rows, dots, ranges);
    DottedAcross& across = walk.across;
    std::vector<YokoLine> lines(kMaxTableLines + 1);
    std::vector<YokoRun> runs(kMaxTableRuns + 1);
    std::vector<DotFit> fits(8);
    const std::vector<uint8_t> sides(rows.size(), 1);
    int lineCount = 0, runCount = 0;
    const TableBox box{0, 0, 602, 700};
    ASSERT_EQ(sel_add_dotted_yoko(box, rows.data(), static_cast<int>(rows.size()), lines.data(), &lineCount,
                                  runs.data(), &runCount, sides.data(), 90, dots.data(), ranges.data(), fits.data(),
                                  &across),
              4);
    EXPECT_EQ(lines[0].leftReach, 0);
    EXPECT_EQ(lines[0].rightReach, 264);  // over the word to the next piece
    EXPECT_EQ(lines[1].leftReach, 194);
    EXPECT_EQ(lines[1].rightReach, 408);  // through the crossing
    EXPECT_EQ(lines[2].leftReach, 394);   // over the column to the piece before
    EXPECT_EQ(lines[2].rightReach, 602);
    EXPECT_EQ(lines[3].leftReach, 0);
    EXPECT_EQ(lines[3].rightReach, 298);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fits[static_cast<size_t>(i)].ok, 1) << i;
    // Without the walk the pieces keep their ends.
    lineCount = runCount = 0;
    ASSERT_EQ(sel_add_dotted_yoko(box, rows.data(), static_cast<int>(rows.size()), lines.data(), &lineCount,
                                  runs.data(), &runCount, sides.data(), 90, dots.data(), ranges.data()),
              4);
    EXPECT_EQ(lines[0].rightReach, 194);
    EXPECT_EQ(lines[1].rightReach, 394);
}

TEST(DottedGrid, ARulesEndReachesTheFrameColumnAtACorner) {
    ASSERT_EQ(select_tuning_set(0), 0);  // gaps 20 along a row, 33 down a column
    tabletest::SetPageGlobals(2000, 2000, 300);
    // Two bottom rules, each a piece from 100 to 300 in dots 3 wide every
    // 8, then a word standing on it to 380, then the frame column. At a
    // corner the column's last dash joins the row's into one piece that is
    // neither line's dot: the first column ends 10 rows above its rule; the
    // second corner's piece (382-392) spans its column. Both rules ended
    // at 300 and the corner cells were lost.
    std::vector<DotBox> dots;
    std::vector<YokoLine> rows;
    std::vector<int32_t> ranges;
    for (const int y : {600, 800}) {
        ranges.push_back(static_cast<int32_t>(dots.size()));
        for (int x = 100; x + 2 <= 300; x += 8)
            dots.push_back(DotBox{static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + 2),
                                  static_cast<uint16_t>(y + 2)});
        ranges.push_back(static_cast<int32_t>(dots.size()) - 1);
        rows.push_back(DottedRow(100, dots.back().x2, y, y + 2));
    }
    const std::vector<TateLine> columns = {DottedColumn(384, 388, 0, 590), DottedColumn(386, 390, 700, 800)};
    std::vector<LblRect> labels = {LblRect{}, LblRect{1, 304, 590, 380, 602, 0}, LblRect{2, 304, 790, 380, 802, 0},
                                   LblRect{3, 382, 794, 392, 803, 0}};
    RowWalk walk(labels, 3, columns, rows, dots, ranges);
    DottedAcross& across = walk.across;
    std::vector<YokoLine> lines(kMaxTableLines + 1);
    std::vector<YokoRun> runs(kMaxTableRuns + 1);
    const std::vector<uint8_t> sides(rows.size(), 1);
    int lineCount = 0, runCount = 0;
    const TableBox box{0, 0, 700, 900};
    ASSERT_EQ(sel_add_dotted_yoko(box, rows.data(), static_cast<int>(rows.size()), lines.data(), &lineCount,
                                  runs.data(), &runCount, sides.data(), 90, dots.data(), ranges.data(), nullptr,
                                  &across),
              2);
    EXPECT_EQ(lines[0].rightReach, 388);  // the column that stops short
    EXPECT_EQ(lines[1].rightReach, 390);  // the column under the corner piece
    EXPECT_EQ(lines[0].leftReach, 100);
    EXPECT_EQ(lines[1].leftReach, 100);
}

TEST(DottedGrid, PiecesOfOneRuleMeetingAtADotAreNotOverlappingLines) {
    ASSERT_EQ(select_tuning_set(0), 0);  // the largest dot: 14 rows down a column, 20 columns along a row
    // Down a column: a piece whose last dot is the crossing rule's, and the
    // piece that goes on from that row; two lines side by side along half
    // their length; a piece on a much longer line.
    std::vector<TateLine> v = {DottedColumn(575, 584, 46, 563), DottedColumn(584, 591, 562, 971),
                               DottedColumn(100, 102, 0, 400), DottedColumn(103, 105, 200, 600),
                               DottedColumn(300, 302, 0, 900), DottedColumn(300, 302, 400, 450)};
    std::vector<uint8_t> sides(v.size(), 1);
    std::vector<int32_t> ranges(2 * v.size(), 0);
    sel_part_dotted_pieces_tate(static_cast<int>(v.size()), v.data(), 150);
    int count = static_cast<int>(v.size());
    drop_overlapping_vlines(&count, v.data(), sides.data(), ranges.data(), 150);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(v[0].topReach, 46);
    EXPECT_EQ(v[0].bottomReach, 561);
    EXPECT_EQ(v[1].topReach, 562);
    EXPECT_EQ(v[2].bottomReach, 900);  // the piece on it is gone, the line is kept
    // Along a row the same.
    std::vector<YokoLine> h = {DottedRow(0, 300, 50, 52), DottedRow(290, 600, 51, 53), DottedRow(0, 300, 100, 102),
                               DottedRow(150, 450, 101, 103)};
    sel_part_dotted_pieces_yoko(static_cast<int>(h.size()), h.data(), 150);
    count = static_cast<int>(h.size());
    drop_overlapping_hlines(&count, h.data(), sides.data(), ranges.data(), 150);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(h[0].rightReach, 289);
    EXPECT_EQ(h[1].leftReach, 290);
}

TEST(TableStep, RefusesAPageWithTooManyLabels) {
    // 150,001 labels that are neither dots nor specks.
    const int n = 150001;
    auto* labels = static_cast<LblRect*>(tracked_calloc(static_cast<size_t>(n) + 1, sizeof(LblRect), "test", __LINE__));
    ASSERT_NE(labels, nullptr);
    for (int i = 1; i <= n; ++i)
        labels[i] = LblRect{i, static_cast<uint16_t>(i % 300 * 30), static_cast<uint16_t>(i / 300 * 30),
                            static_cast<uint16_t>(i % 300 * 30 + 25), static_cast<uint16_t>(i / 300 * 30 + 25), 0};
    tabletest::SetPageGlobals(9000, 15100, 200);
    ASSERT_EQ(select_tuning_set(0), 0);
    ASSERT_EQ(set_mode_flags(0), 0);
    std::vector<uint8_t> image(8);
    int count = n;
    HyouWork* tables = nullptr;
    int tableCount = 0;
    EXPECT_EQ(SEL_kk_getdata(nullptr, nullptr, image.data(), 8, 1, 100, &labels, &count, &tables, &tableCount, 0,
                             nullptr, 0, 0, nullptr, 0, 0),
              20);
    tracked_free(labels, "test", __LINE__);
}

}  // namespace
