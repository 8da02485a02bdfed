// Child processes (exit codes, termination, missing programs, arguments,
// working folder, environment) and named objects shared with them.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

using namespace plat;

KORVANE_CHILD_ROLE(proc_exit) { return std::stoi(args.at(0)); }

KORVANE_CHILD_ROLE(proc_sleep) {
    Sleep(30000);
    return 0;
}

// Writes its working folder, state root and arguments, one per line.
KORVANE_CHILD_ROLE(proc_dump) {
    char cwd[4096];
    std::string out = std::string(getcwd(cwd, sizeof(cwd)) ? cwd : "") + "\n" + StateRoot() + "\n";
    for (size_t i = 1; i < args.size(); ++i) out += args[i] + "\n";
    return test::WriteFile(args.at(0), out) ? 0 : 1;
}

// Takes the named mutex args[0], sets the named event args[1]; then with
// args[2] "exit" waits for the event args[3] and ends without releasing the
// mutex, else sleeps until it is killed.
KORVANE_CHILD_ROLE(sync_hold_mutex) {
    UniqueHandle m(OpenMutex(SYNCHRONIZE, FALSE, args.at(0).c_str()));
    UniqueHandle ready(OpenEvent(EVENT_MODIFY_STATE, FALSE, args.at(1).c_str()));
    if (!m || !ready || WaitForSingleObject(m.get(), 5000) != WAIT_OBJECT_0) return 1;
    SetEvent(ready.get());
    if (args.at(2) == "exit") {
        UniqueHandle go(OpenEvent(SYNCHRONIZE, FALSE, args.at(3).c_str()));
        WaitForSingleObject(go.get(), 10000);
        std::_Exit(7);  // no clean-up at all, as a crash would leave it
    }
    Sleep(30000);
    return 2;
}

KORVANE_CHILD_ROLE(sync_set_event) {
    UniqueHandle e(OpenEvent(EVENT_MODIFY_STATE, FALSE, args.at(0).c_str()));
    return e && SetEvent(e.get()) ? 0 : 1;
}

KORVANE_CHILD_ROLE(sync_wait_event) {
    UniqueHandle e(OpenEvent(SYNCHRONIZE, FALSE, args.at(0).c_str()));
    return e && WaitForSingleObject(e.get(), 10000) == WAIT_OBJECT_0 ? 0 : 1;
}

namespace {

// A started child; both handles close with it.
struct Child {
    PROCESS_INFORMATION pi{};
    bool ok = false;
    explicit Child(const std::string& cmd, const char* dir = nullptr) {
        STARTUPINFO si{};
        si.cb = sizeof(si);
        ok = CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, FALSE, 0, nullptr, dir, &si, &pi) == TRUE;
    }
    ~Child() {
        if (!ok) return;
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    DWORD ExitCode() const {
        DWORD code = 0xDEAD;
        GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
};

bool ProcessGone(DWORD pid) {
    struct stat st {};
    return ::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0;
}

std::string UniqueName(const char* base) { return std::string(base) + "-" + std::to_string(GetTickCount64()); }

}  // namespace

TEST(KernelProcess, ExitCodesAndReaping) {
    for (DWORD code : {0u, 1u, 42u, 255u}) {
        SCOPED_TRACE(code);
        DWORD pid = 0;
        {
            Child c(test::ChildCommandLine("proc_exit", {std::to_string(code)}));
            ASSERT_TRUE(c.ok);
            pid = c.pi.dwProcessId;
            EXPECT_NE(GetCurrentProcessId(), pid);
            EXPECT_EQ(pid, GetProcessId(c.pi.hProcess));
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(c.pi.hProcess, 10000));
            EXPECT_EQ(code, c.ExitCode());
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(c.pi.hThread, 0));
        }
        EXPECT_TRUE(ProcessGone(pid));  // reaped, no zombie
    }
}

TEST(KernelProcess, RunningThenTerminated) {
    Child c(test::ChildCommandLine("proc_sleep"));
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(STILL_ACTIVE, c.ExitCode());
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(c.pi.hProcess, 50));
    EXPECT_LT(GetTickCount64() - start, 500u);
    EXPECT_TRUE(TerminateProcess(c.pi.hProcess, 77));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(c.pi.hProcess, 5000));
    EXPECT_EQ(77u, c.ExitCode());
    EXPECT_FALSE(TerminateProcess(c.pi.hProcess, 1));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
}

