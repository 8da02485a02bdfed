// TWAIN value helpers shared by the data source, the scan engine and the
// settings GUI: unit conversion of lengths, TW_FIX32 <-> float, item sizes,
// setting one capability through the source's own DAT_CAPABILITY handler,
// saving and restoring groups of capabilities, and reading the selected value
// of a reply container.
#pragma once

#include "platform/twain/TwainTypes.h"
#include "source/core/TwsourceApi.h"

#include <cstdint>

class CTWAINDS_Vondra;

// The internal length unit of the source: 1/1200 inch (beside the TWUN_* codes).
inline constexpr int UNITS_1200DPI = 0x8000;

// value converted from one unit to another (TWUN_* codes or UNITS_1200DPI);
// resolution (dpi) is used by pixels. Equal units return value unchanged.
extern "C" TWSOURCE_API float ConvertUnits(float value, int fromUnit, int toUnit, float resolution);
// value rounded to 1/65536, halves away from zero.
extern "C" TWSOURCE_API TW_FIX32 FloatToFIX32(float value);
// Whole + Frac / 65536.
extern "C" TWSOURCE_API float FIX32ToFloat(const TW_FIX32& fix32);

// Byte size of a TWTY_* item; 0 for an unknown type.
TW_UINT32 GetItemSize(TW_UINT16 itemType);

// One row of a capability group table: a capability id and the byte offset
// of its field in a record owned by the caller. A table ends with id 0xFFFF.
struct CapabilityTableEntry {
    TW_UINT16 capId;
    TW_UINT32 offset;
};
inline constexpr TW_UINT16 CAPABILITY_TABLE_END = 0xFFFF;

// MSG_SET of one TW_ONEVALUE through the source's DAT_CAPABILITY; the TWRC_*
// of that call. TWRC_FAILURE with the lookup's condition code when the
// capability has no container, TWCC_LOWMEMORY when memory fails.
TW_UINT16 SetOneValueCapability(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32 value);
TW_UINT16 SetOneValueFix32Capability(CTWAINDS_Vondra* ds, TW_UINT16 capId, float value);
TW_UINT16 SetOneValueFrameCapability(CTWAINDS_Vondra* ds, TW_UINT16 capId, TW_UINT32 left, TW_UINT32 top,
                                     TW_UINT32 right, TW_UINT32 bottom);

// Group protocol over a table: save the reply handles of the group into the
// record (0 or a Win32 error; every handle freed on error), put them back,
// set plain values, reset, and free the saved handles. Capabilities the model
// lacks are skipped; the first other failure ends the walk with its Win32
// error code.
uint32_t GetCapabilitiesToTable(CTWAINDS_Vondra* ds, const CapabilityTableEntry* table, void* record);
uint32_t SetCapabilitiesFromTable(CTWAINDS_Vondra* ds, const CapabilityTableEntry* table, void* record);
uint32_t SetCapabilitiesFromValues(CTWAINDS_Vondra* ds, const CapabilityTableEntry* table, const void* record);
uint32_t ResetCapabilitiesInTable(CTWAINDS_Vondra* ds, const CapabilityTableEntry* table);
void FreeCapabilityHandles(const CapabilityTableEntry* table, void* record);

// The selected value of a reply container as 32 bits; false for a null
// handle, a handle that cannot be locked, or a container/item type it cannot
// read as an integer.
bool GetCapabilityCurrentValue(const TW_CAPABILITY* capability, TW_UINT32* value);
