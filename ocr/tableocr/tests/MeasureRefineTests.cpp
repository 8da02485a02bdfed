// Run and line measurement (thickness, slant, dark areas, snapping to the
// cells) and the refinement steps (stacked runs, hollow runs and lines,
// rounded corners, corner preparation) on drawn pages.
#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/colour/TuningSets.h"
#include "ocr/tableocr/gen1/LineMeasure.h"
#include "ocr/tableocr/gen1/LineRefine.h"
#include "ocr/tableocr/gen1/TableWork.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using tabletest::Bitmap;

YokoRun MrYRun(int xs, int xe, int top, int bottom, int line = 0) {
    return YokoRun{xs, xe, top, bottom, 0, 1, line, xe, xs, top, top, 0};
}
TateRun MrTRun(int left, int right, int top, int bottom, int line = 0) {
    return TateRun{left, right, top, bottom, 0, 1, line, 0, bottom, top, left, left, 0};
}
YokoLine MrYLine(int xs, int xe, int top, int bottom) {
    YokoLine l{};
    l.xs = l.leftReach = xs, l.xe = l.rightReach = xe, l.top = top, l.bottom = bottom;
    l.yStart = l.yEnd = (top + bottom) / 2;
    l.meanThickness = bottom - top + 1;
    l.usable = 1;
    return l;
}
TateLine MrTLine(int left, int right, int top, int bottom) {
    TateLine l{};
    l.left = left, l.right = right, l.top = l.topReach = top, l.bottom = l.bottomReach = bottom;
    l.xTop = l.xBottom = (left + right) / 2;
    l.meanWidth = right - left + 1;
    return l;
}

TEST(RunRefinement, GrowsByOneRowAndRejectsRunsInsideDarkAreas) {
    struct Case {
        const char* name;
        int darkTop, darkBottom, runTop, runBottom, limit;
        int wantTop, wantBottom, wantValid, wantUsed;
    };
    const Case cases[] = {
        {"dense rows above", 15, 20, 20, 20, 30, 19, 20, 1, 0},
        {"3 rows in 8", 10, 17, 13, 13, 30, 12, 14, -1, 1},
        {"3 rows in 7", 10, 16, 13, 13, 30, 12, 14, 1, 0},
        {"too thick", 30, 35, 30, 35, 5, 30, 35, 1, 1},
    };
    for (const Case& c : cases) {
        Bitmap page(64, 64);
        page.Fill(10, c.darkTop, 49, c.darkBottom);
        YokoRun r = MrYRun(10, 49, c.runTop, c.runBottom);
        tbl_refine_yoko_runs(30, &r, 1, TableBox{0, 2, 60, 60}, page.px.data(), page.stride, c.limit);
        EXPECT_EQ(r.top, c.wantTop) << c.name;
        EXPECT_EQ(r.bottom, c.wantBottom) << c.name;
        EXPECT_EQ(r.valid, c.wantValid) << c.name;
        EXPECT_EQ(r.used, c.wantUsed) << c.name;
    }
    // Clipped to the candidate's box.
    Bitmap white(64, 64);
    YokoRun r = MrYRun(2, 62, 1, 3);
    tbl_refine_yoko_runs(30, &r, 1, TableBox{5, 2, 58, 60}, white.px.data(), white.stride, 30);
    EXPECT_EQ(r.xs, 5);
    EXPECT_EQ(r.xe, 58);
    EXPECT_EQ(r.top, 2);
    // The vertical twin on columns.
    Bitmap page(64, 64);
    page.Fill(10, 5, 17, 50);
    TateRun t = MrTRun(13, 13, 5, 50);
    tbl_refine_tate_runs(40, &t, 1, TableBox{0, 0, 63, 63}, page.px.data(), page.stride);
    EXPECT_EQ(t.left, 12);
    EXPECT_EQ(t.right, 14);
    EXPECT_EQ(t.validity, -1);
    EXPECT_EQ(t.used, 1);
}

