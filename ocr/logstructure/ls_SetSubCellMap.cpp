// Sub-cell maps: one map per inner table in pixel terms, with one entry per
// grid position and one per merged document cell, each holding the flags
// of the candidates in it, the tree cells that name its document cell, the
// per-node counts of candidates that fall into it without touching the
// tree, and whether any page character lies in it.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <cstring>

namespace ls_subcell_map {

// A merged cell's key: the owning sub-cell's (group, cell_index), or the
// nearest document cell for a grid that one sub-cell covers whole.
struct Key {
    // Both are -1 for a position without an owning sub-cell, so all such positions compare equal.
    int16_t group, cell_index;
    // Stays null unless one sub-cell owns the whole grid; only then does it, with the page flag,
    // decide equality instead of the pair above.
    const DocNode* doc;
    bool page;  // the page itself was the nearest (doc is then null)
};

// Reads one grid line past the position on each axis, so the last column, col_end - 1, needs
// x_lines[col_end] to exist.
void PositionBox(const LsWork* t, int32_t r, int32_t c, uint16_t* b) {
    b[0] = t->x_lines[c];
    b[1] = t->y_lines[r];
    b[2] = t->x_lines[c + 1];
    b[3] = t->y_lines[r + 1];
}

// The merged box must already hold a first position: starting from a zeroed box, mx1 and my1 could
// never move off 0.
void Widen(LsMapCell* m, const LsMapCell* pos) {
    if (pos->x1 < m->mx1) m->mx1 = pos->x1;
    if (pos->y1 < m->my1) m->my1 = pos->y1;
    if (pos->x2 > m->mx2) m->mx2 = pos->x2;
    if (pos->y2 > m->my2) m->my2 = pos->y2;
}

void CellBox(const DocNode* d, uint16_t* b) {
    b[0] = d->box.x1;
    b[1] = d->box.y1;
    b[2] = d->box.x2;
    b[3] = d->box.y2;
}

void TreeCellBox(const LogicalString* c, uint16_t* b) {
    b[0] = static_cast<uint16_t>(c->box.x1);
    b[1] = static_cast<uint16_t>(c->box.y1);
    b[2] = static_cast<uint16_t>(c->box.x2);
    b[3] = static_cast<uint16_t>(c->box.y2);
}

// True when either overlap result of any connected tree cell exceeds 100. With no tree nothing is
// touched, so every candidate counts as lying outside it.
bool TouchesTree(const LogicalTree* tree, const uint16_t* area) {
    for (int32_t n = 0; tree && tree->nodes && n < tree->node_count; ++n) {
        const LogicalNode* node = tree->nodes[n];
        for (int32_t k = 0; node && node->connected && k < node->connected_count; ++k) {
            if (!node->connected[k]) continue;
            uint16_t b[4];
            TreeCellBox(node->connected[k], b);
            int16_t sa = 0, sb = 0;
            ls_box_overlap(area, b, &sa, &sb);
            if (sa > 100 || sb > 100) return true;
        }
    }
    return false;
}

// Needs m->doc_cell and m->hits to be set. Both candidate lists feed the same counters, so a
// candidate present in both would count twice.
void CountCands(const LsWork* t, LsMapCell* m, const LogicalTree* tree) {
    uint16_t cell[4];
    CellBox(m->doc_cell, cell);
    for (int pass = 0; pass < 2; ++pass) {
        LsCandidate* const* list = pass == 0 ? t->items : t->data;
        const uint16_t count = pass == 0 ? t->item_count : t->data_count;
        for (uint16_t i = 0; list && i < count; ++i) {
            const LsCandidate* c = list[i];
            if (!c || !c->extract || (c->flags != 0 && c->flags != 2)) continue;
            // node_no indexes hits, which has exactly node_count entries, so anything outside that
            // range has to be dropped here.
            if (c->node_no < 0 || c->node_no >= t->node_count) continue;
            int16_t sa = 0, sb = 0;
            ls_box_overlap(c->extract->area, cell, &sa, &sb);
            // Only the first overlap result is tested, unlike in TouchesTree. The tree walk comes
            // second because it visits every connected cell for each candidate.
            if (sa > 100 && !TouchesTree(tree, c->extract->area)) ++m->hits[c->node_no];
        }
    }
}

// The comparisons are strict, so a character that merely shares an edge is not inside: with a cell
// ending at x2 = 50, a character starting at 50 does not count.
int16_t HasText(const DocStructure* doc, const DocNode* d) {
    for (uint32_t i = 0; doc && doc->chars && i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (c && c->box.x1 < d->box.x2 && c->box.x2 > d->box.x1 && c->box.y1 < d->box.y2 && c->box.y2 > d->box.y1)
            return 1;
    }
    return 0;
}

// Recurses together with ls_find_cell_region: each table cell is offered as a candidate and then
// searched for tables of its own, so nested tables are reached at any depth.
void CellsOfNode(DocNode** best, const uint16_t* e, const DocNode* node) {
    for (uint32_t b = 0; node && node->blocks && b < node->block_count; ++b) {
        const DocBlock* region = node->blocks[b];
        if (!region || region->kind != kLsRegionTable) continue;
        DocTable* const* tables = ls_region_tables(region);
        for (uint32_t t = 0; t < ls_region_table_count(region); ++t) {
            if (!tables[t]) continue;
            DocNode* const* cells = ls_table_cells(tables[t]);
            for (uint32_t k = 0; k < ls_table_cell_count(tables[t]); ++k)
                if (cells[k]) ls_find_cell_region(best, e, cells[k]);
        }
    }
}

}  // namespace ls_subcell_map


