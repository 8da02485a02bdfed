// Device files over the simulated scanner's firmware-protocol devices.
#include "platform/sti/DeviceFile.h"

#include "platform/base/Errors.h"
#include "platform/kernel/Handle.h"
#include "platform/module/Module.h"
#include "platform/sti/ScsiScan.h"
#include "simscanner/FirmwareDevice.h"

#include <cstring>
#include <memory>
#include <type_traits>

namespace plat {
namespace {

// The pointer types are taken from the declarations in FirmwareDevice.h, so a changed signature
// there carries over to the calls here. `loaded` is true only when all five entries were found.
struct FirmLink {
    decltype(&SimScannerFirmOpen) open = nullptr;
    decltype(&SimScannerFirmClose) close = nullptr;
    decltype(&SimScannerFirmWrite) write = nullptr;
    decltype(&SimScannerFirmRead) read = nullptr;
    decltype(&SimScannerFirmScsi) scsi = nullptr;
    bool loaded = false;
};

// The simulated scanner's stream entries, resolved once; a module without
// them offers no device files.
const FirmLink& Firm() {
    // The static initialiser runs once, even with several threads calling. A failed load is kept
    // as well, so later calls don't try again. The module isn't freed here, which keeps the
    // pointers valid.
    static const FirmLink link = [] {
        FirmLink l;
        HMODULE m = LoadLibraryA("simscanner.dll");
        if (!m) return l;
        auto get = [&](auto& fn, const char* name) {
            // `fn` is a reference, so its decltype is a reference type; the cast needs the plain
            // pointer type beneath it.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(GetProcAddress(m, name));
            return fn != nullptr;
        };
        // The single & evaluates every lookup, where && would stop at the first missing entry and
        // leave the later pointers null.
        l.loaded = get(l.open, "SimScannerFirmOpen") & get(l.close, "SimScannerFirmClose") &
                   get(l.write, "SimScannerFirmWrite") & get(l.read, "SimScannerFirmRead") &
                   get(l.scsi, "SimScannerFirmScsi");
        return l;
    }();
    return link;
}

class DeviceFile final : public KernelObject {
public:
    explicit DeviceFile(int h) : handle(h) {}
    // Objects are made only after a successful open, so the close entry is known to be present and
    // the handle is closed once, with the object.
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
    // A missing module counts as result 1 and so reads as "file not found", the same as an unknown
    // port; only result 2 means that the device is not connected.
    const int rc = f.loaded ? f.open(name, &h) : 1;
    if (rc != 0) {
        SetLastError(rc == 2 ? ERROR_DEVICE_NOT_CONNECTED : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return InsertHandle(std::make_shared<DeviceFile>(h));
}

BOOL WriteDeviceFile(HANDLE file, const void* buffer, DWORD bytes, DWORD* written) {
    // Cleared before the lookup, so that a bad handle also reports 0 bytes.
    if (written) *written = 0;
    auto d = LookupHandleAs<DeviceFile>(file);
    if (!d) return FALSE;
    uint32_t n = 0;
    const int rc = Firm().write(d->handle, buffer, bytes, &n);
    // Stored before the result is checked, so a failed write still reports the bytes that `n`
    // counted. A nonzero result becomes the last error unchanged.
    if (written) *written = n;
    return rc == 0 ? TRUE : Fail(static_cast<DWORD>(rc));
}

BOOL ReadDeviceFile(HANDLE file, void* buffer, DWORD bytes, DWORD* read) {
    if (read) *read = 0;
    auto d = LookupHandleAs<DeviceFile>(file);
    if (!d) return FALSE;
    uint32_t n = 0;
    const int rc = Firm().read(d->handle, buffer, bytes, &n);
    // As with writing, the count is passed on even when the read fails.
    if (read) *read = n;
    return rc == 0 ? TRUE : Fail(static_cast<DWORD>(rc));
}

BOOL DeviceIoControl(HANDLE file, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned,
                     void*) {
    if (returned) *returned = 0;
    auto d = LookupHandleAs<DeviceFile>(file);
    if (!d) return FALSE;
    if (code != IOCTL_SCSISCAN_CMD) return Fail(ERROR_INVALID_FUNCTION);
    if (!in || inSize < sizeof(SCSISCAN_CMD)) return Fail(ERROR_INVALID_PARAMETER);
    auto* cmd = static_cast<SCSISCAN_CMD*>(in);
    // The upper limit is the size of the Cdb array, 16 bytes. The status pointer is required
    // because it is written without a further check once the command has run.
    if (cmd->CdbLength < 6 || cmd->CdbLength > 16 || !cmd->pSrbStatus) return Fail(ERROR_INVALID_PARAMETER);
    // Data-out wins when both flags are set: 0xC0 gives 2, 0x40 alone gives 1, and neither gives
    // 0.
    const int direction = (cmd->SrbFlags & SRB_FLAGS_DATA_OUT) ? 2 : (cmd->SrbFlags & SRB_FLAGS_DATA_IN) ? 1 : 0;
    // The smaller of the two sizes counts, so a transfer of 512 into a buffer of 96 asks for 96.
    // Without a buffer the length is 0 and the device gets a null pointer.
    const DWORD length = out ? (cmd->TransferLength < outSize ? cmd->TransferLength : outSize) : 0;
    uint32_t moved = 0;
    uint8_t sense[18] = {}, status = 0;
    const int rc = Firm().scsi(d->handle, cmd->Cdb, cmd->CdbLength, direction, length ? out : nullptr, length, &moved,
                               sense, &status);
    // Only a failure to run the command returns FALSE, and then the caller's status byte stays
    // untouched. A command the device itself rejects still returns TRUE, with the outcome in that
    // byte.
    if (rc != 0) return Fail(static_cast<DWORD>(rc));
    *cmd->pSrbStatus = status == 0 ? SRB_STATUS_SUCCESS : status == 8 ? SRB_STATUS_BUSY : SRB_STATUS_ERROR;
    // Sense is copied for status 2 only and is cut to the shorter side: a SenseLength of 14 gets
    // 14 bytes, one of 32 gets 18 and the rest of the buffer is left as it was.
    if (cmd->pSenseBuffer && status == 2) std::memcpy(cmd->pSenseBuffer, sense, cmd->SenseLength < 18 ? cmd->SenseLength : 18);
    if (returned) *returned = moved;
    return TRUE;
}

}  // namespace plat
