// The table-frame steps on drawn pages and label lists with their truth
// known: dotted lines and the completion of a candidate's lines from them,
// crossing lines of another kind, and the SEL_kkcall path's line masks,
// runs, lines, thickness, rounded ends, cells and table records.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/CmnWork.h"
#include "ocr/tableocr/SrcCmn/LineCrossing.h"
#include "ocr/tableocr/SrcCmn/LineSnap.h"
#include "ocr/tableocr/SrcCmn/LineTrace.h"
#include "ocr/tableocr/SrcCmn/LineUpkeep.h"
#include "ocr/tableocr/SrcCmn/RunExtract.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/SrcCmn/TensenLines.h"
#include "ocr/tableocr/SrcSELkkcall/HocrBands.h"
#include "ocr/tableocr/SrcSELkkcall/HocrCells.h"
#include "ocr/tableocr/SrcSELkkcall/HocrLines.h"
#include "ocr/tableocr/SrcSELkkcall/FreeHyou.h"
#include "ocr/tableocr/SrcSELkkcall/KkcallPage.h"
#include "ocr/tableocr/SrcCmn/LabelData.h"
#include "ocr/tableocr/SrcSELkkcall/NoLineForm.h"
#include "ocr/base/tools/Label.h"
#include "ocr/tableocr/gen1/PageReduce.h"
#include "ocr/tableocr/gen1/TableOutput.h"
#include "ocr/tableocr/SrcSELkkcall/RoundEnds.h"
#include "ocr/tableocr/colour/TuningSets.h"
#include "ocr/tableocr/tests/FormPages.h"
#include "ocr/tableocr/tests/HocrSteps.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tabletest::Bitmap;
using tabletest::HocrSteps;

// Corners are inclusive, so Box(100, 50, 103, 53) is a dot of 4 x 4 pixels. The casts to uint16_t
// wrap a negative coordinate into a large one. The two remaining fields start at 0; a test that
// needs label numbers fills in `no` itself.
LblRect Box(int x1, int y1, int x2, int y2) {
    return LblRect{0, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                   static_cast<uint16_t>(y2), 0};
}

// The lists the dotted-line search works on, for n labels.
struct DotLists {
    // Label lists are one-based, with entry 0 as a placeholder, hence the n + 1 entries in the
    // lists that run parallel to the labels.
    std::vector<int32_t> indices, work1, work2;
    std::vector<uint8_t> used, sides;
    // Four values per dot: left, top, right, bottom. `ranges` holds two entries per found line,
    // the first and last dot in this list, both inclusive.
    std::vector<int16_t> boxes;
    std::vector<int32_t> ranges;
    // The 64 lines here set the other sizes: one byte per line in `sides` and two entries per
    // line, 128 in all, in `ranges`. The four capacities have to grow together.
    std::vector<YokoLine> yoko = std::vector<YokoLine>(64);
    std::vector<TateLine> tate = std::vector<TateLine>(64);
    int dots = 0;
    explicit DotLists(int n)
        : indices(n + 1), work1(n + 1), work2(n + 1), used(n + 1), sides(64), boxes(4 * (n + 1)), ranges(128) {}
    // Returns the number of dotted lines found. The label count comes from the vector's size less
    // the placeholder, so a vector filled by the labeller has to be cut to its true length before
    // this call.
    int Yoko(const std::vector<LblRect>& labels) {
        const int n = static_cast<int>(labels.size()) - 1;
        return make_yoko_tensen(labels.data(), n, indices.data(), work1.data(), work2.data(), used.data(), yoko.data(),
                                0, sides.data(), &dots, boxes.data(), ranges.data());
    }
    // The column search fills the same dot count, boxes and ranges as Yoko. A test that needs the
    // results of both directions therefore uses two DotLists objects.
    int Tate(const std::vector<LblRect>& labels) {
        const int n = static_cast<int>(labels.size()) - 1;
        return make_tate_tensen(labels.data(), n, indices.data(), work1.data(), work2.data(), used.data(), tate.data(),
                                0, sides.data(), &dots, boxes.data(), ranges.data());
    }
};

// count dots of w x h from x0 at the given pitch along a row (or a column).
void AddDots(std::vector<LblRect>& labels, int count, int x0, int y0, int w, int h, int pitch, bool vertical) {
    for (int i = 0; i < count; ++i) {
        // The pitch runs from the start of one dot to the start of the next, so the white gap is
        // pitch minus dot size: 4-pixel dots at a pitch of 10 leave 6 white pixels.
        const int x = vertical ? x0 : x0 + i * pitch, y = vertical ? y0 + i * pitch : y0;
        labels.push_back(Box(x, y, x + w - 1, y + h - 1));
    }
}

// Evenly spaced dots become one line when there are enough of them: at the 400 dpi settings 12
// dots are accepted and 9 are not, so the least count lies somewhere from 10 to 12.
TEST(TensenLines, RowsOfDotsAt400Dpi) {
    // The choice of set fills the global tuning values that the search reads, so it comes before
    // the searches in every TensenLines test rather than relying on what an earlier test left
    // behind.
    ASSERT_EQ(select_tuning_set(400), 0);
    {
        // Entry 0 is the placeholder of the one-based list; the dots start at index 1.
        std::vector<LblRect> labels(1);
        AddDots(labels, 12, 100, 50, 4, 4, 10, false);
        DotLists lists(static_cast<int>(labels.size()));
        ASSERT_EQ(lists.Yoko(labels), 1);
        EXPECT_EQ(lists.dots, 12);
        const YokoTensen& t = lists.yoko[0];
        // A dotted line carries its length in leftReach and rightReach. xs and xe stay 0, so code
        // that reads them for such a line gets no extent.
        EXPECT_EQ(t.xs, 0);
        EXPECT_EQ(t.xe, 0);
        EXPECT_EQ(t.top, 50);
        EXPECT_EQ(t.bottom, 53);
        EXPECT_EQ(t.leftReach, 100);
        // The last of the 12 dots starts at 100 + 11 * 10 = 210 and is 4 wide, so its last column
        // is 213.
        EXPECT_EQ(t.rightReach, 213);
        EXPECT_EQ(t.kind, 1);
        EXPECT_EQ(t.usable, 1);
        // The line's dots are entries 0 to 11 of the box list, end included. Entry 11 begins at
        // index 4 * 11, and its left edge is the 210 of the last dot.
        EXPECT_EQ(lists.ranges[0], 0);
        EXPECT_EQ(lists.ranges[1], 11);
        EXPECT_EQ(lists.boxes[4 * 11], 210);
    }
    {
        std::vector<LblRect> labels(1);
        AddDots(labels, 9, 100, 50, 4, 4, 10, false);
        DotLists lists(static_cast<int>(labels.size()));
        // A row that is too short leaves no trace: neither a line nor any of its dots is counted.
        EXPECT_EQ(lists.Yoko(labels), 0);
        EXPECT_EQ(lists.dots, 0);
    }
    {
        // A column of dots, with a large blob among the labels.
        std::vector<LblRect> labels(1);
        // At 101 x 81 pixels this label is far too large for a dot. The dot count of 15 below
        // shows that it was left out of the column.
        labels.push_back(Box(300, 10, 400, 90));
        AddDots(labels, 15, 40, 20, 3, 5, 11, true);
        DotLists lists(static_cast<int>(labels.size()));
        ASSERT_EQ(lists.Tate(labels), 1);
        EXPECT_EQ(lists.dots, 15);
        EXPECT_EQ(lists.tate[0].left, 40);
        EXPECT_EQ(lists.tate[0].right, 42);
        EXPECT_EQ(lists.tate[0].topReach, 20);
        // The 15th dot starts at row 20 + 14 * 11 = 174 and is 5 high, which ends the line at 178.
        EXPECT_EQ(lists.tate[0].bottomReach, 20 + 14 * 11 + 4);
        // As with xs and xe of a row, the column's extent is in topReach and bottomReach while top
        // stays 0.
        EXPECT_EQ(lists.tate[0].top, 0);
    }
}

// Two properties of the search are checked: dots that share a column end one line and start
// another, and a line whose dots drift upwards gets its own mark in `sides`.
TEST(TensenLines, TouchingDotsSplitALineAndSlantSetsTheSide) {
    ASSERT_EQ(select_tuning_set(400), 0);
    std::vector<LblRect> labels(1);
    // 24 dots; the 13th touches the 12th; the second half steps one row down.
    for (int i = 0; i < 24; ++i) {
        // The 12th dot covers columns 210 to 213 and the 13th starts at 100 + 110 + 3 = 213, so
        // the two meet in one column. From there the pitch of 10 goes on.
        const int x = i < 12 ? 100 + 10 * i : 100 + 10 * 11 + 3 + 10 * (i - 12);
        const int y = i < 12 ? 50 : 51;
        labels.push_back(Box(x, y, x + 3, y + 3));
    }
    DotLists lists(static_cast<int>(labels.size()));
    // Each half has 12 dots, enough to stand as a line of its own, so the split gives two lines
    // rather than one and a rejected rest.
    ASSERT_EQ(lists.Yoko(labels), 2);
    // Both lines claim column 213, the one where the two dots meet; the ends of neighbouring
    // dotted lines may therefore coincide.
    EXPECT_EQ(lists.yoko[0].rightReach, 213);
    EXPECT_EQ(lists.yoko[1].leftReach, 213);
    EXPECT_EQ(lists.yoko[1].top, 51);
    // A line that climbs from its first to its last dot ends nearer its top.
    std::vector<LblRect> slanted(1);
    // The integer division lifts the row by one after every four dots: 60 for the first four, 59
    // for the next and 58 for the last. So small a drift must not break the line.
    for (int i = 0; i < 12; ++i) slanted.push_back(Box(100 + 10 * i, 60 - i / 4, 103 + 10 * i, 63 - i / 4));
    DotLists s(static_cast<int>(slanted.size()));
    ASSERT_EQ(s.Yoko(slanted), 1);
    // The mark is a byte, and 255 has the same bits as -1 in a signed byte. The completion calls
    // in this file pass the mark on through `sides`.
    EXPECT_EQ(s.sides[0], 255);
}

// Here the labels come from the real labeller instead of being written by hand, so its order and
// its one-based array are tested together with both searches.
TEST(TensenLines, DottedLinesOfADrawnPageThroughTheLabeller) {
    ASSERT_EQ(select_tuning_set(300), 0);
    Bitmap page(640, 400);
    // A dotted rule of 3 x 3 dots at a pitch of 9, a dotted column of 3 x 4
    // dots at a pitch of 10, text-like blobs and a solid box.
    for (int x = 40; x + 2 < 600; x += 9) page.Fill(x, 100, x + 2, 102);
    // The last dot that fits starts at row 370 and ends at 373, giving 23 dots. This is why
    // bottomReach is expected to be at least 370.
    for (int y = 150; y + 3 < 380; y += 10) page.Fill(500, y, 502, y + 3);
    page.Fill(60, 200, 80, 230);
    page.Fill(100, 205, 101, 228);
    // A solid rule of 201 x 2 pixels is as thin as a dotted line, but it is a single label and so
    // must not be reported as one.
    page.Fill(200, 250, 400, 251);
    std::vector<int32_t> work(kLabelWorkWords);
    // One entry more than the labeller's capacity, because the labels it writes start at index 1.
    std::vector<LblRect> labels(kPageLabelCapacity + 1);
    // The labeller takes the address of the array pointer. The test goes on to read `labels`, so
    // it relies on the results having been written to this buffer.
    LblRect* array = labels.data();
    int count = 0;
    const int n = lbefs_xy2_label(page.px.data(), nullptr, work.data(), page.w, 0, 0, page.w - 1, page.h - 1, &count,
                                  &array);
    // 62 dots in the row, 23 in the column and three other shapes make 88 components. A clearly
    // smaller count would mean that dots had merged or been lost before the search began.
    ASSERT_GT(n, 80);
    // Yoko and Tate derive the label count from the vector's size, so the unused capacity has to
    // go, or empty entries would be searched as labels.
    labels.resize(static_cast<size_t>(n) + 1);
    DotLists lists(n + 1);
    ASSERT_EQ(lists.Yoko(labels), 1);
    EXPECT_EQ(lists.yoko[0].top, 100);
    EXPECT_EQ(lists.yoko[0].bottom, 102);
    EXPECT_EQ(lists.yoko[0].leftReach, 40);
    // The last dot of the row starts at 40 + 61 * 9 = 589 and ends at 591.
    EXPECT_GE(lists.yoko[0].rightReach, 590);
    // A second set of lists keeps the column search from writing over the results of the row
    // search.
    DotLists tl(n + 1);
    ASSERT_EQ(tl.Tate(labels), 1);
    EXPECT_EQ(tl.tate[0].left, 500);
    EXPECT_EQ(tl.tate[0].right, 502);
    EXPECT_EQ(tl.tate[0].topReach, 150);
    EXPECT_GE(tl.tate[0].bottomReach, 370);
}

