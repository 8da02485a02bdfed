// The main dialog's resolution, paper, scan-type and halftone handlers,
// driven offscreen with the dialog made: a choice applied into the slot
// records, an invalid one refused with its message and the previous choice
// put back.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/dialogs/SourceDlgHandlers.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class DialogHandlers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (!QApplication::instance()) app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    static void TearDownTestSuite() {
        CSourceDlg::Instance().Destroy();
        app_.reset();
    }
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        savedRecord_ = CurrentModelRecord;
        saved_ = {WorkingParam, WorkingParamEx};
        savedFront_ = FrontSideStore;
        savedBack_ = BackSideStore;
        // The notices on, as a fresh process has them (a settings file an
        // earlier test loaded may have turned them off).
        savedNoWarn_ = SourceOptions().NoWarnUndefImg;
        SourceOptions().NoWarnUndefImg = 0;
        CurrentModelRecord = ScannerTableEntry{};
        CurrentModelRecord.SourceFlags = 0x3;
        CurrentModelRecord.MinResolution = 50;
        CurrentModelRecord.MaxResolution = 1200;
        WorkingParam = {};
        WorkingParamEx = {};
        FrontSideStore = {};
        BackSideStore = {};
        // Messages on, as the TWAIN open leaves them.
        WorkingParam.OutErrorMsg = FrontSideStore.param.OutErrorMsg = BackSideStore.param.OutErrorMsg = 1;
        ASSERT_TRUE(CSourceDlg::Instance().Create());
        // The dialog's values as the handlers start from them (the dialog
        // shows the records when it is made).
        DialogChoices() = SourceDlgChoices{};
    }
    void TearDown() override {
        CurrentModelRecord = savedRecord_;
        WorkingParam = saved_.param;
        WorkingParamEx = saved_.ex;
        FrontSideStore = savedFront_;
        BackSideStore = savedBack_;
        SourceOptions().NoWarnUndefImg = savedNoWarn_;
    }
    static bool Shown(const std::string& text) {
        for (const auto& box : plat::ShownMessageBoxes())
            if (box.text.find(text) != std::string::npos) return true;
        return false;
    }
    // Changes the dialog's values and runs a handler on them.
    template <typename Change>
    int Choose(int (*handler)(const SourceDlgChoices&), Change change) {
        const SourceDlgChoices before = DialogChoices();
        change(DialogChoices());
        return handler(before);
    }

    ScannerTableEntry savedRecord_{};
    ImageSlotPair saved_{}, savedFront_{}, savedBack_{};
    WORD savedNoWarn_ = 0;
    static inline int argc_ = 1;
    static inline char name_[] = "scanctl_tests";
    static inline char* argv_[] = {name_, nullptr};
    static inline std::unique_ptr<QApplication> app_;
};

