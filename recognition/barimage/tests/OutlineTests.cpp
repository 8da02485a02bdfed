/*
 * Checks how COutline::Build traces the black shapes of a 1-bit image into closed contours. All
 * contours share the array point, and each entry of outline names its run there by start and
 * length, with its rectangle, hole flag and parent index. SetBit and Draw make the input, and
 * Contour copies one run out for comparison. A COutline can be built again, and the new result
 * replaces the old one.
 */
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/Outline.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<int, int>>;

// The leftmost pixel is the highest bit: x 10 lies in byte 1 under mask 0x20. The coordinates are
// not checked, so they must lie inside the image.
void SetBit(CImpImage& im, int x, int y) { im.lp(y)[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7)); }

Points Contour(const COutline& o, int i) {
    Points p;
    for (LONG k = 0; k < o.outline[i].length; ++k) {
        const POINT& q = o.point[o.outline[i].start + k];
        p.emplace_back(q.x, q.y);
    }
    return p;
}

CImpImage Draw(int w, int h, const Points& black) {
    CImpImage im(w, h, 200, 200, 1);
    for (auto [x, y] : black) SetBit(im, x, y);
    return im;
}

TEST(Outline, SmallShapes) {
    // A contour walks round the shape and back to its start, so a bar one pixel high passes its
    // inner pixels twice: three pixels give four points.
    struct Case {
        Points black;
        Points contour;
    } cases[] = {
        {{{2, 5}, {3, 5}}, {{2, 5}, {3, 5}}},
        {{{2, 5}, {3, 5}, {4, 5}}, {{2, 5}, {3, 5}, {4, 5}, {3, 5}}},
        {{{1, 4}, {2, 5}}, {{1, 4}, {2, 5}}},
    };
    for (const Case& c : cases) {
        CImpImage im = Draw(10, 8, c.black);
        COutline o;
        o.Build(im, nullptr);
        ASSERT_EQ(o.noutline, 1);
        EXPECT_EQ(Contour(o, 0), c.contour);
        EXPECT_EQ(o.outline[0].hole, 0);
        EXPECT_EQ(o.outline[0].parent, -1);
    }
    // A single black pixel gives no outline at all, just as a blank image does.
    CImpImage dot = Draw(10, 8, {{4, 4}});
    COutline o;
    o.Build(dot, nullptr);
    EXPECT_EQ(o.noutline, 0);
    CImpImage blank(10, 8, 200, 200, 1);
    o.Build(blank, nullptr);
    EXPECT_EQ(o.noutline, 0);
    EXPECT_EQ(o.npoint, 0);
}

TEST(Outline, SquareWithAHole) {
    CImpImage im = Draw(6, 6, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}});
    COutline o;
    o.Build(im, nullptr);
    ASSERT_EQ(o.noutline, 2);
    // The outer contour starts at the top left and runs clockwise as seen with y pointing down.
    EXPECT_EQ(Contour(o, 0), (Points{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}));
    EXPECT_EQ(o.outline[0].hole, 0);
    EXPECT_EQ(o.outline[0].parent, -1);
    EXPECT_EQ(o.outline[0].rect.right, 2);
    EXPECT_EQ(o.outline[0].rect.bottom, 2);
    // A hole is traced on the black pixels around it, not on its white ones, and in the opposite
    // direction. The corners are missing because the walk may step diagonally.
    EXPECT_EQ(Contour(o, 1), (Points{{1, 2}, {2, 1}, {1, 0}, {0, 1}}));
    EXPECT_EQ(o.outline[1].hole, 1);
    EXPECT_EQ(o.outline[1].parent, 0);
    EXPECT_EQ(o.outline[1].reserved, 0);
}

TEST(Outline, NestedShapesAndRectangles) {
    // A ring 20 x 20 with a 4 x 4 block inside its hole, and a separate bar.
    CImpImage im(40, 30, 200, 200, 1);
    for (int y = 2; y < 22; ++y)
        for (int x = 2; x < 22; ++x)
            if (x < 5 || x > 18 || y < 5 || y > 18) SetBit(im, x, y);
    for (int y = 10; y < 14; ++y)
        for (int x = 10; x < 14; ++x) SetBit(im, x, y);
    for (int x = 28; x < 36; ++x) SetBit(im, x, 25);
    COutline o;
    o.Build(im, nullptr);
    ASSERT_EQ(o.noutline, 4);
    int ring = -1, hole = -1, block = -1, bar = -1;
    for (int i = 0; i < 4; ++i) {
        const Outline& c = o.outline[i];
        // The hole flag is tested first; the three outer shapes are then told apart by their left
        // edges, 2, 10 and 28.
        if (c.hole) hole = i;
        else if (c.rect.left == 2) ring = i;
        else if (c.rect.left == 10) block = i;
        else bar = i;
    }
    ASSERT_GE(ring, 0);
    ASSERT_GE(hole, 0);
    ASSERT_GE(block, 0);
    ASSERT_GE(bar, 0);
    // Parents go through the hole: the block belongs to the hole and the hole to the ring, while
    // the bar has no parent.
    EXPECT_EQ(o.outline[hole].parent, ring);
    EXPECT_EQ(o.outline[block].parent, hole);
    EXPECT_EQ(o.outline[bar].parent, -1);
    // A square 20 pixels wide has 19 steps on each side, so 76 points in all.
    EXPECT_EQ(o.outline[ring].length, 4 * 19);
    // Sorted by top, outer before hole.
    for (int i = 1; i < 4; ++i) EXPECT_LE(o.outline[i - 1].rect.top, o.outline[i].rect.top);

    // A rectangle that leaves out the ring keeps only the block; the second
    // build replaces the first.
    RECT inner{6, 6, 17, 17};
    o.Build(im, &inner);
    ASSERT_EQ(o.noutline, 1);
    // The coordinates remain those of the whole image and are not counted from the rectangle. The
    // block has no parent now, since the ring round it lies outside.
    EXPECT_EQ(o.outline[0].rect.left, 10);
    EXPECT_EQ(o.outline[0].parent, -1);
}

TEST(Outline, RefusesBadInput) {
    CImpImage grey(8, 8, 200, 200, 8);
    CImpImage bits(8, 8, 200, 200, 1);
    COutline o;
    // Right is inclusive, so 8 is one column too far in an image 8 wide.
    RECT outside{0, 0, 8, 7};
    for (auto f : {std::function<void()>([&] { o.Build(grey, nullptr); }),
                   std::function<void()>([&] { o.Build(bits, &outside); }),
                   std::function<void()>([&] { o.Build(static_cast<const IMP_IMAGE*>(nullptr), nullptr); })}) {
        try {
            f();
            ADD_FAILURE();
        } catch (const CImpException& e) {
            EXPECT_EQ(e.errcd, IMP_E_PARAM);
        }
    }
    // The record refers to the same pixels as the image, so the two bits set afterwards are seen
    // through it.
    const IMP_IMAGE& record = bits;
    SetBit(bits, 1, 1);
    SetBit(bits, 2, 1);
    o.Build(&record, nullptr);
    EXPECT_EQ(o.noutline, 1);
}

}  // namespace
