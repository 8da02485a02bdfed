// OnxHelper's entry point: attaching sets up the image primitives once.
#include "platform/base/GlobalMemory.h"
#include "platform/module/Module.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE, plat::DWORD reason, void*) {
    if (reason == plat::DLL_PROCESS_ATTACH) OnxipShareInit();
    return plat::TRUE;
}
