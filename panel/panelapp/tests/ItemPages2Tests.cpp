// The skew, small-paper, staple, tab-crop, vertical-streak, thin-paper and
// sensor-position pages in the main dialog against the simulated scanner:
// lines and radios from the scanner's bytes, clicks written to the image,
// Apply to the scanner and read back by a new start; the reset and reload
// notices; the firmware-version thresholds.
#include "panel/panelapp/Arbitrators.h"
#include "panel/panelapp/DevSet2Host.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/ItemPages2.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/SensorController.h"
#include "panel/panelapp/SettingPages.h"
#include "panel/panelapp/XqpDialog.h"
#include "panel/panelapp/tests/SettingPageTestSupport.h"

#include "platform/config/Ini.h"
#include "platform/testsupport/WindowShot.h"
#include "simscanner/SimScanner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class ItemPages2Test : public DevSetDialogTest {
protected:
    CDevSetPage* Page(int item) const { return dialog->SettingPage(item); }
};

TEST(FirmwareThresholds, DecideTheSuperThinChoice) {
    struct Case {
        const char* product;
        const char* firmware;
        bool three;
    } const cases[] = {
        {model::Xantu, "0G99", false}, {model::Xantu, "0H00", false}, {model::Xantu, "0H01", true},
        {model::Xantu, "0H011", true}, {model::Xantu, "0H0", false},  {model::Xantu, "0J01", true},
        {model::Xantu, "", false},     {model::Xantu, "1A00", true},  {model::Rasko, "", true},
        {model::Rasko, "0A01", true},  {model::Vemor, "0Z99", true},
    };
    for (const Case& c : cases) EXPECT_EQ(ThinPaper2ThreeChoice(c.product, c.firmware), c.three) << c.firmware;
    // The comparison of the thresholds: byte-wise, a prefix is the smaller.
    struct Order {
        const char* version;
        const char* threshold;
        bool below;
    } const orders[] = {
        {"", kFirmware0G01, true},          {"0G00", kFirmware0G01, true},  {"0G01", kFirmware0G01, false},
        {"0J00", kFirmware0J01, true},      {"0J", kFirmware0J01, true},    {"0K00", kFirmware0J01, false},
        {"0Q29", kFirmware0Q30, true},      {"0R30", kFirmware0R30, false}, {"0r00", kFirmware0R30, false},
    };
    for (const Order& o : orders) EXPECT_EQ(RevisionBelow(o.version, o.threshold), o.below) << o.version;
}

TEST_F(ItemPages2Test, XantuBelow0J01GetsNoTabCropPage) {
    CDevSet2Builder b(nullptr);
    Current(model::Xantu, "Firmware=0H99\n");
    b.Arbitrate(model::Xantu);
    EXPECT_FALSE(b.m_flags[kItemTabCropPosition]);
    Current(model::Xantu, "Firmware=0J01\n");
    CDevSet2Builder again(nullptr);
    again.Arbitrate(model::Xantu);
    EXPECT_TRUE(again.m_flags[kItemTabCropPosition]);
}

// Xantu with the three items its options file turns on: small paper before
// over-skew before jam detection; the over-skew bit set reads "Disable";
// clicks reach the scanner on Apply and a new start reads them back; the
// reset writes the defaults.
TEST_F(ItemPages2Test, SkewAndSmallPaperPagesWriteTheirBits) {
    Current(model::Xantu, "Firmware=0J01\n");
    Option(model::Xantu, "DEVSET_SMALLPAPER_MODE", "1");
    Option(model::Xantu, "DEVSET_SKEW_DETECTION", "1");
    SetDevice(193, 0x40);
    SetDevice(192, 0x00);
    Open();
    const int small = IndexOf("Small Paper Mode"), skew = IndexOf("Check Over-skew");
    const int jam = IndexOf("Jam detection outside of scannable area when transporting paper");
    ASSERT_GE(small, 0);
    EXPECT_LT(small, skew);
    EXPECT_LT(skew, jam);
    EXPECT_EQ(Line("Small Paper Mode"), "No");
    EXPECT_EQ(Line("Check Over-skew"), "Disable");
    auto* skewPage = dynamic_cast<CDspChoicePage*>(Shown(kItemSkewDetection));
    ASSERT_NE(skewPage, nullptr);
    EXPECT_TRUE(skewPage->Radio(1)->isChecked());
    skewPage->Radio(0)->click();
    EXPECT_EQ(Line("Check Over-skew"), "Enable");
    auto* smallPage = dynamic_cast<CDspChoicePage*>(Shown(kItemSmallPaperMode));
    smallPage->Radio(0)->click();
    auto* jamPage = dynamic_cast<CDspChoicePage*>(Shown(kItemSkewJamDetection));
    jamPage->Radio(1)->click();
    Apply();
    EXPECT_EQ(Device(193) & 0xC0, 0x80);
    EXPECT_EQ(Device(192) & 0x08, 0x08);
    Current(model::Xantu, "Firmware=0J01\n");
    Open();
    EXPECT_EQ(Line("Check Over-skew"), "Enable");
    EXPECT_EQ(Line("Small Paper Mode"), "Yes");
    EXPECT_EQ(Line("Jam detection outside of scannable area when transporting paper"), "Disable");
    // The reset notice writes each page's default.
    for (int item : {kItemSkewDetection, kItemSkewJamDetection, kItemSmallPaperMode}) {
        Shown(item);
        Page(item)->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    }
    EXPECT_EQ(Line("Check Over-skew"), "Disable");
    EXPECT_EQ(Line("Jam detection outside of scannable area when transporting paper"), "Enable");
    EXPECT_EQ(Line("Small Paper Mode"), "No");
    EXPECT_EQ(DevSetImage::Data()[193] & 0xC0, 0x40);
}

