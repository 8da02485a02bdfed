// The wait functions. One pass locks every object of the wait (in LockKey
// order), checks and takes them, and unlocks; when nothing could be taken the
// thread sleeps on the objects' futex words (futex_waitv for several), or on
// child-process descriptors, until a signal, a poll interval or the time-out.
#include "platform/kernel/Wait.h"

#include "platform/base/Errors.h"
#include "platform/kernel/Waitable.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

namespace plat {
namespace detail {

namespace {

int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

timespec ToTimespec(int64_t ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    return ts;
}

uint32_t Load(uint32_t* addr) { return std::atomic_ref<uint32_t>(*addr).load(std::memory_order_seq_cst); }

// Sleeps while *addr == expected, at most relNs (< 0: no limit).
void FutexWait(WakeWord w, uint32_t expected, int64_t relNs) {
    timespec ts = ToTimespec(relNs < 0 ? 0 : relNs);
    int op = FUTEX_WAIT | (w.shared ? 0 : FUTEX_PRIVATE_FLAG);
    syscall(SYS_futex, w.addr, op, expected, relNs < 0 ? nullptr : &ts, nullptr, 0);
}

// Sleeps until one of the words differs from its value, or until the
// absolute monotonic deadline (< 0: no limit). False when the kernel lacks
// futex_waitv.
bool FutexWaitMany(const futex_waitv* waiters, size_t count, int64_t deadlineNs) {
    timespec ts = ToTimespec(deadlineNs < 0 ? 0 : deadlineNs);
    long r = syscall(SYS_futex_waitv, waiters, static_cast<unsigned>(count), 0u,
                     deadlineNs < 0 ? nullptr : &ts, CLOCK_MONOTONIC);
    return !(r < 0 && errno == ENOSYS);
}

// Counts the calling thread among the waiters of each distinct word of a
// wait, for as long as the wait lasts.
class WaiterCount {
public:
    WaiterCount(const WakeWord* words, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            uint32_t* c = words[i].waiters;
            if (!c || std::find(counted_, counted_ + count_, c) != counted_ + count_) continue;
            counted_[count_++] = c;
            std::atomic_ref<uint32_t>(*c).fetch_add(1, std::memory_order_seq_cst);
        }
    }
    ~WaiterCount() {
        for (size_t i = 0; i < count_; ++i) std::atomic_ref<uint32_t>(*counted_[i]).fetch_sub(1, std::memory_order_seq_cst);
    }
    WaiterCount(const WaiterCount&) = delete;
    WaiterCount& operator=(const WaiterCount&) = delete;

private:
    uint32_t* counted_[MAXIMUM_WAIT_OBJECTS];  // the first count_ are set
    size_t count_ = 0;
};

class LockAll {
public:
    LockAll(Waitable* const* ordered, size_t n) : ordered_(ordered), n_(n) {
        for (size_t i = 0; i < n_; ++i) ordered_[i]->Lock();
    }
    ~LockAll() {
        for (size_t i = n_; i-- > 0;) ordered_[i]->Unlock();
    }
    LockAll(const LockAll&) = delete;
    LockAll& operator=(const LockAll&) = delete;

private:
    Waitable* const* ordered_;
    size_t n_;
};

// One look at the objects of a wait under their locks: takes what the wait
// may take and returns its result, or returns WAIT_TIMEOUT with pollMs the
// shortest poll interval of the objects not ready (0: none).
DWORD LookOnce(const std::shared_ptr<Waitable>* objs, size_t n, Waitable* const* ordered, size_t distinct,
               bool waitAll, const Caller& me, uint32_t& pollMs) {
    pollMs = 0;
    auto notePoll = [&pollMs](uint32_t ms) {
        if (ms && (!pollMs || ms < pollMs)) pollMs = ms;
    };
    LockAll locked(ordered, distinct);
    if (waitAll) {
        bool abandoned[MAXIMUM_WAIT_OBJECTS];
        bool all = true;
        for (size_t i = 0; i < n; ++i) {
            bool ab = false;
            if (!objs[i]->Ready(me, ab)) {
                all = false;
                notePoll(objs[i]->PollMs());
            }
            abandoned[i] = ab;
        }
        if (!all) return WAIT_TIMEOUT;
        DWORD result = WAIT_OBJECT_0;
        for (size_t i = 0; i < n; ++i) {
            objs[i]->Take(me);
            if (abandoned[i] && result == WAIT_OBJECT_0) result = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
        }
        return result;
    }
    for (size_t i = 0; i < n; ++i) {
        bool ab = false;
        if (objs[i]->Ready(me, ab)) {
            objs[i]->Take(me);
            return (ab ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
        }
        notePoll(objs[i]->PollMs());
    }
    return WAIT_TIMEOUT;
}

// The wait over objs[0..n), n at most MAXIMUM_WAIT_OBJECTS. Its records live
// on the stack: a wait that finds its object ready allocates nothing, is not
// counted among the objects' waiters and reads the clock only when it has a
// time-out to keep.
DWORD WaitOn(const std::shared_ptr<Waitable>* objs, size_t n, bool waitAll, DWORD milliseconds) {
    // One lock per distinct object, in the global order.
    Waitable* ordered[MAXIMUM_WAIT_OBJECTS];
    for (size_t i = 0; i < n; ++i) ordered[i] = objs[i].get();
    size_t distinct = n;
    if (n > 1) {
        std::sort(ordered, ordered + n, [](Waitable* a, Waitable* b) { return a->Key() < b->Key(); });
        distinct = std::unique(ordered, ordered + n, [](Waitable* a, Waitable* b) { return a->Key() == b->Key(); }) -
                   ordered;
    }
    if (waitAll && distinct != n) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }

    const Caller me = CurrentCaller();
    uint32_t pollMs = 0;
    // The first look, before the wait counts itself among the waiters: what
    // is ready now is taken without touching the counts.
    if (const DWORD r = LookOnce(objs, n, ordered, distinct, waitAll, me, pollMs); r != WAIT_TIMEOUT ||
        milliseconds == 0)
        return r;

    // The time-out counts from the first look that finds nothing to take.
    int64_t deadline = milliseconds == INFINITE ? -1 : 0;
    bool deadlineSet = milliseconds == INFINITE;
    WakeWord words[MAXIMUM_WAIT_OBJECTS];
    uint32_t seen[MAXIMUM_WAIT_OBJECTS];
    for (size_t i = 0; i < n; ++i) words[i] = objs[i]->Word();
    // Counted as waiting before the next look at the words, so that a signal
    // after it wakes this thread (Wake reads the count after its bump); a
    // signal between the first look and the count is found by that look.
    WaiterCount counted(words, n);

    for (;;) {
        // Read the words before looking at the state: a signal after the look
        // changes a word and ends the sleep at once.
        for (size_t i = 0; i < n; ++i)
            if (words[i].addr) seen[i] = Load(words[i].addr);

        if (const DWORD r = LookOnce(objs, n, ordered, distinct, waitAll, me, pollMs); r != WAIT_TIMEOUT) return r;
        auto notePoll = [&pollMs](uint32_t ms) {
            if (ms && (!pollMs || ms < pollMs)) pollMs = ms;
        };

        int64_t rel = -1;
        if (deadline >= 0) {
            const int64_t now = NowNs();
            if (!deadlineSet) {
                deadline = now + static_cast<int64_t>(milliseconds) * 1000000;
                deadlineSet = true;
            }
            if (now >= deadline) return WAIT_TIMEOUT;
            rel = deadline - now;
        }

        futex_waitv waiters[MAXIMUM_WAIT_OBJECTS];
        size_t waiterCount = 0;
        pollfd fds[MAXIMUM_WAIT_OBJECTS];
        size_t fdCount = 0;
        for (size_t i = 0; i < n; ++i) {
            if (words[i].addr) {
                auto addr = reinterpret_cast<uintptr_t>(words[i].addr);
                bool dup = std::any_of(waiters, waiters + waiterCount,
                                       [addr](const futex_waitv& w) { return w.uaddr == addr; });
                if (!dup) {
                    futex_waitv w{};
                    w.val = seen[i];
                    w.uaddr = addr;
                    w.flags = FUTEX_32 | (words[i].shared ? 0 : FUTEX_PRIVATE_FLAG);
                    waiters[waiterCount++] = w;
                }
            }
            if (int fd = objs[i]->PollFd(); fd >= 0) fds[fdCount++] = {fd, POLLIN, 0};
        }
        // Descriptors cannot join a futex sleep: look at them often then.
        if (waiterCount != 0 && fdCount != 0) notePoll(10);
        if (waiterCount == 0 && fdCount == 0) notePoll(10);
        if (pollMs) {
            int64_t cap = static_cast<int64_t>(pollMs) * 1000000;
            if (rel < 0 || cap < rel) rel = cap;
        }

        if (waiterCount == 0) {
            if (fdCount == 0) {
                timespec ts = ToTimespec(rel);
                nanosleep(&ts, nullptr);
            } else {
                int ms = rel < 0 ? -1 : static_cast<int>((rel + 999999) / 1000000);
                poll(fds, fdCount, ms);
            }
        } else if (waiterCount == 1) {
            FutexWait({reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(waiters[0].uaddr)),
                       (waiters[0].flags & FUTEX_PRIVATE_FLAG) == 0},
                      static_cast<uint32_t>(waiters[0].val), rel);
        } else if (!FutexWaitMany(waiters, waiterCount, rel < 0 ? -1 : NowNs() + rel)) {
            // Old kernel: sleep on the first word and look at the rest often.
            FutexWait({reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(waiters[0].uaddr)),
                       (waiters[0].flags & FUTEX_PRIVATE_FLAG) == 0},
                      static_cast<uint32_t>(waiters[0].val), rel < 0 || rel > 5000000 ? 5000000 : rel);
        }
    }
}

}  // namespace

