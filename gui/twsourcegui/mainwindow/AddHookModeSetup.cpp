// The detailed settings window's control set-up, once while it is built:
// the setting sections of the pages (icons, height, their scroll areas
// shown with their headers), the paper-size captions, the sliders' labels
// and ranges, the input masks of the text fields, the scroll areas that
// take no focus, the right-to-left icons, the fields' captions for the
// current-value list and the tab chain.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/widgets/CustomLabel.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QCoreApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>

namespace {

// Looks a text up under the context "AddHookMode", which the translation files must use as well.
// The comment is Qt's disambiguation: the same English word can have different translations under
// different comments. When no translation is found, the English text itself comes back, so a
// caption never depends on a language being installed. The tables below hold plain English and
// pass through here when they are applied, so the translator must be installed before
// SetupControls runs.
QString Tr(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("AddHookMode", text, comment);
}

// The leading ":/" makes this a Qt resource path, and the closing slash lets an icon name be
// appended directly: "Icon_32/edge.png" becomes ":/AddHookMode/Resources/Vondra
// Icons/Icon_32/edge.png". ApplyRightToLeft writes the same folder out in full, so a move of the
// folder has to be made there too.
constexpr char kIconPrefix[] = ":/AddHookMode/Resources/Vondra Icons/";

// The 38 setting sections: header, frame, scroll area, icon below the
// prefix, page value.
const struct {
    // Object name of the section's header, looked up as an Lv2CustomButton. This one must exist: a
    // null button marks the end of the section table, so a name that isn't found would end the
    // set-up loop before the sections after it.
    const char* button;
    // Object name of a QFrame. It is stored in the section entry for use elsewhere; the set-up
    // loop in SetupSettingSections doesn't touch it.
    const char* frame;
    // Object name of the area that the header opens and closes. If it isn't found, the header
    // still gets its height and icon but no toggled connections.
    const char* scrollArea;
    // Path relative to kIconPrefix, with its subfolder, since the icons come from more than one:
    // "Icon_32/..." and "Setting Icon/...". Several rows may share one picture, as the three
    // CReverse, BReverse and GReverse rows do.
    const char* icon;
    // Rows with the same page value are not all next to each other: 3 appears from
    // BinarizationButton on and again at BVerticalLineReductionButton, after the rows with 4. Code
    // that gathers one page's sections therefore has to go through the whole table and can't stop
    // at the first different value.
    int32_t page;
} kSections[] = {
    {"ImageModeButton", "ImageModeFrame", "ImageModeScrollArea", "Icon_32/Icon_ImageMode.png", 0},
    {"ResolutionButton", "ResolutionFrame", "ResolutionScrollArea", "Icon_32/Icon_Resolution.png", 0},
    {"ScanTypeButton", "ScanTypeFrame", "ScanTypeScrollArea", "Icon_32/Icon_ScanType.png", 0},
    {"CarrierSheetButton", "CarrierSheetFrame", "CarrierSheetScrollArea", "Icon_32/Icon_CarrierSheet.png", 0},
    {"PaperSizeButton", "PaperSizeFrame", "PaperSizeScrollArea", "Icon_32/Icon_PaperSize.png", 0},
    {"CToneAdjustmentButton", "CToneAdjustmentFrame", "CToneAdjustmentScrollArea", "Icon_32/Icon_ToneAdjustment(color).png", 2},
    {"CContentAdjustmentButton", "CContentAdjustmentFrame", "CContentAdjustmentScrollArea", "Icon_32/cleanup.png", 2},
    {"CsRGBButton", "CsRGBFrame", "CsRGBScrollArea", "Icon_32/Icon_sRGBOutput_32.png", 2},
    {"CReverseButton", "CReverseFrame", "CReverseScrollArea", "Icon_32/Icon_Reverse_32.png", 2},
    {"BinarizationButton", "BinarizationFrame", "BinarizationScrollArea", "Icon_32/Icon_BinarizeMethod.png", 3},
    {"BToneAdjustmentButton", "BToneAdjustmentFrame", "BToneAdjustmentScrollArea", "Icon_32/Icon_ToneAdjustment(gray).png", 3},
    {"BDropoutButton", "BDropoutFrame", "BDropoutScrollArea", "Setting Icon/Icon_DropoutColor_32.png", 3},
    {"BReverseButton", "BReverseFrame", "BReverseScrollArea", "Icon_32/Icon_Reverse_32.png", 3},
    {"BContentAdjustmentButton", "BContentAdjustmentFrame", "BContentAdjustmentScrollArea", "Icon_32/cleanup.png", 3},
    {"GToneAdjustmentButton", "GToneAdjustmentFrame", "GToneAdjustmentScrollArea", "Icon_32/Icon_ToneAdjustment(gray).png", 4},
    {"GContentAdjustmentButton", "GContentAdjustmentFrame", "GContentAdjustmentScrollArea", "Icon_32/cleanup.png", 4},
    {"GDropoutButton", "GDropoutFrame", "GDropoutScrollArea", "Setting Icon/Icon_DropoutColor_32.png", 4},
    {"GReverseButton", "GReverseFrame", "GReverseScrollArea", "Icon_32/Icon_Reverse_32.png", 4},
    {"BVerticalLineReductionButton", "BVerticalLineReductionFrame", "BVerticalLineReductionScrollArea", "Icon_32/verticalLineReduction.png", 3},
    {"GVerticalLineReductionButton", "GVerticalLineReductionFrame", "GVerticalLineReductionScrollArea", "Icon_32/verticalLineReduction.png", 4},
    {"CVerticalLineReductionButton", "CVerticalLineReductionFrame", "CVerticalLineReductionScrollArea", "Icon_32/verticalLineReduction.png", 2},
    {"OutputSizeButton", "OutputSizeFrame", "OutputSizeScrollArea", "Icon_32/Icon_OutputSize.png", 5},
    {"SplitImageButton", "SplitImageFrame", "SplitImageScrollArea", "Icon_32/splitImage_A.png", 5},
    {"RotateButton", "RotateFrame", "RotateScrollArea", "Icon_32/Icon_Rotate.png", 5},
    {"EdgeCorrectionButton", "EdgeCorrectionFrame", "EdgeCorrectionScrollArea", "Icon_32/edge.png", 5},
    {"PunchHoleButton", "PunchHoleFrame", "PunchHoleScrollArea", "Setting Icon/Icon_PunchHole_32.png", 5},
    {"BlankPageButton", "BlankPageFrame", "BlankPageScrollArea", "Icon_32/Icon_BlankPage.png", 5},
    {"MultifeedButton", "MultifeedFrame", "MultifeedScrollArea", "Icon_32/Icon_Multifeed.png", 6},
    {"PaperProtectionButton", "PaperProtectionFrame", "PaperProtectionScrollArea", "Icon_32/paperProtection_A.png", 6},
    {"OverSkewDetectionButton", "OverSkewDetectionFrame", "OverSkewDetectionScrollArea", "Icon_32/over-skewDetection_A.png", 6},
    {"PrePickButton", "PrePickFrame", "PrePickScrollArea", "Icon_32/prePick_A.png", 6},
    {"BatchDetectionButton", "BatchDetectionFrame", "BatchDetectionScrollArea", "Icon_32/batchDetection_A.png", 7},
    {"PatchCodeButton", "PatchCodeFrame", "PatchCodeScrollArea", "Icon_32/patchCodeDetection.png", 7},
    {"BarcodeButton", "BarcodeFrame", "BarcodeScrollArea", "Icon_32/barcodeDetection.png", 7},
    {"ScanModeButton", "ScanModeFrame", "ScanModeScrollArea", "Icon_32/scanMode.png", 7},
    {"ContinueScanningButton", "ContinueScanningFrame", "ContinueScanningScrollArea", "Icon_32/Icon_Multifeed.png", 7},
    {"ImprinterButton", "ImprinterFrame", "ImprinterScrollArea", "Icon_32/imprinter.png", 7},
    {"EndorserButton", "EndorserFrame", "EndorserScrollArea", "Icon_32/digitalEndorser.png", 7},
};

// The short captions of the standard paper sizes (a size and its landscape
// variant padded to one length).
const struct {
    // Object name of an Lv3CustomButton. A name that isn't found under that type is passed over,
    // so its row has no effect.
    const char* button;
    // Source text for the translation as well as the fallback caption. The trailing blanks are
    // part of the lookup key: "A4 " and "A4" are two different entries for the translator, so a
    // change of the padding here needs the same change in the translation files.
    const char* text;
} kPaperTexts[] = {
    {"A3Button", "A3 "},
    {"A4Button", "A4 "},
    {"A4LButton", "A4L"},
    {"A5Button", "A5 "},
    {"A5LButton", "A5L"},
    {"A6Button", "A6 "},
    {"A6LButton", "A6L"},
    {"C4Button", "C4 "},
    {"C4LButton", "C4L"},
    {"C5Button", "C5 "},
    {"C5LButton", "C5L"},
    {"C6Button", "C6 "},
    {"C6LButton", "C6L"},
    {"B4ISOButton", "B4 (ISO)"},
    {"B4Button", "B4 (JIS)"},
    {"B5ISOButton", "B5 (ISO)"},
    {"B5LISOButton", "B5L (ISO)"},
    {"B5Button", "B5 (JIS)"},
    {"B5LButton", "B5L (JIS)"},
    {"B6ISOButton", "B6 (ISO)"},
    {"B6LISOButton", "B6L (ISO)"},
    {"B6Button", "B6 (JIS)"},
    {"B6LButton", "B6L (JIS)"},
    {"LetterButton", "Letter  "},
    {"LetterLButton", "Letter L"},
    {"LegalButton", "Legal  "},
    {"LegalLButton", "Legal L"},
    {"DoubleLetterButton", "Double Letter"},
    {"ExecutiveButton", "Executive  "},
    {"ExecutiveLButton", "Executive L"},
    {"BusinessCardButton", "Business Card"},
    {"BusinessCardISISButton", "Business Card (ISIS)"},
};

// Texts only; the numbers of the sliders are in kSliderRanges or, for the contrast, dropout
// saturation and automatic colour sliders, in SetupSliders itself. The two tables are matched by
// slider name and not by position, so rows can be added or moved in one without the other.
const struct {
    // Object name of a CustomSlider, spelled as in kSliderRanges and kTabChain.
    const char* slider;
    // Translated without a comment, even in the sharpness rows, where "Level" is looked up plain.
    const char* caption;
    // Label for the low end of the range. The brightness rows have "bright" here and "dark" at the
    // other end, so with the range 1 to 255 the value 1 is captioned bright and 255 dark. Code
    // that turns the value into a brightness has to mind this direction.
    const char* minimum;
    const char* middle;
    const char* maximum;
    // In the sharpness rows "low" and "high" are looked up with the comment "Sharpness", which
    // lets a language use other words for them than in the remaining rows. A null pointer means a
    // lookup without a comment.
    const char* endComment;  // the comment of the two end labels
} kSliderTexts[] = {
    {"GBackgroundSmoothingSlider", "Smoothness", "low", "", "high", nullptr},
    {"GBackgroundSmoothingWhiteSlider", "Smoothness", "low", "", "high", nullptr},
    {"CBackgroundSmoothingSlider", "Smoothness", "low", "", "high", nullptr},
    {"CBackgroundSmoothingWhiteSlider", "Smoothness", "low", "", "high", nullptr},
    {"DSensitivitySlider", "Sensitivity", "low", "normal", "high", nullptr},
    {"DBackgroundThresholdSlider", "Background Threshold", "dark", "normal", "bright", nullptr},
    {"BCharacterThicknessSlider", "Character Thickness", "thin", "normal", "thick", nullptr},
    {"BFadingCompensationSlider", "Fading Compensation", "off", "", "high", nullptr},
    {"BNoiseRemovalSlider", "Noise Removal", "off", "", "high", nullptr},
    {"BlankPageSensitivitySlider", "Sensitivity", "low", "", "high", nullptr},
    {"SThresholdSlider", "Threshold", "low", "normal", "high", nullptr},
    {"ATVQSlider", "Threshold", "low", "", "high", nullptr},
    {"STVQSlider", "Sensitivity", "low", "normal", "high", nullptr},
    {"BBrightnessSlider", "Brightness", "bright", "", "dark", nullptr},
    {"BContrastSlider", "Contrast", "low", "", "high", nullptr},
    {"BShadowSlider", "Shadow", "low", "", "high", nullptr},
    {"BHighlightSlider", "Highlight", "low", "", "high", nullptr},
    {"BGammaSlider", "Gamma", "low", "", "high", nullptr},
    {"CBrightnessSlider", "Brightness", "bright", "", "dark", nullptr},
    {"CContrastSlider", "Contrast", "low", "", "high", nullptr},
    {"CShadowSlider", "Shadow", "low", "", "high", nullptr},
    {"CHighlightSlider", "Highlight", "low", "", "high", nullptr},
    {"CGammaSlider", "Gamma", "low", "", "high", nullptr},
    {"GBrightnessSlider", "Brightness", "bright", "", "dark", nullptr},
    {"GContrastSlider", "Contrast", "low", "", "high", nullptr},
    {"GShadowSlider", "Shadow", "low", "", "high", nullptr},
    {"GHighlightSlider", "Highlight", "low", "", "high", nullptr},
    {"GGammaSlider", "Gamma", "low", "", "high", nullptr},
    {"BDropoutSaturationSlider", "Sensitivity", "low", "", "high", nullptr},
    {"GDropoutSaturationSlider", "Sensitivity", "low", "", "high", nullptr},
    {"AutomaticColorSensitivitySlider", "Sensitivity", "low", "", "high", nullptr},
    {"BSharpnessEmphasisSlider", "Level", "low", "", "high", "Sharpness"},
    {"BSharpnessDeScreenSlider", "Level", "low", "", "high", "Sharpness"},
    {"GSharpnessEmphasisSlider", "Level", "low", "", "high", "Sharpness"},
    {"GSharpnessDeScreenSlider", "Level", "low", "", "high", "Sharpness"},
    {"CSharpnessEmphasisSlider", "Level", "low", "", "high", "Sharpness"},
    {"CSharpnessDeScreenSlider", "Level", "low", "", "high", "Sharpness"},
};

// Whole-number ranges that don't depend on the data source type. Each start value lies inside its
// own range, and a changed limit must keep it so. The brightness sliders start in the exact
// middle, (1 + 255) / 2 = 128, while shadow and highlight start near the two ends, at 10 and 230
// of 0 to 255.
const struct {
    const char* slider;
    // The order is the one in which SetIntRange takes its arguments. As all of them are int, two
    // swapped numbers in a row would still compile. Example: {-50, 50, 1, 5, 1, 0} runs from -50
    // to 50, moves by 1 or by 5 for a page, has a tick interval of 1 and starts at 0.
    int minimum, maximum, singleStep, pageStep, tickInterval, value;
} kSliderRanges[] = {
    {"GBackgroundSmoothingSlider", -5, 5, 1, 1, 1, 0},
    {"GBackgroundSmoothingWhiteSlider", -5, 5, 1, 1, 1, 0},
    {"CBackgroundSmoothingSlider", -5, 5, 1, 1, 1, 0},
    {"CBackgroundSmoothingWhiteSlider", -5, 5, 1, 1, 1, 0},
    {"DSensitivitySlider", -50, 50, 1, 5, 1, 0},
    {"DBackgroundThresholdSlider", -50, 50, 1, 5, 1, 0},
    {"BCharacterThicknessSlider", -5, 5, 1, 1, 1, 0},
    {"BFadingCompensationSlider", 0, 5, 1, 1, 1, 0},
    {"BNoiseRemovalSlider", 0, 20, 1, 2, 1, 0},
    {"BlankPageSensitivitySlider", -5, 5, 1, 1, 1, 0},
    {"SThresholdSlider", 0, 255, 1, 25, 1, 0},
    {"ATVQSlider", 0, 255, 1, 25, 1, 0},
    {"STVQSlider", 1, 3, 1, 1, 1, 2},
    {"BBrightnessSlider", 1, 255, 1, 25, 1, 128},
    {"BShadowSlider", 0, 255, 1, 25, 1, 10},
    {"BHighlightSlider", 0, 255, 1, 25, 1, 230},
    {"CBrightnessSlider", 1, 255, 1, 25, 1, 128},
    {"CShadowSlider", 0, 255, 1, 25, 1, 10},
    {"CHighlightSlider", 0, 255, 1, 25, 1, 230},
    {"GBrightnessSlider", 1, 255, 1, 25, 1, 128},
    {"GShadowSlider", 0, 255, 1, 25, 1, 10},
    {"GHighlightSlider", 0, 255, 1, 25, 1, 230},
    {"BSharpnessEmphasisSlider", 1, 3, 1, 1, 1, 1},
    {"BSharpnessDeScreenSlider", 1, 4, 1, 1, 1, 1},
    {"GSharpnessEmphasisSlider", 1, 3, 1, 1, 1, 1},
    {"GSharpnessDeScreenSlider", 1, 4, 1, 1, 1, 1},
    {"CSharpnessEmphasisSlider", 1, 3, 1, 1, 1, 1},
    {"CSharpnessDeScreenSlider", 1, 4, 1, 1, 1, 1},
};

// Kept apart from kSections and not a full copy of it: CarrierSheetScrollArea, for instance, isn't
// listed and keeps the focus policy it has. A new section that should stay out of the keyboard
// focus needs its scroll area added here as well as its row in kSections.
const char* const kNoFocusScrollAreas[] = {
    "ImageModeScrollArea", "ResolutionScrollArea", "ScanTypeScrollArea", "PaperSizeScrollArea",
    "BinarizationScrollArea", "BToneAdjustmentScrollArea", "BContentAdjustmentScrollArea",
    "BVerticalLineReductionScrollArea", "BDropoutScrollArea", "BReverseScrollArea", "GToneAdjustmentScrollArea",
    "GContentAdjustmentScrollArea", "GVerticalLineReductionScrollArea", "GDropoutScrollArea", "GReverseScrollArea",
    "CToneAdjustmentScrollArea", "CContentAdjustmentScrollArea", "CsRGBScrollArea", "CReverseScrollArea",
    "OutputSizeScrollArea", "SplitImageScrollArea", "RotateScrollArea", "EdgeCorrectionScrollArea",
    "PunchHoleScrollArea", "BlankPageScrollArea", "MultifeedScrollArea", "PaperProtectionScrollArea",
    "OverSkewDetectionScrollArea", "PrePickScrollArea", "PatchCodeScrollArea", "BarcodeScrollArea",
    "ImprinterScrollArea", "EndorserScrollArea",
};

// Each field and the label whose text names it in the current-value list.
const struct {
    // Looked up as a CustomSpinBox whatever the name ends in, "Widget" and "Edit" included. An
    // object of another class under that name counts as not found, and its caption is then left
    // unset.
    const char* field;
    // Object name of a QLabel. Its text is taken as shown on the screen, so the caption in the
    // list comes out in the language of the window without a translation of its own.
    const char* label;
} kFieldCaptions[] = {
    {"AutoLengthDetectionSize", "AutoLengthDetectionSizeLabel"},
    {"CustomResolutionSpinBox", "CustomResolutionLabel"},
    {"PaperSizeCustomHeightWidget", "label_Height"},
    {"PaperSizeCustomWidthWidget", "label_Width"},
    {"CS_PaperSizeCustomHeightWidget", "CS_label_Height"},
    {"CS_PaperSizeCustomWidthWidget", "CS_label_Width"},
    {"ScanningAreaTop", "ScanningAreaTopLabel"},
    {"ScanningAreaLeft", "ScanningAreaLeftLabel"},
    {"ScanningAreaWidth", "ScanningAreaWidthLabel"},
    {"ScanningAreaLength", "ScanningAreaLengthLabel"},
    {"CroppingMarginSpinBox", "CroppingMarginLabel"},
    {"PageEdgeFillerSizeTop", "PageEdgeFillerSizeTopLabel"},
    {"PageEdgeFillerSizeLeft", "PageEdgeFillerSizeLeftLabel"},
    {"PageEdgeFillerSizeBottom", "PageEdgeFillerSizeBottomLabel"},
    {"PageEdgeFillerSizeRight", "PageEdgeFillerSizeRightLabel"},
    {"TrimSizeWidget", "TrimSizeLabel"},
    {"MultifeedModeChangeSize", "MultifeedModeChangeSizeLabel"},
    {"BarcodeRegionLeftSpinBox", "LeftLabel"},
    {"BarcodeRegionTopSpinBox", "TopLabel"},
    {"BarcodeRegionWidthSpinBox", "WidthLabel"},
    {"BarcodeRegionLengthSpinBox", "LengthLabel"},
    {"BarcodeMaximumSearchSpinBox", "BarcodeMaximumSearchLabel"},
    {"StartPositionWidget", "ImprinterYOffsetLabel"},
    {"ImprinterStringEdit", "ImprinterStringLabel"},
    {"ImprinterCounterWidget", "ImprinterInitialValueLabel"},
    {"ImprinterCounterStep", "ImprinterCounterStepLabel"},
    {"EndorserXOffsetWidget", "EndorserXOffsetLabel"},
    {"EndorserYOffsetWidget", "EndorserYOffsetLabel"},
    {"EndorserStringEdit", "EndorserStringLabel"},
    {"EndorserCounterWidget", "EndorserInitialValueLabel"},
    {"EndorserCounterStep", "EndorserCounterStepLabel"},
};

// The window's tab chain.
const char* const kTabChain[] = {
    "ScanButton", "CloseButton", "ResetButton", "CancelButton", "PreviewButton", "ProfileCombo", "SaveButton",
    "DeleteButton", "OptionToolButton", "InitialButton", "CurrentValueListButton", "EasyModeButton", "ConfigButton",
    "HelpButton", "BasicButton", "ImageProcessingButton", "PageProcessingButton", "RecoveryButton",
    "BatchProcessingButton", "Lv1EndorserButton", "AboutButton", "CarrierMultiStream1Button",
    "CarrierMultiStream2Button", "CarrierMultiStream3Button", "CarrierAutoBnWButton", "CarrierAutoGrayscaleButton",
    "CarrierAutoColorButton", "CarrierSingleBnWButton", "CarrierSingleGrayscaleButton", "CarrierSingleColorButton",
    "CarrierLengthShortButton", "CarrierLengthLongButton", "FrontMultiStream1Button", "FrontMultiStream2Button",
    "FrontMultiStream3Button", "FrontAutoBnWButton", "FrontAutoGrayscaleButton", "FrontAutoColorButton",
    "FrontSingleBnWButton", "FrontSingleGrayscaleButton", "FrontSingleColorButton", "FrontLengthShortButton",
    "FrontLengthLongButton", "BackMultiStream1Button", "BackMultiStream2Button", "BackMultiStream3Button",
    "BackAutoBnWButton", "BackAutoGrayscaleButton", "BackAutoColorButton", "BackSingleBnWButton",
    "BackSingleGrayscaleButton", "BackSingleColorButton", "BackLengthShortButton", "BackLengthLongButton",
    "ImageModeButton", "IndividualTabBar", "BlackandWhiteButton", "GrayScaleButton", "ColorButton",
    "AutoColorDetectionButton", "MultiImageButton", "AutoLengthDetectionButton", "MultiStreamTabBar",
    "MultiBnWButton", "MultiGrayButton", "MultiColorButton", "MultiDontOutputButton", "BnWGrayButton",
    "BnWColorButton", "ColorGrayButton", "BnWGrayColorButton", "AutomaticColorSensitivitySlider",
    "AutoLengthDetectionSize", "PaperLengthDetectionTabBar", "LengthBnWButton", "LengthGrayButton",
    "LengthColorButton", "ResolutionButton", "dpi150Button", "dpi200Button", "dpi240Button", "dpi300Button",
    "dpi400Button", "dpi500Button", "dpi600Button", "dpi1200Button", "CustomResolutionButton",
    "CustomResolutionSpinBox", "ScanTypeButton", "FlatbedButton", "ADFFrontButton", "ADFBackButton", "DuplexButton",
    "VirtualDuplexButton", "ScanTypeAutomaticButton", "ScanTypeAutomaticFront", "ScanTypeAutomaticBack",
    "ScanTypeAutomaticDuplex", "CarrierSheetButton", "CarrierSheetOff", "CarrierSheetDoublePageSpread",
    "CarrierSheetClippingFront", "CarrierSheetClippingDuplex", "PaperSizeButton", "LetterButton", "LetterLButton",
    "DoubleLetterButton", "LegalButton", "LegalLButton", "ExecutiveButton", "ExecutiveLButton", "A3Button",
    "A4Button", "A4LButton", "A5Button", "A5LButton", "A6Button", "A6LButton", "B4ISOButton", "B4LISOButton",
    "B4Button", "B4LButton", "B5ISOButton", "B5LISOButton", "B5Button", "B5LButton", "B6ISOButton", "B6LISOButton",
    "B6Button", "B6LButton", "C4Button", "C4LButton", "C5Button", "C5LButton", "C6Button", "C6LButton",
    "BusinessCardButton", "BusinessCardISISButton", "UI_A4_MAXSIZE1", "UI_A4_MAXSIZE2", "UI_A4_MAXSIZE3",
    "UI_A3_MAXSIZE1", "UI_A3_MAXSIZE2", "UI_A3_MAXSIZE3", "UI_WMAXSIZE1", "UI_WMAXSIZE2", "UI_A4_MAXSIZEP",
    "ScannerMaximumButton", "CustomButton", "PaperSizeCustomWidthWidget", "PaperSizeCustomHeightWidget",
    "CS_SpreadA3Button", "CS_SpreadB4Button", "CS_SpreadB4ISOButton", "CS_SpreadDoubleLetterButton",
    "CS_SpreadAutomaticButton", "CS_LetterButton", "CS_A4Button", "CS_A5Button", "CS_A5LButton", "CS_A6Button",
    "CS_A6LButton", "CS_B5ISOButton", "CS_B5Button", "CS_B6ISOButton", "CS_B6LISOButton", "CS_B6Button",
    "CS_B6LButton", "CS_PostCardButton", "CS_BusinessCardButton", "CS_BusinessCardLButton",
    "CS_BusinessCardIsisButton", "CS_PhotoEpButton", "CS_PhotoElButton", "CS_PhotoLpButton", "CS_PhotoLlButton",
    "CS_PhotoLLpButton", "CS_PhotoLLlButton", "CS_CarrierSheetSizeButton", "CS_AutomaticButton", "CS_CustomButton",
    "CS_PaperSizeCustomWidthWidget", "CS_PaperSizeCustomHeightWidget", "BinarizationButton", "TVQButton",
    "StaticThresholdButton", "ATVQButton", "STVQButton", "HalftoneButton", "SEE_Button", "DSensitivitySlider",
    "DBackgroundThresholdSlider", "SThresholdSlider", "ATVQSlider", "STVQSlider", "HalftoneDitherPattern0",
    "HalftoneDitherPattern1", "HalftoneDitherPattern2", "HalftoneDitherPattern3", "CustomHalftone",
    "ErrorDiffusion", "SEE_HalftoneDitherPattern0", "SEE_HalftoneDitherPattern1", "SEE_HalftoneDitherPattern2",
    "SEE_HalftoneDitherPattern3", "SEE_CustomHalftone", "SEE_ErrorDiffusion", "BToneAdjustmentButton",
    "BAutomaticButton", "BPresetNormalButton", "BPresetSoftButton", "BPresetSharpButton", "BPresetBrightButton",
    "BDownloadGammaButton", "BCustomButton", "BBrightnessSlider", "BContrastSlider", "BShadowSlider",
    "BHighlightSlider", "BGammaSlider", "BContentAdjustmentButton", "BCharacterThicknessSlider",
    "BFadingCompensationSlider", "BNoiseRemovalSlider", "BackgroundPatternRemovalDisableButton",
    "BackgroundPatternRemovalStandardButton", "BackgroundPatternRemovalAdvancedButton", "BSharpnessNone",
    "BSharpnessEmphasis", "BSharpnessEdgeExtract", "BSharpnessDeScreen", "BSharpnessEmphasisSlider",
    "BSharpnessDeScreenSlider", "BWhiteLevelFollowerOff", "BWhiteLevelFollowerOn", "BWhiteLevelFollowerAuto",
    "BVerticalLineReductionOff", "BVerticalLineReductionOn", "BDropoutButton", "BDropoutHardware", "BDropoutRed",
    "BDropoutGreen", "BDropoutBlue", "BDropoutWhite", "BDropoutNone", "BDropoutSaturation", "BDropoutCustom1",
    "BDropoutCustom2", "BDropoutCustom3", "BDropoutCustom4", "BDropoutSaturationSlider", "BReverseButton",
    "BImageInverseDisable", "BImageInverseEnable", "GToneAdjustmentButton", "GAutomaticButton",
    "GPresetNormalButton", "GPresetSoftButton", "GPresetSharpButton", "GPresetBrightButton", "GDownloadGammaButton",
    "GCustomButton", "GBrightnessSlider", "GContrastSlider", "GShadowSlider", "GHighlightSlider", "GGammaSlider",
    "GContentAdjustmentButton", "GSharpnessNone", "GSharpnessEmphasis", "GSharpnessEdgeExtract",
    "GSharpnessDeScreen", "GSharpnessEmphasisSlider", "GSharpnessDeScreenSlider", "GBackgroundSmoothingNone",
    "GBackgroundSmoothingAutomatic", "GBackgroundSmoothingWhite", "GBackgroundSmoothingSlider",
    "GBackgroundSmoothingWhiteSlider", "GWhiteLevelFollowerOff", "GWhiteLevelFollowerOn", "GWhiteLevelFollowerAuto",
    "GVerticalLineReductionOff", "GVerticalLineReductionOn", "GDropoutButton", "GDropoutHardware", "GDropoutRed",
    "GDropoutGreen", "GDropoutBlue", "GDropoutWhite", "GDropoutNone", "GDropoutSaturation", "GDropoutCustom1",
    "GDropoutCustom2", "GDropoutCustom3", "GDropoutCustom4", "GDropoutSaturationSlider", "GReverseButton",
    "GImageInverseDisable", "GImageInverseEnable", "CToneAdjustmentButton", "CAutomaticButton",
    "CPresetNormalButton", "CPresetSoftButton", "CPresetSharpButton", "CPresetBrightButton", "CDownloadGammaButton",
    "CCustomButton", "CBrightnessSlider", "CContrastSlider", "CShadowSlider", "CHighlightSlider", "CGammaSlider",
    "CContentAdjustmentButton", "CSharpnessNone", "CSharpnessEmphasis", "CSharpnessEdgeExtract",
    "CSharpnessDeScreen", "CSharpnessEmphasisSlider", "CSharpnessDeScreenSlider", "CBackgroundSmoothingNone",
    "CBackgroundSmoothingAutomatic", "CBackgroundSmoothingWhite", "CBackgroundSmoothingSlider",
    "CBackgroundSmoothingWhiteSlider", "CWhiteLevelFollowerOff", "CWhiteLevelFollowerOn", "CWhiteLevelFollowerAuto",
    "CVerticalLineReductionOff", "CVerticalLineReductionOn", "CsRGBButton", "CsRGBDisableButton",
    "CsRGBEnableButton", "CReverseButton", "CImageInverseDisable", "CImageInverseEnable", "OutputSizeButton",
    "CroppingPaperSize", "CroppingAutomaticSize", "CroppingDeskew", "CroppingEndOfPageDetection",
    "CroppingOverscan", "CroppingEndOfPageOverscan", "CroppingBackgroundColorWhite", "CroppingBackgroundColorBlack",
    "CroppingMarginButton", "ScanningAreaButton", "ScanningAreaTop", "ScanningAreaLeft", "ScanningAreaWidth",
    "ScanningAreaLength", "CroppingMarginSpinBox", "CroppingPrioritySpeedButton", "CroppingPriorityAccuracyButton",
    "SplitImageButton", "SplitImageNone", "SplitImage2UpTopBottom", "RotateButton", "RotateAuto", "Rotate000",
    "Rotate090", "Rotate270", "Rotate180", "FlipSideRotationBook", "FlipSideRotationFanfold",
    "EdgeCorrectionButton", "EdgeRepairEnabledOff", "EdgeRepairEnabledOn", "PageEdgeFillerEnabledOff",
    "PageEdgeFillerEnabledOn", "PageEdgeFillerColorWhite", "PageEdgeFillerColorBlack", "PageEdgeFillerSizeTop",
    "PageEdgeFillerSizeBottom", "PageEdgeFillerSizeLeft", "PageEdgeFillerSizeRight", "PunchHoleButton",
    "PunchHoleRemovalOff", "PunchHoleRemovalOn", "PunchHoleFillWithBackGroundColor", "PunchHoleFillWithWhite",
    "BlankPageButton", "BlankPageDoNotDetect", "BlankPageDetect", "BlankPageDoNotOutputButton",
    "BlankPageOutputButton", "BlankPageSensitivitySlider", "MultifeedButton", "MultifeedNotDetectButton",
    "MultifeedDetectButton", "MultifeedActionStop", "MultifeedActionStopAndShowImage", "MultifeedActionDoNotStop",
    "MultifeedHardwareSetting", "MultifeedCheckOverlapping", "MultifeedCheckLength",
    "MultifeedCheckOverlappingAndLength", "MultifeedModeChangeGroupBox", "MultifeedModeChangeSize",
    "PaperProtectionButton", "PaperProtectionOff", "PaperProtectionOn", "OverSkewDetectionButton",
    "OverSkewDetectionOff", "OverSkewDetectionOn", "PrePickButton", "PrePickOff", "PrePickOn", "ScanModeButton",
    "NormalScanButton", "AssistedScanButton", "GUIButton", "ContinueScanningButton", "ContinueScanningOffButton",
    "ContinueScanningOnButton", "BatchDetectionButton", "BatchDisableButton", "BatchEnableButton",
    "BatchJobControlNormalSheet", "BatchJobControlPatchCode", "BatchIncludeAndContinue", "BatchExcludeAndContinue",
    "BatchIncludeAndStop", "BatchExcludeAndStop", "PatchCodeButton", "PatchCodeDisableButton",
    "PatchCodeEnableButton", "PatchType1CheckBox", "PatchType2CheckBox", "PatchType3CheckBox", "PatchType4CheckBox",
    "PatchTypeTCheckBox", "PatchType6CheckBox", "PatchCodeDirectionHorizontalButton",
    "PatchCodeDirectionVerticalButton", "PatchCodeDirectionBothButton", "BarcodeButton", "BarcodeDisableButton",
    "BarcodeEnableButton", "BarcodeTypeEAN8CheckBox", "BarcodeTypeEAN13CheckBox", "BarcodeTypeCode39CheckBox",
    "BarcodeTypeCode128CheckBox", "BarcodeTypeITFCheckBox", "BarcodeTypeUPCACheckBox", "BarcodeTypeNW7CheckBox",
    "BarcodeTypePDF417CheckBox", "BarcodeTypeQRCodeCheckBox", "BarcodeTypeDataMatrixCheckBox",
    "BarcodeDirectionHorizontalButton", "BarcodeDirectionVerticalButton", "BarcodeDirectionBothButton",
    "BarcodeRegionWholeButton", "BarcodeRegionCustomButton", "BarcodeRegionTopSpinBox", "BarcodeRegionLeftSpinBox",
    "BarcodeRegionWidthSpinBox", "BarcodeRegionLengthSpinBox", "BarcodeMaximumSearchSpinBox", "ImprinterButton",
    "ImprinterDisableButton", "ImprinterEnableButton", "ImprinterEnablePreButton", "ImprinterEnablePostButton",
    "ImprinterEnableFrontButton", "ImprinterEnableBackButton", "SynchronizeDisableButton",
    "SynchronizeEnableButton", "StartPositionWidget", "ImprinterStringEdit", "ImprinterInputAssistanceToolButton",
    "ImprinterCounterWidget", "ImprinterCounterStep", "ImprinterFontHorizontalNormal",
    "ImprinterFontHorizontalBold", "ImprinterFontHorizontalNarrow", "ImprinterFontVerticalNormal",
    "ImprinterFontVerticalBold", "ImprinterTopToBottom", "ImprinterBottomToTop", "EndorserButton",
    "EndorserDisableButton", "EndorserEnableButton", "EndorserXOffsetWidget", "EndorserYOffsetWidget",
    "EndorserStringEdit", "DigitalEndorserInputAssistanceToolButton", "EndorserCounterWidget",
    "EndorserCounterStep",
};

}  // namespace

