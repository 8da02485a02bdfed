// Custom paper sizes (1/12000 inch), the long-page mode and its size, the
// automatic length detection and what it drives, the background colour and
// the carrier-sheet mode.
#include <algorithm>
#include <cmath>

#include "modelsupport/tamorcap/caps/CapGroups.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/CapStores.h"
#include "modelsupport/tamorcap/caps/ResolutionCaps.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

// Negotiates paper sizes, long pages, length detection, background colour and carrier sheet
// through lasting objects that PaperSizeCapability finds by id. Sizes are converted once, at Set,
// with the units and X resolution then current, and kept in 1/12000 inch. The length detection
// pushes values into background colour, overscan and undefined image size, while a background
// change resets the detection. Its active bit lives in the current model's AutoDetectMask, the
// same record that the background check reads.
constexpr TW_UINT16 kPaperWidth = 0x8002;
constexpr TW_UINT16 kPaperLength = 0x8003;
constexpr TW_UINT16 kBackgroundColor = 0x800A;
constexpr TW_UINT16 kLongPage = 0x80D0;
constexpr TW_UINT16 kLongPageWidth = 0x80D1;
constexpr TW_UINT16 kLongPageLength = 0x80D2;
constexpr TW_UINT16 kCarrierSheet = 0x80FA;
constexpr TW_UINT16 kLengthDetectionId = 0x8108;
constexpr DWORD kLengthDetectionFunction = 0x80000030;
constexpr DWORD kLengthDetectionActive = 0x80;

// The size check of the paper-size capabilities: 1 accepted, 0 corrected.
int CheckDocumentSize(DWORD width, DWORD* correctedWidth, DWORD length, DWORD* correctedLength) {
    // With the switch at 1 the sizes pass through unchecked and count as accepted.
    if (g_sizeCheckSwitch == 1) {
        *correctedWidth = width;
        *correctedLength = length;
        return 1;
    }
    // Both checks run before the results are combined, so both corrected values are filled in.
    // Mind the argument order: the width check takes its output first, the length check last.
    const int widthOk = CheckDocumentWidth(correctedWidth, width);
    const int lengthOk = CheckDocumentLength(length, correctedLength);
    return widthOk != 0 && lengthOk != 0 ? 1 : 0;
}

enum class SizeKind { kWidth, kLength, kLongPage };

// ICAP_EXT_PAPERWIDTH/LENGTH and ICAP_EXT_LONGPAGEWIDTH/LENGTH: set-only
// sizes, converted from the application's units.
class CPaperSizeCapability : public CCapability {
public:
    CPaperSizeCapability(TW_UINT16 capId, SizeKind kind, DWORD initial)
        : CCapability(capId, TWTY_FIX32), kind_(kind), value_(initial) {}

    TW_UINT16 Dispatch(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        // These sizes can be set but not read back, which is why AnswerGet and Reset do nothing
        // and QuerySupport reports TWQC_SET.
        if (msg != MSG_SET && msg != MSG_QUERYSUPPORT) {
            g_capResult = TWRC_SUCCESS;
            FailCapability(TWCC_CAPBADOPERATION);
            return g_capResult;
        }
        return CCapability::Dispatch(msg, cap);
    }
    // A size outlasts a reset; Set, SetUpdatingData and InitCapability are what change it.
    void Reset(TW_CAPABILITY*) override {}
    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        if (cap->ConType != TWON_ONEVALUE) return 1;
        DWORD packed = 0;
        GetOneValueItem(cap, &packed, sizeof packed);
        const double value = Fix32ToFloat(packed);
        const CResolutionCapability* x = ResolutionCap(ICAP_XRESOLUTION);
        // The X resolution converts pixels for widths and lengths alike. Without that capability
        // dpi is 0, and the pixel case avoids the division.
        const double dpi = x != nullptr ? x->CurrentValue() : 0;
        double inches = -1.0;  // a unit without a conversion
        switch (CurrentUnits()) {
            case TWUN_INCHES: inches = value; break;
            case TWUN_CENTIMETERS: inches = value / 2.54; break;
            case TWUN_PIXELS: inches = dpi != 0 ? value / dpi : -1.0; break;
            default: break;
        }
        // 8.5 inches, or 1275 pixels at 150 dpi, gives 102000; 21 cm gives 99212.6, cut to 99212.
        // The cast goes through int32_t because converting a negative double straight to unsigned
        // is undefined; the -1.0 marker thus becomes 4294955296.
        const DWORD size = static_cast<DWORD>(static_cast<int32_t>(std::trunc(inches * 12000.0)));
        // Long-page sizes skip the document size check and are stored as converted.
        if (kind_ == SizeKind::kLongPage) {
            value_ = size;
            return 0;
        }
        DWORD width = 0, length = 0;
        const bool isWidth = kind_ == SizeKind::kWidth;
        // The dimension not being set goes in as 0, and that 0 must pass its own check too for the
        // result to be 1.
        const int accepted = CheckDocumentSize(isWidth ? size : 0, &width, isWidth ? 0 : size, &length);
        // The corrected size is stored even when the check did not accept the input; result 2 then
        // tells the application that its value was changed.
        value_ = isWidth ? width : length;
        return accepted != 0 ? 0 : 2;
    }
    void GetSettingData(void* out) override {
        if (out != nullptr) *static_cast<DWORD*>(out) = value_;
    }
    int SetUpdatingData(const void* in) override {
        // The record already holds 1/12000 inch, so no unit conversion or size check applies.
        if (in != nullptr) value_ = *static_cast<const DWORD*>(in);
        return 0;
    }
    void InitCapability(const void* in) override { SetUpdatingData(in); }

