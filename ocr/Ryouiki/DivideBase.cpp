/*
 * Shares character nodes out over layout areas and measures how tall they typically are.
 * divide_base_set first folds aligned overlapping areas together in place, then goes through the
 * nodes once per remaining area and copies those that fit into the list at that area's index. The
 * lists own their copies and are released through divide_base_free, which the error paths also use
 * by way of fail. divide_base_dominant_height stands apart and only reads the nodes.
 */
#include "ocr/Ryouiki/DivideBase.h"

#include <algorithm>
#include <cstdlib>

#include "ocr/Ryouiki/SegNode.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"

namespace {

bool overlap(const BaseArea& a, const BaseArea& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Only the area is scaled; the node stays in its own pixels. With f 2 an area spanning 10 to 20
// takes nodes from 20 to 40, edges included.
bool inside(const SegNode& n, const BaseArea& a, double f) {
    return n.x1 >= f * a.x1 && n.x2 <= f * a.x2 && n.y1 >= f * a.y1 && n.y2 <= f * a.y2;
}

uint32_t fail(uint32_t code, PtrList* lists, int count) {
    divide_base_free(lists, count);
    return merge_error_code(&code, 0x20000);
}

}  // namespace

void divide_base_free(PtrList* lists, int count) {
    for (int i = 0; lists && i < count; ++i) segnode_free_list(&lists[i]);
    OCR_FREE(lists);
}

int divide_base_set(const PtrList* nodes, const BaseExclusion* exclusions, BaseArea* areas, int area_count,
                    double factor, int* count, PtrList** lists) {
    *count = 0;
    *lists = nullptr;
    if (area_count <= 0) return 0;
    // 1. Aligned overlapping areas become one.
    for (int i = 0; i < area_count; ++i) {
        if (areas[i].mark == -1) continue;
        for (int j = i + 1; j < area_count; ++j) {
            BaseArea& a = areas[i];
            const BaseArea& b = areas[j];
            if (b.mark == -1 || !overlap(a, b)) continue;
            // Differences up to 4 count as aligned: left edges at 100 and 104 pass, 100 and 105 do
            // not. The right edges must pass as well.
            const bool columns = std::abs(a.x1 - b.x1) < 5 && std::abs(a.x2 - b.x2) < 5;
            const bool rows = std::abs(a.y1 - b.y1) < 5 && std::abs(a.y2 - b.y2) < 5;
            if (!columns && !rows) continue;
            a.x1 = std::min(a.x1, b.x1);
            a.y1 = std::min(a.y1, b.y1);
            a.x2 = std::max(a.x2, b.x2);
            a.y2 = std::max(a.y2, b.y2);
            // The slot stays in place, because exclusion indices and output lists both use the
            // area's original index.
            areas[j].mark = -1;
        }
    }
    // 2. Copies of the nodes of each area.
    const double f = factor == 0 ? 1.0 : factor;
    auto* out = static_cast<PtrList*>(OCR_CALLOC(area_count, sizeof(PtrList)));
    if (!out) return static_cast<int>(fail(1, nullptr, 0));
    for (int i = 0; i < area_count; ++i) {
        if (areas[i].mark == -1 || !nodes) continue;
        // Areas are handled independently, so a node lying in two of them is copied into both
        // unless an exclusion prevents it.
        for (int k = 0; k < nodes->count; ++k) {
            const SegNode& n = *segnode_at(*nodes, k);
            if (!inside(n, areas[i], f)) continue;
            bool excluded = false;
            for (int e = 0; exclusions && e < exclusions[i].count && !excluded; ++e) {
                const int x = exclusions[i].indices[e];
                excluded = x >= 0 && x < area_count && inside(n, areas[x], f);
            }
            if (excluded) continue;
            // A new node rather than a byte copy, so that no list storage is shared.
            SegNode* c = segnode_new(2, 1, n.direction);
            if (!c) return static_cast<int>(fail(1, out, area_count));
            segnode_copy_boxes(&n, c);
            c->gap = n.gap;
            c->pitch[0] = n.pitch[0];
            c->pitch[1] = n.pitch[1];
            c->size = n.size;
            c->mark = n.mark;
            // A failed push leaves the copy outside the lists, so it is freed here before fail
            // releases the rest.
            if (ptrlist_push(&out[i], c)) {
                segnode_free(c);
                return static_cast<int>(fail(1, out, area_count));
            }
        }
    }
    *count = area_count;
    *lists = out;
    return 0;
}

int divide_base_dominant_height(const PtrList* nodes, int* height) {
    *height = 0;
    if (!nodes || nodes->count == 0) return 55;
    auto* rects = static_cast<LabelRect*>(OCR_CALLOC(nodes->count, sizeof(LabelRect)));
    if (!rects) return 1;
    for (int i = 0; i < nodes->count; ++i) {
        const SegNode& n = *segnode_at(*nodes, i);
        rects[i] = {static_cast<uint16_t>(i + 1), n.x1, n.y1, n.x2, n.y2, 0, 0};
    }
    uint16_t* hist = nullptr;
    uint16_t largest = 0, peak = 0;
    const int rc = size_histogram_rects_min8(rects, nodes->count, &hist, &largest, &peak, kHistogramHeights);
    // The rectangles are not needed once counted; freeing them before the code is tested covers
    // both outcomes.
    OCR_FREE(rects);
    if (rc) return rc;
    uint16_t lo = 0, hi = 0;
    int error = 0;
    *height = histogram_dominant_size(hist, largest, peak, &lo, &hi, &error);
    OCR_FREE(hist);
    return error ? 1 : 0;
}
