// The page-edge filler, dark-background, multifeed, dropout-colour and
// imprinter counter pages, driven offscreen in the main dialog down to the
// simulated scanner, and read back by a new start of the panel.
#include "panel/panelapp/DevSet2Host.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/ItemPages.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/XqpDialog.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/config/Ini.h"
#include "platform/testsupport/WindowShot.h"
#include "simscanner/SimScanner.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class ItemPagesTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        std::memset(DevSetImage::Data(), 0, kDevSetImageSize);
        DevSetImageLength = 0;
        TheDevSetCtrl().ModFlag().m_observers.clear();
        TheDevSetCtrl().SetModified(0);
        TheDevSetCtrl().m_bySessionFlags = 0;
    }
    void TearDown() override {
        dialog.reset();
        frame.reset();
        TheDevSetCtrl().ModFlag().m_observers.clear();
        PanelTest::TearDown();
    }
    void Current(const char* product, const std::string& extra = "") {
        dialog.reset();
        frame.reset();
        rztwc_Close(0);
        Devices({product}, extra);
        frame = std::make_unique<CMainFrame>(false, false);
        ASSERT_EQ(frame->SelectFirstOpenable(), 1) << product;
    }
    void Open() {
        dialog = std::make_unique<CXqpDialog>(nullptr, true);
        ASSERT_TRUE(dialog->OnInitDialog());
        QCoreApplication::processEvents();
    }
    // The value column of the line named `name` ("?" when there is none).
    std::string Line(const std::string& name) const {
        QTreeWidget* list = dialog->Host()->List();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0).toStdString() == name)
                return list->topLevelItem(i)->text(1).toStdString();
        return "?";
    }
    template <class T>
    T* PageOf(int item) const {
        return dynamic_cast<T*>(dialog->SettingPage(item));
    }
    // The scanner's setting memory equals the written image.
    void ExpectScannerHoldsTheImage() {
        uint8_t device[kDevSetImageSize];
        ASSERT_EQ(SimScannerGetMemory(0, 0, 0, device, sizeof device), 0);
        for (int i = 64; i < kDevSetImageSize; ++i) EXPECT_EQ(device[i], DevSetImage::Data()[i]) << "byte " << i;
    }
    void Option(const char* product, const char* key, const char* value) {
        plat::WritePrivateProfileStringA(product, key, value, (programFolder + "/panelapp.ini").c_str());
    }

    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CXqpDialog> dialog;
};

TEST_F(ItemPagesTest, PageEdgeFillerMarginsReachTheScannerAndComeBack) {
    Current(model::Trivo, "VendorPage=32=64\n");
    Open();
    auto* adf = PageOf<CDspDelFrame>(kItemDelFrameADF);
    auto* fb = PageOf<CDspDelFrame>(kItemDelFrameFB);
    ASSERT_NE(adf, nullptr);
    ASSERT_NE(fb, nullptr);
    ASSERT_NE(adf->m_pHost, nullptr);
    EXPECT_EQ(adf->ShownPicture(), CDspDelFrame::kBase);
    adf->UpDown(CDspDelFrame::kTop)->setValue(12);
    EXPECT_EQ(adf->ShownPicture(), CDspDelFrame::kTopMarked);
    for (int i = 0; i < 5; ++i) adf->UpDown(CDspDelFrame::kBottom)->stepDown();
    EXPECT_EQ(adf->ShownPicture(), CDspDelFrame::kBottomMarked);
    adf->UpDown(CDspDelFrame::kLeft)->setValue(3);
    adf->UpDown(CDspDelFrame::kRight)->setValue(15);
    TheDevSetCtrl().SetModified(0);
    adf->UpDown(CDspDelFrame::kRight)->stepUp();  // at its limit: nothing written
    EXPECT_EQ(TheDevSetCtrl().IsModified(), 0);
    EXPECT_EQ(Line("Page Edge Filler (ADF)"), "T:12  B:-5  R:15  L:3 mm");
    for (int i = 0; i < 9; ++i) fb->UpDown(CDspDelFrame::kBottom)->stepDown();  // the FB cannot go below 0
    EXPECT_EQ(fb->UpDown(CDspDelFrame::kBottom)->value(), 0);
    fb->UpDown(CDspDelFrame::kBottom)->setValue(9);
    EXPECT_EQ(Line("Page Edge Filler (FB)"), "T:0  B:9  R:0  L:0 mm");
    dialog->OnOK();
    ExpectScannerHoldsTheImage();

    Current(model::Trivo, "VendorPage=32=64\n");
    Open();
    adf = PageOf<CDspDelFrame>(kItemDelFrameADF);
    EXPECT_EQ(adf->UpDown(CDspDelFrame::kBottom)->value(), -5);
    EXPECT_EQ(adf->UpDown(CDspDelFrame::kTop)->value(), 12);
    EXPECT_EQ(Line("Page Edge Filler (ADF)"), "T:12  B:-5  R:15  L:3 mm");
    EXPECT_EQ(Line("Page Edge Filler (FB)"), "T:0  B:9  R:0  L:0 mm");
    // Default: all four 0, the plain outline.
    adf->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(Line("Page Edge Filler (ADF)"), "T:0  B:0  R:0  L:0 mm");
    EXPECT_EQ(adf->ShownPicture(), CDspDelFrame::kBase);
}

