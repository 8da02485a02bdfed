// Otsu thresholds and the global and extended Niblack binarisations.
#include <gtest/gtest.h>

#include <functional>

#include "recognition/barimage/Binarize.h"
#include "recognition/barimage/tests/BarimageTestImages.h"

using barimagetest::Raised;
using barimagetest::ToArt;

namespace {

using Art = std::vector<std::string>;

// An 8-bit image, the left half grey 50 and the right half grey 200; 10
// columns leave spare bytes in the grey rows and spare bits in the results.
CImpImage HalfAndHalf() {
    CImpImage image(10, 4, 200, 200, 8);
    image.Fill(0, 0, 4, 3, 50);
    image.Fill(5, 0, 9, 3, 200);
    return image;
}

CImpImage Uniform(int bits, LONG value, LONG w = 9, LONG h = 5) {
    CImpImage image(w, h, 200, 200, bits);
    image.Fill(nullptr, value);
    return image;
}

TEST(Otsu, HistogramThresholdAndSeparability) {
    int hist[256] = {};
    hist[50] = 20;
    hist[200] = 20;
    double p[257] = {};
    EXPECT_EQ(CImpImage::threshold_otsu(hist, 40, p), 50);
    EXPECT_DOUBLE_EQ(p[50], 0.5);
    EXPECT_EQ(p[256], 0.0);  // positive n leaves it alone
    EXPECT_EQ(CImpImage::threshold_otsu(hist, -40, p), 50);
    EXPECT_DOUBLE_EQ(p[256], 1.0);
    p[256] = 0.25;  // only filled when 0 on entry
    CImpImage::threshold_otsu(hist, -40, p);
    EXPECT_EQ(p[256], 0.25);

    int one[256] = {};
    one[77] = 9;
    EXPECT_EQ(CImpImage::threshold_otsu(one, 9, p), 0);

    const CImpException e = Raised([&] { CImpImage::threshold_otsu(hist, 0, p); });
    EXPECT_EQ(e.errcd, IMP_E_PARAM);
    EXPECT_EQ(e.line, 185);
    EXPECT_STREQ(e.text, "src/imp_image_otsu.cpp");
}

TEST(Otsu, ImageThresholdWithShiftedClassMeans) {
    CImpImage image = HalfAndHalf();
    int light = -1, dark = -1;
    EXPECT_EQ(image.Otsu(nullptr, 0.5, &light, &dark), 50);
    EXPECT_EQ(light, 125);
    EXPECT_EQ(dark, 50);
    for (const double shift : {0.0, -1.0}) {
        light = dark = -1;
        EXPECT_EQ(image.Otsu(nullptr, shift, &light, &dark), 50);
        EXPECT_EQ(light, -1);
        EXPECT_EQ(dark, -1);
    }
    EXPECT_EQ(image.Otsu(nullptr, 0.5, nullptr, nullptr), 50);
    // A rectangle of one level: threshold 0, an empty dark class (mean 255)
    // and a light class of 50.
    const RECT left{0, 0, 4, 3};
    EXPECT_EQ(image.Otsu(&left, 1.0, &light, &dark), 0);
    EXPECT_EQ(light, 50);
    EXPECT_EQ(dark, 255);
}

TEST(Otsu, ImageArgumentsAreChecked) {
    CImpImage bits(8, 8, 200, 200, 1), grey(8, 8, 200, 200, 8);
    const RECT outside{0, 0, 8, 7};
    EXPECT_EQ(Raised([&] { bits.Otsu(nullptr, 0, nullptr, nullptr); }).line, 37);
    EXPECT_EQ(Raised([&] { CImpImage().Otsu(nullptr, 0, nullptr, nullptr); }).line, 37);
    const CImpException e = Raised([&] { grey.Otsu(&outside, 0, nullptr, nullptr); });
    EXPECT_EQ(e.errcd, IMP_E_PARAM);
    EXPECT_EQ(e.line, 42);
}

TEST(Binarize, OtsuSlicesAtTheThresholdInclusive) {
    const CImpImage src = HalfAndHalf();
    CImpImage dst;
    LONG out[3] = {-1, -1, -1};
    CImpBinarize::BinarizeOtsu(dst, src, nullptr, out);
    EXPECT_EQ(out[0], 50);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);
    ASSERT_EQ(dst.bpp(), 1);
    EXPECT_EQ(dst.xdpi, 200);
    EXPECT_EQ(ToArt(dst), Art(4, "#####....."));
    EXPECT_FALSE(barimagetest::SpareBit(dst, 0));
    EXPECT_EQ(src.bpp(), 8);  // the source is never changed
}

TEST(Binarize, ShiftedOtsuMovesTowardTheClassMeans) {
    const CImpImage src = HalfAndHalf();
    struct Case {
        double shift;
        LONG threshold;
    };
    for (const Case c : {Case{0.5, 87}, Case{-0.5, 152}, Case{1.0, 125}}) {
        CImpImage dst;
        LONG out[3];
        CImpBinarize::BinarizeShiftOtsu(dst, src, nullptr, c.shift, out);
        EXPECT_EQ(out[0], c.threshold) << c.shift;
        EXPECT_EQ(ToArt(dst)[0], "#####.....") << c.shift;
    }
}

