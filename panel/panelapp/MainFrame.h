// The hidden main frame of the operation panel: the scanner table and the
// current scanner with its locker, the tray icon with its menus, the menu
// commands and the frame's three timers.
#pragma once

#include "panel/panelapp/DeviceInterfaces.h"

#include <QWidget>

#include <memory>
#include <string>

class QDialog;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class CMainFrame;

// Window messages of the frame and the main dialog.
inline constexpr unsigned WM_DEVSET_SHOW_ITEM = 1124;
inline constexpr unsigned WM_PANEL_SHOW_PAGE = 1128;
inline constexpr unsigned WM_PANEL_TRAY = 1129;
// Mouse messages of the tray callback.
inline constexpr long kTrayLeftButtonUp = 514;
inline constexpr long kTrayRightButtonUp = 517;

// Timers and icons.
inline constexpr int kPollTimer = 100;
inline constexpr int kBlinkTimer = 101;
inline constexpr int kNoticeTimer = 102;
inline constexpr int kIconCurrent = 128;
inline constexpr int kIconBlinkA = 133;
inline constexpr int kIconBlinkB = 138;

// Menu commands.
enum PanelCommand : int {
    ID_LAUNCH_SCAN = 32778,
    ID_RESCAN = 32771,
    ID_OPTION = 32772,
    ID_SELECT_SCANNER = 32777,
    ID_HELP = 57670,
    ID_ABOUT_LAUNCHER = 32773,
    ID_ABOUT_TOOL = 32780,
    ID_PASSWORD_LAUNCHER = 32775,
    ID_PASSWORD_TOOL = 32782,
    ID_VIEW_ONLY_LAUNCHER = 32776,
    ID_VIEW_ONLY_TOOL = 32783,
    ID_OPEN_PANEL = 32779,
    ID_EXIT_LAUNCHER = 32774,
    ID_EXIT_TOOL = 32781,
    ID_SCANNER_FIRST = 40000,
    ID_SCANNER_LAST = 40015,
};

// The current-device interface over the frame.
template <class Frame>
class _tCurrentProductInfo : public ICurrentDeviceInfo {
public:
    explicit _tCurrentProductInfo(Frame* frame) : m_frame(frame) {}
    int Lock() override { return m_frame->Locker()->Lock(); }
    int Unlock() override { return m_frame->Locker()->Unlock(); }
    const char* GetFirmwareVersion() override { return m_frame->Locker()->GetFirmwareVersion(); }
    int IsBehindKqv() override { return m_frame->Locker()->IsBehindKqv(); }
    int HasDevice() override { return m_frame->CurrentIndex() != -1 ? 1 : 0; }
    // The model's own name: a numbered entry's name may be cut short.
    const char* GetProductName() override { return m_frame->FoundRecord(m_frame->CurrentIndex()).productName; }
    uint16_t GetScannerHandle() override { return m_frame->Handle(m_frame->CurrentIndex()); }
    uint8_t GetHostAdapterId() override { return m_frame->Record(m_frame->CurrentIndex()).hostAdapterId; }
    uint8_t GetTargetId() override { return m_frame->Record(m_frame->CurrentIndex()).targetId; }

private:
    Frame* m_frame;
};

// The device collection over the frame.
template <class Frame>
class _tDeviceCollection : public IDeviceCollection {
public:
    explicit _tDeviceCollection(Frame* frame) : m_frame(frame) {}
    ICurrentDeviceInfo* GetCurrent() override { return m_frame->CurrentInfo(); }
    int Refresh() override { return m_frame->FindScanners(); }
    IDeviceLocker* Select(int index) override { return m_frame->SelectIndex(index); }
    int SelectByAddress(uint8_t& hostId, uint8_t& targetId) override {
        const int index = m_frame->SelectByAddress(hostId, targetId);
        m_frame->RemakeLocker();
        return index;
    }
    void ClearSelection() override { m_frame->ClearCurrent(); }
    int GetCount() override { return m_frame->Count(); }
    const ScannerRecord* GetDeviceRecord(int index) override { return &m_frame->Record(index); }

private:
    Frame* m_frame;
};

// A command-line job: its kind and path, as the role object hands it to
// the frame's operations.
struct XqpJobRequest {
    enum Kind : int { kSaveSettings = 1, kRestoreSettings = 2, kSavePassword = 3, kRestorePassword = 4 };
    uint32_t size = 544;
    int kind = 0;
    char path[512] = {};
};

class CMainFrame : public QWidget {
public:
    static constexpr int kMaxScanners = 16;
    enum Busy { kBusyMainDialog, kBusyAbout, kBusySelect, kBusyRescanError, kBusySearch, kBusyLaunchError,
                kBusyPassword, kBusyViewOnly, kBusyCount };

