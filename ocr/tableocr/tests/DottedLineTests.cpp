// The dotted-line extraction: its working thresholds and dot routines, the
// chaining into lines, the verification tests, the stability of vertical
// lines, and the driver on drawn pages.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/colour/TuningSets.h"
#include "ocr/tableocr/gen1/DottedChain.h"
#include "ocr/tableocr/gen1/DottedDriver.h"
#include "ocr/tableocr/gen1/DottedExtract.h"
#include "ocr/tableocr/gen1/DottedLineSupport.h"
#include "ocr/tableocr/gen1/DottedStability.h"
#include "ocr/tableocr/gen1/DottedVerify.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using tabletest::Bitmap;

TEST(DottedThresholds, ScaleAbove200DpiExceptTheDotCounts) {
    ASSERT_EQ(select_tuning_set(200), 0);
    dotted_line_scale_thresholds(300);
    EXPECT_EQ(g_dottedWork.hGapMax, 30);
    EXPECT_EQ(g_dottedWork.vDotHeightMax, 12);
    EXPECT_EQ(g_dottedWork.hDotCountMin, 10);
    EXPECT_EQ(g_dottedWork.vDotCountMin, 10);
    EXPECT_EQ(g_dottedWork.amitenMargin, 13);
    EXPECT_EQ(g_dottedWork.neighbourReach, 36);
    dotted_line_scale_thresholds(200);
    EXPECT_EQ(g_dottedWork.hGapMax, 20);
    EXPECT_EQ(g_dottedWork.amitenMargin, 9);
    EXPECT_EQ(g_dottedWork.neighbourReach, 24);
}

// Dot boxes of one vertical line: y0 of each dot, heights given.
std::vector<DotBox> Column(const std::vector<int>& y0, const std::vector<int>& h, int x = 10) {
    std::vector<DotBox> v;
    for (size_t i = 0; i < y0.size(); ++i)
        v.push_back(DotBox{static_cast<uint16_t>(x), static_cast<uint16_t>(y0[i]), static_cast<uint16_t>(x + 2),
                           static_cast<uint16_t>(y0[i] + h[i] - 1)});
    return v;
}

TEST(DottedSupport, PitchHeightSortsAndGroups) {
    ASSERT_EQ(select_tuning_set(200), 0);
    dotted_line_scale_thresholds(200);  // vDotCountMin 10
    std::vector<int> y, h;
    for (int i = 0; i < 12; ++i) y.push_back(10 * i), h.push_back(i == 5 ? 6 : 3);
    const std::vector<DotBox> boxes = Column(y, h);
    const int32_t ranges[] = {0, 11, 3, 3};
    int height = 0, pitch = 0;
    EXPECT_EQ(dotted_pitch_height(boxes.data(), ranges, 0, &height, &pitch), 0);
    EXPECT_EQ(height, 6);
    EXPECT_EQ(pitch, 10);
    EXPECT_EQ(dotted_pitch_height(boxes.data(), ranges, 1, &height, &pitch), -1);
    EXPECT_EQ(pitch, 0);
    // A tall dot ends a group; groups under the minimum are dropped.
    int32_t groups[8];
    EXPECT_EQ(dotted_split_groups(boxes.data(), ranges, 0, 5, 100, groups), 0);
    EXPECT_EQ(dotted_split_groups(boxes.data(), ranges, 0, 10, 100, groups), 1);
    EXPECT_EQ(groups[0], 0);
    EXPECT_EQ(groups[1], 11);
    // All dots tall: no group.
    EXPECT_EQ(dotted_split_groups(boxes.data(), ranges, 0, 1, 100, groups), 0);
    // Sorting by dot count, then by the first dot.
    const int32_t lines[] = {0, 4, 5, 6, 7, 11, 1, 2};
    std::vector<DotBox> shifted = boxes;
    int index[] = {0, 1, 2, 3};
    EXPECT_EQ(dotted_sort_by_count_then_first(0, 3, index, shifted.data(), lines), 4);
    EXPECT_EQ(index[0], 3);  // 1 step
    EXPECT_EQ(index[1], 1);  // 1 step, later first dot
    EXPECT_EQ(index[2], 0);  // 4 steps
    EXPECT_EQ(index[3], 2);
    int one[] = {2};
    dotted_sort_by_last(0, 0, one, shifted.data(), lines);
    EXPECT_EQ(one[0], 2);
}

