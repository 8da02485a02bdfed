// The resolution parameter sets and mode flags, the band masks and the
// chaining and merging of runs into ruled lines: unit cases and drawn table
// pages whose lines are known.
#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/LineEnds.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/colour/TuningSets.h"
#include "ocr/tableocr/gen1/LineMerge.h"
#include "ocr/tableocr/gen1/LineRefine.h"
#include "ocr/tableocr/gen1/RuledMasks.h"
#include "ocr/tableocr/tests/Pipeline.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tabletest::Bitmap;

TEST(TuningSets, FillEverySetAndRefuseOtherCodes) {
    struct Row {
        int code, resolution, hDotWidthMin, vDotCountMin, hGapMax, vDotHeightMax, mergeStep;
        float ratio;
    };
    const Row rows[] = {{0, 400, 2, 5, 20, 14, 5, 0.7f},   {1, 150, 1, 10, 18, 6, 3, 0.8f},
                        {150, 150, 1, 10, 18, 6, 3, 0.8f}, {100, 100, 1, 10, 16, 4, 3, 0.7f},
                        {200, 200, 1, 10, 20, 8, 3, 0.7f}, {300, 300, 1, 10, 30, 12, 3, 0.7f},
                        {400, 400, 1, 10, 40, 16, 3, 0.7f}, {600, 600, 1, 10, 60, 24, 3, 0.7f}};
    for (const Row& r : rows) {
        ASSERT_EQ(select_tuning_set(r.code), 0) << r.code;
        EXPECT_EQ(g_tableTuning.resolution, r.resolution);
        EXPECT_EQ(g_tableTuning.hDotWidthMin, r.hDotWidthMin);
        EXPECT_EQ(g_tableTuning.vDotCountMin, r.vDotCountMin);
        EXPECT_EQ(g_tableTuning.hGapMax, r.hGapMax);
        EXPECT_EQ(g_tableTuning.vDotHeightMax, r.vDotHeightMax);
        EXPECT_EQ(g_tableTuning.mergeStep, r.mergeStep);
        EXPECT_FLOAT_EQ(g_tableTuning.lengthRatio, r.ratio);
    }
    ASSERT_EQ(select_tuning_set(1), 0);
    const TableTuningParams one = g_tableTuning;
    ASSERT_EQ(select_tuning_set(150), 0);
    EXPECT_EQ(0, std::memcmp(&one, &g_tableTuning, sizeof(one)));
    EXPECT_EQ(select_tuning_set(250), 1);
    EXPECT_EQ(0, std::memcmp(&one, &g_tableTuning, sizeof(one)));
}

TEST(ModeFlags, SetTheDefaultOrTheAlternativeFlags) {
    ASSERT_EQ(set_mode_flags(1), 0);
    EXPECT_EQ(g_tableMode.speckX, 2);
    EXPECT_EQ(g_tableMode.markCorners, 0);
    EXPECT_EQ(g_tableMode.completionLimit, 40);
    EXPECT_EQ(set_mode_flags(2), 1);
    EXPECT_EQ(g_tableMode.completionLimit, 40);
    ASSERT_EQ(set_mode_flags(0), 0);
    EXPECT_EQ(g_tableMode.speckY, 1);
    EXPECT_EQ(g_tableMode.keepDiagonal, 1);
    EXPECT_EQ(g_tableMode.scaleRects, 1);
    EXPECT_EQ(g_tableMode.fullThreshold, 1);
    EXPECT_EQ(g_tableMode.tateCompletion, 0);
}

// A horizontal run of one strip.
YokoRun YRun(int xs, int xe, int top, int bottom) {
    return YokoRun{xs, xe, top, bottom, 0, 1, -1, xe, xs, top, top, 0};
}

