// The pieces of the detection: working image and profiles, settings and
// table, edge points, lines, refinement and the strict detection's checks.
#include "imaging/Tz4Crppr/CropState.h"
#include "imaging/Tz4Crppr/Detection.h"
#include "imaging/Tz4Crppr/DocPosition.h"
#include "imaging/Tz4Crppr/EdgePoints.h"
#include "imaging/Tz4Crppr/EdgeRefinement.h"
#include "imaging/Tz4Crppr/HoughLines.h"
#include "imaging/Tz4Crppr/WorkImage.h"
#include "imaging/Tz4Crppr/tests/CropTestPages.h"
#include "imaging/Tz4Crppr/tests/TestImages.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace {

using tz4_test::Pixels;
using tz4::CornerPoint;
using tz4::EdgeLine;
using tz4::EdgePoint;
using tz4::EdgePoints;

EdgeLine Vertical(double c) { return {0, 0, 1, 0, c}; }
EdgeLine Flat(double a, double b) { return {a, b, 0, 0, 0}; }

// Every test starts from the library's state as loaded.
class Tz4Pieces : public ::testing::Test {
protected:
    void SetUp() override {
        tz4::FreeSinCosTable();
        tz4::State() = tz4::CropState{};
        ASSERT_TRUE(tz4::EnsureSinCosTable());
    }
    void TearDown() override { tz4::FreeSinCosTable(); }
};

// ---- Working image, flip and profiles.

TEST_F(Tz4Pieces, WorkImageByResolution) {
    struct Case {
        int32_t resX, resY, bits;
        int32_t rc, width, height, stepX, stepY;  // stepX 0: resampled
    };
    const Case cases[] = {
        {300, 300, 8, 0, 11, 7, 3, 3},    // every third pixel of every third row
        {300, 300, 24, 0, 11, 7, 3, 3},
        {250, 250, 8, 0, 16, 10, 2, 2},   // step 2: 125 dpi recorded as 100
        {600, 200, 8, 0, 6, 10, 6, 2},
        {150, 150, 8, 0, 20, 13, 0, 0},   // resampled linearly to 100 dpi
        {50, 300, 8, -1, 0, 0, 0, 0},     // no integer step below 100
    };
    for (const Case& c : cases) {
        Pixels scan(31, 20, c.bits, c.resX);
        scan.info.resY = c.resY;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 31; ++x)
                for (int32_t k = 0; k < (c.bits == 24 ? 3 : 1); ++k) scan.At(x, y)[k] = static_cast<uint8_t>(4 * x + k);
        tz4::OwnedImage work;
        work.info.bitsPerPixel = c.bits;
        work.info.resX = work.info.resY = 100;
        ASSERT_EQ(tz4::ReduceToWorkImage(&work, scan.info), c.rc) << c.resX;
        if (c.rc != 0) continue;
        const Tz4ImageInfo& w = work.info;
        EXPECT_EQ(w.width, c.width) << c.resX;
        EXPECT_EQ(w.height, c.height) << c.resX;
        EXPECT_EQ(w.resX, 100);
        EXPECT_EQ(w.stride, w.width * (c.bits == 24 ? 3 : 1));
        EXPECT_EQ(w.right, w.width - 1);
        if (c.stepX > 0) {
            for (int32_t y = 0; y < w.height; ++y)
                for (int32_t x = 0; x < w.stride; ++x)
                    ASSERT_EQ(w.data[y * w.stride + x], scan.At(c.stepX * (x / (c.bits == 24 ? 3 : 1)), c.stepY * y)[x % (c.bits == 24 ? 3 : 1)]);
        } else {
            // Linear: the column u samples the scan at (u + 0.5) x 1.5 - 0.5.
            for (int32_t u = 1; u < w.width - 1; ++u) EXPECT_NEAR(w.data[u], 4 * ((u + 0.5) * 1.5 - 0.5), 1.0) << u;
        }
    }
}

TEST_F(Tz4Pieces, StrictCopiesAndHalves) {
    Pixels scan(9, 7, 8, 600);
    for (size_t i = 0; i < scan.bytes.size(); ++i) scan.bytes[i] = static_cast<uint8_t>(i);
    tz4::OwnedImage half, copy;
    ASSERT_EQ(tz4::HalveImage(scan.info, &half), 0);
    EXPECT_EQ(half.info.resX, 300);
    EXPECT_EQ(half.info.width, 5);
    EXPECT_EQ(half.info.height, 4);
    EXPECT_EQ(half.info.data[1 * 5 + 2], *scan.At(4, 2));
    ASSERT_EQ(tz4::CopyImage(&copy, scan.info), 0);
    EXPECT_NE(copy.info.data, scan.info.data);
    EXPECT_EQ(std::memcmp(copy.info.data, scan.info.data, scan.bytes.size()), 0);
}

