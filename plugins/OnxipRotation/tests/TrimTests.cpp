// The "Trim-Page" unit in the real pipeline core: fixed distances are cut
// off the sides of a stream's images, negative ones add margins of the fill
// value, each converted at the image's own resolution.
#include "plugins/OnxipRotation/tests/GeometryTestImages.h"

#include <gtest/gtest.h>

namespace {

using geometry_test::Draw;
using geometry_test::ShowsDrawing;
using plugin_test::PluginPipeline;

class TrimTest : public PluginPipeline {
protected:
    void SetUp() override {
        Open({ROTATION_PLUGIN}, {0x1C, 0, 0});
        SetNum(0x19001, 1);
        SetNum(0x17001, 0);
    }
    // Top, bottom, left, right in hundredths of a millimetre.
    void SetDistances(int32_t top, int32_t bottom, int32_t left, int32_t right) {
        SetNum(0x19004, top);
        SetNum(0x19005, bottom);
        SetNum(0x19006, left);
        SetNum(0x19007, right);
    }
    uint32_t NewPage() {
        uint32_t page = 0;
        EXPECT_EQ(api.CreatePage(&page), ONXIP_OK);
        return page;
    }
    int32_t Trim(uint32_t page, uint32_t kinds = 0x1C) {
        OnxipPageInfo record = Record(page);
        record.streams[0].outputKindMask = kinds;
        StoreRecord(page, record);
        return CallUnit("OnxipRotation", "Trim-Page", page, 0, kinds);
    }
};

// One image trimmed by distances: 254 dpi makes a hundredth of a millimetre
// a tenth of a pixel (rounded, then truncated towards zero); 300 and 200 dpi
// show the conversion of the unit's own cases. The trim that would leave 49
// lines copies the image unchanged.
TEST_F(TrimTest, CutsAndAddsMargins) {
    SetNum(0x19003, 200);  // fill: the byte, and ones in 1-bit margins
    struct Case {
        const char* name;
        uint8_t bits;
        uint16_t dpi;
        uint32_t width, height;  // the drawing
        int32_t top, bottom, left, right;
        int32_t result;
        int32_t dx, dy;  // where the result's first pixel lies on the drawing
        uint32_t outWidth, outHeight;
    };
    const Case cases[] = {
        {"nothing to cut", 8, 300, 90, 80, 0, 0, 0, 0, ONXIP_OK, 0, 0, 90, 80},
        {"less than a pixel", 8, 300, 90, 80, 4, 4, 0, 0, 1, 0, 0, 90, 80},
        {"1000 at 300 dpi is 118 lines", 24, 300, 90, 280, 1000, 0, 0, 0, ONXIP_OK, 0, 118, 90, 162},
        {"-500 at 200 dpi adds 38 columns", 8, 200, 90, 80, 0, 0, -500, 0, ONXIP_OK, -38, 0, 128, 80},
        {"1-bit, left 3 pixels", 1, 254, 90, 80, 20, 50, 30, 70, ONXIP_OK, 3, 2, 80, 73},
        {"1-bit, margins of ones", 1, 254, 90, 80, -110, 0, -130, -50, ONXIP_OK, -12, -10, 106, 90},
        {"49 lines left: a same-size copy", 24, 254, 90, 80, 200, 110, 0, 0, ONXIP_OK, 0, 0, 90, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t page = NewPage();
        Attach(page, 0, Draw(c.width, c.height, c.bits, c.dpi));
        SetDistances(c.top, c.bottom, c.left, c.right);
        EXPECT_EQ(Trim(page), c.result);
        OnxipImageInfo image;
        const int32_t kind = c.bits == 24 ? ONXIP_KIND_COLOR : c.bits == 8 ? ONXIP_KIND_GRAY : ONXIP_KIND_MONO;
        ASSERT_TRUE(Image(page, 0, kind, &image));
        EXPECT_EQ(image.width, c.outWidth);
        EXPECT_EQ(image.height, c.outHeight);
        EXPECT_TRUE(ShowsDrawing(image, c.dx, c.dy, c.width, c.height, 200));
        EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
    }
}

// Every kind trimmed (0x19002 = 0) on a colour image at 300 dpi and a grey
// one at 200 dpi: each by the distances at its own resolution. On a page
// with a colour image only, the grey image the core makes for the grey kind
// comes from the untrimmed colour image, so both end the same size. With
// output kinds only, the grey image of a colour stream is left alone.
TEST_F(TrimTest, EachKindAtItsOwnResolution) {
    SetNum(0x19002, 0);
    SetDistances(1000, 0, 500, 0);  // 118 / 59 lines at 300, 79 / 39 at 200 dpi
    uint32_t page = NewPage();
    Attach(page, 0, Draw(300, 200, 24, 300));
    Attach(page, 0, Draw(200, 150, 8, 200));
    EXPECT_EQ(Trim(page), ONXIP_OK);
    OnxipImageInfo colour, grey;
    ASSERT_TRUE(Image(page, 0, ONXIP_KIND_COLOR, &colour));
    ASSERT_TRUE(Image(page, 0, ONXIP_KIND_GRAY, &grey));
    EXPECT_TRUE(ShowsDrawing(colour, 59, 118, 300, 200));
    EXPECT_EQ(colour.width, 300u - 59);
    EXPECT_TRUE(ShowsDrawing(grey, 39, 79, 200, 150));
    EXPECT_EQ(grey.height, 150u - 79);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);

    page = NewPage();
    Attach(page, 0, Draw(300, 200, 24, 300));
    EXPECT_EQ(Trim(page), ONXIP_OK);
    ASSERT_TRUE(Image(page, 0, ONXIP_KIND_COLOR, &colour));
    ASSERT_TRUE(Image(page, 0, ONXIP_KIND_GRAY, &grey));
    EXPECT_EQ(grey.width, colour.width);
    EXPECT_EQ(grey.height, colour.height);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);

    SetNum(0x19002, 1);
    page = NewPage();
    Attach(page, 0, Draw(300, 200, 24, 300));
    Attach(page, 0, Draw(300, 200, 8, 300));
    EXPECT_EQ(Trim(page, ONXIP_KIND_MASK_COLOR), ONXIP_OK);
    ASSERT_TRUE(Image(page, 0, ONXIP_KIND_GRAY, &grey));
    EXPECT_EQ(grey.height, 200u);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// Through a whole run: the unit trims the page on its way to the host.
TEST_F(TrimTest, TrimsInARun) {
    SetDistances(100, 100, 100, 100);  // 10 pixels each at 254 dpi
    const int32_t rc = Run(
        1, [&](uint32_t page, int) { Attach(page, 0, Draw(120, 100, 24, 254)); },
        [&](uint32_t page, int) {
            EXPECT_EQ(Record(page).resultCode, 0u);
            OnxipImageInfo image;
            ASSERT_TRUE(Image(page, 0, ONXIP_KIND_COLOR, &image));
            EXPECT_EQ(image.width, 100u);
            EXPECT_EQ(image.height, 80u);
            EXPECT_TRUE(ShowsDrawing(image, 10, 10, 120, 100));
        });
    EXPECT_EQ(rc, 0x1011);
}

}  // namespace
