/*
 * Shows scan progress in a modal dialog while control stays with the caller, since Open returns
 * right after showing it. The Cancel button only raises a flag in the data source; hiding or
 * deleting the dialog is left to its owner.
 */
#include "gui/twsourcegui/dialogs/CancelDialog.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/dialogs/Ui_CancelDialog.h"

#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QPushButton>

namespace {
constexpr Qt::WindowFlags kFlags = Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
constexpr char kBusyAnimation[] = ":/AddHookMode/Resources/Vondra Icons/Animation Icon/32.gif";
}  // namespace

CancelDialog::CancelDialog(QT_UI* ui, QWidget* parent)
    : QDialog(parent), QWidgetPatch(parent, this), m_Ui(ui), m_Movie(nullptr), m_Form(new Ui_CancelDialog) {
    m_Form->setupUi(this);
    setWindowFlags(kFlags);
    if (m_Ui) setWindowTitle(m_Ui->GetMessageTitle());
    // The flags are passed again because QWidget::setParent with a parent alone resets them, which
    // would embed the dialog in its parent.
    setParent(parent, kFlags);
    m_Movie = new QMovie(QString::fromLatin1(kBusyAnimation));
}

CancelDialog::~CancelDialog() {
    delete m_Movie;
    delete m_Form;
}

void CancelDialog::Open(int32_t mode, bool showCancel) {
    setModal(true);
    if (mode == 0) {
        m_Form->label_Message->setText(tr("Now Scanning"));
        m_Form->label_PageNo->show();
    } else if (mode == 1) {
        m_Form->label_Message->setText(tr("Now Scanning"));
        m_Form->label_PageNo->hide();
    }
    m_Form->CancelButtonFrame->setVisible(showCancel);
    m_Form->label_PageNo->setText(QString());
    // The speed is a percentage, so the animation plays at half its normal rate.
    m_Movie->setSpeed(50);
    m_Form->BusyIconLabel->setMovie(m_Movie);
    m_Movie->start();
    show();
    activateWindow();
    repaint();
    // Fixed only after show, when the layout has settled the size for the visible parts.
    setFixedSize(size());
}

void CancelDialog::SetPageNo(int32_t page) { m_Form->label_PageNo->setText(tr("Page:") + QString::asprintf(" %d", page)); }

// QDialog sends Esc and close requests here, and its own version would hide the dialog.
void CancelDialog::reject() {}

void CancelDialog::on_CancelScanButton_clicked() {
    const SourceFunctions& s = twsourcegui::Source();
    if (m_Ui && s.setCancelFlg) s.setCancelFlg(m_Ui->GetDS(), true);
}

void CancelDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base handler, which may place the dialog itself, so this position wins.
    CenterOverParentWindow();
}
