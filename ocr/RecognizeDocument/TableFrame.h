// Table frames of colour-page candidates: the colour table extraction's
// results for one candidate box become table blocks of the root node and
// frame records that say whether the candidate is a table, a frame around
// something else, or a small table; and the cut-outs of a selection area,
// with white margins, that the extraction works on.
#pragma once

#include <cstdint>

struct ColorTableExtraction;
struct ColorTableImage;
struct ColorTableResult;
struct DocCell;
struct DocNode;
struct DocRuledLine;
struct DocumentOptions;
struct HYOU;
struct OcrBitImage;
struct TableResultList;

inline constexpr uint16_t kTableFrameFrame = 0, kTableFrameTable = 1, kTableFrameSmall = 2;

// One table result as the classification sees it. The copies are the
// record's own (nodes with their own exclusion arrays).
struct TableFrameRecord {
    uint16_t kind;  // 1 table, 0 frame, 2 small table
    uint16_t spare;
    uint32_t region;
    uint32_t corner1;  // x | y << 16
    uint32_t corner2;
    uint8_t direction;  // 15 for a frame
    uint8_t spare2[3];
    DocNode* nodes;
    uint32_t node_count;
    DocRuledLine* lines;  // the first list, then the second
    uint32_t line_count;
    DocCell* cells;
    uint32_t cell_count;
};

// Status of get_table_frame when the grid engine's release is missing.
inline constexpr uint32_t kTableFrameNoFreeGrid = 0x20010;

// Extracts the tables of the candidate box (corners x | y << 16) of the
// 1-bit page (width x height pixels, rows of (width + 7) / 8 bytes), adds
// them as table blocks of root at the box's byte-aligned origin plus the
// offsets, appends the result image's cells to the cell list (may be
// null), and makes the frame records (classified with the flag). Engine 0
// first generation, 1 grid engine. 0; 1 on failure; 0x20010 grid engine
// without "FreeGrid"; the extraction's codes unchanged (3, 8: nothing;
// 0x20010 when the table library lacks its extraction exports).
uint32_t get_table_frame(const void* dib, const uint8_t* bits, int width, int height, int resolution, uint32_t corner1,
                         uint32_t corner2, uint32_t* record_count, TableFrameRecord** records, int classify,
                         int x_offset, int y_offset, DocNode* root, TableResultList* cells, int engine,
                         const DocumentOptions* options);

// One table block per result under root (boxes, lines, nodes and cells
// moved by the offset; the block owns them from then on). 1, also for no
// result; 0 out of memory (blocks added before stay).
int add_table_blocks(DocNode* root, ColorTableResult* results, uint32_t count, const ColorTableImage& image,
                     int x_offset, int y_offset);

// Frame records of the results, classified against the region box when the
// flag is set. 1; 0 out of memory (nothing left allocated). *records is
// null when no record is left.
int make_table_frame_records(uint32_t* record_count, TableFrameRecord** records, const ColorTableResult* results,
                             uint32_t count, uint32_t corner1, uint32_t corner2, int classify);
void free_table_frame_records(uint32_t count, TableFrameRecord* records);

// A block image with its own copy of row_bytes x rows bytes; all zero for a
// zero product. Null when memory runs out.
OcrBitImage* table_frame_create(const uint8_t* pixels, int row_bytes, int rows);

// Releases an extraction result (kkcall_color_free_tables).
void free_colour_table_result(ColorTableExtraction* result);

// Clamps every coordinate of the tables into [margin, size - margin - 1].
void clip_table_results(HYOU* tables, int count, int margin_x, int margin_y, int width, int height);

// The selection x1..y2 of a 24-bit page (rows bottom-up unless top_down)
// on white, with the margins; all four coordinates 0 copy the whole page.
// 0 with *out a new packed DIB (OCR_FREE), 1 out of memory.
int cut_out_color_image(const void* dib, int x1, int y1, int x2, int y2, int top, int left, int right, int top_down,
                        void** out);
// The selection of a 1-bit page (rows of (width + 7) / 8 bytes) with the
// margins, into new rows (OCR_FREE) of *out_width pixels and *out_height
// rows. 0, 1 out of memory.
int cut_out_bin_image(const uint8_t* bits, int width, int x1, int y1, int x2, int y2, int top, int left, int right,
                      uint8_t** out, int* out_width, int* out_height);
