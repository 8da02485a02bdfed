// Dropout tables built from colours, the colour conversions, the pick check
// and the preview mapping.
#include "companions/luttool/LutRecords.h"
#include "companions/luttool/LutUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Passes null for the two results it does not need, which RgbToHsv accepts. Starting at -1 keeps
// an unwritten result from looking like a hue.
int Hue(int r, int g, int b) {
    int h = -1;
    CLUTUtil::RgbToHsv(r, g, b, &h, nullptr, nullptr);
    return h;
}

// The hue of every cell's centre colour, in table order.
std::vector<int> CellHues() {
    // Walks the 16 * 16 * 16 = 4096 cells with cr fastest and y slowest, so the entry for steps
    // (y, cb, cr) sits at 256 * y + 16 * cb + cr. The tests compare by position, so this order has
    // to match the library's tables. Centres run 8, 24, ... 248.
    std::vector<int> hues;
    for (int y = 8; y <= 248; y += 16)
        for (int cb = 8; cb <= 248; cb += 16)
            for (int cr = 8; cr <= 248; cr += 16) {
                int r, g, b;
                CLUTUtil::YccToRgb(y, cb, cr, &r, &g, &b);
                hues.push_back(Hue(r, g, b));
            }
    return hues;
}

bool NeutralCell(int i) {
    // Takes the two chroma steps out of the cell number: cell 136 is 8 * 16 + 8, so cb and cr are
    // both 8. Steps 7 and 8 lie on either side of the neutral value 128, covering 112 to 143.
    const int cb = (i / 16) % 16, cr = i % 16;
    return (cb == 7 || cb == 8) && (cr == 7 || cr == 8);
}

TEST(LutUtil, ColourConversions) {
    int y, cb, cr;
    CLUTUtil::RgbToYcc(255, 255, 255, &y, &cb, &cr);
    EXPECT_EQ((std::vector<int>{255, 128, 128}), (std::vector<int>{y, cb, cr}));
    CLUTUtil::RgbToYcc(0, 0, 0, &y, &cb, &cr);
    EXPECT_EQ((std::vector<int>{0, 128, 128}), (std::vector<int>{y, cb, cr}));
    const struct {
        // For (200, 100, 50) the spread is 150, so the hue is 60 * (100 - 50) / 150 = 20. Grey has
        // no spread and counts as hue 0.
        int r, g, b, hue;
    } hues[] = {{255, 0, 0, 0}, {200, 100, 50, 20}, {0, 255, 0, 120}, {0, 0, 255, 240}, {255, 0, 255, 300},
                {128, 128, 128, 0}, {50, 200, 100, 140}};
    for (const auto& c : hues) EXPECT_EQ(c.hue, Hue(c.r, c.g, c.b)) << c.r << "," << c.g << "," << c.b;
    int s, v;
    CLUTUtil::RgbToHsv(200, 100, 50, nullptr, &s, &v);
    // Saturation is scaled to 255 and cut to a whole number: 255 * 150 / 200 = 191.25 gives 191.
    // The value is simply the largest component.
    EXPECT_EQ(191, s);
    EXPECT_EQ(200, v);
}

TEST(LutUtil, TablesDropTheCellsInsideTheHueBounds) {
    // Dropout colour, sensitivity -> the hue range dropped (lower, upper;
    // wrapping when lower >= upper).
    const struct Case {
        // The bounds are hue minus and plus sensitivity. A lower bound of 0 or less gains 360 and
        // an upper bound of 360 or more loses 360: hue 170 with 180 gives -10, so 350, and 350.
        int r, g, b, hue, sensitivity, lower, upper;
    } cases[] = {
        {255, 0, 0, 0, 15, 345, 15},       // wraps through 0
        {0, 170, 255, 199, 15, 184, 214},  // no wrap
        {255, 64, 0, 15, 15, 360, 30},     // hue equal to the sensitivity: 0 to 30
        {0, 255, 255, 180, 180, 360, 0},   // only hue 0
        {0, 255, 213, 170, 180, 350, 350}, // every hue
    };
    const std::vector<int> hues = CellHues();
    CLUTUtil util;
    for (const Case& c : cases) {
        // Confirms the hue the bounds were worked out from, so that a change in the conversion
        // shows up here and not as thousands of wrong cells.
        ASSERT_EQ(c.hue, Hue(c.r, c.g, c.b));
        uint8_t table[kLutTableSize];
        util.BuildColourLut(table, c.r, c.g, c.b, c.sensitivity, false);
        int dropped = 0;
        for (int i = 0; i < kLutTableSize; ++i) {
            const int h = hues[i];
            // Equal bounds take the wrapping branch, where any hue satisfies one side or the
            // other; that is why 350 to 350 drops everything.
            const bool inside = c.lower < c.upper ? (h >= c.lower && h <= c.upper) : (h >= c.lower || h <= c.upper);
            ASSERT_EQ(inside ? kLutDropMark : kLutKeepMark, table[i]) << "cell " << i << " hue " << h;
            dropped += inside;
        }
        // Makes sure the case really hit some cells; a table that keeps everything would otherwise
        // match a range no cell centre falls into.
        EXPECT_GT(dropped, 0);
    }
}

