// scanctl driven as twsource drives it: a TWAIN application calling the
// module's DS_Entry, with the real support library and the simulated scanner.
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/log/Etw.h"
#include "platform/log/EventLog.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr TW_UINT16 kDatExtScannerInfo = 0x8004;
constexpr char kInstanceMutex[] = "KvrtwainMutexObeject";
constexpr plat::GUID kProvider = {0x360E436E, 0xCD1B, 0x4AE3, {0xA8, 0x7B, 0x07, 0xD0, 0xF3, 0xBC, 0xD0, 0x95}};

// The caller's identity as twsource gives it.
TW_IDENTITY AppId(TW_UINT32 id) {
    TW_IDENTITY app{};
    app.Id = id;
    app.Version.MajorNum = 3;
    std::strcpy(app.Version.Info, "test app");
    std::strcpy(app.ProductName, "Korvane Vondra");
    return app;
}

// One loaded scanctl and the application that drives it.
class Scanctl {
public:
    explicit Scanctl(const std::string& path = SCANCTL_MODULE) {
        plat::SetMessageBoxHeadless(true);
        module = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module) entry = reinterpret_cast<DSENTRYPROC>(plat::GetProcAddress(module, "DS_Entry"));
    }
    ~Scanctl() {
        if (module) plat::FreeLibrary(module);
    }
    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) { return entry(&app, dg, dat, msg, data); }
    TW_UINT16 Condition() {
        TW_STATUS status{};
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    // What twsource sends before and with MSG_OPENDS.
    TW_UINT16 Open() {
        TW_UINT16 info[4] = {0, 0, 0, 1};  // model row 0, first device
        EXPECT_EQ(Call(DG_CONTROL, kDatExtScannerInfo, MSG_SET, info), TWRC_SUCCESS);
        TW_ENTRYPOINT ep{};
        ep.Size = sizeof ep;
        EXPECT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep), TWRC_SUCCESS);
        ds = TW_IDENTITY{};
        ds.Id = 77;
        return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds);
    }
    TW_UINT16 Close() { return Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds); }

    plat::HMODULE module = nullptr;
    DSENTRYPROC entry = nullptr;
    TW_IDENTITY app = AppId(1);
    TW_IDENTITY ds{};
};

bool InstanceMutexExists() {
    plat::HANDLE h = plat::OpenMutex(plat::MUTEX_ALL_ACCESS, plat::FALSE, kInstanceMutex);
    if (h) plat::CloseHandle(h);
    return h != nullptr;
}

int SimControl(const char* command) {
    plat::HMODULE sim = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
    if (!sim) return -1;
    auto control = reinterpret_cast<int (*)(int, const char*)>(plat::GetProcAddress(sim, "SimScannerControl"));
    const int rc = control ? control(0, command) : -1;
    plat::FreeLibrary(sim);
    return rc;
}

