// Start-up, model families, the main frame and the device lockers, through
// the real scanner access library down to the simulated scanner.
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceLockers.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PanelApp.h"
#include "panel/panelapp/XqpDialog.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/base/Errors.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "simscanner/SimScanner.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

using ShellTest = PanelTest;

// The SEND DIAGNOSTIC commands this process sent to device 0 since the last call.
int ShellDiagnosticsSent() {
    // A failed log read returns -1, which equals neither 0 nor 1, the counts the callers expect,
    // so it cannot pass for "nothing sent". The final argument makes the read empty the log, so
    // that two calls in a row count separate stretches.
    std::vector<SimScannerLoggedCommand> log(4096);
    uint32_t n = 0;
    if (SimScannerGetCommandLog(0, log.data(), static_cast<uint32_t>(log.size()), &n, 1) != 0) return -1;
    int sent = 0;
    for (uint32_t i = 0; i < n; ++i) sent += log[i].cdb[0] == 0x1D;
    return sent;
}

// Flags match in either letter case and after either "/" or "-". A flag that takes a value uses up
// the next argument, so in the /PWDPATH row "pwd.ini" becomes the password path and "set.xqp" is
// left as the settings path. Of two plain paths the first wins, and /PAGE without a number leaves
// page 0.
TEST(CommandLine, FlagsPathsAndPages) {
    struct Case {
        std::vector<const char*> args;
        int page;
        const char* settings;
        const char* password;
        int result;
        int jobs;
    } cases[] = {
        {{"/page:3"}, 3, "", "", 0, 0},
        {{"-PAGE:3"}, 3, "", "", 0, 0},
        {{"/PAGE"}, 0, "", "", 0, 0},
        {{"/TOOLBOX", "/PAGE:12"}, 12, "", "", 0, 0},
        {{"/PATH", "a.xqp"}, 0, "a.xqp", "", 0, 0},
        {{"first.xqp", "second.xqp"}, 0, "first.xqp", "", 0, 0},
        {{"/PWDPATH", "pwd.ini", "set.xqp"}, 0, "set.xqp", "pwd.ini", 0, 0},
        {{"/GETXqpSETDATA", "/path", "out.xqp"}, 0, "out.xqp", "", 0, 1},
        {{"/SETPASSWORD", "/NOSUCH"}, 0, "", "", -6, 1},
        {{"/PRODUCT:SIMSCAN DX100"}, 0, "", "", 0, 0},
    };
    for (const Case& c : cases) {
        CMyCommandLineInfo info;
        // The parser gets a normal argument vector, so the program name stands first and the row's
        // arguments start at index 1.
        std::vector<const char*> argv{"panelapp"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        info.ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        // The first argument labels a failure, so a row needs at least one.
        EXPECT_EQ(info.GetStartPage(), c.page) << c.args[0];
        EXPECT_EQ(info.m_settingsPath, c.settings) << c.args[0];
        EXPECT_EQ(info.m_passwordPath, c.password) << c.args[0];
        EXPECT_EQ(info.m_resultCode, c.result) << c.args[0];
        EXPECT_EQ(info.IsBackupMode(), c.jobs) << c.args[0];
        EXPECT_EQ(info.IsToolRole(), 1);
    }
}

// IsModel asks whether the device's name begins with the family's name, while the tables are
// looked up by product name and a number. An unknown product gives -1, the same answer Dulva gives
// for 9, so the value alone does not tell the two apart.
TEST(ModelFamilies, PrefixTestsAndTables) {
    const RztDeviceID ilvanA(model::IlvanA);
    EXPECT_TRUE(ilvanA.IsModel(model::Ilvan));
    EXPECT_FALSE(RztDeviceID("SIMSCAN").IsModel(model::Ilvan));
    EXPECT_FALSE(RztDeviceID(model::Ilvan).IsModel(model::IlvanLower));  // case counts
    EXPECT_TRUE(RztDeviceID(nullptr).IsSameName(""));
    EXPECT_EQ(ModelTableValueOf(model::PersonalD, 5), 256);
    EXPECT_EQ(ModelTableValueOf(model::Dulva, 9), -1);
    EXPECT_EQ(ModelTableValue2Of(model::Dulva, 11), 0);
    EXPECT_EQ(ModelTableValueOf("SIMSCAN QQ100", 5), -1);
    // The two spellings are compared with each other rather than with a fixed number, so a change
    // to one entry has to be made to the other too.
    EXPECT_EQ(ModelTableValueOf(model::VemorA, 5), ModelTableValueOf(model::VemorLower, 5));
    EXPECT_TRUE(IsSupportedProduct(model::XantuLower));
    EXPECT_FALSE(IsSupportedProduct("SIMSCAN QQ100"));
}

// The family tests take no argument: a default-constructed group asks about the scanner the
// current main frame has selected. Each row therefore needs its own simulated scanner and its own
// frame. PersonalD passes both the D and the E test, but PersonalE fails the D test, so the
// relation runs one way.
TEST_F(ShellTest, FamilyTestsFollowTheCurrentScanner) {
    struct Case {
        const char* product;
        int (RztDeviceGroup::*test)() const;
        int expected;
    } cases[] = {
        {model::IlvanA, &RztDeviceGroup::IsJorvaGroup, 1},
        {model::PersonalD, &RztDeviceGroup::IsPersonalScannerD, 1},
        {model::PersonalD, &RztDeviceGroup::IsPersonalScannerE, 1},
        {model::PersonalE, &RztDeviceGroup::IsPersonalScannerD, 0},
        {model::PersonalA, &RztDeviceGroup::IsRtosGeneration, 1},
        {model::DulvaZ, &RztDeviceGroup::IsDulvaDjGroup, 1},
        {model::Dulva, &RztDeviceGroup::IsDulvaDjGroup, 0},
        {model::PirnoA, &RztDeviceGroup::IsZimraGroup, 1},
        {model::KelvarF, &RztDeviceGroup::IsEntryGroup, 1},
    };
    for (const Case& c : cases) {
        // The previous row's scanner is closed before the simulated devices are replaced, so that
        // this row opens the new one.
        rztwc_Close(0);
        Devices({c.product});
        // The frame lives for one pass of the loop. None is left after the last row, which the
        // checks below the loop depend on.
        CMainFrame frame(false, false);
        ASSERT_EQ(frame.SelectFirstOpenable(), 1) << c.product;
        // The parentheses around the member pointer expression are required, because a call binds
        // tighter than the .* operator.
        EXPECT_EQ((RztDeviceGroup().*c.test)(), c.expected) << c.product;
    }
    // Without a frame every test answers 0 and the tables their defaults.
    EXPECT_EQ(RztDeviceGroup().IsJorvaGroup(), 0);
    EXPECT_EQ(GetModelTableValue(5), -1);
}

// The option in the file is a wish and the scanner's capability bit can veto it. When the bit
// cannot be read, the file's value stands.
TEST_F(ShellTest, SaveRestoreOptionNeedsTheScannersBackupBit) {
    Devices({model::Dulva});
    ASSERT_TRUE(plat::WritePrivateProfileString(model::Dulva, "SaveRestore", "1",
                                                (ProgramFolderWithSlash() + "XqpSettings.ini").c_str()));
    CMainFrame frame(false, false);
    ASSERT_EQ(frame.SelectFirstOpenable(), 1);
    CIniInfo info;
    info.Load();
    // The file says 1 but the scanner lacks the bit, so loading turns the option off in memory.
    EXPECT_EQ(info.m_saveRestore, 0);  // VPD byte 115 bit 3 clear
    EXPECT_EQ(info.m_powerOffTimer, 1);
    // Another program holds the scanner: the option stays as written.
    plat::HANDLE held = plat::CreateMutex(nullptr, plat::FALSE, (std::string("Global\\KvrtwCommandMutex") + model::Dulva).c_str());
    // The mutex was created without being owned, so its existence under this scanner's name is
    // enough to make the scanner count as taken. The handle has to stay open until the load is
    // done. The value returns from 0 to 1 because each load starts again from the file.
    info.Load();
    EXPECT_EQ(info.m_saveRestore, 1);
    plat::CloseHandle(held);
}

// Entries are numbered by equal names among the supported scanners, while the target number stays
// the device's own. With devices 0 to 3 and number 1 unsupported, the table holds targets 0, 2 and
// 3.
TEST_F(ShellTest, ScannerTableNumbersEqualNamesAndSkipsUnsupportedModels) {
    Devices({model::Jorva, "SIMSCAN QQ100", model::Jorva, model::Jorva});
    CMainFrame frame(false, false);
    frame.FindScanners();
    ASSERT_EQ(frame.Count(), 3);
    EXPECT_STREQ(frame.Record(0).productName, "SIMSCAN JV100");
    EXPECT_STREQ(frame.Record(1).productName, "SIMSCAN JV100 #2");
    EXPECT_STREQ(frame.Record(2).productName, "SIMSCAN JV100 #3");
    EXPECT_EQ(frame.Record(1).targetId, 2);

    // Choosing the second from the tray list opens it by its plain name.
    frame.OnTrayNotify(kTrayLeftButtonUp);
    ASSERT_NE(frame.LastTrayMenu(), nullptr);
    ASSERT_EQ(frame.LastTrayMenu()->actions().size(), 3);
    // The menu's actions stand in table order, so action 1 is record 1, whose target is 2. Index
    // and target differ here, which shows that the record's target is the one opened.
    frame.LastTrayMenu()->actions()[1]->trigger();
    EXPECT_EQ(frame.CurrentIndex(), 1);
    EXPECT_EQ(frame.TrayIconId(), kIconCurrent);
    EXPECT_EQ(frame.CurrentInfo()->GetTargetId(), 2);
    // A name too long for its suffix is cut, never over the address bytes.
    rztwc_Close(0);
    Devices({"SIMSCAN JV100ABC", "SIMSCAN JV100ABC"});
    frame.FindScanners();
    ASSERT_EQ(frame.Count(), 2);
    // The name already has 16 characters and " #2" needs three more, so its last three give way:
    // 13 characters plus the suffix make 16 again.
    EXPECT_STREQ(frame.Record(1).productName, "SIMSCAN JV100 #2");
    EXPECT_EQ(frame.Record(1).targetId, 1);

    // Such an entry still opens from the tray list, and the model tests see
    // the scanner's own name, not the cut one.
    rztwc_Close(0);
    Devices({model::DulvaZ, model::DulvaZ});
    frame.FindScanners();
    ASSERT_EQ(frame.Count(), 2);
    EXPECT_STREQ(frame.Record(1).productName, "SIMSCAN DX100 #2");
    frame.OnTrayNotify(kTrayLeftButtonUp);
    ASSERT_NE(frame.LastTrayMenu(), nullptr);
    frame.LastTrayMenu()->actions()[1]->trigger();
    ASSERT_EQ(frame.CurrentIndex(), 1);
    EXPECT_EQ(frame.CurrentInfo()->GetTargetId(), 1);
    EXPECT_STREQ(frame.CurrentInfo()->GetProductName(), model::DulvaZ);
    EXPECT_EQ(RztDeviceGroup().IsDulvaZGroup(), 1);
}

// The timers are driven by direct OnTimer calls, so nothing waits for the 500 ms to pass.
TEST_F(ShellTest, TrayBlinksWithoutScannerAndStopsAfterRescan) {
    Devices({});
    CMainFrame frame(false, true);
    frame.FindScanners();
    frame.UpdateTrayIcon(1);
    EXPECT_TRUE(frame.TimerRunning(kBlinkTimer));
    EXPECT_EQ(frame.TimerInterval(kBlinkTimer), 500);
    const int first = frame.TrayIconId();
    frame.OnTimer(kBlinkTimer);
    const int second = frame.TrayIconId();
    frame.OnTimer(kBlinkTimer);
    EXPECT_NE(first, second);
    // Either icon may come first. What counts is that one tick changes to the other icon and a
    // second tick changes back.
    EXPECT_TRUE((first == kIconBlinkA && second == kIconBlinkB) || (first == kIconBlinkB && second == kIconBlinkA));
    EXPECT_EQ(frame.TrayIconId(), first);
    EXPECT_EQ(frame.TrayIcon()->toolTip(), "Dialvane");
    EXPECT_FALSE(frame.IsCommandEnabled(ID_SELECT_SCANNER));

    // A rescan that finds nothing says so; one that finds a scanner ends the blinking.
    EXPECT_TRUE(frame.OnCommand(ID_RESCAN));
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::ShownMessageBoxes()[0].caption, "Error");
    Devices({model::Galet});
    EXPECT_TRUE(frame.OnCommand(ID_RESCAN));
    EXPECT_EQ(frame.CurrentIndex(), 0);
    EXPECT_EQ(frame.TrayIconId(), kIconCurrent);
    EXPECT_FALSE(frame.TimerRunning(kBlinkTimer));
    EXPECT_TRUE(frame.TimerRunning(kPollTimer));  // launcher role
    EXPECT_EQ(frame.TimerInterval(kPollTimer), 1000);
    // Still the one box from the failed rescan: a successful one adds none.
    EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u);
}

