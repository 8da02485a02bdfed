// The widget application of a GUI test program, made offscreen on first use.
#pragma once

#include <QApplication>

namespace guitest {

inline void App() {
    static int argc = 1;
    static char name[] = "twsourcegui_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

}  // namespace guitest
