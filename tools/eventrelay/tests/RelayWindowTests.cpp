// The relay's one window a person sees: the about box that the system
// menu's about command opens, with the program's own host (offscreen, and
// under Xvfb a screenshot for a person to look at).
#include "tools/eventrelay/EventRelay.h"

#include "platform/base/Time.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/Widgets.h"
#include "platform/window/Window.h"
#include "setup/InstallState/InstallationState.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace eventrelay {
namespace {

TEST(RelayWindow, ScreenshotAboutBox) {
    if (!std::getenv("KORVANE_SCREENSHOT_DIR")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_TRUE(plat::PrepareWidgetThread());
    ASSERT_EQ(kvrsetup::ApplyInstallationState(), 0u);
    const std::unique_ptr<CEventDlg::Host> host = MakeRelayHost();
    CEventDlg relay(kDefaultNotificationMask, plat::test::MakeTempDir("relay"));
    relay.SetHost(host.get());
    ASSERT_TRUE(relay.Create());
    QString title, texts;
    bool shot = false;
    // The box runs modally once the command is handled: looked for while it is up.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* about = QApplication::activeModalWidget();
        if (!about || shot) return;
        title = about->windowTitle();
        for (QLabel* label : about->findChildren<QLabel*>()) texts += label->text() + "|";
        EXPECT_EQ(about->objectName(), "100");
        EXPECT_NE(about->findChild<QPushButton*>("1"), nullptr);
        plat::test::TakeWindowShot(about, "eventrelay_about");
        shot = true;
        about->close();
    });
    look.start(10);
    ASSERT_TRUE(plat::SendMessageTimeout(relay.Window(), plat::WM_SYSCOMMAND, kAboutCommand, 0, 5000, nullptr));
    const uint64_t until = plat::GetTickCount64() + 20000;
    while (!shot && plat::GetTickCount64() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    look.stop();
    EXPECT_TRUE(shot);
    EXPECT_EQ(title.toStdString(), "About This Software");
    EXPECT_EQ(texts.toStdString(), "|Event Version 1.0|Copyright (C) Korvane|");
    relay.SetHost(nullptr);
}

}  // namespace
}  // namespace eventrelay
