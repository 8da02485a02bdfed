// The widget application of a GUI test program, made on first use:
// offscreen unless the run asks for a platform (the screenshot runs ask for
// the X display).
#pragma once

#include <QApplication>

namespace guitest {

inline void App() {
    static int argc = 1;
    static char name[] = "twsourcegui_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

}  // namespace guitest
