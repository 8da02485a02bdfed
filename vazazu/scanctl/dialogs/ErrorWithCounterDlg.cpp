// The error box with the imprinter counter, a Qt dialog.
#include "vazazu/scanctl/dialogs/ErrorWithCounterDlg.h"

#include "vazazu/scanctl/dialogs/Dialogs.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"
#include "platform/window/Window.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Runs a modal Qt box that behaves like a message box and can also take a counter value. DoModal
// builds the widgets, lets RETRY check the typed number and store it in Impl, and returns the
// button; the caller then reads the number through CounterValue. Alongside the dialog it keeps a
// command window through which other threads press the buttons, and those presses run the same
// click handlers as the mouse. Dialog, widgets and handlers exist only during DoModal, while Impl
// outlives it.
QStyle::StandardPixmap PixmapOf(int icon) {
    switch (icon) {
    case IDI_QUESTION: return QStyle::SP_MessageBoxQuestion;
    case IDI_WARNING: return QStyle::SP_MessageBoxWarning;
    case IDI_INFORMATION: return QStyle::SP_MessageBoxInformation;
    // IDI_HAND, its alias IDI_ERROR and unknown values all get the critical icon.
    default: return QStyle::SP_MessageBoxCritical;
    }
}

// Characters of the largest value: floor(log10(maximum)) + 1.
int DigitsOf(DWORD maximum) { return static_cast<int>(std::floor(std::log10(static_cast<double>(maximum)))) + 1; }

}  // namespace

// Filled by position in the constructor, so the order of the fields must follow the order of its
// initializer. dialog points to a local of DoModal and is null outside its exec call.
struct CErrorWithCounterDlg::Impl {
    void* parent;
    std::string text;
    int icon;
    bool counterEnabled;
    DWORD maximum;
    DWORD value;
    QDialog* dialog = nullptr;
};

CErrorWithCounterDlg::CErrorWithCounterDlg(void* parent, const std::string& text, int systemIcon, bool counterEnabled,
                                           DWORD counterMaximum, DWORD counterValue)
    : impl_(new Impl{parent, text, systemIcon, counterEnabled, counterMaximum, counterValue}) {}

// Defined here because unique_ptr needs the complete Impl to delete it; the header only declares
// that type.
CErrorWithCounterDlg::~CErrorWithCounterDlg() = default;

// After CANCEL this is still the value given to the constructor, since only an accepted RETRY
// writes it.
DWORD CErrorWithCounterDlg::CounterValue() const { return impl_->value; }
QDialog* CErrorWithCounterDlg::Window() const { return impl_->dialog; }

int CErrorWithCounterDlg::DoModal() {
    if (!plat::PrepareWidgetThread()) return kCtlCounterCancel;
    QDialog dialog(static_cast<QWidget*>(nullptr));
    dialog.setObjectName("dlg828");
    dialog.setWindowTitle(QString::fromStdString(LoadDsString(6200)));
    auto* icon = new QLabel(&dialog);
    icon->setObjectName("ctl1338");
    icon->setPixmap(dialog.style()->standardIcon(PixmapOf(impl_->icon)).pixmap(32, 32));
    // The message is decoded in the local 8-bit encoding, whereas the string-table texts are taken
    // as UTF-8.
    auto* text = new QPlainTextEdit(QString::fromLocal8Bit(impl_->text.c_str()), &dialog);
    text->setObjectName("ctl1337");
    text->setReadOnly(true);
    auto* label = new QLabel(QString::fromStdString(LoadDsString(kCtlCounterLabel)), &dialog);
    label->setObjectName("ctl1335");
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName("ctl1336");
    // The pattern also accepts an empty field, so the RETRY handler has to deal with one.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    auto* retry = new QPushButton("&RETRY", &dialog);
    retry->setObjectName("ctl4");
    retry->setDefault(true);
    auto* cancel = new QPushButton("CANCEL", &dialog);
    cancel->setObjectName("ctl2");

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    auto* counter = new QHBoxLayout;
    counter->addWidget(label);
    counter->addWidget(edit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(retry);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(top);
    layout->addLayout(counter);
    layout->addLayout(buttons);

    // A maximum of 0 must not reach DigitsOf, because its logarithm is not finite.
    const bool counterShown = impl_->counterEnabled && impl_->maximum != 0;
    if (counterShown) {
        // A maximum of 5000 allows 4 characters, so 9999 can still be typed; the handler's range
        // check is needed as well.
        edit->setMaxLength(DigitsOf(impl_->maximum));
        edit->setText(QString::number(static_cast<int>(impl_->value)));
    } else {
        label->hide();
        edit->hide();
    }
    QObject::connect(retry, &QPushButton::clicked, &dialog, [&] {
        // A counter enabled with a maximum of 0 has no field to read.
        if (counterShown) {
            bool ok = false;
            const qulonglong v = edit->text().toULongLong(&ok);
            // An empty field fails the conversion. Here and in the range check below, the handler
            // returns without done(), so the dialog stays open for a correction.
            if (!ok) {
                ShowErrorMessageBox(4001, kOwnerWindowOfSource);
                edit->setFocus();
                return;
            }
            if (v > impl_->maximum) {
                ShowErrorMessageBox(4002, kOwnerWindowOfSource);
                edit->setFocus();
                return;
            }
            impl_->value = static_cast<DWORD>(v);
        }
        dialog.done(kCtlCounterRetry);
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kCtlCounterCancel); });
    // Like a message box, the box is a window that other threads find by its
    // caption and press a button of by posting WM_COMMAND with its id (the
    // scanner's button answers it so).
    plat::HWND window = plat::CreateCommandWindow(plat::kMessageBoxClass, dialog.windowTitle().toUtf8().constData(),
                                                  [&dialog, retry, cancel](WORD id) {
                                                      // Widgets may be touched only on their own thread,
                                                      // so the press is queued to the dialog's event loop
                                                      // instead of being carried out in the callback.
                                                      QMetaObject::invokeMethod(
                                                          &dialog,
                                                          [&dialog, retry, cancel, id] {
                                                              // A queued press may arrive before the dialog is
                                                              // shown or after it has been answered; it is then
                                                              // dropped.
                                                              if (!dialog.isVisible()) return;
                                                              // click() takes the normal path, so a posted RETRY
                                                              // with a bad counter value is refused too. Ids other
                                                              // than these two do nothing.
                                                              if (id == kCtlCounterRetry) retry->click();
                                                              if (id == kCtlCounterCancel) cancel->click();
                                                          },
                                                          Qt::QueuedConnection);
                                                  });
    impl_->dialog = &dialog;
    const int result = dialog.exec();
    impl_->dialog = nullptr;
    // The callback refers to the dialog and its buttons, so the command window goes before they
    // are destroyed at the end of this function.
    if (window) plat::DestroyWindow(window);
    // Esc and the window's close count as CANCEL.
    return result == kCtlCounterRetry ? kCtlCounterRetry : kCtlCounterCancel;
}
