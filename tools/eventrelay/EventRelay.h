// The event relay: a resident program without a visible window. Its hidden
// window (class "RztErrorGuidance", caption "LaunchXqp") takes the drivers'
// error-guide records and passes each on to the error-recovery guide, a
// registered subscriber, the "PtEvent" listener, the scanner-manager agent
// and the listener named in eventrelay.ini; it logs hardware errors. On a
// 500 ms timer it starts the operation panel's settings tool when the panel
// asks for it and passes the still-image driver's power-off notice on to the
// guide.
#pragma once

#include "tools/errorguide/ErrorGuideRecord.h"

#include "platform/base/Types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace plat {
using HWND = struct HWND__*;
struct COPYDATASTRUCT;
}  // namespace plat

namespace eventrelay {

inline constexpr char kRelayCaption[] = "LaunchXqp";
inline constexpr char kSingleInstanceMutex[] = "eventrelay";
inline constexpr char kLaunchEvent[] = "Global\\LaunchXqp";
inline constexpr char kPtEventClass[] = "PtEvent";
inline constexpr char kDefaultWindowName[] = "ScanInfoSample";
inline constexpr int kDefaultNotificationMask = 13;  // job start, job end and value
inline constexpr unsigned kTimerPeriodMs = 500;
// How long a listener may take to handle a forwarded record; one that does
// not answer in time is passed over.
inline constexpr uint32_t kForwardTimeoutMs = 5000;
// The system command of the about box: ids 16 to 31 show it.
inline constexpr unsigned kAboutCommand = 16;

// The command line: a token "NINFO=n" (any case, with or without a leading
// "/" or "-") sets the notification mask; other tokens are ignored.
class CMyCommandLineInfo {
public:
    virtual ~CMyCommandLineInfo() = default;
    // One token, its leading "/" or "-" removed.
    virtual void ParseParam(const char* param);
    // Every argument after the program's name.
    void ParseCommandLine(int argc, char** argv);

    int notificationMask = kDefaultNotificationMask;
};

// A copy of a status form, made while the relay decides what the registered
// window gets.
struct NotificationAdapter : errorguide::RztNotification {
    NotificationAdapter(const void* data, uint32_t size);
    virtual ~NotificationAdapter() = default;
};

// The hidden window and everything it does. The window's records and the
// timer are handled one at a time, in the order they arrive.
class CEventDlg {
public:
    // mask: the notification mask; programFolder: where eventrelay.ini is.
    CEventDlg(int mask, std::string programFolder);
    virtual ~CEventDlg();
    CEventDlg(const CEventDlg&) = delete;
    CEventDlg& operator=(const CEventDlg&) = delete;

    // Sets the window up (OnInitDialog), then registers it; false when the
    // window cannot be made.
    bool Create();
    // Whether the set-up made both events and runs the timer.
    bool TimerRunning() const { return timerRunning_; }

    // Window set-up: the events, the timer's decision and the listener name.
    virtual void OnInitDialog();
    // A record arrives; returns the answer to its sender.
    intptr_t OnCopyData(plat::HWND from, const plat::COPYDATASTRUCT& data);
    // One timer tick: the panel's request, then (on a later tick when both
    // came) the power-off notice.
    void OnTimer();
    // Any other message of the window (WM_CLOSE, WM_SYSCOMMAND, WM_COMMAND).
    intptr_t OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam);

    plat::HWND Window() const { return window_; }
    const std::string& ListenerWindowName() const { return windowName_; }
    bool Destroyed() const;

    // The program the panel's request starts ("/TOOL"), in the tree's panel folder.
    static std::string PanelToolPath();
    // The program that a tick started by the panel's request runs.
    std::string panelToolPath = PanelToolPath();

    // What the program's loop provides: the quit request (WM_CLOSE), the
    // about box (WM_SYSCOMMAND 16-31) and the message box of a panel that
    // cannot be started. Each runs on the program's main thread.
    struct Host {
        virtual ~Host() = default;
        virtual void RequestQuit() = 0;
        virtual void ShowAbout() = 0;
        virtual void ShowMessage(const char* text) = 0;
    };
    void SetHost(Host* host) { host_.store(host); }

private:
    void Forward(plat::HWND to, const plat::COPYDATASTRUCT& data) const;
    void ForwardToRegistered(const plat::COPYDATASTRUCT& data);
    void RelayPowerOffNotice();

    int mask_;
    std::string programFolder_;
    std::string windowName_;
    plat::HWND window_ = nullptr;
    void* launchEvent_ = nullptr;
    void* powerOffEvent_ = nullptr;
    bool timerRunning_ = false;
    std::atomic<Host*> host_{nullptr};

    mutable std::mutex lock_;  // one record or tick at a time
    bool destroyed_ = false;
    uint32_t registeredWindow_ = 0;
    int jobOpen_ = 0;
    // Kept between records for the agent and the INI window: the last page
    // count and the copy of the last job end. The relay does not tell
    // devices apart.
    int32_t savedPageCount_ = 0;
    errorguide::RztNotification jobEndCopy_{};
};

// The program object.
class CEventApp {
public:
    virtual ~CEventApp() = default;
    // Start-up: the command line (the mask), the single instance, the hidden
    // window and its loop until the window is closed. Returns the exit code
    // (0; also when another copy runs or the window cannot be made).
    virtual int InitInstance(int argc, char** argv);

    CMyCommandLineInfo commandLine;
};

// Runs the program: CEventApp's start-up.
int RunEventRelay(int argc, char** argv);

// The program's host of the relay window: the quit request, the about box
// (dialog 100, modal on the main thread, where windows can be shown) and
// the message boxes.
std::unique_ptr<CEventDlg::Host> MakeRelayHost();

}  // namespace eventrelay
