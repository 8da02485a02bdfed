// The preview controller that the GUI object owns beside the settings
// windows. It keeps the per-user settings object through which the preview
// window reads and writes its Preview keys. The preview window of the
// settings windows arrives with the secondary dialogs; until then the
// controller has no window: it is never active or visible.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

class GuiUserSettings;
class QT_UI;
class QWidget;

class TWSOURCEGUI_API PreviewMode {
public:
    PreviewMode(QT_UI* ui, QWidget* host);
    ~PreviewMode() = default;
    PreviewMode(const PreviewMode&) = delete;
    PreviewMode& operator=(const PreviewMode&) = delete;

    void SetUserSettings(GuiUserSettings* settings) { m_UserSettings = settings; }
    GuiUserSettings* UserSettings() const { return m_UserSettings; }
    // Whether the preview window is the active window and visible.
    bool IsActiveAndVisible() const;
    bool IsPreviewWindowVisible() const;

private:
    QT_UI* m_Ui;
    QWidget* m_Host;
    GuiUserSettings* m_UserSettings;
};
