// What the detailed settings window creates for its GUI items: the handler
// objects in creation order with their construction data and the choice
// buttons each presents (with the setting button or the caption label of
// the list), the check-box lists of the patch-code and barcode types, and
// the constructor of each handler class.
#include "gui/twsourcegui/mainwindow/AddHookModeItems.h"

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/items/BasicSettingHandlers.h"
#include "gui/twsourcegui/items/FeedingHandlers.h"
#include "gui/twsourcegui/items/PatternDownloadHandlers.h"
#include "gui/twsourcegui/items/ProcessingHandlers.h"


namespace {

// Every choice button a push-button list holds, list after list.
const char* const kListButtons[] = {
    "BlackandWhiteButton", "GrayScaleButton", "ColorButton", "AutoColorDetectionButton",
    "MultiImageButton", "AutoLengthDetectionButton", "BnWGrayButton", "BnWColorButton",
    "ColorGrayButton", "BnWGrayColorButton", "MultiBnWButton", "MultiGrayButton",
    "MultiColorButton", "MultiDontOutputButton", "LengthBnWButton", "LengthGrayButton",
    "LengthColorButton", "FlatbedButton", "ADFFrontButton", "ADFBackButton",
    "DuplexButton", "VirtualDuplexButton", "ScanTypeAutomaticButton", "ScanTypeAutomaticFront",
    "ScanTypeAutomaticBack", "ScanTypeAutomaticDuplex", "dpi150Button", "dpi200Button",
    "dpi240Button", "dpi300Button", "dpi400Button", "dpi500Button",
    "dpi600Button", "dpi1200Button", "CustomResolutionButton", "LetterButton",
    "LetterLButton", "DoubleLetterButton", "LegalButton", "LegalLButton",
    "ExecutiveButton", "ExecutiveLButton", "A3Button", "A4Button",
    "A4LButton", "A5Button", "A5LButton", "A6Button",
    "A6LButton", "B4ISOButton", "B4LISOButton", "B4Button",
    "B4LButton", "B5ISOButton", "B5LISOButton", "B5Button",
    "B5LButton", "B6ISOButton", "B6LISOButton", "B6Button",
    "B6LButton", "C4Button", "C4LButton", "C5Button",
    "C5LButton", "C6Button", "C6LButton", "BusinessCardButton",
    "BusinessCardISISButton", "UI_A4_MAXSIZE1", "UI_A4_MAXSIZE2", "UI_A4_MAXSIZE5",
    "UI_A4_MAXSIZE3", "UI_A4_MAXSIZE6", "UI_A4_MAXSIZE7", "UI_A4_MAXSIZE4",
    "UI_A3_MAXSIZE1", "UI_A3_MAXSIZE2", "UI_A3_MAXSIZE3", "UI_WMAXSIZE1",
    "UI_WMAXSIZE2", "UI_A4_MAXSIZEP", "ScannerMaximumButton", "CustomButton",
    "CS_SpreadA3Button", "CS_SpreadB4Button", "CS_SpreadB4ISOButton", "CS_SpreadDoubleLetterButton",
    "CS_SpreadAutomaticButton", "CS_LetterButton", "CS_A4Button", "CS_A5Button",
    "CS_A5LButton", "CS_A6Button", "CS_A6LButton", "CS_B5Button",
    "CS_B5ISOButton", "CS_B6Button", "CS_B6LButton", "CS_B6ISOButton",
    "CS_B6LISOButton", "CS_PostCardButton", "CS_BusinessCardButton", "CS_BusinessCardLButton",
    "CS_BusinessCardIsisButton", "CS_PhotoEpButton", "CS_PhotoElButton", "CS_PhotoLpButton",
    "CS_PhotoLlButton", "CS_PhotoLLpButton", "CS_PhotoLLlButton", "CS_CarrierSheetSizeButton",
    "CS_AutomaticButton", "CS_CustomButton", "CarrierSheetOff", "CarrierSheetDoublePageSpread",
    "CarrierSheetClippingFront", "CarrierSheetClippingDuplex", "TVQButton", "StaticThresholdButton",
    "ATVQButton", "STVQButton", "HalftoneButton", "SEE_Button",
    "HalftoneDitherPattern0", "HalftoneDitherPattern1", "HalftoneDitherPattern2", "HalftoneDitherPattern3",
    "CustomHalftone", "ErrorDiffusion", "SEE_HalftoneDitherPattern0", "SEE_HalftoneDitherPattern1",
    "SEE_HalftoneDitherPattern2", "SEE_HalftoneDitherPattern3", "SEE_CustomHalftone", "SEE_ErrorDiffusion",
    "BAutomaticButton", "BPresetNormalButton", "BPresetSoftButton", "BPresetSharpButton",
    "BPresetBrightButton", "BDownloadGammaButton", "BCustomButton", "BackgroundPatternRemovalDisableButton",
    "BackgroundPatternRemovalStandardButton", "BackgroundPatternRemovalAdvancedButton", "BSharpnessNone", "BSharpnessEmphasis",
    "BSharpnessEdgeExtract", "BSharpnessDeScreen", "BWhiteLevelFollowerOff", "BWhiteLevelFollowerOn",
    "BWhiteLevelFollowerAuto", "BVerticalLineReductionOff", "BVerticalLineReductionOn", "BDropoutHardware",
    "BDropoutRed", "BDropoutGreen", "BDropoutBlue", "BDropoutWhite",
    "BDropoutNone", "BDropoutSaturation", "BDropoutCustom1", "BDropoutCustom2",
    "BDropoutCustom3", "BDropoutCustom4", "BImageInverseDisable", "BImageInverseEnable",
    "GAutomaticButton", "GPresetNormalButton", "GPresetSoftButton", "GPresetSharpButton",
    "GPresetBrightButton", "GDownloadGammaButton", "GCustomButton", "GSharpnessNone",
    "GSharpnessEmphasis", "GSharpnessEdgeExtract", "GSharpnessDeScreen", "GBackgroundSmoothingNone",
    "GBackgroundSmoothingAutomatic", "GBackgroundSmoothingWhite", "GWhiteLevelFollowerOff", "GWhiteLevelFollowerOn",
    "GWhiteLevelFollowerAuto", "GVerticalLineReductionOff", "GVerticalLineReductionOn", "GDropoutHardware",
    "GDropoutRed", "GDropoutGreen", "GDropoutBlue", "GDropoutWhite",
    "GDropoutNone", "GDropoutSaturation", "GDropoutCustom1", "GDropoutCustom2",
    "GDropoutCustom3", "GDropoutCustom4", "GImageInverseDisable", "GImageInverseEnable",
    "CAutomaticButton", "CPresetNormalButton", "CPresetSoftButton", "CPresetSharpButton",
    "CPresetBrightButton", "CDownloadGammaButton", "CCustomButton", "CSharpnessNone",
    "CSharpnessEmphasis", "CSharpnessEdgeExtract", "CSharpnessDeScreen", "CBackgroundSmoothingNone",
    "CBackgroundSmoothingAutomatic", "CBackgroundSmoothingWhite", "CWhiteLevelFollowerOff", "CWhiteLevelFollowerOn",
    "CWhiteLevelFollowerAuto", "CVerticalLineReductionOff", "CVerticalLineReductionOn", "CsRGBDisableButton",
    "CsRGBEnableButton", "CImageInverseDisable", "CImageInverseEnable", "CroppingPaperSize",
    "CroppingAutomaticSize", "CroppingAutomaticLongPage", "CroppingDeskew", "CroppingEndOfPageDetection",
    "CroppingOverscan", "CroppingEndOfPageOverscan", "CroppingBackgroundColorNone", "CroppingBackgroundColorWhite",
    "CroppingBackgroundColorBlack", "CroppingMarginButton", "ScanningAreaButton", "CroppingPrioritySpeedButton",
    "CroppingPriorityAccuracyButton", "SplitImageNone", "SplitImage2UpTopBottom", "RotateAuto",
    "Rotate000", "Rotate090", "Rotate270", "Rotate180",
    "FlipSideRotationBook", "FlipSideRotationFanfold", "EdgeRepairEnabledOff", "EdgeRepairEnabledOn",
    "PageEdgeFillerEnabledOff", "PageEdgeFillerEnabledOn", "PageEdgeFillerColorWhite", "PageEdgeFillerColorBlack",
    "PunchHoleRemovalOff", "PunchHoleRemovalOn", "PunchHoleFillWithBackGroundColor", "PunchHoleFillWithWhite",
    "BlankPageDoNotDetect", "BlankPageDetect", "BlankPageDoNotOutputButton", "BlankPageOutputButton",
    "MultifeedNotDetectButton", "MultifeedDetectButton", "MultifeedDetectOverlappingButton", "MultifeedActionStop",
    "MultifeedActionStopAndShowImage", "MultifeedActionDoNotStop", "MultifeedHardwareSetting", "MultifeedCheckOverlapping",
    "MultifeedCheckLength", "MultifeedCheckOverlappingAndLength", "OverSkewDetectionOff", "OverSkewDetectionOn",
    "PrePickOff", "PrePickOn", "PaperProtectionOff", "PaperProtectionOn",
    "PaperProtectionHardwareSetting", "NormalScanButton", "AssistedScanButton", "GUIButton",
    "ContinueScanningOffButton", "ContinueScanningOnButton", "BatchDisableButton", "BatchEnableButton",
    "BatchJobControlNormalSheet", "BatchJobControlPatchCode", "BatchIncludeAndContinue", "BatchExcludeAndContinue",
    "BatchIncludeAndStop", "BatchExcludeAndStop", "PatchCodeDisableButton", "PatchCodeEnableButton",
    "PatchCodeDirectionHorizontalButton", "PatchCodeDirectionVerticalButton", "PatchCodeDirectionBothButton", "BarcodeDisableButton",
    "BarcodeEnableButton", "BarcodeDirectionHorizontalButton", "BarcodeDirectionVerticalButton", "BarcodeDirectionBothButton",
    "BarcodeRegionWholeButton", "BarcodeRegionCustomButton", "ImprinterDisableButton", "ImprinterEnableButton",
    "ImprinterEnablePreButton", "ImprinterEnablePostButton", "ImprinterEnableFrontButton", "ImprinterEnableBackButton",
    "SynchronizeDisableButton", "SynchronizeEnableButton", "ImprinterFontHorizontalNormal", "ImprinterFontHorizontalBold",
    "ImprinterFontHorizontalNarrow", "ImprinterFontVerticalNormal", "ImprinterFontVerticalBold", "ImprinterTopToBottom",
    "ImprinterBottomToTop", "EndorserDisableButton", "EndorserEnableButton", "CarrierSingleBnWButton",
    "CarrierSingleGrayscaleButton", "CarrierSingleColorButton", "CarrierAutoBnWButton", "CarrierAutoGrayscaleButton",
    "CarrierAutoColorButton", "CarrierMultiStream1Button", "CarrierMultiStream2Button", "CarrierMultiStream3Button",
    "CarrierLengthShortButton", "CarrierLengthLongButton", "FrontSingleBnWButton", "FrontSingleGrayscaleButton",
    "FrontSingleColorButton", "FrontAutoBnWButton", "FrontAutoGrayscaleButton", "FrontAutoColorButton",
    "FrontMultiStream1Button", "FrontMultiStream2Button", "FrontMultiStream3Button", "FrontLengthShortButton",
    "FrontLengthLongButton", "BackSingleBnWButton", "BackSingleGrayscaleButton", "BackSingleColorButton",
    "BackAutoBnWButton", "BackAutoGrayscaleButton", "BackAutoColorButton", "BackMultiStream1Button",
    "BackMultiStream2Button", "BackMultiStream3Button", "BackLengthShortButton", "BackLengthLongButton",
};

// class, capability, setting button, caption label, first button, button count
const AddHookModeHandlerRow kHandlerRows[kQtUiHandlerSlots] = {
    {"QtUiCommonIdImageMode", 0, "ImageModeButton", "", 0, 6},
    {"QtUiCommonIdImageModeAuto", 0, "", "", 6, 4},
    {"QtUiCommonIdImageModeMulti", 0, "", "", 10, 4},
    {"QtUiCommonIdImageModeLength", 0, "", "", 14, 3},
    {"QtUiCommonIdImageModeLengthMode", 0, "", "", 17, 0},
    {"QtUiCommonIdImageModeStream", 0, "", "", 17, 0},
    {"QtUiCommonIdIndividualEnabled", 0, "", "", 17, 0},
    {"QtUiCommonIdIndividual", 0, "", "", 17, 0},
    {"QtUiCommonIdScanType", 0, "ScanTypeButton", "", 17, 6},
    {"QtUiCommonIdScanTypeAutomatic", 0, "", "ADFScanSideLabel", 23, 3},
    {"QtUiCommonIdResolution", 0, "ResolutionButton", "", 26, 9},
    {"QtUiCommonIdPaperSize", 0, "", "", 35, 49},
    {"QtUiCommonIdCarrierSheetSpreadPaperSize", 0, "", "", 84, 5},
    {"QtUiCommonIdCarrierSheetClippingPaperSize", 0, "", "", 89, 25},
    {"QtUiCommonIdCarrierSheet", 0, "CarrierSheetButton", "", 114, 4},
    {"QtUiCommonIdIntValue", 0, "", "", 118, 0},
    {"QtUiCommonIdIntOneValue", 0, "", "", 118, 0},
    {"QtUiCommonIdDoubleValue", 0, "", "", 118, 0},
    {"QtUiCommonIdFix32Brightness", 0, "", "", 118, 0},
    {"QtUiCommonIdFix32Contrast", 0, "", "", 118, 0},
    {"QtUiCommonIdFix32Value", 0, "", "", 118, 0},
    {"QtUiCommonIdFix32ShadowHighlightValue", 0, "", "", 118, 0},
    {"QtUiCommonIdBinarizationMode", 0, "BinarizationButton", "", 118, 6},
    {"QtUiCommonIdHalftone", 0, "", "HalftoneLabel", 124, 6},
    {"QtUiCommonIdSEE", 0, "", "SEE_HalftoneLabel", 130, 6},
    {"QtUiCommonIdToneAdjustment", 0, "BToneAdjustmentButton", "", 136, 7},
    {"QtUiCommonIdPatternRemoval", 0, "", "BackgroundPatternLabel", 143, 3},
    {"QtUiCommonIdNoiseRemoval", 0, "", "", 146, 0},
    {"QtUiCommonIdBinEmphasis", 0xA01A, "", "BSharpnessLabel", 146, 4},
    {"QtUiCommonIdEmphasisSlider", 0, "", "", 150, 0},
    {"QtUiCommonIdDeScreenSlider", 0, "", "", 150, 0},
    {"QtUiCommonIdWhiteLevelFollow", 0, "", "BWhiteLevelFollowerLabel", 150, 3},
    {"QtUiCommonIdVerticalLineReduction", 0xA04F, "BVerticalLineReductionButton", "", 153, 2},
    {"QtUiCommonIdDropoutColorMode", 0, "BDropoutButton", "", 155, 11},
    {"QtUiCommonIdImageInverse", 0, "BReverseButton", "", 166, 2},
    {"QtUiCommonIdToneAdjustment", 0, "GToneAdjustmentButton", "", 168, 7},
    {"QtUiCommonIdColorEmphasis", 0x80F6, "", "GSharpnessLabel", 175, 4},
    {"QtUiCommonIdEmphasisSlider", 0, "", "", 179, 0},
    {"QtUiCommonIdDeScreenSlider", 0, "", "", 179, 0},
    {"QtUiCommonIdBackgroundSmoothing", 0, "", "GBackgroundSmoothingLabel", 179, 3},
    {"QtUiCommonIdWhiteLevelFollow", 0, "", "GWhiteLevelFollowerLabel", 182, 3},
    {"QtUiCommonIdVerticalLineReduction", 0xA04F, "GVerticalLineReductionButton", "", 185, 2},
    {"QtUiCommonIdDropoutColorMode", 0, "GDropoutButton", "", 187, 11},
    {"QtUiCommonIdImageInverse", 0, "GReverseButton", "", 198, 2},
    {"QtUiCommonIdToneAdjustment", 0, "CToneAdjustmentButton", "", 200, 7},
    {"QtUiCommonIdColorEmphasis", 0x80F6, "", "CSharpnessLabel", 207, 4},
    {"QtUiCommonIdEmphasisSlider", 0, "", "", 211, 0},
    {"QtUiCommonIdDeScreenSlider", 0, "", "", 211, 0},
    {"QtUiCommonIdBackgroundSmoothing", 0, "", "CBackgroundSmoothingLabel", 211, 3},
    {"QtUiCommonIdWhiteLevelFollow", 0, "", "CWhiteLevelFollowerLabel", 214, 3},
    {"QtUiCommonIdVerticalLineReduction", 0xA04F, "CVerticalLineReductionButton", "", 217, 2},
    {"QtUiCommonIdSRGB", 0, "CsRGBButton", "", 219, 2},
    {"QtUiCommonIdImageInverse", 0, "CReverseButton", "", 221, 2},
    {"QtUiCommonIdCropping", 0, "OutputSizeButton", "", 223, 7},
    {"QtUiCommonIdCroppingColor", 0, "", "CroppingBackgroundLabel", 230, 3},
    {"QtUiCommonIdSelectOutputSize", 0, "", "SelectOutputSizeLabel", 233, 2},
    {"QtUiCommonIdCroppingPriority", 0, "", "CroppingPriorityLabel", 235, 2},
    {"QtUiCommonIdSplitImage", 0, "SplitImageButton", "", 237, 2},
    {"QtUiCommonIdRotation", 0, "RotateButton", "", 239, 5},
    {"QtUiCommonIdFlipSideRotation", 0, "", "FlipSideRotationLabel", 244, 2},
    {"QtUiCommonIdEdgeRepairEnabled", 0xA040, "", "EdgeRepairLabel", 246, 2},
    {"QtUiCommonIdPageEdgeFillerEnabled", 0xA024, "", "PageEdgeFillerLabel", 248, 2},
    {"QtUiCommonIdPageEdgeFillerColor", 0, "", "PageEdgeFillerColorLabel", 250, 2},
    {"QtUiCommonIdHolePunchRemovalEnabled", 0, "PunchHoleButton", "", 252, 2},
    {"QtUiCommonIdHolePunchRemovalFillColor", 0, "", "PunchHoleFillColorLabel", 254, 2},
    {"QtUiCommonIdBlankPage", 0, "BlankPageButton", "", 256, 2},
    {"QtUiCommonIdBlankPageOutput", 0, "", "BlankPageOutputLabel", 258, 2},
    {"QtUiCommonIdMultifeedEnabled", 0, "MultifeedButton", "", 260, 3},
    {"QtUiCommonIdMultifeedAction", 0, "", "MultifeedActionLabel", 263, 3},
    {"QtUiCommonIdMultifeedCondition", 0, "", "MultifeedConditionLabel", 266, 4},
    {"QtUiCommonIdCustomGroupBox", 0, "", "", 270, 0},
    {"QtUiCommonIdOverSkewDetection", 0, "OverSkewDetectionButton", "", 270, 2},
    {"QtUiCommonIdPrePick", 0, "PrePickButton", "", 272, 2},
    {"QtUiCommonIdPaperProtection", 0, "PaperProtectionButton", "", 274, 3},
    {"QtUiCommonIdScanMode", 0, "ScanModeButton", "", 277, 3},
    {"QtUiCommonIdContinueScanning", 0xA054, "ContinueScanningButton", "", 280, 2},
    {"QtUiCommonIdJobControlEnabled", 0, "BatchDetectionButton", "", 282, 2},
    {"QtUiCommonIdJobControlMode", 0, "", "BatchJobControlMode", 284, 2},
    {"QtUiCommonIdJobControlOperation", 0, "", "BatchJobControlOperation", 286, 4},
    {"QtUiCommonIdPatchCodeEnabled", 0, "PatchCodeButton", "", 290, 2},
    {"QtUiCommonIdPatchCodeDirection", 0, "", "PatchDirectionLabel", 292, 3},
    {"QtUiCommonIdCheckBoxList", 0, "", "", 295, 0},
    {"QtUiCommonIdBarcodeEnabled", 0, "BarcodeButton", "", 295, 2},
    {"QtUiCommonIdCheckBoxList", 0, "", "", 297, 0},
    {"QtUiCommonIdBarcodeDirection", 0, "", "BarcodeDirectionLabel", 297, 3},
    {"QtUiCommonIdBarcodeRegionMode", 0, "", "BarcodeRegionLabel", 300, 2},
    {"QtUiCommonIdImprinterEnabled", 0, "ImprinterButton", "", 302, 6},
    {"QtUiCommonIdImprinterSynchronize", 0, "", "SynchronizeLabel", 308, 2},
    {"QtUiCommonIdLineEdit", 0, "", "", 310, 0},
    {"QtUiCommonIdImprinterFont", 0, "", "ImprinterFontTypeLabel", 310, 5},
    {"QtUiCommonIdImprinterDirection", 0, "", "ImprinterDirectionLabel", 315, 2},
    {"QtUiCommonIdEndorserEnabled", 0, "EndorserButton", "", 317, 2},
    {"QtUiCommonIdLineEdit", 0, "", "", 319, 0},
    {"QtUiCommonIdCustomSpinBox", 0, "", "", 319, 0},
    {"QtUiCommonIdFrameRect", 0, "", "", 319, 0},
    {"QtUiCommonIdOneValueFrame", 0, "", "", 319, 0},
    {"QtUiCommonIdEnumFrame", 0, "", "", 319, 0},
    {"QtUiCommonIdOperationPannelEnabled", 0, "", "", 319, 0},
    {"QtUiCommonIdFrameMode", 0, "", "", 319, 0},
    {"QtUiCommonIdImageModeNavigation", 0, "", "CurrentSettingLabel", 319, 33},
};

// A value belongs to its box's name and not to its position: the T box stands at index 4 with
// value 5, and the box of type 6 at index 5 with value 4. Reordering the rows changes the list
// order but must leave each pair together.
const AddHookModeCheckBox kPatchCodeBoxes[] = {
    {"PatchType1CheckBox", 0}, {"PatchType2CheckBox", 1}, {"PatchType3CheckBox", 2},
    {"PatchType4CheckBox", 3}, {"PatchTypeTCheckBox", 5}, {"PatchType6CheckBox", 4},
};
// 0x8002 is the source's own value for Data Matrix.
const AddHookModeCheckBox kBarcodeBoxes[] = {
    {"BarcodeTypeEAN8CheckBox", 9},    {"BarcodeTypeEAN13CheckBox", 10},   {"BarcodeTypeCode39CheckBox", 0},
    {"BarcodeTypeUPCACheckBox", 7},    {"BarcodeTypeCode128CheckBox", 4},  {"BarcodeTypeNW7CheckBox", 6},
    {"BarcodeTypeITFCheckBox", 1},     {"BarcodeTypePDF417CheckBox", 12},  {"BarcodeTypeQRCodeCheckBox", 20},
    {"BarcodeTypeDataMatrixCheckBox", 0x8002},
};

}  // namespace

