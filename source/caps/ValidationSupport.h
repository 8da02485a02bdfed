// Reading an application's container bytes the way the validators do, and
// the refusals they share. Not part of the module's API.
#pragma once

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerInternal.h"
#include "source/core/ConditionCode.h"

#include <cstdint>
#include <vector>

namespace twsource::caps::validation {

inline TW_INT16 Refusal(TW_UINT16 cc, TW_INT16 rc = TWRC_FAILURE) {
    twsource::setConditionCode(static_cast<short>(cc));
    return rc;
}
inline TW_INT16 BadValue() { return Refusal(TWCC_BADVALUE); }
inline TW_INT16 BadOperation() { return Refusal(TWCC_CAPBADOPERATION); }
inline TW_INT16 Bummer() { return Refusal(TWCC_BUMMER); }

// The value of a one-value (raw: the whole 32-bit item) or the current item
// of an enumeration. Other container types: TWCC_CAPBADOPERATION; a missing
// pointer or a bad enumeration: TWCC_BADVALUE. 0 when read.
inline TW_INT16 ReadValue(TW_UINT16 conType, const void* data, bool allowEnum, bool raw, TW_UINT32& value,
                          TW_UINT16* itemType = nullptr) {
    const bool one = conType == TWON_ONEVALUE, en = allowEnum && conType == TWON_ENUMERATION;
    if (!one && !en) return BadOperation();
    if (!data) return BadValue();
    const auto* b = static_cast<const uint8_t*>(data);
    const TW_UINT16 type = Get16(b);
    if (itemType) *itemType = type;
    if (one) {
        value = raw ? Get32(b + 2) : OneValueItemToInt(TW_ONEVALUE{type, Get32(b + 2)});
        return TWRC_SUCCESS;
    }
    const TW_UINT32 n = Get32(b + 2), at = Get32(b + 6);
    if (n == 0 || at >= n || CTWAINContainer::GetItemSize(type) == 0) return BadValue();
    value = ArrayItemToInt(type, b + 14, at);
    return TWRC_SUCCESS;
}

// The items of an array (16-bit item type, count at byte 2, items at byte 6).
inline TW_INT16 ReadArray(TW_UINT16 conType, const void* data, std::vector<TW_UINT32>& items,
                          TW_UINT16* itemType = nullptr) {
    if (conType != TWON_ARRAY) return BadOperation();
    if (!data) return BadValue();
    const auto* b = static_cast<const uint8_t*>(data);
    const TW_UINT16 type = Get16(b);
    if (itemType) *itemType = type;
    const TW_UINT32 n = Get32(b + 2);
    items.clear();
    for (TW_UINT32 i = 0; i < n; ++i) items.push_back(ArrayItemToInt(type, b + 6, i));
    return TWRC_SUCCESS;
}

}  // namespace twsource::caps::validation
