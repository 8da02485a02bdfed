// The last assignment step of an inner table: item candidates dropped by the
// set builders although they stand just above, left of or inside the table
// are re-admitted and checked again; each that lies in no cell of the table
// is paired with a data candidate of a still unplaced child node to its
// right or below it, within the rescue distances, unless the pair collides
// with what the table has placed.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Tries to place item candidates that a rescue step brings back into an inner table, and exports
// two helpers that hang data candidates on nodes by box overlap. Each node's list lengths are
// noted first, so that growth afterwards shows which items came back; the grown nodes are checked
// again before the booking lists are rebuilt. Items still without a cell are then taken one by
// one: PlTarget chooses a node, PlWinner a data candidate of it, and PlCollides may veto the pair.
// Accepted pairs change node state, which the later rounds read. A pair that ends up as the only
// one gets separate treatment at the end.
constexpr int16_t kPlPairMode = 16, kPlSingleMode = 2;
constexpr int32_t kPlFreeMax = 100;

const uint16_t* PlBox(const LsCandidate* c) { return c->extract->area; }

bool PlOverlap(const uint16_t* a, const uint16_t* b) {
    int16_t sa = 0, sb = 0;
    ls_box_overlap(a, b, &sa, &sb);
    return sa > 0 && sb > 0;
}

// The candidate with the highest belief above the node's none belief, the
// first of equal ones; null when none.
const LsCandidate* PlBest(LsCandidate* const* list, uint16_t count, float floor) {
    const LsCandidate* best = nullptr;
    float top = floor;
    for (uint16_t i = 0; list && i < count; ++i)
        if (list[i] && list[i]->extract && list[i]->belief > top) {
            best = list[i];
            top = list[i]->belief;
        }
    return best;
}
const LsCandidate* PlBestItem(const LsNodeWork* w) { return PlBest(w->item_cands, w->item_cand_count, w->none_belief); }
const LsCandidate* PlBestData(const LsNodeWork* w) { return PlBest(w->data_cands, w->data_cand_count, w->none_belief); }

bool PlOpen(const LsNodeWork* w) { return w && w->state == 0 && w->data_cand_count > 0; }

// The last open grandchild, else the last open child.
LsNodeWork* PlTarget(const LsNodeWork* w) {
    // Later hits overwrite earlier ones. Grandchildren are looked at even when their parent is not
    // open, so a closed child can still lead to an open grandchild, which then beats an open
    // child.
    LsNodeWork* child = nullptr;
    LsNodeWork* grandchild = nullptr;
    for (uint16_t k = 0; w->children && k < w->child_count; ++k) {
        LsNodeWork* c = w->children[k];
        if (!c) continue;
        if (PlOpen(c)) child = c;
        for (uint16_t g = 0; c->children && g < c->child_count; ++g)
            if (PlOpen(c->children[g])) grandchild = c->children[g];
    }
    return grandchild ? grandchild : child;
}

// The grid span of a candidate's cells in pixels; false when it has none.
bool PlCellSpan(const LsWork* t, const LsCandidate* c, int32_t* span) {
    bool any = false;
    for (uint16_t i = 0; c->subcells && i < c->subcell_count; ++i) {
        const LsCell* s = c->subcells[i];
        // Only the end indexes are tested against the line counts, so this relies on the first
        // indexes being no greater than the end ones.
        if (!s || s->col_end >= t->x_count || s->row_end >= t->y_count) continue;
        const int32_t v[4] = {t->x_lines[s->col_first], t->y_lines[s->row_first], t->x_lines[s->col_end],
                              t->y_lines[s->row_end]};
        // The first cell sets all four values; later ones lower left and top and raise right and
        // bottom. Cells 10,20,50,40 and 50,20,90,40 give 10,20,90,40. With no usable cell the
        // caller's values stay as they were.
        for (int k = 0; k < 4; ++k) span[k] = !any ? v[k] : k < 2 ? std::min(span[k], v[k]) : std::max(span[k], v[k]);
        any = true;
    }
    return any;
}

// Compares cell pointers, and only with the first cell of w, so swapping the two arguments can
// change the answer.
bool PlSharesFirstCell(const LsCandidate* c, const LsCandidate* w) {
    if (!c || !w->subcells || !w->subcell_count || !w->subcells[0]) return false;
    for (uint16_t i = 0; c->subcells && i < c->subcell_count; ++i)
        if (c->subcells[i] == w->subcells[0]) return true;
    return false;
}

