// Two applications against one scanner, through the data source manager and
// the whole stack: two application identities in one process, and two
// processes (this program started again in a child role) sharing the state
// root, so that they meet one simulated scanner and one set of named mutexes.
// The source serves one application per scanner at a time: the second is
// refused with TWCC_MAXCONNECTIONS (by twsource's scanner mutex, or by
// scanctl's one-instance mutex when the second names another scanner
// number), never kept waiting, and the first one's pages stay intact. A
// scanner reserved by another program is waited for as the support library
// does (ten unit checks, 500 ms apart) and then refused.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/caps/tests/TwainBytes.h"
#include "simscanner/ImageSource.h"
#include "simscanner/SimScanner.h"

#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";
constexpr int kDpi = 50;
// Bounds on the child processes: a child that runs longer has hung.
constexpr plat::DWORD kChildMs = 60000;
constexpr plat::DWORD kChildIdleMs = 60000;
constexpr uint64_t kReleaseMs = 5000;  // for a dead process's locks to go
// Exit codes of the child roles beside the TWAIN condition codes (below 100).
constexpr int kChildSetupFailed = 101;
constexpr int kChildScanFailed = 102;
constexpr int kChildWaitFailed = 103;

// Names the scanner the source serves in this process (the pre-open vendor
// DAT): scanner id 0, `number` of the same model (1 = the only one).
TW_UINT16 SelectScanner(uint16_t number) {
    TW_IDENTITY loader = twtest::App("Loader").id;
    const std::string idFile = plat::test::MakeTempDir() + "/models.id";
    if (!plat::test::WriteFile(idFile, "0,Model Under Test\n")) return TWRC_FAILURE;
    const tagTW_EXT_SCANNERINFO info{0, 0, 0, number};
    std::vector<char> rec(sizeof info + idFile.size() + 1, 0);
    std::memcpy(rec.data(), &info, sizeof info);
    std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
    return DS_Entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data());
}

// Readies this process for the stack: the test sources, the pipeline
// settings beside the core, message boxes recorded instead of shown.
void PrepareProcess() {
    plat::SetMessageBoxHeadless(true);
    twtest::UseTestSources();
}

// A received page: the sheet number and side the simulated scanner drew on it.
struct Sheet {
    bool found = false;
    uint32_t number = 0;
    bool back = false;
    int pending = -1;  // pending transfers after MSG_ENDXFER
};

// One application of the process: its manager session and its source,
// scanning grey letter pages at 50 dpi by memory transfer.
class Application {
public:
    explicit Application(const char* name) : app_(name) {}
    ~Application() {
        Close();
        if (dsmOpen_) app_.CloseDsm();
    }

