// The touching-character split on blocks drawn with known minima and on
// letters drawn with FreeType so close that their ink touches.
#include "ocr/Lineexe/TouchingSplit.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/Lineexe/tests/GlyphImage.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A line over the boxes, its array in a tracked block as the recognisers hold it.
TextLineNode TrackedLine(const std::vector<CharBoxNode>& boxes, int16_t dir) {
    TextLineNode line{};
    auto* a = static_cast<CharBoxNode*>(tracked_malloc(boxes.size() * sizeof(CharBoxNode), "test", __LINE__));
    std::memcpy(a, boxes.data(), boxes.size() * sizeof(CharBoxNode));
    int x1 = 30000, y1 = 30000, x2 = -1, y2 = -1;
    for (size_t i = 0; i < boxes.size(); ++i) {
        a[i].next = i + 1 < boxes.size() ? &a[i + 1] : nullptr;
        x1 = std::min<int>(x1, a[i].x), y1 = std::min<int>(y1, a[i].y);
        x2 = std::max(x2, a[i].x + a[i].width - 1), y2 = std::max(y2, a[i].y + a[i].height - 1);
    }
    line.dir = dir;
    line.chars = a;
    line.count = static_cast<int16_t>(boxes.size());
    line.x1 = static_cast<int16_t>(x1), line.y1 = static_cast<int16_t>(y1);
    line.x2 = static_cast<int16_t>(x2), line.y2 = static_cast<int16_t>(y2);
    return line;
}

CharBoxNode Box(int x, int y, int w, int h) {
    CharBoxNode b{};
    b.x = static_cast<int16_t>(x), b.y = static_cast<int16_t>(y), b.width = static_cast<int16_t>(w),
    b.height = static_cast<int16_t>(h);
    return b;
}

std::vector<std::array<int, 4>> Boxes(const TextLineNode& line) {
    std::vector<std::array<int, 4>> out;
    const CharBoxNode* b = line.chars;
    for (int i = 0; i < line.count; ++i, b = b->next) {
        out.push_back({b->x, b->y, b->width, b->height});
        EXPECT_EQ(b, line.chars + i);  // one sorted, linked array
    }
    EXPECT_EQ(b, nullptr);
    return out;
}

// Four blocks of 18 columns joined by bridges two columns wide, one row
// high: a box 4u long (u 20) with clear minima after u, 2u and 3u.
TEST(TouchingSplit, CutsABoxOfFourCharactersAtItsThreeMinima) {
    std::vector<CharBox> blacks;
    for (int i = 0; i < 4; ++i) {
        blacks.push_back({static_cast<uint16_t>(10 + 20 * i), 5, static_cast<uint16_t>(27 + 20 * i),
                          static_cast<uint16_t>(i == 3 ? 14 : 24)});  // the last block only 10 rows high
        if (i < 3) blacks.push_back({static_cast<uint16_t>(28 + 20 * i), 15, static_cast<uint16_t>(29 + 20 * i), 15});
    }
    blacks.push_back({100, 5, 117, 24});  // a character of its own after a gap
    const ocrtest::GlyphImage image = ocrtest::DrawnImage(128, 32, blacks);
    TextLineNode line = TrackedLine({Box(100, 5, 18, 20), Box(10, 5, 78, 20)}, kHorizontalLine);
    std::vector<uint16_t> projection(128);
    const uint16_t widths[1] = {20}, heights[1] = {20};
    ASSERT_EQ(split_touching_chars(&line, 0, widths, heights, 0, image.rows.data(), 128, 32, projection.data()),
              REC_OK);
    // Cut at the first column of each bridge; the last piece loses its empty rows
    // (down to the bridge row 15 in its first column).
    EXPECT_EQ(Boxes(line), (std::vector<std::array<int, 4>>{
                               {10, 5, 19, 20}, {29, 5, 20, 20}, {49, 5, 20, 20}, {69, 5, 19, 11}, {100, 5, 18, 20}}));
    tracked_free(line.chars, "test", __LINE__);

    // The cut steps: the end side on equal minima, found from the far end first.
    std::vector<uint16_t> p(128, 0);
    column_projection(image.rows.data(), 128, SplitRect{10, 5, 87, 24}, p.data());
    EXPECT_EQ(p[10], 20);
    EXPECT_EQ(p[28], 1);
    EXPECT_EQ(p[80], 10);
    const CharBoxNode one = Box(10, 5, 78, 20);
    int16_t far = 87, top = 5, ext = 78, bottom = 24;
    SplitCut cuts[kMaxCutsPerBox];
    ASSERT_EQ(find_cuts_h(&one, p.data(), 128, cuts, 0, 20, SplitEdges{&far, &top, &ext, &bottom}), 3);
    EXPECT_EQ(cuts[0].pos, 68);
    EXPECT_EQ(cuts[1].pos, 48);
    EXPECT_EQ(cuts[2].pos, 28);
    // A lower minimum on the start side wins: the first bridge cut away.
    p[28] = 0;
    ASSERT_EQ(find_cuts_h(&one, p.data(), 128, cuts, 0, 20, SplitEdges{&far, &top, &ext, &bottom}), 3);
    EXPECT_EQ(cuts[0].pos, 28);
}

