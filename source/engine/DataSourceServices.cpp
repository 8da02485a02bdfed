// The data-source services the engine calls: forwarders to the source's
// members.
#include "source/engine/DataSourceServices.h"

#include "source/caps/CapabilityLookupLock.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/ScanEngine.h"

// The queries the engine's threads make look capabilities up and read them
// under the lookup lock (see EngineCaps).
using LookupHold = std::lock_guard<std::recursive_mutex>;

bool IsSettableCapValue(CTWAINDS_Vondra* ds, TW_UINT16 capId, int value, float resolution) {
    // The lock is held across the lookup and the check of the value. The mutex is recursive, so a
    // thread that already holds it can come through here again.
    LookupHold hold(CapabilityLookupLock());
    return ds && ds->isSettableCapValue(capId, static_cast<TW_UINT32>(value), resolution);
}

bool GetCurrentSettableFrameSize(CTWAINDS_Vondra* ds, float* width, float* height) {
    LookupHold hold(CapabilityLookupLock());
    // A null source takes the same path as a failed query, so it too ends with false and a
    // condition code. A code the source has already set is more exact and is kept.
    if (ds && ds->getCurrentSettableFrameSize(width, height, false, true, true)) return true;
    // A failure the source gave no code for is reported as a general one.
    if (CTWAINDS_Vondra::getConditionCode() == TWCC_SUCCESS) CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
    return false;
}

namespace scan_push {
// The check returns 0 when all is well, so its result is translated: 0 becomes TWRC_SUCCESS and
// anything else TWRC_FAILURE. The other forwarders of this namespace pass their member's result
// on, cut to 16 bits. All of them use the source directly, so the caller must pass a non-null one.
TW_UINT16 ScanctlOnlineCheck(CTWAINDS_Vondra* ds) { return ds->scanctlOnlineCheck() == 0 ? TWRC_SUCCESS : TWRC_FAILURE; }
TW_UINT16 GetManualFeedMode(CTWAINDS_Vondra* ds) { return static_cast<TW_UINT16>(ds->getManualFeedMode()); }
TW_UINT16 SetMaxResolutionAndPapersizeCaps(CTWAINDS_Vondra* ds) {
    return static_cast<TW_UINT16>(ds->setMaxResolutionAndPapersizeCapsToKvrtwain());
}
TW_UINT16 SetEndorserCapsByDat(CTWAINDS_Vondra* ds) { return static_cast<TW_UINT16>(ds->setEndorserCapsByDatToKvrtwain()); }
TW_UINT16 SetSynchronusEjection(CTWAINDS_Vondra* ds) { return static_cast<TW_UINT16>(ds->setSynchronusEjection()); }
TW_UINT16 ChangeCacheMode(CTWAINDS_Vondra* ds, int mode) { return static_cast<TW_UINT16>(ds->kvrtwChangeCacheMode(mode)); }
TW_UINT16 SetMsgMode(CTWAINDS_Vondra* ds) { return static_cast<TW_UINT16>(ds->setMsgMode()); }
TW_UINT16 SetIndicatorsMode(CTWAINDS_Vondra* ds) { return static_cast<TW_UINT16>(ds->setIndicatorsMode()); }
TW_UINT16 RetentionCapValue(CTWAINDS_Vondra* ds) { return static_cast<TW_UINT16>(ds->retentionCapValue()); }
TW_UINT16 SetOutPutSize(CTWAINDS_Vondra* ds, int mode) {
    // The scan mode of the coming run; the run itself sets the same value.
    if (CScanEngine* engine = ds->getScanEngine()) engine->scanKind = mode;
    // The engine, if there is one, has the mode before this call, so whatever the member reaches
    // already sees the new scan kind.
    return static_cast<TW_UINT16>(ds->setOutPutSize(mode));
}
TW_UINT16 AdjustXferCount(CTWAINDS_Vondra* ds, int restart) { return static_cast<TW_UINT16>(ds->adjustXferCount(restart)); }
TW_UINT16 SetJobControl(CTWAINDS_Vondra* ds) { return static_cast<TW_UINT16>(ds->setJobControl()); }
TW_UINT16 SetCarrierSheetAndMultiFeed(CTWAINDS_Vondra* ds, int mode) {
    return static_cast<TW_UINT16>(ds->setCarrierSheetAndMultiFeed(mode));
}
TW_UINT16 SetVerticalLineReduction(CTWAINDS_Vondra* ds) { return static_cast<TW_UINT16>(ds->setVerticalLineReduction()); }
}  // namespace scan_push

bool GetAutoScanMode(CTWAINDS_Vondra* ds) {
    LookupHold hold(CapabilityLookupLock());
    // Without a source the answer is false, the same as for a source with the mode off.
    return ds && ds->getAutoScanMode();
}
bool IsBrevikMode(CTWAINDS_Vondra* ds) {
    LookupHold hold(CapabilityLookupLock());
    return ds && ds->IsBrevikMode();
}
int GetAutodiscardBlankPagesMode(CTWAINDS_Vondra* ds) {
    LookupHold hold(CapabilityLookupLock());
    // A missing source reads as mode 0, so the caller cannot tell it from a source that reports 0.
    return ds ? ds->getAutodiscardblankpagesmode() : 0;
}
