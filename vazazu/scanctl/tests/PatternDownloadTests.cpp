// The patterns chosen and downloaded before a sheet, per image mode and
// model, as the simulated scanner received them through the real support
// library; and the blocks of the scan-start routines.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/scan/PatternDownloads.h"
#include "vazazu/scanctl/scan/ScanStartRoutines.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using DownloadFn = int (*)(int, uint8_t, uint16_t*, void*, uint32_t, uint32_t*);

class PatternDownloads : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        savedHelp_ = ScanctlModule().helpPath;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        ScannerInfo = {0, 0, 0, 1};
        SelectedModelId = 0;
        SelectedDevice[0] = {};
        SelectedDevice[0].modelId = 0;
        SelectedDevice[1] = {};
        SelectedDevice[1].modelId = 0xFFFF;
        ASSERT_EQ(BindSupportDll(), 1);
        ASSERT_EQ(OpenScannerDevice(), 0);
        ASSERT_NE(DeviceHandle, nullptr);
        sim_ = plat::LoadLibraryA("simscanner.dll");
        ASSERT_NE(sim_, nullptr);
        download_ = reinterpret_cast<DownloadFn>(plat::GetProcAddress(sim_, "SimScannerGetDownload"));
        ASSERT_NE(download_, nullptr);
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        CurrentModelRecord.DefaultTables[4] = kGrayTone;
        CurrentModelRecord.DefaultTables[1] = kBinaryTone;
        WorkingParam = {};
        WorkingParamEx = {};
        FrontSideStore = {};
        BackSideStore = {};
        ScanState() = {};
        FrontSideStore.param.OutErrorMsg = 1;
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 1);
    }
    void TearDown() override {
        if (DeviceHandle) supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        UnbindSupportDll();
        if (sim_) plat::FreeLibrary(sim_);
        ScanctlModule().helpPath = savedHelp_;
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        WorkingParam = {};
        FrontSideStore = {};
        BackSideStore = {};
    }
    // The last gamma download (SEND type 0x03): its bytes and side; empty when none.
    std::vector<uint8_t> Gamma(uint16_t* side = nullptr) {
        std::vector<uint8_t> out(4096);
        uint32_t length = 0;
        uint16_t q = 0;
        if (download_(0, 0x03, &q, out.data(), 4096, &length) != 0) return {};
        out.resize(length);
        if (side) *side = q;
        return out;
    }
    void Control(const char* command) {
        using ControlFn = int (*)(int, const char*);
        auto control = reinterpret_cast<ControlFn>(plat::GetProcAddress(sim_, "SimScannerControl"));
        ASSERT_EQ(control(0, command), 0) << command;
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& b : plat::ShownMessageBoxes()) texts.push_back(b.text);
        plat::ClearShownMessageBoxes();
        return texts;
    }

    static constexpr WORD kGrayTone[6] = {22, 10, 240, 18, 0, 255};
    static constexpr WORD kBinaryTone[6] = {10, 0, 255, 16, 0, 255};
    plat::HMODULE sim_ = nullptr;
    DownloadFn download_ = nullptr;
    std::string savedHelp_;
};

// The built-in gamma table truncates: entry i = trunc(255 (i / 255)^(1 / gamma)).
BYTE GammaEntry(double gamma, int i) { return static_cast<BYTE>(255.0 * std::pow(i / 255.0, 1.0 / gamma)); }

TEST_F(PatternDownloads, GammaPatternPerImageMode) {
    CurrentModelRecord.CapabilityWord1 = 1u << 30;  // gamma patterns from the model's tone records
    struct Case {
        WORD composition, gammaPattern;
        double gamma;  // 0: nothing sent
    } cases[] = {
        {0, 0, 1.0},  // binary: linear
        {2, 0, 1.0},  // grey without a colour profile: set 1 of the binary record
        {1, 6, 1.6},  // halftone, model default: set 2 of the binary record
        {2, 6, 1.8},
        {5, 0, 0},    // colour gets no gamma pattern
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.composition << "/" << c.gammaPattern);
        Control("reset");
        WorkingParam.ImageComposition = c.composition;
        WorkingParamEx.GammaPattern = c.gammaPattern;
        ASSERT_EQ(DownloadTonePatterns(), 0);
        const std::vector<uint8_t> sent = Gamma();
        if (c.gamma == 0) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 266u);
        EXPECT_EQ(sent[4], 0x01);  // 256 bytes, big-endian on the device
        EXPECT_EQ(sent[5], 0x00);
        EXPECT_EQ(sent[10 + 128], GammaEntry(c.gamma, 128));
        EXPECT_EQ(sent[10 + 255], 255);
    }
}

