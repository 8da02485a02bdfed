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
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/ImageDensityDlg.h"
#include "vazazu/scanctl/dialogs/ImageDlg.h"
#include "vazazu/scanctl/dialogs/ImageOpt1Dlg.h"
#include "vazazu/scanctl/dialogs/ImageProcDlg.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/settings/PatternFiles.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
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

#include <filesystem>
#include <functional>

using scanctltest::ImagePageTest;

namespace {

// Exercises the advanced image dialog at two depths. The first fixture builds CImageDlg directly
// over the global records, runs it with a callback that works the controls while the dialog is up,
// and checks those records afterwards. The second opens a session with the source, enables it with
// its main dialog, clicks through to the same advanced dialog, then scans and reads capabilities
// back. Both depend on shared globals such as WorkingParam and CurrentModelRecord, so a test
// shapes them before the dialog starts, and the callback has to close the dialog for the test to
// go on.
class ImageDialog : public ImagePageTest {
protected:
    void SetUp() override {
        ImagePageTest::SetUp();
        // The real support library with the simulated scanner answers the
        // pixel types; the model's record is then shaped by each test.
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        // These entries are filled in before binding and opening: the selected model id 0 agrees
        // with the id in device entry 0, and entry 1 carries a different id, 0xFFFF.
        ScannerInfo = {0, 0, 0, 1};
        SelectedModelId = 0;
        SelectedDevice[0] = {};
        SelectedDevice[0].modelId = 0;
        SelectedDevice[1] = {};
        SelectedDevice[1].modelId = 0xFFFF;
        ASSERT_EQ(BindSupportDll(), 1);
        ASSERT_EQ(OpenScannerDevice(), 0);
        // Runs after the device is open, so whatever the record held by then is wiped. The
        // DeviceTables pointers become null as well, and a test starts from just the abilities set
        // below plus its own.
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        CurrentModelRecord.GraySupport = 1;
        CurrentModelRecord.ImageFlags = 0x1FF;
        CurrentModelRecord.SeeCapable = 1;  // the Image Filter page
        CurrentModelRecord.DropoutFlags = 0x4000;
        WorkingParam.ImageComposition = 0;
        WorkingParamEx.GammaCorrection = 2.2;
        // The flag is global and is 1 when an application has limited the pixel types, as the last
        // test here expects. With 0 the dialog offers its full list of modes.
        CapLimitFlag = 0;
    }
    // Googletest calls this even when an ASSERT in SetUp failed, hence the check for a handle. The
    // device is terminated before the support library is unbound, and the base class cleans up
    // last because its own set-up ran first.
    void TearDown() override {
        if (DeviceHandle) supportlib::SC_Terminate(DeviceHandle);
        DeviceHandle = nullptr;
        UnbindSupportDll();
        ImagePageTest::TearDown();
    }
    // Runs the dialog; `drive` acts on it once it is up.
    int Run(CImageDlg& dialog, const std::function<void(QDialog&)>& drive) { return dlgtest::RunDialog(dialog, drive); }
    // Controls carry the object name "ctl" followed by their numeric id, so an id constant and a
    // literal such as "ctl1" lead to the same kind of lookup.
    static QComboBox* Mode(QDialog& d) { return d.findChild<QComboBox*>(QString("ctl%1").arg(kCtlImageDlgMode)); }
    static QTabBar* Tabs(QDialog& d) { return d.findChild<QTabBar*>(QString("ctl%1").arg(kCtlImageDlgTabs)); }
    static std::vector<int> TabPages(QDialog& d) {
        std::vector<int> out;
        // The tab's data holds the page id, so the result names the pages in tab order. Comparing
        // it checks both which pages are shown and where they stand.
        for (int i = 0; i < Tabs(d)->count(); ++i) out.push_back(Tabs(d)->tabData(i).toInt());
        return out;
    }
    static void Press(QDialog& d, int id) { d.findChild<QPushButton*>(QString("ctl%1").arg(id))->click(); }
};

// Values are copied into locals while the dialog is up and compared after Run has returned. The
// first entry of tabs belongs to mode 0, on which the dialog opens; the loop then adds modes 2, 5
// and 3, which makes the four entries checked at the end.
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
        EXPECT_EQ(dlgtest::LabelsShowingAmpersands(&d), std::vector<std::string>{});
        plat::test::TakeWindowShot(&d, "scanctl_advanced_image_bw");
        Tabs(d)->setCurrentIndex(1);
        plat::test::TakeWindowShot(&d, "scanctl_advanced_image_filter");
        for (unsigned m : {2u, 5u, 3u}) {
            Choose(Mode(d), m);
            tabs.push_back(TabPages(d));
            EXPECT_EQ(dlgtest::LabelsShowingAmpersands(&d), std::vector<std::string>{}) << m;
            if (m == 5) {
                plat::test::TakeWindowShot(&d, "scanctl_advanced_image_color");
                Tabs(d)->setCurrentIndex(1);
                plat::test::TakeWindowShot(&d, "scanctl_advanced_image_quality");
            }
        }
        Press(d, plat::IDCANCEL);
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    // This is the order in the combo box, not numeric order: 8 stands between 2 and 3. Code that
    // needs a mode therefore has to go by the item's data and not by its index.
    EXPECT_EQ(modes, (std::vector<unsigned>{0, 1, 2, 8, 3, 4, 5, 6, 7}));
    EXPECT_EQ(title, "Advance (Front)");
    EXPECT_EQ(label, " - Static Threshold");
    ASSERT_EQ(tabs.size(), 4u);
    EXPECT_EQ(tabs[0], (std::vector<int>{kPageGray, kPageFilter}));
    EXPECT_EQ(tabs[1], (std::vector<int>{kPageGray}));  // no tone tables: no Color page for grey
    EXPECT_EQ(tabs[2], (std::vector<int>{kPageColor, kPageQuality}));
    EXPECT_EQ(tabs[3], (std::vector<int>{kPageGray, kPageFilter}));
}