// A 200-dpi labelling of the page and its labels.
struct Labelled {
    std::vector<LblRect> labels = std::vector<LblRect>(kPageLabelCapacity + 4);
    int count = 0;
    explicit Labelled(const Bitmap& page) {
        std::vector<uint8_t> work(kLabelWorkBytes);
        LblRect* a = labels.data();
        lbefs_xy2(page.px.data(), nullptr, work.data(), page.w, 0, 0, page.w - 1, page.h - 1, &count, &a);
    }
};

// The outputs of the extraction, sized for the page's labels.
struct Lines {
    std::vector<TateLine> tate;
    std::vector<YokoLine> yoko;
    std::vector<uint8_t> tateSides, yokoSides;
    std::vector<DotBox> boxes;
    std::vector<int32_t> tateRanges, yokoRanges;
    int tateCount = 0, yokoCount = 0, tateStart = 0, yokoStart = 0, tateMembers = 0, yokoMembers = 0;
    explicit Lines(int n)
        : tate(static_cast<size_t>(n) + 1), yoko(static_cast<size_t>(n) + 1), tateSides(static_cast<size_t>(n) + 1),
          yokoSides(static_cast<size_t>(n) + 1), boxes(2 * static_cast<size_t>(n) + 2),
          tateRanges(2 * static_cast<size_t>(n) + 2), yokoRanges(2 * static_cast<size_t>(n) + 2) {}
    DottedLineSet Set() {
        return DottedLineSet{tate.data(),      yoko.data(),   &tateCount,  &yokoCount,  tateSides.data(),
                             yokoSides.data(), &tateStart,    &yokoStart,  &tateMembers, &yokoMembers,
                             tateRanges.data(), yokoRanges.data()};
    }
};

TEST(DottedChaining, RowsOfDotsBecomeLinesAndBreakAtLongGaps) {
    ASSERT_EQ(select_tuning_set(200), 0);
    dotted_line_scale_thresholds(200);
    struct Case {
        const char* name;
        std::vector<int> gaps;  // white pixels after each dot
        int offsetAt, offset;   // one dot moved down
        int lines;
    };
    std::vector<int> six(14, 6), alternating;
    for (int i = 0; i < 14; ++i) alternating.push_back(i % 2 ? 40 : 6);
    const Case cases[] = {{"fifteen dots", six, -1, 0, 1},
                          {"gaps of 6 and 40", alternating, -1, 0, 0},
                          {"a dot one pixel lower", six, 7, 1, 1}};
    for (const Case& c : cases) {
        Bitmap page(800, 200);
        int x = 100;
        for (size_t i = 0; i <= c.gaps.size(); ++i) {
            const int dy = static_cast<int>(i) == c.offsetAt ? c.offset : 0;
            page.Fill(x, 100 + dy, x + 1, 101 + dy);
            if (i < c.gaps.size()) x += 2 + c.gaps[i];
        }
        Labelled l(page);
        Lines out(l.count);
        ASSERT_EQ(extract_dotted_line(page.px.data(), page.w, page.h, 200, l.labels.data(), &l.count, out.boxes.data(),
                                      out.Set()),
                  0)
            << c.name;
        EXPECT_EQ(out.yokoCount, c.lines) << c.name;
        if (c.lines == 1 && c.offsetAt < 0) {
            EXPECT_EQ(out.yoko[0].leftReach, 100);
            EXPECT_EQ(out.yoko[0].rightReach, x + 1);
            EXPECT_EQ(out.yoko[0].kind, 1);
            EXPECT_EQ(out.yokoMembers, 15);
            EXPECT_EQ(l.count, 0);  // the dots left the labels
        }
    }
}

