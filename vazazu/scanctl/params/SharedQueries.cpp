// Shared slot and model queries.
#include "vazazu/scanctl/params/SharedQueries.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/MultiImageRead.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/ScanWindowSteps.h"
#include "vazazu/scanctl/params/WindowDescriptor.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"

#include "platform/twain/Twain.h"

#include <cstring>

namespace {

// Answers questions about a slot by weighing its fields against the model's flags, and passes the
// results to the device and the scan start. Much of it rests on IsAdfSource and
// GetAutoSizeSkewKind, which read the working record even when another slot is passed in.
// ReloadEditedSlot is the writing end: it stores the edited slot, reports the compression state,
// rebuilds the window descriptors and copies them into the scan start. Not every query is passive:
// IsDuplexFeed can clear a setting, and the escape functions talk to the device.
constexpr WORD kEscapeReadDepth = 4;
constexpr WORD kEscapeCompressionState = 13;

// True only when all the given bits are set, unlike the plain mask tests elsewhere, where one bit
// is enough.
bool Has(DWORD word, DWORD bits) { return (word & bits) == bits; }

// Kind of border detection 3 read from the ADF.
WORD AdfBorderKind(const ImageSlotParam& s) {
    WORD c;
    // Carrier-sheet modes are tested first, so they give 6 whatever the overscan bits or the model
    // kind say.
    if (IsCarrierSheetMode1(WorkingParam) || GetCarrierSheetMode3State() != 0) {
        c = 6;
    } else if (Has(model::OverscanSides(), 0x1 | 0x2 | 0x8)) {
        const bool acc5 = (model::ModelFlags334() & 0x80) != 0 && s.BorderDetectionAcc == 5;
        // Hardware auto crop works in opposite directions here. Kind 12 needs it at 1, together
        // with an ImageComposition of 5-7, to get 6, while kind 9 gets 6 when it is 0.
        switch (model::ModelKind()) {
        case 12:
            if (model::ModelSubKind() == 4)
                c = 4;
            else
                c = (s.ImageComposition >= 5 && s.ImageComposition <= 7 && model::SizeDetectKind() != 0 &&
                     WorkingParamEx.HardwareAutoCrop == 1)
                        ? 6
                        : 4;
            break;
        case 9:
            c = (acc5 || model::SizeDetectKind() == 0 || WorkingParamEx.HardwareAutoCrop == 0) ? 6 : 4;
            break;
        default: c = acc5 ? 6 : 4; break;
        }
    } else {
        // Without all three overscan bits the result is 6 or 0. Kind 4 therefore arises only in
        // the branch above, and the long-page rule below touches no other result.
        c = (model::BackgroundDetection() != 0 || IsModelCapabilityBit(0x80000023) || IsCarrierSheetMode1Or3()) ? 6
                                                                                                                 : 0;
    }
    // Long pages turn a 4 into a 6, but only when the model flag, the module switch and the
    // working LongPage are all set and overscan bit 0x200 is clear. This has to stay after the
    // model choice because it corrects that result.
    if (c == 4 && (model::ModelFlags208() & 0x200) != 0 && ModuleSettings().LongPageSwitch != 0 &&
        WorkingParam.LongPage != 0 && (model::OverscanSides() & 0x200) == 0)
        c = 6;
    return c;
}

// A DropOutColor of 5 or 6 counts as colour even when the composition itself is not 5-7.
bool IsColorRead(const ImageSlotParam& s) {
    return (s.ImageComposition >= 5 && s.ImageComposition <= 7) || s.DropOutColor == 5 || s.DropOutColor == 6;
}

// The escape record of the read-depth query.
#pragma pack(push, 1)
struct ReadDepthRecord {
    // The caller fills the first four words. readX and readY go in as 0 and are read back after
    // the escape as the resolution the device will use.
    WORD bitsPerPixel;
    WORD fromAdf;
    WORD xResolution;
    WORD yResolution;
    WORD readX;
    WORD readY;
    DWORD one;
};
#pragma pack(pop)
// Six words and one DWORD make 16 bytes only while the record stays packed and complete; the
// escape is handed the bare address without a length.
static_assert(sizeof(ReadDepthRecord) == 16);

}  // namespace