// The first constructor argument selects the tool role, which has its own right-click menu;
// without it the frame acts as the launcher.
TEST_F(ShellTest, TrayMenusOfTheRoles) {
    Devices({model::Galet});
    // View Only starts set when the password file holds an administrator password.
    {
        // This frame serves to learn the password file's path. The password has to be in the file
        // before the tool frame below is constructed, since that frame takes its View Only state
        // from it at the start.
        CMainFrame probe(true, false);
        ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", "AdminString", "x1", probe.PasswordFilePath().c_str()));
    }
    CMainFrame tool(true, false);
    EXPECT_EQ(tool.IsViewOnly(), 1);
    tool.SelectFirstOpenable();
    tool.OnTrayNotify(kTrayRightButtonUp);
    ASSERT_NE(tool.LastTrayMenu(), nullptr);
    EXPECT_EQ(tool.LastTrayMenu()->objectName(), "menu131");
    // Starting from false makes a menu without the View Only entry fail as well as one where it is
    // unchecked.
    bool checked = false;
    for (QAction* a : tool.LastTrayMenu()->actions())
        if (a->data().toInt() == ID_VIEW_ONLY_TOOL) checked = a->isChecked();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(tool.TimerRunning(kPollTimer));  // the tool does not poll

    // While the main dialog is open a left click shows no scanner list, and
    // the busy flag disables the guarded commands.
    tool.BusyFlag(CMainFrame::kBusyMainDialog) = 1;
    QMenu* before = tool.LastTrayMenu();
    tool.OnTrayNotify(kTrayLeftButtonUp);
    // The same pointer as before means that the click built no new menu.
    EXPECT_EQ(tool.LastTrayMenu(), before);
    EXPECT_FALSE(tool.IsCommandEnabled(ID_RESCAN));
    tool.BusyFlag(CMainFrame::kBusyMainDialog) = 0;

    CMainFrame launcher(false, false);
    launcher.OnTrayNotify(kTrayRightButtonUp);
    EXPECT_EQ(launcher.LastTrayMenu()->objectName(), "menu130");
    // Separators in a Qt menu are actions too, so any the menu has are part of the 9.
    EXPECT_EQ(launcher.LastTrayMenu()->actions().size(), 9);
}

