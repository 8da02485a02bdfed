// Release, copy and merge functions for the engine's recurring result
// structures: result sets, linked line arrays, rectangle and cell arrays, and
// layout results. Every release accepts the empty cases and clears what it
// released, so nothing is released twice.
#pragma once

#include "ocr/base/LayoutResult.h"
#include "ocr/base/OcrRecords.h"

#include <cstddef>
#include <cstdint>

struct TableResultList;
struct TextLineNode;

// Releases the four arrays (blocks, characters, lines, marks), clears the set
// and zeroes the three counts words. Either argument may be null.
void free_result_buffers(OcrResultSet* set, OcrTextCounts* counts);

// Releases a linked line array: records of record_size bytes allocated as one
// block, each beginning with the link to the next record (null ends it) and
// owning the buffers at the given byte offsets. The buffers of every record
// on the list are released, then the head's block. A block smaller than one
// record only has itself released. A null head is accepted.
void free_linked_line_records(void* head, size_t record_size, const size_t* owned_offsets, int owned_count);

// Releases a text-line list: the character array of every node along the
// links, then the block that holds the nodes. Null accepted.
void free_text_lines(TextLineNode* head);
// Releases a candidate-line list: the four buffers of every node along the
// links (characters, lattice and the two later-stage buffers), then the block
// that holds the nodes. Null accepted.
void free_line_candidates(TextLineNode* head);

// Releases a rectangle array (16-byte records owning nothing).
void free_rect_array(void* rects, uint16_t count);

// Releases each cell's box list, then the array; nothing for null or count 0.
void free_block_array(LayoutCell* cells, int count);

// Releases every array of a layout result, each cell's box list, the table
// record's buffer and the table record, and clears the result. Null accepted.
void free_segment_result(OcrLayoutResult* result);

// free_segment_result on each result of both arrays (pair_count each), both
// arrays, the two cell arrays (each when pointer and count are non-zero) and
// the table-cell result list's entries.
void free_layout_result_pairs(OcrLayoutResult* first, OcrLayoutResult* second, int pair_count, LayoutCell* cells_a,
                              int count_a, LayoutCell* cells_b, int count_b, TableResultList* table_cells);

// Copies the source's blocks into the destination's block array at index,
// rebasing each link into the destination's arrays at the given bases.
// Returns index + the source's block count.
int copy_layout_blocks(OcrLayoutResult* dest, int index, int cell_base, int line_base, int figure_base,
                       const OcrLayoutResult* source);
// Copies cells and deep-copies each non-empty box list. New index, or -1 when
// memory runs out.
int copy_layout_cells(LayoutCell* dest, int index, const LayoutCell* source, int count);
int copy_layout_lines(LayoutRuledLine* dest, int index, const LayoutRuledLine* source, int count);
int copy_layout_figures(LayoutFigure* dest, int index, const LayoutFigure* source, int count);

// Merges pair_count pairs (first[i], second[i]) into a cleared destination:
// all blocks, cells, ruled lines and figures, blocks relinked. 1 on success
// (also for no pairs: an empty destination), 0 when memory runs out (the
// destination is then released). The table record stays null.
int merge_layout_results(OcrLayoutResult* dest, const OcrLayoutResult* first, const OcrLayoutResult* second,
                         int pair_count);
