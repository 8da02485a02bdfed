// Critical sections, events, mutexes, semaphores and waits within one
// process, named objects and their namespace rules.
#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace plat;

namespace sync_tests {

namespace {

// Runs fn on another thread and gives back its result.
template <class F>
auto OnOtherThread(F fn) {
    decltype(fn()) result{};
    std::thread t([&] { result = fn(); });
    t.join();
    return result;
}

std::string UniqueName(const char* base) { return std::string(base) + "-" + std::to_string(GetTickCount64()); }

}  // namespace

TEST(KernelCriticalSection, IsRecursiveAndExcludesOtherThreads) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_EQ(TRUE, TryEnterCriticalSection(&cs));
    EXPECT_EQ(3, cs.RecursionCount);
    EXPECT_EQ(GetCurrentThreadId(), cs.OwningThread);
    EXPECT_EQ(FALSE, OnOtherThread([&] { return TryEnterCriticalSection(&cs); }));
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    EXPECT_EQ(FALSE, OnOtherThread([&] { return TryEnterCriticalSection(&cs); }));
    LeaveCriticalSection(&cs);
    EXPECT_EQ(TRUE, OnOtherThread([&] {
        BOOL got = TryEnterCriticalSection(&cs);
        if (got) LeaveCriticalSection(&cs);
        return got;
    }));
    {
        CriticalSectionLock guard(cs);
        EXPECT_EQ(FALSE, OnOtherThread([&] { return TryEnterCriticalSection(&cs); }));
    }
    EXPECT_EQ(0u, cs.OwningThread);
    DeleteCriticalSection(&cs);
}

TEST(KernelEvent, ManualAndAutoResetTable) {
    struct Case {
        BOOL manual;
        BOOL initial;
        DWORD firstWait, secondWait;  // two waits with no time-out, right after creation
    };
    const Case cases[] = {
        {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
        {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
        {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "manual=" << c.manual << " initial=" << c.initial);
        UniqueHandle e(CreateEvent(nullptr, c.manual, c.initial, nullptr));
        ASSERT_TRUE(e);
        EXPECT_EQ(ERROR_SUCCESS, GetLastError());
        EXPECT_EQ(c.firstWait, WaitForSingleObject(e.get(), 0));
        EXPECT_EQ(c.secondWait, WaitForSingleObject(e.get(), 0));
        EXPECT_TRUE(SetEvent(e.get()));
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(e.get(), 0));
        EXPECT_EQ(c.manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT, WaitForSingleObject(e.get(), 0));
        EXPECT_TRUE(SetEvent(e.get()));
        EXPECT_TRUE(ResetEvent(e.get()));
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(e.get(), 0));
    }
}

TEST(KernelEvent, AutoResetReleasesOneWaiterPerSetManualReleasesAll) {
    for (BOOL manual : {FALSE, TRUE}) {
        SCOPED_TRACE(manual ? "manual" : "auto");
        UniqueHandle e(CreateEvent(nullptr, manual, FALSE, nullptr));
        UniqueHandle done(CreateSemaphore(nullptr, 0, 10, nullptr));
        std::atomic<int> woken{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.emplace_back([&] {
                if (WaitForSingleObject(e.get(), 5000) == WAIT_OBJECT_0) ++woken;
                ReleaseSemaphore(done.get(), 1, nullptr);
            });
        SetEvent(e.get());
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done.get(), 5000));
        if (!manual) {
            // The others stay asleep until further sets, one per set.
            EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(done.get(), 30));
            EXPECT_EQ(1, woken.load());
            for (int i = 0; i < 2; ++i) {
                SetEvent(e.get());
                EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(done.get(), 5000));
            }
        }
        for (auto& t : waiters) t.join();
        EXPECT_EQ(3, woken.load());
    }
}

TEST(KernelWait, TimeOutIsHonouredAndSignalFromAnotherThreadWakes) {
    UniqueHandle e(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(e.get(), 60));
    ULONGLONG took = GetTickCount64() - start;
    EXPECT_GE(took, 59u);
    EXPECT_LT(took, 200u);

    std::thread setter([&] {
        Sleep(20);
        SetEvent(e.get());
    });
    start = GetTickCount64();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(e.get(), INFINITE));
    EXPECT_LT(GetTickCount64() - start, 1000u);
    setter.join();
}

