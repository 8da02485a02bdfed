#include "gui/twsourcegui/helpers/GuiSettings.h"

#include "gui/twsourcegui/CommonLibrary.h"

#include <QDir>

#include <vector>

namespace {

// The entries the companions use.
std::vector<GuiSettingsKeyEntry>& Entries() {
    static std::vector<GuiSettingsKeyEntry> entries = {
        {GuiSettingsKey::kSettingFileSetting, "Config/SettingFileSetting", 2},
        {GuiSettingsKey::kRulerUnits, "Preview/RulerUnits", 0},
        {GuiSettingsKey::kAssistOrientation, "AssistedScan/Orientation", 0},
    };
    return entries;
}

GuiSettingsPaths g_paths;
int g_dsType = 0;

QString CommonFolder() {
    std::string folder;
    return twsourcegui::common::CommonSettingFolder(g_dsType, &folder) ? QString::fromStdString(folder) : QString();
}

}  // namespace

const GuiSettingsKeyEntry* GuiSettingsKey::Find(int entry) {
    for (const auto& e : Entries()) {
        if (e.id == entry) return &e;
    }
    return nullptr;
}

QVariant GuiSettingsKey::Value(QSettings& settings, int entry) {
    const GuiSettingsKeyEntry* e = Find(entry);
    return e ? settings.value(QString::fromLatin1(e->key), e->defaultValue) : QVariant();
}

void GuiSettingsKey::SetValue(QSettings& settings, int entry, const QVariant& value) {
    if (const GuiSettingsKeyEntry* e = Find(entry)) settings.setValue(QString::fromLatin1(e->key), value);
}

void GuiSettingsKey::SetDefault(int entry, const QVariant& value) {
    for (auto& e : Entries()) {
        if (e.id == entry) e.defaultValue = value;
    }
}

const GuiSettingsPaths& CurrentGuiSettingsPaths() { return g_paths; }

uint32_t CreateGuiSettingsFolder() {
    const QString folder = CommonFolder();
    if (folder.isEmpty()) return 3;  // ERROR_PATH_NOT_FOUND
    if (QDir(folder).exists()) return 183;  // ERROR_ALREADY_EXISTS
    return QDir().mkpath(folder) ? 0 : 5;  // ERROR_ACCESS_DENIED
}

void BuildGuiSettingsPaths() {
    CreateGuiSettingsFolder();
    std::string user, install;
    const QString userFolder =
        twsourcegui::common::UserSettingFolder(g_dsType, &user) ? QString::fromStdString(user) : QString();
    const QString installFolder =
        twsourcegui::common::InstallFolder(&install) ? QString::fromStdString(install) : QString();
    g_paths.common = CommonFolder() + QStringLiteral("/twsourceGui.ini");
    g_paths.user = userFolder + QStringLiteral("/twsourceGui.ini");
    g_paths.assist = userFolder + QStringLiteral("/AssistedScan.ini");
    g_paths.installation = installFolder + QStringLiteral("/twsourceGui.ini");
}

void InitGuiSettingsPaths(int dsType, uint32_t languageId) {
    g_dsType = dsType == 1 ? 1 : 0;
    BuildGuiSettingsPaths();
    GuiSettingsKey::SetDefault(GuiSettingsKey::kRulerUnits,
                               twsourcegui::common::RulerUnitsDefault(languageId) ? 1 : 0);
}
