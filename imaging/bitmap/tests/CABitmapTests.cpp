// The bitmap class as a view on foreign pixels, bounds clipping and the
// row and box routines the labeller uses.
#include "imaging/bitmap/BitmapRoutines.h"
#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/CABitmapLabel.h"

#include <gtest/gtest.h>

#include "platform/base/GlobalMemory.h"

#include <algorithm>
#include <vector>

namespace {

// Fills bitmaps with known pixels, calls the class or the free routines on them, and compares the
// outcome with values worked out by hand or by a formula. Some bitmaps are views set up with
// Attach over a vector, which keeps the memory and must outlive the view; others get their own
// pixels from Create or Copy. GetInfo yields a descriptor of the same pixels, so a routine given
// the descriptor changes the bitmap itself. The tests share no state.
TEST(CABitmap, ViewDescribesAndReleasesNothing) {
    std::vector<uint8_t> pixels(4 * 3, 0xAB);
    CABitmap b;
    b.Attach(30, 3, 1, 4, pixels.data());
    CABitmapInfo d{};
    b.GetInfo(&d);
    EXPECT_EQ(d.bits, pixels.data());
    EXPECT_EQ(d.imageSize, 12);
    EXPECT_EQ(d.width, 30);
    EXPECT_EQ(d.bitsPerPixel, 1);
    b.Release();
    EXPECT_EQ(b.bits, nullptr);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(pixels[0], 0xAB);
}

// The corners are inclusive and clipped in place, so a width of 63 ends at column 62. A box
// starting past the right or bottom edge becomes all zeros, which reads the same as the one-pixel
// box at the origin.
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
    // Bit 0x20 is the third from the left, so byte 11 gives column 11 * 8 + 2 = 90.
    pixels[16 * 1 + 11] = 0x20;
    pixels[16 * 2 + 0] = 0x10;
    CABitmap b;
    b.Attach(100, 4, 1, 16, pixels.data());
    std::vector<uint16_t> flags(4, 0);
    // Flags accumulate: the ink at column 3 lies outside this first range and is found only by the
    // second call, which leaves row 1 marked.
    MarkInkRows(b, 0, flags.data(), 8, 95, 3);  // bytes 1..11
    EXPECT_EQ(flags, (std::vector<uint16_t>{0, 1, 0, 0}));
    MarkInkRows(b, 0, flags.data(), 0, 7, 3);
    EXPECT_EQ(flags, (std::vector<uint16_t>{0, 1, 1, 0}));

    // Components are numbered from 1, so entry 0 is a placeholder outside the count. The area is
    // in whole bytes per row: columns 5 to 20 give (20 - 5 + 8) / 8 = 2 bytes, times 3 rows makes
    // 6.
    const ComponentBox boxes[3] = {{}, {0, 0, 0, 0, 1, 0}, {5, 2, 20, 4, 2, 0}};
    EXPECT_EQ(LargestBoxArea(2, boxes), (20 - 5 + 8) / 8 * 3);
    EXPECT_EQ(LargestBoxArea(0, boxes), 0);
}