TEST_F(Tz4Pieces, FlipTwiceRestoresAndKeepsTheMiddleRow) {
    Pixels image(3, 5, 24, 300);
    for (size_t i = 0; i < image.bytes.size(); ++i) image.bytes[i] = static_cast<uint8_t>(i);
    const auto before = image.bytes;
    tz4::FlipVertical(&image.info);
    EXPECT_EQ(std::memcmp(image.At(0, 0), before.data() + 4 * 9, 9), 0);
    EXPECT_EQ(std::memcmp(image.At(0, 2), before.data() + 2 * 9, 9), 0);
    tz4::FlipVertical(&image.info);
    EXPECT_EQ(image.bytes, before);
}

TEST_F(Tz4Pieces, MeansAndProfiles) {
    Pixels flat(12, 12, 8, 100, 200);
    EXPECT_EQ(tz4::Mean5x5(flat.At(5, 5), flat.info.stride, 1), 200);  // (5000 x 41) >> 10
    flat.Fill(0, 0, 12, 12, 255);
    EXPECT_EQ(tz4::Mean5x5(flat.At(5, 5), flat.info.stride, 1), 255);
    // 3 x 3: sum / 9 rounded; sums 13 and 14 of one row of values.
    Pixels small(3, 3, 8, 100, 1);
    *small.At(1, 1) = 5;
    EXPECT_EQ(tz4::Mean3x3(small.At(1, 1), 3, 1), 1);  // 13 / 9
    *small.At(0, 0) = 2;
    EXPECT_EQ(tz4::Mean3x3(small.At(1, 1), 3, 1), 2);  // 14 / 9

    // A step at column 6: the row profile takes its ends from their
    // neighbours; images of 4 pixels or less give zeros.
    Pixels step(12, 9, 8, 100, 20);
    step.Fill(6, 0, 12, 9, 220);
    uint8_t profile[12];
    tz4::RowMeanProfile(step.info, 4, 0, profile);
    EXPECT_EQ(profile[0], profile[2]);
    EXPECT_EQ(profile[11], profile[9]);
    EXPECT_LT(profile[4], profile[5]);
    EXPECT_EQ(profile[3], 20);
    Pixels narrow(4, 9, 8, 100, 200);
    std::memset(profile, 7, sizeof(profile));
    tz4::RowMeanProfile(narrow.info, 4, 0, profile);
    EXPECT_EQ(profile[0] | profile[1] | profile[2] | profile[3], 0);
    // Columns at the border take the border column for their missing
    // neighbours.
    uint8_t column[9];
    tz4::ColumnMeanProfile(step.info, 0, 0, column);
    EXPECT_EQ(column[4], 20);
    tz4::ColumnMeanProfile(step.info, 11, 0, column);
    EXPECT_EQ(column[4], 220);

    // 24-bit 3 x 3 profiles hold one plane per channel.
    Pixels colour(8, 5, 24, 100);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            colour.At(x, y)[0] = 10;
            colour.At(x, y)[1] = 20;
            colour.At(x, y)[2] = 30;
        }
    uint8_t planes[3 * 4];
    tz4::HorizontalProfile3x3(colour.info, 2, 2, 4, planes);
    EXPECT_EQ(planes[0], 10);
    EXPECT_EQ(planes[4], 20);
    EXPECT_EQ(planes[11], 30);
}

// ---- Settings file and table.

TEST_F(Tz4Pieces, SettingsFile) {
    struct Case {
        const char* ini;
        int32_t level;
        double shadowMm;
    };
    const Case cases[] = {
        {"", -32, 1.0},
        {"[Common]\r\nEdgeBckLevel=-20\r\nShadowCheckEdgeRange=25\r\n", -20, 2.5},
        {"[Common]\r\nEdgeBckLevel=496\r\n", -16, 1.0},  // the low byte, signed
        {"[Common]\r\nEdgeBckLevel=300\r\nShadowCheckEdgeRange=0\r\n", 44, 0.0},
    };
    for (const Case& c : cases) {
        const std::string folder = plat::test::MakeTempDir();
        if (*c.ini) { ASSERT_TRUE(plat::test::WriteFile(folder + "/Tz4Crppr.ini", c.ini)); }
        tz4::State() = tz4::CropState{};
        tz4::ReadSettings(folder);
        EXPECT_EQ(tz4::State().edgeBackgroundLevel, c.level) << c.ini;
        EXPECT_DOUBLE_EQ(tz4::State().shadowRangeMm, c.shadowMm) << c.ini;
    }
}

