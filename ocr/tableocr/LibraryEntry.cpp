// tableocr, the table-extraction library, in the OCR engine's folder where
// the engine binds its exports by name at start-up. Its entry only turns off
// the thread notifications; the only per-thread state is the table step's
// kept work blocks, freed at thread exit.
#include "platform/base/Types.h"
#include "platform/module/Module.h"

extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason,
                                                                      void*) {
    if (reason == plat::DLL_PROCESS_ATTACH) plat::DisableThreadLibraryCalls(module);
    return plat::TRUE;
}
