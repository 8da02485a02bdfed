// The error-recovery guide's main window (class "RztErr2"): a popup without
// a system caption that shows either the last scanner error or the page
// counts of the running job, chosen by two tabs, with an icon in the
// notification area and its menu. It takes the relay's records and the
// power-off notice by WM_COPYDATA; message 0x401 closes it without asking.
#pragma once

#include "tools/fixguide/GuideSettings.h"
#include "tools/fixguide/PopupMotion.h"
#include "tools/fixguide/TitleBar.h"

#include <QByteArray>
#include <QDialog>
#include <QIcon>
#include <QRect>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QCheckBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

namespace plat {
using HWND = struct HWND__*;
}

namespace fixguide {

class CRztErrorDlg;
class CRztPageCountDlg;
class RztCountingState;

inline constexpr char kAppTitle[] = "Fixalon";
inline constexpr char kSingleInstanceMutex[] = "RztErrorGuidance";
inline constexpr unsigned kForceCloseMessage = 0x401;
inline constexpr int kTrayCallback = 1124;
inline constexpr int kBalloonCallback = 1125;

// Command ids of the window, its button and its tray menu.
enum Command : int {
    kCmdExit = 1006,
    kCmdNotDisplay = 1017,
    kCmd5Seconds = 1018,
    kCmd10Seconds = 1019,
    kCmdAlways = 1020,
    kCmdClose = 1021,
    kCmdButton = 1031,
    kCmdShow = 1048,
    kCmdTrayMenu = 1049,
    kCmdAbout = 32777,
    kCmd30Seconds = 32785,
    kCmd60Seconds = 32786,
    kCmd300Seconds = 32787,
    kCmdMoreInfo = 32788,
    kCmdSilentMode = 32790,
    kCmdNoticeError = 32793,
    kCmdNoticePage = 32795,
    kCmdPowerHelp = 32799,
    kCmdHelp = 0xE146,  // ID_HELP, F1
};

// The window's size: 268 x 78 dialog units of its 8-point font.
inline constexpr int kDialogWidth = 402;
inline constexpr int kDialogHeight = 127;

class CfixguideDlg : public QDialog {
public:
    // finder: the program's folder and language; the settings, texts and
    // layout corrections are read from the files it finds.
    explicit CfixguideDlg(const RztFileFinder& finder, QWidget* parent = nullptr);
    ~CfixguideDlg() override;

    // Window set-up: registers the window of class "RztErr2", builds and
    // places the controls and pages, adds the tray icon, starts the mouse
    // watch and the stand-by state. False when the window cannot be made.
    bool OnInitDialog();

    // WM_COMMAND: the tray menu's, the button's and the caption strip's commands.
    void OnCommand(int id);
    // Queues a command for the main thread (PostMessage WM_COMMAND).
    void PostCommand(int id);
    // A record or notice as the window received it (dwData, the bytes).
    void OnCopyData(uint32_t dwData, const QByteArray& bytes);
    // WM_CLOSE and message 0x401.
    void OnClose();
    void OnForceClose();
    // The tray icon's callbacks (1124 and, while a balloon is up, 1125).
    enum class TrayEvent { LeftUp, RightUp, LeftDown, RightDown, BalloonClick, BalloonHide };
    void OnTrayNotify(TrayEvent event);

    // The tray menu as command 1049 builds it (the caller owns it).
    QMenu* BuildTrayMenu();

    // Page 1 the error page, 0 the counter page.
    void ShowPage(int page);
    int CurrentPage() const { return currentPage_; }
    void SelectTab(int tab);

    // The parts of the error and counter handling (ErrorPage.cpp, PageCounter.cpp).
    int HandleErrorForm(uint32_t dwData, const QByteArray& bytes);
    int HandleStatusForm(const QByteArray& bytes);
    void StartJob();
    void UpdateCount(int value);
    void EndJob();
    void ResetCounts();
    void SetCountingState(std::unique_ptr<RztCountingState> state);
    RztCountingState* CountingState() const { return counting_.get(); }

    // The popup's motion (PopupMotion.cpp).
    std::shared_ptr<RztFxlWndStatus> CurrentStatus() const;
    // Makes a new status of the kind current and starts it.
    void SwitchTo(StatusKind kind);
    // Stops the current status and switches, retrying when a worker switched meanwhile.
    void StopCurrentAndSwitchTo(StatusKind kind);
    // Makes `kind` current when `from` still is; false otherwise.
    bool SwitchFrom(const RztFxlWndStatus* from, StatusKind kind);
    // Runs a worker thread that the window joins before it goes.
    void StartWorker(std::function<void()> work);
    // The window's rectangle at step n (posted to the main thread by workers).
    void PostMoveToStep(int step);
    void MoveToStep(int step);
    // Placement at start-up and after a change of the screens.
    void PlacePopup(bool startup);
    void OnDisplayChange();
    void OnMouseEnter();
    void OnMouseLeave();
    void SetTrayIconShown(bool shown);

    // Texts of the language file ("Common", registry first).
    QString Text(const char* key, const char* defaultText) const;
    // Moves a control by its layout corrections ("DeltaOffset").
    void ApplyDeltaOffset(QWidget* control, const char* name) const;

