// The background smoothing in the real pipeline core: a drawn page of three
// noisy tints (cream paper, a pale blue and a pale pink field) with a line
// of black text comes back with the tints flat, the cream turned white in
// the whitening mode and the text untouched.
#include "plugins/OnxipBackgroundSmoothing/tests/Noise.h"
#include "plugins/OnxipDetectColor/judge/tests/DrawnPage.h"
#include "plugins/tests/support/PluginPipeline.h"

#include "platform/log/Etw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

namespace {

using plugin_test::NewImage;
using plugin_test::PluginPipeline;

constexpr int32_t kDpi = 200;
using Rgb = std::tuple<int, int, int>;

class BGSmoothingTest : public PluginPipeline {
protected:
    void SetUp() override { Open({BG_SMOOTHING_PLUGIN, OUTSIDE_UNITS_PLUGIN}, {ONXIP_KIND_MASK_COLOR, 0, 0}); }

    // The tints with noise of +-4 in every channel, then the text.
    void AttachTints(uint32_t page) {
        drawn::Page p(100, 80, kDpi);
        p.Box(0, 0, 100, 80, 250, 244, 220);
        p.Box(10, 10, 35, 25, 200, 220, 245);
        p.Box(55, 10, 35, 25, 245, 205, 215);
        bg_test::AddNoise(p.pixels(), 4, 7);
        p.Text(10, 50, 80, 2);
        source_ = p.pixels();
        width_ = p.width();
        OnxipImageInfo image = NewImage(static_cast<uint32_t>(p.width()), static_cast<uint32_t>(p.height()), 24, kDpi);
        for (int32_t y = 0; y < p.height(); ++y)
            std::memcpy(static_cast<uint8_t*>(image.data) + y * image.bytesPerLine,
                        p.pixels().data() + static_cast<size_t>(y) * p.width() * 3, static_cast<size_t>(p.width()) * 3);
        Attach(page, 0, image);
    }

    // The colours found in an area (millimetres) of the page's colour image.
    std::set<Rgb> Colours(const OnxipImageInfo& image, double x, double y, double w, double h) {
        std::set<Rgb> found;
        const auto px = [](double mm) { return static_cast<uint32_t>(mm * kDpi / 25.4); };
        for (uint32_t j = px(y); j < px(y + h); ++j)
            for (uint32_t i = px(x); i < px(x + w); ++i) {
                const uint8_t* p = static_cast<const uint8_t*>(image.data) + j * image.bytesPerLine + 3 * i;
                found.insert({p[0], p[1], p[2]});
            }
        return found;
    }

    // Pixels of the text line (black in the source) that differ from the source.
    int TextChanged(const OnxipImageInfo& image) {
        int changed = 0;
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x) {
                const uint8_t* s = &source_[(static_cast<size_t>(y) * width_ + x) * 3];
                if (s[0] != 0 || s[1] != 0 || s[2] != 0) continue;
                // The stroke and the paper pixels beside it.
                for (int dx = -1; dx <= 1; ++dx) {
                    if (x + dx >= image.width) continue;
                    const uint8_t* a = &source_[(static_cast<size_t>(y) * width_ + x + dx) * 3];
                    const uint8_t* b = static_cast<const uint8_t*>(image.data) + y * image.bytesPerLine + 3 * (x + dx);
                    changed += std::memcmp(a, b, 3) != 0;
                }
            }
        return changed;
    }

    // Runs one page with the mode and level and checks it in take.
    void RunPage(int32_t mode, int32_t level, const std::function<void(const OnxipImageInfo&)>& check) {
        SetNum(0x9001, 1);
        SetNum(0x9002, mode);
        SetNum(0x9003, level);
        const int32_t rc = Run(
            1, [&](uint32_t page, int) { AttachTints(page); },
            [&](uint32_t page, int) {
                OnxipImageInfo image{};
                ASSERT_TRUE(Image(page, 0, ONXIP_KIND_COLOR, &image));
                check(image);
            });
        EXPECT_EQ(rc, 0x1011);
    }

    std::vector<uint8_t> source_;
    int32_t width_ = 0;
};

// Mode 0: each tint becomes one colour near its own; the text and the
// paper beside its strokes keep the source.
TEST_F(BGSmoothingTest, TintsAreFlattenedTextKept) {
    RunPage(0, 0, [&](const OnxipImageInfo& image) {
        const auto cream = Colours(image, 2, 38, 90, 8), blue = Colours(image, 12, 12, 31, 21),
                   pink = Colours(image, 57, 12, 31, 21);
        ASSERT_EQ(cream.size(), 1u);
        ASSERT_EQ(blue.size(), 1u);
        ASSERT_EQ(pink.size(), 1u);
        const auto near = [](const Rgb& c, int r, int g, int b) {
            return std::abs(std::get<0>(c) - r) <= 2 && std::abs(std::get<1>(c) - g) <= 2 && std::abs(std::get<2>(c) - b) <= 2;
        };
        EXPECT_TRUE(near(*cream.begin(), 250, 244, 220));
        EXPECT_TRUE(near(*blue.begin(), 200, 220, 245));
        EXPECT_TRUE(near(*pink.begin(), 245, 205, 215));
        EXPECT_EQ(TextChanged(image), 0);
    });
}

