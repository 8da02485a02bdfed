// The launcher role's button poll: a scanner button or function key starts
// its configured program (this test program in a child role), or signals
// the event relay.
#include "panel/panelapp/LaterParts.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PanelApp.h"
#include "panel/panelapp/SelectDialogs.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/WindowShot.h"
#include "simscanner/SimScanner.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The launched program: sets the event named by its argument.
int LaunchedProgram(const std::vector<std::string>& args) {
    if (args.empty()) return 2;
    plat::HANDLE e = plat::OpenEvent(plat::EVENT_MODIFY_STATE, plat::FALSE, args[0].c_str());
    if (!e) return 3;
    plat::SetEvent(e);
    plat::CloseHandle(e);
    return 0;
}
const bool kLaunchedRole = plat::test::RegisterChildRole("panel-launched", LaunchedProgram);

constexpr char kProfile[] = "Software\\Korvane\\Korvane TWAIN32\\Dialvane\\";

class ButtonLaunchTest : public PanelTest {
protected:
    void TearDown() override {
        frame.reset();
        PanelTest::TearDown();
    }
    void Current(const char* product) {
        frame.reset();
        rztwc_Close(0);
        Devices({product});
        frame = std::make_unique<CMainFrame>(false, false);
        ASSERT_EQ(frame->SelectFirstOpenable(), 1) << product;
    }
    // Entry `section` starts this program, which sets the event `name`.
    static void Configure(const std::string& section, const std::string& name) {
        ASSERT_TRUE(kLaunchedRole);
        plat::RegWriteString(plat::HKEY_CURRENT_USER, kProfile + section, "Path", plat::test::SelfExe());
        plat::RegWriteString(plat::HKEY_CURRENT_USER, kProfile + section, "Argument", "--korvane-child panel-launched " + name);
    }
    static void Press(const std::string& button) { ASSERT_EQ(SimScannerControl(0, ("button " + button).c_str()), 0); }
    // Whether the event is set within a bound (the started program sets it).
    static bool Started(plat::HANDLE e) { return plat::WaitForSingleObject(e, 20000) == plat::WAIT_OBJECT_0; }

    std::unique_ptr<CMainFrame> frame;
};

TEST_F(ButtonLaunchTest, ScanButtonAndFunctionKeysStartTheirPrograms) {
    Current(model::Dulva);
    plat::HANDLE scan = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "panelLaunchScan");
    plat::HANDLE third = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "panelLaunchThird");
    Configure("Setting", "panelLaunchScan");
    Configure("Setting3", "panelLaunchThird");
    Press("start 0");
    PollScannerButtons();
    EXPECT_TRUE(Started(scan));
    Press("key 24");  // 0x18: function 3 on this model
    PollScannerButtons();
    EXPECT_TRUE(Started(third));
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    plat::CloseHandle(scan);
    plat::CloseHandle(third);
}

TEST_F(ButtonLaunchTest, BlankPathsAndFailedStartsAreReported) {
    Current(model::Dulva);
    Configure("Setting2", "unused");
    // A plug-in entry with a plug-in name replaces the Setting entry, here with no path.
    plat::RegWriteString(plat::HKEY_CURRENT_USER, std::string(kProfile) + "Plugin2", "Default", "Some plug-in");
    Press("key 16");  // function 2
    PollScannerButtons();
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::ShownMessageBoxes()[0].text, "The setting of the path is blank. \nCheck the setting of Dialvane.");
    plat::ClearShownMessageBoxes();
    plat::RegWriteString(plat::HKEY_CURRENT_USER, std::string(kProfile) + "Setting4", "Path",
                         programFolder + "/no-such-program");
    Press("key 32");  // function 4
    PollScannerButtons();
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::ShownMessageBoxes()[0].caption, "Launch");
}

TEST_F(ButtonLaunchTest, EachStartShowsTheStartingNoticeUntilItsTimerEnds) {
    Current(model::Dulva);
    plat::RegWriteDword(plat::HKEY_CURRENT_USER, std::string(kProfile) + "Common", "DlgTimerInterval", 60000);
    plat::HANDLE scan = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "panelLaunchNotice");
    Configure("Setting", "panelLaunchNotice");
    Press("start 0");
    PollScannerButtons();
    EXPECT_TRUE(Started(scan));
    QDialog* notice = frame->StartingNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->objectName().toStdString(), "150");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->parent(), nullptr);
    auto* text = notice->findChild<QLabel*>("1041");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text().toStdString(), "Now starting ...");
    plat::test::TakeWindowShot(notice, "panelapp_starting_notice");
    EXPECT_TRUE(frame->TimerRunning(kNoticeTimer));
    EXPECT_EQ(frame->TimerInterval(kNoticeTimer), 60000);
    // A start while the notice is up keeps that one notice.
    frame->ShowStartingNotice();
    EXPECT_EQ(frame->StartingNotice(), notice);
    frame->OnTimer(kNoticeTimer);
    EXPECT_EQ(frame->StartingNotice(), nullptr);
    EXPECT_FALSE(frame->TimerRunning(kNoticeTimer));
    // A blank path is reported before any notice.
    Press("none");
    plat::RegWriteString(plat::HKEY_CURRENT_USER, std::string(kProfile) + "Setting", "Path", "");
    Press("start 0");
    PollScannerButtons();
    EXPECT_EQ(frame->StartingNotice(), nullptr);
    EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u);
    plat::CloseHandle(scan);
}