// A wait first looks at its objects without counting itself among their
// waiters, and counts itself only before it sleeps: a signal that falls in
// between must still wake it. Two threads hand a token back and forth
// through auto-reset events, named and unnamed, and a mutex passes between
// them; a lost signal would show as a time-out.
TEST(KernelWait, HandOversBetweenThreadsLoseNoSignal) {
    for (bool named : {false, true}) {
        SCOPED_TRACE(named);
        const std::string base = UniqueName("handover");
        UniqueHandle ping(CreateEvent(nullptr, FALSE, FALSE, named ? (base + "-ping").c_str() : nullptr));
        UniqueHandle pong(CreateEvent(nullptr, FALSE, FALSE, named ? (base + "-pong").c_str() : nullptr));
        UniqueHandle mutex(CreateMutex(nullptr, FALSE, named ? (base + "-mutex").c_str() : nullptr));
        constexpr int kRounds = 3000;
        std::atomic<int> failures{0};
        std::thread other([&] {
            for (int i = 0; i < kRounds && failures == 0; ++i) {
                if (WaitForSingleObject(ping.get(), 5000) != WAIT_OBJECT_0) ++failures;
                if (WaitForSingleObject(mutex.get(), 5000) != WAIT_OBJECT_0) ++failures;
                ReleaseMutex(mutex.get());
                SetEvent(pong.get());
            }
        });
        for (int i = 0; i < kRounds && failures == 0; ++i) {
            if (WaitForSingleObject(mutex.get(), 5000) != WAIT_OBJECT_0) ++failures;
            SetEvent(ping.get());
            ReleaseMutex(mutex.get());
            if (WaitForSingleObject(pong.get(), 5000) != WAIT_OBJECT_0) ++failures;
        }
        if (failures != 0) SetEvent(ping.get());
        other.join();
        EXPECT_EQ(failures, 0);
    }
}

TEST(KernelMutex, OwnershipIsRecursiveAndPerThread) {
    UniqueHandle m(CreateMutex(nullptr, TRUE, nullptr));
    ASSERT_TRUE(m);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m.get(), 0));  // second level
    auto other = [&] {
        DWORD wait = WaitForSingleObject(m.get(), 0);
        BOOL released = ReleaseMutex(m.get());
        return std::vector<DWORD>{wait, static_cast<DWORD>(released), GetLastError()};
    };
    EXPECT_EQ((std::vector<DWORD>{WAIT_TIMEOUT, FALSE, ERROR_NOT_OWNER}), OnOtherThread(other));
    EXPECT_TRUE(ReleaseMutex(m.get()));
    EXPECT_EQ((std::vector<DWORD>{WAIT_TIMEOUT, FALSE, ERROR_NOT_OWNER}), OnOtherThread(other));
    EXPECT_TRUE(ReleaseMutex(m.get()));
    EXPECT_FALSE(ReleaseMutex(m.get()));
    EXPECT_EQ(ERROR_NOT_OWNER, GetLastError());
    EXPECT_EQ((std::vector<DWORD>{WAIT_OBJECT_0, TRUE, ERROR_SUCCESS}), OnOtherThread(other));
}

TEST(KernelMutex, OwnerThreadEndingAbandonsIt) {
    UniqueHandle m(CreateMutex(nullptr, FALSE, nullptr));
    EXPECT_EQ(WAIT_OBJECT_0, OnOtherThread([&] { return WaitForSingleObject(m.get(), 0); }));
    EXPECT_EQ(WAIT_ABANDONED, WaitForSingleObject(m.get(), 5000));
    // The waiter owns it now, normally.
    EXPECT_TRUE(ReleaseMutex(m.get()));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m.get(), 0));
    EXPECT_TRUE(ReleaseMutex(m.get()));
}

TEST(KernelSemaphore, CountsAndLimits) {
    UniqueHandle s(CreateSemaphore(nullptr, 2, 3, nullptr));
    ASSERT_TRUE(s);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(s.get(), 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(s.get(), 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(s.get(), 0));
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(s.get(), 1, &previous));
    EXPECT_EQ(0, previous);
    EXPECT_FALSE(ReleaseSemaphore(s.get(), 3, &previous));  // 1 + 3 > 3
    EXPECT_EQ(ERROR_TOO_MANY_POSTS, GetLastError());
    EXPECT_FALSE(ReleaseSemaphore(s.get(), 0, nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    EXPECT_TRUE(ReleaseSemaphore(s.get(), 2, &previous));
    EXPECT_EQ(1, previous);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(s.get(), 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(s.get(), 0));

    for (auto [initial, maximum] : {std::pair{-1, 1}, {2, 1}, {0, 0}}) {
        SetLastError(0);
        EXPECT_EQ(nullptr, CreateSemaphore(nullptr, initial, maximum, nullptr));
        EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    }
}

TEST(KernelWait, MultipleObjectsAnyGivesLowestSignalledIndex) {
    UniqueHandle e0(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    UniqueHandle e1(CreateEvent(nullptr, FALSE, TRUE, nullptr));
    UniqueHandle e2(CreateEvent(nullptr, FALSE, TRUE, nullptr));
    HANDLE hs[] = {e0.get(), e1.get(), e2.get()};
    EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(3, hs, FALSE, 0));
    EXPECT_EQ(WAIT_OBJECT_0 + 2, WaitForMultipleObjects(3, hs, FALSE, 0));  // e1 was reset by the first
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(3, hs, FALSE, 0));
    HANDLE twice[] = {e0.get(), e0.get()};
    SetEvent(e0.get());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, twice, FALSE, 0));
}

