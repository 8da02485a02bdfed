// The device waits of the page reading against the real support library
// and the simulated scanner: the paper wait with an empty hopper that is
// filled during the wait or never, cancel, readiness, and the command
// mutex held by a second process.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/devices/DeviceMutex.h"
#include "vazazu/scanctl/devices/DevicesInternal.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/scan/ScanState.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

using ControlFn = int (*)(int, const char*);
using LastControlFn = int (*)(int, uint8_t*);
using StatusFn = WORD (*)(void*, int, void*);

StatusFn g_realStatus = nullptr;
// The simulated scanner reports an empty hopper (byte 3 bit 7) but not the
// scanner's paper-wait state (byte 4 bit 1); the status read adds that bit.
WORD StatusInPaperWait(void* h, int length, void* buffer) {
    const WORD r = g_realStatus(h, length, buffer);
    if (r == 0 && length > 4) static_cast<BYTE*>(buffer)[4] |= 2;
    return r;
}

class DeviceWaits : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        ScanState() = {};
        ScanBounds() = {};
        savedHelp_ = ScanctlModule().helpPath;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        ScannerInfo = {0, 0, 0, 1};
        SelectedModelId = 0;
        SelectedDevice[0] = {};
        SelectedDevice[0].modelId = 0;
        SelectedDevice[1] = {};
        SelectedDevice[1].modelId = 0xFFFF;
        ASSERT_EQ(BindSupportDll(), 1);
        ASSERT_EQ(OpenScannerDevice(), 0);
        ASSERT_NE(DeviceHandle, nullptr);
        sim_ = plat::LoadLibraryA("simscanner.dll");
        ASSERT_NE(sim_, nullptr);
        control_ = reinterpret_cast<ControlFn>(plat::GetProcAddress(sim_, "SimScannerControl"));
        lastControl_ = reinterpret_cast<LastControlFn>(plat::GetProcAddress(sim_, "SimScannerGetLastControl"));
        ASSERT_TRUE(control_ && lastControl_);
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    }
    void TearDown() override {
        if (DeviceHandle) supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        UnbindSupportDll();
        if (sim_) plat::FreeLibrary(sim_);
        ScanctlModule().helpPath = savedHelp_;
        ScanState() = {};
        ScanBounds() = {};
    }
    void WaitingModel() {
        g_realStatus = reinterpret_cast<StatusFn>(ScEntryTable[kEntry_SC_GetHardwareStatus].proc);
        ScEntryTable[kEntry_SC_GetHardwareStatus].proc = reinterpret_cast<EntryProc>(&StatusInPaperWait);
        CurrentModelRecord.CapabilityWord3 |= 0x800;   // waits for paper
        CurrentModelRecord.CapabilityWord1 |= 0x8000000;  // before moving it
    }
    void Control(const char* command) { ASSERT_EQ(control_(0, command), 0) << command; }

    plat::HMODULE sim_ = nullptr;
    ControlFn control_ = nullptr;
    LastControlFn lastControl_ = nullptr;
    std::string savedHelp_;
};

TEST_F(DeviceWaits, PaperWaitEndsWhenTheHopperIsFilled) {
    WaitingModel();
    Control("empty");
    std::thread filler([this] {
        plat::Sleep(150);
        control_(0, "pages generated 2");
    });
    WORD status = 0;
    const ULONGLONG start = plat::GetTickCount64();
    EXPECT_EQ(WaitPaperWithStatus(&status, DeviceHandle), 1);
    filler.join();
    EXPECT_GE(plat::GetTickCount64() - start, 100u);
    uint8_t last[4] = {};
    ASSERT_EQ(lastControl_(0, last), 0);
    EXPECT_EQ(last[0], 0xF1);  // the scanner was told to wait for paper (function 1)
    EXPECT_EQ(last[1], 1);
    // The paper is then moved.
    EXPECT_EQ(ObjectPositionWithCheck(DeviceHandle, 1), 0);
}

TEST_F(DeviceWaits, PaperWaitEndsAtItsBoundAndAtACancel) {
    WaitingModel();
    Control("empty");
    ScanBounds().paperWaitMs = 200;
    WORD status = 0;
    const ULONGLONG start = plat::GetTickCount64();
    EXPECT_EQ(WaitPaperWithStatus(&status, DeviceHandle), 0);
    EXPECT_EQ(status, 273);
    EXPECT_LT(plat::GetTickCount64() - start, 5000u);
    EXPECT_EQ(ObjectPositionWithCheck(DeviceHandle, 1), 273);  // no move without paper

    ScanBounds() = {};
    ScanState().CancelFlag = 1;
    const ULONGLONG cancelled = plat::GetTickCount64();
    EXPECT_EQ(WaitPaperWithStatus(&status, DeviceHandle), 0);
    EXPECT_EQ(status, 9);
    EXPECT_EQ(ErrorReportMemory().lastAnswer, 2);
    EXPECT_LT(plat::GetTickCount64() - cancelled, 1000u);
}

