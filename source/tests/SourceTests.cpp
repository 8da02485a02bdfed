// Tests of the source core: the module entry and its instance list, the
// scanner-info DATs, open and close against the scanctl double, the
// dispatcher's state table, per-thread condition codes, DSM memory,
// notifications and the Win32 conversions.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/DsmMemory.h"

#include "platform/base/Errors.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;

TW_IDENTITY App(TW_UINT32 id, const char* name = "Test App", const char* family = "Tests") {
    TW_IDENTITY a{};
    a.Id = id;
    a.ProtocolMajor = 2;
    a.ProtocolMinor = 2;
    a.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(a.Manufacturer, "Korvane Tests");
    std::strcpy(a.ProductFamily, family);
    std::strcpy(a.ProductName, name);
    return a;
}

TW_UINT16 Status(TW_IDENTITY& app) {
    TW_STATUS st{};
    st.ConditionCode = 0xEEEE;
    EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &st), TWRC_SUCCESS);
    return st.ConditionCode;
}

void WriteModuleFile(const std::string& name, const std::string& text) {
    std::ofstream(kModuleDir + "/" + name, std::ios::binary) << text;
}

TW_UINT16 SendScannerInfo(TW_UINT16 id, TW_UINT16 numSame) {
    TW_IDENTITY helper = App(900, "Info Sender");
    tagTW_EXT_SCANNERINFO info{id, 0, 0, numSame};
    return DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info);
}

// Files beside the module and environment switches, reset around each test.
class SourceTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean() {
        for (const char* f : {"vdScanner.id", "vdwReadThreadParam.ini", "ProductInfo.ini"})
            std::remove((kModuleDir + "/" + f).c_str());
        for (const char* v : {"DvnipIsNoSharp", "DvnipOutErrorMsg", "KORVANE_SCANCTL_DOUBLE_FAIL",
                              "KORVANE_ONXIPCORE_INIT"})
            unsetenv(v);
    }
};

// ---- identity and scanner info ----

// The identity of a source that no scanner was named to, in a process of its
// own (a name given in this process stays with the module): one field a line.
KORVANE_CHILD_ROLE(fresh_identity) {
    TW_IDENTITY app = App(1);
    TW_IDENTITY id{};
    if (DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, &id) != TWRC_SUCCESS) return 2;
    const TW_UINT32 groups = id.SupportedGroups;  // packed field: copied before use
    const std::string text = std::string(id.ProductName) + "\n" + id.ProductFamily + "\n" + id.Manufacturer + "\n" +
                             std::to_string(groups) + "\n" + std::to_string(id.ProtocolMajor) + "\n";
    return plat::test::WriteFile(args.at(0), text) ? 0 : 3;
}

TEST_F(SourceTest, IdentityBeforeOpenIsTheStaticDummy) {
    const std::string report = plat::test::MakeTempDir("identity") + "/identity.txt";
    plat::STARTUPINFO si{};
    si.cb = sizeof si;
    plat::PROCESS_INFORMATION pi{};
    ASSERT_TRUE(plat::CreateProcess(nullptr, plat::test::ChildCommandLine("fresh_identity", {report}).c_str(), nullptr,
                                    nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi));
    plat::DWORD code = 99;
    if (plat::WaitForSingleObject(pi.hProcess, 20000) == plat::WAIT_OBJECT_0) plat::GetExitCodeProcess(pi.hProcess, &code);
    plat::CloseHandle(pi.hThread);
    plat::CloseHandle(pi.hProcess);
    ASSERT_EQ(code, 0u);
    EXPECT_EQ(plat::test::ReadFile(report), "Dummy\nDummy\nKorvane\n" + std::to_string(0x40000003u) + "\n2\n");

    TW_IDENTITY app = App(1);
    TW_USERINTERFACE ui{};
    EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
    // A triplet without an object other than the answered ones fails without
    // a code: the process's code stays what earlier calls left.
    const TW_UINT16 before = Status(app);
    EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(Status(app), before);
}

// An id file with a comment, a line longer than 511 characters whose tail
// looks like a line of its own, and CR LF endings.
const std::string kIdFile = "; scanners\r\n;99,Commented\r\n12,fi-Alpha\r\n8," + std::string(509, 'a') +
                            "99,Tail\r\n3,Beta,extra\n";

struct NameCase {
    const char* ini;      // vdwReadThreadParam.ini content
    const char* noSharp;  // DvnipIsNoSharp, or null
    TW_UINT16 id, numSame;
    const char* productName;
    const char* family;
    const char* vdName;
};

