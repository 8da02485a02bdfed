// The automatic-crop frame, cleaning-cycle, colour-detection and
// intelligent multifeed pages in the main dialog against the simulated
// scanner: values written to the scanner's setting bytes within their
// limits, read back by a new start, the defaults, and the controls each
// family and firmware shows. Also the screenshots of these pages.
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/tests/SettingPageTestSupport.h"

#include "platform/testsupport/WindowShot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Each test follows one cycle: Current() picks the model, SetDevice() plants scanner bytes, Open()
// starts the panel, edits change DevSetImage, Apply() sends it to the scanner and Device() looks
// at the result. Calling Current() and Open() again stands for a new start, so the values then
// shown have come back from the scanner.
class FrameMultifeedTest : public SettingPageTest {
protected:
    // The picture is identified by the number kept in the label's "bitmap" property, so no pixels
    // are compared. A label without that property gives 0.
    static int Bitmap(CDevSetPage* page) { return Ctl<QLabel>(page, 1250)->property("bitmap").toInt(); }
    // True only when the group, both radios and the label are all unhidden, so a false result says
    // that at least one of the four is hidden, not that all are. isHidden() looks at the widget's
    // own hide state and so does not need the page to be on screen.
    static bool RememberShown(CDevSetPage* page) {
        return !Ctl<QGroupBox>(page, 1268)->isHidden() && !Ctl<QRadioButton>(page, 1069)->isHidden() &&
               !Ctl<QRadioButton>(page, 1070)->isHidden() && !Ctl<QLabel>(page, 1203)->isHidden();
    }
};

TEST_F(FrameMultifeedTest, AutoCropFrameMarginsReachTheScannerAndComeBack) {
    Current(model::Xantu, "Firmware=0J01\n");
    // Each byte packs two margins of 0 to 15: byte 184 has top in the low four bits and bottom in
    // the high four, byte 185 has right low and left high.
    SetDevice(184, 0x00);
    SetDevice(185, 0x00);
    Open();
    CDevSetPage* page = Page(kItemAutoCropFrame);
    ASSERT_NE(page, nullptr);
    // Filling the controls while the page opens must not count as an edit.
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    EXPECT_EQ(Bitmap(page), 1251);
    EXPECT_EQ(Ctl<QLabel>(page, 1080)->text().toStdString(), "x0.5mm");
    auto* top = Ctl<QSpinBox>(page, 1090);
    auto* bottom = Ctl<QSpinBox>(page, 1091);
    auto* right = Ctl<QSpinBox>(page, 1092);
    auto* left = Ctl<QSpinBox>(page, 1093);
    // The picture follows the edge edited last: 1261 for top, 1257 for bottom, 1259 for right and
    // 1255 for left, with 1251 before any edit.
    top->setValue(3);
    EXPECT_EQ(Bitmap(page), 1261);
    // Bottom already stands at 0, and a spin box signals nothing when it is set to the value it
    // has. Going to 1 and back makes real changes and still ends at 0.
    bottom->setValue(1);
    bottom->stepDown();
    EXPECT_EQ(Bitmap(page), 1257);
    right->setValue(15);
    EXPECT_EQ(Bitmap(page), 1259);
    left->setValue(1);
    EXPECT_EQ(Bitmap(page), 1255);
    // With the flag cleared, the check after the step can only see a write caused by that step.
    TheDevSetCtrl().SetModified(0);
    right->stepUp();  // at its limit: nothing written
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    EXPECT_EQ(Line("Page Edge Filler (Automatic Page Size Detection)"), "T:3  B:0  R:15  L:1 x0.5mm");
    // Puts back the flag that was cleared for the limit check, since the margin edits have yet to
    // go to the scanner.
    TheDevSetCtrl().MarkModified();
    Apply();
    // Top 3 and bottom 0 pack to 0x03; right 15 and left 1 pack to 0x1F.
    EXPECT_EQ(Device(184), 0x03);
    EXPECT_EQ(Device(185), 0x1F);

    Current(model::Xantu, "Firmware=0J01\n");
    Open();
    page = Page(kItemAutoCropFrame);
    EXPECT_EQ(Ctl<QSpinBox>(page, 1092)->value(), 15);
    EXPECT_EQ(Line("Page Edge Filler (Automatic Page Size Detection)"), "T:3  B:0  R:15  L:1 x0.5mm");
    // The margins survive a new start but the choice of picture does not: it begins again at 1251.
    EXPECT_EQ(Bitmap(page), 1251);
    // A reload shows the image's margins and keeps the last edge's picture.
    DevSetImage::Data()[184] = 0x52;
    // The second argument selects the kind of reload: 1 shows what the image holds, 0 writes the
    // defaults. The 0x52 just put in byte 184 splits into top 2 and bottom 5, while right and left
    // keep 15 and 1.
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 1);
    EXPECT_EQ(Ctl<QSpinBox>(page, 1091)->value(), 5);
    EXPECT_NE(Bitmap(page), 1251);
    EXPECT_EQ(Line("Page Edge Filler (Automatic Page Size Detection)"), "T:2  B:5  R:15  L:1 x0.5mm");
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(Bitmap(page), 1251);
    EXPECT_EQ(Line("Page Edge Filler (Automatic Page Size Detection)"), "T:0  B:0  R:0  L:0 x0.5mm");
    Apply();
    EXPECT_EQ(Device(184), 0x00);
    EXPECT_EQ(Device(185), 0x00);
}

