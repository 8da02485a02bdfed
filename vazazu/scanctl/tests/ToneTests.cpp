// Tone curves, tone records, the colour matrix, the white-level gains and
// the device tone tables. The device paths run against the real support
// library and the simulated scanner; where a test needs to see every record
// the library is handed (it keeps only the last download), the library's
// SC_Escape entry is replaced by a recorder.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/DeviceToneTables.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ToneRecords.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(ToneCurve, ValuesOfTheCurve) {
    ReadSettings().ModelFlag = 0;
    struct Case {
        const char* name;
        int x, b, s, c, h, g;
        int expected;
    };
    const Case cases[] = {
        {"neutral", 128, 50, 0, 50, 255, 10, 128},
        {"endpoint 0 whatever the brightness", 0, 80, 0, 50, 255, 10, 0},
        {"endpoint 255 whatever the brightness", 255, 20, 0, 50, 255, 10, 255},
        // Brightness 80: offset 0.375 x 0.6 = 0.225 added.
        {"brightness", 100, 80, 0, 50, 255, 10, static_cast<int>((100 / 255.0 + 0.225) * 255 + 0.5)},
        // Contrast 100: middle slope tan(pi/3).
        {"contrast 100", 128, 50, 0, 100, 255, 10,
         static_cast<int>(((1 - 1.7320508) * 0.5 + 1.7320508 * 128 / 255.0) * 255 + 0.5)},
        {"contrast 0", 128, 50, 0, 0, 255, 10,
         static_cast<int>(((1 - 0.57735027) * 0.5 + 0.57735027 * 128 / 255.0) * 255 + 0.5)},
        // Shadow 30 = highlight 30: the range is 30-31.
        {"equal shadow and highlight, below", 30, 50, 30, 50, 30, 10, 0},
        {"equal shadow and highlight, above", 32, 50, 30, 50, 30, 10, 255},
        {"shadow and highlight stretch", 75, 50, 50, 50, 150, 10, 64},  // a quarter of the range
        {"gamma 2.0", 64, 50, 0, 50, 255, 20, static_cast<int>(std::pow(64 / 255.0, 0.5) * 255 + 0.5)},
        // Gamma 20.0 is taken as 9.9.
        {"gamma above 99", 64, 50, 0, 50, 255, 200, static_cast<int>(std::pow(64 / 255.0, 10 / 99.0) * 255 + 0.5)},
        {"gamma 0 is linear", 64, 50, 0, 50, 255, 0, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToneCurveValue(c.x, c.b, c.s, c.c, c.h, c.g), c.expected);
    }
    // Models with the tone-word bit 23 run the endpoints through the curve.
    ReadSettings().ModelFlag = 1;
    EXPECT_EQ(ToneCurveValue(0, 80, 0, 50, 255, 10), static_cast<int>(0.225 * 255 + 0.5));
    ReadSettings().ModelFlag = 0;
}

TEST(ToneCurve, TableBlockOfDeviceBytes) {
    ReadSettings().ModelFlag = 0;
    WORD a = 0, b = 0;
    void* handle = nullptr;
    // Brightness byte 128 and contrast byte 128: 50 % each, gamma 2.0.
    ASSERT_EQ(BuildToneCurve(128, &a, &b, &handle, 128, 0, 255, 20), 0);
    EXPECT_EQ(a, 256);
    EXPECT_EQ(b, 256);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(plat::GlobalSize(handle), 0x10000u);
    const auto* table = static_cast<const BYTE*>(plat::GlobalLock(handle));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], ToneCurveValue(i, 50, 0, 50, 255, 20)) << i;
    EXPECT_EQ(table[256], 0);
    plat::GlobalUnlock(handle);

    // Gamma 0 fails and hands out nothing.
    void* none = nullptr;
    a = b = 0;
    EXPECT_EQ(BuildToneCurve(128, &a, &b, &none, 128, 0, 255, 0), 1);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(a, 0);
    ReleaseToneCurve();
}

TEST(ColorMatrix, EncodedCoefficients) {
    BYTE bytes[kColorMatrixBytes];
    EncodeColorMatrix(bytes);
    const BYTE expected[kColorMatrixBytes] = {0x04, 0x6F, 0x10, 0x7A, 0x00, 0x0A, 0x10, 0xA3, 0x04,
                                              0xAF, 0x10, 0x0C, 0x10, 0x0B, 0x10, 0x50, 0x04, 0x5B};
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + kColorMatrixBytes),
              std::vector<BYTE>(expected, expected + kColorMatrixBytes));
}

