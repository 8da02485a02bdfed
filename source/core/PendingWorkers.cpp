// Minimal forms of the workers and capability services that the dispatcher
// and openDS call but that are built by their own modules: the vendor DATs
// and custom DS data, the pre-scan adjustments, the endorser check and the
// error-message rule. Each function here is
// replaced (and removed from this file) when its module arrives.
//
// Every worker keeps its module's common pattern for what it can know now:
// a call in a state the worker does not accept fails with TWCC_SEQERROR, a
// null record with TWCC_BADVALUE; a call that would need the missing work
// fails with TWCC_BUMMER. Nothing here reports success for work not done.
#include "source/core/CTWAINDS_Vondra.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanctlBridge.h"
#include "gui/twsourcegui/TwsourceGui.h"
#include "source/caps/classes/ClassSupport.h"

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned StateBit(int s) { return 1u << s; }
constexpr unsigned S4 = StateBit(4), S5 = StateBit(5), S6 = StateBit(6), S7 = StateBit(7);

}  // namespace

// The shared checks of a minimal worker: state, record, then "not available".
static short MinimalWorker(const CTWAINDS_Vondra* self, unsigned states, const void* record) {
    if (!(states & StateBit(self->getState()))) {
        twsource::setConditionCode(TWCC_SEQERROR);
        return TWRC_FAILURE;
    }
    if (!record) {
        twsource::setConditionCode(TWCC_BADVALUE);
        return TWRC_FAILURE;
    }
    twsource::setConditionCode(TWCC_BUMMER);
    return TWRC_FAILURE;
}

short CTWAINDS_Vondra::GetCustomDSData(TW_CUSTOMDSDATA* d) { return MinimalWorker(this, S4, d); }
short CTWAINDS_Vondra::SetCustomDSData(TW_CUSTOMDSDATA* d) { return MinimalWorker(this, S4, d); }
short CTWAINDS_Vondra::changeDirectory(TW_FILESYSTEM* fs, int) { return MinimalWorker(this, S4, fs); }

short CTWAINDS_Vondra::getVendorData(TW_UINT16 DAT, TW_UINT16 MSG, void* pData) {
    const bool endorserSet = MSG == MSG_SET && (DAT == DAT_EXT_ENDORSER || DAT == DAT_EXT_ENDORSER32);
    return MinimalWorker(this, endorserSet ? S4 : (S4 | S5 | S6 | S7), pData);
}

// Least forms of the pre-scan adjustments: not built, TWCC_BUMMER.
TW_INT16 CTWAINDS_Vondra::adjustFrames() { return refuse(TWCC_BUMMER); }
TW_INT16 CTWAINDS_Vondra::adjustFdRsPsCaps() { return refuse(TWCC_BUMMER); }
TW_INT16 CTWAINDS_Vondra::adjustBarcodearea() { return refuse(TWCC_BUMMER); }
TW_INT16 CTWAINDS_Vondra::adjustPrinterverticaloffset() { return refuse(TWCC_BUMMER); }
TW_INT16 CTWAINDS_Vondra::adjustPageedgefillersize() { return refuse(TWCC_BUMMER); }
TW_INT16 CTWAINDS_Vondra::adjustDigitalendorseroffset() { return refuse(TWCC_BUMMER); }

// Least forms of the pre-scan adjustment and the endorser check that the
// enable runs: not built, TWCC_BUMMER.
TW_INT16 CTWAINDS_Vondra::adjustCapabilitySet(bool) { return refuse(TWCC_BUMMER); }
TW_INT16 CTWAINDS_Vondra::adjustInternalEndorser() { return refuse(TWCC_BUMMER); }
TW_INT16 CTWAINDS_Vondra::adjustAutomaticsensemedium(bool) { return refuse(TWCC_BUMMER); }

// Least form of the error-message rule: not built, TWCC_BUMMER.
TW_INT16 CTWAINDS_Vondra::updatePostOuterrormsg(bool) { return refuse(TWCC_BUMMER); }

// The current value of the container that serves capId now (integer,
// range or boolean). False when there is none (the lookup's condition code
// stays) or it holds another kind of value (TWCC_BUMMER).
bool CTWAINDS_Vondra::getCurrentCapValue(TW_UINT16 capId, int callMode, uint32_t* value) {
    if (!value) return false;
    CTWAINContainer* c = findCapability(capId, false, callMode);
    if (!c) return false;
    TW_UINT32 v = 0;
    if (!twsource::classes::CurrentOf(c, v)) {
        refuse(TWCC_BUMMER);
        return false;
    }
    *value = v;
    return true;
}

