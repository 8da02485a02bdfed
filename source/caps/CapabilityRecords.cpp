// Capability records built by the rules (see the header).
#include "source/caps/CapabilityRecords.h"

#include "source/caps/CapabilityContainerInternal.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"
#include "source/core/DsmMemory.h"

#include <cstring>

namespace twsource::rules {

namespace {

// Sends bytes (already laid out as the container's body) as conType.
bool Send(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 conType, const uint8_t* body, uint32_t size, int callMode,
          TW_INT16& rc) {
    TW_HANDLE h = _DSM_Alloc(size);
    // A failed allocation and a failed lock share one exit, and the handle is freed only if there
    // is one. rc stays untouched here, so a caller may read it only after a true result.
    auto* p = h ? static_cast<uint8_t*>(_DSM_LockMemory(h)) : nullptr;
    if (!p) {
        if (h) _DSM_Free(h);
        twsource::setConditionCode(TWCC_LOWMEMORY);
        return false;
    }
    std::memcpy(p, body, size);
    _DSM_UnlockMemory(h);
    // The record only lends the handle to the handler. Ownership stays here, so the block is freed
    // after the call whatever rc says.
    TW_CAPABILITY cap{capId, conType, h};
    rc = ds->dat_capability(MSG_SET, &cap, callMode);
    _DSM_Free(h);
    return true;
}

}  // namespace

bool SendOneValueUint16(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 value, int callMode, TW_INT16& rc) {
    // Two bytes of item type, then four of item: the 16-bit value is widened to fill the 32-bit
    // field.
    uint8_t body[6] = {};
    caps::Put16(body, TWTY_UINT16);
    caps::Put32(body + 2, value);
    return Send(ds, capId, TWON_ONEVALUE, body, sizeof body, callMode, rc);
}

bool SendArrayUint16(CTWAINDS_Vondra* ds, TW_UINT16 capId, const TW_UINT16* items, uint32_t count, int callMode,
                     TW_INT16& rc) {
    uint8_t body[6 + 2 * 16] = {};
    // The body has room for 16 items, so a longer list is cut to its first 16.
    if (count > 16) count = 16;
    caps::Put16(body, TWTY_UINT16);
    caps::Put32(body + 2, count);
    for (uint32_t i = 0; i < count; ++i) caps::Put16(body + 6 + 2 * i, items[i]);
    // Only the used part is sent: 3 items make 6 + 2 * 3 = 12 bytes.
    return Send(ds, capId, TWON_ARRAY, body, 6 + 2 * count, callMode, rc);
}

}  // namespace twsource::rules
