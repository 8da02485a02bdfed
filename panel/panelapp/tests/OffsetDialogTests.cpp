// The "Offset" dialog and the offset write of the Device Setting page.
#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DevSet2Host.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceSettingPage.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/OffsetDialog.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/aspi/Aspi.h"
#include "simscanner/SimScanner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Runs the offset dialog and the device setting page against the simulated scanner and follows
// setting bytes in both directions. Values are planted in the scanner's EEPROM or in the shared
// device-setting image, shown by the controls, changed there, and then looked up in the staging
// bytes, the scanner or an INI file. The image and its length are global, so they are reset before
// a test runs. Tests call Current() first, because the dialog and page work on the scanner
// selected by the main frame. Message box answers must be queued before the call that opens the
// box.
class OffsetDialogTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        std::memset(DevSetImage::Data(), 0, kDevSetImageSize);
        DevSetImageLength = 0;
    }
    void TearDown() override {
        // The frame would otherwise live until the fixture object is destroyed, which is after the
        // base class has torn down its part.
        frame.reset();
        PanelTest::TearDown();
    }
    // Swaps the simulated scanner: the old frame goes first, then the device list is replaced, and
    // a new frame selects from it. A failed ASSERT here leaves only this helper, so the calling
    // test carries on.
    void Current(const char* product, const std::string& extra = "") {
        frame.reset();
        rztwc_Close(0);
        Devices({product}, extra);
        frame = std::make_unique<CMainFrame>(false, false);
        ASSERT_EQ(frame->SelectFirstOpenable(), 1) << product;
    }
    static std::vector<std::string> Units(QComboBox* box) {
        std::vector<std::string> out;
        for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
        return out;
    }
    static uint8_t Device(uint32_t offset) {
        // Starts at 0 so that a failed read, which is recorded as a test failure, still returns a
        // defined value.
        uint8_t b = 0;
        EXPECT_EQ(SimScannerGetMemory(0, 0, offset, &b, 1), 0);
        return b;
    }
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(OffsetDialogTest, ValuesAreSignAndMagnitudeNibbles) {
    Current(model::Dulva);
    // Each nibble has its sign in bit 3 and its magnitude in bits 0 to 2. The low nibble is main
    // (0xB = 8 + 3, so -3) and the high nibble is sub (2, so +2).
    DevSetImage::Data()[53] = 0x2B;  // front: main -3, sub +2
    // This byte uses bit 7 as the sign and counts tenths of a percent below it: 0x85 is minus 5
    // tenths.
    DevSetImage::Data()[56] = 0x85;  // ADF magnification -0.5 %
    CScannerCtrlDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(Units(dlg.OffsetUnits()), (std::vector<std::string>{"ADF(front)", "ADF(back)"}));
    EXPECT_EQ(dlg.Main()->value(), -3);
    EXPECT_EQ(dlg.Sub()->value(), 2);
    EXPECT_EQ(dlg.MagnificationText()->text().toStdString(), "-0.5");
    // Switching the unit must keep the front values, which the dialog still has to stage at OK.
    dlg.OffsetUnits()->setCurrentIndex(1);  // back
    dlg.Main()->setValue(4);
    dlg.Sub()->setValue(-1);
    // Slider position 31 stands for zero, so 38 is +7 tenths and is staged as 0x07.
    dlg.Magnification()->setValue(31 + 7);
    dlg.OnOK();
    // Staging bytes 0, 2 and 3 correspond to image bytes 53, 55 and 56. Byte 1 holds the back
    // unit: main 4 in the low nibble, sub -1 as 8 + 1 = 9 in the high one, together 0x94.
    const uint8_t* s = OffsetStagingBytes();
    EXPECT_EQ(s[0], 0x2B);
    EXPECT_EQ(s[1], 0x94);
    EXPECT_EQ(s[3], 0x07);
}