TEST_F(DialogHandlers, ListedResolutionAppliedToTheSides) {
    EXPECT_EQ(Choose(OnResolutionChange, [](SourceDlgChoices& d) { d.resolution = 1200; }), 0);
    EXPECT_EQ(+WorkingParam.XResolution, 1200);
    EXPECT_EQ(+FrontSideStore.param.YResolution, 1200);
    EXPECT_EQ(+BackSideStore.param.XResolution, 1200);
    EXPECT_EQ(+WorkingParam.CustomResoEnable, 0);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

TEST_F(DialogHandlers, ResolutionTwelveHundredClearsDivideMode) {
    WorkingParam.DivideMode = FrontSideStore.param.DivideMode = 1;
    Choose(OnResolutionChange, [](SourceDlgChoices& d) { d.resolution = 1200; });
    EXPECT_EQ(+WorkingParam.DivideMode, 0);
    EXPECT_EQ(+FrontSideStore.param.DivideMode, 0);
}

TEST_F(DialogHandlers, CustomResolutionAboveSixHundredIsLowered) {
    EXPECT_EQ(Choose(OnResolutionChange, [](SourceDlgChoices& d) {
                  d.resolution = 0;
                  d.customResolution = 750;
              }),
              0);
    EXPECT_EQ(+DialogChoices().customResolution, 600);
    EXPECT_EQ(+DialogChoices().customEditLimit, 4);
    EXPECT_EQ(+WorkingParam.XResolution, 600);
    EXPECT_EQ(+WorkingParam.CustomResoEnable, 1);
}

TEST_F(DialogHandlers, RefusalsShowTheirMessageAndPutThePreviousChoiceBack) {
    CurrentModelRecord.ResolutionRangeFlags = 0x01;  // no custom resolution in grey
    DialogChoices().imageMode = 2;
    EXPECT_EQ(Choose(OnResolutionChange, [](SourceDlgChoices& d) { d.resolution = 0; }), 4009);
    EXPECT_TRUE(Shown("Cannot specify Grayscale with Custom resolution."));
    EXPECT_EQ(+DialogChoices().resolution, 300);

    plat::ClearShownMessageBoxes();
    CurrentModelRecord.ResolutionRangeFlags = 0x02;
    DialogChoices().imageMode = 5;
    EXPECT_EQ(Choose(OnResolutionChange, [](SourceDlgChoices& d) { d.resolution = 0; }), 4039);
    EXPECT_TRUE(Shown("Cannot specify Color with Custom resolution."));

    // Long pages of class 0x40000 go up to 300 dpi.
    CurrentModelRecord.BufferSizeValue = 0x40000;
    WorkingParam.LongPage = 1;
    WorkingParam.XResolution = 200;
    EXPECT_EQ(Choose(OnResolutionChange, [](SourceDlgChoices& d) { d.resolution = 400; }), 4068);
    EXPECT_EQ(+WorkingParam.XResolution, 200);
    EXPECT_EQ(+DialogChoices().resolution, 300);
}

TEST_F(DialogHandlers, LongPageScanTypeInGreyIsRefused) {
    CurrentModelRecord.BufferSizeValue = 0x20;  // another long-page class
    WorkingParam.ImageComposition = 2;
    EXPECT_EQ(Choose(OnScanTypeChange, [](SourceDlgChoices& d) { d.scanType = 3; }), 4024);
    EXPECT_EQ(+DialogChoices().scanType, 0);
    EXPECT_EQ(+WorkingParam.LongPage, 0);
}

TEST_F(DialogHandlers, ScanTypeSetsTheFeederWords) {
    EXPECT_EQ(Choose(OnScanTypeChange, [](SourceDlgChoices& d) { d.scanType = 1; }), 0);
    EXPECT_EQ(+FrontSideStore.param.DoubleSide, 1);
    EXPECT_EQ(+WorkingParam.PaperSupply, 0);
    EXPECT_EQ(+DialogChoices().sideSelection, 2);
    EXPECT_EQ(Choose(OnScanTypeChange, [](SourceDlgChoices& d) { d.scanType = 2; }), 0);
    EXPECT_EQ(+BackSideStore.param.PaperSupply, 1);
    EXPECT_EQ(+WorkingParam.DoubleSide, 0);
    // Double-page spread: a notice, not a refusal.
    EXPECT_EQ(Choose(OnScanTypeChange, [](SourceDlgChoices& d) { d.scanType = 7; }), 0);
    EXPECT_TRUE(Shown("[Double-page spread] or [Clipping]"));
}

TEST_F(DialogHandlers, PaperSizeSetsOrClipsTheScanArea) {
    const PaperSizeEntry* a4 = FindPaperSizeEntry(3);
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(Choose(OnPaperSizeChange, [](SourceDlgChoices& d) { d.paperCode = 3; }), 0);
    EXPECT_EQ(+WorkingParam.PaperSize, 3);
    EXPECT_EQ(+WorkingParam.RegionWidth, +a4->Width);
    EXPECT_EQ(+BackSideStore.param.RegionLength, +a4->Length);

    WorkingParam.RegionLeft = 1000;
    WorkingParam.RegionWidth = 120000;
    ApplyPaperSizeToScanArea(1);
    EXPECT_EQ(+WorkingParam.RegionWidth, +a4->Width);
    EXPECT_EQ(+WorkingParam.RegionLeft, 1000);
}

TEST_F(DialogHandlers, CustomPaperIsClippedToTheModelLimits) {
    CurrentModelRecord.BufferMode = 22;  // paper limits of kind 22
    WorkingParam.CustomWidth3 = 90000;
    WorkingParam.CustomLength3 = 200000;
    EXPECT_EQ(Choose(OnPaperSizeChange, [](SourceDlgChoices& d) { d.paperCode = 33; }), 0);
    EXPECT_EQ(+DialogChoices().paperLength, 168000u);
    EXPECT_EQ(+WorkingParam.RegionLength, 168000u);
    EXPECT_EQ(+WorkingParam.CustomLength3, 200000u);
}

TEST_F(DialogHandlers, HalftoneAndImageMode) {
    EXPECT_EQ(Choose(OnHalftoneChange, [](SourceDlgChoices& d) { d.halftone = 2; }), 0);
    EXPECT_EQ(+FrontSideStore.param.HalfTone, 2);
    EXPECT_EQ(+BackSideStore.param.HalfTone, 2);
    WorkingParam.ImageComposition = 0;
    EXPECT_EQ(OnImageModeChange(), 0);
    EXPECT_EQ(+WorkingParam.ImageComposition, 0);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

// Halftone 4 opens the download-dither dialog on the source's pattern list:
// Cancel keeps the previous halftone; OK gives both sides and the
// multi-image records the list and the chosen pattern, or, on a model that
// keeps a back-side pattern of its own with individual sides, moves the
// other side's index to its own pattern in the new list.
TEST_F(DialogHandlers, DownloadHalftoneChoosesItsPatternInTheDitherDialog) {
    auto answer = [](int button) {
        QTimer::singleShot(0, [button] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "dlg107" && w->isVisible())
                    w->findChild<QPushButton*>(QString("ctl%1").arg(button))->click();
        });
    };
    std::strcpy(WorkingParamEx.DownloadDither1, "/p/a.dth");
    std::strcpy(WorkingParamEx.DownloadDither2, "/p/b.dth");
    WorkingParamEx.DitherIndex = 1;
    WorkingParam.HalfTone = FrontSideStore.param.HalfTone = BackSideStore.param.HalfTone = 2;
    DialogChoices().halftone = 2;
    answer(plat::IDCANCEL);
    EXPECT_EQ(Choose(OnHalftoneChange, [](SourceDlgChoices& d) { d.halftone = 4; }), 0);
    EXPECT_EQ(+DialogChoices().halftone, 2);
    EXPECT_EQ(+FrontSideStore.param.HalfTone, 2);
    EXPECT_EQ(FrontSideStore.ex.DownloadDither1[0], '\0');

    answer(plat::IDOK);
    EXPECT_EQ(Choose(OnHalftoneChange, [](SourceDlgChoices& d) { d.halftone = 4; }), 0);
    for (const ImageSlotPair* side : {&FrontSideStore, &BackSideStore}) {
        EXPECT_EQ(+side->param.HalfTone, 4);
        EXPECT_STREQ(side->ex.DownloadDither2, "/p/b.dth");
        EXPECT_EQ(+side->ex.DitherIndex, 1);
    }
    EXPECT_STREQ(MultiImageParam.SlotEx[3].DownloadDither1, "/p/a.dth");
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());

    // Individual sides on a model with a back-side pattern of its own: the
    // back keeps its halftone and points at its own pattern in the new list.
    CurrentModelRecord.CapabilityWord1 = 0x40000000;
    WorkingParam.SetSameDuplex = 1;
    DialogChoices().individualSetting = 1;
    WorkingParamEx.DitherIndex = 0;
    std::memset(&BackSideStore.ex, 0, sizeof BackSideStore.ex);
    std::strcpy(BackSideStore.ex.DownloadDither1, "/P/B.DTH");
    BackSideStore.param.HalfTone = 1;
    answer(plat::IDOK);
    EXPECT_EQ(Choose(OnHalftoneChange, [](SourceDlgChoices& d) { d.halftone = 4; }), 0);
    EXPECT_EQ(+FrontSideStore.ex.DitherIndex, 0);
    EXPECT_EQ(+BackSideStore.ex.DitherIndex, 1);
    EXPECT_STREQ(BackSideStore.ex.DownloadDither1, "/p/a.dth");
    EXPECT_EQ(+BackSideStore.param.HalfTone, 1);
    for (ImageSlotParamEx& slot : MultiImageParam.SlotEx) slot = {};
}