TEST_F(ItemPagesTest, MultifeedAndDropoutChoicesReachTheScanner) {
    Current(model::Trivo);
    Open();
    auto* feed = PageOf<CDspDoubleFeed>(kItemDoubleFeed);
    auto* dropout = PageOf<CDspDropoutColor>(kItemDropoutColor);
    ASSERT_NE(feed, nullptr);
    ASSERT_NE(dropout, nullptr);
    feed->Radio(3)->click();
    feed->Length()->setValue(10);
    feed->Length()->stepUp();
    EXPECT_EQ(feed->Length()->value(), 15);
    EXPECT_EQ(TheDevSetCtrl().GetDoubleFeedMode(), 1);
    EXPECT_EQ(Line("Multifeed"), "Check Overlapping and Length 15mm (0.6inch)");
    EXPECT_EQ(dropout->Radio(3)->text().toStdString(), TheDevSetCtrl().GetDropoutColorKind() ? "None" : "White");
    dropout->Radio(0)->click();
    EXPECT_EQ(Line("Dropout color"), "Red");
    dialog->OnOK();
    ExpectScannerHoldsTheImage();

    Current(model::Trivo);
    Open();
    feed = PageOf<CDspDoubleFeed>(kItemDoubleFeed);
    EXPECT_TRUE(feed->Radio(3)->isChecked());
    EXPECT_EQ(feed->Length()->value(), 15);
    EXPECT_TRUE(PageOf<CDspDropoutColor>(kItemDropoutColor)->Radio(0)->isChecked());
    EXPECT_EQ(Line("Dropout color"), "Red");
    // The method "None" is followed by one blank; the Default button follows the family.
    feed->Radio(0)->click();
    EXPECT_EQ(Line("Multifeed"), "None ");
    feed->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(Line("Multifeed"), "Check Overlapping(Ultrasonic) ");
    EXPECT_EQ(feed->Length()->value(), 10);

    Current(model::DulvaZ);
    Open();
    PageOf<CDspDoubleFeed>(kItemDoubleFeed)->OnDevSetMessage(WM_DEVSET_RELOAD, 0);
    EXPECT_EQ(Line("Multifeed"), "None ");
}

