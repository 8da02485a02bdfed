// Regrouping of given characters into text blocks.
#include "ocr/Ryouiki/RegroupChars.h"

#include "ocr/Ryouiki/BoxOverlap.h"
#include "ocr/Ryouiki/TextBlocks.h"
#include "ocr/base/OcrRecords.h"

#include <algorithm>
#include <vector>

// The first loop keeps copies of the wanted characters and measures their extent, and the grouping
// then works on those copies without an image.
int segline_regroup_chars_to_lines(const OcrCharResult* chars, int count, const uint32_t* consumed,
                                   Segment4Result* result) {
    *result = Segment4Result{};
    std::vector<OcrCharResult> taken;
    int right = 0, bottom = 0;
    for (int i = 0; chars && i < count; ++i) {
        const OcrCharResult& c = chars[i];
        const uint16_t code = c.candidates[0].code;
        // The first candidate alone decides whether a record is a space, in its one-byte or
        // two-byte code.
        if ((consumed && consumed[i] == 1) || code == 0x20 || code == 0x8140) continue;
        taken.push_back(c);
        right = std::max<int>(right, c.box.x2);
        bottom = std::max<int>(bottom, c.box.y2);
    }
    if (taken.empty()) return 0;
    // Box corners are inclusive, so the page size is the greatest corner plus one: a largest x2 of
    // 199 gives a width of 200.
    const ClipRegion region{0, 0, static_cast<uint16_t>(right), static_cast<uint16_t>(bottom), nullptr, 0};
    const int rc = textblock_emf_build(nullptr, right + 1, bottom + 1, taken.data(), static_cast<int>(taken.size()), 2,
                                       result, &region);
    if (rc) return rc;
    // The grouping's direction 2 becomes 1, any other value 0.
    for (int b = 0; b < result->block_count; ++b) result->blocks[b].dir = result->blocks[b].dir == 2 ? 1 : 0;
    return 0;
}
