// Unit conversions and tone curves.
#include "pipeline/OnxipCommon/tests/TestEnv.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include <array>
#include <cmath>

using namespace onxtest;

using OnxipCommonConversion = OnxipCommonTest;

TEST_F(OnxipCommonConversion, LengthsAndPixels) {
    // Lengths are hundredths of a millimetre, 2540 to the inch. One half is added before the
    // quotient is cut toward zero: 21000 at 200 dpi is 1653.54 and gives 1654, while -2540 at 300
    // dpi is -300 + 0.5 and gives -299. The product 2000000 * 1200 = 2400000000 no longer fits a
    // signed 32-bit integer.
    struct Case {
        int32_t value, dpi, pixels;
    } toPixel[] = {
        {2540, 300, 300}, {1, 300, 0}, {9, 300, 1}, {21000, 200, 1654}, {-2540, 300, -299}, {0, 600, 0},
        {2000000, 1200, 944882},  // past 32-bit products
    };
    for (const auto& c : toPixel) EXPECT_EQ(OnxipCommonConvertToPixel(c.value, c.dpi), c.pixels) << c.value;
    // The way back cuts the fraction without rounding: 1654 pixels at 200 dpi are 21005.8 and give
    // 21005, so a round trip from 21000 does not return to its start. A resolution of 0 yields 0
    // instead of a division by zero.
    struct Back {
        int32_t pixels, dpi, value;
    } fromPixel[] = {{300, 300, 2540}, {1, 300, 8}, {1654, 200, 21005}, {5, 0, 0}};
    for (const auto& c : fromPixel) EXPECT_EQ(OnxipCommonConvertFromPixel(c.pixels, c.dpi), c.value) << c.pixels;
}

namespace {

using Lut = std::array<uint8_t, 256>;

Lut MakeLut(int clip, int white, int black, int bri, int con, int sh, int hi, int gamma) {
    Lut t{};
    // An entry the builder left out would keep 0xCC and show up in the comparisons.
    t.fill(0xCC);
    EXPECT_EQ(OnxipCommonCreateLUT(t.data(), clip, white, black, static_cast<uint8_t>(bri), static_cast<uint8_t>(con),
                                   static_cast<uint8_t>(sh), static_cast<uint8_t>(hi), static_cast<uint16_t>(gamma)),
              0);
    return t;
}

}  // namespace

