/*
 * Binds the cropping library's entry points by name for the tests: the first call of Library()
 * loads the module, and later calls return the same table.
 */
#include "imaging/Tz4Crppr/tests/Tz4CrpprLoader.h"

#include "platform/module/Module.h"

namespace tz4_test {

namespace {

template <typename T>
T Entry(plat::HMODULE module, const char* name) {
    return reinterpret_cast<T>(plat::GetProcAddress(module, name));
}

Tz4Library Load() {
    Tz4Library lib;
    plat::HMODULE module = plat::LoadLibraryExA(TZ4CRPPR_TEST_LIBRARY, nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    // All six pointers stay null here, so an entry has to be tested before it is called.
    if (!module) return lib;
    lib.getCroppedImg = Entry<PFN_Tz4GetCroppedImg>(module, "Tz4GetCroppedImg");
    lib.getDocPos = Entry<PFN_Tz4GetDocPos>(module, "Tz4GetDocPos");
    lib.cropping = Entry<PFN_Tz4Cropping>(module, "Tz4Cropping");
    lib.freeCroppedImg = Entry<PFN_Tz4FreeCroppedImg>(module, "Tz4FreeCroppedImg");
    lib.getProcTime = Entry<PFN_Tz4GetProcTime>(module, "Tz4GetProcTime");
    lib.getDocPosTest = Entry<PFN_Tz4GetDocPosTest>(module, "Tz4GetDocPosTest");
    return lib;
}

}  // namespace

const Tz4Library& Library() {
    // The first result is kept, a failed load included.
    static const Tz4Library lib = Load();
    return lib;
}

}  // namespace tz4_test