// SetUp leaves SeeCapable at 1, which gives mode 0 the filter page in the test above. With
// OptionBoard set, the expected tabs hold the threshold page in that place, so the two pages are
// alternatives and not neighbours.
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
        // One page id can stand for different page objects. The pointers are compared to see that
        // kPageTvq currently leads to the object Tvq3Page returns, and the tab has to be selected
        // first because visibility is tested too.
        reducedShown = dialog.Page(kPageTvq) == reinterpret_cast<CImagePage*>(dialog.Tvq3Page()) &&
                       dialog.Page(kPageTvq)->Window()->isVisible();
        Press(d, plat::IDOK);
    });
    EXPECT_EQ(tabs, (std::vector<int>{kPageGray, kPageTvq}));
    EXPECT_EQ(label, " - TVQ mode");
    EXPECT_TRUE(reducedShown);
}

// A refused mode shows its message and keeps the old one: {long-page kind,
// page length, resolution flag, grey record refuses a custom resolution,
// colour record refuses it, mode chosen, message (0: taken)}.
TEST_F(ImageDialog, ARefusedModeKeepsTheOldOne) {
    // Most refusals have a close neighbour that is taken, to pin down the condition. Length 288037
    // is refused and 288036 passes; a colour record that refuses stops mode 5 but not mode 2; a
    // grey record that refuses stops mode 2 when the resolution flag is 0 but not when it is 1.
    static constexpr struct {
        DWORD longKind;
        DWORD length;
        int resolutionFlag;
        WORD grayRefuses, colourRefuses;
        unsigned mode;
        uint32_t message;
    } kCases[] = {
        {64, 288037, 1, 0, 0, 5, 4061},  // long pages up to 288036
        {64, 288036, 1, 0, 0, 5, 0},
        {0x200, 1000, 1, 0, 0, 2, 4024},  // no grey or colour long pages
        {0, 0, 0, 0, 1, 5, 4039},         // the custom resolution in colour
        {0, 0, 0, 0, 1, 2, 0},
        {0, 0, 0, 1, 0, 2, 4009},         // the custom resolution in grey
        {0, 0, 1, 1, 0, 2, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", message " << c.message);
        // One record per image mode at byte 216: grey the fifth, colour the sixth.
        const WORD gray[56] = {c.grayRefuses}, colour[56] = {c.colourRefuses};
        CurrentModelRecord.DeviceTables[4] = gray;
        CurrentModelRecord.DeviceTables[5] = colour;
        CurrentModelRecord.BufferSizeValue = c.longKind;
        WorkingParam.ImageComposition = 0;
        // A length of 0 switches the long page off, so the last four rows test the resolution rule
        // without the long page rule joining in.
        WorkingParam.LongPage = c.length != 0;
        WorkingParam.LongPageLength = c.length;
        CImageDlg dialog(nullptr, c.resolutionFlag);
        // 99 is no mode, so a callback that never ran cannot pass for mode 0 having been kept.
        unsigned shown = 99;
        std::vector<std::string> boxes;
        // The selection and the messages are read before OK is pressed, which ties them to the
        // mode change itself. OK is pressed in the refused rows too, to show that the old mode 0
        // is what gets stored.
        Run(dialog, [&](QDialog& d) {
            Choose(Mode(d), c.mode);
            shown = Selected(Mode(d));
            boxes = Boxes();
            Press(d, plat::IDOK);
        });
        // Both tables are locals of this loop pass, so the global record must let go of them
        // before they vanish. It happens ahead of the `continue` and the ASSERT below, which would
        // otherwise skip it.
        CurrentModelRecord.DeviceTables[4] = CurrentModelRecord.DeviceTables[5] = nullptr;
        if (c.message == 0) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(shown, c.mode);
            EXPECT_EQ(+WorkingParam.ImageComposition, c.mode);
            continue;
        }
        EXPECT_EQ(shown, 0u);
        EXPECT_EQ(dialog.SelectedMode(), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], LoadDsString(c.message) + GetDsCodeSuffix(0, c.message));
        EXPECT_EQ(+WorkingParam.ImageComposition, 0);
    }
    // The loop builds its expected text with the same string functions the program has, so a wrong
    // string would agree with itself. Spelling out one message in full, code suffix included,
    // closes that gap.
    EXPECT_EQ(LoadDsString(4061) + GetDsCodeSuffix(0, 4061),
              "Cannot specify Grayscale or Color with this Long page length. (Code: DS00035)");
}