// Rows count from 1 and the array from 0, so row 9 reads element 8, the scan type row with first
// button 17 and count 6. The row is not range-checked here; callers stay within 1 to
// kQtUiHandlerSlots, as the loops in CreateItemHandlers and BuildNavigationEntries do. The
// reference points to constant data and stays valid for the whole run.
const AddHookModeHandlerRow& AddHookModeHandler(int32_t row) { return kHandlerRows[row - 1]; }

// The index is a running position over all lists. Row 11 starts at 26 with 9 buttons, so it covers
// dpi150Button at 26 to CustomResolutionButton at 34, and row 12 starts at 35. A button inserted
// into one list therefore shifts firstButton of every later row. The last valid index is 351, from
// row 100 with 319 + 33 - 1; the index is not checked.
const char* AddHookModeListButton(int32_t index) { return kListButtons[index]; }

// The count is written through the pointer without a test, so callers must pass a real variable.
// The two numbers are the lengths of the arrays above and have to change with them: a larger
// number would make CreateItemHandlers read past the end, a smaller one would drop the last boxes.
const AddHookModeCheckBox* AddHookModeCheckBoxes(bool patchCodes, int32_t* count) {
    *count = patchCodes ? 6 : 10;
    // The returned array is constant data that the caller must not free. Its length is known only
    // through count.
    return patchCodes ? kPatchCodeBoxes : kBarcodeBoxes;
}

