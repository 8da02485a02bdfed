// The one-field setters of the multi-image slots: each writes one value into
// the same field of the four slots (or slot extensions) of the module's
// MIScanParam, in slot order. The working pair and the side stores are left
// to the caller, which writes them itself before calling the setter.
#pragma once

#include "platform/base/Types.h"


// Fields of ImageSlotParam in Slot 0-3.
void SetMultiImageSlotsPaperSupply(WORD value);
void SetMultiImageSlotsUnit(WORD value);
void SetMultiImageSlotsSpeedPriorityRes(WORD value);
void SetMultiImageSlotsLongPage(WORD value);
void SetMultiImageSlotsXResolution(WORD value);
void SetMultiImageSlotsYResolution(WORD value);
void SetMultiImageSlotsPaperSize(WORD value);
void SetMultiImageSlotsCustomWidth(DWORD value);
void SetMultiImageSlotsCustomLength(DWORD value);
void SetMultiImageSlotsLongPageWidth(DWORD value);
void SetMultiImageSlotsLongPageLength(DWORD value);
void SetMultiImageSlotsRegionLeft(DWORD value);
void SetMultiImageSlotsRegionTop(DWORD value);
void SetMultiImageSlotsRegionWidth(DWORD value);
void SetMultiImageSlotsRegionLength(DWORD value);
void SetMultiImageSlotsBrightness(WORD value);
void SetMultiImageSlotsThreshold(WORD value);
void SetMultiImageSlotsContrast(WORD value);
void SetMultiImageSlotsDoubleSide(WORD value);
void SetMultiImageSlotsMultistream(WORD value);
void SetMultiImageSlotsMultiStreamOrder(WORD value);
void SetMultiImageSlotsOutErrorMsg(WORD value);
void SetMultiImageSlotsJobSeparation(WORD value);
void SetMultiImageSlotsSetSameDuplex(WORD value);
void SetMultiImageSlotsReadAhead(WORD value);
void SetMultiImageSlotsRotationAngle(double value);
void SetMultiImageSlotsRotation(WORD value);
void SetMultiImageSlotsBinding(WORD value);
void SetMultiImageSlotsCacheSize(DWORD value);
void SetMultiImageSlotsCachePage(DWORD value);
void SetMultiImageSlotsClearBuffers(WORD value);
void ClearMultiImageSlotsHardwareCache();
void SetMultiImageSlotsHardwareCache(WORD value);
void SetMultiImageSlotsSkipRateWhite(WORD value);
void SetMultiImageSlotsSkipRateBlack(WORD value);
void SetMultiImageSlotsDoubleFeed(WORD value);
void SetMultiImageSlotsDropOutColor(WORD value);
void SetMultiImageSlotsSettingTemplateNumber(WORD value);
void SetMultiImageSlotsBorderDetection(WORD value);
void SetMultiImageSlotsBorderDetectionAcc(WORD value);
void SetMultiImageSlotsDummyDetectionAcc(WORD value);
void SetMultiImageSlotsCheckOverSkew(WORD value);
void SetMultiImageSlotsBackSide(WORD value);
void ClearMultiImageSlotsSpeedPriorityRes();
void SetMultiImageSlotsEnablePrePick(WORD value);
void SetMultiImageSlotsDefaultOverScan(WORD value);
void SetMultiImageSlotsPunchHoleRmove(WORD value);
void ClearMultiImageSlotsExecMondrel();
// Widens the 16-bit value to the 32-bit field (0xFFFF stays 65535).
void SetMultiImageSlotsColorAutoDetect(WORD value);
void ClearMultiImageSlotsExecMondrelS();
void SetMultiImageSlotsDivideMode(WORD value);
void SetMultiImageSlotsPaperProtection(WORD value);
void SetMultiImageSlotsReadInColor(WORD value);
void SetMultiImageSlotsOverUnderCrop(WORD value);
void SetMultiImageSlotsOverUnderCropSize(WORD value);
void SetMultiImageSlotsCombineMode(WORD value);
void SetMultiImageSlotsFeedAlert(WORD value);
void SetMultiImageSlotsStapleDetection(WORD value);
void SetMultiImageSlotsMultistreamKind(WORD value);
void SetMultiImageSlotsPreScan(WORD value);
void SetMultiImageSlotsSynchronousEjection(WORD value);
void SetMultiImageSlotsVerticalLineDetect(WORD value);
void ClearMultiImageSlotsColorDetectLengthEnable();
void SetMultiImageSlotsMultifeedLengthEnable(WORD value);
void SetMultiImageSlotsMultifeedLength(DWORD value);
// The simple-dialog flag ("SimpleUI") and the lengths of the user-defined
// paper sizes 32 and 33, which the main dialog keeps in step.
void SetMultiImageSlotsSimpleUi(WORD value);
void SetMultiImageSlotsCustom2Length(DWORD value);
void SetMultiImageSlotsCustom3Length(DWORD value);

// Fields of ImageSlotParamEx in SlotEx 0-3.
void SetMultiImageExtGammaPattern();  // always 5
void ClearMultiImageExtFilterOn();
void SetMultiImageExtContrastRed(WORD value);
void SetMultiImageExtContrastGreen(WORD value);
void SetMultiImageExtContrastBlue(WORD value);
void SetMultiImageExtBrightnessRed(WORD value);
void SetMultiImageExtBrightnessGreen(WORD value);
void SetMultiImageExtBrightnessBlue(WORD value);
void SetMultiImageExtScannerPanel();  // always 1
void SetMultiImageExtADFPaperCheck(WORD value);
void ClearMultiImageExtRGBCommon();
void SetMultiImageExtSaveColorEmphasis(WORD value);
void SetMultiImageExtCompressAtXfer(WORD value);
void SetMultiImageExtJpegQuality(WORD value);
void ClearMultiImageExtPageEdge();
void SetMultiImageExtBlankSkipEnable(WORD value);
void SetMultiImageExtSkipRateColors(WORD value);
void ClearMultiImageExtDigitalEndorser();
void SetMultiImageExtDEndoCount(DWORD value);
void SetMultiImageExtDownloadQTable(WORD value);
void SetMultiImageExtJpegCompressionControl(WORD value);
void SetMultiImageExtPanelDisable(DWORD value);

