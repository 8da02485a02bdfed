// The rules that keep the sides and cameras consistent with the feeder,
// duplex, feed side, camera side, individual settings, camera enables and
// the multi-image setting.
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/RuleSupport.h"
#include "source/caps/classes/CapabilityClasses.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ScanctlBridge.h"

#include <cstring>

using namespace twsource::rules;

namespace {

// Runs body with the individual mode addressing one side (1 front, 2 back).
template <class Body>
auto WithSide(CTWAINDS_Vondra* ds, int mode, Body body) {
    // The saved mode is put back after body returns by whatever path, so the rules that follow see
    // the side the user selected. body must return a value, because its result is held in a
    // variable while the mode is restored.
    const int32_t saved = ds->m_IndividualMode;
    ds->m_IndividualMode = mode;
    auto result = body();
    ds->m_IndividualMode = saved;
    return result;
}

}  // namespace

// Keeps bit 0 of m_FrameMode equal to b, but only for application calls and only while the zone
// crop mode can be changed. With m_FrameMode 6 and b true the value set is 7; with 7 and b false
// it is 6, so the other bits survive.
TW_INT16 twsource::rules::SyncFrameMode(CTWAINDS_Vondra* ds, int callMode, bool b) {
    if (callMode != CALLMODE_APPLICATION || !ds->IsChangeZoneCropMode()) return TWRC_SUCCESS;
    // Leaves early when the bit already matches, which avoids a capability set and whatever rules
    // it would start.
    if (((ds->m_FrameMode & 1u) != 0) == b) return TWRC_SUCCESS;
    const TW_UINT32 mode = b ? (ds->m_FrameMode | 1u) : (ds->m_FrameMode & ~1u);
    return SetOneValueCapability(ds, ICAP_EXT_FRAMEMODE, mode) == TWRC_SUCCESS ? TWRC_SUCCESS : Fail();
}