TEST_F(FrameMultifeedTest, CleaningCycleReachesTheScannerAndComesBack) {
    Current(model::Xantu, "Firmware=0J01\n");
    // Byte 183 counts thousands of sheets; bit 7 of byte 49 is the flag for the cleaning
    // instructions.
    SetDevice(183, 0);
    SetDevice(49, 0);
    Open();
    CDevSetPage* page = Page(kItemCleaningTerm);
    ASSERT_NE(page, nullptr);
    auto* term = Ctl<QSpinBox>(page, 1090);
    auto* show = Ctl<QCheckBox>(page, 1057);
    EXPECT_EQ(term->value(), 10);  // a stored 0 reads as 10
    EXPECT_EQ(Ctl<QLabel>(page, 1078)->text().toStdString(), "x1000");
    EXPECT_EQ(show->text().toStdString(), "Show cleaning instructions.");
    EXPECT_TRUE(show->isEnabled());
    // The 10 that replaces a stored 0 is only displayed. Opening the page does not write it to the
    // image as an edit.
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    term->setValue(255);
    // 255 is the most one byte can hold, so the step has no effect and the line reads 255 x 1000 =
    // 255000.
    term->stepUp();
    EXPECT_EQ(term->value(), 255);
    EXPECT_EQ(Line("Cleaning Cycle"), "255000 Sheets");
    show->click();
    Apply();
    EXPECT_EQ(Device(183), 255);
    // Only bit 7 is compared, which leaves the test silent about the other bits of byte 49.
    EXPECT_EQ(Device(49) & 0x80, 0x80);

    Current(model::Xantu, "Firmware=0J01\n");
    Open();
    page = Page(kItemCleaningTerm);
    term = Ctl<QSpinBox>(page, 1090);
    EXPECT_EQ(term->value(), 255);
    EXPECT_TRUE(Ctl<QCheckBox>(page, 1057)->isChecked());
    // The lower limit is 1, so a user cannot select the 0 that would be read back as 10.
    term->setValue(1);
    term->stepDown();
    EXPECT_EQ(Line("Cleaning Cycle"), "1000 Sheets");
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);  // 10 on this model, instructions off
    EXPECT_EQ(term->value(), 10);
    EXPECT_FALSE(Ctl<QCheckBox>(page, 1057)->isChecked());
    EXPECT_EQ(Line("Cleaning Cycle"), "10000 Sheets");
    Apply();
    EXPECT_EQ(Device(183), 10);
    EXPECT_EQ(Device(49) & 0x80, 0);

    // Through the KQV pass-through the instructions cannot be chosen; the
    // stored flag stays.
    SetDevice(49, 0x80);
    Current(model::Xantu, "Revision=1000\nFirmware=0J01\n");
    Open();
    page = Page(kItemCleaningTerm);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Ctl<QCheckBox>(page, 1057)->isChecked());
    EXPECT_FALSE(Ctl<QCheckBox>(page, 1057)->isEnabled());
    // On this connection the box does not mirror the flag: it is unchecked and disabled while bit
    // 7 of byte 49 still reads as 1.
    EXPECT_EQ(TheDevSetCtrl().GetCleaningTermEnabled(), 1);
}

