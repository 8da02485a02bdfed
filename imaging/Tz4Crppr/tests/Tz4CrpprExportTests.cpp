// The cropping library through its exports, loaded as the plug-in loads
// it, on pages drawn with their truth known.
#include "imaging/Tz4Crppr/tests/CropTestPages.h"
#include "imaging/Tz4Crppr/tests/Tz4CrpprLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using tz4_test::CropPage;
using tz4_test::DrawCropPage;
using tz4_test::Library;
using tz4_test::PageTruth;
using tz4_test::TestImage;

// Whether the detection of a mode takes the page's top edge as its bottom
// edge (it turns the image upside down); that edge casts the shadow.
bool Flips(int32_t mode, int32_t noFlip) { return mode == 2 || mode == 3 || (mode == 1 && noFlip == 0); }

// The settings a device fills: the reference point on the sheet's leading
// edge (the top edge, or the bottom edge of a flipped image) at the
// image's middle column.
CropSettings SettingsFor(const Tz4ImageInfo& image, const PageTruth& truth, int32_t mode, int32_t noFlip) {
    CropSettings s{};
    s.mode = mode;
    s.noFlip = noFlip;
    s.topRefXmm = image.width * 25.4 / image.resX * 0.5;
    const double x = image.resX * s.topRefXmm / 25.4;
    const double row = Flips(mode, noFlip) ? image.height - 1 - tz4_test::RowOnEdge(truth.corners[3], truth.corners[2], x)
                               : tz4_test::RowOnEdge(truth.corners[0], truth.corners[1], x);
    s.topRefYmm = row * 25.4 / image.resY;
    return s;
}

struct Outcome {
    int32_t rc = 0;
    double skewError = 0;
    double cornerError = 0;  // the largest distance of a true corner to the nearest corner found
    TZ4CRPINFO position{};
};

Outcome Measure(const TZ4CRPINFO& pos, const PageTruth& truth, double angle) {
    Outcome o;
    o.position = pos;
    o.skewError = std::fabs(pos.skew - angle);
    for (const auto& t : truth.corners) {
        double nearest = 1e9;
        for (const Tz4Corner& c : pos.corner) nearest = std::min(nearest, std::hypot(c.x - t[0], -c.y - t[1]));
        o.cornerError = std::max(o.cornerError, nearest);
    }
    return o;
}

Outcome Detect(CropPage page, int32_t mode, int32_t noFlip = 0) {
    page.shadowAtTop = Flips(mode, noFlip);
    page.shadowAtBottom = !page.shadowAtTop;
    PageTruth truth{};
    TestImage image = DrawCropPage(page, &truth);
    CropSettings settings = SettingsFor(image.info, truth, mode, noFlip);
    TZ4CRPINFO pos{};
    const std::vector<uint8_t> before = image.pixels;
    Outcome o;
    o.rc = Library().getDocPos(&image.info, &settings, nullptr, &pos);
    EXPECT_EQ(image.pixels, before) << "the caller's image is left as it was";
    if (o.rc != 0) return o;
    return Measure(pos, truth, page.angle);
}

// The documents' corners are found within 2 pixels of the 100-dot working
// image in the standard detection (6 pixels at 300 dpi; its points and line
// distances are whole pixels there), within 2 pixels in the strict one,
// which works at the scan's resolution.
double CornerTolerance(int32_t mode, int32_t dpi) { return mode == 3 ? 2.0 : 2.0 * dpi / 100.0; }
constexpr double kSkewTolerance = 0.1 + 1e-9;

struct SweepCase {
    int32_t mode;
    int32_t noFlip;
    bool whiteBacking;
    int32_t bits;
};

void PrintTo(const SweepCase& c, std::ostream* os) {
    *os << "mode " << c.mode << " noFlip " << c.noFlip << (c.whiteBacking ? " white " : " black ") << c.bits << "-bit";
}

class AccuracySweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(AccuracySweep, SkewAndCornersOfPagesFromMinusTenToTenDegrees) {
    ASSERT_NE(Library().getDocPos, nullptr);
    const SweepCase c = GetParam();
    const double angles[] = {-10, -6.5, -3, -1, -0.2, 0, 0.4, 2, 5, 10};
    double worstSkew = 0, worstCorner = 0;
    for (double angle : angles) {
        CropPage page;
        page.bits = c.bits;
        page.whiteBacking = c.whiteBacking;
        page.angle = angle;
        // Off centre by a few millimetres, differently for each angle.
        page.leftMm += angle / 3;
        page.topMm -= angle / 4;
        const Outcome o = Detect(page, c.mode, c.noFlip);
        EXPECT_EQ(o.rc, 0) << angle;
        EXPECT_LE(o.skewError, kSkewTolerance) << angle;
        EXPECT_LE(o.cornerError, CornerTolerance(c.mode, page.dpi)) << angle;
        worstSkew = std::max(worstSkew, o.skewError);
        worstCorner = std::max(worstCorner, o.cornerError);
    }
    std::printf("worst: skew %.3f degrees, corner %.2f pixels\n", worstSkew, worstCorner);
}

// White backings in every mode (the shadowed edge is the one the mode
// takes as the detection's bottom edge); on a black backing only the
// strict detection keeps its bottom edge (the standard one finds no
// brightening below it and drops its points).
INSTANTIATE_TEST_SUITE_P(Modes, AccuracySweep,
                         ::testing::Values(SweepCase{0, 0, true, 8}, SweepCase{0, 0, true, 24},
                                           SweepCase{1, 0, true, 8}, SweepCase{1, 1, true, 24},
                                           SweepCase{2, 0, true, 8}, SweepCase{3, 0, true, 8},
                                           SweepCase{3, 0, true, 24}, SweepCase{3, 0, false, 8}),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                             const SweepCase& c = info.param;
                             return "Mode" + std::to_string(c.mode) + (c.noFlip ? "NoFlip" : "") +
                                    (c.whiteBacking ? "White" : "Black") + (c.bits == 24 ? "Colour" : "Grey");
                         });

TEST(Tz4Crppr, StrictDetectionOfA600DotScanOnAHalfSizeCopy) {
    CropPage page;
    page.dpi = 600;
    page.docWidthMm = 70;
    page.docHeightMm = 90;
    page.imageWidthMm = 95;
    page.imageHeightMm = 115;
    page.leftMm = 12;
    page.topMm = 11;
    page.angle = -4;
    const Outcome o = Detect(page, 3);
    ASSERT_EQ(o.rc, 0);
    EXPECT_LE(o.skewError, kSkewTolerance);
    // Found on the 300-dot copy: two pixels there.
    EXPECT_LE(o.cornerError, 4.0);
}

TEST(Tz4Crppr, DocumentsWithASideUnderThreeInches) {
    // A cheque at 300 dpi in the standard detection, a ticket at 600 dpi in
    // the strict one (found on its 300-dot copy): both pairs of parallel
    // edges are found however close they are.
    struct Case {
        const char* name;
        int32_t mode;
        int32_t dpi;
        double widthMm, heightMm;
    };
    const Case cases[] = {{"cheque", 0, 300, 152, 70}, {"cheque", 1, 300, 152, 70}, {"ticket", 3, 600, 80, 40}};
    for (const Case& k : cases) {
        CropPage page;
        page.dpi = k.dpi;
        page.docWidthMm = k.widthMm;
        page.docHeightMm = k.heightMm;
        page.imageWidthMm = k.widthMm + 30;
        page.imageHeightMm = k.heightMm + 30;
        page.leftMm = 13;
        page.topMm = 12;
        page.angle = -2.5;
        page.content = false;
        const Outcome o = Detect(page, k.mode);
        EXPECT_EQ(o.rc, 0) << k.name << ", mode " << k.mode;
        if (o.rc != 0) continue;
        EXPECT_LE(o.skewError, kSkewTolerance) << k.name << ", mode " << k.mode;
        EXPECT_LE(o.cornerError, k.dpi == 600 ? 4.0 : CornerTolerance(k.mode, k.dpi)) << k.name << ", mode " << k.mode;
    }
}

