// The guide's window offscreen: the error page and its help, the page
// counter, the dispatch of the records, the power-off balloon, the tray menu
// and its commands, the ways out, the popup's motion, the caption strip and
// the tabs.
#include "GuideTestSupport.h"

#include "tools/fixguide/ErrorPage.h"
#include "tools/fixguide/PageCounter.h"

#include "platform/config/Registry.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/SystemMetrics.h"

#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace fixguide::test {
namespace {

std::vector<std::string> MenuIds(QMenu* menu) {
    std::vector<std::string> ids;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) ids.push_back("-");
        else if (a->menu()) ids.push_back("[" + std::to_string(a->menu()->actions().size()) + "]");
        else ids.push_back(a->objectName().toStdString());
    }
    return ids;
}

QAction* MenuAction(QMenu* menu, int id) { return menu->findChild<QAction*>(QString::number(id)); }

// The folder of a test's own guide: its language file, and the settings file
// when settings is not null.
std::string OwnFolder(const std::string& language, const char* settings, const char* languageFile = "RZTERGUID.ini") {
    const std::string dir = plat::test::MakeTempDir("guide");
    EXPECT_TRUE(plat::test::WriteFile(plat::JoinPath(dir, languageFile), language));
    if (settings) {
        EXPECT_TRUE(plat::test::WriteFile(plat::JoinPath(dir, kSettingsFileName), settings));
    }
    return dir;
}

TEST_F(GuideWindow, ErrorFormsFillTheErrorPage) {
    CfixguideDlg& g = Open();
    CRztErrorDlg* page = g.ErrorPage();
    EXPECT_EQ(page->StatusText().toStdString(), "No Information on the scanner hardware status.");
    EXPECT_EQ(page->IconId(), 128);
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
        uint32_t tag;
        const char* message;
        const char* code;
        const char* status;  // "init" or "mid"
        int icon;
        int type;
    };
    const Case cases[] = {
        {"jam", ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x00), 0x44444444,
         "Paper jam. Open the feeder and take the jammed sheet out.", "[038001 , 0]", "mid", 129, 0x038001},
        {"jam at the rollers", ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x39), 0x44444444,
         "Paper jam at the feed rollers. Take the sheet out.", "[038001 , 39]", "mid", 129, 0x39038001},
        {"cover, hardware code not widened", ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x02, 0x00), 0x44444444,
         "The feeder cover is open. Close the cover and scan again.", "[038002 , 0]", "mid", 129, 0x038002},
        {"no paper: cleared", ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x03, 0x41), 0x44444444, "", "", "init", 128, 0},
        {"a message the file lacks", ErrorForm("SIMSCAN DX100", 0x84, 0x44, 0x01, 0x00), 0x44444444, "",
         "[044401 , 0]", "mid", 129, 0x044401},
        {"another dwData", ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x00), 0x1234, "", "", "init", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deliver(c.record, c.tag);
        EXPECT_EQ(page->MessageText().toStdString(), c.message);
        EXPECT_EQ(page->CodeText().toStdString(), c.code);
        EXPECT_EQ(page->ScannerName().toStdString(), "SIMSCAN DX100");
        EXPECT_EQ(page->StatusText().toStdString(), std::string(c.status) == "mid"
                                                        ? "The following information was transmitted by the scanner."
                                                        : "No Information on the scanner hardware status.");
        EXPECT_EQ(page->IconId(), c.icon);
        EXPECT_EQ(page->HelpContext(), c.type);
        EXPECT_EQ(g.errorType, c.type);
    }
    // Other sizes and models the guide does not know leave the page as it was.
    Deliver(ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x02, 0x00), 0x44444444);
    std::vector<uint8_t> longer = ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x00);
    longer.push_back(0);
    DeliverError(longer);
    DeliverError(ErrorForm("Dummy", 0x83, 0x80, 0x01, 0x00));
    DeliverError(ErrorForm("simscan XT100", 0x83, 0x80, 0x01, 0x00));
    EXPECT_EQ(page->CodeText().toStdString(), "[038002 , 0]");
    EXPECT_TRUE(Boxes().empty());
}

