// feedalert: the check dialog driven offscreen (panes, counter, relayed
// buttons, time-out, the launcher's end), the JPEG decoding, and the
// program started as its launchers start it, with this test as the
// launcher (its window answers the block request and writes the block).
#include "companions/feedalert/DummyDlg.h"
#include "companions/feedalert/tests/FeedAlertAnswer.h"
#include "companions/feedalert/FeedAlertHandOver.h"
#include "companions/feedalert/FeedAlertLaunch.h"
#include "companions/feedalert/MultifeedCheckDlg.h"
#include "source/engine/MultifeedControlBlock.h"

#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowScreenshot.h"
#include "platform/ui/MessageBox.h"
#include "platform/window/Window.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Page = CMultifeedCheckDlg::IMAGEDATA;

// The application of the dialog tests, made for each suite and ended
// after it (so that its font database is freed).
std::unique_ptr<QApplication> g_app;
// QApplication keeps a reference to argc and uses argv for as long as it lives, so both stand at
// namespace scope and outlast every suite. The array ends with a null pointer, as main's argv
// does.
int g_argc = 1;
char g_name[] = "feedalert_tests";
char* g_argv[] = {g_name, nullptr};

// A window of this process standing in for the launcher, so that the
// dialog sees its launcher running.
struct Launcher {
    plat::HWND window = plat::CreateMessageWindow("#32770", "launcher", nullptr,
                                                  [](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    ~Launcher() { plat::DestroyWindow(window); }
    // The window travels as a 32-bit number: SetLauncherWindow takes it in this form, and the
    // Program tests below print the same kind of value in decimal on the command line.
    uint32_t Value() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }
};

// Runs the dialog; `drive` acts on it once it is up.
int RunDialog(CMultifeedCheckDlg& dlg, const std::vector<Page>& pages, int timeout, int mode, int view,
        const std::function<void(CMultifeedCheckDlg&)>& drive = nullptr) {
    // The first timer is set before the dialog's event loop exists and fires once that loop runs.
    // The second, set from inside it, puts `drive` off to a later pass, when the dialog has been
    // opened. The lambdas hold references to `drive` and `dlg`, which stay valid because RunCheck
    // blocks in this function until the dialog ends.
    if (drive) QTimer::singleShot(0, &dlg, [&] { QTimer::singleShot(0, &dlg, [&] { drive(dlg); }); });
    return dlg.RunCheck(pages, timeout, mode, view);
}

// Dialog and pane tests inside this process, sharing one QApplication per suite. Each test has its
// own live launcher window and grey page, so a dialog ends by what the test does and not by a
// missing launcher.
class CheckDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt picks its platform plugin when the application object is made, so the variable must
        // be set before the next line. With a screenshot folder given, the platform of the
        // environment stays in force.
        if (!std::getenv("KORVANE_SCREENSHOT_DIR")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Qt allows one application object at a time. If one exists already, g_app stays empty and
        // the reset after the suite leaves that object alone.
        if (!QApplication::instance()) g_app = std::make_unique<QApplication>(g_argc, g_argv);
    }
    static void TearDownTestSuite() { g_app.reset(); }
    void SetUp() override {
        // Warnings are recorded and do not wait for a user, so a test can click OK on a bad
        // counter and go on. Clearing the record lets each test count its own boxes from zero.
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
    }
    static QPushButton* Button(CMultifeedCheckDlg& d, int id) {
        // findChild gives null when the dialog has no such widget. The mode 2 test relies on that;
        // the other callers use the pointer at once, so they may ask only for buttons that their
        // dialog has.
        return d.findChild<QPushButton*>(QString("ctl%1").arg(id));
    }
    static QLineEdit* Counter(CMultifeedCheckDlg& d) { return d.findChild<QLineEdit*>("ctl1336"); }
    Launcher launcher;
    // One byte per pixel, 40 bytes in each of 30 rows. The pages hold only a raw pointer to it, so
    // it is a member and lives as long as the test.
    std::vector<uint8_t> grey = std::vector<uint8_t>(40 * 30, 0x80);
};