protected:
    void AnswerGet(TW_UINT16, TW_CAPABILITY*) override {}
    TW_INT32 QuerySupport() const override { return TWQC_SET; }

private:
    SizeKind kind_;
    DWORD value_;
};

// ICAP_EXT_LENGTHDETECTION: a mode that sets the background colour,
// overscan and undefined image size.
class CIcapExtLengthDetection : public CCapability {
public:
    CIcapExtLengthDetection() : CCapability(kLengthDetectionId, TWTY_UINT16) {}

    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        if (cap->ConType != TWON_ONEVALUE) return 1;
        DWORD mode = 0;
        GetOneValueItem(cap, &mode, sizeof mode);
        const Dependants* d = Find(static_cast<WORD>(mode));
        // An unknown mode, or mode 11 on a model without the 0x400000 bit, answers 2 and changes
        // nothing.
        if (d == nullptr || (d->mode == 11 && (CurrentModel()->CapabilityWord2 & 0x400000) == 0)) return 2;
        current_ = d->mode;
        Apply(*d);
        return 0;
    }
    void Reset(TW_CAPABILITY* cap) override {
        current_ = default_;
        // On models without the function the mask is left untouched.
        if (CurrentModelHasFunction(kLengthDetectionFunction)) {
            CurrentModel()->AutoDetectMask = CurrentModel()->AutoDetectMask & ~kLengthDetectionActive;
        }
        // Without a container the reset ends here, and background, overscan and undefined size
        // keep their values. With one, they return to the mode 0 row.
        if (cap == nullptr) return;
        CreateOneValue(cap, TWTY_UINT16, current_);
        Apply(kModes[0]);
    }
    void GetSettingData(void* out) override {
        if (out != nullptr) *static_cast<WORD*>(out) = current_;
    }
    int SetUpdatingData(const void* in) override {
        if (in == nullptr) return 0;
        current_ = *static_cast<const WORD*>(in);
        const Dependants* d = Find(current_);
        // An unknown mode stays in current_ but drives the dependants like mode 0.
        Apply(d != nullptr ? *d : kModes[0]);
        // The record is packed: the word is read and written back whole.
        DWORD mask = CurrentModel()->AutoDetectMask;
        // Modes 5 and 7 turn the active bit on, mode 11 leaves it as found, and other modes clear
        // it where the model has the function. Set does not touch this bit.
        if (current_ == 5 || current_ == 7) {
            mask |= kLengthDetectionActive;
        } else if (current_ != 11 && CurrentModelHasFunction(kLengthDetectionFunction)) {
            mask &= ~kLengthDetectionActive;
        }
        CurrentModel()->AutoDetectMask = mask;
        return 0;
    }
    void InitCapability(const void* in) override {
        SetUpdatingData(in);
        // The published mode also becomes the default that Reset and MSG_GETDEFAULT use; null
        // leaves both values alone.
        if (in != nullptr) default_ = current_;
    }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        CreateOneValue(cap, TWTY_UINT16, msg == MSG_GETDEFAULT ? default_ : current_);
    }
    TW_UINT16 Gate(TW_UINT16) const override {
        // 0 lets the message through.
        return CurrentModelHasFunction(kLengthDetectionFunction) ? 0 : TWCC_CAPUNSUPPORTED;
    }