TEST(DottedChaining, ASpeckOverADotDoesNotCutTheRule) {
    // The table step's chaining (the base set: at least 15 dots, gaps of 1
    // to 20, 3 pixels across). Twenty dashes 4 pixels long, 3 apart, on one
    // row; a speck 3 pixels below a dash reaching back over its end chains
    // in, and the run used to end there: both sides shorter than the least
    // count, the whole rule was lost. Two specks over one dash leave no
    // regular spacing past them, and the run still ends.
    ASSERT_EQ(select_tuning_set(0), 0);
    struct Case {
        const char* name;
        int specks;  // over the end of dash 11
        int lines, members;
    };
    for (const Case& c : {Case{"clean row", 0, 1, 20}, Case{"one speck", 1, 1, 21}, Case{"two specks", 2, 0, 0}}) {
        std::vector<LblRect> labels(1);
        const auto add = [&](int x1, int y1, int x2, int y2) {
            labels.push_back(LblRect{static_cast<int32_t>(labels.size()), static_cast<uint16_t>(x1),
                                     static_cast<uint16_t>(y1), static_cast<uint16_t>(x2), static_cast<uint16_t>(y2), 0});
        };
        for (int k = 0; k < 20; ++k) add(10 + 7 * k, 100, 13 + 7 * k, 101);
        for (int k = 0; k < c.specks; ++k) add(12 + 7 * 11, 103, 13 + 7 * 11 + k, 103);
        const int n = static_cast<int>(labels.size()) - 1;
        std::vector<int> index(n + 1), work(n + 1);
        std::vector<uint8_t> mark(n + 1), sides(n + 1);
        std::vector<YokoLine> lines(n + 1);
        std::vector<DotBox> boxes(n + 1);
        std::vector<int32_t> ranges(2 * n + 2);
        int used = 0;
        const int count = chain_horizontal_dots(labels.data(), n, index.data(), work.data(), mark.data(), lines.data(),
                                                0, sides.data(), &used, boxes.data(), ranges.data());
        EXPECT_EQ(count, c.lines) << c.name;
        EXPECT_EQ(used, c.members) << c.name;
        if (count == 1) {
            EXPECT_EQ(lines[0].leftReach, 10) << c.name;
            EXPECT_EQ(lines[0].rightReach, 13 + 7 * 19) << c.name;
        }
    }
}

TEST(DottedChaining, AColumnGoesOnPastAWideDotAtACrossing) {
    // The base set down a column: at least 5 dots, gaps of 1 to 33, left
    // edges within 2. Twelve dashes 4 pixels tall, 3 apart; the seventh is
    // a crossing rule's piece, 6 pixels wide from 2 left of the column, and
    // the column goes on a pixel further right (the page's skew). The dashes
    // past the wide one are 3 off its left edge: the column broke there, or
    // (on a page) went on from a later crossing and left its middle as a
    // second, overlapping line that the overlap filter dropped with it. A
    // dash far below a wide dot (a word's stroke over a row of dots) does
    // not line up through it.
    ASSERT_EQ(select_tuning_set(0), 0);
    struct Case {
        const char* name;
        int farGap;  // extra white rows after the wide dot
        int lines, firstLineDots;
    };
    for (const Case& c : {Case{"dash after the crossing", 0, 1, 12}, Case{"dash far below", 10, 2, 7}}) {
        std::vector<LblRect> labels(1);
        int y = 10;
        for (int k = 0; k < 12; ++k) {
            const int x1 = k < 6 ? 100 : k == 6 ? 98 : 101, x2 = k == 6 ? 103 : x1 + 1;
            labels.push_back(LblRect{static_cast<int32_t>(labels.size()), static_cast<uint16_t>(x1),
                                     static_cast<uint16_t>(y), static_cast<uint16_t>(x2), static_cast<uint16_t>(y + 3),
                                     0});
            y += 7 + (k == 6 ? c.farGap : 0);
        }
        const int n = static_cast<int>(labels.size()) - 1;
        std::vector<int> index(n + 1), work(n + 1);
        std::vector<uint8_t> mark(n + 1), sides(n + 1);
        std::vector<TateLine> lines(n + 1);
        std::vector<DotBox> boxes(n + 1);
        std::vector<int32_t> ranges(2 * n + 2);
        int used = 0;
        const int count = chain_vertical_dots(labels.data(), n, index.data(), work.data(), mark.data(), lines.data(), 0,
                                              sides.data(), &used, boxes.data(), ranges.data());
        EXPECT_EQ(count, c.lines) << c.name;
        EXPECT_EQ(used, 12) << c.name;
        if (count >= 1) {
            EXPECT_EQ(ranges[1] - ranges[0] + 1, c.firstLineDots) << c.name;
        }
    }
}