TEST_F(CheckDialog, OneSidedPageGoesToTheFrontOrByViewToTheBack) {
    // A single page goes to the back pane for view 3 and to the front pane for view 1. The panes
    // keep their bitmaps after RunCheck returns, so the unused one can be seen to be empty.
    for (const int view : {1, 3}) {
        CMultifeedCheckDlg dlg(kDlgCheck, false, 0, 0);
        dlg.SetLauncherWindow(launcher.Value());
        const int r = RunDialog(dlg, {Page{40, 30, 40, 8, grey.data()}}, 0, 1, view, [](CMultifeedCheckDlg& d) {
            plat::test::SaveWindowScreenshot(d, "feedalert_check_9101");
            Button(d, kCtlCheckCancel)->click();
        });
        EXPECT_EQ(r, kCheckCancel);
        EXPECT_EQ(dlg.FrontPane().Bitmap().empty(), view == 3);
        EXPECT_EQ(dlg.BackPane().Bitmap().empty(), view == 1);
    }
    CMultifeedCheckDlg none(kDlgCheck, false, 0, 0);
    // No page, a width of 0 and a format of 16 are each refused with 102 by RunCheck itself.
    // Nothing here presses a button and the time-out is 0, so no dialog may be left waiting.
    EXPECT_EQ(none.RunCheck({}, 0, 1, 1), 102);
    EXPECT_EQ(none.RunCheck({Page{0, 30, 40, 8, grey.data()}}, 0, 1, 1), 102);
    EXPECT_EQ(none.RunCheck({Page{40, 30, 40, 16, grey.data()}}, 0, 1, 1), 102);
}

// R, G, B pixels of a row of 101 become B, G, R on every padded row.
TEST_F(CheckDialog, ColourPagesAreStoredBlueFirstOnEveryRow) {
    // The width is chosen so that padding matters: a row has 303 source bytes, while the bitmap
    // stores (2424 + 31) / 32 * 4 = 304. Code that stepped by 303 in the bitmap would shift the
    // colours from the second row on.
    const int w = 101, h = 3;
    std::vector<uint8_t> rgb(w * 3 * h);
    for (int i = 0; i < w * h; ++i) {
        rgb[3 * i] = 200;      // red
        rgb[3 * i + 1] = 100;  // green
        // Blue numbers the pixels and wraps at 256: pixel 302, the last one, holds 46. The
        // expected values below are cut to a byte in the same way.
        rgb[3 * i + 2] = static_cast<uint8_t>(i);  // blue
    }
    CImageControl pane;
    ASSERT_EQ(pane.BuildBitmap(rgb.data(), w, w * 3, h, 24), kPaneBuilt);
    const auto& dib = pane.Bitmap();
    const int stride = (w * 24 + 31) / 32 * 4;
    ASSERT_EQ(dib.size(), size_t(kDibPrefixBytes + stride * h));
    // In a bitmap header the bit count follows the size, width and height (4 bytes each) and the
    // planes (2 bytes), which puts it at offset 14.
    EXPECT_EQ(dib[14], 24);  // bit count
    // Row y of the bitmap must start with blue y * 101, that is 0, 101 and 202, so the rows keep
    // the order of the source and are not turned upside down. Offset 3 * 100 is the last pixel,
    // just before the padding byte.
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = dib.data() + kDibPrefixBytes + stride * y;
        EXPECT_EQ(row[0], uint8_t(y * w));
        EXPECT_EQ(row[2], 200);
        EXPECT_EQ(row[3 * 100], uint8_t(y * w + 100));
        EXPECT_EQ(row[3 * 100 + 1], 100);
    }
    // The same bytes declared as format 25 are stored without a swap, so the 200 stays first. The
    // pane is used again, so each build has to replace the bitmap before it.
    ASSERT_EQ(pane.BuildBitmap(rgb.data(), w, w * 3, h, 25), kPaneBuilt);  // already B, G, R
    EXPECT_EQ(pane.Bitmap()[kDibPrefixBytes], 200);
    // Eight pixels need one byte, but each of the two source rows is 4 bytes long: the row length
    // is given by the caller and not worked out from the width.
    std::vector<uint8_t> mono(4 * 2, 0xF0);
    ASSERT_EQ(pane.BuildBitmap(mono.data(), 8, 4, 2, 1), kPaneBuilt);
    // Offset 32 of the header is the number of palette colours used. Palette entries take 4 bytes
    // each, so the second one starts 4 bytes after the header.
    EXPECT_EQ(pane.Bitmap()[32], 2);  // two palette entries
    EXPECT_EQ(pane.Bitmap()[kDibHeaderBytes + 4], 255);  // white second
}

