// The rules that tie the pixel type to the automatic colour functions and
// the cameras of a side, automatic sense medium, and the restore of what the
// pre-scan adjustment saved for automatic sense medium.
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/RuleSupport.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ScanctlBridge.h"

using namespace twsource::rules;

namespace {

// Sets the multi-image mode of the sides the individual mode addresses.
void SetModeBySide(CTWAINDS_Vondra* ds, int mode) {
    if (ds->m_IndividualMode == 0) ds->m_MultiImageMode[0] = ds->m_MultiImageMode[1] = mode;
    else ds->m_MultiImageMode[ds->m_IndividualMode == 1 ? 0 : 1] = mode;
}

bool ProfileOrGui(CTWAINDS_Vondra* ds, int callMode) {
    return callMode == CALLMODE_GUI ||
           (callMode == CALLMODE_PROFILE && (ds->m_State >= DS_STATE_ENABLED || ds->m_UiOpening));
}

// ICAP_PIXELTYPE offers all three types, or is reset and its rule run.
bool OfferAllPixelTypes(CTWAINDS_Vondra* ds) {
    CTWAINContainer* pt = Find(ds, ICAP_PIXELTYPE);
    if (!pt) return false;
    if (Offers(pt, 0) && Offers(pt, 1) && Offers(pt, 2)) return true;
    if (!ds->MultiStreamCapReset(pt, nullptr, CALLMODE_GUI)) return false;
    return ds->updatePostDependencies(MSG_RESET, ICAP_PIXELTYPE, nullptr, CALLMODE_GUI) != TWRC_FAILURE;
}

}  // namespace

TW_INT16 CTWAINDS_Vondra::updatePostPixeltype(TW_CAPABILITY* cap, int callMode) {
    const int looked = getCurrentSide();
    const int m = m_MultiImageMode[looked];
    TW_UINT32 p = 0;
    if (!Read(this, ICAP_PIXELTYPE, p)) return Fail();
    const COLOR_MODE colour = ColorOf(p);
    if (m_IndividualMode == 0) m_ColorMode[0] = m_ColorMode[1] = colour;
    else m_ColorMode[m_IndividualMode == 1 ? 0 : 1] = colour;
    if (m != 0 && cap && callMode == CALLMODE_APPLICATION) {
        const int s = getMoveToSingleimageMode();
        const bool move = (cap->ConType == TWON_ONEVALUE && s != 2) || (cap->ConType == TWON_ENUMERATION && s == 1);
        if (move && !moveToSingleimage()) return Fail();
    }
    if (p != 0 && !SetAll(this, Find(this, ICAP_JPEGPIXELTYPE), p, true)) return Fail();
    // Cameras of the side(s): the first enabled camera of the basic set moves to the camera of p.
    const int current = getCurrentSide();
    for (int side : {current, 1 - current}) {
        if (side != current && m_IndividualMode != 0) break;
        if (m_MultiImageMode[side] == 2) continue;
        int first = -1;
        for (int i = 0; i < 3 && first < 0; ++i)
            if (m_CameraEnabled[side * 3 + i]) first = i;
        if (first < 0 || static_cast<TW_UINT32>(first) == p) continue;
        TW_UINT32 feeder = 0;
        const bool ok = Read(this, CAP_FEEDERENABLED, feeder) && setValueOneCameraCore(0, side, first, false, feeder != 0) &&
                        Read(this, CAP_FEEDERENABLED, feeder) && setValueOneCameraCore(0, side, colour, true, feeder != 0);
        if (!ok) {
            twsource::setConditionCode(TWCC_BUMMER);  // soft: the set itself stands
            return TWRC_SUCCESS;
        }
    }
    if (cap && callMode == CALLMODE_APPLICATION && m_State == DS_STATE_OPEN) {
        for (int side = 0; side < 2; ++side) {
            const int32_t saved = m_IndividualMode;
            m_IndividualMode = side + 1;
            CTWAINContainer* pt = Find(this, ICAP_PIXELTYPE);
            m_IndividualMode = saved;
            if (!pt) return Fail();
            TW_UINT16 n = 0;
            for (TW_UINT16 type : {TW_UINT16{0}, TW_UINT16{1}, TW_UINT16{2}})
                if (Offers(pt, type)) m_ScanPixelTypes[side][n++] = type;
            m_ScanPixelTypeCount[side] = n;
        }
    }
    return updateSupportedsizes() ? TWRC_SUCCESS : Fail();
}