    // Opens the manager and the first source; the manager's condition code on refusal.
    TW_UINT16 Open() {
        if (!dsmOpen_) {
            if (app_.OpenDsm() != TWRC_SUCCESS) return TWCC_BUMMER;
            dsmOpen_ = true;
        }
        src_ = TW_IDENTITY{};
        if (app_.Dsm(DAT_IDENTITY, MSG_GETFIRST, &src_) != TWRC_SUCCESS) return TWCC_NODS;
        if (app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_) != TWRC_SUCCESS) return app_.Status();
        opened_ = true;
        // The source tells the application of ready pages through the callback.
        TW_CALLBACK cb{};
        cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&Notice);
        app_.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, &src_);
        return TWCC_SUCCESS;
    }
    void Close() {
        if (!opened_) return;
        TW_PENDINGXFERS p{};
        Call(DAT_PENDINGXFERS, MSG_RESET, &p);
        TW_USERINTERFACE ui{};
        Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_);
        opened_ = false;
    }

    // Sets the window and enables without the settings window.
    bool Start(int sheets) {
        const std::pair<TW_UINT16, std::vector<uint8_t>> caps[] = {
            {ICAP_UNITS, capstest::OneValue(TWTY_UINT16, TWUN_INCHES)},
            {CAP_FEEDERENABLED, capstest::OneValue(TWTY_BOOL, 1)},
            {CAP_DUPLEXENABLED, capstest::OneValue(TWTY_BOOL, 0)},
            {ICAP_PIXELTYPE, capstest::OneValue(TWTY_UINT16, TWPT_GRAY)},
            {ICAP_SUPPORTEDSIZES, capstest::OneValue(TWTY_UINT16, TWSS_USLETTER)},
            {ICAP_XRESOLUTION, capstest::Bytes().u16(TWTY_FIX32).fix(kDpi, 0)},
            {ICAP_YRESOLUTION, capstest::Bytes().u16(TWTY_FIX32).fix(kDpi, 0)},
            {ICAP_XFERMECH, capstest::OneValue(TWTY_UINT16, TWSX_MEMORY)},
            {CAP_XFERCOUNT, capstest::OneValue(TWTY_INT16, static_cast<uint32_t>(sheets))},
        };
        for (const auto& [id, value] : caps) {
            capstest::AppCap cap(id, TWON_ONEVALUE, value);
            if (Call(DAT_CAPABILITY, MSG_SET, &cap.cap) != TWRC_SUCCESS) return false;
        }
        TW_USERINTERFACE ui{};
        return Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS;
    }

    // The next page by memory transfer, then MSG_ENDXFER.
    Sheet Next() {
        Sheet s;
        TW_IMAGEINFO info{};
        TW_SETUPMEMXFER setup{};
        if (Call(DAT_IMAGEINFO, MSG_GET, &info, DG_IMAGE) != TWRC_SUCCESS ||
            Call(DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS)
            return s;
        std::vector<uint8_t> strip(setup.Preferred), rows;
        size_t bytesPerRow = 0;
        for (TW_UINT16 rc = TWRC_SUCCESS; rc == TWRC_SUCCESS;) {
            TW_IMAGEMEMXFER x{};
            x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            x.Memory.Length = static_cast<TW_UINT32>(strip.size());
            x.Memory.TheMem = strip.data();
            rc = Call(DAT_IMAGEMEMXFER, MSG_GET, &x, DG_IMAGE);
            if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return s;
            bytesPerRow = x.BytesPerRow;
            rows.insert(rows.end(), strip.begin(), strip.begin() + x.BytesWritten);
        }
        TW_PENDINGXFERS p{};
        if (Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p) != TWRC_SUCCESS) return s;
        s.pending = static_cast<TW_INT16>(p.Count);
        if (info.BitsPerPixel != 8 || bytesPerRow * info.ImageLength != rows.size()) return s;
        const auto label = simscanner::ReadPageLabel(
            info.ImageWidth, info.ImageLength, kDpi, kDpi,
            [&](uint32_t x, uint32_t y) { return rows[bytesPerRow * y + x] < 128; });
        s.found = label.found;
        s.number = label.sheet;
        s.back = label.back;
        return s;
    }

    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_UINT32 dg = DG_CONTROL) {
        return app_.Dsm(dat, msg, data, &src_, dg);
    }
    TW_UINT16 SourceStatus() {
        TW_STATUS st{};
        Call(DAT_STATUS, MSG_GET, &st);
        return st.ConditionCode;
    }

private:
    static TW_UINT16 Notice(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*) { return TWRC_SUCCESS; }

    twtest::App app_;
    TW_IDENTITY src_{};
    bool dsmOpen_ = false;
    bool opened_ = false;
};

// Scans `sheets` pages and checks that they are the next sheets in order,
// fronts, with the pending count falling to 0; the first sheet's number in
// *first. Empty on success, else what went wrong.
std::string ScanIntact(Application& a, int sheets, uint32_t* first = nullptr) {
    if (!a.Start(sheets)) return "enable refused, condition " + std::to_string(a.SourceStatus());
    uint32_t start = 0;
    for (int i = 0; i < sheets; ++i) {
        const Sheet s = a.Next();
        if (!s.found) return "page " + std::to_string(i) + " not received whole, condition " +
                             std::to_string(a.SourceStatus());
        if (i == 0) start = s.number;
        if (s.number != start + static_cast<uint32_t>(i) || s.back)
            return "page " + std::to_string(i) + " is sheet " + std::to_string(s.number) + (s.back ? " back" : "");
        if (s.pending != (i + 1 < sheets ? -1 : 0)) return "pending " + std::to_string(s.pending);
    }
    if (first) *first = start;
    return {};
}

// Tries to open the source from a second process and, when that works, to
// scan one page. Exit code: 0 opened and scanned, else the manager's
// condition code of the refusal (or one of the kChild codes).
KORVANE_CHILD_ROLE(open_source) {
    PrepareProcess();
    const uint16_t number = args.empty() ? 1 : static_cast<uint16_t>(std::stoi(args[0]));
    if (SelectScanner(number) != TWRC_SUCCESS) return kChildSetupFailed;
    Application second("Second Process");
    const TW_UINT16 cc = second.Open();
    if (cc != TWCC_SUCCESS) return cc;
    return ScanIntact(second, 1).empty() ? 0 : kChildScanFailed;
}

