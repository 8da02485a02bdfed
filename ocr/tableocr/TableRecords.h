// The records of the table library's extractions that the engine's table
// and figure code reads or rewrites: the first generation's tables (`HYOU`,
// in gen1/HyouRecords.h) and the second generation's grid record
// (`GridInfo`), released by the library's "FreeHYOUALL" and "FreeGrid".
#pragma once

#include "ocr/tableocr/gen1/HyouRecords.h"

#include <cstdint>

// The grid record the second-generation extraction fills (twelve words on
// the library's side); the engine clears it, passes it on and has it
// released with "FreeGrid", reading none of its fields.
struct GridInfo {
    int32_t row_count;
    int32_t* rows;
    int32_t column_count;
    int32_t* columns;
    int32_t hline_count;
    int32_t* hlines;
    int32_t vline_count;
    int32_t* vlines;
    int32_t cell_count;
    int32_t* cells;
    int32_t frame_count;
    int32_t last;
};

// The table library's grid release, looked up by name.
using FreeGridFn = void (*)(GridInfo*);
