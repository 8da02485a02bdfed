// The main dialog's value edits: brightness, contrast and threshold beside
// their sliders, the scanning-area edits in each unit against the model's
// limits, the resolution edit with its spin arrows, the image-size estimate
// and the dialogs' value list; and a typed resolution reaching the source's
// capabilities through DS_Entry with the real support library.
#include "vazazu/scanctl/dialogs/SourceDlg.h"
#include "vazazu/scanctl/dialogs/SourceDlgEdits.h"
#include "vazazu/scanctl/dialogs/SourceDlgHandlers.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/tests/DialogTestSupport.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

#include "platform/base/GlobalMemory.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>

#include <cstring>

namespace {

using dlgtest::Find;
using dlgtest::Type;

class ValueEdits : public dlgtest::DialogState {
protected:
    void SetUp() override {
        DialogState::SetUp();
        CurrentModelRecord.BufferMode = 0;  // {1200, 1200, 10200, 16800}
        editState_ = DialogEditState();
        DialogEditState() = SourceDlgEditState{};
        DialogChoices() = SourceDlgChoices{};
        ASSERT_TRUE(CSourceDlg::Instance().Create());
        CSourceDlg::Instance().RefreshAfterChange(1, 0);
        CSourceDlg::Instance().Show();
        window = static_cast<QWidget*>(CSourceDlg::Instance().Window());
    }
    void TearDown() override {
        CSourceDlg::Instance().Destroy();
        DialogEditState() = editState_;
        DialogState::TearDown();
    }
    QLineEdit* Edit(int id) { return Find<QLineEdit>(window, id); }

    QWidget* window = nullptr;
    SourceDlgEditState editState_;
};

TEST_F(ValueEdits, ToneEditsStoreTheValueAndMoveTheirSlider) {
    struct Case {
        int edit, slider;
        WORD reversed;
        const char* text;
        WORD stored;
        int slider0, sliderAfter;  // the slider before and after
    } cases[] = {
        {kCtlBrightnessEdit, kCtlBrightness, 0, "100", 100, 50, 100},
        {kCtlBrightnessEdit, kCtlBrightness, 1, "100", 156, 50, 100},  // the scale runs the other way
        {kCtlBrightnessEdit, kCtlBrightness, 0, "0", 0, 50, 50},       // stored, the slider stays
        {kCtlBrightnessEdit, kCtlBrightness, 1, "256", 0, 50, 50},
        {kCtlContrastEdit, kCtlContrast, 1, "40", 216, 50, 40},
        {kCtlThresholdEdit, kCtlThreshold, 1, "40", 40, 50, 40},       // the threshold is never reversed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " on " + std::to_string(c.edit));
        SourceOptions().BrightnessMode = c.reversed;
        auto* slider = Find<QSlider>(window, c.slider);
        ASSERT_NE(slider, nullptr);
        {
            const bool was = slider->blockSignals(true);
            slider->setValue(c.slider0);
            slider->blockSignals(was);
        }
        Type(Edit(c.edit), c.text);
        const WORD stored = c.edit == kCtlBrightnessEdit ? WorkingParam.Brightness
                            : c.edit == kCtlContrastEdit ? WorkingParam.Contrast
                                                         : WorkingParam.Threshold;
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(slider->value(), c.sliderAfter);
    }
    // Not a number: nothing changes.
    WorkingParam.Brightness = 77;
    Type(Edit(kCtlBrightnessEdit), "x");
    EXPECT_EQ(+WorkingParam.Brightness, 77);
}

TEST_F(ValueEdits, BrightnessGoesIntoThePerColourCopiesOfColourScans) {
    WorkingParam.ImageComposition = 0;
    Type(Edit(kCtlBrightnessEdit), "90");
    EXPECT_EQ(+WorkingParamEx.BrightnessRed, 0);
    WorkingParam.ImageComposition = 5;
    Type(Edit(kCtlBrightnessEdit), "91");
    EXPECT_EQ(+WorkingParamEx.BrightnessRed, 91);
    EXPECT_EQ(+WorkingParamEx.BrightnessBlue, 91);
    // Grey on a model whose colour selection lacks bit 4.
    WorkingParam.ImageComposition = 2;
    Type(Edit(kCtlBrightnessEdit), "92");
    EXPECT_EQ(+WorkingParamEx.BrightnessGreen, 92);
    CurrentModelRecord.ToneFlags = 0x10;
    Type(Edit(kCtlBrightnessEdit), "93");
    EXPECT_EQ(+WorkingParamEx.BrightnessGreen, 92);
}

// A slider moved by the user types its position and stores it.
TEST_F(ValueEdits, SliderTypesItsPosition) {
    auto* slider = Find<QSlider>(window, kCtlThreshold);
    slider->setValue(200);
    EXPECT_EQ(Edit(kCtlThresholdEdit)->text(), "200");
    EXPECT_EQ(+WorkingParam.Threshold, 200);
}

struct AreaCase {
    WORD unit;
    int edit;
    const char* text;
    const char* offset;
    int message;
    DWORD value;
};

TEST_F(ValueEdits, ScanAreaEditsInEveryUnit) {
    WorkingParam.RegionLeft = 4724;  // 10 mm
    const AreaCase cases[] = {
        {0, kCtlLeft, "7.5", "", 0, 90000},      // leaves room for the 1-inch minimum
        {0, kCtlLeft, "7.501", "", 4002, 0},
        {0, kCtlLeft, "1", "", 0, 12000},        // the minimum itself
        {0, kCtlWidth, "7.9", "0.5", 0, 94800},
        {0, kCtlWidth, "0.999", "0", 4002, 0},
        {0, kCtlWidth, "8.001", "0.5", 4002, 0},
        {1, kCtlWidth, "206", "10", 0, 102000 - 4724},  // to the maximum: maximum - the stored left
        {1, kCtlWidth, "100", "10", 0, 47244},   // round-half-up(100 x 120000 / 254)
        {1, kCtlWidth, "207", "10", 4002, 0},
        {1, kCtlWidth, "1e2", "10", 4001, 0},
        {1, kCtlLength, "356", "0", 0, 168000},  // 14 inches are 356 mm
        {2, kCtlWidth, "2550", "0", 0, 102000 - 4724},
        {2, kCtlWidth, "2551", "0", 4002, 0},
        {2, kCtlWidth, "1000", "0", 0, 40000},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " unit " + std::to_string(c.unit) + " edit " + std::to_string(c.edit));
        WorkingParam.Unit = c.unit;
        DWORD value = 0;
        EXPECT_EQ(ReadScanAreaText(&value, c.edit, c.text, c.offset), c.message);
        if (c.message == 0) { EXPECT_EQ(value, c.value); }
    }
}

