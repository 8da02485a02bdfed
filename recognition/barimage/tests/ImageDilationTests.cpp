// Dilation of the black pixels of 1-bit images.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "recognition/barimage/tests/BarimageTestImages.h"

using barimagetest::FromArt;
using barimagetest::Raised;
using barimagetest::SpareBit;
using barimagetest::ToArt;

namespace {

using Art = std::vector<std::string>;

// Without a mode, n repetitions grow one pixel into a square of side 2 * n + 1. For n = 2 that is
// columns 29 to 33 and rows 2 to 6, on both sides of the word boundary between columns 31 and 32.
TEST(Dilation, ThreeByThreeGrowsASquarePerRepetition) {
    // 37 wide: the pixel's square crosses the first word boundary.
    Art art(9, std::string(37, '.'));
    art[4][31] = '#';
    for (const int n : {1, 2}) {
        CImpImage image = FromArt(art);
        image.Expand(n, nullptr);
        Art want(9, std::string(37, '.'));
        for (int y = 4 - n; y <= 4 + n; ++y)
            for (int x = 31 - n; x <= 31 + n; ++x) want[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
        EXPECT_EQ(ToArt(image), want) << n;
    }
}

TEST(Dilation, ThreeByThreeClipsAtTheEdgesAndSetsTheSpareBit) {
    CImpImage image = FromArt({"#.........", ".........#"});
    image.Expand(1);
    // Each black pixel also reaches the other row, so both rows end up alike. The one in column 9
    // spreads to column 10, past the width, which sets the spare bit in its own row and in the row
    // above.
    EXPECT_EQ(ToArt(image), (Art{"##......##", "##......##"}));
    EXPECT_TRUE(SpareBit(image, 0));
    EXPECT_TRUE(SpareBit(image, 1));
}

TEST(Dilation, HorizontalSpreadsAcrossBytesInPassesOfSeven) {
    Art art(2, std::string(45, '.'));
    art[1][22] = '#';
    CImpImage image = FromArt(art);
    // Column 22 spreads to columns 12 to 32, 21 pixels, so black must travel from byte 2 into
    // bytes 1 and 4. Row 0 stays white because this direction never leaves its row.
    image.hExpand(10);
    EXPECT_EQ(ToArt(image)[0], std::string(45, '.'));
    EXPECT_EQ(ToArt(image)[1], std::string(12, '.') + std::string(21, '#') + std::string(12, '.'));

    CImpImage viaMode = FromArt(art);
    viaMode.Expand(10, "h");
    EXPECT_EQ(ToArt(viaMode), ToArt(image));

    CImpImage edge = FromArt({"#.........#"});
    edge.hExpand(2);
    EXPECT_EQ(ToArt(edge)[0], "###.....###");
    EXPECT_TRUE(SpareBit(edge, 0));
}

TEST(Dilation, VerticalMakesAColumnClippedAtTopAndBottom) {
    Art art(12, std::string(40, '.'));
    art[5][33] = '#';
    art[1][2] = '#';
    CImpImage image = FromArt(art);
    image.Expand(3, "v");
    Art want(12, std::string(40, '.'));
    // Three rows each way from row 5 gives 2 to 8. The pixel in row 1 would start at row -2 and is
    // cut off at row 0.
    for (int y = 2; y <= 8; ++y) want[static_cast<size_t>(y)][33] = '#';
    for (int y = 0; y <= 4; ++y) want[static_cast<size_t>(y)][2] = '#';
    EXPECT_EQ(ToArt(image), want);

    // n above 8 runs in several passes with the same result as one dilation.
    Art tall(30, std::string(8, '.'));
    tall[15][4] = '#';
    CImpImage many = FromArt(tall);
    many.vExpand(11);
    // From row 15, 11 rows each way reach rows 4 to 26.
    for (int y = 0; y < 30; ++y) EXPECT_EQ(many.isPlot(4, y), y >= 4 && y <= 26 ? 1 : 0) << y;

    // A dense pattern over several words: each pixel is the OR of its column
    // n rows up and down in the source.
    const CImpImage source = barimagetest::Pattern(70, 40);
    for (const int n : {1, 5, 12}) {
        // The copy starts out sharing the source's buffer. vExpand has to give it pixels of its
        // own, or the check below would read rows that are already dilated.
        CImpImage grown(source);
        grown.vExpand(n);
        for (LONG y = 0; y < 40; ++y)
            for (LONG x = 0; x < 70; ++x) {
                bool any = false;
                for (LONG yy = std::max(LONG{0}, y - n); yy <= std::min(LONG{39}, y + n); ++yy)
                    any = any || barimagetest::Pixel(source, x, yy);
                ASSERT_EQ(barimagetest::Pixel(grown, x, y), any) << n << " " << x << " " << y;
            }
    }
}

TEST(Dilation, UpperLeftSquareCoversWholeBytesOnly) {
    // 12 wide: columns 8 to 11 lie in a partial byte that is neither spread
    // nor reached.
    CImpImage image = FromArt({
        "............",
        "............",
        "............",
        "....#.....#.",
        "............",
    });
    // Growth goes up and to the left, with the pixel as the lower right corner: (4, 3) with n = 2
    // covers columns 2 to 4 and rows 1 to 3. The pixel in column 10 is in the partial byte and
    // stays single.
    image.Expand(2, "k");
    EXPECT_EQ(ToArt(image), (Art{
                                "............",
                                "..###.......",
                                "..###.......",
                                "..###.....#.",
                                "............",
                            }));
}

TEST(Dilation, BadArgumentsRaise) {
    CImpImage grey(8, 8, 200, 200, 8);
    CImpImage bits(8, 8, 200, 200, 1);
    CImpImage empty;
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // The one-bit image is all white, so these errors depend on the arguments and not on finding
    // something to dilate. A count of 0 is missing here because it is valid.
    const Case cases[] = {
        {"8-bit", [&] { grey.Expand(1); }},
        {"mode x", [&] { bits.Expand(1, "x"); }},
        {"n < 0", [&] { bits.Expand(-1); }},
        {"h n < 0", [&] { bits.hExpand(-1); }},
        {"v n < 0", [&] { bits.vExpand(-2); }},
        {"k n < 0", [&] { bits.kExpand(-3); }},
        {"no pixels", [&] { empty.Expand(1); }},
        {"h no pixels", [&] { empty.hExpand(1); }},
    };
    for (const Case& c : cases) {
        const CImpException e = Raised(c.call);
        EXPECT_EQ(e.errcd, IMP_E_PARAM) << c.what;
        EXPECT_STREQ(e.text, "src/imp_image_expan.cpp") << c.what;
    }
}

TEST(Dilation, ZeroChangesNothingAndSharedBuffersAreLeftAlone) {
    const Art art{"....", ".#..", "...."};
    CImpImage image = FromArt(art);
    // The cast gives the list a single element type; a bare nullptr next to string literals would
    // not compile.
    for (const char* mode : {static_cast<const char*>(nullptr), "h", "v", "k"}) image.Expand(0, mode);
    EXPECT_EQ(ToArt(image), art);

    CImpImage other(image);
    // Two images share the buffer at this point, so Expand must move this one to a new buffer
    // before it writes.
    image.Expand(1);
    EXPECT_EQ(ToArt(other), art);
    EXPECT_EQ(ToArt(image), (Art{"###.", "###.", "###."}));
}

}  // namespace