TEST_F(ImageDialog, ModeChangesReachTheSideRecords) {
    // Individual sides, the back edited: Grayscale changes the working and the back record only.
    CurrentModelRecord.SideCount = 2;
    // Here 1 stands for individual sides and 0 for common ones, whatever the name suggests.
    // Together with slot index 1 it makes the dialog edit the back, as the title confirms.
    WorkingParam.SetSameDuplex = 1;
    ModuleSettings().EditedSlotIndex = 1;
    // The two sides start with different modes, and neither is the 2 chosen below. A front record
    // still at 1 afterwards therefore proves that it was left alone.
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
    // All three records start away from 0, so a reset shows in each. After Cancel the sides read 0
    // while the working record is back at 6: the side records are written when the mode is chosen,
    // not on OK, and Cancel does not undo that.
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
    // Starts at 2 so that the 3 found at the end can come only from the button checked below.
    // Colour mode 5 has no filter tab, so the page must hold its unsaved choice while it is out of
    // the tab row.
    WorkingParamEx.OutlineEmphasis = 2;
    CImageDlg dialog(nullptr, 1);
    DWORD back = 0;
    Run(dialog, [&](QDialog& d) {
        // Setting the property works through a plain QWidget pointer, without naming the button's
        // class. In Qt it changes the checked state but does not emit clicked.
        dialog.FilterPage()->Window()->findChild<QWidget*>("ctl216")->setProperty("checked", true);  // High
        Choose(Mode(d), 5);
        Choose(Mode(d), 0);
        back = dialog.FilterPage()->PackedValue();
        Press(d, plat::IDOK);
    });
    EXPECT_EQ(back, 3u);
    EXPECT_EQ(+WorkingParamEx.OutlineEmphasis, 3);
}