TEST_F(ItemPages2Test, StaplePagesReadAndWriteByte354) {
    // No arbitrator attaches them: the pages work on the image alone.
    DevSetImage::Data()[354] = 0x13;  // range 11 (reads 0), sensitivity 01
    auto pos = MakeItemPage2(kItemStaplePos);
    ASSERT_TRUE(pos->CreatePage());
    EXPECT_TRUE(Ctl<QRadioButton>(pos.get(), 1066)->isChecked());
    EXPECT_TRUE(Ctl<QRadioButton>(pos.get(), 1070)->isChecked());
    EXPECT_FALSE(Ctl<QRadioButton>(pos.get(), 1069)->isChecked());
    Ctl<QRadioButton>(pos.get(), 1066)->click();
    EXPECT_EQ(DevSetImage::Data()[354] & 0x33, 0x10);
    Ctl<QRadioButton>(pos.get(), 1265)->click();
    EXPECT_EQ(DevSetImage::Data()[354] & 0x30, 0x20);
    pos->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(DevSetImage::Data()[354] & 0x33, 0);
    EXPECT_TRUE(Ctl<QRadioButton>(pos.get(), 1069)->isChecked());
    auto staple = MakeItemPage2(kItemStaple);
    DevSetImage::Data()[354] = 0x08;
    ASSERT_TRUE(staple->CreatePage());
    EXPECT_TRUE(Ctl<QRadioButton>(staple.get(), 1067)->isChecked());
    Ctl<QRadioButton>(staple.get(), 1066)->click();
    EXPECT_EQ(DevSetImage::Data()[354] & 0x08, 0);
    // Values outside the items: the staple bit is set by any value but 0,
    // the range and sensitivity bits stay.
    TheDevSetCtrl().SetStaple(2);
    EXPECT_EQ(DevSetImage::Data()[354] & 0x08, 0x08);
    DevSetImage::Data()[354] = 0x21;
    TheDevSetCtrl().SetStaplePosition(3);
    TheDevSetCtrl().SetStaplePosition2(-1);
    EXPECT_EQ(DevSetImage::Data()[354], 0x21);
}

TEST_F(ItemPages2Test, VerticalStreakPagesOfTheTamorFamily) {
    Current(model::Tamor);
    SetDevice(339, 0x80);
    SetDevice(340, 100);
    Open();
    EXPECT_EQ(Line("Vertical Streak Detection"), "Enable");
    EXPECT_EQ(Line("Vertical Streak Sensitivity"), "Normal");
    auto* level = dynamic_cast<CDspChoicePage*>(Shown(kItemTatesujiLevel));
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->Radio(1)->isChecked());
    level->Radio(0)->click();  // Low
    auto* detection = dynamic_cast<CDspChoicePage*>(Shown(kItemTatesujiDetection));
    detection->Radio(1)->click();  // Disable
    // The detection line has no navigation record of its own.
    for (const auto& r : dialog->Host()->Records()) EXPECT_NE(r->m_nItemNumber, 456);
    Apply();
    EXPECT_EQ(Device(339) & 0x80, 0);
    EXPECT_EQ(Device(340), 64);
    Current(model::Tamor);
    Open();
    EXPECT_EQ(Line("Vertical Streak Sensitivity"), "Low");
    EXPECT_EQ(Line("Vertical Streak Detection"), "Disable");
    // Byte 340 of 1 reads Low; the restored values are shown and not written.
    DevSetImage::Data()[340] = 1;
    TheDevSetCtrl().SetModified(0);
    Shown(kItemTatesujiLevel)->OnDevSetMessage(WM_DEVSET_RELOAD, 1);
    EXPECT_EQ(Line("Vertical Streak Sensitivity"), "Low");
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    // A value the items do not have leaves their bytes as they are.
    for (uint8_t bit : {uint8_t{0x80}, uint8_t{0x00}}) {
        DevSetImage::Data()[339] = bit;
        TheDevSetCtrl().SetTatesujiDetection(2);
        EXPECT_EQ(DevSetImage::Data()[339], bit);
    }
    TheDevSetCtrl().SetTatesujiLevel(100);
    EXPECT_EQ(DevSetImage::Data()[340], 1);
}

