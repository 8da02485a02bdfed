// The colour decisions of the dropout modes: hue windows of key colours
// (also across 0 degrees) and the saturation weights of mode 7, through
// the plug-in's own cache.
#include "plugins/OnxipDropoutColor/DropoutColor.h"
#include "plugins/OnxipDropoutColor/DropoutKernels.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace dropout;

KeyColorRecord OneKey(uint8_t r, uint8_t g, uint8_t b, uint8_t halfWidth, uint8_t neutral = 0) {
    KeyColorRecord record{};
    record.size = sizeof record;
    record.keys[0] = {0, r, g, b, neutral, halfWidth};
    return record;
}

// The grey of one pixel through a key record.
uint8_t KeyGrey(const KeyColorRecord& record, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t table[kKeyTableSize];
    BuildKeyColorTable(record, table);
    return KeyColorPixel(r, g, b, table);
}

TEST(KeyColorDropout, HueConversions) {
    const struct { int32_t r, g, b, s, h, v; } cases[] = {
        {255, 0, 0, 255, 0, 255}, {0, 255, 0, 255, 120, 255}, {0, 0, 255, 255, 240, 255},
        {255, 0, 43, 255, 349, 255}, {100, 100, 100, 0, 0, 100}, {0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Hsv hsv = RgbToHsv(c.r, c.g, c.b);
        EXPECT_EQ(hsv.saturation, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(hsv.hue, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(hsv.value, c.v);
    }
    int32_t r, g, b;
    YCbCrToRgb(255, 128, 128, &r, &g, &b);  // limited to a byte
    EXPECT_EQ(r, 255);
    YCbCrToRgb(0, 128, 128, &r, &g, &b);
    EXPECT_EQ(g, 0);
}

// Key 1 pure red with a half-width of 20: red becomes 254, black and white
// keep their luma, green and blue stay.
TEST(KeyColorDropout, PureRedKey) {
    const KeyColorRecord red = OneKey(255, 0, 0, 20);
    EXPECT_EQ(KeyGrey(red, 255, 0, 0), 254);
    EXPECT_EQ(KeyGrey(red, 0, 0, 0), 0);
    EXPECT_EQ(KeyGrey(red, 255, 255, 255), 255);
    EXPECT_EQ(KeyGrey(red, 0, 160, 0), (150 * 160) >> 8);
    EXPECT_EQ(KeyGrey(red, 0, 0, 200), (29 * 200) >> 8);
}

// A window through 0 degrees (hue 350, half-width 20) drops 330..360 and
// 0..10, not 300 or 30.
TEST(KeyColorDropout, WindowWrapsThroughZero) {
    const KeyColorRecord key = OneKey(255, 0, 43, 20);  // hue 349
    const struct { uint8_t r, g, b; bool dropped; } cases[] = {
        {255, 0, 110, true},   // about 334 degrees
        {255, 0, 0, true},     // 0
        {255, 30, 0, true},    // about 7
        {255, 0, 255, false},  // 300
        {255, 128, 0, false},  // 30
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyGrey(key, c.r, c.g, c.b) == 254, c.dropped) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

// Keys 2 and 3 add their windows only when enabled; the neutral zone keeps
// near-grey cells.
TEST(KeyColorDropout, FurtherKeysAndNeutralZone) {
    KeyColorRecord record = OneKey(255, 0, 0, 15);
    record.keys[1] = {0, 0, 0, 255, 0, 15};
    EXPECT_NE(KeyGrey(record, 0, 0, 255), 254);
    record.keys[1].enable = 1;
    EXPECT_EQ(KeyGrey(record, 0, 0, 255), 254);
    EXPECT_EQ(KeyGrey(record, 255, 0, 0), 254);
    // A greyish red (cells within Cb, Cr 112..144) is kept only with the flag.
    EXPECT_EQ(KeyGrey(OneKey(255, 0, 0, 40), 150, 128, 128), 254);
    EXPECT_NE(KeyGrey(OneKey(255, 0, 0, 40, 1), 150, 128, 128), 254);
}

Plane PlaneOf(std::vector<uint8_t>& pixels, int32_t width, int32_t channels) {
    return {pixels.data(), width * channels, width, 1};
}

// Mode 7: light saturated ink turns white, black and grey keep their luma,
// dark saturated ink keeps its luma; a higher level drops more.
TEST(SaturatedDropout, LightSaturatedInkDropsNeutralStays) {
    ASSERT_EQ(CreateUnitLock(), 0);
    std::vector<uint8_t> colour = {250, 60, 60, 0, 0, 0, 128, 128, 128, 255, 255, 255, 50, 0, 0, 100, 100, 160};
    std::vector<uint8_t> grey(6);
    const Plane src = PlaneOf(colour, 6, 3), dst = PlaneOf(grey, 6, 1);
    ASSERT_EQ(DropoutSaturatedColor(50, src, dst), 0);
    EXPECT_EQ(grey[0], 250);  // light red: its brightest channel
    EXPECT_EQ(grey[1], 0);
    EXPECT_EQ(grey[2], 128);
    EXPECT_EQ(grey[3], 255);
    EXPECT_EQ(grey[4], (77 * 50) >> 8);  // dark red keeps its luma
    const uint8_t paleBlueAt50 = grey[5];
    ASSERT_EQ(DropoutSaturatedColor(100, src, dst), 0);
    EXPECT_GT(grey[5], paleBlueAt50);
    // Back to level 50 from the cache: the same result; seventeen levels in
    // turn replace the least recently used table and still convert alike.
    for (int32_t level = 0; level <= 100; level += 6) ASSERT_EQ(DropoutSaturatedColor(level, src, dst), 0);
    ASSERT_EQ(DropoutSaturatedColor(50, src, dst), 0);
    EXPECT_EQ(grey[5], paleBlueAt50);
    ReleasePluginState();
}

TEST(SaturatedDropout, LevelsGiveDifferentTables) {
    auto low = std::make_unique<SaturationTable>(), high = std::make_unique<SaturationTable>();
    SaturationTableForLevel(low.get(), 0);
    SaturationTableForLevel(high.get(), 100);
    int differ = 0;
    for (int32_t i = 0; i < kSaturationWeights; ++i) differ += low->weight[i] != high->weight[i];
    EXPECT_GT(differ, 1000);
    // Grey (saturation 0) uses the upper end points: dark values weigh 0.
    EXPECT_EQ(low->weight[0 * 256 + 10], 0);
    EXPECT_EQ(high->weight[255 * 256 + 255], 255);
}

}  // namespace
