// The password dialog of the profile tools: asks for the password of the
// profile operations ("Config/SettingFileString" of the settings GUI) and is
// accepted only when it was entered exactly.
#pragma once

#include "companions/profiletools/ProfileTool.h"
#include "companions/profiletools/ToolWidgets.h"

#include <QDialog>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace profiletools {

// The dialog's widgets, by their object names.
struct PasswordDialogForm {
    QVBoxLayout* verticalLayout;
    QFrame* ConfirmationDialogFrame;
    QVBoxLayout* verticalLayout_2;
    QLabel* PasswordDescriptionLabel;
    QFrame* frame_2;
    QGridLayout* gridLayout;
    QLabel* PasswordLabel;
    QLineEdit* PasswordEdit;
    QFrame* frame;
    QHBoxLayout* horizontalLayout;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class PasswordDialog : public QDialog, public QWidgetPatch {
    Q_OBJECT
public:
    PasswordDialog(QWidget* parent, ToolKind kind);

    const PasswordDialogForm& Form() const { return m_Form; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_OKButton_clicked();
    void on_CancelButton_clicked();

private:
    // The "password is incorrect" box; the field is emptied and focused.
    void Refuse();

    PasswordDialogForm m_Form;
    ToolKind m_Kind;
};

}  // namespace profiletools