TEST_F(OffsetDialogTest, GaletStagesThePageEndAndKemloItsWords) {
    Current(model::Galet);
    DevSetImage::Data()[55] = 0x93;  // front end +3, back end -1
    CScannerCtrlDlg galet;
    ASSERT_TRUE(galet.OnInitDialog());
    EXPECT_EQ(Units(galet.OffsetUnits()), (std::vector<std::string>{"ADF(front)", "ADF(back)"}));
    EXPECT_FALSE(galet.PageEnd()->isHidden());
    EXPECT_EQ(galet.PageEnd()->value(), 3);
    // Only the front nibble changes: -2 becomes 8 + 2 = 0xA, while the back end's 9 stays in the
    // high nibble, giving 0x9A.
    galet.PageEnd()->setValue(-2);
    galet.OnOK();
    EXPECT_EQ(OffsetStagingBytes()[2], 0x9A);

    Current(model::Kemlo);
    uint8_t* im = DevSetImage::Data();
    // Kemlo keeps 16-bit words, high byte first. Bytes 22 and 23 hold 256 and the reference in 82
    // and 83 is 244; the difference of 12 units is one step with the sign reversed. OK without a
    // change must stage 244 + 12 = 256 again, the 0x01 0x00 checked below.
    im[22] = 0x01, im[23] = 0x00, im[82] = 0x00, im[83] = 0xF4;  // front main: -(12 units) = -1
    CScannerCtrlDlg kemlo;
    ASSERT_TRUE(kemlo.OnInitDialog());
    EXPECT_TRUE(kemlo.PageEnd()->isHidden());
    kemlo.OnOK();
    EXPECT_EQ(OffsetStagingBytes()[6], 0x01);
    EXPECT_EQ(OffsetStagingBytes()[7], 0x00);  // reference + 12
}

TEST_F(OffsetDialogTest, DeviceSettingPageWritesTheOffsetsOnlyAfterYes) {
    Current(model::Dulva);
    CPelandraInfo page;
    ASSERT_TRUE(page.CreatePage());
    // isHidden() reports the button's own state, whereas isVisible() would also depend on the page
    // being shown.
    ASSERT_FALSE(page.OffsetButton()->isHidden());
    // OnOffset() does not return until the dialog is closed, so the answer is armed beforehand.
    // The timer repeats from the event loop until it finds a visible offset dialog. The lambda
    // captures by value because it outlives this call.
    auto answerDialog = [](int main) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, main] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = dynamic_cast<CScannerCtrlDlg*>(w); d && d->isVisible()) {
                    // Stopped before OK so that it cannot answer twice, and deleted later because
                    // its own slot is still running.
                    timer->stop();
                    timer->deleteLater();
                    d->Main()->setValue(main);
                    d->OnOK();
                    return;
                }
        });
        timer->start(0);
    };
    answerDialog(2);
    plat::PushHeadlessMessageBoxAnswer(plat::IDNO);
    page.OnOffset();
    EXPECT_EQ(Device(53), 0);
    // -2 is stored as 8 + 2 = 0x0A in the low nibble; sub stays 0.
    answerDialog(-2);
    plat::PushHeadlessMessageBoxAnswer(plat::IDYES);
    page.OnOffset();
    EXPECT_EQ(Device(53), 0x0A);
    uint8_t committed = 0;
    // Device() reads with 0 as the second argument; this reads the same offset with 1, and both
    // must hold the new byte.
    ASSERT_EQ(SimScannerGetMemory(0, 1, 53, &committed, 1), 0);
    EXPECT_EQ(committed, 0x0A);
}

TEST_F(OffsetDialogTest, ScreenshotOfTheOffsetDialog) {
    Current(model::Galet);
    CScannerCtrlDlg dlg;
    dlg.OnInitDialog();
    // Shown without a modal loop, so nothing has to answer the dialog.
    dlg.show();
    plat::test::TakeWindowShot(&dlg, "panelapp_offset");
    dlg.hide();
}

}  // namespace