TEST(TouchingSplit, OnlyBoxesLongAlongTheLineAreSplit) {
    struct Case {
        int16_t dir;
        int w, h;
        bool split;
    };
    const Case cases[] = {
        {kHorizontalLine, 30, 20, false},  // not longer than 1.5 u
        {kHorizontalLine, 31, 20, true},
        {kHorizontalLine, 31, 21, false},  // ratio 1.48
        {kHorizontalLine, 40, 6, false},   // flatter than u / 3
        {kVerticalLine, 20, 25, false},    // not longer than 5u / 4
        {kVerticalLine, 20, 26, true},
        {kVerticalLine, 23, 26, false},    // ratio 1.13
    };
    for (const Case& c : cases) {
        const TextLineNode line = TrackedLine({Box(3, 3, c.w, c.h)}, c.dir);
        SplitRect r[1];
        int16_t index[1];
        const int n = c.dir == kVerticalLine ? split_select_v(&line, 20, r, index) : split_select_h(&line, 20, r, index);
        EXPECT_EQ(n, c.split ? 1 : 0) << c.w << "x" << c.h;
        tracked_free(line.chars, "test", __LINE__);
    }
}

// Letters of DejaVu Sans drawn one column (row) into each other: each
// piece of the split lies within 3 pixels of its letter's own ink.
TEST(TouchingSplit, SeparatesDrawnTouchingLetters) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    const std::u32string text = U"ooooo";
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        const ocrtest::DrawnLine apart = drawer.Draw(text, 12, 300, vertical);
        const CharBoxNode& a = apart.boxes[0];
        const CharBoxNode& b = apart.boxes[1];
        const int step = vertical ? b.y - a.y : b.x - a.x, ink = vertical ? a.height : a.width;
        const ocrtest::DrawnLine truth = drawer.Draw(text, 12, 300, vertical, ink - 1 - step);
        const ocrtest::DrawnLine touching = drawer.Draw(text, 12, 300, vertical, ink - 1 - step, {0, 1, 2, 3});
        ASSERT_EQ(touching.boxes.size(), 1u);
        TextLineNode line = TrackedLine(touching.boxes, vertical ? kVerticalLine : kHorizontalLine);
        const int extent = vertical ? touching.height : touching.width;
        std::vector<uint16_t> projection(static_cast<size_t>(extent));
        const uint16_t size[1] = {static_cast<uint16_t>(ink)};
        ASSERT_EQ(split_touching_chars(&line, vertical, size, size, 0, touching.rows.data(), touching.width,
                                       touching.height, projection.data()),
                  REC_OK);
        const auto pieces = Boxes(line);
        ASSERT_EQ(pieces.size(), truth.boxes.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            const CharBoxNode& t = truth.boxes[i];
            const auto& p = pieces[i];
            const int along = vertical ? 1 : 0;
            const int t1 = vertical ? t.y : t.x, t2 = t1 + (vertical ? t.height : t.width) - 1;
            const int p1 = p[static_cast<size_t>(along)], p2 = p1 + p[static_cast<size_t>(along) + 2] - 1;
            EXPECT_NEAR(p1, t1, 3) << "piece " << i;
            EXPECT_NEAR(p2, t2, 3) << "piece " << i;
            // Across the line: horizontal pieces trimmed to their ink, vertical ones keep the box's.
            EXPECT_EQ(vertical ? p[0] : p[1], vertical ? touching.boxes[0].x : t.y) << "piece " << i;
        }
        tracked_free(line.chars, "test", __LINE__);
    }
}

