// The relay program: one copy per state root, the hidden window and the loop
// that runs the timer, the about box and the quit request on the main thread.
#include "tools/eventrelay/EventRelay.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace eventrelay {

namespace {

// Dialog 100: the about box.
class CAboutDlg : public QDialog {
public:
    CAboutDlg() {
        setWindowTitle("About This Software");
        setObjectName("100");
        auto* icon = new QLabel(this);
        icon->setObjectName("128");
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
        auto* version = new QLabel("Event Version 1.0", this);
        auto* second = new QLabel("Copyright (C) Korvane", this);
        auto* ok = new QPushButton("OK", this);
        ok->setObjectName("1");
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        auto* texts = new QVBoxLayout;
        texts->addWidget(version);
        texts->addWidget(second);
        auto* row = new QHBoxLayout;
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addLayout(texts, 1);
        row->addWidget(ok, 0, Qt::AlignTop);
        setLayout(row);
    }
};

class RelayHost : public CEventDlg::Host {
public:
    void RequestQuit() override {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }
    void ShowAbout() override {
        // Only a program with a window platform can show it.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                CAboutDlg about;
                about.exec();
            },
            Qt::QueuedConnection);
    }
    void ShowMessage(const char* text) override { plat::MessageBoxA(nullptr, text, "eventrelay", plat::MB_OK); }
};

}  // namespace

std::unique_ptr<CEventDlg::Host> MakeRelayHost() { return std::make_unique<RelayHost>(); }

int RunEventRelay(int argc, char** argv) {
    CEventApp app;
    return app.InitInstance(argc, argv);
}

int CEventApp::InitInstance(int argc, char** argv) {
    commandLine.ParseCommandLine(argc, argv);
    plat::HANDLE mutex = plat::CreateMutex(nullptr, plat::FALSE, kSingleInstanceMutex);
    if (!mutex) return 0;
    if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        plat::CloseHandle(mutex);
        return 0;
    }
    // The relay runs hidden, also where no window can be shown; the about
    // box then stays away and message boxes go to the ui log.
    std::unique_ptr<QCoreApplication> app;
    if (plat::WindowPlatformAvailable())
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    {
        const std::unique_ptr<CEventDlg::Host> host = MakeRelayHost();
        CEventDlg dialog(commandLine.notificationMask, plat::ProgramFolder());
        dialog.SetHost(host.get());
        if (dialog.Create()) {
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&dialog] { dialog.OnTimer(); });
            if (dialog.TimerRunning()) timer.start(static_cast<int>(kTimerPeriodMs));
            if (!dialog.Destroyed()) app->exec();
            timer.stop();
            dialog.SetHost(nullptr);
        }
    }
    app.reset();
    plat::CloseHandle(mutex);
    return 0;
}

}  // namespace eventrelay
