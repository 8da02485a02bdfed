#include "imaging/OnxHelper/OnxHelper.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int32_t kBudget = 1 << 20;

struct Image {
    int32_t w, h;
    std::vector<uint8_t> px;
    uint8_t& at(int32_t y, int32_t x) { return px[static_cast<size_t>(y) * w + x]; }
};

Image Make(int32_t w, int32_t h, uint8_t v) { return Image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, v)}; }

std::vector<uint8_t> Combined(const Image& src, const Image& marker, const Image& threshold, uint8_t g) {
    std::vector<uint8_t> out(src.px.size(), 0xAA);
    const RoiSize size{src.w, src.h};
    EXPECT_EQ(onxHelper_BinarizeTo8uCombined(src.px.data(), src.w, marker.px.data(), threshold.px.data(), g, &size,
                                             kBudget, out.data(), src.w),
              1);
    return out;
}

TEST(CombinedBinarisation, WithoutEdgePixelsEveryPixelMeetsTheGlobalThreshold) {
    // Also pages that lie wholly in the four-pixel frame.
    for (const auto& [w, h] : {std::pair{40, 30}, std::pair{8, 30}, std::pair{30, 3}, std::pair{1, 1}}) {
        Image src = Make(w, h, 0);
        for (size_t i = 0; i < src.px.size(); ++i) src.px[i] = static_cast<uint8_t>((i * 37) % 256);
        const auto out = Combined(src, Make(w, h, 0), Make(w, h, 0), 128);
        for (size_t i = 0; i < src.px.size(); ++i) ASSERT_EQ(out[i], src.px[i] >= 128) << w << "x" << h << " " << i;
    }
}

TEST(CombinedBinarisation, OneEdgePixelSetsTheThresholdAroundIt) {
    // Source 100 everywhere, g 50 (all 1 against g); one edge pixel at
    // (10, 10) with threshold 120: its 5 x 5 neighbours, itself excluded,
    // compare with 120 and become 0. Thresholds of 0 around an edge fall
    // back to g.
    Image src = Make(30, 30, 100), marker = Make(30, 30, 0), threshold = Make(30, 30, 0);
    marker.at(10, 10) = 1;
    threshold.at(10, 10) = 120;
    marker.at(20, 20) = 1;  // threshold 0: N = 1, T = g
    marker.at(1, 1) = 1;    // in the frame
    threshold.at(1, 1) = 250;
    const auto out = Combined(src, marker, threshold, 50);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const bool near = std::abs(y - 10) <= 2 && std::abs(x - 10) <= 2 && !(y == 10 && x == 10);
            EXPECT_EQ(out[static_cast<size_t>(y) * 30 + x], near ? 0 : 1) << y << "," << x;
        }
    // Two edge pixels averaged: thresholds 90 and 130 give a mean of 110.
    marker.at(12, 12) = 1;
    threshold.at(12, 12) = 90;
    threshold.at(10, 10) = 130;
    src.at(11, 11) = 110;
    src.at(11, 12) = 109;
    const auto mean = Combined(src, marker, threshold, 50);
    EXPECT_EQ(mean[11 * 30 + 11], 1);
    EXPECT_EQ(mean[11 * 30 + 12], 0);
}

