// The engine's colour space and distance rule, and the snapping of nearly
// black or white document colours to pure black and white.
#include <gtest/gtest.h>

#include <cmath>

#include "ocr/RecognizeDocument/ColorDistance.h"
#include "ocr/RecognizeDocument/ColorSnap.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

TEST(ColorDistance, ColourSpaceCorners) {
    struct Case {
        uint8_t r, g, b;
        float hue, chroma, luma;
    } const cases[] = {
        {0, 0, 0, 0.0f, 0.0f, 0.0f},         {255, 255, 255, 0.0f, 0.0f, 1.0f},
        {0, 0, 255, -1, 1.0f, 0.114f},    // pure blue reaches chroma 1
        {255, 255, 0, -1, 1.0f, 0.886f},  // and so does pure yellow
        {128, 128, 128, -1, 0.0f, 0.50196f},
    };
    for (const Case& c : cases) {
        const ColorHcl h = color_hcl_from_rgb(c.r, c.g, c.b);
        EXPECT_NEAR(h.chroma, c.chroma, 2e-4) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(h.luma, c.luma, 2e-4);
        if (c.hue >= 0) { EXPECT_EQ(h.hue, c.hue); }
        EXPECT_GE(h.hue, 0.0f);
        EXPECT_LE(h.hue, 360.0f);
    }
    // Pure black and white are exact.
    EXPECT_EQ(color_hcl_from_rgb(0, 0, 0).luma, 0.0f);
    EXPECT_EQ(color_hcl_from_rgb(255, 255, 255).luma, 1.0f);
}

TEST(ColorDistance, ChromaWeightAroundTheFloor) {
    EXPECT_NEAR(chroma_weight(0, 0.01f, 0.5f), 0.5f, 1e-3);  // at the floor of mid lumas
    EXPECT_NEAR(chroma_weight(0, 0.0f, 0.5f), 0.0f, 1e-3);
    EXPECT_GT(chroma_weight(0, 0.6f, 0.5f), 0.99f);
    // The dark range: floor 0.25 - 1.5625 L, continuous with 0.01 at 0.1536.
    EXPECT_NEAR(chroma_weight(0, 0.25f - 1.5625f * 0.05f, 0.05f), 0.5f, 1e-3);
    EXPECT_NEAR(chroma_weight(0, 1.0f, 0.01f), 0.5f, 1e-3);  // near black the floor is 1
}

TEST(ColorDistance, NearnessByKindsAndModes) {
    const ColorHcl black = color_hcl_from_rgb(0, 0, 0), white = color_hcl_from_rgb(255, 255, 255);
    float d = 0;
    // Mode 128 never reports near, whatever the distance.
    EXPECT_EQ(color_distance(black, 1, black, 1, 128, &d), 0);
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(color_distance(black, 1, white, 1, 128, &d), 0);
    EXPECT_NEAR(d, 1.0f, 1e-6);
    // Two dark colours of very different hue (kind 1): compared on corrected
    // chromas, so they are near; as kind 4 on raw chromas they are not.
    const ColorHcl dark_red = color_hcl_from_rgb(30, 5, 5), dark_blue = color_hcl_from_rgb(5, 5, 30);
    EXPECT_EQ(color_distance(dark_red, 1, dark_blue, 1, 0, &d), 1);
    // Near only strictly below 1.25 x threshold (kind 4: 0.3).
    const float bound = 1.25f * color_threshold(4);
    ColorHcl a{0, 0, 0, 0.0f, 0.0f, 0.2f}, b = a;
    b.luma = a.luma + bound;
    const int at_bound = color_distance(a, 4, b, 4, 0, &d);
    EXPECT_EQ(at_bound, bound > d ? 1 : 0);
    b.luma = a.luma + bound * 0.99f;
    EXPECT_EQ(color_distance(a, 4, b, 4, 0, &d), 1);
    b.luma = a.luma + bound * 1.01f;
    EXPECT_EQ(color_distance(a, 4, b, 4, 0, &d), 0);
    // Mixed kinds 2 and 3 use class 5 (0.15); other mixes the default.
    b.luma = a.luma + 0.18f;
    EXPECT_EQ(color_distance(a, 2, b, 3, 0, &d), 1);  // 0.18 < 0.1875
    EXPECT_EQ(color_distance(a, 2, b, 6, 0, &d), 1);  // default 0.162: 0.18 < 0.2025
    b.luma = a.luma + 0.19f;
    EXPECT_EQ(color_distance(a, 2, b, 3, 0, &d), 0);
    // Against white and black (mode 131) the lumas count a third.
    const ColorHcl light = color_hcl_from_rgb(230, 230, 230);
    EXPECT_EQ(color_distance(light, 3, white, 129, 131, &d), 1);
    EXPECT_NEAR(d, (1.0f - light.luma) / 3, 1e-5);
    EXPECT_EQ(color_distance(light, 131, white, 129, 131, &d), 0);  // class 131 (0.02), lumas whole
}

