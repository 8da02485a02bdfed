// KvrMiniInst: what the mini-driver installation needs to know: whether a
// scanner's modules belong to the driver level being installed, whether the
// still-image driver being installed is newer than the installed one, and
// moving all files of one folder into another.
#include "platform/base/Paths.h"
#include "platform/config/FileStore.h"
#include "platform/config/Ini.h"
#include "setup/common/Exports.h"
#include "setup/common/FileOps.h"
#include "setup/common/SetupPaths.h"
#include "setup/common/VersionText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

std::string SupportFolder() { return kvrsetup::WindowsPath("twain_32\\Kvrvondra"); }

std::string LevelFile(int version, int level) {
    char name[64];
    std::snprintf(name, sizeof name, "ISInstallScanner_V%02dL%02d.ini", version, level);
    return kvrsetup::ResolveBelow(SupportFolder(), name);
}

bool AtOrAbove(int v2, int l2, int v1, int l1) { return v2 > v1 || (v2 == v1 && l2 >= l1); }

bool Listed(const std::string& levelFile, const std::string& scanner) {
    return plat::FileExists(levelFile) &&
           plat::GetPrivateProfileInt("SupportScanner", scanner.c_str(), 0, levelFile.c_str()) != 0;
}

void Out(char* buffer, const std::string& text) {
    if (!buffer) return;
    const size_t n = std::min<size_t>(text.size(), 259);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

KVR_SETUP_EXPORT int GetInstScannerInfo(int version, int level, int id, char* name, int) {
    Out(name, "");
    std::string text;
    if (plat::config::ReadWholeFile(kvrsetup::ResolveBelow(SupportFolder(), "ISInstallScannerEx.id"), text, 1 << 20) != 0)
        return 0;
    const std::string levelFile = LevelFile(version, level);
    if (!plat::FileExists(levelFile)) return 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] == ';') continue;
        kvrsetup::FieldReader fields(line);
        std::string first, scanner;
        if (!fields.Next(",\r", first) || std::atoi(first.c_str()) != id) continue;
        if (!fields.Next(",\r", scanner)) continue;
        Out(name, scanner);
        if (!Listed(levelFile, scanner)) return 0;
        std::string levelText;
        while (fields.Next(";,\r", levelText)) {
            const std::vector<std::string> numbers = kvrsetup::SplitFields(levelText, "VL");
            if (numbers.size() < 2) continue;
            const int v = std::atoi(numbers[0].c_str()), l = std::atoi(numbers[1].c_str());
            if (AtOrAbove(v, l, version, level) && Listed(LevelFile(v, l), scanner)) return 1;
        }
        return 0;
    }
    return 0;
}

KVR_SETUP_EXPORT int GetInstKvrStiInfo(int version, int) {
    const std::string ini = kvrsetup::WindowsPath("twain_32\\kvrscan32\\KvrMiniSti.ini");
    return version > static_cast<int>(plat::GetPrivateProfileInt("Common", "Version", 0, ini.c_str())) ? 1 : 0;
}

KVR_SETUP_EXPORT int MoveModulesEX(const char* source, const char* target) {
    const std::string from = plat::ToNativePath(source ? source : ""), to = plat::ToNativePath(target ? target : "");
    std::error_code ec;
    fs::directory_iterator it(from, ec);
    if (ec) return 0;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        std::error_code ec2;
        if (name.empty() || name[0] == '.' || it->is_directory(ec2)) continue;
        const std::string dst = plat::JoinPath(to, name);
        if (!kvrsetup::MoveFileWin(it->path().string(), dst) && kvrsetup::CopyFileWin(it->path().string(), dst, false))
            kvrsetup::DeleteFileWin(it->path().string());
    }
    return 1;
}
