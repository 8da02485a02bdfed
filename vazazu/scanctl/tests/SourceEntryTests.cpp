// scanctl driven as twsource drives it: a TWAIN application calling the
// module's DS_Entry, with the real support library and the simulated scanner.
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/trace/TwainTrace.h"

#include "platform/base/Errors.h"
#include "platform/base/GlobalMemory.h"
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
#include <vector>

namespace {

// Drives the scanctl module through its DS_Entry and checks what an application can observe:
// return and condition codes, message boxes, trace text, event log entries and ETW events. A
// Scanctl object loads the module and sends triplets under one application identity; Open sends
// the scanner info, the entry point and MSG_OPENDS in that order, and Close ends the session.
// Registry settings are written before the Scanctl is built, and logs are read back after its
// scope has ended. Simulator faults are set through SimControl and outlast the Scanctl that meets
// them. One test skips DS_Entry and checks the trace banner directly.
constexpr TW_UINT16 kDatExtScannerInfo = 0x8004;
// Must match the module's mutex name letter for letter, odd spelling included. With a different
// name the checks that the mutex is gone would pass without proving anything.
constexpr char kInstanceMutex[] = "KvrtwainMutexObeject";
constexpr plat::GUID kProvider = {0x360E436E, 0xCD1B, 0x4AE3, {0xA8, 0x7B, 0x07, 0xD0, 0xF3, 0xBC, 0xD0, 0x95}};

// The caller's identity as twsource gives it.
TW_IDENTITY AppId(TW_UINT32 id) {
    TW_IDENTITY app{};
    // The Id is all that differs between two applications made here, so when AppId(2) is refused
    // while AppId(1) has the source open, the Id must be what the module compares.
    app.Id = id;
    app.Version.MajorNum = 3;
    std::strcpy(app.Version.Info, "test app");
    std::strcpy(app.ProductName, "Korvane Vondra");
    return app;
}

// One loaded scanctl and the application that drives it.
class Scanctl {
public:
    // Headless mode is set before the load, so boxes raised by the module are recorded for
    // ShownMessageBoxes. A failed load or lookup is not reported here: entry stays null, which the
    // tests' ASSERT_NE on entry catches ahead of the first Call.
    explicit Scanctl(const std::string& path = SCANCTL_MODULE) {
        plat::SetMessageBoxHeadless(true);
        module = plat::LoadLibraryExA(path.c_str(), nullptr, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module) entry = reinterpret_cast<DSENTRYPROC>(plat::GetProcAddress(module, "DS_Entry"));
    }
    // Releases the module without sending MSG_CLOSEDS, so a test that wants an orderly end calls
    // Close itself. Tests that read logs end the Scanctl's scope first, so that what is written up
    // to the release is included.
    ~Scanctl() {
        if (module) plat::FreeLibrary(module);
    }
    // Passes the address of app itself, not of a copy, so the module can write into the caller's
    // identity. CallerTagsRewriteTheCallersVersionInfo depends on seeing those writes.
    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) { return entry(&app, dg, dat, msg, data); }
    // Reading the condition also clears it, so call this once, straight after the failing triplet.
    // In an assertion's << s.Condition() it runs only when the assertion fails, so a passing check
    // leaves the code unread.
    TW_UINT16 Condition() {
        TW_STATUS status{};
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    // What twsource sends before and with MSG_OPENDS.
    TW_UINT16 Open() {
        TW_UINT16 info[4] = {0, 0, 0, 1};  // model row 0, first device
        EXPECT_EQ(Call(DG_CONTROL, kDatExtScannerInfo, MSG_SET, info), TWRC_SUCCESS);
        // Only Size is filled in; the record's function pointers stay null. The tests allocate and
        // free capability containers with plat's Global functions instead.
        TW_ENTRYPOINT ep{};
        ep.Size = sizeof ep;
        EXPECT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep), TWRC_SUCCESS);
        // Cleared on each open so that a reopen carries nothing over from the last session. The Id
        // 77 serves as a marker: it comes back from DAT_IDENTITY/MSG_GET after the open, where 0
        // was answered before, and as "Id = 77" in the trace.
        ds = TW_IDENTITY{};
        ds.Id = 77;
        return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds);
    }
    // Sends the identity filled in by Open. Without an open source the module answers TWRC_FAILURE
    // with TWCC_SEQERROR, as the second Close in OpensClosesAndReopensOneApplication shows.
    TW_UINT16 Close() { return Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds); }

    plat::HMODULE module = nullptr;
    DSENTRYPROC entry = nullptr;
    // Tests replace or edit this before Open to act as another application. While the source is
    // open it has to keep the Id it was opened with, or the triplets are refused.
    TW_IDENTITY app = AppId(1);
    TW_IDENTITY ds{};
};

