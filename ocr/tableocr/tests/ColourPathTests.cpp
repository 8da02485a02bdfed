// The colour table path: grey conversion, the line-following binarisation,
// segment detection and verification, chaining and grouping, the grey-page
// dotted lines, the preparation of each table's lines, the cells, and the
// whole path on drawn colour, grey and 1-bit bitmaps.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/colour/ColorCells.h"
#include "ocr/tableocr/colour/ColorEntry.h"
#include "ocr/tableocr/colour/GreyDotted.h"
#include "ocr/tableocr/colour/LineBinarize.h"
#include "ocr/tableocr/colour/LineSegments.h"
#include "ocr/tableocr/colour/SegmentChains.h"
#include "ocr/tableocr/gen1/TableDriver.h"
#include "ocr/tableocr/gen1/TableWork.h"
#include "ocr/tableocr/tests/TablePages.h"
#include "platform/base/Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using tabletest::Bitmap;
using tabletest::DrawnLine;
using tabletest::DrawnTable;
using tabletest::Grid;
using tabletest::TableSpec;

// A bitmap as the colour entry takes it: the header and its colour table,
// then the rows (stored top row first; the path keeps the stored order).
struct Dib {
    std::vector<uint8_t> head;
    std::vector<uint8_t> bits;
    // Bytes from one stored row to the next, padding included. Pixel addresses in bits are built
    // from this value, not from the width.
    int stride = 0;
};

// Palette entries are given as red, green, blue and stored in the bitmap order of blue, green,
// red, with the fourth byte left 0 by the resize. The pixel bytes start at 0, which in a palette
// bitmap means index 0. used goes into biClrUsed; 0 there stands for the full colour table of the
// depth, so a shorter table has to be declared, as the 4-bit test does with 3.
Dib MakeDib(int w, int h, int bpp, const std::vector<std::array<uint8_t, 3>>& palette = {}, int used = 0) {
    Dib d;
    plat::BITMAPINFOHEADER hd{};
    hd.biSize = sizeof(hd);
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = static_cast<uint16_t>(bpp);
    hd.biClrUsed = static_cast<uint32_t>(used);
    d.head.resize(sizeof(hd) + 4 * palette.size());
    std::memcpy(d.head.data(), &hd, sizeof(hd));
    for (size_t i = 0; i < palette.size(); ++i) {
        d.head[sizeof(hd) + 4 * i] = palette[i][2];  // blue, green, red
        d.head[sizeof(hd) + 4 * i + 1] = palette[i][1];
        d.head[sizeof(hd) + 4 * i + 2] = palette[i][0];
    }
    // Bitmap rows are padded to whole 32-bit words. Twelve pixels of 1 bit give (12 + 31) / 32 * 4
    // = 4 bytes, and five pixels of 24 bits give (120 + 31) / 32 * 4 = 16 bytes for 15 bytes of
    // colour.
    d.stride = (w * bpp + 31) / 32 * 4;
    d.bits.assign(static_cast<size_t>(d.stride) * h, 0);
    return d;
}

// Works on a 24-bit Dib and checks no range: x and y must lie inside the page given to MakeDib.
// The colour comes in as red, green, blue and is written back to front.
void Put24(Dib& d, int x, int y, std::array<uint8_t, 3> rgb) {
    uint8_t* p = d.bits.data() + static_cast<size_t>(d.stride) * y + 3 * x;
    p[0] = rgb[2], p[1] = rgb[1], p[2] = rgb[0];
}

// A tinted band behind the drawing: a row band of the table filled with a
// flat colour (a white-background form with a coloured header).
struct Tint {
    // Both corners belong to the band: Colour compares with >= and <=.
    int x0, y0, x1, y1;
    std::array<uint8_t, 3> rgb;
};

// The drawn page in colour: ink pixels in the ink colour over the paper and
// the tinted bands.
Dib Colour(const Bitmap& page, std::array<uint8_t, 3> ink, std::array<uint8_t, 3> paper,
           const std::vector<Tint>& tints = {}) {
    Dib d = MakeDib(page.w, page.h, 24);
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x) {
            std::array<uint8_t, 3> c = paper;
            // The loop runs on after a match, so where bands overlap the last one in the list
            // gives the colour.
            for (const Tint& t : tints)
                if (x >= t.x0 && x <= t.x1 && y >= t.y0 && y <= t.y1) c = t.rgb;
            // Ink is chosen over paper and tint alike, so a ruled line stays whole where a band
            // runs across it.
            Put24(d, x, y, page.Get(x, y) ? ink : c);
        }
    return d;
}

// The drawn page as an 8-bit grey bitmap.
Dib Grey8(const Bitmap& page, uint8_t ink, uint8_t paper) {
    std::vector<std::array<uint8_t, 3>> palette(256);
    // Entry i holds the grey level i, so the ink and paper values stored as pixel indexes are also
    // the grey levels that the palette lookup gives.
    for (int i = 0; i < 256; ++i) palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    Dib d = MakeDib(page.w, page.h, 8, palette);
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x) d.bits[static_cast<size_t>(d.stride) * y + x] = page.Get(x, y) ? ink : paper;
    return d;
}

// The drawn page as a 1-bit bitmap with a (white, black) colour table.
Dib Mono(const Bitmap& page) {
    // A set bit of the page picks entry 1, black, so ink stays dark after the lookup. The order is
    // the reverse of the colour table in the 1-bit grey test, where a set bit is white.
    Dib d = MakeDib(page.w, page.h, 1, {{255, 255, 255}, {0, 0, 0}});
    // Rows are copied one at a time because the two strides may differ: the Dib pads to 4 bytes.
    // The copy needs page.stride to be no larger than d.stride.
    for (int y = 0; y < page.h; ++y) std::memcpy(d.bits.data() + static_cast<size_t>(d.stride) * y, page.Row(y), page.stride);
    return d;
}

// ---------------------------------------------------------------------------
// Grey conversion.

TEST(ColourGrey, OneBitPageGivesBlackAndWhiteOnly) {
    // The width of 12 ends in the middle of the second byte, so the test also shows that the four
    // unused bits of a row do not spill into the next one: row 1 has to begin at grey[12].
    Dib d = MakeDib(12, 2, 1, {{0, 0, 0}, {255, 255, 255}});
    d.bits[0] = 0xA5;  // row 0: 1010 0101 then 0000
    d.bits[static_cast<size_t>(d.stride)] = 0xFF;
    d.bits[static_cast<size_t>(d.stride) + 1] = 0xF0;
    // The output is packed, 12 x 2 values without row padding. The filler 7 is neither black nor
    // white, so a pixel left unwritten fails the comparison.
    std::vector<uint8_t> grey(24, 7);
    dib_to_grey(d.head.data(), d.bits.data(), grey.data(), 1);
    const uint8_t row0[12] = {255, 0, 255, 0, 0, 255, 0, 255, 0, 0, 0, 0};
    for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(grey[x], row0[x]) << x;
        EXPECT_EQ(grey[12 + x], 255) << x;
    }
}

TEST(ColourGrey, FourBitPageMapsUndeclaredColoursToWhite) {
    // The header has room for just the three declared entries, so indexes 3 to 15 must be answered
    // with white without reading a colour behind the table.
    Dib d = MakeDib(16, 1, 4, {{0, 0, 0}, {100, 100, 100}, {200, 0, 0}}, 3);
    // The pixels run through the indexes 0 to 15 in order, the left pixel in the high half of the
    // byte: i = 1 gives 0x23, which is index 2 and then index 3.
    for (int i = 0; i < 8; ++i) d.bits[i] = static_cast<uint8_t>((2 * i) << 4 | (2 * i + 1));
    std::vector<uint8_t> grey(16, 7);
    dib_to_grey(d.head.data(), d.bits.data(), grey.data(), 1);
    EXPECT_EQ(grey[0], 0);
    EXPECT_EQ(grey[1], 100);
    // The weights are in 1024ths and 512 rounds to the nearest value: 61200 + 512 = 61712, shifted
    // right by 10, gives 60.
    EXPECT_EQ(grey[2], (306 * 200 + 512) >> 10);  // the red weight
    for (int x = 3; x < 16; ++x) EXPECT_EQ(grey[x], 255) << x;
}

TEST(ColourGrey, StepTwoTakesEverySecondRowAndPixel) {
    // A 5 x 3 page at step 2 gives 3 x 2 values, both sizes rounded up. Pixel (x, y) holds 10 *
    // (5y + x), so row 0 yields 0, 20, 40 and row 2 yields 100, 120, 140. The eight-value buffer
    // leaves two places behind the output in which an overrun would show.
    Dib d = MakeDib(5, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t v = static_cast<uint8_t>(10 * (5 * y + x));
            Put24(d, x, y, {v, v, v});
        }
    std::vector<uint8_t> grey(8, 7);
    dib_to_grey(d.head.data(), d.bits.data(), grey.data(), 2);
    const uint8_t want[6] = {0, 20, 40, 100, 120, 140};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(grey[i], want[i]) << i;
    EXPECT_EQ(grey[6], 7);  // 3 x 2 values, nothing beyond
}

// The pixels are all ones while the output starts at 0, so a conversion of these depths would
// show. A caller has to fill the output itself before relying on it for 16 or 32 bits, since the
// function leaves it as it was.
TEST(ColourGrey, SixteenAndThirtyTwoBitPagesAreLeftUnwritten) {
    for (int bpp : {16, 32}) {
        Dib d = MakeDib(4, 2, bpp);
        std::fill(d.bits.begin(), d.bits.end(), 0xFF);
        std::vector<uint8_t> grey(8, 0);
        dib_to_grey(d.head.data(), d.bits.data(), grey.data(), 1);
        for (uint8_t g : grey) EXPECT_EQ(g, 0) << bpp;
    }
}

