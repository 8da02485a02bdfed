// Slot and model feature queries: the small combinations of the current
// model record, the slot records and the output mode that the page reader,
// the transfer handlers, the capability code and the dialogs ask for. Each
// answers 0 or 1 (or the value named) and reads module-wide state.
#pragma once

#include "platform/base/Types.h"

struct ImageSlotParam;
struct ImageSlotParamEx;

// For an id with bit 31 clear: every bit of id is set in the model flag word
// at 326. With bit 31 set: the model's extra capability list holds id. 0
// while no model is bound. *position (when given) receives the list position
// where the id was found, or one past the end.
bool IsModelCapabilityBit(DWORD id, DWORD* position = nullptr);

// Model feature queries.
bool IsModelFlag2000000();
bool HasExtCap80000001();
bool HasExtCap80000001Option();
bool HasModelFlag10();
bool HasModelFlag1000At100();
bool HasModelFlag400();
WORD GetMaxResolution600();
WORD GetEffectiveModelId();
WORD GetDetectionModeCode();

// Slot predicates.
bool IsDropOutKind7To10(WORD dropOutColor);
bool IsSlotBinaryOnModelFlag10(const ImageSlotParam& slot, const ImageSlotParamEx& ext);
bool HasRotationAngle();
WORD GetEffectiveDoubleFeed();
bool AreSlotModeGroupsDifferent(const ImageSlotParam& p, const ImageSlotParamEx& px, const ImageSlotParam& q,
                                const ImageSlotParamEx& qx, int strict);

// Detection and read predicates.
bool NeedsGrayReadForCropping(int level, const ImageSlotParam& slot, const ImageSlotParamEx& ext);
bool IsDuplexAccuracy5(const ImageSlotParam& slot);
bool IsDuplexAccuracy5Kind6(int kind, const ImageSlotParam& slot);
bool IsDuplexOrCarrierSheet();
bool IsSlotSpecialReadCase(const ImageSlotParam& slot, const ImageSlotParamEx& ext, int mode, int flags);
bool NeedsMultiLevelRead();
bool IsSplitImageAvailable(int requested);
bool IsSplitImageAvailableForSlot(const ImageSlotParam& slot);

// Output and tone predicates.
bool IsJpegOutput(const ImageSlotParam& slot, const ImageSlotParamEx& ext);
bool IsSlotExtOptionApplicable(const ImageSlotParam& slot, const ImageSlotParamEx& ext);

// Whether the dialog feature of `kind` (0-6) is offered for the slot, and its default.
bool IsControlEnabledForMode(int kind, const ImageSlotParam& slot);
WORD GetControlDefault(WORD value);
