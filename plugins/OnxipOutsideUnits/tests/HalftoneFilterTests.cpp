// The halftone, emphasis and white-level kernels on images drawn by code.
#include "plugins/OnxipOutsideUnits/FilterKernels.h"
#include "plugins/OnxipOutsideUnits/HalftoneKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using outside_units::DitherPattern;

// The share of white pixels in a square of the 1-bit image.
double WhiteShare(const std::vector<uint8_t>& bits, size_t stride, uint32_t x0, uint32_t y0, uint32_t size) {
    uint32_t white = 0;
    for (uint32_t y = y0; y < y0 + size; ++y)
        for (uint32_t x = x0; x < x0 + size; ++x) white += (bits[y * stride + x / 8] >> (7 - x % 8)) & 1;
    return static_cast<double>(white) / (size * size);
}

// A grey ramp across (0 at the left, 255 at the right) dithered by every
// named pattern and by diffusion: the share of white in each 16 x 16 block
// follows the ramp's mean there.
TEST(Halftones, DitheredRampFollowsTheRamp) {
    constexpr uint32_t w = 256, h = 64;
    std::vector<uint8_t> grey(w * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) grey[y * w + x] = static_cast<uint8_t>(x);
    const size_t stride = w / 8 + 1;  // padded
    for (int method = -1; method < 4; ++method) {
        SCOPED_TRACE(method);
        std::vector<uint8_t> bits(stride * h, 0xAA);
        if (method < 0) {
            ASSERT_TRUE(outside_units::ErrorDiffusion(grey.data(), w, w, h, bits.data(), stride));
        } else {
            DitherPattern p;
            ASSERT_TRUE(outside_units::NamedPattern(method, &p));
            outside_units::OrderedDither(grey.data(), w, w, h, p, bits.data(), stride);
        }
        for (uint32_t bx = 0; bx < w; bx += 16) {
            const double mean = (bx + 7.5) / 255.0;
            EXPECT_NEAR(WhiteShare(bits, stride, bx, 16, 16), mean, method < 0 ? 0.06 : 0.04) << "block at " << bx;
        }
        for (uint32_t y = 0; y < h; ++y) {
            EXPECT_EQ(bits[y * stride] & 0x80, 0) << "black stays black, line " << y;
            EXPECT_EQ(bits[y * stride + 31] & 1, 1) << "white stays white, line " << y;
        }
    }
    DitherPattern p;
    EXPECT_FALSE(outside_units::NamedPattern(4, &p));
}

// Error diffusion of noise at widths around a byte gives, bit for bit, the
// plain Floyd-Steinberg rule: errors in sixteenths (7 ahead, 3, 5 and 1 on
// the next line, each divided toward zero), a pixel white from 128, every
// other line right to left; the unused low bits of a line's last byte 0.
TEST(Halftones, ErrorDiffusionIsFloydSteinbergBitForBit) {
    std::mt19937 random(9);
    for (const uint32_t w : {1u, 7u, 8u, 13u, 64u}) {
        SCOPED_TRACE(w);
        const uint32_t h = 6;
        std::vector<uint8_t> grey(w * h);
        for (uint8_t& v : grey) v = static_cast<uint8_t>(random());
        const size_t stride = (w + 7) / 8 + 1;
        std::vector<uint8_t> bits(stride * h, 0xAA);
        ASSERT_TRUE(outside_units::ErrorDiffusion(grey.data(), w, w, h, bits.data(), stride));
        std::vector<int> error((w + 2) * (h + 1), 0);  // a guard column either side
        const auto at = [&](int x, uint32_t y) -> int& { return error[y * (w + 2) + static_cast<uint32_t>(x + 1)]; };
        for (uint32_t y = 0; y < h; ++y) {
            const int step = y % 2 == 0 ? 1 : -1;
            for (uint32_t i = 0; i < w; ++i) {
                const int x = step > 0 ? static_cast<int>(i) : static_cast<int>(w - 1 - i);
                const int v = grey[y * w + static_cast<uint32_t>(x)] * 16 + at(x, y);
                const bool white = v >= 128 * 16;
                const int e = white ? v - 255 * 16 : v;
                at(x + step, y) += e * 7 / 16;
                at(x - step, y + 1) += e * 3 / 16;
                at(x, y + 1) += e * 5 / 16;
                at(x + step, y + 1) += e / 16;
                const int bit = (bits[y * stride + static_cast<uint32_t>(x) / 8] >> (7 - x % 8)) & 1;
                ASSERT_EQ(bit, white ? 1 : 0) << x << "," << y;
            }
            if (w % 8) { ASSERT_EQ(bits[y * stride + w / 8] & (0xFF >> (w % 8)), 0) << y; }
        }
    }
}

