// The installation property sets behind installation handles.
#include "platform/msi/Msi.h"

#include "platform/base/Errors.h"
#include "platform/module/Module.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

// Keeps each installation in memory as a map from property name to value, found by its handle.
// MsiCreateInstallSession adds an empty set, the property calls look it up under g_lock, and
// MsiCloseHandle erases it, after which the handle is refused. The product calls leave this state
// alone and return error codes.
KORVANE_MODULE_ORDINALS({73, "MsiGetPropertyA"}, {144, "MsiSetPropertyA"});

namespace {

using plat::DWORD;
using plat::MSIHANDLE;
using plat::UINT;

std::mutex g_lock;
std::map<MSIHANDLE, std::map<std::string, std::string>>& Sessions() {
    // Allocated once and not destroyed at exit, so calls from late static destructors still find
    // it.
    static auto* sessions = new std::map<MSIHANDLE, std::map<std::string, std::string>>;
    return *sessions;
}
// Guarded by g_lock; starts at 1 because 0 stands for no handle.
MSIHANDLE g_next = 1;

}  // namespace

UINT MsiGetPropertyA(MSIHANDLE install, const char* name, char* value, DWORD* length) {
    if (!name || !length) return plat::ERROR_INVALID_PARAMETER;
    std::string text;
    {
        std::lock_guard<std::mutex> g(g_lock);
        auto s = Sessions().find(install);
        if (s == Sessions().end()) return plat::ERROR_INVALID_HANDLE;
        if (auto p = s->second.find(name); p != s->second.end()) text = p->second;
    }
    // Without a buffer the room is 0, so only the length is reported.
    const DWORD room = value ? *length : 0;
    *length = static_cast<DWORD>(text.size());
    if (room > 0) {
        // One place is kept for the NUL: 13 characters with room for 8 copy 7.
        const size_t copied = std::min<size_t>(text.size(), room - 1);
        std::memcpy(value, text.data(), copied);
        value[copied] = '\0';
    }
    // Strictly greater, since the NUL needs room too: 13 characters need 14.
    return room > text.size() ? plat::ERROR_SUCCESS : plat::ERROR_MORE_DATA;
}

UINT MsiSetPropertyA(MSIHANDLE install, const char* name, const char* value) {
    if (!name || !*name) return plat::ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(g_lock);
    auto s = Sessions().find(install);
    if (s == Sessions().end()) return plat::ERROR_INVALID_HANDLE;
    if (value && *value)
        s->second[name] = value;
    else
        s->second.erase(name);
    return plat::ERROR_SUCCESS;
}

UINT MsiCloseHandle(MSIHANDLE handle) {
    if (handle == 0) return plat::ERROR_SUCCESS;
    std::lock_guard<std::mutex> g(g_lock);
    return Sessions().erase(handle) ? plat::ERROR_SUCCESS : plat::ERROR_INVALID_HANDLE;
}

UINT MsiOpenProductA(const char* product, MSIHANDLE* handle) {
    if (!product || !handle) return plat::ERROR_INVALID_PARAMETER;
    *handle = 0;
    return plat::ERROR_UNKNOWN_PRODUCT;
}

UINT MsiGetProductPropertyA(MSIHANDLE, const char*, char*, DWORD*) { return plat::ERROR_INVALID_HANDLE; }

UINT MsiReinstallFeatureA(const char* product, const char* feature, DWORD) {
    if (!product || !feature) return plat::ERROR_INVALID_PARAMETER;
    return plat::ERROR_UNKNOWN_PRODUCT;
}

MSIHANDLE MsiCreateInstallSession() {
    std::lock_guard<std::mutex> g(g_lock);
    const MSIHANDLE h = g_next++;
    // Indexing alone inserts the empty set.
    Sessions()[h];
    return h;
}
