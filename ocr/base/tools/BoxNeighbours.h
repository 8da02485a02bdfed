// The four-direction neighbour graph over component boxes: each box linked
// to its nearest box above, below, left and right (smallest gap between the
// facing edges, the first found winning a tie).
//
// A box whose LabelRect spare32 word is not 0 (a ruled-line piece, for
// example) takes no part in left and right links: it gets none and is never
// chosen as one.
#pragma once

#include "ocr/base/tools/Label.h"

#include <cstdint>

inline constexpr uint16_t kNoBox = 0xFFFF;

// One record of 19 16-bit words per box, in box order; kNoBox where a link
// is missing.
struct BoxNeighbours {
    uint16_t index;       // the box's own index; later stages put its text line here
    uint16_t id;          // the box's LabelRect id
    uint16_t unused;      // kNoBox
    uint16_t backLower;   // the last box that took this one as its lower neighbour
    uint16_t backUpper;   // ... as its upper neighbour
    uint16_t backRight;   // ... as its right neighbour
    uint16_t backLeft;    // ... as its left neighbour
    uint16_t up, upGap, upSaved;
    uint16_t down, downGap, downSaved;
    uint16_t left, leftGap, leftSaved;
    uint16_t right, rightGap, rightSaved;
};
static_assert(sizeof(BoxNeighbours) == 38);

// Initialises the records and searches every box's four neighbours among all
// other boxes (quadratic: for one region or group). Returns the count.
int neighbours_build_all(const LabelRect* boxes, uint16_t count, BoxNeighbours* records);

// The same graph through a grid of 256-pixel cells over a width x height
// page: each search looks only into the box's own cell row or column and the
// next one outward. 0, or 1 when memory runs out (records partly filled).
int neighbours_build_grid(const LabelRect* boxes, uint16_t count, BoxNeighbours* records, int unused, int width,
                          int height);

// Initialises the records and, within each group (boxes start[g] ..
// start[g + 1] - 1, as in a band index), links every box to its left and
// right neighbour of the same group.
void neighbours_build_in_groups(const LabelRect* boxes, uint16_t count, BoxNeighbours* records, int groupCount,
                                const int32_t* groupStarts, int unused);

// Mode 0: neighbours_build_in_groups. Mode 1: the vertical counterpart within
// groups (the box below in up/upGap, back link backRight on it; the box
// above in down/downGap, back link backLeft). Mode 2: neighbours_build_all.
void neighbours_build_by_mode(const LabelRect* boxes, uint16_t count, BoxNeighbours* records, int groupCount,
                              const int32_t* groupStarts, int mode, int unused);

// Copies every box's up, down, left and right link into its saved words.
void neighbour_save_links(BoxNeighbours* records, uint16_t count);

// Upper and lower neighbours among each box's first list, left and right
// among its second list (lists of box indexes, as rect_band_membership makes
// them), gaps counted one larger; a left or right choice that falls on an
// excluded box clears that link on both sides. `id` receives the last listed
// box (other than the box) whose box overlaps it. The index word is kept.
void neighbours_build_from_lists(const LabelRect* boxes, uint16_t count, BoxNeighbours* records,
                                 uint16_t* const* firstLists, const uint16_t* firstCounts,
                                 uint16_t* const* secondLists, const uint16_t* secondCounts);
