/*
 * Hands a power-off notice to another process through a named mapping and two named events. A
 * writer first gains the writers' lock, then fills the record, signals the relay's event and waits
 * for the end event. The mapping comes from CreateErpLot6Mapping and belongs to the caller, who
 * passes it to each NotifyErpLot6 call and closes it. The waits come from one process-wide
 * structure.
 */
#include "minidriver/zimrasti/ErpLot6Notice.h"

#include "platform/base/Errors.h"
#include "platform/base/Security.h"
#include "platform/base/Time.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <cstring>

namespace zimrasti {
namespace {

constexpr int kLockTries = 40;

// Full access for the system, services, administrators and interactive
// users; handles not inherited.
struct SharedSecurity {
    plat::SECURITY_DESCRIPTOR sd{};
    plat::SECURITY_ATTRIBUTES sa{};
    bool ok = false;
    SharedSecurity() {
        ok = plat::InitializeSecurityDescriptor(&sd, plat::SECURITY_DESCRIPTOR_REVISION) &&
             plat::SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE);
        sa = {sizeof sa, &sd, FALSE};
    }
};

}  // namespace

ErpLot6Waits& ErpLot6Timing() {
    static ErpLot6Waits waits;
    return waits;
}

HANDLE CreateErpLot6Mapping(int) {
    SharedSecurity s;
    if (!s.ok) return nullptr;
    return plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, &s.sa, plat::PAGE_READWRITE, 0,
                                   sizeof(ErpLot6Notice), kErpMapName);
}

int NotifyErpLot6(const char* deviceName, HANDLE mapping, int, uint32_t value) {
    if (!mapping) return 0;
    int delivered = 0;
    SharedSecurity s;
    // Opened, never created: if the relay has not made its event, there is no reader and nothing
    // is written.
    HANDLE event = plat::OpenEvent(plat::EVENT_MODIFY_STATE, FALSE, kErpEventName);
    HANDLE end = s.ok ? plat::CreateEvent(&s.sa, TRUE, FALSE, kErpEndEventName) : nullptr;
    if (event && end) {
        HANDLE lock = nullptr;
        for (int i = 0; i < kLockTries && !lock; ++i) {
            HANDLE m = plat::CreateMutex(nullptr, FALSE, kErpMutexName);
            if (!m) continue;
            // The mutex's existence is the lock; nobody waits on it. Whoever creates the name
            // holds the lock until closing the handle. A handle to an existing mutex is closed at
            // once, or it would keep the name alive after its owner has finished. With the default
            // pause, 40 tries last about 2 seconds.
            if (plat::GetLastError() != plat::ERROR_ALREADY_EXISTS) {
                lock = m;
                break;
            }
            plat::CloseHandle(m);
            const ErpLot6Waits& w = ErpLot6Timing();
            if (w.pause) w.pause(w.lockPauseMs);
            else plat::Sleep(w.lockPauseMs);
        }
        if (lock) {
            if (auto* n = static_cast<ErpLot6Notice*>(plat::MapViewOfFile(mapping, plat::FILE_MAP_ALL_ACCESS, 0, 0, 0))) {
                std::memset(n, 0, sizeof *n);
                if (deviceName) std::memcpy(n->deviceName, deviceName, strnlen(deviceName, 16));
                // A full 16-byte name of "AB" and 14 blanks ends as "AB" and 14 zero bytes.
                for (int i = 15; i >= 0 && n->deviceName[i] == ' '; --i) n->deviceName[i] = 0;
                n->value = value;
                // The record is complete before the event announces it.
                plat::UnmapViewOfFile(n);
                plat::SetEvent(event);
                delivered = plat::WaitForSingleObject(end, ErpLot6Timing().readerWaitMs) == plat::WAIT_OBJECT_0 ? 1 : 0;
            }
            plat::CloseHandle(lock);
        }
    }
    if (event) {
        plat::ResetEvent(event);
        plat::CloseHandle(event);
    }
    if (end) {
        plat::ResetEvent(end);
        plat::CloseHandle(end);
    }
    return delivered;
}

}  // namespace zimrasti
