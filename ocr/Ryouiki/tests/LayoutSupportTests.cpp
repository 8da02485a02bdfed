// Support of the page layout analysis: white gutters between columns, the
// text-block test on drawn text, and 1-bit scaling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/Ryouiki/LayoutSupport.h"
#include "ocr/base/tests/DrawnPage.h"

namespace {

LayoutRect Rect(int x1, int y1, int x2, int y2) {
    return {0,
            static_cast<uint16_t>(x1),
            static_cast<uint16_t>(y1),
            static_cast<uint16_t>(x2),
            static_cast<uint16_t>(y2),
            0,
            0};
}

TEST(LayoutSupport, WhiteColumnBetweenTextColumnsBecomesAGutter) {
    // A 3000-pixel page: two columns of 40 text lines (boxes 60 high at a
    // pitch of 70) leaving x 1000-1079 white over y 100-2900.
    const LayoutRect page = Rect(0, 0, 2099, 2999);
    std::vector<LayoutRect> obstacles;
    for (int i = 0; i < 40; ++i) {
        obstacles.push_back(Rect(100, 100 + i * 70, 999, 159 + i * 70));
        obstacles.push_back(Rect(1080, 100 + i * 70, 1999, 159 + i * 70));
    }
    obstacles.push_back(Rect(100, 40, 1999, 99));      // a heading across both columns
    obstacles.push_back(Rect(100, 2901, 1999, 2960));  // a footer across both
    std::vector<WhiteRect> out(4 * obstacles.size() + 100);
    int n = 0;
    ASSERT_EQ(whitespace_rectangles(page, page, obstacles.data(), static_cast<int>(obstacles.size()), nullptr, 0, 75,
                                    2000, out.data(), static_cast<int>(out.size()), &n),
              0);
    whitespace_to_gutters(out.data(), &n);
    bool found = false;
    for (int i = 0; i < n; ++i) {
        const int x1 = out[i].top_left & 0xFFFF, y1 = out[i].top_left >> 16;
        const int x2 = out[i].bottom_right & 0xFFFF, y2 = out[i].bottom_right >> 16;
        EXPECT_EQ(x2 - x1 + 1, 3);
        if (x1 == (1000 + 1079) / 2 - 1 && y1 == 100 + 25 && y2 == 2900 - 25) found = true;
    }
    EXPECT_TRUE(found);
    // No obstacle: nothing to search.
    EXPECT_EQ(whitespace_rectangles(page, page, nullptr, 0, nullptr, 0, 75, 2000, out.data(), 10, &n), 9);
}

TEST(LayoutSupport, TextBlockTestOnDrawnText) {
    const ocrtest::PageDrawer drawer(std::string(KORVANE_TEST_FONT_DIR) + "/DejaVuSans.ttf");
    ASSERT_TRUE(drawer.ok());
    ocrtest::DrawnPage page =
        drawer.Draw({U"Reading order matters for", U"every region of a page and", U"for its lines"}, 12, 300, false);
    const int w = page.width;
    int verdict = -1;
    ASSERT_EQ(discriminate_textblock(page.bits.data(), w, page.lines[0].x1, page.lines[0].y1, page.lines[1].x2,
                                     page.lines[2].y2, &verdict),
              0);
    EXPECT_EQ(verdict, 1);
    // A solid block is no text; nor is a box narrower than 20 pixels.
    page.Fill(10, 10, 60, 60);
    ASSERT_EQ(discriminate_textblock(page.bits.data(), w, 10, 10, 60, 60, &verdict), 0);
    EXPECT_EQ(verdict, 0);
    ASSERT_EQ(discriminate_textblock(page.bits.data(), w, page.lines[0].x1, page.lines[0].y1, page.lines[0].x1 + 18,
                                     page.lines[2].y2, &verdict),
              0);
    EXPECT_EQ(verdict, 0);
    // Regularity: runs of equal length above a flat curve.
    std::vector<int32_t> comb(100, 0);
    for (int i = 0; i < 100; ++i) comb[i] = i % 10 < 4 ? 10 : 0;
    EXPECT_NEAR(profile_regularity(comb.data(), 100), 1.0, 1e-9);
    EXPECT_EQ(profile_regularity(comb.data(), 19), 0.0);
}

TEST(LayoutSupport, ScalingPicksTheNearestSourcePixel) {
    // A checker of 1-pixel squares scaled by 0.5 (step 2048): every second
    // pixel of every second row, all black; by 2 each pixel doubles.
    const int W = 64, H = 40, rb = (W + 31) / 32 * 4;
    std::vector<uint8_t> src(static_cast<size_t>(rb) * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if ((x + y) % 2 == 0) src[static_cast<size_t>(y) * rb + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    const int hw = 32, hh = 20, hrb = 4;
    std::vector<uint8_t> half(static_cast<size_t>(hrb) * hh, 0xAA);
    ASSERT_EQ(scale_bitimage(src.data(), W, H, 1, 0.5, half.data(), hw, hh, 1), 0);
    for (int y = 0; y < hh; ++y)
        for (int b = 0; b < 4; ++b) EXPECT_EQ(half[static_cast<size_t>(y) * hrb + b], 0xFF) << y;
    const int dw = 128, dh = 80, drb = 16;
    std::vector<uint8_t> twice(static_cast<size_t>(drb) * dh);
    ASSERT_EQ(scale_bitimage(src.data(), W, H, 1, 2.0, twice.data(), dw, dh, 1), 0);
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const bool black = twice[static_cast<size_t>(y) * drb + x / 8] & (0x80 >> (x % 8));
            ASSERT_EQ(black, ((x / 2) + (y / 2)) % 2 == 0) << x << "," << y;
        }
    EXPECT_EQ(scale_bitimage(src.data(), W, H, 1, 2.0, twice.data(), dw, dh, 8), 14);
}

}  // namespace