TEST_F(Tz4Pieces, TableFileOrComputedGiveTheSamePositions) {
    // The table of the build beside the library, and the computed one when
    // the file is missing or short.
    tz4::FreeSinCosTable();
    tz4::State().moduleFolder = TZ4CRPPR_BIN_DIR;
    ASSERT_TRUE(tz4::EnsureSinCosTable());
    std::vector<double> shipped(tz4::State().sinCos, tz4::State().sinCos + 2 * tz4::kSinCosEntries);
    tz4::FreeSinCosTable();
    const std::string folder = plat::test::MakeTempDir();
    ASSERT_TRUE(plat::test::WriteFile(folder + "/SinCos.bin", std::string(100, 'x')));
    tz4::State().moduleFolder = folder;
    ASSERT_TRUE(tz4::EnsureSinCosTable());
    std::vector<double> computed(2 * tz4::kSinCosEntries);
    tz4::ComputeSinCosTable(computed.data());
    EXPECT_EQ(std::memcmp(tz4::State().sinCos, computed.data(), tz4::kSinCosBytes), 0);
    for (size_t i = 0; i < shipped.size(); ++i) ASSERT_NEAR(shipped[i], computed[i], 1e-9) << i;
    EXPECT_DOUBLE_EQ(shipped[2 * 900], 1.0);  // sin 90 degrees

    tz4_test::CropPage spec;
    spec.angle = 2.7;
    tz4_test::TestImage page = tz4_test::DrawCropPage(spec);
    CropSettings settings{};
    settings.topRefXmm = 70;
    settings.topRefYmm = 16;
    TZ4CRPINFO withComputed{}, withShipped{};
    ASSERT_EQ(tz4::GetDocumentPosition(&page.info, settings, &withComputed), 0);
    std::memcpy(tz4::State().sinCos, shipped.data(), tz4::kSinCosBytes);
    ASSERT_EQ(tz4::GetDocumentPosition(&page.info, settings, &withShipped), 0);
    EXPECT_EQ(std::memcmp(&withComputed, &withShipped, sizeof(TZ4CRPINFO)), 0);
}

TEST_F(Tz4Pieces, ModesTwoAndThreeLowerTheEdgeBackgroundLevelForGood) {
    Pixels blank(200, 200, 8, 300, 245);
    CropSettings settings{};
    TZ4CRPINFO pos{};
    tz4::GetDocumentPosition(&blank.info, settings, &pos);
    EXPECT_EQ(tz4::State().edgeBackgroundLevel, -32);
    EXPECT_FALSE(tz4::State().confirmRowEdges);
    settings.mode = 1;
    tz4::GetDocumentPosition(&blank.info, settings, &pos);
    EXPECT_TRUE(tz4::State().confirmRowEdges);
    EXPECT_TRUE(tz4::State().flipped);
    settings.mode = 2;
    tz4::GetDocumentPosition(&blank.info, settings, &pos);
    EXPECT_EQ(tz4::State().edgeBackgroundLevel, -16);
    settings.mode = 0;
    tz4::GetDocumentPosition(&blank.info, settings, &pos);
    EXPECT_EQ(tz4::State().edgeBackgroundLevel, -16);
    EXPECT_FALSE(tz4::State().flipped);
}

TEST_F(Tz4Pieces, NullResultLeavesTheTableUnloaded) {
    tz4::FreeSinCosTable();
    Pixels blank(200, 200, 8, 300, 245);
    CropSettings settings{};
    EXPECT_EQ(Tz4GetDocPos(&blank.info, &settings, nullptr, nullptr), kTz4BadArgument);
    EXPECT_EQ(tz4::State().sinCos, nullptr);
    TZ4CRPINFO pos{};
    EXPECT_EQ(Tz4GetDocPos(&blank.info, &settings, nullptr, &pos), kTz4NoEdgePoints);
    EXPECT_NE(tz4::State().sinCos, nullptr);
}

