// A screenshot of a window for a person to look at: when the tests run
// under Xvfb (xvfb-run sets DISPLAY and the platform is not offscreen) and
// KORVANE_SCREENSHOT_DIR names a folder, the window is saved there as
// <name>.png. Anywhere else nothing happens.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <string>

namespace plat::test {

inline void SaveWindowScreenshot(QWidget& window, const std::string& name) {
    const char* folder = std::getenv("KORVANE_SCREENSHOT_DIR");
    const char* display = std::getenv("DISPLAY");
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!folder || !*folder || !display || !*display || (platform && std::string(platform) == "offscreen")) return;
    window.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

}  // namespace plat::test
