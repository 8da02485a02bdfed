// The hardware-status and device-setting-record vendor DATs of scanctl.
#pragma once

#include "platform/twain/Twain.h"

struct TripletRecord;

// MSG_GET: readLength bytes of the device's hardware status (10, or 12 for
// the longer record) in a zeroed 12-byte record copied to the caller.
// TWCC_SEQERROR without a device or when the read fails.
TW_UINT16 DatHardwareStatus(TripletRecord& t, int readLength);

// The device's setting record (EepromDataRecord): MSG_GET reads, MSG_SET
// writes; only in state 4 with a device (else TWCC_SEQERROR); a failed
// device call gives TWCC_BUMMER.
TW_UINT16 DatEepromData(TripletRecord& t);
