/*
 * Provides shared steps for the layout analysis: detached copies of records, the dominant
 * component size, the grouping of components by label box, and the search and thinning of white
 * gaps. The grouping fills its lists with detached copies, so they can be freed without touching
 * the source components. The gap search writes plain boxes that the thinning then reduces in
 * place. Standard containers are used inside, and running out of memory there is turned into
 * return code 1.
 */
#include "ocr/Ryouiki/LayoutServices.h"

#include "ocr/Ryouiki/LayoutSupport.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/base/PageImage.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace layout_services_detail {

struct ScaledBox {
    int x1, y1, x2, y2;
};

// Edges are cut to whole numbers: 101 at scale 2.5 becomes 252. The fields are int because a
// scaled edge may no longer fit 16 bits.
ScaledBox Scaled(const LabelRect& l, double s) {
    return {static_cast<int>(l.x1 * s), static_cast<int>(l.y1 * s), static_cast<int>(l.x2 * s),
            static_cast<int>(l.y2 * s)};
}

bool InsideBox(const LineGroup* g, const ScaledBox& b) {
    return g->x1 >= b.x1 && g->y1 >= b.y1 && g->x2 <= b.x2 && g->y2 <= b.y2;
}

}  // namespace layout_services_detail

LineGroup* layout_copy_record(const LineGroup* source) {
    LineGroup* g = group_create(source->kind, source->state, source->dir);
    if (!g) return nullptr;
    // The assignment below overwrites the whole record, so the fresh id is set aside and put back
    // to keep the copy distinct from its source.
    const uint32_t id = g->id;
    *g = *source;
    g->id = id;
    // The assignment also copied the source's list pointers. They are emptied, or both records
    // would refer to the same lists; the parent and the links are dropped because the neighbours
    // know nothing of the copy.
    g->members = PtrList{};
    g->touching = PtrList{};
    g->owners = PtrList{};
    g->parent = nullptr;
    g->link = g->link2 = g->back = nullptr;
    return g;
}

int divide_base_size(const PtrList* components, int* size) {
    *size = 55;
    // No components is not an error; the size stays at 55. It also stays there when the allocation
    // or the histogram fails.
    if (!components || components->count == 0) return 0;
    const int n = components->count;
    auto* rects = static_cast<LabelRect*>(OCR_CALLOC(n, sizeof(LabelRect)));
    if (!rects) return 1;
    for (int i = 0; i < n; ++i) {
        const LineGroup* g = group_at(*components, i);
        rects[i].id = static_cast<uint16_t>(i + 1);
        rects[i].x1 = g->x1, rects[i].y1 = g->y1, rects[i].x2 = g->x2, rects[i].y2 = g->y2;
    }
    uint16_t* histogram = nullptr;
    uint16_t largest = 0, peak = 0, lower = 0, upper = 0;
    int rc = size_histogram_rects_min8(rects, n, &histogram, &largest, &peak, 1);
    OCR_FREE(rects);
    if (rc) return rc;
    int error = 0;
    *size = histogram_dominant_size(histogram, largest, peak, &lower, &upper, &error);
    OCR_FREE(histogram);
    return error ? 1 : 0;
}

// The count must be the number of lists allocated, including those left empty.
void divide_base_groups_free(PtrList* groups, int count) {
    if (!groups) return;
    for (int i = 0; i < count; ++i) free_line_groups(&groups[i]);
    OCR_FREE(groups);
}

