// The job and cache page of the Option dialog on its own: the cache choices
// a model offers and their record fields, the multifeed list, the memory
// check, the two blank-page forms, the enabling rules and the commit.
#include "vazazu/scanctl/dialogs/FuncOptDlg.h"
#include "vazazu/scanctl/tests/DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <memory>
#include <vector>

namespace {

class JobCachePage : public dlgtest::PageTest<CFuncOptDlg> {
protected:
    void SetUp() override {
        PageTest::SetUp();
        CurrentModelRecord.ScannerMemoryCapable = 1;
        CurrentModelRecord.BlankSkipSupport = 1;
        CurrentModelRecord.DoubleFeedFamily = 0x1;
    }
};

TEST(CacheCodes, FieldsAndCodesBothWays) {
    const struct {
        WORD cacheMode, scannerMemory, code;
    } rows[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {0, 1, 3}, {2, 1, 4}};
    for (const auto& r : rows) {
        ImageSlotParam s{};
        s.ReadAhead = r.cacheMode;
        s.HardwareCache = r.scannerMemory;
        EXPECT_EQ(CacheCodeOfRecord(s), r.code);
        WORD mode = 9, memory = 9;
        CacheFieldsOfCode(r.code, &mode, &memory);
        EXPECT_EQ(mode, r.cacheMode);
        EXPECT_EQ(memory, r.scannerMemory);
    }
    WORD mode = 9, memory = 9;
    CacheFieldsOfCode(5, &mode, &memory);
    EXPECT_EQ(mode, 9);  // outside 0-4: kept
}

TEST_F(JobCachePage, CacheChoicesOfTheModelAndTheBlankSkip) {
    WorkingParam.ReadAhead = 1;
    Open();
    EXPECT_EQ(Items(kCtlOptCache), (std::vector<unsigned>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Ctl<QComboBox>(kCtlOptCache)->currentData().toUInt(), 1u);
    EXPECT_EQ(lastCacheChoice, 1);
    EXPECT_EQ(CacheChangedFlag, 1u);
    EXPECT_FALSE(Ctl<QWidget>(kCtlOptMemory)->isEnabled());  // only for RAM caches

    // Blank-page skip turned on: only the RAM caches remain.
    Ctl<QCheckBox>(kCtlOptBlankSkip)->setChecked(true);
    page_->OnBlankSkipClicked();
    EXPECT_EQ(Items(kCtlOptCache), (std::vector<unsigned>{2, 4}));
    EXPECT_EQ(Ctl<QComboBox>(kCtlOptCache)->currentData().toUInt(), 2u);
    EXPECT_TRUE(Ctl<QWidget>(kCtlOptMemory)->isEnabled());
    Ctl<QCheckBox>(kCtlOptBlankSkip)->setChecked(false);
    page_->OnBlankSkipClicked();
    EXPECT_EQ(Ctl<QComboBox>(kCtlOptCache)->currentData().toUInt(), 1u);  // the last choice again

    CurrentModelRecord.ScannerMemoryCapable = 0;
    Open();
    EXPECT_EQ(Items(kCtlOptCache), (std::vector<unsigned>{0, 1, 2}));
    CurrentModelRecord.MemoryReadFlags = 128;  // no cache choice
    Open();
    EXPECT_FALSE(Ctl<QWidget>(kCtlOptCache)->isEnabled());
}

// With the ultrasonic condition and the notification-only option the
// multifeed list has eight items, codes 0-7; a hardware setting the model
// cannot do shows as none.
TEST_F(JobCachePage, MultifeedChoices) {
    CurrentModelRecord.DoubleFeedFamily = 0x401;
    CurrentModelRecord.CapabilityWord3 = 0x4;  // the option byte: ultrasonic
    ModuleSettings().InformMFOccurred = 1;
    Open();
    auto* feed = Ctl<QComboBox>(kCtlOptMultifeed);
    EXPECT_EQ(Items(kCtlOptMultifeed), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(feed->itemText(2), "Check Overlapping (Ultrasonic)");
    CurrentModelRecord.DoubleFeedFamily = 0x400;
    CurrentModelRecord.CapabilityWord3 = 0;
    ModuleSettings().InformMFOccurred = 0;
    WorkingParam.DoubleFeed = 1;
    Open();
    feed = Ctl<QComboBox>(kCtlOptMultifeed);
    EXPECT_EQ(Items(kCtlOptMultifeed), (std::vector<unsigned>{0, 2, 3, 4}));
    EXPECT_EQ(feed->itemText(1), "Check thickness");
    EXPECT_EQ(feed->currentData().toUInt(), 0u);
}

TEST_F(JobCachePage, MemorySizeIsCorrectedAndRefused) {
    for (auto [typed, corrected] : {std::pair{"0", "1"}, std::pair{"250", "200"}}) {
        Open();
        Ctl<QLineEdit>(kCtlOptMemory)->setText(typed);
        EXPECT_EQ(page_->Validate(), Ctl<QLineEdit>(kCtlOptMemory));
        EXPECT_EQ(Ctl<QLineEdit>(kCtlOptMemory)->text(), corrected);
        EXPECT_EQ(page_->Validate(), nullptr);  // the corrected value passes
    }
}

// A multi-level read (grey) takes one sensitivity of 0-5; a binary read
// the two dot ratios of 0-15 in steps of 0.2 %.
TEST_F(JobCachePage, BlankPageForms) {
    WorkingParam.ImageComposition = 2;
    WorkingParamEx.SkipRateColors = 9;
    WorkingParamEx.BlankSkipEnable = 1;
    Open();
    EXPECT_TRUE(page_->MultiLevel());
    auto* black = Ctl<QSlider>(kCtlOptBlackSlider);
    EXPECT_EQ(black->maximum(), 5);
    EXPECT_EQ(black->value(), 5);
    EXPECT_EQ(Ctl<QLineEdit>(kCtlOptBlackText)->text(), "5");
    EXPECT_TRUE(Ctl<QWidget>(kCtlOptWhiteSlider)->isHidden());
    EXPECT_FALSE(Ctl<QWidget>(kCtlOptHigh)->isHidden());
    EXPECT_EQ(Ctl<QLabel>(kCtlOptBlackLabel)->text(), "&Sensitivity:");
    EXPECT_TRUE(black->isEnabled());
    black->setValue(2);
    page_->Commit(false);
    EXPECT_EQ(+WorkingParamEx.SkipRateColors, 2);
    EXPECT_EQ(+BackSideStore.ex.SkipRateColors, 2);
    EXPECT_EQ(+BackSideStore.ex.BlankSkipEnable, 1);

    WorkingParam.ImageComposition = 0;
    WorkingParam.SkipRateBlack = 5;
    WorkingParam.SkipRateWhite = 0;
    Open();
    EXPECT_FALSE(page_->MultiLevel());
    EXPECT_EQ(Ctl<QSlider>(kCtlOptBlackSlider)->maximum(), 15);
    EXPECT_EQ(Ctl<QSlider>(kCtlOptBlackSlider)->pageStep(), 4);
    EXPECT_EQ(Ctl<QLineEdit>(kCtlOptBlackText)->text(), "1.0");
    EXPECT_EQ(Ctl<QLineEdit>(kCtlOptWhiteText)->text(), "--");
    EXPECT_EQ(Ctl<QLabel>(kCtlOptBlackLabel)->text(), "&Black Dots Ratio:");
    Ctl<QSlider>(kCtlOptWhiteSlider)->setValue(3);
    EXPECT_EQ(Ctl<QLineEdit>(kCtlOptWhiteText)->text(), "0.6");
    // The multi-level read changed meanwhile: the reset stores no ratios.
    page_->Commit(true);
    EXPECT_EQ(+WorkingParam.SkipRateBlack, 0);
    EXPECT_EQ(+FrontSideStore.param.SkipRateWhite, 0);
}

// The rotation page's detection choice reaches this page on a tab change
// and may turn the read multi-level.
TEST_F(JobCachePage, RefreshFromTheRotationPage) {
    WorkingParam.SpeedPriorityRes = 2;
    Open();
    EXPECT_FALSE(page_->MultiLevel());
    CurrentModelRecord.GrayForSpeedPriority = 1;
    ImageSlotParam copy = WorkingParam;
    copy.BorderDetection = 3;
    page_->RefreshFromRotation(3, 1, copy, WorkingParamEx);
    EXPECT_TRUE(page_->MultiLevel());
}

TEST_F(JobCachePage, CommitWritesTheRecords) {
    CurrentModelRecord.JobSeparationSupport = 1;
    CurrentModelRecord.SkewCheckSupport = 1;
    CurrentModelRecord.ExtraFeatureFlags = 1;
    WorkingParam.ContinuousManualFeed = 3;
    Open();
    Choose(kCtlOptBatch, 4);
    Choose(kCtlOptMultifeed, 3);
    Choose(kCtlOptCache, 4);
    Ctl<QLineEdit>(kCtlOptMemory)->setText("64");
    Choose(kCtlOptPrePick, 2);
    EXPECT_TRUE(Ctl<QWidget>(kCtlOptOverSkew)->isEnabled());
    Ctl<QCheckBox>(kCtlOptOverSkew)->setChecked(true);
    page_->Commit(false);
    for (const ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
        EXPECT_EQ(+r->JobSeparation, 4);
        EXPECT_EQ(+r->DoubleFeed, 3);
        EXPECT_EQ(+r->ReadAhead, 2);
        EXPECT_EQ(+r->HardwareCache, 1);
        EXPECT_EQ(+r->CacheSize, 64u);
        EXPECT_EQ(+r->EnablePrePick, 2);
    }
    EXPECT_EQ(+WorkingParam.CheckOverSkew, 1);
    EXPECT_EQ(+FrontSideStore.param.CheckOverSkew, 0);  // the working record only
    EXPECT_EQ(+WorkingParam.ContinuousManualFeed, 1);  // the pass-through flag, written back as 0 or 1
    EXPECT_EQ(+MultiImageParam.Slot[0].DoubleFeed, 0);  // no multi-image output

    // The hardware multifeed setting turns the over-skew check off.
    Open();
    Choose(kCtlOptMultifeed, 1);
    EXPECT_FALSE(Ctl<QWidget>(kCtlOptOverSkew)->isEnabled());
    EXPECT_FALSE(Ctl<QCheckBox>(kCtlOptOverSkew)->isChecked());
}

// In carrier-sheet mode 1 of a narrow model a multifeed check takes the
// scanner's memory away at once and the cache choice follows.
TEST_F(JobCachePage, MultifeedInCarrierSheetModeOne) {
    CurrentModelRecord.CapabilityWord3 = 0x8000;  // carrier-sheet mode 1
    CurrentModelRecord.DuplexCapable = 1;
    CurrentModelRecord.SourceFlags = 0x2;
    WorkingParam.CombineMode = 1;
    WorkingParam.ReadAhead = 2;
    WorkingParam.HardwareCache = 1;
    Open();
    ASSERT_EQ(Ctl<QComboBox>(kCtlOptCache)->currentData().toUInt(), 4u);
    Choose(kCtlOptMultifeed, 3);
    EXPECT_EQ(+WorkingParam.HardwareCache, 0);
    EXPECT_EQ(Items(kCtlOptCache), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(Ctl<QComboBox>(kCtlOptCache)->currentData().toUInt(), 2u);
}

}  // namespace
