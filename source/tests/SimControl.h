// A command to the simulated scanner of the scanctl test tree ("jam",
// "empty", "reset", ...): its result, -1 when the simulator cannot be reached.
#pragma once

#include "platform/module/Module.h"

#include <string>

namespace stacktest {

inline int SimControl(const char* command) {
    plat::HMODULE sim = plat::LoadLibraryA((std::string(TWSOURCE_TEST_DIR) + "/../../platform/simscanner.so").c_str());
    if (!sim) return -1;
    auto control = reinterpret_cast<int (*)(int, const char*)>(plat::GetProcAddress(sim, "SimScannerControl"));
    const int rc = control ? control(0, command) : -1;
    plat::FreeLibrary(sim);
    return rc;
}

}  // namespace stacktest