TW_INT16 CTWAINDS_Vondra::updatePostAutomaticcolorenabled(int callMode) {
    TW_UINT32 a = 0;
    if (!Read(this, ICAP_AUTOMATICCOLORENABLED, a)) return Fail();
    const int m = getMultiImageMode();
    if (a != 0 || (m >= 3 && m <= 6 && m_IndividualMode == 0))
        if (SyncFrameMode(this, callMode, a != 0) != TWRC_SUCCESS) return TWRC_FAILURE;
    if (a == 0 && callMode != CALLMODE_SOURCE && callMode != CALLMODE_PROFILE && getMultiImageMode() >= 3 &&
        getMultiImageMode() <= 6 && !copyCapsFromCurrentStreamToOtherStreams())
        return Fail();
    if (a != 0) {
        TW_UINT32 scanMode = 0;
        if (Read(this, ICAP_EXT_A032, scanMode) && scanMode != 0 &&
            SetOneValueCapability(this, ICAP_EXT_A032, 0) != TWRC_SUCCESS)
            return Fail();
        if (getMultiImageMode() == 2 && !updateCameraForMultiimageSetting(0, false)) return Fail();
        if (ScannerType(this) == 8 && getMultiImageMode() == 7) {
            if (!SetAll(this, Find(this, ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED), 0, true) ||
                !updateCameraForMultiimageSetting(0, false))
                return Fail();
        }
    }
    if (!updateAutomaticColorMode(true, callMode)) return Fail();
    if (a != 0 && ProfileOrGui(this, callMode) && !OfferAllPixelTypes(this)) return Fail();
    return updateSupportedsizes() ? TWRC_SUCCESS : Fail(TWCC_LOWMEMORY);
}

bool CTWAINDS_Vondra::updateAutomaticColorMode(bool fromEnabledRule, int callMode) {
    TW_UINT32 a = 0;
    if (!Read(this, ICAP_AUTOMATICCOLORENABLED, a)) return Record();
    int mode = 0;
    if (a != 0) {
        TW_UINT32 n = 0, b = 0;
        if (!Read(this, ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, n) ||
            !Read(this, ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE, b)) {
            twsource::setConditionCode(TWCC_BUMMER);
            return true;
        }
        mode = n != 0 ? 4 : b == 1 ? 5 : b == 2 ? 3 : 6;
    } else {
        if (!fromEnabledRule) return true;
        const int m = getMultiImageMode();
        if (m == 1 && callMode == CALLMODE_GUI) return true;
        if (!(m == 1 || (m >= 3 && m <= 6))) return true;
        mode = 0;
    }
    setMultiImageMode(static_cast<MULTIIMAGE_MODE>(mode));
    if (a == 0) return true;
    CTWAINContainer* pt = Find(this, ICAP_PIXELTYPE);
    const TW_UINT32 want = mode == 4 ? 1 : 0;
    if (!pt) {
        twsource::setConditionCode(TWCC_BUMMER);
        return true;
    }
    if (!Offers(pt, want)) return true;
    if (!SetAll(this, pt, want) || updatePostDependencies(MSG_SET, ICAP_PIXELTYPE, nullptr, callMode) == TWRC_FAILURE)
        twsource::setConditionCode(TWCC_BUMMER);
    return true;
}

