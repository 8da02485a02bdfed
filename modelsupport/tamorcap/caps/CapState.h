// Library-wide state of the capability classes: the result and condition
// codes of the last capability operation, the compliance flags and the
// words that the command layer's escapes store for the classes. Process-wide
// and unlocked: scanctl makes one call into the library at a time.
#pragma once

#include "platform/base/Types.h"
#include "platform/twain/TwainTypes.h"

namespace tamorcap {

// TWRC_* and TWCC_* of the capability operation in progress.
extern TW_UINT16 g_capResult;
extern TW_UINT16 g_capCondition;

// Sets the result to TWRC_FAILURE with the condition code.
void FailCapability(TW_UINT16 condition);

// The compliance flags: the value of the custom compliance-level capability
// (0 until that capability writes it).
extern DWORD g_complianceFlags;
inline bool ComplianceBit(DWORD bit) { return (g_complianceFlags & bit) != 0; }

// The compression-follows-image-type flag (1 at load).
extern DWORD g_compressionFollowsImageType;

// Reports a capability refusal to the event trace when it is switched on:
// "[Trace] : %08x-%08x-%08x" with the capability module code, `a` and the
// location code.
void TraceCapabilityEvent(DWORD a, DWORD location);

}  // namespace tamorcap