// The controls of the dialog run the handlers: a choice in a combo reaches
// the slot records; a refused one shows its message and the combo shows the
// previous choice again.
TEST_F(DialogHandlers, ControlsOfTheDialogRunTheHandlers) {
    WorkingParam.XResolution = WorkingParam.YResolution = 300;
    WorkingParam.PaperSize = 3;
    CSourceDlg::Instance().RefreshAfterChange(1, 0);
    auto* window = static_cast<QWidget*>(CSourceDlg::Instance().Window());
    ASSERT_NE(window, nullptr);
    auto* resolution = window->findChild<QComboBox*>(QStringLiteral("ctl161"));
    auto* mode = window->findChild<QComboBox*>(QStringLiteral("ctl166"));
    auto* scanType = window->findChild<QComboBox*>(QStringLiteral("ctl153"));
    auto* paper = window->findChild<QComboBox*>(QStringLiteral("ctl169"));
    auto* custom = window->findChild<QLineEdit*>(QStringLiteral("ctl162"));
    ASSERT_TRUE(resolution && mode && scanType && paper && custom);
    EXPECT_EQ(resolution->currentData().toUInt(), 300u);

    // A listed resolution is applied to the sides.
    resolution->setCurrentIndex(resolution->findData(600));
    EXPECT_EQ(+WorkingParam.XResolution, 600);
    EXPECT_EQ(+FrontSideStore.param.YResolution, 600);
    EXPECT_FALSE(custom->isEnabled());

    // Grey with a custom resolution is refused on this model.
    CurrentModelRecord.ResolutionRangeFlags = 0x01;
    mode->setCurrentIndex(mode->findData(2));
    resolution->setCurrentIndex(resolution->findData(0));
    EXPECT_TRUE(Shown("Cannot specify Grayscale with Custom resolution."));
    EXPECT_EQ(resolution->currentData().toUInt(), 600u);
    EXPECT_EQ(+WorkingParam.CustomResoEnable, 0);
    EXPECT_EQ(+WorkingParam.XResolution, 600);

    // A custom resolution in black and white: the edit is enabled and its
    // value (lowered to 600 above 600) is applied.
    plat::ClearShownMessageBoxes();
    mode->setCurrentIndex(mode->findData(0));
    custom->setText(QStringLiteral("750"));
    resolution->setCurrentIndex(resolution->findData(0));
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    EXPECT_TRUE(custom->isEnabled());
    EXPECT_EQ(custom->text(), QStringLiteral("600"));
    EXPECT_EQ(+WorkingParam.CustomResoEnable, 1);

    // The flatbed scan type; then a long page in grey, refused.
    scanType->setCurrentIndex(scanType->findData(2));
    EXPECT_EQ(+WorkingParam.PaperSupply, 1);
    CurrentModelRecord.BufferSizeValue = 0x20;
    mode->setCurrentIndex(mode->findData(2));
    plat::ClearShownMessageBoxes();
    scanType->setCurrentIndex(scanType->findData(3));
    EXPECT_FALSE(plat::ShownMessageBoxes().empty());
    EXPECT_EQ(scanType->currentData().toUInt(), 2u);
    EXPECT_EQ(+WorkingParam.LongPage, 0);

    // A paper size sets the scanning area to the whole paper.
    const int a5 = paper->findData(5);
    ASSERT_GE(a5, 0);
    paper->setCurrentIndex(a5);
    EXPECT_EQ(+WorkingParam.PaperSize, 5);
    EXPECT_EQ(+WorkingParam.RegionWidth, +FindPaperSizeEntry(5)->Width);
}

