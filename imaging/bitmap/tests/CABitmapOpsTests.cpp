// Crops, fills, inversions, XOR, grey conversion, shifts and the row flip
// of the bitmap class, each against pixels set one by one.
#include "imaging/bitmap/CABitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Runs each bitmap operation on small images and checks the result against an expectation worked
// out per pixel or per byte. Scramble fills the sources from fixed seeds, so a failure repeats
// exactly; R, Px and Bytes build rectangles and read back single pixels or the whole pixel memory,
// padding included. Where an operation changes its bitmap in place, a copy made beforehand
// supplies the expected values. Several cases also pin down edge behaviour: rectangles outside the
// image, unsupported depths, mismatched sizes and a destination that is also an operand.
ABRect R(int32_t l, int32_t t, int32_t r, int32_t b) {
    ABRect x;
    x.Set(l, t, r, b);
    return x;
}

std::vector<uint8_t> Bytes(const CABitmap& b) { return {b.bits, b.bits + b.imageSize}; }

uint32_t Px(const CABitmap& b, int32_t x, int32_t y) {
    // Starts non-zero, so a GetPixel that left v alone would not pass for an empty pixel.
    uint32_t v = 0xDEAD;
    EXPECT_EQ(b.GetPixel(x, y, &v), 0);
    return v;
}

// A pseudo-random bitmap of the depth, padding bytes left zero.
void Scramble(CABitmap& b, uint32_t seed) {
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            // Unsigned arithmetic wraps by definition, which keeps the sequence the same on every
            // platform. The low bits of such a generator repeat after a few steps, so the shift
            // drops the lowest eight.
            seed = seed * 1103515245u + 12345u;
            b.SetPixel(x, y, seed >> 8);
        }
}

TEST(CABitmapOps, CropOfOneBitRowsMatchesThePixels) {
    CABitmap src;
    ASSERT_EQ(src.Create(40, 3, 1), 0);
    Scramble(src, 7);
    struct Case {
        int32_t left, right;
    } cases[] = {{7, 8}, {0, 7}, {3, 12}, {5, 39}, {8, 23}, {13, 13}, {1, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ".." << c.right);
        CABitmap dst;
        ASSERT_EQ(dst.Crop(src, R(c.left, 1, c.right, 2)), 0);
        ASSERT_EQ(dst.width, c.right - c.left + 1);
        ASSERT_EQ(dst.height, 2);
        for (int32_t y = 0; y < 2; ++y) {
            // The crop starts at source row 1, hence y + 1.
            for (int32_t x = 0; x < dst.width; ++x) EXPECT_EQ(Px(dst, x, y) != 0, Px(src, x + c.left, y + 1) != 0);
            // Bits past the width stay zero.
            for (int32_t x = dst.width; x < dst.stride * 8; ++x)
                EXPECT_EQ(dst.bits[y * dst.stride + x / 8] & (0x80 >> (x % 8)), 0) << x;
        }
    }
    // Left 0, right 7: the first byte unchanged.
    CABitmap first;
    ASSERT_EQ(first.Crop(src, R(0, 0, 7, 0)), 0);
    EXPECT_EQ(first.bits[0], src.bits[0]);
}

TEST(CABitmapOps, CropOfOtherDepthsAndClipping) {
    for (int bpp : {4, 8, 16, 24}) {
        SCOPED_TRACE(bpp);
        CABitmap src;
        ASSERT_EQ(src.Create(9, 5, bpp), 0);
        Scramble(src, 3);
        CABitmap dst;
        ASSERT_EQ(dst.Crop(src, R(3, -2, 20, 3)), 0);  // clipped to 3..8, 0..3
        ASSERT_EQ(dst.width, 6);
        ASSERT_EQ(dst.height, 4);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(Px(dst, x, y), Px(src, x + 3, y));
    }
    CABitmap src, dst;
    ASSERT_EQ(src.Create(4, 4, 8), 0);
    // A recognisable value at (0, 0), so the last check below shows which pixel was taken.
    src.bits[0] = 9;
    ASSERT_EQ(dst.Crop(src, R(10, 0, 12, 2)), 0);  // clips to nothing: the pixel (0, 0)
    EXPECT_EQ(dst.width, 1);
    EXPECT_EQ(dst.height, 1);
    EXPECT_EQ(dst.bits[0], 9);
}