// The whole way from a rendered form to candidate lines: the page is labelled, the dotted rows are
// found, and the completion takes them into a table's line and run lists.
TEST(TensenLines, DottedRowsOfADrawnFormBecomeCandidateLines) {
    ASSERT_EQ(select_tuning_set(300), 0);
    const tabletest::FormLayout form = tabletest::RegularGrid(4, 4, 100, 100, 250, 120);
    tabletest::PageStyle style;
    style.dpi = 300;
    style.style = tabletest::LineStyle::Dotted;
    // The three inner horizontal lines are drawn dotted. The frame stays solid, so it gives no
    // dots to the search.
    style.styledRows = {1, 2, 3};
    const Bitmap page = tabletest::PageBits(tabletest::RenderForm(form, style));
    std::vector<int32_t> work(kLabelWorkWords);
    std::vector<LblRect> labels(kPageLabelCapacity + 1);
    LblRect* array = labels.data();
    int count = 0;
    const int n = lbefs_xy2_label(page.px.data(), nullptr, work.data(), page.w, 0, 0, page.w - 1, page.h - 1, &count,
                                  &array);
    ASSERT_GT(n, 30);
    labels.resize(static_cast<size_t>(n) + 1);
    DotLists lists(n + 1);
    const int found = lists.Yoko(labels);
    // At least three and not exactly three, because touching dots may split one drawn row into
    // several dotted lines, as the split test above shows.
    ASSERT_GE(found, 3);
    std::vector<bool> seen(3, false);
    for (int i = 0; i < found; ++i) {
        const YokoTensen& t = lists.yoko[static_cast<size_t>(i)];
        const double centre = (t.top + t.bottom) / 2.0;
        int row = -1;
        // A found line belongs to the drawn row whose position is within 2 pixels of its centre.
        // `row` stays -1 if none is, which the next check reports together with the centre.
        for (int k = 1; k <= 3; ++k)
            if (std::abs(centre - form.ys[static_cast<size_t>(k)]) <= 2.0) row = k;
        EXPECT_GE(row, 1) << "dotted line at row " << centre;
        if (row >= 1) seen[static_cast<size_t>(row - 1)] = true;
        EXPECT_GE(t.leftReach, form.xs.front() - 2);
        EXPECT_LE(t.rightReach, form.xs.back() + 2);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // The table's box takes them all as lines of kind 1, cut into runs.
    std::vector<YokoLine> lines(kMaxTableLines + 1);
    std::vector<YokoRun> runs(kMaxTableRuns + 1);
    int runCount = 0;
    // The candidate box is widened by 2 pixels on each side so that the frame lines, which have a
    // thickness around their nominal positions, lie inside it.
    const LblRect box = Box(form.xs.front() - 2, form.ys.front() - 2, form.xs.back() + 2, form.ys.back() + 2);
    // Lines are appended from index 0 and cut into pieces of at most 270 columns. The dot boxes
    // and ranges have to be those of the same search, since they are matched to the lines by
    // position.
    const int added = yoko_lines_from_tensen(box, lists.yoko.data(), found, lines.data(), 0, runs.data(), &runCount,
                                             lists.sides.data(), 3 * 90, lists.boxes.data(), lists.ranges.data(), 0);
    EXPECT_EQ(added, found);
    EXPECT_GE(runCount, added);
    for (int i = 0; i < runCount; ++i) {
        // `line` in a run is an index into the line list. A run may follow its own dots more
        // closely than the line does, but its rows have to stay within the line's.
        const YokoLine& l = lines[static_cast<size_t>(runs[static_cast<size_t>(i)].line)];
        EXPECT_GE(runs[static_cast<size_t>(i)].top, l.top);
        EXPECT_LE(runs[static_cast<size_t>(i)].bottom, l.bottom);
    }
}

// A dotted line of the candidate lists with its dots at the given columns.
struct CutCase {
    std::vector<int16_t> boxes;
    // First and last dot, both inclusive, so {0, -1} is the empty range. The constructor raises
    // the end by one for each dot it adds.
    int32_t range[2] = {0, -1};
    YokoTensen line{};
    CutCase(int left, int right, int top, int bottom, int pitch, int dotWidth) {
        // A dot is added only if it fits whole. From 50 to 450 at a pitch of 8 with 3-pixel dots,
        // the last one covers 442 to 444.
        for (int x = left; x + dotWidth - 1 <= right; x += pitch) {
            boxes.insert(boxes.end(), {static_cast<int16_t>(x), static_cast<int16_t>(top),
                                       static_cast<int16_t>(x + dotWidth - 1), static_cast<int16_t>(bottom)});
            ++range[1];
        }
        // The reaches are the requested ends, not those of the last dot. In the example above
        // rightReach is 450 although the dots stop at 444.
        line.top = top, line.bottom = bottom, line.leftReach = left, line.rightReach = right, line.kind = 1;
        line.usable = 1;
    }
};

// The completion turns dotted lines of the page into lines of one candidate: each is clipped to
// the candidate's box, dropped if too little is left, and cut into runs of a fixed length.
TEST(TensenLines, CompletionClipsToTheCandidateAndCutsRuns) {
    ASSERT_EQ(select_tuning_set(300), 0);  // clip length 30
    std::vector<YokoLine> lines(kMaxTableLines + 1);
    std::vector<YokoRun> runs(kMaxTableRuns + 1);
    const uint8_t sides[3] = {1, 1, 1};
    const LblRect box = Box(100, 100, 400, 300);
    // Through the whole box; a short one ending on the box's left side; a
    // longer one there; one outside.
    CutCase through(50, 450, 150, 152, 8, 3), shortLeft(90, 115, 200, 202, 8, 3), longLeft(90, 160, 250, 252, 8, 3);
    std::vector<int16_t> boxes;
    std::vector<int32_t> ranges;
    std::vector<YokoTensen> tensen;
    // The three cases are packed into one dot list, as a page search would leave it. The offsets
    // have to be taken before the case's own boxes are added: the dots of the cases end up at 0 to
    // 49, 50 to 52 and 53 to 61.
    for (CutCase* c : {&through, &shortLeft, &longLeft}) {
        ranges.push_back(c->range[0] + static_cast<int>(boxes.size() / 4));
        ranges.push_back(c->range[1] + static_cast<int>(boxes.size() / 4));
        boxes.insert(boxes.end(), c->boxes.begin(), c->boxes.end());
        tensen.push_back(c->line);
    }
    int runCount = 0;
    const int P = 3 * 30;
    // Five lines are said to be in the list already, so the new ones must go to indices 5 and 6
    // and leave the first five entries alone.
    const int added = yoko_lines_from_tensen(box, tensen.data(), 3, lines.data(), 5, runs.data(), &runCount, sides, P,
                                             boxes.data(), ranges.data(), 0);
    // Clipped to the box, the three lines keep 301, 16 and 61 columns. With a clip length of 30
    // the second is dropped and the other two stay.
    ASSERT_EQ(added, 2);
    EXPECT_EQ(lines[5].leftReach, 100);
    EXPECT_EQ(lines[5].rightReach, 400);
    // The number of a new line is its place in the list, counted from the start of the list and
    // not from the first line added.
    EXPECT_EQ(lines[5].number, 5);
    EXPECT_EQ(lines[5].kind, 1);
    EXPECT_EQ(lines[6].top, 250);
    EXPECT_EQ(lines[6].leftReach, 100);
    // 301 columns of the first line: three full pieces and a last one.
    int first = 0;
    for (int i = 0; i < runCount; ++i) {
        const YokoRun& r = runs[i];
        // Runs made from dots carry flag 1 and start with valid 0, so they are not yet confirmed.
        // SEL_YOKO_TOUGOU_hocr, tested further down, makes no line from an unconfirmed run.
        EXPECT_EQ(r.flag, 1);
        EXPECT_EQ(r.valid, 0);
        if (r.line != 5) continue;
        ++first;
        EXPECT_EQ(r.top, 150);
        EXPECT_EQ(r.bottom, 152);
        EXPECT_EQ(r.leftReach, r.xs);
    }
    // 301 columns hold three pieces of 90, which is 270, and leave 31 for a fourth.
    EXPECT_EQ(first, 4);
    EXPECT_EQ(runs[3].xe, 400);
    // The last piece keeps the full length and is moved back to end at the line's end: 400 - 90 +
    // 1 = 311. It therefore overlaps the piece before it instead of being a stub of 31 columns.
    EXPECT_EQ(runs[3].xs, 400 - P + 1);
    // A full line list fails.
    int rc = 0;
    // With the line count already at kMaxTableLines there is no slot left. The result is -1 and
    // not a count, so callers have to test for it before adding it to their total.
    EXPECT_EQ(yoko_lines_from_tensen(box, tensen.data(), 1, lines.data(), kMaxTableLines, runs.data(), &rc, sides, P,
                                     boxes.data(), ranges.data(), 0),
              -1);
    // 2.5 pieces: two full runs and a last one ending at the right end; the
    // rows follow the band where no dot overlaps a piece.
    YokoLine l{};
    l.top = 10, l.bottom = 19, l.leftReach = 0, l.rightReach = 24;
    // An empty dot range, so no piece can take its rows from a dot and the fallback to the line's
    // band is used.
    const int32_t none[2] = {0, -1};
    int n = 0;
    ASSERT_EQ(cut_tensen_yoko(l, 0, runs.data(), &n, -1, 10, boxes.data(), none, 0), 0);
    ASSERT_EQ(n, 3);
    // The height of a piece without dots is limited both by the tuning value and by the 10 rows of
    // the band.
    const int c = std::min(g_tableTuning.hDotHeightMax, 10);
    EXPECT_EQ(runs[0].xs, 0);
    // With side -1 the first piece sits at the bottom of the band: it ends at row 19 and is c rows
    // high.
    EXPECT_EQ(runs[0].bottom, 19);
    EXPECT_EQ(runs[0].top, 19 - c + 1);
    EXPECT_EQ(runs[1].xs, 10);
    EXPECT_EQ(runs[2].xe, 24);
    // 25 columns in pieces of 10 give 0 to 9, 10 to 19 and a last piece moved back to 15 to 24,
    // which shares five columns with the second.
    EXPECT_EQ(runs[2].xs, 15);
    // A full run list.
    n = kMaxTableRuns - 2;
    // The line needs three runs, but only two slots are left before kMaxTableRuns. The cut answers
    // with the code 30, unlike the -1 of the function that adds whole lines.
    EXPECT_EQ(cut_tensen_yoko(l, 0, runs.data(), &n, 1, 10, boxes.data(), none, 0), 30);
}

// The same completion for vertical lines, with a line that enters and leaves the candidate's box
// at its top and bottom.
TEST(TensenLines, TateCompletionKeepsLinesThroughTheBox) {
    ASSERT_EQ(select_tuning_set(300), 0);
    std::vector<TateLine> lines(8);
    std::vector<TateRun> runs(64);
    TateTensen t{};
    t.left = 200, t.right = 202, t.topReach = 50, t.bottomReach = 500, t.kind = 1;
    // The one dot covers rows 50 to 53, above the box that starts at row 100. All the pieces
    // therefore lie where no dot helps them, and they still have to be made.
    const std::vector<int16_t> boxes = {200, 50, 202, 53};
    const int32_t range[2] = {0, 0};
    const uint8_t side = 1;
    int runCount = 0;
    ASSERT_EQ(tate_lines_from_tensen(Box(100, 100, 400, 300), &t, 1, lines.data(), 0, runs.data(), &runCount, &side,
                                     60, boxes.data(), range, 0),
              1);
    EXPECT_EQ(lines[0].topReach, 100);
    EXPECT_EQ(lines[0].bottomReach, 300);
    EXPECT_EQ(runCount, 4);  // 201 rows in pieces of 60
    // Three pieces of 60 rows cover 180 of the 201, and the fourth is moved back to end exactly at
    // the clipped bottom of the line.
    EXPECT_EQ(runs[3].bottom, 300);
    EXPECT_EQ(runs[0].left, 200);
}

// When two lines lie side by side and also overlap along their length, the one of kind 1 is
// dropped in favour of the one of kind 0. The distance allowed comes from the global gapTol.
TEST(LineCrossing, TheDottedOneOfACrossingPairGoes) {
    g_tablePage.gapTol = 15;
    std::vector<TateLine> tate(3);
    tate[0].left = 100, tate[0].right = 103, tate[0].top = 0, tate[0].bottom = 300, tate[0].kind = 0;
    // This line starts in the column right after the first one and shares rows 20 to 280 with it.
    // The third line is also of kind 1 but has no partner near column 300, so it has to stay.
    tate[1].left = 104, tate[1].right = 106, tate[1].top = 20, tate[1].bottom = 280, tate[1].kind = 1;
    tate[2].left = 300, tate[2].right = 303, tate[2].top = 20, tate[2].bottom = 280, tate[2].kind = 1;
    drop_crossing_tate(3, tate.data());
    EXPECT_EQ(tate[0].deleted, 0);
    // Deleting means setting a mark of -1. The entry stays in its place, so the indices that runs
    // and cells hold into the list remain good.
    EXPECT_EQ(tate[1].deleted, -1);
    EXPECT_EQ(tate[2].deleted, 0);
    std::vector<YokoLine> yoko(2);
    // Here the line of kind 1 comes first in the list, whereas it came second above: the choice
    // depends on the kind and not on the order.
    yoko[0].xs = 0, yoko[0].xe = 300, yoko[0].top = 50, yoko[0].bottom = 52, yoko[0].kind = 1;
    yoko[1].xs = 10, yoko[1].xe = 320, yoko[1].top = 53, yoko[1].bottom = 55, yoko[1].kind = 0;
    drop_crossing_yoko(2, yoko.data());
    EXPECT_EQ(yoko[0].deleted, -1);
    EXPECT_EQ(yoko[1].deleted, 0);
    // Overlapping by less than the tolerance along the line: both stay.
    yoko[0].deleted = 0;
    // Columns 310 to 600 against 10 to 320 leave an overlap of 11 columns, which is below the
    // tolerance of 15.
    yoko[0].xs = 310, yoko[0].xe = 600;
    drop_crossing_yoko(2, yoko.data());
    EXPECT_EQ(yoko[0].deleted, 0);
}

// Ends that stop short of a crossing line are moved onto it. The helpers that find the neighbour
// go by the rank in `number`, so the lines need valid ranks before a snap is tried.
TEST(LineSnap, LongLinesSnapToTheLinesThatCloseThem) {
    g_tablePage.gapTol2 = 3;
    const LblRect box = Box(0, 0, 1000, 400);
    std::vector<YokoLine> yoko(3);
    const int rows[3] = {0, 300, 398};
    for (int i = 0; i < 3; ++i) {
        yoko[i].xs = yoko[i].leftReach = 0, yoko[i].xe = yoko[i].rightReach = 1000;
        // The ranks follow the rows from top to bottom, as the order look-up expects.
        yoko[i].top = rows[i], yoko[i].bottom = rows[i] + 2, yoko[i].number = i;
    }
    std::vector<TateLine> tate(1);
    tate[0].left = 100, tate[0].right = 102, tate[0].top = tate[0].topReach = 0;
    // The column already passes the line at rows 300 to 302 and ends at 380, so the line that
    // closes it is the one at 398 to 400. It is extended to that line's last row, 400.
    tate[0].bottom = tate[0].bottomReach = 380;
    snap_tate_to_next_yoko(box, 1, tate.data(), 3, yoko.data());
    EXPECT_EQ(tate[0].bottom, 400);
    EXPECT_EQ(yoko_by_order_offset(yoko.data(), 3, 2, -1), 1);
    // A step beyond the last line gives the last line itself, so the caller always receives a
    // usable index here.
    EXPECT_EQ(yoko_by_order_offset(yoko.data(), 3, 2, 1), 2);
    // Short of the line ranked above: nothing moves.
    tate[0].bottom = tate[0].bottomReach = 304;
    // The next line now starts one row below the column's end at 304, yet nothing may move:
    // nearness alone does not make a line snap.
    yoko[2].top = 305;
    snap_tate_to_next_yoko(box, 1, tate.data(), 3, yoko.data());
    EXPECT_EQ(tate[0].bottom, 304);
    // A horizontal line stopping short of the left border moves to the next
    // vertical line inward.
    std::vector<TateLine> cols(3);
    const int xs[3] = {10, 200, 990};
    for (int i = 0; i < 3; ++i) {
        cols[i].left = xs[i], cols[i].right = xs[i] + 2, cols[i].top = 0, cols[i].bottom = 400, cols[i].number = i;
    }
    YokoLine y{};
    // The row stops 40 columns short of both borders, which stand at about 10 and 990. The inner
    // vertical line at 200 is the one its left end is moved to, so the row gets shorter.
    y.xs = y.leftReach = 50, y.xe = y.rightReach = 960, y.top = 100, y.bottom = 102, y.yStart = y.yEnd = 101;
    TateRun run{};
    // The one vertical run belongs to the left border and covers rows 90 to 110, so it meets the
    // row's end at 101. This is the difference between the two ends: the left one moves and the
    // right one does not.
    run.left = 10, run.right = 12, run.top = 90, run.bottom = 110, run.line = 0;
    snap_yoko_ends_to_tate(box, 1, &y, 3, cols.data(), 1, &run);
    EXPECT_EQ(y.xs, 200);
    EXPECT_EQ(y.xe, 960);  // no run of the right border meets its end row
    EXPECT_EQ(tate_by_order_offset(cols.data(), 3, 0, 1), 1);
}

// Builds a confirmed run that no line owns yet: valid is 1, line is -1, and `used` is 0 from the
// zero initialisation. Both end rows are set to the run's bottom row.
YokoRun YRun(int x1, int x2, int y1, int y2) {
    YokoRun r{};
    r.xs = x1, r.xe = x2, r.top = y1, r.bottom = y2, r.valid = 1, r.line = -1;
    r.rightReach = x2, r.leftReach = x1, r.yRight = y2, r.yLeft = y1;
    return r;
}

// Runs that touch are chained into one line, also diagonally, while a single empty row or column
// between them keeps them apart. Runs that are taken or unconfirmed are passed over.
TEST(HocrLines, ChainingRunsIntoLines) {
    struct Case {
        const char* what;
        YokoRun second;
        int lines;
    };
    const YokoRun first = YRun(0, 49, 10, 12);
    // The first run ends at column 49 and row 12. A second one from column 50 or row 13 touches
    // it; one from column 51 or row 14 leaves one empty column or row and starts a new line.
    const Case cases[] = {{"adjacent column", YRun(50, 99, 10, 12), 1},
                          {"gap of two columns", YRun(51, 99, 10, 12), 2},
                          {"diagonal touch one row down", YRun(40, 99, 13, 15), 1},
                          {"one empty row below", YRun(40, 99, 14, 16), 2},
                          {"taken run", [] { YokoRun r = YRun(50, 99, 10, 12); r.used = 1; return r; }(), 1},
                          {"unconfirmed run", [] { YokoRun r = YRun(50, 99, 10, 12); r.valid = 0; return r; }(), 1}};
    for (const Case& c : cases) {
        std::vector<YokoRun> runs = {first, c.second};
        std::vector<YokoLine> lines(4);
        int count = -1;
        ASSERT_EQ(SEL_YOKO_TOUGOU_hocr(2, runs.data(), &count, lines.data()), 0) << c.what;
        EXPECT_EQ(count, c.lines) << c.what;
        // A count of 1 has two causes: the second run was joined, or it was skipped. The joined
        // line's extent and the run's owner can be checked only in the first case.
        if (c.lines == 1 && c.second.used == 0 && c.second.valid == 1) {
            EXPECT_EQ(lines[0].xe, 99) << c.what;
            EXPECT_EQ(runs[1].line, 0) << c.what;
            EXPECT_EQ(lines[0].rightReach, 99) << c.what;
            EXPECT_EQ(lines[0].usable, 1) << c.what;
        }
    }
    // The 3000th line fails.
    std::vector<YokoRun> many;
    // Each run is 6 columns wide at a pitch of 10. The four empty columns between them keep every
    // run a line of its own, so the line list fills up.
    for (int i = 0; i < kMaxTableLines; ++i) many.push_back(YRun(10 * i, 10 * i + 5, 0, 1));
    std::vector<YokoLine> lines(kMaxTableLines + 1);
    int count = 0;
    // The failure is reported as 30 with the count already at the maximum. A caller cannot take
    // the count as a sign of success and has to look at the return value.
    EXPECT_EQ(SEL_YOKO_TOUGOU_hocr(static_cast<int>(many.size()), many.data(), &count, lines.data()), 30);
    EXPECT_EQ(count, kMaxTableLines);
}

// The common table of the HOCR tests: five horizontal and five vertical lines, thus sixteen cells.
// The expected counts in the tests below depend on these numbers.
tabletest::TableSpec GridSpec(bool text) {
    tabletest::TableSpec spec;
    spec.dpi = 300;
    spec.width = 1600, spec.height = 1200;
    spec.rows = tabletest::Grid(200, 150, 5);
    spec.cols = tabletest::Grid(200, 300, 5);
    spec.thickness = 4;
    spec.text = text;
    return spec;
}

// Runs all the line steps on a drawn table and compares the lines with the drawn positions. Line
// boxes are in working pixels and are multiplied by s.f before each comparison; thickness is
// already in full-resolution pixels.
TEST(HocrLines, LinesOfADrawnTableWithTheirThickness) {
    struct Case {
        bool text;
        double skew;
    };
    for (const Case& cs : {Case{false, 0}, Case{true, 0}, Case{true, 0.6}}) {
        const bool text = cs.text;
        HocrSteps s;
        tabletest::TableSpec spec = GridSpec(text);
        spec.skewDegrees = cs.skew;
        // The drift of a line's centre across the table after the skew.
        const double drift = std::abs(std::sin(cs.skew * M_PI / 180.0)) * (spec.cols.back() - spec.cols.front()) / 2;
        // An empty string means that every step succeeded; otherwise the text appears in the
        // failure message.
        ASSERT_EQ(s.RunDrawn(spec), "") << text;
        // The drawn rows and columns, at working scale within 2 pixels; the
        // full-resolution thickness within a pixel.
        const std::vector<int> ys = s.LongYoko(1000 / s.f);
        ASSERT_EQ(ys.size(), spec.rows.size()) << text;
        for (size_t k = 0; k < ys.size(); ++k) {
            const YokoLine& l = s.yoko[ys[k]];
            const double centre = (l.top + l.bottom) / 2.0 * s.f;
            // The allowance is 2 working pixels plus the drift caused by the skew. For a table
            // 1200 pixels wide at 0.6 degrees the drift is 0.0105 * 600, about 6.3 pixels.
            EXPECT_NEAR(centre, spec.rows[k], 2.0 * s.f + drift) << text << " row " << k;
            EXPECT_NEAR(l.xs * s.f, spec.cols.front(), 3.0 * s.f) << text << " row " << k;
            EXPECT_NEAR(l.xe * s.f, spec.cols.back(), 3.0 * s.f) << text << " row " << k;
            // Thickness is compared for the straight pages only, since a slanted line covers more
            // rows than it is thick.
            if (cs.skew == 0) {
                EXPECT_NEAR(l.thickness, spec.thickness, 1.01f) << text << " row " << k;
            }
        }
        const std::vector<int> xs = s.LongTate(500 / s.f);
        ASSERT_EQ(xs.size(), spec.cols.size()) << text;
        for (size_t k = 0; k < xs.size(); ++k) {
            const TateLine& l = s.tate[xs[k]];
            EXPECT_NEAR((l.left + l.right) / 2.0 * s.f, spec.cols[k], 2.0 * s.f + drift) << text << " col " << k;
            if (cs.skew == 0) {
                EXPECT_NEAR(l.thickness, spec.thickness, 1.01f) << text << " col " << k;
            }
            // `number` is the rank from left to right, which may differ from the line's index
            // xs[k] in the list.
            EXPECT_EQ(s.tate[xs[k]].number, static_cast<int>(k)) << "ranked left to right";
        }
    }
}

// Takes the refinement steps one by one on small pictures: growing runs to their true rows,
// rejecting strokes, joining parallel pieces and measuring thickness. Each block reuses the
// picture or the lines of the one before.
TEST(HocrLines, RefinementStrokeTestsJoiningAndThicknessEdges) {
    // The globals are reset first so that values left by another test cannot influence the result;
    // after that the fields set here are filled in.
    g_tablePage = TablePageGlobals{};
    g_tablePage.gapTol = 7;
    g_tablePage.gapTol2 = 3;
    g_tablePage.labelHeight = 200;
    select_tuning_set(100);
    // A run inside a filled block belongs to a larger black object; one on a
    // thin rule grows to the rule's rows only.
    Bitmap img(256, 200);
    img.Fill(10, 40, 109, 42);   // a rule of 3 rows
    img.Fill(150, 20, 249, 80);  // a block
    // A bar on a half-filled patch: the bar's rows only are dense, the patch
    // is of the weaker density above and below it.
    img.Fill(160, 130, 174, 151);
    // Above and below the bar the patch fills 15 of the run's 30 columns, half of its width,
    // whereas the two rows of the bar are fully black.
    img.Fill(160, 140, 189, 141);
    const LblRect cand = Box(0, 0, 255, 199);
    // Each run starts inside its object: on the middle row of the rule, on two rows within the
    // block, and on exactly the rows of the bar.
    std::vector<YokoRun> runs = {YRun(20, 50, 41, 41), YRun(160, 190, 49, 50), YRun(160, 189, 140, 141)};
    refine_yoko_runs(30, 3, cand, runs.data(), img.px.data(), img.stride, 12);
    EXPECT_EQ(runs[0].top, 40);
    EXPECT_EQ(runs[0].bottom, 42);
    EXPECT_EQ(runs[0].used, 0);
    EXPECT_EQ(runs[0].valid, 1);
    // `used` set to 1 takes the run out of further work: the chaining step makes no line from such
    // a run.
    EXPECT_EQ(runs[1].used, 1);  // grown through the block: too thick
    EXPECT_EQ(runs[1].top, 20);
    EXPECT_EQ(runs[1].bottom, 80);
    EXPECT_EQ(runs[2].top, 140);
    EXPECT_EQ(runs[2].bottom, 141);
    // The bar keeps its two rows but is rejected as well, with valid set to -1, because of the
    // half-filled patch around it.
    EXPECT_EQ(runs[2].used, 1);
    EXPECT_EQ(runs[2].valid, -1);
    // The black extent of a line short of its box drops it.
    std::vector<YokoLine> lines(3);
    lines[0].xs = 10, lines[0].xe = 109, lines[0].top = 40, lines[0].bottom = 42;
    lines[0].leftReach = 10, lines[0].rightReach = 109;
    lines[1] = lines[0];
    // The black now reaches from column 10 to 40, which is 31 of the 100 columns of the line's
    // box. The first line is the same but black over its full width.
    lines[1].rightReach = 40;
    runs = {YRun(10, 109, 40, 42)};
    runs[0].line = 0;
    reject_stroke_yoko(cand, 1, 1, runs.data(), img.px.data(), img.stride, lines.data(), 2, 0.0f);
    EXPECT_EQ(lines[0].deleted, 0);
    EXPECT_EQ(lines[1].deleted, -1);
    // A staircase stroke wanders across the rows and is dropped.
    Bitmap stairs(256, 200);
    // Ten steps, each 10 columns wide and 2 rows high, and each one row lower than the last.
    // Together they span columns 20 to 119 and rows 100 to 110.
    for (int k = 0; k < 10; ++k) stairs.Fill(20 + 10 * k, 100 + k, 29 + 10 * k, 101 + k);
    std::vector<YokoLine> stroke(1);
    stroke[0].xs = 20, stroke[0].xe = 119, stroke[0].top = 100, stroke[0].bottom = 110;
    // The reach is set to the full width, so the line cannot be dropped for a short black extent
    // as the one above was. The wandering across the rows has to be what rejects it.
    stroke[0].leftReach = 20, stroke[0].rightReach = 119;
    std::vector<YokoRun> stairRun = {YRun(20, 119, 100, 110)};
    stairRun[0].line = 0;
    reject_stroke_yoko(cand, 3, 1, stairRun.data(), stairs.px.data(), stairs.stride, stroke.data(), 1, 0.0f);
    EXPECT_EQ(stroke[0].deleted, -1);
    // Two parallel pieces at the same bottom row are joined, runs move over.
    std::vector<YokoLine> par(2);
    par[0].xs = 0, par[0].xe = 100, par[0].top = 10, par[0].bottom = 12, par[0].rightReach = 100, par[0].kind = 1;
    par[1].xs = 50, par[1].xe = 200, par[1].top = 11, par[1].bottom = 14, par[1].rightReach = 200;
    // The pieces share columns 50 to 100 and name each other through `link`. The second has kind 0
    // and its own end row, so the checks can tell which values the joined line takes over.
    par[1].yEnd = 13, par[1].kind = 0, par[1].link = 0, par[0].link = 1;
    std::vector<YokoRun> pr = {YRun(50, 200, 11, 14)};
    pr[0].line = 1;
    join_parallel_yoko(2, par.data(), 1, pr.data());
    EXPECT_EQ(par[1].deleted, -1);
    // The first piece survives with the union of both extents. Its right end now comes from the
    // second piece, and so does the row of that end, yEnd.
    EXPECT_EQ(par[0].xe, 200);
    EXPECT_EQ(par[0].yEnd, 13);
    EXPECT_EQ(par[0].bottom, 14);
    EXPECT_EQ(par[0].kind, 0);
    EXPECT_EQ(par[0].link, 0);
    // The run's owner is changed to the surviving line; otherwise it would point at a deleted
    // entry.
    EXPECT_EQ(pr[0].line, 0);
    // A line without runs strictly inside it measures 2.0.
    g_tablePage.stretch = 1, g_tablePage.fullWidth = img.w, g_tablePage.fullHeight = img.h;
    // The run has the same ends as its line, columns 10 and 109, so it does not lie strictly
    // inside and gives no measurement.
    std::vector<YokoRun> edge = {YRun(10, 109, 40, 42)};
    edge[0].line = 0;
    lines[0].deleted = 0;
    measure_yoko_thickness(30, 1, cand, img.px.data(), lines.data(), 1, edge.data(), 100);
    EXPECT_EQ(lines[0].thickness, 2.0f);
    // Moved in from both ends, the run can be measured, and the result is the 3 black rows of the
    // rule instead of the fixed 2.0.
    edge[0].xs = 20, edge[0].xe = 100;
    measure_yoko_thickness(30, 1, cand, img.px.data(), lines.data(), 1, edge.data(), 100);
    EXPECT_EQ(lines[0].thickness, 3.0f);
}

// The same table is drawn with square corners and with corners of radius 40. The square one has to
// leave the corner size as SetCmn prepared it, while the round one has to replace it.
TEST(RoundEnds, RoundedFrameTeachesTheCornerSizeAndSquareOneDoesNot) {
    for (const int radius : {0, 40}) {
        HocrSteps s;
        tabletest::TableSpec spec = GridSpec(false);
        spec.cornerRadius = radius;
        ASSERT_EQ(s.RunDrawn(spec), "") << radius;
        CmnWork cmn;
        ASSERT_EQ(SetCmn(&cmn, s.r, 0), 0);
        // Read after SetCmn, which sets the starting size, and before the two passes that may
        // learn another.
        const int before = cmn.cornerSize;
        // Each pass takes the counts of the other direction's lines and runs by address, so they
        // can differ afterwards. The loops below read the counts anew for that reason.
        ASSERT_EQ(SEL_round_end_yoko(&cmn, s.cand, &s.tateRunCount, s.tateRuns.data(), s.yokoRunCount,
                                     s.yokoRuns.data(), &s.tateCount, s.tate.data(), s.yokoCount, s.yoko.data(),
                                     s.working.px.data(), s.working.stride),
                  0);
        ASSERT_EQ(SEL_round_end_tate(&cmn, s.cand, &s.yokoRunCount, s.yokoRuns.data(), s.tateRunCount,
                                     s.tateRuns.data(), &s.yokoCount, s.yoko.data(), s.tateCount, s.tate.data(),
                                     s.working.px.data(), s.working.stride),
                  0);
        int roundEnds = 0;
        for (int i = 0; i < s.yokoCount; ++i) roundEnds += s.yoko[i].roundEnd;
        for (int i = 0; i < s.tateCount; ++i) roundEnds += s.tate[i].roundEnd;
        if (radius == 0) {
            EXPECT_EQ(cmn.rounded, 0);
            EXPECT_EQ(roundEnds, 0);
            EXPECT_EQ(cmn.cornerSize, before);
        } else {
            EXPECT_EQ(cmn.rounded, 1);
            EXPECT_GE(roundEnds, 2);
            EXPECT_GT(cmn.yokoPieceCount + cmn.tatePieceCount, 0);
            // The learned size is of the order of the drawn radius (working pixels).
            EXPECT_GT(cmn.cornerSize, radius / s.f / 2);
            // With a working factor of 2, the drawn radius of 40 has to be learned as a size above
            // 10 and below 60 working pixels.
            EXPECT_LT(cmn.cornerSize, 3 * radius / s.f);
            // The frame lines now reach into the arcs.
            const std::vector<int> ys = s.LongYoko(1000 / s.f);
            ASSERT_FALSE(ys.empty());
            // The straight part of the frame line begins one radius in from the corner. A start to
            // the left of that point shows that part of the arc now counts as line.
            EXPECT_LT(s.yoko[ys.front()].xs * s.f, spec.cols.front() + radius);
        }
        // The work data belongs to this pass of the loop and is freed before the next one sets up
        // its own.
        free_cmn(&cmn);
    }
}

TEST(RoundEnds, AnArcTraceFromALineEndStopsAtTheGapAllowance) {
    // A line along row 20 from x = 30 rightwards; an arc leaving its left end
    // up and to the left in one picture, a free end with a vertical stroke 19
    // pixels to the left in the other.
    constexpr int w = 64, h = 48, rowBytes = w / 8;
    const auto draw = [&](bool arc) {
        std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * h, 0);
        // Eight pixels per byte with the leftmost in the highest bit: x = 30 is byte 3, mask 0x80
        // >> 6 = 0x02.
        const auto set = [&](int x, int y) { bits[static_cast<size_t>(y) * rowBytes + x / 8] |= 0x80 >> (x % 8); };
        for (int x = 30; x < w; ++x) set(x, 20);
        if (arc)
            for (int k = 1; k <= 12; ++k) set(30 - k, 20 - k);
        else
            for (int y = 0; y < h; ++y) set(10, y);
        return bits;
    };
    struct Case {
        bool arc;
        int startRow;  // the line's row, or a row off it
        int farthest;  // the smallest x the trace may reach
        int nearest;   // the largest
    };
    // The range of columns tells the outcomes apart: about 18 when the arc is followed to its end,
    // about 30 when the trace stops at once, and about 10 when it crosses to the vertical stroke.
    const Case cases[] = {
        {true, 20, 18, 19},    // along the arc to its last pixel
        {false, 20, 28, 30},   // a free end: the white beside it stops the trace
        {false, 24, 9, 11},    // a start off the line crosses white to the first black pixel
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bits = draw(c.arc);
        // The image holds a pointer to the pixels and does not copy them, so `bits` has to live as
        // long as the trace runs.
        const TraceImage img{bits.data(), rowBytes, h};
        int yo = 0, xo = 0;
        // The search window extends 25 pixels from the start. For row 20 that gives rows -5 to 45,
        // so the window reaches beyond the picture and the trace itself has to respect the image's
        // height.
        trace_round_yoko(img, 30, 30 - 25, c.startRow, c.startRow - 25, c.startRow + 25, -1, -1, &yo, &xo, 1);
        EXPECT_GE(xo, c.farthest) << c.arc << " " << c.startRow;
        EXPECT_LE(xo, c.nearest) << c.arc << " " << c.startRow;
    }
}