TEST(YokoChaining, ChainsTouchingRunsIntoLinesAndRefusesSlopes) {
    std::vector<YokoLine> lines(kMaxTableLines);
    int n = 0;
    // Touching diagonally (x gap 1, y gap 1) chains.
    std::vector<YokoRun> runs = {YRun(0, 20, 10, 12), YRun(21, 40, 13, 15), YRun(41, 60, 13, 14)};
    runs[1].rightReach = 44, runs[1].yRight = 14;
    ASSERT_EQ(SEL_YOKO_TOUGOU(3, runs.data(), &n, lines.data(), 0), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(lines[0].xs, 0);
    EXPECT_EQ(lines[0].xe, 60);
    EXPECT_EQ(lines[0].top, 10);
    EXPECT_EQ(lines[0].bottom, 15);
    EXPECT_EQ(lines[0].rightReach, 60);  // the largest reach, the later run on ties
    EXPECT_EQ(lines[0].meanThickness, (3 + 3 + 2) / 3);
    EXPECT_EQ(runs[2].line, 0);
    // A top drifting by 7 over 100 is refused, by 6 accepted.
    for (const int drift : {6, 7}) {
        std::vector<YokoRun> r;
        for (int i = 0; i < 5; ++i) r.push_back(YRun(20 * i, 20 * i + 19 + (i == 4 ? 1 : 0), 50 + drift * i / 4, 52 + drift * i / 4));
        ASSERT_EQ(SEL_YOKO_TOUGOU(5, r.data(), &n, lines.data(), 0), 0);
        EXPECT_EQ(n, drift == 6 ? 1 : 0) << drift;
        EXPECT_EQ(r[0].used, 1);
    }
    // Runs that are not valid start nothing.
    runs = {YRun(0, 20, 10, 12)};
    runs[0].valid = -1;
    ASSERT_EQ(SEL_YOKO_TOUGOU(1, runs.data(), &n, lines.data(), 0), 0);
    EXPECT_EQ(n, 0);
}

TEST(YokoChaining, AtAForkKeepsTheLongerChain) {
    std::vector<YokoLine> lines(4);
    int n = 0;
    // After the first run two runs would join: the first leads nowhere, the
    // later one on to a long chain.
    std::vector<YokoRun> runs = {YRun(0, 20, 10, 12), YRun(21, 30, 13, 15), YRun(21, 40, 9, 11), YRun(41, 200, 9, 11)};
    ASSERT_EQ(SEL_YOKO_TOUGOU(4, runs.data(), &n, lines.data(), 0), 0);
    ASSERT_GE(n, 1);
    EXPECT_EQ(lines[0].xe, 200);
    EXPECT_EQ(runs[1].used, 1);
    EXPECT_EQ(runs[1].line, -1);
}

TEST(YokoChaining, AnEndRunGrownByAWordsStrokesNeitherSlantsTheChainNorGivesItsEnd) {
    // A rule's piece of one cell (labelling rows 408-412, columns 503-607),
    // a word standing on its first columns: the stacked merge took the
    // letters' run into the rule's first run (rows 398-412), whose traced
    // end row is the word's (400), or the letters' run stood on the rule's
    // run and started the chain (merged 4904). The piece was refused as
    // slanted and lost, its two cells joined (merged 7728, 4904). The runs
    // beside the grown ones on the rule's rows, or on a slant of 7 rows over
    // 89 columns, which stays refused.
    std::vector<YokoLine> lines(4);
    const struct {
        int grown, lastTop;  // runs grown at the start; the last run's top
        bool atRight;        // the grown runs at the right end instead
        bool standing;       // a run of the word's own on the first rule run
        int lineCount;
    } cases[] = {{1, 408, false, false, 1}, {2, 408, false, false, 1}, {1, 408, true, false, 1},
                 {0, 408, false, true, 1},  {1, 400, false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.grown) + " grown, last top " + std::to_string(c.lastTop) +
                     (c.atRight ? " right" : "") + (c.standing ? " standing" : ""));
        std::vector<YokoRun> runs;
        for (int i = 0; i < 6; ++i) {
            const int k = c.atRight ? 5 - i : i;
            const int drop = (c.lastTop - 408) * k / 5;
            YokoRun r = YRun(503 + 15 * k, 532 + 15 * k, 408 + drop, 412 + drop);
            if (i < c.grown) r.top = 398, r.yLeft = r.yRight = 400;
            else r.yLeft = r.yRight = 410 + drop;
            runs.push_back(r);
        }
        if (c.atRight) std::reverse(runs.begin(), runs.end());
        if (c.standing) {
            YokoRun word = YRun(503, 532, 398, 407);
            word.yLeft = word.yRight = 400;
            runs.insert(runs.begin(), word);
        }
        int n = 0;
        ASSERT_EQ(SEL_YOKO_TOUGOU(static_cast<int>(runs.size()), runs.data(), &n, lines.data(), 0), 0);
        ASSERT_EQ(n, c.lineCount);
        if (!n) continue;
        EXPECT_EQ(lines[0].xs, 503);
        EXPECT_EQ(lines[0].xe, 607);
        EXPECT_EQ(lines[0].top, 398);
        EXPECT_EQ(lines[0].yStart, 410);
        EXPECT_EQ(lines[0].yEnd, 410);
        EXPECT_EQ(lines[0].leftReach, c.atRight || c.standing ? 503 : 503 + 15 * c.grown);
        EXPECT_EQ(lines[0].rightReach, c.atRight ? 592 : 607);
    }
}

