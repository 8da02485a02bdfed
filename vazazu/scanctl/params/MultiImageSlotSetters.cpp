// The one-field setters of the four multi-image slots. Every setter walks the
// selectors 1, 2, 4, ... 64, keeps the four slot selectors and stores the
// value into the field of the record each names, in slot order.
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"

#include "vazazu/scanctl/params/ImageSlotParam.h"

#include <cstring>

namespace {

constexpr WORD kSlotSelectorMask = kSelectSlot0 | kSelectSlot1 | kSelectSlot2 | kSelectSlot3;

// The records are packed, so a field reached through a member pointer may be
// unaligned: it is written byte-wise.
template <typename Record, typename T>
void StoreField(Record* record, T Record::*field, T value) {
    std::memcpy(&(record->*field), &value, sizeof value);
}

template <auto Field, typename V>
void StoreInSlots(V value) {
    for (WORD selector = 1; selector <= kSelectSlot3; selector = static_cast<WORD>(selector * 2)) {
        if ((selector & kSlotSelectorMask) == 0) {
            continue;
        }
        if (ImageSlotParam* record = GetImageSlotParam(selector, MultiImageParam)) {
            StoreField(record, Field, value);
        }
    }
}

template <auto Field, typename V>
void StoreInSlotExtensions(V value) {
    for (WORD selector = 1; selector <= kSelectSlot3; selector = static_cast<WORD>(selector * 2)) {
        if ((selector & kSlotSelectorMask) == 0) {
            continue;
        }
        if (ImageSlotParamEx* record = GetImageSlotParamEx(selector, MultiImageParam)) {
            StoreField(record, Field, value);
        }
    }
}

}  // namespace

#define SLOT_SETTER(name, field, type) \
    void SetMultiImageSlots##name(type value) { StoreInSlots<&ImageSlotParam::field>(value); }
#define SLOT_CLEAR(name, field) \
    void ClearMultiImageSlots##name() { StoreInSlots<&ImageSlotParam::field>(WORD{0}); }
#define EXT_SETTER(name, field, type) \
    void SetMultiImageExt##name(type value) { StoreInSlotExtensions<&ImageSlotParamEx::field>(value); }
#define EXT_CLEAR(name, field) \
    void ClearMultiImageExt##name() { StoreInSlotExtensions<&ImageSlotParamEx::field>(WORD{0}); }

