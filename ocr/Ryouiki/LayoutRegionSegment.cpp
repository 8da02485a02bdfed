/*
 * Cuts a window out of a 1-bit page image and turns it into component records and region groups.
 * The work is done on a copy made of whole bytes, so window coordinates count from the byte that
 * holds x0. Components come from the caller's records, from a labelling for run-dense windows or
 * from the plain window labelling; the segmentation driver then builds the lists and the block
 * filter runs on its table. One cleanup lambda releases the working memory, while the two result
 * lists are handled apart from it.
 */
#include "ocr/Ryouiki/LayoutRegionSegment.h"

#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/PhotoAreas.h"
#include "ocr/Ryouiki/SegmentDrivers.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>
#include <cstring>

namespace layout_region_segment_detail {

// A stage's code with the category; a code that already carries one (the
// segmentation stages fold their own) keeps it.
uint32_t Fold(int rc, uint32_t category) {
    uint32_t status = static_cast<uint32_t>(rc);
    // A negative code is returned here too, since the cast makes it larger than 0xFFFF.
    if (status > 0xFFFF) return status;
    return merge_error_code(&status, category);
}

// The labeller's records as component records.
SegComponent* FromLabels(const LabelRect* labels, int count) {
    auto* c = static_cast<SegComponent*>(OCR_CALLOC(std::max(count, 1), sizeof(SegComponent)));
    if (!c) return nullptr;
    for (int i = 0; i < count; ++i)
        c[i] = {labels[i].id, labels[i].x1, labels[i].y1, labels[i].x2, labels[i].y2, {0, 0}};
    return c;
}

}  // namespace layout_region_segment_detail

uint32_t ocr_segment_region_for_layout(const LayoutSegmentRequest& r) {
    using namespace layout_region_segment_detail;
    *r.components = nullptr;
    GlobalData* g = global_data_get();
    if (!g) return kOcrStatusNoMemory;
    free_result_buffers(&g->pending_results, &g->pending_counts);
    if (!r.image || r.x1 < r.x0 || r.y1 < r.y0 || r.row_bytes <= 0 || r.y1 >= r.height ||
        r.x1 / 8 >= r.row_bytes)
        return 0x20008;
    if (r.mode != 4) return 0x6000E;
    // A copy of the window with the rectangles cleared: photo areas may be
    // painted into it, the caller's image stays as it is.
    const int row = r.x1 / 8 - r.x0 / 8 + 1, width = row * 8, rows = r.y1 - r.y0 + 1;
    auto* copy = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(row) * rows));
    SegComponent* comps = nullptr;
    int count = 0;
    LabelRect* labels = nullptr;
    int32_t* starts = nullptr;
    RegionTable table{};
    // Captures by reference, so it frees whatever the pointers hold at the moment of the exit;
    // they all start as null.
    const auto done = [&](uint32_t status) {
        OCR_FREE(table.records);
        OCR_FREE(starts);
        OCR_FREE(labels);
        OCR_FREE(comps);
        OCR_FREE(copy);
        return status;
    };
    if (!copy) return done(kOcrStatusNoMemory);
    for (int y = 0; y < rows; ++y)
        std::memcpy(copy + static_cast<size_t>(y) * row, r.image + static_cast<size_t>(r.y0 + y) * r.row_bytes + r.x0 / 8,
                    row);
    if (r.clear_count > 0 && r.clear) {
        // Both corners are packed with x in the low and y in the high 16 bits, so start is row 0
        // at the window's first column.
        const uint32_t start = (r.x0 & 7u), end = static_cast<uint32_t>(width - 1) | static_cast<uint32_t>(rows - 1) << 16;
        erase_rects_in_bitimage(start, end, r.clear, r.clear_count, copy, row);
    }
    if (r.given && r.given_count > 0) {
        comps = static_cast<SegComponent*>(OCR_CALLOC(r.given_count, sizeof(SegComponent)));
        if (!comps) return done(kOcrStatusNoMemory);
        for (int i = 0; i < r.given_count; ++i)
            if (r.given[i].label != 0) comps[count++] = r.given[i];
        // With no usable record left, the null pointer sends the window to the labelling below, as
        // if nothing had been given.
        if (count == 0) {
            OCR_FREE(comps);
            comps = nullptr;
        }
    }
    // The padding bits of the first and last byte stay outside. For x0 = 13 and x1 = 34 the copy
    // is 4 bytes (32 pixels) wide and the window runs from 5 to 24 + 2 = 26, which is 22 columns.
    const LabelWindow window{static_cast<uint16_t>(r.x0 & 7), 0, static_cast<uint16_t>(width - 8 + (r.x1 & 7)),
                             static_cast<uint16_t>(rows - 1)};
    if (!comps && r.resolution >= 400) {
        // A busy page: very many runs. Large pages get their photographs
        // painted black, smaller ones are labelled at once within a bound.
        uint32_t runs = 0;
        const int rc = pad_count_runs(copy, width, rows, &runs);
        if (rc == 1) return done(kOcrStatusNoMemory);
        // True from 37501 runs on; the product is 64 bits wide so that it cannot wrap.
        if (rc == 0 && static_cast<uint64_t>(runs) * 8 > 300007) {
            // True once rows + width reaches 8192. The painting branch leaves comps null, so the
            // painted copy is labelled further down.
            if ((rows + width) * 8 > 0xFFFF) {
                const int drawn = pad_draw_black(copy, width, rows, r.resolution);
                if (drawn == 1) return done(kOcrStatusNoMemory);
            } else {
                uint16_t n = 0xFFFF;
                int32_t groups = 0;
                const int lc = pad_get_need_label_num(&labels, &n, copy, width, rows, row, &groups, &starts, &window);
                if (lc) return done(Fold(lc, 0x20000));
                if (!(comps = FromLabels(labels, n))) return done(kOcrStatusNoMemory);
                count = n;
            }
        }
    }
    // A window with nothing to segment (no component, or none the
    // segmentation can use) gives empty lists: a blank page has no blocks.
    const auto nothing = [&]() {
        free_line_groups(r.groups);
        *r.components = static_cast<PtrList*>(OCR_CALLOC(1, sizeof(PtrList)));
        return done(*r.components ? 0 : kOcrStatusNoMemory);
    };
    if (!comps) {
        uint16_t n = 0;
        const int lc = clabel_label_window(&labels, &n, copy, width, rows, row, nullptr, nullptr, &window);
        if (lc == 8) return nothing();
        if (lc) return done(Fold(lc, 0x20000));
        if (!(comps = FromLabels(labels, n))) return done(kOcrStatusNoMemory);
        count = n;
    }
    int dominant = 0;
    int rc = doc_segment_for_layout(copy, width, rows, 2, &table, comps, count, r.resolution, &dominant, r.components,
                                    r.groups, r.control1, r.control2);
    // The stage may have put a category in the high half, so the low 16 bits alone are compared.
    if ((rc & 0xFFFF) == 8) return nothing();
    if (rc) return done(Fold(rc, 0x40000));
    rc = doc_segment_filter_blocks(&table, comps, count, r.resolution, width, rows, dominant);
    if (rc) {
        // The segmentation has already filled both lists. The component list was made for this
        // call and goes entirely; the groups list belongs to the caller and is just emptied.
        free_line_groups(*r.components);
        OCR_FREE(*r.components);
        *r.components = nullptr;
        free_line_groups(r.groups);
        return done(Fold(rc, 0x20000));
    }
    return done(0);
}