// A named mutex can be opened as long as some handle to it exists in any process. The probe closes
// its own handle at once; keeping it would hold the mutex alive and make later checks for its
// absence fail.
bool InstanceMutexExists() {
    plat::HANDLE h = plat::OpenMutex(plat::MUTEX_ALL_ACCESS, plat::FALSE, kInstanceMutex);
    if (h) plat::CloseHandle(h);
    return h != nullptr;
}

// Sends one command to simulated device 0 and returns the simulator's answer, 0 for success, or -1
// when the library or its export is not found. The library is released before the module under
// test runs, so a fault lasts beyond this call and has to be undone by a second command such as
// "reconnect" or "inquiryfail 0".
int SimControl(const char* command) {
    plat::HMODULE sim = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
    if (!sim) return -1;
    auto control = reinterpret_cast<int (*)(int, const char*)>(plat::GetProcAddress(sim, "SimScannerControl"));
    const int rc = control ? control(0, command) : -1;
    plat::FreeLibrary(sim);
    return rc;
}

// Searches the boxes recorded since the last ClearShownMessageBoxes, so tests clear the record
// first; otherwise a box from an earlier failure could match. Two separate searches may be
// satisfied by two different boxes.
bool BoxShownContaining(const std::string& text) {
    for (const auto& box : plat::ShownMessageBoxes())
        if (box.text.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

// No Open is sent here, so these are the answers given before a source is open.
TEST(ScanctlEntry, AnswersWithoutADevice) {
    Scanctl s;
    ASSERT_NE(s.entry, nullptr);

    TW_IDENTITY id{};
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    // Copied to a local because EXPECT_EQ takes its arguments by reference, while TWAIN records
    // are packed to 2 bytes and a 32-bit field in them may be misaligned. The same goes for groups
    // and openedId.
    const TW_UINT32 firstId = id.Id;
    EXPECT_EQ(firstId, 0u);
    EXPECT_STREQ(id.Version.Info, "V1.6.0.113 Dec 26 2013");
    EXPECT_STREQ(id.ProductName, "Drevin IP");
    const TW_UINT32 groups = id.SupportedGroups;
    // The two lowest bits are DG_CONTROL (1) and DG_IMAGE (2). DG_AUDIO (4) is not set, which
    // agrees with the TWCC_BADPROTOCOL that a DG_AUDIO triplet gets in the table below.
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
    // The rows also fix the order of checks. DAT_DEVICEEVENT with null data gives TWCC_BADVALUE
    // but with a buffer TWCC_SEQERROR, so its pointer is checked before the state; 0x8013 with
    // null data gives TWCC_SEQERROR, so there the state decides.
    const Case cases[] = {
        {DG_CONTROL, DAT_STATUS, MSG_SET, false, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {DG_CONTROL, DAT_DEVICEEVENT, MSG_GET, false, TWRC_FAILURE, TWCC_SEQERROR},
        {DG_CONTROL, DAT_DEVICEEVENT, MSG_GET, true, TWRC_FAILURE, TWCC_BADVALUE},
        {DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, false, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {DG_CONTROL, DAT_IDENTITY, MSG_SET, false, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, false, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {DG_AUDIO, DAT_NULL, MSG_GET, false, TWRC_FAILURE, TWCC_BADPROTOCOL},
        {DG_CONTROL, 0x8013, MSG_SET, true, TWRC_FAILURE, TWCC_SEQERROR},  // read cancel outside a transfer
        {DG_CONTROL, 0x8015, MSG_GET, false, TWRC_FAILURE, TWCC_SEQERROR},  // hardware status without a device
        {DG_CONTROL, 0x8015, MSG_SET, false, TWRC_FAILURE, TWCC_SEQERROR},  // the state is checked first
        {DG_CONTROL, 0x8012, MSG_GET, false, TWRC_FAILURE, TWCC_SEQERROR},  // setting record without a device
    };
    // One zeroed record serves every DAT, since each row expects a failure and compares only the
    // codes. Reading the condition after each call clears it, so no code carries over into the
    // next row.
    for (const Case& c : cases) {
        TW_DEVICEEVENT buffer{};
        EXPECT_EQ(s.Call(c.dg, c.dat, c.msg, c.nullData ? nullptr : &buffer), c.rc) << c.dat;
        EXPECT_EQ(s.Condition(), c.cc) << c.dat;
    }

    // DAT_EXT_DIAGNOSE, DAT_EXT_DETECTPAPERSIZE and the vendor DATs above
    // 0x8016 are answered without any action: the record stays as it was.
    for (TW_UINT16 dat : {TW_UINT16(0x800A), TW_UINT16(0x800B), TW_UINT16(0x8017), TW_UINT16(0xFFFF)}) {
        unsigned char record[256];
        // A nonzero fill also reveals zeros written by the module, which a cleared buffer would
        // hide. The count of 256 then shows that every byte kept its value.
        std::memset(record, 0x5A, sizeof record);
        EXPECT_EQ(s.Call(DG_CONTROL, dat, MSG_GET, record), TWRC_SUCCESS) << dat;
        EXPECT_EQ(s.Condition(), TWCC_SUCCESS) << dat;
        EXPECT_EQ(std::count(record, record + sizeof record, 0x5A), 256) << dat;
    }

    TW_EVENT event{};
    // TWRC_NOTDSEVENT is not an error: it tells the application that the event is not the source's
    // and that it should dispatch the event itself.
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
    // Uses entry directly because Call would send s.app. The refusal's condition is then read by
    // the application that owns the open source, since the refused one cannot get at DAT_STATUS.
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
    // Needs a state folder that the simulator has not used yet. An earlier open there would have
    // left devices.ini behind, and the check after the open would then show nothing new.
    ASSERT_FALSE(plat::FileExists(devicesIni));
    Scanctl s;
    ASSERT_NE(s.entry, nullptr);
    ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    TW_STATUS status{};
    // Sent through Call and not Condition, because the return code of DAT_STATUS itself is checked
    // here and Condition discards it.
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
    // With SV:2 the leading "Pkg" is cut and the space after it stays, giving " +mndr SV:2". With
    // SV:7 the tags go too and a single space is left.
    std::strcpy(s.app.Version.Info, "Pkg +mndr SV:2");
    ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    EXPECT_STREQ(s.app.Version.Info, " +mndr SV:2");
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);

    // The first open has already rewritten the string, so the whole text is set again before the
    // second one.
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
        // A failed open has to give the mutex back; if it were kept, a later open would be
        // answered with TWCC_MAXCONNECTIONS.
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
    // A new Scanctl on the reconnected device shows that the failed open left nothing behind that
    // blocks the next one.
    Scanctl s;
    EXPECT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
}

// A device whose identification fails with a hardware error fails the open
// with the device's condition, and the message carries the sense the device
// gave (kept from the failed session), not zeros.
TEST(ScanctlEntry, DeviceThatCannotIdentifyItselfShowsItsSense) {
    plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\onxvazazu", "WatchdogTimeout", 200);
    ASSERT_EQ(SimControl("inquiryfail 2"), 0);
    plat::ClearShownMessageBoxes();
    {
        Scanctl s;
        EXPECT_EQ(s.Open(), TWRC_FAILURE);
        // A device that answers with an error yields TWCC_OPERATIONERROR, while one that does not
        // answer yields TWCC_BUMMER in the test above. Callers can tell the two apart by the
        // condition alone.
        EXPECT_EQ(s.Condition(), TWCC_OPERATIONERROR);
        EXPECT_TRUE(BoxShownContaining("Irregular status is detected in scanner."));
        // Searched as one string with its line break, so both values must stand in the same box,
        // the second directly below the first.
        EXPECT_TRUE(BoxShownContaining("Sense Key=0x4\nASC=0x44"));
    }
    ASSERT_EQ(SimControl("inquiryfail 0"), 0);
    Scanctl s;
    EXPECT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
}

TEST(ScanctlEntry, NoMessageBoxWhenErrorMessagesAreOff) {
    ASSERT_EQ(SimControl("disconnect"), 0);
    ::setenv("DvnipOutErrorMsg", "0", 1);
    plat::ClearShownMessageBoxes();
    {
        // The variable is set before the module is loaded and removed after its release, so it
        // holds for the whole session. Only the box is suppressed: the open still fails with the
        // condition a silent device gives.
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
    // A seed value that can be recognised later. No page is transferred in this session, so the
    // trace must report "Read Count = 41" and the registry must still hold 41 at the end.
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

TEST(ScanctlTrace, BannerShowsTheModuleFileVersion) {
    // A reference to the facts that BannerHead reads, so the version set below is seen by it. The
    // saved value is put back before the checks run, so later tests find the real version.
    ModuleFacts& m = ScanctlModule();
    unsigned saved[4];
    std::memcpy(saved, m.fileVersion, sizeof saved);
    const unsigned version[4] = {2, 0, 17, 305};
    std::memcpy(m.fileVersion, version, sizeof version);
    const std::string file = BannerHead(false), event = BannerHead(true);
    std::memcpy(m.fileVersion, saved, sizeof saved);

    // rfind with position 0 tests whether the text starts with this banner. Four different numbers
    // in the version also show that the parts are printed in order.
    EXPECT_EQ(file.rfind("Kvrtw32.ds  : Version 2.0.17.305\nLog Start  : ", 0), 0u) << file;
    EXPECT_EQ(file.back(), '\n');  // the ctime text ends the line
    EXPECT_EQ(event.rfind("Kvrtw32.ds  : Version 2.0.17.305\nLog Start  : ", 0), 0u) << event;
    // The ctime text already ends in a newline; the event text adds another, which leaves a blank
    // line before what follows.
    EXPECT_EQ(event.substr(event.size() - 2), "\n\n");
}

TEST(ScanctlEntry, TraceDumpsOfBothWriters) {
    const std::string log = plat::JoinPath(plat::test::MakeTempDir("log"), "Kvrtw32.log");
    const char* key = ".DEFAULT\\SOFTWARE\\Korvane\\onxvazazu\\Log";
    // Both writers are switched on at once, the trace file here and the event log through Log2, so
    // each call below is dumped twice. The source is not opened, yet the records are still printed
    // from the caller's buffers.
    plat::RegWriteDword(plat::HKEY_USERS, key, "Level", 3);  // DG_CONTROL and DG_IMAGE records
    plat::RegWriteString(plat::HKEY_USERS, key, "File", log);
    plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\onxvazazu\\Log2", "Level", 4);

    // An enumeration of three TWTY_STR32 strings (TW_STR32 items of 34 bytes).
    const size_t enumSize = 14 + 3 * 34;
    plat::HGLOBAL strings = plat::GlobalAlloc(plat::GHND, enumSize);
    ASSERT_NE(strings, nullptr);
    {
        // The container is filled by byte offset because the 32-bit fields start at offset 2. GHND
        // hands out zeroed memory, so the rest of each string item is zero.
        auto* e = static_cast<unsigned char*>(plat::GlobalLock(strings));
        const TW_UINT16 type = TWTY_STR32;
        const TW_UINT32 head[3] = {3, 1, 0};  // NumItems, CurrentIndex, DefaultIndex
        std::memcpy(e, &type, 2);
        std::memcpy(e + 2, head, sizeof head);
        const char* items[] = {"one", "two", "three"};
        for (int i = 0; i < 3; ++i) std::strcpy(reinterpret_cast<char*>(e + 14 + 34 * i), items[i]);
        plat::GlobalUnlock(strings);
    }
    TW_CAPABILITY getCap{CAP_XFERCOUNT, TWON_ONEVALUE, nullptr};
    TW_CAPABILITY setCap{CAP_AUTHOR, TWON_ENUMERATION, strings};
    TW_EXTIMAGEINFO noInfos{};
    unsigned char unknown[16] = {};
    unsigned char endorser[104] = {};
    endorser[0] = 1;                                        // Enable
    endorser[4] = 0x34, endorser[5] = 0x12;                 // InitialCount 4660
    // A TW_FIX32 holds a whole part and a fraction in 65536ths, here low byte first: whole 2 at
    // offset 10, fraction 0x8000 at offset 12. 32768 / 65536 is 0.5, hence "UpperLeftX =
    // 2.500000".
    endorser[10] = 2, endorser[12] = 0x00, endorser[13] = 0x80;  // UpperLeftX 2.5
    // Eight bytes are the seven characters and the terminator. Strlen stays 0 while the text is
    // still expected, so the dump does not go by Strlen; the %06u must also come out as written
    // and not be treated as a format.
    std::memcpy(endorser + 23, "No.%06u", 8);
    unsigned char endorser32[110] = {};
    // Low byte first: 0x40 at offset 4 is 64 and 0x10 at offset 7 is 268435456, together
    // 268435520. A dump that read only 16 bits would print 64.
    endorser32[4] = 0x40, endorser32[7] = 0x10;             // InitialCount32 0x10000040
    endorser32[12] = 3;                                     // LapMode
    unsigned char status[128];
    // Each byte holds its own offset, so a printed value tells which byte was read: byCleanInfo =
    // 12 comes from offset 12, and byPickCounter shows 16 to 19.
    for (int i = 0; i < 128; ++i) status[i] = static_cast<unsigned char>(i);

    // The trace file indents record lines by 12 spaces. The event text has no indent, except for
    // the status and counter records, whose lines keep it in both writers.
    const std::string in(12, ' ');
    struct Case {
        const char* what;
        TW_UINT32 dg;
        TW_UINT16 dat, msg;
        void* data;
        // Each fragment must appear unbroken, line breaks included. Several fragments for one case
        // leave the text between them unchecked.
        std::vector<std::string> file, event;  // fragments each writer's text holds
    } cases[] = {
        {"failed GET: only the CAP line", DG_CONTROL, DAT_CAPABILITY, MSG_GET, &getCap,
         {"[Message] : DG_CONTROL/DAT_CAPABILITY/MSG_GET\n" + in + "CAP: CAP_XFERCOUNT\n" + in + "TWRC_FAILURE / "},
         {"[Message] : DG_CONTROL/DAT_CAPABILITY/MSG_GET\nCAP: CAP_XFERCOUNT\nTWRC_FAILURE / "}},
        {"unknown DAT", DG_CONTROL, 0x7F00, MSG_GET, unknown,
         {"[Message] : DG_CONTROL/[0x7F00]/MSG_GET\n" + in + "TWRC_FAILURE / TWCC_BADPROTOCOL\n"},
         {"[Message] : DG_CONTROL/[0x7F00]/MSG_GET\nTWRC_FAILURE / TWCC_BADPROTOCOL\n"}},
        {"NumInfos 0 shows one block", DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, &noInfos,
         {"[Message] : DG_IMAGE/DAT_EXTIMAGEINFO/MSG_GET\n" + in + "NumInfos = 0\n" + in +
          "info[0] = InfoID = 0x0000\n" + std::string(20, ' ') + "= ItemType = 0\n" + std::string(20, ' ') +
          "= NumItems = 0\n" + std::string(20, ' ') + "= CondCode = 0\n" + std::string(20, ' ') + "= Item = 0\n" + in +
          "TWRC_FAILURE"},
         {"NumInfos = 0\ninfo[0] = InfoID = 0x0000\n = ItemType = 0\n = NumItems = 0\n = CondCode = 0\n = Item = 0\n"
          "TWRC_FAILURE"}},
        {"STR32 enumeration", DG_CONTROL, DAT_CAPABILITY, MSG_SET, &setCap,
         {in + "CAP: CAP_AUTHOR\n" + in + "Container: TWON_ENUMERATION\n" + in + "ItemType: TWTY_STR32\n" + in +
          "NumItems: 3\n" + in + "CurrentIndex = 1\n" + in + "DefaultIndex = 0\n" + in + "ItemList: one\n" +
          std::string(22, ' ') + "two\n" + std::string(22, ' ') + "three\n"},
         {"CAP: CAP_AUTHOR\nContainer: TWON_ENUMERATION\nItemType: TWTY_STR32\nNumItems: 3\nCurrentIndex = 1\n"
          "DefaultIndex = 0\nItemList: one\ntwo\nthree\n"}},
        {"endorser", DG_CONTROL, 0x8003, MSG_SET, endorser,
         {"[Message] : DG_CONTROL/DAT_EXT_ENDORSER/MSG_SET\n" + in + "Enable     = 1\n" + in + "FrontSide  = 0\n" +
              in + "InitialCount = 4660\n" + in + "Stamp      = 0\n",
          in + "UpperLeftX = 2.500000\n" + in + "UpperLeftY = 0.000000\n" + in + "Font       = 0\n",
          in + "Strs       = No.%06u\n"},
         {"Enable = 1\nFrontSide = 0\nInitialCount = 4660\nStamp = 0\n", "Strlen = 0\nStrs = No.%06u\n"}},
        {"endorser, 32-bit counter", DG_CONTROL, 0x8005, MSG_SET, endorser32,
         {"[Message] : DG_CONTROL/DAT_EXT_ENDORSER32/MSG_SET\n" + in + "Enable     = 0\n" + in + "FrontSide  = 0\n" +
              in + "InitialCount32 = 268435520\n",
          in + "Ctstep     = 0\n" + in + "LapMode    = 3\n"},
         {"InitialCount32 = 268435520\n", "Ctstep = 0\nLapMode = 3\nUpperLeftX = 0.000000\n"}},
        {"current status", DG_CONTROL, 0x800E, MSG_GET, status,
         {"[Message] : DG_CONTROL/DAT_EXT_CURRENTSTATUS/MSG_GET\n" + in + "byId \t\t\t\t= 0\n" + in +
              "byStatus   \t\t\t= 1\n" + in + "byPostInfo    \t\t= 2\n",
          in + "byCleanInfo    \t\t= 12\n" + in + "byReserved1[3]\t\t= 13,14,15\n" + in +
              "byPickCounter[4]\t= 16,17,18,19\n",
          in + "byTotalADFCounter[4]= 44,45,46,47\n" + in + "byTotalFBCounter[4]\t= 48,49,50,51\n" + in +
              "TWRC_FAILURE"},
         {"[Message] : DG_CONTROL/DAT_EXT_CURRENTSTATUS/MSG_GET\n" + in + "byId \t\t\t\t= 0\n",
          in + "byTotalFBCounter[4]\t= 48,49,50,51\nTWRC_FAILURE"}},
        {"consumable counter", DG_CONTROL, 0x8010, MSG_GET, status,
         {"[Message] : DG_CONTROL/DAT_EXT_CONSUMABLECOUNTER/MSG_GET\n" + in + "byId \t\t\t\t= 0\n" + in +
              "byReserved1\t\t\t= 1\n" + in + "byPostInfo    \t\t= 2\n",
          in + "byCleanInfo    \t\t= 12\n" + in + "byReserved2[3]\t\t= 13,14,15\n" + in +
              "byPickCounter[4]\t= 16,17,18,19\n"},
         {in + "byReserved1\t\t\t= 1\n", in + "byReserved2[3]\t\t= 13,14,15\n"}},
    };
    {
        Scanctl s;
        // Return codes are not checked here because the expected fragments contain them wherever
        // they matter.
        for (const Case& c : cases) s.Call(c.dg, c.dat, c.msg, c.data);
    }
    // The application owns the container it passed to MSG_SET, so the test frees it, after the
    // module has been released.
    plat::GlobalFree(strings);

    const std::string file = plat::test::ReadFile(log);
    std::string events;
    for (const auto& entry : plat::ReadEventLog())
        for (const auto& text : entry.strings) events += text + "\n---\n";
    for (const Case& c : cases) {
        for (const std::string& f : c.file) EXPECT_NE(file.find(f), std::string::npos) << c.what << "\n" << file;
        for (const std::string& e : c.event) EXPECT_NE(events.find(e), std::string::npos) << c.what << "\n" << events;
    }
    // No record lines after a failed capability GET.
    EXPECT_EQ(file.find(in + "Container:", file.find("DAT_CAPABILITY/MSG_GET")), file.find(in + "Container: TWON_ENUMERATION"));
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
    // The successful DAT_IDENTITY call must add nothing and the failed DAT_XFERGROUP call exactly
    // one entry. The size is asserted because the lines below index into the list.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].source, "Kvrtwain");
    EXPECT_EQ(entries[0].eventId, 0x80020064u);
    ASSERT_EQ(entries[0].strings.size(), 1u);
    EXPECT_EQ(entries[0].strings[0], "[Message] : DG_CONTROL/DAT_XFERGROUP/MSG_GET\nTWRC_FAILURE / TWCC_SEQERROR\n");
    // The source was registered before its first entry.
    const char* key = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Kvrtwain\\Kvrtwain";
    // 7 is the sum of the Windows event type bits for error (1), warning (2) and information (4).
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, key, "TypesSupported", 0), 7u);
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, key, "CategoryCount", 0), 3u);
    char file[512] = {};
    DWORD size = sizeof file;
    plat::HKEY h = nullptr;
    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, key, 0, plat::KEY_READ, &h), plat::ERROR_SUCCESS);
    // size goes in as the buffer's length in bytes and comes back as the length of the data. The
    // zeroed buffer keeps the text terminated when it is turned into a string.
    EXPECT_EQ(plat::RegQueryValueEx(h, "EventMessageFile", nullptr, nullptr, reinterpret_cast<BYTE*>(file), &size),
              plat::ERROR_SUCCESS);
    plat::RegCloseKey(h);
    EXPECT_TRUE(std::string(file).ends_with("/kvrtwevtmsg.dll")) << file;
}

