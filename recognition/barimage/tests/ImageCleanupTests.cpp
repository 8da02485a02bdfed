// One-bit rule filter, noise removal and edge images.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "recognition/barimage/tests/BarimageTestImages.h"

using barimagetest::FromArt;
using barimagetest::Raised;
using barimagetest::SpareBit;
using barimagetest::ToArt;

namespace {

using Art = std::vector<std::string>;

// Without arguments Filter covers the whole image with its own table. The hole at (2, 2) has eight
// black neighbours, the lone pixel at (7, 2) has none, and the bump at (3, 6) has three on one
// side, so each tests a different neighbour pattern.
TEST(RuleFilter, BuiltInTableFillsHolesAndShavesBumps) {
    CImpImage image = FromArt({
        "..........",
        ".###......",
        ".#.#...#..",
        ".###......",
        "..........",
        "....#.....",
        "...##.....",
        "....#.....",
        "..........",
    });
    image.Filter();
    EXPECT_EQ(ToArt(image), (Art{
                                "..........",
                                ".###......",
                                ".###...#..",  // the hole is filled, the lone pixel stays
                                ".###......",
                                "..........",
                                "....#.....",
                                "....#.....",  // the bump with only NE, E and SE black goes
                                "....#.....",
                                "..........",
                            }));
}

TEST(RuleFilter, BorderNeverChangesWhateverTheTable) {
    // The table has one entry for each of the 256 patterns of eight neighbours. An entry of -1
    // makes the pixel black and 1 makes it white.
    std::array<signed char, 256> allBlack;
    allBlack.fill(-1);
    CImpImage image = FromArt({"#.#.#", ".....", "#...#", ".....", "#.#.#"});
    // The centre stays white although its neighbours turn black in the same call, so decisions
    // must rest on the source pixels and not on results already written. The outermost rows and
    // columns are left alone, as a pixel there lacks some of its neighbours.
    image.Filter(nullptr, allBlack.data());
    // The centre equals all its neighbours, so it is no candidate either.
    EXPECT_EQ(ToArt(image), (Art{"#.#.#", ".###.", "##.##", ".###.", "#.#.#"}));
}

TEST(RuleFilter, OnlyTheRectangleChanges) {
    std::array<signed char, 256> whiten;
    whiten.fill(1);
    const Art art{"......", ".####.", ".####.", ".####.", "......"};
    CImpImage image = FromArt(art);
    // Both ends are inclusive: columns 1 to 2 and rows 1 to 3 may change. Columns 3 and 4 stay
    // black even where they border on white.
    const RECT rect{1, 1, 2, 3};
    image.Filter(&rect, whiten.data());
    // Inside the rectangle every pixel that differs from a neighbour becomes
    // white; (2, 2) has only black neighbours and stays.
    EXPECT_EQ(ToArt(image), (Art{"......", "...##.", "..###.", "...##.", "......"}));
}

TEST(Noisecut, RemovesSmallComponentsOnly) {
    CImpImage image = FromArt({
        "........................................",
        ".##....#.........###.......#............",
        ".##.....#..................#............",
        "...........................#............",
        "........................................",
    });
    // One argument limits both width and height. The block and the diagonal pair at (7, 1) and (8,
    // 2) have 2 by 2 boxes and go, since diagonal contact joins pixels. The dash is 3 wide and the
    // column 3 high, so one side over the limit is enough to keep them.
    image.Noisecut(2);
    EXPECT_EQ(ToArt(image), (Art{
                                "........................................",
                                ".................###.......#............",
                                "...........................#............",
                                "...........................#............",
                                "........................................",
                            }));
}

TEST(Noisecut, SizesAreWidthAndHeightApart) {
    const Art art{"......", ".###..", "......", ".#....", ".#....", ".#...."};
    CImpImage wide = FromArt(art);
    // The dash is 3 by 1 and fits the limits exactly, so they are inclusive. The column is 1 by 3
    // and stays because its height is over 1.
    wide.Noisecut(3, 1, nullptr);
    EXPECT_EQ(ToArt(wide), (Art{"......", "......", "......", ".#....", ".#....", ".#...."}));
    CImpImage none = FromArt(art);
    // Any component is at least 1 wide, so a width limit of 0 removes nothing, whatever the height
    // limit is.
    none.Noisecut(0, 5, nullptr);
    EXPECT_EQ(ToArt(none), art);
}

TEST(Noisecut, RectangleIsWidenedToWordColumnsAndSeesComponentsWhole) {
    // 70 wide: the rectangle covers columns 40..41, widened to 32..63.
    Art art(8, std::string(70, '.'));
    art[1][33] = art[1][34] = art[2][33] = art[2][34] = '#';  // speck in the same word column
    art[1][2] = '#';                                            // speck outside
    // Just columns 40 and 41 lie in the given rectangle, a piece 2 wide that would be within the
    // limit. The dash is measured over its full width of 4 and therefore stays.
    art[5][38] = art[5][39] = art[5][40] = art[5][41] = '#';    // dash crossing the rectangle
    art[6][65] = '#';                                           // speck in the next word column
    CImpImage image = FromArt(art);
    // The speck at columns 33 and 34 is outside this rectangle but inside the widened one, so it
    // is removed. The one at column 65 is past column 63 and stays.
    const RECT rect{40, 0, 41, 6};
    image.Noisecut(2, &rect);
    Art want = art;
    want[1][33] = want[1][34] = want[2][33] = want[2][34] = '.';
    EXPECT_EQ(ToArt(image), want);
}

// Every 8-connected component whose box is at most sx by sy, found by a
// flood fill over the whole image.
Art WithoutSmallComponents(const Art& art, int sx, int sy) {
    const int h = static_cast<int>(art.size()), w = static_cast<int>(art[0].size());
    // Removal goes to a copy, so the search keeps reading the unchanged source.
    Art out = art;
    std::vector<std::vector<int>> seen(h, std::vector<int>(w, 0));
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (art[y0][x0] != '#' || seen[y0][x0]) continue;
            std::vector<std::pair<int, int>> todo{{x0, y0}}, comp;
            seen[y0][x0] = 1;
            int l = x0, r = x0, t = y0, b = y0;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                comp.emplace_back(x, y);
                l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || art[ny][nx] != '#' || seen[ny][nx]) continue;
                        // A pixel is marked when it is queued, not when it is taken out; otherwise
                        // several neighbours could queue it again.
                        seen[ny][nx] = 1;
                        todo.emplace_back(nx, ny);
                    }
            }
            // The box ends are inclusive, hence the + 1: a single pixel has r equal to l and a
            // width of 1. Both sides must be within the limits.
            if (r - l + 1 <= sx && b - t + 1 <= sy)
                for (const auto& [x, y] : comp) out[y][x] = '.';
        }
    return out;
}

