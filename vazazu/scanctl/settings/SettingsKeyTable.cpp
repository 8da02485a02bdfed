// The settings key table and the section readers.
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include "platform/config/Ini.h"
#include "platform/ui/MessageBox.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// Ties the key names of an INI file to the memory fields that hold their values, reads the file's
// text, and reports entries by id. A table row gives a target block, an offset and a size, and
// SettingsKeyStorage turns these into an address. ReadProfileSection fetches a whole section as
// one buffer, which FindIniKeyValue, FindIniKeyInt and ReadKeyUInt then search without touching
// the file, while ReadIniUInt asks the file directly. Ids gathered by AppendIniError are turned
// back into key names by ShowInvalidIniValueMessage. The option, imprinter and LUT name blocks are
// single shared objects, handed out by reference and used here without a lock.
#define SETTING_SLOT(f) SettingTarget::Slot, offsetof(ImageSlotParam, f), sizeof(ImageSlotParam::f)
// Like its neighbours, this expands to three initialisers of a row: target, offset and size. The
// struct in offsetof must be the one whose address SettingsKeyStorageIn uses for that target, or
// the offset would land in an unrelated field. The size follows the field's declaration by itself,
// but the kind column beside it is written by hand, so changing a field's type means checking its
// row too.
#define SETTING_SLOTEX(f) SettingTarget::SlotEx, offsetof(ImageSlotParamEx, f), sizeof(ImageSlotParamEx::f)
#define IMPRINTER(f) SettingTarget::Imprinter, offsetof(ImprinterSettingsBlock, f), sizeof(ImprinterSettingsBlock::f)
// The offset is relative to one EndorserSettingRecord. SettingsKeyStorageIn adds it to element 0
// of EndorserSettings(), so these rows address the first record and no later one.
#define ENDORSER(f) SettingTarget::Endorser, offsetof(EndorserSettingRecord, f), sizeof(EndorserSettingRecord::f)
// Takes an index instead of a field name: the block is treated as consecutive 256-byte names.
// LUT(2) gives offset 512 and size 256, that is bytes 512 to 767. The four rows that use it cover
// bytes 0 to 1023, so LutNameBlock has to be at least 1024 bytes long, and a fifth name would need
// a larger block.
#define LUT(n) SettingTarget::LutNames, (n) * 256, 256
#define OPTIONS(f) SettingTarget::Options, offsetof(SourceOptionsBlock, f), sizeof(SourceOptionsBlock::f)
// Two rows may name the same field through this macro: DefaultFilter is the storage for both the
// DefaultFilter key (id 73) and the LightSourceDef key (id 237), so a value stored through one row
// replaces what the other stored.
#define MODULE(f) SettingTarget::ModuleValues, offsetof(ModuleSettingValues, f), sizeof(ModuleSettingValues::f)
#define READBLOCK(f) SettingTarget::ReadBlock, offsetof(ReadSettingsBlock, f), sizeof(ReadSettingsBlock::f)