TEST_F(OnxipCommonConversion, ToneCurves) {
    struct Point {
        int in, out;
    };
    // Brightness, contrast and gamma are neutral at 50, 50 and 1000, so a row changes few settings
    // at a time. Brightness 100 lifts input 0 to 96, and 200 would pass 255 and stays there. Gamma
    // is in thousandths: at 2000, input 64 becomes 255 * sqrt(64/255), about 128. Values above
    // 9999 act as 9999. Clip maps 10..200 onto 0..255, so 105 gives 95 * 255 / 190 = 127.5,
    // rounded to 128. Shadow and highlight stretch alike and may come in either order; when equal
    // they make a step.
    struct Case {
        const char* what;
        int clip, white, black, bri, con, sh, hi, gamma;
        std::vector<Point> points;
    } cases[] = {
        {"identity", 0, 255, 0, 50, 50, 0, 255, 1000, {{0, 0}, {1, 1}, {77, 77}, {128, 128}, {254, 254}, {255, 255}}},
        {"contrast 100", 0, 255, 0, 50, 100, 0, 255, 1000, {{32, 9}, {128, 128}, {200, 240}, {0, 0}, {255, 255}}},
        {"contrast 0", 0, 255, 0, 50, 0, 0, 255, 1000, {{0, 0}, {128, 128}, {255, 255}}},
        {"brightness 100", 0, 255, 0, 100, 50, 0, 255, 1000, {{0, 96}, {200, 255}}},
        {"brightness 0", 0, 255, 0, 0, 50, 0, 255, 1000, {{0, 0}, {255, 159}}},
        {"gamma 2000", 0, 255, 0, 50, 50, 0, 255, 2000, {{0, 0}, {64, 128}, {255, 255}}},
        {"gamma above 9999", 0, 255, 0, 50, 50, 0, 255, 30000, {{1, 147}}},
        {"clip", 1, 200, 10, 50, 50, 0, 255, 1000, {{0, 0}, {10, 0}, {11, 1}, {105, 128}, {199, 254}, {200, 255}}},
        {"no clip below black", 0, 200, 10, 50, 50, 0, 255, 2200, {{0, 0}, {5, 0}, {250, 255}}},
        {"black not below white", 1, 100, 100, 50, 50, 0, 255, 1000, {{0, 0}, {99, 0}, {100, 0}, {101, 255}}},
        {"black not below white, no clip", 0, 100, 100, 50, 50, 0, 255, 1000, {{0, 0}, {150, 0}, {255, 0}}},
        {"shadow = highlight = 0", 0, 255, 0, 50, 50, 0, 0, 1000, {{0, 0}, {1, 255}}},
        {"shadow = highlight = 255", 0, 255, 0, 50, 50, 255, 255, 1000, {{253, 0}, {254, 0}, {255, 255}}},
        {"shadow = highlight = 100", 0, 255, 0, 50, 50, 100, 100, 1000, {{100, 0}, {101, 255}}},
        {"stretch 50..200", 0, 255, 0, 50, 50, 50, 200, 1000, {{50, 0}, {126, 129}, {200, 255}}},
        {"highlight below shadow", 0, 255, 0, 50, 50, 200, 50, 1000, {{50, 0}, {126, 129}, {200, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Lut t = MakeLut(c.clip, c.white, c.black, c.bri, c.con, c.sh, c.hi, c.gamma);
        for (const auto& p : c.points) EXPECT_EQ(t[p.in], p.out) << "input " << p.in;
        // The points are only samples; this covers the whole table, since no setting may make a
        // brighter input come out darker.
        for (int i = 1; i < 256; ++i) EXPECT_GE(t[i], t[i - 1]) << "monotonic at " << i;
    }
    EXPECT_EQ(OnxipCommonCreateLUT(nullptr, 0, 255, 0, 50, 50, 0, 255, 1000), ONXIP_ERR_INVALID_ARG);
}

TEST_F(OnxipCommonConversion, BrightnessContrastOnATable) {
    Lut in{};
    // A falling table shows that the values in the table are mapped, not their indexes: mapping
    // the indexes would give a rising result.
    for (int i = 0; i < 256; ++i) in[i] = static_cast<uint8_t>(255 - i);
    Lut out{};
    ASSERT_EQ(OnxipCommonConvertLUT_BriCont(in.data(), out.data(), 50, 50), 0);
    EXPECT_EQ(out, in);
    // On the identity, the same steps as the curve builder.
    Lut ident{};
    for (int i = 0; i < 256; ++i) ident[i] = static_cast<uint8_t>(i);
    for (int bri : {0, 50, 80}) {
        for (int con : {10, 50, 100}) {
            ASSERT_EQ(OnxipCommonConvertLUT_BriCont(ident.data(), out.data(), static_cast<uint8_t>(bri),
                                                    static_cast<uint8_t>(con)),
                      0);
            // Clip, shadow, highlight and gamma are neutral here, so only brightness and contrast
            // shape the built curve and both routes must agree in all 256 entries.
            EXPECT_EQ(out, MakeLut(0, 255, 0, bri, con, 0, 255, 1000)) << bri << "/" << con;
        }
    }
    // In place.
    Lut t = ident;
    ASSERT_EQ(OnxipCommonConvertLUT_BriCont(t.data(), t.data(), 50, 100), 0);
    // The same point as in the "contrast 100" row above: 32 becomes 9.
    EXPECT_EQ(t[32], 9);
    EXPECT_EQ(OnxipCommonConvertLUT_BriCont(nullptr, out.data(), 50, 50), ONXIP_ERR_INVALID_ARG);
}

TEST_F(OnxipCommonConversion, CurvesAreLoggedAsDumps) {
    OnxLogSetMask(ONXLOG_TRACE);
    // The returned table is not needed; the call is made for the trace line it writes.
    MakeLut(0, 255, 0, 60, 40, 0, 255, 1000);
    const std::string log = ReadLog();
    // The text is matched letter by letter, so a change to the logged wording has to be made here
    // as well.
    EXPECT_NE(log.find(", 0x04, OnxipCommonCreateLUT brightess=60 contrast=40 shadow=0 highlight=255 gamma=1000, "
                       "dump=[0x"),
              std::string::npos);
    EXPECT_NE(log.find("(256):"), std::string::npos);
}
