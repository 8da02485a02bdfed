// The still-image service over the simulated-scanner test double: device
// list, device creation, the driver side of the escapes and the
// cross-process device lock.
#include "platform/base/Errors.h"
#include "platform/base/Text.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/sti/Sti.h"
#include "platform/sti/StiEscape.h"
#include "platform/sti/tests/SimScannerDouble.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace plat;

// Drives the still-image service through its COM-style interfaces while the scanner double
// supplies the devices behind it. Each test starts from a reset script state and a new service
// instance, changes the double's fields through Sim(), then compares the service's results with
// the strings and codes the double produces. The lock test also starts a child process, which
// loads its own copy of the double and meets the parent through two named events. The registry
// tests read the keys directly to see what the service stored.
const std::u16string kDevice0 = u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000";

// The static handle loads the library on the first call; later calls just look up the export again
// and return the same state.
SimDoubleState* Sim() {
    static HMODULE m = LoadLibraryA(KORVANE_SIM_DOUBLE);
    return reinterpret_cast<SimDoubleState* (*)()>(GetProcAddress(m, "SimDoubleControl"))();
}
// The initializer loads the double while the program starts, before a test can make the service
// look for the scanner library by name.
const bool kPreloaded = Sim() != nullptr;

class StillImage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kPreloaded);
        *Sim() = SimDoubleState{};
        // The instance is created while deviceCount is still 1. Tests raise the count afterwards
        // and expect the new number, so the service has to ask the scanner at each request.
        ASSERT_EQ(StiCreateInstanceW(nullptr, STI_VERSION, &sti, nullptr), S_OK);
    }
    // The device goes before the service that created it. It stays null in tests that create none,
    // or whose creation was refused.
    void TearDown() override {
        if (device) device->Release();
        sti->Release();
    }
    IStillImage* sti = nullptr;
    IStiDevice* device = nullptr;
};