TEST_F(CheckDialog, ImagesAreScaledDownOnlyAndCentred) {
    CImageControl pane;
    std::vector<uint8_t> small(50 * 40, 1), wide(800 * 100, 1);
    ASSERT_EQ(pane.BuildBitmap(small.data(), 50, 50, 40, 8), kPaneBuilt);
    // A small image keeps its size, and the rest is halved for the position: (200 - 50) / 2 = 75
    // and (300 - 40) / 2 = 130.
    EXPECT_EQ(pane.DrawRect(200, 300), QRect(75, 130, 50, 40));
    ASSERT_EQ(pane.BuildBitmap(wide.data(), 800, 800, 100, 8), kPaneBuilt);
    // 800 pixels shrink to the pane's 200, a quarter, so 100 rows become 25. The top is (300 - 25)
    // / 2 = 137, with the half dropped.
    EXPECT_EQ(pane.DrawRect(200, 300), QRect(0, 137, 200, 25));
    // Fitting the width still gives 25 rows, too many for a pane of 10. The second step scales 200
    // by 10 / 25 to 80, and (200 - 80) / 2 = 60 is the left edge.
    EXPECT_EQ(pane.DrawRect(200, 10), QRect(60, 0, 80, 10));  // then fitted to the height
}

TEST_F(CheckDialog, CounterFieldTakesOnlyValuesUpToTheMaximum) {
    // The maximum 99999 has five digits, which is the length limit expected of the field below.
    CMultifeedCheckDlg dlg(kDlgCheck, true, 99999, 42);
    dlg.SetLauncherWindow(launcher.Value());
    int maxLength = 0;
    QString shown, typed;
    size_t warnings = 0;
    std::string warning;
    const int r = RunDialog(dlg, {Page{40, 30, 40, 8, grey.data()}}, 0, 1, 1, [&](CMultifeedCheckDlg& d) {
        shown = Counter(d)->text();
        maxLength = Counter(d)->maxLength();
        Counter(d)->clear();
        // insert() obeys the field's limits as typing does, so the sixth character of 100000 is
        // dropped and 10000 remains.
        Counter(d)->insert("100000");
        typed = Counter(d)->text();
        Counter(d)->clear();
        Button(d, kCtlCheckOk)->click();  // empty: warned, stays open
        warnings = plat::ShownMessageBoxes().size();
        // The first box is read only if there is one, so a missing warning shows as a failed
        // comparison and not as a read past the end.
        if (warnings) warning = plat::ShownMessageBoxes()[0].text + "|" + plat::ShownMessageBoxes()[0].caption;
        Counter(d)->setText("1234");
        // Rescan takes the counter over just as OK does: the result is 1002 and the value handed
        // back is 1234, not the 42 it began with.
        Button(d, kCtlCheckRescan)->click();
    });
    EXPECT_EQ(r, kCheckRescan);
    EXPECT_EQ(shown, "42");
    EXPECT_EQ(maxLength, 5);
    EXPECT_EQ(typed, "10000");
    EXPECT_EQ(warnings, 1u);
    EXPECT_EQ(warning, "The input value is outside the range.|Drevin IP");
    EXPECT_EQ(dlg.CounterValue(), 1234u);
}

TEST_F(CheckDialog, OkAndCancelOnlyInModeTwoAndRelayedButtonsEndIt) {
    // The constructor is given 9101, yet mode 2 makes RunCheck use 9107, as the object name at the
    // end confirms.
    CMultifeedCheckDlg dlg(kDlgCheck, false, 0, 0);
    dlg.SetLauncherWindow(launcher.Value());
    bool noRescan = false, noCounter = false;
    const int r = RunDialog(dlg, {Page{40, 30, 40, 8, grey.data()}, Page{40, 30, 40, 8, grey.data()}}, 0, 2, 1,
                      [&](CMultifeedCheckDlg& d) {
                          plat::test::SaveWindowScreenshot(d, "feedalert_check_9107");
                          noRescan = Button(d, kCtlCheckRescan) == nullptr;
                          noCounter = Counter(d) == nullptr;
                          // The relayed Rescan ends the dialog with 1002 even though this layout
                          // has no Rescan button, so a relay cannot depend on the button being
                          // there.
                          d.Relay(kMsgRelayRescan);
                      });
    EXPECT_EQ(r, kCheckRescan);
    EXPECT_TRUE(noRescan);
    EXPECT_TRUE(noCounter);
    EXPECT_EQ(dlg.objectName(), "dlg9107");

    CMultifeedCheckDlg ok(kDlgCheck, true, 9999, 5);
    ok.SetLauncherWindow(launcher.Value());
    // A relayed OK hands back the counter that the field was opened with when nobody has edited
    // it.
    EXPECT_EQ(RunDialog(ok, {Page{40, 30, 40, 8, grey.data()}}, 0, 1, 1, [](CMultifeedCheckDlg& d) { d.Relay(kMsgRelayContinue); }),
              kCheckOk);
    EXPECT_EQ(ok.CounterValue(), 5u);
}

