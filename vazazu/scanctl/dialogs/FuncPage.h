// The base of the Option dialog's pages: each page is a captionless child
// widget of the dialog, made hidden, initialised once and committed (at
// most once) by the dialog. Its controls carry their ids as object names.
// Included by dialog sources only (Qt headers).
#pragma once

#include "vazazu/scanctl/dialogs/DialogControls.h"

#include "platform/base/Types.h"

#include <QPointer>
#include <QWidget>

struct ImageSlotParam;
struct ImageSlotParamEx;

class CFuncPage {
public:
    explicit CFuncPage(int dialogId) : dialogId_(dialogId) {}
    CFuncPage(const CFuncPage&) = delete;
    CFuncPage& operator=(const CFuncPage&) = delete;
    virtual ~CFuncPage();

    // Makes the page's window, hidden, as a child of `parent`; its controls
    // are built at once. Returns the window.
    QWidget* Create(QWidget* parent);
    // Destroys the window (the page object stays).
    void DestroyWindow();
    QWidget* Window() const { return window_; }
    int DialogId() const { return dialogId_; }

    // Fills the controls from the working records; TRUE.
    virtual BOOL OnInitDialog() = 0;

    template <typename T>
    T* Ctl(int id) const {
        return FindCtl<T>(window_, id);
    }

protected:
    // Builds the page's controls into its window.
    virtual void BuildControls(QWidget& page) = 0;

    // Enables (or disables) each control of the list that the page has.
    void EnableControls(std::initializer_list<int> ids, bool enabled) const;
    void ShowControls(std::initializer_list<int> ids, bool visible) const;

    QPointer<QWidget> window_;  // cleared when the dialog destroys it first
    int dialogId_;
};

// The records as a page sees them: the working record and its extension,
// or a copy that carries the unsaved choices of the rotation page.
struct SlotView {
    const ImageSlotParam& slot;
    const ImageSlotParamEx& ext;
};
