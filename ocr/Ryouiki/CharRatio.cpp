/*
 * Measures how much of a block its characters fill, as a whole percentage. The nesting query
 * supplies indices into the character array, and that index list is released here once summed.
 */
#include "ocr/Ryouiki/CharRatio.h"

#include "ocr/Lineexe/Nest2d.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

uint16_t PAD_GetCharRatio(const LabelRect* chars, uint16_t count, const LabelRect& block) {
    NestedList list{0, nullptr};
    if (nest2d_assign_nested(chars, count, &block, 1, &list)) return 0xFFFE;
    uint32_t sum = 0;
    for (int i = 0; i < list.count; ++i) {
        const LabelRect& c = chars[list.indices[i]];
        sum += static_cast<uint32_t>(static_cast<uint16_t>(c.x2 - c.x1 + 1)) *
               static_cast<uint16_t>(c.y2 - c.y1 + 1);
    }
    OCR_FREE(list.indices);
    const uint32_t area = static_cast<uint32_t>(static_cast<uint16_t>(block.y2 - block.y1 + 1)) *
                          static_cast<uint16_t>(block.x2 - block.x1 + 1);
    if (area == 0) return 0;
    // Widened to 64 bits before the multiplication by 100; five 10 x 20 boxes in a 100 x 50 block
    // give 20.
    return static_cast<uint16_t>(static_cast<uint64_t>(sum) * 100 / area);
}
