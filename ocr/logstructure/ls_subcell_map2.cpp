// The sub-cell map of the second generation: the chosen definitions of every
// work cell, and the map of box and group entries of a table work.
#include "ocr/logstructure/LsSubCellMap2.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"

#include <algorithm>
#include <cstring>

namespace {

// Links the chosen candidate of each conversion node to the cells it covers, then lays a table
// work out as a grid of boxes gathered into groups. ls_mark_chosen_cells appends to the link lists
// that ls_subcell_entry_fill later copies, so it has to run before ls_SetSubCellMap2 for those
// links to show in the map. The map builder fills one entry for each box, then walks the boxes row
// by row and joins each to a group by cell, by page region or by merge target. Entries own their
// arrays but not the objects listed in them, and ls_SetSubCellMap2_free releases the arrays.
template <class T>
uint32_t AppendTo(T**& list, uint16_t& count, T* entry) {
    // The result goes to a separate pointer because a failed realloc leaves the old block alive;
    // list and count then still describe it.
    auto* grown = static_cast<T**>(OCR_REALLOC(list, sizeof(T*) * (count + 1u)));
    if (!grown) return kLsNoMemory;
    list = grown;
    list[count++] = entry;
    return 0;
}

// Copies the pointers only, so both lists name the same objects. The old value of the target is
// overwritten without being freed, and an empty source gives null with a count of 0.
template <class T>
uint32_t CopyList(T* const* from, int32_t n, T**& to, int32_t& count) {
    to = nullptr;
    count = 0;
    if (n <= 0 || !from) return 0;
    to = static_cast<T**>(OCR_MALLOC(sizeof(T*) * static_cast<size_t>(n)));
    if (!to) return kLsNoMemory;
    std::memcpy(to, from, sizeof(T*) * static_cast<size_t>(n));
    count = n;
    return 0;
}

uint32_t Pk(uint16_t x, uint16_t y) { return ls_pack(x, y); }

// True when either share exceeds its own limit. The limits are in permille and strict: with 100, a
// share of exactly 100 does not count but 101 does.
bool Overlaps(const uint16_t* a, const OcrBox& b, int32_t limit_a, int32_t limit_b) {
    int16_t sa = 0, sb = 0;
    ls_rect_overlap_permille(Pk(a[0], a[1]), Pk(a[2], a[3]), Pk(b.x1, b.y1), Pk(b.x2, b.y2), &sa, &sb);
    return sa > limit_a || sb > limit_b;
}

// Null covers a missing grid, a missing row, an empty slot and a sub-cell without an owner, so
// callers need one test only. Row and column are not range-checked here.
const LsCell* CellOf(const LsWork* w, int32_t row, int32_t col) {
    const LsSubCell* s = w->grid && w->grid[row] ? w->grid[row][col] : nullptr;
    return s ? s->owner : nullptr;
}

// Whether a match lies under a connected string of the tree.
bool UnderString(const LogicalTree* tree, const uint16_t* box) {
    for (int32_t n = 0; tree && tree->nodes && n < tree->node_count; ++n) {
        const LogicalNode* node = tree->nodes[n];
        for (int32_t s = 0; node && node->connected && s < node->connected_count; ++s)
            if (node->connected[s] && Overlaps(box, node->connected[s]->box, 100, 100)) return true;
    }
    return false;
}

// Widened before multiplying: coordinates are 16 bits wide, and a difference of 65535 squared is
// about 4.29 billion, beyond int32_t.
int64_t Sq(int32_t v) { return static_cast<int64_t>(v) * v; }

}  // namespace

uint32_t ls_mark_chosen_cells(int32_t, int32_t, LsConvert* conv) {
    for (int32_t i = 0; conv && i < conv->node_count; ++i) {
        const LsConvertNode* n = conv->nodes[i];
        const LsCandidate2* c = n ? n->state.chosen : nullptr;
        // Nodes without a chosen candidate, its object or a meta record leave the cells untouched.
        if (!c || !c->object || !n->meta) continue;
        const LsObject* o = c->object;
        const bool item = n->meta->kind == 0;
        void* link = item ? const_cast<MetaLogicalItem*>(ls_object_item(n, o))
                          : static_cast<void*>(const_cast<MetaLogicalData*>(ls_object_data(o)));
        for (int32_t k = 0; o->cell_extra && k < o->cell_count; ++k) {
            LsCell* cell = o->cell_extra[k];
            if (!cell) continue;
            // The match array keeps pace with the link array, its entry empty.
            uint16_t& count = item ? cell->item_count : cell->data_count;
            // AppendTo raises the count it is given, so each of the two lists gets its own copy.
            // The cell's count moves only after both have grown; if the second append fails, the
            // extra link lies beyond the count and is not seen.
            uint16_t links = count;
            if (const uint32_t r = AppendTo(item ? cell->item_links : cell->data_links, links, link)) return r;
            uint16_t matches = count;
            if (const uint32_t r = AppendTo(item ? cell->items : cell->data, matches, static_cast<LsCandidate*>(nullptr)))
                return r;
            ++count;
        }
    }
    return 0;
}