TEST_F(DeviceWaits, NoWaitOnModelsThatDoNotWaitForPaper) {
    Control("empty");
    WORD status = 0;
    EXPECT_EQ(WaitPaperWithStatus(&status, DeviceHandle), 1);
    // No paper-status command on a model without paper status.
    uint8_t before[4] = {}, after[4] = {};
    lastControl_(0, before);
    WORD kind = 9;
    EXPECT_EQ(WaitPaperStatus(&kind), 0);
    EXPECT_EQ(kind, 0);
    lastControl_(0, after);
    EXPECT_EQ(std::memcmp(before, after, 4), 0);
    // The simulated scanner is ready at once.
    EXPECT_EQ(WaitDeviceReady(), 0);
    uint8_t ready[4] = {};
    lastControl_(0, ready);
    EXPECT_EQ(ready[1], 1);
    EXPECT_EQ(ready[2], 5);
}

// Holds the command mutex args[0] until the event args[1] is set.
KORVANE_CHILD_ROLE(command_mutex_holder) {
    plat::HANDLE m = plat::CreateMutex(nullptr, plat::TRUE, args.at(0).c_str());
    plat::HANDLE held = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, (args.at(1) + "_held").c_str());
    plat::HANDLE done = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, (args.at(1) + "_done").c_str());
    plat::SetEvent(held);
    const DWORD waited = plat::WaitForSingleObject(done, 20000);
    plat::ReleaseMutex(m);
    plat::CloseHandle(m);
    plat::CloseHandle(held);
    plat::CloseHandle(done);
    return waited == plat::WAIT_OBJECT_0 ? 0 : 3;
}

TEST(CommandMutex, SecondProcessHoldsItUntilItReleases) {
    std::strcpy(g_CommandMutexName, "KvrtwCommandMutexWaitTest");
    const DWORD savedTry = devices::g_CommandMutexTryMs;
    devices::g_CommandMutexTryMs = 5;
    plat::HANDLE held = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "cmdmutex_held");
    plat::HANDLE done = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "cmdmutex_done");
    plat::STARTUPINFO si{};
    plat::PROCESS_INFORMATION pi{};
    std::string cmd = plat::test::ChildCommandLine("command_mutex_holder", {g_CommandMutexName, "cmdmutex"});
    ASSERT_TRUE(plat::CreateProcess(nullptr, cmd.data(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(plat::WaitForSingleObject(held, 20000), plat::WAIT_OBJECT_0);

    EXPECT_EQ(AcquireCommandMutex(1, 1), 0);  // 26 tries of 5 ms, then given up
    EXPECT_EQ(AcquireCommandMutex(0, 0), 0);
    ScanState().CancelFlag = 1;
    devices::g_CommandMutexTryMs = 1000;
    const ULONGLONG start = plat::GetTickCount64();
    EXPECT_EQ(AcquireCommandMutex(1, 1), 0);  // a cancel ends the tries
    EXPECT_LT(plat::GetTickCount64() - start, 5000u);
    ScanState().CancelFlag = 0;
    devices::g_CommandMutexTryMs = 5;

    plat::SetEvent(done);
    ASSERT_EQ(plat::WaitForSingleObject(pi.hProcess, 20000), plat::WAIT_OBJECT_0);
    DWORD exitCode = 99;
    plat::GetExitCodeProcess(pi.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);

    // Free: taken, nested holds, released after the last.
    EXPECT_EQ(AcquireCommandMutex(1, 1), 1);
    EXPECT_EQ(AcquireCommandMutex(1, 1), 1);
    EXPECT_EQ(AcquireCommandMutex(0, 0), 0);  // nested without waiting is refused
    EXPECT_EQ(CommandMutexHoldCount(), 2);
    ReleaseCommandMutex(0);
    EXPECT_EQ(CommandMutexHoldCount(), 1);
    ReleaseCommandMutex(0);
    EXPECT_EQ(CommandMutexHoldCount(), 0);
    EXPECT_EQ(AcquireCommandMutex(1, 1), 1);
    EXPECT_EQ(AcquireCommandMutex(1, 1), 1);
    ReleaseCommandMutex(1);
    EXPECT_EQ(CommandMutexHoldCount(), 0);

    plat::CloseHandle(pi.hProcess);
    plat::CloseHandle(pi.hThread);
    plat::CloseHandle(held);
    plat::CloseHandle(done);
    devices::g_CommandMutexTryMs = savedTry;
    g_CommandMutexName[0] = '\0';
}

}  // namespace

#include "vazazu/scanctl/dialogs/ProgressWindows.h"

namespace {

TEST_F(DeviceWaits, PauseAndWarmUpWindowsEndWithTheDevice) {
    // The simulated scanner is never paused: the pause ends at the first poll.
    CPauseScanning pause(nullptr, 5);
    EXPECT_EQ(pause.DoModal(), 0);
    pause.OnCancel();
    EXPECT_EQ(pause.OnTick(), 9);
    // Nor warming up: the lamp window ends with 0 at its first tick.
    ScanBounds().readyTickMs = 1;
    CprogressDlg warmUp;
    EXPECT_EQ(warmUp.DoModal(), 0);
    EXPECT_EQ(warmUp.Steps, 1u);
    // A network scanner that never authenticates: 2 after the step limit.
    g_NetworkConnection = 1;
    ScEntryTable[kEntry_SC_CertifyControlF2].proc =
        reinterpret_cast<EntryProc>(+[](void*, int, int) -> WORD { return 309; });
    CprogressDlg network;
    network.StepLimit = 3;
    EXPECT_EQ(network.DoModal(), 2);
    EXPECT_EQ(network.Text, "Please perform user authentication by Fenlo before scanning.");
    g_NetworkConnection = 0;
}

}  // namespace
