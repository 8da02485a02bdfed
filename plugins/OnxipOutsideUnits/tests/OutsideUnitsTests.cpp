// The outside units in the real pipeline core: pages drawn by code, with the
// result known, come back toned, binarised, dithered, sharpened and stamped.
#include "plugins/OnxipOutsideUnits/EndorserStamp.h"
#include "plugins/OnxipOutsideUnits/ToneKernels.h"
#include "plugins/tests/support/PluginPipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

using plugin_test::NewImage;
using plugin_test::PluginPipeline;

// What a run answers when the host has no more pages.
constexpr int32_t kRunEnded = 0x1011;
constexpr uint32_t kGrey = ONXIP_KIND_MASK_GRAY, kMono = ONXIP_KIND_MASK_MONO, kColour = ONXIP_KIND_MASK_COLOR;

// A page image drawn by code: 8-bit grey or 24-bit colour, top row first.
struct Drawn {
    uint32_t width = 0, height = 0;
    int channels = 1;
    std::vector<uint8_t> px;
    Drawn(uint32_t w, uint32_t h, int c) : width(w), height(h), channels(c), px(static_cast<size_t>(w) * h * c) {}
    uint8_t& at(uint32_t x, uint32_t y, int c = 0) { return px[(static_cast<size_t>(y) * width + x) * channels + c]; }
    uint8_t at(uint32_t x, uint32_t y, int c = 0) const {
        return px[(static_cast<size_t>(y) * width + x) * channels + c];
    }
};

// The pixels of a pipeline image as a drawn page (8 or 24 bits), or its
// 1-bit pixels as 0 (black) and 255 (white).
Drawn Read(const OnxipImageInfo& image) {
    const int channels = image.bitsPerPixel == 24 ? 3 : 1;
    Drawn d(image.width, image.height, channels);
    const auto* data = static_cast<const uint8_t*>(image.data);
    for (uint32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = data + static_cast<size_t>(y) * image.bytesPerLine;
        for (uint32_t x = 0; x < image.width; ++x) {
            if (image.bitsPerPixel == 1) {
                d.at(x, y) = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            } else {
                for (int c = 0; c < channels; ++c) d.at(x, y, c) = row[x * channels + c];
            }
        }
    }
    return d;
}

class OutsideUnits : public PluginPipeline {
protected:
    void OpenUnits(uint32_t kinds) {
        Open({OUTSIDE_UNITS_PLUGIN}, {kinds, 0, 0});
        // Neutral tone unless a test asks for more.
        SetNum(0xFFD001, 1);
        SetNum(0xB006, 100);
    }

    // Runs one drawn page through the pipeline; the stream's image of kind.
    Drawn RunPage(const Drawn& page, int32_t kind, uint16_t dpi = 300) { return RunKinds(page, {kind}, dpi)[0]; }
    std::vector<Drawn> RunKinds(const Drawn& page, std::vector<int32_t> kinds, uint16_t dpi = 300) {
        std::vector<Drawn> result;
        const int32_t rc = Run(
            1,
            [&](uint32_t p, int) {
                OnxipImageInfo image = NewImage(page.width, page.height, static_cast<uint8_t>(8 * page.channels), dpi);
                for (uint32_t y = 0; y < page.height; ++y)
                    std::memcpy(static_cast<uint8_t*>(image.data) + static_cast<size_t>(y) * image.bytesPerLine,
                                page.px.data() + static_cast<size_t>(y) * page.width * page.channels,
                                static_cast<size_t>(page.width) * page.channels);
                Attach(p, 0, image);
            },
            [&](uint32_t p, int) {
                for (const int32_t kind : kinds) {
                    OnxipImageInfo image{};
                    ASSERT_TRUE(Image(p, 0, kind, &image)) << "no image of kind " << kind;
                    result.push_back(Read(image));
                }
            });
        EXPECT_EQ(rc, kRunEnded);
        result.resize(kinds.size(), Drawn(0, 0, 1));
        return result;
    }
};

double Mean(const Drawn& d) {
    double sum = 0;
    for (uint8_t v : d.px) sum += v;
    return d.px.empty() ? 0 : sum / static_cast<double>(d.px.size());
}

