// fwlogtool: collects firmware logs and device data from the connected
// scanners.
#include "tools/fwlogtool/FwlogtoolApp.h"

#include "platform/base/Paths.h"
#include "platform/module/VersionInfo.h"

#include "platform/ui/Widgets.h"

#include <QApplication>

#include <memory>

KORVANE_MODULE_VERSION("1.0.0.0");

int main(int argc, char** argv) {
    // Without a display a silent or tool-mode run still works; the boxes of
    // an interactive one then go to the terminal.
    std::unique_ptr<QApplication> app;
    if (plat::WindowPlatformAvailable()) app = std::make_unique<QApplication>(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    return fwlogtool::RunFwlogtool(plat::ThisModulePath(), args);
}