// The first OK finds 12, shows the message, leaves the dialog open and puts 10.0 into the edit.
// The second OK then meets an acceptable value and closes the dialog, which is why the text and
// the messages are read between the two. The corrected 10.0, not the typed 12, ends up in the
// record.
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

// The Color page reports a refused tab change to its parent and shows no message itself. This
// checks the parent's half: the dialog turns that notice into exactly one message box.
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
    // No has to come first. It leaves Mirror at 1, which the Yes round needs as its starting
    // point; the other way round Mirror would already be 0 when No is expected to keep 1.
    for (int answer : {plat::IDNO, plat::IDYES}) {
        // The answer is queued before the dialog runs, because the question appears in the middle
        // of the button press and nothing could reply to it from here at that point.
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
    // The path points to a small file of the test's own, so the last check can recognise it among
    // the opened help files. SetUp assigns the path anew for each test, so it is not put back
    // here.
    ScanctlModule().helpPath = help;
    WorkingParam.ImageComposition = 5;
    WorkingParamEx.HighlightRed = 255;  // a tone curve the Color page accepts
    CImageDlg dialog(nullptr, 1);
    DWORD comboTopic = 0, afterTab = 0, dropout = 0, unknown = 0;
    Run(dialog, [&](QDialog& d) {
        comboTopic = dialog.HelpTopicFor(kCtlImageDlgMode);
        // The same control is asked about before and after this switch, and its topic changes from
        // 0x10807 to 0x10802. So the topic for the mode list depends on the Color page's current
        // tab as well as on the control id. An id the dialog does not know, 9999, still gets a
        // topic.
        dialog.ColorPage()->Window()->findChild<QTabBar*>("ctl1217")->setCurrentIndex(1);
        afterTab = dialog.HelpTopicFor(kCtlImageDlgMode);
        dropout = dialog.HelpTopicFor(295);
        unknown = dialog.HelpTopicFor(9999);
        // Emptied just before the key press so that the single entry counted below is the one F1
        // caused. The event is sent straight to the combo box and handled before sendEvent
        // returns.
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
    // The main dialog is a single shared instance that outlives a test. It is destroyed after the
    // session has closed, so that the next test does not meet a window with this one's state.
    void TearDown() override {
        CloseSession();
        CSourceDlg::Instance().Destroy();
    }
    TW_UINT16 Enable() {
        // Asks for the source's own user interface, modal and without a parent window. Advance and
        // Scan click controls of that window, so they need an Enable with the interface shown.
        TW_USERINTERFACE ui{1, 1, nullptr};
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    }
    TW_UINT16 Disable() {
        TW_USERINTERFACE ui{};
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    }
    // Presses "Ad&vance..." of the main dialog; `drive` acts on the advanced dialog.
    void Advance(const std::function<void(QDialog&)>& drive) {
        // The click opens the advanced dialog, named "dlg132", and `drive` works inside it, so
        // `drive` must end by pressing OK or Cancel. The ASSERT below leaves just this helper, as
        // googletest's fatal checks return from the function they stand in.
        auto* main = static_cast<QWidget*>(CSourceDlg::Instance().Window());
        ASSERT_NE(main, nullptr);
        dlgtest::ClickIntoDialog(main->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(kCtlAdvance)),
                                 QStringLiteral("dlg132"), drive);
    }
    void Scan() {
        static_cast<QWidget*>(CSourceDlg::Instance().Window())->findChild<QPushButton*>("ctl236")->click();
    }
    // The source is given this as a plain callback without an object, so it is static and keeps
    // the last message in a static member. SetUp clears that member after opening the session.
    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF) {
        lastNotice = msg;
        return TWRC_SUCCESS;
    }
    static inline TW_UINT16 lastNotice = 0;
};

