/*
 * Checks four ways of merging boxes by comparing exact result coordinates: until no two overlap,
 * inside bands given by an index, along membership lists, and along the writing direction of a
 * text line. Corners are inclusive, so 0..9 is ten pixels wide. Results are reduced to plain
 * corner boxes in output order, so a wrong order fails as well as a wrong size. Arrays that the
 * tools hand out live in tracked memory, and the tests give them back with tracked_free.
 */
#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/BandMembership.h"
#include "ocr/base/tools/RectMerge.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace merge_tests {

namespace {

// Holds just the corners, so comparisons ignore the id and the other fields of a LabelRect.
struct Box {
    int x1, y1, x2, y2;
    bool operator==(const Box&) const = default;
};

// Found through the namespace of Box when a comparison fails; without it gtest would print the raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.x1 << "," << b.y1 << "," << b.x2 << "," << b.y2 << ")";
}

// The casts wrap, so the arguments must lie in 0..65535.
LabelRect Rect(uint16_t id, int x1, int y1, int x2, int y2) {
    return LabelRect{id, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                     static_cast<uint16_t>(y2), 0, 0};
}

std::vector<Box> Boxes(const LabelRect* r, int n) {
    std::vector<Box> out;
    for (int i = 0; i < n; ++i) out.push_back({r[i].x1, r[i].y1, r[i].x2, r[i].y2});
    return out;
}

