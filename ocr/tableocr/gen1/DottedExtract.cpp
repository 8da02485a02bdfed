/*
 * Turns a page's label table into tested dotted lines. Extract chains the dots vertically, takes
 * them out of the labels, chains the rest horizontally, and then runs a series of tests, each of
 * which flags lines that Dissolve breaks up again into labels. Lines, side flags and ranges are
 * parallel arrays that have to be compacted together, while the box array stays put so that ranges
 * remain valid. The full form also checks stability and adjusts the line ends on the image; the
 * light form leaves those steps out.
 */
#include "ocr/tableocr/gen1/DottedExtract.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/LabelTools.h"
#include "ocr/tableocr/SrcCmn/LineUpkeep.h"
#include "ocr/tableocr/gen1/DottedLineSupport.h"
#include "ocr/tableocr/gen1/DottedStability.h"
#include "ocr/tableocr/gen1/DottedVerify.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int kExtractLabelsLeft = 150000;

template <class Line>
int Dissolve(int limit, const int* flags, Line* lines, int* count, uint8_t* sides, int32_t* ranges,
             const DotBox* boxes, LblRect* labels, int* labelCount) {
    int w = 0;
    for (int i = 0; i < *count; ++i) {
        if (flags[i]) {
            for (int k = ranges[2 * i]; k <= ranges[2 * i + 1]; ++k) {
                // Labels run from 1 to limit: with limit 100 and 99 labels one more dot fits, and
                // the next one fails.
                if (*labelCount + 1 > limit) return 20;
                const int no = ++*labelCount;
                labels[no] = LblRect{no, boxes[k].x1, boxes[k].y1, boxes[k].x2, boxes[k].y2, 0};
            }
            continue;
        }
        lines[w] = lines[i];
        lines[w].number = w;
        sides[w] = sides[i];
        ranges[2 * w] = ranges[2 * i];
        ranges[2 * w + 1] = ranges[2 * i + 1];
        ++w;
    }
    *count = w;
    return 0;
}

int Extract(const uint8_t* image, int width, int height, int r, LblRect* labels, int* labelCount, DotBox* boxes,
            const DottedLineSet& out, bool light) {
    // Taken before chaining shrinks the table. Dots that come back refill places that their
    // removal freed, so this is also the bound for Dissolve.
    const int limit = *labelCount;
    const size_t n = static_cast<size_t>(*labelCount) + 1;
    auto* index = static_cast<int*>(OCR_MALLOC(sizeof(int) * n));
    auto* work = static_cast<int*>(OCR_MALLOC(sizeof(int) * n));
    auto* mark = static_cast<uint8_t*>(OCR_MALLOC(n));
    auto* flags = static_cast<int*>(OCR_CALLOC(n, sizeof(int)));
    const auto done = [&](int rc) {
        OCR_FREE(index);
        OCR_FREE(work);
        OCR_FREE(mark);
        OCR_FREE(flags);
        return rc;
    };
    if (!index || !work || !mark || !flags) return done(10);
    const DotThresholds t = WorkingDotThresholds();
    // Counts the chained dots of the latest pass. The horizontal call takes its old value as first
    // box position before storing its own count in it, so its boxes start right after the vertical
    // ones.
    int used = 0;
    *out.tateCount = chain_tate_dots(t, labels, *labelCount, index, work, mark, out.tate, 0, out.tateSides, &used, boxes,
                                     out.tateRanges);
    *out.tateStart = 0;
    *out.tateMembers = used;
    *labelCount = lbl_remove_labels(labels, *labelCount, index, used);
    *out.yokoStart = used;
    *out.yokoCount = chain_yoko_dots(t, labels, *labelCount, index, work, mark, out.yoko, used, out.yokoSides, &used,
                                     boxes, out.yokoRanges);
    *out.yokoMembers = used;
    *labelCount = lbl_remove_labels(labels, *labelCount, index, used);
    // Sizes as chained; dissolving lines later does not lower them, because the boxes are not
    // moved.
    const int vBoxes = *out.tateMembers, hFirst = *out.yokoStart, hBoxes = *out.yokoMembers;
    // Runs ahead of the flag tests and may change both the lines and the label count, so the
    // counts are read again through their pointers afterwards.
    if (!light && tensen_tate_stability(limit, boxes, vBoxes, labels, labelCount, out.tate, out.tateCount,
                                        out.tateSides, out.tateRanges))
        return done(10);
    // The tests, each followed by the dissolving of what it flagged.
    const auto dissolveV = [&] {
        return Dissolve(limit, flags, out.tate, out.tateCount, out.tateSides, out.tateRanges, boxes, labels,
                        labelCount);
    };
    const auto dissolveH = [&] {
        return Dissolve(limit, flags, out.yoko, out.yokoCount, out.yokoSides, out.yokoRanges, boxes, labels,
                        labelCount);
    };
    // Flags go by line position, and dissolving shifts the positions, so a flag left standing
    // would hit a different line in the next round.
    const auto clear = [&] { std::fill(flags, flags + n, 0); };
    tensen_shape_v(boxes, out.tateRanges, *out.tateCount, flags);
    if (dissolveV()) return done(10);
    clear();
    // Gets the labels after the shape test's dissolving, so dots of lines just rejected count as
    // ordinary labels here. Swapping the tests could change the outcome.
    tensen_halo_v(labels, *labelCount, boxes, vBoxes, out.tateRanges, *out.tateCount, flags);
    if (dissolveV()) return done(10);
    clear();
    if (!light) {
        verify_amiten_v(labels, *labelCount, boxes, vBoxes, out.tateRanges, *out.tateCount, flags);
        if (dissolveV()) return done(10);
        clear();
    }
    // The horizontal ranges index the whole box array; the tests see them in it.
    tensen_shape_h(boxes, out.yokoRanges, *out.yokoCount, flags);
    if (dissolveH()) return done(10);
    clear();
    // The box count covers both directions: with 40 vertical and 25 horizontal dots the horizontal
    // ranges lie in 40 to 64, so 65 is passed.
    tensen_halo_h(labels, *labelCount, boxes, hFirst + hBoxes, out.yokoRanges, *out.yokoCount, flags);
    if (dissolveH()) return done(10);
    clear();
    if (!light) {
        verify_amiten_h(labels, *labelCount, boxes, hFirst + hBoxes, out.yokoRanges, *out.yokoCount, flags);
        if (dissolveH()) return done(10);
        clear();
    }
    const int overlapR = light ? 0 : r;
    drop_overlapping_vlines(out.tateCount, out.tate, out.tateSides, out.tateRanges, overlapR);
    drop_overlapping_hlines(out.yokoCount, out.yoko, out.yokoSides, out.yokoRanges, overlapR);
    if (!light) {
        // Comes last so that only lines that survived are measured, and needs the image with its
        // dots still in place; the caller may erase them only after this returns.
        dotted_extend_tate_ends(image, width, height, boxes, out.tate, *out.tateCount, out.tateRanges);
        dotted_refine_yoko_ends(image, width, height, boxes, out.yoko, *out.yokoCount, out.yokoRanges);
    }
    return done(*labelCount > kExtractLabelsLeft ? 20 : 0);
}

}  // namespace