namespace ls_subcell_map {

// Whether box `x` is a region for `e`: e's centre lies in x widened by 11
// pixels, or e covers x up to a margin.
bool Qualifies(const uint16_t* e, const OcrBox& x) {
    // Signed values let x1 - 11 drop below zero for a box near the page's edge.
    const int32_t x1 = x.x1, y1 = x.y1, x2 = x.x2, y2 = x.y2;
    const int32_t cx = (e[0] + e[2]) / 2, cy = (e[1] + e[3]) / 2;
    const int32_t w = x2 - x1, h = y2 - y1;
    // The margin is at most 11 and shrinks to half the side for small boxes. For x from 100 to
    // 200, e must start by 111 and end at 189 or later; for a width of 8 the margin is 4, so the
    // two limits meet in the middle and do not cross.
    const int32_t gx = w > 11 ? 11 : w / 2, gy = h > 11 ? 11 : h / 2;
    const bool centre = cx >= x1 - 11 && cx <= x2 + 11 && cy >= y1 - 11 && cy <= y2 + 11;
    const bool covers = e[0] <= x1 + gx && e[2] >= x2 - gx && e[1] <= y1 + gy && e[3] >= y2 - gy;
    return centre || covers;
}

// Sum of the squared offsets of the four sides, so it is 0 only for identical boxes; offsets of 3,
// 0, 4 and 0 give 25. It is 64-bit because the square of one large 16-bit offset already exceeds
// 32 bits.
int64_t SideDistance(const uint16_t* e, const OcrBox& x) {
    const int64_t d0 = x.x1 - e[0], d1 = x.y1 - e[1], d2 = x.x2 - e[2], d3 = x.y2 - e[3];
    return d0 * d0 + d1 * d1 + d2 * d2 + d3 * d3;
}

// The nearest qualifying cell below `node`, nearer than `bound` (the page's
// own distance, or none).
void NearestBelow(DocNode** best, const uint16_t* e, const DocNode* node, int64_t bound) {
    // Searching into a separate pointer leaves *best untouched when nothing beats the bound. The
    // comparison is strict, so on a tie the page wins over the cell.
    DocNode* found = nullptr;
    CellsOfNode(&found, e, node);
    if (found && (bound < 0 || SideDistance(e, found->box) < bound)) *best = found;
}

}  // namespace ls_subcell_map

// *best is a running minimum across calls, so the caller sets it to null before the first one.
void ls_find_cell_region(DocNode** best, const uint16_t* e, DocNode* x) {
    using namespace ls_subcell_map;
    if (!best || !e || !x) return;
    // A cell is tested before the cells nested in it, and only a strictly smaller distance
    // replaces the holder, so an outer cell keeps a tie with an inner one.
    if (Qualifies(e, x->box) && (!*best || SideDistance(e, x->box) < SideDistance(e, (*best)->box))) *best = x;
    // The descent does not depend on x qualifying: a nested cell can match even if its parent does
    // not.
    CellsOfNode(best, e, x);
}