// ---------------------------------------------------------------------------
// The line-following binarisation.

TEST(ColourBinarize, BlackAndWhiteWindows) {
    // The window's corners are inclusive, so 0 to 4 covers the whole 5 x 5 page, and (2, 2) is
    // index 12. Both flat pages have a deviation of 0, so a comparison with the mean alone could
    // not tell them apart: the Niblack test still takes black and leaves white, while the contrast
    // test takes neither, as there is no brighter background.
    const GreyWindow w{0, 0, 4, 4};
    std::vector<uint8_t> black(25, 0), white(25, 255);
    EXPECT_EQ(niblack_pixel_test(black.data(), 5, 5, w, -0.3f, 2, 2), 1);
    EXPECT_EQ(contrast_pixel_test(black.data(), 5, 5, w, -0.3f, 2, 2), 0);
    EXPECT_EQ(niblack_pixel_test(white.data(), 5, 5, w, -0.3f, 2, 2), 0);
    EXPECT_EQ(contrast_pixel_test(white.data(), 5, 5, w, -0.3f, 2, 2), 0);
    std::vector<uint8_t> field(25, 128);
    // One pixel of 100 among twenty-four of 128 gives a mean of 126.9 and a deviation of 5.5. With
    // k = -0.3 Niblack's threshold is about 125.2, well above the pixel.
    field[12] = 100;
    EXPECT_EQ(niblack_pixel_test(field.data(), 5, 5, w, -0.3f, 2, 2), 1);
}

TEST(ColourBinarize, ContrastNeedsABrighterBackground) {
    const GreyWindow w{0, 0, 4, 4};
    // Ten pixels of 100, fourteen of the background, the tested one between.
    std::vector<uint8_t> dull(25, 120), clear(25, 150);
    // Indexes 0 to 9 become the dark part. The tested pixel, index 12, stays outside it, so its
    // value can be changed without altering the ten dark ones.
    for (int i = 0; i < 10; ++i) dull[i] = clear[i] = 100;
    dull[12] = 115;   // at or above the first threshold (108); background 119 against 100
    clear[12] = 140;  // above the first threshold (122); background 149 against 100
    // Here the background is 119 - 100 = 19 levels brighter than the dark part and the pixel is
    // refused; below, 149 - 100 = 49 is enough. The test fixes the needed difference only as lying
    // between these two.
    EXPECT_EQ(contrast_pixel_test(dull.data(), 5, 5, w, -0.3f, 2, 2), 0);
    // The second threshold of the background alone (148) takes the pixel.
    EXPECT_EQ(contrast_pixel_test(clear.data(), 5, 5, w, -0.3f, 2, 2), 1);
    // At 149 the pixel is itself part of the background: the fifteen bright values now average
    // 149.9 with almost no spread, so it no longer stands out and is refused.
    clear[12] = 149;
    EXPECT_EQ(contrast_pixel_test(clear.data(), 5, 5, w, -0.3f, 2, 2), 0);
}

// Packed bits have the leftmost pixel in the highest bit and (width + 7) / 8 bytes a row. There is
// no padding to 4 bytes, unlike in a Dib, so the two layouts cannot be exchanged.
bool Bit(const std::vector<uint8_t>& bits, int width, int x, int y) {
    return (bits[static_cast<size_t>((width + 7) / 8) * y + (x >> 3)] >> (7 - (x & 7))) & 1;
}

// The misses are counted over the whole run and not in a row: the white gaps at 10, 15, 20 and 25
// have black between them, and still the fourth one ends the run with 0. Bits set before the stop
// remain set, so a result of 0 does not mean an untouched row.
TEST(ColourBinarize, ARunTakesThreeMissesAndStopsAtTheFourth) {
    const int W = 40, H = 9;
    for (int gaps : {3, 4}) {
        std::vector<uint8_t> grey(W * H, 255), bits((W + 7) / 8 * H, 0);
        for (int x = 0; x < W; ++x) grey[4 * W + x] = 0;
        for (int g = 0; g < gaps; ++g) grey[4 * W + 10 + 5 * g] = 255;
        // The arguments after the size are the first and last column, the row, the window size 5
        // and the miss that ends the run. Row 4 of 9 leaves room for the 5 x 5 window above and
        // below.
        const int rc = run_test_right(grey.data(), W, H, 0, W - 1, 4, 5, 4, -0.3f, bits.data());
        if (gaps == 3) {
            EXPECT_EQ(rc, 1);
            for (int x = 0; x < W; ++x) EXPECT_EQ(Bit(bits, W, x, 4), grey[4 * W + x] == 0) << x;
        } else {
            EXPECT_EQ(rc, 0);
            for (int x = 0; x < 25; ++x) EXPECT_EQ(Bit(bits, W, x, 4), grey[4 * W + x] == 0) << x;
            for (int x = 26; x < W; ++x) EXPECT_FALSE(Bit(bits, W, x, 4)) << x;
        }
    }
    // The same along a column, upwards.
    std::vector<uint8_t> grey(H * W, 255), bits((H + 7) / 8 * W, 0);
    for (int y = 0; y < W; ++y) grey[y * H + 4] = 0;
    // An upward run is given its lower end first, here W - 1 and then 0. PlainRun takes its start
    // and end in the same order when the step is -1.
    EXPECT_EQ(run_test_up(grey.data(), H, W, 4, W - 1, 0, 5, 4, -0.3f, bits.data()), 1);
    for (int y = 0; y < W; ++y) EXPECT_TRUE(Bit(bits, H, 4, y)) << y;
}

// Six columns are fewer than a block, yet the page must still be worked on. The test asks for some
// bits and for none outside the dark row 12; it does not ask for all six pixels of that row.
TEST(ColourBinarize, PagesNarrowerThanABlock) {
    const int W = 6, H = 30;
    std::vector<uint8_t> grey(W * H, 250), bits((W + 7) / 8 * H, 0);
    for (int x = 0; x < W; ++x) grey[12 * W + x] = 20;
    ASSERT_EQ(binarize_along_lines(grey.data(), W, H, 5, -0.3f, bits.data()), 1);
    int set = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            set += Bit(bits, W, x, y);
            EXPECT_TRUE(!Bit(bits, W, x, y) || y == 12) << x << " " << y;
        }
    EXPECT_GT(set, 0);
}

// Grey pages for comparing the binarisers with the plain pixel tests: noise
// over the full range, and drawn ones (a light, uneven background with dark
// rules, a faint rule, an all-black and an all-white patch) so that every
// branch of the tests is met.
std::vector<uint8_t> GreyPage(int W, int H, unsigned seed, bool drawn) {
    // The same seed gives the same page with any standard library: the generator's sequence is
    // fixed by the standard, and the values are taken by masks and remainders, not by a
    // distribution, whose results may differ.
    std::mt19937 rng(seed);
    std::vector<uint8_t> g(static_cast<size_t>(W) * H);
    if (!drawn) {
        for (uint8_t& v : g) v = static_cast<uint8_t>(rng() & 255);
        return g;
    }
    for (uint8_t& v : g) v = static_cast<uint8_t>(200 + rng() % 56);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t& v = g[static_cast<size_t>(W) * y + x];
            // The steps overwrite one another, so their order decides the crossings: the faint
            // rule of 100 to 124 cuts through the dark columns, and the patches cover both. On a 5
            // x 5 page the white patch, drawn last, fills rows 2 to 4 and leaves black in rows 0
            // and 1 from column 2 on.
            if (y % 11 == 3 || x % 9 == 0) v = static_cast<uint8_t>(rng() % 80);
            if (y % 13 == 7) v = static_cast<uint8_t>(100 + rng() % 25);
            if (x >= W / 2 && x < W / 2 + 6 && y < 6) v = 0;
            if (x < 6 && y >= H / 2 && y < H / 2 + 6) v = 255;
        }
    return g;
}

