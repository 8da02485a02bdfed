// Exclusive access between processes: while another process holds the
// scanner through the access library, a start here is refused; the
// scanner comes free when the holder ends it, and when the holder dies.
#include "panel/devaccess/DevAccess.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace plat;

void LoadSystemLayer() {
    // As in the other tests: the layer is put into the process by path.
    static HMODULE aspi = LoadLibraryA(KORVANE_WNASPI32_PATH);
    (void)aspi;
}

// Holds the scanner, tells so, and ends it when told (or is killed).
KORVANE_CHILD_ROLE(exclusive_holder) {
    LoadSystemLayer();
    const uint16_t h = rztwc_Open(nullptr);
    if (!h) return 2;
    if (rztwc_StartDeviceExclusive(h) != 1) return 3;
    HANDLE held = OpenEvent(EVENT_ALL_ACCESS, FALSE, args.at(0).c_str());
    HANDLE end = OpenEvent(EVENT_ALL_ACCESS, FALSE, args.at(1).c_str());
    if (!held || !end) return 4;
    SetEvent(held);
    WaitForSingleObject(end, 30000);
    rztwc_EndDeviceExclusive(h);
    rztwc_Close(0);
    return 0;
}

struct Holder {
    PROCESS_INFORMATION pi{};
    HANDLE held = nullptr, end = nullptr;
    explicit Holder(const std::string& tag) {
        const std::string heldName = "Global\\devaccess_held_" + tag, endName = "Global\\devaccess_end_" + tag;
        held = CreateEvent(nullptr, TRUE, FALSE, heldName.c_str());
        end = CreateEvent(nullptr, TRUE, FALSE, endName.c_str());
        STARTUPINFO si{};
        const std::string cmd = test::ChildCommandLine("exclusive_holder", {heldName, endName});
        EXPECT_TRUE(CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    }
    DWORD Wait() {
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
        DWORD code = 99;
        GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
    ~Holder() {
        for (HANDLE h : {held, end, pi.hProcess, pi.hThread})
            if (h) CloseHandle(h);
    }
};

TEST(DevAccessExclusive, ASecondProcessIsRefusedUntilTheHolderEndsOrDies) {
    LoadSystemLayer();
    ASSERT_TRUE(test::WriteFile(JoinPath(StateFolder("simscanner"), "devices.ini"),
                                "[Devices]\nCount=1\n[Device0]\nProduct=SIMSCAN DX100\n"));
    rztwc_Close(0);
    const uint16_t h = rztwc_Open(nullptr);
    ASSERT_NE(h, 0);
    {
        Holder holder("a");
        ASSERT_EQ(WaitForSingleObject(holder.held, 20000), WAIT_OBJECT_0);
        EXPECT_EQ(rztwc_StartDeviceExclusive(h), 0);
        EXPECT_EQ(rztwc_EndDeviceExclusive(h), 1);
        SetEvent(holder.end);
        EXPECT_EQ(holder.Wait(), 0u);
        EXPECT_EQ(rztwc_StartDeviceExclusive(h), 1);
        EXPECT_EQ(rztwc_EndDeviceExclusive(h), 1);
    }
    {
        Holder holder("b");
        ASSERT_EQ(WaitForSingleObject(holder.held, 20000), WAIT_OBJECT_0);
        EXPECT_EQ(rztwc_StartDeviceExclusive(h), 0);
        EXPECT_EQ(rztwc_EndDeviceExclusive(h), 1);
        // The holder dies without ending: its mutexes go with it.
        TerminateProcess(holder.pi.hProcess, 9);
        EXPECT_EQ(holder.Wait(), 9u);
        EXPECT_EQ(rztwc_StartDeviceExclusive(h), 1);
        EXPECT_EQ(rztwc_EndDeviceExclusive(h), 1);
    }
    rztwc_Close(0);
}

bool MutexExists(const std::string& name) {
    HANDLE m = OpenMutex(MUTEX_ALL_ACCESS, FALSE, name.c_str());
    if (!m) return false;
    CloseHandle(m);
    return true;
}

TEST(DevAccessExclusive, TheFamilyIsNamedAfterTheScannerAndHeldUntilTheEnd) {
    LoadSystemLayer();
    ASSERT_TRUE(test::WriteFile(JoinPath(StateFolder("simscanner"), "devices.ini"),
                                "[Devices]\nCount=1\n[Device0]\nProduct=Qel-Max X2\n"));
    rztwc_Close(0);
    const uint16_t h = rztwc_Open(nullptr);
    ASSERT_NE(h, 0);
    const std::string p = "Global\\KvrtwCommandMutex";
    // The device mutex carries both words, the others only the first;
    // "Qel-" is used as "qel-".
    const std::string family[] = {p + "qel-Max X2", p + "qel-Max #0", p + "qel-Max #7", p + "qel-Max#ISIS0",
                                  p + "qel-Max#ISIS7", p + "qel-MaxISIS#0", p + "qel-MaxISIS#7", p + "#VRS0"};
    ASSERT_EQ(rztwc_StartDeviceExclusive(h), 1);
    for (const std::string& name : family) EXPECT_TRUE(MutexExists(name)) << name;
    EXPECT_FALSE(MutexExists(p + "Qel-Max X2"));
    EXPECT_EQ(rztwc_EndDeviceExclusive(h), 1);
    for (const std::string& name : family) EXPECT_FALSE(MutexExists(name)) << name;

    // Another program's VRS mutex: refused, and the 25 others stay held
    // until the end.
    HANDLE vrs = CreateMutex(nullptr, TRUE, (p + "#VRS0").c_str());
    EXPECT_EQ(rztwc_StartDeviceExclusive(h), 0);
    for (size_t i = 0; i + 1 < std::size(family); ++i) EXPECT_TRUE(MutexExists(family[i])) << family[i];
    EXPECT_EQ(rztwc_EndDeviceExclusive(h), 1);
    EXPECT_FALSE(MutexExists(family[0]));
    ReleaseMutex(vrs);
    CloseHandle(vrs);
    rztwc_Close(0);
}

}  // namespace
