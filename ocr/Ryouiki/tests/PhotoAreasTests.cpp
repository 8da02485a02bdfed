// Photo areas and density reductions on 1-bit pages drawn by code: a grey
// gradient with a dithered texture stands for a photograph, solid boxes of
// character size for text.
#include "ocr/Ryouiki/PhotoAreas.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct BytePage {
    int width, height, row;
    std::vector<uint8_t> bits;
    BytePage(int w, int h) : width(w), height(h), row((w + 7) / 8), bits(static_cast<size_t>(row) * h) {}
    void set(int x, int y) { bits[static_cast<size_t>(y) * row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
    bool at(int x, int y) const { return (bits[static_cast<size_t>(y) * row + x / 8] >> (7 - x % 8)) & 1; }
    void box(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) set(x, y);
    }
    // A left-to-right grey gradient, ordered-dithered with a 4 x 4 matrix.
    void gradient(int x0, int y0, int x1, int y1) {
        static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const int level = 4 + 10 * (x - x0) / (x1 - x0 + 1);  // 4..13 of 16
                if (kBayer[y % 4][x % 4] < level) set(x, y);
            }
    }
    int black(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += at(x, y);
        return n;
    }
};

class PhotoAreas : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(global_data_init(), 1); }
};

TEST_F(PhotoAreas, ReductionNeedsTwoOfNinePixels) {
    // 3 x 3 windows at step 2: (0..2, 0..2) gives output (0, 0).
    for (int black : {0, 1, 2, 3}) {
        SCOPED_TRACE(black);
        BytePage page(16, 16);
        const int spots[3][2] = {{0, 0}, {2, 2}, {1, 2}};
        for (int k = 0; k < black; ++k) page.set(spots[k][0], spots[k][1]);
        uint8_t* half = pad_reduce_half(page.bits.data(), 16, 16);
        ASSERT_NE(half, nullptr);
        EXPECT_EQ((half[0] >> 7) & 1, black >= 2 ? 1 : 0);
        OCR_FREE(half);
    }
}

TEST_F(PhotoAreas, WindowsOverlapByOneRowAndColumn) {
    // Pixels (2, 2) and (2, 3): column 2 and row 2 are shared by outputs
    // (0, 0) and (1, 1); both see two black pixels where their windows hold both.
    BytePage page(16, 16);
    page.set(2, 2);
    page.set(2, 3);
    uint8_t* half = pad_reduce_half(page.bits.data(), 16, 16);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ((half[0] >> 7) & 1, 0);  // window rows 0..2 hold only (2, 2)
    EXPECT_EQ((half[1] >> 6) & 1, 1);  // output (1, 1): rows 2..4, columns 2..4
    OCR_FREE(half);
}

TEST_F(PhotoAreas, FillRectsPaintsInclusiveBoxes) {
    // The half-size box (10, 10)-(20, 20) scaled as the photo step does.
    BytePage page(64, 64);
    const PhotoRect rects[] = {{2 * 10 + 1, 2 * 10 + 1, 2 * 20 - 1, 2 * 20 - 1}, {30, 5, 29, 9}};
    pad_fill_rects(rects, 2, page.bits.data(), page.row, page.height);
    EXPECT_EQ(page.black(0, 0, 63, 63), 19 * 19);
    EXPECT_EQ(page.black(21, 21, 39, 39), 19 * 19);
    EXPECT_FALSE(page.at(20, 21));
    EXPECT_FALSE(page.at(40, 39));
}

TEST_F(PhotoAreas, DrawBlackPaintsThePhotographAndKeepsText) {
    // 400 dpi: a 700 x 600 dithered gradient and a block of text-sized boxes.
    BytePage page(1600, 800);
    page.gradient(50, 100, 749, 699);
    for (int y = 100; y < 600; y += 60)
        for (int x = 900; x < 1500; x += 50) page.box(x, y, x + 35, y + 40);
    const BytePage before = page;
    ASSERT_EQ(pad_draw_black(page.bits.data(), page.width, page.height, 400), 0);
    // The photograph becomes (nearly) solid black.
    const int area = 700 * 600;
    EXPECT_GT(page.black(50, 100, 749, 699), area * 95 / 100);
    // The text and the white page around are untouched.
    EXPECT_EQ(page.black(850, 0, 1599, 799), before.black(850, 0, 1599, 799));
    EXPECT_EQ(page.black(0, 0, 1599, 80), 0);
}

TEST_F(PhotoAreas, DrawBlackLeavesAPageWithoutPhotographs) {
    BytePage page(1200, 600);
    for (int y = 50; y < 500; y += 60)
        for (int x = 50; x < 1100; x += 50) page.box(x, y, x + 30, y + 40);
    const BytePage before = page;
    EXPECT_EQ(pad_draw_black(page.bits.data(), page.width, page.height, 400), 0);
    EXPECT_EQ(page.bits, before.bits);
    BytePage white(200, 100);
    EXPECT_EQ(pad_draw_black(white.bits.data(), 200, 100, 400), 0);
    EXPECT_EQ(pad_draw_black(nullptr, 200, 100, 400), 8);
    EXPECT_EQ(pad_draw_black(white.bits.data(), 0, 100, 400), 8);
}

