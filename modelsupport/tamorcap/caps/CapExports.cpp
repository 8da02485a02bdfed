// The CAP_* entry points.
#include "modelsupport/tamorcap/caps/CapExports.h"

#include "modelsupport/tamorcap/caps/CapContainers.h"
#include "modelsupport/tamorcap/caps/CapState.h"
#include "modelsupport/tamorcap/caps/Capability.h"
#include "modelsupport/tamorcap/caps/ResolutionCaps.h"
#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "platform/twain/Twain.h"

#include <mutex>

using namespace tamorcap;

namespace {

// Trace location codes of the refusals.
constexpr DWORD kTraceUnsupported = 801;
// Traced for an id that passes IsCapabilitySupported although FindCapabilityObject has nothing for
// it. Every id from 0x8000 up passes that check, so a custom id that no family answers for ends
// here.
constexpr DWORD kTraceNoObject = 823;

// The capability objects and the result words are one store that the
// source reaches from its application's thread (the capability triplets,
// its settings) and from its read-ahead's reading thread (the settings a
// sheet start reads, the pause it passes on): every entry point holds the
// store's lock for its call. Recursive, as a capability's operation may
// come back through an entry point.
std::recursive_mutex& CapStoreLock() {
    // A local static is built on first use, and the language makes that construction thread-safe,
    // so the lock exists however early the first entry point is called.
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace

// The outcome travels through g_capResult and g_capCondition, not through return values. Both are
// cleared, filled by whichever branch runs, and copied out while the lock is still held, so a call
// on the other thread cannot replace them in between.
TW_UINT16 CAP_DispatchCapability(CapTripletRecord* record, TW_UINT16* condition) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    // The unsupported MSG_QUERYSUPPORT branch sets no result of its own and reports this success,
    // unless CreateOneValue finds no memory.
    g_capResult = TWRC_SUCCESS;
    g_capCondition = TWCC_SUCCESS;
    if (record == nullptr || record->data == nullptr) {
        FailCapability(TWCC_BADPROTOCOL);
    } else {
        TW_CAPABILITY* cap = record->data;
        const TW_UINT16 capId = cap->Cap;
        if (IsCapabilitySupported(capId)) {
            if (CCapability* object = FindCapabilityObject(capId)) {
                const TW_IDENTITY* origin = record->origin;
                // Set before the message runs, on each call, because the object is static and
                // serves every caller. A record without an origin counts as protocol 0.0.
                object->SetProtocolVersion(origin ? origin->ProtocolMajor : 0, origin ? origin->ProtocolMinor : 0);
                // The returned code can be dropped because Dispatch leaves the same value in
                // g_capResult.
                object->Dispatch(record->msg, cap);
            } else {
                TraceCapabilityEvent(0, kTraceNoObject);
                FailCapability(TWCC_CAPUNSUPPORTED);
            }
        } else if (record->msg == MSG_QUERYSUPPORT) {
            CreateOneValue(cap, TWTY_INT32, 0);
        } else {
            TraceCapabilityEvent(0, kTraceUnsupported);
            FailCapability(TWCC_CAPUNSUPPORTED);
        }
    }
    if (condition != nullptr) {
        *condition = g_capCondition;
    }
    return g_capResult;
}

// Dispatch's return value is dropped, so the outcome stays only in the result words.
void CAP_CapsOperation(TW_UINT16 msg, TW_CAPABILITY* capability) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    if (capability == nullptr) return;
    if (CCapability* object = FindCapabilityObject(capability->Cap)) object->Dispatch(msg, capability);
}

int CAP_ResetAll() {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    // The list ends at 0xFFFF, so that value cannot be used as an id in it. Ids without an object
    // are skipped, and Reset gets null because no container waits for an answer.
    for (const WORD* id = ResetOrder(); *id != 0xFFFF; ++id) {
        if (CCapability* object = FindCapabilityObject(*id)) object->Reset(nullptr);
    }
    return 0;
}

// `out` is untyped and carries no size: the caller must provide room for the capability's native
// form, for example a WORD for ICAP_UNITS, as CurrentUnits does.
void CAP_GetSettingData(TW_UINT16 capId, void* out) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    if (CCapability* object = FindCapabilityObject(capId)) object->GetSettingData(out);
}

void CAP_SetUpdatingData(TW_UINT16 capId, const void* in) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    if (CCapability* object = FindCapabilityObject(capId)) object->SetUpdatingData(in);
}

void CAP_InitCapability(TW_UINT16 capId, const void* in) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    if (CCapability* object = FindCapabilityObject(capId)) object->InitCapability(in);
}

void CAP_CheckSetCaps(TW_UINT16 capId, int* out) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    // With nowhere to write, the object's check is not run at all.
    if (out == nullptr) return;
    CCapability* object = FindCapabilityObject(capId);
    *out = object != nullptr ? object->CheckSetCaps() : 0;
}

int CAP_CheckItemExist(TW_UINT16 capId, const void* value, int* isCurrent) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    CCapability* object = FindCapabilityObject(capId);
    return object != nullptr ? object->CheckItemExist(value, isCurrent) : 0;
}

void CAP_GetLimitationMode(TW_UINT16 capId, int* out) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    if (out == nullptr) return;
    *out = 0;
    if (CCapability* object = FindCapabilityObject(capId)) *out = object->GetLimitationMode();
}

int CAP_Escape(TW_UINT16 capId, int code, void* argument) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    CCapability* object = FindCapabilityObject(capId);
    return object != nullptr ? object->Escape(code, argument) : 1;
}

// Takes the lock too, because selecting a model changes the current-model record that the
// capability code reads.
const ScannerTableEntry* CAP_GetScannerTablePtr(TW_UINT16 modelId, const void* sizeTable) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    return SelectModel(modelId, sizeTable);
}

void CAP_GetResolutionList(TW_UINT16 capId, int steps, TW_UINT16* value) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    // ResolutionCap gives null for every id but the two resolution ids, so `value` then keeps what
    // the caller put there.
    if (CResolutionCapability* object = ResolutionCap(capId)) object->StepList(steps, value);
}

void CAP_GetCurrentResolution(TW_UINT16 capId, TW_UINT16* out) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    CResolutionCapability* object = ResolutionCap(capId);
    if (object != nullptr && out != nullptr) *out = object->CurrentDpi();
}

void CAP_GetResolutionRange(TW_UINT16 capId, TW_UINT16* min, TW_UINT16* max, TW_UINT16* step) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    if (CResolutionCapability* object = ResolutionCap(capId)) object->RangeLimits(min, max, step);
}

void CAP_AdjustResolutionList(TW_UINT16 capId, int delta) {
    std::lock_guard<std::recursive_mutex> hold(CapStoreLock());
    if (CResolutionCapability* object = ResolutionCap(capId)) object->AdjustListCount(delta);
}
