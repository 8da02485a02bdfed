// The per-model builds' pages and dialogs on the simulated scanner: the
// Device Set page's labels, clear buttons and dialog choice of each build,
// the Kemlo family's vendor block (counters, power-saving time, offsets,
// power switch), the Kemlo multifeed end byte, the Quarn model's row, the
// builds without type 20, the Device Info lists and the driver files.
#include "panel/shellext/AboutPage.h"
#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DeviceInfoPage.h"
#include "panel/shellext/DeviceSetPage.h"
#include "panel/shellext/DeviceSettings.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext/builds/BuildPages.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowScreenshot.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shellext;

using shellext_test::Click;
using shellext_test::Ctl;
using shellext_test::Text;

class PerModelPages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner());
        plat::ClearShownMessageBoxes();
        DeviceSetData() = DeviceSetPageData{};
        DeviceSetData().powerMinutes = 15;
    }
    void TearDown() override {
        SetSettingDialogDriver(nullptr);
        ReleaseStiDevice();
        SelectBuild("dulvapanel");
    }
    static void UseDevice(const char* lines) { shellext_test::UseNamedDevice(lines); }
    // Bytes put on the scanner and committed.
    static void Preset(const std::map<int, BYTE>& bytes) {
        shellext_test::OpenDeviceSetSheet();
        PageRecord& r = PageRecordOf(kPageDeviceSet);
        for (const auto& [at, v] : bytes) {
            const BYTE one[] = {static_cast<BYTE>(at), 1, v, 0};
            ASSERT_EQ(RunDiagnosticCommand(&r, kDiagEepromWrite, one, sizeof one), 1);
        }
        ASSERT_EQ(RunDiagnosticCommand(&r, kDiagEepromCommit, nullptr, 0), 1);
        ReleaseStiDevice();
    }
    static void PresetBe16(std::map<int, BYTE>& bytes, int at, int v) {
        bytes[at] = static_cast<BYTE>(v >> 8);
        bytes[at + 1] = static_cast<BYTE>(v);
    }
    static int Committed(int at) {
        uint8_t b = 0xEE;
        return SimScannerGetMemory(0, 1, static_cast<uint32_t>(at), &b, 1) == 0 ? b : -1;
    }
    static int CommittedBe16(int at) { return (Committed(at) << 8) | Committed(at + 1); }
    // A started Device Set page of a new sheet; the device type may be set
    // in place of the model table's.
    static std::unique_ptr<DeviceSetPage> StartPage(DeviceType type = 0) {
        shellext_test::OpenDeviceSetSheet();
        if (type) ThePageSet().deviceType = type;
        auto page = std::make_unique<DeviceSetPage>();
        EXPECT_TRUE(page->Start());
        return page;
    }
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
    static std::vector<SimScannerLoggedCommand> Log() {
        std::vector<SimScannerLoggedCommand> log(64);
        uint32_t n = 0;
        EXPECT_EQ(SimScannerGetCommandLog(0, log.data(), static_cast<uint32_t>(log.size()), &n, 1), 0);
        log.resize(n);
        return log;
    }
};

// Type 13 shows "Pad :" beside the second pad counter in the builds that
// say so; the master keeps "Brake Roller:".
TEST_F(PerModelPages, TheBuildsLabelThePadCounterOfTypeThirteen) {
    UseDevice("Model=36");  // SIMSCAN DX100, type 13
    const std::map<std::string, QString> labels = {
        {"dulvapanel", "Brake Roller:"}, {"lusadpanel", "Brake Roller:"}, {"nobrapanel", "Pad :"},
        {"peldapanel", "Pad :"},         {"ostivpanel", "Pad :"},         {"heskopanel", "Pad :"},
        {"kemlopanel", "Pad :"},
    };
    for (const auto& [build, label] : labels) {
        ASSERT_TRUE(SelectBuild(build.c_str()));
        auto page = StartPage();
        ASSERT_EQ(ThePageSet().deviceType, 13) << build;
        EXPECT_EQ(Text(*page->Widget(), 1042), label) << build;
        page->End();
    }
}