TEST(KernelWait, MultipleObjectsAllTakesNothingUntilEverythingIsReady) {
    std::string name = UniqueName("all");
    UniqueHandle named(CreateEvent(nullptr, FALSE, TRUE, name.c_str()));
    UniqueHandle sem(CreateSemaphore(nullptr, 1, 5, nullptr));
    UniqueHandle mtx(CreateMutex(nullptr, FALSE, nullptr));
    UniqueHandle gate(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    HANDLE hs[] = {named.get(), sem.get(), mtx.get(), gate.get()};
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(4, hs, TRUE, 20));
    // Nothing was consumed by the failed wait.
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(sem.get(), 1, &previous));
    EXPECT_EQ(1, previous);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(sem.get(), 0));

    std::thread opener([&] {
        Sleep(20);
        SetEvent(gate.get());
    });
    EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(4, hs, TRUE, 5000));
    opener.join();
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(named.get(), 0));  // auto-reset taken
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(sem.get(), 0));    // counted down
    EXPECT_TRUE(ReleaseMutex(mtx.get()));                           // owned
}

TEST(KernelWait, MixedNamedAndUnnamedWakesOnEither) {
    std::string name = UniqueName("mixed");
    UniqueHandle local(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    UniqueHandle named(CreateEvent(nullptr, FALSE, FALSE, name.c_str()));
    UniqueHandle other(OpenEvent(EVENT_MODIFY_STATE, FALSE, name.c_str()));
    ASSERT_TRUE(other);
    HANDLE hs[] = {local.get(), named.get()};
    for (HANDLE signalled : {other.get(), local.get()}) {
        std::thread setter([&] {
            Sleep(20);
            SetEvent(signalled);
        });
        ULONGLONG start = GetTickCount64();
        EXPECT_EQ(signalled == local.get() ? WAIT_OBJECT_0 : WAIT_OBJECT_0 + 1,
                  WaitForMultipleObjects(2, hs, FALSE, 5000));
        EXPECT_LT(GetTickCount64() - start, 1000u);
        setter.join();
    }
}

// Threads open, use and close objects at once, so that slots are reused all
// the time: a handle works until it is closed, and after its close it names
// nothing, whatever object took its slot meanwhile.
TEST(KernelHandle, ClosedHandlesNameNothingWhileOtherThreadsReuseTheirSlots) {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&failures] {
            for (int i = 0; i < 2000; ++i) {
                HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
                if (e == nullptr || !SetEvent(e) || WaitForSingleObject(e, 0) != WAIT_OBJECT_0 ||
                    WaitForSingleObject(e, 0) != WAIT_TIMEOUT || !CloseHandle(e))
                    ++failures;
                if (SetEvent(e) || GetLastError() != ERROR_INVALID_HANDLE || CloseHandle(e)) ++failures;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(KernelWait, BadArgumentsFailWithoutCrashing) {
    UniqueHandle e(CreateEvent(nullptr, TRUE, TRUE, nullptr));
    HANDLE closed = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    struct Case {
        std::vector<HANDLE> handles;
        BOOL waitAll;
        DWORD error;
    };
    std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, e.get());
    const Case cases[] = {
        {{closed}, FALSE, ERROR_INVALID_HANDLE},
        {{nullptr}, FALSE, ERROR_INVALID_HANDLE},
        {{INVALID_HANDLE_VALUE}, FALSE, ERROR_INVALID_HANDLE},
        {{e.get(), closed}, TRUE, ERROR_INVALID_HANDLE},
        {{}, FALSE, ERROR_INVALID_PARAMETER},
        {tooMany, FALSE, ERROR_INVALID_PARAMETER},
        {{e.get(), e.get()}, TRUE, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(static_cast<DWORD>(c.handles.size()), c.handles.data(),
                                                      c.waitAll, INFINITE));
        EXPECT_EQ(c.error, GetLastError());
    }
    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(closed, INFINITE));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_FALSE(SetEvent(closed));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    UniqueHandle m(CreateMutex(nullptr, FALSE, nullptr));
    EXPECT_FALSE(SetEvent(m.get()));  // a mutex is no event
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
}

TEST(KernelNamed, CreateOpenAndNamespaceRules) {
    std::string name = UniqueName("evt");
    UniqueHandle first(CreateEvent(nullptr, TRUE, FALSE, name.c_str()));
    ASSERT_TRUE(first);
    EXPECT_EQ(ERROR_SUCCESS, GetLastError());
    // Same object under both prefixes; the second creation's parameters are ignored.
    UniqueHandle global(CreateEvent(nullptr, FALSE, TRUE, ("Global\\" + name).c_str()));
    ASSERT_TRUE(global);
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    UniqueHandle local(OpenEvent(SYNCHRONIZE, FALSE, ("Local\\" + name).c_str()));
    ASSERT_TRUE(local);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(global.get(), 0));
    SetEvent(first.get());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(local.get(), 0));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(global.get(), 0));  // manual reset, as created

    // A name of another type.
    EXPECT_EQ(nullptr, CreateMutex(nullptr, FALSE, name.c_str()));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ(nullptr, OpenSemaphore(SYNCHRONIZE, FALSE, name.c_str()));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());

    // The object goes with its last handle.
    first.reset();
    global.reset();
    local.reset();
    EXPECT_EQ(nullptr, OpenEvent(SYNCHRONIZE, FALSE, name.c_str()));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    UniqueHandle again(CreateMutex(nullptr, TRUE, name.c_str()));
    EXPECT_TRUE(again);
    EXPECT_EQ(ERROR_SUCCESS, GetLastError());
}