namespace {

TEST_F(OffsetDialogTest, PowerOffTimerIsWrittenWithTheImageAndReadBack) {
    // The extra device line makes the page support power-off; the end of the test leaves it out
    // and expects the controls hidden.
    Current(model::DulvaZ, "VendorPage=118=128\n");
    ASSERT_EQ(SimScannerControl(0, "eeprom 221 12"), 0);
    {
        CPelandraInfo page;
        ASSERT_TRUE(page.CreatePage());
        ASSERT_TRUE(page.IsPowerOffSupported());
        EXPECT_TRUE(page.PowerOffCheck()->isChecked());
        EXPECT_EQ(page.PowerOffPeriod()->currentText().toStdString(), "4 Hours");  // 12: any other value
        page.PowerOffPeriod()->setCurrentIndex(2);
        // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so the test
        // emits it to reach the page's handler.
        emit page.PowerOffPeriod()->activated(2);
        EXPECT_EQ(page.PowerOffByte(), 16);
        page.PowerOffCheck()->click();  // off: the period is kept under bit 7
        // 16 is 0x10, and switching off adds bit 7: 0x90. Switching on again clears the bit and
        // brings the period back.
        EXPECT_EQ(page.PowerOffByte(), 0x90);
        EXPECT_FALSE(page.PowerOffPeriod()->isEnabled());
        page.PowerOffCheck()->click();
        EXPECT_EQ(page.PowerOffByte(), 0x10);
        page.PowerOffPeriod()->setCurrentIndex(3);
        emit page.PowerOffPeriod()->activated(3);
        page.OnOK();
    }
    // Entry 3 is stored as 32, which the new page below shows as "8 Hours".
    EXPECT_EQ(Device(221), 32);
    Current(model::DulvaZ, "VendorPage=118=128\n");
    CPelandraInfo again;
    ASSERT_TRUE(again.CreatePage());
    EXPECT_EQ(again.PowerOffPeriod()->currentText().toStdString(), "8 Hours");
    // Without the scanner's power-off bit the controls stay hidden.
    Current(model::DulvaZ);
    CPelandraInfo plain;
    ASSERT_TRUE(plain.CreatePage());
    EXPECT_FALSE(plain.IsPowerOffSupported());
    EXPECT_TRUE(plain.PowerOffCheck()->parentWidget()->isHidden());
}

}  // namespace

namespace {

TEST_F(OffsetDialogTest, HiddenRestoreWritesACompleteBackupFileOnly) {
    Current(model::Dulva);
    // Bytes 2, 3, 7 and 8 name the backup "1234.e2p".
    for (const char* c : {"eeprom 2 1", "eeprom 3 2", "eeprom 7 3", "eeprom 8 4"}) ASSERT_EQ(SimScannerControl(0, c), 0);
    CPelandraInfo page;
    ASSERT_TRUE(page.CreatePage());
    const std::string backup = programFolder + "/1234.e2p";
    // Collects the texts shown since the last clear; the boxes are cleared before a step so that
    // its counts cover that step alone.
    auto texts = [] {
        std::vector<std::string> out;
        for (const auto& b : plat::ShownMessageBoxes()) out.push_back(b.text);
        return out;
    };
    plat::ClearShownMessageBoxes();
    page.OnLButtonDown(true, false);  // Shift alone: nothing
    EXPECT_TRUE(texts().empty());
    plat::PushHeadlessMessageBoxAnswer(plat::IDYES);
    page.OnLButtonDown(true, true);
    // The first box is the question answered with Yes, the second the error about the missing
    // file.
    ASSERT_EQ(texts().size(), 2u);
    EXPECT_EQ(texts()[1], "Can not find the data of EEPROM. \nEEPROM can not be restored to the default setting.");
    std::string data(128, '\0');
    // The naming bytes repeat what the scanner holds; byte 50 is the marker that shows whether the
    // restore wrote anything.
    data[2] = 1, data[3] = 2, data[7] = 3, data[8] = 4, data[50] = 0x77;
    ASSERT_TRUE(plat::test::WriteFile(backup, data.substr(0, 100)));  // short: silent, nothing written
    plat::ClearShownMessageBoxes();
    plat::PushHeadlessMessageBoxAnswer(plat::IDYES);
    page.OnLButtonDown(true, true);
    // Only the question appeared: 100 of the 128 bytes are not enough, and byte 50 keeps its 0.
    EXPECT_EQ(texts().size(), 1u);
    EXPECT_EQ(Device(50), 0);
    ASSERT_TRUE(plat::test::WriteFile(backup, data));
    plat::ClearShownMessageBoxes();
    plat::PushHeadlessMessageBoxAnswer(plat::IDYES);
    page.OnLButtonDown(true, true);
    EXPECT_EQ(Device(50), 0x77);
    EXPECT_EQ(texts().back(), "Succeeded to restore the EEPROM to the default setting.");
}

}  // namespace

