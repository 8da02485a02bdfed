/*
 * Tests dotted lines against their own proportions and their surroundings, and sets a line's flag
 * to 1 where a test applies. The shape test measures the dots alone. The halo and amiten tests go
 * through Around, which widens each dot to a window and has CountHits count the labels there;
 * dotted_count_hits uses the same counting for boxes that its caller supplies. Around writes the
 * flags only after the counting has succeeded, so a nonzero return leaves them as they were.
 */
#include "ocr/tableocr/gen1/DottedVerify.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/Nest2d.h"
#include "ocr/tableocr/gen1/DottedLineSupport.h"

#include <algorithm>

namespace {

// Flags a line when its dots are small for the gaps that follow them. kVertical chooses whether
// rows or columns are measured; the rule is the same for both.
template <bool kVertical>
void Shape(const DotBox* boxes, const int32_t* ranges, int lineCount, int* flags) {
    for (int i = 0; i < lineCount; ++i) {
        const int a = ranges[2 * i], e = ranges[2 * i + 1], d = e - a;
        flags[i] = 0;
        // A single dot has no gap to judge, and leaving here keeps a zero d out of the division
        // below.
        if (d <= 0) continue;
        int small = 0;
        for (int k = a; k < e; ++k) {
            const DotBox &p = boxes[k], &q = boxes[k + 1];
            const int size = kVertical ? p.y2 - p.y1 + 1 : p.x2 - p.x1 + 1;
            // The white pixels between the two dots.
            const int gap = kVertical ? q.y1 - p.y2 - 1 : q.x1 - p.x2 - 1;
            // The first dot of the pair is measured along the line. A dot of 3 pixels is small
            // before a gap of 10 (9 < 10), but not before a gap of 9.
            if (size * 3 < gap) ++small;
        }
        // Of five gaps, three with a small dot are enough (0.6) and two are not (0.4).
        if (static_cast<float>(small) / static_cast<float>(d) >= 0.6f) flags[i] = 1;
    }
}

// The coordinates are cut to 16 bits, so callers must not pass negative ones: -2 would become
// 65534.
LabelRect AsLabelRect(int x1, int y1, int x2, int y2) {
    return LabelRect{0, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                     static_cast<uint16_t>(y2), 0, 0};
}

// hits[b] = the labels (1..labelCount, chosen by take) that meet box b,
// do not hold the whole box and pass keep(label, b). The engine's nesting
// routine takes at most 65535 rectangles of each set: larger sets go in
// slices. 0, 10 for memory or the routine's code.
template <class Take, class Keep>
int CountHits(const LblRect* labels, int labelCount, const LabelRect* boxes, int boxCount, int32_t* hits, Take take,
              Keep keep) {
    constexpr int kSlice = 0xFFFF;
    std::fill(hits, hits + boxCount, 0);
    auto* chosen = static_cast<LabelRect*>(OCR_MALLOC(sizeof(LabelRect) * (static_cast<size_t>(labelCount) + 1)));
    auto* index = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * (static_cast<size_t>(labelCount) + 1)));
    auto* lists = static_cast<NestedList*>(OCR_CALLOC(std::min(boxCount, kSlice) + 1, sizeof(NestedList)));
    const auto done = [&](int rc) {
        OCR_FREE(chosen);
        OCR_FREE(index);
        OCR_FREE(lists);
        return rc;
    };
    if (!chosen || !index || !lists) return done(10);
    int n = 0;
    for (int i = 1; i <= labelCount; ++i)
        if (take(labels[i])) {
            chosen[n] = AsLabelRect(labels[i].x1, labels[i].y1, labels[i].x2, labels[i].y2);
            // chosen is packed without gaps, so index keeps each entry's label number, by which
            // keep gets the original LblRect.
            index[n++] = i;
        }
    for (int c0 = 0; c0 < n; c0 += kSlice)
        for (int b0 = 0; b0 < boxCount; b0 += kSlice) {
            // With 70000 chosen labels the slices hold 65535 and 4465. Each label slice meets each
            // box slice, so a box's hits add up over all label slices.
            const int cn = std::min(kSlice, n - c0), bn = std::min(kSlice, boxCount - b0);
            if (int rc = nest2d_assign_nested(chosen + c0, static_cast<uint16_t>(cn), boxes + b0,
                                              static_cast<uint16_t>(bn), lists)) {
                // Counts from slices already done would look like a result, so they are cleared.
                // The routine's code 1 is passed on as 10, the memory code used here.
                std::fill(hits, hits + boxCount, 0);
                return done(rc == 1 ? 10 : rc);
            }
            for (int b = 0; b < bn; ++b) {
                const LabelRect& box = boxes[b0 + b];
                for (int k = 0; k < lists[b].count; ++k) {
                    // The indices in a list count from the start of the slice, so c0 has to be
                    // added to reach the label.
                    const LabelRect& l = chosen[c0 + lists[b].indices[k]];
                    // A label that covers the whole box, such as a large frame around it, is not a
                    // shape beside the dots. Equal edges count as covering.
                    const bool holdsBox = l.x1 <= box.x1 && l.x2 >= box.x2 && l.y1 <= box.y1 && l.y2 >= box.y2;
                    if (!holdsBox && keep(labels[index[c0 + lists[b].indices[k]]], b0 + b)) ++hits[b0 + b];
                }
                // lists is used again for the next slice, so the freed pointer and the old count
                // are cleared with it.
                OCR_FREE(lists[b].indices);
                lists[b] = NestedList{};
            }
        }
    return done(0);
}