// Brings m_SettingMode, the camera enables and the per-side state in line with feeder, duplex and
// feed side order. m_SettingMode is 0 for front only, 1 for back only and 2 for both sides. The
// work runs in a fixed order: conflicting capabilities off, new values read, cameras moved from
// the old mode, the new mode stored, then sizes and frames that depend on it.
TW_INT16 CTWAINDS_Vondra::updatePostFeederDuplex(TW_UINT16 capId, int callMode) {
    const bool gui = callMode == CALLMODE_GUI;
    TW_UINT32 f = 0;
    // While this flag is set, the carrier sheet and the other conflicting capabilities are left
    // alone and only the side handling below takes place.
    if (!m_CarrierSheetRuleBusy) {
        if (!Read(this, CAP_FEEDERENABLED, f)) return Fail();
        // The carrier sheet is switched off by each change that comes here except turning the
        // feeder on. The read is optional: a scanner without the capability simply skips the set.
        if (f == 0 || capId != CAP_FEEDERENABLED) {
            TW_UINT32 cs = 0;
            if (isScanctlSupportedCap(ICAP_EXT_CARRIERSHEET) && Read(this, ICAP_EXT_CARRIERSHEET, cs) && cs != 0 &&
                SetOneValueCapability(this, ICAP_EXT_CARRIERSHEET, 0) != TWRC_SUCCESS)
                return Fail();
        }
        // Turning the feeder off also clears these two settings. If automatic medium sensing was
        // on when ICAP_EXT_A059 is cleared, m_CropPriorityRestore remembers that.
        if (f == 0 && capId == CAP_FEEDERENABLED) {
            TW_UINT32 priority = 0, sense = 0, vlr = 0;
            if (Read(this, ICAP_EXT_A059, priority) && priority != 0) {
                if (Read(this, CAP_AUTOMATICSENSEMEDIUM, sense) && sense != 0) m_CropPriorityRestore = true;
                if (SetOneValueCapability(this, ICAP_EXT_A059, 0) != TWRC_SUCCESS) return Fail();
            }
            if (Read(this, ICAP_EXT_VERTICALLINEREDUCTION, vlr) && vlr != 0 &&
                SetOneValueCapability(this, ICAP_EXT_VERTICALLINEREDUCTION, 0) != TWRC_SUCCESS)
                return Fail();
        }
        // The optional reads above may fail without that being an error, so the condition code is
        // reset to success.
        twsource::setConditionCode(TWCC_SUCCESS);
    }
    TW_UINT32 d = 0, o = 0;
    // The two-sided state comes from the capability that was just changed, since the other one is
    // not yet in step with it.
    if (!Read(this, capId == CAP_EXT_DUALSIDE ? CAP_EXT_DUALSIDE : CAP_DUPLEXENABLED, d)) return Fail();
    if ((capId == CAP_DUPLEXENABLED || capId == CAP_EXT_DUALSIDE) && isScanctlSupportedCap(CAP_DUPLEX)) {
        // CAP_DUPLEXENABLED and CAP_EXT_DUALSIDE mirror each other. The partner is written
        // straight through the bridge and not through SetOneValueCapability.
        const TW_UINT16 other = capId == CAP_DUPLEXENABLED ? CAP_EXT_DUALSIDE : CAP_DUPLEXENABLED;
        if (!m_Bridge || !m_Bridge->SetOneValueCap(other, TWTY_BOOL, d ? 1 : 0)) return Fail();
    }
    // The feeder is read again because the block above, which also fills f, is skipped while the
    // carrier sheet flag is set.
    if (!Read(this, CAP_FEEDERENABLED, f) || !Read(this, CAP_EXT_FEEDSIDEORDER, o)) return Fail();
    // Without the feeder the feed side order has no effect and the front is used.
    if (f == 0) o = 0;
    const bool feeder = f != 0, duplex = d != 0;

    // Configures an added side a (0 front, 1 back).
    auto addSide = [&](int a) -> TW_INT16 {
        // A side in mode 7 gets the first pixel type of its colour-by-length streams as its
        // camera, and its pixel type container, capset mode and colour mode are set to match.
        // Other sides get the basic camera through setTrueBasicOneCamera, which needs the
        // individual mode to point at the side being added.
        if (m_MultiImageMode[a] == 7) {
            const TW_UINT16 pixel = m_ColorByLengthStreams[a][0];
            setValueOneCamera(0, a, pixel, true);
            CTWAINContainer* pt = findCapfromMultimap(ICAP_PIXELTYPE, a == 0 ? TARGET_FRONT : TARGET_BACK,
                                                      FEEDMEDIA_CURRENT);
            if (!SetDirect(pt, pixel)) return Fail();
            m_CapsetMode[a] = 0;
            m_ColorMode[a] = ColorOf(pixel);
            return TWRC_SUCCESS;
        }
        return WithSide(this, a == 0 ? 1 : 2, [this] { return setTrueBasicOneCamera(); }) ? TWRC_SUCCESS
                                                                                            : TWRC_FAILURE;
    };
    const int old = m_SettingMode;
    // Going from both sides to one: k is the side kept and x the side dropped. With feeder on,
    // duplex off and order 2, k is 1 and x is 0, so the front cameras are cleared. If both sides
    // are still scanned, nothing changes here.
    if (old == 2) {
        if (!(feeder && duplex)) {
            const int k = o != 0 ? 1 : 0, x = 1 - k;
            if (!setFalseAllCamera(x)) return TWRC_FAILURE;
            // With shared settings the dropped side takes over the state of the kept one. With
            // individual settings it falls back to capset 0 and the colour mode of its own pixel
            // type, except in mode 7, which is left untouched.
            if (m_IndividualMode == 0) {
                m_CapsetMode[x] = m_CapsetMode[k];
                m_ColorMode[x] = m_ColorMode[k];
            } else if (m_MultiImageMode[x] != 7) {
                m_CapsetMode[x] = 0;
                TW_UINT32 pixel = 0;
                CTWAINContainer* pt = findCapfromMultimap(ICAP_PIXELTYPE, x == 0 ? TARGET_FRONT : TARGET_BACK,
                                                          FEEDMEDIA_CURRENT);
                if (!CurrentOf(pt, pixel)) return Fail();
                m_ColorMode[x] = ColorOf(pixel);
            }
            // Mode 2 stands for a side with at least two cameras enabled, which no longer holds
            // once its cameras are cleared, so it drops to 1.
            if (m_MultiImageMode[x] == 2) m_MultiImageMode[x] = 1;
        }
    } else if (feeder && duplex) {
        // Going from one side to both: c is the side already scanned and a the one added. With old
        // 1, the back is copied to the front when settings are shared; with individual settings
        // the front gets a camera of its own.
        const int c = old, a = 1 - old;
        if (m_IndividualMode == 0) {
            copyCameraFromOneSideToAnotherSide(c);
            m_MultiImageMode[a] = m_MultiImageMode[c];
        } else if (const TW_INT16 rc = addSide(a)) {
            return rc;
        }
    } else {
        // Still a single side, but possibly the other one. n is the side to scan now; nothing is
        // moved when it equals old.
        const int n = feeder && o != 0 ? 1 : 0;
        if (n != old) {
            if (m_IndividualMode == 0) {
                // The copy has to come before the old side's cameras are cleared, otherwise the
                // new side would receive a side with no camera enabled.
                copyCameraFromOneSideToAnotherSide(old);
                m_MultiImageMode[n] = m_MultiImageMode[old];
                if (!setFalseAllCamera(old)) return TWRC_FAILURE;
                if (m_MultiImageMode[old] == 2) m_MultiImageMode[old] = 1;
            } else {
                if (!setFalseAllCamera(old)) return TWRC_FAILURE;
                if (m_MultiImageMode[old] == 2) m_MultiImageMode[old] = 1;
                if (const TW_INT16 rc = addSide(n)) return rc;
            }
        }
    }
    // Stored only now, after the cameras have been moved from the old mode; the steps below work
    // with the new one. Feeder on, duplex off and order 2 give 1, while feeder off gives 0
    // whatever duplex says.
    m_SettingMode = !feeder ? 0 : duplex ? 2 : (o == 2 ? 1 : 0);

    TW_INT16 result = TWRC_SUCCESS;
    if (gui) {
        // The settings GUI must not go on editing a side that is no longer scanned. With the front
        // selected (1) and only the back scanned (m_SettingMode 1), t becomes 2 and both
        // CAP_CAMERASIDE and m_IndividualMode move to the back.
        if ((m_IndividualMode == 1 && m_SettingMode == 1) || (m_IndividualMode == 2 && m_SettingMode == 0)) {
            const TW_UINT32 t = m_SettingMode == 1 ? 2 : 1;
            if (!SetAll(this, Find(this, CAP_CAMERASIDE), t, true)) return Fail();
            m_IndividualMode = static_cast<int32_t>(t);
        }
        if (m_IndividualMode != 0) {
            // A scanned side that was left in mode 1 returns to 0, with the internal multi-image
            // setting written to 1 for that side. The test m_SettingMode != 1 means the front is
            // scanned, != 0 that the back is.
            if (m_SettingMode != 1 && m_MultiImageMode[0] == 1)
                WithSide(this, 1, [this] {
                    m_MultiImageMode[0] = 0;
                    return SetInternalCapValueInt(INTERNAL_ICAP_MULTIIMAGESETTING, 1);
                });
            if (m_SettingMode != 0 && m_MultiImageMode[1] == 1)
                WithSide(this, 2, [this] {
                    m_MultiImageMode[1] = 0;
                    return SetInternalCapValueInt(INTERNAL_ICAP_MULTIIMAGESETTING, 1);
                });
        }
    }
    // The usable area depends on the feeder, so the colour list, sizes, frames and endorser offset
    // are worked out again only when the feeder itself changed.
    if (capId == CAP_FEEDERENABLED) {
        if (!createBackgroundcolorlist()) return Fail();
        TW_UINT32 size = 0;
        if (!Read(this, ICAP_SUPPORTEDSIZES, size)) return Fail();
        if (size == TWSS_MAXSIZE && !setDeviceMaxToCUNSTOMSIZE(true)) return Fail();
        if (gui) {
            if (IsResetFrameAtFeederChanged()) {
                // From here on a failure is kept in result and the remaining steps still run, so
                // the later limits are applied even when a frame could not be updated.
                if (!updateFrames()) result = Fail();
                if (!updateBarcodearea()) result = Fail();
            } else {
                if (adjustFrames() == TWRC_FAILURE) result = TWRC_FAILURE;
                if (adjustBarcodearea() == TWRC_FAILURE) result = TWRC_FAILURE;
            }
            CTWAINContainer* de = DeviceContainer(this, ICAP_EXT_DIGITALENDORSERYOFFSET);
            uint32_t xMax = 0, yMax = 0;
            float v = 0.0f;
            // A missing endorser offset sets a condition code but does not fail the rule. An
            // existing offset is cut to the new maximum: 9.5 with a yMax of 8 becomes 8.
            if (!de) twsource::setConditionCode(TWCC_CAPUNSUPPORTED);
            else if (getDigitalEndorserOffsetMax(&xMax, &yMax) && CurrentFloat(de, v) && v > static_cast<float>(yMax))
                SetDirectFloat(de, static_cast<float>(yMax));
            if (ScannerType(this) == 8 && !updateAutomaticcolorbylengthSize()) result = Fail();
        }
        if (getDsType() == DS_TYPE_ISIS && !feeder && ScannerType(this) != 6 && ScannerType(this) != 7 &&
            !SetDirect(Find(this, ICAP_EXT_AUTOMATICBORDERDETECTIONLP), 0))
            result = Fail();
    }
    if (!updateSupportedsizes()) return Fail(TWCC_LOWMEMORY);
    if (ScannerType(this) == 1 && !feeder) {
        if (CTWAINContainer* vds = Find(this, CAP_EXT_VIRTUALDUPLEXSELECTED)) {
            if (!SetAll(this, vds, 0)) return Fail();
        }
    }
    return result;
}