TEST(Noisecut, MatchesAComponentSearchOnADensePage) {
    // Tall, wide, merging and diagonal shapes over several words and rows,
    // more than the scan keeps at once.
    const CImpImage source = barimagetest::Pattern(330, 200);
    Art art = ToArt(source);
    // Clearing every third diagonal band of 6 by 5 tiles cuts the pattern into separate pieces.
    // Tile (0, 0) gives 0 and is cleared, the next one to the right gives 1 and is kept, and the
    // one at x = 18 gives 3 and is cleared again.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 330; ++x)
            if ((x / 6 + y / 5) % 3 == 0) art[y][x] = '.';
    for (const auto& [sx, sy] : {std::pair{1, 1}, {2, 3}, {4, 2}, {7, 7}, {40, 3}}) {
        // Noisecut changes the image in place, so each pair of limits starts from a fresh one.
        CImpImage image = FromArt(art);
        image.Noisecut(sx, sy, nullptr);
        const Art want = WithoutSmallComponents(art, sx, sy);
        // Without this check, limits that remove nothing would let a Noisecut that does nothing
        // pass.
        ASSERT_NE(want, art) << sx << " " << sy;  // something is removed
        ASSERT_EQ(ToArt(image), want) << sx << " " << sy;
    }
}

TEST(Edges, SquareBoundaries) {
    const Art square{"......", ".###..", ".###..", ".###..", "......"};
    struct Case {
        const char* mode;
        int type;
        Art want;
    };
    // For "h", types 0 to 2 mark the black pixels at the left end, the right end and both ends of
    // a run; 3 to 5 mark the white pixels just right, just left and on both sides. The "v" cases
    // do the same from top to bottom. For "a", type 0 is the inner outline, and type 1 adds the
    // white pixels that touch a side; the outer corners, such as (0, 0), touch diagonally and stay
    // white.
    const Case cases[] = {
        {"h", 0, {"......", ".#....", ".#....", ".#....", "......"}},
        {"h", 1, {"......", "...#..", "...#..", "...#..", "......"}},
        {"h", 2, {"......", ".#.#..", ".#.#..", ".#.#..", "......"}},
        {"h", 3, {"......", "....#.", "....#.", "....#.", "......"}},
        {"h", 4, {"......", "#.....", "#.....", "#.....", "......"}},
        {"h", 5, {"......", "#...#.", "#...#.", "#...#.", "......"}},
        {"v", 0, {"......", ".###..", "......", "......", "......"}},
        {"v", 2, {"......", ".###..", "......", ".###..", "......"}},
        {"v", 4, {".###..", "......", "......", "......", "......"}},
        {"v", 5, {".###..", "......", "......", "......", ".###.."}},
        {"a", 0, {"......", ".###..", ".#.#..", ".###..", "......"}},
        {"a", 1, {".###..", "#####.", "##.##.", "#####.", ".###.."}},
    };
    for (const Case& c : cases) {
        CImpImage image = FromArt(square);
        // The edge picture replaces the image's pixels, so each case needs a new square.
        image.Edge(c.type, c.mode);
        EXPECT_EQ(ToArt(image), c.want) << c.mode << c.type;
    }
}

