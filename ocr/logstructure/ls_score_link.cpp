// Link costs between item candidates and the candidates of their child
// nodes: inside a ruled table from the layout of its grid, over the whole
// page from free geometry, and the settling of links whose parent choice is
// already clear. A small cost is a strong link. Nothing here allocates.
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Limits of the stack arrays and of the links counted per parent. Going past one of them ends the
// step with an error code instead of dropping entries silently.
constexpr int32_t kSlVisitedMax = 2000, kSlCollectMax = 500, kSlChildMax = 100, kSlSettleMax = 2000;

// Several grid positions can lead to the same owner when a cell spans rows or columns, which is
// why callers remove duplicates. Row and column are not checked, so they must lie inside the grid.
const LsCell* SlOwnerAt(const LsWork* t, int32_t r, int32_t c) {
    if (!t->grid || !t->grid[r]) return nullptr;
    const LsSubCell* s = t->grid[r][c];
    return s ? s->owner : nullptr;
}

// Boxes are x1, y1, x2, y2. Touching edges do not count: 10 to 20 and 20 to 30 do not overlap.
bool SlOverlapX(const uint16_t* a, const uint16_t* b) { return a[0] < b[2] && a[2] > b[0]; }
bool SlOverlapY(const uint16_t* a, const uint16_t* b) { return a[1] < b[3] && a[3] > b[1]; }

int32_t SlIndexOf(LsCandidate* const* list, uint16_t count, const LsCandidate* c) {
    for (uint16_t i = 0; list && i < count; ++i)
        if (list[i] == c) return i;
    return -1;
}

// The matrix entry of level `level` of node work g at the row of M in f's
// item candidates and the column of x in g's item or data candidates; null
// when either position or the matrix is missing.
float* SlCostSlot(const LsParams* p, const LsCandidate* m, const LsCandidate* x, const LsNodeWork* f,
                const LsNodeWork* g, int32_t level, bool x_is_data) {
    // Rows and columns are positions in the candidate lists, so those lists must keep their order
    // from the sizing of the matrices until the links are settled. The scorers take null as a pair
    // that has no link to score, not as an error.
    if (!f || !g || level < 0 || level >= p->tree.ancestor_depth || !g->matrices || !g->matrices[level]) return nullptr;
    const int32_t row = SlIndexOf(f->item_cands, f->item_cand_count, m);
    const int32_t col =
        x_is_data ? SlIndexOf(g->data_cands, g->data_cand_count, x) : SlIndexOf(g->item_cands, g->item_cand_count, x);
    if (row < 0 || col < 0) return nullptr;
    if (g->matrix_rows && row >= g->matrix_rows[level]) return nullptr;
    if (g->matrix_cols && col >= g->matrix_cols[level]) return nullptr;
    return &g->matrices[level][row][col];
}

// Turns a score into a cost and keeps the cheaper of old and new. A score of 4 offers 0.25, which
// replaces 0.5 but not 0.2. The floor limits the offered cost to about a million and also catches
// zero and negative scores.
void SlStoreMin(float* slot, float v) {
    if (!(v >= 1e-6f)) v = 1e-6f;  // also catches a value that is not a number
    *slot = std::min(*slot, 1.0f / v);
}

// Steps from x's node up to the first ancestor of f's node number.
int32_t SlLinkLevel(const LsNodeWork* x, const LsNodeWork* f) {
    // Gives 0 for the parent, 1 for the grandparent and so on, which is the matrix level used for
    // the pair. The node itself is not tested, so a candidate gets -1 against its own node unless
    // an ancestor repeats the number.
    if (!x || !f || !f->info) return -1;
    int32_t steps = 0;
    for (const LsNodeWork* a = x->parent; a; a = a->parent, ++steps)
        if (a->info && a->info->node_no == f->info->node_no) return steps;
    return -1;
}

// The search begins at the grandparent; a parent that allows several strings does not count by
// itself.
bool SlAncestorWithStrings(const LsNodeWork* data_node) {
    const LsNodeWork* a = data_node && data_node->parent ? data_node->parent->parent : nullptr;
    for (; a; a = a->parent)
        if (a->info && a->info->max_str_no > 1) return true;
    return false;
}

// These readers give 0 for a missing node or info, so such a node is scored as an ordinary one
// without clique, fore nodes or upper links.
int16_t SlClique(const LsNodeWork* w) { return w && w->info ? w->info->clique_flag : 0; }
uint16_t SlForeCount(const LsNodeWork* w) { return w && w->info ? w->info->fore_count : 0; }
int16_t SlUpperItem(const LsNodeWork* w) { return w && w->info ? w->info->upper_item : 0; }

// A slow fall with distance for clique nodes: 1.0 at distance 0, 0.91 at 10 and about 0.02 at 33.
// From 34 on it is negative and SlStoreMin raises it to the floor.
float SlLoose(int16_t d) {
    const float df = d;
    return (1.0f - df * df / 1000.0f) * 0.9f + 0.1f;
}

// Whether the first non-empty pattern of a data hit's word holds a wildcard.
bool SlFirstPatternWild(const LsCandidate* x) {
    // The entry is read as a data word, so x must be a data candidate. Only the first non-empty
    // pattern decides; a word with no usable pattern counts as wild.
    const auto* word = static_cast<const LsDataWord*>(x->entry);
    if (!word || !word->patterns) return true;
    for (int32_t i = 0; i < word->pattern_count; ++i) {
        const LsDataPattern& pt = word->patterns[i];
        if (!pt.text || !pt.text[0]) continue;
        if (std::strchr(pt.text, 0x08)) return true;
        for (int32_t k = 0; pt.kinds && k < pt.length; ++k)
            if (pt.kinds[k] == kLsPatternWildcard) return true;
        return false;
    }
    return true;
}