// A cell of the drawn grid between lines (row k, column c) of the steps.
CellWork CellOf(const HocrSteps& s, const std::vector<int>& ys, const std::vector<int>& xs, int k, int c) {
    CellWork cell{};
    // The four line fields are indices into the line lists, not coordinates. They go stale if the
    // lists are reordered.
    cell.topLine = ys[k], cell.bottomLine = ys[k + 1], cell.leftLine = xs[c], cell.rightLine = xs[c + 1];
    // The outer box includes the lines themselves: from the outer edge of the left and top lines
    // to the outer edge of the right and bottom ones.
    cell.x0 = s.tate[xs[c]].left, cell.x1 = s.tate[xs[c + 1]].right;
    cell.y0 = s.yoko[ys[k]].top, cell.y1 = s.yoko[ys[k + 1]].bottom;
    return cell;
}

// Two steps in a row for each cell: first the inner box free of the lines is found, then its
// content is classed as 1 for specks, 2 for an ordinary cell or 3 for an empty one.
TEST(HocrCells, InnerBoxesAndInteriorClassesOfDrawnCells) {
    HocrSteps s;
    tabletest::TableSpec spec = GridSpec(true);
    ASSERT_EQ(s.RunDrawn(spec), "");
    // Specks in cell (0, 0) and (2, 2) left empty: clear the drawn text there.
    Bitmap& page = s.drawn.page;
    // A margin of 8 pixels from the nominal line positions keeps the 4-pixel lines whole while the
    // text goes. The lines were found before this change, so the line lists still match the page.
    auto clearCell = [&](int k, int c) {
        for (int y = spec.rows[k] + 8; y < spec.rows[k + 1] - 8; ++y)
            for (int x = spec.cols[c] + 8; x < spec.cols[c + 1] - 8; ++x) page.Clear(x, y);
    };
    clearCell(0, 0);
    clearCell(2, 2);
    // Specks of 4 x 4 pixels at a pitch of 12 fill cell (0, 0), starting 20 pixels inside its
    // lines.
    for (int y = spec.rows[0] + 20; y < spec.rows[1] - 20; y += 12)
        for (int x = spec.cols[0] + 20; x < spec.cols[1] - 20; x += 12) page.Fill(x, y, x + 3, y + 3);
    const std::vector<int> ys = s.LongYoko(1000 / s.f), xs = s.LongTate(500 / s.f);
    ASSERT_EQ(ys.size(), 5u);
    ASSERT_EQ(xs.size(), 5u);
    std::vector<CellWork> cells;
    // Cells are stored row by row, so index i is row i / 4 and column i % 4. Cell (2, 2) is
    // therefore index 10.
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c) cells.push_back(CellOf(s, ys, xs, k, c));
    const int half = spec.thickness / 2;
    // One buffer serves as two row arrays of equal length; the second starts at its middle. The
    // length follows the padded page width, stride * 8, and not the drawn width.
    std::vector<int32_t> work(kLabelWorkWords), rows(2 * (page.stride * 8 + 64));
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        const CellInnerArgs a{page.px.data(), cells.data(), i, s.yokoRunCount, s.yokoRuns.data(), s.yoko.data(),
                              s.tateRunCount, s.tateRuns.data(), s.tate.data(), 0.0f, s.working.px.data(),
                              s.working.stride};
        // This writes the inner box into cells[i]. It has to run before the classing below, which
        // looks only at that box.
        ASSERT_EQ(SEL_cell_inner_box(a), 0);
        const CellWork& c = cells[static_cast<size_t>(i)];
        const int k = i / 4, col = i % 4;
        EXPECT_EQ(c.borderless, 0) << i;
        // The inner box lies just inside the drawn lines (2 pixels at full scale).
        EXPECT_NEAR(c.innerTop * s.f, spec.rows[k] + half, 2 * s.f + 1) << i;
        EXPECT_NEAR(c.innerBottom * s.f, spec.rows[k + 1] - half, 2 * s.f + 1) << i;
        EXPECT_NEAR(c.innerLeft * s.f, spec.cols[col] + half, 2 * s.f + 1) << i;
        EXPECT_NEAR(c.innerRight * s.f, spec.cols[col + 1] - half, 2 * s.f + 1) << i;
        const CellLabelArgs la{page.px.data(), &c, work.data(), rows.data(), rows.data() + rows.size() / 2};
        const int expected = i == 0 ? 1 : i == 10 ? 3 : 2;
        EXPECT_EQ(SEL_cell_inner_lbl_hocr(la), expected) << i;
    }
    // An empty inner box is an ordinary cell.
    CellWork flat = cells[5];
    // A right edge one column left of the left edge makes the width zero. Such a cell must get the
    // ordinary class and not be taken for an empty one.
    flat.innerRight = flat.innerLeft - 1;
    const CellLabelArgs la{page.px.data(), &flat, work.data(), rows.data(), rows.data()};
    EXPECT_EQ(SEL_cell_inner_lbl_hocr(la), 2);
}

