// The service layer: the database, a real service program (this test
// program in a child role) started detached, its states and controls.
#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/service/Service.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using namespace plat;

namespace {

SERVICE_STATUS_HANDLE g_statusHandle = nullptr;
HANDLE g_stopEvent = nullptr;

void Report(DWORD state, DWORD exitCode = 0) {
    SERVICE_STATUS s{SERVICE_WIN32_OWN_PROCESS, state, state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0u, exitCode,
                     0, 0, 0};
    SetServiceStatus(g_statusHandle, &s);
}

void Handler(DWORD control) {
    if (control == SERVICE_CONTROL_STOP) {
        Report(SERVICE_STOP_PENDING);
        SetEvent(g_stopEvent);
    }
}

void ServiceMain(DWORD, char**) {
    g_statusHandle = RegisterServiceCtrlHandlerA("Probe", Handler);
    g_stopEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    Report(SERVICE_RUNNING);
    // Bounded: a test that forgets its service does not leave it for long.
    WaitForSingleObject(g_stopEvent, 60000);
    Report(SERVICE_STOPPED);
}

}  // namespace

KORVANE_CHILD_ROLE(probe_service) {
    const SERVICE_TABLE_ENTRYA table[] = {{"Probe", ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherA(table) ? 0 : static_cast<int>(GetLastError());
}

namespace {

struct Handles {
    SC_HANDLE manager = nullptr;
    SC_HANDLE service = nullptr;
    ~Handles() {
        if (service) CloseServiceHandle(service);
        if (manager) CloseServiceHandle(manager);
    }
};

SC_HANDLE Create(SC_HANDLE manager, const char* name, const std::string& command, DWORD start = SERVICE_AUTO_START) {
    return CreateServiceA(manager, name, name, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, start,
                          SERVICE_ERROR_IGNORE, command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
}

DWORD State(SC_HANDLE service) {
    SERVICE_STATUS s{};
    return QueryServiceStatus(service, &s) ? s.dwCurrentState : 0;
}

// Waits (bounded) until the service is in the state.
bool Reaches(SC_HANDLE service, DWORD state) {
    for (int i = 0; i < 1000; ++i) {
        if (State(service) == state) return true;
        Sleep(10);
    }
    return false;
}

// The processes of this program's probe service (not of another tree's run).
std::vector<DWORD> ProbeProcesses() {
    const std::string self = test::SelfExe();
    std::vector<DWORD> found;
    DWORD ids[4096];
    DWORD bytes = 0;
    if (!EnumProcesses(ids, sizeof ids, &bytes)) return found;
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
        UniqueHandle p(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, ids[i]));
        std::string line;
        if (p && GetProcessCommandLine(p.get(), &line) && line.find("probe_service") != std::string::npos &&
            line.find(self) != std::string::npos && ids[i] != GetCurrentProcessId())
            found.push_back(ids[i]);
    }
    return found;
}

// Waits (bounded) until the probe's process has ended: it still takes its
// locks after it reported the stop, and would make the test's state root
// again once the test had removed it.
void AwaitProbeEnd() {
    for (int i = 0; i < 500 && !ProbeProcesses().empty(); ++i) Sleep(10);
    EXPECT_TRUE(ProbeProcesses().empty());
}

}  // namespace

TEST(ServiceDatabase, CreateOpenQueryDelete) {
    Handles h;
    h.manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
    ASSERT_NE(h.manager, nullptr);
    h.service = Create(h.manager, "ProbeSvc", "/opt/probe/probe.exe -x");
    ASSERT_NE(h.service, nullptr);
    EXPECT_EQ(Create(h.manager, "probesvc", "/x"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_EXISTS);
    EXPECT_EQ(Create(h.manager, "a\\b", "/x"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SERVICE_NAME);

    SC_HANDLE opened = OpenServiceA(h.manager, "PROBESVC", SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(State(opened), SERVICE_STOPPED);
    DWORD needed = 0;
    EXPECT_FALSE(QueryServiceConfigA(opened, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<char> buffer(needed);
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    ASSERT_TRUE(QueryServiceConfigA(opened, config, needed, &needed));
    EXPECT_EQ(config->dwStartType, SERVICE_AUTO_START);
    EXPECT_STREQ(config->lpBinaryPathName, "/opt/probe/probe.exe -x");
    EXPECT_STREQ(config->lpDisplayName, "ProbeSvc");
    EXPECT_STREQ(config->lpServiceStartName, "LocalSystem");
    // The handle lacks the right to change or delete.
    EXPECT_FALSE(DeleteService(opened));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseServiceHandle(opened);

    ASSERT_TRUE(ChangeServiceConfigA(h.service, SERVICE_NO_CHANGE, SERVICE_DEMAND_START, SERVICE_NO_CHANGE, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, "Probe service"));
    EXPECT_EQ(RegReadDword(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\ProbeSvc", "Start", 0),
              SERVICE_DEMAND_START);
    ASSERT_TRUE(DeleteService(h.service));
    EXPECT_EQ(OpenServiceA(h.manager, "ProbeSvc", SERVICE_QUERY_STATUS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
}

TEST(ServiceProgram, StartsDetachedRunsAndStopsOnTheStopControl) {
    Handles h;
    h.manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    h.service = Create(h.manager, "Probe", test::ChildCommandLine("probe_service"));
    ASSERT_NE(h.service, nullptr);
    SERVICE_STATUS status{};
    EXPECT_FALSE(ControlService(h.service, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);

    ASSERT_TRUE(StartServiceA(h.service, 0, nullptr)) << GetLastError();
    ASSERT_TRUE(Reaches(h.service, SERVICE_RUNNING));
    EXPECT_FALSE(StartServiceA(h.service, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);
    EXPECT_TRUE(ControlService(h.service, SERVICE_CONTROL_INTERROGATE, &status));
    EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);
    EXPECT_FALSE(ControlService(h.service, SERVICE_CONTROL_PAUSE, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SERVICE_CONTROL);

    ASSERT_TRUE(ControlService(h.service, SERVICE_CONTROL_STOP, &status)) << GetLastError();
    EXPECT_TRUE(status.dwCurrentState == SERVICE_STOP_PENDING || status.dwCurrentState == SERVICE_STOPPED);
    EXPECT_TRUE(Reaches(h.service, SERVICE_STOPPED));
    // It starts again after a stop.
    ASSERT_TRUE(StartServiceA(h.service, 0, nullptr)) << GetLastError();
    ASSERT_TRUE(Reaches(h.service, SERVICE_RUNNING));
    ASSERT_TRUE(ControlService(h.service, SERVICE_CONTROL_STOP, &status));
    EXPECT_TRUE(Reaches(h.service, SERVICE_STOPPED));
    DeleteService(h.service);
    AwaitProbeEnd();
}

TEST(ServiceProgram, DeletedWhileRunningGoesWhenItStops) {
    Handles h;
    h.manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    h.service = Create(h.manager, "Probe", test::ChildCommandLine("probe_service"));
    ASSERT_TRUE(StartServiceA(h.service, 0, nullptr));
    ASSERT_TRUE(Reaches(h.service, SERVICE_RUNNING));
    ASSERT_TRUE(DeleteService(h.service));
    EXPECT_FALSE(DeleteService(h.service));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
    EXPECT_EQ(Create(h.manager, "Probe", "/x"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(h.service, SERVICE_CONTROL_STOP, &status));
    ASSERT_TRUE(Reaches(h.service, SERVICE_STOPPED));
    SC_HANDLE again = nullptr;
    for (int i = 0; i < 500 && (again = OpenServiceA(h.manager, "Probe", SERVICE_QUERY_STATUS)) != nullptr; ++i) {
        CloseServiceHandle(again);
        Sleep(10);
    }
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
    AwaitProbeEnd();
}

TEST(ServiceProgram, SigtermIsAStop) {
    Handles h;
    h.manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    h.service = Create(h.manager, "Probe", test::ChildCommandLine("probe_service"));
    ASSERT_TRUE(StartServiceA(h.service, 0, nullptr));
    ASSERT_TRUE(Reaches(h.service, SERVICE_RUNNING));
    // The service's process: the one whose command line is the child role's.
    const std::vector<DWORD> probes = ProbeProcesses();
    for (DWORD id : probes) ::kill(static_cast<pid_t>(id), SIGTERM);
    EXPECT_GE(probes.size(), 1u);
    EXPECT_TRUE(Reaches(h.service, SERVICE_STOPPED));
    DeleteService(h.service);
    AwaitProbeEnd();
}

TEST(ServiceProgram, StartFailuresAreReported) {
    Handles h;
    h.manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    // A program that never connects: it ends at once.
    h.service = Create(h.manager, "NotAService", "/bin/true");
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(StartServiceA(h.service, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_REQUEST_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    DeleteService(h.service);
    CloseServiceHandle(h.service);

    h.service = Create(h.manager, "Missing", "/no/such/program.exe");
    EXPECT_FALSE(StartServiceA(h.service, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    DeleteService(h.service);
    CloseServiceHandle(h.service);

    h.service = Create(h.manager, "Off", test::ChildCommandLine("probe_service"), SERVICE_DISABLED);
    EXPECT_FALSE(StartServiceA(h.service, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DISABLED);
    DeleteService(h.service);
}

TEST(ServiceProgram, DispatcherOutsideTheManagerFails) {
    const SERVICE_TABLE_ENTRYA table[] = {{"Probe", ServiceMain}, {nullptr, nullptr}};
    EXPECT_FALSE(StartServiceCtrlDispatcherA(table));
    EXPECT_EQ(GetLastError(), ERROR_FAILED_SERVICE_CONTROLLER_CONNECT);
    EXPECT_EQ(RegisterServiceCtrlHandlerA("Probe", Handler), nullptr);
}
