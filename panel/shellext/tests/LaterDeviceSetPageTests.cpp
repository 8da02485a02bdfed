// The Device Set page of the later builds on the simulated scanner: the
// labels and enabled controls by build, device and user, the clear
// buttons, the power-saving trackbar, the apply with its confirmation, the
// counters written to the device's setting memory and read back by a new
// page, and ulmarpanel's offsets on the page.
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/builds/LaterDeviceSetPage.h"
#include "panel/shellext/builds/LaterDeviceSettings.h"
#include "panel/shellext/builds/LaterGeometryDialogs.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "platform/com/ShellExtension.h"
#include "platform/module/Module.h"
#include "platform/testsupport/WindowScreenshot.h"
#include "platform/ui/PropertySheet.h"
#include "simscanner/SimScanner.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shellext;

// Runs the Device Set page of one chosen build against the simulated scanner and checks its
// controls, shared context and the bytes that reach setting memory. Open selects the build and
// device and starts a page; a test that needs given bytes then calls Poke and StartAgain, since a
// page shows what it read when it started. Clicks and edits change only the page and its context
// until Apply, and Eeprom reads the outcome from the device. Build, device type, model flags and
// context are globals, so their order of setting matters and TearDown puts them back.
class LaterDeviceSet : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner()); }
    void TearDown() override {
        // The page goes before the context and the device connection it works with. Selecting
        // dulvapanel last gives the next test the same starting build whichever one ran here.
        page_.reset();
        later::ResetDeviceSetContext();
        ReleaseStiDevice();
        SelectBuild("dulvapanel");
    }
    // The build selected and its page started on a device of these lines.
    void Open(const char* build, const std::string& lines, bool admin = true) {
        // A failed ASSERT only returns from this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(SelectBuild(build));
        // Lines are key=value pairs parted by newlines, so a caller can append further settings
        // after the device name.
        ASSERT_NO_FATAL_FAILURE(shellext_test::UseNamedDevice("Model=36\n" + lines));
        ASSERT_NO_FATAL_FAILURE(shellext_test::OpenDeviceSetSheet());
        // Set between opening the sheet and starting the page, because the page decides which
        // controls to enable from it.
        ThePageSet().adminFlag = admin ? 1 : 0;
        StartAgain();
    }
    // A new page on the device already opened, as a new sheet starts it.
    void StartAgain() {
        // The old page and the shared context are both dropped first, so that values shown
        // afterwards come from the device and are not left over from earlier edits.
        page_.reset();
        later::ResetDeviceSetContext();
        page_ = std::make_unique<LaterDeviceSetPage>();
        ASSERT_TRUE(page_->Start());
    }
    // Bytes put into the device's setting memory and committed, with the
    // master build's wide write whatever build the test runs.
    static void Poke(WORD address, const std::vector<BYTE>& bytes) {
        // The name is copied because TheBuild() changes with the next SelectBuild. Build and type
        // are both put back at the end, or the page under test would go on as dulvapanel type 15.
        const std::string build = TheBuild().name;
        const DeviceType type = ThePageSet().deviceType;
        SelectBuild("dulvapanel");
        ThePageSet().deviceType = 15;
        // The payload starts with a four-byte header, address then length, each high byte first.
        // Five bytes for address 218 start with 00 DA 00 05, and the data follows.
        std::vector<BYTE> data = {static_cast<BYTE>(address >> 8), static_cast<BYTE>(address),
                                  static_cast<BYTE>(bytes.size() >> 8), static_cast<BYTE>(bytes.size())};
        data.insert(data.end(), bytes.begin(), bytes.end());
        PageRecord* r = &PageRecordOf(kPageDeviceSet);
        // EXPECT and not ASSERT: a failure must not return before the build and device type are
        // restored below.
        EXPECT_EQ(RunDiagnosticCommand(r, kDiagEepromWriteLong, data.data(), static_cast<DWORD>(data.size())), 1);
        EXPECT_EQ(RunDiagnosticCommand(r, kDiagEepromCommit, nullptr, 0), 1);
        SelectBuild(build.c_str());
        ThePageSet().deviceType = type;
    }
    // The device's setting memory as committed (512 bytes).
    static std::vector<BYTE> Eeprom() {
        const std::string build = TheBuild().name;
        const DeviceType type = ThePageSet().deviceType;
        SelectBuild("dulvapanel");
        ThePageSet().deviceType = 15;
        std::vector<BYTE> image(512);
        PageRecord* r = &PageRecordOf(kPageDeviceSet);
        // Reading takes two steps: the command, which has no payload, and then the fetch of its
        // result into the image.
        EXPECT_EQ(RunDiagnosticCommand(r, kDiagEepromReadLong, nullptr, 0), 1);
        EXPECT_EQ(ReceiveDiagnosticResult(r, image.data(), 512), 1);
        SelectBuild(build.c_str());
        ThePageSet().deviceType = type;
        return image;
    }
    QWidget* W() const { return page_->Widget(); }
    template <class T = QWidget>
    T* Ctl(int id) const {
        // Each control's object name is its decimal dialog id. The result is null when the id is
        // absent or belongs to a widget of another class, which Text uses to tell an edit from a
        // label.
        return W()->findChild<T*>(QString::number(id));
    }
    QString Text(int id) const {
        if (auto* e = Ctl<QLineEdit>(id)) return e->text();
        if (auto* l = Ctl<QLabel>(id)) return l->text();
        return "<none>";
    }
    // A control that does not exist counts as disabled, so a false result alone does not prove
    // that it is on the page.
    bool Enabled(int id) const { return Ctl(id) && Ctl(id)->isEnabled(); }
    // The id must be that of a push button on this page, as the pointer is used unchecked. Qt
    // ignores click() on a disabled button, so a wrongly disabled one shows up as a missing
    // effect.
    void Click(int id) { Ctl<QPushButton>(id)->click(); }
    static int Changed() { return later::TheDeviceSetContext().pageChanged; }

    std::unique_ptr<LaterDeviceSetPage> page_;
};

