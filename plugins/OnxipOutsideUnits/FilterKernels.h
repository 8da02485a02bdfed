// The emphasis and white-level work: an unsharp mask (or its softening
// opposite) over 8-bit and 24-bit images, and the white level of a page
// taken from its background.
#pragma once

#include <cstddef>
#include <cstdint>

namespace outside_units {

// Emphasis over the channels x width x height image in place: out = v +
// amount / 4 x (v - mean of v's 3 x 3 neighbourhood), limited to 0..255.
// amount > 0 sharpens, amount < 0 softens (-4 is the 3 x 3 mean itself).
// False when its two work lines cannot be allocated.
bool UnsharpMask(uint8_t* data, size_t stride, uint32_t width, uint32_t height, int channels, int amount);

// The amount of the emphasis parameter: 1, 2, 3 and 8 sharpen ever more
// (2, 4, 6, 8 quarters), 4..7 soften (-1..-4 quarters); 0 and others none.
int EmphasisAmount(int32_t emphasis);

// The page's paper white: the most frequent level of the histogram's top
// half (128..255), or 0 when no pixel is that light (nothing to follow).
int PaperWhite(const uint64_t histogram[256]);

// The table that lifts the paper white to 255 and scales the rest with it.
void BuildWhiteLevelTable(int paperWhite, uint8_t table[256]);

}  // namespace outside_units
