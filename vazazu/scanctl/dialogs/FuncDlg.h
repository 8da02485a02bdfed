// The Option dialog (CFuncDlg, dialog 138, "Option"): the rotation, job and
// cache, imprinter, generic, filter and compression pages behind one tab
// control, and the operation-panel page that has no tab. The dialog makes,
// shows, checks and commits the pages; nothing is written on Cancel.
#pragma once

#include "platform/base/Types.h"

#include <memory>

class QDialog;
class CITabCtrl;
class QWidget;
class CFuncRotDlg;
class CFuncOptDlg;
class CFuncEndorser;
class CFuncGeneric;
class CFuncScannerCtrl;
class CFuncFilterDlg;
class CFuncCompDlg;
class CFuncPage;

enum FuncDlgControl : int {
    kCtlFuncOk = 1,
    kCtlFuncCancel = 2,
    kCtlFuncTabs = 300,
    kCtlFuncHelp = 506,
};

// The help table of the dialog: {control id, help topic}, ended by the id
// 0xFFFF; a control it does not list takes the dialog's topic 0x10502.
struct OptionHelpRow {
    WORD controlId;
    DWORD topic;
};
extern const OptionHelpRow OptionHelpTable[];
DWORD OptionHelpTopic(int controlId);

// The operation-panel page's resource for the open model.
int OperationPanelDialogId();

class CFuncDlg {
public:
    // parent: the owner window (a QWidget), or null.
    explicit CFuncDlg(void* parent);
    CFuncDlg(const CFuncDlg&) = delete;
    CFuncDlg& operator=(const CFuncDlg&) = delete;
    ~CFuncDlg();

    // Runs the dialog modally: IDOK (every page committed) or IDCANCEL.
    int DoModal();
    QDialog* Window() const { return window_; }

    // The pages while the dialog runs (null before and after).
    CFuncRotDlg* RotationPage() const { return rotation_.get(); }
    CFuncOptDlg* JobPage() const { return job_.get(); }
    CFuncEndorser* ImprinterPage() const { return imprinter_.get(); }
    CFuncGeneric* GenericPage() const { return generic_.get(); }
    CFuncScannerCtrl* PanelPage() const { return panel_.get(); }
    CFuncFilterDlg* FilterPage() const { return filter_.get(); }
    CFuncCompDlg* CompressionPage() const { return compression_.get(); }

    // Shows the page of an index (0-6), hiding all others.
    void ShowPage(int index);
    // The index of the page shown, -1 before the first.
    int ShownPage() const { return shown_; }
    // Checks the shown page as leaving it needs: 0, or 1 with the offending
    // control focused and message 4002 shown.
    int ValidatePages();
    void OnOK();
    // F1 and the Help button: the topic of the focused control.
    void OnHelp();

private:
    void OnInitDialog();
    void BuildTabs();
    void OnTabChange(int tab);
    void CommitPages();
    void DestroyPages();
    CFuncPage* PageOfIndex(int index) const;

    void* parent_;
    QDialog* window_ = nullptr;
    std::unique_ptr<CITabCtrl> tabs_;
    int shown_ = -1;
    int currentTab_ = 0;
    std::unique_ptr<CFuncRotDlg> rotation_;
    std::unique_ptr<CFuncOptDlg> job_;
    std::unique_ptr<CFuncGeneric> generic_;
    std::unique_ptr<CFuncEndorser> imprinter_;
    std::unique_ptr<CFuncScannerCtrl> panel_;
    std::unique_ptr<CFuncFilterDlg> filter_;
    std::unique_ptr<CFuncCompDlg> compression_;
};

// The main dialog's option command: stores the edited slot first (unless
// both sides are edited alike), runs the dialog and, on OK, takes the
// imprinter settings into the source's copies and recomputes. Returns the
// dialog's result.
int RunOptionDialog(QWidget* owner);
