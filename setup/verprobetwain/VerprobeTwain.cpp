// verprobetwain: the version checks of the older TWAIN driver generation
// for script-driven setups. Installed levels are found in the driver folder
// from the file versions of their driver libraries; MakeIssFile writes the
// generation's response file.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "setup/common/Exports.h"
#include "setup/common/OlderTwainLevels.h"
#include "setup/common/ResponseFile.h"
#include "setup/common/SetupPaths.h"
#include "setup/common/VersionText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace kvrsetup;
using plat::DWORD;

constexpr size_t kOut = 512;
constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr int32_t kNoAnswer = 0x800000;

void WriteOut(char* buffer, const std::string& text) {
    const size_t n = std::min(text.size(), kOut - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// "V%d.%d.%d.%d", or without the fourth part when it is 0; missing parts
// count as 0.
std::string DisplayForm(const std::string& version) {
    unsigned p[4] = {0, 0, 0, 0};
    const std::vector<std::string> parts = SplitFields(version, ".");
    for (size_t i = 0; i < parts.size() && i < 4; ++i) p[i] = static_cast<unsigned>(std::strtoul(parts[i].c_str(), nullptr, 10));
    char text[64];
    if (p[3] == 0)
        std::snprintf(text, sizeof text, "V%u.%u.%u", p[0], p[1], p[2]);
    else
        std::snprintf(text, sizeof text, "V%u.%u.%u.%u", p[0], p[1], p[2], p[3]);
    return text;
}

// The operation panel's version ("0.0.0.0" when not installed); kNoAnswer
// when the uninstall list cannot be opened.
int32_t PanelVersion(std::string& version) {
    plat::RegKey list;
    if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, kUninstallKey, 0, plat::KEY_READ, list.put()) != plat::ERROR_SUCCESS)
        return kNoAnswer;
    version = "0.0.0.0";
    for (DWORD i = 0;; ++i) {
        char name[260];
        DWORD n = sizeof name;
        if (plat::RegEnumKeyEx(list.get(), i, name, &n, nullptr, nullptr, nullptr, nullptr) != plat::ERROR_SUCCESS) break;
        const std::string key = plat::Cat({kUninstallKey, "\\", name});
        if (plat::RegReadString(plat::HKEY_LOCAL_MACHINE, key, "DisplayName", "") != "Dialvane") continue;
        const std::string v = plat::RegReadString(plat::HKEY_LOCAL_MACHINE, key, "DisplayVersion", "");
        if (v.empty()) continue;
        version = v.substr(0, 259);
        break;
    }
    return 0;
}

// A four-part panel version read with the C library's integer conversion.
bool PanelParts(const std::string& text, int (&parts)[4]) {
    const std::vector<std::string> fields = SplitFields(text, ".");
    if (fields.size() != 4) return false;
    for (int i = 0; i < 4; ++i) parts[i] = std::atoi(fields[static_cast<size_t>(i)].c_str());
    return true;
}

int32_t Decide(const DriverVersion& a, const DriverVersion& b, const std::string& specifiedPanel,
               const std::string& installedPanel) {
    if (a.major != b.major || a.minor != b.minor) return -1;
    if (a.build != b.build || a.revision != b.revision)
        return (a.build < b.build || (a.build == b.build && a.revision < b.revision)) ? 1 : -1;
    if (specifiedPanel.empty()) return -1;
    if (installedPanel == "0.0.0.0") return 1;
    int s[4], i[4];
    if (!PanelParts(specifiedPanel, s) || !PanelParts(installedPanel, i)) return -1;
    for (int k = 0; k < 4; ++k)
        if (s[k] != i[k]) return s[k] > i[k] ? 1 : -1;
    return -1;
}

struct Threshold {
    const char* level;
    DriverVersion version;
};
constexpr Threshold kThresholds[] = {
    {"V09L21", {9, 21, 1307, 0}},
    {"V10L10", {10, 10, 805, 0}},
    {"V10L21", {10, 21, 310, 0}},
};

}  // namespace