TEST_F(PhotoAreas, RunCountSamplesEveryFourthRow) {
    BytePage page(64, 12);
    // Rows 3, 7 and 11 get 4, 2 and 1 runs; row 5 (not sampled) many.
    for (int x : {0, 10, 20, 63}) page.set(x, 3);
    page.box(5, 7, 9, 7);
    page.box(12, 7, 40, 7);
    page.box(0, 11, 63, 11);
    for (int x = 0; x < 64; x += 2) page.set(x, 5);
    uint32_t runs = 0;
    ASSERT_EQ(pad_count_runs(page.bits.data(), 64, 12, &runs), 0);
    EXPECT_EQ(runs, 7u);
    // A run crossing a byte boundary counts once.
    BytePage across(32, 4);
    across.box(6, 3, 17, 3);
    ASSERT_EQ(pad_count_runs(across.bits.data(), 32, 4, &runs), 0);
    EXPECT_EQ(runs, 1u);
}

TEST_F(PhotoAreas, RunCountRefusesLongRowsAndEmptyImages) {
    std::vector<uint8_t> wide(8192 * 4, 0xAA);
    uint32_t runs = 5;
    EXPECT_EQ(pad_count_runs(wide.data(), 8192 * 8, 4, &runs), 8);
    EXPECT_EQ(runs, 0u);
    EXPECT_EQ(pad_count_runs(wide.data(), 8191 * 8, 4, &runs), 0);
    EXPECT_EQ(runs, 8191u * 4);
    EXPECT_EQ(pad_count_runs(wide.data(), 64, 0, &runs), 8);
}

TEST_F(PhotoAreas, BoundedLabellingReturnsTheFoundCount) {
    BytePage page(128, 64);
    page.box(2, 2, 10, 10);
    page.box(20, 2, 30, 12);
    page.box(50, 30, 60, 40);
    const LabelWindow window{0, 0, 127, 63};
    LabelRect* labels = nullptr;
    int32_t groups = 0;
    int32_t* starts = nullptr;
    uint16_t count = 10;
    ASSERT_EQ(pad_get_need_label_num(&labels, &count, page.bits.data(), 128, 64, page.row, &groups, &starts, &window),
              0);
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(count, 3);
    // Sized to the labels found, not to the ten allowed. The usable size of a
    // block may exceed what was asked outside the sanitizer's allocator, by
    // the heap's placement (a reused chunk split with some bytes over, as with
    // another environment's size), never by the seven labels more.
    EXPECT_GE(OCR_MSIZE(labels), 3 * sizeof(LabelRect));
    EXPECT_LT(OCR_MSIZE(labels), 10 * sizeof(LabelRect));
    OCR_FREE(labels);
    OCR_FREE(starts);
    // Fewer labels allowed than there are: the labeller's limit code.
    count = 2;
    EXPECT_EQ(pad_get_need_label_num(&labels, &count, page.bits.data(), 128, 64, page.row, &groups, &starts, &window),
              8);
    EXPECT_EQ(labels, nullptr);
    // A white image: 8 and no array.
    BytePage white(128, 64);
    count = 10;
    EXPECT_EQ(pad_get_need_label_num(&labels, &count, white.bits.data(), 128, 64, white.row, &groups, &starts, &window),
              8);
    EXPECT_EQ(labels, nullptr);
    EXPECT_EQ(starts, nullptr);
}

TEST_F(PhotoAreas, ResampleByDensity) {
    // 800 -> 400 with t = 0: any black pixel of the inclusive box (up to
    // 3 x 3; neighbouring boxes share their border pixels).
    BytePage src(800, 40);
    src.set(2, 2);     // on the border of the boxes of outputs 0 and 1 in both axes
    src.set(101, 21);  // inside the box of output (50, 10) only
    BytePage dst(400, 20);
    bitimage_resample_by_density(src.bits.data(), 800, 40, 1, dst.bits.data(), 400, 20, 1, 0.0f);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}, {50, 10}}) EXPECT_TRUE(dst.at(x, y)) << x << "," << y;
    EXPECT_EQ(dst.black(0, 0, 399, 19), 5);
    // A share threshold: 5 of the 9 pixels of box (10, 5) are black.
    BytePage half(800, 40);
    half.box(20, 10, 22, 10);
    half.box(20, 11, 21, 11);
    for (float t : {0.5f, 0.6f}) {
        SCOPED_TRACE(t);
        bitimage_resample_by_density(half.bits.data(), 800, 40, 1, dst.bits.data(), 400, 20, 1, t);
        EXPECT_EQ(dst.at(10, 5), t < 5.0f / 9.0f);
    }
    // One byte a pixel: values 1 to 127 count, 128 and above do not.
    std::vector<uint8_t> grey(4 * 4, 0), out(2 * 2, 9);
    grey[0] = 1;
    grey[3] = 200;
    bitimage_resample_by_density(grey.data(), 4, 4, 0, out.data(), 2, 2, 0, 0.0f);
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 0, 0, 0}));
}

}  // namespace
