// The base of the pages of scanctl's dialogs with pages (the Option dialog
// and the advanced image dialog): a captionless child window named after the
// page's dialog resource ("dlg<id>"), made hidden below the owner's window,
// whose controls carry their ids as object names. The owner places, shows
// and hides it; the pages' own protocols (when they are initialised and
// committed) are their families' bases.
// Included by dialog sources only (Qt headers).
#pragma once

#include "vazazu/scanctl/dialogs/DialogControls.h"

#include <QPointer>
#include <QWidget>

#include <initializer_list>

class CDialogPage {
public:
    explicit CDialogPage(int dialogId) : dialogId_(dialogId) {}
    CDialogPage(const CDialogPage&) = delete;
    CDialogPage& operator=(const CDialogPage&) = delete;
    virtual ~CDialogPage();

    // Destroys the window (the page object stays).
    void DestroyWindow();
    QWidget* Window() const { return window_; }
    int DialogId() const { return dialogId_; }

    template <typename T>
    T* Ctl(int id) const {
        return FindCtl<T>(window_, id);
    }

protected:
    // Makes the window, hidden, as a child of `parent` and builds its
    // controls at once, each label taking the control beside it as its buddy
    // (once: later calls return the same window). Null when no window can be
    // made on this thread.
    QWidget* MakeWindow(QWidget* parent);
    // Builds the page's controls into its window.
    virtual void BuildControls(QWidget& page) = 0;

    // Enables (or disables), shows (or hides) each control of the list that
    // the page has.
    void EnableControls(std::initializer_list<int> ids, bool enabled) const;
    void ShowControls(std::initializer_list<int> ids, bool visible) const;

    QPointer<QWidget> window_;  // cleared when the owner's window takes it first

private:
    int dialogId_;
};
