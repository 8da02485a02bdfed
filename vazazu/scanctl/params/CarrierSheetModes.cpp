// Entering and leaving the carrier-sheet modes: each Apply operation
// rewrites the fields its mode fixes in the working pair, the two side
// stores and carrier-sheet sets A and B, and through the one-field setters
// in the multi-image slots where the mode says so.
#include "vazazu/scanctl/core/VendorDats.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/PendingParts.h"

#include "vazazu/scanctl/params/ColorProfiles.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include <cstring>
#include <iterator>

namespace {

// One row of the scan-type table: the combo's item codes 0-10.
struct ScanTypeRow {
    // Read only for mode 0 targets, where it decides whether SetSameDuplex is cleared.
    bool duplex;
    int mode;
};
// The position is the code: 7 enters mode 1, 8 mode 2, 9 and 10 mode 3, and all the others stand
// for mode 0.
constexpr ScanTypeRow kCarrierSheetModesScanTypes[] = {
    {false, 0}, {true, 0}, {false, 0}, {false, 0}, {true, 0}, {false, 0},
    {false, 0}, {true, 1}, {true, 2},  {false, 3}, {true, 3},
};
// A code past the table counts as simplex without a carrier sheet.
ScanTypeRow LookUpScanType(WORD code) {
    return code < std::size(kCarrierSheetModesScanTypes) ? kCarrierSheetModesScanTypes[code] : ScanTypeRow{false, 0};
}

// On models with this flag, modes 1 and 3 leave tone, filter, rotation and read-ahead values as
// the user set them, and use border detection 3 instead of 1.
bool FlagA() { return (model::ModelFlags334() & 0x100000) != 0; }
// Both the model flag and the multi-image flag must be set. Modes 2 and 3 also use this to decide
// whether paper size and CombineMode reach the multi-image slots.
bool FlagM() { return (model::ModelFlags326() & 0x2000000) != 0 && (model::MultiImageFlags() & 1) != 0; }
bool HasPaperProtection() { return (model::ModelFlags330() & 0x8000) != 0; }
bool HasDivideMode() { return (model::ModelFlags334() & 0x1000) != 0; }
bool HasSetSameDuplex() { return (model::Row().MultiImageOption & 1) != 0; }  // byte 366

// The pre-pick value the modes write.
WORD PrePickValue() {
    // The result is 2 only when all three tests agree; any one of them failing gives 0.
    if ((model::ModelFlags256() & 1) == 0) return 0;
    if ((model::ModelFlags208() & 0x200) != 0) return 0;
    return model::Row().ButtonStatusKind == 3 ? 2 : 0;  // byte 146
}

// The default tone record (byte 270) and the gamma default record (byte 282).
const WORD* DefaultToneRecord() { return static_cast<const WORD*>(model::Row().DefaultTables[1]); }
// Like the tone record, this pointer can be null for a model, so callers test it before reading a
// word.
const WORD* GammaDefaultRecord() { return static_cast<const WORD*>(model::Row().DefaultTables[4]); }

// The records one Apply operation writes: the working pair as passed, the
// two side stores and carrier-sheet sets A and B.
struct FiveRecords {
    // Index 0 must be the working record in both arrays, since Copied and CopiedEx read their
    // source there.
    ImageSlotParam* p[5];
    ImageSlotParamEx* x[5];

