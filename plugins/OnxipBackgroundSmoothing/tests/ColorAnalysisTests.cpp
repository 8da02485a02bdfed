// The colour cluster analysis and the smoothing passes on images drawn in
// the test: uniform pages, tints, noisy patches, and the pixel tests of
// the flattening and binarisation passes.
#include "plugins/OnxipBackgroundSmoothing/ColorAnalysis.h"
#include "plugins/OnxipBackgroundSmoothing/ColorSmoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using namespace bg_smoothing;

// A 24-bit test image with rows padded to a multiple of 4 bytes.
struct Image {
    int32_t w, h, step;
    std::vector<uint8_t> px;
    Image(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b)
        : w(width), h(height), step((3 * width + 3) / 4 * 4), px(static_cast<size_t>(step) * height, 0) {
        Fill(0, 0, w, h, r, g, b);
    }
    uint8_t* At(int32_t x, int32_t y) { return px.data() + static_cast<size_t>(y) * step + 3 * x; }
    void Fill(int32_t x0, int32_t y0, int32_t fw, int32_t fh, uint8_t r, uint8_t g, uint8_t b, int32_t noise = 0) {
        uint32_t seed = 12345u + static_cast<uint32_t>(x0 * 31 + y0);
        for (int32_t y = y0; y < y0 + fh && y < h; ++y)
            for (int32_t x = x0; x < x0 + fw && x < w; ++x) {
                const uint8_t base[3] = {r, g, b};
                for (int c = 0; c < 3; ++c) {
                    seed = seed * 1664525u + 1013904223u;
                    const int32_t d = noise ? static_cast<int32_t>((seed >> 24) % (2 * noise + 1)) - noise : 0;
                    At(x, y)[c] = static_cast<uint8_t>(std::clamp(base[c] + d, 0, 255));
                }
            }
    }
    RgbImage View(int32_t dpi = 300) const { return {px.data(), step, w, h, dpi}; }
};

std::vector<ColorCluster> Analyse(const Image& img, int32_t level, int32_t* main, int32_t* rc, bool bin = false) {
    std::vector<ColorCluster> clusters;
    *rc = ColorAnalysis(img.View(), main, level, bin, &clusters);
    return clusters;
}

// A uniform page: one cluster, its box and representative the page's
// colour, the main one; a negative level leaves it alone, unless it is dark
// (all maxima 95 or below), which it narrows to c - 1 .. c + 1.
TEST(ColorAnalysis, UniformPageIsOneCluster) {
    for (const bool bin : {false, true}) {
        SCOPED_TRACE(bin);
        int32_t main = -1, rc = -1;
        const auto clusters = Analyse(Image(400, 300, 120, 180, 90), 0, &main, &rc, bin);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(clusters.size(), 1u);
        EXPECT_EQ(main, 0);
        const ColorCluster& c = clusters[0];
        EXPECT_EQ(c.rMin, 120);
        EXPECT_EQ(c.rMax, 120);
        EXPECT_EQ(c.gRpr, 180);
        EXPECT_EQ(c.bMin, 90);
        EXPECT_EQ(c.bMax, 90);
        EXPECT_EQ(c.elements, 50 * 38);  // every 8th pixel both ways, from the bottom row
        EXPECT_EQ(c.yRpr, static_cast<int32_t>(0.587 * 180 + 0.299 * 120 + 0.114 * 90));
        EXPECT_EQ(c.sRpr, 90);
        EXPECT_EQ(c.flg, -1);
    }
    int32_t main = -1, rc = -1;
    auto light = Analyse(Image(200, 200, 200, 210, 220), -3, &main, &rc);
    ASSERT_EQ(light.size(), 1u);
    EXPECT_EQ(light[0].gMin, 210);
    EXPECT_EQ(light[0].gMax, 210);
    auto dark = Analyse(Image(200, 200, 40, 50, 60), -3, &main, &rc);
    ASSERT_EQ(dark.size(), 1u);
    EXPECT_EQ(dark[0].rMin, 39);
    EXPECT_EQ(dark[0].rMax, 41);
    EXPECT_EQ(dark[0].bMin, 59);
    EXPECT_EQ(dark[0].bMax, 61);
}

// A flat histogram marks no peak: every B value equally often gives no
// cluster.
TEST(ColorAnalysis, FlatHistogramGivesNoCluster) {
    Image img(256 * 8, 64, 0, 0, 0);
    for (int32_t x = 0; x < img.w; ++x)
        for (int32_t y = 0; y < img.h; ++y) img.At(x, y)[2] = static_cast<uint8_t>(x / 8);
    int32_t main = -1, rc = -1;
    EXPECT_TRUE(Analyse(img, 0, &main, &rc).empty());
    EXPECT_EQ(rc, kNoCluster);
    int32_t s[256], h[256] = {};
    SmoothHistogram(h, s);
    bool marked[256];
    MarkHistogramPeaks(s, marked);
    for (bool m : marked) EXPECT_FALSE(m);
}

