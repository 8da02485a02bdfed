// orientocr's entry point: the process attach binds the thread library and
// the cutter and makes the engine's thread key and locks; the detach undoes
// it. Thread notifications are not wanted.
#include "ocr/base/Lifecycle.h"

#include "platform/base/Types.h"

extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason,
                                                                      void*) {
    if (reason == plat::DLL_PROCESS_ATTACH) {
        plat::DisableThreadLibraryCalls(module);
        return engine_attach(module) ? plat::TRUE : plat::FALSE;
    }
    if (reason == plat::DLL_PROCESS_DETACH) engine_detach();
    return plat::TRUE;
}
