/*
 * Saves PNG pictures of a window or of the screen into the folder named by KORVANE_SCREENSHOT_DIR,
 * and returns false without drawing anything when that is unset or Qt does not run on X11 (xcb).
 */
#include "platform/testsupport/WindowShot.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace plat::test {

bool TakeWindowShot(QWidget* window, const std::string& name) {
    const char* dir = std::getenv("KORVANE_SCREENSHOT_DIR");
    if (!dir || !*dir || !window || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    window->show();
    // Lets the events queued by show() run, so the grab sees the window after them.
    QGuiApplication::processEvents();
    return window->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromStdString(name) +
                               QStringLiteral(".png"));
}

bool TakeScreenShot(int x, int y, int width, int height, const std::string& name) {
    const char* dir = std::getenv("KORVANE_SCREENSHOT_DIR");
    if (!dir || !*dir || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    QGuiApplication::processEvents();
    // A width or height of zero or less takes the whole screen, and x and y are then ignored.
    const QPixmap shot = width > 0 && height > 0 ? screen->grabWindow(0, x, y, width, height) : screen->grabWindow(0);
    return shot.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromStdString(name) +
                     QStringLiteral(".png"));
}

}  // namespace plat::test