TEST_F(LaterDeviceSet, AQuarnDeviceShowsPadAndPickRollerInEveryBuild) {
    // The same product name maps to type 9 in one build and type 18 in the other; the two labels
    // and the enabled buttons must agree all the same.
    const struct {
        const char* build;
        DeviceType type;
    } cases[] = {{"resmapanel", 9}, {"pirnopanel", 18}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Open(c.build, "DeviceName=Quarn 7060C"));
        ASSERT_EQ(ThePageSet().deviceType, c.type) << c.build;
        EXPECT_EQ(later::IsQuarnModel, c.type == 9 ? 1 : 0) << c.build;
        EXPECT_EQ(later::HasFlatbed, c.type == 18 ? 1 : 0) << c.build;  // the Quarn prefix is a flatbed prefix there
        // Label 3022 has text just where the build counts the device as a flatbed model, here type
        // 18.
        EXPECT_EQ(Text(3022).isEmpty(), c.type != 18) << c.build;
        EXPECT_EQ(Text(1042), "Pad :") << c.build;
        EXPECT_EQ(Text(3021), "Pick Roller :") << c.build;
        EXPECT_TRUE(Enabled(3010)) << c.build;
        EXPECT_TRUE(Enabled(1029)) << c.build;
        EXPECT_FALSE(Ctl(3026)->isVisible() && !Ctl(3026)->isHidden()) << c.build;
    }
    plat::test::SaveCheckedScreenshot(*W(), "shellext-later-device-set");
}

TEST_F(LaterDeviceSet, ANonAdministratorMayClearOnlyTheAblationCounter) {
    for (bool admin : {false, true}) {
        // A Quarn device of type 9 in sotekpanel: lamp time and both clear buttons.
        ASSERT_NO_FATAL_FAILURE(Open("sotekpanel", "DeviceName=Quarn 7060C", admin));
        ASSERT_EQ(ThePageSet().deviceType, 9);
        // The lamp time edit 1032 and the pick roller's clear button 3010 follow the administrator
        // flag, while 3009, the clear button of counter 1029, stays enabled for both users.
        EXPECT_EQ(Enabled(3010), admin);
        EXPECT_EQ(Enabled(1032), admin);
        EXPECT_TRUE(Enabled(3009));
        EXPECT_FALSE(Ctl(202)->isVisible() && !Ctl(202)->isHidden());
        EXPECT_TRUE(Enabled(3020));
        EXPECT_FALSE(Enabled(4017));
    }
}

TEST_F(LaterDeviceSet, TheTrackbarSetsThePowerSavingMinutes) {
    ASSERT_NO_FATAL_FAILURE(Open("ulmarpanel", "DeviceName=Ulmar 7160A"));
    ASSERT_EQ(ThePageSet().deviceType, 14);
    auto* slider = Ctl<QSlider>(202);
    EXPECT_EQ(slider->minimum(), 3);
    EXPECT_EQ(slider->maximum(), 11);
    // isHidden reports the control's own state, whether or not the page around it is on screen.
    // The lamp time edit gives way to the trackbar on a power-saving type.
    EXPECT_TRUE(Ctl(1032)->isHidden());
    EXPECT_TRUE(Ctl(3019)->isHidden());
    // Filling in the trackbar at the start must not count as a change by the user.
    EXPECT_EQ(Changed(), 0);
    slider->setValue(4);
    // Position 4 stands for 20 minutes. The label and the context both hold the minutes, not the
    // position.
    EXPECT_EQ(Text(3025), "20");
    EXPECT_EQ(later::TheDeviceSetContext().powerSaveMinutes, 20);
    EXPECT_EQ(Changed(), 1);
    EXPECT_TRUE(Enabled(3008));  // "&Detail..." for a newer type
}

