// The discrimination steps of the layout flavour of region segmentation and
// of the block filter: the layout form of the area discrimination, and the
// choice of the long text regions that are in truth figures.
#include "ocr/Ryouiki/Discriminate.h"
#include "ocr/Ryouiki/Photograph.h"
#include "ocr/Ryouiki/SegmentDrivers.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>

namespace layout_discrimination_detail {

// The boxes of entries as label records (a new tracked array).
template <class Entry>
LabelRect* AsLabelRects(const Entry* entries, int n, int (*x0)(const Entry&), int (*y0)(const Entry&),
                        int (*x1)(const Entry&), int (*y1)(const Entry&)) {
    auto* r = static_cast<LabelRect*>(OCR_CALLOC(std::max(n, 1), sizeof(LabelRect)));
    if (!r) return nullptr;
    for (int i = 0; i < n; ++i) {
        r[i].id = static_cast<uint16_t>(i + 1);
        r[i].x1 = static_cast<uint16_t>(x0(entries[i]));
        r[i].y1 = static_cast<uint16_t>(y0(entries[i]));
        r[i].x2 = static_cast<uint16_t>(x1(entries[i]));
        r[i].y2 = static_cast<uint16_t>(y1(entries[i]));
    }
    return r;
}

}  // namespace layout_discrimination_detail

int ryoiki_discriminate_layout(LabelRect* rects, uint16_t rect_count, LabelRect* blocks, uint16_t block_count,
                               const uint8_t* image, int row_bytes, SeparatorSet* separators, AreaSet* set,
                               int height, int resolution, int* estimate, int control1, int dominant) {
    // The first control word chooses the frame test: set, every candidate
    // area goes through the table extraction (strict corner match); clear,
    // none does. A failing table extraction ends the discrimination with
    // its code, as in the other discrimination passes.
    return ryoiki_discriminate_ex(rects, rect_count, blocks, block_count, image, row_bytes, separators, set, height,
                                  resolution, estimate, control1 != 0 ? 1 : 0, dominant);
}

int pad_select_abnormal_regions(const SegComponent* small, int small_count, const SegComponent* chars, int char_count,
                                const RegionRecord* candidates, int candidate_count, int /*resolution*/, int size,
                                int* selected, int* selected_count) {
    using namespace layout_discrimination_detail;
    *selected_count = 0;
    if (small_count > 0xFFFF || char_count > 0xFFFF || candidate_count > 0xFFFF) return 8;
    if (candidate_count <= 0 || small_count <= 0) return 0;
    LabelRect* first = AsLabelRects<SegComponent>(
        small, small_count, [](const SegComponent& c) { return static_cast<int>(c.x0); },
        [](const SegComponent& c) { return static_cast<int>(c.y0); },
        [](const SegComponent& c) { return static_cast<int>(c.x1); },
        [](const SegComponent& c) { return static_cast<int>(c.y1); });
    LabelRect* second = AsLabelRects<SegComponent>(
        chars, char_count, [](const SegComponent& c) { return static_cast<int>(c.x0); },
        [](const SegComponent& c) { return static_cast<int>(c.y0); },
        [](const SegComponent& c) { return static_cast<int>(c.x1); },
        [](const SegComponent& c) { return static_cast<int>(c.y1); });
    LabelRect* windows = AsLabelRects<RegionRecord>(
        candidates, candidate_count, [](const RegionRecord& r) { return static_cast<int>(r.x1); },
        [](const RegionRecord& r) { return static_cast<int>(r.y1); },
        [](const RegionRecord& r) { return static_cast<int>(r.x2); },
        [](const RegionRecord& r) { return static_cast<int>(r.y2); });
    auto* picked = static_cast<uint16_t*>(OCR_CALLOC(candidate_count, sizeof(uint16_t)));
    int rc = 1;
    uint16_t n = 0;
    if (first && second && windows && picked)
        rc = pad_dense_windows(first, static_cast<uint16_t>(small_count), second, static_cast<uint16_t>(char_count),
                               windows, static_cast<uint16_t>(candidate_count), size, picked, &n);
    if (rc == 0) {
        for (int k = 0; k < n; ++k) selected[k] = picked[k];
        *selected_count = n;
    }
    OCR_FREE(picked);
    OCR_FREE(windows);
    OCR_FREE(second);
    OCR_FREE(first);
    return rc;
}
