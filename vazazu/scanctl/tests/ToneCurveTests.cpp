// The tone curves of the Color page's preview against values worked out by
// hand, the tables per image mode, the sample pictures of every bit count
// and the After picture.
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/dialogs/ToneCurve.h"

#include "platform/base/Bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class PreviewToneCurve : public ::testing::Test {
protected:
    void SetUp() override { saved_ = ToneEndpointsFree; }
    void TearDown() override { ToneEndpointsFree = saved_; }
    int32_t saved_ = 0;
};

TEST_F(PreviewToneCurve, ValuesWorkedOutByHand) {
    ToneEndpointsFree = 0;
    // {x, brightness, shadow, contrast, highlight, gamma, expected}.
    const struct {
        int x, b, s, c, h, g, expected;
    } cases[] = {
        {128, 50, 0, 50, 255, 10, 128},   // neutral
        {0, 100, 200, 0, 10, 30, 0},      // fixed end points
        {255, 0, 200, 100, 10, 30, 255},
        {50, 50, 100, 50, 100, 10, 0},    // shadow = highlight = 100: a step at 100
        {100, 50, 100, 50, 100, 10, 0},
        {101, 50, 100, 50, 100, 10, 255},
        {63, 50, 0, 100, 255, 10, 17},    // contrast 100: k = tan(pi/3); below the middle band
        {64, 50, 0, 100, 255, 10, 18},    // in the middle band
        {192, 50, 0, 100, 255, 10, 238},
        {64, 50, 0, 50, 255, 20, 128},    // gamma 2.0: exponent 0.5
        {64, 50, 0, 50, 255, 150, 222},   // gamma 15.0 is taken as 9.9
        {64, 50, 0, 50, 255, 99, 222},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeToneValue(c.x, c.b, c.s, c.c, c.h, c.g), c.expected)
            << c.x << " " << c.b << " " << c.s << " " << c.c << " " << c.h << " " << c.g;
    // Free end points: brightness 100 lifts the range to [0.375, 1],
    // brightness 0 lowers it to [0, 0.625].
    ToneEndpointsFree = 1;
    EXPECT_EQ(ComputeToneValue(0, 100, 0, 50, 255, 10), 96);
    EXPECT_EQ(ComputeToneValue(128, 100, 0, 50, 255, 10), 224);
    EXPECT_EQ(ComputeToneValue(255, 0, 0, 50, 255, 10), 159);
    EXPECT_EQ(ComputeToneValue(0, 0, 0, 50, 255, 10), 0);
}

TEST_F(PreviewToneCurve, TablesPerImageMode) {
    ToneEndpointsFree = 0;
    ToneValues v;  // page values 128 are neutral: (256 - 128) x 100 / 255 = 50
    ToneTables t;
    BuildToneTables(v, 2, 0, false, t);
    for (int j = 0; j < 256; ++j) ASSERT_EQ(t[0][j], j);
    // Colour with per-colour values: each table its own colour.
    v.shadow[1] = 100;
    v.highlight[1] = 100;
    v.gamma[2] = 20;
    BuildToneTables(v, 5, 1, false, t);
    EXPECT_EQ(t[0][64], 64);
    EXPECT_EQ(t[1][100], 0);
    EXPECT_EQ(t[1][101], 255);
    EXPECT_EQ(t[2][64], 128);
    // Mode 5 without per-colour settings: red's values everywhere.
    BuildToneTables(v, 5, 0, false, t);
    EXPECT_EQ(t[1][101], 101);
    EXPECT_EQ(t[2][64], 64);
    // A brightness of 1 on the page is dark unless the stored brightness is
    // reversed (then the page's value is the curve's own).
    v = {};
    v.brightness[0] = 1;
    BuildToneTables(v, 2, 0, false, t);
    EXPECT_EQ(t[0][128], ComputeToneValue(128, 100, 0, 50, 255, 10));
    BuildToneTables(v, 2, 0, true, t);
    EXPECT_EQ(t[0][128], ComputeToneValue(128, 0, 0, 50, 255, 10));
    // Black and white: binarised at the threshold, at 128 while it is 0.
    v = {};
    v.threshold = 0;
    BuildToneTables(v, 0, 0, false, t);
    EXPECT_EQ(t[0][127], 0);
    EXPECT_EQ(t[0][128], 255);
    v.threshold = 200;
    BuildToneTables(v, 1, 0, false, t);
    EXPECT_EQ(t[0][199], 0);
    EXPECT_EQ(t[0][200], 255);
}

