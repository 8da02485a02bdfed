// The preview controller that the GUI object owns beside the settings
// windows, in its least form: a Preview scans a page through the fetch
// thread (PreviewUtilClass) and shows it in the preview window (canvas,
// rulers, tools, notices, status bar); the notices the normal window
// decides are shown there. Not built yet: re-processing a shown page after
// a change (UpdatePreview keeps the page it has), placing the scanning area
// from the frame capability (UpdateScanningAreaRect) and writing a drawn
// area back into it (ChangeRect): both answer false and change nothing.
#pragma once

#include "gui/preview/PreviewTypes.h"
#include "gui/preview/PreviewStatusBar.h"
#include "gui/twsourcegui/TwsourceGui.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <cstdint>
#include <string>

class GuiUserSettings;
class IndividualSettingsCollection;
class PreviewUtilClass;
class PreviewWindow;
class QT_UI;
class QWidget;

class TWSOURCEGUI_API PreviewMode : public QObject {
    Q_OBJECT
public:
    // individual: the per-side settings of the detailed window's
    // dependency messages, which the preview's notices and status bar
    // share (may be null).
    PreviewMode(QT_UI* ui, QWidget* host, IndividualSettingsCollection* individual = nullptr);
    ~PreviewMode() override;
    PreviewMode(const PreviewMode&) = delete;
    PreviewMode& operator=(const PreviewMode&) = delete;

    // The per-user settings, whose Preview keys the window applies.
    void SetUserSettings(GuiUserSettings* settings);
    GuiUserSettings* UserSettings() const { return m_UserSettings; }
    IndividualSettingsCollection* IndividualSettings() const { return m_Individual; }
    bool IsActiveAndVisible() const;
    bool IsPreviewWindowVisible() const;
    bool IsPreviewWindowActive() const;
    // Starts a preview scan in the fetch thread unless one runs, with the
    // progress dialog and the window hidden; GetPreviewFinished follows.
    void InvokePreviewScan();
    // After the fetch: the window shows the page, or says the preview failed.
    void PostPreviewScan();
    void SetState(int32_t state) { m_State = state; }
    int32_t GetState() const { return m_State; }
    void UpdatePreview(int32_t impact);
    // Clears and hides the preview and deletes its image file.
    void DeletePreviewFile();
    bool GetPreviewFlag() const;
    bool IsBlankPage() const;
    int32_t GetPreviewPixelType() const;
    int32_t GetPreviewStreamNumber() const;

    // The notices: kind 0 blank page, 1 the page's image mode against the
    // current stream, 2 not output, 3 the page's length against the current
    // stream; other kinds nothing. A notice hides the scanning area.
    void ShowPageNotice(int32_t kind);
    void ShowNotice(const QString& text);
    void SetNoticeVisible(bool visible);
    void ForwardToWindow(bool shown) { SetNoticeVisible(shown); }
    // The scanning area and its tools refused while the page does not match
    // the settings or no scanning area can be set.
    void UpdateScanningAreaAccess(bool mismatch);
    void CheckStreamNotice(bool mismatch) { UpdateScanningAreaAccess(mismatch); }
    // The current-stream sentence of a notice by the stream layout.
    static QString CurrentStreamText(int32_t layout);
    void UpdateStatusTexts();
    // After a refresh of the normal window: the scanning area from the frame.
    void ReadStreamState() { UpdateScanningAreaRect(); }
    bool UpdateScanningAreaRect();

    PreviewWindow* GetPreviewWindow() const;
    PreviewUtilClass* GetFetcher() const { return m_Fetcher; }
    const std::string& GetPreviewFile() const { return m_TempFile; }

signals:
    void GetPreviewFinished();

public slots:
    // A scanning area drawn or edited in the window.
    bool ChangeRect(QRectF rect, RectType type);
    void ColorDialogOpenSlot(bool open);

private:
    void DeleteTempFile();
    int32_t StreamLayout() const;

    QT_UI* m_Ui;
    QWidget* m_Host;
    GuiUserSettings* m_UserSettings;
    IndividualSettingsCollection* m_Individual;
    int32_t m_State = 0;
    // A child of the host, which may go first and take the window with it.
    QPointer<PreviewWindow> m_Window;
    PreviewUtilClass* m_Fetcher = nullptr;
    PreviewInfoSource m_InfoSource{};
    std::string m_TempFile;
    bool m_Running = false;
    bool m_BlankPage = false;
};
