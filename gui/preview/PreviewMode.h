// The preview controller that the GUI object owns beside the settings
// windows: a Preview scans a page through the fetch thread
// (PreviewUtilClass) and shows it in the preview window (canvas, rulers,
// tools, notices, status bar) beside the normal window; after a change of
// a setting the kept raw page is processed again; the scanning area is
// placed from the frame capability (ICAP_EXT_FRAMES_INDUNIT) and a
// rectangle drawn or edited in the window is written back into it.
#pragma once

#include "gui/preview/PreviewTypes.h"
#include "gui/preview/PreviewStatusBar.h"
#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/TwsourceGui.h"
#include "platform/twain/TwainTypes.h"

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

class TWSOURCEGUI_API PreviewMode : public QObject, public GuiBase {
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
    // After the fetch: the window shows the page, or a message box says
    // the preview failed (none when the source was closed).
    void PostPreviewScan();
    // 1: the next fetch scans a new page; 0: the kept raw page is processed again.
    void SetState(int32_t state) { m_State = state; }
    int32_t GetState() const { return m_State; }
    // Processes the kept page again after a change of the kind given (2
    // never, 3 fits the whole page); requests that arrive while a pass runs
    // are merged into one more pass. Nothing while the window is hidden.
    void UpdatePreview(int32_t impact);
    // Shows the fetched image (fitting the page when asked) with its rulers,
    // area limits and scanning area, beside the normal window; false when
    // the image file cannot be loaded.
    bool ShowPreviewImage(bool fitPage);
    // The scanning area's limits: one inch square to the settable size.
    void SetAreaLimits();
    // Code 0: not enough memory; any other: the preview failed.
    void ShowErrorMessage(int32_t code);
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
    // After a refresh of the normal window: the scanning area from the
    // frame; hidden when the frame cannot be read.
    void ReadStreamState();
    // Places the scanning area from the first frame of ICAP_EXT_FRAMES_INDUNIT
    // while frames are enabled, else hides it; true when it was placed.
    bool UpdateScanningAreaRect();

    // A frame of ICAP_EXT_FRAMES_INDUNIT and a rectangle in pixels of the
    // preview image, in the frame unit (0 centimetres, 1 inches, 2 pixels
    // divided by the pixel scale). Pixel frames are at the scan resolution
    // and the image at the preview's, which can be lower.
    QRectF FrameToSceneRect(const TW_FRAME& frame) const;
    TW_FRAME SceneRectToFrame(const QRectF& rect) const;
    QRectF GetFrameSceneRect() const;


    PreviewWindow* GetPreviewWindow() const;
    PreviewUtilClass* GetFetcher() const { return m_Fetcher; }
    const std::string& GetPreviewFile() const { return m_TempFile; }

signals:
    void GetPreviewFinished();
    // The label of each step of the preview scan, the display after it and
    // an update pass.
    void StateChanged(QString label);

public slots:
    // A scanning area drawn or edited in the window: written into the frame
    // capability through the normal window; true when it was handed on.
    bool ChangeRect(QRectF rect, RectType type);
    void ColorDialogOpenSlot(bool open);

private:
    void DeleteTempFile();
    int32_t StreamLayout() const;
    bool FramesEnabled() const;
    int32_t FrameUnit() const;
    float ScanResolution() const;
    float ImageResolution() const;
    // Preview pixels per scan pixel of the page shown; 1 without one.
    float PixelRatio() const;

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
    int32_t m_PendingUpdates = 0;
    bool m_Running = false;
    bool m_BlankPage = false;
};
