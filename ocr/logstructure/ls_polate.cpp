// Item interpolation: an item label found only in part (its last or first
// keyword characters unmatched) has its area extrapolated by the width of
// the missing characters; where the area reaches into neighbouring cells of
// the table's grid, those cells are taken into the item.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>

namespace {

// Half-open range: c2 and r2 lie one past the last column and row. The fields are signed, so
// stepping an edge down by one cannot wrap.
struct PlGridRange {
    int32_t c1, r1, c2, r2;
};

// The union starts inverted, so an item without usable sub-cells yields c1 65535 and c2 0, and
// loops from c1 to c2 then do nothing.
PlGridRange PlRangeOf(const LsCandidate* item) {
    PlGridRange g{0xFFFF, 0xFFFF, 0, 0};
    for (uint16_t k = 0; k < item->subcell_count; ++k) {
        const LsCell* s = item->subcells[k];
        if (!s) continue;
        g.c1 = std::min<int32_t>(g.c1, s->col_first);
        g.r1 = std::min<int32_t>(g.r1, s->row_first);
        g.c2 = std::max<int32_t>(g.c2, s->col_end);
        g.r2 = std::max<int32_t>(g.r2, s->row_end);
    }
    return g;
}

bool PlHolds(LsCell* const* list, int32_t count, const LsCell* s) {
    for (int32_t i = 0; i < count; ++i)
        if (list[i] == s) return true;
    return false;
}

int16_t PlShareInside(const uint16_t* box, uint32_t c1, uint32_t c2) {
    int16_t share = 0, other = 0;
    ls_rect_overlap_permille(ls_pack(box[0], box[1]), ls_pack(box[2], box[3]), c1, c2, &share, &other);
    return share;
}

// A merged cell owns several grid positions, so neighbouring positions can return the same
// pointer. The position itself is not checked; r and c must lie inside the grid.
const LsCell* PlPolateOwner(const LsWork* t, int32_t r, int32_t c) {
    if (!t->grid || !t->grid[r]) return nullptr;
    const LsSubCell* s = t->grid[r][c];
    return s ? s->owner : nullptr;
}

// Column c is bounded by lines c and c + 1, so the exclusive end c2 is itself the index of the
// right border line: columns 2 and 3 (c1 2, c2 4) run from x_lines[2] to x_lines[4].
bool PlPixelBox(const LsWork* t, const PlGridRange& g, uint32_t* p1, uint32_t* p2) {
    if (!t->x_lines || !t->y_lines || g.c1 < 0 || g.r1 < 0 || g.c2 >= t->x_count || g.r2 >= t->y_count)
        return false;
    *p1 = ls_pack(t->x_lines[g.c1], t->y_lines[g.r1]);
    *p2 = ls_pack(t->x_lines[g.c2], t->y_lines[g.r2]);
    return true;
}

// Re-homes the item's sub-cells on the one at its top-left grid corner.
void PlRehome(LsCandidate* item) {
    const PlGridRange g = PlRangeOf(item);
    // Stays null when no sub-cell starts at both the smallest column and the smallest row; the
    // loop below then clears merged_into everywhere. Otherwise the home keeps null and the rest
    // point to it.
    LsCell* home = nullptr;
    for (uint16_t k = 0; k < item->subcell_count; ++k) {
        LsCell* s = item->subcells[k];
        if (s && s->col_first == g.c1 && s->row_first == g.r1) home = s;
    }
    for (uint16_t k = 0; k < item->subcell_count; ++k)
        if (LsCell* s = item->subcells[k]) s->merged_into = s == home ? nullptr : home;
}

// Extends one side of the item: 0 or 0x10001.
uint32_t PlPolateSide(const DocStructure* doc, const LsWork* t, LsCandidate* item, int32_t direction) {
    LsExtract* x = item->extract;
    const int side = direction == 0 ? 2 : 0;
    const LsCell* first = item->subcell_count ? item->subcells[0] : nullptr;
    // An edge of area that already differs from e_area needs no estimate, provided e_area does not
    // simply end at the cell's border. With area ending at 180, e_area at 200 and the cell at 260,
    // all four e_area edges are taken over; had e_area ended at 260, the width would be
    // extrapolated below.
    if (x->area[side] != x->e_area[side] && first && first->doc_cell &&
        x->e_area[side] != (side == 2 ? first->doc_cell->box.x2 : first->doc_cell->box.x1)) {
        std::copy(x->e_area, x->e_area + 4, x->area);
        return 0;
    }
    if (!item->subcell_count) return 0;
    uint16_t b[4];
    if (const uint32_t r = ls_polate_box(doc, item, b, direction)) return r;
    uint16_t c[4] = {0xFFFF, 0xFFFF, 0, 0};
    for (uint16_t k = 0; k < item->subcell_count; ++k) {
        const LsCell* s = item->subcells[k];
        if (!s || !s->doc_cell) continue;
        c[0] = std::min(c[0], s->doc_cell->box.x1);
        c[1] = std::min(c[1], s->doc_cell->box.y1);
        c[2] = std::max(c[2], s->doc_cell->box.x2);
        c[3] = std::max(c[3], s->doc_cell->box.y2);
    }
    // Less than 1000 per mille means that part of the extrapolated box sticks out of the joint box
    // of the item's cells, so neighbours have to be looked at.
    if (PlShareInside(b, ls_pack(c[0], c[1]), ls_pack(c[2], c[3])) < 1000) {
        LsCell** added = nullptr;
        int32_t added_count = 0;
        const uint32_t grown = ls_polate_grow(t, b, item, &added, &added_count, direction);
        // Copied after the growth because ls_polate_grow may have pulled the moved edge of b back
        // to a grid line.
        std::copy(b, b + 4, x->area);
        if (!grown && added_count > 0) {
            auto** list = static_cast<LsCell**>(OCR_REALLOC(
                item->subcells, (static_cast<size_t>(item->subcell_count) + added_count) * sizeof(LsCell*)));
            // A failed realloc leaves the old list valid and still owned by the item, so just the
            // array of added cells is released; the cells it points to are not freed here.
            if (!list) {
                OCR_FREE(added);
                return kLsNoMemory;
            }
            item->subcells = list;
            // Provisional home. Cells added on the left start before it, which is why PlRehome
            // picks the corner cell again afterwards.
            LsCell* home = item->subcells[0];
            for (int32_t k = 0; k < added_count; ++k) {
                added[k]->merged_into = home;
                item->subcells[item->subcell_count++] = added[k];
            }
        }
        OCR_FREE(added);
        PlRehome(item);
    } else {
        std::copy(b, b + 4, x->area);
    }
    return 0;
}

// Follows node number, entry number and string number to the flags of the matched string; a broken
// link on the way yields 0, so the caller's flag test fails. The strings array must reach up to
// node_no, as no length is passed.
uint32_t PlStringFlags(const LsNodeWork* n, const LsCandidate* item, const LsNodeStrings* ns) {
    if (!ns || !n->info || !n->info->def) return 0;
    const LsNodeStrings& s = ns[n->info->node_no];
    if (!s.item_strings || item->entry_no < 0 || item->entry_no >= s.item_string_count) return 0;
    const uint16_t no = s.item_strings[item->entry_no];
    const LsNodeDef* def = n->info->def;
    return def->strings && no < def->string_count ? def->strings[no].flags : 0;
}

}  // namespace