// Opens the source, takes the first page of three, signals the event named
// args[0] and then waits (bounded) to be ended.
KORVANE_CHILD_ROLE(hold_scanner) {
    PrepareProcess();
    if (args.empty() || SelectScanner(1) != TWRC_SUCCESS) return kChildSetupFailed;
    Application holder("Holding Process");
    if (holder.Open() != TWCC_SUCCESS || !holder.Start(3) || !holder.Next().found) return kChildScanFailed;
    plat::UniqueHandle taken(plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, args[0].c_str()));
    if (!taken || !plat::SetEvent(taken.get())) return kChildWaitFailed;
    plat::UniqueHandle never(plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr));
    plat::WaitForSingleObject(never.get(), kChildIdleMs);
    return kChildWaitFailed;
}

// Reserves the simulated scanner (RESERVE UNIT) as another program of the
// machine would, signals the event named args[0], and keeps the reservation
// until the event named args[1] is set (bounded), then releases it.
KORVANE_CHILD_ROLE(reserve_device) {
    if (args.size() < 2) return kChildSetupFailed;
    const auto command = [](uint8_t opcode) {
        const uint8_t cdb[6] = {opcode, 0, 0, 0, 0, 0};
        uint8_t status = 0xFF;
        return SimScannerExecute(0, cdb, sizeof cdb, 0, nullptr, 0, nullptr, nullptr, 0, &status) == 0 && status == 0;
    };
    if (!command(0x16)) return kChildSetupFailed;
    plat::UniqueHandle reserved(plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, args[0].c_str()));
    plat::UniqueHandle release(plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, args[1].c_str()));
    if (!reserved || !release || !plat::SetEvent(reserved.get())) return kChildWaitFailed;
    const bool told = plat::WaitForSingleObject(release.get(), kChildIdleMs) == plat::WAIT_OBJECT_0;
    return command(0x17) && told ? 0 : kChildWaitFailed;
}

// A child process of this program in a role, ended when it outlives its bound.
struct Child {
    explicit Child(const std::string& role, const std::vector<std::string>& args = {}) {
        const std::string cmd = plat::test::ChildCommandLine(role, args);
        started = plat::CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr,
                                      nullptr, &pi) != plat::FALSE;
    }
    ~Child() {
        if (!started) return;
        if (plat::WaitForSingleObject(pi.hProcess, 0) != plat::WAIT_OBJECT_0) {
            plat::TerminateProcess(pi.hProcess, 1);
            plat::WaitForSingleObject(pi.hProcess, kChildMs);
        }
        plat::CloseHandle(pi.hThread);
        plat::CloseHandle(pi.hProcess);
    }
    // The exit code once the child has ended within its bound; -1 when it hangs.
    long Finish() {
        if (!started || plat::WaitForSingleObject(pi.hProcess, kChildMs) != plat::WAIT_OBJECT_0) return -1;
        plat::DWORD code = 0;
        plat::GetExitCodeProcess(pi.hProcess, &code);
        return static_cast<long>(code);
    }
    bool started = false;
    plat::PROCESS_INFORMATION pi{};
};

class TwoApplications : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n";
        PrepareProcess();
        plat::ClearShownMessageBoxes();
        ASSERT_EQ(SelectScanner(1), TWRC_SUCCESS);
        ASSERT_EQ(SimScannerControl(0, "pages generated 100"), 0);
    }
    void TearDown() override { std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str()); }
};

TEST_F(TwoApplications, InOneProcessTheSecondIsRefusedUntilTheFirstCloses) {
    Application first("First Application");
    Application second("Second Application");
    ASSERT_EQ(first.Open(), TWCC_SUCCESS);
    ASSERT_TRUE(first.Start(3));
    const Sheet one = first.Next();
    ASSERT_TRUE(one.found);

    // Mid-batch: refused at once by the scanner mutex, not kept waiting,
    // and no box for it.
    EXPECT_EQ(second.Open(), TWCC_MAXCONNECTIONS);
    // Named as the model's second scanner, the object gets past that mutex;
    // the process's one scanctl, serving the first application, refuses its
    // calls and leaves no code, which the manager reports as TWCC_BUMMER.
    ASSERT_EQ(SelectScanner(2), TWRC_SUCCESS);
    EXPECT_EQ(second.Open(), TWCC_BUMMER);
    ASSERT_EQ(SelectScanner(1), TWRC_SUCCESS);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());

    // The first application's batch goes on whole.
    for (uint32_t i = 1; i < 3; ++i) {
        const Sheet s = first.Next();
        ASSERT_TRUE(s.found) << first.SourceStatus();
        EXPECT_EQ(s.number, one.number + i);
        EXPECT_EQ(s.pending, i < 2 ? -1 : 0);
    }
    // Open but idle: still refused. Closed: the second opens and scans on.
    EXPECT_EQ(second.Open(), TWCC_MAXCONNECTIONS);
    first.Close();
    ASSERT_EQ(second.Open(), TWCC_SUCCESS);
    uint32_t next = 0;
    EXPECT_EQ(ScanIntact(second, 2, &next), "");
    EXPECT_EQ(next, one.number + 3);
    // And the first is refused while the second holds the scanner.
    EXPECT_EQ(first.Open(), TWCC_MAXCONNECTIONS);
}

