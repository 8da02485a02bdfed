// The base of the Option dialog's pages.
#include "vazazu/scanctl/dialogs/FuncPage.h"

// Builds a page's window on the first Create, hidden and filled by the derived class's
// BuildControls, hands the same window back on later calls and deletes it with the page; the two
// helpers skip ids without a control.
CFuncPage::~CFuncPage() { DestroyWindow(); }

QWidget* CFuncPage::Create(QWidget* parent) {
    if (window_) return window_;
    window_ = new QWidget(parent);
    window_->setObjectName(QStringLiteral("dlg%1").arg(dialogId_));
    window_->hide();
    BuildControls(*window_);
    return window_;
}

void CFuncPage::DestroyWindow() {
    delete window_;
    window_ = nullptr;
}

void CFuncPage::EnableControls(std::initializer_list<int> ids, bool enabled) const {
    for (int id : ids)
        if (QWidget* w = Ctl<QWidget>(id)) w->setEnabled(enabled);
}

void CFuncPage::ShowControls(std::initializer_list<int> ids, bool visible) const {
    for (int id : ids)
        if (QWidget* w = Ctl<QWidget>(id)) w->setVisible(visible);
}
