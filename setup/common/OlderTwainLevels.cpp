/*
 * Finds the driver versions installed in the older driver folder and picks the one a new version
 * is to be compared with. ListInstalledLevels reads the versions from the driver libraries,
 * LevelList joins them into one text, and FindLevelToCompare takes such texts apart again and
 * parses them. The order of the levels counts along the whole path, because the first one is
 * treated specially.
 */
#include "setup/common/OlderTwainLevels.h"

#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/module/Module.h"
#include "platform/module/VersionInfo.h"
#include "setup/common/SetupPaths.h"
#include "setup/common/VersionText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kvrsetup {

namespace fs = std::filesystem;

std::string OlderDriverFolder() { return WindowsPath("twain_32\\kvrscan32"); }

bool FileVersionText(const std::string& path, std::string& text) {
    const std::u16string file = plat::Utf8ToUtf16(path);
    const plat::DWORD size = plat::GetFileVersionInfoSizeW(file.c_str(), nullptr);
    if (!size) return false;
    // The version queries return pointers into this block, so it has to live until the text is
    // copied out.
    std::vector<char> block(size);
    void* data = nullptr;
    plat::UINT length = 0;
    if (!plat::GetFileVersionInfoW(file.c_str(), 0, size, block.data()) ||
        !plat::VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &data, &length) || length < 4)
        return false;
    const auto* pair = static_cast<const uint16_t*>(data);
    char sub[64];
    // The string table is named by language and code page in hex: the pair 0x0409, 0x04b0 gives
    // "\StringFileInfo\040904b0\FileVersion".
    std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%04x%04x\\FileVersion", pair[0], pair[1]);
    if (!plat::VerQueryValueW(block.data(), plat::Utf8ToUtf16(sub).c_str(), &data, &length)) return false;
    text = plat::Utf16ToUtf8(static_cast<const plat::WCHAR*>(data));
    return !text.empty();
}

bool ParseDriverVersion(const std::string& text, DriverVersion& v) {
    FieldReader r(text);
    std::string a, b, c;
    if (!r.Next(".", a) || !r.Next(".", b) || !r.Next(".", c)) return false;
    // Takes all that is left, so "9.21.600" fails on an empty fourth part and "9.21.600.1.2" on
    // "1.2".
    const std::string d(r.Rest());
    if (!ParseUnsigned(a, v.major) || !ParseUnsigned(b, v.minor) || !ParseUnsigned(c, v.build) ||
        !ParseUnsigned(d, v.revision))
        return false;
    return v.major >= 9;
}

bool IsOldGeneration(const DriverVersion& v) {
    return (v.major == 9 && v.minor < 21) || (v.major == 9 && v.minor == 21 && v.build < 600);
}

InstalledLevels ListInstalledLevels(bool stopAtFirstUnreadable) {
    InstalledLevels out;
    const std::string folder = OlderDriverFolder();
    out.multiLevel = plat::FileExists(ResolveBelow(folder, plat::MapModuleName("kvrtw32_2.dll")));
    if (!out.multiLevel) {
        std::string text;
        if (FileVersionText(ResolveBelow(folder, plat::MapModuleName("kvrtw32.dll")), text)) {
            out.versions.push_back(text);
            out.singleFound = true;
        }
        return out;
    }
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code, so that one entry that cannot be examined does not end the walk.
        std::error_code ec2;
        const std::string name = it->path().filename().string();
        if (it->is_directory(ec2) && MatchesNoCase(name, "V*L*")) out.folders.push_back(name);
    }
    // Folder reading gives no fixed order. This one is by bytes and not by number: "V10L1" comes
    // before "V9L1".
    std::sort(out.folders.begin(), out.folders.end());
    for (size_t i = 0; i < out.folders.size(); ++i) {
        const std::string& level = out.folders[i];
        std::string text;
        const std::string library = ResolveBelow(folder, level + "/" + plat::MapModuleName("kvrtw32_" + level + ".dll"));
        if (FileVersionText(library, text)) {
            out.versions.push_back(text);
        } else if (i == 0 && stopAtFirstUnreadable) {
            // Leaves versions empty. Other unreadable levels are just left out, so positions in
            // versions and folders need not match.
            break;
        }
    }
    return out;
}

std::string LevelList(const std::vector<std::string>& versions) {
    std::string list;
    for (const std::string& v : versions) list += v + ":";
    return list;
}

int32_t FindLevelToCompare(const std::string& installedList, const std::string& specifiedList,
                           DriverVersion& installed, DriverVersion& specified) {
    const std::vector<std::string> levels = SplitFields(installedList, ":");
    const std::vector<std::string> wanted = SplitFields(specifiedList, ":");
    if (levels.empty() || wanted.empty() || !ParseDriverVersion(levels[0], installed) ||
        !ParseDriverVersion(wanted[0], specified))
        return kInvalidInput;
    // For an old specified version only the number of installed levels counts; with a single one,
    // that level stays in installed.
    if (IsOldGeneration(specified)) return levels.size() > 1 ? -1 : 0;
    if (IsOldGeneration(installed)) return 0;
    for (const std::string& level : levels) {
        DriverVersion v;
        if (!ParseDriverVersion(level, v)) return kInvalidInput;
        if (v.major == specified.major && v.minor == specified.minor) {
            installed = v;
            return 0;
        }
    }
    return 1;
}

}  // namespace kvrsetup