std::shared_ptr<Waitable> LookupWaitable(HANDLE handle) {
    auto obj = LookupHandle(handle);
    if (!obj || obj->kind() == KernelObject::Kind::Other) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<Waitable>(std::move(obj));
}

void Wake(WakeWord w) {
    if (!w.addr) return;
    // The bump before the look at the count (both sequentially consistent): a
    // waiter counted after the look reads the bumped word before it sleeps.
    std::atomic_ref<uint32_t>(*w.addr).fetch_add(1, std::memory_order_seq_cst);
    if (w.waiters && std::atomic_ref<uint32_t>(*w.waiters).load(std::memory_order_seq_cst) == 0) return;
    syscall(SYS_futex, w.addr, FUTEX_WAKE | (w.shared ? 0 : FUTEX_PRIVATE_FLAG), INT_MAX, nullptr, nullptr, 0);
}

bool IsThreadAlive(int32_t pid, int32_t tid) {
    if (pid <= 0 || tid <= 0) return false;
    if (syscall(SYS_tgkill, pid, tid, 0) != 0 && errno == ESRCH) return false;
    // A process that ended but is not reaped yet still takes signals; its
    // task state tells.
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/task/%d/stat", pid, tid);
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno != ENOENT && errno != ESRCH;
    char buf[512];
    ssize_t len = ::read(fd, buf, sizeof(buf) - 1);
    ::close(fd);
    if (len <= 0) return false;
    std::string stat(buf, static_cast<size_t>(len));
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return true;
    char state = stat[close + 2];
    return state != 'Z' && state != 'X' && state != 'x';
}

}  // namespace detail

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) { return WaitForMultipleObjects(1, &handle, FALSE, milliseconds); }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    if (count == 1) {
        // The common case, without a table of MAXIMUM_WAIT_OBJECTS to clear.
        std::shared_ptr<detail::Waitable> one = detail::LookupWaitable(handles[0]);
        if (!one) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        return detail::WaitOn(&one, 1, waitAll != FALSE, milliseconds);
    }
    std::shared_ptr<detail::Waitable> objs[MAXIMUM_WAIT_OBJECTS];
    for (DWORD i = 0; i < count; ++i) {
        objs[i] = detail::LookupWaitable(handles[i]);
        if (!objs[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    return detail::WaitOn(objs, count, waitAll != FALSE, milliseconds);
}

}  // namespace plat