// The page is a node here, not a cell: when its own box is the nearest
// region, *best stays null and *on_page says so.
void ls_find_cell_region_start(DocNode** best, const uint16_t* e, const DocNode* page, bool* on_page) {
    using namespace ls_subcell_map;
    if (on_page) *on_page = false;
    if (!best) return;
    *best = nullptr;
    if (!e || !page) return;
    const bool page_counts = Qualifies(e, page->box);
    // A real distance is never negative, so -1 can stand for a page that sets no bound.
    NearestBelow(best, e, page, page_counts ? SideDistance(e, page->box) : -1);
    if (!*best && page_counts && on_page) *on_page = true;
}

// Expects m zeroed. After a failed allocation the arrays already made stay in m, for
// ls_SetSubCellMap_free to release. A null slot, or one without an owner, still gets its hits
// array.
uint32_t ls_map_cell_fill(const LsWork* t, const LsSubCell* slot, LsMapCell* m, const LogicalTree* tree) {
    using namespace ls_subcell_map;
    if (!t || !m) return kLsMissing;
    const LsCell* s = slot ? slot->owner : nullptr;
    if (s && s->used) {
        m->item_flag_count = s->item_count;
        m->data_flag_count = s->data_count;
        if (s->item_count) {
            m->item_flags = static_cast<int32_t*>(OCR_CALLOC(s->item_count, sizeof(int32_t)));
            if (!m->item_flags) return kLsNoMemory;
            // A null candidate is stored as 0 instead of being skipped, so index i here still
            // matches index i in the owner's list.
            for (uint16_t i = 0; i < s->item_count; ++i) m->item_flags[i] = s->items[i] ? s->items[i]->flags : 0;
        }
        if (s->data_count) {
            m->data_flags = static_cast<int32_t*>(OCR_CALLOC(s->data_count, sizeof(int32_t)));
            if (!m->data_flags) return kLsNoMemory;
            for (uint16_t i = 0; i < s->data_count; ++i) m->data_flags[i] = s->data[i] ? s->data[i]->flags : 0;
        }
    }
    if (s && s->doc_cell && tree && tree->strings) {
        // Matches are gathered on the stack first so the array can be allocated at its exact size;
        // matches beyond 1000 are dropped without an error.
        constexpr int32_t kMax = 1000;
        LogicalString* found[kMax];
        int32_t n = 0;
        for (int32_t i = 0; i < tree->string_count && n < kMax; ++i) {
            LogicalString* c = tree->strings[i];
            // The scan does not stop at a match, so a tree cell that lists the document cell twice
            // is recorded twice.
            for (uint32_t k = 0; c && c->cells && k < c->cell_count && n < kMax; ++k)
                if (c->cells[k] == s->doc_cell) found[n++] = c;
        }
        if (n) {
            m->tree_cells = static_cast<LogicalString**>(OCR_CALLOC(n, sizeof(LogicalString*)));
            if (!m->tree_cells) return kLsNoMemory;
            // Only the pointer array belongs to the map; the tree cells still belong to the tree,
            // which must outlive any use of them.
            std::memcpy(m->tree_cells, found, static_cast<size_t>(n) * sizeof(LogicalString*));
            m->tree_cell_count = n;
        }
    }
    // The counters start at zero and only CountCands raises them. With no nodes hits stays null,
    // which is why the caller tests it first.
    if (t->node_count) {
        m->hits = static_cast<uint16_t*>(OCR_CALLOC(t->node_count, sizeof(uint16_t)));
        if (!m->hits) return kLsNoMemory;
    }
    return 0;
}

