// The INF store and device notifications over the simulated scanner.
#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/setupapi/SetupApi.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

using namespace plat;

// Expects an empty store at the start, since the first copy must be named oem0.inf. The steps
// build on each other: each copy relies on the names given out by the ones before it.
TEST(InfStore, CopiesAreNumberedAndFoundAgain) {
    const std::string folder = test::MakeTempDir("inf");
    const std::string a = JoinPath(folder, "a.inf"), b = JoinPath(folder, "b.inf"), bad = JoinPath(folder, "c.inf");
    ASSERT_TRUE(test::WriteFile(a, "[Version]\r\nSignature=\"$Windows NT$\"\r\n"));
    ASSERT_TRUE(test::WriteFile(b, "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=Image\r\n"));
    ASSERT_TRUE(test::WriteFile(bad, "[Strings]\r\nX=1\r\n"));
    char name[32];
    DWORD required = 0;
    ASSERT_TRUE(SetupCopyOEMInfA(a.c_str(), nullptr, SPOST_PATH, 0, name, sizeof name, &required, nullptr));
    EXPECT_STREQ(name, "oem0.inf");
    // The required size counts the terminator: "oem0.inf" is 8 characters, so 9.
    EXPECT_EQ(required, 9u);
    ASSERT_TRUE(SetupCopyOEMInfA(b.c_str(), nullptr, SPOST_PATH, 0, name, sizeof name, nullptr, nullptr));
    EXPECT_STREQ(name, "oem1.inf");
    // Copying a.inf again gives back its first name, not oem2.inf, so an INF already in the store
    // takes no new number.
    ASSERT_TRUE(SetupCopyOEMInfA(a.c_str(), nullptr, SPOST_PATH, 0, name, sizeof name, nullptr, nullptr));
    EXPECT_STREQ(name, "oem0.inf");
    // With SP_COPY_NOOVERWRITE the same repeated copy becomes an error, where flags of 0 let it
    // succeed.
    EXPECT_FALSE(SetupCopyOEMInfA(a.c_str(), nullptr, SPOST_PATH, SP_COPY_NOOVERWRITE, name, sizeof name, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // This file exists but has only a [Strings] section and no [Version], so it is refused for its
    // content; the missing file below gets a different error.
    EXPECT_FALSE(SetupCopyOEMInfA(bad.c_str(), nullptr, SPOST_PATH, 0, name, sizeof name, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_FALSE(SetupCopyOEMInfA(JoinPath(folder, "none.inf").c_str(), nullptr, SPOST_PATH, 0, name, sizeof name,
                                  nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(test::ReadFile(JoinPath(InfFolder(), "oem1.inf")), test::ReadFile(b));
}

TEST(DeviceTree, RootIsLocatedAndReenumerated) {
    DEVINST root = 0;
    ASSERT_EQ(CM_Locate_DevNodeA(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL), CR_SUCCESS);
    EXPECT_EQ(CM_Reenumerate_DevNode(root, CM_REENUMERATE_NORMAL), CR_SUCCESS);
    // An instance number that was never handed out must be refused, not treated as the root.
    EXPECT_EQ(CM_Reenumerate_DevNode(root + 5, 0), CR_INVALID_DEVNODE);
    EXPECT_EQ(CM_Locate_DevNodeA(&root, "USB\\VID_0000", 0), CR_NO_SUCH_DEVNODE);
}

namespace {

// Replaces the whole device list, so a device left out of `names` is a removed one. Section and
// folder follow the position, not the name: writing only SimScanner-0001 moves it from Device1 and
// d1 to Device0 and d0. The function returns void because ASSERT_TRUE needs that, and a failed
// write leaves this helper only, not the calling test.
void WriteDevices(const std::vector<std::string>& names) {
    std::string ini = "[Devices]\nCount=" + std::to_string(names.size()) + "\n";
    for (size_t i = 0; i < names.size(); ++i)
        ini += "[Device" + std::to_string(i) + "]\nModel=36\nInternalName=" + names[i] + "\nFolder=d" +
               std::to_string(i) + "\n";
    ASSERT_TRUE(test::WriteFile(JoinPath(StateFolder("simscanner"), "devices.ini"), ini));
}

struct Seen {
    std::mutex lock;
    std::vector<std::string> events;
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> g(lock);
        // Move construction of the result leaves `events` empty, so each event is handed out once.
        // The result is built before the guard releases the lock.
        return std::move(events);
    }
};

// Waits (bounded) until the events include `count` entries.
std::vector<std::string> Await(Seen& seen, size_t count) {
    std::vector<std::string> got;
    // At most 400 rounds of 10 ms, about 4 seconds. On a time-out the shorter list is returned and
    // the caller's comparison fails; events beyond `count` that came in the same batch are
    // returned too, so surplus ones also show up there.
    for (int i = 0; i < 400 && got.size() < count; ++i) {
        auto more = seen.Take();
        got.insert(got.end(), more.begin(), more.end());
        if (got.size() < count) Sleep(10);
    }
    return got;
}

}  // namespace

TEST(DeviceNotifications, ArrivalsAndRemovalsOfStillImageDevices) {
    // The first device is listed before registering, so it belongs to the starting state and no
    // arrival is expected for it.
    WriteDevices({"SimScanner-0000"});
    Seen seen;
    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = StillImageClassGuid();
    // The callback captures `seen` by reference, so `seen` is declared first and has to outlive
    // the registration.
    HDEVNOTIFY n = RegisterDeviceChangeCallback(reinterpret_cast<DEV_BROADCAST_HDR*>(&filter),
                                                [&](WPARAM event, const DEV_BROADCAST_HDR* h) {
                                                    std::string text = std::to_string(event);
                                                    // The header is null for events without a device,
                                                    // which are recorded as the bare number.
                                                    if (h) {
                                                        const auto* d = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(h);
                                                        text += std::string(" ") + d->dbcc_name;
                                                        EXPECT_EQ(d->dbcc_classguid, StillImageClassGuid());
                                                    }
                                                    std::lock_guard<std::mutex> g(seen.lock);
                                                    seen.events.push_back(text);
                                                });
    ASSERT_NE(n, nullptr);
    WriteDevices({"SimScanner-0000", "SimScanner-0001"});
    // One change gives two events in a fixed order: 7 without a device, then 32768 with the name
    // of the added device.
    EXPECT_EQ(Await(seen, 2), (std::vector<std::string>{"7", "32768 SimScanner-0001"}));
    WriteDevices({"SimScanner-0001"});
    // SimScanner-0001 changes its section and folder here, yet only the removal of SimScanner-0000
    // is expected, so devices are told apart by internal name.
    EXPECT_EQ(Await(seen, 2), (std::vector<std::string>{"7", "32772 SimScanner-0000"}));
    EXPECT_TRUE(UnregisterDeviceNotification(n));
    // A handle is good for one unregistration; the second must fail.
    EXPECT_FALSE(UnregisterDeviceNotification(n));
    WriteDevices({});
    // An absent event can't be awaited, so the test gives a late one 300 ms to appear before
    // checking.
    Sleep(300);
    EXPECT_TRUE(seen.Take().empty());
}

TEST(DeviceNotifications, WithoutAFilterOnlyNodeChanges) {
    WriteDevices({"SimScanner-0000"});
    Seen seen;
    HDEVNOTIFY n = RegisterDeviceChangeCallback(nullptr, [&](WPARAM event, const DEV_BROADCAST_HDR* h) {
        std::lock_guard<std::mutex> g(seen.lock);
        // A "+" would mark an event that carried a device header; the plain "7" expected below
        // proves that none did.
        seen.events.push_back(std::to_string(event) + (h ? "+" : ""));
    });
    WriteDevices({"SimScanner-0000", "SimScanner-0001"});
    EXPECT_EQ(Await(seen, 1), std::vector<std::string>{"7"});
    // Leaves time for a device arrival to follow the node change, which must not happen without a
    // filter.
    Sleep(300);
    EXPECT_TRUE(seen.Take().empty());
    UnregisterDeviceNotification(n);
}