// Gains of one measurement: 8-bit and 16-bit samples, the darkest third
// left out, the colour planes and their byte order.
TEST(WhiteLevel, GainsOfAMeasurement) {
    auto info = [](WORD pixels, BYTE width, BYTE lines, WORD t0, WORD t1, WORD t2) {
        std::vector<BYTE> b(32, 0);
        b[0] = static_cast<BYTE>(pixels >> 8), b[1] = static_cast<BYTE>(pixels);
        b[2] = width;
        b[3] = lines;
        const WORD t[3] = {t0, t1, t2};
        for (int i = 0; i < 3; ++i) b[9 + 2 * i] = static_cast<BYTE>(t[i] >> 8), b[10 + 2 * i] = static_cast<BYTE>(t[i]);
        return b;
    };
    auto gains = [](const std::vector<BYTE>& in, const std::vector<BYTE>& data, bool colour, bool big) {
        BYTE block[32];
        std::memcpy(block, in.data(), 32);
        return ComputeWhiteLevelGains(block, data.data(), data.size(), colour, big);
    };
    // Gray, 8-bit, 2 pixels x 3 lines; pixel 0 reads 200, 100, 200 (the 100
    // is left out: average 200 x 256 = 51200), pixel 1 reads 40 (10240, not
    // above 0x3FFF: the target itself).
    const std::vector<BYTE> gray8 = {200, 40, 100, 40, 200, 40};
    std::vector<BYTE> g = gains(info(2, 1, 3, 30000, 0, 0), gray8, false, false);
    const WORD gain0 = static_cast<WORD>(30000.0 * 16384 / 51200 + 0.5);
    EXPECT_EQ(g, (std::vector<BYTE>{static_cast<BYTE>(gain0 >> 8), static_cast<BYTE>(gain0), 0x75, 0x30}));

    // 16-bit samples are taken as they are.
    std::vector<BYTE> gray16(4);
    const WORD sample = 40000;
    std::memcpy(gray16.data(), &sample, 2);
    std::memcpy(gray16.data() + 2, &sample, 2);
    g = gains(info(1, 2, 2, 20000, 0, 0), gray16, false, false);
    const WORD gain16 = static_cast<WORD>(20000.0 * 16384 / 40000 + 0.5);
    EXPECT_EQ(g, (std::vector<BYTE>{static_cast<BYTE>(gain16 >> 8), static_cast<BYTE>(gain16)}));

    // Colour: 1 pixel, 3 lines become 3 pixels (R, G, B) of 1 line; the
    // targets go per channel; planes come back little-endian.
    const std::vector<BYTE> colour = {0, 0, 0};
    g = gains(info(1, 1, 3, 0x0102, 0x0304, 0x0506), colour, true, false);
    EXPECT_EQ(g, (std::vector<BYTE>{0x02, 0x01, 0x04, 0x03, 0x06, 0x05}));
    g = gains(info(1, 1, 3, 0x0102, 0x0304, 0x0506), colour, true, true);
    EXPECT_EQ(g, (std::vector<BYTE>{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}));
    // A first target of 0 gives 15 to every channel.
    g = gains(info(1, 1, 3, 0, 0x0304, 0x0506), colour, true, true);
    EXPECT_EQ(g, (std::vector<BYTE>{0, 15, 0, 15, 0, 15}));
    // Data shorter than the information block says: nothing.
    EXPECT_TRUE(gains(info(4, 1, 3, 1, 1, 1), gray8, false, false).empty());
}

// The escape records the recorder saw.
struct EscapeCall {
    WORD code;
    std::vector<BYTE> record;
};
std::vector<EscapeCall> g_escapes;
WORD g_failAtCall = 0xFFFF;
BYTE g_deviceTable[256];

WORD RecordEscape(WORD code, void* record, void*) {
    EscapeCall c{code, {}};
    if (code == 5 || code == 22) c.record.assign(static_cast<BYTE*>(record), static_cast<BYTE*>(record) + 12);
    if (code == 17) {
        // The library's request form: three words, the index out, the table out.
        struct Form {
            WORD kind, variant, mode;
            int32_t* index;
            BYTE* table;
        };
        auto* f = static_cast<Form*>(record);
        c.record = {static_cast<BYTE>(f->kind), static_cast<BYTE>(f->variant), static_cast<BYTE>(f->mode)};
        std::memcpy(f->table, g_deviceTable, 256);
    }
    g_escapes.push_back(c);
    return g_escapes.size() - 1 == g_failAtCall ? 269 : 0;
}

