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

// The words that the command layer's SC_Escape stores for the classes.
// Compression follows the image type (request 0x4000 bit 0; 1 at load).
extern DWORD g_compressionFollowsImageType;
// Duplex available whatever the model's paper-path word says (0x4001).
extern WORD g_duplexUnitFlag;
// Automatic rotation is offered (request 18).
extern WORD g_autoRotationFlag;
// The device has the power-off mode (request 19).
extern DWORD g_offModeWord;
// 1 turns the custom paper-size checks off (request 21).
extern WORD g_sizeCheckSwitch;
// The gamma mode word of the settings block (1: alternative gamma column).
extern WORD g_gammaModeWord;
// The printer-layout word (0 at load; nothing in the library writes it).
extern WORD g_printerLayoutWord;

// Reports a capability refusal to the event trace when it is switched on:
// "[Trace] : %08x-%08x-%08x" with the capability module code, `a` and the
// location code.
void TraceCapabilityEvent(DWORD a, DWORD location);

}  // namespace tamorcap