// A side other than 0 implies individual settings and side 0 implies shared ones, so this brings
// ICAP_EXT_INDIVIDUALSETTING into line and lets updatePostIndividualsetting do the rest.
TW_INT16 CTWAINDS_Vondra::updatePostCameraside(int callMode) {
    TW_UINT32 s = 0, i = 0, duplex = 0, cs = 0;
    if (!Read(this, CAP_CAMERASIDE, s) || !Read(this, ICAP_EXT_INDIVIDUALSETTING, i) ||
        !Read(this, CAP_DUPLEXENABLED, duplex))
        return Fail();
    // The carrier sheet is optional; a failed read counts as off and the condition code is cleared
    // again.
    if (!Read(this, ICAP_EXT_CARRIERSHEET, cs)) cs = 0;
    twsource::setConditionCode(TWCC_SUCCESS);
    if (s != 0) {
        if (cs != 0 && SetOneValueCapability(this, ICAP_EXT_CARRIERSHEET, 0) != TWRC_SUCCESS) return Fail();
        // Must be set before updatePostIndividualsetting is called: that method picks a side by
        // itself when the mode is still 0, which would override the one chosen here.
        m_IndividualMode = s == 1 ? 1 : 2;
        if (i == 0) {
            if (!SetDirect(Find(this, ICAP_EXT_INDIVIDUALSETTING), 1)) return Fail();
            if (updatePostIndividualsetting(callMode) != TWRC_SUCCESS) return Fail();
        }
        return TWRC_SUCCESS;
    }
    // m_IndividualMode still names the side selected before, and the call below uses it to decide
    // which side's settings both sides get.
    if (i == 1) {
        if (!SetDirect(Find(this, ICAP_EXT_INDIVIDUALSETTING), 0)) return Fail();
        if (updatePostIndividualsetting(callMode) != TWRC_SUCCESS) return Fail();
    }
    return TWRC_SUCCESS;
}

