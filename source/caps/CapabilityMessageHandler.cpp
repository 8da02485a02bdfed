// The handler of one DAT_CAPABILITY message on one container: query-support,
// the get messages, set and reset in every stream that shares the value, and
// the TWAIN state rules of capability negotiation. The handler never changes
// a value when it refuses a message.
#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapsHelpers.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanEngine.h"

#include <algorithm>

using namespace twsource::caps;

namespace {

using twsource::caps_helpers::Fail;

// FIX32 length capabilities answered in the application's unit, with the
// capability that holds their unit.
struct LengthCapRow {
    TW_UINT16 capId;
    TW_UINT16 unitCapId;
};
constexpr LengthCapRow kLengthCaps[] = {
    {CAP_PRINTERVERTICALOFFSET, ICAP_EXT_PRINTPOSITIONUNIT},
    {ICAP_EXT_TRIMSIZE, ICAP_EXT_TRIMSIZEUNIT},
    {ICAP_EXT_PAPERWIDTH_INDUNIT, ICAP_EXT_PAPERSIZEUNIT},
    {ICAP_EXT_PAPERLENGTH_INDUNIT, ICAP_EXT_PAPERSIZEUNIT},
    {ICAP_EXT_DIGITALENDORSERXOFFSET, ICAP_EXT_DIGITALENDORSERPOSITIONUNIT},
    {ICAP_EXT_DIGITALENDORSERYOFFSET, ICAP_EXT_DIGITALENDORSERPOSITIONUNIT},
    {ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH, ICAP_EXT_CARRIERSHEETCLIPPINGUNIT},
    {ICAP_EXT_CARRIERSHEETCLIPPINGLENGTH, ICAP_EXT_CARRIERSHEETCLIPPINGUNIT},
    {ICAP_EXT_MULTIFEED_MODECHANGE_SIZE, ICAP_EXT_MULTIFEED_MODECHANGE_SIZEUNIT},
    {ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZE, ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZEUNIT},
    {ICAP_EXT_PAPERWIDTH, ICAP_UNITS},
    {ICAP_EXT_PAPERLENGTH, ICAP_UNITS},
};

// Capabilities whose validation stores the value itself.
constexpr TW_UINT16 kStoredByValidation[] = {
    CAP_PRINTERVERTICALOFFSET,
    ICAP_FILTER,
    ICAP_FRAMES,
    ICAP_EXT_PAPERWIDTH,
    ICAP_EXT_PAPERLENGTH,
    ICAP_EXT_LONGPAGEWIDTH,
    ICAP_EXT_LONGPAGELENGTH,
    ICAP_EXT_TRIMSIZE,
    ICAP_EXT_PAPERWIDTH_INDUNIT,
    ICAP_EXT_PAPERLENGTH_INDUNIT,
    ICAP_EXT_FRAMES_INDUNIT,
    ICAP_EXT_DIGITALENDORSERXOFFSET,
    ICAP_EXT_DIGITALENDORSERYOFFSET,
    ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH,
    ICAP_EXT_CARRIERSHEETCLIPPINGLENGTH,
    ICAP_EXT_MULTIFEED_MODECHANGE_SIZE,
    ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZE,
};

// Paper sizes an application set (read by the paper-size rules).
constexpr TW_UINT16 kPaperSizeByApp[] = {
    ICAP_EXT_PAPERWIDTH,     ICAP_EXT_PAPERLENGTH,        ICAP_EXT_LONGPAGEWIDTH,
    ICAP_EXT_LONGPAGELENGTH, ICAP_EXT_PAPERWIDTH_INDUNIT, ICAP_EXT_PAPERLENGTH_INDUNIT,
};

template <size_t N>
bool IsIn(const TW_UINT16 (&ids)[N], TW_UINT16 id) {
    for (TW_UINT16 x : ids)
        if (x == id) return true;
    return false;
}

const LengthCapRow* LengthRowOf(TW_UINT16 id) {
    for (const LengthCapRow& row : kLengthCaps)
        if (row.capId == id) return &row;
    return nullptr;
}

bool ReadLength(CTWAINContainer* c, bool wantDefault, float& value) {
    if (c->GetContainerKind() == CONTAINER_KIND_FIX32) {
        auto* f = static_cast<CTWAINContainerFix32*>(c);
        return wantDefault ? f->GetDefault(value) : f->GetCurrent(value);
    }
    if (c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE) {
        auto* f = static_cast<CTWAINContainerFix32Range*>(c);
        return wantDefault ? f->GetDefault(value) : f->GetCurrent(value);
    }
    return false;
}

// Whether the application's memory holds what its header says (the
// validators read items in place): the item type before anything is read,
// then a one value, range, or every item of an array or enumeration.
bool HoldsItsItems(TW_HANDLE h, TW_UINT16 conType, const uint8_t* data) {
    // The block's own size, when known, holds the item type before it is read.
    const std::optional<size_t> block = DsmBlockSize(h);
    if (block && *block < 2) return false;
    const size_t size = DsmContainerSize(h, conType, data);
    const TW_UINT32 width = std::max<TW_UINT32>(CTWAINContainer::GetItemSize(Get16(data)), 1);
    switch (conType) {
    case TWON_ONEVALUE: return size >= 2 + std::max<size_t>(width, 4);
    case TWON_RANGE: return size >= 22;
    case TWON_ARRAY: return size >= 6 && 6 + uint64_t{Get32(data + 2)} * width <= size;
    case TWON_ENUMERATION: return size >= 14 && 14 + uint64_t{Get32(data + 2)} * width <= size;
    default: return true;
    }
}

}  // namespace

