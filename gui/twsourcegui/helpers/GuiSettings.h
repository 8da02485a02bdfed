// The settings GUI's own configuration files (twsourceGui.ini for all
// users, per user and as installation defaults; AssistedScan.ini per user)
// and the 46-key table through which every key is read and written. The
// companions (the assisted-scan window) compile this too.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QSettings>
#include <QString>
#include <QVariant>

#include <cstdint>

// An INI file of the GUI; no parent object.
class TWSOURCEGUI_API CustomSettings : public QSettings {
public:
    explicit CustomSettings(const QString& path) : QSettings(path, QSettings::IniFormat) {}
};

// One entry of the key table: its id (its position), key and default.
struct GuiSettingsKeyEntry {
    int32_t id;
    QString key;
    QVariant defaultValue;
};

class TWSOURCEGUI_API GuiSettingsKey {
public:
    static constexpr int kCount = 46;
    // Ids used by name.
    enum : int32_t {
        SimpleGeometry = 1,
        NormalGeometry = 2,
        SimpleDlgSize = 3,
        NormalDlgSize = 4,
        DefaultNormalDlgSize = 5,  // installation defaults, under the language code
        ScreenWidth = 6,
        ScreenHeight = 7,
        ScreenDpi = 8,
        SimpleDlgPos = 9,
        NormalDlgPos = 10,
        PreviousDialog = 13,
        kDialogSwitchSetting = 15,  // 0 administrators, 1 password, 2 everybody
        kSettingFileSetting = 17,  // 0 administrators, 1 password, 2 everybody
        kRulerUnits = 44,
        kAssistOrientation = 45,   // 1 one image above the other
    };

    // The entry n (0 to 45); entry 0 for any other n.
    static const GuiSettingsKeyEntry& Entry(int32_t n);
    // The value stored under key n, else the entry's default; an invalid
    // value for an id outside the table.
    static QVariant Value(QSettings& settings, int32_t n);
    // The value under "<language code>/<key n>", else the entry's default.
    static QVariant ValueByLanguage(QSettings& settings, int32_t n, uint32_t languageId);
    static void SetValue(QSettings& settings, int32_t n, const QVariant& value);
    // Stores the entry's default under key n.
    static void ResetValue(QSettings& settings, int32_t n);
};

// The four files; empty until InitGuiSettingsPaths ran, and a path stays
// empty when its folder cannot be had (the settings then live in memory).
struct GuiSettingsPaths {
    QString common;        // all users: <common folder>/twsourceGui.ini
    QString user;          // <per-user folder>/twsourceGui.ini
    QString assist;        // <per-user folder>/AssistedScan.ini
    QString installation;  // <installation folder>/twsourceGui.ini (defaults)
};
TWSOURCEGUI_API const GuiSettingsPaths& CurrentGuiSettingsPaths();

// The folders of the personality (ISIS for dsType 1, else TWAIN): makes the
// all-users folder (shared by every user), builds the four paths, and sets
// the preview's default ruler unit: 1 when the TWAIN language takes the
// English defaults, else 0.
TWSOURCEGUI_API void InitGuiSettingsPaths(int dsType, uint16_t twainLanguage);
// Makes the all-users folder of the current personality with the rights
// of a folder every user shares: 0 made, 183 it existed, else the error.
TWSOURCEGUI_API uint32_t CreateGuiSettingsFolder();

// The all-users file (the driver's configuration).
class TWSOURCEGUI_API GuiSystemSettings : public CustomSettings {
public:
    GuiSystemSettings() : CustomSettings(CurrentGuiSettingsPaths().common) {}
};

// The per-user file (window geometry, last window kind, preview options).
class TWSOURCEGUI_API GuiUserSettings : public CustomSettings {
public:
    GuiUserSettings() : CustomSettings(CurrentGuiSettingsPaths().user) {}
};

// The installation's defaults beside the program (read only).
class TWSOURCEGUI_API GuiDefaultSettings : public CustomSettings {
public:
    GuiDefaultSettings() : CustomSettings(CurrentGuiSettingsPaths().installation) {}
};