TEST(ScanctlEntry, WritesEtwEventsAroundEachCall) {
    // Collection is switched on before the module is loaded, so that no event of the session is
    // missed.
    ASSERT_TRUE(plat::EnableTraceProvider(kProvider, 4, 0x8000000000000000ull, 0));
    {
        Scanctl s;
        TW_IDENTITY id{};
        s.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id);
    }
    const auto events = plat::ReadTraceEvents(kProvider);
    // One call gives exactly two events, 101 before it and 102 after it; loading and releasing the
    // module add none.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].descriptor.Id, 101);
    EXPECT_EQ(events[1].descriptor.Id, 102);
    const auto after = events[1].Payload();
    ASSERT_EQ(after.size(), 10u);  // DG u32, DAT u16, MSG u16, return code u16
    TW_UINT32 dg = 0;
    // rc starts at 0xFFFF because TWRC_SUCCESS is 0, and a value that was not copied must not pass
    // for success. The fields are copied out by offset, since the payload is plain bytes without
    // alignment.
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
    // The exit code tells the parent what happened: 2 when the open failed, 3 when nobody asked
    // for the close in time, 0 for a normal end. On 2 the ready event is not set, so the parent's
    // wait for it runs out.
    if (s.Open() != TWRC_SUCCESS) return 2;
    // Both processes create the events under the same names, and whichever comes second gets the
    // existing object, so the order does not matter. Manual reset keeps a signal set until it is
    // waited for.
    plat::HANDLE ready = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "scanctl_holder_ready");
    plat::HANDLE done = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "scanctl_holder_done");
    // Set only after the open has succeeded, so the parent's attempt is sure to meet a held mutex.
    plat::SetEvent(ready);
    // The 20 second limit lets this process close the source and leave even if the parent stops
    // without signalling.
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
    // Held in a std::string because CreateProcess takes a writable command line.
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
    // 99 is none of the child's exit codes, so a failed query cannot look like a normal end.
    DWORD exitCode = 99;
    plat::GetExitCodeProcess(pi.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    plat::CloseHandle(pi.hProcess);
    plat::CloseHandle(pi.hThread);
    plat::CloseHandle(ready);
    plat::CloseHandle(done);
}