bool BoxShownContaining(const std::string& text) {
    for (const auto& box : plat::ShownMessageBoxes())
        if (box.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(ScanctlEntry, AnswersWithoutADevice) {
    Scanctl s;
    ASSERT_NE(s.entry, nullptr);

    TW_IDENTITY id{};
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    const TW_UINT32 firstId = id.Id;
    EXPECT_EQ(firstId, 0u);
    EXPECT_STREQ(id.Version.Info, "V1.6.0.113 Dec 26 2013");
    EXPECT_STREQ(id.ProductName, "Drevin IP");
    const TW_UINT32 groups = id.SupportedGroups;
    EXPECT_EQ(groups, 0x40000003u);

    // A failure's condition code is answered once by DAT_STATUS.
    TW_UINT32 group = 0;
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_SEQERROR);
    EXPECT_EQ(s.Condition(), TWCC_SUCCESS);

    struct Case {
        TW_UINT32 dg;
        TW_UINT16 dat, msg;
        bool nullData;
        TW_UINT16 rc, cc;
    };
    const Case cases[] = {
        {DG_CONTROL, DAT_STATUS, MSG_SET, false, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {DG_CONTROL, DAT_DEVICEEVENT, MSG_GET, false, TWRC_FAILURE, TWCC_SEQERROR},
        {DG_CONTROL, DAT_DEVICEEVENT, MSG_GET, true, TWRC_FAILURE, TWCC_BADVALUE},
        {DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, false, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {DG_CONTROL, DAT_IDENTITY, MSG_SET, false, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, false, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {DG_AUDIO, DAT_NULL, MSG_GET, false, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {DG_CONTROL, 0x8013, MSG_SET, true, TWRC_FAILURE, TWCC_SEQERROR},  // read cancel outside a transfer
    };
    for (const Case& c : cases) {
        TW_DEVICEEVENT buffer{};
        EXPECT_EQ(s.Call(c.dg, c.dat, c.msg, c.nullData ? nullptr : &buffer), c.rc) << c.dat;
        EXPECT_EQ(s.Condition(), c.cc) << c.dat;
    }

    // DAT_EXT_DIAGNOSE, DAT_EXT_DETECTPAPERSIZE and the vendor DATs above
    // 0x8016 are answered without any action: the record stays as it was.
    for (TW_UINT16 dat : {TW_UINT16(0x800A), TW_UINT16(0x800B), TW_UINT16(0x8017), TW_UINT16(0xFFFF)}) {
        unsigned char record[256];
        std::memset(record, 0x5A, sizeof record);
        EXPECT_EQ(s.Call(DG_CONTROL, dat, MSG_GET, record), TWRC_SUCCESS) << dat;
        EXPECT_EQ(s.Condition(), TWCC_SUCCESS) << dat;
        EXPECT_EQ(std::count(record, record + sizeof record, 0x5A), 256) << dat;
    }

    TW_EVENT event{};
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
}

TEST(ScanctlEntry, OpensClosesAndReopensOneApplication) {
    Scanctl s;
    ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    EXPECT_TRUE(InstanceMutexExists());
    TW_UINT32 group = 0;
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
    EXPECT_EQ(group, TW_UINT32{DG_IMAGE});
    TW_IDENTITY id{};
    s.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id);
    const TW_UINT32 openedId = id.Id;
    EXPECT_EQ(openedId, 77u);

    // A second application is refused every triplet, even DAT_STATUS.
    TW_IDENTITY other = AppId(2);
    TW_STATUS status{};
    EXPECT_EQ(s.entry(&other, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_BADPROTOCOL);

    // A second open while the source is open meets the instance mutex.
    TW_IDENTITY again{};
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &again), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_MAXCONNECTIONS);

    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
    EXPECT_FALSE(InstanceMutexExists());
    EXPECT_EQ(s.Close(), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_SEQERROR);

    // After the close any application may open the source.
    s.app = AppId(2);
    ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
}

// A fresh machine: nothing describes the simulated scanner until it lists
// its default device itself, and the source finds that device under model
// row 0 and opens it through the real support library.
TEST(ScanctlEntry, FreshMachineOpensTheDefaultSimulatedScanner) {
    const std::string devicesIni = plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini");
    ASSERT_FALSE(plat::FileExists(devicesIni));
    Scanctl s;
    ASSERT_NE(s.entry, nullptr);
    ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    TW_STATUS status{};
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.ConditionCode, TWCC_SUCCESS);
    EXPECT_TRUE(plat::FileExists(devicesIni));
    // The device itself was reached: it keeps its state in its own folder.
    EXPECT_TRUE(plat::FileExists(plat::JoinPath(plat::StateFolder("simscanner"), "device0/state.bin")));
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
    EXPECT_FALSE(InstanceMutexExists());
}

TEST(ScanctlEntry, CallerTagsRewriteTheCallersVersionInfo) {
    Scanctl s;
    std::strcpy(s.app.Version.Info, "Pkg +mndr SV:2");
    ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    EXPECT_STREQ(s.app.Version.Info, " +mndr SV:2");
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);

    std::strcpy(s.app.Version.Info, "Pkg +mndr SV:7");
    ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    EXPECT_STREQ(s.app.Version.Info, " ");
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
}

TEST(ScanctlEntry, MissingSupportLibraryFailsWithMessage4012) {
    // A copy of the installation folder without the support library.
    const std::string folder = plat::test::MakeTempDir("tree") + "/twain_32/Kvrvondra/scanctl";
    ASSERT_TRUE(plat::CreateDirectories(folder));
    std::filesystem::copy_file(SCANCTL_MODULE, folder + "/scanctl.so");
    plat::ClearShownMessageBoxes();
    {
        Scanctl s(folder + "/scanctl.so");
        ASSERT_NE(s.entry, nullptr);
        EXPECT_EQ(s.Open(), TWRC_FAILURE);
        EXPECT_EQ(s.Condition(), TWCC_BUMMER);
        EXPECT_TRUE(BoxShownContaining("support library"));
        EXPECT_TRUE(BoxShownContaining("Communication failed."));
        EXPECT_FALSE(InstanceMutexExists());
        TW_UINT32 group = 0;  // back in state 3
        EXPECT_EQ(s.Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group), TWRC_FAILURE);
    }
}

