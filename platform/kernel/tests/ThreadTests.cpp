// Threads: exit codes, suspended start, ids, and handles that close while
// the thread still runs.
#include "platform/base/Errors.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <memory>

using namespace plat;

namespace {

// Lives on the test's stack and only borrows its handles, which the test's UniqueHandles own. The
// thread must therefore finish before the test leaves its scope. seenId is atomic because the
// thread writes it and the test reads it.
struct Gate {
    HANDLE go;       // the thread waits for it
    HANDLE started;  // the thread sets it
    std::atomic<DWORD> seenId{0};
};

// The number travels in the pointer itself and nothing is dereferenced: 1234 passed as the
// parameter comes back as exit code 1234.
DWORD ReturnsParam(void* p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }

DWORD WaitsForGate(void* p) {
    auto* g = static_cast<Gate*>(p);
    // Stored before the event is set, so a test that has waited for started reads the final id.
    g->seenId = GetCurrentThreadId();
    SetEvent(g->started);
    // The wait is bounded, so the thread ends even if go is never set. Its result is ignored: the
    // exit code is 5 either way.
    WaitForSingleObject(g->go, 5000);
    return 5;
}

// Counts through a pointer, so the total survives the stack frame the object lived in.
struct CountsDestruction {
    std::atomic<int>* count;
    ~CountsDestruction() { ++*count; }
};

// A thread's own copies of the handles it uses, so that it may outlive its
// creator's.
struct Job {
    HANDLE go;
    HANDLE done;
};

DWORD RunsJob(void* p) {
    // Takes ownership: the Job is freed when this function returns, and the creator must not touch
    // it once the thread has been created.
    std::unique_ptr<Job> job(static_cast<Job*>(p));
    WaitForSingleObject(job->go, 5000);
    SetEvent(job->done);
    CloseHandle(job->go);
    CloseHandle(job->done);
    return 0;
}

// There is no return statement, since ExitThread does not come back. The count in d goes up only
// if the stack is unwound on the way out.
DWORD ExitsEarly(void* p) {
    CountsDestruction d{static_cast<std::atomic<int>*>(p)};
    ExitThread(99);
}

}  // namespace

TEST(KernelThread, ExitCodesFromReturnAndExitThread) {
    UniqueHandle t1(CreateThread(nullptr, 0, &ReturnsParam, reinterpret_cast<void*>(uintptr_t{1234}), 0, nullptr));
    std::atomic<int> destroyed{0};
    UniqueHandle t2(CreateThread(nullptr, 64 * 1024, &ExitsEarly, &destroyed, 0, nullptr));
    ASSERT_TRUE(t1 && t2);
    HANDLE both[] = {t1.get(), t2.get()};
    // TRUE waits for both threads, so the exit codes and the destruction count below are final
    // when read.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, both, TRUE, 5000));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t1.get(), &code));
    EXPECT_EQ(1234u, code);
    EXPECT_TRUE(GetExitCodeThread(t2.get(), &code));
    EXPECT_EQ(99u, code);
    EXPECT_EQ(1, destroyed.load());  // ExitThread unwinds the stack
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t1.get(), 0));  // stays signalled

    // A valid handle of the wrong kind: an event has no exit code to give.
    UniqueHandle ev(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    EXPECT_FALSE(GetExitCodeThread(ev.get(), &code));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ(nullptr, CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST(KernelThread, StillActiveWhileRunningAndIdsMatch) {
    UniqueHandle go(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle started(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    Gate gate{go.get(), started.get()};
    DWORD id = 0;
    UniqueHandle t(CreateThread(nullptr, 0, &WaitsForGate, &gate, 0, &id));
    ASSERT_TRUE(t);
    // Once started is set, the thread is inside WaitsForGate with its id stored. As go is still
    // unset, it cannot have returned 5 yet, which makes STILL_ACTIVE the expected code.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(started.get(), 5000));
    EXPECT_EQ(id, gate.seenId.load());
    EXPECT_EQ(id, GetThreadId(t.get()));
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t.get(), &code));
    EXPECT_EQ(STILL_ACTIVE, code);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(t.get(), 10));
    SetEvent(go.get());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t.get(), 5000));
    EXPECT_TRUE(GetExitCodeThread(t.get(), &code));
    EXPECT_EQ(5u, code);
}

