// The simplified main dialog on Qt Widgets.
#include "vazazu/scanctl/dialogs/SimpleDlg.h"

#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/dialogs/DialogPlacement.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsPublishing.h"

#include "platform/ui/Widgets.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

// Shows a small window with a Scan and a Close button that stands in for the full settings dialog.
// CSimpleDlg is the single owner: Create makes this window hidden, Show, Hide and SetSetupOnly act
// on it, and Destroy deletes it, after which Create can make a new one. The buttons report to the
// application through the Notify functions, and the setupOnly flag decides which notification
// Close sends.
class CSimpleDlgImpl : public QDialog {
public:
    CSimpleDlgImpl() {
        setObjectName(QStringLiteral("CSimpleDlg"));
        setWindowTitle(QString::fromStdString(LoadDsString(6200)));
        auto* row = new QHBoxLayout(this);
        scan = new QPushButton(QStringLiteral("&Scan"), this);
        scan->setObjectName(QStringLiteral("ctl%1").arg(kSimpleCtlScan));
        close = new QPushButton(QStringLiteral("&Close"), this);
        close->setObjectName(QStringLiteral("ctl%1").arg(kSimpleCtlClose));
        row->addWidget(scan);
        row->addWidget(close);
        scan->setDefault(true);
        QObject::connect(scan, &QPushButton::clicked, this, [] { OnScan(); });
        QObject::connect(close, &QPushButton::clicked, this, [this] {
            if (setupOnly) NotifyCloseDSOk();
            else NotifyCloseDSRequest();
        });
    }

    // The read is prepared from the settings as they stand, as the full
    // dialog's Scan does (the settings are not edited here).
    static void OnScan() {
        // The settings are published and the read is prepared before the application is told that
        // a transfer is ready, since it may start one in response.
        PublishSettingsToCaps(0, 0, &WorkingParam);
        PrepareMultiImageRead();
        NotifyXferReady();
    }

    QPushButton* scan = nullptr;
    QPushButton* close = nullptr;
    bool setupOnly = false;
};

CSimpleDlg& CSimpleDlg::Instance() {
    static CSimpleDlg dialog;
    return dialog;
}

bool CSimpleDlg::Create() {
    // A second call keeps the existing window and its state.
    if (impl_) return true;
    if (!plat::PrepareWidgetThread()) return false;
    impl_ = new CSimpleDlgImpl;
    return true;
}

bool CSimpleDlg::Exists() const { return impl_ != nullptr; }
void* CSimpleDlg::Window() const { return impl_; }

void CSimpleDlg::Show() {
    if (!impl_) return;
    impl_->show();
    impl_->raise();
    shown_ = true;
}

void CSimpleDlg::Hide() {
    if (impl_) impl_->hide();
}

void CSimpleDlg::Destroy() {
    // shown_ outlives Hide, so a window hidden earlier still saves its place, while one that was
    // created but not shown leaves the remembered position alone. Saving needs the live window and
    // so comes before the delete.
    if (impl_ && shown_) {
        SourceOptionsBlock& o = SourceOptions();
        SaveDialogPosition(impl_, o.SmpDialogXPos, o.SmpDialogYPos);
    }
    if (impl_) impl_->hide();
    delete impl_;
    impl_ = nullptr;
    shown_ = false;
}

void CSimpleDlg::RestorePosition() {
    const SourceOptionsBlock& o = SourceOptions();
    RestoreDialogPosition(impl_, o.SmpDialogXPos, o.SmpDialogYPos);
}

void CSimpleDlg::SetSetupOnly(bool setupOnly) {
    if (!impl_) return;
    impl_->setupOnly = setupOnly;
    // The button is enabled again when a later use is not set-up only.
    impl_->scan->setEnabled(!setupOnly);
}

bool IsSimpleUiSelected() { return WorkingParam.SimpleUI != 0; }