TEST(ScanctlEntry, DeviceThatDoesNotAnswerFailsTheOpen) {
    plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\onxvazazu", "WatchdogTimeout", 200);
    ASSERT_EQ(SimControl("disconnect"), 0);
    plat::ClearShownMessageBoxes();
    {
        Scanctl s;
        EXPECT_EQ(s.Open(), TWRC_FAILURE);
        EXPECT_EQ(s.Condition(), TWCC_BUMMER);
        EXPECT_TRUE(BoxShownContaining("Communication failed."));
        EXPECT_FALSE(InstanceMutexExists());
    }
    ASSERT_EQ(SimControl("reconnect"), 0);
    Scanctl s;
    EXPECT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
}

TEST(ScanctlEntry, NoMessageBoxWhenErrorMessagesAreOff) {
    ASSERT_EQ(SimControl("disconnect"), 0);
    ::setenv("DvnipOutErrorMsg", "0", 1);
    plat::ClearShownMessageBoxes();
    {
        Scanctl s;
        EXPECT_EQ(s.Open(), TWRC_FAILURE);
        EXPECT_EQ(s.Condition(), TWCC_BUMMER);
    }
    ::unsetenv("DvnipOutErrorMsg");
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    SimControl("reconnect");
}

TEST(ScanctlEntry, TracesASessionToTheTraceFile) {
    const std::string log = plat::JoinPath(plat::test::MakeTempDir("log"), "Kvrtw32.log");
    const char* key = ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Log";
    plat::RegWriteDword(plat::HKEY_USERS, key, "Level", 2);
    plat::RegWriteString(plat::HKEY_USERS, key, "File", log);
    plat::RegWriteDword(plat::HKEY_USERS, key, "TransferCount", 41);
    {
        Scanctl s;
        ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
        TW_UINT32 group = 0;
        s.Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group);
        EXPECT_EQ(s.Close(), TWRC_SUCCESS);
    }
    const std::string text = plat::test::ReadFile(log);
    EXPECT_NE(text.find("Kvrtw32.ds  : Version 1.6.0.113\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Message] : DG_CONTROL/DAT_ENTRYPOINT/MSG_SET\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Report ] : Application\n"), std::string::npos);
    EXPECT_NE(text.find("[Message] : DG_CONTROL/DAT_IDENTITY/MSG_OPENDS\n"), std::string::npos);
    EXPECT_NE(text.find("            Id = 77\n"), std::string::npos);  // level 2 dumps DG_CONTROL records
    EXPECT_NE(text.find("[Message] : DG_CONTROL/DAT_XFERGROUP/MSG_GET\n            TWRC_SUCCESS / TWCC_SUCCESS\n"),
              std::string::npos);
    EXPECT_NE(text.find("[Message] : DG_CONTROL/DAT_EXT_SCANNERINFO/MSG_SET\n"), std::string::npos);
    EXPECT_NE(text.find("[Report ] : Jam Count = 0 / Read Count = 41\n"), std::string::npos);
    // DAT_STATUS/MSG_GET passes the lock and is not traced.
    EXPECT_EQ(text.find("DAT_STATUS"), std::string::npos);
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_USERS, key, "TransferCount", 0), 41u);
}

