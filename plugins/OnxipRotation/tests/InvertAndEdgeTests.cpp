// The "Reverse-Color" and "Erase-Edge" units in the real pipeline core:
// images of every depth are inverted in place, and strips along their
// sides are painted black, white or in the colour found just inside them.
#include "plugins/OnxipRotation/tests/GeometryTestImages.h"

#include <gtest/gtest.h>

namespace invert_and_edge_tests {

namespace {

using geometry_test::Bit;
using geometry_test::Byte;
using geometry_test::Draw;
using geometry_test::Ink;
using geometry_test::Pattern;
using geometry_test::ShowsDrawing;
using plugin_test::PluginPipeline;

constexpr uint32_t kW = 45, kH = 30;  // 1-bit rows end inside a byte

int32_t KindOf(uint8_t bits) { return bits == 24 ? ONXIP_KIND_COLOR : bits == 8 ? ONXIP_KIND_GRAY : ONXIP_KIND_MONO; }

class InvertAndEdgeTest : public PluginPipeline {
protected:
    void SetUp() override { Open({ROTATION_PLUGIN}, {0x1C, 0, 0}); }
    uint32_t NewPage(std::initializer_list<uint8_t> depths, uint32_t kinds = 0x1C) {
        uint32_t page = 0;
        EXPECT_EQ(api.CreatePage(&page), ONXIP_OK);
        for (uint8_t bits : depths) Attach(page, 0, Draw(kW, kH, bits, 254));
        OnxipPageInfo record = Record(page);
        record.streams[0].outputKindMask = kinds;
        StoreRecord(page, record);
        return page;
    }
    int32_t Call(const char* unit, uint32_t page) { return CallUnit("OnxipRotation", unit, page, 0, 0x1C); }
    // Strip widths in pixels (hundredths of a millimetre at 254 dpi).
    void SetWidths(int32_t top, int32_t bottom, int32_t left, int32_t right) {
        SetNum(0x18004, top * 10);
        SetNum(0x18005, bottom * 10);
        SetNum(0x18006, left * 10);
        SetNum(0x18007, right * 10);
    }
};

// Every pixel in the strips holds the paint (24 bits: its three bytes; 8
// bits: its low byte; 1 bit: set unless 0), every other the drawing.
testing::AssertionResult Painted(const OnxipImageInfo& image, int64_t top, int64_t bottom, int64_t left,
                                 int64_t right, uint32_t paint) {
    const int64_t w = image.width, h = image.height;
    if (top + bottom >= h) top = h, bottom = 0;
    if (left + right >= w) left = w, right = 0;
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const bool strip = y < top || y >= h - bottom || x < left || x >= w - right;
            if (image.bitsPerPixel == 1) {
                if (Bit(image, x, y) != (strip ? paint != 0 : Ink(x, y)))
                    return testing::AssertionFailure() << "bit at " << x << "," << y;
                continue;
            }
            const int32_t bytes = image.bitsPerPixel / 8;
            for (int32_t c = 0; c < bytes; ++c) {
                const auto want = strip ? static_cast<uint8_t>(paint >> (bytes == 3 ? 16 - 8 * c : 0)) : Pattern(x, y, c);
                if (Byte(image, x, y, c) != want)
                    return testing::AssertionFailure() << "byte " << c << " at " << x << "," << y;
            }
        }
    return testing::AssertionSuccess();
}

// Inverting changes every byte of each image to its complement (a 1-bit
// image changes black and white); inverting twice restores it. With every
// kind inverted on a colour-only page, the grey image the core makes for the
// grey kind comes from the colour image as it was, and is inverted once.
TEST_F(InvertAndEdgeTest, InvertsEveryDepth) {
    const uint32_t off = NewPage({8});
    EXPECT_EQ(Call("Reverse-Color", off), 1);
    EXPECT_EQ(api.DeletePage(off), ONXIP_OK);
    SetNum(0x1E001, 1);
    SetNum(0x19002, 0);
    const uint32_t page = NewPage({24, 8, 1});
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(Call("Reverse-Color", page), ONXIP_OK);
        for (uint8_t bits : {24, 8, 1}) {
            OnxipImageInfo image;
            ASSERT_TRUE(Image(page, 0, KindOf(bits), &image));
            for (uint32_t y = 0; y < kH; ++y)
                for (uint32_t x = 0; x < kW; ++x) {
                    if (bits == 1) {
                        ASSERT_EQ(Bit(image, x, y), Ink(x, y) == (round == 2)) << x << "," << y;
                        continue;
                    }
                    for (int32_t c = 0; c < bits / 8; ++c)
                        ASSERT_EQ(Byte(image, x, y, c), round == 1 ? static_cast<uint8_t>(~Pattern(x, y, c))
                                                                   : Pattern(x, y, c));
                }
        }
    }
    const uint32_t colourOnly = NewPage({24});
    EXPECT_EQ(Call("Reverse-Color", colourOnly), ONXIP_OK);
    OnxipImageInfo grey;
    ASSERT_TRUE(Image(colourOnly, 0, ONXIP_KIND_GRAY, &grey));
    const int32_t r = Pattern(5, 7, 0), g = Pattern(5, 7, 1), b = Pattern(5, 7, 2);
    EXPECT_EQ(Byte(grey, 5, 7, 0), 255 - ((77 * r + 150 * g + 29 * b) >> 8));
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
    EXPECT_EQ(api.DeletePage(colourOnly), ONXIP_OK);
}

