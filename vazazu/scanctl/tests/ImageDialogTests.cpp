// The advanced image dialog: the image modes it offers and the tabs each
// mode shows, refused and applied mode changes (with the stored side
// records), OK, Cancel, Default and F1; and the whole path from the main
// dialog's "Ad&vance..." through scanctl's DS_Entry with the real support
// library and the simulated scanner.
#include "ImagePageFixture.h"
#include "ScanctlSession.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/dialogs/ImageDensityDlg.h"
#include "vazazu/scanctl/dialogs/ImageDlg.h"
#include "vazazu/scanctl/dialogs/ImageOpt1Dlg.h"
#include "vazazu/scanctl/dialogs/ImageProcDlg.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "source/core/CustomVocabulary.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/HtmlHelp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTimer>

#include <functional>

using scanctltest::ImagePageTest;

namespace {

class ImageDialog : public ImagePageTest {
protected:
    void SetUp() override {
        ImagePageTest::SetUp();
        // The real support library with the simulated scanner answers the
        // pixel types; the model's record is then shaped by each test.
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        ScannerInfo = {0, 0, 0, 1};
        SelectedModelId = 0;
        SelectedDevice[0] = {};
        SelectedDevice[0].modelId = 0;
        SelectedDevice[1] = {};
        SelectedDevice[1].modelId = 0xFFFF;
        ASSERT_EQ(BindSupportDll(), 1);
        ASSERT_EQ(OpenScannerDevice(), 0);
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        CurrentModelRecord.GraySupport = 1;
        CurrentModelRecord.ImageFlags = 0x1FF;
        CurrentModelRecord.SeeCapable = 1;  // the Image Filter page
        CurrentModelRecord.DropoutFlags = 0x4000;
        WorkingParam.ImageComposition = 0;
        WorkingParamEx.GammaCorrection = 2.2;
        CapLimitFlag = 0;
    }
    void TearDown() override {
        if (DeviceHandle) supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        UnbindSupportDll();
        ImagePageTest::TearDown();
    }
    // Runs the dialog; `drive` acts on it once it is up.
    int Run(CImageDlg& dialog, const std::function<void(QDialog&)>& drive) { return dlgtest::RunDialog(dialog, drive); }
    static QComboBox* Mode(QDialog& d) { return d.findChild<QComboBox*>(QString("ctl%1").arg(kCtlImageDlgMode)); }
    static QTabBar* Tabs(QDialog& d) { return d.findChild<QTabBar*>(QString("ctl%1").arg(kCtlImageDlgTabs)); }
    static std::vector<int> TabPages(QDialog& d) {
        std::vector<int> out;
        for (int i = 0; i < Tabs(d)->count(); ++i) out.push_back(Tabs(d)->tabData(i).toInt());
        return out;
    }
    static void Press(QDialog& d, int id) { d.findChild<QPushButton*>(QString("ctl%1").arg(id))->click(); }
};

TEST_F(ImageDialog, ModesAndTheirTabs) {
    CImageDlg dialog(nullptr, 1);
    std::vector<unsigned> modes;
    std::vector<std::vector<int>> tabs;
    std::string title, label;
    const int result = Run(dialog, [&](QDialog& d) {
        modes = Items(Mode(d));
        title = d.windowTitle().toStdString();
        label = dialog.BinaryLabel();
        tabs.push_back(TabPages(d));
        plat::test::TakeWindowShot(&d, "scanctl_advanced_image_bw");
        for (unsigned m : {2u, 5u, 3u}) {
            Choose(Mode(d), m);
            tabs.push_back(TabPages(d));
            if (m == 5) {
                plat::test::TakeWindowShot(&d, "scanctl_advanced_image_color");
                Tabs(d)->setCurrentIndex(1);
                plat::test::TakeWindowShot(&d, "scanctl_advanced_image_quality");
            }
        }
        Press(d, plat::IDCANCEL);
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_EQ(modes, (std::vector<unsigned>{0, 1, 2, 8, 3, 4, 5, 6, 7}));
    EXPECT_EQ(title, "Advance (Front)");
    EXPECT_EQ(label, " - Static Threshold");
    ASSERT_EQ(tabs.size(), 4u);
    EXPECT_EQ(tabs[0], (std::vector<int>{kPageGray, kPageFilter}));
    EXPECT_EQ(tabs[1], (std::vector<int>{kPageGray}));  // no tone tables: no Color page for grey
    EXPECT_EQ(tabs[2], (std::vector<int>{kPageColor, kPageQuality}));
    EXPECT_EQ(tabs[3], (std::vector<int>{kPageGray, kPageFilter}));
}

TEST_F(ImageDialog, ThresholdTabAndTheReducedPage) {
    CurrentModelRecord.OptionBoard = 1;  // the first filter word: the threshold tab
    WorkingParam.AutoBin = 1;            // TVQ mode, not simplified
    WorkingParamEx.AutoMode = 0;
    CurrentModelRecord.ImageProcessingMode = 3;
    CImageDlg dialog(nullptr, 1);
    std::vector<int> tabs;
    std::string label;
    bool reducedShown = false;
    Run(dialog, [&](QDialog& d) {
        tabs = TabPages(d);
        label = dialog.BinaryLabel();
        Tabs(d)->setCurrentIndex(1);
        plat::test::TakeWindowShot(&d, "scanctl_advanced_image_threshold");
        reducedShown = dialog.Page(kPageTvq) == reinterpret_cast<CImagePage*>(dialog.Tvq3Page()) &&
                       dialog.Page(kPageTvq)->Window()->isVisible();
        Press(d, plat::IDOK);
    });
    EXPECT_EQ(tabs, (std::vector<int>{kPageGray, kPageTvq}));
    EXPECT_EQ(label, " - TVQ mode");
    EXPECT_TRUE(reducedShown);
}

TEST_F(ImageDialog, ARefusedModeKeepsTheOldOne) {
    CurrentModelRecord.BufferSizeValue = 64;  // long pages up to 288036
    WorkingParam.LongPage = 1;
    WorkingParam.LongPageLength = 288037;
    CImageDlg dialog(nullptr, 1);
    unsigned shown = 99;
    std::vector<std::string> boxes;
    Run(dialog, [&](QDialog& d) {
        Choose(Mode(d), 5);
        shown = Selected(Mode(d));
        boxes = Boxes();
        Press(d, plat::IDOK);
    });
    EXPECT_EQ(shown, 0u);
    EXPECT_EQ(dialog.SelectedMode(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cannot specify Grayscale or Color with this Long page length. (Code: DS00035)");
    EXPECT_EQ(+WorkingParam.ImageComposition, 0);
}

TEST_F(ImageDialog, ModeChangesReachTheSideRecords) {
    // Individual sides, the back edited: Grayscale changes the working and the back record only.
    CurrentModelRecord.SideCount = 2;
    WorkingParam.SetSameDuplex = 1;
    ModuleSettings().EditedSlotIndex = 1;
    FrontSideStore.param.ImageComposition = 1;
    BackSideStore.param.ImageComposition = 0;
    CImageDlg back(nullptr, 1);
    std::string title;
    Run(back, [&](QDialog& d) {
        title = d.windowTitle().toStdString();
        Choose(Mode(d), 2);
        Press(d, plat::IDOK);
    });
    EXPECT_EQ(title, "Advance (Back)");
    EXPECT_EQ(+WorkingParam.ImageComposition, 2);
    EXPECT_EQ(+BackSideStore.param.ImageComposition, 2);
    EXPECT_EQ(+FrontSideStore.param.ImageComposition, 1);

    // Without individual sides: Black & White while the front is in 256
    // colours resets both sides; Cancel restores the working records only.
    WorkingParam.SetSameDuplex = 0;
    ModuleSettings().EditedSlotIndex = 0;
    WorkingParam.ImageComposition = 6;
    FrontSideStore.param.ImageComposition = 6;
    BackSideStore.param.ImageComposition = 1;
    CImageDlg front(nullptr, 1);
    const int result = Run(front, [&](QDialog& d) {
        Choose(Mode(d), 0);
        Press(d, plat::IDCANCEL);
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    EXPECT_EQ(+FrontSideStore.param.ImageComposition, 0);
    EXPECT_EQ(+BackSideStore.param.ImageComposition, 0);
    EXPECT_EQ(+WorkingParam.ImageComposition, 6);
}

TEST_F(ImageDialog, TheFilterValueIsKeptAcrossAColourDetour) {
    WorkingParamEx.OutlineEmphasis = 2;
    CImageDlg dialog(nullptr, 1);
    DWORD back = 0;
    Run(dialog, [&](QDialog& d) {
        dialog.FilterPage()->Window()->findChild<QWidget*>("ctl216")->setProperty("checked", true);  // High
        Choose(Mode(d), 5);
        Choose(Mode(d), 0);
        back = dialog.FilterPage()->PackedValue();
        Press(d, plat::IDOK);
    });
    EXPECT_EQ(back, 3u);
    EXPECT_EQ(+WorkingParamEx.OutlineEmphasis, 3);
}

TEST_F(ImageDialog, OkIsRefusedWhileTheCustomGammaIsOutOfRange) {
    CurrentModelRecord.GammaFlags = 0x20;
    WorkingParamEx.GammaPattern = 5;
    CImageDlg dialog(nullptr, 1);
    bool stillOpen = false;
    std::vector<std::string> boxes;
    QString shown;
    const int result = Run(dialog, [&](QDialog& d) {
        auto* edit = dialog.GrayPage()->Window()->findChild<QLineEdit*>("ctl483");
        edit->setText("12");
        Press(d, plat::IDOK);
        stillOpen = d.isVisible();
        boxes = Boxes();
        shown = edit->text();
        Press(d, plat::IDOK);  // now 10.0
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Input value is not acceptable. (Code: DS00001)");
    EXPECT_EQ(shown, "10.0");
    EXPECT_EQ(result, plat::IDOK);
    EXPECT_DOUBLE_EQ(WorkingParamEx.GammaCorrection, 10.0);
}

TEST_F(ImageDialog, TheColorPagesRefusedTabChangeShowsTheMessage) {
    WorkingParam.ImageComposition = 5;
    CImageDlg dialog(nullptr, 1);
    std::vector<std::string> boxes;
    Run(dialog, [&](QDialog& d) {
        CImageOpt1Dlg* color = dialog.ColorPage();
        color->Window()->findChild<QLineEdit*>("ctl1197")->setText("999");
        color->Window()->findChild<QTabBar*>("ctl1217")->setCurrentIndex(1);
        boxes = Boxes();
        Press(d, plat::IDCANCEL);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Input value is not acceptable. (Code: DS00001)");
}

TEST_F(ImageDialog, DefaultAsksAndLoadsTheDefaults) {
    WorkingParamEx.Mirror = 1;
    WorkingParam.ReverseImageForm = 1;
    for (int answer : {plat::IDNO, plat::IDYES}) {
        plat::PushHeadlessMessageBoxAnswer(answer);
        CImageDlg dialog(nullptr, 1);
        std::vector<std::string> boxes;
        Run(dialog, [&](QDialog& d) {
            Press(d, kCtlImageDlgDefault);
            boxes = Boxes();
            Press(d, plat::IDOK);
        });
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Return to default value. Continue?");
        EXPECT_EQ(WorkingParamEx.Mirror, answer == plat::IDYES ? 0 : 1);
    }
}

TEST_F(ImageDialog, HelpTopicsFollowTheFocusAndTheColorPagesTab) {
    const std::string help = plat::JoinPath(plat::test::MakeTempDir("imagehelp"), "kvrtw32.chm");
    plat::test::WriteFile(help, "help");
    ScanctlModule().helpPath = help;
    WorkingParam.ImageComposition = 5;
    WorkingParamEx.HighlightRed = 255;  // a tone curve the Color page accepts
    CImageDlg dialog(nullptr, 1);
    DWORD comboTopic = 0, afterTab = 0, dropout = 0, unknown = 0;
    Run(dialog, [&](QDialog& d) {
        comboTopic = dialog.HelpTopicFor(kCtlImageDlgMode);
        dialog.ColorPage()->Window()->findChild<QTabBar*>("ctl1217")->setCurrentIndex(1);
        afterTab = dialog.HelpTopicFor(kCtlImageDlgMode);
        dropout = dialog.HelpTopicFor(295);
        unknown = dialog.HelpTopicFor(9999);
        plat::ClearOpenedHelpFiles();
        Mode(d)->setFocus();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(Mode(d), &f1);
        Press(d, plat::IDOK);
    });
    EXPECT_EQ(comboTopic, 0x10807u);
    EXPECT_EQ(afterTab, 0x10802u);
    EXPECT_EQ(dropout, 0x104D0u);
    EXPECT_EQ(unknown, 0x1041Cu);
    ASSERT_EQ(plat::OpenedHelpFiles().size(), 1u);
    EXPECT_EQ(plat::OpenedHelpFiles()[0], help);
}

// ---- through the main dialog and scanctl's DS_Entry ----

class AdvancedImageCommand : public scanctltest::ScanctlSession {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenSession(76, &AdvancedImageCommand::Notice));
        lastNotice = 0;
    }
    void TearDown() override {
        CloseSession();
        CSourceDlg::Instance().Destroy();
    }
    TW_UINT16 Enable() {
        TW_USERINTERFACE ui{1, 1, nullptr};
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    }
    TW_UINT16 Disable() {
        TW_USERINTERFACE ui{};
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    }
    // Presses "Ad&vance..." of the main dialog; `drive` acts on the advanced dialog.
    void Advance(const std::function<void(QDialog&)>& drive) {
        auto* main = static_cast<QWidget*>(CSourceDlg::Instance().Window());
        ASSERT_NE(main, nullptr);
        dlgtest::ClickIntoDialog(main->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(kCtlAdvance)),
                                 QStringLiteral("dlg132"), drive);
    }
    void Scan() {
        static_cast<QWidget*>(CSourceDlg::Instance().Window())->findChild<QPushButton*>("ctl236")->click();
    }
    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF) {
        lastNotice = msg;
        return TWRC_SUCCESS;
    }
    static inline TW_UINT16 lastNotice = 0;
};

TEST_F(AdvancedImageCommand, TheChosenSettingsReachTheSourceAfterOk) {
    // The STVQ threshold of the binarisation through the application.
    ASSERT_EQ(SetOneValue(ICAP_EXT_BINMODE, TWTY_UINT16, 1), TWRC_SUCCESS);
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    CurrentModelRecord.GraySupport = 1;  // the model's grey as the library lists it

    // Black and white: the variance on the Image Filter page.
    bool varianceEnabled = false;
    Advance([&](QDialog& d) {
        d.findChild<QTabBar*>("ctl296")->setCurrentIndex(1);
        auto* slider = d.findChild<QSlider*>("ctl230");
        varianceEnabled = slider->isEnabled();
        slider->setValue(3);
        d.findChild<QPushButton*>("ctl1")->click();
    });
    EXPECT_TRUE(varianceEnabled);
    EXPECT_EQ(+FrontSideStore.ex.AutoBinVariance, 3);
    Scan();
    EXPECT_EQ(lastNotice, MSG_XFERREADY);
    EXPECT_EQ(CurrentItem(ICAP_EXT_STVQVARIANCE), 3u);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);

    // Grayscale: the pixel type the source answers.
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    std::vector<unsigned> modes;
    Advance([&](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>("ctl1217");
        for (int i = 0; i < combo->count(); ++i) modes.push_back(combo->itemData(i).toUInt());
        combo->setCurrentIndex(combo->findData(2));
        emit combo->activated(combo->currentIndex());
        d.findChild<QPushButton*>("ctl1")->click();
    });
    ASSERT_NE(std::find(modes.begin(), modes.end(), 2u), modes.end());
    EXPECT_EQ(+WorkingParam.ImageComposition, 2);
    Scan();
    EXPECT_EQ(CurrentItem(ICAP_PIXELTYPE), TW_UINT32{TWPT_GRAY});
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
}

TEST_F(AdvancedImageCommand, AnApplicationsPixelTypeLimitLeavesOnlyItsModes) {
    // The application allows black and white only.
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_ENUMERATION,
                      plat::GlobalAlloc(plat::GHND, sizeof(TW_ENUMERATION) + sizeof(TW_UINT16))};
    auto* e = static_cast<TW_ENUMERATION*>(plat::GlobalLock(cap.hContainer));
    e->ItemType = TWTY_UINT16;
    e->NumItems = 1;
    e->CurrentIndex = 0;
    e->DefaultIndex = 0;
    TW_UINT16 bw = TWPT_BW;
    std::memcpy(e->ItemList, &bw, sizeof bw);
    plat::GlobalUnlock(cap.hContainer);
    const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    plat::GlobalFree(cap.hContainer);
    ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << Condition();
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    CurrentModelRecord.GraySupport = 1;
    std::vector<unsigned> modes;
    Advance([&](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>("ctl1217");
        for (int i = 0; i < combo->count(); ++i) modes.push_back(combo->itemData(i).toUInt());
        d.findChild<QPushButton*>("ctl2")->click();
    });
    EXPECT_EQ(CapLimitFlag, 1);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(std::find(modes.begin(), modes.end(), 2u), modes.end());  // no Grayscale
    EXPECT_EQ(modes[0], 0u);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
}

}  // namespace