TEST(YokoChaining, RunsReadAsGrownRefuseNoChainThatIsNotSlanted) {
    // A double rule (labelling rows 309-318 along its length) under a word
    // whose letters fill its gap over its first columns (double 15125): the
    // chain began on the letters' run (rows 304-306), took the stacked run
    // of letters and rule, and one run of the lower stroke alone (313-317);
    // the rule's runs beyond, taller than that stroke, read as grown over
    // it, and the slope over the first three runs refused the whole chain.
    // The whole chain does not slant and stays; a chain that slants as a
    // whole stays refused.
    for (const int rise : {2, 89}) {
        SCOPED_TRACE(rise);
        std::vector<YokoRun> runs = {YRun(50, 78, 304, 306), YRun(56, 100, 303, 317), YRun(79, 123, 313, 317)};
        for (int i = 0; i < 35; ++i) {
            const int top = 311 - rise * i / 34;
            runs.push_back(YRun(101 + 22 * i, 145 + 22 * i, top, top + 7));
        }
        for (YokoRun& r : runs) r.yLeft = r.yRight = (r.top + r.bottom) / 2;
        std::vector<YokoLine> lines(4);
        int n = 0;
        ASSERT_EQ(SEL_YOKO_TOUGOU(static_cast<int>(runs.size()), runs.data(), &n, lines.data(), 0), 0);
        ASSERT_EQ(n, rise == 2 ? 1 : 0);
        if (!n) continue;
        EXPECT_EQ(lines[0].xs, 50);
        EXPECT_EQ(lines[0].xe, 145 + 22 * 34);
        EXPECT_EQ(lines[0].top, 303);
        EXPECT_EQ(lines[0].bottom, 318);
        EXPECT_EQ(runs.back().line, 0);
    }
}

TEST(YokoChaining, AtAForkOfOneSpanTakesTheRuleOverAWordsStackedRun) {
    // A rule's piece beside a merged cell (labelling rows 125-129), a word
    // standing on it whose letters gave a run of their own in one band
    // window (rows 121-124): the first chain stepped onto it and off again,
    // both chains span alike, and the slant check traced the letters' run
    // and deleted the piece (merged 8446). A left-out run of other columns
    // is no such detour, and the tie keeps the first chain.
    const struct {
        int wordEnd;
        bool skipped;
    } cases[] = {{93, true}, {85, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wordEnd);
        // In window order, a rule's runs further down between them.
        std::vector<YokoRun> runs = {YRun(36, 64, 125, 129), YRun(36, 64, 300, 304),       YRun(50, 79, 125, 129),
                                     YRun(50, 79, 300, 304), YRun(65, c.wordEnd, 121, 124), YRun(65, 94, 125, 129),
                                     YRun(80, 109, 125, 129)};
        std::vector<YokoLine> lines(4);
        int n = 0;
        ASSERT_EQ(SEL_YOKO_TOUGOU(static_cast<int>(runs.size()), runs.data(), &n, lines.data(), 0), 0);
        ASSERT_EQ(n, 2);
        EXPECT_EQ(lines[0].xs, 36);
        EXPECT_EQ(lines[0].xe, 109);
        EXPECT_EQ(lines[0].top, c.skipped ? 125 : 121);
        EXPECT_EQ(runs[4].used, 1);
        EXPECT_EQ(runs[4].line, c.skipped ? -1 : 0);
        EXPECT_EQ(runs[5].line, 0);
    }
}

