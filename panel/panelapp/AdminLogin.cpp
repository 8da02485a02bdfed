// The administrator login and the View Only switch.
#include "panel/panelapp/AdminLogin.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/LaterParts.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/PanelApp.h"
#include "panel/panelapp/PanelPasswordHash.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/ui/MessageBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int kAdminMaxLength = 32;
constexpr char kAdminSection[] = "panelapp";

void AdminBox(const char* text, const char* caption, plat::UINT icon) {
    plat::UINT flags = plat::MB_OK | icon;
    if (ThePanelApp() && ThePanelApp()->m_rightToLeft) flags |= plat::MB_RTLREADING | plat::MB_RIGHT;
    plat::MessageBoxA(nullptr, text, caption, flags);
}
void AdminWarning(const char* text) { AdminBox(text, "Attention", plat::MB_ICONWARNING); }
void AdminError(const char* text) { AdminBox(text, "Error", plat::MB_ICONERROR); }
void AdminInformation(const char* text) { AdminBox(text, "Information", 0); }

std::string AdminPasswordFile() { return ThePanelFrame() ? ThePanelFrame()->PasswordFilePath() : std::string(); }

// "AdminString" of the password file; empty when missing.
std::string AdminStoredPassword() {
    const std::string file = AdminPasswordFile();
    if (file.empty() || !plat::FileExists(file)) return {};
    char value[512] = {};
    plat::GetPrivateProfileString(kAdminSection, "AdminString", "", value, sizeof value, file.c_str());
    return value;
}

bool AdminWrite(const char* key, const char* value) {
    const std::string file = AdminPasswordFile();
    return !file.empty() && plat::WritePrivateProfileString(kAdminSection, key, value, file.c_str());
}

QLineEdit* AdminPasswordEdit(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kAdminMaxLength);
    return edit;
}

void AdminButtons(QDialog* dialog, QVBoxLayout* layout, std::function<void()> ok) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* okButton = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    okButton->setObjectName("1");
    okButton->setDefault(true);
    QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("2");
    QObject::connect(okButton, &QPushButton::clicked, dialog, std::move(ok));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

bool AdminAlphanumeric(const std::string& s) {
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// Opens the operation panel again once the command that asked for it is over.
void AdminReopenPanel(CMainFrame* frame) {
    QMetaObject::invokeMethod(frame, [frame] { frame->OnCommand(ID_OPEN_PANEL); }, Qt::QueuedConnection);
}

// The form of a recovery password: 10 or 11 lower-case letters, one of
// them possibly a hyphen.
bool AdminRecoveryForm(const std::string& s) {
    if (s.size() != 10 && s.size() != 11) return false;
    int hyphens = 0;
    for (char c : s) {
        if (c == '-')
            ++hyphens;
        else if (c < 'a' || c > 'z')
            return false;
    }
    return hyphens <= 1;
}

}  // namespace

bool MatchesRecoveryPassword(const std::string& entered) {
    if (!AdminRecoveryForm(entered)) return false;
    const std::string ini = PanelEnvIniPath();
    for (int i = 1; i <= 3; ++i) {
        char value[512] = {};
        const std::string key = "RECOVERY_PASSWORD" + std::to_string(i);
        plat::GetPrivateProfileString("ENV", key.c_str(), "", value, sizeof value, ini.c_str());
        // Only digests count: a recovery password is never kept in clear text.
        if (IsPanelPasswordHash(value) && PanelPasswordMatches(value, entered, false)) return true;
    }
    return false;
}

CAdminLogin::CAdminLogin() {
    setObjectName("229");
    setWindowTitle("Password setting");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Enter your current password.", this));
    m_edit = AdminPasswordEdit(this, 1101);
    layout->addWidget(m_edit);
    AdminButtons(this, layout, [this] { OnOK(); });
}

int CAdminLogin::DoModal() { return exec() == QDialog::Accepted ? plat::IDOK : plat::IDCANCEL; }