TEST(LineThickness, MeasuresDrawnLinesOnTheReferencePage) {
    tabletest::SetPageGlobals(800, 600, 300);  // f = 2
    for (const int thickness : {1, 3, 6}) {
        Bitmap ref(800, 600);
        ref.Fill(20, 200, 780, 200 + thickness - 1);
        ref.Fill(400, 20, 400 + thickness - 1, 580);
        YokoLine h = MrYLine(10, 390, 98, 103);
        std::vector<YokoRun> runs;
        for (int x = 10; x + 44 <= 390; x += 22) runs.push_back(MrYRun(x, x + 44, 97, 104));
        tbl_yoko_thickness(45, &h, 1, runs.data(), static_cast<int>(runs.size()), ref.px.data());
        EXPECT_FLOAT_EQ(h.thickness, static_cast<float>(thickness)) << thickness;
        TateLine v = MrTLine(198, 203, 10, 290);
        std::vector<TateRun> truns;
        for (int y = 10; y + 30 <= 290; y += 15) truns.push_back(MrTRun(196, 205, y, y + 30));
        tbl_tate_thickness(30, &v, 1, truns.data(), static_cast<int>(truns.size()), ref.px.data());
        EXPECT_FLOAT_EQ(v.thickness, static_cast<float>(thickness)) << thickness;
        // The white-background variant writes the edges back at labelling scale.
        YokoLine hw = MrYLine(10, 390, 98, 103);
        std::vector<YokoRun> wruns = runs;
        measure_yoko_thickness_first(45, static_cast<int>(wruns.size()), TableBox{}, wruns.data(), ref.px.data(),
                                     ref.stride, &hw, 1, 150);
        EXPECT_FLOAT_EQ(hw.thickness, static_cast<float>(thickness) / 2);
        EXPECT_EQ(hw.top, 100);
        EXPECT_EQ(wruns[1].bottom, (200 + thickness - 1) / 2);
    }
    // Runs only at the line's ends, and hollow lines, read 2.0.
    Bitmap ref(800, 600);
    ref.Fill(20, 200, 780, 204);
    YokoLine h = MrYLine(10, 390, 98, 103);
    const YokoRun ends[] = {MrYRun(10, 60, 97, 104), MrYRun(340, 390, 97, 104)};
    tbl_yoko_thickness(45, &h, 1, ends, 2, ref.px.data());
    EXPECT_FLOAT_EQ(h.thickness, 2.0f);
    h.kind = 2;
    const YokoRun inner[] = {MrYRun(100, 150, 97, 104)};
    tbl_yoko_thickness(45, &h, 1, inner, 1, ref.px.data());
    EXPECT_FLOAT_EQ(h.thickness, 2.0f);
}

TEST(SlantCheck, DeletesCrookedLinesAndLinesWithoutReach) {
    tabletest::SetPageGlobals(1000, 400, 300);  // labelling 500 x 200 at 150 dpi
    select_tuning_set(0);
    const int W = 512, H = 200;
    g_tablePage.labelWidth = W, g_tablePage.labelHeight = H;
    struct Case {
        const char* name;
        bool stairs;
        int reach;
        bool deleted;
    };
    for (const Case& c : {Case{"straight", false, 380, false}, Case{"stairs", true, 380, true},
                          Case{"short reach", false, 200, true}}) {
        Bitmap page(W, H);
        for (int x = 20; x <= 400; ++x) {
            // Stairs: one row up or down every 6 columns.
            page.Set(x, c.stairs ? 50 + (x - 20) / 6 % 2 : 50);
        }
        YokoLine l = MrYLine(20, 400, 48, 54);
        l.rightReach = 20 + c.reach;
        std::vector<YokoRun> runs;
        for (int x = 20; x + 44 <= 400; x += 22) runs.push_back(MrYRun(x, x + 44, 47, 55));
        tbl_check_yoko_slant(&l, 1, runs.data(), static_cast<int>(runs.size()), 0.0f, page.px.data(), page.stride);
        EXPECT_EQ(l.deleted == -1, c.deleted) << c.name;
    }
    // A vertical line: straight kept, stepping deleted.
    for (const bool stairs : {false, true}) {
        Bitmap page(W, H);
        for (int y = 10; y <= 190; ++y) {
            page.Set(stairs ? 100 + (y - 10) / 6 % 2 : 100, y);
        }
        TateLine l = MrTLine(98, 104, 10, 190);
        std::vector<TateRun> runs;
        for (int y = 10; y + 30 <= 190; y += 15) runs.push_back(MrTRun(97, 105, y, y + 30));
        tbl_check_tate_slant(&l, 1, runs.data(), static_cast<int>(runs.size()), 0.0f, page.px.data(), page.stride);
        EXPECT_EQ(l.deleted == -1, stairs) << stairs;
    }
}

