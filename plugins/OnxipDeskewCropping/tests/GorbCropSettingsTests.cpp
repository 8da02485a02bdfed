// The GorbCrop engine's settings files, its tone table and the carrier-sheet
// tone routines.
#include "plugins/OnxipDeskewCropping/PluginState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ToneTable.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace gorbcrop;

class GorbSettings : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = plat::test::MakeTempDir("gorb");
        SetEngineIniPathFrom(folder_);
    }
    void WriteGorbIni(const std::string& text) { ASSERT_TRUE(plat::test::WriteFile(folder_ + "/Gorb.ini", text)); }
    static void WriteStiIni(const std::string& text) {
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("Windows"), "kvrtwsti.ini"), text));
    }
    std::string folder_;
};

TEST_F(GorbSettings, DefaultsWithoutAFile) {
    EXPECT_EQ(EngineIniPath(), folder_ + "/Gorb.ini");
    EXPECT_EQ(ReadCropErrorMode(), 0);
    EXPECT_FALSE(ReadHWEdgeDetection());
    EXPECT_EQ(ReadLightBGLevel(), 40);
    EXPECT_EQ(ReadVerticalNoiseW(), 8);
    EXPECT_EQ(ReadBoundaryMode(), 0);
    EXPECT_EQ(ReadForcedHoleRemove(), 0);
    EXPECT_EQ(ReadBackgroundThreshold(), 0);
    DuplexSliceSettings slices{};
    ReadDuplexSliceSettings(&slices);
    EXPECT_EQ(slices.gapSliceX, 30);
    EXPECT_EQ(slices.bigThGap, 10);
    // The ini values apply only where the caller passes 0xFFFF.
    uint16_t width = 0xFFFF, ignore = 0xFFFF;
    ReadSearchSettings(&width, &ignore);
    EXPECT_EQ(width, 22);
    EXPECT_EQ(ignore, 0);
    width = 7, ignore = 9;
    ReadSearchSettings(&width, &ignore);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(ignore, 9);
}

TEST_F(GorbSettings, SearchSettingsFromTheFile) {
    WriteGorbIni("[FBCROP]\nSearchWidth=40000\nIgnoreLength=120\n");
    uint16_t width = 0xFFFF, ignore = 0xFFFF;
    ReadSearchSettings(&width, &ignore);
    EXPECT_EQ(width, 0);  // bit 15 set once read as 16 bits
    EXPECT_EQ(ignore, 120);
    WriteGorbIni("[GorbCrop]\nHWEdgeDetection=1\nLightBGLevel=abc\n");
    EXPECT_TRUE(ReadHWEdgeDetection());
    EXPECT_EQ(ReadLightBGLevel(), 0);  // not a number
}

// CropBackGroundThreshold of the still-image settings wins over
// BackGroundThreshold, which counts only while the other is 0.
TEST_F(GorbSettings, BackgroundThresholdInTheToneTable) {
    WriteGorbIni("[GorbCrop]\nBackGroundThreshold=50\n");
    EXPECT_EQ(ReadBackgroundThreshold(), 50);
    WriteStiIni("[Common]\nCropBackGroundThreshold=30\n");
    EXPECT_EQ(ReadBackgroundThreshold(), 30);

    onxdc::ResetDefaultLutSet();
    Engine().whiteIsZero = false;
    SelectToneTable(3, onxdc::DefaultLutSet);
    const uint8_t* t = Engine().toneTable;
    for (int i = 1; i < 30; ++i) EXPECT_EQ(t[i], 0) << i;
    for (int i = 30; i < 256; ++i) EXPECT_EQ(t[i], i - 1) << i;
}

