// The dynamic threshold on pages drawn at 300 dpi whose truth is known: text,
// solid boxes, a photo-like ramp and unevenly lit paper, each on paper with
// scanner noise.
#include "plugins/OnxipOutsideUnits/DynamicThreshold.h"
#include "plugins/OnxipOutsideUnits/tests/ReferenceDynamicThreshold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using outside_units::DynamicThreshold;
using outside_units::DynamicThresholdValues;
using outside_units::kThresholdOk;
using outside_units::ThresholdWorkspace;

constexpr uint32_t kDpi = 300;

// A grey page and what each pixel is meant to be (1 ink, 0 paper, 2 either:
// the pixels next to an edge).
struct Page {
    uint32_t w, h;
    std::vector<uint8_t> grey;
    std::vector<uint8_t> truth;
    Page(uint32_t w_, uint32_t h_) : w(w_), h(h_), grey(size_t(w_) * h_), truth(size_t(w_) * h_) {}
    uint8_t& at(uint32_t x, uint32_t y) { return grey[size_t(y) * w + x]; }
};

// Gaussian paper noise of a fixed seed, as a scanner's sensor gives it.
struct Noise {
    uint32_t seed = 12345;
    double Next(double sd) {
        double sum = 0;
        for (int i = 0; i < 12; ++i) {
            seed = seed * 1664525u + 1013904223u;
            sum += (seed >> 8) / double(1 << 24);
        }
        return (sum - 6.0) * sd;
    }
};

uint8_t Clamp(double v) { return uint8_t(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); }

// Marks the pixels within one pixel of an ink edge as "either".
void MarkEdges(Page& p) {
    std::vector<uint8_t> t = p.truth;
    for (uint32_t y = 1; y + 1 < p.h; ++y)
        for (uint32_t x = 1; x + 1 < p.w; ++x) {
            const uint8_t c = t[size_t(y) * p.w + x];
            if (t[size_t(y) * p.w + x - 1] != c || t[size_t(y) * p.w + x + 1] != c || t[size_t(y - 1) * p.w + x] != c ||
                t[size_t(y + 1) * p.w + x] != c)
                p.truth[size_t(y) * p.w + x] = 2;
        }
}

