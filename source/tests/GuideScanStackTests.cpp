// The error-recovery guide during a scan from the source's settings window:
// the event relay and the guide run as the tree's programs, twainapp's scan
// with --ui runs here on the stack of the scanctl test tree (the manager, the
// source and its window, scanctl and the simulated scanner), and the test
// presses the window's buttons and answers its boxes as a user would. A jam,
// an open cover and a double feed each raise the guide's popup with its
// error page; its More Info answers for the error; the user clears the
// fault and the batch is scanned to its end; the relay passes the job's
// pages on. Under Xvfb the guide's popup and its boxes are photographed.
#include "companions/feedalert/tests/FeedAlertAnswer.h"
#include "tools/errorguide/ErrorGuideRecord.h"
#include "tools/fixguide/GuideWindow.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/twain/app/TwainApp.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"
#include "simscanner/SimScanner.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";
constexpr int kBoundMs = 20000;
// The ui log's line of the guide's More Info without help files.
constexpr char kHelpBoxLine[] = "caption=\"Fixalon\" text=\"Help file not installed.\"";

// A program of the build's tree started with arguments; killed at the end if
// it still runs.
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
    int Wait(plat::DWORD ms) {
        if (plat::WaitForSingleObject(pi.hProcess, ms) != plat::WAIT_OBJECT_0) return -1;
        plat::DWORD code = 0;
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

bool WaitUntil(const std::function<bool()>& done, int ms = kBoundMs) {
    const uint64_t until = plat::GetTickCount64() + static_cast<uint64_t>(ms);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done()) return true;
        if (plat::GetTickCount64() > until) return false;
        plat::Sleep(2);
    }
}

// The visible button of that name in any window of this process.
QAbstractButton* Button(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto* b = w->findChild<QAbstractButton*>(QLatin1String(name)); b && b->isVisible()) return b;
    }
    return nullptr;
}

int Pages(const std::string& folder) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string f = e.path().filename().string();
        n += f.rfind("page_", 0) == 0 && f.size() > 4 && f.substr(f.size() - 4) == ".bmp";
    }
    return n;
}

std::string UiLog() { return plat::test::ReadFile(plat::JoinPath(plat::StateFolder("eventlog"), "ui.log")); }

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The guide's popup as the window layer places it; its full height once risen.
bool GuideRisen(plat::HWND guide, plat::RECT* r) {
    return plat::GetWindowRect(guide, r) && r->bottom - r->top >= fixguide::kDialogHeight;
}

// The event lines of the relay's hardware-error log: "name,codes".
std::vector<std::string> LoggedErrors() {
    const std::string log = plat::test::ReadFile(
        plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), "Korvane/Kvrtwain/Dump/rztErlog.log"));
    std::vector<std::string> lines;
    for (size_t at = 9; at + 120 <= log.size(); at += 120)
        if (log.compare(at, 15, "00000000000000=") != 0) lines.push_back(log.substr(at + 15, 29));
    return lines;
}

// The strongly red pixels of a picture: the error page's icon is the only
// red the guide's popup shows; its counter page has none.
int RedPixels(const std::string& png) {
    const QImage image(QString::fromStdString(png));
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 160 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}

class GuideScan : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "twsource_guide_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
        // On a display the Qt programs started here (the relay, the guide, the
        // multifeed check) keep what the system's accessibility bus client
        // allocates, which the sanitizer build would report at their end and
        // take for their failure: their leaks are checked in the run without
        // a display.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            const char* asan = std::getenv("ASAN_OPTIONS");
            ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        }
        // The source's boxes show over its window and the test answers them.
        plat::SetMessageBoxHeadless(false);
        plat::SetMessageBoxShowOffscreen(true);
        plat::ClearShownMessageBoxes();
        twtest::UseTestSources();
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\nSCAN-COLOR-DEVICE|ALL\n";
    }
    void TearDown() override {
        plat::SetMessageBoxShowOffscreen(false);
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
        SimScannerControl(0, "reset");
    }
};

// What the drive of one run saw.
struct RunSeen {
    std::vector<std::string> sourceBoxes;  // the source's boxes, as the user read them
    bool guideRose = false;                // the guide's popup rose during the run
    size_t helpBoxes = 0;                  // the guide's More Info answers logged meanwhile
    size_t loggedAtBox = 0;                // the relay's logged errors when the source's first box showed
    int errorIconPixels = -1;              // red pixels of the popup's shot (-1: no shot taken)
};

