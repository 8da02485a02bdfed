/*
 * Joins boxes into their unions, either along a line's writing direction or wherever two boxes
 * share both columns and rows. The line version sweeps a sorted copy of the characters once. The
 * others grow one box in place, mark the absorbed one through its id, and repeat passes until none
 * merges, because a grown box can reach boxes it missed before. Marked boxes keep their slots
 * until compaction, so indexes stay valid during the passes.
 */
#include "ocr/base/tools/RectMerge.h"

#include "ocr/base/TextLineNode.h"
#include "ocr/base/tools/ToolsBuffer.h"
#include "ocr/base/tools/ToolsStatus.h"

#include <algorithm>
#include <cstring>

using ocr::tools::kToolNoMemory;
using ocr::tools::kToolOk;
using ocr::tools::TrackedBuffer;

namespace {

constexpr const char* kRectMergeUnit = "rectmerge";

// Inclusive ranges on signed 16-bit values.
bool RectMergeIntersect(int16_t a1, int16_t a2, int16_t b1, int16_t b2) {
    // The first two tests find an end of a inside b; the last two are needed when a encloses b, as
    // with 0..10 and 3..5. Shared ends count, so 0..5 meets 5..9 but 0..4 does not.
    return (a1 >= b1 && a1 <= b2) || (a2 >= b1 && a2 <= b2) || (b1 >= a1 && b1 <= a2) || (b2 >= a1 && b2 <= a2);
}

bool RectMergeOverlap(const LabelRect& a, const LabelRect& b) {
    // The unsigned corners are read as signed, so 0xFFFF counts as -1; rect_merge_into must use
    // the same reading.
    return RectMergeIntersect(static_cast<int16_t>(a.x1), static_cast<int16_t>(a.x2), static_cast<int16_t>(b.x1),
                     static_cast<int16_t>(b.x2)) &&
           RectMergeIntersect(static_cast<int16_t>(a.y1), static_cast<int16_t>(a.y2), static_cast<int16_t>(b.y1),
                     static_cast<int16_t>(b.y2));
}

void Union(LabelRect* rects, int i, int j) {
    uint16_t x1, y1, x2, y2;
    rect_merge_into(rects, i, j, &x1, &y1, &x2, &y2);
}

// One pass over boxes [first, end): each live box absorbs every later live
// box it overlaps, growing as it goes. True when anything merged.
bool MergePass(LabelRect* rects, int first, int end) {
    bool merged = false;
    for (int i = first; i < end; ++i) {
        if (rects[i].id == kDeletedRect) continue;
        // j does not restart after box i grows. With columns 0..4, 8..12 and 3..9 on the same
        // rows, the first box skips the second, absorbs the third and becomes 0..9; it takes the
        // second only in the next pass, so callers must repeat.
        for (int j = i + 1; j < end; ++j)
            if (rects[j].id != kDeletedRect && RectMergeOverlap(rects[i], rects[j])) {
                Union(rects, i, j);
                merged = true;
            }
    }
    return merged;
}

}  // namespace