class DeviceTone : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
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
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        WorkingParam = {};
        WorkingParamEx = {};
        ReadSettings().ModelFlag = 0;
        g_escapes.clear();
        g_failAtCall = 0xFFFF;
    }
    void TearDown() override {
        ScEntryTable[kEntry_SC_Escape].proc = savedEscape_;
        if (DeviceHandle) supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        UnbindSupportDll();
        if (sim_) plat::FreeLibrary(sim_);
        CurrentModelRecord = {};
        DsCaller() = {};
        ScanctlModule().helpPath = savedHelp_;
    }
    void RecordEscapes() {
        savedEscape_ = ScEntryTable[kEntry_SC_Escape].proc;
        ScEntryTable[kEntry_SC_Escape].proc = reinterpret_cast<EntryProc>(&RecordEscape);
    }
    std::vector<uint8_t> Download(uint8_t type, uint16_t* qualifier = nullptr) {
        using DownloadFn = int (*)(int, uint8_t, uint16_t*, void*, uint32_t, uint32_t*);
        auto download = reinterpret_cast<DownloadFn>(plat::GetProcAddress(sim_, "SimScannerGetDownload"));
        std::vector<uint8_t> out(1024);
        uint32_t length = 0;
        uint16_t q = 0;
        if (download(0, type, &q, out.data(), static_cast<uint32_t>(out.size()), &length) != 0) return {};
        if (qualifier) *qualifier = q;
        out.resize(std::min<size_t>(length, out.size()));
        return out;
    }
    static std::vector<WORD> Words(const std::vector<BYTE>& record) {
        std::vector<WORD> w(record.size() / 2);
        std::memcpy(w.data(), record.data(), w.size() * 2);
        return w;
    }
    plat::HMODULE sim_ = nullptr;
    EntryProc savedEscape_ = nullptr;
    std::string savedHelp_;
};

TEST_F(DeviceTone, ColorMatrixReachesTheDevice) {
    ASSERT_EQ(BuildColorMatrix(), 1);
    BYTE expected[kColorMatrixBytes];
    EncodeColorMatrix(expected);
    EXPECT_EQ(Download(0x83), std::vector<uint8_t>(expected, expected + kColorMatrixBytes));
}

// Each channel's record goes to the device, which receives its tone table
// (the library sends one per record; the last one, channel 2, is kept).
TEST_F(DeviceTone, ToneRecordsReachTheDevicePerChannel) {
    ASSERT_EQ(SendGammaFromSettings(10, nullptr, 0, 0, 255, 128, 128), 0);
    uint16_t qualifier = 0xFFFF;
    const std::vector<uint8_t> table = Download(0x81, &qualifier);
    EXPECT_EQ(qualifier & 0xFF, 2);
    ASSERT_EQ(table.size(), 256u);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 255);
}

TEST_F(DeviceTone, ToneRecordsByKind) {
    RecordEscapes();
    using W = std::vector<WORD>;
    // Kind 0: one record for all three channels, contrast sent as 256 - byte.
    ASSERT_EQ(SendGammaFromSettings(18, nullptr, 5, 0, 250, 100, 90), 0);
    ASSERT_EQ(g_escapes.size(), 3u);
    for (WORD ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(g_escapes[ch].code, 5);
        EXPECT_EQ(Words(g_escapes[ch].record), (W{ch, 100, 166, 250, 5, 18}));
    }
    // Kind 1: per channel; the hundredths form uses code 22.
    g_escapes.clear();
    const ToneChannelValues v{{180, 190, 200}, {250, 251, 252}, {1, 2, 3}, {100, 101, 102}, {90, 91, 92}};
    ASSERT_EQ(SendGammaFromSettings2(180, 90, 250, 1, 1, 100, &v), 0);
    ASSERT_EQ(g_escapes.size(), 3u);
    EXPECT_EQ(g_escapes[2].code, 22);
    EXPECT_EQ(Words(g_escapes[2].record), (W{2, 102, 164, 252, 3, 200}));
    // The first failing channel ends the sending with its status.
    g_escapes.clear();
    g_failAtCall = 1;
    EXPECT_EQ(SendGammaFromSettings(10, nullptr, 0, 1, 255, 128, 128, &v), 269);
    EXPECT_EQ(g_escapes.size(), 2u);
    // Driven by the software image-processing package: its gamma setting.
    g_escapes.clear();
    g_failAtCall = 0xFFFF;
    DsCaller().PackageCaller = 1;
    SourceOptions().MNDRGamma = 14;
    ASSERT_EQ(SendGammaFromSettings(18, nullptr, 0, 0, 255, 128, 128), 0);
    EXPECT_EQ(Words(g_escapes[0].record)[5], 14);
}

