// The load-paper dialog (CLoadPaperChkDlg, dialog 805): shown when the
// feeder runs empty in the middle of a RAM-cache batch. It asks the user to
// load paper while the calling thread watches the feeder: paper that
// arrives is loaded and the dialog ends with the load's status.
//
// The page reading runs it on the read-ahead thread, which owns no
// windows: the window is then handed to the application's thread (which
// dispatches its events while it waits for pages) and only its Cancel comes
// back; the device is watched from the calling thread throughout.
#pragma once

#include "platform/base/Types.h"

class QDialog;

enum LoadPaperChkControl : int {
    kCtlLoadPaperCancel = 2,
    kCtlLoadPaperText = 1001,
};

class CLoadPaperChkDlg {
public:
    // waitSeconds: how long the dialog waits for paper (the SupplyPaperWait
    // setting, 1 to 3600).
    CLoadPaperChkDlg(void* device, DWORD waitSeconds);
    CLoadPaperChkDlg(const CLoadPaperChkDlg&) = delete;
    CLoadPaperChkDlg& operator=(const CLoadPaperChkDlg&) = delete;

    // Shows the dialog and waits: true with `result` set when it was shown;
    // false at once, nothing shown, when no window can be seen (no display,
    // or no application thread to take it up within its bound). result: 0 the
    // sheet was loaded; 273 the user cancelled, the wait ran out or the read
    // was asked to stop; another device status when loading the sheet failed.
    bool DoModal();

    WORD result = 273;

    // The dialog on screen, for tests that press its button (on the
    // application's thread); null when none is up.
    static QDialog* Shown();

private:
    void* device_;
    DWORD waitSeconds_;
};
