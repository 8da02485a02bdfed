// Converters of the vendor capability values that stand for other field
// values, set several fields at once or depend on the model. The set
// converters take the capability's value (as u16) and write every record
// pair (working, two side stores, carrier-sheet sets A and B) and, where
// named, the multi-image slots; a value they do not list changes nothing.
#pragma once

#include "platform/base/Types.h"

void ApplySplitImageCap(WORD value);       // ICAP_EXT_SPLITIMAGE
void ApplyCropPriorityCap(WORD value);     // ICAP_EXT_CROPPRIORITY
void ApplyPrePickCap(WORD value);          // CAP_EXT_PREPICK
void ApplyPaperProtectionCap(WORD value);  // CAP_EXT_PAPERPROTECTION
void ApplyHwCompressionCap(WORD value);    // CAP_EXT_HWCOMPRESSION
void ApplyQTableCap(WORD value);           // ICAP_EXT_QTABLE
void ApplyMultiImageModeCap(WORD value);   // ICAP_EXT_MULTIIMAGEMODE
void ApplyBinModeCap(WORD value);          // ICAP_EXT_BINMODE
void ApplyStvqVarianceCap(WORD value);     // ICAP_EXT_STVQVARIANCE
void ApplyAtvqThresholdCap(WORD value);    // ICAP_EXT_ATVQTHRESHOLD

// The ICAP_EXT_CROPPRIORITY value of the working BorderDetectionAcc.
WORD GetCropPriorityCode();
// The ICAP_EXT_CARRIERSHEET value of the working PaperSize; 0 outside the
// carrier-sheet modes 1 and 3.
WORD GetCarrierSheetCapValue();