// Halftone shading turns into many small dots on a one-bit page. Those cells have to be told from
// text and from empty cells, with the first row shaded and the second plain.
TEST(HocrCells, HalftoneHeaderCellsAreSpeckled) {
    // A form with a halftone-shaded header row, as the one-bit page shows it.
    tabletest::FormLayout form = tabletest::RegularGrid(3, 3, 100, 100, 300, 150);
    tabletest::PageStyle style;
    style.dpi = 300;
    style.shadeHeader = true;
    const tabletest::FormPage fp = tabletest::RenderForm(form, style);
    const Bitmap page = tabletest::PageBits(fp);
    tabletest::SetPageGlobals(page.w, page.h, 300);
    // The cells below are given in full-resolution pixels, so the factor between cell and page has
    // to be 1. This comes after SetPageGlobals so that it is the setting in force.
    g_tablePage.stretch = 1;
    g_tablePage.fullWidth = page.stride * 8;
    std::vector<int32_t> work(kLabelWorkWords), rows(2 * (page.stride * 8 + 64));
    int speckled = 0, plain = 0;
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 2; ++k) {
            CellWork cell{};
            cell.x0 = form.xs[c], cell.x1 = form.xs[c + 1], cell.y0 = form.ys[k], cell.y1 = form.ys[k + 1];
            // The boxes are set by hand, 6 pixels inside the nominal grid, since no line steps run
            // in this test and the line pixels must not count as content.
            cell.innerLeft = cell.x0 + 6, cell.innerRight = cell.x1 - 6;
            cell.innerTop = cell.y0 + 6, cell.innerBottom = cell.y1 - 6;
            const CellLabelArgs la{page.px.data(), &cell, work.data(), rows.data(), rows.data() + rows.size() / 2};
            // Header cells have to give 1 and the cells below them 3. The two counters add up one
            // for each cell with the right class, so a total of 3 means that all three were right.
            const int cls = SEL_cell_inner_lbl_hocr(la);
            (k == 0 ? speckled : plain) += k == 0 ? cls == 1 : cls == 3;
        }
    EXPECT_EQ(speckled, 3);
    EXPECT_EQ(plain, 3);
}

