// Merging neighbouring text blocks of the tree line extraction: blocks
// whose boxes overlap substantially, lie close side by side or one above
// the other, or continue one another along a row are merged, unless a
// ruled line, a region border or a table-cell edge lies between them.
#pragma once

struct PtrList;

// Rebuilds the block list in place, pass after pass until no block merges;
// an absorbed block is freed and its lines keep no parent. separators: the
// regions (16, 32), ruled lines (64, 96, 80) and table cells (0x30 to 0x3F)
// of the region; those with a nonzero order are ignored. 0, or 1 when memory
// runs out (the blocks then as the last completed pass left them).
int blocks_merge_neighbours(PtrList* blocks, const PtrList* separators);
