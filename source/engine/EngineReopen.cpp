// Reopening scanctl after the device came back on line: the values that live
// only in scanctl (feeder, duplex, side order, units, error-message switches,
// paper size and orientation) and the printer settings are saved, scanctl is
// closed, unloaded, loaded and opened again, and the saved values are set
// back one by one.
#include "source/engine/ScanEngine.h"

#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"
#include "source/engine/ScanctlBridge.h"

#include <cstring>
#include <vector>

namespace {

// One capability's current value, as the source answers MSG_GETCURRENT.
struct SavedCap {
    TW_CAPABILITY cap{};
    bool held = false;
};

void FreeSaved(std::vector<SavedCap>& saved) {
    for (auto& s : saved) {
        if (s.held && s.cap.hContainer) _DSM_Free(s.cap.hContainer);
        s.held = false;
    }
}

// A capability this source does not have is nothing to save (true, held
// stays false); any other failure is a failure.
bool SaveCurrent(CTWAINDS_Vondra* ds, TW_UINT16 id, SavedCap* out) {
    out->cap = TW_CAPABILITY{id, TWON_DONTCARE16, nullptr};
    if (ds->dat_capability(MSG_GETCURRENT, &out->cap, CALLMODE_SOURCE) != TWRC_SUCCESS)
        return twsource::getConditionCode() == TWCC_CAPUNSUPPORTED;
    out->held = out->cap.hContainer != nullptr;
    return out->held;
}

// The one value of a saved MSG_GETCURRENT answer; false when it is not one.
bool OneValueOf(const SavedCap& s, TW_ONEVALUE* out) {
    if (!s.held || s.cap.ConType != TWON_ONEVALUE) return false;
    const auto* v = static_cast<const TW_ONEVALUE*>(_DSM_LockMemory(s.cap.hContainer));
    if (!v) return false;
    std::memcpy(out, v, sizeof *out);
    _DSM_UnlockMemory(s.cap.hContainer);
    return true;
}

}  // namespace

int CScanEngine::ReopenScanctl() {
    CTWAINDS_Vondra* ds = owner;
    CScanctlBridge* bridge = ds ? ds->getBridge() : nullptr;
    if (!bridge) return 1;

    // The printer containers (index and mode only while the printer is on).
    std::vector<SavedCap> printer(2);
    std::vector<SavedCap> local(6);
    auto fail = [&] {
        FreeSaved(printer);
        FreeSaved(local);
        return 1;
    };
    if (!SaveCurrent(ds, CAP_PRINTER, &printer[0]) || !SaveCurrent(ds, CAP_PRINTERENABLED, &printer[1])) return fail();
    TW_ONEVALUE enabled{};
    if (OneValueOf(printer[1], &enabled) && (enabled.Item & 0xFFFF) != 0) {
        printer.resize(4);
        if (!SaveCurrent(ds, CAP_PRINTERINDEX, &printer[2]) || !SaveCurrent(ds, CAP_PRINTERMODE, &printer[3]))
            return fail();
    }

    // The six values that scanctl keeps for the source.
    static constexpr TW_UINT16 kLocal[6] = {CAP_FEEDERENABLED,  CAP_DUPLEXENABLED,    CAP_EXT_FEEDSIDEORDER,
                                            ICAP_UNITS,         CAP_EXT_OUTERRORMSG, CAP_EXT_OUTERRORMSG2};
    for (size_t i = 0; i < 6; ++i)
        if (!SaveCurrent(ds, kLocal[i], &local[i])) return fail();

    // scanctl's own paper size and orientation.
    TW_UINT16 supportedSize = 0, orientation = 0;
    if (!bridge->GetCurrentCap(ICAP_SUPPORTEDSIZES, TWTY_UINT16, &supportedSize) ||
        !bridge->GetCurrentCap(ICAP_ORIENTATION, TWTY_UINT16, &orientation))
        return fail();

    // Close, unload, load and open again.
    TW_IDENTITY scanctlIdentity = bridge->GetDsIdentity();
    if (ds->kvrtwClose(&CTWAINDS_Vondra::m_VdIdentity, &scanctlIdentity) != 0) return fail();
    if (!bridge->Lock()) return fail();
    bridge->Unload();
    const bool loaded = bridge->Load();
    bridge->Unlock();
    if (!loaded) return fail();
    if (ds->kvrtwSetScanInfo() != 0) return fail();
    if (SetScanctlEntryPoint() != 0) return fail();
    if (ds->kvrtwOpen(&CTWAINDS_Vondra::m_VdIdentity, &scanctlIdentity) != 0) return fail();
    ds->InitialSetKvrtwain();

    // The six values back on scanctl, one by one.
    for (const SavedCap& s : local) {
        if (!s.held) continue;
        TW_ONEVALUE v{};
        if (!OneValueOf(s, &v) || !bridge->SetOneValueCap(s.cap.Cap, v.ItemType, v.Item)) return fail();
    }
    // The printer settings back through the source's own negotiation.
    for (SavedCap& s : printer) {
        if (!s.held) continue;
        if (ds->dat_capability(MSG_SET, &s.cap, CALLMODE_SOURCE) != TWRC_SUCCESS) return fail();
    }
    // And scanctl's paper size and orientation.
    if (!bridge->SetOneValueCap(ICAP_SUPPORTEDSIZES, TWTY_UINT16, supportedSize) ||
        !bridge->SetOneValueCap(ICAP_ORIENTATION, TWTY_UINT16, orientation))
        return fail();
    FreeSaved(printer);
    FreeSaved(local);
    return 0;
}