// Follows the double's names through the wide-character device structures, then checks that
// listing, querying and a refused creation leave the scanner unopened.
TEST_F(StillImage, DeviceListAndDeviceInformation) {
    Sim()->deviceCount = 2;
    DWORD count = 0;
    void* list = nullptr;
    ASSERT_EQ(sti->GetDeviceList(0, 0, &count, &list), S_OK);
    ASSERT_EQ(count, 2u);
    auto* e = static_cast<STI_DEVICE_INFORMATIONW*>(list);
    EXPECT_EQ(std::u16string(e[0].szDeviceInternalName), kDevice0);
    EXPECT_EQ(std::u16string(e[1].pszLocalName), u"Korvane SimScan 1");
    EXPECT_EQ(std::u16string(e[1].pszPortName), u"\\\\.\\Usbscan1");
    // One call frees the whole list, so the strings that its entries point to must be compared
    // before it.
    StiFreeBuffer(list);

    void* info = nullptr;
    ASSERT_EQ(sti->GetDeviceInfo(kDevice0.c_str(), &info), S_OK);
    EXPECT_EQ(std::u16string(static_cast<STI_DEVICE_INFORMATIONW*>(info)->pszVendorDescription), u"KORVANE");
    StiFreeBuffer(info);
    EXPECT_EQ(sti->GetDeviceInfo(u"nothing", &info), STIERR_INVALID_DEVICE_NAME);
    // A refused creation must leave device null, since TearDown releases whatever is stored there.
    EXPECT_EQ(sti->CreateDevice(u"nothing", STI_DEVICE_CREATE_BOTH, &device, nullptr), STIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(device, nullptr);
    // Creating the device tells the simulated scanner that a host opened it.
    EXPECT_EQ(Sim()->opens, 0);
    ASSERT_EQ(sti->CreateDevice(kDevice0.c_str(), STI_DEVICE_CREATE_BOTH, &device, nullptr), S_OK);
    EXPECT_EQ(Sim()->opens, 1);
}

// Devices of one name are numbered as Plug and Play numbers them: the
// local name of the second is "<name> #2", of the third "<name> #3"; the
// device description stays the model's name.
TEST_F(StillImage, DevicesOfOneNameGetNumberedLocalNames) {
    Sim()->deviceCount = 3;
    // The double now reports the same name three times, so the "#2" and "#3" expected below can
    // only come from the service.
    Sim()->oneName = true;
    DWORD count = 0;
    void* list = nullptr;
    ASSERT_EQ(sti->GetDeviceList(0, 0, &count, &list), S_OK);
    ASSERT_EQ(count, 3u);
    auto* e = static_cast<STI_DEVICE_INFORMATIONW*>(list);
    const char16_t* names[] = {u"Korvane SimScan", u"Korvane SimScan #2", u"Korvane SimScan #3"};
    for (DWORD i = 0; i < count; ++i) {
        EXPECT_EQ(std::u16string(e[i].pszLocalName), names[i]) << i;
        EXPECT_EQ(std::u16string(e[i].pszDeviceDescription), u"Korvane SimScan") << i;
    }
    StiFreeBuffer(list);
    // The device's own information carries its numbered name too.
    const std::u16string third = u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0002";
    void* info = nullptr;
    ASSERT_EQ(sti->GetDeviceInfo(third.c_str(), &info), S_OK);
    EXPECT_EQ(std::u16string(static_cast<STI_DEVICE_INFORMATIONW*>(info)->pszLocalName), u"Korvane SimScan #3");
    StiFreeBuffer(info);
}

// Sends one INQUIRY through the escape layout with data behind the header, then repeats it with a
// false length, a short request and a disconnected device.
TEST_F(StillImage, EscapesReachTheDriverAndOverlongAnswersAreRefused) {
    ASSERT_EQ(sti->CreateDevice(kDevice0.c_str(), STI_DEVICE_CREATE_BOTH, &device, nullptr), S_OK);
    // The header alone is enough for a read; the payload of a write would follow it.
    BYTE in[sizeof(WiaScsiRequest)] = {};
    WiaScsiRequest head{};
    head.size = sizeof head;
    head.kind = kWiaEscapeKindScsi;
    head.cdbLength = 6;
    head.cdb[0] = 0x12;
    const DWORD length = 36;
    // dataLength is a byte array inside the header, so the number is copied in and not assigned.
    std::memcpy(head.dataLength, &length, 4);
    std::memcpy(in, &head, sizeof head);
    // Room for the 26-byte result block and 36 bytes of INQUIRY data, 62 in all, which is the
    // count the double reports back.
    BYTE out[26 + 36] = {};
    DWORD used = 0;
    EXPECT_EQ(device->Escape(kWiaEscapeDataIn, in, sizeof in, out, sizeof out, &used), S_OK);
    EXPECT_EQ(used, sizeof out);
    EXPECT_EQ(out[0], kStiRequestDone);
    EXPECT_EQ(Sim()->lastEscapeCode, kWiaEscapeDataIn);

    // A driver that claims more out-data than the buffer holds.
    Sim()->nextTransferred = 100;
    // The double answers 26 + 100 = 126 bytes used for a 62-byte buffer. The service must refuse
    // that count and hand back 0, or a caller would read past its buffer.
    EXPECT_EQ(device->Escape(kWiaEscapeDataIn, in, sizeof in, out, sizeof out, &used), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    EXPECT_EQ(used, 0u);
    // The false length above worked for one call only, so this failure comes from the 4-byte
    // request. E_INVALIDARG is the same value as HRESULT_FROM_WIN32(87), the double's own answer
    // to a request below 8 bytes.
    EXPECT_EQ(device->Escape(kWiaEscapeDataIn, in, 4, out, sizeof out, &used), E_INVALIDARG);

    // A disconnected device fails the call; its last error tells the driver's answer.
    Sim()->disconnected = true;
    EXPECT_EQ(device->Escape(kWiaEscapeDataIn, in, sizeof in, out, sizeof out, &used), HRESULT_FROM_WIN32(1167));
    STI_ERROR_INFOW info{};
    info.dwSize = sizeof info;
    EXPECT_EQ(device->GetLastErrorInfo(&info), S_OK);
    // The stored error is the whole HRESULT, not the bare 1167.
    EXPECT_EQ(info.dwGenericError, static_cast<DWORD>(HRESULT_FROM_WIN32(1167)));
}

// Runs in the child process: takes the device lock, reports it and holds it until told to stop.
// args holds the names of the "held" and "end" events in that order. The exit codes 2, 3 and 4
// tell which step failed; the parent expects 0.
KORVANE_CHILD_ROLE(lock_holder) {
    (void)Sim();
    IStillImage* sti = nullptr;
    IStiDevice* device = nullptr;
    if (StiCreateInstanceW(nullptr, STI_VERSION, &sti, nullptr) != S_OK) return 2;
    if (sti->CreateDevice(kDevice0.c_str(), STI_DEVICE_CREATE_BOTH, &device, nullptr) != S_OK) return 3;
    if (device->LockDevice(1000) != S_OK) return 4;
    // The parent created both events before starting this process, so these calls open the
    // existing ones.
    HANDLE held = CreateEvent(nullptr, 1, 0, args.at(0).c_str());
    HANDLE end = CreateEvent(nullptr, 1, 0, args.at(1).c_str());
    // Signalled after the lock is taken; earlier, the parent could try the lock while it was still
    // free.
    SetEvent(held);
    // The limit keeps the child from staying forever when the parent stops early; the lock is
    // released either way.
    WaitForSingleObject(end, 30000);
    device->UnLockDevice();
    device->Release();
    sti->Release();
    return 0;
}

TEST_F(StillImage, TheDeviceLockIsHeldAgainstAnotherProcess) {
    ASSERT_EQ(sti->CreateDevice(kDevice0.c_str(), STI_DEVICE_CREATE_BOTH, &device, nullptr), S_OK);
    // Manual-reset and initially unset, so a signal sent before the other side starts waiting is
    // not lost.
    HANDLE held = CreateEvent(nullptr, 1, 0, "Global\\sti_held");
    HANDLE end = CreateEvent(nullptr, 1, 0, "Global\\sti_end");
    STARTUPINFO si{};
    PROCESS_INFORMATION pi{};
    const std::string cmd = test::ChildCommandLine("lock_holder", {"Global\\sti_held", "Global\\sti_end"});
    ASSERT_TRUE(CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, 0, 0, nullptr, nullptr, &si, &pi));
    // An ASSERT, because without the child's lock the checks below would mean nothing. A child
    // that failed early never signals, and the wait runs out.
    ASSERT_EQ(WaitForSingleObject(held, 20000), WAIT_OBJECT_0);
    // The child still holds the lock, so a 100 ms wait has to end in a refusal.
    EXPECT_EQ(device->LockDevice(100), STIERR_DEVICE_LOCKED);
    // S_FALSE is a success code that says this process had no lock to give up.
    EXPECT_EQ(device->UnLockDevice(), S_FALSE);
    SetEvent(end);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
    // Starts at 1 so that a failed query cannot pass for a clean exit.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    // The child has unlocked and exited by now, so the lock must be free for this process.
    EXPECT_EQ(device->LockDevice(1000), S_OK);
    EXPECT_EQ(device->LockDevice(0), S_OK);  // the holder locks again at once
    EXPECT_EQ(device->UnLockDevice(), S_OK);
    for (HANDLE h : {held, end, pi.hProcess, pi.hThread})
        if (h) CloseHandle(h);
}

}  // namespace

