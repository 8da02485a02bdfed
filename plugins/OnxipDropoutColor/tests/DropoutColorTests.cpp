// The Dropout-Color unit in the real pipeline core: drawn forms of black
// text over coloured lines come back as grey images in which the chosen ink
// vanishes and the text stays dark.
#include "plugins/OnxipDetectColor/judge/tests/DrawnPage.h"
#include "plugins/tests/support/PluginPipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using plugin_test::NewImage;
using plugin_test::PluginPipeline;

constexpr int32_t kDpi = 200;

// A form 100 x 60 mm (787 pixels a row, not a multiple of 4): five lines
// of the ink 1 mm tall from 10 mm down, 8 mm apart, a black text stroke
// crossing them at 50 mm and a second ink's line at 48 mm.
struct Form {
    uint8_t ink[3];
    uint8_t other[3] = {255, 255, 255};
    void Draw(drawn::Page& p) const {
        for (int i = 0; i < 5; ++i) p.Box(10, 10 + 8 * i, 80, 1, ink[0], ink[1], ink[2]);
        p.Box(10, 48, 80, 1, other[0], other[1], other[2]);
        p.Box(50, 5, 0.5, 50, 0, 0, 0);
    }
};

class DropoutColorTest : public PluginPipeline {
protected:
    void SetUp() override { Open({DROPOUT_COLOR_PLUGIN}, {ONXIP_KIND_MASK_GRAY, 0, 0}); }

    void AttachForm(uint32_t page, const Form& form) {
        drawn::Page p(100, 60, kDpi);
        form.Draw(p);
        OnxipImageInfo image = NewImage(static_cast<uint32_t>(p.width()), static_cast<uint32_t>(p.height()), 24, kDpi);
        for (int32_t y = 0; y < p.height(); ++y)
            std::memcpy(static_cast<uint8_t*>(image.data) + y * image.bytesPerLine,
                        p.pixels().data() + static_cast<size_t>(y) * p.width() * 3, static_cast<size_t>(p.width()) * 3);
        Attach(page, 0, image);
    }

    // Runs one form and gives the grey pixels at a line (20 mm, 10.5 mm), the
    // text on a line (50.2 mm, 10.5 mm), the second line (20 mm, 48.5 mm) and
    // the paper (20 mm, 5 mm).
    struct Sample { int line, text, other, paper; };
    Sample RunForm(const Form& form) {
        Sample s{-1, -1, -1, -1};
        const int32_t rc = Run(
            1, [&](uint32_t page, int) { AttachForm(page, form); },
            [&](uint32_t page, int) {
                OnxipImageInfo grey{};
                ASSERT_TRUE(Image(page, 0, ONXIP_KIND_GRAY, &grey));
                ASSERT_EQ(grey.bitsPerPixel, 8);
                const auto at = [&](double xMm, double yMm) {
                    const auto x = static_cast<uint32_t>(xMm * kDpi / 25.4), y = static_cast<uint32_t>(yMm * kDpi / 25.4);
                    return static_cast<const uint8_t*>(grey.data)[y * grey.bytesPerLine + x];
                };
                s = {at(20, 10.5), at(50.2, 10.5), at(20, 48.5), at(20, 5)};
            });
        EXPECT_EQ(rc, 0x1011);
        return s;
    }
};

// Red, green and blue form lines vanish with the matching channel; the
// darkest channel, a channel of another colour and the core's own grey
// conversion (mode 4) keep them. The text stays black in every mode.
TEST_F(DropoutColorTest, MatchingChannelDropsTheFormLines) {
    const struct {
        const char* name;
        uint8_t ink[3];
        int32_t mode;
        int lineLow, lineHigh;
    } cases[] = {
        {"red lines, red dropout", {240, 60, 50}, 1, 235, 255},
        {"green lines, green dropout", {60, 235, 70}, 2, 230, 255},
        {"blue lines, blue dropout", {50, 60, 245}, 3, 240, 255},
        {"red lines, green dropout", {240, 60, 50}, 2, 55, 65},
        {"red lines, darkest", {240, 60, 50}, 5, 45, 55},
        // Mode 4 leaves the page to the core, whose own grey keeps the line
        // near its luminance (about 113).
        {"red lines, the core's grey", {240, 60, 50}, 4, 100, 125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetNum(0xC002, c.mode);
        Form form{{c.ink[0], c.ink[1], c.ink[2]}};
        const Sample s = RunForm(form);
        EXPECT_GE(s.line, c.lineLow);
        EXPECT_LE(s.line, c.lineHigh);
        EXPECT_LE(s.text, 5);
        EXPECT_EQ(s.paper, 255);
    }
}

// Mode 6: a red key with a half-width of 20 degrees drops red lines (254)
// and keeps an orange line (hue 30) at its luma.
TEST_F(DropoutColorTest, KeyColourWithinAndOutsideItsHueWidth) {
    SetNum(0xC002, 6);
    uint8_t record[24] = {24};
    const uint8_t key[6] = {1, 230, 30, 30, 0, 20};
    std::memcpy(record + 4, key, sizeof key);
    SetStruct(0xC003, record);
    Form form{{230, 40, 35}, {250, 140, 20}};
    const Sample s = RunForm(form);
    EXPECT_EQ(s.line, 254);
    EXPECT_EQ(s.other, (77 * 250 + 150 * 140 + 29 * 20) >> 8);
    EXPECT_LE(s.text, 5);
    EXPECT_EQ(s.paper, 255);
}

// Mode 7: light saturated ink turns white while black text and a grey line
// stay.
TEST_F(DropoutColorTest, SaturatedInkDropsWhileGreyStays) {
    SetNum(0xC002, 7);
    Form form{{250, 120, 110}, {110, 110, 110}};
    const Sample s = RunForm(form);
    EXPECT_GE(s.line, 245);
    EXPECT_EQ(s.other, 110);
    EXPECT_LE(s.text, 5);
}

// Nothing to do: the unit off, mode 4 (the core's own grey), a grey page.
TEST_F(DropoutColorTest, NothingToDo) {
    uint32_t page = 0;
    ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
    AttachForm(page, Form{{240, 60, 50}});
    SetNum(0xC001, 0);
    EXPECT_EQ(CallUnit("OnxipDropoutColor", "Dropout-Color", page, 0, ONXIP_KIND_MASK_GRAY), 1);
    SetNum(0xC001, 1);
    SetNum(0xC002, 4);
    EXPECT_EQ(CallUnit("OnxipDropoutColor", "Dropout-Color", page, 0, ONXIP_KIND_MASK_GRAY), 1);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);

    ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
    OnxipImageInfo grey = NewImage(40, 30, 8, kDpi);
    std::memset(grey.data, 200, grey.dataSize);
    EXPECT_EQ(api.SetPageDataEx(page, nullptr, 0, ONXIP_KIND_GRAY, &grey), ONXIP_OK);
    SetNum(0xC002, 1);
    EXPECT_EQ(CallUnit("OnxipDropoutColor", "Dropout-Color", page, 0, ONXIP_KIND_MASK_GRAY), 1);
    OnxipImageInfo after{};
    ASSERT_TRUE(Image(page, 0, ONXIP_KIND_GRAY, &after));
    EXPECT_EQ(after.data, grey.data);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

}  // namespace
