// The device escape queries and the system checks against the real support
// library and the simulated scanner. Escapes that the library does not
// answer yet are checked for what scanctl does with the library's refusal:
// the fallback value, and nothing else changed.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/devices/DeviceMutex.h"
#include "vazazu/scanctl/params/DeviceEscapes.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/ScanWindowSteps.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include "platform/base/Paths.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Sets the 16-bit settings-memory size at byte 465 of the model record.
void SetSettingsMemorySize(WORD size) {
    auto* b = reinterpret_cast<BYTE*>(&CurrentModelRecord.TrailingWord);
    b[1] = static_cast<BYTE>(size & 0xFF);
    b[2] = static_cast<BYTE>(size >> 8);
}

class DeviceEscapes : public ::testing::Test {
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
        ReadyCheckOff = 0;
        DeviceDropoutFilterCache = 0xFFFF;
    }
    void TearDown() override {
        if (DeviceHandle != nullptr) supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        DeviceHandleModelId = 0xFFFF;
        UnbindSupportDll();
        ReleaseCommandMutexCompletely();
        ScanctlModule().helpPath = savedHelp_;
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        ReadyCheckOff = 0;
        DeviceDropoutFilterCache = 0xFFFF;
    }
    // Opens the simulated scanner through the support library; the model
    // record is then set by each test.
    void OpenDevice() {
        ASSERT_EQ(BindSupportDll(), 1);
        ASSERT_EQ(OpenScannerDevice(), 0);
        ASSERT_NE(DeviceHandle, nullptr);
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
    }
    std::string savedHelp_;
};

TEST_F(DeviceEscapes, ReadyTestAsksTheDeviceUnlessSwitchedOff) {
    EXPECT_EQ(IsDeviceReady(), 0);  // no device
    ReadyCheckOff = 1;
    EXPECT_EQ(IsDeviceReady(), 0);
    ReadyCheckOff = 0;
    OpenDevice();
    EXPECT_EQ(IsDeviceReady(), 1);  // the simulated scanner is ready
    ReadyCheckOff = 1;
    EXPECT_EQ(IsDeviceReady(), 1);
}

TEST_F(DeviceEscapes, SettingsMemoryLengths) {
    OpenDevice();
    BYTE bytes[1024] = {};
    // Writing: only 256 on a 256-byte model, 256 or 512 on a 512-byte model;
    // refused lengths never reach the device and report 0 moved.
    struct Case {
        WORD size;
        DWORD asked;
        bool refused;
    } cases[] = {{256, 512, true}, {256, 255, true}, {323, 256, true}, {256, 256, false},
                 {512, 256, false}, {512, 512, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.asked);
        SetSettingsMemorySize(c.size);
        EepromDataRecord record{c.asked, bytes};
        const int rc = WriteEepromData(&record);
        if (c.refused) {
            EXPECT_EQ(rc, 1);
            EXPECT_EQ(+record.length, 0u);
        } else {
            // Accepted lengths reach the library: its answer decides, and the
            // length moved is what it reports.
            EXPECT_LE(+record.length, c.asked);
            if (rc == 0) {
                EXPECT_EQ(+record.length, c.asked);
            }
        }
    }
    // Reading asks at most the memory's size; a refused escape moves nothing.
    SetSettingsMemorySize(256);
    EepromDataRecord record{0x10000 | 1000, bytes};
    EXPECT_EQ(ReadEepromData(&record), 1);
    EXPECT_EQ(+record.length, 0u);
    EXPECT_EQ(ReadEepromData(nullptr), 1);
}

TEST_F(DeviceEscapes, DropoutFilterCache) {
    OpenDevice();
    // Nothing reported by the device: the caller's value, cache untouched.
    EXPECT_EQ(ReadEepromDropoutFilter(2), 2);
    EXPECT_EQ(GetDeviceDropoutFilter(), 0xFFFF);
    // A model without a dropout setting in its memory takes the caller's value.
    DeviceDropoutFilterCache = 1;
    EXPECT_EQ(ReadEepromDropoutFilter(0), 0);
    EXPECT_EQ(DeviceDropoutFilterCache, 0);
    // A model that keeps it there: the escape is refused by the library
    // today, so the answer is 1 and the cache stays.
    CurrentModelRecord.MaintenanceFlags = 0x2000;
    DeviceDropoutFilterCache = 4;
    EXPECT_EQ(ReadEepromDropoutFilter(0), 1);
    EXPECT_EQ(DeviceDropoutFilterCache, 4);
}