// The plain form of a run: the pixel test on the window around each pixel.
int PlainRun(const uint8_t* grey, int W, int H, bool horizontal, int fixed, int first, int last, int step, int misses,
             float k, std::vector<uint8_t>& bits) {
    for (int p = first; step > 0 ? p <= last : p >= last; p += step) {
        const int x = horizontal ? p : fixed, y = horizontal ? fixed : p;
        // A bit that is already set is passed without a test and without costing a miss. The
        // result of a run thus depends on the runs before it, and the comparison must make both
        // sets of runs in the same order.
        if (Bit(bits, W, x, y)) continue;
        // The window is centred on the pixel and may reach outside the page near an edge; the
        // pixel test has to cut it to the page. At (0, 0) it runs from -2 to 2.
        if (niblack_pixel_test(grey, W, H, GreyWindow{x - 2, y - 2, x + 2, y + 2}, k, x, y)) {
            bits[static_cast<size_t>((W + 7) / 8) * y + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
            continue;
        }
        // With misses = 4 the count goes 3, 2, 1 and then 0, so three failing pixels are borne and
        // the fourth returns. That pixel's bit stays clear.
        if (--misses <= 0) return 0;
    }
    return 1;
}

TEST(ColourBinarize, RunsAndBoxesMatchThePlainPixelTests) {
    // The sizes include a page as large as the window, one lower than it (6 x 4), widths that end
    // inside a byte, and 64, which fills its bytes exactly.
    const std::array<std::array<int, 2>, 6> sizes{{{5, 5}, {6, 4}, {7, 9}, {13, 6}, {37, 23}, {64, 17}}};
    unsigned seed = 1;
    for (const auto& [W, H] : sizes)
        for (bool drawn : {false, true})
            for (float k : {-0.3f, 0.0f, 0.3f}) {
                const std::vector<uint8_t> grey = GreyPage(W, H, seed++, drawn);
                const size_t bytes = static_cast<size_t>((W + 7) / 8) * H;
                const auto where = [&] {
                    return ::testing::Message() << W << "x" << H << " drawn " << drawn << " k " << k;
                };
                // Every pixel by rows rightwards and by columns upwards, with
                // misses enough for none to stop a run.
                std::vector<uint8_t> rows(bytes, 0), columns(bytes, 0), plain(bytes, 0);
                // No row or column has W * H + 1 pixels, so the allowance cannot run out: the
                // return is 1 and the whole page gets tested. Rows and columns can then be
                // compared with one and the same plain result.
                for (int y = 0; y < H; ++y) ASSERT_EQ(run_test_right(grey.data(), W, H, 0, W - 1, y, 5, W * H + 1, k, rows.data()), 1);
                for (int x = 0; x < W; ++x) ASSERT_EQ(run_test_up(grey.data(), W, H, x, H - 1, 0, 5, W * H + 1, k, columns.data()), 1);
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                        if (niblack_pixel_test(grey.data(), W, H, GreyWindow{x - 2, y - 2, x + 2, y + 2}, k, x, y))
                            plain[static_cast<size_t>((W + 7) / 8) * y + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
                // The whole vectors are compared, unused bits at the row ends included, so a run
                // may not set bits past column W - 1.
                EXPECT_EQ(rows, plain) << where();
                EXPECT_EQ(columns, plain) << where();
                // Short runs with 4 misses in all four directions stop where
                // the plain runs stop and leave the same bits.
                std::vector<uint8_t> fast(bytes, 0);
                // plain still holds the full-page result and must be cleared, or PlainRun would
                // find its bits set and count no misses.
                plain.assign(bytes, 0);
                for (int y = 0; y < H; ++y)
                    for (int x0 = 0; x0 < W; x0 += 7) {
                        const int x1 = std::min(W - 1, x0 + 9);
                        EXPECT_EQ(run_test_right(grey.data(), W, H, x0, x1, y, 5, 4, k, fast.data()),
                                  PlainRun(grey.data(), W, H, true, y, x0, x1, 1, 4, k, plain));
                        // The leftward run goes over the span just done rightwards. If that one
                        // stopped early, this one adds pixels from the other end, each with its
                        // own allowance of misses.
                        EXPECT_EQ(run_test_left(grey.data(), W, H, x1, x0, y, 5, 4, k, fast.data()),
                                  PlainRun(grey.data(), W, H, true, y, x1, x0, -1, 4, k, plain));
                    }
                for (int x = 0; x < W; ++x)
                    for (int y0 = 0; y0 < H; y0 += 5) {
                        // Column runs cover up to ten rows and start every five, so they overlap
                        // by half, and they continue on the bits left by the row runs.
                        const int y1 = std::min(H - 1, y0 + 9);
                        EXPECT_EQ(run_test_down(grey.data(), W, H, x, y0, y1, 5, 4, k, fast.data()),
                                  PlainRun(grey.data(), W, H, false, x, y0, y1, 1, 4, k, plain));
                        EXPECT_EQ(run_test_up(grey.data(), W, H, x, y1, y0, 5, 4, k, fast.data()),
                                  PlainRun(grey.data(), W, H, false, x, y1, y0, -1, 4, k, plain));
                    }
                EXPECT_EQ(fast, plain) << where();
                // The box binariser over the whole page and over an inner box.
                for (const std::array<int, 4>& box : {std::array<int, 4>{-3, -3, W + 3, H + 3},
                                                      std::array<int, 4>{1, 2, W - 3, H - 2}}) {
                    std::vector<uint8_t> boxed(bytes, 0), expected(bytes, 0);
                    binarize_box(grey.data(), W, H, 5, 5, box[0], box[1], box[2], box[3], k, boxed.data());
                    // Only the tested pixels are limited to the box. Their windows still read two
                    // pixels beyond it, so a box result equals the full-page result within the
                    // box.
                    for (int y = std::max(box[1], 0); y <= std::min(box[3], H - 1); ++y)
                        for (int x = std::max(box[0], 0); x <= std::min(box[2], W - 1); ++x)
                            if (contrast_pixel_test(grey.data(), W, H, GreyWindow{x - 2, y - 2, x + 2, y + 2}, k, x, y))
                                expected[static_cast<size_t>((W + 7) / 8) * y + (x >> 3)] |=
                                    static_cast<uint8_t>(0x80 >> (x & 7));
                    EXPECT_EQ(boxed, expected) << where() << " box " << box[0];
                }
            }
}

// The plain vertical detection: each band's column counts read bit by bit.
std::vector<LineSegment> PlainVertical(const uint8_t* grey, const std::vector<uint8_t>& bits, int W, int H) {
    // Gives the segments in the order of the detection, band by band from the top and left to
    // right within a band; the caller compares them by index, so the order matters as much as the
    // content.
    std::vector<LineSegment> out;
    // A band has 25 rows and bands keep to rows 2 to H - 3, so below a height of 29 there is one
    // band of H - 4 rows.
    const bool single = H - 27 < 2;
    // In a full band a column needs 24 of 25 bits as a strong line and 23 as a weak one. A single
    // band takes 98 and 92 percent of its H - 4 rows, rounded down: a height of 20 has 16 rows and
    // needs 15 and 14.
    const int strong = single ? (98 * H - 392) / 100 : 24, weak = single ? (92 * H - 368) / 100 : 23;
    for (int start = 2;; start += 4) {
        int a0 = start, a1 = start + 24;
        const bool last = single || a1 >= H - 3;
        if (single) a0 = 2, a1 = H - 3;
        else if (last) a0 = H - 27, a1 = H - 3;
        // A page of fewer than five rows leaves no row between the margins, and so no band.
        if (a1 < a0) break;
        bool open = false;
        for (int c = 0; c < W; ++c) {
            int n = 0;
            for (int y = a0; y <= a1; ++y) n += Bit(bits, W, c, y);
            const int strip[4] = {c, a0, c, a1};
            // A strong column may pass by either form of the edge test. A weak one must pass mode
            // 1, which asks the two sides to differ; the count is checked first, so the grey page
            // is read just for likely columns.
            const bool line = n >= weak && ((n >= strong && line_edge_test(grey, W, H, strip, 0)) ||
                                            line_edge_test(grey, W, H, strip, 1));
            if (!line) open = false;
            else if (open) out.back().x1 = c;
            else out.push_back(LineSegment{0, 0, c, a0, c, a1}), open = true;
        }
        if (last) break;
    }
    return out;
}

TEST(ColourSegments, VerticalDetectionMatchesThePlainColumnCounts) {
    // Heights of one band, of a last band cut short and of many; widths
    // that end inside a byte; rules of 1 to 3 columns, a break, a rule at
    // the right edge and noise bits.
    for (const auto& [W, H] : std::array<std::array<int, 2>, 4>{{{21, 20}, {45, 61}, {83, 130}, {64, 97}}}) {
        std::mt19937 rng(static_cast<unsigned>(W * 1000 + H));
        std::vector<uint8_t> grey(static_cast<size_t>(W) * H, 235), bits(static_cast<size_t>((W + 7) / 8) * H, 0);
        // Sets the grey pixel and its bit together. The detection counts the bits but checks the
        // edges on the grey page, so a rule missing from either would not be found.
        const auto black = [&](int x, int y) {
            grey[static_cast<size_t>(W) * y + x] = 20;
            bits[static_cast<size_t>((W + 7) / 8) * y + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
        };
        for (int y = 0; y < H; ++y) {
            black(3, y);
            // The break is four rows long. A full band that contains it has 21 of its 25 rows,
            // below the weak count of 23, while a band holding one or two of the rows can still
            // pass.
            if (y < H / 2 || y > H / 2 + 3) black(10, y), black(11, y);
            for (int x = 16; x < std::min(W, 19); ++x) black(x, y);
            black(W - 1, y);
            // About one row in seven gets a stray black pixel. It may widen a rule or fill part of
            // the break, so no fixed count is expected; the plain detection gives the answer.
            if (rng() % 7 == 0) black(static_cast<int>(rng() % static_cast<unsigned>(W)), y);
        }
        std::vector<LineSegment> segs(static_cast<size_t>(W) * H / 8 + 1);
        // The start at -1 makes a count that was never written differ from a page without
        // segments.
        int count = -1;
        ASSERT_EQ(detect_vertical_segments(grey.data(), bits.data(), W, H, segs.data(), static_cast<int>(segs.size()),
                                           &count),
                  1);
        const std::vector<LineSegment> plain = PlainVertical(grey.data(), bits, W, H);
        ASSERT_EQ(count, static_cast<int>(plain.size())) << W << "x" << H;
        EXPECT_GT(count, 0);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(std::memcmp(&segs[static_cast<size_t>(i)], &plain[static_cast<size_t>(i)], sizeof(LineSegment)) == 0)
                << W << "x" << H << " segment " << i;
    }
}

TEST(ColourSegments, StripVariationMatchesThePlainSums) {
    // Strips one and three pixels across, along rows and columns, inside
    // the page and running to its last column or row (where the reads are
    // held at the edge).
    const int W = 31, H = 23;
    std::mt19937 rng(5);
    std::vector<uint8_t> grey(static_cast<size_t>(W) * H);
    for (uint8_t& v : grey) v = static_cast<uint8_t>(rng() & 255);
    const auto g = [&](int x, int y) { return static_cast<int>(grey[static_cast<size_t>(W) * y + x]); };
    // Strips are x0, y0, x1, y1 with both ends included. The last one is just three pixels long
    // and meets the case of length 2, for which the result is 0.
    for (const std::array<int, 4>& s : {std::array<int, 4>{2, 5, 28, 5}, std::array<int, 4>{0, 22, 30, 22},
                                        std::array<int, 4>{4, 7, 27, 9}, std::array<int, 4>{20, 3, 30, 3},
                                        std::array<int, 4>{6, 0, 6, 22}, std::array<int, 4>{30, 2, 30, 20},
                                        std::array<int, 4>{3, 1, 5, 19}, std::array<int, 4>{9, 4, 9, 6}}) {
        // The longer side gives the direction; equal sides would count as vertical. len is the
        // difference of the ends, one less than the number of pixels.
        const bool horizontal = s[2] - s[0] > s[3] - s[1];
        const int len = horizontal ? s[2] - s[0] : s[3] - s[1];
        long sum = 0;
        // The last position is three before the end, but it reads four ahead, one pixel past the
        // strip. For the strip from 0 to 30 on the 31-pixel page, c = 27 asks for column 31 and is
        // held at 30.
        for (int c = horizontal ? s[0] : s[1]; c <= (horizontal ? s[2] : s[3]) - 3; ++c) {
            int best = 1 << 30;
            for (int r = horizontal ? s[1] : s[0]; r <= (horizontal ? s[3] : s[2]); ++r) {
                const auto at = [&](int a) {
                    a = std::min(a, (horizontal ? W : H) - 1);
                    return horizontal ? g(a, r) : g(r, a);
                };
                // The smallest change over the rows of the strip is kept, so a disturbance in one
                // row of a three-pixel strip does not count as long as another row is even there.
                best = std::min(best, std::abs((at(c) - at(c + 3)) + (at(c + 1) - at(c + 4))));
            }
            sum += best;
        }
        // There are len - 2 positions with two differences each, hence the mean over 2 * (len -
        // 2), rounded by adding half. The strip from 2 to 28 has a length of 26, so 24 positions
        // and n = 48. For a length of 2 this n is 0, and the condition below keeps it from being a
        // divisor.
        const long n = 2L * (len - 2);
        const int want = len <= 2 ? 0 : static_cast<int>((sum + n / 2) / n);
        EXPECT_EQ(strip_along_variation(grey.data(), W, H, s.data()), want) << s[0] << "," << s[1] << "-" << s[2] << "," << s[3];
    }
}

TEST(ColourSegments, SpanCountsMatchBitByBit) {
    // Every span of a 27-byte row of random bytes (spans within one byte,
    // across a few and across more than eight).
    std::mt19937 rng(7);
    std::vector<uint8_t> row(27);
    for (uint8_t& v : row) v = static_cast<uint8_t>(rng() & 255);
    // A full byte beside an empty one gives spans that begin or end exactly where the bits change.
    row[3] = 0xFF, row[4] = 0;
    const int W = 27 * 8;
    for (int x0 = 0; x0 < W; ++x0)
        for (int x1 = x0 - 1; x1 < W; ++x1) {
            int n = 0;
            for (int x = x0; x <= x1; ++x) n += Bit(row, W, x, 0);
            // This assertion stops the test at the first wrong span; otherwise one mistake could
            // be reported for thousands of them.
            ASSERT_EQ(count_bits_in_span(row.data(), x0, x1), n) << x0 << "-" << x1;
        }
}

TEST(ColourGrey, ShrinkingAveragesEachBoxAsThePlainLoop) {
    // Odd and even sizes, reductions by 2 and 3, and an output wider than
    // the page (its boxes past the page are white).
    for (const auto& [W, H] : std::array<std::array<int, 2>, 3>{{{7, 5}, {16, 4}, {33, 9}}})
        for (int w : {2, 3}) {
            std::mt19937 rng(static_cast<unsigned>(W * 10 + w));
            std::vector<uint8_t> px(static_cast<size_t>(W) * H);
            for (uint8_t& v : px) v = static_cast<uint8_t>(rng() & 255);
            // The function takes the size from the bitmap header, the width at byte 4 and the
            // height at byte 8. The pixels are packed here, without the row padding of a bitmap.
            uint8_t head[12] = {};
            std::memcpy(head + 4, &W, 4);
            std::memcpy(head + 8, &H, 4);
            // The output is rounded up and made one column wider than needed. A page of 7 x 5
            // reduced by 2 gives 5 x 3: column 3 averages the single page column 6, and column 4
            // lies wholly outside.
            const int n = (W + w - 1) / w + 1, m = (H + w - 1) / w;
            std::vector<uint8_t> out(static_cast<size_t>(n) * m, 0);
            // Success is 0 here, while the segment functions return 1.
            ASSERT_EQ(tbl_shrink_grey(head, px.data(), out.data(), n, m, w), 0);
            for (int y = 0; y < m; ++y)
                for (int x = 0; x < n; ++x) {
                    int sum = 0, count = 0;
                    for (int yy = y * w; yy < std::min(y * w + w, H); ++yy)
                        for (int xx = x * w; xx < std::min(x * w + w, W); ++xx) sum += px[static_cast<size_t>(W) * yy + xx], ++count;
                    // The sum is divided by the pixels really inside the page, not by w * w, so
                    // boxes cut at the right or lower edge do not turn darker. The quotient is
                    // rounded down.
                    EXPECT_EQ(out[static_cast<size_t>(n) * y + x], count ? sum / count : 255)
                        << W << "x" << H << " by " << w << " at " << x << "," << y;
                }
        }
}

// ---------------------------------------------------------------------------
// Segments.

void SetBit(std::vector<uint8_t>& bits, int width, int x, int y) {
    bits[static_cast<size_t>((width + 7) / 8) * y + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

TEST(ColourSegments, ATwoPixelRuleGivesOneSegmentPerBand) {
    const int W = 200, H = 40;
    std::vector<uint8_t> grey(W * H, 250), bits((W + 7) / 8 * H, 0);
    for (int y : {20, 21})
        for (int x = 0; x < W; ++x) grey[y * W + x] = 10, SetBit(bits, W, x, y);
    std::vector<LineSegment> segs(100);
    int n = 0;
    ASSERT_EQ(detect_horizontal_segments(grey.data(), bits.data(), W, H, segs.data(), 100, &n), 1);
    // Bands of 52 columns start every 8 columns from 2 on. The last starts at 2 + 8 * 18 = 146 and
    // ends at 197, which is W - 3, so no band has to be moved at this width.
    ASSERT_EQ(n, 19);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(segs[i].y0, 20);
        EXPECT_EQ(segs[i].y1, 21);
        EXPECT_EQ(segs[i].x0, 2 + 8 * i);
        EXPECT_EQ(segs[i].x1 - segs[i].x0 + 1, 52);  // consecutive bands share 44 columns
    }
    EXPECT_EQ(segs[n - 1].x1, W - 3);
}

TEST(ColourSegments, TheEdgeTest) {
    const int W = 100, H = 60;
    // Inside a solid black block the neighbours are as dark as the strip.
    std::vector<uint8_t> block(W * H, 250);
    for (int y = 10; y < 50; ++y)
        for (int x = 0; x < W; ++x) block[y * W + x] = 0;
    // The strip is one pixel high, in the middle of the block of rows 10 to 49, with black on both
    // sides. Neither mode may see a line there, or filled areas would turn into ruled lines.
    const int strip[4] = {10, 30, 61, 30};
    EXPECT_EQ(line_edge_test(block.data(), W, H, strip, 0), 0);
    EXPECT_EQ(line_edge_test(block.data(), W, H, strip, 1), 0);
    // The last row of a shaded area over white: mode 1 asks the two sides
    // to differ by 20 grey levels.
    for (int shade : {235, 225}) {
        std::vector<uint8_t> g(W * H, 250);
        for (int y = 0; y <= 30; ++y)
            for (int x = 0; x < W; ++x) g[y * W + x] = static_cast<uint8_t>(shade);
        // The strip at row 30 has its own shade above and 250 below. The sides differ by 15 levels
        // for 235 and by 25 for 225, so mode 1 takes just the second, while mode 0 takes both.
        EXPECT_EQ(line_edge_test(g.data(), W, H, strip, 0), 1) << shade;
        EXPECT_EQ(line_edge_test(g.data(), W, H, strip, 1), shade == 225 ? 1 : 0) << shade;
    }
}

TEST(ColourSegments, ANarrowPageHasOneBand) {
    const int W = 40, H = 20;
    // Strong count 35 over 36 columns on white; weak count 33 where the two
    // sides differ (a shaded area above).
    for (int shaded : {0, 1})
        for (int bitsSet : {shaded ? 32 : 34, shaded ? 33 : 35}) {
            std::vector<uint8_t> grey(W * H, 250), bits((W + 7) / 8 * H, 0);
            if (shaded)
                for (int i = 0; i < 10 * W; ++i) grey[i] = 200;
            // A dark row whose binarisation missed some pixels.
            for (int x = 0; x < W; ++x) grey[10 * W + x] = 0;
            for (int x = 2; x < 2 + bitsSet; ++x) SetBit(bits, W, x, 10);
            std::vector<LineSegment> segs(10);
            int n = 0;
            ASSERT_EQ(detect_horizontal_segments(grey.data(), bits.data(), W, H, segs.data(), 10, &n), 1);
            const bool want = bitsSet == (shaded ? 33 : 35);
            ASSERT_EQ(n, want ? 1 : 0) << shaded << " " << bitsSet;
            if (want) {
                EXPECT_EQ(segs[0].x0, 2);
                // The segment takes the ends of the band, columns 2 to 37, and not those of the
                // bits that were found.
                EXPECT_EQ(segs[0].x1, 37);
                EXPECT_EQ(segs[0].y0, 10);
            }
        }
}

TEST(ColourSegments, VerificationKeepsSegmentsCoveredOverNinetyPercent) {
    const int W = 40, H = 10;
    // Of 20 columns, 18 are exactly 90 percent and are rejected; 19 are 95 percent and stay.
    for (int covered : {18, 19}) {
        std::vector<uint8_t> grey(W * H, 255), bits((W + 7) / 8 * H, 0);
        for (int x = 10; x < 10 + covered; ++x) grey[5 * W + x] = 0, SetBit(bits, W, x, 5);
        LineSegment s{0, 0, 10, 5, 29, 5};  // 20 columns
        verify_horizontal_segments(grey.data(), bits.data(), W, H, &s, 1);
        // Bit 16 of the flags marks a rejected segment. It stays in its place in the array, so
        // indexes and links remain usable.
        EXPECT_EQ(s.flags & 16, covered == 18 ? 16 : 0) << covered;
    }
}

// ---------------------------------------------------------------------------
// Chains and groups.

TEST(ColourChains, TouchingSegmentsChain) {
    for (int apart : {1, 2}) {
        // The first piece ends at column 61. A start at 62 touches it and joins; a start at 63
        // leaves column 62 empty and does not.
        LineSegment segs[2] = {{0, 0, 10, 5, 61, 6}, {0, 0, 61 + apart, 5, 112 + apart, 6}};
        LineChain chains[2];
        int n = 0;
        ASSERT_EQ(chain_horizontal_segments(2, segs, &n, chains, 0), 1);
        EXPECT_EQ(n, apart == 1 ? 1 : 2);
        if (apart == 1) {
            // first and link are indexes counted from 1, with 0 as the end of the chain: 1 is
            // segs[0], and the link 2 leads to segs[1].
            EXPECT_EQ(chains[0].first, 1);
            EXPECT_EQ(segs[0].link, 2);
            EXPECT_EQ(segs[1].link, 0);
            EXPECT_EQ(chains[0].x1, 113);
        }
    }
}

// The plain chaining: every later segment is tried against the chain's
// current one.
int PlainChain(bool horizontal, std::vector<LineSegment>& segs, bool dropShort, std::vector<LineChain>& chains) {
    const auto joins = [&](const LineSegment& s, const LineSegment& c) {
        // The two directions differ at the near end. A horizontal piece may end one column before
        // the current piece begins, but a vertical one must reach its first row. This shows only
        // when segments come out of order.
        return horizontal ? s.x0 <= c.x1 + 1 && s.x1 >= c.x0 - 1 && s.y0 <= c.y1 + 1 && s.y1 >= c.y0 - 1
                          : s.y0 <= c.y1 + 1 && s.y1 >= c.y0 && s.x0 <= c.x1 + 1 && s.x1 >= c.x0 - 1;
    };
    chains.clear();
    // Bit 1, used by a chain, is cleared for the new chaining; bit 16, rejected, is kept. So the
    // same segments can be chained again, and what was dropped once stays out.
    for (LineSegment& g : segs) g.flags &= ~1;
    for (size_t i = 0; i < segs.size() && chains.size() < static_cast<size_t>(kMaxLineChains); ++i) {
        // 17 is 16 + 1: rejected segments and those already in a chain are both passed over.
        if (segs[i].flags & 17) continue;
        LineChain c{0, 0, segs[i].x0, segs[i].y0, segs[i].x1, segs[i].y1};
        segs[i].flags |= 1;
        std::vector<size_t> members{i};
        for (size_t j = i + 1; j < segs.size(); ++j) {
            // The comparison is with the piece added last and not with the box of the chain, and
            // the search only goes forward. A segment passed over is not looked at again for this
            // chain, but it can start one of its own.
            if ((segs[j].flags & 17) || !joins(segs[j], segs[members.back()])) continue;
            // Along the line the end is taken from the new piece as it is; across the line the box
            // grows to hold both. With pieces out of order the end can therefore move back.
            if (horizontal) c.x1 = segs[j].x1, c.y0 = std::min(c.y0, segs[j].y0), c.y1 = std::max(c.y1, segs[j].y1);
            else c.y1 = segs[j].y1, c.x0 = std::min(c.x0, segs[j].x0), c.x1 = std::max(c.x1, segs[j].x1);
            segs[j].flags |= 1;
            members.push_back(j);
        }
        // A horizontal chain needs 75 columns and a vertical one 38 rows. The pieces of a shorter
        // chain are marked rejected, their links stay as they were, and no chain is stored.
        if (dropShort && (horizontal ? c.x1 - c.x0 + 1 < 75 : c.y1 - c.y0 + 1 < 38)) {
            for (size_t m : members) segs[m].flags |= 16;
            continue;
        }
        // Links are written once the chain is accepted: a member gets the index of the next one
        // plus 1, the last member gets 0.
        for (size_t k = 0; k < members.size(); ++k)
            segs[members[k]].link = k + 1 < members.size() ? static_cast<int32_t>(members[k + 1]) + 1 : 0;
        c.first = static_cast<int32_t>(i) + 1;
        chains.push_back(c);
    }
    return static_cast<int>(chains.size());
}

TEST(ColourChains, ChainingMatchesThePlainSearch) {
    // Band-ordered segments as the detection writes them (with rejected
    // ones among them), and the same segments out of order.
    std::mt19937 rng(11);
    for (bool horizontal : {true, false})
        for (bool shuffled : {false, true})
            for (bool dropShort : {false, true}) {
                std::vector<LineSegment> segs;
                // Starts some steps apart, so that pieces overlap, touch end
                // to end or leave a gap of one.
                const int band = horizontal ? 52 : 25;
                // Steps range from 1 to band + 3. With 52-column pieces a step of 52 touches, 53
                // leaves one empty column and must not join, and smaller steps overlap.
                for (int start = 2; start < 600; start += 1 + static_cast<int>(rng() % static_cast<unsigned>(band + 3)))
                    for (int k = 0; k < 4; ++k) {
                        const int across = static_cast<int>(rng() % 40), thick = static_cast<int>(rng() % 3);
                        const int flags = rng() % 9 == 0 ? 16 : 0;
                        segs.push_back(horizontal ? LineSegment{0, flags, start, across, start + band - 1, across + thick}
                                                  : LineSegment{0, flags, across, start, across + thick, start + band - 1});
                    }
                if (shuffled) std::shuffle(segs.begin(), segs.end(), rng);
                // The copy is made before either chaining, since both write flags and links into
                // the segments.
                std::vector<LineSegment> plain = segs;
                std::vector<LineChain> expected, chains(static_cast<size_t>(kMaxLineChains));
                const int want = PlainChain(horizontal, plain, dropShort, expected);
                int n = -1;
                const int rc = horizontal ? chain_horizontal_segments(static_cast<int>(segs.size()), segs.data(), &n,
                                                                      chains.data(), dropShort)
                                          : chain_vertical_segments(static_cast<int>(segs.size()), segs.data(), &n,
                                                                    chains.data(), dropShort);
                ASSERT_EQ(rc, 1);
                ASSERT_EQ(n, want) << horizontal << shuffled << dropShort;
                // With no more than one chain the comparisons below would prove little, so the
                // drawn data must give several.
                EXPECT_GT(n, 1);
                EXPECT_EQ(std::memcmp(chains.data(), expected.data(), sizeof(LineChain) * static_cast<size_t>(n)), 0);
                // The segments are compared too, because later steps depend on the links and on
                // the rejected marks as well as on the chain boxes.
                EXPECT_EQ(std::memcmp(segs.data(), plain.data(), sizeof(LineSegment) * segs.size()), 0);
            }
}

TEST(ColourChains, ShortChainsAreDroppedInTheFinalChaining) {
    for (int length : {74, 75}) {
        // The pieces cover columns 0 to 51 and 52 to length - 1. They touch, so the chain is as
        // long as length says: 74 is one too short and 75 is just enough.
        LineSegment segs[2] = {{0, 0, 0, 5, 51, 6}, {0, 0, 52, 5, length - 1, 6}};
        LineChain chains[2];
        int n = 0;
        ASSERT_EQ(chain_horizontal_segments(2, segs, &n, chains, 0), 1);
        EXPECT_EQ(n, 1);
        // The second call uses the same segments. It works because chaining clears the used marks
        // first; without that no segment would be free and the count would be 0 for both lengths.
        ASSERT_EQ(chain_horizontal_segments(2, segs, &n, chains, 1), 1);
        EXPECT_EQ(n, length == 74 ? 0 : 1);
        EXPECT_EQ(segs[0].flags & 16, length == 74 ? 16 : 0);
        EXPECT_EQ(segs[1].flags & 16, length == 74 ? 16 : 0);
    }
    for (int length : {37, 38}) {
        LineSegment segs[2] = {{0, 0, 5, 0, 6, 24}, {0, 0, 5, 25, 6, length - 1}};
        LineChain chains[2];
        int n = 0;
        ASSERT_EQ(chain_vertical_segments(2, segs, &n, chains, 1), 1);
        EXPECT_EQ(n, length == 37 ? 0 : 1);
    }
}

TEST(ColourChains, LinesWithinTwentyPixelsShareAGroup) {
    for (int offset : {20, 21}) {
        // A ruled box from (0, 100) to (202, 302) and a vertical line beside it.
        std::vector<LineChain> h = {{1, 0, 0, 100, 202, 102}, {2, 0, 0, 300, 202, 302}};
        // The right side of the box ends at column 202 and the single line starts offset columns
        // further, at 222 or 223. The first still belongs to the box, the second becomes a table
        // of its own.
        std::vector<LineChain> v = {{1, 0, 0, 100, 2, 302}, {2, 0, 200, 100, 202, 302},
                                    {3, 0, 202 + offset, 150, 204 + offset, 250}};
        group_table_lines(2, h.data(), 3, v.data());
        int groups = 0;
        // Groups are numbered from 0, so the highest number plus 1 is their count.
        for (const LineChain& c : h) groups = std::max(groups, c.group + 1);
        for (const LineChain& c : v) groups = std::max(groups, c.group + 1);
        EXPECT_EQ(groups, offset == 20 ? 1 : 2) << offset;
        int apart = -1;
        // The single line is found by its left edge and not by its index, so the test holds even
        // if the grouping changes the order of the array.
        for (const LineChain& c : v)
            if (c.x0 == 202 + offset) apart = c.group;
        for (const LineChain& c : h) EXPECT_EQ(c.group == apart, offset == 20);
    }
}

TEST(ColourChains, TableSetOfOneGroupAndOfNone) {
    LineSegment hSegs[2] = {{0, 0, 0, 100, 202, 102}, {0, 0, 0, 300, 202, 302}};
    LineSegment vSegs[2] = {{0, 0, 0, 100, 2, 302}, {0, 0, 200, 100, 202, 302}};
    LineChain h[2] = {{1, 0, 0, 100, 202, 102}, {2, 0, 0, 300, 202, 302}};
    LineChain v[2] = {{1, 0, 0, 100, 2, 302}, {2, 0, 200, 100, 202, 302}};
    ColorTableSet set{};
    ASSERT_EQ(SetColorTableSet(2, h, 2, v, hSegs, vSegs, &set), 1);
    ASSERT_EQ(set.count, 1);
    EXPECT_EQ(set.tables[0].hCount, 2);
    EXPECT_EQ(set.tables[0].vCount, 2);
    EXPECT_EQ(set.tables[0].hPieceCount, 2);
    // The second chain starts at segment 2, counted from 1, so its piece must be that of vSegs[1],
    // whose right edge is 202.
    EXPECT_EQ(set.tables[0].vPieces[1].right, 202);
    // The set owns its arrays and must be given back with this call. The empty set below has no
    // array, so nothing is left to free.
    FreeColorTableSet(&set);
    ColorTableSet none{};
    ASSERT_EQ(SetColorTableSet(0, h, 0, v, hSegs, vSegs, &none), 1);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.tables, nullptr);
}

// ---------------------------------------------------------------------------
// Dotted lines of the grey page.

TEST(ColourDotted, SingleValuePageThresholdsAtZero) {
    for (int value : {0, 180}) {
        const int W = 13, H = 3;
        std::vector<uint8_t> grey(W * H, static_cast<uint8_t>(value)), bits((W + 7) / 8 * H, 0);
        // With one grey value there are no two classes to part, and the threshold is 0. A pixel at
        // or below the threshold counts as black, so the page of 0 is all set and the page of 180
        // all clear.
        EXPECT_EQ(grey_otsu_threshold(grey.data(), W, H), 0);
        otsu_binarize(grey.data(), W, H, bits.data());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) EXPECT_EQ(Bit(bits, W, x, y), value == 0) << x << " " << y;
    }
}

TEST(ColourDotted, PagesWithAndWithoutDots) {
    const int W = 600, H = 300;
    std::vector<uint8_t> grey(W * H, 245);
    for (int y = 100; y < 103; ++y)
        for (int x = 50; x < 550; ++x) grey[y * W + x] = 30;  // a solid line: no dots
    // The caller owns the two arrays and frees them with OCR_FREE. When nothing is found both
    // pointers stay null, so the second call below can use the same variables without losing
    // memory.
    ColorTateLine* tate = nullptr;
    ColorYokoLine* yoko = nullptr;
    int tn = -1, yn = -1;
    ASSERT_EQ(TensenMain(grey.data(), W, H, &tate, &yoko, &tn, &yn), 1);
    EXPECT_EQ(tn, 0);
    EXPECT_EQ(yn, 0);
    EXPECT_EQ(tate, nullptr);
    EXPECT_EQ(yoko, nullptr);
    // A row of 3 x 3 dots every 8 pixels and a column of them.
    for (int x = 60; x < 540; x += 8)
        for (int y = 200; y < 203; ++y)
            for (int k = 0; k < 3; ++k) grey[y * W + x + k] = 30;
    for (int y = 20; y < 280; y += 8)
        for (int x = 570; x < 573; ++x)
            for (int k = 0; k < 3; ++k) grey[(y + k) * W + x] = 30;
    ASSERT_EQ(TensenMain(grey.data(), W, H, &tate, &yoko, &tn, &yn), 1);
    ASSERT_EQ(yn, 1);
    EXPECT_NEAR(yoko[0].x0, 60, 2);
    EXPECT_NEAR(yoko[0].x1, 534, 2);
    EXPECT_NEAR(yoko[0].y0, 200, 1);
    EXPECT_NEAR(yoko[0].y1, 202, 1);
    ASSERT_EQ(tn, 1);
    EXPECT_NEAR(tate[0].x0, 570, 1);
    EXPECT_NEAR(tate[0].y0, 20, 2);
    EXPECT_NEAR(tate[0].y1, 278, 2);
    OCR_FREE(tate);
    OCR_FREE(yoko);
}

// ---------------------------------------------------------------------------
// The preparation of a table's lines and its cells, on tables made by hand.

// One table of hand-made lines (boxes x0, y0, x1, y1), one piece per line,
// with the room the set of the segment pipeline has.
struct HandTable {
    ColorTableSet set{};
    HandTable(const std::vector<std::array<int, 4>>& h, const std::vector<std::array<int, 4>>& v) {
        set.count = 1;
        set.tables = static_cast<ColorTableLines*>(OCR_CALLOC(1, sizeof(ColorTableLines)));
        ColorTableLines& t = set.tables[0];
        // The preparation appends lines in place, so the arrays need room beyond the given lines:
        // up to a hundred dotted lines, and for the vertical ones two frame lines more. The memory
        // starts at 0, so fields not set here, such as dotted and frame, read as 0.
        t.hLines = static_cast<ColorYokoLine*>(OCR_CALLOC(h.size() + 100, sizeof(ColorYokoLine)));
        t.hPieces = static_cast<YokoRun*>(OCR_CALLOC(h.size() + 1, sizeof(YokoRun)));
        t.vLines = static_cast<ColorTateLine*>(OCR_CALLOC(v.size() + 102, sizeof(ColorTateLine)));
        t.vPieces = static_cast<TateRun*>(OCR_CALLOC(v.size() + 102, sizeof(TateRun)));
        for (const auto& b : h) {
            ColorYokoLine& l = t.hLines[t.hCount];
            l.x0 = b[0], l.y0 = b[1], l.x1 = b[2], l.y1 = b[3];
            // The ends repeat the box, with yRight taking the top and yLeft the bottom edge. A
            // change of the box alone would leave the two out of step.
            l.endLeft = b[0], l.endRight = b[2], l.yRight = b[1], l.yLeft = b[3];
            // State 1 is a line in use, 0 an unconfirmed one and -1 one that was merged away or
            // discarded. Lines are marked and not removed, so the indexes in the pieces stay
            // right.
            l.state = 1;
            YokoRun& r = t.hPieces[t.hPieceCount++];
            // The piece names its line by an index counted from 0, unlike the links of the chains.
            // It has to be written before hCount is raised.
            r.xs = b[0], r.xe = b[2], r.top = b[1], r.bottom = b[3], r.valid = 1, r.line = t.hCount;
            ++t.hCount;
        }
        for (const auto& b : v) {
            ColorTateLine& l = t.vLines[t.vCount];
            l.x0 = b[0], l.y0 = b[1], l.x1 = b[2], l.y1 = b[3];
            l.endTop = b[1], l.endBottom = b[3], l.xTop = l.xBottom = b[2];
            l.state = 1;
            TateRun& r = t.vPieces[t.vPieceCount++];
            r.left = b[0], r.right = b[2], r.top = b[1], r.bottom = b[3], r.valid = 1, r.validity = 1,
            r.line = t.vCount;
            ++t.vCount;
        }
    }
    ~HandTable() { FreeColorTableSet(&set); }
    ColorTableLines& T() { return set.tables[0]; }
};

TEST(ColourPrepare, SideBySideMerges) {
    for (int apart : {5, 6}) {
        HandTable h({{0, 10, 100, 12}, {50, 13, 150, 12 + apart}}, {});
        merge_overlapping_yoko(h.T());
        EXPECT_EQ(h.T().hLines[1].state, apart == 5 ? -1 : 1) << apart;
        EXPECT_EQ(h.T().hLines[0].x1, apart == 5 ? 150 : 100);
        if (apart == 5) {
            EXPECT_EQ(h.T().hPieces[1].line, 0);
        }
    }
    {
        HandTable v({}, {{100, 0, 102, 200}, {104, 0, 106, 200}});
        merge_overlapping_tate(v.T());
        EXPECT_EQ(v.T().vLines[0].state, 1);
        EXPECT_EQ(v.T().vLines[1].state, 1);
    }
    {
        HandTable v({}, {{100, 0, 102, 200}, {103, 0, 104, 200}});
        merge_overlapping_tate(v.T());
        // Either line may be the one that is kept; the sum of the two states is the same.
        EXPECT_EQ(v.T().vLines[0].state + v.T().vLines[1].state, 0);  // one kept (1), one gone (-1)
    }
}

TEST(ColourPrepare, EndToEndJoins) {
    for (int gap : {25, 26}) {
        // The first line ends at 100 and the second starts at 125 or 126, so 25 pixels are the
        // longest gap that is bridged here.
        HandTable h({{0, 10, 100, 12}, {100 + gap, 10, 200, 12}}, {});
        ASSERT_EQ(SEL_YOKO_TOUGOU_HM_color(0, 200, h.T()), 0);
        const ColorYokoLine &a = h.T().hLines[0], &b = h.T().hLines[1];
        EXPECT_EQ(a.x1, gap == 25 ? 200 : 100) << gap;
        EXPECT_EQ(b.state, gap == 25 ? -1 : 0);
        // The state is 0 whether or not the lines were joined. The join shows in x1, in the second
        // line's -1 and in the moved piece.
        EXPECT_EQ(a.state, 0);
        if (gap == 25) {
            EXPECT_EQ(h.T().hPieces[1].line, 0);
        }
    }
    // Too short for half the table: undone, both parts unconfirmed.
    {
        // The gap of 10 would be bridged, but the joined line of 180 pixels is less than half of
        // the table's 400, so the old ends are put back.
        HandTable h({{0, 10, 100, 12}, {110, 10, 180, 12}}, {});
        ASSERT_EQ(SEL_YOKO_TOUGOU_HM_color(0, 400, h.T()), 0);
        EXPECT_EQ(h.T().hLines[0].x1, 100);
        EXPECT_EQ(h.T().hLines[0].state, 0);
        EXPECT_EQ(h.T().hLines[1].state, 0);
    }
    // Vertical lines: 50 pixels bridge dotted lines only.
    for (int dotted : {1, 0}) {
        HandTable v({}, {{100, 0, 102, 100}, {100, 150, 102, 300}});
        v.T().vLines[0].dotted = v.T().vLines[1].dotted = dotted;
        ASSERT_EQ(SEL_TATE_TOUGOU_HM_color(0, 300, v.T()), 0);
        EXPECT_EQ(v.T().vLines[0].y1, dotted ? 300 : 100) << dotted;
        // A vertical line that finds no partner keeps its state 1 here, while the horizontal lines
        // above went to 0.
        EXPECT_EQ(v.T().vLines[1].state, dotted ? -1 : 1);
    }
}

TEST(ColourPrepare, FrameLinesNeedThreeLongHorizontalLines) {
    {
        // Two horizontal lines are not enough to derive a missing side, so the open left side
        // stays open.
        HandTable h({{10, 0, 300, 2}, {10, 100, 300, 102}}, {{298, 0, 300, 102}});
        order_yoko_lines(h.T().hLines, h.T().hCount);
        add_tate_frame_lines(10, 300, h.T());
        EXPECT_EQ(h.T().vCount, 1);
    }
    {
        // The left ends are 10, 12 and 14, with a mean of 12. The right side already has its line
        // at 298 to 300, so one frame line is added, and not two.
        HandTable h({{10, 0, 300, 2}, {12, 100, 300, 102}, {14, 200, 300, 202}}, {{298, 0, 300, 202}});
        order_yoko_lines(h.T().hLines, h.T().hCount);
        add_tate_frame_lines(10, 300, h.T());
        ASSERT_EQ(h.T().vCount, 2);
        const ColorTateLine& l = h.T().vLines[1];
        EXPECT_EQ(l.x0, 12);  // the mean left end
        EXPECT_EQ(l.x1, 14);
        EXPECT_EQ(l.y0, 0);
        EXPECT_EQ(l.y1, 202);
        EXPECT_EQ(l.frame, 1);
        EXPECT_EQ(h.T().vPieces[1].line, 1);
    }
    {
        // Without vertical lines both sides are added, the left one first, each with a piece that
        // points to its line.
        HandTable h({{10, 0, 300, 2}, {10, 100, 300, 102}, {10, 200, 300, 202}}, {});
        order_yoko_lines(h.T().hLines, h.T().hCount);
        add_tate_frame_lines(10, 300, h.T());
        ASSERT_EQ(h.T().vCount, 2);
        EXPECT_EQ(h.T().vPieces[0].line, 0);
        EXPECT_EQ(h.T().vPieces[1].line, 1);
        EXPECT_EQ(h.T().vLines[0].x0, 10);
        EXPECT_EQ(h.T().vLines[1].x1, 300);
    }
}

TEST(ColourPrepare, AtMostAHundredDottedLinesJoinATable) {
    HandTable h({{0, 0, 1000, 2}, {0, 1000, 1000, 1002}}, {{0, 0, 2, 1002}, {998, 0, 1000, 1002}});
    std::vector<ColorYokoLine> dotted(101);
    // The dotted lines lie 9 rows apart, the last at rows 910 and 911, so all are inside the table
    // and the limit alone decides: 2 + 100 = 102 lines, which is just the room HandTable provides.
    for (int i = 0; i < 101; ++i) dotted[i].x0 = 100, dotted[i].x1 = 900, dotted[i].y0 = 10 + 9 * i, dotted[i].y1 = 11 + 9 * i;
    ColorTableBox box;
    ASSERT_EQ(prepare_color_table(h.T(), nullptr, 0, dotted.data(), 101, &box), 0);
    EXPECT_EQ(h.T().hCount, 102);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 1000);
    EXPECT_EQ(box.bottom, 1002);
}

// The cells of one hand-made table through the cell step.
struct CellRun {
    HyouWork* tables = nullptr;
    int count = 0;
    ~CellRun() {
        // The step returns an array and a count. They are put into a result record so that the
        // common release function can free the tables with what hangs on them.
        ColorHyouResult r{tables, count, 0};
        FreeColorHyouArray(&r);
    }
};

// The return is 0 even if no table comes out, so a caller must look at out.count before using
// out.tables. The step also changes the states of the lines in t.
int CellsOf(HandTable& t, CellRun& out) { return SEL_ColorHyouGetCell(&t.set, nullptr, nullptr, 0, 0, 2000, 2000, &out.tables, &out.count); }

// Compares exactly, which suits hand-made lines; drawn pages need the tolerance of ExpectTable.
bool HasCell(const HyouWork& w, int left, int top, int right, int bottom) {
    for (int i = 0; i < w.cellCount; ++i)
        if (w.cells[i].left == left && w.cells[i].top == top && w.cells[i].right == right && w.cells[i].bottom == bottom)
            return true;
    return false;
}

TEST(ColourCells, BandsOfFullWidthLines) {
    {
        HandTable t({{0, 0, 400, 2}, {0, 100, 400, 102}}, {{0, 0, 2, 102}, {200, 0, 202, 102}, {398, 0, 400, 102}});
        CellRun r;
        ASSERT_EQ(CellsOf(t, r), 0);
        ASSERT_EQ(r.count, 1);
        ASSERT_EQ(r.tables[0].cellCount, 2);
        // A cell runs from the inner edge of one line to the inner edge of the next: the left line
        // covers columns 0 to 2 and the middle one starts at 200, so the cell is 2 to 200.
        EXPECT_TRUE(HasCell(r.tables[0], 2, 2, 200, 100));
        EXPECT_TRUE(HasCell(r.tables[0], 202, 2, 398, 100));
        EXPECT_EQ(r.tables[0].box0, 0u);
        // The box is packed as x in the low and y in the high 16 bits: x1 = 400 and y1 = 102.
        EXPECT_EQ(r.tables[0].box1, 400u | 102u << 16);
        EXPECT_EQ(r.tables[0].hSegCount, 2);
        EXPECT_EQ(r.tables[0].vSegCount, 3);
    }
    {
        // The inner line is given last on purpose: the bands must follow the position of the lines
        // and not their order in the array.
        HandTable t({{0, 0, 400, 2}, {0, 100, 400, 102}, {0, 50, 400, 52}},
                    {{0, 0, 2, 102}, {200, 0, 202, 102}, {398, 0, 400, 102}});
        CellRun r;
        ASSERT_EQ(CellsOf(t, r), 0);
        ASSERT_EQ(r.count, 1);
        EXPECT_EQ(r.tables[0].cellCount, 4);
        EXPECT_TRUE(HasCell(r.tables[0], 2, 2, 200, 50));
        EXPECT_TRUE(HasCell(r.tables[0], 202, 52, 398, 100));
    }
}

TEST(ColourCells, NestedCellBesideAnInnerLine) {
    // A line from the left side to an inner vertical line that reaches the
    // bottom: the cell below it is added, the enclosing cell kept.
    HandTable t({{0, 0, 300, 2}, {0, 200, 300, 202}, {0, 100, 152, 102}},
                {{0, 0, 2, 202}, {298, 0, 300, 202}, {150, 100, 152, 202}});
    CellRun r;
    ASSERT_EQ(CellsOf(t, r), 0);
    ASSERT_EQ(r.count, 1);
    // The enclosing cell and the nested one overlap, so cells of a table cannot be taken as
    // separate areas.
    EXPECT_TRUE(HasCell(r.tables[0], 2, 2, 298, 200));
    EXPECT_TRUE(HasCell(r.tables[0], 2, 102, 150, 200));
    // Without the inner vertical line nothing is added.
    HandTable u({{0, 0, 300, 2}, {0, 200, 300, 202}, {0, 100, 152, 102}}, {{0, 0, 2, 202}, {298, 0, 300, 202}});
    CellRun s;
    ASSERT_EQ(CellsOf(u, s), 0);
    ASSERT_EQ(s.count, 1);
    EXPECT_EQ(s.tables[0].cellCount, 1);
    EXPECT_TRUE(HasCell(s.tables[0], 2, 2, 298, 200));
}

TEST(ColourCells, NoBandNoTable) {
    // One horizontal line encloses no band. That is not an error: the step returns 0 with no table
    // and marks the lines as discarded.
    HandTable t({{0, 0, 400, 2}}, {{0, 0, 2, 102}, {398, 0, 400, 102}});
    CellRun r;
    ASSERT_EQ(CellsOf(t, r), 0);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.tables, nullptr);
    EXPECT_EQ(t.T().hLines[0].state, -1);
    EXPECT_EQ(t.T().vLines[0].state, -1);
    EXPECT_EQ(t.T().vLines[1].state, -1);
}

