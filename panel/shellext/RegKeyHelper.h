// The module's settings under HKEY_LOCAL_MACHINE, with key paths taken from
// the string table of the bound module. Every operation opens and closes
// the key itself.
#pragma once

#include "platform/base/Types.h"

namespace plat {
struct HINSTANCE__;
struct HKEY__;
}  // namespace plat

namespace shellext {

class RegKeyHelper {
public:
    RegKeyHelper();
    ~RegKeyHelper();
    RegKeyHelper(const RegKeyHelper&) = delete;
    RegKeyHelper& operator=(const RegKeyHelper&) = delete;

    void Init(plat::HINSTANCE__* module);
    int CreateKey(const char* path);
    int OpenKey(const char* path);
    void Close();
    int QueryString(UINT stringId, const char* valueName, char* buffer, DWORD size);
    int QueryValue(UINT stringId, const char* valueName, void* buffer, DWORD size);
    int SetStringValue(UINT stringId, const char* valueName, const char* data, DWORD size, int create);
    int SetBinaryValue(UINT stringId, const char* valueName, const void* data, DWORD size, int create);
    int SetDwordValue(UINT stringId, const char* valueName, DWORD value, int create);

private:
    int OpenById(UINT stringId, int create);
    int SetValue(UINT stringId, const char* valueName, DWORD type, const void* data, DWORD size, int create);

    plat::HINSTANCE__* module_;
    plat::HKEY__* key_;
    char path_[256];
};

}  // namespace shellext