struct PlFree {
    LsCandidate* item;
    int32_t index;  // in its node's item candidates
    LsNodeWork* node;
};

// The winning data candidate of the target for a free item, or null.
LsCandidate* PlWinner(const LsParams* params, const LsWork* t, const LsNodeWork* target, uint16_t noted,
                      const uint16_t* bc, int32_t* index) {
    const int32_t below_limit = params->limits.rescue_above_max, right_limit = params->limits.rescue_left_max;
    // Starts one above the larger limit. With limits 30 and 50 it is 51, so under a zero limit a
    // distance of 50 is still accepted.
    int32_t best = 1 + std::max(below_limit, right_limit);
    LsCandidate* winner = nullptr;
    uint16_t grid[4] = {0, 0, 0, 0};
    if (t->x_lines && t->y_lines && t->col_end < t->x_count && t->row_end < t->y_count) {
        grid[0] = t->x_lines[t->col_first];
        grid[1] = t->y_lines[t->row_first];
        grid[2] = t->x_lines[t->col_end];
        grid[3] = t->y_lines[t->row_end];
    }
    // The noted length keeps the search to list positions that existed before the rescue step.
    for (uint16_t i = 0; i < std::min(noted, target->data_cand_count); ++i) {
        LsCandidate* m = target->data_cands[i];
        if (!m || !m->extract) continue;
        const uint16_t* bm = PlBox(m);
        int16_t inside = 0, other = 0;
        ls_box_overlap(bm, grid, &inside, &other);
        if (inside == 0) continue;
        // This default is an empty span: no left edge is below -1, so a candidate without usable
        // cells can't match as lying below, only as lying to the right.
        int32_t span[4] = {0, 0, -1, -1};
        PlCellSpan(t, m, span);
        int32_t distance = 0, limit = 0;
        // To the right: the item ends before the data starts and their rows overlap. An item
        // spanning 60 to 100 and data spanning 120 to 180 give min(120, 20) = 20.
        if (bc[2] < bm[0] && bc[1] < bm[3] && bm[1] < bc[3]) {
            distance = std::min(std::abs(bc[0] - bm[2]), std::abs(bm[0] - bc[2]));
            limit = right_limit;
        } else if (bc[2] > span[0] && bc[0] < span[2] && bc[3] < span[1]) {
            distance = std::min(std::abs(bc[1] - bm[3]), std::abs(bm[1] - bc[3]));
            limit = below_limit;
        } else {
            continue;
        }
        distance = std::max(distance, 0);
        // A nonzero limit decides alone, so the last candidate within it wins: with limit 40,
        // distances 10 and then 35 select the second. Only a zero limit compares with the best so
        // far.
        if (limit != 0 ? distance < limit : distance < best) {
            winner = m;
            *index = i;
            best = distance;
        }
    }
    return winner;
}

// Whether the pair of a free item and its winner collides with what the
// table has placed, or with another free item standing after the item.
bool PlCollides(const LsWork* t, const PlFree* frees, int32_t free_count, int32_t self, const LsCandidate* w) {
    const uint16_t* bc = PlBox(frees[self].item);
    const uint16_t* bw = PlBox(w);
    for (uint16_t q = 0; q < t->node_count; ++q) {
        const LsNodeWork* n = t->nodes[q];
        if (!n || n->state != 1) continue;
        for (const LsCandidate* b : {PlBestData(n), PlBestItem(n)})
            if (b && (PlOverlap(PlBox(b), bw) || PlSharesFirstCell(b, w))) return true;
    }
    // Sharing columns takes precedence over sharing rows; if the two boxes share neither, the loop
    // below is skipped.
    const bool in_x = bw[0] < bc[2] && bc[0] < bw[2];
    const bool in_y = bw[1] < bc[3] && bc[1] < bw[3];
    for (int32_t k = 0; k < free_count && (in_x || in_y); ++k) {
        if (k == self) continue;
        const uint16_t* bo = PlBox(frees[k].item);
        // With two free items in one column at rows 10 to 20 and 40 to 50, the upper one is
        // refused, which leaves data under both to the lower one.
        if (in_x ? (bo[0] < bc[2] && bc[0] < bo[2] && bo[1] > bc[3]) : (bo[1] < bc[3] && bc[1] < bo[3] && bo[0] > bc[2]))
            return true;
    }
    // The box around both partners also covers the gap between them, so a placed item and data
    // pair standing there blocks the new pair.
    const uint16_t u[4] = {std::min(bw[0], bc[0]), std::min(bw[1], bc[1]), std::max(bw[2], bc[2]),
                           std::max(bw[3], bc[3])};
    for (uint16_t s = 0; s < t->node_count; ++s) {
        const LsNodeWork* n = t->nodes[s];
        if (!n || n->state != 1 || n->child_count != 1 || !n->children || !n->children[0]) continue;
        const LsNodeWork* l = n->children[0];
        if (l->state != 1 || !n->item_cand_count || !l->data_cand_count) continue;
        const LsCandidate* bi = PlBestItem(n);
        const LsCandidate* bd = PlBestData(l);
        if (bi && bd && (PlOverlap(PlBox(bi), u) || PlOverlap(PlBox(bd), u))) return true;
    }
    return false;
}

