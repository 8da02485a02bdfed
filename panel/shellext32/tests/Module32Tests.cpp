// The 32-bit generation of the shell extension on the simulated scanner:
// its commands as the scanner receives them, the three builds' servers and
// registration, and the Device Set page in the scanner's property sheet,
// whose apply reaches the scanner's setting image and a new sheet reads it
// back.
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext32/Build32.h"
#include "panel/shellext32/Commands32.h"
#include "panel/shellext32/DeviceSet32.h"
#include "panel/shellext32/Dialogs32.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext32/ModelTables32.h"
#include "panel/shellext32/PageSet32.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/com/Registration.h"
#include "platform/com/ShellExtension.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowScreenshot.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "simscanner/SimScanner.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QSlider>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

using namespace shellext32;

// Creates the QApplication the widgets need, once for the whole test program: the static
// initializer runs at the first call and creates nothing if another application object exists. The
// object is not deleted here.
void EnsureApp32() {
    // Qt reads this variable when the application object is constructed, so it has to be set
    // first. A value already in the environment is kept, which lets the tests run on a real
    // display.
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv for its whole life, so they are static and
    // not locals of this call.
    static int argc = 1;
    static char arg0[] = "shellext32_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// Replaces devices.ini whole, so it lists exactly one device, and lines adds keys to that device's
// section. The ASSERT leaves this function and not the test, which is why callers wrap it in
// ASSERT_NO_FATAL_FAILURE.
void UseDevice32(const std::string& lines) {
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"),
                                      "[Devices]\nCount=1\n[Device0]\nInternalName=SimScanner-0000\n" + lines + "\n"));
}

// The page set of this test program bound to SimScanner-0000, as a sheet binds it.
void OpenSimDevice32() {
    // A binding left by an earlier device is dropped first; InitDeviceAccess then runs before
    // BindPageDevice, the same order as in CShellExt::AddDevicePages.
    ReleaseStiDevice();
    // sizeof covers the terminator: 15 characters and one zero of 2 bytes each, 32 bytes in all.
    std::memcpy(ThePageSet().deviceName, u"SimScanner-0000", sizeof u"SimScanner-0000");
    InitDeviceAccess();
    BindPageDevice();
    // No page procedure runs here to fill the record, and the diagnostic commands are given this
    // record, so it gets the bound device by hand.
    DeviceSetData().record.sti = ThePageSet().sti;
}

// Polls the condition while running the event loop, so work queued by the widgets can finish. The
// condition is tested before the first round, so one that already holds returns at once; one that
// stays false ends with false after 5 seconds instead of hanging the test.
bool WaitFor32(const std::function<bool()>& condition) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 5000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Gives each test the same start: a Qt application, message boxes that are recorded and answered
// from a queue instead of shown, an empty record of them, and the xantupanel build. Tests that
// need another build select it themselves, and TearDown puts xantupanel back.
class Shellext32 : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApp32();
        ASSERT_GE(SimScannerDeviceCount(), 0);
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        SelectBuild32("xantupanel");
    }
    void TearDown() override {
        ReleaseStiDevice();
        SelectBuild32("xantupanel");
    }
    // Reads one byte from the simulated scanner itself, not from the image held in DeviceSetData,
    // so it shows what really arrived there. A failed read gives -1, which no byte value 0..255
    // can equal.
    static int Memory(uint32_t at) {
        uint8_t b = 0xEE;
        return SimScannerGetMemory(0, 1, at, &b, 1) == 0 ? b : -1;
    }
};

