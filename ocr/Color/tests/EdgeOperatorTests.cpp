// Edge operators, the integer square root, Otsu and the edge mask.
#include "ocr/Color/EdgeOperators.h"
#include "ocr/base/TrackedAlloc.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

std::vector<uint8_t> EdgeOf(EdgeOperator op, const std::vector<uint8_t>& grey, int w, int h) {
    uint8_t* edge = nullptr;
    int word = 7;
    EXPECT_EQ(op(grey.data(), w, h, &edge, &word), 0);
    EXPECT_EQ(word, 0);
    std::vector<uint8_t> out(edge, edge + static_cast<size_t>(w) * h);
    OCR_FREE(edge);
    return out;
}

TEST(IntegerSqrt, TableRowsAndRanges) {
    const int cases[][2] = {{0, 0},      {255, 15},    {256, 16},    {289, 17},    {960, 30},    {1023, 31},
                            {1024, 32},  {4096, 64},   {16384, 128}, {36864, 192}, {57600, 240}, {9984, 100},
                            {11776, 108}, {12032, 110}, {32768, 181}, {51200, 226}, {64000, 253}, {64768, 254},
                            {65024, 255}, {65025, 255}, {200000, 255}};
    for (const auto& c : cases) EXPECT_EQ(integer_sqrt(c[0]), c[1]) << c[0];
}

TEST(EdgeOperators, VerticalStepRespondsOnTheDarkSideOnly) {
    const int w = 8, h = 5;
    std::vector<uint8_t> grey(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) grey[y * w + x] = x < 4 ? 255 : 0;
    const auto dark = EdgeOf(sobel_dark_side_sum, grey, w, h);
    const auto both = EdgeOf(sobel_abs_sum, grey, w, h);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            EXPECT_EQ(dark[y * w + x], x == 4 ? 255 : 0) << x << "," << y;
            EXPECT_EQ(both[y * w + x], (x == 3 || x == 4) ? 255 : 0) << x << "," << y;
        }
    // The dark-side norm keeps the same side; the plain norm both.
    const auto dn = EdgeOf(sobel_dark_side_norm, grey, w, h);
    const auto n = EdgeOf(sobel_norm, grey, w, h);
    EXPECT_EQ(dn[2 * w + 3], 0);
    EXPECT_GT(dn[2 * w + 4], 0);
    EXPECT_GT(n[2 * w + 3], 0);
    EXPECT_GT(n[2 * w + 4], 0);
}

// A dark row one pixel thick (a hyphen of a page reduced 2:1) cancels in the
// vertical difference on the row, a dark column one pixel wide (a mincho
// stem) in the horizontal one; the dark-side sum still finds either along
// its length, on the line only. A line two pixels thick and a step keep the
// plain selection's values.
TEST(EdgeOperators, DarkSideSumFindsADarkLineOnePixelThick) {
    const int w = 12, h = 12;
    struct Case {
        int rows;         // dark lines from line 4
        uint8_t below;    // grey of the lines past the dark ones
        int expect[3];    // response at the middle of the line on lines 3, 4 and 5
    };
    const Case cases[] = {
        {1, 255, {0, 255, 0}},    // along a thin line: on the line itself
        {2, 255, {0, 255, 255}},  // a thick line: both its lines, as the selection gives them
        {1, 0, {0, 255, 0}},      // a step down to dark: the dark side only
    };
    for (bool vertical : {false, true}) {
        // Pixel (u, v) of the line's own frame: u along it, v across it.
        auto at = [&](int u, int v) { return vertical ? u * w + v : v * w + u; };
        for (const Case& c : cases) {
            std::vector<uint8_t> grey(w * h, 255);
            for (int v = 4; v < h; ++v)
                for (int u = 0; u < w; ++u) grey[at(u, v)] = v < 4 + c.rows ? 0 : c.below;
            const auto e = EdgeOf(sobel_dark_side_sum, grey, w, h);
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(e[at(6, 3 + r)], c.expect[r]) << vertical << " " << c.rows << " " << int(c.below) << " " << r;
        }
    }
    // A stem one pixel wide gives edges up to the bar it hangs from (a "T");
    // where two diagonal strokes one pixel wide fork from its top (a "Y") the
    // fork is left as the selection gives it, without edge.
    for (bool fork : {false, true}) {
        std::vector<uint8_t> grey(w * h, 255);
        for (int y = 5; y <= 9; ++y) grey[y * w + 6] = 0;
        if (fork) {
            for (int d = 1; d <= 2; ++d) grey[(5 - d) * w + 6 - d] = grey[(5 - d) * w + 6 + d] = 0;
        } else {
            for (int x = 2; x <= 10; ++x) grey[4 * w + x] = 0;
        }
        const auto e = EdgeOf(sobel_dark_side_sum, grey, w, h);
        if (fork) {
            EXPECT_EQ(e[5 * w + 6], 0);
        } else {
            for (int y = 5; y <= 8; ++y) EXPECT_GE(e[y * w + 6], 100) << y;
        }
    }
    // The thin line's ends and its middle form one run of edge pixels.
    std::vector<uint8_t> grey(w * h, 255);
    for (int x = 3; x <= 8; ++x) grey[4 * w + x] = 0;
    const auto e = EdgeOf(sobel_dark_side_sum, grey, w, h);
    for (int x = 3; x <= 8; ++x) EXPECT_GE(e[4 * w + x], 100) << x;
    const std::vector<uint8_t> whole = e;
    std::vector<uint8_t> parts(w * h, 0);
    for (int i = 0; i < 2; ++i) sobel_dark_side_sum_rows(grey.data(), w, h, parts.data(), i, 2);
    EXPECT_EQ(parts, whole);
}

