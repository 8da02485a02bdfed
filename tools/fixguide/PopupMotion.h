// The popup's motion: it slides up out of the taskbar edge when there is
// something to show, stays for the display time while the mouse is away
// from it, and slides back down. A state machine of window-status objects
// drives it, each running its own worker thread that posts the window's
// moves to the main thread; the tray icon blinks until the user looks.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class QSystemTrayIcon;

namespace fixguide {

class CfixguideDlg;

// The paces of the motion; tests shorten them.
struct PopupTiming {
    unsigned stepMs = 5;         // one 5-pixel step of the rise and the set-down
    unsigned tickMs = 100;       // one tick of the display time
    unsigned waitMs = 200;       // one wait of the keep phase for the mouse and the auto-hide
    unsigned stopWaitMs = 200;   // the longest a stop waits for its worker
    unsigned idleMs = 100;       // the stand-by worker's pause
    unsigned blinkMs = 500;      // one phase of the tray icon's blinking
    unsigned blinkStopMs = 750;  // the longest a stop of the blinking waits
    unsigned mouseMs = 100;      // the mouse watch's poll
};
PopupTiming& Timing();

// The display time in seconds: 0, 5, 10, 30, 60, 300, or -1 for always (any
// other value is always). Its tick count is seconds * 1000 / 100 (-1 gives
// -10, which ends the count at once).
class RztHoldingTimes {
public:
    explicit RztHoldingTimes(int seconds = -1);
    int Seconds() const { return seconds_; }
    int Ticks() const { return seconds_ * 1000 / 100; }

private:
    int seconds_;
};

enum StatusKind { kStandBy = 0, kRiseUp = 1, kKeepPos = 2, kSetDown = 3 };

// One state of the popup. Start runs its worker; the worker ends when the
// running flag is cleared or when it switches to the next state, and the
// object goes with its worker.
class RztFxlWndStatus : public std::enable_shared_from_this<RztFxlWndStatus> {
public:
    explicit RztFxlWndStatus(CfixguideDlg* mainWindow) : main_(mainWindow) {}
    virtual ~RztFxlWndStatus() = default;
    RztFxlWndStatus(const RztFxlWndStatus&) = delete;
    RztFxlWndStatus& operator=(const RztFxlWndStatus&) = delete;

    virtual StatusKind Kind() const = 0;
    virtual int IsShown() const = 0;
    virtual void OnShowRequest() = 0;
    virtual void OnTimeChanged() = 0;
    virtual void OnNewData() = 0;
    virtual void Start();
    // Clears the running flag and waits for the worker to end (bounded).
    virtual void Stop();
    virtual void OnDisplayChange() = 0;

    bool Running() const { return running_.load() != 0; }

protected:
    virtual void Run() = 0;
    // Waits ms unless the running flag is cleared first; false when it was.
    bool Pause(unsigned ms);
    // Makes `kind` the popup's state when this one still is (a worker's last act).
    void SwitchOnward(StatusKind kind);

    CfixguideDlg* main_;

private:
    std::atomic<int> running_{1};
    std::mutex lock_;
    std::condition_variable wake_;
    bool ended_ = false;
};

class RztStandByStatus : public RztFxlWndStatus {
public:
    using RztFxlWndStatus::RztFxlWndStatus;
    StatusKind Kind() const override { return kStandBy; }
    int IsShown() const override { return 0; }
    void OnShowRequest() override;
    void OnTimeChanged() override;
    void OnNewData() override;
    void OnDisplayChange() override;

protected:
    void Run() override;

private:
    void Rise();
};

class RztRiseUpStatus : public RztFxlWndStatus {
public:
    using RztFxlWndStatus::RztFxlWndStatus;
    StatusKind Kind() const override { return kRiseUp; }
    int IsShown() const override { return 1; }
    void OnShowRequest() override {}
    void OnTimeChanged() override {}
    void OnNewData() override {}
    void OnDisplayChange() override {}

protected:
    void Run() override;
};

class RztKeepPosStatus : public RztFxlWndStatus {
public:
    using RztFxlWndStatus::RztFxlWndStatus;
    StatusKind Kind() const override { return kKeepPos; }
    int IsShown() const override { return 1; }
    void OnShowRequest() override { RestartCount(); }
    void OnTimeChanged() override { RestartCount(); }
    void OnNewData() override { RestartCount(); }
    void OnDisplayChange() override;

protected:
    void Run() override;

private:
    void RestartCount();
    std::atomic<int> counter_{0};
};

class RztSetDownStatus : public RztFxlWndStatus {
public:
    using RztFxlWndStatus::RztFxlWndStatus;
    StatusKind Kind() const override { return kSetDown; }
    int IsShown() const override { return 1; }
    void OnShowRequest() override {}
    void OnTimeChanged() override {}
    void OnNewData() override {}
    void OnDisplayChange() override {}

protected:
    void Run() override;
};

// The notification-area icon and its blinking.
class RztTaskTrayIcon {
public:
    explicit RztTaskTrayIcon(CfixguideDlg* mainWindow);
    ~RztTaskTrayIcon();
    RztTaskTrayIcon(const RztTaskTrayIcon&) = delete;
    RztTaskTrayIcon& operator=(const RztTaskTrayIcon&) = delete;

    // Alternates no icon and icon 128, 500 ms apart, until stopped.
    void StartBlinking();
    // Ends the blinking and shows icon 128 again.
    void StopBlinking();
    bool Blinking() const { return blinking_.load() != 0; }

private:
    CfixguideDlg* main_;
    std::atomic<int> blinking_{0};
    std::mutex lock_;
    std::condition_variable wake_;
    std::thread thread_;
};

}  // namespace fixguide
