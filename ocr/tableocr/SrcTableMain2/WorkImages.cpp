#include "ocr/tableocr/SrcTableMain2/WorkImages.h"

void reduceBitsToColour(const uint8_t*, int, int, WorkImageHeader*, uint8_t*, int, int, int, int) {}

void reduceBits(const uint8_t*, int, int, uint8_t*, int, int, int) {}

void copyRegionToColour(const void*, const int32_t*, int, int, WorkImageHeader*, uint8_t*, int, int, int) {}

int dibToColour(const void*, const void*, WorkImageHeader*, uint8_t*, int, int, int) { return 0; }

int makeGreyImage(const WorkImageHeader*, const uint8_t*, WorkImageHeader*, uint8_t*, int) { return 0; }

int adjustKeisen(int, KeisenLine*, int, KeisenLine*, int, const TableCell*, int, const CellArea*, const GridInfo*, int) {
    return 14;
}
