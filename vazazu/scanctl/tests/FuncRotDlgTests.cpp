// The rotation page of the Option dialog on its own: the detection kinds a
// model offers and the records it resets at once, the priority slider, the
// rotation, binding, overscan, hole-punch, split-image and offset values
// written on commit, the refusals of a detection kind and the enabling.
#include "vazazu/scanctl/dialogs/FuncRotDlg.h"
#include "vazazu/scanctl/tests/DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

#include <memory>
#include <vector>

namespace {

class RotationPage : public dlgtest::PageTest<CFuncRotDlg> {
protected:
    void SetUp() override {
        PageTest::SetUp();
        CurrentModelRecord.DuplexCapable = 1;
    }
};

TEST_F(RotationPage, DetectionKindsOfTheModel) {
    struct Case {
        DWORD detection, deskew, pageSize;
        DWORD option;
        WORD flatbed;
        std::vector<unsigned> items;
    } cases[] = {
        {0, 0, 0, 0, 0, {0}},
        {0x2, 0, 0, 0, 0, {0, 1}},
        {0x800, 1, 0, 0, 0, {0, 1, 2}},
        {0x4 | 0x40, 0, 1, 0, 0, {0, 3, 4, 4}},
        {0x80, 0, 0, 0, 0, {0, 6}},
        {0x80, 0, 0, 0, 1, {0}},                // no end of page + black background on the flatbed
        {0x2 | 0x4, 1, 0, 0x40, 1, {0}},        // the option byte's flatbed rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detection);
        CurrentModelRecord.AutoDetectMask = c.detection;
        CurrentModelRecord.SizeDetectOptionA = c.deskew;
        CurrentModelRecord.PageGuideSupport = c.pageSize;
        CurrentModelRecord.CapabilityWord3 = c.option;  // its low byte is the option byte
        WorkingParam.PaperSupply = c.flatbed;
        Open();
        EXPECT_EQ(Items(kCtlRotDetection), c.items);
    }
}

// Both background kinds store 4; the resets of the open reach the working
// record even without a commit.
TEST_F(RotationPage, BackgroundsStoreFourAndResetsTakeEffectAtOnce) {
    CurrentModelRecord.AutoDetectMask = 0x4 | 0x40;
    Open();
    Choose(kCtlRotDetection, 4, 1);  // "White Background"
    EXPECT_EQ(Ctl<QComboBox>(kCtlRotDetection)->currentText(), "White Background");
    page_->Commit();
    EXPECT_EQ(+WorkingParam.BorderDetection, 4);
    EXPECT_EQ(+CarrierSheetSetB.param.BorderDetection, 4);
    for (const ImageSlotParam& s : MultiImageParam.Slot) EXPECT_EQ(+s.BorderDetection, 4);

    CurrentModelRecord.AutoDetectMask = 0x2 | 0x80;
    CurrentModelRecord.CapabilityWord3 = 0x40;  // the option byte
    WorkingParam.PaperSupply = 1;
    WorkingParam.BorderDetection = 1;
    Open();
    page_.reset();  // cancelled
    EXPECT_EQ(+WorkingParam.BorderDetection, 0);
}

TEST_F(RotationPage, PrioritySliderOfTheDevice) {
    CurrentModelRecord.CapabilityWord3 = 0x80;  // the highest priority is 3
    WorkingParam.BorderDetectionAcc = 6;
    Open();
    auto* slider = Ctl<QSlider>(kCtlRotPriority);
    EXPECT_EQ(slider->maximum(), 3);
    EXPECT_EQ(slider->value(), 3);
    EXPECT_EQ(Ctl<QLineEdit>(kCtlRotPriorityText)->text(), "3");
    EXPECT_EQ(Ctl<QLineEdit>(kCtlRotPriorityMax)->text(), "3");
    EXPECT_FALSE(Ctl<QWidget>(kCtlRotExplanation0 + 3)->isHidden());
    slider->setValue(1);
    EXPECT_EQ(Ctl<QLineEdit>(kCtlRotPriorityText)->text(), "1");
    page_->Commit();
    EXPECT_EQ(+WorkingParam.BorderDetectionAcc, 3);
    EXPECT_EQ(+WorkingParam.DummyDetectionAcc, 3);
    EXPECT_EQ(+MultiImageParam.Slot[3].DummyDetectionAcc, 3);

    CurrentModelRecord.CapabilityWord3 = 0;
    WorkingParam.BorderDetectionAcc = 6;
    Open();
    EXPECT_EQ(Ctl<QSlider>(kCtlRotPriority)->maximum(), 2);
    EXPECT_EQ(Ctl<QSlider>(kCtlRotPriority)->value(), 2);
    EXPECT_TRUE(Ctl<QWidget>(kCtlRotExplanation0 + 3)->isHidden());
}

TEST_F(RotationPage, RotationBindingAndOffsetOnCommit) {
    WorkingParam.Rotation = 4;  // no item
    WorkingParam.Binding = 2;
    WorkingParam.OverUnderCrop = 1;
    WorkingParam.OverUnderCropSize = 7;
    Open();
    EXPECT_EQ(Ctl<QComboBox>(kCtlRotDegree)->currentIndex(), -1);
    EXPECT_TRUE(Ctl<QRadioButton>(kCtlRotBook)->isChecked());
    EXPECT_EQ(Ctl<QComboBox>(kCtlRotOffset)->currentText(), " +5 mm");
    page_->Commit();
    EXPECT_EQ(+WorkingParam.Rotation, 0);
    EXPECT_EQ(+WorkingParam.OverUnderCropSize, 5);  // above 5 is committed as 5
    EXPECT_EQ(+WorkingParam.OverUnderCrop, 1);

    WorkingParam.Rotation = 2;
    Open();
    EXPECT_EQ(Ctl<QComboBox>(kCtlRotDegree)->currentText(), "-90.0 degree");
    Choose(kCtlRotDegree, 3);
    Ctl<QRadioButton>(kCtlRotFanfold)->setChecked(true);
    Choose(kCtlRotOffset, static_cast<unsigned>(-3));
    page_->Commit();
    for (const ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
        EXPECT_EQ(+r->Rotation, 3);
        EXPECT_EQ(+r->RotationAngle, 180.0);
        EXPECT_EQ(+r->Binding, 3);
    }
    for (const ImageSlotParam* r : {&WorkingParam, &CarrierSheetSetA.param}) {
        EXPECT_EQ(+r->OverUnderCrop, 2);
        EXPECT_EQ(+r->OverUnderCropSize, 3);
    }
    // Single-image output: the rotation goes into the multi-image slots too.
    EXPECT_EQ(+MultiImageParam.Slot[0].Rotation, 3);
    EXPECT_EQ(+MultiImageParam.Slot[2].OverUnderCrop, 2);
}

// Overscan is kept only with the background kinds; hole punch and split
// image are written as the page shows them.
TEST_F(RotationPage, OverscanHolePunchAndSplitImage) {
    CurrentModelRecord.AutoDetectMask = 0x4;
    CurrentModelRecord.PageGuideSupport = 0x4;
    CurrentModelRecord.CapabilityWord3 = 0x1000;  // split images
    WorkingParam.BorderDetection = 4;
    WorkingParam.DefaultOverScan = 4;
    WorkingParam.DivideMode = 1;
    Open();
    auto* overscan = Ctl<QCheckBox>(kCtlRotOverscan);
    EXPECT_TRUE(overscan->isChecked());
    EXPECT_TRUE(overscan->isEnabled());
    EXPECT_TRUE(Ctl<QCheckBox>(kCtlRotSplit)->isChecked());
    Choose(kCtlRotHolePunch, 2);
    page_->Commit();
    EXPECT_EQ(+WorkingParam.DefaultOverScan, 4);
    EXPECT_EQ(+BackSideStore.param.PunchHoleRmove, 2);
    EXPECT_EQ(+WorkingParam.DivideMode, 1);

    Open();
    Choose(kCtlRotDetection, 3);  // page-size detection: overscan off
    EXPECT_FALSE(Ctl<QCheckBox>(kCtlRotOverscan)->isEnabled());
    page_->Commit();
    EXPECT_EQ(+WorkingParam.DefaultOverScan, 0);
    EXPECT_EQ(+MultiImageParam.Slot[1].DefaultOverScan, 0);

    // Without split images the check is off and the record cleared at once.
    CurrentModelRecord.CapabilityWord3 = 0;
    WorkingParam.DivideMode = 1;
    Open();
    EXPECT_FALSE(Ctl<QCheckBox>(kCtlRotSplit)->isEnabled());
    EXPECT_EQ(+WorkingParam.DivideMode, 0);
}

// Scanner kind 12 refuses automatic deskew in colour and puts the previous
// kind back; with bit 7 of the auto-feature word (byte 114) it refuses the
// page size detection too, under the other message. Bit 0x80 of the
// detection flags (byte 134) is not that bit.
TEST_F(RotationPage, ColourRefusesAutomaticDeskewOnKindTwelve) {
    CurrentModelRecord.FamilyCode = 12;
    CurrentModelRecord.AutoDetectMask = 0x8 | 0x80;
    CurrentModelRecord.PageGuideSupport = 1;
    WorkingParam.ImageComposition = 5;
    Open();
    Choose(kCtlRotDetection, 3);
    EXPECT_FALSE(Shown("cannot be used with Color."));
    EXPECT_EQ(page_->DetectionKind(), 3);
    Choose(kCtlRotDetection, 2);
    EXPECT_TRUE(Shown("Automatic Deskew cannot be used with Color."));
    EXPECT_EQ(Ctl<QComboBox>(kCtlRotDetection)->currentData().toUInt(), 3u);
    EXPECT_EQ(page_->DetectionKind(), 3);
    page_->Commit();
    EXPECT_EQ(+WorkingParam.BorderDetection, 3);

    plat::ClearShownMessageBoxes();
    WorkingParam.BorderDetection = 0;
    CurrentModelRecord.Field114 = 0x80;
    Open();
    Choose(kCtlRotDetection, 3);
    EXPECT_TRUE(Shown("Automatic Deskew and Automatic Page Size Detection cannot be used with Color."));
    EXPECT_EQ(page_->DetectionKind(), 0);
}

TEST_F(RotationPage, BindingNeedsADuplexUnit) {
    CurrentModelRecord.DuplexCapable = 0;
    Open();
    EXPECT_FALSE(Ctl<QRadioButton>(kCtlRotBook)->isEnabled());
    EXPECT_FALSE(Ctl<QWidget>(kCtlRotBindingIcon)->isHidden());
    EXPECT_EQ(Ctl<QLabel>(kCtlRotBookPicture)->property("bitmap").toInt(), 155);
    CurrentModelRecord.DuplexCapable = 1;
    Open();
    EXPECT_TRUE(Ctl<QRadioButton>(kCtlRotBook)->isEnabled());
    EXPECT_TRUE(Ctl<QWidget>(kCtlRotBindingIcon)->isHidden());
    EXPECT_EQ(Ctl<QLabel>(kCtlRotBookPicture)->property("bitmap").toInt(), 154);
}

}  // namespace
