// The registration service's pipe: commands, answers and the program.
#include "setup/KVRTWSVIC/RegistrationPipe.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/base/Time.h"
#include "platform/service/Service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace plat;

namespace {

constexpr char kPipe[] = "\\\\.\\pipe\\KvrtwMkic_Test_32";

struct Reply {
    bool opened = false;
    bool answered = false;
    std::string answer;
};

// Opens the client end, waiting while the one server instance still holds
// the previous client: it frees the instance only after it has seen that
// client off, which on a busy machine may come after our next open. A pipe
// that does not exist fails at once; a server that never frees the instance
// fails after a bound far beyond any scheduling delay.
HANDLE OpenWhenFree(const std::string& pipeName) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        HANDLE h = CreateFileForPipe(pipeName.c_str(), GENERIC_READ | GENERIC_WRITE);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY) return h;
        if (std::chrono::steady_clock::now() >= deadline) return INVALID_HANDLE_VALUE;
        WaitNamedPipe(pipeName.c_str(), 1000);
    }
}

// Sends one request as the device-control source does and reads the answer.
Reply Send(const std::string& pipeName, const std::string& request) {
    Reply r;
    HANDLE h = OpenWhenFree(pipeName);
    if (h == INVALID_HANDLE_VALUE) return r;
    r.opened = true;
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, request.data(), static_cast<DWORD>(request.size()), &n));
    SetPipeReadTimeout(h, 5000);
    char buf[32];
    if (ReadFile(h, buf, sizeof buf, &n)) {
        r.answered = true;
        r.answer.assign(buf, n);
    }
    CloseHandle(h);
    return r;
}

// Waits until a server instance of the pipe exists (bounded).
bool WaitForPipe(const std::string& name) {
    for (int i = 0; i < 250; ++i) {
        if (WaitNamedPipe(name.c_str(), 100)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Commands that only count what was carried out.
std::atomic<int> g_restarts{0}, g_kills{0}, g_uninstall{0};
kvrtwsvic::PipeCommands Counting() {
    return {[] { ++g_restarts; }, [] { ++g_kills; }, [] { ++g_uninstall; }};
}

}  // namespace

TEST(RegistrationPipe, NameFollowsTheServiceFolder) {
    EXPECT_EQ(kvrtwsvic::ServicePipeNameFor("/opt/x/twain_32/Kvrvondra"), "\\\\.\\pipe\\KvrtwMkic_Kvrvondra_32");
}

TEST(RegistrationPipe, KnownCommandsAreAnsweredWithOneBlankOthersNotAtAll) {
    kvrtwsvic::RegistrationPipe server(kPipe, Counting(), 10, 300);
    ASSERT_TRUE(server.Start());
    struct Case {
        std::string request;
        bool answered;
    };
    const Case cases[] = {
        {"Restart", true},
        {"Kill", true},
        {"ChangeUninstallString", true},
        {std::string("Restart\0trailing", 16), true},  // compared up to the NUL
        {"restart", false},                            // case matters
        {"Restart ", false},
        {"ChangeSomething", false},
        {std::string(600, 'x'), false},                // longer than one read
    };
    int served = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 20));
        const Reply r = Send(kPipe, c.request);
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(r.answered, c.answered);
        if (c.answered) {
            EXPECT_EQ(r.answer, " ");
            ++served;
        }
    }
    EXPECT_EQ(server.CommandsServed(), served);
    server.Stop();
    EXPECT_FALSE(Send(kPipe, "Restart").opened);
}

TEST(RegistrationPipe, ClientsInQuickSuccessionAreAllServed) {
    kvrtwsvic::RegistrationPipe server(kPipe, Counting(), 10, 300);
    ASSERT_TRUE(server.Start());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Send(kPipe, "Restart").answer, " ");
}

TEST(RegistrationPipe, SilentClientDoesNotBlockTheNext) {
    kvrtwsvic::RegistrationPipe server(kPipe, Counting(), 10, 300);
    ASSERT_TRUE(server.Start());
    HANDLE silent = CreateFileForPipe(kPipe, GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(silent, INVALID_HANDLE_VALUE);
    CloseHandle(silent);  // went away without a command
    EXPECT_EQ(Send(kPipe, "Kill").answer, " ");

    // One that stays connected and says nothing is let go after the command
    // read time-out.
    silent = OpenWhenFree(kPipe);
    ASSERT_NE(silent, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Send(kPipe, "Restart").answer, " ");
    CloseHandle(silent);
    EXPECT_EQ(server.CommandsServed(), 2);
}

TEST(RegistrationPipe, ProgramServesItsPipeAsAService) {
    const std::string program = KVRTWSVIC_PROGRAM;
    // Started from a command line, the program ends at once with the
    // system's error (ERROR_FAILED_SERVICE_CONTROLLER_CONNECT, as far as an
    // exit code carries it here).
    PROCESS_INFORMATION pi{};
    STARTUPINFO si{};
    si.cb = sizeof si;
    ASSERT_TRUE(CreateProcess(program.c_str(), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, ERROR_FAILED_SERVICE_CONTROLLER_CONNECT & 0xFF);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);

    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE service = CreateServiceA(manager, "KVRTWSVIC", "KVRTWSVIC", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                       SERVICE_AUTO_START, SERVICE_ERROR_IGNORE, QuoteArgument(program).c_str(),
                                       nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(StartServiceA(service, 0, nullptr)) << GetLastError();
    const std::string name = kvrtwsvic::ServicePipeNameFor(DirName(program));
    ASSERT_TRUE(WaitForPipe(name));
    EXPECT_EQ(Send(name, "Restart").answer, " ");
    EXPECT_EQ(Send(name, "ChangeUninstallString").answer, " ");
    EXPECT_FALSE(Send(name, "Other").answered);
    SERVICE_STATUS status{};
    for (int i = 0; i < 500 && QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_RUNNING; ++i)
        Sleep(10);
    ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status)) << GetLastError();
    for (int i = 0; i < 500 && QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED; ++i)
        Sleep(10);
    EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
    EXPECT_EQ(status.dwWin32ExitCode, 0u);
    DeleteService(service);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
}