// Checks that device values live in registry class entries. Entries are numbered in the order the
// devices are first asked for, not by device index: device 1 is asked first and gets \0000, then
// device 0 gets \0001. The expected numbers need a registry without earlier class entries.
TEST_F(StillImage, DeviceValuesComeFromTheDevicesClassEntry) {
    Sim()->deviceCount = 2;
    const std::u16string device1 = u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001";
    char text[64] = {};
    DWORD type = 0, size = sizeof text;
    // Asking installs the device: its class entry holds its names and the driver data.
    ASSERT_EQ(sti->GetDeviceValue(device1.c_str(), u"TwainDS", &type, reinterpret_cast<BYTE*>(text), &size), S_OK);
    EXPECT_EQ(type, REG_SZ);
    // The value's name is passed as wide text, but its data comes back as narrow characters.
    EXPECT_STREQ(text, "Korvane SimScan 1");
    const std::string entry = plat::Cat({kStillImageClassKey, "\\0000"});
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, entry, "FriendlyName", ""), "Korvane SimScan 1");
    // The entry is the one the device keeps: a change there is the device's value.
    ASSERT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, entry + "\\DeviceData", "TwainDS", "Korvane Retargeted"), ERROR_SUCCESS);
    // size is passed by pointer as the room in the buffer, so it is set again before each call.
    size = sizeof text;
    ASSERT_EQ(sti->GetDeviceValue(device1.c_str(), u"TwainDS", &type, reinterpret_cast<BYTE*>(text), &size), S_OK);
    EXPECT_STREQ(text, "Korvane Retargeted");
    // The other device gets an entry of its own.
    size = sizeof text;
    ASSERT_EQ(sti->GetDeviceValue(kDevice0.c_str(), u"TwainDS", &type, reinterpret_cast<BYTE*>(text), &size), S_OK);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, plat::Cat({kStillImageClassKey, "\\0001"}), "FriendlyName", ""),
              "Korvane SimScan 0");
    const DWORD seven = 7;
    // A value the service did not create itself must come back with the same number.
    ASSERT_EQ(sti->SetDeviceValue(kDevice0.c_str(), u"Speed", REG_DWORD, reinterpret_cast<const BYTE*>(&seven), 4), S_OK);
    DWORD read = 0;
    size = sizeof read;
    ASSERT_EQ(sti->GetDeviceValue(kDevice0.c_str(), u"Speed", &type, reinterpret_cast<BYTE*>(&read), &size), S_OK);
    EXPECT_EQ(read, 7u);
    // Two bytes cannot hold "Korvane SimScan 0", which takes 18 with its terminator.
    size = 2;
    EXPECT_EQ(sti->GetDeviceValue(kDevice0.c_str(), u"TwainDS", &type, reinterpret_cast<BYTE*>(text), &size),
              HRESULT_FROM_WIN32(ERROR_MORE_DATA));
    size = sizeof text;
    EXPECT_EQ(sti->GetDeviceValue(kDevice0.c_str(), u"Nothing", &type, reinterpret_cast<BYTE*>(text), &size),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(sti->GetDeviceValue(u"nothing", u"TwainDS", &type, reinterpret_cast<BYTE*>(text), &size),
              STIERR_INVALID_DEVICE_NAME);
}

// Registration stores the application's name as a value name and its command line as the data,
// with the %1 placeholder kept as written.
TEST_F(StillImage, LaunchApplicationsAreRecorded) {
    const char* key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\StillImage\\Registered Applications";
    ASSERT_EQ(sti->RegisterLaunchApplication(u"Korvane Panel", u"/opt/panelapp /StiDevice:%1"), S_OK);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, key, "Korvane Panel", ""), "/opt/panelapp /StiDevice:%1");
    EXPECT_EQ(sti->UnregisterLaunchApplication(u"Korvane Panel"), S_OK);
    // The second removal finds nothing, which shows that the first one really deleted the value.
    EXPECT_EQ(sti->UnregisterLaunchApplication(u"Korvane Panel"), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // An empty name is refused even though a command line is given.
    EXPECT_EQ(sti->RegisterLaunchApplication(u"", u"x"), E_INVALIDARG);
}