// Copies the box of the first sub-cell into the caller's buffer and returns that buffer, or null
// when the candidate has no document cell.
const uint16_t* SlCellBox(const LsCandidate* m, uint16_t* out) {
    if (!m->subcells || !m->subcell_count || !m->subcells[0] || !m->subcells[0]->doc_cell) return nullptr;
    const OcrBox& b = m->subcells[0]->doc_cell->box;
    out[0] = b.x1;
    out[1] = b.y1;
    out[2] = b.x2;
    out[3] = b.y2;
    return out;
}

// A fixed-size list of distinct sub-cells.
struct SlCellList {
    // Entries beyond count are not initialised. Setting count to 0 empties the list, which lets
    // one list be reused for several candidates.
    const LsCell* cells[kSlCollectMax];
    int32_t count = 0;
    bool Has(const LsCell* s) const {
        for (int32_t i = 0; i < count; ++i)
            if (cells[i] == s) return true;
        return false;
    }
    // false when the list is full.
    bool Add(const LsCell* s) {
        // The duplicate test precedes the limit test, so adding a known cell succeeds even when
        // the list is full.
        if (Has(s)) return true;
        if (count >= kSlCollectMax) return false;
        cells[count++] = s;
        return true;
    }
};

// Scores the data and item candidates of the collected cells against item m. A candidate whose
// node does not descend from f gets level -1; the scorers then find no matrix entry and write
// nothing, so no filter is needed here.
uint32_t SlScoreDataList(const LsParams* p, const LsWork* t, const LsCell* c, const SlCellList& list,
                       LsCandidate* m, LsNodeWork* f, bool below) {
    for (int32_t i = 0; i < list.count; ++i) {
        const LsCell* s = list.cells[i];
        for (uint16_t k = 0; s->data && k < s->data_count; ++k) {
            LsCandidate* x = s->data[k];
            if (!x) continue;
            const int32_t level = SlLinkLevel(x->node, f);
            const uint32_t r = below ? ls_score_data_below(p, t, c, s, m, x, f, x->node, level)
                                     : ls_score_data_right(p, t, c, s, m, x, f, x->node, level);
            if (r) return r;
        }
        for (uint16_t k = 0; s->items && k < s->item_count; ++k) {
            LsCandidate* x = s->items[k];
            if (!x) continue;
            const int32_t level = SlLinkLevel(x->node, f);
            const uint32_t r = below ? ls_score_item_below(p, t, c, s, m, x, f, x->node, level)
                                     : ls_score_item_right(p, t, c, s, m, x, f, x->node, level);
            if (r) return r;
        }
    }
    return 0;
}

}  // namespace

// ---- Inner tables ----

uint32_t ls_score_data_in_cell(const LsParams* p, LsCandidate* m, LsCandidate* x, LsNodeWork* f, LsNodeWork* g,
                               int32_t level) {
    // Scores data in the same cell as its item, with direct geometry in place of grid distances.
    // The cost is assigned outright and not compared with an earlier one. A rejected pair leaves
    // its matrix entry as it was.
    if (!p || !m || !x || !m->extract || !x->extract || !g) return 0;
    const uint16_t* A = m->extract->area;
    const uint16_t* E = m->extract->e_area;
    const uint16_t* D = x->extract->area;
    const int32_t nm = p->tree.near_margin;
    // The early returns drop data that ends above the item, items that start too far right of or
    // below the start of the data, and data too far to the right. The last limit is lifted for
    // clique nodes.
    if (A[1] >= D[3]) return 0;
    if (E[0] > D[0] + nm && E[2] > D[2] && (E[3] > D[1] || E[0] > D[2])) return 0;
    if (E[1] > D[1] + nm) return 0;
    if (SlClique(g) <= 1 && static_cast<int32_t>(D[0]) - E[2] > p->tree.data_reach) return 0;
    int16_t se = 0, sd = 0;
    if (const uint32_t r = ls_rect_overlap_permille(ls_pack(E[0], E[1]), ls_pack(E[2], E[3]), ls_pack(D[0], D[1]),
                                                    ls_pack(D[2], D[3]), &se, &sd))
        return r;
    bool overlap = false;
    if (se || sd) {
        // Overlapping boxes are accepted just for a direct parent, and not when the item starts
        // both right of and below the data. The wildcard result then decides whether the overlap
        // earns the low starting cost below.
        if (E[0] > D[0] && E[1] > D[1]) return 0;
        if (g->parent != m->node) return 0;
        overlap = SlFirstPatternWild(x);
    }
    float* slot = SlCostSlot(p, m, x, f, g, level, true);
    if (!slot) return 0;
    if (SlClique(g) > 1) {
        // Clique members get one flat cost if they share a row or column range with the item.
        // Otherwise the entry stays unchanged.
        if (SlOverlapX(E, D) || SlOverlapY(E, D)) *slot = 0.5f;
        return 0;
    }
    uint16_t near = 0;
    float cost;
    // Tries three gaps in turn and takes the cost of the first that fits. The comma in each
    // condition makes the call fill near before it is tested.
    if (ls_data_near_item(p, m, x, static_cast<uint16_t>(p->tree.near_gap), &near), near)
        cost = 0.33333334f;
    else if (ls_data_near_item(p, m, x, static_cast<uint16_t>(p->tree.mid_gap), &near), near)
        cost = 0.35714287f;
    else if (ls_data_near_item(p, m, x, static_cast<uint16_t>(p->tree.far_gap), &near), near)
        cost = 0.3846154f;
    else
        cost = overlap ? 0.33333334f : 0.5f;
    uint16_t cell[4];
    const uint16_t* box = SlCellBox(m, cell);
    uint16_t big = 0;
    if (box) ls_item_size_test(E, box, &big);
    // An item that passes the size test against its cell has its cost cut to a third, for example
    // from 0.333 to 0.111.
    if (big == 1) cost /= 3.0f;
    const float ds = p->limits.distance_scale;
    // On the same row, data that begins before the item's extended end halves the cost. Otherwise
    // the cost grows with the square of the gap: with a distance scale of 1, a gap of 50
    // multiplies it by 1.25.
    if (A[1] < D[3] && D[1] < A[3] && E[0] < D[0] + p->limits.edge_slack) {
        if (E[2] > D[0]) {
            cost *= 0.5f;
        } else {
            const float dx = static_cast<float>(static_cast<int32_t>(D[0]) - A[2]);
            cost *= 1.0f + dx * dx / ds / 10000.0f;
        }
    } else {
        const float dx = static_cast<float>(static_cast<int32_t>(D[0]) - A[0]);
        const float dy = static_cast<float>(static_cast<int32_t>(D[1]) - A[1]);
        const float w = box ? static_cast<float>(static_cast<int32_t>(box[2]) - box[0]) : 0.0f;
        // Off the row, the vertical offset is not divided by the distance scale, so an offset of
        // 100 adds a full 1 to the factor. The cell width adds a penalty of its own, which is 0
        // when there is no cell box.
        cost *= 1.0f + (dx * dx / ds + (w / ds) * (w / ds) + dy * dy) / 10000.0f;
    }
    *slot = cost;
    return 0;
}

