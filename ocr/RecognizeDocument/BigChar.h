// Oversized characters: a text block whose characters are headline letters,
// logos or pictures read as one huge character is found by character size
// or by the flatness of its biggest characters, then emptied so that the
// caller can turn it into a figure block.
#pragma once

#include <cstdint>

struct DocBlock;
struct DocChar;

// The page the uniformity test reads: a packed DIB (rows read in storage
// order, as the flow's prepared page keeps them) and its resolution in
// dots per inch.
struct BigCharPage {
    const void* dib;
    int resolution;
};

// True for a text block (kind 0 or 10) whose characters are oversized for
// the threshold in points at the page's resolution.
int32_t is_big_char_block(const DocBlock* block, const BigCharPage& page, int threshold_points);
// True when some character's larger side (max(x2 - x1, y2 - y1) + 1) is
// at least s.
int32_t has_char_larger_than(DocChar* const* chars, uint32_t count, int s);
// The flatness test (pages of 1, 8 or 24 bits only): true for a lone
// character of at least a with the last record's result word below limit,
// or (8 and 24 bits) a character of at least b, result word below limit,
// whose luminance variance over its box is below 3050.
int32_t is_big_char_by_uniformity(DocChar* const* chars, uint32_t count, int a, int b, int limit,
                                  const BigCharPage& page);
// Releases the block's lines, characters and ruled lines and empties those
// lists (character size 0); box, kind, sub-nodes and cells stay. 0.
int free_block_content(DocBlock* block);
