// Helpers of the dialog tests: the application object, offscreen unless a
// display was chosen, and clicks.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>

// The font library keeps its configuration for the life of the process.
extern "C" __attribute__((visibility("default"), used)) inline const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "luttool_tests";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// A left click at a point of the widget, delivered to it directly.
inline void ClickAt(QWidget* widget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}
