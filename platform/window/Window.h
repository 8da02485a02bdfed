// Windows that other processes look up by class name and title and send
// WM_COPYDATA to or post WM_COMMAND to, shared by all processes of one state
// root.
//
// A program registers a window with CreateCopyDataWindow: the window is a
// file <root>/run/wnd.<8 hex digits of the handle> holding its class name and
// title, locked (flock) by the registering process for the window's life, and
// a Unix seqpacket socket in the abstract namespace whose name is derived
// from that file's path. FindWindow reads the registry; a file whose lock no
// process holds belongs to a process that ended and is removed on the way.
// SendCopyDataTimeout delivers one record to the window and waits, within
// its time-out, for the handler's answer; PostCommand delivers a WM_COMMAND
// and SetForegroundWindow an activation, neither waiting for it to be
// handled. Handlers run on a thread of the
// window's own process, one message at a time. The window accepts messages
// only from processes of its own user.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Geometry.h"
#include "platform/base/Types.h"

#include <functional>

namespace plat {

// A window handle: a 32-bit value, the same in every process.
using HWND = struct HWND__*;

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_USER = 0x0400;

// The largest record one WM_COPYDATA carries here.
inline constexpr DWORD kMaxCopyDataBytes = 64 * 1024;

struct COPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    const void* lpData;
};

// Runs for each WM_COPYDATA the window receives: from is the sender's window
// (wParam; null when it gave none); the data lives for the call only.
using CopyDataHandler = std::function<LRESULT(HWND from, const COPYDATASTRUCT& data)>;

// Runs for each WM_COMMAND posted to the window, with its control id (the
// low word of wParam; the notification code is always 0, a button press).
using CommandHandler = std::function<void(WORD id)>;

// Registers a window of this process under className (compared without
// regard to case, as window classes are) and windowName. Null on failure:
// ERROR_INVALID_PARAMETER (no class name, a class or title longer than 255
// bytes, or no handler), ERROR_PATH_NOT_FOUND (no run folder), or the error
// of the socket or file that failed.
PLAT_API HWND CreateCopyDataWindow(const char* className, const char* windowName, CopyDataHandler handler);

// The same for a window that takes WM_COMMAND posts (and refuses
// WM_COPYDATA: a send to it fails with ERROR_INVALID_WINDOW_HANDLE).
PLAT_API HWND CreateCommandWindow(const char* className, const char* windowName, CommandHandler handler);

// Removes a window this process registered; its handler is not running any
// more when this returns. FALSE with ERROR_INVALID_WINDOW_HANDLE for any
// other handle. Must not be called from the window's own handler.
PLAT_API BOOL DestroyWindow(HWND window);

// The first live window of the class (any class when className is null)
// and, when windowName is not null, of that title; null with
// ERROR_FILE_NOT_FOUND when there is none.
PLAT_API HWND FindWindow(const char* className, const char* windowName);

// Whether a live window has this handle.
PLAT_API BOOL IsWindow(HWND window);

// Sends WM_COPYDATA to a window and waits up to timeoutMs for its answer,
// stored in *result when result is not null. FALSE with
// ERROR_INVALID_WINDOW_HANDLE (no such window, or it went away before it
// answered), ERROR_INVALID_PARAMETER (more than kMaxCopyDataBytes, or no
// data with a non-zero size), ERROR_TIMEOUT (no answer within the time).
PLAT_API BOOL SendCopyDataTimeout(HWND window, HWND from, const COPYDATASTRUCT& data, DWORD timeoutMs,
                                  LRESULT* result);

// Posts WM_COMMAND with control id `id` (lParam 0) to a window and returns
// once it is queued there, without waiting for it to be handled; a window
// without a command handler drops it. FALSE with ERROR_INVALID_WINDOW_HANDLE
// (no such window, or it went away), ERROR_TIMEOUT (the window's queue stayed
// full for a second).
PLAT_API BOOL PostCommand(HWND window, WORD id);

// Runs when another thread or process brings the window to the front
// (SetForegroundWindow), on the window's answering thread.
using ActivateHandler = std::function<void()>;

// Gives a window of this process the handler that raises it. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a window of another process or none.
PLAT_API BOOL SetWindowActivateHandler(HWND window, ActivateHandler handler);

// Asks a window's process to bring it to the front and returns once the
// request is queued there; a window without an activate handler ignores
// it. FALSE with ERROR_INVALID_WINDOW_HANDLE (no such window) or
// ERROR_TIMEOUT (the window's queue stayed full for a second).
PLAT_API BOOL SetForegroundWindow(HWND window);

// Any window message (sent or posted) that a message window receives:
// returns the answer a sender waits for (ignored for a posted message).
using MessageHandler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

// Registers a window of this process that takes any message sent or posted
// to it (SendMessageTimeout, PostMessage); owner, when not null, is the
// window that owns it (GetWindowOwner). Null on failure as
// CreateCopyDataWindow.
PLAT_API HWND CreateMessageWindow(const char* className, const char* windowName, HWND owner, MessageHandler handler);

// A window that takes both: WM_COPYDATA records (handler) and any other
// message sent or posted to it (message), one at a time on the window's
// answering thread. Null on failure as CreateCopyDataWindow (either handler
// missing: ERROR_INVALID_PARAMETER).
PLAT_API HWND CreateCopyDataMessageWindow(const char* className, const char* windowName, CopyDataHandler handler,
                                          MessageHandler message);

// Sends a message to a message window and waits up to timeoutMs for its
// handler's answer (stored in *result when not null). FALSE as
// SendCopyDataTimeout; a window without a message handler answers 0.
PLAT_API BOOL SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                                 LRESULT* result);

// Queues a message at a message window without waiting for it to be
// handled. FALSE with ERROR_INVALID_WINDOW_HANDLE (no such window) or
// ERROR_TIMEOUT (its queue stayed full for a second).
PLAT_API BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The id of the process that registered a window (also in *processId when
// not null); 0 for a handle that is no live window.
PLAT_API DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// The owner a window was registered with; null when it has none or is no
// live window.
PLAT_API HWND GetWindowOwner(HWND window);

// Makes owner (null: none) the owner of a window of this process, as every
// process reads it with GetWindowOwner. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a window of another process or none.
PLAT_API BOOL SetWindowOwner(HWND window, HWND owner);

// Calls visit for every live window until it returns FALSE.
PLAT_API void EnumWindows(const std::function<BOOL(HWND window)>& visit);

// Places a window of this process: its rectangle in screen pixels, which
// every process reads with GetWindowRect. FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a window of another process or none.
PLAT_API BOOL SetWindowRect(HWND window, const RECT& rect);

// Where a live window was placed. FALSE with ERROR_INVALID_WINDOW_HANDLE
// (no live window) or ERROR_INVALID_DATA (its process never placed it).
PLAT_API BOOL GetWindowRect(HWND window, RECT* rect);

// A width x height rectangle whose centre is the centre of `around`
// (integer halves, as dialogs centre themselves on their parents).
inline RECT CentredRect(const RECT& around, LONG width, LONG height) {
    const LONG left = around.left + (around.right - around.left) / 2 - width / 2;
    const LONG top = around.top + (around.bottom - around.top) / 2 - height / 2;
    return RECT{left, top, left + width, top + height};
}

}  // namespace plat