TEST_F(LaterDeviceSet, RaskoClearsThePadRowAndApplyWritesItForTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(Open("raskopanel", "DeviceName=Rasko 9200"));
    Poke(64, {2, 0});  // pad counter: 2 x 500
    Poke(70, {3, 0});  // separator roller: 3 x 500
    // The first page started before the bytes were poked, so a new one is needed to show them.
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    ASSERT_EQ(ThePageSet().deviceType, 16);
    EXPECT_EQ(Text(3026), "Separator Roller :");
    EXPECT_EQ(Text(3031), "Pad :");
    EXPECT_FALSE(Ctl(3026)->isHidden());
    EXPECT_TRUE(Enabled(3015));
    EXPECT_TRUE(Enabled(3014));
    EXPECT_EQ(Text(3030), "1000");
    EXPECT_EQ(Text(3027), "1500");
    // Clearing changes the shown count and marks the page; the device keeps its 2 until an Apply
    // is confirmed, as the cancelled one below shows.
    Click(3015);
    EXPECT_EQ(Text(3030), "0");
    EXPECT_EQ(Changed(), 1);
    // Cancelling the confirmation writes nothing and leaves the page changed.
    plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
    EXPECT_EQ(page_->Apply(), 0);
    EXPECT_EQ(Changed(), 1);
    EXPECT_EQ(Eeprom()[64], 2);
    // Answers are queued before the call that opens the box. The cancelled Apply used up the first
    // one, so this Apply needs its own.
    plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
    ASSERT_EQ(page_->Apply(), 1);
    EXPECT_EQ(Changed(), 0);
    const std::vector<BYTE> image = Eeprom();
    EXPECT_EQ(image[64], 0);
    EXPECT_EQ(image[70], 3);  // the separator roller was not cleared
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    // A new page has no memory of the click, so the 0 it shows was read from the device.
    EXPECT_EQ(Text(3030), "0");
    EXPECT_EQ(Text(3027), "1500");
}

// Page 0xF0 byte 92 of 0x20 or more reports the ink level: the ink row is
// then labelled and enabled for a newer type; any other type keeps it blank
// and disabled.
TEST_F(LaterDeviceSet, TheInkRowFollowsTheReportedImprinterByte) {
    // 0x20 and 0x1F lie on either side of the limit. 0xE0 is well above it, so in the third case
    // only the device type keeps the row blank.
    const struct {
        const char* device;
        DeviceType type;
        const char* byte92;
        bool shown;
    } cases[] = {{"Ulmar 7160A", 14, "0x20", true},
                 {"Ulmar 7160A", 14, "0x1F", false},
                 {"Quarn 7060C", 9, "0xE0", false}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(
            Open("ulmarpanel", std::string("DeviceName=") + c.device + "\nVendorPage=92=" + c.byte92));
        ASSERT_EQ(ThePageSet().deviceType, c.type) << c.device;
        EXPECT_EQ(Text(3023), c.shown ? "Remaining Ink:" : "") << c.device << " " << c.byte92;
        EXPECT_EQ(Enabled(3024), c.shown) << c.device << " " << c.byte92;
        EXPECT_EQ(Enabled(3012), c.shown) << c.device << " " << c.byte92;
    }
}

// pirnopanel's type 17: the counter labels are blank, only the flatbed
// count is live, the lamp edit and "&Clear" are off, and "&Offset" opens.
TEST_F(LaterDeviceSet, PirnoTypeSeventeenShowsOnlyTheFlatbedCount) {
    ASSERT_NO_FATAL_FAILURE(Open("pirnopanel", "DeviceName=Pirno 2020"));
    ASSERT_EQ(ThePageSet().deviceType, 17);
    for (int id : {1041, 1042, 3021, 3026}) EXPECT_EQ(Text(id), "") << id;
    EXPECT_TRUE(Enabled(3020));
    EXPECT_FALSE(Enabled(3009));
    EXPECT_FALSE(Enabled(1032));
    EXPECT_FALSE(Enabled(3019));
    EXPECT_TRUE(Enabled(4017));
    EXPECT_FALSE(Ctl(1032)->isHidden());  // not a power-saving type: the lamp time
}

TEST_F(LaterDeviceSet, ClearingAZeroCounterChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(Open("trivopanel", "DeviceName=Trivo 8140"));
    ASSERT_EQ(ThePageSet().deviceType, 15);
    // Bytes 62 and 63 hold the counter shown in 1029 and cleared by 3009. Poking zero makes the
    // start value certain.
    Poke(62, {0, 0});
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    EXPECT_EQ(Text(1042), "Brake Roller:");
    EXPECT_EQ(Text(1029), "0");
    Click(3009);
    EXPECT_EQ(Changed(), 0);
}