namespace {

// The scanner's power-saving byte, as the vendor mode page answers it.
uint8_t SensedPowerSaving(uint16_t handle) {
    uint8_t data[12] = {};
    plat::aspi::SRB_ExecSCSICmd srb{};
    srb.SRB_Cmd = plat::aspi::SC_EXEC_SCSI_CMD;
    srb.SRB_Flags = plat::aspi::SRB_DIR_IN;
    srb.SRB_BufLen = 12;
    srb.SRB_BufPointer = data;
    srb.SRB_SenseLen = 14;
    srb.SRB_CDBLen = 6;
    // MODE SENSE(6) for page 0x34 without block descriptors. The length 0x0C must agree with
    // SRB_BufLen and the 12-byte buffer.
    const uint8_t cdb[6] = {0x1A, 0x08, 0x34, 0x00, 0x0C, 0x00};
    std::memcpy(srb.CDBByte, cdb, 6);
    rztwc_SendASPI32Command(handle, &srb);
    // The 4-byte mode header and the page's code and length bytes come first, so index 6 is the
    // page's first value. The command's status is not looked at; an unfilled buffer yields 0.
    return data[6];
}

TEST_F(OffsetDialogTest, PowerSavingSliderWritesTheScannerAndTheImage) {
    Current(model::DulvaZ);
    ASSERT_EQ(SimScannerControl(0, "eeprom 64 132"), 0);  // 0x84: 4 units, 20 minutes
    {
        CPelandraInfo page;
        ASSERT_TRUE(page.CreatePage());
        EXPECT_EQ(page.PowerSavingMinutes(), 20);
        EXPECT_EQ(page.PowerSavingSlider()->value(), 4);
        EXPECT_EQ(page.PowerSavingSlider()->minimum(), 1);
        EXPECT_EQ(page.PowerSavingSlider()->maximum(), 47);
        page.PowerSavingSlider()->setValue(47);
        // A slider step is 5 minutes here: 47 * 5 = 235, and position 6 gives 30.
        EXPECT_EQ(page.PowerSavingMinutes(), 235);
        page.PowerSavingSlider()->setValue(6);
        EXPECT_EQ(page.PowerSavingMinutes(), 30);
        page.OnOK();
    }
    // Bit 7 marks the 5-minute unit, so position 6 is written as 0x80 + 6 = 0x86, both to the
    // EEPROM and to the value the mode page reports.
    EXPECT_EQ(Device(64), 0x86);
    EXPECT_EQ(SensedPowerSaving(frame->CurrentInfo()->GetScannerHandle()), 0x86);
    Current(model::DulvaZ);
    CPelandraInfo again;
    ASSERT_TRUE(again.CreatePage());
    EXPECT_EQ(again.PowerSavingMinutes(), 30);
    // A byte of 0x80 shows 5 minutes.
    ASSERT_EQ(SimScannerControl(0, "eeprom 64 128"), 0);
    // With the length at zero, the next page takes up the byte just set in the scanner. Its count
    // of 0 is raised to the least position, 1.
    DevSetImageLength = 0;
    CPelandraInfo five;
    ASSERT_TRUE(five.CreatePage());
    EXPECT_EQ(five.PowerSavingMinutes(), 5);
}

// After a settings restore the page takes the power-saving value the image
// now holds, without reading the scanner, and sends it back to the models
// that take it.
TEST_F(OffsetDialogTest, RestoredPowerSavingIsShownAgainAndSentToTheScanner) {
    struct Case {
        const char* product;
        bool option;  // the "PowerSaving" option of the settings tool
        int byte;
        // With bit 7 set, the low bits count 5-minute units; without it the byte counts minutes,
        // so 10 means 10 minutes.
        uint8_t value;
        // The slider position is not always minutes / 5. With the option on, 10 minutes is
        // position 10 but 20 minutes is position 16, which fits single minutes up to 15 and
        // 5-minute steps above. A count below the low limit is raised to it: 0x81 shows 15 minutes
        // at position 3.
        int minutes, position, low, high;
        // An int, so that -1 can stand beside the full range of byte values.
        int sent;  // the scanner's byte afterwards; -1 unchanged
    } cases[] = {
        {model::DulvaZ, false, 64, 0x88, 40, 8, 1, 47, 0x88},
        {model::DulvaZ, true, 64, 10, 10, 10, 3, 59, 10},
        {model::DulvaZ, true, 64, 0x84, 20, 16, 3, 59, 0x84},
        {model::DulvaDj, false, 64, 0x81, 15, 3, 3, 11, 0x83},
        {model::Xantu, false, 328, 0x86, 30, 6, 3, 11, 0x86},
        {model::Xantu, false, 328, 0x8C, 0, 11, 3, 11, 0x83},  // above the limit: 0 shown, the least sent
        {model::VemorA, false, 328, 0x90, 80, 16, 1, 47, -1},
        {model::Hesko, false, 64, 0x85, 25, 5, 3, 11, -1},
    };
    const std::string options = ProgramFolderWithSlash() + "XqpSettings.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + std::to_string(c.value));
        // Written before Load() and before the page is created, so that the page sees this row's
        // option.
        ASSERT_TRUE(plat::WritePrivateProfileString(c.product, "PowerSaving", c.option ? "1" : "0", options.c_str()));
        Current(c.product);
        TheIniInfo().Load();
        DevSetImageLength = 0;
        CPelandraInfo page;
        ASSERT_TRUE(page.CreatePage());
        ASSERT_NE(page.PowerSavingSlider(), nullptr);
        const uint16_t h = frame->CurrentInfo()->GetScannerHandle();
        // Taken before the restore is imitated; the rows with -1 must still report this value at
        // the end.
        const uint8_t before = SensedPowerSaving(h);
        // The restore leaves the byte in the scanner and in the image.
        ASSERT_EQ(SimScannerControl(0, ("eeprom " + std::to_string(c.byte) + " " + std::to_string(c.value)).c_str()), 0);
        // The image is set by hand because the reload takes the value from there.
        DevSetImage::Data()[c.byte] = c.value;
        const int shown = page.PowerSavingMinutes();
        // The last argument tells the reloads apart: 0 must keep the shown minutes although the
        // image has changed, 1 takes the new value.
        EXPECT_EQ(page.OnDevSetMessage(WM_DEVSET_RELOAD, 0), 0);  // a reset reload leaves it
        EXPECT_EQ(page.PowerSavingMinutes(), shown);
        EXPECT_EQ(page.OnDevSetMessage(WM_DEVSET_RELOAD, 1), 0);
        EXPECT_EQ(page.PowerSavingMinutes(), c.minutes);
        EXPECT_EQ(page.PowerSavingSlider()->value(), c.position);
        EXPECT_EQ(page.PowerSavingSlider()->minimum(), c.low);
        EXPECT_EQ(page.PowerSavingSlider()->maximum(), c.high);
        // Zero minutes marks a value above the limit: 0x8C counts 12 where 11 is the most, so the
        // slider stands disabled at 11.
        EXPECT_EQ(page.PowerSavingSlider()->isEnabled(), c.minutes != 0);
        EXPECT_EQ(SensedPowerSaving(h), c.sent < 0 ? before : c.sent);
    }
    // Kept by OK, and read back by a new start.
    ASSERT_TRUE(plat::WritePrivateProfileString(model::DulvaZ, "PowerSaving", "0", options.c_str()));
    Current(model::DulvaZ);
    TheIniInfo().Load();
    DevSetImageLength = 0;
    {
        CPelandraInfo page;
        ASSERT_TRUE(page.CreatePage());
        ASSERT_EQ(SimScannerControl(0, "eeprom 64 137"), 0);
        DevSetImage::Data()[64] = 137;  // 0x89: 45 minutes
        page.OnDevSetMessage(WM_DEVSET_RELOAD, 1);
        page.OnOK();
    }
    EXPECT_EQ(Device(64), 0x89);
    Current(model::DulvaZ);
    CPelandraInfo again;
    ASSERT_TRUE(again.CreatePage());
    EXPECT_EQ(again.PowerSavingMinutes(), 45);
}