TEST(LutUtil, PriorityBlackKeepsTheSixtyFourNeutralCells) {
    CLUTUtil util;
    uint8_t with[kLutTableSize], without[kLutTableSize];
    // Sensitivity 170 around hue 0 drops every hue but 171..189, so the
    // neutral cells (hue 0 or near) are dropped without priority black.
    util.BuildColourLut(with, 255, 0, 0, 170, true);
    util.BuildColourLut(without, 255, 0, 0, 170, false);
    int neutral = 0;
    for (int i = 0; i < kLutTableSize; ++i) {
        if (NeutralCell(i)) {
            ++neutral;
            EXPECT_EQ(kLutKeepMark, with[i]) << i;
            EXPECT_EQ(kLutDropMark, without[i]) << i;
        } else {
            // Outside the neutral cells the flag must make no difference.
            EXPECT_EQ(without[i], with[i]) << i;
        }
    }
    // Two cb steps times two cr steps times sixteen brightness steps.
    EXPECT_EQ(64, neutral);
}

TEST(LutUtil, BuildLutIsTheUnionOfTheDroppedColours) {
    CLUTUtil util;
    // Stored as red, blue, green: the second entry is pure blue and the third pure green. Reading
    // them in the usual order would drop the wrong hues.
    LUT_PARAM params[3] = {{255, 0, 0, 0, 15, 0}, {0, 255, 0, 0, 15, 1}, {0, 0, 255, 0, 15, 0}};
    uint8_t red[kLutTableSize], blue[kLutTableSize], table[kLutTableSize];
    util.BuildColourLut(red, 255, 0, 0, 15, false);
    util.BuildColourLut(blue, 0, 0, 255, 15, false);  // LUT_PARAM byte 1 is blue
    EXPECT_EQ(3, util.BuildLut(table, params, 3));
    // The first colour counts whatever its flag; the third is off.
    for (int i = 0; i < kLutTableSize; ++i) {
        const bool dropped = red[i] == kLutDropMark || blue[i] == kLutDropMark;
        ASSERT_EQ(dropped ? kLutDropMark : kLutKeepMark, table[i]) << i;
    }
    // A further colour with its flag off leaves the first colour's table.
    params[1].dropout = 0;
    util.BuildLut(table, params, 3);
    EXPECT_EQ(0, std::memcmp(table, red, kLutTableSize));
}

TEST(LutUtil, PickedColoursAreCheckedAndAdjusted) {
    const struct Case {
        int r, g, b;
        int result;
        int wr, wg, wb;
    } cases[] = {
        {128, 128, 138, kPickRejected, 128, 128, 138},
        {5, 0, 12, kPickRejected, 5, 0, 12},
        {200, 100, 50, 0, 200, 100, 0},
        {50, 200, 100, 0, 0, 200, 100},
        {100, 50, 200, 0, 100, 0, 200},
        {200, 60, 60, 0, 200, 0, 60},  // hue 0: green cleared
    };
    CLUTUtil util;
    for (const Case& c : cases) {
        // The check changes its arguments in place, so it works on copies and the case keeps the
        // original colour for the message.
        int r = c.r, g = c.g, b = c.b;
        EXPECT_EQ(c.result, util.CheckPickedColour(&r, &g, &b)) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ((std::vector<int>{c.wr, c.wg, c.wb}), (std::vector<int>{r, g, b}));
    }
}

TEST(LutUtil, MedianIndexFindsTheFirstPositionOfTheMedian) {
    const int a[] = {30, 10, 20};
    // With repeated values the first position counts: the median 5 is at 0 and 1, and 0 is
    // returned.
    const int b[] = {5, 5, 9};
    const int c[] = {9, 1, 9};
    EXPECT_EQ(2, CLUTUtil::MedianIndex(a, 3));
    EXPECT_EQ(0, CLUTUtil::MedianIndex(b, 3));
    EXPECT_EQ(0, CLUTUtil::MedianIndex(c, 3));
    EXPECT_EQ(0, CLUTUtil::MedianIndex(a, 1));
}

TEST(LutUtil, PreviewMapsDroppedCellsToWhiteAndTheRestToGrey) {
    CLUTUtil util;
    LUT_PARAM red{255, 0, 0, 1, 40, 1};
    uint8_t table[kLutTableSize];
    util.BuildLut(table, &red, 1);
    // Three rows of odd width with padding, every kind of colour.
    const int width = 37, height = 3, step = 112, greyStep = 40;
    std::vector<uint8_t> bgr(step * height, 0xEE), grey(greyStep * height, 0xEE);
    uint32_t seed = 7;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width * 3; ++x) {
            // A fixed seed gives the same picture on every run. The unsigned arithmetic wraps by
            // definition, and the byte is taken from high bits because the low bits of such a
            // generator repeat quickly.
            seed = seed * 1103515245u + 12345u;
            bgr[row * step + x] = static_cast<uint8_t>(seed >> 23);
        }
    // Set after the random fill, in blue, green, red order, so at least one pixel is sure to be
    // dropped.
    bgr[0] = 0, bgr[1] = 0, bgr[2] = 255;  // pure red, dropped
    DropoutPreviewRows(bgr.data(), step, width, height, table, grey.data(), greyStep);
    EXPECT_EQ(255, grey[0]);
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &bgr[row * step + x * 3];
            const int r = p[2], g = p[1], b = p[0];
            // The grey weights add up to 1024, so the shift by ten brings white back to exactly
            // 255.
            const int want = table[CLUTUtil::CellIndex(r, g, b)] == kLutDropMark ? 255 : (306 * r + 601 * g + 117 * b) >> 10;
            ASSERT_EQ(want, grey[row * greyStep + x]) << row << "," << x;
        }
        // The first byte after the row's last pixel must still hold the filling.
        EXPECT_EQ(0xEE, grey[row * greyStep + width]);
    }
}

}  // namespace