namespace {

// A GETCURRENT answer's single value; 0xFFFFFFFF when the call failed.
TW_UINT32 CurrentValue(Scanctl& s, TW_UINT16 id) {
    // TWON_DONTCARE16 leaves the container type to the source. The result is read as a TW_ONEVALUE
    // without checking the type, so this suits capabilities whose current value comes in that
    // form. The source allocates the container and the caller frees it, after copying the value
    // out.
    TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
    if (s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS || !cap.hContainer)
        return 0xFFFFFFFF;
    TW_ONEVALUE one;
    std::memcpy(&one, plat::GlobalLock(cap.hContainer), sizeof one);
    plat::GlobalUnlock(cap.hContainer);
    plat::GlobalFree(cap.hContainer);
    return one.Item;
}

// Builds the container, sends it with MSG_SET and frees it whatever the result, since it stays the
// caller's. No triplet follows the set, so the caller can still read the condition of a failure.
TW_UINT16 SetOne(Scanctl& s, TW_UINT16 id, TW_UINT16 type, TW_UINT32 item) {
    plat::HGLOBAL h = plat::GlobalAlloc(plat::GHND, sizeof(TW_ONEVALUE));
    const TW_ONEVALUE one{type, item};
    std::memcpy(plat::GlobalLock(h), &one, sizeof one);
    plat::GlobalUnlock(h);
    TW_CAPABILITY cap{id, TWON_ONEVALUE, h};
    const TW_UINT16 rc = s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    plat::GlobalFree(h);
    return rc;
}

}  // namespace

