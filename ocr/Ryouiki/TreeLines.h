// The tree line extraction: the character boxes of one region (C, records
// of kind 1 or 2, state 1) become characters W, text lines L and text
// blocks B in reading order, kept off the separators S. W, L and B are the
// caller's, emptied (L and B) and filled here, freed by the caller with
// free_line_groups whatever the result. Each driver returns 0 or the first
// nonzero code of a step (1 when memory runs out).
#pragma once

#include <cstdint>

struct PtrList;

// Both writing directions (the text-block export).
int tree_lines_extract_v(PtrList* C, PtrList* W, PtrList* L, PtrList* B, PtrList* S);
// The same with the character merge at scale s and chains of one direction
// (selector 0 horizontal, 1 vertical, other both).
int tree_lines_extract_v_dir(PtrList* C, PtrList* W, PtrList* L, PtrList* B, PtrList* S, int16_t s, int selector);
// Horizontal writing (the end of region segmentation).
int tree_lines_extract_h(PtrList* C, PtrList* W, PtrList* L, PtrList* B, PtrList* S);
// Horizontal writing with the stricter overlap steps, then the merge of
// neighbouring blocks (its result is returned); -1 when two blocks come to
// share a member box.
int tree_lines_extract_h_strict(PtrList* C, PtrList* W, PtrList* L, PtrList* B, PtrList* S);
