// Finished text blocks of the tree extraction: cuts along obstacles and
// neighbours, absorbing compatible neighbours, the hand-text check and the
// grouping of blocks that continue each other.
#pragma once

#include "ocr/Ryouiki/TreeExtract.h"

// 1 when the blocks read the same way, their union meets no obstacle, their
// overlapping lines share top and bottom (left and right) within the
// extension tolerance and, when asked, their pitches and junction agree.
int tb_blocks_compatible(const LineGroup* a, const LineGroup* b, const PtrList* obstacles,
                         const TreeExtractParams& params, bool pitch_test);
// Moves the block at the index into `block` (lines joining the first line
// they overlap, or appended) unless their union meets an obstacle; the
// other block is removed and freed. 0, or 1 out of memory.
int tb_absorb_block(LineGroup* block, PtrList* blocks, int index, const PtrList* obstacles);
