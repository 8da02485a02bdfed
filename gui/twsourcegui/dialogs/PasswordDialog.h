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

// The password kinds: switching between the settings windows
// ("Config/DialogSwitchSetting") and saving or deleting profiles
// ("Config/SettingFileSetting").
inline constexpr int32_t kSwitchPassword = 1;
inline constexpr int32_t kProfilePassword = 2;

// The password step of a command guarded by the kind's setting: when the
// setting asks for the password (1) and it was not entered yet, the dialog
// asks for it over parent and the GUI object remembers a right one for its
// life. True when the command may go on.
TWSOURCEGUI_API bool PasswordStep(QT_UI* ui, QWidget* parent, int32_t kind);