TEST_F(CheckDialog, TimeOutActsAsOkAndTheLaunchersEndEndsWithZero) {
    CMultifeedCheckDlg timed(kDlgCheck, true, 9999, 77);
    timed.SetLauncherWindow(launcher.Value());
    // No `drive` is passed, so the 50 ms timer is the only thing that ends this dialog while the
    // launcher's window lives.
    EXPECT_EQ(RunDialog(timed, {Page{40, 30, 40, 8, grey.data()}}, 50, 1, 1), kCheckOk);
    EXPECT_EQ(timed.CounterValue(), 77u);

    // No live launcher window: the first watch tick ends the dialog.
    CMultifeedCheckDlg orphan(kDlgCheck, false, 0, 0);
    orphan.SetLauncherWindow(0x7FFFFF00u);
    EXPECT_EQ(RunDialog(orphan, {Page{40, 30, 40, 8, grey.data()}}, 0, 1, 1), kCheckLauncherGone);
}

QByteArray Jpeg(int w, int h) {
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(10, 120, 230));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

TEST_F(CheckDialog, JpegPagesAreDecodedToFit400By600) {
    // Pages must fit 400 by 600 with their proportions kept and are not enlarged. 1600 x 2400 is
    // divided by 4, 300 x 200 stays, 800 x 400 is halved for its width, and 100 x 1200 is halved
    // for its height.
    struct Case {
        int w, h, outW, outH;
    } const cases[] = {{1600, 2400, 400, 600}, {300, 200, 300, 200}, {800, 400, 400, 200}, {100, 1200, 50, 600}};
    for (const Case& c : cases) {
        const QByteArray jpeg = Jpeg(c.w, c.h);
        DecodedPage page;
        ASSERT_EQ(DecodeJpegPage(reinterpret_cast<const uint8_t*>(jpeg.data()), uint32_t(jpeg.size()), page), 0);
        EXPECT_EQ(page.width, c.outW);
        EXPECT_EQ(page.height, c.outH);
        EXPECT_EQ(page.format, 25);
        // Only the 50 pixel page needs padding here: 150 bytes of pixels have to grow to a
        // multiple of four.
        EXPECT_EQ(page.bytesPerRow % 4, 0);
        // JPEG is lossy, so the colours may be off by 8. The fill has blue 230 and red 10, far
        // enough apart that swapped channels would still be caught.
        EXPECT_NEAR(page.pixels[0], 230, 8);  // blue first
        EXPECT_NEAR(page.pixels[2], 10, 8);
    }
    const uint8_t junk[] = {1, 2, 3, 4};
    DecodedPage page;
    EXPECT_EQ(DecodeJpegPage(junk, 4, page), kFeedAlertFailed);
}

// ---- The program, started as the launchers start it ----

struct Mapping {
    // A named mapping with no file behind it lasts only while something holds it open. This handle
    // keeps the name alive, so the object must stay in scope until feedalert has ended.
    plat::HANDLE handle = nullptr;
    Mapping(const std::string& name, const void* data, uint32_t size) {
        handle = plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, size, name.c_str());
        if (void* v = handle ? plat::MapViewOfFile(handle, plat::FILE_MAP_WRITE, 0, 0, size) : nullptr) {
            std::memcpy(v, data, size);
            // Only the view goes here; the bytes stay in the mapping for the program to read.
            plat::UnmapViewOfFile(v);
        }
    }
    ~Mapping() {
        if (handle) plat::CloseHandle(handle);
    }
};