// Takes the last pick off a list; an emptied list is released and its
// node is unplaced.
void PlTakeBack(LsNodeWork* w, LsCandidate*** picks, uint16_t* count) {
    // Going from two picks to one leaves the node placed; only reaching zero frees the list and
    // clears mode and state.
    if (*count) --*count;
    if (*count) return;
    OCR_FREE(*picks);
    *picks = nullptr;
    w->mode = 0;
    w->state = 0;
}

// Owns the working arrays, so every early return releases them. The members start null because
// some returns come before all are allocated.
struct PlCounts {
    uint16_t* items = nullptr;
    uint16_t* data = nullptr;
    int32_t* sets = nullptr;
    PlFree* frees = nullptr;
    ~PlCounts() {
        OCR_FREE(items);
        OCR_FREE(data);
        OCR_FREE(sets);
        OCR_FREE(frees);
    }
};

}  // namespace

uint32_t ls_attach_data_matches(LsWork* table, const LsCandidate* item) {
    if (!table || !item || !item->extract) return kLsMissing;
    for (uint16_t i = 0; table->data && i < table->data_count; ++i) {
        LsCandidate* d = table->data[i];
        // Only candidates with nonzero flags are attached, and node_no must be a valid index
        // because it selects the node below.
        if (!d || !d->flags || !d->extract || d->node_no < 0 || d->node_no >= table->node_count) continue;
        if (!PlOverlap(PlBox(d), PlBox(item))) continue;
        LsNodeWork* w = table->nodes ? table->nodes[d->node_no] : nullptr;
        if (!w) continue;
        // A candidate is listed once, however many items it overlaps.
        bool listed = false;
        for (uint16_t k = 0; k < w->data_cand_count && !listed; ++k) listed = w->data_cands[k] == d;
        if (listed) continue;
        auto* grown = static_cast<LsCandidate**>(
            OCR_REALLOC(w->data_cands, (static_cast<size_t>(w->data_cand_count) + 1) * sizeof(LsCandidate*)));
        // The list pointer is replaced only after success, so on failure the node keeps its old
        // list and count.
        if (!grown) return kLsNoMemory;
        w->data_cands = grown;
        w->data_cands[w->data_cand_count++] = d;
        d->node = w;
    }
    return 0;
}

// Stops at the first nonzero code; a null item candidate, or one without an extract, therefore
// ends the walk with kLsMissing.
uint32_t ls_attach_all_data_matches(LsWork* table) {
    if (!table || !table->nodes) return kLsMissing;
    for (uint16_t n = 0; n < table->node_count; ++n)
        for (uint16_t k = 0; table->nodes[n] && k < table->nodes[n]->item_cand_count; ++k)
            if (const uint32_t r = ls_attach_data_matches(table, table->nodes[n]->item_cands[k])) return r;
    return 0;
}

