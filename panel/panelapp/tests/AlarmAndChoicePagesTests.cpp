// The life counter alarm page and the alarm and automatic-crop choice pages
// in the main dialog against the simulated scanner: the lines and controls
// each model family gets, choices written to the scanner's setting bytes and
// read back by a new start, and the defaults.
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/tests/SettingPageTestSupport.h"

#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace {

using AlarmPagesTest = SettingPageTest;

// Reads a 32-bit number straight from the simulated scanner's memory, high byte first: the bytes
// 00 00 27 10 give 10000. It goes past the settings image, so a test sees a new value here only
// once it has been written to the scanner. A failed read is recorded with EXPECT, since ASSERT
// cannot be used in a function that returns a value.
uint32_t DeviceBe32(int offset) {
    uint8_t b[4] = {};
    EXPECT_EQ(SimScannerGetMemory(0, 0, static_cast<uint32_t>(offset), b, 4), 0);
    // The bytes are widened before the shift; as a plain int, a byte of 0x80 or more shifted by 24
    // would run into the sign bit.
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

TEST_F(AlarmPagesTest, LifeCounterLinesAndRowsFollowTheFamily) {
    // Galet: the short form, its second consumable called the pad.
    Current(model::Galet);
    Open();
    const int heading = IndexOf("Life Counter Alarm Setting");
    // These two checks must stop the test, because the heading index is used below to reach into
    // the vector, which does no bounds checking.
    ASSERT_GE(heading, 0);
    std::vector<std::string> lines = Lines();
    ASSERT_GT(lines.size(), static_cast<size_t>(heading + 2));
    EXPECT_EQ(lines[heading + 1], "- Pick Rollers=100000 Sheets");
    EXPECT_EQ(lines[heading + 2], " - Pad=50000 Sheets");
    // The builder goes on after the page's last line.
    if (lines.size() > static_cast<size_t>(heading + 3)) {
        EXPECT_EQ(lines[heading + 3].find(" - "), std::string::npos);
    }
    CDevSetPage* page = Page(kItemAddrSet);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Ctl<QLabel>(page, 1084)->text().toStdString(), "Pad");
    for (int id : {1085, 1086, 1080, 1081}) EXPECT_TRUE(Ctl<QLabel>(page, id)->isHidden()) << id;
    for (int id : {1092, 1093}) EXPECT_TRUE(Ctl<QSpinBox>(page, id)->isHidden()) << id;
    // Only the heading is registered: one tree item for the page.
    int records = 0;
    // The comparison adds 1 for each record that points to this page, so the two count lines shown
    // under the heading must not have records of their own.
    for (const auto& r : dialog->Host()->Records()) records += r->m_pPage == page;
    EXPECT_EQ(records, 1);

    // Vemor: all four consumables; the pad row is shown but cannot be changed.
    Current(model::Vemor);
    Open();
    const int vemorHeading = IndexOf("Life Counter Alarm Setting");
    lines = Lines();
    ASSERT_GT(lines.size(), static_cast<size_t>(vemorHeading + 4));
    // Only the text up to the equals sign is compared, so the counts the scanner happens to hold
    // do not matter here. The lengths are those of the expected prefixes, and a shorter line
    // simply fails to match.
    EXPECT_EQ(lines[vemorHeading + 1].substr(0, 15), "- Pick Rollers=");
    EXPECT_EQ(lines[vemorHeading + 2].substr(0, 17), " - Brake Rollers=");
    EXPECT_EQ(lines[vemorHeading + 3].substr(0, 7), " - Pad=");
    EXPECT_EQ(lines[vemorHeading + 4].substr(0, 20), "- Separator Rollers=");
    page = Page(kItemAddrSet);
    EXPECT_FALSE(Ctl<QSpinBox>(page, 1092)->isEnabled());
    EXPECT_FALSE(Ctl<QLabel>(page, 1085)->isHidden());
    EXPECT_TRUE(Ctl<QSpinBox>(page, 1093)->isEnabled());
    // The spin boxes count in units of ten thousand sheets, so a value of 60 appears in the line
    // as 600000 Sheets.
    EXPECT_EQ(Ctl<QLabel>(page, 1078)->text().toStdString(), "x10000");
    // The Vemor's default is a stored 0, read as the model's own count: the
    // reset leaves the image holding the counts the page shows.
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(DevSetImage::Data()[200], 60);
    EXPECT_EQ(DevSetImage::Data()[201], 60);
    EXPECT_EQ(Ctl<QSpinBox>(page, 1092)->value(), 60);
    EXPECT_EQ(Line(" - Pad"), "600000 Sheets");
}