int dissolve_tate_lines(int limit, const int* flags, TateLine* lines, int* count, uint8_t* sides, int32_t* ranges,
                        const DotBox* boxes, LblRect* labels, int* labelCount) {
    return Dissolve(limit, flags, lines, count, sides, ranges, boxes, labels, labelCount);
}

int dissolve_yoko_lines(int limit, const int* flags, YokoLine* lines, int* count, uint8_t* sides, int32_t* ranges,
                        const DotBox* boxes, LblRect* labels, int* labelCount) {
    return Dissolve(limit, flags, lines, count, sides, ranges, boxes, labels, labelCount);
}

// Moves each end of a line outward to ink near its end dot. Each row is searched from the reach
// outwards for its nearest black pixel, and the farthest of these hits over the rows becomes the
// new reach. Without a hit the end stays as it is.
void dotted_refine_yoko_ends(const uint8_t* image, int width, int height, const DotBox* boxes, YokoLine* lines,
                             int count, const int32_t* ranges) {
    const size_t stride = static_cast<size_t>((width + 7) / 8);
    const auto black = [&](int x, int y) { return tbl_bit(image + stride * y, x); };
    for (int i = 0; i < count; ++i) {
        YokoLine& l = lines[i];
        for (const bool left : {true, false}) {
            // The first member is taken as the left end and the last as the right end, so the
            // ranges must be in left-to-right order.
            const DotBox& d = boxes[left ? ranges[2 * i] : ranges[2 * i + 1]];
            const int h = (d.y2 - d.y1 + 1) / 2, w = d.x2 - d.x1 + 1;
            // The band is the dot widened by half its height on both sides, cut to the page: a dot
            // in rows 50 to 55 gives h = 3 and rows 47 to 58.
            const int y0 = std::max(d.y1 - h, 0), y1 = std::min(d.y2 + h, height - 1);
            int best = left ? INT_MAX : INT_MIN;
            for (int y = y0; y <= y1; ++y) {
                if (left) {
                    // Two dot widths at most: with a 6-pixel dot and leftReach 100, columns 99
                    // down to 88 are read. Hits at 95 and 92 in two rows make the reach 92. A
                    // reach of 0 leaves nothing to read.
                    const int s = std::max(l.leftReach - 2 * w, 0);
                    for (int x = l.leftReach - 1; x >= s; --x)
                        if (black(x, y)) {
                            best = std::min(best, x);
                            break;
                        }
                } else {
                    const int e = std::min(l.rightReach + 2 * w, width - 1);
                    for (int x = l.rightReach + 1; x <= e; ++x)
                        if (black(x, y)) {
                            best = std::max(best, x);
                            break;
                        }
                }
            }
            if (left && best != INT_MAX) l.leftReach = best;
            if (!left && best != INT_MIN) l.rightReach = best;
        }
    }
}

int extract_dotted_line(const uint8_t* image, int width, int height, int r, LblRect* labels, int* labelCount,
                        DotBox* boxes, const DottedLineSet& out) {
    return Extract(image, width, height, r, labels, labelCount, boxes, out, false);
}

// Works from the label boxes alone and drops overlapping lines with a distance argument of 0 in
// place of r.
int extract_dotted_line_light(const uint8_t* image, int width, int height, int r, LblRect* labels, int* labelCount,
                              DotBox* boxes, const DottedLineSet& out) {
    return Extract(image, width, height, r, labels, labelCount, boxes, out, true);
}