TEST_F(ShellTest, ToolStartsOnceAndHandsItsPageToTheRunningOne) {
    Devices({model::Galet});
    ASSERT_TRUE(plat::WritePrivateProfileString("ENV", "RETRY_MAX", "0", PanelEnvIniPath().c_str()));
    const std::string options = ProgramFolderWithSlash() + "XqpSettings.ini";
    // The option has to be in the file before InitInstance, because the tool loads its options
    // during start-up.
    ASSERT_TRUE(plat::WritePrivateProfileString(model::Galet, "VendorId", "7", options.c_str()));
    CpanelappApp running;
    const char* first[] = {"panelapp"};
    // The tool opens its main dialog modally as it starts; the test closes
    // it as the user would, once it is up.
    QTimer closer;
    bool dialogOpened = false;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // The timer fires repeatedly because the dialog does not exist at first. The pointer is
        // tested before use, and ticks that come before the dialog is visible do nothing.
        if (CXqpDialog* d = OpenMainDialog(); d && d->isVisible()) {
            dialogOpened = true;
            d->OnCancel();
        }
    });
    // The timer must run before InitInstance, which does not return until the modal dialog is
    // closed; its ticks are delivered by the dialog's own event loop.
    closer.start(5);
    ASSERT_TRUE(running.InitInstance(1, first));
    closer.stop();
    // Without this check a start that skipped the dialog would pass unnoticed.
    EXPECT_TRUE(dialogOpened);
    ASSERT_NE(running.MainFrame(), nullptr);
    EXPECT_EQ(running.m_isToolRole, 1);
    EXPECT_EQ(running.MainFrame()->CurrentIndex(), 0);
    ASSERT_NE(running.MainFrame()->Locker(), nullptr);
    // The tool reads the scanner's options as it starts.
    EXPECT_EQ(TheIniInfo().m_path, options);
    EXPECT_EQ(TheIniInfo().m_vendorId, 7);

    // The second start runs its own role object against the same names.
    CMyCommandLineInfo second;
    const char* args[] = {"panelapp", "/TOOL", "-PAGE:5"};
    second.ParseCommandLine(3, args);
    CpanelappApp other;  // the second start's application object
    // Constructing a second application object in the same process leaves the first one as the
    // current application.
    ASSERT_EQ(ThePanelApp(), &running);
    // The parsed command line is handed over directly instead of through InitInstance, so this
    // object only goes through the instance lock and opens no frame of its own.
    other.m_cmdInfo = second;
    KvrToolDelegator secondTool(other);
    // The running tool already holds the names, so the lock is refused. The refusal is also the
    // hand-over: it passes page 5 on and shows no message.
    EXPECT_EQ(secondTool.AcquireInstanceLock(), 0);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    // The page request arrives at the running frame through its window.
    // (The time-out is a bound; the wait ends when the message is handled.)
    EXPECT_TRUE(QTest::qWaitFor([&running] { return running.m_pageRequest == 5; }, 20000));
    EXPECT_EQ(running.ExitInstance(), 0);
}