TEST_F(LaterDeviceSet, UlmarOffsetsOutsideTheirRangeStopTheApply) {
    ASSERT_NO_FATAL_FAILURE(Open("ulmarpanel", "DeviceName=SIMSCAN DX100"));
    ASSERT_EQ(ThePageSet().deviceType, 13);
    // Each byte packs a pair, main offset in the low nibble and sub offset in the high one: 0x21
    // is main 1, sub 2.
    Poke(53, {0x21, 0x05, 0x00});  // ADF front 1 / 2, back main 5, flatbed 0 / 0
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    auto* units = Ctl<QComboBox>(3002);
    ASSERT_EQ(units->count(), 2);
    EXPECT_EQ(units->itemText(0), "ADF(front)");
    EXPECT_EQ(units->itemText(1), "ADF(back)");
    EXPECT_EQ(Text(1030), "1");
    EXPECT_EQ(Text(1031), "2");
    EXPECT_EQ(Text(1047), "x0.5mm");
    EXPECT_TRUE(Enabled(1030));
    // A changed sub offset marks the page; the back pair's stored 5 is
    // outside -4..4, so Apply focuses the unit box and writes nothing.
    Ctl<QLineEdit>(1031)->setText("-3");
    // The test hands the page the edit's notification itself, and that is what stores the text in
    // the context and marks the page.
    page_->OnNotify(1031);
    EXPECT_EQ(Changed(), 1);
    // Apply checks the pairs of both sides, not just the front pair on show.
    EXPECT_EQ(page_->Apply(), 0);
    EXPECT_EQ(Eeprom()[53], 0x21);
    // The back side shown is held within the range.
    units->setCurrentIndex(1);
    // Choosing a unit in code is followed by the press the page handles, which loads that unit's
    // pair into the edits.
    page_->Press(3002);
    EXPECT_EQ(Text(1030), "4");
    // The front value typed before the switch must survive in the context while the back side is
    // on show.
    EXPECT_EQ(later::TheDeviceSetContext().offsets[later::kAdfSub], -3);
    plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
    ASSERT_EQ(page_->Apply(), 1);
    const std::vector<BYTE> image = Eeprom();
    // A nibble holds a sign bit of 8 and a magnitude of three bits, so -3 is 8 + 3 = 0xB. Two's
    // complement would give 0xD.
    EXPECT_EQ(image[53], 0xB1);  // main 1, sub -3
    // The stored 5 became 4 when the back side was shown, which is why this Apply passes and
    // writes 4.
    EXPECT_EQ(image[54], 0x04);
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    EXPECT_EQ(Text(1031), "-3");
}

// The magnification and offset dialogs, driven as a user would.
class LaterDialogs : public LaterDeviceSet {
protected:
    void TearDown() override {
        // A driver captures the test's locals by reference, so it must not stay installed once the
        // test body has ended, even after an early return.
        SetSettingDialogDriver(nullptr);
        LaterDeviceSet::TearDown();
    }
    template <class T = QWidget>
    static T* In(QDialog& d, int id) {
        return d.findChild<T*>(QString::number(id));
    }
    static QString TextIn(QDialog& d, int id) {
        if (auto* e = In<QLineEdit>(d, id)) return e->text();
        if (auto* l = In<QLabel>(d, id)) return l->text();
        return "<none>";
    }
    static void Press(QDialog& d, int id) { In<QPushButton>(d, id)->click(); }
    // Installs the driver before the dialog opens, as the dialog is worked from within the call,
    // and removes it once the call returns. An ASSERT inside the driver leaves only the driver,
    // not the test.
    static void Offset(std::function<void(QDialog&)> drive) {
        SetSettingDialogDriver(std::move(drive));
        LaterShowOffsetDialog(nullptr);
        SetSettingDialogDriver(nullptr);
    }
    static void Detail(std::function<void(QDialog&)> drive) {
        SetSettingDialogDriver(std::move(drive));
        LaterShowMagnificationDialog(nullptr);
        SetSettingDialogDriver(nullptr);
    }
};

TEST_F(LaterDialogs, SotekFlatbedOffsetsGoIntoTheirNibblePair) {
    ASSERT_NO_FATAL_FAILURE(Open("sotekpanel", "DeviceName=SIMSCAN DX100"));
    ASSERT_EQ(ThePageSet().deviceType, 13);
    // Clears the three offset bytes 53 to 55 and puts a marker in byte 56, to show that the write
    // ends before it.
    Poke(53, {0x00, 0x00, 0x00, 0x77});
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    // Set after StartAgain, and again after the next one, so that the dialog sees a flatbed
    // whatever the start made of the product name.
    later::HasFlatbed = 1;  // a flatbed model of the type
    // Set on the driver's last line, so it also catches a driver that did not run or that left
    // early at a failed ASSERT.
    bool shown = false;
    Offset([&](QDialog& d) {
        plat::test::SaveCheckedScreenshot(d, "shellext-later-offset");
        auto* units = In<QComboBox>(d, 3002);
        ASSERT_EQ(units->count(), 3);
        EXPECT_EQ(units->itemText(0), "Flat bed");
        EXPECT_FALSE(In(d, 1063)->isEnabled());  // no magnification for type 13 here
        // The dialog opens on its first unit, the flat bed, so these edits belong to that pair.
        In<QLineEdit>(d, 1030)->setText("-3");
        In<QLineEdit>(d, 1031)->setText("2");
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Press(d, 1);
        shown = true;
    });
    ASSERT_TRUE(shown);
    const std::vector<BYTE> image = Eeprom();
    // Main -3 is 0xB in the low nibble and sub 2 goes in the high nibble, giving 0x2B.
    EXPECT_EQ(image[55], 0x2B);
    EXPECT_EQ(image[56], 0x77);  // beyond the 56 bytes written
    // The context's copy of the memory must follow the write, or a dialog opened later from this
    // page would start from old bytes.
    EXPECT_EQ(later::TheDeviceSetContext().settingImage.bytes[55], 0x2B);
    // A new page reads the pair back.
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    later::HasFlatbed = 1;
    Offset([&](QDialog& d) {
        EXPECT_EQ(TextIn(d, 1030), "-3");
        EXPECT_EQ(TextIn(d, 1031), "2");
        Press(d, 2);
    });
}