TEST(ScanctlEntry, EventLevelOneReportsOnlyFailedCalls) {
    plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\onxvazazu\\Log2", "Level", 1);
    {
        Scanctl s;
        TW_IDENTITY id{};
        s.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id);
        TW_UINT32 group = 0;
        s.Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group);
    }
    const auto entries = plat::ReadEventLog();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].source, "Kvrtwain");
    EXPECT_EQ(entries[0].eventId, 0x80020064u);
    ASSERT_EQ(entries[0].strings.size(), 1u);
    EXPECT_EQ(entries[0].strings[0], "[Message] : DG_CONTROL/DAT_XFERGROUP/MSG_GET\nTWRC_FAILURE / TWCC_SEQERROR\n");
}

TEST(ScanctlEntry, WritesEtwEventsAroundEachCall) {
    ASSERT_TRUE(plat::EnableTraceProvider(kProvider, 4, 0x8000000000000000ull, 0));
    {
        Scanctl s;
        TW_IDENTITY id{};
        s.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id);
    }
    const auto events = plat::ReadTraceEvents(kProvider);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].descriptor.Id, 101);
    EXPECT_EQ(events[1].descriptor.Id, 102);
    const auto after = events[1].Payload();
    ASSERT_EQ(after.size(), 10u);  // DG u32, DAT u16, MSG u16, return code u16
    TW_UINT32 dg = 0;
    TW_UINT16 dat = 0, msg = 0, rc = 0xFFFF;
    std::memcpy(&dg, after.data(), 4);
    std::memcpy(&dat, after.data() + 4, 2);
    std::memcpy(&msg, after.data() + 6, 2);
    std::memcpy(&rc, after.data() + 8, 2);
    EXPECT_EQ(dg, TW_UINT32{DG_CONTROL});
    EXPECT_EQ(dat, DAT_IDENTITY);
    EXPECT_EQ(msg, MSG_GET);
    EXPECT_EQ(rc, TWRC_SUCCESS);
}

// A second process holds the source open until told to close.
KORVANE_CHILD_ROLE(scanctl_holder) {
    Scanctl s;
    if (s.Open() != TWRC_SUCCESS) return 2;
    plat::HANDLE ready = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "scanctl_holder_ready");
    plat::HANDLE done = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "scanctl_holder_done");
    plat::SetEvent(ready);
    const DWORD waited = plat::WaitForSingleObject(done, 20000);
    s.Close();
    plat::CloseHandle(ready);
    plat::CloseHandle(done);
    return waited == plat::WAIT_OBJECT_0 ? 0 : 3;
}

TEST(ScanctlEntry, SecondProcessMeetsTheInstanceMutex) {
    plat::HANDLE ready = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "scanctl_holder_ready");
    plat::HANDLE done = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "scanctl_holder_done");
    plat::STARTUPINFO si{};
    plat::PROCESS_INFORMATION pi{};
    std::string cmd = plat::test::ChildCommandLine("scanctl_holder");
    ASSERT_TRUE(plat::CreateProcess(nullptr, cmd.data(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(plat::WaitForSingleObject(ready, 20000), plat::WAIT_OBJECT_0);
    {
        Scanctl s;
        EXPECT_EQ(s.Open(), TWRC_FAILURE);
        EXPECT_EQ(s.Condition(), TWCC_MAXCONNECTIONS);
    }
    plat::SetEvent(done);
    ASSERT_EQ(plat::WaitForSingleObject(pi.hProcess, 20000), plat::WAIT_OBJECT_0);
    DWORD exitCode = 99;
    plat::GetExitCodeProcess(pi.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    plat::CloseHandle(pi.hProcess);
    plat::CloseHandle(pi.hThread);
    plat::CloseHandle(ready);
    plat::CloseHandle(done);
}
