// orientocr's entry point: the process attach binds the thread library and
// the cutter and makes the engine's thread key and locks; the detach undoes
// it. Thread notifications are not wanted: a thread's engine state is made
// under the thread key by its first call.
//
// The library attaches itself when the system loads it and detaches when
// the system unloads it, once, whoever loads it: a host that loads it with a
// plain dlopen never calls the entry. The project's loader calls the entry
// after the load, which finds the engine attached, and before the unload,
// which detaches it; as long as another load holds the library the engine
// stays attached.
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"

#include "platform/base/Types.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason,
                                                                      void*);

namespace {

// Cleared when the library's static objects are destroyed. At an unload that
// comes after the detach below; at process exit before it, when what the
// detach would release is gone already: the engine is then left to the
// ending process, as the project's loader leaves it at exit.
constinit bool g_staticsAlive = true;
struct StaticsMark {
    ~StaticsMark() { g_staticsAlive = false; }
} g_staticsMark;

// The library's own file, as an absolute path.
std::string OwnPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&DllMain), &info) == 0 || !info.dli_fname) return {};
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(info.dli_fname, ec);
    return ec ? std::string() : path.lexically_normal().string();
}

// The system runs these two under its loader lock, one at a time.
__attribute__((constructor)) void AttachAtLoad() {
    // A failed attach leaves nothing behind; the entry, when the project's
    // loader calls it, tries once more and refuses the load.
    if (!engine_attach_from(OwnPath())) engine_detach();
}

__attribute__((destructor)) void DetachAtUnload() {
    if (g_staticsAlive) engine_detach();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason,
                                                                      void*) {
    if (reason == plat::DLL_PROCESS_ATTACH) {
        plat::DisableThreadLibraryCalls(module);
        if (global_data_key_present()) return plat::TRUE;  // attached at load
        return engine_attach(module) ? plat::TRUE : plat::FALSE;
    }
    // The process detach is left to the unload that follows it.
    return plat::TRUE;
}
