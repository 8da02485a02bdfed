// The device command API and the driver object's settings, against the
// simulated device.
#include "minidriver/zimrasti/WIAScannerDevice.h"
#include "minidriver/zimrasti/ZorqScanAPI.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/sti/DeviceFile.h"
#include "platform/testsupport/TestSupport.h"
#include "simscanner/FirmwareDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace zimrasti;

namespace {

// Runs the command API and the driver object against one simulated port. The fixture tests share a
// fresh API object that is created on an already open handle and reports errors through the
// fixture's lastError. The DriverSettings tests build a CWIAScannerDevice themselves and end it
// with NonDelegatingRelease, not with delete. Simulator state belongs to the port name and not to
// a handle, so a reset comes before the port is used. Settings reach the code through tuning files
// and registry values, which a test has to write before the call that reads them.
const char* kCommandApiPort = "\\\\.\\Usbscan0";

// The API object works on the fixture's handle and holds the address of lastError, so both have to
// outlive it. This is why TearDown deletes the API before it closes the handle.
class CommandApi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SimScannerFirmControl(kCommandApiPort, "reset"), 0);
        file = plat::CreateDeviceFileA(kCommandApiPort, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
                                       plat::OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, plat::INVALID_HANDLE_VALUE);
        ASSERT_EQ(CreateScanAPI(kCommandApiPort, file, &lastError, &api), plat::S_OK);
    }
    void TearDown() override {
        delete api;
        plat::CloseHandle(file);
    }
    void Tuning(uint32_t model, const char* mode) {
        plat::WritePrivateProfileString("CheckButton", "Mode", mode, TuningFilePath(model).c_str());
    }
    HANDLE file = nullptr;
    DWORD lastError = 0;
    CZorqScanAPI* api = nullptr;
};

TEST_F(CommandApi, ScanButtonIsTheEventOfThisFamily) {
    ASSERT_EQ(api->InitializeDevice(), plat::S_OK);
    int32_t code = -1;
    // With no button pressed the call still succeeds and reports code 0. Starting from -1 shows
    // that the call wrote the value.
    EXPECT_EQ(api->GetDeviceEvent(&code), plat::S_OK);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(SimScannerFirmControl(kCommandApiPort, "button scan"), 0);
    // Two polls in a row see the same press: reading the event does not use it up.
    for (int poll = 0; poll < 2; ++poll) {
        code = -1;
        EXPECT_EQ(api->GetDeviceEvent(&code), plat::S_OK);
        EXPECT_EQ(code, 100);
    }
    EXPECT_EQ(EventGuidOfCode(100).Data1, 0xA6C5A715u);
    // Codes above 1000 derive their GUID from kPaperEventGuid by changing Data1: code 1003 adds
    // 0x400. A code without an event, such as 999, gives GUID_NULL.
    EXPECT_EQ(EventGuidOfCode(1003).Data1, kPaperEventGuid.Data1 + 0x400);
    EXPECT_EQ(EventGuidOfCode(999), plat::GUID_NULL);
}

TEST_F(CommandApi, TuningFileDecidesWhetherButtonsAreRead) {
    // The press stays pending through the whole table, so a code of 0 in a row comes from the mode
    // and not from a missing event.
    ASSERT_EQ(SimScannerFirmControl(kCommandApiPort, "button scan"), 0);
    api->SetModelId(kModelZimra);
    struct Case {
        const char* tuning;  // null: no key
        const char* qel;     // null: no file
        int32_t code;
        int32_t modeAfter;
    };
    const Case cases[] = {
        {nullptr, nullptr, 100, 1},  // neither file: mode 1
        {nullptr, "0", 0, 0},        // qelMiniDrv.ini decides for this model
        {"0", nullptr, 0, 0},
        {"3", nullptr, 0, 3},        // read again at every call, no event
    };
    const std::string qel = plat::JoinPath(SystemDirectory(), "qelMiniDrv.ini");
    for (const Case& c : cases) {
        // A null value removes the key, so a row does not inherit the setting of the row before
        // it. Section and key trade places between the two files: [CheckButton] Mode here, [Mode]
        // CheckButton in qelMiniDrv.ini.
        plat::WritePrivateProfileString("CheckButton", "Mode", c.tuning, TuningFilePath(kModelZimra).c_str());
        plat::WritePrivateProfileString("Mode", "CheckButton", c.qel, qel.c_str());
        // No row expects 2 afterwards, so modeAfter proves that GetDeviceEvent replaced the mode
        // with what the files say.
        api->buttonCheckMode = 2;
        int32_t code = -1;
        EXPECT_EQ(api->GetDeviceEvent(&code), plat::S_OK);
        EXPECT_EQ(code, c.code) << (c.tuning ? c.tuning : "-") << " " << (c.qel ? c.qel : "-");
        EXPECT_EQ(api->buttonCheckMode, c.modeAfter);
    }
}

