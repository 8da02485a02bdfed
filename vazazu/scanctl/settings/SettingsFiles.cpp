// Settings files and the read-path steps of opening and closing, least form.
#include "vazazu/scanctl/settings/SettingsFiles.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/twain/Twain.h"

#include <cstdio>
#include <cstring>

std::string g_SettingsPath;

namespace {

constexpr WORD kNoModel = 0xFFFF;

}  // namespace

int SaveSettingsToIni(int /*kind*/) {
    if (g_SettingsPath.empty()) return 0;
    char value[16];
    std::snprintf(value, sizeof value, "%u", unsigned{WorkingParam.OutErrorMsg});
    return plat::WritePrivateProfileStringA("Common", "OutErrorMsg", value, g_SettingsPath.c_str()) ? 1 : 0;
}

uint16_t ResetImagesPerSheet() { return 0; }

uint16_t SendBufferReadMode() {
    if (!DeviceHandle) return 0;
    return supportlib::SC_ModeSelectBufferRead(DeviceHandle, 0, 0, 0, 0);
}

uint16_t SendFirstReadDate() {
    if (!DeviceHandle) return 0;
    plat::SYSTEMTIME now{};
    plat::GetLocalTime(&now);
    // Year (two digits), month and day.
    const BYTE date[4] = {static_cast<BYTE>(now.wYear % 100), static_cast<BYTE>(now.wMonth),
                          static_cast<BYTE>(now.wDay), 0};
    return supportlib::SC_SetFirstReadDate(DeviceHandle, date, 0);
}

int16_t ShowDeviceError(uint16_t code, const char* /*deviceName*/, int /*displayMode*/, int /*nextSheet*/,
                        int outErrorMsg) {
    switch (code) {
    case 0: case 1: case 2: case 3: case 5: case 7: case 8: case 0x8004: case 0xFFFF:
        return static_cast<int16_t>(code);
    default: break;
    }
    if (outErrorMsg) ShowErrorMessageBox(code, nullptr);
    return static_cast<int16_t>(code);
}

uint16_t ObjectPositionWithCheck() { return 5; }

int SetBufferReadMode() { return 0; }
