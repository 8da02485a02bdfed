// KvrCustom: the custom action that puts the still-image mini driver and its
// per-scanner modules in place: the modules the installer unpacked into the
// staging folder "temp" of the mini-driver folder are copied into their
// folders, as far as the driver level being installed needs them, and the
// staging folder is deleted. The path provider kvrsrcpah and KvrMiniInst
// are loaded from the setup's support folder.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/msi/Msi.h"
#include "setup/common/Exports.h"
#include "setup/common/FileOps.h"
#include "setup/common/SetupPaths.h"
#include "setup/common/VersionText.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using plat::DWORD;
using plat::MSIHANDLE;
using plat::UINT;

// The property names carry the package's suffix.
constexpr char kSuffix[] = ".5C1E7A20_3B94_4F6D_8A21_9E0B6C4D2F17";

using PathFn = int (*)(char*);
using ScannerInfoFn = int (*)(int, int, int, char*, int);
using StiInfoFn = int (*)(int, int);
using GetProperty = UINT (*)(MSIHANDLE, const char*, char*, DWORD*);

std::string Slash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Copies the files directly inside a staged folder over those of the
// target folder (a staged folder that does not exist is skipped).
void CopyFolder(const std::string& staged, const std::string& target) {
    std::error_code ec;
    for (fs::directory_iterator it(staged, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code ec2;
        if (name.empty() || name[0] == '.' || it->is_directory(ec2)) continue;
        const std::string dst = Slash(target) + name;
        if (plat::FileExists(dst)) kvrsetup::SetNormalAttributes(dst);
        kvrsetup::CopyFileWin(it->path().string(), dst, false);
        kvrsetup::SetNormalAttributes(dst);
    }
}

// Deletes a folder with everything in it; 0 when it cannot be listed.
int DeleteFolder(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return 0;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        std::error_code ec2;
        if (name.empty() || name[0] == '.') continue;
        if (it->is_directory(ec2) && !it->is_symlink(ec2))
            DeleteFolder(Slash(it->path().string()));
        else
            kvrsetup::DeleteFileWin(it->path().string());
    }
    fs::remove(folder, ec);
    return 1;
}

bool ReadPathFrom(plat::HMODULE library, const char* name, std::string& path) {
    auto fn = reinterpret_cast<PathFn>(plat::GetProcAddress(library, name));
    if (!fn) return false;
    char buffer[260] = {};
    fn(buffer);
    path = plat::ToNativePath(buffer);
    return true;
}

UINT ReadByOrdinal(MSIHANDLE install, const std::string& name, DWORD size, std::string& value) {
    plat::HMODULE msi = plat::LoadLibraryA("msi.dll");
    auto get = msi ? reinterpret_cast<GetProperty>(plat::GetProcAddress(msi, plat::MAKEINTRESOURCEA(73))) : nullptr;
    UINT rc = plat::ERROR_INVALID_FUNCTION;
    if (get) {
        std::string buffer(size + 1, '\0');
        DWORD n = size;
        rc = get(install, name.c_str(), buffer.data(), &n);
        if (rc == 0) value = buffer.c_str();
    }
    if (msi) plat::FreeLibrary(msi);
    return rc;
}

}  // namespace

