// The holder of one mutex of the scanner-exclusion family: a named,
// system-wide mutex created with this process as its initial owner. The
// scanner access library and the ASPI pass-through mark a scanner as taken
// with a set of these; a name that already exists means another program
// uses the scanner. Shared by both (header only).
#pragma once

#include "platform/base/Errors.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"

#include <cstdio>
#include <string>

namespace devicekeeper {

// The trace hook of the keepers: it receives each line and discards it.
inline void KeeperTrace(const char*) {}

class CDeviceKeeper {
public:
    // Creates the mutex; the keeper is held when the mutex did not exist
    // before (a handle and no error: neither already-exists nor denied).
    explicit CDeviceKeeper(std::string name) : name_(std::move(name)) {
        mutex_ = plat::CreateMutex(nullptr, plat::TRUE, name_.c_str());
        lastError_ = plat::GetLastError();
        owner_ = mutex_ && lastError_ == 0;
        char line[320];
        std::snprintf(line, sizeof line, "## Mutex created : %s,%d\n", name_.c_str(), Held() ? 1 : 0);
        KeeperTrace(line);
    }
    // Releases the mutex when this keeper owns it, and closes it.
    ~CDeviceKeeper() {
        if (!mutex_) return;
        if (owner_) plat::ReleaseMutex(mutex_);
        plat::CloseHandle(mutex_);
        char line[320];
        std::snprintf(line, sizeof line, "## Mutex closed : %s\n", name_.c_str());
        KeeperTrace(line);
    }
    CDeviceKeeper(const CDeviceKeeper&) = delete;
    CDeviceKeeper& operator=(const CDeviceKeeper&) = delete;

    bool Held() const { return mutex_ && lastError_ == 0; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    plat::HANDLE mutex_ = nullptr;
    plat::DWORD lastError_ = 0;
    bool owner_ = false;
};

// The scanner name cut at its last blank (the whole name without one).
inline std::string KeeperBaseName(const std::string& name) {
    const size_t blank = name.rfind(' ');
    return blank == std::string::npos ? name : name.substr(0, blank);
}

inline constexpr char kCommandMutexPrefix[] = "Global\\KvrtwCommandMutex";

}  // namespace devicekeeper