// Plays the launcher for a real feedalert process. A test fills `image`, then calls RunProgram;
// the program asks the window for the block, and the window's handler copies `image` into it at
// that moment. Changes to `image` between two runs therefore reach the next run.
class Program : public ::testing::Test {
protected:
    void SetUp() override {
        // The started program inherits this environment, so its windows are offscreen as well.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        window = plat::CreateMessageWindow("#32770", "", nullptr, [this](UINT m, WPARAM w, LPARAM) -> LRESULT {
            if (m == kMsgBlockRequest && w == 1) {
                ++requests;
                if (void* v = plat::MapViewOfFile(block, plat::FILE_MAP_WRITE, 0, 0, sizeof image)) {
                    std::memcpy(v, &image, sizeof image);
                    plat::UnmapViewOfFile(v);
                }
            }
            return 0;
        });
        dialog = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
        // The block's name is built from the window's value, so the window has to exist first. The
        // handler uses the block only when a request arrives, after this line.
        block = plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, sizeof image,
                                        MultifeedBlockName(dialog).c_str());
        image.mode = 1;
    }
    void TearDown() override {
        // The window goes first, because its handler maps the block.
        plat::DestroyWindow(window);
        plat::CloseHandle(block);
    }
    // Runs feedalert with these arguments after the program; its answer.
    int RunProgram(const std::vector<std::string>& args) {
        std::string cmd = plat::QuoteArgument(FEEDALERT_PROGRAM);
        // Arguments are joined as they are, so a caller that wants quotes on the command line must
        // include them, as Args() does for the device text.
        for (const std::string& a : args) cmd += " " + a;
        plat::STARTUPINFO si{};
        si.cb = sizeof si;
        plat::PROCESS_INFORMATION pi{};
        // -1 is none of the program's own results, so a program that did not start is not taken
        // for one that failed.
        if (!plat::CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, 0, 0, nullptr, nullptr, &si, &pi)) return -1;
        plat::WaitForSingleObject(pi.hProcess, 60000);
        plat::DWORD code = 999;
        plat::GetExitCodeProcess(pi.hProcess, &code);
        plat::CloseHandle(pi.hThread);
        plat::CloseHandle(pi.hProcess);
        // On POSIX systems only the low 8 bits of an exit status reach the parent: 1001 would
        // arrive as 233. The code is therefore turned back into an answer before a test compares
        // it.
        return feedalert::AnswerFromExitCode(code);
    }
    std::vector<std::string> Args() const { return {std::to_string(dialog), "\"DX110\"", "mfui_F_t_1", "mfui_B_t_1"}; }
    uint32_t CounterLeft() {
        uint32_t v = 0;
        if (void* m = plat::MapViewOfFile(block, plat::FILE_MAP_READ, 0, 0, sizeof image)) {
            // Read from the shared block and not from `image`, which the program cannot reach.
            v = static_cast<MultifeedControlBlock*>(m)->counterValue;
            plat::UnmapViewOfFile(m);
        }
        return v;
    }

    plat::HWND window = nullptr;
    uint32_t dialog = 0;
    plat::HANDLE block = nullptr;
    // Starts all zero, which means both sides absent, no counter and no time-out, so a test sets
    // only the fields it needs.
    MultifeedControlBlock image{};
    int requests = 0;
};

TEST_F(Program, WithoutArgumentsItFails) { EXPECT_EQ(RunProgram({}), 103); }

// Unpadded 24-bit rows of an odd width on the front, grey on the back; the
// counter entered is left in the block.
TEST_F(Program, ReadsBothSidesAndLeavesTheCounterInTheBlock) {
    // A front row has 33 * 3 = 99 bytes. Rows padded to 100 would need 2000 bytes where the
    // mapping's data has only 1980, so the row length must not be assumed to be padded.
    std::vector<uint8_t> front(33 * 3 * 20, 0x40), back(50 * 10, 0x90);
    Mapping f("mfui_F_t_1", front.data(), uint32_t(front.size()));
    Mapping b("mfui_B_t_1", back.data(), uint32_t(back.size()));
    image.present[0] = image.present[1] = 1;
    image.imageSize[0] = uint32_t(front.size());
    image.imageSize[1] = uint32_t(back.size());
    image.width[0] = 33, image.height[0] = 20, image.bitsPerPixel[0] = 24;
    image.width[1] = 50, image.height[1] = 10, image.bitsPerPixel[1] = 8;
    image.counterEnabled = 1;
    image.counterMaximum = 9999;
    image.counterValue = 1234;
    // The answering thread has to run before the program starts, since RunProgram blocks until the
    // dialog has been answered.
    feedalerttest::FeedAlertAnswerer user(feedalerttest::kPressOk);
    EXPECT_EQ(RunProgram(Args()), 1001);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(CounterLeft(), 1234u);

    user.Press(feedalerttest::kPressRescan);
    EXPECT_EQ(RunProgram(Args()), 1002);
    user.Press(feedalerttest::kPressCancel);
    image.present[0] = 0;  // the back alone
    EXPECT_EQ(RunProgram(Args()), 1003);
}

