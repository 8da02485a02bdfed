// Content deskew on drawn pages: the automatic threshold, the 1-bit image
// handed to the skew measurement, and the page turned by the measured angle
// into the window of the paper size.
#include "pipeline/include/OnxipCommon.h"
#include "plugins/OnxipDeskewCropping/advanced/ContentDeskew.h"
#include "plugins/OnxipDeskewCropping/tests/TestPages.h"
#include "plugins/OnxipDeskewCropping/units/OutputCallbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace advanced;
using namespace onxdc_test;

// An 8-bit image over a vector of the test's.
struct GreyImage {
    std::vector<uint8_t> pixels;
    OnxipImageInfo info{};
    GreyImage(uint32_t width, uint32_t height, uint32_t stride, uint8_t level) : pixels(stride * height, level) {
        info.size = kOnxipImageInfoSize;
        info.bitsPerPixel = 8;
        info.dpi = 300;
        info.width = width;
        info.height = height;
        info.bytesPerLine = stride;
        info.dataSize = static_cast<uint32_t>(pixels.size());
        info.data = pixels.data();
    }
};

TEST(ContentDeskew, ThresholdGreyAndBinaryImage) {
    // Two levels, 30 % at 40 and 70 % at 200: the threshold separates them.
    GreyImage g(10, 10, 12, 200);
    for (uint32_t y = 0; y < 3; ++y) std::memset(g.pixels.data() + y * 12, 40, 10);
    const int32_t t = OtsuThreshold(g.info);
    EXPECT_GE(t, 40);
    EXPECT_LT(t, 200);
    // Bits: 1 below the threshold, most significant first; the row's last
    // byte keeps its unused bits 0.
    onxdc::BinaryImage b{};
    ASSERT_EQ(MakeBinaryImage(g.info, &b), 0);
    EXPECT_EQ(b.stride, 4);
    Binarise(g.info, 100, &b);
    EXPECT_EQ(b.data[0], 0xFF);
    EXPECT_EQ(b.data[1], 0xC0);
    EXPECT_EQ(b.data[2], 0x00);
    EXPECT_EQ(b.data[3 * 4], 0x00);
    OnxipCommonFreeMem(b.data);
    // The grey copy of a colour pixel.
    uint8_t rgb[3] = {200, 100, 50};
    OnxipImageInfo colour{};
    colour.bitsPerPixel = 24;
    colour.width = colour.height = 1;
    colour.bytesPerLine = 3;
    colour.data = rgb;
    OnxipImageInfo grey{};
    ASSERT_EQ(ToGrey(&grey, colour), 0);
    EXPECT_EQ(static_cast<uint8_t*>(grey.data)[0], (77 * 200 + 150 * 100 + 29 * 50) >> 8);
    OnxipCommonFreeMem(grey.data);
}

// Pages smaller than 25 pixels either way measure 0 degrees.
TEST(ContentDeskew, SmallImagesMeasureNoSkew) {
    uint8_t bits[4 * 100] = {};
    const onxdc::BinaryImage narrow{bits, sizeof bits, 1, 24, 100, 4};
    double angle = 7;
    EXPECT_EQ(onxdc::DetectContentSkew(narrow, 300, &angle), 0);
    EXPECT_EQ(angle, 0);
}

double g_angle = 0;
int32_t g_calls = 0;
int32_t FixedSkew(const onxdc::BinaryImage& image, int32_t, double* angle) {
    ++g_calls;
    EXPECT_EQ(image.bitsPerPixel, 1);
    *angle = g_angle;
    return 0;
}