// A dark page (a ramp of 20..99 across, mean 59.5) comes back spread over
// the whole range with its mean near the middle, in its grey image and in
// its colour image, every channel alike.
TEST_F(OutsideUnits, AutomaticBrightnessStretchesADarkPage) {
    OpenUnits(kGrey | kColour);
    SetNum(0xFFD001, 2);
    Drawn page(400, 60, 3);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            for (int c = 0; c < 3; ++c) page.at(x, y, c) = static_cast<uint8_t>(20 + x / 5);
    for (const Drawn& out : RunKinds(page, {ONXIP_KIND_GRAY, ONXIP_KIND_COLOR})) {
        SCOPED_TRACE(out.channels);
        ASSERT_EQ(out.width, page.width);
        EXPECT_NEAR(Mean(out), 127.5, 3.0);
        EXPECT_EQ(*std::min_element(out.px.begin(), out.px.end()), 0);
        EXPECT_EQ(*std::max_element(out.px.begin(), out.px.end()), 255);
        for (uint32_t x = 1; x < page.width; ++x) ASSERT_LE(out.at(x - 1, 0), out.at(x, 0)) << x;
        for (int c = 1; c < out.channels; ++c) EXPECT_EQ(out.at(200, 3, c), out.at(200, 3, 0));
    }
}

// A blank page has nothing to stretch and stays as it is; the set's gamma
// still applies after the stretch.
TEST_F(OutsideUnits, AutomaticBrightnessLeavesABlankPageAndKeepsTheGamma) {
    OpenUnits(kGrey);
    SetNum(0xFFD001, 2);
    Drawn blank(64, 16, 1);
    std::fill(blank.px.begin(), blank.px.end(), 200);
    EXPECT_EQ(RunPage(blank, ONXIP_KIND_GRAY).px, blank.px);

    SetNum(0xB006, 200);  // gamma 2.0
    Drawn ramp(256, 4, 1);
    for (uint32_t y = 0; y < ramp.height; ++y)
        for (uint32_t x = 0; x < 256; ++x) ramp.at(x, y) = static_cast<uint8_t>(x);
    const Drawn out = RunPage(ramp, ONXIP_KIND_GRAY);
    // The full ramp needs no stretch: only the gamma, 255 (64/255)^0.5.
    EXPECT_NEAR(out.at(64, 0), 128, 1);
}

// A grey ramp through each preset comes back as the preset's curve; the
// custom table comes from the tone set's table parameter.
TEST_F(OutsideUnits, PresetsAndTheCustomTable) {
    OpenUnits(kGrey);
    Drawn ramp(256, 3, 1);
    for (uint32_t y = 0; y < ramp.height; ++y)
        for (uint32_t x = 0; x < 256; ++x) ramp.at(x, y) = static_cast<uint8_t>(x);
    // The preset buttons Normal, Soft, Sharp and Bright: Normal leaves the
    // ramp; Soft lifts the dark quarter and lowers the light one, Sharp does
    // the opposite; Bright lifts the middle. Each output is its preset's
    // curve and rises with the input.
    const Drawn normal = [&] {
        SetNum(0xB001, 2);
        return RunPage(ramp, ONXIP_KIND_GRAY);
    }();
    EXPECT_EQ(normal.px, ramp.px);
    for (const int32_t preset : {3, 4, 5}) {
        SCOPED_TRACE(preset);
        SetNum(0xB001, preset);
        const Drawn out = RunPage(ramp, ONXIP_KIND_GRAY);
        uint8_t table[256];
        ASSERT_TRUE(outside_units::BuildPresetTable(preset, table));
        for (uint32_t x = 0; x < 256; ++x) ASSERT_EQ(out.at(x, 1), table[x]) << x;
        for (uint32_t x = 1; x < 256; ++x) ASSERT_LE(out.at(x - 1, 0), out.at(x, 0)) << x;
        const int dark = out.at(64, 0), light = out.at(192, 0), middle = out.at(128, 0);
        if (preset == 3) {
            EXPECT_GT(dark, 64 + 4);
            EXPECT_LT(light, 192 - 4);
        } else if (preset == 4) {
            EXPECT_LT(dark, 64 - 4);
            EXPECT_GT(light, 192 + 4);
        } else {
            EXPECT_GT(middle, 128 + 8);
        }
    }

    struct {
        uint32_t size = 264, count = 256;
        uint8_t table[256];
    } custom;
    for (int i = 0; i < 256; ++i) custom.table[i] = static_cast<uint8_t>(255 - i);
    SetStruct(0xB008, &custom);
    SetNum(0xB001, 1);
    const Drawn inverted = RunPage(ramp, ONXIP_KIND_GRAY);
    for (uint32_t x = 0; x < 256; ++x) ASSERT_EQ(inverted.at(x, 2), 255 - x) << x;
}