uint32_t ls_score_item_in_cell(const LsParams* p, LsCandidate* m, LsCandidate* x, LsNodeWork* f, LsNodeWork* g,
                               int32_t level) {
    // Scores a child item in the same cell. The first part handles a child level with or below the
    // parent, the last part a child that ends above it. As for data, the cost is assigned
    // outright.
    if (!p || !m || !x || !m->extract || !x->extract || !g) return 0;
    const uint16_t* A = m->extract->area;
    const uint16_t* E = m->extract->e_area;
    const uint16_t* D = x->extract->area;
    const uint16_t* Q = x->extract->e_area;
    const int32_t nm = p->tree.near_margin;
    if (A[1] < D[3]) {
        if (E[0] > Q[0] + nm || E[1] > Q[1] + nm) return 0;
        int16_t se = 0, sq = 0;
        if (const uint32_t r = ls_rect_overlap_permille(ls_pack(E[0], E[1]), ls_pack(E[2], E[3]),
                                                        ls_pack(Q[0], Q[1]), ls_pack(Q[2], Q[3]), &se, &sq))
            return r;
        bool nested = false;
        if (se || sq) {
            // Overlapping items are normally rejected. The exception is a direct child sharing the
            // left or top edge, where the parent's share is above the overlap limit and the
            // child's below it; that pair is costed like adjacent boxes.
            if (!((E[0] == Q[0] || E[1] == Q[1]) && se > p->tree.overlap_limit && sq < p->tree.overlap_limit &&
                  g->parent == m->node))
                return 0;
            nested = true;
        }
        float* slot = SlCostSlot(p, m, x, f, g, level, false);
        if (!slot) return 0;
        uint16_t adj = 0;
        ls_boxes_adjacent(A, D, static_cast<uint16_t>(p->tree.near_gap), &adj);
        float cost = adj || nested ? 0.07575758f : 0.16666667f;
        uint16_t cell[4], big = 0;
        if (const uint16_t* box = SlCellBox(m, cell)) ls_item_size_test(E, box, &big);
        if (big == 1) cost /= 3.0f;
        *slot = cost;
        return 0;
    }
    // A child above its parent is accepted only if its node has one of the two upper-item bits,
    // and if it is not too far to the left.
    if ((SlUpperItem(g) & 3) && Q[0] + nm >= E[0] && Q[3] + nm >= E[1])
        if (float* slot = SlCostSlot(p, m, x, f, g, level, false)) *slot = 0.045454547f;
    return 0;
}

uint32_t ls_score_data_below(const LsParams* p, const LsWork* t, const LsCell* c, const LsCell* s,
                             LsCandidate* m, LsCandidate* x, LsNodeWork* f, LsNodeWork* g, int32_t level) {
    // Scores data in a cell below the item's cell from grid distance and column alignment. For
    // example, one step down with equal columns and a bottom edge 100 lower gives 0.9099 * 1.4 *
    // 1.2 = 1.529, a cost of about 0.654.
    if (!p || !m || !x || !m->extract || !x->extract) return 0;
    float* slot = SlCostSlot(p, m, x, f, g, level, true);
    if (!slot) return 0;
    int16_t d = 0;
    ls_cell_distance_down(t, c, s, &d);
    if (SlClique(g) >= 2) {
        SlStoreMin(slot, SlLoose(d));
        return 0;
    }
    // When both nodes have fore nodes, one step of distance is forgiven, so a distance of 1 counts
    // as 0.
    if (d > 0 && SlForeCount(m->node) && SlForeCount(g)) --d;
    const uint16_t* A = m->extract->area;
    const uint16_t* E = m->extract->e_area;
    const uint16_t* D = x->extract->area;
    const float df = d;
    // The base is 1.0 at distance 0, 0.9 at 1 and 0.1 at 3, and negative beyond that. The last
    // term changes by a millionth per unit of height, so it mainly ranks candidates that are
    // otherwise equal.
    float v = (1.0f - df * df / 9.0f) * 0.9f + 0.1f +
              static_cast<float>(10000 - (static_cast<int32_t>(D[3]) - A[3])) / 1000000.0f;
    const bool first = c->col_first == s->col_first, end = c->col_end == s->col_end;
    if (first && end)
        v *= 1.4f;
    else if (first || end)
        v *= 1.2f;
    // A cell sticking out of the item's columns is marked down to 0.43. If the data itself still
    // overlaps the item horizontally, the 2.5 brings the factor back to about 1.09.
    if (s->col_first < c->col_first || s->col_end > c->col_end) {
        v *= 0.4347826f;
        if (SlOverlapX(E, D)) v *= 2.5f;
    } else {
        v *= 1.2f;
    }
    if (SlAncestorWithStrings(g)) v *= 1.5f;
    SlStoreMin(slot, v);
    return 0;
}