bool twsource::caps::IsStoredByValidation(TW_UINT16 capId) { return IsIn(kStoredByValidation, capId); }

// The hook before a set or get of a container: no container has a rule here.
TW_INT16 CTWAINDS_Vondra::updatePreDependencies(CTWAINContainer*) { return TWRC_SUCCESS; }

TW_INT16 CTWAINDS_Vondra::handleCapabilityMessage(TW_UINT16 msg, CTWAINContainer* container, TW_CAPABILITY* cap,
                                                  int callMode) {
    if (!container) return Fail(TWCC_CAPUNSUPPORTED);
    if (!cap) return Fail(TWCC_BADVALUE);
    const TW_UINT16 id = container->GetCapId();

    if (msg == MSG_QUERYSUPPORT) {
        NewReply reply;
        uint8_t* p = reply.Open(6);
        if (!p) return TWRC_FAILURE;
        Put16(p, TWTY_INT32);
        Put32(p + 2, container->GetTWQCMask());
        cap->ConType = TWON_ONEVALUE;
        cap->hContainer = reply.Close();
        return TWRC_SUCCESS;
    }

    if (const TW_INT16 rc = handlecapPreCheck(msg, container, callMode)) return rc;

    if (msg == MSG_RESET && (id == ICAP_XRESOLUTION || id == ICAP_YRESOLUTION)) {
        container = findCapability(id, true, callMode);  // the pre-check may have re-pointed the entries
        if (!container) return TWRC_FAILURE;
    }
    if (msg == MSG_GETDEFAULT && isKvrtwainPassThruCaps(container)) {
        short cc = TWCC_SUCCESS;
        const TW_INT16 rc = KvrtwainGetDefaultCap(cap, cc);
        if (rc != TWRC_SUCCESS) twsource::setConditionCode(cc);
        return rc;
    }

    TW_UINT16 getMsg = msg;
    switch (msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT: break;

    case MSG_SET:
    case MSG_SETCONSTRAINT: {
        // 1. state rules
        const bool pageCap = id == CAP_CLEARPAGE || id == CAP_FEEDPAGE || id == CAP_EXT_PAUSESCANNING;
        if (pageCap ? m_State == DS_STATE_OPEN : (callMode == CALLMODE_APPLICATION && m_State >= DS_STATE_ENABLED))
            return Fail(TWCC_SEQERROR);
        // 2. the rule before the set
        if (const TW_INT16 pre = updatePreDependencies(container)) {
            twsource::setConditionCode(TWCC_BUMMER);
            return pre;
        }
        // 3-4. item type and validation of the record
        TW_INT16 v;
        {
            auto* data = cap->hContainer ? static_cast<uint8_t*>(_DSM_LockMemory(cap->hContainer)) : nullptr;
            if (!data) return Fail(TWCC_LOWMEMORY);
            if (!HoldsItsItems(cap->hContainer, cap->ConType, data) ||
                !IsItemTypeCompatible(container->GetItemType(), Get16(data))) {
                _DSM_UnlockMemory(cap->hContainer);
                return Fail(TWCC_BADVALUE);
            }
            v = validateCapabilitySet(id, cap->ConType, data, callMode);
            _DSM_UnlockMemory(cap->hContainer);
        }
        if (v == TWRC_FAILURE) return v;
        if (v == TWRC_CHECKSTATUS && id == ICAP_EXT_LENGTHDETECTION) return v;
        // 5. what an application's set means for the paper-size rules
        if (callMode == CALLMODE_APPLICATION) {
            if (id == ICAP_FRAMES || id == ICAP_EXT_FRAMES_INDUNIT) setDeviceMaxToCUNSTOMSIZE(false);
            if (IsIn(kPaperSizeByApp, id)) m_PaperSizeSetByApp = true;
        }
        // 6. the value is stored already
        if (IsIn(kStoredByValidation, id)) return v;
        // 7. special cases
        if (id == CAP_CAMERAENABLED && getCameraFirstEnabledState() == CAMERAFIRST_SWITCHED) {
            setCameraFirstEnabledState(CAMERAFIRST_ABSORBED);
            if (callMode != CALLMODE_APPLICATION) return TWRC_SUCCESS;
        }
        if (id == ICAP_XRESOLUTION || id == ICAP_YRESOLUTION) {
            container = findCapability(id, true, callMode);
            if (!container) return TWRC_FAILURE;
        }
        if (id == ICAP_EXT_BACKGROUNDCOLOR && v == TWRC_CHECKSTATUS) return v;
        if (id == ICAP_EXT_LONGPAGE) {
            bool current = false;
            if (!ReadFlag(container, current)) return Fail(TWCC_BUMMER);
            const auto* data = cap->hContainer ? static_cast<uint8_t*>(_DSM_LockMemory(cap->hContainer)) : nullptr;
            if (!data) {
                twsource::setConditionCode(TWCC_LOWMEMORY);
                v = TWRC_FAILURE;
            } else {
                const bool zero = cap->ConType == TWON_ONEVALUE && OneValueItemToInt(TW_ONEVALUE{
                                                                       Get16(data), Get32(data + 2)}) == 0;
                _DSM_UnlockMemory(cap->hContainer);
                if (!current && zero) m_SkipLongPageRule = true;
            }
        }
        // 8. store and spread
        short cc = TWCC_SUCCESS;
        const TW_UINT16 rc = MultiStreamCapSet(container, cap, cc, callMode);
        if (rc != TWRC_SUCCESS) twsource::setConditionCode(cc);
        return v == TWRC_SUCCESS ? static_cast<TW_INT16>(rc) : v;
    }

    case MSG_RESET:
        if (callMode == CALLMODE_APPLICATION && m_State >= DS_STATE_ENABLED) return Fail(TWCC_SEQERROR);
        if (id != CAP_CAMERAENABLED || validateCameraEnabledCore(0, 0, false)) {
            if (!MultiStreamCapReset(container, cap, callMode)) return TWRC_FAILURE;
        }
        if (isKvrtwainPassThruCaps(container)) return TWRC_SUCCESS;
        getMsg = id == ICAP_EXT_MULTIIMAGESETTING ? MSG_GETDEFAULT : MSG_GETCURRENT;
        break;

    default: return Fail(TWCC_CAPBADOPERATION);
    }

    // Get steps: the answer for getMsg in a fresh DSM allocation.
    cap->ConType = container->GetConType(getMsg);
    if (getMsg == MSG_GET && (id == ICAP_XSCALING || id == ICAP_YSCALING)) {
        const TW_UINT16 resId = id == ICAP_XSCALING ? ICAP_XRESOLUTION : ICAP_YRESOLUTION;
        CTWAINContainer* res = findCapability(resId, true, callMode);
        if (!res) return Fail(TWCC_BUMMER);
        cap->ConType = res->GetConType(MSG_GET);
    }
    if (const TW_INT16 pre = updatePreDependencies(container)) {
        twsource::setConditionCode(TWCC_BUMMER);
        return pre;
    }

    if (const LengthCapRow* row = LengthRowOf(id)) {
        float value = 0.0f;
        if (!ReadLength(container, getMsg == MSG_GETDEFAULT, value)) return Fail(TWCC_BUMMER);
        int units = 0;
        float xr = 0.0f;
        if (getCurrentUnits(row->unitCapId, &units, &xr, nullptr) != TWRC_SUCCESS) return TWRC_FAILURE;
        const float converted = ConvertUnits(value, UNITS_1200DPI, units, xr);
        if (!isPixelOverflow(converted, units, callMode)) return Fail(TWCC_BADVALUE);
        NewReply reply;
        uint8_t* p = reply.Open(6);
        if (!p) return Fail(TWCC_LOWMEMORY);
        Put16(p, TWTY_FIX32);
        const TW_FIX32 f = FloatToFIX32_Scaling(converted, units, callMode);
        std::memcpy(p + 2, &f, 4);
        cap->ConType = TWON_ONEVALUE;
        cap->hContainer = reply.Close();
        return TWRC_SUCCESS;
    }

    if (id == ICAP_FRAMES || id == ICAP_EXT_FRAMES_INDUNIT) {
        const TW_UINT16 saved = cap->Cap;
        cap->Cap = id;
        const TW_INT16 rc = getFrameContainer(getMsg, cap, callMode);
        cap->Cap = saved;
        return rc == TWRC_SUCCESS ? TWRC_SUCCESS : TWRC_FAILURE;
    }

    // The image-quality state comes from the scan engine's last check.
    if (id == ICAP_EXT_RQMX_STATE && (!m_ScanEngine || m_ScanEngine->PublishQualityCheckState() != 0))
        return TWRC_FAILURE;
    TW_HANDLE h = container->GetContainer(getMsg, callMode);
    if (!h) {
        if (twsource::getConditionCode() == TWCC_SUCCESS) twsource::setConditionCode(TWCC_LOWMEMORY);
        return TWRC_FAILURE;
    }
    cap->hContainer = h;
    return TWRC_SUCCESS;
}
