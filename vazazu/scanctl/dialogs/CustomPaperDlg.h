// The custom paper size dialog (CCustomPaperDlg, dialog 104) and the
// long-page size dialog (CCustomLongPageDlg, dialog 151): a width and a
// length typed into an edit or slid with its scroll bar, shown in the
// user's unit (inch, millimetre, pixel), checked against the model's limits
// and handed back in 1/12000 inch. The dialogs are modal Qt dialogs; their
// controls carry their ids as object names.
#pragma once

#include "platform/base/Types.h"

#include <string>

class QDialog;
class QWidget;

enum CustomSizeControl : int {
    kCtlSizeOk = 1,
    kCtlSizeCancel = 2,
    kCtlSizeHelp = 387,
    kCtlWidthEdit = 388,
    kCtlLengthEdit = 389,
    kCtlPaperName = 390,
    kCtlWidthUnit = 391,
    kCtlLengthUnit = 392,
    kCtlWidthBar = 393,
    kCtlLengthBar = 394,
};

// The limits a dialog checks and scrolls within. Validation limits are in
// 1/12000 inch; the scroll-bar maxima in 1/1200 inch.
struct CustomSizeLimits {
    DWORD minWidth = 0, minLength = 0;     // 1/12000 inch
    DWORD maxWidth = 0, maxLength = 0;     // 1/12000 inch
    DWORD barMaxWidth = 0, barMaxLength = 0;  // 1/1200 inch
};

// The scroll bar of one dimension: range, position and steps in the unit's
// scroll unit (1/1200 inch, 1 mm or 1 pixel).
struct SizeBarState {
    int minimum = 0, maximum = 0, position = 0;
    int lineStep = 1, pageStep = 10;
};

// The two dialogs share everything but the name edit and the rules of OK.
class CCustomSizeDlgBase {
public:
    CCustomSizeDlgBase(const CCustomSizeDlgBase&) = delete;
    CCustomSizeDlgBase& operator=(const CCustomSizeDlgBase&) = delete;
    virtual ~CCustomSizeDlgBase() = default;

    // The width and length in 1/12000 inch: set by the caller before
    // DoModal, the accepted size after IDOK.
    DWORD width = 0;
    DWORD length = 0;

    // Runs the dialog modally: IDOK with the accepted size, or IDCANCEL
    // (also at once when no window can be made on this thread).
    int DoModal();
    // The dialog while DoModal runs; null otherwise.
    QDialog* Window() const { return window_; }

    // The limits the dialog uses for the open model and working record.
    const CustomSizeLimits& Limits() const { return limits_; }
    // The display unit (0 inch, 1 mm, 2 pixel) taken at opening.
    WORD Unit() const { return unit_; }

    // Checks the text of an edit (isLength: the length edit): 0 with
    // the size in 1/12000 inch in *size, or the message id (4001, 4002).
    int ValidateEdit(const std::string& text, bool isLength, DWORD* size) const;
    // A size in 1/12000 inch as a scroll position of the unit.
    int SizeToScroll(DWORD size, bool isLength) const;
    // A scroll position as the edit's text.
    std::string ScrollToText(int position) const;
    // The scroll bar of a dimension as the opening computes it.
    SizeBarState BarAtOpening(bool isLength) const;

    // Computes the limits and the unit from the model and the working
    // record (DoModal does this first).
    void PrepareLimits();

protected:
    CCustomSizeDlgBase(void* parent, int dialogId, DWORD helpTopic, bool longPage);
    // The rules of OK after both edits were accepted (a rule may take a
    // length for another); false keeps the dialog open (the message shown,
    // the offending edit selected).
    virtual bool AcceptSize(DWORD w, DWORD& l) = 0;
    // Adds the dialog's own controls (the name edit) to the window.
    virtual void AddOwnControls(QDialog&) {}
    virtual void StoreOwnControls(QDialog&) {}

    void ShowMessage(uint32_t id) const;
    void SelectLengthEdit() const;

    void* parent_;
    int dialogId_;
    DWORD helpTopic_;
    bool longPage_;
    WORD unit_ = 0;
    WORD xResolution_ = 0, yResolution_ = 0;
    CustomSizeLimits limits_;
    QDialog* window_ = nullptr;

private:
    void OnOK();
    void OnEditDone(bool isLength);
    void OnBarMoved(bool isLength, int position);
};

// Dialog 104: a custom paper size and its name.
class CCustomPaperDlg : public CCustomSizeDlgBase {
public:
    // parent: the owner window (a QWidget), or null.
    explicit CCustomPaperDlg(void* parent);
    // The size's name (at most 16 characters): set before, read after IDOK.
    std::string name;

protected:
    bool AcceptSize(DWORD w, DWORD& l) override;
    void AddOwnControls(QDialog& dialog) override;
    void StoreOwnControls(QDialog& dialog) override;
};

// Dialog 151: the size of a long page.
class CCustomLongPageDlg : public CCustomSizeDlgBase {
public:
    explicit CCustomLongPageDlg(void* parent);

protected:
    bool AcceptSize(DWORD w, DWORD& l) override;
};

// The long-page size of the main dialog's long-page scan types: opens
// dialog 151 over `owner` with the working record's long-page size (the
// custom size where it is 0) and, on OK, stores the size in the working
// record and both side records and shows the size estimate. Returns the
// dialog's result.
int RunLongPageSizeDialog(QWidget* owner);
