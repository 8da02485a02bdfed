// A command to the simulated scanner of the scanctl test tree ("jam",
// "empty", "reset", ...): its result, -1 when the simulator cannot be reached.
#pragma once

#include "platform/module/Module.h"

#include <cstdint>
#include <string>

namespace stacktest {

inline int SimControl(const char* command) {
    plat::HMODULE sim = plat::LoadLibraryA(TWSOURCE_TEST_DIR "/../../platform/simscanner.so");
    if (!sim) return -1;
    auto control = reinterpret_cast<int (*)(int, const char*)>(plat::GetProcAddress(sim, "SimScannerControl"));
    const int rc = control ? control(0, command) : -1;
    plat::FreeLibrary(sim);
    return rc;
}

// The image READs this process has begun on the simulated scanner (0 when
// it cannot be reached); counted as each begins, before a slow device's delay.
inline uint32_t SimImageReadsBegun() {
    plat::HMODULE sim = plat::LoadLibraryA(TWSOURCE_TEST_DIR "/../../platform/simscanner.so");
    if (!sim) return 0;
    auto reads = reinterpret_cast<uint32_t (*)()>(plat::GetProcAddress(sim, "SimScannerImageReadsBegun"));
    const uint32_t n = reads ? reads() : 0;
    plat::FreeLibrary(sim);
    return n;
}

}  // namespace stacktest
