/*
 * Counts box and character extents into arrays indexed by size, then reads a typical size out of
 * such an array. The builders differ in where extents come from and which they admit; most hand a
 * source to one shared routine that runs it twice, first to size the array and then to fill it.
 * The histogram, largest extent and peak they return belong together, as the dominant-size search
 * relies on all three agreeing. The reduction factor at the end is independent of the histograms.
 */
#include "ocr/base/tools/SizeHistogram.h"

#include "ocr/base/TextLineNode.h"
#include "ocr/base/tools/ToolsBuffer.h"
#include "ocr/base/tools/ToolsStatus.h"

#include <algorithm>

using ocr::tools::kToolNoMemory;
using ocr::tools::kToolOk;
using ocr::tools::TrackedBuffer;

namespace {

constexpr const char* kSizeHistogramUnit = "histogram";

uint16_t Extent(const LabelRect& r, int mode) {
    // Corners are inclusive, hence the + 1: rows 10 to 29 give height 20.
    return mode == kHistogramHeights ? static_cast<uint16_t>(r.y2 - r.y1 + 1) : static_cast<uint16_t>(r.x2 - r.x1 + 1);
}

uint16_t Extent(const CharBoxNode& c, int mode) {
    return static_cast<uint16_t>(mode == kHistogramHeights ? c.height : c.width);
}

// Two passes over the extents a source yields (the largest, then the
// counts): `each(add)` calls add(extent, weight) for every counted extent.
// Counts saturate at 0xFFFF. `extra` entries beyond the largest extent are
// allocated for smoothing.
template <class Each>
int Build(Each each, uint16_t** histogram, uint16_t* largest, uint16_t* peak, int extra = 0) {
    uint16_t top = 0;
    // This run only finds the largest extent. The source must yield the same extents both times,
    // or the second run could write past the array.
    each([&](uint16_t e, int) { top = std::max(top, e); });
    // Index top must exist, so a source that yields nothing still gets one entry, with largest and
    // peak 0.
    const size_t size = static_cast<size_t>(top) + 1 + static_cast<size_t>(extra);
    auto* h = static_cast<uint16_t*>(tracked_calloc(size, sizeof(uint16_t), kSizeHistogramUnit, __LINE__));
    if (!h) return kToolNoMemory;
    each([&](uint16_t e, int weight) {
        // The sum is formed as int so that the clamp sees it before it is narrowed to 16 bits.
        const int v = h[e] + weight;
        h[e] = static_cast<uint16_t>(std::min(v, 0xFFFF));
    });
    *histogram = h;
    *largest = top;
    *peak = *std::max_element(h, h + size);
    return kToolOk;
}

int RectHistogram(const LabelRect* rects, int32_t count, uint16_t** histogram, uint16_t* largest, uint16_t* peak,
                  int mode, uint16_t minimum) {
    return Build(
        [&](auto add) {
            for (int32_t i = 0; i < count; ++i) {
                const uint16_t e = Extent(rects[i], mode);
                // Filtering inside the source affects both runs, so rejected boxes do not raise
                // the largest extent either.
                if (e >= minimum) add(e, 1);
            }
        },
        histogram, largest, peak);
}

// Negative takes from callers are raised to 0 before ForChars, so that -1 keeps this meaning for
// internal use.
constexpr int kAllLines = -1;

// Calls f(character) for every character of `take` lines after `skip`
// (kAllLines: every line; any other take below 1: none).
template <class F>
void ForChars(const TextLineNode* lines, int skip, int take, F f) {
    const TextLineNode* line = lines;
    // A skip beyond the end of the list leaves line null, and no character is visited.
    for (int i = 0; line && i < skip; ++i) line = line->next;
    for (int i = 0; line && (take == kAllLines || i < take); ++i, line = line->next)
        for (int k = 0; k < line->charCount; ++k) f(line->chars[k]);
}

// Both bounds are exclusive and rounded down: reference 20 gives 13 and 26, so 14 to 25 pass.
// References below 3 admit nothing.
bool InBand(uint16_t e, int reference) { return e > 2 * reference / 3 && e < 4 * reference / 3; }

}  // namespace

int size_histogram_rects(const LabelRect* rects, int32_t count, uint16_t** histogram, uint16_t* largest,
                         uint16_t* peak, int mode) {
    return RectHistogram(rects, count, histogram, largest, peak, mode, 0);
}

