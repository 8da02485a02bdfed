// Tone tables from the tone formula, and the SET WINDOW data of the
// parameter sets for one-side, duplex and multi-image window codes, byte by
// byte and as the simulated scanner accepts it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/swparam/SWParamFerrul.h"

namespace {

using Bytes = std::vector<BYTE>;

// ---- Tone formula

struct TonePoint {
    bool clip;
    int level, highlight, shadow, brightness, contrast, rangeLow, rangeHigh, gamma;
    int want;
};

TEST(ToneFormula, PointsOfTheFormula) {
    const TonePoint points[] = {
        {true, 0, 255, 0, 50, 50, 0, 255, 100, 0},        // level at the shadow
        {true, 255, 255, 0, 50, 50, 0, 255, 100, 255},    // level at the highlight
        {true, 150, 200, 100, 50, 50, 0, 255, 100, 128},  // linear between them
        {true, 150, 100, 100, 50, 50, 0, 255, 100, 0},    // highlight = shadow
        {true, 32, 255, 0, 50, 100, 0, 255, 100, 9},      // contrast 100: below 0.25 scaled by 2 - tan(60 deg)
        {true, 200, 255, 0, 50, 100, 0, 255, 100, 240},   // above 0.75
        {true, 128, 255, 0, 50, 0, 0, 255, 100, 128},     // contrast 0 in the middle part
        {false, 0, 255, 0, 100, 50, 0, 255, 100, 96},     // brightness 100 lifts by 0.375
        {true, 200, 255, 0, 100, 50, 0, 255, 100, 255},   // and caps at 1
        {false, 255, 255, 0, 0, 50, 0, 255, 100, 159},    // brightness 0 lowers by 0.375
        {true, 64, 255, 0, 50, 50, 0, 255, 200, 128},     // gamma 200: square root
        {true, 128, 255, 0, 100, 50, 0, 255, 200, 238},   // gamma over [0.375, 1]
        {true, 77, 255, 0, 50, 50, 0, 255, 5, 77},        // gamma below 10 acts as 100
        {true, 1, 255, 0, 50, 50, 0, 255, 2000, 146},     // gamma above 990 acts as 990
        {true, 1, 255, 0, 50, 50, 0, 255, 990, 146},
        {true, 127, 255, 0, 50, 50, 128, 128, 100, 0},    // range 128-129
        {true, 128, 255, 0, 50, 50, 128, 128, 100, 0},
        {true, 130, 255, 0, 50, 50, 128, 128, 100, 255},
        {true, 100, 255, 0, 50, 50, 200, 50, 100, 85},    // range given high first
        {false, 50, 255, 100, 100, 50, 0, 255, 100, 13},  // below the shadow without clipping
    };
    for (const TonePoint& p : points) {
        EXPECT_EQ(tamorcap::ToneValue(p.clip, p.level, p.highlight, p.shadow, p.brightness, p.contrast, p.rangeLow,
                                      p.rangeHigh, p.gamma),
                  p.want)
            << "level " << p.level << " brightness " << p.brightness << " contrast " << p.contrast << " gamma "
            << p.gamma << " range " << p.rangeLow << "-" << p.rangeHigh;
    }
}

// A window descriptor of a window parameter record (130 bytes).
struct Window {
    BYTE b[130] = {};
    Window(BYTE composition, BYTE bits, uint16_t res = 200) {
        std::memcpy(b + 2, &res, 2);
        std::memcpy(b + 4, &res, 2);
        const uint32_t x = 120, y = 240, w = 1200, l = 2400;
        std::memcpy(b + 6, &x, 4);
        std::memcpy(b + 10, &y, 4);
        std::memcpy(b + 14, &w, 4);
        std::memcpy(b + 18, &l, 4);
        b[22] = 0x11;  // brightness: never sent
        b[23] = 0x80;  // threshold
        b[24] = 0x22;  // contrast: never sent
        b[25] = composition;
        b[26] = bits;
        b[29] = 3;
        b[32] = 0x81;
        b[33] = 0x0A;
        for (int i = 41; i <= 63; ++i) b[i] = static_cast<BYTE>(i);  // vendor bytes: their own positions
        const uint16_t tone[15] = {0, 0, 0, 255, 255, 255, 127, 127, 127, 127, 127, 127, 100, 100, 100};
        std::memcpy(b + 96, tone, sizeof tone);
    }
};

TEST(ToneTables, NeutralSettingsGiveTheIdentityPerChannel) {
    CSWParam_Ferrul_Color set;
    Window w(5, 24);
    // Settings 127 of 255 are 49 of 100: make them neutral.
    const uint16_t neutral[15] = {0, 0, 0, 255, 255, 255, 128, 128, 128, 128, 128, 128, 100, 100, 100};
    std::memcpy(w.b + 96, neutral, sizeof neutral);
    ASSERT_TRUE(set.Init(w.b));
    EXPECT_EQ(set.GetBitDepth(), 24);
    set.BuildTables();
    for (int ch = 0; ch < 3; ++ch)
        for (int level = 0; level < 256; ++level) ASSERT_EQ(set.toneTables[256 * ch + level], level) << ch;

    CSWParam_Ferrul grey;
    Window g(2, 8);
    const uint16_t bright[15] = {0, 0, 0, 255, 255, 255, 128, 128, 128, 255, 255, 255, 100, 100, 100};
    std::memcpy(g.b + 96, bright, sizeof bright);
    ASSERT_TRUE(grey.Init(g.b));
    grey.BuildTables();
    EXPECT_EQ(grey.toneTables[1], tamorcap::ToneValue(true, 1, 255, 0, 100, 50, 0, 255, 100));
    EXPECT_EQ(grey.toneTables[256 + 1], 0);  // one table only at 8 bits
}

// ---- SET WINDOW data

// Record bytes of the window as the descriptor carries them (big-endian).
Bytes StandardBytes(const Window& w) {
    Bytes d(40, 0);
    d[2] = w.b[3], d[3] = w.b[2], d[4] = w.b[5], d[5] = w.b[4];
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < 4; ++i) d[6 + 4 * f + i] = w.b[6 + 4 * f + 3 - i];
    d[23] = w.b[25] == 0 ? w.b[23] : 0;
    d[25] = w.b[25];
    d[26] = w.b[26];
    d[29] = w.b[29];
    d[32] = w.b[32];
    d[33] = w.b[33];
    return d;
}