// ---- Edge points.

TEST_F(Tz4Pieces, ScanPositionsSkipTheFirstRowsAndStopBeforeTheEnd) {
    const auto lines = tz4::ScanPositions(100, 50, false, false);  // every 2 mm: 7, 15, ... below 48
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines.front().position, 7);
    EXPECT_EQ(lines.back().position, 47);
    const auto low = tz4::ScanPositions(10, 50, false, false);  // 0 and 1 are skipped, v counts on
    ASSERT_FALSE(low.empty());
    EXPECT_EQ(low.front().position, 2);
    EXPECT_EQ(low.front().counter, 3);
    EXPECT_EQ(tz4::ScanPositions(100, 50, false, true).size(), 12u);  // strict: every 1 mm
}

// A 100-dot working image on a white backing with the document at columns
// [x0, x1) and rows [y0, y1).
Pixels WorkPage(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t bits = 8) {
    Pixels w(120, 160, bits, 100, 245);
    w.Fill(x0, y0, x1, y1, 200);
    return w;
}

struct Scan {
    EdgePoints rows, columns;
};

Scan ScanEdges(const Pixels& w, bool strict = false) {
    std::vector<uint8_t> reference(static_cast<size_t>(w.info.width) * tz4::Channels(w.info));
    tz4::BackgroundReference(w.info, reference.data());
    Scan s;
    EXPECT_EQ(tz4::CollectRowEdges(w.info, reference.data(), false, &s.rows, strict), 0);
    EXPECT_EQ(tz4::CollectColumnEdges(w.info, reference.data(), false, &s.columns, strict), 0);
    return s;
}

TEST_F(Tz4Pieces, EdgePointsOfADocument) {
    const Scan page = ScanEdges(WorkPage(20, 30, 100, 140));
    ASSERT_FALSE(page.rows.empty());
    for (const EdgePoint& p : page.rows) EXPECT_TRUE(std::abs(p.x - 20) <= 2 || std::abs(p.x - 99) <= 2) << p.x;
    for (const EdgePoint& p : page.columns)
        EXPECT_TRUE(std::abs(p.row - 30) <= 2 || std::abs(p.row - 139) <= 2) << p.row;

    const Scan blank = ScanEdges(Pixels(120, 160, 8, 100, 245));
    EXPECT_TRUE(blank.rows.empty());
    EXPECT_TRUE(blank.columns.empty());

    // A page as wide as the image gives no row points.
    const Scan wide = ScanEdges(WorkPage(0, 30, 120, 140));
    EXPECT_TRUE(wide.rows.empty());
    EXPECT_FALSE(wide.columns.empty());
}

TEST_F(Tz4Pieces, ColourRowsGiveTheOutermostPointsOfAllChannels) {
    Pixels w(120, 160, 24, 100, 245);
    for (int32_t y = 30; y < 140; ++y) {
        for (int32_t x = 20; x < 100; ++x) w.At(x, y)[0] = 150;  // red channel: the wider document
        for (int32_t x = 30; x < 90; ++x) w.At(x, y)[2] = 150;
    }
    const Scan s = ScanEdges(w);
    std::map<int32_t, std::vector<int32_t>> byRow;
    for (const EdgePoint& p : s.rows) byRow[p.row].push_back(p.x);
    ASSERT_FALSE(byRow.empty());
    for (const auto& [row, xs] : byRow) {
        ASSERT_EQ(xs.size(), 2u) << row;
        EXPECT_NEAR(xs[0], 20, 2);
        EXPECT_NEAR(xs[1], 99, 2);
    }
}

TEST_F(Tz4Pieces, ConfirmedRowEdgesSkipASpeckBesideTheDocument) {
    // A stroke left of the document, beside it from top to bottom: the
    // columns 8 pixels right of its edges see only backing, so with
    // confirmation (mode 1) it gives no point, also in the rows between the
    // confirming ones (one row in three).
    Pixels w = WorkPage(40, 30, 100, 140);
    w.Fill(6, 26, 8, 130, 60);
    const auto leftmost = [](const EdgePoints& rows) {
        int32_t m = 1000;
        for (const EdgePoint& p : rows) m = std::min(m, p.x);
        return m;
    };
    tz4::State().confirmRowEdges = false;
    EXPECT_LT(leftmost(ScanEdges(w).rows), 15);
    tz4::State().confirmRowEdges = true;
    const Scan confirmed = ScanEdges(w);
    EXPECT_NEAR(leftmost(confirmed.rows), 40, 2);

    // A document from the left border on: no row has a left edge, and with
    // confirmation each still gives its right edge, and only that.
    const Scan fromBorder = ScanEdges(WorkPage(0, 30, 100, 140));
    ASSERT_FALSE(fromBorder.rows.empty());
    for (const EdgePoint& p : fromBorder.rows) EXPECT_NEAR(p.x, 99, 2);
}