// ---------------------------------------------------------------------------
// The whole path on drawn pages.

struct Found {
    int rc = -1;
    ColorHyouResult result{};
    // The result is released even when an assertion ends the test early. It starts out zeroed, so
    // the release also has to accept a result that was never filled.
    ~Found() { FreeColorHyouArray(&result); }
};

void RunPath(const Dib& d, Found& f) { f.rc = COLOR_SEL_kkcall(d.head.data(), d.bits.data(), &f.result); }

// Every drawn cell has one found cell within tol pixels on every side (the
// found box runs between the lines' inner edge pixels), and there are no
// others; every drawn line has a found ruled line.
void ExpectTable(const Found& f, const TableSpec& spec, const DrawnTable& d, double tol) {
    // These assertions leave this function and not the calling test; they protect the accesses to
    // tables[0] below.
    ASSERT_EQ(f.rc, 0);
    ASSERT_EQ(f.result.count, 1);
    const HyouWork& w = f.result.tables[0];
    const std::vector<tabletest::TruthCell> truth = tabletest::TruthCells(spec);
    EXPECT_EQ(w.cellCount, static_cast<int>(truth.size()));
    EXPECT_EQ(f.result.totalCells, w.cellCount);
    for (const tabletest::TruthCell& c : truth) {
        bool found = false;
        for (int i = 0; i < w.cellCount && !found; ++i) {
            const CellInf& o = w.cells[i];
            found = std::abs(o.left - c.x0) <= tol && std::abs(o.right - c.x1) <= tol && std::abs(o.top - c.y0) <= tol &&
                    std::abs(o.bottom - c.y1) <= tol;
        }
        EXPECT_TRUE(found) << "cell " << c.row << "," << c.col << " " << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1;
    }
    const auto lineFound = [&](const DrawnLine& l, const SegmtInf* segs, int n) {
        for (int i = 0; i < n; ++i) {
            const SegmtInf& s = segs[i];
            // Discarded lines keep their slot in the array, so they have to be skipped before
            // their coordinates are compared.
            if (!s.valid) continue;
            // For a thickness of 3 and a tolerance of 2, a line may lie 3.5 pixels off across its
            // direction, and its ends 5.5 pixels.
            const double half = l.thickness / 2.0 + tol;
            // A horizontal line is compared by the mean of ys and ye, a vertical one below by xs
            // alone. The minimum and maximum of the drawn ends make the drawing direction
            // irrelevant.
            if (l.horizontal && std::abs((s.ys + s.ye) / 2.0 - (l.y0 + l.y1) / 2) <= half &&
                std::abs(s.xs - std::min(l.x0, l.x1)) <= half + 2 && std::abs(s.xe - std::max(l.x0, l.x1)) <= half + 2)
                return true;
            if (!l.horizontal && std::abs(s.xs - (l.x0 + l.x1) / 2) <= half &&
                std::abs(s.ys - std::min(l.y0, l.y1)) <= half + 2 && std::abs(s.ye - std::max(l.y0, l.y1)) <= half + 2)
                return true;
        }
        return false;
    };
    for (const DrawnLine& l : d.hlines) EXPECT_TRUE(lineFound(l, w.hSegs, w.hSegCount)) << "h " << l.y0;
    for (const DrawnLine& l : d.vlines) EXPECT_TRUE(lineFound(l, w.vSegs, w.vSegCount)) << "v " << l.x0;
}