// Mode 1: the cream paper, the main colour, turns white; the other tints
// keep their representative colours.
TEST_F(BGSmoothingTest, WhiteningModeTurnsThePaperWhite) {
    RunPage(1, 0, [&](const OnxipImageInfo& image) {
        EXPECT_EQ(Colours(image, 2, 38, 90, 8), (std::set<Rgb>{{255, 255, 255}}));
        const auto blue = Colours(image, 12, 12, 31, 21);
        ASSERT_EQ(blue.size(), 1u);
        EXPECT_NE(*blue.begin(), Rgb(255, 255, 255));
        EXPECT_EQ(TextChanged(image), 0);
    });
}

// Level -3 narrows the tints' boxes to their representative +-1, so that
// most of their noisy pixels stay as they are; the paper, the main colour,
// is still flattened.
TEST_F(BGSmoothingTest, NegativeLevelNarrowsTheTints) {
    RunPage(0, -3, [&](const OnxipImageInfo& image) {
        EXPECT_EQ(Colours(image, 2, 38, 90, 8).size(), 1u);
        EXPECT_GT(Colours(image, 57, 12, 31, 21).size(), 100u);
    });
}

// Nothing to do: smoothing off on a colour stream; a black-and-white
// stream whose binarisation does not analyse the background. An 8-bit
// page image is refused with 52. A black-and-white stream with background
// analysis gets its colour image prepared, its border kept.
TEST_F(BGSmoothingTest, StreamsAndImages) {
    uint32_t page = 0;
    ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
    AttachTints(page);
    OnxipImageInfo before{};
    ASSERT_TRUE(Image(page, 0, ONXIP_KIND_COLOR, &before));
    EXPECT_EQ(CallUnit("OnxipBackgroundSmoothing", "BG-Smoothing", page, 0, ONXIP_KIND_MASK_COLOR), 1);
    SetNum(0x9001, 1);
    SetNum(0xFFE003, 1);
    EXPECT_EQ(CallUnit("OnxipBackgroundSmoothing", "BG-Smoothing", page, 0, ONXIP_KIND_MASK_MONO), 1);
    OnxipImageInfo same{};
    ASSERT_TRUE(Image(page, 0, ONXIP_KIND_COLOR, &same));
    EXPECT_EQ(same.data, before.data);

    SetNum(0xE009, 2);
    SetNum(0xE002, 20);
    EXPECT_EQ(CallUnit("OnxipBackgroundSmoothing", "BG-Smoothing", page, 0, ONXIP_KIND_MASK_MONO), 0);
    OnxipImageInfo after{};
    ASSERT_TRUE(Image(page, 0, ONXIP_KIND_COLOR, &after));
    EXPECT_NE(after.data, before.data);
    const auto* a = static_cast<const uint8_t*>(after.data);
    for (uint32_t x = 0; x < after.width; ++x)
        ASSERT_EQ(std::memcmp(a + 3 * x, &source_[3 * x], 3), 0) << x;
    EXPECT_EQ(TextChanged(after), 0);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);

    ASSERT_EQ(api.CreatePage(&page), ONXIP_OK);
    OnxipImageInfo grey = NewImage(64, 48, 8, kDpi);
    std::memset(grey.data, 128, grey.dataSize);
    ASSERT_EQ(api.SetPageDataEx(page, nullptr, 0, ONXIP_KIND_GRAY, &grey), ONXIP_OK);
    EXPECT_EQ(CallUnit("OnxipBackgroundSmoothing", "BG-Smoothing", page, 0, ONXIP_KIND_MASK_COLOR), 52);
    EXPECT_EQ(api.DeletePage(page), ONXIP_OK);
}

// While a trace consumer enables the plug-in's provider, the unit writes
// its start event and its end event with its status.
TEST_F(BGSmoothingTest, TracesTheUnit) {
    const plat::GUID provider = {0x42C50EF3, 0x30CB, 0x433B, {0x84, 0xC3, 0x8F, 0x8D, 0x3F, 0x84, 0x2E, 0x31}};
    ASSERT_TRUE(plat::EnableTraceProvider(provider, 4, 0x8000000000000000ull, 0));
    RunPage(0, 0, [](const OnxipImageInfo&) {});
    int32_t starts = 0, ends = 0;
    for (const plat::TraceEventRecord& e : plat::ReadTraceEvents(provider)) {
        if (e.descriptor.Id == 101) ++starts;
        if (e.descriptor.Id == 102) {
            ++ends;
            EXPECT_EQ(e.descriptor.Opcode, 11);
            EXPECT_EQ(e.Payload(), std::vector<uint8_t>(4, 0));
        }
    }
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);
    plat::DisableTraceProvider(provider);
}

}  // namespace