// With the error notice on (the installed settings), an error switches to
// the error page, blinks the tray icon and raises the popup; a cleared state
// does neither.
TEST_F(GuideWindow, AnErrorBringsTheErrorPageUp) {
    CfixguideDlg& g = Open();
    ASSERT_TRUE(g.NoticeError());
    g.ShowPage(0);
    g.SelectTab(0);
    DeliverError(ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x03, 0x00));
    EXPECT_EQ(g.CurrentPage(), 0);
    EXPECT_EQ(State(), kStandBy);
    EXPECT_FALSE(g.Tray().Blinking());
    g.SetCounterPending(true);
    DeliverError(ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x00));
    EXPECT_TRUE(g.Tray().Blinking());  // the popup was not up yet
    EXPECT_EQ(g.CurrentPage(), 1);
    EXPECT_EQ(g.Tab()->currentIndex(), 1);
    EXPECT_EQ(g.Button()->text().toStdString(), "More Info...");
    EXPECT_FALSE(g.CounterPending());
    EXPECT_TRUE(WaitUntil([&] { return State() == kKeepPos; }));
    // Fully up, the blinking stops.
    EXPECT_TRUE(WaitUntil([&] { return !g.Tray().Blinking(); }));
}

TEST_F(GuideWindow, StatusFormsDriveThePageCounter) {
    CfixguideDlg& g = Open();
    CRztPageCountDlg* page = g.CounterPage();
    EXPECT_EQ(page->JobPages().toStdString(), "00000000");
    struct Step {
        int32_t kind, value;
        const char* pages;
        const char* total;
    };
    const Step steps[] = {
        {2, 4, "00000000", "00000000"},  // no job yet: ignored
        {4, 0, "00000000", "00000000"},
        {1, 0, "00000000", "00000000"},
        {2, 3, "00000003", "00000003"},
        {2, 7, "00000007", "00000007"},
        {8, 9, "00000007", "00000007"},  // a value changes nothing here
        {4, 0, "00000007", "00000007"},
        {1, 0, "00000000", "00000007"},
        {2, 5, "00000005", "00000012"},
        {1, 0, "00000000", "00000012"},  // a second start restarts the job's count from the total
        {2, 2, "00000002", "00000014"},
        {4, 0, "00000002", "00000014"},
    };
    for (const Step& s : steps) {
        DeliverStatus(s.kind, s.value);
        EXPECT_EQ(page->JobPages().toStdString(), s.pages) << s.kind << "/" << s.value;
        EXPECT_EQ(page->TotalPages().toStdString(), s.total) << s.kind << "/" << s.value;
    }
    EXPECT_EQ(page->ScannerName().toStdString(), "SIMSCAN DX100");
    // The button resets the counts on the counter page, also during a job.
    DeliverStatus(1);
    DeliverStatus(2, 4);
    ASSERT_EQ(g.CurrentPage(), 0);  // the page notice is on in the installed settings
    EXPECT_EQ(g.Button()->text().toStdString(), "Reset");
    g.Button()->click();
    EXPECT_EQ(page->TotalPages().toStdString(), "00000000");
    DeliverStatus(2, 6);
    EXPECT_EQ(page->JobPages().toStdString(), "00000006");
    EXPECT_EQ(page->TotalPages().toStdString(), "00000006");
    // Other models and sizes are ignored.
    DeliverStatus(2, 9, "Dummy");
    std::vector<uint8_t> shortForm = StatusForm("SIMSCAN DX100", 2, 9);
    shortForm.pop_back();
    Deliver(shortForm, errorguide::kStatusTag);
    EXPECT_EQ(page->JobPages().toStdString(), "00000006");
}