// Switches m_IndividualMode and CAP_CAMERASIDE between shared (0) and one side (1 or 2). When they
// already agree with the setting, only the frame mode is synchronised.
TW_INT16 CTWAINDS_Vondra::updatePostIndividualsetting(int callMode) {
    TW_UINT32 i = 0;
    CTWAINContainer* side = Find(this, CAP_CAMERASIDE);
    if (!Read(this, ICAP_EXT_INDIVIDUALSETTING, i) || !side) return Fail();
    if (i != 0 && m_IndividualMode == 0) {
        // Starts on the front unless only the back is scanned.
        m_IndividualMode = m_SettingMode == 1 ? 2 : 1;
        if (!SetAll(this, side, static_cast<TW_UINT32>(m_IndividualMode), true)) return Fail();
    } else if (i == 0 && (m_IndividualMode == 1 || m_IndividualMode == 2)) {
        // Chooses the side whose settings win when they become shared: the scanned one if there is
        // only one, otherwise the one selected. With m_SettingMode 2 and m_IndividualMode 2, t is
        // 1 and the back is copied to the front. The copy is made while the individual mode is
        // still set.
        const int t = m_SettingMode == 0 || m_SettingMode == 1 ? m_SettingMode : (m_IndividualMode == 2 ? 1 : 0);
        copyCapsFromOneSideToAnotherSide(t);
        m_IndividualMode = 0;
        if (!SetAll(this, side, 0, true)) return Fail();
    }
    // Bit 0 of the frame mode is also needed by the multi-image setting, so it is not cleared
    // while a side still has a multi-image mode.
    const bool multi = m_MultiImageMode[0] != 0 || m_MultiImageMode[1] != 0;
    if (!(i == 0 && multi)) return SyncFrameMode(this, callMode, i != 0);
    return TWRC_SUCCESS;
}

