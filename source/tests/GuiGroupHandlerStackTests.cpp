// The detailed settings window's dependent controls as an application meets
// them: the source enabled with its interface through the data source
// manager, with the real scanctl, support library, pipeline core and
// simulated scanner below it. A choice in a section makes the section's
// other controls follow (sliders, frames, fields and value lines), and the
// sections show which choices other settings rule out, and why.
#include "source/tests/MainWindowStackFixture.h"

#include "source/core/CTWAINDS_Vondra.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/dialogs/VersionDialog.h"
#include "gui/twsourcegui/guibase/ResolutionPresets.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/mainwindow/AddHookMode.h"
#include "gui/preview/PreviewMode.h"
#include "gui/twsourcegui/messages/GuiMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include "platform/testsupport/WindowShot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace windowstack;

// Every box the window opens is closed and its text kept.
class GroupHandlerStack : public MainWindowStack {
protected:
    void SetUp() override {
        MainWindowStack::SetUp();
        boxCloser_.setInterval(20);
        QObject::connect(&boxCloser_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes_ << box->text();
                box->close();
            }
        });
        boxCloser_.start();
    }
    void TearDown() override {
        boxCloser_.stop();
        MainWindowStack::TearDown();
    }

    QTimer boxCloser_;
    QStringList boxes_;
};

// The texts of a slider's title and its left and right end labels.
QStringList SliderLabels(CustomSlider* slider) {
    QStringList texts;
    for (const char* name : {"label_Title", "LeftLabel", "RightLabel"})
        texts << slider->findChild<QLabel*>(QLatin1String(name))->text();
    return texts;
}

// The black-and-white method shows the controls of its method only.
TEST_F(GroupHandlerStack, TheBlackAndWhiteMethodShowsItsOwnControls) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Press(Control(window, "BlackandWhiteButton"));
    window->GetForm()->ImageProcessingButton->click();
    const struct {
        const char* method;
        int64_t value;
        std::vector<const char*> shown, hidden;
    } methods[] = {
        {"TVQButton", 4, {"DSensitivitySlider", "BNoiseRemovalSlider", "CleanupLine"},
         {"SThresholdSlider", "BSharpnessFrame", "HalftoneFrame"}},
        {"StaticThresholdButton", TWBR_THRESHOLD, {"SThresholdSlider", "BSharpnessFrame", "CleanupLine"},
         {"DSensitivitySlider", "ATVQSlider", "BBackgroundPatternRemovalFrame"}},
        {"ATVQButton", 0x8002, {"ATVQSlider", "BWhiteLevelFollowerFrame"}, {"CleanupLine", "BSharpnessFrame"}},
        {"HalftoneButton", TWBR_HALFTONE, {"HalftoneFrame", "BSharpnessFrame"}, {"SThresholdSlider", "STVQSlider"}},
        {"SEE_Button", 0x8101, {"SEE_HalftoneFrame", "SThresholdSlider"}, {"HalftoneFrame", "DSensitivitySlider"}},
    };
    for (const auto& m : methods) {
        SCOPED_TRACE(m.method);
        Press(Control(window, m.method));
        ASSERT_EQ(Current(ICAP_BITDEPTHREDUCTION), m.value);
        for (const char* name : m.shown) EXPECT_FALSE(Control(window, name)->isHidden()) << name;
        for (const char* name : m.hidden) EXPECT_TRUE(Control(window, name)->isHidden()) << name;
    }
}