    // State the pages, the states and the tests read.
    const RztFileFinder& Finder() const { return finder_; }
    RztErProfile& Settings() { return settings_; }
    const RztErProfile& Texts() const { return texts_; }
    bool RightToLeft() const { return rtl_; }
    bool IniExists() const { return iniExists_; }
    bool NoticeError() const { return noticeError_; }
    bool NoticePage() const { return noticePage_; }
    bool SilentMode() const { return silentMode_.load(); }
    int DisplayTime() const { return displayTime_.load(); }
    int TickCount() const { return tickCount_.load(); }
    void SetTickCount(int ticks) { tickCount_.store(ticks); }
    void SetTickCountFromDisplayTime() { tickCount_.store(RztHoldingTimes(displayTime_.load()).Ticks()); }
    bool CounterPending() const { return counterPending_.load(); }
    void SetCounterPending(bool pending) { counterPending_.store(pending); }
    // An error brought to the front stays there until it has been seen to:
    // the popup has gone back down, the user chose a tab, or a record said
    // the scanner is fine again. Until then job starts and page counts only
    // update the counter page behind it (a driver may count the page before
    // a jam after it reported the jam).
    bool ErrorInFront() const { return errorInFront_.load(); }
    void SetErrorInFront(bool inFront) { errorInFront_.store(inFront); }
    int CurrentStep() const { return currentStep_.load(); }
    void SetCurrentStep(int step) { currentStep_.store(step); }
    int StepCount() const { return stepCount_.load(); }
    void* AutoHideEvent() const { return autoHide_; }
    void* MouseAwayEvent() const { return mouseAway_; }
    RztTaskTrayIcon& Tray() { return *tray_; }
    QSystemTrayIcon* TrayIcon() const { return trayIcon_; }
    int TrayCallback() const { return trayCallback_; }
    bool TrayIconShown() const { return trayIconShown_; }
    const QString& LastBalloonTitle() const { return lastBalloonTitle_; }
    const QString& LastBalloonText() const { return lastBalloonText_; }
    bool AboutOpen() const { return aboutOpen_; }
    bool ExitRequested() const { return exitRequested_; }
    plat::HWND Window() const { return window_; }
    QRect PopupRect() const { return windowRect_; }
    // How often the window was moved to a step (the rise and set-down's pace).
    int MovesMade() const { return moves_; }

    CRztErrorDlg* ErrorPage() const { return errorPage_; }
    CRztPageCountDlg* CounterPage() const { return counterPage_; }
    CRztTab* Tab() const { return tab_; }
    QPushButton* Button() const { return button_; }
    RztCustomCtrl* Caption() const { return caption_; }

    // The error and counter state the pages show.
    QString scannerName;
    int errorType = 0;
    int totalAtJobStart = 0, jobPages = 0, runningTotal = 0, jobOffset = 0;

protected:
    void accept() override {}
    void reject() override {}
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnDestroy();
    void ShowTrayMenu();
    void ShowAboutBox();
    void OnPowerOffNotice(const QByteArray& bytes);
    void RestoreTrayData();
    void OnDisplayTimeCommand(int id);
    void PollMouse();
    int MessageBoxFlags(int flags) const;

    RztFileFinder finder_;
    RztErProfile texts_;
    RztErProfile layout_;
    RztErProfile settings_;
    bool iniExists_ = false;
    bool rtl_ = false;
    bool topMost_ = true;
    std::atomic<int> displayTime_{-1};
    std::atomic<int> tickCount_{-10};
    std::atomic<bool> silentMode_{false};
    bool noticeError_ = false;
    bool noticePage_ = false;
    bool forcedClose_ = false;
    bool exitRequested_ = false;
    bool aboutOpen_ = false;
    bool destroyed_ = false;

    CRztTab* tab_ = nullptr;
    QPushButton* button_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QCheckBox* alwaysFront_ = nullptr;
    QGroupBox* frame_ = nullptr;
    QString buttonTexts_[2];
    int currentPage_ = 1;
    RztCustomCtrl* caption_ = nullptr;
    std::unique_ptr<RztTitleEventReceiver> receiver_;
    CRztErrorDlg* errorPage_ = nullptr;
    CRztPageCountDlg* counterPage_ = nullptr;

    std::unique_ptr<RztTaskTrayIcon> tray_;
    QSystemTrayIcon* trayIcon_ = nullptr;
    int trayCallback_ = kTrayCallback;
    QTimer* balloonTimer_ = nullptr;
    bool trayIconShown_ = true;
    QString lastBalloonTitle_, lastBalloonText_;

    std::atomic<bool> counterPending_{false};
    std::atomic<bool> errorInFront_{false};
    std::unique_ptr<RztCountingState> counting_;

    QRect windowRect_;
    std::atomic<int> x_{0}, bottom_{0}, width_{0};
    std::atomic<int> stepCount_{0}, currentStep_{0};
    mutable std::mutex statusLock_;
    std::shared_ptr<RztFxlWndStatus> current_;
    void* autoHide_ = nullptr;
    void* mouseAway_ = nullptr;
    QTimer* mouseWatch_ = nullptr;
    bool mouseInside_ = false;

    std::mutex workersLock_;
    std::vector<std::thread> workers_;
    bool closing_ = false;

    plat::HWND window_ = nullptr;
    int moves_ = 0;
};

// The program object: the program's folder and language, the single-instance
// mutex.
class CfixguideApp {
public:
    virtual ~CfixguideApp() { ExitInstance(); }
    // Start-up: the single instance (a second copy says "Already Running."
    // and ends), the window of class "RztErr2" run until it closes. Returns
    // the exit code.
    virtual int InitInstance(int argc, char** argv);
    // Releases and closes the mutex.
    virtual int ExitInstance();

    std::string programFolder;
    std::string languageFile;
    bool rightToLeft = false;

private:
    void* mutex_ = nullptr;
};

// Runs the program: CfixguideApp's start-up.
int RunFixguide(int argc, char** argv);

}  // namespace fixguide