// Every depth turned both ways and by half, pixel by pixel against the
// turn's formula; 1-bit turns also over bounds inside one byte.
TEST(CABitmap, QuarterAndHalfTurns) {
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    struct Case {
        int32_t bpp, w, h;
        int32_t bounds[4];
    };
    const Case cases[] = {{1, 10, 3, {0, 0, 9, 2}},   {1, 37, 21, {0, 0, 36, 20}}, {1, 37, 21, {3, 2, 29, 19}},
                          {1, 20, 4, {2, 0, 5, 3}},   {8, 9, 5, {0, 0, 8, 4}},     {24, 6, 7, {1, 1, 4, 6}},
                          {4, 7, 3, {0, 0, 6, 2}},    {16, 5, 4, {0, 0, 4, 3}}};
    // Indexed by depth, hence 25 entries to reach 24 bits; it cuts the random value to what a
    // pixel of that depth can hold.
    const uint32_t masks[25] = {0, 1, 0, 0, 0xF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0xFFFF,
                                0, 0, 0, 0, 0, 0, 0, 0xFFFFFF};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits " << c.w << "x" << c.h);
        CABitmap src;
        ASSERT_EQ(src.Create(c.w, c.h, c.bpp), 0);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) src.SetPixel(x, y, next() & masks[c.bpp]);
        const auto before = std::vector<uint8_t>(src.bits, src.bits + src.imageSize);
        const int32_t x1 = c.bounds[0], y1 = c.bounds[1], x2 = c.bounds[2], y2 = c.bounds[3];
        CABitmap acw, cw, half;
        ABRect r;
        r.Set(c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3]);
        ASSERT_EQ(acw.Rotate90(src, r), 0);
        ASSERT_EQ(cw.RotateQuarterClockwise(src, c.bounds), 0);
        ASSERT_EQ(half.RotateHalfTurn(src, c.bounds), 0);
        EXPECT_EQ(std::vector<uint8_t>(src.bits, src.bits + src.imageSize), before);
        ASSERT_EQ(cw.width, y2 - y1 + 1);
        ASSERT_EQ(cw.height, x2 - x1 + 1);
        ASSERT_EQ(half.width, x2 - x1 + 1);
        int32_t wrong = 0;
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x) {
                uint32_t v = 0, a = 0, b = 0, h = 0;
                src.GetPixel(x, y, &v);
                // Example with 10 x 3 and full bounds: source (9, 2) is found at (2, 0) in the
                // anticlockwise turn, at (0, 9) in the clockwise one and at (0, 0) after the half
                // turn.
                acw.GetPixel(y - y1, x2 - x, &a);
                cw.GetPixel(y2 - y, x - x1, &b);
                half.GetPixel(x2 - x, y2 - y, &h);
                // At 1 bit GetPixel returns the masked byte, so a black pixel reads differently in
                // another column and only zero against nonzero can be compared. Deeper pixels must
                // match exactly.
                wrong += (v != 0) != (a != 0) || (v != 0) != (b != 0) || (v != 0) != (h != 0);
                if (c.bpp > 1) wrong += v != a || v != b || v != h;
            }
        EXPECT_EQ(wrong, 0);
        if (c.bpp == 1) {
            // The bits beyond the width stay clear in every row.
            const int32_t used = half.width % 8;
            // A width of 27 uses 3 bits of byte 3, leaving mask 0x1F to check. With a multiple of
            // 8 there is no part-filled byte, and the index could point past the row, so the loop
            // is skipped.
            for (int32_t y = 0; y < half.height && used; ++y)
                EXPECT_EQ(half.bits[y * half.stride + half.width / 8] & (0xFF >> used), 0);
        }
    }
    // The 10 x 3 corners of the clockwise turn.
    CABitmap small, turned;
    ASSERT_EQ(small.Create(10, 3, 1), 0);
    small.SetPixel(0, 0, 1);
    small.SetPixel(9, 2, 1);
    ASSERT_EQ(turned.RotateQuarterClockwise(small), 0);
    uint32_t v = 0;
    turned.GetPixel(2, 0, &v);
    EXPECT_NE(v, 0u);
    turned.GetPixel(0, 9, &v);
    EXPECT_NE(v, 0u);
    // Depths the class does not hold.
    CABitmap odd, dst;
    std::vector<uint8_t> px(16);
    odd.Attach(4, 4, 2, 4, px.data());
    EXPECT_EQ(dst.RotateHalfTurn(odd), -1);
    EXPECT_EQ(dst.RotateQuarterClockwise(odd), -1);
}

TEST(CABitmap, ReduceByOr) {
    // 19 x 5: ink at (0, 0), (17, 4) and (9, 2).
    CABitmap src;
    ASSERT_EQ(src.Create(19, 5, 1), 0);
    src.SetPixel(0, 0, 1);
    src.SetPixel(17, 4, 1);
    src.SetPixel(9, 2, 1);
    for (int32_t f : {2, 4, 8}) {
        SCOPED_TRACE(f);
        CABitmap r;
        ASSERT_EQ(r.Reduce(src, f, 1), 0);
        EXPECT_EQ(r.width, (19 + f - 1) / f);
        EXPECT_EQ(r.height, (5 + f - 1) / f);
        int32_t ink = 0;
        for (int32_t y = 0; y < r.height; ++y)
            for (int32_t x = 0; x < r.width; ++x) {
                uint32_t v = 0;
                r.GetPixel(x, y, &v);
                // Integer division names the block each pixel falls in. At factor 8 the 19 x 5
                // image shrinks to 3 x 1 and the three pixels land in columns 0, 2 and 1.
                const bool expect = (x == 0 && y == 0) || (x == 17 / f && y == 4 / f) || (x == 9 / f && y == 2 / f);
                EXPECT_EQ(v != 0, expect) << x << "," << y;
                ink += v != 0;
            }
    }
    CABitmap r;
    EXPECT_EQ(r.Reduce(src, 3, 1), -1);
}

