// Before each sheet: loading the paper, the empty feeder, the job
// separation by separator sheets and the read-reverse choice of the read.
#pragma once

#include "platform/base/Types.h"

// The job words of the transfer side.
struct JobWords {
    WORD RestartPending = 0;   // a job-separation restart is pending
    WORD RestartFlag = 0;      // the job-restart flag for the next sheet
    WORD RestartMark = 0;      // turned into the restart flag for the next sheet
    WORD PaperLoaded = 0;
    WORD TransferMarker = 0;
    WORD BatchFlags = 0;
    WORD PendingBufferedRead = 0;
    DWORD SheetCounter = 0;
    WORD PagesCounted = 0;
    BYTE StatusByte9 = 0;
    WORD SeparatorLoaded = 0;  // the last wait met a separator sheet (not cancelled)
};
JobWords& Job();

// A new batch begins with no job restart of an earlier one: a separator
// that ended the last job (or was its last sheet) leaves its restart mark
// and flag set, which would pass over the new batch's first separator.
void ResetJobRestart();

// What to do with a detected separator sheet for the job-separation setting:
// 135 restart the job, 5 go on, 2 (only from the batch-detection dialog,
// which is asked when the setting leaves the choice to the user and
// dialogs may be shown) cancel the batch.
WORD ChooseJobSeparationOutcome(WORD setting, bool restartPending, bool mayShowDialogs);

// Waits for the next sheet: 0 to scan it, 4 when the job-separation dialog
// was cancelled, 0xFDFD, 0xFEFE or 0xFDFC for a job-separation restart, or
// the status that ends the batch. Bounded: a feeder that stays empty while
// the user keeps answering Retry ends with 273 after ScanBounds().paperWaitMs.
WORD WaitJobControl(WORD errorKind, WORD endOfBatch);

// The scanner table's read-reverse parameter for the current read; false
// when none applies.
bool SelectReadReverseParam(DWORD* param);
