#include "ocr/base/tools/CharConfidence.h"
#include "ocr/base/tools/DirectionStats.h"

#include <gtest/gtest.h>

#include <vector>

namespace confidence_tests {

namespace {

TEST(CharConfidence, FollowsTheCurveOfTheTwoBestDistances) {
    struct Case {
        uint16_t d1, d2;
        float want;
        float tolerance;
    };
    const Case cases[] = {
        {100, 100, 0.461198f, 0.0f},                // x = 0.5: the first table point
        {0, 0xFFFF, 0.999624f, 0.0f},               // x near 1: the last value
        {0, 2, 0.999624f, 0.0f},                    // x = 0.75, past the table
        {3, 5, 0.988363f, 2e-6f},                   // x = 0.6: index 20, maybe reached from 19
        {198, 200, 0.4884365f, 1e-6f},              // x = 0.5025: halfway between 0 and 1
        {0, 1, 0.999091667f, 1e-6f},                // x = 2/3: a third of the way from 33 to 34
        {10, 5, 0.461198f, 0.0f},                   // the second candidate closer: the floor
    };
    for (const Case& c : cases) {
        const uint16_t candidates[4] = {0x3042, c.d1, 0x3044, c.d2};
        SCOPED_TRACE(::testing::Message() << c.d1 << " / " << c.d2);
        const float got = char_confidence_from_distance(candidates);
        if (c.tolerance == 0.0f)
            EXPECT_EQ(got, c.want);
        else
            EXPECT_NEAR(got, c.want, c.tolerance);
    }
    const uint16_t tie[4] = {1, 7, 2, 7};
    EXPECT_EQ(static_cast<int>(char_confidence_from_distance(tie) * 1000), 461);
}

LabelRect Rect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) { return LabelRect{0, x1, y1, x2, y2, 0, 0}; }

struct Region {
    std::vector<LabelRect> boxes;
    std::vector<BoxNeighbours> records;
    explicit Region(std::vector<LabelRect> b) : boxes(std::move(b)), records(boxes.size()) {
        neighbours_build_all(boxes.data(), static_cast<uint16_t>(boxes.size()), records.data());
        neighbour_save_links(records.data(), static_cast<uint16_t>(boxes.size()));
    }
    std::pair<int32_t, int32_t> Stats() const {
        int32_t h = -1, v = -1;
        detect_o_collect_stats(records.data(), boxes.data(), static_cast<uint16_t>(boxes.size()), &h, &v);
        return {h, v};
    }
    std::pair<int32_t, int32_t> Stats2(uint16_t reference) const {
        int32_t h = -1, v = -1;
        detect_o_collect_stats2(records.data(), boxes.data(), static_cast<uint16_t>(boxes.size()), reference, &h, &v);
        return {h, v};
    }
};

TEST(DirectionStats, LinesAddSidewaysOverlapColumnsVerticalOverlap) {
    // A line of three characters: each link adds the shared height.
    const Region line({Rect(0, 0, 19, 19), Rect(25, 2, 44, 21), Rect(50, 0, 69, 19)});
    EXPECT_EQ(line.Stats(), std::make_pair(18 + 18 + 18 + 18, 0));
    // A column of two: the shared width, once from each side.
    const Region column({Rect(0, 0, 19, 19), Rect(5, 30, 24, 49)});
    EXPECT_EQ(column.Stats(), std::make_pair(0, 15 + 15));
    // A lone box and an empty region add nothing.
    const Region lone({Rect(0, 0, 9, 9)});
    EXPECT_EQ(lone.Stats(), std::make_pair(0, 0));
    EXPECT_EQ(lone.Stats2(20), std::make_pair(0, 0));
    int32_t h = 5, v = 5;
    detect_o_collect_stats(nullptr, nullptr, 0, &h, &v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);

    // Overlaps that are not positive are added as they are.
    std::vector<BoxNeighbours> records(2);
    for (auto& r : records) r.up = r.down = r.left = r.right = kNoBox;
    records[0].left = 1;
    const LabelRect apart[] = {Rect(30, 0, 39, 9), Rect(0, 20, 9, 29)};
    detect_o_collect_stats(records.data(), apart, 2, &h, &v);
    EXPECT_EQ(h, 9 - 20 + 1);
}

TEST(DirectionStats, SavedLinksLookThroughANarrowMark) {
    // A, a narrow mark M, then B in a column of vertical text.
    const Region column({Rect(0, 0, 19, 19), Rect(8, 25, 11, 28), Rect(0, 35, 19, 54)});
    EXPECT_EQ(column.Stats(), std::make_pair(0, 4 * 4));
    // With R = 20 the mark (4 wide, below 10) is looked through by A and B.
    EXPECT_EQ(column.Stats2(20), std::make_pair(0, 20 + 4 + 4 + 20));
    // With R = 8 it is not small (4 is not below 4).
    EXPECT_EQ(column.Stats2(8), std::make_pair(0, 16));
    // The saved links stand even after the current ones are pruned.
    Region pruned = column;
    for (auto& r : pruned.records) r.up = r.down = kNoBox;
    EXPECT_EQ(pruned.Stats(), std::make_pair(0, 0));
    EXPECT_EQ(pruned.Stats2(20), column.Stats2(20));
}

}  // namespace

}  // namespace confidence_tests
