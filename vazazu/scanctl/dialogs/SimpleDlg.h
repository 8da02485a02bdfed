// The simplified main dialog of the source: the window that stands for the
// full settings dialog while the "SimpleUI" setting is on. It scans with the
// settings as they stand (control 148, "&Scan") and closes ("&Close"); a
// set-up-only use disables the Scan button and its Close ends the set-up.
// Its controls carry their ids as object names ("ctl148", "ctl2").
#pragma once

class CSimpleDlgImpl;

enum SimpleDlgControl : int {
    kSimpleCtlScan = 148,
    kSimpleCtlClose = 2,
};

class CSimpleDlg {
public:
    static CSimpleDlg& Instance();

    // Creates the dialog hidden when it does not exist; false when no window
    // can be made on this thread.
    bool Create();
    bool Exists() const;
    // The dialog's window (a QWidget), null when none exists.
    void* Window() const;
    void Show();
    void Hide();
    // Hides and destroys the dialog; a dialog that was shown leaves its
    // position in "SmpDialogXPos" and "SmpDialogYPos".
    void Destroy();
    // Moves the dialog to its remembered position.
    void RestorePosition();
    // Set-up only: the Scan button is disabled and Close ends the set-up.
    void SetSetupOnly(bool setupOnly);

private:
    CSimpleDlg() = default;
    CSimpleDlgImpl* impl_ = nullptr;
    bool shown_ = false;
};

// True when the simplified dialog stands for the main dialog (the working
// record's "SimpleUI" is not 0).
bool IsSimpleUiSelected();
