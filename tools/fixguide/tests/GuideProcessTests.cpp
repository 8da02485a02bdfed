// The guide across the real processes: the fixguide program on its own, and
// scans from twainapp (the data source, scanctl and the simulated scanner)
// whose jam, open cover and double feed reach the guide through the event
// relay program, are logged by it, and raise the fixguide program's popup;
// with the guide's window in the test, they open its error page with the
// device's texts while the page counter follows the job's pages.
#include "GuideTestSupport.h"

#include "tools/fixguide/ErrorPage.h"
#include "tools/fixguide/PageCounter.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace fixguide::test {
namespace {

// The scans find the source in the tree's driver folder, where the access
// library's tests make copies of the data source for a while.
[[maybe_unused]] const bool kDriverFolderHeld = plat::test::HoldSharedFolder(plat::test::TreeFile("twain_32/Kvrscan32"));

constexpr int kBoundMs = 90000;

// A program of the tree started with arguments; killed at the end if it still runs.
struct Program {
    plat::PROCESS_INFORMATION pi{};
    bool started = false;
    Program(const std::string& treeFile, const std::vector<std::string>& args) {
        plat::STARTUPINFO si{};
        si.cb = sizeof si;
        std::vector<std::string> all = {plat::test::TreeFile(treeFile)};
        all.insert(all.end(), args.begin(), args.end());
        started = plat::CreateProcess(all[0].c_str(), plat::BuildCommandLine(all).c_str(), nullptr, nullptr,
                                      plat::FALSE, 0, nullptr, nullptr, &si, &pi) == plat::TRUE;
    }
    int Wait(DWORD ms) {
        if (plat::WaitForSingleObject(pi.hProcess, ms) != plat::WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        plat::GetExitCodeProcess(pi.hProcess, &code);
        return static_cast<int>(code);
    }
    ~Program() {
        if (!started) return;
        if (Wait(0) < 0) {
            plat::TerminateProcess(pi.hProcess, 9);
            Wait(5000);
        }
        plat::CloseHandle(pi.hThread);
        plat::CloseHandle(pi.hProcess);
    }
};

plat::HWND WaitForWindow(const char* className, const char* title, int ms = 20000) {
    plat::HWND found = nullptr;
    WaitUntil([&] { return (found = plat::FindWindow(className, title)) != nullptr; }, ms);
    return found;
}

TEST(GuideProgram, RunsOnceRisesOnAnErrorAndEndsOnRequest) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Program guide("twain_32/Kvrscan32/FXL/fixguide", {});
    ASSERT_TRUE(guide.started);
    const plat::HWND window = WaitForWindow(errorguide::kGuideWindowClass, "Fixalon");
    ASSERT_NE(window, nullptr);
    // A second copy says so and ends; the first stays.
    Program second("twain_32/Kvrscan32/FXL/fixguide", {});
    EXPECT_EQ(second.Wait(20000), 0);
    EXPECT_NE(plat::test::ReadFile(plat::JoinPath(plat::StateFolder("eventlog"), "ui.log")).find("Already Running."),
              std::string::npos);
    EXPECT_EQ(plat::FindWindow(errorguide::kGuideWindowClass, nullptr), window);
    // An error record raises the popup from the screen's edge.
    const std::vector<uint8_t> jam = ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x00);
    ASSERT_TRUE(plat::SendCopyDataTimeout(window, nullptr, plat::COPYDATASTRUCT{0x44444444, 288, jam.data()}, 5000, nullptr));
    plat::RECT r{};
    EXPECT_TRUE(WaitUntil([&] { return plat::GetWindowRect(window, &r) && r.bottom - r.top >= kDialogHeight; }, 20000));
    // Message 0x401 from any process ends it without a question.
    ASSERT_TRUE(plat::SendMessageTimeout(window, kForceCloseMessage, 0, 0, 5000, nullptr));
    EXPECT_EQ(guide.Wait(20000), 0);
    EXPECT_EQ(plat::FindWindow(errorguide::kGuideWindowClass, nullptr), nullptr);
}

// Raises conditions of the simulated scanner for the next run.
void Control(const std::string& commands) {
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "control.ini"),
                                      "[Device0]\nCommands=" + commands + "\n"));
}