// Two helpers are checked: the ranking of vertical lines from left to right, and the trimming or
// extending of line ends so that they close exactly at a cell's corners.
TEST(HocrCells, OrderingAndFittingLinesToCells) {
    std::vector<TateLine> tate(4);
    const int mids[4] = {300, 100, 400, 200};
    for (int i = 0; i < 4; ++i) tate[i].left = mids[i] - 1, tate[i].right = mids[i] + 1, tate[i].number = i;
    // Only the ranks change, not the order of the entries: the line at x = 300 stays at index 0
    // and gets rank 2, since those at 100 and 200 come before it.
    order_tate_lines(4, tate.data());
    EXPECT_EQ(tate[0].number, 2);
    EXPECT_EQ(tate[1].number, 0);
    EXPECT_EQ(tate[2].number, 3);
    EXPECT_EQ(tate[3].number, 1);
    // A cell between tate 1 (x 100) and tate 2 (x 400), yoko 0 (y 50) and 1
    // (y 250); tate 3 (x 200) pokes through the top line; the side lines and
    // the bottom line stop short of the corners.
    std::vector<YokoLine> yoko(2);
    yoko[0].xs = 99, yoko[0].xe = 401, yoko[0].top = 49, yoko[0].bottom = 51, yoko[0].number = 0;
    yoko[1].xs = 110, yoko[1].xe = 390, yoko[1].top = 249, yoko[1].bottom = 251, yoko[1].number = 1;
    for (TateLine& t : tate) t.top = 49, t.bottom = 251;
    // This left side starts at row 60, short of the top line at 49 to 51, and has to be extended
    // to row 49.
    tate[1].top = 60;
    // This line comes from above at row 10 and hangs down into the cell to row 200, although it
    // bounds neither side of it.
    tate[3].top = 10, tate[3].bottom = 200;
    CellWork cell{};
    cell.topLine = 0, cell.bottomLine = 1, cell.leftLine = 1, cell.rightLine = 2;
    cell.x0 = 99, cell.x1 = 401, cell.y0 = 49, cell.y1 = 251;
    fit_lines_to_cells(4, tate.data(), 2, yoko.data(), 1, &cell);
    // The part inside the cell is cut off, so the line now ends at the last row of the cell's top
    // line. The reach is moved along with the end; the two have to agree afterwards.
    EXPECT_EQ(tate[3].bottom, 51);
    EXPECT_EQ(tate[3].bottomReach, 51);
    EXPECT_EQ(tate[1].top, 49);
    EXPECT_EQ(tate[1].topReach, 49);
    // The bottom line ran from 110 to 390 and is drawn out to the outer edges of the side lines,
    // 99 and 401.
    EXPECT_EQ(yoko[1].xs, 99);
    EXPECT_EQ(yoko[1].xe, 401);
    EXPECT_EQ(yoko[1].leftReach, 99);
}

// The cells of a drawn table made band by band from its ruled lines, the
// short pieces of the line lists dropped and the lines ranked.
struct BandCells {
    HocrSteps s;
    std::vector<int> ys, xs;
    // The vector has its full capacity from the start because the context holds a bare pointer to
    // its data; a reallocation would leave that pointer dangling.
    std::vector<CellWork> cells = std::vector<CellWork>(kMaxTableCells);
    int cellCount = 0;
    // Zeroed at once, so that the destructor can hand it to free_cmn even if Make returns before
    // SetCmn has run.
    CmnWork cmn{};
    // Make points this at the other members, among them the cell count and the work data. The
    // object therefore must not be copied or moved once Make has run.
    HocrCellContext ctx;
    // Builds lines and then cells, and returns an empty string or the name of the step that
    // failed. bandRows is the number of grid rows between the top and bottom line of each band.
    std::string Make(const tabletest::TableSpec& spec, int bandRows) {
        const std::string e = s.RunDrawn(spec);
        if (!e.empty()) return e;
        if (SetCmn(&cmn, s.r, 0)) return "SetCmn";
        // The rounded line ends first, as the second line pass does.
        if (SEL_round_end_yoko(&cmn, s.cand, &s.tateRunCount, s.tateRuns.data(), s.yokoRunCount, s.yokoRuns.data(),
                               &s.tateCount, s.tate.data(), s.yokoCount, s.yoko.data(), s.working.px.data(),
                               s.working.stride) ||
            SEL_round_end_tate(&cmn, s.cand, &s.yokoRunCount, s.yokoRuns.data(), s.tateRunCount, s.tateRuns.data(),
                               &s.yokoCount, s.yoko.data(), s.tateCount, s.tate.data(), s.working.px.data(),
                               s.working.stride))
            return "round ends";
        // The lists are read after the round-end passes because these may change lines and counts.
        // The limits are lower than in the line tests, so that the pieces of a line broken by a
        // merged cell are kept too.
        ys = s.LongYoko(400 / s.f);
        xs = s.LongTate(100 / s.f);
        // Lines that are not in the list are marked as deleted and stay in place, so the indices
        // in ys remain valid.
        for (int i = 0; i < s.yokoCount; ++i)
            if (std::find(ys.begin(), ys.end(), i) == ys.end()) s.yoko[i].deleted = -1;
        for (int i = 0; i < s.tateCount; ++i)
            if (std::find(xs.begin(), xs.end(), i) == xs.end()) s.tate[i].deleted = -1;
        // Ranking follows the deletion marks and precedes the cells, so that the band step finds
        // the neighbours among the lines that remain.
        rank_yoko_lines(s.yokoCount, s.yoko.data());
        order_tate_lines(s.tateCount, s.tate.data());
        ctx.yoko = s.yoko.data(), ctx.yokoCount = s.yokoCount, ctx.tate = s.tate.data(), ctx.tateCount = s.tateCount;
        ctx.yokoRuns = s.yokoRuns.data(), ctx.yokoRunCount = s.yokoRunCount;
        ctx.tateRuns = s.tateRuns.data(), ctx.tateRunCount = s.tateRunCount;
        ctx.cells = cells.data(), ctx.cellCount = &cellCount, ctx.cmn = &cmn, ctx.slope = s.slope;
        const int T = g_tablePage.gapTol;
        for (size_t k = 0; k + bandRows < ys.size(); k += static_cast<size_t>(bandRows))
            SEL_make_cells_row(ctx, ys[k], ys[k + static_cast<size_t>(bandRows)], s.cand.x2 + T, s.cand.x1 - T, 2, 0);
        return "";
    }
    // Frees what SetCmn and the passes after it allocated; the cells and lines are vectors and go
    // by themselves.
    ~BandCells() { free_cmn(&cmn); }
};

