/*
 * Implements critical sections directly on pthread mutexes, and events, mutexes and semaphores as
 * handles to reference-counted SyncObjects. The public functions turn a handle into an object of
 * the expected type, then call a method that changes its SyncState under the object's lock and
 * wakes waiters once the lock is dropped. Ready and Take are the waiting half: the first tests
 * whether a caller may proceed, the second records that it did. Ownership in both halves rests on
 * process and thread ids that are cached and cleared in a forked child.
 */
#include "platform/kernel/Sync.h"

#include "platform/base/Errors.h"
#include "platform/kernel/SyncObject.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <new>

namespace plat {

// ---- Critical sections: a recursive pthread mutex placed in the record.

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::opaque));
// 16 is the alignment that CRITICAL_SECTION gives its opaque bytes, so the mutex can be built in
// place there.
static_assert(alignof(pthread_mutex_t) <= 16);

namespace {
// The mutex is created in the byte array by placement new, so std::launder is needed to get a
// valid pointer to it. Works only between InitializeCriticalSection and DeleteCriticalSection.
pthread_mutex_t* MutexOf(CRITICAL_SECTION* cs) { return std::launder(reinterpret_cast<pthread_mutex_t*>(cs->opaque)); }

// OwningThread is read by threads that do not hold the lock.
void SetOwner(CRITICAL_SECTION* cs, DWORD tid) { std::atomic_ref<DWORD>(cs->OwningThread).store(tid, std::memory_order_relaxed); }
// Relaxed order is enough: a thread stores only its own id and clears it before unlocking, so it
// sees its own id here only while it owns the section.
DWORD Owner(CRITICAL_SECTION* cs) { return std::atomic_ref<DWORD>(cs->OwningThread).load(std::memory_order_relaxed); }
}  // namespace

void InitializeCriticalSection(CRITICAL_SECTION* cs) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (cs->opaque) pthread_mutex_t, &attr);
    pthread_mutexattr_destroy(&attr);
    cs->OwningThread = 0;
    cs->RecursionCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* cs, DWORD) {
    InitializeCriticalSection(cs);
    return TRUE;
}

void EnterCriticalSection(CRITICAL_SECTION* cs) {
    pthread_mutex_lock(MutexOf(cs));
    SetOwner(cs, static_cast<DWORD>(detail::CurrentThreadId()));
    // A plain increment will do, since the count changes only while the mutex is held.
    ++cs->RecursionCount;
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) {
    if (pthread_mutex_trylock(MutexOf(cs)) != 0) return FALSE;
    SetOwner(cs, static_cast<DWORD>(detail::CurrentThreadId()));
    ++cs->RecursionCount;
    return TRUE;
}

void LeaveCriticalSection(CRITICAL_SECTION* cs) {
    // Leaving a section the thread does not own is a caller error; refuse it
    // instead of corrupting the counts.
    if (Owner(cs) != static_cast<DWORD>(detail::CurrentThreadId()) || cs->RecursionCount <= 0) return;
    // The owner is cleared before the unlock; afterwards, the next thread could already have
    // stored its id and this would erase it. After two enters, the first leave takes the count
    // from 2 to 1 and keeps the owner, the second reaches 0 and clears it.
    if (--cs->RecursionCount == 0) SetOwner(cs, 0);
    pthread_mutex_unlock(MutexOf(cs));
}

void DeleteCriticalSection(CRITICAL_SECTION* cs) {
    pthread_mutex_destroy(MutexOf(cs));
    cs->OwningThread = 0;
    cs->RecursionCount = 0;
}

