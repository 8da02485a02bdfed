// Carrying capability values into the scan-parameter records, and the
// module values that follow the library's capabilities. Least form: the
// value setters do not exist yet. Every operation answers that it applied
// nothing; no record is changed.
#pragma once

#include "platform/base/Types.h"

// The answer of ApplyCapabilityValue when nothing was carried into the records.
inline constexpr DWORD kCapabilityNotApplied = 0xFFFFFFFF;

// Carries the library's value of `cap` into the slot records after a
// MSG_SET or MSG_RESET. Least form: kCapabilityNotApplied.
DWORD ApplyCapabilityValue(WORD msg, WORD cap);
// Turns an ICAP_FILTER or ICAP_LIGHTSOURCE value into the dropout colour of
// the records; FALSE when the value is refused. Least form: refuses every
// value (the dropout colour cannot be set yet).
BOOL ApplyFilterCap(WORD value, WORD cap);
// Re-derives the records that depend on ICAP_EXT_CARRIERSHEET. Least form: nothing.
void ApplyCapabilityEffects(WORD carrierSheetValue);
// Applies ICAP_AUTODISCARDBLANKPAGES to the blank-page settings. Least form: FALSE.
BOOL ApplyAutoDiscardBlankPages(LONG value);

// Module values kept in step with the library's capabilities. 0 until the
// value setters maintain them.
struct CapabilityModuleValues {
    WORD Compression = 0;  // current ICAP_COMPRESSION
    WORD PixelFlavor = 0;  // current ICAP_PIXELFLAVOR
    WORD DeviceEvent = 0;  // CAP_DEVICEEVENT set by the application
};
CapabilityModuleValues& CapabilityValues();
