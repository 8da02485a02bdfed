// Small helpers that many capability files share.
#pragma once

#include "platform/twain/TwainTypes.h"

#include <cstdint>
#include <initializer_list>

class CTWAINDS_Vondra;

namespace twsource::caps_helpers {

// Whether id is one of ids.
bool IdIn(uint16_t id, std::initializer_list<uint16_t> ids);
// The scanner type of the source's model data, or 0 when it has none.
int ScannerType(CTWAINDS_Vondra* ds);
// Whether a paper-size code is one of the long-page sizes of the feeder.
bool IsLongPageCode(TW_UINT32 code);
// Sets the condition code and returns TWRC_FAILURE.
TW_INT16 Fail(TW_UINT16 conditionCode);

}  // namespace twsource::caps_helpers