TEST_F(ItemPagesTest, ImprinterCounterPagesCapAndWriteTheCounter) {
    Current(model::Trivo, "VendorPage=92=32\n");
    Open();
    TheDevSetCtrl().SetEndorserOnOff(1);
    dialog->OnApply();
    Current(model::Trivo, "VendorPage=92=32\n");
    Open();
    auto* digit = PageOf<CDspEndorserCounter>(kItemEndorserDigit);
    auto* initial = PageOf<CDspEndorserCounter>(kItemEndorserInitial);
    auto* empty = PageOf<CDspEndorserCounter>(kItemEndorserEmptyReset);
    ASSERT_NE(digit, nullptr);
    ASSERT_NE(initial, nullptr);
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(initial->m_pHost, nullptr);
    EXPECT_EQ(empty->Digits()->count(), 2);
    EXPECT_EQ(empty->ResetButton()->text().toStdString(), "Res&et");

    initial->Digits()->setCurrentIndex(1);
    emit initial->Digits()->activated(1);  // 5 digits
    const struct {
        const char* typed;
        const char* shown;
        int stored;
    } cases[] = {
        {"123456", "99999", 99999}, {"-4", "0", 0}, {"x12", "x12", 0}, {"12ab", "12ab", 12}, {"4321", "4321", 4321},
    };
    for (const auto& c : cases) {
        initial->Counter()->setText(c.typed);
        EXPECT_EQ(initial->Counter()->text().toStdString(), c.shown) << c.typed;
        EXPECT_EQ(TheDevSetCtrl().GetEndorserInitialCounter(), c.stored) << c.typed;
    }
    EXPECT_EQ(Line(" -Inital value of the counter"), "4321");
    emit empty->EmptyReset()->activated(1);
    EXPECT_EQ(Line(" -Reset the counter when ADF Empty"), "No");
    initial->ResetButton()->click();
    EXPECT_FALSE(initial->ResetButton()->isEnabled());
    EXPECT_EQ(TheDevSetCtrl().IsEndorserCounterEdited(), 1);
    dialog->OnOK();
    ExpectScannerHoldsTheImage();

    Current(model::Trivo, "VendorPage=92=32\n");
    Open();
    initial = PageOf<CDspEndorserCounter>(kItemEndorserInitial);
    EXPECT_EQ(initial->Counter()->text().toStdString(), "4321");
    EXPECT_EQ(initial->Digits()->currentIndex(), 1);
    EXPECT_EQ(initial->EmptyReset()->currentIndex(), 1);
    // 8 digits cap at the largest 24-bit value; a ten-digit text is read from its first nine.
    emit initial->Digits()->activated(0);
    initial->Counter()->setText("1000000000");
    EXPECT_EQ(initial->Counter()->text().toStdString(), "16777215");
}

// A partner page standing in for the tab-cropping pages.
class FakePartner : public IRelatedPage {
public:
    void SetRelatedPage(IRelatedPage* other) override { partner = other; }
    int ForceOff() override {
        ++forcedOff;
        return 0;
    }
    IRelatedPage* partner = nullptr;
    int forcedOff = 0;
};

TEST_F(ItemPagesTest, DarkBackgroundLevelAndTheRelatedPage) {
    Current(model::Trivo);
    Option(model::Trivo, "DEVSET_DENSE_BACKGROUND", "1");
    Open();
    auto* dense = PageOf<CDspDenseBackground>(kItemDenseBackground);
    ASSERT_NE(dense, nullptr);
    dense->CreatePage();
    FakePartner partner;
    dense->SetRelatedPage(&partner);
    dense->OnDevSetMessage(WM_DEVSET_RELOAD, 0);  // off, level 3
    EXPECT_FALSE(dense->LevelControlsShown());
    EXPECT_EQ(dense->Slider()->value(), 3);
    dense->Radio(1)->click();
    EXPECT_TRUE(dense->LevelControlsShown());
    EXPECT_EQ(partner.forcedOff, 1);
    EXPECT_EQ(TheDevSetCtrl().GetDenseBackgroundLevel(), 3);
    dense->Slider()->setValue(5);
    EXPECT_EQ(dense->LevelText()->text().toStdString(), "5");
    EXPECT_EQ(TheDevSetCtrl().GetDenseBackgroundLevel(), 5);
    EXPECT_EQ(TheDevSetCtrl().GetDenseBackgroundEnabled(), 1);
    dense->Radio(0)->click();
    EXPECT_EQ(TheDevSetCtrl().GetDenseBackgroundEnabled(), 0);
    EXPECT_EQ(partner.forcedOff, 1);  // switching off leaves the partner
    dense->Radio(1)->click();
    EXPECT_EQ(TheDevSetCtrl().GetDenseBackgroundLevel(), 5);  // the level the slider shows
    dense->ForceOff();
    EXPECT_TRUE(dense->Radio(0)->isChecked());
    EXPECT_EQ(TheDevSetCtrl().GetDenseBackgroundLevel(), 5);
    dense->Radio(1)->click();
    dialog->OnOK();
    ExpectScannerHoldsTheImage();

    Current(model::Trivo);
    Open();
    dense = PageOf<CDspDenseBackground>(kItemDenseBackground);
    dense->CreatePage();
    EXPECT_TRUE(dense->Radio(1)->isChecked());
    EXPECT_EQ(dense->Slider()->value(), 5);
}

