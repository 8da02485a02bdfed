// Flag push: the decision state of every node of a table saved before an
// attempt of the belief step, and restored for chosen subtrees.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSteps.h"

namespace {

// Rounds a zero count up to one element, so a null result means the allocation failed, not that
// the list was empty. The block is zero-filled, and the snapshot code relies on that for
// candidates it skips.
template <class T>
T* Block(uint16_t count) {
    return static_cast<T*>(OCR_CALLOC(count ? count : 1, sizeof(T)));
}

// Puts one node back to its snapshot and then recurses into its children, so naming the top of a
// subtree is enough. Picks made since the snapshot are released here, before the saved state
// overwrites the resolved bit that tells they exist.
void Restore(LsWork* table, LsNodeWork* w, const LsNodeSnapshot& s, const LsNodeSnapshot* all) {
    if (w->state & kLsNodeResolved) {
        OCR_FREE(w->item_picks);
        OCR_FREE(w->data_picks);
        w->item_picks = w->data_picks = nullptr;
        w->item_pick_count = w->data_pick_count = 0;
    }
    w->state = s.state;
    w->mode = s.mode;
    w->pick_belief = s.pick_belief;
    w->pick_down = s.pick_down;
    w->none_allowed = 1;
    // Bounded by both counts, so a candidate list that changed length is restored over the common
    // part. Flags and weights come from the snapshot, while the messages and beliefs restart at
    // zero.
    for (uint16_t i = 0; i < w->item_cand_count && i < s.item_count; ++i) {
        LsCandidate* c = w->item_cands[i];
        if (!c) continue;
        c->flags = s.item_flags[i];
        c->link_weight = s.item_link_weights[i];
        c->aux_weight = s.item_aux_weights[i];
        c->down = c->up = c->belief = 0.0f;
    }
    for (uint16_t i = 0; i < w->data_cand_count && i < s.data_count; ++i) {
        LsCandidate* c = w->data_cands[i];
        if (!c) continue;
        c->flags = s.data_flags[i];
        c->link_weight = s.data_link_weights[i];
        c->aux_weight = s.data_aux_weights[i];
        c->down = c->prior = c->belief = 0.0f;
    }
    for (uint16_t k = 0; k < w->child_count; ++k) {
        LsNodeWork* child = w->children[k];
        // The child's node_no indexes the snapshot array, whereas ls_push_flag fills that array by
        // position in table->nodes; the two numberings have to agree.
        if (!child || !child->info || child->info->node_no >= table->node_count) continue;
        Restore(table, child, all[child->info->node_no], all);
    }
}

}  // namespace

// Gives the caller an array with one entry per node position, to be released with
// ls_push_flag_free. *out stays null until the whole table has been copied, so a failure hands
// over nothing.
uint32_t ls_push_flag(const LsWork* table, LsNodeSnapshot** out) {
    if (!out) return kLsMissing;
    *out = nullptr;
    if (!table || !table->nodes) return kLsMissing;
    auto* snaps = Block<LsNodeSnapshot>(table->node_count);
    if (!snaps) return kLsNoMemory;
    for (uint16_t n = 0; n < table->node_count; ++n) {
        const LsNodeWork* w = table->nodes[n];
        if (!w) continue;
        LsNodeSnapshot& s = snaps[n];
        s.state = w->state;
        s.pick_belief = w->pick_belief;
        s.pick_down = w->pick_down;
        s.mode = w->mode;
        s.item_flags = Block<int16_t>(w->item_cand_count);
        s.item_link_weights = Block<float>(w->item_cand_count);
        s.item_aux_weights = Block<float>(w->item_cand_count);
        s.data_flags = Block<int16_t>(w->data_cand_count);
        s.data_link_weights = Block<float>(w->data_cand_count);
        s.data_aux_weights = Block<float>(w->data_cand_count);
        if (!s.item_flags || !s.item_link_weights || !s.item_aux_weights || !s.data_flags || !s.data_link_weights ||
            !s.data_aux_weights) {
            // The array began zero-filled, so entries not reached yet hold null pointers and the
            // full node count can be passed.
            ls_push_flag_free(&snaps, table->node_count);
            return kLsNoMemory;
        }
        s.item_count = w->item_cand_count;
        for (uint16_t i = 0; i < w->item_cand_count; ++i)
            if (const LsCandidate* c = w->item_cands[i]) {
                s.item_flags[i] = c->flags;
                s.item_link_weights[i] = c->link_weight;
                s.item_aux_weights[i] = c->aux_weight;
            }
        s.data_count = w->data_cand_count;
        for (uint16_t i = 0; i < w->data_cand_count; ++i)
            if (const LsCandidate* c = w->data_cands[i]) {
                s.data_flags[i] = c->flags;
                s.data_link_weights[i] = c->link_weight;
                s.data_aux_weights[i] = c->aux_weight;
            }
    }
    *out = snaps;
    return 0;
}

// Bad or empty node positions are skipped, and the result is 0 in either case. The snapshots are
// read, not consumed, so one set can serve several restores.
uint32_t ls_push_flag_restore(LsWork* table, const int32_t* nodes, int32_t count, const LsNodeSnapshot* snapshots) {
    if (!table || !table->nodes || !snapshots || (count > 0 && !nodes)) return 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t v = nodes[i];
        if (v < 0 || v >= table->node_count || !table->nodes[v]) continue;
        Restore(table, table->nodes[v], snapshots[v], snapshots);
    }
    return 0;
}

// The count must be the node count at the time of the push, because the array does not store its
// own length. The caller's pointer is cleared, which makes a second call return at once.
void ls_push_flag_free(LsNodeSnapshot** snapshots, int32_t count) {
    if (!snapshots || !*snapshots) return;
    for (int32_t n = 0; n < count; ++n) {
        LsNodeSnapshot& s = (*snapshots)[n];
        OCR_FREE(s.item_flags);
        OCR_FREE(s.item_link_weights);
        OCR_FREE(s.item_aux_weights);
        OCR_FREE(s.data_flags);
        OCR_FREE(s.data_link_weights);
        OCR_FREE(s.data_aux_weights);
    }
    OCR_FREE(*snapshots);
    *snapshots = nullptr;
}