// Type 1: the nobra build's administrator clears the pad counter, and the
// apply writes it back in the 62-byte row; the master's button stays off.
TEST_F(PerModelPages, NobraClearsThePadCounterOfTypeOne) {
    UseDevice("Model=36");
    Preset({{0x3C, 7}, {0x3D, 0}, {0x26, 0}});
    {
        auto master = StartPage(1);
        EXPECT_FALSE(Ctl<QPushButton>(*master->Widget(), 3009)->isEnabled());
        master->End();
    }
    ASSERT_TRUE(SelectBuild("nobrapanel"));
    auto page = StartPage(1);
    EXPECT_EQ(Text(*page->Widget(), 1029), "3500");
    ASSERT_TRUE(Ctl<QPushButton>(*page->Widget(), 3009)->isEnabled());
    Click(*page->Widget(), 3009);
    EXPECT_EQ(Text(*page->Widget(), 1029), "0");
    plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
    ASSERT_EQ(page->Apply(), 1);
    EXPECT_EQ(Committed(0x3C), 0);
    // Not an administrator: the button is off.
    page->End();
    shellext_test::OpenDeviceSetSheet();
    ThePageSet().deviceType = 1;
    ThePageSet().adminFlag = 0;
    DeviceSetPage again;
    ASSERT_TRUE(again.Start());
    EXPECT_FALSE(Ctl<QPushButton>(*again.Widget(), 3009)->isEnabled());
}

// The pelda build: on types 19 and 20 both buttons are enabled and
// relabelled, and pressing them opens nothing.
TEST_F(PerModelPages, PeldaOpensNoDialogForTypesNineteenAndTwenty) {
    ASSERT_TRUE(SelectBuild("peldapanel"));
    for (const char* model : {"Model=24", "Model=19"}) {
        UseDevice(model);
        auto page = StartPage();
        QWidget& w = *page->Widget();
        EXPECT_EQ(Ctl<QPushButton>(w, 3019)->text(), "&Power Control") << model;
        EXPECT_EQ(Ctl<QPushButton>(w, 4016)->text(), "&Multi feed") << model;
        EXPECT_TRUE(Ctl<QPushButton>(w, 3019)->isEnabled());
        EXPECT_TRUE(Ctl<QPushButton>(w, 4016)->isEnabled());
        EXPECT_FALSE(Run(*page, 3019, [](QDialog&) {})) << model;
        EXPECT_FALSE(Run(*page, 4016, [](QDialog&) {})) << model;
        EXPECT_TRUE(Run(*page, 4017, [](QDialog&) {})) << model;  // the offset dialog stays
        page->End();
    }
}

// The ostiv and hesko builds: a device without a row (type 20) reads no
// setting bytes and applies nothing to the EEPROM.
TEST_F(PerModelPages, OstivAndHeskoNeitherReadNorWriteAnUnlistedDevice) {
    UseDevice("Model=19");
    for (const char* build : {"ostivpanel", "heskopanel"}) {
        ASSERT_TRUE(SelectBuild(build));
        ReleaseStiDevice();
        shellext_test::OpenSimDevice();
        PageRecordOf(kPageDeviceSet).sti = ThePageSet().sti;
        ASSERT_EQ(ThePageSet().deviceType, 20);
        PageRecord& r = PageRecordOf(kPageDeviceSet);
        Log();
        EXPECT_EQ(ReadDeviceSettings(&r), 1);
        DeviceSetData().pickRoller = 0;
        DeviceSetData().secondPad = 0;
        EXPECT_EQ(ApplyDeviceSettings(&r), 1);
        EXPECT_EQ(WriteChangedSettingBlock(&r), -1);
        EXPECT_EQ(WriteChangedEepromAt109(&r), -1);
        EXPECT_TRUE(Log().empty()) << build;
    }
}

