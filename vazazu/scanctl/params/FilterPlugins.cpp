// The image-filter plug-in loader.
#include "vazazu/scanctl/params/FilterPlugins.h"

#include "vazazu/scanctl/core/DsModule.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <filesystem>

namespace {

// Finds filter libraries in a folder, resolves their entry points by name and keeps the accepted
// ones in this one list. The list owns the library handles: loading adds to it, also over several
// calls, and unloading frees the handles and empties it. Entry points taken from a record are
// valid only until that unload. The list has no lock of its own.
std::vector<FilterPluginRecord> g_plugins;

// Yields null when the library does not export the name. T cannot be checked at run time, so it
// must match the exported function's real signature.
template <typename T>
T FilterPluginsEntry(plat::HMODULE module, const char* name) {
    return reinterpret_cast<T>(plat::GetProcAddress(module, name));
}

}  // namespace

// Hands out the live list; a later load may reallocate it, so references to single records should
// not be kept across LoadFilterPlugins.
std::vector<FilterPluginRecord>& FilterPlugins() { return g_plugins; }

std::string FilterPluginFolder() { return plat::JoinPath(ScanctlModule().moduleFolder, "Filters"); }

int LoadFilterPlugins(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files;
    // The error-code overloads make a missing or unreadable folder end the loop instead of
    // throwing, which leaves the existing records as they are.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        std::string extension = p.extension().string();
        // The lambda takes unsigned char because tolower is undefined for negative values; the
        // lower-casing lets "X.IPC" match too.
        std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
        if (extension == ".ipc" && it->is_regular_file(ec)) files.push_back(p.string());
    }
    // Directory iteration has no guaranteed order, so sorting is what makes the load order
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        // Compares the path text, so a repeated call with the same folder string adds only new
        // files.
        const bool loaded = std::any_of(g_plugins.begin(), g_plugins.end(),
                                        [&](const FilterPluginRecord& r) { return r.path == file; });
        if (loaded) continue;
        plat::HMODULE module = plat::LoadLibraryA(file.c_str());
        if (!module) continue;
        FilterPluginRecord r;
        r.rztvd_GetID = FilterPluginsEntry<void*>(module, "rztvd_GetID");
        r.rztvd_GetVersion = FilterPluginsEntry<void*>(module, "rztvd_GetVersion");
        r.rztvd_QueryProperties = FilterPluginsEntry<void*>(module, "rztvd_QueryProperties");
        r.rztvd_Properties = FilterPluginsEntry<FilterPropertiesProc>(module, "rztvd_Properties");
        r.rztvd_QueryUninstall = FilterPluginsEntry<void*>(module, "rztvd_QueryUninstall");
        r.rztvd_Uninstall = FilterPluginsEntry<void*>(module, "rztvd_Uninstall");
        r.rztvd_QueryPixelType = FilterPluginsEntry<void*>(module, "rztvd_QueryPixelType");
        r.rztvd_GetInterface = FilterPluginsEntry<void*>(module, "rztvd_GetInterface");
        r.rztvd_ExecFilter = FilterPluginsEntry<void*>(module, "rztvd_ExecFilter");
        r.rztvd_SetScannerName = FilterPluginsEntry<void*>(module, "rztvd_SetScannerName");
        r.rztvd_SetParameter = FilterPluginsEntry<FilterSetParameterProc>(module, "rztvd_SetParameter");
        r.rztvd_GetParameter = FilterPluginsEntry<FilterGetParameterProc>(module, "rztvd_GetParameter");
        r.rztvd_GetUniqueID = FilterPluginsEntry<FilterUniqueIdProc>(module, "rztvd_GetUniqueID");
        const bool base = r.rztvd_GetID && r.rztvd_GetVersion && r.rztvd_QueryProperties && r.rztvd_Properties &&
                          r.rztvd_QueryUninstall && r.rztvd_Uninstall;
        const int trio = (r.rztvd_QueryPixelType ? 1 : 0) + (r.rztvd_GetInterface ? 1 : 0) + (r.rztvd_ExecFilter ? 1 : 0);
        // The trio must be absent or complete: two of the three give 2 and a rejection. The
        // library is freed here because unloading only reaches stored records.
        if (!base || trio == 1 || trio == 2) {
            plat::FreeLibrary(module);
            continue;
        }
        r.module = module;
        r.path = file;
        // Runs plug-in code, so it waits until the library has been accepted.
        r.kind = r.rztvd_GetUniqueID ? r.rztvd_GetUniqueID() : 0;
        g_plugins.push_back(r);
    }
    return static_cast<int>(g_plugins.size());
}

void UnloadFilterPlugins() {
    for (FilterPluginRecord& r : g_plugins)
        if (r.module) plat::FreeLibrary(r.module);
    g_plugins.clear();
}
