// Pixel access and drawing: pixels, lines, boxes and circles at every depth.
#include <gtest/gtest.h>

#include "recognition/barimage/tests/BarimageTestImages.h"

using barimagetest::FromArt;
using barimagetest::ToArt;

namespace {

using Art = std::vector<std::string>;

// Pixel coordinates run from 0 to size minus 1. Reading outside them gives white and isPlot gives
// 0, so callers may look past an edge without a range check.
TEST(Drawing, PixelsReadAndWriteAtEveryDepthAndOutside) {
    struct Case {
        int bits;
        LONG value, white, black;
    };
    // Black is 1 at depth 1 but 0 at depths 8 and 24, so each case carries its own white and
    // black.
    for (const Case c : {Case{1, 1, 0, 1}, Case{8, 77, 255, 0}, Case{24, 0x123456, 0xFFFFFF, 0}}) {
        CImpImage image(13, 3, 200, 200, c.bits);
        image.setPix(12, 2, c.value);
        // The value -1 means black at each depth: it reads back as 1 in a 1-bit image and as 0 in
        // the others.
        image.setPix(POINT{0, 0}, -1);
        EXPECT_EQ(image.getPix(12, 2), c.value) << c.bits;
        EXPECT_EQ(image.getPix(POINT{0, 0}), c.black) << c.bits;
        EXPECT_EQ(image.getPix(1, 0), c.white) << c.bits;
        EXPECT_EQ(image.getPix(-1, 0), c.white) << c.bits;
        EXPECT_EQ(image.getPix(13, 0), c.white) << c.bits;
        EXPECT_EQ(image.isPlot(12, 2), 1);
        EXPECT_EQ(image.isPlot(1, 0), 0);
        EXPECT_EQ(image.isPlot(-1, 0), 0);
        image.setPix(20, 1, c.value);  // outside: nothing
        EXPECT_EQ(image.isIn(POINT{12, 2}), 1);
        EXPECT_EQ(image.isIn(POINT{13, 2}), 0);
        EXPECT_EQ(image.isIn(POINT{0, -1}), 0);
    }
}

TEST(Drawing, OneBitModes) {
    // Pixels 0 and 1 start black and the rest white, so each mode below has to change the pixel it
    // hits. Mode 1 takes its value the other way round: 1 gives white, 0 gives black.
    CImpImage image = FromArt({"##......"});
    image.Plot(0, 0, 0, 0);  // white
    image.Plot(1, 0, 1, 1);  // white
    image.Plot(2, 0, 1, 0);  // black
    image.Plot(3, 0, 2, 0);  // invert
    image.Plot(4, 0, 7, 0);  // other modes: black
    EXPECT_EQ(ToArt(image)[0], "..###...");
    // Mode 2 inverts for value 1 as it did for value 0, so pixel 3 turns white again.
    image.Plot(3, 0, 2, 1);
    EXPECT_EQ(ToArt(image)[0], "..#.#...");
}

TEST(Drawing, ByteModesSaturate) {
    struct Case {
        int mode;
        LONG old, value, want;
    };
    // 0xC0 is 0xF0 with the bits of 0x30 cleared, and 0xCC is 0xF0 xor 0x3C. Mode 3 stops 200 +
    // 100 at 255, and mode 4 stops 60 - 100 at 0.
    const Case cases[] = {{0, 200, 100, 100}, {1, 0xF0, 0x30, 0xC0}, {2, 0xF0, 0x3C, 0xCC},
                          {3, 200, 100, 255}, {4, 60, 100, 0},     {4, 160, 100, 60}};
    for (const Case c : cases) {
        CImpImage grey(4, 1, 200, 200, 8);
        grey.setPix(1, 0, c.old);
        grey.Plot(1, 0, c.mode, c.value);
        EXPECT_EQ(grey.getPix(1, 0), c.want) << c.mode;
        CImpImage colour(4, 1, 200, 200, 24);
        colour.setPix(1, 0, c.old << 16 | c.old << 8 | c.old);
        // Only the green byte gets the value, so a green sum of 300 has to stop at 255 without
        // carrying into red.
        colour.Plot(1, 0, c.mode, c.value << 8);
        // Red and blue meet value bytes of 0: mode 0 writes them, the others keep them.
        const LONG rb = c.mode == 0 ? 0 : c.old;
        EXPECT_EQ(colour.getPix(1, 0), rb << 16 | c.want << 8 | rb) << c.mode;
    }
}

TEST(Drawing, LinesAreTheSameBothWaysAndDiagonalsStep) {
    for (const int bits : {1, 8, 24}) {
        CImpImage a(12, 8, 200, 200, bits), b(12, 8, 200, 200, bits);
        // Both end points belong to the line: x from 2 to 10 gives nine black pixels.
        a.Line(10, 5, 2, 5, 0, 1, -1);
        b.Line(2, 5, 10, 5, 0, 1, -1);
        EXPECT_EQ(ToArt(a), ToArt(b));
        EXPECT_EQ(ToArt(a)[5], "..#########.") << bits;
        // Not the span path (mode 2, inverting white) draws the same pixels.
        CImpImage c(12, 8, 200, 200, bits);
        c.Line(2, 5, 10, 5, 2, 1, bits == 1 ? 1 : 0xFFFFFF);
        EXPECT_EQ(ToArt(c), ToArt(a)) << bits;
    }
    CImpImage diag(6, 6, 200, 200, 1);
    diag.Line(0, 0, 4, 4, 0, 1, -1);
    EXPECT_EQ(ToArt(diag), (Art{"#.....", ".#....", "..#...", "...#..", "....#.", "......"}));
    CImpImage steep(5, 7, 200, 200, 1);
    // This line climbs six rows over two columns, so it has one pixel per row at the nearest
    // column: row 5 lies at 1.33 and gets column 1, row 4 at 1.67 and gets column 2.
    steep.Line(POINT{1, 6}, POINT{3, 0}, 0, 1, 1);
    EXPECT_EQ(ToArt(steep), (Art{"...#.", "...#.", "..#..", "..#..", "..#..", ".#...", ".#..."}));
    // A span on a 1-bit row across whole bytes and clipped at both ends.
    CImpImage span(40, 2, 200, 200, 1);
    span.Line(-5, 1, 100, 1, 0, 1, 1);
    EXPECT_EQ(barimagetest::InkCount(span), 40);
    // White from 3 to 36 starts and ends inside a byte, so the three black pixels at each end must
    // survive the masks.
    span.Line(3, 1, 36, 1, 0, 1, 0);
    EXPECT_EQ(ToArt(span)[1], "###" + std::string(34, '.') + "###");
    EXPECT_FALSE(barimagetest::SpareBit(span, 1));
}

TEST(Drawing, LineWidths) {
    CImpImage image(20, 20, 200, 200, 1);
    // An even width cannot be centred: width 2 adds its extra row above the line (9 and 10), while
    // width 3 adds one on each side (9 to 11).
    image.Line(2, 10, 6, 10, 0, 2, -1);
    image.Line(10, 10, 14, 10, 0, 3, -1);
    for (LONG y = 0; y < 20; ++y) {
        EXPECT_EQ(image.isPlot(4, y), y == 9 || y == 10 ? 1 : 0) << y;
        EXPECT_EQ(image.isPlot(12, y), y >= 9 && y <= 11 ? 1 : 0) << y;
    }
    CImpImage wide(300, 300, 200, 200, 8);
    // A width of 200 is not taken literally: 118 rows come out black at x 150, and the image is
    // high enough that its edges do not cut them.
    wide.Line(150, 150, 151, 150, 0, 200, -1);
    LONG across = 0;
    for (LONG y = 0; y < 300; ++y) across += wide.isPlot(150, y);
    EXPECT_EQ(across, 118);

    // Width 0 or -1 draws nothing and does not detach a shared buffer.
    CImpImage shared(image);
    for (const int w : {0, -1}) image.Line(0, 0, 19, 19, 0, w, -1);
    EXPECT_EQ(shared.Eq(image), 1);
    // A real drawing makes the image take its own buffer, so the copy keeps its white pixel at the
    // origin.
    image.Line(0, 0, 0, 0, 0, 1, -1);
    EXPECT_EQ(shared.Eq(image), 0);
    EXPECT_EQ(shared.isPlot(0, 0), 0);
}

TEST(Drawing, BoxesOutlineOrFillClipped) {
    CImpImage image(8, 6, 200, 200, 8);
    // Width 0 fills the box. Right and bottom are inclusive, as in the other rectangles here.
    image.Box(RECT{5, 2, 12, 9}, 0, 0, -1);  // half outside: only the inside half
    for (LONG y = 0; y < 6; ++y)
        for (LONG x = 0; x < 8; ++x) EXPECT_EQ(image.getPix(x, y), x >= 5 && y >= 2 ? 0 : 255) << x << "," << y;
    image.Box(RECT{20, 20, 30, 30}, 0, 0, -1);  // wholly outside: nothing

    CImpImage outline(8, 6, 200, 200, 1);
    // The right edge at x 9 lies outside and is not moved to the border, so rows 2 and 3 show only
    // the left edge.
    outline.Box(RECT{1, 1, 9, 4}, 0, 1, -1);
    EXPECT_EQ(ToArt(outline), (Art{"........", ".#######", ".#......", ".#......", ".#######", "........"}));
}

TEST(Drawing, Circles) {
    CImpImage filled(60, 30, 200, 200, 1);
    // The last argument stretches the horizontal radius only: 10 * 2.0 gives x from 10 to 50,
    // while y stays within 5 to 25. Width 0 fills the circle.
    filled.Circle(30, 15, 10, 0, -1, 2.0);
    for (LONG y = 0; y < 30; ++y) EXPECT_EQ(filled.isPlot(30, y), y >= 5 && y <= 25 ? 1 : 0) << y;
    for (LONG x = 0; x < 60; ++x) EXPECT_EQ(filled.isPlot(x, 15), x >= 10 && x <= 50 ? 1 : 0) << x;

    // An outline through the four axis points, empty inside.
    CImpImage ring(40, 40, 200, 200, 8);
    ring.Circle(POINT{20, 20}, 10, 1, -1, 1.0);
    for (const POINT p : {POINT{30, 20}, POINT{10, 20}, POINT{20, 10}, POINT{20, 30}})
        EXPECT_EQ(ring.isPlot(p.x, p.y), 1) << p.x << "," << p.y;
    EXPECT_EQ(ring.isPlot(20, 20), 0);
    EXPECT_EQ(ring.isPlot(25, 20), 0);

    CImpImage none(10, 10, 200, 200, 1);
    // A radius of 0 or a ratio of 0.0 draws nothing, not even the centre pixel.
    none.Circle(5, 5, 0, 0, -1, 1.0);
    none.Circle(5, 5, 3, 0, -1, 0.0);
    EXPECT_EQ(barimagetest::InkCount(none), 0);
}

}  // namespace
