/*
 * Turns segmentation inputs into LineGroup records in two steps. Regions, cells, ruled lines and
 * line-like components become taken separator records; component boxes become free records whose
 * limits are then cut back by a separator list. Both entries append to lists the caller supplies,
 * so the separators have to be in their list before groups_from_boxes runs.
 */
#include "ocr/Ryouiki/SegmentGroups.h"

#include "ocr/Ryouiki/GroupGeometry.h"
#include "ocr/Ryouiki/LineGroup.h"

namespace {

// Two records of the box, one into All and one into the kind list.
int AddPair(uint16_t kind, int x1, int y1, int x2, int y2, PtrList* all, PtrList* list) {
    // Each list gets a record of its own, so the two lists never share a pointer. If the second
    // round fails, the record already pushed into the first list stays there without its partner.
    for (PtrList* target : {all, list}) {
        if (!target) continue;
        LineGroup* g = group_create_box(kind, kGroupTaken, 0, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1),
                                        static_cast<uint16_t>(x2), static_cast<uint16_t>(y2));
        if (!g) return 1;
        // After a failed push no list holds the record, so it is released here.
        if (ptrlist_push(target, g)) {
            group_free(g);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int segline_groups_from_cells(const RegionDiscrimination* region, const RuledLineList* rules,
                              const SegComponent* components, int component_count, PtrList* all, PtrList* second,
                              PtrList* first, PtrList* rule_list, PtrList* cells, PtrList* lines, int width,
                              int height) {
    const int bottom = height - 40, right = width - 40;
    if (region) {
        for (int i = 0; i < region->first_count; ++i) {
            const RegionBox& b = region->first[i];
            if (AddPair(16, b.x1, b.y1, b.x2, b.y2, all, first)) return 1;
        }
        for (int i = 0; i < region->second_count; ++i) {
            const RegionBox& b = region->second[i];
            if (AddPair(32, b.x1, b.y1, b.x2, b.y2, all, second)) return 1;
        }
        for (int i = 0; i < region->cell_count; ++i) {
            const RegionCell& c = region->cells[i];
            if (AddPair(static_cast<uint16_t>(0x30 | c.type), c.x1, c.y1, c.x2, c.y2, all, cells)) return 1;
        }
    }
    for (int i = 0; rules && i < rules->count; ++i) {
        const RuledLineEntry& r = rules->entries[i];
        const bool horizontal = r.type == 4;
        // Only the coordinates across the line are tested. With height 1000, bottom is 960, so a
        // horizontal rule needs y1 of at least 41 and y2 of at most 959, while its x range may
        // touch the edges.
        const bool inside = horizontal ? (r.y1 > 40 && r.y2 < bottom) : (r.x1 > 40 && r.x2 < right);
        if (inside && AddPair(horizontal ? 64 : 80, r.x1, r.y1, r.x2, r.y2, all, rule_list)) return 1;
    }
    for (int i = 0; components && i < component_count; ++i) {
        const SegComponent& c = components[i];
        if (c.y0 > 40 && c.y1 < bottom && AddPair(96, c.x0, c.y0, c.x1, c.y1, all, lines)) return 1;
    }
    return 0;
}

int groups_from_boxes(const SegComponent* components, uint16_t count, int width, int height,
                      const PtrList* separators, PtrList* out) {
    for (int i = 0; i < count; ++i) {
        const SegComponent& c = components[i];
        // Differences of inclusive corners: a 3 by 3 box gives 2 and 2 and is dropped, a 4 by 1
        // box gives 3 and stays.
        if (c.x1 - c.x0 <= 2 && c.y1 - c.y0 <= 2) continue;
        LineGroup* g = group_create_box(kGroupComponent, kGroupFree, 0, c.x0, c.y0, c.x1, c.y1);
        if (!g) return 1;
        g->lim_x2 = g->free_x2 = static_cast<uint16_t>(width - 1);
        g->lim_y2 = g->free_y2 = static_cast<uint16_t>(height - 1);
        if (ptrlist_push(out, g)) {
            group_free(g);
            return 1;
        }
    }
    if (out->count == 0) return 0;
    // Covers the whole output list, including records that were in it before the call.
    for (int i = 0; i < out->count; ++i)
        for (int s = 0; separators && s < separators->count; ++s)
            group_clip_by_separator(group_at(*out, i), group_at(*separators, s));
    return 0;
}