TW_INT16 CTWAINDS_Vondra::updatePostAutomaticcolorbylengthEnabled(int callMode) {
    TW_UINT32 c = 0;
    if (!Read(this, ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED, c)) return Fail();
    const int m = getMultiImageMode();
    if (!(c == 0 && (m != 7 || m_IndividualMode != 0)))
        if (SyncFrameMode(this, callMode, c != 0) != TWRC_SUCCESS) return TWRC_FAILURE;
    if (c == 0 && callMode != CALLMODE_SOURCE && callMode != CALLMODE_PROFILE && getMultiImageMode() == 7 &&
        !copyCapsFromCurrentStreamToOtherStreams())
        return Fail();
    if (c != 0) {
        TW_UINT32 scanMode = 0;
        if (Read(this, ICAP_EXT_A032, scanMode) && scanMode != 0 &&
            SetOneValueCapability(this, ICAP_EXT_A032, 0) != TWRC_SUCCESS)
            return Fail();
        const int now = getMultiImageMode();
        if (now == 2 && !updateCameraForMultiimageSetting(0, false)) return Fail();
        if (now >= 3 && now <= 6 && !SetAll(this, Find(this, ICAP_AUTOMATICCOLORENABLED), 0, true)) return Fail();
        if (ProfileOrGui(this, callMode) && !OfferAllPixelTypes(this)) return Fail();
        if (getMultiImageMode() != 7) {
            const int side = getCurrentSide();
            if (!setCurrentVStream(m_ColorByLengthStreams[side][0]) || !updateCameraForMultiimageSetting(0, false))
                return Fail();
        }
        SetModeBySide(this, 7);
    } else {
        const int now = getMultiImageMode();
        if (now == 7 || (now == 1 && callMode != CALLMODE_GUI)) SetModeBySide(this, 0);
    }
    return updateSupportedsizes() ? TWRC_SUCCESS : Fail(TWCC_LOWMEMORY);
}