// Estimates the width of the missing characters as (widest character + widest gap) * missing
// count, measured on the characters inside the item's area, and moves one edge of a copy of that
// area. Without such characters the step is 0 and the box equals the area.
uint32_t ls_polate_box(const DocStructure* doc, const LsCandidate* item, uint16_t* box, int32_t direction) {
    if (!item || !item->extract || !box) return kLsMissing;
    const LsExtract* x = item->extract;
    std::copy(x->area, x->area + 4, box);
    auto** list = static_cast<const DocChar**>(OCR_MALLOC(kLsPolateMax * sizeof(DocChar*)));
    if (!list) return kLsNoMemory;
    int32_t n = 0;
    for (uint32_t i = 0; doc && doc->chars && i < doc->char_count && n < kLsPolateMax; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || !c->block) continue;
        const uint16_t cb[4] = {c->box.x1, c->box.y1, c->box.x2, c->box.y2};
        if (PlShareInside(cb, ls_pack(x->area[0], x->area[1]), ls_pack(x->area[2], x->area[3])) <= 990) continue;
        // Insertion keeps the list sorted by left edge, which the gap and overlap measurement
        // below relies on.
        int32_t at = n;
        while (at > 0 && list[at - 1]->box.x1 >= c->box.x1) --at;
        std::copy_backward(list + at, list + n, list + n + 1);
        list[at] = c;
        ++n;
    }
    int32_t w = 0, gap = 0, reach = -1;
    bool overlap = false;
    for (int32_t i = 0; i < n; ++i) {
        const OcrBox& b = list[i]->box;
        w = std::max(w, static_cast<int32_t>(b.x2) - b.x1);
        if (i > 0) gap = std::max(gap, static_cast<int32_t>(b.x1) - list[i - 1]->box.x2);
        // A character starting left of an earlier one's right edge suggests that the area does not
        // hold one simple row. The measured width is then no guide, and the missing count is set
        // to 0. Boxes that merely touch do not count.
        if (b.x1 < reach) overlap = true;
        reach = std::max<int32_t>(reach, b.x2);
    }
    OCR_FREE(list);
    // The 0.01 keeps a product such as 6.9999 from being cut to 6. With num 10 and rate 0.7, 7 are
    // matched and 3 missing; width 12 and gap 2 then give a step of 42.
    const int32_t matched = static_cast<int32_t>(static_cast<float>(x->num) * x->rate + 0.01f);
    const int32_t missing = overlap ? 0 : x->num - matched;
    const auto step = static_cast<uint16_t>((w + gap) * missing);
    if (direction == 0)
        box[2] = static_cast<uint16_t>(box[2] + step);
    else
        box[0] = static_cast<uint16_t>(box[0] - step);
    return 0;
}