    // The records are packed: fields reached through a member pointer are
    // copied as bytes, never loaded or stored as typed values.
    template <typename T>
    static void Put(void* field, T v) {
        // The value is already converted to the field's own type by the callers, so the size
        // copied is exactly the field's size.
        std::memcpy(field, &v, sizeof v);
    }
    template <typename T>
    static T Get(const void* field) {
        T v;
        std::memcpy(&v, field, sizeof v);
        return v;
    }
    template <typename T, typename V>
    void All(T ImageSlotParam::*f, V v) {
        // T(v) converts to the field's type first, so a WORD constant can be given for a field of
        // another width.
        for (ImageSlotParam* r : p) Put(static_cast<void*>(&(r->*f)), T(v));
    }
    template <typename T, typename V>
    void AllEx(T ImageSlotParamEx::*f, V v) {
        for (ImageSlotParamEx* r : x) Put(static_cast<void*>(&(r->*f)), T(v));
    }
    // The working value written into the other four.
    template <typename T>
    void Copied(T ImageSlotParam::*f) {
        // The source is read in full before the loop starts, so rewriting the working record first
        // does no harm.
        All(f, Get<T>(static_cast<const void*>(&(p[0]->*f))));
    }
    template <typename T>
    void CopiedEx(T ImageSlotParamEx::*f) {
        AllEx(f, Get<T>(static_cast<const void*>(&(x[0]->*f))));
    }
};

FiveRecords Records(ImageSlotParam& working, ImageSlotParamEx& workingEx, ImageSlotParamEx& frontEx,
                    ImageSlotParamEx& backEx) {
    // The plain records of the two sides come from the global stores, while their extended records
    // are the ones the caller passes. A caller that passes other extended records therefore leaves
    // those of the global stores untouched here.
    return {{&working, &FrontSideStore.param, &BackSideStore.param, &CarrierSheetSetA.param, &CarrierSheetSetB.param},
            {&workingEx, &frontEx, &backEx, &CarrierSheetSetA.ex, &CarrierSheetSetB.ex}};
}

WORD W(int v) { return static_cast<WORD>(v); }

// These fields describe the image type the user chose. The modes do not fix them, but all five
// records must agree on them, so the working values are spread out.
void CopyImageModeFields(FiveRecords& r) {
    r.Copied(&ImageSlotParam::ImageComposition);
    r.Copied(&ImageSlotParam::HalfTone);
    r.Copied(&ImageSlotParam::BackgroundColor);
    r.Copied(&ImageSlotParam::BackGroundCompensate);
    r.Copied(&ImageSlotParam::BackGroundAuto);
    r.Copied(&ImageSlotParam::AutoBin);
    r.Copied(&ImageSlotParam::ExecMondrelS);
    r.CopiedEx(&ImageSlotParamEx::AutoSeparation);
    r.CopiedEx(&ImageSlotParamEx::SEE);
    r.CopiedEx(&ImageSlotParamEx::AutoMode);
    r.CopiedEx(&ImageSlotParamEx::DitherIndex);
}

// The image-quality fields that the modes switch off (modes 1 and 3 only on
// models without flag A).
void ClearImageQualityFields(FiveRecords& r, bool multiImage) {
    // Most fields here go to zero, but DensityCurveDTP and GammaCurveDTP get 6 and 2 at the end,
    // so a plain wipe of the record would not do the same.
    for (auto f : {&ImageSlotParamEx::EdgeExtract, &ImageSlotParamEx::OutlineSmooth, &ImageSlotParamEx::OutlineEmphasis,
                   &ImageSlotParamEx::Emphasis, &ImageSlotParamEx::SaveColorEmphasis})
        r.AllEx(f, W(0));
    r.All(&ImageSlotParam::ReverseImageForm, W(0));
    for (auto f : {&ImageSlotParamEx::FilterOn, &ImageSlotParamEx::FilterSize2x2, &ImageSlotParamEx::FilterSize3x3,
                   &ImageSlotParamEx::FilterSize4x4, &ImageSlotParamEx::FilterSize5x5, &ImageSlotParamEx::Filtering,
                   &ImageSlotParamEx::ScanMode, &ImageSlotParamEx::DensityCurveOCR, &ImageSlotParamEx::GammaCurveOCR,
                   &ImageSlotParamEx::ThresholdLevel, &ImageSlotParamEx::ColorMatching})
        r.AllEx(f, W(0));
    r.AllEx(&ImageSlotParamEx::PageEdge, W(0));
    r.AllEx(&ImageSlotParamEx::DigitalEndorser, W(0));
    // Only mode 1 passes true. Of the fields cleared here, just PageEdge and DigitalEndorser are
    // passed on to the multi-image slots.
    if (multiImage) {
        ClearMultiImageExtPageEdge();
        ClearMultiImageExtDigitalEndorser();
    }
    r.AllEx(&ImageSlotParamEx::DensityCurveDTP, W(6));
    r.AllEx(&ImageSlotParamEx::GammaCurveDTP, W(2));
}

void WriteProfileTone(ImageSlotParamEx& ex, const ColorProfileSide& side) {
    // The pointer arrays map the profile's channel index to the named fields: 0 red, 1 green, 2
    // blue.
    WORD* shadow[3] = {&ex.ShadowRed, &ex.ShadowGreen, &ex.ShadowBlue};
    WORD* highlight[3] = {&ex.HighlightRed, &ex.HighlightGreen, &ex.HighlightBlue};
    WORD* gamma[3] = {&ex.GammaRed, &ex.GammaGreen, &ex.GammaBlue};
    for (int c = 0; c < 3; ++c) {
        *shadow[c] = side.Shadow[c];
        *highlight[c] = side.Highlight[c];
        *gamma[c] = side.Gamma[c];
    }
}

// The shadow, highlight and gamma values of a profile: the front store takes
// the front section, the back store the back section, the working pair the
// side it shows.
void ApplyProfileTone(const ColorProfile& profile, ImageSlotParamEx& workingEx, ImageSlotParamEx& frontEx,
                      ImageSlotParamEx& backEx) {
    // Only these three records get the profile's tone; carrier-sheet sets A and B keep the shadow,
    // highlight and gamma they had.
    WriteProfileTone(frontEx, profile.Front);
    WriteProfileTone(backEx, profile.Back);
    // EditedSlotIndex 1 means the working pair shows the back side; any other value takes the
    // front section.
    WriteProfileTone(workingEx, ModuleSettings().EditedSlotIndex == 1 ? profile.Back : profile.Front);
}

double ToneRecordGamma() {
    const WORD* tone = DefaultToneRecord();
    // The record holds gamma in tenths, so 18 gives 1.8. A missing record or a zero entry falls
    // back to 2.2.
    if (tone != nullptr && tone[6] != 0) return tone[6] / 10.0;
    return 2.2;
}

// G1: the colour-profile default gamma of the working pair when it applies.
double GammaG1(const ImageSlotParam& working, const ImageSlotParamEx& workingEx) {
    // DefaultGamma is in tenths as well: 22 becomes 2.2. The tone record is used only when the
    // profile does not apply.
    if (IsColorProfileUsable(working, workingEx)) return workingEx.DefaultGamma / 10.0;
    return ToneRecordGamma();
}

// The profile's CompressAtXfer unless it says to leave the slots alone.
void ApplyProfileCompression(FiveRecords& r, const ColorProfile& profile, bool multiImage) {
    // -1 means the profile has no opinion, so neither the five records nor the slots are changed.
    if (profile.CompressAtXfer == -1) return;
    r.AllEx(&ImageSlotParamEx::CompressAtXfer, W(profile.CompressAtXfer));
    if (multiImage) SetMultiImageExtCompressAtXfer(W(profile.CompressAtXfer));
}

// After the record fields: the endorser switch is cleared in every copy and
// in the two endorser records of the custom DATs (their Enable word).
void ClearEndorsing() {
    EndorserSettingRecord* e = EndorserSettings();
    // Every copy has to be cleared, because a copy left on would disagree with the two custom DAT
    // records switched off below.
    for (int i = 0; i < kEndorserSettingCopies; ++i) e[i].EnableEndorse = 0;
    // Only the two bytes of the Enable word are cleared; the rest of the endorser record, such as
    // its other settings, survives.
    std::memset(EndorserRecord + endorser::kEnable, 0, sizeof(WORD));
    std::memset(Endorser32Record + endorser32::kEnable, 0, sizeof(WORD));
}

// Modes 1 and 3: the overscan requests that the scan window reads are off.
void ClearOverscanWords() {
    CapabilityModuleValues& caps = CapabilityValues();
    caps.GlobalOverscan = 0;
    caps.Overscan = 0;
}

// Modes 1 and 3: the dialog's change-detection copies follow the stores.
void UpdateDialogCopies(const ImageSlotParam& working) {
    // Only the nine tone words are taken over, so the other fields of the saved copies still
    // reflect their earlier state.
    auto copyTone = [](ImageSlotParamEx& to, const ImageSlotParamEx& from) {
        to.ShadowRed = from.ShadowRed, to.ShadowGreen = from.ShadowGreen, to.ShadowBlue = from.ShadowBlue;
        to.HighlightRed = from.HighlightRed, to.HighlightGreen = from.HighlightGreen;
        to.HighlightBlue = from.HighlightBlue;
        to.GammaRed = from.GammaRed, to.GammaGreen = from.GammaGreen, to.GammaBlue = from.GammaBlue;
    };
    // The tone is read from the global stores, so this must run after the profile tone has been
    // written to them.
    copyTone(SavedFrontSide.ex, FrontSideStore.ex);
    copyTone(SavedBackSide.ex, BackSideStore.ex);
    // With template number 0 only the tone is taken over; the paper, region, duplex, border and
    // mode fields stay as saved.
    if (working.SettingTemplateNumber == 0) return;
    // The back copy decides for both sides: if its CombineMode is already non-zero, neither copy's
    // mode is replaced.
    const bool takeMode = SavedBackSide.param.CombineMode == 0;
    for (ImageSlotParam* copy : {&SavedFrontSide.param, &SavedBackSide.param}) {
        copy->PaperSize = working.PaperSize;
        copy->RegionWidth = working.RegionWidth;
        copy->RegionLength = working.RegionLength;
        copy->DoubleSide = working.DoubleSide;
        copy->BorderDetection = working.BorderDetection;
        if (takeMode) copy->CombineMode = working.CombineMode;
    }
}

// Mode 1's paper code for a working paper code (0 when it stays).
WORD Mode1PaperCode(WORD current) {
    // Codes 34 to 37 are carrier-sheet papers already and are kept by returning 0. Standard codes
    // map to their counterpart, for example 13 or 43 to 35, and a code without one becomes 34.
    switch (current) {
    case 34: case 35: case 36: case 37: return 0;
    case 3: case 39: return 34;
    case 13: case 43: return 35;
    case 19: case 45: return 36;
    case 54: return 37;
    default: return 34;
    }
}

// The effective model row whose maximum area mode 2 uses.
WORD MaximumAreaRow() {
    // Some models borrow another row's area: 19 and 27 use row 15, 22 uses row 16, and the rest
    // use their own.
    const WORD row = GetEffectiveModelId();
    if (row == 19 || row == 27) return 15;
    if (row == 22) return 16;
    return row;
}

}  // namespace