// InitInstance returns false for an unknown flag in both cases, and the exit code makes the
// difference: -6 along with a password job, 0 when the flag stands alone.
TEST_F(ShellTest, UnknownFlagEndsWithoutWindow) {
    CpanelappApp app;
    const char* args[] = {"panelapp", "/GETPASSWORD", "/WHAT"};
    EXPECT_FALSE(app.InitInstance(3, args));
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_EQ(app.ExitInstance(), -6);
    CpanelappApp plain;
    const char* only[] = {"panelapp", "/WHAT"};
    EXPECT_FALSE(plain.InitInstance(2, only));
    EXPECT_EQ(plain.ExitInstance(), 0);
}

// Two Chinese language ids are folded into the main ones: Hong Kong becomes Taiwan's 0404 and
// Singapore becomes mainland China's 0804. Others, such as US English, come back as their own four
// hex digits.
TEST(Language, UserLanguageIds) {
    EXPECT_EQ(GetUserLanguageId(0x0c04), "0404");
    EXPECT_EQ(GetUserLanguageId(0x1004), "0804");
    EXPECT_EQ(GetUserLanguageId(0x0409), "0409");
}

// The locker each family gets, chosen from name, revision and firmware.
TEST_F(ShellTest, LockerOfEachFamily) {
    enum Kind { kGeneric, kNull, kOrbix, kTovren, kVrsXantu, kVrsIlvan };
    // For Xantu, revision 1000 leads to the VRS locker; at revision 0100 the firmware decides,
    // with 0G99 still generic and 0H01 already Orbix. Rasko at 0100 gets Orbix even with 0A00.
    // Letter case matters too, as the lower-case spellings of the Ilvan and Vemor names get other
    // lockers.
    struct Case {
        const char* product;
        const char* revision;
        const char* firmware;
        Kind kind;
        const char* version;
    } cases[] = {
        {model::Xantu, "1000", "0A00", kVrsXantu, "0A00"}, {model::Xantu, "0100", "0G99", kGeneric, "0G99"},
        {model::Xantu, "0100", "0H01", kOrbix, "0H01"},    {model::Rasko, "0100", "0A00", kOrbix, "0A00"},
        {model::Rasko, "1000", "0A00", kVrsXantu, "0A00"}, {model::IlvanA, "0100", "0A00", kVrsIlvan, "0000"},
        {"simscan IL100A", "0100", "0A00", kTovren, "0000"}, {model::VemorA, "0100", "0A00", kVrsXantu, "0000"},
        {model::VemorLower, "0100", "0A00", kOrbix, "0000"}, {model::Dulva, "0100", "0A00", kGeneric, "0000"},
    };
    for (const Case& c : cases) {
        rztwc_Close(0);
        // Revision and firmware are given to the simulated scanner as it is created, because the
        // locker is chosen when the frame selects the scanner.
        Devices({c.product}, std::string("Revision=") + c.revision + "\nFirmware=" + c.firmware + "\n");
        CMainFrame frame(false, false);
        ASSERT_EQ(frame.SelectFirstOpenable(), 1) << c.product;
        IDeviceLocker* l = frame.Locker();
        ASSERT_NE(l, nullptr);
        const Kind kinds[] = {kGeneric, kNull, kOrbix, kTovren, kVrsXantu, kVrsIlvan};
        (void)kinds;
        // The first matching type wins and whatever matches none counts as generic. A new locker
        // type has to be added to this chain, or its rows would read as kGeneric.
        Kind got = dynamic_cast<VRSIlvanDevLocker*>(l)   ? kVrsIlvan
                   : dynamic_cast<VRSXantuDevLocker*>(l) ? kVrsXantu
                   : dynamic_cast<TovrenMe2DevLocker*>(l) ? kTovren
                   : dynamic_cast<OrbixDevLocker*>(l)    ? kOrbix
                   : dynamic_cast<NullDevLocker*>(l)     ? kNull
                                                         : kGeneric;
        EXPECT_EQ(got, c.kind) << c.product << " " << c.revision << " " << c.firmware;
        EXPECT_STREQ(l->GetFirmwareVersion(), c.version) << c.product;
        EXPECT_EQ(l->IsBehindKqv(), c.kind == kVrsXantu || c.kind == kVrsIlvan ? 1 : 0);
    }
}