uint32_t ls_pair_leftovers(const DocStructure* doc, const LsParams* params, const LsBooking* stats, const void*,
                           const void*, LsWork* table, LsKeywordSet* sets, const LsStringInfo* string_infos,
                           const uint16_t* conv_no, LsNodeStrings* node_strings, int32_t flag) {
    if (!params || !table || !table->nodes) return kLsMissing;
    const uint16_t n = table->node_count;
    PlCounts noted;
    // At least one element is requested, since a null result for zero bytes would be taken for
    // lack of memory in an empty table.
    noted.items = static_cast<uint16_t*>(OCR_CALLOC(n ? n : 1, sizeof(uint16_t)));
    noted.data = static_cast<uint16_t*>(OCR_CALLOC(n ? n : 1, sizeof(uint16_t)));
    noted.sets = static_cast<int32_t*>(OCR_CALLOC(n ? n : 1, sizeof(int32_t)));
    if (!noted.items || !noted.data || !noted.sets) return kLsNoMemory;
    for (uint16_t i = 0; i < n; ++i)
        if (const LsNodeWork* w = table->nodes[i]) {
            noted.items[i] = w->item_cand_count;
            noted.data[i] = w->data_cand_count;
        }
    if (const uint32_t r = ls_rescue_items(params, stats, table, string_infos, sets, conv_no, node_strings)) return r;

    // The nodes that took re-admitted items are checked again, with the
    // booking lists brought up to date for their candidates.
    int32_t set_count = 0;
    // A node with 3 noted items and 5 now is listed here, and its positions 3 and 4 are the ones
    // examined further down.
    for (uint16_t i = 0; i < n; ++i)
        if (table->nodes[i] && table->nodes[i]->item_cand_count > noted.items[i]) noted.sets[set_count++] = i;
    if (set_count == 0) return 0;
    uint16_t changed = 0;
    if (const uint32_t r = ls_check_items(doc, params, stats, table, noted.sets, set_count, 1, &changed)) return r;
    if (const uint32_t r = ls_booking_lists(table)) return r;

    noted.frees = static_cast<PlFree*>(OCR_CALLOC(kPlFreeMax, sizeof(PlFree)));
    if (!noted.frees) return kLsNoMemory;
    int32_t free_count = 0;
    for (uint16_t i = 0; i < n && free_count < kPlFreeMax; ++i) {
        LsNodeWork* w = table->nodes[i];
        for (uint16_t k = w ? noted.items[i] : 0; w && k < w->item_cand_count && free_count < kPlFreeMax; ++k) {
            LsCandidate* c = w->item_cands[k];
            // Free means flags zero and no cell. The position is kept with the item because the
            // pick call takes an index into the node's list.
            if (c && c->extract && c->flags == 0 && (!c->subcells || !c->subcell_count)) noted.frees[free_count++] = {c, k, w};
        }
    }
    int32_t pairs = 0;
    LsNodeWork *item_node = nullptr, *data_node = nullptr;
    for (int32_t f = 0; f < free_count; ++f) {
        const PlFree& c = noted.frees[f];
        // Looked up anew for each item, since a pair made in an earlier round changes the state
        // that PlOpen tests.
        LsNodeWork* target = PlTarget(c.node);
        // The node number indexes the noted counts, so it must be below n.
        if (!target || !target->info || target->info->node_no >= n) continue;
        int32_t d = -1;
        LsCandidate* winner = PlWinner(params, table, target, noted.data[target->info->node_no], PlBox(c.item), &d);
        if (!winner || PlCollides(table, noted.frees, free_count, f, winner)) continue;
        if (const uint32_t r = ls_nodeinfo_add_cell(c.node, c.index)) return r;
        c.node->state = kLsNodeFixed;
        c.node->mode = kPlPairMode;
        c.item->flags = 0;
        // PlBest compares strictly, so it can return this candidate only while the node's none
        // belief is below 1.
        c.item->belief = 1.0f;
        if (const uint32_t r = ls_nodeinfo_add_item(target, d)) return r;
        target->state = kLsNodeFixed;
        target->mode = kPlPairMode;
        winner->flags = 0;
        winner->belief = 1.0f;
        item_node = c.node;
        data_node = target;
        ++pairs;
    }
    // The two node pointers hold the last pair made. They are null after zero pairs, and two or
    // more pairs stay as they are.
    if (pairs != 1) return 0;
    if (flag) {
        // A table already anchored by its spot nodes keeps no lone pair.
        PlTakeBack(item_node, &item_node->item_picks, &item_node->item_pick_count);
        PlTakeBack(data_node, &data_node->data_picks, &data_node->data_pick_count);
    } else {
        // Replaces the pair mode 16 with 2. The inner pass in ls_pick.cpp tests for either bit,
        // and resets a node that has only data candidates when one is set.
        item_node->mode = data_node->mode = kPlSingleMode;
    }
    return 0;
}