// A measured angle of 0 gives the window at the offsets unturned; a page
// whose text lines are drawn 3 degrees off comes out with its lines
// straight. The corners a turn uncovers are white with fillWhite 1.
TEST(ContentDeskew, PageTurnedByTheMeasuredAngle) {
    PageSpec spec;
    spec.width = 1200;
    spec.height = 1000;
    spec.dpi = 254;
    spec.bits = 24;
    spec.docWidth = 1200;  // the document fills the scan: only its content shows
    spec.docHeight = 1000;
    const onxdc::SizeLimits limits{1000, 800};
    AdvancedCropParam param{};
    param.outWidth = 1000;
    param.outHeight = 800;
    param.fillWhite = 1;
    param.offsetX = 100;
    param.offsetY = 100;
    param.notifyOutImageInfo = &AdvancedCropping::NotifyOutImageInfo;
    param.notifyContext = &limits;

    OnxipImageInfo page = DrawPage(spec);
    OnxipImageInfo out{};
    out.size = kOnxipImageInfoSize;
    g_angle = 0;
    g_calls = 0;
    ASSERT_EQ(ContentDeskewWith(&FixedSkew, page, &out, param), 0);
    EXPECT_EQ(g_calls, 1);
    ASSERT_EQ(out.width, 1000u);
    ASSERT_EQ(out.height, 800u);
    int wrong = 0;
    for (uint32_t y = 0; y < 800; y += 23)
        for (uint32_t x = 0; x < 1000; x += 23)
            wrong += static_cast<uint8_t*>(out.data)[y * out.bytesPerLine + x * 3] !=
                     static_cast<uint8_t*>(page.data)[(y + 100) * page.bytesPerLine + (x + 100) * 3];
    EXPECT_EQ(wrong, 0);
    OnxipCommonFreeMem(out.data);
    OnxipCommonFreeMem(page.data);

    spec.angleDegrees = 3;
    page = DrawPage(spec);
    g_angle = 3;  // the measurement's angle: lines descending to the right
    param.offsetX = 0;
    param.offsetY = 0;
    param.outWidth = 1200;
    param.outHeight = 1000;
    const onxdc::SizeLimits whole{1200, 1000};
    param.notifyContext = &whole;
    ASSERT_EQ(ContentDeskewWith(&FixedSkew, page, &out, param), 0);
    const uint8_t* corner = static_cast<uint8_t*>(out.data);
    EXPECT_EQ(corner[0], 255);
    // The top edge of the first text line lies on one row across the page.
    const auto lineTop = [&](uint32_t x) {
        for (uint32_t y = 200; y < 700; ++y)
            if (static_cast<uint8_t*>(out.data)[y * out.bytesPerLine + x * 3] < 100) return static_cast<int>(y);
        return -1;
    };
    const int left = lineTop(220), right = lineTop(900);
    ASSERT_GT(left, 0);
    ASSERT_GT(right, 0);
    EXPECT_LE(std::abs(left - right), 2);
    OnxipCommonFreeMem(out.data);
    OnxipCommonFreeMem(page.data);
}

// The turned page's edges are smoothed into the white window: the pixels
// along the outline of a dark page turned 4 degrees take grey levels
// between the page and the fill, one or so per row and column of the
// outline, each next to both.
TEST(ContentDeskew, TurnedEdgesAreSmoothed) {
    GreyImage dark(100, 80, 100, 0);
    const onxdc::SizeLimits limits{130, 110};
    AdvancedCropParam param{};
    param.outWidth = 130;
    param.outHeight = 110;
    param.fillWhite = 1;
    param.notifyOutImageInfo = &AdvancedCropping::NotifyOutImageInfo;
    param.notifyContext = &limits;
    g_angle = 4;
    OnxipImageInfo out{};
    out.size = kOnxipImageInfoSize;
    ASSERT_EQ(ContentDeskewWith(&FixedSkew, dark.info, &out, param), 0);
    const auto at = [&](int32_t x, int32_t y) {
        return static_cast<uint8_t*>(out.data)[static_cast<uint32_t>(y) * out.bytesPerLine + x];
    };
    int32_t blended = 0;
    for (int32_t y = 0; y < 110; ++y)
        for (int32_t x = 0; x < 130; ++x) {
            if (at(x, y) == 0 || at(x, y) == 255) continue;
            ++blended;
            // The page touches the window's top and left: its outline
            // there runs along the border.
            if (x == 0 || y == 0 || x == 129 || y == 109) continue;
            bool page = false, fill = false;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = x + dx, ny = y + dy;
                    page = page || at(nx, ny) < 128;
                    fill = fill || at(nx, ny) == 255;
                }
            EXPECT_TRUE(page && fill) << x << "," << y;
        }
    EXPECT_GT(blended, (100 + 80) * 2 * 3 / 4);
    EXPECT_LT(blended, (100 + 80) * 2 * 3 / 2);
    OnxipCommonFreeMem(out.data);
}

}  // namespace