TEST_F(ItemPages2Test, ThinPaperModeFollowsTheFirmwareThreshold) {
    Current(model::Xantu, "Firmware=0G50\n");
    SetDevice(193, 0x30);  // super-thin
    Open();
    auto* page = dynamic_cast<CDspChoicePage*>(Shown(kItemThinPaper2));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->Radio(2)->isHidden());
    EXPECT_EQ(page->Radio(1)->text().toStdString(), "Enable");
    EXPECT_TRUE(page->Radio(1)->isChecked());
    EXPECT_EQ(Line("Thin Paper Mode"), "Super-thin paper mode");
    page->Radio(2)->click();  // the test fails: nothing written
    EXPECT_EQ(DevSetImage::Data()[193] & 0x30, 0x30);
    page->Radio(0)->click();
    EXPECT_EQ(Line("Thin Paper Mode"), "Disable");
    Current(model::Xantu, "Firmware=0H01\n");
    Open();
    page = dynamic_cast<CDspChoicePage*>(Shown(kItemThinPaper2));
    EXPECT_FALSE(page->Radio(2)->isHidden());
    EXPECT_EQ(page->Radio(2)->text().toStdString(), "Super-thin paper mode");
    page->Radio(2)->click();
    Apply();
    EXPECT_EQ(Device(193) & 0x30, 0x30);
}

TEST_F(ItemPages2Test, TabCropPagesByModel) {
    // Xantu, directly attached: two choices on byte 160 bits 5-7.
    Current(model::Xantu, "Firmware=0J01\n");
    SetDevice(160, 0xA0);  // 101 reads as 0
    Open();
    const std::string name = "Scan Setting for Document with Tab (Automatic Page Size Detection)";
    EXPECT_EQ(Line(name), "Document without tab");
    CDevSetPage* page = Shown(kItemTabCropPosition);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1068)->isHidden());
    Ctl<QRadioButton>(page, 1066)->click();
    EXPECT_EQ(Line(name), "Document with tab");
    Apply();
    EXPECT_EQ(Device(160) & 0xE0, 0x80);
    // Vemor without VRS: the third choice, bit 0 of byte 160.
    Current(model::Vemor);
    SetDevice(160, 0x00);
    Open();
    page = Shown(kItemTabCropPosition);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(Ctl<QRadioButton>(page, 1068)->isHidden());
    Ctl<QRadioButton>(page, 1068)->click();
    EXPECT_EQ(Line(name), "Non-rectangular document");
    Apply();
    EXPECT_EQ(Device(160) & 0xE1, 0x01);
    // A restored file's value checks its radio and writes nothing.
    DevSetImage::Data()[160] = 0x80;
    TheDevSetCtrl().SetModified(0);
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 1);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
}

TEST_F(ItemPages2Test, JorvaFamilyTabCropShowsTheSheetDrawing) {
    Current(model::Sotek);
    SetDevice(177, 0x01);
    SetDevice(128, 0x80);
    Open();
    CDevSetPage* page = Shown(kItemTabCropPositionEX);
    if (!page || dialog->Host()->List()->topLevelItemCount() == 0 ||
        IndexOf("Scan Setting for Document with Tab (Automatic Page Size Detection)") < 0)
        page = Shown(kItemTabCropVRSEX);
    ASSERT_NE(page, nullptr);
    const std::string name = "Scan Setting for Document with Tab (Automatic Page Size Detection)";
    EXPECT_EQ(Line(name), "Non-rectangular document");  // bit 0 of 177 whatever 128 holds
    auto* picture = Ctl<QLabel>(page, 1250);
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_EQ(picture->pixmap().size(), QSize(118, 150));
    Ctl<QRadioButton>(page, 1068)->click();  // Document without tab
    EXPECT_EQ(Line(name), "Document without tab");
    EXPECT_EQ(DevSetImage::Data()[177] & 0x01, 0);
    EXPECT_EQ(DevSetImage::Data()[128] & 0xE0, 0);
    Apply();
    EXPECT_EQ(Device(177) & 0x01, 0);
    // The family's reload notice.
    DevSetImage::Data()[128] = 0x80;
    page->OnDevSetMessage(WM_DEVSET_RELOAD_ALT, 0);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1067)->isChecked());
    EXPECT_EQ(Line(name), "Document with tab");
}