// Nearly every fixed field is written twice: into the five records, and through its setter into
// the multi-image slots. A field added here usually needs both halves, or the slots keep the value
// from before the mode.
void ApplyCarrierSheetMode1(ImageSlotParam& working, ImageSlotParamEx& workingEx, ImageSlotParamEx& frontEx,
                            ImageSlotParamEx& backEx) {
    FiveRecords r = Records(working, workingEx, frontEx, backEx);
    const bool a = FlagA();
    // Done first, so that the values fixed below win over anything copied from the working record.
    CopyImageModeFields(r);
    r.All(&ImageSlotParam::PaperSupply, W(0)), SetMultiImageSlotsPaperSupply(0);
    r.All(&ImageSlotParam::DoubleSide, W(0)), SetMultiImageSlotsDoubleSide(0);
    r.All(&ImageSlotParam::LongPage, W(0)), SetMultiImageSlotsLongPage(0);
    if (HasSetSameDuplex()) {
        // Models with bit 0x80000 get 0 here, the others 1.
        const WORD same = (model::ModelFlags334() & 0x80000) != 0 ? 0 : 1;
        r.All(&ImageSlotParam::SetSameDuplex, same), SetMultiImageSlotsSetSameDuplex(same);
    }
    // Flag A models keep multistream and automatic colour detection in this mode; without
    // multi-image support there is nothing to switch off.
    if (FlagM() && !a) {
        r.All(&ImageSlotParam::Multistream, W(0)), SetMultiImageSlotsMultistream(0);
        r.All(&ImageSlotParam::ColorAutoDetect, DWORD{0}), SetMultiImageSlotsColorAutoDetect(0);
        r.All(&ImageSlotParam::ColorDetectLengthEnable, W(0)), ClearMultiImageSlotsColorDetectLengthEnable();
    }
    // The code is worked out from the working record before the write below changes it. Working
    // paper 19 gives 36; working paper 36 gives 0 and nothing is written.
    if (const WORD paper = Mode1PaperCode(working.PaperSize); paper != 0) {
        r.All(&ImageSlotParam::PaperSize, paper), SetMultiImageSlotsPaperSize(paper);
    }
    if (!a) {
        r.All(&ImageSlotParam::DropOutColor, W(6)), SetMultiImageSlotsDropOutColor(6);
        r.All(&ImageSlotParam::HardwareCache, W(0)), ClearMultiImageSlotsHardwareCache();
        // Blank-page skipping needs a non-zero read-ahead in this mode: 2 while it is enabled,
        // otherwise 0.
        const WORD readAhead = workingEx.BlankSkipEnable != 0 ? 2 : 0;
        r.All(&ImageSlotParam::ReadAhead, readAhead), SetMultiImageSlotsReadAhead(readAhead);
        r.All(&ImageSlotParam::EnablePrePick, PrePickValue()), SetMultiImageSlotsEnablePrePick(PrePickValue());
    }
    // Only the value 1 is turned off; other double-feed settings are kept. The test reads the
    // working record, which the write then changes, so it has to come first.
    if (working.DoubleFeed == 1) r.All(&ImageSlotParam::DoubleFeed, W(0)), SetMultiImageSlotsDoubleFeed(0);
    r.All(&ImageSlotParam::JobSeparation, W(0)), SetMultiImageSlotsJobSeparation(0);
    if (!a) {
        r.All(&ImageSlotParam::Rotation, W(0)), SetMultiImageSlotsRotation(0);
        r.All(&ImageSlotParam::RotationAngle, 0.0), SetMultiImageSlotsRotationAngle(0.0);
        r.All(&ImageSlotParam::Binding, W(2)), SetMultiImageSlotsBinding(2);
    }
    // This value is the one place where flag A changes a result instead of skipping a step.
    const WORD border = a ? 3 : 1;
    r.All(&ImageSlotParam::BorderDetection, border), SetMultiImageSlotsBorderDetection(border);
    r.All(&ImageSlotParam::DefaultOverScan, W(0)), SetMultiImageSlotsDefaultOverScan(0);
    if (!a && HasPaperProtection()) r.All(&ImageSlotParam::PaperProtection, W(0)), SetMultiImageSlotsPaperProtection(0);
    if (!a && HasDivideMode()) r.All(&ImageSlotParam::DivideMode, W(0)), SetMultiImageSlotsDivideMode(0);
    r.All(&ImageSlotParam::PunchHoleRmove, W(0)), SetMultiImageSlotsPunchHoleRmove(0);
    r.All(&ImageSlotParam::SpeedPriorityRes, W(0)), ClearMultiImageSlotsSpeedPriorityRes();
    // Together with PaperSupply 0 above, this is what the mode-1 query looks for in a record.
    r.All(&ImageSlotParam::CombineMode, W(1)), SetMultiImageSlotsCombineMode(1);
    r.All(&ImageSlotParam::BackSide, W(0)), SetMultiImageSlotsBackSide(0);
    if (!a) ClearImageQualityFields(r, true);
    r.AllEx(&ImageSlotParamEx::Mirror, W(0));
    if (!a) {
        ApplyProfileTone(CarrierSheetProfile, workingEx, frontEx, backEx);
        // Unlike the tone words, the gamma correction goes to all five records, including sets A
        // and B.
        r.AllEx(&ImageSlotParamEx::GammaCorrection, GammaG1(working, workingEx));
    }
    // Written on flag A models too, although the other gamma values are left alone there.
    r.AllEx(&ImageSlotParamEx::GammaPattern, W(5)), SetMultiImageExtGammaPattern();
    if (!a) ApplyProfileCompression(r, CarrierSheetProfile, true);
    ClearEndorsing();
    ClearOverscanWords();
    // Kept last because it copies the paper code, border detection, mode and tone that the steps
    // above have just settled.
    UpdateDialogCopies(working);
}

