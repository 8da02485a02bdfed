// Work blocks of the table step kept for the calling thread from call to
// call. A block comes from the tracked allocator on a thread's first call and
// again only when a call needs more bytes than the block has, so a call on a
// page no larger than the last allocates nothing page-sized. The contents
// are not kept: each user writes or clears what it reads.
#pragma once

#include <cstddef>

namespace tableocr {

enum class KeptSlot {
    LabelWork,   // the labellers' work area (the driver's, then the step's)
    PageLabels,  // the driver's label array
    LabelRuns,   // the driver's run buffer or label map
    CellLabel,   // the frame extraction's cell labelling area
    WorkBoxes,   // the nesting labeller's boxes
    kCount
};

// The slot's block of at least bytes bytes, or null without memory (the
// slot is then empty, so the next call tries again).
void* kept_block(KeptSlot slot, size_t bytes);

// Frees the calling thread's kept blocks (also done at thread exit).
void release_kept_blocks();

}  // namespace tableocr
