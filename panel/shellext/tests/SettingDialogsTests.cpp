// The Device Set page's setting dialogs against the simulated scanner: each
// is opened through its page button, driven as a user would (sliders,
// spin keys, lists, radios, OK), and what it writes is checked in the
// scanner's committed setting bytes and read back by a new start of the
// page. Also the value encodings and the log path check.
#include "panel/shellext/DeviceSetPage.h"
#include "panel/shellext/DeviceSettings.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowScreenshot.h"
#include "platform/ui/MessageBox.h"
#include "simscanner/SimScanner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

using namespace shellext;

using shellext_test::Click;
using shellext_test::Ctl;
using shellext_test::Text;
// One press of the spin edit's arrow key on its edit.
void Step(QWidget& w, int editId, int direction) {
    QLineEdit* e = Ctl<QLineEdit>(w, editId);
    const auto key = direction > 0 ? Qt::Key_Up : Qt::Key_Down;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier), release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(e, &press);
    QCoreApplication::sendEvent(e, &release);
}

class SettingDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner());
        plat::ClearShownMessageBoxes();
    }
    void TearDown() override {
        SetSettingDialogDriver(nullptr);
        ReleaseStiDevice();
    }
    void UseDevice(const char* lines) { shellext_test::UseNamedDevice(lines); }
    static void OpenSheet() { shellext_test::OpenDeviceSetSheet(); }
    // Setting bytes put on the scanner and committed.
    static void Preset(const std::map<int, BYTE>& bytes) {
        OpenSheet();
        PageRecord& r = PageRecordOf(kPageDeviceSet);
        for (const auto& [at, v] : bytes) {
            const BYTE one[] = {static_cast<BYTE>(at), 1, v, 0};
            ASSERT_EQ(RunDiagnosticCommand(&r, kDiagEepromWrite, one, sizeof one), 1);
        }
        ASSERT_EQ(RunDiagnosticCommand(&r, kDiagEepromCommit, nullptr, 0), 1);
        ReleaseStiDevice();
    }
    static int Committed(int at) {
        uint8_t b = 0xEE;
        return SimScannerGetMemory(0, 1, static_cast<uint32_t>(at), &b, 1) == 0 ? b : -1;
    }
    // A started Device Set page of a new sheet.
    static std::unique_ptr<DeviceSetPage> StartPage() {
        OpenSheet();
        auto page = std::make_unique<DeviceSetPage>();
        EXPECT_TRUE(page->Start());
        return page;
    }
    // Opens the dialog of a page button and lets `drive` work it; true
    // when the dialog ran.
    static bool Run(DeviceSetPage& page, int button, const std::function<void(QDialog&)>& drive) {
        bool ran = false;
        SetSettingDialogDriver([&](QDialog& d) {
            ran = true;
            drive(d);
        });
        Click(*page.Widget(), button);
        SetSettingDialogDriver(nullptr);
        return ran;
    }
};

TEST(SettingBytes, SignMagnitudeAndNibblePairs) {
    struct Case {
        int value;
        BYTE sign, mask, encoded;
    } const cases[] = {
        {-31, 0x80, 0x1F, 0x9F}, {-5, 0x80, 0x7F, 0x85}, {31, 0x80, 0x1F, 0x1F}, {0, 0x80, 0x7F, 0x00},
        {-63, 0x40, 0x3F, 0x7F}, {-15, 0x40, 0x0F, 0x4F}, {-127, 0x80, 0x7F, 0xFF}, {12, 0x40, 0x3F, 0x0C},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeSignMagnitude(c.value, c.sign, c.mask), c.encoded) << c.value;
        EXPECT_EQ(DecodeSignMagnitude(c.encoded, c.sign, c.mask), c.value) << c.value;
    }
    EXPECT_EQ(EncodeNibblePair(-3, 2), 0x2B);
    EXPECT_EQ(EncodeNibblePair(4, -4), 0xC4);
    EXPECT_EQ(NibbleLow(0xC4), 4);
    EXPECT_EQ(NibbleHigh(0xC4), -4);
    EXPECT_EQ(NibbleHigh(0x50), 5);
}