// Works straight on the global records and never looks at flag A, so tone and filter fields are
// rewritten on every model. Overscan requests and the dialog's saved copies are not touched,
// unlike in modes 1 and 3.
void ApplyCarrierSheetMode2() {
    FiveRecords r = Records(WorkingParam, WorkingParamEx, FrontSideStore.ex, BackSideStore.ex);
    const bool m = FlagM();
    ImageSlotParam& working = WorkingParam;
    ImageSlotParamEx& workingEx = WorkingParamEx;
    CopyImageModeFields(r);
    r.All(&ImageSlotParam::PaperSupply, W(0));
    r.All(&ImageSlotParam::DoubleSide, W(0));
    r.All(&ImageSlotParam::LongPage, W(0));
    if (HasSetSameDuplex()) r.All(&ImageSlotParam::SetSameDuplex, W(1));
    if (m) {
        r.All(&ImageSlotParam::Multistream, W(0));
        r.All(&ImageSlotParam::ColorAutoDetect, DWORD{0});
        r.All(&ImageSlotParam::ColorDetectLengthEnable, W(0));
    }
    // Paper code 0 is the custom entry, whose size is filled in below from the model's largest
    // area.
    r.All(&ImageSlotParam::PaperSize, W(0));
    if (m) SetMultiImageSlotsPaperSize(0);
    r.All(&ImageSlotParam::RegionLeft, DWORD{0});
    r.All(&ImageSlotParam::RegionTop, DWORD{0});
    // The largest area of the model, from the scan-window code's table.
    const MaxSizeRow& area = MaxSizeOfType(MaximumAreaRow());
    // The table values are scaled by ten, so an entry of 300 becomes 3000 in the region and custom
    // fields.
    const DWORD maxWidth = area.width * 10, maxLength = area.length * 10;
    for (auto f : {&ImageSlotParam::RegionWidth, &ImageSlotParam::CustomWidth}) r.All(f, maxWidth);
    for (auto f : {&ImageSlotParam::RegionLength, &ImageSlotParam::CustomLength}) r.All(f, maxLength);
    // The custom paper entry takes the same size and becomes current.
    if (PaperSizeEntry* custom = FindPaperSizeEntry(0)) {
        // The entry is resized before it is copied, so the current paper gets the new size. If the
        // table has no entry 0, the current paper stays as it was.
        custom->Width = maxWidth;
        custom->Length = maxLength;
        CurrentPaperEntry = *custom;
    }
    r.All(&ImageSlotParam::DropOutColor, W(6));
    r.All(&ImageSlotParam::HardwareCache, W(0));
    r.All(&ImageSlotParam::EnablePrePick, PrePickValue());
    r.All(&ImageSlotParam::JobSeparation, W(0));
    r.All(&ImageSlotParam::Binding, W(2));
    // Fixed at 3 on every model, where modes 1 and 3 choose between 3 and 1. The two accuracy
    // fields below are set only by this mode.
    r.All(&ImageSlotParam::BorderDetection, W(3));
    r.All(&ImageSlotParam::BorderDetectionAcc, W(5));
    r.All(&ImageSlotParam::DummyDetectionAcc, W(5));
    r.All(&ImageSlotParam::DefaultOverScan, W(0));
    if (HasPaperProtection()) r.All(&ImageSlotParam::PaperProtection, W(0));
    if (HasDivideMode()) r.All(&ImageSlotParam::DivideMode, W(0));
    r.All(&ImageSlotParam::PunchHoleRmove, W(0));
    r.All(&ImageSlotParam::SpeedPriorityRes, W(0));
    r.All(&ImageSlotParam::CombineMode, W(2));
    // Without multi-image support the slots keep their old mode, as they keep their old paper size
    // above.
    if (m) SetMultiImageSlotsCombineMode(2);
    r.All(&ImageSlotParam::BackSide, W(0));
    ClearImageQualityFields(r, false);
    r.AllEx(&ImageSlotParamEx::Mirror, W(0));
    ApplyProfileTone(FrontBackProfile, workingEx, FrontSideStore.ex, BackSideStore.ex);
    // G2: the colour-profile rule applies only on models with colour profiles.
    const double g2 = IsColorProfileUsable(working, workingEx) ? workingEx.DefaultGamma / 10.0 : ToneRecordGamma();
    // Sets A and B are left out here, whereas modes 1 and 3 write the gamma correction to all five
    // records.
    for (ImageSlotParamEx* ex : {&workingEx, &FrontSideStore.ex, &BackSideStore.ex}) ex->GammaCorrection = g2;
    r.AllEx(&ImageSlotParamEx::GammaPattern, W(5)), SetMultiImageExtGammaPattern();
    // The compression value reaches the five records only, since false keeps it out of the
    // multi-image slots.
    ApplyProfileCompression(r, FrontBackProfile, false);
    ClearEndorsing();
}

