// The paper-size list dialog (CPaperSizeDlg, dialog 2135, "Paper Size")
// behind the main dialog's "..." button (command 147): the paper sizes the
// model offers, in the order of the main dialog's paper combo, which the
// user reorders, picks from, and whose three user-defined sizes are edited
// through the custom paper size dialog.
#pragma once

#include "platform/base/Types.h"

#include <string>

class QDialog;
class QWidget;

enum PaperSizeDlgControl : int {
    kCtlPaperListOk = 1,
    kCtlPaperListCancel = 2,
    kCtlPaperList = 1248,
    kCtlPaperUp = 1241,
    kCtlPaperDown = 1242,
    kCtlPaperCustom = 147,
};

// What the main dialog's paper combo and this dialog learn from the support
// library when they fill their lists: the application limited
// ICAP_ORIENTATION or ICAP_SUPPORTEDSIZES.
extern WORD OrientationLimitFlag;
extern WORD SizeLimitFlag;

// The attributes of a paper code: 0 portrait or 3 landscape, the TWAIN
// supported-size code (0 for the user-defined codes 0, 32, 33) and its name.
// A code the table does not list gets the default entry (portrait, 0, "").
struct PaperCodeInfo {
    WORD orientation;
    WORD supportedSize;
    std::string name;
};
PaperCodeInfo GetPaperCodeInfo(WORD code);

class CPaperSizeDlg {
public:
    // parent: the owner window (a QWidget), or null.
    explicit CPaperSizeDlg(void* parent);
    CPaperSizeDlg(const CPaperSizeDlg&) = delete;
    CPaperSizeDlg& operator=(const CPaperSizeDlg&) = delete;

    // The selected paper code: set by the caller, the chosen line's code
    // after IDOK (unchanged when no line was selected).
    int selectedCode = -1;

    // Runs the dialog modally: IDOK (the order stored) or IDCANCEL.
    int DoModal();
    QDialog* Window() const { return window_; }

private:
    void FillPaperSizeList();
    void UpdateButtons();
    void OnUp();
    void OnDown();
    void OnCustom();
    void OnOK();

    void* parent_;
    QDialog* window_ = nullptr;
};

// The main dialog's command 147: opens the dialog with the current paper
// code and, after OK, makes the chosen code the current paper size.
int RunPaperSizeListDialog(QWidget* owner);