Bytes MonoVendor(const Window& w) {
    Bytes v(24, 0);
    for (int i : {41, 43, 45, 46, 50, 53, 62}) v[i - 40] = w.b[i];
    for (int i = 0; i < 4; ++i) {
        v[54 - 40 + i] = w.b[57 - i];
        v[58 - 40 + i] = w.b[61 - i];
    }
    return v;
}

Bytes ColourVendor(const Window& w) {
    Bytes v(24, 0);
    v[0] = 0xC1;
    for (int i : {41, 42, 43, 46, 47, 50, 53}) v[i - 40] = w.b[i];
    for (int i = 0; i < 4; ++i) {
        v[54 - 40 + i] = w.b[57 - i];
        v[58 - 40 + i] = w.b[61 - i];
    }
    return v;
}

Bytes Descriptor(const Window& w, BYTE id) {
    Bytes d = StandardBytes(w);
    d[0] = id;
    const Bytes v = w.b[25] == 5 ? ColourVendor(w) : MonoVendor(w);
    d.insert(d.end(), v.begin(), v.end());
    return d;
}

// The SET WINDOW header: descriptor length 64.
const Bytes kHeader = {0, 0, 0, 0, 0, 0, 0, 64};

Bytes WindowData(CSWParam_KVR_Generic& set) {
    EXPECT_TRUE(set.BuildWindow());
    uint32_t length = 0;
    const BYTE* data = set.GetWindowBuffer(&length);
    return Bytes(data, data + length);
}

class SetWindowData : public ::testing::Test {
protected:
    void SetUp() override { saved = tamorcap::Settings(); }
    void TearDown() override { tamorcap::Settings() = saved; }
    tamorcap::LibrarySettings saved;
};

TEST_F(SetWindowData, OneGreySide) {
    Window front(2, 8);
    auto set = tamorcap::CreateSWParam(0, front.b, nullptr, nullptr, nullptr);
    ASSERT_NE(set, nullptr);
    Bytes want = kHeader;
    const Bytes d = Descriptor(front, 0x00);
    want.insert(want.end(), d.begin(), d.end());
    EXPECT_EQ(WindowData(*set), want);
    EXPECT_EQ(set->GetDuplexFlag(), 0);
}

TEST_F(SetWindowData, LineArtKeepsTheThreshold) {
    Window front(0, 1);
    auto set = tamorcap::CreateSWParam(0, front.b, nullptr, nullptr, nullptr);
    const Bytes data = WindowData(*set);
    EXPECT_EQ(data[8 + 23], 0x80);
    EXPECT_EQ(data[8 + 22], 0);
    EXPECT_EQ(data[8 + 24], 0);
}

TEST_F(SetWindowData, DuplexColour) {
    Window front(5, 24);
    Window back(5, 24, 300);
    back.b[53] = 0x77;
    auto set = tamorcap::CreateSWParam(1, front.b, nullptr, back.b, nullptr);
    ASSERT_NE(set, nullptr);
    Bytes want = kHeader;
    const Bytes d0 = Descriptor(front, 0x00);
    Bytes d1 = Descriptor(back, 0x80);
    std::fill(d1.begin() + 53, d1.begin() + 62, 0);  // no vendor values 53-61 on the back
    want.insert(want.end(), d0.begin(), d0.end());
    want.insert(want.end(), d1.begin(), d1.end());
    const Bytes data = WindowData(*set);
    EXPECT_EQ(data.size(), 136u);
    EXPECT_EQ(data, want);
    EXPECT_EQ(set->GetDuplexFlag(), 1);
    EXPECT_EQ(tamorcap::ColorModeStore().byte42, 42);
}