TEST_F(LaterDialogs, QuarnTypeEighteenWritesItsSplitMagnification) {
    ASSERT_NO_FATAL_FAILURE(Open("pirnopanel", "DeviceName=Quarn 7060C"));
    ASSERT_EQ(ThePageSet().deviceType, 18);
    Offset([&](QDialog& d) {
        auto* units = In<QComboBox>(d, 3003);
        ASSERT_EQ(units->count(), 2);
        units->setCurrentIndex(1);  // ADF
        // The trackbar counts tenths, so -25 is shown as -2.5.
        In<QSlider>(d, 1063)->setValue(-25);
        EXPECT_EQ(TextIn(d, 1064), "-2.5");
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Press(d, 1);
    });
    // 0x39 is the magnitude 25 (0x19) plus bit 0x20; two's complement of -25 would be 0xE7.
    EXPECT_EQ(Eeprom()[10], 0x39);
}

TEST_F(LaterDialogs, AnOutOfRangeOffsetOfAHiddenUnitZeroesTheOffsetsFirst) {
    ASSERT_TRUE(SelectBuild("raskopanel"));
    std::string product;
    // Takes the first type 15 product from the selected build's own table, which is why
    // SelectBuild comes first. A row with vendor length 0 ends the table.
    for (const ModelTableRow* r = ModelTable(); r->vendorLength != 0 && product.empty(); ++r)
        if (r->type == 15) product = r->product;
    ASSERT_NO_FATAL_FAILURE(Open("raskopanel", "DeviceName=" + product));
    ASSERT_EQ(ThePageSet().deviceType, 15);
    // 0x8D is the sign bit 0x80 plus 13 tenths, hence -1.3.
    Poke(218, {0x8D, 0x00, 0x12, 0x04, 0x00});  // ADF -1.3 %, front 2 / 1, back main 4
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    later::HasFlatbed = 0;
    Offset([&](QDialog& d) {
        EXPECT_EQ(In<QComboBox>(d, 3002)->itemText(0), "ADF(front)");
        EXPECT_EQ(TextIn(d, 1064), "-1.3");
        EXPECT_EQ(In<QSlider>(d, 1063)->minimum(), -63);
        EXPECT_EQ(TextIn(d, 1030), "2");
        Press(d, 1);  // back main 4 is outside -2..3: nothing written
        EXPECT_TRUE(d.isVisible());
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Press(d, 1);  // the front values shown are stored again and written
        EXPECT_FALSE(d.isVisible());
    });
    const std::vector<BYTE> image = Eeprom();
    EXPECT_EQ(image[218], 0x8D);
    // The refused press zeroed the stored offsets, but the edits still showed 2 and 1, so the
    // second press stored the front pair again as 0x12. The back pair, not on show, stays at its
    // zero. The magnification is no offset and is kept.
    EXPECT_EQ(image[220], 0x12);
    EXPECT_EQ(image[221], 0x00);
}

TEST_F(LaterDialogs, EveryTrackbarPositionIsThatManyTenths) {
    ASSERT_NO_FATAL_FAILURE(Open("trivopanel", "DeviceName=Trivo 8140"));
    ASSERT_EQ(ThePageSet().deviceType, 15);
    Offset([&](QDialog& d) {
        auto* slider = In<QSlider>(d, 1063);
        ASSERT_EQ(slider->maximum(), 63);
        for (int p = -63; p <= 63; ++p) {
            slider->setValue(p);
            char text[16];
            // Dividing by 10.0 keeps the fraction and the sign: -5 gives "-0.5" and 0 gives "0.0".
            std::snprintf(text, sizeof text, "%2.1f", p / 10.0);
            ASSERT_EQ(TextIn(d, 1064), text) << p;
            // Updating the text must not move the trackbar, as a rounding step on the way back
            // could do.
            ASSERT_EQ(slider->value(), p) << p;
        }
        Press(d, 2);
    });
}