// Works in the opposite direction to updatePostFeederDuplex: the enabled cameras decide the
// multi-image modes, duplex and the feed side order.
TW_INT16 CTWAINDS_Vondra::updatePostCameraenabled(int callMode) {
    int count[2] = {};
    // m_CameraEnabled holds 18 flags as capset * 6 + side * 3 + camera. Capset 1, back, camera 2
    // is index 6 + 3 + 2 = 11. count adds up each side over the three capsets.
    for (int capset = 0; capset < 3; ++capset)
        for (int s = 0; s < 2; ++s)
            for (int p = 0; p < 3; ++p) count[s] += m_CameraEnabled[capset * 6 + s * 3 + p] != 0;
    const bool profileLike = callMode == CALLMODE_GUI ||
                             (callMode == CALLMODE_PROFILE && (m_State >= DS_STATE_ENABLED || m_UiOpening));
    for (int s = 0; s < 2; ++s) {
        if (count[s] < 2) {
            if (m_MultiImageMode[s] == 2) m_MultiImageMode[s] = 1;
        } else {
            // Two or more cameras on a side rule out automatic colour, so it is switched off for
            // that side, along with colour by length on scanner type 8. If 0 is not among the
            // values offered, the container is reset instead.
            const bool ok = WithSide(this, s == 0 ? 1 : 2, [this] {
                CTWAINContainer* ac = Find(this, ICAP_AUTOMATICCOLORENABLED);
                if (!ac) return false;
                const bool done = Offers(ac, 0) ? SetAll(this, ac, 0) : MultiStreamCapReset(ac, nullptr, 0);
                if (!done) return false;
                if (ScannerType(this) == 8) {
                    CTWAINContainer* bl = Find(this, ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED);
                    if (!bl) return false;
                    return Offers(bl, 0) ? SetAll(this, bl, 0) : MultiStreamCapReset(bl, nullptr, 0);
                }
                return true;
            });
            if (!ok) return Fail();
            m_MultiImageMode[s] = 2;
        }
        if (m_MultiImageMode[s] != 0 && profileLike) {
            CTWAINContainer* pt = Find(this, ICAP_PIXELTYPE);
            if (!pt) return Fail();
            // With a multi-image mode the pixel types 0, 1 and 2 must all be selectable. After a
            // reset the dependent capabilities are updated explicitly.
            if (!(Offers(pt, 0) && Offers(pt, 1) && Offers(pt, 2))) {
                if (!MultiStreamCapReset(pt, nullptr, CALLMODE_GUI)) return Fail();
                updatePostDependencies(MSG_RESET, ICAP_PIXELTYPE, nullptr, CALLMODE_GUI);
            }
        }
    }
    TW_UINT32 duplex = 0;
    if (!Read(this, CAP_DUPLEXENABLED, duplex)) return Fail();
    // Cameras on both sides while one side is scanned turn duplex on. With shared settings the new
    // side first becomes a copy of the scanned one, which has to happen while m_SettingMode still
    // names that side.
    if (m_SettingMode != 2) {
        if (count[0] > 0 && count[1] > 0) {
            if (m_IndividualMode == 0) {
                if (!copyCameraFromOneSideToAnotherSide(m_SettingMode)) return Fail();
                m_MultiImageMode[1 - m_SettingMode] = m_MultiImageMode[m_SettingMode];
            }
            // A container narrowed to other values would not offer 1, so the capability is reset
            // before it is set.
            if (!Offers(Find(this, CAP_DUPLEXENABLED), 1) && m_Bridge) m_Bridge->ResetCap(CAP_DUPLEXENABLED);
            if (!m_Bridge || !m_Bridge->SetOneValueCap(CAP_DUPLEXENABLED, TWTY_BOOL, 1)) return Fail();
            m_SettingMode = 2;
        }
    } else if (count[0] == 0 || count[1] == 0) {
        // One side has lost its last camera, so duplex goes off and the feed side follows the
        // remaining one. Counts of 0 and 1 give order 2 and m_SettingMode 1; counts of 1 and 0
        // give 0 and 0.
        if (!m_Bridge) return Fail();
        if (!Offers(Find(this, CAP_DUPLEXENABLED), 0)) m_Bridge->ResetCap(CAP_DUPLEXENABLED);
        if (!m_Bridge->SetOneValueCap(CAP_DUPLEXENABLED, TWTY_BOOL, 0)) return Fail();
        CTWAINContainer* order = Find(this, CAP_EXT_FEEDSIDEORDER);
        if (!order) return Fail();
        const TW_UINT32 value = count[0] == 0 ? 2 : 0;
        if (!Offers(order, value)) m_Bridge->ResetCap(CAP_EXT_FEEDSIDEORDER);
        if (!m_Bridge->SetOneValueCap(CAP_EXT_FEEDSIDEORDER, TWTY_UINT16, value)) return Fail();
        m_SettingMode = count[0] == 0 ? 1 : 0;
    }
    return TWRC_SUCCESS;
}

