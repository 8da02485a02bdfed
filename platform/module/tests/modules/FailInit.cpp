// Test module whose DllMain refuses the process attach.
#include "platform/module/Module.h"

#include <cstdlib>
#include <string>

// Appends a letter for each call to KORVANE_FI_EVENTS, which outlives the module, and returns
// FALSE on attach only, so that the load is refused.
extern "C" __attribute__((visibility("default"))) BOOL DllMain(plat::HMODULE, DWORD reason, void*) {
    const char* old = std::getenv("KORVANE_FI_EVENTS");
    std::string events = old ? old : "";
    events += reason == plat::DLL_PROCESS_ATTACH ? "A" : reason == plat::DLL_PROCESS_DETACH ? "D" : "?";
    setenv("KORVANE_FI_EVENTS", events.c_str(), 1);
    return reason == plat::DLL_PROCESS_ATTACH ? plat::FALSE : plat::TRUE;
}