// Counts each table's rows per device type, so a row moved to another type is caught even though
// the total stays the same. Both lists add up to 99; the tables differ, for example, in type 3
// with 10 rows against 12, and in types 15 and 16, which YorbelModelTable lacks.
TEST_F(Shellext32, ModelTablesHaveTheirRowsPerDeviceType) {
    struct Case {
        const ModelTableRow* table;
        std::map<int, int> counts;
    };
    const Case cases[] = {
        {XantuModelTable(), {{1, 16}, {2, 4}, {3, 10}, {4, 2}, {5, 1}, {6, 12}, {7, 6}, {8, 3}, {9, 28}, {10, 1},
                             {12, 8}, {13, 3}, {14, 1}, {15, 2}, {16, 2}}},
        {YorbelModelTable(), {{1, 16}, {2, 4}, {3, 12}, {4, 2}, {5, 2}, {6, 12}, {7, 6}, {8, 3}, {9, 28}, {10, 1},
                              {12, 8}, {13, 3}, {14, 2}}},
    };
    for (const Case& c : cases) {
        std::map<int, int> counts;
        int rows = 0;
        for (const ModelTableRow* r = c.table; r->vendorLength != 0; ++r, ++rows) {
            ++counts[r->type];
            EXPECT_EQ(r->productLength, std::strlen(r->product));
        }
        EXPECT_EQ(rows, 99);
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_F(Shellext32, LooksTheDeviceUpWithoutRegardToCaseAndGivesType20ToAnUnlistedOne) {
    struct Case {
        const char* name;
        const char* build;
        DeviceType type;
        DeviceState state;
    };
    // SIMSCAN DX110 gives type 16 in one build and 20 in the other, so the result depends on the
    // selected build as well as on the name. State 1 covers both an unlisted name and a listed
    // type that cannot be served.
    const Case cases[] = {
        {"simscan dx100", "xantupanel", 13, 0},
        {"SIMSCAN DX110", "xantupanel", 16, 0},
        {"SIMSCAN DX110", "yorbelpanel", 20, 1},  // the earlier build has no type 16
        {"SIMSCAN JV100", "xantupanel", 5, 1},    // a type the mini driver cannot serve
        {"Unknown 1", "xantupanel", 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectBuild32(c.build);
        ASSERT_NO_FATAL_FAILURE(UseDevice32(std::string("Model=36\nDeviceName=") + c.name));
        OpenSimDevice32();
        EXPECT_EQ(ThePageSet().deviceType, c.type);
        EXPECT_EQ(ThePageSet().modelRow >= 0, c.type != 20);
        EXPECT_EQ(ThePageSet().deviceState, c.state);
    }
}

TEST_F(Shellext32, DiagnosticCommandsByBuildAndType) {
    // The first argument is the command number, the second the device type. The names are padded
    // with blanks to 16 characters and the comparison includes the blanks: "GET IMP-LIFE 2" has 14
    // characters and needs two.
    EXPECT_STREQ(DiagnosticCommandName(1, 7), "DEBUG,H3T,RED   ");
    EXPECT_STREQ(DiagnosticCommandName(2, 13), "DEBUG,E2T,WRT   ");
    EXPECT_STREQ(DiagnosticCommandName(12, 16), "GET IMP-LIFE 2  ");
    EXPECT_EQ(DiagnosticCommandName(13, 16), nullptr);
    SelectBuild32("yorbelpanel");
    EXPECT_STREQ(DiagnosticCommandName(5, 13), "GET IMP-LIFE    ");
    EXPECT_EQ(DiagnosticCommandName(6, 13), nullptr);  // no firmware-version command in the earlier build
}

// The setting write and commit reach the scanner's setting image, with the
// length's high byte in the CDB for the long form of type 16.
TEST_F(Shellext32, SettingWritesReachTheScannersImage) {
    ASSERT_NO_FATAL_FAILURE(UseDevice32("Model=37\nDeviceName=SIMSCAN DX110"));  // type 16
    OpenSimDevice32();
    ASSERT_EQ(ThePageSet().deviceState, 0);
    PageRecord* r = &DeviceSetData().record;
    EXPECT_EQ(RunDiagnosticCommand(r, 13, nullptr, 0), 0);
    ASSERT_EQ(ReadDeviceSettings(), 1);
    EXPECT_EQ(DeviceSetData().settingLength, 511);
    // Pick roller 4 x 500 written with the long form (352 bytes: 0x01 0x60).
    DecodeCounters();
    // The values are changed after DecodeCounters, which takes them from the image just read and
    // would overwrite an earlier change. 2000 divided by 500 is the 4 expected at byte 60.
    DeviceSetData().countB = 2000;
    DeviceSetData().powerMinutes = 55;
    uint32_t logged = 0;
    SimScannerGetCommandLog(0, nullptr, 0, &logged, 1);  // start the log afresh
    ASSERT_EQ(WriteChangedSettingBlock(), 1);
    SimScannerLoggedCommand sent[8] = {};
    ASSERT_EQ(SimScannerGetCommandLog(0, sent, 8, &logged, 1), 0);
    // The write is the last command sent, so its entry is at logged - 1; without this check an
    // empty log would index below the array.
    ASSERT_GE(logged, 1u);
    // The length takes two bytes of the CDB, high byte first: 0x01 x 256 + 0x60 is 256 + 96 = 352.
    const uint8_t longWrite[6] = {0x1D, 0, 0, 0x01, 0x60, 0};
    EXPECT_EQ(std::memcmp(sent[logged - 1].cdb, longWrite, 6), 0);
    ASSERT_EQ(RunDiagnosticCommand(r, kDiagCommit, nullptr, 0), 1);
    EXPECT_EQ(Memory(60), 4);
    EXPECT_EQ(Memory(328), 0x8B);
    // The second read refills the image from the scanner, so the 2000 below comes from there and
    // not from the value set above.
    ASSERT_EQ(ReadDeviceSettings(), 1);
    DecodeCounters();
    EXPECT_EQ(DeviceSetData().countB, 2000);
    EXPECT_EQ(WriteChangedSettingBlock(), 0);  // nothing changed: nothing sent
}

TEST_F(Shellext32, Type3CountGoesToTheThreeBytesAt109Only) {
    ASSERT_NO_FATAL_FAILURE(UseDevice32("Model=36\nDeviceName=SIMSCAN E3"));  // type 3
    OpenSimDevice32();
    ASSERT_EQ(ReadDeviceSettings(), 1);
    DecodeCounters();
    DeviceSetData().countA = 0x010203;
    // 0 means the setting block has no change to send: the count of type 3 is not written with it
    // but by WriteChangedEepromAt109.
    EXPECT_EQ(WriteChangedSettingBlock(), 0);
    ASSERT_EQ(WriteChangedEepromAt109(), 1);
    ASSERT_EQ(RunDiagnosticCommand(&DeviceSetData().record, kDiagCommit, nullptr, 0), 1);
    // The count 0x010203 is stored high byte first, then low, then middle: 0x01, 0x03, 0x02.
    EXPECT_EQ(Memory(109), 0x01);
    EXPECT_EQ(Memory(110), 0x03);
    EXPECT_EQ(Memory(111), 0x02);
    ASSERT_EQ(ReadDeviceSettings(), 1);
    DecodeCounters();
    EXPECT_EQ(DeviceSetData().countA, 0x010203);
}

// The page's dialogs: each opened over the page set of this program, run by
// a driver that sets its controls and presses its buttons.
class Dialogs32 : public Shellext32 {
protected:
    // Brings the page set to the state a setting dialog works on. The device is bound and its
    // state checked before the settings are read, and the model flags are computed last, when both
    // are in place.
    void Open(const char* name) {
        ASSERT_NO_FATAL_FAILURE(UseDevice32(std::string("Model=36\nDeviceName=") + name));
        OpenSimDevice32();
        ASSERT_EQ(ThePageSet().deviceState, 0);
        ASSERT_EQ(ReadDeviceSettings(), 1);
        ComputeModelFlags();
    }
    void TearDown() override {
        // The driver is a lambda that may hold references to the finished test's locals, so it is
        // removed before anything else can open a dialog.
        shellext::SetSettingDialogDriver(nullptr);
        Shellext32::TearDown();
    }
    // Controls carry their dialog id in decimal as object name, so Press(d, 1) clicks the button
    // named "1".
    static void Press(QDialog& d, int id) { d.findChild<QPushButton*>(QString::number(id))->click(); }
    static void SetText(QDialog& d, int id, int v) {
        auto* e = d.findChild<QLineEdit*>(QString::number(id));
        e->setText(QString::number(v));
    }
};

TEST_F(Dialogs32, OffsetDialogWritesTheFlatbedByteOfAType13Model) {
    ASSERT_NO_FATAL_FAILURE(Open("Sundel 40Cd"));  // type 13 with a flatbed
    bool stayedOpen = false;
    shellext::SetSettingDialogDriver([&](QDialog& d) {
        plat::test::SaveCheckedScreenshot(d, "shellext32-offset-dialog");
        auto* units = d.findChild<QComboBox*>("3002");
        ASSERT_EQ(units->count(), 3);
        units->setCurrentIndex(0);  // "Flat bed"
        SetText(d, 1030, -3);
        SetText(d, 1031, 2);
        // Queued before the press, because the confirmation is asked within the click and takes
        // its answer from the queue.
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Press(d, 1);
        stayedOpen = d.isVisible();
    });
    EXPECT_EQ(ShowOffsetDialog32(nullptr), plat::IDOK);
    EXPECT_FALSE(stayedOpen);
    // Sub and main share the byte: the low half 0xB is sign bit 8 plus 3 for main -3, the high
    // half 0x2 is sub 2.
    EXPECT_EQ(Memory(55), 0x2B);
    EXPECT_EQ(DeviceSetData().image[55], 0x2B);
}

TEST_F(Dialogs32, OffsetOutsideTheTypesRangeIsRefusedAndCleared) {
    ASSERT_NO_FATAL_FAILURE(Open("SIMSCAN DX100"));  // type 13, front and back
    // 0x0E has the low half 1110: sign bit 8 and magnitude 6, so -6. The image in memory is
    // altered, not the scanner, so byte 53 can show afterwards whether a write took place.
    DeviceSetData().image[53] = 0x0E;  // main -6: the 3-bit magnitude allows it, the type does not
    bool stayedOpen = false;
    QString main;
    shellext::SetSettingDialogDriver([&](QDialog& d) {
        Press(d, 1);
        stayedOpen = d.isVisible();
        main = d.findChild<QLineEdit*>("1030")->text();
    });
    ShowOffsetDialog32(nullptr);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(main, "0");
    EXPECT_EQ(Memory(53), 0);  // nothing written
}

TEST_F(Dialogs32, DetailDialogWritesTheAdfMagnificationOfType8) {
    ASSERT_NO_FATAL_FAILURE(Open("Yorbel 6050"));  // type 8 with a flatbed
    shellext::SetSettingDialogDriver([&](QDialog& d) {
        plat::test::SaveCheckedScreenshot(d, "shellext32-detail-dialog");
        d.findChild<QSlider*>("1063")->setValue(-5);
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Press(d, 3);
        EXPECT_TRUE(d.isVisible());  // the dialog stays open after a write
    });
    ShowMagnificationDialog32(nullptr);
    // The magnitude 5 sits in the low bits and the minus sign is 0x40 here; type 14 in the next
    // test has its sign at 0x80.
    EXPECT_EQ(Memory(10), 0x45);
    EXPECT_EQ(DeviceSetData().image[10], 0x45);
}

// The earliest build opens the Detail dialog for type 14: the +-3.1 %
// ranges, byte 56 for the ADF and byte 57 for the flatbed.
TEST_F(Dialogs32, DetailDialogOfTheEarliestBuildWritesType14Magnifications) {
    SelectBuild32("yorbelpanel");
    ASSERT_NO_FATAL_FAILURE(Open("Pomrak 3090"));  // type 14 with a flatbed
    ASSERT_EQ(ThePageSet().deviceType, 14);
    QString range, fbRange;
    int adfHigh = 0;
    shellext::SetSettingDialogDriver([&](QDialog& d) {
        auto text = [&d](const char* id) {
            auto* l = d.findChild<QLabel*>(id);
            return l ? l->text() : QString("(no label)");
        };
        range = text("3027");
        fbRange = text("3031");
        adfHigh = d.findChild<QSlider*>("1063")->maximum();
        EXPECT_FALSE(d.findChild<QSlider*>("1065")->isEnabled());
        d.findChild<QSlider*>("1063")->setValue(-5);
        d.findChild<QSlider*>("1067")->setValue(7);
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Press(d, 3);
    });
    ShowMagnificationDialog32(nullptr);
    EXPECT_EQ(range.toStdString(), "(-3.1 -- 3.1%)");
    EXPECT_EQ(fbRange.toStdString(), "(-3.1 -- 3.1%)");
    // The slider counts tenths of a percent: 31 is the 3.1 % of the label, and the -5 set above is
    // -0.5 %.
    EXPECT_EQ(adfHigh, 31);
    EXPECT_EQ(Memory(56), 0x85);
    EXPECT_EQ(Memory(57), 0x07);
}

TEST_F(Dialogs32, PowerModeDialogSendsTheLowPowerCommand) {
    ASSERT_NO_FATAL_FAILURE(Open("Yorbel 6050"));
    // Bit 0 is cleared in the image first, so the dialog opens with 1022 checked and choosing 3023
    // is a real change.
    DeviceSetData().image[21] = 0;
    shellext::SetSettingDialogDriver([&](QDialog& d) {
        plat::test::SaveCheckedScreenshot(d, "shellext32-power-mode-dialog");
        EXPECT_TRUE(d.findChild<QRadioButton*>("1022")->isChecked());
        d.findChild<QRadioButton*>("3023")->setChecked(true);
        Press(d, 1);
    });
    ShowPowerModeDialog32(nullptr);
    EXPECT_EQ(DeviceSetData().image[21] & 1, 1);
}

// The installer's registration of a build: the earliest build registers
// itself; the others carry no scripts, and their classes are entered as
// the registrar would enter them.
void Register32(const char* path, const Build32& build) {
    plat::HMODULE module = plat::LoadLibraryA(path);
    ASSERT_NE(module, nullptr);
    // The function is taken from the loaded module, so the registration runs with the module's own
    // build and path, not those of the test program.
    auto reg = reinterpret_cast<HRESULT (*)()>(plat::GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(reg, nullptr);
    const HRESULT hr = reg();
    if (build.hasScripts) {
        ASSERT_EQ(hr, plat::S_OK);
        return;
    }
    // Without scripts RunScript32 returns before it writes anything, so the default "none" has to
    // come back for the class key.
    EXPECT_LT(hr, 0);
    EXPECT_EQ(plat::RegReadString(plat::HKEY_CLASSES_ROOT, plat::ClassKeyPath(build.shellExt), "", "none"), "none");
    // The same entries that RunScript32 makes for the ShellExt class: the in-process server and
    // the handler under the device class. The sheet finds the extension through the second and
    // loads it through the first.
    ASSERT_EQ(plat::RegisterInprocServer(build.shellExt, "ShellExt Class", path, "Apartment"), plat::S_OK);
    ASSERT_EQ(plat::WriteClassString(plat::ClassKeyPath(build.deviceUiClass) + "\\shellex\\PropertySheetHandlers\\" +
                                         plat::GuidToString(build.shellExt),
                                     nullptr, "ZorqExt extension"),
              plat::S_OK);
}

// Opens the sheet as the host does for SimScanner-0000: the registered handlers of the device
// class are loaded and may add their pages before Show. One handler is expected. The check is an
// EXPECT because ASSERT cannot be used in a function that returns a value.
std::unique_ptr<plat::PropertySheet> OpenSheet32(const Build32& build, LONG itemType = plat::WiaItemTypeRoot) {
    auto sheet = std::make_unique<plat::PropertySheet>("SimScanner Properties");
    EXPECT_EQ(plat::OpenDeviceSheetExtensions(*sheet, build.deviceUiClass, "SimScanner-0000", itemType), 1);
    sheet->Show();
    return sheet;
}

// Looks the page up by template id, since its position depends on the device and the build, and
// selects it before asking for its window. Returns null if the sheet has no such page or cannot
// select it.
QWidget* PageOf32(plat::PropertySheet& s, UINT templateId) {
    for (int i = 0; i < s.PageCount(); ++i)
        if (s.PageTemplate(i) == templateId && s.SelectPage(i)) return plat::WidgetOfWindow(s.PageWindow(i));
    return nullptr;
}

// Finds a control by its dialog id in decimal and gives null if there is none of that type; the
// Yorbel sheet test relies on this for the absent Offset button.
template <class T>
T* Ctl(QWidget* page, int id) {
    return page->findChild<T*>(QString::number(id));
}

TEST_F(Shellext32, XantuSheetClearsThePickRollerAndAScannerReadsItBack) {
    ASSERT_NO_FATAL_FAILURE(UseDevice32("Model=36\nDeviceName=SIMSCAN DX100"));  // type 13
    OpenSimDevice32();
    // 0x3C is 60, the address where the 3 is read back below; the page shows it as 3 x 500 = 1500.
    const BYTE pick[] = {0x3C, 2, 3, 0};
    ASSERT_EQ(RunDiagnosticCommand(&DeviceSetData().record, kDiagWrite, pick, sizeof pick), 1);
    ASSERT_EQ(RunDiagnosticCommand(&DeviceSetData().record, kDiagCommit, nullptr, 0), 1);
    ReleaseStiDevice();
    // The maintenance key the driver installed; the page only writes existing keys.
    const char* pickKey = "SOFTWARE\\Korvane\\Korvane STI TWAIN\\Maintenance\\Pick";
    ASSERT_EQ(plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, pickKey, "other", 1), 0);
    ASSERT_NO_FATAL_FAILURE(Register32(KORVANE_XANTUPANEL_PATH, TheBuild32()));
    {
        auto sheet = OpenSheet32(TheBuild32());
        ASSERT_EQ(sheet->PageCount(), 4);
        EXPECT_EQ(sheet->PageTemplate(0), 1021u);
        EXPECT_EQ(sheet->PageTemplate(1), 1023u);
        EXPECT_EQ(sheet->PageTemplate(2), 1027u);
        EXPECT_EQ(sheet->PageTemplate(3), 103u);
        QWidget* page = PageOf32(*sheet, 1027);
        ASSERT_NE(page, nullptr);
        if (sheet->Window()) plat::test::SaveCheckedScreenshot(*sheet->Window(), "shellext32-device-set");
        EXPECT_EQ(Ctl<QLabel>(page, 1042)->text(), "Pad :");
        EXPECT_EQ(Ctl<QLabel>(page, 3021)->text(), "Pick Roller :");
        EXPECT_EQ(Ctl<QLineEdit>(page, 3018)->text(), "1500");
        EXPECT_FALSE(Ctl<QLineEdit>(page, 1032)->isEnabled());
        EXPECT_FALSE(sheet->ApplyEnabled());
        Ctl<QPushButton>(page, 3010)->click();
        EXPECT_EQ(Ctl<QLineEdit>(page, 3018)->text(), "0");
        EXPECT_TRUE(sheet->ApplyEnabled());
        // A cancelled confirmation writes nothing and keeps Apply available.
        plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
        ASSERT_TRUE(sheet->PressButton(plat::PSBTN_APPLYNOW));
        EXPECT_EQ(plat::ShownMessageBoxes().back().text, "Write to EEPROM\nOK?");
        // Apply may come back only through a queued event, so the loop is run until it does.
        EXPECT_TRUE(WaitFor32([&sheet] { return sheet->ApplyEnabled(); }));
        // Still the 3 written at the start: the zero from the clear button stays in the page until
        // an apply is confirmed.
        EXPECT_EQ(Memory(60), 3);
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        ASSERT_TRUE(sheet->PressButton(plat::PSBTN_OK));
        EXPECT_FALSE(sheet->IsOpen());
    }
    EXPECT_EQ(Memory(60), 0);
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, pickKey, "SIMSCAN DX100", 0), 95000u);
    // A new sheet reads the scanner again, so the 0 shown is the stored value and not what the
    // first page kept.
    auto again = OpenSheet32(TheBuild32());
    QWidget* page = PageOf32(*again, 1027);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Ctl<QLineEdit>(page, 3018)->text(), "0");
    again->PressButton(plat::PSBTN_CANCEL);
}

