// The scan interface of the Orbix builds (raskocap, vemorcap): the master's
// object with the Orbix device generation's window-code groups (the
// extended multi-image codes 29-44 are started and read), code 22 read as
// both sides interlaced on models that read interlaced, and the Orbix
// interleaved reader and end of page.
#pragma once

#include "modelsupport/tamorcap/scanif/ScanIFAPI.h"

class CScanIFAPI_Orbix : public CScanIFAPI_Ferrul3 {
public:
    CScanIFAPI_Orbix();

    // Start: keeps the code with its flag bits; codes 3-10, 19, 21, 22,
    // 26, 28-36 start simplex, 11-18, 20, 27, 37-44 duplex; 269 otherwise.
    ScError BeginScan(CScanFunc* scanner, int code) override;
    // Read: the simplex or duplex read of the code; code 22 reads duplex
    // while interlace is on on a model that reads interlaced; 269 for
    // other codes.
    ScError ReadMultiImage(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) override;
    // Stop: ends the image for groups A, B, C and code 22; 269 otherwise.
    ScError EndPage(CScanFunc* scanner, int final) override;
    ScError StartScanTwoWindows(CScanFunc* scanner, int code) override;
    ScError StartScanFourWindows(CScanFunc* scanner, int code) override;
    ScError PrepareColorImage(CScanFunc* scanner) override;
    ScError ReadOneSideImage(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) override;
    ScError ReadTwoSideImage(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) override;
    // The end of an image; on an interlaced page whose front is still in
    // progress, drains the front and reads the back side ahead (unless it
    // ended) and answers that read's error (0 for 0 and 8).
    ScError FinishImage(CScanFunc* scanner, int final) override;
    ScError ReadBuffered(CScanFunc* scanner, DWORD length, BYTE* buffer, DWORD* count) override;
    // Group B: 19, 20, 21 and 27.
    BOOL IsScanModeGroupB() const override;
    BYTE GetCurrentWindowId() const override;
    int32_t NextImage() override;

    // True while the page is read with both sides interlaced; the back side
    // reported its end.
    bool interlacedPage = false;
    bool backEnded = false;

private:
    // The model reads interlaced and the code is 20, 22 or 37-44.
    bool InterlaceCode() const;
};
