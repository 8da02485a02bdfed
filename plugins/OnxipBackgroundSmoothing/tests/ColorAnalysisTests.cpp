// The colour cluster analysis and the smoothing passes on images drawn in
// the test: uniform pages, tints, noisy patches, and the pixel tests of
// the flattening and binarisation passes.
#include "plugins/OnxipBackgroundSmoothing/ColorAnalysis.h"
#include "plugins/OnxipBackgroundSmoothing/ColorSmoothing.h"

#include <gtest/gtest.h>

#include <tuple>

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

// A smoothed histogram with a peak of the given height at each value.
std::vector<int32_t> Peaks(std::initializer_list<std::pair<int32_t, int32_t>> peaks) {
    std::vector<int32_t> h(256, 1);
    for (const auto& [v, n] : peaks) h[static_cast<size_t>(v)] = n;
    return h;
}

// Ranges as (min, max, rpr) for comparing and printing.
std::vector<std::tuple<int32_t, int32_t, int32_t>> Ends(const std::vector<RangeRecord>& ranges) {
    std::vector<std::tuple<int32_t, int32_t, int32_t>> out;
    for (const RangeRecord& r : ranges) out.emplace_back(r.min, r.max, r.rpr);
    return out;
}

// The binarisation path joins ranges whose peaks lie close: within 8 of the
// first range's end (8 less a positive level), in pass 2 only from 20 up; a
// third range nearer to the second takes the second instead; the joined
// range keeps the higher peak, and the walk goes on after a merge.
TEST(ColorAnalysis, NearPeaksMergeOnTheBinarisationPath) {
    const std::vector<int32_t> s = Peaks({{30, 50}, {36, 80}, {60, 40}, {66, 90}, {70, 20}, {100, 10}});
    using R = std::vector<RangeRecord>;
    const struct {
        const char* what;
        R in;
        int32_t level;
        int pass;
        R out;
        int merged;
    } cases[] = {
        {"gap 8 joins, higher peak kept", {{20, 28, 30}, {33, 40, 36}}, 0, 1, {{20, 40, 36}}, 1},
        {"gap 9 stays apart", {{20, 27, 30}, {33, 40, 36}}, 0, 1, {{20, 27, 30}, {33, 40, 36}}, 0},
        {"level 2: limit 6", {{20, 28, 30}, {33, 40, 36}}, 2, 1, {{20, 28, 30}, {33, 40, 36}}, 0},
        {"level 2: gap 6 joins", {{20, 30, 30}, {33, 40, 36}}, 2, 1, {{20, 40, 36}}, 1},
        {"pass 2 below 20 stays", {{10, 28, 30}, {33, 40, 36}}, 0, 2, {{10, 28, 30}, {33, 40, 36}}, 0},
        {"pass 2 from 20 joins", {{20, 28, 30}, {33, 40, 36}}, 0, 2, {{20, 40, 36}}, 1},
        {"a nearer third takes the second", {{50, 58, 60}, {61, 64, 66}, {67, 80, 70}}, 0, 1,
         {{50, 58, 60}, {61, 80, 66}}, 1},
        {"a farther third leaves it", {{50, 58, 60}, {61, 64, 66}, {90, 110, 100}}, 0, 1,
         {{50, 64, 66}, {90, 110, 100}}, 1},
        {"the walk goes on after a merge", {{20, 28, 30}, {33, 40, 36}, {44, 55, 46}}, 0, 1,
         {{20, 40, 36}, {44, 55, 46}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        R r = c.in;
        EXPECT_EQ(MergeNearPeaks(r, s.data(), c.level, c.pass), c.merged);
        EXPECT_EQ(Ends(r), Ends(c.out));
    }
}

// Overlapping neighbours meet one past the last lowest value between the
// first peak and the second; apart ones are left alone, and a lowest point
// on the second range's end is taken as it is.
TEST(ColorAnalysis, ClusterBordersMeetAtTheValley) {
    std::vector<int32_t> s(256, 50);
    s[40] = 5;
    s[44] = 5;  // the last of two equal lows
    using R = std::vector<RangeRecord>;
    const struct {
        const char* what;
        R in, out;
    } cases[] = {
        {"overlap", {{10, 50, 30}, {35, 70, 60}}, {{10, 44, 30}, {45, 70, 60}}},
        {"apart", {{10, 34, 30}, {35, 70, 60}}, {{10, 34, 30}, {35, 70, 60}}},
        {"low on the second end", {{10, 50, 30}, {35, 44, 60}}, {{10, 43, 30}, {44, 44, 60}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        R r = c.in;
        SetClusterBorders(r, s.data());
        EXPECT_EQ(Ends(r), Ends(c.out));
    }
}

// Two tints by their B peaks, on a page: the binarisation path joins peaks
// 12 and 16 apart (near peaks) where the normal path keeps them apart, but
// not 20 apart; a positive level widens the normal path's ranges until
// overlapping ones (first peak at 64 or above) merge, while the binarisation
// path's B stage only narrows its near-peak limit.
TEST(ColorAnalysis, TheBinarisationPathJoinsNearPeaksAndALevelWidens) {
    const struct {
        int32_t second, level;
        bool binarization;
        size_t clusters;
    } cases[] = {
        {162, 0, false, 2}, {162, 0, true, 1}, {166, 0, true, 1}, {170, 0, true, 2},
        {162, 2, false, 1}, {170, 2, false, 1}, {175, 2, false, 2}, {170, 2, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.second << " level " << c.level << (c.binarization ? " bin" : ""));
        Image img(400, 400, 230, 230, 150);
        img.Fill(0, 200, 400, 200, 230, 230, static_cast<uint8_t>(c.second));
        int32_t main = -1, rc = -1;
        const auto clusters = Analyse(img, c.level, &main, &rc, c.binarization);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(clusters.size(), c.clusters);
        // Every sample is in a cluster: the boxes hold both tints.
        EXPECT_EQ(clusters.front().bMin, 150);
        EXPECT_EQ(clusters.back().bMax, c.second);
        int32_t elements = 0;
        for (const ColorCluster& k : clusters) elements += k.elements;
        EXPECT_EQ(elements, 50 * 50);
    }
}

// The separation table at each sensitivity branch (b = 25 above 50, s / 2
// up to 50, 0, s / 8 down to -50, -6.25 below) with the darkest minimum at
// 64 or below, and the constant form above 64 (with a low top luma, where
// the table ends at or below 128); the clusters' flags follow the table.
TEST(ColorSmoothing, SeparationTableAtEverySensitivity) {
    const struct {
        int32_t sensitivity;
        int32_t yMin;  // of the two clusters
        int32_t ytop, s0, s128, stop, at64, at160;
        int32_t flags[2];
    } cases[] = {
        {60, 40, 202, 39, 122, 10, 80, 73, {1, 1}},
        {30, 40, 193, 37, 112, 12, 74, 62, {0, 1}},
        {0, 40, 180, 33, 97, 15, 65, 46, {0, 0}},
        {-40, 40, 175, 32, 92, 16, 62, 40, {0, 0}},
        {-60, 40, 174, 31, 90, 16, 60, 38, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sensitivity);
        std::vector<ColorCluster> clusters = {Cluster(200, 200, 200, 190, 210), Cluster(100, 100, 100, 90, 110)};
        clusters[0].yRpr = 200, clusters[0].sRpr = 5, clusters[0].yMin = c.yMin;
        clusters[1].yRpr = 100, clusters[1].sRpr = 90, clusters[1].yMin = 90;
        int32_t table[256];
        ASSERT_EQ(BuildSeparationLUT(clusters, table, c.sensitivity), 0);
        EXPECT_EQ(table[0], c.s0);
        EXPECT_EQ(table[64], c.at64);
        EXPECT_EQ(table[128], c.s128);
        EXPECT_EQ(table[160], c.at160);
        EXPECT_EQ(table[c.ytop], c.stop);
        EXPECT_EQ(table[c.ytop + 1], 0);
        EXPECT_EQ(clusters[0].flg, c.flags[0]);
        EXPECT_EQ(clusters[1].flg, c.flags[1]);
    }
    // Darkest minimum above 64, brightest representative 120 (base 110).
    for (const auto& [sensitivity, ytop, s0, at64, atTop] :
         {std::tuple{0, 110, 38, 70, 93}, std::tuple{60, 123, 44, 85, 123}}) {
        SCOPED_TRACE(sensitivity);
        std::vector<ColorCluster> clusters = {Cluster(120, 120, 120, 110, 130), Cluster(90, 90, 90, 80, 100)};
        clusters[0].yRpr = 120, clusters[0].yMin = 100;
        clusters[1].yRpr = 90, clusters[1].yMin = 120;
        int32_t table[256];
        ASSERT_EQ(BuildSeparationLUT(clusters, table, sensitivity), 0);
        EXPECT_EQ(table[0], s0);
        EXPECT_EQ(table[64], at64);
        EXPECT_EQ(table[ytop], atTop);
        EXPECT_EQ(table[ytop + 1], 0);
        EXPECT_EQ(table[128], 0);
    }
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
