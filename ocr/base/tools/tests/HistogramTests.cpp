/*
 * Checks size histograms built from boxes and from linked lists of text lines, then the functions
 * that derive a dominant size, a peak index and a reduction factor. A histogram here is an array
 * indexed by extent, with largest + 1 entries, which the builder hands over and the caller
 * releases with tracked_free. Take wraps that hand-over, so the tests compare plain vectors.
 * Inputs are small enough to count by hand.
 */
#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/SizeHistogram.h"

#include <gtest/gtest.h>

#include <vector>

namespace histogram_tests {

namespace {

// After a failed build counts stays empty, so an index into it is valid only when rc is 0 and the
// index is at most largest.
struct Histogram {
    int rc = -1;
    std::vector<uint16_t> counts;
    uint16_t largest = 0, peak = 0;
};

// Copies the array that build hands over and frees it at once. The copy takes largest + 1 entries
// because largest is itself a valid index: a largest of 20 gives the 21 counts 0 to 20.
template <class F>
Histogram Take(F build) {
    Histogram h;
    uint16_t* counts = nullptr;
    h.rc = build(&counts, &h.largest, &h.peak);
    if (h.rc == 0) {
        h.counts.assign(counts, counts + h.largest + 1);
        tracked_free(counts, "test", __LINE__);
    }
    return h;
}

// Corners are inclusive, hence the - 1: Box(30, 5) spans x 10 to 39 and y 10 to 14.
LabelRect Box(uint16_t w, uint16_t h) { return LabelRect{1, 10, 10, static_cast<uint16_t>(10 + w - 1), static_cast<uint16_t>(10 + h - 1), 0, 0}; }

TEST(SizeHistogram, CountsBoxExtentsWithTheirThresholds) {
    const std::vector<LabelRect> boxes = {Box(30, 5), Box(9, 7), Box(9, 7), Box(3, 12), Box(3, 20), Box(16, 20)};
    const int n = static_cast<int>(boxes.size());
    auto rects = [&](auto fn, const std::vector<LabelRect>& b, int mode) {
        return Take([&](uint16_t** c, uint16_t* l, uint16_t* p) { return fn(b.data(), static_cast<int32_t>(b.size()), c, l, p, mode); });
    };
    Histogram h = rects(size_histogram_rects, boxes, kHistogramHeights);
    ASSERT_EQ(h.rc, 0);
    EXPECT_EQ(h.largest, 20);
    EXPECT_EQ(h.peak, 2);
    EXPECT_EQ(h.counts[7], 2);
    EXPECT_EQ(h.counts[5], 1);
    h = rects(size_histogram_rects_min8, boxes, kHistogramHeights);
    EXPECT_EQ(h.counts[7], 0);
    EXPECT_EQ(h.counts[12], 1);
    EXPECT_EQ(h.counts[20], 2);
    h = rects(size_histogram_rects_min16, boxes, kHistogramHeights);
    EXPECT_EQ(h.counts[12], 0);
    EXPECT_EQ(h.counts[20], 2);
    // Widths: 30, 9, 9, 3, 3, 16.
    h = rects(size_histogram_rects, boxes, 0);
    EXPECT_EQ(h.largest, 30);
    EXPECT_EQ(h.counts[3], 2);
    EXPECT_EQ(h.counts[9], 2);
    // The threshold of 16 is inclusive: the widths 16 and 30 both stay, which makes the sum 2.
    h = rects(size_histogram_rects_min16, boxes, 0);
    EXPECT_EQ(h.counts[16] + h.counts[30], 2);
    EXPECT_EQ(h.counts[9], 0);

    // All boxes 7 high: min8 falls back to all of them, min16 keeps none.
    const std::vector<LabelRect> small = {Box(4, 7), Box(5, 7)};
    h = rects(size_histogram_rects_min8, small, kHistogramHeights);
    EXPECT_EQ(h.largest, 7);
    EXPECT_EQ(h.counts[7], 2);
    // Keeping no box is still a success: rc is 0 and the array has just the entry for size 0.
    h = rects(size_histogram_rects_min16, small, kHistogramHeights);
    ASSERT_EQ(h.rc, 0);
    EXPECT_EQ(h.largest, 0);
    EXPECT_EQ(h.peak, 0);
    (void)n;
}

// Builds a histogram from (size, count) pairs. A nonzero tail puts 1 in the sizes from tail to
// largest that are still zero, so tail 28 with largest 60 gives a flat run from 28 to 60. Sizes
// index the vector directly and must not exceed largest.
std::vector<uint16_t> Counts(uint16_t largest, std::initializer_list<std::pair<int, int>> sizes, int tail = 0) {
    std::vector<uint16_t> c(static_cast<size_t>(largest) + 1, 0);
    for (auto [s, k] : sizes) c[static_cast<size_t>(s)] = static_cast<uint16_t>(k);
    for (int s = tail; tail && s <= largest; ++s)
        if (!c[static_cast<size_t>(s)]) c[static_cast<size_t>(s)] = 1;
    return c;
}

TEST(SizeHistogram, DominantSizeFindsTheSteepFlankAndItsPeak) {
    struct Case {
        const char* name;
        std::vector<uint16_t> counts;
        uint16_t result, lower, upper;
    };
    const Case cases[] = {
        {"every extent below 10", Counts(8, {{3, 4}, {5, 9}, {8, 2}}), 8, 8, 8},
        {"a peak at 24 with a long flat tail",
         Counts(60, {{20, 5}, {21, 10}, {22, 20}, {23, 35}, {24, 50}, {25, 30}, {26, 10}, {27, 3}}, 28), 24, 24, 27},
        {"one size only", Counts(30, {{30, 5}}), 30, 30, 30},
        {"no run of small steps: the first maximum from 10 up", Counts(40, {{40, 1}, {30, 2}, {20, 3}, {5, 9}}), 20,
         20, 20},
        {"peak 1: the largest extent", Counts(35, {{12, 1}, {35, 1}}), 35, 35, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t largest = static_cast<uint16_t>(c.counts.size() - 1);
        uint16_t peak = 0;
        for (uint16_t v : c.counts) peak = std::max(peak, v);
        uint16_t lower = 0, upper = 0;
        int error = -1;
        EXPECT_EQ(histogram_dominant_size(c.counts.data(), largest, peak, &lower, &upper, &error), c.result);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(lower, c.lower);
        EXPECT_EQ(upper, c.upper);
    }
}

TEST(SizeHistogram, PeakIndexAndReductionFactor) {
    int error = -1;
    const uint16_t zero[] = {0, 0, 0, 0};
    EXPECT_EQ(histogram_peak_index(zero, 3, 0, &error), 2);
    EXPECT_EQ(error, 0);
    const uint16_t twin[] = {0, 3, 5, 5};
    EXPECT_EQ(histogram_peak_index(twin, 3, 0, &error), 2);
    // Entry 0 cannot win: it holds 9, yet the answer is 1, the first of the two equal counts after
    // it.
    const uint16_t front[] = {9, 1, 1};
    EXPECT_EQ(histogram_peak_index(front, 2, 0, &error), 1);

    struct Case {
        int a, b, la, lb, factor, ra, rb;
    };
    // Both quotients, by integer division, have to fall strictly below their limits. For 7000 and
    // 9900 against 2000, a factor of 4 still leaves 9900 / 4 = 2475, while 5 gives 1400 and 1980.
    const Case cases[] = {
        {100, 50, 50, 100, 3, 33, 16},  // 100 / 2 is not below 50
        {10, 10, 20, 20, 1, 10, 10},
        {7000, 9900, 2000, 2000, 5, 1400, 1980},
        {500, 500, 0, 0, 1, 500, 500},  // no limit
    };
    for (const Case& c : cases) {
        int ra = 0, rb = 0;
        EXPECT_EQ(reduction_factor(c.a, c.b, c.la, c.lb, &ra, &rb), c.factor) << c.a << " " << c.b;
        EXPECT_EQ(ra, c.ra);
        EXPECT_EQ(rb, c.rb);
    }
}

// Lines with characters of the given heights (width 10 each).
struct Lines {
    // Sized once in the constructor and never grown, because the next pointers refer to its
    // elements and a reallocation would leave them dangling.
    std::vector<TextLineNode> nodes;
    explicit Lines(const std::vector<std::vector<int16_t>>& heights) : nodes(heights.size()) {
        for (size_t i = 0; i < heights.size(); ++i) {
            const size_t n = heights[i].size();
            auto* chars = static_cast<CharBoxNode*>(tracked_calloc(n, sizeof(CharBoxNode), "test", __LINE__));
            for (size_t k = 0; k < n; ++k) {
                chars[k].width = 10;
                chars[k].height = heights[i][k];
                chars[k].next = k + 1 < n ? &chars[k + 1] : nullptr;
            }
            nodes[i].chars = chars;
            nodes[i].charCount = static_cast<int16_t>(n);
            nodes[i].next = i + 1 < heights.size() ? &nodes[i + 1] : nullptr;
        }
    }
    // Frees the array allocated for each line, so an instance must stay the one owner of its
    // arrays.
    ~Lines() {
        for (auto& l : nodes) tracked_free(l.chars, "test", __LINE__);
    }
};

TEST(SizeHistogram, CharacterHistogramsOfLinesRangesAndBands) {
    const Lines lines({{10, 12}, {20, 21, 30}, {22}});
    const TextLineNode* first = &lines.nodes[0];
    Histogram h = Take([&](uint16_t** c, uint16_t* l, uint16_t* p) {
        return line_list_char_size_histogram(first, c, l, p, kHistogramHeights);
    });
    EXPECT_EQ(h.largest, 30);
    EXPECT_EQ(h.counts[10] + h.counts[12] + h.counts[20] + h.counts[21] + h.counts[22] + h.counts[30], 6);
    h = Take([&](uint16_t** c, uint16_t* l, uint16_t* p) { return line_list_char_size_histogram(first, c, l, p, 0); });
    EXPECT_EQ(h.largest, 10);
    EXPECT_EQ(h.counts[10], 6);
    h = Take([&](uint16_t** c, uint16_t* l, uint16_t* p) {
        return line_char_size_histogram(&lines.nodes[1], c, l, p, kHistogramHeights);
    });
    EXPECT_EQ(h.largest, 30);
    EXPECT_EQ(h.counts[20] + h.counts[21] + h.counts[30], 3);
    // Starts at line index 2 and asks for five lines; just {22} is left there, so the walk ends
    // with the list.
    h = Take([&](uint16_t** c, uint16_t* l, uint16_t* p) {
        return line_range_char_size_histogram(first, 2, 5, c, l, p, kHistogramHeights);
    });
    EXPECT_EQ(h.largest, 22);
    EXPECT_EQ(h.peak, 1);
    // A negative number of lines (a range past the list's end) takes none.
    h = Take([&](uint16_t** c, uint16_t* l, uint16_t* p) {
        return line_range_char_size_histogram(first, 2, -1, c, l, p, kHistogramHeights);
    });
    EXPECT_EQ(h.largest, 0);
    EXPECT_EQ(h.peak, 0);
    // R = 21: only 14 < e < 28 counts.
    h = Take([&](uint16_t** c, uint16_t* l, uint16_t* p) {
        return line_range_char_size_histogram_band(first, 0, 3, 21, c, l, p, kHistogramHeights);
    });
    EXPECT_EQ(h.largest, 22);
    EXPECT_EQ(h.counts, (std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}));
    h = Take([&](uint16_t** c, uint16_t* l, uint16_t* p) {
        return line_range_char_size_histogram_smoothed(first, 0, 3, 21, c, l, p, kHistogramHeights);
    });
    EXPECT_EQ(h.largest, 23);
    EXPECT_EQ(h.peak, 4);
    // The ones at 20, 21 and 22 spread with weights 1, 2, 1: size 20 gets 2 + 1 = 3, size 21 gets
    // 1 + 2 + 1 = 4, and 19 and 23 get 1 each. The spread reaches one size past 22, hence largest
    // is 23.
    EXPECT_EQ(std::vector<uint16_t>(h.counts.begin() + 19, h.counts.end()), (std::vector<uint16_t>{1, 3, 4, 3, 1}));
}

}  // namespace

}  // namespace histogram_tests
