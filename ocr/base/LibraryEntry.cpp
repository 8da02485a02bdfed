// orientocr's entry point: the process attach binds the thread library and
// the cutter and makes the engine's thread key and locks; the detach undoes
// it. Thread notifications are not wanted.
//
// A host that loads the library with a plain dlopen never calls the entry:
// the engine then attaches itself, once, on the first call that needs its
// thread state.
#include "ocr/base/GlobalData.h"
#include "ocr/base/Lifecycle.h"

#include "platform/base/Types.h"

#include <mutex>

extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason,
                                                                      void*);

namespace {

std::mutex& AttachLock() {
    static std::mutex lock;
    return lock;
}

// Detaches a self-attached engine when the library is unloaded or the
// process ends: made after the attach, it goes before what the attach made.
struct SelfDetach {
    ~SelfDetach() {
        std::lock_guard<std::mutex> guard(AttachLock());
        if (global_data_key_present()) engine_detach();
    }
};

bool SelfAttach() {
    std::lock_guard<std::mutex> guard(AttachLock());
    if (global_data_key_present()) return true;
    const plat::HMODULE self = plat::ModuleHandleOf(reinterpret_cast<const void*>(&DllMain));
    if (!self || !engine_attach(self) || !global_data_key_present()) return false;
    static SelfDetach detach;
    return true;
}

// Only a pointer is stored here, so the order of the library's initialisers
// does not matter.
const bool kHookSet = (global_data_attach_hook = &SelfAttach, true);

}  // namespace

extern "C" __attribute__((visibility("default"))) plat::BOOL DllMain(plat::HMODULE module, plat::DWORD reason,
                                                                      void*) {
    if (reason == plat::DLL_PROCESS_ATTACH) {
        plat::DisableThreadLibraryCalls(module);
        std::lock_guard<std::mutex> guard(AttachLock());
        // Attached already by a first call before the entry ran.
        if (global_data_key_present()) return plat::TRUE;
        return engine_attach(module) ? plat::TRUE : plat::FALSE;
    }
    if (reason == plat::DLL_PROCESS_DETACH) {
        std::lock_guard<std::mutex> guard(AttachLock());
        engine_detach();
    }
    return plat::TRUE;
}
