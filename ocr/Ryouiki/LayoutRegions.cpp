/*
 * Turns components and segments of a page into text regions and document blocks. Reverse text is
 * found by labelling the inverted image and segmenting what is left without its largest area.
 * Components are copied into one group per region, and the groups are then re-segmented with their
 * white gutters as separators. Labels, containment lists and groups share one index, so entry j
 * describes the same region in all of them. Lists own the records in them, which is why records
 * are copied, or moved and nulled, when they pass from one list to another.
 */
#include "ocr/Ryouiki/LayoutRegions.h"

#include "ocr/Lineexe/Nest2d.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/Ryouiki/GroupGeometry.h"
#include "ocr/Ryouiki/LayoutServices.h"
#include "ocr/Ryouiki/LayoutSupport.h"
#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/SegmentGroups.h"
#include "ocr/Ryouiki/TreeLines.h"
#include "ocr/Ryouiki/LayoutRegionSegment.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/PageImage.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace layout_regions_detail {

// Borders are inclusive: a group with exactly the label's box counts as inside.
bool Inside(const LineGroup* g, const LabelRect& l) {
    return g->x1 >= l.x1 && g->y1 >= l.y1 && g->x2 <= l.x2 && g->y2 <= l.y2;
}

// Appends a copy of the record, as the given kind when not 0. 0 or 1.
int PushCopy(PtrList* list, const LineGroup* g, uint16_t kind = 0) {
    LineGroup* copy = layout_copy_record(g);
    if (!copy) return 1;
    if (kind) copy->kind = kind;
    // On success the list owns the copy; one that was not taken in has no other owner and is freed
    // here.
    if (ptrlist_push(list, copy)) {
        group_free(copy);
        return 1;
    }
    return 0;
}

// The working lists of one region. The destructor releases them on early returns and on exceptions
// as well, so a record handed to another list must first be taken out of here.
struct Lists {
    PtrList c{}, w{}, l{}, b{}, s{};
    ~Lists() {
        for (PtrList* p : {&c, &w, &l, &b, &s}) free_line_groups(p);
    }
};

// The merged obstacle boxes of one region, freed when the scope ends.
struct MergedRects {
    LabelRect* rects = nullptr;
    ~MergedRects() { OCR_FREE(rects); }
};

int ResegmentRegions(const PtrList* region_groups, int region_count, const PtrList* group_list,
                     const LabelRect* labels, const ContainList* contain, PtrList* out);

}  // namespace layout_regions_detail

// Just bits 4 to 7 count: 0x25 and 0x120 both give 2, like 0x20.
uint32_t layout_block_kind(uint16_t kind) {
    switch (kind & 0xF0) {
        case 0x00: return 0;
        case 0x10: return 1;
        case 0x20: return 2;
        case 0x30: return 3;
        case 0x40:
        case 0x60: return 4;
        case 0x50: return 5;
        default: return 0;
    }
}

