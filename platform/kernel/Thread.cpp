// Threads run detached: the record they share with their handles is owned by
// both, so a handle may go first (the thread runs on) or the thread may end
// first (the handle stays waitable with the exit code).
#include "platform/kernel/Thread.h"

#include "platform/base/Errors.h"
#include "platform/kernel/Waitable.h"

#include <limits.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace plat {
namespace {

// One thread's record. start and parameter are set before the thread exists and stay fixed; word
// is bumped atomically outside the lock; the rest changes under lock. changed serves two waits:
// CreateThread waits for tid, and the new thread waits for suspendCount to reach 0.
struct ThreadState {
    std::mutex lock;
    std::condition_variable changed;
    LPTHREAD_START_ROUTINE start = nullptr;
    void* parameter = nullptr;
    int32_t tid = 0;
    DWORD suspendCount = 0;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    uint32_t word = 0;  // bumped when the thread ends
};

// Null in threads that CreateThread did not make. A plain pointer is enough because Trampoline's
// shared_ptr holds the record while the routine runs.
thread_local ThreadState* t_self = nullptr;

class ThreadObject final : public detail::Waitable {
public:
    explicit ThreadObject(std::shared_ptr<ThreadState> s) : s_(std::move(s)) {}
    detail::LockKey Key() const override { return {1, reinterpret_cast<uintptr_t>(s_.get()), 0}; }
    void Lock() override { s_->lock.lock(); }
    void Unlock() override { s_->lock.unlock(); }
    bool Ready(const detail::Caller&, bool& abandoned) override {
        abandoned = false;
        return s_->finished;
    }
    // A wait uses nothing up: finished stays true once set, so later waits on the thread succeed
    // at once.
    void Take(const detail::Caller&) override {}
    detail::WakeWord Word() override { return {&s_->word, false}; }
    ThreadState& State() { return *s_; }

private:
    std::shared_ptr<ThreadState> s_;
};

// Marks the thread ended, also when ExitThread unwinds through it.
struct FinishOnExit {
    ThreadState* s;
    ~FinishOnExit() {
        {
            std::lock_guard<std::mutex> g(s->lock);
            s->finished = true;
        }
        // Woken after the flag is set and the lock released, so a waiter can lock and see the end.
        // Trampoline's s is destroyed after this object, which keeps word valid here.
        detail::Wake({&s->word, false});
    }
};

void* Trampoline(void* arg) {
    std::shared_ptr<ThreadState> s = std::move(*static_cast<std::shared_ptr<ThreadState>*>(arg));
    delete static_cast<std::shared_ptr<ThreadState>*>(arg);
    {
        std::unique_lock<std::mutex> g(s->lock);
        s->tid = detail::CurrentThreadId();
        // tid is published before the suspend wait. The other way round, CreateThread would wait
        // for ever on a thread created suspended.
        s->changed.notify_all();
        s->changed.wait(g, [&] { return s->suspendCount == 0; });
    }
    t_self = s.get();
    FinishOnExit finish{s.get()};
    DWORD code = s->start(s->parameter);
    // Declared after finish, so this lock is released before finish's destructor takes it again,
    // and the exit code is stored before finished is set.
    std::lock_guard<std::mutex> g(s->lock);
    s->exitCode = code;
    return nullptr;
}

}  // namespace

HANDLE CreateThread(const void*, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, void* parameter, DWORD creationFlags,
                    DWORD* threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto s = std::make_shared<ThreadState>();
    s->start = start;
    s->parameter = parameter;
    s->suspendCount = (creationFlags & CREATE_SUSPENDED) ? 1 : 0;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stackSize) {
        size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t size = std::max<size_t>(stackSize, PTHREAD_STACK_MIN);
        // Rounds up to whole pages: with 4096-byte pages, 20000 becomes (20000 + 4095) / 4096 = 5
        // pages, or 20480 bytes.
        pthread_attr_setstacksize(&attr, (size + page - 1) / page * page);
    }
    auto* arg = new std::shared_ptr<ThreadState>(s);
    pthread_t id;
    int r = pthread_create(&id, &attr, &Trampoline, arg);
    pthread_attr_destroy(&attr);
    if (r != 0) {
        // Trampoline did not run, so the reference meant for it is freed here; on success
        // Trampoline frees it.
        delete arg;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    {
        // The id is known once the thread has started.
        std::unique_lock<std::mutex> g(s->lock);
        s->changed.wait(g, [&] { return s->tid != 0; });
        if (threadId) *threadId = static_cast<DWORD>(s->tid);
    }
    return InsertHandle(std::make_shared<ThreadObject>(std::move(s)));
}

DWORD ResumeThread(HANDLE thread) {
    auto t = LookupHandleAs<ThreadObject>(thread);
    if (!t) return static_cast<DWORD>(-1);
    ThreadState& s = t->State();
    std::lock_guard<std::mutex> g(s.lock);
    DWORD previous = s.suspendCount;
    // A thread created suspended gives 1 and starts; a second call gives 0 and changes nothing.
    if (s.suspendCount > 0 && --s.suspendCount == 0) s.changed.notify_all();
    return previous;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    auto t = LookupHandleAs<ThreadObject>(thread);
    if (!t) return FALSE;
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ThreadState& s = t->State();
    // A code already stored by ExitThread is held back as STILL_ACTIVE until the unwinding has set
    // finished.
    std::lock_guard<std::mutex> g(s.lock);
    *exitCode = s.finished ? s.exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD GetThreadId(HANDLE thread) {
    auto t = LookupHandleAs<ThreadObject>(thread);
    if (!t) return 0;
    std::lock_guard<std::mutex> g(t->State().lock);
    return static_cast<DWORD>(t->State().tid);
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(detail::CurrentThreadId()); }

BOOL SetCurrentThreadPriority(int priority) {
    if (priority < -2 || priority > 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Linux applies PRIO_PROCESS with a thread id to that thread alone. Priority 2 gives nice -10,
    // and -2 gives nice 10.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(detail::CurrentThreadId()), -5 * priority) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

void ExitThread(DWORD exitCode) {
    // The guard ends with this block, before pthread_exit, because the unwinding runs
    // FinishOnExit, which takes the same lock.
    if (ThreadState* s = t_self) {
        std::lock_guard<std::mutex> g(s->lock);
        s->exitCode = exitCode;
    }
    pthread_exit(nullptr);
}

}  // namespace plat
