// The advanced engine's analysis image: the resolution brought into
// 150-299 dpi, the background cancelled or a black border added, colour
// reduced to the largest byte of each pixel.
#include "pipeline/include/OnxipCommon.h"
#include "platform/testsupport/TestSupport.h"
#include "plugins/OnxipDeskewCropping/advanced/AnalysisImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using namespace advanced;

// A random page image in pipeline memory, freed with the object.
struct Image {
    OnxipImageInfo info{};
    Image(uint32_t width, uint32_t height, uint8_t bits, uint16_t dpi, uint32_t seed = 3) {
        info.size = kOnxipImageInfoSize;
        info.bitsPerPixel = bits;
        info.alignment = 4;
        info.margin = bits == 8 ? 3 : 0;
        info.dpi = dpi;
        info.width = width;
        info.height = height;
        EXPECT_EQ(OnxipCommonAllocImage(&info), ONXIP_OK);
        std::mt19937 rng(seed);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width * bits / 8; ++x) Row(y)[x] = static_cast<uint8_t>(rng());
    }
    explicit Image(const OnxipImageInfo& made) : info(made) {}
    ~Image() {
        if (info.data) OnxipCommonFreeMem(info.data);
    }
    uint8_t* Row(uint32_t y) const {
        return static_cast<uint8_t*>(info.data) + static_cast<size_t>(y) * info.bytesPerLine;
    }
    uint8_t Max(uint32_t x, uint32_t y) const {
        const uint8_t* p = Row(y) + x * (info.bitsPerPixel / 8);
        return info.bitsPerPixel == 8 ? p[0] : std::max({p[0], p[1], p[2]});
    }
};