// A jam's record can reach the guide before the count of the page before
// it (the driver counts a page at its transfer and reports the jam as it
// reads the next one): the error stays in front and the count goes to the
// counter page behind it. Once the error has been seen to (the popup went
// down, the user chose a tab, or the scanner said it is fine again) counts
// bring the counter page forward again.
TEST_F(GuideWindow, ALaterCountLeavesAnErrorNotYetSeenInFront) {
    CfixguideDlg& g = Open();
    ASSERT_TRUE(g.NoticeError());
    ASSERT_TRUE(g.NoticePage());
    g.OnCommand(kCmdAlways);  // up until its close button, whatever the paces
    const std::vector<uint8_t> jam = ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x00);
    const std::vector<uint8_t> cover = ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x02, 0x00);
    DeliverStatus(1);
    DeliverStatus(2, 1);
    ASSERT_EQ(g.CurrentPage(), 0);
    DeliverError(jam);
    ASSERT_EQ(g.CurrentPage(), 1);
    DeliverStatus(2, 2);  // the page before the jam
    EXPECT_EQ(g.CurrentPage(), 1);
    EXPECT_EQ(g.Tab()->currentIndex(), 1);
    EXPECT_EQ(g.Button()->text().toStdString(), "More Info...");
    EXPECT_EQ(g.CounterPage()->JobPages().toStdString(), "00000002");
    EXPECT_FALSE(g.CounterPending());
    DeliverStatus(4);
    DeliverStatus(1);  // the user starts again while the popup still shows the jam
    EXPECT_EQ(g.CurrentPage(), 1);
    // The user closes the popup: the next count shows the counter page.
    g.OnCommand(kCmdClose);
    ASSERT_TRUE(WaitUntil([&] { return State() == kStandBy; }));
    DeliverStatus(2, 1);
    EXPECT_EQ(g.CurrentPage(), 0);
    EXPECT_TRUE(g.CounterPending());
    // The cover: once the user has chosen a tab, counts come forward again.
    DeliverError(cover);
    ASSERT_EQ(g.CurrentPage(), 1);
    g.Tab()->setCurrentIndex(0);
    EXPECT_EQ(g.CurrentPage(), 0);
    g.Tab()->setCurrentIndex(1);
    DeliverStatus(2, 2);
    EXPECT_EQ(g.CurrentPage(), 0);
    // A record that says the scanner is fine again lets the counter forward.
    DeliverError(cover);
    DeliverError(ErrorForm("SIMSCAN DX100", 0x80, 0x00, 0x00, 0x00));
    EXPECT_EQ(g.CurrentPage(), 1);
    DeliverStatus(2, 3);
    EXPECT_EQ(g.CurrentPage(), 0);
}

TEST_F(GuideWindow, MoreInfoOpensTheErrorsHelpTopicOrSaysThereIsNone) {
    // The tree has no help files: the box says so.
    CfixguideDlg& g = Open();
    DeliverError(ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x00));
    g.Button()->click();
    ASSERT_TRUE(WaitUntil([] { return !plat::ShownMessageBoxes().empty(); }));
    const plat::ShownMessageBox box = plat::ShownMessageBoxes().back();
    EXPECT_EQ(box.text, "Help file not installed.");
    EXPECT_EQ(box.caption, "Fixalon");
    EXPECT_EQ(box.type & plat::MB_ICONMASK, plat::MB_ICONINFORMATION);
    dialog_.reset();

    // A guide with the family's help file: the error's topic by its code.
    const std::string dir = OwnFolder("[ErType]\n00038001=jam\n", "[Common]\nNoticeError=1\n[FileMap]\nSIMSCAN D=SIMSCANDX\n");
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(dir, "SIMSCANDXGUID.CHM"), "help"));
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(dir, "VLJPGUID.CHM"), "help"));
    CfixguideDlg& own = Open(dir);
    plat::ClearShownMessageBoxes();
    DeliverError(ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x00));
    own.OnCommand(kCmdMoreInfo);
    ASSERT_TRUE(WaitUntil([] { return !plat::OpenedHelpRequests().empty(); }));
    plat::OpenedHelp help = plat::OpenedHelpRequests().back();
    EXPECT_EQ(help.file, plat::JoinPath(dir, "SIMSCANDXGUID.CHM"));
    EXPECT_EQ(help.command, plat::HH_HELP_CONTEXT);
    EXPECT_EQ(help.data, 0x038001u);
    // A cleared state has no context: the file's topic page.
    DeliverError(ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x03, 0x00));
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&own, &f1);
    ASSERT_TRUE(WaitUntil([] { return plat::OpenedHelpRequests().size() == 2; }));
    help = plat::OpenedHelpRequests().back();
    EXPECT_EQ(help.command, plat::HH_DISPLAY_TOPIC);
    EXPECT_EQ(help.data, 0u);
    // The power help: no VLAP file here.
    own.OnCommand(kCmdPowerHelp);
    ASSERT_TRUE(WaitUntil([] { return !plat::ShownMessageBoxes().empty(); }));
    EXPECT_EQ(plat::ShownMessageBoxes().back().text, "Help file not installed.");
}

