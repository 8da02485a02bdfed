// The window Niblack binarisation of 8-bit images.
#include <gtest/gtest.h>

#include <functional>

#include "recognition/barimage/BinarizeOld.h"
#include "recognition/barimage/tests/BarimageTestImages.h"

using barimagetest::Raised;
using barimagetest::ToArt;

namespace {

using Art = std::vector<std::string>;
using Param = CImpBinarizeOld::tag_NIBLACK;

CImpImage Grey(LONG w, LONG h, LONG value) {
    CImpImage image(w, h, 300, 200, 8);
    image.Fill(nullptr, value);
    return image;
}

// All black except the outermost ring of pixels.
Art InnerBlack(LONG w, LONG h) {
    Art art(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (LONG y = 1; y < h - 1; ++y)
        for (LONG x = 1; x < w - 1; ++x) art[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    return art;
}

TEST(WindowNiblack, UniformImagesByTheFlatAndSureRules) {
    struct Case {
        LONG grey;
        bool black;
    };
    // The default flat threshold is (96 + 208 + 1) / 2 = 152.
    for (const Case c : {Case{100, true}, Case{151, true}, Case{152, false}, Case{160, false}, Case{90, true}}) {
        for (const int options : {0, 1}) {
            CImpImage image = Grey(13, 7, c.grey);
            Param p = *CImpBinarizeOld::getDefNiblackParam();
            p.options = options;
            CImpBinarizeOld::Niblack(image, &p, nullptr);
            ASSERT_EQ(image.bpp(), 1);
            EXPECT_EQ(image.xdpi, 300);
            EXPECT_EQ(image.ydpi, 200);
            EXPECT_EQ(ToArt(image), c.black ? InnerBlack(13, 7) : Art(7, std::string(13, '.')))
                << c.grey << " options " << options;
        }
    }
}

TEST(WindowNiblack, CandidateBoundAndContrastWindows) {
    // A dark stroke (120) on a light ground (200): a window with contrast
    // takes the stroke; grey 208 never turns black, 207 is a candidate.
    CImpImage image = Grey(20, 9, 200);
    image.Fill(9, 1, 10, 7, 120);
    CImpBinarizeOld::Niblack(image, nullptr, nullptr);
    Art want(9, std::string(20, '.'));
    for (int y = 1; y <= 7; ++y) want[static_cast<size_t>(y)].replace(9, 2, "##");
    EXPECT_EQ(ToArt(image), want);

    Param p = *CImpBinarizeOld::getDefNiblackParam();
    p.flat_threshold = 255;
    p.smooth_test = 0;
    for (const LONG grey : {207, 208}) {
        CImpImage flat = Grey(7, 7, grey);
        CImpBinarizeOld::Niblack(flat, &p, nullptr);
        EXPECT_EQ(ToArt(flat)[3][3], grey == 207 ? '#' : '.') << grey;
    }
}

TEST(WindowNiblack, SmoothTestComesFirstInTheQuadrantForm) {
    CImpImage src = Grey(11, 11, 255);
    src.setPix(5, 5, 140);
    Param p = *CImpBinarizeOld::getDefNiblackParam();
    p.sure_black_max = 150;
    p.black_noise_size = 0;
    CImpImage window(src);
    CImpBinarizeOld::Niblack(window, &p, nullptr);
    EXPECT_EQ(ToArt(window)[5][5], '#');
    p.options = 1;
    CImpImage quadrant(src);
    CImpBinarizeOld::Niblack(quadrant, &p, nullptr);
    EXPECT_EQ(ToArt(quadrant)[5][5], '.');
    EXPECT_EQ(src.bpp(), 8);  // the shared source keeps its pixels
}

TEST(WindowNiblack, RectangleGivesAnImageOfItsSize) {
    CImpImage image = Grey(30, 20, 100);
    const RECT rect{10, 10, 19, 14};
    CImpBinarizeOld::Niblack(image, nullptr, &rect);
    EXPECT_EQ(image.xsize, 10);
    EXPECT_EQ(image.ysize, 5);
    // Inside the image the rectangle's own edge is no border.
    EXPECT_EQ(ToArt(image), Art(5, std::string(10, '#')));
}

TEST(WindowNiblack, NoiseRemovalOfSpecksAndHoles) {
    CImpImage image = Grey(16, 12, 255);
    image.setPix(3, 3, 0);                // a lone speck
    image.Fill(8, 2, 14, 9, 0);           // a block with a pin hole
    image.setPix(11, 5, 255);
    CImpImage kept(image);
    CImpBinarizeOld::Niblack(image, nullptr, nullptr);
    const Art art = ToArt(image);
    EXPECT_EQ(art[3][3], '.');
    EXPECT_EQ(art[5][11], '#');
    EXPECT_EQ(art[2][8], '#');

    Param p = *CImpBinarizeOld::getDefNiblackParam();
    p.black_noise_size = 0;
    p.white_noise_size = 0;
    CImpBinarizeOld::Niblack(kept, &p, nullptr);
    EXPECT_EQ(ToArt(kept)[3][3], '#');
    EXPECT_EQ(ToArt(kept)[5][11], '.');
}

TEST(WindowNiblack, FlatCleanupClearsPixelsOfAFlatLightQuadrant) {
    // A faint line (185) on a 200 ground beside a white block: the white
    // block gives the line's window contrast and a high mean, so the window
    // rule blackens it; the cleanup finds the flat, light quadrant on the
    // line's right and clears it.
    CImpImage src = Grey(30, 15, 200);
    src.Fill(0, 0, 9, 14, 255);
    src.Fill(13, 0, 13, 14, 185);
    Param p = *CImpBinarizeOld::getDefNiblackParam();
    p.black_noise_size = p.white_noise_size = 0;
    CImpImage plain(src);
    CImpBinarizeOld::Niblack(plain, &p, nullptr);
    EXPECT_EQ(ToArt(plain)[7][13], '#');
    p.options = 4;
    CImpImage cleaned(src);
    CImpBinarizeOld::Niblack(cleaned, &p, nullptr);
    EXPECT_EQ(ToArt(cleaned)[7][13], '.');
}

TEST(WindowNiblack, PeelingClearsBoundaryPixelsBesideDarkerWhitePixels) {
    // Columns: white, a sure-black column (20), Q (150) left white by its
    // dark window, P (160) black by its bright window, white. With a 3 x 3
    // window P is a boundary pixel whose white neighbour Q is darker.
    CImpImage src = Grey(12, 7, 255);
    src.Fill(3, 0, 3, 6, 20);
    src.Fill(4, 0, 4, 6, 150);
    src.Fill(5, 0, 5, 6, 160);
    Param p = *CImpBinarizeOld::getDefNiblackParam();
    p.window_size = 3;
    p.black_noise_size = p.white_noise_size = 0;
    CImpImage plain(src);
    CImpBinarizeOld::Niblack(plain, &p, nullptr);
    p.options = 2;
    CImpImage peeled(src);
    CImpBinarizeOld::Niblack(peeled, &p, nullptr);
    for (int y = 1; y <= 5; ++y) {
        EXPECT_EQ(ToArt(plain)[static_cast<size_t>(y)], "...#.#......") << y;
        EXPECT_EQ(ToArt(peeled)[static_cast<size_t>(y)], "...#........") << y;
    }
    EXPECT_EQ(ToArt(peeled)[0], std::string(12, '.'));
}

TEST(WindowNiblack, BadArgumentsRaiseAndKeepTheImage) {
    CImpImage colour(8, 8, 200, 200, 24);
    CImpImage grey = Grey(8, 8, 100);
    CImpImage empty;
    empty.bitcnt = 8;
    const RECT outside{0, 0, 8, 7};
    struct Case {
        const char* what;
        LONG line;
        std::function<void()> call;
    };
    std::vector<Case> cases = {
        {"24-bit", 81, [&] { CImpBinarizeOld::Niblack(colour, nullptr, nullptr); }},
        {"no pixels", 81, [&] { CImpBinarizeOld::Niblack(empty, nullptr, nullptr); }},
        {"rectangle", 86, [&] { CImpBinarizeOld::Niblack(grey, nullptr, &outside); }},
    };
    for (const int size : {10, 2, -3}) {
        cases.push_back({"window", 96, [&grey, size] {
                             Param p = *CImpBinarizeOld::getDefNiblackParam();
                             p.window_size = size;
                             CImpBinarizeOld::Niblack(grey, &p, nullptr);
                         }});
    }
    for (const Case& c : cases) {
        const CImpException e = Raised(c.call);
        EXPECT_EQ(e.errcd, IMP_E_PARAM) << c.what;
        EXPECT_EQ(e.line, c.line) << c.what;
        EXPECT_STREQ(e.text, "others/cimp_binarize_old.cpp") << c.what;
    }
    EXPECT_EQ(grey.bpp(), 8);
    EXPECT_EQ(grey.getPix(3, 3), 100);

    Param three = *CImpBinarizeOld::getDefNiblackParam();
    three.window_size = 3;
    EXPECT_EQ(Raised([&] { CImpBinarizeOld::Niblack(grey, &three, nullptr); }).errcd, 0u);

    // A 1-bit image comes back unchanged, even with a refused rectangle.
    CImpImage bits(8, 8, 200, 200, 1);
    bits.setPix(2, 2, 1);
    EXPECT_EQ(Raised([&] { CImpBinarizeOld::Niblack(bits, nullptr, &outside); }).errcd, 0u);
    EXPECT_EQ(bits.isPlot(2, 2), 1);
}

}  // namespace
