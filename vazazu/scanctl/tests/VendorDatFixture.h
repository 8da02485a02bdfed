// The fixture of the device-status tests: scanctl opened through its
// DS_Entry with the real support library and the simulated scanner, and
// small helpers that reach the simulated device.
#pragma once

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/VendorDats.h"
#include "vazazu/scanctl/params/DeviceEscapes.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace vendortest {

using namespace vendordat;

inline plat::HMODULE SimLibrary() {
    static plat::HMODULE sim =
        plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
    return sim;
}

inline int SimControl(const char* command) {
    auto control = reinterpret_cast<int (*)(int, const char*)>(plat::GetProcAddress(SimLibrary(), "SimScannerControl"));
    return control ? control(0, command) : -1;
}

// The last download of a SEND data type the simulated device kept.
inline std::vector<BYTE> SimDownload(BYTE type) {
    using Fn = int (*)(int, uint8_t, uint16_t*, void*, uint32_t, uint32_t*);
    auto get = reinterpret_cast<Fn>(plat::GetProcAddress(SimLibrary(), "SimScannerGetDownload"));
    std::vector<BYTE> out(256);
    uint16_t qualifier = 0;
    uint32_t length = 0;
    if (!get || get(0, type, &qualifier, out.data(), static_cast<uint32_t>(out.size()), &length) != 0) return {};
    out.resize(std::min<size_t>(length, out.size()));
    return out;
}

// Sets the 16-bit settings-memory size at byte 465 of the model record.
inline void SetSettingsMemorySize(WORD size) {
    auto* b = reinterpret_cast<BYTE*>(&CurrentModelRecord.TrailingWord);
    b[1] = static_cast<BYTE>(size & 0xFF);
    b[2] = static_cast<BYTE>(size >> 8);
}

class VendorDatTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        saved_ = ScanctlModule();
        ScanctlModule().moduleFolder = SCANCTL_BIN_DIR;
        ScanctlModule().modulePath = SCANCTL_MODULE;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        app.Id = 1;
        std::strcpy(app.ProductName, "Korvane Vondra");
        TW_UINT16 info[4] = {0, 0, 0, 1};
        Call(kExtScannerInfo, MSG_SET, info);
        ds.Id = 81;
        ASSERT_EQ(Call(DAT_IDENTITY, MSG_OPENDS, &ds), TWRC_SUCCESS);
        savedModel_ = CurrentModelRecord;
    }
    void TearDown() override {
        TW_USERINTERFACE off{};
        Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        Call(DAT_IDENTITY, MSG_CLOSEDS, &ds);
        ScanctlModule() = saved_;
        ScanState().ReadCancelRequest = 0;
        SourceOptions().ModifyProductID = 0;
        WorkingParam.SynchronousEjection = 0;
    }
    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_UINT32 dg = DG_CONTROL) {
        return DsEntryDispatch(data, &app, dg, dat, msg);
    }
    TW_UINT16 Condition() {
        TW_STATUS status{};
        Call(DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    TW_UINT16 Enable() {
        TW_USERINTERFACE ui{0, 0, nullptr};
        return Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    }
    // Makes the library keep its settings memory and counters in the
    // simulated EEPROM (one-byte-address layout, 256 bytes).
    void UseEepromModel(DWORD familyFlags) {
        CurrentModelRecord.MaintenanceFlags = familyFlags | 0x04;
        SetSettingsMemorySize(256);
        // The library takes a copy of this source's model record.
        ASSERT_EQ(supportlib::SC_InitializeScannerTable(DeviceHandle, 1, &CurrentModelRecord), 1);
        ASSERT_EQ(CurrentModelRecord.MaintenanceFlags, familyFlags | 0x04);
    }
    // Writes 256 bytes of settings memory through DAT_EXT_EEPROMDATA.
    void WriteMemory(std::vector<BYTE> bytes) {
        bytes.resize(256);
        EepromDataRecord r{256, bytes.data()};
        ASSERT_EQ(Call(kExtEepromData, MSG_SET, &r), TWRC_SUCCESS) << Condition();
    }
    // Feeds the next sheet with the scan window the image information
    // describes; the device's answer.
    WORD StartSheet() {
        TW_IMAGEINFO info{};
        if (Call(DAT_IMAGEINFO, MSG_GET, &info, DG_IMAGE) != TWRC_SUCCESS) return 0xFFFF;
        BYTE front[2 * 138] = {}, back[2 * 138] = {};
        scanctltest::FillWindowRecords(info, front, back, sizeof front);
        supportlib::SC_SetReadPixelType(DeviceHandle, 1);
        supportlib::SC_SetWindow_SWParam(DeviceHandle, 0, front, back, 0);
        return supportlib::SC_BeginScan(DeviceHandle, 0, 0, 0);
    }

    TW_IDENTITY app{};
    TW_IDENTITY ds{};
    ModuleFacts saved_;
    ScannerTableEntry savedModel_{};
};

}  // namespace vendortest
