// Device mutex names, the held-device check, the command mutex across two
// processes, and the service pipe client with its watchdog.
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/devices/DeviceMutex.h"
#include "vazazu/scanctl/devices/DevicesInternal.h"
#include "vazazu/scanctl/devices/ServicePipe.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace plat;

namespace {

void SetProductName(const char* name) {
    std::memset(SourceIdentity.ProductName, 0, sizeof SourceIdentity.ProductName);
    std::strncpy(reinterpret_cast<char*>(SourceIdentity.ProductName), name, sizeof SourceIdentity.ProductName - 1);
}

void AddFriendlyName(const char* sub, const char* friendly) {
    const std::string key = std::string(kImagingClassKey).append("\\").append(sub);
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, key, "FriendlyName", friendly), ERROR_SUCCESS);
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, key, "CreateFileName", "\\\\.\\Usbscan0"), ERROR_SUCCESS);
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, key, "Vendor", "Korvane"), ERROR_SUCCESS);
}

class DeviceMutexes : public ::testing::Test {
protected:
    void SetUp() override {
        savedInfo_ = ScannerInfo;
        savedIdentity_ = SourceIdentity;
        savedTry_ = devices::g_CommandMutexTryMs;
        devices::g_CommandMutexTryMs = 5;
    }
    void TearDown() override {
        ReleaseCommandMutexCompletely();
        ScannerInfo = savedInfo_;
        SourceIdentity = savedIdentity_;
        devices::g_CommandMutexTryMs = savedTry_;
        g_CommandMutexName[0] = '\0';
    }
    ScannerInfoWords savedInfo_{};
    TW_IDENTITY savedIdentity_{};
    DWORD savedTry_ = 0;
};

TEST_F(DeviceMutexes, NamesOfEachKind) {
    ScannerInfo = {3, 0, 0, 1};
    struct Case {
        int kind;
        const char* format;
        const char* name;  // null: the buffer stays untouched
    } cases[] = {
        {-1, "Global\\KvrtwStiMutex%02u%02u", "Global\\KvrtwStiMutex0300"},
        {2, "Global\\KvrtwStiMutex%02u%02u", "Global\\KvrtwStiMutex0300"},
        {1, "KvrtwainMutex%02u%02u", "KvrtwainMutex0300"},
        {0, "KvrtwainMutexObeject", nullptr},
        {7, "KvrtwainMutexObeject", nullptr},
    };
    for (const Case& c : cases) {
        char buf[32];
        std::strcpy(buf, "untouched");
        EXPECT_STREQ(GetDeviceMutexName(c.kind, buf), c.format) << c.kind;
        EXPECT_STREQ(buf, c.name ? c.name : "untouched") << c.kind;
    }
    EXPECT_STREQ(GetDeviceMutexName(2, nullptr), "Global\\KvrtwStiMutex%02u%02u");
    // Systems without the global namespace use the bare name.
    char buf[32];
    devices::FormatMutexName(devices::MutexFormat(2, false), 3, 0, buf, sizeof buf);
    EXPECT_STREQ(buf, "KvrtwStiMutex0300");
    ScannerInfo = {12, 0, 0, 4};
    GetDeviceMutexName(1, buf);
    EXPECT_STREQ(buf, "KvrtwainMutex1203");
}

TEST_F(DeviceMutexes, CommandMutexNameComesFromTheMatchingImagingDevice) {
    SetProductName("Korvane qel-S2000 #2");
    GetDeviceMutexName(-1, nullptr);
    EXPECT_STREQ(g_CommandMutexName, "");  // no imaging-device class key

    AddFriendlyName("0000", "qel-S1000");
    AddFriendlyName("0001", "QEL-S2000");
    GetDeviceMutexName(-1, nullptr);
    EXPECT_STREQ(g_CommandMutexName, "Global\\KvrtwCommandMutexQEL-S2000");

    // A friendly name longer than the name buffer is cut to fit it.
    AddFriendlyName("0002", "qel-S2000 #2 with a");
    SetProductName("Korvane qel-S2000 #2 with a tail");
    GetDeviceMutexName(-1, nullptr);
    EXPECT_EQ(std::strlen(g_CommandMutexName), kCommandMutexNameSize - 1);
    EXPECT_EQ(std::string(g_CommandMutexName).rfind("Global\\KvrtwCommandMutexqel-S2000 #2", 0), 0u);

    SetProductName("Korvane RN-9");
    GetDeviceMutexName(-1, nullptr);
    EXPECT_STREQ(g_CommandMutexName, "");
}

