// The handlers and steps of the transfer, custom-data and enabling code
// that the triplet tables and the open and close steps call, and the
// transfer-session values that opening and closing reset. Each handler is
// defined with the code of its triplet.
#pragma once

#include "platform/base/Types.h"

struct TripletRecord;
struct TW_IMAGEINFO;

// DG_CONTROL handlers: pending transfers (PendingXfers.cpp), transfer setup
// (TransferSetup.cpp); the custom DS data handler lives with the settings
// code (CustomDsData.cpp).
WORD DatPendingXfers(TripletRecord& triplet);
WORD DatSetupMemXfer(TripletRecord& triplet);
WORD DatSetupFileXfer(TripletRecord& triplet);
WORD DatCustomDsData(TripletRecord& triplet);
// DG_IMAGE handlers: image information and layout (ImageInfo.cpp), memory
// and native transfer (MemoryTransfer.cpp, NativeTransfer.cpp).
WORD DatImageInfo(TripletRecord& triplet);
WORD DatExtImageInfo(TripletRecord& triplet);
WORD DatImageLayout(TripletRecord& triplet);
WORD DatImageMemXfer(TripletRecord& triplet);
WORD DatImageNativeXfer(TripletRecord& triplet);
WORD DatPalette8(TripletRecord& triplet);

// The transfer-session values that opening and closing reset.
extern WORD ImagesPerSheetCount;     // images of the current sheet still to transfer
extern LONG RemainingTransferCount;  // -1: no limit
extern DWORD DocumentNumber;         // per-job counters of the image information
extern DWORD PageNumber;
extern DWORD FrameNumber;
extern int LastTransferStopped;      // the last transfer was stopped

// Resets the per-open state of the transfer and read paths: the session
// values above, the sheet count and the batch state of the sheet start.
void ResetPerOpenTransferState();

// The page size that the reading detected: pixels per line and lines; a
// value below 1 was not detected.
struct DetectedPageSize {
    LONG width;
    LONG length;
};
// The detected size of the current page record of the RAM-cache read path
// (transfer/PageList.cpp); null while there is no current page.
const DetectedPageSize* CurrentPageDetectedSize();
// The detected size of the image reader's page; null while it holds none.
const DetectedPageSize* ImageReaderDetectedSize();
// Copies the current page's image information into *info; 1 when there is a
// current page, else 0 and *info untouched.
int GetCurrentPageImageInfo(TW_IMAGEINFO* info);
// The page state of the transfer (the transfer state word: above 3 while a
// sheet is in transfer) and the images of the current sheet already taken
// from its front side.
WORD CurrentPageState();
WORD FrontImageCountOfSheet();

// Prepares the scanner for the next sheet and starts it (scan/DeviceScanStart.cpp).
// callerKind 2 for the read-ahead thread, else 0; displayA and displayB go to
// every error report; startKind -1 prepares only, 1 asks for a sheet after a
// page of a continuous feed, 0 an ordinary start; imagesToGo the transfers
// still wanted (0 or less: not given). 0 or 8 when the sheet was started, 4
// when the user ended the job in the sheet wait, else the failing status.
WORD StartDeviceScan(int callerKind, int displayA, int displayB, int startKind, LONG imagesToGo);