TEST(Tz4Crppr, TopEdgeFoundAwayFromTheReferenceRowIsReplaced) {
    // Mode 0 with the reference point within the top edge's span: a top
    // edge found 1 mm or more from the reference row gives way to the
    // parallel to the bottom edge through the reference point; nearer, it
    // is kept. A reference point beside the document replaces nothing.
    CropPage page;
    page.angle = 1.5;
    PageTruth truth{};
    TestImage image = DrawCropPage(page, &truth);
    const CropSettings onTop = SettingsFor(image.info, truth, 0, 0);
    const auto locate = [&](double xMm, double belowMm) {
        CropSettings settings = onTop;
        settings.topRefXmm = xMm;
        settings.topRefYmm += belowMm;
        TZ4CRPINFO pos{};
        EXPECT_EQ(Library().getDocPos(&image.info, &settings, nullptr, &pos), 0);
        return pos;
    };
    // The row of the line through the top corners (left x top, right x top) at column x.
    const auto topRow = [](const TZ4CRPINFO& pos, double x) {
        const double left[2] = {double(pos.corner[1].x), double(-pos.corner[1].y)};
        const double right[2] = {double(pos.corner[3].x), double(-pos.corner[3].y)};
        return tz4_test::RowOnEdge(left, right, x);
    };
    const TZ4CRPINFO found = locate(2, 3);  // left of the document
    const double x = image.info.resX * onTop.topRefXmm / 25.4;
    const double trueTop = tz4_test::RowOnEdge(truth.corners[0], truth.corners[1], x);
    EXPECT_NEAR(topRow(found, x), trueTop, 2);

    const TZ4CRPINFO near = locate(onTop.topRefXmm, 0.5);
    EXPECT_EQ(std::memcmp(near.corner, found.corner, sizeof(found.corner)), 0);

    const TZ4CRPINFO replaced = locate(onTop.topRefXmm, 3);
    EXPECT_NEAR(topRow(replaced, x), trueTop + 3 * 300 / 25.4, 1);
    // Parallel to the bottom edge; the bottom corners stay.
    EXPECT_EQ(replaced.corner[0].x, found.corner[0].x);
    EXPECT_EQ(replaced.corner[2].y, found.corner[2].y);
    const double topSlope = double(replaced.corner[3].y - replaced.corner[1].y) / (replaced.corner[3].x - replaced.corner[1].x);
    const double bottomSlope = double(found.corner[2].y - found.corner[0].y) / (found.corner[2].x - found.corner[0].x);
    EXPECT_NEAR(topSlope, bottomSlope, 0.002);
}

TEST(Tz4Crppr, HolesATornCornerAndATabLeaveTheEdgesWhereTheyAre) {
    // The edges are lines through most of their points: points that the
    // holes, the missing corner or the tab move off an edge are outvoted,
    // and the corners are the crossings of the edges, the torn one too.
    struct Case {
        const char* name;
        bool holes;
        double tornMm;
        double tabMm;
    };
    const Case cases[] = {{"punch holes", true, 0, 0}, {"torn corner", false, 12, 0}, {"tab", false, 0, 4}};
    for (const Case& k : cases) {
        for (int32_t mode : {0, 3}) {
            CropPage page;
            page.angle = 3;
            page.punchHoles = k.holes;
            page.tornCornerMm = k.tornMm;
            page.tabMm = k.tabMm;
            const Outcome o = Detect(page, mode);
            EXPECT_EQ(o.rc, 0) << k.name << ", mode " << mode;
            EXPECT_LE(o.skewError, kSkewTolerance) << k.name << ", mode " << mode;
            EXPECT_LE(o.cornerError, CornerTolerance(mode, page.dpi)) << k.name << ", mode " << mode;
        }
    }
}