TEST(YokoChaining, AWordsRunsAtAChainsEndLeaveItWithTheRunsGrownUnderThem) {
    // A rule's piece beside a merged cell, a word standing on its first (or
    // last) columns. The chain went on to runs of the letters' tops alone
    // above the runs the stacked merge grew over the rule (merged 27480: the
    // chain refused as slanted from there, the piece lost; 16872: the line's
    // end and row taken from the letters, the rule read twice), or began on
    // a letters' run stacked on the rule's first run (31268). The word's and
    // the grown runs leave the chain, the rule's own runs stay. A first run
    // reaching down on to the rule's rows is no word's, and the chain stays
    // whole; nor, read from the chain's far end, is the rule a word's under
    // the letters' tops.
    const struct {
        const char* name;
        std::vector<YokoRun> head;  // the word's and grown runs, outermost first
        bool atRight;               // they end the chain instead
        int ruleTop;
        bool leave;
    } cases[] = {
        {"tops over a grown run", {YRun(407, 426, 136, 139), YRun(412, 441, 136, 140), YRun(427, 456, 136, 148)}, false,
         144, true},
        {"tops over two grown runs", {YRun(410, 433, 74, 78), YRun(395, 424, 75, 87), YRun(381, 409, 75, 88)}, true, 85,
         true},
        {"tops over a grown run, at the right",
         {YRun(450, 470, 136, 139), YRun(441, 460, 136, 140), YRun(427, 456, 136, 148)},
         true, 144, true},
        {"stacked on the rule's run", {YRun(470, 480, 350, 354)}, false, 355, true},
        {"reaching the rule's rows", {YRun(407, 426, 136, 144), YRun(412, 441, 136, 140), YRun(427, 456, 136, 148)},
         false, 144, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<YokoRun> rule;
        const int first = c.atRight ? c.head.back().xs + 14 - 89 : c.head.back().xe - 14;
        for (int i = 0; i < 5; ++i) rule.push_back(YRun(first + 15 * i, first + 29 + 15 * i, c.ruleTop, c.ruleTop + 4));
        std::vector<YokoRun> runs = c.atRight ? rule : c.head;
        if (c.atRight) runs.insert(runs.end(), c.head.rbegin(), c.head.rend());
        else runs.insert(runs.end(), rule.begin(), rule.end());
        for (YokoRun& r : runs) r.yLeft = r.yRight = (r.top + r.bottom) / 2;
        std::vector<YokoLine> lines(4);
        int n = 0;
        ASSERT_EQ(SEL_YOKO_TOUGOU(static_cast<int>(runs.size()), runs.data(), &n, lines.data(), 0), 0);
        ASSERT_EQ(n, 1);
        const size_t h = c.head.size();
        for (size_t k = 0; k < h; ++k) {
            const YokoRun& r = c.atRight ? runs[runs.size() - 1 - k] : runs[k];
            EXPECT_EQ(r.used, 1) << k;
            EXPECT_EQ(r.line, c.leave ? -1 : 0) << k;
        }
        if (!c.leave) {
            EXPECT_EQ(lines[0].xs, c.head.front().xs);
            continue;
        }
        EXPECT_EQ(lines[0].xs, rule.front().xs);
        EXPECT_EQ(lines[0].xe, rule.back().xe);
        EXPECT_EQ(lines[0].top, c.ruleTop);
        EXPECT_EQ(lines[0].yStart, c.ruleTop + 2);
        EXPECT_EQ(lines[0].yEnd, c.ruleTop + 2);
    }
}

TEST(YokoEnds, AnEndOnAWordsFootIsTracedOnAlongTheRuleBelow) {
    // A row rule (rows 20-21) with a word's first letter standing on it:
    // the letter's foot curls down to row 17 at column 30, two white rows
    // above the rule there, and joins the rule only at columns 33-35. A
    // line whose left end was read on the foot traced no further from it
    // (a row rule's piece beside a merged cell left short of the cell's
    // side). Traced again from the rule below, it runs on to the rule's
    // own end; where the rule begins under the foot, the end stays.
    struct Case {
        int ruleStart, xs, yStart;
    };
    for (const Case c : {Case{10, 10, 20}, Case{30, 30, 17}}) {
        Bitmap page(160, 40);
        page.Fill(c.ruleStart, 20, 150, 21);
        page.Fill(30, 17, 31, 17);
        page.Fill(31, 18, 33, 18);
        page.Fill(33, 19, 35, 19);
        g_tablePage.gapTol2 = 3;
        YokoLine l{};
        l.xs = l.leftReach = 30, l.xe = l.rightReach = 150;
        l.top = 17, l.bottom = 21, l.yStart = 17, l.yEnd = 20;
        int length = 0, rise = 0;
        extend_yoko_line_ends(1, &l, TableBox{0, 0, 159, 39}, &length, &rise,
                              TraceImage{page.px.data(), page.stride, page.h});
        EXPECT_EQ(l.xs, c.xs) << c.ruleStart;
        EXPECT_EQ(l.leftReach, c.xs) << c.ruleStart;
        EXPECT_EQ(l.yStart, c.yStart) << c.ruleStart;
        EXPECT_EQ(l.xe, 150) << c.ruleStart;
    }
}

TEST(YokoChaining, StopsAtTheLineLimit) {
    std::vector<YokoRun> runs;
    for (int i = 0; i < kMaxTableLines + 5; ++i) runs.push_back(YRun(0, 40, 5 * i, 5 * i + 1));
    std::vector<YokoLine> lines(kMaxTableLines);
    int n = 0;
    EXPECT_EQ(SEL_YOKO_TOUGOU(static_cast<int>(runs.size()), runs.data(), &n, lines.data(), 0), 30);
    EXPECT_EQ(n, kMaxTableLines);
}

TEST(YokoMerge, MergesOverlappingLinesOfOneRowOnly) {
    tabletest::SetPageGlobals(2000, 2000, 300);  // r5 = 7
    auto line = [](int xs, int xe, int top, int bottom, int kind) {
        YokoLine l{};
        l.xs = l.leftReach = xs, l.xe = l.rightReach = xe, l.top = top, l.bottom = bottom, l.kind = kind;
        return l;
    };
    struct Case {
        int kind1, bottom2, kind2;
        bool merged;
    };
    for (const Case c : {Case{0, 12, 0, true}, Case{0, 20, 0, false}, Case{1, 12, 0, false}, Case{1, 12, 1, true},
                         Case{0, 12, 2, true}}) {
        YokoLine lines[2] = {line(0, 100, 8, 10, c.kind1), line(50, 160, 9, c.bottom2, c.kind2)};
        YokoRun runs[2] = {YRun(0, 100, 8, 10), YRun(50, 160, 9, c.bottom2)};
        runs[0].line = 0, runs[1].line = 1;
        tbl_merge_yoko_lines(lines, 2, runs, 2);
        EXPECT_EQ(lines[1].deleted == -1, c.merged) << c.kind1 << c.bottom2 << c.kind2;
        if (c.merged) {
            EXPECT_EQ(lines[0].xe, 160);
            EXPECT_EQ(runs[1].line, 0);
            EXPECT_EQ(lines[0].kind, c.kind1 == 1 && c.kind2 == 1 ? 1 : 0);
        }
    }
}

TEST(TateRuns, JoinRunsOfOneRowsWithinTheirGap) {
    auto run = [](int left, int right, int line) { return TateRun{left, right, 10, 30, 0, 1, line, 0, 30, 10, 0, 0, 0}; };
    TateRun a[] = {run(10, 12, 0), run(20, 22, 0), run(30, 31, 1)};
    tbl_join_tate_line_runs(3, a);  // 8 apart on one line: joined; the other line: not
    EXPECT_EQ(a[0].right, 22);
    EXPECT_EQ(a[1].used, 1);
    EXPECT_EQ(a[2].used, 0);
    TateRun b[] = {run(10, 12, 0), run(20, 22, 1), run(26, 27, 2)};
    tbl_join_tate_runs(3, b);  // 8 apart: no; then 4 apart: joined whatever the lines
    EXPECT_EQ(b[0].used + b[1].used, 0);
    EXPECT_EQ(b[1].right, 27);
    EXPECT_EQ(b[2].used, 1);
}

TEST(TateLines, HollowRunsSplitOrTurnTheLine) {
    // A double vertical rule on the reference page (f = 2): two strokes with a white middle.
    tabletest::SetPageGlobals(200, 600, 300);
    Bitmap ref(200, 600);
    ref.Fill(100, 20, 102, 580);
    ref.Fill(107, 20, 109, 580);
    std::vector<TateLine> lines(8);
    lines[0].left = 49, lines[0].right = 55, lines[0].top = 10, lines[0].bottom = 289;
    std::vector<TateRun> runs;
    for (int y = 10; y < 290; y += 20)
        runs.push_back(TateRun{49, 55, y, std::min(y + 19, 289), 0, 1, 0, 0, 0, 0, 0, 0, 0});
    tbl_mark_hollow_tate_runs(lines.data(), 1, runs.data(), static_cast<int>(runs.size()), ref.px.data(), 200);
    for (const TateRun& r : runs) EXPECT_EQ(r.kind, 2);
    int count = 1;
    tbl_split_hollow_tate_lines(static_cast<int>(runs.size()), runs.data(), &count, lines.data());
    EXPECT_EQ(count, 1);  // hollow over its whole height: the line itself becomes hollow
    EXPECT_EQ(lines[0].kind, 2);
    EXPECT_EQ(lines[0].hollow, 2);
    // A solid line with one long hollow stretch keeps its kind and gets the stretch.
    lines[0].kind = 0;
    for (size_t i = 0; i < runs.size(); ++i) runs[i].kind = i >= 3 && i < 7 ? 2 : 0;
    runs[0].left = 40;  // wider runs elsewhere: not a hollow line by width
    tbl_split_hollow_tate_lines(static_cast<int>(runs.size()), runs.data(), &count, lines.data());
    EXPECT_EQ(lines[0].kind, 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(lines[1].kind, 2);
    EXPECT_EQ(lines[1].top, runs[3].top);
    EXPECT_EQ(lines[1].bottom, runs[6].bottom);
    EXPECT_EQ(lines[1].deleted, -1);  // closed inside the walk
}

TEST(TateLines, RankByMiddleLeftToRight) {
    TateLine lines[4] = {};
    const int mids[] = {50, 10, 50, 30};
    for (int i = 0; i < 4; ++i) lines[i].left = lines[i].right = mids[i];
    rank_tate_lines(4, lines);
    EXPECT_EQ(lines[1].number, 0);
    EXPECT_EQ(lines[3].number, 1);
    EXPECT_EQ(lines[0].number, 2);  // ties: the lower index first
    EXPECT_EQ(lines[2].number, 3);
}

// The band-mask pages: page globals of a 300 dpi labelling (r = 150,
// L = T20 = 30, r5 = 7) and a 400 x 300 page with the frame of one member
// (20..380 by 20..280) and an inner rule at rows 150-151.
Bitmap BandMaskFrame() {
    tabletest::SetPageGlobals(800, 600, 300);
    g_tablePage.gapTol = 7;
    select_tuning_set(0);
    Bitmap page(400, 300);
    page.Fill(20, 20, 380, 22);
    page.Fill(20, 150, 380, 151);
    page.Fill(20, 278, 380, 280);
    page.Fill(20, 20, 22, 280);
    page.Fill(378, 20, 380, 280);
    return page;
}

TEST(BandMasks, KeepLineBandsAndDropTextOfTheMember) {
    // One member: a frame with an inner line, and text blobs in it.
    Bitmap page = BandMaskFrame();
    for (int x = 40; x < 300; x += 14) page.Fill(x, 60, x + 8, 75);  // a row of characters
    std::vector<int32_t> map(static_cast<size_t>(page.w) * page.h, 0);
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x)
            if (page.Get(x, y) && (x <= 22 || x >= 378 || y <= 22 || y >= 278 || (y >= 150 && y <= 151))) map[y * page.w + x] = 1;
    LblRect labels[2] = {{0, 0, 0, 0, 0, 0}, {1, 20, 20, 380, 280, 0}};
    MemberPixels src;
    src.labelMap = map.data();
    src.mapRowLength = page.w;
    std::vector<uint8_t> mask(page.px.size()), s1(page.px.size()), s2(page.px.size());
    const int members[] = {1};
    ASSERT_EQ(SEL_mask_new(members, 1, labels, 30, page.px.data(), mask.data(), page.w, src, s1.data(), s2.data(), page.h), 0);
    auto rowBlack = [&](const std::vector<uint8_t>& m, int y) {
        return tbl_bits_count(m.data() + static_cast<size_t>(page.stride) * y, 0, page.w - 1);
    };
    auto bandBlack = [&](const std::vector<uint8_t>& m, int y0, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y) n += rowBlack(m, y);
        return n;
    };
    EXPECT_GT(bandBlack(mask, 19, 23), 300);   // the top line
    EXPECT_GT(bandBlack(mask, 149, 152), 300);  // the inner line
    EXPECT_GT(bandBlack(mask, 277, 281), 300);  // the bottom line, on the member's last rows
    EXPECT_EQ(bandBlack(mask, 40, 100), 0);     // no band through the characters
    std::vector<uint8_t> vmask(page.px.size());
    ASSERT_EQ(SEL_mask_new_tate(members, 1, labels, 30, page.px.data(), vmask.data(), page.w, src, s1.data(), s2.data(),
                                page.h),
              0);
    auto columnBlack = [&](int x) {
        int n = 0;
        for (int y = 0; y < page.h; ++y) n += tbl_bit(vmask.data() + static_cast<size_t>(page.stride) * y, x);
        return n;
    };
    int left = 0, right = 0;
    for (int x = 19; x <= 23; ++x) left += columnBlack(x);
    for (int x = 377; x <= 381; ++x) right += columnBlack(x);
    EXPECT_GT(left, 200);
    EXPECT_GT(right, 200);
    int text = 0;
    for (int x = 40; x < 300; ++x) text += columnBlack(x);
    EXPECT_LT(text, 40);
}

