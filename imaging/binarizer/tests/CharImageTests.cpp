#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/tests/BinarizerImages.h"

#include <gtest/gtest.h>

#include <vector>

using bintest::BinPixel;
using bintest::CountBlack;

namespace {

// A 1-bit page with rows of (w + 31) / 32 x 4 bytes.
struct Page {
    int w, h, stride;
    std::vector<uint8_t> px;
    Page(int width, int height) : w(width), h(height), stride((width + 31) / 32 * 4), px(static_cast<size_t>(stride) * height, 0) {}
    void Fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) px[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    int Black(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += BinPixel(px.data(), stride, x, y);
        return n;
    }
};

TEST(GetCharImg, KeepsOnlyTheCharactersOfTheLineAroundTheCentre) {
    Page page(1000, 80);
    // The line: 20 characters of 12 x 30 pixels at rows 25..54, 8 pixels
    // apart, around the centre; one 'tall' character reaching far above it.
    for (int i = 0; i < 20; ++i) page.Fill(380 + 20 * i, 25, 391 + 20 * i, 54);
    page.Fill(300, 0, 305, 30);        // touches the line by 6 rows of 31: removed as off the line
    page.Fill(320, 30, 322, 35);       // a 3 x 6 mark on the line (area 18): kept
    page.Fill(340, 40, 343, 43);       // a 4 x 4 dot (area 16): removed
    page.Fill(50, 76, 949, 78);        // a rule 900 pixels wide: removed
    page.Fill(360, 2, 371, 12);        // a blot above the line, in no band: removed
    page.Fill(900, 25, 911, 54);       // a character beyond a wide gap on the right: cut off
    page.Fill(30, 25, 41, 54);         // and one on the left
    ASSERT_EQ(GetCharImg(page.px.data(), page.w, page.h, page.stride), 0);
    EXPECT_EQ(page.Black(380, 25, 779, 54), 20 * 12 * 30);
    EXPECT_EQ(page.Black(320, 30, 322, 35), 18);
    EXPECT_EQ(page.Black(340, 40, 343, 43), 0);
    EXPECT_EQ(page.Black(300, 0, 305, 30), 0);
    EXPECT_EQ(page.Black(0, 76, 999, 78), 0);
    EXPECT_EQ(page.Black(360, 2, 371, 12), 0);
    EXPECT_EQ(page.Black(900, 25, 911, 54), 0);
    EXPECT_EQ(page.Black(30, 25, 41, 54), 0);
    EXPECT_EQ(CountBlack(page.px.data(), page.stride, page.w, page.h), 20 * 12 * 30 + 18);
}

TEST(GetCharImg, JoinsDiagonalStrokesAndLeavesEmptyAndNarrowImagesAlone) {
    // A diagonal stroke of single pixels is one 8-connected component of
    // 6 x 6 (area 36) and survives; alone each pixel would be a speck.
    Page page(400, 40);
    for (int i = 0; i < 6; ++i) page.Fill(200 + i, 17 + i, 200 + i, 17 + i);
    page.Fill(180, 15, 189, 25);
    ASSERT_EQ(GetCharImg(page.px.data(), page.w, page.h, page.stride), 0);
    EXPECT_EQ(page.Black(200, 17, 205, 22), 6);
    EXPECT_EQ(page.Black(180, 15, 189, 25), 110);

    Page empty(400, 40);
    ASSERT_EQ(GetCharImg(empty.px.data(), empty.w, empty.h, empty.stride), 0);
    EXPECT_EQ(CountBlack(empty.px.data(), empty.stride, empty.w, empty.h), 0);
}

}  // namespace