// The legacy models' scaling mode: taken from the driver's INI file, kept
// in the hidden radio group and written back at OK; other models leave the
// file alone.
TEST_F(OffsetDialogTest, ScalingModeOfTheLegacyModelsGoesBackToTheDriversIniFile) {
    const std::string ini = plat::JoinPath(programFolder, "driver.ini");
    ASSERT_TRUE(plat::WritePrivateProfileString(model::LegacyMain2, "ScalingMode", "2", ini.c_str()));
    // DulvaZ gets an entry too, so that an unwanted write by its page would show.
    ASSERT_TRUE(plat::WritePrivateProfileString(model::DulvaZ, "ScalingMode", "1", ini.c_str()));
    plat::HKEY key = nullptr;
    // The page finds the driver's INI file through this registry value, so it must exist before
    // the page is created. The stored size includes the terminating null.
    ASSERT_EQ(plat::RegCreateKey(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\Korvane TWAIN32\\IniFile", &key), 0);
    plat::RegSetValueEx(key, "IniPath", 0, plat::REG_SZ, reinterpret_cast<const plat::BYTE*>(ini.c_str()),
                        static_cast<plat::DWORD>(ini.size() + 1));
    plat::RegCloseKey(key);
    auto stored = [&](const char* product) {
        // The default of -1 keeps a missing entry distinct from a stored 0.
        return static_cast<int>(plat::GetPrivateProfileInt(product, "ScalingMode", -1, ini.c_str()));
    };

    Current(model::LegacyMain2);
    {
        CPelandraInfo page;
        ASSERT_TRUE(page.CreatePage());
        EXPECT_EQ(page.ScalingMode(), 2);
        ASSERT_NE(page.ScalingRadio(2), nullptr);
        EXPECT_TRUE(page.ScalingRadio(2)->isChecked());
        // isVisibleTo() tells whether the control would show if the page did, so the page itself
        // need not be shown.
        EXPECT_FALSE(page.ScalingRadio(2)->isVisibleTo(&page));
        // Controls carry their numeric id as object name.
        auto* group = page.findChild<QWidget*>("1087");
        ASSERT_NE(group, nullptr);
        EXPECT_FALSE(group->isVisibleTo(&page));
        page.ScalingRadio(0)->setChecked(true);
        page.OnOK();
        EXPECT_EQ(page.ScalingMode(), 0);
    }
    EXPECT_EQ(stored(model::LegacyMain2), 0);
    Current(model::LegacyMain2);
    {
        CPelandraInfo again;
        ASSERT_TRUE(again.CreatePage());
        EXPECT_EQ(again.ScalingMode(), 0);
        EXPECT_TRUE(again.ScalingRadio(0)->isChecked());
    }

    // A model of today: its power-saving controls show, the file is not touched.
    Current(model::DulvaZ);
    CPelandraInfo page;
    ASSERT_TRUE(page.CreatePage());
    auto* powerSaving = page.findChild<QWidget*>("1051");
    ASSERT_NE(powerSaving, nullptr);
    EXPECT_TRUE(powerSaving->isVisibleTo(&page));
    // Changes the hidden radio to a value other than the stored 1, so the check after OK proves
    // that this model does not write the file.
    page.ScalingRadio(2)->setChecked(true);
    page.OnOK();
    EXPECT_EQ(stored(model::DulvaZ), 1);
    page.HideScalingAndPowerSaving();
    EXPECT_FALSE(powerSaving->isVisibleTo(&page));
}

}  // namespace
