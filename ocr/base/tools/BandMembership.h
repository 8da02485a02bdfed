// Which boxes stand in one column band and in one line band: the lists that
// neighbours_build_from_lists and merge_rects_in_bands read.
#pragma once

#include "ocr/base/tools/Label.h"

#include <cstdint>

inline constexpr int kBandRunLimit = 1000;

// Builds an x profile (`width` entries) and a y profile (`height` entries)
// in which each box adds a small triangle centred on its centre, cuts each
// into runs of nonzero values (a run still open at the end does not count;
// at most kBandRunLimit runs a profile, further ones ignored) and joins the y
// runs into groups, a gap of at least `groupGap` starting a new one. Per box:
// a new tracked list of the boxes of its x run (firstLists, firstCounts) and
// of its y group (secondLists, secondCounts), null and 0 when its centre lies
// in none. 0, or 1 when memory runs out (every list freed again, all null).
int rect_band_membership(const LabelRect* rects, uint16_t count, int width, int height, int groupGap,
                         uint16_t** firstLists, uint16_t* firstCounts, uint16_t** secondLists,
                         uint16_t* secondCounts);

// The second entry point of the same membership build, for the callers that
// bind it under its own name; identical results.
int rect_band_membership2(const LabelRect* rects, uint16_t count, int width, int height, int groupGap,
                          uint16_t** firstLists, uint16_t* firstCounts, uint16_t** secondLists,
                          uint16_t* secondCounts);