// Text on a page lit from one side (paper 235 on the left down to 95 on the
// right, ink at 35 % of the paper): a fixed threshold loses the dim half,
// the dynamic thresholds find every stroke and keep the paper white.
TEST_F(OutsideUnits, DynamicThresholdsBinariseAGradientLitPageClean) {
    constexpr uint32_t w = 600, h = 200;
    Drawn page(w, h, 1);
    std::vector<bool> ink(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const double paper = 235.0 - 140.0 * x / (w - 1);
            // Strokes 4 pixels wide: vertical bars and horizontal bars of
            // "letters" 30 x 40 pixels, 50 pixels apart, on three lines.
            const uint32_t cx = x % 50, cy = y % 65;
            const bool stroke = cy >= 10 && cy < 50 && cx >= 10 && cx < 40 &&
                                (cx < 14 || cx >= 36 || (cy >= 28 && cy < 32) || cy < 14);
            ink[static_cast<size_t>(y) * w + x] = stroke;
            page.at(x, y) = static_cast<uint8_t>(stroke ? paper * 0.35 : paper);
        }
    OpenUnits(kMono);
    for (const int32_t kind : {1, 2, 4}) {
        SCOPED_TRACE(kind);
        SetNum(0xFFE003, kind);
        const Drawn out = RunPage(page, ONXIP_KIND_MONO);
        ASSERT_EQ(out.width, w);
        size_t wrongInk = 0, wrongPaper = 0, strokes = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const bool black = out.at(x, y) == 0;
                // Pixels next to an edge may go either way.
                const bool edge = x > 0 && x + 1 < w && y > 0 && y + 1 < h &&
                                  (ink[y * w + x - 1] != ink[y * w + x + 1] || ink[(y - 1) * w + x] != ink[(y + 1) * w + x]);
                if (edge) continue;
                if (ink[y * w + x]) {
                    ++strokes;
                    wrongInk += !black;
                } else {
                    wrongPaper += black;
                }
            }
        EXPECT_LT(wrongInk, strokes / 50) << "strokes lost";
        EXPECT_LT(wrongPaper, static_cast<size_t>(w) * h / 200) << "paper turned black";
    }
    // The fixed threshold, for comparison, blackens the dim paper.
    SetNum(0xFFE003, 3);
    SetNum(0xF001, 128);
    const Drawn fixed = RunPage(page, ONXIP_KIND_MONO);
    EXPECT_EQ(fixed.at(w - 20, 5), 0);
}

