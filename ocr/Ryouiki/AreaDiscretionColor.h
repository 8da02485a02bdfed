// First sorting of a colour page's components for its table-and-figure
// analysis: long thin components become separator lines (and are collapsed
// so that later steps pass over them), large ones become candidate areas.
#pragma once

#include "ocr/Ryouiki/Discriminate.h"

struct LabelRect;

// largest and dominant are the length and the peak of the caller's
// histogram of mean component extents, percent the caller's area setting.
// Returns the number of candidate areas; *candidates gets a new array of
// them (OCR_FREE; null when none) and *separators its count and a new entry
// array (null when none). Out of memory: 0 with both outputs empty and the
// components unchanged, and *out_of_memory (when given) set to true so that
// the caller can tell it from a page without candidates.
int area_discretion_color(LabelRect* components, int largest, int count, int dominant, int percent,
                          AreaCandidate** candidates, SeparatorSet* separators, bool* out_of_memory = nullptr);
