// Brightness, contrast, threshold, highlight and shadow (fixed-point
// ranges) and the gamma, whose reset value follows the image mode.
#include <cmath>

#include "modelsupport/tamorcap/caps/CapGroups.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/CapStores.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/twain/Twain.h"

namespace tamorcap {
namespace {

// ICAP_GAMMA: unknown (MSG_GET fails) until a value is established by
// InitCapability, Reset or an application's MSG_SET.
class CIcapGamma : public CCapability {
public:
    CIcapGamma() : CCapability(ICAP_GAMMA, TWTY_FIX32) {}

    // MSG_GETDEFAULT is not held back here: it goes to the base class and AnswerGet answers it
    // from modelGamma_, which is 2.2 until InitCapability supplies another value.
    TW_UINT16 Dispatch(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        if ((msg == MSG_GET || msg == MSG_GETCURRENT) && established_ == 0) {
            g_capResult = TWRC_SUCCESS;
            FailCapability(TWCC_CAPBADOPERATION);
            return g_capResult;
        }
        return CCapability::Dispatch(msg, cap);
    }

    // A container other than TWON_ONEVALUE returns 1 and leaves both the value and established_ as
    // they were. A set never touches modelGamma_, so the default answer survives whatever the
    // application chooses.
    TW_UINT16 Set(TW_CAPABILITY* cap) override {
        if (cap->ConType != TWON_ONEVALUE) return 1;
        // Four decimal places, no range check.
        SetFix32OneValueInRange(cap, &current_, 0, 0);
        established_ = 1;
        return 0;
    }

    // Picks one of the model's default tables and takes the gamma from it in tenths, so a word of
    // 22 gives 2.2. When there is no table, current_ keeps its value, yet the capability still
    // counts as established.
    void Reset(TW_CAPABILITY* cap) override {
        // These values stand when the other capability object cannot be found. They lead to table
        // 0, the black-and-white threshold case.
        WORD pixelType = TWPT_BW, reduction = TWBR_THRESHOLD;
        if (CCapability* o = FindCapabilityObject(ICAP_PIXELTYPE)) o->GetSettingData(&pixelType);
        if (CCapability* o = FindCapabilityObject(ICAP_BITDEPTHREDUCTION)) o->GetSettingData(&reduction);
        // The model's default tables: B/W threshold, B/W halftone, B/W,
        // B/W bit-depth reduction 3, gray, colour.
        int table = 5;
        if (pixelType == TWPT_BW) {
            switch (reduction) {
                case TWBR_THRESHOLD: table = 0; break;
                case TWBR_DIFFUSION: table = 3; break;
                case TWBR_HALFTONE:
                case TWBR_CUSTHALFTONE: table = 1; break;
                // An unlisted reduction leaves values null below, so the gamma is not changed.
                default: table = -1; break;
            }
        } else if (pixelType == TWPT_GRAY) {
            table = 4;
        }
        const ScannerTableEntry* m = CurrentModel();
        const auto* values = table >= 0 ? static_cast<const WORD*>(m->DefaultTables[table]) : nullptr;
        if (values != nullptr) {
            // Both conditions are needed for word 15: flag 0x80 in the model's GammaFlags and a
            // g_gammaModeWord of 1. Otherwise word 6 is used.
            const bool alternative = (m->GammaFlags & 0x80) != 0 && g_gammaModeWord == 1;
            current_ = values[alternative ? 15 : 6] / 10.0;
        }
        // A null cap means a reset without an answer; the state is updated all the same.
        if (cap != nullptr) BuildFix32OneValue(cap, TWTY_FIX32, current_);
        established_ = 1;
    }

    void GetSettingData(void* out) override {
        if (out != nullptr) *static_cast<double*>(out) = current_;
    }
    // Unlike InitCapability, this does not set established_, so a value stored here first stays
    // hidden from MSG_GET and MSG_GETCURRENT.
    int SetUpdatingData(const void* in) override {
        if (in != nullptr) current_ = *static_cast<const double*>(in);
        return 0;
    }
    void InitCapability(const void* in) override {
        if (in == nullptr) return;
        current_ = modelGamma_ = *static_cast<const double*>(in);
        established_ = 1;
    }
    int CheckSetCaps() override { return established_; }

protected:
    void AnswerGet(TW_UINT16 msg, TW_CAPABILITY* cap) override {
        BuildFix32OneValue(cap, TWTY_FIX32, msg == MSG_GETDEFAULT ? modelGamma_ : current_);
        // Running out of memory keeps its own condition code; other failures are reported as
        // TWCC_CAPBADOPERATION.
        if (g_capResult == TWRC_FAILURE && g_capCondition != TWCC_LOWMEMORY) g_capCondition = TWCC_CAPBADOPERATION;
    }

private:
    double current_ = 2.2;
    double modelGamma_ = 2.2;
    WORD established_ = 0;
};

CFix32RangeCapability g_brightness(ICAP_BRIGHTNESS, {-127, 127, 1, 0, 0});
CFix32RangeCapability g_contrast(ICAP_CONTRAST, {-127, 127, 1, 0, 0});
CFix32RangeCapability g_threshold(ICAP_THRESHOLD, {0, 255, 1, 128, 128});
CFix32RangeCapability g_highlight(ICAP_HIGHLIGHT, {0, 255, 1, 255, 255});
CFix32RangeCapability g_shadow(ICAP_SHADOW, {0, 255, 1, 0, 0});
CIcapGamma g_gamma;

}  // namespace

// The returned pointer refers to an object with static lifetime, so the caller must not delete it.
// Null means the id does not belong to this group.
CCapability* ToneCapability(TW_UINT16 capId) {
    switch (capId) {
        case ICAP_BRIGHTNESS: return &g_brightness;
        case ICAP_CONTRAST: return &g_contrast;
        case ICAP_THRESHOLD: return &g_threshold;
        case ICAP_HIGHLIGHT: return &g_highlight;
        case ICAP_SHADOW: return &g_shadow;
        case ICAP_GAMMA: return &g_gamma;
        default: return nullptr;
    }
}

}  // namespace tamorcap
