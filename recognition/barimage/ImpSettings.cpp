#include "recognition/barimage/ImpSettings.h"

#include "platform/base/Errors.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"

#include <cstdio>
#include <cstring>

// ---- RegAccess.

RegAccess::RegAccess() = default;
RegAccess::~RegAccess() { Close(); }

RegAccess& RegAccess::operator=(const RegAccess& other) {
    hkey = other.hkey;
    return *this;
}

void RegAccess::Close() {
    if (hkey != nullptr) plat::RegCloseKey(hkey);
    hkey = nullptr;
}

int RegAccess::OpenKey(plat::HKEY root, const char* subkey, DWORD access, bool create) {
    Close();
    if (root == nullptr || subkey == nullptr || *subkey == '\0') {
        plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
        return 0;
    }
    plat::HKEY key = nullptr;
    LONG rc = create ? plat::RegCreateKeyEx(root, subkey, 0, nullptr, 0, access, nullptr, &key, nullptr)
                     : plat::RegOpenKeyEx(root, subkey, 0, access, &key);
    if (rc != plat::ERROR_SUCCESS) {
        plat::SetLastError(static_cast<DWORD>(rc));
        return 0;
    }
    hkey = key;
    return 1;
}

int RegAccess::Open(plat::HKEY root, const char* subkey, DWORD access) { return OpenKey(root, subkey, access, false); }
int RegAccess::Create(plat::HKEY root, const char* subkey, DWORD access) { return OpenKey(root, subkey, access, true); }