TEST_F(ButtonLaunchTest, FunctionTenSignalsTheEventRelayOnTheNamedModels) {
    Current(model::Vemor);
    plat::HANDLE relay = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "LaunchXqp");
    Press("key 10");
    PollScannerButtons();
    EXPECT_EQ(plat::WaitForSingleObject(relay, 0), plat::WAIT_OBJECT_0);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());  // no entry started
    plat::ResetEvent(relay);
    Press("key 11");  // no entry: nothing
    PollScannerButtons();
    EXPECT_NE(plat::WaitForSingleObject(relay, 0), plat::WAIT_OBJECT_0);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    plat::CloseHandle(relay);
}

// The start-button set-up of the Brakvel model: the function-key table is
// backed up once, and the key the user picks becomes the start button.
class StartButtonSetupTest : public ButtonLaunchTest {
protected:
    static uint8_t H3t(uint32_t at) {
        uint8_t b = 0;
        EXPECT_EQ(SimScannerGetMemory(0, 2, at, &b, 1), 0);
        return b;
    }
    static void SetH3t(uint32_t at, int value) {
        ASSERT_EQ(SimScannerControl(0, ("h3t " + std::to_string(at) + " " + std::to_string(value)).c_str()), 0);
    }
    // Answers the start-button dialog with key `key` (-1: Cancel) once it is up.
    static void AnswerStartButtonDialog(int key) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, key] {
            auto* dialog = dynamic_cast<CStartButtonDlg*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer->stop();
            timer->deleteLater();
            if (key < 0) {
                dialog->reject();
                return;
            }
            dialog->Key(key)->setChecked(true);
            dialog->accept();
        });
        timer->start(10);
    }
    std::string Backup() const { return plat::test::ReadFile(plat::JoinPath(programFolder, "1234.e2p")); }
};

TEST_F(StartButtonSetupTest, AKeyBecomesTheStartButtonAfterABackup) {
    Current(model::Brakvel);
    for (int i = 0; i < 4; ++i) SetH3t(30 + i, i + 1);  // the scanner's identity bytes
    SetH3t(127, 0x11);
    plat::PushHeadlessMessageBoxAnswer(plat::IDYES);
    AnswerStartButtonDialog(1);  // F2
    RunStartButtonSetup();
    const auto shown = plat::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "The start button is not set in the scanner function key.\n(Adapter " +
                                 std::to_string(PanelDeviceCollection()->GetCurrent()->GetHostAdapterId()) + ",SCSI ID " +
                                 std::to_string(PanelDeviceCollection()->GetCurrent()->GetTargetId()) +
                                 ",KR-H30)\nDo you want to set the start button to the function key?");
    EXPECT_EQ(shown[0].caption, "Dialvane");
    EXPECT_EQ(H3t(126), 0xF0);
    EXPECT_EQ(H3t(125), 0);
    EXPECT_EQ(H3t(127), 0x11);
    // The backup holds the table as it was before the change.
    const std::string backup = Backup();
    ASSERT_EQ(backup.size(), 128u);
    EXPECT_EQ(backup[30], 1);
    EXPECT_EQ(static_cast<uint8_t>(backup[126]), 0);

    // Set up already: no question; a missing backup is written again, an
    // existing one stays as it is.
    plat::ClearShownMessageBoxes();
    std::remove(plat::JoinPath(programFolder, "1234.e2p").c_str());
    RunStartButtonSetup();
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    EXPECT_EQ(static_cast<uint8_t>(Backup()[126]), 0xF0);
    SetH3t(126, 0);
    SetH3t(30, 1);
    plat::PushHeadlessMessageBoxAnswer(plat::IDYES);
    AnswerStartButtonDialog(-1);  // Cancel: nothing written
    RunStartButtonSetup();
    EXPECT_EQ(H3t(126), 0);
    EXPECT_EQ(static_cast<uint8_t>(Backup()[126]), 0xF0);
    plat::PushHeadlessMessageBoxAnswer(plat::IDNO);
    RunStartButtonSetup();
    EXPECT_EQ(H3t(125) | H3t(126), 0);
}

TEST_F(StartButtonSetupTest, OtherModelsAFolderWithoutWriteAccessAndAFailedRead) {
    // A longer name that begins with the Brakvel name is another model.
    Current("KR-H300");
    RunStartButtonSetup();
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    Current(model::Dulva);
    RunStartButtonSetup();
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());

    Current(model::Brakvel);
    for (int i = 0; i < 4; ++i) SetH3t(30 + i, i + 1);
    {
        CpanelappApp app;
        app.m_folderWritable = 0;
        RunStartButtonSetup();
    }
    auto shown = plat::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Error");
    EXPECT_EQ(shown[0].text.rfind("It is not authorized to write into the folder which is installed Dialvane. \n", 0),
              0u)
        << shown[0].text;
    EXPECT_TRUE(Backup().empty());

    plat::ClearShownMessageBoxes();
    ASSERT_EQ(SimScannerControl(0, "disconnect"), 0);
    RunStartButtonSetup();
    shown = plat::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.rfind("Can not get the EEPROM data. \n", 0), 0u) << shown[0].text;
    ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
}

}  // namespace