// Runs twainapp's scan with the window: Scan is pressed once the window is
// up (and `commands` are given to the scanner then, as it is open). When the
// guide has risen (`guided`; with the source's box up when `boxed`), it is photographed as `shot`, its More Info is
// pressed and answered, and its caption's close button sinks it; each box
// of the source waits for that, then takes Retry where it offers it, else
// its first button; the multifeed check is answered with OK. Close ends the
// run once the pages are in and the guide has been seen to.
int ScanFromTheWindow(const std::vector<std::string>& args, const char* commands, bool guided, bool boxed, int pages,
                      const std::string& out, const std::string& shot, RunSeen& seen) {
    struct Drive {
        RunSeen seen;
        bool scanning = false, ended = false;
        int guide = 0;  // 0 not risen yet, 1 More Info asked, 2 seen to
        uint64_t started = 0, helpAsked = 0;
        size_t helpBefore = 0;
        QMessageBox* lastBox = nullptr;
        uint64_t boxSince = 0;
    };
    auto d = std::make_shared<Drive>();
    if (!guided) d->guide = 2;
    auto drive = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = drive;
    *drive = [d, self, commands, boxed, pages, out, shot] {
        const auto again = self.lock();
        if (d->ended || !again) return;
        const uint64_t now = plat::GetTickCount64();
        const plat::HWND guide = plat::FindWindow(errorguide::kGuideWindowClass, nullptr);
        if (!d->scanning) {
            if (QAbstractButton* scan = Button("ScanButton")) {
                if (commands) SimScannerControl(0, commands);
                d->scanning = true;
                d->started = now;
                scan->click();
            }
            return QTimer::singleShot(2, *again);
        }
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        plat::RECT r{};
        // The device's error reaches the guide before the source's box shows
        // it; where the source asks nothing (the multifeed check asks in a
        // program of its own) the guide's rise is enough.
        if (d->guide == 0 && (box || !boxed) && guide && GuideRisen(guide, &r)) {
            d->seen.guideRose = true;
            if (plat::test::TakeScreenShot(r.left, r.top, r.right - r.left, r.bottom - r.top, shot + "_error"))
                d->seen.errorIconPixels =
                    RedPixels(std::string(std::getenv("KORVANE_SCREENSHOT_DIR")) + "/" + shot + "_error.png");
            // More Info, as the popup's button posts it.
            d->helpBefore = Count(UiLog(), kHelpBoxLine);
            plat::PostMessage(guide, plat::WM_COMMAND, fixguide::kCmdMoreInfo, 0);
            d->guide = 1;
            d->helpAsked = now;
        } else if (d->guide == 1) {
            // On a display the guide's box is up until pressed; elsewhere it is answered and logged.
            if (const plat::HWND help = plat::FindWindow(plat::kMessageBoxClass, "Fixalon")) {
                plat::Sleep(100);  // its first paint in the other process
                plat::test::TakeScreenShot(0, 0, 0, 0, shot + "_help");
                plat::PostCommand(help, static_cast<plat::WORD>(plat::IDOK));
            }
            const size_t logged = Count(UiLog(), kHelpBoxLine);
            if (logged > d->helpBefore || now - d->helpAsked > kBoundMs) {
                d->seen.helpBoxes += logged - d->helpBefore;
                // The user closes the popup with its caption's button.
                plat::PostMessage(guide, plat::WM_COMMAND, fixguide::kCmdClose, 0);
                d->guide = 2;
            }
        }
        if (box && box != d->lastBox) {
            if (d->seen.sourceBoxes.empty()) d->seen.loggedAtBox = LoggedErrors().size();
            d->seen.sourceBoxes.push_back(box->text().toStdString());
            d->lastBox = box;
            d->boxSince = now;
        }
        const bool guideSeenTo = d->guide == 2 || now - d->started > kBoundMs;
        if (box && (guideSeenTo || now - d->boxSince > kBoundMs)) {
            QAbstractButton* answer = box->buttons().front();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "Retry") answer = b;
            answer->click();
            d->lastBox = nullptr;
        } else if (!box && guideSeenTo && Pages(out) >= pages) {
            if (QAbstractButton* close = Button("CloseButton"); close && close->isEnabled()) {
                d->ended = true;
                return close->click();
            }
        }
        QTimer::singleShot(2, *again);
    };
    QTimer::singleShot(0, *drive);
    // The multifeed check the scanner's driver opens in a program of its own
    // is answered with OK (go on), as the user would.
    feedalerttest::FeedAlertAnswerer user(feedalerttest::kPressOk);
    std::ostringstream o, e;
    const int code = twainapp::RunTwainApp(args, o, e);
    d->ended = true;
    seen = d->seen;
    if (code != 0) std::fprintf(stderr, "%s", e.str().c_str());
    return code;
}