TEST(CABitmapOps, FillAndInvertRectangles) {
    CABitmap b;
    ASSERT_EQ(b.Create(32, 2, 1), 0);
    b.FillRect(R(3, 0, 5, 0), 1);
    // Columns 3 to 5 are 0x10, 0x08 and 0x04, together 0x1C; clearing them in a full byte further
    // down leaves 0xE3.
    EXPECT_EQ(b.bits[0], 0x1C);
    std::fill(b.bits + b.stride, b.bits + 2 * b.stride, 0xFF);
    b.FillRect(R(3, 1, 5, 1), 0);
    EXPECT_EQ(b.bits[b.stride], 0xE3);
    // Across bytes: every pixel of the rectangle and no other changes.
    // Wholly left of or above the bitmap: the clipped rectangle stays
    // inverted and covers no pixel.
    for (const ABRect& r : {R(2, 0, 29, 1), R(8, 0, 15, 0), R(-4, -1, 40, 9), R(-9, 0, -3, 1), R(3, -9, 9, -2)}) {
        // Pass 0 fills and pass 1 inverts, each on a freshly scrambled bitmap with the same seed.
        for (int pass = 0; pass < 2; ++pass) {
            CABitmap c;
            ASSERT_EQ(c.Create(32, 2, 1), 0);
            Scramble(c, 11);
            const CABitmap before(c);
            ABRect cl;
            // The expectation uses the bitmap's own clipping. A rectangle wholly outside comes
            // back with left > right or top > bottom, so the test for being inside fails for every
            // pixel.
            c.GetClippedRect(&cl, r);
            if (pass == 0) {
                // In a 1-bit bitmap any non-zero value has to set the pixels, so 5 must act like
                // 1.
                c.FillRect(r, 5);
            } else {
                ASSERT_EQ(c.InvertRect(r), 0);
            }
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    const bool in = x >= cl.left && x <= cl.right && y >= cl.top && y <= cl.bottom;
                    const bool was = Px(before, x, y) != 0;
                    const bool want = !in ? was : (pass == 0 ? true : !was);
                    EXPECT_EQ(Px(c, x, y) != 0, want) << pass << " " << x << "," << y;
                }
        }
    }
    CABitmap grey;
    ASSERT_EQ(grey.Create(5, 3, 24), 0);
    grey.FillRect(R(1, 1, 3, 2), 0x010203);
    EXPECT_EQ(Px(grey, 1, 1), 0x010203u);
    EXPECT_EQ(Px(grey, 0, 1), 0u);
    // Inverting a rectangle is refused for 24-bit images, and the pixels stay as they were.
    EXPECT_EQ(grey.InvertRect(R(0, 0, 1, 1)), -1);
    EXPECT_EQ(Px(grey, 0, 0), 0u);
    CABitmap eight;
    ASSERT_EQ(eight.Create(6, 2, 8), 0);
    eight.FillRect(R(-9, 0, -3, 1), 7);
    eight.FillRect(R(1, 0, 3, 0), 9);
    // Two rows of 8 bytes: six pixels and two padding bytes each. The first fill lies left of the
    // image and must leave no 7 anywhere.
    EXPECT_EQ(Bytes(eight), (std::vector<uint8_t>{0, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(CABitmapOps, InvertAndXor) {
    CABitmap a;
    ASSERT_EQ(a.Create(10, 3, 1), 0);  // stride 4: padding inverted too
    Scramble(a, 5);
    CABitmap inv;
    ASSERT_EQ(inv.InvertFrom(a), 0);
    for (int32_t i = 0; i < a.imageSize; ++i) EXPECT_EQ(inv.bits[i], static_cast<uint8_t>(~a.bits[i]));
    // Source and destination are the same object, so the pixels must survive whatever InvertFrom
    // does to set up its result. Inverting twice gives back a.
    ASSERT_EQ(inv.InvertFrom(inv), 0);  // in place
    EXPECT_EQ(Bytes(inv), Bytes(a));

    CABitmap copy(a), x;
    ASSERT_EQ(x.XorOf(a, copy), 0);
    EXPECT_EQ(Bytes(x), std::vector<uint8_t>(x.imageSize, 0));
    CABitmap ones;
    // Inverting the all-zero image gives 0xFF in every byte, padding too, so the XOR that follows
    // amounts to inverting a.
    ASSERT_EQ(ones.InvertFrom(x), 0);
    ASSERT_EQ(copy.XorOf(ones, copy), 0);  // this is b
    for (int32_t i = 0; i < a.imageSize; ++i) EXPECT_EQ(copy.bits[i], static_cast<uint8_t>(~a.bits[i]));
    CABitmap other;
    // Widths 10 and 11 both need a stride of 4 and 12 bytes in all, so the refusal has to come
    // from comparing the widths and not the memory sizes.
    ASSERT_EQ(other.Create(11, 3, 1), 0);
    const auto kept = Bytes(copy);
    EXPECT_EQ(copy.Xor(other), -1);
    EXPECT_EQ(Bytes(copy), kept);
}

TEST(CABitmapOps, GreyOfColour) {
    CABitmap c;
    ASSERT_EQ(c.Create(4, 2, 24), 0);
    c.SetRGB(0, 0, 255, 255, 255);
    c.SetRGB(1, 0, 0, 0, 0);
    c.SetRGB(2, 0, 255, 0, 0);
    c.SetRGB(3, 1, 0, 0, 255);
    CABitmap g;
    ASSERT_EQ(g.ToGray8All(c), 0);
    ASSERT_EQ(g.bitsPerPixel, 8);
    // White ends at 254, not 255. The shifts below discard the fraction in the same way: 19518 >>
    // 8 is 76 for full red and 7441 >> 8 is 29 for full blue.
    EXPECT_EQ(Px(g, 0, 0), 254u);
    EXPECT_EQ(Px(g, 1, 0), 0u);
    EXPECT_EQ(Px(g, 2, 0), 19518u >> 8);
    EXPECT_EQ(Px(g, 3, 1), 7441u >> 8);
    ASSERT_EQ(g.ToGray8(c, R(2, 0, 3, 1)), 0);
    EXPECT_EQ(g.width, 2);
    EXPECT_EQ(Px(g, 0, 0), 19518u >> 8);
    // Sources that are not colour give success with an emptied destination. In the first round g
    // still holds the 2 x 2 crop from above, so this also shows that an earlier image is dropped.
    for (int bpp : {1, 8}) {
        CABitmap s;
        ASSERT_EQ(s.Create(4, 2, bpp), 0);
        EXPECT_EQ(g.ToGray8All(s), 0);
        EXPECT_EQ(g.bits, nullptr);
        EXPECT_EQ(g.width, 0);
    }
}

TEST(CABitmapOps, ShiftsMoveOnePixel) {
    CABitmap b;
    ASSERT_EQ(b.Create(32, 1, 1), 0);
    const uint8_t row[4] = {0x80, 0x01, 0x00, 0x00};
    std::copy(row, row + 4, b.bits);
    ASSERT_EQ(b.ShiftLeft(), 0);
    // Pixel 0 falls off the left edge; pixel 15 moves to 14, which turns 0x01 into 0x02.
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0x00, 0x02, 0x00, 0x00}));
    ASSERT_EQ(b.ShiftUp(), 0);  // one row: cleared
    EXPECT_EQ(Bytes(b), std::vector<uint8_t>(4, 0));

    CABitmap src;
    ASSERT_EQ(src.Create(20, 4, 1), 0);
    Scramble(src, 9);
    struct Case {
        // The shifts are overloaded; this pointer type selects the form that reads from another
        // bitmap.
        int (CABitmap::*op)(const CABitmap&);
        int dx, dy;
    } cases[] = {{&CABitmap::ShiftLeft, -1, 0},     {&CABitmap::ShiftRight, 1, 0},
                 {&CABitmap::ShiftUp, 0, -1},       {&CABitmap::ShiftDown, 0, 1},
                 {&CABitmap::ShiftLeftUp, -1, -1},  {&CABitmap::ShiftLeftDown, -1, 1},
                 {&CABitmap::ShiftRightUp, 1, -1},  {&CABitmap::ShiftRightDown, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        CABitmap d;
        ASSERT_EQ((d.*c.op)(src), 0);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                // Looks back to where the pixel came from. With dx = -1, column 19 would come from
                // column 20, outside the image, so the edge that opens up must be empty.
                const int32_t sx = x - c.dx, sy = y - c.dy;
                const bool want = sx >= 0 && sx < 20 && sy >= 0 && sy < 4 && Px(src, sx, sy) != 0;
                EXPECT_EQ(Px(d, x, y) != 0, want) << x << "," << y;
            }
    }
}

TEST(CABitmapOps, FlipVerticalReversesRows) {
    // Height 5 has a middle row that must stay in place while 0 and 4, and 1 and 3, change places;
    // height 4 has none, and height 1 must come out unchanged.
    for (int32_t h : {0, 1, 4, 5}) {
        CABitmap b;
        if (h == 0) {
            b.FlipVertical();  // empty: nothing to do
            continue;
        }
        ASSERT_EQ(b.Create(700, h, 8), 0);  // rows longer than 512 bytes
        Scramble(b, 13);
        const CABitmap before(b);
        b.FlipVertical();
        for (int32_t y = 0; y < h; ++y)
            EXPECT_EQ(std::vector<uint8_t>(b.bits + y * b.stride, b.bits + (y + 1) * b.stride),
                      std::vector<uint8_t>(before.bits + (h - 1 - y) * b.stride, before.bits + (h - y) * b.stride));
    }
}

}  // namespace
