// Node picks after the table steps: each node of a table gets at most one
// chosen candidate, the item with the highest belief for an item node, the
// data with the highest belief for a data node; and the outer table's check
// that takes back item assignments left without usable data.
#include "ocr/logstructure/LsSteps.h"

namespace {

// Index of the active candidate whose belief is above the bar and above
// every earlier one's; -1 when there is none.
int32_t PkBestIndex(LsCandidate* const* list, uint16_t count, float bar, bool active_only) {
    int32_t best = -1;
    float top = bar;
    for (uint16_t i = 0; list && i < count; ++i) {
        const LsCandidate* c = list[i];
        if (!c || (active_only && c->flags)) continue;
        if (c->belief > top) {
            top = c->belief;
            best = i;
        }
    }
    return best;
}

bool PkItemsOnly(const LsNodeWork* n) { return n->item_cand_count > 0 && n->data_cand_count == 0; }
bool PkDataOnly(const LsNodeWork* n) { return n->data_cand_count > 0 && n->item_cand_count == 0; }
bool PkBlocked(const LsNodeWork* n) { return (n->mode & 0x02) || (n->mode & 0x10); }

void PkReset(LsNodeWork* n) {
    for (uint16_t i = 0; i < n->data_cand_count; ++i)
        if (LsCandidate* c = n->data_cands[i]) c->belief = c->down = 0.0f;
    n->none_belief = n->none_down = 1.0f;
    n->state = 0;
}

void PkMark(LsNodeWork* n) {
    n->mode = 1;
    n->state = static_cast<int16_t>(n->state | kLsNodeFixed);
}

bool PkEligible(const LsNodeWork* n) {
    const uint32_t ind = n->info ? n->info->independent_flag : 0;
    if (ind == 0) return true;
    if (ind != 1 && ind != 2) return false;
    const LsNodeWork* p = n->parent;
    if (!p || p->state != kLsNodeFixed || !p->item_pick_count) return false;
    for (uint16_t k = 0; k < p->child_count; ++k)
        if (p->children[k] && p->children[k]->item_pick_count) return false;
    return true;
}

uint32_t PkPickTable(LsWork* t, bool outer) {
    if (!t || !t->nodes) return 0;
    for (uint16_t i = 0; i < t->node_count; ++i) {
        LsNodeWork* n = t->nodes[i];
        if (!n || !PkItemsOnly(n)) continue;
        if (outer) {
            if (!(n->state & kLsNodeFixed)) continue;
            const int32_t b = PkBestIndex(n->item_cands, n->item_cand_count, n->none_belief, true);
            if (b < 0) continue;
            if (const uint32_t r = ls_nodeinfo_add_cell(n, b)) return r;
            n->mode = 4;
            continue;
        }
        if ((n->state == kLsNodeFixed || (n->state & kLsNodeInBand)) && !PkBlocked(n)) {
            const int32_t b = PkBestIndex(n->item_cands, n->item_cand_count, n->none_belief, true);
            if (b < 0) continue;
            if (const uint32_t r = ls_nodeinfo_add_cell(n, b)) return r;
            PkMark(n);
        } else if (n->state & (kLsNodeResolved | kLsNodeInBand)) {
            PkMark(n);
        }
    }
    for (uint16_t i = 0; i < t->node_count; ++i) {
        LsNodeWork* n = t->nodes[i];
        if (!n || !PkDataOnly(n)) continue;
        // In the inner tables a node the leftover pairing picked (mode 0x10,
        // or 0x02 for a lone pair) is reset like an ineligible one: its pick
        // list stays, its beliefs and state go, so the pairing's guess does
        // not count as a decided node.
        if (!PkEligible(n) || (!outer && PkBlocked(n))) {
            PkReset(n);
            continue;
        }
        if (outer) {
            if (!(n->state & kLsNodeFixed)) continue;
            const int32_t b = PkBestIndex(n->data_cands, n->data_cand_count, n->none_belief, true);
            if (b < 0) continue;
            if (const uint32_t r = ls_nodeinfo_add_item(n, b)) return r;
            n->mode = 4;
            continue;
        }
        if (n->state == kLsNodeFixed || (n->state & kLsNodeInBand)) {
            const int32_t b = PkBestIndex(n->data_cands, n->data_cand_count, n->none_belief, true);
            if (b < 0) continue;
            if (const uint32_t r = ls_nodeinfo_add_item(n, b)) return r;
            PkMark(n);
        } else if (n->state & kLsNodeResolved) {
            PkMark(n);
        }
    }
    return 0;
}

}  // namespace

uint32_t ls_pick_inner(LsWork* tables, int32_t count, const int32_t* order) {
    if (!tables || (count > 0 && !order)) return kLsMissing;
    for (int32_t k = 0; k < count; ++k)
        if (const uint32_t r = PkPickTable(&tables[order[k]], false)) return r;
    return 0;
}

uint32_t ls_pick_outer(LsWork* outer) { return PkPickTable(outer, true); }

uint32_t ls_drop_unfed_items(LsWork* t) {
    if (!t || !t->nodes) return 0;
    for (uint16_t i = 1; i < t->node_count; ++i) {
        LsNodeWork* n = t->nodes[i];
        if (!n || n->state != kLsNodeFixed || !n->item_cand_count || n->child_count != 1) continue;
        const int32_t bi = PkBestIndex(n->item_cands, n->item_cand_count, n->none_belief, false);
        const LsNodeWork* c = n->children[0];
        if (bi < 0 || !c || !c->data_cand_count) continue;
        float* const* m = c->matrices ? c->matrices[0] : nullptr;
        const int32_t rows = m && c->matrix_rows ? c->matrix_rows[0] : 0;
        const int32_t cols = m && c->matrix_cols ? c->matrix_cols[0] : 0;
        auto cost = [&](uint16_t d) { return bi < rows && d < cols ? m[bi][d] : kLsNoLink; };
        bool lose = false;
        if (c->state == kLsNodeFixed) {
            bool fed = false;
            for (uint16_t d = 0; d < c->data_cand_count && !fed; ++d)
                fed = c->data_cands[d] && c->data_cands[d]->belief > c->none_belief;
            if (fed) continue;
            lose = true;
            for (uint16_t d = 0; d < c->data_cand_count && lose; ++d)
                if (c->data_cands[d] && cost(d) < 100.0f && c->data_cands[d]->flags == 0) lose = false;
        } else if (c->state == 0) {
            lose = true;
            for (uint16_t d = 0; d < c->data_cand_count && lose; ++d)
                if (cost(d) < 100.0f) lose = false;
        }
        if (!lose) continue;
        n->state = 0;
        n->none_allowed = 1;
        n->item_cands[bi]->belief = 0.0f;
    }
    return 0;
}

uint32_t ls_outer_check(const DocStructure* doc, const LsParams* params, const LsBooking* stats, LsWork* outer,
                        const int32_t* sets, int32_t set_count, uint16_t* changed) {
    ls_drop_unfed_items(outer);
    return ls_check_items(doc, params, stats, outer, sets, set_count, 4, changed);
}
