// The settings GUI object that CreateUI makes, one per data-source object.
// While the source is enabled it owns the GUI application object (when the
// application has none), the host widget around the application's window,
// the simple and the normal settings window, the preview controller, the
// progress dialog's owner, the operation-panel timer, the assisted scan's
// bridge, the three settings files, the titles and the profile store. It
// decides which window is current, and runs the scan, cancel, assisted-scan
// and question dialogs.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <QRect>

#include <memory>

class AddHookMode;
class AssistedScanInterfaceObject;
class CancelScanThread;
class DriverTitleName;
class EasyMode;
class OperationPannelTimer;
class QApplication;
class QWinWidget;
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
    void Scan() override;
    bool processEvent(TW_EVENT* event) override;

    // ---- start-up and window control ----
    enum ActiveWindowID { ActiveNone = 0, ActiveSimple = 1, ActiveNormal = 2, ActivePreview = 3 };
    // Creates the simple window, the normal window and the preview
    // controller; true when all three exist.
    bool CreateDialogs();
    void DestroyDialogs();
    // Shows the window kind of the configuration (the last one used, or the
    // default kind).
    void ShowMainDialog(int32_t operationMode);
    void AssistedScan();
    // A settings window's Scan command by the scan-mode setting: 0 a scan,
    // 1 an assisted scan, 2 the scan-mode question, whose answer picks one
    // of the two; false when the question was answered with Cancel (the
    // window then runs its Close command). Other settings do nothing.
    bool ScanByModeSetting(int32_t setting);
    bool IsAssistScanning() const { return m_AssistScanning; }
    uint32_t GetAssistProfileBaseCustomDS();
    uint32_t DeleteAssistProfileBaseCustomDS();
    void ShowCloseAssistMessage();
    void ShowPreviewingDialog();
    void SetEnabledWhileScanning(bool enabled);
    ActiveWindowID GetActiveWindow() const;
    void ForceActive();
    void EasyModetoBasicMode();
    void BasicModetoEasyMode();
    void SetCancelDialogParent();
    AddHookMode* GetAddHookModeInstance() const;
    EasyMode* GetEasyModeInstance() const;
    PreviewMode* GetPreviewModeInstance() const { return m_Preview; }
    CancelScanThread* GetProgressOwner() const { return m_ProgressOwner; }
    OperationPannelTimer* GetPanelTimer() const { return m_PanelTimer; }
    QWinWidget* GetHostWidget() const { return m_Host; }
    int32_t GetDialogKind() const { return m_DialogKind; }
    int32_t GetDefaultDialogKind() const { return m_DefaultKind; }
    enum_DsOperationMode GetDsOperationMode() const { return m_OperationMode; }
    void SetDsOperationMode(enum_DsOperationMode mode) { m_OperationMode = mode; }
    bool IsBusy() const { return m_Busy; }
    bool IsProgressShown() const { return m_ProgressShown; }
    void SetSwitchPasswordEntered() { m_SwitchPasswordEntered = true; }
    bool IsSwitchPasswordEntered() const { return m_SwitchPasswordEntered; }
    // Horizontal logical pixels per inch of the screen, asked afresh.
    int32_t GetScreenDPI() const;
    // Bit 0: the ISIS personality; bit 1: a scanner of family 5.
    uint32_t GetMultiplexedDriverMode() const;
    // The normal, then the simple window adapt their scan buttons to the
    // source's personality.
    void HideScanButtons();
    // The text of the scan-mode dialog for the hardware-trigger mask.
    static QString ScanModeText(uint32_t mask);
    // The text of the continue-scanning question for the mask.
    static QString ContinueText(uint32_t mask);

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
    void SetMessageBoxOpen(bool open) { m_MessageBoxOpen = open; }
    // The window the GUI's dialogs belong to: the settings window of the
    // current kind while both windows exist, else the host widget (null
    // when there is none).
    QWidget* GetCurrentParent() const;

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

    // ---- profiles and rights ----
    // Opens the profile store; the windows open with its current profile.
    void CreateCScanSetting();
    void* GetCScanSettingInstance() const { return m_ProfileStore; }
    int32_t GetInitialProfileIndex() const { return m_InitialProfile; }
    void SetInitialProfileIndex(int32_t index) { m_InitialProfile = index; }
    int32_t GetCurrentProfileIndex() const { return m_CurrentProfile; }
    void SetCurrentProfileIndex(int32_t index) { m_CurrentProfile = index; }
    // The store's profile list as EnumA gave it (id, flags, name each), read
    // by both windows.
    const void* GetProfileList() const { return m_ProfileList; }
    uint32_t GetProfileCount() const { return m_ProfileCount; }
    // Re-reads the profile list and refills both windows' lists; an error
    // keeps the list there was.
    void UpdateProfileList();
    // The same, then both windows reload their controls.
    void UpdateProfileAndControls();
    void ProfileChanged();
    // Loads the selected profile into the source again (nothing for the
    // working copy); a failure is shown with its error code.
    bool ReloadCurrentProfile();
    // The source's working settings become profile 0.
    void SaveCurrentSetting();
    // Loads the stored profile into the source: 0, or the store's error
    // (87 without a store).
    uint32_t LoadProfile(uint32_t id);
    // The store's current profile id becomes id.
    void SetStoreCurrentID(uint32_t id);
    // Whether the user may save and delete profiles now.
    bool IsProfileUpdateEnabled();
    bool IsUserAdmin();
    void SetProfilePasswordEntered() { m_ProfilePasswordEntered = true; }
    bool IsProfilePasswordEntered() const { return m_ProfilePasswordEntered; }
    // Finds the model's initial-settings file (the reset command's file).
    void GetDefaultSettingPath();
    const char* InitialSettingsFile() const { return m_InitialSettingsFile; }
    // Commits the profile choice when the GUI closes, or drops it for a
    // user who may not change profiles.
    void SaveScanSetting();
    // The same without looking at the window request (the close commands'
    // profile settlement): with the right to change profiles the working
    // settings become profile 0 and the chosen profile the store's current
    // and the initial one; without it the store points at the initial
    // profile again.
    void SettleProfileChoice();
    // How a settings window's Close (OK) command ends, after the window's
    // own steps: the profile settlement, then in scan mode the request to
    // close the source, in settings-only mode the report that the settings
    // are accepted.
    void CloseSettings();
    // How its cancel step ends: in scan mode the profile settlement, in
    // settings-only mode the initial profile loaded again (the changes are
    // discarded; when it cannot be loaded the store's current profile
    // becomes 0); then in every mode the request to close the source.
    void CancelSettings();

    // True when the windows run on the GUI's own window thread (the host
    // has no application object, platform/ui Widgets.h) and the caller is
    // another thread: the operations the source calls are carried over to
    // that thread, and the caller waits for them.
    static bool Elsewhere();

private:
    DriverTitleName& Titles();

    // The hardware-trigger mask (0xA03C); 0 when it cannot be read.
    uint32_t TriggerMask();
    void ForgetWindows();
    // Hides the other window and shows the one of kind (1 simple, 2 normal)
    // with its profile list and controls read again.
    void SwitchWindow(int32_t kind);
    // Deletes what an enable made; the profile choice is stored only when
    // the source disables (not while it is being destroyed).
    void Release(bool storeProfileChoice);

    CancelScanThread* m_ProgressOwner;
    bool m_Busy;
    bool m_ProgressShown;
    int32_t m_DefaultKind;
    QWinWidget* m_Host;
    QApplication* m_OwnApp;
    AssistedScanInterfaceObject* m_Bridge;
    bool m_SwitchPasswordEntered;
    bool m_AssistScanning;
    bool m_OwnsWindows;
    uint32_t m_HelpCookie;
    OperationPannelTimer* m_PanelTimer;
    QRect m_HostRect;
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
    void* m_ProfileStore;
    int32_t m_InitialProfile;
    int32_t m_CurrentProfile;
    void* m_ProfileList;
    uint32_t m_ProfileCount;
    bool m_ProfilePasswordEntered;
    char m_InitialSettingsFile[260];
};