TEST(Halftones, CustomPatterns) {
    std::vector<uint8_t> items(256);
    for (size_t i = 0; i < items.size(); ++i) items[i] = static_cast<uint8_t>(i);
    struct Case {
        uint32_t length, width, height;
        bool ok;
        uint32_t w, h;
    };
    const Case cases[] = {
        {64, 0, 0, true, 8, 8},   {256, 0, 0, true, 16, 16}, {100, 0, 0, false, 0, 0},
        {6, 3, 2, true, 3, 2},    {4, 3, 2, false, 0, 0},    {1024, 33, 32, false, 0, 0},
    };
    for (const Case& c : cases) {
        DitherPattern p;
        EXPECT_EQ(outside_units::CustomPattern(c.length, c.width, c.height, items.data(), &p), c.ok) << c.length;
        if (c.ok) {
            EXPECT_EQ(std::make_pair(p.width, p.height), std::make_pair(c.w, c.h));
        }
    }
    // A 2 x 1 pattern of thresholds 100 and 200 over a flat 150: every other
    // pixel white, the rest black.
    DitherPattern p;
    const uint8_t two[2] = {100, 200};
    ASSERT_TRUE(outside_units::CustomPattern(2, 2, 1, two, &p));
    const std::vector<uint8_t> flat(10, 150);
    std::vector<uint8_t> bits(2 * 2);
    outside_units::OrderedDither(flat.data(), 5, 5, 2, p, bits.data(), 2);
    EXPECT_EQ(bits[0], 0xA8);
    EXPECT_EQ(bits[2], 0xA8);
}

// A dark-to-light step sharpened: each side overshoots away from the other
// by the amount asked, flat areas stay as they are; softening pulls the
// step's pixels toward each other.
TEST(Emphasis, SharpenedEdgeOvershoots) {
    constexpr uint32_t w = 12, h = 5;
    for (const int channels : {1, 3}) {
        SCOPED_TRACE(channels);
        const size_t stride = w * channels + 2;
        auto step = [&] {
            std::vector<uint8_t> img(stride * h, 7);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    for (int c = 0; c < channels; ++c) img[y * stride + x * channels + c] = x < 6 ? 60 : 180;
            return img;
        };
        auto at = [&](const std::vector<uint8_t>& img, uint32_t x) { return img[2 * stride + x * channels]; };
        std::vector<uint8_t> img = step();
        ASSERT_TRUE(outside_units::UnsharpMask(img.data(), stride, w, h, channels, 4));
        // Amount 1: v + (v - mean); the mean at x = 5 is (2 x 60 + 180) / 3 = 100.
        EXPECT_EQ(at(img, 5), 20);
        EXPECT_EQ(at(img, 6), 220);
        EXPECT_EQ(at(img, 1), 60);
        EXPECT_EQ(at(img, 10), 180);
        EXPECT_EQ(img[stride - 1], 7) << "padding untouched";
        img = step();
        ASSERT_TRUE(outside_units::UnsharpMask(img.data(), stride, w, h, channels, 8));
        EXPECT_EQ(at(img, 5), 0) << "limited at black";
        img = step();
        ASSERT_TRUE(outside_units::UnsharpMask(img.data(), stride, w, h, channels, -4));
        EXPECT_EQ(at(img, 5), 100);
        EXPECT_EQ(at(img, 6), 140);
    }
    EXPECT_EQ(outside_units::EmphasisAmount(0), 0);
    EXPECT_GT(outside_units::EmphasisAmount(3), outside_units::EmphasisAmount(1));
    EXPECT_EQ(outside_units::EmphasisAmount(outside_units::kEdgeExtraction), 0);
    EXPECT_LT(outside_units::EmphasisAmount(7), outside_units::EmphasisAmount(4));
}

// A greyish page (paper 200 with text at 40) gets its paper lifted to white
// and its text scaled with it; a page with no light pixels is left alone.
// Every emphasis amount, on noise in grey and colour at line lengths around
// the sixteen-value steps, gives each value v + amount / 4 (v - the mean of
// its 3 x 3 neighbourhood, edges repeated) rounded half up, limited to
// 0..255.
TEST(Emphasis, EveryValueIsItsNeighbourhoodsUnsharpMask) {
    std::mt19937 random(11);
    for (const int channels : {1, 3})
        for (const uint32_t w : {1u, 7u, 19u, 40u})
            for (const int amount : {2, 4, 6, 8, -1, -2, -3, -4}) {
                SCOPED_TRACE(testing::Message() << channels << " " << w << " " << amount);
                const uint32_t h = 4;
                const size_t stride = w * channels + 3;
                std::vector<uint8_t> img(stride * h);
                for (uint8_t& v : img) v = static_cast<uint8_t>(random());
                const std::vector<uint8_t> in = img;
                ASSERT_TRUE(outside_units::UnsharpMask(img.data(), stride, w, h, channels, amount));
                for (uint32_t y = 0; y < h; ++y)
                    for (uint32_t x = 0; x < w; ++x)
                        for (int c = 0; c < channels; ++c) {
                            int sum = 0;
                            for (int dy = -1; dy <= 1; ++dy)
                                for (int dx = -1; dx <= 1; ++dx) {
                                    const auto yy = static_cast<uint32_t>(std::clamp<int>(int(y) + dy, 0, int(h) - 1));
                                    const auto xx = static_cast<uint32_t>(std::clamp<int>(int(x) + dx, 0, int(w) - 1));
                                    sum += in[yy * stride + xx * channels + c];
                                }
                            const int v = in[y * stride + x * channels + c];
                            // v + amount (9 v - sum) / 36, rounded half up.
                            const int num = amount * (9 * v - sum);
                            const int step = static_cast<int>(std::floor(num / 36.0 + 0.5));
                            ASSERT_EQ(img[y * stride + x * channels + c], std::clamp(v + step, 0, 255))
                                << x << "," << y << "," << c;
                        }
            }
}