// Expects a zeroed entry: the link lists are set only when the cell is in use, while strings are
// gathered for any owner with a document cell. On a memory failure the arrays already made stay in
// the entry for ls_map_entry_free.
uint32_t ls_subcell_entry_fill(const LsWork* work, const LsSubCell* box, LsMapEntry* e, const LogicalTree* tree) {
    const LsCell* cell = box ? box->owner : nullptr;
    if (cell && cell->used) {
        if (CopyList(cell->item_links, cell->item_count, e->items, e->item_count)) return kLsNoMemory;
        if (CopyList(cell->data_links, cell->data_count, e->data, e->data_count)) return kLsNoMemory;
    }
    const DocNode* doc_cell = cell ? cell->doc_cell : nullptr;
    // Fixed room for 1000 strings. Both loops test n, so further strings are dropped without an
    // error. A string connected to two nodes is listed twice.
    LogicalString* found[1000];
    int32_t n = 0;
    for (int32_t i = 0; doc_cell && tree && tree->nodes && i < tree->node_count && n < 1000; ++i) {
        const LogicalNode* node = tree->nodes[i];
        for (int32_t s = 0; node && node->connected && s < node->connected_count && n < 1000; ++s) {
            LogicalString* str = node->connected[s];
            if (str && str->cells && std::find(str->cells, str->cells + str->cell_count, doc_cell) != str->cells + str->cell_count)
                found[n++] = str;
        }
    }
    if (CopyList(found, n, e->strings, e->string_count)) return kLsNoMemory;
    const uint16_t nodes = work ? work->node_count : 0;
    // One zeroed counter for each node of the work; with no nodes the pointer stays as it was,
    // which is why the counting loop tests it.
    if (nodes > 0 && !(e->node_counts = static_cast<uint16_t*>(OCR_CALLOC(nodes, sizeof(uint16_t))))) return kLsNoMemory;
    return 0;
}

// Keeps the better of *region and g, then descends into the cells of a table even if the table
// itself did not qualify. The caller must set *region beforehand, since the recursion carries the
// best block so far in it.
uint32_t ls_find_best_region(const DocBlock** region, const uint16_t* box, const DocBlock* g) {
    if (!g) return 0;
    const int32_t cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    const int32_t w = g->box.x2 - g->box.x1, h = g->box.y2 - g->box.y1;
    // The slack is 11 pixels but at most half the block's size, so the tolerated edges cannot
    // cross on a narrow block: one 10 wide gets 5.
    const int32_t gx = std::min(w / 2, 11), gy = std::min(h / 2, 11);
    const bool centre = cx >= g->box.x1 - 11 && cx <= g->box.x2 + 11 && cy >= g->box.y1 - 11 && cy <= g->box.y2 + 11;
    const bool covers = box[0] <= g->box.x1 + gx && box[2] >= g->box.x2 - gx && box[1] <= g->box.y1 + gy &&
                        box[3] >= g->box.y2 - gy;
    // A block qualifies if the box's centre lies within it, give or take 11 pixels, or if the box
    // nearly covers it.
    if (centre || covers) {
        auto cost = [&](const DocBlock* r) {
            return Sq(box[0] - r->box.x1) + Sq(box[1] - r->box.y1) + Sq(box[2] - r->box.x2) + Sq(box[3] - r->box.y2);
        };
        // The cost sums the squared differences of the four edges. Edges off by 3, 0, 4 and 0 cost
        // 25. The comparison is strict, so on a tie the block visited first stays, an outer table
        // before its inner blocks.
        if (!*region || cost(g) < cost(*region)) *region = g;
    }
    if (g->kind == kDocBlockTable)
        for (uint32_t t = 0; t < ls_region_table_count(g); ++t) {
            const DocTable* table = ls_region_tables(g)[t];
            for (uint32_t c = 0; table && c < ls_table_cell_count(table); ++c) {
                const DocNode* cell = ls_table_cells(table)[c];
                for (uint32_t b = 0; cell && cell->blocks && b < cell->block_count; ++b)
                    ls_find_best_region(region, box, cell->blocks[b]);
            }
        }
    return 0;
}