TEST(Tz4Crppr, AMissingBottomEdgeIsTheParallelToTheTopThroughTheReferencePoint) {
    // On a black backing the bottom edge shows no brightening beyond it:
    // its points are dropped and the sides and the top remain. The bottom
    // edge is then the parallel to the top edge through the reference point.
    for (double belowMm : {0.0, 10.0}) {
        CropPage page;
        page.whiteBacking = false;
        page.angle = 2;
        PageTruth truth{};
        TestImage image = DrawCropPage(page, &truth);
        CropSettings settings = SettingsFor(image.info, truth, 0, 0);
        const double x = image.info.resX * settings.topRefXmm / 25.4;
        const double bottomRow = tz4_test::RowOnEdge(truth.corners[3], truth.corners[2], x);
        settings.topRefYmm = bottomRow * 25.4 / 300 + belowMm;
        TZ4CRPINFO pos{};
        ASSERT_EQ(Library().getDocPos(&image.info, &settings, nullptr, &pos), 0) << belowMm;
        EXPECT_NEAR(pos.skew, 2.0, kSkewTolerance);
        const double tolerance = CornerTolerance(0, 300);
        // The top corners (left x top, right x top) where they are.
        EXPECT_NEAR(pos.corner[1].x, truth.corners[0][0], tolerance);
        EXPECT_NEAR(-pos.corner[1].y, truth.corners[0][1], tolerance);
        EXPECT_NEAR(pos.corner[3].x, truth.corners[1][0], tolerance);
        EXPECT_NEAR(-pos.corner[3].y, truth.corners[1][1], tolerance);
        // The bottom corners on the reference row's parallel.
        const double left[2] = {double(pos.corner[0].x), double(-pos.corner[0].y)};
        const double right[2] = {double(pos.corner[2].x), double(-pos.corner[2].y)};
        EXPECT_NEAR(tz4_test::RowOnEdge(left, right, x), bottomRow + belowMm * 300 / 25.4, 2) << belowMm;
    }

    // The only flat edge found lies in the lower half: nothing to complete.
    CropPage low;
    low.whiteBacking = false;
    low.topMm = 95;
    low.docHeightMm = 80;
    PageTruth truth{};
    TestImage image = DrawCropPage(low, &truth);
    CropSettings settings = SettingsFor(image.info, truth, 0, 0);
    TZ4CRPINFO pos{};
    EXPECT_EQ(Library().getDocPos(&image.info, &settings, nullptr, &pos), kTz4TooFewEdges);
    // On a white backing its bottom edge is found.
    low.whiteBacking = true;
    image = DrawCropPage(low, &truth);
    EXPECT_EQ(Library().getDocPos(&image.info, &settings, nullptr, &pos), 0);
}

TEST(Tz4Crppr, BottomEdgeRunningOnMovesTheSidesToItsEnds) {
    // The shadow of the bottom edge goes on 5 mm past both corners, as when
    // the side edges are found too far inside: the sides become the
    // perpendiculars to the bottom edge at the ends of the run.
    CropPage page;
    page.runOnMm = 5;
    page.angle = 2;
    PageTruth truth{};
    TestImage image = DrawCropPage(page, &truth);
    CropSettings settings = SettingsFor(image.info, truth, 0, 0);
    TZ4CRPINFO pos{};
    ASSERT_EQ(Library().getDocPos(&image.info, &settings, nullptr, &pos), 0);
    EXPECT_NEAR(pos.skew, 2.0, kSkewTolerance);
    // The bottom corners (left x bottom, right x bottom) lie 5 mm further
    // out along the bottom edge.
    const double run = 5 * 300 / 25.4;
    const double a = 2 * 3.141592654 / 180;
    const double bl[2] = {truth.corners[3][0] - run * std::cos(a), truth.corners[3][1] - run * std::sin(a)};
    const double br[2] = {truth.corners[2][0] + run * std::cos(a), truth.corners[2][1] + run * std::sin(a)};
    const double tolerance = CornerTolerance(0, 300);
    EXPECT_NEAR(pos.corner[0].x, bl[0], tolerance);
    EXPECT_NEAR(-pos.corner[0].y, bl[1], tolerance);
    EXPECT_NEAR(pos.corner[2].x, br[0], tolerance);
    EXPECT_NEAR(-pos.corner[2].y, br[1], tolerance);
}

TEST(Tz4Crppr, MissingSideIsCompletedUnlessCornersMustBeStrict) {
    // The sheet runs off the right border of the scan: without strict
    // corners the right side is the perpendicular to the bottom edge at its
    // last point; with them, the missing side is not completed.
    CropPage page;
    page.imageWidthMm = 110;
    page.angle = 2;
    page.content = false;
    PageTruth truth{};
    TestImage image = DrawCropPage(page, &truth);
    CropSettings settings = SettingsFor(image.info, truth, 0, 0);
    TZ4CRPINFO pos{};
    ASSERT_EQ(Library().getDocPos(&image.info, &settings, nullptr, &pos), 0);
    EXPECT_NEAR(pos.corner[0].x, truth.corners[3][0], CornerTolerance(0, 300));  // left x bottom
    EXPECT_NEAR(pos.corner[1].x, truth.corners[0][0], CornerTolerance(0, 300));  // left x top
    EXPECT_GT(pos.corner[2].x, image.info.width - 12);       // right x bottom, at the border
    EXPECT_LT(pos.corner[2].x, image.info.width);
    settings.strictCorners = 1;
    EXPECT_EQ(Library().getDocPos(&image.info, &settings, nullptr, &pos), kTz4TooFewEdges);
}

