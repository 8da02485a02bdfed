// How the dependency rules read and change other capabilities. Not part of
// the module's API.
#pragma once

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/caps/Refdat.h"
#include "source/caps/classes/ClassSupport.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"

namespace twsource::rules {

using twsource::classes::CurrentFloat;
using twsource::classes::CurrentOf;
using twsource::classes::Find;

inline TW_INT16 Fail(TW_UINT16 cc = TWCC_BUMMER) {
    twsource::setConditionCode(static_cast<short>(cc));
    return TWRC_FAILURE;
}
inline bool Record(TW_UINT16 cc = TWCC_BUMMER) {
    twsource::setConditionCode(static_cast<short>(cc));
    return false;
}

inline int ScannerType(CTWAINDS_Vondra* ds) { return ds->m_Refdat ? ds->m_Refdat->getScannerType() : 0; }

// The current value of capId (integer, range or boolean); false when absent.
inline bool Read(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32& v) { return CurrentOf(Find(ds, capId), v); }

// Whether the container's list holds value (boolean or integer lists).
inline bool Offers(CTWAINContainer* c, TW_UINT32 value) {
    if (!c) return false;
    if (c->GetContainerKind() == CONTAINER_KIND_BOOL) return static_cast<CTWAINContainerBool*>(c)->FindItem(value != 0) >= 0;
    if (c->GetContainerKind() == CONTAINER_KIND_INT) return static_cast<CTWAINContainerInt*>(c)->FindIntItem(value) >= 0;
    return true;  // ranges: the set decides
}

// Direct set on the current stream's container.
inline bool SetDirect(CTWAINContainer* c, TW_UINT32 value) {
    if (!c) return false;
    switch (c->GetContainerKind()) {
    case CONTAINER_KIND_BOOL: return static_cast<CTWAINContainerBool*>(c)->SetCurrent(value != 0);
    case CONTAINER_KIND_INT: return static_cast<CTWAINContainerInt*>(c)->SetCurrent(value);
    case CONTAINER_KIND_INTRANGE:
        return static_cast<CTWAINContainerIntRange*>(c)->SetCurrent(static_cast<TW_INT32>(value));
    default: return false;
    }
}
inline bool SetDirectFloat(CTWAINContainer* c, float value) {
    if (!c) return false;
    if (c->GetContainerKind() == CONTAINER_KIND_FIX32) return static_cast<CTWAINContainerFix32*>(c)->SetCurrent(value);
    if (c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE)
        return static_cast<CTWAINContainerFix32Range*>(c)->SetCurrent(value);
    return false;
}

// Multi-stream set; with resetFirst the capability is reset in all streams
// when it does not offer value.
inline bool SetAll(CTWAINDS_Vondra* ds, CTWAINContainer* c, TW_UINT32 value, bool resetFirst = false) {
    if (!c) return false;
    if (resetFirst && !Offers(c, value) && !ds->MultiStreamCapReset(c, nullptr, CALLMODE_APPLICATION)) return false;
    return ds->MultiStreamIntCapSetCurrent(c, value, CALLMODE_APPLICATION);
}

// The colour mode of a pixel type: 0 bitonal, 1 grey, 2 anything else.
inline COLOR_MODE ColorOf(TW_UINT32 pixel) { return static_cast<COLOR_MODE>(pixel == 0 ? 0 : pixel == 1 ? 1 : 2); }

// The container held for stream 0 in the plain-paper map; null when none.
inline CTWAINContainer* DeviceContainer(CTWAINDS_Vondra* ds, TW_UINT16 capId) {
    for (auto [it, end] = ds->m_CapMap.equal_range(capId); it != end; ++it)
        if (it->second && it->second->GetStream() == TARGET_DEVICE) return it->second;
    return nullptr;
}

// Bit 0 of the frame mode (0xA069) brought in line with b by a one-value
// set, for the application while the zone-crop switch is on.
TW_INT16 SyncFrameMode(CTWAINDS_Vondra* ds, int callMode, bool b);

}  // namespace twsource::rules
