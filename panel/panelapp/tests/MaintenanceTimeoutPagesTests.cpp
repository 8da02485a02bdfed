// The maintenance-cycle page and the two manual-feed time-out pages in the
// main dialog against the simulated scanner: choices written to the
// scanner's setting bytes, read back by a new start of the panel, the
// defaults, and the list lengths each model and firmware allows.
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/tests/SettingPageTestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace {

class TimeoutPagesTest : public SettingPageTest {
protected:
    static std::vector<std::string> Entries(QComboBox* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
        return out;
    }
    static void Choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
};

TEST_F(TimeoutPagesTest, MaintenanceCycleReachesTheScannerAndComesBack) {
    Current(model::Vemor);
    SetDevice(360, 0x00);
    Open();
    CDevSetPage* page = Page(kItemMaintenanceTerm);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);  // opening the page writes nothing
    auto* combo = Ctl<QComboBox>(page, 1274);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_FALSE(combo->isEnabled());
    ASSERT_EQ(combo->count(), 12);
    EXPECT_EQ(combo->itemText(0).toStdString(), "1 month");
    EXPECT_EQ(combo->itemText(11).toStdString(), "12 months");
    EXPECT_EQ(combo->currentText().toStdString(), "12 months");  // a stored 0 reads as 12
    EXPECT_TRUE(Ctl<QSpinBox>(page, 1264)->isHidden());
    EXPECT_EQ(Line("Maintenance and Inspection Cycle"), "Disable");

    Ctl<QRadioButton>(page, 1067)->click();
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(Line("Maintenance and Inspection Cycle"), "Enable");
    Choose(combo, 2);  // "3 months": the line keeps showing only the switch
    EXPECT_EQ(TheDevSetCtrl().GetMaintenanceTerm(), 3);
    EXPECT_EQ(Line("Maintenance and Inspection Cycle"), "Enable");
    Apply();
    EXPECT_EQ(Device(360), 0x83);

    Current(model::Vemor);
    Open();
    page = Page(kItemMaintenanceTerm);
    combo = Ctl<QComboBox>(page, 1274);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1067)->isChecked());
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(combo->currentText().toStdString(), "3 months");
    // The hidden up-down stops at its limits; its buddy writes what it shows.
    auto* updown = Ctl<QSpinBox>(page, 1264);
    updown->setValue(1);
    updown->stepDown();
    EXPECT_EQ(TheDevSetCtrl().GetMaintenanceTerm(), 1);
    updown->setValue(40);
    EXPECT_EQ(TheDevSetCtrl().GetMaintenanceTerm(), 12);

    // Default: the reminder off, 12 months stored and shown.
    Choose(combo, 4);
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(TheDevSetCtrl().GetMaintenanceTermEnabled(), 0);
    EXPECT_EQ(DevSetImage::Data()[360] & 0x3F, 12);
    EXPECT_EQ(combo->currentText().toStdString(), "12 months");
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_EQ(Line("Maintenance and Inspection Cycle"), "Disable");

    // A stored cycle above 12 months has no item: the field stays empty.
    DevSetImage::Data()[360] = 0x80 | 20;
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 1);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText().toStdString(), "");
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(Line("Maintenance and Inspection Cycle"), "Enable");
}

// Showing the maintenance page positions its hidden up-down at the stored
// cycle, and the buddy's change writes it: a stored 0 becomes 12 months and
// the image is modified, which building the tree alone never does.
TEST_F(TimeoutPagesTest, ShowingTheMaintenancePageWritesTheShownCycle) {
    Current(model::Vemor);
    SetDevice(360, 0x80);  // on, cycle 0 (read as 12)
    Open();
    CDevSetPage* page = Page(kItemMaintenanceTerm);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    dialog->ShowItem(449);
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->isVisibleTo(dialog.get()));
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 1);
    EXPECT_EQ(DevSetImage::Data()[360], 0x8C);
    EXPECT_TRUE(dialog->ApplyButton()->isEnabled());
    Apply();
    EXPECT_EQ(Device(360), 0x8C);

    Current(model::Vemor);
    Open();
    page = Page(kItemMaintenanceTerm);
    EXPECT_EQ(Ctl<QComboBox>(page, 1274)->currentText().toStdString(), "12 months");
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1067)->isChecked());

    // A cycle above 12 months, which the up-down cannot hold, stays.
    Current(model::Vemor);
    SetDevice(360, 0x80 | 20);
    DevSetImageLength = 0;  // a new start of the panel reads the device again
    Open();
    dialog->ShowItem(449);
    QCoreApplication::processEvents();
    EXPECT_EQ(DevSetImage::Data()[360], 0x80 | 20);
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
}