// The halo and halftone tests: each member box inflated by its margins, the
// labels of the size window counted around it, and a line of at most `most`
// dots flagged when half its dots have a count.
template <class Margins, class Take>
int Around(const LblRect* labels, int labelCount, const DotBox* boxes, int boxCount, const int32_t* ranges,
           int lineCount, int* flags, int most, Margins margins, Take take) {
    auto* inflated = static_cast<LabelRect*>(OCR_MALLOC(sizeof(LabelRect) * (static_cast<size_t>(boxCount) + 1)));
    auto* hits = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * (static_cast<size_t>(boxCount) + 1)));
    const auto done = [&](int rc) {
        OCR_FREE(inflated);
        OCR_FREE(hits);
        return rc;
    };
    if (!inflated || !hits) return done(10);
    // Each box is widened, whether a line uses it or not, so hits has the same index as boxes and
    // the ranges apply to it directly.
    for (int k = 0; k < boxCount; ++k) {
        const DotBox& d = boxes[k];
        int mx, my;
        margins(d, &mx, &my);
        // The near edges stop at 0 because AsLabelRect would wrap a negative value round to a
        // large one.
        inflated[k] = AsLabelRect(std::max(0, d.x1 - mx), std::max(0, d.y1 - my), d.x2 + mx, d.y2 + my);
    }
    if (int rc = CountHits(labels, labelCount, inflated, boxCount, hits, take, [](const LblRect&, int) { return true; }))
        return done(rc);
    for (int i = 0; i < lineCount; ++i) {
        const int a = ranges[2 * i], e = ranges[2 * i + 1], n = e - a + 1;
        int with = 0;
        for (int k = a; k <= e; ++k) with += hits[k] > 0;
        // A dot counts once, however many labels are around it. Of 5 dots, 3 with labels flag the
        // line (0.6) and 2 do not (0.4). A line of more than `most` dots is not flagged, whatever
        // its surroundings.
        flags[i] = n <= most && static_cast<float>(with) / static_cast<float>(n) >= 0.5f ? 1 : 0;
    }
    return done(0);
}

// The longer side in pixels, both edges included: columns 5..8 by rows 2..3 give 4.
int Larger(const LblRect& l) { return std::max(l.x2 - l.x1 + 1, l.y2 - l.y1 + 1); }

}  // namespace

void tensen_shape_v(const DotBox* boxes, const int32_t* ranges, int lineCount, int* flags) {
    Shape<true>(boxes, ranges, lineCount, flags);
}
void tensen_shape_h(const DotBox* boxes, const int32_t* ranges, int lineCount, int* flags) {
    Shape<false>(boxes, ranges, lineCount, flags);
}