// First merges labels that are pieces of one area, then copies to each remaining label the
// components inside its scaled box. The merging changes the caller's labels and is not undone on
// failure.
int divide_base_groups(const PtrList* components, const ContainList* contain, LabelRect* labels, int label_count,
                       double scale, int* count, PtrList** groups) {
    using namespace layout_services_detail;
    *count = 0;
    *groups = nullptr;
    std::vector<char> merged;
    try {
        merged.assign(std::max(label_count, 0), 0);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    for (int i = 0; i < label_count; ++i) {
        if (merged[i]) continue;
        for (int j = i + 1; j < label_count; ++j) {
            if (merged[j]) continue;
            LabelRect& a = labels[i];
            const LabelRect& b = labels[j];
            // Boxes that overlap and agree on both side edges, or on top and bottom, within 4
            // pixels are joined. For example x 100 to 500, y 50 to 200 and x 102 to 497, y 180 to
            // 400 become x 100 to 500, y 50 to 400.
            const bool overlap = a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
            const bool vertical_edges = std::abs(a.x1 - b.x1) <= 4 && std::abs(a.x2 - b.x2) <= 4;
            const bool horizontal_edges = std::abs(a.y1 - b.y1) <= 4 && std::abs(a.y2 - b.y2) <= 4;
            if (!overlap || !(vertical_edges || horizontal_edges)) continue;
            // The grown box is compared with the labels after j; labels before j that were already
            // turned down are not tried again.
            a.x1 = std::min(a.x1, b.x1), a.y1 = std::min(a.y1, b.y1);
            a.x2 = std::max(a.x2, b.x2), a.y2 = std::max(a.y2, b.y2);
            merged[j] = 1;
        }
    }
    auto* lists = static_cast<PtrList*>(OCR_CALLOC(std::max(label_count, 1), sizeof(PtrList)));
    if (!lists) return 1;
    for (int k = 0; k < label_count; ++k) {
        // A label merged into another keeps an empty list, so list k still belongs to label k and
        // count equals label_count.
        if (merged[k] || !components) continue;
        const ScaledBox box = Scaled(labels[k], scale);
        for (int i = 0; i < components->count; ++i) {
            const LineGroup* c = group_at(*components, i);
            if (!InsideBox(c, box)) continue;
            bool excluded = false;
            for (int m = 0; contain && m < contain[k].count && !excluded; ++m) {
                const int inner = contain[k].members[m];
                // A component that also lies in a contained label is left to that label's own
                // list. Member indices outside the table are ignored.
                if (inner >= 0 && inner < label_count) excluded = InsideBox(c, Scaled(labels[inner], scale));
            }
            if (excluded) continue;
            LineGroup* copy = layout_copy_record(c);
            if (!copy || ptrlist_push(&lists[k], copy)) {
                group_free(copy);
                divide_base_groups_free(lists, label_count);
                return 1;
            }
        }
    }
    *count = label_count;
    *groups = lists;
    return 0;
}

int extract_cc0_whitespace(const OcrBox& box, const OcrBox* obstacles, int count, int min_short, int min_long,
                           OcrBox* out, int capacity, int* out_count) {
    *out_count = 0;
    if (count <= 0) return 0;
    // The working tables are standard containers: running out of memory
    // there is the same failure as in the tracked blocks.
    try {
        std::vector<LayoutRect> obs(count);
        for (int i = 0; i < count; ++i) obs[i] = {0, obstacles[i].x1, obstacles[i].y1, obstacles[i].x2, obstacles[i].y2, 0, 0};
        const LayoutRect area{0, box.x1, box.y1, box.x2, box.y2, 0, 0};
        std::vector<WhiteRect> white(std::max(capacity, 1));
        int n = 0;
        const int rc = whitespace_rectangles(area, area, obs.data(), count, nullptr, 0, min_short, min_long, white.data(),
                                             capacity, &n);
        // Code 9 is taken as an empty result: success with a count of 0. Other nonzero codes all
        // become 1.
        if (rc == 9) return 0;
        if (rc) return 1;
        // Corners come packed with x in the low and y in the high half: 0x00640032 is x 50, y 100.
        // The out array must have room for capacity boxes.
        for (int i = 0; i < n; ++i)
            out[i] = {static_cast<uint16_t>(white[i].top_left & 0xFFFF), static_cast<uint16_t>(white[i].top_left >> 16),
                      static_cast<uint16_t>(white[i].bottom_right & 0xFFFF),
                      static_cast<uint16_t>(white[i].bottom_right >> 16)};
        *out_count = n;
        return 0;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

void extract_cc0_thin_separators(OcrBox* table, int* count, int flag) {
    int k = 0;
    for (int i = 0; i < *count; ++i) {
        OcrBox r = table[i];
        const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
        // A square passes under either flag. Kept boxes are written back at k, which never runs
        // ahead of i, so no unread entry is overwritten.
        const bool keep = flag == 0 ? h >= w : w >= h;
        if (!keep) continue;
        if (flag == 0) {
            // The box shrinks to three columns around its centre: 100 to 179 gives 138 to 140. A
            // centre at 0 gives two columns, since the left edge is held at 0.
            const int c = (r.x1 + r.x2) / 2;
            r.x1 = static_cast<uint16_t>(std::max(c - 1, 0));
            r.x2 = static_cast<uint16_t>(c + 1);
            // 25 rows go at each end, and the test for more than 50 leaves at least one: a height
            // of 51 becomes 1.
            if (h > 50) r.y1 = static_cast<uint16_t>(r.y1 + 25), r.y2 = static_cast<uint16_t>(r.y2 - 25);
        } else {
            const int c = (r.y1 + r.y2) / 2;
            r.y1 = static_cast<uint16_t>(std::max(c - 1, 0));
            r.y2 = static_cast<uint16_t>(c + 1);
            if (w > 50) r.x1 = static_cast<uint16_t>(r.x1 + 25), r.x2 = static_cast<uint16_t>(r.x2 - 25);
        }
        table[k++] = r;
    }
    *count = k;
}

int bitimage_scale_nearest(const uint8_t* src, int src_width, int src_height, int src_bits, double scale,
                           uint8_t* dst, int dst_width, int dst_height, int dst_bits) {
    // The scaler's column tables are standard containers.
    try {
        // The scaler's own code is passed on unchanged, so a result of 1 may come from it or from
        // the handler below.
        return scale_bitimage(src, src_width, src_height, src_bits, scale, dst, dst_width, dst_height, dst_bits);
    } catch (const std::bad_alloc&) {
        return 1;
    }
}
