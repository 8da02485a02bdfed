/*
 * Builds a histogram of box heights or widths over a run of text lines and picks its most frequent
 * size. The builder walks the run twice, first for the largest box, which sets the array size,
 * then to count the boxes near the given mean. Its array and *length suit histogram_mode, which
 * reads entries 0 through n.
 */
#include "ocr/base/tools/LineBoxHistogram.h"

#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>

namespace {

constexpr const char* kLineBoxHistogramUnit = "linehist";

// Calls f on every box of the run of lines.
template <typename F>
void ForRunBoxes(const TextLineNode* line, int first_index, int line_count, F f) {
    for (int i = 0; line && i < first_index; ++i) line = line->next;
    for (int i = 0; line && i < line_count; ++i, line = line->next) {
        const CharBoxNode* b = line->chars;
        for (int k = 0; b && k < line->count; ++k, b = b->next) f(*b);
    }
}

}  // namespace

int size_histogram_line_boxes(const TextLineNode* first, uint16_t** histogram, uint16_t* length, uint16_t* peak,
                              int mode, int first_index, int line_count, uint16_t mean) {
    const bool heights = mode == 1;
    int largest = 0;
    ForRunBoxes(first, first_index, line_count, [&](const CharBoxNode& b) {
        largest = std::max<int>(largest, heights ? b.height : b.width);
    });
    // A height also counts at e + 1, so the tallest box needs one slot beyond its own index.
    const size_t size = static_cast<size_t>(largest) + (heights ? 2 : 1);
    auto* h = static_cast<uint16_t*>(tracked_calloc(size, sizeof(uint16_t), kLineBoxHistogramUnit, __LINE__));
    if (!h) return 1;
    // Both bounds are excluded: a mean of 20 gives 13 and 26, so sizes 14 to 25 count. Since e
    // exceeds lo it is at least 1, and e - 1 stays a valid index.
    const int lo = 2 * mean / 3, hi = 4 * mean / 3;
    uint16_t top = 0;
    auto add = [&](int i, int w) {
        // The sum is an int and is capped, so a full counter stays at 65535 instead of wrapping.
        h[i] = static_cast<uint16_t>(std::min(h[i] + w, 0xFFFF));
        top = std::max(top, h[i]);
    };
    ForRunBoxes(first, first_index, line_count, [&](const CharBoxNode& b) {
        const int e = heights ? b.height : b.width;
        if (e <= lo || e >= hi) return;
        if (heights) {
            add(e, 2);
            add(e - 1, 1);
            add(e + 1, 1);
        } else {
            add(e, 1);
        }
    });
    *histogram = h;
    *length = static_cast<uint16_t>(heights ? largest + 1 : largest);
    *peak = top;
    return 0;
}

uint16_t histogram_mode(const uint16_t* histogram, uint16_t n, int, int* status) {
    if (status) *status = 0;
    int best = 0;
    for (int i = 1; i <= n; ++i)
        if (histogram[i] > histogram[best]) best = i;
    if (best != 0) return static_cast<uint16_t>(best);
    return n ? static_cast<uint16_t>(n - 1) : 0;
}