TEST_F(FrameMultifeedTest, CleaningCycleDefaultOfTheTamorFamily) {
    Current(model::Tamor);
    Open();
    CDevSetPage* page = Page(kItemCleaningTerm);
    ASSERT_NE(page, nullptr);
    Ctl<QCheckBox>(page, 1057)->click();
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    // The default depends on the family: 5 here, shown as 5000 sheets, against 10 on the Xantu.
    EXPECT_EQ(Line("Cleaning Cycle"), "5000 Sheets");
    EXPECT_FALSE(Ctl<QCheckBox>(page, 1057)->isChecked());
    EXPECT_EQ(TheDevSetCtrl().GetCleaningTermEnabled(), 0);
    Apply();
    // The second start shows that the 5 was really stored, not just left in the open dialog.
    Current(model::Tamor);
    Open();
    EXPECT_EQ(Line("Cleaning Cycle"), "5000 Sheets");
    EXPECT_EQ(Ctl<QSpinBox>(Page(kItemCleaningTerm), 1090)->value(), 5);
}

TEST_F(FrameMultifeedTest, ColorDetectionLevelReachesTheScannerAndComesBack) {
    Current(model::Xantu, "Firmware=0J01\n");
    SetDevice(194, 0);
    Open();
    CDevSetPage* page = Page(kItemColorDetection);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Ctl<QLabel>(page, 1083)->text().toStdString(), "Slice");
    // Control numbers are unique only within a page: 1090 is the level here, the sheet count on
    // the cleaning page and the top margin on the frame page. A lookup therefore has to name its
    // page.
    auto* level = Ctl<QSpinBox>(page, 1090);
    EXPECT_EQ(level->value(), 5);
    // The space after the number is part of the line's text, so the comparison needs it.
    EXPECT_EQ(Line("Auto color Detection"), "5 ");
    // A stored 0 is shown as 5, again without an edit being recorded.
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    level->setValue(255);
    level->stepUp();
    EXPECT_EQ(Line("Auto color Detection"), "255 ");
    Apply();
    EXPECT_EQ(Device(194), 255);

    Current(model::Xantu, "Firmware=0J01\n");
    Open();
    page = Page(kItemColorDetection);
    level = Ctl<QSpinBox>(page, 1090);
    EXPECT_EQ(level->value(), 255);
    level->setValue(1);
    // The range is 1 to 255, so stepping down from 1 changes nothing.
    level->stepDown();
    EXPECT_EQ(Line("Auto color Detection"), "1 ");
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(level->value(), 5);
    EXPECT_EQ(Line("Auto color Detection"), "5 ");
    Apply();
    EXPECT_EQ(Device(194), 5);
}

