#include "gui/twsourcegui/dialogs/PasswordDialog.h"

PasswordDialog::PasswordDialog(QT_UI* ui, QWidget* parent) : m_Ui(ui), m_Parent(parent) {}

bool PasswordDialog::Run(int32_t, int32_t) { return false; }
