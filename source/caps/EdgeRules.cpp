// The page-edge rules: border detection, deskew, undefined image size and
// overscan exclude each other, the length-detection presets, the over/under
// crop preset of one model and the two views of the over/under crop margin.
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/RuleSupport.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanctlBridge.h"

#include <cmath>
#include <cstdlib>
#include <utility>

using namespace twsource::rules;

namespace {

constexpr TW_UINT32 kDeviceMaximumSize = 0x8100;
constexpr TW_UINT32 kOverscanAllSides = 4;
constexpr int kMaxOverUnderCrop = 5;

// A value read with a default; the absence records condition code 0.
TW_UINT32 ReadSoft(CTWAINDS_Vondra* ds, TW_UINT16 capId, CTWAINContainer*& c) {
    c = Find(ds, capId);
    TW_UINT32 v = 0;
    if (!CurrentOf(c, v)) {
        twsource::setConditionCode(TWCC_SUCCESS);
        return 0;
    }
    return v;
}

// One row of the length-detection presets; kKeep leaves a capability alone.
constexpr TW_UINT32 kKeep = 0xFFFFFFFF;
struct LengthPreset {
    TW_UINT32 detection, background, border, undefinedSize, deskew, overscan;
};
constexpr LengthPreset kLengthPresets[] = {
    {0, 0x10, 0, 0, 0, 0},
    {5, 0x20, kKeep, 1, kKeep, 0},
    {7, 0x20, kKeep, 1, kKeep, kOverscanAllSides},
    {11, 0x10, kKeep, 1, kKeep, kOverscanAllSides},
};

}  // namespace

TW_INT16 CTWAINDS_Vondra::updatePostEdgeFunctions(TW_UINT16 capId, int callMode) {
    CTWAINContainer *border = nullptr, *deskew = nullptr, *undefinedSize = nullptr, *unused = nullptr;
    const TW_UINT32 b = ReadSoft(this, ICAP_AUTOMATICBORDERDETECTION, border);
    const TW_UINT32 d = ReadSoft(this, ICAP_AUTOMATICDESKEW, deskew);
    const TW_UINT32 u = ReadSoft(this, ICAP_UNDEFINEDIMAGESIZE, undefinedSize);
    CTWAINContainer* overscan = Find(this, ICAP_OVERSCAN);
    TW_UINT32 o = 0, background = 0;
    if (!CurrentOf(overscan, o) || !Read(this, ICAP_EXT_BACKGROUNDCOLOR, background)) return Fail();
    const TW_UINT32 h = ReadSoft(this, ICAP_EXT_HOLEPUNCHREMOVAL, unused);
    const TW_UINT32 priority = ReadSoft(this, ICAP_EXT_A059, unused);
    const TW_UINT32 scanMode = ReadSoft(this, ICAP_EXT_A032, unused);
    ReadSoft(this, ICAP_EXT_EDGECORRECTIONENABLED, unused);

    // Direct sets on the containers read above; an absent one is skipped.
    auto off = [](CTWAINContainer* c) {
        if (c) SetDirect(c, 0);
    };
    switch (capId) {
    case ICAP_UNDEFINEDIMAGESIZE:
        if (!u) break;
        off(deskew);
        if (m_ScannerID == 64 || m_ScannerID == 65) {
            off(undefinedSize);
            if (border) SetDirect(border, 1);
            off(overscan);
        } else {
            off(border);
        }
        break;
    case ICAP_OVERSCAN:
        if (o != 0) {
            off(deskew);
            off(border);
        }
        break;
    case ICAP_AUTOMATICBORDERDETECTION:
        if (b) {
            off(deskew);
            off(undefinedSize);
            off(overscan);
        }
        if (priority == 1 && scanMode != 0 && SetOneValueCapability(this, ICAP_EXT_A032, 0) != TWRC_SUCCESS)
            return Fail();
        break;
    case ICAP_AUTOMATICDESKEW:
        if (d) {
            off(border);
            off(undefinedSize);
            off(overscan);
        }
        break;
    case ICAP_EXT_HOLEPUNCHREMOVAL: {
        TW_UINT32 sheet = 0;
        if (!Read(this, ICAP_EXT_CARRIERSHEET, sheet)) sheet = 0;
        if (h != 0 && sheet != 0 && SetOneValueCapability(this, ICAP_EXT_CARRIERSHEET, 0) != TWRC_SUCCESS)
            return Fail();
        break;
    }
    default: break;  // the background colour changes nothing
    }

    TW_UINT32 borderNow = 0;
    if (!Read(this, ICAP_AUTOMATICBORDERDETECTION, borderNow)) borderNow = 0;
    if (getDsType() == DS_TYPE_ISIS && callMode == CALLMODE_GUI && capId == ICAP_AUTOMATICBORDERDETECTION &&
        borderNow) {
        // Border detection under the ISIS bridge scans the device maximum upright.
        if (!m_Bridge || !m_Bridge->SetOneValueCap(ICAP_ORIENTATION, TWTY_UINT16, 0)) return Fail();
        const auto mirror = m_InternalCapMap.find(INTERNAL_CAP_B001);
        if (mirror == m_InternalCapMap.end() || !SetDirect(mirror->second, 0)) return Fail();
        CTWAINContainer* sizes = Find(this, ICAP_SUPPORTEDSIZES);
        if (!sizes || !MultiStreamIntCapSetCurrent(sizes, kDeviceMaximumSize, CALLMODE_APPLICATION)) return Fail();
        updatePostDependencies(MSG_SET, ICAP_SUPPORTEDSIZES, nullptr, CALLMODE_GUI);
    }
    return adjustFrames();
}