// A dark-background page of the test's own stands for the related page.
class RelatedDouble : public CDevSetPage, public IRelatedPage {
public:
    RelatedDouble() : CDevSetPage(211, "Dark", 442, "Dark", true) {}
    void SetRelatedPage(IRelatedPage* other) override { related = other; }
    int ForceOff() override { return ++forcedOff; }
    IRelatedPage* related = nullptr;
    int forcedOff = 0;

protected:
    std::string ValueText() override { return ""; }
};

TEST_F(ItemPages2Test, ChoosingATabOnTheVrsPageSwitchesTheDarkBackgroundOff) {
    auto vrs = MakeItemPage2(kItemTabCropVRS);
    RelatedDouble dense;
    EXPECT_EQ(LinkRelatedPages(vrs.get(), nullptr, &dense, model::Rasko), 1);
    EXPECT_EQ(LinkRelatedPages(vrs.get(), nullptr, &dense, model::Dulva), 0);
    ASSERT_TRUE(vrs->CreatePage());
    Ctl<QRadioButton>(vrs.get(), 1067)->click();  // without tab: the other page is not told
    EXPECT_EQ(dense.forcedOff, 0);
    Ctl<QRadioButton>(vrs.get(), 1066)->click();
    EXPECT_EQ(dense.forcedOff, 1);
    EXPECT_EQ(TheDevSetCtrl().GetTabCropPosition(), 1);
    // The dark background chosen: the tab crop goes back to 0.
    dynamic_cast<IRelatedPage*>(vrs.get())->ForceOff();
    EXPECT_EQ(TheDevSetCtrl().GetTabCropPosition(), 0);
    EXPECT_TRUE(Ctl<QRadioButton>(vrs.get(), 1067)->isChecked());
}

TEST_F(ItemPages2Test, SensorPositionPageOnASingleSensorDevice) {
    Current(model::DulvaZ);
    SetDevice(224, 0x80);
    Open();
    const int title = IndexOf("Document check area setting for Multifeed Detection");
    ASSERT_GE(title, 0);
    const auto lines = Lines();
    EXPECT_EQ(lines[title + 1], " - Modes of Selection=Specify detection area");
    EXPECT_EQ(lines[title + 2], " - Specify area=0 - 0 mm");
    CDevSetPage* page = Shown(kItemSensorPosi);
    auto* graph = page->findChild<SensorController*>("100");
    ASSERT_NE(graph, nullptr);
    // The graph lies over the frame that marks its place above the columns.
    page->resize(640, 480);
    QCoreApplication::processEvents();
    const QWidget* frame = Ctl<QWidget>(page, 3039);
    EXPECT_EQ(graph->geometry(), frame->geometry());
    EXPECT_GT(frame->x(), Ctl<QLabel>(page, 1086)->geometry().right());  // right of the row labels
    EXPECT_GE(frame->width(), 3 * 100);
    EXPECT_FALSE(graph->BarShown(0));
    EXPECT_TRUE(graph->BarShown(1));
    EXPECT_FALSE(graph->BarShown(2));
    for (int id : {62205, 62206, 62207}) EXPECT_FALSE(Ctl<QLabel>(page, id)->isEnabled()) << id;
    EXPECT_FALSE(Ctl<QComboBox>(page, 1224)->isEnabled());
    // Every area Start = End: "Selected range" off, nothing written.
    EXPECT_FALSE(Ctl<QCheckBox>(page, 1247)->isChecked());
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    Ctl<QCheckBox>(page, 1247)->click();
    EXPECT_TRUE(Ctl<QComboBox>(page, 1229)->isEnabled());
    // The graph reports 101 mm to 200 mm: stored in 2 mm units.
    graph->DragArea(1, 101, 200);
    EXPECT_EQ(Ctl<QLineEdit>(page, 1230)->text(), "101");
    EXPECT_EQ(Line(" - Specify area"), "100 - 200 mm");
    Apply();
    Current(model::DulvaZ);
    Open();
    EXPECT_EQ(Line(" - Specify area"), "100 - 200 mm");
    page = Shown(kItemSensorPosi);
    EXPECT_TRUE(Ctl<QCheckBox>(page, 1247)->isChecked());
    EXPECT_EQ(Ctl<QLineEdit>(page, 1232)->text(), "200");
}