// Text printed over a fine background pattern (diagonal hatching of 150 on
// paper 230, lines two pixels wide four apart): with background pattern removal
// off the dynamic thresholds keep the dots as black specks; Standard (1) and
// Advanced (2) leave the paper between the letters white and keep the
// strokes.
TEST_F(OutsideUnits, BackgroundPatternRemovalLeavesTheTextOnWhitePaper) {
    constexpr uint32_t w = 400, h = 130;
    Drawn page(w, h, 1);
    std::vector<bool> ink(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t cx = x % 50, cy = y % 65;
            const bool stroke = cy >= 10 && cy < 50 && cx >= 10 && cx < 40 &&
                                (cx < 15 || cx >= 35 || (cy >= 28 && cy < 33) || cy < 15);
            ink[static_cast<size_t>(y) * w + x] = stroke;
            page.at(x, y) = static_cast<uint8_t>(stroke ? 30 : (x + y) % 8 < 3 ? 110 : 230);
        }
    OpenUnits(kMono);
    SetNum(0xFFE003, 1);
    for (const int32_t removal : {0, 1, 2}) {
        SCOPED_TRACE(removal);
        SetNum(0xE009, removal);
        const Drawn out = RunPage(page, ONXIP_KIND_MONO);
        size_t specks = 0, paper = 0, lost = 0, strokes = 0;
        for (uint32_t y = 2; y + 2 < h; ++y)
            for (uint32_t x = 2; x + 2 < w; ++x) {
                // Pixels within two of a stroke's edge may go either way.
                bool near = false;
                for (int d = -2; d <= 2 && !near; ++d)
                    near = ink[y * w + x + d] != ink[y * w + x] || ink[(y + d) * w + x] != ink[y * w + x];
                if (near) continue;
                if (ink[y * w + x]) {
                    ++strokes;
                    lost += out.at(x, y) != 0;
                } else {
                    ++paper;
                    specks += out.at(x, y) == 0;
                }
            }
        EXPECT_LT(lost, strokes / 50) << "strokes lost";
        if (removal == 0) {
            EXPECT_GT(specks, paper / 20) << "the pattern shows";
        } else {
            EXPECT_LT(specks, paper / 200) << "the pattern stays";
        }
    }
}

// Bars one to four pixels wide in pairs one to four pixels apart, across and
// down, on plain paper: with background pattern removal off, Standard and
// Advanced no bar comes out wider than printed and every gap stays open (the
// averaged page alone would widen each bar by a pixel on both sides and
// close the narrow gaps); with edges of mid grey, as a scan gives them, no
// bar grows past its edges, and every bar keeps its core: the averaged page
// alone spreads a bar one or two pixels thin into a light grey that its
// threshold takes for paper (a mincho face's hairlines were lost so), and
// the page's own long runs of dark pixels bring it back.
TEST_F(OutsideUnits, BackgroundPatternRemovalKeepsTheStrokesAsPrinted) {
    constexpr uint32_t w = 220, h = 130;
    std::vector<uint8_t> ink(static_cast<size_t>(w) * h);  // 2 core, 1 edge
    const auto bar = [&](uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1) {
        for (uint32_t y = y0 - 1; y <= y1; ++y)
            for (uint32_t x = x0 - 1; x <= x1; ++x) {
                uint8_t& v = ink[static_cast<size_t>(y) * w + x];
                v = std::max<uint8_t>(v, x >= x0 && x < x1 && y >= y0 && y < y1 ? 2 : 1);
            }
    };
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t width = i + 1, gap = i + 1, x0 = 20 + 45 * i, y0 = 70 + 14 * i;
        bar(x0, x0 + width, 10, 55);
        bar(x0 + width + gap, x0 + 2 * width + gap, 10, 55);
        bar(20, 200, y0, y0 + width);
        bar(20, 200, y0 + width + gap, y0 + 2 * width + gap);
    }
    OpenUnits(kMono);
    SetNum(0xFFE003, 1);
    for (const uint8_t edge : {uint8_t{230}, uint8_t{130}}) {
        Drawn page(w, h, 1);
        for (size_t i = 0; i < ink.size(); ++i) page.px[i] = ink[i] == 2 ? 30 : ink[i] == 1 ? edge : 230;
        for (const int32_t removal : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "edge " << int{edge} << ", removal " << removal);
            SetNum(0xE009, removal);
            const Drawn out = RunPage(page, ONXIP_KIND_MONO);
            size_t lost = 0, grown = 0;
            for (size_t i = 0; i < ink.size(); ++i) {
                const bool black = out.px[i] == 0;
                lost += ink[i] == 2 && !black;
                grown += black && (ink[i] == 0 || (ink[i] == 1 && edge == 230));
            }
            EXPECT_EQ(lost, 0u);
            EXPECT_EQ(grown, 0u);
        }
    }
}