TEST(Edges, LastColumnPixelReachesTheSpareBit) {
    // The pixels right of a black shape, spare bits included.
    for (const int type : {3, 5}) {
        CImpImage image = FromArt({".....#"});
        image.hEdge(type);
        // The black pixel is in column 5, the last one, so its right neighbour is column 6, one
        // past the width. Code reading whole bytes of the result will see that bit.
        EXPECT_TRUE(SpareBit(image, 0)) << type;
    }
    CImpImage left = FromArt({".....#"});
    left.hEdge(4);
    EXPECT_FALSE(SpareBit(left, 0));
    EXPECT_EQ(ToArt(left)[0], "....#.");
}

TEST(Edges, BadArgumentsRaise) {
    CImpImage image(8, 8, 200, 200, 1);
    CImpImage empty;
    // The calls are wrapped as functions so that methods with different arguments share one loop.
    // The type cases sit just outside the accepted ranges: hEdge takes 0 to 5 and aEdge 0 and 1.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"null mode", [&] { image.Edge(0, nullptr); }},
        {"mode x", [&] { image.Edge(0, "x"); }},
        {"hEdge 6", [&] { image.hEdge(6); }},
        {"vEdge -1", [&] { image.vEdge(-1); }},
        {"aEdge 2", [&] { image.aEdge(2); }},
        {"no pixels", [&] { empty.vEdge(0); }},
        {"filter no pixels", [&] { empty.Filter(); }},
        {"noisecut sx < 0", [&] { image.Noisecut(-1, 2, nullptr); }},
        {"noisecut outside", [&] {
             // The right end is inclusive, so the last valid column of an 8 wide image is 7.
             const RECT r{0, 0, 8, 7};
             image.Noisecut(2, &r);
         }},
        {"filter inverted", [&] {
             const RECT r{3, 0, 2, 7};
             image.Filter(&r);
         }},
    };
    for (const auto& [what, call] : cases) {
        const CImpException e = Raised(call);
        EXPECT_EQ(e.errcd, IMP_E_PARAM) << what;
        EXPECT_STREQ(e.text, "src/imp_image_iprs.cpp") << what;
    }
}

}  // namespace