TEST_F(GuideWindow, AnUnknownIdentifyIsReported) {
    Open();
    DeliverError(ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x00, 2));
    DeliverError(ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x00, -5));
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "fixguide received unknown identify - 2");
    EXPECT_EQ(boxes[1].text, "fixguide received unknown identify - -5");
    EXPECT_EQ(boxes[0].caption, "Fixalon");
    EXPECT_EQ(boxes[0].type & plat::MB_ICONMASK, 0u);
    EXPECT_EQ(dialog_->ErrorPage()->CodeText().toStdString(), "Edit");  // nothing else changed
}

TEST_F(GuideWindow, APowerOffNoticeShowsItsBalloon) {
    const std::string title(300, 't');
    const std::string dir = OwnFolder("[Lot6]\nLot6BalloonTitle=" + title +
                                          "\nLot6BalloonScannerName=qel-xxxx is qel-xxxx\n",
                                      "[Common]\n");
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(dir, "VLAPGUID.CHM"), "help"));
    CfixguideDlg& g = Open(dir);
    std::vector<uint8_t> notice(52, 0);
    std::memcpy(notice.data(), "SIMSCAN DX100 AB", 16);  // no terminator inside the name
    notice[16] = 2;
    Deliver(notice, errorguide::kPowerOffTag);
    EXPECT_EQ(g.LastBalloonTitle().toStdString(), std::string(63, 't'));
    EXPECT_EQ(g.LastBalloonText().toStdString(),
              "SIMSCAN DX100 AB is SIMSCAN DX100 AB\nClick here for details about the scanner's power setting.");
    EXPECT_EQ(g.TrayCallback(), kBalloonCallback);
    // A press on the icon while the balloon is up only restores the icon's data.
    g.OnTrayNotify(CfixguideDlg::TrayEvent::LeftDown);
    EXPECT_EQ(g.TrayCallback(), kTrayCallback);
    // A click on the balloon opens the power help.
    Deliver(notice, errorguide::kPowerOffTag);
    g.OnTrayNotify(CfixguideDlg::TrayEvent::BalloonClick);
    EXPECT_EQ(g.TrayCallback(), kTrayCallback);
    ASSERT_TRUE(WaitUntil([] { return !plat::OpenedHelpRequests().empty(); }));
    EXPECT_EQ(plat::OpenedHelpRequests().back().file, plat::JoinPath(dir, "VLAPGUID.CHM"));
    EXPECT_EQ(plat::OpenedHelpRequests().back().command, plat::HH_DISPLAY_TOPIC);
    // The installed texts, for the default.
    dialog_.reset();
    CfixguideDlg& tree = Open();
    Deliver(notice, errorguide::kPowerOffTag);
    EXPECT_EQ(tree.LastBalloonTitle().toStdString(), "The scanner is about to turn off because it is not in use");
    EXPECT_EQ(tree.LastBalloonText().toStdString().substr(0, 30), "Scanner name: SIMSCAN DX100 AB");
}

TEST_F(GuideWindow, TheTrayMenuOffersWhatTheSettingsFileAllows) {
    CfixguideDlg& g = Open();
    std::unique_ptr<QMenu> menu(g.BuildTrayMenu());
    EXPECT_EQ(MenuIds(menu.get()), (std::vector<std::string>{"32790", "[2]", "[7]", "32788", "32799", "32777", "-", "1006"}));
    EXPECT_FALSE(MenuAction(menu.get(), kCmdSilentMode)->isChecked());
    EXPECT_TRUE(MenuAction(menu.get(), kCmdNoticeError)->isChecked());
    EXPECT_EQ(MenuAction(menu.get(), kCmdNoticePage)->text().toStdString(), "Page Counter");
    // The installed display time is 10 seconds: the third item.
    EXPECT_TRUE(MenuAction(menu.get(), kCmd10Seconds)->isChecked());
    EXPECT_FALSE(MenuAction(menu.get(), kCmdAlways)->isChecked());
    EXPECT_EQ(MenuAction(menu.get(), kCmdExit)->text().toStdString(), "Exit");
    EXPECT_EQ(g.Tab()->tabText(0).toStdString(), "Page count");
    EXPECT_EQ(g.Tab()->tabText(1).toStdString(), "Error");
    // While the about box is open its item is grayed.
    bool grayed = false;
    std::string version, caption;
    QTimer::singleShot(0, [&] {
        std::unique_ptr<QMenu> during(g.BuildTrayMenu());
        grayed = !MenuAction(during.get(), kCmdAbout)->isEnabled();
        QWidget* about = QApplication::activeModalWidget();
        if (!about) return;
        caption = about->windowTitle().toStdString();
        if (auto* label = about->findChild<QLabel*>("1007")) version = label->text().toStdString();
        about->close();
    });
    g.OnCommand(kCmdAbout);
    EXPECT_TRUE(grayed);
    EXPECT_EQ(caption, "About this Software");
    EXPECT_EQ(version, "Version 4.4.0");
    EXPECT_TRUE(MenuAction(std::unique_ptr<QMenu>(g.BuildTrayMenu()).get(), kCmdAbout)->isEnabled());

    // Without the settings file: the power help, the about box and Exit, and
    // a click on the icon does not open the popup.
    dialog_.reset();
    CfixguideDlg& bare = Open(OwnFolder("[Common]\n", nullptr));
    menu.reset(bare.BuildTrayMenu());
    EXPECT_EQ(MenuIds(menu.get()), (std::vector<std::string>{"32799", "32777", "-", "1006"}));
    bare.OnTrayNotify(CfixguideDlg::TrayEvent::LeftUp);
    QCoreApplication::processEvents();
    EXPECT_EQ(State(), kStandBy);
}

