// gammaedit: builds, edits and saves the gamma patterns (".gma") that the
// scanner drivers use as custom gamma.
#include "tools/gammaedit/GammaEditor.h"

#include "platform/base/Paths.h"
#include "platform/module/VersionInfo.h"

#include <string>

KORVANE_MODULE_VERSION("2.0.9.0");

int main(int argc, char** argv) {
    // The whole command line is the path of a pattern to open.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    return gammaedit::RunGammaEdit(plat::ProgramFolder(), commandLine);
}
