// The settings GUI object that CreateUI makes: the progress dialog of a
// scan (platform/ui's progress window: shown when someone can see it, else
// told to the terminal, its Cancel asking the data source to stop).
//
// The settings windows, the scan-mode and continue dialogs and the
// assisted-scan window arrive with the GUI's start-up and window control.
// Until then an enable that asks for a window fails (result 1), and the
// dialogs answer with their refusing default: the scan mode is cancelled,
// reading does not go on, and there is no window and nothing to connect.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <memory>

class DriverTitleName;
class GuiDefaultSettings;
class GuiSystemSettings;
class GuiUserSettings;
class PreviewMode;
class QIcon;
class QString;
class QWidget;

class TWSOURCEGUI_API QT_UI final : public CTWAIN_UI {
public:
    explicit QT_UI(CTWAINDS_Vondra* source);
    ~QT_UI();

    int16_t DisplayTWAINGUI(TW_USERINTERFACE request, bool setupOnly, bool indicators, int32_t environment) override;
    void DestroyTWAINGUI() override;
    void CancelScan() override;
    void* ShowCancelDialog() override;
    void HideCancelDialog() override;
    void ActivateCancelDialog() override;
    SELECT_SCAN_MODE ExecScanModeDialog() override;
    void SetPageNo(int32_t page) override;
    void OpenAssistedScan() override;
    void CloseAssistedScan() override;
    bool ExecCustomMessageBox() override;
    void* GetCurrentHandle() override;
    bool Connect(AssistScanThread* thread) override;

    // ---- language, titles, help and message boxes ----
    uint16_t GetLanguage();    // the source's TWAIN language
    uint32_t GetLanguageID();  // its language number
    void InitGuiLanguage();    // installs the translation catalogues
    // Lets the toolkit find its plug-ins in the installation folder.
    void SetSearchPath();
    QString GetWindowTitle();
    QString GetDriverTitle();
    QString GetMessageTitle();
    QIcon GetWindowIcon();
    // A modal box owned by parent: icon 0 none, 1 information, 2 warning,
    // 3 critical, 4 question; buttons 1024 Ok, 0x400400 Ok and Cancel.
    // Returns the button that closed it (1024 Ok, 0x400000 Cancel).
    uint32_t MessageBoxA(QWidget* parent, uint32_t icon, const QString& title, const QString& text, uint32_t buttons);
    // A plain box titled caption (the toolkit offers Ok).
    uint32_t MessageBoxA(const QString& text, const QString& caption, uint32_t);
    // Opens the help file of the user's language, else the English one;
    // shows "Failed to open the help file." when neither opens.
    void OpenHelpDialog();
    bool IsMessageBoxOpen() const { return m_MessageBoxOpen; }

    // ---- settings files ----
    // Makes the all-users, per-user and defaults settings objects on the
    // current paths (replacing earlier ones); true when all three exist.
    bool CreateUISettings();
    void DestroyUISettings();
    // Writes both windows' geometry, the screen and the current window kind
    // to the per-user file; only while a window is asked for and the three
    // settings objects exist.
    bool saveUISettings();
    // Puts both windows where they were when the screen is the same as
    // then, else fits them to the screen; false without a window request,
    // both windows, the preview controller and the settings objects.
    bool restoreUISettings();
    // Places both windows 32 pixels right of the application's window and
    // fits them to the screen.
    void adjustSizeToScreen();
    GuiSystemSettings* SystemSettings() const { return m_SystemSettings; }
    GuiUserSettings* UserSettings() const { return m_UserSettings; }
    GuiDefaultSettings* DefaultSettings() const { return m_DefaultSettings; }
    // The simple and the normal settings window, the preview controller and
    // the window kind shown (1 simple, 2 normal), as the start-up makes them.
    void SetWindows(QWidget* simple, QWidget* normal, PreviewMode* preview);
    void SetDialogKind(int32_t kind) { m_DialogKind = kind; }
    int32_t ScreenDpi() const { return m_ScreenDpi; }

private:
    DriverTitleName& Titles();

    void* m_Progress;  // the open progress window, null when none
    std::unique_ptr<DriverTitleName> m_Titles;  // from enable to disable
    bool m_MessageBoxOpen;
    GuiSystemSettings* m_SystemSettings;
    GuiUserSettings* m_UserSettings;
    GuiDefaultSettings* m_DefaultSettings;
    QWidget* m_SimpleWindow;
    QWidget* m_NormalWindow;
    PreviewMode* m_Preview;
    int32_t m_DialogKind;
    int32_t m_ScreenDpi;
};
