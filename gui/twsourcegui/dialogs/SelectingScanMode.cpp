/*
 * Asks one question and reduces each way of answering it to a number: the buttons, the keys, the
 * window's close box and the operation panel all go through Choose, which stores the number and
 * closes the dialog. Because Choose accepts even for cancel, the return value of exec doesn't tell
 * the answers apart; read GetResult after it.
 */
#include "gui/twsourcegui/dialogs/SelectingScanMode.h"

#include "gui/twsourcegui/dialogs/Ui_SelectingScanMode.h"
#include "gui/twsourcegui/widgets/StyleSheets.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

SelectingScanMode::SelectingScanMode(const QString& title, QWidget* parent)
    : QDialog(parent), QWidgetPatch(parent, this), m_Form(new Ui_SelectingScanMode), result(0) {
    m_Form->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    for (QPushButton* b : {m_Form->ScanButton, m_Form->AssistedScanButton, m_Form->CancelButton})
        b->setStyleSheet(StyleSheet(StyleSheetId::BottomButtonStyleSheet));
    SetWidgetToolTip(m_Form->ScanButton, QCoreApplication::translate("ToolTipText", "SIGScanButton"));
    SetWidgetToolTip(m_Form->AssistedScanButton,
                     QCoreApplication::translate("ToolTipText", "Scan and adjusts image quality page by page."));
    SetWidgetToolTip(m_Form->CancelButton,
                     QCoreApplication::translate("ToolTipText", "Close the window without scanning."));
    result = 0;
    setWindowTitle(title);
}

SelectingScanMode::~SelectingScanMode() { delete m_Form; }

void SelectingScanMode::SetParentWidget(QWidget* parent) {
    m_Reference = parent;
    // The flags are passed again because setParent with a parent alone would reset them and turn
    // the dialog into a plain child widget.
    setParent(parent, windowFlags());
}

void SelectingScanMode::SetMessage(const QString& text) { m_Form->MessageLabel->setText(text); }

void SelectingScanMode::Choose(int32_t choice) {
    result = choice;
    accept();
}

void SelectingScanMode::OperationPannelEvent(uint events) {
    // Mask 5 covers bits 0 and 2 and is tested first, so 3 (bits 0 and 1) means scan, while 2
    // alone means the assisted scan.
    if (events & 5u) Choose(0);
    else if (events & 2u) Choose(1);
    else Choose(0);
}

void SelectingScanMode::on_ScanButton_clicked() { Choose(0); }
void SelectingScanMode::on_AssistedScanButton_clicked() { Choose(1); }
void SelectingScanMode::on_CancelButton_clicked() { Choose(2); }

// The base class isn't called: its Escape handling would reject the dialog and leave result at 0,
// which reads as scan.
void SelectingScanMode::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        Choose(2);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        Choose(0);
        break;
    default:
        break;
    }
}

// Closing the window must count as cancel, so 2 is stored here instead of leaving the initial 0.
void SelectingScanMode::closeEvent(QCloseEvent*) { Choose(2); }

void SelectingScanMode::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Comes after the base call, which may place the dialog itself.
    CenterOverParentWindow();
}