TEST_F(SetWindowData, DuplexGreyUsesTheMonoSets) {
    tamorcap::Settings().readPixelType = 1;
    Window front(2, 8);
    Window back(0, 1);
    auto set = tamorcap::CreateSWParam(0x4001, front.b, nullptr, back.b, nullptr);  // flag bits ignored
    const Bytes data = WindowData(*set);
    ASSERT_EQ(data.size(), 136u);
    Bytes d1 = Descriptor(back, 0x80);
    std::fill(d1.begin() + 53, d1.begin() + 62, 0);
    EXPECT_EQ(Bytes(data.begin() + 72, data.end()), d1);
}

TEST_F(SetWindowData, TwoImagesOfOneSide) {
    Window colour(5, 24);
    Window lineArt(0, 1);
    auto set = tamorcap::CreateSWParam(5, colour.b, lineArt.b, nullptr, nullptr);
    ASSERT_NE(set, nullptr);
    Bytes want = kHeader;
    const Bytes d0 = Descriptor(colour, 0x00);
    const Bytes d1 = Descriptor(lineArt, 0x01);
    want.insert(want.end(), d0.begin(), d0.end());
    want.insert(want.end(), d1.begin(), d1.end());
    EXPECT_EQ(WindowData(*set), want);
    EXPECT_EQ(static_cast<CSWParam_Ferrul3_Multi&>(*set).GetScanModeCode(), 5);
}

TEST_F(SetWindowData, TwoImagesOfEachSide) {
    Window f1(0, 1), f2(5, 24), b1(2, 8), b2(5, 24, 300);
    auto set = tamorcap::CreateSWParam(12, f1.b, f2.b, b1.b, b2.b);
    ASSERT_NE(set, nullptr);
    const Bytes data = WindowData(*set);
    ASSERT_EQ(data.size(), 264u);
    // Descriptor order: front 1, back 1, front 2, back 2.
    const Window* order[4] = {&f1, &b1, &f2, &b2};
    const BYTE ids[4] = {0x00, 0x01, 0x80, 0x81};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Bytes(data.begin() + 8 + 64 * i, data.begin() + 72 + 64 * i), Descriptor(*order[i], ids[i]))
            << "descriptor " << i;
    }
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 8), kHeader);
    EXPECT_EQ(set->GetDuplexFlag(), 1);
}

TEST_F(SetWindowData, WasteReadBytesOnlyInLinkedMonoDescriptors) {
    Window f1(0, 1), f2(2, 8);
    tamorcap::Settings().wasteReadMode = 2;
    auto set = tamorcap::CreateSWParam(3, f1.b, f2.b, nullptr, nullptr);
    Bytes data = WindowData(*set);
    EXPECT_EQ(data[8 + 22], 0);  // top-level set: no
    EXPECT_EQ(data[72 + 22], 1);  // second image, grey
    EXPECT_EQ(data[72 + 23], 0);  // threshold byte only for line art

    Window colour(5, 24);
    set = tamorcap::CreateSWParam(3, f1.b, colour.b, nullptr, nullptr);
    data = WindowData(*set);
    EXPECT_EQ(data[72 + 22], 0);  // colour never carries it

    set = tamorcap::CreateSWParam(3, colour.b, f1.b, nullptr, nullptr);
    data = WindowData(*set);
    EXPECT_EQ(data[72 + 22], 1);
    EXPECT_EQ(data[72 + 23], 1);  // line art: 1 in place of the threshold

    tamorcap::Settings().wasteReadMode = 1;
    set = tamorcap::CreateSWParam(0, f1.b, nullptr, nullptr, nullptr);
    data = WindowData(*set);
    EXPECT_EQ(data[8 + 22], 1);
    EXPECT_EQ(data[8 + 23], 1);
}

// The simulated scanner takes every one of these blocks as SET WINDOW data.
TEST_F(SetWindowData, SimulatedScannerAcceptsTheWindows) {
    CScanFunc scanner;
    ASSERT_EQ(scanner.Open(0), 0) << "no ASPI transport to the simulated scanner";
    scanner.SetAddress(0, 0, 0);
    tamorcap::CreateScMutex();
    Window f1(0, 1), f2(5, 24), b1(2, 8), b2(5, 24, 300);
    for (WORD code : {0, 1, 5, 12, 22}) {
        auto set = tamorcap::CreateSWParam(code, f1.b, f2.b, b1.b, b2.b);
        ASSERT_NE(set, nullptr);
        const Bytes data = WindowData(*set);
        EXPECT_TRUE(scanner.SetWindowEx(0, data.data(), static_cast<DWORD>(data.size()))) << "code " << code;
        // And the tone tables that go with the window.
        set->SetScanner(&scanner);
        EXPECT_TRUE(set->BuildTables());
        EXPECT_TRUE(set->SendTables()) << "code " << code;
    }
    // The first download of code 22 (grey second image after a line-art
    // first) went with the table identifier 1.
    BYTE cached[kToneTableCacheBytes];
    ASSERT_TRUE(scanner.GetCachedLut(1, cached));
    tamorcap::CloseScMutex();
}

}  // namespace