TW_INT16 CTWAINDS_Vondra::updatePostLengthdetection() {
    TW_UINT32 v = 0;
    if (!Read(this, ICAP_EXT_LENGTHDETECTION, v)) v = 0;
    for (const LengthPreset& p : kLengthPresets) {
        if (p.detection != v) continue;
        const std::pair<TW_UINT16, TW_UINT32> sets[] = {{ICAP_EXT_BACKGROUNDCOLOR, p.background},
                                                        {ICAP_AUTOMATICBORDERDETECTION, p.border},
                                                        {ICAP_UNDEFINEDIMAGESIZE, p.undefinedSize},
                                                        {ICAP_AUTOMATICDESKEW, p.deskew},
                                                        {ICAP_OVERSCAN, p.overscan}};
        for (const auto& [id, value] : sets)
            if (value != kKeep) SetOneValueCapability(this, id, value);  // each cascades; results ignored
    }
    twsource::setConditionCode(TWCC_SUCCESS);
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::updatePostExtOverscan() {
    TW_UINT32 v = 0;
    if (!Read(this, ICAP_EXT_OVERSCAN, v)) return Fail();
    if (!((v == 1 || v == 4) && m_ScannerID == 17)) return TWRC_SUCCESS;
    if (!SetDirect(Find(this, ICAP_EXT_OVER_UNDER_CROP), 1) ||
        !SetDirect(Find(this, ICAP_EXT_OVER_UNDER_CROPSIZE), kMaxOverUnderCrop) ||
        !SetDirectFloat(Find(this, ICAP_EXT_OVUDCROP), static_cast<float>(kMaxOverUnderCrop)))
        return Fail();
    return TWRC_SUCCESS;
}

TW_INT16 CTWAINDS_Vondra::updatePostOverUnderCrop(TW_UINT16 capId) {
    CTWAINContainer* mode = Find(this, ICAP_EXT_OVER_UNDER_CROP);
    CTWAINContainer* size = Find(this, ICAP_EXT_OVER_UNDER_CROPSIZE);
    CTWAINContainer* margin = Find(this, ICAP_EXT_OVUDCROP);
    if (!mode || !size || !margin) return Fail();
    if (capId == ICAP_EXT_OVUDCROP) {
        float f = 0.0f;
        if (!CurrentFloat(margin, f)) return Fail();
        const double n = std::trunc(static_cast<double>(f));
        const bool inRange = n >= -kMaxOverUnderCrop && n <= kMaxOverUnderCrop;
        const auto whole = static_cast<int>(inRange ? n : 0);
        const TW_UINT32 m = whole < 0 ? 2 : whole > 0 ? 1 : 0;
        if (!SetDirect(mode, m) || !SetDirect(size, static_cast<TW_UINT32>(std::abs(whole)))) return Fail();
        return TWRC_SUCCESS;
    }
    TW_UINT32 m = 0, z = 0;
    if (!CurrentOf(mode, m) || !CurrentOf(size, z)) return Fail();
    float value = 0.0f;
    if (z >= 1 && z <= static_cast<TW_UINT32>(kMaxOverUnderCrop)) {
        if (m == 1) value = static_cast<float>(z);
        else if (m == 2) value = -static_cast<float>(z);
    }
    return SetDirectFloat(margin, value) ? TWRC_SUCCESS : Fail();
}
