// The imprinter blocks, the wait before a sheet and the read-reverse choice,
// against the real support library and the simulated scanner.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/ImprinterRoutines.h"
#include "vazazu/scanctl/scan/JobControl.h"
#include "vazazu/scanctl/scan/ScanState.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

class SheetStart : public ::testing::Test {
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
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        WorkingParam = {};
        FrontSideStore = {};
        BackSideStore = {};
        ScanState() = {};
        ScanBounds() = {};
        Imprinter() = {};
        Job() = {};
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    }
    void TearDown() override {
        if (DeviceHandle) supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        UnbindSupportDll();
        if (sim_) plat::FreeLibrary(sim_);
        ScanctlModule().helpPath = savedHelp_;
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        ScanBounds() = {};
    }
    void Control(const char* command) {
        using ControlFn = int (*)(int, const char*);
        auto control = reinterpret_cast<ControlFn>(plat::GetProcAddress(sim_, "SimScannerControl"));
        ASSERT_EQ(control(0, command), 0) << command;
    }
    std::vector<uint8_t> Download(uint8_t type) {
        using DownloadFn = int (*)(int, uint8_t, uint16_t*, void*, uint32_t, uint32_t*);
        auto download = reinterpret_cast<DownloadFn>(plat::GetProcAddress(sim_, "SimScannerGetDownload"));
        std::vector<uint8_t> out(512);
        uint32_t length = 0;
        uint16_t q = 0;
        if (download(0, type, &q, out.data(), 512, &length) != 0) return {};
        out.resize(length);
        return out;
    }
    plat::HMODULE sim_ = nullptr;
    std::string savedHelp_;
};

TEST_F(SheetStart, ImprinterBlocks) {
    CurrentModelRecord.ImprinterSupport = 2;
    CurrentModelRecord.EndorserFlags = 2;  // kind 2: byte 0 0x80
    CurrentModelRecord.ImprinterFlags = 2;
    CurrentModelRecord.ImprinterRange[0] = 40;  // command limit
    CurrentModelRecord.ImprinterRange[1] = 32;  // print limit
    ImprinterWords& w = Imprinter();
    w.Enabled = 1;
    w.Selected = 1;
    w.OffsetTenths = 125;  // 12.5 -> 13
    w.Layout = 1;
    w.Style[0] = 1;
    w.ModeWord = 0x202;
    std::strcpy(w.Template, "BATCH A");
    std::vector<BYTE> block = BuildImprinterPatternBlock();
    ASSERT_EQ(block.size(), 7u + 19u);
    EXPECT_EQ(block[0], 0x80);
    EXPECT_EQ(block[1], 0x90);
    EXPECT_EQ(block[6], 13);
    EXPECT_EQ(block[10], 1);
    EXPECT_EQ(block[12], 1);  // ImprinterSupport 2
    EXPECT_EQ(block[17], 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&block[18]), 7), "BATCH A");
    ASSERT_EQ(SendImprinterPattern(), 0);
    // The library turns the host-order offset into the device's big-endian form.
    std::vector<BYTE> onDevice = block;
    std::swap(onDevice[6], onDevice[9]);
    std::swap(onDevice[7], onDevice[8]);
    EXPECT_EQ(Download(0x90), onDevice);

    // Setting block: a long counter with the five-digit template gets 100000 added.
    std::strcpy(w.Template, "%05ud");
    BYTE setting[6];
    BuildImprinterSettingBlock(setting, 42);
    DWORD counter = 0;
    std::memcpy(&counter, setting + 2, 4);
    EXPECT_EQ(counter, 100042u);
    EXPECT_EQ(w.OffsetAdded, 1);
    EXPECT_EQ(setting[1] & 0x20, 0x20);
    w.ModeWord = 0;
    BuildImprinterSettingBlock(setting, 0x12345);
    EXPECT_EQ(setting[2], 0x45);
    EXPECT_EQ(setting[3], 0x23);
    EXPECT_EQ(setting[4], 0);  // short counter: 16 bits
    // The counter token stays in the device string for the device to count.
    ASSERT_EQ(SendImprinterPattern(), 0);
    const std::vector<BYTE> counted = Download(0x90);
    ASSERT_GE(counted.size(), 18u + 5u);
    EXPECT_EQ(counted[17], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&counted[18]), 5), "%05ud");

    // Without a selected imprinter and after the refresh, nothing is sent.
    w.Selected = 0;
    w.RefreshCount = 1;
    EXPECT_EQ(SendImprinterPattern(), 0);
    EXPECT_EQ(SetImprinterFromSettings(), 0);
}