// Runs twainapp of the tree while the guide's window handles what reaches it;
// watch runs between its looks at the process. The exit code, -1 when it did
// not end within the bound.
int ScanWhileTheGuideRuns(const std::vector<std::string>& args, const std::function<void()>& watch) {
    const std::string dir = plat::test::MakeTempDir("run");
    std::vector<std::string> all = {plat::test::TreeFile("twainapp")};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string out = dir + "/out", err = dir + "/err";
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // As from a terminal without a display: the source's windows (the
    // double-feed question among them) are answered there, not shown to nobody.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        if (v.rfind("QT_QPA_PLATFORM=", 0) == 0 || v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0)
            continue;
        env.push_back(*e);
    }
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return -1;
    int status = 0;
    pid_t done = 0;
    const uint64_t until = plat::GetTickCount64() + kBoundMs;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && plat::GetTickCount64() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        watch();
        plat::Sleep(2);
    }
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The event lines of the hardware-error log: "name,codes".
std::vector<std::string> LoggedErrors() {
    const std::string log = plat::test::ReadFile(
        plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), "Korvane/Kvrtwain/Dump/rztErlog.log"));
    std::vector<std::string> lines;
    for (size_t at = 9; at + 120 <= log.size(); at += 120)
        if (log.compare(at, 15, "00000000000000=") != 0) lines.push_back(log.substr(at + 15, 29));
    return lines;
}

// The same faults with every part a process of its own: twainapp, the
// relay and the fixguide program, whose popup rises for each (its window's
// place on the screen) and whose More Info answers for the device's page
// (its message-box log).
TEST(GuideProgram, ScanErrorsReachTheProgramThroughTheRelay) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Program relay("twain_32/Kvrscan32/FXL/eventrelay", {"/NINFO=15"});
    ASSERT_TRUE(relay.started);
    ASSERT_NE(WaitForWindow(errorguide::kRelayWindowClass, "LaunchXqp"), nullptr);
    const std::vector<std::string> neutral = {"--quiet", "--pixel", "gray", "--dpi", "100", "--paper", "a4",
                                              "--set", "ICAP_AUTOMATICBORDERDETECTION=0", "--set", "ICAP_AUTOMATICROTATE=0"};
    struct Case {
        const char* name;
        const char* commands;
        std::vector<std::string> options;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"jam", "reset;at 3 jam", {}, {"SIMSCAN DX100       ,83800100"}},
        {"open cover", "reset;at 3 cover", {}, {"SIMSCAN DX100       ,83800200"}},
        {"double feed", "reset;doublefeedat 3", {"--set", "CAP_EXT_DOUBLEFEEDCONTROL=2"},
         {"SIMSCAN DX100       ,83800755", "SIMSCAN DX100       ,83800700"}},
    };
    const std::string uiLog = plat::JoinPath(plat::StateFolder("eventlog"), "ui.log");
    size_t logged = LoggedErrors().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh guide for each fault, down in the tray corner.
        Program guide("twain_32/Kvrscan32/FXL/fixguide", {});
        ASSERT_TRUE(guide.started);
        // Found anew at each use: under load the program may still be making
        // its window when it is first seen.
        const auto window = [] { return plat::FindWindow(errorguide::kGuideWindowClass, "Fixalon"); };
        ASSERT_NE(WaitForWindow(errorguide::kGuideWindowClass, "Fixalon"), nullptr);
        plat::RECT r{};
        ASSERT_TRUE(WaitUntil([&] { return plat::GetWindowRect(window(), &r) != plat::FALSE; }, 20000));
        EXPECT_LT(r.bottom - r.top, kDialogHeight);
        Control(c.commands);
        std::vector<std::string> args = {"scan", "Korvane", "--out", plat::test::MakeTempDir("pages"), "--count", "5"};
        args.insert(args.end(), neutral.begin(), neutral.end());
        args.insert(args.end(), c.options.begin(), c.options.end());
        int risen = 0;
        const int code = ScanWhileTheGuideRuns(args, [&] {
            if (plat::GetWindowRect(window(), &r)) risen = std::max(risen, static_cast<int>(r.bottom - r.top));
        });
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(WaitUntil([&] {
            if (plat::GetWindowRect(window(), &r)) risen = std::max(risen, static_cast<int>(r.bottom - r.top));
            return risen >= kDialogHeight;
        }, 20000)) << risen;
        // The relay logged the device's errors.
        ASSERT_TRUE(WaitUntil([&] { return LoggedErrors().size() >= logged + c.logged.size(); }, 10000));
        const std::vector<std::string> lines = LoggedErrors();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(logged), lines.end()), c.logged);
        logged = lines.size();
        // More Info on the device's page: the tree carries no help files.
        const size_t before = plat::test::ReadFile(uiLog).size();
        ASSERT_TRUE(plat::SendMessageTimeout(window(), plat::WM_COMMAND, kCmdMoreInfo, 0, 5000, nullptr));
        EXPECT_TRUE(WaitUntil([&] {
            return plat::test::ReadFile(uiLog).find("Help file not installed.", before) != std::string::npos;
        }, 10000));
        ASSERT_TRUE(plat::SendMessageTimeout(window(), kForceCloseMessage, 0, 0, 5000, nullptr));
        EXPECT_EQ(guide.Wait(20000), 0);
    }
    ASSERT_TRUE(plat::SendMessageTimeout(plat::FindWindow(nullptr, "LaunchXqp"), plat::WM_CLOSE, 0, 0, 5000, nullptr));
    EXPECT_EQ(relay.Wait(20000), 0);
}