// scanctl's unset message time (0xFFFFFFFF) as the block's time-out is no
// time-out: the window waits for its answer, and no timer of a negative
// interval is asked for (Qt's warning on the window's error stream).
TEST_F(Program, AnUnsetTimeOutIsNone) {
    std::vector<uint8_t> front(10 * 10, 0x40);
    Mapping f("mfui_F_t_1", front.data(), uint32_t(front.size()));
    image.present[0] = 1;
    image.imageSize[0] = uint32_t(front.size());
    image.width[0] = 10, image.height[0] = 10, image.bitsPerPixel[0] = 8;
    image.timeoutMs = 0xFFFFFFFFu;
    // The program started through a shell that sends its error stream to a
    // file.
    const std::string folder = plat::test::MakeTempDir("feedalert"), log = folder + "/stderr.txt";
    // exec puts the program in the shell's place, so its exit code is the one read below, and "$@"
    // passes each argument on whole. The temporary stream is closed at the end of this statement,
    // so the script is complete before the shell reads it.
    std::ofstream(folder + "/run.sh") << "exec \"$@\" 2>\"" << log << "\"\n";
    feedalerttest::FeedAlertAnswerer user(feedalerttest::kPressOk);
    std::string args = plat::QuoteArgument(folder + "/run.sh") + " " + plat::QuoteArgument(FEEDALERT_PROGRAM);
    // The back side is not marked present in the block, so the name "none" matches no mapping and
    // still does no harm.
    for (const std::string& a : {std::to_string(dialog), std::string("DX110"), std::string("mfui_F_t_1"),
                                 std::string("none")})
        args += " " + a;
    plat::STARTUPINFO si{};
    si.cb = sizeof si;
    plat::PROCESS_INFORMATION pi{};
    ASSERT_TRUE(plat::CreateProcess(nullptr, ("/bin/sh " + args).c_str(), nullptr, nullptr, 0, 0, nullptr, nullptr,
                                    &si, &pi));
    plat::WaitForSingleObject(pi.hProcess, 60000);
    plat::DWORD code = 999;
    plat::GetExitCodeProcess(pi.hProcess, &code);
    plat::CloseHandle(pi.hThread);
    plat::CloseHandle(pi.hProcess);
    EXPECT_EQ(feedalert::AnswerFromExitCode(code), 1001);
    std::ifstream in(log);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written.find("negative"), std::string::npos) << written;
}

TEST_F(Program, BadBlocksAndMissingMappingsFail) {
    std::vector<uint8_t> front(10 * 10, 0);
    Mapping f("mfui_F_t_1", front.data(), uint32_t(front.size()));
    image.present[0] = 1;
    image.imageSize[0] = 100;
    image.width[0] = image.height[0] = 10;
    image.bitsPerPixel[0] = 16;
    // No user thread runs yet, so the failures up to the JPEG page must come without a dialog. A
    // depth of 16 ends here with 103, whereas RunCheck alone gives 102 for that format: the
    // program refuses it before RunCheck.
    EXPECT_EQ(RunProgram(Args()), 103);
    image.bitsPerPixel[0] = 8;
    image.present[1] = 1;  // the back's mapping does not exist
    image.imageSize[1] = 100;
    EXPECT_EQ(RunProgram(Args()), 103);
    image.present[1] = 0;
    // 100 bytes over 10 rows leave 10 bytes a row, but 20 pixels of 8 bits need 20.
    image.width[0] = 20;  // rows beyond the image
    EXPECT_EQ(RunProgram(Args()), 102);
    // A JPEG page.
    const QByteArray jpeg = Jpeg(64, 48);
    Mapping j("mfui_F_j_1", jpeg.data(), uint32_t(jpeg.size()));
    image.jpeg[0] = 1;
    // For a JPEG the size is that of the compressed data. Width 20 and height 10 are left over
    // from the case above and do not match the 64 x 48 picture, yet the page is accepted.
    image.imageSize[0] = uint32_t(jpeg.size());
    feedalerttest::FeedAlertAnswerer user(feedalerttest::kPressOk);
    EXPECT_EQ(RunProgram({std::to_string(dialog), "\"x\"", "mfui_F_j_1", "none"}), 1001);
}