TEST_F(ShellTest, BusyScannerGetsTheNullLockerThatFailsEveryPhase) {
    Devices({model::VemorLower});
    CMainFrame frame(false, false);
    frame.FindScanners();
    ASSERT_EQ(frame.Count(), 1);
    // The locker is chosen inside Select, so the name has to be taken from before that call until
    // it returns. Finding the scanners is done earlier, while nothing holds them.
    plat::HANDLE held = plat::CreateMutex(nullptr, plat::FALSE, "Global\\KvrtwCommandMutex#VRS0");
    frame.Collection()->Select(0);
    plat::CloseHandle(held);
    ASSERT_NE(dynamic_cast<NullDevLocker*>(frame.Locker()), nullptr);
    try {
        frame.CurrentInfo()->Lock();
        ADD_FAILURE() << "no exception";
    } catch (const panelappException& e) {
        EXPECT_EQ(e.m_nCode, -1);
    }
    // Unlock still returns 1 after the failed Lock, so clean-up code can call it without a second
    // exception.
    EXPECT_EQ(frame.CurrentInfo()->Unlock(), 1);
    // Chosen again while the scanner answers, it gets its own locker.
    frame.Collection()->Select(0);
    EXPECT_NE(dynamic_cast<OrbixDevLocker*>(frame.Locker()), nullptr);
}

