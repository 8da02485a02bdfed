// A stand-in for the outside uninstall library: its check counts its calls
// in a file of the state root.
#include "platform/base/Api.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" PLAT_API int CheckUninstallRegistry() {
    const char* root = std::getenv("KORVANE_ROOT");
    if (!root) return 0;
    if (std::FILE* f = std::fopen((std::string(root) + "/relicpurge.calls").c_str(), "a")) {
        std::fputs("check\n", f);
        std::fclose(f);
    }
    return 1;
}
