#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/tests/BinarizerImages.h"

#include <gtest/gtest.h>

#include <vector>

using bintest::BinPixel;
using bintest::CountBlack;
using bintest::Dib;

namespace {

// The callers' values: window 5, k -0.1, minDeltaG 8, minEdge 8, minPixels 6.
struct Result {
    uint8_t* img = nullptr;
    int stride = 0;
    int rc = -1;
    ~Result() {
        if (img) FreeBinImg(img);
    }
};

enum class Entry { Fast, Tensen, PerPixel };

void Binarise(Entry entry, Dib& page, Result& r, int minSize = 1) {
    const int right = page.header.biWidth - 1, bottom = page.header.biHeight - 1;
    switch (entry) {
        case Entry::Fast:
            r.rc = Niblack_DeltaG_NoizeRemove_fast(&page.header, page.bits.data(), 5, -0.1f, 8, 8, 6, &r.img, &r.stride,
                                                   0, 0, right, bottom);
            break;
        case Entry::Tensen:
            r.rc = Niblack_DeltaG_NoizeRemove_Tensen_fast(&page.header, page.bits.data(), 5, -0.1f, 8, 8, 6, minSize,
                                                          &r.img, &r.stride, 0, 0, right, bottom);
            break;
        case Entry::PerPixel:
            r.rc = Niblack_DeltaG_NoizeRemove(&page.header, page.bits.data(), 5, -0.1f, 8, 8, 6, &r.img, &r.stride, 0,
                                              0, right, bottom);
            break;
    }
}

void Block(Dib& page, int x, int y, int w, int h, uint8_t v) {
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c) page.Grey(c, r) = v;
}

bool AnyBlack(const Result& r, int x, int y, int w, int h) {
    for (int row = y; row < y + h; ++row)
        for (int c = x; c < x + w; ++c)
            if (BinPixel(r.img, r.stride, c, row)) return true;
    return false;
}

TEST(NoiseRemoval, RemovesSpecksAndKeepsStrokesWithEveryEntry) {
    // On white paper: a 5-pixel plus, a 3 x 2 dot (6 pixels, a box too small),
    // a 4 x 3 block, a 1-pixel-wide vertical line of 60 rows and a glyph.
    for (const Entry entry : {Entry::Fast, Entry::Tensen, Entry::PerPixel}) {
        Dib page(160, 100, 8, 220);
        Block(page, 10, 11, 3, 1, 30);
        Block(page, 11, 10, 1, 3, 30);
        Block(page, 30, 10, 3, 2, 30);
        Block(page, 50, 10, 4, 3, 30);
        Block(page, 80, 20, 1, 60, 30);
        Block(page, 110, 30, 3, 24, 30);
        Block(page, 110, 40, 18, 3, 30);
        Result r;
        Binarise(entry, page, r);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.stride, 20);
        const int e = static_cast<int>(entry);
        EXPECT_FALSE(AnyBlack(r, 8, 8, 8, 8)) << e;
        // The variant for dotted lines has no box test of its own: with
        // minSize 1 only the pixel count and the contrast decide.
        EXPECT_EQ(AnyBlack(r, 28, 8, 8, 8), entry == Entry::Tensen) << e;
        EXPECT_TRUE(AnyBlack(r, 49, 9, 6, 5)) << e;
        // The fast entries keep the line through the shifted operator; the
        // per-pixel one measures the centred operator only and drops it.
        EXPECT_EQ(BinPixel(r.img, r.stride, 80, 50), entry != Entry::PerPixel) << e;
        EXPECT_TRUE(BinPixel(r.img, r.stride, 111, 35)) << e;
        EXPECT_TRUE(BinPixel(r.img, r.stride, 120, 41)) << e;
    }
}

TEST(NoiseRemoval, TheTensenSizeLimitRemovesSmallDots) {
    Dib page(60, 40, 8, 220);
    Block(page, 10, 10, 2, 3, 30);  // width + height 5
    Block(page, 30, 10, 3, 3, 30);  // width + height 6
    Result r;
    Binarise(Entry::Tensen, page, r, 5);
    ASSERT_EQ(r.rc, 0);
    EXPECT_FALSE(AnyBlack(r, 8, 8, 6, 7));
    // 9 pixels is above minPixels 6 only with minPixels lowered: the same dot
    // goes through the pixel-count test otherwise.
    Result small;
    const int rc = Niblack_DeltaG_NoizeRemove_Tensen_fast(&page.header, page.bits.data(), 5, -0.1f, 8, 8, 1, 5,
                                                          &small.img, &small.stride, 0, 0, 59, 39);
    ASSERT_EQ(rc, 0);
    EXPECT_FALSE(AnyBlack(small, 8, 8, 6, 7));
    EXPECT_TRUE(AnyBlack(small, 29, 9, 5, 5));
}

TEST(NoiseRemoval, ReproducesGlyphsUnderAGradientWithoutTheSpecksOnIt) {
    constexpr int w = 400, h = 300;  // three bands
    std::vector<uint8_t> mask;
    Dib page = bintest::GradientGlyphPage(w, h, mask);
    // 2 x 2 specks in the gaps between glyphs.
    for (int y = 5; y < h - 5; y += 34)
        for (int x = 33; x < w - 5; x += 28) Block(page, x, y, 2, 2, static_cast<uint8_t>(page.Grey(x, y) - 60));
    for (const Entry entry : {Entry::Fast, Entry::PerPixel}) {
        Result r;
        Binarise(entry, page, r);
        ASSERT_EQ(r.rc, 0);
        int bad = 0, glyphs = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool truth = mask[static_cast<size_t>(y) * w + x] != 0;
                glyphs += truth;
                bad += BinPixel(r.img, r.stride, x, y) != truth;
            }
        EXPECT_LT(bad, glyphs * 3 / 100) << static_cast<int>(entry);
    }
}

TEST(NoiseRemoval, FastKeepsAComponentOnTheFirstRowAndAnswersAWhitePage) {
    Dib page(60, 30, 8, 220);
    Block(page, 10, 0, 12, 1, 30);
    Result r;
    Binarise(Entry::Fast, page, r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_TRUE(BinPixel(r.img, r.stride, 15, 0));

    Dib white(60, 30, 8, 220);
    Result w;
    Binarise(Entry::Fast, white, w);
    ASSERT_EQ(w.rc, 0);
    EXPECT_EQ(CountBlack(w.img, w.stride, 60, 30), 0);
}

TEST(NoiseRemoval, RefusesOtherDepths) {
    Dib page(8, 8, 32);
    page.header.biBitCount = 16;
    for (const Entry entry : {Entry::Fast, Entry::Tensen, Entry::PerPixel}) {
        Result r;
        Binarise(entry, page, r);
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.img, nullptr);
    }
}

}  // namespace