struct Result {
    std::vector<uint8_t> bits;
    size_t stride;
    uint32_t w;
    bool black(uint32_t x, uint32_t y) const { return !((bits[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1); }
};

Result Threshold(const Page& p, const DynamicThresholdValues& v = {}, ThresholdWorkspace* ws = nullptr) {
    Result r{std::vector<uint8_t>(((p.w + 7) / 8) * size_t(p.h), 0xAA), (p.w + 7) / 8, p.w};
    EXPECT_EQ(DynamicThreshold(v, p.grey.data(), p.w, p.w, p.h, r.bits.data(), r.stride, ws), kThresholdOk);
    return r;
}

// Pixels of the page that came out other than meant: ink turned white, paper
// turned black.
struct Wrong {
    size_t ink = 0, inkWhite = 0, paper = 0, paperBlack = 0;
};
Wrong Compare(const Page& p, const Result& r) {
    Wrong c;
    for (uint32_t y = 0; y < p.h; ++y)
        for (uint32_t x = 0; x < p.w; ++x) {
            const uint8_t t = p.truth[size_t(y) * p.w + x];
            if (t == 1) ++c.ink, c.inkWhite += !r.black(x, y);
            if (t == 0) ++c.paper, c.paperBlack += r.black(x, y);
        }
    return c;
}

// Text strokes (1/100 inch wide, as 10-point print) in letter cells, filled
// boxes of black and of dark grey an inch across, a dark band like the
// scanner's backing along the left edge, and a digit of bold print cells
// (1/8 inch each) beside the boxes, on paper `paper(x, y)` with noise.
template <typename Paper>
Page DocumentPage(Paper paper, double inkShare) {
    Page p(1300, 800);
    Noise n;
    for (uint32_t y = 0; y < p.h; ++y)
        for (uint32_t x = 0; x < p.w; ++x) {
            bool ink = false;
            double level = 0;
            // Dark backing band, 0.3 inch.
            if (x < 90) ink = true, level = 16;
            // Two text lines of letters 30 x 40 pixels, strokes 3 wide.
            const uint32_t cx = x % 45, cy = y % 80;
            if (y >= 100 && y < 260 && x >= 150 && x < 1250 && cy >= 20 && cy < 60 && cx >= 5 && cx < 35 &&
                (cx < 8 || cx >= 32 || cy < 23 || (cy >= 38 && cy < 41)))
                ink = true, level = paper(x, y) * inkShare;
            // Boxes: black and a dark grey of a third of the paper's
            // brightness, 300 x 300 pixels.
            if (y >= 400 && y < 700 && x >= 200 && x < 500) ink = true, level = 20;
            if (y >= 400 && y < 700 && x >= 600 && x < 900) ink = true, level = paper(x, y) / 3;
            // A bold digit's foot: a bar of 5 x 1 print cells, and its stem.
            if ((y >= 663 && y < 700 && x >= 1000 && x < 1187) || (y >= 400 && y < 700 && x >= 1075 && x < 1112))
                ink = true, level = 20;
            p.truth[size_t(y) * p.w + x] = ink;
            p.at(x, y) = Clamp((ink ? level : paper(x, y)) + n.Next(ink ? 4 : 11));
        }
    MarkEdges(p);
    return p;
}

TEST(DynamicThreshold, KeepsTextCrispSolidAreasSolidAndPaperWhite) {
    struct Case {
        const char* name;
        double (*paper)(uint32_t x, uint32_t y);
        double inkShare;
    };
    const Case cases[] = {
        {"white paper", [](uint32_t, uint32_t) { return 240.0; }, 0.1},
        // Lit from one side: 240 at the left, 110 at the right.
        {"uneven paper", [](uint32_t x, uint32_t) { return 240.0 - 130.0 * x / 1299; }, 0.3},
        // Shaded across a fold, light to dim and back.
        {"shaded fold", [](uint32_t x, uint32_t y) { return 200.0 + 35.0 * std::cos((x + y) / 400.0); }, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Page p = DocumentPage(c.paper, c.inkShare);
        const Result r = Threshold(p);
        const Wrong wrong = Compare(p, r);
        EXPECT_LT(wrong.inkWhite, wrong.ink / 200) << "ink lost";
        EXPECT_LT(wrong.paperBlack, wrong.paper / 2000) << "paper turned black";
        // The middle of every solid area is black: the inside of each box,
        // of the bold foot and of the band.
        const uint32_t spots[][2] = {{350, 550}, {750, 550}, {1100, 682}, {1150, 682}, {45, 760}};
        for (const auto& s : spots) EXPECT_TRUE(r.black(s[0], s[1])) << s[0] << "," << s[1];
        // Crisp: a text stroke comes out 3 pixels wide, give or take one.
        uint32_t run = 0;
        for (uint32_t x = 150; x < 170; ++x) run += r.black(x, 130);
        EXPECT_NEAR(run, 3, 1);
    }
}

// A photo-like ramp (black to white across 4 inches): a dark part on the
// left and white on the right, changing once on every line (within a few
// pixels where the level meets the floor), with no outlines or speckle.
TEST(DynamicThreshold, TurnsARampIntoOneDarkAndOneLightPart) {
    Page p(1200, 300);
    for (uint32_t y = 0; y < p.h; ++y)
        for (uint32_t x = 0; x < p.w; ++x) p.at(x, y) = Clamp(255.0 * x / (p.w - 1));
    const Result r = Threshold(p);
    for (uint32_t y = 0; y < p.h; y += 10) {
        uint32_t firstWhite = p.w, lastBlack = 0;
        for (uint32_t x = 0; x < p.w; ++x) {
            if (r.black(x, y)) lastBlack = x;
            else if (firstWhite == p.w) firstWhite = x;
        }
        EXPECT_GT(firstWhite, p.w / 10) << "line " << y;  // the dark end is black
        EXPECT_LT(lastBlack, p.w / 2) << "line " << y;     // the light half is white
        EXPECT_LE(lastBlack + 1, firstWhite + p.w / 50) << "line " << y;
    }
}

// Noisy blank paper (grey 240, deviation 11) stays white, and a lone dark
// speck on it is taken for noise; a dot of two pixels is not.
TEST(DynamicThreshold, LeavesNoisyBlankPaperWhite) {
    Page p(1000, 1000);
    Noise n;
    for (uint8_t& v : p.grey) v = Clamp(240 + n.Next(11));
    p.at(500, 500) = 10;
    // A dot of two pixels (a full stop at a small size) is kept.
    p.at(800, 300) = p.at(801, 301) = 10;
    const Result r = Threshold(p);
    size_t black = 0;
    for (uint32_t y = 0; y < p.h; ++y)
        for (uint32_t x = 0; x < p.w; ++x) black += r.black(x, y);
    EXPECT_EQ(black, 2u);
    EXPECT_TRUE(r.black(800, 300) && r.black(801, 301));
}

// The unused low bits of each line are 0, and a second page of the same size
// works in the memory the first one left (nothing is allocated per page).
TEST(DynamicThreshold, ReusesItsWorkspaceAndKeepsLinePaddingClear) {
    Page p(1003, 400);
    for (uint32_t y = 0; y < p.h; ++y)
        for (uint32_t x = 0; x < p.w; ++x) p.at(x, y) = x > 990 ? 20 : 230;
    ThresholdWorkspace ws;
    const Result first = Threshold(p, {}, &ws);
    const void* sums = ws.colSum.data();
    const void* seen = ws.visited.data();
    const Result second = Threshold(p, {}, &ws);
    EXPECT_EQ(ws.colSum.data(), sums);
    EXPECT_EQ(ws.visited.data(), seen);
    EXPECT_EQ(first.bits, second.bits);
    for (uint32_t y = 0; y < p.h; ++y) EXPECT_EQ(first.bits[y * first.stride + first.stride - 1] & 0x1F, 0) << y;
    EXPECT_TRUE(first.black(1000, 200));
}

// Speck removal of more than one pixel keeps its marks in the workspace and
// clears only those it made: pages of another size and content through one
// workspace come out as through a fresh one, and the marks are clear after
// each page.
TEST(DynamicThreshold, SpeckMarksAreClearAfterEveryPage) {
    DynamicThresholdValues v;
    v.noiseFilter = 3;  // specks up to four pixels at 300 dpi
    const auto page = [](uint32_t w, uint32_t h, uint32_t seed) {
        Page p(w, h);
        Noise n;
        n.seed = seed;
        for (uint8_t& g : p.grey) g = Clamp(235 + n.Next(6));
        for (uint32_t y = h / 4; y < h / 2; ++y)
            for (uint32_t x = w / 5; x < w / 5 + 40; ++x) p.at(x, y) = 15;  // a bar: kept
        for (uint32_t i = 0; i < 60; ++i) {                                   // specks of 1 to 6 pixels
            const uint32_t x = 20 + (i * 37) % (w - 40), y = 20 + (i * 53) % (h - 40);
            for (uint32_t k = 0; k <= i % 6; ++k) p.at(x + k % 3, y + k / 3) = 10;
        }
        return p;
    };
    const Page a = page(1003, 500, 7), b = page(640, 700, 99);
    ThresholdWorkspace shared;
    for (const Page* p : {&a, &b, &a}) {
        ThresholdWorkspace fresh;
        EXPECT_EQ(Threshold(*p, v, &shared).bits, Threshold(*p, v, &fresh).bits) << p->w;
        EXPECT_TRUE(std::all_of(shared.visited.begin(), shared.visited.end(), [](uint8_t m) { return m == 0; }))
            << p->w;
    }
}

// The sensitivity moves the floor: a grey of 110 on white paper is white at
// the low end and black at the high end.
TEST(DynamicThreshold, SensitivityMovesTheFloor) {
    Page p(600, 600);
    for (uint32_t y = 0; y < p.h; ++y)
        for (uint32_t x = 0; x < p.w; ++x) p.at(x, y) = x >= 150 && x < 450 && y >= 150 && y < 450 ? 110 : 240;
    for (const auto& [sens, black] : {std::pair{-50, false}, std::pair{50, true}}) {
        DynamicThresholdValues v;
        v.sensitivity = sens;
        EXPECT_EQ(Threshold(p, v).black(300, 300), black) << sens;
    }
}

// A page of every kind of content at once, of any size: lines of letters in
// inks from black to a faint grey, a photo-like field of smooth shades, a
// flat area, a solid box and noisy paper, with the page's seed.
Page MixedPage(uint32_t w, uint32_t h, uint32_t seed, double paper = 225) {
    Page p(w, h);
    Noise n;
    n.seed = seed;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            double v = paper + n.Next(9);
            const uint32_t cx = x % 23, cy = y % 37;
            if (y < h / 2 && cy >= 8 && cy < 30 && cx >= 3 && cx < 19 && (cx < 5 || cx >= 17 || cy < 10 || cy == 19))
                v = (x / 23 % 5) * 40 + n.Next(4);  // ink of 0 to 160
            if (y >= h / 2 && x < w / 2)              // the photo
                v = 128 + 100 * std::sin(x / 17.0) * std::cos(y / 23.0) + n.Next(6);
            if (y >= h / 2 && x >= w / 2 && x < 3 * w / 4) v = 140;  // flat grey
            if (y >= 3 * h / 4 && x >= 3 * w / 4) v = 12 + n.Next(3);  // a solid box
            p.at(x, y) = Clamp(v);
        }
    return p;
}

// The kernel in its vector and portable forms gives the bits of its first
// form (floating point and a test per pixel) on every kind of page, at odd
// widths and heights, for every setting the unit takes, and through one
// workspace for pages of changing sizes.
TEST(DynamicThreshold, EqualsItsFirstFormBitForBit) {
    struct Case {
        const char* name;
        uint32_t w, h;
        int content;  // 0 mixed, 1 flat, 2 uniform noise, 3 white of 255 with dots
        uint8_t flat;
        DynamicThresholdValues v;
    };
    const auto values = [](auto set) {
        DynamicThresholdValues v;
        set(v);
        return v;
    };
    const Case cases[] = {
        {"default", 640, 420, 0, 0, {}},
        {"odd width", 643, 301, 0, 0, {}},
        {"narrow and short", 13, 5, 0, 0, {}},
        {"one pixel", 1, 1, 0, 0, {}},
        {"one column", 1, 90, 0, 0, {}},
        {"one line", 517, 1, 0, 0, {}},
        {"seven wide", 7, 300, 0, 0, {}},
        {"flat black", 200, 120, 1, 0, {}},
        {"flat grey", 201, 120, 1, 140, {}},
        {"flat white", 203, 120, 1, 255, {}},
        {"uniform noise", 333, 222, 2, 0, {}},
        {"kind 2", 641, 400, 0, 0, values([](auto& v) { v.kind = 2; })},
        {"kind 2 small window, no least contrast", 641, 400, 0, 0,
         values([](auto& v) { v.kind = 2, v.variance = 0, v.atvqThreshold = 0; })},
        {"kind 2 large window, most contrast", 641, 400, 0, 0,
         values([](auto& v) { v.kind = 2, v.variance = 2, v.atvqThreshold = 255; })},
        {"kind 4", 645, 400, 0, 0, values([](auto& v) { v.kind = 4; })},
        {"most sensitive, narrow strokes", 640, 400, 0, 0,
         values([](auto& v) { v.sensitivity = 50, v.characterWidth = -5; })},
        {"least sensitive, wide strokes", 640, 400, 0, 0,
         values([](auto& v) { v.sensitivity = -50, v.characterWidth = 5; })},
        {"background and fading", 640, 400, 0, 0,
         values([](auto& v) { v.backgroundThreshold = 50, v.fadingCompensation = 5; })},
        {"background low", 640, 400, 0, 0, values([](auto& v) { v.backgroundThreshold = -50; })},
        {"noise filter 3", 640, 400, 2, 0, values([](auto& v) { v.noiseFilter = 3; })},
        {"noise filter 20", 640, 400, 0, 0, values([](auto& v) { v.noiseFilter = 20; })},
        {"50 dpi", 300, 200, 0, 0, values([](auto& v) { v.dpi = 50; })},
        {"150 dpi", 401, 300, 0, 0, values([](auto& v) { v.dpi = 150; })},
        {"600 dpi", 700, 520, 0, 0, values([](auto& v) { v.dpi = 600; })},
        // A window of 257 x 257 pixels: the squares' sums of bright paper
        // past 2^31, of white (255) just below 2^32, the most 32 bits hold.
        {"1024 dpi", 300, 290, 0, 0, values([](auto& v) { v.dpi = 1024; })},
        {"1024 dpi white", 300, 290, 3, 0, values([](auto& v) { v.dpi = 1024; })},
        // Windows past that: the sums are 64 bits wide.
        {"1200 dpi wide strokes", 620, 500, 0, 0, values([](auto& v) { v.dpi = 1200, v.characterWidth = 5; })},
        {"1200 dpi white", 520, 500, 3, 0, values([](auto& v) { v.dpi = 1200, v.characterWidth = 5; })},
    };
    ThresholdWorkspace fastest, portable;  // shared by all pages, of changing sizes
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page p = MixedPage(c.w, c.h, seed++);
        if (c.content == 1) std::fill(p.grey.begin(), p.grey.end(), c.flat);
        if (c.content == 2) {
            Noise n;
            for (uint8_t& g : p.grey) g = static_cast<uint8_t>((n.seed = n.seed * 1664525u + 1013904223u) >> 24);
        }
        if (c.content == 3) {
            std::fill(p.grey.begin(), p.grey.end(), 255);
            for (uint32_t y = 7; y < c.h; y += 31)
                for (uint32_t x = 5; x < c.w; x += 29) p.at(x, y) = p.at(x + 1, y) = 30;
        }
        // The grey lines and the bit lines longer than the page, as a
        // page buffer's padding makes them.
        const size_t greyStride = c.w + 5, stride = (c.w + 7) / 8 + 3;
        std::vector<uint8_t> grey(greyStride * c.h, 77);
        for (uint32_t y = 0; y < c.h; ++y) std::copy_n(&p.grey[size_t(y) * c.w], c.w, &grey[y * greyStride]);
        const outside_units::ThresholdSettings s = outside_units::ThresholdSettingsFor(c.v);
        std::vector<uint8_t> want(stride * c.h, 0xAA), vector(want), plain(want);
        reference_dynamic_threshold::ReferenceWorkspace first;
        ASSERT_EQ(reference_dynamic_threshold::ReferenceBinariseLocal(s, grey.data(), greyStride, c.w, c.h, want.data(),
                                                                      stride, first),
                  kThresholdOk);
        ASSERT_EQ(outside_units::BinariseLocal(s, grey.data(), greyStride, c.w, c.h, vector.data(), stride, fastest),
                  kThresholdOk);
        ASSERT_EQ(outside_units::BinariseLocal(s, grey.data(), greyStride, c.w, c.h, plain.data(), stride, portable,
                                               outside_units::ThresholdPath::Portable),
                  kThresholdOk);
        EXPECT_EQ(vector, want);
        EXPECT_EQ(plain, want);
        // Both colours occur on the pages with content, so the equality says something.
        if (c.content != 1 && c.w * c.h > 1000) {
            const Result r{want, stride, c.w};
            size_t black = 0;
            for (uint32_t y = 0; y < c.h; ++y)
                for (uint32_t x = 0; x < c.w; ++x) black += r.black(x, y);
            EXPECT_GT(black, 0u);
            EXPECT_LT(black, size_t(c.w) * c.h);
        }
    }
}

}  // namespace
