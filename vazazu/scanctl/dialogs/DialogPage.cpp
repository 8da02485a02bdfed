// The base of the dialogs' pages.
#include "vazazu/scanctl/dialogs/DialogPage.h"

#include "platform/ui/Widgets.h"

// Builds a page's window on first request and keeps it until the page, DestroyWindow or the parent
// widget deletes it.
CDialogPage::~CDialogPage() { DestroyWindow(); }

QWidget* CDialogPage::MakeWindow(QWidget* parent) {
    // A window already made keeps its first parent; `parent` is then ignored.
    if (window_) return window_;
    if (!plat::PrepareWidgetThread()) return nullptr;
    window_ = new QWidget(parent);
    window_->setObjectName(QStringLiteral("dlg%1").arg(dialogId_));
    window_->hide();
    BuildControls(*window_);
    // Runs after BuildControls because buddies are looked up among controls already laid out.
    SetLabelBuddies(window_);
    return window_;
}

void CDialogPage::DestroyWindow() {
    // Null, and so harmless, when the parent deleted the window first.
    delete window_;
    window_ = nullptr;
}

void CDialogPage::EnableControls(std::initializer_list<int> ids, bool enabled) const {
    for (int id : ids) EnableCtl(window_, id, enabled);
}

void CDialogPage::ShowControls(std::initializer_list<int> ids, bool visible) const {
    for (int id : ids) ShowCtl(window_, id, visible);
}
