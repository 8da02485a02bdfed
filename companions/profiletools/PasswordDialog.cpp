/*
 * Builds a modal password prompt and decides whether the caller may go on. The constructor has the
 * form create its widgets, then connects the two buttons to their slots through the widgets'
 * object names, so the form must be set up first. Pressing OK takes the typed text through a blank
 * check, a read of the stored value and a comparison. A match closes the dialog as accepted; a
 * blank entry, a read error or a mismatch shows a warning and leaves it open for another try.
 */
#include "companions/profiletools/PasswordDialog.h"

#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/ToolSettings.h"
#include "gui/twsourcegui/helpers/PasswordHash.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace profiletools {

// Fills the form's pointers, which hold nothing usable before this call. Each widget gets a Qt
// parent below the dialog, so the dialog's destruction frees them and the form must not delete
// them.
void PasswordDialogForm::setupUi(QDialog* dialog) {
    dialog->setObjectName("PasswordDialog");
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFixedSize(360, 158);
    dialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont font;
    font.setFamilies({QStringLiteral("メイリオ")});
    dialog->setFont(font);
    dialog->setModal(true);

    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName("verticalLayout");
    ConfirmationDialogFrame = new QFrame(dialog);
    ConfirmationDialogFrame->setObjectName("ConfirmationDialogFrame");
    ConfirmationDialogFrame->setMinimumSize(340, 140);
    ConfirmationDialogFrame->setMaximumSize(510, 210);
    ConfirmationDialogFrame->setFrameShape(QFrame::StyledPanel);
    ConfirmationDialogFrame->setFrameShadow(QFrame::Raised);
    verticalLayout_2 = new QVBoxLayout(ConfirmationDialogFrame);
    verticalLayout_2->setObjectName("verticalLayout_2");
    verticalLayout_2->setSpacing(0);

    PasswordDescriptionLabel = new QLabel(ConfirmationDialogFrame);
    PasswordDescriptionLabel->setObjectName("PasswordDescriptionLabel");
    verticalLayout_2->addWidget(PasswordDescriptionLabel);

    frame_2 = new QFrame(ConfirmationDialogFrame);
    frame_2->setObjectName("frame_2");
    frame_2->setFrameShape(QFrame::NoFrame);
    gridLayout = new QGridLayout(frame_2);
    gridLayout->setObjectName("gridLayout");
    PasswordLabel = new QLabel(frame_2);
    PasswordLabel->setObjectName("PasswordLabel");
    PasswordLabel->setMinimumSize(130, 24);
    PasswordLabel->setMaximumSize(195, 36);
    PasswordLabel->setStyleSheet(QStringLiteral("padding-left: 12px;"));
    PasswordLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout->addWidget(PasswordLabel, 0, 0);
    PasswordEdit = new QLineEdit(frame_2);
    PasswordEdit->setObjectName("PasswordEdit");
    PasswordEdit->setMinimumSize(200, 24);
    PasswordEdit->setMaximumSize(300, 36);
    // Typed or pasted text beyond 128 characters is cut off by the field, so the OK handler never
    // sees more.
    PasswordEdit->setMaxLength(128);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    gridLayout->addWidget(PasswordEdit, 0, 1);
    verticalLayout_2->addWidget(frame_2);

    frame = new QFrame(ConfirmationDialogFrame);
    frame->setObjectName("frame");
    frame->setMinimumHeight(36);
    frame->setMaximumHeight(54);
    frame->setFrameShape(QFrame::NoFrame);
    horizontalLayout = new QHBoxLayout(frame);
    horizontalLayout->setObjectName("horizontalLayout");
    horizontalLayout->setSpacing(7);
    // The expanding spacer takes the spare width of the row and so pushes both buttons to the
    // right edge.
    horizontalLayout->addItem(new QSpacerItem(131, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Looping over the addresses of the members lets one body create both buttons; the list order
    // is their order from left to right.
    for (QPushButton** button : {&OKButton, &CancelButton}) {
        *button = new QPushButton(frame);
        (*button)->setMinimumSize(80, 24);
        (*button)->setMaximumSize(120, 36);
        horizontalLayout->addWidget(*button);
    }
    OKButton->setObjectName("OKButton");
    // As the default button, OK also answers Enter pressed in the password field.
    OKButton->setDefault(true);
    CancelButton->setObjectName("CancelButton");
    verticalLayout_2->addWidget(frame);
    verticalLayout->addWidget(ConfirmationDialogFrame);

    QWidget::setTabOrder(PasswordEdit, OKButton);
    QWidget::setTabOrder(OKButton, CancelButton);
    // Comes last because it writes to labels and buttons that must already exist.
    retranslateUi(dialog);
}

// Sets texts only, so it can run again after a language change without rebuilding the widgets.
void PasswordDialogForm::retranslateUi(QDialog* dialog) {
    auto tr = [](const char* text) { return QCoreApplication::translate("PasswordDialog", text); };
    dialog->setWindowTitle(tr("Password"));
    PasswordDescriptionLabel->setText(tr("Please enter a password."));
    PasswordLabel->setText(tr("Password:"));
    PasswordLabel->setAccessibleName(tr("Password:"));
    OKButton->setText(tr("OK"));
    OKButton->setAccessibleName(tr("OK"));
    CancelButton->setText(tr("Cancel"));
    CancelButton->setAccessibleName(tr("Cancel"));
}

PasswordDialog::PasswordDialog(QWidget* parent, ToolKind kind)
    : QDialog(parent), QWidgetPatch(parent, this), m_Kind(kind) {
    m_Form.setupUi(this);
    setWindowIcon(QIcon(ToolIconPath(kind)));
    // The call replaces the whole set of flags. With CustomizeWindowHint the default title bar
    // hints are off, so just the title and the close button named here are requested.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                   Qt::WindowCloseButtonHint);
    // Matches slots of the form on_<object name>_<signal> with child widgets: "OKButton" leads to
    // on_OKButton_clicked. Renaming one side alone still compiles but leaves the button without
    // effect.
    QMetaObject::connectSlotsByName(this);
}

void PasswordDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOverParent();
}

// Calls neither accept nor reject, so the dialog stays open for the next attempt.
void PasswordDialog::Refuse() {
    ShowWarningBox(this, TrText("Password"), TrText("The password is incorrect. Please enter a password again."),
                   QMessageBox::Ok, QMessageBox::Ok);
    m_Form.PasswordEdit->clear();
    m_Form.PasswordEdit->setFocus();
}

void PasswordDialog::on_OKButton_clicked() {
    const QString entered = m_Form.PasswordEdit->text();
    // Checked before the setting is read, so a blank entry is refused whatever is stored.
    if (IsBlankPassword(entered.toStdU16String())) {
        Refuse();
        return;
    }
    std::u16string stored;
    // A non-zero code means the stored value could not be read. It is mapped to a tool result
    // first, for example ERROR_ACCESS_DENIED to PTR_ACCESS_DENIED; the typed text stays in the
    // field, unlike after a refusal.
    if (const std::uint32_t e = ReadSettingFileString(stored)) {
        ShowWarningBox(this, TrText("Password"), ResultText(MapWin32Error(e), m_Kind), QMessageBox::Ok,
                       QMessageBox::Ok);
        return;
    }
    // Compared as typed, spaces and case included, against the stored digest.
    if (twsourcegui::StoredPasswordMatches(QString::fromStdU16String(stored), entered, SettingFileClearTextTrusted())) {
        accept();
        return;
    }
    Refuse();
}

// Ends with the same Rejected result that Esc gives in a QDialog.
void PasswordDialog::on_CancelButton_clicked() { reject(); }

}  // namespace profiletools
