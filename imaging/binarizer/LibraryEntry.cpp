// binarizer's entry point: the library keeps no state of its own; its
// allocator binding is made by the tracked allocator's static object. It
// wants no thread attach or detach notifications.
#include "platform/base/Types.h"
#include "platform/module/Module.h"

extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason,
                                                                      void*) {
    if (reason == plat::DLL_PROCESS_ATTACH) plat::DisableThreadLibraryCalls(module);
    return plat::TRUE;
}
