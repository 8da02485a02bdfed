// Shared set-up of the panel's tests: an offscreen application, the ASPI
// layer in the process, simulated devices by product name, and a program
// folder of the test's own.
#pragma once

#include "panel/devaccess/AspiCtrl.h"
#include "panel/devaccess/DevAccess.h"
#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/XqpDialog.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

// The next file dialog named `objectName` answers with `path` ("" cancels
// it), once it is up. The dialog refuses a file its folder model has not
// listed yet, so the path is typed in as well and the answer given again at
// each tick until that one dialog closes; after ten seconds it is cancelled,
// so that a test fails rather than waits for ever.
inline void AnswerNamedFileDialog(const char* objectName, const std::string& path, int intervalMs) {
    struct Answer {
        QPointer<QFileDialog> dialog;
        bool seen = false;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    };
    auto* timer = new QTimer;
    auto state = std::make_shared<Answer>();
    const std::string name = objectName;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path, state, name] {
        const auto waited = std::chrono::steady_clock::now() - state->start;
        if (!state->seen) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w);
                    d && d->objectName() == QString::fromStdString(name) && d->isVisible()) {
                    state->dialog = d;
                    state->seen = true;
                }
            if (!state->seen) {
                if (waited > std::chrono::seconds(60)) timer->deleteLater();
                return;
            }
        }
        QFileDialog* d = state->dialog;
        if (!d || !d->isVisible()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (waited > std::chrono::seconds(10) || path.empty()) {
            d->reject();
            return;
        }
        d->selectFile(QString::fromStdString(path));
        if (auto* edit = d->findChild<QLineEdit*>("fileNameEdit")) edit->setText(QString::fromStdString(path));
        QMetaObject::invokeMethod(d, "accept");
    });
    timer->start(intervalMs);
}

inline void EnsurePanelApplication() {
    static int argc = 1;
    static char name[] = "panelapp_tests";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsurePanelApplication();
        // Sanitizer builds hide the caller from dlopen's search: the layer is
        // put into the process by path, as the program beside it finds it.
        static plat::HMODULE aspi = plat::LoadLibraryA(KORVANE_WNASPI32_PATH);
        ASSERT_NE(aspi, nullptr);
        // The simulated scanner needs no settle after a data-in command.
        devaccess::CAspiCtrl::SetDataInSettleMs(0);
        rztwc_Close(0);
        plat::ClearShownMessageBoxes();
        programFolder = plat::test::MakeTempDir("prog");
        ProgramModulePath() = plat::JoinPath(programFolder, "panelapp");
    }
    void TearDown() override { rztwc_Close(0); }

    // Lists the simulated devices by product name.
    static void Devices(std::initializer_list<const char*> products, const std::string& extra = "") {
        std::string ini = "[Devices]\nCount=" + std::to_string(products.size()) + "\n";
        int i = 0;
        for (const char* p : products) ini += "[Device" + std::to_string(i++) + "]\nProduct=" + p + "\n" + extra;
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
    }

    std::string programFolder;
};

// A panel test of the Device Setting pages: the setting image and its
// change flag start empty, and Current selects a scanner in a new frame.
class DevSetPanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        std::memset(DevSetImage::Data(), 0, kDevSetImageSize);
        DevSetImageLength = 0;
        TheDevSetCtrl().ModFlag().m_observers.clear();
        TheDevSetCtrl().SetModified(0);
        FirmwareRevisionShort().clear();
    }
    void TearDown() override {
        dialog.reset();
        frame.reset();
        TheDevSetCtrl().ModFlag().m_observers.clear();
        PanelTest::TearDown();
    }
    void Current(const char* product, const std::string& extra = "") {
        dialog.reset();
        frame.reset();
        rztwc_Close(0);
        Devices({product}, extra);
        frame = std::make_unique<CMainFrame>(false, false);
        ASSERT_EQ(frame->SelectFirstOpenable(), 1) << product;
    }

    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CXqpDialog> dialog;
};