TEST_F(LaterDialogs, TheDetailDialogKeepsTypeEightsBytesAndMovesTheReadStart) {
    ASSERT_NO_FATAL_FAILURE(Open("pirnopanel", "DeviceName=Yorbel 6050"));
    ASSERT_EQ(ThePageSet().deviceType, 8);
    Poke(0, {0, 0, 0, 0x85, 0, 0, 0, 0, 0, 0, 0x45, 0x02});
    Poke(20, {0x03});
    Poke(24, {0x40});
    Poke(29, {0x41});
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    EXPECT_TRUE(Enabled(4017));
    Detail([&](QDialog& d) {
        EXPECT_EQ(TextIn(d, 1064), "-0.5");
        EXPECT_EQ(In<QSlider>(d, 1063)->value(), -5);
        EXPECT_EQ(TextIn(d, 1066), "-7");
        EXPECT_EQ(TextIn(d, 1069), "-0.6 mm");
        EXPECT_EQ(TextIn(d, 1070), "0.4");
        EXPECT_TRUE(In<QCheckBox>(d, 1071)->isChecked());
        EXPECT_FALSE(In<QCheckBox>(d, 1072)->isChecked());
        // The only control moved, from -7 to -6. In memory that is byte 3 going from 0x85 to 0x84,
        // while the other bytes checked below must come through the write unchanged.
        In<QSlider>(d, 1065)->setValue(-6);
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Press(d, 3);
        EXPECT_TRUE(d.isVisible());  // the dialog stays open after a write
        Press(d, 2);
    });
    const std::vector<BYTE> image = Eeprom();
    EXPECT_EQ(image[10], 0x45);
    EXPECT_EQ(image[3], 0x84);
    EXPECT_EQ(image[20], 0x03);
    EXPECT_EQ(image[24], 0x40);
    EXPECT_EQ(later::HasFlatbed, 1);
    // A product without a flatbed prefix: the flatbed group is left alone.
    ASSERT_NO_FATAL_FAILURE(Open("pirnopanel", "DeviceName=SIMSCAN DV100"));
    ASSERT_EQ(ThePageSet().deviceType, 8);
    Detail([&](QDialog& d) {
        EXPECT_FALSE(In(d, 1067)->isEnabled());
        // Qt lets code change a disabled control, so these two lines put new values into the
        // flatbed group. The write itself has to skip the group; disabled controls alone would not
        // protect its bytes.
        In<QSlider>(d, 1067)->setValue(9);
        In<QCheckBox>(d, 1072)->setChecked(true);
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Press(d, 3);
        Press(d, 2);
    });
    EXPECT_EQ(later::HasFlatbed, 0);
    // Bytes 20 and 24 still hold what was poked for the first device; nothing pokes them again
    // after the second Open.
    EXPECT_EQ(Eeprom()[20], 0x03);
    EXPECT_EQ(Eeprom()[24], 0x40);
}

TEST_F(LaterDialogs, AResmaDeviceWithoutFlatbedWritesItsBottomOffsets) {
    ASSERT_NO_FATAL_FAILURE(Open("resmapanel", "DeviceName=Resma 3010"));
    ASSERT_EQ(ThePageSet().deviceType, 16);
    ASSERT_EQ(later::IsResmaModel, 1);
    ASSERT_EQ(later::HasFlatbed, 0);
    Offset([&](QDialog& d) {
        auto* units = In<QComboBox>(d, 3002);
        ASSERT_EQ(units->count(), 2);
        EXPECT_EQ(units->itemText(0), "ADF(front)");
        // Ids are per window: 1032 is the bottom offset in this dialog but the lamp time on the
        // page.
        EXPECT_TRUE(In(d, 1032)->isEnabled());
        In<QLineEdit>(d, 1032)->setText("-2");  // front bottom
        // Switching to the back must keep the front's -2, since one write then stores both sides.
        units->setCurrentIndex(1);
        In<QLineEdit>(d, 1032)->setText("3");  // back bottom
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Press(d, 1);
    });
    // -2 is 8 + 2 = 0xA and the back's 3 goes in the high nibble. In sotekpanel's dialog this same
    // byte holds the flatbed pair.
    EXPECT_EQ(Eeprom()[55], 0x3A);  // front bottom in the low nibble
}

TEST_F(LaterDialogs, UlmarDetailWritesTheAdfMagnificationAndEnds) {
    ASSERT_NO_FATAL_FAILURE(Open("ulmarpanel", "DeviceName=Ulmar 7160A"));
    ASSERT_EQ(ThePageSet().deviceType, 14);
    Poke(37, {0xF6});
    // 0x83 is the sign bit 0x80 plus 3 tenths, shown below as -0.3.
    Poke(56, {0x83, 0x02});
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    EXPECT_TRUE(Enabled(3008));
    bool closed = false;
    Detail([&](QDialog& d) {
        plat::test::SaveCheckedScreenshot(d, "shellext-later-detail");
        EXPECT_EQ(In<QSlider>(d, 1063)->minimum(), -31);
        EXPECT_EQ(In<QSlider>(d, 1063)->tickInterval(), 2);  // ticks at 0, +-2, ... +-30
        EXPECT_EQ(In<QSlider>(d, 1067)->tickInterval(), 2);
        EXPECT_FALSE(In(d, 1065)->isEnabled());
        EXPECT_EQ(TextIn(d, 1064), "-0.3");
        // No flatbed prefix: the flatbed controls are off and b[37] is kept.
        EXPECT_FALSE(In(d, 1071)->isEnabled());
        // Ticked although disabled, to show that the write leaves byte 37 alone without a flatbed.
        In<QCheckBox>(d, 1072)->setChecked(true);
        In<QSlider>(d, 1063)->setValue(4);
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        Press(d, 3);
        // Read inside the driver, while the dialog reference is still valid.
        closed = !d.isVisible();
    });
    EXPECT_TRUE(closed);  // ulmarpanel ends the dialog after a write
    const std::vector<BYTE> image = Eeprom();
    EXPECT_EQ(image[56], 0x04);
    EXPECT_EQ(later::HasFlatbed, 0);
    EXPECT_EQ(image[37], 0xF6);
}