// Columns are id, key text, target, offset, size, value kind and a bit set of scopes. Rows are not
// sorted by id, and ids are not unique: 18 covers Brightness, its three colour keys and the _ncs
// forms. Row order therefore matters to FindIdName, which takes the first match, so the general
// key must stay ahead of its variants. A key can also repeat: Rotation appears as id 61 with an
// Int16 field and as id 62 with a real one. The last row carries kSettingsTableEnd and a null key,
// and loops stop on it.
const SettingsKeyRow SettingsKeyTable[] = {
    {435, "OutIniErrMsg", OPTIONS(OutIniErrMsg), kSettingInt16, kScopeCommon | kScopeFront},
    {1, "ImageScanner", SETTING_SLOT(ImageScanner), kSettingText, kScopeCommon | kScopeFront},
    {425, "Adf2FBCropEnable", OPTIONS(Adf2FBCropEnable), kSettingInt16, kScopeCommon | kScopeFront},
    {2, "PaperSupply", SETTING_SLOT(PaperSupply), kSettingInt16, kScopeFront},
    {3, "LongPage", SETTING_SLOT(LongPage), kSettingInt16, kScopeFront | kScopeBack},
    {4, "VirtualDuplex", SETTING_SLOT(VirtualDuplex), kSettingInt16, kScopeCommon | kScopeFront},
    {433, "CombineMode", SETTING_SLOT(CombineMode), kSettingInt16, kScopeCommon | kScopeFront},
    {5, "ImageComposition", SETTING_SLOT(ImageComposition), kSettingInt16, kScopeFront | kScopeBack},
    {6, "HalfTone", SETTING_SLOT(HalfTone), kSettingInt16, kScopeFront | kScopeBack},
    {8, "CustomReso", SETTING_SLOT(XResolution), kSettingInt16, kScopeFront | kScopeBack},
    {9, "CustomResoEnable", SETTING_SLOT(CustomResoEnable), kSettingInt16, kScopeFront | kScopeBack},
    {10, "Unit", SETTING_SLOT(Unit), kSettingInt16, kScopeFront},
    {11, "PaperSize", SETTING_SLOT(PaperSize), kSettingInt16, kScopeFront | kScopeBack},
    {424, "LongLongPageLength", SETTING_SLOT(LongLongPageLength), kSettingInt32, kScopeCommon | kScopeFront},
    {452, "GammaBrightMode", READBLOCK(GammaBrightMode), kSettingInt16, kScopeCommon | kScopeFront},
    {449, "DefaultShadow", SETTING_SLOTEX(DefaultShadow), kSettingInt16, kScopeCommon | kScopeFront},
    {450, "DefaultHighlight", SETTING_SLOTEX(DefaultHighlight), kSettingInt16, kScopeCommon | kScopeFront},
    {451, "DefaultGamma", SETTING_SLOTEX(DefaultGamma), kSettingInt16, kScopeCommon | kScopeFront},
    {24, "CustomWidth", SETTING_SLOT(CustomWidth), kSettingInt32, kScopeFront | kScopeBack},
    {25, "CustomLength", SETTING_SLOT(CustomLength), kSettingInt32, kScopeFront | kScopeBack},
    {12, "RegionLeft", SETTING_SLOT(RegionLeft), kSettingInt32, kScopeFront | kScopeBack},
    {13, "RegionTop", SETTING_SLOT(RegionTop), kSettingInt32, kScopeFront | kScopeBack},
    {14, "RegionWidth", SETTING_SLOT(RegionWidth), kSettingInt32, kScopeFront | kScopeBack},
    {15, "RegionLength", SETTING_SLOT(RegionLength), kSettingInt32, kScopeFront | kScopeBack},
    {16, "LongPageWidth", SETTING_SLOT(LongPageWidth), kSettingInt32, kScopeFront | kScopeBack},
    {17, "LongPageLength", SETTING_SLOT(LongPageLength), kSettingInt32, kScopeFront | kScopeBack},
    {18, "Brightness", SETTING_SLOT(Brightness), kSettingInt16, kScopeFront | kScopeBack},
    {19, "Threshold", SETTING_SLOT(Threshold), kSettingInt16, kScopeFront | kScopeBack},
    {20, "Contrast", SETTING_SLOT(Contrast), kSettingInt16, kScopeFront | kScopeBack},
    {22, "DoubleSide", SETTING_SLOT(DoubleSide), kSettingInt16, kScopeFront},
    {27, "AutoBin", SETTING_SLOT(AutoBin), kSettingInt16, kScopeFront | kScopeBack},
    {28, "OutErrorMsg", SETTING_SLOT(OutErrorMsg), kSettingInt16, kScopeCommon | kScopeFront},
    {30, "CheckPaperJam", SETTING_SLOT(CheckPaperJam), kSettingInt16, kScopeCommon | kScopeFront},
    {31, "WasteMode", SETTING_SLOT(WasteMode), kSettingInt16, kScopeCommon | kScopeFront},
    {32, "ConfirmSave", SETTING_SLOT(ConfirmSave), kSettingInt16, kScopeCommon | kScopeFront},
    {34, "PrevDllLoad", OPTIONS(PrevDllLoad), kSettingInt16, kScopeCommon | kScopeFront},
    {35, "OldDeviceOnline", OPTIONS(OldDeviceOnline), kSettingInt16, kScopeCommon | kScopeFront},
    {322, "BackSide", SETTING_SLOT(BackSide), kSettingInt16, kScopeFront | kScopeBack},
    {323, "ContinuousManualFeed", SETTING_SLOT(ContinuousManualFeed), kSettingInt16, kScopeCommon | kScopeFront},
    {454, "MltOldSeq", OPTIONS(MltOldSeq), kSettingInt16, kScopeCommon | kScopeFront},
    {21, "ReverseImageForm", SETTING_SLOT(ReverseImageForm), kSettingInt16, kScopeFront | kScopeBack},
    {23, "BackGroundCompensate", SETTING_SLOT(BackGroundCompensate), kSettingInt16, kScopeFront | kScopeBack},
    {38, "BackGroundAuto", SETTING_SLOT(BackGroundAuto), kSettingInt16, kScopeFront | kScopeBack},
    {122, "DitherIndex", SETTING_SLOTEX(DitherIndex), kSettingInt16, kScopeFront | kScopeBack},
    {123, "GammaIndex", SETTING_SLOTEX(GammaIndex), kSettingInt16, kScopeFront | kScopeBack},
    {218, "DropOutColor", SETTING_SLOT(DropOutColor), kSettingInt16, kScopeFront | kScopeBack},
    {39, "JobSeparation", SETTING_SLOT(JobSeparation), kSettingInt16, kScopeFront},
    {40, "SetSameDuplex", SETTING_SLOT(SetSameDuplex), kSettingInt16, kScopeFront | kScopeBack},
    {41, "DownloadDither1", SETTING_SLOTEX(DownloadDither1), kSettingText, kScopeFront | kScopeBack},
    {42, "DownloadDither2", SETTING_SLOTEX(DownloadDither2), kSettingText, kScopeFront | kScopeBack},
    {43, "DownloadDither3", SETTING_SLOTEX(DownloadDither3), kSettingText, kScopeFront | kScopeBack},
    {44, "DownloadDither4", SETTING_SLOTEX(DownloadDither4), kSettingText, kScopeFront | kScopeBack},
    {45, "DownloadDither5", SETTING_SLOTEX(DownloadDither5), kSettingText, kScopeFront | kScopeBack},
    {46, "DownloadDither6", SETTING_SLOTEX(DownloadDither6), kSettingText, kScopeFront | kScopeBack},
    {47, "DownloadDither7", SETTING_SLOTEX(DownloadDither7), kSettingText, kScopeFront | kScopeBack},
    {48, "DownloadDither8", SETTING_SLOTEX(DownloadDither8), kSettingText, kScopeFront | kScopeBack},
    {49, "DownloadGamma1", SETTING_SLOTEX(DownloadGamma1), kSettingText, kScopeCommon | kScopeFront | kScopeBack},
    {50, "DownloadGamma2", SETTING_SLOTEX(DownloadGamma2), kSettingText, kScopeCommon | kScopeFront | kScopeBack},
    {51, "DownloadGamma3", SETTING_SLOTEX(DownloadGamma3), kSettingText, kScopeCommon | kScopeFront | kScopeBack},
    {52, "DownloadGamma4", SETTING_SLOTEX(DownloadGamma4), kSettingText, kScopeCommon | kScopeFront | kScopeBack},
    {53, "DownloadGamma5", SETTING_SLOTEX(DownloadGamma5), kSettingText, kScopeCommon | kScopeFront | kScopeBack},
    {54, "DownloadGamma6", SETTING_SLOTEX(DownloadGamma6), kSettingText, kScopeCommon | kScopeFront | kScopeBack},
    {55, "DownloadGamma7", SETTING_SLOTEX(DownloadGamma7), kSettingText, kScopeCommon | kScopeFront | kScopeBack},
    {56, "DownloadGamma8", SETTING_SLOTEX(DownloadGamma8), kSettingText, kScopeCommon | kScopeFront | kScopeBack},
    {57, "InformCloseRequest", OPTIONS(InformCloseRequest), kSettingInt16, kScopeCommon | kScopeFront},
    {58, "ErrMsgShowTime", OPTIONS(ErrMsgShowTime), kSettingInt32, kScopeCommon | kScopeFront},
    {59, "InformJobControl", OPTIONS(InformJobControl), kSettingInt16, kScopeCommon | kScopeFront},
    {61, "Rotation", SETTING_SLOT(Rotation), kSettingInt16, kScopeFront | kScopeBack},
    {62, "Rotation", SETTING_SLOT(RotationAngle), kSettingReal, kScopeCommon | kScopeFront | kScopeBack},
    {63, "FillBit", SETTING_SLOT(FillBit), kSettingInt16, kScopeCommon | kScopeFront | kScopeBack},
    {67, "Binding", SETTING_SLOT(Binding), kSettingInt16, kScopeFront | kScopeBack},
    {71, "AdjustmentEnabled", SETTING_SLOT(AdjustmentEnabled), kSettingInt16, kScopeCommon | kScopeFront},
    {70, "SimpleUI", SETTING_SLOT(SimpleUI), kSettingInt16, kScopeCommon | kScopeFront},
    {73, "DefaultFilter", MODULE(DefaultFilter), kSettingInt16, kScopeCommon | kScopeFront},
    {74, "DefaultDoubleFeed", MODULE(DefaultDoubleFeed), kSettingInt16, kScopeCommon | kScopeFront},
    {75, "DeviceEventSyncHw", OPTIONS(DeviceEventSyncHw), kSettingInt16, kScopeCommon | kScopeFront},
    {76, "DeviceEventStackSize", OPTIONS(DeviceEventStackSize), kSettingInt16, kScopeCommon | kScopeFront},
    {222, "BorderDetection", SETTING_SLOT(BorderDetection), kSettingInt16, kScopeFront | kScopeBack},
    {223, "BorderDetectionAcc", SETTING_SLOT(BorderDetectionAcc), kSettingInt16, kScopeFront | kScopeBack},
    {224, "DummyDetectionAcc", SETTING_SLOT(DummyDetectionAcc), kSettingInt16, kScopeFront | kScopeBack},
    {225, "BlackBkThreshold", OPTIONS(BlackBkThreshold), kSettingInt16, kScopeCommon | kScopeFront},
    {226, "DetectSizeAdjust", OPTIONS(DetectSizeAdjust), kSettingInt16, kScopeCommon | kScopeFront},
    {227, "BorderDetectionOpt", OPTIONS(BorderDetectionOpt), kSettingInt16, kScopeCommon | kScopeFront},
    {228, "CropAccParams0", OPTIONS(CropAccParams0), kSettingText, kScopeCommon | kScopeFront},
    {229, "CropAccParams1", OPTIONS(CropAccParams1), kSettingText, kScopeCommon | kScopeFront},
    {230, "CropAccParams2", OPTIONS(CropAccParams2), kSettingText, kScopeCommon | kScopeFront},
    {231, "CropAccParams3", OPTIONS(CropAccParams3), kSettingText, kScopeCommon | kScopeFront},
    {77, "DefaultOverScan", SETTING_SLOT(DefaultOverScan), kSettingInt16, kScopeCommon | kScopeFront},
    {78, "PunchHoleRmove", SETTING_SLOT(PunchHoleRmove), kSettingInt16, kScopeCommon | kScopeFront},
    {79, "JpegColFormat", OPTIONS(JpegColFormat), kSettingInt16, kScopeCommon | kScopeFront},
    {232, "SpeedPriorityRes", SETTING_SLOT(SpeedPriorityRes), kSettingInt16, kScopeFront},
    {233, "SpeedPriorityDisp", SETTING_SLOT(SpeedPriorityDisp), kSettingInt16, kScopeCommon | kScopeFront},
    {101, "OutlineEmphasis", SETTING_SLOTEX(OutlineEmphasis), kSettingInt16, kScopeFront | kScopeBack},
    {103, "GammaPattern", SETTING_SLOTEX(GammaPattern), kSettingInt16, kScopeFront | kScopeBack},
    {102, "OutlineSmooth", SETTING_SLOTEX(OutlineSmooth), kSettingInt16, kScopeFront | kScopeBack},
    {104, "EdgeExtract", SETTING_SLOTEX(EdgeExtract), kSettingInt16, kScopeFront | kScopeBack},
    {105, "AutoSeparation", SETTING_SLOTEX(AutoSeparation), kSettingInt16, kScopeFront | kScopeBack},
    {106, "SEE", SETTING_SLOTEX(SEE), kSettingInt16, kScopeFront | kScopeBack},
    {107, "Mirror", SETTING_SLOTEX(Mirror), kSettingInt16, kScopeFront | kScopeBack},
    {108, "AutoMode", SETTING_SLOTEX(AutoMode), kSettingInt16, kScopeFront | kScopeBack},
    {109, "ScanMode", SETTING_SLOTEX(ScanMode), kSettingInt16, kScopeFront | kScopeBack},
    {110, "DensityCurveOCR", SETTING_SLOTEX(DensityCurveOCR), kSettingInt16, kScopeFront | kScopeBack},
    {111, "DensityCurveDTP", SETTING_SLOTEX(DensityCurveDTP), kSettingInt16, kScopeFront | kScopeBack},
    {112, "GammaCurveOCR", SETTING_SLOTEX(GammaCurveOCR), kSettingInt16, kScopeFront | kScopeBack},
    {113, "GammaCurveDTP", SETTING_SLOTEX(GammaCurveDTP), kSettingInt16, kScopeFront | kScopeBack},
    {114, "Smoothing", SETTING_SLOTEX(Smoothing), kSettingInt16, kScopeFront | kScopeBack},
    {115, "Filtering", SETTING_SLOTEX(Filtering), kSettingInt16, kScopeFront | kScopeBack},
    {116, "ThresholdLevel", SETTING_SLOTEX(ThresholdLevel), kSettingInt16, kScopeFront | kScopeBack},
    {126, "FilterOn", SETTING_SLOTEX(FilterOn), kSettingInt16, kScopeFront | kScopeBack},
    {117, "FilterSize2x2", SETTING_SLOTEX(FilterSize2x2), kSettingInt16, kScopeFront | kScopeBack},
    {118, "FilterSize3x3", SETTING_SLOTEX(FilterSize3x3), kSettingInt16, kScopeFront | kScopeBack},
    {119, "FilterSize4x4", SETTING_SLOTEX(FilterSize4x4), kSettingInt16, kScopeFront | kScopeBack},
    {120, "FilterSize5x5", SETTING_SLOTEX(FilterSize5x5), kSettingInt16, kScopeFront | kScopeBack},
    {121, "AutoBinVariance", SETTING_SLOTEX(AutoBinVariance), kSettingInt16, kScopeFront | kScopeBack},
    {319, "RGBCommon", SETTING_SLOTEX(RGBCommon), kSettingInt16, kScopeFront | kScopeBack},
    {64, "GammaCorrection", SETTING_SLOTEX(GammaCorrection), kSettingReal, kScopeFront | kScopeBack},
    {220, "SupplyPaperWait", SETTING_SLOT(SupplyPaperWait), kSettingInt32, kScopeCommon | kScopeFront},
    {72, "DocumentType", SETTING_SLOTEX(DocumentType), kSettingInt16, kScopeFront},
    {201, "EnableEndorse", ENDORSER(EnableEndorse), kSettingInt16, kScopeFront},
    {202, "EndorseSurface", ENDORSER(EndorseSurface), kSettingInt16, kScopeFront},
    {203, "EndorseYOffset", IMPRINTER(EndorseYOffset), kSettingInt32, kScopeFront},
    {204, "EndorseDirect", IMPRINTER(EndorseDirect), kSettingInt16, kScopeFront},
    {205, "InitialCount", IMPRINTER(InitialCount), kSettingInt32, kScopeFront},
    {206, "CounterStep", IMPRINTER(CounterStep), kSettingInt16, kScopeFront},
    {207, "CounterMode", IMPRINTER(CounterMode), kSettingInt16, kScopeFront},
    {208, "EndorseString", ENDORSER(EndorseString), kSettingText, kScopeFront},
    {209, "EndorseSync", MODULE(EndorseSync), kSettingInt16, kScopeFront},
    {60, "ReadAhead", SETTING_SLOT(ReadAhead), kSettingInt16, kScopeFront},
    {211, "CacheSize", SETTING_SLOT(CacheSize), kSettingInt32, kScopeFront},
    {212, "CachePage", SETTING_SLOT(CachePage), kSettingInt32, kScopeFront},
    {213, "HardwareCache", SETTING_SLOT(HardwareCache), kSettingInt16, kScopeFront},
    {215, "SkipRateWhite", SETTING_SLOT(SkipRateWhite), kSettingInt16, kScopeFront},
    {216, "SkipRateBlack", SETTING_SLOT(SkipRateBlack), kSettingInt16, kScopeFront},
    {428, "InformMFOccurred", MODULE(InformMFOccurred), kSettingInt16, kScopeCommon | kScopeFront},
    {217, "DoubleFeed", SETTING_SLOT(DoubleFeed), kSettingInt16, kScopeFront},
    {219, "SleepTime", SETTING_SLOT(SleepTime), kSettingInt16, kScopeFront},
    {221, "FeederClearMode", SETTING_SLOT(FeederClearMode), kSettingInt16, kScopeCommon | kScopeFront},
    {234, "SetupMemXferMin", OPTIONS(SetupMemXferMin), kSettingInt32, kScopeCommon | kScopeFront},
    {235, "SetupMemXferMax", OPTIONS(SetupMemXferMax), kSettingInt32, kScopeCommon | kScopeFront},
    {236, "SetupMemXferPrefer", OPTIONS(SetupMemXferPrefer), kSettingInt32, kScopeCommon | kScopeFront},
    {238, "ReadBufSizeMono", READBLOCK(ReadBufSizeMono), kSettingInt32, kScopeCommon | kScopeFront},
    {239, "ReadBufSizeGray", READBLOCK(ReadBufSizeGray), kSettingInt32, kScopeCommon | kScopeFront},
    {240, "ReadBufSizeColor", READBLOCK(ReadBufSizeColor), kSettingInt32, kScopeCommon | kScopeFront},
    {241, "AsyncReadStep", READBLOCK(AsyncReadStep), kSettingInt32, kScopeCommon | kScopeFront},
    {237, "LightSourceDef", MODULE(DefaultFilter), kSettingInt16, kScopeFront},
    {243, "EnableDialogPos", OPTIONS(EnableDialogPos), kSettingInt16, kScopeCommon | kScopeFront},
    {244, "SrcDialogXPos", OPTIONS(SrcDialogXPos), kSettingInt32, kScopeCommon | kScopeFront},
    {245, "SrcDialogYPos", OPTIONS(SrcDialogYPos), kSettingInt32, kScopeCommon | kScopeFront},
    {246, "SmpDialogXPos", OPTIONS(SmpDialogXPos), kSettingInt32, kScopeCommon | kScopeFront},
    {247, "SmpDialogYPos", OPTIONS(SmpDialogYPos), kSettingInt32, kScopeCommon | kScopeFront},
    {248, "MltDialogXPos", OPTIONS(MltDialogXPos), kSettingInt32, kScopeCommon | kScopeFront},
    {249, "MltDialogYPos", OPTIONS(MltDialogYPos), kSettingInt32, kScopeCommon | kScopeFront},
    {250, "EnableIndicatorPos", OPTIONS(EnableIndicatorPos), kSettingInt16, kScopeCommon | kScopeFront},
    {251, "IndicatorXPos", OPTIONS(IndicatorXPos), kSettingInt32, kScopeCommon | kScopeFront},
    {252, "IndicatorYPos", OPTIONS(IndicatorYPos), kSettingInt32, kScopeCommon | kScopeFront},
    {253, "IndicatorOffset", OPTIONS(IndicatorOffset), kSettingInt32, kScopeCommon | kScopeFront},
    {254, "DefaultShowIndicator", OPTIONS(DefaultShowIndicator), kSettingInt16, kScopeCommon | kScopeFront},
    {264, "CancelMode", OPTIONS(CancelMode), kSettingInt16, kScopeCommon | kScopeFront},
    {263, "ColorMatrix", OPTIONS(ColorMatrix), kSettingInt16, kScopeCommon | kScopeFront},
    {265, "AfterAdfPaperChk", OPTIONS(AfterAdfPaperChk), kSettingInt16, kScopeCommon | kScopeFront},
    {307, "Emphasis", SETTING_SLOTEX(Emphasis), kSettingInt16, kScopeFront | kScopeBack},
    {308, "ShadowRed", SETTING_SLOTEX(ShadowRed), kSettingInt16, kScopeFront | kScopeBack},
    {308, "ShadowGreen", SETTING_SLOTEX(ShadowGreen), kSettingInt16, kScopeFront | kScopeBack},
    {308, "ShadowBlue", SETTING_SLOTEX(ShadowBlue), kSettingInt16, kScopeFront | kScopeBack},
    {309, "HighlightRed", SETTING_SLOTEX(HighlightRed), kSettingInt16, kScopeFront | kScopeBack},
    {309, "HighlightGreen", SETTING_SLOTEX(HighlightGreen), kSettingInt16, kScopeFront | kScopeBack},
    {309, "HighlightBlue", SETTING_SLOTEX(HighlightBlue), kSettingInt16, kScopeFront | kScopeBack},
    {20, "ContrastRed", SETTING_SLOTEX(ContrastRed), kSettingInt16, kScopeFront | kScopeBack},
    {20, "ContrastGreen", SETTING_SLOTEX(ContrastGreen), kSettingInt16, kScopeFront | kScopeBack},
    {20, "ContrastBlue", SETTING_SLOTEX(ContrastBlue), kSettingInt16, kScopeFront | kScopeBack},
    {18, "BrightnessRed", SETTING_SLOTEX(BrightnessRed), kSettingInt16, kScopeFront | kScopeBack},
    {18, "BrightnessGreen", SETTING_SLOTEX(BrightnessGreen), kSettingInt16, kScopeFront | kScopeBack},
    {18, "BrightnessBlue", SETTING_SLOTEX(BrightnessBlue), kSettingInt16, kScopeFront | kScopeBack},
    {310, "GammaRed", SETTING_SLOTEX(GammaRed), kSettingInt16, kScopeFront | kScopeBack},
    {310, "GammaGreen", SETTING_SLOTEX(GammaGreen), kSettingInt16, kScopeFront | kScopeBack},
    {310, "GammaBlue", SETTING_SLOTEX(GammaBlue), kSettingInt16, kScopeFront | kScopeBack},
    {311, "QuickStart", SETTING_SLOTEX(QuickStart), kSettingInt16, kScopeFront | kScopeBack},
    {312, "LowSpeed", SETTING_SLOTEX(LowSpeed), kSettingInt16, kScopeFront | kScopeBack},
    {313, "ScannerPanel", SETTING_SLOTEX(ScannerPanel), kSettingInt16, kScopeFront | kScopeBack},
    {314, "ScannerDial", SETTING_SLOTEX(ScannerDial), kSettingInt16, kScopeFront | kScopeBack},
    {315, "ADFPaperCheck", SETTING_SLOTEX(ADFPaperCheck), kSettingInt16, kScopeFront | kScopeBack},
    {316, "SendToButton", SETTING_SLOTEX(SendToButton), kSettingInt16, kScopeFront | kScopeBack},
    {317, "ADFReadStart", SETTING_SLOTEX(ADFReadStart), kSettingInt16, kScopeFront | kScopeBack},
    {318, "ScanButton", SETTING_SLOTEX(ScanButton), kSettingInt16, kScopeFront | kScopeBack},
    {319, "RGBCommon", SETTING_SLOTEX(RGBCommon), kSettingInt16, kScopeFront | kScopeBack},
    {320, "SaveMonoEmphasis", SETTING_SLOTEX(SaveMonoEmphasis), kSettingInt16, kScopeFront | kScopeBack},
    {321, "SaveColorEmphasis", SETTING_SLOTEX(SaveColorEmphasis), kSettingInt16, kScopeFront | kScopeBack},
    {242, "ScalingMode", SETTING_SLOT(ScalingMode), kSettingInt16, kScopeFront},
    {261, "ColorReduce", SETTING_SLOT(ColorReduce), kSettingInt16, kScopeFront | kScopeBack},
    {255, "HardwareRotation", SETTING_SLOTEX(HardwareRotation), kSettingInt16, kScopeFront},
    {256, "HardwareAutoCrop", SETTING_SLOTEX(HardwareAutoCrop), kSettingInt16, kScopeFront},
    {257, "HardwareDeskew", SETTING_SLOTEX(HardwareDeskew), kSettingInt16, kScopeFront},
    {259, "CheckOverSkew", SETTING_SLOT(CheckOverSkew), kSettingInt16, kScopeFront},
    {260, "SoftJpegQuality", SETTING_SLOT(SoftJpegQuality), kSettingInt16, kScopeCommon | kScopeFront},
    {324, "EnablePrePick", SETTING_SLOT(EnablePrePick), kSettingInt16, kScopeFront},
    {326, "CompressAtXfer", SETTING_SLOTEX(CompressAtXfer), kSettingInt16, kScopeFront | kScopeBack},
    {327, "JpegQuality", SETTING_SLOTEX(JpegQuality), kSettingInt16, kScopeFront | kScopeBack},
    {328, "ResolutionMode", SETTING_SLOT(ResolutionMode), kSettingInt16, kScopeFront | kScopeBack},
    {329, "PredefineReso", SETTING_SLOT(PredefineReso), kSettingInt16, kScopeFront | kScopeBack},
    {330, "SuperFineBW", SETTING_SLOT(SuperFineBW), kSettingInt16, kScopeFront},
    {331, "SuperFineGray", SETTING_SLOT(SuperFineGray), kSettingInt16, kScopeFront},
    {332, "SuperFineColor", SETTING_SLOT(SuperFineColor), kSettingInt16, kScopeFront},
    {333, "FineBW", SETTING_SLOT(FineBW), kSettingInt16, kScopeFront},
    {334, "FineGray", SETTING_SLOT(FineGray), kSettingInt16, kScopeFront},
    {335, "FineColor", SETTING_SLOT(FineColor), kSettingInt16, kScopeFront},
    {336, "NormalBW", SETTING_SLOT(NormalBW), kSettingInt16, kScopeFront},
    {337, "NormalGray", SETTING_SLOT(NormalGray), kSettingInt16, kScopeFront},
    {338, "NormalColor", SETTING_SLOT(NormalColor), kSettingInt16, kScopeFront},
    {339, "ExecMondrel", SETTING_SLOT(ExecMondrel), kSettingInt16, kScopeCommon | kScopeFront},
    {340, "CustomWidth2", SETTING_SLOT(CustomWidth2), kSettingInt32, kScopeFront | kScopeBack},
    {341, "CustomLength2", SETTING_SLOT(CustomLength2), kSettingInt32, kScopeFront | kScopeBack},
    {342, "CustomWidth3", SETTING_SLOT(CustomWidth3), kSettingInt32, kScopeFront | kScopeBack},
    {343, "CustomLength3", SETTING_SLOT(CustomLength3), kSettingInt32, kScopeFront | kScopeBack},
    {344, "CustomName", SETTING_SLOT(CustomName), kSettingText, kScopeFront},
    {345, "CustomName2", SETTING_SLOT(CustomName2), kSettingText, kScopeFront},
    {346, "CustomName3", SETTING_SLOT(CustomName3), kSettingText, kScopeFront},
    {347, "PaperOrder", SETTING_SLOT(PaperOrder), kSettingText, kScopeFront},
    {453, "PaperOrder_cs", SETTING_SLOT(PaperOrder_cs), kSettingText, kScopeFront},
    {348, "EndorseFont", IMPRINTER(EndorseFont), kSettingInt16, kScopeFront},
    {349, "MNDRThreshold", SETTING_SLOTEX(MNDRThreshold), kSettingInt32, kScopeFront},
    {350, "MNDRFiltering", SETTING_SLOTEX(MNDRFiltering), kSettingInt32, kScopeFront},
    {351, "MNDRSmoothing", SETTING_SLOTEX(MNDRSmoothing), kSettingInt32, kScopeFront},
    {352, "ColorMatching", SETTING_SLOTEX(ColorMatching), kSettingInt16, kScopeFront | kScopeBack},
    {353, "PageEdge", SETTING_SLOTEX(PageEdge), kSettingInt16, kScopeCommon | kScopeFront},
    {354, "PageEdgeTop", SETTING_SLOTEX(PageEdgeTop), kSettingText, kScopeCommon | kScopeFront},
    {355, "PageEdgeBottom", SETTING_SLOTEX(PageEdgeBottom), kSettingText, kScopeCommon | kScopeFront},
    {356, "PageEdgeRight", SETTING_SLOTEX(PageEdgeRight), kSettingText, kScopeCommon | kScopeFront},
    {357, "PageEdgeLeft", SETTING_SLOTEX(PageEdgeLeft), kSettingText, kScopeCommon | kScopeFront},
    {358, "PageEdgeColor", SETTING_SLOTEX(PageEdgeColor), kSettingInt16, kScopeCommon | kScopeFront},
    {359, "PageEdgeUnit", SETTING_SLOTEX(PageEdgeUnit), kSettingInt16, kScopeCommon | kScopeFront},
    {360, "EndorseBoldFont", IMPRINTER(EndorseBoldFont), kSettingInt16, kScopeFront},
    {361, "BrightnessMode", OPTIONS(BrightnessMode), kSettingInt16, kScopeCommon | kScopeFront},
    {362, "ThresholdMode", OPTIONS(ThresholdMode), kSettingInt16, kScopeCommon | kScopeFront},
    {363, "MNDRBrightnessMode", OPTIONS(MNDRBrightnessMode), kSettingInt16, kScopeCommon | kScopeFront},
    {364, "MNDRThresholdMode", OPTIONS(MNDRThresholdMode), kSettingInt16, kScopeCommon | kScopeFront},
    {365, "JpegSampleRate", SETTING_SLOTEX(JpegSampleRate), kSettingInt16, kScopeCommon | kScopeFront},
    {366, "ModifyProductID", OPTIONS(ModifyProductID), kSettingInt16, kScopeCommon | kScopeFront},
    {367, "BlankSkipEnable", SETTING_SLOTEX(BlankSkipEnable), kSettingInt16, kScopeCommon | kScopeFront},
    {368, "SkipRateColors", SETTING_SLOTEX(SkipRateColors), kSettingInt16, kScopeCommon | kScopeFront},
    {369, "FBCoverSenser", SETTING_SLOTEX(FBCoverSenser), kSettingInt16, kScopeFront | kScopeBack},
    {370, "DigitalEndorser", SETTING_SLOTEX(DigitalEndorser), kSettingInt16, kScopeCommon | kScopeFront},
    {371, "DEndoX", SETTING_SLOTEX(DEndoX), kSettingText, kScopeCommon | kScopeFront},
    {372, "DEndoY", SETTING_SLOTEX(DEndoY), kSettingText, kScopeCommon | kScopeFront},
    {373, "DEndoDir", SETTING_SLOTEX(DEndoDir), kSettingInt16, kScopeCommon | kScopeFront},
    {374, "DEndoCount", SETTING_SLOTEX(DEndoCount), kSettingInt32, kScopeCommon | kScopeFront},
    {375, "DEndoStep", SETTING_SLOTEX(DEndoStep), kSettingInt16, kScopeCommon | kScopeFront},
    {376, "DEndoMode", SETTING_SLOTEX(DEndoMode), kSettingInt16, kScopeCommon | kScopeFront},
    {377, "DEndoString", SETTING_SLOTEX(DEndoString), kSettingText, kScopeCommon | kScopeFront},
    {378, "DEndoFont", SETTING_SLOTEX(DEndoFont), kSettingInt16, kScopeCommon | kScopeFront},
    {379, "DEndoUnit", SETTING_SLOTEX(DEndoUnit), kSettingInt16, kScopeCommon | kScopeFront},
    {380, "DEndoClear", SETTING_SLOTEX(DEndoClear), kSettingInt16, kScopeCommon | kScopeFront},
    {381, "CropBoundaryMode", OPTIONS(CropBoundaryMode), kSettingInt16, kScopeCommon | kScopeFront},
    {382, "ControlCode", OPTIONS(ControlCode), kSettingInt32, kScopeCommon | kScopeFront},
    {383, "DropoutRateFrontR", OPTIONS(DropoutRateFrontR), kSettingInt16, kScopeFront},
    {384, "DropoutRateFrontG", OPTIONS(DropoutRateFrontG), kSettingInt16, kScopeFront},
    {385, "DropoutRateFrontB", OPTIONS(DropoutRateFrontB), kSettingInt16, kScopeFront},
    {386, "DropoutRateBackR", OPTIONS(DropoutRateBackR), kSettingInt16, kScopeFront},
    {387, "DropoutRateBackG", OPTIONS(DropoutRateBackG), kSettingInt16, kScopeFront},
    {388, "DropoutRateBackB", OPTIONS(DropoutRateBackB), kSettingInt16, kScopeFront},
    {389, "SaveGrayEmphasis", SETTING_SLOTEX(SaveGrayEmphasis), kSettingInt16, kScopeFront | kScopeBack},
    {390, "MNDRGamma", OPTIONS(MNDRGamma), kSettingInt16, kScopeFront},
    {391, "CropEdgeFill", SETTING_SLOT(CropEdgeFill), kSettingInt16, kScopeCommon | kScopeFront},
    {392, "CropEdgeFillTop", SETTING_SLOT(CropEdgeFillTop), kSettingText, kScopeCommon | kScopeFront},
    {393, "CropEdgeFillBottom", SETTING_SLOT(CropEdgeFillBottom), kSettingText, kScopeCommon | kScopeFront},
    {394, "CropEdgeFillRight", SETTING_SLOT(CropEdgeFillRight), kSettingText, kScopeCommon | kScopeFront},
    {395, "CropEdgeFillLeft", SETTING_SLOT(CropEdgeFillLeft), kSettingText, kScopeCommon | kScopeFront},
    {396, "CropEdgeFillColor", SETTING_SLOT(CropEdgeFillColor), kSettingInt16, kScopeCommon | kScopeFront},
    {397, "CropEdgeFillUnit", SETTING_SLOT(CropEdgeFillUnit), kSettingInt16, kScopeCommon | kScopeFront},
    {398, "DropOutFilter", SETTING_SLOT(DropOutFilter), kSettingInt16, kScopeCommon | kScopeFront},
    {399, "DropOutSpeed", OPTIONS(DropOutSpeed), kSettingInt16, kScopeCommon | kScopeFront},
    {400, "GrayCropping", SETTING_SLOT(GrayCropping), kSettingInt16, kScopeCommon | kScopeFront},
    {401, "BitOrderCodes", OPTIONS(BitOrderCodes), kSettingInt16, kScopeCommon | kScopeFront},
    {402, "Group31DPadEOL", OPTIONS(Group31DPadEOL), kSettingInt16, kScopeCommon | kScopeFront},
    {403, "ExecMondrelS", SETTING_SLOT(ExecMondrelS), kSettingInt16, kScopeFront | kScopeBack},
    {404, "ThresholdMndrs", SETTING_SLOT(ThresholdMndrs), kSettingInt16, kScopeFront | kScopeBack},
    {405, "JpegXferMode", SETTING_SLOT(JpegXferMode), kSettingInt16, kScopeCommon | kScopeFront},
    {406, "HardwareCompress", SETTING_SLOTEX(HardwareCompress), kSettingInt32, kScopeFront},
    {407, "Multistream", SETTING_SLOT(Multistream), kSettingInt16, kScopeFront | kScopeBack},
    {408, "MultiStreamOrder", SETTING_SLOT(MultiStreamOrder), kSettingInt16, kScopeFront | kScopeBack},
    {417, "LutIndex", SETTING_SLOTEX(LutIndex), kSettingInt16, kScopeFront | kScopeBack},
    {409, "DownloadLut1", LUT(0), kSettingText, kScopeFront | kScopeBack},
    {410, "DownloadLut2", LUT(1), kSettingText, kScopeFront | kScopeBack},
    {411, "DownloadLut3", LUT(2), kSettingText, kScopeFront | kScopeBack},
    {412, "DownloadLut4", LUT(3), kSettingText, kScopeFront | kScopeBack},
    {418, "ColorAutoDetect", SETTING_SLOT(ColorAutoDetect), kSettingInt16, kScopeFront | kScopeBack},
    {419, "DownloadQTable", SETTING_SLOTEX(DownloadQTable), kSettingInt16, kScopeCommon | kScopeFront},
    {420, "NoWarnUndefImg", OPTIONS(NoWarnUndefImg), kSettingInt16, kScopeCommon | kScopeFront},
    {422, "DivideMode", SETTING_SLOT(DivideMode), kSettingInt16, kScopeCommon | kScopeFront},
    {423, "PaperProtection", SETTING_SLOT(PaperProtection), kSettingInt16, kScopeCommon | kScopeFront},
    {426, "FBCrop", SETTING_SLOT(FBCrop), kSettingInt16, kScopeCommon | kScopeFront},
    {427, "OldCapCompression", MODULE(OldCapCompression), kSettingInt16, kScopeCommon | kScopeFront},
    {421, "CacheErrorMode", OPTIONS(CacheErrorMode), kSettingInt16, kScopeCommon | kScopeFront},
    {429, "AutoRotate", MODULE(AutoRotate), kSettingInt16, kScopeCommon | kScopeFront},
    {430, "SupplySuffix", OPTIONS(SupplySuffix), kSettingInt16, kScopeCommon | kScopeFront},
    {431, "GRAYREADMODE", MODULE(GrayReadMode), kSettingInt32, kScopeCommon | kScopeFront},
    {432, "OldSupportedCaps", OPTIONS(OldSupportedCaps), kSettingInt16, kScopeCommon | kScopeFront},
    {434, "OwnRotate", OPTIONS(OwnRotate), kSettingInt16, kScopeCommon | kScopeFront},
    {436, "IsSupportFBCombine", OPTIONS(IsSupportFBCombine), kSettingInt16, kScopeCommon | kScopeFront},
    {437, "NotDisplayErrorNumbers", OPTIONS(NotDisplayErrorNumbers), kSettingText, kScopeCommon | kScopeFront},
    {438, "IsCDTGrayoutMode", OPTIONS(IsCDTGrayoutMode), kSettingInt16, kScopeCommon | kScopeFront},
    {439, "RealCropSize", OPTIONS(RealCropSize), kSettingInt16, kScopeCommon | kScopeFront},
    {440, "AdfDocModeTmp", MODULE(AdfDocModeTmp), kSettingInt16, kScopeCommon | kScopeFront},
    {18, "Brightness_ncs", SETTING_SLOT(Brightness_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {19, "Threshold_ncs", SETTING_SLOT(Threshold_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {404, "ThresholdMndrs_ncs", SETTING_SLOT(ThresholdMndrs_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {20, "Contrast_ncs", SETTING_SLOT(Contrast_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {103, "GammaPattern_ncs", SETTING_SLOTEX(GammaPattern_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {123, "GammaIndex_npc", SETTING_SLOTEX(GammaIndex_npc), kSettingInt16, kScopeFront | kScopeBack},
    {64, "GammaCorrection_ncs", SETTING_SLOTEX(GammaCorrection_ncs), kSettingReal, kScopeFront | kScopeBack},
    {308, "ShadowRed_ncs", SETTING_SLOTEX(ShadowRed_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {308, "ShadowGreen_ncs", SETTING_SLOTEX(ShadowGreen_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {308, "ShadowBlue_ncs", SETTING_SLOTEX(ShadowBlue_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {309, "HighlightRed_ncs", SETTING_SLOTEX(HighlightRed_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {309, "HighlightGreen_ncs", SETTING_SLOTEX(HighlightGreen_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {309, "HighlightBlue_ncs", SETTING_SLOTEX(HighlightBlue_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {20, "ContrastRed_ncs", SETTING_SLOTEX(ContrastRed_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {20, "ContrastGreen_ncs", SETTING_SLOTEX(ContrastGreen_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {20, "ContrastBlue_ncs", SETTING_SLOTEX(ContrastBlue_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {18, "BrightnessRed_ncs", SETTING_SLOTEX(BrightnessRed_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {18, "BrightnessGreen_ncs", SETTING_SLOTEX(BrightnessGreen_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {18, "BrightnessBlue_ncs", SETTING_SLOTEX(BrightnessBlue_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {310, "GammaRed_ncs", SETTING_SLOTEX(GammaRed_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {310, "GammaGreen_ncs", SETTING_SLOTEX(GammaGreen_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {310, "GammaBlue_ncs", SETTING_SLOTEX(GammaBlue_ncs), kSettingInt16, kScopeFront | kScopeBack},
    {441, "PreScan", SETTING_SLOT(PreScan), kSettingInt16, kScopeFront},
    {442, "OverUnderCrop", SETTING_SLOT(OverUnderCrop), kSettingInt16, kScopeFront},
    {443, "OverUnderCropSize", SETTING_SLOT(OverUnderCropSize), kSettingInt16, kScopeFront},
    {444, "FeedAlert", SETTING_SLOT(FeedAlert), kSettingInt16, kScopeFront},
    {445, "StapleDetection", SETTING_SLOT(StapleDetection), kSettingInt16, kScopeFront},
    {439, "RealCropSize", OPTIONS(RealCropSize), kSettingInt16, kScopeCommon | kScopeFront},
    {447, "PreRQMXAfterCrop", OPTIONS(PreRQMXAfterCrop), kSettingInt16, kScopeCommon | kScopeFront},
    {440, "AdfDocModeTmp", MODULE(AdfDocModeTmp), kSettingInt16, kScopeCommon | kScopeFront},
    {455, "MemoryXferRetry", OPTIONS(MemoryXferRetry), kSettingInt16, kScopeCommon | kScopeFront},
    {456, "VerticalLineDetect", SETTING_SLOT(VerticalLineDetect), kSettingInt16, kScopeCommon | kScopeFront},
    {457, "ColorDetectLengthEnable", SETTING_SLOT(ColorDetectLengthEnable), kSettingInt16, kScopeCommon | kScopeFront},
    {458, "ColorDetectLengthMode", SETTING_SLOT(ColorDetectLengthMode), kSettingInt16, kScopeCommon | kScopeFront},
    {459, "ColorDetectLength", SETTING_SLOT(ColorDetectLength), kSettingInt16, kScopeCommon | kScopeFront},
    {460, "MultifeedLengthEnable", SETTING_SLOT(MultifeedLengthEnable), kSettingInt16, kScopeCommon | kScopeFront},
    {461, "MultifeedLength", SETTING_SLOT(MultifeedLength), kSettingInt16, kScopeCommon | kScopeFront},
    {462, "NoChkSizeMode", OPTIONS(NoChkSizeMode), kSettingInt16, kScopeCommon | kScopeFront},
    {463, "IsNotRGBCommon", OPTIONS(IsNotRGBCommon), kSettingInt16, kScopeCommon | kScopeFront},
    {464, "IsGammaCenti", OPTIONS(IsGammaCenti), kSettingInt16, kScopeCommon | kScopeFront},
    {465, "GammaRedCenti", SETTING_SLOTEX(GammaRedCenti), kSettingInt16, kScopeFront | kScopeBack},
    {465, "GammaGreenCenti", SETTING_SLOTEX(GammaGreenCenti), kSettingInt16, kScopeFront | kScopeBack},
    {465, "GammaBlueCenti", SETTING_SLOTEX(GammaBlueCenti), kSettingInt16, kScopeFront | kScopeBack},
    {kSettingsTableEnd, nullptr, SettingTarget::Options, 0, 0, 0, 0},
};
// The extra 1 is the end row, which kSettingsKeyRowCount leaves out. Adding or removing a row
// without changing that constant stops the build here, which keeps code that sizes or counts by
// the constant in step with the table.
static_assert(sizeof SettingsKeyTable / sizeof SettingsKeyTable[0] == kSettingsKeyRowCount + 1);

#undef SETTING_SLOT
#undef SETTING_SLOTEX
#undef IMPRINTER
#undef ENDORSER
#undef LUT
#undef OPTIONS
#undef MODULE
#undef READBLOCK

// The one block behind the table's OPTIONS rows. A write through SettingsKeyStorage and a read
// through this function meet in the same object, which is how ShowInvalidIniValueMessage sees the
// OutIniErrMsg value stored by its row.
SourceOptionsBlock& SourceOptions() {
    // A function-local static is built on the first call, so it is ready even when the caller runs
    // during another file's static initialisation. The empty braces zero the members that have no
    // initialiser of their own, so an option that was not stored yet reads as zero. The language
    // guards the construction against concurrent first calls, but not later reads and writes of
    // the fields.
    static SourceOptionsBlock block{};
    return block;
}

// Holds the fields of the IMPRINTER rows. Some keys whose names start with Endorse, such as
// EndorseYOffset and EndorseFont, live here, while EnableEndorse, EndorseSurface and EndorseString
// live in the endorser record, so look at a row's macro and not at its key to find the storage.
ImprinterSettingsBlock& ImprinterSettings() {
    // Value-initialised once, then kept until the program ends, so the returned reference may be
    // held across calls. Callers share the object and see one another's changes.
    static ImprinterSettingsBlock block{};
    return block;
}

// Holds the names read from DownloadLut1 to DownloadLut4. The key number is one higher than the
// index used by the LUT macro: DownloadLut1 sits at offset 0 and DownloadLut4 at offset 768.
LutNameBlock& LutNames() {
    // Starting from zero bytes makes a name that was not stored yet read as an empty string.
    static LutNameBlock block{};
    return block;
}

// Turns a row into the address of its field. The caller chooses the two slot structures, so a
// profile can be read into a separate pair without disturbing the working one. That separation
// covers the Slot and SlotEx rows alone: the other targets ignore both arguments and resolve to
// shared blocks, so writing through those rows changes state seen by the whole module. The result
// is untyped, and the caller has to follow the row's kind and size when using it.
void* SettingsKeyStorageIn(const SettingsKeyRow& row, ImageSlotParam& slot, ImageSlotParamEx& ex) {
    BYTE* base = nullptr;
    // The switch picks the start of the structure that the row's macro measured its offset from. A
    // new SettingTarget value needs both a macro and a case here, naming the same structure.
    switch (row.target) {
    case SettingTarget::Slot: base = reinterpret_cast<BYTE*>(&slot); break;
    case SettingTarget::SlotEx: base = reinterpret_cast<BYTE*>(&ex); break;
    case SettingTarget::Imprinter: base = reinterpret_cast<BYTE*>(&ImprinterSettings()); break;
    // Element 0 is addressed because the row offsets count from the start of a single record.
    case SettingTarget::Endorser: base = reinterpret_cast<BYTE*>(&EndorserSettings()[0]); break;
    case SettingTarget::LutNames: base = reinterpret_cast<BYTE*>(&LutNames()); break;
    case SettingTarget::Options: base = reinterpret_cast<BYTE*>(&SourceOptions()); break;
    case SettingTarget::ModuleValues: base = reinterpret_cast<BYTE*>(&ModuleSettings()); break;
    case SettingTarget::ReadBlock: base = reinterpret_cast<BYTE*>(&ReadSettings()); break;
    }
    // The base is a byte pointer so that the offset counts bytes. With the structure's own pointer
    // type the addition would step by whole structures. For DownloadLut3 this yields the start of
    // LutNames() plus 512.
    return base + row.offset;
}

// Shorthand for the live settings: Slot and SlotEx rows resolve into WorkingParam and
// WorkingParamEx, so a write through the result takes effect in the working parameters at once.
// Use SettingsKeyStorageIn when the values should go to another pair.
void* SettingsKeyStorage(const SettingsKeyRow& row) { return SettingsKeyStorageIn(row, WorkingParam, WorkingParamEx); }

// Searches the table from the top and returns the key of the first row with this id. Where ids are
// shared the answer is the earliest key: 18 gives "Brightness" and 308 gives "ShadowRed", even if
// the caller had the blue variant in mind. The text is a string literal from the table, so it must
// not be freed and stays valid.
const char* FindIdName(int32_t id) {
    // The end row is tested before its id is compared, so passing kSettingsTableEnd itself finds
    // nothing instead of returning the end row's key.
    for (const SettingsKeyRow* row = SettingsKeyTable; row->id != kSettingsTableEnd; ++row)
        if (row->id == id) return row->key;
    // Null means that no row has the id. Callers have to check for it before building text from
    // the result.
    return nullptr;
}

// ---- Section readers ----

std::vector<char> ReadProfileSection(const char* section, const char* file) {
    // A starting size only. The loop below enlarges it as needed, so a longer section costs extra
    // reads but is not cut short.
    std::vector<char> buffer(4096);
    for (;;) {
        // Returns the section as consecutive "key=value" texts, each closed by a NUL, with one
        // more NUL after the last. The count n leaves out that final NUL. By the Win32 convention
        // a buffer that is too small is filled and reported as its size minus 2, so there is no
        // separate error code to test.
        const DWORD n = plat::GetPrivateProfileSectionA(section, buffer.data(), static_cast<DWORD>(buffer.size()), file);
        // Tells a complete read from a cut one. With 4096 bytes, a truncated read reports 4094,
        // and 4094 + 2 is not below 4096, so the buffer grows. A section that happens to fit
        // exactly gives the same count and is merely read once more. A count of 0, as for an empty
        // section, passes at once.
        if (n + 2 < buffer.size()) {
            // Trims the vector to the part in use, so that its size can be handed on as
            // bufferSize. With n = 8 it becomes 10 bytes, with NULs at indexes 8 and 9. With n = 0
            // it is two NULs, which the entry search takes as an empty section. The result
            // therefore has at least two bytes and its data pointer can be used directly.
            buffer.resize(n + 2);  // the entries, their terminators and the empty text
            buffer[n] = '\0';
            buffer[n + 1] = '\0';
            return buffer;
        }
        // Doubling keeps the number of repeated reads small: 4096, 8192, 16384 and so on. The next
        // pass reads the section again from its beginning, so nothing from the shorter attempt
        // needs to be kept.
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

// The value text of the first entry named key, or null; *length its length.
const char* FindEntryValue(const char* buffer, size_t bufferSize, const char* key, size_t* length) {
    // Measured once, since it serves three purposes below: the length of the name comparison, the
    // position where '=' must stand, and the start of the value.
    const size_t keyLength = std::strlen(key);
    size_t at = 0;
    // An empty entry marks the end of the section, which is why a NUL at the start of an entry
    // stops the search. The size test comes first so that the byte is read only while it lies
    // inside the buffer.
    while (at < bufferSize && buffer[at] != '\0') {
        // The length is capped by the bytes that remain, so a last entry without a terminator ends
        // at the edge of the buffer instead of running past it.
        const size_t entryLength = strnlen(buffer + at, bufferSize - at);
        const char* entry = buffer + at;
        // The length test makes entry[keyLength] a character of this entry. The '=' test demands
        // the whole name: the key PageEdge compares equal to the first eight letters of
        // "PageEdgeTop=5", but the next character is 'T', so the entry is passed over. Letter case
        // is ignored, while a blank between name and '=' prevents a match.
        if (entryLength > keyLength && strncasecmp(entry, key, keyLength) == 0 && entry[keyLength] == '=') {
            *length = entryLength - keyLength - 1;
            // For "Unit=2" the entry length is 6 and the key length 4, so the value starts at
            // index 5 and has length 1. "Unit=" gives length 0 with a non-null pointer, which lets
            // callers tell an empty value from an absent key. The pointer leads into the caller's
            // buffer and lives no longer than it does.
            return entry + keyLength + 1;
        }
        // The added 1 steps over the terminator. After an unterminated last entry this goes one
        // past the buffer's size, and the loop condition then ends the search.
        at += entryLength + 1;
    }
    // *length is left as it was in this case, so callers must look at the pointer before using the
    // length.
    return nullptr;
}

// Copies at most outSize - 1 characters, adds a NUL and returns the number copied without it. Text
// that is too long is cut without a separate signal: length 20 into 8 bytes copies 7, puts the NUL
// at out[7] and returns 7. The source needs no terminator, which suits values that lie inside a
// section buffer, but it must not overlap the output.
size_t CopyOut(const char* text, size_t length, char* out, size_t outSize) {
    // This has to come before the subtraction below: outSize is unsigned, so 0 - 1 would wrap to a
    // huge limit.
    if (!out || outSize == 0) return 0;
    const size_t n = length < outSize - 1 ? length : outSize - 1;
    if (text) std::memcpy(out, text, n);
    out[n] = '\0';
    return n;
}

// An unsigned decimal number filling the whole text (leading blanks and a
// '+' allowed), at most 0xFFFFFFFF.
bool ParseWholeUInt(const std::string& text, uint32_t* value) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // A single '+' is accepted. A '-' is not skipped here and fails the digit test below, so "-3"
    // is rejected rather than wrapped to a large unsigned number.
    if (i < text.size() && text[i] == '+') ++i;
    // Rejects text that holds no digit at all, such as "", "   " or "+".
    if (i == text.size()) return false;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        // One character that is not a digit spoils the whole text, so "12x" and also "12 " with a
        // trailing blank are refused. *value is written only on success.
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + static_cast<uint64_t>(text[i] - '0');
        // Testing after each digit, and not once at the end, keeps v small enough that the next
        // multiplication cannot overflow 64 bits, however many digits follow. "4294967295" passes,
        // while "4294967296" fails at its last digit.
        if (v > 0xFFFFFFFFull) return false;
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

// The common last step of ReadKeyUInt and ReadIniUInt. It separates two cases that both yield the
// default: empty text counts as well formed, malformed text does not. With def = 7, "" gives 7 and
// flag 1, "abc" gives 7 and flag 0, and "5" gives 5 and flag 1. The flag is what lets a caller
// report a bad entry while still going on with a usable value.
uint32_t UIntOrDefault(const std::string& text, uint32_t def, int* wellFormed) {
    uint32_t value = 0;
    // Empty text is accepted before the parser runs, because the parser itself would refuse it.
    const bool ok = text.empty() || ParseWholeUInt(text, &value);
    // The flag is optional; a null pointer means that the caller does not want it.
    if (wellFormed) *wellFormed = ok ? 1 : 0;
    return text.empty() || !ok ? def : value;
}

}  // namespace

// Looks a key up in a buffer from ReadProfileSection and copies its value, or the default if the
// key is absent or the buffer is null. The return value is the copied length in both cases, so it
// does not tell whether the key was found. A key that is present but empty yields an empty string,
// not the default. A null default is treated as "".
size_t FindIniKeyValue(const char* buffer, size_t bufferSize, const char* key, const char* def, char* out,
                       size_t outSize) {
    const char* fallback = def ? def : "";
    if (!key) {
        CopyOut(fallback, std::strlen(fallback), out, outSize);
        // Without a key the default still reaches the output, but the result is 0 rather than the
        // copied length. A caller that passes a null key must therefore judge by the text in out.
        return 0;
    }
    size_t length = 0;
    const char* value = buffer ? FindEntryValue(buffer, bufferSize, key, &length) : nullptr;
    if (!value) {
        value = fallback;
        length = std::strlen(fallback);
    }
    // A found value has no guaranteed terminator inside the buffer, so its measured length is
    // passed along, and CopyOut supplies the NUL and the limit.
    return CopyOut(value, length, out, outSize);
}

// Reads a signed number and is more lenient than the unsigned readers: it takes the leading digits
// and has no flag for malformed text. "12abc" gives 12, while "abc" and an empty value give 0, not
// def. The default is returned for a missing key or a null argument. The section name is tested
// for null but not searched for, since the buffer already holds a single section.
int32_t FindIniKeyInt(const char* buffer, size_t bufferSize, const char* section, const char* key, int32_t def) {
    if (!buffer || !section || !key) return def;
    size_t length = 0;
    const char* value = FindEntryValue(buffer, bufferSize, key, &length);
    if (!value) return def;
    // strtoll needs terminated text, so the value is copied out by its length first.
    const std::string text(value, length);
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    // Clamps before the cast, which would otherwise drop the upper bits: "3000000000" becomes
    // 2147483647 instead of a negative number. Text beyond 64 bits is covered too, because strtoll
    // then returns its own largest or smallest value, and that is clamped in turn.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Reads an unsigned number from a section buffer, so many keys can be read after one file access.
// As in FindIniKeyInt, the section is merely tested for null, and a null one selects the default.
// An absent key returns def with *wellFormed set to 1, so a caller collecting bad entries does not
// report keys that are simply left out.
uint32_t ReadKeyUInt(const char* buffer, size_t bufferSize, const char* section, const char* key, uint32_t def,
                     int* wellFormed) {
    char defText[16];
    // The default travels as text through the same lookup and parser as a real value. The largest
    // one, 4294967295, has ten digits and fits the 16 bytes. The cast makes the argument match %lu
    // whether unsigned long has 32 or 64 bits.
    std::snprintf(defText, sizeof defText, "%lu", static_cast<unsigned long>(def));
    char value[256] = {};
    if (section)
        FindIniKeyValue(buffer, bufferSize, key, defText, value, sizeof value);
    else
        std::snprintf(value, sizeof value, "%s", defText);
    // def is passed again because the text can still be empty or malformed: "Key=" and "Key=abc"
    // both replace the default text that was prepared above, and both have to fall back to the
    // number.
    return UIntOrDefault(value, def, wellFormed);
}

// Gives the same results as ReadKeyUInt but goes to the file itself, so no section buffer is
// needed. It suits single values; for a run of keys from one section the buffered form avoids a
// file call per key. Section and key should both be given, since the Win32 function of this name
// returns a list of names, not a value, when either is null.
uint32_t ReadIniUInt(int* wellFormed, uint32_t def, const char* section, const char* key, const char* file) {
    char defText[16];
    std::snprintf(defText, sizeof defText, "%lu", static_cast<unsigned long>(def));
    char value[256] = {};
    // The call fills value with defText when the key is missing, so the parser below sees a valid
    // number and reports the entry as well formed.
    plat::GetPrivateProfileStringA(section, key, defText, value, sizeof value, file);
    return UIntOrDefault(value, def, wellFormed);
}

// ---- Error list ----

bool AppendIniError(IniErrorList& list, int32_t id) {
    // Refuses an id when the list is full and leaves the list unchanged, so the ids recorded first
    // are the ones kept. The test for a negative count protects the array index below. Ids are not
    // compared with those already present, so adding one twice leads to two messages.
    if (list.count < 0 || list.count >= kIniErrorListSize) return false;
    list.ids[list.count++] = id;
    return true;
}

// Shows one warning for each recorded id, up to the first -1. The list is not emptied, so a second
// call would show the same warnings again; resetting count is up to the caller.
void ShowInvalidIniValueMessage(IniErrorList& list) {
    // Both switches must be nonzero, and both are settings from the table (ids 28 and 435). They
    // have to be stored before this call, otherwise it works with their earlier values, and a zero
    // in either one silences the messages.
    if (WorkingParam.OutErrorMsg == 0 || SourceOptions().OutIniErrMsg == 0) return;
    const std::string message = LoadDsString(4003);
    if (list.count <= 0) return;
    // Limits the loop to the array even if the stored count is larger than its capacity.
    const int32_t count = list.count < kIniErrorListSize ? list.count : kIniErrorListSize;
    // The position is kept in the list itself, not in a local variable, so it can be read from
    // outside while a message is being shown. A -1 ends the run early: with ids 18, -1, 20 and
    // count 3, one message appears and cursor stops at 1. After a full run cursor equals count.
    for (list.cursor = 0; list.cursor < count && list.ids[list.cursor] != -1; ++list.cursor) {
        // Ids shared by several keys are shown under the first key's name: a bad ContrastBlue
        // recorded as id 20 is reported as "Contrast".
        const char* name = FindIdName(list.ids[list.cursor]);
        // For id 18 the middle part reads "(Entry=Brightness)". An id without a table row gives
        // "(Entry=)", since a null name cannot be added to a std::string. The 4003 passed for the
        // suffix is the id of the message loaded above, so the two must be changed together.
        const std::string text = message + "(Entry=" + (name ? name : "") + ")" + GetDsCodeSuffix(0, 4003);
        ShowMessageText(text, ScanctlModule().mainWindow, plat::MB_OK | plat::MB_ICONWARNING | plat::MB_TOPMOST);
    }
}