// The windows open over the launcher: the hidden main window stands at the
// centre of the launcher's window and the check dialog is centred on it.
TEST_F(Program, TheWindowsOpenCentredOnTheLaunchersWindow) {
    std::vector<uint8_t> grey(40 * 30, 0x80);
    Mapping f("mfui_F_t_1", grey.data(), uint32_t(grey.size()));
    image.present[0] = 1;
    image.imageSize[0] = uint32_t(grey.size());
    image.width[0] = 40, image.height[0] = 30, image.bitsPerPixel[0] = 8;
    // The centre of this rectangle is (400, 300), the point both windows are compared with below.
    ASSERT_TRUE(plat::SetWindowRect(window, {300, 200, 500, 400}));
    // A user who looks where the windows stand, then presses OK.
    std::vector<plat::RECT> seen;
    std::atomic<bool> stop{false};
    std::thread user([&] {
        const plat::DWORD self = plat::GetCurrentProcessId();
        while (!stop) {
            std::vector<plat::HWND> dialogs;
            plat::EnumWindows([&](plat::HWND w) {
                if (plat::GetWindowThreadProcessId(w, nullptr) != self) dialogs.push_back(w);
                return plat::TRUE;
            });
            plat::RECT r{};
            int placed = 0;
            for (plat::HWND w : dialogs) placed += plat::GetWindowRect(w, &r) ? 1 : 0;
            // Acts only when both windows are up and have a rectangle. `seen` is emptied first, so
            // it holds the positions of one round even if several rounds pass before the windows
            // are gone.
            if (dialogs.size() == 2 && placed == 2) {
                seen.clear();
                for (plat::HWND w : dialogs)
                    if (plat::GetWindowRect(w, &r)) seen.push_back(r);
                // The command goes to both windows, because this thread does not know which one is
                // the dialog.
                for (plat::HWND w : dialogs) plat::PostCommand(w, feedalerttest::kPressOk);
            }
            plat::Sleep(50);
        }
    });
    const int answer = RunProgram(Args());
    stop = true;
    // `seen` has no lock; joining the thread first is what allows it to be read here.
    user.join();
    EXPECT_EQ(answer, 1001);
    ASSERT_EQ(seen.size(), 2u);
    for (const plat::RECT& r : seen) {
        // Halving a size or a sum of odd numbers drops half a pixel, hence the tolerance of 1.
        EXPECT_NEAR((r.left + r.right) / 2, 400, 1);
        EXPECT_NEAR((r.top + r.bottom) / 2, 300, 1);
    }
    // One of them is the check dialog with its size, the other the point
    // where the hidden window stands.
    EXPECT_TRUE(seen[0].right > seen[0].left || seen[1].right > seen[1].left);
}

// A launcher run where nobody clicks: the scanner's buttons, relayed by
// the launcher to feedalert's windows, give the answer.
TEST_F(Program, TheLaunchersRelayedButtonsAnswerTheWindow) {
    std::vector<uint8_t> grey(40 * 30, 0x80);
    feedalert::SideImage front;
    front.data = grey.data();
    front.length = uint32_t(grey.size());
    front.width = 40;
    front.height = 30;
    for (auto [message, answer] : {std::pair{0x600u, feedalert::kAnswerContinue}, {0x601u, feedalert::kAnswerRetry}}) {
        feedalert::LaunchRequest request;
        request.program = FEEDALERT_PROGRAM;
        request.product = "DX110";
        request.front = &front;
        request.timeoutMs = 10000;  // no answer by then: cancel
        int asked = 0;
        // `message` is a structured binding, which lambdas could not capture by name before C++20,
        // so it is copied under the same name. `asked` may be held by reference because
        // RunFeedAlert returns before it goes out of scope.
        request.buttonMessage = [&asked, message = message] {
            ++asked;
            return message;
        };
        request.tickMs = 50;
        EXPECT_EQ(feedalert::RunFeedAlert(request), answer) << std::hex << message;
        // Shows that the launcher did ask for the scanner's button. A time-out would have given
        // cancel, so the expected answer comes from the relayed message.
        EXPECT_GT(asked, 0);
    }
}

}  // namespace