// The grayscale sharpness shows the level slider of its group: emphasis
// or de-screen, none for edge extraction; also for a value the
// application set.
TEST_F(GroupHandlerStack, TheSharpnessShowsTheSliderOfItsGroup) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    Press(f.GrayScaleButton);
    f.ImageProcessingButton->click();
    const struct {
        const char* choice;
        bool emphasis, deScreen;
    } groups[] = {{"GSharpnessEmphasis", true, false}, {"GSharpnessNone", false, false},
                  {"GSharpnessDeScreen", false, true}};
    for (const auto& g : groups) {
        SCOPED_TRACE(g.choice);
        Press(Control(window, g.choice));
        ASSERT_TRUE(Control<Lv3CustomButton>(window, g.choice)->isChecked()) << boxes_.join("|").toStdString();
        EXPECT_EQ(!f.GSharpnessEmphasisSlider->isHidden(), g.emphasis);
        EXPECT_EQ(!f.GSharpnessDeScreenSlider->isHidden(), g.deScreen);
    }
    // The grey page takes no edge extraction: the refusal is reported and
    // the de-screen choice stays with its slider.
    Press(Control(window, "GSharpnessEdgeExtract"));
    ASSERT_EQ(boxes_.size(), 1);
    EXPECT_TRUE(boxes_[0].startsWith("Internal Error\nCapID=0x80F6")) << boxes_[0].toStdString();
    EXPECT_TRUE(Control<Lv3CustomButton>(window, "GSharpnessDeScreen")->isChecked());
    EXPECT_FALSE(f.GSharpnessDeScreenSlider->isHidden());
    // Emphasis level 2 set behind the window shows after a refresh.
    window->SetCapInt(ICAP_EXT_COLOREMPHASIS, 2);
    window->RefreshAllControls();
    EXPECT_TRUE(Control<Lv3CustomButton>(window, "GSharpnessEmphasis")->isChecked());
    EXPECT_FALSE(f.GSharpnessEmphasisSlider->isHidden());
    EXPECT_TRUE(f.GSharpnessDeScreenSlider->isHidden());
    window->SetCapInt(ICAP_EXT_COLOREMPHASIS, 6);
    window->RefreshAllControls();
    EXPECT_TRUE(Control<Lv3CustomButton>(window, "GSharpnessDeScreen")->isChecked());
    EXPECT_TRUE(f.GSharpnessEmphasisSlider->isHidden());
    EXPECT_FALSE(f.GSharpnessDeScreenSlider->isHidden());
}

// The cropping priority belongs to the automatic sizes; a split image
// keeps it. (The model offers the automatic size only, and neither the
// output-size choice nor the margin.)
TEST_F(GroupHandlerStack, TheCroppingPriorityShowsForTheAutomaticSize) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->supportedA059);
    ASSERT_FALSE(window->outputSizeSelectionSupported);
    Ui_AddHookModeClass& f = *window->GetForm();
    f.PageProcessingButton->click();
    Press(f.CroppingAutomaticSize);
    ASSERT_TRUE(f.CroppingAutomaticSize->isChecked()) << boxes_.join("|").toStdString();
    EXPECT_FALSE(f.CroppingPriorityFrame->isHidden());
    EXPECT_TRUE(f.SelectOutputSizeFrame->isHidden());
    EXPECT_TRUE(f.CroppingMarginFrame->isHidden());
    Press(f.SplitImage2UpTopBottom);
    ASSERT_EQ(Current(ICAP_EXT_SPLITIMAGE), 1) << boxes_.join("|").toStdString();
    EXPECT_FALSE(f.CroppingPriorityFrame->isHidden());
    EXPECT_TRUE(f.SelectOutputSizeFrame->isHidden());
}

// The custom resolution's field is usable with its preset chosen only, and
// its value becomes the preset, truncated.
TEST_F(GroupHandlerStack, TheCustomResolutionFollowsItsPreset) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    Press(f.dpi300Button);
    EXPECT_FALSE(f.CustomResolutionSpinBox->isEnabled());
    emit f.CustomResolutionSpinBox->ValueChanged(120, 250.0, 0);
    ASSERT_EQ(Current(ICAP_XRESOLUTION), 250);
    EXPECT_TRUE(f.CustomResolutionButton->isChecked());
    EXPECT_TRUE(f.CustomResolutionSpinBox->isEnabled());
    EXPECT_DOUBLE_EQ(f.CustomResolutionSpinBox->Value(), 250.0);
    EXPECT_EQ(GetPresetResolution(8), 250);
    emit f.CustomResolutionSpinBox->ValueChanged(120, 399.9, 0);
    EXPECT_EQ(GetPresetResolution(8), 399);
    Press(f.dpi300Button);
    EXPECT_FALSE(f.CustomResolutionSpinBox->isEnabled());
}

