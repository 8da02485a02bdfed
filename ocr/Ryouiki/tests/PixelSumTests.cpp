// Black-pixel and run sums of rectangles and the character coverage of a
// block, on images and boxes drawn by code.
#include "ocr/Ryouiki/CharRatio.h"
#include "ocr/Ryouiki/Ppsp.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Bits {
    int row_bytes, height;
    std::vector<uint8_t> data;
    Bits(int rb, int h) : row_bytes(rb), height(h), data(static_cast<size_t>(rb) * h) {}
    void set(int x, int y) { data[static_cast<size_t>(y) * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
    void fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) set(x, y);
    }
};

TEST(PpspGetSum, RectangleTotals) {
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        uint32_t black, runs;
        int rc;
    };
    Bits page(8, 20);
    page.fill(16, 2, 31, 5);  // full black 16 x 4
    page.set(41, 10);         // left of a rectangle starting at 42, same byte
    page.set(42, 10);
    for (int x = 0; x < 8; x += 2) page.set(x, 15);  // 0xAA over one byte
    const Case cases[] = {
        {"full black 16 x 4", 16, 2, 31, 5, 64, 4 + 16, 0},
        {"pixel left of x1 in its byte is white", 42, 10, 44, 10, 1, 1 + 1, 0},
        {"checkerboard byte", 0, 15, 7, 15, 4, 4 + 4, 0},
        {"x2 < x1", 10, 0, 9, 3, 0, 0, 8},
        {"y2 < y1", 0, 5, 9, 4, 0, 0, 8},
    };
    for (const Case& c : cases) {
        uint32_t black = 99, runs = 99;
        EXPECT_EQ(PAD_PpspGetSum(page.data.data(), page.row_bytes, c.x1, c.y1, c.x2, c.y2, &black, &runs), c.rc)
            << c.what;
        EXPECT_EQ(black, c.black) << c.what;
        EXPECT_EQ(runs, c.runs) << c.what;
    }
}

TEST(PpspGetArg, RowsColumnsAndSampledRows) {
    // Runs crossing byte borders count once; a column broken by a white row
    // has two runs; with step 2 only rows 1, 3, ... count and the column
    // flags carry over the skipped rows.
    Bits page(3, 6);
    page.fill(6, 0, 17, 0);  // across three bytes: one run of 12
    page.fill(3, 1, 3, 5);
    page.data[static_cast<size_t>(3) * 3 + 0] &= static_cast<uint8_t>(~0x10);  // white at (3, 3)
    const PpspImage image{page.data.data(), 6, 24, 3};
    PpspSums sums{};
    ASSERT_EQ(ppsp_alloc_sums(&image, &sums), 0);
    EXPECT_EQ(sums.row_black[0], 12);
    EXPECT_EQ(sums.row_runs[0], 1);
    EXPECT_EQ(sums.column_black[3], 4);
    EXPECT_EQ(sums.column_runs[3], 2);
    EXPECT_EQ(sums.column_runs[6], 1);
    ppsp_free_sums(&sums);

    std::vector<uint16_t> rb(6), rr(6), cb(24), cr(24);
    PpspSums given{rb.data(), rr.data(), cb.data(), cr.data()};
    ASSERT_EQ(PAD_PpspGetArg(&image, &given, 2), 0);
    EXPECT_EQ(rb[0], 0);
    EXPECT_EQ(rb[1], 1);
    EXPECT_EQ(cb[3], 2);  // rows 1 and 5 (row 3 is white there)
    EXPECT_EQ(cr[3], 2);
    EXPECT_EQ(PAD_PpspGetArg(nullptr, &given, 1), 8);
    const PpspImage empty{page.data.data(), 0, 24, 3};
    EXPECT_EQ(PAD_PpspGetArg(&empty, &given, 1), 8);
    EXPECT_EQ(ppsp_alloc_sums(&empty, &sums), 8);
}

LabelRect Box(int x1, int y1, int x2, int y2) {
    LabelRect r{};
    r.x1 = static_cast<uint16_t>(x1);
    r.y1 = static_cast<uint16_t>(y1);
    r.x2 = static_cast<uint16_t>(x2);
    r.y2 = static_cast<uint16_t>(y2);
    return r;
}

TEST(GetCharRatio, Coverage) {
    const LabelRect block = Box(10, 10, 19, 19);
    const std::vector<LabelRect> none = {Box(40, 40, 45, 45)};
    const std::vector<LabelRect> equal = {block};
    const std::vector<LabelRect> twice = {block, block};
    const std::vector<LabelRect> small = {Box(12, 12, 14, 14), Box(50, 12, 52, 14)};
    EXPECT_EQ(PAD_GetCharRatio(none.data(), 1, block), 0);
    EXPECT_EQ(PAD_GetCharRatio(nullptr, 0, block), 0);
    EXPECT_EQ(PAD_GetCharRatio(equal.data(), 1, block), 100);
    EXPECT_EQ(PAD_GetCharRatio(twice.data(), 2, block), 200);
    EXPECT_EQ(PAD_GetCharRatio(small.data(), 2, block), 9);
}

}  // namespace
