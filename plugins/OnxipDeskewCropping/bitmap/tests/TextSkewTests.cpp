// The text-line direction vote and the text skew estimation on drawn pages
// whose line direction and angle are known.
#include "imaging/bitmap/CABitmapLineDirection.h"
#include "plugins/OnxipDeskewCropping/bitmap/TextSkew.h"
#include "plugins/OnxipDeskewCropping/bitmap/tests/TextPages.h"

#include "imaging/bitmap/BitmapRoutines.h"
#include "imaging/bitmap/CABitmap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using textpages::Page;
using textpages::TextSpec;

// The page turned a quarter turn clockwise: its lines then run down the page.
Page TurnedClockwise(Page& page) {
    CABitmap src, dst;
    CABitmapInfo d = page.Desc();
    src.AttachInfo(d);
    EXPECT_EQ(dst.RotateQuarterClockwise(src), 0);
    Page out(dst.width, dst.height);
    for (int32_t y = 0; y < out.h; ++y)
        std::memcpy(&out.px[y * out.stride], dst.bits + y * dst.stride, (out.w + 7) / 8);
    return out;
}

int Direction(Page& page, int32_t dpi) {
    const int32_t region[4] = {0, 0, page.w, page.h};
    return TestLineDirectionInfo(page.Desc(), region, dpi);
}

TEST(TextDirection, HorizontalAndVerticalLines) {
    struct Case {
        const char* name;
        int32_t dpi, w, h;
    };
    // 300 dpi reduces by 2, 400 dpi by 4.
    const Case cases[] = {{"300 dpi", 300, 1800, 2400}, {"400 dpi", 400, 2400, 3200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(c.w, c.h);
        TextSpec spec;
        spec.dpi = c.dpi;
        textpages::DrawText(page, spec);
        EXPECT_EQ(Direction(page, c.dpi), kLinesHorizontal);
        Page turned = TurnedClockwise(page);
        EXPECT_EQ(Direction(turned, c.dpi), kLinesVertical);
    }
}

TEST(TextDirection, UndecidedAndBorderPass) {
    // A blank page: no votes in either pass.
    Page blank(1800, 2400);
    EXPECT_EQ(Direction(blank, 300), kLinesUndecided);

    // A regular grid of dots has gaps both ways: a tie with many blobs, so
    // no second pass.
    Page grid(1800, 2400);
    for (int32_t y = 20; y < grid.h; y += 40)
        for (int32_t x = 20; x < grid.w; x += 40)
            for (int32_t dy = 0; dy < 10; ++dy)
                for (int32_t dx = 0; dx < 10; ++dx) grid.Set(x + dx, y + dy);
    EXPECT_EQ(Direction(grid, 300), kLinesUndecided);

    // Text only in a band along the top edge, outside the first pass's
    // windows: the second pass at the borders finds the lines.
    Page band(1800, 2400);
    TextSpec spec;
    spec.top = 40;
    spec.bottom = -(2400 - 320);
    textpages::DrawText(band, spec);
    EXPECT_EQ(Direction(band, 300), kLinesHorizontal);
}

// Within about 4 degrees: beyond that the lines (50 pixels apart) fall by
// a whole line spacing across a 2-inch window of the direction vote, whose
// rows then show no gaps, so the vote no longer sees horizontal lines.
TEST(TextSkew, MeasuresTheAngleOfTheLines) {
    struct Case {
        double degrees;
        bool turned;
    };
    const Case cases[] = {{0.0, false}, {0.5, true}, {-1.3, false}, {2.7, false}, {-3.5, true}, {3.6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        Page page(1200, 1500);
        TextSpec spec;
        spec.degrees = c.degrees;
        textpages::DrawText(page, spec);
        double angle = 99;
        ASSERT_EQ(onxdc::EstimateTextSkew(page.Desc(), 300, &angle), 0);
        EXPECT_NEAR(angle, c.degrees, 0.1 + 1e-9);
        if (!c.turned) continue;
        // Lines running down the page are measured on the page turned back.
        Page turned = TurnedClockwise(page);
        double turnedAngle = 99;
        ASSERT_EQ(onxdc::EstimateTextSkew(turned.Desc(), 300, &turnedAngle), 0);
        EXPECT_DOUBLE_EQ(turnedAngle, angle);
    }
}

TEST(TextSkew, PagesWithoutMeasure) {
    // Too narrow: angle 0 without any work.
    Page narrow(24, 1000);
    double angle = 5;
    EXPECT_EQ(onxdc::EstimateTextSkew(narrow.Desc(), 300, &angle), 0);
    EXPECT_EQ(angle, 0);
    // Blank: the direction is undecided and the angle untouched.
    Page blank(600, 600);
    angle = 5;
    EXPECT_EQ(onxdc::EstimateTextSkew(blank.Desc(), 300, &angle), kLinesUndecided);
    EXPECT_EQ(angle, 5);
}

TEST(TextSkew, Steps) {
    // The peak's neighbours, narrowed at the ends of the coarse range.
    struct Case {
        int32_t peak, lo, hi;
    };
    for (const Case& c : {Case{10, 9, 11}, Case{13, 12, 14}, Case{0, 0, 1}, Case{20, 19, 20}}) {
        double v[21] = {};
        v[c.peak] = 1;
        int32_t lo = -1, hi = -1;
        onxdc::PickPeakAngleRange(v, &lo, &hi);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
    // First of equal peaks.
    double flat[21] = {};
    int32_t lo = -1, hi = -1;
    onxdc::PickPeakAngleRange(flat, &lo, &hi);
    EXPECT_EQ(lo, 0);

    // The variance sums the first n - 1 entries and divides by n.
    const uint16_t p[4] = {2, 4, 6, 1000};
    EXPECT_DOUBLE_EQ(onxdc::ProfileVariance(p, 4), (56.0 - 144.0 / 4) / 4);

    // The edge-count image: counts of the changed pixels between rows.
    Page a(32, 3);
    for (int32_t x = 0; x < 8; ++x) a.Set(x, 1);
    a.Set(9, 2);
    CABitmap view, e;
    view.AttachInfo(a.Desc());
    ASSERT_EQ(onxdc::BuildEdgeCountImage(view, &e, 2), 0);
    ASSERT_EQ(e.height, 7);
    const auto at = [&e](int32_t row, int32_t col) { return e.bits[row * e.stride + col]; };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(2, 0), 8);  // row 0 against row 1
    EXPECT_EQ(at(3, 0), 8);  // row 1 against row 2
    EXPECT_EQ(at(3, 1), 1);
    EXPECT_EQ(at(4, 1), 1);  // row 2 against the blank row below
    EXPECT_EQ(at(5, 1), 0);
}

}  // namespace
