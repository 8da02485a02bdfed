// The panel button, power switch and feeding retry pages in the main dialog
// against the simulated scanner: their lines, clicks written to the image,
// Apply to the scanner and read back by a new start, resets and reloads.
#include "panel/panelapp/DevSet2Host.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/SettingPages.h"
#include "panel/panelapp/XqpDialog.h"
#include "panel/panelapp/tests/SettingPageTestSupport.h"

#include "platform/testsupport/WindowShot.h"
#include "simscanner/SimScanner.h"

#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace {

class PanelControlPagesTest : public DevSetDialogTest {
protected:
    // A page made outside the dialog over the current scanner's image.
    std::unique_ptr<CDevSetPage> Standalone(int item) {
        EXPECT_EQ(TheDevSetCtrl().Load(), 0);
        auto page = MakeSettingPage(item);
        EXPECT_TRUE(page && page->CreatePage());
        return page;
    }
};

constexpr char kVemorPanelButtons[] = "VendorPage=114=128\n";

// Vemor with the panel-button bit of its VPD data: a title line without
// values and two button lines, the next item after them; a click disables
// the scan button, Apply writes it, a new start reads it back; the reset
// enables both buttons.
TEST_F(PanelControlPagesTest, PanelButtonShowsThreeLinesAndWritesItsBits) {
    Current(model::Vemor, kVemorPanelButtons);
    SetDevice(177, 0x20);  // the send-to/pause button disabled
    Open();
    const int first = IndexOf("Panel Button Setting");
    ASSERT_GE(first, 0);
    const auto lines = Lines();
    EXPECT_EQ(lines[first], "Panel Button Setting=");
    ASSERT_LT(first + 2, static_cast<int>(lines.size()));
    EXPECT_EQ(lines[first + 1], "Scan Button=Enable");
    EXPECT_EQ(lines[first + 2], "Send to/Pause Button=Disable");
    if (first + 3 < static_cast<int>(lines.size())) {
        EXPECT_NE(lines[first + 3].rfind("Scan Button", 0), 0u);
    }

    CDevSetPage* page = Shown(kItemPanelButton);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1069)->isChecked());
    Ctl<QRadioButton>(page, 1067)->click();
    EXPECT_EQ(Line("Scan Button"), "Disable");
    EXPECT_TRUE(TheDevSetCtrl().IsModified());

    // A double-click on a sub-line opens the panel button page.
    dialog->Tree()->setCurrentItem(nullptr);
    dialog->Host()->OnListDoubleClick(first + 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->CurrentPage(), page);

    Apply();
    EXPECT_EQ(Device(177) & 0x21, 0x21);
    Current(model::Vemor, kVemorPanelButtons);
    Open();
    EXPECT_EQ(Line("Scan Button"), "Disable");
    page = Shown(kItemPanelButton);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1067)->isChecked());
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(Line("Scan Button"), "Enable");
    EXPECT_EQ(Line("Send to/Pause Button"), "Enable");
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1068)->isChecked());
    EXPECT_EQ(DevSetImage::Data()[177] & 0x21, 0);
}

// Dulva dj: the USB power-feeding choice only from firmware "0C30" on;
// choosing it reaches the scanner and comes back in a new start; the reset
// selects "Enable power switch".
TEST_F(PanelControlPagesTest, PowerSwitchOffersUsbFeedingByFirmware) {
    Current(model::DulvaDj, "Firmware=0C20\n");
    Open();
    CDevSetPage* page = Shown(kItemPowerSW);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1068)->isHidden());
    EXPECT_EQ(Line("Power SW Control"), "Enable power switch");

    Current(model::DulvaDj, "Firmware=0C30\n");
    Open();
    page = Shown(kItemPowerSW);
    EXPECT_FALSE(Ctl<QRadioButton>(page, 1068)->isHidden());
    EXPECT_EQ(Ctl<QLabel>(page, 1200)->text().toStdString(), "(Factory default)");
    Ctl<QRadioButton>(page, 1068)->click();
    EXPECT_EQ(Line("Power SW Control"), "Enable USB power feeding");
    Apply();
    EXPECT_EQ(Device(220) & 0xC0, 0xC0);

    Current(model::DulvaDj, "Firmware=0C30\n");
    Open();
    EXPECT_EQ(Line("Power SW Control"), "Enable USB power feeding");
    page = Shown(kItemPowerSW);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1068)->isChecked());
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_FALSE(Ctl<QRadioButton>(page, 1068)->isChecked());
    EXPECT_EQ(Line("Power SW Control"), "Enable power switch");
    EXPECT_EQ(DevSetImage::Data()[220] & 0xC0, 0);
}