// The time-out list of each model: the first and last entries, or how many
// entries the options file allows.
TEST_F(TimeoutPagesTest, ManualTimeoutListFollowsModelFirmwareAndOptions) {
    struct Case {
        const char* product;
        const char* extra;
        const char* listMax;  // the options file's key, or null
        int entries;
        const char* last;
    } const cases[] = {
        {model::Xantu, "Firmware=0H00\n", nullptr, 12, "110 seconds"},
        {model::Xantu, "Firmware=0H01\n", nullptr, 26, "1999 seconds"},
        {model::Xantu, "Firmware=0J01\n", nullptr, 26, "1999 seconds"},
        {model::Xantu, "Firmware=0J02\n", nullptr, 26, "1999 seconds"},
        {model::Xantu, "Revision=1000\nFirmware=0J02\n", nullptr, 4, "30 seconds"},
        {model::Xantu, "Revision=1000\nFirmware=0J01\n", nullptr, 26, "1999 seconds"},
        {model::Rasko, "Revision=1000\n", nullptr, 4, "30 seconds"},
        {model::Rasko, "", nullptr, 26, "1999 seconds"},
        {model::VemorA, "", nullptr, 4, "30 seconds"},
        {model::Vemor, "", nullptr, 26, "1999 seconds"},
        {model::Xantu, "Firmware=0H00\n", "6", 6, "50 seconds"},
        {model::Vemor, "", "6", 6, "50 seconds"},
        // Beyond the table or below one entry the list stops at the table's ends.
        {model::Vemor, "", "40", 26, "1999 seconds"},
        {model::Vemor, "", "0", 1, "5 seconds"},
    };
    for (const Case& c : cases) {
        Current(c.product, c.extra);
        if (c.listMax) Option("ENV", "DEVSET_MANUAL_TIMEOUT_LISTMAX", c.listMax);
        Open();
        CDevSetPage* page = Page(kItemManualTimeout);
        ASSERT_NE(page, nullptr) << c.product << " " << c.extra;
        const auto entries = Entries(Ctl<QComboBox>(page, 1098));
        ASSERT_EQ(static_cast<int>(entries.size()), c.entries) << c.product << " " << c.extra;
        EXPECT_EQ(entries.front(), "5 seconds");
        EXPECT_EQ(entries.back(), c.last) << c.product << " " << c.extra;
        if (c.listMax) Option("ENV", "DEVSET_MANUAL_TIMEOUT_LISTMAX", nullptr);
    }
}

TEST_F(TimeoutPagesTest, ManualTimeoutReachesTheScannerAndComesBack) {
    Current(model::Xantu, "Firmware=0J01\n");
    SetDevice(207, 0x00);
    Open();
    CDevSetPage* page = Page(kItemManualTimeout);
    ASSERT_NE(page, nullptr);
    auto* list = Ctl<QComboBox>(page, 1098);
    EXPECT_EQ(Ctl<QLabel>(page, 1083)->text().toStdString(), "Timeout for manual feeding");
    EXPECT_EQ(list->currentIndex(), 1);  // a stored 0 is the second time
    EXPECT_EQ(Line("Timeout for manual feeding"), "10 seconds");
    Choose(list, 25);
    EXPECT_EQ(Line("Timeout for manual feeding"), "1999 seconds");
    Apply();
    EXPECT_EQ(Device(207) & 0x1F, 26);

    Current(model::Xantu, "Firmware=0J01\n");
    Open();
    page = Page(kItemManualTimeout);
    list = Ctl<QComboBox>(page, 1098);
    EXPECT_EQ(list->currentIndex(), 25);
    EXPECT_EQ(Line("Timeout for manual feeding"), "1999 seconds");
    Choose(list, 13);
    EXPECT_EQ(Line("Timeout for manual feeding"), "180 seconds");
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);  // default: the second time
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(DevSetImage::Data()[207] & 0x1F, 2);
    EXPECT_EQ(Line("Timeout for manual feeding"), "10 seconds");
    Apply();
    EXPECT_EQ(Device(207) & 0x1F, 2);
}