TEST(DottedChaining, LettersOfWordsARowApartAreNoColumn) {
    // The base set down a column. The strokes of words left-aligned in the
    // cells of a column line up on a reduced page as a few dots whose gaps
    // alternate between a letter's pieces and the rows' pitch (rounded 3544
    // at 200 dpi: an 11-pixel stem, then 4, 3, 4 and 3-pixel pieces with
    // gaps of 32, 5, 30 and 5), and the column split the cell of the middle
    // row. A tall narrow letter in the words of two or three rows, a row
    // apart, chains with the dots of the dotted rules between them (dotted
    // 4644 at 200 dpi: 2, 11, 2, 11 and 2 pixels tall, gaps of 23 to 25;
    // 4174: 11, 2, 11, 2, 11, 2; dotted 3448 with words in a serif face:
    // 2, 6, 2, 8, 2), and the column split the cells of those rows. A short dotted column keeps its pitch, with a dot lost; dashes
    // keep their length, with one odd piece or short ones at the ends; a
    // long one is not asked.
    ASSERT_EQ(select_tuning_set(0), 0);
    struct Case {
        const char* name;
        std::vector<int> heights, gaps;  // the dots' heights, the gaps after them
        int lines;
    };
    for (const Case& c : {Case{"letters a row apart", {11, 4, 3, 4, 3}, {32, 5, 30, 5}, 0},
                          Case{"short column", {3, 3, 3, 3, 3, 3}, {3, 3, 3, 3, 3}, 1},
                          Case{"a dot lost", {3, 3, 3, 3, 3, 3}, {3, 3, 9, 3, 3}, 1},
                          Case{"ten dots, uneven", {11, 4, 3, 4, 3, 11, 4, 3, 4, 3}, {32, 5, 30, 5, 32, 5, 30, 5, 32}, 1},
                          Case{"a letter in two rows between dots", {2, 11, 2, 11, 2}, {23, 23, 25, 25}, 0},
                          Case{"dashes, a short end piece", {2, 8, 8, 8, 8}, {3, 3, 3, 3}, 1},
                          Case{"dashes, one odd piece", {4, 4, 4, 13, 4, 4}, {3, 3, 3, 3, 3}, 1},
                          Case{"a letter in three rows between dots", {11, 2, 11, 2, 11, 2}, {28, 16, 25, 16, 25}, 0},
                          Case{"dashes, short end pieces", {2, 8, 8, 8, 2}, {3, 3, 3, 3}, 1},
                          Case{"a serif face's pieces in two rows between dots", {2, 6, 2, 8, 2}, {33, 24, 16, 20}, 0}}) {
        std::vector<LblRect> labels(1);
        int y = 10;
        for (size_t k = 0; k < c.heights.size(); ++k) {
            labels.push_back(LblRect{static_cast<int32_t>(labels.size()), 100, static_cast<uint16_t>(y), 102,
                                     static_cast<uint16_t>(y + c.heights[k] - 1), 0});
            y += c.heights[k] + (k < c.gaps.size() ? c.gaps[k] : 0);
        }
        const int n = static_cast<int>(labels.size()) - 1;
        std::vector<int> index(n + 1), work(n + 1);
        std::vector<uint8_t> mark(n + 1), sides(n + 1);
        std::vector<TateLine> lines(n + 1);
        std::vector<DotBox> boxes(n + 1);
        std::vector<int32_t> ranges(2 * n + 2);
        int used = 0;
        const int count = chain_vertical_dots(labels.data(), n, index.data(), work.data(), mark.data(), lines.data(), 0,
                                              sides.data(), &used, boxes.data(), ranges.data());
        EXPECT_EQ(count, c.lines) << c.name;
        EXPECT_EQ(used, c.lines ? n : 0) << c.name;
    }
}