int size_histogram_rects_min8(const LabelRect* rects, int32_t count, uint16_t** histogram, uint16_t* largest,
                              uint16_t* peak, int mode) {
    bool any = false;
    // One box reaching 8 is enough to shut out all smaller ones; extents 3, 5 and 9 count just the
    // 9, while 3 and 5 alone are both counted.
    for (int32_t i = 0; i < count && !any; ++i) any = Extent(rects[i], mode) >= 8;
    return RectHistogram(rects, count, histogram, largest, peak, mode, any ? 8 : 0);
}

int size_histogram_rects_min16(const LabelRect* rects, int32_t count, uint16_t** histogram, uint16_t* largest,
                               uint16_t* peak, int mode) {
    // When no box reaches 16 the call still succeeds, with a single zero entry.
    return RectHistogram(rects, count, histogram, largest, peak, mode, 16);
}

int line_list_char_size_histogram(const TextLineNode* lines, uint16_t** histogram, uint16_t* largest,
                                  uint16_t* peak, int mode) {
    return Build([&](auto add) { ForChars(lines, 0, kAllLines, [&](const CharBoxNode& c) { add(Extent(c, mode), 1); }); },
                 histogram, largest, peak);
}

int line_char_size_histogram(const TextLineNode* line, uint16_t** histogram, uint16_t* largest, uint16_t* peak,
                             int mode) {
    // A take of 1 stops before the next line, so the line may be part of a longer list.
    return line_range_char_size_histogram(line, 0, 1, histogram, largest, peak, mode);
}

int line_range_char_size_histogram(const TextLineNode* lines, int skip, int take, uint16_t** histogram,
                                   uint16_t* largest, uint16_t* peak, int mode) {
    if (take < 0) take = 0;  // a negative number of lines takes none, not all
    return Build([&](auto add) { ForChars(lines, skip, take, [&](const CharBoxNode& c) { add(Extent(c, mode), 1); }); },
                 histogram, largest, peak);
}

int line_range_char_size_histogram_band(const TextLineNode* lines, int skip, int take, int reference,
                                        uint16_t** histogram, uint16_t* largest, uint16_t* peak, int mode) {
    if (take < 0) take = 0;
    return Build(
        [&](auto add) {
            ForChars(lines, skip, take, [&](const CharBoxNode& c) {
                const uint16_t e = Extent(c, mode);
                if (InBand(e, reference)) add(e, 1);
            });
        },
        histogram, largest, peak);
}

int line_range_char_size_histogram_smoothed(const TextLineNode* lines, int skip, int take, int reference,
                                            uint16_t** histogram, uint16_t* largest, uint16_t* peak, int mode) {
    if (take < 0) take = 0;
    // Widths are counted without smoothing.
    if (mode != kHistogramHeights)
        return line_range_char_size_histogram_band(lines, skip, take, reference, histogram, largest, peak, mode);
    // The largest extent is needed first, as the array must also hold top + 1. With nothing in
    // band, the result is two zero entries and a reported largest of 1.
    uint16_t top = 0;
    ForChars(lines, skip, take, [&](const CharBoxNode& c) {
        const uint16_t e = Extent(c, mode);
        if (InBand(e, reference)) top = std::max(top, e);
    });
    // The extents in band are at least 1, so h - 1 never falls below 0.
    const size_t size = static_cast<size_t>(top) + 2;
    auto* h = static_cast<uint16_t*>(tracked_calloc(size, sizeof(uint16_t), kSizeHistogramUnit, __LINE__));
    if (!h) return kToolNoMemory;
    auto add = [h](size_t i, int w) { h[i] = static_cast<uint16_t>(std::min(h[i] + w, 0xFFFF)); };
    ForChars(lines, skip, take, [&](const CharBoxNode& c) {
        const uint16_t e = Extent(c, mode);
        if (!InBand(e, reference)) return;
        // Heights 20, 20 and 21 give 2, 5, 4 and 1 at sizes 19 to 22, so the peak is 5 and exceeds
        // the number of characters.
        add(e, 2);
        add(e - 1u, 1);
        add(e + 1u, 1);
    });
    *histogram = h;
    *largest = static_cast<uint16_t>(top + 1);
    *peak = *std::max_element(h, h + size);
    return kToolOk;
}

