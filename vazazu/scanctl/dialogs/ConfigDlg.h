// The Configuration dialog of the main dialog (dialog 487, "Configuration"),
// the setting-file manager. Only its "&Initialization" command (button 507)
// and "&OK" (158) are built here: the setting-file list, description,
// "&Add...", "&Delete" and "Help" belong to the main dialog's own code,
// which this build does not have.
#pragma once

#include "platform/base/Types.h"

class QDialog;

enum ConfigDlgControl : int {
    kCtlConfigOk = 158,
    kCtlConfigInitialization = 507,
};

class CConfigDlg {
public:
    // parent: the main dialog's window (a QWidget), or null.
    explicit CConfigDlg(void* parent);
    CConfigDlg(const CConfigDlg&) = delete;
    CConfigDlg& operator=(const CConfigDlg&) = delete;

    // Runs the dialog modally: IDOK ("&OK" or a done initialization) or
    // IDCANCEL (Escape); IDCANCEL at once when no window can be made on this
    // thread.
    int DoModal();
    // The dialog while DoModal runs (for tests that press its buttons); null
    // otherwise.
    QDialog* Window() const { return window_; }

    // Button 507: after the user confirms "Return to initial value
    // setting.", restores the installed initial settings, marks every slot
    // record as coming from the initial setting file (101), turns the
    // driver's messages on again in every record and in the support
    // library's capabilities, and ends the dialog as OK. Cancel in the
    // question changes nothing and leaves the dialog open.
    void OnInitialization();

private:
    void* parent_;
    QDialog* window_ = nullptr;
};

// Restores the installed initial settings: no settings template is
// installed with this build, so the user's settings file is removed and the
// settings are loaded afresh from the model's defaults.
void ImportSettingsTemplate();
