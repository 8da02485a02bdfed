// fwlogtool: collects firmware logs and device data from the connected
// scanners.
#include "tools/fwlogtool/FwlogtoolApp.h"

#include "platform/base/Paths.h"
#include "platform/module/VersionInfo.h"

#include <QApplication>

KORVANE_MODULE_VERSION("1.0.0.0");

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    return fwlogtool::RunFwlogtool(plat::ThisModulePath(), args);
}
