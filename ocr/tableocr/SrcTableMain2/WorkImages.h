// The work images of the second generation: reduced one-bit and colour
// images of the page, colour from a packed DIB, grey from colour, and the
// adjustment of the line ends to the cells. The image routines are not in
// this build: they leave the work images as allocated (zero), the grey
// conversion answers 0 (failed) and the adjustment 14 (not supported).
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

void reduceBitsToColour(const uint8_t* bits, int width, int height, WorkImageHeader* header, uint8_t* colour,
                        int outWidth, int outHeight, int f, int blackValue);
void reduceBits(const uint8_t* bits, int width, int height, uint8_t* out, int outWidth, int outHeight, int f);
void copyRegionToColour(const void* pageDib, const int32_t box[4], int dstX, int dstY, WorkImageHeader* header,
                        uint8_t* colour, int outWidth, int outHeight, int step);
int dibToColour(const void* dibHeader, const void* bits, WorkImageHeader* header, uint8_t* colour, int outWidth,
                int outHeight, int step);
int makeGreyImage(const WorkImageHeader* colourHeader, const uint8_t* colour, WorkImageHeader* greyHeader,
                  uint8_t* grey, int step);
int adjustKeisen(int hCount, KeisenLine* hLines, int vCount, KeisenLine* vLines, int cellCount, const TableCell* cells,
                 int areaCount, const CellArea* areas, const GridInfo* grid, int tolerance);
