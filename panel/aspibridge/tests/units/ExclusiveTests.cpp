// Units of the pass-through's exclusive access: the device keeper of
// LockOrbix with its owner tags and shared mutex, and the still-image lock
// of StartDeviceExclusive with its fallback to the data source's lock.
#include "panel/aspibridge/AspiBridge.h"
#include "panel/aspibridge/BridgeExclusive.h"

#include "platform/base/Errors.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using aspibridge::HANDLE;

// True when a mutex of that name exists now (another holder keeps it).
bool Exists(const std::string& name) {
    HANDLE m = plat::OpenMutex(plat::MUTEX_ALL_ACCESS, plat::FALSE, name.c_str());
    if (!m) return false;
    plat::CloseHandle(m);
    return true;
}

class BridgeExclusive : public ::testing::Test {
protected:
    static inline int tries = 0;
    void SetUp() override {
        aspibridge::BridgeState& s = aspibridge::State();
        tries = 0;
        s.pause = [](DWORD) { ++tries; };
        aspibridge::ExaminedDevice d{};
        std::strcpy(d.record.localName, "ABC #1");
        std::strcpy(d.record.deviceDescription, "SIMSCAN DX100");
        d.adapter = 0, d.target = 5;
        s.examined = {d};
        s.current = d.record;
        s.portPath = "\\\\.\\Usbscan7";
    }
    void TearDown() override {
        aspibridge::BridgeState& s = aspibridge::State();
        aspibridge::ReleaseStiLock();
        s.pause = nullptr;
        s.examined.clear();
        s.current = aspibridge::StiDeviceRecord{};
        s.portPath.clear();
        s.orbixLock = nullptr;
    }
};

TEST_F(BridgeExclusive, LockOrbixHoldsTheWholeFamilyOfTheLocalName) {
    void* lock = aspibridge::LockOrbixFor(0, 5);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(tries, 0);
    EXPECT_EQ(aspibridge::State().orbixLock, lock);
    // The device mutex carries the whole local name, the tags its base name.
    for (const char* name : {"Global\\KvrtwCommandMutexABC #1", "Global\\KvrtwCommandMutexABC#ISIS0",
                             "Global\\KvrtwCommandMutexABC#ISIS7", "Global\\KvrtwCommandMutexABCISIS#3",
                             "Global\\KvrtwCommandMutex#VRS0"})
        EXPECT_TRUE(Exists(name)) << name;
    EXPECT_FALSE(Exists("Global\\KvrtwCommandMutexABC #1#ISIS0"));
    // A second taker (another program's open probe) finds the scanner kept.
    EXPECT_FALSE(aspibridge::ProbeDeviceKeeper("ABC #1"));
    EXPECT_EQ(aspibridge::UnlockOrbixLock(nullptr), 0);
    EXPECT_EQ(aspibridge::State().orbixLock, lock);  // a null lock forgets nothing
    EXPECT_EQ(aspibridge::UnlockOrbixLock(lock), 0);
    EXPECT_EQ(aspibridge::State().orbixLock, nullptr);
    EXPECT_FALSE(Exists("Global\\KvrtwCommandMutexABC #1"));
    EXPECT_FALSE(Exists("Global\\KvrtwCommandMutex#VRS0"));
    EXPECT_TRUE(aspibridge::ProbeDeviceKeeper("ABC #1"));
}

TEST_F(BridgeExclusive, AnotherUsersTagOrSharedMutexRefusesTheLock) {
    for (const char* other : {"Global\\KvrtwCommandMutexABC#ISIS3", "Global\\KvrtwCommandMutexABCISIS#7",
                              "Global\\KvrtwCommandMutex#VRS0", "Global\\KvrtwCommandMutexABC #1"}) {
        tries = 0;
        HANDLE held = plat::CreateMutex(nullptr, plat::TRUE, other);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(aspibridge::LockOrbixFor(0, 5), nullptr) << other;
        EXPECT_EQ(tries, 100) << other;
        // Everything the tries created is closed again.
        EXPECT_FALSE(Exists("Global\\KvrtwCommandMutexABC#ISIS0")) << other;
        if (std::string(other) != "Global\\KvrtwCommandMutexABC #1") {
            EXPECT_FALSE(Exists("Global\\KvrtwCommandMutexABC #1")) << other;
        }
        plat::ReleaseMutex(held);
        plat::CloseHandle(held);
    }
    // A device never examined uses the empty local name.
    void* lock = aspibridge::LockOrbixFor(0, 6);
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(Exists("Global\\KvrtwCommandMutex#ISIS0"));
    aspibridge::UnlockOrbixLock(lock);
}

TEST_F(BridgeExclusive, TheStillImageLockIsThePortMutexAndFallsBackToTheSourcesLock) {
    EXPECT_EQ(aspibridge::StartExclusiveAccess(), 1);
    EXPECT_TRUE(Exists("Global\\KvrtwStiMutexUsbscan7"));
    EXPECT_EQ(tries, 0);
    // A second start finds its own port mutex taken; after five tries the
    // id files name the scanner (model 0) and no data source holds its
    // lock of instance 0 ("ABC #1"): the scanner may be used.
    EXPECT_EQ(aspibridge::ProductModelOf("simscan dx100"), 0);
    EXPECT_EQ(aspibridge::ProductModelOf("NO SUCH SCANNER"), -1);
    EXPECT_EQ(aspibridge::StartExclusiveAccess(), 1);
    EXPECT_EQ(tries, 5);
    // A running data source holding the scanner (its lock of model 0,
    // instance 0) refuses; the lock of another instance does not.
    HANDLE sourceLock = plat::CreateMutex(nullptr, plat::FALSE, "Global\\KvrtwStiMutex0000");
    EXPECT_EQ(aspibridge::StartExclusiveAccess(), 0);
    plat::CloseHandle(sourceLock);
    std::strcpy(aspibridge::State().current.localName, "ABC #2");
    sourceLock = plat::CreateMutex(nullptr, plat::FALSE, "Global\\KvrtwStiMutex0000");
    EXPECT_EQ(aspibridge::StartExclusiveAccess(), 1);
    HANDLE secondLock = plat::CreateMutex(nullptr, plat::FALSE, "Global\\KvrtwStiMutex0001");
    EXPECT_EQ(aspibridge::StartExclusiveAccess(), 0);
    plat::CloseHandle(secondLock);
    plat::CloseHandle(sourceLock);
    // One end releases the first lock.
    EXPECT_EQ(aspibridge::EndExclusiveAccess(), 0);
    EXPECT_FALSE(Exists("Global\\KvrtwStiMutexUsbscan7"));
    // A scanner no id file names may be used while the port is taken.
    HANDLE port = plat::CreateMutex(nullptr, plat::FALSE, "Global\\KvrtwStiMutexUsbscan7");
    std::strcpy(aspibridge::State().current.deviceDescription, "UNLISTED");
    EXPECT_EQ(aspibridge::StartExclusiveAccess(), 1);
    plat::CloseHandle(port);
    // Models locked per request answer at once.
    aspibridge::State().stiLockMode = true;
    EXPECT_EQ(aspibridge::StartExclusiveAccess(), 1);
    EXPECT_EQ(aspibridge::EndExclusiveAccess(), 0);
    aspibridge::State().stiLockMode = false;
    EXPECT_EQ(aspibridge::InstanceOf("X #2"), 1u);
    EXPECT_EQ(aspibridge::InstanceOf("X"), 0u);
}

}  // namespace