TEST_F(GuideWindow, MenuCommandsStoreTheirSettingsForTheUser) {
    CfixguideDlg& g = Open();
    const auto stored = [](const char* name) {
        return static_cast<int>(plat::RegReadDword(plat::HKEY_CURRENT_USER, kRegistryKey, name, 99));
    };
    g.OnCommand(kCmdSilentMode);
    EXPECT_TRUE(g.SilentMode());
    EXPECT_EQ(stored("SilentMode"), 1);
    g.OnCommand(kCmdNoticeError);
    EXPECT_FALSE(g.NoticeError());
    EXPECT_EQ(stored("NoticeError"), 0);
    g.OnCommand(kCmdNoticePage);
    EXPECT_EQ(stored("NoticePage"), 0);
    struct Case {
        int command, seconds;
        bool autoHide;
    };
    const Case cases[] = {{kCmdNotDisplay, 0, true}, {kCmd5Seconds, 5, true},     {kCmd10Seconds, 10, true},
                          {kCmd30Seconds, 30, true}, {kCmd60Seconds, 60, true},   {kCmd300Seconds, 300, true},
                          {kCmdAlways, -1, false}};
    for (const Case& c : cases) {
        g.OnCommand(c.command);
        EXPECT_EQ(g.DisplayTime(), c.seconds) << c.command;
        EXPECT_EQ(g.TickCount(), RztHoldingTimes(c.seconds).Ticks()) << c.command;
        EXPECT_EQ(stored("HoveringTime"), c.seconds) << c.command;
        EXPECT_EQ(plat::WaitForSingleObject(g.AutoHideEvent(), 0) == plat::WAIT_OBJECT_0, c.autoHide) << c.command;
    }
    // "Always" also shows the popup, as a click on the tray icon does.
    EXPECT_TRUE(WaitUntil([&] { return State() == kKeepPos; }));
    // A guide started later takes the user's settings over the file's.
    dialog_.reset();
    CfixguideDlg& again = Open();
    EXPECT_TRUE(again.SilentMode());
    EXPECT_FALSE(again.NoticeError());
    EXPECT_EQ(again.DisplayTime(), -1);
}

TEST_F(GuideWindow, OnlyTheMenusExitAsksBeforeTheGuideEnds) {
    struct Case {
        const char* name;
        std::function<void(CfixguideDlg&)> leave;
        int answer;  // pushed for the box, 0: none expected
        bool ends;
    };
    const Case cases[] = {
        {"exit, yes", [](CfixguideDlg& g) { g.OnCommand(kCmdExit); }, plat::IDYES, true},
        {"exit, no", [](CfixguideDlg& g) { g.OnCommand(kCmdExit); }, plat::IDNO, false},
        {"another program's close",
         [](CfixguideDlg& g) { plat::SendMessageTimeout(g.Window(), plat::WM_CLOSE, 0, 0, 5000, nullptr); }, 0, true},
        {"message 0x401 after an exit asked",
         [](CfixguideDlg& g) {
             plat::PushHeadlessMessageBoxAnswer(plat::IDNO);
             g.OnCommand(kCmdExit);
             WaitUntil([] { return !plat::ShownMessageBoxes().empty(); });
             plat::ClearShownMessageBoxes();
             plat::SendMessageTimeout(g.Window(), kForceCloseMessage, 0, 0, 5000, nullptr);
         },
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CfixguideDlg& g = Open();
        bool ended = false;
        QObject::connect(&g, &QDialog::finished, [&] { ended = true; });
        plat::ClearShownMessageBoxes();
        if (c.answer) plat::PushHeadlessMessageBoxAnswer(c.answer);
        c.leave(g);
        WaitUntil([&] { return ended; }, c.ends ? 5000 : 200);
        EXPECT_EQ(ended, c.ends);
        const auto boxes = plat::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(boxes[0].text,
                      "If you exit this application, you cannot see error message from scanner. \nExit anyway?");
            EXPECT_EQ(boxes[0].caption, "Fixalon");
            EXPECT_EQ(boxes[0].type & plat::MB_TYPEMASK, plat::MB_YESNO);
            EXPECT_EQ(g.ExitRequested(), c.ends);
        }
        // An ended guide's window is gone for other processes.
        EXPECT_EQ(plat::FindWindow(errorguide::kGuideWindowClass, nullptr) == nullptr, c.ends);
        dialog_.reset();
    }
}

