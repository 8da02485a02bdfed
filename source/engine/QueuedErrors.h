// The mapping of queued error and status records to what the application's
// transfer call answers: TWAIN return code, condition code and the message
// shown. The tables are data; CTWAINDS_Vondra::checkQueueErrCode and its
// twins walk them.
#pragma once

#include "platform/twain/Twain.h"
#include "source/core/TwsourceApi.h"
#include "source/engine/EngineRecords.h"

#include <cstdint>

// The error class of a failed transfer call to scanctl: mapped from the
// device status, not from the code.
inline constexpr uint32_t kErrClassScanctlTransfer = 100;

// What one queued error becomes.
struct QueuedErrorResult {
    TW_UINT16 returnCode;
    TW_UINT16 conditionCode;
    uint32_t messageId;  // 0: no message
    bool closeRequest;   // the source asks the application to close it after the transfer
    bool transfer;       // the record is transferred like an image
};

// The mapping of an error triple of any class but 100: for the ordinary
// output queue (with message ids) or the assisted queue (without).
TWSOURCE_API QueuedErrorResult MapQueuedError(uint32_t errClass, uint32_t code, bool isis, bool assisted);

// The class-100 mapping from the device status scanctl reported; code is the
// record's (return code << 16 | condition code), which tells scanctl's
// cancel apart.
TWSOURCE_API void MapDeviceStatus(uint32_t code, const tagTW_EXT_STATUS& status, bool isis, bool twain2,
                                  TW_UINT16* returnCode, TW_UINT16* conditionCode);