KVR_SETUP_EXPORT int KvrMiniInstallCustom(int version, int level, int stiVersion, const char* supportFolder) {
    const std::string support = plat::ToNativePath(supportFolder ? supportFolder : "");
    plat::HMODULE paths = plat::LoadLibraryA((support + "kvrsrcpah.dll").c_str());
    if (!paths) return 0;
    std::string cab, mini;
    const bool havePaths = ReadPathFrom(paths, "KVRGetCabPath", cab) && ReadPathFrom(paths, "KVRGetminiPath", mini);
    plat::FreeLibrary(paths);
    // A provider without both paths is not called further.
    if (!havePaths) return 0;
    plat::HMODULE knowledge = plat::LoadLibraryA((support + "KvrMiniInst.dll").c_str());
    if (!knowledge) return 0;
    auto scannerInfo = reinterpret_cast<ScannerInfoFn>(plat::GetProcAddress(knowledge, "GetInstScannerInfo"));
    auto stiInfo = reinterpret_cast<StiInfoFn>(plat::GetProcAddress(knowledge, "GetInstKvrStiInfo"));
    if (!scannerInfo || !stiInfo) {
        plat::FreeLibrary(knowledge);
        return 0;
    }
    const std::string windows = kvrsetup::WindowsFolder();
    // Every module here is built for the system's own word size: the system
    // folder needs no switch of the file-system redirection.
    const std::string system = kvrsetup::SystemFolder();
    const std::string temp = Slash(mini) + "temp/";
    if (stiInfo(stiVersion, 0) == 1) {
        CopyFolder(temp + "KVRSTI/KVRCABPATH/", cab);
        CopyFolder(temp + "KVRSTI/kvrmini/", mini);
        CopyFolder(temp + "KVRSTI/inf/", windows);
        CopyFolder(temp + "KVRSTI/WINSYSDIR/", system);
        kvrsetup::CopyFileWin(support + "/KvrMiniSti.ini", kvrsetup::WindowsPath("Twain_32\\Kvrscan32\\KvrMiniSti.ini"), false);
    }
    CopyFolder(temp + "KVRWIA/KVRWIAPATH/", mini);
    CopyFolder(temp + "KVRWIA/KVRCABPATH/", cab);
    CopyFolder(temp + "WINSYSDIR/", system);
    char name[260] = {};
    int answer = scannerInfo(version, level, 0, name, 0);
    for (int id = 1; name[0]; ++id) {
        if (answer == 1) {
            const std::string staged = temp + name + "/";
            CopyFolder(staged + "KVRWIAPATH/", mini);
            CopyFolder(staged + "KVRCABPATH/", cab);
            CopyFolder(staged + "WINSYSDIR/", system);
            CopyFolder(staged + "WINDIR/", windows);
            CopyFolder(staged + "kvrmini/", mini);
            CopyFolder(staged + "inf/", windows);
        }
        answer = scannerInfo(version, level, id, name, 0);
    }
    plat::FreeLibrary(knowledge);
    return DeleteFolder(temp);
}

KVR_SETUP_EXPORT UINT KvrMiniInstallCustom_WI(MSIHANDLE install) {
    std::string v, l, s, f;
    const std::string suffix = kSuffix;
    if (UINT rc = ReadByOrdinal(install, "TWAINVER_STR" + suffix, 16, v)) return rc;
    if (UINT rc = ReadByOrdinal(install, "TWAINLEVEL_STR" + suffix, 16, l)) return rc;
    if (UINT rc = ReadByOrdinal(install, "KVRSTIVER_STR" + suffix, 16, s)) return rc;
    if (UINT rc = ReadByOrdinal(install, "SUPPORTDIR_STR" + suffix, 260, f)) return rc;
    KvrMiniInstallCustom(std::atoi(v.c_str()), std::atoi(l.c_str()), std::atoi(s.c_str()), f.c_str());
    return 0;
}

KVR_SETUP_EXPORT UINT KvrMiniInstallCustom_WIDef(MSIHANDLE install) {
    std::string data;
    if (UINT rc = ReadByOrdinal(install, "CustomActionData", 260, data)) return rc;
    // "version?level?still-image version?support folder" (the folder is the rest).
    std::string fields[3];
    size_t at = 0;
    for (std::string& field : fields) {
        const size_t q = data.find('?', at);
        field = data.substr(at, q == std::string::npos ? std::string::npos : q - at);
        at = q == std::string::npos ? data.size() : q + 1;
    }
    KvrMiniInstallCustom(std::atoi(fields[0].c_str()), std::atoi(fields[1].c_str()), std::atoi(fields[2].c_str()),
                         data.substr(at).c_str());
    return 0;
}
