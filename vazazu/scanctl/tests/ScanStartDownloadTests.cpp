// What the scan start sends the simulated scanner besides the window: the
// tone curve of a gray side on a model with a gray tone table, and the
// white-level gains on a model that needs them.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ToneRecords.h"
#include "vazazu/scanctl/scan/PatternDownloads.h"
#include "vazazu/scanctl/scan/ScanStartRoutines.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace scanctltest;

class ScanStartDownloads : public ScanctlSession {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenSession(85, &ScanStartDownloads::Notice));
        savedModel_ = CurrentModelRecord;
        sim_ = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
        ASSERT_NE(sim_, nullptr);
    }
    void TearDown() override {
        CurrentModelRecord = savedModel_;
        if (sim_) plat::FreeLibrary(sim_);
        CloseSession();
    }
    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
        return TWRC_SUCCESS;
    }
    // The last download of a SEND data type as the device took it.
    std::vector<BYTE> Download(uint8_t type) {
        using DownloadFn = int (*)(int, uint8_t, uint16_t*, void*, uint32_t, uint32_t*);
        auto download = reinterpret_cast<DownloadFn>(plat::GetProcAddress(sim_, "SimScannerGetDownload"));
        std::vector<BYTE> data(6154);
        uint32_t length = 0;
        uint16_t qualifier = 0;
        if (download == nullptr || download(0, type, &qualifier, data.data(), 6154, &length) != 0) return {};
        data.resize(std::min<size_t>(length, data.size()));
        return data;
    }

    ScannerTableEntry savedModel_{};
    plat::HMODULE sim_ = nullptr;
};

// A gray side on a model with a gray tone table and tone flag 0x10: the
// pattern sent is the tone curve of the side's brightness, contrast,
// shadow, highlight and gamma, not a plain gamma table.
TEST_F(ScanStartDownloads, GraySideGetsItsToneCurve) {
    CurrentModelRecord.ToneFlags = 0x10;
    const void* grayTable = nullptr;
    std::memcpy(&grayTable, &CurrentModelRecord.DefaultTables[4], sizeof grayTable);
    ASSERT_NE(grayTable, nullptr);
    ImageSlotParam slot = WorkingParam;
    ImageSlotParamEx ext = WorkingParamEx;
    slot.ImageComposition = 2;
    ext.BrightnessRed = 100;  // lighter than neutral
    ext.ContrastRed = 160;
    ext.ShadowRed = 10;
    ext.HighlightRed = 240;
    ext.GammaRed = 18;
    ASSERT_EQ(SendGammaPattern(ext, slot, 0, nullptr, 0, 1.0), 0);
    const std::vector<BYTE> sent = Download(0x03);
    ASSERT_EQ(sent.size(), 10u + 256u);
    const int brightness = (256 - 100) * 100 / 255, contrast = 160 * 100 / 255;
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(sent[10 + i], ToneCurveValue(i, brightness, 10, contrast, 240, 18)) << i;
    }
    // A colour side keeps the plain gamma table.
    slot.ImageComposition = 5;
    ASSERT_EQ(SendGammaPattern(ext, slot, 0, nullptr, 0, 1.0), 0);
    const std::vector<BYTE> plain = Download(0x03);
    ASSERT_EQ(plain.size(), 10u + 256u);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(plain[10 + i], i) << i;
}

// On a model that needs the white-level correction the downloads before a
// sheet measure the device's white samples and send one gain a pixel.
TEST_F(ScanStartDownloads, WhiteLevelGainsBeforeTheSheet) {
    CurrentModelRecord.Field244 = 0;
    bool restart = false;
    ASSERT_EQ(DownloadPatternsBeforeSheet(&restart), 0);
    EXPECT_TRUE(Download(0x82).empty());
    CurrentModelRecord.Field244 = 1;
    WorkingParam.ImageComposition = 2;
    ASSERT_EQ(DownloadPatternsBeforeSheet(&restart), 0);
    const std::vector<BYTE> gains = Download(0x82);
    // 16 pixels of two bytes; pixel p averages (0x40 + p) * 256 against the
    // target 0x3000.
    ASSERT_EQ(gains.size(), 32u);
    for (int p = 0; p < 16; ++p) {
        const unsigned want = static_cast<unsigned>(0x3000 * 16384.0 / ((0x40 + p) * 256) + 0.5);
        const unsigned be = (gains[2 * p] << 8) | gains[2 * p + 1];
        const unsigned le = gains[2 * p] | (gains[2 * p + 1] << 8);
        EXPECT_TRUE(be == want || le == want) << p << ": " << be << " for " << want;
    }
}

}  // namespace
