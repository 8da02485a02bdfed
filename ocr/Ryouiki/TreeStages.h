// The stages of the text-block tree extraction: seeding and growth of
// blocks, line extraction within blocks, merging and redistribution, the
// hand-text check, cutting at boxes and grouping. Each returns 0 or a code
// (1 out of memory).
//
// The stages are in TreeBlocks.cpp, TreeBlockLines.cpp and TreeMerge.cpp.
#pragma once

#include "ocr/Ryouiki/TreeExtract.h"

int tb_extract_blocks(PtrList* elements, PtrList* blocks, PtrList* obstacles, const TreeImage& image,
                      const TreeExtractParams& params, int layout_mode);
// Gives every block its direction and lines (TreeBlockLines.cpp); blocks that
// lose all their cells go.
int tb_extract_lines(PtrList* blocks, PtrList* elements, PtrList* obstacles, const TreeImage& image,
                     const TreeExtractParams& params, int layout_mode);
// Cuts blocks along obstacles and neighbours, absorbs compatible
// neighbours and extracts cut pieces again (TreeMerge.cpp).
int tb_merge_blocks(PtrList* blocks, PtrList* elements, PtrList* obstacles, const TreeImage& image,
                    const TreeExtractParams& params, int layout_mode);
// Moves every line that does not read as printed text into a kind-5 node
// of `hand` (its elements leave the element list; a block left without
// lines goes).
int tb_check_hand_text(PtrList* blocks, PtrList* hand, PtrList* elements, const TreeImage& image,
                       const TreeExtractParams& params);
// Cuts one block where the boxes cross it.
int tb_cut_by_boxes(LineGroup* block, PtrList* blocks, const PtrList* boxes, const TreeExtractParams& params);
// Joins blocks of equal line size that continue each other.
int tb_group_blocks(PtrList* blocks, PtrList* obstacles, const TreeExtractParams& params);