// In the main dialog the dark-background page and the model's tab-crop page
// exclude each other: choosing one switches the other off, and the scanner
// keeps what was chosen last.
TEST_F(ItemPagesTest, DarkBackgroundAndTheTabCropPageSwitchEachOtherOff) {
    Current(model::Rasko);
    Option(model::Rasko, "DEVSET_DENSE_BACKGROUND", "1");
    Option(model::Rasko, "DEVSET_TABCROP_VRS", "1");
    Open();
    auto* dense = PageOf<CDspDenseBackground>(kItemDenseBackground);
    CDevSetPage* tab = dialog->SettingPage(kItemTabCropVRS);
    ASSERT_NE(dense, nullptr);
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(dense->m_pRelatedPage, nullptr);  // linked when the dialog was built
    dense->CreatePage();
    tab->CreatePage();
    auto* withTab = tab->findChild<QRadioButton*>("1066");
    auto* withoutTab = tab->findChild<QRadioButton*>("1067");
    ASSERT_NE(withTab, nullptr);
    ASSERT_NE(withoutTab, nullptr);

    withTab->click();
    EXPECT_EQ(TheDevSetCtrl().GetTabCropPosition(), 1);
    dense->Radio(1)->click();  // the dark background on: the tab crop goes off
    EXPECT_EQ(TheDevSetCtrl().GetDenseBackgroundEnabled(), 1);
    EXPECT_EQ(TheDevSetCtrl().GetTabCropPosition(), 0);
    EXPECT_TRUE(withoutTab->isChecked());
    withTab->click();  // and back: the dark background goes off
    EXPECT_EQ(TheDevSetCtrl().GetTabCropPosition(), 1);
    EXPECT_EQ(TheDevSetCtrl().GetDenseBackgroundEnabled(), 0);
    EXPECT_TRUE(dense->Radio(0)->isChecked());
    dialog->OnOK();
    ExpectScannerHoldsTheImage();

    Current(model::Rasko);
    Open();
    dense = PageOf<CDspDenseBackground>(kItemDenseBackground);
    tab = dialog->SettingPage(kItemTabCropVRS);
    dense->CreatePage();
    tab->CreatePage();
    EXPECT_TRUE(tab->findChild<QRadioButton*>("1066")->isChecked());
    EXPECT_TRUE(dense->Radio(0)->isChecked());
}

TEST_F(ItemPagesTest, ScreenshotsOfTheItemPages) {
    Current(model::Trivo, "VendorPage=32=64 92=32\n");
    Option(model::Trivo, "DEVSET_DENSE_BACKGROUND", "1");
    Open();
    dialog->resize(760, 480);
    dialog->show();
    const struct {
        int number;
        const char* name;
    } shots[] = {{403, "panelapp_page_edge_filler"}, {401, "panelapp_multifeed"}, {406, "panelapp_dropout_color"},
                 {442, "panelapp_dark_background"}};
    for (const auto& s : shots) {
        dialog->ShowItem(s.number);
        plat::test::TakeWindowShot(dialog.get(), s.name);
    }
    dialog->hide();
}

}  // namespace