TEST_F(AlarmPagesTest, LifeCounterCountsReachTheScannerWithinTheirLimits) {
    Current(model::Tamor);
    Open();
    CDevSetPage* page = Page(kItemAddrSet);
    ASSERT_NE(page, nullptr);
    // Opening the dialog and building its pages must not by itself mark the settings as changed.
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    auto* pick = Ctl<QSpinBox>(page, 1090);
    auto* brake = Ctl<QSpinBox>(page, 1091);
    // Each box is put on its limit and then stepped once more. A lower minimum would show as 0
    // instead of 1, and a wrapping box would jump to the other end. 255 is also the largest count
    // that fits in one byte.
    pick->setValue(1);
    pick->stepDown();  // at the low limit
    brake->setValue(255);
    brake->stepUp();  // at the high limit
    EXPECT_EQ(pick->value(), 1);
    EXPECT_EQ(brake->value(), 255);
    EXPECT_EQ(Line("- Pick Rollers"), "10000 Sheets");
    EXPECT_EQ(Line(" - Brake Rollers"), "2550000 Sheets");
    Apply();
    // This family keeps the number of sheets itself as a four-byte value, not the count in the
    // box: 1 becomes 10000 and 255 becomes 2550000. The brake count lies before the pick count.
    EXPECT_EQ(DeviceBe32(468), 10000u);
    EXPECT_EQ(DeviceBe32(464), 2550000u);

    Current(model::Tamor);
    Open();
    page = Page(kItemAddrSet);
    // The new start has to turn sheets back into box units, so 2550000 must come back as 255.
    EXPECT_EQ(Ctl<QSpinBox>(page, 1090)->value(), 1);
    EXPECT_EQ(Ctl<QSpinBox>(page, 1091)->value(), 255);
    EXPECT_EQ(Line(" - Brake Rollers"), "2550000 Sheets");
    // The Tamor family's default is 20 for every consumable.
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(Line("- Pick Rollers"), "200000 Sheets");
    EXPECT_EQ(Line(" - Brake Rollers"), "200000 Sheets");
    Apply();
    EXPECT_EQ(DeviceBe32(468), 200000u);
    EXPECT_EQ(DeviceBe32(464), 200000u);
}

TEST_F(AlarmPagesTest, LifeCounterResetOnTheJorvaFamilyWritesItsDefault) {
    Current(model::JorvaLower);
    Open();
    CDevSetPage* page = Page(kItemAddrSet);
    ASSERT_NE(page, nullptr);
    // Any value other than the default of 25 will do; without it the reset below could do nothing
    // and still pass.
    Ctl<QSpinBox>(page, 1090)->setValue(7);
    EXPECT_EQ(Line("- Pick Rollers"), "70000 Sheets");
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    // The reset has to reach all four stored counts, not just the two whose lines are checked
    // below.
    for (int v : {TheDevSetCtrl().GetRollerCycleC(), TheDevSetCtrl().GetRollerCycleD(),
                  TheDevSetCtrl().GetRollerCycleA(), TheDevSetCtrl().GetRollerCycleB()})
        EXPECT_EQ(v, 25);
    EXPECT_EQ(Ctl<QSpinBox>(page, 1090)->value(), 25);
    EXPECT_EQ(Line("- Pick Rollers"), "250000 Sheets");
    EXPECT_EQ(Line(" - Brake Rollers"), "250000 Sheets");
    Apply();
    // Here the scanner holds the count in a single byte, so 25 is stored as it is; 250000 sheets
    // would not fit.
    EXPECT_EQ(Device(198), 25);
    EXPECT_EQ(Device(199), 25);
    // The alternate reload shows the image without writing.
    DevSetImage::Data()[198] = 9;
    // The flag is cleared after the image was edited directly, so that the check below speaks for
    // the reload alone.
    TheDevSetCtrl().SetModified(0);
    page->OnDevSetMessage(WM_DEVSET_RELOAD_ALT, 1);
    EXPECT_EQ(Ctl<QSpinBox>(page, 1090)->value(), 9);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    EXPECT_EQ(Line("- Pick Rollers"), "90000 Sheets");
}

