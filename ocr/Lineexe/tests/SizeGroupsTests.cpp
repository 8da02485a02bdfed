// Size groups, box order and vertical fragment merges, on box lists and on
// lines of capitals drawn with FreeType, whose box heights are known.
#include "ocr/Lineexe/SizeGroups.h"
#include "ocr/Lineexe/tests/DrawnLine.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void Free(uint16_t* gw, uint16_t* gh, SizeGroup* groups) {
    tracked_free(gw, "test", __LINE__);
    tracked_free(gh, "test", __LINE__);
    tracked_free(groups, "test", __LINE__);
}

TEST(SizeGroups, NeighbouringLinesOfSimilarHeightShareAGroup) {
    struct Case {
        std::vector<std::array<int, 2>> lines;
        std::vector<int> groups;
    };
    const Case cases[] = {
        {{{10, 40}}, {0}},
        {{{10, 40}, {200, 40}, {10, 40}}, {0, 0, 0}},          // equal heights, any start
        {{{10, 40}, {10, 44}}, {0, 0}},                        // 8 x 4 < 44
        {{{10, 40}, {10, 40}, {10, 60}, {10, 60}}, {0, 0, 1, 1}},
        {{{10, 40}, {10, 46}, {10, 46}}, {0, 0, 0}},           // 5F below both heights, same start
        {{{10, 40}, {20, 46}, {20, 46}}, {0, 1, 1}},           // the same, starting elsewhere
        {{{10, 40}, {10, 60}, {10, 40}}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<TextLineNode> hn(c.lines.size()), vn(c.lines.size());
        std::vector<CharBoxNode> hb(c.lines.size()), vb(c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            hb[i].x = vb[i].y = static_cast<int16_t>(c.lines[i][0]);
            hn[i].chars = &hb[i], vn[i].chars = &vb[i];
            hn[i].count = vn[i].count = 1;
            hn[i].y2 = vn[i].x2 = static_cast<int16_t>(c.lines[i][1] - 1);
            hn[i].next = i + 1 < c.lines.size() ? &hn[i + 1] : nullptr;
            vn[i].next = i + 1 < c.lines.size() ? &vn[i + 1] : nullptr;
        }
        std::vector<SizeGroup> gh(c.lines.size()), gv(c.lines.size());
        line_groups_h(hn.data(), gh.data());
        line_groups_v(vn.data(), gv.data());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(gh[i].group, c.groups[i]) << "line " << i;
            EXPECT_EQ(gv[i].group, c.groups[i]) << "vertical line " << i;
            EXPECT_EQ(gh[i].line, static_cast<int>(i));
        }
        EXPECT_EQ(line_list_length(hn.data()), static_cast<int>(c.lines.size()));
    }
}

// Lines of capitals at two sizes: two size groups whose estimates are the
// height and the width of the H (the most frequent box), horizontal and vertical.
TEST(SizeGroups, EstimatesTheCharacterSizeOfEachGroupFromDrawnLines) {
    ocrtest::LineDrawer drawer;
    ASSERT_TRUE(drawer.ok());
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        std::vector<ocrtest::DrawnLine> drawn;
        for (double points : {10.0, 10.0, 16.0, 16.0}) drawn.push_back(drawer.Draw(U"HEHTHLHIH", points, 300, vertical, 4));
        for (size_t i = 0; i + 1 < drawn.size(); ++i) drawn[i].line.next = &drawn[i + 1].line;
        uint16_t *gw = nullptr, *gh = nullptr;
        SizeGroup* groups = nullptr;
        ASSERT_EQ(size_groups_estimate(&drawn[0].line, vertical, &gw, &gh, &groups), REC_OK);
        EXPECT_EQ(groups[1].group, 0);
        EXPECT_EQ(groups[2].group, 1);
        EXPECT_EQ(groups[3].group, 1);
        for (int g = 0; g < 2; ++g) {
            const CharBoxNode& H = drawn[static_cast<size_t>(2 * g)].boxes[0];
            EXPECT_EQ(gh[g], H.height) << "group " << g;
            EXPECT_EQ(gw[g], H.width) << "group " << g;
        }
        Free(gw, gh, groups);

        ASSERT_EQ(size_groups_fixed(&drawn[0].line, vertical, &gw, &gh, &groups, 33, 22), REC_OK);
        EXPECT_EQ(groups[2].group, 1);
        EXPECT_EQ(gh[1], 33);
        EXPECT_EQ(gw[1], 22);
        Free(gw, gh, groups);
    }
}

