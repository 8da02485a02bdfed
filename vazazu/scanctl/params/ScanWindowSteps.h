// Steps of the scan-window and device-feature code that the capability and
// shared queries call: the resolution setter of every slot, the model
// override of the length detection and the dropout filter the device
// reported.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;

// Writes the resolution (X in the low 16 bits, Y in the high 16 bits) into
// XResolution of the working record and the two side stores, and of the
// multi-image slots while an image-output mode is active; on models whose Y
// resolution follows X (resolution flags bit 0 or 1) also into YResolution
// the same way.
void SetResolutionAllSlots(DWORD resolution);
// Writes a Y resolution of its own into YResolution of the same records, for
// a model whose Y resolution does not follow X.
void SetYResolutionAllSlots(WORD y);

// Applies ICAP_EXT_LENGTHDETECTION to the model (FeaturePredicates.cpp); 0.
int ApplyModelOverride(DWORD value);

// The dropout filter the device reported; 0xFFFF when it reported none
// (DeviceEscapes.cpp).
WORD GetDeviceDropoutFilter();
