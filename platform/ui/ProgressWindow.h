// A small progress window: a message, a line that follows the work (a page
// number) and, when asked for, a Cancel button; shown with Qt Widgets by the
// same rules as message boxes (MessageBox.h).
//
// A program that cannot show it (no display, a thread without windows)
// tells its user on the terminal instead: the message when the window opens
// and each new line, "<caption>: <text>" on stderr; SetMessageBoxHeadless
// (true) silences that too. Either way the window is logged to the ui log
// and is a window of the class kProgressWindowClass (platform/window):
// other threads and processes find it and press Cancel by posting IDCANCEL
// to it, and SetForegroundWindow brings a shown one to the front. Every
// step is recorded in an in-process list that tests read.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <functional>
#include <string>
#include <vector>

namespace plat {

using HWND = struct HWND__*;

inline constexpr char kProgressWindowClass[] = "KorvaneProgress";

// Runs when the user presses Cancel (on the window's thread, or on the
// thread that answers posted commands); the window stays open.
using ProgressCancelHandler = std::function<void()>;

// Opens a progress window; its handle, or null with the error of the window
// registry (ERROR_PATH_NOT_FOUND without a state root). Texts are UTF-8.
PLAT_API HWND ShowProgressWindow(const char* caption, const char* message, bool cancelButton,
                                 ProgressCancelHandler onCancel);
// Sets the line below the message. FALSE with ERROR_INVALID_WINDOW_HANDLE
// for a handle that is no open progress window.
PLAT_API BOOL SetProgressWindowLine(HWND window, const char* line);
// Brings a shown window to the front. Same errors.
PLAT_API BOOL ActivateProgressWindow(HWND window);
// Closes the window; a Cancel still queued for it is dropped. Same errors.
PLAT_API BOOL CloseProgressWindow(HWND window);

// One step of a progress window as it happened.
struct ProgressWindowEvent {
    std::string caption;
    std::string what;  // "opened", "line", "activated", "cancelled", "closed"
    std::string text;  // the message or the line
    bool displayed = false;  // the window is really on screen
};

// Every step of the process so far, oldest first; and clearing that list.
PLAT_API std::vector<ProgressWindowEvent> ProgressWindowEvents();
PLAT_API void ClearProgressWindowEvents();

}  // namespace plat
