// The share of a block covered by character boxes, by which the photograph
// judgement keeps text blocks.
#pragma once

#include <cstdint>

struct LabelRect;

// Sum of the areas of the character boxes the nesting query lists for the
// block (overlaps counted twice) x 100 / the block's area; 0xFFFE (-2 as
// signed 16 bits) when the query fails.
uint16_t PAD_GetCharRatio(const LabelRect* chars, uint16_t count, const LabelRect& block);