TEST_F(SourceTest, ScannerInfoComposesTheNames) {
    const NameCase cases[] = {
        {"", nullptr, 12, 1, "Korvane fi-Alpha + Vondra", "Korvane Vondra", "Korvane fi-Alpha + Vondra"},
        {"", nullptr, 12, 2, "Korvane fi-Alpha #2 + Vondra", "Korvane Vondra", "Korvane fi-Alpha #2 + Vondra"},
        {"", "1", 12, 2, "Korvane fi-Alpha + Vondra", "Korvane Vondra", "Korvane fi-Alpha + Vondra"},
        {"[Common]\nIsNoSharp=1\n", nullptr, 12, 2, "Korvane fi-Alpha + Vondra", "Korvane Vondra",
         "Korvane fi-Alpha + Vondra"},
        {"[Common]\nIsNoSharp=1\n", "0", 12, 2, "Korvane fi-Alpha #2 + Vondra", "Korvane Vondra",
         "Korvane fi-Alpha #2 + Vondra"},
        {"[Common]\nDeviceNameMode=2\n", nullptr, 3, 1, "Korvane Beta", "Korvane Scanner", "Korvane Beta + Vondra"},
        {"[Common]\nDeviceNameMode=0\n", nullptr, 3, 3, "Drevin IP Beta #3", "Drevin IP", "Korvane Beta #3 + Vondra"},
        {"[Common]\nDeviceNameMode=3\n", nullptr, 3, 1, "Drevin IP Beta", "Drevin IP", "Korvane Beta + Vondra"},
        {"[Common]\nDeviceName=My Scanner\nDeviceFamily=My Family\n", nullptr, 3, 1, "My Scanner", "My Family",
         "Korvane Beta + Vondra"},
        // Not in the file (99 only appears commented and in a long line's tail).
        {"", nullptr, 99, 1, "Korvane  + Vondra", "Korvane Vondra", "Korvane  + Vondra"},
    };
    WriteModuleFile("vdScanner.id", kIdFile);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.productName);
        WriteModuleFile("vdwReadThreadParam.ini", c.ini);
        if (c.noSharp) setenv("DvnipIsNoSharp", c.noSharp, 1); else unsetenv("DvnipIsNoSharp");
        ASSERT_EQ(SendScannerInfo(c.id, c.numSame), TWRC_SUCCESS);
        EXPECT_STREQ(CTWAINDS_Vondra::m_DvnIPIdentity.ProductName, c.productName);
        EXPECT_STREQ(CTWAINDS_Vondra::m_DvnIPIdentity.ProductFamily, c.family);
        EXPECT_STREQ(CTWAINDS_Vondra::m_VdIdentity.ProductName, c.vdName);
        EXPECT_EQ(CTWAINDS_Vondra::m_ScannerID, c.id);
        EXPECT_EQ(CTWAINDS_Vondra::m_NumSameScanners, c.numSame);
    }
    // The product id keeps the last name found, at most 15 characters.
    WriteModuleFile("vdScanner.id", "5,A-very-long-product-name\n");
    ASSERT_EQ(SendScannerInfo(5, 1), TWRC_SUCCESS);
    EXPECT_STREQ(CTWAINDS_Vondra::m_ProductID, "A-very-long-pro");
    // The version text ends in the build date.
    EXPECT_NE(std::string(CTWAINDS_Vondra::m_DvnIPIdentity.Version.Info).find(' '), std::string::npos);
}

TEST_F(SourceTest, ScannerInfoFailuresLeaveTheScannerUnchanged) {
    WriteModuleFile("vdScanner.id", kIdFile);
    ASSERT_EQ(SendScannerInfo(12, 1), TWRC_SUCCESS);
    TW_IDENTITY helper = App(901);
    tagTW_EXT_SCANNERINFO info{3, 0, 0, 4};
    EXPECT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, nullptr), TWRC_FAILURE);
    std::remove((kModuleDir + "/vdScanner.id").c_str());
    EXPECT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::m_ScannerID, 12);
    EXPECT_EQ(CTWAINDS_Vondra::m_NumSameScanners, 1);
}

TEST_F(SourceTest, ScannerInfoFileNamesItsOwnIdFile) {
    const std::string dir = plat::test::MakeTempDir();
    const std::string idFile = dir + "/models.id";
    plat::test::WriteFile(idFile, "; list\n40,Gamma 40\n");
    std::vector<char> rec(8 + idFile.size() + 1, 0);
    tagTW_EXT_SCANNERINFO info{40, 0, 0, 1};
    std::memcpy(rec.data(), &info, 8);
    std::memcpy(rec.data() + 8, idFile.c_str(), idFile.size() + 1);
    TW_IDENTITY helper = App(902);
    ASSERT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);
    EXPECT_STREQ(CTWAINDS_Vondra::m_DvnIPIdentity.ProductName, "Korvane Gamma 40 + Vondra");
    EXPECT_EQ(CTWAINDS_Vondra::m_ScannerID, 40);
    // A file that cannot be read is no error here: the name is then empty.
    const std::string missing = dir + "/none.id";
    std::memcpy(rec.data() + 8, missing.c_str(), std::min(missing.size() + 1, rec.size() - 8));
    rec.back() = '\0';
    ASSERT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);
    EXPECT_STREQ(CTWAINDS_Vondra::m_DvnIPIdentity.ProductName, "Korvane  + Vondra");

    // Only a regular file of bounded size is read: an endless device, a FIFO
    // without a writer and a huge file each answer at once, as unreadable.
    const std::string fifo = dir + "/fifo.id";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir + "/huge.id";
    plat::test::WriteFile(huge, std::string(2 << 20, ';') + "\n40,Hidden\n");
    for (const std::string& path : {std::string("/dev/zero"), fifo, huge}) {
        SCOPED_TRACE(path);
        std::vector<char> r(8 + path.size() + 1, 0);
        std::memcpy(r.data(), &info, 8);
        std::memcpy(r.data() + 8, path.c_str(), path.size() + 1);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, r.data()), TWRC_SUCCESS);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_STREQ(CTWAINDS_Vondra::m_DvnIPIdentity.ProductName, "Korvane  + Vondra");
    }
}

