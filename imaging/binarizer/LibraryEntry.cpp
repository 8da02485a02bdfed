// binarizer's entry point: the library keeps no state of its own; its
// allocator binding is made by the tracked allocator's static object.
#include "platform/base/Types.h"
#include "platform/module/Module.h"

extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE, plat::DWORD, void*) {
    return plat::TRUE;
}