private:
    struct Dependants {
        WORD mode;
        WORD background;
        WORD overscan;
        WORD undefinedSize;
    };
    // Columns follow Dependants: mode 7 means background 160, overscan 4 (TWOV_ALL) and undefined
    // size 1. The mode 0 row must stay first, because Reset and SetUpdatingData use kModes[0] as
    // their fallback.
    static constexpr Dependants kModes[] = {{0, 0, 0, 0}, {5, 160, 0, 1}, {7, 160, 4, 1}, {11, 80, 4, 1}};
    static const Dependants* Find(WORD mode) {
        for (const Dependants& d : kModes) {
            if (d.mode == mode) return &d;
        }
        return nullptr;
    }
    static void Apply(const Dependants& d) {
        UpdateCapability(kBackgroundColor, &d.background);
        UpdateCapability(ICAP_OVERSCAN, &d.overscan);
        UpdateCapability(ICAP_UNDEFINEDIMAGESIZE, &d.undefinedSize);
    }
    WORD current_ = 0;
    WORD default_ = 0;
};

// ICAP_EXT_BACKGROUNDCOLOR: some models take no white or black backing
// bits; a change returns the length detection to its default.
class CIcapExtBackgroundColor : public COneValueCapability {
public:
    CIcapExtBackgroundColor() : COneValueCapability(kBackgroundColor, {}) {}
    void Reset(TW_CAPABILITY* cap) override {
        COneValueCapability::Reset(cap);
        // Unlike overscan, this also resets the length detection when cap is null.
        ResetCapability(kLengthDetectionId);
    }

protected:
    int Apply(DWORD value, int) override {
        // On models with mask bit 0x40, a value holding either bit of 0xA0 answers 2 before
        // anything changes. So 160 (0xA0) is refused there, while 80 (0x50) passes this test.
        if ((CurrentModel()->AutoDetectMask & 0x40) != 0 && (value & 0xA0) != 0) return 2;
        current_ = value;
        ResetCapability(kLengthDetectionId);
        return 0;
    }
};

// ICAP_EXT_CARRIERSHEET: the carrier-sheet modes; models with the
// alternative table set offer 23 of them.
class CIcapExtCarrierSheet : public CListCapability {
public:
    CIcapExtCarrierSheet() : CListCapability(kCarrierSheet, {kListCarrierSheet, kMaxListItems, true, false, false}, {}) {}

    void Reset(TW_CAPABILITY* cap) override {
        // The setup can point the carrier-sheet entry at another list, so it has to run before
        // ModelList is read.
        SetupCapabilityTables();
        const U16ListData& model = ModelList();
        const DWORD n = std::min<DWORD>(model.count, kMaxListItems);
        std::copy(model.items, model.items + n, items_);
        // The count can shrink here but not grow: 4 stays 4 against a list of 23, while 23 falls
        // to 4 against a list of 4. Reload is what takes the full length.
        reset_.count = std::min(reset_.count, n);
        active_ = reset_;
        BuildResetAnswer(cap);
    }
    // Takes over the list the table points at now, without setting up the tables itself. The first
    // item becomes both current and default, so an earlier choice is lost.
    void Reload() {
        const U16ListData& model = ModelList();
        const DWORD n = std::min<DWORD>(model.count, kMaxListItems);
        std::copy(model.items, model.items + n, items_);
        active_ = reset_ = {n, 0, 0};
    }
};

TW_UINT16 LongPageGate(TW_UINT16 msg) {
    // Long-page mode cannot be set on a model whose BufferSizeValue is 0; other messages pass.
    return msg == MSG_SET && CurrentModel()->BufferSizeValue == 0 ? TWCC_BADVALUE : 0;
}

CPaperSizeCapability g_paperWidth(kPaperWidth, SizeKind::kWidth, 99216);
CPaperSizeCapability g_paperLength(kPaperLength, SizeKind::kLength, 140316);
CPaperSizeCapability g_longPageWidth(kLongPageWidth, SizeKind::kLongPage, 0);
CPaperSizeCapability g_longPageLength(kLongPageLength, SizeKind::kLongPage, 0);
COneValueCapability g_longPage(kLongPage, {.itemType = TWTY_BOOL, .gate = LongPageGate});
CIcapExtLengthDetection g_lengthDetection;
CIcapExtBackgroundColor g_backgroundColor;
CIcapExtCarrierSheet g_carrierSheet;

}  // namespace

// Gives callers elsewhere access to the reload, since g_carrierSheet is local to this unit.
void ReloadCarrierSheetList() { g_carrierSheet.Reload(); }

// Returns nullptr for an id that is not handled here; the objects remain owned by this unit.
CCapability* PaperSizeCapability(TW_UINT16 capId) {
    switch (capId) {
        case kPaperWidth: return &g_paperWidth;
        case kPaperLength: return &g_paperLength;
        case kLongPageWidth: return &g_longPageWidth;
        case kLongPageLength: return &g_longPageLength;
        case kLongPage: return &g_longPage;
        case kLengthDetectionId: return &g_lengthDetection;
        case kBackgroundColor: return &g_backgroundColor;
        case kCarrierSheet: return &g_carrierSheet;
        default: return nullptr;
    }
}

}  // namespace tamorcap