// The base table comes from the library (which keeps no pattern of its own
// for this model: the identity) and the slot's table is that base indexed
// by the slot's curve.
TEST_F(DeviceTone, SlotTableRebuiltFromTheLibrarysBaseTable) {
    static const BYTE marker = 0;
    ImageSlotParam slot{};
    ImageSlotParamEx ext{};
    slot.ImageComposition = 2;
    ext.GammaPattern = 1;
    ext.BrightnessRed = 128;  // 50 %
    ext.ContrastRed = 204;    // 80 %
    ext.ShadowRed = 0x0110;   // low byte 16
    ext.HighlightRed = 0x01F0;
    BYTE base[256];
    // A model without device tone tables: the identity, without a call.
    RecordEscapes();
    EXPECT_EQ(BuildBaseLut(slot, ext, base), 0);
    EXPECT_TRUE(g_escapes.empty());
    for (int i = 0; i < 256; ++i) ASSERT_EQ(base[i], i);
    ScEntryTable[kEntry_SC_Escape].proc = savedEscape_;

    CurrentModelRecord.PatternTable = &marker;
    CurrentModelRecord.CapabilityWord3 = 0x200;
    std::memset(base, 0xAA, sizeof base);
    EXPECT_EQ(BuildBaseLut(slot, ext, base), 0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(base[i], i);

    WORD a = 0, b = 0;
    void* handle = nullptr;
    ASSERT_EQ(BuildSlotLut(&a, &handle, &b, slot, ext, 2.25), 0);
    EXPECT_EQ(a, 256);
    EXPECT_EQ(b, 256);
    ASSERT_NE(handle, nullptr);
    const auto* table = static_cast<const BYTE*>(plat::GlobalLock(handle));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], ToneCurveValue(i, 50, 16, 80, 240, 22)) << i;
    plat::GlobalUnlock(handle);
    plat::GlobalFree(handle);
}

TEST_F(DeviceTone, SlotTableRequestsAndIndexesTheBase) {
    static const BYTE marker = 0;
    CurrentModelRecord.PatternTable = &marker;
    ImageSlotParam slot{};
    ImageSlotParamEx ext{};
    slot.ImageComposition = 5;
    slot.HalfTone = 3;
    ext.GammaPattern = 6;
    ext.BrightnessRed = 128;
    ext.ContrastRed = 128;
    ext.HighlightRed = 255;
    for (int i = 0; i < 256; ++i) g_deviceTable[i] = static_cast<BYTE>(255 - i);
    RecordEscapes();

    // Without ModelFlags334 bit 0x200 the table stays zero.
    WORD a = 0, b = 0;
    void* handle = nullptr;
    ASSERT_EQ(BuildSlotLut(&a, &handle, &b, slot, ext, 1.0), 0);
    EXPECT_EQ(a, 256);
    const auto* zero = static_cast<const BYTE*>(plat::GlobalLock(handle));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(zero[i], 0);
    plat::GlobalUnlock(handle);
    plat::GlobalFree(handle);
    EXPECT_TRUE(g_escapes.empty());

    CurrentModelRecord.CapabilityWord3 = 0x200;
    ASSERT_EQ(BuildSlotLut(&a, &handle, &b, slot, ext, 1.0), 0);
    ASSERT_EQ(g_escapes.size(), 1u);
    EXPECT_EQ(g_escapes[0].code, 17);
    EXPECT_EQ(g_escapes[0].record, (std::vector<BYTE>{5, 6, 3}));
    const auto* table = static_cast<const BYTE*>(plat::GlobalLock(handle));
    // The neutral curve keeps i, so the table is the device's base.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], 255 - i) << i;
    plat::GlobalUnlock(handle);
    plat::GlobalFree(handle);
}

}  // namespace