uint32_t ls_score_item_below(const LsParams* p, const LsWork* t, const LsCell* c, const LsCell* s,
                             LsCandidate* m, LsCandidate* x, LsNodeWork* f, LsNodeWork* g, int32_t level) {
    // The same scheme as for data below, but the fall is gentler, reaching 0.1 at distance 7
    // instead of 3, and the alignment factors are larger. One step down with equal columns gives
    // 0.9816 * 4.2 * 3.6 = 14.84, a cost of about 0.067. No extracts are needed, because only cell
    // positions enter.
    if (!p || !m || !x) return 0;
    float* slot = SlCostSlot(p, m, x, f, g, level, false);
    if (!slot) return 0;
    int16_t d = 0;
    ls_cell_distance_down(t, c, s, &d);
    if (SlClique(g) >= 2) {
        SlStoreMin(slot, SlLoose(d));
        return 0;
    }
    if (d > 0 && SlForeCount(m->node) && SlForeCount(g)) --d;
    const float df = d;
    float v = (1.0f - df * df / 49.0f) * 0.9f + 0.1f;
    if (c->col_first == s->col_first && c->col_end == s->col_end) v *= 4.2f;
    v *= (s->col_first < c->col_first || s->col_end > c->col_end) ? 0.4347826f : 3.6000001f;
    SlStoreMin(slot, v);
    return 0;
}

uint32_t ls_score_data_right(const LsParams* p, const LsWork* t, const LsCell* c, const LsCell* s,
                             LsCandidate* m, LsCandidate* x, LsNodeWork* f, LsNodeWork* g, int32_t level) {
    // The counterpart of ls_score_data_below with rows in place of columns, plus a bonus when item
    // and data overlap vertically. One step right with equal rows, such an overlap and a right
    // edge 200 further on gives 0.9098 * 2.0328 = 1.849, a cost of about 0.541.
    if (!p || !m || !x || !m->extract || !x->extract) return 0;
    float* slot = SlCostSlot(p, m, x, f, g, level, true);
    if (!slot) return 0;
    int16_t d = 0;
    ls_cell_distance_right(t, c, s, &d);
    if (SlClique(g) >= 2) {
        SlStoreMin(slot, SlLoose(d));
        return 0;
    }
    if (d > 0 && SlForeCount(m->node) && SlForeCount(g)) --d;
    const uint16_t* A = m->extract->area;
    const uint16_t* E = m->extract->e_area;
    const uint16_t* D = x->extract->area;
    const bool vertical = SlOverlapY(E, D);
    const float df = d;
    float v = (1.0f - df * df / 9.0f) * 0.9f + 0.1f +
              static_cast<float>(10000 - (static_cast<int32_t>(D[2]) - A[2])) / 1000000.0f;
    const bool first = c->row_first == s->row_first, end = c->row_end == s->row_end;
    // The vertical bonus can apply twice, once here for a shared row edge and again below for a
    // cell that stays within the item's rows.
    if (first || end) {
        v *= first && end ? 1.4f : 1.2f;
        if (vertical) v *= 1.1f;
    }
    if (s->row_first < c->row_first || s->row_end > c->row_end) {
        v *= 0.4347826f;
        if (vertical) v *= 2.5f;
    } else {
        v *= 1.2f;
        if (vertical) v *= 1.1f;
    }
    if (SlAncestorWithStrings(g)) v *= 1.5f;
    SlStoreMin(slot, v);
    return 0;
}

uint32_t ls_score_item_right(const LsParams* p, const LsWork* t, const LsCell* c, const LsCell* s,
                             LsCandidate* m, LsCandidate* x, LsNodeWork* f, LsNodeWork* g, int32_t level) {
    // Mirrors ls_score_item_below, with row alignment taking the place of column alignment; a
    // change to the factors of one probably belongs in the other too.
    if (!p || !m || !x) return 0;
    float* slot = SlCostSlot(p, m, x, f, g, level, false);
    if (!slot) return 0;
    int16_t d = 0;
    ls_cell_distance_right(t, c, s, &d);
    if (SlClique(g) >= 2) {
        SlStoreMin(slot, SlLoose(d));
        return 0;
    }
    if (d > 0 && SlForeCount(m->node) && SlForeCount(g)) --d;
    const float df = d;
    float v = (1.0f - df * df / 49.0f) * 0.9f + 0.1f;
    if (c->row_first == s->row_first && c->row_end == s->row_end) v *= 4.2f;
    v *= (s->row_first < c->row_first || s->row_end > c->row_end) ? 0.4347826f : 3.6000001f;
    SlStoreMin(slot, v);
    return 0;
}