TEST(EdgeOperators, BorderIsZeroAndSmallImagesGiveNothing) {
    std::vector<uint8_t> tiny = {0, 255, 0, 255, 0, 255, 0, 255, 0};
    for (EdgeOperator op : {sobel_dark_side_sum, sobel_abs_sum, sobel_dark_side_norm, sobel_norm}) {
        const auto e = EdgeOf(op, tiny, 3, 3);
        for (int i = 0; i < 9; ++i)
            if (i != 4) { EXPECT_EQ(e[i], 0) << i; }
        const auto narrow = EdgeOf(op, std::vector<uint8_t>{0, 255, 0, 255, 0, 255}, 2, 3);
        for (uint8_t v : narrow) EXPECT_EQ(v, 0);
    }
}

TEST(EdgeOperators, ParticipantsTogetherMakeTheWholeImage) {
    std::mt19937 random(3);
    const int w = 31, h = 23;
    std::vector<uint8_t> grey(w * h);
    for (auto& v : grey) v = static_cast<uint8_t>(random() % 256);
    for (uint32_t flags : {0u, 4u, 8u, 12u}) {
        const auto whole = EdgeOf(edge_operator_for_flags(flags), grey, w, h);
        for (int count : {1, 2, 3, 5}) {
            std::vector<uint8_t> parts(w * h, 0);
            for (int i = 0; i < count; ++i) edge_rows_operator_for_flags(flags)(grey.data(), w, h, parts.data(), i, count);
            EXPECT_EQ(parts, whole) << flags << " " << count;
        }
    }
}

TEST(Median, CrossMedianRemovesDotsAndCopiesTheBorder) {
    const int w = 6, h = 5;
    std::vector<uint8_t> grey(w * h, 10);
    grey[2 * w + 2] = 250;  // an interior dot
    grey[0] = 99;           // a border pixel
    uint8_t* out = nullptr;
    ASSERT_EQ(median_cross5(grey.data(), w, h, &out), 0);
    EXPECT_EQ(out[2 * w + 2], 10);
    EXPECT_EQ(out[0], 99);
    // A band two rows high survives.
    OCR_FREE(out);
    std::vector<uint8_t> line(w * h, 10);
    for (int x = 0; x < w; ++x) line[2 * w + x] = 200;
    for (int x = 0; x < w; ++x) line[1 * w + x] = 200;
    ASSERT_EQ(median_cross5(line.data(), w, h, &out), 0);
    EXPECT_EQ(out[2 * w + 2], 200);
    OCR_FREE(out);
}

TEST(Otsu, HalfAndHalfGivesZeroAndSamplingStartsAbove100000Pixels) {
    std::vector<uint8_t> half(100, 0);
    std::fill(half.begin() + 50, half.end(), 255);
    EXPECT_EQ(otsu_threshold_image(half.data(), 10, 10, nullptr, nullptr), 0);
    std::vector<uint8_t> flat(64, 77);
    EXPECT_EQ(otsu_threshold_image(flat.data(), 8, 8, nullptr, nullptr), 0);
    // Every 250th pixel is 200, the rest 10: counted in full the split is at
    // 10; sampled only the 200s are seen.
    for (int n : {100000, 100001}) {
        std::vector<uint8_t> img(n, 10);
        for (int i = 0; i < n; i += 250) img[i] = 200;
        int ht = -1, ot = -1;
        EXPECT_EQ(otsu_threshold_image(img.data(), n, 1, &ht, &ot), n == 100000 ? 10 : 0) << n;
        EXPECT_GE(ht, 0);
        EXPECT_GE(ot, 0);
    }
}

TEST(EdgeMask, RowsOfWholeBytesWithTheSpareBitsClear) {
    std::vector<uint8_t> img(9 * 2, 200);
    img[9 + 3] = 99;
    uint8_t* mask = nullptr;
    ASSERT_EQ(binarize_at_least(img.data(), 9, 2, 100, &mask), 0);
    EXPECT_EQ(mask[0], 0xFF);
    EXPECT_EQ(mask[1], 0x80);
    EXPECT_EQ(mask[2], 0xEF);
    EXPECT_EQ(mask[3], 0x80);
    OCR_FREE(mask);
}

}  // namespace
