// Flag copy: a decided node state and its pick values carried from one node
// tree to the same node in every table, or cleared everywhere.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSteps.h"

namespace {

// Gives null both for a table without a node array and for a number past its end, so the loops
// over all tables pass such tables by.
LsNodeWork* NodeOf(LsWork* tables, int32_t t, uint16_t n) {
    const LsWork& table = tables[t];
    return table.nodes && n < table.node_count ? table.nodes[n] : nullptr;
}

void ReleasePicks(LsNodeWork* w) {
    OCR_FREE(w->item_picks);
    OCR_FREE(w->data_picks);
    w->item_picks = w->data_picks = nullptr;
    w->item_pick_count = w->data_pick_count = 0;
}

}  // namespace

uint32_t ls_copy_flag(LsWork* tables, int32_t table_count, LsNodeWork* x, LsNodeWork* y) {
    if (!tables || !x || !y || !x->info) return 0;
    const uint16_t n = x->info->node_no;
    // Cleared before the tests below; the other state bits of y stay as they are.
    y->state = static_cast<int16_t>(y->state & ~kLsNodeTakenOver);
    for (int32_t t = 0; t < table_count; ++t)
        if (LsNodeWork* w = NodeOf(tables, t, n)) {
            w->pick_belief = y->pick_belief;
            w->pick_down = y->pick_down;
        }
    if (x->state & kLsNodeFixed) {
        // Being fixed is not enough: y must also hold at least one pick. Then x keeps the
        // taken-over bit alone; otherwise the node is reopened in every table and its picks are
        // freed.
        if ((y->state & kLsNodeFixed) && (y->item_pick_count > 0 || y->data_pick_count > 0)) {
            x->state = kLsNodeTakenOver;
            x->pick_belief = y->pick_belief;
            x->pick_down = y->pick_down;
        } else {
            for (int32_t t = 0; t < table_count; ++t)
                if (LsNodeWork* w = NodeOf(tables, t, n)) {
                    w->state = 0;
                    ReleasePicks(w);
                }
        }
    }
    // The trees are walked in parallel, child k with child k, and surplus children of the longer
    // list are left alone.
    for (uint16_t k = 0; k < x->child_count && k < y->child_count; ++k)
        ls_copy_flag(tables, table_count, x->children[k], y->children[k]);
    return 0;
}

uint32_t ls_copy_flag_mark(LsWork* tables, int32_t table_count, LsNodeWork* node) {
    if (!tables || !node || !node->info) return 0;
    const uint16_t n = node->info->node_no;
    if ((node->state & kLsNodeFixed) && (node->state & kLsNodeTakenOver)) {
        const LsNodeWork* open = nullptr;
        for (int32_t t = 0; t < table_count && !open; ++t) {
            const LsNodeWork* w = NodeOf(tables, t, n);
            if (w && !(w->state & kLsNodeFixed)) open = w;
        }
        // With no table where this node is open there are no values to take over. The error ends
        // the whole walk, while nodes handled earlier stay changed.
        if (!open) return kLsMissing;
        node->state = kLsNodeTakenOver;
        node->pick_belief = open->pick_belief;
        node->pick_down = open->pick_down;
    } else if (node->state == kLsNodeFixed) {
        for (int32_t t = 0; t < table_count; ++t)
            if (LsNodeWork* w = NodeOf(tables, t, n)) {
                w->state = 0;
                w->pick_belief = w->pick_down = 0.0f;
            }
    }
    for (uint16_t k = 0; k < node->child_count; ++k)
        if (const uint32_t r = ls_copy_flag_mark(tables, table_count, node->children[k])) return r;
    return 0;
}
