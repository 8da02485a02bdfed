// Tests that run the real feedalert answer its check dialog as a user
// would: a thread waits for the dialogs of other processes and posts them
// WM_COMMAND with the id of the button to press (9102 OK, 9103 Cancel, 9104
// Rescan). Windows of this process (the launcher's own) are left alone.
#pragma once

#include "platform/base/Time.h"
#include "platform/kernel/Process.h"
#include "platform/window/Window.h"

#include <atomic>
#include <string>
#include <thread>

namespace feedalerttest {

inline constexpr WORD kPressOk = 9102;
inline constexpr WORD kPressCancel = 9103;
inline constexpr WORD kPressRescan = 9104;

// The button of an answer word: "continue", "retry" or "cancel".
inline WORD ButtonForAnswer(const char* word) {
    const std::string w = word;
    return w == "continue" ? kPressOk : w == "retry" ? kPressRescan : kPressCancel;
}

class FeedAlertAnswerer {
public:
    explicit FeedAlertAnswerer(WORD button) : button_(button), thread_([this] { Run(); }) {}
    ~FeedAlertAnswerer() {
        stop_ = true;
        thread_.join();
    }
    FeedAlertAnswerer(const FeedAlertAnswerer&) = delete;
    FeedAlertAnswerer& operator=(const FeedAlertAnswerer&) = delete;
    // Changes the button pressed from now on.
    void Press(WORD button) { button_ = button; }

private:
    void Run() {
        const plat::DWORD self = plat::GetCurrentProcessId();
        while (!stop_) {
            plat::EnumWindows([&](plat::HWND w) {
                if (plat::GetWindowThreadProcessId(w, nullptr) != self) plat::PostCommand(w, button_);
                return plat::TRUE;
            });
            plat::Sleep(50);
        }
    }
    std::atomic<WORD> button_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace feedalerttest
