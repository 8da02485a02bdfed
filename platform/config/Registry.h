// The registry: Win32 Reg* functions over a file-backed store below the state
// root ("registry/HKLM", "registry/HKCU", "registry/HKU"). HKEY_CLASSES_ROOT is
// HKEY_LOCAL_MACHINE\Software\Classes. Names and string data are narrow byte
// strings as the "A" functions take them; key names compare without regard to
// ASCII case. Opened keys are handles of the kernel handle table, so a closed
// or unknown HKEY is refused with ERROR_INVALID_HANDLE.
//
// Limits as Windows has them: a key name component up to 255 characters, a
// value name up to 16383, keys at most 512 levels below the hive root
// (HKEY_CLASSES_ROOT's keys count the two levels of Software\Classes); a
// longer name or a deeper path gives ERROR_INVALID_PARAMETER. Access
// rights are checked as Windows checks them: querying needs KEY_QUERY_VALUE,
// enumerating subkeys KEY_ENUMERATE_SUB_KEYS, setting or deleting values
// KEY_SET_VALUE, creating a new subkey KEY_CREATE_SUB_KEY. The 32/64-bit view
// flags are accepted and ignored (one view). Volatile keys are stored as others.
#pragma once

#include "platform/base/Api.h"
#include "platform/base/Types.h"

#include <string>
#include <string_view>

namespace plat {

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

namespace detail {
inline HKEY PredefinedKey(uint32_t v) {
    // Predefined keys are 32-bit values sign-extended to pointer width.
    return reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(v)));
}
}  // namespace detail

inline HKEY const HKEY_CLASSES_ROOT = detail::PredefinedKey(0x80000000u);
inline HKEY const HKEY_CURRENT_USER = detail::PredefinedKey(0x80000001u);
inline HKEY const HKEY_LOCAL_MACHINE = detail::PredefinedKey(0x80000002u);
inline HKEY const HKEY_USERS = detail::PredefinedKey(0x80000003u);
inline HKEY const HKEY_PERFORMANCE_DATA = detail::PredefinedKey(0x80000004u);  // not stored: ERROR_INVALID_HANDLE
inline HKEY const HKEY_CURRENT_CONFIG = detail::PredefinedKey(0x80000005u);    // not stored: ERROR_INVALID_HANDLE

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;
inline constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

// Access rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_EXECUTE = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;
inline constexpr REGSAM READ_CONTROL = 0x00020000;
inline constexpr REGSAM WRITE_DAC = 0x00040000;
inline constexpr REGSAM WRITE_OWNER = 0x00080000;

// Options and dispositions of RegCreateKeyEx.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr DWORD kRegMaxKeyNameLength = 255;
inline constexpr DWORD kRegMaxValueNameLength = 16383;

// Every function returns ERROR_SUCCESS or a Win32 error code: among them
// ERROR_INVALID_HANDLE (key not open), ERROR_FILE_NOT_FOUND (key or value
// missing), ERROR_ACCESS_DENIED (right not granted), ERROR_KEY_DELETED (the
// open key was deleted), ERROR_BADDB (the hive's store file is malformed; it
// is left untouched) and ERROR_INVALID_PARAMETER (bad argument, over-long name).

// Opens subKey below key, creating every missing key on the way.
// disposition (may be null) tells REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
// securityAttributes is ignored; className is stored nowhere.
PLAT_API LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options,
                             REGSAM access, const void* securityAttributes, HKEY* result, DWORD* disposition);
// Opens an existing subKey (null or "" opens key itself again). ERROR_FILE_NOT_FOUND when missing.
PLAT_API LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
// The older forms: all access granted.
PLAT_API LONG RegCreateKey(HKEY key, const char* subKey, HKEY* result);
PLAT_API LONG RegOpenKey(HKEY key, const char* subKey, HKEY* result);
// Closes an opened key; closing a predefined key succeeds and does nothing.
PLAT_API LONG RegCloseKey(HKEY key);

// Reads a value (null or "" name: the default value). type, data and size may
// each be null; *size holds the buffer size in bytes and receives the value's
// size. A small buffer gives ERROR_MORE_DATA with the needed size in *size;
// data without size gives ERROR_INVALID_PARAMETER.
PLAT_API LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                              DWORD* size);
// Stores a value of any type with size bytes of data, as given.
PLAT_API LONG RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                            DWORD size);
// Deletes a value; ERROR_FILE_NOT_FOUND when missing.
PLAT_API LONG RegDeleteValue(HKEY key, const char* valueName);
// Deletes subKey (null or "": key itself) with its values. ERROR_ACCESS_DENIED
// when it has subkeys or is a predefined key, ERROR_FILE_NOT_FOUND when missing.
PLAT_API LONG RegDeleteKey(HKEY key, const char* subKey);
// Deletes subKey with everything below it; a null subKey empties key (its
// values and subkeys) but keeps it.
PLAT_API LONG RegDeleteTree(HKEY key, const char* subKey);