TEST_F(TimeoutPagesTest, SwitchableTimeoutReachesTheScannerAndComesBack) {
    Current(model::DulvaZ);
    SetDevice(344, 0x00);
    Open();
    CDevSetPage* page = Page(kItemManualTimeoutTovren);
    ASSERT_NE(page, nullptr);
    auto* list = Ctl<QComboBox>(page, 1098);
    EXPECT_EQ(list->count(), 12);  // positions 1 to 12 of the constructed 13
    EXPECT_EQ(list->itemText(11).toStdString(), "110 seconds");
    EXPECT_EQ(Ctl<QLabel>(page, 1083)->text().toStdString(), "Paper-out detection time");
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(Line("Manual-feed timeout"), "Disable");

    // "Enable" with no time selected takes the second entry.
    Ctl<QRadioButton>(page, 1067)->click();
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(Line("Manual-feed timeout"), "10 seconds");
    EXPECT_EQ(DevSetImage::Data()[344] & 0x0F, 2);
    Choose(list, 5);
    EXPECT_EQ(Line("Manual-feed timeout"), "50 seconds");
    Apply();
    EXPECT_EQ(Device(344) & 0x0F, 6);

    Current(model::DulvaZ);
    Open();
    page = Page(kItemManualTimeoutTovren);
    list = Ctl<QComboBox>(page, 1098);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1067)->isChecked());
    EXPECT_EQ(list->currentIndex(), 5);
    EXPECT_EQ(Line("Manual-feed timeout"), "50 seconds");
    Ctl<QRadioButton>(page, 1066)->click();
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(Line("Manual-feed timeout"), "Disable");
    Ctl<QRadioButton>(page, 1067)->click();  // the shown time comes back
    EXPECT_EQ(Line("Manual-feed timeout"), "50 seconds");
    page->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_EQ(Line("Manual-feed timeout"), "Disable");
    Apply();
    EXPECT_EQ(Device(344) & 0x0F, 0);
}

// The Jorva family lists 26 times, four behind the KQV pass-through; its
// reload notice reads the image whatever its wParam.
TEST_F(TimeoutPagesTest, JorvaFamilyTimeoutListAndAlternateReload) {
    Current(model::JorvaA);
    Open();
    CDevSetPage* page = Page(kItemManualTimeoutTovren);
    ASSERT_NE(page, nullptr);
    auto* list = Ctl<QComboBox>(page, 1098);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(3).toStdString(), "30 seconds");

    Current(model::JorvaLower);
    SetDevice(207, 0x00);
    Open();
    page = Page(kItemManualTimeoutTovren);
    ASSERT_NE(page, nullptr);
    list = Ctl<QComboBox>(page, 1098);
    ASSERT_EQ(list->count(), 26);
    EXPECT_EQ(list->itemText(25).toStdString(), "1999 seconds");
    Ctl<QRadioButton>(page, 1067)->click();
    Choose(list, 25);
    EXPECT_EQ(Line("Manual-feed timeout"), "1999 seconds");
    Apply();
    EXPECT_EQ(Device(207) & 0x1F, 26);

    Current(model::JorvaLower);
    Open();
    page = Page(kItemManualTimeoutTovren);
    list = Ctl<QComboBox>(page, 1098);
    EXPECT_EQ(list->currentIndex(), 25);
    DevSetImage::Data()[207] = 3;
    page->OnDevSetMessage(WM_DEVSET_RELOAD_ALT, 0);
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_EQ(Line("Manual-feed timeout"), "20 seconds");
    DevSetImage::Data()[207] = 0;
    page->OnDevSetMessage(WM_DEVSET_RELOAD_ALT, 1);
    EXPECT_TRUE(Ctl<QRadioButton>(page, 1066)->isChecked());
    EXPECT_FALSE(list->isEnabled());
    // A stored position past the list selects nothing and reads no time
    // past the table.
    DevSetImage::Data()[207] = 31;
    page->OnDevSetMessage(WM_DEVSET_RELOAD_ALT, 1);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(Line("Manual-feed timeout"), "");
}

}  // namespace