uint32_t ls_find_best_region_start(const DocBlock** region, const uint16_t* box, const DocNode* page) {
    *region = nullptr;
    for (uint32_t b = 0; page && page->blocks && b < page->block_count; ++b)
        ls_find_best_region(region, box, page->blocks[b]);
    return 0;
}

uint32_t ls_SetSubCellMap2(const LsSubCellMapInput* in) {
    if (!in || !in->work || !in->map) return kLsMissing;
    LsWork* w = in->work;
    LsSubCellMap2* m = in->map;
    // The end indexes are themselves read from the line arrays, so they must be below the counts:
    // columns 0 to 2 have col_end 3 and need four x lines.
    if (!w->x_lines || !w->y_lines || w->col_end >= w->x_count || w->row_end >= w->y_count) return kLsMissing;
    m->x1 = w->x_lines[w->col_first];
    m->y1 = w->y_lines[w->row_first];
    m->x2 = w->x_lines[w->col_end];
    m->y2 = w->y_lines[w->row_end];
    // The sizes are the end indexes, not the spans, so that work rows and columns index the arrays
    // directly. With col_first 1 and cols 3, row 2 column 1 is slot 7; slots before the first row
    // or column stay zeroed. They are set before any allocation because the free routine computes
    // its loop from them.
    m->rows = w->row_end;
    m->cols = w->col_end;
    const int32_t total = m->rows * m->cols;
    if (total <= 0) return 0;
    if (!(m->boxes = static_cast<LsMapEntry*>(OCR_CALLOC(total, sizeof(LsMapEntry))))) return kLsNoMemory;
    for (int32_t row = w->row_first; row < w->row_end; ++row)
        for (int32_t col = w->col_first; col < w->col_end; ++col) {
            LsMapEntry& e = m->boxes[col + row * m->cols];
            e.x1 = w->x_lines[col];
            e.y1 = w->y_lines[row];
            e.x2 = w->x_lines[col + 1];
            e.y2 = w->y_lines[row + 1];
            if (const uint32_t r = ls_subcell_entry_fill(w, w->grid ? w->grid[row][col] : nullptr, &e, in->tree)) return r;
        }
    // One cell over the whole area (of more than one box): group by region.
    const LsCell* first = CellOf(w, w->row_first, w->col_first);
    bool region_mode = total > 1 && first;
    for (int32_t row = w->row_first; region_mode && row < w->row_end; ++row)
        for (int32_t col = w->col_first; region_mode && col < w->col_end; ++col) {
            const LsCell* c = CellOf(w, row, col);
            // A single box without a cell, or with another group or cell index, turns region mode
            // off.
            region_mode = c && c->group == first->group && c->cell_index == first->cell_index;
        }
    if (!(m->group_of = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * static_cast<size_t>(total)))))
        return kLsNoMemory;
    // -1 means that the box has no group yet, which the merge lookup below relies on.
    std::fill(m->group_of, m->group_of + total, -1);
    // Each box opens at most one group, so total entries are enough for the groups and their keys.
    if (!(m->groups = static_cast<LsMapEntry*>(OCR_CALLOC(total, sizeof(LsMapEntry))))) return kLsNoMemory;
    struct Key {
        const void* region;
        int32_t table, cell;
    };
    auto* keys = static_cast<Key*>(OCR_CALLOC(total, sizeof(Key)));
    if (!keys) return kLsNoMemory;
    uint32_t r = 0;
    for (int32_t row = w->row_first; !r && row < w->row_end; ++row)
        for (int32_t col = w->col_first; !r && col < w->col_end; ++col) {
            const int32_t at = col + row * m->cols;
            const LsMapEntry& box = m->boxes[at];
            const uint16_t bb[4] = {box.x1, box.y1, box.x2, box.y2};
            const LsCell* cell = CellOf(w, row, col);
            Key key{nullptr, -1, -1};
            if (region_mode) {
                const DocBlock* g = nullptr;
                ls_find_best_region_start(&g, bb, in->page);
                key.region = g;
            } else if (cell) {
                key.table = cell->group;
                key.cell = cell->cell_index;
            }
            int32_t join = -1;
            // A null region or a missing cell matches nothing, so such boxes do not fall together
            // under their empty keys.
            for (int32_t g = 0; g < m->group_count && join < 0; ++g)
                if (region_mode ? (key.region && keys[g].region == key.region)
                                : (cell && keys[g].table == key.table && keys[g].cell == key.cell))
                    join = g;
            // A merged cell takes the group of its target's first box. That works only if the walk
            // has already passed that box; otherwise the lookup gives -1 and a new group opens.
            if (join < 0 && cell && cell->merged_into) {
                const LsCell* to = cell->merged_into;
                if (to->row_first < m->rows && to->col_first < m->cols) join = m->group_of[to->col_first + to->row_first * m->cols];
            }
            if (join >= 0) {
                m->group_of[at] = join;
                // Only the g-extent grows. If boxes spanning 100 to 200 and 200 to 350 join, gx1
                // to gx2 is 100 to 350 while x1 to x2 stays 100 to 200. Links and strings remain
                // those of the first box.
                LsMapEntry& gr = m->groups[join];
                gr.gx1 = std::min(gr.gx1, box.x1);
                gr.gy1 = std::min(gr.gy1, box.y1);
                gr.gx2 = std::max(gr.gx2, box.x2);
                gr.gy2 = std::max(gr.gy2, box.y2);
                continue;
            }
            const int32_t g = m->group_count++;
            keys[g] = key;
            m->group_of[at] = g;
            LsMapEntry& gr = m->groups[g];
            gr.x1 = gr.gx1 = box.x1;
            gr.y1 = gr.gy1 = box.y1;
            gr.x2 = gr.gx2 = box.x2;
            gr.y2 = gr.gy2 = box.y2;
            // The break leaves the column loop and the nonzero r ends the row loop, so the keys
            // are still freed below. What was allocated stays in the map.
            if ((r = ls_subcell_entry_fill(w, w->grid ? w->grid[row][col] : nullptr, &gr, in->tree))) break;
            gr.doc_cell = cell ? cell->doc_cell : nullptr;
            if (!gr.doc_cell) continue;
            const OcrBox& cb = gr.doc_cell->box;
            for (int list = 0; list < 2; ++list) {
                LsCandidate** matches = list == 0 ? w->items : w->data;
                const uint16_t count = list == 0 ? w->item_count : w->data_count;
                for (uint16_t k = 0; matches && k < count; ++k) {
                    const LsCandidate* mt = matches[k];
                    if (!mt || !mt->extract || (mt->flags != 0 && mt->flags != 2)) continue;
                    int16_t of_match = 0, of_cell = 0;
                    const uint16_t* a = mt->extract->area;
                    ls_rect_overlap_permille(Pk(a[0], a[1]), Pk(a[2], a[3]), Pk(cb.x1, cb.y1), Pk(cb.x2, cb.y2),
                                             &of_match, &of_cell);
                    // Matches already under a connected string are not counted again for the
                    // group.
                    if (of_match <= 100 || UnderString(in->tree, a)) continue;
                    if (gr.node_counts && mt->node_no >= 0 && mt->node_no < w->node_count) ++gr.node_counts[mt->node_no];
                }
            }
            // Stops at the first character that overlaps the document cell.
            for (uint32_t k = 0; in->doc && k < in->doc->char_count && !gr.has_text; ++k) {
                const DocChar* c = in->doc->chars[k];
                if (!c) continue;
                const uint16_t b[4] = {c->box.x1, c->box.y1, c->box.x2, c->box.y2};
                if (Overlaps(b, cb, 0, 0)) gr.has_text = 1;
            }
        }
    OCR_FREE(keys);
    return r;
}

