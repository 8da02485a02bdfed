// The process-wide binding of the pipeline core.
#include "source/engine/PipelineBinding.h"

#include "source/engine/ScanEngine.h"

#include "platform/base/Errors.h"
#include "platform/module/Module.h"

#include <mutex>

namespace {

constexpr const char* kEntryNames[] = {
#define ONXIP_ENTRY(name) "Onxip" #name,
#include "source/engine/PipelineEntries.inc"
#undef ONXIP_ENTRY
};
static_assert(sizeof kEntryNames / sizeof kEntryNames[0] == 36);

struct Binding {
    plat::HMODULE library = nullptr;
    int references = 0;  // loads not yet freed
    uint32_t lastLoadError = 0;
    OnxipEntryTable entries;
};
Binding g_binding;
// Opens and closes come on the applications' threads; the lock keeps two
// instances of one process from binding at the same moment.
std::recursive_mutex g_bindingLock;

// Resolves every name in table order into entries; false at the first that
// is missing (the ones before it stay resolved).
bool Resolve(plat::HMODULE lib, OnxipEntryTable& entries) {
    size_t i = 0;
#define ONXIP_ENTRY(name)                                                                               \
    entries.name = reinterpret_cast<decltype(entries.name)>(plat::GetProcAddress(lib, kEntryNames[i++])); \
    if (!entries.name) return false;
#include "source/engine/PipelineEntries.inc"
#undef ONXIP_ENTRY
    entries.AllocMemReserved =
        reinterpret_cast<decltype(entries.AllocMemReserved)>(plat::GetProcAddress(lib, "OnxipAllocMemReserved"));
    entries.GrowMem = reinterpret_cast<decltype(entries.GrowMem)>(plat::GetProcAddress(lib, "OnxipGrowMem"));
    if (!entries.AllocMemReserved || !entries.GrowMem) entries.AllocMemReserved = nullptr, entries.GrowMem = nullptr;
    entries.AdoptMem = reinterpret_cast<decltype(entries.AdoptMem)>(plat::GetProcAddress(lib, "OnxipAdoptMem"));
    entries.GetMemStat = reinterpret_cast<decltype(entries.GetMemStat)>(plat::GetProcAddress(lib, "OnxipGetMemStat"));
    return true;
}

}  // namespace

const OnxipEntryTable& OnxipEntries() { return g_binding.entries; }

int LoadPipelineLibrary() {
    std::lock_guard<std::recursive_mutex> lock(g_bindingLock);
    const std::string path = GetScanThreadParams().vondraPath;
    plat::HMODULE lib = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!lib) {
        g_binding.lastLoadError = plat::GetLastError();
        return kPipelineLoadFailed;
    }
    OnxipEntryTable entries;
    if (!Resolve(lib, entries)) {
        g_binding.lastLoadError = plat::GetLastError();
        plat::FreeLibrary(lib);
        return kPipelineLoadFailed;
    }
    // The loader counts references: every load is matched by one free.
    g_binding.library = lib;
    g_binding.entries = entries;
    ++g_binding.references;
    return 0;
}

int OpenPipelineCore() {
    std::lock_guard<std::recursive_mutex> lock(g_bindingLock);
    const int rc = LoadPipelineLibrary();
    if (rc != 0) return rc;
    const int32_t result = g_binding.entries.InitCore();
    return result == ONXIP_OK || result == ONXIP_ERR_ALREADY_STARTED ? 0 : kPipelineInitFailed;
}

void ReleasePipelineLibrary() {
    std::lock_guard<std::recursive_mutex> lock(g_bindingLock);
    if (g_binding.references == 0) return;
    plat::FreeLibrary(g_binding.library);
    // The table stays while another open holds the library, so that its
    // calls reach the (stopped) core rather than nothing.
    if (--g_binding.references == 0) {
        g_binding.library = nullptr;
        g_binding.entries = OnxipEntryTable{};
    }
}

int ShutdownPipelineCore() {
    std::lock_guard<std::recursive_mutex> lock(g_bindingLock);
    if (g_binding.references == 0) return 0;
    if (g_binding.entries.ShutdownCore) g_binding.entries.ShutdownCore();
    ReleasePipelineLibrary();
    return 0;
}

uint32_t GetPipelineLoadError() {
    std::lock_guard<std::recursive_mutex> lock(g_bindingLock);
    return g_binding.lastLoadError;
}

bool IsPipelineBound() {
    std::lock_guard<std::recursive_mutex> lock(g_bindingLock);
    return g_binding.library != nullptr;
}
