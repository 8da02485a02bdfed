// The download-pattern list dialogs: the dither patterns (dialog 107), the
// gamma patterns (106) and the look-up tables (807). Each edits a list of at
// most eight pattern files kept with the working scan settings and the index
// of the chosen one: OK stores the list and the selection, Cancel changes
// nothing. Controls: the file list (400 for dither, 404 for the others),
// OK (1), Cancel (2), "&Add..." (401) and "&Delete" (402).
#pragma once

#include "platform/base/Types.h"

#include <string>
#include <vector>

class QDialog;
class QListWidget;

enum PatternListControl : int {
    kCtlPatternAdd = 401,
    kCtlPatternDelete = 402,
    kCtlDitherList = 400,
    kCtlPatternList = 404,
};

// The three lists.
enum class PatternListKind { Dither, Gamma, Lut };

class CDlPatternListDlg {
public:
    CDlPatternListDlg(PatternListKind kind, void* parent);
    CDlPatternListDlg(const CDlPatternListDlg&) = delete;
    CDlPatternListDlg& operator=(const CDlPatternListDlg&) = delete;

    // Runs the dialog modally: IDOK or IDCANCEL (at once when no window can
    // be made on this thread).
    int DoModal();
    // The dialog while DoModal runs; null otherwise.
    QDialog* Window() const { return window_; }

    // "&Add...": asks for a file and puts it at the top of the list unless
    // it is listed already.
    void OnAdd();
    // "&Delete": removes the selection unless the other side uses that file.
    void OnDelete();
    // Puts a chosen path into the list (the second half of "&Add...").
    void AddPath(const std::string& path);

    // The slots of the list in the working records and the stored index.
    static std::vector<std::string> StoredEntries(PatternListKind kind);
    static WORD StoredIndex(PatternListKind kind);

private:
    void OnOk();
    void UpdateButtons();
    QListWidget* List() const;

    PatternListKind kind_;
    void* parent_;
    QDialog* window_ = nullptr;
};

class CDlDitherDlg : public CDlPatternListDlg {
public:
    explicit CDlDitherDlg(void* parent) : CDlPatternListDlg(PatternListKind::Dither, parent) {}
};
class CDlGammaDlg : public CDlPatternListDlg {
public:
    explicit CDlGammaDlg(void* parent) : CDlPatternListDlg(PatternListKind::Gamma, parent) {}
};
class CDlDropoutDlg : public CDlPatternListDlg {
public:
    explicit CDlDropoutDlg(void* parent) : CDlPatternListDlg(PatternListKind::Lut, parent) {}
};
