// The preview controller that the GUI object owns beside the settings
// windows. It keeps the per-user settings object through which the preview
// window reads and writes its Preview keys, and the preview window, made
// at the first preview scan. The window is the preview's least form (a
// page fetched and shown, PreviewDialog): it shows no notices and does not
// process a shown page again after a change.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QObject>

#include <cstdint>

class GuiUserSettings;
class IndividualSettingsCollection;
class PreviewDialog;
class QT_UI;
class QWidget;

class TWSOURCEGUI_API PreviewMode : public QObject {
    Q_OBJECT
public:
    // individual: the per-side settings of the detailed window's
    // dependency messages, which the preview's notices share (may be null).
    PreviewMode(QT_UI* ui, QWidget* host, IndividualSettingsCollection* individual = nullptr);
    ~PreviewMode() override;
    PreviewMode(const PreviewMode&) = delete;
    PreviewMode& operator=(const PreviewMode&) = delete;

    void SetUserSettings(GuiUserSettings* settings) { m_UserSettings = settings; }
    GuiUserSettings* UserSettings() const { return m_UserSettings; }
    IndividualSettingsCollection* IndividualSettings() const { return m_Individual; }
    // Whether the preview window is the active window and visible.
    bool IsActiveAndVisible() const;
    bool IsPreviewWindowVisible() const;
    // Starts a preview scan in the fetch thread (unless one runs) with the
    // window shown; GetPreviewFinished follows when it has ended.
    void InvokePreviewScan();
    // After the fetch: the window shows the page or says the preview failed.
    void PostPreviewScan();
    // Whether the shown preview still matches the settings (0) or is out
    // of date (1).
    void SetState(int32_t state) { m_State = state; }
    int32_t GetState() const { return m_State; }
    // Re-processes a shown preview after a change of the impact (nothing
    // for impact 2); the window keeps the page it has.
    void UpdatePreview(int32_t impact);
    // Clears the preview image and deletes its temporary file.
    void DeletePreviewFile();
    // Whether the last preview fetch ended with the source closed (its
    // abort indication).
    bool GetPreviewFlag() const;
    // What the previewed page carried: the blank-page mark, its pixel type
    // (-1 none) and its stream number (0 none).
    bool IsBlankPage() const;
    int32_t GetPreviewPixelType() const;
    int32_t GetPreviewStreamNumber() const;
    // The notices of the preview window (kind 0 blank, 1 and 3 the page's
    // stream, 2 not output), its stream and status texts: the window shows
    // none of them.
    void ShowPageNotice(int32_t) {}
    void ReadStreamState() {}
    void UpdateStatusTexts() {}
    void ForwardToWindow(bool) {}
    void CheckStreamNotice(bool) {}
    PreviewDialog* GetPreviewWindow() const { return m_Window; }

signals:
    void GetPreviewFinished();

private:
    QT_UI* m_Ui;
    QWidget* m_Host;
    GuiUserSettings* m_UserSettings;
    IndividualSettingsCollection* m_Individual;
    int32_t m_State = 0;
    PreviewDialog* m_Window = nullptr;
};