uint32_t ls_score_item_above(const LsParams* p, const LsWork*, const LsCell* c, const LsCell* s,
                             LsCandidate* m, LsCandidate* x, LsNodeWork* f, LsNodeWork* g, int32_t level,
                             int32_t) {
    // Distance does not enter, since the caller offers no more than the first two cells above each
    // column. Equal columns give 5.435 * 1.2, a cost of about 0.153. A cell that sticks out but
    // shares one edge costs about 0.92, and one sharing no edge about 2.33.
    if (!p || !m || !x) return 0;
    float* slot = SlCostSlot(p, m, x, f, g, level, false);
    if (!slot) return 0;
    if (SlClique(g) >= 2) {
        SlStoreMin(slot, 0.999424f);
        return 0;
    }
    const bool first = c->col_first == s->col_first, end = c->col_end == s->col_end;
    const float h = first && end ? 5.435347f : 0.9882449f;
    float v;
    if (s->col_first < c->col_first || s->col_end > c->col_end)
        v = (first || end) ? h * 1.1f : h * 0.4347826f;
    else
        v = h * 1.2f;
    SlStoreMin(slot, v);
    return 0;
}

// Scores the items of one cell against candidates in the same cell, below, to the right and above,
// and lastly against diagonal children. Packed positions hold the column in the low and the row in
// the high 16 bits, so 0x00030002 is row 3, column 2. The end position is exclusive.
uint32_t ls_score_cell_links(const LsParams* p, LsWork* t, uint32_t range_start, uint32_t range_end,
                             const LsCell* c, const uint16_t* parent_index, uint16_t link_count) {
    if (!p || !t || !c) return kLsMissing;
    if (!c->items || !c->item_count) return 0;
    const int32_t col0 = range_start & 0xFFFF, row0 = range_start >> 16;
    const int32_t col1 = range_end & 0xFFFF, row1 = range_end >> 16;
    SlCellList below, right, above1, above2;
    for (uint16_t mi = 0; mi < c->item_count; ++mi) {
        LsCandidate* m = c->items[mi];
        if (!m) continue;
        LsNodeWork* f = m->node;
        int32_t children = 0;
        // Counts the links naming this item's node as parent; the hundredth one stops the scoring
        // with an error.
        for (uint16_t i = 0; parent_index && i < link_count; ++i)
            if (parent_index[i] == static_cast<uint16_t>(m->node_no) && ++children >= kSlChildMax) return kLsMissing;
        // Same cell.
        for (uint16_t k = 0; c->data && k < c->data_count; ++k) {
            LsCandidate* x = c->data[k];
            const int32_t level = x ? SlLinkLevel(x->node, f) : -1;
            if (level < 0) continue;
            if (const uint32_t r = ls_score_data_in_cell(p, m, x, f, x->node, level)) return r;
        }
        for (uint16_t k = 0; k < c->item_count; ++k) {
            // The item meets itself in this loop, but its own node is normally not its ancestor,
            // so level -1 skips it.
            LsCandidate* x = c->items[k];
            const int32_t level = x ? SlLinkLevel(x->node, f) : -1;
            if (level < 0) continue;
            if (const uint32_t r = ls_score_item_in_cell(p, m, x, f, x->node, level)) return r;
        }
        // Below, within C's columns.
        below.count = 0;
        // Walks from the row after the cell to the end of the range, within the cell's own
        // columns. A spanning cell is met at several positions but listed once.
        for (int32_t r = c->row_end; r < row1; ++r)
            for (int32_t col = c->col_first; col < c->col_end; ++col) {
                const LsCell* s = SlOwnerAt(t, r, col);
                if (s && s->used && s != c && !below.Add(s)) return kLsOverLimit;
            }
        if (const uint32_t r = SlScoreDataList(p, t, c, below, m, f, true)) return r;
        // Right, over C's rows.
        right.count = 0;
        for (int32_t r = c->row_first; r < c->row_end; ++r)
            for (int32_t col = c->col_end; col < col1; ++col) {
                const LsCell* s = SlOwnerAt(t, r, col);
                if (s && s->used && s != c && !right.Add(s)) return kLsOverLimit;
            }
        if (const uint32_t r = SlScoreDataList(p, t, c, right, m, f, false)) return r;
        // Above: the first and second distinct cells over each column.
        above1.count = above2.count = 0;
        // Walks up each column and counts changes of owner, stopping at the third. Owners A A B B
        // C give the counts 1 1 2 2 3, so above1 receives A and above2 receives A and B. An empty
        // position also counts as a change, although it is not listed.
        for (int32_t col = c->col_first; col < c->col_end; ++col) {
            int32_t changes = 0;
            const LsCell* under = c;
            for (int32_t r = static_cast<int32_t>(c->row_first) - 1; r >= row0; --r) {
                const LsCell* s = SlOwnerAt(t, r, col);
                if (s != under || changes == 0) ++changes;
                under = s;
                if (changes >= 3) break;
                if (!s || !s->used) continue;
                if (changes == 1 && !above1.Add(s)) return kLsOverLimit;
                if (!above2.Add(s)) return kLsOverLimit;
            }
        }
        for (int32_t kind = 1; kind <= 2; ++kind) {
            const SlCellList& list = kind == 1 ? above1 : above2;
            for (int32_t i = 0; i < list.count; ++i) {
                const LsCell* s = list.cells[i];
                for (uint16_t k = 0; s->items && k < s->item_count; ++k) {
                    LsCandidate* x = s->items[k];
                    // Bit 1 of upper_item links to the first cell above, bit 2 to the first two. A
                    // node with both bits is scored twice for the nearest cell, which changes
                    // nothing because the smaller cost is kept.
                    if (!x || !(SlUpperItem(x->node) & (kind == 1 ? 1 : 2))) continue;
                    const int32_t level = SlLinkLevel(x->node, f);
                    if (const uint32_t r = ls_score_item_above(p, t, c, s, m, x, f, x->node, level, kind)) return r;
                }
            }
        }
        // Diagonal neighbours of child nodes that link across.
        if (m->extract && p->tree.ancestor_depth >= 1) {
            const uint16_t* ME = m->extract->e_area;
            for (uint16_t i = 0; t->items && i < t->item_count; ++i) {
                LsCandidate* fc = t->items[i];
                if (!fc || fc->flags || !fc->extract || !fc->node || !fc->node->info || !fc->node->info->matrix_flag ||
                    fc->node->parent != m->node)
                    continue;
                const uint16_t* FE = fc->extract->e_area;
                // Accepts a direct child lying below and to the left of the parent, or above and
                // to the right, with no overlap on either axis. The flat 0.8 replaces what was
                // stored before, so this step has to stay after the scoring by direction.
                if ((FE[2] < ME[0] && ME[3] < FE[1]) || (ME[2] < FE[0] && FE[3] < ME[1]))
                    if (float* slot = SlCostSlot(p, m, fc, f, fc->node, 0, false)) *slot = 0.8f;
            }
        }
    }
    (void)col0;
    return 0;
}

