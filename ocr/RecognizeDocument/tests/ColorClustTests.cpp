// Colour clustering: the clusterer's distance, merge order and stopping
// rules, and a pass over a document's characters and table lines.
#include <gtest/gtest.h>

#include <vector>

#include "ocr/RecognizeDocument/ColorClust.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"

namespace {

TEST(ColorClust, DistanceWrapsTheHue) {
    const float a[3] = {5, 0.5f, 0.5f}, b[3] = {355, 0.5f, 0.5f}, c[3] = {90, 0.6f, 0.3f};
    EXPECT_EQ(clust_distance(a, b, 3), 55);   // 1000 x 10 / 180
    EXPECT_EQ(clust_distance(a, c, 3), 772);  // 472.2 + 100 + 200, truncated
}

TEST(ColorClust, MergeOrderAndStoppingRules) {
    // One-dimensional features (hue only, distance 1000 x d / 180): samples
    // at 0, 18, 36 and 90 degrees; 0-18 and 18-36 are both 100 apart.
    const float f[4] = {0, 18, 36, 90};
    SampleCluster* c = nullptr;
    int n = 0;
    // Threshold 100: a pair at exactly the threshold is not merged.
    ASSERT_EQ(clust_merge_until_distance(4, f, 1, &n, &c, 100), 0);
    EXPECT_EQ(n, 4);
    clust_free(c, n);
    // Threshold 101: the tie goes to (0, 1) first; then 0+1 (mean 9) is 150
    // from 36: no more merging.
    ASSERT_EQ(clust_merge_until_distance(4, f, 1, &n, &c, 101), 0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(c[0].id, 0);
    EXPECT_EQ(c[0].count, 2);
    EXPECT_EQ(c[0].members[1], 1);
    EXPECT_FLOAT_EQ(c[0].mean[0], 9.0f);
    EXPECT_EQ(c[1].id, 2);
    clust_free(c, n);
    // The count rule stops at two clusters: 36 joins 0+1 (150) before 90
    // (300 from 36).
    ASSERT_EQ(clust_merge_until_count(4, f, 1, 2, &c), 0);
    EXPECT_EQ(c[0].count, 3);
    EXPECT_EQ(c[1].id, 3);
    clust_free(c, 2);
    // The hue mean goes round the circle from the first member.
    const float w[2] = {350, 10};
    ASSERT_EQ(clust_merge_until_count(2, w, 1, 1, &c), 0);
    EXPECT_FLOAT_EQ(c[0].mean[0], 360.0f);
    clust_free(c, 1);
    EXPECT_EQ(dominant_use_kind(3, 3, 3), kUseBackground);
    EXPECT_EQ(dominant_use_kind(3, 3, 2), kUseLine);
    EXPECT_EQ(dominant_use_kind(4, 3, 2), kUseChar);
}

// A node with one text block of characters of the given colours and boxes.
struct ClustPage {
    std::vector<ColorEntry> colors;
    std::vector<DocChar> chars;
    std::vector<DocChar*> char_ptrs;
    DocLine line{};
    DocLine* lines[1] = {&line};
    DocBlock block{};
    DocBlock* blocks[1] = {&block};
    DocNode node{};
    explicit ClustPage(const std::vector<ColorEntry>& c) : colors(c), chars(c.size()) {
        for (size_t i = 0; i < c.size(); ++i) {
            chars[i].box = {static_cast<uint16_t>(10 + 30 * i), 10, static_cast<uint16_t>(30 + 30 * i), 40};
            chars[i].text_color.color = &colors[i];
            chars[i].text_color.valid = 1;
            char_ptrs.push_back(&chars[i]);
        }
        line.chars = char_ptrs.data();
        line.char_count = static_cast<uint32_t>(chars.size());
        block.kind = kDocBlockText;
        block.lines = lines;
        block.line_count = 1;
        node.blocks = blocks;
        node.block_count = 1;
    }
};

ColorEntry Rgb(uint8_t r, uint8_t g, uint8_t b) { return ColorEntry{r, g, b, 0, {0, 0, 0}, 1.0f}; }

TEST(ColorClust, CharacterColoursMergeIntoFewer) {
    ColorPalette palette{};
    ASSERT_EQ(color_palette_init(&palette, 0, 0, nullptr), 1);
    // Two near reds (the second char twice as wide), a blue, and two that
    // take no part: an empty box and an invalid reference.
    ClustPage p({Rgb(200, 0, 0), Rgb(206, 0, 0), Rgb(0, 0, 200), Rgb(201, 0, 0), Rgb(202, 0, 0)});
    p.chars[1].box.x2 = static_cast<uint16_t>(p.chars[1].box.x1 + 41);
    p.chars[3].box = {0, 0, 0, 0};
    p.chars[4].text_color.valid = 0;
    ASSERT_EQ(cluster_target_colors(&p.node, 8, kTargetChars, 0, -1, &palette), 0);
    const ColorEntry* r0 = p.chars[0].text_color.color;
    const ColorEntry* r1 = p.chars[1].text_color.color;
    EXPECT_EQ(r0, r1);        // one palette colour
    EXPECT_EQ(r0->red, 204);  // weighted by area: (200 x 21 + 206 x 42) / 63 = 204
    // The blue is alone: its own exact colour (a palette cluster of it).
    EXPECT_EQ(p.chars[2].text_color.color->blue, 200);
    EXPECT_EQ(p.chars[2].text_color.color->red, 0);
    EXPECT_EQ(p.chars[3].text_color.color, &p.colors[3]);
    EXPECT_EQ(p.chars[4].text_color.color, &p.colors[4]);
    // One distinct colour is nothing to do.
    ClustPage q({Rgb(10, 20, 30), Rgb(10, 20, 30)});
    ASSERT_EQ(cluster_target_colors(&q.node, 4, kTargetChars, 0, -1, &palette), 0);
    EXPECT_EQ(q.chars[0].text_color.color, &q.colors[0]);
    // Backgrounds only: the characters are not touched.
    const ColorEntry* before = p.chars[2].text_color.color;
    ASSERT_EQ(cluster_target_colors(&p.node, 8, kTargetBackgrounds, 0, -1, &palette), 0);
    EXPECT_EQ(p.chars[2].text_color.color, before);
    color_palette_free(&palette);
}

TEST(ColorClust, PaletteReducedToACount) {
    // Three used palette colours, two of them near: reduced to two, the near
    // pair shares the plain average.
    ColorPalette palette{};
    ASSERT_EQ(color_palette_init(&palette, 0, 0, nullptr), 1);
    ClustPage p({Rgb(200, 0, 0), Rgb(210, 0, 0), Rgb(0, 0, 200)});
    for (DocChar& c : p.chars)
        ASSERT_EQ(color_clusters_add_rgb(&palette, reinterpret_cast<ColorSlot*>(&c.text_color), c.text_color.color->red,
                                         c.text_color.color->green, c.text_color.color->blue),
                  1);
    ASSERT_EQ(reduce_palette_to_count(&p.node, 3, 2, &palette), 0);
    EXPECT_EQ(p.chars[0].text_color.color, p.chars[1].text_color.color);
    EXPECT_EQ(p.chars[0].text_color.color->red, 205);
    EXPECT_EQ(p.chars[2].text_color.color->blue, 200);
    color_palette_free(&palette);
}

}  // namespace