TEST(CellSnapping, CutsCrossingLinesAndExtendsBoundingOnes) {
    TateLine tate[3] = {MrTLine(10, 12, 25, 95), MrTLine(50, 52, 5, 60), MrTLine(90, 92, 20, 100)};
    for (int i = 0; i < 3; ++i) tate[i].number = i;
    YokoLine yoko[3] = {MrYLine(15, 85, 20, 22), MrYLine(0, 95, 40, 42), MrYLine(10, 92, 98, 100)};
    for (int i = 0; i < 3; ++i) yoko[i].number = i;
    CellWork cell{};
    cell.x0 = 10, cell.x1 = 92, cell.y0 = 20, cell.y1 = 100;
    cell.leftLine = 0, cell.rightLine = 2, cell.topLine = 0, cell.bottomLine = 2;
    // The two crossing lines slant: a cut one keeps its slope.
    tate[1].xTop = 46, tate[1].xBottom = 57;  // 11 columns over 55 rows
    yoko[1].yStart = 22, yoko[1].yEnd = 60;   // 38 rows over 95 columns
    fit_lines_to_cells_first(tate, 3, yoko, 3, &cell, 1);
    EXPECT_EQ(tate[1].bottom, 22);   // crossed the top line: ends at its bottom
    EXPECT_EQ(tate[1].bottomReach, 22);
    EXPECT_EQ(tate[1].xBottom, 49);  // 46 + 11 * 17 / 55, not the cut-off end's 57
    EXPECT_EQ(yoko[1].xe, 12);       // crossed the left line: ends at its right
    EXPECT_EQ(yoko[1].yEnd, 27);     // 22 + 38 * 12 / 95
    EXPECT_EQ(tate[0].top, 20);      // the left line reaches the cell's top
    EXPECT_EQ(yoko[0].xs, 10);       // the top line reaches the cell's left
    EXPECT_EQ(yoko[0].xe, 92);       // and its right
}

TEST(StackedRuns, MergeWithinSixRowsOrTenWithinALine) {
    for (const int gap : {6, 10}) {
        YokoRun runs[] = {MrYRun(10, 50, 10, 12), MrYRun(10, 50, 12 + gap, 14 + gap), MrYRun(10, 60, 15, 16)};
        tbl_merge_stacked_runs(3, runs);
        EXPECT_EQ(runs[1].used, gap == 6 ? 1 : 0) << gap;
        YokoRun same[] = {MrYRun(10, 50, 10, 12), MrYRun(10, 50, 12 + gap, 14 + gap)};
        tbl_merge_stacked_line_runs(2, same);
        EXPECT_EQ(same[1].used, 1);
        EXPECT_EQ(same[0].bottom, 14 + gap);
        EXPECT_EQ(runs[2].used, 0);  // another strip end
    }
}

TEST(HollowLines, DoubleRulesAreHollowAndSolidOnesAreNot) {
    tabletest::SetPageGlobals(800, 400, 300);
    Bitmap ref(800, 400);
    ref.Fill(20, 100, 780, 102);  // a double rule: two strokes
    ref.Fill(20, 107, 780, 109);
    ref.Fill(20, 300, 780, 309);  // a solid thick rule
    EXPECT_EQ(tbl_hollow_profile(100, 96, 190, 112, 81, 27, ref.px.data(), 800), 2);
    EXPECT_EQ(tbl_hollow_profile(100, 296, 190, 312, 81, 27, ref.px.data(), 800), 0);
    YokoLine lines[8] = {MrYLine(10, 390, 49, 55), MrYLine(10, 390, 149, 155)};
    std::vector<YokoRun> runs;
    for (int x = 10; x + 44 <= 390; x += 22) runs.push_back(MrYRun(x, x + 44, 48, 56, 0));
    for (int x = 10; x + 44 <= 390; x += 22) runs.push_back(MrYRun(x, x + 44, 148, 156, 1));
    tbl_mark_hollow_runs(static_cast<int>(runs.size()), runs.data(), 2, lines, ref.px.data(), 800);
    int hollow = 0, solid = 0;
    for (const YokoRun& r : runs) (r.line == 0 ? hollow : solid) += r.flag == 2;
    EXPECT_EQ(hollow, static_cast<int>(runs.size() / 2));
    EXPECT_EQ(solid, 0);
    int count = 2;
    tbl_find_hollow_lines(static_cast<int>(runs.size()), runs.data(), &count, lines, ref.px.data());
    EXPECT_EQ(count, 2);
    EXPECT_EQ(lines[0].kind, 2);
    EXPECT_EQ(lines[1].kind, 0);
    // A single hollow stretch of 60 at the end of a long line: a hollow
    // record of the stretch, kept deleted (the stretch is the line's own
    // rule; a live copy came back as a second line, and a second row of
    // cells, wherever the merge that follows missed it on a skewed page).
    YokoLine one[4] = {MrYLine(0, 999, 10, 14)};
    std::vector<YokoRun> parts;
    for (int x = 0; x < 1000; x += 20) parts.push_back(MrYRun(x, x + 19, 10, 14));
    for (YokoRun& r : parts) r.flag = r.xs >= 940 ? 2 : 0;
    count = 1;
    tbl_find_hollow_lines(static_cast<int>(parts.size()), parts.data(), &count, one, ref.px.data());
    ASSERT_EQ(count, 2);
    EXPECT_EQ(one[0].kind, 0);
    EXPECT_EQ(one[1].kind, 2);
    EXPECT_EQ(one[1].xs, 940);
    EXPECT_EQ(one[1].xe, 999);
    EXPECT_EQ(one[1].deleted, -1);
}

