// Steps of the sheet start against the real support library and the
// simulated scanner: the shortcut of a unit already reserved, the device
// information read and the multi-image output step.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/transfer/TransferSession.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/OutputModeSettings.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/scan/ImprinterRoutines.h"
#include "vazazu/scanctl/scan/JobControl.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"
#include "simscanner/SimScanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class StartSteps : public ::testing::Test {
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
        FrontSideStore = {};
        BackSideStore = {};
        ScanState() = {};
        ScanBounds() = {};
        Imprinter() = {};
        Job() = {};
        ScanStart() = {};
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    }
    void TearDown() override {
        if (DeviceHandle) supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        UnbindSupportDll();
        if (sim_) plat::FreeLibrary(sim_);
        ScanctlModule().helpPath = savedHelp_;
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        ScanStart() = {};
    }
    // The opcodes the device received since the last call.
    std::vector<SimScannerLoggedCommand> TakeLog() {
        using LogFn = int (*)(int, SimScannerLoggedCommand*, uint32_t, uint32_t*, int);
        auto log = reinterpret_cast<LogFn>(plat::GetProcAddress(sim_, "SimScannerGetCommandLog"));
        std::vector<SimScannerLoggedCommand> out(256);
        uint32_t count = 0;
        if (!log || log(0, out.data(), 256, &count, 1) != 0) return {};
        out.resize(count);
        return out;
    }
    static std::vector<BYTE> Opcodes(const std::vector<SimScannerLoggedCommand>& log) {
        std::vector<BYTE> out;
        for (const auto& c : log) out.push_back(c.cdb[0]);
        return out;
    }
    int SimControl(const char* command) {
        using ControlFn = int (*)(int, const char*);
        auto control = reinterpret_cast<ControlFn>(plat::GetProcAddress(sim_, "SimScannerControl"));
        return control ? control(0, command) : -1;
    }
    plat::HMODULE sim_ = nullptr;
    std::string savedHelp_;
};

constexpr BYTE kOpRelease = 0x17, kOpScan = 0x1B, kOpSetWindow = 0x24, kOpRead = 0x28;

bool Has(const std::vector<BYTE>& ops, BYTE op) {
    for (BYTE o : ops)
        if (o == op) return true;
    return false;
}

// A grey window of 2 x 1.5 inches at 100 dpi in both window records.
void FillWindowRecords() {
    for (int side = 0; side < 2; ++side) {
        BYTE* record = side == 0 ? ScanStart().FrontWindow : ScanStart().BackWindow;
        std::memset(record, 0, kWindowRecordBytes);
        BYTE* d = record + 8;
        d[0] = side == 0 ? 0x00 : 0x80;
        const WORD res = 100;
        const DWORD width = 2 * 1200, length = 1800;
        std::memcpy(d + 2, &res, 2);
        std::memcpy(d + 4, &res, 2);
        std::memcpy(d + 14, &width, 4);
        std::memcpy(d + 18, &length, 4);
        d[25] = 2;
        d[26] = 8;
    }
}

// A model that lists 0x80000038 goes straight to the begin-scan command
// while the device object holds the unit reserved: no window, no mode
// selects. A prepare-only start never takes that way.
TEST_F(StartSteps, UnitAlreadyReservedGoesStraightToTheScan) {
    ASSERT_EQ(SimControl("pages generated 2"), 0);
    static const DWORD extra[] = {1, 0x80000038};
    CurrentModelRecord.ExtendedFunctions = extra;
    CurrentModelRecord.SourceFlags = 0x2;  // a feeder only
    ScanStart().BatchState = 2;            // the batch's settings were sent
    FillWindowRecords();

    TakeLog();
    EXPECT_EQ(StartDeviceScan(0, 0, 0, -1, 0), 0);
    std::vector<BYTE> ops = Opcodes(TakeLog());
    EXPECT_TRUE(Has(ops, kOpSetWindow));
    EXPECT_FALSE(Has(ops, kOpScan));

    ASSERT_EQ(supportlib::SC_Lock(DeviceHandle), 0);
    TransferPhase = 0;
    TakeLog();
    EXPECT_EQ(StartDeviceScan(0, 0, 0, 0, 0), 0);
    ops = Opcodes(TakeLog());
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0], kOpScan);  // the library may read the page's information after it
    EXPECT_FALSE(Has(ops, kOpSetWindow));
    EXPECT_EQ(TransferPhase, 4);

    TransferPhase = 0;
    TakeLog();
    StartDeviceScan(0, 0, 0, -1, 0);
    EXPECT_TRUE(Has(Opcodes(TakeLog()), kOpSetWindow));
    supportlib::SC_Unlock(DeviceHandle, 0);
    EXPECT_TRUE(Has(Opcodes(TakeLog()), kOpRelease));
}

// The device information of a model without 0x80000038 is read by escape
// 0x2860 (READ of data type 0x60) once per batch, for the read kind.
TEST_F(StartSteps, DeviceInformationIsReadOncePerBatch) {
    TakeLog();
    EXPECT_EQ(ReadDeviceInfoEscape(2), 0);
    const auto log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].cdb[0], kOpRead);
    EXPECT_EQ(log[0].cdb[2], 0x60);
    EXPECT_EQ(DeviceInfoBlock().kind, 2);

    // Without a device the read fails and keeps the last block.
    void* device = DeviceHandle;
    DeviceHandle = nullptr;
    EXPECT_NE(ReadDeviceInfoEscape(5), 0);
    EXPECT_EQ(DeviceInfoBlock().kind, 2);
    DeviceHandle = device;
}

// The output step brings the stores in line with the edited side before
// the multi-image windows are built.
TEST_F(StartSteps, OutputModeSettingsStoreTheEditedSlot) {
    ModuleSettings().EditedSlotIndex = 0;
    WorkingParam.XResolution = 400;
    ApplyOutputModeSettings();
    EXPECT_EQ(+FrontSideStore.param.XResolution, 400);
    EXPECT_EQ(+BackSideStore.param.XResolution, 400);  // the sides are not set apart
}

}  // namespace