int tensen_halo_v(const LblRect* labels, int labelCount, const DotBox* boxes, int boxCount, const int32_t* ranges,
                  int lineCount, int* flags) {
    // The margin is the dot's width, its size across a vertical line, and applies on all four
    // sides: a dot at columns 100..102 and rows 50..53 gets the window 97..105 by 47..56. Labels
    // of at most 3 pixels either way are left out.
    return Around(labels, labelCount, boxes, boxCount, ranges, lineCount, flags, 10,
                  [](const DotBox& d, int* mx, int* my) { *mx = *my = d.x2 - d.x1 + 1; },
                  [](const LblRect& l) { return Larger(l) > 3; });
}

int tensen_halo_h(const LblRect* labels, int labelCount, const DotBox* boxes, int boxCount, const int32_t* ranges,
                  int lineCount, int* flags) {
    // For a horizontal line the size across is the dot's height, so that is the margin here.
    return Around(labels, labelCount, boxes, boxCount, ranges, lineCount, flags, 10,
                  [](const DotBox& d, int* mx, int* my) { *mx = *my = d.y2 - d.y1 + 1; },
                  [](const LblRect& l) { return Larger(l) > 3; });
}

int verify_amiten_v(const LblRect* labels, int labelCount, const DotBox* boxes, int boxCount, const int32_t* ranges,
                    int lineCount, int* flags) {
    const int m = g_dottedWork.amitenMargin;
    // The window reaches less far along the line than across it: an m of 10 gives 10 columns and 3
    // rows on each side. Only labels whose longer side is 3 or 4 pixels count, and lines of up to
    // 30 dots can be flagged, against 10 in the horizontal test.
    return Around(labels, labelCount, boxes, boxCount, ranges, lineCount, flags, 30,
                  [m](const DotBox&, int* mx, int* my) { *mx = m, *my = m / 3; },
                  [](const LblRect& l) { return Larger(l) == 3 || Larger(l) == 4; });
}

int verify_amiten_h(const LblRect* labels, int labelCount, const DotBox* boxes, int boxCount, const int32_t* ranges,
                    int lineCount, int* flags) {
    const int m = g_dottedWork.amitenMargin;
    // Here the margin is the same in both directions, unlike in the vertical test.
    return Around(labels, labelCount, boxes, boxCount, ranges, lineCount, flags, 10,
                  [m](const DotBox&, int* mx, int* my) { *mx = *my = m; },
                  [](const LblRect& l) { return Larger(l) == 3 || Larger(l) == 4; });
}

// Counts for each union box the labels that differ in height from both of the dots it joins. h1
// and h2 must hold the heights of those two dots at the union's own index.
int dotted_count_hits(const LblRect* labels, int labelCount, const DotBox* unions, int unionCount, const int* h1,
                      const int* h2, int32_t* hits) {
    auto* boxes = static_cast<LabelRect*>(OCR_MALLOC(sizeof(LabelRect) * (static_cast<size_t>(unionCount) + 1)));
    if (!boxes) return 10;
    for (int k = 0; k < unionCount; ++k)
        boxes[k] = AsLabelRect(unions[k].x1, unions[k].y1, unions[k].x2, unions[k].y2);
    const auto ratio = [](int a, int b) {
        // Smaller over larger, so a label much lower than the dot counts like one much taller. The
        // 1 keeps zero out of the division.
        return static_cast<float>(std::min(a, b)) / static_cast<float>(std::max(std::max(a, b), 1));
    };
    const int rc = CountHits(
        labels, labelCount, boxes, unionCount, hits, [](const LblRect& l) { return Larger(l) > 3; },
        [&](const LblRect& l, int b) {
            const int t = l.y2 - l.y1 + 1;
            // Between two dots 4 pixels high, a label 5 high gives 0.8 and passes for a dot, while
            // one 6 high gives 0.67 and is counted. Being close in height to just one of the two
            // dots is enough to leave a label out.
            return ratio(h1[b], t) <= 0.75f && ratio(h2[b], t) <= 0.75f;
        });
    OCR_FREE(boxes);
    return rc;
}
