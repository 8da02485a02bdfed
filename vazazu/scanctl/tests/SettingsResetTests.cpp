// The settings reset against the real support library and the simulated
// scanner: the identity of the open scanner, the model's defaults in every
// record and the stores that follow the working records.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLoad.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/testsupport/TestSupport.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

class SettingsReset : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        savedHelp_ = ScanctlModule().helpPath;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        ScannerInfo = {0, 0, 0, 1};
        SelectedModelId = 0;
        SelectedDevice[0] = {};
        SelectedDevice[1] = {};
        SelectedDevice[1].modelId = 0xFFFF;
    }
    void TearDown() override {
        if (DeviceHandle) supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        UnbindSupportDll();
        ScanctlModule().helpPath = savedHelp_;
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
    }
    std::string savedHelp_;
};

TEST_F(SettingsReset, DefaultsOfTheOpenModelInEveryRecord) {
    WorkingParam.Brightness = 7;  // cleared by the reset
    IniErrorList errors[kResetErrorLists];
    ASSERT_EQ(ResetDeviceSettings(errors, nullptr), 0);
    EXPECT_STREQ(ScannerIdentity().vendor, "Korvane");
    EXPECT_STREQ(ScannerIdentity().product, "SIMSCAN DX100");
    EXPECT_EQ(CurrentScannerName, "SIMSCAN DX100");
    // Absent keys are never reported.
    EXPECT_EQ(errors[0].count, 0);
    EXPECT_EQ(errors[1].count, 0);
    // Every tone value starts valid (1-255), the resolution within the
    // model's range, and one setting for both sides puts the working
    // records into both stores.
    EXPECT_GE(+WorkingParam.Brightness, 1);
    EXPECT_GE(+WorkingParam.XResolution, +CurrentModelRecord.MinResolution);
    EXPECT_LE(+WorkingParam.XResolution, +CurrentModelRecord.MaxResolution);
    EXPECT_EQ(+WorkingParam.YResolution, +WorkingParam.XResolution);
    if (WorkingParam.SetSameDuplex == 0) {
        EXPECT_EQ(std::memcmp(&FrontSideStore.param, &WorkingParam, sizeof WorkingParam), 0);
        EXPECT_EQ(std::memcmp(&BackSideStore.param, &WorkingParam, sizeof WorkingParam), 0);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(+MultiImageParam.Slot[i].XResolution, +WorkingParam.XResolution) << i;
}

// The reset on a device of revision "02": the revision class follows the
// text on models that say so, else the model's own class; the imprinter
// block goes into the two copies of the imprinter settings record; a model
// that checks regions strictly reports a region its long-page limit moved,
// in the list of each slot it moved in.
TEST_F(SettingsReset, RevisionClassImprinterCopiesAndMovedRegions) {
    const std::string folder = plat::StateFolder("simscanner");
    plat::CreateDirectories(folder);
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "devices.ini"),
                                      "[Devices]\nCount=1\n[Device0]\nFolder=dev0\nRevision=02\n"));
    IniErrorList errors[kResetErrorLists];
    ASSERT_EQ(ResetDeviceSettings(errors, nullptr), 0);
    EXPECT_STREQ(ScannerIdentity().revision, "02");
    EXPECT_EQ(DeviceRevisionClass(), +CurrentModelRecord.Word356);
    // The model record stays bound from here: the next resets read it as changed.
    CurrentModelRecord.Byte323 = 0x1;
    ASSERT_EQ(ResetDeviceSettings(errors, nullptr), 0);
    EXPECT_EQ(DeviceRevisionClass(), 1);
    CurrentModelRecord.Byte323 = 0;
    CurrentModelRecord.Word356 = 7;
    ASSERT_EQ(ResetDeviceSettings(errors, nullptr), 0);
    EXPECT_EQ(DeviceRevisionClass(), 7);

    // The simulated model has its first imprinter only: the copies print on
    // side 1 whatever the block says, with the block's counter values.
    const EndorserSettingRecord* e = EndorserSettings();
    for (int i = 1; i < kEndorserSettingCopies; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(+e[i].EndorseSurface, 1);
        EXPECT_EQ(e[i].InitialCount, ImprinterSettings().InitialCount);
        EXPECT_EQ(+e[i].CounterStep, +ImprinterSettings().CounterStep);
        EXPECT_EQ(+e[i].EndorseDirect, +ImprinterSettings().EndorseDirect);
        EXPECT_EQ(+e[i].SideFlag, +CurrentModelRecord.ImprinterSides);
        EXPECT_EQ(+e[i].StringLength, std::strlen(e[i].EndorseString));
    }

    // A long-page row whose feeder limit (4 inches wide) undercuts the paper.
    CurrentModelRecord.BufferMode = 22;
    CurrentModelRecord.MemoryTable[0] = 4800;
    CurrentModelRecord.MemoryTable[1] = 0;  // no length limit
    CurrentModelRecord.MultiImageFlags |= 0x1;  // multi-image output: four slots
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict);
        if (strict) CurrentModelRecord.CapabilityWord1 |= 0x40;
        for (IniErrorList& l : errors) l = IniErrorList{};
        ASSERT_EQ(ResetDeviceSettings(errors, nullptr), 0);
        EXPECT_EQ(DWORD{WorkingParam.RegionWidth}, 48000u);
        EXPECT_EQ(DWORD{CurrentPaperEntry.Width}, 48000u);  // the limit is kept in the current entry
        for (int k = 0; k < kResetErrorLists; ++k) {
            SCOPED_TRACE(k);
            const bool widthReported = std::count(errors[k].ids, errors[k].ids + errors[k].count, 14) > 0;
            EXPECT_EQ(widthReported, strict);
            EXPECT_EQ(std::count(errors[k].ids, errors[k].ids + errors[k].count, 15), 0);  // the length did not move
        }
    }
}

