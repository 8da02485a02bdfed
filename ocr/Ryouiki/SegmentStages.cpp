/*
 * Takes region segmentation from raw components to clipped component records and, unless
 * new_textblock is set, on to text lines. docseg_stages_region drops unusable components, merges
 * nested boxes, adds the given boxes to S as figure segments and fills C with records kept off
 * them, then passes the lists to tree_lines_extract_v_dir. The lists belong to the caller, and the
 * error paths here do not empty them. docseg_filter_components is a separate size filter that the
 * stage function does not call.
 */
#include "ocr/Ryouiki/SegmentStages.h"

#include "ocr/Lineexe/Nest2d.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/Ryouiki/TreeLines.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint16_t kFigureKind = 0x20;
constexpr int kManyComponents = 5000;

int SegmentStagesWidth(const SegComponent& c) { return c.x1 - c.x0 + 1; }
int SegmentStagesHeight(const SegComponent& c) { return c.y1 - c.y0 + 1; }

}  // namespace

// Inclusive corners again: at least 4 pixels in one direction, the same test that
// groups_from_boxes applies later to the merged boxes.
int docseg_component_passes(const SegComponent& c) { return c.x1 - c.x0 > 2 || c.y1 - c.y0 > 2 ? 1 : 0; }

// Keeps components whose longer side exceeds m, normally 3. Above 5000 components m may rise to
// thin out the smallest. A result of 0 with a null array means that none was kept; otherwise the
// caller has to free the array.
int docseg_filter_components(const SegComponent* in, int count, SegComponent** out, int* out_count) {
    *out = nullptr;
    *out_count = 0;
    int m = 3;
    if (count > kManyComponents) {
        int histogram[10] = {};
        for (int i = 0; i < count; ++i) {
            const int side = std::max(SegmentStagesWidth(in[i]), SegmentStagesHeight(in[i]));
            if (side >= 1 && side <= 9) ++histogram[side];
        }
        int first = 10, accumulated = 0;
        for (int s = 1; s <= 9; ++s) {
            accumulated += histogram[s];
            // Stops at the first side length whose removal leaves fewer than 5000. With 6000
            // components, of which 800 have sides up to 3 and 300 have side 4, the sum reaches
            // 1100 at 4, which exceeds 1000, so m is 4 and 4900 remain.
            if (accumulated > count - kManyComponents) {
                first = s;
                break;
            }
        }
        // A value below 3 leaves m at 3. If the sum never exceeds the surplus, first is still 10
        // and m becomes 10, in which case more than 5000 may remain.
        if (first >= 3) m = first;
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) kept += (SegmentStagesWidth(in[i]) > m || SegmentStagesHeight(in[i]) > m) ? 1 : 0;
    if (kept == 0) return 0;
    auto* k = static_cast<SegComponent*>(OCR_CALLOC(kept, sizeof(SegComponent)));
    if (!k) return 1;
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (SegmentStagesWidth(in[i]) > m || SegmentStagesHeight(in[i]) > m) k[n++] = in[i];
    *out = k;
    *out_count = n;
    return 0;
}

int docseg_component_excluded(const SegComponent& c, int resolution, const RegionBox* given, int given_count) {
    const int w = SegmentStagesWidth(c), h = SegmentStagesHeight(c);
    const int shorter = std::min(w, h), longer = std::max(w, h);
    // Hairlines go first, whatever the given boxes are: a 1 pixel line is excluded from length
    // 251, a 2 pixel line from 501.
    if (shorter >= 1 && shorter <= 2 && longer > 250 * shorter) return 1;
    // Only large components are compared with the given boxes. At resolution 300 the longer side
    // must exceed 375 pixels, and each of the four edges may then differ by at most 3.
    if (longer <= static_cast<int>(resolution * 1.25)) return 0;
    const int tolerance = resolution / 100;
    for (int i = 0; i < given_count; ++i) {
        const RegionBox& g = given[i];
        if (std::abs(g.x1 - c.x0) <= tolerance && std::abs(g.y1 - c.y0) <= tolerance &&
            std::abs(g.x2 - c.x1) <= tolerance && std::abs(g.y2 - c.y1) <= tolerance)
            return 1;
    }
    return 0;
}

