// Internal to the kernel layer: what every waitable object offers to the wait
// functions. A wait locks all objects it looks at (in one global order), checks
// and takes them, unlocks, and sleeps on their wake words until a signal bumps
// one of them, a poll interval passes (owner liveness, child processes) or the
// time-out ends.
#pragma once

#include "platform/kernel/Handle.h"

#include <compare>
#include <cstdint>

namespace plat::detail {

// Who waits: process and thread id (the owner of a mutex).
struct Caller {
    int32_t pid = 0;
    int32_t tid = 0;
    bool operator==(const Caller&) const = default;
};
Caller CurrentCaller();

// Order in which object locks are taken. Named objects order by file identity
// (the same in every process) before in-process objects by address, so no two
// waits, in any process, lock two objects in opposite orders.
struct LockKey {
    uint32_t kind = 0;  // 0 named, 1 in-process
    uint64_t a = 0;
    uint64_t b = 0;
    auto operator<=>(const LockKey&) const = default;
};

// A 32-bit futex word that every change of state bumps.
struct WakeWord {
    uint32_t* addr = nullptr;
    bool shared = false;  // in a mapping shared between processes
    // The count of threads in a wait on the word (beside it in the same
    // memory), so that a signal nobody waits for costs no system call; null:
    // not counted, every signal wakes.
    uint32_t* waiters = nullptr;
};

// Bumps the word and wakes everyone sleeping on it (when anyone may be).
void Wake(WakeWord w);

// The ids of the calling process and thread, read from the kernel once per
// process and thread (a forked child reads them anew).
int32_t CurrentProcessId();
int32_t CurrentThreadId();

// True while the given thread of the given process runs (a zombie counts as dead).
bool IsThreadAlive(int32_t pid, int32_t tid);

class Waitable : public KernelObject {
public:
    Waitable() { kind_ = Kind::Waitable; }
    virtual LockKey Key() const = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Under Lock: can the caller take the object now? abandoned is set when
    // taking it hands over a mutex whose owner died.
    virtual bool Ready(const Caller& c, bool& abandoned) = 0;
    // Under Lock, after Ready: takes the object (resets an auto-reset event,
    // counts a semaphore down, owns a mutex).
    virtual void Take(const Caller& c) = 0;
    // The word a signal bumps (addr null: none; the object is polled).
    virtual WakeWord Word() = 0;
    // Under Lock, after Ready returned false: the longest sleep before the
    // state must be looked at again without a signal (0: no limit).
    virtual uint32_t PollMs() { return 0; }
    // A file descriptor that becomes readable when the object is signalled
    // (-1: none).
    virtual int PollFd() { return -1; }
};

// The waitable object a handle names; null with ERROR_INVALID_HANDLE when
// the handle names none.
std::shared_ptr<Waitable> LookupWaitable(HANDLE handle);

}  // namespace plat::detail
