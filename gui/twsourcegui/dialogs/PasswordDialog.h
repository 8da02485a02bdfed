// The password dialog that guards switching windows (kind 1) and adding or
// deleting profiles (kind 2). Its form and the stored passwords belong to
// the secondary dialogs; until they exist no password can be entered, so
// Run refuses (false) and the guarded action stays restricted.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

#include <cstdint>

class QT_UI;
class QWidget;

class TWSOURCEGUI_API PasswordDialog {
public:
    PasswordDialog(QT_UI* ui, QWidget* parent);
    ~PasswordDialog() = default;
    PasswordDialog(const PasswordDialog&) = delete;
    PasswordDialog& operator=(const PasswordDialog&) = delete;

    // True only when the right password was entered (role 2 verifies).
    bool Run(int32_t kind, int32_t role);

private:
    QT_UI* m_Ui;
    QWidget* m_Parent;
};
