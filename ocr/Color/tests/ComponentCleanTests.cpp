// Component cleaning on masks drawn by code.
#include "ocr/Color/ComponentClean.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs small-component removal and long-line removal on hand-drawn one-bit masks and checks single
// pixels of the result. A test sets pixels in a Mask, describes the components with Box, and
// passes both to Clean or LongLines. These copy the returned buffers into vectors and free them,
// so the tests own plain data. Output masks share the input's layout: rows rounded up to whole
// bytes, leftmost pixel in the highest bit, so x = 10 is bit 0x20 of byte 1.
struct Mask {
    int width, height, row_bytes;
    std::vector<uint8_t> bits;
    Mask(int w, int h) : width(w), height(h), row_bytes((w + 7) / 8), bits(static_cast<size_t>(row_bytes) * h) {}
    void set(int x, int y) { bits[static_cast<size_t>(y) * row_bytes + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7)); }
    void clear(int x, int y) { bits[static_cast<size_t>(y) * row_bytes + (x >> 3)] &= static_cast<uint8_t>(~(0x80 >> (x & 7))); }
};
bool BitOf(const uint8_t* m, int row_bytes, int x, int y) { return (m[y * row_bytes + (x >> 3)] >> (7 - (x & 7))) & 1; }

// Corners are inclusive, so a single pixel has x1 == x2. The other fields start at zero, which
// means that a nonzero id or spare32 seen later was written by the cleaning.
LabelRect Box(int x1, int y1, int x2, int y2) {
    LabelRect r{};
    r.x1 = static_cast<uint16_t>(x1);
    r.y1 = static_cast<uint16_t>(y1);
    r.x2 = static_cast<uint16_t>(x2);
    r.y2 = static_cast<uint16_t>(y2);
    return r;
}

struct Cleaned {
    std::vector<uint8_t> mask;
    std::vector<LabelRect> kept;
};

// The boxes are taken by non-const reference because the cleaning marks each one in spare32, 1 for
// kept and 0 for dropped, and the tests read those marks. The colour form gets the same grey plane
// three times and has no isolated-pixel switch, so that argument is ignored for it.
Cleaned Clean(const std::vector<uint8_t>& grey, const Mask& m, std::vector<LabelRect>& rects, int size, int contrast,
              int isolated, bool colour = false) {
    uint8_t* out = nullptr;
    LabelRect* kept = nullptr;
    uint16_t n = 0;
    const int rc = colour ? remove_small_labels_colour(grey.data(), grey.data(), grey.data(), m.bits.data(), m.width,
                                                      m.height, rects.data(), static_cast<uint16_t>(rects.size()),
                                                      size, contrast, &out, &kept, &n)
                          : remove_small_labels(grey.data(), m.bits.data(), m.width, m.height, rects.data(),
                                                static_cast<uint16_t>(rects.size()), size, contrast, &out, &kept, &n,
                                                isolated);
    EXPECT_EQ(rc, 0);
    // Copies must be made before the two frees below; the kept list is only n entries long.
    Cleaned c{std::vector<uint8_t>(out, out + m.bits.size()), std::vector<LabelRect>(kept, kept + n)};
    OCR_FREE(out);
    OCR_FREE(kept);
    return c;
}

TEST(RemoveSmallLabels, SizeAndContrastDecide) {
    // A 20 x 20 box with 20 set pixels (a diagonal) over a grey ramp of a
    // chosen spread, a 21 x 1 bar of no contrast, and a single pixel.
    for (int spread : {50, 51}) {
        Mask m(64, 32);
        std::vector<uint8_t> grey(64 * 32, 100);
        for (int i = 0; i < 20; ++i) m.set(2 + i, 2 + i);
        // One brighter pixel at the diagonal's start supplies the whole spread, as everything else
        // is 100. With a limit of 50, a spread of 50 drops the box and 51 keeps it: the contrast
        // must exceed the limit.
        grey[2 * 64 + 2] = static_cast<uint8_t>(100 + spread);
        for (int x = 30; x <= 50; ++x) m.set(x, 5);
        m.set(40, 20);
        std::vector<LabelRect> rects = {Box(2, 2, 21, 21), Box(30, 5, 50, 5), Box(40, 20, 40, 20)};
        const Cleaned c = Clean(grey, m, rects, 20, 50, 0);
        const bool kept = spread > 50;
        EXPECT_EQ(rects[0].spare32, kept ? 1u : 0u);
        // The bar has no contrast at all but is 21 long, above the size limit of 20, so size alone
        // keeps it.
        EXPECT_EQ(rects[1].spare32, 1u);
        EXPECT_EQ(rects[2].spare32, 0u);
        ASSERT_EQ(c.kept.size(), kept ? 2u : 1u);
        EXPECT_EQ(c.kept[0].id, 1);
        EXPECT_EQ(c.kept.back().x1, 30);
        // Kept boxes stay in input order and are numbered again from 1, so the bar is 2 behind the
        // diagonal and 1 when the diagonal is dropped.
        EXPECT_EQ(c.kept.back().id, kept ? 2 : 1);
        EXPECT_EQ(BitOf(c.mask.data(), m.row_bytes, 5, 5), kept);
        EXPECT_TRUE(BitOf(c.mask.data(), m.row_bytes, 35, 5));
        EXPECT_FALSE(BitOf(c.mask.data(), m.row_bytes, 40, 20));  // the dot is erased
        // The colour form keeps the dot in the mask but does not list it.
        std::vector<LabelRect> again = {Box(2, 2, 21, 21), Box(30, 5, 50, 5), Box(40, 20, 40, 20)};
        // Fresh boxes are used because the first call has already written its marks into the
        // others.
        const Cleaned cc = Clean(grey, m, again, 20, 50, 0, true);
        EXPECT_TRUE(BitOf(cc.mask.data(), m.row_bytes, 40, 20));
        EXPECT_EQ(cc.kept.size(), c.kept.size());
    }
}

