// The transfer side of RAM cache mode: the memory transfer, the pending
// transfers and the page wait take their pages from the page list that the
// read-ahead fills, instead of reading the device themselves.
#pragma once

#include "platform/base/Types.h"

struct TW_IMAGEMEMXFER;
struct TW_PENDINGXFERS;
struct ScanctlHandedPage;

// True in RAM cache mode (cache mode 2).
bool UsesRamCache();
// The longest the transfer side waits for the read-ahead's next page (the
// read-ahead's own waits are bounded too); tests shorten it.
extern DWORD RamCachePageWaitMs;

// DAT_IMAGEMEMXFER/MSG_GET in state 6 or 7 with a buffer of at least one
// row: one strip of the current page, the page taken from the page list
// first when the last one was complete. The TWAIN return code; the
// condition code is left in DsStatus.
WORD RamCacheMemXfer(TW_IMAGEMEMXFER& x);
// While set (for the calling thread's next memory transfers), a transfer
// that starts a page whose rows as read are the transfer's rows, without
// padding to change, hands the page's image block over through *page (its
// ownership moves; the state moves as after the page's last strip) instead
// of copying its first strip. Null ends the request.
void SetPageHandOffRequest(ScanctlHandedPage* page);
// DAT_IMAGENATIVEXFER/MSG_GET in state 6 or 7: the next page as one DIB
// handed out through *handle (null on failure).
WORD RamCacheNativeXfer(void** handle);
// DAT_PENDINGXFERS/MSG_GET in states 4 to 7: whether more images follow.
WORD RamCachePendingGet(TW_PENDINGXFERS& p);
// DAT_PENDINGXFERS/MSG_ENDXFER in state 6 or 7: ends the current page and
// takes the next from the list, whose status decides the count; a count of
// 0 ends the batch (the read-ahead stopped, the list destroyed, state 5).
WORD RamCacheEndXfer(TW_PENDINGXFERS& p);
// Stops the read-ahead and frees every page it left (current and queued).
void EndRamCacheBatch();

// The count that the RAM-cache job-control rules give a page with a job
// separator (its EOJ, or one kept from an earlier page): `jobControl` the
// CAP_JOBCONTROL value, `fourUp` and `twoUp` the images a sheet gives,
// `remaining` the transfers still wanted (-1: no limit), `pageStatus` the
// page's status. Steps SeparatorPhase and sets JobEndPending as the rules
// say; -1 (0xFFFF) for more pages.
int16_t RamCacheJobControlCount(WORD jobControl, bool pageEoj, bool savedEoj, bool fourUp, bool twoUp,
                                 int16_t remaining, WORD pageStatus);
