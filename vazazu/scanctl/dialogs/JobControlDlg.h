// The batch-detection dialog (CJobControlDlg, dialog 133 "Batch Detection"):
// asks what to do with a detected job-separation sheet. "C&lear" (135) and
// "&Ignore" (5) end it as OK, "Cancel" (2) as cancel; the result member
// tells the page reading what the user chose.
//
// The page reading of a RAM-cache batch runs it on the read-ahead thread,
// which owns no windows: the window is then handed to the application's
// thread (which dispatches its events while it waits for pages) and only
// the answer comes back.
#pragma once

#include "platform/base/Types.h"

class QDialog;

enum JobControlControl : int {
    kCtlJobClear = 135,
    kCtlJobIgnore = 5,
    kCtlJobCancel = 2,
};

class CJobControlDlg {
public:
    // clearing: the job-control setting asks for clearing ("C&lear" is then
    // the default button, else "&Ignore").
    CJobControlDlg(void* parent, bool clearing);
    CJobControlDlg(const CJobControlDlg&) = delete;
    CJobControlDlg& operator=(const CJobControlDlg&) = delete;

    // Runs the dialog modally: IDOK or IDCANCEL; -1 at once, result 0 and
    // nothing shown, when no window can be seen from this thread (no widget
    // thread and no application thread that takes the window up within its
    // bound). A stop of the read while the window is up ends it as Cancel.
    int DoModal();
    // The window while it runs on the calling thread.
    QDialog* Window() const { return window_; }

    DWORD result = 0;  // 135 clear, 5 ignore, 2 cancel

    // The dialog on screen, on whichever thread shows it, for tests that
    // press its buttons (on that thread); null when none is up.
    static QDialog* Shown();

private:
    void* parent_;
    bool clearing_;
    QDialog* window_ = nullptr;
};