// Applies a new multi-image setting: frame mode first, then the cameras and modes through
// updateMultiimageSetting, and last, for a value other than 0, the capabilities that depend on it.
TW_INT16 CTWAINDS_Vondra::updatePostMultiimagesetting(int callMode) {
    CTWAINContainer* c = Find(this, ICAP_EXT_MULTIIMAGESETTING);
    auto* cls = dynamic_cast<CTWAIN_ICAP_EXT_MULTIIMAGESETTING*>(c);
    // The value just stored; the class's own GetCurrent answers the state
    // derived from the cameras, which this rule is about to change.
    TW_UINT32 v = 0;
    if (!cls || !cls->CTWAINContainerInt::GetCurrent(v)) return Fail();
    // With individual settings, a value of 0 must not clear the frame mode bit, because those
    // settings need it too.
    if (v != 0 || m_IndividualMode == 0)
        if (SyncFrameMode(this, callMode, v != 0) != TWRC_SUCCESS) return TWRC_FAILURE;
    // Must run before updateMultiimageSetting, which sets the modes to 0; after that nothing would
    // show that a multi-image mode is being left.
    if (v == 0 && getMultiImageMode() != 0 && !copyCapsFromCurrentStreamToOtherStreams()) return Fail();
    if (!updateMultiimageSetting(static_cast<TW_UINT16>(v), callMode)) return Fail();
    if (v == 0) return TWRC_SUCCESS;
    TW_UINT32 scanMode = 0;
    if (Read(this, ICAP_EXT_A032, scanMode) && scanMode != 0 &&
        SetOneValueCapability(this, ICAP_EXT_A032, 0) != TWRC_SUCCESS)
        return Fail();
    twsource::setConditionCode(TWCC_SUCCESS);
    if (v == 1 || v == 2) {
        // A packed TW_ARRAY of two 16-bit items: 2 bytes of item type, 4 of count and 2 for each
        // item make 10. Setting 1 gives the camera order 2, 0 and setting 2 gives 1, 0, matching
        // the pixel types of the cameras enabled.
        TW_HANDLE h = _DSM_Alloc(10);
        if (!h) return Fail(TWCC_LOWMEMORY);
        auto* p = static_cast<uint8_t*>(_DSM_LockMemory(h));
        if (!p) {
            _DSM_Free(h);
            return Fail(TWCC_LOWMEMORY);
        }
        twsource::caps::Put16(p, TWTY_UINT16);
        twsource::caps::Put32(p + 2, 2);
        twsource::caps::Put16(p + 6, v == 1 ? 2 : 1);
        twsource::caps::Put16(p + 8, 0);
        _DSM_UnlockMemory(h);
        TW_CAPABILITY order{CAP_CAMERAORDER, TWON_ARRAY, h};
        const short rc = dat_capability(MSG_SET, &order, CALLMODE_GUI);
        // The handle is still owned here after the set and is freed whatever the outcome. Only
        // TWRC_FAILURE counts as an error.
        _DSM_Free(h);
        if (rc == TWRC_FAILURE) return Fail();
    }
    return TWRC_SUCCESS;
}

