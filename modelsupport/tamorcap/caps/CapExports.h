// The CAP_* entry points of the support library, which scanctl resolves by
// name: the DAT_CAPABILITY entry, the per-capability value exports, the model
// selection and the resolution exports. They act on the library's static
// capability objects; scanctl makes one call at a time.
#pragma once

#include "modelsupport/tamorcap/caps/ScannerTableEntry.h"
#include "modelsupport/tamorcap/frame/Export.h"
#include "platform/twain/TwainTypes.h"

// The triplet record that scanctl hands to CAP_DispatchCapability: origin
// identity (may be null), data group, data argument type, message, and the
// capability record.
struct CapTripletRecord {
    TW_IDENTITY* origin;
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    TW_CAPABILITY* data;
};

// DG_CONTROL/DAT_CAPABILITY of the model: returns a TWRC code and writes the
// condition code. An unsupported capability, or one without an object,
// fails with TWCC_CAPUNSUPPORTED; MSG_QUERYSUPPORT of an unsupported one
// answers a TW_ONEVALUE TWTY_INT32 0 with success. A null record or
// capability fails with TWCC_BADPROTOCOL.
TAMORCAP_EXPORT TW_UINT16 CAP_DispatchCapability(CapTripletRecord* record, TW_UINT16* condition);
// Runs a message on the object the capability names (no supported check,
// result codes not cleared first); nothing without an object.
TAMORCAP_EXPORT void CAP_CapsOperation(TW_UINT16 msg, TW_CAPABILITY* capability);
// Resets every capability object in the library's fixed order; returns 0.
TAMORCAP_EXPORT int CAP_ResetAll();
// Writes the capability's current value in its native form; nothing without
// an object (the value keeps what the caller put there).
TAMORCAP_EXPORT void CAP_GetSettingData(TW_UINT16 capId, void* out);
// Makes the value current without negotiation; nothing without an object.
TAMORCAP_EXPORT void CAP_SetUpdatingData(TW_UINT16 capId, const void* in);
// Makes the value current, default and reset value (null: the model's
// default where the capability has one); nothing without an object.
TAMORCAP_EXPORT void CAP_InitCapability(TW_UINT16 capId, const void* in);
// Writes the object's check result, 0 without an object.
TAMORCAP_EXPORT void CAP_CheckSetCaps(TW_UINT16 capId, int* out);
// 1 when the value is allowed now (*isCurrent 1 when it is also current);
// 0 without an object (isCurrent untouched).
TAMORCAP_EXPORT int CAP_CheckItemExist(TW_UINT16 capId, const void* value, int* isCurrent);
// Writes 1 when an application restricted the capability's values, else 0.
TAMORCAP_EXPORT void CAP_GetLimitationMode(TW_UINT16 capId, int* out);
// A capability-specific request; 1 without an object.
TAMORCAP_EXPORT int CAP_Escape(TW_UINT16 capId, int code, void* argument);
// Selects the model: finds its row (the generic row for an unknown id),
// copies it into the current-model record, keeps a non-null maximum-size
// table, and returns the table row.
TAMORCAP_EXPORT const ScannerTableEntry* CAP_GetScannerTablePtr(TW_UINT16 modelId, const void* sizeTable);
// The resolution exports act on ICAP_XRESOLUTION and ICAP_YRESOLUTION only.
// The resolution `steps` positions away from the current one (list) or from
// *value (range), written to *value.
TAMORCAP_EXPORT void CAP_GetResolutionList(TW_UINT16 capId, int steps, TW_UINT16* value);
// The current resolution in dpi.
TAMORCAP_EXPORT void CAP_GetCurrentResolution(TW_UINT16 capId, TW_UINT16* out);
// Range min, max, step; for a list its smallest and largest item and step 0.
TAMORCAP_EXPORT void CAP_GetResolutionRange(TW_UINT16 capId, TW_UINT16* min, TW_UINT16* max, TW_UINT16* step);
// Changes the count of the resolution list by `delta` (held within 1..12).
TAMORCAP_EXPORT void CAP_AdjustResolutionList(TW_UINT16 capId, int delta);