TEST(SizeGroups, WithoutBoxesInTheBandTheLargestBoxSizeIsTaken) {
    // Mean height 40 of boxes 10 and 70 high: neither lies in 26..53.
    std::vector<CharBoxNode> b(2);
    b[0].width = 12, b[0].height = 10;
    b[1].width = 60, b[1].height = 70;
    b[0].next = &b[1];
    TextLineNode line{};
    line.chars = b.data();
    line.count = 2;
    line.y2 = 69;
    uint16_t *gw = nullptr, *gh = nullptr;
    SizeGroup* groups = nullptr;
    ASSERT_EQ(size_groups_estimate(&line, 0, &gw, &gh, &groups), REC_OK);
    EXPECT_EQ(gh[0], 70);
    EXPECT_EQ(gw[0], 59);
    Free(gw, gh, groups);
}

TEST(SizeGroups, BoxesAreSortedAlongTheLineAndRelinked) {
    std::vector<CharBoxNode> b(4);
    const int xs[] = {30, -5, 12, 7}, ys[] = {1, 9, 3, 20};
    for (int i = 0; i < 4; ++i) b[i].x = static_cast<int16_t>(xs[i]), b[i].y = static_cast<int16_t>(ys[i]);
    int32_t status = -7;
    EXPECT_EQ(boxes_sort_link(b.data(), 0, 4, &status), b.data());
    EXPECT_EQ(status, REC_OK);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b[i].x, (std::array<int, 4>{-5, 7, 12, 30})[i]);
        EXPECT_EQ(b[i].next, i < 3 ? &b[i + 1] : nullptr);
        EXPECT_EQ(b[i].prev, i ? &b[i - 1] : nullptr);
    }
    boxes_sort_link(b.data(), 1, 4, &status);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b[i].y, (std::array<int, 4>{1, 3, 9, 20})[i]);
}

// A vertical column of boxes (y, height, x, width) with character size 40.
std::vector<std::array<int, 4>> Merge(std::vector<std::array<int, 4>> column) {
    std::vector<CharBoxNode> b(column.size()), out(column.size());
    for (size_t i = 0; i < column.size(); ++i) {
        b[i].y = static_cast<int16_t>(column[i][0]), b[i].height = static_cast<int16_t>(column[i][1]);
        b[i].x = static_cast<int16_t>(column[i][2]), b[i].width = static_cast<int16_t>(column[i][3]);
    }
    int32_t status = 0;
    boxes_sort_link(b.data(), 1, static_cast<int>(b.size()), &status);
    int count = static_cast<int>(b.size());
    vertical_merge_fragments(b.data(), 40, &count, out.data());
    std::vector<std::array<int, 4>> r;
    for (const CharBoxNode* p = out.data(); p; p = p->next) r.push_back({p->y, p->height, p->x, p->width});
    EXPECT_EQ(static_cast<int>(r.size()), count);
    return r;
}

TEST(SizeGroups, FragmentsBetweenFullCharactersOfAVerticalLineAreMerged) {
    using Col = std::vector<std::array<int, 4>>;
    // Two close fragments in a character's space: one box from the first's top to the second's bottom.
    EXPECT_EQ(Merge({{0, 40, 0, 40}, {44, 15, 5, 30}, {62, 15, 2, 36}, {82, 40, 0, 40}}),
              (Col{{0, 40, 0, 40}, {44, 33, 2, 36}, {82, 40, 0, 40}}));
    // Apart (gap 10 > 40 / 6) and not flat (18 > 40 / 3): kept.
    const Col apart{{0, 40, 0, 40}, {41, 18, 5, 30}, {68, 12, 2, 36}, {82, 40, 0, 40}};
    EXPECT_EQ(Merge(apart), apart);
    // Both flat: merged although apart.
    EXPECT_EQ(Merge({{0, 40, 0, 40}, {41, 12, 5, 30}, {68, 12, 2, 36}, {82, 40, 0, 40}}),
              (Col{{0, 40, 0, 40}, {41, 39, 2, 36}, {82, 40, 0, 40}}));
    // Three fragments where one character fits: merged without the gap test.
    EXPECT_EQ(Merge({{0, 40, 0, 40}, {42, 8, 5, 30}, {55, 10, 5, 30}, {70, 8, 5, 30}, {82, 40, 0, 40}}),
              (Col{{0, 40, 0, 40}, {42, 36, 5, 30}, {82, 40, 0, 40}}));
    // The space between is two characters tall: nothing merges.
    const Col far{{0, 40, 0, 40}, {44, 15, 5, 30}, {62, 15, 2, 36}, {122, 40, 0, 40}};
    EXPECT_EQ(Merge(far), far);
    // One fragment only, or fewer than two full-size boxes: copied unchanged.
    const Col one{{0, 40, 0, 40}, {44, 30, 5, 30}, {82, 40, 0, 40}};
    EXPECT_EQ(Merge(one), one);
    const Col lone{{0, 40, 0, 40}, {44, 15, 5, 30}, {62, 15, 2, 36}};
    EXPECT_EQ(Merge(lone), lone);
}

}  // namespace
