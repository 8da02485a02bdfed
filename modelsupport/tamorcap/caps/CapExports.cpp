// The CAP_* entry points in the form this build has them: the frame of the
// exports with no capability object registered yet. Every id is one "the
// model has no object for", which gives the documented no-object answers.
#include "modelsupport/tamorcap/caps/CapExports.h"

#include <cstring>

#include "platform/base/GlobalMemory.h"
#include "platform/twain/TwainConstants.h"

namespace {

const void* g_sizeTable = nullptr;

// Builds a TW_ONEVALUE TWTY_INT32 container into the capability; false when
// no memory could be had.
bool BuildOneValueInt32(TW_CAPABILITY* capability, TW_UINT32 value) {
    plat::HGLOBAL handle = plat::GlobalAlloc(plat::GHND, sizeof(TW_ONEVALUE));
    if (handle == nullptr) {
        return false;
    }
    auto* one = static_cast<TW_ONEVALUE*>(plat::GlobalLock(handle));
    one->ItemType = TWTY_INT32;
    one->Item = value;
    plat::GlobalUnlock(handle);
    capability->ConType = TWON_ONEVALUE;
    capability->hContainer = handle;
    return true;
}

}  // namespace

TW_UINT16 CAP_DispatchCapability(CapTripletRecord* record, TW_UINT16* condition) {
    TW_UINT16 rc = TWRC_FAILURE;
    TW_UINT16 cc = TWCC_CAPUNSUPPORTED;
    if (record == nullptr || record->data == nullptr) {
        cc = TWCC_BADPROTOCOL;
    } else if (record->msg == MSG_QUERYSUPPORT) {
        if (BuildOneValueInt32(record->data, 0)) {
            rc = TWRC_SUCCESS;
            cc = TWCC_SUCCESS;
        } else {
            cc = TWCC_LOWMEMORY;
        }
    }
    if (condition != nullptr) {
        *condition = cc;
    }
    return rc;
}

void CAP_CapsOperation(TW_UINT16, TW_CAPABILITY*) {}

int CAP_ResetAll() { return 0; }

void CAP_GetSettingData(TW_UINT16, void*) {}

void CAP_SetUpdatingData(TW_UINT16, const void*) {}

void CAP_InitCapability(TW_UINT16, TW_INT32) {}

void CAP_CheckSetCaps(TW_UINT16, int* out) {
    if (out != nullptr) {
        *out = 0;
    }
}

int CAP_CheckItemExist(TW_UINT16, const void*, int*) { return 0; }

void CAP_GetLimitationMode(TW_UINT16, int* out) {
    if (out != nullptr) {
        *out = 0;
    }
}

int CAP_Escape(TW_UINT16, int, void*) { return 1; }

const ScannerTableEntry* CAP_GetScannerTablePtr(TW_UINT16 modelId, const void* sizeTable) {
    const ScannerTableEntry* row = tamorcap::ModelTable();
    while (row->ModelId != modelId && row->ModelId != 0xFFFF) {
        ++row;
    }
    tamorcap::SetCurrentModel(row);
    if (sizeTable != nullptr) {
        g_sizeTable = sizeTable;
    }
    return row;
}

void CAP_GetResolutionList(TW_UINT16, int, TW_UINT16*) {}

void CAP_GetCurrentResolution(TW_UINT16, TW_UINT16*) {}

void CAP_GetResolutionRange(TW_UINT16, TW_UINT16*, TW_UINT16*, TW_UINT16*) {}

void CAP_AdjustResolutionList(TW_UINT16, int) {}
