/*
 * Answers screen measures from Qt's primary screen, read anew on each call, so a changed task bar
 * or resolution shows in the next answer.
 */
#include "platform/ui/SystemMetrics.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace plat {

int GetSystemMetrics(int index) {
    // The cast gives null both for no application object and for a plain QCoreApplication, which
    // has no screens.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    const QRect area = screen->availableGeometry();
    switch (index) {
    case SM_CXFULLSCREEN: return area.width();
    case SM_CYFULLSCREEN: return area.height();
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
        return qobject_cast<QApplication*>(QCoreApplication::instance())
                   ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarButtonSize)
                   : 0;
    default: return 0;
    }
}

bool GetWorkArea(int* left, int* top, int* right, int* bottom) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    // Right and bottom are exclusive: left 0 and width 1920 give 1920, where QRect::right() would
    // give 1919.
    const QRect area = screen->availableGeometry();
    *left = area.left();
    *top = area.top();
    *right = area.left() + area.width();
    *bottom = area.top() + area.height();
    return true;
}

}  // namespace plat