// A grey ramp (0 at the left to 255 at the right) through each halftone
// kind: the share of white in each 16-pixel block follows the ramp.
TEST_F(OutsideUnits, HalftonesFollowTheRamp) {
    OpenUnits(kMono);
    Drawn ramp(256, 48, 1);
    for (uint32_t y = 0; y < ramp.height; ++y)
        for (uint32_t x = 0; x < 256; ++x) ramp.at(x, y) = static_cast<uint8_t>(x);
    struct {
        uint32_t size = 1040, length = 4, width = 2, height = 2;
        uint8_t items[1024] = {32, 160, 224, 96};
    } custom;
    SetStruct(0xF004, &custom);
    struct Case {
        const char* name;
        int32_t kind, pattern, variant;
        double tolerance;
    };
    const Case cases[] = {
        {"pattern 0", 5, 0, 0, 0.04},  {"pattern 1", 5, 1, 0, 0.04}, {"pattern 2", 5, 2, 0, 0.04},
        {"pattern 3", 5, 3, 0, 0.04},  {"custom 2 x 2", 5, -1, 0, 0.13}, {"diffusion", 6, 0, 0, 0.06},
        {"dither kind, pattern", 7, 1, 0, 0.04}, {"dither kind, diffusion", 7, 0, 1, 0.06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetNum(0xFFE003, c.kind);
        SetNum(0xF003, c.pattern);
        SetNum(0xF006, c.variant);
        const Drawn out = RunPage(ramp, ONXIP_KIND_MONO);
        ASSERT_EQ(out.width, 256u);
        for (uint32_t bx = 0; bx < 256; bx += 16) {
            double white = 0;
            for (uint32_t y = 16; y < 32; ++y)
                for (uint32_t x = bx; x < bx + 16; ++x) white += out.at(x, y) ? 1 : 0;
            EXPECT_NEAR(white / 256, (bx + 7.5) / 255, c.tolerance) << "block at " << bx;
        }
    }
    // A pattern number the source does not offer fails the page.
    SetNum(0xFFE003, 5);
    SetNum(0xF003, 9);
    uint32_t result = 0;
    Run(
        1,
        [&](uint32_t p, int) {
            OnxipImageInfo image = NewImage(8, 8, 8, 300);
            std::memset(image.data, 128, image.dataSize);
            Attach(p, 0, image);
        },
        [&](uint32_t p, int) { result = Record(p).resultCode; });
    EXPECT_NE(result, 0u) << "the page carries the failure";
}

// A dark-to-light edge through emphasis 2 (the middle sharpening): the
// dark side dips and the light side overshoots; a flat part is unchanged.
TEST_F(OutsideUnits, EmphasisSharpensAnEdge) {
    OpenUnits(kGrey);
    SetNum(0xD001, 2);
    Drawn step(40, 10, 1);
    for (uint32_t y = 0; y < step.height; ++y)
        for (uint32_t x = 0; x < step.width; ++x) step.at(x, y) = x < 20 ? 60 : 180;
    const Drawn out = RunPage(step, ONXIP_KIND_GRAY);
    EXPECT_EQ(out.at(19, 5), 20);
    EXPECT_EQ(out.at(20, 5), 220);
    EXPECT_EQ(out.at(5, 5), 60);
    EXPECT_EQ(out.at(35, 5), 180);

    // Emphasis 8 extracts the edges: both flat sides turn white and the two
    // columns of the edge dark (4 x 40 below white).
    SetNum(0xD001, 8);
    const Drawn edges = RunPage(step, ONXIP_KIND_GRAY);
    EXPECT_EQ(edges.at(5, 5), 255);
    EXPECT_EQ(edges.at(35, 5), 255);
    EXPECT_EQ(edges.at(19, 5), 255 - 160);
    EXPECT_EQ(edges.at(20, 5), 255 - 160);
}

// A page on greyish paper (200) with dark text (40) through white-level
// follow: the paper comes back white, the text scaled with it. A page with
// no paper to follow is lifted only when the follow is on, not automatic.
TEST_F(OutsideUnits, WhiteLevelFollowLiftsThePaper) {
    OpenUnits(kGrey);
    Drawn page(100, 50, 1);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x) page.at(x, y) = (x / 10) % 3 == 0 && y > 10 && y < 40 ? 40 : 200;
    Drawn photo(128, 8, 1);  // a ramp over the whole page: no paper
    for (uint32_t y = 0; y < photo.height; ++y)
        for (uint32_t x = 0; x < photo.width; ++x) photo.at(x, y) = static_cast<uint8_t>(2 * x);
    // On (1) and automatic (2) both lift the text page; only on lifts the
    // photograph, automatic leaves it as it is.
    for (const int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        SetNum(0x20001, mode);
        const Drawn out = RunPage(page, ONXIP_KIND_GRAY);
        EXPECT_EQ(out.at(5, 5), 255);
        EXPECT_EQ(out.at(5, 20), 51);
        const Drawn lifted = RunPage(photo, ONXIP_KIND_GRAY);
        if (mode == 1) {
            EXPECT_EQ(lifted.at(100, 0), 255);
        } else {
            EXPECT_EQ(lifted.px, photo.px);
        }
    }
}

