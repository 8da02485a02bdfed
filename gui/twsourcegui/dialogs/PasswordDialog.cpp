#include "gui/twsourcegui/dialogs/PasswordDialog.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/dialogs/WarningBox.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/helpers/PasswordHash.h"

#include "platform/config/Registry.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxPasswordLength = 128;
constexpr int32_t kSwitchStringKey = 16, kProfileStringKey = 18;  // Config/...String

// The installation's master password, kept machine-wide beside the
// installation's other settings where the GUI cannot change it (as a
// digest of helpers/PasswordHash.h, or as text); it opens both
// restrictions. None is set unless the installation provides one.
constexpr char kMasterPasswordKey[] = "Software\\Korvane\\Vondra\\twsourceGui";
constexpr char kMasterPasswordValue[] = "MasterPassword";

QString MasterPassword() {
    return QString::fromStdString(
        plat::RegReadString(plat::HKEY_LOCAL_MACHINE, kMasterPasswordKey, kMasterPasswordValue, ""));
}

QString Text(const char* source) { return QCoreApplication::translate("QObject", source); }

QLabel* RowLabel(const char* name, const char* text, QWidget* parent) {
    auto* label = new QLabel(QCoreApplication::translate("PasswordDialog", text), parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet("padding-left: 12px;");
    label->setMinimumSize(130, 24);
    label->setMaximumSize(220, 36);
    return label;
}

QLineEdit* PasswordField(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kMaxPasswordLength);
    edit->setMinimumSize(200, 24);
    edit->setMaximumSize(300, 36);
    return edit;
}

QPushButton* Button(const char* name, const char* text, QWidget* parent) {
    auto* button = new QPushButton(QCoreApplication::translate("PasswordDialog", text, "Password Dialog"), parent);
    button->setObjectName(name);
    button->setMinimumSize(80, 24);
    button->setMaximumSize(120, 36);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

PasswordDialog::PasswordDialog(QT_UI* ui, QWidget* parent) : QDialog(parent), QWidgetPatch(parent, this), m_Ui(ui) {
    setObjectName("PasswordDialog");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    if (ui) setWindowIcon(ui->GetWindowIcon());
    setWindowTitle(QCoreApplication::translate("PasswordDialog", "Password"));
    setModal(true);
    setSizeGripEnabled(false);
    resize(360, 180);
    setMinimumSize(360, 140);
    setMaximumSize(540, 210);

    auto* frame = new QFrame(this);
    frame->setObjectName("ConfirmationDialogFrame");
    frame->setMinimumSize(340, 140);
    frame->setMaximumSize(510, 210);
    m_Description = new QLabel(Text("Please enter a current password."), frame);
    m_Description->setObjectName("PasswordDescriptionLabel");
    m_Description->setWordWrap(true);
    m_Description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_Description->setMinimumSize(320, 18);
    m_Description->setMaximumSize(480, 48);
    m_PasswordLabel = RowLabel("PasswordLabel", "Password:", frame);
    m_PasswordEdit = PasswordField("PasswordEdit", frame);
    m_ConfirmLabel = RowLabel("ConfirmPasswordLabel", "Confirm Password:", frame);
    m_ConfirmEdit = PasswordField("ConfirmPasswordEdit", frame);
    auto* grid = new QGridLayout;
    grid->addWidget(m_PasswordLabel, 1, 0);
    grid->addWidget(m_PasswordEdit, 1, 1);
    grid->addWidget(m_ConfirmLabel, 2, 0);
    grid->addWidget(m_ConfirmEdit, 2, 1);
    auto* bottom = new QFrame(frame);
    bottom->setObjectName("frame_3");
    bottom->setMinimumHeight(36);
    bottom->setMaximumHeight(54);
    auto* ok = Button("OKButton", "OK", bottom);
    auto* cancel = Button("CancelButton", "Cancel", bottom);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setSpacing(7);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* rows = new QVBoxLayout(frame);
    rows->addWidget(m_Description);
    rows->addLayout(grid);
    rows->addWidget(bottom);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    setTabOrder(m_PasswordEdit, m_ConfirmEdit);
    setTabOrder(m_ConfirmEdit, ok);
    setTabOrder(ok, cancel);
    QMetaObject::connectSlotsByName(this);

    GuiSystemSettings settings;
    m_SwitchPassword = GuiSettingsKey::Value(settings, kSwitchStringKey).toString();
    m_ProfilePassword = GuiSettingsKey::Value(settings, kProfileStringKey).toString();
}

PasswordDialog::~PasswordDialog() = default;

bool PasswordDialog::GetDialogSwitchPassword(QString* out) const {
    *out = m_SwitchPassword;
    return true;
}

bool PasswordDialog::GetSettingFilePassword(QString* out) const {
    *out = m_ProfilePassword;
    return true;
}

bool PasswordDialog::IsValidPasswordText(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))) return false;
    }
    return true;
}

