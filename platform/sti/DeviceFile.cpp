// Device files over the simulated scanner's firmware-protocol devices.
#include "platform/sti/DeviceFile.h"

#include "platform/base/Errors.h"
#include "platform/kernel/Handle.h"
#include "platform/module/Module.h"
#include "simscanner/FirmwareDevice.h"

#include <memory>
#include <type_traits>

namespace plat {
namespace {

struct FirmLink {
    decltype(&SimScannerFirmOpen) open = nullptr;
    decltype(&SimScannerFirmClose) close = nullptr;
    decltype(&SimScannerFirmWrite) write = nullptr;
    decltype(&SimScannerFirmRead) read = nullptr;
    bool loaded = false;
};

// The simulated scanner's stream entries, resolved once; a module without
// them offers no device files.
const FirmLink& Firm() {
    static const FirmLink link = [] {
        FirmLink l;
        HMODULE m = LoadLibraryA("simscanner.dll");
        if (!m) return l;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(GetProcAddress(m, name));
            return fn != nullptr;
        };
        l.loaded = get(l.open, "SimScannerFirmOpen") & get(l.close, "SimScannerFirmClose") &
                   get(l.write, "SimScannerFirmWrite") & get(l.read, "SimScannerFirmRead");
        return l;
    }();
    return link;
}

class DeviceFile final : public KernelObject {
public:
    explicit DeviceFile(int h) : handle(h) {}
    ~DeviceFile() override { Firm().close(handle); }
    const int handle;
};

BOOL Fail(DWORD e) {
    SetLastError(e);
    return FALSE;
}

}  // namespace

HANDLE CreateDeviceFileA(const char* name, DWORD, DWORD, const void*, DWORD disposition, DWORD, HANDLE) {
    if (!name || disposition != OPEN_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const FirmLink& f = Firm();
    int h = 0;
    const int rc = f.loaded ? f.open(name, &h) : 1;
    if (rc != 0) {
        SetLastError(rc == 2 ? ERROR_DEVICE_NOT_CONNECTED : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return InsertHandle(std::make_shared<DeviceFile>(h));
}

BOOL WriteDeviceFile(HANDLE file, const void* buffer, DWORD bytes, DWORD* written) {
    if (written) *written = 0;
    auto d = LookupHandleAs<DeviceFile>(file);
    if (!d) return FALSE;
    uint32_t n = 0;
    const int rc = Firm().write(d->handle, buffer, bytes, &n);
    if (written) *written = n;
    return rc == 0 ? TRUE : Fail(static_cast<DWORD>(rc));
}

BOOL ReadDeviceFile(HANDLE file, void* buffer, DWORD bytes, DWORD* read) {
    if (read) *read = 0;
    auto d = LookupHandleAs<DeviceFile>(file);
    if (!d) return FALSE;
    uint32_t n = 0;
    const int rc = Firm().read(d->handle, buffer, bytes, &n);
    if (read) *read = n;
    return rc == 0 ? TRUE : Fail(static_cast<DWORD>(rc));
}

BOOL DeviceIoControl(HANDLE file, DWORD, void*, DWORD, void*, DWORD, DWORD* returned, void*) {
    if (returned) *returned = 0;
    if (!LookupHandleAs<DeviceFile>(file)) return FALSE;
    return Fail(ERROR_INVALID_FUNCTION);
}

}  // namespace plat