// Checks every cell against the grid by its lines and its box, and checks the one frame around the
// whole table. Bands of two rows have to give the same sixteen cells as bands of one.
TEST(HocrBands, CellsOfADrawnTableMatchTheGrid) {
    // A plain grid band by band; the same with a merged cell; bands of two
    // rows cut at their inner line.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> merged;
        int bandRows;
        int cells;
    };
    const Case cases[] = {{"grid", {}, 1, 16}, {"merged", {{1, 2}}, 1, 15}, {"two-row bands", {}, 2, 16}};
    for (const Case& cs : cases) {
        BandCells b;
        tabletest::TableSpec spec = GridSpec(false);
        spec.merged = cs.merged;
        ASSERT_EQ(b.Make(spec, cs.bandRows), "") << cs.what;
        ASSERT_EQ(b.ys.size(), 5u) << cs.what;
        ASSERT_EQ(b.cellCount, cs.cells) << cs.what;
        const int f = b.s.f, half = spec.thickness / 2;
        // The drawn column of a tate line.
        auto column = [&](int line) {
            // The index of a vertical line says nothing about its column, so the drawn column
            // nearest to its centre is taken. Pieces of one broken line then count as the same
            // column.
            const double x = (b.s.tate[line].left + b.s.tate[line].right) / 2.0 * f;
            long best = 0;
            for (size_t k = 1; k < spec.cols.size(); ++k)
                if (std::abs(spec.cols[k] - x) < std::abs(spec.cols[static_cast<size_t>(best)] - x)) best = static_cast<long>(k);
            return best;
        };
        for (int i = 0; i < b.cellCount; ++i) {
            const CellWork& c = b.cells[static_cast<size_t>(i)];
            // A top line missing from the list gives the size of the list, 5, which the check
            // below turns into a failure before the value is used as an index.
            const auto row = std::find(b.ys.begin(), b.ys.end(), c.topLine) - b.ys.begin();
            const long col = column(c.leftLine), col2 = column(c.rightLine);
            ASSERT_LT(row, 4) << cs.what;
            EXPECT_EQ(c.bottomLine, b.ys[static_cast<size_t>(row + 1)]) << cs.what;
            const bool merged = cs.what == std::string("merged") && row == 1 && col == 1;
            EXPECT_EQ(col2, col + (merged ? 2 : 1)) << cs.what << " cell " << i;
            // The outer box covers the drawn lines: within 2 pixels at 300 dpi
            // (one working pixel) beyond the reduction's rounding.
            EXPECT_NEAR(c.x0 * f, spec.cols[static_cast<size_t>(col)] - half, 2 + f) << cs.what << " cell " << i;
            EXPECT_NEAR(c.x1 * f, spec.cols[static_cast<size_t>(col2)] + half, 2 + f) << cs.what << " cell " << i;
            EXPECT_NEAR(c.y0 * f, spec.rows[static_cast<size_t>(row)] - half, 2 + f) << cs.what << " cell " << i;
            EXPECT_NEAR(c.y1 * f, spec.rows[static_cast<size_t>(row + 1)] + half, 2 + f) << cs.what << " cell " << i;
            EXPECT_EQ(c.subCells, 0) << cs.what;
            // In bands of two rows, work[1] tells which part of the band a cell came from: 1 for
            // rows 0 and 2, 2 for rows 1 and 3.
            if (cs.bandRows == 2) {
                EXPECT_EQ(c.work[1], 1 + row % 2) << cs.what << " sub-band";
            }
        }
        // The stacked bands share their side lines: one frame spans them all.
        ASSERT_EQ(b.cmn.frameCount, 1) << cs.what;
        // A frame stores line indices, as cells do. Its top is the first line and its bottom the
        // last, although each band saw only a part of the table.
        EXPECT_EQ(b.cmn.frames[0].top, b.ys.front()) << cs.what;
        EXPECT_EQ(b.cmn.frames[0].bottom, b.ys.back()) << cs.what;
        EXPECT_EQ(column(b.cmn.frames[0].left), 0) << cs.what;
        EXPECT_EQ(column(b.cmn.frames[0].right), 4) << cs.what;
    }
}

// The band step on hand-made lines: a short inner line and a short inner column close off the
// upper left corner only, so the band becomes one merged cell with one part inside it.
TEST(HocrBands, PartialInnerLinesMakeMergedCellsAndShortSidesNone) {
    g_tablePage = TablePageGlobals{};
    g_tablePage.gapTol = 7;
    g_tablePage.labelWidth = 400, g_tablePage.labelHeight = 300;
    std::vector<YokoLine> yoko(3);
    const int rows[3] = {0, 100, 200};
    for (int i = 0; i < 3; ++i) {
        // The middle line stops at column 150, where the inner vertical line stands; the other two
        // run the full 300 columns.
        yoko[i].xs = 0, yoko[i].xe = i == 1 ? 150 : 300, yoko[i].top = rows[i], yoko[i].bottom = rows[i] + 2;
        yoko[i].number = i, yoko[i].usable = 1;
    }
    std::vector<TateLine> tate(3);
    const int cols[3] = {0, 148, 298};
    for (int i = 0; i < 3; ++i) {
        // The inner column ends at row 102, the last row of the middle line. Together they enclose
        // columns 0 to 150 and rows 0 to 102.
        tate[i].left = cols[i], tate[i].right = cols[i] + 2, tate[i].top = 0, tate[i].bottom = i == 1 ? 102 : 202;
        tate[i].number = i;
    }
    std::vector<CellWork> cells(kMaxTableCells);
    int count = 0;
    CmnWork cmn;
    ASSERT_EQ(SetCmn(&cmn, 150, 0), 0);
    HocrCellContext c;
    c.yoko = yoko.data(), c.yokoCount = 3, c.tate = tate.data(), c.tateCount = 3;
    c.cells = cells.data(), c.cellCount = &count, c.cmn = &cmn;
    // The limits 307 and -7 are the table's edges 300 and 0 widened by the gap tolerance of 7, the
    // same way BandCells computes them. The result is the number of cells made.
    EXPECT_EQ(SEL_make_cells_row(c, 0, 2, 307, -7, 2, 0), 2);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(cells[0].subCells, 1);  // the whole band, head of a merged cell
    EXPECT_EQ(cells[0].rightLine, 2);
    EXPECT_EQ(cells[1].subCellFlag, 1);  // the left part above the short line
    EXPECT_EQ(cells[1].rightLine, 1);
    EXPECT_EQ(cells[1].bottomLine, 1);
    EXPECT_EQ(cells[1].x1, 150);
    EXPECT_EQ(cmn.frameCount, 1);
    // The same top and bottom make nothing; a right line missing the top by
    // more than the gap tolerance closes no cell.
    count = 0;
    EXPECT_EQ(SEL_make_cells_row(c, 1, 1, 307, -7, 2, 0), -1);
    // The top line ends at row 2, so a right side starting at row 20 is far beyond the tolerance
    // of 7 and leaves the band open. The call then returns -1 and leaves the count at 0.
    tate[2].top = 20;
    EXPECT_EQ(SEL_make_cells_row(c, 0, 2, 307, -7, 2, 0), -1);
    EXPECT_EQ(count, 0);
    free_cmn(&cmn);
}

// Marks are expected only in the four corner cells of a table with a rounded frame, and in no cell
// of the square one.
TEST(RoundEnds, RoundOuterCornersOfTheCornerCellsAreMarked) {
    for (const int radius : {0, 40}) {
        BandCells b;
        tabletest::TableSpec spec = GridSpec(false);
        spec.cornerRadius = radius;
        ASSERT_EQ(b.Make(spec, 1), "") << radius;
        ASSERT_EQ(b.cellCount, 16) << radius;
        for (int i = 0; i < b.cellCount; ++i) {
            const CellInnerArgs a{b.s.drawn.page.px.data(), b.cells.data(), i, b.s.yokoRunCount, b.s.yokoRuns.data(),
                                  b.s.yoko.data(), b.s.tateRunCount, b.s.tateRuns.data(), b.s.tate.data(), b.s.slope,
                                  b.s.working.px.data(), b.s.working.stride};
            // The corner step runs after the inner boxes of all the cells have been filled in.
            SEL_cell_inner_box(a);
        }
        b.cmn.rounded = 0;  // nothing learned from the line ends: the corners teach the size
        SEL_round_corner_hocr(b.s.working.px.data(), b.s.working.stride, &b.cmn, b.s.yokoCount, b.s.yoko.data(),
                              b.s.tateCount, b.s.tate.data(), b.cells.data(), b.cellCount);
        // One bit per outer corner, cells in row order: 0x80 top left in cell 0, 0x40 top right in
        // cell 3, 0x10 bottom left in cell 12 and 0x20 bottom right in cell 15.
        const uint8_t want[16] = {0x80, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0x20};
        for (int i = 0; i < 16; ++i) {
            const CellWork& c = b.cells[static_cast<size_t>(i)];
            EXPECT_EQ(c.corners, radius ? want[i] : 0) << radius << " cell " << i;
            EXPECT_EQ(c.corners2, c.corners) << radius << " cell " << i;
        }
        if (radius) {
            EXPECT_GT(b.cmn.cornerSamples, 0);
            // The size is the mean of the sampled corners in integer arithmetic. It is compared
            // only for the rounded table, where the number of samples is known to be above 0.
            EXPECT_EQ(b.cmn.cornerSize, b.cmn.cornerSampleSum / b.cmn.cornerSamples);
        }
    }
}

// Follows segments from the line lists into the table record. In the normal mode only lines that
// bound a cell stay; in the line-only mode all of them do.
TEST(HocrRecords, SegmentsKeptForTheTableRecord) {
    // Four yoko lines: 0 bounds a cell and owns two runs; 1 does not bound a
    // cell; 2 was dropped and has no segment; 3 bounds a cell and owns no run.
    std::vector<YokoLine> yoko(4);
    for (int i = 0; i < 4; ++i) {
        yoko[i].xs = 10, yoko[i].xe = 500, yoko[i].top = 100 * i, yoko[i].bottom = 100 * i + 2;
        // The reach differs from xs and xe by 2 on purpose, so that the checks below show which of
        // the two pairs a value was taken from.
        yoko[i].leftReach = 12, yoko[i].rightReach = 498, yoko[i].kind = i == 3 ? 1 : 0;
    }
    std::vector<YokoRun> runs = {YRun(10, 200, 0, 2), YRun(201, 500, 0, 2)};
    runs[0].line = runs[1].line = 0;
    // The second run has the top bit set above the value 1. The output must carry the 1 alone.
    runs[1].flag = static_cast<int32_t>(0x80000001u);
    std::vector<TateLine> tate(1);
    tate[0].left = 10, tate[0].right = 12, tate[0].top = tate[0].topReach = 0;
    tate[0].bottom = tate[0].bottomReach = 302;
    // The table record as the segment output prepares it.
    auto prepare = [&](int mode) {
        // A state of 1 marks a line that bounds a cell. All states are set again on each call
        // because the lists are shared by both modes and the step before may have changed them.
        yoko[0].state = yoko[3].state = 1, yoko[1].state = yoko[2].state = 0;
        yoko[2].deleted = -1, yoko[2].link = 1, tate[0].state = 0;
        // The record and its arrays come from the tracked allocator, because S_FreeHYOU later
        // releases them together.
        auto* rec = static_cast<HyouWork*>(OCR_CALLOC(1, sizeof(HyouWork)));
        rec->hSegs = static_cast<SegmtInf*>(OCR_CALLOC(4, sizeof(SegmtInf)));
        rec->vSegs = static_cast<SegmtInf*>(OCR_CALLOC(1, sizeof(SegmtInf)));
        EXPECT_EQ(OutSegmt(1, rec, 4, yoko.data(), 2, runs.data(), mode), 0);
        // The typed null pointer tells the compiler which kind of run is meant, which a bare
        // nullptr could not do. With a count of 0 it stands for an empty list.
        EXPECT_EQ(OutSegmt(1, rec, 1, tate.data(), 0, static_cast<const TateRun*>(nullptr), mode), 0);
        return rec;
    };
    HyouWork* rec = prepare(0);
    ASSERT_EQ(rec->hSegCount, 3);
    ASSERT_EQ(D_SEL_kk_getdata(yoko.data(), 4, tate.data(), 1, runs.data(), 2, nullptr, 0, rec, 0), 0);
    ASSERT_EQ(rec->hSegCount, 2);
    // After the removal the segments move up, but `index` still names the original line: the
    // second segment has index 3.
    EXPECT_EQ(rec->hSegs[0].index, 0);
    EXPECT_EQ(rec->hSegs[0].valid, 1);
    EXPECT_EQ(rec->hSegs[0].xe, 500);
    ASSERT_EQ(rec->hSegs[0].pieceCount, 2);
    EXPECT_EQ(rec->hSegs[0].pieces[1].x0, 201);
    EXPECT_EQ(rec->hSegs[0].pieces[1].kind, 1);  // the top bit cleared
    EXPECT_EQ(rec->hSegs[1].index, 3);
    EXPECT_EQ(rec->hSegs[1].kind, 1);
    ASSERT_EQ(rec->hSegs[1].pieceCount, 1);  // its own box, mark 0
    EXPECT_EQ(rec->hSegs[1].pieces[0].x0, 12);
    EXPECT_EQ(rec->hSegs[1].pieces[0].x1, 498);
    EXPECT_EQ(rec->hSegs[1].pieces[0].kind, 0);
    EXPECT_EQ(rec->vSegCount, 0);  // the tate line bounds no cell
    // When no segment is left the array pointer becomes null and not an empty array, so the count
    // has to be checked before the pointer is used.
    EXPECT_EQ(rec->vSegs, nullptr);
    S_FreeHYOU(rec, 1);
    // Line-only mode keeps every line (a record without cells still carries them).
    rec = prepare(1);
    ASSERT_EQ(D_SEL_kk_getdata(yoko.data(), 4, tate.data(), 1, runs.data(), 2, nullptr, 0, rec, 1), 0);
    EXPECT_EQ(rec->hSegCount, 4);
    EXPECT_EQ(rec->vSegCount, 1);
    EXPECT_EQ(rec->cellCount, 0);
    for (int i = 0; i < rec->hSegCount; ++i) EXPECT_EQ(rec->hSegs[i].index, i);
    EXPECT_EQ(rec->vSegs[0].pieces[0].y1, 302);
    S_FreeHYOU(rec, 1);
}