// Differs from mode 1 in two ways: fields the user may still choose are copied from the working
// record instead of fixed, and the multi-image slots get little more than the paper size,
// CombineMode and gamma pattern.
void ApplyCarrierSheetMode3(ImageSlotParam& working, ImageSlotParamEx& workingEx, ImageSlotParamEx& frontEx,
                            ImageSlotParamEx& backEx) {
    FiveRecords r = Records(working, workingEx, frontEx, backEx);
    const bool a = FlagA();
    const bool m = FlagM();
    CopyImageModeFields(r);
    r.All(&ImageSlotParam::PaperSupply, W(0));
    // Scan types 9 and 10 both lead here, one simplex and one duplex, so this field must already
    // be right in the working record before the call.
    r.Copied(&ImageSlotParam::DoubleSide);
    r.All(&ImageSlotParam::LongPage, W(0));
    r.All(&ImageSlotParam::SetSameDuplex, W(0));
    // When the fields are not switched off, the else branch still spreads the working values, so
    // the five records agree either way.
    if (m && !a) {
        r.All(&ImageSlotParam::Multistream, W(0));
        r.All(&ImageSlotParam::ColorAutoDetect, DWORD{0});
        r.All(&ImageSlotParam::ColorDetectLengthEnable, W(0));
    } else {
        r.Copied(&ImageSlotParam::Multistream);
        r.Copied(&ImageSlotParam::ColorAutoDetect);
        r.Copied(&ImageSlotParam::ColorDetectLengthEnable);
    }
    // No carrier-sheet code is substituted as in mode 1; the chosen paper stays and is passed on.
    r.Copied(&ImageSlotParam::PaperSize);
    if (m) SetMultiImageSlotsPaperSize(working.PaperSize);
    // The value is set in the working record first, because Copied then spreads whatever it finds
    // there. Binding is handled the same way further down.
    if (!a) working.DropOutColor = 6;
    r.Copied(&ImageSlotParam::DropOutColor);
    if (!a) {
        r.All(&ImageSlotParam::HardwareCache, W(0));
        r.All(&ImageSlotParam::ReadAhead, W(workingEx.BlankSkipEnable != 0 ? 2 : 0));
        r.All(&ImageSlotParam::EnablePrePick, PrePickValue());
    } else {
        r.Copied(&ImageSlotParam::HardwareCache);
        r.Copied(&ImageSlotParam::ReadAhead);
        r.Copied(&ImageSlotParam::EnablePrePick);
    }
    // As in mode 1, only the value 1 is switched off, but here the multi-image slots are not told.
    if (working.DoubleFeed == 1) r.All(&ImageSlotParam::DoubleFeed, W(0));
    r.All(&ImageSlotParam::JobSeparation, W(0));
    if (!a) {
        r.All(&ImageSlotParam::Rotation, W(0));
        r.All(&ImageSlotParam::RotationAngle, 0.0);
        working.Binding = 2;
    } else {
        r.Copied(&ImageSlotParam::Rotation);
        r.Copied(&ImageSlotParam::RotationAngle);
    }
    r.Copied(&ImageSlotParam::Binding);
    r.All(&ImageSlotParam::BorderDetection, W(a ? 3 : 1));
    // This is the only mode that writes 4 here; modes 1 and 2 write 0.
    r.All(&ImageSlotParam::DefaultOverScan, W(4));
    if (!a) {
        if (HasPaperProtection()) r.All(&ImageSlotParam::PaperProtection, W(0));
        if (HasDivideMode()) r.All(&ImageSlotParam::DivideMode, W(0));
    } else {
        r.Copied(&ImageSlotParam::PaperProtection);
        r.Copied(&ImageSlotParam::DivideMode);
    }
    r.All(&ImageSlotParam::PunchHoleRmove, W(0));
    r.All(&ImageSlotParam::SpeedPriorityRes, W(0));
    r.All(&ImageSlotParam::CombineMode, W(3));
    if (m) SetMultiImageSlotsCombineMode(3);
    r.All(&ImageSlotParam::BackSide, W(0));
    if (!a) ClearImageQualityFields(r, false);
    r.AllEx(&ImageSlotParamEx::Mirror, W(0));
    if (!a) {
        // The same profile as mode 1 is used; mode 2 reads the front-back profile instead.
        ApplyProfileTone(CarrierSheetProfile, workingEx, frontEx, backEx);
        r.AllEx(&ImageSlotParamEx::GammaCorrection, GammaG1(working, workingEx));
    }
    r.AllEx(&ImageSlotParamEx::GammaPattern, W(5)), SetMultiImageExtGammaPattern();
    if (!a) ApplyProfileCompression(r, CarrierSheetProfile, false);
    ClearEndorsing();
    ClearOverscanWords();
    // Runs after the tone, paper and mode fields are final, since it copies them into the saved
    // records.
    UpdateDialogCopies(working);
}

