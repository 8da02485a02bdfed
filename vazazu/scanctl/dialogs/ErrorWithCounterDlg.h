// The error box with the imprinter counter (dialog 828): a message, a system
// icon, RETRY and CANCEL, and, when the imprinter has a counter, the counter
// value of the next scan. Device-error reporting shows it for device errors
// while an imprinter with a counter is fitted.
#pragma once

#include "platform/base/Types.h"

#include <memory>
#include <string>

class QDialog;

// Control ids (the widgets carry "ctl<id>" as object names).
enum ErrorWithCounterControl : int {
    kCtlCounterRetry = 4,
    kCtlCounterCancel = 2,
    kCtlCounterLabel = 1335,
    kCtlCounterEdit = 1336,
    kCtlCounterText = 1337,
    kCtlCounterIcon = 1338,
};

// System icons the box shows.
inline constexpr int IDI_HAND = 32513;
inline constexpr int IDI_ERROR = IDI_HAND;
inline constexpr int IDI_QUESTION = 32514;
inline constexpr int IDI_WARNING = 32515;
inline constexpr int IDI_INFORMATION = 32516;

class CErrorWithCounterDlg {
public:
    CErrorWithCounterDlg(void* parent, const std::string& text, int systemIcon, bool counterEnabled,
                         DWORD counterMaximum, DWORD counterValue);
    ~CErrorWithCounterDlg();
    CErrorWithCounterDlg(const CErrorWithCounterDlg&) = delete;
    CErrorWithCounterDlg& operator=(const CErrorWithCounterDlg&) = delete;

    // Runs the box modally: 4 (RETRY) or IDCANCEL; IDCANCEL at once when no
    // window can be made on this thread. While it is up it is a window of
    // the message-box class titled with its caption: a posted WM_COMMAND 4
    // or 2 presses RETRY or CANCEL.
    int DoModal();
    // The counter value (the one given, or the one RETRY accepted).
    DWORD CounterValue() const;
    // The dialog while DoModal runs (for tests that press its buttons); null
    // otherwise.
    QDialog* Window() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