// The carrier-sheet paper list: 34-36 for A3, B4 and Double Letter of the
// model's list, 37 with automatic carrier-sheet detection, 34-36 when the
// list has none of them; the working paper code follows into the stores.
TEST_F(DialogHandlers, CarrierSheetPaperList) {
    auto* window = static_cast<QWidget*>(CSourceDlg::Instance().Window());
    auto* paper = window->findChild<QComboBox*>(QStringLiteral("ctl169"));
    ASSERT_NE(paper, nullptr);
    auto codes = [&] {
        std::vector<unsigned> out;
        for (int i = 0; i < paper->count(); ++i) out.push_back(paper->itemData(i).toUInt());
        return out;
    };
    CurrentModelRecord.BufferMode = 31;  // no paper list
    WorkingParam.PaperSize = 13;
    FillCarrierSheetSizeCombo();
    EXPECT_EQ(codes(), (std::vector<unsigned>{34, 35, 36}));
    EXPECT_EQ(+WorkingParam.PaperSize, 35);
    EXPECT_EQ(+BackSideStore.param.PaperSize, 35);
    EXPECT_EQ(paper->currentData().toUInt(), 35u);

    CurrentModelRecord.BufferMode = 0;
    CurrentModelRecord.CapabilityWord3 = 0x100000;  // automatic carrier-sheet detection
    WorkingParam.PaperSize = 5;
    FillCarrierSheetSizeCombo();
    const std::vector<unsigned> list = codes();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back(), 37u);
    EXPECT_EQ(+WorkingParam.PaperSize, 34);
}

