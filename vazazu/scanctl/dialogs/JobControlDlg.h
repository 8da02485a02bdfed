// The batch-detection dialog (CJobControlDlg, dialog 133 "Batch Detection"):
// asks what to do with a detected job-separation sheet. "C&lear" (135) and
// "&Ignore" (5) end it as OK, "Cancel" (2) as cancel; the result member
// tells the page reading what the user chose.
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

    // Runs the dialog modally: IDOK or IDCANCEL (at once, result 2, when no
    // window can be made on this thread).
    int DoModal();
    QDialog* Window() const { return window_; }

    DWORD result = 0;  // 135 clear, 5 ignore, 2 cancel

private:
    void* parent_;
    bool clearing_;
    QDialog* window_ = nullptr;
};
