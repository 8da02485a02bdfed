// CRegistry over the registry store.
#include "vazazu/scanctl/devices/Registry.h"

#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"

#include "platform/base/Errors.h"
#include "platform/config/Registry.h"

#include <cstring>

namespace {
constexpr DWORD kMaxStringBytes = 200;
}

CRegistry::CRegistry() : root_(plat::HKEY_LOCAL_MACHINE) {}

CRegistry::~CRegistry() { Close(); }

int CRegistry::CreateKey(plat::HKEY__* root, const char* path) {
    Close();
    root_ = root;
    path_ = path ? path : "";
    lastResult_ = static_cast<DWORD>(plat::RegCreateKeyEx(root, path, 0, nullptr, plat::REG_OPTION_NON_VOLATILE,
                                                          plat::KEY_ALL_ACCESS, nullptr, &key_, nullptr));
    lastType_ = lastSize_ = 0;
    if (lastResult_ != plat::ERROR_SUCCESS) key_ = nullptr;
    return lastResult_ == plat::ERROR_SUCCESS;
}

int CRegistry::OpenKey(const char* path, plat::HKEY__* root, DWORD access) {
    Close();
    root_ = root;
    path_ = path ? path : "";
    lastResult_ = static_cast<DWORD>(plat::RegOpenKeyEx(root, path, 0, access, &key_));
    lastType_ = lastSize_ = 0;
    if (lastResult_ != plat::ERROR_SUCCESS) key_ = nullptr;
    return lastResult_ == plat::ERROR_SUCCESS;
}

void CRegistry::Close() {
    if (key_) plat::RegCloseKey(key_);
    key_ = nullptr;
}

int CRegistry::WriteString(const char* text) {
    if (!text) {
        lastResult_ = plat::ERROR_INVALID_PARAMETER;
        return 0;
    }
    char displayName[80];
    FormatDeviceName(ScannerInfo.ScannerID, displayName, ScannerInfo.NumSameScanners);
    lastType_ = plat::REG_SZ;
    lastSize_ = static_cast<DWORD>(std::strlen(text) + 1);
    lastResult_ = static_cast<DWORD>(
        plat::RegSetValueEx(key_, displayName, 0, plat::REG_SZ, reinterpret_cast<const BYTE*>(text), lastSize_));
    return lastResult_ == plat::ERROR_SUCCESS;
}

int CRegistry::QueryDword(const char* name, DWORD* out) {
    DWORD value = 0;
    lastSize_ = sizeof value;
    lastType_ = 0;
    lastResult_ = static_cast<DWORD>(
        plat::RegQueryValueEx(key_, name, nullptr, &lastType_, reinterpret_cast<BYTE*>(&value), &lastSize_));
    if (lastResult_ != plat::ERROR_SUCCESS) return 0;
    if (out) *out = value;
    return 1;
}

int CRegistry::QueryString(std::string& out, const char* name) {
    char buffer[kMaxStringBytes + 1] = {};
    lastSize_ = kMaxStringBytes;
    lastType_ = 0;
    lastResult_ = static_cast<DWORD>(
        plat::RegQueryValueEx(key_, name, nullptr, &lastType_, reinterpret_cast<BYTE*>(buffer), &lastSize_));
    out.clear();
    if (lastResult_ != plat::ERROR_SUCCESS) return 0;
    out = buffer;
    return 1;
}