// The limits of a scan region: the model row's minimum width and length
// (one inch), the current paper entry's maxima.
TEST(ClampRegion, MinimumsAndPaperMaxima) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    const PaperSizeEntry savedPaper = CurrentPaperEntry;
    CurrentModelRecord = ScannerTableEntry{};
    CurrentModelRecord.BufferMode = 0;  // 8.5 x 14 inches, one inch at least
    CurrentPaperEntry.Width = 102000;
    CurrentPaperEntry.Length = 168000;
    struct Case {
        DWORD in[4], out[4];
    } const cases[] = {
        {{0, 0, 50000, 60000}, {0, 0, 50000, 60000}},          // inside
        {{0, 0, 5000, 60000}, {0, 0, 102000, 60000}},          // narrower than an inch: the paper's width
        {{95000, 0, 20000, 60000}, {0, 0, 20000, 60000}},      // no inch left beside it: left 0
        {{40000, 0, 70000, 160000}, {40000, 0, 62000, 160000}},  // beyond the paper: cut at it
        {{0, 10000, 50000, 5000}, {0, 10000, 50000, 158000}},  // shorter than an inch: to the paper's end
    };
    for (const Case& c : cases) {
        DWORD v[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        ClampScanRegion(v[0], v[1], v[2], v[3]);
        EXPECT_TRUE(std::equal(v, v + 4, c.out)) << c.in[0] << " " << c.in[1] << " " << c.in[2] << " " << c.in[3]
                                                 << " -> " << v[0] << " " << v[1] << " " << v[2] << " " << v[3];
    }
    CurrentModelRecord = savedModel;
    CurrentPaperEntry = savedPaper;
}

