// Position and overlap tests that the table-less steps call; they come with
// the outer-table work. Until then each reports the missing record, which
// ends its caller's step with that code.
#include "ocr/logstructure/LsSteps.h"

uint32_t ls_mark_tree_overlaps(LsTable*, const LsTree*) { return kLsMissing; }
uint32_t ls_position_penalty(uint32_t, uint32_t, const LsTable*, const LsTable*, int32_t, const LsTable*, float*) {
    return kLsMissing;
}
uint32_t ls_mean_char_size(const LsExtract*, int32_t*, int32_t*, int32_t*) { return kLsMissing; }
uint32_t ls_anchor_point(uint32_t, uint32_t, uint16_t*, uint16_t*, float*, float*, uint32_t) { return kLsMissing; }
