// Finishing a page in the reader: the converted image the transfers hand
// out, the halves of a split page, and the module-wide state of two-image
// sheets (the pending back image and its detection values).
#pragma once

#include "platform/base/Types.h"

class CImageReader;
struct ImageBuffer;
struct ImageSlotParam;
struct ImageSlotParamEx;

// The detection values of the back image of a two-image sheet, kept while
// its front is delivered.
struct SavedDetectionValues {
    DWORD detected[5] = {};
    WORD deviceStateWord = 0;
    WORD markWord = 0;
    DWORD markValue = 0;
    WORD detectionFlags = 0;
    LONG detectedWidth = 0, detectedLength = 0;
    LONG skewAngle = 3600;  // the sheet's (CImageReader::SheetSkewAngle)
};

// The back image of a two-image sheet that the next call delivers (work
// buffer kind 3), or null.
extern ImageBuffer* PendingImage;
// 1 while the back image of a two-image sheet is still to come.
extern DWORD SheetPending;
// The back image's detection values, or null.
extern SavedDetectionValues* SavedDetection;

// Copies the reader's detection values into `out`, and back.
void SaveDetection(const CImageReader& reader, SavedDetectionValues& out);
void RestoreDetection(CImageReader& reader, const SavedDetectionValues& in);

// Marks a freshly read page finished (carrier-sheet words) and sets the
// truncation word for size-detection kind 6. 0.
WORD FinishPageBuffers(CImageReader& reader, const ImageSlotParam& slot, const ImageSlotParamEx& ext);
// Turns the image the reader holds into the image to deliver (RAM cache
// mode, after the reading thread filled the reader): compressions, the
// finishing step, the output step and the result sizes; for a split page,
// the half that SplitHalfPending selects. 0 on success, 265 when a buffer
// fails.
WORD ConvertReaderImage(CImageReader& reader, const ImageSlotParam& slot, const ImageSlotParamEx& ext);
// Makes the reader's current image one half of the page it read: the first
// half (lines / 2) in place, the second half (the rest) copied into work
// buffer kind 4. 1 on success, 0 when the buffer cannot be made.
int SelectSplitHalf(CImageReader& reader, int second);
// The row-copy kernel of a split half and of strips: `rows` rows of `copy`
// bytes from `src` (stride srcStride) to `dst` (stride dstStride), padding
// each destination row with zeros up to dstStride.
void CopyRows(const BYTE* src, size_t srcStride, BYTE* dst, size_t dstStride, size_t copy, size_t rows);
// The device steps of a sheet for ReadSheetImages: reading one image into
// the reader's page buffer (back: the sheet's second image, with its own
// start on the device), and the double-feed check of the sheet's images
// (front or back may be null). Each answers a device code.
struct SheetReadSteps {
    WORD (*readImage)(void* context, CImageReader& reader, int back) = nullptr;
    WORD (*checkDoubleFeed)(void* context, CImageReader& reader, ImageBuffer* front, ImageBuffer* back) = nullptr;
    void* context = nullptr;
};
// Reads the images of a sheet that the double-feed window shows together:
// with a sheet pending, delivers the pending back image (no device read);
// otherwise reads the front (and, for a duplex read, the back into work
// buffer kind 3, kept as PendingImage with its detection values), runs the
// check when doubleFeed is set and leaves the front in the page buffer
// with its own values. 0, 273 (no further paper) or the failing code; a
// failing check leaves nothing pending.
WORD ReadSheetImages(CImageReader& reader, const SheetReadSteps& steps, bool duplex, bool backOnly, bool doubleFeed);
// Frees the pending image and the saved detection values after a batch
// (kept while a duplex-accuracy or carrier-sheet state needs them).
void ReleaseSideBuffers();