TableSpec Form(int dpi) {
    TableSpec s;
    s.dpi = dpi;
    // Sizes follow the resolution, so the form keeps its size on paper: the unit is 75 pixels at
    // 300 dpi and 50 at 200. Two units stay free beyond the last row and column.
    const int u = dpi / 4;  // a quarter inch
    s.rows = Grid(u * 2, u, 6);
    s.cols = Grid(u * 2, 3 * u, 5);
    s.thickness = dpi >= 300 ? 3 : 2;
    s.text = true;
    s.width = s.cols.back() + 2 * u;
    s.height = s.rows.back() + 2 * u;
    return s;
}

constexpr std::array<uint8_t, 3> kInk{30, 50, 140}, kPaper{250, 250, 248};

TEST(ColourPage, RuledFormAt300And200Dpi) {
    for (int dpi : {300, 200}) {
        const TableSpec s = Form(dpi);
        const DrawnTable d = tabletest::DrawTable(s);
        Found f;
        RunPath(Colour(d.page, kInk, kPaper), f);
        SCOPED_TRACE(dpi);
        ExpectTable(f, s, d, 2);
    }
}

TEST(ColourPage, TintedHeaderRow) {
    TableSpec s = Form(300);
    const DrawnTable d = tabletest::DrawTable(s);
    // The band ends at the second ruled row, so that line has tint above and paper below, while
    // the first has paper above and tint below.
    const Tint header{s.cols.front(), s.rows[0], s.cols.back(), s.rows[1], {200, 215, 240}};
    Found f;
    RunPath(Colour(d.page, kInk, kPaper, {header}), f);
    ExpectTable(f, s, d, 2);
}

