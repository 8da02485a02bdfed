// Whether windows can be made on the calling thread. A library's dialogs
// run on the application's thread; on Qt that is the thread that owns the
// application object, or the process's main thread when none exists yet.
#pragma once

#include "platform/base/Api.h"

#include <functional>
#include <string>

namespace plat {

// True when widgets can be created on the calling thread now: the
// application object exists and belongs to this thread, or none exists, this
// is the main thread and a platform is available (a display, or
// QT_QPA_PLATFORM offscreen or minimal); in that case the application object
// is created here and kept for the life of the process. Never waits.
PLAT_API bool PrepareWidgetThread();

// True when the application object exists and belongs to the calling
// thread (a program that made its own windows before).
PLAT_API bool HasWidgetApplication();

// True when a display server can be reached: the socket of DISPLAY's local
// X display, a remote X display, or the socket of WAYLAND_DISPLAY (whatever
// QT_QPA_PLATFORM says).
PLAT_API bool DisplayReachable();

// Readies the process for its application object (PrepareWidgetThread
// calls it; a program that makes its own calls it first): Qt's runtime
// folder is XDG_RUNTIME_DIR, or, when that is not set, a private folder
// under the state root ("run/xdg", mode 0700) set as XDG_RUNTIME_DIR for
// this process, so that Qt neither warns nor shares a folder in /tmp; and
// Qt's note on slots named on_<name>_<signal> that no child of that name
// answers is not written (the forms connect such slots themselves).
PLAT_API void PrepareWidgetProcess();

// Why no display server can be reached, for a message ("no display is set
// (DISPLAY or WAYLAND_DISPLAY)", "the X display :5 (DISPLAY) refuses the
// connection", ...); empty when one can be.
PLAT_API std::string DisplayProblem();

// True when a program started now could open a window: QT_QPA_PLATFORM names
// a platform that needs no display server (offscreen, minimal, eglfs, ...),
// or the display server it names (or, without it, X11 or Wayland) can be
// reached. A program's window started without one would end at once.
PLAT_API bool WindowPlatformAvailable();

// Processes the calling thread's pending window events once (nothing when it
// owns no application object).
PLAT_API void ProcessWidgetEvents();

// Processes the calling thread's window events, waiting up to ms for one
// to come when none is pending; returns at once when the thread owns no
// application object. WakeWidgetThread ends the wait early.
PLAT_API void WaitForWidgetEvents(unsigned ms);

// Ends a WaitForWidgetEvents of the application's thread, from any thread
// (a notice that something else the waiter looks at has arrived).
PLAT_API void WakeWidgetThread();

// The window thread of the library's own, for a host that processes no
// window events: a program with no application object (a TWAIN application
// on Linux that waits for the source's callback) cannot serve a library's
// windows, so they run on a thread that makes the application object and
// dispatches its events until the process ends (at exit its loop ends and
// the thread is joined; the object stays, as one of the main thread does).
// Starts it once, on any thread, when the
// process has no application object and a window platform is available
// (WindowPlatformAvailable); true when it runs now, false when the process
// has an application object of its own or none can be made. Never waits
// longer than the thread takes to make the object.
PLAT_API bool StartOwnWidgetThread();

// True when the process's application object belongs to that thread.
PLAT_API bool OwnWidgetThreadRuns();

// True when the calling thread is that thread.
PLAT_API bool OnOwnWidgetThread();

// Runs work on that thread and waits until it has run there (work may run
// modal dialogs, which dispatch the thread's events). On that thread itself,
// or when it does not run, work runs at once on the calling thread.
PLAT_API void CallOnOwnWidgetThread(const std::function<void()>& work);

}  // namespace plat
