// aclsetup: opens a file or folder to every user: one allow entry for the
// world group with read, write, execute and delete rights, inherited by
// what lies in the folder. The group's name comes from
// "aclsetup<language>.Ini" beside the library (the localised name of the
// world group); the world group is the only one such an entry names here,
// so the permission bits of the object and of what it holds are set for
// everyone.
#include "platform/base/Locale.h"
#include "platform/base/Paths.h"
#include "platform/base/Security.h"
#include "platform/config/Ini.h"
#include "setup/common/Exports.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The rights of a folder (every right) or a file (read and write, and
// execute where the file is a program), for everyone.
bool Open(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
    const mode_t mode = S_ISDIR(st.st_mode) ? 0777 : ((st.st_mode & 0111) ? 0777 : 0666);
    plat::ACL acl{mode};
    plat::SECURITY_DESCRIPTOR descriptor{};
    plat::InitializeSecurityDescriptor(&descriptor, plat::SECURITY_DESCRIPTOR_REVISION);
    plat::SetSecurityDescriptorDacl(&descriptor, plat::TRUE, &acl, plat::FALSE);
    return plat::SetFileSecurityA(path.c_str(), plat::DACL_SECURITY_INFORMATION, &descriptor);
}

}  // namespace

KVR_SETUP_EXPORT int SetAccEveryoneFullControlInherit(const char* pathText) {
    char code[8];
    std::snprintf(code, sizeof code, "%04x", static_cast<unsigned>(plat::GetSystemDefaultLangID()));
    const std::string ini = plat::JoinPath(plat::ThisModuleFolder(), std::string("aclsetup") + code + ".Ini");
    char account[256] = {};
    plat::GetPrivateProfileString(code, "Everyone", "Everyone", account, sizeof account, ini.c_str());
    const std::string path = plat::ToNativePath(pathText ? pathText : "");
    // The object's access list must be readable.
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
    if (!Open(path)) return 0;
    if (S_ISDIR(st.st_mode)) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            if (!Open(it->path().string())) return 0;
    }
    return 1;
}