TEST(KernelNamed, BadNamesTable) {
    struct Case {
        std::string name;
        DWORD createError;  // of CreateSemaphore
        DWORD openError;    // of OpenSemaphore
    };
    const Case cases[] = {
        {std::string(MAX_PATH + 1, 'x'), ERROR_FILENAME_EXCED_RANGE, ERROR_FILENAME_EXCED_RANGE},
        {"Global\\", ERROR_INVALID_NAME, ERROR_INVALID_NAME},
        {"Local\\a\\b", ERROR_INVALID_NAME, ERROR_INVALID_NAME},
        {"no-such-object", ERROR_SUCCESS, ERROR_FILE_NOT_FOUND},
        {"with/slash and spaces:*", ERROR_SUCCESS, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0xDEAD);
        EXPECT_EQ(nullptr, OpenSemaphore(SEMAPHORE_ALL_ACCESS, FALSE, c.name.c_str()));
        EXPECT_EQ(c.openError, GetLastError());
        UniqueHandle h(CreateSemaphore(nullptr, 0, 1, c.name.c_str()));
        EXPECT_EQ(c.createError, GetLastError());
        EXPECT_EQ(c.createError == ERROR_SUCCESS, static_cast<bool>(h));
    }
    // A name of exactly MAX_PATH characters is fine.
    UniqueHandle longest(CreateEvent(nullptr, TRUE, FALSE, std::string(MAX_PATH, 'y').c_str()));
    EXPECT_TRUE(longest);
    EXPECT_EQ(nullptr, OpenEvent(SYNCHRONIZE, FALSE, nullptr));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST(KernelNamed, StateRootsAreSeparateNamespaces) {
    std::string name = UniqueName("rooted");
    UniqueHandle inA(CreateMutex(nullptr, FALSE, name.c_str()));
    ASSERT_TRUE(inA);
    std::string rootA = test::CurrentStateRoot();
    std::string rootB = test::MakeTempDir("otherroot");
    setenv("KORVANE_ROOT", rootB.c_str(), 1);
    EXPECT_EQ(nullptr, OpenMutex(SYNCHRONIZE, FALSE, name.c_str()));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    UniqueHandle inB(CreateMutex(nullptr, FALSE, name.c_str()));
    EXPECT_TRUE(inB);
    EXPECT_EQ(ERROR_SUCCESS, GetLastError());
    setenv("KORVANE_ROOT", rootA.c_str(), 1);
    UniqueHandle againA(CreateMutex(nullptr, FALSE, name.c_str()));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
}

}  // namespace sync_tests