// A counter write the scanner refuses writes nothing and leaves Apply
// available, without a message; the next apply writes it.
TEST_F(Shellext32, AFailedCounterWriteKeepsThePageChanged) {
    ASSERT_NO_FATAL_FAILURE(UseDevice32("Model=36\nDeviceName=SIMSCAN DX100"));  // type 13
    OpenSimDevice32();
    const BYTE pick[] = {0x3C, 2, 3, 0};
    ASSERT_EQ(RunDiagnosticCommand(&DeviceSetData().record, kDiagWrite, pick, sizeof pick), 1);
    ASSERT_EQ(RunDiagnosticCommand(&DeviceSetData().record, kDiagCommit, nullptr, 0), 1);
    ReleaseStiDevice();
    ASSERT_NO_FATAL_FAILURE(Register32(KORVANE_XANTUPANEL_PATH, TheBuild32()));
    auto sheet = OpenSheet32(TheBuild32());
    QWidget* page = PageOf32(*sheet, 1027);
    ASSERT_NE(page, nullptr);
    Ctl<QPushButton>(page, 3010)->click();
    ASSERT_TRUE(sheet->ApplyEnabled());
    // One write is made to fail; the second apply succeeds without another control call.
    ASSERT_EQ(SimScannerControl(0, "eepromwritefail 1"), 0);
    plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
    const size_t shown = plat::ShownMessageBoxes().size();
    ASSERT_TRUE(sheet->PressButton(plat::PSBTN_APPLYNOW));
    EXPECT_EQ(plat::ShownMessageBoxes().size(), shown + 1);  // the confirmation alone
    EXPECT_TRUE(WaitFor32([&sheet] { return sheet->ApplyEnabled(); }));
    EXPECT_EQ(Memory(60), 3);
    plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
    ASSERT_TRUE(sheet->PressButton(plat::PSBTN_APPLYNOW));
    EXPECT_EQ(Memory(60), 0);
    EXPECT_FALSE(sheet->ApplyEnabled());
    sheet->PressButton(plat::PSBTN_CANCEL);
}