TEST(KernelThread, SuspendedUntilResumed) {
    // Created signalled, so the gate does not hold the thread back. Only the suspension can keep
    // started unset.
    UniqueHandle go(CreateEvent(nullptr, TRUE, TRUE, nullptr));
    UniqueHandle started(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    Gate gate{go.get(), started.get()};
    UniqueHandle t(CreateThread(nullptr, 0, &WaitsForGate, &gate, CREATE_SUSPENDED, nullptr));
    ASSERT_TRUE(t);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(started.get(), 30));
    // ResumeThread gives the suspend count from before the call: 1 for the suspended thread, 0
    // once it has run to its end, and -1 for a handle that is no thread.
    EXPECT_EQ(1u, ResumeThread(t.get()));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t.get(), 5000));
    EXPECT_EQ(0u, ResumeThread(t.get()));
    EXPECT_EQ(static_cast<DWORD>(-1), ResumeThread(go.get()));
}

TEST(KernelThread, ClosingTheHandleLeavesTheThreadRunning) {
    UniqueHandle go(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    UniqueHandle done(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    // The thread gets handles of its own and closes them itself, while the test keeps go and done
    // for signalling and waiting.
    auto* job = new Job{DuplicateHandle(go.get()), DuplicateHandle(done.get())};
    // A plain HANDLE, because the test closes it by hand and then uses the stale value on purpose.
    HANDLE t = CreateThread(nullptr, 0, &RunsJob, job, 0, nullptr);
    ASSERT_TRUE(t);
    EXPECT_TRUE(CloseHandle(t));  // the last handle, while the thread waits
    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(t, 0));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    SetEvent(go.get());
    // With the thread's handle gone, done is the only sign that the thread ran on after the close.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done.get(), 5000));
}

// A thread's priority: a value outside the range is refused; raising it is
// granted or refused as the system allows, and a refusal leaves it as it
// was. Run on a thread of its own, so that the test thread keeps its own.
TEST(KernelThread, PriorityIsRaisedOrRefusedAsTheSystemAllows) {
    // The starting values are the opposite of a refusal: invalid begins as TRUE, so the check
    // below passes only if the call really stored FALSE.
    struct Result {
        BOOL invalid = TRUE, raised = FALSE;
        DWORD invalidError = 0, raiseError = 0;
        int niceBefore = 0, niceAfter = 0;
    };
    // Static, so that the lambda can use it without a capture. A lambda with captures would not
    // convert to the function pointer CreateThread takes.
    static Result r;
    auto body = [](void*) -> DWORD {
        errno = 0;
        // On Linux, 0 here means the calling thread, so both readings have to be taken inside the
        // body.
        r.niceBefore = getpriority(PRIO_PROCESS, 0);
        r.invalid = plat::SetCurrentThreadPriority(3);
        // Read straight after the call, on the same thread, before the next call can replace the
        // error.
        r.invalidError = plat::GetLastError();
        r.raised = plat::SetCurrentThreadPriority(plat::THREAD_PRIORITY_HIGHEST);
        r.raiseError = plat::GetLastError();
        r.niceAfter = getpriority(PRIO_PROCESS, 0);
        return 0;
    };
    plat::HANDLE t = plat::CreateThread(nullptr, 0, body, nullptr, 0, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(plat::WaitForSingleObject(t, 10000), plat::WAIT_OBJECT_0);
    plat::CloseHandle(t);
    EXPECT_FALSE(r.invalid);
    EXPECT_EQ(r.invalidError, plat::ERROR_INVALID_PARAMETER);
    // Both outcomes pass. A granted raise must show a nice value of -10; a refused one must report
    // access denied and leave the value read before.
    if (r.raised) {
        EXPECT_EQ(r.niceAfter, -10);
    } else {
        EXPECT_EQ(r.raiseError, plat::ERROR_ACCESS_DENIED);
        EXPECT_EQ(r.niceAfter, r.niceBefore);
    }
}