// The walk range picks the cells whose items act as parents, while the other range limits how far
// their neighbours are searched. A table without a grid is not an error and has nothing to score.
uint32_t ls_score_table_links(const LsParams* p, LsWork* t, uint32_t range_start, uint32_t range_end,
                              uint32_t walk_start, uint32_t walk_end, const uint16_t* parent_index,
                              uint16_t link_count) {
    if (!p || !t) return kLsMissing;
    if (!t->grid) return 0;
    const LsCell* visited[kSlVisitedMax];
    int32_t seen = 0;
    for (int32_t r = walk_start >> 16; r < static_cast<int32_t>(walk_end >> 16); ++r)
        for (int32_t col = walk_start & 0xFFFF; col < static_cast<int32_t>(walk_end & 0xFFFF); ++col) {
            const LsCell* s = SlOwnerAt(t, r, col);
            if (!s || !s->used) continue;
            bool met = false;
            // A spanning cell turns up at several positions; without this check its items would be
            // scored again from each of them.
            for (int32_t i = 0; i < seen && !met; ++i) met = visited[i] == s;
            if (met) continue;
            if (seen >= kSlVisitedMax) return kLsMissing;
            visited[seen++] = s;
            if (const uint32_t e = ls_score_cell_links(p, t, range_start, range_end, s, parent_index, link_count))
                return e;
        }
    return 0;
}

// ---- Outer table ----

uint32_t ls_booked_cover(const LsCandidate* item, const LsCandidate* data, uint16_t* flag) {
    if (!flag) return 0;
    *flag = 0;
    if (!item || !data || !item->extract || !data->extract) return 0;
    const uint16_t* I = item->extract->area;
    const uint16_t* T = data->extract->area;
    // The data may start up to 99 units left of the item; further left, a covering booking does
    // not count.
    const bool left_ok = static_cast<int32_t>(I[0]) - 100 < T[0];
    auto covers = [](const LsCandidate* b, const uint16_t* box, bool* hit) -> uint32_t {
        if (!b || !b->extract) return 0;
        const uint16_t* B = b->extract->area;
        int16_t sb = 0, sx = 0;
        const uint32_t r =
            ls_rect_overlap_permille(ls_pack(B[0], B[1]), ls_pack(B[2], B[3]), ls_pack(box[0], box[1]),
                                     ls_pack(box[2], box[3]), &sb, &sx);
        // sx is the covered share of the target box, not of the booking, so a large booking around
        // a small target qualifies.
        if (!r && sx > 700) *hit = true;
        return r;
    };
    bool hit = false;
    for (int pass = 0; pass < 2; ++pass) {
        const LsCandidate* owner = pass == 0 ? item : data;
        const uint16_t* target = pass == 0 ? T : I;
        for (int list = 0; list < 2; ++list) {
            LsCandidate* const* l = list == 0 ? owner->item_bookings : owner->data_bookings;
            const uint16_t n = list == 0 ? owner->item_booking_count : owner->data_booking_count;
            for (uint16_t i = 0; l && i < n; ++i) {
                bool covered = false;
                if (const uint32_t r = covers(l[i], target, &covered)) return r;
                if (covered && left_ok) hit = true;
            }
        }
    }
    // A wide gap cancels the hit: with the item ending at 500, data starting at 700 still counts
    // and data starting at 701 does not.
    if (hit && static_cast<int32_t>(T[0]) - I[2] > 200) hit = false;
    *flag = hit ? 1 : 0;
    return 0;
}

