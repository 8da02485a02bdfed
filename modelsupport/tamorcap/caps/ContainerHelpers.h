// The helpers of the capability classes beside the container routines of
// CapContainers.h (TwItemSize, the one-value and enumeration readers, the
// container builders, the bit-depth rebuild and MaxOfDoubles serve both):
// the test of a function id against a model record. The shared default
// operations of the classes are the defaults of CCapability (CheckSetCaps
// and CheckItemExist answer 0; GetSettingData, SetUpdatingData and
// InitCapability keep no setting data).
#pragma once

#include "platform/base/Types.h"

struct ScannerTableEntry;

namespace tamorcap {

// 1 when the model offers the function: ids with bit 31 clear are bit sets
// that must all be set in CapabilityWord1; ids with bit 31 set are looked
// up in the model's extended function list. 0 without a record.
int IsModelFunctionSupported(const ScannerTableEntry* record, DWORD id);

}  // namespace tamorcap