// A frame drawn at labelling scale, its lines as the extraction finds them.
struct Frame {
    Bitmap page;
    YokoLine yoko[kMaxTableLines];
    TateLine tate[kMaxTableLines];
    YokoRun yokoRuns[kMaxTableRuns];
    TateRun tateRuns[kMaxTableRuns];
    int yokoCount = 2, tateCount = 2, yokoRunCount = 0, tateRunCount = 0;
    TableBox box{};
    Frame(int rho) : page(400, 300) {
        const int x0 = 40, y0 = 30, x1 = 340, y1 = 250;
        tabletest::TableSpec s;
        s.rows = {y0, y1};
        s.cols = {x0, x1};
        s.thickness = 2;
        s.cornerRadius = rho;
        s.width = 400, s.height = 300;
        page = tabletest::DrawTable(s).page;
        yoko[0] = MrYLine(x0 + rho, x1 - rho, y0 - 1, y0 + 1);
        yoko[1] = MrYLine(x0 + rho, x1 - rho, y1 - 1, y1 + 1);
        tate[0] = MrTLine(x0 - 1, x0 + 1, y0 + rho, y1 - rho);
        tate[1] = MrTLine(x1 - 1, x1 + 1, y0 + rho, y1 - rho);
        for (int i = 0; i < 2; ++i) yoko[i].yStart = yoko[i].yEnd = i ? y1 : y0;
        tate[0].xTop = tate[0].xBottom = x0;
        tate[1].xTop = tate[1].xBottom = x1;
        box = TableBox{x0 - 1, y0 - 1, x1 + 1, y1 + 1};
    }
    TraceImage Image() const { return TraceImage{page.px.data(), page.stride, page.h}; }
};

TEST(RoundedCorners, ArcsAtTheEndsOfTheFrameLinesAreCompleted) {
    tabletest::SetPageGlobals(800, 600, 300);
    set_mode_flags(0);
    select_tuning_set(0);
    for (const int rho : {0, 12}) {
        auto f = std::make_unique<Frame>(rho);
        CmnWork cmn{};
        ASSERT_EQ(SetCmn(&cmn, 150, 0), 0);
        const int initial = cmn.cornerSize;
        tbl_complete_rounded_h(&cmn, f->box, &f->yokoRunCount, f->yokoRuns, &f->tateRunCount, f->tateRuns, &f->yokoCount,
                               f->yoko, &f->tateCount, f->tate, f->Image());
        if (rho == 0) {
            EXPECT_EQ(cmn.rounded, 0);
            EXPECT_EQ(cmn.cornerSize, initial);
            EXPECT_EQ(cmn.yokoPieceCount, 0);
        } else {
            EXPECT_EQ(cmn.rounded, 1);
            EXPECT_EQ(cmn.yokoPieceCount, 4);  // four accepted arcs
            EXPECT_EQ(f->yoko[0].roundEnd, 1);
            EXPECT_LE(f->yoko[0].xs, 42);      // the ends moved along the arcs
            EXPECT_GE(f->yoko[1].xe, 338);
            EXPECT_GE(cmn.cornerSize, rho);
            EXPECT_LE(cmn.cornerSize, rho + 3 * 3 + 5);
        }
        tbl_complete_rounded_v(&cmn, f->box, &f->yokoRunCount, f->yokoRuns, &f->tateRunCount, f->tateRuns,
                               &f->yokoCount, f->yoko, &f->tateCount, f->tate, f->Image());
        EXPECT_EQ(cmn.tatePieceCount, rho ? 4 : 0);
        EXPECT_EQ(cmn.rounded, rho ? 1 : 0);
        if (rho) {
            EXPECT_LE(f->tate[0].top, 33);
        }
        free_cmn(&cmn);
    }
}