KVR_SETUP_EXPORT int32_t getInstallVersion(char* installed, char* display) {
    if (!installed || !display) return kInvalidInput;
    installed[0] = display[0] = '\0';
    const InstalledLevels levels = ListInstalledLevels(false);
    if (levels.multiLevel) {
        if (levels.folders.empty()) return 2;
        if (levels.versions.empty()) return 1;
    } else if (!levels.singleFound) {
        return 1;
    }
    std::string shown;
    for (const std::string& v : levels.versions) shown += (shown.empty() ? "" : ",") + DisplayForm(v);
    std::string text = LevelList(levels.versions);
    std::string panel;
    if (PanelVersion(panel) == 0) text.append(",").append(panel);
    WriteOut(installed, text);
    WriteOut(display, shown);
    return 2;
}

KVR_SETUP_EXPORT int32_t Versioncheck(char* specified, char* installed, int32_t) {
    if (!specified || !*specified) return kInvalidInput;
    if (!installed || !*installed) return 1;
    // Both strings are cut at their first comma in place.
    std::string installedPanel = "0.0.0.0", specifiedPanel;
    if (char* comma = std::strchr(installed, ',')) {
        *comma = '\0';
        if (comma[1]) installedPanel = comma + 1;
    }
    if (char* comma = std::strchr(specified, ',')) {
        *comma = '\0';
        specifiedPanel = comma + 1;
    }
    DriverVersion a, b;
    const int32_t found = FindLevelToCompare(installed, specified, a, b);
    if (found != 0) return found;
    return Decide(a, b, specifiedPanel, installedPanel);
}

KVR_SETUP_EXPORT int32_t GetQCMSupportLevel() {
    const std::string folder = OlderDriverFolder();
    if (!plat::FileExists(ResolveBelow(folder, plat::MapModuleName("kvrtw32_2.dll")))) {
        if (!plat::FileExists(ResolveBelow(folder, plat::MapModuleName("kvrtw32.dll")))) return 0;
        return static_cast<int32_t>(
            plat::GetPrivateProfileInt("Support", "Level", 0, ResolveBelow(folder, "QCMSupport.ini").c_str()));
    }
    const InstalledLevels levels = ListInstalledLevels(false);
    if (levels.folders.empty()) return 0;
    uint32_t result = 0;
    bool current = true;
    for (const std::string& level : levels.folders) {
        const std::string levelFolder = ResolveBelow(folder, level);
        const uint32_t value =
            plat::GetPrivateProfileInt("Support", "Level", 0, ResolveBelow(levelFolder, "QCMSupport.ini").c_str());
        const std::string library = ResolveBelow(levelFolder, plat::MapModuleName("kvrtw32_" + level + ".dll"));
        if (value == 0) {
            if (plat::FileExists(library)) return 0;
            continue;
        }
        if (result == 0 || value < result) result = value;
        for (const Threshold& t : kThresholds) {
            if (!plat::EqualsNoCase(level, t.level)) continue;
            std::string text;
            DriverVersion v;
            if (FileVersionText(library, text) && ParseDriverVersion(text, v) && v.major == t.version.major &&
                v.minor == t.version.minor &&
                (v.build < t.version.build || (v.build == t.version.build && v.revision < t.version.revision)))
                current = false;
        }
    }
    return result == 2 && current ? 3 : static_cast<int32_t>(result);
}

KVR_SETUP_EXPORT int32_t MakeIssFile(int32_t, const char* language, const char* responseFile) {
    // The folder of the module named verprobetwain.dll; under another name
    // the template is looked for beside the program that loaded it.
    char path[plat::MAX_PATH] = {};
    plat::GetModuleFileNameA(plat::GetModuleHandleA("verprobetwain.dll"), path, sizeof path);
    const std::string templatePath = plat::JoinPath(plat::DirName(path), "TWAIN-template.iss");
    return WriteResponseFile(templatePath, responseFile ? responseFile : "", language) == 0 ? 1 : 0;
}