// Widens the item's range column by column until it is a closed block of cells that holds the box.
// The caller must free *cells; it stays null, with count 0, when nothing is added.
uint32_t ls_polate_grow(const LsWork* t, uint16_t* box, const LsCandidate* item, LsCell*** cells, int32_t* count,
                        int32_t direction) {
    if (!cells || !count) return kLsMissing;
    *cells = nullptr;
    *count = 0;
    if (!t || !box || !item || !item->subcell_count) return kLsMissing;
    auto** list = static_cast<LsCell**>(OCR_MALLOC(kLsPolateMax * sizeof(LsCell*)));
    if (!list) return kLsNoMemory;
    const bool right = direction == 0;
    PlGridRange g = PlRangeOf(item);
    PlGridRange good{};
    uint32_t good_edge = 0;
    bool have_good = false, finish_current = false;
    int32_t listed = 0;
    for (int32_t pass = 0;; ++pass) {
        if (pass > 0) (right ? g.c2 : g.c1) += right ? 1 : -1;
        listed = 0;
        // Each pass lists the item's own sub-cells first, so entries from subcell_count onward are
        // the new ones; the final copy depends on this order.
        for (uint16_t k = 0; k < item->subcell_count && listed < kLsPolateMax; ++k) list[listed++] = item->subcells[k];
        bool full = true;
        for (int32_t r = g.r1; r < g.r2; ++r)
            for (int32_t c = g.c1; c < g.c2; ++c) {
                const LsCell* s = PlPolateOwner(t, r, c);
                if (!s || !s->doc_cell) {
                    // A position without an owner or document cell makes this the last pass, since
                    // widening goes on only while full holds.
                    full = false;
                    if (right)
                        --g.c2;
                    else
                        ++g.c1;
                    continue;
                }
                if (!PlHolds(list, listed, s) && listed < kLsPolateMax) list[listed++] = const_cast<LsCell*>(s);
            }
        int32_t a = 0, b = 0;
        const uint32_t first = static_cast<uint32_t>(g.c1) | static_cast<uint32_t>(g.r1) << 16;
        const uint32_t end = static_cast<uint32_t>(g.c2) | static_cast<uint32_t>(g.r2) << 16;
        // Together the two flags say that the range is a closed rectangle: a is set if listed
        // cells own each position, b if no listed cell also reaches outside. A neighbour spanning
        // one more row than the item clears b.
        ls_area_all_listed(t, first, end, list, listed, &a);
        ls_area_none_outside(t, first, end, list, listed, &b);
        uint32_t p1 = 0, p2 = 0;
        const bool boxed = g.c1 < g.c2 && PlPixelBox(t, g, &p1, &p2);
        const bool inside = boxed && PlShareInside(box, p1, p2) >= 990;
        const bool room = right ? g.c2 < t->col_end : g.c1 > t->col_first;
        // Remembers the widest closed range that does not yet hold the box, as a fallback for when
        // growth ends without success.
        if (a && b && !inside && boxed) {
            good = g;
            good_edge = right ? (p2 & 0xFFFF) : (p1 & 0xFFFF);
            have_good = true;
        }
        if (full && room) {
            if (a && b && inside) {
                finish_current = true;
                break;
            }
            continue;
        }
        finish_current = room ? inside : (a && b && inside);
        break;
    }
    int32_t out = 0;
    if (finish_current) {
        for (int32_t i = item->subcell_count; i < listed; ++i) list[out++] = list[i];
    } else if (have_good) {
        (right ? box[2] : box[0]) = static_cast<uint16_t>(good_edge);
        // Fallback: the box edge was just cut back to the border of the last closed range, and the
        // cells of that range which the item lacks are collected. The list is refilled from index
        // 0, so its old content no longer counts.
        for (int32_t r = good.r1; r < good.r2; ++r)
            for (int32_t c = good.c1; c < good.c2; ++c) {
                const LsCell* s = PlPolateOwner(t, r, c);
                if (!s || !s->doc_cell || PlHolds(item->subcells, item->subcell_count, s) || PlHolds(list, out, s))
                    continue;
                if (out < kLsPolateMax) list[out++] = const_cast<LsCell*>(s);
            }
    }
    if (out == 0) {
        OCR_FREE(list);
        return 0;
    }
    *cells = list;
    *count = out;
    return 0;
}