TEST(BitmapRoutines, TextBoxesProfilesAndMedian) {
    // size 10: both sides over 13, or one side over 30, is dropped; a box
    // inside a kept box is dropped, of two equal ones the later.
    ComponentBox boxes[] = {{},
                        {0, 0, 13, 13, 1, 0},   // 14 x 14: dropped
                        {0, 0, 12, 30, 2, 0},   // 13 x 31: dropped
                        {20, 0, 29, 9, 3, 0},   // kept
                        {22, 2, 25, 5, 4, 0},   // inside 3
                        {40, 0, 42, 29, 5, 0},  // 3 x 30: kept
                        {40, 0, 42, 29, 6, 0}}; // equal to 5
    // A dropped box stays in the array marked by label 0, which the coverage routines below then
    // skip: column 41 counts 30 rows from box 5, not 60 with its twin.
    FilterTextBoxes(10, boxes, 6);
    std::vector<int32_t> kept;
    for (int32_t i = 1; i <= 6; ++i) kept.push_back(boxes[i].label);
    EXPECT_EQ(kept, (std::vector<int32_t>{0, 0, 3, 0, 5, 0}));

    std::vector<uint16_t> columns(50), rows(30);
    AddColumnCoverage(6, boxes, columns.data());
    AddRowCoverage(6, boxes, rows.data());
    EXPECT_EQ(columns[20], 10);
    EXPECT_EQ(columns[41], 30);
    EXPECT_EQ(columns[30], 0);
    EXPECT_EQ(rows[5], 10 + 3);
    EXPECT_EQ(rows[20], 3);

    // Columns 0..49 in segments of 4: gaps in every segment but the ones
    // covering 20..29 and 40..42; rows 0..29: no gap anywhere.
    const int32_t window[4] = {0, 0, 50, 30};
    // The answer tells which profile has the gaps: 2 when it is the first one passed, 1 when it is
    // the second, and 0 for an empty window.
    EXPECT_EQ(CompareProfileGaps(window, columns.data(), rows.data(), 2), 2);
    const int32_t swapped[4] = {0, 0, 30, 50};
    EXPECT_EQ(CompareProfileGaps(swapped, rows.data(), columns.data(), 2), 1);
    const int32_t none[4] = {0, 0, 0, 0};
    EXPECT_EQ(CompareProfileGaps(none, columns.data(), rows.data(), 2), 0);

    std::vector<uint16_t> p = {5, 1, 9, 3, 3, 7};
    // Each output is the median of a value and the two after it, such as 1, 9, 3 giving 3 at index
    // 1. The last two places have no full triple and become 0.
    MedianOf3Filter(p.data(), 6);
    EXPECT_EQ(p, (std::vector<uint16_t>{5, 3, 3, 3, 0, 0}));
}

TEST(CABitmap, CopyXorAndShift) {
    CABitmap a, b;
    ASSERT_EQ(a.Create(16, 3, 1), 0);
    a.SetPixel(3, 0, 1);
    a.SetPixel(15, 2, 1);
    ASSERT_EQ(b.Copy(a), 0);
    EXPECT_NE(b.bits, a.bits);
    EXPECT_EQ(b.Xor(a), 0);
    EXPECT_EQ(std::vector<uint8_t>(b.bits, b.bits + b.imageSize), std::vector<uint8_t>(b.imageSize, 0));
    CABitmap c;
    ASSERT_EQ(c.Create(16, 4, 1), 0);
    EXPECT_EQ(c.Xor(a), -1);
    CABitmapInfo d{};
    a.GetInfo(&d);
    // The descriptor refers to the bitmap's own pixels, so the shift shows there: row 2 moves to
    // row 1, and the empty row 1 replaces the ink of row 0.
    ShiftUpOneRow(d);
    uint32_t v = 0;
    a.GetPixel(15, 1, &v);
    EXPECT_NE(v, 0u);
    a.GetPixel(3, 0, &v);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(a.GetPixel(16, 0, &v), -1);
    int32_t rect[4] = {-4, 1, 30, 10};
    // This form is position and size: 30 columns from -4 reach to 25 and are cut to 0 to 15, so
    // the width becomes 16; 10 rows from row 1 become 2.
    a.ClipXYWH(rect);
    EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{0, 1, 16, 2}));
}

