// The device-status and setting-record vendor DATs the data source relies on
// before every scan: the hardware status record (DAT_EXT_HWSTATUS and its
// _VONDRA twin, the longer record of DAT_EXT_HWSTATUS2) and the device's
// setting record (DAT_EXT_EEPROMDATA).
#include "vazazu/scanctl/core/DeviceStatusDats.h"
#include "vazazu/scanctl/core/DsModule.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/DeviceEscapes.h"
#include "vazazu/scanctl/params/FeatureQueries.h"

#include <cstring>

namespace {

TW_UINT16 Fail(TW_UINT16 cc) {
    DsStatus.ConditionCode = cc;
    return TWRC_FAILURE;
}

}  // namespace

TW_UINT16 DatHardwareStatus(TripletRecord& t, int readLength) {
    if (t.MSG != MSG_GET) return Fail(TWCC_BADPROTOCOL);
    if (!t.data) return Fail(TWCC_BADVALUE);
    if (!DeviceHandle) return Fail(TWCC_SEQERROR);
    BYTE record[12] = {};
    const WORD r = IsModelCapabilityBit(0x80000038) ? supportlib::SC_GetHardwareStatus2(DeviceHandle, readLength, record)
                                                    : supportlib::SC_GetHardwareStatus(DeviceHandle, readLength, record);
    if (r != 0) return Fail(TWCC_SEQERROR);
    std::memcpy(t.data, record, sizeof record);
    return TWRC_SUCCESS;
}

TW_UINT16 DatEepromData(TripletRecord& t) {
    if (DsState != 4 || !DeviceHandle) return Fail(TWCC_SEQERROR);
    if (t.MSG != MSG_GET && t.MSG != MSG_SET) return Fail(TWCC_BADPROTOCOL);
    if (!t.data) return Fail(TWCC_BADVALUE);
    auto* record = static_cast<EepromDataRecord*>(t.data);
    const int r = t.MSG == MSG_GET ? ReadEepromData(record) : WriteEepromData(record);
    return r == 0 ? TWRC_SUCCESS : Fail(TWCC_BUMMER);
}
