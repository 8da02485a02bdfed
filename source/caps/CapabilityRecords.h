// Capability records that the source's own rules build and send through its
// DAT_CAPABILITY handler with a chosen call mode (one values and arrays of
// 16-bit items). Not part of the module's API.
#pragma once

#include "platform/twain/TwainTypes.h"

#include <cstdint>

class CTWAINDS_Vondra;

namespace twsource::rules {

// MSG_SET of a TW_ONEVALUE of TWTY_UINT16 through dat_capability in callMode.
// False (condition code TWCC_LOWMEMORY) when TWAIN memory is unavailable;
// otherwise true with the handler's result in rc.
bool SendOneValueUint16(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 value, int callMode, TW_INT16& rc);

// MSG_SET of a TW_ARRAY of count TWTY_UINT16 items, as above.
bool SendArrayUint16(CTWAINDS_Vondra* ds, TW_UINT16 capId, const TW_UINT16* items, uint32_t count, int callMode,
                     TW_INT16& rc);

}  // namespace twsource::rules
