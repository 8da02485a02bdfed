// The double-feed check of a sheet: after a sheet is read with a double-feed
// setting on, the scanner is asked whether it fed two sheets at once; if so,
// the user decides in the double-feed window (feedalert) what happens to the
// sheet and the batch.
#pragma once

#include "platform/base/Types.h"

class CImageReader;

// One side's image of the sheet as the check sees it.
struct SheetImageBuffer {
    const BYTE* data = nullptr;
    DWORD bytes = 0;         // bytes per line x lines (or the JPEG size)
    LONG width = 0;
    LONG length = 0;
    WORD bitsPerPixel = 8;   // depth x channels
    int jpeg = 0;
    WORD checkWord = 0;      // the buffer's check word (bit 1: double feed)
};

// The sheet mark that the answer leaves for the reading loops: a pending
// count (2 after "continue", 1 after "retry") and a value.
extern WORD SheetMarkCount;
extern DWORD SheetMarkValue;
// The check state of the back image of the sheet (bit 1: double feed).
extern WORD BackCheckState;
// The result word of the last window answer, read by the page-reading loop.
extern WORD DoubleFeedAnswer;
// The sheet's own read reported a double feed (device status 10) while the
// window was in use; the check counts it as a double feed found. Set by the
// reading step of the sheet, cleared by the check.
extern int SheetReadMultifeed;
// The longest the window may stay up before it counts as "cancel".
extern DWORD DoubleFeedWindowTimeoutMs;

// Checks the sheet just read. back or front may be null (single-side scans).
// 0 go on; 10 the sheet ends the batch (retry or stop, see the error
// report's last answer); 265 out of memory; 0xFFFE the window failed; 273 or
// a device code from the paper status or the panel control.
WORD CheckDoubleFeed(SheetImageBuffer* back, CImageReader* reader, void* device, SheetImageBuffer* front,
                     WORD readCompression, int xferKindFlag);

// Publishes a page's check state (ICAP_EXT_RQMX_STATE) for the application
// when the check is asked for: the size detection with the global option
// bit 0, or option bit 1 (ICAP_EXT_RQMX_CHECK).
void PublishImageCheckState(DWORD state);
