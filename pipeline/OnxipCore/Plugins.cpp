// Plug-in loading: the .onxu libraries of the module folder, loaded once per
// process, counted per user and unloaded with the last user.
#include "pipeline/OnxipCore/CoreInternal.h"
#include "pipeline/include/OnxLog.h"
#include "platform/base/Errors.h"
#include "platform/module/Module.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace onxip::core {

namespace {

struct LoadedPlugin {
    uint16_t users = 0;
    void* module = nullptr;
    OnxipIpunitInfo info{};
};

// Process-wide, in load order; guarded by the core's plug-in lock.
std::vector<LoadedPlugin>& LoadedPlugins() {
    static std::vector<LoadedPlugin> list;
    return list;
}

void ClearInfo(OnxipIpunitInfo* info) {
    std::memset(info, 0, sizeof(*info));
    info->size = kOnxipIpunitInfoSize;
}

// True when the file lies directly in the folder once links are resolved,
// so that a link in the module folder cannot bring in a library from elsewhere.
bool InsideFolder(const std::string& folder, const std::string& file) {
    std::error_code ec1, ec2;
    const auto dir = std::filesystem::canonical(folder, ec1);
    const auto path = std::filesystem::canonical(file, ec2);
    return !ec1 && !ec2 && path.parent_path() == dir;
}

}  // namespace

int32_t Core::LoadIpunit(const char* name, OnxipIpunitInfo* info) {
    const size_t length = name ? std::strlen(name) : 0;
    if (length == 0) {
        OnxLog(ONXLOG_ERROR, "%s name-too-short size=%d", "Core::LoadIpunit", static_cast<int>(length));
        return ONXIP_ERR_INVALID_ARG;
    }
    if (length >= kOnxipIpunitNameLength) {
        OnxLog(ONXLOG_ERROR, "%s name-too-long size=%d", "Core::LoadIpunit", static_cast<int>(length));
        return ONXIP_ERR_INVALID_ARG;
    }
    if (!info) return ONXIP_ERR_INVALID_ARG;
    // Plug-ins lie in the module folder itself: a name cannot reach a
    // sub-folder or leave it.
    if (std::strpbrk(name, "/\\")) {
        OnxLog(ONXLOG_ERROR, "%s name-not-allowed onxu=\"%s\"", "Core::LoadIpunit", name);
        return ONXIP_ERR_INVALID_ARG;
    }
    plat::CriticalSectionLock lock(pluginLock);
    auto& list = LoadedPlugins();
    for (LoadedPlugin& p : list) {
        if (std::strcmp(p.info.name, name) != 0) continue;
        *info = p.info;
        ++p.users;
        OnxLog(ONXLOG_TRACE, "%s already-loaded onxu=\"%s\" count=%d", "Core::LoadIpunit", name, p.users);
        return ONXIP_OK;
    }
    const std::string folder = SysDep::GetModuleFolder();
    const auto names = SysDep::GetFileNames(folder, name);
    const std::string path = names.empty() ? std::string() : folder + "/" + names.back();
    if (names.empty() || !InsideFolder(folder, path)) {
        OnxLog(ONXLOG_ERROR, "%s GetFileNames not-found folder=%s mod=%s", "Core::LoadIpunit", folder.c_str(), name);
        return ONXIP_ERR_PLUGIN;
    }
    ClearInfo(info);
    OnxLog(ONXLOG_TRACE, "%s onxu=\"%s\" count=1", "Core::LoadIpunit", path.c_str());
    void* module = nullptr;
    int32_t rc = SysDep::LoadLib(path, &module);
    if (rc != ONXIP_OK) return rc;
    auto init = reinterpret_cast<OnxipIpunitInitProc>(
        plat::GetProcAddress(static_cast<plat::HMODULE>(module), "OnxipIpunitInit"));
    if (!init) {
        OnxLog(ONXLOG_ERROR, "SysDep::LoadIpunit GetProcAddress(OnxipIpunitInit) file=\"%s\" LastError=%d",
               path.c_str(), static_cast<int>(plat::GetLastError()));
        SysDep::UnloadLib(module);
        return ONXIP_ERR_PLUGIN;
    }
    rc = init(info);
    if (rc != ONXIP_OK) {
        SysDep::UnloadLib(module);
        ClearInfo(info);
        return rc;
    }
    std::memset(info->name, 0, sizeof(info->name));
    std::memcpy(info->name, name, length);
    LoadedPlugin record;
    record.users = 1;
    record.module = module;
    record.info = *info;
    list.push_back(record);
    return ONXIP_OK;
}

int32_t Core::UnloadIpunit(OnxipIpunitInfo* info) {
    if (!info) return ONXIP_OK;
    {
        plat::CriticalSectionLock lock(pluginLock);
        auto& list = LoadedPlugins();
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (std::strncmp(it->info.name, info->name, sizeof(info->name)) != 0) continue;
            --it->users;
            OnxLog(ONXLOG_TRACE, "%s onxu=\"%s\" count=%d", "Core::UnloadIpunit", it->info.name, it->users);
            if (it->users == 0) {
                if (it->info.shutdown) {
                    const int32_t ec = it->info.shutdown(&it->info);
                    OnxLog(ONXLOG_TRACE, "%s Shutdown onxu=\"%s\" ec=0x%08X", "Core::UnloadIpunit", it->info.name,
                           static_cast<uint32_t>(ec));
                }
                OnxLog(ONXLOG_TRACE, "%s Unload onxu=\"%s\"", "Core::UnloadIpunit", it->info.name);
                SysDep::UnloadLib(it->module);
                list.erase(it);
            }
            break;
        }
    }
    ClearInfo(info);
    return ONXIP_OK;
}

void Core::FreeAllPlugins() {
    plat::CriticalSectionLock lock(pluginLock);
    auto& list = LoadedPlugins();
    for (LoadedPlugin& p : list) {
        OnxLog(ONXLOG_ERROR, "%s UnloadLib onxu=\"%s\" count=%d", "Core::~Core", p.info.name, p.users);
        SysDep::UnloadLib(p.module);
    }
    list.clear();
}

}  // namespace onxip::core