TEST(ScanctlEntry, NegotiatesCapabilitiesThroughTheSupportLibrary) {
    Scanctl s;
    ASSERT_EQ(s.Open(), TWRC_SUCCESS) << s.Condition();

    // Every message on a capability the library answers.
    for (TW_UINT16 msg : {MSG_QUERYSUPPORT, MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
        // A new record for each message, because the source puts a new container handle into it;
        // reusing one would carry over a handle that has been freed.
        TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
        EXPECT_EQ(s.Call(DG_CONTROL, DAT_CAPABILITY, msg, &cap), TWRC_SUCCESS) << msg;
        EXPECT_NE(static_cast<void*>(cap.hContainer), nullptr) << msg;
        if (cap.hContainer) plat::GlobalFree(cap.hContainer);
    }
    const TW_UINT32 pixel = CurrentValue(s, ICAP_PIXELTYPE);
    // Picks a value that differs from the current one, so the set has a visible effect: TWPT_GRAY
    // becomes TWPT_BW, and anything else becomes TWPT_GRAY.
    const TW_UINT32 other = pixel == TWPT_GRAY ? TWPT_BW : TWPT_GRAY;
    EXPECT_EQ(SetOne(s, ICAP_PIXELTYPE, TWTY_UINT16, other), TWRC_SUCCESS) << s.Condition();
    EXPECT_EQ(CurrentValue(s, ICAP_PIXELTYPE), other);

    // A set without a container is refused with nothing changed.
    TW_CAPABILITY empty{ICAP_PIXELTYPE, TWON_ONEVALUE, nullptr};
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &empty), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
    EXPECT_EQ(CurrentValue(s, ICAP_PIXELTYPE), other);

    // A capability the model does not have: the library's answer.
    TW_CAPABILITY author{CAP_AUTHOR, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &author), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_CAPUNSUPPORTED);

    TW_CAPABILITY all{0, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &all), TWRC_SUCCESS);
    EXPECT_EQ(s.Condition(), TWCC_SUCCESS);
    // The value read right after the open must be back, which shows that MSG_RESETALL undid the
    // change made through SetOne.
    EXPECT_EQ(CurrentValue(s, ICAP_PIXELTYPE), pixel);

    // Before the source is enabled no page is pending or described.
    TW_PENDINGXFERS pending{};
    // Preset to 7 so that the 0 checked below can only come from the source writing the field.
    pending.Count = 7;
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    TW_IMAGEINFO info{};
    EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_SEQERROR);
    EXPECT_EQ(s.Close(), TWRC_SUCCESS);
}