class ScanErrors : public GuideWindow {};

TEST_F(ScanErrors, ReachTheGuideThroughTheRelay) {
    Program relay("twain_32/Kvrscan32/FXL/eventrelay", {"/NINFO=15"});
    ASSERT_TRUE(relay.started);
    const plat::HWND relayWindow = WaitForWindow(errorguide::kRelayWindowClass, "LaunchXqp");
    ASSERT_NE(relayWindow, nullptr);
    // The popup's own paces: it stays up for the installed 10 seconds.
    Timing() = PopupTiming{};
    CfixguideDlg& g = Open();
    // A subscriber of the relay sees every job-state form (mask 15) as it passes.
    std::mutex lock;
    std::vector<std::pair<int32_t, int32_t>> forms;
    const plat::HWND subscriber = plat::CreateCopyDataWindow(
        "Subscriber", "sub", [&](plat::HWND, const plat::COPYDATASTRUCT& d) -> plat::LRESULT {
            const std::lock_guard<std::mutex> hold(lock);
            forms.emplace_back(static_cast<int32_t>(errorguide::RecordU32(d.lpData, d.cbData, 20)),
                               static_cast<int32_t>(errorguide::RecordU32(d.lpData, d.cbData, 24)));
            return 0;
        });
    ASSERT_NE(subscriber, nullptr);
    errorguide::RztRegistration registration{};
    registration.identify = static_cast<int32_t>(errorguide::kRegistrationTag);
    registration.registeredWindow = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(subscriber));
    plat::LRESULT registered = 0;
    ASSERT_TRUE(plat::SendCopyDataTimeout(relayWindow, nullptr,
                                          plat::COPYDATASTRUCT{0, sizeof registration, &registration}, 5000, &registered));
    EXPECT_EQ(registered, 1);
    const std::vector<std::string> neutral = {"--quiet", "--pixel", "gray", "--dpi", "100", "--paper", "a4",
                                              "--set", "ICAP_AUTOMATICBORDERDETECTION=0", "--set", "ICAP_AUTOMATICROTATE=0"};
    struct Case {
        const char* name;
        const char* commands;
        std::vector<std::string> options;
        const char* message;
        const char* code;
        std::vector<std::string> logged;  // the new lines of the hardware-error log
        int pages;
    };
    const Case cases[] = {
        {"jam", "reset;at 3 jam", {}, "Paper jam. Open the feeder and take the jammed sheet out.", "[038001 , 0]",
         {"SIMSCAN DX100       ,83800100"}, 2},
        {"open cover", "reset;at 3 cover", {}, "The feeder cover is open. Close the cover and scan again.",
         "[038002 , 0]", {"SIMSCAN DX100       ,83800200"}, 2},
        {"double feed", "reset;doublefeedat 3", {"--set", "CAP_EXT_DOUBLEFEEDCONTROL=2"},
         "Double feed. Check the sheets and scan them again.", "[038007 , 0]",
         {"SIMSCAN DX100       ,83800755", "SIMSCAN DX100       ,83800700"}, 2},
    };
    int total = 0;
    size_t logged = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Control(c.commands);
        std::vector<std::string> args = {"scan", "Korvane", "--out", plat::test::MakeTempDir("pages"), "--count", "5"};
        args.insert(args.end(), neutral.begin(), neutral.end());
        args.insert(args.end(), c.options.begin(), c.options.end());
        {
            const std::lock_guard<std::mutex> hold(lock);
            forms.clear();
        }
        const int code = ScanWhileTheGuideRuns(args, [] {});
        EXPECT_EQ(code, 1);  // the scan stopped at the fault
        // The relay forwards at once; the last records may still be on their way.
        ASSERT_TRUE(WaitUntil([&] { return g.ErrorPage()->CodeText().toStdString() == c.code; }, 10000))
            << g.ErrorPage()->CodeText().toStdString();
        CRztErrorDlg* page = g.ErrorPage();
        EXPECT_EQ(page->MessageText().toStdString(), c.message);
        EXPECT_EQ(page->ScannerName().toStdString(), "SIMSCAN DX100");
        EXPECT_EQ(page->StatusText().toStdString(), "The following information was transmitted by the scanner.");
        EXPECT_EQ(page->IconId(), 129);
        // The popup is up for it, its whole height out of the screen's edge.
        plat::RECT r{};
        EXPECT_TRUE(WaitUntil([&] {
            return g.CurrentStatus()->Kind() == kKeepPos && plat::GetWindowRect(g.Window(), &r) &&
                   r.bottom - r.top == 5 * g.StepCount();
        }, 10000));
        // The counter followed the job: 1, then 2 pages, and the total over the jobs.
        WaitUntil([&] { return !g.CounterPending(); }, 10000);  // the job's end arrived
        // The relay passes the end to the subscriber before the guide, but a
        // forward that timed out on a loaded machine is still handled later.
        WaitUntil([&] {
            const std::lock_guard<std::mutex> hold(lock);
            return !forms.empty() && forms.back().first == errorguide::kStatusJobEnd;
        }, 10000);
        total += c.pages;
        char pages[16], all[16];
        std::snprintf(pages, sizeof pages, "%08d", c.pages);
        std::snprintf(all, sizeof all, "%08d", total);
        EXPECT_EQ(g.CounterPage()->JobPages().toStdString(), pages);
        EXPECT_EQ(g.CounterPage()->TotalPages().toStdString(), all);
        {
            // The job as it passed: its start, the count as the pages came (the
            // double-feed check repeats it), its end.
            const std::lock_guard<std::mutex> hold(lock);
            ASSERT_GE(forms.size(), 2u);
            EXPECT_EQ(forms.front(), std::make_pair(1, 0));
            EXPECT_EQ(forms.back(), std::make_pair(4, 0));
            std::vector<int32_t> counts;
            for (const auto& [kind, value] : forms)
                if (kind == errorguide::kStatusPageCount) counts.push_back(value);
            EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << testing::PrintToString(counts);
            EXPECT_NE(std::find(counts.begin(), counts.end(), 1), counts.end()) << testing::PrintToString(counts);
            EXPECT_EQ(counts.empty() ? -1 : counts.back(), c.pages) << testing::PrintToString(counts);
        }
        // The relay logged the device's errors.
        const std::vector<std::string> lines = LoggedErrors();
        ASSERT_GE(lines.size(), logged + c.logged.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(logged), lines.end()), c.logged);
        logged = lines.size();
        // More Info: the tree carries no help files, and says so.
        plat::ClearShownMessageBoxes();
        g.OnCommand(kCmdMoreInfo);
        ASSERT_TRUE(WaitUntil([] { return !plat::ShownMessageBoxes().empty(); }));
        EXPECT_EQ(plat::ShownMessageBoxes().back().text, "Help file not installed.");
    }
    ASSERT_TRUE(plat::SendMessageTimeout(plat::FindWindow(nullptr, "LaunchXqp"), plat::WM_CLOSE, 0, 0, 5000, nullptr));
    EXPECT_EQ(relay.Wait(20000), 0);
    plat::DestroyWindow(subscriber);
}

}  // namespace
}  // namespace fixguide::test
