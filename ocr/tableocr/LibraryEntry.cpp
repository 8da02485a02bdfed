// tableocr, the table-extraction library, in the OCR engine's folder where
// the engine binds it at start-up. It carries none of its table exports yet:
// a caller that looks one up finds it missing and reports the library as
// missing.
#include "platform/base/Types.h"
#include "platform/module/Module.h"

extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason,
                                                                      void*) {
    if (reason == plat::DLL_PROCESS_ATTACH) plat::DisableThreadLibraryCalls(module);
    return plat::TRUE;
}