// The Kemlo family (type 20): counters and power-saving time from the
// vendor block; a cleared pick roller goes back in it, the positions stay
// as read when the offset dialog did not change them.
TEST_F(PerModelPages, KemloKeepsCountersAndPowerSavingInTheVendorBlock) {
    ASSERT_TRUE(SelectBuild("kemlopanel"));
    UseDevice("Model=19");  // SIMSCAN GT100, type 20
    std::map<int, BYTE> block = {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {12, 0}, {13, 0}, {0x54, 0}, {0x55, 0}};
    PresetBe16(block, 2, 1234);       // pad counter
    PresetBe16(block, 6, 20000);      // feeder total
    PresetBe16(block, 14, 300);       // flatbed total
    PresetBe16(block, 0x56, 5000);    // pick roller
    PresetBe16(block, 0x46, 60);      // minutes: above 55
    PresetBe16(block, 0x12, 2005);    // a position off its base by 5 units
    PresetBe16(block, 0x4E, 2000);
    Preset(block);
    auto page = StartPage();
    ASSERT_EQ(ThePageSet().deviceType, 20);
    QWidget& w = *page->Widget();
    EXPECT_EQ(Text(w, 1028), "20000");
    EXPECT_EQ(Text(w, 1029), "1234");
    EXPECT_EQ(Text(w, 3018), "5000");
    EXPECT_EQ(Text(w, 3020), "300");
    EXPECT_EQ(Text(w, 1042), "Pad :");
    EXPECT_EQ(Text(w, 3025), "55");
    EXPECT_EQ(Ctl<QPushButton>(w, 3019)->text(), "&Power Control");
    EXPECT_TRUE(Ctl<QPushButton>(w, 4016)->isHidden());
    EXPECT_TRUE(Ctl<QPushButton>(w, 3010)->isEnabled());
    plat::test::SaveCheckedScreenshot(w, "shellext-kemlo-device-set");
    Click(w, 3010);
    plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
    Log();
    ASSERT_EQ(page->Apply(), 1);
    for (const SimScannerLoggedCommand& c : Log()) EXPECT_NE(c.cdb[0], 0x15) << "no mode page";
    EXPECT_EQ(CommittedBe16(0x56), 0);
    EXPECT_EQ(CommittedBe16(2), 1234);
    EXPECT_EQ(CommittedBe16(0x46), 55);
    EXPECT_EQ(CommittedBe16(0x12), 2005);
    page->End();
    // A time below 15 minutes shows 15.
    Preset({{0x46, 0}, {0x47, 10}});
    auto again = StartPage();
    EXPECT_EQ(Text(*again->Widget(), 3025), "15");
    EXPECT_EQ(Text(*again->Widget(), 3018), "0");
}

