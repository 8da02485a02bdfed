// The column search on one-bit search bitmaps: the noise rule, a run still
// open at the window's top, and columns that do not continue their
// neighbour.
#include "imaging/Tz4ERSDW/ShadowEraser.h"

#include "imaging/bitmap/CABitmap.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kW = 200, kH = 300, kP = 150;

// Rows [top, top + rows) dark over columns [x0, x1).
void Band(CABitmap& b, int32_t top, int32_t rows, int32_t x0 = 0, int32_t x1 = kW) {
    for (int32_t y = top; y < top + rows; ++y)
        for (int32_t x = x0; x < x1; ++x) b.SetPixel(x, y, 1);
}

bool Dark(const CABitmap& b, int32_t x, int32_t y) {
    uint32_t v = 0;
    b.GetPixel(x, y, &v);
    return v != 0;
}

void MakeSearch(CABitmap& b) {
    ASSERT_EQ(b.Create(kW, kH, 1), 0);
    b.xDpi = b.yDpi = 300;
}

TEST(FindAndEraseShadow, RunsLongerThanTheNoiseAreTaken) {
    ersdw::ShadowSettings s;
    s.noiseLength = 3;
    struct Case {
        int32_t lowerRows;  // the band below the shadow
        bool upperKept;     // the shadow above it survives
    };
    // A band of noise rows is skipped and the search goes on above it; one
    // of noise + 1 rows is the column's run.
    for (const Case c : {Case{3, false}, Case{4, true}}) {
        SCOPED_TRACE(c.lowerRows);
        CABitmap b;
        MakeSearch(b);
        Band(b, kP, 4);
        Band(b, kP + 10, c.lowerRows);
        ASSERT_EQ(ersdw::FindAndEraseShadow(b, kP, nullptr, ersdw::kEdgeBottom, s), 0);
        EXPECT_EQ(Dark(b, 100, kP), c.upperKept);
        EXPECT_FALSE(Dark(b, 100, kP + 10));
    }
}

TEST(FindAndEraseShadow, RunOpenAtTheWindowTopClosesThere) {
    // The window reaches 10 mm (118 rows) above p: a band from above it down
    // to p + 5 is closed at row C, taller than a shadow, and kept.
    const ersdw::ShadowSettings s;
    CABitmap b;
    MakeSearch(b);
    Band(b, 10, kP + 5 - 10);
    ASSERT_EQ(ersdw::FindAndEraseShadow(b, kP, nullptr, ersdw::kEdgeBottom, s), 0);
    EXPECT_TRUE(Dark(b, 100, kP));
}

TEST(FindAndEraseShadow, ColumnsThatDoNotJoinTheirNeighbourSplitTheBand) {
    // Two shadows of 100 columns at rows that do not overlap: the second
    // starts no segment of the first, and each is wide enough to be judged
    // a shadow on its own; a lone column (one-column segment) is left alone.
    const ersdw::ShadowSettings s;
    CABitmap b;
    MakeSearch(b);
    Band(b, kP, 12, 0, 100);
    Band(b, kP + 20, 12, 100, 200);
    ASSERT_EQ(ersdw::FindAndEraseShadow(b, kP, nullptr, ersdw::kEdgeBottom, s), 0);
    EXPECT_FALSE(Dark(b, 50, kP));
    EXPECT_FALSE(Dark(b, 150, kP + 20));

    CABitmap lone;
    MakeSearch(lone);
    Band(lone, kP, 12, 60, 61);
    ASSERT_EQ(ersdw::FindAndEraseShadow(lone, kP, nullptr, ersdw::kEdgeBottom, s), 0);
    EXPECT_TRUE(Dark(lone, 60, kP));
}

}  // namespace
