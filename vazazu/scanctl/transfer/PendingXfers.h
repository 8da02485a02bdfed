// DG_CONTROL/DAT_PENDINGXFERS and the device-stop sequence of a sheet.
#pragma once

#include "platform/base/Types.h"

// Ends the device's scan session of a sheet (end of scan, unlock); the last
// device result (0 or 8 success). `TransferPhase` becomes 3. At the end of a
// page read whole (`retryAtPageEnd`), a double feed or jam the end reports
// and the user answers Retry to gives 0x8004: the page is to be read again.
WORD EndDeviceScan(int unlockFlag, bool retryAtPageEnd = false);
// Ends the batch on the device side: state 5, phase 1, reader freed, the
// sheet's pending back side forgotten.
void EndBatch();

// Starts the next page of a transfer without the RAM cache: the back of the
// duplex sheet whose front was handed over (the device's session is still
// open), or the next sheet. Sets `BackSideFlag` for the page. The start
// result: 0 or 8 when a page is being read. With `prepared` the read
// information is already prepared by the caller.
WORD StartTransferPage(int nextSheetFlag, bool prepared = false);
// A transfer just handed out the primary image of a multi-image
// side whose secondary image is still to come (made from the same read).
bool SecondaryImageFollows();
// Ends the device's part of a page: before the side's secondary image the
// session stays open (`PendingSecondaryImage` set, phase 4); after the front
// of a duplex sheet it is kept open for the back (`PendingSideImage` set,
// phase 3); otherwise it is ended (`EndDeviceScan`, with `retryAtPageEnd`).
// The end code (0 or 8 success, 0x8004 read the page again).
WORD EndTransferPage(int unlockFlag, bool retryAtPageEnd = false);

// The sheet as the job-control rules of the end of a page see it.
struct JobControlSheet {
    bool multiImage = false;       // a multi-image output mode
    bool duplex = false;
    bool sideImagePending = false; // PendingSideImage
    bool secondaryPending = false; // PendingSecondaryImage
    bool firstPageDone = false;
    bool split = false;            // split-image output is available
    bool splitHalfPending = false;
    bool stopsJob = false;         // at entry, the separator stopped the job (JSIS)
};
// Count and remaining transfers after a job separator under TWJC_JSIS: the
// pages of the separator's sheet still to go, or the end of the batch.
struct JobControlCounts {
    int16_t count = -1;
    int16_t remaining = -1;        // -1: RemainingXferCount unchanged
    bool endsBatch = false;
};
JobControlCounts DirectJobControl(const JobControlSheet& sheet);
