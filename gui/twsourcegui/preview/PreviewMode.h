// The preview controller that the GUI object owns beside the settings
// windows. It keeps the per-user settings object through which the preview
// window reads and writes its Preview keys. The preview window of the
// settings windows arrives with the secondary dialogs; until then the
// controller has no window: it is never active or visible.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <cstdint>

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
    // Whether the shown preview still matches the settings (0) or is out
    // of date (1).
    void SetState(int32_t state) { m_State = state; }
    int32_t GetState() const { return m_State; }
    // Re-processes a shown preview after a change of the impact (nothing
    // for impact 2); without a window there is nothing to re-process.
    void UpdatePreview(int32_t impact);
    // Clears the preview image and deletes its temporary file.
    void DeletePreviewFile();
    // Whether the last preview fetch ended with the source's abort
    // indication (never without a window).
    bool GetPreviewFlag() const { return false; }
    // What the previewed page carried: the blank-page mark, its pixel type
    // and its stream number (none without a window).
    bool IsBlankPage() const { return false; }
    int32_t GetPreviewPixelType() const { return -1; }
    int32_t GetPreviewStreamNumber() const { return 0; }
    // The notices of the preview window (kind 0 blank, 1 and 3 the page's
    // stream, 2 not output); nothing to show without a window.
    void ShowPageNotice(int32_t) {}
    // The stream the preview shows and its status texts, read again.
    void ReadStreamState() {}
    void UpdateStatusTexts() {}
    void ForwardToWindow(bool) {}
    void CheckStreamNotice(bool) {}

private:
    QT_UI* m_Ui;
    QWidget* m_Host;
    GuiUserSettings* m_UserSettings;
    int32_t m_State = 0;
};