int docseg_stages_region(const SegComponent* components, int count, int width, int height, int resolution, int mode,
                         const RegionBox* given, int given_count, int origin_x, int origin_y, int new_textblock,
                         PtrList* C, PtrList* W, PtrList* L, PtrList* B, PtrList* S) {
    // The given boxes in region coordinates (parts before the origin cut off).
    RegionBox* shifted = static_cast<RegionBox*>(OCR_CALLOC(std::max(given_count, 1), sizeof(RegionBox)));
    LabelRect* rects = static_cast<LabelRect*>(OCR_CALLOC(std::max(count, 1), sizeof(LabelRect)));
    LabelRect* merged = static_cast<LabelRect*>(OCR_CALLOC(std::max(count, 1), sizeof(LabelRect)));
    SegComponent* boxes = nullptr;
    // Frees the buffers through references, so it also sees the merged pointer that the nesting
    // merge may change through its address.
    const auto done = [&](int rc) {
        OCR_FREE(boxes);
        OCR_FREE(merged);
        OCR_FREE(rects);
        OCR_FREE(shifted);
        return rc;
    };
    if (!shifted || !rects || !merged) return done(1);
    // Clamping keeps the unsigned result from wrapping: with origin 100, a coordinate of 350
    // becomes 250 and one of 80 becomes 0.
    const auto shift = [](int v, int origin) { return static_cast<uint16_t>(std::max(v - origin, 0)); };
    for (int i = 0; i < given_count; ++i)
        shifted[i] = {shift(given[i].x1, origin_x), shift(given[i].y1, origin_y), shift(given[i].x2, origin_x),
                      shift(given[i].y2, origin_y)};
    // 1. The usable components.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const SegComponent& c = components[i];
        if (!docseg_component_passes(c) || docseg_component_excluded(c, resolution, shifted, given_count)) continue;
        rects[n] = LabelRect{};
        rects[n].id = static_cast<uint16_t>(n + 1);
        rects[n].x1 = c.x0, rects[n].y1 = c.y0, rects[n].x2 = c.x1, rects[n].y2 = c.y1;
        ++n;
    }
    // Returns before anything is pushed, so the lists are untouched when no component is usable.
    if (n == 0) return done(8);
    // 2. The dominant height (its failure is the stage's), then the nesting merge.
    {
        uint16_t* histogram = nullptr;
        uint16_t largest = 0, peak = 0, lower = 0, upper = 0;
        if (size_histogram_rects(rects, n, &histogram, &largest, &peak, kHistogramHeights)) return done(1);
        int error = 0;
        // The size is not used here; the call matters only for its error flag.
        histogram_dominant_size(histogram, largest, peak, &lower, &upper, &error);
        OCR_FREE(histogram);
        if (error) return done(1);
    }
    uint16_t merged_count = 0;
    if (nest2d_merge_nested(rects, static_cast<uint16_t>(n), &merged, &merged_count)) return done(1);
    // 3. The given boxes as figure segments.
    for (int i = 0; i < given_count; ++i) {
        // These have to be in S before step 4, because groups_from_boxes clips the new records
        // against that list.
        LineGroup* s = group_create_box(kFigureKind, kGroupTaken, 0, shifted[i].x1, shifted[i].y1, shifted[i].x2,
                                        shifted[i].y2);
        if (!s || ptrlist_push(S, s)) {
            group_free(s);
            return done(1);
        }
    }
    // 4. Component records of the merged boxes, kept off the segments.
    boxes = static_cast<SegComponent*>(OCR_CALLOC(std::max<int>(merged_count, 1), sizeof(SegComponent)));
    if (!boxes) return done(1);
    // Labels count from 1, since label 0 marks a component that is switched off.
    for (int i = 0; i < merged_count; ++i)
        boxes[i] = {static_cast<uint16_t>(i + 1), merged[i].x1, merged[i].y1, merged[i].x2, merged[i].y2, {0, 0}};
    if (groups_from_boxes(boxes, merged_count, width, height, S, C)) return done(1);
    // 5. Lines and blocks.
    if (new_textblock) return done(0);  // the caller's tree text-block extraction takes over
    // The extraction finishes before the helper frees the working buffers, and its code becomes
    // the result.
    return done(tree_lines_extract_v_dir(C, W, L, B, S, static_cast<int16_t>(resolution), mode));
}