TEST(Binarize, OtsuBoundsAndEmptyHistograms) {
    struct Case {
        LONG grey;
        int darkLevels;
        LONG threshold;
        char pixel;
    };
    // Uniform 128: Otsu gives 0, raised to 32 -> white; uniform 0 -> black.
    for (const Case c : {Case{128, 0, 32, '.'}, Case{0, 0, 32, '#'}, Case{60, 256, 80, '#'}, Case{90, 256, 80, '.'}}) {
        CImpBinarize::BinarizeOtsuParam param = *CImpBinarize::BinarizeOtsuDefaultParam();
        param.dark_levels = c.darkLevels;
        CImpImage dst;
        LONG out[3];
        CImpBinarize::BinarizeOtsu(dst, Uniform(8, c.grey), &param, out);
        EXPECT_EQ(out[0], c.threshold) << c.grey;
        EXPECT_EQ(ToArt(dst)[2][4], c.pixel) << c.grey;
    }
    // Bounds: the upper one wins over the lower one.
    CImpBinarize::BinarizeOtsuParam crossed = *CImpBinarize::BinarizeOtsuDefaultParam();
    crossed.min_threshold = 150;
    crossed.max_threshold = 100;
    LONG out[3];
    CImpImage dst;
    CImpBinarize::BinarizeOtsu(dst, HalfAndHalf(), &crossed, out);
    EXPECT_EQ(out[0], 100);
}

TEST(Binarize, ColourOtsuThresholdsEachChannel) {
    CImpImage src(6, 2, 200, 200, 24);
    src.Fill(0, 0, 2, 1, 0x208040);  // left: dark red, mid green, dark blue
    src.Fill(3, 0, 5, 1, 0xE0F0D0);
    LONG out[3];
    CImpImage dst;
    CImpBinarize::BinarizeOtsu(dst, src, nullptr, out);
    EXPECT_EQ(out[0], 0x20);
    EXPECT_EQ(out[1], 0x80);
    EXPECT_EQ(out[2], 0x40);
    EXPECT_EQ(ToArt(dst), Art(2, "###..."));
}

TEST(Binarize, SliceTypesOnColour) {
    CImpImage src(3, 1, 200, 200, 24);
    src.setPix(0, 0, 0xC828DC);  // (200, 40, 220): luminance 108
    src.setPix(1, 0, 0x102030);
    struct Case {
        LONG type;
        const char* want;
    };
    for (const Case c : {Case{0, ".#."}, Case{1, "##."}, Case{2, ".#."}}) {
        CImpImage dst;
        CImpBinarize::BinarizeSlice(dst, src, 100, c.type);
        EXPECT_EQ(ToArt(dst)[0], c.want) << c.type;
    }
    const LONG greenOnly[3] = {-1, 100, -1};
    CImpImage dst;
    CImpBinarize::BinarizeSlice(dst, src, greenOnly, 1);
    EXPECT_EQ(ToArt(dst)[0], "##.");

    // An 8-bit source ignores the type; a 1-bit one is copied.
    CImpBinarize::BinarizeSlice(dst, HalfAndHalf(), 60, 3);
    EXPECT_EQ(ToArt(dst)[0], "#####.....");
    const CImpImage bits = dst;
    CImpImage copy;
    CImpBinarize::BinarizeSlice(copy, bits, 0, 7);
    EXPECT_EQ(ToArt(copy), ToArt(bits));
    EXPECT_EQ(copy.Eq(bits), 0);
}

TEST(Binarize, DstMayBeTheSource) {
    CImpImage image = HalfAndHalf();
    CImpImage other(image);
    CImpBinarize::BinarizeSlice(image, image, 60, 0);
    EXPECT_EQ(image.bpp(), 1);
    EXPECT_EQ(ToArt(image)[3], "#####.....");
    EXPECT_EQ(other.bpp(), 8);
    EXPECT_EQ(other.getPix(0, 0), 50);
}