TEST(DottedChaining, DissolvedLinesGiveTheirDotsBackAsNewLabels) {
    std::vector<LblRect> labels(8);
    labels[1] = LblRect{1, 0, 0, 50, 50, 0};
    int count = 1;
    TateLine lines[2] = {};
    uint8_t sides[2] = {1, 255};
    int32_t ranges[4] = {0, 1, 2, 3};
    const DotBox boxes[4] = {{10, 10, 12, 12}, {10, 20, 12, 22}, {30, 10, 32, 12}, {30, 20, 32, 22}};
    const int flags[2] = {1, 0};
    int lineCount = 2;
    ASSERT_EQ(dissolve_tate_lines(7, flags, lines, &lineCount, sides, ranges, boxes, labels.data(), &count), 0);
    EXPECT_EQ(lineCount, 1);
    EXPECT_EQ(ranges[0], 2);
    EXPECT_EQ(sides[0], 255);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(labels[2].no, 2);
    EXPECT_EQ(labels[3].y1, 20);
    // Past the starting count the dissolving fails.
    lineCount = 1;
    const int flag[1] = {1};
    EXPECT_EQ(dissolve_tate_lines(3, flag, lines, &lineCount, sides, ranges, boxes, labels.data(), &count), 20);
}

TEST(DottedVerify, DotShapeRejectsSparseSpecks) {
    // 2-pixel dots with 8 white pixels between them: 2 x 3 < 10.
    std::vector<DotBox> sparse, dense;
    for (int i = 0; i < 10; ++i) {
        sparse.push_back(DotBox{static_cast<uint16_t>(10 * i), 5, static_cast<uint16_t>(10 * i + 1), 6});
        dense.push_back(DotBox{static_cast<uint16_t>(4 * i), 5, static_cast<uint16_t>(4 * i + 1), 6});
    }
    const int32_t ranges[] = {0, 9};
    int flags[1] = {0};
    tensen_shape_h(sparse.data(), ranges, 1, flags);
    EXPECT_EQ(flags[0], 1);
    tensen_shape_h(dense.data(), ranges, 1, flags);
    EXPECT_EQ(flags[0], 0);
}

TEST(DottedVerify, HaloAndHalftoneTestsLookAroundTheDots) {
    dotted_line_scale_thresholds(200);
    struct Case {
        const char* name;
        bool vertical;
        int dots;
        int neighbours;  // dots with a foreign label next to them
        int size;        // of the foreign labels
        bool halftone;
        int want;
    };
    const Case cases[] = {{"eight dots, five by letters", false, 8, 5, 10, false, 1},
                          {"eleven dots, five by letters", false, 11, 5, 10, false, 0},
                          {"twenty-five dots in a screen", true, 25, 25, 3, true, 1},
                          {"thirty-one dots in a screen", true, 31, 31, 3, true, 0}};
    for (const Case& c : cases) {
        std::vector<DotBox> boxes;
        std::vector<LblRect> labels(1);
        for (int i = 0; i < c.dots; ++i) {
            const int along = 20 + 8 * i;
            boxes.push_back(c.vertical ? DotBox{100, static_cast<uint16_t>(along), 102, static_cast<uint16_t>(along + 2)}
                                       : DotBox{static_cast<uint16_t>(along), 100, static_cast<uint16_t>(along + 2), 102});
            if (i >= c.neighbours) continue;
            // A letter just above a dot (within one dot height), or a screen
            // dot beside it (within the halftone margin).
            const auto u = [](int v) { return static_cast<uint16_t>(v); };
            const int no = static_cast<int>(labels.size());
            labels.push_back(c.vertical ? LblRect{no, u(105), u(along), u(105 + c.size - 1), u(along + c.size - 1), 0}
                                        : LblRect{no, u(along), u(98 - c.size), u(along + c.size - 1), u(97), 0});
        }
        const int32_t ranges[] = {0, c.dots - 1};
        int flags[1] = {7};
        const int count = static_cast<int>(labels.size()) - 1;
        const int n = static_cast<int>(boxes.size());
        const int rc = c.halftone ? (c.vertical ? verify_amiten_v(labels.data(), count, boxes.data(), n, ranges, 1, flags)
                                                : verify_amiten_h(labels.data(), count, boxes.data(), n, ranges, 1, flags))
                                  : (c.vertical ? tensen_halo_v(labels.data(), count, boxes.data(), n, ranges, 1, flags)
                                                : tensen_halo_h(labels.data(), count, boxes.data(), n, ranges, 1, flags));
        ASSERT_EQ(rc, 0) << c.name;
        EXPECT_EQ(flags[0], c.want) << c.name;
    }
}