// Type 8 with a flatbed: the shown values come from the bytes (read start
// relative to its base, flatbed magnification relative to its base), the
// sliders write them back, and OK writes and commits the 96-byte block.
TEST_F(SettingDialogs, MagnificationDialogWritesReadStartMagnificationsAndFlags) {
    UseDevice("Model=2\nDeviceName=Yorbel 6050");
    // Read start 5 lines over a base of -63 (stored -58), ADF 1.2 %,
    // flatbed base -2 with +3 (stored 1), recommended 0.8 %.
    Preset({{3, 0xBA}, {10, 12}, {11, 0xBF}, {20, 0x01}, {24, 0x40}, {29, 0x42}, {30, 8}});
    auto page = StartPage();
    ASSERT_EQ(ThePageSet().deviceType, 8);
    EXPECT_TRUE(Ctl<QPushButton>(*page->Widget(), 4017)->isEnabled());
    ASSERT_TRUE(Run(*page, 4017, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Detail");
        plat::test::SaveCheckedScreenshot(d, "shellext-magnification-dialog");
        EXPECT_EQ(Text(d, 1064), "1.2");
        EXPECT_EQ(Text(d, 3024), "0.8%");
        EXPECT_EQ(Text(d, 1066), "5");
        EXPECT_EQ(Text(d, 1069), "0.4 mm");
        EXPECT_EQ(Text(d, 1070), "0.3");
        EXPECT_TRUE(Ctl<QCheckBox>(d, 1071)->isChecked());
        EXPECT_FALSE(Ctl<QCheckBox>(d, 1072)->isChecked());
        Ctl<QSlider>(d, 1063)->setValue(-5);
        Ctl<QSlider>(d, 1065)->setValue(-63);
        EXPECT_EQ(Text(d, 1069), "-5.3 mm");
        Ctl<QSlider>(d, 1067)->setValue(-4);
        Click(d, 1072);
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Click(d, 3);
        EXPECT_TRUE(d.isVisible());  // the dialog stays open after a write
    }));
    EXPECT_EQ(plat::ShownMessageBoxes().back().text, "Write to EEPROM\nOK?");
    EXPECT_EQ(Committed(10), 0x45);  // -0.5 %
    EXPECT_EQ(Committed(3), 0xFE);   // base -63 plus -63 lines
    EXPECT_EQ(Committed(20), 0x46);  // -2 - 4 = -6
    EXPECT_EQ(Committed(24), 0xC0);
    EXPECT_EQ(Committed(11), 0xBF);
    EXPECT_EQ(DeviceSetData().image.bytes[10], 0x45);
    page->End();
    // A new start shows what the scanner keeps.
    auto again = StartPage();
    EXPECT_EQ(DeviceSetData().image.bytes[20], 0x46);
    ASSERT_TRUE(Run(*again, 4017, [](QDialog& d) {
        EXPECT_EQ(Text(d, 1064), "-0.5");
        EXPECT_EQ(Text(d, 1070), "-0.4");
        EXPECT_TRUE(Ctl<QCheckBox>(d, 1072)->isChecked());
    }));
}

