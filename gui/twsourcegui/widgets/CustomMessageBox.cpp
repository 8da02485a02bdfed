#include "gui/twsourcegui/widgets/CustomMessageBox.h"

#include <QAbstractButton>
#include <QIcon>

void QMessageBoxPatch::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    CenterOverParentWindow();
}

CustomMessageBox::CustomMessageBox(const QString& title, const QIcon& icon, const QString& text, QWidget* parent)
    : QMessageBoxPatch(parent) {
    setIcon(QMessageBox::Question);
    setWindowTitle(title);
    setText(text);
    setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(icon);
}

void CustomMessageBox::OperationPannelEvent(uint events) {
    if (!(events & 1u) && !(events & 4u)) return;
    if (QAbstractButton* yes = button(QMessageBox::Yes)) yes->click();
}
