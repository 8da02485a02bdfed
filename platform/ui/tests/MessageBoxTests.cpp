// Message boxes: answered headless with their default button, recorded and
// logged; shown with Qt when a program can press the buttons.
#include "platform/ui/MessageBox.h"
#include "platform/ui/ProgressWindow.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/window/Window.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using namespace plat;

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ClearShownMessageBoxes(); }
    void TearDown() override {
        SetMessageBoxHeadless(false);
        SetMessageBoxShowOffscreen(false);
        SetHeadlessMessageBoxWait(0);
        unsetenv("KORVANE_UI_HEADLESS");
        ClearShownMessageBoxes();
    }
};

TEST_F(MessageBoxTest, HeadlessBoxesTakeTheirDefaultButton) {
    SetMessageBoxHeadless(true);
    struct Case {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_TOPMOST, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
        {MB_OK | MB_DEFBUTTON4, IDOK},  // beyond the last button: the first
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},
        {0x0000000F, IDOK},  // unknown button set: OK
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answer) << std::hex << c.type;
    auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), std::size(cases));
    EXPECT_EQ(boxes[5].type, MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_TOPMOST);
    EXPECT_EQ(boxes[5].answer, IDRETRY);
    EXPECT_FALSE(boxes[5].displayed);
}

// A program that cannot show its boxes (no display, no test answering for the
// user) writes them to the terminal, and a retry box is cancelled: a retry
// would bring the same box back without end.
TEST_F(MessageBoxTest, ProgramWithoutDisplayTellsTheTerminalAndCancelsARetry) {
    setenv("KORVANE_UI_HEADLESS", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "No paper.", "Korvane", MB_RETRYCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "Done.", "Korvane", MB_OK), IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "Keep?", "Korvane", MB_YESNO), IDYES);
    // Line breaks stay line breaks, the lines after the first indented.
    EXPECT_EQ(MessageBoxA(nullptr, "Communication failed.\nCheck the cable.\r\n\n (Code: 4059)\n", "Korvane", MB_OK),
              IDOK);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Korvane: No paper.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Korvane: Done.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Korvane: Communication failed.\n  Check the cable.\n  (Code: 4059)\n"), std::string::npos)
        << err;
    EXPECT_EQ(err.find("\\n"), std::string::npos) << err;
    // A queued answer is still the user's.
    PushHeadlessMessageBoxAnswer(IDRETRY);
    EXPECT_EQ(MessageBoxA(nullptr, "No paper.", "Korvane", MB_RETRYCANCEL), IDRETRY);
}

TEST_F(MessageBoxTest, RecordedAndLogged) {
    SetMessageBoxHeadless(true);
    MessageBoxA(nullptr, "line one\r\nline two", "Korvane", MB_OK | MB_ICONERROR);
    MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
    const char16_t wide[] = u"Gr\u00fc\u00dfe";
    MessageBoxW(nullptr, reinterpret_cast<const WCHAR*>(wide), nullptr, MB_OK);
    auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "line one\r\nline two");
    EXPECT_EQ(boxes[0].caption, "Korvane");
    EXPECT_EQ(boxes[1].text, "");
    EXPECT_EQ(boxes[2].text,
              "Gr\xC3\xBC\xC3\x9F"
              "e");
    const std::string path = JoinPath(test::CurrentStateRoot(), "eventlog/ui.log");
    std::string log = test::ReadFile(path);
    EXPECT_NE(log.find("answer=1 caption=\"Korvane\" text=\"line one\\nline two\""), std::string::npos) << log;
    // The log is kept open between lines: a file removed in between is made
    // again, with the next line in it.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    MessageBoxA(nullptr, "after the removal", "Korvane", MB_OK);
    log = test::ReadFile(path);
    EXPECT_NE(log.find("text=\"after the removal\""), std::string::npos) << log;
    EXPECT_EQ(log.find("line one"), std::string::npos) << log;
    ClearShownMessageBoxes();
    EXPECT_TRUE(ShownMessageBoxes().empty());
}

TEST_F(MessageBoxTest, QueuedAnswersAreUsedWhenTheyAreButtonsOfTheBox) {
    SetMessageBoxHeadless(true);
    PushHeadlessMessageBoxAnswer(IDCANCEL);
    PushHeadlessMessageBoxAnswer(IDYES);  // not a button of the next box
    EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_RETRYCANCEL), IDRETRY);
}

