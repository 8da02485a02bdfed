// Helpers shared by the settings-push files: typed reads of the source's
// current capability values and the single-value push to scanctl.
#pragma once

#include "platform/twain/Twain.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

class CTWAINDS_Vondra;

namespace settings_push {

// The current value of a capability as a number; false when it is missing
// (the lookup's condition code stays).
bool Read(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t& value);
// The same with a fallback for a missing capability (the condition code is cleared).
int32_t ReadOr(CTWAINDS_Vondra* ds, TW_UINT16 capId, int32_t fallback);
// One TW_ONEVALUE set to scanctl; false when scanctl refused it.
bool Push(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT16 itemType, uint32_t value);
// Whether a scanner id lies in one of the closed ranges.
bool InRange(TW_UINT16 id, std::initializer_list<std::pair<int, int>> ranges);

}  // namespace settings_push