TEST_F(PanelControlPagesTest, PowerSwitchChoiceVisibilityByFamily) {
    struct Case {
        const char* product;
        const char* firmware;
        bool usb;
    } const cases[] = {
        {model::DranelDj, "0A20", false}, {model::DranelDj, "0A30", true}, {model::CorvinDj, "0C20", false},
        {model::Galet, "", true},        {model::Tamor, "", true},
        {model::Xantu, "0Q30", false},
    };
    for (const Case& c : cases) {
        Current(c.product, std::string("Firmware=") + c.firmware + "\n");
        FirmwareRevisionShort() = c.firmware;
        auto page = Standalone(kItemPowerSW);
        EXPECT_EQ(!Ctl<QRadioButton>(page.get(), 1068)->isHidden(), c.usb) << c.product << " " << c.firmware;
    }
}

// The Jorva family lists eight counts; a choice reaches the scanner and a
// new start reads it back.
TEST_F(PanelControlPagesTest, PickRetryListOfTheJorvaFamily) {
    Current(model::JorvaLower, "Firmware=0D10\n");
    SetDevice(197, 0x02);
    Open();
    EXPECT_EQ(Line("Number of paper feeding retries"), "2 times");
    CDevSetPage* page = Shown(kItemPickRetry);
    ASSERT_NE(page, nullptr);
    auto* list = Ctl<QComboBox>(page, 1098);
    ASSERT_EQ(list->count(), 8);
    EXPECT_EQ(list->itemText(7).toStdString(), "8 times");
    EXPECT_EQ(list->currentIndex(), 1);
    list->setCurrentIndex(4);
    EXPECT_EQ(Line("Number of paper feeding retries"), "5 times");
    Apply();
    EXPECT_EQ(Device(197) & 0x0F, 5);
    Current(model::JorvaLower, "Firmware=0D10\n");
    Open();
    EXPECT_EQ(Line("Number of paper feeding retries"), "5 times");
}

// Resets by family: Tamor three times, a Dulva dj seven, the Xantu family
// the last entry, any other model the device-default mark (count 0), which
// shows the model's default count; a reload writes the count back.
TEST_F(PanelControlPagesTest, PickRetryResetByFamilyAndReload) {
    struct Case {
        const char* product;
        int stored;     // count in the image after the reset
        int selected;   // list index after the reset
    } const cases[] = {
        {model::Tamor, 3, 2}, {model::DulvaDj, 7, 6}, {model::Xantu, 13, 11}, {model::Bexon, 0, 11},
    };
    for (const Case& c : cases) {
        Current(c.product, "Firmware=0Q30\n");
        auto page = Standalone(kItemPickRetry);
        auto* list = Ctl<QComboBox>(page.get(), 1098);
        EXPECT_EQ(list->count(), 12) << c.product;
        page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
        const RztDeviceGroup g;
        const int offset = g.IsDulvaDjGroup() ? 329 : g.IsTamorGroup() ? 270 : 197;
        EXPECT_EQ(DevSetImage::Data()[offset] & 0x0F, c.stored) << c.product;
        EXPECT_EQ(list->currentIndex(), c.selected) << c.product;
    }
    // Bexon: the reload makes the device-default mark an explicit count.
    TheDevSetCtrl().SetModified(0);
    auto page = MakeSettingPage(kItemPickRetry);
    ASSERT_TRUE(page->CreatePage());
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 1);
    EXPECT_EQ(DevSetImage::Data()[197] & 0x0F, 12);
    EXPECT_TRUE(TheDevSetCtrl().IsModified());
}

TEST_F(PanelControlPagesTest, ScreenshotPanelControlPages) {
    Current(model::Vemor, kVemorPanelButtons);
    auto page = Standalone(kItemPanelButton);
    page->resize(360, 240);
    plat::test::TakeWindowShot(page.get(), "panelapp_CDspPanelButton");
    auto power = Standalone(kItemPowerSW);
    power->resize(360, 200);
    plat::test::TakeWindowShot(power.get(), "panelapp_CDspPowerSW");
    auto retry = Standalone(kItemPickRetry);
    retry->resize(360, 160);
    plat::test::TakeWindowShot(retry.get(), "panelapp_CDspPickRetry");
}

}  // namespace