TEST_F(AlarmPagesTest, AlarmOnAModelWithoutVolume) {
    Current(model::Xantu, "Firmware=0J01\n");
    // In this byte 0x10 is alarm on and 0x04 is high volume; the mask 0x14 used below picks out
    // these two and ignores the other bits. It is set before Open so that the page starts from it.
    SetDevice(182, 0x04);  // volume bit set, alarm off
    Open();
    CDevSetPage* page = Page(kItemAlarm);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1068)->isHidden());
    EXPECT_EQ(Ctl<QRadioButton>(page, 1067)->text().toStdString(), "Enable alarm");
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_EQ(Line("Alarm setting"), "Disable alarm");
    Ctl<QRadioButton>(page, 1067)->click();  // also writes volume 0
    // The byte goes from 0x04 to 0x10: the alarm bit is set and the old volume bit is cleared,
    // although this model offers no choice of volume.
    EXPECT_EQ(DevSetImage::Data()[182] & 0x14, 0x10);
    EXPECT_EQ(Line("Alarm setting"), "Enable alarm");
    // SetAlarm chooses the volume and does not switch the alarm on or off. With 1 the line still
    // reads "Enable alarm", and after SetAlarm(0) the scanner still gets 0x10, alarm on at low
    // volume.
    TheDevSetCtrl().SetAlarm(1);
    page->Refresh();
    EXPECT_EQ(Line("Alarm setting"), "Enable alarm");
    TheDevSetCtrl().SetAlarm(0);
    Apply();
    EXPECT_EQ(Device(182) & 0x14, 0x10);

    Current(model::Xantu, "Firmware=0J01\n");
    Open();
    page = Page(kItemAlarm);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1067)->isChecked());
    EXPECT_EQ(Line("Alarm setting"), "Enable alarm");
    // A reload with 0 puts the page's default in place, here alarm off; with 1, as in the Vemor
    // test, it shows what the image holds.
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_EQ(Line("Alarm setting"), "Disable alarm");
}

TEST_F(AlarmPagesTest, AlarmVolumeOnTheVemor) {
    Current(model::Vemor);
    SetDevice(182, 0x14);  // on, high volume
    Open();
    CDevSetPage* page = Page(kItemAlarm);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1068)->isChecked());
    EXPECT_EQ(Ctl<QRadioButton>(page, 1067)->text().toStdString(), "Low volume alarm");
    EXPECT_EQ(Ctl<QRadioButton>(page, 1068)->text().toStdString(), "High volume alarm");
    EXPECT_EQ(Line("Alarm setting"), "High volume alarm");
    // The reset switches the alarm off and keeps the volume.
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    // From 0x14 only the alarm bit goes, which leaves 0x04. The "off" radio must win over the
    // volume bit that is still set.
    EXPECT_EQ(DevSetImage::Data()[182] & 0x14, 0x04);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_FALSE(Ctl<QRadioButton>(page, 1068)->isChecked());
    EXPECT_EQ(Line("Alarm setting"), "Disable alarm");
    Ctl<QRadioButton>(page, 1067)->click();
    EXPECT_EQ(DevSetImage::Data()[182] & 0x14, 0x10);
    EXPECT_EQ(Line("Alarm setting"), "Low volume alarm");
    Apply();
    EXPECT_EQ(Device(182) & 0x14, 0x10);

    Current(model::Vemor);
    Open();
    page = Page(kItemAlarm);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1067)->isChecked());
    EXPECT_EQ(Line("Alarm setting"), "Low volume alarm");
    // The image is changed behind the page's back, from 0x10 to 0x14, so the radios can move to
    // high volume only if the reload reads the image again.
    DevSetImage::Data()[182] |= 0x04;
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 1);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1068)->isChecked());
    EXPECT_FALSE(Ctl<QRadioButton>(page, 1067)->isChecked());
}

// The texts and the default of the rounding page by family.
TEST_F(AlarmPagesTest, AutoCropBoundaryTextsAndDefaultByFamily) {
    // One row per family, with the extra text passed to Current. The afterReset text must equal
    // one of the two radio texts, because the loop finds the expected radio by comparing them.
    struct Case {
        const char* product;
        const char* extra;
        const char* radio1066;
        const char* radio1067;
        const char* afterReset;
    } const cases[] = {
        {model::Tamor, "", "Optimize", "Round Down", "Optimize"},
        {model::DulvaZ, "", "Optimize", "Round Down", "Optimize"},
        {model::DulvaDj, "Firmware=0C30\n", "Normal", "Optimize", "Normal"},
        {model::Xantu, "Firmware=0J01\n", "Round Up", "Round Down", "Round Down"},
    };
    for (const Case& c : cases) {
        Current(c.product, c.extra);
        Open();
        CDevSetPage* page = Page(kItemAutoCropBoundary);
        ASSERT_NE(page, nullptr) << c.product;
        EXPECT_EQ(Ctl<QRadioButton>(page, 1066)->text().toStdString(), c.radio1066) << c.product;
        EXPECT_EQ(Ctl<QRadioButton>(page, 1067)->text().toStdString(), c.radio1067) << c.product;
        page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
        EXPECT_EQ(Line("AutoCrop Boundary"), c.afterReset) << c.product;
        // The std::string makes this compare the text and not the pointers. For the Xantu, "Round
        // Down" differs from "Round Up", so 1067 is expected; for the DulvaDj "Normal" matches and
        // gives 1066.
        EXPECT_TRUE(Ctl<QRadioButton>(page, std::string(c.afterReset) == c.radio1066 ? 1066 : 1067)->isChecked());
    }
}