plat::BITMAPINFOHEADER HeaderOf(LONG width, LONG height, WORD bits) {
    plat::BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    return h;
}

TEST_F(PreviewToneCurve, SamplesOfEveryBitCountComeOutBottomUpIn24Bits) {
    SampleImage sample;
    // 16 bits, 5-5-5: white, blue, green, red in one row of a 4 x 2 bitmap.
    const WORD row16[4] = {0x7FFF, 0x001F, 0x03E0, 0x7C00};
    std::vector<BYTE> bits16(DibStride(4, 16) * 2, 0);
    std::memcpy(bits16.data(), row16, sizeof row16);
    ASSERT_TRUE(MakeSampleImage(HeaderOf(4, 2, 16), bits16.data(), &sample));
    ASSERT_EQ(sample.Width(), 4);
    ASSERT_EQ(sample.Height(), 2);
    EXPECT_EQ(sample.Stride(), 12u);
    const BYTE expected16[12] = {248, 248, 248, 248, 0, 0, 0, 248, 0, 0, 0, 248};
    EXPECT_EQ(std::memcmp(sample.Rows(), expected16, 12), 0);
    plat::BITMAPINFOHEADER made;
    std::memcpy(&made, sample.block.data(), sizeof made);
    EXPECT_EQ(made.biBitCount, 24);
    EXPECT_EQ(made.biSizeImage, 4u * 2 * 3);

    // 24 bits top-down (a negative height): the top row becomes the last.
    std::vector<BYTE> bits24(DibStride(3, 24) * 2, 0);
    bits24[0] = 1;                   // top row, first blue byte
    bits24[DibStride(3, 24)] = 2;    // bottom row
    ASSERT_TRUE(MakeSampleImage(HeaderOf(3, -2, 24), bits24.data(), &sample));
    EXPECT_EQ(sample.Height(), 2);
    EXPECT_EQ(sample.Rows()[0], 2);
    EXPECT_EQ(sample.Rows()[sample.Stride()], 1);

    // 32 bits: the fourth byte is dropped.
    const BYTE bits32[8] = {10, 20, 30, 99, 40, 50, 60, 99};
    ASSERT_TRUE(MakeSampleImage(HeaderOf(2, 1, 32), bits32, &sample));
    const BYTE expected32[6] = {10, 20, 30, 40, 50, 60};
    EXPECT_EQ(std::memcmp(sample.Rows(), expected32, 6), 0);

    // 8 bits are not converted (black); an unusable header changes nothing.
    ASSERT_TRUE(MakeSampleImage(HeaderOf(2, 1, 8), bits32, &sample));
    EXPECT_EQ(sample.Rows()[0], 0);
    EXPECT_FALSE(MakeSampleImage(HeaderOf(0, 1, 24), bits32, &sample));
    EXPECT_EQ(sample.Width(), 2);
}

TEST_F(PreviewToneCurve, TheAfterPictureRunsThroughTheTables) {
    ToneTables t;
    for (int j = 0; j < 256; ++j) t[0][j] = static_cast<BYTE>(255 - j), t[1][j] = static_cast<BYTE>(j / 2), t[2][j] = 7;
    // Two 2-pixel rows (stride 8: two padding bytes each).
    const BYTE source[16] = {10, 20, 30, 40, 50, 60, 0, 0, 3, 6, 9, 0, 0, 0, 0, 0};
    BYTE after[16] = {};
    ApplyToneTables(source, after, 8, 2, t, true);
    const BYTE colour[6] = {7, 10, 225, 7, 25, 195};  // blue, green, red through tables 2, 1, 0
    EXPECT_EQ(std::memcmp(after, colour, 6), 0);
    ApplyToneTables(source, after, 8, 2, t, false);
    const BYTE grey[6] = {235, 235, 235, 205, 205, 205};  // (b + g + r) / 3 through table 0
    EXPECT_EQ(std::memcmp(after, grey, 6), 0);
    EXPECT_EQ(after[8], 249);  // (3 + 6 + 9) / 3 = 6
}

}  // namespace