// ---- Lines.

TEST_F(Tz4Pieces, HoughFindsTheFourEdgesOfAnAxisAlignedRectangle) {
    // Points on x = 20, x = 150, row 40 and row 180: horizontal edges have
    // negative distances (theta 90 degrees) and still land on their rows.
    EdgePoints rows, columns;
    for (int32_t y = 45; y < 180; y += 2) {
        rows.push_back({20, y});
        rows.push_back({150, y});
    }
    for (int32_t x = 25; x < 150; x += 2) {
        columns.push_back({x, 40});
        columns.push_back({x, 180});
    }
    tz4::State().lineT = 100;
    tz4::State().lineQ = 25;
    EdgeLine lines[4] = {};
    ASSERT_EQ(tz4::HoughEdgeLines(230, columns, true, lines, false, 1.0, rows), 4);
    tz4::OrderEdgeLines(lines);
    const EdgeLine middle = Flat(0, -110);
    EXPECT_NEAR(tz4::CrossPoint(lines[tz4::kLeft], middle).x, 20, 1);
    EXPECT_NEAR(tz4::CrossPoint(lines[tz4::kRight], middle).x, 150, 1);
    EXPECT_NEAR(tz4::RowAt(lines[tz4::kTop], 85), 40, 0.5);
    EXPECT_NEAR(tz4::RowAt(lines[tz4::kBottom], 85), 180, 0.5);
    EXPECT_NEAR(tz4::SkewFromSlope(lines[tz4::kTop].a), 0.0, 0.1);
    // Scaled to a scan three times finer.
    ASSERT_EQ(tz4::HoughEdgeLines(230, columns, true, lines, false, 3.0, rows), 4);
    tz4::OrderEdgeLines(lines);
    EXPECT_NEAR(tz4::RowAt(lines[tz4::kBottom], 255), 540, 1.5);
}

TEST_F(Tz4Pieces, AParallelCloserThanAQuarterInchDoesNotCount) {
    tz4::State().lineT = 100;
    tz4::State().lineQ = 25;
    tz4::HoughPeak peaks[tz4::kPeakCount] = {};
    peaks[0] = {40, 5, 10};       // line 0: theta 1 degree
    peaks[1] = {39, 20, -1790};   // anti-parallel, 25 pixels away: written, not counted
    peaks[2] = {38, 300, -890};   // perpendicular: takes its slot
    tz4::SelectedLine selected[4];
    ASSERT_EQ(tz4::SelectEdgeLines(peaks, true, false, selected), 2);
    EXPECT_DOUBLE_EQ(selected[1].theta, -890);
    EXPECT_DOUBLE_EQ(selected[1].rho, 300);
}