int merge_overlapping_rects(TextLineNode* line) {
    const int n = line->charCount;
    if (n <= 0) return kToolOk;
    const bool vertical = line->direction == kVerticalLine;
    TrackedBuffer<CharBoxNode> sorted{kRectMergeUnit};
    if (!sorted.Reserve(static_cast<size_t>(n), 0)) return kToolNoMemory;
    // All work happens on this copy, which leaves the line intact if memory runs out here or at
    // CopyExact.
    std::memcpy(sorted.data(), line->chars, sizeof(CharBoxNode) * static_cast<size_t>(n));
    auto along = [vertical](const CharBoxNode& c) { return vertical ? c.y : c.x; };
    // Stability matters for equal starts: the group keeps the remaining fields of its first
    // character, which is then the one that came first in the line.
    std::stable_sort(sorted.data(), sorted.data() + n,
                     [&](const CharBoxNode& a, const CharBoxNode& b) { return along(a) < along(b); });

    int groups = 0;
    for (int k = 0; k < n;) {
        CharBoxNode first = sorted[static_cast<size_t>(k)];
        const int16_t start = along(first);
        int16_t end = static_cast<int16_t>(start + (vertical ? first.height : first.width) - 1);
        int16_t crossStart = vertical ? first.x : first.y;
        int16_t crossEnd = static_cast<int16_t>(crossStart + (vertical ? first.width : first.height) - 1);
        int m = k + 1;
        // end is inclusive and grows inside the loop, so overlaps chain. After a box 10..14, one
        // starting at 14 joins and one starting at 15 opens a new group. The cross direction is
        // not tested, only widened.
        for (; m < n && along(sorted[static_cast<size_t>(m)]) <= end; ++m) {
            const CharBoxNode& c = sorted[static_cast<size_t>(m)];
            const int16_t cEnd = static_cast<int16_t>(along(c) + (vertical ? c.height : c.width) - 1);
            const int16_t cCross = vertical ? c.x : c.y;
            const int16_t cCrossEnd = static_cast<int16_t>(cCross + (vertical ? c.width : c.height) - 1);
            // A character lying inside the group may end earlier than the group does, hence the
            // maximum.
            end = std::max(end, cEnd);
            crossStart = std::min(crossStart, cCross);
            crossEnd = std::max(crossEnd, cCrossEnd);
        }
        if (vertical) {
            first.y = start;
            first.height = static_cast<int16_t>(end - start + 1);
            first.x = crossStart;
            first.width = static_cast<int16_t>(crossEnd - crossStart + 1);
        } else {
            first.x = start;
            first.width = static_cast<int16_t>(end - start + 1);
            first.y = crossStart;
            first.height = static_cast<int16_t>(crossEnd - crossStart + 1);
        }
        // groups never exceeds k, so this overwrites only characters already taken into a group.
        sorted[static_cast<size_t>(groups++)] = first;
        k = m;
    }
    CharBoxNode* chars = sorted.CopyExact(static_cast<size_t>(groups));
    if (!chars) return kToolNoMemory;
    for (int g = 0; g < groups; ++g) {
        // The links copied along with the characters do not describe the new array, so both are
        // set afresh.
        chars[g].next = g + 1 < groups ? &chars[g + 1] : nullptr;
        chars[g].prev = g ? &chars[g - 1] : nullptr;
    }
    // The old array may go only now that its replacement exists.
    tracked_free(line->chars, kRectMergeUnit, __LINE__);
    line->chars = chars;
    line->charCount = static_cast<int16_t>(groups);
    return kToolOk;
}

void rect_merge_into(LabelRect* rects, int i, int j, uint16_t* x1, uint16_t* y1, uint16_t* x2, uint16_t* y2) {
    LabelRect& a = rects[i];
    const LabelRect& b = rects[j];
    a.x1 = static_cast<uint16_t>(std::min<int16_t>(static_cast<int16_t>(a.x1), static_cast<int16_t>(b.x1)));
    a.y1 = static_cast<uint16_t>(std::min<int16_t>(static_cast<int16_t>(a.y1), static_cast<int16_t>(b.y1)));
    a.x2 = static_cast<uint16_t>(std::max<int16_t>(static_cast<int16_t>(a.x2), static_cast<int16_t>(b.x2)));
    a.y2 = static_cast<uint16_t>(std::max<int16_t>(static_cast<int16_t>(a.y2), static_cast<int16_t>(b.y2)));
    // i and j must differ, or the box would delete itself.
    rects[j].id = kDeletedRect;
    *x1 = a.x1;
    *y1 = a.y1;
    *x2 = a.x2;
    *y2 = a.y2;
}

int rect_array_compact(const LabelRect* rects, int count, LabelRect* out, uint16_t* outCount) {
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (rects[i].id != kDeletedRect) {
            // n never passes i, so compacting in place does not overwrite a box still to be read.
            if (out + n != rects + i) std::memmove(out + n, rects + i, sizeof(LabelRect));
            ++n;
        }
    *outCount = static_cast<uint16_t>(n);
    return n;
}

