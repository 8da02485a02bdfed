#include "setup/common/ModuleSettings.h"

#include "platform/base/Paths.h"
#include "platform/base/Text.h"

namespace kvrsetup {

std::string SettingsFileOf(const std::string& modulePath) {
    // The Windows name of the module: a program has ".exe", a library ".dll".
    std::string path = modulePath;
    const std::string base = plat::BaseName(path);
    if (base.size() > 3 && plat::EqualsNoCase(base.substr(base.size() - 3), ".so"))
        path = path.substr(0, path.size() - 3) + ".dll";
    else if (base.find('.') == std::string::npos)
        path += ".exe";
    if (path.size() <= 5) return {};
    return path.substr(0, path.size() - 3) + "ini";
}

}  // namespace kvrsetup
