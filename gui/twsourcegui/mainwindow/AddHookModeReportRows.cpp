// The detailed settings window's current-value report rows: every setting
// of every page, in the order the report lists them, with the controls
// that show it, the page it belongs to and when it is reported. Compiled-in
// data, read once while the window is built; the collector of the report
// (GuiCurrentValues) walks the rows.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/dialogs/GuiCurrentValues.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"

#include <QLabel>

namespace {

// Where a row takes its value from: nothing (the table values its item
// alone), the item's handler and button list, the item's own slider, field
// or tab bar, or a handler object alone.
enum class Src : uint8_t { None, List, Slider, Value, Tab, Handler };

// Whether the per-stream table values a row: always, never, or as the
// window's support flag of a capability.
enum class Sup : uint8_t {
    // This is the default of the support column, so a row that stops before that column is valued
    // on any device. The ToneAdjustment rows still write it out, because the initialisers are
    // positional and the carrier flag can only be reached through it.
    Always,
    // Fixed in the table instead of asked from the device. MultiFeedDetection#2, #4 and #5 carry
    // it, while #1 and #3 of the same group follow DoubleFeed. Such rows are still built and
    // appended, only with their supported flag false.
    Never,
    // Gates a single row, ScanType#2. The other ScanType rows stay supported without it.
    AutoSense,        // CAP_AUTOMATICSENSEMEDIUM
    // Shared by the three paper-length rows ImageMode#7, #8 and #9, which therefore switch on and
    // off together.
    A061,             // reference length of paper-length detection
    // Covers only the two CarrierSheet#1 rows. The paper-size rows whose widgets start with CS_ do
    // not use it and count as supported whatever this flag says.
    CarrierSheet,     // ICAP_EXT_CARRIERSHEET
    // One flag serves pages 2, 3 and 4: each has a button row and a list row for it, so six rows
    // change together.
    VerticalLine,     // ICAP_EXT_VERTICALLINEREDUCTION
    // Used by Cropping#8 alone. Its neighbour Cropping#7 depends on OverUnderCrop instead, so
    // either of the two can be supported without the other.
    A059,             // cropping priority
    OverUnderCrop,    // ICAP_EXT_OVER_UNDER_CROP
    // Gates only EdgeCorrection#2. The button row, the handler row and the page edge filler rows
    // of the same group are Always, so the group does not vanish when this flag is false.
    EdgeCorrection,   // ICAP_EXT_EDGECORRECTIONENABLED
    HolePunch,        // ICAP_EXT_HOLEPUNCHREMOVAL
    BlankPage,        // ICAP_AUTODISCARDBLANKPAGES
    // Applies to both MultiFeedDetection#1 rows and to #3. The remaining rows of that group are
    // marked Never and do not react to this capability.
    DoubleFeed,       // CAP_EXT_DOUBLEFEEDCONTROL
    PaperProtection,  // CAP_EXT_PAPERPROTECTION
    OverSkew,         // CAP_EXT_ABNORMALSKEWCHECK_ENABLED
    PrePick,          // CAP_EXT_PREPICK
    ScanMode,         // assisted scan
    // Gates all Imprinter rows. The DigitalEndorser rows on the same page 8 are Always, so that
    // page still has supported rows when no printer is reported.
    Printer,          // CAP_PRINTER
};

// One line of the table, filled by position. The first five members have no default and are given
// in every row; the rest may be left off from the right. A new member belongs at the end, since
// one put in the middle would shift the values of the existing rows. Braces also reject narrowing,
// so a constant that does not fit its member, such as 200 for an int8_t, fails to compile.
struct ReportRowSpec {
    // Runs from 0 to 9. Rows are not sorted by it: the binarization rows of page 3 come before the
    // tone rows of page 2, and pages 2, 3 and 4 alternate after that. Sorting the table by page
    // would change the order of the report.
    int8_t page;
    // Not unique, not even within a page. ImageMode#1 on page 0 belongs both to the button row 21
    // and to the list row 75, and Cleanup#7 on page 3 belongs to two sliders. Code that needs one
    // particular row cannot find it by page and key alone.
    const char* key;
    // Number of the item in QtUiUniqueID. Values go up to 481, hence the wider type. It is 0 in
    // the four handler rows that name no widget, and there the handler number does the work.
    int16_t item;
    // Looked up only for Slider, Value and Tab rows, where it must equal the widget's object name
    // exactly. For List, None and Handler rows the build never reads it into a pointer, so there
    // the name just tells the reader which control is meant, and the item or handler number
    // decides.
    const char* widget;  // object name of the item's widget ("" for a handler alone)
    // Selects which pointer of the built row gets filled, and by which route: by item number, by
    // object name or by handler number.
    Src source;
    // Stays 0 in rows of another source, where it is only a filler that lets the later columns be
    // reached. The largest number in use is 71, within the 127 an int8_t can hold.
    int8_t handlerRow = 0;  // Src::Handler: the window's handler object of that number
    // Object name of the caption's QLabel, not its text. Several rows may share one: the six patch
    // type check boxes all name PatchTypeLabel.
    const char* label = "";
    // Object name of the Lv2CustomButton that the row hangs under. The button's own row does not
    // name itself here; for example row 24 is ResolutionButton, and row 111 refers to it through
    // this column.
    const char* lv2 = "";
    // Copied unchanged into the row for the collector to interpret, so a number used here has to
    // be one it knows. Rows sharing a key can differ only in this: the three PaperSize#1 lists
    // carry 9, 10 and 11, and the two Cleanup#7 sliders 12 and 13.
    int8_t condition = 0;
    Sup support = Sup::Always;
    // Set on every ToneAdjustment row of pages 2, 3 and 4 and on no other row. A new tone row
    // needs it as well to be treated like its neighbours.
    bool carrier = false;
};

// page, key, item, widget, value source, handler row, caption label, level-2
// button, condition kind, support, carrier-sheet pass
const ReportRowSpec kReportRows[] = {
    {0, "ToolButton#1", 481, "OptionToolButton", Src::None},
    {0, "Basic#0", 14, "BasicButton", Src::None},
    {0, "ImageMode#1", 21, "ImageModeButton", Src::None, 0, "", "", 15},
    {0, "ImageMode#2", 81, "IndividualTabBar", Src::Tab, 0, "", "", 5},
    {0, "ImageMode#1", 75, "BlackandWhiteButton", Src::List, 0, "", "ImageModeButton"},
    {0, "ImageMode#3", 83, "BnWGrayColorButton", Src::List, 0, "", "", 6},
    {0, "ImageMode#4", 87, "AutomaticColorSensitivitySlider", Src::Slider, 0, "", "", 6},
    {0, "ImageMode#5", 92, "MultiStreamTabBar", Src::Tab, 0, "", "", 7},
    {0, "ImageMode#6", 88, "MultiBnWButton", Src::List, 0, "", "", 7},
    {0, "ImageMode#7", 100, "AutoLengthDetectionSize", Src::Value, 0, "AutoLengthDetectionSizeLabel", "", 8, Sup::A061},
    {0, "ImageMode#8", 98, "PaperLengthDetectionTabBar", Src::Tab, 0, "", "", 8, Sup::A061},
    {0, "ImageMode#9", 95, "LengthBnWButton", Src::List, 0, "", "", 8, Sup::A061},
    {0, "ScanType#1", 22, "ScanTypeButton", Src::None, 0, "", "", 15},
    {0, "ScanType#1", 103, "ADFFrontButton", Src::List, 0, "", "ScanTypeButton"},
    {0, "ScanType#2", 107, "ScanTypeAutomaticFront", Src::List, 0, "ADFScanSideLabel", "ScanTypeButton", 4, Sup::AutoSense},
    {0, "Resolution#1", 24, "ResolutionButton", Src::None, 0, "", "", 15},
    {0, "Resolution#1", 111, "dpi150Button", Src::List, 0, "", "ResolutionButton"},
    {0, "Resolution#2", 120, "CustomResolutionSpinBox", Src::Value, 0, "", "", 1},
    {0, "PaperSize#1", 25, "PaperSizeButton", Src::None, 0, "", "", 15},
    {0, "PaperSize#1", 122, "A4Button", Src::List, 0, "", "PaperSizeButton", 9},
    {0, "PaperSize#2", 171, "PaperSizeCustomWidthWidget", Src::Value, 0, "label_Width", "", 1},
    {0, "PaperSize#3", 172, "PaperSizeCustomHeightWidget", Src::Value, 0, "label_Height", "", 1},
    {0, "PaperSize#1", 173, "CS_SpreadA3Button", Src::List, 0, "", "PaperSizeButton", 10},
    {0, "PaperSize#1", 178, "CS_LetterButton", Src::List, 0, "", "PaperSizeButton", 11},
    {0, "PaperSize#4", 204, "CS_PaperSizeCustomWidthWidget", Src::Value, 0, "CS_label_Width", "", 1},
    {0, "PaperSize#5", 205, "CS_PaperSizeCustomHeightWidget", Src::Value, 0, "CS_label_Height", "", 1},
    {0, "CarrierSheet#1", 23, "CarrierSheetButton", Src::None, 0, "", "", 15, Sup::CarrierSheet},
    {0, "CarrierSheet#1", 206, "CarrierSheetOff", Src::List, 0, "", "CarrierSheetButton", 0, Sup::CarrierSheet},
    {1, "Image#0", 15, "ImageProcessingButton", Src::None},
    {3, "Binarization#1", 26, "BinarizationButton", Src::None, 0, "", "", 15},
    {3, "Binarization#1", 210, "TVQButton", Src::List, 0, "", "BinarizationButton"},
    {3, "Binarization#2", 216, "DSensitivitySlider", Src::Slider, 0, "", "", 1},
    {3, "Binarization#3", 217, "DBackgroundThresholdSlider", Src::Slider, 0, "", "", 1},
    {3, "Binarization#4", 218, "SThresholdSlider", Src::Slider, 0, "", "", 1},
    {3, "Binarization#5", 219, "ATVQSlider", Src::Slider, 0, "", "", 1},
    {3, "Binarization#6", 220, "STVQSlider", Src::Slider, 0, "", "", 1},
    {3, "Binarization#7", 221, "HalftoneDitherPattern0", Src::List, 0, "HalftoneLabel", "BinarizationButton", 1},
    {3, "Binarization#9", 227, "SEE_HalftoneDitherPattern0", Src::List, 0, "SEE_HalftoneLabel", "BinarizationButton", 1},
    {2, "ToneAdjustment#1", 37, "CToneAdjustmentButton", Src::None, 0, "", "", 15, Sup::Always, true},
    {2, "ToneAdjustment#1", 318, "CAutomaticButton", Src::List, 0, "", "CToneAdjustmentButton", 0, Sup::Always, true},
    {2, "ToneAdjustment#2", 325, "CBrightnessSlider", Src::Slider, 0, "", "", 1, Sup::Always, true},
    {2, "ToneAdjustment#3", 326, "CContrastSlider", Src::Slider, 0, "", "", 1, Sup::Always, true},
    {2, "ToneAdjustment#4", 327, "CShadowSlider", Src::Slider, 0, "", "", 1, Sup::Always, true},
    {2, "ToneAdjustment#5", 328, "CHighlightSlider", Src::Slider, 0, "", "", 1, Sup::Always, true},
    {2, "ToneAdjustment#6", 329, "CGammaSlider", Src::Slider, 0, "", "", 1, Sup::Always, true},
    {4, "ToneAdjustment#1", 32, "GToneAdjustmentButton", Src::None, 0, "", "", 15, Sup::Always, true},
    {4, "ToneAdjustment#1", 276, "GAutomaticButton", Src::List, 0, "", "GToneAdjustmentButton", 0, Sup::Always, true},
    {4, "ToneAdjustment#2", 283, "GBrightnessSlider", Src::Slider, 0, "", "", 1, Sup::Always, true},
    {4, "ToneAdjustment#3", 284, "GContrastSlider", Src::Slider, 0, "", "", 1, Sup::Always, true},
    {4, "ToneAdjustment#4", 285, "GShadowSlider", Src::Slider, 0, "", "", 1, Sup::Always, true},
    {4, "ToneAdjustment#5", 286, "GHighlightSlider", Src::Slider, 0, "", "", 1, Sup::Always, true},
    {4, "ToneAdjustment#6", 287, "GGammaSlider", Src::Slider, 0, "", "", 1, Sup::Always, true},
    {3, "ToneAdjustment#1", 27, "BToneAdjustmentButton", Src::None, 0, "", "", 15, Sup::Always, true},
    {3, "ToneAdjustment#1", 233, "BAutomaticButton", Src::List, 0, "", "BToneAdjustmentButton", 0, Sup::Always, true},
    {3, "ToneAdjustment#2", 240, "BBrightnessSlider", Src::Slider, 0, "", "", 1, Sup::Always, true},
    {3, "ToneAdjustment#3", 241, "BContrastSlider", Src::Slider, 0, "", "", 1, Sup::Always, true},
    {3, "ToneAdjustment#6", 244, "BGammaSlider", Src::Slider, 0, "", "", 1, Sup::Always, true},
    {3, "Cleanup#1", 28, "BContentAdjustmentButton", Src::None, 0, "", "", 15},
    {3, "Cleanup#1", 0, "", Src::Handler, 27, "", "BContentAdjustmentButton"},
    {3, "Cleanup#2", 245, "BCharacterThicknessSlider", Src::Slider, 0, "", "", 1},
    {3, "Cleanup#3", 246, "BFadingCompensationSlider", Src::Slider, 0, "", "", 1},
    {3, "Cleanup#4", 247, "BNoiseRemovalSlider", Src::Slider, 0, "", "", 1},
    {3, "Cleanup#5", 248, "BackgroundPatternRemovalDisableButton", Src::List, 0, "BackgroundPatternLabel", "", 1},
    {3, "Cleanup#6", 251, "BSharpnessNone", Src::List, 0, "BSharpnessLabel", "", 1},
    {3, "Cleanup#7", 255, "BSharpnessEmphasisSlider", Src::Slider, 0, "", "", 12},
    {3, "Cleanup#7", 256, "BSharpnessDeScreenSlider", Src::Slider, 0, "", "", 13},
    {4, "Cleanup#1", 33, "GContentAdjustmentButton", Src::None, 0, "", "", 15},
    {4, "Cleanup#1", 0, "", Src::Handler, 40, "", "GContentAdjustmentButton"},
    {4, "Cleanup#6", 288, "GSharpnessNone", Src::List, 0, "GSharpnessLabel"},
    {4, "Cleanup#7", 292, "GSharpnessEmphasisSlider", Src::Slider, 0, "", "", 12},
    {4, "Cleanup#7", 293, "GSharpnessDeScreenSlider", Src::Slider, 0, "", "", 13},
    {4, "Cleanup#8", 294, "GBackgroundSmoothingNone", Src::List, 0, "GBackgroundSmoothingLabel"},
    {4, "Cleanup#9", 297, "GBackgroundSmoothingSlider", Src::Slider, 0, "", "", 1},
    {4, "Cleanup#9", 298, "GBackgroundSmoothingWhiteSlider", Src::Slider, 0, "", "", 1},
    {2, "Cleanup#1", 38, "CContentAdjustmentButton", Src::None, 0, "", "", 15},
    {2, "Cleanup#1", 0, "", Src::Handler, 49, "", "CContentAdjustmentButton"},
    {2, "Cleanup#6", 330, "CSharpnessNone", Src::List, 0, "CSharpnessLabel"},
    {2, "Cleanup#7", 334, "CSharpnessEmphasisSlider", Src::Slider, 0, "", "", 12},
    {2, "Cleanup#7", 335, "CSharpnessDeScreenSlider", Src::Slider, 0, "", "", 13},
    {2, "Cleanup#8", 336, "CBackgroundSmoothingNone", Src::List, 0, "CBackgroundSmoothingLabel"},
    {2, "Cleanup#9", 339, "CBackgroundSmoothingSlider", Src::Slider, 0, "", "", 1},
    {2, "Cleanup#9", 340, "CBackgroundSmoothingWhiteSlider", Src::Slider, 0, "", "", 1},
    {3, "Cleanup#10", 257, "BWhiteLevelFollowerOff", Src::List, 0, "BWhiteLevelFollowerLabel"},
    {4, "Cleanup#10", 299, "GWhiteLevelFollowerOff", Src::List, 0, "GWhiteLevelFollowerLabel"},
    {2, "Cleanup#10", 341, "CWhiteLevelFollowerOff", Src::List, 0, "CWhiteLevelFollowerLabel"},
    {3, "VerticalLineReduction#1", 29, "BVerticalLineReductionButton", Src::None, 0, "", "", 15, Sup::VerticalLine},
    {3, "VerticalLineReduction#1", 260, "BVerticalLineReductionOff", Src::List, 0, "", "BVerticalLineReductionButton", 0, Sup::VerticalLine},
    {3, "DropoutColor#1", 30, "BDropoutButton", Src::None, 0, "", "", 15},
    {3, "DropoutColor#1", 262, "BDropoutHardware", Src::List, 0, "", "BDropoutButton"},
    {3, "DropoutColor#2", 273, "BDropoutSaturationSlider", Src::Slider, 0, "", "", 1},
    {3, "InvertedImage1", 31, "BReverseButton", Src::None, 0, "", "", 15},
    {3, "InvertedImage1", 274, "BImageInverseDisable", Src::List, 0, "", "BReverseButton"},
    {4, "VerticalLineReduction#1", 34, "GVerticalLineReductionButton", Src::None, 0, "", "", 15, Sup::VerticalLine},
    {4, "VerticalLineReduction#1", 302, "GVerticalLineReductionOff", Src::List, 0, "", "GVerticalLineReductionButton", 0, Sup::VerticalLine},
    {4, "DropoutColor#1", 35, "GDropoutButton", Src::None, 0, "", "", 15},
    {4, "DropoutColor#1", 304, "GDropoutHardware", Src::List, 0, "", "GDropoutButton"},
    {4, "DropoutColor#2", 315, "GDropoutSaturationSlider", Src::Slider, 0, "", "", 1},
    {4, "InvertedImage1", 36, "GReverseButton", Src::None, 0, "", "", 15},
    {4, "InvertedImage1", 316, "GImageInverseDisable", Src::List, 0, "", "GReverseButton"},
    {2, "VerticalLineReduction#1", 39, "CVerticalLineReductionButton", Src::None, 0, "", "", 15, Sup::VerticalLine},
    {2, "VerticalLineReduction#1", 344, "CVerticalLineReductionOff", Src::List, 0, "", "CVerticalLineReductionButton", 0, Sup::VerticalLine},
    {2, "sRGB#1", 40, "CsRGBButton", Src::None, 0, "", "", 15},
    {2, "sRGB#1", 346, "CsRGBDisableButton", Src::List, 0, "", "CsRGBButton"},
    {2, "InvertedImage1", 41, "CReverseButton", Src::None, 0, "", "", 15},
    {2, "InvertedImage1", 348, "CImageInverseDisable", Src::List, 0, "", "CReverseButton"},
    {5, "Page#0", 16, "PageProcessingButton", Src::None},
    {5, "Cropping#1", 42, "OutputSizeButton", Src::None, 0, "", "", 15},
    {5, "Cropping#1", 350, "CroppingAutomaticSize", Src::List, 0, "", "OutputSizeButton"},
    {5, "Cropping#2", 357, "CroppingBackgroundColorNone", Src::List, 0, "CroppingBackgroundLabel", "", 3},
    {5, "Cropping#3", 365, "ScanningAreaTop", Src::Value, 0, "ScanningAreaTopLabel", "", 1},
    {5, "Cropping#4", 366, "ScanningAreaLeft", Src::Value, 0, "ScanningAreaLeftLabel", "", 1},
    {5, "Cropping#5", 367, "ScanningAreaWidth", Src::Value, 0, "ScanningAreaWidthLabel", "", 1},
    {5, "Cropping#6", 368, "ScanningAreaLength", Src::Value, 0, "ScanningAreaLengthLabel", "", 1},
    {5, "Cropping#7", 370, "CroppingMarginSpinBox", Src::Value, 0, "CroppingMarginLabel", "", 1, Sup::OverUnderCrop},
    {5, "Cropping#8", 362, "CroppingPrioritySpeedButton", Src::List, 0, "CroppingPriorityLabel", "", 1, Sup::A059},
    {5, "SplitImage#1", 43, "SplitImageButton", Src::None, 0, "", "", 15},
    {5, "SplitImage#1", 371, "SplitImageNone", Src::List, 0, "", "SplitImageButton"},
    {5, "Rotation#1", 44, "RotateButton", Src::None, 0, "", "", 15},
    {5, "Rotation#1", 373, "Rotate000", Src::List, 0, "", "RotateButton"},
    {5, "Rotation#2", 378, "FlipSideRotationBook", Src::List, 0, "FlipSideRotationLabel", "", 3},
    {5, "EdgeCorrection#1", 45, "EdgeCorrectionButton", Src::None, 0, "", "", 15},
    {5, "EdgeCorrection#1", 0, "", Src::Handler, 61, "EdgeRepairLabel", "EdgeCorrectionButton"},
    {5, "EdgeCorrection#2", 380, "EdgeRepairEnabledOff", Src::List, 0, "EdgeRepairLabel", "", 0, Sup::EdgeCorrection},
    {5, "EdgeCorrection#3", 382, "PageEdgeFillerEnabledOff", Src::List, 0, "PageEdgeFillerLabel"},
    {5, "EdgeCorrection#4", 384, "PageEdgeFillerColorWhite", Src::List, 0, "PageEdgeFillerColorLabel", "", 3},
    {5, "EdgeCorrection#5", 387, "PageEdgeFillerSizeTop", Src::Value, 0, "PageEdgeFillerSizeTopLabel", "", 1},
    {5, "EdgeCorrection#6", 388, "PageEdgeFillerSizeBottom", Src::Value, 0, "PageEdgeFillerSizeBottomLabel", "", 1},
    {5, "EdgeCorrection#7", 389, "PageEdgeFillerSizeLeft", Src::Value, 0, "PageEdgeFillerSizeLeftLabel", "", 1},
    {5, "EdgeCorrection#8", 390, "PageEdgeFillerSizeRight", Src::Value, 0, "PageEdgeFillerSizeRightLabel", "", 1},
    {5, "HolePunchRemoval#1", 46, "PunchHoleButton", Src::None, 0, "", "", 15, Sup::HolePunch},
    {5, "HolePunchRemoval#1", 391, "PunchHoleRemovalOff", Src::List, 0, "", "PunchHoleButton", 0, Sup::HolePunch},
    {5, "HolePunchRemoval#2", 393, "PunchHoleFillWithBackGroundColor", Src::List, 0, "PunchHoleFillColorLabel", "", 3, Sup::HolePunch},
    {5, "BlankPage#1", 47, "BlankPageButton", Src::None, 0, "", "", 15, Sup::BlankPage},
    {5, "BlankPage#1", 395, "BlankPageDoNotDetect", Src::List, 0, "", "BlankPageButton", 0, Sup::BlankPage},
    {5, "BlankPage#2", 399, "BlankPageSensitivitySlider", Src::Slider, 0, "", "", 1, Sup::BlankPage},
    {6, "Recovery#0", 17, "RecoveryButton", Src::None},
    {6, "MultiFeedDetection#1", 48, "MultifeedButton", Src::None, 0, "", "", 15, Sup::DoubleFeed},
    {6, "MultiFeedDetection#1", 400, "MultifeedNotDetectButton", Src::List, 0, "", "MultifeedButton", 0, Sup::DoubleFeed},
    {6, "MultiFeedDetection#2", 407, "MultifeedActionStop", Src::List, 0, "MultifeedActionLabel", "", 3, Sup::Never},
    {6, "MultiFeedDetection#3", 403, "MultifeedHardwareSetting", Src::List, 0, "MultifeedConditionLabel", "", 3, Sup::DoubleFeed},
    {6, "MultiFeedDetection#4", 410, "MultifeedModeChangeGroupBox", Src::Handler, 71, "", "", 14, Sup::Never},
    {6, "MultiFeedDetection#5", 411, "MultifeedModeChangeSize", Src::Value, 0, "MultifeedModeChangeSizeLabel", "", 1, Sup::Never},
    {6, "PaperProtection#1", 49, "PaperProtectionButton", Src::None, 0, "", "", 15, Sup::PaperProtection},
    {6, "PaperProtection#1", 417, "PaperProtectionOff", Src::List, 0, "", "PaperProtectionButton", 0, Sup::PaperProtection},
    {6, "OverSkew#1", 50, "OverSkewDetectionButton", Src::None, 0, "", "", 15, Sup::OverSkew},
    {6, "OverSkew#1", 413, "OverSkewDetectionOff", Src::List, 0, "", "OverSkewDetectionButton", 0, Sup::OverSkew},
    {6, "PrePick#1", 51, "PrePickButton", Src::None, 0, "", "", 15, Sup::PrePick},
    {6, "PrePick#1", 415, "PrePickOff", Src::List, 0, "", "PrePickButton", 0, Sup::PrePick},
    {7, "Batch#0", 18, "BatchProcessingButton", Src::None},
    {7, "AssistedScan#1", 52, "ScanModeButton", Src::None, 0, "", "", 15, Sup::ScanMode},
    {7, "AssistedScan#1", 449, "AssistedScanButton", Src::List, 0, "", "ScanModeButton", 0, Sup::ScanMode},
    {7, "ContinuousScan#1", 53, "ContinueScanningButton", Src::None, 0, "", "", 15},
    {7, "ContinuousScan#1", 451, "ContinueScanningOffButton", Src::List, 0, "", "ContinueScanningButton"},
    {7, "JobControl#1", 54, "BatchDetectionButton", Src::None, 0, "", "", 15},
    {7, "JobControl#1", 420, "BatchDisableButton", Src::List, 0, "", "BatchDetectionButton"},
    {7, "JobControl#2", 426, "BatchJobControlNormalSheet", Src::List, 0, "BatchJobControlMode", "", 3},
    {7, "JobControl#3", 422, "BatchIncludeAndContinue", Src::List, 0, "BatchJobControlOperation", "", 3},
    {7, "PatchCode#1", 55, "PatchCodeButton", Src::None, 0, "", "", 15},
    {7, "PatchCode#1", 428, "PatchCodeDisableButton", Src::List, 0, "", "PatchCodeButton"},
    {7, "PatchCode#3", 59, "PatchType1CheckBox", Src::None, 0, "PatchTypeLabel", "", 3},
    {7, "PatchCode#4", 60, "PatchType2CheckBox", Src::None, 0, "PatchTypeLabel", "", 3},
    {7, "PatchCode#5", 61, "PatchType3CheckBox", Src::None, 0, "PatchTypeLabel", "", 3},
    {7, "PatchCode#6", 62, "PatchType4CheckBox", Src::None, 0, "PatchTypeLabel", "", 3},
    {7, "PatchCode#7", 63, "PatchTypeTCheckBox", Src::None, 0, "PatchTypeLabel", "", 3},
    {7, "PatchCode#8", 64, "PatchType6CheckBox", Src::None, 0, "PatchTypeLabel", "", 3},
    {7, "PatchCode#9", 431, "PatchCodeDirectionHorizontalButton", Src::List, 0, "PatchDirectionLabel", "", 3},
    {7, "Barcode#1", 56, "BarcodeButton", Src::None, 0, "", "", 15},
    {7, "Barcode#1", 434, "BarcodeDisableButton", Src::List, 0, "", "BarcodeButton"},
    {7, "Barcode#3", 65, "BarcodeTypeEAN8CheckBox", Src::None, 0, "BarcodeTypeLabel", "", 3},
    {7, "Barcode#4", 66, "BarcodeTypeEAN13CheckBox", Src::None, 0, "BarcodeTypeLabel", "", 3},
    {7, "Barcode#5", 67, "BarcodeTypeCode39CheckBox", Src::None, 0, "BarcodeTypeLabel", "", 3},
    {7, "Barcode#6", 68, "BarcodeTypeCode128CheckBox", Src::None, 0, "BarcodeTypeLabel", "", 3},
    {7, "Barcode#7", 69, "BarcodeTypeITFCheckBox", Src::None, 0, "BarcodeTypeLabel", "", 3},
    {7, "Barcode#8", 70, "BarcodeTypeUPCACheckBox", Src::None, 0, "BarcodeTypeLabel", "", 3},
    {7, "Barcode#9", 71, "BarcodeTypeNW7CheckBox", Src::None, 0, "BarcodeTypeLabel", "", 3},
    {7, "Barcode#10", 72, "BarcodeTypePDF417CheckBox", Src::None, 0, "BarcodeTypeLabel", "", 3},
    {7, "Barcode#11", 73, "BarcodeTypeQRCodeCheckBox", Src::None, 0, "BarcodeTypeLabel", "", 3},
    {7, "Barcode#12", 437, "BarcodeDirectionHorizontalButton", Src::List, 0, "BarcodeDirectionLabel", "", 3},
    {7, "Barcode#13", 441, "BarcodeRegionWholeButton", Src::List, 0, "BarcodeRegionLabel", "", 3},
    {7, "Barcode#14", 444, "BarcodeRegionLeftSpinBox", Src::Value, 0, "LeftLabel", "", 1},
    {7, "Barcode#15", 445, "BarcodeRegionTopSpinBox", Src::Value, 0, "TopLabel", "", 1},
    {7, "Barcode#16", 446, "BarcodeRegionWidthSpinBox", Src::Value, 0, "WidthLabel", "", 1},
    {7, "Barcode#17", 447, "BarcodeRegionLengthSpinBox", Src::Value, 0, "LengthLabel", "", 1},
    {7, "Barcode#18", 440, "BarcodeMaximumSearchSpinBox", Src::Value, 0, "BarcodeMaximumSearchLabel", "", 3},
    {8, "Endorser#0", 19, "Lv1EndorserButton", Src::None},
    {8, "Imprinter#1", 57, "ImprinterButton", Src::None, 0, "", "", 15, Sup::Printer},
    {8, "Imprinter#1", 453, "ImprinterDisableButton", Src::List, 0, "", "ImprinterButton", 0, Sup::Printer},
    {8, "Imprinter#2", 471, "SynchronizeDisableButton", Src::List, 0, "SynchronizeLabel", "", 1, Sup::Printer},
    {8, "Imprinter#3", 460, "StartPositionWidget", Src::Value, 0, "ImprinterYOffsetLabel", "", 1, Sup::Printer},
    {8, "Imprinter#4", 470, "ImprinterStringEdit", Src::Value, 0, "ImprinterStringLabel", "", 1, Sup::Printer},
    {8, "Imprinter#5", 468, "ImprinterCounterWidget", Src::Value, 0, "ImprinterInitialValueLabel", "", 1, Sup::Printer},
    {8, "Imprinter#6", 469, "ImprinterCounterStep", Src::Value, 0, "ImprinterCounterStepLabel", "", 1, Sup::Printer},
    {8, "Imprinter#7", 463, "ImprinterFontHorizontalNormal", Src::List, 0, "ImprinterFontTypeLabel", "", 1, Sup::Printer},
    {8, "Imprinter#8", 461, "ImprinterTopToBottom", Src::List, 0, "ImprinterDirectionLabel", "", 1, Sup::Printer},
    {8, "DigitalEndorser#1", 58, "EndorserButton", Src::None, 0, "", "", 15},
    {8, "DigitalEndorser#1", 473, "EndorserDisableButton", Src::List, 0, "", "EndorserButton"},
    {8, "DigitalEndorser#2", 476, "EndorserXOffsetWidget", Src::Value, 0, "EndorserXOffsetLabel", "", 1},
    {8, "DigitalEndorser#3", 477, "EndorserYOffsetWidget", Src::Value, 0, "EndorserYOffsetLabel", "", 1},
    {8, "DigitalEndorser#4", 480, "EndorserStringEdit", Src::Value, 0, "EndorserStringLabel", "", 1},
    {8, "DigitalEndorser#5", 478, "EndorserCounterWidget", Src::Value, 0, "EndorserInitialValueLabel", "", 1},
    {8, "DigitalEndorser#6", 479, "EndorserCounterStep", Src::Value, 0, "EndorserCounterStepLabel", "", 1},
    {9, "About#0", 20, "AboutButton", Src::None},
};

}  // namespace