// The start search takes its reference from a fragment just before the box:
// box 1 after a small box 0 that starts 2 columns before it (k = 1), and a
// box 2 after a fragment overlapping box 0 (k >= 2). The projection has a
// minimum where the search from the fragment's start looks (column 28) and
// a shallower one where the search from the box's own start looks.
TEST(TouchingSplit, TheStartSearchReferencesAFragmentJustBefore) {
    const int u = 20;
    struct Case {
        const char* what;
        std::vector<CharBoxNode> boxes;
        int k, shallow, first_cut;
    };
    const Case cases[] = {
        {"k 1 close", {Box(10, 5, 4, 20), Box(12, 5, 60, 20)}, 1, 31, 28},
        {"k 1 apart", {Box(0, 5, 4, 20), Box(12, 5, 60, 20)}, 1, 31, 31},
        {"k 2 close", {Box(0, 5, 15, 20), Box(10, 5, 8, 20), Box(20, 5, 60, 20)}, 2, 39, 28},
        {"k 2 fragment short", {Box(5, 5, 10, 20), Box(10, 5, 8, 20), Box(20, 5, 60, 20)}, 2, 39, 39},
    };
    for (const Case& c : cases) {
        const size_t n = c.boxes.size();
        std::vector<int16_t> far(n), top(n), ext(n), bottom(n);
        for (size_t i = 0; i < n; ++i) {
            const CharBoxNode& b = c.boxes[i];
            far[i] = static_cast<int16_t>(b.x + b.width - 1), top[i] = b.y, ext[i] = b.width;
            bottom[i] = static_cast<int16_t>(b.y + b.height - 1);
        }
        std::vector<uint16_t> p(128, 10);
        p[28] = 2, p[static_cast<size_t>(c.shallow)] = 5;
        SplitCut cuts[kMaxCutsPerBox];
        const int found = find_cuts_h(c.boxes.data(), p.data(), 128, cuts, c.k, u,
                                      SplitEdges{far.data(), top.data(), ext.data(), bottom.data()});
        ASSERT_GE(found, 1) << c.what;
        EXPECT_EQ(cuts[0].pos, c.first_cut) << c.what;
    }
}

TEST(TouchingSplit, AtMostFiftyCutsPerBox) {
    // A flat projection over a box 80 characters long at the smallest u.
    std::vector<uint16_t> p(600, 3);
    const CharBoxNode one = Box(0, 0, 560, 5);
    int16_t far = 559, top = 0, ext = 560, bottom = 4;
    SplitCut cuts[kMaxCutsPerBox];
    EXPECT_EQ(find_cuts_h(&one, p.data(), 600, cuts, 0, 5, SplitEdges{&far, &top, &ext, &bottom}), kMaxCutsPerBox);
}

// A long box that runs past the image's last row: its pieces are trimmed
// to the ink inside the image, and no row outside it is read.
TEST(TouchingSplit, PiecesAreTrimmedWithinTheImage) {
    std::vector<CharBox> blacks;
    for (int i = 0; i < 3; ++i) {
        blacks.push_back({static_cast<uint16_t>(10 + 20 * i), 8, static_cast<uint16_t>(27 + 20 * i), 23});
        if (i < 2) blacks.push_back({static_cast<uint16_t>(28 + 20 * i), 15, static_cast<uint16_t>(29 + 20 * i), 15});
    }
    const ocrtest::GlyphImage image = ocrtest::DrawnImage(96, 24, blacks);  // the ink reaches the last row
    TextLineNode line = TrackedLine({Box(10, 2, 58, 26)}, kHorizontalLine);  // rows 2 .. 27
    std::vector<uint16_t> projection(96);
    const uint16_t size[1] = {20};
    ASSERT_EQ(split_touching_chars(&line, 0, size, size, 0, image.rows.data(), 96, 24, projection.data()), REC_OK);
    const auto pieces = Boxes(line);
    ASSERT_EQ(pieces.size(), 3u);
    for (const auto& b : pieces) {
        EXPECT_EQ(b[1], 8);       // the empty rows above the ink are gone
        EXPECT_EQ(b[1] + b[3], 24);  // and so are the rows below the image
    }
    tracked_free(line.chars, "test", __LINE__);
}

}  // namespace
