// The administrator login: the current-password dialog, the new-password
// dialog and the two menu commands that use them.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

// Dialog 229: the current password.
class CAdminLogin : public QDialog {
public:
    CAdminLogin();
    int DoModal();
    void OnOK();
    QLineEdit* Edit() const { return m_edit; }
    std::string m_strPassword;

private:
    QLineEdit* m_edit = nullptr;
};

// Dialog 230: a new password and its confirmation; both empty removes it.
class CAdminLogin2 : public QDialog {
public:
    CAdminLogin2();
    int DoModal();
    void OnOK();
    QLineEdit* NewEdit() const { return m_new; }
    QLineEdit* ConfirmEdit() const { return m_confirm; }
    std::string m_strNew;
    std::string m_strConfirm;

private:
    void Retry();
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
};

// The recovery passwords of the installation: keys "RECOVERY_PASSWORD1" to
// "RECOVERY_PASSWORD3" of section "ENV" of panelappEnv.ini, each in the
// stored (digest) form; none is built in.
bool MatchesRecoveryPassword(const std::string& entered);
