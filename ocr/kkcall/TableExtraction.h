// The table extractions of the engine's flows on top of the table-library
// call: the cleaned and numbered table set of a table window, and the
// table-region records of a region's box in page coordinates with the
// region's image patch.
#pragma once

#include "ocr/base/TableRegion.h"
#include "ocr/kkcall/TableSet.h"

#include <cstdint>

struct TableRegion4;
struct TableResultList;

// The tables of a region (first byte, page width in pixels, rows, width in
// pixels) one per frame, nested tables merged into the table holding them,
// cells that hold another cell removed, the cells numbered by row and
// column. 0, 1 out of memory, 8 no cell left, or a code of the library call.
int kkcall_extract_table(const uint8_t* region, int page_width, int rows, int width, int resolution, KkTableSet* set);

// The cleaning steps of kkcall_extract_table: each table lying inside
// another table's box moves its cells, lines and frames behind those of the
// first table holding it and leaves the set; a cell whose box holds another
// cell's box (equal boxes included) is removed. False when memory runs out.
bool kkcall_merge_nested_tables(KkTableSet* set);
// Joins the tables that came from the frames of one library table (the same
// source index, next to each other) into the first of them, its box the
// union, when there are several, all their ruled lines are dotted or dashed
// and there are at least four. False when memory runs out.
bool kkcall_join_dotted_frames(KkTableSet* set);
// Removes each table lying inside a table of more cells of which every
// cell repeats a cell (within 2 pixels a side): the same cells read a second
// time. False when memory runs out.
bool kkcall_drop_repeated_tables(KkTableSet* set);
bool kkcall_remove_containing_cells(KkTable* table);

// The tables of the box (corners packed x | y << 16, the far corner cut to
// the page) of a page of row_bytes x height as table-region records in page
// coordinates, the page lying at (x_offset, y_offset) pixels of the full
// page. With post_filter set, records without cells are dropped, a region
// that is one dominant cell becomes kind 0 (class 15) and tables whose cells
// cover at most 64 % of the region kind 2. cell_list, when not null, is the
// TableResultList the region's image patch is appended to; options holds
// option A in its low and option B in its high half (B = 1: one record per
// library table, else one per frame, the frames of a library table whose
// ruled lines are all dotted or dashed joined into one as by
// kkcall_join_dotted_frames). Returns 0, 1 out of memory, or the
// library call's code (3 and 8: nothing found); *count and *records are 0
// and null first.
int kkcall_table_region(const uint8_t* image, int row_bytes, int height, int resolution, uint32_t top_left,
                        uint32_t bottom_right, uint32_t* count, TableRegion** records, uint32_t post_filter,
                        int x_offset, int y_offset, void* cell_list, uint32_t options);

// The same through the fourth-generation call (one record per library
// table): LinkedCell cells whose links hold running line numbers, then
// tagged and numbered. Returns as kkcall_table_region, or the tagging's code.
int kkcall_table_region4(const uint8_t* image, int row_bytes, int height, int resolution, uint32_t top_left,
                         uint32_t bottom_right, uint32_t* count, TableRegion4** records, uint32_t post_filter,
                         int x_offset, int y_offset, TableResultList* cell_list);

// The sort orders of records whose box follows two 32-bit words: the signed
// difference of the boxes' x0 (or y0).
int compare_box_x0(const void* a, const void* b);
int compare_box_y0(const void* a, const void* b);

// The cells of a table window: per cell its text boxes and its two lists of
// ruled-line boxes, with the running totals of the three lists, and the
// cell's row and column numbers.
struct TableCellBoxes {
    struct OcrBox* text_boxes;
    uint32_t text_count;
    struct OcrBox* lines1;
    uint32_t lines1_count;
    struct OcrBox* lines2;
    uint32_t lines2_count;
    uint16_t row;
    uint16_t column;
    // The patches cut off at the cell's rounded corners: no text of the
    // cell, left out where it is read.
    struct OcrBox* left_out;
    uint32_t left_out_count;
};
struct TableCellRecord {
    TableCellBoxes* cells;
    uint32_t cell_count;
    uint32_t totals[3];
};

// The cell record of a table set: per cell its marks' boxes as text boxes
// (the cell's own box when the library gave none), but the patches of its
// rounded corners, which go to its left-out boxes,
// the horizontal and the vertical ruled lines of its table that run along
// its sides, and its row and column. 0, or 1 out of memory (empty record).
int kkcall_table_cells(const KkTableSet& set, TableCellRecord* cells);
// Releases the record's lists and empties it (null accepted).
void free_table_cells(TableCellRecord* cells);