TEST_F(Tz4Pieces, LineGeometry) {
    // Skew: positive for a document turned clockwise, whichever edge.
    const double a1 = std::tan(3.141592654 / 180);
    EXPECT_NEAR(tz4::SkewFromSlope(a1), -1.0, 1e-6);        // flat edge rising to the right
    EXPECT_NEAR(tz4::SkewFromSlope(-a1), 1.0, 1e-6);
    EXPECT_NEAR(tz4::SkewFromSlope(1 / a1), 1.0, 1e-6);     // steep edge
    EXPECT_NEAR(tz4::SkewFromSlope(-1 / a1), -1.0, 1e-6);

    EXPECT_DOUBLE_EQ(tz4::PointLineDistance(30, 5, Vertical(20)), 10);
    EXPECT_DOUBLE_EQ(tz4::PointLineDistance(30, 5, Flat(0, -40)), 35);
    EXPECT_NEAR(tz4::PointLineDistance(0, 0, Flat(1, -100)), 100 / std::sqrt(2.0), 1.5);

    const EdgeLine p = tz4::PerpendicularThrough(Flat(0.5, -10), {4, -20});
    EXPECT_DOUBLE_EQ(p.a, -2);
    EXPECT_DOUBLE_EQ(p.b, -12);
    EXPECT_TRUE(tz4::PerpendicularThrough(Flat(0, -10), {4, -20}).vertical);
    EXPECT_DOUBLE_EQ(tz4::ParallelThrough(Flat(0.5, -10), {4, -20}).b, -22);
    EXPECT_DOUBLE_EQ(tz4::ParallelThrough(Vertical(3), {4, -20}).c, 4);

    EXPECT_TRUE(tz4::IsLowerFlatLine(Flat(0.1, -101), 200));
    EXPECT_FALSE(tz4::IsLowerFlatLine(Flat(0.1, -100), 200));
    EXPECT_FALSE(tz4::IsLowerFlatLine(Flat(2, -150), 200));

    EdgeLine lines[4] = {Flat(0.01, -30), Flat(-120, 12000), Flat(0.01, -300), Vertical(20)};
    tz4::OrderEdgeLines(lines);
    EXPECT_TRUE(lines[tz4::kLeft].vertical);
    EXPECT_DOUBLE_EQ(lines[tz4::kBottom].b, -300);
    EXPECT_DOUBLE_EQ(lines[tz4::kRight].a, -120);
    EXPECT_DOUBLE_EQ(lines[tz4::kTop].b, -30);
    EXPECT_TRUE(tz4::RefXWithinTopEdge(lines, 60));
    EXPECT_FALSE(tz4::RefXWithinTopEdge(lines, 150));
    EXPECT_FALSE(tz4::RefXWithinTopEdge(lines, -1));  // compared unsigned
}

TEST_F(Tz4Pieces, MissingSideOnTheWorkingImageGoesOppositeTheSideFound) {
    // Bottom, a left side leaning by 2 degrees and the top were found; the
    // right side is the parallel to the left one through the column point
    // farthest right.
    const double lean = std::tan(88 * 3.141592654 / 180);
    EdgeLine lines[4] = {Flat(0, -140), Flat(-lean, lean * 20), Flat(0, -30), {}};
    EdgePoints columns = {{30, 30}, {95, 30}, {30, 140}, {97, 140}};
    Pixels w(120, 160, 8, 100);
    ASSERT_TRUE(tz4::CompleteSideOnWork(w.info, columns, lines, 3));
    EXPECT_NEAR(tz4::CrossPoint(lines[3], Flat(0, -140)).x, 97, 1);
    // And the mirror image: the right side found, the left one added.
    EdgeLine mirrored[4] = {Flat(0, -140), Flat(lean, -lean * 100), Flat(0, -30), {}};
    ASSERT_TRUE(tz4::CompleteSideOnWork(w.info, columns, mirrored, 3));
    EXPECT_NEAR(tz4::CrossPoint(mirrored[3], Flat(0, -30)).x, 30, 1);
    // Without an upper flat line nothing is completed.
    EdgeLine twoSides[4] = {Flat(0, -140), Vertical(20), Vertical(100), {}};
    EXPECT_FALSE(tz4::CompleteSideOnWork(w.info, columns, twoSides, 3));
}

TEST_F(Tz4Pieces, AMissingEdgeIsCompletedOnlyBetweenTwoSides) {
    // Both sides and the top edge: the fourth line is the top's parallel
    // through the reference point (x 40, row 25).
    Pixels image(120, 200, 8, 100);
    EdgeLine lines[4] = {Vertical(10), Flat(0.02, -30), Vertical(110), {}};
    ASSERT_TRUE(tz4::CompleteEdgeFromReference(image.info, 40, 25, lines));
    EXPECT_DOUBLE_EQ(lines[3].a, 0.02);
    EXPECT_NEAR(tz4::RowAt(lines[3], 40), 25, 1e-9);
    // One side and two flat lines in the upper half (the top edge and a
    // ruled line): a parallel through the reference point would be a third
    // flat line and the corners would enclose no document.
    EdgeLine oneSide[4] = {Vertical(10), Flat(0, -30), Flat(0, -60), {}};
    EXPECT_FALSE(tz4::CompleteEdgeFromReference(image.info, 40, 25, oneSide));
    // Two sides without a flat line in the upper half.
    EdgeLine noTop[4] = {Vertical(10), Flat(0, -150), Vertical(110), {}};
    EXPECT_FALSE(tz4::CompleteEdgeFromReference(image.info, 40, 25, noTop));
}

// ---- Refinement.