void layout_clear_label_pixels(int height, uint8_t* image, int width, int row_bytes, const uint16_t* map,
                               int label_index) {
    // Map values start at 1 for label index 0, which leaves 0 free for pixels of no label.
    const uint16_t value = static_cast<uint16_t>(label_index + 1);
    for (int y = 0; y < height; ++y) {
        const uint16_t* m = map + static_cast<size_t>(y) * width;
        uint8_t* row = image + static_cast<size_t>(y) * row_bytes;
        // The map has one entry per pixel and no row padding, unlike the image. The leftmost pixel
        // is the highest bit: x = 10 clears 0x20 in byte 1.
        for (int x = 0; x < width; ++x)
            if (m[x] == value) row[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
    }
}

// The labels stay with the caller on failure too, and nothing here frees them. A zero result does
// not promise a component list: on the path without a map *components stays null.
int layout_find_reverse_text(PtrList** components, PtrList* reverse_text, const uint8_t* inverted, int width,
                             int height, int row_bytes, uint8_t mode, LabelRect** labels, uint16_t* label_count) {
    *components = nullptr;
    *labels = nullptr;
    *label_count = 0;
    const LabelWindow window{0, 0, static_cast<uint16_t>(width - 1), static_cast<uint16_t>(height - 1)};
    uint16_t* map = nullptr;
    int rc = clabel_label_with_map(labels, label_count, inverted, width, height, row_bytes, nullptr, nullptr, &window,
                                   &map, 0);
    if (rc == 8) {
        // No map: the boxes alone, and no reverse text.
        OCR_FREE(map);
        rc = clabel_label_window(labels, label_count, inverted, width, height, row_bytes, nullptr, nullptr, &window);
        // Code 8 from the plain labelling counts as success with nothing found.
        if (rc == 8) return 0;
        if (rc) {
            uint32_t status = static_cast<uint32_t>(rc);
            return static_cast<int>(merge_error_code(&status, 0x20000));
        }
        return 0;
    }
    if (rc) {
        OCR_FREE(map);
        uint32_t status = static_cast<uint32_t>(rc);
        return static_cast<int>(merge_error_code(&status, 0x20000));
    }
    auto* copy = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(row_bytes) * height));
    if (!copy) {
        OCR_FREE(map);
        return 1;
    }
    // The inverted image is the caller's and stays whole; the clearing and the segmentation work
    // on this copy.
    std::memcpy(copy, inverted, static_cast<size_t>(row_bytes) * height);
    int largest = 0;
    long long best = -1;
    for (int i = 0; i < *label_count; ++i) {
        const LabelRect& l = (*labels)[i];
        // The sides are taken without the usual plus one, so a box one pixel wide has area 0.
        // Starting best at -1 lets such a box still be chosen, and of equal areas the first one
        // wins.
        const long long area = static_cast<long long>(l.x2 - l.x1) * (l.y2 - l.y1);
        if (area > best) best = area, largest = i;
    }
    layout_clear_label_pixels(height, copy, width, row_bytes, map, largest);
    OCR_FREE(map);
    // A record with id 0 is left out by the segmentation, which matches the pixels just cleared.
    // The old id is kept to be written back after the request.
    const uint16_t saved = (*labels)[largest].id;
    (*labels)[largest].id = 0;
    // The labels as the segmentation's precomputed components.
    auto* given = static_cast<SegComponent*>(OCR_CALLOC(std::max<int>(*label_count, 1), sizeof(SegComponent)));
    if (!given) {
        OCR_FREE(copy);
        return 1;
    }
    for (int i = 0; i < *label_count; ++i) {
        const LabelRect& l = (*labels)[i];
        given[i] = {l.id, l.x1, l.y1, l.x2, l.y2, {0, 0}};
    }
    PtrList groups{};
    // The window starts at column 0, so window coordinates are image coordinates and the results
    // need no shift. If the largest label was the only one, no given record is usable and the
    // request labels the cleared copy itself.
    LayoutSegmentRequest request{400, row_bytes, copy, height, 0, 0, static_cast<uint16_t>(width - 1),
                                 static_cast<uint16_t>(height - 1), nullptr, 0, mode, components, &groups, 2, 0,
                                 given, *label_count};
    rc = static_cast<int>(ocr_segment_region_for_layout(request));
    OCR_FREE(given);
    (*labels)[largest].id = saved;
    for (int i = 0; rc == 0 && i < groups.count; ++i) {
        const LineGroup* g = group_at(groups, i);
        if (g->kind != 0x20) continue;
        int verdict = 0;
        // The test reads the copy without the largest area. A figure judged as text is stored as a
        // copy of the block kind, so the groups can be freed right after the loop.
        if (discriminate_textblock(copy, width, g->x1, g->y1, g->x2, g->y2, &verdict)) rc = 1;
        else if (verdict == 1) rc = layout_regions_detail::PushCopy(reverse_text, g, kGroupBlock);
    }
    free_line_groups(&groups);
    OCR_FREE(copy);
    return rc;
}

// The search goes on after a match, so a segment inside two overlapping regions is copied to both
// unless one region contains the other label that holds it. A segment that crosses a region's
// border is not given to that region. After a failure the copies made so far remain in the groups.
int layout_assign_segments_to_regions(const PtrList* segments, int region_count, const LabelRect* labels,
                                      const ContainList* contain, PtrList* groups) {
    using layout_regions_detail::Inside;
    for (int s = 0; segments && s < segments->count; ++s) {
        const LineGroup* g = group_at(*segments, s);
        for (int j = 0; j < region_count; ++j) {
            if (!Inside(g, labels[j])) continue;
            bool inner = false;
            for (int m = 0; contain && m < contain[j].count && !inner; ++m) inner = Inside(g, labels[contain[j].members[m]]);
            if (inner) continue;
            if (layout_regions_detail::PushCopy(&groups[j], g)) return 1;
        }
    }
    return 0;
}

