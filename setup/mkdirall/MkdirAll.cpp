// mkdirall: creates a folder, with its missing parents, that every user may
// read, write, run and delete in (the world group's rights, inherited by what
// is made in it).
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Security.h"
#include "setup/common/Exports.h"
#include "setup/common/InstallerProperty.h"

#include <string>

KVR_SETUP_EXPORT int mkdirallAccess(const char* path) {
    plat::ACL acl{0777};
    plat::SECURITY_DESCRIPTOR descriptor{};
    plat::InitializeSecurityDescriptor(&descriptor, plat::SECURITY_DESCRIPTOR_REVISION);
    plat::SetSecurityDescriptorDacl(&descriptor, plat::TRUE, &acl, plat::FALSE);
    plat::SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, plat::FALSE};
    const std::string native = plat::ToNativePath(path ? path : "");
    return plat::SHCreateDirectoryExA(nullptr, native.c_str(), &attributes);
}

KVR_SETUP_EXPORT int mkdirallAccess_WI(plat::MSIHANDLE install) {
    std::string path;
    if (const plat::UINT rc = kvrsetup::ReadProperty(install, "CREATEPATH_STR", 260, path)) return static_cast<int>(rc);
    return mkdirallAccess(path.c_str());
}