TEST_F(ItemPages2Test, SensorSpinsMoveInsideTheirAreaOnly) {
    Current(model::DulvaZ);
    Open();
    CDevSetPage* page = Shown(kItemSensorPosi);
    Ctl<QCheckBox>(page, 1247)->click();
    page->findChild<SensorController*>("100")->DragArea(1, 196, 200);
    auto* start = page->findChild<SensorSpin*>("1231");
    auto* end = page->findChild<SensorSpin*>("1233");
    ASSERT_NE(start, nullptr);
    TheDevSetCtrl().SetModified(0);
    // A held spin at step 8: 196 + 8 lies beyond the end and is set back.
    start->Press(8);
    QCoreApplication::processEvents();
    EXPECT_EQ(start->Pos(), 200);
    EXPECT_EQ(Ctl<QLineEdit>(page, 1230)->text(), "196");
    EXPECT_EQ(TheDevSetCtrl().GetSensorPosiStart(1), 196);
    // An end moved below the start returns to the start and keeps the
    // area's end; the start spin's position, set back to the end, is
    // written with it.
    end->Press(-8);
    QCoreApplication::processEvents();
    EXPECT_EQ(end->Pos(), 196);
    EXPECT_EQ(TheDevSetCtrl().GetSensorPosiEnd(1), 200);
    EXPECT_EQ(TheDevSetCtrl().GetSensorPosiStart(1), 200);
    // A move inside the area is written.
    end->Press(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(TheDevSetCtrl().GetSensorPosiEnd(1), 206);
    EXPECT_EQ(Ctl<QLineEdit>(page, 1232)->text(), "206");
    // "Selected range" unchecked writes 0 and 0 and keeps the mode.
    const int mode = TheDevSetCtrl().GetSensorPosiEnabled(1);
    Ctl<QCheckBox>(page, 1247)->click();
    EXPECT_EQ(TheDevSetCtrl().GetSensorPosiStart(1), 0);
    EXPECT_EQ(TheDevSetCtrl().GetSensorPosiEnd(1), 0);
    EXPECT_EQ(TheDevSetCtrl().GetSensorPosiEnabled(1), mode);
    // The reset notice: mode 0, 0 - 0.
    TheDevSetCtrl().SetSensorPosiEnabled(1, 1);
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(Line(" - Modes of Selection"), "Specify non-detection area");
    EXPECT_EQ(Line(" - Specify area"), "0 - 0 mm");
    // A reload with an area checks "Selected range" again.
    TheDevSetCtrl().SetSensorPosiStart(1, 0);
    TheDevSetCtrl().SetSensorPosiEnd(1, 20);
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 1);
    EXPECT_TRUE(Ctl<QCheckBox>(page, 1247)->isChecked());
    EXPECT_TRUE(Ctl<QComboBox>(page, 1229)->isEnabled());
}

TEST_F(ItemPages2Test, ScreenshotsOfTheSkewTabCropStreakAndSensorPages) {
    Current(model::Xantu, "Firmware=0J01\n");
    Option(model::Xantu, "DEVSET_SKEW_DETECTION", "1");
    Open();
    for (int item : {kItemSkewDetection, kItemTabCropPosition, kItemThinPaper2})
        if (CDevSetPage* p = Shown(item)) plat::test::TakeWindowShot(p, std::string("panelapp_") + DevSetItemPageName(item));
    Current(model::DulvaZ);
    Open();
    plat::test::TakeWindowShot(Shown(kItemSensorPosi), "panelapp_CDspSensorPosi");
    Current(model::Sotek);
    Open();
    for (int item : {kItemTabCropPositionEX, kItemTabCropVRSEX})
        if (CDevSetPage* p = Page(item); p && Lines().size() > 0) {
            p->CreatePage();
            plat::test::TakeWindowShot(p, std::string("panelapp_") + DevSetItemPageName(item));
        }
    Current(model::Tamor);
    Open();
    plat::test::TakeWindowShot(Shown(kItemTatesujiLevel), "panelapp_CDspTatesujiLevel");
    auto staple = MakeItemPage2(kItemStaplePos);
    staple->CreatePage();
    plat::test::TakeWindowShot(staple.get(), "panelapp_CDspStaplePos");
}

}  // namespace
