// SysDep: loading and freeing the libraries of the pipeline core. Kept apart
// so that plug-ins that free their own libraries the core's way carry it.
#include "pipeline/OnxipCore/SysDep.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipRecords.h"
#include "platform/base/Errors.h"
#include "platform/module/Module.h"

namespace onxip::core::SysDep {

int32_t LoadLib(const std::string& path, void** module) {
    plat::HMODULE h = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    *module = h;
    if (!h) {
        OnxLog(ONXLOG_ERROR, "%s file=\"%s\" LastError=%d", "SysDep::LoadLib", path.c_str(),
               static_cast<int>(plat::GetLastError()));
        return ONXIP_ERR_LOAD_LIBRARY;
    }
    OnxLog(ONXLOG_TRACE, "%s file=\"%s\" handle=0x%p", "SysDep::LoadLib", path.c_str(), static_cast<void*>(h));
    return ONXIP_OK;
}

int32_t UnloadLib(void* module) {
    OnxLog(ONXLOG_TRACE, "%s handle=0x%p", "SysDep::UnloadLib", module);
    if (!module) return ONXIP_OK;
    const plat::BOOL ok = plat::FreeLibrary(static_cast<plat::HMODULE>(module));
    if (!ok) {
        OnxLog(ONXLOG_ERROR, "%s handle=0x%p result=%d LastError=%u", "SysDep::UnloadLib", module, ok,
               plat::GetLastError());
    }
    return ONXIP_OK;
}

}  // namespace onxip::core::SysDep
