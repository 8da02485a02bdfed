// Carrier-sheet detection: does the top of a scanned image show the mark
// band of a carrier sheet (alternating black and white rectangles)? A thin
// strip is cut from the top, made black and white, and must pass a scan of
// its whole width and of four quarter-width pieces.
#pragma once

#include <cstdint>

class CABitmap;
struct JobOverride;
struct SheetArea;
struct UniteImage;

// The strip between the settings' side margins, drawn with the plain
// threshold: 1 a carrier sheet (proc and size written), 0 not one or
// carrier-sheet handling off, -1002 out of memory.
int32_t isCarrierSheetNew(const UniteImage* image, int32_t* proc, int32_t* size, const JobOverride* job);
// The strip inside the caller's area, drawn through the gamma table of
// gamma10: 1 (proc 1, size 99), 0 or -1002.
int32_t isCarrierSheet2New(const UniteImage* image, int32_t* proc, int32_t* size, const SheetArea* area,
                           int32_t gamma10, const JobOverride* job);

// The two checks on a 1-bit strip (bit set = black) with its resolution:
// the whole width, and the four pieces around the middle (1 pass, 0 fail,
// -1002 out of memory).
bool isCarrierSheetFirstStep(const CABitmap& strip);
int32_t isCarrierSheetSecondStep(const CABitmap& strip);

// The gamma table of gamma10 (gamma x 10): 255 x (i / 255) ^ (1 / gamma),
// 255 above 255.
void BuildGammaTable(int32_t gamma10, uint8_t* table);
// Sets the bits of the 1-bit strip (already made, white) for the image's
// columns x0.. and rows y0.. whose value through the table (the largest of
// the three bytes of a 24-bit pixel) is at most threshold; other depths
// draw nothing.
void DrawStripThroughTable(const UniteImage& image, int32_t x0, int32_t y0, int32_t columns, int32_t rows,
                           const uint8_t* table, int32_t threshold, CABitmap* strip);