// Scaling divides by the factor and rounds down, and it changes only the fields that go into the
// output.
TEST(HocrRecords, ScalingDownLinesAndBoxes) {
    std::vector<TateLine> tate(1);
    tate[0].left = 21, tate[0].right = 25, tate[0].topReach = 9, tate[0].bottomReach = 400, tate[0].top = 9;
    scale_down_tate_in(1, tate.data(), 2);
    EXPECT_EQ(tate[0].left, 10);
    EXPECT_EQ(tate[0].right, 12);
    EXPECT_EQ(tate[0].topReach, 4);
    EXPECT_EQ(tate[0].bottomReach, 200);
    // `top` is not scaled, while topReach went from 9 to 4. After this call the two are in
    // different units and must not be compared.
    EXPECT_EQ(tate[0].top, 9);
    std::vector<YokoLine> yoko(1);
    yoko[0].top = 7, yoko[0].bottom = 9, yoko[0].leftReach = 3, yoko[0].rightReach = 99, yoko[0].xs = 3;
    scale_down_yoko_in(1, yoko.data(), 2);
    EXPECT_EQ(yoko[0].top, 3);
    EXPECT_EQ(yoko[0].bottom, 4);
    EXPECT_EQ(yoko[0].rightReach, 49);
    // Likewise xs keeps its value in the horizontal lines, while the rows and reaches are halved.
    EXPECT_EQ(yoko[0].xs, 3);
    uint16_t boxes[4] = {10, 11, 12, 13};
    // The count is in boxes of four values, so 1 covers the whole array: 11 becomes 5 and 13
    // becomes 6.
    scale_down_boxes(1, boxes, 2);
    EXPECT_EQ(boxes[1], 5);
    EXPECT_EQ(boxes[3], 6);
}

}  // namespace

// ---- The SEL_kkcall page drivers and the label rectangles of a region ----

namespace {

// One call of a page driver with everything it needs: the page, the request, the result and the
// output words. The result is freed with the object, also when an assertion ends the test early.
struct KkPage {
    // A copy of the drawn page. A driver that erases lines changes this copy, and the test's own
    // drawing stays whole for comparison.
    Bitmap bits;
    int32_t resolutionWord = 0, factor = 0;
    KkPageRequest request{};
    KkPageResult result{};
    // Starts at -1, which is no valid size, so that a test can see whether the driver wrote the
    // values.
    int32_t charSize[2] = {-1, -1};
    KkPage(const Bitmap& page, int dpi, int classWord = 0) : bits(page), resolutionWord(classWord) {
        // The request points at members of this object: the pixels, the resolution word and the
        // factor. The casts narrow the sizes to 16 bits, which the test pages fit.
        request = KkPageRequest{bits.px.data(), static_cast<uint16_t>(bits.w), static_cast<uint16_t>(bits.h),
                                static_cast<uint16_t>(bits.stride), static_cast<int16_t>(dpi), &resolutionWord,
                                &factor};
    }
    ~KkPage() { SEL_kkcall_free(&result); }
    // A copy would carry pointers into the first object and would free the same result a second
    // time.
    KkPage(const KkPage&) = delete;
    KkPage& operator=(const KkPage&) = delete;
};

// The kept lines of a table near a position (y of a yoko line, x of a tate line).
bool HasLineNear(const SegmtInf* segs, int count, bool yoko, double at, double tolerance) {
    for (int i = 0; i < count; ++i) {
        // Entries not marked as valid hold no line and are skipped; their positions would
        // otherwise match by chance.
        if (!segs[i].valid) continue;
        const double mid = yoko ? (segs[i].ys + segs[i].ye) / 2.0 : (segs[i].xs + segs[i].xe) / 2.0;
        if (std::abs(mid - at) <= tolerance) return true;
    }
    return false;
}

}  // namespace

// The full page driver on one text table at 300 dpi, with lines and cells compared in page pixels.
TEST(KkcallPage, DrawnTableGivesItsLinesAndCells) {
    tabletest::TableSpec spec;
    spec.rows = tabletest::Grid(300, 180, 5);
    spec.cols = tabletest::Grid(250, 360, 4);
    spec.text = true;
    const tabletest::DrawnTable drawn = tabletest::DrawTable(spec);
    KkPage p(drawn.page, 300);
    ASSERT_EQ(SEL_kkcall_page(&p.request, &p.result, p.charSize), 0);
    ASSERT_EQ(p.result.tableCount, 1);
    // The page is not reduced, so the output needs no scaling. The resolution word went in as 0
    // and comes back as the 300 that was used.
    EXPECT_EQ(p.factor, 1);
    EXPECT_EQ(p.resolutionWord, 300);
    const HyouWork& t = p.result.tables[0];
    EXPECT_EQ(p.result.cellTotal, t.cellCount);
    for (const auto& h : drawn.hlines) EXPECT_TRUE(HasLineNear(t.hSegs, t.hSegCount, true, h.y0, 3)) << h.y0;
    for (const auto& v : drawn.vlines) EXPECT_TRUE(HasLineNear(t.vSegs, t.vSegCount, false, v.x0, 3)) << v.x0;
    // Lines sit at the positions of their numbers.
    for (int i = 0; i < t.hSegCount; ++i) {
        if (t.hSegs[i].valid) {
            EXPECT_EQ(t.hSegs[i].index, i);
        }
    }
    // Every drawn cell is an output cell whose inner box is the truth's.
    const auto truth = tabletest::TruthCells(spec);
    // The counts have to be equal and every true cell has to be found, so neither a missing cell
    // nor an extra one goes unnoticed.
    ASSERT_EQ(t.cellCount, static_cast<int>(truth.size()));
    for (const auto& c : truth) {
        bool found = false;
        for (int i = 0; i < t.cellCount && !found; ++i) {
            const CellInf& o = t.cells[i];
            // All four sides have to agree within 2 pixels. CellInf holds the inner box, so the
            // truth is compared without the lines' thickness.
            found = std::abs(o.left - c.x0) <= 2 && std::abs(o.right - c.x1) <= 2 && std::abs(o.top - c.y0) <= 2 &&
                    std::abs(o.bottom - c.y1) <= 2;
        }
        EXPECT_TRUE(found) << c.row << "," << c.col;
    }
    EXPECT_GT(p.charSize[0], 0);
    EXPECT_GT(p.charSize[1], 0);
}

TEST(KkcallPage, SmallComponentsMarginsAndTheNoLineDriver) {
    // Components of at most 50 x 50 pixels: no table, no array.
    Bitmap specks(800, 600);
    // Six separate squares of 41 x 41 pixels, each too small to be a candidate for a table.
    for (int k = 0; k < 6; ++k) specks.Fill(100 + 100 * k, 200, 140 + 100 * k, 240);
    {
        KkPage p(specks, 300);
        ASSERT_EQ(SEL_kkcall_page(&p.request, &p.result, p.charSize), 0);
        EXPECT_EQ(p.result.tableCount, 0);
        EXPECT_EQ(p.result.tables, nullptr);
    }
    // A frame touching the page edge is never a candidate.
    Bitmap edge(800, 600);
    // At 401 x 204 pixels this frame is well above the size limit of the first case, so its place
    // at the page edge has to be the reason that no table comes out.
    edge.Fill(0, 0, 400, 3), edge.Fill(0, 200, 400, 203), edge.Fill(0, 0, 3, 203), edge.Fill(397, 0, 400, 203);
    {
        KkPage p(edge, 300);
        ASSERT_EQ(SEL_kkcall_page(&p.request, &p.result, p.charSize), 0);
        EXPECT_EQ(p.result.tableCount, 0);
    }
    // The no-line driver works on the page reduced toward 100 dpi and keeps
    // the ruled lines without cells.
    tabletest::TableSpec spec;
    spec.rows = tabletest::Grid(300, 180, 4);
    spec.cols = tabletest::Grid(250, 360, 3);
    const tabletest::DrawnTable drawn = tabletest::DrawTable(spec);
    KkPage p(drawn.page, 300);
    // The driver looks for lines only. It writes 0 to both character sizes, which shows that they
    // were set and not left at -1.
    ASSERT_EQ(SEL_kkcall_noline_page(&p.request, &p.result, p.charSize), 0);
    EXPECT_EQ(p.charSize[0], 0);
    EXPECT_EQ(p.charSize[1], 0);
    // 300 dpi is halved once to 150; a second halving would give 75 and fall below the 100 aimed
    // at.
    EXPECT_EQ(p.factor, 2);
    EXPECT_EQ(p.resolutionWord, 150);
    ASSERT_EQ(p.result.tableCount, 1);
    const HyouWork& t = p.result.tables[0];
    EXPECT_EQ(t.cellCount, 0);
    // Without scaled rectangles the lines are in reduced pixels, so the drawn positions are
    // divided by 2: a line drawn at 300 is looked for at 150. With scaling switched on they are
    // compared as they are.
    const int z = g_tableMode.scaleRects ? 1 : p.factor;  // to page pixels
    for (const auto& h : drawn.hlines) EXPECT_TRUE(HasLineNear(t.hSegs, t.hSegCount, true, h.y0 / z, 3)) << h.y0;
    for (const auto& v : drawn.vlines) EXPECT_TRUE(HasLineNear(t.vSegs, t.vSegCount, false, v.x0 / z, 3)) << v.x0;
    // Frees the line arrays and clears their pointers, but the table records themselves stay, so
    // `t` can still be read. The rest goes with the KkPage object.
    free_kkhyou_lines(&p.result);
    EXPECT_EQ(t.hSegs, nullptr);
    EXPECT_EQ(t.vSegs, nullptr);
}

// Frames are counted over the call: 104 small tables of one frame each.
TEST(KkcallPage, MoreThanAHundredFramesFailTheCall) {
    const auto draw = [](int count) {
        Bitmap page(2480, 3508);
        for (int k = 0; k < count; ++k) {
            // Eight tables in a row. The last of 104 is in column 7 and row 12, at (2110, 3150),
            // and still fits the page with its 200 x 120 pixels.
            const int x = 150 + 280 * (k % 8), y = 150 + 250 * (k / 8);
            page.Fill(x, y, x + 199, y + 2), page.Fill(x, y + 117, x + 199, y + 119);
            page.Fill(x, y, x + 2, y + 119), page.Fill(x + 197, y, x + 199, y + 119);
        }
        return page;
    };
    {
        KkPage p(draw(100), 300);
        ASSERT_EQ(SEL_kkcall_page(&p.request, &p.result, p.charSize), 0);
        EXPECT_EQ(p.result.tableCount, 100);
        EXPECT_EQ(p.result.cellTotal, 100);
        // With one frame per table the counter stands at 100, the largest number this test shows
        // to be accepted.
        EXPECT_EQ(p.result.tables[0].pageCounter, 100);
    }
    KkPage p(draw(104), 300);
    // The call fails as a whole with code 20. It hands back no partial result: the array is null
    // and the count 0, even though most tables would have fitted.
    EXPECT_EQ(SEL_kkcall_page(&p.request, &p.result, p.charSize), 20);
    EXPECT_EQ(p.result.tables, nullptr);
    EXPECT_EQ(p.result.tableCount, 0);
}