// Known colours through sRGB from linear device RGB (tone gamma 1.0):
// white and black stay, a middle grey of linear 0.5 becomes the sRGB 188,
// a saturated device green stays the dominant green.
TEST_F(OutsideUnits, SrgbConvertsKnownColours) {
    OpenUnits(kColour);
    SetNum(0x16001, 1);
    Drawn page(4, 2, 3);
    const uint8_t colours[4][3] = {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}, {0, 200, 0}};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c) page.at(x, y, c) = colours[x][c];
    const Drawn out = RunPage(page, ONXIP_KIND_COLOR);
    for (int c = 0; c < 3; ++c) {
        EXPECT_GE(out.at(0, 1, c), 254) << c;
        EXPECT_LE(out.at(1, 1, c), 1) << c;
        EXPECT_NEAR(out.at(2, 1, c), 188, 2) << c;
    }
    EXPECT_GT(out.at(3, 0, 1), 200);
    EXPECT_LT(out.at(3, 0, 0), out.at(3, 0, 1) / 2);
    EXPECT_LT(out.at(3, 0, 2), out.at(3, 0, 1) / 2);
    // With the tone gamma 2.2 the tone unit encodes the grey first and the
    // conversion decodes it with the same gamma: the same sRGB grey.
    SetNum(0xB006, 220);
    EXPECT_NEAR(RunPage(page, ONXIP_KIND_COLOR).at(2, 0, 0), 188, 3);
}

// Pages of a carrier sheet (carrier-sheet mode 2 or 3) take the second tone
// set; other pages the first.
TEST_F(OutsideUnits, CarrierSheetPagesTakeTheSecondToneSet) {
    OpenUnits(kGrey);
    SetNum(0xB001, 5);  // the page set: Bright
    SetNum(0xB033, 0);  // the carrier set: manual, gamma 1.0, contrast 100
    SetNum(0xB037, 100);
    SetNum(0xB038, 100);
    for (const uint8_t mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(static_cast<int>(mode));
        uint8_t v = 0;
        Run(
            1,
            [&](uint32_t p, int) {
                OnxipPageInfo record = Record(p);
                record.splitKind = mode;
                StoreRecord(p, record);
                OnxipImageInfo image = NewImage(8, 4, 8, 300);
                std::memset(image.data, 64, image.dataSize);
                Attach(p, 0, image);
            },
            [&](uint32_t p, int) {
                OnxipImageInfo grey{};
                ASSERT_TRUE(Image(p, 0, ONXIP_KIND_GRAY, &grey));
                v = static_cast<const uint8_t*>(grey.data)[0];
            });
        uint8_t table[256];
        if (mode == 2 || mode == 3) {
            ASSERT_TRUE(outside_units::BuildToneTable({50, 100, 0, 255, 1000}, table));
        } else {
            ASSERT_TRUE(outside_units::BuildPresetTable(5, table));
        }
        EXPECT_EQ(v, table[64]);
    }
}