TEST_F(AlarmPagesTest, AutoCropBoundaryReachesTheScannerAndComesBack) {
    Current(model::Tamor);
    Open();
    CDevSetPage* page = Page(kItemAutoCropBoundary);
    ASSERT_NE(page, nullptr);
    Ctl<QRadioButton>(page, 1066)->click();
    EXPECT_EQ(Line("AutoCrop Boundary"), "Optimize");
    Apply();
    // The top bit of this byte holds the choice, set for "Optimize" and clear for "Round Down".
    EXPECT_EQ(Device(292) & 0x80, 0x80);
    Current(model::Tamor);
    Open();
    page = Page(kItemAutoCropBoundary);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    // Going back the other way shows that the bit can also be cleared; the first half alone would
    // pass with code that only ever sets it.
    Ctl<QRadioButton>(page, 1067)->click();
    EXPECT_EQ(Line("AutoCrop Boundary"), "Round Down");
    Apply();
    EXPECT_EQ(Device(292) & 0x80, 0x00);
}

// Xantu from "0Q30" on and Rasko: three roundings; "Optimize" is 3.
TEST_F(AlarmPagesTest, ThreeWayBoundaryReachesTheScannerAndComesBack) {
    Current(model::Xantu, "Firmware=0Q30\n");
    SetDevice(182, 0x00);
    Open();
    CDevSetPage* page = Page(kItemAutoCropBoundary2);
    ASSERT_NE(page, nullptr);
    // The two-way and three-way pages exclude each other. The same model with firmware "0J01" gets
    // the two-way page in the family test above.
    EXPECT_EQ(Page(kItemAutoCropBoundary), nullptr);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1067)->isChecked());
    EXPECT_EQ(Line("AutoCrop Boundary"), "Round Down");
    EXPECT_EQ(Ctl<QRadioButton>(page, 1068)->text().toStdString(), "Optimize");
    Ctl<QRadioButton>(page, 1068)->click();
    EXPECT_EQ(Line("AutoCrop Boundary"), "Optimize");
    Apply();
    // This is the stored value, not the position of the radio. It is read through the settings
    // control, so it is the new start below that shows the choice reached the scanner.
    EXPECT_EQ(TheDevSetCtrl().GetAutoCropBoundary(), 3);

    Current(model::Xantu, "Firmware=0Q30\n");
    Open();
    page = Page(kItemAutoCropBoundary2);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1068)->isChecked());
    EXPECT_EQ(Line("AutoCrop Boundary"), "Optimize");
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1067)->isChecked());
    EXPECT_FALSE(Ctl<QRadioButton>(page, 1068)->isChecked());
    EXPECT_EQ(Line("AutoCrop Boundary"), "Round Down");
    // "Round Up" is neither the default nor the earlier choice, so finding it after the next start
    // cannot be a leftover.
    Ctl<QRadioButton>(page, 1066)->click();
    Apply();
    Current(model::Xantu, "Firmware=0Q30\n");
    Open();
    EXPECT_EQ(Line("AutoCrop Boundary"), "Round Up");
    EXPECT_TRUE(Ctl<QRadioButton>(Page(kItemAutoCropBoundary2), 1066)->isChecked());
}

TEST_F(AlarmPagesTest, AutoCropImageModeKeepsItsRadiosOnAReload) {
    Current(model::Trivo);
    // A 1 in this byte means "High Quality Mode" and selects radio 1066.
    SetDevice(209, 0x01);
    Open();
    CDevSetPage* page = Page(kItemAutoCrop);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_EQ(Line("Automatic Page Size Detection"), "High Quality Mode");
    Ctl<QRadioButton>(page, 1067)->click();
    EXPECT_EQ(Line("Automatic Page Size Detection"), "Normal Mode");
    Apply();
    Current(model::Trivo);
    Open();
    page = Page(kItemAutoCrop);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1067)->isChecked());
    EXPECT_EQ(Line("Automatic Page Size Detection"), "Normal Mode");
    // After a restore the line follows the image, the radios stay; the
    // reset changes nothing.
    ASSERT_EQ(TheDevSetCtrl().SetAutoCrop(1), 0);
    // Unlike on the alarm page, this reload leaves line and radios in disagreement: 1067 stays
    // checked for "Normal Mode" while the line already reads "High Quality Mode".
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 1);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1067)->isChecked());
    EXPECT_EQ(Line("Automatic Page Size Detection"), "High Quality Mode");
    // Cleared first, because the SetAutoCrop call above may have set the flag; a nonzero value
    // afterwards can then come only from the reset.
    TheDevSetCtrl().SetModified(0);
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
}

}  // namespace
