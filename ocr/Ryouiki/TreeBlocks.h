// Text blocks of the tree extraction from the region's elements: seeds
// accepted when their group reads as printed text, growth by the character
// pitch, seeding from cells, leftovers as one-element blocks, merging by
// cell sizes and cutting at obstacles and between blocks.
//
// Marks: 1 element still free, 0 taken. Blocks are kind-4 roots with one
// kind-3 area of kind-2 cells holding the elements (shared, not owned).
#pragma once

#include "ocr/Ryouiki/TreeExtract.h"

// A block of one cell holding the element (all three boxes the element's),
// or null when memory runs out.
LineGroup* tb_make_from_node(LineGroup* element);
// The same with a new cell holding the given cell's elements.
LineGroup* tb_make_from_cell(const LineGroup* cell);
// A copy of the root, the kind-3 nodes and the cells, elements shared; null
// when memory runs out (nothing left allocated).
LineGroup* tb_copy_tree(const LineGroup* block);
// Frees a block's root, areas and cells; the elements stay.
void tb_free_block(LineGroup* block);

// The nearest entry of the list with a non-zero mark: one meeting the box
// wins at once; else by direction 0 up, 1 down, 2 right, 3 left (gap to the
// near edge, the ranges across overlapping) or 5 (centre distance). Null
// when there is none.
LineGroup* seg_find_nearest(const LineGroup* node, const PtrList* list, int direction);

// Grows the seed's group one nearest element at a time (ten trials at
// most), recognising each as one character; adds the best trial's elements
// to the seed when its reading is printed text. The best pair out; 0 or the
// recognition's error (1 out of memory).
int tb_seed_by_recognition(LineGroup* seed, PtrList* elements, const PtrList* obstacles, const TreeImage& image,
                           uint16_t* code, uint16_t* distance);
// Replaces the seed's cell by the characters that region recognition finds
// in its box (new elements, added to both lists). The last printed pair out
// (distance 0xFFFF without one); 0 or the recognition's error.
int tb_rebuild_by_text_ocr(LineGroup* seed, PtrList* elements, PtrList* pending, const PtrList* obstacles,
                           const TreeImage& image, const TreeExtractParams& params, uint16_t* code,
                           uint16_t* distance);
// Grows the block's area by the character pitch in the four directions
// from each of its cells; sets the pitch pair (stat_x, stat_y).
int tb_grow(LineGroup* block, PtrList* elements, const PtrList* obstacles, const TreeExtractParams& params);
// Cuts the block at the coordinate along the axis (1: y, else x); the
// side rule (1, 2: cells ending before a leave; 0, 3: cells starting after
// it leave) picks the part that becomes a new block appended to the list.
// A straddling cell or an empty side cancels. 0, or 1 out of memory.
int tb_split_at(PtrList* blocks, LineGroup* block, int a, int axis, int side_rule);
// Cuts blocks whose pitch conflicts with their cluster's dominant pitch at
// the box of the regular blocks.
int tb_split_by_position_classes(PtrList* blocks, const TreeExtractParams& params);
// Merges intersecting blocks and makes their cells agree with the dominant
// cell size.
int tb_merge_by_sizes(PtrList* blocks, const TreeExtractParams& params);
// Cuts blocks at the obstacles they meet and at each other.
int tb_resolve_overlaps(PtrList* blocks, const PtrList* obstacles);
