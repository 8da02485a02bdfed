// The transfer-session values that opening and closing reset.
#include "vazazu/scanctl/core/PendingParts.h"

#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/kernel/Sync.h"
#include "platform/twain/Twain.h"

#include <cstring>

WORD ImagesPerSheetCount = 0;
LONG RemainingTransferCount = -1;
DWORD DocumentNumber = 1;
DWORD PageNumber = 1;
DWORD FrameNumber = 1;
int LastTransferStopped = 0;

void ResetPerOpenTransferState() {
    ImagesPerSheetCount = 0;
    LastTransferStopped = 0;
    ScanStartCount = 0;
    // The device settings of the first batch are still to be sent.
    ScanStart().BatchState = 1;
    ScanStart().EnableOptionBits = 0xF;
}

WORD CurrentPageState() { return TransferPhase; }
WORD FrontImageCountOfSheet() { return SheetFrontImages; }