TEST(Tz4Crppr, StrictCornersRefuseACornerOutsideTheImage) {
    // All four edges are seen, but the top-left corner lies left of the
    // image: the corners are written and -9 returned.
    CropPage page;
    page.leftMm = 2;
    page.angle = -4;
    page.content = false;
    PageTruth truth{};
    TestImage image = DrawCropPage(page, &truth);
    ASSERT_LT(truth.corners[0][0], 0);
    CropSettings settings = SettingsFor(image.info, truth, 0, 0);
    settings.strictCorners = 1;
    TZ4CRPINFO pos{};
    ASSERT_EQ(Library().getDocPos(&image.info, &settings, nullptr, &pos), kTz4CornerOutside);
    EXPECT_NEAR(pos.skew, -4.0, kSkewTolerance);
    EXPECT_LT(pos.corner[1].x, 0);  // left x top
}

TEST(Tz4Crppr, SizeLimitsAndBlankImages) {
    // 10 mm at 300 dpi is 118 pixels: an image that long is refused, one
    // pixel more goes on (and finds nothing on a blank backing).
    struct Case {
        int32_t width, height;
        int32_t mode;
        int32_t rc;
    };
    const Case cases[] = {{118, 400, 0, kTz4TooSmall}, {400, 118, 3, kTz4TooSmall},
                          {119, 400, 0, kTz4NoEdgePoints}, {400, 400, 3, kTz4NoEdgePoints}};
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height, 245);
        Tz4ImageInfo image{pixels.data(), 8, 0, c.width, c.height, c.width, c.width * c.height, 300, 300,
                           0, 0, c.width - 1, c.height - 1};
        CropSettings settings{};
        settings.mode = c.mode;
        TZ4CRPINFO pos{};
        EXPECT_EQ(Library().getDocPos(&image, &settings, nullptr, &pos), c.rc) << c.width << "x" << c.height;
    }
}

TEST(Tz4Crppr, NullArgumentsAndTheSmallEntries) {
    const auto& lib = Library();
    ASSERT_NE(lib.getDocPosTest, nullptr);
    Tz4ImageInfo image{};
    CropSettings settings{};
    TZ4CRPINFO pos{};
    EXPECT_EQ(lib.getDocPos(nullptr, &settings, nullptr, &pos), kTz4BadArgument);
    EXPECT_EQ(lib.getDocPos(&image, nullptr, nullptr, &pos), kTz4BadArgument);
    EXPECT_EQ(lib.getDocPos(&image, &settings, nullptr, nullptr), kTz4BadArgument);
    // A record without pixels cannot be reduced.
    settings.mode = 1;
    EXPECT_EQ(lib.getDocPos(&image, &settings, nullptr, &pos), kTz4BadArgument);
    EXPECT_EQ(lib.cropping(nullptr, &pos, &image, nullptr), kTz4BadArgument);
    EXPECT_EQ(lib.cropping(&image, nullptr, &image, nullptr), kTz4BadArgument);
    EXPECT_EQ(lib.cropping(&image, &pos, nullptr, nullptr), kTz4BadArgument);
    EXPECT_EQ(lib.freeCroppedImg(nullptr, nullptr, nullptr, nullptr), kTz4BadArgument);
    EXPECT_EQ(lib.getProcTime(nullptr, nullptr, nullptr, nullptr), kTz4BadArgument);
    int a, b, c;
    EXPECT_EQ(lib.getCroppedImg(&a, &b, &c, nullptr), kTz4Ok);
    EXPECT_EQ(lib.getCroppedImg(&a, nullptr, &c, nullptr), kTz4BadArgument);
    EXPECT_EQ(lib.getCroppedImg(nullptr, &b, &c, &a), kTz4BadArgument);
    EXPECT_EQ(lib.getDocPosTest(nullptr, nullptr, nullptr, nullptr), kTz4Ok);
}