SLOT_SETTER(PaperSupply, PaperSupply, WORD)
SLOT_SETTER(Unit, Unit, WORD)
SLOT_SETTER(SpeedPriorityRes, SpeedPriorityRes, WORD)
SLOT_SETTER(SimpleUi, SimpleUI, WORD)
SLOT_SETTER(Custom2Length, CustomLength2, DWORD)
SLOT_SETTER(Custom3Length, CustomLength3, DWORD)
SLOT_SETTER(LongPage, LongPage, WORD)
SLOT_SETTER(XResolution, XResolution, WORD)
SLOT_SETTER(YResolution, YResolution, WORD)
SLOT_SETTER(PaperSize, PaperSize, WORD)
SLOT_SETTER(CustomWidth, CustomWidth, DWORD)
SLOT_SETTER(CustomLength, CustomLength, DWORD)
SLOT_SETTER(LongPageWidth, LongPageWidth, DWORD)
SLOT_SETTER(LongPageLength, LongPageLength, DWORD)
SLOT_SETTER(RegionLeft, RegionLeft, DWORD)
SLOT_SETTER(RegionTop, RegionTop, DWORD)
SLOT_SETTER(RegionWidth, RegionWidth, DWORD)
SLOT_SETTER(RegionLength, RegionLength, DWORD)
SLOT_SETTER(Brightness, Brightness, WORD)
SLOT_SETTER(Threshold, Threshold, WORD)
SLOT_SETTER(Contrast, Contrast, WORD)
SLOT_SETTER(DoubleSide, DoubleSide, WORD)
SLOT_SETTER(Multistream, Multistream, WORD)
SLOT_SETTER(MultiStreamOrder, MultiStreamOrder, WORD)
SLOT_SETTER(OutErrorMsg, OutErrorMsg, WORD)
SLOT_SETTER(JobSeparation, JobSeparation, WORD)
SLOT_SETTER(SetSameDuplex, SetSameDuplex, WORD)
SLOT_SETTER(ReadAhead, ReadAhead, WORD)
SLOT_SETTER(RotationAngle, RotationAngle, double)
SLOT_SETTER(Rotation, Rotation, WORD)
SLOT_SETTER(Binding, Binding, WORD)
SLOT_SETTER(CacheSize, CacheSize, DWORD)
SLOT_SETTER(CachePage, CachePage, DWORD)
SLOT_SETTER(ClearBuffers, ClearBuffers, WORD)
SLOT_CLEAR(HardwareCache, HardwareCache)
SLOT_SETTER(SkipRateWhite, SkipRateWhite, WORD)
SLOT_SETTER(SkipRateBlack, SkipRateBlack, WORD)
SLOT_SETTER(DoubleFeed, DoubleFeed, WORD)
SLOT_SETTER(DropOutColor, DropOutColor, WORD)
SLOT_SETTER(SettingTemplateNumber, SettingTemplateNumber, WORD)
SLOT_SETTER(BorderDetection, BorderDetection, WORD)
SLOT_SETTER(HardwareCache, HardwareCache, WORD)
SLOT_SETTER(BorderDetectionAcc, BorderDetectionAcc, WORD)
SLOT_SETTER(DummyDetectionAcc, DummyDetectionAcc, WORD)
SLOT_SETTER(CheckOverSkew, CheckOverSkew, WORD)
SLOT_SETTER(BackSide, BackSide, WORD)
SLOT_CLEAR(SpeedPriorityRes, SpeedPriorityRes)
SLOT_SETTER(EnablePrePick, EnablePrePick, WORD)
SLOT_SETTER(DefaultOverScan, DefaultOverScan, WORD)
SLOT_SETTER(PunchHoleRmove, PunchHoleRmove, WORD)
SLOT_CLEAR(ExecMondrel, ExecMondrel)
void SetMultiImageSlotsColorAutoDetect(WORD value) {
    StoreInSlots<&ImageSlotParam::ColorAutoDetect>(static_cast<DWORD>(value));  // widened, not sign-extended
}
SLOT_CLEAR(ExecMondrelS, ExecMondrelS)
SLOT_SETTER(DivideMode, DivideMode, WORD)
SLOT_SETTER(PaperProtection, PaperProtection, WORD)
SLOT_SETTER(ReadInColor, ReadInColor, WORD)
SLOT_SETTER(OverUnderCrop, OverUnderCrop, WORD)
SLOT_SETTER(OverUnderCropSize, OverUnderCropSize, WORD)
SLOT_SETTER(CombineMode, CombineMode, WORD)
SLOT_SETTER(FeedAlert, FeedAlert, WORD)
SLOT_SETTER(StapleDetection, StapleDetection, WORD)
SLOT_SETTER(MultistreamKind, MultistreamKind, WORD)
SLOT_SETTER(PreScan, PreScan, WORD)
SLOT_SETTER(SynchronousEjection, SynchronousEjection, WORD)
SLOT_SETTER(VerticalLineDetect, VerticalLineDetect, WORD)
SLOT_CLEAR(ColorDetectLengthEnable, ColorDetectLengthEnable)
SLOT_SETTER(MultifeedLengthEnable, MultifeedLengthEnable, WORD)
SLOT_SETTER(MultifeedLength, MultifeedLength, DWORD)

void SetMultiImageExtGammaPattern() { StoreInSlotExtensions<&ImageSlotParamEx::GammaPattern>(WORD{5}); }
EXT_CLEAR(FilterOn, FilterOn)
EXT_SETTER(ContrastRed, ContrastRed, WORD)
EXT_SETTER(ContrastGreen, ContrastGreen, WORD)
EXT_SETTER(ContrastBlue, ContrastBlue, WORD)
EXT_SETTER(BrightnessRed, BrightnessRed, WORD)
EXT_SETTER(BrightnessGreen, BrightnessGreen, WORD)
EXT_SETTER(BrightnessBlue, BrightnessBlue, WORD)
void SetMultiImageExtScannerPanel() { StoreInSlotExtensions<&ImageSlotParamEx::ScannerPanel>(WORD{1}); }
EXT_SETTER(ADFPaperCheck, ADFPaperCheck, WORD)
EXT_CLEAR(RGBCommon, RGBCommon)
EXT_SETTER(SaveColorEmphasis, SaveColorEmphasis, WORD)
EXT_SETTER(CompressAtXfer, CompressAtXfer, WORD)
EXT_SETTER(JpegQuality, JpegQuality, WORD)
EXT_CLEAR(PageEdge, PageEdge)
EXT_SETTER(BlankSkipEnable, BlankSkipEnable, WORD)
EXT_SETTER(SkipRateColors, SkipRateColors, WORD)
EXT_CLEAR(DigitalEndorser, DigitalEndorser)
EXT_SETTER(DEndoCount, DEndoCount, DWORD)
EXT_SETTER(DownloadQTable, DownloadQTable, WORD)
EXT_SETTER(JpegCompressionControl, JpegCompressionControl, WORD)
EXT_SETTER(PanelDisable, PanelDisable, DWORD)

#undef SLOT_SETTER
#undef SLOT_CLEAR
#undef EXT_SETTER
#undef EXT_CLEAR
