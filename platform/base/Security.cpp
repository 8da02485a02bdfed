/*
 * Carries a Windows access list over to POSIX permission bits. A caller runs
 * InitializeSecurityDescriptor first and SetSecurityDescriptorDacl after it, because initializing
 * clears the list. The descriptor keeps only a pointer to the list, so the list must live until
 * SetFileSecurityA or SHCreateDirectoryExA has read its mode.
 */
#include "platform/base/Security.h"

#include "platform/base/Errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {

// A request for zero bytes still allocates one, so a null result means failure and nothing else.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    void* p = (flags & LMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
    if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

HLOCAL LocalFree(HLOCAL memory) {
    std::free(memory);
    return nullptr;
}

BOOL InitializeSecurityDescriptor(SECURITY_DESCRIPTOR* descriptor, DWORD revision) {
    if (!descriptor || revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *descriptor = SECURITY_DESCRIPTOR{revision, FALSE, nullptr};
    return TRUE;
}

BOOL SetSecurityDescriptorDacl(SECURITY_DESCRIPTOR* descriptor, BOOL present, PACL dacl, BOOL) {
    if (!descriptor) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    descriptor->daclPresent = present;
    descriptor->dacl = present ? dacl : nullptr;
    return TRUE;
}

namespace {
int ErrorOf(int err) {
    switch (err) {
    case EACCES: case EPERM: case EROFS: return static_cast<int>(ERROR_ACCESS_DENIED);
    case ENOTDIR: case EEXIST: return static_cast<int>(ERROR_FILE_EXISTS);
    case ENOENT: return static_cast<int>(ERROR_PATH_NOT_FOUND);
    default: return static_cast<int>(ERROR_CANNOT_MAKE);
    }
}
}  // namespace

BOOL SetFileSecurityA(const char* path, DWORD what, const SECURITY_DESCRIPTOR* descriptor) {
    if (!path || !descriptor || !(what & DACL_SECURITY_INFORMATION)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const mode_t mode = descriptor->daclPresent && descriptor->dacl ? descriptor->dacl->mode : 0666;
    if (::chmod(path, mode) == 0) return TRUE;
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return FALSE;
}

int SHCreateDirectoryExA(void*, const char* path, const SECURITY_ATTRIBUTES* attributes) {
    if (!path || path[0] != '/') return static_cast<int>(ERROR_PATH_NOT_FOUND);
    const ACL* acl = nullptr;
    if (attributes && attributes->lpSecurityDescriptor) {
        const auto* d = static_cast<const SECURITY_DESCRIPTOR*>(attributes->lpSecurityDescriptor);
        if (d->daclPresent) acl = d->dacl;
    }
    // A folder that is already there keeps its rights; the attributes count only for folders made
    // below.
    struct stat st {};
    if (::stat(path, &st) == 0) return S_ISDIR(st.st_mode) ? static_cast<int>(ERROR_ALREADY_EXISTS)
                                                            : static_cast<int>(ERROR_FILE_EXISTS);
    const std::string full(path);
    size_t from = 1;
    while (true) {
        // Each turn takes a longer prefix: "/a/b" gives "/a", then, with no slash left, the whole
        // path.
        const size_t slash = full.find('/', from);
        const std::string part = full.substr(0, slash);
        // A doubled or trailing slash yields a prefix ending in '/', whose folder an earlier turn
        // dealt with.
        if (!part.empty() && part.back() != '/') {
            if (::mkdir(part.c_str(), acl ? acl->mode : 0777) == 0) {
                // mkdir narrows its mode by the umask (0777 under 022 becomes 0755), so chmod sets
                // the full rights afterwards.
                if (acl) ::chmod(part.c_str(), acl->mode);
            } else if (errno != EEXIST) {
                // EEXIST is normal for parents, and also covers another process making the folder
                // meanwhile. stat follows links, so a link to a folder passes.
                return ErrorOf(errno);
            } else if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                return static_cast<int>(ERROR_FILE_EXISTS);
            }
        }
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return static_cast<int>(ERROR_SUCCESS);
}

}  // namespace plat