TEST_F(SheetStart, WaitJobControlLoadsTheSheetOrEndsAtAnEmptyFeeder) {
    Control("pages generated 2");
    EXPECT_EQ(WaitJobControl(0, 0), 0);
    EXPECT_EQ(Job().PaperLoaded, 1);

    Control("empty");
    FrontSideStore.param.OutErrorMsg = 1;
    plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
    EXPECT_EQ(WaitJobControl(0, 0), 273);
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, GetStatusText(273));

    // Retry answered without end: bounded.
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    ScanBounds().paperWaitMs = 100;
    EXPECT_EQ(WaitJobControl(0, 0), 273);
}

// A Retry at the first sheet of a job restarted after a separator under
// both kinds of separation takes that sheet back from the sheet counter,
// once; the restart mark is then gone.
TEST_F(SheetStart, WaitJobControlRetryOfARestartedJobTakesItsSheetBack) {
    Control("empty");
    FrontSideStore.param.OutErrorMsg = 1;
    FrontSideStore.param.JobSeparation = 3;
    Job().RestartFlag = 1;
    Job().SheetCounter = 5;
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    plat::PushHeadlessMessageBoxAnswer(plat::IDRETRY);
    plat::PushHeadlessMessageBoxAnswer(plat::IDRETRY);
    plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
    EXPECT_EQ(WaitJobControl(0, 0), 273);
    EXPECT_EQ(Job().SheetCounter, 4u);
    EXPECT_EQ(Job().RestartFlag, 0);
}

// A separator that restarts the job under both kinds of separation leaves
// the restart pending for the rest of the batch: an empty feeder answered
// without Retry then no longer marks the end of the batch, as it does in a
// batch without a restart.
TEST_F(SheetStart, WaitJobControlRestartStaysPendingForTheBatch) {
    FrontSideStore.param.OutErrorMsg = 1;
    FrontSideStore.param.JobSeparation = 3;
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);

    Control("empty");
    plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
    ScanState().EndOfBatch = 0;
    EXPECT_EQ(WaitJobControl(0, 0), 273);
    EXPECT_EQ(ScanState().EndOfBatch, 1);

    Control("pages generated 2");
    Control("separatorat 1");
    EXPECT_EQ(WaitJobControl(0, 0), 0xFDFC);
    EXPECT_EQ(Job().RestartPending, 1);
    EXPECT_EQ(Job().RestartMark, 1);

    Control("empty");
    plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
    ScanState().EndOfBatch = 0;
    EXPECT_EQ(WaitJobControl(0, 0), 273);
    EXPECT_EQ(ScanState().EndOfBatch, 0);

    ResetJobRestart();
    EXPECT_EQ(Job().RestartPending, 0);
}

TEST_F(SheetStart, ReadReverseParameter) {
    CurrentModelRecord.ReadReverse[0] = 11;
    CurrentModelRecord.ReadReverse[1] = 22;
    CurrentModelRecord.ReadReverse[2] = 33;
    CurrentModelRecord.ReadReverse[3] = 44;
    DWORD p = 0;
    WorkingParam.ImageComposition = 2;
    EXPECT_TRUE(SelectReadReverseParam(&p));
    EXPECT_EQ(p, 22u);
    CurrentModelRecord.DuplexCapable = 1;
    WorkingParam.DoubleSide = 1;
    WorkingParam.ImageComposition = 0;
    EXPECT_TRUE(SelectReadReverseParam(&p));
    EXPECT_EQ(p, 33u);
    // Image mode 5 on a model with maintenance flag 0x200 clears the reverse settings.
    CurrentModelRecord.MaintenanceFlags = 0x200;
    FrontSideStore.param.ReverseImageForm = BackSideStore.param.ReverseImageForm = 1;
    WorkingParam.ImageComposition = 5;
    SelectReadReverseParam(&p);
    EXPECT_EQ(FrontSideStore.param.ReverseImageForm, 0);
    EXPECT_EQ(BackSideStore.param.ReverseImageForm, 0);
}

}  // namespace