void RestoreDefaultToneValues(ImageSlotParam& working) {
    FiveRecords r = Records(working, WorkingParamEx, FrontSideStore.ex, BackSideStore.ex);
    // Undoes the border detection value 1 that mode 1 set on models without flag A. It reaches all
    // five records, while the tone values below reach only three.
    if (!FlagA()) r.All(&ImageSlotParam::BorderDetection, W(0));
    DWORD shadow, highlight, gamma;
    // The profile's own defaults win. Otherwise the model's records are used, and if those are
    // missing the values are shadow 0, highlight 255 and gamma 16.
    if (IsColorProfileUsable(working, WorkingParamEx)) {
        shadow = WorkingParamEx.DefaultShadow;
        highlight = WorkingParamEx.DefaultHighlight;
        gamma = WorkingParamEx.DefaultGamma;
    } else {
        const WORD* tone = DefaultToneRecord();
        const WORD* gammaRecord = GammaDefaultRecord();
        shadow = tone != nullptr ? tone[7] : 0;
        // A stored highlight of 0 counts as not set and becomes 255.
        highlight = tone != nullptr && tone[8] != 0 ? tone[8] : 255;
        gamma = tone != nullptr && tone[6] != 0 && gammaRecord != nullptr ? gammaRecord[6] : 16;
    }
    for (ImageSlotParamEx* ex : {&WorkingParamEx, &FrontSideStore.ex, &BackSideStore.ex}) {
        // One value serves all three channels, so per-channel differences left over from the
        // mode's profile disappear.
        ex->ShadowRed = ex->ShadowGreen = ex->ShadowBlue = W(shadow);
        ex->HighlightRed = ex->HighlightGreen = ex->HighlightBlue = W(highlight);
        ex->GammaRed = ex->GammaGreen = ex->GammaBlue = W(gamma);
    }
}