// Picks the class by row number alone; className in kHandlerRows serves the warning text in
// CreateItemHandlers and does not steer this switch. A row that is moved or inserted therefore has
// to change in both places. The new object belongs to the caller, which stores it in m_Handlers
// and deletes it in DeleteItemHandlers. The two list pointers matter to rows 82 and 84 only and
// may be null for the others.
QtUiCommonIdInterface* MakeItemHandler(int32_t r, GuiBase* base, CheckBoxList* patchCodes, CheckBoxList* barcodes) {
    // Row 20 calls a method on base, so null has to be turned away before the switch. The caller
    // sees the same null result as for a row without a class.
    if (!base) return nullptr;
    switch (r) {
    // Rows 1 to 4 share the first 17 button names: 0 to 5, 6 to 9, 10 to 13 and 14 to 16. Only row
    // 1 names a setting button; the lists of rows 2 to 4 get a null value button and no caption.
    case 1: return new QtUiCommonIdImageMode(base);
    case 2: return new QtUiCommonIdImageModeAuto(base);
    case 3: return new QtUiCommonIdImageModeMulti(base);
    case 4: return new QtUiCommonIdImageModeLength(base);
    // Rows 5 to 8 have a button count of 0, so CreateItemHandlers never calls SetButtonList on
    // these four handlers. Their firstButton of 17 merely repeats the running position, which row
    // 9 then uses.
    case 5: return new QtUiCommonIdImageModeLengthMode(base);
    case 6: return new QtUiCommonIdImageModeStream(base);
    case 7: return new QtUiCommonIdIndividualEnabled(base);
    case 8: return new QtUiCommonIdIndividual(base);
    case 9: return new QtUiCommonIdScanType(base);
    // This list has no setting button. Its caption is the text that ADFScanSideLabel shows when
    // the list is made; a later change of the label does not reach the list through this code.
    case 10: return new QtUiCommonIdScanTypeAutomatic(base);
    case 11: return new QtUiCommonIdResolution(base);
    // The longest list, 49 buttons from 35 to 83. It has neither a setting button nor a caption
    // label, so the navigation entries can find it only by its first button, LetterButton. Putting
    // another button first would break that lookup.
    case 12: return new QtUiCommonIdPaperSize(base);
    // Rows 13 and 14 hold the sizes for the carrier sheet, 84 to 88 and 89 to 113, in lists apart
    // from row 12. The navigation entries refer to the list of row 14 by its first button,
    // CS_LetterButton.
    case 13: return new QtUiCommonIdCarrierSheetSpreadPaperSize(base);
    case 14: return new QtUiCommonIdCarrierSheetClippingPaperSize(base);
    case 15: return new QtUiCommonIdCarrierSheet(base);
    // Rows 16 to 22 present no choice buttons, so these handlers work without a button list. The
    // running position stays at 118 until row 23.
    case 16: return new QtUiCommonIdIntValue(base);
    case 17: return new QtUiCommonIdIntOneValue(base);
    case 18: return new QtUiCommonIdDoubleValue(base);
    case 19: return new QtUiCommonIdFix32Brightness(base);
    case 20:  // the ISIS connector's contrast has its own scale
        // The source type is asked once, when the object is made. If base later reported another
        // type, the handler would keep its class until the handlers are deleted and created again.
        // The warning in CreateItemHandlers repeats the test for 1 to print the right class name,
        // so both have to change together.
        return base->GetDsType() == 1 ? new QtUiCommonIdFix32ContrastISIS(base) : new QtUiCommonIdFix32Contrast(base);
    case 21: return new QtUiCommonIdFix32Value(base);
    case 22: return new QtUiCommonIdFix32ShadowHighlightValue(base);
    case 23: return new QtUiCommonIdBinarizationMode(base);
    // Rows 24 and 25 offer the same six choices under different object names, the second set with
    // the prefix SEE_. Each row has its own class and its own list, 124 to 129 and 130 to 135, so
    // pressing a button of one set does not involve the list of the other.
    case 24: return new QtUiCommonIdHalftone(base);
    case 25: return new QtUiCommonIdSEE(base);
    // From here to row 53 three similar blocks follow: rows 26 to 35 with button names starting
    // with B, 36 to 44 with G and 45 to 53 with C. Where a class recurs, each row still gets an
    // object of its own, because a handler is given one list. The blocks are not identical, so a
    // row number cannot be turned into its counterpart by adding a fixed offset.
    case 26: return new QtUiCommonIdToneAdjustment(base);
    case 27: return new QtUiCommonIdPatternRemoval(base);
    case 28: return new QtUiCommonIdNoiseRemoval(base);
    // The capability repeats the one in row 29 of kHandlerRows. The constructor receives this
    // literal and not the table's value, so a change has to be made in both places.
    case 29: return new QtUiCommonIdBinEmphasis(base, 0xA01A);
    // The two slider handlers of this block have no buttons; row 29 before them ends at 149 and
    // row 32 after them starts at 150.
    case 30: return new QtUiCommonIdEmphasisSlider(base);
    case 31: return new QtUiCommonIdDeScreenSlider(base);
    case 32: return new QtUiCommonIdWhiteLevelFollow(base);
    // Rows 33, 42 and 51 pass the same capability, 0xA04F. The three objects differ in their
    // button lists and not in what they are constructed with.
    case 33: return new QtUiCommonIdVerticalLineReduction(base, 0xA04F);
    // Eleven buttons, 155 to 165. Row 43 repeats the list with G names from 187 to 197, while the
    // C block has no row of this class.
    case 34: return new QtUiCommonIdDropoutColorMode(base);
    case 35: return new QtUiCommonIdImageInverse(base);
    case 36: return new QtUiCommonIdToneAdjustment(base);
    // Rows 37 and 46 use another class and another capability than row 29, although their lists
    // offer the same four choices: none, emphasis, edge extract and descreen.
    case 37: return new QtUiCommonIdColorEmphasis(base, 0x80F6);
    case 38: return new QtUiCommonIdEmphasisSlider(base);
    case 39: return new QtUiCommonIdDeScreenSlider(base);
    // Rows 40 and 49 offer background smoothing in the G and C blocks. The B block has pattern
    // removal in row 27 instead, placed before its emphasis row and not after the sliders.
    case 40: return new QtUiCommonIdBackgroundSmoothing(base);
    case 41: return new QtUiCommonIdWhiteLevelFollow(base);
    case 42: return new QtUiCommonIdVerticalLineReduction(base, 0xA04F);
    case 43: return new QtUiCommonIdDropoutColorMode(base);
    case 44: return new QtUiCommonIdImageInverse(base);
    case 45: return new QtUiCommonIdToneAdjustment(base);
    case 46: return new QtUiCommonIdColorEmphasis(base, 0x80F6);
    case 47: return new QtUiCommonIdEmphasisSlider(base);
    case 48: return new QtUiCommonIdDeScreenSlider(base);
    case 49: return new QtUiCommonIdBackgroundSmoothing(base);
    case 50: return new QtUiCommonIdWhiteLevelFollow(base);
    case 51: return new QtUiCommonIdVerticalLineReduction(base, 0xA04F);
    // Only the C block has this row. It stands between the line reduction and the inverse row,
    // where the G block has its dropout row.
    case 52: return new QtUiCommonIdSRGB(base);
    case 53: return new QtUiCommonIdImageInverse(base);
    // Rows 54 to 57 split the cropping choices into four lists: the method at 223 to 229, then
    // background colour, margin or scanning area, and priority. Only the first has a setting
    // button, OutputSizeButton; the other three take their captions from labels.
    case 54: return new QtUiCommonIdCropping(base);
    case 55: return new QtUiCommonIdCroppingColor(base);
    case 56: return new QtUiCommonIdSelectOutputSize(base);
    case 57: return new QtUiCommonIdCroppingPriority(base);
    case 58: return new QtUiCommonIdSplitImage(base);
    // The buttons stand in the order automatic, 0, 90, 270, 180. A position in this list therefore
    // cannot be multiplied by 90 to get the angle.
    case 59: return new QtUiCommonIdRotation(base);
    case 60: return new QtUiCommonIdFlipSideRotation(base);
    // Rows 61 and 62 take their capabilities as literals that match the table, 0xA040 and 0xA024.
    // Neither has a setting button, so the navigation entries reach the first list by its first
    // button, EdgeRepairEnabledOff.
    case 61: return new QtUiCommonIdEdgeRepairEnabled(base, 0xA040);
    case 62: return new QtUiCommonIdPageEdgeFillerEnabled(base, 0xA024);
    case 63: return new QtUiCommonIdPageEdgeFillerColor(base);
    // Rows 64 and 65 form a pair of switch and detail, as do rows 66 and 67: the first list has a
    // setting button, the second a caption label. The order of the two rows fixes which buttons
    // each gets, 252 and 253 against 254 and 255.
    case 64: return new QtUiCommonIdHolePunchRemovalEnabled(base);
    case 65: return new QtUiCommonIdHolePunchRemovalFillColor(base);
    case 66: return new QtUiCommonIdBlankPage(base);
    case 67: return new QtUiCommonIdBlankPageOutput(base);
    // This list has three buttons, one for no detection and two for detecting, so it cannot be
    // treated as a plain off and on pair.
    case 68: return new QtUiCommonIdMultifeedEnabled(base);
    case 69: return new QtUiCommonIdMultifeedAction(base);
    case 70: return new QtUiCommonIdMultifeedCondition(base);
    // Row 71 has no buttons, so its firstButton of 270 is also that of row 72.
    case 71: return new QtUiCommonIdCustomGroupBox(base);
    case 72: return new QtUiCommonIdOverSkewDetection(base);
    case 73: return new QtUiCommonIdPrePick(base);
    case 74: return new QtUiCommonIdPaperProtection(base);
    case 75: return new QtUiCommonIdScanMode(base);
    // 0xA054 is also in row 76 of the table and has to stay equal to it.
    case 76: return new QtUiCommonIdContinueScanning(base, 0xA054);
    case 77: return new QtUiCommonIdJobControlEnabled(base);
    case 78: return new QtUiCommonIdJobControlMode(base);
    case 79: return new QtUiCommonIdJobControlOperation(base);
    case 80: return new QtUiCommonIdPatchCodeEnabled(base);
    case 81: return new QtUiCommonIdPatchCodeDirection(base);
    // Rows 82 and 84 share a class and differ in the list they are given. CreateItemHandlers tests
    // for the same two row numbers to build the lists just before this call. Moving either row
    // means changing that test, this case and the table together; otherwise the handler would be
    // constructed with a null list.
    case 82: return new QtUiCommonIdCheckBoxList(base, patchCodes);
    case 83: return new QtUiCommonIdBarcodeEnabled(base);
    // Takes the second list. The patch-code list exists too by now, since row 82 came earlier, so
    // exchanging the arguments would go unnoticed by the compiler: both have the same type.
    case 84: return new QtUiCommonIdCheckBoxList(base, barcodes);
    case 85: return new QtUiCommonIdBarcodeDirection(base);
    case 86: return new QtUiCommonIdBarcodeRegionMode(base);
    // Six buttons, 302 to 307: disable, enable, and four that enable a particular imprinter, pre,
    // post, front or back.
    case 87: return new QtUiCommonIdImprinterEnabled(base);
    case 88: return new QtUiCommonIdImprinterSynchronize(base);
    // Rows 89 and 93 make two separate objects of the same class, one among the imprinter rows and
    // one after the endorser row. Neither has a button list.
    case 89: return new QtUiCommonIdLineEdit(base);
    case 90: return new QtUiCommonIdImprinterFont(base);
    case 91: return new QtUiCommonIdImprinterDirection(base);
    case 92: return new QtUiCommonIdEndorserEnabled(base);
    // Rows 93 to 99 have no buttons, so firstButton stays at 319 until row 100.
    case 93: return new QtUiCommonIdLineEdit(base);
    case 94: return new QtUiCommonIdCustomSpinBox(base);
    case 95: return new QtUiCommonIdFrameRect(base);
    case 96: return new QtUiCommonIdOneValueFrame(base);
    case 97: return new QtUiCommonIdEnumFrame(base);
    case 98: return new QtUiCommonIdOperationPannelEnabled(base);
    case 99: return new QtUiCommonIdFrameMode(base);
    // The 33 buttons are three sets of 11 in the same order: Carrier at 319 to 329, Front at 330
    // to 340 and Back at 341 to 351. A button added to one set shifts the sets behind it and
    // changes buttonCount in the table.
    case 100: return new QtUiCommonIdImageModeNavigation(base);
    // The null result makes CreateItemHandlers note the class name once, log a warning and leave
    // the slot in m_Handlers empty, so GetHandler returns null for that row.
    default:
        // A handler class this build does not have: no object is made.
        return nullptr;
    }
}
