// Colour drop-out of 24-bit images into grey, and the hue conversion.
#include <gtest/gtest.h>

#include <numbers>

#include "recognition/barimage/tests/BarimageTestImages.h"

using barimagetest::Raised;

namespace {

TEST(Dropout, EachCodeMakesTheGreyOfItsRule) {
    // One row of test colours; width 5 leaves spare bytes in both rows.
    const LONG colours[] = {0xFF0000, 0x00FF00, 0x808080, 0xC828DC, 0xFFFFFF};
    struct Case {
        int code;
        int grey[5];
    };
    // Codes 1 to 3 take red, green or blue; 4 to 6 average red and green, red and blue, green and
    // blue; 7 takes the smallest part and 8 the largest. Code 9 matches (red - green + 255) / 2,
    // so (200 - 40 + 255) / 2 gives 207. Codes 0 and -1 give the weighted grey, 108 for the same
    // colour.
    const Case cases[] = {
        {1, {255, 0, 128, 200, 255}},  {2, {0, 255, 128, 40, 255}},    {3, {0, 0, 128, 220, 255}},
        {4, {127, 127, 128, 120, 255}}, {5, {127, 0, 128, 210, 255}},   {6, {0, 127, 128, 130, 255}},
        {7, {0, 0, 128, 40, 255}},      {8, {255, 255, 128, 220, 255}}, {9, {255, 0, 127, 207, 127}},
        {0, {76, 149, 128, 108, 255}},  {-1, {76, 149, 128, 108, 255}},
    };
    for (const Case& c : cases) {
        CImpImage image(5, 2, 300, 200, 24);
        for (LONG x = 0; x < 5; ++x) image.setPix(x, 1, colours[x]);
        CImpImage& same = image.Dropout(c.code);
        EXPECT_EQ(&same, &image);
        ASSERT_EQ(image.bpp(), 8);
        EXPECT_EQ(image.xsize, 5);
        // Rows are padded to a multiple of four bytes, so five grey pixels take eight.
        EXPECT_EQ(image.xbyte, 8);
        EXPECT_EQ(image.xdpi, 300);
        EXPECT_EQ(image.ydpi, 200);
        for (LONG x = 0; x < 5; ++x) {
            // White does not stay white under every code: code 9 turns it into 127.
            EXPECT_EQ(image.getPix(x, 0), c.grey[4]) << "code " << c.code;  // row 0 is white
            EXPECT_EQ(image.getPix(x, 1), c.grey[x]) << "code " << c.code << " x " << x;
        }
    }
}

TEST(Dropout, RectangleGivesAGreyImageOfItsSize) {
    CImpImage image(100, 50, 200, 200, 24);
    image.setPix(10, 10, 0x000000);
    image.setPix(19, 14, 0x0000FF);
    // Right and bottom are inclusive: columns 10 to 19 and rows 10 to 14 give 10 x 5, and source
    // pixel (19, 14) lands at (9, 4).
    const RECT rect{10, 10, 19, 14};
    image.Dropout(3, &rect);
    EXPECT_EQ(image.xsize, 10);
    EXPECT_EQ(image.ysize, 5);
    EXPECT_EQ(image.getPix(0, 0), 0);
    EXPECT_EQ(image.getPix(9, 4), 255);
    EXPECT_EQ(image.getPix(1, 0), 255);
}

TEST(Dropout, OneAndEightBitImagesComeBackUntouched) {
    const RECT outside{-5, 0, 500, 3};
    for (const int bits : {1, 8}) {
        CImpImage image(9, 3, 200, 200, bits);
        image.setPix(4, 1, -1);
        // The depth is looked at before the arguments, so code 42 and a rectangle outside the
        // image raise nothing here.
        EXPECT_EQ(Raised([&] { image.Dropout(42, &outside); }).errcd, 0u);
        EXPECT_EQ(image.bpp(), bits);
        EXPECT_EQ(image.isPlot(4, 1), 1);
    }
}

TEST(Dropout, BadArgumentsRaiseAndKeepTheImage) {
    CImpImage image(8, 4, 200, 200, 24);
    const RECT inverted{5, 0, 4, 0};
    // These are the nearest values outside the accepted codes -1 to 9.
    for (const int code : {-2, 10}) {
        const CImpException e = Raised([&] { image.Dropout(code); });
        EXPECT_EQ(e.errcd, IMP_E_PARAM) << code;
        EXPECT_STREQ(e.text, "src/imp_image_dropout_mc.cpp");
    }
    EXPECT_EQ(Raised([&] { image.Dropout(1, &inverted); }).errcd, IMP_E_PARAM);
    EXPECT_EQ(image.bpp(), 24);
    EXPECT_EQ(image.xsize, 8);

    CImpImage empty;
    // With its colour depth set by hand, the empty image gets past the early return for other
    // depths and reaches the check that raises.
    empty.bitcnt = 24;  // no pixels but a colour depth
    EXPECT_EQ(Raised([&] { empty.Dropout(1); }).errcd, IMP_E_PARAM);
}

TEST(Dropout, SharedBufferIsLeftToTheOtherImage) {
    CImpImage image(4, 4, 200, 200, 24);
    image.setPix(1, 1, 0x102030);
    CImpImage other(image);
    // The result goes into a new buffer, so the copy that shared the old one keeps its depth and
    // colours.
    image.Dropout(1);
    EXPECT_EQ(other.bpp(), 24);
    EXPECT_EQ(other.getPix(1, 1), 0x102030);
    EXPECT_EQ(image.getPix(1, 1), 0x10);
}

TEST(Dropout, DropoutRowsFillsEveryStepthRow) {
    CImpImage colour(3, 4, 200, 200, 24);
    colour.Fill(nullptr, 0x404040);
    CImpImage grey(3, 4, 200, 200, 8);
    // The last two values are the first row and the step: rows 1 and 3 are filled, rows 0 and 2
    // keep the 255 of a new image.
    EXPECT_EQ(CImpImage::dropout_rows({&grey, &colour, RECT{0, 0, 2, 3}, 0, 1, 2}), 0);
    for (LONG y = 0; y < 4; ++y) EXPECT_EQ(grey.getPix(1, y), y % 2 ? 64 : 255) << y;
}

TEST(Dropout, HueSaturationIntensity) {
    constexpr double pi = std::numbers::pi;
    struct Case {
        LONG rgb;
        double h, s, i;
    };
    // Hue is in radians from red, so green is 2 * pi / 3 and blue 4 * pi / 3. Intensity is the
    // largest part, and black gets saturation 0 instead of a division by zero.
    for (const Case c : {Case{0x000000, 0, 0, 0}, Case{0xFF0000, 0, 1, 255}, Case{0x0000FF, 4 * pi / 3, 1, 255},
                         Case{0xFF00FF, 5 * pi / 3, 1, 255}, Case{0x00FF00, 2 * pi / 3, 1, 255}}) {
        double h = -1, s = -1, i = -1;
        CImpImage::rgb2hsi(&h, &s, &i, c.rgb);
        EXPECT_NEAR(h, c.h, 1e-12) << std::hex << c.rgb;
        EXPECT_DOUBLE_EQ(s, c.s);
        EXPECT_DOUBLE_EQ(i, c.i);
    }
    double s = -1;
    // Results passed as null are skipped. Saturation is (largest - smallest) / largest: (200 - 50)
    // / 200 = 0.75.
    CImpImage::rgb2hsi(nullptr, &s, nullptr, 200, 100, 50);
    EXPECT_DOUBLE_EQ(s, 0.75);
    double i = -1;
    CImpImage::rgb2hsi(nullptr, &s, &i, 90, 90, 90);  // grey: no saturation
    EXPECT_DOUBLE_EQ(s, 0.0);
    EXPECT_DOUBLE_EQ(i, 90.0);
}

}  // namespace