// Two grey pages with the endorser text "No %04ud" at 1 cm from the left
// and 0.5 cm from the top: each page's ink begins at that place, the pages
// count from the counter parameter by its step, each image carries its
// counter, and the rest of the page stays paper. A back page is left alone
// when the side mask names only the front.
TEST_F(OutsideUnits, EndorserPrintsItsTextAtItsPlace) {
    OpenUnits(kGrey);
    SetNum(0x1B001, 1);
    SetNum(0x1B002, 0xF0D);  // front pages
    SetNum(0x1B003, 41);
    SetNum(0x1B004, 2);
    constexpr uint16_t dpi = 254;  // 100 pixels a centimetre
    std::vector<uint8_t> block(kOnxipEndorserInfoSize, 0);
    const uint32_t size = kOnxipEndorserInfoSize;
    const int32_t y = 500, x = 1000;
    std::memcpy(block.data(), &size, 4);
    std::memcpy(block.data() + 4, &y, 4);
    std::memcpy(block.data() + 8, &x, 4);
    block[12] = 2;
    std::strcpy(reinterpret_cast<char*>(block.data() + kOnxipEndorserTextOffset), "No %04ud");
    struct Seen {
        uint32_t counter = 0;
        int32_t left = -1, top = -1;
        size_t ink = 0;
        Drawn page{0, 0, 1};
    };
    std::vector<Seen> seen(3);
    const int32_t rc = Run(
        3,
        [&](uint32_t p, int i) {
            OnxipPageInfo record = Record(p);
            record.endorser = reinterpret_cast<OnxipEndorserInfo*>(block.data());
            record.side = i == 2 ? 1 : 0;
            StoreRecord(p, record);
            OnxipImageInfo image = NewImage(600, 200, 8, dpi);
            std::memset(image.data, 230, image.dataSize);
            Attach(p, 0, image);
        },
        [&](uint32_t p, int i) {
            OnxipImageInfo grey{};
            ASSERT_TRUE(Image(p, 0, ONXIP_KIND_GRAY, &grey));
            Seen& s = seen[static_cast<size_t>(i)];
            s.counter = grey.userWord;
            s.page = Read(grey);
            const Drawn& d = s.page;
            s.left = s.top = INT32_MAX;
            for (uint32_t yy = 0; yy < d.height; ++yy)
                for (uint32_t xx = 0; xx < d.width; ++xx)
                    if (d.at(xx, yy) < 128) {
                        ++s.ink;
                        s.left = std::min(s.left, static_cast<int32_t>(xx));
                        s.top = std::min(s.top, static_cast<int32_t>(yy));
                    }
        });
    EXPECT_EQ(rc, kRunEnded);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].counter, 41u + 2 * i);
        EXPECT_GT(seen[i].ink, 200u);
        // The first glyph's ink sits a few pixels inside its box.
        EXPECT_GE(seen[i].left, 100);
        EXPECT_LE(seen[i].left, 110);
        EXPECT_GE(seen[i].top, 50);
        EXPECT_LE(seen[i].top, 60);
    }
    EXPECT_EQ(seen[2].ink, 0u) << "the back page is not endorsed";
    // The counter parameter has moved on past the endorsed pages, for a
    // pipeline that carries on the endorsing to copy.
    const OnxipExtInfo back{sizeof(OnxipExtInfo), 0, 1, {0, 0}, ONXIP_KIND_MASK_COLOR};
    ASSERT_EQ(api.SetParamExtInfo(pl, &back), ONXIP_OK);
    OnxipParamNum next{sizeof(OnxipParamNum), 0, 0, 0, 0};
    ASSERT_EQ(api.GetParamNum(pl, 0x1B, 0x1B003, &next), ONXIP_OK);
    EXPECT_EQ(next.value, 45);
    // Each page holds its own text, "No 0041" and "No 0043", pixel for
    // pixel at (100, 50), and nothing else.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        outside_units::TextMask text;
        ASSERT_TRUE(outside_units::RenderText(i == 0 ? "No 0041" : "No 0043", dpi / 8, &text));
        const Drawn& d = seen[i].page;
        for (uint32_t yy = 0; yy < d.height; ++yy)
            for (uint32_t xx = 0; xx < d.width; ++xx) {
                const bool inside = xx >= 100 && yy >= 50 && xx - 100 < text.width && yy - 50 < text.height;
                const int c = inside ? text.coverage[(yy - 50) * text.width + (xx - 100)] : 0;
                ASSERT_EQ(d.at(xx, yy), 230 * (255 - c) / 255) << xx << "," << yy;
            }
    }
}

}  // namespace