// Automatic colour detection: the sensitivity slider names the two kinds
// the detection tells apart.
TEST_F(GroupHandlerStack, TheColourDetectionSliderNamesItsKinds) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    Ui_AddHookModeClass& f = *window->GetForm();
    Press(f.AutoColorDetectionButton);
    const struct {
        const char* choice;
        QStringList labels;
    } kinds[] = {{"BnWColorButton", {"Sensitivity", "Binary", "Color"}},
                 {"ColorGrayButton", {"Sensitivity", "Grayscale", "Color"}},
                 {"BnWGrayButton", {"Sensitivity", "Binary", "Grayscale"}}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.choice);
        Press(Control(window, k.choice));
        ASSERT_TRUE(Control<Lv3CustomButton>(window, k.choice)->isChecked());
        EXPECT_EQ(SliderLabels(f.AutomaticColorSensitivitySlider), k.labels);
    }
}

// The edge correction's value line says whether edges are corrected or
// filled; the filler fields show the source's sizes within their limit.
TEST_F(GroupHandlerStack, TheEdgeCorrectionShowsItsStateAndSizes) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->edgeCorrectionSupported);
    Ui_AddHookModeClass& f = *window->GetForm();
    f.PageProcessingButton->click();
    Press(f.EdgeRepairEnabledOff);
    Press(f.PageEdgeFillerEnabledOff);
    EXPECT_EQ(f.EdgeCorrectionButton->GetValueText(), "Off");
    Press(f.PageEdgeFillerEnabledOn);
    ASSERT_EQ(Current(ICAP_EXT_PAGEEDGEFILLERENABLED), 1);
    EXPECT_EQ(f.EdgeCorrectionButton->GetValueText(), "On");

    // Sizes set behind the window, in inches.
    window->SetCapInt(ICAP_EXT_PAGEEDGEFILLERSIZEUNIT, TWUN_INCHES);
    for (auto [kind, inches] : {std::pair{1, 0.25}, {2, 0.0}, {0, 0.125}, {3, 0.375}})
        window->SetFix32ArrayEdge(ICAP_EXT_PAGEEDGEFILLERSIZE, kind, inches, 1);
    window->RefreshAllControls();
    EXPECT_TRUE(window->lengthSignalsEnabled);
    const std::pair<CustomSpinBox*, double> fields[] = {{f.PageEdgeFillerSizeTop, 0.25},
                                                         {f.PageEdgeFillerSizeBottom, 0.0},
                                                         {f.PageEdgeFillerSizeLeft, 0.125},
                                                         {f.PageEdgeFillerSizeRight, 0.375}};
    for (const auto& [field, inches] : fields) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_DOUBLE_EQ(field->Value(), inches);
        EXPECT_NEAR(field->Maximum(), window->GetMaxPageEdgeFillerSize() / 1200.0, 0.001);
        EXPECT_DOUBLE_EQ(field->Minimum(), 0.0);
    }
}

// What a change elsewhere may change is read again: the hole punch and
// the vertical streaks reduction of every image page set behind the window
// show after a refresh.
TEST_F(GroupHandlerStack, TheRefreshBundlesShowValuesSetBehindTheWindow) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->holePunchRemovalSupported);
    ASSERT_TRUE(window->verticalLineReductionSupported);
    Ui_AddHookModeClass& f = *window->GetForm();
    window->SetCapInt(ICAP_EXT_HOLEPUNCHREMOVAL, 1);
    window->SetCapInt(ICAP_EXT_VERTICALLINEREDUCTION, 1);
    window->RefreshAllPages();
    EXPECT_TRUE(f.PunchHoleRemovalOn->isChecked());
    EXPECT_TRUE(Control<Lv3CustomButton>(window, "BVerticalLineReductionOn")->isChecked());
    EXPECT_TRUE(Control<Lv3CustomButton>(window, "GVerticalLineReductionOn")->isChecked());
}