TEST(KernelProcess, StartFailuresTable) {
    std::string dir = test::MakeTempDir("progs");
    std::string plain = dir + "/not-executable";
    ASSERT_TRUE(test::WriteFile(plain, "#!/bin/sh\nexit 0\n"));
    chmod(plain.c_str(), 0644);
    struct Case {
        std::string cmd;
        const char* dir;
        DWORD error;
    };
    const Case cases[] = {
        {"korvane-no-such-program arg", nullptr, ERROR_FILE_NOT_FOUND},
        {"/no/such/folder/prog.exe", nullptr, ERROR_FILE_NOT_FOUND},
        {"\"" + plain + "\"", nullptr, ERROR_ACCESS_DENIED},
        {test::ChildCommandLine("proc_exit", {"0"}), "/no/such/folder", ERROR_DIRECTORY},
        {"", nullptr, ERROR_INVALID_PARAMETER},
        {"\"\" arg", nullptr, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd);
        PROCESS_INFORMATION pi{};
        SetLastError(0);
        EXPECT_FALSE(CreateProcess(nullptr, c.cmd.c_str(), nullptr, nullptr, FALSE, 0, nullptr, c.dir, nullptr, &pi));
        EXPECT_EQ(c.error, GetLastError());
        EXPECT_EQ(nullptr, pi.hProcess);
    }
}

TEST(KernelProcess, ArgumentsWorkingFolderAndEnvironmentReachTheChild) {
    std::string dir = test::MakeTempDir("cwd");
    std::string out = dir + "/dump.txt";
    const std::vector<std::string> tricky = {
        "plain", "two words", "", "quote\"inside", "back\\slash", "trailing\\", "trail space\\", "\\\\\"mixed\\",
        "tab\there", "C:\\Program Files\\x.exe"};
    std::vector<std::string> argv = {test::SelfExe(), "--korvane-child", "proc_dump", out};
    argv.insert(argv.end(), tricky.begin(), tricky.end());
    // The program by its bare name, found in the running program's folder.
    argv[0] = BaseName(argv[0]);
    Child c(BuildCommandLine(argv), dir.c_str());
    ASSERT_TRUE(c.ok);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(c.pi.hProcess, 10000));
    ASSERT_EQ(0u, c.ExitCode());
    std::string expected = dir + "\n" + test::CurrentStateRoot() + "\n";
    for (const auto& a : tricky) expected += a + "\n";
    EXPECT_EQ(expected, test::ReadFile(out));
}

