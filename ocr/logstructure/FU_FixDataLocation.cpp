// Data location: inside each ruled table, a map cell that holds a lone item
// label grows, one grid column to the right or one grid row down at a
// time, over neighbouring cells that hold nothing or only data; what it
// grows over becomes the data area of the item's data nodes in the tree.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSteps.h"

#include <cstring>

namespace fu_fix {

// The search in one direction, in coordinates where a is the band axis
// (rows when growing right) and b the growth axis.
struct Axis {
    // Cell index at each map position, row by row; a negative value means no cell.
    const int32_t* grid;
    int32_t cols;
    bool down;
    // Growing right, a is the row and b the column; growing down they change places. With 5
    // columns, At(1, 3) reads position 8 when growing right and position 16 when growing down.
    int32_t At(int32_t a, int32_t b) const { return down ? grid[a + b * cols] : grid[a * cols + b]; }
    // Spans are stored as first row, first column, last row, last column. Swapping the pairs is
    // its own inverse, so the same call turns a result back into map order.
    LsSpan Norm(const LsSpan& s) const { return down ? LsSpan{{s.v[1], s.v[0], s.v[3], s.v[2]}} : s; }
};

// Takes the next line of cells along the growth axis, then keeps adding cells until the listed
// ones fill a rectangle again. The rectangle must stay within the band of the starting cell. A bad
// cell index or a missing map gives found 0 and no error; out is written only when found is 1.
uint32_t Grow(int32_t cell, int32_t* found, int32_t* out, const int32_t* grid, const LsSubCellMap* map, int32_t mask,
              bool down) {
    *found = 0;
    if (!map || !grid || cell < 0 || cell >= map->cell_count) return 0;
    auto* listed = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(map->cell_count), 1));
    if (!listed) return kLsOverLimit;
    const Axis ax{grid, map->cols, down};
    const int32_t n_b = down ? map->rows : map->cols;
    auto span_of = [&](int32_t k) { return ax.Norm(ls_map_span(map->cells[k])); };
    const LsSpan own = span_of(cell);
    const int32_t a0 = own.v[0], a1 = own.v[2];
    LsSpan s = own;
    // Last growth position handled so far. It is kept apart from s.v[3] because a wide cell can
    // push the rectangle further than the band has been checked.
    int32_t limit = own.v[3];
    listed[cell] = 1;
    auto take = [&](int32_t k) {
        listed[k] = 1;
        const LsSpan o = span_of(k);
        fu_span_union(s.v, s.v, o.v);
    };
    bool ok = false;
    for (;;) {
        // Every cell taken may enlarge s, so the sweep ends at the first addition and starts over
        // on the next round with the new bounds. Kinds are not tested here.
        bool added = false;
        for (int32_t a = s.v[0]; a <= s.v[2] && !added; ++a)
            for (int32_t b = s.v[1]; b <= s.v[3] && !added; ++b) {
                const int32_t k = ax.At(a, b);
                if (k >= 0 && !listed[k]) {
                    take(k);
                    added = true;
                }
            }
        if (!added) {
            // The sweep found nothing more, so the only way on is one more position along the
            // growth axis, and at the edge of the map there is none.
            if (s.v[3] + 1 >= n_b || limit + 1 >= n_b) break;
            bool fits = true;
            // The whole band is tested before anything is taken: one position without a cell, or
            // with a kind outside the mask, ends the growth.
            for (int32_t a = a0; a <= a1 && fits; ++a) {
                const int32_t k = ax.At(a, limit + 1);
                fits = k >= 0 && (map->cells[k].kind & mask) != 0;
            }
            if (!fits) break;
            for (int32_t a = a0; a <= a1; ++a) {
                const int32_t k = ax.At(a, limit + 1);
                if (!listed[k]) take(k);
            }
        }
        // A neighbour that reaches above or below the band (left or right of it when growing down)
        // would widen the area beyond the label's own cell, so the attempt is dropped.
        bool inside = true;
        for (int32_t k = 0; k < map->cell_count && inside; ++k)
            if (listed[k]) {
                const LsSpan o = span_of(k);
                inside = o.v[0] >= a0 && o.v[2] <= a1;
            }
        if (!inside) break;
        // Example growing right from rows 2-3, column 1: the step takes a cell over columns 2-3 in
        // row 2 and one over column 2 in row 3. Row 3, column 3 is then the hole, limit moves from
        // 1 to 2, and the next sweep takes the cell there, closing columns 1-3.
        int32_t hole = -1;
        for (int32_t b = s.v[1]; b <= s.v[3] && hole < 0; ++b)
            for (int32_t a = s.v[0]; a <= s.v[2] && hole < 0; ++a) {
                const int32_t k = ax.At(a, b);
                if (k < 0 || !listed[k]) hole = b;
            }
        if (hole < 0) {
            ok = true;
            break;
        }
        // A hole at or before the handled positions cannot be filled by going further.
        if (hole <= limit) break;
        limit = hole - 1;
    }
    OCR_FREE(listed);
    // A result that adds no position beside the cell is no extension, so a
    // pass cannot report the same growth again and again.
    if (ok && s.v[3] > own.v[3]) {
        const LsSpan r = ax.Norm(s);
        std::memcpy(out, r.v, sizeof r.v);
        *found = 1;
    }
    return 0;
}