TEST_F(GuideWindow, EnterAndEscapeDoNothing) {
    CfixguideDlg& g = Open();
    bool ended = false;
    QObject::connect(&g, &QDialog::finished, [&] { ended = true; });
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(&g, static_cast<Qt::Key>(key));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
    EXPECT_NE(plat::FindWindow(errorguide::kGuideWindowClass, nullptr), nullptr);
}

TEST_F(GuideWindow, ThePopupRisesStaysForItsTimeAndSetsDown) {
    CfixguideDlg& g = Open();
    const int steps = g.StepCount();
    EXPECT_EQ(steps, (g.PopupRect().height() + 4) / 5);
    plat::RECT r{};
    ASSERT_TRUE(plat::GetWindowRect(g.Window(), &r));
    EXPECT_EQ(r.bottom - r.top, 0);  // placed at the edge, no height
    const int before = g.MovesMade();
    g.OnCommand(kCmdShow);
    ASSERT_TRUE(WaitUntil([&] { return State() == kKeepPos; }));
    EXPECT_TRUE(WaitUntil([&] { return g.MovesMade() - before == steps + 1; }));  // steps 0 to the step count
    ASSERT_TRUE(plat::GetWindowRect(g.Window(), &r));
    EXPECT_EQ(r.bottom - r.top, 5 * steps);
    EXPECT_TRUE(g.isVisible());
    // The display time (10 s of 1 ms ticks here) over, the mouse away: down again.
    ASSERT_TRUE(WaitUntil([&] { return State() == kStandBy; }));
    EXPECT_TRUE(WaitUntil([&] { return !g.isVisible(); }));
    EXPECT_EQ(g.CurrentStep(), 0);
    ASSERT_TRUE(plat::GetWindowRect(g.Window(), &r));
    EXPECT_EQ(r.bottom - r.top, 0);
}

TEST_F(GuideWindow, AlwaysShownStaysUntilTheCloseButton) {
    CfixguideDlg& g = Open();
    g.OnCommand(kCmdAlways);
    ASSERT_TRUE(WaitUntil([&] { return State() == kKeepPos; }));
    g.OnMouseEnter();
    g.OnMouseLeave();
    EXPECT_FALSE(WaitUntil([&] { return State() != kKeepPos; }, 150));
    // The caption strip's close button: a press and release inside it.
    RztCustomCtrl* strip = g.Caption();
    const QPoint inside = strip->CloseButtonRect().center();
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, inside);
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, inside);
    ASSERT_TRUE(WaitUntil([&] { return State() == kStandBy; }));
    EXPECT_EQ(g.CurrentStep(), 0);
    EXPECT_EQ(g.DisplayTime(), -1);  // read again from the settings: the user's "always"
}

TEST_F(GuideWindow, DisplayTimeZeroOpensOnlyOnRequest) {
    CfixguideDlg& g = Open();
    g.OnCommand(kCmdNotDisplay);
    DeliverError(ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x00));
    EXPECT_FALSE(WaitUntil([&] { return State() != kStandBy; }, 100));
    EXPECT_TRUE(g.Tray().Blinking());  // the icon asks to be looked at
    g.OnTrayNotify(CfixguideDlg::TrayEvent::LeftUp);
    EXPECT_FALSE(g.Tray().Blinking());
    EXPECT_EQ(g.TickCount(), 100);  // shown for 10 seconds
    EXPECT_TRUE(WaitUntil([&] { return State() == kKeepPos; }));
}

