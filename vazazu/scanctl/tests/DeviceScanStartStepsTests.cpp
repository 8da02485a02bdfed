// Steps of the sheet start against the real support library and the
// simulated scanner: the shortcut of a unit already reserved, the device
// information read and the multi-image output step.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/core/VendorDats.h"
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
#include "platform/twain/Twain.h"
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
        // The sheets these tests start leave no transfer behind them.
        ResetTransferSession();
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

// The endorser record that DAT_EXT_ENDORSER stored reaches the device at the
// first sheet of the batch: the pattern with the counter token kept for the
// device to count, and the setting with the record's counter. The refresh
// count then runs out, so later sheets send neither.
TEST_F(StartSteps, StoredEndorserRecordReachesTheDeviceAtTheFirstSheet) {
    ASSERT_EQ(SimControl("pages generated 3"), 0);
    CurrentModelRecord.SourceFlags = 0x2;
    CurrentModelRecord.ImprinterSupport = 2;
    CurrentModelRecord.EndorserFlags = 2;  // the post imprinter only
    CurrentModelRecord.ImprinterFlags = 2;
    CurrentModelRecord.ImprinterRange[0] = 40;
    CurrentModelRecord.ImprinterRange[1] = 32;
    ScanStart().BatchState = 2;
    FillWindowRecords();

    BYTE record[endorser::kSize] = {};
    const WORD enable = 1, count = 100;
    std::memcpy(record + endorser::kEnable, &enable, 2);
    std::memcpy(record + endorser::kInitialCount, &count, 2);
    const char text[] = "No.%05ud";
    record[endorser::kStrlen] = sizeof text - 1;
    std::memcpy(record + endorser::kStrs, text, sizeof text - 1);
    ASSERT_EQ(ValidateAndStoreEndorser(record, false), TWRC_SUCCESS);
    EXPECT_EQ(Imprinter().Selected, 2);  // the side rule made it the post imprinter
    EXPECT_STREQ(Imprinter().Template, text);

    using EndorserFn = int (*)(int, uint8_t*);
    auto endorserOf = reinterpret_cast<EndorserFn>(plat::GetProcAddress(sim_, "SimScannerGetEndorser"));
    ASSERT_NE(endorserOf, nullptr);
    using DownloadFn = int (*)(int, uint8_t, uint16_t*, void*, uint32_t, uint32_t*);
    auto download = reinterpret_cast<DownloadFn>(plat::GetProcAddress(sim_, "SimScannerGetDownload"));
    for (int sheet = 0; sheet < 3; ++sheet) {
        SCOPED_TRACE(sheet);
        TransferPhase = 0;
        TakeLog();
        ASSERT_EQ(StartDeviceScan(0, 0, 0, 0, static_cast<short>(3 - sheet)), 0);
        const std::vector<BYTE> ops = Opcodes(TakeLog());
        EXPECT_EQ(Has(ops, 0xC1), sheet == 0);
        EXPECT_TRUE(Has(ops, kOpScan));
    }
    uint8_t setting[8] = {};
    ASSERT_EQ(endorserOf(0, setting), 0);
    EXPECT_EQ(setting[2] << 8 | setting[3], 100);  // the library sends it big-endian
    uint8_t pattern[128] = {};
    uint32_t length = 0;
    uint16_t qualifier = 0;
    ASSERT_EQ(download(0, 0x90, &qualifier, pattern, sizeof pattern, &length), 0);
    ASSERT_GE(length, 18u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pattern + 18), pattern[17]), text);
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