TEST(KernelProcess, DebuggerPresentOnlyWhileTraced) {
    // A child asks before and while this test traces it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int before = IsDebuggerPresent() ? 10 : 0;
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(20);
        raise(SIGSTOP);
        _exit(before + (IsDebuggerPresent() ? 1 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSTOPPED(status)) {
        ASSERT_EQ(ptrace(PTRACE_CONT, child, nullptr, nullptr), 0);
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 20) GTEST_SKIP() << "tracing is not allowed here";
    EXPECT_EQ(WEXITSTATUS(status), 1) << "10: present before tracing; 0: not seen while traced";
}

// The ids are kept after the first look: a forked child, whose ids differ,
// must not answer with its parent's, nor take a mutex as its parent would.
TEST(KernelProcess, ForkedChildHasItsOwnIds) {
    const DWORD parentPid = GetCurrentProcessId(), parentTid = GetCurrentThreadId();
    ASSERT_EQ(parentPid, static_cast<DWORD>(getpid()));
    ASSERT_EQ(parentTid, static_cast<DWORD>(gettid()));
    HANDLE mutex = CreateMutex(nullptr, TRUE, nullptr);  // owned by this thread
    ASSERT_NE(mutex, nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failed = 0;
        if (GetCurrentProcessId() != static_cast<DWORD>(getpid()) || GetCurrentProcessId() == parentPid) failed |= 1;
        if (GetCurrentThreadId() != static_cast<DWORD>(gettid()) || GetCurrentThreadId() == parentTid) failed |= 2;
        // The parent's thread owns the mutex, not this one.
        if (ReleaseMutex(mutex)) failed |= 4;
        _exit(failed);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: parent's process id, 2: parent's thread id, 4: took the parent's mutex";
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

TEST(KernelCommandLine, SplitsAsWindowsProgramsDo) {
    struct Case {
        const char* cmd;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {R"(prog "a b c" d e)", {"prog", "a b c", "d", "e"}},
        {R"(prog "ab\"c" "\\" d)", {"prog", "ab\"c", "\\", "d"}},
        {R"(prog a\\\b d"e f"g h)", {"prog", R"(a\\\b)", "de fg", "h"}},
        {R"(prog a\\\"b c d)", {"prog", R"(a\"b)", "c", "d"}},
        {R"(prog a\\\\"b c" d e)", {"prog", R"(a\\b c)", "d", "e"}},
        {R"(prog "a""b" "")", {"prog", "a\"b", ""}},
        {R"("C:\Program Files\app.exe" /s	x  )", {R"(C:\Program Files\app.exe)", "/s", "x"}},
        {R"(C:\dir\app.exe \"q\")", {R"(C:\dir\app.exe)", "\"q\""}},
        {"   ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.args, CommandLineToArgv(c.cmd)) << c.cmd;
}

TEST(KernelCommandLine, BuildRoundTrips) {
    const std::vector<std::vector<std::string>> cases = {
        {"prog"},
        {"/opt/my app/prog", "x"},
        {"prog", "", "a b", "a\"b", "a\\\"b", "a\\\\", "end\\ ", "\"", "\\", "\t", "\"\""},
    };
    for (const auto& args : cases) {
        std::string cmd = BuildCommandLine(args);
        EXPECT_EQ(args, CommandLineToArgv(cmd)) << cmd;
    }
    EXPECT_EQ("simple", QuoteArgument("simple"));
    EXPECT_EQ(R"("a b\\")", QuoteArgument("a b\\"));
}

TEST(KernelCrossProcess, NamedMutexHeldByAnotherProcessIsAbandonedWhenItDies) {
    for (const char* mode : {"kill", "exit"}) {
        SCOPED_TRACE(mode);
        std::string base = UniqueName(mode);
        std::string mname = "Global\\" + base + "-m", ready = base + "-ready", go = base + "-go";
        UniqueHandle m(CreateMutex(nullptr, FALSE, mname.c_str()));
        UniqueHandle readyEv(CreateEvent(nullptr, TRUE, FALSE, ready.c_str()));
        UniqueHandle goEv(CreateEvent(nullptr, TRUE, FALSE, go.c_str()));
        ASSERT_TRUE(m && readyEv && goEv);
        Child c(test::ChildCommandLine("sync_hold_mutex", {base + "-m", ready, mode, go}));
        ASSERT_TRUE(c.ok);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(readyEv.get(), 10000));

        ULONGLONG start = GetTickCount64();
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(m.get(), 60));
        EXPECT_GE(GetTickCount64() - start, 59u);
        EXPECT_FALSE(ReleaseMutex(m.get()));
        EXPECT_EQ(ERROR_NOT_OWNER, GetLastError());

        // The child ends without releasing; not reaped yet when killed.
        if (std::string(mode) == "kill")
            TerminateProcess(c.pi.hProcess, 9);
        else
            SetEvent(goEv.get());
        EXPECT_EQ(WAIT_ABANDONED, WaitForSingleObject(m.get(), 5000));
        EXPECT_TRUE(ReleaseMutex(m.get()));
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m.get(), 0));
        EXPECT_TRUE(ReleaseMutex(m.get()));
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(c.pi.hProcess, 5000));
        EXPECT_EQ(std::string(mode) == "kill" ? 9u : 7u, c.ExitCode());
    }
}

TEST(KernelCrossProcess, EventsWakeWaitersInOtherProcesses) {
    std::string name = UniqueName("xev");
    // Set in the child, waited for here together with an unnamed event and
    // the child's process handle.
    UniqueHandle named(CreateEvent(nullptr, FALSE, FALSE, ("Local\\" + name).c_str()));
    UniqueHandle local(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    {
        Child setter(test::ChildCommandLine("sync_set_event", {"Global\\" + name}));
        ASSERT_TRUE(setter.ok);
        HANDLE hs[] = {local.get(), named.get()};
        EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(2, hs, FALSE, 10000));
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(setter.pi.hProcess, 10000));
        EXPECT_EQ(0u, setter.ExitCode());
        EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(named.get(), 0));  // auto-reset: taken once
    }
    // Set here, waited for in the child.
    {
        Child waiter(test::ChildCommandLine("sync_wait_event", {name}));
        ASSERT_TRUE(waiter.ok);
        SetEvent(named.get());
        HANDLE hs[] = {local.get(), waiter.pi.hProcess};
        EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(2, hs, FALSE, 10000));
        EXPECT_EQ(0u, waiter.ExitCode());
    }
}
