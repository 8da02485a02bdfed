// Under AddressSanitizer or ThreadSanitizer, dlopen's interceptor hides the calling module, so
// the dynamic linker's search does not see the platform folder's RUNPATH and
// a bare "WNASPI32.DLL" is not found from a test program's folder. Sanitizer
// builds of the tests load the library by path first; by-name loads then find
// it among the loaded modules. Normal builds keep the by-name search.
#pragma once

#include "platform/module/Module.h"

inline bool PreloadAspiForSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static plat::HMODULE m = plat::LoadLibraryA(KORVANE_WNASPI32_PATH);
    return m != nullptr;
#else
    return true;
#endif
}
