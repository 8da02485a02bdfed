#include "gui/twsourcegui/dialogs/GuiCurrentValueDialog.h"

#include <QIcon>

GuiCurrentValueDialog::GuiCurrentValueDialog(QWidget* parent, const QIcon& icon) : QDialog(parent) {
    setWindowIcon(icon);
}

void GuiCurrentValueDialog::SetText(const QString&) {}
void GuiCurrentValueDialog::SetTable(const QStringList&) {}
void GuiCurrentValueDialog::SetStreamHeaders(const QStringList&) {}
void GuiCurrentValueDialog::SetCapTable(const QList<QStringList>&) {}
void GuiCurrentValueDialog::SetValues(GuiCurrentValues*) {}
void GuiCurrentValueDialog::HideOptionControls() {}

int GuiCurrentValueDialog::exec() { return QDialog::Rejected; }

void GuiCurrentValueDialog::setVisible(bool visible) {
    if (!visible) QDialog::setVisible(false);
}
