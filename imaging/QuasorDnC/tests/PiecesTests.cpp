// The measurement's steps on small images with known content.
#include "imaging/QuasorDnC/DnC.h"
#include "imaging/QuasorDnC/tests/DnCPages.h"
#include "platform/base/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

DnCImageInfo GreyInfo(uint32_t w, uint32_t h, uint16_t dpi = 300) {
    DnCImageInfo info{};
    info.kind = kDnCImageKindGrey;
    info.bitsPerPixel = 8;
    info.resX = info.resY = dpi;
    info.width = w;
    info.height = h;
    return info;
}

TEST(DnCDetectionImage, GammaRampLiftsDifferencesAboveTheFloor) {
    uint8_t table[256];
    dnc::BuildGammaRamp(table, 255, 21, 3.0);
    const std::pair<int, int> cases[] = {{0, 0}, {21, 0}, {22, 41}, {23, 52}, {121, 192}, {253, 255}, {254, 255}, {255, 255}};
    for (const auto& [in, out] : cases) EXPECT_EQ(table[in], out) << in;
}

TEST(DnCDetectionImage, CleaningRemovesSpecksAndGapsAndNeverBrightens) {
    const int32_t w = 20, n = 12;
    std::vector<uint8_t> b(w * n, 0), scratch(w * n);
    b[6 * w + 10] = 200;                                           // isolated speck
    for (int32_t x = 12; x < 20; ++x) b[3 * w + x] = b[4 * w + x] = 90;  // a band reaching the right border
    std::vector<uint8_t> before = b;
    dnc::CleanDetectionImage(b.data(), scratch.data(), w, n);
    EXPECT_EQ(b[6 * w + 10], 0);
    for (size_t i = 0; i < b.size(); ++i) EXPECT_LE(b[i], before[i]) << i;

    // Rows whose columns 4 to 8 are mostly dark lose their first four
    // columns; likewise on the right.
    std::vector<uint8_t> edge(w * n, 150);
    for (int32_t y = 0; y < n; ++y) edge[y * w + 5] = edge[y * w + 6] = edge[y * w + 7] = 0;
    for (int32_t y = 0; y < n; ++y) edge[y * w + w - 6] = edge[y * w + w - 7] = edge[y * w + w - 8] = 0;
    dnc::CleanDetectionImage(edge.data(), scratch.data(), w, n);
    for (int32_t y = 0; y < n; ++y)
        for (int32_t x : {0, 1, 2, 3, w - 4, w - 3, w - 2, w - 1}) EXPECT_EQ(edge[y * w + x], 0) << x << "," << y;
}

TEST(DnCDetectionImage, FlatPageGivesZerosAndTooFewZebraRowsFail) {
    std::vector<uint8_t> flat(60 * 40, 128);
    const DnCImageInfo info = GreyInfo(60, 40);
    DnCImageInfo out{};
    uint8_t* d = dnc::BuildDetectionImage(flat.data(), info, DnCZebraInfo{1, 2, 4, 1}, &out);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(out.height, 40u);
    for (size_t i = 0; i < flat.size(); ++i) ASSERT_EQ(d[i], 0) << i;
    plat::GlobalFree(d);
    // Three zebra rows, a period of 0 and a first row past the page.
    for (const DnCZebraInfo z : {DnCZebraInfo{1, 2, 16, 1}, DnCZebraInfo{1, 2, 0, 1}, DnCZebraInfo{1, 40, 4, 1}})
        EXPECT_EQ(dnc::BuildDetectionImage(flat.data(), info, z, &out), nullptr);
}

// Rows one millimetre apart (100 dpi: rows 3, 7, ... 35 of 40) across a
// band of paper: each finds the band's borders from outside, one pixel in
// from the paper's first and last column, where the deviation bump ends.
TEST(DnCEdgePoints, RowsFindThePaperBordersFromOutside) {
    struct Case {
        const char* name;
        int32_t from, to;  // paper columns, inclusive
        uint8_t level;
        std::vector<int32_t> found;
    };
    const Case cases[] = {
        {"paper in the middle", 100, 299, 200, {101, 298}},
        // From the left the first bump has the paper first: that end gives up.
        {"paper from the left border", 0, 299, 200, {298}},
        // No mean above 40: no paper anywhere.
        {"faint band", 100, 299, 35, {}},
    };
    const int32_t w = 400, h = 40;
    const DnCImageInfo info = GreyInfo(w, h, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> d(static_cast<size_t>(w) * h, 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = c.from; x <= c.to; ++x) d[static_cast<size_t>(y) * w + x] = c.level;
        auto& points = dnc::State().rowEdgePoints;
        points.clear();
        dnc::CollectRowEdgePoints(d.data(), info);
        std::vector<int32_t> rows;
        for (int32_t y : {3, 7, 11, 15, 19, 23, 27, 31, 35})
            for (size_t k = 0; k < c.found.size(); ++k) rows.push_back(y);
        ASSERT_EQ(points.size(), rows.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].y, rows[i]) << i;
            EXPECT_EQ(points[i].x, c.found[i % c.found.size()]) << i;
        }
        points.clear();
    }
}