TW_INT16 CTWAINDS_Vondra::updatePostAutomaticsensemedium(int callMode) {
    TW_UINT32 a = 0;
    if (!Read(this, CAP_AUTOMATICSENSEMEDIUM, a)) return Fail();
    if (callMode == CALLMODE_GUI && a != 0) {
        if (m_Bridge) m_Bridge->SetOneValueCap(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        updatePostDependencies(MSG_SET, CAP_FEEDERENABLED, nullptr, CALLMODE_APPLICATION);
    }
    if (getDsType() == DS_TYPE_ISIS && a != 0) {
        if (m_Bridge) m_Bridge->SetOneValueCap(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
        updatePostDependencies(MSG_SET, CAP_DUPLEXENABLED, nullptr, CALLMODE_APPLICATION);
        if (m_Bridge) m_Bridge->SetOneValueCap(CAP_EXT_FEEDSIDEORDER, TWTY_UINT16, 0);
        updatePostDependencies(MSG_SET, CAP_EXT_FEEDSIDEORDER, nullptr, CALLMODE_APPLICATION);
        if (m_IndividualMode == 2) SetOneValueCapability(this, CAP_CAMERASIDE, 1);
    }
    TW_UINT32 cs = 0;
    if (a != 0 && Read(this, ICAP_EXT_CARRIERSHEET, cs) && cs != 0)
        return static_cast<TW_INT16>(SetOneValueCapability(this, ICAP_EXT_CARRIERSHEET, 0));
    twsource::setConditionCode(TWCC_SUCCESS);
    return TWRC_SUCCESS;
}

bool CTWAINDS_Vondra::restoreAutomaticsensemediumInfo() {
    AutoSenseMediumSnapshot& snap = m_AutoSenseSnapshot;
    if (!snap.valid) return true;
    snap.valid = false;
    m_IndividualMode = snap.individualMode;
    const bool applyRules = !(snap.feederEnabled && snap.individualMode == 2 && getDsType() == DS_TYPE_TWAIN);
    if (!setFeedType(snap.feederEnabled, applyRules)) return false;
    const auto size = static_cast<TW_UINT32>(snap.supportedSizes);
    const int type = ScannerType(this);
    if (snap.feederEnabled && (size == TWSS_MAXSIZE || (size >= 0x8001 && size <= 0x800A) ||
                               (size >= 0x8021 && size <= 0x8023) || (size == TWSS_USLEGAL && type != 1))) {
        if (!SetDirect(Find(this, ICAP_SUPPORTEDSIZES), size)) {
            twsource::setConditionCode(TWCC_BUMMER);
            return true;
        }
        updatePostDependencies(MSG_SET, ICAP_SUPPORTEDSIZES, nullptr, CALLMODE_APPLICATION);
    }
    auto plain = [this](TW_UINT16 id) { return DeviceContainer(this, id); };
    if (size == TWSS_NONE) {
        CTWAINContainer *w = plain(ICAP_EXT_PAPERWIDTH), *wi = plain(ICAP_EXT_PAPERWIDTH_INDUNIT);
        CTWAINContainer *l = plain(ICAP_EXT_PAPERLENGTH), *li = plain(ICAP_EXT_PAPERLENGTH_INDUNIT);
        if (!w || !wi || !l || !li) return Record();
        SetDirectFloat(w, snap.paperWidth);
        SetDirectFloat(wi, snap.paperWidth);
        updatePostDependencies(MSG_SET, ICAP_EXT_PAPERWIDTH, nullptr, CALLMODE_APPLICATION);
        SetDirectFloat(l, snap.paperLength);
        SetDirectFloat(li, snap.paperLength);
        updatePostDependencies(MSG_SET, ICAP_EXT_PAPERLENGTH, nullptr, CALLMODE_APPLICATION);
    }
    for (int s = TARGET_STREAM_FIRST; s <= TARGET_STREAM_LAST; ++s) {
        CTWAINContainer* c = findCapfromMultimap(ICAP_FRAMES, static_cast<TARGET_STREAM>(s), FEEDMEDIA_CURRENT);
        if (!c || c->GetContainerKind() != CONTAINER_KIND_FRAME ||
            !static_cast<CTWAINContainerFrame*>(c)->ReplaceWithFrame(snap.frames[s - TARGET_STREAM_FIRST]))
            return Record();
    }
    if (m_SettingMode != 0 && m_IndividualMode != 0 && m_MultiImageMode[1] != 7) {
        if (!setFalseAllCamera(1)) return true;
        m_MultiImageMode[1] = snap.backMultiImageMode;
        m_CapsetMode[1] = snap.backCapsetMode;
        m_ColorMode[1] = snap.backColorMode;
        for (int i = 0; i < snap.backCameraCount && i < 3; ++i) {
            const auto code = static_cast<TW_UINT32>(snap.backCameras[i]);
            const int capset = code < 0x8000 ? 0 : code < 0x8100 ? 1 : 2;
            const TW_UINT32 pixel = code & ~0x8100u;
            if (!setValueOneCamera(capset, 1, pixel == 0 ? 0 : pixel == 1 ? 1 : 2, true)) return Record();
        }
    }
    if (!m_Bridge) return Record();
    TW_HANDLE h = _DSM_Alloc(sizeof(TW_ONEVALUE));
    if (!h) {
        twsource::setConditionCode(TWCC_LOWMEMORY);
        return true;
    }
    auto* p = static_cast<uint8_t*>(_DSM_LockMemory(h));
    if (!p) {
        _DSM_Free(h);
        twsource::setConditionCode(TWCC_LOWMEMORY);
        return true;
    }
    twsource::caps::Put16(p, TWTY_UINT16);
    twsource::caps::Put32(p + 2, m_SettingMode == 1 ? 2 : 0);
    _DSM_UnlockMemory(h);
    TW_CAPABILITY order{CAP_EXT_FEEDSIDEORDER, TWON_ONEVALUE, h};
    const TW_UINT16 rc = m_Bridge->CallDSEntry(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &order);
    _DSM_Free(h);
    if (rc != TWRC_SUCCESS) {
        TW_UINT16 cc = TWCC_BUMMER;
        m_Bridge->GetLastConditionCode(&cc);
        twsource::setConditionCode(static_cast<short>(cc));
        return false;
    }
    updatePostDependencies(MSG_SET, CAP_EXT_FEEDSIDEORDER, nullptr, CALLMODE_APPLICATION);
    if (snap.verticalLineReduction && !SetDirect(Find(this, ICAP_EXT_VERTICALLINEREDUCTION), 1)) return false;
    if (type == 8) {
        if (!SetDirectFloat(Find(this, ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZE), snap.customA061) ||
            !SetDirectFloat(Find(this, ICAP_EXT_MULTIFEED_MODECHANGE_SIZE), snap.customA05D))
            return false;
    }
    return SetDirectFloat(Find(this, ICAP_EXT_DIGITALENDORSERYOFFSET), snap.digitalEndorserYOffset);
}