uint32_t ls_score_outer_data(const DocStructure* doc, const LsParams* p, const LsBooking*, LsCandidate* m,
                             LsCandidate* x, LsNodeWork* f, LsNodeWork* g, int32_t level) {
    // Scores data anywhere on the page by free geometry and assigns the cost outright. Data on
    // other rows is treated first, then data to the right on the same row, and last data that
    // overlaps the item horizontally.
    if (!p || !m || !x || !m->extract || !x->extract) return 0;
    float* slot = SlCostSlot(p, m, x, f, g, level, true);
    if (!slot) return 0;
    const uint16_t* A = m->extract->area;
    const uint16_t* E = m->extract->e_area;
    const uint16_t* D = x->extract->area;
    const float ds = p->limits.distance_scale;
    // Link weights and recognition rates divide the cost, so better candidates link more cheaply.
    // The weights must hold their scoring values here, as settling the links multiplies them
    // later.
    const float denom = m->link_weight * x->link_weight * (m->extract->rate * x->extract->rate) * 10000.0f;
    auto norm = [denom](float v) { return v / denom; };
    const int32_t gap_y = static_cast<int32_t>(D[1]) - E[3];
    const int32_t gap_x = static_cast<int32_t>(D[0]) - A[2];
    if (D[1] >= E[3] || E[1] >= D[3]) {
        // Straight below the item, the squared vertical gap counts: a gap of 20 with weights and
        // rates of 1 costs 400 / 10000 = 0.04. Placements that do not fit get 1e8, far above such
        // values.
        if (D[0] < E[2] && E[0] < D[2]) {
            *slot = E[3] < D[1] ? norm(static_cast<float>(gap_y) * static_cast<float>(gap_y)) : 1e8f;
        } else if (E[2] < D[0] && E[3] < D[1]) {
            // For data below and to the right, the offset is measured from the item's left edge
            // and added to the vertical term, so a step to the side costs extra.
            const float dx = static_cast<float>(static_cast<int32_t>(D[0]) - E[0]) / (ds / 9.0f);
            *slot = norm(static_cast<float>(gap_y) * static_cast<float>(gap_y) + dx * dx);
        } else {
            *slot = 1e8f;
        }
        return 0;
    }
    const float distance = static_cast<float>(gap_x) * static_cast<float>(gap_x) / ds;
    if (E[2] < D[0]) {
        uint16_t booked = 0;
        if (const uint32_t r = ls_booked_cover(m, x, &booked)) return r;
        // A booking that covers the pair holds the distance term between 0.01 and 1, so a gap
        // within the allowed 200 units cannot make the link expensive.
        if (booked) {
            float t = distance;
            if (t < 0.01f) t = 0.01f;
            if (t > 1.0f) t = 1.0f;
            *slot = norm(t);
            return 0;
        }
        const DocRegion* lm = nullptr;
        const DocRegion* ld = nullptr;
        if (const uint32_t r = ls_underline_of_item(m, doc, &lm, p)) return r;
        if (const uint32_t r = ls_underline_of_data(x, doc, &ld, p)) return r;
        // Item and data on the same ruled line, or on two lines at nearly the same height with a
        // clear gap between them, get a fixed low cost that does not depend on weights or rates.
        if (lm && ld) {
            const int32_t top_diff = std::abs(static_cast<int32_t>(ld->box.y1) - lm->box.y1);
            if (lm == ld || (static_cast<int32_t>(ld->box.x1) - lm->box.x2 > p->area.line_gap &&
                             top_diff < p->area.line_step)) {
                *slot = 0.001f;
                return 0;
            }
        }
        *slot = norm(distance);
        return 0;
    }
    *slot = (D[0] < static_cast<int32_t>(E[0]) - p->limits.edge_slack || E[2] >= D[2]) ? 1e8f : norm(0.01f);
    return 0;
}

uint32_t ls_score_outer_item(const LsParams* p, const LsBooking* stats, LsCandidate* m, LsCandidate* x,
                             LsNodeWork* f, LsNodeWork* g, int32_t level) {
    // Follows ls_score_item_in_cell, but without the cell size test and with higher costs, 0.227
    // for adjacent or nested items and 0.5 otherwise.
    if (!p || !m || !x || !m->extract || !x->extract || !g) return 0;
    const uint16_t* A = m->extract->area;
    const uint16_t* E = m->extract->e_area;
    const uint16_t* D = x->extract->area;
    const uint16_t* Q = x->extract->e_area;
    const int32_t nm = p->tree.near_margin;
    if (E[1] < Q[3]) {
        if (E[0] > Q[0] + nm || E[1] > Q[1] + nm) return 0;
        int16_t se = 0, sq = 0;
        if (const uint32_t r = ls_rect_overlap_permille(ls_pack(E[0], E[1]), ls_pack(E[2], E[3]),
                                                        ls_pack(Q[0], Q[1]), ls_pack(Q[2], Q[3]), &se, &sq))
            return r;
        bool nested = false;
        if (se || sq) {
            if (!((E[0] == Q[0] || E[1] == Q[1]) && se > p->tree.overlap_limit && sq < p->tree.overlap_limit &&
                  g->parent == m->node))
                return 0;
            nested = true;
        }
        float* slot = SlCostSlot(p, m, x, f, g, level, false);
        if (!slot) return 0;
        uint16_t adj = 0;
        ls_boxes_adjacent(A, D, static_cast<uint16_t>(p->tree.near_gap), &adj);
        *slot = adj || nested ? 0.22727273f : 0.5f;
        return 0;
    }
    // A child above its parent must start less than ten character heights to the right of it: with
    // a height of 20, less than 200 units. Without statistics the height is 0, and only a child
    // starting left of the parent can pass.
    const int32_t ch = stats ? static_cast<int32_t>(stats->char_height) : 0;
    if ((SlUpperItem(g) & 3) && Q[0] + nm >= E[0] && static_cast<int32_t>(Q[0]) - E[0] < 10 * ch &&
        Q[3] + p->tree.above_slack >= E[1])
        if (float* slot = SlCostSlot(p, m, x, f, g, level, false)) *slot = 0.045454547f;
    return 0;
}