// The window's support flag of the row's capability.
static bool IsSupported(const GuiSupportCAPs& caps, Sup support) {
    // There is deliberately no default label in this switch, which lets a compiler that checks
    // enum switches warn when an enumerator is added to Sup without a case here.
    switch (support) {
    case Sup::Always: return true;
    case Sup::Never: return false;
    case Sup::AutoSense: return caps.autoSenseMediumSupported;
    // The flag is known by number only, so this case and the one for A059 are what ties each
    // number to its rows: A061 to ImageMode#7 to #9, A059 to Cropping#8. Swapping them would
    // compile and silently gate the wrong settings.
    case Sup::A061: return caps.supportedA061;
    case Sup::CarrierSheet: return caps.carrierSheetSupported;
    case Sup::VerticalLine: return caps.verticalLineReductionSupported;
    case Sup::A059: return caps.supportedA059;
    case Sup::OverUnderCrop: return caps.overUnderCropSupported;
    case Sup::EdgeCorrection: return caps.edgeCorrectionSupported;
    case Sup::HolePunch: return caps.holePunchRemovalSupported;
    case Sup::BlankPage: return caps.autoDiscardBlankPagesSupported;
    case Sup::DoubleFeed: return caps.doubleFeedControlSupported;
    case Sup::PaperProtection: return caps.paperProtectionSupported;
    // The flag's name does not mention skew; this case is the link between it and the two
    // OverSkew#1 rows.
    case Sup::OverSkew: return caps.supported8114;
    case Sup::PrePick: return caps.prePickSupported;
    case Sup::ScanMode: return caps.scanModeSupported;
    case Sup::Printer: return caps.printerSupported;
    }
    // Reached only by a value that has no case above. The row then counts as unsupported, so a
    // forgotten case hides a value instead of reporting one the device may lack.
    return false;
}