TEST(RectMerge, TouchingBoxesMergeUntilNoneOverlaps) {
    struct Case {
        const char* name;
        std::vector<LabelRect> in;
        std::vector<Box> want;
    };
    // In the first case 0..9 and 8..12 grow to 0,0,12,12, and only that grown box reaches the
    // third, which starts at x 11. In the third case boxes 1 and 2 are apart until box 3, spanning
    // x 3..11, joins them.
    const Case cases[] = {
        {"the grown box reaches the third in the same pass",
         {Rect(1, 0, 0, 9, 9), Rect(2, 8, 8, 12, 12), Rect(3, 11, 0, 14, 3)},
         {{0, 0, 14, 12}}},
        {"edge to edge is not overlap", {Rect(1, 0, 0, 9, 9), Rect(2, 10, 0, 19, 9)}, {{0, 0, 9, 9}, {10, 0, 19, 9}}},
        {"a later merge reaches an earlier box: another pass",
         {Rect(1, 0, 0, 4, 4), Rect(2, 10, 0, 14, 4), Rect(3, 3, 0, 11, 2)},
         {{0, 0, 14, 4}}},
        {"deleted input boxes are dropped",
         {Rect(1, 0, 0, 4, 4), Rect(kDeletedRect, 2, 2, 40, 40), Rect(3, 30, 30, 34, 34)},
         {{0, 0, 4, 4}, {30, 30, 34, 34}}},
        {"nothing to merge", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One spare element, so that the empty case still passes a real output array.
        std::vector<LabelRect> out(c.in.size() + 1);
        // A count that no case expects, so a tool that leaves it unwritten is noticed even when
        // the answer is 0.
        uint16_t n = 77;
        ASSERT_EQ(merge_touching_rects(c.in.data(), static_cast<uint16_t>(c.in.size()), out.data(), &n), 0);
        EXPECT_EQ(Boxes(out.data(), n), c.want);
        for (int i = 0; i < n; ++i) EXPECT_NE(out[static_cast<size_t>(i)].id, kDeletedRect);

        // The list form gets its own copy of the input, and its result must equal that of the
        // plain form.
        std::vector<LabelRect> in = c.in;
        RectList list{in.data(), static_cast<uint16_t>(in.size()), out.data(), 0};
        ASSERT_EQ(merge_touching_rects_list(&list), 0);
        EXPECT_EQ(Boxes(out.data(), list.outCount), c.want);
    }

    std::vector<LabelRect> two = {Rect(5, 0, 0, 3, 3), Rect(6, 2, 1, 9, 2)};
    uint16_t x1, y1, x2, y2;
    // The union comes back through the four out parameters: x 0..3 with 2..9 gives 0..9, y 0..3
    // with 1..2 stays 0..3. The second box is marked deleted and stays in the array.
    rect_merge_into(two.data(), 0, 1, &x1, &y1, &x2, &y2);
    EXPECT_EQ(Box({x1, y1, x2, y2}), Box({0, 0, 9, 3}));
    EXPECT_EQ(two[1].id, kDeletedRect);
    uint16_t n = 0;
    // Source and destination are the same array here, so compaction has to work in place.
    EXPECT_EQ(rect_array_compact(two.data(), 2, two.data(), &n), 1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(two[0].id, 5);
    rect_release_noop(&two[0]);
}

TEST(RectMerge, BandIndexMergesWithinBandsAndDropsEmptyOnes) {
    // Band 0: two overlapping boxes; band 1: empty; band 2: two apart.
    std::vector<LabelRect> boxes = {Rect(1, 0, 0, 5, 5), Rect(2, 4, 4, 8, 8), Rect(3, 0, 20, 5, 25),
                                    Rect(4, 20, 20, 25, 25)};
    // Band b holds the boxes from index[b] up to, not including, index[b + 1]. Three bands
    // therefore need four entries, and the repeated 2 is the empty band.
    int32_t index[] = {0, 2, 2, 4};
    int32_t count = 4, bands = 3;
    merge_rects_by_band_index(boxes.data(), &count, index, &bands);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(bands, 2);
    // Band 0 shrank to one box and the empty band is gone, so the old band 2 is now band 1 and
    // holds boxes 1 and 2: entries 0, 1, 3.
    EXPECT_EQ(index[0], 0);
    EXPECT_EQ(index[1], 1);
    EXPECT_EQ(index[2], 3);
    EXPECT_EQ(Boxes(boxes.data(), 3), (std::vector<Box>{{0, 0, 8, 8}, {0, 20, 5, 25}, {20, 20, 25, 25}}));
}

// Runs the membership tool on construction and owns the lists it returns until destruction.
struct Membership {
    std::vector<uint16_t*> first, second;
    std::vector<uint16_t> firstCount, secondCount;
    // Kept for the test to check, because ASSERT_EQ returns from its function and cannot be used
    // in a constructor.
    int rc = -1;
    Membership(const std::vector<LabelRect>& boxes, int width, int height, int gap)
        : first(boxes.size()), second(boxes.size()), firstCount(boxes.size()), secondCount(boxes.size()) {
        rc = rect_band_membership(boxes.data(), static_cast<uint16_t>(boxes.size()), width, height, gap, first.data(),
                                  firstCount.data(), second.data(), secondCount.data());
    }
    // A box without a list has a null entry, and that entry goes to tracked_free as well.
    ~Membership() {
        for (auto* l : first) tracked_free(l, "test", __LINE__);
        for (auto* l : second) tracked_free(l, "test", __LINE__);
    }
    std::vector<int> First(size_t i) const { return std::vector<int>(first[i], first[i] + firstCount[i]); }
    std::vector<int> Second(size_t i) const { return std::vector<int>(second[i], second[i] + secondCount[i]); }
};

TEST(RectMerge, BandMembershipListsColumnsAndLineGroups) {
    // Two lines of three 20 x 20 characters, 20 pixels apart; a seventh box
    // whose x profile runs into the page's right edge.
    std::vector<LabelRect> boxes;
    for (int line = 0; line < 2; ++line)
        for (int c = 0; c < 3; ++c)
            boxes.push_back(Rect(static_cast<uint16_t>(boxes.size() + 1), c * 30, line * 40, c * 30 + 19, line * 40 + 19));
    boxes.push_back(Rect(7, 100, 0, 119, 19));
    {
        // Width 111 cuts through the last box, which spans x 100..119.
        const Membership m(boxes, 111, 100, 20);
        ASSERT_EQ(m.rc, 0);
        // The lists hold array positions, not ids, and include the box itself: position 3 is the
        // first box of the second line.
        EXPECT_EQ(m.First(0), (std::vector<int>{0, 3}));  // its column
        EXPECT_EQ(m.First(5), (std::vector<int>{2, 5}));
        // Position 6 has no column list but shares y 0..19 with the first line, so it still
        // appears here.
        EXPECT_EQ(m.Second(0), (std::vector<int>{0, 1, 2, 6}));  // its line
        EXPECT_EQ(m.Second(4), (std::vector<int>{3, 4, 5}));
        EXPECT_EQ(m.firstCount[6], 0);  // a run open at the profile's end does not count
        EXPECT_EQ(m.first[6], nullptr);
    }
    // With a gap of 50 the two lines (38 apart) form one group.
    const Membership wide(boxes, 200, 100, 50);
    EXPECT_EQ(wide.secondCount[0], 7);
    // At width 200 the run of x 100..119 ends inside the profile, so the box now gets its column
    // list.
    EXPECT_EQ(wide.First(6), (std::vector<int>{6}));

    // Merging within the lists: 0 and 1 overlap and list each other; 2
    // overlaps 1 but is listed by nobody.
    std::vector<LabelRect> merge = {Rect(1, 0, 0, 9, 9), Rect(2, 5, 5, 14, 14), Rect(3, 12, 12, 20, 20)};
    std::vector<uint16_t> pair = {0, 1}, alone = {2};
    // Boxes 0 and 1 share one list; the vectors own the storage, so nothing is freed by hand.
    uint16_t* first[3] = {pair.data(), pair.data(), alone.data()};
    uint16_t firstCount[3] = {2, 2, 1};
    uint16_t* second[3] = {nullptr, nullptr, nullptr};
    uint16_t secondCount[3] = {0, 0, 0};
    uint16_t n = 3;
    merge_rects_in_bands(merge.data(), &n, first, firstCount, second, secondCount);
    // The merged 0,0,14,14 still overlaps 12,12,20,20. The lists decide what may merge, not the
    // geometry alone.
    EXPECT_EQ(Boxes(merge.data(), n), (std::vector<Box>{{0, 0, 14, 14}, {12, 12, 20, 20}}));
}

// A line of character boxes (x, y, width, height) in tracked memory.
TextLineNode LineOf(int16_t direction, const std::vector<std::array<int16_t, 4>>& chars) {
    TextLineNode line{};
    line.direction = direction;
    const size_t n = chars.size();
    // Tracked, because the merge puts a new array in line.chars and the test frees that with
    // tracked_free.
    line.chars = static_cast<CharBoxNode*>(tracked_calloc(n, sizeof(CharBoxNode), "test", __LINE__));
    for (size_t k = 0; k < n; ++k) {
        line.chars[k].x = chars[k][0];
        line.chars[k].y = chars[k][1];
        line.chars[k].width = chars[k][2];
        line.chars[k].height = chars[k][3];
        // Marks each box with its input position, 101 for position 1, so a merged box shows which
        // input it came from.
        line.chars[k].results[0] = static_cast<uint16_t>(100 + k);
    }
    line.charCount = static_cast<int16_t>(n);
    return line;
}

// Follows the next links instead of the array, so a broken chain shows up as a count that differs
// from charCount.
std::vector<std::array<int16_t, 4>> CharsOf(const TextLineNode& line) {
    std::vector<std::array<int16_t, 4>> out;
    for (const CharBoxNode* c = line.chars; c; c = c->next) out.push_back({c->x, c->y, c->width, c->height});
    EXPECT_EQ(out.size(), static_cast<size_t>(line.charCount));
    return out;
}

TEST(RectMerge, ProjectionMergeAlongTheWritingDirection) {
    // Horizontal: C, the stem of an i with its dot above, then A and B
    // touching at one column (34), given out of order.
    TextLineNode line = LineOf(1, {{40, 20, 5, 15}, {10, 20, 3, 15}, {30, 20, 5, 15}, {10, 14, 3, 3}, {34, 22, 5, 10}});
    // The stem covers y 20..34 and the dot y 14..16, which gives y 14 and height 21. A covers x
    // 30..34 and B x 34..38, which gives width 9.
    ASSERT_EQ(merge_overlapping_rects(&line), 0);
    EXPECT_EQ(CharsOf(line), (std::vector<std::array<int16_t, 4>>{{10, 14, 3, 21}, {30, 20, 9, 15}, {40, 20, 5, 15}}));
    EXPECT_EQ(line.chars[0].results[0], 101);  // the first box of the group keeps its fields
    EXPECT_EQ(line.chars[1].results[0], 102);
    EXPECT_EQ(line.chars[0].prev, nullptr);  // back links into the new array
    EXPECT_EQ(line.chars[2].prev, &line.chars[1]);
    tracked_free(line.chars, "test", __LINE__);

    // Vertical: boxes side by side (same y range) merge, boxes stacked with
    // a gap do not; overlap only across the direction never merges.
    TextLineNode column = LineOf(kVerticalLine, {{0, 0, 10, 10}, {12, 2, 6, 6}, {0, 20, 10, 10}});
    // The first two boxes share y 2..7 and span x 0..17, hence width 18. The third starts at y 20,
    // after the first ends at y 9.
    ASSERT_EQ(merge_overlapping_rects(&column), 0);
    EXPECT_EQ(CharsOf(column), (std::vector<std::array<int16_t, 4>>{{0, 0, 18, 10}, {0, 20, 10, 10}}));
    tracked_free(column.chars, "test", __LINE__);
}

}  // namespace

}  // namespace merge_tests
