// The launcher's "Common" page: the program each scanner event starts,
// given directly or by a launcher plug-in (a ".kvrl" library in the
// program's folder), and the install of plug-ins.
#pragma once

#include "panel/panelapp/DevSet2Host.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One launch entry given directly.
struct LaunchSettingEntry {
    std::string path, argument, startIn;
    int run = 0;  // 0 normal, 1 minimised, 2 maximised
};
// One launch entry of a plug-in: "Default" names the plug-in in use (empty:
// the setting entry is used), "Selected" the one last chosen.
struct LaunchPluginEntry {
    std::string inUse, chosen, path, argument, startIn;
    int run = 0;
};
// The ten entries of each kind (entry 0 the scan button, 1 to 9 the
// "Send to" keys).
struct LaunchEntries {
    LaunchSettingEntry setting[10];
    LaunchPluginEntry plugin[10];
};

// The launch entries of the run, read from the application's registry
// profile (sections "Setting", "Setting%d", "Plugin", "Plugin%d").
LaunchEntries& PanelLaunchEntries();
void LoadLaunchEntries(LaunchEntries& entries);
// The registry section of a plug-in's values for an event (working copy:
// with "Temp").
std::string PluginSection(const std::string& name, int event, bool working);

class COptionPage : public CPanelPage {
public:
    static constexpr int kMaxPlugins = 50;

    COptionPage();
    ~COptionPage() override;

    bool OnInitDialog() override;
    void OnOK() override;
    // False when the current event's entry is not valid (after its message).
    bool OnKillActive() override;

    // Handlers.
    void OnBrowsePath();
    void OnBrowseFolder();
    void OnPluginSetting();
    void OnInstall();
    void OnUsePlugin();
    void OnPluginChoice();
    void OnEventChange();
    // The hidden EEPROM restore: a left click with Shift and Ctrl held.
    void OnLeftButtonDown(bool shift, bool ctrl);

    void ShowEntry(int i);
    void ReadEntry(int i);
    void UpdateDisplay();
    bool ValidateEntry(int i);
    void LoadPlugins();
    void CopyPluginToWork(const std::string& name);
    void CopyWorkToPlugin(const std::string& name);
    void SaveSettingEntries();
    void SavePluginEntries();
    // The number of events the page lists (1, or 10 with function keys).
    int EventCount() const;

    LaunchSettingEntry m_setting[10];
    LaunchPluginEntry m_plugin[10];
    int m_usePlugin = 0;
    std::string m_fileName;
    int m_event = 0;
    int m_pluginCount = 0;
    std::string m_pluginFiles[kMaxPlugins];
    std::string m_pluginNames[kMaxPlugins];

protected:
    void BuildControls() override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void ApplyPluginControls();
    void Refresh();
    void ReadControls();
    void MarkChange();
    int PluginIndex(const std::string& name) const;
    std::string ListText() const;
    std::string FileOf(const std::string& name) const;

    QLabel* m_icon = nullptr;
    QLineEdit* m_file = nullptr;
    QComboBox* m_events = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_browsePath = nullptr;
    QLineEdit* m_argument = nullptr;
    QLineEdit* m_startIn = nullptr;
    QPushButton* m_browseFolder = nullptr;
    QComboBox* m_runMode = nullptr;
    QCheckBox* m_useBox = nullptr;
    QComboBox* m_plugins = nullptr;
    QPushButton* m_settingButton = nullptr;
    QPushButton* m_installButton = nullptr;
    bool m_ready = false;
};