TEST(DnCEdgeLines, RectangleCheckKeepsThreeWhenAllArePerpendicular) {
    const double perpendicular[4] = {5, -895, -895, 905};
    EXPECT_FALSE(dnc::AnglesConsistent(perpendicular, 4));
    EXPECT_TRUE(dnc::AnglesConsistent(perpendicular, 3));
    const double rectangle[4] = {5, -895, -1795, 905};
    EXPECT_TRUE(dnc::AnglesConsistent(rectangle, 4));
    int32_t theta[4] = {0, 5, 950, 3};
    EXPECT_EQ(dnc::FirstOffAxisPeak(theta, 4), 2);
    int32_t onAxis[3] = {0, 5, 903};
    EXPECT_EQ(dnc::FirstOffAxisPeak(onAxis, 3), 3);
}

// A detection image: bright where paper is.
std::vector<uint8_t> Detection(int32_t w, int32_t h, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::vector<uint8_t> d(static_cast<size_t>(w) * h, 0);
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) d[static_cast<size_t>(y) * w + x] = 180;
    return d;
}

TEST(DnCCorners, OneVerticalEdgeClosesTheBoxOnThePaperSide) {
    const int32_t w = 1000, h = 1400;
    const DnCImageInfo info = GreyInfo(w, h);
    for (const bool paperRight : {true, false}) {
        const auto d = paperRight ? Detection(w, h, 400, 0, w, h) : Detection(w, h, 0, 0, 400, h);
        dnc::DnCLine lines[4] = {};
        lines[0].vertical = 1;
        lines[0].c = 400;
        DnCPoint c[4] = {};
        dnc::CompleteFromOneLine(d.data(), info, lines, c);
        const DnCPoint right[4] = {{400, 0}, {400, -1399}, {999, -1399}, {999, 0}};
        const DnCPoint left[4] = {{0, 0}, {0, -1399}, {400, -1399}, {400, 0}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(c[k].x, (paperRight ? right : left)[k].x) << k;
            EXPECT_EQ(c[k].y, (paperRight ? right : left)[k].y) << k;
        }
        EXPECT_EQ(lines[1].vertical, 1);
        EXPECT_EQ(lines[1].c, paperRight ? 999 : 0);
    }
}

TEST(DnCCorners, TwoEdgesCloseTheBoxFromTheBorders) {
    const int32_t w = 1000, h = 1400;
    const DnCImageInfo info = GreyInfo(w, h);
    // Two vertical edges: the full height between them.
    const auto d = Detection(w, h, 100, 0, 900, h);
    dnc::DnCLine lines[4] = {};
    lines[0].vertical = lines[1].vertical = 1;
    lines[0].c = 100, lines[1].c = 900;
    DnCPoint c[4] = {};
    dnc::CompleteFromTwoLines(d.data(), info, lines, c);
    EXPECT_EQ(c[0].x, 100);
    EXPECT_EQ(c[0].y, 0);
    EXPECT_EQ(c[1].y, -1399);
    EXPECT_EQ(c[2].x, 900);
    // A vertical and a horizontal edge, paper in the bottom-right corner.
    const auto corner = Detection(w, h, 300, 500, w, h);
    dnc::DnCLine two[4] = {};
    two[0].vertical = 1, two[0].c = 300, two[1].b = -500;
    dnc::CompleteFromTwoLines(corner.data(), info, two, c);
    const DnCPoint expected[4] = {{300, -500}, {300, -1399}, {999, -1399}, {999, -500}};
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(c[k].x == expected[k].x && c[k].y == expected[k].y) << k;
    EXPECT_EQ(two[2].c, 999);
}

