// Settings files and the read-path steps of opening and closing.
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/transfer/DeviceEventQueue.h"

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

constexpr WORD kSettingsFilesNoModel = 0xFFFF;

}  // namespace

int SaveSettingsToIni(int /*kind*/) {
    if (g_SettingsPath.empty()) return 0;
    char value[16];
    std::snprintf(value, sizeof value, "%u", unsigned{WorkingParam.OutErrorMsg});
    return plat::WritePrivateProfileStringA("Common", "OutErrorMsg", value, g_SettingsPath.c_str()) ? 1 : 0;
}

uint16_t SendBufferReadMode() {
    if (!DeviceHandle) return 0;
    return supportlib::SC_ModeSelectBufferRead(DeviceHandle, 0, 0, 0, 0);
}