TEST(ColourPage, DottedRowsAndColumns) {
    TableSpec s = Form(300);
    s.dottedRows = {2, 4};
    s.dottedCols = {2};
    // Dense dots: the outermost free dot of a row must come within 10 pixels
    // of the frame line for the row to pair with the frame (5 pixels of
    // widening, 5 of alignment).
    s.dotPitch = 2 * s.thickness + 1;
    const DrawnTable d = tabletest::DrawTable(s);
    Found f;
    RunPath(Colour(d.page, kInk, kPaper), f);
    // A dotted line's box is widened by 2 pixels across it.
    ExpectTable(f, s, d, 4);
}

TEST(ColourPage, MergedCellsAndAThickRule) {
    TableSpec s = Form(200);
    // TruthCells works from the same specification, so the expected number of cells already takes
    // the merged ones into account.
    s.merged = {{1, 1}, {3, 2}, {3, 3}};
    s.thickRows = {1};
    s.specks = 40;
    const DrawnTable d = tabletest::DrawTable(s);
    Found f;
    // Red ink is brighter than the blue used elsewhere in its strongest channel, but must still
    // count as dark: the red weight gives 306 * 190 / 1024, about 57.
    RunPath(Colour(d.page, {190, 20, 20}, {255, 255, 255}), f);
    ExpectTable(f, s, d, 2);
}