// The Kemlo offset dialog on type 20: offsets in steps of 12 units from the
// bases; the magnification group is hidden; OK writes the block back.
TEST_F(PerModelPages, KemloOffsetDialogWritesPositionsFromTheBases) {
    ASSERT_TRUE(SelectBuild("kemlopanel"));
    UseDevice("Model=19");
    std::map<int, BYTE> block;
    PresetBe16(block, 76, 1000);
    PresetBe16(block, 78, 2000);
    PresetBe16(block, 80, 3000);
    PresetBe16(block, 82, 4000);
    PresetBe16(block, 16, 1024);  // flatbed sub +2
    PresetBe16(block, 18, 1987);  // flatbed main -1 (-13 units)
    PresetBe16(block, 20, 3005);  // ADF sub 0 (5 units)
    PresetBe16(block, 22, 4000);  // ADF main 0
    Preset(block);
    auto page = StartPage();
    ASSERT_TRUE(Run(*page, 4017, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Offset");
        plat::test::SaveCheckedScreenshot(d, "shellext-kemlo-offset-dialog");
        auto* units = Ctl<QComboBox>(d, 3002);
        ASSERT_EQ(units->count(), 2);
        EXPECT_EQ(units->itemText(0), "Flat bed");
        EXPECT_EQ(units->itemText(1), "ADF");
        EXPECT_TRUE(Ctl<QSlider>(d, 1063)->isHidden());
        EXPECT_EQ(Text(d, 1030), "-1");
        EXPECT_EQ(Text(d, 1031), "2");
        units->setCurrentIndex(1);
        EXPECT_EQ(Text(d, 1030), "0");
        // ADF main +2.
        for (int i = 0; i < 2; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
            QCoreApplication::sendEvent(Ctl<QLineEdit>(d, 1030), &press);
            QCoreApplication::sendEvent(Ctl<QLineEdit>(d, 1030), &release);
        }
        EXPECT_EQ(Text(d, 1030), "2");
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Click(d, 1);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(CommittedBe16(16), 1024);
    EXPECT_EQ(CommittedBe16(18), 1988);  // moved to a whole step toward the base
    EXPECT_EQ(CommittedBe16(20), 3000);
    EXPECT_EQ(CommittedBe16(22), 4000 - 24);
    EXPECT_EQ(CommittedBe16(82), 4000);
}

// The Kemlo power switch on type 20 is byte 72 of the block: the choice
// changes the page's copy at once, Cancel writes nothing, OK the block.
TEST_F(PerModelPages, KemloPowerSwitchIsByteSeventyTwoOfTheBlock) {
    ASSERT_TRUE(SelectBuild("kemlopanel"));
    UseDevice("Model=19");
    Preset({{72, 0}});
    auto page = StartPage();
    ASSERT_TRUE(Run(*page, 3019, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Power Control");
        EXPECT_TRUE(Ctl<QRadioButton>(d, 1039)->isChecked());
        Click(d, 1040);
        Click(d, 2);
    }));
    EXPECT_EQ(DeviceSetData().image.bytes[72], 1);
    EXPECT_EQ(Committed(72), 0);
    ASSERT_TRUE(Run(*page, 3019, [](QDialog& d) {
        EXPECT_TRUE(Ctl<QRadioButton>(d, 1040)->isChecked());
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Click(d, 1);
        EXPECT_FALSE(d.isVisible());
    }));
    EXPECT_EQ(Committed(72), 1);
}

// The Kemlo multifeed area keeps its end in byte 227.
TEST_F(PerModelPages, KemloMultifeedAreaStoresTheEnd) {
    UseDevice("Model=24");  // type 19
    Preset({{224, 0x80}, {225, 10}, {227, 30}});
    ASSERT_TRUE(SelectBuild("kemlopanel"));
    auto page = StartPage();
    ASSERT_TRUE(Run(*page, 4016, [](QDialog& d) {
        EXPECT_EQ(Text(d, 1043), "20");
        EXPECT_EQ(Text(d, 1044), "60");
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Click(d, 1);
    }));
    EXPECT_EQ(Committed(225), 10);
    EXPECT_EQ(Committed(227), 30);
    SelectBuild("dulvapanel");
    ASSERT_TRUE(Run(*page, 4016, [](QDialog& d) {
        EXPECT_EQ(Text(d, 1044), "80");  // the master reads a length
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Click(d, 1);
    }));
    EXPECT_EQ(Committed(227), 30);
}

// The Quarn model is type 18 in its build: its row with the power-saving
// minutes as a plain number; types 19 and 20 are not written.
TEST_F(PerModelPages, QuarnWritesTypeEighteensRowWithThePlainMinutes) {
    UseDevice("Model=36");
    ASSERT_TRUE(SelectBuild("quarnpanel"));
    shellext_test::OpenDeviceSetSheet();
    PageRecord& r = PageRecordOf(kPageDeviceSet);
    ThePageSet().deviceType = 18;
    ComputeModelFlags("SIMSCAN DX100");
    EXPECT_EQ(DeviceSetData().quarnFlag, 1);
    ASSERT_EQ(ReadDeviceSettings(&r), 1);
    DecodeCounters();
    DeviceSetData().powerMinutes = 30;
    DeviceSetData().pickRoller = 1000;
    ASSERT_EQ(ApplyDeviceSettings(&r), 1);
    EXPECT_EQ(Committed(0x40), 0x1E);
    EXPECT_EQ(Committed(0x3C), 2);
    for (DeviceType t : {19, 20}) {
        ThePageSet().deviceType = t;
        EXPECT_EQ(WriteChangedSettingBlock(&r), -1) << t;
        EXPECT_EQ(ApplyDeviceSettings(&r), 0) << t;
    }
}

TEST(PerModelFlags, TheBuildsFlatbedAndSingleSideLists) {
    struct Case {
        const char* build;
        const char* description;
        int flatbed, singleSide;
    } const cases[] = {
        {"dulvapanel", "Lusad 5010", 1, 0}, {"nobrapanel", "Lusad 5010", 0, 0}, {"nobrapanel", "Pelda 7020", 1, 0},
        {"ostivpanel", "Pelda 7020", 1, 0}, {"ostivpanel", "Nobra 4010", 0, 0}, {"ostivpanel", "Ostiv 6210", 0, 0}, {"kemlopanel", "Kemlo 7510", 1, 1},
        {"kemlopanel", "Sarvo 2010", 1, 1}, {"dulvapanel", "Kemlo 7510", 0, 0}, {"kemlopanel", "Kemlo 9001", 1, 1},
        {"kemlopanel", "Ostiv 6210", 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SelectBuild(c.build));
        ComputeModelFlags(c.description);
        EXPECT_EQ(FlatbedFlag, c.flatbed) << c.build << " " << c.description;
        EXPECT_EQ(SingleSideFlag, c.singleSide) << c.build << " " << c.description;
    }
    SelectBuild("dulvapanel");
}

TEST(PerModelFiles, EachBuildNamesItsMiniDrivers) {
    struct Case {
        const char* build;
        WORD type;
        bool usb;
        const char* file;
    } const cases[] = {
        {"dulvapanel", 20, true, "%s/dulvau-x64.dll"},     {"kemlopanel", 20, true, "%s/kemlou-x64.dll"},
        {"kemlopanel", 13, false, "%s/KVRSCMUSD-x64.DLL"}, {"lusadpanel", 19, true, "%s/lusadu-x64.dll"},
        {"ostivpanel", 19, false, "%s/ostiv-x64.dll"},     {"ostivpanel", 20, true, "%s/KVRSCMUSB-x64.DLL"},
        {"quarnpanel", 18, true, "%s/quarnu-x64.dll"},     {"quarnpanel", 15, false, "%s/quarn-x64.dll"},
        {"quarnpanel", 19, true, "%s/KVRSCMUSB-x64.DLL"},  {"quarnpanel", 16, true, "%s/KVRFEUSB-x64.DLL"},
        {"kemlopanel", 15, true, "%s/KVRZAUSB.DLL"},       {"heskopanel", 19, true, "%s/dulvau-x64.dll"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SelectBuild(c.build));
        EXPECT_STREQ(MiniDriverFileFormat(c.type, c.usb), c.file) << c.build << " " << c.type;
    }
    SelectBuild("dulvapanel");
}

class PerModelDeviceInfo : public PerModelPages {
protected:
    void Open(const char* ini) {
        ASSERT_NO_FATAL_FAILURE(shellext_test::WriteDevice0(ini));
        ReleaseStiDevice();
        shellext_test::OpenSimDevice();
        for (DevicePageKind k : {kPageDeviceInfo, kPageDeviceSet}) PageRecordOf(k).sti = ThePageSet().sti;
        RunDeviceCheck();
    }
    // The value of a label in the list, "<none>" when it has no entry.
    static std::string Value(QTreeWidget* list, const char* label) {
        CTreeList& t = *DeviceInfoData().list;
        std::string found = "<none>";
        for (int head = 0; head < t.RowCount() && found == "<none>"; ++head) {
            t.ClickRow(head);  // opens the group
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                if (list->topLevelItem(row)->text(0) == label) found = list->topLevelItem(row)->text(1).toStdString();
            t.ClickRow(head);  // and closes it again
        }
        return found;
    }
    std::unique_ptr<QWidget> page_;
    QTreeWidget* Start() {
        page_ = CreateDeviceInfoPageWidget();
        EXPECT_TRUE(StartDeviceInfoPage(page_.get()));
        return page_->findChild<QTreeWidget*>("1004");
    }
};

// The Kemlo family's fixed profile: the date words of its block, the
// window from the standard data, no endorser group.
TEST_F(PerModelDeviceInfo, KemloTypeTwentyShowsItsFixedProfile) {
    ASSERT_TRUE(SelectBuild("kemlopanel"));
    Open("Model=19");
    ASSERT_EQ(ThePageSet().deviceType, 20);
    std::map<int, BYTE> bytes;
    PresetBe16(bytes, 34, 2);
    PresetBe16(bytes, 36, 30);
    PresetBe16(bytes, 38, 2009);
    const char serial[] = "KM0012345";
    for (int i = 0; i < 9; ++i) bytes[46 + i] = static_cast<BYTE>(serial[i]);
    Preset(bytes);
    Open("Model=19");
    QTreeWidget* list = Start();
    ASSERT_NE(list, nullptr);
    plat::test::SaveCheckedScreenshot(*page_, "shellext-kemlo-device-info");
    EXPECT_EQ(DeviceInfoData().list->RowCount(), 9);  // no endorser group
    EXPECT_EQ(Value(list, "Initial Use"), "2009/02/30");
    EXPECT_EQ(Value(list, "Serial Number"), "KM0012345");
    EXPECT_EQ(Value(list, "Brightness Steps"), "255 Steps");
    EXPECT_EQ(Value(list, "Number Of Registable Gamma Function"), "1 ");
    EXPECT_EQ(Value(list, "Duplex"), "No");
    EXPECT_EQ(Value(list, "Flatbed"), "Yes");
    EXPECT_EQ(Value(list, "Buffering Capability"), "<none>");
    EXPECT_EQ(Value(list, "Window Width"), "0 pixel");
    EXPECT_EQ(Value(list, "Compression Function"), "No");
    EXPECT_EQ(Value(list, "MH"), "<none>");
    EXPECT_EQ(Value(list, "Currently connected interface"), "UNKNOWN");
    Preset({{38, 0x07}, {39, 0x6B}});  // year 1899
    Open("Model=19");
    list = Start();
    EXPECT_EQ(Value(list, "Initial Use"), "UNKNOWN");
    // The dump record is 2312 bytes long in this build.
    const std::string windows = plat::test::MakeTempDir("kemlo-windows");
    std::filesystem::create_directories(plat::JoinPath(windows, "twain_32/Kvrscan32/DUMP"));
    ASSERT_EQ(DumpEepromToFileIn(windows), 1);
    EXPECT_EQ(plat::test::ReadFile(plat::JoinPath(windows, "twain_32/Kvrscan32/DUMP/EEPS.bin")).size(), 2312u);
}

// The Quarn model without the 'i' suffix: the option bit of page byte 88
// gives the IPC and the automatic separation.
TEST_F(PerModelDeviceInfo, QuarnTypeEighteenReadsTheOptionBit) {
    ASSERT_TRUE(SelectBuild("quarnpanel"));
    Open("Model=36\nVendorPage=88=0x44");
    ThePageSet().deviceType = 18;
    QTreeWidget* list = Start();
    EXPECT_EQ(Value(list, "On Board IPC"), "Yes (IPC4/IPC4d)");
    EXPECT_EQ(Value(list, "Automatic Separation"), "Yes");
    EXPECT_EQ(Value(list, "Serial No."), "0 ");
    EXPECT_EQ(Value(list, "Serial Number"), "<none>");
    EXPECT_EQ(Value(list, "Selective Edge Emphasis"), "Yes");
    Open("Model=36\nVendorPage=88=0x04");
    ThePageSet().deviceType = 18;
    list = Start();
    EXPECT_EQ(Value(list, "On Board IPC"), "No");
    EXPECT_EQ(Value(list, "Automatic Separation"), "No");
}

// Every row of a build's model table has its capability row, the last
// rows too: the flatbed model's list names its interface and paper size.
TEST_F(PerModelDeviceInfo, EveryModelRowHasItsCapabilityRow) {
    for (const char* build : {"dulvapanel", "quarnpanel"}) {
        ASSERT_TRUE(SelectBuild(build));
        for (int32_t i = 0; ModelTable()[i].vendorLength != 0; ++i)
            EXPECT_NE(CapabilityRowOf(i), nullptr) << build << " row " << i << " " << ModelTable()[i].product;
    }
    SelectBuild("dulvapanel");
    Open("Model=36\nProduct=Ganter 2100\nDeviceName=Ganter 2100");
    ASSERT_EQ(ThePageSet().deviceType, 14);
    QTreeWidget* list = Start();
    EXPECT_EQ(Value(list, "Interface"), "SCSI/USB");
    EXPECT_EQ(Value(list, "Max Paper Size"), "A3/Double Letter Size");
}

// The ostiv build with a type-20 device row: no date and no serial.
TEST_F(PerModelDeviceInfo, OstivTypeTwentyHasNoDateNorSerial) {
    ASSERT_TRUE(SelectBuild("ostivpanel"));
    Open("Model=36");
    ThePageSet().deviceType = 20;
    ThePageSet().deviceState = 0;
    QTreeWidget* list = Start();
    EXPECT_EQ(Value(list, "Initial Use"), "UNKNOWN");
    EXPECT_EQ(Value(list, "Serial Number"), "<none>");
}

// Type 19: the hesko build takes the revision from the firmware answer,
// the master and the ostiv build from the standard data.
TEST_F(PerModelDeviceInfo, HeskoTakesTheRevisionOfTypeNineteenFromTheFirmware) {
    for (const auto& [build, revision] : std::map<std::string, std::string>{
             {"dulvapanel", "0100"}, {"ostivpanel", "0100"}, {"heskopanel", "0B02"}}) {
        ASSERT_TRUE(SelectBuild(build.c_str()));
        Open("Model=24");
        ASSERT_EQ(ThePageSet().deviceType, 19);
        QTreeWidget* list = Start();
        EXPECT_EQ(Value(list, "Product Revision"), revision) << build;
    }
}

}  // namespace