TEST_F(FrameMultifeedTest, IntelligentMultifeedModesReachTheScannerAndComeBack) {
    Current(model::DulvaZ);
    // In byte 328, bit 0x80 means remember, 0x40 is the clear request and 0x06 covers the mode.
    // The radios are 1066 manual, 1067 auto mode 1, 1068 auto mode 2, 1069 remember and 1070 do
    // not remember.
    SetDevice(328, 0x40);  // manual mode, a pending clear request, "Do not remember"
    Open();
    CDevSetPage* page = Page(kItemMFIgnore);
    ASSERT_NE(page, nullptr);
    // Opening drops the request without marking the image.
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    EXPECT_EQ(DevSetImage::Data()[328] & 0x40, 0);
    auto* clear = Ctl<QCheckBox>(page, 1057);
    EXPECT_FALSE(clear->isChecked());
    // The clear request is on offer only in the automatic modes, so in manual mode its box is
    // disabled as well as unchecked.
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1070)->isChecked());
    EXPECT_TRUE(Ctl<QComboBox>(page, 1102)->isHidden());  // no VRS pair on this family
    EXPECT_TRUE(Ctl<QCheckBox>(page, 1104)->isHidden());   // nor the memorise pair
    EXPECT_TRUE(RememberShown(page));
    EXPECT_EQ(Ctl<QLabel>(page, 1202)->text().toStdString(), "(Bypass by length)");
    EXPECT_EQ(Line("Intelligent Multifeed Function"), "Manual mode  Do not remember");

    // The automatic mode has to be chosen first: click() does nothing on a disabled button, and
    // the clear box is disabled in manual mode.
    Ctl<QRadioButton>(page, 1068)->click();
    EXPECT_TRUE(clear->isEnabled());
    clear->click();
    Ctl<QRadioButton>(page, 1069)->click();
    EXPECT_EQ(Line("Intelligent Multifeed Function"), "Auto mode 2  Remember");
    Apply();
    // 0xC6 is 0x80 for remember, 0x40 for the clear request and 0x06 for auto mode 2.
    EXPECT_EQ(Device(328) & 0xC6, 0xC6);
    // Each apply clears the check; the image keeps the request.
    EXPECT_FALSE(clear->isChecked());
    EXPECT_EQ(DevSetImage::Data()[328] & 0x40, 0x40);

    // The scanner still holds 0xC6, so this start reads the request bit back. As in the first
    // opening, the box must come up unchecked with nothing marked as modified, while the mode and
    // the remember choice are kept.
    Current(model::DulvaZ);
    Open();
    page = Page(kItemMFIgnore);
    clear = Ctl<QCheckBox>(page, 1057);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1068)->isChecked());
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1069)->isChecked());
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_FALSE(clear->isChecked());
    EXPECT_EQ(Line("Intelligent Multifeed Function"), "Auto mode 2  Remember");
    // Manual mode drops a checked request and marks the image.
    clear->click();
    // Checking the box may itself mark the image, so the flag is cleared here and the 1 expected
    // below can come only from the change to manual mode.
    TheDevSetCtrl().SetModified(0);
    Ctl<QRadioButton>(page, 1066)->click();
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 1);
    // The mask 0x46 joins the request bit 0x40 and the mode bits 0x06: both must be gone after the
    // one click.
    EXPECT_EQ(DevSetImage::Data()[328] & 0x46, 0);
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_FALSE(clear->isChecked());
    // Leaves manual mode again so that the reset has a mode to change back.
    Ctl<QRadioButton>(page, 1067)->click();
    // The reset: manual mode, "Do not remember", no request.
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1070)->isChecked());
    EXPECT_FALSE(Ctl<QRadioButton>(page, 1069)->isChecked());
    EXPECT_EQ(Line("Intelligent Multifeed Function"), "Manual mode  Do not remember");
    Apply();
    EXPECT_EQ(Device(328) & 0xC6, 0x00);
}