TEST(KkcallPage, ReductionFactorsAndComponentSizes) {
    struct Case {
        // In these cases the factor is the largest power of two that does not take the resolution
        // below the target: 600 toward 200 gives 2 and 300 dpi, since 4 would give 150. A target
        // above the source leaves the page as it is.
        int from, to, factor, resolution;
    } const cases[] = {{600, 200, 2, 300}, {400, 200, 2, 200}, {300, 200, 1, 300}, {300, 100, 2, 150},
                       {800, 100, 8, 100}, {200, 300, 1, 200}};
    Bitmap page(64, 32);
    // A single black pixel, which a reduction could easily lose. At factor 8 it falls into block
    // (1, 0), bit 6 of the first output byte.
    page.Fill(9, 5, 9, 5);
    for (const Case& c : cases) {
        TablePageDesc d{};
        d.width = 64, d.height = 32, d.rowBytes = static_cast<int16_t>(page.stride);
        d.resolution = static_cast<int16_t>(c.from);
        d.pixels = page.px.data();
        int w = 0, h = 0, r = 0, f = 0;
        uint8_t* out = nullptr;
        ASSERT_EQ(S_StretchImg_hocr(&d, &w, &h, &out, &r, &f, c.to), 0);
        EXPECT_EQ(f, c.factor) << c.from << "->" << c.to;
        EXPECT_EQ(r, c.resolution) << c.from << "->" << c.to;
        // The height is rounded up, so that a last incomplete block of rows would still get a row
        // of its own.
        EXPECT_EQ(h, (32 + f - 1) / f);
        // The black pixel's block is black.
        EXPECT_TRUE((out[(5 / f) * (w / 8) + (9 / f) / 8] >> (7 - (9 / f) % 8)) & 1);
        // The reduced picture is allocated by the call and belongs to the caller, in every round
        // of the loop and also at factor 1.
        OCR_FREE(out);
    }
    // Heights all 5: no size above 7, so all count.
    std::vector<LblRect> small(1);
    for (int k = 0; k < 4; ++k) small.push_back(Box(10 * k, 0, 10 * k + 2, 4));
    uint16_t* hist = nullptr;
    int maxSize = 0, maxCount = 0, start = 0, end = 0, status = 0;
    ASSERT_EQ(most_freq_histogram(small.data(), 4, &hist, &maxSize, &maxCount, 1), 0);
    EXPECT_EQ(maxSize, 5);
    EXPECT_EQ(maxCount, 4);
    // The histogram is indexed by height: Box(0, 0, 2, 4) has inclusive corners and is therefore 5
    // high.
    EXPECT_EQ(hist[5], 4);
    OCR_FREE(hist);
    // Heights 30 (x5), 31 (x2), 12 and 6: the peak is 30, the 6 does not count.
    std::vector<LblRect> text(1);
    for (const int hgt : {30, 30, 30, 31, 30, 31, 12, 6, 30}) text.push_back(Box(0, 0, 5, hgt - 1));
    ASSERT_EQ(most_freq_histogram(text.data(), static_cast<int>(text.size()) - 1, &hist, &maxSize, &maxCount, 1), 0);
    // Height 6 is left out here because there are sizes above 7. In the first list, where nothing
    // was larger, the small heights did count.
    EXPECT_EQ(hist[6], 0);
    // The peak is the most frequent height. The range from start to end has to include it; its
    // exact ends are left open.
    EXPECT_EQ(most_freq_size(hist, maxSize, maxCount, &start, &end, &status), 30);
    EXPECT_LE(start, 30);
    EXPECT_GE(end, 30);
    OCR_FREE(hist);
    // A mode outside 0 and 1 is refused and changes nothing.
    set_mode_flags(1);
    // A return of 1 means refused. The flags read afterwards are those that set_mode_flags(1)
    // chose just before.
    EXPECT_EQ(sel_mode_setup(2), 1);
    EXPECT_EQ(g_tableMode.tateCompletion, 1);
    EXPECT_EQ(g_tableMode.scaleRects, 0);
}

// GetLabelData_kk allocates its arrays and passes them to the caller, and the cases cover what is
// allocated, freed or set to null.
TEST(LabelData, RectanglesOfAPageAndOfABox) {
    Bitmap page(200, 100);
    page.Fill(10, 10, 30, 20), page.Fill(100, 40, 120, 60), page.Fill(150, 80, 190, 90);
    LabelRect* rects = nullptr;
    uint16_t count = 0;
    int32_t groups = -1;
    int32_t* index = nullptr;
    ASSERT_EQ(GetLabelData_kk(&rects, &count, page.px.data(), page.w, page.h, page.stride, &groups, &index, nullptr), 0);
    ASSERT_EQ(count, 3);
    // This array is zero-based, unlike the LblRect lists elsewhere in these tests: entry 1 is the
    // second block on the page.
    EXPECT_EQ(rects[1].x1, 100);
    EXPECT_EQ(rects[1].y2, 60);
    // Shrunk from the 2,400 records of its capacity.
    EXPECT_GE(OCR_MSIZE(rects), 3 * sizeof(LabelRect));
    // The upper limit is loose, since an allocator may round the size up from three records.
    EXPECT_LT(OCR_MSIZE(rects), 16 * sizeof(LabelRect));
    EXPECT_NE(index, nullptr);
    // The rectangles and the group index are two separate allocations, and the caller has to free
    // both.
    OCR_FREE(rects);
    OCR_FREE(index);
    // Without a group index output the labeller's one is freed.
    ASSERT_EQ(GetLabelData_kk(&rects, &count, page.px.data(), page.w, page.h, page.stride, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(count, 3);
    OCR_FREE(rects);
    // A white image: 8 and no array.
    Bitmap white(200, 100);
    // Any pointer other than null serves here. It is never followed; it only makes visible that
    // the call really sets the output to null.
    rects = reinterpret_cast<LabelRect*>(&white);
    EXPECT_EQ(GetLabelData_kk(&rects, &count, white.px.data(), white.w, white.h, white.stride, &groups, &index,
                              nullptr),
              8);
    EXPECT_EQ(rects, nullptr);
    EXPECT_EQ(index, nullptr);
    EXPECT_EQ(groups, 0);
}

// A form with words in 4 rows and 3 columns and a box around its first row only. The driver has to
// find the layout from the words and use the box's lines where they exist.
TEST(NoLineForm, ColumnsRowLinesAndCellsOfAFormWithoutLines) {
    tabletest::NoLineFormSpec spec;
    spec.rows = {200, 330, 460, 590};
    spec.cols = {200, 700, 1300};
    spec.headerBox = true;
    tabletest::NoLineFormPage drawn = tabletest::DrawNoLineForm(spec);
    // The mode flags are global and shared with the other drivers, so they are set before the
    // call.
    set_mode_flags(1);
    KkPage p(drawn.page, spec.dpi);
    NoLineForm form{};
    const NoLineLayout layout{0, 0};
    int32_t extra[2] = {};
    ASSERT_EQ(RecogNoLineForm(&p.request, &form, &layout, extra), 0);
    EXPECT_EQ(form.columnCount, 3);
    EXPECT_EQ(form.rowLineCount, 4);
    EXPECT_EQ(form.textRowCount, 12);
    ASSERT_EQ(form.cellCount, 12);
    for (const auto& w : drawn.words) {
        // Cells are stored row by row with three to a row: the word in row 2 and column 1 is cell
        // 7.
        const NoLineCell& c = form.cells[w.row * 3 + w.col];
        EXPECT_EQ(c.rowLine, w.row);
        EXPECT_EQ(c.column, w.col);
        EXPECT_EQ(c.hasText, 1);
        EXPECT_NEAR(c.x0, w.x0, 1) << w.row << "," << w.col;
        EXPECT_NEAR(c.x1, w.x1, 1) << w.row << "," << w.col;
        EXPECT_NEAR(c.y0, w.y0, 1) << w.row << "," << w.col;
        EXPECT_NEAR(c.y1, w.y1, 1) << w.row << "," << w.col;
        EXPECT_EQ(c.exclusionCount, 0);
    }
    // The header box's lines bound the first row line and the outer columns;
    // their cell sides carry the line kind, the others 7.
    EXPECT_NEAR(form.rowLines[0].y0, drawn.boxY0, 3);
    // (the boundary is the line's top edge at the driver's 150 dpi)
    EXPECT_NEAR(form.rowLines[0].y1, drawn.boxY1, 6);
    // Neighbouring rows share one boundary, so no strip of the page lies between them.
    EXPECT_EQ(form.rowLines[1].y0, form.rowLines[0].y1);
    EXPECT_NEAR(form.columns[0].x0, drawn.boxX0, 3);
    for (int c = 0; c < 3; ++c) {
        // Kind 0 stands on the sides where the box's lines run. Its lower line serves twice: as
        // the bottom of cells 0 to 2 and as the top of cells 3 to 5. The last row has no line
        // below it.
        EXPECT_EQ(form.cells[c].topKind, 0) << c;
        EXPECT_EQ(form.cells[c].bottomKind, 0) << c;
        EXPECT_EQ(form.cells[3 + c].topKind, 0) << c;
        EXPECT_EQ(form.cells[9 + c].bottomKind, 7) << c;
    }
    // Cell 0 has the box's left side, cell 3 lies below the box, and cell 1 has only the space
    // between two columns on its left.
    EXPECT_EQ(form.cells[0].leftKind, 0);
    EXPECT_EQ(form.cells[3].leftKind, 7);
    EXPECT_EQ(form.cells[1].leftKind, 7);
    // The drawn lines were erased from the page.
    EXPECT_FALSE(p.bits.Get(drawn.boxX0 + 1, (drawn.boxY0 + drawn.boxY1) / 2));
    // Frees the form's arrays and resets the pointer, so the form cannot be read by mistake
    // afterwards.
    FreeNoLineForm(&form);
    EXPECT_EQ(form.cells, nullptr);
}

TEST(NoLineForm, APageOfRuledTablesOnlyLeavesAnEmptyForm) {
    tabletest::TableSpec spec;
    spec.rows = tabletest::Grid(300, 180, 3);
    spec.cols = tabletest::Grid(250, 360, 3);
    const tabletest::DrawnTable drawn = tabletest::DrawTable(spec);
    set_mode_flags(1);
    KkPage p(drawn.page, 300);
    NoLineForm form{};
    const NoLineLayout layout{0, 0};
    // The extra output may be null. A page without free text is no error: the call returns 0 and
    // leaves the counts at 0, so callers have to look at the counts.
    ASSERT_EQ(RecogNoLineForm(&p.request, &form, &layout, nullptr), 0);
    EXPECT_EQ(form.textRowCount, 0);
    EXPECT_EQ(form.columnCount, 0);
    EXPECT_EQ(form.cellCount, 0);
    FreeNoLineForm(&form);
}

TEST(NoLineForm, RowsSplitAtWideGapsAndStackedPartsJoin) {
    // Labels: one row of two words far apart, and a dotted letter (two parts).
    std::vector<LblRect> labels(1);
    // Four letters of 20 pixels at a pitch of 25, with 5 white pixels between them. The second
    // word starts 405 columns after this one ends, which has to split the row.
    for (int k = 0; k < 4; ++k) labels.push_back(Box(100 + 25 * k, 100, 119 + 25 * k, 129));
    for (int k = 0; k < 4; ++k) labels.push_back(Box(600 + 25 * k, 100, 619 + 25 * k, 129));
    labels.push_back(Box(100, 300, 119, 329));
    // The stem of the letter covers rows 305 to 329. The dot that follows ends at row 300 in the
    // same columns, so the two are separate labels that belong together.
    labels.push_back(Box(125, 305, 134, 329));
    labels.push_back(Box(125, 295, 134, 300));  // the dot above it
    // Labels number themselves from 1, the same as their index, which Box leaves at 0.
    for (size_t k = 1; k < labels.size(); ++k) labels[k].no = static_cast<int32_t>(k);
    std::vector<TextRow> rows(kNoLineTextRows);
    std::vector<std::vector<int32_t>> lists(kNoLineTextRows, std::vector<int32_t>(kNoLineRowComponents));
    // Each row borrows its component list from `lists`, which therefore has to outlive the rows.
    // Every list has room for the largest number of components a row may take.
    for (int i = 0; i < kNoLineTextRows; ++i) rows[static_cast<size_t>(i)].components = lists[static_cast<size_t>(i)].data();
    int count = 0, charHeight = 0;
    ASSERT_EQ(MakeNoLineRows(labels.data(), static_cast<int>(labels.size()) - 1, rows.data(), &count, 24, &charHeight), 0);
    // 9 * 30 + 25 = 295, and divided by 10 this is 29 after rounding down. The dot is 6 high,
    // falls outside the band and does not pull the mean down.
    EXPECT_EQ(charHeight, 29);  // the mean of the ten heights within the band: nine 30s and a 25
    ASSERT_EQ(count, 3);
    // Sorted by x0: the two rows at x 100, then the far word.
    EXPECT_EQ(rows[2].x0, 600);
    EXPECT_EQ(rows[2].count, 4);
    // Two rows start at x 100, so the order between them is not fixed by the sort. The lower one
    // is picked by its top row instead of its position.
    const TextRow& lower = rows[0].y0 == 100 ? rows[1] : rows[0];
    // Three labels give two components, because the dot was joined to its stem. The row's top of
    // 295 is the dot's, which shows that it was included and not dropped.
    EXPECT_EQ(lower.count, 2);
    EXPECT_EQ(lower.y0, 295);
    // The sort by left edge.
    const int32_t boxes[] = {50, 0, 0, 0, 10, 0, 0, 0, 30, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0};
    // The sort rearranges these indices and leaves the boxes where they are; the bounds 0 and 4
    // are both inclusive. The left edges are 50, 10, 30, 10 and 0, so box 4 comes first and box 0
    // last.
    int32_t order[] = {0, 1, 2, 3, 4};
    sortBoxesByLeft(boxes, order, 0, 4);
    // Boxes 1 and 3 have the same left edge and may come in either order, so the check allows
    // equal neighbours.
    for (int k = 0; k + 1 < 5; ++k) EXPECT_LE(boxes[4 * order[k]], boxes[4 * order[k + 1]]);
}
