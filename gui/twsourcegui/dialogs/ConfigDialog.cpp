#include "gui/twsourcegui/dialogs/ConfigDialog.h"

#include "gui/twsourcegui/widgets/ColorTheme.h"

ConfigDialog::ConfigDialog(QT_UI* ui, QWidget* parent) : QDialog(parent), m_Ui(ui) {}

int ConfigDialog::exec() { return QDialog::Rejected; }

void ConfigDialog::on_DialogColorThemeCombo_activated(int index) { ColorThemeIndex = index == 1 ? 1 : 0; }