TEST(DottedStability, RegularColumnsAreStableAndFewDotsAreResplit) {
    ASSERT_EQ(select_tuning_set(200), 0);
    dotted_line_scale_thresholds(200);
    // Line 0: a regular column of 12 dots; line 1: 3 dots near it.
    std::vector<int> y, h;
    for (int i = 0; i < 12; ++i) y.push_back(20 + 10 * i), h.push_back(3);
    std::vector<DotBox> boxes = Column(y, h, 10);
    const std::vector<DotBox> few = Column({20, 30, 40}, {3, 3, 3}, 40);
    boxes.insert(boxes.end(), few.begin(), few.end());
    std::vector<TateLine> lines(boxes.size() + 1);
    lines[0].left = 10, lines[0].right = 12, lines[0].topReach = 20, lines[0].bottomReach = 132;
    lines[1].left = 40, lines[1].right = 42, lines[1].topReach = 20, lines[1].bottomReach = 42;
    std::vector<int32_t> ranges(2 * boxes.size() + 2);
    ranges[0] = 0, ranges[1] = 11, ranges[2] = 12, ranges[3] = 14;
    std::vector<uint8_t> sides(boxes.size() + 1, 1);
    std::vector<LblRect> labels(64);
    int labelCount = 0, lineCount = 2;
    ASSERT_EQ(tensen_tate_stability(63, boxes.data(), static_cast<int>(boxes.size()), labels.data(), &labelCount,
                                    lines.data(), &lineCount, sides.data(), ranges.data()),
              0);
    // The short line is cut against its stable neighbour: too few dots for a
    // group, so its dots go back to the labels.
    ASSERT_EQ(lineCount, 1);
    EXPECT_EQ(ranges[0], 0);
    EXPECT_EQ(ranges[1], 11);
    EXPECT_EQ(labelCount, 3);
    EXPECT_EQ(labels[1].x1, 40);
}

TEST(DottedDriver, FindsDottedRulesAndScalesToTheTablePage) {
    // A 300-dpi page with a horizontal dotted rule of 3 x 3 dots every 9 pixels.
    ASSERT_EQ(select_tuning_set(0), 0);
    Bitmap page(1200, 600);
    for (int x = 100; x + 3 < 1100; x += 9) page.Fill(x, 300, x + 2, 302);
    page.Fill(400, 100, 420, 130);  // a letter
    DottedLineResult r;
    ASSERT_EQ(dotted_line(page.px.data(), page.w, page.h, 300, 200, &r), 0);
    ASSERT_EQ(r.yokoCount, 1);
    EXPECT_EQ(r.tateCount, 0);
    // R = 300 / 200 = 1, doubled for a target above 100: the table page is halved.
    EXPECT_EQ(r.width, 600);
    EXPECT_EQ(r.height, 300);
    EXPECT_EQ(r.yoko[0].leftReach, 50);
    EXPECT_EQ(r.yoko[0].rightReach, (1090 + 2) / 2);
    EXPECT_EQ(r.yoko[0].top, 150);
    ASSERT_EQ(r.labelCount, 1);  // the letter
    EXPECT_EQ(r.labels[1].x1, 200);
    free_dotted_line(&r);
}

TEST(DottedDriver, TheLabelTableOfAReducedPageLosesItsDottedLines) {
    ASSERT_EQ(select_tuning_set(0), 0);
    Bitmap page(640, 200);
    for (int x = 40; x + 2 < 600; x += 8) page.Fill(x, 100, x + 2, 101);
    page.Fill(200, 20, 230, 60);
    for (const int method : {0, 2}) {
        Bitmap copy = page;
        LblRect* labels = nullptr;
        int count = 0;
        int32_t* map = nullptr;
        ASSERT_EQ(make_lbtbl_del_tensen(copy.px.data(), copy.w, copy.h, &labels, &count, method, &map), 0);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(labels[1].x1, 200);
        EXPECT_FALSE(copy.Get(41, 100));  // the dots are erased from the page
        EXPECT_EQ(map != nullptr, method == 2);
        tracked_free(labels, "test", __LINE__);
        tracked_free(map, "test", __LINE__);
    }
}

}  // namespace
