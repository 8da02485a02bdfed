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
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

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
    IniErrorList errors[2];
    ASSERT_EQ(ResetDeviceSettings(errors, nullptr), 0);
    EXPECT_STREQ(ScannerIdentity().vendor, "KORVANE");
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

TEST_F(SettingsReset, NoScannerSelected) {
    SelectedModelId = 0xFFFF;
    EXPECT_EQ(ResetDeviceSettings(nullptr, nullptr), 267);
}

}  // namespace
