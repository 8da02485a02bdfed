/*
 * Takes the popup through stand-by, rise, keep and set-down, each state with its own worker, and
 * blinks the tray icon on a separate thread. Workers move the window by posting steps to the main
 * window, which also holds the current step for the state that follows. A worker ends its phase
 * through SwitchOnward and returns, or leaves early once Stop has cleared its running flag. New
 * data, show requests and time changes can raise the popup from stand-by and restart the display
 * time in the keep state.
 */
#include "tools/fixguide/PopupMotion.h"

#include "tools/fixguide/GuideWindow.h"

#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <chrono>

namespace fixguide {

PopupTiming& Timing() {
    static PopupTiming timing;
    return timing;
}

RztHoldingTimes::RztHoldingTimes(int seconds) {
    switch (seconds) {
    case 0: case 5: case 10: case 30: case 60: case 300: seconds_ = seconds; break;
    default: seconds_ = -1;
    }
}

// ---- the states ----

void RztFxlWndStatus::Start() {
    // The worker holds a shared pointer, so the object outlives a Stop that gave up waiting. It
    // must already be owned by a shared_ptr when Start is called.
    auto self = shared_from_this();
    main_->StartWorker([self] {
        self->Run();
        std::lock_guard<std::mutex> hold(self->lock_);
        self->ended_ = true;
        self->wake_.notify_all();
    });
}

void RztFxlWndStatus::Stop() {
    running_.store(0);
    std::unique_lock<std::mutex> hold(lock_);
    // The flag is cleared first and the notify comes under the lock, so a worker in Pause can't
    // miss the wake between its check and its wait.
    wake_.notify_all();
    wake_.wait_for(hold, std::chrono::milliseconds(Timing().stopWaitMs), [this] { return ended_; });
}

bool RztFxlWndStatus::Pause(unsigned ms) {
    std::unique_lock<std::mutex> hold(lock_);
    return !wake_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return running_.load() == 0; });
}

void RztFxlWndStatus::SwitchOnward(StatusKind kind) { main_->SwitchFrom(this, kind); }

void RztStandByStatus::Rise() { main_->StopCurrentAndSwitchTo(kRiseUp); }

void RztStandByStatus::OnShowRequest() {
    // With the popup set not to show, a request shows it for 10 seconds.
    if (main_->DisplayTime() == 0) main_->SetTickCount(100);
    Rise();
}

void RztStandByStatus::OnTimeChanged() {
    if (main_->DisplayTime() != 0) Rise();
}

void RztStandByStatus::OnNewData() {
    if (main_->DisplayTime() == 0 || (main_->SilentMode() && main_->CounterPending())) return;
    Rise();
}

void RztStandByStatus::OnDisplayChange() { main_->PostMoveToStep(main_->CurrentStep()); }

void RztStandByStatus::Run() {
    while (Running() && Pause(Timing().idleMs)) {
    }
}

void RztRiseUpStatus::Run() {
    while (Running()) {
        const int step = main_->CurrentStep();
        if (step > main_->StepCount()) {
            SwitchOnward(kKeepPos);
            return;
        }
        main_->PostMoveToStep(step);
        // With a StepCount of 3 the rise posts 0, 1, 2, 3 and leaves the current step at 4; the
        // set-down lowers it before posting and so posts 3, 2, 1, 0.
        main_->SetCurrentStep(step + 1);
        if (!Pause(Timing().stepMs)) return;
    }
}

void RztKeepPosStatus::RestartCount() {
    main_->Tray().StopBlinking();
    counter_.store(0);
}

void RztKeepPosStatus::OnDisplayChange() { main_->PostMoveToStep(main_->CurrentStep()); }

void RztKeepPosStatus::Run() {
    main_->Tray().StopBlinking();
    const auto silentCounting = [this] { return main_->SilentMode() && main_->CounterPending(); };
    while (counter_.load() < main_->TickCount()) {
        if (silentCounting()) break;
        if (!Pause(Timing().tickMs)) return;
        counter_.fetch_add(1);
    }
    for (;;) {
        DWORD r;
        // While a job is counted in silent mode only the mouse has to be away; otherwise both
        // events must be set. Stop can't wake these waits, so they are short and the running flag
        // and the mode are checked again after each.
        if (silentCounting()) {
            r = plat::WaitForSingleObject(main_->MouseAwayEvent(), Timing().waitMs);
        } else {
            const plat::HANDLE both[2] = {main_->AutoHideEvent(), main_->MouseAwayEvent()};
            r = plat::WaitForMultipleObjects(2, both, plat::TRUE, Timing().waitMs);
        }
        if (!Running()) return;
        if (r != plat::WAIT_TIMEOUT) {
            SwitchOnward(kSetDown);
            return;
        }
    }
}

void RztSetDownStatus::Run() {
    while (Running()) {
        int step = main_->CurrentStep();
        if (step <= 0) {
            main_->SetErrorInFront(false);  // what the popup showed has been seen
            // Replaces the 100 ticks that a show request may have set in stand-by, before the next
            // state starts.
            main_->SetTickCountFromDisplayTime();
            SwitchOnward(kStandBy);
            return;
        }
        --step;
        main_->SetCurrentStep(step);
        main_->PostMoveToStep(step);
        if (!Pause(Timing().stepMs)) return;
    }
}

// ---- the tray icon ----

RztTaskTrayIcon::RztTaskTrayIcon(CfixguideDlg* mainWindow) : main_(mainWindow) {}

RztTaskTrayIcon::~RztTaskTrayIcon() {
    blinking_.store(0);
    {
        std::lock_guard<std::mutex> hold(lock_);
        wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

void RztTaskTrayIcon::StartBlinking() {
    std::lock_guard<std::mutex> hold(lock_);
    if (blinking_.load()) return;
    if (thread_.joinable()) thread_.join();  // a blink thread that already ended
    blinking_.store(1);
    thread_ = std::thread([this] {
        bool shown = false;
        std::unique_lock<std::mutex> wait(lock_);
        while (blinking_.load()) {
            main_->SetTrayIconShown(shown);
            wake_.wait_for(wait, std::chrono::milliseconds(Timing().blinkMs), [this] { return !blinking_.load(); });
            shown = !shown;
        }
    });
}

void RztTaskTrayIcon::StopBlinking() {
    std::unique_lock<std::mutex> hold(lock_);
    if (!blinking_.load()) return;
    blinking_.store(0);
    wake_.notify_all();
    // The blink thread sees the flag at its next wake, well inside the 750 ms.
    std::thread ended = std::move(thread_);
    // The blink thread needs lock_ to come out of its wait, so joining it with the lock held would
    // never return.
    hold.unlock();
    if (ended.joinable()) ended.join();
    // Comes after the join, so that a last hidden phase can't overwrite the shown icon.
    main_->SetTrayIconShown(true);
}

}  // namespace fixguide