TEST(ColourPage, SkewedForm) {
    // A line keeps one box, so a cell runs between the boxes of its lines:
    // its sides move by the rise of a line across the table.
    for (double skew : {0.5, -1.0}) {
        TableSpec s = Form(300);
        s.skewDegrees = skew;
        const DrawnTable d = tabletest::DrawTable(s);
        // The rise is the table's width times the tangent of the angle: a line of 1000 pixels
        // climbs about 9 at 0.5 degrees and 17 at 1 degree. The sign is dropped because the
        // tolerance is used for both directions.
        const double rise = (s.cols.back() - s.cols.front()) * std::tan(std::abs(skew) * M_PI / 180.0);
        Found f;
        RunPath(Colour(d.page, kInk, kPaper), f);
        SCOPED_TRACE(skew);
        ExpectTable(f, s, d, 2 + rise);
    }
}

TEST(ColourPage, GreyAndOneBitBitmaps) {
    const TableSpec s = Form(200);
    const DrawnTable d = tabletest::DrawTable(s);
    {
        Found f;
        RunPath(Grey8(d.page, 40, 235), f);
        SCOPED_TRACE("grey");
        ExpectTable(f, s, d, 2);
    }
    {
        Found f;
        // The 1-bit page turns into grey levels of 0 and 255 alone, so the same path has to work
        // without any shades between ink and paper.
        RunPath(Mono(d.page), f);
        SCOPED_TRACE("1-bit");
        ExpectTable(f, s, d, 2);
    }
}

