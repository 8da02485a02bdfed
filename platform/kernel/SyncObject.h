// Internal to the kernel layer: the state of an event, mutex or semaphore and
// the rules that change it. The same record lives in the object itself
// (unnamed objects) or in a file mapping shared between processes (named
// objects, NamedObjects.cpp); only the lock around it differs.
#pragma once

#include "platform/base/Types.h"
#include "platform/kernel/Waitable.h"

#include <memory>

namespace plat::detail {

enum class SyncType : uint32_t { Event = 1, Mutex = 2, Semaphore = 3 };

// Plain fields only: the record is shared between processes.
struct SyncState {
    uint32_t type = 0;
    uint32_t manualReset = 0;
    int32_t count = 0;    // event: 1 signalled; semaphore: current count
    int32_t maximum = 0;  // semaphore
    int32_t ownerPid = 0; // mutex owner, 0 when free
    int32_t ownerTid = 0;
    uint32_t recursion = 0;
    uint32_t word = 0;    // futex word, bumped on every signal
    uint32_t waiters = 0; // threads in a wait on the object: a signal wakes only when some wait
};

SyncState MakeEventState(bool manualReset, bool initialState);
SyncState MakeMutexState(bool initialOwner);
SyncState MakeSemaphoreState(LONG initialCount, LONG maximumCount);

class SyncObject : public Waitable {
public:
    SyncObject() { kind_ = Kind::Sync; }
    SyncType Type() const { return static_cast<SyncType>(state_->type); }

    bool Ready(const Caller& c, bool& abandoned) override;
    void Take(const Caller& c) override;
    WakeWord Word() override { return {&state_->word, shared_, &state_->waiters}; }
    uint32_t PollMs() override;

    BOOL Set();
    BOOL Reset();
    BOOL ReleaseMutexOwnership();
    BOOL ReleaseSemaphoreCount(LONG releaseCount, LONG* previousCount);

protected:
    SyncState* state_ = nullptr;
    bool shared_ = false;
};

// Looks up a named object in the current state root, creating it from init
// when create is set and it does not exist. existed tells which happened.
// Null with the Win32 error set on failure.
std::shared_ptr<SyncObject> OpenNamedSync(const char* name, SyncType type, bool create, const SyncState& init,
                                          bool& existed);

}  // namespace plat::detail