TEST_F(DeviceMutexes, HeldDeviceIsFoundForInstanceIndexesUpTo27) {
    struct Case {
        const char* name;
        int held;
    } cases[] = {{"Global\\KvrtwStiMutex0000", 1}, {"Global\\KvrtwStiMutex0027", 1},
                 {"Global\\KvrtwStiMutex0028", 0}, {"Global\\KvrtwStiMutex0100", 1},
                 {"Global\\KvrtwStiMutex9900", 0},  // past the model table
                 {"KvrtwainMutex0000", 1}};  // the same namespace here
    EXPECT_EQ(IsDeviceMutexHeld(), 0);
    for (const Case& c : cases) {
        HANDLE h = CreateMutex(nullptr, 0, c.name);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(IsDeviceMutexHeld(), c.name[0] == 'K' ? 0 : c.held) << c.name;
        CloseHandle(h);
    }
}

TEST_F(DeviceMutexes, CommandMutexHoldsAreCounted) {
    ASSERT_EQ(AcquireCommandMutex(1, 1), 1);
    EXPECT_EQ(AcquireCommandMutex(1, 0), 1);
    EXPECT_EQ(AcquireCommandMutex(0, 0), 0);  // held already, no wait asked
    EXPECT_EQ(CommandMutexHoldCount(), 2);
    ReleaseCommandMutexHold();
    EXPECT_EQ(CommandMutexHoldCount(), 1);
    ReleaseCommandMutexHold();
    EXPECT_EQ(CommandMutexHoldCount(), 0);
    ReleaseCommandMutexHold();  // nothing held: stays 0
    EXPECT_EQ(CommandMutexHoldCount(), 0);
    ASSERT_EQ(AcquireCommandMutex(1, 1), 1);
    AcquireCommandMutex(1, 1);
    AcquireCommandMutex(1, 1);
    ReleaseCommandMutexCompletely();
    EXPECT_EQ(CommandMutexHoldCount(), 0);
}

// A second program that has opened the scanner: it holds the device's
// still-image mutex and its command mutex until told to let go.
KORVANE_CHILD_ROLE(scanner_holder) {
    HANDLE device = CreateMutex(nullptr, 1, args.at(0).c_str());
    HANDLE command = CreateMutex(nullptr, 1, args.at(1).c_str());
    HANDLE ready = OpenEvent(EVENT_ALL_ACCESS, 0, "ScanctlTestHolderReady");
    HANDLE release = OpenEvent(EVENT_ALL_ACCESS, 0, "ScanctlTestHolderRelease");
    if (!device || !command || !ready || !release) return 2;
    SetEvent(ready);
    WaitForSingleObject(release, 20000);
    ReleaseMutex(command);
    ReleaseMutex(device);
    return 0;
}

TEST_F(DeviceMutexes, SecondProcessMeetsTheDeviceAndCommandMutexes) {
    ScannerInfo = {0, 0, 0, 2};
    SetProductName("Korvane qel-S2000 #2");
    AddFriendlyName("0000", "qel-S2000");
    char deviceName[32];
    GetDeviceMutexName(-1, deviceName);
    ASSERT_STREQ(deviceName, "Global\\KvrtwStiMutex0001");
    const std::string commandName = g_CommandMutexName;
    ASSERT_EQ(commandName, "Global\\KvrtwCommandMutexqel-S2000");

    HANDLE ready = CreateEvent(nullptr, 1, 0, "ScanctlTestHolderReady");
    HANDLE release = CreateEvent(nullptr, 1, 0, "ScanctlTestHolderRelease");
    PROCESS_INFORMATION pi{};
    STARTUPINFO si{};
    si.cb = sizeof si;
    const std::string cmd = test::ChildCommandLine("scanner_holder", {deviceName, commandName});
    ASSERT_TRUE(CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, 0, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);

    EXPECT_EQ(IsDeviceMutexHeld(), 1);
    EXPECT_EQ(AcquireCommandMutex(1, 1), 0);  // 26 tries, then gives up
    EXPECT_EQ(CommandMutexHoldCount(), 0);

    SetEvent(release);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(IsDeviceMutexHeld(), 0);
    EXPECT_EQ(AcquireCommandMutex(1, 1), 1);
    for (HANDLE h : {ready, release, pi.hProcess, pi.hThread}) CloseHandle(h);
}