// Only the target's mode picks the branch. The previous code matters just when mode 0 is entered,
// so that going from code 7 to code 1 also puts the default tones back.
int SetCarrierSheetModeFromCodes(WORD newCode, WORD previousCode) {
    const ScanTypeRow next = LookUpScanType(newCode);
    const ScanTypeRow previous = LookUpScanType(previousCode);
    FiveRecords r = Records(WorkingParam, WorkingParamEx, FrontSideStore.ex, BackSideStore.ex);
    switch (next.mode) {
    case 0:
        // Runs before CombineMode is cleared. Leaving mode 2 or 3 for mode 0 does not reset the
        // tones.
        if (previous.mode == 1) RestoreDefaultToneValues(WorkingParam);
        r.All(&ImageSlotParam::CombineMode, W(0)), SetMultiImageSlotsCombineMode(0);
        CarrierSheetView = 0xFFFF;
        // Applies to codes 0, 2, 3, 5 and 6 and to codes past the table; the duplex codes 1 and 4
        // keep the current SetSameDuplex.
        if (!next.duplex) r.All(&ImageSlotParam::SetSameDuplex, W(0)), SetMultiImageSlotsSetSameDuplex(0);
        break;
    case 1:
        ApplyCarrierSheetMode1(WorkingParam, WorkingParamEx, FrontSideStore.ex, BackSideStore.ex);
        // The view is set after the records are rewritten. Only flag A models show the
        // carrier-sheet view in mode 1, while mode 3 shows it on every model.
        CarrierSheetView = FlagA() ? 7 : 0xFFFF;
        break;
    case 2:
        ApplyCarrierSheetMode2();
        CarrierSheetView = 0xFFFF;
        break;
    // Mode 3 is the only table value left for this branch.
    default:
        ApplyCarrierSheetMode3(WorkingParam, WorkingParamEx, FrontSideStore.ex, BackSideStore.ex);
        CarrierSheetView = 7;
        break;
    }
    return next.mode;
}