TEST(BandMasks, WriteBothStrokesOfADoubleRule) {
    // A frame whose first inner rule is drawn twice, 4 rows apart (closer
    // than r5): the second stroke is held back while it follows the first
    // closely and is written once the next band (the second inner rule)
    // comes.
    Bitmap page = BandMaskFrame();
    page.Fill(20, 154, 380, 155);
    page.Fill(20, 210, 380, 211);
    std::vector<int32_t> map(static_cast<size_t>(page.w) * page.h, 0);
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x)
            if (page.Get(x, y)) map[y * page.w + x] = 1;
    LblRect labels[2] = {{0, 0, 0, 0, 0, 0}, {1, 20, 20, 380, 280, 0}};
    MemberPixels src;
    src.labelMap = map.data();
    src.mapRowLength = page.w;
    std::vector<uint8_t> mask(page.px.size()), s1(page.px.size()), s2(page.px.size());
    const int members[] = {1};
    ASSERT_EQ(SEL_mask_new(members, 1, labels, 30, page.px.data(), mask.data(), page.w, src, s1.data(), s2.data(), page.h), 0);
    auto bandBlack = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y) n += tbl_bits_count(mask.data() + static_cast<size_t>(page.stride) * y, 0, page.w - 1);
        return n;
    };
    EXPECT_GT(bandBlack(150, 151), 300);  // the first stroke
    EXPECT_GT(bandBlack(154, 155), 300);  // the second
    EXPECT_EQ(bandBlack(152, 153), 0);    // not the white between them
    EXPECT_GT(bandBlack(210, 211), 300);  // the second inner rule
    EXPECT_GT(bandBlack(277, 281), 300);  // the bottom line
}