// Two tints whose B peaks lie 5 apart (min at least 32) are one cluster; a
// tint 40 apart is a cluster of its own. The main cluster is the larger.
TEST(ColorAnalysis, CloseTintsMergeDistantOnesStayApart) {
    Image img(400, 400, 230, 230, 150);
    img.Fill(0, 200, 400, 100, 230, 230, 155);
    img.Fill(0, 300, 400, 100, 230, 230, 195);
    int32_t main = -1, rc = -1;
    const auto clusters = Analyse(img, 0, &main, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(clusters.size(), 2u);
    const ColorCluster& both = clusters[static_cast<size_t>(main)];
    EXPECT_EQ(both.bMin, 150);
    EXPECT_EQ(both.bMax, 155);
    EXPECT_EQ(clusters[static_cast<size_t>(1 - main)].bRpr, 195);
}

// Level -3 narrows a noisy patch's box by 15 in each channel (down to
// rpr - 1 .. rpr + 1) and leaves the light main colour as it is.
TEST(ColorAnalysis, NegativeLevelNarrowsAllButTheMainColour) {
    Image img(480, 480, 245, 240, 225);
    img.Fill(100, 100, 200, 200, 200, 80, 80, 8);
    int32_t main = -1, rc = -1;
    const auto wide = Analyse(img, 0, &main, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(wide.size(), 2u);
    const ColorCluster& patch0 = wide[static_cast<size_t>(1 - main)];
    EXPECT_GT(patch0.rMax - patch0.rMin, 10);
    const auto narrow = Analyse(img, -3, &main, &rc);
    ASSERT_EQ(narrow.size(), 2u);
    const ColorCluster& patch = narrow[static_cast<size_t>(1 - main)];
    EXPECT_EQ(patch.rMin, patch.rRpr - 1);
    EXPECT_EQ(patch.rMax, patch.rRpr + 1);
    EXPECT_EQ(patch.gMax, patch.gRpr + 1);
    EXPECT_EQ(narrow[static_cast<size_t>(main)].rMin, 245);
}

ColorCluster Cluster(int32_t r, int32_t g, int32_t b, int32_t lo, int32_t hi) {
    ColorCluster c{};
    c.rRpr = r, c.gRpr = g, c.bRpr = b;
    c.rMin = c.gMin = c.bMin = lo;
    c.rMax = c.gMax = c.bMax = hi;
    c.elements = 10;
    c.flg = -1;
    return c;
}

// The flattening pixel tests: a pixel whose neighbour leaves the box is
// copied; light grey takes the representative (228, 229, 231) (gaps of 8
// or less ignored); a reddish pixel in the box of a greenish cluster fails
// the channel order and is copied; with the main colour turned white its
// pixels become white.
TEST(ColorSmoothing, FlatteningPixelTests) {
    Image img(6, 6, 230, 230, 230);
    img.Fill(5, 0, 1, 6, 0, 0, 0);          // a stroke along the right edge
    img.Fill(0, 4, 3, 2, 200, 150, 150);    // reddish, bottom left
    const std::vector<ColorCluster> clusters = {Cluster(228, 229, 231, 220, 240), Cluster(150, 200, 150, 140, 210)};
    Image out(6, 6, 1, 2, 3);
    SmoothToRepresentative(img.View(), clusters, {out.px.data(), out.step});
    const auto rgb = [&out](int32_t x, int32_t y) {
        const uint8_t* p = out.At(x, y);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(rgb(1, 1), (std::vector<int>{228, 229, 231}));
    EXPECT_EQ(rgb(4, 1), (std::vector<int>{230, 230, 230}));  // next to the stroke
    EXPECT_EQ(rgb(5, 1), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rgb(0, 5), (std::vector<int>{200, 150, 150}));  // wrong channel order
    EXPECT_TRUE(MatchesChannelOrder(img.At(1, 1), clusters[0]));
    EXPECT_FALSE(MatchesChannelOrder(img.At(0, 5), clusters[1]));

    SmoothMainToWhite(img.View(), {out.px.data(), out.step}, clusters, 0);
    EXPECT_EQ(rgb(1, 1), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(4, 1), (std::vector<int>{230, 230, 230}));
    Image green(5, 5, 152, 198, 151);
    SmoothMainToWhite(green.View(), {out.px.data(), out.step}, clusters, 0);
    EXPECT_EQ(rgb(2, 2), (std::vector<int>{150, 200, 150}));
}

// The binarisation pass with a single cluster classes every pixel by the
// pixel rule; the two-pixel border is always the source; a colourful area
// away from neutral pixels is smoothed, dark neutral text and the pixels
// within two of it stay sharp.
TEST(ColorSmoothing, BinarizationKeepsNeutralSharp) {
    Image img(40, 40, 250, 60, 60);
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x)
            if ((x + y) % 2) img.At(x, y)[1] = 90;  // a fine colourful texture
    img.Fill(30, 0, 10, 40, 255, 255, 255);      // neutral white band on the right
    img.Fill(34, 10, 2, 20, 0, 0, 0);            // black text in it
    std::vector<ColorCluster> one = {Cluster(250, 75, 60, 0, 255)};
    int32_t table[256];
    BuildSeparationLUT(one, table, 0);
    EXPECT_EQ(table[255], 0);  // above the top luma nothing is neutral
    EXPECT_GT(table[0], 0);
    Image out(40, 40, 1, 2, 3);
    ASSERT_EQ(SmoothForBinarization(img.View(), one, {out.px.data(), out.step}, table), 0);
    for (int32_t i = 0; i < 40; ++i)
        for (const auto& [x, y] : {std::pair{i, 0}, std::pair{i, 39}, std::pair{0, i}, std::pair{39, i}, std::pair{1, i}})
            ASSERT_EQ(std::memcmp(out.At(x, y), img.At(x, y), 3), 0) << x << "," << y;
    // The texture is smoothed to its mean; the text and its surround stay.
    EXPECT_NEAR(out.At(10, 10)[1], 75, 2);
    EXPECT_EQ(out.At(34, 15)[0], 0);
    EXPECT_EQ(out.At(32, 15)[0], 255);
    EXPECT_EQ(std::memcmp(out.At(37, 20), img.At(37, 20), 3), 0);  // within two pixels of the text
    // Paper brighter than the table's top counts as colourful: smoothed
    // where it meets the red texture.
    EXPECT_LT(out.At(30, 35)[1], 250);
}

}  // namespace
