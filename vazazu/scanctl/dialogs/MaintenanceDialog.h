// The consumable-replacement warning (CMtncDlg, dialog 2132): the message
// of the part that is due, "&Do not show this message again" (2135) and
// "&Remind again after scanning %u sheets" (2136, or the next-day reminder
// for the imprinter ink), "&Ignore", "&Cancel" and "&Help". The consumable
// check shows it through ShowMaintenanceDialog and turns the packed answer
// into new limits or a cancelled job.
#pragma once

#include "platform/base/Types.h"

#include <string>

class QDialog;

// Control ids (the widgets carry "ctl<id>" as object names).
enum MaintenanceDialogControl : int {
    kCtlMtncIgnore = 1,
    kCtlMtncCancel = 2,
    kCtlMtncHelp = 506,
    kCtlMtncText = 2134,
    kCtlMtncDoNotShow = 2135,
    kCtlMtncRemind = 2136,
    kCtlMtncIcon = 2137,
};

class CMtncDlg {
public:
    // parent: the source's current window (a QWidget), or null.
    explicit CMtncDlg(void* parent);
    CMtncDlg(const CMtncDlg&) = delete;
    CMtncDlg& operator=(const CMtncDlg&) = delete;

    int inkReminder;        // 1: box 2136 offers the next-day reminder (string 395)
    int doNotShow;          // box 2135
    int remind;             // box 2136
    std::string messageText;
    std::string captionText;  // the window caption when not empty
    int checkBoxMode = 0;     // 1 hides both boxes
    DWORD reminderSheets = 0; // the "%u" of box 2136
    int autoCloseMs = 0;      // 0: no automatic close
    WORD messageId = 0;       // selects the help topic

    // Runs the dialog modally: IDOK ("&Ignore", Enter or the timer) or
    // IDCANCEL ("&Cancel", Escape). Both flags reflect the boxes as they
    // were at the end. Where nobody can see a window (the message-box
    // layer's headless rules) the warning is a box of that layer with OK
    // and Cancel, answered as it answers boxes, the flags as they start.
    int DoModal();
    // The dialog while DoModal runs (for tests that press its buttons); null
    // otherwise.
    QDialog* Window() const { return window_; }
    // The Help button: opens the help topic of messageId from the program
    // folder that onxDCmn (in the parent of scanctlFolder) names; nothing
    // when the library, its export or the help file is missing.
    void OnHelp(const std::string& scanctlFolder) const;

private:
    void* parent_;
    QDialog* window_ = nullptr;
};

// The help topic of a message: the consumable entries for the pad, pick,
// brake and separator rollers (4416, 4418, 4427, 4428) and the imprinter
// ink (4426), else the message page.
const char* MaintenanceHelpTopic(WORD messageId);

// Stores the arguments in the dialog, marks the reminder box and runs it.
// Returns the button (1 "&Ignore" or the timer, 2 "&Cancel") in the low
// word and in the high word 2 when "&Do not show this message again" was
// marked, else 1 when the reminder box was, else 0.
DWORD ShowMaintenanceDialog(const std::string& text, CMtncDlg& dialog, DWORD reminderSheets, int autoCloseMs,
                            const std::string& caption, int checkBoxMode, WORD messageId);