// Minimal form of the profile-id setter of the profile capability class:
// the id becomes the current CAP_EXT_SETTINGFILES value when the list holds
// it; otherwise false with TWCC_BADVALUE (TWCC_CAPUNSUPPORTED without the
// capability).
bool CTWAINDS_Vondra::setProfileIdCapability(uint32_t profileId) {
    CTWAINContainer* c = findCapfromMultimap(CAP_EXT_SETTINGFILES, TARGET_DEVICE, FEEDMEDIA_NORMAL);
    if (!c) return false;
    if (c->GetContainerKind() != CONTAINER_KIND_INT || !static_cast<CTWAINContainerInt*>(c)->SetCurrent(profileId)) {
        twsource::setConditionCode(TWCC_BADVALUE);
        return false;
    }
    return true;
}

// Pre-scan refresh of the pass-through capabilities (complete as the pre-scan
// module states it; moves there): for every supported id but ICAP_FRAMES and
// ICAP_EXT_FRAMES_INDUNIT, the first container of the id is refreshed from
// scanctl when it is pass-through and answers MSG_GET. An id without a
// container, or no supported-capability list, gives false.
bool CTWAINDS_Vondra::GetCapsFromScanctlPreScan() {
    const auto list = m_InternalCapMap.find(INTERNAL_CAP_SUPPORTEDCAPS);
    if (list == m_InternalCapMap.end() || !list->second || list->second->GetContainerKind() != CONTAINER_KIND_INT)
        return false;
    const std::vector<TW_UINT32> ids = static_cast<CTWAINContainerInt*>(list->second)->GetValueList();
    for (TW_UINT32 id : ids) {
        if (id == ICAP_FRAMES || id == ICAP_EXT_FRAMES_INDUNIT) continue;
        const auto it = m_CapMap.find(static_cast<TW_UINT16>(id));
        if (it == m_CapMap.end() || !it->second) return false;
        if (isKvrtwainPassThruCaps(it->second) && it->second->IsMsgSupported(MSG_GET))
            findCapability(static_cast<TW_UINT16>(id), false, CALLMODE_GUI);
    }
    return true;
}

// The largest current Y resolution of the streams the next scan reads: the
// sides by the setting mode, the streams of a side by its multi-image mode.
// A missing container or value gives TWCC_BUMMER and leaves out alone.
short CTWAINDS_Vondra::getMaxResolution(float* out) {
    if (!out) return refuse(TWCC_BADVALUE);
    std::vector<int> streams;
    for (int side = 0; side < 2; ++side) {
        if ((m_SettingMode == SETTING_FRONT && side == 1) || (m_SettingMode == SETTING_BACK && side == 0)) continue;
        const int e = side * 3;
        const auto enabled = [&](int capset, int pixel) { return m_CameraEnabled[capset * 6 + e + pixel] != 0; };
        switch (m_MultiImageMode[side]) {
        case 2:
            for (int capset = 0; capset < 3; ++capset)
                for (int pixel = 0; pixel < 3; ++pixel)
                    if (enabled(capset, pixel)) streams.push_back(3 + 6 * capset + e + pixel);
            break;
        case 3: streams.insert(streams.end(), {3 + e, 5 + e}); break;
        case 4: streams.insert(streams.end(), {4 + e, 5 + e}); break;
        case 5: streams.insert(streams.end(), {3 + e, 4 + e}); break;
        case 6: streams.insert(streams.end(), {3 + e, 4 + e, 5 + e}); break;
        case 7:
            streams.push_back(3 + e + m_ColorByLengthStreams[side][0]);
            streams.push_back(9 + e + m_ColorByLengthStreams[side][1]);
            break;
        default: streams.push_back(enabled(0, 0) ? 3 + e : enabled(0, 1) ? 4 + e : 5 + e); break;
        }
    }
    float best = 0.0f;
    for (int stream : streams) {
        CTWAINContainer* c = findCapfromMultimap(ICAP_YRESOLUTION, static_cast<TARGET_STREAM>(stream), FEEDMEDIA_CURRENT);
        float value = 0.0f;
        bool read = false;
        if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE)
            read = static_cast<CTWAINContainerFix32Range*>(c)->GetCurrent(value);
        else if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32)
            read = static_cast<CTWAINContainerFix32*>(c)->GetCurrent(value);
        if (!read) return refuse(TWCC_BUMMER);
        best = std::max(best, value);
    }
    *out = best;
    return TWRC_SUCCESS;
}