TEST_F(FrameMultifeedTest, IntelligentMultifeedMemoriseOnTheTamorFamily) {
    Current(model::Tamor);
    // This family keeps the mode in byte 299, with 0x04 for auto mode 1 and 0x06 for auto mode 2;
    // bit 0x20 is the memorise choice.
    SetDevice(299, 0x04);  // auto mode 1
    Open();
    CDevSetPage* page = Page(kItemMFIgnore);
    ASSERT_NE(page, nullptr);
    auto* memorise = Ctl<QCheckBox>(page, 1104);
    EXPECT_FALSE(memorise->isHidden());
    EXPECT_TRUE(memorise->isEnabled());
    EXPECT_EQ(memorise->text().toStdString(), "Auto-Memorize MF Pattern");
    EXPECT_TRUE(Ctl<QLabel>(page, 1103)->isHidden());
    memorise->click();
    EXPECT_EQ(TheDevSetCtrl().GetMFIgnore(), 1);
    Apply();
    EXPECT_EQ(Device(299) & 0x20, 0x20);

    Current(model::Tamor);
    Open();
    page = Page(kItemMFIgnore);
    memorise = Ctl<QCheckBox>(page, 1104);
    EXPECT_TRUE(memorise->isChecked());
    // The memorise check box 1104 and its label 1204 are enabled and disabled together, following
    // the mode.
    Ctl<QRadioButton>(page, 1066)->click();  // manual mode: the memorise pair is off
    EXPECT_FALSE(memorise->isEnabled());
    EXPECT_FALSE(Ctl<QLabel>(page, 1204)->isEnabled());
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_FALSE(memorise->isChecked());
    EXPECT_EQ(TheDevSetCtrl().GetMFIgnore(), 0);
    Apply();
    EXPECT_EQ(Device(299) & 0x20, 0);
    // A reload from the image in an automatic mode enables the pair again.
    DevSetImage::Data()[299] = 0x06 | 0x20;
    // The image byte is now 0x26: 0x06 selects auto mode 2 and 0x20 checks memorise. Argument 1
    // makes the page take both from the image instead of resetting them.
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 1);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1068)->isChecked());
    EXPECT_TRUE(memorise->isEnabled());
    EXPECT_TRUE(memorise->isChecked());
}

TEST_F(FrameMultifeedTest, IntelligentMultifeedScanButtonThroughTheVrsOption) {
    Current(model::Xantu, "Revision=1000\nFirmware=0Q30\n");
    // The bit and the combo run in opposite directions: 0x10 set is index 0, and index 1 clears
    // the bit.
    SetDevice(203, 0x10);  // the scan button enabled
    Open();
    CDevSetPage* page = Page(kItemMFIgnore);
    ASSERT_NE(page, nullptr);
    auto* vrs = Ctl<QComboBox>(page, 1102);
    EXPECT_TRUE(vrs->isEnabled());
    ASSERT_EQ(vrs->count(), 2);
    EXPECT_EQ(vrs->currentIndex(), 0);
    EXPECT_EQ(Ctl<QLabel>(page, 1103)->text().toStdString(), "Enable Scan button (VRS) ");
    EXPECT_TRUE(RememberShown(page));
    EXPECT_TRUE(Ctl<QCheckBox>(page, 1104)->isHidden());
    // Setting the index from code does not send activated(), which Qt keeps for a user's choice,
    // so the signal is emitted by hand to reach the page's handler.
    vrs->setCurrentIndex(1);
    emit vrs->activated(1);
    EXPECT_EQ(TheDevSetCtrl().GetScanButtonVRS(), 1);
    Ctl<QRadioButton>(page, 1069)->click();
    // The Xantu line never shows the remember choice.
    EXPECT_EQ(Line("Intelligent Multifeed Function"), "Manual mode");
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);  // the scan button stays
    EXPECT_EQ(TheDevSetCtrl().GetScanButtonVRS(), 1);
    Apply();
    // Bit 0x10 is clear although a reset came between the choice and Apply: the page's reset
    // leaves the scan button as chosen.
    EXPECT_EQ(Device(203) & 0x10, 0);

    Current(model::Xantu, "Revision=1000\nFirmware=0Q30\n");
    Open();
    EXPECT_EQ(Ctl<QComboBox>(Page(kItemMFIgnore), 1102)->currentIndex(), 1);
    // Directly attached and older than "0Q30": no remember group, no VRS choice.
    Current(model::Xantu, "Firmware=0Q29\n");
    Open();
    page = Page(kItemMFIgnore);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(RememberShown(page));
    EXPECT_FALSE(Ctl<QComboBox>(page, 1102)->isEnabled());
    EXPECT_FALSE(Ctl<QLabel>(page, 1103)->isEnabled());
}

