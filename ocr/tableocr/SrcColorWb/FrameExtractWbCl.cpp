#include "ocr/tableocr/SrcColorWb/FrameExtractWbCl.h"

// The white-background variant is not in this build: the call reports it as
// not supported (14), which the driver returns as a failed table step, and
// leaves no table.
int SEL_fr_hyou_WbCl(const uint8_t*, uint8_t*, int*, LblRect*, int, const LabelRunTables&, const DottedLists&, int, int,
                     int, HyouWork** tables, int* tableCount, int, const uint8_t*, int, int) {
    *tables = nullptr;
    *tableCount = 0;
    return 14;
}