TEST_F(ShellTest, GenericLockerSendsTheSetupPhaseWhenTheModelAsks) {
    struct Case {
        const char* product;
        int diagnostics;
    } cases[] = {{model::Dulva, 1}, {model::Jorva, 0}};
    for (const Case& c : cases) {
        rztwc_Close(0);
        Devices({c.product});
        CMainFrame frame(false, false);
        ASSERT_EQ(frame.SelectFirstOpenable(), 1);
        ASSERT_NE(dynamic_cast<GenericDevLocker*>(frame.Locker()), nullptr);
        // Called for its side effect: it empties the log of what opening the scanner sent, so the
        // next count covers Lock alone.
        ShellDiagnosticsSent();
        EXPECT_EQ(frame.CurrentInfo()->Lock(), 1);
        EXPECT_EQ(ShellDiagnosticsSent(), c.diagnostics) << c.product;
        EXPECT_EQ(frame.CurrentInfo()->Unlock(), 1);
        // The count after Lock emptied the log, so this one covers Unlock alone: Dulva sends one
        // command in each phase, Jorva none in either.
        EXPECT_EQ(ShellDiagnosticsSent(), c.diagnostics) << c.product;
        // The global exclusive access of the pass-through is refused: no phase.
        // (With the system layer, a handle that names no scanner needs no lock.)
    }
}

