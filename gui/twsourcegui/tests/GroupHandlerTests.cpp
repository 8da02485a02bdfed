// The detailed settings window's setting-group handlers where the simulated
// scanner cannot show them: the black-and-white method controls for each
// kind of application (the ISIS connector has no threshold slider for the
// static threshold and no ATVQ slider), and over a test source the cropping
// frames, the cropping margin and the multifeed mode change of a model that
// offers them, the pages offered by the settings a model has, and the
// carrier sheet's custom size.
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/tests/FakeCapSource.h"
#include "gui/twsourcegui/tests/GuiTestApp.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "source/core/CustomVocabulary.h"
#include "platform/twain/TwainValues.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>

#include <memory>
#include <vector>

namespace group_handler_tests {

namespace {

int32_t g_DsType = 0;

TEST(GroupHandlers, TheBlackAndWhiteControlsFollowTheMethodAndTheApplication) {
    guitest::App();
    SourceFunctions f{};
    f.getDsType = [](CTWAINDS_Vondra*) { return g_DsType; };
    SetSourceFunctions(f);
    InitGuiSettingsPaths(0, TWLG_ENGLISH);
    auto* ui = static_cast<QT_UI*>(CreateUI(nullptr));
    const struct {
        int32_t dsType, method;
        std::vector<const char*> shown, hidden;
    } cases[] = {
        {1, 1, {"BSharpnessFrame", "BWhiteLevelFollowerFrame", "CleanupLine"},
         {"SThresholdSlider", "ATVQSlider", "DSensitivitySlider", "DBackgroundThresholdSlider"}},
        {0, 1, {"SThresholdSlider"}, {"ATVQSlider"}},
        {1, 2, {"BWhiteLevelFollowerFrame"}, {"ATVQSlider", "CleanupLine", "BSharpnessFrame"}},
        {0, 2, {"ATVQSlider", "BWhiteLevelFollowerFrame"}, {"CleanupLine", "BSharpnessFrame"}},
        {1, 5, {"SThresholdSlider", "SEE_HalftoneFrame"}, {"HalftoneFrame"}},
        {0, 6, {}, {"BWhiteLevelFollowerFrame", "CleanupLine", "DSensitivitySlider", "SThresholdSlider"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "DS type " << c.dsType << ", method " << c.method);
        g_DsType = c.dsType;
        auto window = std::make_unique<AddHookMode>(ui, nullptr);
        window->ShowBinarizationControls(c.method);
        for (const char* name : c.shown) EXPECT_FALSE(window->findChild<QWidget*>(name)->isHidden()) << name;
        for (const char* name : c.hidden) EXPECT_TRUE(window->findChild<QWidget*>(name)->isHidden()) << name;
    }
    DestroyUI(ui);
    QFile::remove(CurrentGuiSettingsPaths().common);
    SetSourceFunctions(SourceFunctions{});
}


using namespace fakecaps;
using namespace twsource;

// A window over the test source with the containers given.
class GroupHandlersOverATestSource : public ::testing::Test {
protected:
    void SetUp() override {
        guitest::App();
        Install();
        SourceFunctions f = Functions();
        // Lengths in 1/1200 inch shown in inches; the mode-change length
        // from one to five inches.
        f.convertUnits = [](float v, int32_t from, int32_t to, float) {
            return from == 0x8000 && to == TWUN_INCHES ? v / 1200.0f : v;
        };
        f.getMultifeedModechangeSizeRange = [](CTWAINDS_Vondra*, uint32_t* minimum, uint32_t* maximum) {
            *minimum = 1200;
            *maximum = 6000;
            return true;
        };
        SetSourceFunctions(f);
        InitGuiSettingsPaths(0, TWLG_ENGLISH);
        ui = static_cast<QT_UI*>(CreateUI(nullptr));
    }
    void TearDown() override {
        window.reset();
        DestroyUI(ui);
        QFile::remove(CurrentGuiSettingsPaths().common);
        EXPECT_EQ(S().outstanding, 0) << "a container was not freed";
        SetSourceFunctions(SourceFunctions{});
    }
    Ui_AddHookModeClass& Open() {
        window = std::make_unique<AddHookMode>(ui, nullptr);
        return *window->GetForm();
    }
    QT_UI* ui = nullptr;
    std::unique_ptr<AddHookMode> window;
};

// The output-size choice and the margin belong to an automatic size
// without a split, the margin to the margin choice, the priority to any
// automatic size.
TEST_F(GroupHandlersOverATestSource, TheCroppingFramesFollowTheModeTheOutputSizeAndTheSplit) {
    S().caps[ICAP_EXT_OVER_UNDER_CROP] = One(TWTY_BOOL, 1);
    S().caps[ICAP_EXT_A059] = Enum(TWTY_UINT16, {0, 1}, 0);
    const struct {
        uint32_t mode, outputSize, split;
        bool outputShown, marginShown, priorityShown;
    } cases[] = {
        {1, 0, 0, false, false, false},  // paper size
        {0, 0, 0, true, true, true},     // automatic size, margin chosen
        {99, 0, 0, true, true, true},    // automatic long page
        {0, 1, 0, true, false, true},    // scanning area chosen
        {0, 0, 1, false, false, true},   // split image
        {2, 0, 0, false, false, false},  // deskew
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", output " << c.outputSize << ", split " << c.split);
        S().caps[INTERNAL_ICAP_CROPPINGMODE] = Enum(TWTY_UINT16, {0, 1, 2, 99}, c.mode == 99 ? 3 : c.mode);
        S().caps[ICAP_EXT_A06D] = Enum(TWTY_UINT16, {0, 1}, c.outputSize);
        S().caps[ICAP_EXT_SPLITIMAGE] = Enum(TWTY_UINT16, {0, 1}, c.split);
        Ui_AddHookModeClass& f = Open();
        window->ShowCroppingGroups();
        EXPECT_EQ(!f.SelectOutputSizeFrame->isHidden(), c.outputShown);
        EXPECT_EQ(!f.CroppingMarginFrame->isHidden(), c.marginShown);
        EXPECT_EQ(!f.CroppingPriorityFrame->isHidden(), c.priorityShown);
    }
    // Without the output-size choice the margin never shows.
    S().caps.erase(ICAP_EXT_A06D);
    S().caps[INTERNAL_ICAP_CROPPINGMODE] = Enum(TWTY_UINT16, {0, 1}, 0);
    S().caps[ICAP_EXT_SPLITIMAGE] = Enum(TWTY_UINT16, {0, 1}, 0);
    Ui_AddHookModeClass& f = Open();
    window->ShowCroppingGroups();
    EXPECT_TRUE(f.SelectOutputSizeFrame->isHidden());
    EXPECT_TRUE(f.CroppingMarginFrame->isHidden());
    EXPECT_FALSE(f.CroppingPriorityFrame->isHidden());
}

// The margin field takes the source's range as it stands, in the margin's
// own unit.
TEST_F(GroupHandlersOverATestSource, TheCroppingMarginTakesTheSourcesRange) {
    S().caps[ICAP_EXT_OVER_UNDER_CROP] = One(TWTY_BOOL, 1);
    S().caps[ICAP_EXT_OVUDCROPUNIT] = Enum(TWTY_UINT16, {TWUN_INCHES, TWUN_CENTIMETERS}, 1);
    S().caps[ICAP_EXT_OVUDCROP] = Range(TWTY_FIX32, Fix(-5), Fix(5), Fix(1), Fix(2));
    Ui_AddHookModeClass& f = Open();
    window->RefreshCroppingMargin();
    EXPECT_DOUBLE_EQ(f.CroppingMarginSpinBox->Value(), 2.0);
    EXPECT_DOUBLE_EQ(f.CroppingMarginSpinBox->Minimum(), -5.0);
    EXPECT_DOUBLE_EQ(f.CroppingMarginSpinBox->Maximum(), 5.0);
}

// The mode-change length shows in its unit within the source's limits; its
// frame only while the mode change is on.
TEST_F(GroupHandlersOverATestSource, TheMultifeedModeChangeShowsItsLengthWhileOn) {
    S().caps[ICAP_EXT_MULTIFEED_MODECHANGE] = One(TWTY_BOOL, 1);
    S().caps[ICAP_EXT_MULTIFEED_MODECHANGE_SIZEUNIT] = Enum(TWTY_UINT16, {TWUN_INCHES}, 0);
    S().caps[ICAP_EXT_MULTIFEED_MODECHANGE_SIZE] = One(TWTY_FIX32, Fix(2.5f));
    for (uint32_t on : {1u, 0u}) {
        SCOPED_TRACE(on);
        S().caps[INTERNAL_ICAP_MULTIFEED_MODECHANGE_ENABLED] = One(TWTY_UINT16, on);
        Ui_AddHookModeClass& f = Open();
        window->RefreshMultifeedModeChange();
        EXPECT_EQ(!f.MultifeedModeChangeFrame->isHidden(), on == 1);
        EXPECT_DOUBLE_EQ(f.MultifeedModeChangeSize->Value(), 2.5);
        EXPECT_DOUBLE_EQ(f.MultifeedModeChangeSize->Minimum(), 1.0);
        EXPECT_DOUBLE_EQ(f.MultifeedModeChangeSize->Maximum(), 5.0);
    }
}


// The Paper feeding and Batch pages are offered while the source has one of
// their settings: a source with pre-pick alone offers Paper feeding, one
// whose multifeed control offers only "off" offers neither page.
TEST_F(GroupHandlersOverATestSource, ThePaperFeedingAndBatchPagesNeedOneOfTheirSettings) {
    const struct {
        const char* name;
        std::vector<uint16_t> caps;
        bool feeding, batch;
    } cases[] = {
        {"none", {}, false, false},
        {"pre-pick", {CAP_EXT_PREPICK}, true, false},
        {"multifeed off only", {CAP_EXT_DOUBLEFEEDCONTROL}, false, false},
        {"over-skew", {CAP_EXT_ABNORMALSKEWCHECK_ENABLED}, true, false},
        {"barcode", {ICAP_BARCODEDETECTIONENABLED}, false, true},
        {"job control and pre-pick", {CAP_JOBCONTROL, CAP_EXT_PREPICK}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S().caps.clear();
        for (uint16_t cap : c.caps) S().caps[cap] = Enum(TWTY_UINT16, {0}, 0);
        Ui_AddHookModeClass& f = Open();
        window->ShowPaperFeedingButton();
        window->ShowBatchProcessingButton();
        EXPECT_EQ(!f.RecoveryButton->isHidden(), c.feeding);
        EXPECT_EQ(!f.BatchProcessingButton->isHidden(), c.batch);
    }
}


// The carrier sheet's custom size is shown only where the source has a
// carrier sheet: without one its fields keep what they had; with one they
// take the clipping size in its unit within the carrier sheet's limits.
TEST_F(GroupHandlersOverATestSource, TheCarrierSheetsCustomSizeNeedsACarrierSheet) {
    S().caps[ICAP_EXT_CARRIERSHEETCLIPPINGUNIT] = Enum(TWTY_UINT16, {TWUN_INCHES}, 0);
    S().caps[ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH] = One(TWTY_FIX32, Fix(5.5f));
    S().caps[ICAP_EXT_CARRIERSHEETCLIPPINGLENGTH] = One(TWTY_FIX32, Fix(7));
    for (const bool carrier : {false, true}) {
        SCOPED_TRACE(carrier);
        if (carrier) S().caps[ICAP_EXT_CARRIERSHEET] = Enum(TWTY_UINT16, {0, 1}, 0);
        Ui_AddHookModeClass& f = Open();
        f.CS_PaperSizeCustomWidthWidget->SetRange(3, 0.001, 2, 4, 1);
        window->RefreshCarrierCustomPaperSize();
        if (!carrier) {
            EXPECT_DOUBLE_EQ(f.CS_PaperSizeCustomWidthWidget->Value(), 2.0);
            EXPECT_DOUBLE_EQ(f.CS_PaperSizeCustomWidthWidget->Maximum(), 4.0);
            continue;
        }
        const GuiPaperSizeRange& range = *window->carrierSheetRange;
        EXPECT_DOUBLE_EQ(f.CS_PaperSizeCustomWidthWidget->Value(), 5.5);
        EXPECT_DOUBLE_EQ(f.CS_PaperSizeCustomWidthWidget->Maximum(), range.GetMaxWidth() / 1200);
        EXPECT_DOUBLE_EQ(f.CS_PaperSizeCustomHeightWidget->Value(), 7.0);
        EXPECT_DOUBLE_EQ(f.CS_PaperSizeCustomHeightWidget->Maximum(), range.GetMaxLength() / 1200);
    }
}

}  // namespace

}  // namespace group_handler_tests
