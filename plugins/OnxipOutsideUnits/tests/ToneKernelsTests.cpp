// The tone and threshold kernels of the outside units.
#include "plugins/OnxipOutsideUnits/ToneKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using outside_units::ToneValues;

TEST(ToneKernels, GammaFromParameterAndDivisor) {
    struct Case {
        int32_t gamma, divisor, thousandths;
    };
    const Case cases[] = {
        {160, 100, 1600},     // the source's default 1.6
        {100, 100, 1000},     // neutral
        {99, 100, 990},       // 0.994 is carried as 99
        {1, 3, 333},          // truncated
        {100000, 100, 9999},  // limited
        {-5, 100, 0},         // limited
        {160, 0, 1000},       // no divisor: neutral
    };
    for (const Case& c : cases)
        EXPECT_EQ(outside_units::GammaThousandths(c.gamma, c.divisor), c.thousandths) << c.gamma << "/" << c.divisor;
}

TEST(ToneKernels, ToneTables) {
    struct Case {
        const char* name;
        ToneValues values;
        std::vector<std::pair<int, int>> points;  // input, output
        bool identity = false;
    };
    const Case cases[] = {
        {"neutral is the identity", {}, {{0, 0}, {1, 1}, {128, 128}, {254, 254}, {255, 255}}, true},
        // 255 * (i / 255)^(1 / 1.6) + 0.5, truncated.
        {"gamma 1.6 lightens the middle", {50, 50, 0, 255, 1600}, {{0, 0}, {64, 107}, {128, 166}, {255, 255}}},
        {"gamma 0.5 darkens it", {50, 50, 0, 255, 500}, {{0, 0}, {128, 64}, {255, 255}}},
        // At or below the shadow black, at or above the highlight white,
        // stretched in between.
        {"shadow and highlight", {50, 50, 50, 200, 1000}, {{0, 0}, {50, 0}, {140, 153}, {200, 255}, {230, 255}}},
        {"contrast 100", {50, 100, 0, 255, 1000}, {{32, 9}, {128, 128}, {200, 240}}},
        // The engine's brightness comes mirrored: 1 is the lightest (TWAIN
        // +127), 100 the darkest; the curve shifts by (50 - b) / 50 x 0.375 of
        // the range.
        {"brightness 1 lightens", {1, 50, 0, 255, 1000}, {{0, 94}, {128, 222}, {200, 255}}},
        {"brightness 100 darkens", {100, 50, 0, 255, 1000}, {{0, 0}, {100, 6}, {255, 161}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t table[256];
        ASSERT_TRUE(outside_units::BuildToneTable(c.values, table));
        for (const auto& [in, out] : c.points) EXPECT_EQ(table[in], out) << "input " << in;
        for (int i = 1; i < 256; ++i) ASSERT_LE(table[i - 1], table[i]) << "not monotone at " << i;
        EXPECT_EQ(outside_units::IsIdentity(table), c.identity);
    }
}

TEST(ToneKernels, ValuesOutsideTheirRangesAreRefused) {
    uint8_t table[256];
    for (const ToneValues& v : {ToneValues{0, 50, 0, 255, 1000}, ToneValues{50, 101, 0, 255, 1000},
                                ToneValues{50, 50, -1, 255, 1000}, ToneValues{50, 50, 0, 256, 1000},
                                ToneValues{50, 50, 0, 255, 10000}})
        EXPECT_FALSE(outside_units::BuildToneTable(v, table));
}

// The table reaches every byte of each line and nothing past the line.
TEST(ToneKernels, ApplyTableKeepsThePadding) {
    uint8_t invert[256];
    for (int i = 0; i < 256; ++i) invert[i] = static_cast<uint8_t>(255 - i);
    const uint32_t height = 3;
    const size_t rowBytes = 7, stride = 9;
    std::vector<uint8_t> image(stride * height, 0xAA);
    for (size_t i = 0; i < image.size(); ++i)
        if (i % stride < rowBytes) image[i] = static_cast<uint8_t>(i);
    outside_units::ApplyTable(image.data(), stride, rowBytes, height, invert);
    for (size_t i = 0; i < image.size(); ++i)
        EXPECT_EQ(image[i], i % stride < rowBytes ? 255 - i : 0xAA) << "byte " << i;
}

// Every byte value goes through its own table entry, on lines long and short
// enough for both the 32-byte steps and the bytes after them, padded or not.
TEST(ToneKernels, ApplyTableMapsEveryValue) {
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i * 167 + 13);
    struct Case {
        size_t rowBytes, stride;
        uint32_t height;
    };
    for (const Case& c : {Case{1, 1, 5}, Case{31, 31, 3}, Case{33, 40, 9}, Case{256, 256, 4}, Case{7443, 7444, 3},
                          Case{96, 96, 100}}) {
        std::vector<uint8_t> image(c.stride * c.height), original;
        for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + i / 251);
        original = image;
        outside_units::ApplyTable(image.data(), c.stride, c.rowBytes, c.height, table);
        for (size_t i = 0; i < image.size(); ++i)
            ASSERT_EQ(image[i], i % c.stride < c.rowBytes ? table[original[i]] : original[i])
                << "byte " << i << " of lines of " << c.rowBytes << " in " << c.stride;
    }
}

