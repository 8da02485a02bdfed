// Settings files and the read-path steps of opening and closing.
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsLoad.h"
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
    // Each key is set in its section: keys the table does not hold (the
    // language code, other scanners' sections) stay as they are.
    // The current settings: the side stores, with the working pair in place
    // of the side (or both sides) it is being edited for.
    ImageSlotPair front = FrontSideStore, back = BackSideStore;
    const WORD edited = ModuleSettings().EditedSlotIndex;
    if (edited == 0 || edited == 2 || edited == 0xFFFF) front = {WorkingParam, WorkingParamEx};
    if (edited == 1 || edited == 2 || edited == 0xFFFF) back = {WorkingParam, WorkingParamEx};
    std::vector<SettingsFileSection> sections = ComposeSettingsSections(front, back);
    // Without a scanner name the per-side sections have no name of their own.
    if (sections[1].name.empty()) sections.resize(1);
    const DWORD written = plat::IniFile::Update(plat::ResolveProfilePath(g_SettingsPath), [&](plat::IniFile& ini) {
        for (const SettingsFileSection& section : sections)
            for (const auto& [key, value] : section.entries) ini.Set(section.name, key, value);
        return true;
    });
    // The copies the settings dialog compares with the live records.
    RefreshCommittedSnapshot();
    return written == 0 ? 1 : 0;
}

uint16_t SendBufferReadMode() {
    if (!DeviceHandle) return 0;
    return supportlib::SC_ModeSelectBufferRead(DeviceHandle, 0, 0, 0, 0);
}