TEST_F(LaterDeviceSet, UlmarTypeNineOffsetsAreWholeSignedBytes) {
    ASSERT_NO_FATAL_FAILURE(Open("ulmarpanel", "DeviceName=Kestro 9010"));
    ASSERT_EQ(ThePageSet().deviceType, 9);
    // Here each offset has a whole byte, bit 0x80 for the sign and seven bits of magnitude: 0x85
    // is -5, 0x7F is 127 and 0x81 is -1, not -127.
    Poke(0, {0x85, 0x03, 0x10, 0x90, 0, 0, 0, 0x7F, 0x81});
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    auto* units = Ctl<QComboBox>(3002);
    ASSERT_EQ(units->count(), 3);
    EXPECT_EQ(units->itemText(0), "Flat bed");
    EXPECT_EQ(Text(1030), "-5");
    EXPECT_EQ(Text(1031), "3");
    EXPECT_EQ(Text(1047), "dpi");
    units->setCurrentIndex(2);
    page_->Press(3002);
    EXPECT_EQ(Text(1030), "127");
    EXPECT_EQ(Text(1031), "-1");
    Ctl<QLineEdit>(1030)->setText("-100");
    page_->OnNotify(1030);
    plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
    ASSERT_EQ(page_->Apply(), 1);
    const std::vector<BYTE> image = Eeprom();
    EXPECT_EQ(image[0], 0x85);
    EXPECT_EQ(image[2], 0x10);
    EXPECT_EQ(image[3], 0x90);
    // 100 is 0x64, and with the sign bit it becomes 0xE4. The limits of the nibble pairs do not
    // apply to this type.
    EXPECT_EQ(image[7], 0xE4);  // -100
    EXPECT_EQ(image[8], 0x81);
}

// The single-ADF-unit flag from the Sotek prefix belongs to the Sotek
// builds alone; trivopanel, of the same family, keeps it clear.
TEST(LaterModelFlags, TheSotekPrefixIsSingleUnitOnlyInTheSotekBuilds) {
    const struct {
        const char* build;
        int single;
    } cases[] = {{"sotekpanel", 1}, {"jorvapanel", 1}, {"trivopanel", 0}, {"resmapanel", 0}};
    // The second name sets the flag in all four builds, so each later case starts with it at 1. A
    // 0 for the Sotek name therefore shows that the flag was really cleared.
    for (const auto& c : cases) {
        ASSERT_TRUE(SelectBuild(c.build));
        ComputeLaterModelFlags("Sotek 8120");
        EXPECT_EQ(later::IsSingleAdfUnitModel, c.single) << c.build;
        ComputeLaterModelFlags("Brenna 3a10");
        EXPECT_EQ(later::IsSingleAdfUnitModel, 1) << c.build;
    }
    // This test has no fixture to put the starting build back.
    SelectBuild("dulvapanel");
}