// The model's 10.24-inch grayscale width: its own messages in each unit.
TEST_F(ValueEdits, GrayscaleWidthRuleHasItsOwnMessages) {
    CurrentModelRecord.BufferMode = 9;  // an A3 row: 14034 wide
    CurrentModelRecord.WidthLimitFlags = 0x10;
    WorkingParam.ImageComposition = 2;
    const AreaCase cases[] = {
        {2, kCtlWidth, "3072", "0", 0, 122880},  // (122880 x 300 / 12 + 555) / 1000 = 3072 pixels
        {2, kCtlWidth, "3073", "0", 4027, 0},
        {0, kCtlWidth, "10.241", "0", 4026, 0},
        {1, kCtlWidth, "261", "0", 4025, 0},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.text);
        WorkingParam.Unit = c.unit;
        DWORD value = 0;
        EXPECT_EQ(ReadScanAreaText(&value, c.edit, c.text, c.offset), c.message);
        if (c.message == 0) { EXPECT_EQ(value, c.value); }
    }
    WorkingParam.ImageComposition = 0;  // the rule is grayscale's only
    DWORD value = 0;
    WorkingParam.Unit = 0;
    EXPECT_EQ(ReadScanAreaText(&value, kCtlWidth, "10.241", "0"), 0);
}

TEST_F(ValueEdits, SplitImagesDoubleTheMinimumLength) {
    CurrentModelRecord.CapabilityWord3 = 0x1000;
    WorkingParam.DivideMode = 1;
    ASSERT_TRUE(IsSplitImageAvailable(0));
    DWORD value = 0;
    EXPECT_EQ(ReadScanAreaText(&value, kCtlLength, "1.5", "0"), 4002);
    EXPECT_EQ(ReadScanAreaText(&value, kCtlLength, "2", "0"), 0);
    EXPECT_EQ(value, 24000u);  // not snapped to the minimum with split images
    WorkingParam.DivideMode = 0;
    EXPECT_EQ(ReadScanAreaText(&value, kCtlLength, "1.5", "0"), 0);
}

// The area edits of the dialog: a left offset shortens a width that would
// pass the maximum; a refused value is reported, its edit selected, the
// record kept; the values go into the edited side's multi-image slots.
TEST_F(ValueEdits, AreaEditsOfTheDialog) {
    WorkingParam.RegionWidth = 102000;
    CSourceDlg::Instance().RefreshAfterChange(1, 0);
    Type(Edit(kCtlLeft), "1.5");
    EXPECT_EQ(+WorkingParam.RegionLeft, 18000u);
    EXPECT_EQ(+WorkingParam.RegionWidth, 84000u);
    EXPECT_EQ(Edit(kCtlWidth)->text(), "7.00");

    Type(Edit(kCtlLength), "20");
    EXPECT_TRUE(Shown("Input value is not acceptable."));
    EXPECT_EQ(window->focusWidget(), Edit(kCtlLength));
    EXPECT_EQ(Edit(kCtlLength)->text(), "20");
    EXPECT_EQ(+WorkingParam.RegionLength, 0u);

    DialogEditState().multiImageEditing = true;
    DialogEditState().imageSelection = 2;  // the back side
    Type(Edit(kCtlTop), "2");
    EXPECT_EQ(+WorkingParam.RegionTop, 24000u);
    EXPECT_EQ(+MultiImageParam.Slot[2].RegionTop, 24000u);
    EXPECT_EQ(+MultiImageParam.Slot[3].RegionTop, 24000u);
    EXPECT_EQ(+MultiImageParam.Slot[0].RegionTop, 0u);
}

