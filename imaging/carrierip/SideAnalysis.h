// The analysis of one side of a carrier-sheet scan: measuring the sheet's
// print (offset, skew, black line, mark), the black-and-white page with
// the sheet's band erased, the unite and simplex side analyses, and the
// colour crops of the chosen paper.
#pragma once

#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/UniteImage.h"

#include <cstdint>
#include <vector>

class CABitmap;
struct PaperSizeEntry;
struct ToneParam;
struct UniteImage;
struct controlInf;

// The first row (in the top 5 mm) where a pixel differs from the pixel
// two columns on in every byte by more than 32; 0 when none. Always 0.
int32_t calcCarrierSheetOffset(int32_t* row, const CABitmap& side);
// Clears the 1-bit destination and sets the bits of the 24-bit pixels
// whose grey ((77 b0 + 150 b1 + 29 b2) >> 8) is at most threshold.
void binarizeColorStrip(const uint8_t* source, int32_t width, int32_t rows, int32_t sourceStride, int32_t threshold,
                        uint8_t* destination, int32_t destinationStride);
// The skew of the sheet's band on the 1-bit inner strip into
// carrierSheetSkew: 0, 1 when it cannot be measured, -1002.
int32_t calcCarrierSheetSkew(controlInf* record, const CABitmap& innerStrip);
// The sheet's black horizontal line in the rectangle of the 1-bit image:
// basePoint.y below an upper line, paperHeightMaxCoor above a lower one.
// 0, 1002 (no line), 1004 (not 1-bit), -1002.
int32_t calcInsideYCoorBlackHLine(controlInf* record, BitmapHolder image, int32_t x0, int32_t y0, int32_t x1,
                                  int32_t y1);
// The side of the sheet's mark and the paper's anchor edge (basePoint.x,
// basePointPos) on the deskewed 1-bit strip: 0, 1001 (no mark), 1004, -1002.
int32_t calcMarkXPosition(controlInf* record, BitmapHolder strip);
// The sheet's top row less distanceMm on a 24-bit side, for the
// fixed-geometry extraction. Always 0.
int32_t calcContentStartRow(int32_t* row, const UniteImage& side, double distanceMm);

// The measurement sequence of both analysis cores on the 24-bit side:
// offset, strip, skew, deskewed strip, black line and (unite) mark. 0 or
// the first failure.
int32_t measureCarrierSheet(controlInf* record, BitmapHolder side, bool unite);

// The tone table of a side: 1 when table was filled, 0 when none applies.
int32_t makeGammaTable(const ToneParam* tone, uint8_t* table);
// The 24-bit side in grey through the table, made black and white by the
// gray-to-mono library into mono (the library's image): 0, or -2.
int32_t convertColorToMono(const UniteImage& side, UniteImage* mono, const uint8_t* table);
// The black-and-white page of the 24-bit side in page (the side's tone
// through the table when one applies): 0 or -1002.
int32_t makeMonoPage(CABitmap* page, const CABitmap& side, const ToneParam* tone);
// Clears the carrier sheet's band from the top of the deskewed 1-bit page:
// 0, 1002 (band not found), 1004, -1002.
int32_t eraseCarrierSheetBand(BitmapHolder page, controlInf record);

// The analysis of one side of a unite (front and back joined) scan.
// 0, -1002, 1001, 1002, 1003 or 1004.
int32_t calcPICI(controlInf* record, BitmapHolder side, PaperSizeEntry* table, int32_t requestedRow,
                 int32_t reserved, const ToneParam* tone);
// The analysis of one side of a simplex scan. 0, -1002, 1002, 1004, or
// another failure of the measurement.
int32_t calcPICIForSimplex(controlInf* record, BitmapHolder side, PaperSizeEntry* table, int32_t requestedRow,
                           int32_t reserved, const ToneParam* tone);

// Pastes the chosen paper of a unite side, turned by the sheet's skew, into
// the 24-bit output page: 0, -1002, -1003, 1004.
int32_t cropImageForColor(CABitmap* page, UniteImage side, controlInf record, int32_t paperRow);
// Cuts the content of a simplex side, turned by its skews, into content:
// 0, -1002, -1003.
int32_t cropImageForColorSimplex(CABitmap* content, const UniteImage& side, controlInf record);

// Calls of the outside libraries, bound by ordinal from the engine's
// folder on first use. Unbound entries fail as their callers expect.
// The converter's image of a grey one (ordinal 1: grey, first block,
// target, second block) and its release (ordinal 2: first image, first
// block, target, second block; the converter frees the target's pixels).
int32_t CallGrayToMono(UniteImage* gray, void* first, UniteImage* mono, void* second);
void CallReleaseMono(UniteImage* first, void* firstBlock, UniteImage* target, void* secondBlock);
// eraseShadow of the shadow eraser; -1001 when it cannot be bound.
int32_t CallEraseShadow(UniteImage* image, int32_t direction, int32_t row);
// The deskew library: source turned by -angle into target, whose pixels it
// puts in a global-memory block (handle in result[1]). -1001 when unbound.
int32_t CallDeskew(UniteImage* source, float angle, UniteImage* target, void** result);
// The structure judgement of a grey back image: 1 one side, 0 join,
// -1001/-1003 failure, -1002 no memory; -1001 when unbound.
int32_t CallJudgeStructure(UniteImage* gray);

// The ink pixels of each row of a 1-bit bitmap.
std::vector<int32_t> RowCounts(const CABitmap& bitmap);

// The log level of the analysis running now (each core reads LOG_MODE).
int32_t& AnalysisLogMode();

// An intermediate image of the side being analysed, in a holder made by
// newBitmapHolder with the side's number and released with it.
struct SideImage {
    BitmapHolder h{};
    explicit SideImage(int32_t side) {
        newBitmapHolder(&h);
        h.side = side;
    }
    ~SideImage() { releaseBitmapHolder(&h); }
    CABitmap& operator*() { return *h.bitmap; }
    CABitmap* operator->() { return h.bitmap; }
    SideImage(const SideImage&) = delete;
    SideImage& operator=(const SideImage&) = delete;
};