// Strips of every depth in black or white; strips wider than the image
// paint all of it; widths of less than a pixel and negative widths.
TEST_F(InvertAndEdgeTest, PaintsStrips) {
    SetNum(0x18001, 1);
    struct Case {
        const char* name;
        uint8_t bits;
        int32_t colour;
        int32_t top, bottom, left, right;
        int32_t result;
        uint32_t paint;
    };
    const Case cases[] = {
        {"grey, black", 8, 0, 2, 3, 4, 5, ONXIP_OK, 0},
        {"colour, white", 24, 0x123456, 2, 3, 4, 5, ONXIP_OK, 0xFFFFFF},
        {"1 bit, black left strip of 3", 1, 0, 0, 0, 3, 0, ONXIP_OK, 0},
        {"1 bit, white strips inside bytes", 1, 7, 1, 1, 11, 12, ONXIP_OK, 1},
        {"top and bottom beyond half: all", 8, 0, kH / 2 + 1, kH / 2 + 1, 0, 0, ONXIP_OK, 0},
        {"left and right beyond half: all", 24, 1, 0, 0, kW, 1, ONXIP_OK, 0xFFFFFF},
        {"negative width", 8, 0, 2, -2, 0, 0, ONXIP_ERR_NO_PARAM, 0},  // -20: -1 pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t page = NewPage({c.bits});
        SetNum(0x18003, c.colour);
        SetWidths(c.top, c.bottom, c.left, c.right);
        EXPECT_EQ(Call("Erase-Edge", page), c.result);
        OnxipImageInfo image;
        ASSERT_TRUE(Image(page, 0, KindOf(c.bits), &image));
        if (c.result == ONXIP_OK) EXPECT_TRUE(Painted(image, c.top, c.bottom, c.left, c.right, c.paint));
        else EXPECT_TRUE(ShowsDrawing(image, 0, 0, kW, kH));
        EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
    }
    // Widths of 0 do not read the page (here one that does not exist), and
    // widths that come out as 0 pixels change nothing.
    SetWidths(0, 0, 0, 0);
    EXPECT_EQ(Call("Erase-Edge", 0x7FFFFF01u), ONXIP_OK);
    SetNum(0x18004, 4);
    const uint32_t page = NewPage({8});
    EXPECT_EQ(Call("Erase-Edge", page), ONXIP_OK);
    OnxipImageInfo image;
    ASSERT_TRUE(Image(page, 0, ONXIP_KIND_GRAY, &image));
    EXPECT_TRUE(ShowsDrawing(image, 0, 0, kW, kH));
    SetNum(0x18001, 0);
    EXPECT_EQ(Call("Erase-Edge", page), 1);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// Colour -1 paints the average of the one-pixel frame just inside the
// strips, per byte of a colour pixel; 1-bit images take white, or black when
// the inversion unit is on.
TEST_F(InvertAndEdgeTest, PaintsTheColourInsideTheStrips) {
    SetNum(0x18001, 1);
    SetNum(0x18003, -1);
    SetWidths(3, 4, 5, 6);
    struct Case {
        uint8_t bits;
        bool inverted;
        uint32_t paint;
    };
    for (const Case& c : {Case{8, false, 200}, Case{24, false, 0x0A141E}, Case{1, false, 1}, Case{1, true, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.bits) << (c.inverted ? " inverted" : ""));
        SetNum(0x1E001, c.inverted ? 1 : 0);
        const uint32_t page = NewPage({c.bits});
        OnxipImageInfo image;
        ASSERT_TRUE(Image(page, 0, KindOf(c.bits), &image));
        // The frame: lines 3 and kH - 5, columns 5 and kW - 7 between them,
        // drawn in the paint (the average of a uniform frame).
        if (c.bits != 1) {
            auto* p = static_cast<uint8_t*>(image.data);
            const int32_t bytes = c.bits / 8;
            for (uint32_t y = 3; y <= kH - 5; ++y)
                for (uint32_t x = 5; x <= kW - 7; ++x) {
                    if (y != 3 && y != kH - 5 && x != 5 && x != kW - 7) continue;
                    for (int32_t k = 0; k < bytes; ++k)
                        p[y * image.bytesPerLine + x * bytes + k] =
                            static_cast<uint8_t>(c.paint >> (bytes == 3 ? 16 - 8 * k : 0));
                }
        }
        EXPECT_EQ(Call("Erase-Edge", page), ONXIP_OK);
        ASSERT_TRUE(Image(page, 0, KindOf(c.bits), &image));
        const int32_t bytes = c.bits / 8;
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                const bool strip = y < 3 || y >= kH - 4 || x < 5 || x >= kW - 6;
                if (!strip) continue;
                if (c.bits == 1) {
                    ASSERT_EQ(Bit(image, x, y), c.paint != 0) << x << "," << y;
                    continue;
                }
                for (int32_t k = 0; k < bytes; ++k)
                    ASSERT_EQ(Byte(image, x, y, k), static_cast<uint8_t>(c.paint >> (bytes == 3 ? 16 - 8 * k : 0)))
                        << x << "," << y;
            }
        EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
    }
}

}  // namespace

}  // namespace invert_and_edge_tests