// The resolution edit: above 600 dpi without the free-resolution flag it is
// lowered and the up arrow disabled; outside the model's range it changes
// nothing; a valid value goes into every side record; the spin steps it.
TEST_F(ValueEdits, ResolutionEditAndSpin) {
    CurrentModelRecord.MaxResolution = 1200;
    DialogChoices().resolution = 0;
    CSourceDlg& dialog = CSourceDlg::Instance();
    auto* edit = Edit(kCtlCustomResolution);
    edit->setMaxLength(4);  // as the custom-resolution choice sets it on this model
    edit->setText("1200");
    dialog.OnResolutionChange();
    EXPECT_EQ(+WorkingParam.XResolution, 600);
    EXPECT_EQ(+BackSideStore.param.YResolution, 600);
    EXPECT_FALSE(DialogEditState().upArrowEnabled);

    edit->setText("30");
    dialog.OnResolutionChange();
    EXPECT_EQ(+WorkingParam.XResolution, 600);

    edit->setText("400");
    dialog.OnResolutionChange();
    EXPECT_EQ(+WorkingParam.XResolution, 400);
    EXPECT_EQ(+FrontSideStore.param.YResolution, 400);
    EXPECT_TRUE(DialogEditState().upArrowEnabled);
    EXPECT_TRUE(DialogEditState().downArrowEnabled);

    // The spin: up one step, then down to the minimum, where it stops.
    edit->setText("400");
    StepResolution(dialog, +1);
    EXPECT_EQ(+WorkingParam.XResolution, 401);
    edit->setText("51");
    StepResolution(dialog, -1);
    EXPECT_EQ(+WorkingParam.XResolution, 50);
    EXPECT_FALSE(DialogEditState().downArrowEnabled);
    edit->setText("50");
    StepResolution(dialog, -1);
    EXPECT_EQ(+WorkingParam.XResolution, 50);

    // While the multi-image settings are edited, the slots of the selection.
    DialogEditState().multiImageEditing = true;
    DialogEditState().imageSelection = 1;
    edit->setText("300");
    dialog.OnResolutionChange();
    EXPECT_EQ(+MultiImageParam.Slot[1].XResolution, 300);
    EXPECT_EQ(+MultiImageParam.Slot[3].YResolution, 300);
    EXPECT_EQ(+MultiImageParam.Slot[0].XResolution, 0);
}

TEST(ImageSizeEstimate, ThresholdsAndDivisorsDiffer) {
    EXPECT_EQ(ImageSizeEstimateText(1023), "1023Byte");
    EXPECT_EQ(ImageSizeEstimateText(1024), "1.0KB");
    EXPECT_EQ(ImageSizeEstimateText(1023999), "1024.0KB");
    EXPECT_EQ(ImageSizeEstimateText(1024000), "1.0MB");
    EXPECT_EQ(ImageSizeEstimateText(26214400), "26.2MB");
}

TEST(IdValueList, AppendFirstNextAndReset) {
    IdValueList list;
    list.Reset();
    EXPECT_EQ(list.First(), -1);
    EXPECT_EQ(list.Append(7), 1);
    EXPECT_EQ(list.Append(-3), 2);
    EXPECT_EQ(list.First(), 7);
    EXPECT_EQ(list.Next(), -3);
    EXPECT_EQ(list.Next(), -1);
    for (int i = 0; i < 200; ++i) list.Append(i);
    EXPECT_EQ(list.Count(), 160);
    list.Reset();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.First(), -1);
}

// Through scanctl's DS_Entry with the real support library and simulated
// scanner: a resolution typed into the main dialog is the application's
// current ICAP_XRESOLUTION, and the estimate tells the page's size.
class ValueEditsThroughTheSource : public scanctltest::ScanctlSession {
protected:
    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
        return TWRC_SUCCESS;
    }
};

TEST_F(ValueEditsThroughTheSource, TypedResolutionIsTheApplicationsResolution) {
    ASSERT_TRUE(OpenSession(84, &ValueEditsThroughTheSource::Notice));
    TW_USERINTERFACE ui{1, 1, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Condition();
    auto* window = static_cast<QWidget*>(CSourceDlg::Instance().Window());
    ASSERT_NE(window, nullptr);
    auto* resolution = Find<QComboBox>(window, kCtlResolution);
    resolution->setCurrentIndex(resolution->findData(0));  // the custom resolution
    Type(Find<QLineEdit>(window, kCtlCustomResolution), "250");
    EXPECT_EQ(+WorkingParam.XResolution, 250);
    EXPECT_EQ(CurrentWhole(ICAP_XRESOLUTION), 250);
    EXPECT_EQ(CurrentWhole(ICAP_YRESOLUTION), 250);
    const QString estimate = Find<QLabel>(window, kCtlImageSizeEstimate)->text();
    EXPECT_TRUE(estimate.endsWith("KB") || estimate.endsWith("MB")) << estimate.toStdString();
    CloseSession();
}

}  // namespace