// The other device pages in the sheet: the identity list and its dump
// file, the self test with its stored date, and the driver versions.
TEST_F(Shellext32, XantuSheetShowsDeviceInfoDiagnosisAndAbout) {
    ASSERT_NO_FATAL_FAILURE(UseDevice32("Model=36\nDeviceName=SIMSCAN DX100"));
    ASSERT_NO_FATAL_FAILURE(Register32(KORVANE_XANTUPANEL_PATH, TheBuild32()));
    auto sheet = OpenSheet32(TheBuild32());
    ASSERT_EQ(sheet->PageCount(), 4);
    QWidget* info = PageOf32(*sheet, 1023);
    ASSERT_NE(info, nullptr);
    auto* list = Ctl<QTreeWidget>(info, 1004);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 10);  // ten closed groups for type 13
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Standard Information");
    if (sheet->Window()) plat::test::SaveCheckedScreenshot(*sheet->Window(), "shellext32-device-info");
    // The dump: the 511 setting bytes at 256, the INQUIRY data at 1280.
    const std::string dump = plat::JoinPath(plat::SystemWindowsFolder(), "twain_32/kvrscan32/DUMP/EEPS.bin");  // cut after the last lower-case letter
    const std::string bytes = plat::test::ReadFile(dump);
    ASSERT_EQ(bytes.size(), 2304u);
    EXPECT_EQ(bytes.substr(1280 + 16, 13), "SIMSCAN DX100");
    // Low byte first, 0xFF 0x01 is 0x01FF = 511, the number of setting bytes. The casts to char
    // keep 0xFF from being compared as 255 with a char that may be signed.
    EXPECT_EQ(bytes[16], char(0xFF));
    EXPECT_EQ(bytes[17], char(0x01));

    QWidget* diagnosis = PageOf32(*sheet, 1021);
    ASSERT_NE(diagnosis, nullptr);
    auto* report = Ctl<QPlainTextEdit>(diagnosis, 1026);
    EXPECT_EQ(report->toPlainText(), "not diagnosis yet.");
    if (sheet->Window()) plat::test::SaveCheckedScreenshot(*sheet->Window(), "shellext32-diagnosis");
    auto* diagnose = Ctl<QPushButton>(diagnosis, 4003);
    if (diagnose->isEnabled()) {  // an administrator's sheet
        diagnose->click();
        EXPECT_EQ(report->toPlainText(), "Hardware error not detected.");
        EXPECT_NE(plat::RegReadString(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\UserSet\\Diagnosis",
                                      "SIMSCAN DX100", ""),
                  "");
    }
    QWidget* about = PageOf32(*sheet, 103);
    ASSERT_NE(about, nullptr);
    // The same text as the default of KORVANE_SHELLEXT32_VERSION in Server32.cpp, so the two
    // change together.
    EXPECT_EQ(Ctl<QLabel>(about, 1036)->text(), "1.17.009.0");
    // The module's bitmap fills its frame.
    auto* bitmap = Ctl<QLabel>(about, 1039);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FALSE(bitmap->pixmap().isNull());
    EXPECT_EQ(bitmap->pixmap().size(), bitmap->size());
    if (sheet->Window()) plat::test::SaveCheckedScreenshot(*sheet->Window(), "shellext32-about");
    EXPECT_EQ(Ctl<QLabel>(about, 1035)->text(), "not found");
    EXPECT_EQ(Ctl<QLabel>(about, 1014)->text(), "https://www.korvane.example/support/");  // no shortcut file here
    sheet->PressButton(plat::PSBTN_CANCEL);
}