TEST(ToneKernels, ThresholdMakesBitsHighBitFirst) {
    struct Case {
        const char* name;
        std::vector<uint8_t> line;
        uint8_t threshold;
        std::vector<uint8_t> bits;
    };
    const Case cases[] = {
        {"at the threshold is white", {127, 128, 129, 0, 255, 128, 127, 200}, 128, {0x6D}},
        {"threshold 0: all white", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, {0xFF, 0xC0}},
        {"threshold 255: only 255 white", {255, 254, 0, 255}, 255, {0x90}},
        {"a short last byte has 0 in its unused bits", {200, 10, 200, 10, 200, 10, 200, 10, 200, 200, 200}, 100,
         {0xAA, 0xE0}},
        {"a single pixel", {50}, 60, {0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto width = static_cast<uint32_t>(c.line.size());
        // Two lines, the second the first reversed, with padding either side.
        const size_t srcStride = width + 3, dstStride = (width + 7) / 8 + 2;
        std::vector<uint8_t> src(srcStride * 2, 0);
        for (uint32_t x = 0; x < width; ++x) src[x] = src[srcStride + width - 1 - x] = c.line[x];
        std::vector<uint8_t> dst(dstStride * 2, 0x55);
        outside_units::ThresholdToBits(src.data(), srcStride, width, 2, c.threshold, dst.data(), dstStride);
        for (size_t b = 0; b < c.bits.size(); ++b) EXPECT_EQ(dst[b], c.bits[b]) << "byte " << b;
        EXPECT_EQ(dst[c.bits.size()], 0x55) << "wrote past the line";
        for (uint32_t x = 0; x < width; ++x) {
            const bool white = (dst[dstStride + x / 8] >> (7 - x % 8)) & 1;
            EXPECT_EQ(white, c.line[width - 1 - x] >= c.threshold) << "second line, pixel " << x;
        }
    }
}

// Automatic brightness from a page's histogram: plain paper with sensor
// noise (the page a blank sheet gives) is never darkened, a printed page
// gets its ink black and its paper white, and a dim page of low contrast is
// still stretched over the whole range.
TEST(ToneKernels, AutomaticBrightnessNeverDarkensAnEmptyPage) {
    // A normal distribution of `share` of the pixels about `mean`, clipped.
    const auto add = [](uint64_t* h, double mean, double sd, uint64_t count) {
        for (int i = 0; i < 256; ++i) {
            const double lo = i == 0 ? -1e9 : (i - 0.5 - mean) / sd, hi = i == 255 ? 1e9 : (i + 0.5 - mean) / sd;
            h[i] += static_cast<uint64_t>(count * 0.5 * (std::erf(hi / std::sqrt(2.0)) - std::erf(lo / std::sqrt(2.0))));
        }
    };
    struct Case {
        const char* name;
        double paper, noise, inkShare;
        bool darkensInk;  // the ink level comes out near black
    };
    const Case cases[] = {
        {"blank, noisy", 240, 11, 0, false},
        {"blank, very noisy", 225, 18, 0, false},
        {"blank, grey paper", 200, 11, 0, false},
        {"printed", 230, 6, 0.05, true},
        {"printed on noisy paper", 240, 11, 0.03, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t h[256] = {};
        add(h, c.paper, c.noise, static_cast<uint64_t>(1e6 * (1 - c.inkShare)));
        if (c.inkShare > 0) add(h, 30, 4, static_cast<uint64_t>(1e6 * c.inkShare));
        uint8_t t[256];
        outside_units::BuildAutoBrightTable(h, t);
        if (c.darkensInk) {
            EXPECT_LT(t[30], 16);
            EXPECT_GE(t[static_cast<int>(c.paper)], c.paper - 4);
        } else {
            for (int i = 0; i < 256; ++i) ASSERT_GE(t[i], i) << i;
        }
    }
    // A dim, flat-toned page (levels 20 to 99 evenly) is stretched to 0..255.
    uint64_t dim[256] = {};
    for (int i = 20; i < 100; ++i) dim[i] = 1000;
    uint8_t t[256];
    outside_units::BuildAutoBrightTable(dim, t);
    EXPECT_EQ(t[20], 0);
    EXPECT_EQ(t[99], 255);
}

}  // namespace