TEST(Tz4Crppr, ProcessingTimesAreThoseOfTheLastStandardDetection) {
    CropPage page;
    page.angle = 1;
    PageTruth truth{};
    TestImage image = DrawCropPage(page, &truth);
    CropSettings settings = SettingsFor(image.info, truth, 0, 0);
    TZ4CRPINFO pos{};
    ASSERT_EQ(Library().getDocPos(&image.info, &settings, nullptr, &pos), 0);
    CropTimes standard{}, after{};
    ASSERT_EQ(Library().getProcTime(nullptr, nullptr, nullptr, &standard), 0);
    settings.mode = 3;
    ASSERT_EQ(Library().getDocPos(&image.info, &settings, nullptr, &pos), 0);
    ASSERT_EQ(Library().getProcTime(nullptr, nullptr, nullptr, &after), 0);
    EXPECT_EQ(std::memcmp(&standard, &after, sizeof(CropTimes)), 0);
}

// The deskew-and-cropping plug-in's sequence for one page: argument check,
// position, angle limit, argument check, sizing call, its own white buffer,
// cropping call; the position record saved and restored around each crop.
TEST(Tz4Crppr, PluginSequenceCutsTheDocumentOutDeskewed) {
    const auto& lib = Library();
    ASSERT_NE(lib.cropping, nullptr);
    CropPage page;
    page.bits = 24;
    page.imageWidthMm = 230;
    page.imageHeightMm = 320;
    page.docWidthMm = 210;
    page.docHeightMm = 297;
    page.leftMm = 10;
    page.topMm = 12;
    page.angle = 3;
    PageTruth truth{};
    TestImage image = DrawCropPage(page, &truth);
    const std::vector<uint8_t> source = image.pixels;
    CropSettings settings = SettingsFor(image.info, truth, 0, 0);
    Tz4ImageInfo out{};
    TZ4CRPINFO pos{};
    ASSERT_EQ(lib.getCroppedImg(&image.info, &settings, &out, nullptr), 0);
    ASSERT_EQ(lib.getDocPos(&image.info, &settings, nullptr, &pos), 0);
    ASSERT_LE(std::fabs(pos.skew), 45.0);
    ASSERT_EQ(lib.getCroppedImg(&image.info, &pos, &out, nullptr), 0);

    pos.cropMode = 1 | kTz4CropSizeOnly;
    TZ4CRPINFO saved = pos;
    ASSERT_EQ(lib.cropping(&image.info, &pos, &out, nullptr), 0);
    EXPECT_EQ(pos.cropMode, 1) << "the crop clears its flags";
    pos = saved;
    // The document, 210 x 297 mm, deskewed (within the corners' tolerance).
    EXPECT_NEAR(out.width, 2480, 9);
    EXPECT_NEAR(out.height, 3508, 9);
    EXPECT_EQ(out.stride, out.width * 3);
    EXPECT_EQ(out.size, out.stride * out.height);
    EXPECT_GE(out.width, static_cast<int32_t>(300 * 47.0 / 25.4 + 0.5));

    std::vector<uint8_t> buffer(static_cast<size_t>(out.size), 255);
    out.data = buffer.data();
    pos.cropMode = 1 | kTz4CropCallerBuffer;
    saved = pos;
    ASSERT_EQ(lib.cropping(&image.info, &pos, &out, nullptr), 0);
    pos = saved;
    EXPECT_EQ(out.data, buffer.data());
    EXPECT_EQ(image.pixels, source) << "the source is left as it was";

    // The colour patch 12 to 27 mm from the document's top-left corner,
    // paper elsewhere, nothing black at the borders.
    const auto pixel = [&](double xMm, double yMm) {
        const int32_t x = static_cast<int32_t>(xMm * 300 / 25.4), y = static_cast<int32_t>(yMm * 300 / 25.4);
        return buffer.data() + static_cast<size_t>(y) * out.stride + static_cast<size_t>(x) * 3;
    };
    const uint8_t* patch = pixel(19.5, 19.5);
    EXPECT_NEAR(patch[0], 200, 3);
    EXPECT_NEAR(patch[1], 40, 3);
    EXPECT_NEAR(patch[2], 36, 3);
    const uint8_t* paper = pixel(6, 6);
    EXPECT_NEAR(paper[0], 226, 3);
    EXPECT_NEAR(paper[2], 214, 3);
    const uint8_t* inkFree = pixel(105, 297 - 6);
    EXPECT_NEAR(inkFree[1], 222, 3);
    for (int32_t x = 0; x < out.width; x += 7) {
        const uint8_t* top = buffer.data() + static_cast<size_t>(x) * 3;
        EXPECT_GT(top[0] + top[1] + top[2], 3 * 100) << x;
    }
}

}  // namespace