// The main dialog's simple-dialog flag survives the advanced image dialog in
// every multi-image slot record.
TEST_F(AdvancedImageCommand, TheSimpleDialogFlagIsTheMainDialogsAgainAfterOk) {
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    WorkingParam.SimpleUI = 1;
    // The slots start at 0, opposite to the main dialog's 1, so the 1 found in each of them after
    // OK must have been written by the dialogs.
    for (ImageSlotParam& slot : MultiImageParam.Slot) slot.SimpleUI = 0;
    Advance([](QDialog& d) { d.findChild<QPushButton*>("ctl1")->click(); });
    for (const ImageSlotParam& slot : MultiImageParam.Slot) EXPECT_EQ(+slot.SimpleUI, 1);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
}

TEST_F(AdvancedImageCommand, TheChosenSettingsReachTheSourceAfterOk) {
    // The STVQ threshold of the binarisation through the application.
    ASSERT_EQ(SetOneValue(ICAP_EXT_BINMODE, TWTY_UINT16, 1), TWRC_SUCCESS);
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    CurrentModelRecord.GraySupport = 1;  // the model's grey as the library lists it

    // Black and white: the variance on the Image Filter page.
    bool varianceEnabled = false;
    // The value 3 is followed along its whole way: from the slider to the front side's record on
    // OK, and after the scan into the capability an application reads.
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
        // The Color page's tab bar has the same object name, "ctl1217". The class given to
        // findChild is what picks the mode list here, so it must stay QComboBox.
        auto* combo = d.findChild<QComboBox*>("ctl1217");
        for (int i = 0; i < combo->count(); ++i) modes.push_back(combo->itemData(i).toUInt());
        combo->setCurrentIndex(combo->findData(2));
        // Qt emits activated only when a user picks an item, not on setCurrentIndex. Without this
        // line the list would show Grayscale but a handler waiting for activated would never hear
        // of it.
        emit combo->activated(combo->currentIndex());
        d.findChild<QPushButton*>("ctl1")->click();
    });
    ASSERT_NE(std::find(modes.begin(), modes.end(), 2u), modes.end());
    EXPECT_EQ(+WorkingParam.ImageComposition, 2);
    Scan();
    EXPECT_EQ(CurrentItem(ICAP_PIXELTYPE), TW_UINT32{TWPT_GRAY});
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
}

