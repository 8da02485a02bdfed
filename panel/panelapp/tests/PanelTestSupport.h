// Shared set-up of the panel's tests: an offscreen application, the ASPI
// layer in the process, simulated devices by product name, and a program
// folder of the test's own.
#pragma once

#include "panel/devaccess/DevAccess.h"
#include "panel/panelapp/AppState.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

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