TEST(ColourPage, PageWithoutLines) {
    Bitmap page(400, 300);
    page.Fill(50, 50, 60, 62);  // a blob, no lines
    Found f;
    RunPath(Colour(page, kInk, kPaper), f);
    // A page without a table is a success with a count of 0; the return code does not tell whether
    // something was found.
    EXPECT_EQ(f.rc, 0);
    EXPECT_EQ(f.result.count, 0);
    EXPECT_EQ(f.result.totalCells, 0);
}

TEST(ColourPage, LineArraysIndexedByLineIndex) {
    const TableSpec s = Form(200);
    const DrawnTable d = tabletest::DrawTable(s);
    Found f;
    RunPath(Colour(d.page, kInk, kPaper), f);
    ASSERT_EQ(f.rc, 0);
    ASSERT_EQ(f.result.count, 1);
    const HyouWork& w = f.result.tables[0];
    int valid = 0;
    for (int i = 0; i < w.hSegCount; ++i)
        if (w.hSegs[i].valid) {
            // The position in the array is the line's index, so a cell's line numbers can be used
            // directly. Closing the gaps left by invalid lines would break that.
            EXPECT_EQ(w.hSegs[i].index, i);
            ++valid;
        }
    // hSegCount may be larger than the number of real lines. Just the valid entries are expected
    // to match the drawn ones, so readers must test valid.
    EXPECT_EQ(valid, static_cast<int>(d.hlines.size()));
    valid = 0;
    for (int i = 0; i < w.vSegCount; ++i)
        if (w.vSegs[i].valid) {
            EXPECT_EQ(w.vSegs[i].index, i);
            ++valid;
        }
    EXPECT_EQ(valid, static_cast<int>(d.vlines.size()));
}

}  // namespace