// Handles fixed nodes of mode 1 that have an item pick but no data pick, and of these the first
// pick. An error ends the whole run, while items handled before it keep their new areas.
uint32_t ls_polate_items(const DocStructure* doc, LsWork* tables, int32_t table_count,
                         const LsNodeStrings* node_strings) {
    for (int32_t ti = 0; tables && ti < table_count; ++ti) {
        LsWork* t = &tables[ti];
        for (uint16_t i = 0; t->nodes && i < t->node_count; ++i) {
            const LsNodeWork* n = t->nodes[i];
            if (!n || n->state != kLsNodeFixed || n->mode != 1 || !n->item_pick_count || n->data_pick_count) continue;
            LsCandidate* item = n->item_picks[0];
            if (!item || !item->extract) continue;
            const LsExtract* x = item->extract;
            // For strings flagged as one-line, the first and last characters must overlap
            // vertically: 100 to 120 and 118 to 140 pass, 100 to 120 and 120 to 140 do not.
            if (PlStringFlags(n, item, node_strings) & kLsStringOneLine) {
                if (x->num < 2 || !x->chars || !x->chars[0] || !x->chars[x->num - 1]) continue;
                const OcrBox& f = x->chars[0]->box;
                const OcrBox& l = x->chars[x->num - 1]->box;
                if (!(f.y1 < l.y2 && f.y2 > l.y1)) continue;
            }
            if (!x->marks || x->mark_count <= 0) continue;
            bool any = false;
            for (int32_t k = 0; k < x->mark_count; ++k) any = any || x->marks[k] != 0;
            // An unmatched last character extends to the right, an unmatched first one to the
            // left. If no character matched at all, just the right side is extended. When both
            // apply, the second call starts from the area left by the first.
            if (x->marks[x->mark_count - 1] == 0)
                if (const uint32_t r = PlPolateSide(doc, t, item, 0)) return r;
            if (x->marks[0] == 0 && any)
                if (const uint32_t r = PlPolateSide(doc, t, item, 1)) return r;
        }
    }
    return 0;
}
