// The engine's table set: the tables the table library found in a region of
// a 1-bit page, converted to the engine's records in region coordinates
// (cells, ruled lines and frames per table, with totals over the set), and
// the call that makes it.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

// A ruled line: its two end points packed x | y << 16, the engine's line
// kind and the library's value word.
struct KkLine {
    uint32_t start;
    uint32_t end;
    uint16_t kind;
    uint16_t spare;
    float value;
};
static_assert(sizeof(KkLine) == 16);

// A frame: its box, then its top, right, bottom and left sides as two
// points each, two 16-bit words, its kind word (0 a closed table area, -1
// the end marker of a segment result's frame array) and a value.
struct KkFrame {
    OcrBox box;
    OcrBox sides[4];
    uint16_t half_a;
    uint16_t half_b;
    int32_t kind;
    float value;
};
static_assert(sizeof(KkFrame) == 52);

// A cell of the first generation.
struct KkCell {
    OcrBox box;
    int16_t row;
    int16_t column;
    OcrBox* boxes;  // own copy of the marks' boxes inside the cell
    int16_t box_count;
    int16_t extra;  // the library's 16-bit cell kind, kept as it is
    int32_t source_kind;  // 2: from the table library
    int32_t reserved[2];
};

// A cell of the fourth generation: the first-generation fields, the four
// lines that bound it (pointers while converted, running line numbers in
// table-region records) and the fields the cell tagging fills.
struct LinkedCell {
    OcrBox box;
    int16_t row;     // -1: a slot holding no cell (end marker)
    int16_t column;
    OcrBox* boxes;
    int16_t box_count;
    int16_t type;    // library kind while converted; then 0 blank, 1 marks at one side, 3 filled
    uintptr_t links[4];  // left vertical, top horizontal, right vertical, bottom horizontal
    OcrBox blank;
    int32_t row_heads[5];
    int32_t spare1;
    int32_t column_heads[5];
    int32_t spare2;
    char text[257];
    uint8_t source_kind;
    int32_t words[2];
};

struct KkTable {
    OcrBox box;
    int32_t source_index;
    void* cells;  // KkCell (first generation) or LinkedCell (fourth)
    int32_t cell_count;
    KkLine* hlines;
    int32_t hline_count;
    KkLine* vlines;
    int32_t vline_count;
    KkFrame* frames;
    int32_t frame_count;
};

struct KkTableSet {
    KkTable* tables;
    int32_t table_count;
    int32_t total_cells;
    int32_t total_hlines;
    int32_t total_vlines;
    int32_t total_frames;
    int32_t total_boxes;
};

// The region as the library left its working image.
struct KkImagePatch {
    uint8_t* pixels;
    int32_t row_bytes;
    int32_t rows;
};

// Status when the table library lacks "TableMain" or "FreeHYOUALL".
inline constexpr int kKkNoTableLibrary = 0x20010;

// The region (first byte of its top row in a page of page_width pixels,
// rows, width in pixels) through the library's TableMain with a white
// margin of 64 pixels, converted into *set in region coordinates: mode 1 one
// table per library table, mode 0 one per frame. With patch non-null it
// receives the region cut from the library's working image. Returns 0, 1 out
// of memory, 2, 9 or 14 from the library, 3 another library code, 8 no cell,
// or 0x20010. After an error the set is empty and no patch is left.
int kkcallsub_SEL_kkcall(const uint8_t* region, int page_width, int rows, int width, int resolution,
                         KkTableSet* set, int mode, KkImagePatch* patch, int option_a, int option_b);
// The fourth-generation build: LinkedCell cells linked to their lines,
// options 1 and 1.
int kkcallsub4_SEL_kkcall(const uint8_t* region, int page_width, int rows, int width, int resolution,
                          KkTableSet* set, int mode, KkImagePatch* patch);

// Release every cell's boxes, the table arrays and the set's arrays; all
// seven fields become 0 (null accepted).
void kkcall_free_table_set(KkTableSet* set);
void kkcall_free_table_set4(KkTableSet* set);
void kkcall_free_table_set_copy(KkTableSet set);

// Adds (dx, dy) to a box and clamps each coordinate to [0, max].
void kkcallsub_clamp_box(OcrBox* box, int dx, int dy, int max_x, int max_y);