void CAdminLogin::OnOK() {
    m_strPassword = m_edit->text().toStdString();
    auto retry = [this](const char* text) {
        AdminWarning(text);
        m_edit->clear();
        m_edit->setFocus();
    };
    if (m_strPassword.empty()) return retry("Enter the password again.");
    if (m_strPassword.size() > kAdminMaxLength) return retry("Maximum length of password is 32 characters.");
    // A password file that went missing while a password was in force
    // (the login is only asked for then) lets no entry pass.
    const std::string stored = AdminStoredPassword();
    const bool trusted = PanelClearTextTrustedIn(AdminPasswordFile());
    if (stored.empty()) {
        AdminError("Failed to obtain the password.");
        return;
    }
    CMainFrame* frame = ThePanelFrame();
    if (frame && frame->ViewModeExitFlag()) {
        frame->ViewModeExitFlag() = 0;
        if (PanelPasswordMatches(stored, m_strPassword, trusted)) {
            frame->ViewOnlyFlag() = frame->ViewOnlyFlag() ? 0 : 1;
            return accept();
        }
        AdminError("The password is incorrect.");
        return reject();
    }
    if (PanelPasswordMatches(stored, m_strPassword, trusted) || MatchesRecoveryPassword(m_strPassword)) {
        CAdminLogin2().DoModal();
        return accept();
    }
    AdminError("The password is incorrect.");
    reject();
}

CAdminLogin2::CAdminLogin2() {
    setObjectName("230");
    setWindowTitle("Password setting");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Enter a new password.", this));
    m_new = AdminPasswordEdit(this, 1104);
    layout->addWidget(m_new);
    layout->addWidget(new QLabel("Enter the new password again to confirm.", this));
    m_confirm = AdminPasswordEdit(this, 1105);
    layout->addWidget(m_confirm);
    AdminButtons(this, layout, [this] { OnOK(); });
}

int CAdminLogin2::DoModal() { return exec() == QDialog::Accepted ? plat::IDOK : plat::IDCANCEL; }

void CAdminLogin2::Retry() {
    m_new->clear();
    m_confirm->clear();
    m_new->setFocus();
}

void CAdminLogin2::OnOK() {
    m_strNew = m_new->text().toStdString();
    m_strConfirm = m_confirm->text().toStdString();
    if (m_strNew.size() > kAdminMaxLength || m_strConfirm.size() > kAdminMaxLength) {
        AdminWarning("Maximum length of password is 32 characters.");
        return Retry();
    }
    if (m_strNew.size() != m_strConfirm.size()) {
        AdminWarning("Enter the password again.");
        return Retry();
    }
    if (m_strNew.empty()) {
        if (!plat::FileExists(AdminPasswordFile()) || AdminStoredPassword().empty()) {
            AdminWarning("Enter the password again.");
            return Retry();
        }
        const bool cleared = AdminWrite("AdminString", "");
        const bool full = AdminWrite("ViewMode", "0");
        if (cleared && full) {
            if (CMainFrame* frame = ThePanelFrame()) frame->ViewOnlyFlag() = 0;
            AdminInformation("Password has been reset.");
            return accept();
        }
        AdminError("Failed to reset the password.");
        return reject();
    }
    if (m_strNew != m_strConfirm) {
        AdminError("The password is incorrect.");
        return Retry();
    }
    if (!AdminAlphanumeric(m_strNew)) {
        AdminWarning("Use only available characters.\nAvailable characters: alphanumeric characters [a-z],[A-Z],[0-9]");
        return Retry();
    }
    const std::string stored = MakePanelPasswordHash(m_strNew);
    if (AdminWrite("Info", "password") && AdminWrite("Level", "1") && AdminWrite("AdminString", stored.c_str())) {
        AdminInformation("A new password has been created.");
        return accept();
    }
    AdminError("Failed to set the password.");
    reject();
}

void RunPasswordSetting(QWidget*) {
    CMainFrame* frame = ThePanelFrame();
    if (!frame) return;
    frame->BusyFlag(CMainFrame::kBusyPassword) = 1;
    if (AdminStoredPassword().empty())
        CAdminLogin2().DoModal();
    else
        CAdminLogin().DoModal();
    frame->BusyFlag(CMainFrame::kBusyPassword) = 0;
}

void ToggleViewOnlyMode(QWidget*) {
    CMainFrame* frame = ThePanelFrame();
    if (!frame) return;
    frame->BusyFlag(CMainFrame::kBusyViewOnly) = 1;
    bool reopen = false;
    if (frame->IsViewOnly()) {
        frame->ViewModeExitFlag() = 1;
        if (CAdminLogin().DoModal() == plat::IDOK && AdminWrite("ViewMode", "0")) {
            // Also when the password file went missing and the login let the
            // entry pass without a check: the panel now is in Full control.
            frame->ViewOnlyFlag() = 0;
            reopen = true;
        }
        frame->ViewModeExitFlag() = 0;
    } else if (AdminStoredPassword().empty()) {
        AdminWarning("Set a password.");
    } else if (AdminWrite("ViewMode", "1")) {
        frame->ViewOnlyFlag() = 1;
        reopen = true;
    }
    frame->BusyFlag(CMainFrame::kBusyViewOnly) = 0;
    if (reopen) AdminReopenPanel(frame);
}
