// DG_CONTROL/DAT_PENDINGXFERS and the device-stop sequence of a sheet.
#pragma once

#include "platform/base/Types.h"

// Ends the device's scan session of a sheet (end of scan, unlock); the last
// device result (0 or 8 success). `TransferPhase` becomes 3.
WORD EndDeviceScan(int unlockFlag);
// Ends the batch on the device side: state 5, phase 1, reader freed.
void EndBatch();
