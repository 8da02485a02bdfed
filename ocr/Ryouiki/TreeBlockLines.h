// Lines of the tree extraction's text blocks: the reading direction of
// each block from the bands of its projection or of its cells, one kind-3
// line per band, and cuts where line gaps, line pitches or character
// pitches jump.
#pragma once

#include <cstdint>

#include "ocr/Ryouiki/TreeExtract.h"

struct TreeBand {
    int start, end;
};

// The runs of counts above base x ratio (integer part), as coordinates from
// `start`; a run open at the end closes at start + length - 1; runs with
// end - start below the minimum go. The number of runs (at most capacity).
int projection_runs(int start, const int32_t* counts, int length, TreeBand* runs, int capacity, int base, double ratio,
                    int minimum);

// Finds the block's direction and lines; may cut it (new blocks appended).
// 0, or 1 out of memory.
int tb_split_lines(PtrList* blocks, LineGroup* block, PtrList* elements, const TreeImage& image,
                   const TreeExtractParams& params, int layout_mode);

// Splits cells (and elements) that straddle two bands, then makes one line
// per band of the block's cells. 0, or 1 out of memory.
int tb_assign_lines(LineGroup* block, PtrList* blocks, PtrList* elements, const TreeBand* bands, int count,
                    int direction);