namespace detail {

namespace {
// getpid and gettid are system calls, and locks and waits ask for them all the
// time: each is read once and kept. After a fork the child's ids differ;
// the child's only thread forgets them.
std::atomic<int32_t> g_pid{0};
thread_local int32_t t_tid = 0;

// Runs in the child on the thread that called fork, so clearing this one thread-local id is
// sufficient.
void ForgetIdsInChild() {
    g_pid.store(0, std::memory_order_relaxed);
    t_tid = 0;
}

const int g_forkWatch = pthread_atfork(nullptr, nullptr, &ForgetIdsInChild);
}  // namespace

// 0 means not read yet. Threads that race here store the same value, so no lock is needed.
int32_t CurrentProcessId() {
    (void)g_forkWatch;
    int32_t pid = g_pid.load(std::memory_order_relaxed);
    if (pid == 0) {
        pid = static_cast<int32_t>(getpid());
        g_pid.store(pid, std::memory_order_relaxed);
    }
    return pid;
}

int32_t CurrentThreadId() {
    if (t_tid == 0) t_tid = static_cast<int32_t>(gettid());
    return t_tid;
}

Caller CurrentCaller() { return {CurrentProcessId(), CurrentThreadId()}; }

SyncState MakeEventState(bool manualReset, bool initialState) {
    SyncState s;
    s.type = static_cast<uint32_t>(SyncType::Event);
    s.manualReset = manualReset ? 1 : 0;
    s.count = initialState ? 1 : 0;
    return s;
}

// An initial owner is written into the state before any handle exists, so no other thread can take
// a new mutex first.
SyncState MakeMutexState(bool initialOwner) {
    SyncState s;
    s.type = static_cast<uint32_t>(SyncType::Mutex);
    if (initialOwner) {
        Caller c = CurrentCaller();
        s.ownerPid = c.pid;
        s.ownerTid = c.tid;
        s.recursion = 1;
    }
    return s;
}

// Does not check the counts; CreateSemaphore has done so.
SyncState MakeSemaphoreState(LONG initialCount, LONG maximumCount) {
    SyncState s;
    s.type = static_cast<uint32_t>(SyncType::Semaphore);
    s.count = initialCount;
    s.maximum = maximumCount;
    return s;
}

namespace {
// Unlocks at the end of the scope, which the early returns in the release methods rely on.
struct Locked {
    explicit Locked(Waitable& w) : w_(w) { w_.Lock(); }
    ~Locked() { w_.Unlock(); }
    Waitable& w_;
};
}  // namespace

// Changes nothing in the state and takes no lock itself. A mutex is ready when free, when the
// caller already owns it, or when its owner thread is dead; only the last case sets abandoned.
bool SyncObject::Ready(const Caller& c, bool& abandoned) {
    abandoned = false;
    switch (Type()) {
        case SyncType::Event:
        case SyncType::Semaphore: return state_->count > 0;
        case SyncType::Mutex:
            if (state_->ownerTid == 0) return true;
            if (state_->ownerPid == c.pid && state_->ownerTid == c.tid) return true;
            if (!IsThreadAlive(state_->ownerPid, state_->ownerTid)) {
                abandoned = true;
                return true;
            }
            return false;
    }
    return false;
}

// Relies on Ready having just said yes: the semaphore count is decremented without a test and
// would otherwise go below zero. A manual-reset event is left signalled for further waiters.
void SyncObject::Take(const Caller& c) {
    switch (Type()) {
        case SyncType::Event:
            if (!state_->manualReset) state_->count = 0;
            break;
        case SyncType::Semaphore: --state_->count; break;
        case SyncType::Mutex:
            // A repeated take by the owner raises recursion from 1 to 2, so two releases are then
            // needed. A free or abandoned mutex starts again at 1, dropping whatever count a dead
            // owner left.
            if (state_->ownerTid != 0 && state_->ownerPid == c.pid && state_->ownerTid == c.tid) {
                ++state_->recursion;
            } else {
                state_->ownerPid = c.pid;
                state_->ownerTid = c.tid;
                state_->recursion = 1;
            }
            break;
    }
}

uint32_t SyncObject::PollMs() {
    // A mutex held by someone else: its owner may die without a signal, so
    // look again now and then.
    return Type() == SyncType::Mutex && state_->ownerTid != 0 ? 20 : 0;
}

// The count is set to 1, not raised, so two calls before a wait let one waiter through an
// auto-reset event. The inner scope ends the lock before Wake, so a woken thread does not run into
// it.
BOOL SyncObject::Set() {
    {
        Locked g(*this);
        state_->count = 1;
    }
    Wake(Word());
    return TRUE;
}

// Needs no Wake, as clearing the count cannot let a waiter proceed.
BOOL SyncObject::Reset() {
    Locked g(*this);
    state_->count = 0;
    return TRUE;
}

BOOL SyncObject::ReleaseMutexOwnership() {
    Caller c = CurrentCaller();
    {
        Locked g(*this);
        if (state_->ownerTid == 0 || state_->ownerPid != c.pid || state_->ownerTid != c.tid) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        // An inner release leaves the mutex owned, so nobody is woken.
        if (--state_->recursion > 0) return TRUE;
        state_->ownerPid = 0;
        state_->ownerTid = 0;
    }
    Wake(Word());
    return TRUE;
}

BOOL SyncObject::ReleaseSemaphoreCount(LONG releaseCount, LONG* previousCount) {
    if (releaseCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        Locked g(*this);
        // Added in 64 bits so that a large releaseCount cannot overflow the sum. With a maximum of
        // 5 and a count of 3, releasing 3 gives 6 and is refused; releasing 2 reports 3 as the
        // previous count and leaves 5.
        if (static_cast<int64_t>(state_->count) + releaseCount > state_->maximum) {
            SetLastError(ERROR_TOO_MANY_POSTS);
            return FALSE;
        }
        if (previousCount) *previousCount = state_->count;
        state_->count += releaseCount;
    }
    Wake(Word());
    return TRUE;
}

namespace {
// An unnamed object: its state lives in the object, guarded by a mutex of
// this process.
class LocalSync final : public SyncObject {
public:
    // The base class works through state_, which points into this same object.
    explicit LocalSync(const SyncState& init) : own_(init) { state_ = &own_; }
    // The address tells live unnamed objects apart.
    LockKey Key() const override { return {1, reinterpret_cast<uintptr_t>(this), 0}; }
    void Lock() override { lock_.lock(); }
    void Unlock() override { lock_.unlock(); }

private:
    SyncState own_;
    std::mutex lock_;
};

// A null or empty name makes an unnamed object. The last error is written on success too, so that
// a stale code is not mistaken for ERROR_ALREADY_EXISTS.
HANDLE CreateSync(const char* name, detail::SyncType type, const SyncState& init) {
    std::shared_ptr<SyncObject> obj;
    bool existed = false;
    if (name && *name) {
        obj = OpenNamedSync(name, type, true, init, existed);
        if (!obj) return nullptr;
    } else {
        obj = std::make_shared<LocalSync>(init);
    }
    HANDLE h = InsertHandle(obj);
    if (h) SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// Unlike CreateSync, refuses a null name and passes false, so a missing object is not created.
HANDLE OpenSync(const char* name, detail::SyncType type) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    auto obj = OpenNamedSync(name, type, false, SyncState{}, existed);
    if (!obj) return nullptr;
    HANDLE h = InsertHandle(obj);
    if (h) SetLastError(ERROR_SUCCESS);
    return h;
}

// The kind test must come before the cast, which is unchecked. The returned pointer shares
// ownership, so the object outlives the caller's operation even if the handle is closed meanwhile.
std::shared_ptr<SyncObject> SyncOf(HANDLE h, detail::SyncType type) {
    auto obj = LookupHandle(h);
    if (!obj || obj->kind() != KernelObject::Kind::Sync) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto sync = std::static_pointer_cast<SyncObject>(std::move(obj));
    if (sync->Type() != type) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return sync;
}
}  // namespace
}  // namespace detail