int layout_group_segments_by_block(int figure_count, LineGroup* const* figures, const PtrList* components,
                                   PtrList** lists, int* list_count) {
    *lists = nullptr;
    *list_count = 0;
    // At least one list is allocated, so the result is not null even for no figures.
    auto* out = static_cast<PtrList*>(OCR_CALLOC(std::max(figure_count, 1), sizeof(PtrList)));
    if (!out) return 1;
    for (int f = 0; f < figure_count; ++f) {
        const LineGroup* fig = figures[f];
        for (int i = 0; components && i < components->count; ++i) {
            const LineGroup* c = group_at(*components, i);
            // Components must lie wholly inside the figure, borders included; one that lies in two
            // overlapping figures is copied for both.
            if (c->x1 < fig->x1 || c->y1 < fig->y1 || c->x2 > fig->x2 || c->y2 > fig->y2) continue;
            if (layout_regions_detail::PushCopy(&out[f], c)) {
                // The outputs are still null and 0 here, so a failed call hands nothing over.
                divide_base_groups_free(out, figure_count);
                return 1;
            }
        }
    }
    *lists = out;
    *list_count = figure_count;
    return 0;
}

int layout_segments_from_rects(const OcrBox* rects, int count, PtrList* out) {
    for (int i = 0; i < count; ++i) {
        const OcrBox& r = rects[i];
        // A square goes to the else side and becomes 0x50. On failure the segments already pushed
        // stay in out.
        const uint16_t kind = r.x2 - r.x1 > r.y2 - r.y1 ? 0x40 : 0x50;
        LineGroup* g = group_create_box(kind, kGroupTaken, 0, r.x1, r.y1, r.x2, r.y2);
        if (!g || ptrlist_push(out, g)) {
            group_free(g);
            return 1;
        }
    }
    return 0;
}

