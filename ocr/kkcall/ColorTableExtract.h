// The colour table extraction of the document flows: one candidate window
// of a colour page through the table library, as table results holding the
// layout records of their cells, ruled lines and cell nodes, plus the
// library's 1-bit result image.
#pragma once

#include "ocr/base/ColorTableRecords.h"

#include <cstdint>

struct DocCell;
struct DocNode;
struct DocRuledLine;
struct GridInfo;
namespace plat {
struct HINSTANCE__;
}


// Status when the table library lacks an export the extraction needs.
inline constexpr int kColorTableNoLibrary = 0x20010;

// Extracts the tables of the window (first byte, width in pixels, rows, row
// bytes) of the 1-bit page through the table library `library` (the
// engine's module handle, may be null), with the colour page for the
// colour-aware steps; the grid record for the second-generation engine (or
// null). Returns 0, 1 out of memory, or the library's code (3 and 8:
// nothing extracted); 0x20010 when the library lacks "TableMain" or
// "FreeHYOUALL", or "TableMain2" with a grid record. The result is empty on
// any failure. The conversion of the library's tables is not in this build:
// with all exports present the answer is 14 (not supported).
int kkcall_color_table_extract(plat::HINSTANCE__* library, const void* dib, const uint8_t* first, int width,
                               int rows, int row_bytes, int resolution, GridInfo* grid, ColorTableExtraction* out);
// Releases the result arrays, the records not taken by a table block, and
// the result image; the record becomes empty (null accepted).
void kkcall_color_free_tables(ColorTableExtraction* result);

// The second-generation path: builds the table blocks of the grid and the
// results under root at the offset. Non-zero on success, 0 on failure. The
// building from the grid is not in this build: 0.
int call_new_table_extract(void* root, GridInfo* grid, ColorTableExtraction* result, int x_offset, int y_offset);