bool SameSpan(const int32_t* a, const int32_t* b) { return std::memcmp(a, b, 4 * sizeof(int32_t)) == 0; }

// Also rejects an empty span, whose start lies past its end, so callers may index the map with
// both corners afterwards.
bool ValidSpan(const LsSubCellMap* map, const int32_t* s) {
    return s[0] >= 0 && s[1] >= 0 && s[0] <= s[2] && s[1] <= s[3] && s[2] < map->rows && s[3] < map->cols;
}

// The joined part and its two fit tests for a grown span of cell i.
struct Growth {
    int32_t found = 0;
    int32_t span[4] = {};
    int32_t joined[4] = {};
    bool fits = false;
};

// Sets the growth's joined part, then its fit: child data found in the grown span and no item
// found in the joined part. Without a growth everything keeps its zero defaults, so fits implies
// found.
void Measure(const LsSubCellMap* map, int32_t i, Growth* g) {
    if (!g->found) return;
    const LsSpan own = ls_map_span(map->cells[i]);
    std::memcpy(g->joined, g->span, sizeof g->joined);
    fu_span_rest(g->joined, g->span, own.v);
    int32_t child = 0, item = 0;
    // The corners go in as position numbers: with 5 columns, span 1,2 to 3,2 becomes 7 and 17.
    fu_child_data_in_span(&child, g->span[0] * map->cols + g->span[1], g->span[2] * map->cols + g->span[3], i, map);
    if (ValidSpan(map, g->joined)) fu_item_in_span(&item, g->joined, map);
    g->fits = child && !item;
}

}  // namespace fu_fix


uint32_t fu_grow_right(int32_t cell, int32_t* found, int32_t* span, const int32_t* grid, const LsSubCellMap* map,
                       int32_t mask) {
    using namespace fu_fix;
    return Grow(cell, found, span, grid, map, mask, false);
}

uint32_t fu_grow_down(int32_t cell, int32_t* found, int32_t* span, const int32_t* grid, const LsSubCellMap* map,
                      int32_t mask) {
    using namespace fu_fix;
    return Grow(cell, found, span, grid, map, mask, true);
}

