// What the manager side and the service side of the service layer share:
// the database key of a service and the names and layout of the state a
// running service publishes.
#pragma once

#include "platform/base/Types.h"
#include "platform/service/Service.h"

#include <cstdint>
#include <string>

namespace plat::service_detail {

inline constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";
inline constexpr char kServiceNameVariable[] = "KORVANE_SERVICE_NAME";
inline constexpr uint32_t kLiveMagic = 0x4353564B;  // "KVSC"
inline constexpr DWORD kLiveSize = 4096;

// The state a running service publishes (a named mapping of kLiveSize
// bytes), read and written under the service's lock.
struct LiveService {
    uint32_t magic;
    uint32_t pid;          // the service's process
    SERVICE_STATUS status;
    uint32_t controlSeq;   // raised by the manager with each control
    uint32_t controlCode;  // the control of controlSeq
    uint32_t ackSeq;       // controlSeq of the last control the handler finished
};

// The database key of a service ("" for a name that cannot be one).
std::string ServiceKey(const std::string& name);
// Whether a name can be a service name.
bool IsServiceName(const char* name);

// The names of the service's named objects.
std::string LiveMappingName(const std::string& name);
std::string LiveLockName(const std::string& name);
std::string ControlEventName(const std::string& name);

// Holds the service's lock while in scope (the lock may be missing: then
// nothing is held).
class LiveLock {
public:
    explicit LiveLock(const std::string& name);
    ~LiveLock();
    LiveLock(const LiveLock&) = delete;
    LiveLock& operator=(const LiveLock&) = delete;

private:
    void* mutex_ = nullptr;
};

// Deletes the database key of a deleted service once it no longer runs.
void DropIfDeletedAndStopped(const std::string& name);

// Whether the process of a published state still runs.
bool ProcessAlive(uint32_t pid);

}  // namespace plat::service_detail