// The guide's popup, once it has sunk back (or no longer shows a page), so
// that the next fault raises it anew.
bool GuideDown(plat::HWND guide) {
    plat::RECT r{};
    return !plat::GetWindowRect(guide, &r) || r.bottom - r.top < fixguide::kDialogHeight;
}

TEST_F(GuideScan, FaultsInTheWindowsScanRaiseTheGuideAndTheBatchGoesOn) {
    Program relay("twain_32/Kvrscan32/FXL/eventrelay", {"/NINFO=15"});
    ASSERT_TRUE(relay.started);
    plat::HWND relayWindow = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (relayWindow = plat::FindWindow(errorguide::kRelayWindowClass, nullptr)) != nullptr; }));
    Program guideProgram("twain_32/Kvrscan32/FXL/fixguide", {});
    ASSERT_TRUE(guideProgram.started);
    plat::HWND guide = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (guide = plat::FindWindow(errorguide::kGuideWindowClass, fixguide::kAppTitle)) != nullptr; }));
    // The popup stays up for 5 seconds after each error (the tray menu's choice).
    ASSERT_TRUE(plat::PostMessage(guide, plat::WM_COMMAND, fixguide::kCmd5Seconds, 0));

    // A subscriber of the relay sees the records the guide gets.
    std::mutex lock;
    std::vector<std::pair<int32_t, int32_t>> forms;  // job-state forms: kind, value
    const plat::HWND subscriber = plat::CreateCopyDataWindow(
        "Subscriber", "sub", [&](plat::HWND, const plat::COPYDATASTRUCT& d) -> plat::LRESULT {
            const std::lock_guard<std::mutex> hold(lock);
            if (d.cbData == errorguide::kStatusFormSize)
                forms.emplace_back(static_cast<int32_t>(errorguide::RecordU32(d.lpData, d.cbData, 20)),
                                   static_cast<int32_t>(errorguide::RecordU32(d.lpData, d.cbData, 24)));
            return 0;
        });
    ASSERT_NE(subscriber, nullptr);
    errorguide::RztRegistration registration{};
    registration.identify = static_cast<int32_t>(errorguide::kRegistrationTag);
    registration.registeredWindow = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(subscriber));
    ASSERT_TRUE(plat::SendCopyDataTimeout(relayWindow, nullptr,
                                          plat::COPYDATASTRUCT{0, sizeof registration, &registration}, 5000, nullptr));

    const std::vector<std::string> neutral = {"--quiet", "--pixel", "gray", "--dpi", "100", "--paper", "a4",
                                              "--set", "ICAP_AUTOMATICBORDERDETECTION=0", "--set",
                                              "ICAP_AUTOMATICROTATE=0"};
    struct Case {
        const char* name;
        const char* commands;
        std::vector<std::string> options;
        const char* boxWord;  // a word of the source's box; none: the multifeed check asks
        uint8_t asc, ascq;    // of the device's error that reached the relay
    };
    const Case cases[] = {
        {"jam", "at 3 jam", {}, "jam", 0x80, 0x01},
        {"doublefeed", "doublefeedat 3", {"--set", "CAP_EXT_DOUBLEFEEDCONTROL=2"}, nullptr, 0x80, 0x07},
        {"cover", "at 3 cover", {}, "ADF is open", 0x80, 0x02},
    };
    constexpr int kBatch = 5;
    size_t logged = LoggedErrors().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WaitUntil([&] { return GuideDown(guide); }, 30000));
        {
            const std::lock_guard<std::mutex> hold(lock);
            forms.clear();
        }
        // The batch from the window; the fault at its third sheet.
        const std::string out = plat::test::MakeTempDir("pages");
        std::vector<std::string> args = {"scan", "Korvane", "--ui", "--out", out, "--count", std::to_string(kBatch)};
        args.insert(args.end(), neutral.begin(), neutral.end());
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunSeen seen;
        const int code = ScanFromTheWindow(args, c.commands, true, c.boxWord != nullptr, kBatch, out, std::string("guide_scan_") + c.name, seen);
        if (c.boxWord) {
            ASSERT_EQ(seen.sourceBoxes.size(), 1u) << code;
            EXPECT_NE(seen.sourceBoxes.front().find(c.boxWord), std::string::npos) << seen.sourceBoxes.front();
            // The relay had the device's error, and passed it to the guide, before the box showed.
            EXPECT_GT(seen.loggedAtBox, logged);
        } else {
            EXPECT_EQ(seen.sourceBoxes.size(), 0u) << testing::PrintToString(seen.sourceBoxes);
        }
        EXPECT_TRUE(seen.guideRose);
        // On a display: the popup showed the error page, which no page count
        // of the job had covered.
        if (seen.errorIconPixels >= 0) {
            EXPECT_GT(seen.errorIconPixels, 40);
        }
        EXPECT_EQ(seen.helpBoxes, 1u);
        int scanned = Pages(out);
        size_t runs = 1;
        // The user has cleared the fault: the rest of the batch from the window.
        if (scanned < kBatch) {
            EXPECT_EQ(code, twainapp::kExitFailed);
            SimScannerControl(0, "reset");
            const std::string rest = plat::test::MakeTempDir("rest");
            std::vector<std::string> again = {"scan", "Korvane", "--ui", "--out", rest, "--count",
                                              std::to_string(kBatch - scanned)};
            again.insert(again.end(), neutral.begin(), neutral.end());
            RunSeen after;
            EXPECT_EQ(ScanFromTheWindow(again, nullptr, false, false, kBatch - scanned, rest, "", after), 0);
            EXPECT_TRUE(after.sourceBoxes.empty());
            scanned += Pages(rest);
            ++runs;
        } else {
            EXPECT_EQ(code, 0);
        }
        EXPECT_EQ(scanned, kBatch);
        // The device's error reached the guide's window with its codes.
        // The end of every job of the batch (the second run's job too) can
        // trail the scan by seconds on a loaded machine.
        WaitUntil([&] {
            const std::lock_guard<std::mutex> hold(lock);
            return !forms.empty() && forms.back().first == errorguide::kStatusJobEnd &&
                   static_cast<size_t>(std::count_if(forms.begin(), forms.end(), [](const auto& f) {
                       return f.first == errorguide::kStatusJobEnd;
                   })) >= runs;
        });
        // The relay logged the device's error: its class, asc and ascq.
        const std::vector<std::string> lines = LoggedErrors();
        char codes[8];
        std::snprintf(codes, sizeof codes, "%02X%02X", c.asc, c.ascq);
        bool device = false;
        for (size_t i = logged; i < lines.size(); ++i) device = device || lines[i].find(codes, 21) == 23;
        EXPECT_TRUE(device) << testing::PrintToString(lines);
        logged = lines.size();
        const std::lock_guard<std::mutex> hold(lock);
        // The page counts as they passed to the guide: each job from its
        // start to its end, the counts rising, the batch whole over the jobs.
        int total = 0, last = 0;
        for (const auto& [kind, value] : forms) {
            if (kind == errorguide::kStatusPageCount) {
                EXPECT_GE(value, last);
                last = value;
            } else if (kind == errorguide::kStatusJobEnd) {
                total += last;
                last = 0;
            } else if (kind == errorguide::kStatusJobStart) {
                last = 0;
            }
        }
        EXPECT_EQ(total, kBatch) << testing::PrintToString(forms);
    }
    // The popup's counter page after the last batch, for a person to look at.
    plat::RECT r{};
    if (WaitUntil([&] { return GuideRisen(guide, &r); }, 3000))
        plat::test::TakeScreenShot(r.left, r.top, r.right - r.left, r.bottom - r.top, "guide_scan_counter");
    ASSERT_TRUE(plat::SendMessageTimeout(guide, fixguide::kForceCloseMessage, 0, 0, 5000, nullptr));
    EXPECT_EQ(guideProgram.Wait(kBoundMs), 0);
    ASSERT_TRUE(plat::SendMessageTimeout(relayWindow, plat::WM_CLOSE, 0, 0, 5000, nullptr));
    EXPECT_EQ(relay.Wait(kBoundMs), 0);
    plat::DestroyWindow(subscriber);
}

}  // namespace