// One sweep over the map that applies at most one growth direction per cell. The caller repeats it
// until changes stays 0; this ends because each accepted growth makes a span larger.
uint32_t fu_merge_pass(LsSubCellMap* map, LsMergeList* list, int32_t* changes, int32_t grow_mask, int32_t over_mask) {
    using namespace fu_fix;
    if (!map || !list || !list->grid || !changes) return kLsMissing;
    *changes = 0;
    int32_t* grid = list->grid;
    const bool first_pass = grow_mask == 2;
    for (int32_t i = 0; i < map->cell_count; ++i) {
        LsMapCell& c = map->cells[i];
        if ((c.kind & grow_mask) == 0 || !fu_cell_in_grid(grid, map, i)) continue;
        Growth right, down;
        if (const uint32_t r = fu_grow_right(i, &right.found, right.span, grid, map, over_mask)) return r;
        Measure(map, i, &right);
        // Cells of kind 1024 grow only to the right.
        if ((c.kind & 1024) == 0) {
            if (const uint32_t r = fu_grow_down(i, &down.found, down.span, grid, map, over_mask)) return r;
            Measure(map, i, &down);
        }
        // A fitting growth beats one that was merely found, and down beats right within each
        // group. If down is found without fitting and right fits, right wins; if neither fits,
        // down is taken.
        const Growth* pick = nullptr;
        bool downwards = false;
        if (down.found && down.fits) {
            pick = &down;
            downwards = true;
        } else if (right.fits) {
            pick = &right;
        } else if (down.found) {
            pick = &down;
            downwards = true;
        } else if (right.found) {
            pick = &right;
        }
        if (!pick) continue;
        const LsSpan own = ls_map_span(c);
        LsSpan grown;
        std::memcpy(grown.v, pick->span, sizeof grown.v);
        if (first_pass) {
            // Logged before the cell's span changes, with the old span, so that later passes and
            // the writing step can find what was joined to cell i.
            if (const uint32_t r = fu_merge_append(list, own.v, pick->joined, i)) return r;
            ls_set_map_span(c, grown);
            // Kind 16 or 512 alone no longer matches grow mask 2, so such a cell is done for this
            // stage; 16 makes it a candidate for the next one.
            if ((c.mark & 2) && downwards) c.kind = 512;
            else if ((c.kind & (512 | 1024)) == 0) c.kind = 16;
            // The grid is updated at once, so cells later in this same pass already see the
            // growth.
            fu_fill_span(grid, map->cols, grown.v, i);
            ++*changes;
            continue;
        }
        if (c.kind & 512) continue;
        // The cell's own span already includes earlier growth, so this is just the part added now.
        int32_t joined[4];
        std::memcpy(joined, grown.v, sizeof joined);
        fu_span_rest(joined, grown.v, own.v);
        for (int32_t e = 0; e < list->count; ++e) {
            LsMergeEntry& entry = list->entries[e];
            if (entry.cell != i) continue;
            // The new part must start in the same row or the same column as the logged one. For an
            // entry starting at 2,3, a part starting at 2,4 continues it, while one at 3,4 does
            // not. Without a matching entry the cell stays as it is.
            if (entry.joined_span[0] != joined[0] && entry.joined_span[1] != joined[1]) continue;
            if (c.kind & 1024) {
                // 0x3a is 32+16+8+2. Kind 8 passes the over mask of this stage, yet a 1024 cell
                // may not extend its data area across it.
                bool blocked = false;
                for (int32_t r = joined[0]; r <= joined[2] && !blocked; ++r)
                    for (int32_t col = entry.joined_span[3] + 1; col <= joined[3] && !blocked; ++col) {
                        if (r < 0 || r >= map->rows || col < 0 || col >= map->cols) continue;
                        const int32_t k = grid[r * map->cols + col];
                        blocked = k >= 0 && (map->cells[k].kind & 0x3a) != 0;
                    }
                if (blocked) continue;
            }
            fu_span_union(entry.joined_span, entry.joined_span, joined);
            ls_set_map_span(c, grown);
            if ((c.kind & 1024) == 0) c.kind = 16;
            fu_fill_span(grid, map->cols, grown.v, i);
            ++*changes;
        }
    }
    return 0;
}

