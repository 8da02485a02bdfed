// The still-image service's cross-process lock of one device: a named
// mutex held by a thread of its own, so that the lock can be given up from
// any thread of the process. Internal to the service.
#pragma once

#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace plat::sti_detail {

class DeviceLock {
public:
    explicit DeviceLock(std::string name) : name_(std::move(name)) {}
    ~DeviceLock() { Unlock(); }

    bool Held() const { return holder_.joinable(); }

    // True when the lock is held (now or already); false after the time-out.
    bool Lock(DWORD timeoutMs) {
        if (Held()) return true;
        std::promise<bool> acquired;
        std::future<bool> result = acquired.get_future();
        release_ = false;
        holder_ = std::thread([this, timeoutMs, p = std::move(acquired)]() mutable {
            HANDLE mutex = CreateMutex(nullptr, FALSE, name_.c_str());
            const DWORD w = mutex ? WaitForSingleObject(mutex, timeoutMs) : WAIT_FAILED;
            const bool ok = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
            p.set_value(ok);
            if (ok) {
                std::unique_lock<std::mutex> lk(m_);
                cv_.wait(lk, [this] { return release_; });
                ReleaseMutex(mutex);
            }
            if (mutex) CloseHandle(mutex);
        });
        if (result.get()) return true;
        holder_.join();
        return false;
    }

    // True when the lock was held and is now given up.
    bool Unlock() {
        if (!Held()) return false;
        {
            std::lock_guard<std::mutex> lk(m_);
            release_ = true;
        }
        cv_.notify_all();
        holder_.join();
        return true;
    }

private:
    std::string name_;
    std::thread holder_;
    std::mutex m_;
    std::condition_variable cv_;
    bool release_ = false;
};

// The lock's name for a device's internal name.
inline std::string DeviceLockName(const char* internalName) {
    std::string n = "Global\\KorvaneStiDevice_";
    for (const char* p = internalName; *p; ++p) n += (*p == '\\' || *p == '/') ? '-' : *p;
    return n;
}

}  // namespace plat::sti_detail
