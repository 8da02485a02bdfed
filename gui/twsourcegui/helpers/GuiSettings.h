// The settings keys and settings files that the settings GUI's companions
// share with it: the per-user and common "twsourceGui.ini", the per-user
// "AssistedScan.ini", and the few keys the companions read or write.
#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdint>

// One settings key: its entry number, key and default.
struct GuiSettingsKeyEntry {
    int id;
    const char* key;
    QVariant defaultValue;
};

class GuiSettingsKey {
public:
    static constexpr int kSettingFileSetting = 17;  // "Config/SettingFileSetting": 0 admins, 1 password, 2 everybody
    static constexpr int kRulerUnits = 44;          // "Preview/RulerUnits"
    static constexpr int kAssistOrientation = 45;   // "AssistedScan/Orientation": 1 one above the other

    // The entry's value in settings, its default when missing; an invalid
    // value for an entry number without an entry.
    static QVariant Value(QSettings& settings, int entry);
    static void SetValue(QSettings& settings, int entry, const QVariant& value);
    static const GuiSettingsKeyEntry* Find(int entry);
    static void SetDefault(int entry, const QVariant& value);
};

// A QSettings in INI format on a given path.
class CustomSettings : public QSettings {
public:
    explicit CustomSettings(const QString& path) : QSettings(path, QSettings::IniFormat) {}
};

// The paths set by InitGuiSettingsPaths.
struct GuiSettingsPaths {
    QString common;       // <common settings folder>/twsourceGui.ini
    QString user;         // <per-user settings folder>/twsourceGui.ini
    QString assist;       // <per-user settings folder>/AssistedScan.ini
    QString installation; // <installation folder>/twsourceGui.ini (installation defaults)
};
const GuiSettingsPaths& CurrentGuiSettingsPaths();

// The common twsourceGui.ini.
class GuiSystemSettings : public CustomSettings {
public:
    GuiSystemSettings() : CustomSettings(CurrentGuiSettingsPaths().common) {}
};

// Selects the ISIS folders for data-source type 1, the TWAIN folders
// otherwise, builds the paths and sets the ruler-unit default for the
// language.
void InitGuiSettingsPaths(int dsType, uint32_t languageId);
// Creates the common settings folder and sets the four paths.
void BuildGuiSettingsPaths();
// 0 when the common settings folder was created, 183 when it existed, else
// the error.
uint32_t CreateGuiSettingsFolder();