TEST(GorbToneTable, FromTheLutSet) {
    onxdc::ResetDefaultLutSet();
    uint8_t table[256];
    // The identity set: entry i = i - 1 from 1 on, 0 at 0.
    BuildToneTableInto(table, onxdc::DefaultLutSet, false, 0);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 0);
    EXPECT_EQ(table[128], 127);
    EXPECT_EQ(table[255], 254);
    // White is zero: the scale is inverted, levels whose inverse lies below
    // the threshold are white.
    BuildToneTableInto(table, onxdc::DefaultLutSet, true, 20);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[100], 100);
    EXPECT_EQ(table[240], 255);
    EXPECT_EQ(table[235], 235);
    // A set whose data never reaches a level maps it to 255.
    uint8_t set[1034] = {};
    set[4] = 1, set[6] = 1;
    for (int i = 0; i < 256; ++i) set[10 + i] = static_cast<uint8_t>(i / 2);
    BuildToneTableInto(table, set, false, 0);
    EXPECT_EQ(table[11], 20);
    EXPECT_EQ(table[200], 255);
    // 1024 entries: the table stays all zero.
    set[4] = 4;
    BuildToneTableInto(table, set, false, 0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], 0) << i;
    // No set at all: the plain table.
    BuildToneTableInto(table, nullptr, true, 0);
    EXPECT_EQ(table[0], 255);
    EXPECT_EQ(table[255], 0);
    // Another LUT kind: the plain table too.
    Engine().whiteIsZero = false;
    SelectToneTable(0, nullptr);
    EXPECT_EQ(Engine().toneTable[17], 17);
}

TEST(GorbCarrierTone, GammaTableAndItsApplication) {
    uint8_t gamma[256];
    BuildCarrierGammaTable(10, 240, gamma, 1.1);
    EXPECT_EQ(gamma[9], 0);
    EXPECT_EQ(gamma[10], 0);
    EXPECT_EQ(gamma[240], 255);
    for (int i = 11; i < 240; ++i) EXPECT_GE(gamma[i], gamma[i - 1]) << i;
    // 255 x (115 / 230)^(1 / 1.1) + 0.5
    EXPECT_EQ(gamma[125], 136);

    uint8_t inverse[256];
    for (int i = 0; i < 256; ++i) inverse[i] = static_cast<uint8_t>(255 - i);
    uint8_t same[256];
    for (int i = 0; i < 256; ++i) same[i] = static_cast<uint8_t>(i);
    // Two rows of four pixels, stride 14.
    uint8_t pixels[28];
    for (int i = 0; i < 28; ++i) pixels[i] = 10;
    ApplySplitToneTable(same, inverse, ToneSplit{1, 1}, pixels, 4, 2, 14);
    EXPECT_EQ(pixels[0], 245);  // left of the split: table B
    EXPECT_EQ(pixels[3], 10);   // from the split on: table A
    EXPECT_EQ(pixels[12], 10);  // past the row's pixels: untouched
    EXPECT_EQ(pixels[14], 245);
    ApplySplitToneTable(same, inverse, ToneSplit{2, 1}, pixels, 4, 2, 14);  // side 2 swaps the tables
    EXPECT_EQ(pixels[0], 245);
    EXPECT_EQ(pixels[3], 245);
    ApplyToneTable(inverse, pixels, 4, 2, 14);
    EXPECT_EQ(pixels[0], 10);
    EXPECT_EQ(pixels[12], 10);
}

// The learned duplex gaps live in the per-user file; without its folder
// they cannot be kept and read back as 0, and nothing fails.
TEST(GorbDuplexSettings, GapsRoundTripOnlyWithTheFolder) {
    SetUserIniPath();
    const DuplexGaps gaps{12, -3, 0, 7};
    WriteDuplexGaps(gaps);
    DuplexGaps read{1, 1, 1, 1};
    ReadDuplexGaps(&read);
    EXPECT_EQ(read.xAB, 0);
    EXPECT_EQ(read.yBA, 0);
    ASSERT_TRUE(plat::CreateDirectories(plat::DirName(UserIniPath())));
    WriteDuplexGaps(gaps);
    ReadDuplexGaps(&read);
    EXPECT_EQ(read.xAB, 12);
    EXPECT_EQ(read.yAB, -3);
    EXPECT_EQ(read.yBA, 7);
    EXPECT_NE(UserIniPath().find("/Korvane/GORB/"), std::string::npos);
}

// Without a GorbCrop module and a Gorb.ini beside the program, the
// folded-corner limit is 80 mm^2.
TEST(GorbRqmxSettings, LimitDefault) { EXPECT_EQ(ReadRqmxLimit(), 80); }

}  // namespace