// An invalid offset in the sheet: Apply writes nothing, and the page marks
// itself changed again so that Apply stays on.
TEST_F(LaterDeviceSet, AnInvalidOffsetInTheSheetLeavesApplyOn) {
    ASSERT_NO_FATAL_FAILURE(Open("ulmarpanel", "DeviceName=SIMSCAN DX100"));
    Poke(53, {0x21, 0x05, 0x00});  // the back pair's main offset 5 is outside -4..4
    // The test's own page and device connection are closed, in that order, before the loaded
    // module opens the device for itself.
    page_.reset();
    ReleaseStiDevice();
    plat::HMODULE module = plat::LoadLibraryA(KORVANE_ULMARPANEL_PATH);
    ASSERT_NE(module, nullptr);
    // The module has to register its classes before the sheet can create its extension by class
    // id.
    auto reg = reinterpret_cast<HRESULT (*)()>(plat::GetProcAddress(module, "DllRegisterServer"));
    ASSERT_TRUE(reg && reg() == plat::S_OK);
    plat::CLSID ui{};
    for (const BuildProfile* p = BuildProfiles(); p->name; ++p)
        if (std::string(p->name) == "ulmarpanel") ui = p->deviceUiClass;
    plat::PropertySheet sheet("SimScanner Properties");
    ASSERT_EQ(plat::OpenDeviceSheetExtensions(sheet, ui, "SimScanner-0000", plat::WiaItemTypeRoot), 1);
    sheet.Show();
    QWidget* page = nullptr;
    // Template 1027 marks the Device Set page. SelectPage runs before the page's window is asked
    // for.
    for (int i = 0; i < sheet.PageCount(); ++i)
        if (sheet.PageTemplate(i) == 1027 && sheet.SelectPage(i)) page = plat::WidgetOfWindow(sheet.PageWindow(i));
    ASSERT_NE(page, nullptr);
    auto* sub = page->findChild<QLineEdit*>("1031");
    // Selecting all makes the typed 3 replace the old text. A key event takes the path of real
    // typing, and 3 is itself in range, so only the back pair's 5 can stop the Apply.
    sub->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
    QCoreApplication::sendEvent(sub, &press);
    ASSERT_TRUE(sheet.ApplyEnabled());
    ASSERT_TRUE(sheet.PressButton(plat::PSBTN_APPLYNOW));
    uint8_t front = 0;
    EXPECT_EQ(SimScannerGetMemory(0, 1, 53, &front, 1), 0);
    EXPECT_EQ(front, 0x21);
    // Apply may come back on only when queued events have run, so the loop processes them for up
    // to two seconds and ends as soon as the button is enabled.
    QElapsedTimer clock;
    clock.start();
    while (!sheet.ApplyEnabled() && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(sheet.ApplyEnabled());
    sheet.PressButton(plat::PSBTN_CANCEL);
}

// The ulmarpanel module as the property sheet loads it: its Device Set page
// clears the pick roller on the scanner, and a new sheet reads it back.
TEST_F(LaterDeviceSet, TheUlmarModulesSheetWritesTheClearedPickRoller) {
    ASSERT_NO_FATAL_FAILURE(Open("ulmarpanel", "DeviceName=Ulmar 7160A"));
    Poke(0x3C, {3, 0});
    page_.reset();
    ReleaseStiDevice();
    plat::HMODULE module = plat::LoadLibraryA(KORVANE_ULMARPANEL_PATH);
    ASSERT_NE(module, nullptr);
    auto reg = reinterpret_cast<HRESULT (*)()>(plat::GetProcAddress(module, "DllRegisterServer"));
    ASSERT_TRUE(reg && reg() == plat::S_OK);
    plat::CLSID ui{};
    for (const BuildProfile* p = BuildProfiles(); p->name; ++p)
        if (std::string(p->name) == "ulmarpanel") ui = p->deviceUiClass;
    auto pick = [] {
        // The 0xFF bytes keep an untouched buffer from passing as a count of 0, and -1 reports a
        // failed read. The count is stored low byte first.
        uint8_t b[2] = {0xFF, 0xFF};
        return SimScannerGetMemory(0, 1, 0x3C, b, 2) == 0 ? b[0] | b[1] << 8 : -1;
    };
    auto deviceSetPage = [](plat::PropertySheet& sheet) -> QWidget* {
        for (int i = 0; i < sheet.PageCount(); ++i)
            if (sheet.PageTemplate(i) == 1027 && sheet.SelectPage(i)) return plat::WidgetOfWindow(sheet.PageWindow(i));
        return nullptr;
    };
    {
        // This sheet lives in its own block and is gone before the next one opens, so the second
        // sheet has to read the count from the scanner.
        plat::PropertySheet sheet("SimScanner Properties");
        ASSERT_EQ(plat::OpenDeviceSheetExtensions(sheet, ui, "SimScanner-0000", plat::WiaItemTypeRoot), 1);
        sheet.Show();
        QWidget* page = deviceSetPage(sheet);
        ASSERT_NE(page, nullptr);
        if (sheet.Window()) plat::test::SaveCheckedScreenshot(*sheet.Window(), "shellext-ulmar-device-set");
        ASSERT_NE(page->findChild<QComboBox*>("3002"), nullptr);  // layout C: the offsets on the page
        // The poked count of 3 is shown times 500.
        EXPECT_EQ(page->findChild<QLineEdit*>("3018")->text(), "1500");
        page->findChild<QPushButton*>("3010")->click();
        EXPECT_TRUE(sheet.ApplyEnabled());
        // The OK button applies the page before the sheet closes, so the confirmation needs its
        // answer queued first.
        plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
        ASSERT_TRUE(sheet.PressButton(plat::PSBTN_OK));
        EXPECT_FALSE(sheet.IsOpen());
    }
    EXPECT_EQ(pick(), 0);
    plat::PropertySheet again("SimScanner Properties");
    ASSERT_EQ(plat::OpenDeviceSheetExtensions(again, ui, "SimScanner-0000", plat::WiaItemTypeRoot), 1);
    again.Show();
    QWidget* page = deviceSetPage(again);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<QLineEdit*>("3018")->text(), "0");
    again.PressButton(plat::PSBTN_CANCEL);
}

TEST_F(LaterDialogs, ThePowerModeDialogShowsThisPagesModeBit) {
    ASSERT_NO_FATAL_FAILURE(Open("raskopanel", "DeviceName=Yorbel 6050"));
    ASSERT_EQ(ThePageSet().deviceType, 8);
    Poke(21, {0x01});
    ASSERT_NO_FATAL_FAILURE(StartAgain());
    ASSERT_TRUE(Enabled(3019));
    // Starts false, so the test also fails if the dialog never opens.
    bool lowPower = false;
    // Installed by hand because Offset and Detail open other dialogs; this one is reached through
    // the page's own button 3019.
    SetSettingDialogDriver([&](QDialog& d) {
        lowPower = In<QRadioButton>(d, 3023)->isChecked();
        Press(d, 1);  // unchanged: nothing is sent
    });
    page_->Press(3019);
    SetSettingDialogDriver(nullptr);
    EXPECT_TRUE(lowPower);
}

}  // namespace