// The lines of a drawn table found by the line steps, against the truth.
struct PageCase {
    const char* name;
    tabletest::TableSpec spec;
};

tabletest::TableSpec Spec(int dpi, double skew, int thickness) {
    tabletest::TableSpec s;
    s.dpi = dpi;
    const int u = dpi / 10;  // a tenth of an inch
    s.rows = tabletest::Grid(8 * u, 4 * u, 6);
    s.cols = tabletest::Grid(6 * u, 12 * u, 4);
    s.thickness = thickness;
    s.skewDegrees = skew;
    s.text = true;
    s.specks = 300;
    s.width = 50 * u;
    s.height = 40 * u;
    return s;
}

std::vector<PageCase> PageCases() {
    std::vector<PageCase> cases;
    cases.push_back({"300 dpi solid", Spec(300, 0, 3)});
    cases.push_back({"200 dpi thin", Spec(200, 0, 2)});
    auto thick = Spec(300, 0.5, 3);
    thick.thickRows = {2};
    cases.push_back({"300 dpi thick row, 0.5 degree", thick});
    auto skewed = Spec(300, 1.0, 3);
    skewed.merged = {{1, 1}, {3, 2}};
    cases.push_back({"300 dpi merged cells, 1 degree", skewed});
    auto rounded = Spec(300, 0.3, 3);
    rounded.cornerRadius = 60;
    cases.push_back({"300 dpi rounded corners", rounded});
    auto twice = Spec(200, -0.8, 3);
    twice.doubleRows = {0};
    cases.push_back({"200 dpi double rule, -0.8 degree", twice});
    return cases;
}