uint16_t histogram_dominant_size(const uint16_t* histogram, uint16_t largest, uint16_t peak, uint16_t* lower,
                                 uint16_t* upper, int* error) {
    *error = 0;
    const int S = largest, P = peak;
    // Fallback: the first largest count among the sizes 10..S.
    int fallback = S;
    // If the largest extent is below 10, the fallback stays at S.
    if (S >= 10) {
        int best = 0;
        for (int s = 10; s <= S; ++s)
            if (histogram[s] > best) best = histogram[s], fallback = s;
    }
    // With no count above 1 there are no levels to compare, and the largest extent serves as
    // result and both bounds.
    if (P <= 1) {
        *lower = *upper = largest;
        return largest;
    }
    // W[k]: the largest size whose count reaches level k (W[0] = S).
    TrackedBuffer<uint16_t> levels{kSizeHistogramUnit};
    if (!levels.Reserve(static_cast<size_t>(P), 0)) {
        *error = 1;
        return 0;
    }
    uint16_t* W = levels.data();
    W[0] = static_cast<uint16_t>(S);
    int k = 1;
    // Going from the largest size down, each level is given to the first size that reaches it, so
    // W never increases with k. Counts 8, 6, 4 and 1 at sizes 20, 21, 22 and 30 give W = 30, 30,
    // 22, 22, 22, 21, 21, 20.
    for (int s = S; s >= 1 && k < P; --s)
        while (k < P && k <= histogram[s]) W[k++] = static_cast<uint16_t>(s);
    while (k < P) W[k++] = 0;

    // The longest run of level steps narrower than 2 pixels.
    int counter = 0, start = S, best = 0, bestStart = S;
    bool inRun = false;
    for (k = 0; k + 1 < P; ++k) {
        // Since W never increases, all later levels lie below 10 too.
        if (W[k] < 10) break;
        // In that example the step from 30 to 22 ends the first run; the steps after it are 0 or 1
        // wide, so the longest run starts at 22.
        if (W[k] - W[k + 1] < 2) {
            ++counter;
            if (!inRun) start = W[k], inRun = true;
        } else {
            if (counter > best) best = counter, bestStart = start;
            counter = 1;
            inRun = false;
        }
    }
    // A run still open when the loop ends has not been compared yet.
    if (counter > best) best = counter, bestStart = start;
    // A best of 0 or 1 is not taken as a flank, and the most frequent size is used instead.
    const int U = (best != 0 && best != 1) ? bestStart : fallback;

    // Equal counts let the walk go on. From 22 in the example it passes 21 and stops at 20,
    // because size 19 has count 0; the bounds are 20 and 22 and the result is 20.
    int s = U;
    while (s - 1 >= 10 && histogram[s - 1] >= histogram[s]) --s;
    *upper = static_cast<uint16_t>(U);
    *lower = static_cast<uint16_t>(s);
    int result = s, most = -1;
    for (int i = s; i <= U; ++i)
        if (histogram[i] > most) most = histogram[i], result = i;
    return static_cast<uint16_t>(result);
}

uint16_t histogram_peak_index(const uint16_t* histogram, uint16_t largest, int, int* error) {
    *error = 0;
    int index = 0;
    // The strict comparison leaves ties with the smaller size.
    for (int i = 1; i <= largest; ++i)
        if (histogram[i] > histogram[index]) index = i;
    return index == 0 ? static_cast<uint16_t>(largest - 1) : static_cast<uint16_t>(index);
}

int reduction_factor(int a, int b, int limitA, int limitB, int* reducedA, int* reducedB) {
    // The smallest f with a / f < limit is a / limit + 1.
    const int f = (limitA > 0 && a >= limitA) ? a / limitA + 1 : 1;
    const int g = (limitB > 0 && b >= limitB) ? b / limitB + 1 : 1;
    // The larger factor meets both limits, and sharing it keeps the proportions up to rounding.
    // Sizes 3000 and 1500 with limits of 1000 need 4 and 2, since 3000 / 3 is not below 1000; both
    // are divided by 4, giving 750 and 375.
    const int factor = std::max(f, g);
    *reducedA = a / factor;
    *reducedB = b / factor;
    return factor;
}