// The map's pointers should be null on entry: they are overwritten without being freed, and the
// early returns leave them as they were. After an error the map may be partly built, and
// ls_SetSubCellMap_free releases what it holds.
uint32_t ls_SetSubCellMap(const LsWork* t, LsSubCellMap* map, const LogicalTree* tree, const DocNode* page,
                          const DocStructure* doc) {
    using namespace ls_subcell_map;
    if (!t || !map || !t->grid || !t->x_lines || !t->y_lines) return kLsMissing;
    map->x1 = static_cast<int16_t>(t->x_lines[t->col_first]);
    map->y1 = static_cast<int16_t>(t->y_lines[t->row_first]);
    map->x2 = static_cast<int16_t>(t->x_lines[t->col_end]);
    map->y2 = static_cast<int16_t>(t->y_lines[t->row_end]);
    // These are end indices, not counts, so positions before row_first or col_first have entries
    // too, which stay zeroed. With row_first 1, row_end 4 and col_end 3 there are 12 entries, the
    // first 3 unused, and position (2, 1) is entry 7.
    const int32_t rows = t->row_end, cols = t->col_end, n = rows * cols;
    map->rows = rows;
    map->cols = cols;
    map->hit_count = t->node_count;
    if (n <= 0) return 0;
    map->subcells = static_cast<LsMapCell*>(OCR_CALLOC(n, sizeof(LsMapCell)));
    if (!map->subcells) return kLsNoMemory;
    for (int32_t r = t->row_first; r < rows; ++r)
        for (int32_t c = t->col_first; c < cols; ++c) {
            LsMapCell* e = &map->subcells[r * cols + c];
            uint16_t b[4];
            PositionBox(t, r, c, b);
            e->x1 = b[0];
            e->y1 = b[1];
            e->x2 = b[2];
            e->y2 = b[3];
            if (const uint32_t res = ls_map_cell_fill(t, t->grid[r][c], e, tree)) return res;
        }
    auto owner = [t](int32_t r, int32_t c) -> const LsCell* {
        return t->grid[r] && t->grid[r][c] ? t->grid[r][c]->owner : nullptr;
    };
    const LsCell* first = owner(t->row_first, t->col_first);
    // True when the same (group, cell_index) owns every position; one position without an owner
    // makes it false.
    bool one_cell = n > 1 && first;
    for (int32_t r = t->row_first; one_cell && r < rows; ++r)
        for (int32_t c = t->col_first; one_cell && c < cols; ++c) {
            const LsCell* s = owner(r, c);
            one_cell = s && s->group == first->group && s->cell_index == first->cell_index;
        }
    map->cell_of = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(n) * sizeof(int32_t)));
    if (!map->cell_of) return kLsNoMemory;
    // -1 means no merged cell yet. The merged_into step below relies on it to tell whether its
    // target has been reached.
    for (int32_t i = 0; i < n; ++i) map->cell_of[i] = -1;
    // Each position opens at most one merged cell, so n entries always suffice.
    map->cells = static_cast<LsMapCell*>(OCR_CALLOC(n, sizeof(LsMapCell)));
    if (!map->cells) return kLsNoMemory;
    auto* keys = static_cast<Key*>(OCR_CALLOC(n, sizeof(Key)));
    if (!keys) return kLsNoMemory;
    // Merged cells by (group, cell_index): one slot per sub-cell of the
    // groups and one for the cells of the cell fill (-1, -1).
    int32_t slots = 1;
    for (uint16_t g = 0; t->cell_counts && g < t->group_count; ++g) slots += t->cell_counts[g];
    auto* by_key = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(slots) * sizeof(int32_t)));
    // The extra entry keeps the request above zero bytes when there are no groups, where a null
    // result could otherwise pass for lack of memory.
    auto* group_base = static_cast<int32_t*>(OCR_CALLOC(t->group_count + 1u, sizeof(int32_t)));
    if (!by_key || !group_base) {
        OCR_FREE(by_key);
        OCR_FREE(group_base);
        OCR_FREE(keys);
        return kLsNoMemory;
    }
    for (int32_t i = 0; i < slots; ++i) by_key[i] = -1;
    for (int32_t g = 0, base = 1; t->cell_counts && g < t->group_count; base += t->cell_counts[g], ++g)
        group_base[g] = base;
    // Slot 0 is for (-1, -1) and the groups follow. With cell counts 3 and 2 the bases are 1 and
    // 4, so group 1, index 1 gets slot 5 of 6. A key outside the table gives -1 and is looked up
    // by scanning keys.
    auto key_slot = [&](const Key& k) -> int32_t {
        if (k.group == -1 && k.cell_index == -1) return 0;
        if (k.group < 0 || k.group >= t->group_count || !t->cell_counts || k.cell_index < 0 ||
            k.cell_index >= t->cell_counts[k.group])
            return -1;
        return group_base[k.group] + k.cell_index;
    };
    uint32_t res = 0;
    int32_t l = 0;
    for (int32_t r = t->row_first; r < rows && !res; ++r)
        for (int32_t c = t->col_first; c < cols && !res; ++c) {
            const LsCell* s = owner(r, c);
            const int32_t pos = r * cols + c;
            const LsMapCell* p = &map->subcells[pos];
            Key key{s ? s->group : int16_t(-1), s ? s->cell_index : int16_t(-1), nullptr, false};
            // All positions would share one key here and collapse into a single merged cell, so
            // the grid is divided by the nearest document cell instead.
            if (one_cell) {
                DocNode* best = nullptr;
                const uint16_t b[4] = {p->x1, p->y1, p->x2, p->y2};
                ls_find_cell_region_start(&best, b, page, &key.page);
                key.doc = best;
            }
            int32_t found = -1;
            // by_key knows only group and index, so keys made from document cells have to use the
            // linear scan.
            const int32_t slot = one_cell ? -1 : key_slot(key);
            if (slot >= 0) {
                found = by_key[slot];
            } else {
                for (int32_t k = 0; k < l && found < 0; ++k)
                    if (one_cell ? keys[k].doc == key.doc && keys[k].page == key.page
                                 : keys[k].group == key.group && keys[k].cell_index == key.cell_index)
                        found = k;
            }
            if (found >= 0) {
                map->cell_of[pos] = found;
                Widen(&map->cells[found], p);
                continue;
            }
            // A sub-cell merged into another joins that one's merged cell
            // once its first position has one.
            if (s && s->merged_into) {
                const LsCell* into = s->merged_into;
                const int32_t at = into->row_first * cols + into->col_first;
                // The bounds are tested before cell_of is read. The column test matters as well,
                // since a column past the end would land on an entry of the next row.
                if (into->row_first < rows && into->col_first < cols && map->cell_of[at] >= 0) {
                    // by_key is not set for the joined key, so later positions of the same
                    // sub-cell pass through this step again.
                    map->cell_of[pos] = map->cell_of[at];
                    Widen(&map->cells[map->cell_of[at]], p);
                    continue;
                }
            }
            LsMapCell* m = &map->cells[l];
            map->cell_of[pos] = l;
            map->cell_count = l + 1;
            keys[l] = key;
            if (slot >= 0) by_key[slot] = l;
            // The flags and tree cells come from the first position met in row order; later
            // positions only widen the box.
            res = ls_map_cell_fill(t, t->grid[r][c], m, tree);
            if (res) break;
            // Seeds the box that Widen extends.
            m->mx1 = p->x1;
            m->my1 = p->y1;
            m->mx2 = p->x2;
            m->my2 = p->y2;
            m->doc_cell = s ? s->doc_cell : nullptr;
            m->row_first = m->col_first = m->row_last = m->col_last = -1;
            if (m->doc_cell) {
                // Counting is done for merged cells only; the entries in subcells keep their zero
                // counters.
                if (m->hits) CountCands(t, m, tree);
                m->has_text = HasText(doc, m->doc_cell);
            }
            ++l;
        }
    // A failed fill leaves its cell counted for the release.
    if (!res) map->cell_count = l;
    OCR_FREE(keys);
    OCR_FREE(by_key);
    OCR_FREE(group_base);
    return res;
}

// Frees what the map owns but not the map itself, nor the document and tree cells it points to.
void ls_SetSubCellMap_free(LsSubCellMap* map) {
    using namespace ls_subcell_map;
    if (!map) return;
    for (int pass = 0; pass < 2; ++pass) {
        LsMapCell* list = pass == 0 ? map->subcells : map->cells;
        // Every grid entry is visited, including those never filled, so rows and cols must still
        // hold the values used for the allocation.
        const int32_t n = pass == 0 ? map->rows * map->cols : map->cell_count;
        for (int32_t i = 0; list && i < n; ++i) {
            OCR_FREE(list[i].item_flags);
            OCR_FREE(list[i].data_flags);
            OCR_FREE(list[i].tree_cells);
            OCR_FREE(list[i].hits);
        }
        OCR_FREE(list);
    }
    OCR_FREE(map->cell_of);
    // With the lists null, a second call skips the loops over entries even though rows and cols
    // keep their values.
    map->subcells = nullptr;
    map->cells = nullptr;
    map->cell_of = nullptr;
    map->cell_count = 0;
}