// The Color page's curve and the Gray page's dropout colour and custom
// gamma reach the source's capabilities after OK.
TEST_F(AdvancedImageCommand, ToneAndDropoutPagesReachTheSourceAfterOk) {
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    CurrentModelRecord.ImageFlags |= 0x140;  // colour capable, gamma patterns
    CurrentModelRecord.DropoutFlags |= 0x1;
    CurrentModelRecord.GammaFlags |= 0x20;  // the custom gamma
    // 24-bit colour: shadow and highlight of the common curve.
    bool colourOffered = false;
    Advance([&](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>("ctl1217");
        const int colour = combo->findData(5);
        colourOffered = colour >= 0;
        if (!colourOffered) return;
        combo->setCurrentIndex(colour);
        emit combo->activated(colour);
        // The search starts from the page and not from the dialog, so a control with the same
        // number on another page cannot be picked up by mistake.
        QWidget* page = d.findChild<QWidget*>("dlg152");
        // 230 and 20 keep the shadow below the highlight, so the page has no reason to push either
        // slider and both values arrive as set.
        page->findChild<QSlider*>("ctl207")->setValue(230);
        page->findChild<QSlider*>("ctl1189")->setValue(20);
        d.findChild<QPushButton*>("ctl1")->click();
    });
    ASSERT_TRUE(colourOffered);
    Scan();
    EXPECT_EQ(CurrentItem(ICAP_PIXELTYPE), TW_UINT32{TWPT_RGB});
    // The capability is a TWAIN fixed-point number, whose whole part is in the low 16 bits of the
    // item and whose fraction is in the high 16 bits. A shadow of 20.0 reads as 0x00000014, so the
    // mask leaves 20.
    EXPECT_EQ(CurrentItem(ICAP_SHADOW) & 0xFFFF, 20u);
    EXPECT_EQ(CurrentItem(ICAP_HIGHLIGHT) & 0xFFFF, 230u);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);

    // Black and white: dropout red and a custom gamma of 1.5.
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    Advance([&](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>("ctl1217");
        combo->setCurrentIndex(combo->findData(0));
        emit combo->activated(combo->currentIndex());
        QWidget* page = d.findChild<QWidget*>("dlg134");
        auto* dropout = page->findChild<QComboBox*>("ctl295");
        dropout->setCurrentIndex(dropout->findData(3));
        emit dropout->activated(dropout->currentIndex());
        auto* pattern = page->findChild<QComboBox*>("ctl411");
        const int custom = pattern->findData(5);
        ASSERT_GE(custom, 0);
        pattern->setCurrentIndex(custom);
        emit pattern->activated(custom);
        page->findChild<QLineEdit*>("ctl483")->setText("1.5");
        d.findChild<QPushButton*>("ctl1")->click();
    });
    EXPECT_EQ(+FrontSideStore.param.DropOutColor, 3);
    Scan();
    EXPECT_EQ(CurrentItem(ICAP_FILTER), TW_UINT32{TWFT_RED});
    const TW_UINT32 gamma = CurrentItem(ICAP_GAMMA);
    // 1.5 splits into the whole part 1 and the fraction 0.5 * 65536 = 0x8000, so the complete item
    // is 0x80000001.
    EXPECT_EQ(gamma & 0xFFFF, 1u);
    EXPECT_EQ(gamma >> 16, 0x8000u);  // .5
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
}