TEST(DnCCorners, ThreeEdgesAreReorderedAndClosedOnThePaperSide) {
    const int32_t w = 1000, h = 1400;
    const DnCImageInfo info = GreyInfo(w, h);
    // Left, right and top edges found (in the order top, right, left); the
    // paper runs off the bottom.
    const auto d = Detection(w, h, 200, 300, 800, h);
    dnc::DnCLine lines[4] = {};
    lines[0].b = -300;
    lines[1].vertical = 1, lines[1].c = 800;
    lines[2].vertical = 1, lines[2].c = 200;
    DnCPoint c[4] = {};
    dnc::CompleteFromThreeLines(d.data(), info, lines, c);
    const DnCPoint expected[4] = {{200, -300}, {200, -1399}, {800, -1399}, {800, -300}};
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(c[k].x == expected[k].x && c[k].y == expected[k].y) << k;
    EXPECT_EQ(lines[3].b, -1399);
}

TEST(DnCRefinement, EdgesMoveThreeLinesInsideThePaper) {
    const int32_t w = 400, h = 600;
    const DnCImageInfo info = GreyInfo(w, h);
    const auto d = Detection(w, h, 50, 100, 350, 500);
    dnc::DnCLine lines[4] = {};
    lines[0].b = -90;                               // top, found a little high
    lines[1].b = -510;                              // bottom
    lines[2].vertical = 1, lines[2].c = 40;         // left
    lines[3].vertical = 1, lines[3].c = 360;        // right
    dnc::RefineEdges(d.data(), info, lines, dnc::RefineSettings{});
    EXPECT_EQ(lines[0].b, -103);
    EXPECT_EQ(lines[1].b, -(499 - 3));
    EXPECT_EQ(lines[2].c, 53);
    EXPECT_EQ(lines[3].c, 349 - 3);
    // A run length of 0 stops on the first dark line: the top edge lands at
    // row 4.
    dnc::DnCLine again[4] = {};
    again[0].b = -90, again[1].b = -510, again[2].vertical = 1, again[2].c = 40, again[3].vertical = 1, again[3].c = 360;
    dnc::RefineEdges(d.data(), info, again, dnc::RefineSettings{21, 0});
    EXPECT_EQ(again[0].b, -4);
}

// Steep edges are swept one step of intercept (about a column) at a time;
// they too end up three scan lines inside the paper.
TEST(DnCRefinement, SteepEdgesMoveThreeLinesInsideThePaper) {
    const int32_t w = 400, h = 600;
    const DnCImageInfo info = GreyInfo(w, h);
    // Paper between x = (row + 2000) / 20 and x = (row + 6000) / 20: the
    // lines Y = -20 x + 2000 and Y = -20 x + 6000.
    std::vector<uint8_t> d(static_cast<size_t>(w) * h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (20 * x >= y + 2000 && 20 * x <= y + 6000) d[static_cast<size_t>(y) * w + x] = 180;
    dnc::DnCLine lines[4] = {};
    lines[0].a = -20, lines[0].b = 6100;  // right edge, found a little outside
    lines[1].a = -20, lines[1].b = 1900;  // left edge
    lines[2].a = 0.05, lines[2].b = 0;
    lines[3].a = 0.05, lines[3].b = 1 - h;
    dnc::RefineEdges(d.data(), info, lines, dnc::RefineSettings{});
    // From the right, the first paper line is s = 6000 (the sweep starts at
    // the parallel through the top-right corner, 20 x 399); the run of 11
    // ends at 5800 and the edge lies 3 steps inside the run's start. From
    // the left (starting at 1 - h) the run starts at 2001.
    EXPECT_EQ(lines[0].b, 5800 + 20 * 11 - 4 * 20);
    EXPECT_EQ(lines[1].b, 2201 - 20 * 11 + 4 * 20);
}

TEST(DnCOutputImage, AngleZeroCopiesTheBoxOfTheCorners) {
    const int32_t w = 400, h = 300;
    for (const bool colour : {false, true}) {
        DnCImageInfo info = GreyInfo(w, h);
        if (colour) info.kind = kDnCImageKindColour, info.bitsPerPixel = 24;
        const int32_t bpp = colour ? 3 : 1;
        std::vector<uint8_t> page(static_cast<size_t>(w) * h * bpp);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w * bpp; ++x) page[static_cast<size_t>(y) * w * bpp + x] = static_cast<uint8_t>(x + 3 * y);
        DnCPoint corners[4] = {{300, -200}, {10, -20}, {300, -20}, {10, -200}};
        DnCImageInfo out{};
        uint8_t* img = dnc::RotateAndCrop(page.data(), info, corners, 0.0, &out);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(out.width, 290u);
        EXPECT_EQ(out.height, 180u);
        EXPECT_EQ(img[0], page[20 * w * bpp + 10 * bpp]);
        EXPECT_EQ(img[179 * 290 * bpp + 289 * bpp], page[199 * w * bpp + 299 * bpp]);
        plat::GlobalFree(img);
    }
}

}  // namespace