// Compares the items of each node with the data and item candidates of the nodes below it, with no
// grid to narrow the choice. The level test discards unrelated nodes before their candidates are
// visited, which keeps the nested loops affordable.
uint32_t ls_score_outer_links(const DocStructure* doc, const LsParams* p, const LsBooking* stats, LsWork* t,
                              const uint16_t* parent_index, uint16_t link_count) {
    if (!p || !t) return kLsMissing;
    if (!t->nodes) return 0;
    for (uint16_t n = 0; n < t->node_count; ++n) {
        LsNodeWork* f = t->nodes[n];
        if (!f) continue;
        for (uint16_t mi = 0; f->item_cands && mi < f->item_cand_count; ++mi) {
            LsCandidate* m = f->item_cands[mi];
            if (!m) continue;
            int32_t children = 0;
            for (uint16_t i = 0; parent_index && i < link_count; ++i)
                if (parent_index[i] == static_cast<uint16_t>(m->node_no) && ++children >= kSlChildMax) return kLsMissing;
            // The first pass scores data candidates and the second item candidates; both use the
            // same level, since it depends on the nodes alone.
            for (int pass = 0; pass < 2; ++pass)
                for (uint16_t k = 0; k < t->node_count; ++k) {
                    LsNodeWork* g = t->nodes[k];
                    if (!g) continue;
                    const int32_t level = SlLinkLevel(g, f);
                    if (level < 0 || level >= p->tree.ancestor_depth) continue;
                    LsCandidate* const* l = pass == 0 ? g->data_cands : g->item_cands;
                    const uint16_t count = pass == 0 ? g->data_cand_count : g->item_cand_count;
                    for (uint16_t j = 0; l && j < count; ++j) {
                        if (!l[j]) continue;
                        const uint32_t r = pass == 0 ? ls_score_outer_data(doc, p, stats, m, l[j], f, g, level)
                                                     : ls_score_outer_item(p, stats, m, l[j], f, g, level);
                        if (r) return r;
                    }
                }
        }
    }
    return 0;
}

// ---- Link settling ----

namespace {

// A candidate whose parent choice is clear, with its matrix column, which serves to order
// candidates at the same height.
struct SlClear {
    LsCandidate* cand;
    int32_t column;
};

// Looks at each child candidate across its ancestor levels. If exactly one entry is below strong,
// that one is set to fixed and the others against open parent candidates become kLsNoLink. It
// needs finished costs, so it must run after scoring. A column that is still clear on a second
// call has its weight multiplied again.
uint32_t SlSettle(const LsParams* p, LsWork* t, float strong, float fixed, bool inner) {
    if (!p || !t) return kLsMissing;
    const int32_t depth = p->tree.ancestor_depth;
    SlClear clears[kSlSettleMax];
    for (uint16_t n = 0; t->nodes && n < t->node_count; ++n) {
        LsNodeWork* x = t->nodes[n];
        if (!x || !x->parent || !x->matrices || !x->matrix_cols || !x->matrices[0]) continue;
        // The last column is not a candidate column, and the row loops below leave out the last
        // row in the same way. A node with one column thus has nothing to settle.
        const int32_t cand_cols = x->matrix_cols[0] - 1;
        if (cand_cols < 1) continue;
        if (cand_cols > kSlSettleMax) return kLsOverLimit;
        int32_t clear_count = 0;
        for (int32_t c = 0; c < cand_cols; ++c) {
            LsCandidate* cand = c < x->item_cand_count ? x->item_cands[c]
                                : c < x->data_cand_count ? x->data_cands[c]
                                                         : nullptr;
            // Candidates with any flag set are left out, both here as children and below as
            // parents.
            if (!cand || cand->flags) continue;
            int32_t strong_count = 0;
            const LsNodeWork* a = x->parent;
            for (int32_t level = 0; level < depth && a; ++level) {
                float** mx = x->matrices[level];
                if (mx && c < x->matrix_cols[level])
                    for (int32_t r = 0; r < x->matrix_rows[level] - 1 && r < a->item_cand_count; ++r)
                        if (a->item_cands[r] && !a->item_cands[r]->flags && mx[r][c] < strong) ++strong_count;
                if (a->parent) a = a->parent;
            }
            // No strong entry gives nothing to settle on, and two or more leave the choice open,
            // so the column keeps its costs for later steps.
            if (strong_count != 1) continue;
            a = x->parent;
            for (int32_t level = 0; level < depth && a; ++level) {
                float** mx = x->matrices[level];
                if (mx && c < x->matrix_cols[level])
                    for (int32_t r = 0; r < x->matrix_rows[level] - 1 && r < a->item_cand_count; ++r)
                        if (a->item_cands[r] && !a->item_cands[r]->flags)
                            mx[r][c] = mx[r][c] < strong ? fixed : kLsNoLink;
                if (a->parent) a = a->parent;
            }
            clears[clear_count++] = {cand, c};
        }
        if (clear_count == 1) {
            // A lone clear candidate is strengthened tenfold for inner tables only; on the page
            // its weight stays as it is.
            if (inner) clears[0].cand->link_weight *= 10.0f;
        } else if (clear_count > 1) {
            // Orders the clear candidates from top to bottom by their upper edge. At equal height
            // the higher column comes first, and a missing extract counts as height 0.
            std::stable_sort(clears, clears + clear_count, [](const SlClear& l, const SlClear& r) {
                const uint16_t lt = l.cand->extract ? l.cand->extract->area[1] : 0;
                const uint16_t rt = r.cand->extract ? r.cand->extract->area[1] : 0;
                return lt != rt ? lt < rt : l.column > r.column;
            });
            // Higher candidates gain more: of three, the first is multiplied by 2.5 three times,
            // giving 15.625, the second gets 6.25 and the third 2.5.
            for (int32_t pos = 0; pos < clear_count; ++pos)
                for (int32_t k = 0; k < clear_count - pos; ++k) clears[pos].cand->link_weight *= 2.5f;
        }
    }
    return 0;
}

}  // namespace

// The two limits match the cost scales of their scorers: outer costs are divided by 10000 and so
// run much smaller than the inner ones. In both calls fixed lies below strong, so a settled link
// still reads as strong.
uint32_t ls_settle_links_outer(const LsParams* p, LsWork* t) { return SlSettle(p, t, 0.001f, 0.0001f, false); }
uint32_t ls_settle_links_inner(const LsParams* p, LsWork* t) { return SlSettle(p, t, 0.15f, 0.1f, true); }
