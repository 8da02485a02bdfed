// The setting items of "Device Setting 2": one flag per item in the
// builder's record, in the order the builder attaches their pages, then the
// flags that arbitrators read but no page uses.
#pragma once

// X(flag name, page class) in build order.
#define DEVSET_ITEM_LIST(X)                                                                                        \
    X(DoubleFeed, CDspDoubleFeed) X(ManualFeedMF, CDspManualFeedMF) X(DelFrameADF, CDspDelFrameADF)                \
    X(DelFrameFB, CDspDelFrameFB) X(FBFine, CDspFBFine) X(DropoutColor, CDspDropoutColor) X(PrePick, CDspPrePick)  \
    X(AutoCrop, CDspAutoCrop) X(EndorserOnOff, CDspEndorserOnOff) X(EndorserDigit, CDspEndorserDigit)              \
    X(EndorserInitial, CDspEndorserInitial) X(EndorserEmptyReset, CDspEndorserEmptyReset)                          \
    X(AutoCropFrame, CDspAutoCropFrame) X(SensorPosi, CDspSensorPosi) X(MFIgnore, CDspMFIgnore)                    \
    X(PickRetry, CDspPickRetry) X(PanelSetting, CDspPanelSetting) X(CleaningTerm, CDspCleaningTerm)                \
    X(AddrSet, CDspAddrSet) X(OverscanPlus, CDspOverscanPlus) X(Tatesujijokyo, CDspTatesujijokyo)                  \
    X(TatesujiDetection, CDspTatesujiDetection) X(TatesujiLevel, CDspTatesujiLevel) X(PickSpeed, CDspPickSpeed)    \
    X(ThinPaper2, CDspThinPaper2) X(PickSpeed2, CDspPickSpeed2) X(PickSolenoid, CDspPickSolenoid)                  \
    X(JamDetection, CDspJamDetection) X(SmallPaperMode, CDspSmallPaperMode)                                        \
    X(AutoCropBoundary, CDspAutoCropBoundary) X(AutoCropBoundary2, CDspAutoCropBoundary2)                          \
    X(Interface, CDspInterface) X(ScsiBusWidth, CDspScsiBusWidth) X(ColorDetection, CDspColorDetection)            \
    X(SkewDetection, CDspSkewDetection) X(Alarm, CDspAlarm) X(SkewJamDetection, CDspSkewJamDetection)              \
    X(SelectInprinter, CDspSelectInprinter) X(ManualTimeout, CDspManualTimeout)                                    \
    X(ManualTimeoutTovren, CDspManualTimeoutTovren) X(PowerSW, CDspPowerSW) X(PaperProtection, CDspPaperProtection) \
    X(PaperProtectionEx, CDspPaperProtectionEx) X(PPDetection, CDspPPDetection) X(PPDetectionEx, CDspPPDetectionEx) \
    X(Staple, CDspStaple) X(StaplePos, CDspStaplePos) X(TabCropPosition, CDspTabCropPosition)                      \
    X(TabCropVRS, CDspTabCropVRS) X(TabCropPositionEX, CDspTabCropPositionEX) X(TabCropVRSEX, CDspTabCropVRSEX)    \
    X(DenseBackground, CDspDenseBackground) X(OverUnderCrop, CDspOverUnderCrop)                                    \
    X(OverUnderCrop2, CDspOverUnderCrop2) X(PickPressure, CDspPickPressure) X(MFMemory, CDspMFMemory)              \
    X(MFRetries, CDspMFRetries) X(MaintenanceTerm, CDspMaintenanceTerm) X(MultiDropout, CDspMultiDropout)          \
    X(SaveRestore, CDspSaveRestore) X(MultiFeedStop, CDspMultiFeedStop) X(OverscanControl, CDspOverscanControl)    \
    X(Pause, CDspPause) X(PanelButton, CDspPanelButton) X(FeedMode, CDspFeedMode) X(KouchiMode, CDspKouchiMode)    \
    X(JpegCompression, CDspJpegCompression)

enum DevSetItem : int {
#define DEVSET_ITEM_ENUM(flag, page) kItem##flag,
    DEVSET_ITEM_LIST(DEVSET_ITEM_ENUM)
#undef DEVSET_ITEM_ENUM
    kItemPageCount,
    // Flags without a page.
    kItemThinPaper = kItemPageCount,
    kItemMFScan,
    kItemAddrPickRoller,
    kItemAddrBrakeRoller,
    kItemAddrSepPad,
    kItemAddrSepRoller,
    kItemStacker,
    kItemCount
};

// The page class name of an item ("CDspDoubleFeed"); "" for a flag without page.
const char* DevSetItemPageName(int item);
