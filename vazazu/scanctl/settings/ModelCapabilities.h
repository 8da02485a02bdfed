// Extra capabilities of the selected model, by bit.
#pragma once

#include "platform/base/Types.h"

// Whether the selected model lists the extra capability `bit` (such as
// 0x80000038, power control by its own command). Least form: the model
// capability table does not exist yet, so no model lists any: false.
bool IsModelCapabilityBit(DWORD bit);