// The analysis image of each resolution band and mode: its size, scale and
// resolution, and every pixel: the largest byte of the input pixel it comes
// from, 16 pixels into a black border, or less the background.
TEST(AnalysisImage, SizeScaleAndPixelsPerBand) {
    struct Case {
        const char* name;
        uint16_t dpi;
        uint8_t bits;
        uint32_t flags;
        double scale;
        uint32_t factorNum, factorDen;  // analysis pixels per input pixel
    };
    const Case cases[] = {
        {"100 dpi colour, border", 100, 24, 0, 2, 2, 1},
        {"200 dpi grey, border", 200, 8, 0, 1, 1, 1},
        {"150 dpi colour, border", 150, 24, 0, 1, 1, 1},
        {"600 dpi grey, border", 600, 8, 0, 0.5, 1, 2},
        {"299 dpi colour, background cancel", 299, 24, kPageBackgroundCancel, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image input(41, 29, c.bits, c.dpi);
        OnxipImageInfo made{};
        double scale = 0;
        bool wasMade = false;
        ASSERT_EQ(GetAnalyticalImage(&made, input.info, c.flags, &scale, &wasMade), kAdvancedOk);
        ASSERT_TRUE(wasMade);
        const Image analysis(made);
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(analysis.info.bitsPerPixel, 8);
        const uint32_t border = c.flags ? 0 : 16;
        const uint32_t w = (41 * c.factorNum + c.factorDen - 1) / c.factorDen;
        const uint32_t h = (29 * c.factorNum + c.factorDen - 1) / c.factorDen;
        ASSERT_EQ(analysis.info.width, w + 2 * border);
        ASSERT_EQ(analysis.info.height, h + 2 * border);
        EXPECT_EQ(analysis.info.dpi, c.dpi * c.factorNum / c.factorDen);
        // The background of cancel mode: the first 16 rows' mean per byte.
        uint32_t sum[3 * 41] = {};
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 41 * c.bits / 8u; ++x) sum[x] += input.Row(y)[x];
        int wrong = 0;
        for (uint32_t y = 0; y < analysis.info.height; ++y)
            for (uint32_t x = 0; x < analysis.info.width; ++x) {
                const uint8_t got = analysis.Row(y)[x];
                if (x < border || y < border || x >= w + border || y >= h + border) {
                    wrong += got != 0;
                    continue;
                }
                const uint32_t ix = (x - border) * c.factorDen / c.factorNum;
                const uint32_t iy = (y - border) * c.factorDen / c.factorNum;
                uint8_t want = input.Max(ix, iy);
                if (c.flags) {
                    const uint8_t* p = input.Row(iy) + ix * 3;
                    want = 0;
                    for (int k = 0; k < 3; ++k) {
                        const int v = p[k] - static_cast<int>(sum[ix * 3 + k] >> 4);
                        want = std::max<uint8_t>(want, static_cast<uint8_t>(std::max(v, 0)));
                    }
                }
                wrong += got != want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The largest byte of every colour pixel, at widths about the sixteen
// pixels a step of the vector path (rows end at most 3 bytes past the
// last pixel).
TEST(AnalysisImage, MaxImageTakesEachPixelsLargestByte) {
    for (uint32_t w : {1u, 15u, 16u, 17u, 32u, 33u, 50u}) {
        SCOPED_TRACE(w);
        const Image input(w, 3, 24, 200, w);
        OnxipImageInfo made{};
        ASSERT_EQ(GetMaxImage(input.info, &made), kAdvancedOk);
        const Image grey(made);
        ASSERT_EQ(grey.info.width, w);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < w; ++x) ASSERT_EQ(grey.Row(y)[x], input.Max(x, y)) << x << "," << y;
    }
}

// 601 x 401 at 600 dpi: every second pixel of every second row, the last
// column and row kept.
TEST(AnalysisImage, HalvedKeepsOddEdges) {
    const Image input(601, 401, 24, 600);
    OnxipImageInfo made{};
    double scale = 0;
    bool resized = false;
    ASSERT_EQ(ResizeImage(&scale, &made, input.info, &resized), kAdvancedOk);
    ASSERT_TRUE(resized);
    const Image half(made);
    EXPECT_EQ(scale, 0.5);
    ASSERT_EQ(half.info.width, 301u);
    ASSERT_EQ(half.info.height, 201u);
    EXPECT_EQ(half.info.dpi, 300);
    EXPECT_EQ(half.info.bytesPerLine, 903u);
    int wrong = 0;
    for (uint32_t y = 0; y < 201; ++y)
        for (uint32_t x = 0; x < 903; ++x) wrong += half.Row(y)[x] != input.Row(2 * y)[(x / 3) * 6 + x % 3];
    EXPECT_EQ(wrong, 0);
}

// 50 dpi is enlarged four times by linear steps between neighbours (the
// last pixel mirrors its left neighbour), rows likewise, the last widened
// row repeated; 49 dpi is refused.
TEST(AnalysisImage, FourTimesLinearAndTooLowResolution) {
    Image input(3, 2, 8, 50);
    const uint8_t rows[2][3] = {{0, 100, 40}, {200, 100, 0}};
    for (int y = 0; y < 2; ++y) std::copy(rows[y], rows[y] + 3, input.Row(y));
    OnxipImageInfo made{};
    double scale = 0;
    bool resized = false;
    ASSERT_EQ(ResizeImage(&scale, &made, input.info, &resized), kAdvancedOk);
    const Image big(made);
    EXPECT_EQ(scale, 4);
    EXPECT_EQ(big.info.dpi, 200);
    ASSERT_EQ(big.info.width, 12u);
    ASSERT_EQ(big.info.height, 8u);
    const uint8_t row0[12] = {0, 25, 50, 75, 100, 85, 70, 55, 40, 55, 70, 85};  // last: q = 100
    const uint8_t row4[12] = {200, 175, 150, 125, 100, 75, 50, 25, 0, 25, 50, 75};
    for (int x = 0; x < 12; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(big.Row(0)[x], row0[x]);
        EXPECT_EQ(big.Row(4)[x], row4[x]);
        EXPECT_EQ(big.Row(1)[x], (3 * row0[x] + row4[x]) >> 2);
        EXPECT_EQ(big.Row(2)[x], (2 * row0[x] + 2 * row4[x]) >> 2);
        EXPECT_EQ(big.Row(3)[x], (row0[x] + 3 * row4[x]) >> 2);
        for (int y = 5; y < 8; ++y) EXPECT_EQ(big.Row(y)[x], row4[x]);
    }
    Image low(3, 2, 8, 49);
    made = OnxipImageInfo{};
    EXPECT_EQ(GetAnalyticalImage(&made, low.info, 0, &scale, &resized), kAdvancedLowResolution);
    EXPECT_FALSE(resized);
    EXPECT_EQ(made.data, nullptr);
}

// A page whose first 16 rows are uniform grey g comes out g lower, never
// below 0; a page of fewer than 16 rows keeps its values.
TEST(AnalysisImage, BackgroundCancel) {
    Image page(20, 40, 8, 200);
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 20; ++x) page.Row(y)[x] = static_cast<uint8_t>(y < 16 ? 30 : (x * 13 + y) % 256);
    OnxipImageInfo made{};
    ASSERT_EQ(CancelBackground(page.info, &made), kAdvancedOk);
    const Image cancelled(made);
    int wrong = 0;
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 20; ++x) wrong += cancelled.Row(y)[x] != std::max(page.Row(y)[x] - 30, 0);
    EXPECT_EQ(wrong, 0);

    const Image shallow(20, 15, 8, 200);
    ASSERT_EQ(CancelBackground(shallow.info, &made), kAdvancedOk);
    const Image kept(made);
    for (uint32_t y = 0; y < 15; ++y) EXPECT_TRUE(std::equal(kept.Row(y), kept.Row(y) + 20, shallow.Row(y)));
}

// Each step of the analysis image reports its time on the debugger output,
// the steps inside the background cancel and the colour reduction too; the
// application's standard output never gets them, and without the debug
// switch nothing is written at all.
TEST(AnalysisImage, StepsReportTheirTimes) {
    const auto progress = [](const Image& page, uint32_t flags, bool debug = true) {
        if (debug) setenv("KORVANE_DEBUG_OUTPUT", "1", 1);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        OnxipImageInfo made{};
        double scale = 0;
        bool isMade = false;
        EXPECT_EQ(GetAnalyticalImage(&made, page.info, flags, &scale, &isMade), kAdvancedOk);
        std::string text = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        unsetenv("KORVANE_DEBUG_OUTPUT");
        const Image owned(made);
        return plat::test::ReplacePattern(text, "took [0-9]+ms", "took #ms");
    };
    const Image colour(40, 40, 24, 200);
    EXPECT_EQ(progress(colour, kPageBackgroundCancel),
              "\tResizeImage took #ms,\n"
              "\t\tOnxipCommonAllocMem took #ms,\n\t\tGetBackgroundData took #ms,\n\t\tCacel process took #ms,\n"
              "\tCancelBackground took #ms,\n"
              "\t\tOnxipCommonAllocMem took #ms,\n\t\tGetting Max took #ms,\n"
              "\tGetMaxImage took #ms,\n");
    const Image grey(40, 40, 8, 200);
    EXPECT_EQ(progress(grey, 0), "\tResizeImage took #ms,\n\tOverScanImage took #ms,\n");
    EXPECT_EQ(progress(colour, kPageBackgroundCancel, false), "");
}

}  // namespace