// Needs the widgets to exist with their object names, since nearly all of the steps find their
// controls by name. The label texts and the layout direction must be final too, because the last
// two steps read them once and don't follow later changes. It is meant to run a single time: a
// second run would connect the section headers again, and each toggle would then call
// CustomButtonSelectChange twice. SetTabOrder is not among the steps and has to be called
// separately.
void AddHookMode::SetupControls() {
    // AddSettingSection appends at this index, so it must be zero before the sections are added;
    // otherwise the entries would start at a later slot and leave unset ones in front.
    sectionCount = 0;
    // The argument is the height in pixels given to each section header.
    SetupSettingSections(50);
    SetPaperSizeTexts();
    SetupSliders();
    // The pattern allows the printable ASCII characters from the blank (0x20) to the tilde (0x7E),
    // in any number, so an empty text fits it too. Control characters and accented or other
    // non-ASCII letters lie outside it. The doubled backslashes leave single ones in the pattern,
    // where \x20 is read as a character code.
    for (const char* name : {"ImprinterStringEdit", "EndorserStringEdit"})
        if (auto* field = findChild<CustomSpinBox*>(QLatin1String(name)))
            field->SetInputMask(QStringLiteral("[\\x20-\\x7E]*"));
    SetScrollAreasNoFocus();
    ApplyRightToLeft();
    // Reads the texts of the labels, so it has to come after anything that translates or replaces
    // them.
    SetSpinBoxCaptions();
}