TEST_F(DeviceEscapes, PerSideQueries) {
    DWORD out = 1234;
    // A model without the features answers 0 and leaves out alone.
    EXPECT_EQ(ReadEscape1309Value(&out, 0), 0);
    EXPECT_EQ(ReadEscape130EState(1, &out), 0);
    EXPECT_EQ(out, 1234u);
    static const DWORD extra[] = {2, 0x80000033, 0x80000034};
    CurrentModelRecord.ExtendedFunctions = extra;
    EXPECT_EQ(ReadEscape1309Value(&out, 0), 0xFFFE);  // no device
    OpenDevice();
    CurrentModelRecord.ExtendedFunctions = extra;
    EXPECT_EQ(ReadEscape1309Value(nullptr, 0), 0xFFFE);
    // The simulated scanner answers both: nothing set for either side.
    EXPECT_EQ(ReadEscape1309Value(&out, 0), 0);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(ReadEscape130EState(0, &out), 0);
}

TEST_F(DeviceEscapes, StatusEscapesFallBackWhenRefused) {
    OpenDevice();
    DWORD first = 7, second = 8;
    EXPECT_EQ(ReadDeviceEscape2869(&second, &first), 0);  // "not supported": the check passes
    EXPECT_EQ(first, 7u);
    EXPECT_EQ(second, 8u);
    // The simulated scanner answers the status escapes: ready at once.
    EXPECT_EQ(GetDeviceEscape800(), 1);
    EXPECT_EQ(WaitDeviceStatusEscape(1, 3), 0);
    SheetFrontImages = 2;
    SheetImageCount3 = 1;
    ResetPageCountersAndNotify();
    EXPECT_EQ(SheetFrontImages, 0);
    EXPECT_EQ(SheetImageCount3, 0);
    EXPECT_EQ(GetPollingScanBtnSetting(), 0);
}

TEST_F(DeviceEscapes, SystemChecks) {
    EXPECT_FALSE(IsOsVersionAtLeast(5, 0));
    EXPECT_TRUE(IsOsVersionAtLeast(5, 1));
    EXPECT_TRUE(IsOsVersionAtLeast(6, 0));
    EXPECT_TRUE(IsOsVersionAtLeast());
    const int root = ::geteuid() == 0 ? 1 : 0;
    EXPECT_EQ(IsUserAdmin(), root);
    EXPECT_EQ(IsUserAdminByAccessCheck(), root);
    char version[64] = "x";
    EXPECT_EQ(GetSupportLibraryVersion(version, sizeof version), 0);
    EXPECT_STREQ(version, "");
    CacheErrorMode = 1;
    EXPECT_FALSE(IsOptionOff());
    CacheErrorMode = 0;
    EXPECT_TRUE(IsOptionOff());
}

TEST_F(DeviceEscapes, TransferKindPredicates) {
    const WORD saved = TransferMechanism;
    struct Case {
        WORD mechanism;
        WORD format;
        bool memory, file, bmp;
    } cases[] = {{TWSX_NATIVE, TWFF_BMP, false, false, false},
                 {TWSX_FILE, TWFF_BMP, false, true, true},
                 {TWSX_FILE, TWFF_TIFF, false, true, false},
                 {TWSX_MEMORY, TWFF_BMP, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mechanism);
        TransferMechanism = c.mechanism;
        EnterFileSetupLock();
        CurrentFileSetup().Format = c.format;
        LeaveFileSetupLock();
        EXPECT_EQ(GetTransferMechanism(), c.mechanism);
        EXPECT_EQ(IsMemoryTransfer(), c.memory);
        EXPECT_EQ(IsFileTransfer(), c.file);
        EXPECT_EQ(IsBmpFileTransfer(), c.bmp);
        EXPECT_EQ(GetImageFileFormat(), c.format);
    }
    // Memory transfers from the feeder need MemoryXferRetry 1; the flatbed never.
    TransferMechanism = TWSX_MEMORY;
    CurrentModelRecord.SourceFlags = 2;
    MemoryXferRetry = 1;
    EXPECT_TRUE(IsAdfMemoryXferReady());
    CurrentModelRecord.SourceFlags = 1;
    EXPECT_FALSE(IsAdfMemoryXferReady());
    EXPECT_FALSE(CheckMemoryXferSource());
    TransferMechanism = TWSX_NATIVE;
    EXPECT_TRUE(CheckMemoryXferSource());
    MemoryXferRetry = 0;
    TransferMechanism = saved;
    EnterFileSetupLock();
    CurrentFileSetup().Format = TWFF_BMP;
    LeaveFileSetupLock();
}

TEST_F(DeviceEscapes, FileTransferDefaultsStayUndoneWithoutFileMechanism) {
    OpenDevice();
    SetFileSetupDone(false);
    CurrentModelRecord.ModelId = 1;
    InitFileTransferDefaults();  // the library's mechanism is native
    EXPECT_FALSE(IsFileSetupDone());
    EXPECT_EQ(GetImageFileFormat(), TWFF_BMP);
    EXPECT_STREQ(CurrentFileSetup().FileName, "TWAIN.TMP");
}

