// Power control before a scan: asked of the device under the command mutex,
// sent at most once per opening of the source and never while the off mode
// is 1; and the still-image settings file taken as the user's settings.
// The support library does not answer the power-control question yet, so
// the sending paths run against doubles put into the entry tables; the
// path in which the device answers nothing runs against the real library.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/devices/DeviceMutex.h"
#include "vazazu/scanctl/devices/DevicesInternal.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr WORD kUnknownEscape = 0xFFFF;

// What the device doubles answer and what they were asked.
struct FakeDevice {
    DWORD wanted = 1;        // the SC_Escape 0x13 value
    DWORD offMode = 0;       // CAP_EXT_OFFMODE
    int escapes = 0;         // SC_Escape 0x13 calls
    int modeSelects = 0;     // SC_ModeSelectPowerControl(open device, 1)
    int ownCommands = 0;     // SC_SendPowerControl(open device, 1)
    int unlocked = 0;        // device calls made without the command mutex
    int wrongArguments = 0;  // device calls with another handle or argument
};
FakeDevice g_fake;

void CheckCall(void* handle, int on) {
    if (CommandMutexHoldCount() != 1) ++g_fake.unlocked;
    if (handle != DeviceHandle || on != 1) ++g_fake.wrongArguments;
}

WORD FakeEscape(WORD code, void* record, void* handle) {
    if (code != 0x13) return kUnknownEscape;
    ++g_fake.escapes;
    CheckCall(handle, 1);
    std::memcpy(record, &g_fake.wanted, sizeof g_fake.wanted);
    return 0;
}
void FakeGetSettingData(TW_UINT16 cap, void* out) {
    if (cap == 0x8112) std::memcpy(out, &g_fake.offMode, sizeof g_fake.offMode);
}
WORD FakeModeSelectPowerControl(void* handle, int on) {
    ++g_fake.modeSelects;
    CheckCall(handle, on);
    return 0;
}
WORD FakeSendPowerControl(void* handle, int on) {
    ++g_fake.ownCommands;
    CheckCall(handle, on);
    return 0;
}

void InstallSendDoubles() {
    ScEntryTable[kEntry_SC_ModeSelectPowerControl].proc = reinterpret_cast<EntryProc>(&FakeModeSelectPowerControl);
    ScEntryTable[kEntry_SC_SendPowerControl].proc = reinterpret_cast<EntryProc>(&FakeSendPowerControl);
}
void InstallDoubles() {
    InstallSendDoubles();
    ScEntryTable[kEntry_SC_Escape].proc = reinterpret_cast<EntryProc>(&FakeEscape);
    CapEntryPoints[kEntry_CAP_GetSettingData] = reinterpret_cast<EntryProc>(&FakeGetSettingData);
}

int Sends() { return g_fake.modeSelects + g_fake.ownCommands; }

class PowerControl : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        g_fake = {};
        savedHelp_ = ScanctlModule().helpPath;
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        ScannerInfo = {0, 0, 0, 1};
        SelectedModelId = 0;
        SelectedDevice[0] = {};
        SelectedDevice[0].modelId = 0;
        SelectedDevice[1] = {};
        SelectedDevice[1].modelId = 0xFFFF;
        ResetPowerControlCount();
    }
    void TearDown() override {
        if (DeviceHandle != nullptr && DeviceHandle != &fakeDevice_) supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        DeviceHandleModelId = 0xFFFF;
        UnbindSupportDll();
        for (EntryProc& p : CapEntryPoints) p = nullptr;
        ReleaseCommandMutexCompletely();
        g_CommandMutexName[0] = '\0';
        ScanctlModule().helpPath = savedHelp_;
    }
    // A device that only the doubles answer for.
    void UseFakeDevice() {
        DeviceHandle = &fakeDevice_;
        InstallDoubles();
    }

    int fakeDevice_ = 0;
    std::string savedHelp_;
};

