// devinfoc: writes the scanner's device information report and a copy of the
// driver's hardware-error log.
#include "tools/devinfoc/DevinfocApp.h"

#include "platform/module/VersionInfo.h"

#include <string>
#include <vector>

KORVANE_MODULE_VERSION("1.8.0.0");

int main(int argc, char** argv) { return devinfoc::RunDevinfoc(std::vector<std::string>(argv + 1, argv + argc)); }