    // The frame of the running application; `addTray` false for a
    // command-line job (no tray icon).
    explicit CMainFrame(bool toolRole, bool addTray = true);
    ~CMainFrame() override;

    // The scanner search: the supported scanners (16 at most), duplicate
    // names numbered " #2", " #3", ... Returns 1.
    int FindScanners();
    // Searches and makes the first scanner that opens current; 1 when one did.
    int SelectFirstOpenable();
    // The entry at that address becomes current; its index, or -1.
    int SelectByAddress(uint8_t hostId, uint8_t targetId);
    IDeviceLocker* SelectIndex(int index);
    void ClearCurrent();
    void RemakeLocker();

    // Tray icon: 0 add, 1 modify, 2 delete.
    void UpdateTrayIcon(int operation);
    void ArmPollTimer();
    void KillPollTimer();
    // The modeless "Now starting ..." notice (dialog 150), ended by timer
    // 102; nothing while that timer runs.
    void ShowStartingNotice();
    QDialog* StartingNotice() const { return m_notice; }
    // The tray callback with the mouse message.
    long OnTrayNotify(long mouseMessage);
    // The page request of a second tool start.
    void OnShowPage(int page);
    void OnTimer(int id);
    // A menu command; returns false for a command the frame does not know.
    bool OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    // Menu select: stops the poll timer; closing the menu arms it again.
    void OnMenuSelect(bool menuClosed);

    // Accessors of the table and the state.
    int Count() const { return m_count; }
    int CurrentIndex() const { return m_current; }
    const ScannerRecord& Record(int i) const { return m_records[i]; }
    // The entry as the library reported it, before numbering.
    const ScannerRecord& FoundRecord(int i) const { return m_found[i]; }
    uint16_t Handle(int i) const { return m_handles[i]; }
    IDeviceLocker* Locker() const { return m_locker.get(); }
    ICurrentDeviceInfo* CurrentInfo() { return &m_currentInfo; }
    IDeviceCollection* Collection() { return &m_collection; }
    int TrayIconId() const { return m_trayIconId; }
    QSystemTrayIcon* TrayIcon() const { return m_tray; }
    QMenu* LastTrayMenu() const { return m_trayMenu.get(); }
    bool TimerRunning(int id) const;
    int TimerInterval(int id) const;
    int& BusyFlag(Busy b) { return m_busy[b]; }
    const std::string& PasswordFilePath() const { return m_passwordPath; }
    int IsViewOnly() const { return m_viewOnly; }
    // The View Only flag and the view-mode exit flag of the administrator login.
    int& ViewOnlyFlag() { return m_viewOnly; }
    int& ViewModeExitFlag() { return m_viewModeExit; }
    bool IsToolRole() const { return m_toolRole; }
    // The command-line jobs (CommandLineBackup.cpp): each returns the job's
    // result code (0 done, -1 to -9 failures).
    int SaveSettingsBlock(const XqpJobRequest& request);
    int RestoreSettingsBlock(const XqpJobRequest& request);
    int SaveSettingsWithPattern(const XqpJobRequest& request);
    int RestoreSettingsWithPattern(const XqpJobRequest& request);
    int SavePasswordFile(const XqpJobRequest& request);
    int RestorePasswordFile(const XqpJobRequest& request);
    // The frame's message window (the handle other programs see).
    void* MessageWindow() const { return m_window; }

private:
    void InitPasswordFilePath();
    void Rescan();
    void OpenMainDialog();
    void OpenPanel();
    void ChooseScanner(int index);
    void ShowTrayMenu(std::unique_ptr<QMenu> menu);
    std::unique_ptr<QMenu> BuildRoleMenu();
    QTimer*& TimerOf(int id);

    ScannerRecord m_records[kMaxScanners] = {};
    ScannerRecord m_found[kMaxScanners] = {};
    uint16_t m_handles[kMaxScanners] = {};
    int m_count = 0;
    int m_current = -1;
    std::unique_ptr<IDeviceLocker> m_locker;
    _tCurrentProductInfo<CMainFrame> m_currentInfo{this};
    _tDeviceCollection<CMainFrame> m_collection{this};
    bool m_toolRole;
    QSystemTrayIcon* m_tray = nullptr;
    int m_trayIconId = kIconBlinkA;
    std::unique_ptr<QMenu> m_trayMenu;
    QTimer* m_pollTimer = nullptr;
    QTimer* m_blinkTimer = nullptr;
    QTimer* m_noticeTimer = nullptr;
    QDialog* m_notice = nullptr;  // owned: a window of its own
    void EndStartingNotice();
    int m_busy[kBusyCount] = {};
    std::string m_passwordPath;
    int m_viewOnly = 0;
    int m_viewModeExit = 0;
    void* m_window = nullptr;  // the frame's message window "panelapp"
};

// The frame of the running panel (null when none exists).
CMainFrame* ThePanelFrame();
