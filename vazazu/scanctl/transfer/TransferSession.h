// The transfer-session state shared by the pending-transfer, memory and
// native transfer handlers and by enabling and disabling: whether another
// sheet follows, where the device side of the batch stands, the last read
// error and the page numbering. Module-wide; touched on the application's
// thread under the DS lock.
#pragma once

#include "platform/base/Types.h"

#include <atomic>

// TransferPhase (1 idle, 3 read info prepared or scan ended, 4 sheet
// started, 5 page read) is kept with the support binding, PendingSideImage
// (an image of the other side follows) with the output mode.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/OutputMode.h"

struct TW_IMAGEINFO;

// PendingState, SeparatorDetected, FirstPageDone and SplitHalfPending are
// atomic: the reading thread of the read-ahead sets them while the transfer
// calls read them.
extern std::atomic<int16_t> PendingState;  // -1 not asked yet; 0 no more pages; 1 more pages expected
extern std::atomic<DWORD> SeparatorDetected;  // the sheet being read is a job separator
// What the job control (the working record's JobSeparation) decides for a
// separator sheet: the job goes on after it (TWJC_JSIC, TWJC_JSXC), and the
// separator's own images are left out (TWJC_JSXC, TWJC_JSXS).
bool SeparatorContinuesJob(WORD jobSeparation);
bool SeparatorExcluded(WORD jobSeparation);
extern int PageComplete;          // the last strip of a page was delivered (next call starts a page)
extern std::atomic<int16_t> FirstPageDone;  // the first page of the batch was ended
extern WORD LastReadError;        // code of the last page read (0 and 8 success)
extern WORD ErrorDisplayMode;     // presentation mode given to ShowDeviceError
extern WORD InternalErrorCode;    // last device error, answered by the internal-error DAT
extern int16_t ReaderEndCode;     // end code of the current page; -1 when not known
extern std::atomic<int> SplitHalfPending;  // the second half of a split page follows
extern int SplitFirstHalfEnded;   // MSG_ENDXFER ended a first half; its second half starts next
extern int CloseAfterBatch;       // MSG_CLOSEDSREQ after every feeder batch
extern int BackSideFlag;          // the page being transferred is a back side
// RAM-cache job control: the images of a separator sheet still to report
// under TWJC_JSIS (0 to 4), the batch ends after this page, and the EOJ of a
// separator page kept until MSG_ENDXFER reports it.
extern int16_t SeparatorPhase;
extern int JobEndPending;
extern DWORD SavedEOJ;
// A page read ended with code 14: no further sheet, MSG_CLOSEDSREQ at the end
// of the batch.
extern int ReadEndedBy14;
// The skew angle of the last sheet as the device's hardware status reported
// it (tenths of a degree, taken at each sheet started, also by the read-ahead
// thread); kNoSkewAngle until the device has reported one.
inline constexpr LONG kNoSkewAngle = 3600;
extern std::atomic<LONG> SkewAngle;
// The skew of the sheet of the page in transfer: the current page's in RAM
// cache mode (the read-ahead starts later sheets meanwhile), the image
// reader's page's otherwise; SkewAngle while neither holds a page.
LONG CurrentPageSkewAngle();
// Writes the skew of a handed-over page to both trace writers when the
// device reported one: as corrected in hardware when the model deskews and
// the angle is at most 10 degrees, else as left to the software.
void TracePageSkew();
// Sheets started by StartDeviceScan since the last MSG_XFERREADY notice (or
// the source's opening); the read-ahead thread starts sheets too.
extern std::atomic<DWORD> ScanStartCount;

// The current page's image information (refilled at every page start).
TW_IMAGEINFO& CurrentImageInfo();

// The page's detected width and length, -1 while not known: taken when a
// memory transfer has started its page (and while the rows of a page whose
// length the device finds come), reported by DAT_IMAGEINFO for an
// undefined image size, and forgotten at every page end, at the start of
// every page and of every batch, and at MSG_RESET.
extern LONG DetectedPageWidth;
extern LONG DetectedPageLength;
void ForgetDetectedPageSize();
// Forgets the detected size at a page end: only with an undefined image
// size and a size the device detects (a detection kind other than 0, 3, 5
// and 7), as the next page's start takes its own.
void ForgetDetectedPageSizeAtPageEnd();

// The numbers of the page last handed over (the current page's layout):
// what TWEI_DOCUMENTNUMBER, TWEI_PAGENUMBER, TWEI_FRAMENUMBER and
// DAT_IMAGELAYOUT report. DocumentNumber, PageNumber and FrameNumber
// (core/PendingParts.h) are the settled numbers, which MSG_ENDXFER moves on
// to the next image.
struct LayoutNumbers {
    DWORD DocumentNumber = 1;
    DWORD PageNumber = 1;
    DWORD FrameNumber = 1;
};
extern LayoutNumbers CurrentPageLayout;
// After TWRC_XFERDONE: the handed-over page's numbers, PageNumber 1 from
// the flatbed, else the settled numbers.
void TakeHandedOverPageNumbers();
// The settled numbers become the current page's (the end of a batch, a
// new layout).
void SettleCurrentPageLayout();

// Padded bytes per row of a page `width` pixels wide at `bitsPerPixel`:
// whole 32-pixel groups for 1 bit, 4-pixel groups for 8 and 24 bits,
// 8-pixel groups for 4 bits.
DWORD PaddedRowBytes(LONG width, int bitsPerPixel);

// The condition of a page read that failed with `read`: TWCC_LOWMEMORY for
// 265, TWCC_OPERATIONERROR otherwise.
WORD ReadFailureCondition(WORD read);
// The answer to a page read that failed with `read`: TWRC_CANCEL when the
// transfers were asked to stop; else TWRC_FAILURE, with `read` kept for the
// internal-error DAT and its condition set.
WORD ReadFailureAnswer(WORD read);

// Resets the transfer-session state to its values at open.
void ResetTransferSession();