// The remember group and the list line by firmware revision.
TEST_F(FrameMultifeedTest, IntelligentMultifeedRememberFollowsTheFirmware) {
    // The rows stand on both sides of each limit: 0A30 for DranelDj, 0C30 for DulvaDj and 0D10 for
    // JorvaLower. LusadDj has a single row, since even 0A00 shows the group. The line gains its
    // second part exactly where the group appears.
    struct Case {
        const char* product;
        const char* firmware;
        bool remember;
        const char* line;
    } const cases[] = {
        {model::DranelDj, "0A29", false, "Manual mode"},
        {model::DranelDj, "0A30", true, "Manual mode  Do not remember"},
        {model::DulvaDj, "0C29", false, "Manual mode"},
        {model::DulvaDj, "0C30", true, "Manual mode  Do not remember"},
        {model::LusadDj, "0A00", true, "Manual mode  Do not remember"},
        {model::JorvaLower, "0D09", false, "Manual mode"},
        {model::JorvaLower, "0D10", true, "Manual mode  Do not remember"},
    };
    for (const Case& c : cases) {
        // Both revision strings are emptied before each row, so that a row is judged by its own
        // firmware and not by one left from the row before.
        FirmwareRevisionShort().clear();
        FirmwareRevisionFull().clear();
        Current(c.product, std::string("Firmware=") + c.firmware + "\n");
        Open();
        CDevSetPage* page = Page(kItemMFIgnore);
        ASSERT_NE(page, nullptr) << c.product;
        EXPECT_EQ(RememberShown(page), c.remember) << c.product << " " << c.firmware;
        EXPECT_EQ(Line("Intelligent Multifeed Function"), c.line) << c.product << " " << c.firmware;
    }
}

// The Jorva family's alternate reload: an older firmware's reset writes and
// re-checks nothing; otherwise the page re-shows the image.
TEST_F(FrameMultifeedTest, IntelligentMultifeedAlternateReloadOfTheJorvaFamily) {
    Current(model::JorvaLower, "Firmware=0D09\n");
    // On this model the mode is read from byte 203, where 0x04 is auto mode 1.
    SetDevice(203, 0x04);  // auto mode 1
    Open();
    CDevSetPage* page = Page(kItemMFIgnore);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1067)->isChecked());
    DevSetImage::Data()[203] = 0x00;
    // The image now says manual while the radios still show auto mode 1. This mismatch is what
    // tells a page that re-reads the image from one that leaves its controls alone.
    TheDevSetCtrl().SetModified(0);
    page->OnDevSetMessage(WM_DEVSET_RELOAD_ALT, 0);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1067)->isChecked());
    EXPECT_FALSE(Ctl<QCheckBox>(page, 1057)->isEnabled());
    // The list line is built from the image, so it already reads manual while radio 1067 is still
    // checked.
    EXPECT_EQ(Line("Intelligent Multifeed Function"), "Manual mode");
    // Argument 1 brings the radios into line with the image, moving the check from 1067 to 1066,
    // and writes nothing.
    page->OnDevSetMessage(WM_DEVSET_RELOAD_ALT, 1);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_FALSE(Ctl<QRadioButton>(page, 1067)->isChecked());
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
}

