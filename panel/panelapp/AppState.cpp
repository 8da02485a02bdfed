#include "panel/panelapp/AppState.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"

namespace {
std::string& AppNameText() {
    static std::string name = kAppTitle;
    return name;
}
}  // namespace

const char* AppName() { return AppNameText().c_str(); }
void SetAppName(const std::string& name) { AppNameText() = name; }

std::string& ProgramModulePath() {
    static std::string path = plat::JoinPath(plat::ProgramFolder(), "panelapp");
    return path;
}

std::string ProgramFolderWithSlash() {
    const std::string& p = ProgramModulePath();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

// The Windows name ends in ".exe", which the name is cut before; here the
// program has no extension, so the whole path is taken.
std::string PanelEnvIniPath() { return ProgramModulePath() + "Env.ini"; }

int RetryMax() { return static_cast<int>(plat::GetPrivateProfileInt("ENV", "RETRY_MAX", 10, PanelEnvIniPath().c_str())); }
