// The table extraction of a region's box through the table library, as
// table-region records in page coordinates.
#pragma once

#include "ocr/kkcall/TableRegion.h"

#include <cstdint>

// Corners packed as x | y << 16. Returns 0, 1 when memory runs out, or the
// table library's code (3 and 8 are results, not failures). The table
// library is not in this build: 14, no records.
int kkcall_table_region(const uint8_t* image, int row_bytes, int height, int resolution, uint32_t top_left,
                        uint32_t bottom_right, uint32_t* count, TableRegion** records, uint32_t options,
                        int x_offset, int y_offset, void* cell_list, uint32_t more_options);
