// Region binarisation: thresholds, stroke width, polarity and the drawing
// at the text-image scale.
#include "ocr/Color/RegionBinarize.h"
#include "ocr/Color/TextImage.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include "TestPages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

LabelRect BinarizeBox(int x1, int y1, int x2, int y2) {
    LabelRect r{};
    r.id = 1;
    r.x1 = static_cast<uint16_t>(x1);
    r.y1 = static_cast<uint16_t>(y1);
    r.x2 = static_cast<uint16_t>(x2);
    r.y2 = static_cast<uint16_t>(y2);
    return r;
}

TEST(RegionOtsu, ThresholdsMoveTowardTheClassMeans) {
    std::vector<uint8_t> g(20 * 10, 200);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) g[y * 20 + x] = 50;
    int up = 0, lo = 0;
    EXPECT_EQ(otsu_region_thresholds(g.data(), 20, 10, 0, 0, 19, 9, 0.15, &up, &lo), 50);
    EXPECT_EQ(up, 61);  // 0.85 x 50 + 0.15 x 125: the upper class is 50..255
    EXPECT_EQ(lo, 42);  // the lower class (0..49) is empty: mean 0
    std::vector<uint8_t> flat(16, 90);
    EXPECT_EQ(otsu_region_thresholds(flat.data(), 4, 4, 0, 0, 3, 3, 0.15, &up, &lo), 0);
}

TEST(StrokeWidth, MeanRunLengthWithoutTheLongRuns) {
    // Vertical strokes 4 wide and 30 high, 10 apart: row runs of 4, column
    // runs of 30; the long column runs drop out after the first pass.
    const int w = 60, h = 30;
    std::vector<uint8_t> mask(w * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) mask[y * w + x] = (x % 10) < 4;
    int none = 1, err = 1;
    EXPECT_FLOAT_EQ(estimate_stroke_width(mask.data(), w, h, &none, &err), 4.0f);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(err, 0);
    std::vector<uint8_t> empty(w * h, 0);
    EXPECT_EQ(estimate_stroke_width(empty.data(), w, h, &none, &err), 0.0f);
    EXPECT_EQ(none, 1);
}

TEST(NiblackWindow, FollowsTheStrokeWidthAndTheScale) {
    struct Case {
        int s;
        float sw;
        int window;
    };
    const Case cases[] = {{3, 4, 13}, {3, 6, 21}, {3, 1, 7}, {1, 3, 7}, {2, 7, 15}, {1, 20, 25}, {3, 10, 37}};
    for (const Case& c : cases) EXPECT_EQ(niblack_window_for(c.s, c.sw, 1.0), c.window) << c.s << " " << c.sw;
    // 40 grey pixels at scale 3 (m = 120): Otsu from window 31, Niblack at 29.
    EXPECT_FALSE(region_uses_niblack(31, 120));
    EXPECT_TRUE(region_uses_niblack(29, 120));
    EXPECT_TRUE(region_uses_niblack(45, 100));
}

struct TextOut {
    int width, height, row_bytes;
    std::vector<uint8_t> bits;
};

TextOut Draw(const testpage::Grey& g, int scale, const std::vector<LabelRect>& rects) {
    TextOut t{(g.width - 1) * scale + 1, (g.height - 1) * scale + 1, 0, {}};
    t.row_bytes = text_image_row_bytes(t.width);
    t.bits.assign(static_cast<size_t>(t.row_bytes) * t.height, 0);
    int tw = 0, th = 0;
    EXPECT_EQ(binarize_regions_to_text(g.pixels.data(), g.width, g.height, 0.15, scale, rects.data(),
                                       static_cast<uint16_t>(rects.size()), 1.0, -0.1, t.bits.data(), &tw, &th,
                                       nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(tw, t.width);
    EXPECT_EQ(th, t.height);
    return t;
}

TEST(RegionBinarize, DarkTextOnLightAndLightTextOnDark) {
    // A dark 3-pixel bar on a light box, and a light bar on a dark box whose
    // border is half light: the second is read in inverse polarity.
    testpage::Grey g(40, 20, 1, 220);
    g.fill(2, 5, 15, 7, 30);
    g.fill(20, 0, 39, 19, 30);
    g.fill(20, 0, 39, 9, 220);  // top half light: border half bright, half dark
    g.fill(24, 12, 35, 14, 230);
    for (int scale : {1, 3}) {
        const TextOut t = Draw(g, scale, {BinarizeBox(0, 2, 18, 10), BinarizeBox(20, 0, 39, 19)});
        auto on = [&](int x, int y) { return testpage::Bit(t.bits.data(), t.row_bytes, x * scale, y * scale); };
        EXPECT_TRUE(on(8, 6)) << scale;
        EXPECT_FALSE(on(8, 3)) << scale;
        EXPECT_TRUE(on(30, 13)) << scale;  // the light bar is text
        EXPECT_TRUE(on(30, 5)) << scale;   // and so is the light half
        EXPECT_FALSE(on(30, 17)) << scale;
    }
}

TEST(RegionBinarize, FlatBoxWritesNothing) {
    testpage::Grey g(10, 10, 1, 120);
    const TextOut t = Draw(g, 2, {BinarizeBox(0, 0, 9, 9)});
    for (uint8_t b : t.bits) EXPECT_EQ(b, 0);
}

TEST(RegionBinarize, OwnImageOfOneRegion) {
    testpage::Grey g(30, 12, 1, 230);
    g.fill(10, 4, 19, 6, 20);
    uint8_t* image = nullptr;
    int w = 0, h = 0;
    ASSERT_EQ(binarize_region_image(g.pixels.data(), g.width, g.height, 0.15, 2, BinarizeBox(8, 2, 21, 9), 1.0, -0.1, &image,
                                    &w, &h),
              0);
    EXPECT_EQ(w, 27);
    EXPECT_EQ(h, 15);
    const int rb = (w + 7) / 8;
    EXPECT_TRUE(testpage::Bit(image, rb, (14 - 8) * 2, (5 - 2) * 2));
    EXPECT_FALSE(testpage::Bit(image, rb, 0, 0));
    OCR_FREE(image);
}

}  // namespace
