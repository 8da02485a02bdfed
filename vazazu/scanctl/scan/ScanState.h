// The process-wide words of the page reading that the scan windows, the
// error report, the page loop and the device waits share, and the bounds of
// the waits that would otherwise wait without end.
#pragma once

#include "platform/base/SharedWord.h"

#include "platform/base/Types.h"

struct ScanStateWords {
    // Set by the application's thread (the read cancel, the progress
    // window) and polled by the reading thread's waits.
    SharedWord<DWORD> CancelFlag = 0;         // Enter/Escape during a read, or the TWAIN side's cancel
    SharedWord<DWORD> ReadCancelRequest = 0;  // the TWAIN side asked the read to stop
    WORD PendingBackSide = 0;     // the back side of a duplex sheet is still to come
    WORD PaperPresent = 0;        // paper seen by the paper wait, or left after a scan
    WORD MultiPageScan = 0;       // a multi-page scan runs
    WORD SheetFlags = 0;          // per-sheet flags cleared when a scan ends
    WORD ScanEnded = 0;           // the device scan was ended
    WORD InternalErrorCode = 0;   // answered by the custom error query
    WORD CurrentErrorKind = 0;    // 0 interactive, 1 recorded, 2 OK boxes only
    WORD EndOfBatch = 0;          // the feeder is expected to run empty
    DWORD PaperStopWords[2] = {}; // paper-stop words of the transfer side
    WORD PageRead = 0;            // the page reader's page-read flag
    WORD UseDeviceDoubleFeed = 0; // take the device-side double-feed setting for 0
    WORD DeviceDoubleFeed = 0;    // the device-side double-feed setting
    WORD ExtendedSensor = 0;      // the source's extended-sensor switch
    WORD DoubleFeedDefault = 0;   // the double-feed default switch
    DWORD MultifeedOptionBits = 0;
    DWORD InterlaceRequest = 0;   // 1: interlaced read requested
    DWORD AutoSizeValue = 0;
    LONG PendingXferCount = -1;   // the pending transfer count (-1 none)
    WORD FillPolarity = 0;        // the fill byte of undelivered rows: non-zero the first of the pair
    WORD PageCounter = 0;
    WORD PreviousPageCounter = 0;
    WORD HardwareStatusCode = 0;  // byte 7 of the last hardware status read by the error report
    WORD ReadRetryMarked = 0;     // the page read ended on a Retry answer: the page is read again
    WORD PauseSentToDevice = 0;   // the device was told to pause before its next sheet
    WORD StalePauseOnDevice = 0;  // that pause outlived its batch: no sheet of the batch took it
};
ScanStateWords& ScanState();

// Bounds of the waits. A wait that reaches its bound ends with the error
// its routine gives for a stop; tests shorten them.
struct ScanWaitBounds {
    DWORD paperWaitMs = 300000;   // the wait for paper on models that wait for it
    DWORD paperPollMs = 10;       // one round of that wait
    DWORD readyTickMs = 100;      // one readiness probe of the warm-up wait
    DWORD paperStatusTries = 600; // SCANNER CONTROL paper-status tries
    DWORD paperStatusSleepMs = 200;
    DWORD errorMutexMs = 30000;   // the wait for another process's error report
    DWORD buttonPollMs = 1000;    // the scanner-button poll while a retry box is up
    DWORD loadPaperPauseMs = 500; // the pause before the load-paper dialog
};
ScanWaitBounds& ScanBounds();

// True when the user or the application asked the running read to stop.
bool IsScanCancelRequested();

struct ImageSlotParam;
// The slot's option value that the paper and double-feed rules test for 1:
// 1 while the double-feed window is in use for the slot (the device reads a
// double-fed sheet whole and tells of it in its hardware status), else 0.
WORD GetSlotOption80Value(const ImageSlotParam& slot);