TEST_F(GuideWindow, SilentModeKeepsAwayWhileAJobIsCounted) {
    CfixguideDlg& g = Open();
    g.OnCommand(kCmdSilentMode);
    DeliverStatus(1);
    EXPECT_TRUE(g.CounterPending());
    EXPECT_FALSE(WaitUntil([&] { return State() != kStandBy; }, 100));
    // Shown by request, it leaves as soon as the mouse is away, whatever the time.
    g.OnCommand(kCmdAlways);
    g.OnMouseEnter();
    g.OnCommand(kCmdShow);
    ASSERT_TRUE(WaitUntil([&] { return State() == kKeepPos; }));
    EXPECT_FALSE(WaitUntil([&] { return State() != kKeepPos; }, 100));
    g.OnMouseLeave();
    EXPECT_TRUE(WaitUntil([&] { return State() == kStandBy; }));
}

TEST_F(GuideWindow, TheMouseOverThePopupKeepsItUp) {
    CfixguideDlg& g = Open();
    g.OnMouseEnter();
    g.OnCommand(kCmdShow);
    ASSERT_TRUE(WaitUntil([&] { return State() == kKeepPos; }));
    EXPECT_FALSE(WaitUntil([&] { return State() != kKeepPos; }, 200));  // 10 "seconds" are long over
    g.OnMouseLeave();
    EXPECT_TRUE(WaitUntil([&] { return State() == kStandBy; }));
}

TEST_F(GuideWindow, TheCaptionStripPinsRedrawsAndIgnoresAReleaseOutside) {
    CfixguideDlg& g = Open();
    RztCustomCtrl* strip = g.Caption();
    EXPECT_EQ(strip->objectName().toStdString(), "777");
    EXPECT_EQ(strip->height(), kCaptionStripHeight);
    EXPECT_EQ(strip->width(), g.width());
    EXPECT_EQ(strip->CloseButtonRect().size(), QSize(13, 11));
    EXPECT_EQ(strip->Title().toStdString(), "Fixalon");
    // Pressed on the close button, released outside it: nothing.
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, strip->CloseButtonRect().center());
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, QPoint(40, 5));
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(State(), kStandBy);
    // The left button toggles the pin and does nothing else.
    const QPoint pin = strip->LeftButtonRect().center();
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, pin);
    EXPECT_EQ(strip->PinState(), 1);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, pin);
    EXPECT_EQ(strip->PinState(), 0);
    EXPECT_EQ(State(), kStandBy);
    // A change of the system colours draws the strip in the new caption colour.
    QPalette palette = g.palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 120, 30));
    g.setPalette(palette);
    QCoreApplication::processEvents();
    EXPECT_EQ(strip->BackBuffer().toImage().pixelColor(1, 1), QColor(10, 120, 30));
}

TEST_F(GuideWindow, TheTabUnderTheMouseIsFramedButNotFilled) {
    CfixguideDlg& g = Open();
    CRztTab* tab = g.Tab();
    QPalette p = tab->palette();
    p.setColor(QPalette::Button, QColor(200, 0, 0));
    p.setColor(QPalette::Highlight, QColor(0, 0, 200));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0, 200, 0));
    tab->setPalette(p);
    tab->setAutoFillBackground(false);
    g.show();
    const QRect hot = tab->tabRect(0);  // tab 1 is selected
    QTest::mouseMove(tab, hot.center());
    EXPECT_EQ(tab->HotItem(), 0);
    QImage shot = tab->grab().toImage();
    const QPoint corner(hot.left() + 2, hot.top() + 2);
    EXPECT_NE(shot.pixelColor(corner), QColor(200, 0, 0));                      // no fill
    EXPECT_EQ(shot.pixelColor(hot.right() - 1, hot.bottom() - 1), QColor(0, 0, 200));  // the highlight edge
    EXPECT_EQ(shot.pixelColor(hot.left(), hot.top() + 3), QColor(0, 200, 0));   // the grey edge
    const QRect selected = tab->tabRect(1);
    EXPECT_EQ(shot.pixelColor(selected.left() + 2, selected.top() + 2), QColor(230, 230, 230));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tab, &leave);
    EXPECT_EQ(tab->HotItem(), -1);
    shot = tab->grab().toImage();
    EXPECT_EQ(shot.pixelColor(corner), QColor(200, 0, 0));
    // A click on a tab shows its page.
    QTest::mouseClick(tab, Qt::LeftButton, Qt::NoModifier, hot.center());
    EXPECT_EQ(g.CurrentPage(), 0);
    EXPECT_TRUE(g.CounterPage()->isVisible());
    EXPECT_FALSE(g.ErrorPage()->isVisible());
}