// The y of a drawn line at labelling scale at x (labelling scale).
double LineY(const tabletest::DrawnLine& l, double x, int f) {
    const double t = (x * f - l.x0) / (l.x1 - l.x0);
    return (l.y0 + t * (l.y1 - l.y0)) / f;
}
double LineX(const tabletest::DrawnLine& l, double y, int f) {
    const double t = (y * f - l.y0) / (l.y1 - l.y0);
    return (l.x0 + t * (l.x1 - l.x0)) / f;
}

TEST(RuledLines, FindTheDrawnLinesOfTablePages) {
    for (const PageCase& c : PageCases()) {
        const tabletest::DrawnTable table = tabletest::DrawTable(c.spec);
        tabletest::LineSteps steps;
        std::string error;
        ASSERT_TRUE(steps.Run(table.page, c.spec.dpi, &error)) << c.name << ": " << error;
        const int f = steps.f;
        // Every drawn horizontal line has a found line along it, of its kind
        // and thickness.
        std::vector<bool> used(static_cast<size_t>(steps.yokoCount), false);
        for (size_t i = 0; i < table.hlines.size(); ++i) {
            const tabletest::DrawnLine& d = table.hlines[i];
            const double x0 = std::min(d.x0, d.x1) / f, x1 = std::max(d.x0, d.x1) / f;
            int match = -1;
            for (int k = 0; k < steps.yokoCount; ++k) {
                const YokoLine& l = steps.yoko[static_cast<size_t>(k)];
                if (l.deleted == -1) continue;
                const double mid = (l.xs + l.xe) / 2.0, y = LineY(d, mid, f);
                if (y < l.top - 2 || y > l.bottom + 2) continue;
                if (l.xs > x0 + 0.05 * (x1 - x0) || l.xe < x1 - 0.05 * (x1 - x0)) continue;
                match = k;
            }
            ASSERT_GE(match, 0) << c.name << ": horizontal line " << i;
            used[static_cast<size_t>(match)] = true;
            const YokoLine& l = steps.yoko[static_cast<size_t>(match)];
            if (d.rule == tabletest::Rule::Double) {
                EXPECT_EQ(l.kind, 2) << c.name << ": line " << i;
            } else {
                EXPECT_EQ(l.kind, 0) << c.name << ": line " << i;
                EXPECT_NEAR(l.thickness, d.thickness, 1.5) << c.name << ": line " << i;
            }
        }
        // Nothing else: no line through the text or the specks.
        for (int k = 0; k < steps.yokoCount; ++k) {
            const YokoLine& l = steps.yoko[static_cast<size_t>(k)];
            if (l.deleted == -1 || used[static_cast<size_t>(k)]) continue;
            bool onDrawn = false;
            for (const auto& d : table.hlines) {
                const double y = LineY(d, (l.xs + l.xe) / 2.0, f);
                onDrawn = onDrawn || (y >= l.top - 3 && y <= l.bottom + 3);
            }
            EXPECT_TRUE(onDrawn) << c.name << ": extra line " << l.xs << "," << l.top << ".." << l.xe << "," << l.bottom;
        }
        // Every drawn vertical segment has a vertical line along it.
        for (size_t i = 0; i < table.vlines.size(); ++i) {
            const tabletest::DrawnLine& d = table.vlines[i];
            const double y0 = std::min(d.y0, d.y1) / f, y1 = std::max(d.y0, d.y1) / f;
            bool found = false;
            for (int k = 0; k < steps.tateCount && !found; ++k) {
                const TateLine& l = steps.tate[static_cast<size_t>(k)];
                if (l.deleted == -1) continue;
                const double x = LineX(d, (l.top + l.bottom) / 2.0, f);
                found = x >= l.left - 2 && x <= l.right + 2 && l.top <= y0 + 0.1 * (y1 - y0) &&
                        l.bottom >= y1 - 0.1 * (y1 - y0);
            }
            EXPECT_TRUE(found) << c.name << ": vertical line " << i << " at x " << d.x0 / f << ", y " << y0 << ".." << y1;
        }
        // Rounded frame corners are completed along their arcs: the four
        // ends of the top and bottom lines, then those of the side lines.
        if (c.spec.cornerRadius) {
            CmnWork cmn{};
            ASSERT_EQ(SetCmn(&cmn, steps.r, 0), 0);
            tbl_complete_rounded_h(&cmn, steps.box, &steps.yokoRunCount, steps.yokoRuns.data(), &steps.tateRunCount,
                                   steps.tateRuns.data(), &steps.yokoCount, steps.yoko.data(), &steps.tateCount,
                                   steps.tate.data(), steps.Image());
            EXPECT_EQ(cmn.rounded, 1) << c.name;
            EXPECT_EQ(cmn.yokoPieceCount, 4) << c.name;
            tbl_complete_rounded_v(&cmn, steps.box, &steps.yokoRunCount, steps.yokoRuns.data(), &steps.tateRunCount,
                                   steps.tateRuns.data(), &steps.yokoCount, steps.yoko.data(), &steps.tateCount,
                                   steps.tate.data(), steps.Image());
            EXPECT_EQ(cmn.tatePieceCount, 4) << c.name;
            EXPECT_GE(cmn.cornerSize, c.spec.cornerRadius / steps.f) << c.name;
            free_cmn(&cmn);
        }
        // The vertical lines are ranked left to right.
        for (int k = 0; k + 1 < steps.tateCount; ++k)
            for (int j = 0; j < steps.tateCount; ++j) {
                const TateLine &a = steps.tate[static_cast<size_t>(k)], &b = steps.tate[static_cast<size_t>(j)];
                if ((a.left + a.right) / 2 < (b.left + b.right) / 2) {
                    EXPECT_LT(a.number, b.number);
                }
            }
    }
}

}  // namespace
