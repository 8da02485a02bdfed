// Box neighbour linking: mutual right and lower neighbours through the
// bucket grid, the size and limit conditions, and the alignment test.
#include "ocr/Ryouiki/BoxLinking.h"
#include "ocr/Ryouiki/LineGroup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

LineGroup Box(int x1, int y1, int x2, int y2, uint16_t size = 40) {
    LineGroup g{};
    g.kind = kGroupCharacter;
    g.state = kGroupFree;
    g.x1 = static_cast<uint16_t>(x1), g.y1 = static_cast<uint16_t>(y1);
    g.x2 = static_cast<uint16_t>(x2), g.y2 = static_cast<uint16_t>(y2);
    g.lim_x1 = g.lim_y1 = 0;
    g.lim_x2 = g.lim_y2 = 2000;
    g.size = size;
    return g;
}

struct Boxes {
    std::vector<LineGroup> g;
    PtrList list{};
    explicit Boxes(std::vector<LineGroup> boxes) : g(std::move(boxes)) {
        for (LineGroup& b : g) EXPECT_EQ(ptrlist_push(&list, &b), 0);
    }
    ~Boxes() { ptrlist_free(&list); }
    bool NoBack() const {
        for (const LineGroup& b : g)
            if (b.back) return false;
        return true;
    }
};

TEST(BoxLinking, ThreeBoxesInARowLinkAsAChain) {
    // Across a bucket edge (x 256) as well.
    Boxes b({Box(200, 10, 239, 49), Box(250, 10, 289, 49), Box(300, 10, 339, 49)});
    ASSERT_EQ(boxes_link_neighbours(&b.list), 0);
    EXPECT_EQ(b.g[0].link, &b.g[1]);
    EXPECT_EQ(b.g[1].link, &b.g[2]);
    EXPECT_EQ(b.g[2].link, nullptr);
    for (const LineGroup& g : b.g) EXPECT_EQ(g.link2, nullptr);
    EXPECT_TRUE(b.NoBack());
    // A column links downwards.
    Boxes c({Box(10, 10, 49, 49), Box(10, 60, 49, 99), Box(10, 300, 49, 339)});
    ASSERT_EQ(boxes_link_neighbours(&c.list), 0);
    EXPECT_EQ(c.g[0].link2, &c.g[1]);
    EXPECT_EQ(c.g[1].link2, nullptr);  // the third is out of reach
}

TEST(BoxLinking, SizesLimitsStatesAndMutuality) {
    // Sizes 40 and 61: never horizontal neighbours, but vertical ones.
    Boxes sizes({Box(0, 0, 39, 39, 40), Box(45, 0, 105, 60, 61), Box(0, 45, 39, 105, 61)});
    ASSERT_EQ(boxes_link_neighbours(&sizes.list), 0);
    EXPECT_EQ(sizes.g[0].link, nullptr);
    EXPECT_EQ(sizes.g[0].link2, &sizes.g[2]);

    // C's nearest left box is B, so A's link to C is dropped.
    Boxes mutual({Box(0, 0, 39, 39), Box(50, 30, 89, 69), Box(42, 45, 47, 84)});
    ASSERT_EQ(boxes_link_neighbours(&mutual.list), 0);
    EXPECT_EQ(mutual.g[0].link, nullptr);
    EXPECT_EQ(mutual.g[2].link, &mutual.g[1]);

    // Outside the limit rectangle, or not free: never linked; a stale link is replaced.
    Boxes limits({Box(0, 0, 39, 39), Box(50, 0, 89, 39), Box(100, 0, 139, 39)});
    limits.g[0].lim_x2 = 80;
    limits.g[1].state = kGroupTaken;
    limits.g[2].link = &limits.g[0];
    ASSERT_EQ(boxes_link_neighbours(&limits.list), 0);
    EXPECT_EQ(limits.g[0].link, nullptr);
    EXPECT_EQ(limits.g[1].link, nullptr);
    EXPECT_EQ(limits.g[2].link, nullptr);
    EXPECT_TRUE(limits.NoBack());
}

TEST(BoxLinking, AlignmentOfCentresOrEdges) {
    const struct {
        const char* name;
        LineGroup p, q;
        int direction, want;
    } cases[] = {
        {"same centre line", Box(0, 0, 39, 39), Box(50, 5, 89, 44), 1, 1},
        {"comparable, centres apart", Box(0, 0, 39, 39), Box(50, 10, 89, 49), 1, 0},
        {"small, bottoms agree", Box(0, 0, 39, 39), Box(50, 30, 59, 39), 1, 1},
        {"small, off both", Box(0, 0, 39, 39), Box(50, 0, 59, 9), 1, 0},
        {"vertical, right edges agree", Box(0, 0, 39, 39), Box(30, 50, 39, 59), 2, 1},
        {"vertical, centre line", Box(0, 0, 39, 39), Box(5, 50, 44, 89), 2, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(boxes_aligned(&c.p, &c.q, c.direction), c.want) << c.name;

    // Linking: the small box off the centre line is a plain neighbour only.
    for (bool aligned : {false, true}) {
        Boxes b({Box(0, 0, 39, 39, 40), Box(42, 5, 51, 14, 40)});
        ASSERT_EQ(aligned ? boxes_link_neighbours_aligned(&b.list) : boxes_link_neighbours(&b.list), 0);
        EXPECT_EQ(b.g[0].link, aligned ? nullptr : &b.g[1]) << aligned;
    }
}

TEST(BoxLinking, AnEmptyListIsFine) {
    PtrList empty{};
    EXPECT_EQ(boxes_link_neighbours(&empty), 0);
}

}  // namespace