// The registration service as the tests need it: serves the default pipe
// name, records every request and answers with one blank.
class FakeService {
public:
    FakeService() {
        pipe_ = CreateNamedPipe(kDefaultServicePipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_WAIT, 1, 0, 0,
                                100);
        thread_ = std::thread([this] {
            while (!stop_) {
                if (!ConnectNamedPipe(pipe_, 20) && GetLastError() != ERROR_PIPE_CONNECTED) continue;
                char buf[64] = {};
                DWORD n = 0;
                SetPipeReadTimeout(pipe_, 2000);
                if (ReadFile(pipe_, buf, sizeof buf, &n)) {
                    {
                        std::lock_guard<std::mutex> lock(m_);
                        requests_.emplace_back(buf, n);
                    }
                    WriteFile(pipe_, " ", 1, &n);
                    FlushFileBuffers(pipe_);
                }
                DisconnectNamedPipe(pipe_);
            }
        });
    }
    ~FakeService() {
        stop_ = true;
        thread_.join();
        CloseHandle(pipe_);
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(m_);
        return requests_;
    }

private:
    HANDLE pipe_ = nullptr;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

TEST(ServicePipe, PipeNameFromTheOutsideLibraryOrNone) {
    char name[kServicePipeNameSize];
    EXPECT_EQ(devices::GetServicePipeNameFrom(JoinPath(test::CurrentStateRoot(), "onxdcmn.dll"), name), 0);
    // A library without the entry point: the platform's base library.
    EXPECT_EQ(devices::GetServicePipeNameFrom(ModulePathOf(reinterpret_cast<const void*>(&StateRoot)), name), 0);
    // The driver's own onxDCmn names the service's pipe after its folder.
    const std::string onx =
        JoinPath(DirName(DirName(ModulePathOf(reinterpret_cast<const void*>(&StateRoot)))), "twain_32/Kvrvondra/onxdcmn.dll");
    ASSERT_EQ(devices::GetServicePipeNameFrom(onx, name), 1) << onx;
    EXPECT_STREQ(name, "\\\\.\\pipe\\KvrtwMkic_Kvrvondra_32");
}

TEST(ServicePipe, RequestsReachTheServiceWithoutTerminatingZero) {
    EXPECT_EQ(SendServiceRestart(), 0);  // no service
    EXPECT_EQ(SendServiceKill(), 0);
    FakeService service;
    EXPECT_EQ(SendServiceRestart(), 1);
    // The service has one instance: it is busy until it has disconnected
    // the last client, and the client does not wait for it.
    ASSERT_TRUE(WaitNamedPipe(kDefaultServicePipeName, 5000));
    EXPECT_EQ(SendServiceKill(), 1);
    EXPECT_EQ(service.Requests(), (std::vector<std::string>{"Restart", "Kill"}));
}

TEST(ServicePipe, WatchdogSendsKillOnlyWhenTheOpenHangs) {
    const DWORD saved = devices::g_ServiceWatchdogTimeoutMs;
    devices::g_ServiceWatchdogTimeoutMs = 50;
    FakeService service;

    HANDLE none = nullptr;
    EXPECT_EQ(ServiceWatchdogThread(&none), 0u);
    EXPECT_EQ(ServiceWatchdogThread(nullptr), 0u);
    HANDLE signalled = CreateEvent(nullptr, 0, 1, nullptr);
    EXPECT_EQ(ServiceWatchdogThread(&signalled), 0u);
    EXPECT_TRUE(service.Requests().empty());

    HANDLE hanging = CreateEvent(nullptr, 0, 0, nullptr);
    EXPECT_EQ(ServiceWatchdogThread(&hanging), 0u);
    EXPECT_EQ(service.Requests(), std::vector<std::string>{"Kill"});
    CloseHandle(signalled);
    CloseHandle(hanging);
    devices::g_ServiceWatchdogTimeoutMs = saved;
}

}  // namespace
