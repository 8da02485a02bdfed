// Asks the scanner whether a slot's scan window fits its memory.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;

// The 26-byte request of escape 0x1306 for a slot (answer fields zero).
void BuildReadWindowLimitRequest(const ImageSlotParam& slot, const ImageSlotParamEx& ext, BYTE (&request)[26]);
// 1 when a decision was made (*allowed written), 0 when the device could
// not be asked (*allowed stays 0).
int CheckReadWindowLimits(const ImageSlotParam& slot, const ImageSlotParamEx& ext, int* allowed);
