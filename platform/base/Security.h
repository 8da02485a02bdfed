// Access rights of folders that several users share: an access-control
// list reduced to the permission bits a created folder gets, the security
// descriptor and attributes that carry it, local memory that holds it, and
// the shell's creation of a folder with its missing parents.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

namespace plat {

using HLOCAL = void*;

// The rights a folder is created with (permission bits, as chmod takes
// them); the umask does not narrow them.
struct ACL {
    uint32_t mode;
};
using PACL = ACL*;

inline constexpr DWORD SECURITY_DESCRIPTOR_REVISION = 1;

struct SECURITY_DESCRIPTOR {
    DWORD revision;
    BOOL daclPresent;
    PACL dacl;
};

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};

// Local memory (zero-filled with LMEM_ZEROINIT); LocalFree returns null on
// success and accepts null.
inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
PLAT_API HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
PLAT_API HLOCAL LocalFree(HLOCAL memory);

// An empty descriptor; FALSE with ERROR_INVALID_PARAMETER for another revision.
PLAT_API BOOL InitializeSecurityDescriptor(SECURITY_DESCRIPTOR* descriptor, DWORD revision);
PLAT_API BOOL SetSecurityDescriptorDacl(SECURITY_DESCRIPTOR* descriptor, BOOL present, PACL dacl, BOOL defaulted);

// What SetFileSecurityA changes: the discretionary access list.
inline constexpr DWORD DACL_SECURITY_INFORMATION = 0x00000004;

// Gives the file the access list of the descriptor: without a list (none
// present, or a null one) every user may read and rewrite the file (0666),
// else the list's permission bits. FALSE with the error met when the file's
// rights cannot be changed (ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND).
PLAT_API BOOL SetFileSecurityA(const char* path, DWORD what, const SECURITY_DESCRIPTOR* descriptor);

// Creates the folder and its missing parents; the folders it creates get the
// rights of the attributes' access-control list, if any. ERROR_SUCCESS, or
// ERROR_ALREADY_EXISTS when the folder was there, else the error met
// (ERROR_PATH_NOT_FOUND for an empty or relative path, ERROR_ACCESS_DENIED,
// ERROR_FILE_EXISTS when a file is in the way).
PLAT_API int SHCreateDirectoryExA(void* window, const char* path, const SECURITY_ATTRIBUTES* attributes);

}  // namespace plat