// Turns each logged joined part into a page area and gives it to the data cells of the tree nodes
// that own the label's text.
uint32_t fu_write_data_cells(const LsSubCellMap* map, LogicalTree* tree, const LsMergeList* list) {
    using namespace fu_fix;
    if (!map || !list) return kLsMissing;
    for (int32_t e = 0; list->entries && e < list->count; ++e) {
        const LsMergeEntry& entry = list->entries[e];
        const int32_t* j = entry.joined_span;
        if (!ValidSpan(map, j) || entry.cell < 0 || entry.cell >= map->cell_count) continue;
        // Looks in cell_of, not in the working grid, where the joined positions now carry the
        // label's own index. The area runs from the top left of the first corner's cell to the
        // bottom right of the last corner's cell.
        const int32_t p1 = map->cell_of[j[0] * map->cols + j[1]], p2 = map->cell_of[j[2] * map->cols + j[3]];
        if (p1 < 0 || p2 < 0) continue;
        const DocNode* d1 = map->cells[p1].doc_cell;
        const DocNode* d2 = map->cells[p2].doc_cell;
        if (!d1 || !d2) continue;
        const int16_t area[4] = {static_cast<int16_t>(d1->box.x1), static_cast<int16_t>(d1->box.y1),
                                 static_cast<int16_t>(d2->box.x2), static_cast<int16_t>(d2->box.y2)};
        const LsMapCell& m = map->cells[entry.cell];
        for (int32_t t = 0; m.tree_cells && t < m.tree_cell_count; ++t) {
            const LogicalString* tc = m.tree_cells[t];
            if (!tc || !tc->owners) continue;
            const bool inside = tc->box.x1 >= m.mx1 && tc->box.y1 >= m.my1 && tc->box.x2 <= m.mx2 && tc->box.y2 <= m.my2;
            for (int32_t o = 0; o < tc->owner_count; ++o) {
                LogicalNode* owner = tc->owners[o];
                for (uint32_t k = 0; owner && owner->children && k < owner->child_count; ++k) {
                    LogicalNode* child = owner->children[k];
                    if (!child || child->kind != 1) continue;
                    // A data node without any cell gets one made, wherever the label's text lies.
                    // From then on its count is 1, so a later entry changes it only if that text
                    // lies inside the map cell.
                    if (child->connected_count == 0) {
                        LogicalString** cells = nullptr;
                        int32_t count = 0;
                        if (const uint32_t r = ls_make_tree_append(tree, &child->candidates, &child->candidate_count, &cells,
                                                                   &count, 1))
                            return r;
                        // Attached before the next allocation can fail, so the node's list and
                        // count already agree if the function returns early.
                        child->connected = cells;
                        child->connected_count = count;
                        cells[0]->owners = static_cast<LogicalNode**>(OCR_CALLOC(1, sizeof(LogicalNode*)));
                        if (!cells[0]->owners) return kLsNoMemory;
                        cells[0]->owners[0] = child;
                        cells[0]->owner_count = 1;
                    } else if (!inside) {
                        continue;
                    }
                    for (int32_t x = 0; child->connected && x < child->connected_count; ++x) {
                        LogicalString* dc = child->connected[x];
                        if (!dc) continue;
                        dc->box.x1 = area[0];
                        dc->box.y1 = area[1];
                        dc->box.x2 = area[2];
                        dc->box.y2 = area[3];
                        dc->area_kind = kLogicalAreaCell;
                    }
                }
            }
        }
    }
    return 0;
}

// Runs the steps for one table in a fixed order, each skipped once an earlier one has failed. An
// empty map is no error.
uint32_t fu_fix_map(LsSubCellMap* map, const LsParams* params, const LsBooking* stats, LogicalTree* tree,
                    const LsNodeDefSet* defs) {
    using namespace fu_fix;
    if (!map) return kLsMissing;
    const int32_t n = map->rows * map->cols;
    if (n <= 0 || !map->cell_of || !map->cells) return 0;
    LsMergeList list{};
    list.entries = static_cast<LsMergeEntry*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(LsMergeEntry)));
    list.capacity = list.entries ? n : 0;
    list.grid = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(n) * sizeof(int32_t)));
    uint32_t r = 0;
    if (!list.entries || !list.grid) {
        r = kLsMissing;
    } else {
        // The passes overwrite this copy, leaving cell_of with the original layout for the writing
        // step.
        std::memcpy(list.grid, map->cell_of, static_cast<size_t>(n) * sizeof(int32_t));
        fu_cell_spans(map);
        r = fu_classify_cells(map, params, stats, defs, list.grid);
        if (!r) fu_merge_pending(list.grid, map);
        if (!r) r = fu_merge_item_cells(map, &list);
        // The first stage grows cells of kind 2. The second, 1040 being 1024+16, goes on with
        // those that became 16 and with the 1024 cells. Its over mask 77 is 93 without 16, so it
        // no longer steps onto a cell that has itself grown.
        for (int32_t changes = 1; !r && changes;) r = fu_merge_pass(map, &list, &changes, 2, 93);
        for (int32_t changes = 1; !r && changes;) r = fu_merge_pass(map, &list, &changes, 1040, 77);
        if (!r) r = fu_write_data_cells(map, tree, &list);
    }
    // Reached on success and failure alike; either pointer may be null here.
    OCR_FREE(list.entries);
    OCR_FREE(list.grid);
    return r;
}

// Stops at the first table that fails; tables before it keep their changes. A count of 0 succeeds
// even without maps.
uint32_t FU_FixDataLocation(LsSubCellMap* maps, int32_t count, const LsParams* params, const LsBooking* stats,
                            LogicalTree* tree, const LsNodeDefSet* defs) {
    using namespace fu_fix;
    if (count > 0 && !maps) return kLsMissing;
    for (int32_t i = 0; i < count; ++i)
        if (const uint32_t r = fu_fix_map(&maps[i], params, stats, tree, defs)) return r;
    return 0;
}