// With source flag bit 0 clear the answer is 1 whatever PaperSupply holds. With it set, one of
// bits 1-3 and a PaperSupply of 0 are both needed.
BOOL IsAdfSource() {
    const DWORD flags = model::SourceFlags();
    if ((flags & 0x1) == 0) return 1;
    return (flags & 0xE) != 0 && WorkingParam.PaperSupply == 0 ? 1 : 0;
}

// This query can write: without a duplex unit DoubleSide is reset, so code that reads the field
// afterwards sees one-sided feeding.
BOOL IsDuplexFeed() {
    if (model::DuplexUnit() == 0) {
        WorkingParam.DoubleSide = 0;
        return 0;
    }
    return WorkingParam.DoubleSide != 0 && WorkingParam.PaperSupply == 0 ? 1 : 0;
}

WORD GetAutoSizeSkewKind(const ImageSlotParam& s) {
    const WORD b = s.BorderDetection;
    // Away from the ADF only border detection 3 has an effect; other settings give 0.
    if (!IsAdfSource()) {
        if (b != 3) return 0;
        if (Has(model::OverscanSides(), 0x1 | 0x2 | 0x8)) {
            if (model::ModelKind() == 12) return 6;
            return IsModelCapabilityBit(0x8000001D) ? 6 : 4;
        }
        const bool fbCrop = WorkingParam.FBCrop == 1 && model::ModelId() == 26;
        return ((model::ModelFlags334() & 0x40) != 0 || (model::BackgroundDetection() & 0x4) != 0 || fbCrop) ? 6 : 0;
    }
    switch (b) {
    case 1: return (model::OverscanSides() & (0x2 | 0x800)) != 0 ? 1 : 0;
    // Setting 2 never yields 0: it gives 3 when the model has hardware deskew and the working
    // extension has it at 1, otherwise 7.
    case 2: return model::HardwareDeskew() != 0 && WorkingParamEx.HardwareDeskew == 1 ? 3 : 7;
    case 3: return AdfBorderKind(s);
    case 4: return model::BackgroundDetection() != 0 ? 5 : 0;
    case 5: return 2;
    case 6: return (model::OverscanSides() & 0x80) != 0 ? 8 : 0;
    case 7: return (model::ModelFlags330() & 0x400000) != 0 ? 9 : 0;
    default: return 0;
    }
}

BOOL IsAutoSizeSkewKind1468() {
    const WORD k = GetAutoSizeSkewKind(WorkingParam);
    return k == 1 || k == 4 || k == 6 || k == 8;
}