using detail::SyncType;

HANDLE CreateEvent(const void*, BOOL manualReset, BOOL initialState, const char* name) {
    return detail::CreateSync(name, SyncType::Event, detail::MakeEventState(manualReset, initialState));
}

HANDLE OpenEvent(DWORD, BOOL, const char* name) { return detail::OpenSync(name, SyncType::Event); }

BOOL SetEvent(HANDLE event) {
    auto obj = detail::SyncOf(event, SyncType::Event);
    return obj ? obj->Set() : FALSE;
}

BOOL ResetEvent(HANDLE event) {
    auto obj = detail::SyncOf(event, SyncType::Event);
    return obj ? obj->Reset() : FALSE;
}

HANDLE CreateMutex(const void*, BOOL initialOwner, const char* name) {
    return detail::CreateSync(name, SyncType::Mutex, detail::MakeMutexState(initialOwner));
}

HANDLE OpenMutex(DWORD, BOOL, const char* name) { return detail::OpenSync(name, SyncType::Mutex); }

BOOL ReleaseMutex(HANDLE mutex) {
    auto obj = detail::SyncOf(mutex, SyncType::Mutex);
    return obj ? obj->ReleaseMutexOwnership() : FALSE;
}

HANDLE CreateSemaphore(const void*, LONG initialCount, LONG maximumCount, const char* name) {
    // Checked before the name is looked at, so bad counts fail even when a semaphore of that name
    // exists. An initial count of 3 with a maximum of 2 is refused; 0 with 2 is valid and makes
    // the first waiter wait.
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return detail::CreateSync(name, SyncType::Semaphore, detail::MakeSemaphoreState(initialCount, maximumCount));
}

HANDLE OpenSemaphore(DWORD, BOOL, const char* name) { return detail::OpenSync(name, SyncType::Semaphore); }

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) {
    auto obj = detail::SyncOf(semaphore, SyncType::Semaphore);
    return obj ? obj->ReleaseSemaphoreCount(releaseCount, previousCount) : FALSE;
}

}  // namespace plat