TEST_F(TwoApplications, ASecondProcessIsRefusedWhileTheFirstScans) {
    Application first("First Process");
    ASSERT_EQ(first.Open(), TWCC_SUCCESS);
    ASSERT_TRUE(first.Start(3));
    const Sheet one = first.Next();
    ASSERT_TRUE(one.found);

    // The same scanner (twsource's scanner mutex), and the same model's
    // second scanner (scanctl's one instance per machine).
    for (const char* number : {"1", "2"}) {
        SCOPED_TRACE(number);
        Child second("open_source", {number});
        ASSERT_TRUE(second.started);
        EXPECT_EQ(second.Finish(), TWCC_MAXCONNECTIONS);
    }
    for (uint32_t i = 1; i < 3; ++i) {
        const Sheet s = first.Next();
        ASSERT_TRUE(s.found) << first.SourceStatus();
        EXPECT_EQ(s.number, one.number + i);
    }
    first.Close();

    Child after("open_source", {"1"});
    EXPECT_EQ(after.Finish(), 0);
}

TEST_F(TwoApplications, AProcessThatDiesHoldingTheScannerLeavesItFree) {
    const std::string taken = "Global\\TwoApplicationsPageTaken";
    plat::UniqueHandle event(plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, taken.c_str()));
    ASSERT_TRUE(event);
    Child holder("hold_scanner", {taken});
    ASSERT_TRUE(holder.started);
    const plat::HANDLE either[] = {event.get(), holder.pi.hProcess};
    ASSERT_EQ(plat::WaitForMultipleObjects(2, either, plat::FALSE, kChildMs), plat::WAIT_OBJECT_0) << holder.Finish();

    Application here("Application After");
    EXPECT_EQ(here.Open(), TWCC_MAXCONNECTIONS);
    // Killed mid-batch, with the scanner open and two pages still pending.
    ASSERT_TRUE(plat::TerminateProcess(holder.pi.hProcess, 9));
    ASSERT_EQ(holder.Finish(), 9);

    // The dead process's locks go with it; the system may take a moment to
    // let go of its files, so the open is retried within a bound.
    TW_UINT16 cc = here.Open();
    const uint64_t until = plat::GetTickCount64() + kReleaseMs;
    while (cc == TWCC_MAXCONNECTIONS && plat::GetTickCount64() < until) {
        plat::Sleep(5);
        cc = here.Open();
    }
    ASSERT_EQ(cc, TWCC_SUCCESS);
    EXPECT_EQ(ScanIntact(here, 2), "");
}

TEST_F(TwoApplications, AScannerReservedByAnotherProgramRefusesTheOpen) {
    plat::UniqueHandle reserved(plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "Global\\TwoAppsReserved"));
    plat::UniqueHandle release(plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "Global\\TwoAppsRelease"));
    Child other("reserve_device", {"Global\\TwoAppsReserved", "Global\\TwoAppsRelease"});
    ASSERT_TRUE(other.started);
    const plat::HANDLE either[] = {reserved.get(), other.pi.hProcess};
    ASSERT_EQ(plat::WaitForMultipleObjects(2, either, plat::FALSE, kChildMs), plat::WAIT_OBJECT_0) << other.Finish();

    // The support library tries TEST UNIT READY ten times, 500 ms apart,
    // then gives up: no device, TWCC_BUMMER and the communication message.
    Application app("Application");
    EXPECT_EQ(app.Open(), TWCC_BUMMER);
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Communication failed.\nMake sure that the power is on, the cable is firmly "
                                 "connected, and the scanner is not used by another application.\n"),
              std::string::npos)
        << boxes[0].text;

    // Released, the scanner serves the application.
    ASSERT_TRUE(plat::SetEvent(release.get()));
    EXPECT_EQ(other.Finish(), 0);
    ASSERT_EQ(app.Open(), TWCC_SUCCESS);
    EXPECT_EQ(ScanIntact(app, 2), "");
}

}  // namespace