int RegAccess::Read(const char* name, unsigned char* out, LONG size, DWORD* got, DWORD type) {
    if (hkey == nullptr) {
        plat::SetLastError(plat::ERROR_CANTREAD);
        return 0;
    }
    DWORD actualType = 0;
    DWORD needed = 0;
    LONG rc = plat::RegQueryValueEx(hkey, name, nullptr, &actualType, nullptr, &needed);
    if (rc != plat::ERROR_SUCCESS) {
        plat::SetLastError(static_cast<DWORD>(rc));
        return 0;
    }
    if (actualType != type) {
        plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (size < 0 || needed > static_cast<DWORD>(size)) {
        plat::SetLastError(plat::ERROR_MORE_DATA);
        return 0;
    }
    DWORD length = static_cast<DWORD>(size);
    rc = plat::RegQueryValueEx(hkey, name, nullptr, &actualType, out, &length);
    if (rc != plat::ERROR_SUCCESS || actualType != type) {
        plat::SetLastError(rc != plat::ERROR_SUCCESS ? static_cast<DWORD>(rc) : plat::ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (got != nullptr) *got = length;
    return 1;
}

int RegAccess::Read(const char* name, char* out, LONG size) {
    if (out == nullptr || size < 1) return 0;
    DWORD got = 0;
    if (!Read(name, reinterpret_cast<unsigned char*>(out), size, &got, plat::REG_SZ)) {
        out[0] = '\0';
        return 0;
    }
    out[size - 1] = '\0';
    if (got < static_cast<DWORD>(size)) out[got] = '\0';
    return 1;
}

int RegAccess::Read(const char* name, LONG* out) {
    int32_t v = 0;
    DWORD got = 0;
    if (!Read(name, reinterpret_cast<unsigned char*>(&v), sizeof v, &got, plat::REG_DWORD) || got != sizeof v) return 0;
    *out = v;
    return 1;
}

int RegAccess::Read(const char* name, double* out, LONG divisor) {
    LONG v = 0;
    if (!Read(name, &v)) return 0;
    *out = static_cast<double>(v) / divisor;
    return 1;
}

int RegAccess::Read(const char* name, float* out, LONG divisor) {
    double v = 0;
    if (!Read(name, &v, divisor)) return 0;
    *out = static_cast<float>(v);
    return 1;
}

void RegAccess::GetData(const char* name, double* out, LONG divisor, double defaultValue) {
    if (!Read(name, out, divisor)) *out = defaultValue;
}

void RegAccess::GetData(const char* name, LONG* out, LONG defaultValue) {
    if (!Read(name, out)) *out = defaultValue;
}

void RegAccess::GetData(const char* name, char* out, LONG size, const char* defaultValue) {
    if (out == nullptr || size <= 0) return;
    if (!Read(name, out, size)) std::snprintf(out, static_cast<size_t>(size), "%s", defaultValue ? defaultValue : "");
}

void RegAccess::GetData2(const char* name, double* out, LONG divisor) { Read(name, out, divisor); }
void RegAccess::GetData2(const char* name, LONG* out) { Read(name, out); }

void RegAccess::GetData2(const char* name, char* out, LONG size) {
    if (out == nullptr || size <= 0) return;
    // A string that cannot be read leaves out as it was.
    char* copy = new char[static_cast<size_t>(size)];
    if (Read(name, copy, size)) std::memcpy(out, copy, static_cast<size_t>(size));
    delete[] copy;
}

int RegAccess::Write(const char* name, const unsigned char* data, DWORD size, DWORD type) {
    if (hkey == nullptr) {
        plat::SetLastError(plat::ERROR_CANTWRITE);
        return 0;
    }
    LONG rc = plat::RegSetValueEx(hkey, name, 0, type, data, size);
    if (rc != plat::ERROR_SUCCESS) {
        plat::SetLastError(static_cast<DWORD>(rc));
        return 0;
    }
    return 1;
}

int RegAccess::Write(const char* name, const char* text) {
    if (text == nullptr) return 0;
    return Write(name, reinterpret_cast<const unsigned char*>(text), static_cast<DWORD>(std::strlen(text) + 1),
                 plat::REG_SZ);
}

int RegAccess::Write(const char* name, LONG value) {
    int32_t v = value;
    return Write(name, reinterpret_cast<const unsigned char*>(&v), sizeof v, plat::REG_DWORD);
}

int RegAccess::Write(const char* name, double value, LONG scale) {
    return Write(name, static_cast<LONG>(value * scale));
}

int RegAccess::Delete(const char* name) {
    if (hkey == nullptr) {
        plat::SetLastError(plat::ERROR_BADKEY);
        return 0;
    }
    LONG rc = plat::RegDeleteValue(hkey, name);
    if (rc != plat::ERROR_SUCCESS) {
        plat::SetLastError(static_cast<DWORD>(rc));
        return 0;
    }
    return 1;
}

int RegAccess::DeleteKey(plat::HKEY root, const char* subkey) {
    if (root == nullptr || subkey == nullptr) {
        plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG rc = plat::RegDeleteKey(root, subkey);
    if (rc != plat::ERROR_SUCCESS) {
        plat::SetLastError(static_cast<DWORD>(rc));
        return 0;
    }
    return 1;
}

// ---- ProfAccess.

namespace {
void CopyName(char (&dst)[260], const char* src) { std::snprintf(dst, sizeof dst, "%s", src ? src : ""); }
}  // namespace

ProfAccess::ProfAccess() : file{}, section{} {}

ProfAccess::ProfAccess(const char* sectionName, const char* fileName) : file{}, section{} {
    CopyName(section, sectionName);
    CopyName(file, fileName);
}

ProfAccess& ProfAccess::operator=(const ProfAccess& other) {
    std::memcpy(file, other.file, sizeof file);
    std::memcpy(section, other.section, sizeof section);
    return *this;
}

void ProfAccess::Open(const char* sectionName, const char* fileName) {
    if (sectionName != nullptr) CopyName(section, sectionName);
    if (fileName != nullptr) CopyName(file, fileName);
}

int ProfAccess::Read(const char* key, char* out, DWORD size, const char* defaultValue) {
    if (key == nullptr || *key == '\0' || out == nullptr || size == 0) return 0;
    DWORD n = plat::GetPrivateProfileString(section, key, defaultValue ? defaultValue : "", out, size, file);
    return n < size - 1 ? 1 : 0;
}

UINT ProfAccess::Read(const char* key, int defaultValue) {
    if (key == nullptr || *key == '\0') return static_cast<UINT>(defaultValue);
    return plat::GetPrivateProfileInt(section, key, defaultValue, file);
}

int ProfAccess::Write(const char* key, const char* text) {
    if (key == nullptr || *key == '\0') return 0;
    return plat::WritePrivateProfileString(section, key, text, file) ? 1 : 0;
}

int ProfAccess::Write(const char* key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return Write(key, text);
}