TEST_F(DialogHandlers, PaperAndDuplexControlsOfTheModes) {
    auto* window = static_cast<QWidget*>(CSourceDlg::Instance().Window());
    auto* label = window->findChild<QLabel*>(QStringLiteral("ctl8629"));
    auto* advance = window->findChild<QPushButton*>(QStringLiteral("ctl1294"));
    auto* individual = window->findChild<QCheckBox*>(QStringLiteral("ctl193"));
    auto* multi = window->findChild<QCheckBox*>(QStringLiteral("ctl1298"));
    auto* paper = window->findChild<QComboBox*>(QStringLiteral("ctl169"));
    ASSERT_TRUE(label && advance && individual && multi && paper);
    CurrentModelRecord.SideCount = 1;

    // Carrier-sheet sizes: the carrier-sheet label, no advanced settings
    // outside mode 1 with automatic detection, the box cleared without
    // SetSameDuplex.
    CSourceDlg::Instance().UpdatePaperSizeControls(1);
    EXPECT_EQ(label->text(), QStringLiteral("Paper Si&ze (Carrier Sheet):"));
    EXPECT_FALSE(advance->isEnabled());
    EXPECT_FALSE(individual->isChecked());
    EXPECT_FALSE(individual->isEnabled());
    CSourceDlg::Instance().UpdatePaperSizeControls(0);
    EXPECT_EQ(label->text(), QStringLiteral("Paper Si&ze:"));
    EXPECT_TRUE(advance->isEnabled());

    // Front-back combined: the custom size chosen, multi-image off on a
    // multi-image model.
    CurrentModelRecord.CapabilityWord1 = 0x2000000;
    CurrentModelRecord.MultiImageFlags = 0x1;
    WorkingParam.PaperSize = 3;
    WorkingParam.SetSameDuplex = 1;
    multi->setEnabled(true);
    CSourceDlg::Instance().UpdateDuplexControls();
    EXPECT_EQ(+WorkingParam.PaperSize, 0);
    EXPECT_EQ(paper->currentData().toUInt(), 0u);
    EXPECT_FALSE(multi->isEnabled());
    EXPECT_TRUE(individual->isChecked());
}

TEST_F(DialogHandlers, DitherPatternOfTheOtherSide) {
    ImageSlotParamEx own{}, other{};
    std::strcpy(own.DownloadDither1, "a.pat");
    std::strcpy(own.DownloadDither3, "Fine.PAT");
    std::strcpy(other.DownloadDither2, "fine.pat");
    WORD index = 99;
    other.DitherIndex = 1;
    EXPECT_TRUE(FindDitherPatternIndex(own, other, &index));
    EXPECT_EQ(index, 2);  // found without regard to case
    index = 99;
    other.DitherIndex = 0;  // empty name
    EXPECT_FALSE(FindDitherPatternIndex(own, other, &index));
    other.DitherIndex = 8;  // beyond the list
    EXPECT_FALSE(FindDitherPatternIndex(own, other, &index));
    std::strcpy(other.DownloadDither2, "none.pat");
    other.DitherIndex = 1;
    EXPECT_FALSE(FindDitherPatternIndex(own, other, &index));
    EXPECT_EQ(index, 99);
}

// A long page leaves the paper size and the scanning area to the long-page
// sizes: the paper controls and the area edits are disabled.
TEST_F(DialogHandlers, PaperAndAreaControlsFollowTheLongPage) {
    auto* window = static_cast<QWidget*>(CSourceDlg::Instance().Window());
    auto* paper = window->findChild<QComboBox*>(QStringLiteral("ctl169"));
    auto* left = window->findChild<QLineEdit*>(QStringLiteral("ctl174"));
    auto* customPaper = window->findChild<QPushButton*>(QStringLiteral("ctl147"));
    ASSERT_TRUE(paper && left && customPaper);
    WorkingParam.LongPage = 1;
    EnablePaperSizeControls(true);
    EXPECT_FALSE(paper->isEnabled());
    EXPECT_FALSE(customPaper->isEnabled());
    EXPECT_FALSE(left->isEnabled());
    WorkingParam.LongPage = 0;
    EnablePaperSizeControls(false);
    EXPECT_TRUE(paper->isEnabled());
    EXPECT_TRUE(customPaper->isEnabled());
    EXPECT_TRUE(left->isEnabled());
}

}  // namespace
