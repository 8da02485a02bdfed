// The module-folder routine: one fill per process, guarded by a once flag.
#include "plugins/OnxipDeskewCropping/SysDepFolders.h"

#include "platform/base/Paths.h"

#include <mutex>

namespace onxdc::SysDep {
namespace {

constexpr const char kProduct[] = "Vondra";

Folders g_folders;
std::once_flag g_done;

// A special folder followed by the product name. When the special folder
// cannot be had the text is the bare product name: a leading '/' would name
// a folder at the file-system root.
std::string ProductFolder(plat::SpecialFolder which, bool* named) {
    std::string base = plat::GetSpecialFolder(which);
    *named = !base.empty();
    return base.empty() ? std::string(kProduct) : plat::JoinPath(base, kProduct);
}

void Fill() {
    g_folders.module = plat::ThisModuleFolder();
    g_folders.windows = plat::StateFolder("Windows");
    if (!g_folders.windows.empty()) g_folders.other = plat::JoinPath(g_folders.windows, "twain_32/Kvrscan32");
    bool named = false;
    g_folders.roaming = ProductFolder(plat::SpecialFolder::RoamingAppData, &named);
    g_folders.local = ProductFolder(plat::SpecialFolder::LocalAppData, &named);
    g_folders.log = g_folders.local + "/Log";
    // Created only below a real special folder, never relative to the
    // working folder.
    if (named) plat::CreateDirectories(g_folders.log);
    g_folders.common = ProductFolder(plat::SpecialFolder::CommonAppData, &named);
}

}  // namespace

int32_t InitFolders() {
    std::call_once(g_done, Fill);
    return 0;
}

const Folders& GetFolders() {
    InitFolders();
    return g_folders;
}

std::string GetModuleDir() { return GetFolders().module; }

}  // namespace onxdc::SysDep
