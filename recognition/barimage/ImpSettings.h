// Registry and INI access of the recognition image library: the barcode
// engine's libraries read their settings through these, scaling integer
// values to fractions. Neither class raises: results and the thread's last
// error report failures.
#pragma once

#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

namespace plat {
struct HKEY__;
}

class BARIMAGE_API RegAccess {
public:
    RegAccess();
    ~RegAccess();
    // Copies the handle: both objects then close the same key.
    RegAccess& operator=(const RegAccess& other);

    // Closes a held key and opens (or creates) root\subkey: 1, or 0 with the
    // last error (ERROR_INVALID_PARAMETER for a null root or an empty subkey).
    int Open(plat::HKEY__* root, const char* subkey, DWORD access);
    int Create(plat::HKEY__* root, const char* subkey, DWORD access);
    plat::HKEY__* HKey() const { return hkey; }

    // 1 only when the value exists, fits size bytes and has exactly the type;
    // a type mismatch gives 0 with ERROR_INVALID_PARAMETER and out unchanged.
    int Read(const char* name, unsigned char* out, LONG size, DWORD* got, DWORD type);
    // A string value; out is NUL-terminated, and empty when the read fails.
    int Read(const char* name, char* out, LONG size);
    int Read(const char* name, LONG* out);
    // The 32-bit value as a signed integer divided by divisor.
    int Read(const char* name, double* out, LONG divisor);
    int Read(const char* name, float* out, LONG divisor);

    // The value, or the default when there is no key or value.
    void GetData(const char* name, double* out, LONG divisor, double defaultValue);
    void GetData(const char* name, LONG* out, LONG defaultValue);
    void GetData(const char* name, char* out, LONG size, const char* defaultValue);
    // The same, leaving out unchanged when there is no key or value.
    void GetData2(const char* name, double* out, LONG divisor);
    void GetData2(const char* name, LONG* out);
    void GetData2(const char* name, char* out, LONG size);

    int Write(const char* name, const unsigned char* data, DWORD size, DWORD type);
    int Write(const char* name, const char* text);
    int Write(const char* name, LONG value);
    // Stores value * scale truncated toward zero as a 32-bit value.
    int Write(const char* name, double value, LONG scale);
    int Delete(const char* name);
    static int DeleteKey(plat::HKEY__* root, const char* subkey);

private:
    int OpenKey(plat::HKEY__* root, const char* subkey, DWORD access, bool create);
    void Close();

    plat::HKEY__* hkey = nullptr;
};

class BARIMAGE_API ProfAccess {
public:
    ProfAccess();
    ProfAccess(const char* section, const char* file);
    ProfAccess& operator=(const ProfAccess& other);

    // Replaces each name that is not null.
    void Open(const char* section, const char* file);
    // 1 when the text fit (shorter than size - 1), 0 when it was cut or the
    // key, out or size is missing. A null default is an empty text.
    int Read(const char* key, char* out, DWORD size, const char* defaultValue);
    UINT Read(const char* key, int defaultValue);
    int Write(const char* key, const char* text);
    int Write(const char* key, int value);

private:
    char file[260];
    char section[260];
};
