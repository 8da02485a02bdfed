#include "gui/twsourcegui/dialogs/PasswordDialog.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"

namespace {
constexpr int32_t kVerify = 2;  // the role that checks an entered password
}  // namespace

PasswordDialog::PasswordDialog(QT_UI* ui, QWidget* parent) : m_Ui(ui), m_Parent(parent) {}

bool PasswordDialog::Run(int32_t, int32_t) { return false; }

bool PasswordStep(QT_UI* ui, QWidget* parent, int32_t kind) {
    if (!ui) return false;
    const bool profiles = kind == kProfilePassword;
    GuiSystemSettings settings;
    const int32_t key = profiles ? GuiSettingsKey::kSettingFileSetting : GuiSettingsKey::kDialogSwitchSetting;
    if (GuiSettingsKey::Value(settings, key).toInt() != 1) return true;
    if (profiles ? ui->IsProfilePasswordEntered() : ui->IsSwitchPasswordEntered()) return true;
    PasswordDialog password(ui, parent);
    if (!password.Run(kind, kVerify)) return false;
    if (profiles) ui->SetProfilePasswordEntered();
    else ui->SetSwitchPasswordEntered();
    return true;
}
