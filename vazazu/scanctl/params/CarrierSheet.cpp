// Carrier-sheet mode queries, the exchange of the two settings copies, the
// paper-code normalisation and the geometry of the joined image.
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/PaperSizes.h"

#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/module/Module.h"

#include <cmath>
#include <cstring>

// Decides which carrier-sheet mode is in force, keeps the two settings copies in step with the
// working slot, and works out paper sizes for the joined image. The mode queries combine model
// flags with a slot's CombineMode and PaperSupply. A slot carries two sets of tone values, the
// active fields and a parallel standard set (the _ncs and _npc fields), and ExchangeSlotBackup and
// CopySlotWithExtras move values between them through ToneFields. The geometry functions work in
// millimetres, and ComputeLineBytes turns those into pixels and lines.
WORD CarrierSheetView = 0xFFFF;

namespace {
bool HasDuplexAdf() { return (model::SourceFlags() & 0xE) != 0 && model::DuplexUnit() != 0; }
}  // namespace

bool IsCarrierSheetMode1(const ImageSlotParam& r) {
    return (model::ModelFlags334() & 0x8000) != 0 && r.CombineMode == 1 && HasDuplexAdf() && r.PaperSupply == 0;
}

// Unlike mode 1, this looks only at the working slot, so it cannot answer for another record.
bool IsCarrierSheetMode2() {
    return (model::ModelFlags334() & 0x10000) != 0 && WorkingParam.CombineMode == 2 && HasDuplexAdf() &&
           WorkingParam.PaperSupply == 0;
}

// Returns 0 when the mode is off, 1 for single-sided and 2 for double-sided. Unlike modes 1 and 2
// it does not require HasDuplexAdf.
int GetCarrierSheetMode3StateOf(const ImageSlotParam& r) {
    if ((model::ModelFlags334() & 0x100000) == 0 || r.CombineMode != 3 || r.PaperSupply != 0) return 0;
    return r.DoubleSide != 0 ? 2 : 1;
}

int GetCarrierSheetMode3State() { return GetCarrierSheetMode3StateOf(WorkingParam); }

bool IsCarrierSheetMode1Or3() { return IsCarrierSheetMode1(WorkingParam) || GetCarrierSheetMode3State() != 0; }

// CombineMode holds one value, so at most one of the three modes can be on for the working slot.
bool IsNoCarrierSheetMode() {
    return !IsCarrierSheetMode1(WorkingParam) && !IsCarrierSheetMode2() && GetCarrierSheetMode3State() == 0;
}

namespace {

// The fields that differ between carrier-sheet pages and standard pages.
struct ToneFields {
    WORD brightness, threshold, contrast, thresholdMndrs;
    WORD gammaPattern, gammaIndex;
    double gammaCorrection;
    WORD colors[15];  // ShadowRed ... GammaBlue in record order
};

ToneFields ReadTone(const ImageSlotParam& p, const ImageSlotParamEx& x) {
    ToneFields t{p.Brightness, p.Threshold, p.Contrast, p.ThresholdMndrs, x.GammaPattern, x.GammaIndex,
                 x.GammaCorrection, {}};
    // Copies 15 consecutive words starting at ShadowRed; the static_asserts below check that
    // GammaBlue lies 14 words further on. A field inserted between them would break the copy.
    std::memcpy(t.colors, &x.ShadowRed, sizeof t.colors);
    return t;
}
ToneFields ReadStandardTone(const ImageSlotParam& p, const ImageSlotParamEx& x) {
    ToneFields t{p.Brightness_ncs, p.Threshold_ncs, p.Contrast_ncs, p.ThresholdMndrs_ncs, x.GammaPattern_ncs,
                 x.GammaIndex_npc, x.GammaCorrection_ncs, {}};
    std::memcpy(t.colors, &x.ShadowRed_ncs, sizeof t.colors);
    return t;
}
void WriteTone(ImageSlotParam& p, ImageSlotParamEx& x, const ToneFields& t) {
    p.Brightness = t.brightness, p.Threshold = t.threshold, p.Contrast = t.contrast;
    p.ThresholdMndrs = t.thresholdMndrs;
    x.GammaPattern = t.gammaPattern, x.GammaIndex = t.gammaIndex, x.GammaCorrection = t.gammaCorrection;
    std::memcpy(&x.ShadowRed, t.colors, sizeof t.colors);
}
void WriteStandardTone(ImageSlotParam& p, ImageSlotParamEx& x, const ToneFields& t) {
    p.Brightness_ncs = t.brightness, p.Threshold_ncs = t.threshold, p.Contrast_ncs = t.contrast;
    p.ThresholdMndrs_ncs = t.thresholdMndrs;
    x.GammaPattern_ncs = t.gammaPattern, x.GammaIndex_npc = t.gammaIndex, x.GammaCorrection_ncs = t.gammaCorrection;
    std::memcpy(&x.ShadowRed_ncs, t.colors, sizeof t.colors);
}
static_assert(offsetof(ImageSlotParamEx, GammaBlue) - offsetof(ImageSlotParamEx, ShadowRed) == 14 * sizeof(WORD));
static_assert(offsetof(ImageSlotParamEx, GammaBlue_ncs) - offsetof(ImageSlotParamEx, ShadowRed_ncs) ==
              14 * sizeof(WORD));

// Overwrites the working slot's standard tone set with its active one; the active fields stay as
// they are.
void StashWorkingTone() { WriteStandardTone(WorkingParam, WorkingParamEx, ReadTone(WorkingParam, WorkingParamEx)); }

void CopyWorkingInto(ImageSlotPair& to) {
    to.param = WorkingParam;
    to.ex = WorkingParamEx;
}

// The multi-image slot being edited (edited-slot word 3-6), or -1.
int EditedMultiImageSlot() {
    // Edited-slot words 3 to 6 map to array indexes 0 to 3.
    const WORD edited = ModuleSettings().EditedSlotIndex;
    return edited >= 3 && edited <= 6 ? edited - 3 : -1;
}

}  // namespace

