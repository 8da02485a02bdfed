// The WIA mini-driver face of the driver object: capability and format
// lists, relayed device locks and the power-resume notice.
#include "minidriver/zimrasti/Calibration.h"
#include "minidriver/zimrasti/WIAScannerDevice.h"

#include "platform/base/Errors.h"
#include "platform/base/Text.h"
#include "simscanner/FirmwareDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace zimrasti;

namespace {

const char* kWiaPort = "\\\\.\\Usbscan0";

// A still-image device that counts the locks it is asked for (the lock
// itself is the still-image layer's, tested there).
class CountingStiDevice : public plat::IStiDevice {
public:
    // The reference counts are constant because the object lives on the test's stack and must not
    // be deleted by a release.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Escape(DWORD, void*, DWORD, void*, DWORD, DWORD*) override { return plat::E_NOTIMPL; }
    HRESULT RawReadData(void*, DWORD*, void*) override { return plat::E_NOTIMPL; }
    HRESULT RawWriteData(const void*, DWORD, void*) override { return plat::E_NOTIMPL; }
    // Keeps the time-out as well as the count, so that a test can check which limit the driver
    // passed on.
    HRESULT LockDevice(DWORD timeoutMs) override {
        lockTimeout = timeoutMs;
        ++locks;
        return plat::S_OK;
    }
    // Answers S_FALSE rather than S_OK, so that a test can tell whether the driver hands back this
    // very result or makes up its own.
    HRESULT UnLockDevice() override {
        ++unlocks;
        return plat::S_FALSE;
    }
    HRESULT GetStatus(plat::STI_DEVICE_STATUS*) override { return plat::E_NOTIMPL; }
    HRESULT GetLastErrorInfo(plat::STI_ERROR_INFOW*) override { return plat::E_NOTIMPL; }
    HRESULT Subscribe(plat::STISUBSCRIBE*) override { return plat::E_NOTIMPL; }
    HRESULT UnSubscribe() override { return plat::E_NOTIMPL; }
    DWORD lockTimeout = 0;
    int locks = 0, unlocks = 0;
};

// Gives each test a driver object of its own on a reset device. dev and wia point to the same
// object, one through the class and one through its WIA interface, so the single release in
// TearDown covers both. A fatal failure in SetUp keeps the test body from running.
class WiaFace : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SimScannerFirmControl(kWiaPort, "reset"), 0);
        dev = new CWIAScannerDevice(nullptr, kModelZimra);
        ASSERT_TRUE(dev->CreateStopEvent());
        wia = dev;
    }
    void TearDown() override { dev->NonDelegatingRelease(); }
    CWIAScannerDevice* dev = nullptr;
    plat::IWiaMiniDrv* wia = nullptr;
};

// A missing string becomes "(null)", which fails the comparison with a readable message instead of
// crashing the test.
std::string Text(const plat::WCHAR* w) { return w ? plat::Utf16ToUtf8(w) : std::string("(null)"); }