// The host's Default button on a Vemor: every numeric page of these items
// writes its default through the real reset path, the scanner receives it
// and a new start of the panel shows it.
TEST_F(FrameMultifeedTest, DefaultButtonResetsTheNumericPagesOnTheScanner) {
    Current(model::Vemor);
    // Bit 7 switches the reminder on and the low bits hold the months. Every byte planted here
    // differs from its default, so an item that the reset missed would show up.
    SetDevice(360, 0x80 | 3);  // maintenance reminder on, 3 months
    SetDevice(183, 40);        // cleaning cycle 40,000 sheets
    SetDevice(49, 0x80);       // cleaning instructions on
    SetDevice(194, 9);         // colour slice 9
    SetDevice(184, 0x21);      // frame margins top 1, bottom 2
    Open();
    ASSERT_NE(Page(kItemMaintenanceTerm), nullptr);
    ASSERT_NE(Page(kItemCleaningTerm), nullptr);
    ASSERT_NE(Page(kItemColorDetection), nullptr);
    ASSERT_NE(Page(kItemAutoCropFrame), nullptr);
    // The answer has to be queued before the click, because click() runs the handler at once and
    // the message box asks from inside it.
    plat::PushHeadlessMessageBoxAnswer(plat::IDOK);
    dialog->Host()->findChild<QPushButton*>("3044")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Line("Maintenance and Inspection Cycle"), "Disable");
    EXPECT_EQ(Line("Cleaning Cycle"), "10000 Sheets");
    EXPECT_EQ(Line("Auto color Detection"), "5 ");
    EXPECT_EQ(Line("Page Edge Filler (Automatic Page Size Detection)"), "T:0  B:0  R:0  L:0 x0.5mm");
    Apply();
    // 12 is the month count with bit 7 clear: the reminder is off but its period is still stored.
    EXPECT_EQ(Device(360), 12);
    EXPECT_EQ(Device(183), 10);
    EXPECT_EQ(Device(49) & 0x80, 0);
    EXPECT_EQ(Device(194), 5);
    EXPECT_EQ(Device(184), 0);

    Current(model::Vemor);
    Open();
    // The combo shows the stored 12 months even though the reminder is disabled, which is the
    // choice that radio 1066 stands for.
    EXPECT_EQ(Ctl<QComboBox>(Page(kItemMaintenanceTerm), 1274)->currentText().toStdString(), "12 months");
    EXPECT_TRUE(Ctl<QRadioButton>(Page(kItemMaintenanceTerm), 1066)->isChecked());
    EXPECT_EQ(Ctl<QSpinBox>(Page(kItemCleaningTerm), 1090)->value(), 10);
    EXPECT_FALSE(Ctl<QCheckBox>(Page(kItemCleaningTerm), 1057)->isChecked());
    EXPECT_EQ(Ctl<QSpinBox>(Page(kItemColorDetection), 1090)->value(), 5);
    EXPECT_EQ(Ctl<QSpinBox>(Page(kItemAutoCropFrame), 1090)->value(), 0);
}

TEST_F(FrameMultifeedTest, ScreenshotsOfTheMaintenanceAlarmCropAndMultifeedPages) {
    // Each row is a model, the extra firmware text passed to Current() and the pages to capture
    // from that one start.
    const struct {
        const char* product;
        const char* extra;
        std::vector<int> items;
    } sets[] = {
        {model::Vemor, "",
         {kItemMaintenanceTerm, kItemManualTimeout, kItemAlarm, kItemAddrSet, kItemAutoCropFrame, kItemCleaningTerm,
          kItemColorDetection, kItemMFIgnore}},
        {model::DulvaZ, "", {kItemManualTimeoutTovren, kItemAutoCropBoundary}},
        {model::Xantu, "Firmware=0Q30\n", {kItemAutoCropBoundary2}},
        {model::Trivo, "", {kItemAutoCrop}},
    };
    for (const auto& s : sets) {
        Current(s.product, s.extra);
        Open();
        for (int item : s.items) {
            CDevSetPage* p = Page(item);
            // A missing page ends the whole test here, so p is not null when it is used below.
            ASSERT_NE(p, nullptr) << s.product << " " << DevSetItemPageName(item);
            // One fixed size keeps the shots comparable, whatever size the dialog would give the
            // page.
            p->resize(420, 360);
            // The name is made from the page and not the model, so listing an item under a second
            // model would produce the same name twice.
            plat::test::TakeWindowShot(p, std::string("panelapp_") + DevSetItemPageName(item));
        }
    }
}

}  // namespace
