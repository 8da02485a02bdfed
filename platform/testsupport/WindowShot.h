// Screenshots of windows for a person to look at. A test calls
// TakeWindowShot on a window it built; the picture is written only when the
// test runs on a real display server with KORVANE_SCREENSHOT_DIR set (the
// korvane_screenshot_test CMake helper runs a test program under xvfb-run
// that way when xvfb-run is installed). Everywhere else it does nothing.
#pragma once

#include <string>

class QWidget;

namespace plat::test {

// Writes <KORVANE_SCREENSHOT_DIR>/<name>.png of the widget; true when written.
bool TakeWindowShot(QWidget* window, const std::string& name);

// Writes <KORVANE_SCREENSHOT_DIR>/<name>.png of an area of the screen, for
// windows of another process (width or height 0: the whole screen); true
// when written. The same conditions as above.
bool TakeScreenShot(int x, int y, int width, int height, const std::string& name);

}  // namespace plat::test
