// The double-feed check of a sheet: after a sheet is read with a double-feed
// setting on, the scanner is asked whether it fed two sheets at once; if so,
// the user decides in the double-feed window (feedalert, started by
// scanctl's own launcher) what happens to the sheet and the batch.
#pragma once

#include "platform/base/Types.h"

class CImageReader;
struct ImageBuffer;

// One side's page as the check hands it to the double-feed window: the
// page buffer whose named mapping the window opens.
struct SheetImageBuffer {
    ImageBuffer* page = nullptr;  // the page buffer (its mapping and name); null: no image of that side
    DWORD bytes = 0;              // bytes of the image in the mapping (the JPEG size for a JPEG page)
    LONG width = 0;
    LONG length = 0;
    WORD bitsPerPixel = 8;        // depth x channels
    int jpeg = 0;
    WORD checkWord = 0;           // the buffer's check word (bit 1: double feed)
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

// The double-feed decision of a sheet just read. back or front may be
// null (single-side scans). With bit 1 of ICAP_EXT_RQMX_CHECK a double feed
// only marks the check words and the pages' status (bit 1). Otherwise a
// double feed opens the double-feed window (CMFUIControlDummyDlg) on the
// pages' mappings with the block filled from the pages: mode 2 when
// `mode2` asks for it, else 1; ErrMsgShowTime unchanged as the automatic
// OK; the imprinter counter when one is in use. Its answer: OK continues
// (0; the counter the window leaves is marked for the next sheets, count
// 2), Rescan ends the sheet for a rescan (10, scan state 4, mark count 1),
// any other answer cancels (10, scan state 2); a model whose panel takes the
// answer is told it first (device operation 14). 265 when the window had no
// memory, 0xFFFE when it failed.
// Without a double feed 0; 273 or a device code from the paper status or
// the panel control.
WORD ShowMultifeedCheck(SheetImageBuffer* back, CImageReader* reader, void* device, SheetImageBuffer* front,
                        WORD readCompression, int mode2);

// Publishes a page's check state (ICAP_EXT_RQMX_STATE) for the application
// when the check is asked for: the size detection with the global option
// bit 0, or option bit 1 (ICAP_EXT_RQMX_CHECK).
void PublishImageCheckState(DWORD state);
