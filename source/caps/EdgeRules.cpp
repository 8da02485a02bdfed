// Rules of the page-edge functions: border detection, deskew, undefined
// image size and overscan exclude each other; length detection applies its
// presets; the over/under crop margin keeps its two views (mode and size, and
// one signed value) equal.
#include "source/caps/RuleSupport.h"

#include "source/caps/CapabilityContainerHelpers.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanctlBridge.h"

#include <cmath>

using namespace twsource::rules;

namespace {

constexpr TW_UINT16 kCroppingPriority = ICAP_EXT_A059;
constexpr TW_UINT16 kScanMode = ICAP_EXT_A032;
constexpr TW_UINT32 kDeviceMaximumSize = 0x8100;

// The current value of an optional capability: fallback when it is absent
// (the lookup's condition code is cleared).
TW_UINT32 Optional(CTWAINContainer* c, TW_UINT32 fallback) {
    TW_UINT32 v = fallback;
    if (!CurrentOf(c, v)) {
        twsource::setConditionCode(TWCC_SUCCESS);
        return fallback;
    }
    return v;
}

// A direct set on a container read before; an absent one is skipped.
void SetIfPresent(CTWAINContainer* c, TW_UINT32 value) {
    if (c) SetDirect(c, value);
}

}  // namespace

TW_INT16 CTWAINDS_Vondra::updatePostEdgeFunctions(TW_UINT16 capId, int callMode) {
    CTWAINContainer* border = Find(this, ICAP_AUTOMATICBORDERDETECTION);
    CTWAINContainer* deskew = Find(this, ICAP_AUTOMATICDESKEW);
    CTWAINContainer* undefined = Find(this, ICAP_UNDEFINEDIMAGESIZE);
    const bool b = Optional(border, 0) != 0;
    const bool d = Optional(deskew, 0) != 0;
    const bool u = Optional(undefined, 0) != 0;
    CTWAINContainer* overscan = Find(this, ICAP_OVERSCAN);
    TW_UINT32 o = 0, background = 0;
    if (!CurrentOf(overscan, o) || !Read(this, ICAP_EXT_BACKGROUNDCOLOR, background)) return Fail();
    const TW_UINT32 h = Optional(Find(this, ICAP_EXT_HOLEPUNCHREMOVAL), 0);
    const TW_UINT32 priority = Optional(Find(this, kCroppingPriority), 0);
    const TW_UINT32 scanMode = Optional(Find(this, kScanMode), 0);

    switch (capId) {
    case ICAP_UNDEFINEDIMAGESIZE:
        if (!u) break;
        SetIfPresent(deskew, 0);
        if (m_ScannerID == 64 || m_ScannerID == 65) {
            // These models find the length with border detection instead.
            SetIfPresent(undefined, 0);
            SetIfPresent(border, 1);
            SetIfPresent(overscan, 0);
        } else {
            SetIfPresent(border, 0);
        }
        break;
    case ICAP_OVERSCAN:
        if (o == 0) break;
        SetIfPresent(deskew, 0);
        SetIfPresent(border, 0);
        break;
    case ICAP_AUTOMATICBORDERDETECTION:
        if (!b) break;
        SetIfPresent(deskew, 0);
        SetIfPresent(undefined, 0);
        SetIfPresent(overscan, 0);
        if (priority == 1 && scanMode != 0 && SetOneValueCapability(this, kScanMode, 0) != TWRC_SUCCESS)
            return Fail();
        break;
    case ICAP_AUTOMATICDESKEW:
        if (!d) break;
        SetIfPresent(border, 0);
        SetIfPresent(undefined, 0);
        SetIfPresent(overscan, 0);
        break;
    case ICAP_EXT_HOLEPUNCHREMOVAL: {
        const TW_UINT32 carrier = Optional(Find(this, ICAP_EXT_CARRIERSHEET), 0);
        if (h != 0 && carrier != 0 && SetOneValueCapability(this, ICAP_EXT_CARRIERSHEET, 0) != TWRC_SUCCESS)
            return Fail();
        break;
    }
    default: break;  // the background colour changes nothing
    }

    // The ISIS bridge scans the device maximum in portrait when the settings
    // window turns border detection on.
    const bool borderNow = Optional(Find(this, ICAP_AUTOMATICBORDERDETECTION), 0) != 0;
    if (getDsType() == DS_TYPE_ISIS && callMode == CALLMODE_GUI && capId == ICAP_AUTOMATICBORDERDETECTION &&
        borderNow) {
        if (!m_Bridge || !m_Bridge->SetOneValueCap(ICAP_ORIENTATION, TWTY_UINT16, 0)) return Fail();
        const auto mirror = m_InternalCapMap.find(INTERNAL_CAP_B001);
        if (mirror == m_InternalCapMap.end() || !MultiStreamIntCapSetCurrent(mirror->second, 0, CALLMODE_APPLICATION))
            return Fail();
        CTWAINContainer* sizes = Find(this, ICAP_SUPPORTEDSIZES);
        if (!sizes || !MultiStreamIntCapSetCurrent(sizes, kDeviceMaximumSize, CALLMODE_APPLICATION)) return Fail();
        updatePostDependencies(MSG_SET, ICAP_SUPPORTEDSIZES, nullptr, CALLMODE_GUI);
    }
    return adjustFrames();
}