TEST_F(DeviceEscapes, LongPageTableAndLengthDetectionOverride) {
    BYTE table[18] = {};
    const WORD res[2] = {300, 600};
    const DWORD len[2] = {1000, 2000};
    for (int i = 0; i < 2; ++i) {
        std::memcpy(table + 6 * i, &res[i], 2);
        std::memcpy(table + 6 * i + 2, &len[i], 4);
    }
    CurrentModelRecord.LongPageTable = table;
    EXPECT_EQ(GetLongPageLengthForResolution(400), 2000u);
    EXPECT_EQ(GetLongPageLengthForResolution(300), 1000u);
    EXPECT_EQ(GetLongPageLengthForResolution(1200), 0u);

    for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &CarrierSheetSetB.param}) r->BorderDetection = 2;
    ApplyModelOverride(11);  // a model without the flag: nothing at all
    EXPECT_EQ(+CurrentModelRecord.AutoDetectMask, 0u);
    EXPECT_EQ(+WorkingParam.BorderDetection, 2);
    ApplyModelOverride(7);
    EXPECT_EQ(+CurrentModelRecord.AutoDetectMask, 0x80u);
    EXPECT_EQ(+CarrierSheetSetB.param.BorderDetection, 6);
    EXPECT_EQ(+MultiImageParam.Slot[3].DefaultOverScan, 1);
    EXPECT_EQ(CapabilityValues().GlobalOverscan, 1);
    ApplyModelOverride(0);
    EXPECT_EQ(+CurrentModelRecord.AutoDetectMask, 0u);
    EXPECT_EQ(+FrontSideStore.param.BorderDetection, 0);
    EXPECT_EQ(CapabilityValues().GlobalOverscan, 0);

    SetJpegCompressionControlAll(3);
    SetPanelDisableAll(0x10);
    EXPECT_EQ(+CarrierSheetSetA.ex.JpegCompressionControl, 3);
    EXPECT_EQ(+MultiImageParam.SlotEx[0].PanelDisable, 0x10u);
    SetJpegCompressionControlAll(0);
    SetPanelDisableAll(0);
    std::memset(&MultiImageParam.Slot[0], 0, 4 * sizeof(ImageSlotParam));
    for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param, &CarrierSheetSetA.param,
                              &CarrierSheetSetB.param})
        std::memset(r, 0, sizeof *r);
}

}  // namespace

namespace {

TEST(FeaturePredicates, SeeChoice) {
    struct Case {
        const char* name;
        DWORD imageFlags, dropoutFlags, grayReadMode;
        WORD sideKind, sameDuplex, dropOut, preScan;
        bool expected;
    } cases[] = {
        {"offered", 0x80, 0, 0, 0, 0, 0, 0, true},
        {"model without SEE", 0, 0, 0, 0, 0, 0, 0, false},
        {"dropout 6 the model cannot pair", 0x80, 0, 0, 0, 0, 6, 0, false},
        {"dropout 6 the model pairs", 0x80, 0x10, 0, 0, 0, 6, 0, true},
        {"same settings both sides", 0x80, 0, 0, 0, 1, 0, 0, false},
        {"same settings, sides apart", 0x80, 0, 0, 2, 1, 0, 0, true},
        {"gray read mode", 0x80, 0, 0x20000000, 0, 0, 0, 0, false},
        {"second model family", 0x10000080, 0, 0x20000000, 0, 0, 0, 0, true},
        {"second family with prescan", 0x10000080, 0, 0, 0, 0, 0, 1, false},
    };
    const WORD savedModel = SelectedModelId;
    SelectedModelId = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        std::memset(&WorkingParam, 0, sizeof WorkingParam);
        CurrentModelRecord.ImageFlags = c.imageFlags;
        CurrentModelRecord.DropoutFlags = c.dropoutFlags;
        CurrentModelRecord.SideCount = c.sideKind;
        ModuleSettings().GrayReadMode = c.grayReadMode;
        WorkingParam.SetSameDuplex = c.sameDuplex;
        WorkingParam.DropOutColor = c.dropOut;
        WorkingParam.PreScan = c.preScan;
        EXPECT_EQ(IsSeeChoiceAvailable(WorkingParam), c.expected);
    }
    ModuleSettings().GrayReadMode = 0;
    std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
    std::memset(&WorkingParam, 0, sizeof WorkingParam);

    EXPECT_FALSE(IsEndorseSyncActive());
    EndorserSettings()[0].EnableEndorse = 1;
    ModuleSettings().EndorseSync = 1;
    EXPECT_TRUE(IsEndorseSyncActive());
    EndorserSettings()[0].EnableEndorse = 0;
    ModuleSettings().EndorseSync = 0;
    SelectedModelId = savedModel;
}

}  // namespace