// The About page names the driver.
TEST_F(GroupHandlerStack, TheAboutPageNamesTheDriver) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    const QString title = window->GetOwnerUi()->GetDriverTitle();
    EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ(window->GetForm()->VersionWidget->findChild<QLabel*>("label_ProductName")->text(), title);
}

// Every page's dependency entries name their group's controls; the
// preview controller takes their per-side settings.
TEST_F(GroupHandlerStack, EveryDependencyEntryNamesItsControls) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    const std::vector<RestrictionEntry*>& entries = window->GetGuiMessageLabel()->GetEntries();
    ASSERT_EQ(entries.size(), 67u);
    int withLabel = 0;
    for (const RestrictionEntry* e : entries) {
        SCOPED_TRACE(e->guard ? e->guard->objectName().toStdString() : "no level-2 button");
        EXPECT_NE(e->guard, nullptr);
        EXPECT_NE(e->companion, nullptr);
        ASSERT_NE(e->group, nullptr);
        EXPECT_GT(e->group->Count(), 0u);
        EXPECT_EQ(e->messageMode, static_cast<int32_t>(e->flags & 0xFF));
        withLabel += e->label != nullptr;
    }
    EXPECT_EQ(withLabel, 46);
    // The preview shares the entries' per-side settings.
    EXPECT_EQ(window->GetOwnerUi()->GetPreviewModeInstance()->IndividualSettings(),
              &window->GetGuiMessageLabel()->GetIndividualSettings());
}

// A carrier sheet rules out the scan types: the scan-type section says
// so, naming the setting, and disables them and itself; without the
// carrier sheet the message goes. The restriction's frame appears only
// while a restriction exists, and a fixed notice shows in any case.
TEST_F(GroupHandlerStack, ScreenshotTheScanTypeSaysWhichChoicesTheCarrierSheetRulesOut) {
    AddHookMode* window = EnableWithTheWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->carrierSheetSupported);
    Ui_AddHookModeClass& f = *window->GetForm();
    auto* message = Control<CustomMessageLabel>(window, "ScanTypeMessageLabel");
    ASSERT_NE(message, nullptr);
    f.ScanTypeButton->click();
    EXPECT_TRUE(message->isHidden());
    Press(f.CarrierSheetDoublePageSpread);
    ASSERT_TRUE(f.CarrierSheetDoublePageSpread->isChecked()) << boxes_.join("|").toStdString();
    // Every scan type the model offers is ruled out: the whole section is.
    EXPECT_FALSE(message->isHidden());
    EXPECT_EQ(message->Text(), "Disabled when the following items are selected.\n"
                               "- Carrier Sheet : Double-page Spread");
    EXPECT_FALSE(f.ADFFrontButton->isEnabled());
    EXPECT_FALSE(f.DuplexButton->isEnabled());
    EXPECT_FALSE(f.ScanTypeButton->isEnabled());
    plat::test::TakeWindowShot(window, "twsource_detailed_dependency_message");

    Press(f.CarrierSheetOff);
    ASSERT_TRUE(f.CarrierSheetOff->isChecked());
    f.BasicButton->click();
    EXPECT_TRUE(message->isHidden());
    EXPECT_TRUE(f.ADFFrontButton->isEnabled());
    EXPECT_TRUE(f.ScanTypeButton->isEnabled());
    // The custom paper size's range notice shows whatever is chosen; its
    // frame only while the custom size is.
    EXPECT_FALSE(Control(window, "CustomPaperSizeMessageLabel")->isHidden());
    EXPECT_EQ(f.CustomPaperSizeFrame->isHidden(), !f.CustomButton->isChecked());
}

}  // namespace
