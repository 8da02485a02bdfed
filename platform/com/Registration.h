// Registration of in-process servers in our registry store, below
// HKEY_CLASSES_ROOT\CLSID: a class key with its InprocServer32 entry, and
// handler entries below another class key. Users link plat_config.
#pragma once

#include "platform/base/Guid.h"
#include "platform/com/Com.h"
#include "platform/config/Registry.h"

#include <string>

namespace plat {

inline HRESULT HresultOfRegistry(LONG rc) {
    return rc == static_cast<LONG>(ERROR_SUCCESS) ? S_OK : static_cast<HRESULT>((static_cast<DWORD>(rc) & 0xFFFF) | 0x80070000u);
}

inline std::string ClassKeyPath(REFCLSID clsid) { return "CLSID\\" + GuidToString(clsid); }

// Writes one default or named string value, creating the key.
inline HRESULT WriteClassString(const std::string& key, const char* name, const std::string& value) {
    HKEY k = nullptr;
    LONG rc = RegCreateKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                             nullptr, &k, nullptr);
    if (rc != static_cast<LONG>(ERROR_SUCCESS)) return HresultOfRegistry(rc);
    rc = RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    RegCloseKey(k);
    return HresultOfRegistry(rc);
}

// Removes a key with everything below it; a missing key is no failure.
inline HRESULT RemoveClassTree(const std::string& key) {
    const LONG rc = RegDeleteTree(HKEY_CLASSES_ROOT, key.c_str());
    return rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND) ? S_OK : HresultOfRegistry(rc);
}

// Removes a key only when it has no subkeys and no values left.
inline void RemoveClassKeyIfEmpty(const std::string& key) {
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_ALL_ACCESS, &k) != static_cast<LONG>(ERROR_SUCCESS)) return;
    DWORD subKeys = 0, values = 0;
    const LONG rc = RegQueryInfoKey(k, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                                    nullptr, nullptr);
    RegCloseKey(k);
    if (rc == static_cast<LONG>(ERROR_SUCCESS) && subKeys == 0 && values == 0) RegDeleteKey(HKEY_CLASSES_ROOT, key.c_str());
}

// The class key, replaced whole: its description and its in-process server
// with the threading model.
inline HRESULT RegisterInprocServer(REFCLSID clsid, const char* description, const std::string& modulePath,
                                    const char* threadingModel) {
    const std::string key = ClassKeyPath(clsid);
    HRESULT hr = RemoveClassTree(key);
    if (hr < 0) return hr;
    hr = WriteClassString(key, nullptr, description);
    if (hr < 0) return hr;
    hr = WriteClassString(key + "\\InprocServer32", nullptr, modulePath);
    if (hr < 0) return hr;
    return WriteClassString(key + "\\InprocServer32", "ThreadingModel", threadingModel);
}

// A type library's entries below HKEY_CLASSES_ROOT\TypeLib\{libid}\VERSION:
// its help string, the module that holds it for the locale (hexadecimal, no
// leading zeros) on this platform, its flags and its help folder. Gives the
// first failing registry result.
inline HRESULT RegisterTypeLibrary(const GUID& libid, const char* version, const char* localeHex, const std::string& helpString,
                                   const std::string& modulePath, const std::string& helpDir) {
    const std::string key = "TypeLib\\" + GuidToString(libid) + "\\" + version;
    HRESULT hr = WriteClassString(key, nullptr, helpString);
    if (hr < 0) return hr;
    hr = WriteClassString(key + "\\" + localeHex + "\\win64", nullptr, modulePath);
    if (hr < 0) return hr;
    hr = WriteClassString(key + "\\FLAGS", nullptr, "0");
    if (hr < 0) return hr;
    return WriteClassString(key + "\\HELPDIR", nullptr, helpDir);
}

// Removes one version of a type library, and the library's key when no
// other version remains; a library that is not registered is no failure.
inline HRESULT UnregisterTypeLibrary(const GUID& libid, const char* version) {
    const std::string lib = "TypeLib\\" + GuidToString(libid);
    const HRESULT hr = RemoveClassTree(lib + "\\" + version);
    if (hr < 0) return hr;
    RemoveClassKeyIfEmpty(lib);
    return S_OK;
}

}  // namespace plat