int layout_resegment_regions(const PtrList* region_groups, int region_count, const PtrList* group_list,
                             const LabelRect* labels, const ContainList* contain, PtrList* out) {
    // The rectangle tables are standard containers: memory running out
    // there is the same failure as in the tracked blocks.
    try {
        // When an exception leaves the call, the destructors of the region's lists and merged
        // boxes have already run, so the tracked records are released too. Blocks of regions
        // finished earlier remain in out.
        return layout_regions_detail::ResegmentRegions(region_groups, region_count, group_list, labels, contain, out);
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

// Works region by region: collect the boxes that block white space, merge nested ones, search the
// white gaps between them, thin the gaps to separators, clip the components by these and extract
// text blocks. A nonzero code stops at that region.
int layout_regions_detail::ResegmentRegions(const PtrList* region_groups, int region_count, const PtrList* group_list,
                                            const LabelRect* labels, const ContainList* contain, PtrList* out) {
    for (int j = 0; j < region_count; ++j) {
        const PtrList& region = region_groups[j];
        // Without a component the union box below would stay inverted, with 0xFFFF as its left
        // edge and 0 as its right.
        if (region.count == 0) continue;
        layout_regions_detail::Lists t;
        // The region's components (copies) and their union box U.
        int ux1 = 0xFFFF, uy1 = 0xFFFF, ux2 = 0, uy2 = 0;
        for (int i = 0; i < region.count; ++i) {
            const LineGroup* c = group_at(region, i);
            ux1 = std::min<int>(ux1, c->x1), uy1 = std::min<int>(uy1, c->y1);
            ux2 = std::max<int>(ux2, c->x2), uy2 = std::max<int>(uy2, c->y2);
            if (layout_regions_detail::PushCopy(&t.c, c)) return 1;
        }
        // The group list, copied record by record.
        for (int i = 0; group_list && i < group_list->count; ++i)
            if (layout_regions_detail::PushCopy(&t.s, group_at(*group_list, i))) return 1;
        // Obstacles: the components, the groups inside U or clipped to it,
        // and the contained labels inside U.
        std::vector<LabelRect> rects;
        const auto add = [&](int x1, int y1, int x2, int y2) {
            LabelRect r{};
            // The id would wrap past 0xFFFF boxes, but such a count is refused before the merging.
            r.id = static_cast<uint16_t>(rects.size() + 1);
            r.x1 = static_cast<uint16_t>(x1), r.y1 = static_cast<uint16_t>(y1);
            r.x2 = static_cast<uint16_t>(x2), r.y2 = static_cast<uint16_t>(y2);
            rects.push_back(r);
        };
        for (int i = 0; i < t.c.count; ++i) {
            const LineGroup* c = group_at(t.c, i);
            add(c->x1, c->y1, c->x2, c->y2);
        }
        for (int i = 0; i < t.s.count; ++i) {
            const LineGroup* g = group_at(t.s, i);
            // Groups that just touch the union box stay in. With U from 100 to 500, a group from
            // 50 to 200 gives an obstacle from 100 to 200; the record in t.s keeps its full size.
            if (g->x2 < ux1 || g->x1 > ux2 || g->y2 < uy1 || g->y1 > uy2) continue;
            add(std::max<int>(g->x1, ux1), std::max<int>(g->y1, uy1), std::min<int>(g->x2, ux2),
                std::min<int>(g->y2, uy2));
        }
        for (int m = 0; contain && m < contain[j].count; ++m) {
            const LabelRect& l = labels[contain[j].members[m]];
            // Unlike the groups, a contained label that sticks out of U is not clipped but left
            // out.
            if (l.x1 >= ux1 && l.y1 >= uy1 && l.x2 <= ux2 && l.y2 <= uy2) add(l.x1, l.y1, l.x2, l.y2);
        }
        const int n = static_cast<int>(rects.size());
        layout_regions_detail::MergedRects merged;
        merged.rects = static_cast<LabelRect*>(OCR_CALLOC(std::max(n, 1), sizeof(LabelRect)));
        uint16_t merged_count = 0;
        if (!merged.rects) return 1;
        // The count is tested first, so the cast to 16 bits cannot cut it.
        if (n > 0xFFFF || nest2d_merge_nested(rects.data(), static_cast<uint16_t>(n), &merged.rects, &merged_count))
            return 1;
        std::vector<OcrBox> obstacles(merged_count);
        for (int i = 0; i < merged_count; ++i)
            obstacles[i] = {merged.rects[i].x1, merged.rects[i].y1, merged.rects[i].x2, merged.rects[i].y2};
        // The white gutters of the region become separators.
        const int capacity = merged_count * 4 + 100;
        std::vector<OcrBox> white(capacity);
        int white_count = 0;
        const OcrBox u{static_cast<uint16_t>(ux1), static_cast<uint16_t>(uy1), static_cast<uint16_t>(ux2),
                       static_cast<uint16_t>(uy2)};
        if (extract_cc0_whitespace(u, obstacles.data(), merged_count, 75, 2000, white.data(), capacity, &white_count))
            return 1;
        // Flag 0 keeps gaps at least as tall as wide. A gap 80 wide and 2500 high shrinks to 3 by
        // 2450 and then becomes a 0x50 separator.
        extract_cc0_thin_separators(white.data(), &white_count, 0);
        // Appended after the obstacles were gathered, so from here on t.s holds the group list's
        // copies and the gutters together.
        if (layout_segments_from_rects(white.data(), white_count, &t.s)) return 1;
        // Must come before the extraction, which then works on the components as clipped by all
        // separators.
        for (int i = 0; i < t.c.count; ++i)
            for (int k = 0; k < t.s.count; ++k) group_clip_by_separator(group_at(t.c, i), group_at(t.s, k));
        const int rc = tree_lines_extract_h_strict(&t.c, &t.w, &t.l, &t.b, &t.s);
        if (rc) return rc;
        // The blocks move to the out list, each once.
        for (int i = 0; i < t.b.count; ++i) {
            // Ownership passes to out with the push. The entry is nulled so that the destructor of
            // t does not free a block that out now holds.
            if (ptrlist_push(out, t.b.items[i])) return 1;
            t.b.items[i] = nullptr;
        }
    }
    return 0;
}

// The new array is filled completely before *blocks and *block_count change, so after a failure
// the caller still has its old array and count. The factor must not be 0.
int layout_append_blocks(uint32_t* block_count, int count, LineGroup* const* segments, double factor,
                         DocBlock*** blocks) {
    const uint32_t old = *block_count;
    auto** grown = static_cast<DocBlock**>(OCR_CALLOC(std::max<size_t>(old + count, 1), sizeof(DocBlock*)));
    if (!grown) return 1;
    if (old) std::memcpy(grown, *blocks, old * sizeof(DocBlock*));
    for (int i = 0; i < count; ++i) {
        auto* b = static_cast<DocBlock*>(OCR_CALLOC(1, sizeof(DocBlock)));
        if (!b) {
            // Frees just the blocks made by this call; the first old entries belong to the
            // caller's array.
            for (int k = 0; k < i; ++k) OCR_FREE(grown[old + k]);
            OCR_FREE(grown);
            return 1;
        }
        const LineGroup* s = segments[i];
        b->kind = layout_block_kind(s->kind);
        // Fractions are cut off: with factor 2.0 an edge at 101 becomes 50.
        b->box = {static_cast<uint16_t>(s->x1 / factor), static_cast<uint16_t>(s->y1 / factor),
                  static_cast<uint16_t>(s->x2 / factor), static_cast<uint16_t>(s->y2 / factor)};
        // Directions 1 and 2 become 0 and 1; a segment with no direction (0) gets 2.
        b->direction = s->dir ? static_cast<uint8_t>(s->dir - 1) : 2;
        grown[old + i] = b;
    }
    // Only the pointer array is released; the blocks it pointed to live on in the new one.
    OCR_FREE(*blocks);
    *blocks = grown;
    *block_count = old + count;
    return 0;
}

int layout_make_blocks(int count, LineGroup* const* segments, DocBlock*** blocks, uint32_t* block_count) {
    *blocks = nullptr;
    *block_count = 0;
    // The outputs were reset without freeing, so an array still held there must be released by the
    // caller beforehand.
    return layout_append_blocks(block_count, count, segments, 1.0, blocks);
}

void layout_block_colours(uint32_t count, DocBlock* const* blocks, const uint8_t* image, int width, int height,
                          int row_bytes) {
    // A set bit is black, with the leftmost pixel in the highest bit.
    const auto black = [&](int x, int y) { return (image[static_cast<size_t>(y) * row_bytes + (x >> 3)] >> (7 - (x & 7))) & 1; };
    for (uint32_t i = 0; i < count; ++i) {
        DocBlock* b = blocks[i];
        if (!b || b->kind != 0) continue;
        // At the page edge there is no pixel outside, so that side of the ring lies on the box
        // border itself.
        const int left = b->box.x1 > 0 ? b->box.x1 - 1 : b->box.x1;
        const int top = b->box.y1 > 0 ? b->box.y1 - 1 : b->box.y1;
        const int right = b->box.x2 + 1 < width ? b->box.x2 + 1 : b->box.x2;
        const int bottom = b->box.y2 + 1 < height ? b->box.y2 + 1 : b->box.y2;
        if (right >= width || bottom >= height) continue;
        int n = 0;
        for (int x = left; x <= right; ++x) n += black(x, top) + black(x, bottom);
        // The corners were counted with the rows, so the columns leave them out.
        for (int y = top + 1; y < bottom; ++y) n += black(left, y) + black(right, y);
        const int ring = 2 * ((bottom - top) + (right - left));
        // A box from (10,10) to (19,14) has a ring from (9,9) to (20,15) with 2 * (6 + 11) = 34
        // pixels: 14 black ones (41 %) make it reversed, 13 (38 %) do not.
        const bool reversed = ring > 0 && static_cast<double>(n) / ring > 0.4;
        const uint8_t text = reversed ? 255 : 0, ground = reversed ? 0 : 255;
        b->text_color.measured.red = b->text_color.measured.green = b->text_color.measured.blue = text;
        b->background_color.measured.red = b->background_color.measured.green = b->background_color.measured.blue =
            ground;
    }
}
