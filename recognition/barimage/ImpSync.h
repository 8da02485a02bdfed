// Locks of the recognition image library (used by its log).
#pragma once

#include "platform/kernel/Sync.h"

// A lock over a kernel handle.
class ImpSyncObject {
public:
    virtual ~ImpSyncObject();
    // 1 when the handle became signalled within milliseconds.
    virtual int Wait(long milliseconds);
    virtual void Unlock() = 0;

protected:
    plat::HANDLE handle_ = nullptr;
};

// A recursive critical section of the process.
class ImpCriticalSection : public ImpSyncObject {
public:
    ImpCriticalSection();
    ~ImpCriticalSection() override;
    ImpCriticalSection(const ImpCriticalSection&) = delete;
    ImpCriticalSection& operator=(const ImpCriticalSection&) = delete;
    void Lock();
    void Unlock() override;

private:
    plat::CRITICAL_SECTION cs_;
};

// Holds an ImpCriticalSection for a scope.
class ImpLock {
public:
    explicit ImpLock(ImpCriticalSection& cs) : cs_(cs) { cs_.Lock(); }
    ~ImpLock() { cs_.Unlock(); }
    ImpLock(const ImpLock&) = delete;
    ImpLock& operator=(const ImpLock&) = delete;

private:
    ImpCriticalSection& cs_;
};
