// The main dialog's layout and page switching, and the mini driver's device
// as the panel finds it through the pass-through layer.
#include "panel/panelapp/DeviceSettingPage.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/tests/SettingPageTestSupport.h"

#include "platform/testsupport/WindowShot.h"
#include "simscanner/FirmwareDevice.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class MainDialogLayout : public DevSetDialogTest {
protected:
    // The mini driver's device alone: the system layer finds no scanner, so
    // the access library falls back to the pass-through beside it, which
    // reaches the device through the still-image service's mini driver.
    void MiniDriverDevice() {
        dialog.reset();
        frame.reset();
        rztwc_Close(0);
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"),
                                          "[Devices]\nCount=0\n[FirmwareDevices]\nListed=1\n"));
        ASSERT_EQ(SimScannerFirmControl("\\\\.\\Usbscan0", "reset"), 0);
        frame = std::make_unique<CMainFrame>(false, false);
        ASSERT_EQ(frame->SelectFirstOpenable(), 1);
    }
    // Every widget shown on `page` lies inside the page.
    static std::string CutOff(QWidget* page) {
        std::string cut;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(page)) continue;
            const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
            if (!page->rect().contains(r)) cut += w->objectName().toStdString() + " ";
        }
        return cut;
    }
};

// A page that counts its activations.
class CountingPage : public CPanelPage {
public:
    CountingPage() : CPanelPage(999, "Counting") {}
    bool OnSetActive() override {
        ++setActive;
        return true;
    }
    bool OnKillActive() override {
        ++killActive;
        return false;  // refusing changes nothing: the switch goes on
    }
    int setActive = 0, killActive = 0;
};

TEST_F(MainDialogLayout, TheMiniDriversDeviceIsTheZimraModel) {
    MiniDriverDevice();
    EXPECT_STREQ(frame->FoundRecord(frame->CurrentIndex()).productName, model::Zimra);
    Open();
    // Device Info and Device Setting, no Device Setting 2; the start page is
    // the Device Setting page, read from the device.
    std::vector<std::string> labels;
    for (int i = 0; i < dialog->Tree()->topLevelItemCount(); ++i)
        labels.push_back(dialog->Tree()->topLevelItem(i)->text(0).toStdString());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Device Info"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Device Setting"), labels.end());
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "Device Setting 2"), labels.end());
    EXPECT_EQ(dialog->CurrentPage(), dialog->DeviceSettingPage());
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    auto* page = dynamic_cast<CPelandraInfo*>(dialog->DeviceSettingPage());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->Edit(CPelandraInfo::kAdf)->text().isEmpty());
}

// At the least size the Device Setting page shows every row, the power
// saving among them; a larger window widens the tree and keeps the page
// area's width.
TEST_F(MainDialogLayout, TheLeastSizeHoldsTheDeviceSettingPageAndTheTreeTakesTheRest) {
    MiniDriverDevice();
    Open();
    dialog->show();
    dialog->resize(10, 10);
    QCoreApplication::processEvents();
    const QSize least = dialog->minimumSize();
    EXPECT_EQ(dialog->size(), least);
    EXPECT_EQ(least, dialog->Shadow().ReadLayout());
    QWidget* page = dialog->DeviceSettingPage();
    ASSERT_EQ(dialog->CurrentPage(), page);
    QWidget* saving = page->findChild<QWidget*>("1051");
    ASSERT_NE(saving, nullptr);
    EXPECT_TRUE(saving->isVisible());
    EXPECT_EQ(CutOff(page), "");
    EXPECT_TRUE(dialog->PageArea()->geometry().contains(page->geometry().translated(dialog->PageArea()->pos())));
    plat::test::TakeWindowShot(dialog.get(), "panelapp_device_setting_least_size");

    const QRect tree = dialog->Tree()->geometry(), area = dialog->PageArea()->geometry();
    dialog->resize(least.width() + 150, least.height() + 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->PageArea()->width(), area.width());
    EXPECT_EQ(dialog->PageArea()->x(), area.x() + 150);
    EXPECT_EQ(dialog->PageArea()->height(), area.height() + 40);
    EXPECT_EQ(dialog->Tree()->geometry(), tree.adjusted(0, 0, 150, 40));
    EXPECT_EQ(dialog->ApplyButton()->geometry(), dialog->Shadow().ApplyRect(least).translated(150, 40));
    EXPECT_EQ(dialog->ApplyButton()->geometry().right(), area.right() + 150);
    dialog->hide();
}

// A label longer than the tree can be scrolled to; it is not cut.
TEST_F(MainDialogLayout, LongTreeLabelsAreScrolledToNotCut) {
    Current(model::Tamor);
    Open();
    dialog->show();
    dialog->resize(dialog->minimumSize());
    QCoreApplication::processEvents();
    QTreeWidget* tree = dialog->Tree();
    int widest = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        (*it)->setExpanded(true);
        widest = std::max(widest, tree->fontMetrics().horizontalAdvance((*it)->text(0)));
    }
    QCoreApplication::processEvents();
    ASSERT_GT(widest, tree->viewport()->width());  // the model has labels wider than the tree
    EXPECT_GE(tree->columnWidth(0), widest);
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
    dialog->hide();
    // Closing the dialog shows no other page on the way: the settings stay
    // unchanged.
    dialog.reset();
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
}

// With nothing selected, focusing the tree selects nothing; a page switch
// tells the page left and the page shown.
TEST_F(MainDialogLayout, FocusSelectsNothingAndPagesHearTheSwitch) {
    Current(model::Trivo);
    dialog = std::make_unique<CXqpDialog>(nullptr, true);
    // The pages go with the dialog's page area.
    auto& first = *new CountingPage;
    auto& second = *new CountingPage;
    HTREEITEM a = dialog->AddTreeItem(&first, nullptr);
    HTREEITEM b = dialog->AddTreeItem(&second, nullptr);
    dialog->show();
    dialog->ShowItem(0);  // selects nothing, focuses the tree
    QApplication::setActiveWindow(dialog.get());
    dialog->Tree()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->Tree()->currentItem(), nullptr);
    EXPECT_EQ(dialog->CurrentPage(), nullptr);
    EXPECT_EQ(first.setActive, 0);
    dialog->Tree()->setCurrentItem(a);
    EXPECT_EQ(first.setActive, 1);
    dialog->Tree()->setCurrentItem(b);
    EXPECT_EQ(first.killActive, 1);
    EXPECT_EQ(second.setActive, 1);
    EXPECT_EQ(dialog->CurrentPage(), &second);
    dialog->hide();
}

}  // namespace