// Turns each table line into one CurrentValueEntry, resolving names and numbers to live objects.
// Widgets, button lists, handlers, the item manager and the support flags must all be in place
// before the call, because the results are stored and not looked up again here. Calling it again
// is possible and replaces every row, which invalidates any row pointer kept from the earlier
// build.
void AddHookMode::BuildCurrentValueRows() {
    // The list holds plain pointers that this method allocated, and qDeleteAll frees the objects
    // but leaves the pointers in the list. Clearing has to follow at once, and clearing first
    // would lose the only pointers by which the rows can be freed.
    qDeleteAll(reportRows);
    reportRows.clear();
    // Finds the button list that contains a given button by scanning all lists of the window and
    // comparing addresses. The first list with a match wins, so a button is expected to sit in
    // just one.
    const auto listOf = [this](const Lv3CustomButton* button) -> PushButtonList* {
        // The order of the loop condition matters: button and list are tested before Count() is
        // called, so a null list is skipped, and a null button ends every inner loop at once and
        // leads to the null result.
        for (PushButtonList* list : m_Lists)
            for (unsigned i = 0; button && list && i < list->Count(); ++i)
                if (list->Button(i) == button) return list;
        // No list holds the button, or the button was null. The row then keeps its handler but has
        // no button list, and a reader of the row has to allow for that.
        return nullptr;
    };
    // Walks the table from top to bottom, and this order becomes the order of the report.
    for (const ReportRowSpec& spec : kReportRows) {
        auto* row = new CurrentValueEntry;
        row->page = spec.page;
        row->reportKey = QLatin1String(spec.key);
        row->conditionKind = spec.condition;
        // The cast does not check that the number names an enumerator, so the table has to be kept
        // in step with QtUiUniqueID by hand. It must also run before the switch, since the List
        // case reads itemId back.
        row->itemId = static_cast<QtUiUniqueID>(spec.item);
        // Tests the first character, so the search runs only when the row names a label; otherwise
        // captionLabel stays as the entry was constructed. findChild searches the window's whole
        // object tree and gives null when no QLabel has that name, so a misspelt name shows up
        // only at run time.
        if (*spec.label) row->captionLabel = findChild<QLabel*>(QLatin1String(spec.label));
        if (*spec.lv2) row->lv2Button = findChild<Lv2CustomButton*>(QLatin1String(spec.lv2));
        const QLatin1String widget(spec.widget);
        // Fills at most one kind of value source per row; the other pointers keep what the
        // constructor gave them. Row 107, for example, takes the List case and gets a handler and
        // a button list, then support from autoSenseMediumSupported, condition 4 and no carrier
        // pass.
        switch (spec.source) {
        case Src::List:
            // Goes through the item number, not the widget name. Without a manager, or when it has
            // no such item, the row keeps its constructed handler and list but is still appended.
            if (QtUiCommonIdItem* item = itemManager ? itemManager->GetItem(row->itemId) : nullptr) {
                row->handler = item->GetHandler();
                // The item knows one button, while the row needs the whole group. For item 111 the
                // button found through the item leads to the list that holds it and the other
                // choices beside it.
                row->buttonList = listOf(item->GetWidget1());
            }
            break;
        // findChild matches type as well as name. If the widget is renamed, or changed to a class
        // not derived from the one asked for, the pointer becomes null without any error; the same
        // holds for the Value and Tab cases.
        case Src::Slider: row->slider = findChild<CustomSlider*>(widget); break;
        // Also serves rows that are not plain numbers by name, such as ImprinterStringEdit and
        // StartPositionWidget. Those widgets must be CustomSpinBox objects or derived from it to
        // be found.
        case Src::Value: row->valueBox = findChild<CustomSpinBox*>(widget); break;
        case Src::Tab: row->tabBar = findChild<CustomTabBar*>(widget); break;
        // Used where the handler is addressed by its own number: 27, 40 and 49 for the three
        // Cleanup#1 rows, 61 for EdgeCorrection#1 and 71 for MultiFeedDetection#4. Renumbering the
        // window's handlers means changing these entries too.
        case Src::Handler: row->handler = GetHandler(spec.handlerRow); break;
        // Nothing to resolve: the row carries only its item number, as for the page and section
        // buttons and the patch and barcode type check boxes.
        case Src::None: break;
        }
        // The window itself is passed as the set of support flags. The answer is a copy taken now,
        // so a flag that changes later does not reach the row until the rows are built again.
        row->supported = IsSupported(*this, spec.support);
        row->carrierToo = spec.carrier;
        // Runs for every table line, including unsupported ones and ones whose lookups gave null.
        // The list thus has the same length as the table, and entry i always comes from table line
        // i. From here the list holds the pointer, to be freed at the next build.
        reportRows.append(row);
    }
}