// Releases the arrays but not the entry, which is an element of a larger array.
void ls_map_entry_free(LsMapEntry* e) {
    if (!e) return;
    OCR_FREE(e->items);
    OCR_FREE(e->data);
    OCR_FREE(e->strings);
    OCR_FREE(e->node_counts);
    e->items = e->data = nullptr;
    e->strings = nullptr;
    e->node_counts = nullptr;
    e->item_count = e->data_count = e->string_count = 0;
}

void ls_map_entry_free2(LsMapEntry* e) { ls_map_entry_free(e); }

void ls_SetSubCellMap2_free(LsSubCellMap2* m) {
    if (!m) return;
    // Taken before rows and cols are cleared at the end; each of the four entry arrays is walked
    // over this same length.
    const int32_t total = m->rows * m->cols;
    for (int32_t i = 0; i < total; ++i) {
        if (m->boxes) ls_map_entry_free(&m->boxes[i]);
        if (m->groups) ls_map_entry_free(&m->groups[i]);
        if (m->first) ls_map_entry_free2(&m->first[i]);
        if (m->second) ls_map_entry_free2(&m->second[i]);
    }
    for (LsMapEntry** a : {&m->boxes, &m->groups, &m->first, &m->second}) {
        OCR_FREE(*a);
        *a = nullptr;
    }
    OCR_FREE(m->group_of);
    m->group_of = nullptr;
    m->rows = m->cols = 0;
    m->group_count = 0;
}