TEST_F(MessageBoxTest, HeadlessByEnvironmentOrWithoutDisplay) {
    setenv("KORVANE_UI_HEADLESS", "1", 1);
    EXPECT_TRUE(IsMessageBoxHeadless());
    unsetenv("KORVANE_UI_HEADLESS");

    const char* saved[] = {std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM")};
    std::string keep[3];
    for (int i = 0; i < 3; ++i) keep[i] = saved[i] ? saved[i] : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    struct Case {
        const char* qpa;
        bool headless;
    } cases[] = {{nullptr, true}, {"offscreen", true}, {"minimal", true}, {"xcb", true}, {"wayland", true}};
    if (!QCoreApplication::instance()) {
        for (const auto& c : cases) {
            if (c.qpa)
                setenv("QT_QPA_PLATFORM", c.qpa, 1);
            else
                unsetenv("QT_QPA_PLATFORM");
            EXPECT_EQ(IsMessageBoxHeadless(), c.headless) << (c.qpa ? c.qpa : "unset");
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
        EXPECT_FALSE(ShownMessageBoxes().back().displayed);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);  // no toolkit was started for it
    }
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(names[i], keep[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

// Waits (up to 5 s) for the box titled caption to be up, then posts it the
// button ids in turn; false when no such box came up.
bool PostToBox(const char* caption, std::initializer_list<WORD> ids) {
    HWND w = nullptr;
    for (int i = 0; i < 1000 && !w; ++i) {
        w = FindWindow(kMessageBoxClass, caption);
        if (!w) Sleep(5);
    }
    if (!w) return false;
    for (WORD id : ids)
        if (!PostCommand(w, id)) return false;
    return true;
}

TEST_F(MessageBoxTest, HeadlessBoxIsAWindowWhileUpAndAPostedButtonAnswersIt) {
    SetMessageBoxHeadless(true);
    SetHeadlessMessageBoxWait(10000);
    PushHeadlessMessageBoxAnswer(IDCANCEL);  // kept for a box that nobody presses
    int answer = 0;
    std::thread box([&] { answer = MessageBoxA(nullptr, "Load paper", "Scanner Box", MB_RETRYCANCEL); });
    // IDYES is no button of the box and is ignored; Retry ends it at once.
    EXPECT_TRUE(PostToBox("Scanner Box", {IDYES, IDRETRY}));
    box.join();
    EXPECT_EQ(answer, IDRETRY);
    EXPECT_EQ(FindWindow(kMessageBoxClass, "Scanner Box"), nullptr);  // gone with the box

    // Nobody presses: after the wait the queued answer.
    SetHeadlessMessageBoxWait(20);
    EXPECT_EQ(MessageBoxA(nullptr, "Load paper", "Scanner Box", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(ShownMessageBoxes().back().answer, IDCANCEL);
}

// Presses the button with the given text on the box that is open next.
void PressLater(const QString& label) {
    QTimer::singleShot(0, [label] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            for (QAbstractButton* b : box->buttons())
                if (b->text() == label)
                    b->click();
        }
    });
}

TEST_F(MessageBoxTest, ShownBoxReturnsThePressedButton) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "plat_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    EXPECT_TRUE(IsMessageBoxHeadless());  // offscreen: nobody sees it
    SetMessageBoxShowOffscreen(true);
    ASSERT_FALSE(IsMessageBoxHeadless());

    PressLater("No");
    EXPECT_EQ(MessageBoxA(nullptr, "Continue?", "Question", MB_YESNO | MB_ICONQUESTION | MB_TOPMOST), IDNO);
    PressLater("Retry");
    EXPECT_EQ(MessageBoxA(nullptr, "Jam", "Scanner", MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_RTLREADING), IDRETRY);
    // A button id posted from another thread presses that button.
    bool posted = false;
    std::thread poster([&] { posted = PostToBox("Posted", {IDRETRY}); });
    EXPECT_EQ(MessageBoxA(nullptr, "Jam", "Posted", MB_RETRYCANCEL | MB_DEFBUTTON2), IDRETRY);
    poster.join();
    EXPECT_TRUE(posted);
    auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(boxes[0].displayed);
    EXPECT_EQ(boxes[0].answer, IDNO);

    // A box owned by a widget's handle is that widget's child window; its
    // record keeps the owner.
    QWidget owner;
    QWidget* parentSeen = nullptr;
    QTimer::singleShot(0, [&parentSeen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            parentSeen = box->parentWidget();
            box->buttons().front()->click();
        }
    });
    EXPECT_EQ(MessageBoxA(OwnerHandleOfWidget(&owner), "Owned", "c", MB_OK), IDOK);
    EXPECT_EQ(parentSeen, &owner);
    EXPECT_EQ(ShownMessageBoxes().back().owner, OwnerHandleOfWidget(&owner));

    // Another thread than the toolkit's: answered, not shown.
    int answer = 0;
    std::thread([&] { answer = MessageBoxA(nullptr, "from a worker", "c", MB_OKCANCEL | MB_DEFBUTTON2); }).join();
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_FALSE(ShownMessageBoxes().back().displayed);
}

// A box raised on a worker thread while a window of the application is up
// (a jam during a scan the settings window started) is shown on the
// application's thread and returns the button pressed there; with no window
// up it is answered without being shown.
TEST_F(MessageBoxTest, BoxFromAnotherThreadIsShownWhileAWindowIsUp) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "plat_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    SetMessageBoxShowOffscreen(true);
    auto fromWorker = [](UINT type) {
        std::atomic<int> answer{0};
        std::thread worker([&] { answer = MessageBoxA(nullptr, "Paper jam.", "Scanner", type); });
        while (answer.load() == 0) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        worker.join();
        return answer.load();
    };
    {
        QWidget window;
        window.show();
        // Presses Retry once the box is up; it comes when the worker asks.
        std::function<void()> press = [&press] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == "Retry") return b->click();
            QTimer::singleShot(1, press);
        };
        press();
        EXPECT_EQ(fromWorker(MB_RETRYCANCEL | MB_DEFBUTTON2), IDRETRY);
        ASSERT_FALSE(ShownMessageBoxes().empty());
        EXPECT_TRUE(ShownMessageBoxes().back().displayed);
        EXPECT_EQ(ShownMessageBoxes().back().text, "Paper jam.");
    }
    EXPECT_EQ(fromWorker(MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_FALSE(ShownMessageBoxes().back().displayed);
}

// A progress window nobody can see tells the terminal its message and lines,
// is logged, and takes a Cancel posted to it until it is closed.
TEST_F(MessageBoxTest, ProgressWindowWithoutDisplayTellsTheTerminalAndTakesACancel) {
    setenv("KORVANE_UI_HEADLESS", "1", 1);
    ClearProgressWindowEvents();
    std::atomic<int> cancels{0};
    testing::internal::CaptureStderr();
    HWND w = ShowProgressWindow("Korvane", "Now Scanning", true, [&] { ++cancels; });
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(FindWindow(kProgressWindowClass, "Korvane"), w);
    EXPECT_TRUE(SetProgressWindowLine(w, "Page: 1"));
    EXPECT_TRUE(ActivateProgressWindow(w));
    ASSERT_TRUE(PostCommand(w, IDCANCEL));
    for (int i = 0; i < 500 && cancels.load() == 0; ++i) Sleep(10);
    EXPECT_EQ(cancels.load(), 1);
    EXPECT_TRUE(CloseProgressWindow(w));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Korvane: Now Scanning\nKorvane: Page: 1\n"), std::string::npos) << err;
    EXPECT_FALSE(SetProgressWindowLine(w, "Page: 2"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(CloseProgressWindow(w));
    EXPECT_FALSE(IsWindow(w));

    std::vector<std::string> steps;
    for (const auto& e : ProgressWindowEvents()) {
        EXPECT_FALSE(e.displayed);
        steps.push_back(e.what + ":" + e.text);
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"opened:Now Scanning", "line:Page: 1", "activated:", "cancelled:",
                                               "closed:"}));
    const std::string log = test::ReadFile(JoinPath(test::CurrentStateRoot(), "eventlog/ui.log"));
    EXPECT_NE(log.find("ProgressWindow line unshown caption=\"Korvane\" text=\"Page: 1\""), std::string::npos) << log;

    // Without a Cancel button a posted Cancel is ignored; a silenced program
    // writes nothing.
    SetMessageBoxHeadless(true);
    testing::internal::CaptureStderr();
    HWND quiet = ShowProgressWindow("Korvane", "Now Scanning", false, [&] { ++cancels; });
    ASSERT_NE(quiet, nullptr);
    ASSERT_TRUE(PostCommand(quiet, IDCANCEL));
    EXPECT_TRUE(CloseProgressWindow(quiet));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(cancels.load(), 1);
    ClearProgressWindowEvents();
}

// Shown, the window's own Cancel button runs the handler; the window goes
// when it is closed.
TEST_F(MessageBoxTest, ShownProgressWindowCancelsThroughItsButton) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "plat_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    SetMessageBoxShowOffscreen(true);
    ClearProgressWindowEvents();
    int cancels = 0;
    HWND w = ShowProgressWindow("Korvane", "Now Scanning", true, [&] { ++cancels; });
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(SetProgressWindowLine(w, "Page: 3"));
    QPushButton* cancel = nullptr;
    QLabel* line = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->windowTitle() != "Korvane") continue;
        cancel = top->findChild<QPushButton*>();
        for (QLabel* l : top->findChildren<QLabel*>())
            if (l->text().startsWith("Page")) line = l;
    }
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "Page: 3");
    cancel->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(CloseProgressWindow(w));
    for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_NE(top->windowTitle(), "Korvane");
    const auto events = ProgressWindowEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.front().displayed);
    EXPECT_EQ(events.back().what, "closed");
    ClearProgressWindowEvents();
}

}  // namespace