// A second thread owns the device mutex while the API tries to take it. A Windows mutex belongs to
// a thread and can be taken again by its owner, so holding it on the test's own thread would not
// block the call.
TEST_F(CommandApi, DeviceMutexHeldElsewhereTimesOut) {
    std::mutex m;
    std::condition_variable cv;
    bool held = false, done = false;
    std::thread other([&] {
        // The mutex exists already (the API made it): ownership comes by waiting.
        HANDLE h = plat::CreateMutex(nullptr, plat::FALSE, "Global\\PUsbscan0");
        plat::WaitForSingleObject(h, plat::INFINITE);
        std::unique_lock<std::mutex> lk(m);
        held = true;
        cv.notify_all();
        // Waiting on the condition variable releases m but keeps the device mutex. The thread has
        // to stay alive here, because only the owner can release the device mutex.
        cv.wait(lk, [&] { return done; });
        plat::ReleaseMutex(h);
        plat::CloseHandle(h);
    });
    {
        std::unique_lock<std::mutex> lk(m);
        // Without this wait CheckOnline could run before the other thread owns the mutex, and
        // would then succeed.
        cv.wait(lk, [&] { return held; });
    }
    // A short wait keeps the test fast; the holder does not let go until done is set, so the
    // timeout is certain.
    api->mutexWaitMs = 20;
    EXPECT_EQ(api->CheckOnline(), kLockViolation);
    EXPECT_EQ(lastError, static_cast<DWORD>(kLockViolation));
    {
        std::lock_guard<std::mutex> lk(m);
        done = true;
    }
    cv.notify_all();
    other.join();
    // After the join the mutex is free again, and the same API object works without being created
    // anew.
    EXPECT_EQ(api->CheckOnline(), plat::S_OK);
}

TEST_F(CommandApi, SettingsOfTheScanFace) {
    EXPECT_EQ(api->SetResolution(300, 300), plat::S_OK);
    // The last value, 0, is not stored as it is: at 300 dpi area[3] becomes 1748.
    EXPECT_EQ(api->SetSelectionArea(0, 0, 100, 0), plat::S_OK);
    EXPECT_EQ(api->area[3], 1748);
    int32_t ranges[23];
    EXPECT_EQ(api->GetValueRanges(ranges), plat::S_OK);
    EXPECT_EQ(ranges[13], 75);
    EXPECT_EQ(ranges[22], 180000);
    // The device counts as online while its handle is open.
    ASSERT_EQ(SimScannerFirmControl(kCommandApiPort, "error 5"), 0);
    EXPECT_EQ(api->CheckOnline(), plat::S_OK);
}

