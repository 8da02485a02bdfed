// The application object of the widget tests: offscreen unless a display
// was chosen.
#pragma once

#include <QApplication>

#include <cstdlib>

// The font library keeps its configuration for the life of the process.
extern "C" __attribute__((visibility("default"), used)) inline const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "scanassist_tests";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}