// Byte 181 starts with all bits set, so the result shows both that bit 0 is cleared and that the
// other seven are kept: 0xFF becomes 0xFE.
TEST_F(ShellTest, IlvanLockerClearsTheSettingsFlagOnLeaving) {
    Devices({model::JorvaA});
    ASSERT_EQ(SimScannerControl(0, "eeprom 181 255"), 0);
    CMainFrame frame(false, false);
    ASSERT_EQ(frame.SelectFirstOpenable(), 1);
    EXPECT_EQ(frame.CurrentInfo()->Lock(), 1);
    EXPECT_EQ(frame.CurrentInfo()->Unlock(), 1);
    uint8_t b = 0;
    ASSERT_EQ(SimScannerGetMemory(0, 0, 181, &b, 1), 0);
    EXPECT_EQ(b, 0xFE);
}

}  // namespace

#include "platform/testsupport/WindowShot.h"

#include <QDialog>
#include <QLabel>

namespace {

TEST_F(ShellTest, ScreenshotsOfTheAboutBoxAndTrayMenus) {
    auto about = MakeAboutBox(nullptr);
    about->show();
    // The dialog's controls carry their numeric control id as object name, which is how the label
    // is found.
    auto* product = about->findChild<QLabel*>("1094");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->text(), "Dialvane\r\nVersion 3. 7. 16. 0");
    plat::test::TakeWindowShot(about.get(), "panelapp_about");

    Devices({model::Galet, model::Jorva});
    CMainFrame launcher(false, false);
    launcher.SelectFirstOpenable();
    launcher.OnTrayNotify(kTrayRightButtonUp);
    ASSERT_NE(launcher.LastTrayMenu(), nullptr);
    plat::test::TakeWindowShot(launcher.LastTrayMenu(), "panelapp_tray_menu130");
    launcher.OnTrayNotify(kTrayLeftButtonUp);
    ASSERT_EQ(launcher.LastTrayMenu()->actions().size(), 2);
    // SelectFirstOpenable chose entry 0, and the list marks the current scanner with a check.
    EXPECT_TRUE(launcher.LastTrayMenu()->actions()[0]->isChecked());
    plat::test::TakeWindowShot(launcher.LastTrayMenu(), "panelapp_tray_scanners");
}

}  // namespace