// Refreshes both copies from the working slot while letting one of them keep its own tone values.
// Returns 1 for a known operation; an unknown one returns 0 and changes nothing.
int ExchangeSlotBackup(WORD operation) {
    ImageSlotPair& s = CarrierSheetSetA;
    ImageSlotPair& c = CarrierSheetSetB;
    const int slot = EditedMultiImageSlot();
    switch (operation) {
    case 7: {
        // Must be read before the copies below overwrite set A. Afterwards set A has the working
        // settings with its old active tone, and set B matches the working slot entirely.
        const ToneFields kept = ReadTone(s.param, s.ex);
        CopyWorkingInto(c);
        CopyWorkingInto(s);
        WriteTone(s.param, s.ex, kept);
        if (slot >= 0) {
            MultiImageParam.Slot[slot] = WorkingParam;
            MultiImageParam.SlotEx[slot] = WorkingParamEx;
        }
        return 1;
    }
    case 8: {
        // Stashing comes first so that both copies also receive the new standard tone. With
        // working brightness 140 and set B at 100, set A ends at 140, set B stays at 100, and both
        // hold 140 as Brightness_ncs.
        StashWorkingTone();
        const ToneFields kept = ReadTone(c.param, c.ex);
        CopyWorkingInto(s);
        CopyWorkingInto(c);
        WriteTone(c.param, c.ex, kept);
        if (slot >= 0) {
            // The multi-image slot takes set B here, with the kept tone, whereas operation 7 gives
            // it the working slot.
            MultiImageParam.Slot[slot] = c.param;
            MultiImageParam.SlotEx[slot] = c.ex;
        }
        return 1;
    }
    case 0xFFFF:
        CopyWorkingInto(s);
        CopyWorkingInto(c);
        // Set A's active tone comes from the standard set, while set B keeps the working slot's
        // active tone.
        WriteTone(s.param, s.ex, ReadStandardTone(WorkingParam, WorkingParamEx));
        return 1;
    case 0xFFFE:
        StashWorkingTone();
        return 1;
    default:
        return 0;
    }
}

int CopySlotWithExtras(const ImageSlotParamEx* sourceEx, const ImageSlotParam* source,
                       ImageSlotParamEx* destinationEx, ImageSlotParam* destination) {
    if (sourceEx == nullptr || source == nullptr || destinationEx == nullptr || destination == nullptr) return 0;
    *destination = *source;
    *destinationEx = *sourceEx;
    // The destination is an exact copy except that its active tone is replaced by the source's
    // standard tone.
    WriteTone(*destination, *destinationEx, ReadStandardTone(*source, *sourceEx));
    return 1;
}

// Only the first record's code is tested, but all three records are rewritten. Returns 1 also when
// the code needs no change; 0 means a null pointer.
int NormalizeSpecialPaperCode(ImageSlotParam* first, ImageSlotParam* second, ImageSlotParam* third) {
    if (first == nullptr || second == nullptr || third == nullptr) return 0;
    WORD standard = 0;
    switch (first->PaperSize) {
    case 34: case 37: standard = 3; break;
    case 35: standard = 13; break;
    case 36: standard = 19; break;
    default: return 1;
    }
    const PaperSizeEntry* entry = FindPaperSizeEntry(standard);
    for (ImageSlotParam* r : {first, second, third}) {
        r->PaperSize = standard;
        // The region is reset to the whole new sheet, because an area set for the former size need
        // not fit it.
        r->RegionLeft = 0;
        r->RegionTop = 0;
        r->RegionWidth = entry->Width;
        r->RegionLength = entry->Length;
    }
    CurrentPaperEntry = *entry;
    return 1;
}