// A device that is neither flatbed model: the flatbed controls are off and
// an unchanged OK writes back exactly what was read; a refused
// confirmation writes nothing and ends the dialog.
TEST_F(SettingDialogs, MagnificationDialogWithoutFlatbedWritesTheBytesItRead) {
    UseDevice("Model=2");  // SIMSCAN DV100, type 8
    Preset({{3, 0x07}, {10, 0x43}, {11, 0x02}, {20, 0x25}, {24, 0x80}, {29, 0x03}});
    auto page = StartPage();
    ASSERT_EQ(ThePageSet().deviceType, 8);
    ASSERT_TRUE(Run(*page, 4017, [](QDialog& d) {
        EXPECT_FALSE(Ctl<QSlider>(d, 1067)->isEnabled());
        EXPECT_FALSE(Ctl<QCheckBox>(d, 1071)->isEnabled());
        EXPECT_EQ(Text(d, 1066), "5");
        plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
        Click(d, 3);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(Committed(10), 0x43);
    ASSERT_TRUE(Run(*page, 4017, [](QDialog& d) {
        Ctl<QSlider>(d, 1063)->setValue(-3);
        plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
        Click(d, 3);
    }));
    EXPECT_EQ(Committed(10), 0x43);  // refused: nothing written
    ASSERT_TRUE(Run(*page, 4017, [](QDialog& d) {
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Click(d, 3);
    }));
    for (const auto& [at, v] : std::map<int, int>{{3, 0x07}, {10, 0x43}, {11, 0x02}, {20, 0x25}, {24, 0x80}})
        EXPECT_EQ(Committed(at), v) << at;
}

// Type 13 without flatbed: two ADF units whose values are kept while the
// user switches between them; the magnification slider; OK writes the
// nibble pairs and the magnification and ends the dialog; Cancel keeps
// nothing.
TEST_F(SettingDialogs, OffsetDialogKeepsEachUnitsValuesAndWritesThem) {
    UseDevice("Model=36");
    Preset({{53, EncodeNibblePair(2, -3)}, {54, EncodeNibblePair(1, 1)}, {55, 0}, {56, 0x85}, {57, 0x03}});
    auto page = StartPage();
    ASSERT_EQ(ThePageSet().deviceType, 13);
    ASSERT_TRUE(Run(*page, 4017, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Offset");
        plat::test::SaveCheckedScreenshot(d, "shellext-offset-dialog");
        auto* units = Ctl<QComboBox>(d, 3002);
        ASSERT_EQ(units->count(), 2);
        EXPECT_EQ(units->itemText(0), "ADF(front)");
        EXPECT_EQ(units->itemText(1), "ADF(back)");
        EXPECT_EQ(Text(d, 1030), "2");
        EXPECT_EQ(Text(d, 1031), "-3");
        EXPECT_FALSE(Ctl<QLineEdit>(d, 1032)->isEnabled());
        EXPECT_EQ(Ctl<QComboBox>(d, 3003)->count(), 1);
        EXPECT_EQ(Text(d, 1064), "-0.5");
        EXPECT_EQ(Text(d, 2522), "-3.1%");
        for (int i = 0; i < 4; ++i) Step(d, 1030, 1);  // 2 -> 4 (the upper limit)
        EXPECT_EQ(Text(d, 1030), "4");
        units->setCurrentIndex(1);
        EXPECT_EQ(Text(d, 1030), "1");
        Step(d, 1031, -1);
        units->setCurrentIndex(0);
        EXPECT_EQ(Text(d, 1030), "4");
        Ctl<QSlider>(d, 1063)->setValue(-31);
        EXPECT_EQ(Text(d, 1064), "-3.1");
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Click(d, 1);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(Committed(53), EncodeNibblePair(4, -3));
    EXPECT_EQ(Committed(54), EncodeNibblePair(1, 0));
    EXPECT_EQ(Committed(56), 0x9F);
    EXPECT_EQ(Committed(57), 0x03);  // no flatbed: kept as read
    // Cancel discards every edit.
    ASSERT_TRUE(Run(*page, 4017, [](QDialog& d) {
        Step(d, 1030, -1);
        Click(d, 2);
    }));
    EXPECT_EQ(Committed(53), EncodeNibblePair(4, -3));
    page->End();
    auto again = StartPage();
    ASSERT_TRUE(Run(*again, 4017, [](QDialog& d) {
        EXPECT_EQ(Text(d, 1030), "4");
        EXPECT_EQ(Text(d, 1064), "-3.1");
    }));
}

// Type 15: the spin edits hold -2..3; a stored 5 in a unit not shown makes
// the first OK reset every offset to 0 without asking, the second writes.
TEST_F(SettingDialogs, OffsetDialogResetsOffsetsOutsideTheTypesRange) {
    UseDevice("Model=17");  // SIMSCAN VM100, type 15
    Preset({{218, 0x0C}, {219, 0}, {220, EncodeNibblePair(3, -2)}, {221, 0x05}, {222, 0}});
    auto page = StartPage();
    ASSERT_EQ(ThePageSet().deviceType, 15);
    ASSERT_TRUE(Run(*page, 4017, [](QDialog& d) {
        EXPECT_EQ(Text(d, 1030), "3");
        Step(d, 1030, 1);
        EXPECT_EQ(Text(d, 1030), "3");  // the upper limit
        EXPECT_EQ(Text(d, 2522), "-6.3%");
        EXPECT_EQ(Text(d, 1064), "1.2");
        const size_t boxes = plat::ShownMessageBoxes().size();
        Click(d, 1);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(plat::ShownMessageBoxes().size(), boxes);
        EXPECT_EQ(Text(d, 1030), "0");
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Click(d, 1);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(Committed(220), 0);
    EXPECT_EQ(Committed(221), 0);
    EXPECT_EQ(Committed(218), 0x0C);
}

// Types 19 and 20: the multifeed area in 2 mm units, its Enable box and
// mode; the ends follow each other; a cleared Enable writes start and
// length 0 and keeps the mode.
TEST_F(SettingDialogs, MultifeedAreaDialogWritesStartLengthAndMode) {
    UseDevice("Model=24");  // SIMSCAN HK100, type 19
    Preset({{224, 0x81}, {225, 10}, {227, 5}});
    auto page = StartPage();
    ASSERT_EQ(ThePageSet().deviceType, 19);
    auto* button = Ctl<QPushButton>(*page->Widget(), 4016);
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), "&Multi feed");
    ASSERT_TRUE(Run(*page, 4016, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Multi feed");
        plat::test::SaveCheckedScreenshot(d, "shellext-multifeed-area-dialog");
        EXPECT_TRUE(Ctl<QCheckBox>(d, 1040)->isChecked());
        EXPECT_TRUE(Ctl<QRadioButton>(d, 1041)->isChecked());
        EXPECT_EQ(Text(d, 1043), "20");
        EXPECT_EQ(Text(d, 1044), "30");
        for (int i = 0; i < 4; ++i) Step(d, 1043, 1);  // start 28
        Step(d, 1043, 1);                                // start 30
        Step(d, 1043, 1);                                // start 32: the end follows
        EXPECT_EQ(Text(d, 1044), "32");
        for (int i = 0; i < 3; ++i) Step(d, 1044, -1);  // end 26: the start follows down
        EXPECT_EQ(Text(d, 1043), "26");
        Click(d, 1042);
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Click(d, 1);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(Committed(224), 0x01);
    EXPECT_EQ(Committed(225), 13);
    EXPECT_EQ(Committed(227), 0);
    ASSERT_TRUE(Run(*page, 4016, [](QDialog& d) {
        Click(d, 1041);
        Click(d, 1040);  // Enable cleared
        EXPECT_FALSE(Ctl<QRadioButton>(d, 1041)->isEnabled());
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Click(d, 1);
    }));
    EXPECT_EQ(Committed(224), 0x01);
    EXPECT_EQ(Committed(225), 0);
    EXPECT_EQ(Committed(227), 0);
    page->End();
    auto again = StartPage();
    ASSERT_TRUE(Run(*again, 4016, [](QDialog& d) { EXPECT_FALSE(Ctl<QCheckBox>(d, 1040)->isChecked()); }));
}

TEST_F(SettingDialogs, PowerSwitchDialogWritesItsBitOfByte220) {
    UseDevice("Model=19");  // SIMSCAN GT100, type 20
    Preset({{220, 0x05}});
    auto page = StartPage();
    ASSERT_EQ(ThePageSet().deviceType, 20);
    EXPECT_EQ(Ctl<QPushButton>(*page->Widget(), 3019)->text(), "&Power Control");
    ASSERT_TRUE(Run(*page, 3019, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Power Control");
        plat::test::SaveCheckedScreenshot(d, "shellext-power-switch-dialog");
        EXPECT_TRUE(Ctl<QRadioButton>(d, 1039)->isChecked());
        Click(d, 1040);
        EXPECT_FALSE(Ctl<QRadioButton>(d, 1039)->isChecked());
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Click(d, 1);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(Committed(220), 0x85);
    page->End();
    auto again = StartPage();
    ASSERT_TRUE(Run(*again, 3019, [](QDialog& d) { EXPECT_TRUE(Ctl<QRadioButton>(d, 1040)->isChecked()); }));
}

// Type 8: the power mode goes to the scanner as a command (mode 7 low
// power, 6 quick start); an unchanged OK sends nothing.
TEST_F(SettingDialogs, PowerModeDialogSendsTheModeCommand) {
    UseDevice("Model=2");
    Preset({{21, 0x00}});
    auto page = StartPage();
    uint8_t before[4] = {}, after[4] = {};
    ASSERT_EQ(SimScannerGetLastControl(0, before), 0);
    ASSERT_TRUE(Run(*page, 3019, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Scanner Device Power saving mode");
        plat::test::SaveCheckedScreenshot(d, "shellext-power-mode-dialog");
        EXPECT_TRUE(Ctl<QRadioButton>(d, 1022)->isChecked());
        Click(d, 1);
        EXPECT_FALSE(d.isVisible());
    }));
    ASSERT_EQ(SimScannerGetLastControl(0, after), 0);
    EXPECT_EQ(std::memcmp(before, after, 4), 0);
    ASSERT_TRUE(Run(*page, 3019, [](QDialog& d) {
        Click(d, 3023);
        Click(d, 1);
    }));
    ASSERT_EQ(SimScannerGetLastControl(0, after), 0);
    EXPECT_EQ(after[0], 0xF1);
    EXPECT_EQ(after[1] & 7, 7);
    EXPECT_EQ(DeviceSetData().image.bytes[21] & 1, 1);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());  // no confirmation for this one
}

TEST_F(SettingDialogs, LogDialogStoresLevelAndCheckedPath) {
    UseDevice("Model=36");
    const std::string folder = plat::JoinPath(plat::StateFolder("logs"), "");
    std::filesystem::create_directories(folder);
    const std::string logs = folder.substr(0, folder.size() - (folder.back() == '/' ? 1 : 0));
    auto page = StartPage();
    // Type 13 has no "&Log..." button; the dialog opens as the page would.
    auto run = [](const std::function<void(QDialog&)>& drive) {
        SetSettingDialogDriver(drive);
        ShowLogSettingDialog(nullptr, nullptr, 152);
        SetSettingDialogDriver(nullptr);
    };
    run([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Log");
        plat::test::SaveCheckedScreenshot(d, "shellext-log-dialog");
        EXPECT_EQ(Ctl<QComboBox>(d, 3046)->currentIndex(), 0);
        EXPECT_FALSE(Ctl<QLineEdit>(d, 3047)->isEnabled());
        Ctl<QComboBox>(d, 3046)->setCurrentIndex(2);
        EXPECT_TRUE(Ctl<QLineEdit>(d, 3047)->isEnabled());
        Ctl<QLineEdit>(d, 3047)->setText(QString::fromStdString(logs + "/nowhere/trace.txt"));
        Click(d, 3016);
        EXPECT_TRUE(d.isVisible());  // refused
        EXPECT_EQ(plat::ShownMessageBoxes().back().text,
                  "Can not find the specified folder. \nCheck if the specified path is correct.");
        Ctl<QLineEdit>(d, 3047)->setText(QString::fromStdString(logs + "/ trace.txt"));
        EXPECT_EQ(Text(d, 1017).toStdString(), logs + "/ traces.txt");
        Click(d, 3016);
        EXPECT_FALSE(d.isVisible());
    });
    RegKeyHelper reg;
    reg.Init(nullptr);
    DWORD level = 9;
    char file[261] = {};
    ASSERT_TRUE(reg.QueryValue(2502, "Level", &level, sizeof level));
    ASSERT_TRUE(reg.QueryString(2502, "FILE", file, sizeof file));
    EXPECT_EQ(level, 2u);
    EXPECT_EQ(std::string(file), logs + "/trace.log");
    // "Disable" writes only the level; the file stays.
    run([&](QDialog& d) {
        EXPECT_EQ(Ctl<QComboBox>(d, 3046)->currentIndex(), 2);
        EXPECT_EQ(Text(d, 3047).toStdString(), logs + "/trace.log");
        Ctl<QComboBox>(d, 3046)->setCurrentIndex(0);
        Ctl<QLineEdit>(d, 3047)->setText("no folder");
        Click(d, 3016);
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_TRUE(reg.QueryValue(2502, "Level", &level, sizeof level));
    ASSERT_TRUE(reg.QueryString(2502, "FILE", file, sizeof file));
    EXPECT_EQ(level, 0u);
    EXPECT_EQ(std::string(file), logs + "/trace.log");
}

TEST(LogPath, IsCheckedAndRebuilt) {
    const std::string dir = plat::StateFolder("logcheck");
    std::filesystem::create_directories(dir);
    const std::string ro = dir + "/locked.log";
    ASSERT_TRUE(plat::test::WriteFile(ro, "x"));
    ::chmod(ro.c_str(), 0444);
    struct Case {
        std::string in;
        const char* out;  // null: refused
    } const cases[] = {
        {dir + "/ trace.txt", "/trace.log"},
        {dir + "/trace", "/trace.log"},
        {dir + "/a.b.c", "/a.b.log"},
        {"  " + dir + "  /x.log", "/x.log"},
        {dir + "/.log", nullptr},
        {"trace.log", nullptr},
        {dir + "/a,b.log", nullptr},
        {dir + "/a?b", nullptr},
        {dir + "/", nullptr},
        {dir + "/missing/trace.log", nullptr},
        {"/trace.log", nullptr},
        {dir + "/locked.txt", ::geteuid() == 0 ? "/locked.log" : nullptr},
    };
    for (const Case& c : cases) {
        char path[261] = {};
        std::strncpy(path, c.in.c_str(), 260);
        const int ok = ValidateLogPath(path, sizeof path);
        if (!c.out) {
            EXPECT_EQ(ok, 0) << c.in;
            EXPECT_EQ(std::string(path), c.in);
        } else {
            EXPECT_EQ(ok, 1) << c.in;
            EXPECT_EQ(std::string(path), dir + c.out) << c.in;
        }
    }
    EXPECT_EQ(LogCompanionName("/x/trace.log"), "/x/traces.log");
    EXPECT_EQ(LogCompanionName("/x/trace"), "/x/trace");
}

}  // namespace
