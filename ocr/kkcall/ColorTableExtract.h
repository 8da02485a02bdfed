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
struct HYOU;
namespace plat {
struct HINSTANCE__;
}


// Status when the table library lacks an export the extraction needs.
inline constexpr int kColorTableNoLibrary = 0x20010;

// Extracts the tables of the region corner1..corner2 (packed x | y << 16)
// of the 1-bit page through the table library `library` (the engine's
// module handle, may be null). `region` points at the byte of x0 in the
// region's top row; page rows are (page_width + 7) / 8 bytes. A page DIB
// that is not 1-bit gives the library its colour area (and the binary
// image's matching area when `binary` is given), placed by the offsets. A
// grid record selects "TableMain2" and comes back with its boundaries in
// region coordinates. Bit 0x80 of flow_flags selects the newer ruled-line
// path. The tables come back in region coordinates; the patch (when asked
// for) is the region as the library left it. Returns 0, 1 out of memory or
// a failed cut, the library's 2, 9 and 14, 3 for its other codes, 8 when
// no table or cell was found, 0x20010 when the library lacks "TableMain" or
// "FreeHYOUALL" (or "TableMain2" with a grid record), or the thread lock's
// code. The result and the patch are empty on any failure.
int kkcall_color_table_extract(plat::HINSTANCE__* library, const void* dib, const uint8_t* region, int page_width,
                               int rows, int resolution, const uint8_t* binary, int binary_width, int binary_height,
                               int binary_resolution, ColorTableExtraction* out, ColorTableImage* patch,
                               uint32_t corner1, uint32_t corner2, int x_offset, int y_offset, GridInfo* grid,
                               uint32_t flow_flags);
// Releases the result arrays, the records that no table block took over
// (a cell's owner, a line's or a frame's block is null), and the result
// image; the record becomes empty (null accepted). A stage that takes a
// single record over sets its owner or block first.
void kkcall_color_free_tables(ColorTableExtraction* result);

// The second-generation path: the grid of "TableMain2" with the first table
// of its extraction result become table blocks of root (a DocNode): one
// block per table number of the grid's cells, holding its frames, their
// cells and their distinct ruled lines, all linked both ways and moved by
// the offsets into page coordinates; each block gets a table frame image
// made from the result's image. The grid's row positions grow by y_offset
// and its column positions by x_offset. 1 on success; 0 on failure (no
// cell, a grid that does not match the result, out of memory), with root
// unchanged and nothing made left allocated.
int call_new_table_extract(void* root, GridInfo* grid, ColorTableExtraction* result, int x_offset, int y_offset);

// A new unowned cell from a converted one: its box and its content boxes
// (an own copy), moved by the offsets. Null when memory runs out.
DocNode* kkcall_color_copy_cell(const DocNode& source, int x_offset, int y_offset);
// A new unowned frame from a converted one: its box moved by the offsets,
// its weight, flags, corner flags and corner value copied; no sides, cells
// or lines yet. Null when memory runs out.
DocCell* kkcall_color_copy_frame(const DocCell& source, int x_offset, int y_offset);

namespace color_table_extract_impl {
// One library table (number index) into linked records of t: cells with
// their end marker and ordered bounding lines, lines, frames with their
// cells and lines, the table box. False when memory runs out (t keeps what
// was made, for kkcall_color_free_tables). one_bit: the table came from a
// 1-bit region, whose lines the library gives by their two ends; a frame
// side's line that lies along the side then keeps its ends.
bool convert_table(const HYOU& h, uint32_t index, ColorTableResult* t, bool one_bit = false);
}  // namespace color_table_extract_impl