// Turns the setting v into cameras, automatic colour and modes. Values 1 and 2 use two cameras per
// side, 3 and 4 use automatic colour, and 0 is a single image.
bool CTWAINDS_Vondra::updateMultiimageSetting(TW_UINT16 v, int callMode) {
    if (!updateCameraForMultiimageSetting(v, false)) return Record();
    // Ends the method with a condition code but reports success, so the caller carries on although
    // the steps below were skipped.
    auto soft = [](TW_UINT16 cc = TWCC_BUMMER) {
        twsource::setConditionCode(static_cast<short>(cc));
        return true;
    };
    if (v == 1 || v == 2) {
        CTWAINContainer* pt = Find(this, ICAP_PIXELTYPE);
        if (!pt) return soft();
        // Setting 1 needs pixel types 0 and 2, setting 2 needs 0 and 1; the container is reset if
        // either is not offered.
        if (!(Offers(pt, 0) && Offers(pt, v == 1 ? 2 : 1)) && !MultiStreamCapReset(pt, nullptr, 0)) return soft();
    }
    if (ScannerType(this) == 8 && v != 0 && !SetAll(this, Find(this, ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED), 0, true))
        return soft();
    if (!SetAll(this, Find(this, ICAP_AUTOMATICCOLORENABLED), v > 2 ? 1 : 0, true)) return Record();
    if (v == 3 || v == 4) {
        if (!SetAll(this, Find(this, ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE), 0, true) ||
            !SetAll(this, Find(this, ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE), v == 3 ? 2 : 1, true))
            return Record();
    }
    if (v == 3) setMultiImageMode(static_cast<MULTIIMAGE_MODE>(3));
    else if (v == 4) setMultiImageMode(static_cast<MULTIIMAGE_MODE>(5));
    else if (v == 1 || v == 2) {
        // When one side is scanned, only that side gets mode 2. The other gets 1 if settings are
        // shared and keeps its own mode if they are individual.
        if (m_SettingMode == 2) setMultiImageMode(static_cast<MULTIIMAGE_MODE>(2));
        else {
            const int scanned = m_SettingMode == 0 ? 0 : 1;
            m_MultiImageMode[scanned] = 2;
            if (m_IndividualMode == 0) m_MultiImageMode[1 - scanned] = 1;
        }
    } else {
        setMultiImageMode(static_cast<MULTIIMAGE_MODE>(0));
    }
    setCapsetMode(static_cast<CAPSET_MODE>(0));
    TW_UINT32 pixel = 0;
    if (!Read(this, ICAP_PIXELTYPE, pixel)) return soft();
    setColorMode(ColorOf(pixel));
    // While a profile is applied with the source enabled or its window opening, each side's pixel
    // type must be among those listed for it, otherwise the first listed one is set. An empty list
    // means no restriction. The lambda's result is used as a condition code, with 0 meaning go on.
    if (v == 0 && callMode == CALLMODE_PROFILE && (m_State >= DS_STATE_ENABLED || m_UiOpening)) {
        for (int s = 0; s < 2; ++s) {
            const int rc = WithSide(this, s == 0 ? 1 : 2, [&]() -> int {
                TW_UINT32 p = 0;
                if (!Read(this, ICAP_PIXELTYPE, p)) return 1;
                bool allowed = false;
                for (int k = 0; k < m_ScanPixelTypeCount[s] && k < 3; ++k) allowed |= m_ScanPixelTypes[s][k] == p;
                if (allowed || m_ScanPixelTypeCount[s] == 0) return 0;
                if (!SetAll(this, Find(this, ICAP_PIXELTYPE), m_ScanPixelTypes[s][0])) return 10;
                return updatePostDependencies(MSG_SET, ICAP_PIXELTYPE, nullptr, CALLMODE_PROFILE) == TWRC_FAILURE ? 10 : 0;
            });
            if (rc != 0) return soft(static_cast<TW_UINT16>(rc));
        }
    }
    if (!updateSupportedsizes()) return Record(TWCC_LOWMEMORY);
    return true;
}