TEST_F(PowerControl, SentWhenTheDeviceAsksAndTheOffModeIsNotOne) {
    struct Case {
        DWORD wanted;
        DWORD offMode;
        int sends;
    } cases[] = {
        {0, 0, 0},           // the device needs none
        {1, 0, 1},
        {0x80000000, 2, 1},  // any value but 0 asks; only off mode 1 forbids
        {1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wanted " << c.wanted << " offMode " << c.offMode);
        g_fake = {};
        g_fake.wanted = c.wanted;
        g_fake.offMode = c.offMode;
        ResetPowerControlCount();
        UseFakeDevice();
        SendPowerControlIfNeeded();
        EXPECT_EQ(g_fake.escapes, 1);
        // No model lists its own power-control command yet.
        EXPECT_EQ(g_fake.modeSelects, c.sends);
        EXPECT_EQ(g_fake.ownCommands, 0);
        EXPECT_EQ(PowerControlSentCount(), c.sends);
        EXPECT_EQ(g_fake.unlocked, 0);
        EXPECT_EQ(g_fake.wrongArguments, 0);
        EXPECT_EQ(CommandMutexHoldCount(), 0);
    }
}

TEST_F(PowerControl, NothingWithoutAnOpenDeviceOrTheCommandMutex) {
    InstallDoubles();
    ASSERT_EQ(DeviceHandle, nullptr);
    SendPowerControlIfNeeded();
    EXPECT_EQ(g_fake.escapes, 0);
    EXPECT_EQ(Sends(), 0);

    // Another program holds the device's command mutex.
    UseFakeDevice();
    std::strcpy(g_CommandMutexName, "KvrtwCommandMutexPowerTest");
    const DWORD savedTry = devices::g_CommandMutexTryMs;
    devices::g_CommandMutexTryMs = 1;
    std::atomic<int> phase{0};
    std::thread other([&] {
        plat::HANDLE h = plat::CreateMutex(nullptr, plat::TRUE, g_CommandMutexName);
        phase = 1;
        while (phase != 2) std::this_thread::yield();
        plat::ReleaseMutex(h);
        plat::CloseHandle(h);
    });
    while (phase != 1) std::this_thread::yield();
    SendPowerControlIfNeeded();
    phase = 2;
    other.join();
    devices::g_CommandMutexTryMs = savedTry;
    EXPECT_EQ(g_fake.escapes, 0);
    EXPECT_EQ(Sends(), 0);
    EXPECT_EQ(CommandMutexHoldCount(), 0);

    // Free again: the device is asked and the control sent.
    SendPowerControlIfNeeded();
    EXPECT_EQ(g_fake.escapes, 1);
    EXPECT_EQ(Sends(), 1);
}

TEST_F(PowerControl, AtMostOncePerOpeningOfTheSource) {
    TW_IDENTITY app{1, {}, 2, 4, 0, "Korvane", "Tests", "PowerControlTests"};
    TW_IDENTITY source{};
    source.Id = 2;
    TripletRecord open{&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source};
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_EQ(DsState, 3);
        ASSERT_EQ(OpenDataSource(open), TWRC_SUCCESS);
        ASSERT_NE(DeviceHandle, nullptr);
        InstallDoubles();  // the open bound the library afresh
        g_fake.escapes = 0;  // closing asks the same question
        for (int scan = 0; scan < 3; ++scan) SendPowerControlIfNeeded();
        EXPECT_EQ(g_fake.escapes, 3);  // asked before every scan
        EXPECT_EQ(Sends(), opening);   // sent once per opening
        EXPECT_EQ(g_fake.wrongArguments, 0);
        EXPECT_EQ(CloseDataSource(), TWRC_SUCCESS);
        EXPECT_EQ(DeviceHandle, nullptr);
    }
}

TEST_F(PowerControl, SimulatedScannerThatAnswersNoValueGetsNone) {
    ASSERT_EQ(BindSupportDll(), 1);
    ASSERT_EQ(OpenScannerDevice(), 0);
    ASSERT_NE(DeviceHandle, nullptr);
    // The library's own question and off mode; only the sending is watched.
    InstallSendDoubles();
    DWORD value = 0;
    ASSERT_EQ(supportlib::SC_Escape(0x13, &value, DeviceHandle), 0);
    EXPECT_EQ(value, 0u);  // the simulated scanner asks for no power control
    SendPowerControlIfNeeded();
    EXPECT_EQ(Sends(), 0);
    EXPECT_EQ(PowerControlSentCount(), 0);
    EXPECT_EQ(CommandMutexHoldCount(), 0);
}

// The still-image settings file, taken as the user's settings.
class DevicesStiSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ScannerInfo = {0, 0, 0, 1};
        SelectedModelId = 0xFFFF;  // no device: the load binds nothing
        windows_ = plat::StateFolder("Windows");
        ScanctlModule().loadedAsLibrary = true;  // one settings file per scanner
        userFolder_ = SettingsFolder();
        ASSERT_TRUE(plat::CreateDirectories(windows_));
        ASSERT_TRUE(plat::CreateDirectories(userFolder_));
    }
    void WriteSti(const char* name, int outErrorMsg) {
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(windows_, name),
                                          "[Common]\nOutErrorMsg=" + std::to_string(outErrorMsg) + "\n"));
    }
    std::string windows_;
    std::string userFolder_;
};

TEST_F(DevicesStiSettings, SecondFileIsLoadedAndTheUserFileBuiltAfresh) {
    struct Case {
        bool first;
        bool second;
        unsigned loaded;
    } cases[] = {
        {true, true, 7},   // kvrtwsti2.ini wins over kvrtwsti.ini
        {true, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        std::remove(plat::JoinPath(windows_, "kvrtwsti2.ini").c_str());
        if (c.first) WriteSti("kvrtwsti.ini", 3);
        if (c.second) WriteSti("kvrtwsti2.ini", 7);
        // A user file left from before, with a key the still-image file lacks.
        const std::string userFile = plat::JoinPath(userFolder_, "KVRTW0000.INI");
        ASSERT_TRUE(plat::test::WriteFile(userFile, "[Common]\nOutErrorMsg=1\nStale=5\n"));
        WorkingParam.OutErrorMsg = 9;

        ApplyStiIniSettings();  // its answer is the capability reset's, not checked here
        EXPECT_EQ(WorkingParam.OutErrorMsg, c.loaded);
        EXPECT_EQ(g_SettingsPath, userFile);
        EXPECT_EQ(plat::GetPrivateProfileIntA("Common", "OutErrorMsg", 0, userFile.c_str()), c.loaded);
        EXPECT_EQ(plat::GetPrivateProfileIntA("Common", "Stale", 0, userFile.c_str()), 0u);
    }
}

}  // namespace
