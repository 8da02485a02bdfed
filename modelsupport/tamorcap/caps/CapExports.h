// The CAP_* entry points of the support library, which scanctl resolves by
// name. This build's capability objects are not part of it yet: every
// capability id is answered as one the model has no object for (see
// CapExports.cpp), and the model table holds only the generic row.
#pragma once

#include "modelsupport/tamorcap/caps/ScannerTable.h"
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
// condition code. A capability without an object fails with
// TWCC_CAPUNSUPPORTED; MSG_QUERYSUPPORT of it answers a TW_ONEVALUE
// TWTY_INT32 0 (no supported operations) with success. A null record or
// capability fails with TWCC_BADPROTOCOL.
TAMORCAP_EXPORT TW_UINT16 CAP_DispatchCapability(CapTripletRecord* record, TW_UINT16* condition);
// Runs a message on the capability object the record names; nothing without one.
TAMORCAP_EXPORT void CAP_CapsOperation(TW_UINT16 msg, TW_CAPABILITY* capability);
// Resets every capability object to its default; returns 0.
TAMORCAP_EXPORT int CAP_ResetAll();
// Writes the capability's current value; nothing without an object.
TAMORCAP_EXPORT void CAP_GetSettingData(TW_UINT16 capId, void* out);
// Makes the value current without negotiation; nothing without an object.
TAMORCAP_EXPORT void CAP_SetUpdatingData(TW_UINT16 capId, const void* in);
// Re-initialises the capability object from the model with the caller's
// value (0, or the value to publish); nothing without an object.
TAMORCAP_EXPORT void CAP_InitCapability(TW_UINT16 capId, TW_INT32 value);
// Writes the object's check result, 0 without an object.
TAMORCAP_EXPORT void CAP_CheckSetCaps(TW_UINT16 capId, int* out);
// Non-zero when the model offers the item; 0 without an object.
TAMORCAP_EXPORT int CAP_CheckItemExist(TW_UINT16 capId, const void* value, int* isCurrent);
// Writes the object's limitation mode, 0 without an object.
TAMORCAP_EXPORT void CAP_GetLimitationMode(TW_UINT16 capId, int* out);
// A capability-specific escape; 1 without an object.
TAMORCAP_EXPORT int CAP_Escape(TW_UINT16 capId, int code, void* argument);
// Selects the model: finds its row (the generic row for an unknown id),
// copies it into the current-model record and returns the table row.
TAMORCAP_EXPORT const ScannerTableEntry* CAP_GetScannerTablePtr(TW_UINT16 modelId, const void* sizeTable);
// The resolution entry points act on ICAP_XRESOLUTION and ICAP_YRESOLUTION
// objects only; without them they do nothing.
TAMORCAP_EXPORT void CAP_GetResolutionList(TW_UINT16 capId, int kind, TW_UINT16* out);
TAMORCAP_EXPORT void CAP_GetCurrentResolution(TW_UINT16 capId, TW_UINT16* out);
TAMORCAP_EXPORT void CAP_GetResolutionRange(TW_UINT16 capId, TW_UINT16* min, TW_UINT16* max, TW_UINT16* step);
TAMORCAP_EXPORT void CAP_AdjustResolutionList(TW_UINT16 capId, int flag);
