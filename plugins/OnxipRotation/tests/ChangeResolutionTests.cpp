// The "Change-Resolution-1" and "-2" units in the real pipeline core: page
// images resampled early (at most 600 dpi) and late (above 600 dpi),
// checked against their sizes and against a resampled reference.
#include "plugins/OnxipRotation/tests/GeometryTestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using geometry_test::Bit;
using geometry_test::Byte;
using geometry_test::Draw;
using geometry_test::Ink;
using plugin_test::NewImage;
using plugin_test::PluginPipeline;

// A colour drawing whose bytes change linearly with the position (x, three
// quarters of y, constant), so that linear resampling keeps them.
OnxipImageInfo DrawRamp(uint32_t width, uint32_t height, uint16_t dpi) {
    OnxipImageInfo image = NewImage(width, height, 24, dpi);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = static_cast<uint8_t*>(image.data) + y * image.bytesPerLine + 3 * x;
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y * 3 / 4), p[2] = 128;
        }
    return image;
}

// A 1-bit drawing of 12-pixel squares.
bool Square(int64_t x, int64_t y) { return (x / 12 + y / 12) % 2 != 0; }
OnxipImageInfo DrawSquares(uint32_t width, uint32_t height, uint16_t dpi) {
    OnxipImageInfo image = NewImage(width, height, 1, dpi);
    auto* p = static_cast<uint8_t*>(image.data);
    std::fill(p, p + image.dataSize, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (Square(x, y)) p[y * image.bytesPerLine + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return image;
}

class ChangeResolutionTest : public PluginPipeline {
protected:
    void SetUp() override {
        Open({ROTATION_PLUGIN}, {0x1C, 0, 0});
        SetNum(0x17001, 0);
    }
    uint32_t NewPage(uint32_t kinds = 0x1C) {
        uint32_t page = 0;
        EXPECT_EQ(api.CreatePage(&page), ONXIP_OK);
        OnxipPageInfo record = Record(page);
        record.streams[0].outputKindMask = kinds;
        StoreRecord(page, record);
        return page;
    }
    int32_t Call(const char* unit, uint32_t page) { return CallUnit("OnxipRotation", unit, page, 0, 0x1C); }
};

// A 300 dpi colour page of 255 x 330 pixels at 200 dpi becomes 170 x 220
// pixels, each the linear resampling of the page (within 2 of the ramp at
// its source position); the early unit drops the stream's grey image. At
// 1200 dpi the early unit takes the page to 600 dpi and the late one to
// 1200 dpi.
TEST_F(ChangeResolutionTest, EarlyAndLateInTheRun) {
    SetNum(0x1F001, 200);
    Run(
        1,
        [&](uint32_t page, int) {
            Attach(page, 0, DrawRamp(255, 330, 300));
            Attach(page, 0, Draw(255, 330, 8, 300));
        },
        [&](uint32_t page, int) {
            EXPECT_EQ(Record(page).resultCode, 0u);
            OnxipImageInfo image;
            ASSERT_TRUE(Image(page, 0, ONXIP_KIND_COLOR, &image));
            EXPECT_EQ(image.width, 170u);
            EXPECT_EQ(image.height, 220u);
            EXPECT_EQ(image.dpi, 200);
            const double f = 200.0 / 300.0;
            for (uint32_t v = 0; v < image.height; ++v)
                for (uint32_t u = 0; u < image.width; ++u) {
                    const double sx = std::clamp((u + 0.5) / f - 0.5, 0.0, 254.0);
                    const double sy = std::clamp((v + 0.5) / f - 0.5, 0.0, 329.0);
                    ASSERT_LE(std::abs(Byte(image, u, v, 0) - sx), 2.0) << u << "," << v;
                    ASSERT_LE(std::abs(Byte(image, u, v, 1) - sy * 3 / 4), 2.0) << u << "," << v;
                    ASSERT_EQ(Byte(image, u, v, 2), 128);
                }
            OnxipImageInfo grey;  // made again from the resampled colour image
            ASSERT_TRUE(Image(page, 0, ONXIP_KIND_GRAY, &grey));
            EXPECT_EQ(grey.width, 170u);
        });
    SetNum(0x1F001, 1200);
    Run(
        1, [&](uint32_t page, int) { Attach(page, 0, DrawRamp(40, 30, 300)); },
        [&](uint32_t page, int) {
            EXPECT_EQ(Record(page).resultCode, 0u);
            OnxipImageInfo image;
            ASSERT_TRUE(Image(page, 0, ONXIP_KIND_COLOR, &image));
            EXPECT_EQ(image.width, 160u);
            EXPECT_EQ(image.height, 120u);
            EXPECT_EQ(image.dpi, 1200);
        });
}

// Which unit works for which target, and an image at the target already.
TEST_F(ChangeResolutionTest, TargetsOfEachUnit) {
    struct Case {
        const char* unit;
        int32_t target;
        uint16_t dpi;
        int32_t result;
        uint16_t outDpi;
    };
    const Case cases[] = {
        {"Change-Resolution-1", 0, 300, 1, 300},    {"Change-Resolution-2", 0, 300, 1, 300},
        {"Change-Resolution-1", 49, 300, 1, 300},   {"Change-Resolution-2", 49, 300, 1, 300},
        {"Change-Resolution-1", 1200, 300, 0, 600}, {"Change-Resolution-2", 600, 300, 1, 300},
        {"Change-Resolution-1", 400, 400, 1, 400},  {"Change-Resolution-2", 1200, 1200, 1, 1200},
        {"Change-Resolution-2", 1200, 300, 0, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " target " << c.target << " at " << c.dpi);
        SetNum(0x1F001, c.target);
        const uint32_t page = NewPage();
        Attach(page, 0, Draw(30, 20, 8, c.dpi));
        EXPECT_EQ(Call(c.unit, page), c.result);
        OnxipImageInfo image;
        ASSERT_TRUE(Image(page, 0, ONXIP_KIND_GRAY, &image));
        EXPECT_EQ(image.dpi, c.outDpi);
        EXPECT_EQ(image.width, 30u * c.outDpi / c.dpi);
        EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
    }
}

// 1-bit images: at 600 dpi doubled for 1200 dpi (a width of 1001 becomes
// 2002, every line written twice); at 300 dpi resampled to 400 dpi through
// an 8-bit image, coming back with line alignment 1 and its squares kept.
TEST_F(ChangeResolutionTest, OneBitImages) {
    SetNum(0x1F001, 1200);
    uint32_t page = NewPage();
    Attach(page, 0, Draw(1001, 9, 1, 600));
    EXPECT_EQ(Call("Change-Resolution-2", page), ONXIP_OK);
    OnxipImageInfo image;
    ASSERT_TRUE(Image(page, 0, ONXIP_KIND_MONO, &image));
    EXPECT_EQ(image.width, 2002u);
    EXPECT_EQ(image.height, 18u);
    EXPECT_EQ(image.dpi, 1200);
    for (uint32_t y = 0; y < 18; ++y)
        for (uint32_t x = 0; x < 2002; ++x) ASSERT_EQ(Bit(image, x, y), Ink(x / 2, y / 2)) << x << "," << y;
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);

    SetNum(0x1F001, 400);
    page = NewPage();
    Attach(page, 0, DrawSquares(90, 60, 300));
    EXPECT_EQ(Call("Change-Resolution-1", page), ONXIP_OK);
    ASSERT_TRUE(Image(page, 0, ONXIP_KIND_MONO, &image));
    EXPECT_EQ(image.width, 120u);
    EXPECT_EQ(image.height, 80u);
    EXPECT_EQ(image.alignment, 1);
    EXPECT_EQ(image.bytesPerLine, 15u);
    for (uint32_t v = 0; v < 80; ++v)
        for (uint32_t u = 0; u < 120; ++u) {
            const double sx = (u + 0.5) * 0.75 - 0.5, sy = (v + 0.5) * 0.75 - 0.5;
            // Away from the squares' edges the source decides the pixel.
            const double ex = std::fmod(sx + 12, 12), ey = std::fmod(sy + 12, 12);
            if (ex < 1 || ex > 10 || ey < 1 || ey > 10) continue;
            ASSERT_EQ(Bit(image, u, v), Square(std::lround(sx), std::lround(sy))) << u << "," << v;
        }
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// The late unit resamples every output kind: on a page with a colour and a
// 1-bit image, the grey image the core makes for the grey kind comes from
// the colour image as it was, so all three end at the target.
TEST_F(ChangeResolutionTest, LateUnitResamplesEveryOutputKind) {
    SetNum(0x1F001, 1200);
    const uint32_t page = NewPage();
    Attach(page, 0, Draw(30, 20, 24, 600));
    Attach(page, 0, Draw(30, 20, 1, 600));
    EXPECT_EQ(Call("Change-Resolution-2", page), ONXIP_OK);
    for (int32_t kind : {ONXIP_KIND_COLOR, ONXIP_KIND_GRAY, ONXIP_KIND_MONO}) {
        SCOPED_TRACE(kind);
        OnxipImageInfo image;
        ASSERT_TRUE(Image(page, 0, kind, &image));
        EXPECT_EQ(image.dpi, 1200);
        EXPECT_EQ(image.width, 60u);
        EXPECT_EQ(image.height, 40u);
    }
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

}  // namespace
