// The GUI object's side of the scan-setting profiles: the store of one
// enable cycle, the profile the windows opened with and the one selected,
// who may save and delete profiles, and the model's initial settings.
#include "gui/twsourcegui/QtUi.h"

#include "gui/twsourcegui/CommonLibrary.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/twsourcegui/mainwindow/SettingsWindowBase.h"

#include "platform/config/Registry.h"
#include "platform/twain/TwainTypes.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {
constexpr char kDefaultFilesKey[] = "Software\\Korvane\\Vondra\\ScanSetting\\DefaultFiles";

// Config/SettingFileSetting: 0 administrators only, 1 after the password,
// 2 (default) everybody.
int ProfileRightsMode() {
    GuiSystemSettings settings;
    return GuiSettingsKey::Value(settings, GuiSettingsKey::kSettingFileSetting).toInt();
}

SettingsWindowBase* Window(QWidget* w) { return dynamic_cast<SettingsWindowBase*>(w); }
}  // namespace

void QT_UI::CreateCScanSetting() {
    const SourceFunctions& s = twsourcegui::Source();
    if (!s.profileOpen) return;
    // With bit 0 the store lets everybody write and the GUI keeps the
    // rights itself; without it the store allows administrators only.
    const uint32_t flags = ProfileRightsMode() == 0 ? 0 : 1;
    m_ProfileStore = s.profileOpen(m_Source, GetLanguage(), flags);
    uint32_t id = 0;
    if (m_ProfileStore && s.profileGetCurrentID) s.profileGetCurrentID(m_ProfileStore, &id);
    m_InitialProfile = m_CurrentProfile = static_cast<int32_t>(id);
}

void QT_UI::UpdateProfileList() {
    const SourceFunctions& s = twsourcegui::Source();
    if (!m_ProfileStore || !s.profileEnumA) return;
    void* list = nullptr;
    uint32_t count = 0;
    if (s.profileEnumA(m_ProfileStore, 1, &list, &count) != 0) {
        if (list && s.profileFree) s.profileFree(list);
        return;
    }
    if (m_ProfileList && s.profileFree) s.profileFree(m_ProfileList);
    m_ProfileList = list;
    m_ProfileCount = count;
    uint32_t maxId = 0;
    if (s.profileGetMaxID) s.profileGetMaxID(m_ProfileStore, &maxId);
    if (SettingsWindowBase* simple = Window(m_SimpleWindow)) simple->RefillProfileList(maxId);
    if (AddHookMode* normal = GetAddHookModeInstance()) {
        normal->maxProfileId = static_cast<int32_t>(maxId);
        normal->UpdateProfileCombo();
    }
}

void QT_UI::UpdateProfileAndControls() {
    SettingsWindowBase* simple = Window(m_SimpleWindow);
    AddHookMode* normal = GetAddHookModeInstance();
    if (simple) simple->SetLoadingProfile(true);
    if (normal) normal->loadingProfile = true;
    UpdateProfileList();
    if (normal) normal->RefreshAfterProfileChange();
    if (simple) simple->ReloadControls();
    if (simple) simple->SetLoadingProfile(false);
    if (normal) normal->loadingProfile = false;
}

void QT_UI::ProfileChanged() {
    SettingsWindowBase* simple = Window(m_SimpleWindow);
    AddHookMode* normal = GetAddHookModeInstance();
    if (!simple || !normal || !m_Preview) return;
    simple->OnProfileChanged();
    normal->ResetProfileSelection();
}

bool QT_UI::ReloadCurrentProfile() {
    if (m_CurrentProfile == 0) return true;
    const uint32_t error = LoadProfile(static_cast<uint32_t>(m_CurrentProfile));
    if (error == 0) return true;
    const QString text = QCoreApplication::translate("QT_UI", "Failed to load the profile.") +
                         QString::asprintf("0x%08x", error);
    MessageBoxA(GetCurrentParent(), 2, GetMessageTitle(), text, 1024);
    return false;
}

void QT_UI::SaveCurrentSetting() {
    const SourceFunctions& s = twsourcegui::Source();
    if (m_ProfileStore && s.profileSaveW) s.profileSaveW(m_ProfileStore, 0, u"Current Setting", 0);
}

bool QT_UI::IsProfileUpdateEnabled() {
    switch (ProfileRightsMode()) {
    case 0: return IsUserAdmin();
    case 1: return m_ProfilePasswordEntered;
    default: return true;
    }
}

bool QT_UI::IsUserAdmin() { return twsourcegui::common::IsAdministrator(); }

void QT_UI::SaveScanSetting() {
    const SourceFunctions& s = twsourcegui::Source();
    if (!m_ProfileStore || !s.getShowUI || s.getShowUI(m_Source) == 0) return;
    SettleProfileChoice();
}

void QT_UI::SettleProfileChoice() {
    if (!m_ProfileStore) return;
    if (IsProfileUpdateEnabled()) {
        SaveCurrentSetting();
        SetStoreCurrentID(static_cast<uint32_t>(m_CurrentProfile));
        m_InitialProfile = m_CurrentProfile;
    } else {
        // The user's choice is dropped: the store points at the profile the
        // windows opened with.
        SetStoreCurrentID(static_cast<uint32_t>(m_InitialProfile));
    }
}

void QT_UI::CloseSettings() {
    SettleProfileChoice();
    if (m_OperationMode == DS_OPERATION_NORMAL) Cancel();
    else if (m_OperationMode == DS_OPERATION_SETUPONLY) SaveA();
}

void QT_UI::CancelSettings() {
    if (m_OperationMode == DS_OPERATION_NORMAL) {
        SettleProfileChoice();
    } else if (m_OperationMode == DS_OPERATION_SETUPONLY) {
        if (LoadProfile(static_cast<uint32_t>(m_InitialProfile)) != 0) SetStoreCurrentID(0);
    }
    Cancel();
}

uint32_t QT_UI::LoadProfile(uint32_t id) {
    const SourceFunctions& s = twsourcegui::Source();
    return m_ProfileStore && s.profileLoad ? s.profileLoad(m_ProfileStore, id) : 87u;
}

void QT_UI::SetStoreCurrentID(uint32_t id) {
    const SourceFunctions& s = twsourcegui::Source();
    if (m_ProfileStore && s.profileSetCurrentID) s.profileSetCurrentID(m_ProfileStore, id);
}

void QT_UI::GetDefaultSettingPath() {
    const SourceFunctions& s = twsourcegui::Source();
    char key[32] = {};
    const TW_IDENTITY* identity = s.deviceIdentity ? s.deviceIdentity() : nullptr;
    if (identity && twsourcegui::common::ModelKey(identity->ProductName, key)) {
        key[sizeof key - 1] = '\0';
        if (char* suffix = std::strstr(key, " #")) *suffix = '\0';  // an instance suffix
    }
    std::string folder;
    if (!twsourcegui::common::InstallFolder(&folder)) folder.clear();
    const bool english = twsourcegui::common::RulerUnitsDefault(GetLanguage());
    std::string file = folder + (english ? "/KVRVDSTI_0409.xml" : "/KVRVDSTI.xml");
    if (key[0]) {
        const std::string named = plat::RegReadString(plat::HKEY_LOCAL_MACHINE, kDefaultFilesKey, key, "");
        if (!named.empty()) {
            const std::string candidate = folder + "/" + named + (english ? "_0409.xml" : ".xml");
            std::error_code ec;
            if (std::filesystem::is_regular_file(candidate, ec)) file = candidate;
        }
    }
    std::snprintf(m_InitialSettingsFile, sizeof m_InitialSettingsFile, "%s", file.c_str());
}