// Loaded for one device, the source names its scanner after its product
// name: the part after "Korvane ", cut before a "+"; the multi-image
// sections' form cut before " #".
// The save writes section Common and the two per-side sections of the open
// scanner key by key, keeps what else the file holds, and takes the copies
// the settings dialog compares with; the load reads section Common back.
TEST_F(SettingsReset, TheSaveWritesCommonAndBothSidesAndTakesTheCopies) {
    IniErrorList errors[kResetErrorLists];
    ASSERT_EQ(ResetDeviceSettings(errors, nullptr), 0);
    const std::string savedPath = g_SettingsPath;
    g_SettingsPath = plat::JoinPath(plat::test::MakeTempDir("save"), "KVRTW0101.INI");
    const char* file = g_SettingsPath.c_str();
    ASSERT_TRUE(plat::WritePrivateProfileStringA("Common", "PageCode", "0411", file));
    ASSERT_TRUE(plat::WritePrivateProfileStringA("OTHER SCANNER", "Brightness", "5", file));
    const std::string front = CurrentScannerName, back = CurrentScannerName + "_b";
    ASSERT_FALSE(front.empty());
    // The front side is being edited: its working record is the current
    // front setting, the store keeps the one before.
    ModuleSettings().EditedSlotIndex = 0;
    WorkingParam.Brightness = 77;
    FrontSideStore.param.Brightness = 11;
    BackSideStore.param.Brightness = 99;
    // A value of section Common other than the model's default.
    const WORD jam = WorkingParam.CheckPaperJam ? 0 : 1;
    WorkingParam.CheckPaperJam = BackSideStore.param.CheckPaperJam = jam;
    MultiImageParam.Slot[2].Brightness = 33;
    EndorserSettings()[0].EnableEndorse = 1;
    ASSERT_EQ(SaveSettingsToIni(5), 1);

    auto get = [&](const std::string& section, const char* key) {
        char value[128] = {};
        plat::GetPrivateProfileStringA(section.c_str(), key, "", value, sizeof value, file);
        return std::string(value);
    };
    EXPECT_EQ(get("Common", "ImageScanner"), front);
    EXPECT_EQ(get("Common", "CheckPaperJam"), std::to_string(jam));
    EXPECT_EQ(get("Common", "PageCode"), "0411");  // not a row of the table: kept
    EXPECT_EQ(get(front, "Brightness"), "77");
    EXPECT_EQ(get(back, "Brightness"), "99");
    EXPECT_EQ(get("OTHER SCANNER", "Brightness"), "5");
    EXPECT_EQ(get(front, "PaperSupply"), std::to_string(FrontSideStore.param.PaperSupply));
    EXPECT_EQ(get(back, "PaperSupply"), "");  // a row of the front side only
    EXPECT_EQ(get(front, "CheckPaperJam"), "");  // kept in section Common
    // The copies for the change detection.
    EXPECT_EQ(std::memcmp(&SavedFrontSide, &FrontSideStore, sizeof SavedFrontSide), 0);
    EXPECT_EQ(std::memcmp(&SavedBackSide, &BackSideStore, sizeof SavedBackSide), 0);
    EXPECT_EQ(SavedSlot[2].Brightness, 33);
    EXPECT_EQ(SavedEndorserSettings.EnableEndorse, 1);

    // The load resets every setting and reads section Common back.
    ASSERT_EQ(LoadSettingsFromIni(file, 0), 0);
    EXPECT_EQ(FrontSideStore.param.CheckPaperJam, jam);
    EXPECT_EQ(BackSideStore.param.CheckPaperJam, jam);
    g_SettingsPath = savedPath;
}

TEST_F(SettingsReset, ScannerNameFromTheProductName) {
    const bool savedLibrary = ScanctlModule().loadedAsLibrary;
    const TW_IDENTITY savedIdentity = SourceIdentity;
    ScanctlModule().loadedAsLibrary = true;
    struct Case {
        const char* productName;
        const char* name;
        const char* multiImageName;
    } const cases[] = {{"Korvane SIMSCAN DX100 #2+B", "SIMSCAN DX100 #2", "SIMSCAN DX100"},
                       {"Korvane SIMSCAN DX100", "SIMSCAN DX100", "SIMSCAN DX100"},
                       {"Another source", "SIMSCAN DX100", "SIMSCAN DX100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.productName);
        std::strcpy(SourceIdentity.ProductName, c.productName);
        ASSERT_EQ(ResetDeviceSettings(nullptr, nullptr), 0);
        EXPECT_EQ(CurrentScannerName, c.name);
        EXPECT_EQ(CurrentScannerMultiImageName, c.multiImageName);
    }
    ScanctlModule().loadedAsLibrary = savedLibrary;
    SourceIdentity = savedIdentity;
}

// The reset hands the library the source's read settings again (escape 2):
// the read block sizes the reset leaves unset come back from the library
// with its own size, which it then names for every depth.
TEST_F(SettingsReset, LibraryTakesTheReadSettings) {
    ReadSettingsBlock& block = ReadSettings();
    const ReadSettingsBlock saved = block;
    block.ReadBufSizeMono = 65536;
    ASSERT_EQ(ResetDeviceSettings(nullptr, nullptr), 0);
    EXPECT_EQ(DWORD{block.ReadBufSizeMono}, 0x80000u);
    struct {
        WORD depth;
        WORD pad;
        DWORD chunk;
    } record{1, 0, 0};
    ASSERT_EQ(supportlib::SC_Escape(WORD{3}, &record, DeviceHandle), 0);
    EXPECT_EQ(record.chunk, 0x80000u);
    block = saved;
}

TEST_F(SettingsReset, NoScannerSelected) {
    SelectedModelId = 0xFFFF;
    EXPECT_EQ(ResetDeviceSettings(nullptr, nullptr), 267);
}

}  // namespace