TEST(CombinedBinarisation, TextOnShadedPaperAfterTheEdgeThresholds) {
    // Paper shading from 200 down to 110, strokes of 60 that are darker
    // than the paper around them but not than the global threshold 120
    // chosen for the bright side: the local thresholds separate them.
    const int32_t w = 120, h = 90;
    Image page = Make(w, h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) page.at(y, x) = static_cast<uint8_t>(200 - 90 * x / (w - 1));
    std::vector<std::pair<int32_t, int32_t>> strokes;
    for (int32_t y = 15; y + 12 < h; y += 25)
        for (int32_t x = 12; x + 4 < w - 8; x += 14) {
            for (int32_t r = y; r < y + 12; ++r)
                for (int32_t c = x; c < x + 4; ++c) page.at(r, c) = 60;
            strokes.push_back({y, x});
        }
    Image marker = Make(w, h, 0), threshold = Make(w, h, 0);
    std::array<int32_t, 64> dark{}, edge{};
    const RoiSize size{w, h};
    ASSERT_EQ(onxHelper_GetEdgeThreshold8u8u(page.px.data(), w, marker.px.data(), w, threshold.px.data(), w, &size,
                                             0, 40, 32, 4, dark.data(), edge.data(), kBudget),
              1);
    const auto out = Combined(page, marker, threshold, 120);
    for (const auto& [y, x] : strokes)
        for (int32_t r = y; r < y + 12; ++r)
            for (int32_t c = x; c < x + 4; ++c) EXPECT_EQ(out[static_cast<size_t>(r) * w + c], 0) << r << "," << c;
    // Paper away from the strokes by more than two pixels stays white
    // where it is above g, in the frame included.
    EXPECT_EQ(out[2 * w + 2], 1);
    EXPECT_EQ(out[(h - 1) * w + 20], 1);
    for (int32_t x = 4; x < w - 4; ++x) EXPECT_EQ(out[5 * w + x], page.at(5, x) >= 120) << x;
}

TEST(SumFilters, CountTheMarkedNeighboursAndFillTheRest) {
    Image marker = Make(12, 10, 0);
    marker.at(5, 5) = 1;
    marker.at(5, 6) = 1;
    for (const uint8_t fill : {0, 1}) {
        std::vector<uint8_t> out(marker.px.size(), 0);
        const RoiSize size{12, 10};
        ASSERT_EQ(onxHelper_SumFilter8u(marker.px.data(), 12, out.data(), 12, &size, fill), 1);
        EXPECT_EQ(out[5 * 12 + 5], 1);  // the other marked pixel
        EXPECT_EQ(out[4 * 12 + 5], 2);
        EXPECT_EQ(out[3 * 12 + 8], 1);
        EXPECT_EQ(out[0], fill);       // border and empty sums take the fill
        EXPECT_EQ(out[9 * 12 + 1], fill);
    }
    // 8-bit sums wrap; 16-bit sums do not, and only written sums of 0 take the fill.
    Image bright = Make(9, 9, 200);
    std::vector<uint8_t> out8(81, 0);
    std::vector<int16_t> out16(81, 7);
    const RoiSize size{9, 9};
    ASSERT_EQ(onxHelper_SumFilter8u(bright.px.data(), 9, out8.data(), 9, &size, 0), 1);
    EXPECT_EQ(out8[4 * 9 + 4], (24 * 200) % 256);
    ASSERT_EQ(onxHelper_SumFilter8u16s(bright.px.data(), 9, out16.data(), 18, &size, -1), 1);
    EXPECT_EQ(out16[4 * 9 + 4], 24 * 200);
    EXPECT_EQ(out16[0], 7);
    Image dark = Make(9, 9, 0);
    ASSERT_EQ(onxHelper_SumFilter8u16s(dark.px.data(), 9, out16.data(), 18, &size, -1), 1);
    EXPECT_EQ(out16[4 * 9 + 4], -1);
}

TEST(SumFilters, CompareStepMatchesProductAgainstThreshold) {
    const std::vector<uint8_t> src = {10, 10, 10, 0, 255, 3};
    const std::vector<uint8_t> count = {1, 2, 3, 5, 1, 24};
    const std::vector<int16_t> thr = {10, 21, 29, 0, 256, 72};
    std::vector<uint8_t> out(6, 9);
    const RoiSize size{6, 1};
    onxHelper_BinarizeTo8u(src.data(), 6, thr.data(), 13, count.data(), 6, out.data(), 6, &size);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 0, 1, 1, 0, 1}));
    const RoiSize empty{0, 1};
    onxHelper_BinarizeTo8u(src.data(), 6, thr.data(), 12, count.data(), 6, out.data(), 6, &empty);
    EXPECT_EQ(out[1], 0);
}

}  // namespace