void rect_release_noop(void*) {}

int merge_touching_rects(const LabelRect* rects, uint16_t count, LabelRect* out, uint16_t* outCount) {
    TrackedBuffer<LabelRect> work{kRectMergeUnit};
    if (!work.Reserve(std::max<size_t>(count, 1), 0)) return kToolNoMemory;
    // Only the id and corners are taken over; the last two fields of the output boxes are 0. The
    // input array itself is not modified.
    for (uint16_t i = 0; i < count; ++i)
        work[i] = LabelRect{rects[i].id, rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2, 0, 0};
    int n = count;
    for (;;) {
        MergePass(work.data(), 0, n);
        const int kept = rect_array_compact(work.data(), n, out, outCount);
        // Each merge deletes one box, so an unchanged count means nothing merged. Deleted input
        // boxes also lower the count: five boxes with one deleted and no overlaps give 4, then 4
        // again, and the loop ends.
        if (kept >= n) break;
        std::memcpy(work.data(), out, sizeof(LabelRect) * static_cast<size_t>(kept));
        n = kept;
    }
    return kToolOk;
}

int merge_touching_rects_list(RectList* list) {
    // On failure outCount keeps its former value, since it is set only by compaction.
    return merge_touching_rects(list->rects, list->count, list->out, &list->outCount);
}

void merge_rects_in_bands(LabelRect* rects, uint16_t* count, uint16_t* const* firstLists,
                          const uint16_t* firstCounts, uint16_t* const* secondLists, const uint16_t* secondCounts) {
    const int n = *count;
    bool merged = true;
    while (merged) {
        merged = false;
        for (int i = 0; i < n; ++i) {
            if (rects[i].id == kDeletedRect) continue;
            for (int list = 0; list < 2; ++list) {
                const uint16_t* members = list ? secondLists[i] : firstLists[i];
                const uint16_t m = list ? secondCounts[i] : firstCounts[i];
                for (uint16_t k = 0; k < m; ++k) {
                    // The lists hold positions in the uncompacted array, so compaction has to wait
                    // until the last pass. j may be smaller than i, in which case the union stays
                    // at the later position. Box i does not take over the lists of a box it
                    // absorbs.
                    const int j = members[k];
                    if (j == i || j >= n || rects[j].id == kDeletedRect || !RectMergeOverlap(rects[i], rects[j])) continue;
                    Union(rects, i, j);
                    merged = true;
                }
            }
        }
    }
    rect_array_compact(rects, n, rects, count);
}

void merge_rects_by_band_index(LabelRect* rects, int32_t* count, int32_t* bandIndex, int32_t* bandCount) {
    const int32_t bands = *bandCount;
    bool merged = true;
    while (merged) {
        merged = false;
        // The |= evaluates MergePass for each band even after an earlier one has merged.
        for (int32_t b = 0; b < bands; ++b)
            merged |= MergePass(rects, std::max(bandIndex[b], 0), std::min(bandIndex[b + 1], *count));
    }
    // Survivors band by band; the index follows, empty bands dropped.
    int32_t written = 0, kept = 0;
    for (int32_t b = 0; b < bands; ++b) {
        const int32_t first = written;
        for (int32_t i = bandIndex[b]; i < bandIndex[b + 1] && i < *count; ++i)
            if (rects[i].id != kDeletedRect) rects[written++] = rects[i];
        // kept never exceeds b, so the entries still to be read, from b + 1 on, are untouched.
        // Index 0, 3, 3, 5 with one merge in the first band becomes 0, 2, 4: the empty middle band
        // disappears.
        if (written > first) bandIndex[kept++] = first;
    }
    // The closing entry ends the last band that was kept.
    bandIndex[kept] = written;
    *bandCount = kept;
    *count = written;
}