// The language file's corrections move the window and its controls; a
// right-to-left language takes the mirrored dialog at the left edge.
TEST_F(GuideWindow, LayoutCorrectionsAndRightToLeft) {
    const std::string dir = OwnFolder(
        "[Common]\nErrorData=Fehler\n[DeltaOffset]\nfixguideDlg.bottom=-10\nfixguideDlg.Button.left=20\n"
        "RZTErrorDlg.ScannerName.top=3\nRZTCountDlg.PageCount.right=-5\n"
        "[SIMSCAN]\n00038001=the family's own jam text\n",
        "[Common]\nNoticeError=1\n", "RZTER0401.ini");
    CfixguideDlg& g = Open(dir, "0401");
    EXPECT_TRUE(g.RightToLeft());
    EXPECT_EQ(g.objectName().toStdString(), "104");
    EXPECT_EQ(g.PopupRect().height(), kDialogHeight + 10);
    EXPECT_EQ(g.Button()->geometry().left(), kDialogWidth - 112 - 20);
    EXPECT_EQ(g.ErrorPage()->findChild<QLabel*>("1014")->geometry().top(), -3);
    EXPECT_EQ(g.CounterPage()->findChild<QLabel*>("1046")->geometry().right(), 160 + 230 - 1 + 5);
    EXPECT_EQ(g.Tab()->tabText(1).toStdString(), "Fehler");
    // The model section is the product name up to its first blank.
    DeliverError(ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x00));
    EXPECT_EQ(g.ErrorPage()->MessageText().toStdString(), "the family's own jam text");
    g.OnCommand(kCmdShow);
    ASSERT_TRUE(WaitUntil([&] { return State() == kKeepPos; }));
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(plat::GetWorkArea(&left, &top, &right, &bottom));
    plat::RECT r{};
    ASSERT_TRUE(plat::GetWindowRect(g.Window(), &r));
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.bottom, bottom);
    DeliverError(ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x00, 7));
    EXPECT_EQ(plat::ShownMessageBoxes().back().type & plat::MB_RTLREADING, plat::MB_RTLREADING);
}

// ---- screenshots for a person to look at (under Xvfb) ----

TEST_F(GuideWindow, ScreenshotErrorPage) {
    CfixguideDlg& g = Open();
    g.OnCommand(kCmdAlways);
    DeliverError(ErrorForm("SIMSCAN DX100", 0x83, 0x80, 0x01, 0x39));
    ASSERT_TRUE(WaitUntil([&] { return State() == kKeepPos; }));
    WaitUntil([] { return false; }, 20);  // the last moves drawn
    plat::test::TakeWindowShot(&g, "fixguide_error");
    EXPECT_EQ(g.ErrorPage()->CodeText().toStdString(), "[038001 , 39]");
}

TEST_F(GuideWindow, ScreenshotCounterPage) {
    CfixguideDlg& g = Open();
    g.OnCommand(kCmdAlways);
    DeliverStatus(1);
    DeliverStatus(2, 12);
    ASSERT_TRUE(WaitUntil([&] { return State() == kKeepPos; }));
    WaitUntil([] { return false; }, 20);
    plat::test::TakeWindowShot(&g, "fixguide_counter");
    EXPECT_EQ(g.CounterPage()->TotalPages().toStdString(), "00000012");
}

TEST_F(GuideWindow, ScreenshotAboutBoxAndTrayMenu) {
    CfixguideDlg& g = Open();
    std::unique_ptr<QMenu> menu(g.BuildTrayMenu());
    menu->popup(QPoint(40, 40));
    QCoreApplication::processEvents();
    plat::test::TakeWindowShot(menu.get(), "fixguide_traymenu");
    menu->close();
    bool shot = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* about = QApplication::activeModalWidget()) {
            plat::test::TakeWindowShot(about, "fixguide_about");
            shot = true;
            about->close();
        }
    });
    g.OnCommand(kCmdAbout);
    EXPECT_TRUE(shot);
}

}  // namespace
}  // namespace fixguide::test
