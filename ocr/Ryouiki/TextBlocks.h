// Text blocks for metafile-style output: the recognised characters of one
// region are grouped into text blocks by the tree line extraction, ordered
// into lines in reading order, given spaces between words, and returned as
// one TextBlockEntry per block; or each selected character becomes a block
// of its own. Boxes only: the region image is not read.
#pragma once

#include <cstdint>

struct ClipRegion;
struct LineGroup;
struct OcrCharResult;
struct PtrList;
struct SpaceRecordSet;
struct TextLineNode;

struct KkFrame;
struct KkLine;
struct LayoutTableRecord;
struct LinkedCell;

// One block of a segment4 result: a text block (kind 0), a table (1) or
// another block of the table and figure classification (2, 4, 5).
struct Segment4Block {
    uint16_t word;  // the kind
    uint16_t x1, y1, x2, y2;
    // The mode byte: for the text blocks made from characters, 1 horizontal
    // and 2 vertical (the export turns them into 0 and 1); 2 for a text block
    // that stands for a whole area; 3 for the classification's blocks; the
    // block record's first byte for the text blocks found on the page.
    uint8_t dir;
    uint8_t spare;  // 0, or the block record's second byte
    // The block's own characters (metafile-style results only): n + 1
    // records, the last of code 0x0C and confidence 1.
    OcrCharResult* chars;
    // Table blocks: the table's first cell, line and frame in the result's
    // arrays; null for every other block.
    LinkedCell* cell;
    KkLine* line;
    KkFrame* frame;
};
using TextBlockEntry = Segment4Block;

// The result of the nested (segment4) segmentation and of the text blocks
// of characters. The cells, lines and frames of each table follow one
// another and end with an end marker (a cell of row and column -1, a line
// of kind 12, a frame of kind -1); a cell's nonzero line links are 1 + the
// index of the line in the result's array, its nonzero head numbers 1 + the
// index of the head cell. The text-block builders fill only the blocks.
struct Segment4Result {
    Segment4Block* blocks;
    int16_t block_count;
    LinkedCell* cells;
    int16_t cell_count;
    KkLine* lines;
    int16_t line_count;
    KkFrame* frames;
    int16_t frame_count;
    LayoutTableRecord* table_image;  // the page with the tables' patches, or null
};

// Frees each entry's character array, then the array (null accepted).
void segment4_free_blocks(TextBlockEntry* entries, int count);

// The body of the metafile-style text-block export. image, width, height:
// the region's first byte, row length in pixels and height (only the two
// sizes are read); chars: the selected characters (page coordinates);
// region: the region box and its obstacles. 0 with the result filled; 1 no
// memory; 14 an ordering that cannot be completed; 0x30008 or a code
// folded with 0x30000 from the size estimates; a step's code. On failure
// the result is empty.
int textblock_emf_build(const uint8_t* image, int width, int height, const OcrCharResult* chars, int count, int mode,
                        Segment4Result* result, const ClipRegion* region);

// The character records (kind 1, mark = index) of the characters in
// region coordinates, overlaps resolved, kept off the separators; 0 or 1.
int chars_to_groups(const OcrCharResult* chars, int count, int width, int height, const ClipRegion* region,
                    const PtrList* separators, PtrList* out);
// Places every character of C outside all blocks; *count their number.
int groups_place_leftovers(PtrList* C, PtrList* W, PtrList* L, PtrList* B, int* count);
// The entries of one block of B; 0 entries for a block without characters.
int block_to_textblock_entries(const LineGroup* block, const OcrCharResult* chars, int count, int ox, int oy,
                               TextBlockEntry** entries, int* entry_count);
// Numbers the records in reading order (order, from 1) and sorts by it;
// 0, 1, or 14 when no record can be numbered.
int groups_number_reading_order(PtrList* list, int dir);
// New records (kind 48) over the runs of consecutive records along dir.
int groups_merge_runs(const PtrList* list, PtrList* out, int dir);
// One entry per block (members: runs of characters); 0, 1, 14, or a code of
// the size estimates.
int blocks_to_textblock_entries(const PtrList* blocks, const OcrCharResult* chars, int dir, int ox, int oy,
                                TextBlockEntry** entries, int* entry_count);
// One TextLineNode per run of the block (an array linked through next).
int block_to_text_lines(const LineGroup* block, int dir, const OcrCharResult* chars, TextLineNode** lines);
// The classification frame of every character alone; 14 for a line whose
// dir is not 1 or 2.
int text_lines_set_frames(TextLineNode* lines);
// Size estimates and the space inserter over the lines of one block.
int text_lines_insert_spaces(SpaceRecordSet* out, const TextLineNode* lines, const LineGroup* block, int dir);
// Frees the lines made by block_to_text_lines.
void text_line_list_free(TextLineNode* lines);

// Puts the character under a wrapper, a line and a block, reusing those
// that hold it and joining a block that covers three quarters of the line.
int group_place_in_hierarchy(LineGroup* g, PtrList* W, PtrList* L, PtrList* B);
// Each character whose flag is 0 becomes a block of its own, appended to the
// result (spaces get flag 1). 0; 1 no memory; 14 an inconsistent count;
// codes of blocks_to_textblock_entries. The result is unchanged on failure.
int segline_chars_to_block_entries(const OcrCharResult* chars, uint16_t count, uint32_t* flags,
                                   Segment4Result* result);
