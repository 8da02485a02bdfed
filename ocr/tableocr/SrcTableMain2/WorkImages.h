// The work images of the second generation: reduced one-bit and colour
// images of the page, colour from a packed DIB, grey from colour; and the
// adjustment of the line ends to the cells that use them.
//
// One-bit images have rows of (width + 7) / 8 bytes, 1 = black; colour
// images three bytes a pixel (blue, green, red) in rows of
// (3 width + 3) / 4 * 4 bytes; grey images one byte a pixel in rows of
// (width + 3) / 4 * 4 bytes. A packed DIB is read as its header says: rows
// bottom-up for a positive height, top-down for a negative one.
#pragma once

#include "ocr/tableocr/SrcTableMain2/SharedRecords.h"

#include <cstdint>

// A 40-byte bitmap information header, as the work images carry it.
struct WorkImageHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t sizeImage;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
    uint32_t clrUsed;
    uint32_t clrImportant;
};
static_assert(sizeof(WorkImageHeader) == 40);

// The colour work image of a one-bit image reduced by f: each pixel the share
// of its f x f block whose bit differs from blackValue, as grey (255 for an
// empty block, 0 when blackValue is 0).
void reduceBitsToColour(const uint8_t* bits, int width, int height, WorkImageHeader* header, uint8_t* colour,
                        int outWidth, int outHeight, int f, int blackValue);
// The one-bit work image reduced by f: a pixel is black when at least half of
// its block is. out is cleared first.
void reduceBits(const uint8_t* bits, int width, int height, uint8_t* out, int outWidth, int outHeight, int f);
// Copies the box (x0, y0, x1, y1, inclusive, page pixels) of a packed DIB of
// 1, 4, 8 or 24 bits with step `step` to (dstX, dstY) of the colour image;
// other depths copy nothing. Pixels falling outside the colour image are skipped.
void copyRegionToColour(const void* pageDib, const int32_t box[4], int dstX, int dstY, WorkImageHeader* header,
                        uint8_t* colour, int outWidth, int outHeight, int step);
// Every step-th pixel of every step-th row of a DIB (header and its bits)
// packed into the colour image. The source row length times step (the row
// length alone when the DIB has no rows); depths other than 1, 4, 8 and 24
// convert nothing.
int dibToColour(const void* dibHeader, const void* bits, WorkImageHeader* header, uint8_t* colour, int outWidth,
                int outHeight, int step);
// Grey of a 24-bit colour image: 1, or 0 when the header is not 24 bits.
int colourToGrey(const WorkImageHeader* header, int step, const uint8_t* colour, uint8_t* grey);
// colourToGrey and, on success, the grey header (the colour header at 8 bits).
int makeGreyImage(const WorkImageHeader* colourHeader, const uint8_t* colour, WorkImageHeader* greyHeader,
                  uint8_t* grey, int step);

// Stretches or shortens each line to the extent the cells use along it and
// snaps it to the grid, when the change stays within the tolerance and the
// line meets a cell area. 0, or 1 out of memory (lines unchanged).
int adjustKeisen(int hCount, KeisenLine* hLines, int vCount, KeisenLine* vLines, int cellCount, const TableCell* cells,
                 int areaCount, const CellArea* areas, const GridInfo* grid, int tolerance);
// 1 when some area box meets the rectangle.
int overlapsArea(const CellArea* areas, int areaCount, int yMax, int xMin, int yMin, int xMax);
// The extent of a line along itself; -1 while unset.
struct LineExtent {
    int32_t min, max;
};
void widenExtent(LineExtent* extent, int a, int b);