// ---- open and close through the module entry ----

std::vector<TW_UINT16> g_notices;
TW_UINT16 RecordingDsm(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF) {
    if (DG == DG_CONTROL && DAT == DAT_NULL) g_notices.push_back(MSG);
    return TWRC_SUCCESS;
}

TEST_F(SourceTest, OneObjectPerApplicationAndOneOpenPerScanner) {
    WriteModuleFile("vdScanner.id", kIdFile);
    ASSERT_EQ(SendScannerInfo(12, 1), TWRC_SUCCESS);
    TW_IDENTITY app1 = App(1, "First"), app2 = App(2, "Second"), src{};
    src.Id = 77;

    TW_ENTRYPOINT ep{};
    ep.Size = sizeof ep;
    ep.DSM_Entry = &RecordingDsm;
    ASSERT_EQ(DS_Entry(&app1, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep), TWRC_SUCCESS);
    ASSERT_EQ(DS_Entry(&app1, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
    const TW_UINT32 dsId = CTWAINDS_Vondra::m_DvnIPIdentity.Id;
    EXPECT_EQ(dsId, 77u);
    // The object answers now: the scanner-info DAT is refused there.
    tagTW_EXT_SCANNERINFO info{12, 0, 0, 1};
    EXPECT_EQ(DS_Entry(&app1, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info), TWRC_FAILURE);
    EXPECT_EQ(Status(app1), TWCC_BADPROTOCOL);
    EXPECT_EQ(Status(app1), TWCC_SUCCESS);  // DAT_STATUS succeeded, so the code was reset

    // Same scanner from a second application: refused, the object goes.
    EXPECT_EQ(DS_Entry(&app2, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_FAILURE);
    EXPECT_EQ(Status(app2), TWCC_MAXCONNECTIONS);

    // Another scanner: the second application gets an object of its own.
    ASSERT_EQ(SendScannerInfo(3, 1), TWRC_SUCCESS);
    ASSERT_EQ(DS_Entry(&app2, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
    TW_USERINTERFACE ui{};
    EXPECT_EQ(DS_Entry(&app2, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(Status(app2), TWCC_SEQERROR);  // state 4, routed to the object

    EXPECT_EQ(DS_Entry(&app1, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
    EXPECT_EQ(DS_Entry(&app2, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
    // Gone: a further close is not answered.
    EXPECT_EQ(DS_Entry(&app1, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_FAILURE);
    // The scanner is free again.
    ASSERT_EQ(DS_Entry(&app1, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
    EXPECT_EQ(DS_Entry(&app1, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
}

struct OpenFailure {
    const char* env;
    const char* value;
    const char* ini;
    TW_UINT16 expectedCondition;
};

TEST_F(SourceTest, RefusedOpenRemovesTheObject) {
    const OpenFailure cases[] = {
        {"KORVANE_SCANCTL_DOUBLE_FAIL", "OPENDS", "", TWCC_OPERATIONERROR},
        {"KORVANE_SCANCTL_DOUBLE_FAIL", "SCANNERINFO", "", TWCC_OPERATIONERROR},
        {"KORVANE_SCANCTL_DOUBLE_FAIL", "ENTRYPOINT", "", TWCC_OPERATIONERROR},
        {"KORVANE_ONXIPCORE_INIT", "7", "", TWCC_BUMMER},
        {"KORVANE_ONXIPCORE_INIT", "39", "", TWCC_SUCCESS},  // already started counts as success
        {"KORVANE_ONXIPCORE_INIT", "0", "[Common]\nVondraPath=/nonexistent/OnxipCore.so\n", TWCC_BUMMER},
    };
    TW_IDENTITY app = App(5), src{};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.env) + "=" + c.value);
        setenv(c.env, c.value, 1);
        WriteModuleFile("vdwReadThreadParam.ini", c.ini);
        const TW_UINT16 rc = DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src);
        EXPECT_EQ(Status(app), c.expectedCondition);
        if (c.expectedCondition == TWCC_SUCCESS) {
            ASSERT_EQ(rc, TWRC_SUCCESS);
            EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
        } else {
            EXPECT_EQ(rc, TWRC_FAILURE);
        }
        unsetenv(c.env);
        // No object stayed behind: a new open creates a fresh one and succeeds.
        WriteModuleFile("vdwReadThreadParam.ini", "");
        ASSERT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
        ASSERT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
    }
}

// ---- the capture application's window and the personal-scanner mutex ----

constexpr char kCaptureWindowClass[] = "Orlami PRO (Brevik mode) MainWndClass";
constexpr char kCapturePersonalName[] = "Zorq Orlami PRO (Brevik mode)";

// The capture application: registers its main window, which appends every
// notice it receives to the file args[0]; with args[3] "open" it also opens
// scanner 12 in its personal-scanner mode. Sets the event args[1], waits for
// the event args[2], closes the source and ends.
KORVANE_CHILD_ROLE(capture_app) {
    const std::string out = args.at(0);
    plat::HWND w = plat::CreateCopyDataWindow(kCaptureWindowClass, "Orlami PRO",
                                              [out](plat::HWND, const plat::COPYDATASTRUCT& d) -> plat::LRESULT {
                                                  std::string rec(static_cast<const char*>(d.lpData), d.cbData);
                                                  plat::test::WriteFile(out, plat::test::ReadFile(out) + rec);
                                                  return 1;
                                              });
    if (!w) return 1;
    TW_IDENTITY app = App(70, kCapturePersonalName), src{};
    const bool open = args.at(3) == "open";
    if (open && (SendScannerInfo(12, 1) != TWRC_SUCCESS ||
                 DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src) != TWRC_SUCCESS))
        return 2;
    plat::UniqueHandle ready(plat::OpenEvent(plat::EVENT_MODIFY_STATE, plat::FALSE, args.at(1).c_str()));
    plat::UniqueHandle go(plat::OpenEvent(plat::SYNCHRONIZE, plat::FALSE, args.at(2).c_str()));
    if (!ready || !go) return 3;
    plat::SetEvent(ready.get());
    if (plat::WaitForSingleObject(go.get(), 20000) != plat::WAIT_OBJECT_0) return 4;
    if (open && DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src) != TWRC_SUCCESS) return 5;
    plat::DestroyWindow(w);
    return 0;
}

// The capture application running in a child process until the test lets it end.
class CaptureApp {
public:
    CaptureApp(const std::string& notices, bool open) {
        const std::string tag = std::to_string(plat::GetCurrentProcessId()) + (open ? "o" : "w");
        ready_.reset(plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, ("capture-ready-" + tag).c_str()));
        go_.reset(plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, ("capture-go-" + tag).c_str()));
        const std::string cmd = plat::test::ChildCommandLine(
            "capture_app", {notices, "capture-ready-" + tag, "capture-go-" + tag, open ? "open" : "window"});
        plat::STARTUPINFO si{};
        si.cb = sizeof si;
        started_ = plat::CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &si,
                                       &pi_) == plat::TRUE;
    }
    bool Ready() {
        if (!started_) return false;
        plat::HANDLE hs[] = {ready_.get(), pi_.hProcess};
        return plat::WaitForMultipleObjects(2, hs, plat::FALSE, 20000) == plat::WAIT_OBJECT_0;
    }
    // Lets the child close and end; its exit code.
    plat::DWORD End() {
        plat::SetEvent(go_.get());
        plat::DWORD code = 99;
        if (plat::WaitForSingleObject(pi_.hProcess, 20000) == plat::WAIT_OBJECT_0)
            plat::GetExitCodeProcess(pi_.hProcess, &code);
        return code;
    }
    ~CaptureApp() {
        if (!started_) return;
        if (plat::WaitForSingleObject(pi_.hProcess, 0) == plat::WAIT_TIMEOUT) {
            plat::TerminateProcess(pi_.hProcess, 9);
            plat::WaitForSingleObject(pi_.hProcess, 5000);
        }
        plat::CloseHandle(pi_.hThread);
        plat::CloseHandle(pi_.hProcess);
    }

private:
    plat::UniqueHandle ready_, go_;
    plat::PROCESS_INFORMATION pi_{};
    bool started_ = false;
};

// The notices received, each checked against the record the source sends.
size_t CheckedNotices(const std::string& file) {
    const std::string bytes = plat::test::ReadFile(file);
    EXPECT_EQ(bytes.size() % sizeof(CaptureAppNotice), 0u);
    for (size_t at = 0; at + sizeof(CaptureAppNotice) <= bytes.size(); at += sizeof(CaptureAppNotice)) {
        CaptureAppNotice n;
        std::memcpy(&n, bytes.data() + at, sizeof n);
        EXPECT_EQ(n.kind, 1u);
        EXPECT_EQ(n.textLength, 10u);
        EXPECT_STREQ(n.familyName, "Drevin IP");
        EXPECT_EQ(n.one, 1u);
        EXPECT_EQ(n.processId, plat::GetCurrentProcessId());
        EXPECT_EQ(n.text2[0], '\0');
    }
    return bytes.size() / sizeof(CaptureAppNotice);
}

TEST_F(SourceTest, CaptureAppInPersonalModeKeepsOtherApplicationsOut) {
    WriteModuleFile("vdScanner.id", kIdFile);
    const std::string notices = plat::test::MakeTempDir() + "/notices.bin";
    CaptureApp capture(notices, true);
    ASSERT_TRUE(capture.Ready());

    // Another scanner, so only the personal-scanner mutex stands in the way.
    ASSERT_EQ(SendScannerInfo(3, 1), TWRC_SUCCESS);
    TW_IDENTITY app = App(71), src{};
    const plat::ULONGLONG start = plat::GetTickCount64();
    EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_FAILURE);
    EXPECT_GE(plat::GetTickCount64() - start, 99u);
    EXPECT_EQ(Status(app), TWCC_MAXCONNECTIONS);
    EXPECT_EQ(CheckedNotices(notices), 1u);

    // Once the capture application has closed the source the scanner is free;
    // its window is gone with it, so nobody is told.
    EXPECT_EQ(capture.End(), 0u);
    ASSERT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS) << Status(app);
    EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
    EXPECT_EQ(CheckedNotices(notices), 1u);
}

TEST_F(SourceTest, CaptureAppWindowIsToldOfOpenAndClose) {
    WriteModuleFile("vdScanner.id", kIdFile);
    ASSERT_EQ(SendScannerInfo(12, 1), TWRC_SUCCESS);
    const std::string notices = plat::test::MakeTempDir() + "/notices.bin";
    CaptureApp capture(notices, false);
    ASSERT_TRUE(capture.Ready());

    TW_IDENTITY app = App(72), src{};
    ASSERT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS) << Status(app);
    EXPECT_EQ(CheckedNotices(notices), 1u);
    EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
    EXPECT_EQ(CheckedNotices(notices), 2u);

    // The capture application itself is not told of its own open and close.
    TW_IDENTITY personal = App(73, kCapturePersonalName);
    ASSERT_EQ(DS_Entry(&personal, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
    EXPECT_EQ(DS_Entry(&personal, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
    EXPECT_EQ(CheckedNotices(notices), 2u);
    EXPECT_EQ(capture.End(), 0u);
}

// A refused open holds neither mutex, and a second open attempt of the same
// object does not leave the first attempt's handle behind.
TEST_F(SourceTest, RefusedOpenReleasesThePersonalScannerMutex) {
    WriteModuleFile("vdScanner.id", kIdFile);
    ASSERT_EQ(SendScannerInfo(12, 1), TWRC_SUCCESS);
    TW_IDENTITY other = App(74), src{};
    ASSERT_EQ(DS_Entry(&other, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);

    TW_IDENTITY personal = App(75, kCapturePersonalName);
    CTWAINDS_Vondra ds(personal);
    ASSERT_EQ(ds.Initialize(), 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(ds.DS_Entry(&personal, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_FAILURE);
        EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_MAXCONNECTIONS);
        plat::UniqueHandle probe(plat::CreateMutex(nullptr, plat::FALSE, "Global\\DrevinIPBVModeMutex"));
        ASSERT_TRUE(probe);
        EXPECT_NE(plat::GetLastError(), plat::ERROR_ALREADY_EXISTS) << "attempt " << attempt;
    }
    EXPECT_EQ(DS_Entry(&other, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
}

// The real pipeline core keeps process-wide objects of its own; closing the
// source must not unload it with them, or every open and close loses them
// (the leak checker at the end of this test's process reports that).
TEST_F(SourceTest, OpenAndCloseWithTheRealPipelineCoreLoseNothing) {
    WriteModuleFile("vdScanner.id", kIdFile);
    WriteModuleFile("vdwReadThreadParam.ini", std::string("[Common]\nVondraPath=") + KORVANE_REAL_PIPELINE_CORE + "\n");
    ASSERT_EQ(SendScannerInfo(12, 1), TWRC_SUCCESS);
    TW_IDENTITY app = App(6), src{};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS) << Status(app);
        ASSERT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
    }
}

TEST_F(SourceTest, CreatingTripletWithoutOriginFails) {
    TW_IDENTITY src{};
    EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_FAILURE);
    TW_STATUS st{};
    EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &st), TWRC_SUCCESS);
    EXPECT_EQ(st.ConditionCode, TWCC_BADVALUE);
    EXPECT_EQ(DS_Entry(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
}

// ---- the dispatcher's state table, on an object of its own ----

struct Row {
    const char* name;
    TW_UINT32 dg;
    TW_UINT16 dat, msg;
    unsigned states;  // bit n: the worker accepts state n
    TW_UINT16 okRc, okCc;  // the answer in an accepted state
};

constexpr unsigned S(int a) { return 1u << a; }
constexpr unsigned kAll = S(3) | S(4) | S(5) | S(6) | S(7);

// Workers whose answer in an accepted state needs what this object does not
// have (a device, a scan, a transfer set up): only the state check is theirs
// to pass; what they answer then is not checked.
constexpr TW_UINT16 kAnswerNotChecked = 0xFFFF;

const Row kRows[] = {
    {"IDENTITY/GET", DG_CONTROL, DAT_IDENTITY, MSG_GET, kAll, TWRC_SUCCESS, 0},
    {"STATUS/GET", DG_CONTROL, DAT_STATUS, MSG_GET, kAll, TWRC_SUCCESS, 0},
    {"EVENT/PROCESSEVENT", DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, S(5) | S(6) | S(7), TWRC_NOTDSEVENT, 0},
    {"ENTRYPOINT/SET", DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, S(3), TWRC_SUCCESS, 0},
    {"PENDINGXFERS/GET", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, S(4) | S(5) | S(6) | S(7), kAnswerNotChecked, 0},
    {"PENDINGXFERS/ENDXFER", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, S(6) | S(7), kAnswerNotChecked, 0},
    // Only scanner ids 17 and 20 stop their feeder; this one does not.
    {"PENDINGXFERS/STOPFEEDER", DG_CONTROL, DAT_PENDINGXFERS, MSG_STOPFEEDER, S(6), TWRC_FAILURE, TWCC_BADPROTOCOL},
    {"SETUPMEMXFER/GET", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, S(4) | S(5) | S(6), kAnswerNotChecked, 0},
    {"SETUPFILEXFER/GET", DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, S(4) | S(5) | S(6), kAnswerNotChecked, 0},
    {"SETUPFILEXFER/RESET", DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, S(4), kAnswerNotChecked, 0},
    {"USERINTERFACE/ENABLEDS", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, S(4), kAnswerNotChecked, 0},
    {"USERINTERFACE/DISABLEDS", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, S(5) | S(6) | S(7), kAnswerNotChecked, 0},
    {"XFERGROUP/GET", DG_CONTROL, DAT_XFERGROUP, MSG_GET, S(4) | S(5) | S(6), kAnswerNotChecked, 0},
    {"CUSTOMDSDATA/SET", DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, S(4), kAnswerNotChecked, 0},
    {"FILESYSTEM/CHANGEDIRECTORY", DG_CONTROL, DAT_FILESYSTEM, MSG_CHANGEDIRECTORY, S(4), kAnswerNotChecked, 0},
    {"EXT_STATUS/GET", DG_CONTROL, 0x8002, MSG_GET, S(4) | S(5) | S(6) | S(7), kAnswerNotChecked, 0},
    {"EXT_ENDORSER/SET", DG_CONTROL, 0x8003, MSG_SET, S(4), kAnswerNotChecked, 0},
    {"IMAGEINFO/GET", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, S(6) | S(7), kAnswerNotChecked, 0},
    {"IMAGELAYOUT/GETDEFAULT", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, S(4) | S(5) | S(6), kAnswerNotChecked, 0},
    {"IMAGELAYOUT/SET", DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, S(4), kAnswerNotChecked, 0},
    // State 7 takes only the next strip of a transfer under way (none here).
    {"IMAGEMEMXFER/GET", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, S(6), kAnswerNotChecked, 0},
    {"IMAGENATIVEXFER/GET", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, S(6), kAnswerNotChecked, 0},
    {"IMAGEFILEXFER/GET", DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, S(6), kAnswerNotChecked, 0},
    {"EXTIMAGEINFO/GET", DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, S(7), kAnswerNotChecked, 0},
    // Never answered, in any state.
    {"IMAGELAYOUT/GETFIRST", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETFIRST, 0, 0, 0},
    {"USERINTERFACE/GET", DG_CONTROL, DAT_USERINTERFACE, MSG_GET, 0, 0, 0},
    {"PARENT/OPENDSM", DG_CONTROL, DAT_PARENT, MSG_OPENDSM, 0, 0, 0},
    {"EXT_SCANNERINFO/SET", DG_CONTROL, 0x8004, MSG_SET, 0, 0, 0},
    {"EXT_DETECTPAPERSIZE/GET", DG_CONTROL, 0x800B, MSG_GET, 0, 0, 0},
    {"vendor 0x8011", DG_CONTROL, 0x8011, MSG_GET, 0, 0, 0},
    {"PALETTE8/GET", DG_IMAGE, DAT_PALETTE8, MSG_GET, 0, 0, 0},
    {"DG_AUDIO", 0x0004, DAT_STATUS, MSG_GET, 0, 0, 0},
};

TEST_F(SourceTest, EveryTripletIsCheckedAgainstTheState) {
    TW_IDENTITY app = App(20);
    CTWAINDS_Vondra ds(app);
    ASSERT_EQ(ds.Initialize(), 0);
    for (const Row& r : kRows) {
        for (int state = 3; state <= 7; ++state) {
            SCOPED_TRACE(std::string(r.name) + " in state " + std::to_string(state));
            alignas(8) unsigned char buf[4096] = {};
            ds.m_State = static_cast<DS_State>(state);
            CTWAINDS_Vondra::setConditionCode(0x7777);
            const TW_UINT16 rc = ds.DS_Entry(&app, r.dg, r.dat, r.msg, buf);
            const TW_UINT16 cc = static_cast<TW_UINT16>(CTWAINDS_Vondra::getConditionCode());
            if (r.states == 0) {
                EXPECT_EQ(rc, TWRC_FAILURE);
                EXPECT_EQ(cc, TWCC_BADPROTOCOL);
            } else if ((r.states & S(state)) && r.okRc == kAnswerNotChecked) {
                EXPECT_NE(cc, TWCC_SEQERROR);
                EXPECT_NE(cc, TWCC_BADPROTOCOL);
            } else if (r.states & S(state)) {
                EXPECT_EQ(rc, r.okRc);
                EXPECT_EQ(cc, r.okRc == TWRC_NOTDSEVENT ? 0x7777 : r.okCc);
            } else {
                EXPECT_EQ(rc, TWRC_FAILURE);
                EXPECT_EQ(cc, TWCC_SEQERROR);
            }
            // Only a successful enable, disable or end of a transfer moves the state.
            const bool moves = r.dat == DAT_USERINTERFACE || (r.dat == DAT_PENDINGXFERS && r.msg == MSG_ENDXFER);
            if (!moves || rc != TWRC_SUCCESS) {
                EXPECT_EQ(ds.getState(), static_cast<DS_State>(state));
            }
        }
    }
}

TEST_F(SourceTest, NullRecordsAreRefusedNotFollowed) {
    TW_IDENTITY app = App(21);
    CTWAINDS_Vondra ds(app);
    ASSERT_EQ(ds.Initialize(), 0);
    struct NullCase { TW_UINT32 dg; TW_UINT16 dat, msg; DS_State state; TW_UINT16 cc; };
    const NullCase cases[] = {
        {DG_CONTROL, DAT_STATUS, MSG_GET, DS_STATE_OPEN, TWCC_BADVALUE},
        {DG_CONTROL, DAT_IDENTITY, MSG_GET, DS_STATE_OPEN, TWCC_BADVALUE},
        {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, DS_STATE_ENABLED, TWCC_BADPROTOCOL},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, DS_STATE_OPEN, TWCC_BADVALUE},
        {DG_CONTROL, DAT_CAPABILITY, MSG_GET, DS_STATE_OPEN, TWCC_BADVALUE},
        {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, DS_STATE_XFER_READY, TWCC_BADVALUE},
    };
    for (const auto& c : cases) {
        ds.m_State = c.state;
        EXPECT_EQ(ds.DS_Entry(&app, c.dg, c.dat, c.msg, nullptr), TWRC_FAILURE);
        EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), c.cc);
    }
    // DAT_PENDINGXFERS/MSG_RESET in state 5 answers a zero count and keeps the state.
    ds.m_State = DS_STATE_ENABLED;
    TW_PENDINGXFERS px{};
    px.Count = 9;
    EXPECT_EQ(ds.DS_Entry(&app, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &px), TWRC_SUCCESS);
    EXPECT_EQ(px.Count, 0);
    EXPECT_EQ(ds.getState(), DS_STATE_ENABLED);
}

// ---- condition codes per thread ----

TEST_F(SourceTest, ConditionCodesAreKeptPerCallingThread) {
    TW_IDENTITY app = App(30);
    CTWAINDS_Vondra ds(app);
    ASSERT_EQ(ds.Initialize(), 0);
    ds.m_State = DS_STATE_OPEN;
    EXPECT_EQ(ds.DS_Entry(&app, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &app), TWRC_FAILURE);  // SEQERROR here
    TW_UINT16 other = 0xFFFF;
    std::thread t([&] {
        EXPECT_EQ(ds.DS_Entry(&app, 0x0004, DAT_STATUS, MSG_GET, &app), TWRC_FAILURE);  // BADPROTOCOL there
        other = static_cast<TW_UINT16>(CTWAINDS_Vondra::getConditionCode());
    });
    t.join();
    EXPECT_EQ(other, TWCC_BADPROTOCOL);
    TW_STATUS st{};
    EXPECT_EQ(ds.DS_Entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &st), TWRC_SUCCESS);
    EXPECT_EQ(st.ConditionCode, TWCC_SEQERROR);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), 0);  // a success resets it
}

// ---- DSM memory and notifications ----

int g_allocs = 0, g_frees = 0;
TW_HANDLE CountingAlloc(TW_UINT32 size) {
    ++g_allocs;
    return std::calloc(1, size);
}
void CountingFree(TW_HANDLE h) {
    ++g_frees;
    std::free(h);
}
TW_MEMREF PlainLock(TW_HANDLE h) { return h; }
void PlainUnlock(TW_HANDLE) {}

TEST_F(SourceTest, DsmMemoryUsesTheManagersFunctionsWhenGiven) {
    TW_HANDLE h = _DSM_Alloc(64);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<unsigned char*>(_DSM_LockMemory(h));
    ASSERT_EQ(static_cast<void*>(p), h);  // fixed memory: the handle is the address
    for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0);
    _DSM_UnlockMemory(h);
    _DSM_Free(h);

    TW_IDENTITY app = App(40);
    CTWAINDS_Vondra ds(app);
    ASSERT_EQ(ds.Initialize(), 0);
    TW_ENTRYPOINT ep{};
    ep.Size = sizeof ep;
    ep.DSM_MemAllocate = &CountingAlloc;
    ep.DSM_MemFree = &CountingFree;
    ep.DSM_MemLock = &PlainLock;
    ep.DSM_MemUnlock = &PlainUnlock;
    ASSERT_EQ(ds.DS_Entry(&app, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep), TWRC_SUCCESS);
    g_allocs = g_frees = 0;
    h = _DSM_Alloc(16);
    _DSM_Free(h);
    EXPECT_EQ(g_allocs, 1);
    EXPECT_EQ(g_frees, 1);
    // After the open, DAT_ENTRYPOINT is out of sequence and changes nothing.
    ds.m_State = DS_STATE_OPEN;
    EXPECT_EQ(ds.DS_Entry(&app, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_SEQERROR);
    _DSM_Free(_DSM_Alloc(8));
    EXPECT_EQ(g_allocs, 2);
    ReleaseDsmLibrary();
}

// A container's size: its block's own when the allocator keeps sizes (the
// platform's global memory, our manager's), else what its header declares
// (an application's calloc keeps none).
TEST_F(SourceTest, ContainerSizesComeFromTheBlockOrElseFromTheHeader) {
    struct Case {
        TW_UINT16 conType;
        std::vector<uint8_t> header;
        size_t declared;
    };
    const Case cases[] = {
        {TWON_ONEVALUE, {TWTY_UINT16, 0}, 6},
        {TWON_ONEVALUE, {TWTY_FRAME, 0}, 18},
        {TWON_ONEVALUE, {TWTY_STR255, 0}, 258},
        {TWON_RANGE, {TWTY_FIX32, 0}, 22},
        {TWON_ARRAY, {TWTY_UINT16, 0, 3, 0, 0, 0}, 12},
        {TWON_ENUMERATION, {TWTY_FIX32, 0, 2, 0, 0, 0}, 22},
        {TWON_ENUMERATION, {TWTY_UINT32, 0, 0, 0, 0, 0}, 14},
        {TWON_DONTCARE16, {TWTY_UINT16, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        // Global memory (no manager functions): the block's size, even when
        // the header declares more.
        TW_HANDLE own = _DSM_Alloc(4);
        auto* p = static_cast<uint8_t*>(_DSM_LockMemory(own));
        std::memcpy(p, c.header.data(), std::min<size_t>(4, c.header.size()));
        EXPECT_EQ(DsmBlockSize(own), std::optional<size_t>(4));
        EXPECT_EQ(DsmContainerSize(own, c.conType, p), 4u);
        _DSM_UnlockMemory(own);
        _DSM_Free(own);
        // The application's calloc: the header's size.
        void* app = std::calloc(1, 64);
        std::memcpy(app, c.header.data(), c.header.size());
        EXPECT_EQ(DsmBlockSize(app), std::nullopt);
        EXPECT_EQ(DsmContainerSize(app, c.conType, app), c.declared);
        std::free(app);
    }
    // A block of no bytes is known to hold nothing.
    TW_HANDLE empty = _DSM_Alloc(0);
    EXPECT_EQ(DsmBlockSize(empty), std::optional<size_t>(0));
    EXPECT_EQ(DsmContainerSize(empty, TWON_ONEVALUE, _DSM_LockMemory(empty)), 0u);
    _DSM_UnlockMemory(empty);
    _DSM_Free(empty);
}

TEST_F(SourceTest, NotificationsReachTheApplicationInTheirStates) {
    TW_IDENTITY app = App(50);
    CTWAINDS_Vondra ds(app);
    ASSERT_EQ(ds.Initialize(), 0);

    // Without a manager (no entry points, no manager library in the tree): TWCC_BUMMER.
    ds.m_State = DS_STATE_ENABLED;
    EXPECT_FALSE(ds.DoXferReadyEvent());
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_BUMMER);
    EXPECT_EQ(ds.getState(), DS_STATE_ENABLED);

    ds.m_State = DS_STATE_DSM_OPEN;
    TW_ENTRYPOINT ep{};
    ep.Size = sizeof ep;
    ep.DSM_Entry = &RecordingDsm;
    ASSERT_EQ(ds.DS_Entry(&app, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &ep), TWRC_SUCCESS);
    g_notices.clear();

    ds.m_State = DS_STATE_ENABLED;
    EXPECT_TRUE(ds.DoXferReadyEvent());
    EXPECT_EQ(ds.getState(), DS_STATE_XFER_READY);
    EXPECT_FALSE(ds.DoXferReadyEvent());  // state 6: refused, nothing sent
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_SEQERROR);
    EXPECT_FALSE(ds.DoCloseDSOkEvent());
    ds.m_State = DS_STATE_TRANSFERRING;
    EXPECT_TRUE(ds.DoCloseDSRequestEvent());
    EXPECT_EQ(ds.getState(), DS_STATE_TRANSFERRING);
    ds.m_State = DS_STATE_OPEN;
    EXPECT_FALSE(ds.DoCloseDSRequestEvent());
    ds.m_State = DS_STATE_ENABLED;
    EXPECT_TRUE(ds.DoCloseDSOkEvent());
    EXPECT_EQ(g_notices, (std::vector<TW_UINT16>{MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK}));
    ReleaseDsmLibrary();
}

TEST(DsmLibraryPath, CutsTheInstalledLocation) {
    EXPECT_EQ(DsmLibraryPath("/opt/k/bin/twain_32/Kvrvondra/twsource.so"), "/opt/k/bin/TWAIN_32.dll");
    // A path shorter than the installed location: the system folder.
    EXPECT_NE(DsmLibraryPath("/a/twsource.so").find("/TWAIN_32.dll"), std::string::npos);
}

// ---- Win32 conversions ----

TEST(Win32Conversions, FollowTheirTables) {
    const std::pair<uint32_t, uint32_t> toCc[] = {{0, 0},   {8, 2},   {14, 2},  {13, 10},   {87, 10}, {5, 16},
                                                  {2, 18},  {80, 17}, {19, 22}, {1013, 22}, {39, 22}, {6, 1}};
    for (auto [e, cc] : toCc) EXPECT_EQ(Win32ErrorToConditionCode(e), cc) << e;
    const std::pair<uint32_t, uint32_t> toWin32[] = {{0, 1359},  {1, 1359}, {2, 8},    {6, 50},   {10, 87},
                                                     {11, 124},  {15, 124}, {16, 5},   {17, 80},  {18, 2},
                                                     {19, 145},  {22, 112}, {23, 4304}, {24, 10}, {29, 1112},
                                                     {27, 1359}, {99, 1359}};
    for (auto [cc, e] : toWin32) EXPECT_EQ(ConditionCodeToWin32Error(cc), e) << cc;
    EXPECT_EQ(ReturnCodeToWin32Error(TWRC_SUCCESS, 11), 0u);
    EXPECT_EQ(ReturnCodeToWin32Error(TWRC_FAILURE, TWCC_SEQERROR), 124u);
    EXPECT_EQ(ReturnCodeToWin32Error(TWRC_CANCEL, 0), 1223u);
    EXPECT_EQ(ReturnCodeToWin32Error(TWRC_DATANOTAVAILABLE, 0), 50u);
    EXPECT_EQ(ReturnCodeToWin32Error(TWRC_XFERDONE, 0), 1359u);
    EXPECT_EQ(TransferReturnCodeToWin32Error(TWRC_XFERDONE, 5), 0u);
    EXPECT_EQ(TransferReturnCodeToWin32Error(TWRC_SUCCESS, 0), 1359u);
    EXPECT_EQ(TransferReturnCodeToWin32Error(TWRC_FAILURE, TWCC_LOWMEMORY), 8u);
}

}  // namespace