TEST_F(Tz4Pieces, BottomStepMustBrightenBeyondTheEdgeBackgroundLevel) {
    // Backward differences of a bottom window: a darkening (the page's
    // edge) at index 6, then a brightening at index 9.
    struct Case {
        int32_t level, brightening;
        int32_t found, position;
    };
    const Case cases[] = {{-32, -32, 0, 0}, {-32, -33, 1, 6}, {-16, -17, 1, 6}, {-16, -16, 0, 0}};
    for (const Case& c : cases) {
        tz4::State().edgeBackgroundLevel = c.level;
        int32_t steps[14] = {0, 0, 0, 1, 2, 10, 30, 10, 2, c.brightening, 2, 1, 0, 0};
        int32_t position = -7;
        EXPECT_EQ(tz4::FindStepBackward(14, steps, false, false, &position, false), c.found) << c.brightening;
        if (c.found) { EXPECT_EQ(position, c.position); }
    }
    // No darkening above the brightening: B pixels above it.
    tz4::State().edgeBackgroundLevel = -32;
    tz4::State().bottomFallback = 2;
    int32_t steps[14] = {0, 0, 0, -1, -2, -3, -4, -5, -6, -40, -2, -1, 0, 0};
    int32_t position = 0;
    EXPECT_EQ(tz4::FindStepBackward(14, steps, false, false, &position, false), 1);
    EXPECT_EQ(position, 7);
}

TEST_F(Tz4Pieces, BottomPointsOnADarkBackingAreDroppedUnlessStrict) {
    // Paper down to row 89, then the backing: black, or white behind a
    // shadow line.
    struct Case {
        uint8_t backing;
        bool shadow, strict;
        bool kept;
    };
    const Case cases[] = {{15, false, false, false}, {15, false, true, true}, {245, true, false, true}};
    for (const Case& c : cases) {
        Pixels w(120, 160, 8, 100, c.backing);
        w.Fill(10, 10, 110, 90, 222);
        if (c.shadow) w.Fill(10, 90, 110, 92, 110);
        EdgePoints columns = {{50, 91}, {50, 11}};
        ASSERT_EQ(tz4::RefineTopBottomEdgePoints(w.info, &columns, c.strict, Flat(0, -10), Flat(0, -90)), 0);
        ASSERT_EQ(columns.size(), c.kept ? 2u : 1u) << int(c.backing) << c.strict;
        EXPECT_NEAR(columns.back().row, 10, 1);  // the top point, at the paper
        if (c.kept) { EXPECT_NEAR(columns.front().row, 89, 1); }
    }
}

TEST_F(Tz4Pieces, SidePointNearTheBorderRefinesInAClampedWindow) {
    Pixels w(120, 160, 8, 100, 245);
    w.Fill(4, 10, 110, 150, 200);
    EdgePoints rows = {{2, 50}, {113, 50}};
    ASSERT_EQ(tz4::RefineSideEdgePoints(w.info, &rows, false, Vertical(2), Vertical(113)), 0);
    EXPECT_NEAR(rows[0].x, 4, 1);
    EXPECT_NEAR(rows[1].x, 109, 1);
}

TEST_F(Tz4Pieces, BottomEdgeRunningOnPastACorner) {
    // A 300-dot page: paper over columns [100, 500] and rows [50, 400] on a
    // white backing, the shadow line below it, running on to the left by
    // the given millimetres.
    struct Case {
        double runOnMm;
        int32_t rc;
    };
    const Case cases[] = {{0, 0}, {0.5, 0}, {2, -6}};
    for (const Case& c : cases) {
        Pixels image(700, 600, 8, 300, 245);
        image.Fill(100, 50, 501, 401, 222);
        image.Fill(100 - static_cast<int32_t>(c.runOnMm * 300 / 25.4), 401, 501, 406, 110);
        EdgeLine lines[4] = {Vertical(100), Flat(0, -400), Vertical(500), Flat(0, -50)};
        EdgePoints columns;
        for (int32_t x = 120; x <= 480; x += 20) {
            columns.push_back({x, 400});
            columns.push_back({x, 50});
        }
        CornerPoint corners[4] = {};
        tz4::CalcCornerPoints(lines, corners);
        tz4::State().lineD = 24;
        CornerPoint p1{}, p2{};
        EXPECT_EQ(tz4::CheckBottomEdgeExtent(lines, columns, image.info, corners, &p1, &p2), c.rc) << c.runOnMm;
        EXPECT_EQ(p1.y, 400);
        if (c.rc == -6) { EXPECT_NEAR(p1.x, 100 - 24, 2); }
    }
    // No column point near the bottom line; a bottom corner below the image.
    Pixels image(700, 600, 8, 300, 245);
    EdgeLine lines[4] = {Vertical(100), Flat(0, -400), Vertical(500), Flat(0, -50)};
    CornerPoint corners[4] = {};
    tz4::CalcCornerPoints(lines, corners);
    CornerPoint p1{}, p2{};
    EXPECT_EQ(tz4::CheckBottomEdgeExtent(lines, {{300, 50}}, image.info, corners, &p1, &p2), -1);
    lines[1] = Flat(0, -600);
    tz4::CalcCornerPoints(lines, corners);
    EXPECT_EQ(tz4::CheckBottomEdgeExtent(lines, {{300, 600}}, image.info, corners, &p1, &p2), -8);
}