// The device's answer is the starting point, and the speed-priority rules may then replace it.
// *pair is written only when the result is 1, so a caller must not read it after a 0.
BOOL SendReadDepthEscape(const ImageSlotParam& s, DWORD* pair, const ImageSlotParamEx& ext) {
    if (model::ReadDepthEscape() == 0) return 0;
    const WORD bits = GetReadBitDepth(ext, nullptr, 1, s);
    ReadDepthRecord record{bits, static_cast<WORD>(IsAdfSource() ? 1 : 0), s.XResolution, s.YResolution, 0, 0, 1};
    supportlib::SC_Escape(kEscapeReadDepth, &record, DeviceHandle);
    WORD x = record.readX;
    WORD y = record.readY;
    BOOL r = 0;

    auto handOut = [&](WORD px, WORD py) {
        // X goes into the low word and Y into the high word, the layout SetResolutionAllSlots
        // takes.
        if (pair) *pair = static_cast<DWORD>(px) | (static_cast<DWORD>(py) << 16);
        return BOOL{1};
    };

    if (model::SpeedPriorityRead() != 0 && s.SpeedPriorityRes != 0) {
        const DWORD sx = s.XResolution, sy = s.YResolution;
        // Each factor is cut to a whole number before they are multiplied. At 300 x 300, 24 bits,
        // width 102000 and length 132000 this is 7650 * 2200 = 16830000, just over the limit of
        // 0x1000000 (16777216). At 200 x 200 it is 5100 * 1466 = 7476600, which stays below it
        // even when doubled for duplex.
        DWORD estimate = (sx * s.RegionWidth * bits / 96000u) * (2u * sy * s.RegionLength / 36000u);
        if (model::DuplexUnit() != 0 && WorkingParam.PaperSupply == 0 && WorkingParam.DoubleSide != 0) estimate *= 2;
        // An estimate of 0, as from an empty region, does not count as sized. The speed rules then
        // apply only through the model flag tested below.
        const bool sized = estimate != 0 && estimate < 0x1000000;
        const bool listed = (model::ModelKind() == 13 || model::ModelKind() == 14) && model::ScannerType() == 17;
        if (sized || (model::ModelFlags326() & 0x80000) != 0) {
            const WORD X = s.XResolution, Y = s.YResolution;
            // Value 1 lowers Y and keeps X: 300 x 300 becomes 300 x 200, 200 x 200 becomes 200 x
            // 150. Any other resolution keeps the device's answer.
            if (s.SpeedPriorityRes == 1) {
                if (X == 300 && Y == 300) return handOut(300, 200);
                if (X == 200 && Y == 200) return handOut(200, 150);
            } else if (s.SpeedPriorityRes == 2) {
                if (X == 200 && Y == 200) {
                    // r is still 0 here, so these models report no change at 200 x 200 and *pair
                    // stays untouched, whatever the device answered.
                    if (listed) return r;
                    return handOut(300, IsColorRead(s) ? 300 : 200);
                }
                // 200 x 200 has already returned, so this handles unequal pairs. 200 x 100 becomes
                // 300 x 300, while 200 x 300 keeps the device's answer and reports it with r = 1.
                if (X == 200) {
                    if (Y < 300) {
                        x = 300;
                        y = 300;
                    } else {
                        r = 1;
                    }
                } else if (X == 150 && Y == 150) {
                    return handOut(200, listed && IsColorRead(s) ? 200 : 150);
                } else if (X < 150 && Y < 150) {
                    // The size tests run from small to large and the first match wins: 100 x 100
                    // becomes 150 x 150, while 150 x 100 fails this test and falls to the next
                    // one.
                    x = 150;
                    y = 150;
                } else if (X < 200 && Y < 200) {
                    x = 200;
                    // A colour read gets 200 x 300 here, except on the listed models, which stay
                    // at 200 x 200.
                    y = IsColorRead(s) && !listed ? 300 : 200;
                } else if (X < 300 && Y < 300) {
                    x = 300;
                    y = 300;
                } else {
                    r = 1;
                }
            }
        }
    }
    // This can only raise r. A 1 set above stands even when the device's answer equals the slot's
    // resolution.
    if (x != s.XResolution || y != s.YResolution) r = 1;
    if (r == 0) return 0;
    return handOut(x, y);
}

BOOL SendFrontReadDepthEscape() { return SendReadDepthEscape(WorkingParam, nullptr, WorkingParamEx); }

BOOL IsRamCacheSlotOption(const ImageSlotParam& s, const ImageSlotParamEx& x) {
    if (!IsAdfSource() || GetCacheMode() != 2 || x.BlankSkipEnable == 0) return 0;
    const WORD m = s.ImageComposition;
    const WORD mode = GetImageOutputMode();
    // A read with more than two levels is judged by SkipRateColors alone. The skip rates for white
    // and black are looked at only when none of these cases holds.
    const bool multiLevel = m == 2 || (m >= 5 && m <= 8) || IsSlotSpecialReadCase(s, x, 0, 0) ||
                            ((m == 0 || m == 1) && IsSlotMultiLevelRead(s, x)) ||
                            (s.SpeedPriorityRes == 2 && model::SpeedPriorityRead() != 0) ||
                            (mode & kOutputModeFlag8000) != 0 ||
                            (GetAutoSizeSkewKind(s) == 6 && NeedsGrayReadForCropping(-1, s, x));
    if (multiLevel) return model::BlankSkipSupport() != 0 && x.SkipRateColors != 0 ? 1 : 0;
    if (model::BlankSkipSupport() == 0) return 0;
    if (s.SkipRateWhite != 0 || s.SkipRateBlack != 0) return 1;
    // A two-level read without a white or black rate can still qualify through SkipRateColors, but
    // only with output flag 4000.
    return (mode & kOutputModeFlag4000) != 0 && x.SkipRateColors != 0 ? 1 : 0;
}

BOOL IsRamCacheFrontOption() { return IsRamCacheSlotOption(WorkingParam, WorkingParamEx); }

