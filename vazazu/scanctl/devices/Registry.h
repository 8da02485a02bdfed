// CRegistry: a small registry class over the registry store. Every
// operation keeps the Win32 result of its call, the value type and size for
// the caller to inspect, and answers 1 on success, 0 on any error.
#pragma once

#include "platform/base/Types.h"

#include <string>

namespace plat {
struct HKEY__;
}

class CRegistry {
public:
    // Root HKEY_LOCAL_MACHINE, no key open, empty path.
    CRegistry();
    // Closes the open key.
    virtual ~CRegistry();
    // Stores nothing.
    virtual void Serialize() {}

    // Creates (or opens) path below root with all access into the open key.
    int CreateKey(plat::HKEY__* root, const char* path);
    // Remembers path and opens it below root with the access given.
    int OpenKey(const char* path, plat::HKEY__* root, DWORD access);
    // Closes the open key, if any.
    void Close();
    // Writes text (with its terminating zero) as REG_SZ into the value named
    // by the current device's display name.
    int WriteString(const char* text);
    // Reads a 4-byte value into *out.
    int QueryDword(const char* name, DWORD* out);
    // Reads a value of at most 200 bytes into out (cleared first).
    int QueryString(std::string& out, const char* name);

    DWORD LastResult() const { return lastResult_; }
    DWORD LastType() const { return lastType_; }
    DWORD LastSize() const { return lastSize_; }
    bool IsOpen() const { return key_ != nullptr; }

    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

private:
    DWORD lastResult_ = 0;
    DWORD lastType_ = 0;
    DWORD lastSize_ = 0;
    plat::HKEY__* key_ = nullptr;
    std::string path_;
    plat::HKEY__* root_;
};
