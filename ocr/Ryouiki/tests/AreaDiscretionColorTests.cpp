// Separator lines and candidate areas of a colour page's components.
#include <gtest/gtest.h>

#include <vector>

#include "ocr/Ryouiki/AreaDiscretionColor.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

namespace {

// Runs area_discretion_color on small component arrays and checks whether a component ends as a
// separator, as a candidate area or as neither. A separator is copied out and its component
// collapsed to a point; an area is reported with its index and box while the component stays as it
// was. The cases share the engine parameter SeparatorHeightMax, and the tests free the returned
// arrays. Corners are inclusive, so width 10 at x = 5 ends at 14.
LabelRect Box(int x, int y, int w, int h) {
    return LabelRect{1, static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x + w - 1),
                     static_cast<uint16_t>(y + h - 1), 0, 0};
}

struct SortCase {
    const char* name;
    int largest, dominant, percent;
    const char* separator_max;  // engine parameter, null unset
    int w, h;
    int areas;     // candidate areas found
    int sep_kind;  // 0 none, 4 or 5
};

TEST(AreaDiscretionColor, SortsSeparatorsAndAreas) {
    // In the first case 150 is below 4 x 40 = 160, so nothing is reported. With dominant 300 the
    // expected size is 200, which 150 x 150 does not reach. The 1000 x 10 line is 10 thick,
    // between the limits 8 and 11.
    const SortCase cases[] = {
        {"largest size below four expected sizes", 150, 40, 100, nullptr, 1000, 10, 0, 0},
        {"expected size capped at 200: horizontal separator", 1000, 300, 100, nullptr, 1000, 10, 0, 4},
        {"vertical separator", 1000, 300, 100, nullptr, 10, 1000, 0, 5},
        {"separator limit 8: a thick line becomes an area", 1000, 300, 100, "8", 1000, 10, 1, 0},
        {"separator limit 11: it stays a separator", 1000, 300, 100, "11", 1000, 10, 0, 4},
        {"ratio 0.033 is no separator", 1000, 300, 100, nullptr, 900, 30, 1, 0},
        {"below the area limit", 1000, 300, 100, nullptr, 150, 150, 0, 0},
        {"dominant equals largest: expected size 20", 60, 60, 100, nullptr, 20, 20, 1, 0},
        {"small dominant size: 20", 1000, 5, 100, nullptr, 19, 20, 0, 0},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every case, with null clearing it, so that a limit from one case does not leak
        // into the next.
        engine_param_set("SeparatorHeightMax", c.separator_max);
        // The case's box comes first; the 3 x 3 one is reported neither as an area nor as a
        // separator.
        std::vector<LabelRect> comps{Box(5, 7, c.w, c.h), Box(0, 0, 3, 3)};
        // The call changes components in place, so the original corners are kept for comparison.
        const std::vector<LabelRect> before = comps;
        AreaCandidate* cand = nullptr;
        SeparatorSet seps{};
        const int n = area_discretion_color(comps.data(), c.largest, 2, c.dominant, c.percent, &cand, &seps);
        EXPECT_EQ(n, c.areas);
        EXPECT_EQ(seps.count, c.sep_kind ? 1 : 0);
        if (c.sep_kind && seps.entries) {
            EXPECT_EQ(seps.entries[0].kind, c.sep_kind);
            EXPECT_EQ(seps.entries[0].x2, before[0].x2);
            EXPECT_EQ(comps[0].x2, comps[0].x1);  // collapsed
            EXPECT_EQ(comps[0].y2, comps[0].y1);
        } else {
            EXPECT_EQ(comps[0].x2, before[0].x2);
        }
        if (c.areas && cand) {
            EXPECT_EQ(cand[0].index, 0);
            EXPECT_EQ(cand[0].x1, 5);
            EXPECT_EQ(cand[0].y2, before[0].y2);
        }
        EXPECT_EQ(cand == nullptr, c.areas == 0);
        OCR_FREE(cand);
        OCR_FREE(seps.entries);
    }
    engine_param_set("SeparatorHeightMax", nullptr);
}

TEST(AreaDiscretionColor, AreaLimitFollowsThePercent) {
    // d = 100, percent 50: f = 50; a 50 x 50 box is an area, 49 x 50 not.
    std::vector<LabelRect> comps{Box(0, 0, 50, 50), Box(100, 0, 49, 50), Box(200, 0, 60, 60)};
    AreaCandidate* cand = nullptr;
    SeparatorSet seps{};
    ASSERT_EQ(area_discretion_color(comps.data(), 400, 3, 100, 50, &cand, &seps), 2);
    EXPECT_EQ(cand[0].index, 0);
    // The index refers to the component array, so the rejected middle box leaves a jump from 0 to
    // 2.
    EXPECT_EQ(cand[1].index, 2);
    EXPECT_EQ(seps.entries, nullptr);
    OCR_FREE(cand);
}

}  // namespace
