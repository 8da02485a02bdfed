// The mini driver as the still-image service hosts it for a listed device of
// its family: the device's installation names the driver, and the service's
// device interface passes escapes, locks and status to the driver object,
// down to the simulated firmware-protocol device.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "platform/sti/Sti.h"
#include "platform/sti/StiEscape.h"
#include "platform/testsupport/TestSupport.h"
#include "simscanner/FirmwareDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace plat;

namespace {

const char* kHostedPort = "\\\\.\\Usbscan0";
const std::u16string kFirmware0 = u"Firmware0";

class HostedDriver : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteFile(test::CurrentStateRoot() + "/simscanner/devices.ini",
                        "[Devices]\r\nCount=0\r\n[FirmwareDevices]\r\nListed=1\r\nCount=2\r\n[Firmware1]\r\n"
                        "Product=OTHER-1\r\n");
        ASSERT_EQ(SimScannerFirmControl(kHostedPort, "reset"), 0);
        ASSERT_EQ(StiCreateInstanceW(nullptr, STI_VERSION, &sti, nullptr), S_OK);
    }
    void TearDown() override {
        for (IStiDevice* d : devices)
            if (d) d->Release();
        sti->Release();
    }
    IStiDevice* Open(const std::u16string& name = kFirmware0) {
        IStiDevice* d = nullptr;
        EXPECT_EQ(sti->CreateDevice(name.c_str(), STI_DEVICE_CREATE_BOTH, &d, nullptr), S_OK);
        devices.push_back(d);
        return d;
    }
    // The device's class entry, as the service installed it.
    std::string Entry() {
        const std::string root = kStillImageClassKey;
        for (int i = 0; i < 10; ++i) {
            char sub[8];
            std::snprintf(sub, sizeof sub, "\\%04d", i);
            if (RegReadString(HKEY_LOCAL_MACHINE, root + sub, "SimInternalName", "") == "Firmware0") return root + sub;
        }
        return "";
    }
    IStillImage* sti = nullptr;
    std::vector<IStiDevice*> devices;
};

// INQUIRY as the support library sends it: escape kind 2, data in.
std::string InquiryProduct(IStiDevice* d) {
    std::vector<BYTE> data(96, 0);
    StiEscapeResult result{};
    StiEscapeRequest req{};
    req.size = sizeof req;
    req.kind = kStiEscapeKindScsi;
    req.cdbLength = 6;
    req.result = reinterpret_cast<BYTE*>(&result);
    const BYTE cdb[6] = {0x12, 0, 0, 0, 96, 0};
    std::memcpy(req.cdb, cdb, sizeof cdb);
    DWORD used = 0;
    if (d->Escape(kStiEscapeDataIn, &req, sizeof req, data.data(), static_cast<DWORD>(data.size()), &used) != S_OK ||
        result.requestStatus != kStiRequestDone)
        return "";
    return std::string(reinterpret_cast<char*>(data.data() + 8), 16);
}

bool MutexExists(const char* name) {
    HANDLE h = OpenMutex(MUTEX_ALL_ACCESS, FALSE, name);
    if (!h) return false;
    CloseHandle(h);
    return true;
}

TEST_F(HostedDriver, TheDevicesInstallationNamesTheDriverThatTheServiceLoads) {
    IStiDevice* d = Open();
    ASSERT_NE(d, nullptr);
    const std::string entry = Entry();
    ASSERT_FALSE(entry.empty());
    const std::string usd = RegReadString(HKEY_LOCAL_MACHINE, entry, "USDClass", "");
    EXPECT_EQ(usd, "{4B565A02-7A69-4D72-805A-494D52410002}");  // the driver's second model
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, entry, "CreateFileName", ""), kHostedPort);
    EXPECT_EQ(RegReadString(HKEY_LOCAL_MACHINE, entry + "\\DeviceData", "TwainDS", ""), "ZIMRA-SM");
    // Both classes of the driver are registered with the module of the tree.
    for (const char* id : {"{4B565A01-7A69-4D72-8050-49524E4F4101}", "{4B565A02-7A69-4D72-805A-494D52410002}"}) {
        const std::string server = RegReadString(HKEY_CLASSES_ROOT, std::string("CLSID\\") + id + "\\InprocServer32", "", "");
        EXPECT_TRUE(std::filesystem::equivalent(server, KORVANE_ZIMRASTI_PATH)) << id << " " << server;
    }
    // The driver answers the support library's commands, and its status.
    EXPECT_EQ(InquiryProduct(d), "Korvane ZIMRA-SM");
    STI_DEVICE_STATUS status{sizeof status, STI_DEVSTATUS_ONLINE_STATE, 0, 0, 0, 0};
    EXPECT_EQ(d->GetStatus(&status), S_OK);
    EXPECT_EQ(status.dwOnlineState, STI_ONLINESTATE_OPERATIONAL);
}

TEST_F(HostedDriver, InterfacesOfTheProcessShareTheDriverAndTakeTheDeviceInTurn) {
    IStiDevice* first = Open();
    IStiDevice* second = Open();
    ASSERT_TRUE(first && second);
    // The lock is the driver's access right, whose name is the port's.
    EXPECT_EQ(first->LockDevice(1000), S_OK);
    EXPECT_TRUE(MutexExists("Global\\KvrtwStiMutexUsbscan0"));
    EXPECT_EQ(first->LockDevice(1000), S_OK);  // the holder again
    EXPECT_EQ(second->LockDevice(50), STIERR_DEVICE_LOCKED);
    EXPECT_EQ(first->UnLockDevice(), S_OK);
    EXPECT_FALSE(MutexExists("Global\\KvrtwStiMutexUsbscan0"));
    EXPECT_EQ(first->UnLockDevice(), S_FALSE);
    EXPECT_EQ(second->LockDevice(1000), S_OK);
    EXPECT_EQ(InquiryProduct(first), "Korvane ZIMRA-SM");
    // The driver stays while one interface is left.
    first->Release();
    devices[0] = nullptr;
    EXPECT_EQ(InquiryProduct(second), "Korvane ZIMRA-SM");
    EXPECT_EQ(second->UnLockDevice(), S_OK);
    // Another process's holder keeps the device from this one.
    HANDLE other = CreateMutex(nullptr, FALSE, "Global\\KvrtwStiMutexUsbscan0");
    EXPECT_EQ(second->LockDevice(1000), STIERR_DEVICE_LOCKED);
    CloseHandle(other);
    EXPECT_EQ(second->LockDevice(1000), S_OK);
}

TEST_F(HostedDriver, AFirmwareDeviceThatNoDriverOfThePackageServesCannotBeOpened) {
    IStiDevice* d = nullptr;
    EXPECT_EQ(sti->CreateDevice(u"Firmware1", STI_DEVICE_CREATE_BOTH, &d, nullptr),
              HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(d, nullptr);
    // Its values are those of any installed device.
    BYTE name[64] = {};
    DWORD type = 0, size = sizeof name;
    EXPECT_EQ(sti->GetDeviceValue(u"Firmware1", u"TwainDS", &type, name, &size), S_OK);
    EXPECT_STREQ(reinterpret_cast<char*>(name), "OTHER-1");
}

}  // namespace