TEST(RemoveSmallLabels, IsolatedPixelSwitch) {
    Mask m(16, 16);
    for (int i = 0; i < 6; ++i) m.set(1 + i, 1 + i);  // diagonal: no 4-neighbours
    m.set(10, 10);
    m.set(11, 10);  // a horizontal pair
    std::vector<uint8_t> grey(16 * 16, 0);
    grey[0] = 255;
    // With no boxes listed, the size and contrast rule has nothing to drop, so any pixel that
    // disappears is due to the switch.
    std::vector<LabelRect> none;
    const Cleaned c = Clean(grey, m, none, 20, 50, 1);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(BitOf(c.mask.data(), m.row_bytes, 1 + i, 1 + i));
    EXPECT_TRUE(BitOf(c.mask.data(), m.row_bytes, 10, 10));
    EXPECT_TRUE(BitOf(c.mask.data(), m.row_bytes, 11, 10));
    const Cleaned plain = Clean(grey, m, none, 20, 50, 0);
    EXPECT_TRUE(BitOf(plain.mask.data(), m.row_bytes, 3, 3));
}

// Uses the same factor f for both thresholds; each is f times the average of the boxes' shorter
// sides.
std::vector<uint8_t> LongLines(const Mask& m, const std::vector<LabelRect>& rects, double f) {
    uint8_t* out = nullptr;
    EXPECT_EQ(remove_long_lines(m.bits.data(), m.width, m.height, rects.data(), static_cast<uint16_t>(rects.size()),
                                f, f, &out),
              0);
    std::vector<uint8_t> v(out, out + m.bits.size());
    OCR_FREE(out);
    return v;
}

TEST(RemoveLongLines, RunsSurviveOneHoleAndStopAtSmallerBoxes) {
    // One component 100 x 40 (a = 40, f = 1.2: T1 = T2 = 48).
    Mask m(128, 64);
    for (int x = 0; x < 100; ++x)
        if (x != 50) m.set(x, 10);  // one hole
    for (int x = 0; x < 100; ++x)
        if (x != 30 && x != 70) m.set(x, 20);  // two holes
    for (int x = 0; x < 100; ++x) m.set(x, 30);  // enters a smaller box at x = 60
    for (int x = 5; x < 20; ++x) m.set(x, 39);   // a short stroke stays
    const std::vector<LabelRect> one = {Box(0, 10, 99, 49)};
    const auto out = LongLines(m, one, 1.2);
    for (int x = 0; x < 100; ++x) EXPECT_FALSE(BitOf(out.data(), m.row_bytes, x, 10)) << x;
    // The run from x = 0 crosses the hole at 30 and ends at the second one, at 70. That is long
    // enough to be erased, while the 29 pixels after it form a run of their own and stay.
    for (int x = 0; x < 70; ++x) EXPECT_FALSE(BitOf(out.data(), m.row_bytes, x, 20)) << x;
    for (int x = 71; x < 100; ++x) EXPECT_TRUE(BitOf(out.data(), m.row_bytes, x, 20)) << x;  // 29 < 48
    for (int x = 5; x < 20; ++x) EXPECT_TRUE(BitOf(out.data(), m.row_bytes, x, 39));
    // With a smaller box (min side 10 < 40) over x 60..79 of row 30, that
    // part belongs to it: the big box's run stops at x 59.
    const std::vector<LabelRect> two = {Box(0, 10, 99, 49), Box(60, 25, 79, 35)};
    // The second box lowers the average to 25, so the factor rises to 1.92 to hold the threshold
    // at 48. The run over x 0..59 is 60 long and goes; the 20 pixels in the smaller box are too
    // few and stay.
    const auto out2 = LongLines(m, two, 48.0 / 25);  // a = (40 + 10) / 2 = 25
    for (int x = 0; x < 60; ++x) EXPECT_FALSE(BitOf(out2.data(), m.row_bytes, x, 30)) << x;
    for (int x = 60; x < 80; ++x) EXPECT_TRUE(BitOf(out2.data(), m.row_bytes, x, 30)) << x;
}

TEST(RemoveLongLines, NoComponentsLeavesTheMask) {
    Mask m(40, 8);
    for (int x = 0; x < 40; ++x) m.set(x, 3);
    // An empty box list gives no shorter side to average, and the mask must come back unchanged
    // even with a line across its full width.
    const auto out = LongLines(m, {}, 4.0);
    EXPECT_EQ(out, m.bits);
}

}  // namespace