TW_INT16 CTWAINDS_Vondra::updatePostLengthdetection() {
    constexpr TW_UINT32 kUnchanged = 0xFFFFFFFF;
    struct Preset {
        TW_UINT32 value;
        TW_UINT32 background, border, undefined, deskew, overscan;
    };
    static constexpr Preset kPresets[] = {
        {0, 0x10, 0, 0, 0, 0},
        {5, 0x20, kUnchanged, 1, kUnchanged, 0},
        {7, 0x20, kUnchanged, 1, kUnchanged, 4},
        {11, 0x10, kUnchanged, 1, kUnchanged, 4},
    };
    const TW_UINT32 v = Optional(Find(this, ICAP_EXT_LENGTHDETECTION), 0);
    for (const Preset& p : kPresets) {
        if (p.value != v) continue;
        const std::pair<TW_UINT16, TW_UINT32> sets[] = {
            {ICAP_EXT_BACKGROUNDCOLOR, p.background}, {ICAP_AUTOMATICBORDERDETECTION, p.border},
            {ICAP_UNDEFINEDIMAGESIZE, p.undefined},   {ICAP_AUTOMATICDESKEW, p.deskew},
            {ICAP_OVERSCAN, p.overscan},
        };
        for (const auto& [id, value] : sets)
            if (value != kUnchanged) SetOneValueCapability(this, id, value);
        break;
    }
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::updatePostOverscanPreset() {
    TW_UINT32 v = 0;
    if (!Read(this, ICAP_EXT_OVERSCAN, v)) return Fail();
    if ((v != 1 && v != 4) || m_ScannerID != 17) return TWRC_SUCCESS;
    if (!SetDirect(Find(this, ICAP_EXT_OVER_UNDER_CROP), 1) || !SetDirect(Find(this, ICAP_EXT_OVER_UNDER_CROPSIZE), 5) ||
        !SetDirectFloat(Find(this, ICAP_EXT_OVUDCROP), 5.0f))
        return Fail();
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::updatePostOverUnderCrop(TW_UINT16 capId) {
    CTWAINContainer* mode = Find(this, ICAP_EXT_OVER_UNDER_CROP);
    CTWAINContainer* size = Find(this, ICAP_EXT_OVER_UNDER_CROPSIZE);
    CTWAINContainer* margin = Find(this, ICAP_EXT_OVUDCROP);
    TW_UINT32 m = 0, z = 0;
    float signedMargin = 0.0f;
    if (!CurrentOf(mode, m) || !CurrentOf(size, z) || !CurrentFloat(margin, signedMargin)) return Fail();
    if (capId == ICAP_EXT_OVUDCROP) {
        const float n = std::trunc(signedMargin);
        const bool inRange = n >= -5.0f && n <= 5.0f;
        const TW_UINT32 newMode = !inRange || n == 0.0f ? 0 : n < 0.0f ? 2 : 1;
        const TW_UINT32 newSize = inRange ? static_cast<TW_UINT32>(std::fabs(n)) : 0;
        if (!SetDirect(mode, newMode) || !SetDirect(size, newSize)) return Fail();
        return TWRC_SUCCESS;
    }
    float value = 0.0f;
    if (z >= 1 && z <= 5 && (m == 1 || m == 2)) value = m == 1 ? static_cast<float>(z) : -static_cast<float>(z);
    return SetDirectFloat(margin, value) ? TWRC_SUCCESS : Fail();
}