bool CTWAINDS_Vondra::updateCameraForMultiimageSetting(TW_UINT16 v, bool keepCameras) {
    TW_UINT32 feeder = 0;
    if (!Read(this, CAP_FEEDERENABLED, feeder)) return Record();
    // The side argument is 2 for both sides when settings are shared, otherwise 0 for front or 1
    // for back. The old cameras are cleared before new ones are enabled, so none from the earlier
    // setting stays on.
    const int side = m_IndividualMode == 0 ? 2 : m_IndividualMode == 1 ? 0 : 1;
    if (!setFalseAllCameraCore(side, feeder != 0)) return Record();
    if (keepCameras) return true;
    if (v == 1 || v == 2) {
        if (!setValueOneCamera(0, 99, 0, true) || !setValueOneCamera(0, 99, v == 1 ? 2 : 1, true)) return Record();
        return true;
    }
    return setTrueBasicOneCamera() ? true : Record();
}

// Takes the current side out of its multi-image mode, undoing what that mode had switched on, and
// then sets the mode to 0.
bool CTWAINDS_Vondra::moveToSingleimage() {
    const TW_IDENTITY* app = getApp();
    // One application is exempt below version 2.2 and nothing is changed for it: 1.9 and 2.1
    // return here, 2.2 goes on.
    if (std::strcmp(app->ProductName, "Korvane Morvath SDK") == 0 &&
        (app->Version.MajorNum < 2 || (app->Version.MajorNum == 2 && app->Version.MinorNum < 2)))
        return true;
    if (IsChangeZoneCropMode() && m_IndividualMode == 0 && (m_FrameMode & 1u) != 0 &&
        SetOneValueCapability(this, ICAP_EXT_FRAMEMODE, m_FrameMode & ~1u) != TWRC_SUCCESS)
        return Record();
    if (!copyCapsFromCurrentStreamToOtherStreams()) return Record();
    const int side = getCurrentSide();
    const int m = m_MultiImageMode[side];
    // Modes 1 and 2 rest on extra cameras, so the basic camera is restored. Modes 3 to 6 rest on
    // automatic colour, so that is switched off and the cameras stay.
    if (m == 1 || m == 2) {
        if (!updateCameraForMultiimageSetting(0, false)) return Record();
    } else if (m >= 3 && m <= 6) {
        if (!SetAll(this, Find(this, ICAP_AUTOMATICCOLORENABLED), 0, true)) return Record();
    } else if (m == 7 && ScannerType(this) == 8) {
        // A failure here is tolerated: the method returns true with a condition code set, and the
        // multi-image mode is left as it was.
        if (!SetAll(this, Find(this, ICAP_EXT_AUTOMATICCOLORBYLENGTH_ENABLED), 0, true) ||
            !updateCameraForMultiimageSetting(0, false)) {
            twsource::setConditionCode(TWCC_BUMMER);
            return true;
        }
    }
    setMultiImageMode(static_cast<MULTIIMAGE_MODE>(0));
    return true;
}