// A lamp time outside 1..255 refuses the apply before anything is asked or
// written; a valid one goes to the scanner's mode page and the registry.
TEST_F(Shellext32, LampTimeIsCheckedAndStoredForTheDriver) {
    ASSERT_NO_FATAL_FAILURE(UseDevice32("Model=38\nDeviceName=SIMSCAN DX200"));  // type 6, lamp timer
    ASSERT_NO_FATAL_FAILURE(Register32(KORVANE_XANTUPANEL_PATH, TheBuild32()));
    auto sheet = OpenSheet32(TheBuild32());
    QWidget* page = PageOf32(*sheet, 1027);
    ASSERT_NE(page, nullptr);
    auto* lamp = Ctl<QLineEdit>(page, 1032);
    EXPECT_FALSE(lamp->isHidden());
    EXPECT_EQ(lamp->text(), "60");  // no stored value yet
    // The two values next to the range 1..255, one on each side.
    for (const char* bad : {"0", "256"}) {
        SCOPED_TRACE(bad);
        lamp->setText(bad);
        // setText does not emit textEdited, which Qt reserves for typing, so the test emits it to
        // make the page notice the change.
        Q_EMIT lamp->textEdited(bad);
        const size_t shown = plat::ShownMessageBoxes().size();
        ASSERT_TRUE(sheet->PressButton(plat::PSBTN_APPLYNOW));
        EXPECT_EQ(plat::ShownMessageBoxes().size(), shown);  // no confirmation: refused before it
    }
    lamp->setText("90");
    Q_EMIT lamp->textEdited("90");
    plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
    ASSERT_TRUE(sheet->PressButton(plat::PSBTN_APPLYNOW));
    EXPECT_EQ(plat::ShownMessageBoxes().back().text, "Write to EEPROM\nOK?");
    plat::HKEY key = nullptr;
    ASSERT_EQ(plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Korvane STI TWAIN\\UserSet\\LampTimer", 0,
                                 plat::KEY_READ, &key),
              0);
    // The stored value is 18 bytes long, and byte 12 holds the time entered, 90. A longer value
    // would not fit and the query would fail.
    BYTE value[18] = {};
    DWORD size = sizeof value, type = 0;
    EXPECT_EQ(plat::RegQueryValueEx(key, "SIMSCAN DX200", nullptr, &type, value, &size), 0);
    plat::RegCloseKey(key);
    EXPECT_EQ(size, 18u);
    EXPECT_EQ(value[0], 0x15);
    EXPECT_EQ(value[10], 0x3D);
    EXPECT_EQ(value[12], 90);
    sheet->PressButton(plat::PSBTN_CANCEL);
    // A new sheet shows the stored time.
    auto again = OpenSheet32(TheBuild32());
    QWidget* second = PageOf32(*again, 1027);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Ctl<QLineEdit>(second, 1032)->text(), "90");
    again->PressButton(plat::PSBTN_CANCEL);
}