bool PasswordDialog::Run(int32_t kind, int32_t action) {
    if (m_Ui) m_Ui->SetMessageBoxOpen(true);
    adjustSize();
    setFixedSize(size());
    m_Kind = kind;
    m_Action = action;
    m_PasswordEdit->clear();
    m_ConfirmEdit->clear();
    if (action == kVerifyPassword) {
        m_Description->setText(kind == kSwitchPassword
                                   ? Text("Mode switching is restricted.\nPlease enter a password.")
                                   : Text("Adding or deleting a profile is restricted.\nPlease enter a password."));
        m_PasswordLabel->hide();
        m_PasswordEdit->hide();
        m_ConfirmLabel->setText(Text("Password:"));
        m_ConfirmLabel->setAccessibleName(Text("Password:"));
        m_ConfirmEdit->setFocus();
    } else {
        m_Description->setText(Text("Please enter a new password."));
        m_PasswordLabel->show();
        m_PasswordEdit->show();
        m_PasswordEdit->setFocus();
        m_ConfirmLabel->setText(Text("Confirm Password:"));
        m_ConfirmLabel->setAccessibleName(Text("Confirm Password:"));
    }
    const int result = exec();
    if (m_Ui) m_Ui->SetMessageBoxOpen(false);
    return result == QDialog::Accepted;
}

void PasswordDialog::Warn(const QString& text, QLineEdit* focus) {
    ExecWarningBox(this, Text("Password"), text, QMessageBox::Ok, QMessageBox::Ok);
    m_PasswordEdit->clear();
    m_ConfirmEdit->clear();
    focus->setFocus();
}

void PasswordDialog::on_OKButton_clicked() {
    const QString entered = m_PasswordEdit->text(), confirmation = m_ConfirmEdit->text();
    const QString incorrect = Text("The password is incorrect. Please enter a password again.");
    if (m_Action == kVerifyPassword) {
        const QString& stored = m_Kind == kSwitchPassword ? m_SwitchPassword : m_ProfilePassword;
        // An empty stored password is no password: nothing entered matches
        // it. The installation's master password opens either restriction.
        // Clear text counts only from where an administrator alone writes.
        const bool settingsTrusted =
            twsourcegui::ClearTextTrustedIn(CurrentGuiSettingsPaths().common.toLocal8Bit().toStdString());
        const bool matches = twsourcegui::StoredPasswordMatches(stored, confirmation, settingsTrusted) ||
                             twsourcegui::StoredPasswordMatches(MasterPassword(), confirmation,
                                                                twsourcegui::ClearTextTrustedIn(plat::RegStoreFile(
                                                                    plat::HKEY_LOCAL_MACHINE)));
        if (confirmation.trimmed().isEmpty() || !matches) return Warn(incorrect, m_ConfirmEdit);
        accept();
        return;
    }
    if (entered.trimmed().isEmpty() || confirmation.trimmed().isEmpty() || entered != confirmation)
        return Warn(incorrect, m_PasswordEdit);
    if (!IsValidPasswordText(entered))
        return Warn(Text("Use only available characters.\nAvailable characters: alphanumeric characters "
                         "[a-z],[A-Z],[0-9]"),
                    m_PasswordEdit);
    const QString stored = twsourcegui::MakeStoredPassword(entered);
    if (m_Kind == kSwitchPassword) SetDialogSwitchPassword(stored);
    else SetSettingFilePassword(stored);
    ExecInformationBox(this, Text("Password"), Text("The password has been created."), QMessageBox::Ok,
                       QMessageBox::Ok);
    accept();
}

void PasswordDialog::on_CancelButton_clicked() { QCoreApplication::postEvent(this, new QCloseEvent); }

void PasswordDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOverParentWindow();
}

void PasswordDialog::closeEvent(QCloseEvent* event) {
    reject();
    event->accept();
}

bool PasswordStep(QT_UI* ui, QWidget* parent, int32_t kind) {
    if (!ui) return false;
    const bool profiles = kind == kProfilePassword;
    GuiSystemSettings settings;
    const int32_t key = profiles ? GuiSettingsKey::kSettingFileSetting : GuiSettingsKey::kDialogSwitchSetting;
    if (GuiSettingsKey::Value(settings, key).toInt() != 1) return true;
    if (profiles ? ui->IsProfilePasswordEntered() : ui->IsSwitchPasswordEntered()) return true;
    PasswordDialog password(ui, parent);
    if (!password.Run(kind, kVerifyPassword)) return false;
    if (profiles) ui->SetProfilePasswordEntered();
    else ui->SetSwitchPasswordEntered();
    return true;
}