TEST(ColorDistance, SnapsToBlackOrWhite) {
    struct Case {
        uint8_t r, g, b;
        int kind;
        int snapped;
        uint8_t grey;
    } const cases[] = {
        {20, 20, 20, 3, 1, 0},      {235, 235, 235, 3, 1, 255}, {200, 30, 30, 3, 0, 0},   {250, 250, 250, 131, 1, 255},
        {235, 235, 235, 131, 0, 0}, {40, 40, 40, 2, 1, 0},      {128, 128, 128, 3, 0, 0},
    };
    for (const Case& c : cases) {
        ColorEntry e{c.r, c.g, c.b, 0, {0, 0, 0}, 1.0f};
        uint8_t grey = 77;
        EXPECT_EQ(snap_to_black_or_white(&e, c.kind, &grey), c.snapped) << int(c.r) << " kind " << c.kind;
        EXPECT_EQ(grey, c.snapped ? c.grey : 77);
        EXPECT_NEAR(e.values[2], color_hcl_from_rgb(c.r, c.g, c.b).luma, 1e-6);  // stored
    }
}

TEST(ColorDistance, SnappingANodeReplacesItsColours) {
    ColorPalette palette{};
    ASSERT_EQ(color_palette_init(&palette, 0, 0, nullptr), 1);
    ColorEntry near_black{15, 15, 18, 0, {0, 0, 0}, 1.0f}, red{200, 20, 20, 0, {0, 0, 0}, 1.0f};
    ColorEntry paper{252, 252, 250, 0, {0, 0, 0}, 1.0f};
    DocChar chars[3] = {};
    chars[0].box = {10, 10, 20, 20};
    chars[0].text_color.color = &near_black;
    chars[1].box = {30, 10, 40, 20};
    chars[1].text_color.color = &red;
    chars[2].text_color.color = &near_black;  // an empty box is passed over
    DocChar* line_chars[3] = {&chars[0], &chars[1], &chars[2]};
    DocLine line{};
    line.chars = line_chars;
    line.char_count = 3;
    DocLine* lines[1] = {&line};
    DocBlock block{};
    block.kind = kDocBlockText;
    block.lines = lines;
    block.line_count = 1;
    DocBlock* blocks[1] = {&block};
    DocNode node{};
    node.blocks = blocks;
    node.block_count = 1;
    node.background_color.color = &paper;
    ASSERT_EQ(snap_node_colors(&node, &palette), 0);
    ASSERT_NE(chars[0].text_color.color, &near_black);
    EXPECT_EQ(chars[0].text_color.color->red, 0);
    EXPECT_EQ(chars[1].text_color.color, &red);
    EXPECT_EQ(chars[2].text_color.color, &near_black);
    ASSERT_NE(node.background_color.color, &paper);
    EXPECT_EQ(node.background_color.color->green, 255);
    color_palette_free(&palette);
}

}  // namespace