// ---- Strict detection's checks and fallback.

TEST_F(Tz4Pieces, PointsOnNoLineMakeThePointFitPoor) {
    tz4::State().lineD = 8;
    const EdgeLine lines[4] = {Vertical(20), Flat(0, -150), Vertical(100), Flat(0, -10)};
    // Row points: 6 on the sides, 1 on the top (a misfit), 3 nowhere.
    EdgePoints rows = {{20, 50}, {21, 60}, {100, 50}, {99, 70}, {20, 80}, {100, 90}, {60, 10}, {60, 80}, {50, 90}, {70, 100}};
    EdgePoints columns = {{50, 10}, {60, 150}, {70, 11}};
    const EdgePoints rowsBefore = rows, columnsBefore = columns;
    int32_t rowMisfits = -1, columnMisfits = -1;
    tz4::PruneAndCountMisfits(&columns, lines, &rows, &rowMisfits, &columnMisfits);
    EXPECT_EQ(rows.size(), 6u);
    EXPECT_EQ(rowMisfits, 1);
    EXPECT_EQ(columnMisfits, 0);
    // 30 % of the row points lie on no line: poor only for a long page.
    Pixels shortPage(120, 160, 8, 100), longPage(120, 1600, 8, 100);
    EXPECT_FALSE(tz4::PointFitIsPoor(shortPage.info, rows, rowsBefore, columnsBefore, columns, rowMisfits, columnMisfits));
    EXPECT_TRUE(tz4::PointFitIsPoor(longPage.info, rows, rowsBefore, columnsBefore, columns, rowMisfits, columnMisfits));
}

TEST_F(Tz4Pieces, BoundingBoxFallback) {
    EdgePoints rows = {{10, 20}, {50, 80}}, columns = {{30, 5}, {40, 90}};
    EdgeLine lines[4] = {};
    TZ4CRPINFO r{};
    tz4::BoundingBoxResult(2.0, lines, rows, columns, 0, &r);
    EXPECT_EQ(r.skew, 0.0);
    // Left-bottom, right-bottom, right-top, left-top, scaled by 2.
    const Tz4Corner box[4] = {{20, -180}, {100, -180}, {100, -10}, {20, -10}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(r.corner[i].x == box[i].x && r.corner[i].y == box[i].y) << i;

    // The points of a rectangle turned by 5 degrees give its corners back.
    const double a = 5 * 3.141592654 / 180;
    const auto turned = [&](double x, double y) {  // (x, row) turned clockwise about the origin
        return EdgePoint{static_cast<int32_t>(std::lround(x * std::cos(a) - y * std::sin(a))),
                         static_cast<int32_t>(std::lround(x * std::sin(a) + y * std::cos(a)))};
    };
    EdgePoints sides, tops;
    for (int32_t y = 100; y <= 500; y += 20) {
        sides.push_back(turned(100, y));
        sides.push_back(turned(400, y));
    }
    for (int32_t x = 100; x <= 400; x += 20) {
        tops.push_back(turned(x, 100));
        tops.push_back(turned(x, 500));
    }
    EdgeLine skewed[4] = {Flat(-std::tan(a), 0)};  // a flat edge turned clockwise
    tz4::BoundingBoxResult(1.0, skewed, sides, tops, 3, &r);
    EXPECT_NEAR(r.skew, 5.0, 1e-6);
    const EdgePoint lb = turned(100, 500);
    EXPECT_NEAR(r.corner[0].x, lb.x, 2);
    EXPECT_NEAR(-r.corner[0].y, lb.row, 2);
}

}  // namespace
