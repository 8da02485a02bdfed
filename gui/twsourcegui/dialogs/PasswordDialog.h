// The password dialog that guards switching windows (kind 1) and adding or
// deleting profiles (kind 2): it verifies the stored password of a kind,
// or takes a new one twice. The stored passwords are Config/DialogSwitchString
// and Config/SettingFileString of the all-users settings file, kept there as
// salted digests (helpers/PasswordHash.h); the dialog reads them when it is
// made and never writes the file: the configuration dialog saves what it
// holds.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/mainwindow/QWidgetPatch.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QT_UI;
class QLabel;
class QLineEdit;
class QPushButton;

// The password kinds: switching between the settings windows
// ("Config/DialogSwitchSetting") and saving or deleting profiles
// ("Config/SettingFileSetting").
inline constexpr int32_t kSwitchPassword = 1;
inline constexpr int32_t kProfilePassword = 2;
// The actions of a run.
inline constexpr int32_t kCreatePassword = 1;
inline constexpr int32_t kVerifyPassword = 2;

class TWSOURCEGUI_API PasswordDialog : public QDialog, public QWidgetPatch {
    Q_OBJECT
public:
    PasswordDialog(QT_UI* ui, QWidget* parent);
    ~PasswordDialog() override;

    // Runs the dialog modally for a kind and an action; true when it was
    // accepted: the right password was entered (verify) or a new one was
    // made (create). Cancel or closing the window gives false.
    bool Run(int32_t kind, int32_t action);

    // The pending passwords in their stored form, a salted digest (read
    // from the settings file at construction; a creation replaces them);
    // empty means none. Both always give true.
    bool GetDialogSwitchPassword(QString* out) const;
    bool GetSettingFilePassword(QString* out) const;
    bool HasDialogSwitchPassword() const { return !m_SwitchPassword.isEmpty(); }
    bool HasSettingFilePassword() const { return !m_ProfilePassword.isEmpty(); }
    void SetDialogSwitchPassword(const QString& text) { m_SwitchPassword = text; }
    void SetSettingFilePassword(const QString& text) { m_ProfilePassword = text; }
    void ClearDialogSwitchPassword() { m_SwitchPassword.clear(); }
    void ClearSettingFilePassword() { m_ProfilePassword.clear(); }
    // True when every character is an ASCII letter or digit (also for an
    // empty text).
    static bool IsValidPasswordText(const QString& text);

public slots:
    void on_OKButton_clicked();
    void on_CancelButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Centred over the owner when shown.
    void showEvent(QShowEvent* event) override;

private:
    void Warn(const QString& text, QLineEdit* focus);

    QT_UI* m_Ui;
    QString m_SwitchPassword, m_ProfilePassword;
    int32_t m_Kind = kProfilePassword;
    int32_t m_Action = kVerifyPassword;
    QLabel* m_Description;
    QLabel* m_PasswordLabel;
    QLineEdit* m_PasswordEdit;
    QLabel* m_ConfirmLabel;
    QLineEdit* m_ConfirmEdit;
};

// The password step of a command guarded by the kind's setting: when the
// setting asks for the password (1) and it was not entered yet, the dialog
// asks for it over parent and the GUI object remembers a right one for its
// life. True when the command may go on.
TWSOURCEGUI_API bool PasswordStep(QT_UI* ui, QWidget* parent, int32_t kind);
