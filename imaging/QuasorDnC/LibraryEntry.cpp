// The filter's entry point: the sine and cosine table is freed when the
// library leaves the process.
#include "imaging/QuasorDnC/DnC.h"

#include "platform/base/Types.h"
#include "platform/module/Module.h"

extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE, plat::DWORD reason, void*) {
    if (reason == plat::DLL_PROCESS_DETACH) dnc::FreeSinCosTable();
    return plat::TRUE;
}
