// The registration service's still-image commands against a stand-in
// "StiSvc" (this program in a child role, registered with the service
// manager) and a stand-in host stopper in the service's folder; each writes
// what it did into one log, so the order of the steps shows.
#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/service/Service.h"
#include "platform/testsupport/TestSupport.h"
#include "setup/KVRTWSVIC/StillImageService.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace plat;

namespace {

std::string g_log;
SERVICE_STATUS_HANDLE g_status = nullptr;
HANDLE g_stop = nullptr;

void Append(const std::string& log, const char* what) {
    if (std::FILE* f = std::fopen(log.c_str(), "a")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

void Report(DWORD state) {
    SERVICE_STATUS s{SERVICE_WIN32_OWN_PROCESS, state, state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0u, 0, 0, 0, 0};
    SetServiceStatus(g_status, &s);
}

void Handler(DWORD control) {
    if (control != SERVICE_CONTROL_STOP) return;
    Append(g_log, "stop");
    Report(SERVICE_STOP_PENDING);
    SetEvent(g_stop);
}

void StandInMain(DWORD, char**) {
    g_status = RegisterServiceCtrlHandlerA("StiSvc", Handler);
    g_stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    Append(g_log, "start");
    Report(SERVICE_RUNNING);
    WaitForSingleObject(g_stop, 60000);  // bounded: a forgotten stand-in ends
    Report(SERVICE_STOPPED);
}

}  // namespace

KORVANE_CHILD_ROLE(stisvc_standin) {
    g_log = args.at(0);
    const SERVICE_TABLE_ENTRYA table[] = {{"StiSvc", StandInMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherA(table) ? 0 : static_cast<int>(GetLastError());
}

namespace {

struct StiFixture : ::testing::Test {
    std::string folder = test::MakeTempDir("svc");
    std::string log = folder + "/steps.log";
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE service = nullptr;

    void Register() {
        service = CreateServiceA(manager, "StiSvc", "StiSvc", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                 SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                 test::ChildCommandLine("stisvc_standin", {log}).c_str(), nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(service, nullptr) << GetLastError();
    }
    // The stand-in stopper: a program that only notes that it ran.
    void PlaceStopper() {
        const std::string path = folder + "/KillStisvc32vd";
        ASSERT_TRUE(test::WriteFile(path, "#!/bin/sh\necho kill >> '" + log + "'\n"));
        ::chmod(path.c_str(), 0755);
    }
    DWORD State() {
        SERVICE_STATUS s{};
        return service && QueryServiceStatus(service, &s) ? s.dwCurrentState : 0;
    }
    // The log once it holds `lines` lines (bounded).
    std::string Steps(size_t lines) {
        std::string text;
        for (int i = 0; i < 500; ++i) {
            text = test::ReadFile(log);
            if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
            Sleep(10);
        }
        return text;
    }
    ~StiFixture() override {
        if (service) {
            SERVICE_STATUS s{};
            ControlService(service, SERVICE_CONTROL_STOP, &s);
            for (int i = 0; i < 500 && State() != SERVICE_STOPPED; ++i) Sleep(10);
            DeleteService(service);
            CloseServiceHandle(service);
        }
        CloseServiceHandle(manager);
    }
};

TEST_F(StiFixture, RestartStopsWaitsForTheStopAndStartsAgain) {
    EXPECT_EQ(kvrtwsvic::RestartStillImageService(folder), 0);  // no "StiSvc"
    Register();
    // Stopped: only started.
    EXPECT_EQ(kvrtwsvic::RestartStillImageService(folder), 1);
    EXPECT_EQ(Steps(1), "start\n");
    EXPECT_EQ(State(), static_cast<DWORD>(SERVICE_RUNNING));
    // Running: stopped, found stopped, started again.
    EXPECT_EQ(kvrtwsvic::RestartStillImageService(folder), 1);
    EXPECT_EQ(Steps(3), "start\nstop\nstart\n");
}

TEST_F(StiFixture, KillRunsTheStopperFirstAndRestartsOnlyAfterIt) {
    Register();
    ASSERT_TRUE(StartServiceA(service, 0, nullptr));
    ASSERT_EQ(Steps(1), "start\n");
    EXPECT_EQ(kvrtwsvic::KillStillImageServiceHost(folder), 0);  // no stopper: nothing happens
    EXPECT_EQ(test::ReadFile(log), "start\n");
    PlaceStopper();
    EXPECT_EQ(kvrtwsvic::KillStillImageServiceHost(folder), 1);
    EXPECT_EQ(Steps(4), "start\nkill\nstop\nstart\n");
}

TEST(StillImageService, ChangeUninstallStringCallsTheLibraryWhenThereIsOne) {
    const std::string calls = test::CurrentStateRoot() + "/relicpurge.calls";
    kvrtwsvic::ChangeUninstallString();  // not loaded yet: nothing
    EXPECT_EQ(test::ReadFile(calls), "");
    // Loaded by path, it is the module the bare name finds.
    HMODULE standIn = LoadLibraryA(KORVANE_RELICPURGE_STANDIN);
    ASSERT_NE(standIn, nullptr);
    kvrtwsvic::ChangeUninstallString();
    EXPECT_EQ(test::ReadFile(calls), "check\n");
    FreeLibrary(standIn);
}

}  // namespace