TEST(CABitmap, CreateGivesTheRowLengthOfTheDepth) {
    struct Case {
        int32_t width, height, depth, stride;
        int result;
        int32_t wantStride, wantSize;
    };
    // Rows are padded to a multiple of four bytes: 3 pixels of 16 bits need 6 bytes and get 8. A
    // failed Create leaves stride, size and ownership at zero.
    const Case cases[] = {
        {10, 3, 1, 0, 0, 4, 12}, {10, 3, 24, 0, 0, 32, 96}, {9, 2, 4, 0, 0, 8, 16}, {3, 1, 16, 0, 0, 8, 8},
        {10, 3, 8, 20, 0, 20, 60},  // a wider stride of the caller's
        {10, 3, 12, 0, -1, 0, 0},   {0, 3, 8, 0, -1, 0, 0},   {10, 0, 8, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.depth);
        CABitmap b;
        ASSERT_EQ(b.Create(4, 4, 8), 0);  // earlier content goes either way
        b.xDpi = 300;
        b.xPelsPerMeter = 11811;
        EXPECT_EQ(b.Create(c.width, c.height, c.depth, c.stride), c.result);
        EXPECT_EQ(b.stride, c.wantStride);
        EXPECT_EQ(b.imageSize, c.wantSize);
        EXPECT_EQ(b.owned, c.result == 0 ? 1 : 0);
        EXPECT_EQ(b.xDpi, 0);
        EXPECT_EQ(b.GetXPelsPerMeter(), 0);
        if (c.result == 0) {
            EXPECT_EQ(std::vector<uint8_t>(b.bits, b.bits + b.imageSize), std::vector<uint8_t>(b.imageSize, 0));
        }
    }
}

TEST(CABitmap, PixelsOfEveryDepth) {
    uint32_t v = 0;
    CABitmap one;
    ASSERT_EQ(one.Create(16, 1, 1), 0);
    one.bits[0] = 0x40;
    ASSERT_EQ(one.GetPixel(1, 0, &v), 0);
    EXPECT_EQ(v, 64u);  // the masked byte, not 1
    one.GetPixel(0, 0, &v);
    EXPECT_EQ(v, 0u);

    CABitmap four;
    ASSERT_EQ(four.Create(8, 1, 4), 0);
    // Byte 1 holds pixels 2 and 3, the even one in the high nibble; a write must keep the
    // neighbour's nibble and drop the value's bits above the low four.
    four.bits[1] = 0xAB;
    four.SetPixel(3, 0, 0x1F);  // odd x: the low nibble
    EXPECT_EQ(four.bits[1], 0xAF);
    four.SetPixel(2, 0, 0x5);
    EXPECT_EQ(four.bits[1], 0x5F);
    four.GetPixel(2, 0, &v);
    EXPECT_EQ(v, 5u);

    CABitmap colour;
    ASSERT_EQ(colour.Create(4, 2, 24), 0);
    // Bytes are stored blue, green, red, and GetPixel puts the first in the highest place: 10, 20,
    // 30 reads as 0x0A141E, blue on top.
    colour.bits[3] = 10;
    colour.bits[4] = 20;
    colour.bits[5] = 30;
    colour.GetPixel(1, 0, &v);
    EXPECT_EQ(v, 10u * 65536 + 20 * 256 + 30);
    uint8_t r = 0, g = 0, b = 0;
    ASSERT_EQ(colour.GetRGB(1, 0, &r, &g, &b), 0);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{30, 20, 10}));
    EXPECT_EQ(colour.GetRGB(4, 0, &r, &g, &b), -1);
    colour.SetRGB(0, 1, 1, 2, 3);
    colour.SetRGB(-1, 1, 9, 9, 9);  // outside: nothing
    EXPECT_EQ(std::vector<uint8_t>(colour.bits + colour.stride, colour.bits + colour.stride + 3),
              (std::vector<uint8_t>{3, 2, 1}));

    CABitmap grey;
    ASSERT_EQ(grey.Create(4, 4, 8), 0);
    grey.SetPixelRounded(1.5, 2.49, 0x1C8);  // (2, 2); the low 8 bits
    grey.SetPixelRounded(3.6, 0, 7);         // column 4 lies outside
    grey.GetPixel(2, 2, &v);
    EXPECT_EQ(v, 0xC8u);
    // All bytes but one are still 0, so the write to column 4 did not spill into the next row.
    EXPECT_EQ(std::count(grey.bits, grey.bits + grey.imageSize, 0), grey.imageSize - 1);

    CABitmap labels;
    ASSERT_EQ(labels.Create(2, 1, 16), 0);
    // Sixteen-bit pixels lie low byte first.
    labels.SetPixel(1, 0, 0xBEEF);
    EXPECT_EQ(labels.bits[2], 0xEF);
    EXPECT_EQ(labels.bits[3], 0xBE);
}

