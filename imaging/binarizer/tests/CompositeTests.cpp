/*
 * Runs the multi-stage binarizers on synthetic pages and judges their magnified bitmaps against a
 * known glyph mask. A page builder yields an image with its mask, a binarizer fills a Result, and
 * Mismatches samples that bitmap at the magnified source positions, with a tolerance set as a
 * share of the glyph pixels from Count. The later tests cover refused arguments, scale 1 and the
 * removal of specks. Regions are given by inclusive corners, so a whole page ends at w - 1, h - 1.
 */
#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/tests/BinarizerImages.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>
#include <algorithm>

namespace composite_tests {

using bintest::BinPixel;
using bintest::CountBlack;
using bintest::Dib;

namespace {

// Owns the bitmap a binarizer allocates and returns it through FreeBinImg, even when a failed
// ASSERT leaves the test early. Pass it by reference, since a copy would hold the same pointer and
// release it twice. Each successful call needs a new one, because a second bitmap would overwrite
// the pointer to the first.
struct Result {
    uint8_t* img = nullptr;
    int w = 0, h = 0, stride = 0;
    ~Result() {
        if (img) FreeBinImg(img);
    }
};

// Pixels where the magnified output at (s x + shift, s y + shift) differs
// from the source truth, over the source pixels away from the border.
int Mismatches(const Result& r, int s, int shift, const std::vector<uint8_t>& mask, int w, int h) {
    int bad = 0;
    // Leaving out the border also keeps shifted samples inside the bitmap: with w = 160, s = 3 and
    // shift 1, x = 158 reads column 475 of 478, while x = 159 would read column 478, one past the
    // end.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            bad += BinPixel(r.img, r.stride, s * x + shift, s * y + shift) != (mask[static_cast<size_t>(y) * w + x] != 0);
    return bad;
}

int Count(const std::vector<uint8_t>& mask) {
    int n = 0;
    // The sum is the number of glyph pixels only while the mask holds just 0 and 1; Mismatches
    // takes any nonzero value as glyph.
    for (const uint8_t m : mask) n += m;
    return n;
}

// A 24-bit copy of a grey page (equal R, G and B convert back exactly).
Dib Colour(Dib& grey) {
    Dib page(grey.header.biWidth, grey.header.biHeight, 24);
    for (int y = 0; y < grey.header.biHeight; ++y)
        for (int x = 0; x < grey.header.biWidth; ++x) page.SetRgb(x, y, grey.Grey(x, y), grey.Grey(x, y), grey.Grey(x, y));
    return page;
}

TEST(CompositeBinarizers, OcrEnginesGreyPathReproducesGlyphsOnAGradientWhateverItsFirstStageValues) {
    constexpr int w = 160, h = 112;
    std::vector<uint8_t> mask;
    Dib grey = bintest::GradientGlyphPage(w, h, mask);
    Dib page = Colour(grey);
    Result first;
    ASSERT_EQ(NDG_SPNibFast(&page.header, page.bits.data(), 15, -0.1f, 8.0f, 0.0f, 13, 3, -0.3f, 10.0f, 0.0f,
                            &first.img, &first.w, &first.h, &first.stride, 0, 0, w - 1, h - 1),
              0);
    // Magnifying by 3 adds two pixels between neighbours and none after the last: 3 * 159 + 1 =
    // 478 columns and 334 rows. Rows are padded to 32 bits, so 478 columns take 509 / 32 * 4 = 60
    // bytes.
    EXPECT_EQ(first.w, 3 * (w - 1) + 1);
    EXPECT_EQ(first.h, 3 * (h - 1) + 1);
    EXPECT_EQ(first.stride, (first.w + 31) / 32 * 4);
    EXPECT_LT(Mismatches(first, 3, 0, mask, w, h), Count(mask) * 5 / 100);
    // The two settings lie far apart in window, sign of k and contrast limit, so any influence of
    // the first stage on the output would show.
    for (const auto& [window, k, minDeltaG] : {std::tuple{5, 0.5f, 0.0f}, std::tuple{31, -0.9f, 100.0f}}) {
        Result other;
        ASSERT_EQ(NDG_SPNibFast(&page.header, page.bits.data(), window, k, minDeltaG, 0.0f, 13, 3, -0.3f, 10.0f, 0.0f,
                                &other.img, &other.w, &other.h, &other.stride, 0, 0, w - 1, h - 1),
                  0);
        ASSERT_EQ(other.h, first.h);
        // Compares row padding too. The height check above has to stop the test, because the
        // length read from other.img is taken from first.
        EXPECT_TRUE(std::equal(first.img, first.img + first.stride * first.h, other.img));
        Result edge;
        ASSERT_EQ(EdgeNib_SPNibFast(&page.header, page.bits.data(), window, k, minDeltaG, 30.0f, 13, 3, -0.3f, 10.0f,
                                    0.0f, &edge.img, &edge.w, &edge.h, &edge.stride, 0, 0, w - 1, h - 1),
                  0);
        EXPECT_TRUE(std::equal(first.img, first.img + first.stride * first.h, edge.img));
    }
}

TEST(CompositeBinarizers, EveryFamilyReproducesGlyphsUnderAGradient) {
    constexpr int w = 160, h = 112;
    std::vector<uint8_t> mask;
    Dib page = bintest::GradientGlyphPage(w, h, mask);
    const BinHeader hd = &page.header;
    const BinBits px = page.bits.data();
    const int glyphs = Count(mask);
    // The stages that threshold cells write one magnified pixel right of and
    // below the cell's corner. Block Otsu loses a glyph level that ties with
    // the empty levels above it, so its family misses more.
    struct Case {
        const char* name;
        int shift;
        // Upper bound on mismatches as a percentage of the glyph pixels, not of the page.
        int percent;
        std::function<int(Result&)> run;
    };
    // The lambdas refer to hd, px and the page by reference, so the table must not outlive this
    // test body. BinarizeMobile takes no region and still has to cover the full page.
    const std::vector<Case> cases = {
        {"NDG_SPOtsu", 1, 6, [&](Result& r) { return NDG_SPOtsu(hd, px, 7, -0.1f, 8.0f, 0, 9, 3, 0.5f, &r.img, &r.w, &r.h, &r.stride, 0, 0, w - 1, h - 1); }},
        {"NDG_TSubNibFast", 1, 6, [&](Result& r) { return NDG_TSubNibFast(hd, px, 7, -0.1f, 8.0f, 0, 13, 3, -0.3f, &r.img, &r.w, &r.h, &r.stride, 0, 0, w - 1, h - 1); }},
        {"EdgeNib_SPOtsu", 1, 2, [&](Result& r) { return EdgeNib_SPOtsu(hd, px, 7, -0.1f, 8.0f, 4.0f, 7, 3, 1.0f, &r.img, &r.w, &r.h, &r.stride, 0, 0, w - 1, h - 1); }},
        {"PostProcess_SubPixel", 1, 6, [&](Result& r) { return Niblack_DeltaG_PostProcess_SubPixel(hd, px, 13, -0.1f, 8.0f, 4.0f, 3, -0.3f, &r.img, &r.w, &r.h, &r.stride, 0, 0, w - 1, h - 1); }},
        {"PostProcess_SubPixel_Fast", 1, 6, [&](Result& r) { return Niblack_DeltaG_PostProcess_SubPixel_Fast(hd, px, 13, -0.1f, 8.0f, 4.0f, 3, -0.3f, &r.img, &r.w, &r.h, &r.stride, 0, 0, w - 1, h - 1); }},
        {"PostProcess_SubPixel_Smooth2", 1, 6, [&](Result& r) { return Niblack_DeltaG_PostProcess_SubPixel_Smooth2(hd, px, 13, -0.1f, 8.0f, 4.0f, 3, -0.3f, &r.img, &r.w, &r.h, &r.stride, 0, 0, w - 1, h - 1); }},
        {"BlkOtsu_SubPixel_NiblackF", 0, 3, [&](Result& r) { return BlkOtsu_SubPixel_NiblackF(hd, px, 32, 10, 13, -0.3f, 10.0f, 0, 3, &r.img, &r.w, &r.h, &r.stride, 0, 0, w - 1, h - 1); }},
        {"BlkOtsu_SubPixel_Otsu", 1, 10, [&](Result& r) { return BlkOtsu_SubPixel_Otsu(hd, px, 32, 10, 7, 3, 1.0f, &r.img, &r.w, &r.h, &r.stride, 0, 0, w - 1, h - 1); }},
        {"BlkOtsu_TSubNibFast", 1, 15, [&](Result& r) { return BlkOtsu_TSubNibFast(hd, px, 32, 10, 13, 3, -0.3f, &r.img, &r.w, &r.h, &r.stride, 0, 0, w - 1, h - 1); }},
        {"BinarizeMobile", 1, 10, [&](Result& r) { return BinarizeMobile(hd, px, 7, 0, 0, 0, 3, 1.0f, &r.img, &r.w, &r.h, &r.stride); }},
    };
    for (const Case& c : cases) {
        Result r;
        ASSERT_EQ(c.run(r), 0) << c.name;
        EXPECT_EQ(r.w, 3 * (w - 1) + 1) << c.name;
        EXPECT_EQ(r.h, 3 * (h - 1) + 1) << c.name;
        EXPECT_GE(CountBlack(r.img, r.stride, r.w, r.h), 0) << c.name;  // padding bits clear
        EXPECT_LT(Mismatches(r, 3, c.shift, mask, w, h), glyphs * c.percent / 100) << c.name;
    }
}

TEST(CompositeBinarizers, RefuseOtherDepthsAndScalesBelowOneAndHonourScaleOne) {
    Dib page(40, 30, 8, 200);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 13; ++x) page.Grey(x, y) = 30;
    Result r;
    // Only the header changes and the buffer stays 8-bit, so the call has to refuse on the
    // declared depth.
    page.header.biBitCount = 16;
    EXPECT_EQ(NDG_SPNibFast(&page.header, page.bits.data(), 7, -0.1f, 8, 0, 7, 3, -0.3f, 8, 0, &r.img, &r.w, &r.h,
                            &r.stride, 0, 0, 39, 29),
              1);
    page.header.biBitCount = 8;
    EXPECT_EQ(BlkOtsu_TSubNibFast(&page.header, page.bits.data(), 8, 10, 7, 0, -0.1f, &r.img, &r.w, &r.h, &r.stride,
                                  0, 0, 39, 29),
              1);
    // Since neither refusal hands out a bitmap, the same Result can serve the successful call
    // below without losing one.
    EXPECT_EQ(r.img, nullptr);
    // Scale 1: the output has the region's size and no clean-up runs.
    ASSERT_EQ(Niblack_DeltaG_PostProcess_SubPixel_Fast(&page.header, page.bits.data(), 7, -0.1f, 8.0f, 0.0f, 1, -0.1f,
                                                       &r.img, &r.w, &r.h, &r.stride, 5, 5, 34, 24),
              0);
    // Corners 5..34 and 5..24 give 30 x 20 pixels, and 30 bits fit one 4-byte row.
    EXPECT_EQ(r.w, 30);
    EXPECT_EQ(r.h, 20);
    EXPECT_EQ(r.stride, 4);
    EXPECT_GT(CountBlack(r.img, r.stride, r.w, r.h), 0);
}

TEST(CompositeBinarizers, SpeckRemovalJudgesOnlySpecksOfAtMostTwelvePixelsByTheirOutline) {
    // Two faint specks on paper: 12 pixels (4 x 3) and 13 pixels (4 x 3 and
    // one more); with minEdge above their outline contrast the first goes.
    Dib page(60, 30, 8, 200);
    for (int y = 10; y < 13; ++y)
        for (int x = 10; x < 14; ++x) page.Grey(x, y) = 170;
    for (int y = 10; y < 13; ++y)
        for (int x = 40; x < 44; ++x) page.Grey(x, y) = 170;
    page.Grey(44, 11) = 170;
    // The specks differ from the paper by 200 - 170 = 30. A limit of 0 keeps both; 100 drops the
    // left one but not the right, whose 13 pixels exceed the size limit.
    for (const float minEdge : {0.0f, 100.0f}) {
        Result r;
        ASSERT_EQ(EdgeNib_SPOtsu(&page.header, page.bits.data(), 7, -0.1f, 8.0f, minEdge, 5, 1, 1.0f, &r.img, &r.w,
                                 &r.h, &r.stride, 0, 0, 59, 29),
                  0);
        int left = 0, right = 0;
        // At scale 1 output and page coordinates agree, so column 30 separates the specks at
        // 10..13 and 40..44.
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                if (BinPixel(r.img, r.stride, x, y)) (x < 30 ? left : right)++;
        EXPECT_GT(right, 0) << minEdge;
        if (minEdge == 0.0f)
            EXPECT_GT(left, 0);
        else
            EXPECT_EQ(left, 0);
    }
}

}  // namespace

}  // namespace composite_tests