// A type 16 device with both imprinters lists both imprinter groups, and
// its Device Set page shows the brake, pick and separator rollers and both
// ink levels.
TEST_F(Shellext32, Type16ListsBothImprintersAndItsRollers) {
    // 0x80 in bytes 92 and 93 of the vendor page gives the device its two imprinters; the list
    // then has 11 groups.
    ASSERT_NO_FATAL_FAILURE(UseDevice32("Model=37\nDeviceName=SIMSCAN DX110\nVendorPage=92=0x80 93=0x80"));
    ASSERT_NO_FATAL_FAILURE(Register32(KORVANE_XANTUPANEL_PATH, TheBuild32()));
    auto sheet = OpenSheet32(TheBuild32());
    ASSERT_EQ(sheet->PageCount(), 4);
    QWidget* info = PageOf32(*sheet, 1023);
    ASSERT_NE(info, nullptr);
    auto* list = Ctl<QTreeWidget>(info, 1004);
    ASSERT_EQ(list->topLevelItemCount(), 11);
    EXPECT_EQ(list->topLevelItem(7)->text(0), "Endorser(post)");
    EXPECT_EQ(list->topLevelItem(8)->text(0), "Endorser(pre)");
    QWidget* page = PageOf32(*sheet, 1027);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Ctl<QLabel>(page, 1042)->text(), "Brake Roller:");
    EXPECT_EQ(Ctl<QLabel>(page, 3026)->text(), "Separator Roller :");
    EXPECT_TRUE(Ctl<QPushButton>(page, 3013)->isEnabled());  // the pre imprinter's ink
    EXPECT_FALSE(Ctl<QSlider>(page, 202)->isHidden());         // power saving, not the lamp timer
    EXPECT_TRUE(Ctl<QLineEdit>(page, 1032)->isHidden());
    sheet->PressButton(plat::PSBTN_CANCEL);
}

TEST_F(Shellext32, UnlistedDeviceAndGanterModelPages) {
    ASSERT_NO_FATAL_FAILURE(Register32(KORVANE_XANTUPANEL_PATH, TheBuild32()));
    ASSERT_NO_FATAL_FAILURE(UseDevice32("Model=36\nDeviceName=Unknown 1"));
    {
        auto sheet = OpenSheet32(TheBuild32());
        EXPECT_EQ(sheet->PageCount(), 0);  // not even the About page
    }
    ASSERT_NO_FATAL_FAILURE(UseDevice32("Model=36\nDeviceName=Ganter 2100"));
    auto sheet = OpenSheet32(TheBuild32());
    // The product name begins with "Ganter" and a blank, one of the two prefixes AddDevicePages
    // tests for, and the Device Set page is left out.
    ASSERT_EQ(sheet->PageCount(), 3);  // no Device Set page; About last
    EXPECT_EQ(sheet->PageTemplate(2), 103u);
    sheet->PressButton(plat::PSBTN_CANCEL);
}

TEST_F(Shellext32, YorbelRegistersItselfAndVemorOffersNoDevicePage) {
    SelectBuild32("yorbelpanel");
    const Build32& yorbel = TheBuild32();
    ASSERT_NO_FATAL_FAILURE(Register32(KORVANE_YORBELPANEL_PATH, yorbel));
    EXPECT_EQ(plat::RegReadString(plat::HKEY_CLASSES_ROOT,
                                  plat::ClassKeyPath(yorbel.deviceUiClass) + "\\shellex\\PropertySheetHandlers\\" +
                                      plat::GuidToString(yorbel.shellExt),
                                  "", ""),
              "ZorqExt extension");
    ASSERT_NO_FATAL_FAILURE(UseDevice32("Model=36\nDeviceName=SIMSCAN DX100"));
    {
        auto sheet = OpenSheet32(yorbel);
        EXPECT_EQ(sheet->PageCount(), 4);
        sheet->PressButton(plat::PSBTN_CANCEL);
    }
    SelectBuild32("vemorpanel");
    const Build32& vemor = TheBuild32();
    ASSERT_NO_FATAL_FAILURE(Register32(KORVANE_VEMORPANEL_PATH, vemor));
    auto device = OpenSheet32(vemor);
    // The reduced build has devicePages off, so AddPages stops before AddDevicePages. An image
    // item is handled ahead of that test, so the same build still offers the feeder page, 1028.
    EXPECT_EQ(device->PageCount(), 0);
    auto image = OpenSheet32(vemor, plat::WiaItemTypeImage);
    ASSERT_EQ(image->PageCount(), 1);
    EXPECT_EQ(image->PageTemplate(0), 1028u);
    image->Show();
    if (image->Window()) plat::test::SaveCheckedScreenshot(*image->Window(), "shellext32-feeder-setting");
}