TEST(CABitmap, CopiesOwnTheirPixelsAndDetachHandsThemOver) {
    CABitmap a;
    ASSERT_EQ(a.Create(8, 2, 8), 0);
    a.SetPixel(7, 1, 99);
    a.xDpi = 200;
    CABitmap b(a);
    EXPECT_NE(b.bits, a.bits);
    EXPECT_EQ(b.xDpi, 0);  // not copied
    uint32_t v = 0;
    b.GetPixel(7, 1, &v);
    EXPECT_EQ(v, 99u);
    CABitmap c;
    c = a;
    // Self-assignment must not free the pixels it is about to copy.
    c = c;  // itself: unchanged
    c.GetPixel(7, 1, &v);
    EXPECT_EQ(v, 99u);
    // Detached pixels stay the caller's after the bitmap goes.
    void* handle = nullptr;
    uint8_t* bits = nullptr;
    {
        CABitmap d(a);
        bits = d.bits;
        // Detach gives up ownership but keeps the bits pointer, so the destructor leaves the
        // memory alone and the caller has to unlock and then free the handle.
        handle = d.Detach();
        EXPECT_EQ(d.owned, 0);
        EXPECT_EQ(d.bits, bits);
    }
    EXPECT_EQ(bits[15], 99);
    plat::GlobalUnlock(handle);
    plat::GlobalFree(handle);
}

TEST(CABitmap, InclusiveAndSizedRectanglesAreClipped) {
    CABitmap b;
    ASSERT_EQ(b.Create(50, 40, 8), 0);
    struct Case {
        ABRect in, out;
    };
    const Case rects[] = {
        {{-5, -5, 100, 100}, {0, 0, 49, 39}},
        {{60, 0, 70, 10}, {0, 0, 0, 0}},
        {{10, 45, 20, 50}, {0, 0, 0, 0}},
        {{-9, -9, -3, -2}, {0, 0, -3, -2}},  // wholly left and above: kept inverted
        {{3, 4, 5, 6}, {3, 4, 5, 6}},
    };
    for (const Case& c : rects) {
        ABRect out;
        b.GetClippedRect(&out, c.in);
        EXPECT_EQ((std::vector<int32_t>{out.left, out.top, out.right, out.bottom}),
                  (std::vector<int32_t>{c.out.left, c.out.top, c.out.right, c.out.bottom}));
    }
    ABRect r;
    r.Set(2, 3, 11, 5);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_EQ(r.Height(), 3);
    const int32_t xywh[4] = {45, -5, 10, 10};
    int32_t out[4] = {};
    // Columns 45 to 54 are cut at 49 and rows -5 to 4 start at 0, which leaves 5 x 5.
    b.GetClippedXYWH(out, xywh);
    EXPECT_EQ(std::vector<int32_t>(out, out + 4), (std::vector<int32_t>{45, 0, 5, 5}));
}

}  // namespace