std::string UniteSettingFilePath() {
    // Beside the carrier-sheet image library when it is loaded; the module
    // query answers the program's own file otherwise.
    const std::string module = plat::ModuleFileName(plat::GetModuleHandleA("tz4unite.dll"));
    return plat::JoinPath(plat::DirName(module), "tz4uniset.cfg");
}

int WriteUniteSizeSetting(WORD paperCode) {
    static constexpr int kSizeNumber[] = {0, 2, 1, 99};  // codes 34-37
    // This check also guards the table index below: code 35 gives index 1 and so size number 2.
    if (paperCode < 34 || paperCode > 37) return 0;
    const std::string path = UniteSettingFilePath();
    // If this write fails, SIZE is not attempted; if SIZE fails, PROC has already been written.
    if (!plat::WritePrivateProfileStringA("TZ4UNISET", "PROC", "0", path.c_str())) return 0;
    const std::string size = std::to_string(kSizeNumber[paperCode - 34]);
    return plat::WritePrivateProfileStringA("TZ4UNISET", "SIZE", size.c_str(), path.c_str()) ? 1 : 0;
}

namespace {

struct PaperMm {
    WORD code;
    double width, length;
};
constexpr PaperMm kPaperMm[] = {
    {34, 420, 297}, {37, 420, 297}, {35, 364, 257}, {38, 220, 297}, {39, 210, 297}, {40, 148, 210},
    {41, 105, 148}, {42, 100, 148}, {43, 182, 257}, {44, 128, 182}, {45, 216, 279.4}, {46, 55, 91},
    {47, 91, 55},   {48, 83, 117},  {49, 117, 83},  {50, 89, 127},  {51, 127, 89},  {52, 127, 178},
    {53, 178, 127}, {54, 216, 297},
};

// Rounds to hundredths of a millimetre, with 0.555 in place of the usual 0.5. For 9921 units:
// 20.99945 mm, 2099.945 + 0.555 = 2100.5, floor 2100, so 21.00 mm.
double SlotUnitsToMm(DWORD value) { return std::floor(value / 12000.0 * 25.4 * 100 + 0.555) / 100; }

}  // namespace

int GetPaperAreaInUnits(WORD paperCode, double* outWidth, double* outLength) {
    // The results are millimetres. This default stands for any code that is neither custom nor in
    // kPaperMm, code 36 among them.
    double width = 432, length = 279.4;
    const ImageSlotParam& w = WorkingParam;
    if (paperCode == 0 || paperCode == 0x20 || paperCode == 0x21) {
        const DWORD cw = paperCode == 0 ? w.CustomWidth : paperCode == 0x20 ? w.CustomWidth2 : w.CustomWidth3;
        const DWORD cl = paperCode == 0 ? w.CustomLength : paperCode == 0x20 ? w.CustomLength2 : w.CustomLength3;
        width = SlotUnitsToMm(cw);
        length = SlotUnitsToMm(cl);
    } else {
        for (const PaperMm& row : kPaperMm) {
            if (row.code == paperCode) {
                width = row.width;
                length = row.length;
                break;
            }
        }
    }
    if (outWidth != nullptr) *outWidth = width;
    if (outLength != nullptr) *outLength = length;
    return 1;
}

// Lines come before pixels and the y resolution before x in the parameter list, so arguments are
// easily swapped. Either output may be null.
int ComputeLineBytes(double widthMm, DWORD* outLines, DWORD* outPixels, double lengthMm, WORD yResolution,
                     WORD xResolution) {
    const DWORD pixels = static_cast<DWORD>(widthMm / 25.4 * xResolution);
    // Rounds up to a multiple of 8: 432 mm at 300 dpi is 5102 pixels, stored as 5104.
    if (outPixels != nullptr) *outPixels = (pixels + 7) / 8 * 8;
    if (outLines != nullptr) {
        // Half the line count is rounded up to a multiple of 8 and then doubled, so the total is a
        // multiple of 16. 297 mm at 300 dpi: half is 1753, rounded to 1760, giving 3520 lines.
        const DWORD half = static_cast<DWORD>(lengthMm / 25.4 * yResolution * 0.5);
        *outLines = 16 * ((half + 7) / 8);
    }
    return 1;
}