// The pointers and the error value start out as junk, so the checks after the call prove that the
// driver overwrites them. The same initialisation hands over the counting device that receives the
// locks further down, and raises the count that the uninitialise calls lower.
TEST_F(WiaFace, CapabilitiesByFlagsEventsFirst) {
    CountingStiDevice sti;
    void* root = reinterpret_cast<void*>(1);
    plat::IUnknown* inner = reinterpret_cast<plat::IUnknown*>(1);
    LONG error = 9;
    ASSERT_EQ(wia->drvInitializeWia(nullptr, 0, u"dev0", u"Root", &sti, nullptr, &root, &inner, &error), plat::S_OK);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(inner, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(dev->wiaInitCount, 1);

    // The flags combine: 1 asks for the command, 2 for the five events, and 3 for both, 5 + 1 = 6
    // entries. With 3 the events take places 0 to 4 and the command comes last, at place 5.
    struct Case {
        LONG flags;
        LONG count;
        const char* firstName;
    } cases[] = {{1, 1, "Synchronize"}, {2, 5, "Device connected"}, {3, 6, "Device connected"}};
    for (const Case& c : cases) {
        LONG count = 0;
        plat::WIA_DEV_CAP_DRV* caps = nullptr;
        ASSERT_EQ(wia->drvGetCapabilities(nullptr, c.flags, &count, &caps, &error), plat::S_OK) << c.flags;
        EXPECT_EQ(count, c.count);
        ASSERT_NE(caps, nullptr);
        EXPECT_EQ(Text(caps[0].wszName), c.firstName);
    }
    LONG count = 0;
    plat::WIA_DEV_CAP_DRV* caps = nullptr;
    ASSERT_EQ(wia->drvGetCapabilities(nullptr, 3, &count, &caps, &error), plat::S_OK);
    EXPECT_TRUE(*caps[5].guid == plat::WIA_CMD_SYNCHRONIZE);
    EXPECT_EQ(caps[5].ulFlags, 0u);
    EXPECT_EQ(Text(caps[5].wszIcon), "sti.dll,-2000");
    EXPECT_TRUE(*caps[4].guid == plat::WIA_EVENT_SCAN_IMAGE);
    EXPECT_EQ(caps[4].ulFlags, 3u);
    EXPECT_EQ(Text(caps[4].wszDescription), "Scanner Button Event");
    EXPECT_TRUE(*caps[3].guid == plat::WIA_EVENT_POWER_RESUME);
    EXPECT_EQ(Text(caps[3].wszName), "Power resume");
    // A flag outside those two bits is refused rather than answered with an empty list.
    EXPECT_EQ(wia->drvGetCapabilities(nullptr, 4, &count, &caps, &error), plat::E_INVALIDARG);

    LONG formats = 0;
    plat::WIA_FORMAT_INFO* list = nullptr;
    ASSERT_EQ(wia->drvGetWiaFormatInfo(nullptr, 0, &formats, &list, &error), plat::S_OK);
    ASSERT_EQ(formats, 3);
    EXPECT_TRUE(list[0].guidFormatID == plat::WiaImgFmt_MEMORYBMP);
    EXPECT_EQ(list[0].lTymed, 128);
    EXPECT_TRUE(list[2].guidFormatID == plat::WiaImgFmt_TIFF);
    EXPECT_EQ(list[2].lTymed, 2);

    // Locks go to the still-image device with the WIA time-out.
    EXPECT_EQ(wia->drvLockWiaDevice(nullptr, 0, &error), plat::S_OK);
    EXPECT_EQ(sti.lockTimeout, 15000u);
    // The S_FALSE of the counting device comes back unchanged, and the counts below show one call
    // each.
    EXPECT_EQ(wia->drvUnLockWiaDevice(nullptr, 0, &error), plat::S_FALSE);
    EXPECT_EQ(sti.locks, 1);
    EXPECT_EQ(sti.unlocks, 1);

    EXPECT_EQ(wia->drvUnInitializeWia(nullptr), plat::S_OK);
    // The second call finds the count at 0 and must still succeed without taking it below 0.
    EXPECT_EQ(wia->drvUnInitializeWia(nullptr), plat::S_OK);
    EXPECT_EQ(dev->wiaInitCount, 0);

    // Escape kind 5 overwrites the count; a count not above 0 stays.
    for (int32_t stored : {3, -1}) {
        // The request holds the kind at byte 4 and the new count at byte 8. A stored 3 becomes 2
        // after one uninitialise; a stored -1 remains -1, since the count is lowered only while it
        // is above 0.
        uint8_t request[12] = {};
        const uint32_t kind = 5;
        std::memcpy(request + 4, &kind, 4);
        std::memcpy(request + 8, &stored, 4);
        ASSERT_EQ(dev->Escape(0, request, sizeof request, nullptr, 0, nullptr), plat::S_OK);
        EXPECT_EQ(wia->drvUnInitializeWia(nullptr), plat::S_OK);
        EXPECT_EQ(dev->wiaInitCount, stored > 0 ? stored - 1 : stored) << stored;
    }
}

// Even a refused call must clear the error value, which is why it starts at 5. The text and item
// pointers likewise start as junk and have to come back null where nothing is delivered.
TEST_F(WiaFace, TheFixedAnswersOfAFaceWithoutItems) {
    LONG error = 5;
    plat::WCHAR* text = reinterpret_cast<plat::WCHAR*>(1);
    EXPECT_EQ(wia->drvDeleteItem(nullptr, 0, &error), plat::STG_E_ACCESSDENIED);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(wia->drvAnalyzeItem(nullptr, 0, &error), plat::E_NOTIMPL);
    // The last number is the error asked about: 3 has no text and fails, 0 is accepted.
    EXPECT_EQ(wia->drvGetDeviceErrorStr(0, 3, &text, &error), plat::E_FAIL);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(wia->drvGetDeviceErrorStr(0, 0, &text, &error), plat::S_OK);
    void* item = reinterpret_cast<void*>(1);
    EXPECT_EQ(wia->drvDeviceCommand(nullptr, 0, &plat::WIA_CMD_SYNCHRONIZE, &item, &error), plat::S_OK);
    EXPECT_EQ(item, nullptr);
    // An event id is not a command, so it is answered as not implemented, unlike the synchronise
    // command above.
    EXPECT_EQ(wia->drvDeviceCommand(nullptr, 0, &plat::WIA_EVENT_SCAN_IMAGE, &item, &error), plat::E_NOTIMPL);
    EXPECT_EQ(wia->drvAcquireItemData(nullptr, 0, nullptr, &error), plat::S_OK);
    EXPECT_EQ(wia->drvNotifyPnpEvent(nullptr, nullptr, 0), plat::S_OK);
    // No command API yet, no calibration area: nothing to mark.
    EXPECT_EQ(wia->drvNotifyPnpEvent(&plat::WIA_EVENT_POWER_RESUME, nullptr, 0), plat::S_OK);
    // The face is not handed out by interface id.
    void* out = nullptr;
    EXPECT_EQ(dev->NonDelegatingQueryInterface(plat::IID_IUnknown, &out), plat::S_OK);
    // The query added a reference that belongs to the caller; without this release the object
    // would outlive TearDown.
    static_cast<plat::IUnknown*>(out)->Release();
}

// Opening the port sets up the calibration mapping that the driver needs to mark a request. Taking
// the request after each step shows that neither opening nor a suspend leaves one, and that a
// resume does.
TEST_F(WiaFace, PowerResumeAsksForAFreshDeviceInitialisation) {
    ASSERT_EQ(dev->InitializeByPortName(kWiaPort), plat::S_OK);
    ASSERT_NE(dev->api, nullptr);
    ASSERT_NE(dev->api->converter.firm.calibrationMapping, nullptr);
    EXPECT_FALSE(TakeReinitRequest(dev->api->converter.firm));
    EXPECT_EQ(wia->drvNotifyPnpEvent(&plat::WIA_EVENT_POWER_SUSPEND, nullptr, 0), plat::S_OK);
    EXPECT_FALSE(TakeReinitRequest(dev->api->converter.firm));
    EXPECT_EQ(wia->drvNotifyPnpEvent(&plat::WIA_EVENT_POWER_RESUME, nullptr, 0), plat::S_OK);
    EXPECT_TRUE(TakeReinitRequest(dev->api->converter.firm));
}

// What the simulated device receives: a lock after a power resume runs the
// device initialisation again (its 1B E1 commands); a lock without one
// sends nothing of it.
TEST_F(WiaFace, ADeviceLockAfterAPowerResumeInitialisesTheDeviceAgain) {
    ASSERT_EQ(dev->InitializeByPortName(kWiaPort), plat::S_OK);
    // Counts the initialisation commands logged since the previous call. The log has to be emptied
    // by each reading, or the final count of 0 could not follow the one above 0.
    auto initsSent = [] {
        std::vector<SimFirmLoggedCommand> log(4096);
        uint32_t n = 0;
        // A non-fatal check, because the fatal ones return without a value and cannot be used in a
        // lambda that returns a count.
        EXPECT_EQ(SimScannerFirmGetLog(kWiaPort, log.data(), 4096, &n, 1), 0);
        int inits = 0;
        for (uint32_t i = 0; i < n; ++i) inits += log[i].command == 0xE1;
        return inits;
    };
    // Discards what opening the port has logged, so that the next count covers the lock alone.
    initsSent();
    ASSERT_EQ(dev->LockDevice(), plat::S_OK);
    ASSERT_EQ(dev->UnLockDevice(), plat::S_OK);
    EXPECT_EQ(initsSent(), 0);
    // A suspend by itself must not count as a reason to initialise again.
    EXPECT_EQ(wia->drvNotifyPnpEvent(&plat::WIA_EVENT_POWER_SUSPEND, nullptr, 0), plat::S_OK);
    ASSERT_EQ(dev->LockDevice(), plat::S_OK);
    ASSERT_EQ(dev->UnLockDevice(), plat::S_OK);
    EXPECT_EQ(initsSent(), 0);
    EXPECT_EQ(wia->drvNotifyPnpEvent(&plat::WIA_EVENT_POWER_RESUME, nullptr, 0), plat::S_OK);
    ASSERT_EQ(dev->LockDevice(), plat::S_OK);
    ASSERT_EQ(dev->UnLockDevice(), plat::S_OK);
    // The test asks for at least one command and leaves their number open, so a longer
    // initialisation sequence does not break it.
    EXPECT_GT(initsSent(), 0);
    // The request is taken once.
    ASSERT_EQ(dev->LockDevice(), plat::S_OK);
    ASSERT_EQ(dev->UnLockDevice(), plat::S_OK);
    EXPECT_EQ(initsSent(), 0);
}

}  // namespace
