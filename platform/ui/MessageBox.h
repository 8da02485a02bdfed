// Message boxes with the Win32 MessageBox contract (style flags in, button id
// out), shown with Qt Widgets when someone can see them.
//
// A library loaded by a command-line or headless program must never block on
// a box nobody can see. A box is therefore not shown but written to the ui
// log (<state root>/eventlog/ui.log) and answered with its default button
// when
//   - the program says so: SetMessageBoxHeadless(true), or the environment
//     variable KORVANE_UI_HEADLESS is set to anything but "" or "0";
//   - there is no display: QT_QPA_PLATFORM is "offscreen" or "minimal", or it
//     names xcb without DISPLAY or wayland without WAYLAND_DISPLAY, or it is
//     unset and neither DISPLAY nor WAYLAND_DISPLAY is set; a running
//     QGuiApplication on the offscreen or minimal platform counts the same;
//   - no box can be shown on the calling thread: only a non-GUI
//     QCoreApplication exists, or none exists and the calling thread is not
//     the process's main thread (a QApplication is created only there, once,
//     and kept for the life of the process), or a QApplication belongs to
//     another thread and none of its windows is up.
// A box asked for on another thread than the QApplication's while one of
// its top-level windows is visible (a source's settings window during a
// scan that thread started) is shown on the QApplication's thread, and the
// caller waits for its answer. That thread must be dispatching its events
// (it does inside the waits of a TWAIN call); one that takes the box up
// within 10 seconds shows it, else the box is answered as above.
// Shown boxes are logged too. Every box, shown or answered, is recorded in an
// in-process list that tests read with ShownMessageBoxes().
//
// While a box is up it is a window of the class kMessageBoxClass titled with
// its caption (platform/window): other threads and processes find it with
// FindWindow and press one of its buttons by posting WM_COMMAND with the
// button's id (PostCommand); IDABORT closes any box with that answer; any
// other id that is no button of the box is ignored.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <string>
#include <vector>

class QWidget;

namespace plat {

// A window handle. A box owned by a widget's handle (OwnerHandleOfWidget)
// is shown as that widget's child window, modal over it; any other owner is
// kept in the box's record and otherwise ignored.
using HWND = struct HWND__*;

// The handle by which a Qt widget owns boxes of this layer; null for a null
// widget. The handle stays known while the widget lives.
PLAT_API HWND OwnerHandleOfWidget(QWidget* widget);

// The window class of an open box.
inline constexpr char kMessageBoxClass[] = "#32770";

// Buttons (low 4 bits).
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons.
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
// Default button (first to fourth).
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_DEFBUTTON4 = 0x00000300;
inline constexpr UINT MB_DEFMASK = 0x00000F00;
// Modality and window options.
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;
inline constexpr UINT MB_RIGHT = 0x00080000;
inline constexpr UINT MB_RTLREADING = 0x00100000;

// Button ids returned.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// Shows a modal box (text and caption in UTF-8; CR LF and CR become line
// breaks) and returns the id of the button pressed; closing the box counts
// as Cancel when it has one, else as its default button. Headless
// (see above): logged and answered with the default button. A style with an
// unknown button set counts as MB_OK; a default beyond the last button is
// the first button. Null texts count as empty.
PLAT_API int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
// The same with UTF-16 texts.
PLAT_API int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);

// Hands the terminal text of each box answered without being shown (the
// lines otherwise written to the error stream) to `sink`, on the thread that
// asked for the box; null writes them to the error stream again. For a
// program that writes them where they belong among its own lines.
PLAT_API void SetMessageBoxTerminalSink(void (*sink)(const std::string& text));

// Forces every later box of the process to be answered without showing it
// (true) or goes back to deciding by the display (false).
PLAT_API void SetMessageBoxHeadless(bool headless);

// Shows boxes even on the offscreen and minimal platforms, where only a
// program that presses the buttons itself can answer them (tests of the
// shown box do). The other headless rules still hold.
PLAT_API void SetMessageBoxShowOffscreen(bool show);

// True when a box asked for now on the calling thread would not be shown.
PLAT_API bool IsMessageBoxHeadless();

// True when a window asked for now on the calling thread, which is not the
// application's, would be shown on the application's thread by the rules
// above (a display and a window of the application up; not forced
// headless). False on the application's own thread.
PLAT_API bool WindowsShownOnApplicationThread();

// Keeps every box that is not shown up for up to ms milliseconds, waiting
// for a button pressed through a posted WM_COMMAND, before it takes its
// queued or default answer (for programs and tests that answer boxes through
// window messages). 0, the default, answers at once.
PLAT_API void SetHeadlessMessageBoxWait(DWORD ms);

// Queues the answer for the next box that is not shown, in place of its
// default button (for tests that follow a Cancel road). Answers are used
// first in, first out; an id that is not a button of the box is ignored and
// the default taken.
PLAT_API void PushHeadlessMessageBoxAnswer(int id);

// One box as it was asked for and answered.
struct ShownMessageBox {
    std::string text;     // UTF-8, as passed
    std::string caption;  // UTF-8, as passed
    HWND owner = nullptr; // as passed
    UINT type = 0;        // MB_* style
    int answer = 0;       // id returned
    bool displayed = false;  // true when it was really shown on screen
};

// Every box of the process so far, oldest first; and clearing that list.
PLAT_API std::vector<ShownMessageBox> ShownMessageBoxes();
PLAT_API void ClearShownMessageBoxes();

}  // namespace plat

// MessageBoxA by a plain name, for libraries that keep the window toolkit
// out of their own dependencies and load this layer only when they must
// show a box ("plat_ui.so", entry "plat_MessageBoxA").
extern "C" PLAT_API int plat_MessageBoxA(plat::HWND owner, const char* text, const char* caption, plat::UINT type);