TEST_F(PatternDownloads, SidesAndUnsentRecords) {
    CurrentModelRecord.CapabilityWord1 = 1u << 30;
    CurrentModelRecord.DuplexCapable = 1;
    // Duplex with the same settings on both sides: two records, sides 0 and 1.
    WorkingParam.DoubleSide = 1;
    WorkingParam.SetSameDuplex = 1;
    FrontSideStore.param.ImageComposition = BackSideStore.param.ImageComposition = 0;
    Control("reset");
    ASSERT_EQ(DownloadTonePatterns(), 0);
    uint16_t side = 9;
    ASSERT_FALSE(Gamma(&side).empty());
    EXPECT_EQ(side, 1);

    // Same settings off, output mode 0: the working record alone, side 0.
    WorkingParam.SetSameDuplex = 0;
    Control("reset");
    ASSERT_EQ(DownloadTonePatterns(), 0);
    ASSERT_FALSE(Gamma(&side).empty());
    EXPECT_EQ(side, 0);

    // GammaPattern 5 with GammaCorrection 0 and no extension option: nothing.
    CurrentModelRecord.CapabilityWord1 = 0;
    WorkingParamEx.GammaPattern = 5;
    WorkingParamEx.GammaCorrection = 0;
    Control("reset");
    ASSERT_EQ(DownloadTonePatterns(), 0);
    EXPECT_TRUE(Gamma().empty());
    WorkingParamEx.GammaCorrection = 2.0;
    ASSERT_EQ(DownloadTonePatterns(), 0);
    const std::vector<uint8_t> sent = Gamma();
    ASSERT_EQ(sent.size(), 266u);
    EXPECT_EQ(sent[10 + 64], GammaEntry(2.0, 64));
}

// A dither pattern text file of the model's size reaches the device as a
// SEND of data type 0x02 with its width and height; a pattern outside the
// model's limits is refused as bad content (291).
TEST_F(PatternDownloads, ADitherPatternFileReachesTheDevice) {
    CurrentModelRecord.DitherDownloadSupport = 1;
    const WORD limits[4] = {2, 2, 8, 8};
    std::memcpy(CurrentModelRecord.Words82, limits, sizeof limits);
    FrontSideStore.param.ImageComposition = 1;
    FrontSideStore.param.HalfTone = 4;
    const std::string file = plat::JoinPath(plat::test::MakeTempDir(), "pattern.dth");
    ASSERT_TRUE(plat::test::WriteFile(file, "4,2,\r\n10,20,30,40,\r\n50,60,70,80,\r\n"));
    std::strcpy(WorkingParamEx.DownloadDither1, file.c_str());
    Control("reset");
    ASSERT_EQ(DownloadDitherPatterns(), 0);
    std::vector<uint8_t> sent(64);
    uint32_t length = 0;
    uint16_t side = 9;
    ASSERT_EQ(download_(0, 0x02, &side, sent.data(), 64, &length), 0);
    ASSERT_EQ(length, 18u);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(sent[5], 4);  // width, big-endian on the wire
    EXPECT_EQ(sent[7], 2);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 10, sent.begin() + 18),
              (std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 70, 80}));

    ASSERT_TRUE(plat::test::WriteFile(file, "9,2,1,2,3,4,5,6,7,8,9,1,2,3,4,5,6,7,8,9"));  // 9 wide
    Boxes();
    EXPECT_EQ(DownloadDitherPatterns(), 5);
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), GetStatusText(291));
}