// A custom dropout colour edited on the Gray page through the real luttool
// reaches the device: the scan start sends the LUT file the page stored for
// it (its 4096 table values) to the simulated scanner.
TEST_F(AdvancedImageCommand, ACustomDropoutColourIsSentWithItsLutFile) {
    // luttool and the settings in a folder of the test's own (the library
    // keeps its INI file beside itself).
    const std::string root = plat::test::MakeTempDir("customlut");
    // luttool.so goes one level above the folder later used as module folder, the same layout as
    // in the build tree, where it sits beside the scanctl folder.
    std::filesystem::create_directory(root + "/scanctl");
    std::filesystem::copy_file(std::filesystem::path(SCANCTL_BIN_DIR).parent_path() / "luttool.so", root + "/luttool.so");
    const std::string settings = g_SettingsPath;
    g_SettingsPath = root + "/Kvrtw32.ini";
    // A copy of the whole block, put back at the end. The first name is then emptied, so the name
    // checked later must have been stored during this test.
    const LutNameBlock names = LutNames();
    LutNames().names[0][0] = '\0';
    ASSERT_EQ(SetOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE), TWRC_SUCCESS);
    // A job without the dialog prepares the scan area for the dialog's Scan.
    TW_USERINTERFACE silent{0, 0, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &silent), TWRC_SUCCESS) << Condition();
    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(Disable(), TWRC_SUCCESS);

    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    // Changed only after the source is enabled and put back right after the dialog, so just the
    // dropout editing works with the private folder.
    ScanctlModule().moduleFolder = root + "/scanctl";
    CurrentModelRecord.DropoutFlags |= 0x4000;  // the device drops the custom colours itself
    bool editorShown = false;
    Advance([&](QDialog& d) {
        // Queued before the custom colour is chosen, because choosing it opens the editor and
        // control does not come back here until that closes. The timer fires inside the editor's
        // own event loop, finds its window among the top-level ones and applies it.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != "CDropoutDlg" || !w->isVisible()) continue;
                editorShown = true;
                w->findChild<QPushButton*>("ctl1")->click();  // Apply
            }
        });
        auto* dropout = d.findChild<QComboBox*>("ctl295");
        const int custom = dropout->findData(7);
        ASSERT_GE(custom, 0);
        dropout->setCurrentIndex(custom);
        emit dropout->activated(custom);
        d.findChild<QPushButton*>("ctl1")->click();
    });
    ScanctlModule().moduleFolder = SCANCTL_BIN_DIR;
    EXPECT_TRUE(editorShown);
    const std::string lut = root + "/custom0.lut";
    EXPECT_EQ(std::string(CustomDropoutPatternName(0)), lut);
    EXPECT_EQ(+FrontSideStore.param.DropOutColor, 7);
    std::vector<BYTE> table;
    // The stored file is read back as the expected content; the bytes the scanner received are
    // compared with it at the end.
    ASSERT_EQ(LoadPatternFileInto(lut.c_str(), &table), 0);

    // Clears the simulator's earlier state, so the download looked up below belongs to this scan.
    ASSERT_EQ(scanctltest::SimControl("reset"), 0);
    ASSERT_EQ(scanctltest::SimControl("pages generated 1"), 0);
    Scan();
    void* dib = nullptr;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Condition();
    // In a native transfer the image handle passes to the application, which has to free it.
    if (dib) plat::GlobalFree(dib);
    TW_PENDINGXFERS pending{};
    // Drops any transfers still pending, so the source leaves its transfer state before it is
    // disabled.
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    // The path must lead to the same library file the scan used. The loader then hands out the
    // instance already in memory, with the record of what was sent, and FreeLibrary gives up just
    // this extra reference.
    plat::HMODULE sim = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
    ASSERT_NE(sim, nullptr);
    using DownloadFn = int (*)(int, uint8_t, uint16_t*, void*, uint32_t, uint32_t*);
    auto download = reinterpret_cast<DownloadFn>(plat::GetProcAddress(sim, "SimScannerGetDownload"));
    // Larger than the 4106 bytes expected, so a longer download would show up in the length
    // instead of being cut to fit.
    std::vector<BYTE> sent(4200);
    uint32_t length = 0;
    uint16_t qualifier = 0;
    ASSERT_EQ(download(0, 0x84, &qualifier, sent.data(), static_cast<uint32_t>(sent.size()), &length), 0);
    plat::FreeLibrary(sim);
    ASSERT_EQ(length, 4106u);
    // The download is 10 bytes followed by the 4096 table values, 4106 in all, so the comparison
    // skips the first 10.
    EXPECT_EQ(std::vector<BYTE>(sent.begin() + 10, sent.begin() + 4106), table);
    LutNames() = names;
    g_SettingsPath = settings;
}

TEST_F(AdvancedImageCommand, AnApplicationsPixelTypeLimitLeavesOnlyItsModes) {
    // The application allows black and white only.
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_ENUMERATION,
                      plat::GlobalAlloc(plat::GHND, sizeof(TW_ENUMERATION) + sizeof(TW_UINT16))};
    // The container is movable memory: it is locked to be filled and unlocked before the source
    // receives it. The allocation adds room for one TW_UINT16, matching NumItems = 1. After the
    // call the application still owns the container and frees it.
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
    // TWRC_CHECKSTATUS also means the value was taken, though the source may have adjusted it.
    ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << Condition();
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    // The model is made capable of grey on purpose: if mode 2 is then missing from the list, the
    // cause is the application's limit and not the scanner.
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