// The box mean of every value is the rounded mean of its size x size
// neighbourhood, edges repeated, also for images narrower or lower than the
// box, for the windows summed by vectors (up to 15 x 15) and the larger
// ones, on noise and on white (the largest sums).
TEST(PatternRemoval, BoxMeanOfEveryNeighbourhood) {
    std::mt19937 random(5);
    for (const uint32_t size : {3u, 5u, 7u, 15u, 17u})
        for (const uint32_t w : {1u, 2u, 5u, 23u, 67u})
            for (const uint32_t h : {1u, 4u, 9u})
                for (const bool white : {false, true}) {
                    if (white && w < 23) continue;
                    SCOPED_TRACE(testing::Message() << size << " " << w << "x" << h << (white ? " white" : ""));
                    const size_t stride = w + 2;
                    std::vector<uint8_t> src(stride * h), dst(w * h);
                    for (uint8_t& v : src) v = white ? 255 : static_cast<uint8_t>(random());
                    ASSERT_TRUE(outside_units::BoxMean(src.data(), stride, w, h, size, dst.data(), w));
                    const int r = static_cast<int>(size / 2);
                    for (uint32_t y = 0; y < h; ++y)
                        for (uint32_t x = 0; x < w; ++x) {
                            int sum = 0;
                            for (int dy = -r; dy <= r; ++dy)
                                for (int dx = -r; dx <= r; ++dx)
                                    sum += src[std::clamp<int>(int(y) + dy, 0, int(h) - 1) * stride +
                                               std::clamp<int>(int(x) + dx, 0, int(w) - 1)];
                            const int area = static_cast<int>(size * size);
                            ASSERT_EQ(dst[y * w + x], (sum + area / 2) / area) << x << "," << y;
                        }
                }
}

// Edge extraction of noise at line lengths around the sixteen-value steps:
// each value is 255 - 4 |9 v - sum9| / 9, at least 0.
TEST(Emphasis, EdgeExtractionOfEveryNeighbourhood) {
    std::mt19937 random(3);
    for (const int channels : {1, 3})
        for (const uint32_t w : {1u, 7u, 19u, 40u}) {
            const uint32_t h = 3;
            const size_t stride = w * channels + 1;
            std::vector<uint8_t> img(stride * h);
            for (uint8_t& v : img) v = static_cast<uint8_t>(random() % 4 ? 200 : random());
            const std::vector<uint8_t> in = img;
            ASSERT_TRUE(outside_units::EdgeExtract(img.data(), stride, w, h, channels));
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    for (int c = 0; c < channels; ++c) {
                        int sum = 0;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx)
                                sum += in[std::clamp<int>(int(y) + dy, 0, int(h) - 1) * stride +
                                          std::clamp<int>(int(x) + dx, 0, int(w) - 1) * channels + c];
                        const int v = in[y * stride + x * channels + c];
                        ASSERT_EQ(img[y * stride + x * channels + c], 255 - std::min(255, std::abs(9 * v - sum) * 4 / 9))
                            << channels << " " << w << " " << x << "," << y << "," << c;
                    }
        }
}

TEST(WhiteLevel, PaperBecomesWhite) {
    uint64_t histogram[256] = {};
    histogram[200] = 9000;
    histogram[198] = 500;
    histogram[40] = 1500;
    EXPECT_EQ(outside_units::PaperWhite(histogram), 200);
    uint8_t table[256];
    outside_units::BuildWhiteLevelTable(200, table);
    EXPECT_EQ(table[200], 255);
    EXPECT_EQ(table[40], 51);
    EXPECT_EQ(table[230], 255);
    const uint64_t dark[256] = {5, 7};
    EXPECT_EQ(outside_units::PaperWhite(dark), 0);
    outside_units::BuildWhiteLevelTable(0, table);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], i);
}

}  // namespace