// Two facing corner pieces that must be bridged while the run list is full:
// the bridge is left out with its code, and the corner size learned from the
// arcs is kept all the same (the frame extraction goes on without the bridge).
TEST(RoundedCorners, AFullListForTheBridgeKeepsTheLearnedCornerSize) {
    tabletest::SetPageGlobals(800, 600, 300);
    set_mode_flags(0);
    select_tuning_set(0);
    int learned[2] = {0, 0}, initial = 0;
    for (const bool full : {false, true}) {
        auto f = std::make_unique<Frame>(12);
        CmnWork cmn{};
        ASSERT_EQ(SetCmn(&cmn, 150, 0), 0);
        cmn.cornerSize = initial = 60;  // far from what the arcs teach
        // Inside the frame: the right piece first, the left one a pixel
        // before it on the same rows.
        cmn.tatePieces[cmn.tatePieceCount++] = CornerPiece{180, 120, 200, 122};
        cmn.tatePieces[cmn.tatePieceCount++] = CornerPiece{150, 120, 179, 122};
        if (full) f->yokoRunCount = kMaxTableRuns;
        const int yokoBefore = f->yokoCount;
        const int rc = tbl_complete_rounded_v(&cmn, f->box, &f->yokoRunCount, f->yokoRuns, &f->tateRunCount,
                                              f->tateRuns, &f->yokoCount, f->yoko, &f->tateCount, f->tate, f->Image());
        EXPECT_EQ(rc, full ? 10 : 0);
        EXPECT_EQ(f->yokoCount, yokoBefore + (full ? 0 : 1));  // the bridge's line
        EXPECT_EQ(cmn.rounded, 1);
        learned[full] = cmn.cornerSize;
        free_cmn(&cmn);
    }
    EXPECT_NE(learned[0], initial);
    EXPECT_EQ(learned[1], learned[0]);
}

TEST(CornerPreparation, MarksCornerLinesAndPullsBackRoundedEnds) {
    for (const int mode : {0, 1}) {
        set_mode_flags(mode);
        YokoLine yoko[2] = {MrYLine(10, 200, 10, 12), MrYLine(10, 200, 100, 102)};
        yoko[1].kind = 1;
        TateLine tate[3] = {MrTLine(10, 12, 10, 102), MrTLine(198, 200, 10, 102), MrTLine(100, 101, 30, 80)};
        tate[1].kind = 2;
        CmnWork cmn{};
        ASSERT_EQ(SetCmn(&cmn, 150, 0), 0);
        cmn.frames[0] = HyouFrame{0, 1, 0, 1, 10, 200, 10, 102, 0x80, 0};
        cmn.frames[1] = HyouFrame{0, 1, 0, 2, 10, 101, 10, 102, 0, 1};  // a halftone area: skipped
        cmn.frameCount = 2;
        cmn.cornerSize = 5;
        tbl_prepare_corners(&cmn, tate, yoko);
        EXPECT_EQ(yoko[0].kind, mode == 0 ? 8 : 0);
        EXPECT_EQ(yoko[1].kind, mode == 0 ? 9 : 1);
        EXPECT_EQ(tate[1].kind, mode == 0 ? 10 : 2);
        EXPECT_EQ(tate[2].kind, 0);
        EXPECT_EQ(tate[0].top, 15);  // pulled back by the corner size at a rounded entry
        EXPECT_EQ(tate[0].bottom, 97);
        EXPECT_EQ(yoko[0].xs, 15);
        EXPECT_EQ(yoko[0].xe, 195);
        free_cmn(&cmn);
    }
    set_mode_flags(0);
}

TEST(HollowSnapping, HollowLinesReachTheCellsBordersOrLoseTheirKind) {
    tabletest::SetPageGlobals(800, 600, 300);
    const Bitmap ref(800, 600);
    CellWork cell{};
    cell.x0 = 10, cell.x1 = 200, cell.y0 = 10, cell.y1 = 100;
    cell.innerLeft = 14, cell.innerRight = 196, cell.innerTop = 14, cell.innerBottom = 96;
    YokoLine lines[2] = {MrYLine(18, 190, 8, 13), MrYLine(60, 80, 8, 13)};
    lines[0].kind = lines[1].kind = 2;
    tbl_snap_hollow_h(2, lines, 1, &cell, 45, ref.px.data(), 800);
    EXPECT_EQ(lines[0].xs, 10);
    EXPECT_EQ(lines[0].xe, 200);
    EXPECT_EQ(lines[0].kind, 2);
    EXPECT_EQ(lines[1].kind, 0);  // shorter than 45
    TateLine v = MrTLine(8, 13, 20, 92);
    v.kind = 2;
    tbl_snap_hollow_v(1, &v, 1, &cell, 30, ref.px.data(), 800);
    EXPECT_EQ(v.top, 10);
    EXPECT_EQ(v.bottom, 100);
}

}  // namespace