BOOL GetFrontCompression(WORD* compression, WORD* argument, int hardware) {
    const WORD mode = GetImageOutputMode();
    // Only the exact value 1 for `hardware`, together with one of the two output flags, asks for
    // the compression of the read.
    const int readFlag = hardware == 1 && (mode & (kOutputModeFlag8000 | kOutputModeFlag4000)) != 0 ? 1 : 0;
    return GetSlotCompressionOfWorking(compression, argument, readFlag);
}

BOOL IsFixedFeatureActive() {
    return model::HardwareRotation() != 0 && WorkingParamEx.HardwareRotation != 0 && WorkingParam.Rotation != 0;
}

void SendCompressionStateEscape() {
    if (model::SendCompressionState() == 0) return;
    WORD code = 0;
    // The code counts only when the call reports that a compression applies, so both parts of the
    // test are needed.
    const bool jpeg = GetFrontCompression(&code, nullptr, 1) && code == TWCP_JPEG;
    const DWORD flag = DeviceConnectionKind == -1 || DeviceConnectionKind == 0 || jpeg ||
                               GetReadBitDepth(WorkingParamEx, nullptr, 1, WorkingParam) == 1
                           ? 1
                           : 0;
#pragma pack(push, 1)
    // Packed to 8 bytes: the flag, the compression code and a zero word.
    struct {
        DWORD flag;
        WORD compression;
        WORD zero;
    } record{flag, code, 0};
#pragma pack(pop)
    supportlib::SC_Escape(kEscapeCompressionState, &record, nullptr);
}

// The order matters: the stores are brought up to date first, because the descriptors below are
// built from them.
void ReloadEditedSlot() {
    const WORD index = ModuleSettings().EditedSlotIndex;
    const bool flagged = (GetImageOutputMode() & (kOutputModeFlag8000 | kOutputModeFlag4000)) != 0;
    // Slots 0-2 are stored in any mode, slots 3-6 only while one of the two output flags is set.
    // Any other index stores nothing, but the descriptors are still rebuilt.
    if (index <= 2 || (index <= 6 && flagged)) StoreEditedSlot(index);
    if (index >= 3 && index <= 6 && flagged) {
        // One read per side serves both images of a multi-image slot pair.
        ApplyMultiImageOutput();
        PublishReadPixelType();
    }

    SendCompressionStateEscape();

    // Both builders take the same arguments, so the duplex branch can call either through one
    // pointer.
    auto build = flagged ? BuildDerivedWindowDescriptor : BuildSlotWindowDescriptor;
    if (IsDuplexOrCarrierSheet()) {
        build(FrontSideStore.param, FrontSideStore.ex, WindowDescriptorBuffer(0), 0);
        build(BackSideStore.param, BackSideStore.ex, WindowDescriptorBuffer(1), 1);
    } else if (flagged) {
        BuildDerivedWindowDescriptor(FrontSideStore.param, FrontSideStore.ex, WindowDescriptorBuffer(0), 0);
    } else {
        // A plain one-sided read is built from the working pair rather than the front store, and
        // goes to buffer 2.
        BuildSlotWindowDescriptor(WorkingParam, WorkingParamEx, WindowDescriptorBuffer(2), 2);
    }
    // The scan start sends the window records; they take the descriptors
    // (the start then writes its own fields: source word, compression).
    std::memcpy(ScanStart().FrontWindow, WindowDescriptors().First, kWindowDescriptorUsedBytes);
    // The back window is copied on one-sided reads as well.
    std::memcpy(ScanStart().BackWindow, WindowDescriptors().Second, kWindowDescriptorUsedBytes);
}

void AreaToFrame(TW_FRAME* out, const AreaRect& rect) {
    auto fix = [](DWORD v) {
        // 102000 gives 8.5 inches, times 65536 is 557056, which splits into Whole 8 and Frac
        // 32768. Adding 0.5 before the cut rounds to the nearest step, which is enough because the
        // input is unsigned.
        const float inches = static_cast<float>(v) / 12000.0f;
        const int32_t n = static_cast<int32_t>(static_cast<double>(inches) * 65536.0 + 0.5);
        TW_FIX32 f;
        f.Whole = static_cast<TW_INT16>(n >> 16);
        f.Frac = static_cast<TW_UINT16>(n & 0xFFFF);
        return f;
    };
    out->Left = fix(rect.left);
    out->Top = fix(rect.top);
    out->Right = fix(rect.right);
    out->Bottom = fix(rect.bottom);
}