// The subkey at index (sorted without regard to case). *nameLength holds the
// buffer size in characters and receives the name's length without the NUL;
// ERROR_MORE_DATA when it does not fit, ERROR_NO_MORE_ITEMS past the end.
// className/classLength: an empty class. lastWriteTime (8 bytes) is zeroed.
PLAT_API LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved,
                           char* className, DWORD* classLength, void* lastWriteTime);
PLAT_API LONG RegEnumKey(HKEY key, DWORD index, char* name, DWORD nameSize);
// The value at index (in the order the values were first set); name as for
// RegEnumKeyEx, type/data/size as for RegQueryValueEx.
PLAT_API LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved, DWORD* type,
                           BYTE* data, DWORD* size);
// Counts and longest lengths (names in characters without the NUL, data in
// bytes) of the key's subkeys and values. Every pointer may be null.
PLAT_API LONG RegQueryInfoKey(HKEY key, char* className, DWORD* classLength, DWORD* reserved, DWORD* subKeys,
                              DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                              DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD* securityDescriptorSize,
                              void* lastWriteTime);

// Win32 "A" names.
inline LONG RegCreateKeyExA(HKEY k, const char* s, DWORD r, char* c, DWORD o, REGSAM a, const void* sa, HKEY* h,
                            DWORD* d) {
    return RegCreateKeyEx(k, s, r, c, o, a, sa, h, d);
}
inline LONG RegOpenKeyExA(HKEY k, const char* s, DWORD o, REGSAM a, HKEY* h) { return RegOpenKeyEx(k, s, o, a, h); }
inline LONG RegQueryValueExA(HKEY k, const char* n, DWORD* r, DWORD* t, BYTE* d, DWORD* s) {
    return RegQueryValueEx(k, n, r, t, d, s);
}
inline LONG RegSetValueExA(HKEY k, const char* n, DWORD r, DWORD t, const BYTE* d, DWORD s) {
    return RegSetValueEx(k, n, r, t, d, s);
}
inline LONG RegDeleteValueA(HKEY k, const char* n) { return RegDeleteValue(k, n); }
inline LONG RegDeleteKeyA(HKEY k, const char* s) { return RegDeleteKey(k, s); }

// Replaces a key's access list. The store keeps no access list per key:
// every key is open to whoever may write the store (the file rights of the
// state root's registry folder), which is what an access list granting full
// control to the administrators and the system gives. So this only checks
// its arguments: ERROR_SUCCESS for a key opened with WRITE_DAC (or a
// predefined key), ERROR_ACCESS_DENIED for a key opened without it,
// ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER for a null descriptor.
PLAT_API LONG RegSetKeySecurity(HKEY key, DWORD securityInformation, const void* descriptor);

// ---- Helpers for the common cases ----

// The file that holds a predefined root's values (to tell who can have
// written them); "" for another key or when its folder cannot be made.
PLAT_API std::string RegStoreFile(HKEY root);

// A REG_DWORD value of root\subKey, or def when the key or value is missing
// or the value is of another type.
PLAT_API DWORD RegReadDword(HKEY root, std::string_view subKey, std::string_view valueName, DWORD def);
// A REG_SZ or REG_EXPAND_SZ value up to its first NUL, or def likewise.
PLAT_API std::string RegReadString(HKEY root, std::string_view subKey, std::string_view valueName,
                                   std::string_view def);
// Creates root\subKey when missing and sets a REG_DWORD / REG_SZ value
// (stored with its terminating NUL). Returns the Win32 result.
PLAT_API LONG RegWriteDword(HKEY root, std::string_view subKey, std::string_view valueName, DWORD value);
PLAT_API LONG RegWriteString(HKEY root, std::string_view subKey, std::string_view valueName,
                             std::string_view value);

// Closes an opened key when it goes out of scope.
class RegKey {
public:
    RegKey() = default;
    explicit RegKey(HKEY k) : k_(k) {}
    ~RegKey() { reset(); }
    RegKey(RegKey&& o) noexcept : k_(o.release()) {}
    RegKey& operator=(RegKey&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    HKEY get() const { return k_; }
    HKEY* put() {
        reset();
        return &k_;
    }
    explicit operator bool() const { return k_ != nullptr; }
    HKEY release() {
        HKEY k = k_;
        k_ = nullptr;
        return k;
    }
    void reset(HKEY k = nullptr) {
        if (k_) RegCloseKey(k_);
        k_ = k;
    }

private:
    HKEY k_ = nullptr;
};

}  // namespace plat
