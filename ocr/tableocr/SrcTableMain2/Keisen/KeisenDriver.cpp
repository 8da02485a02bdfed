#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenDriver.h"

int ExtractKeisen(const HrImageInfo*, int*, KeisenLine**, int*, KeisenLine**) { return 14; }

int ExtractOldKeisen(const uint8_t*, uint8_t*, int, int, int, int, int, const void*, const void*, const void*, int,
                     int, int, int, int*, KeisenLine**, int*, KeisenLine**) {
    return 14;
}
