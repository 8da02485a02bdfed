// The general worker's stages through the loaded library: filters, the
// reductions, the adaptive thresholds and the halftones, each on a page
// drawn with its truth known.
#include "companions/mondrel/HalftoneTables.h"
#include "companions/mondrel/RowKernels.h"
#include "companions/mondrel/tests/JobPages.h"

#include <cmath>
#include <sstream>

namespace {

using mondreltest::Grey;
using mondreltest::Result;

class MondrelMethods : public mondreltest::MondrelPages {};

constexpr uint32_t kDither = 0x80000000u, kMinave = 0x90000000u, kRandom = 0xA0000000u;
constexpr uint32_t kOutlineOff = 127u << 16;  // edge limit 2047: flat pages have no edge

struct FilterCase {
    const char* what;
    uint32_t flt;
    uint8_t paper, dot;  // a page of paper with one dot at (20, 20), or none when equal
    uint32_t t;
    bool dotWhite, paperWhite;
};

TEST_F(MondrelMethods, FiltersGiveTheirValuesOnDrawnPages) {
    Load();
    const FilterCase cases[] = {
        {"3x5 average of white is 239 (not above 239)", 0x02350000u, 255, 255, 16, false, false},
        {"3x5 average of white is 239 (above 238)", 0x02350000u, 255, 255, 17, true, true},
        {"3x3 average keeps a uniform 200", 0x02330000u, 200, 200, 55, false, false},
        {"3x3 average keeps a uniform 200 (above 199)", 0x02330000u, 200, 200, 56, true, true},
        {"emphasis keeps a black dot in white", 0x01330000u, 255, 0, 127, false, true},
        {"emphasis keeps a white dot in black", 0x01330000u, 0, 255, 127, true, false},
        {"median removes a black dot", 0x03330000u, 255, 0, 127, true, true},
        {"median removes a white dot", 0x03330000u, 0, 255, 127, false, false},
        {"another code is no filter", 0x12340000u, 255, 0, 127, false, true},
    };
    for (const FilterCase& c : cases) {
        Grey g(64, 64, c.paper);
        g.at(20, 20) = c.dot;
        Result r;
        ASSERT_TRUE(Job(Settings(g, c.t, c.flt), g, r, 16)) << c.what;
        int wrong = 0;
        for (int y = 2; y < 62; ++y)
            for (int x = 2; x < 62; ++x) wrong += r.white(x, y) != (x == 20 && y == 20 ? c.dotWhite : c.paperWhite);
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

std::string GammaFile(bool invert) {
    std::string text;
    for (int i = 0; i < 256; i += 16) {
        std::ostringstream s;
        for (int j = 0; j < 16; ++j) s << std::hex << (invert ? 255 - (i + j) : i + j) << ' ';
        text += s.str() + "\n";
    }
    return text;
}

TEST_F(MondrelMethods, ReductionTakesTheDarkestOfEachGroupAroundTheGamma) {
    Load(GammaFile(true));  // table 0 inverts: the fixed threshold's table
    // Columns pair up as (0,1), (2,3), ...; rows likewise.
    Grey g(128, 128, 0);  // black, white after the gamma
    g.Fill(6, 0, 7, 128, 255);  // one source column white: after gamma it is black,
                                // and the horizontal minimum is taken after the gamma
    g.Fill(0, 40, 128, 41, 255);  // one source row white: the vertical minimum is taken
                                  // on raw values, so the pair stays black before the gamma
    MondrelParam m = Settings(g, 127);
    m.zmx |= 64u << 16;
    m.zmy |= 64u << 16;
    Result r;
    ASSERT_TRUE(Job(m, g, r, 32));
    ASSERT_EQ(r.rows, 64);
    ASSERT_EQ(r.rowBytes, 8);
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) wrong += r.white(x, y) != (x != 3);
    EXPECT_EQ(wrong, 0);

    // The clip in reduced columns: left 10 is 5 reduced columns, width 64 is 32.
    MondrelParam clip = Settings(g, 127);
    clip.zmx |= 64u << 16;
    clip.cpx = (10u << 16) | 64u;
    const intptr_t thread = entry_(&clip);
    ASSERT_NE(thread, -1);
    EXPECT_EQ(clip.bwx, (128u << 16) | 4u);
    End(clip, thread);

    struct Size {
        uint32_t zmx;
        bool accepted;
    };
    for (const Size& s : {Size{12000u | (3000u << 16), true}, Size{12000u | (2999u << 16), false}}) {
        MondrelParam wide{};
        wide.zmx = s.zmx, wide.zmy = 64;
        const intptr_t t = entry_(&wide);
        EXPECT_EQ(t != -1, s.accepted) << std::hex << s.zmx;
        if (t != -1) {
            EXPECT_EQ(wide.bwx, (64u << 16) | 376u);
            End(wide, t);
        }
    }
}

TEST_F(MondrelMethods, FormThresholdUsesTheFlatLevelOrTheWindowMidpoint) {
    Load();
    // Flat grey 100: every pixel takes 255 - t.
    Grey flat(64, 64, 100);
    for (uint32_t t : {155u, 154u}) {
        Result r;
        ASSERT_TRUE(Job(Settings(flat, 0x20000000u | (20u << 8) | t), flat, r, 64));
        // Pixels whose window lies inside the page (the margins read as 128).
        EXPECT_EQ(r.blackIn(8, 8, 56, 56), t == 155 ? 0 : 48 * 48) << t;
    }
    // A dark stroke (60) on light paper (200) with a pixel of 128 beside it:
    // the window's midpoint is 130; sensitivity 10 and above lowers it by 5.
    Grey g(96, 64, 200);
    g.Fill(40, 10, 44, 54, 60);
    g.at(44, 30) = 128;
    for (uint32_t s : {9u, 10u}) {
        Result r;
        ASSERT_TRUE(Job(Settings(g, 0x20000000u | (s << 8) | 100u), g, r, 64));
        EXPECT_EQ(r.blackIn(40, 10, 44, 54), 4 * 44) << s;
        EXPECT_EQ(r.white(44, 30), s == 10) << s;
        EXPECT_EQ(r.blackIn(0, 0, 96, 64), 4 * 44 + (s == 10 ? 0 : 1)) << s;
    }
}

TEST_F(MondrelMethods, PropagatedThresholdFollowsLightTextThatAFixedOneMisses) {
    Load();
    // A light bar (180) on lighter paper (230): the fixed threshold 128
    // sees nothing; the propagated one takes the edges' midpoint (205)
    // into the bar and keeps the paper white.
    Grey g(96, 80, 230);
    g.Fill(30, 20, 60, 50, 180);
    Result fixed;
    ASSERT_TRUE(Job(Settings(g, 127), g, fixed, 64));
    EXPECT_EQ(fixed.blackIn(0, 0, 96, 80), 0);
    // base 127 (B = 128), contrast limit 10, weight 0, steps 0.
    Result r;
    ASSERT_TRUE(Job(Settings(g, 0x30000000u | (10u << 8) | 127u), g, r, 64));
    EXPECT_EQ(r.blackIn(30, 20, 60, 50), 30 * 30);
    EXPECT_EQ(r.blackIn(0, 0, 96, 80), 30 * 30);
    // A lower step of 255 (used as 255 - B) pulls every threshold back to B:
    // nothing is black.
    Result pulled;
    ASSERT_TRUE(Job(Settings(g, 0x30000000u | (10u << 8) | 127u, 0, 255u << 24), g, pulled, 64));
    EXPECT_EQ(pulled.blackIn(0, 0, 96, 80), 0);
}

TEST_F(MondrelMethods, DitherRendersTheMatrixOfItsPattern) {
    Load();
    for (uint32_t pattern = 0; pattern < 4; ++pattern) {
        for (int v : {40, 128, 201}) {
            Grey g(64, 64, static_cast<uint8_t>(v));
            Result r;
            ASSERT_TRUE(Job(Settings(g, kDither | (pattern << 24) | kOutlineOff), g, r, 20));
            int wrong = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x) {
                    // Output row y was decided while source row y + 5 was fed.
                    const int t = mondrel::kDitherMatrices[pattern][(y + 5) % 8][x % 8];
                    wrong += r.white(x, y) != (v > 255 - t);
                }
            EXPECT_EQ(wrong, 0) << pattern << " " << v;
        }
    }
}

TEST_F(MondrelMethods, BrightnessAndContrastShiftTheValuesBeforeTheHalftone) {
    Load();
    struct Adjust {
        int v;
        uint32_t brightness, contrast;
        int same;  // the grey value rendered alike without adjustment
    };
    const Adjust cases[] = {
        {100, 192, 0, 164}, {100, 64, 0, 36}, {250, 192, 0, 255}, {150, 0, 178, 200}, {150, 0, 78, 128}, {90, 0, 78, 128},
    };
    for (const Adjust& c : cases) {
        Grey g(64, 64, static_cast<uint8_t>(c.v)), same(64, 64, static_cast<uint8_t>(c.same));
        Result a, b;
        ASSERT_TRUE(Job(Settings(g, kDither | kOutlineOff | (c.contrast << 8) | c.brightness), g, a, 64));
        ASSERT_TRUE(Job(Settings(same, kDither | kOutlineOff), same, b, 64));
        EXPECT_EQ(a.bits, b.bits) << c.v << " " << c.brightness << " " << c.contrast;
    }
}

TEST_F(MondrelMethods, OutlineRendersTheEdgesOfGreyTextSharp) {
    Load();
    Grey g(96, 64, 255);
    g.Fill(33, 10, 60, 54, 140);
    for (uint32_t o : {0u, 127u}) {
        Result r;
        ASSERT_TRUE(Job(Settings(g, kDither | (o << 16)), g, r, 64));
        // The bar's left column: the halftone leaves white dots in it, the
        // sharpened edge makes it solid; the paper beside it stays white.
        const int black = r.blackIn(33, 14, 34, 50);
        if (o == 0) {
            EXPECT_EQ(black, 36);
        } else {
            EXPECT_LT(black, 36);
        }
        EXPECT_EQ(r.blackIn(32, 14, 33, 50), 0) << o;
    }
}

TEST_F(MondrelMethods, ErrorDiffusionKeepsTheMeanDarkness) {
    Load();
    for (int v : {32, 128, 200, 255, 0}) {
        Grey g(128, 128, static_cast<uint8_t>(v));
        Result r;
        ASSERT_TRUE(Job(Settings(g, kMinave | kOutlineOff), g, r, 64));
        const int black = r.blackIn(0, 8, 128, 120);
        EXPECT_NEAR(1.0 - black / (128.0 * 112), v / 255.0, 0.02) << v;
    }
    // c exactly 0 is white and leaves -127; c = -1 is black and leaves 127.
    const int8_t prev[24] = {};
    int8_t s[8] = {0, -1}, e[8];
    uint8_t mask[8];
    mondrel::MinaveDecide(s, prev + 8, e, mask, 1);
    EXPECT_EQ(mask[0], 1);
    EXPECT_EQ(e[0], -127);
    mondrel::MinaveDecide(s + 1, prev + 8, e, mask, 1);
    EXPECT_EQ(mask[0], 0);
    EXPECT_EQ(e[0], 127);
}

TEST_F(MondrelMethods, RandomDitherFollowsItsGeneratorAcrossPagesOfAThread) {
    uint32_t g = 0x12345678u;
    const int first[] = {60, 158, 207, 103, 179, 89};
    for (int q : first) {
        g = mondrel::RandomStep(g);
        EXPECT_EQ(static_cast<int>(g & 0xFF), q);
    }
    Load();
    Grey page(64, 64, 150);
    const MondrelParam set = Settings(page, kRandom | kOutlineOff);
    Result one, again, fresh;
    MondrelParam m = set;
    const intptr_t thread = entry_(&m);
    ASSERT_NE(thread, -1);
    Feed(m, page, one, 64);
    m.thr = set.thr;
    Command(m, kMondrelRestart);
    ASSERT_EQ(m.ctl, 0u);
    Feed(m, page, again, 64);
    End(m, thread);
    ASSERT_TRUE(Job(set, page, fresh, 64));
    EXPECT_NE(one.bits, again.bits);  // the second page continues the sequence
    EXPECT_EQ(one.bits, fresh.bits);  // a new thread starts it again
    // Mean darkness: white where 150 > R + (q & 63), R from base table 0.
    double expected = 0;
    for (const auto& row : mondrel::kRandomBaseTables[0])
        for (int R : row) expected += std::clamp(150 - R, 0, 64) / 64.0 / 64.0;
    const int black = one.blackIn(0, 0, 64, 64);
    EXPECT_NEAR(1.0 - black / 4096.0, expected, 0.03);
}

}  // namespace
