// The power-control and multifeed dialogs over the simulated scanner's EEPROM.
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PowerFeedDialogs.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/testsupport/WindowShot.h"
#include "simscanner/SimScanner.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QRadioButton>
#include <QSpinBox>

#include <memory>
#include <string>

namespace {

// Sets bytes in the simulated scanner's EEPROM, lets a dialog load them in OnInitDialog, works its
// controls and calls OnOK directly, then reads the bytes back. No modal loop runs, so the outcome
// is read from result(). Current replaces the frame and opens the one listed scanner, and the
// tests that preset bytes call it first. The frame is dropped before rztwc_Close, both between
// scanners and in TearDown.
class PowerFeedDialogTest : public PanelTest {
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
    static uint8_t Device(uint32_t offset) {
        uint8_t b = 0;
        EXPECT_EQ(SimScannerGetMemory(0, 0, offset, &b, 1), 0);
        return b;
    }
    static void SetDevice(uint32_t offset, int value) {
        // The command carries decimal text: offset 220 with 0x85 goes out as "eeprom 220 133". A
        // failed ASSERT leaves only this helper; the test body goes on.
        ASSERT_EQ(SimScannerControl(0, ("eeprom " + std::to_string(offset) + " " + std::to_string(value)).c_str()), 0);
    }
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(PowerFeedDialogTest, PowerSwitchBitIsReadAndWrittenAlone) {
    Current(model::Dulva);
    // 0x85 is bit 7 plus 0x05. Bit 7 selects Radio(1); choosing Radio(0) clears it and must leave
    // 0x05. The next byte, 0x3C, shows that the write does not spill over.
    SetDevice(220, 0x85);
    SetDevice(221, 0x3C);
    CPowerMode dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_TRUE(dlg.Radio(1)->isChecked());
    dlg.Radio(0)->setChecked(true);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Device(220), 0x05);
    EXPECT_EQ(Device(221), 0x3C);
    uint8_t committed = 0;
    ASSERT_EQ(SimScannerGetMemory(0, 1, 220, &committed, 1), 0);
    EXPECT_EQ(committed, 0x05);  // locked
}

TEST_F(PowerFeedDialogTest, MultifeedAreaInTwoMillimetreUnits) {
    Current(model::Dulva);
    // Here bit 7 set means Radio(0), the reverse of the power dialog. Bytes 225 and 227 hold half
    // the millimetres: 10 loads as 20 and 50 as 100.
    SetDevice(224, 0x80);
    SetDevice(225, 10);
    SetDevice(227, 50);
    CMFeed dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_TRUE(dlg.Enable()->isChecked());
    EXPECT_TRUE(dlg.Radio(0)->isChecked());
    EXPECT_EQ(dlg.Start()->value(), 20);
    EXPECT_EQ(dlg.End()->value(), 100);
    EXPECT_TRUE(dlg.AreaEnabled());
    dlg.Start()->setValue(21);  // an odd start is halved down
    dlg.OnOK();
    EXPECT_EQ(Device(225), 10);
    EXPECT_EQ(Device(227), 50);
    // The start does not pass the end.
    CMFeed again;
    // The second dialog loads what the first one saved, so its end, and with it the limit for the
    // start, is 100.
    ASSERT_TRUE(again.OnInitDialog());
    again.Start()->setValue(200);
    EXPECT_EQ(again.Start()->value(), 100);
    // Disabled: both lengths 0, the radio choice kept in bit 7.
    again.Enable()->click();
    EXPECT_FALSE(again.AreaEnabled());
    again.OnOK();
    EXPECT_EQ(Device(224), 0x80);
    EXPECT_EQ(Device(225), 0);
    EXPECT_EQ(Device(227), 0);
}

TEST_F(PowerFeedDialogTest, TypedEndIsTakenWholeNotDigitByDigit) {
    Current(model::Dulva);
    SetDevice(224, 0x80);
    SetDevice(225, 10);
    SetDevice(227, 50);
    CMFeed dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    auto* edit = dlg.End()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // With the old text selected, the typed digits replace 100. If "6" were raised to 20 at once,
    // the following "0" could no longer make 60.
    edit->selectAll();
    QTest::keyClicks(edit, "60");  // "6" alone is below the start of 20 mm
    // OK comes without Enter or a change of focus, so it has to take the text as typed: 60 mm is
    // stored as 30.
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Device(225), 10);
    EXPECT_EQ(Device(227), 30);
    CMFeed again;
    ASSERT_TRUE(again.OnInitDialog());
    EXPECT_EQ(again.Start()->value(), 20);
    EXPECT_EQ(again.End()->value(), 60);
    // A confirmed end below the start is still raised to the start.
    auto* againEdit = again.End()->findChild<QLineEdit*>();
    againEdit->selectAll();
    QTest::keyClicks(againEdit, "8");
    // interpretText confirms the typed 8 as leaving the field would; only then is it compared with
    // the start of 20.
    again.End()->interpretText();
    EXPECT_EQ(again.End()->value(), 20);
}

// Current is not called, so there is no frame; both dialogs must still initialise with their
// defaults and close on OK.
TEST_F(PowerFeedDialogTest, WithoutAScannerNothingIsWritten) {
    CPowerMode power;
    ASSERT_TRUE(power.OnInitDialog());
    EXPECT_TRUE(power.Radio(0)->isChecked());
    power.OnOK();
    EXPECT_EQ(power.result(), QDialog::Accepted);
    CMFeed feed;
    ASSERT_TRUE(feed.OnInitDialog());
    EXPECT_TRUE(feed.Radio(1)->isChecked());
    EXPECT_FALSE(feed.Enable()->isChecked());
    EXPECT_EQ(feed.Start()->value(), 0);
    feed.OnOK();
    EXPECT_EQ(feed.result(), QDialog::Accepted);
}

TEST_F(PowerFeedDialogTest, ScreenshotsOfThePowerAndMultifeedDialogs) {
    Current(model::Dulva);
    CPowerMode power;
    power.OnInitDialog();
    power.show();
    plat::test::TakeWindowShot(&power, "panelapp_power_control");
    power.hide();
    CMFeed feed;
    feed.OnInitDialog();
    feed.show();
    plat::test::TakeWindowShot(&feed, "panelapp_multi_feed");
    feed.hide();
}

}  // namespace
