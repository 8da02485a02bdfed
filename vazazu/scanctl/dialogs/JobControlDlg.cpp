// The batch-detection dialog.
#include "vazazu/scanctl/dialogs/JobControlDlg.h"

#include "vazazu/scanctl/dialogs/DialogControls.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

CJobControlDlg::CJobControlDlg(void* parent, bool clearing) : parent_(parent), clearing_(clearing) {}

int CJobControlDlg::DoModal() {
    result = 0;
    if (!plat::PrepareWidgetThread()) {
        result = kCtlJobCancel;
        return plat::IDCANCEL;
    }
    QDialog dialog(static_cast<QWidget*>(parent_));
    dialog.setObjectName(QStringLiteral("dlg133"));
    dialog.setWindowTitle(QStringLiteral("Batch Detection"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Detect JobSeparation Sheet."), &dialog));
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto button = [&](int id, const char* text, DWORD value, int end) {
        QPushButton* b = AddPushButton(&dialog, buttons, id, text);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, &dialog, [this, &dialog, value, end] {
            result = value;
            dialog.done(end);
        });
        return b;
    };
    QPushButton* clear = button(kCtlJobClear, "C&lear", kCtlJobClear, plat::IDOK);
    QPushButton* ignore = button(kCtlJobIgnore, "&Ignore", kCtlJobIgnore, plat::IDOK);
    button(kCtlJobCancel, "Cancel", kCtlJobCancel, plat::IDCANCEL);
    QPushButton* chosen = clearing_ ? clear : ignore;
    chosen->setDefault(true);
    QTimer::singleShot(0, chosen, [chosen] { chosen->setFocus(); });
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [this] {
        if (result == 0) result = kCtlJobCancel;
    });
    window_ = &dialog;
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    const int end = dialog.exec();
    window_ = nullptr;
    return end == plat::IDOK ? plat::IDOK : plat::IDCANCEL;
}
