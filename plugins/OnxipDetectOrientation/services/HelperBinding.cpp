/*
 * Loads OnxHelper.dll from the module's own folder and resolves six kernels by name into one table
 * that callers reach through OnxHelper(). The SysDep functions handle the bare library slot and
 * take no lock; LoadOnxHelper and UnloadOnxHelper hold the mutex around them, so slot and table
 * change together. OnxHelper() returns a reference without locking, so a caller loads first and
 * stops using the pointers before the library is unloaded.
 */
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipRecords.h"
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"

#include <mutex>
#include <string>

namespace {

constexpr int32_t kEntryMissing = 60;

plat::HMODULE g_slot = nullptr;
std::mutex g_helperLock;
Binarization::OnxHelperEntries g_entries{};

// T is deduced from the field that entry points to, so the cast follows the kernel's declared
// signature. A name the library does not export leaves null, which LoadOnxHelper tests for.
template <typename T>
void Bind(plat::HMODULE module, const char* name, T* entry) {
    *entry = reinterpret_cast<T>(plat::GetProcAddress(module, name));
}

}  // namespace

namespace SysDep {

std::string GetModuleDir() { return plat::ThisModuleFolder(); }

int32_t LoadLib(const char* path) {
    static const char* const kFn = "SysDep::LoadLib";
    plat::HMODULE module = plat::LoadLibraryExA(path, nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        OnxLog(ONXLOG_ERROR, "%s file=\"%s\" LastError=%d", kFn, path ? path : "",
               static_cast<int>(plat::GetLastError()));
        return ONXIP_ERR_LOAD_LIBRARY;
    }
    // Reached only on success: a failed load leaves the slot as it was.
    g_slot = module;
    OnxLog(ONXLOG_TRACE, "%s file=\"%s\" handle=0x%p", kFn, path, static_cast<void*>(module));
    return ONXIP_OK;
}

int32_t UnloadLib() {
    OnxLog(ONXLOG_TRACE, "%s handle=0x%p", "SysDep::UnloadLib", static_cast<void*>(g_slot));
    if (g_slot) {
        const plat::BOOL freed = plat::FreeLibrary(g_slot);
        if (!freed)
            OnxLog(ONXLOG_ERROR, "%s handle=0x%p result=%d LastError=%u", "SysDep::UnloadLib",
                   static_cast<void*>(g_slot), static_cast<int>(freed), static_cast<unsigned>(plat::GetLastError()));
        // Cleared even when FreeLibrary reports failure, so the handle is not freed a second time.
        g_slot = nullptr;
    }
    return ONXIP_OK;
}

}  // namespace SysDep

namespace Binarization {

int32_t LoadOnxHelper() {
    const std::lock_guard<std::mutex> lock(g_helperLock);
    // Testing one pointer is enough, because g_entries is assigned only after all six have been
    // found.
    if (g_slot && g_entries.getEdgeThreshold8u8u) return ONXIP_OK;
    const std::string path = SysDep::GetModuleDir() + "/OnxHelper.dll";
    const int32_t rc = SysDep::LoadLib(path.c_str());
    if (rc != ONXIP_OK) return rc;
    // Binding goes into a local table, so a partly bound set never shows through OnxHelper().
    OnxHelperEntries e{};
    Bind(g_slot, "onxHelper_SumFilter8u", &e.sumFilter8u);
    Bind(g_slot, "onxHelper_BinarizeTo8u", &e.binarizeTo8u);
    Bind(g_slot, "onxHelper_BinarizeTo8uCombined", &e.binarizeTo8uCombined);
    Bind(g_slot, "onxHelper_GetEdgeThreshold16s8u", &e.getEdgeThreshold16s8u);
    Bind(g_slot, "onxHelper_GetEdgeThreshold8u8u", &e.getEdgeThreshold8u8u);
    Bind(g_slot, "onxHelper_SumFilter8u16s", &e.sumFilter8u16s);
    if (!e.sumFilter8u || !e.binarizeTo8u || !e.binarizeTo8uCombined || !e.getEdgeThreshold16s8u ||
        !e.getEdgeThreshold8u8u || !e.sumFilter8u16s) {
        // A missing kernel prints as zero; the casts keep just the low 32 bits of each address.
        OnxLog(ONXLOG_ERROR, "%s 0x%08X-0x%08X-0x%08X-0x%08X-0x%08X-0x%08X", "Binarization::LoadOnxHelper",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(e.getEdgeThreshold16s8u)),
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(e.getEdgeThreshold8u8u)),
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(e.sumFilter8u16s)),
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(e.sumFilter8u)),
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(e.binarizeTo8u)),
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(e.binarizeTo8uCombined)));
        // Empties the slot too, so the next call tries the load afresh.
        SysDep::UnloadLib();
        return kEntryMissing;
    }
    g_entries = e;
    return ONXIP_OK;
}

int32_t UnloadOnxHelper() {
    const std::lock_guard<std::mutex> lock(g_helperLock);
    if (g_slot) {
        SysDep::UnloadLib();
        // The old pointers lead into the freed library, so they are zeroed under the same lock.
        g_entries = OnxHelperEntries{};
    }
    return ONXIP_OK;
}

const OnxHelperEntries& OnxHelper() { return g_entries; }

}  // namespace Binarization