TEST_F(PatternDownloads, ToneFileDitherAndDropoutFilesFailWithTheirCodes) {
    // Halftone with error diffusion and dropout "none" read in colour: the
    // er variant of the tone pattern file; missing here.
    EXPECT_STREQ(TonePatternFileName(0, 5, 1), "erLinear.lut");
    EXPECT_STREQ(TonePatternFileName(1, 0, 1), "Soft.lut");
    EXPECT_STREQ(TonePatternFileName(2, 5, 2), "Sharp.lut");
    WorkingParam.ImageComposition = 1;
    WorkingParam.HalfTone = 5;
    WorkingParam.DropOutColor = 6;
    EXPECT_EQ(DownloadTonePatterns(), 5);
    auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), GetStatusText(290));
    EXPECT_TRUE(Gamma().empty());

    // A downloaded dither pattern whose file is missing.
    CurrentModelRecord.DitherDownloadSupport = 1;
    FrontSideStore.param.ImageComposition = 1;
    FrontSideStore.param.HalfTone = 4;
    std::strcpy(WorkingParamEx.DownloadDither1, "/nonexistent/dither.txt");
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 1);
    EXPECT_EQ(DownloadDitherPatterns(), 5);
    boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), GetStatusText(290));

    // Custom dropout patterns: the LUT text files of the custom colours,
    // checked only on models that take them themselves; a missing file
    // fails with 5.
    const LutNameBlock savedNames = LutNames();
    CurrentModelRecord.DropoutFlags = (1u << 14) | (1u << 13);
    CurrentModelRecord.CapabilityWord3 = 1u << 10;  // check only
    const std::string pattern = plat::JoinPath(plat::test::MakeTempDir(), "custom0.lut");
    std::string text = "4096,256,\r\n";
    for (int i = 0; i < 4096; ++i) text += std::to_string(i % 3 == 0 ? 127 : 128) + (i % 16 == 15 ? ",\r\n" : ",");
    text += "10,\r\n20,\r\n30,\r\n0,\r\n40,\r\n1,\r\n";  // one colour group after the table
    ASSERT_TRUE(plat::test::WriteFile(pattern, text));
    std::snprintf(LutNames().names[0], sizeof LutNames().names[0], "%s", pattern.c_str());
    FrontSideStore.param.DropOutColor = 7;
    BackSideStore.param.DropOutColor = 7;
    Control("reset");
    EXPECT_EQ(DownloadCustomDropoutPatterns(0), 0);
    std::vector<uint8_t> sent(4106 + 16);
    uint32_t length = 0;
    uint16_t qualifier = 0;
    EXPECT_NE(download_(0, 0x84, &qualifier, sent.data(), static_cast<uint32_t>(sent.size()), &length), 0);
    EXPECT_EQ(DownloadCustomDropoutPatterns(2), 0);  // nothing in batch state 2

    // Sent: the 4096 table values after the 10-byte head with the size 4096
    // and the kind 256 (big-endian on the wire).
    CurrentModelRecord.CapabilityWord3 = 0;
    ASSERT_EQ(DownloadCustomDropoutPatterns(0), 0);
    ASSERT_EQ(download_(0, 0x84, &qualifier, sent.data(), static_cast<uint32_t>(sent.size()), &length), 0);
    ASSERT_EQ(length, 4106u);
    EXPECT_EQ((std::vector<uint8_t>{sent[4], sent[5], sent[6], sent[7]}), (std::vector<uint8_t>{0x10, 0x00, 0x01, 0x00}));
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(sent[10 + i], i % 3 == 0 ? 127 : 128) << i;
    EXPECT_EQ(LastDropoutPattern[4095], 127);

    LutNames().names[0][0] = '\0';
    EXPECT_EQ(SendDropoutPattern(0, 1), 5);
    EXPECT_EQ(DownloadCustomDropoutPatterns(0), 5);
    LutNames() = savedNames;
}

TEST(ScanStartBlocks, FirstReadDateQuantisationAndLevels) {
    BYTE date[23];
    BuildFirstReadDateBlock(date, false, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(std::memcmp(date, "FIRST READ DATE ", 16), 0);
    for (int i = 16; i < 20; ++i) EXPECT_EQ(date[i], 0) << i;
    for (int i = 20; i < 23; ++i) EXPECT_EQ(date[i], 255) << i;
    BuildFirstReadDateBlock(date, true, 2026, 12, 17, 9, 30, 5);
    EXPECT_EQ(date[17], 26);
    EXPECT_EQ(date[22], 5);

    const std::vector<BYTE> block = BuildQuantBlock(64, 64, DefaultQuantTable(0), DefaultQuantTable(1));
    ASSERT_EQ(block.size(), 138u);
    EXPECT_EQ((std::vector<BYTE>{block[4], block[5], block[6], block[7]}), (std::vector<BYTE>{0, 64, 0, 64}));
    EXPECT_EQ(block[10], 8);       // 16 / 2
    EXPECT_EQ(block[10 + 64], 8);  // 17 / 2
    EXPECT_EQ(block[137], 49);     // 99 / 2

    FrontSideStore.ex.JpegSampleRate = 2;
    EXPECT_NE(QuantTableFilePath().find("qtbl444.txt"), std::string::npos);
    FrontSideStore.ex.JpegSampleRate = 0;
    for (auto [q, level] : {std::pair<WORD, WORD>{0, 1}, {40, 1}, {41, 2}, {50, 2}, {90, 6}, {91, 7}, {100, 7}})
        EXPECT_EQ(LevelFromPercent(q), level) << q;
}

}  // namespace
