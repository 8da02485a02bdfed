// The threshold pages and the Quality page of the advanced image dialog:
// what they show for a record and a model, and what Commit writes.
#include "ImagePageFixture.h"

#include "vazazu/scanctl/dialogs/ImageEmpDlg.h"
#include "vazazu/scanctl/dialogs/ImageTvqDlgs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

using scanctltest::ImagePageTest;

namespace {

class ThresholdPage : public ImagePageTest {
protected:
    // Create runs under the fixture's host dialog, and the caller owns the page. As a local of the
    // test body it is destroyed before TearDown resets the host. EXPECT is used because ASSERT
    // can't be used in a function that returns a value.
    template <class Page>
    std::unique_ptr<Page> Open() {
        auto page = std::make_unique<Page>();
        EXPECT_TRUE(page->Create(host_.get()));
        return page;
    }
    // Looked up again at each call, so after a page is replaced the helpers find the new page's
    // controls rather than stale pointers.
    static QSlider* Slider(CImagePage& p) { return Ctl<QSlider>(p.Window(), kCtlTvqSlider); }
    static QComboBox* Noise(CImagePage& p) { return Ctl<QComboBox>(p.Window(), kCtlTvqNoise); }
    static QCheckBox* Box(CImagePage& p, int id) { return Ctl<QCheckBox>(p.Window(), id); }
};

TEST_F(ThresholdPage, TheGammaCurveOfEachScanModeIsRemembered) {
    WorkingParamEx.ScanMode = 0;
    WorkingParamEx.DensityCurveOCR = 4;
    WorkingParamEx.DensityCurveDTP = 7;
    WorkingParamEx.GammaCurveOCR = 1;  // "OCR 2"
    WorkingParamEx.GammaCurveDTP = 3;  // "Even"
    WorkingParamEx.FilterOn = 1;
    WorkingParamEx.FilterSize4x4 = 1;
    auto page = Open<CImageTvq>();
    QWidget* w = page->Window();
    auto* curve = Ctl<QComboBox>(w, kCtlTvqGammaCurve);
    // The combo's contents follow the scan mode: curves 0 and 1 in OCR mode, 2 and 3 in Image
    // mode. Since the list is refilled at each switch, the choice of the hidden mode has to be
    // remembered by the page.
    EXPECT_EQ(Items(curve), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(Selected(curve), 1u);
    EXPECT_EQ(Slider(*page)->maximum(), 5);
    EXPECT_EQ(Slider(*page)->value(), 4);
    EXPECT_EQ(Ctl<QLineEdit>(w, kCtlTvqCurveEdit)->text(), "4");
    EXPECT_TRUE(Ctl<QRadioButton>(w, kCtlTvqLightDensity)->isChecked());
    EXPECT_FALSE(Ctl<QRadioButton>(w, kCtlTvqNormal)->isEnabled());  // density only for images
    EXPECT_EQ(Selected(Noise(*page)), 4u);

    // To Image: "Even" comes back; choose "Dark Image"; back to OCR: "OCR 2".
    Ctl<QRadioButton>(w, kCtlTvqImage)->click();
    EXPECT_EQ(Items(curve), (std::vector<unsigned>{2, 3}));
    EXPECT_EQ(Selected(curve), 3u);
    EXPECT_FALSE(Slider(*page)->isEnabled());
    // The item is found by its data, since its position in the list differs from its value: curve
    // 2 sits at index 0.
    curve->setCurrentIndex(curve->findData(2));
    Ctl<QRadioButton>(w, kCtlTvqOcr)->click();
    EXPECT_EQ(Selected(curve), 1u);
    Ctl<QRadioButton>(w, kCtlTvqImage)->click();
    EXPECT_EQ(Selected(curve), 2u);
    // Committed in Image mode: the OCR curve from memory, the Image curve from the combo.
    Ctl<QRadioButton>(w, kCtlTvqNormal)->setChecked(true);
    page->Commit();
    // The unary plus hands gtest a promoted copy, so it compares and prints a plain integer
    // instead of binding a reference to the record's member.
    EXPECT_EQ(+WorkingParamEx.ScanMode, 1);
    EXPECT_EQ(+WorkingParamEx.GammaCurveOCR, 1);
    EXPECT_EQ(+WorkingParamEx.GammaCurveDTP, 2);
    // Normal density is stored as 6 and replaces the 7 that stood for light density, while the OCR
    // position of 4 is kept in its own field.
    EXPECT_EQ(+WorkingParamEx.DensityCurveDTP, 6);
    EXPECT_EQ(+WorkingParamEx.DensityCurveOCR, 4);
    EXPECT_EQ(+WorkingParamEx.FilterOn, 1);
    EXPECT_EQ(+WorkingParamEx.FilterSize4x4, 1);
}

TEST_F(ThresholdPage, NoiseRemovalNoneOnBothPages) {
    // {model kind, FilterSize2x2 stored with "None"}.
    for (const auto& [kind, twoByTwo] : {std::pair{0, 1}, std::pair{2, 0}}) {
        SCOPED_TRACE(kind);
        // Kind 0 is tried with CImageTvq and kind 2 with CImageTvq3; the base class pointer below
        // lets both share the same checks.
        CurrentModelRecord.ImageProcessingMode = static_cast<WORD>(kind);
        CurrentModelRecord.ImageFlags = 0x200;  // noise removal on the reduced page
        WorkingParamEx.FilterOn = 1;
        WorkingParamEx.FilterSize2x2 = 0;
        WorkingParamEx.FilterSize3x3 = 1;
        // The field is the inverse of the box: 1 shows it cleared, and checking it stores 0.
        WorkingParamEx.Filtering = 1;  // ball-point pen mode off
        std::unique_ptr<CThresholdPage> page;
        if (kind == 0)
            page = Open<CImageTvq>();
        else
            page = Open<CImageTvq3>();
        EXPECT_EQ(Items(Noise(*page)), (std::vector<unsigned>{0, 2, 3, 4, 5}));
        EXPECT_EQ(Selected(Noise(*page)), 3u);
        EXPECT_FALSE(Box(*page, kCtlTvqBallpoint)->isChecked());
        Noise(*page)->setCurrentIndex(0);
        Box(*page, kCtlTvqBallpoint)->setChecked(true);
        page->Commit();
        EXPECT_EQ(+WorkingParamEx.FilterOn, 0);
        // "None" clears FilterOn on both pages, but the full page also sets FilterSize2x2 to 1
        // while the reduced one leaves 0. The field starts at 0, so the full page must actually
        // write it.
        EXPECT_EQ(+WorkingParamEx.FilterSize2x2, twoByTwo);
        EXPECT_EQ(+WorkingParamEx.Filtering, 0);
    }
}

TEST_F(ThresholdPage, TheReducedPageByModelKind) {
    // Kind 3: three positions, Equal to White disabled; committing stores
    // OCR scan mode, Normal density and the fixed curves 0 and 2.
    CurrentModelRecord.ImageProcessingMode = 3;
    WorkingParamEx = {};
    // Apart from the slider's position, the starting values differ from what committing stores at
    // kind 3, so each expectation below shows a write and not a leftover.
    WorkingParamEx.ScanMode = 1;
    WorkingParamEx.DensityCurveOCR = 2;
    WorkingParamEx.DensityCurveDTP = 7;
    WorkingParamEx.GammaCurveOCR = 1;
    WorkingParamEx.GammaCurveDTP = 3;
    auto page = Open<CImageTvq3>();
    EXPECT_EQ(Slider(*page)->maximum(), 2);
    // The slider takes the OCR density of 2 even though the record says Image mode, because the
    // reduced page works on the OCR value alone.
    EXPECT_EQ(Slider(*page)->value(), 2);
    EXPECT_FALSE(Box(*page, kCtlTvqEqualToWhite)->isEnabled());
    EXPECT_FALSE(Noise(*page)->isEnabled());  // the model has no noise removal here
    Slider(*page)->setValue(1);
    EXPECT_EQ(Ctl<QLineEdit>(page->Window(), kCtlTvqCurveEdit)->text(), "1");
    page->Commit();
    EXPECT_EQ(+WorkingParamEx.ScanMode, 0);
    EXPECT_EQ(+WorkingParamEx.DensityCurveOCR, 1);
    EXPECT_EQ(+WorkingParamEx.DensityCurveDTP, 6);
    EXPECT_EQ(+WorkingParamEx.GammaCurveOCR, 0);
    EXPECT_EQ(+WorkingParamEx.GammaCurveDTP, 2);
    // The page goes before the model record changes, so the next one is built from the new kind
    // with no earlier page still open.
    page.reset();

    // Kind 2: eight positions; smoothing turns the noise removal off.
    CurrentModelRecord.ImageProcessingMode = 2;
    CurrentModelRecord.ImageFlags = 0x200;
    page = Open<CImageTvq3>();
    EXPECT_EQ(Slider(*page)->maximum(), 7);
    EXPECT_TRUE(Noise(*page)->isEnabled());
    // click() is used rather than setChecked() because it acts as a user's click would, including
    // the notification for it. The second click must undo the first, so the noise combo follows
    // the box both ways.
    Box(*page, kCtlTvqSmoothing)->click();
    EXPECT_FALSE(Noise(*page)->isEnabled());
    Box(*page, kCtlTvqSmoothing)->click();
    EXPECT_TRUE(Noise(*page)->isEnabled());
    page.reset();

    // Kinds 4 and 5: no ball-point and smoothing boxes, no Equal to White.
    CurrentModelRecord.ImageProcessingMode = 5;
    page = Open<CImageTvq3>();
    EXPECT_FALSE(Box(*page, kCtlTvqBallpoint)->isEnabled());
    EXPECT_FALSE(Box(*page, kCtlTvqSmoothing)->isEnabled());
    // isHidden reports an explicit hide of the control itself, so the result does not depend on
    // whether the window around it is on screen.
    EXPECT_TRUE(Box(*page, kCtlTvqEqualToWhite)->isHidden());
}

class QualityPage : public ImagePageTest {
protected:
    std::unique_ptr<CImageEmpDlg> Open() {
        auto page = std::make_unique<CImageEmpDlg>();
        EXPECT_TRUE(page->Create(host_.get()));
        return page;
    }
    static QRadioButton* Radio(CImagePage& p, int id) { return Ctl<QRadioButton>(p.Window(), id); }
};

TEST_F(QualityPage, OnlyNoneIsOfferedAndAnUnknownValueShowsNone) {
    WorkingParam.ImageComposition = 5;
    WorkingParamEx.SaveColorEmphasis = 3;
    auto page = Open();
    // A stored 3 is shown as High although that button is disabled: the page displays the old
    // setting but does not let it be chosen again. Once None is clicked, it can't be restored.
    EXPECT_TRUE(Radio(*page, kCtlEmpHigh)->isChecked());
    for (int id : {kCtlEmpHigh, kCtlEmpMid, kCtlEmpLow, kCtlEmpDescreen1, kCtlEmpDescreen4})
        EXPECT_FALSE(Radio(*page, id)->isEnabled()) << id;
    EXPECT_TRUE(Radio(*page, kCtlEmpNone)->isEnabled());
    EXPECT_TRUE(Radio(*page, kCtlEmpEdgeExtract)->isHidden());
    Radio(*page, kCtlEmpNone)->click();
    page->Commit();
    EXPECT_EQ(+WorkingParamEx.SaveColorEmphasis, 0);
    page.reset();

    // 4 matches none of the buttons, so the page falls back to None instead of opening with
    // nothing selected.
    WorkingParamEx.SaveColorEmphasis = 4;
    page = Open();
    EXPECT_TRUE(Radio(*page, kCtlEmpNone)->isChecked());
}

TEST_F(QualityPage, TheWhiteLevelFollowerLockIsNotAppliedAndTheReverseRules) {
    CurrentModelRecord.BackgroundSupport = 1;
    CurrentModelRecord.CapabilityWord3 = 0x100;  // the white level follower locked
    CurrentModelRecord.ImageFlags = 0x4;          // reverse allowed
    WorkingParam.ImageComposition = 6;
    WorkingParam.ReverseImageForm = 1;
    auto page = Open();
    auto* wlf = Ctl<QComboBox>(page->Window(), kCtlEmpWlf);
    // Compensate and auto are both 0 here, which is shown as item 0. Choosing item 1 is stored as
    // BackGroundAuto 1 with BackGroundCompensate still 0, so one combo stands for two fields.
    EXPECT_EQ(Selected(wlf), 0u);
    EXPECT_TRUE(wlf->isEnabled());
    auto* reverse = Ctl<QCheckBox>(page->Window(), kCtlEmpReverse);
    EXPECT_TRUE(reverse->isChecked());
    EXPECT_TRUE(reverse->isEnabled());
    wlf->setCurrentIndex(wlf->findData(1));
    page->Commit();
    EXPECT_EQ(+WorkingParam.BackGroundCompensate, 0);
    EXPECT_EQ(+WorkingParam.BackGroundAuto, 1);
    EXPECT_EQ(+WorkingParam.ReverseImageForm, 1);
    page.reset();

    // Reverse rule 9 clears and disables the reverse of a colour image.
    CurrentModelRecord.MaintenanceFlags = 0x200;
    page = Open();
    reverse = Ctl<QCheckBox>(page->Window(), kCtlEmpReverse);
    EXPECT_FALSE(reverse->isChecked());
    EXPECT_FALSE(reverse->isEnabled());
    page->Commit();
    EXPECT_EQ(+WorkingParam.ReverseImageForm, 0);
}

}  // namespace
