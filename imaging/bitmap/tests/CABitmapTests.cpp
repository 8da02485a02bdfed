// The bitmap class as a view on foreign pixels, bounds clipping and the
// row and box routines the labeller uses.
#include "imaging/bitmap/BitmapRoutines.h"
#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/LabelBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CABitmap, ViewDescribesAndReleasesNothing) {
    std::vector<uint8_t> pixels(4 * 3, 0xAB);
    CABitmap b;
    b.Attach(30, 3, 1, 4, pixels.data());
    BitmapDesc d{};
    b.GetDesc(&d);
    EXPECT_EQ(d.pixels, pixels.data());
    EXPECT_EQ(d.size, 12);
    EXPECT_EQ(d.width, 30);
    EXPECT_EQ(d.bitsPerPixel, 1);
    b.Release();
    EXPECT_EQ(b.pixels, nullptr);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(pixels[0], 0xAB);
}

TEST(CABitmap, ClipBounds) {
    CABitmap b;
    std::vector<uint8_t> pixels(8 * 2);
    b.Attach(63, 2, 1, 8, pixels.data());
    struct Case {
        int32_t in[4], out[4];
    };
    const Case cases[] = {
        {{46, 1, 47, 3}, {46, 1, 47, 1}},
        {{-5, -2, 100, 100}, {0, 0, 62, 1}},
        {{63, 0, 70, 1}, {0, 0, 0, 0}},  // starts beyond the right edge
        {{0, 2, 5, 5}, {0, 0, 0, 0}},    // starts below the bottom
    };
    for (const Case& c : cases) {
        int32_t r[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        b.ClipBounds(r);
        EXPECT_EQ(std::vector<int32_t>(r, r + 4), std::vector<int32_t>(c.out, c.out + 4));
    }
}

TEST(BitmapRoutines, InkRowsAndLargestBox) {
    // 100 pixels wide (13 bytes, stride 16); ink at column 90 of row 1 and
    // column 3 of row 2.
    std::vector<uint8_t> pixels(16 * 4, 0);
    pixels[16 * 1 + 11] = 0x20;
    pixels[16 * 2 + 0] = 0x10;
    CABitmap b;
    b.Attach(100, 4, 1, 16, pixels.data());
    std::vector<uint16_t> flags(4, 0);
    MarkInkRows(b, 0, flags.data(), 8, 95, 3);  // bytes 1..11
    EXPECT_EQ(flags, (std::vector<uint16_t>{0, 1, 0, 0}));
    MarkInkRows(b, 0, flags.data(), 0, 7, 3);
    EXPECT_EQ(flags, (std::vector<uint16_t>{0, 1, 1, 0}));

    const LabelBox boxes[3] = {{}, {0, 0, 0, 0, 1, 0}, {5, 2, 20, 4, 2, 0}};
    EXPECT_EQ(LargestBoxArea(2, boxes), (20 - 5 + 8) / 8 * 3);
    EXPECT_EQ(LargestBoxArea(0, boxes), 0);
}

}  // namespace
