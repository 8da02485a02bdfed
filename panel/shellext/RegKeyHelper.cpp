/*
 * Holds at most one registry key at a time. A query or set turns a string id into a path through
 * OpenById, works on key_ and closes it before judging the result, so no handle outlives the call.
 * CreateKey and OpenKey called directly leave the key open until Close, the next open or the
 * destructor. Failures come back as 0, without the error code.
 */
#include "panel/shellext/RegKeyHelper.h"

#include "panel/shellext/PageSet.h"
#include "platform/base/Errors.h"
#include "platform/config/Registry.h"

#include <cstring>
#include <vector>

namespace shellext {

RegKeyHelper::RegKeyHelper() : module_(nullptr), key_(nullptr), path_{} {}

RegKeyHelper::~RegKeyHelper() { Close(); }

void RegKeyHelper::Init(plat::HINSTANCE__* module) {
    module_ = module;
    key_ = nullptr;
    path_[0] = 0;
}

int RegKeyHelper::CreateKey(const char* path) {
    Close();
    if (!path) return 0;
    DWORD disposition = 0;
    if (plat::RegCreateKeyEx(plat::HKEY_LOCAL_MACHINE, path, 0, nullptr, plat::REG_OPTION_NON_VOLATILE,
                             plat::KEY_ALL_ACCESS, nullptr, &key_, &disposition) != plat::ERROR_SUCCESS) {
        key_ = nullptr;
        return 0;
    }
    // The copy stops at 255 characters, and nothing writes the last byte of path_ after the
    // constructor zeroed it, so a longer path is cut but still ends in a zero.
    std::strncpy(path_, path, sizeof path_ - 1);
    return 1;
}

int RegKeyHelper::OpenKey(const char* path) {
    Close();
    if (!path || plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, path, 0, plat::KEY_ALL_ACCESS, &key_) != plat::ERROR_SUCCESS) {
        key_ = nullptr;
        return 0;
    }
    std::strncpy(path_, path, sizeof path_ - 1);
    return 1;
}

void RegKeyHelper::Close() {
    if (key_) plat::RegCloseKey(key_);
    key_ = nullptr;
    path_[0] = 0;
}

int RegKeyHelper::OpenById(UINT stringId, int create) {
    const char* path = ModuleString(stringId);
    if (!*path) return 0;
    return create ? CreateKey(path) : OpenKey(path);
}

int RegKeyHelper::QueryValue(UINT stringId, const char* valueName, void* buffer, DWORD size) {
    if (!buffer || !OpenById(stringId, 0)) return 0;
    // Read into a copy, so that a failed read leaves the caller's buffer as it was.
    std::vector<BYTE> copy(size);
    DWORD type = 0, got = size;
    const LONG rc = plat::RegQueryValueEx(key_, valueName, nullptr, &type, copy.data(), &got);
    Close();
    // With size 4, an 8-byte value fails rather than being cut. An empty value counts as missing.
    if (rc != plat::ERROR_SUCCESS || got == 0) return 0;
    std::memcpy(buffer, copy.data(), got);
    return 1;
}

int RegKeyHelper::QueryString(UINT stringId, const char* valueName, char* buffer, DWORD size) {
    if (!buffer || size == 0) return 0;
    // One byte is held back for the final zero: with size 64, up to 63 stored bytes are read and
    // buffer[63] is cleared.
    const int ok = QueryValue(stringId, valueName, buffer, size - 1);
    if (ok) buffer[size - 1] = 0;  // a stored text need not end in a zero
    return ok;
}

// The size is stored as given, so for text it has to include the ending zero if that is to be
// stored. With create 0, a missing key makes the call fail.
int RegKeyHelper::SetValue(UINT stringId, const char* valueName, DWORD type, const void* data, DWORD size, int create) {
    if (!OpenById(stringId, create)) return 0;
    const LONG rc = plat::RegSetValueEx(key_, valueName, 0, type, static_cast<const BYTE*>(data), size);
    Close();
    return rc == plat::ERROR_SUCCESS ? 1 : 0;
}

int RegKeyHelper::SetStringValue(UINT stringId, const char* valueName, const char* data, DWORD size, int create) {
    return SetValue(stringId, valueName, plat::REG_SZ, data, size, create);
}

int RegKeyHelper::SetBinaryValue(UINT stringId, const char* valueName, const void* data, DWORD size, int create) {
    return SetValue(stringId, valueName, plat::REG_BINARY, data, size, create);
}

int RegKeyHelper::SetDwordValue(UINT stringId, const char* valueName, DWORD value, int create) {
    return SetValue(stringId, valueName, plat::REG_DWORD, &value, sizeof value, create);
}

}  // namespace shellext