TEST(DriverSettings, MaxTransferSizeFromTheDeviceDataKey) {
    ASSERT_EQ(SimScannerFirmControl(kCommandApiPort, "reset"), 0);
    struct Case {
        int64_t kb;  // -1: no value
        uint32_t bytes;
    };
    // The value counts in units of 1024 bytes: 64 gives 65536. The ceiling is 524288, so 600
    // (614400 bytes) is cut to it and 512 just reaches it. A stored 0 also gives the ceiling,
    // while a missing value gives 65536, so the two cases must stay distinct.
    const Case cases[] = {{64, 65536}, {-1, 65536}, {0, 524288}, {600, 524288}, {512, 524288}};
    plat::HKEY params = nullptr;
    ASSERT_EQ(plat::OpenStiDeviceParametersKey("Zimra0", &params), plat::S_OK);
    plat::IStiDeviceControl* control = nullptr;
    ASSERT_EQ(plat::CreateStiDeviceControl(u"\\\\.\\Usbscan0", &control), plat::S_OK);
    for (const Case& c : cases) {
        plat::HKEY data = nullptr;
        ASSERT_EQ(plat::RegOpenKeyEx(params, "DeviceData", 0, plat::KEY_ALL_ACCESS, &data), plat::ERROR_SUCCESS);
        if (c.kb >= 0) {
            const DWORD v = static_cast<DWORD>(c.kb);
            plat::RegSetValueEx(data, "MaxXferSize", 0, plat::REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
        } else {
            // The registry keeps the value of the row before, so the missing case has to delete
            // it.
            plat::RegDeleteValue(data, "MaxXferSize");
        }
        plat::RegCloseKey(data);
        // Initialize reads the setting, so each row needs a new driver object, made after the
        // registry value is in place.
        auto* dev = new CWIAScannerDevice(nullptr, kModelZimra);
        ASSERT_TRUE(dev->CreateStopEvent());
        EXPECT_EQ(dev->Initialize(control, plat::STI_VERSION, params), plat::S_OK);
        EXPECT_EQ(g_maxTransferSize.load(), c.bytes) << c.kb;
        // The device that read the value scans with it.
        ASSERT_NE(dev->api, nullptr);
        EXPECT_EQ(dev->api->converter.firm.transferSize, c.bytes) << c.kb;
        EXPECT_STREQ(g_calibrationAreaName, "Global\\Usbscan0_QUASOR_CLB_MAP");
        dev->NonDelegatingRelease();
    }
    // One control object serves all rows, so it is released after the last device is gone.
    control->Release();
    plat::RegCloseKey(params);
}

TEST(DriverSettings, NotificationHandleStartsAndStopsItsThread) {
    ASSERT_EQ(SimScannerFirmControl(kCommandApiPort, "reset"), 0);
    auto* dev = new CWIAScannerDevice(nullptr, kModelZimra);
    ASSERT_TRUE(dev->CreateStopEvent());
    ASSERT_EQ(dev->InitializeByPortName(kCommandApiPort), plat::S_OK);
    // Manual reset and not signalled at the start. The device is handed this event, so it is
    // closed after the device has been released.
    HANDLE event = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
    EXPECT_EQ(dev->SetNotificationHandle(event), plat::S_OK);
    EXPECT_TRUE(dev->notifyThread);
    // A null handle ends the notification thread and also gives up the stop event, which is why
    // the next start runs without one.
    EXPECT_EQ(dev->SetNotificationHandle(nullptr), plat::S_OK);
    EXPECT_FALSE(dev->notifyThread);
    EXPECT_FALSE(dev->stopEvent);
    // Without a stop event a new thread ends at once; polling still works.
    EXPECT_EQ(dev->SetNotificationHandle(event), plat::S_OK);
    EXPECT_EQ(dev->SetNotificationHandle(nullptr), plat::S_OK);
    dev->NonDelegatingRelease();
    plat::CloseHandle(event);
}

TEST(DriverSettings, DestructionWaitsForAStatusPollInProgress) {
    ASSERT_EQ(SimScannerFirmControl(kCommandApiPort, "reset"), 0);
    auto* dev = new CWIAScannerDevice(nullptr, kModelZimra);
    ASSERT_TRUE(dev->CreateStopEvent());
    ASSERT_EQ(dev->InitializeByPortName(kCommandApiPort), plat::S_OK);
    plat::IStiUSD* usd = dev;
    // Starts as a failure, so S_OK at the end can come only from the poll.
    HRESULT polled = plat::E_FAIL;
    std::atomic<bool> finished{false};
    std::thread poller([&] {
        plat::STI_DEVICE_STATUS st{sizeof st, plat::STI_DEVSTATUS_ONLINE_STATE, 0, 0, 0, 0};
        polled = usd->GetStatus(&st);
        finished = true;
    });
    // The poll sleeps inside the device's online check, so it is seen in progress.
    while (!dev->getStatusInProgress && !finished) std::this_thread::yield();
    dev->NonDelegatingRelease();  // returns only after the poll has left the object
    // polled is a plain variable written by the other thread; the join makes it valid to read.
    poller.join();
    EXPECT_EQ(polled, plat::S_OK);
}

}  // namespace