// The earlier build's Device Set page edits the offsets itself.
TEST_F(Shellext32, YorbelPageWritesTheOffsetsInEachTypesEncoding) {
    SelectBuild32("yorbelpanel");
    struct Case {
        const char* name;
        int unit, which, value;
        uint32_t at;
        int byte;
    };
    // In the first row 0x85 is the sign 0x80 plus 5; in the second 0xFF is -1 as a signed byte.
    const Case cases[] = {
        {"SIMSCAN P1", 1, 0, -5, 2, 0x85},   // type 1: ADF front main, sign and magnitude
        {"SIMSCAN E3", 2, 1, -1, 33, 0xFF},  // type 3: ADF back sub, two's complement
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(UseDevice32(std::string("Model=36\nDeviceName=") + c.name));
        OpenSimDevice32();
        ASSERT_EQ(ReadDeviceSettings(), 1);
        EXPECT_EQ(DeviceSetData().settingLength, 240);
        DecodeCounters();
        LoadOffsetValues();
        // The change is made after LoadOffsetValues, which fills the offsets from the image;
        // WriteChangedSettingBlock then finds it as a difference.
        DeviceSetData().offsets[c.unit][c.which] = c.value;
        ASSERT_EQ(WriteChangedSettingBlock(), 1);
        ASSERT_EQ(RunDiagnosticCommand(&DeviceSetData().record, kDiagCommit, nullptr, 0), 1);
        EXPECT_EQ(Memory(c.at), c.byte);
        ASSERT_EQ(ReadDeviceSettings(), 1);
        LoadOffsetValues();
        EXPECT_EQ(DeviceSetData().offsets[c.unit][c.which], c.value);
    }
}

TEST_F(Shellext32, YorbelWideOffsetUnitNeedsTheBrudaneWindowBytes) {
    SelectBuild32("yorbelpanel");
    ASSERT_NO_FATAL_FAILURE(UseDevice32("Model=36\nDeviceName=Brudane 5D"));  // type 2
    OpenSimDevice32();
    BYTE* v = DeviceSetData().vendorPage;
    // The vendor page is filled in memory, so the test needs no device that sends these bytes.
    // Between 0x13 and 0x14 in byte 22 the limit of unit 4 goes from 50 to 127, while unit 2 has
    // 127 already.
    v[20] = 0, v[21] = 0, v[22] = 0x13, v[23] = 0;
    EXPECT_EQ(OffsetLimit(4), 50);
    EXPECT_EQ(OffsetLimit(2), 127);
    v[22] = 0x14;
    EXPECT_EQ(OffsetLimit(4), 127);
}

TEST_F(Shellext32, YorbelSheetEditsTheFlatbedOffsetOnItsPage) {
    SelectBuild32("yorbelpanel");
    const Build32& yorbel = TheBuild32();
    ASSERT_NO_FATAL_FAILURE(Register32(KORVANE_YORBELPANEL_PATH, yorbel));
    ASSERT_NO_FATAL_FAILURE(UseDevice32("Model=36\nDeviceName=Pomrak 3090"));  // type 14 with a flatbed
    {
        auto sheet = OpenSheet32(yorbel);
        QWidget* page = PageOf32(*sheet, 1027);
        ASSERT_NE(page, nullptr);
        auto* units = Ctl<QComboBox>(page, 3002);
        ASSERT_EQ(units->count(), 3);
        EXPECT_EQ(units->itemText(0), "Flat bed");
        if (sheet->Window()) plat::test::SaveCheckedScreenshot(*sheet->Window(), "shellext32-yorbel-device-set");
        EXPECT_EQ(Ctl<QLabel>(page, 3007)->text(), "x0.5mm");
        EXPECT_EQ(Ctl<QLabel>(page, 1042)->text(), "Pad Counts:");
        EXPECT_EQ(Ctl<QPushButton>(page, 4017), nullptr);  // no Offset dialog in this build
        auto* main = Ctl<QLineEdit>(page, 1030);
        auto* sub = Ctl<QLineEdit>(page, 1031);
        main->setText("-3");
        Q_EMIT main->textEdited("-3");
        sub->setText("2");
        Q_EMIT sub->textEdited("2");
        ASSERT_TRUE(sheet->ApplyEnabled());
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        ASSERT_TRUE(sheet->PressButton(plat::PSBTN_OK));
        EXPECT_FALSE(sheet->IsOpen());
    }
    EXPECT_EQ(Memory(55), 0x2B);
    auto again = OpenSheet32(yorbel);
    QWidget* page = PageOf32(*again, 1027);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Ctl<QLineEdit>(page, 1030)->text(), "-3");
    EXPECT_EQ(Ctl<QLineEdit>(page, 1031)->text(), "2");
    again->PressButton(plat::PSBTN_CANCEL);
}

// The context menu of every build: one item "Zorqacmgr..." whose verb is
// "ChangeRoot", which starts the root-change tool (not installed here).
TEST_F(Shellext32, ContextMenuOffersChangeRoot) {
    // Even the reduced build, which adds no device page, offers the menu, since QueryContextMenu
    // does not look at the build.
    plat::HMODULE module = plat::LoadLibraryA(KORVANE_VEMORPANEL_PATH);
    ASSERT_NE(module, nullptr);
    auto get = reinterpret_cast<HRESULT (*)(plat::REFCLSID, plat::REFIID, void**)>(
        plat::GetProcAddress(module, "DllGetClassObject"));
    ASSERT_NE(get, nullptr);
    // Selected in the test program so that TheBuild32().shellExt is the class id the loaded module
    // knows; an unknown id gives CLASS_E_CLASSNOTAVAILABLE.
    SelectBuild32("vemorpanel");
    plat::IClassFactory* factory = nullptr;
    ASSERT_EQ(get(TheBuild32().shellExt, plat::IID_IClassFactory, reinterpret_cast<void**>(&factory)), plat::S_OK);
    plat::IContextMenu* menu = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, plat::IID_IContextMenu, reinterpret_cast<void**>(&menu)), plat::S_OK);
    factory->Release();
    plat::HMENU popup = plat::CreatePopupMenu();
    // The item takes the first id offered, 100, so its offset is 0, and the return value 1 is the
    // number of ids used.
    EXPECT_EQ(menu->QueryContextMenu(popup, 0, 100, 200, 0), 1);
    ASSERT_EQ(plat::GetMenuItemCount(popup), 1);
    EXPECT_EQ(popup->items[0].id, 100u);
    EXPECT_EQ(popup->items[0].text, "Zorqacmgr...");
    plat::DestroyMenu(popup);
    char verb[32] = {};
    EXPECT_EQ(menu->GetCommandString(0, plat::GCS_VERBA, nullptr, verb, sizeof verb), plat::S_OK);
    EXPECT_STREQ(verb, "ChangeRoot");
    WCHAR wide[32] = {};
    // The size counts characters, so 32 is passed and not sizeof wide, which is 64.
    EXPECT_EQ(menu->GetCommandString(0, plat::GCS_VERBW, nullptr, reinterpret_cast<char*>(wide), 32), plat::S_OK);
    EXPECT_EQ(std::u16string(wide), u"ChangeRoot");
    EXPECT_EQ(menu->GetCommandString(0, plat::GCS_VALIDATEA, nullptr, nullptr, 0), plat::S_OK);
    EXPECT_EQ(menu->GetCommandString(1, plat::GCS_VERBA, nullptr, verb, sizeof verb), plat::E_FAIL);
    EXPECT_EQ(menu->GetCommandString(0, 1, nullptr, verb, sizeof verb), plat::E_FAIL);
    plat::CMINVOKECOMMANDINFO info{};
    info.cbSize = sizeof info;
    info.lpVerb = reinterpret_cast<const char*>(1);
    EXPECT_EQ(menu->InvokeCommand(&info), plat::E_FAIL);
    info.lpVerb = nullptr;  // offset 0: the tool is started, whether or not it is there
    EXPECT_EQ(menu->InvokeCommand(&info), plat::S_OK);
    menu->Release();
}