TEST(Binarize, BadArgumentsRaiseAndLeaveDstAlone) {
    const CImpImage colour(4, 4, 200, 200, 24);
    const CImpImage empty;
    const CImpImage otherHeight(4, 5, 200, 200, 1);
    const CImpImage greyMask(4, 4, 200, 200, 8);
    CImpBinarize::BinarizeOtsuParam badSlice = *CImpBinarize::BinarizeOtsuDefaultParam();
    badSlice.slice_type = 3;
    CImpImage dst = Uniform(8, 7, 2, 2);
    LONG out[3] = {-1, -1, -1};
    struct Case {
        const char* what;
        LONG line;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"slice empty", 143, [&] { CImpBinarize::BinarizeSlice(dst, empty, 1, 0); }},
        {"slice type 3", 192, [&] { CImpBinarize::BinarizeSlice(dst, colour, 1, 3); }},
        {"otsu empty", 255, [&] { CImpBinarize::BinarizeOtsu(dst, empty, nullptr, out); }},
        {"otsu slice type", 192, [&] { CImpBinarize::BinarizeOtsu(dst, colour, &badSlice, out); }},
        {"niblack empty", 402, [&] { CImpBinarize::BinarizeExtNiblack(dst, empty, nullptr); }},
        {"mask height", 412, [&] { CImpBinarize::BinarizeExtNiblack(dst, colour, otherHeight, nullptr); }},
        {"mask depth", 412, [&] { CImpBinarize::BinarizeExtNiblack(dst, colour, greyMask, nullptr); }},
    };
    for (const Case& c : cases) {
        const CImpException e = Raised(c.call);
        EXPECT_EQ(e.errcd, IMP_E_PARAM) << c.what;
        EXPECT_EQ(e.line, c.line) << c.what;
        EXPECT_STREQ(e.text, "others/cimp_binarize.cpp") << c.what;
    }
    EXPECT_EQ(dst.bpp(), 8);
    EXPECT_EQ(dst.getPix(1, 1), 7);
    EXPECT_EQ(out[0], -1);
}

TEST(ExtNiblack, LocalThresholdInsideTheMask) {
    // A caller's mask over the whole image: every tested pixel takes the
    // local threshold of its uniform window.
    struct Case {
        LONG grey;
        char pixel;
    };
    for (const Case c : {Case{100, '#'}, Case{200, '.'}}) {
        const CImpImage src = Uniform(8, c.grey, 20, 12);
        CImpImage mask(20, 12, 200, 200, 1);
        mask.Fill(nullptr, 1);
        CImpImage dst;
        CImpBinarize::BinarizeExtNiblack(dst, src, mask, nullptr);
        const Art art = ToArt(dst);
        EXPECT_EQ(art[5][7], c.pixel) << c.grey;
        // The mask's first and last rows are never tested: white.
        EXPECT_EQ(art[0], std::string(20, '.')) << c.grey;
        EXPECT_EQ(art[11], std::string(20, '.')) << c.grey;
    }
}

TEST(ExtNiblack, EdgesGetTheLocalDecisionAndTheRestTheGlobalOne) {
    // Dark text (60) on a light ground (220) with a faint stroke (180) that
    // the global threshold misses and the local threshold near an edge finds.
    CImpImage src(40, 20, 200, 200, 8);
    src.Fill(nullptr, 220);
    src.Fill(4, 4, 10, 15, 60);
    src.Fill(24, 8, 25, 11, 180);
    CImpImage dst;
    CImpBinarize::BinarizeExtNiblack(dst, src, nullptr);
    const Art art = ToArt(dst);
    EXPECT_EQ(art[10][7], '#');   // inside the dark block: global
    EXPECT_EQ(art[10][24], '#');  // the faint stroke: local
    EXPECT_EQ(art[1][30], '.');
    EXPECT_EQ(art[10][15], '.');

    CImpImage global;
    CImpBinarize::BinarizeOtsu(global, src, nullptr, nullptr);
    EXPECT_EQ(ToArt(global)[10][24], '.');

    // edge_strength 1024 without a mask is exactly the Otsu result.
    CImpBinarize::BinarizeExtNiblackParam plain = *CImpBinarize::BinarizeExtNiblackDefaultParam();
    plain.edge_strength = 1024;
    CImpBinarize::BinarizeExtNiblack(dst, src, &plain);
    EXPECT_EQ(ToArt(dst), ToArt(global));

    // Two rows high: no edge pixels, the global result.
    CImpImage low(40, 2, 200, 200, 8);
    low.Fill(nullptr, 220);
    low.Fill(0, 0, 9, 1, 60);
    low.Fill(20, 0, 21, 1, 180);
    CImpImage a, b;
    CImpBinarize::BinarizeExtNiblack(a, low, nullptr);
    CImpBinarize::BinarizeOtsu(b, low, nullptr, nullptr);
    EXPECT_EQ(ToArt(a), ToArt(b));
}

TEST(ExtNiblack, ColourSourcesUseTheMinimumChannelOrTheLuminance) {
    CImpImage src(12, 6, 200, 200, 24);
    src.Fill(nullptr, 0xFFFFFF);
    src.Fill(2, 1, 5, 4, 0xFF3030);  // red: minimum channel 48, luminance 110
    CImpImage dst;
    CImpBinarize::BinarizeExtNiblack(dst, src, nullptr);
    EXPECT_EQ(ToArt(dst)[2][3], '#');
    CImpBinarize::BinarizeExtNiblackParam lum = *CImpBinarize::BinarizeExtNiblackDefaultParam();
    lum.otsu_param.slice_type = 0;
    CImpBinarize::BinarizeExtNiblack(dst, src, &lum);
    EXPECT_EQ(ToArt(dst)[2][3], '#');
    EXPECT_EQ(ToArt(dst)[2][9], '.');
    EXPECT_EQ(dst.bpp(), 1);
    EXPECT_EQ(dst.xsize, 12);
    EXPECT_EQ(src.bpp(), 24);
}

}  // namespace