// Appends one row and moves sectionCount on. The widgets are only pointed to: they stay owned by
// the window's object tree, and the row must not be used after they are deleted. Null pointers are
// stored as they are, which is how the closing row is made.
void AddHookMode::AddSettingSection(Lv2CustomButton* button, QFrame* frame, QScrollArea* scrollArea,
                                    const QString& iconPath, int32_t page) {
    // The index is used first and raised afterwards, so the first row goes to slot 0. There is no
    // bounds check: sectionTable needs room for the 38 sections and the closing row, 39 in all,
    // and must grow along with kSections.
    SettingSectionEntry& entry = sectionTable[sectionCount++];
    entry.button = button;
    entry.frame = frame;
    entry.scrollArea = scrollArea;
    entry.iconPath = iconPath;
    entry.page = page;
}

// Works in two passes: first it fills sectionTable from kSections and closes it, then it walks the
// filled table and prepares each header with its scroll area. The height is the same for all of
// the headers.
void AddHookMode::SetupSettingSections(int height) {
    for (const auto& s : kSections)
        AddSettingSection(findChild<Lv2CustomButton*>(QLatin1String(s.button)),
                          findChild<QFrame*>(QLatin1String(s.frame)),
                          findChild<QScrollArea*>(QLatin1String(s.scrollArea)),
                          QLatin1String(kIconPrefix) + QLatin1String(s.icon), s.page);
    // Closing row. Its null button ends a walk through the table, and its page value 10 is used by
    // none of the real sections. It is counted as well: after 38 sections sectionCount is 39, so
    // code that loops up to sectionCount must test the button before using it, as the loop below
    // does.
    AddSettingSection(nullptr, nullptr, nullptr, QString(), 10);
    // Stops at the first null button, normally the closing row at index 38. The test on
    // sectionCount keeps the walk inside the filled part even without such a row.
    for (int i = 0; i < sectionCount && sectionTable[i].button; ++i) {
        const SettingSectionEntry& entry = sectionTable[i];
        Lv2CustomButton* button = entry.button;
        // Equal minimum and maximum heights fix the header's height, so the layout can't stretch
        // it when the sections leave free space. The resize below keeps the present width and sets
        // only the height.
        button->setMinimumHeight(height);
        button->setMaximumHeight(height);
        button->resize(button->width(), height);
        button->setIconSize(QSize(24, 24));
        // A button that isn't checkable never emits toggled, so without this the connections below
        // would have no effect.
        button->setCheckable(true);
        // Two different methods that differ only in the first letter: setIcon is Qt's own and is
        // given an empty icon here, while SetIcon belongs to the custom button and takes the
        // resource path.
        button->setIcon(QIcon());
        button->SetIcon(entry.iconPath);
        if (QScrollArea* area = entry.scrollArea) {
            // The connections react only to a change of the checked state, so the starting state
            // has to be set by hand: header unchecked, area hidden. The first click then checks
            // the header and shows the area.
            area->hide();
            // toggled carries the new checked state, which goes straight into setVisible: checked
            // shows the area, unchecked hides it. Code that checks or unchecks the header has the
            // same effect as a click.
            connect(button, &QAbstractButton::toggled, area, &QWidget::setVisible);
            // Connected after setVisible on purpose of order: Qt calls the slots of a signal in
            // the order of their connection, so the area is already shown or hidden when
            // CustomButtonSelectChange runs.
            connect(button, &QAbstractButton::toggled, this, &AddHookMode::CustomButtonSelectChange);
            // Lets an open area take the spare height of its page. With the horizontal bar
            // switched off in the next line, the content has to fit the width, because no bar
            // appears to reach a part that is cut off.
            area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
    }
}

// Covers only the buttons in kPaperTexts. Other size buttons, such as those whose names start with
// CS_, keep the text they already have.
void AddHookMode::SetPaperSizeTexts() {
    for (const auto& p : kPaperTexts)
        if (auto* button = findChild<Lv3CustomButton*>(QLatin1String(p.button))) button->SetText(Tr(p.text));
}

// Sets the labels first and the numbers second, each by slider name. The sliders whose range
// depends on the data source type, and three with fixed ranges, are handled after the table.
void AddHookMode::SetupSliders() {
    // The end comment goes with the minimum and maximum labels only; the caption and the middle
    // label are looked up without one.
    for (const auto& s : kSliderTexts)
        if (auto* slider = findChild<CustomSlider*>(QLatin1String(s.slider)))
            slider->SetLabels(Tr(s.caption), Tr(s.minimum, s.endComment), Tr(s.middle), Tr(s.maximum, s.endComment));
    // One place for the lookup and the null check, shared by the table and the single calls below.
    // A slider that doesn't exist is skipped silently, so a misspelt name shows up only as a
    // slider with the wrong range.
    const auto range = [this](const char* name, int minimum, int maximum, int single, int page, int tick, int value) {
        if (auto* slider = findChild<CustomSlider*>(QLatin1String(name)))
            slider->SetIntRange(minimum, maximum, single, page, tick, value);
    };
    for (const auto& r : kSliderRanges)
        range(r.slider, r.minimum, r.maximum, r.singleStep, r.pageStep, r.tickInterval, r.value);
    // The contrast scale depends on the data source type. For type 1 it runs from 1 to 100, starts
    // at 50 and pages by 10; otherwise it runs from 1 to 255, starts at 128 and pages by 25. A
    // stored value fits only its own scale: 128 is the middle of the second one but lies beyond
    // the end of the first. GetDsType must therefore give its final answer before this runs.
    const bool isis = GetDsType() == 1;
    for (const char* contrast : {"BContrastSlider", "GContrastSlider", "CContrastSlider"}) {
        if (isis) range(contrast, 1, 100, 1, 10, 1, 50);
        else range(contrast, 1, 255, 1, 25, 1, 128);
    }
    // Symmetric around zero, with 15 positions from -7 to 7 and the start in the middle.
    range("AutomaticColorSensitivitySlider", -7, 7, 1, 1, 1, 0);
    // Both dropout sliders, this one and the grayscale one below, use the same scale and start at
    // its middle, 50.
    range("BDropoutSaturationSlider", 0, 100, 1, 10, 1, 50);
    range("GDropoutSaturationSlider", 0, 100, 1, 10, 1, 50);
}

// With Qt::NoFocus a scroll area takes the focus neither by Tab nor by a click. The keyboard then
// goes from one control to the next without stopping at the area around them; the controls inside
// keep their own focus policies.
void AddHookMode::SetScrollAreasNoFocus() {
    for (const char* name : kNoFocusScrollAreas)
        if (auto* area = findChild<QScrollArea*>(QLatin1String(name))) area->setFocusPolicy(Qt::NoFocus);
}

// Does nothing in a left-to-right window. There is no way back in here: the icons and alignments
// stay as set if the direction changes later.
void AddHookMode::ApplyRightToLeft() {
    // Asks the window itself and not the application, so a direction set on this window alone
    // counts as well.
    if (layoutDirection() != Qt::RightToLeft) return;
    QIcon help, initial;
    help.addFile(QStringLiteral(":/AddHookMode/Resources/Vondra Icons/Header_Icon_Bright/help_Arabic.png"));
    initial.addFile(QStringLiteral(":/AddHookMode/Resources/Vondra Icons/Header_Icon_Bright/return_Arabic.png"));
    // These two buttons are reached through ui and must exist, unlike the labels below, which are
    // looked up by name and skipped when they aren't there.
    ui->HelpButton->setIcon(help);
    ui->InitialButton->setIcon(initial);
    // setAlignment replaces the whole alignment, so the vertical centring has to be given again
    // together with the right alignment.
    for (const char* name : {"label_ImprinterStringSample", "label_EndorserStringSample"})
        if (auto* label = findChild<QLabel*>(QLatin1String(name))) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Gives each field the name under which it appears in the current-value list. The text is read at
// this moment, and a label changed afterwards leaves the old caption in place until this runs
// again.
void AddHookMode::SetSpinBoxCaptions() {
    for (const auto& c : kFieldCaptions) {
        auto* field = findChild<CustomSpinBox*>(QLatin1String(c.field));
        auto* label = findChild<QLabel*>(QLatin1String(c.label));
        // Needs both ends of the pair; if either is missing, the field keeps the caption it had.
        if (field && label) field->SetReportCaption(label->text());
    }
    // Hidden on the screen but still of use: hiding a label doesn't clear its text, so
    // CustomResolutionSpinBox gets its caption from it all the same.
    ui->CustomResolutionLabel->hide();
}

// Links the controls of kTabChain in pairs from front to back. The direction matters, since
// setTabOrder places the second widget behind the first, and each new pair builds on the place the
// previous one has given.
void AddHookMode::SetTabOrder() {
    // focusWidget gives the child that last received the focus in this window, or null if there is
    // none. Clearing it leaves no control holding the focus from before the chain is built.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    QWidget* previous = nullptr;
    for (const char* name : kTabChain) {
        // Searched as a plain QWidget, because the chain mixes buttons, sliders, tab bars and
        // input fields. The search covers nested children too.
        QWidget* w = findChild<QWidget*>(QLatin1String(name));
        // A name that isn't found leaves previous as it was, so the chain closes over the gap:
        // with A, a missing B and C, the pair linked is A and C.
        if (!w) continue;
        // The first widget found has nothing before it, so it only becomes the start of the chain.
        // From then on each widget found makes one call, which gives one link fewer than there are
        // widgets.
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}