// A data object that names its items as given and offers no WIA item.
class NamesOnly32 final : public plat::IDataObject {
public:
    explicit NamesOnly32(std::u16string names) : names_(std::move(names)) {}
    HRESULT QueryInterface(plat::REFIID iid, void** out) override {
        *out = nullptr;
        // IWiaItem is refused here, so CShellExt::Initialize ends with a null item_ even when the
        // name is accepted.
        if (iid != plat::IID_IUnknown && iid != plat::IID_IDataObject) return plat::E_NOINTERFACE;
        *out = this;
        return plat::S_OK;
    }
    // The object lives on the caller's stack, so the counts are constant and Release does not
    // delete.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetData(const char* format, const BYTE** data, DWORD* size) override {
        // The bytes returned belong to names_ and are not copied, so they last as long as this
        // object; the size is in bytes, two per character.
        if (std::strcmp(format, plat::kWiaItemNamesFormat) != 0) return plat::E_FAIL;
        *data = reinterpret_cast<const BYTE*>(names_.data());
        *size = static_cast<DWORD>(names_.size() * 2);
        return plat::S_OK;
    }

private:
    std::u16string names_;
};

TEST_F(Shellext32, InitializeTakesExactlyOneDeviceName) {
    plat::HMODULE module = plat::LoadLibraryA(KORVANE_XANTUPANEL_PATH);
    ASSERT_NE(module, nullptr);
    auto get = reinterpret_cast<HRESULT (*)(plat::REFCLSID, plat::REFIID, void**)>(
        plat::GetProcAddress(module, "DllGetClassObject"));
    plat::IClassFactory* factory = nullptr;
    ASSERT_EQ(get(TheBuild32().shellExt, plat::IID_IClassFactory, reinterpret_cast<void**>(&factory)), plat::S_OK);
    plat::IShellExtInit* init = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, plat::IID_IShellExtInit, reinterpret_cast<void**>(&init)), plat::S_OK);
    factory->Release();
    EXPECT_EQ(init->Initialize(nullptr, nullptr, nullptr), plat::E_INVALIDARG);
    // The lengths are given because the strings contain zeros, at which a plain conversion would
    // stop. 33 is 15 + 1 + 15 characters and two closing zeros, 22 is 20 + 2, and 17 is 15 + 2.
    const std::u16string cases[] = {
        std::u16string(u"SimScanner-0000\0SimScanner-0001\0\0", 33),  // two names
        std::u16string(u"SimScanner-0000:0001\0\0", 22),                // two pieces
        std::u16string(u"SimScanner-0000\0\0", 17),                     // one name, but no WIA item here
    };
    for (const std::u16string& names : cases) {
        NamesOnly32 data(names);
        // E_FAIL comes from TakeDeviceName or, when the name is taken, from the missing WIA item.
        // One object serves all cases, since Initialize can be called again after a failure.
        EXPECT_EQ(init->Initialize(nullptr, &data, nullptr), plat::E_FAIL);
    }
    init->Release();
}

TEST_F(Shellext32, AScannerHeldByTheDataSourceGetsNoPage) {
    ASSERT_NO_FATAL_FAILURE(UseDevice32("Model=36\nDeviceName=SIMSCAN DX100"));
    ASSERT_NO_FATAL_FAILURE(Register32(KORVANE_XANTUPANEL_PATH, TheBuild32()));
    // The name has to match exactly, odd spelling included: changed here, it would no longer stand
    // for the data source and the sheet would get its pages.
    plat::HANDLE held = plat::CreateMutex(nullptr, plat::FALSE, "KvrtwainMutexObeject");
    ASSERT_NE(held, nullptr);
    {
        auto sheet = OpenSheet32(TheBuild32());
        EXPECT_EQ(sheet->PageCount(), 0);
    }
    plat::CloseHandle(held);
    // The refusal does not last: AddPages sets deviceState to 0 each time before the device is
    // checked again.
    auto sheet = OpenSheet32(TheBuild32());
    EXPECT_EQ(sheet->PageCount(), 4);
    sheet->PressButton(plat::PSBTN_CANCEL);
}

TEST_F(Shellext32, LanguageModuleNames) {
    // The four digits go between the module's base name and .DLL, and the .so ending is dropped.
    EXPECT_EQ(LanguageModulePath("/opt/bin/panel/xantupanel.so", "0411"), "/opt/bin/panel/xantupanel0411.DLL");
    SelectBuild32("vemorpanel");
    // 1004 is answered with the name for 0804, while 0411 gives a pattern that keeps the last two
    // digits and leaves the first two open.
    EXPECT_EQ(SystemLanguagePattern("1004"), "vemorpanel0804.DLL");
    EXPECT_EQ(SystemLanguagePattern("0411"), "vemorpanel*11.DLL");
}

}  // namespace
