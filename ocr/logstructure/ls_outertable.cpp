// The outer table: the whole page as one more table, for the nodes that the
// inner tables left open. The inner states are taken over, the page-wide
// candidate sets are built, scored and checked, candidates of nodes settled
// inside tables or lying in inner tables are marked, and the spot-node
// anchored assignment of the inner tables runs on a group of this table
// alone.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

namespace {

constexpr float kOtWeights[6] = {0.8f, 0.7f, 0.6f, 0.5f, 0.5f, 0.5f};
// Modes for the last stage only: passes 0 to 3 use 0, pass 4 uses 1 and pass 5 uses 2. The earlier
// stages use p / 5, which is 0 up to pass 4 and 1 for pass 5.
constexpr int32_t kOtThirdModes[6] = {0, 0, 0, 0, 1, 2};

// Owns the scratch memory of ls_outertable, so that each early return there releases it. The outer
// table itself is not covered and stays with the caller, also after an error.
struct OtWork {
    LsNodeSnapshot* saved = nullptr;
    uint16_t saved_count = 0;
    LsTableGroup* groups = nullptr;
    int32_t group_count = 0;
    int32_t* lists = nullptr;  // spots, probe, drops
    ~OtWork() {
        if (saved) ls_push_flag_free(&saved, saved_count);
        for (int32_t g = 0; groups && g < group_count; ++g) OCR_FREE(groups[g].members);
        OCR_FREE(groups);
        OCR_FREE(lists);
    }
};

// Adds the bit to both candidate lists of the node and leaves flags set earlier in place.
void OtMarkAll(LsNodeWork* n, int16_t bit) {
    for (uint16_t k = 0; k < n->item_cand_count; ++k)
        if (n->item_cands[k]) n->item_cands[k]->flags = static_cast<int16_t>(n->item_cands[k]->flags | bit);
    for (uint16_t k = 0; k < n->data_cand_count; ++k)
        if (n->data_cands[k]) n->data_cands[k]->flags = static_cast<int16_t>(n->data_cands[k]->flags | bit);
}

// Marks in two steps: first whole nodes that are settled inside tables, then single candidates by
// position. It reads the taken-over states, so these must be set in outer before.
uint32_t OtMarkCandidates(LsWork* inner, int32_t inner_count, LsWork* outer) {
    for (uint16_t i = 0; i < outer->node_count; ++i) {
        LsNodeWork* n = outer->nodes[i];
        if (!n) continue;
        // Climbs from the node itself to the nearest one of type 1, or to the root if there is
        // none. A taken-over node of that type therefore marks the candidates of its descendants
        // too, down to the next node of type 1.
        const LsNodeWork* a = n;
        while (a->parent && !(a->info && a->info->node_type == 1)) a = a->parent;
        if (a->info && a->info->node_type == 1 && a->state == kLsNodeTakenOver) OtMarkAll(n, kLsCandInTable);
        for (int32_t t = 0; t < inner_count; ++t) {
            // Node i is the same node in each table, so the index is shared. One table in which it
            // is settled is enough.
            const LsNodeWork* m = inner[t].nodes && i < inner[t].node_count ? inner[t].nodes[i] : nullptr;
            if (!m) continue;
            if ((m->state & (kLsNodeResolved | kLsNodeInBand)) ||
                ((m->state & kLsNodeFixed) && (m->mode & (0x02 | 0x10)))) {
                OtMarkAll(n, kLsCandInTable);
                break;
            }
        }
        for (int kind = 0; kind < 2; ++kind) {
            LsCandidate** list = kind == 0 ? n->item_cands : n->data_cands;
            const uint16_t count = kind == 0 ? n->item_cand_count : n->data_cand_count;
            for (uint16_t k = 0; list && k < count; ++k) {
                LsCandidate* c = list[k];
                // Candidates that already carry a flag are left out, so one marked kLsCandInTable
                // above does not get kLsCandInInner as well.
                if (!c || c->flags != 0 || !c->extract) continue;
                const uint16_t* b = c->extract->area;
                int32_t found = 0;
                if (const uint32_t r =
                        ls_in_inner_tables(inner, inner_count, ls_pack(b[0], b[1]), ls_pack(b[2], b[3]), &found))
                    return r;
                if (found) c->flags = static_cast<int16_t>(c->flags | kLsCandInInner);
            }
        }
    }
    return 0;
}

}  // namespace

uint32_t ls_outertable(const DocPageImage* page, const DocStructure* doc, const LsNodeDefSet* defs,
                       const LsParams* params, const LsBooking* stats, LsWork* inner, int32_t inner_count,
                       LsWork* outer, LsNodeInfo* infos, const LsStringInfo* string_infos, uint16_t node_count,
                       uint16_t, LsKeywordSet* sets, LsKeywordSet*, const uint16_t* conv_no,
                       LsNodeStrings* node_strings, const uint16_t* parent_index, const uint16_t* child_index,
                       uint16_t link_count) {
    if (!params || !outer || (inner_count > 0 && !inner)) return kLsMissing;
    OtWork w;
    if (const uint32_t r = ls_make_nodeinfo(params, stats, outer, infos, node_count)) return r;
    for (uint16_t i = 0; outer->nodes && i < outer->node_count; ++i) {
        LsNodeWork* n = outer->nodes[i];
        if (!n) continue;
        const LsNodeWork* m =
            inner_count > 0 && inner[0].nodes && i < inner[0].node_count ? inner[0].nodes[i] : nullptr;
        // Only the first inner table is consulted for the state. The comparisons are for equality,
        // so a state that combines several bits matches neither branch and the node stays as
        // ls_make_nodeinfo left it.
        if (inner_count <= 0 || (m && m->state == 0)) {
            n->state = 0;
            if (m) n->pick_belief = n->pick_down = 0.0f;
        } else if (m && (m->state == kLsNodeFixed || m->state == kLsNodeTakenOver)) {
            n->state = kLsNodeTakenOver;
            n->pick_belief = m->pick_belief;
            n->pick_down = m->pick_down;
        }
    }
    // The first error makes all later steps of this chain be skipped and is returned below.
    uint32_t r = ls_make_extra_sets(defs, params, stats, outer, sets);
    if (!r) r = ls_make_item_set(doc, params, stats, outer, sets, string_infos, conv_no, node_count, node_strings);
    if (!r) r = ls_absorb_separators(outer, doc, params, stats);
    if (!r) r = ls_make_data_set(params, stats, outer, sets, string_infos, conv_no, node_count, node_strings);
    // Must follow the item and data sets, because the matrices are sized by the candidate counts.
    if (!r) r = ls_nodeinfo_link(params, stats, outer, node_count, link_count, parent_index, child_index);
    if (!r) r = ls_trim_wildcard_data(outer, doc, params, stats);
    if (!r) r = ls_score_outer_links(doc, params, stats, outer, parent_index, link_count);
    if (!r) r = ls_booking_lists(outer);
    if (!r) r = ls_check_keywords(doc, params, stats, outer);
    if (!r) r = ls_booking_overlap_outer(doc, params, stats, outer);
    if (!r) r = ls_weight_by_distance(params, stats, outer);
    if (!r) r = ls_booking_neighbours(params, stats, outer);
    if (!r) r = ls_booking_eliminations(outer);
    if (!r) r = ls_weight_siblings(params, stats, outer);
    if (!r) r = ls_weight_shared_cell(params, stats, outer);
    if (!r) r = ls_weight_page_position(doc, params, stats, outer);
    if (!r) r = OtMarkCandidates(inner, inner_count, outer);
    if (!r) r = ls_settle_links_outer(params, outer);
    if (r) return r;
    // One block cut into three lists of kLsSpotMax entries each.
    w.lists = static_cast<int32_t*>(OCR_CALLOC(3 * kLsSpotMax, sizeof(int32_t)));
    if (!w.lists) return kLsNoMemory;
    if ((r = ls_group_table_single(&w.groups, &w.group_count))) return r;
    // Taken after scoring and marking, so each restore below goes back to the scored table and not
    // to an empty one.
    if ((r = ls_push_flag(outer, &w.saved))) return r;
    w.saved_count = outer->node_count;
    int32_t* spots = w.lists;
    int32_t* probe = w.lists + kLsSpotMax;
    int32_t* drops = w.lists + 2 * kLsSpotMax;
    int32_t spot_count = 0, probe_count = 0, drop_count = 0;
    const LsTableGroup* g = w.groups;
    // One pass is update, fix, check, in this order, over the nodes in spots. With single set, the
    // update handles only spots[0].
    auto pass = [&](int32_t count, int32_t p, int32_t mode, bool single, uint16_t* changed) {
        if (single)
            ls_bp_update_node(params, stats, outer, spots[0]);
        else
            ls_bp_update_nodes(params, stats, outer, spots, count);
        ls_bp_fix_outer(params, stats, outer, spots, count, kOtWeights[p], mode);
        ls_outer_check(doc, params, stats, outer, spots, count, changed);
    };
    ls_spot_nodes(params, stats, outer, g, spots, &spot_count, 1);
    if (spot_count > 0) {
        // Opening round with the first spot node alone.
        for (int32_t p = 0; p < 6; ++p) {
            uint16_t changed = 0;
            pass(1, p, p / 5, true, &changed);
        }
        int32_t previous = -1, phase = 0;
        bool recompute = true;
        for (int32_t round = 0;; ++round) {
            if (recompute) ls_spot_nodes(params, stats, outer, g, probe, &probe_count, 1);
            recompute = true;
            // Selection ends when no spot node is left, when their number repeats, or at the round
            // limit. Phase 1 is exempt, because nodes have just been dropped and one more run
            // without them is due; that run sets phase 2, which ends the loop here.
            if ((probe_count == 0 || probe_count == previous || phase != 0 || round >= kLsStabiliseMax) &&
                phase != 1) {
                for (int32_t i = 0; i < spot_count; ++i)
                    if (spots[i] >= 0 && spots[i] < outer->node_count && outer->nodes[spots[i]])
                        outer->nodes[spots[i]]->state =
                            static_cast<int16_t>(outer->nodes[spots[i]]->state | kLsNodeFixed);
                break;
            }
            // Each round starts again from the snapshot, so results of the previous round do not
            // pile up.
            ls_push_flag_restore(outer, spots, spot_count, w.saved);
            ls_spot_nodes(params, stats, outer, g, spots, &spot_count, 1);
            if (phase == 1) ls_remove_listed(spots, &spot_count, drops, drop_count);
            for (int32_t p = 0; p < 6; ++p) {
                uint16_t changed = 0;
                pass(spot_count, p, p / 5, false, &changed);
            }
            if (phase != 0) {
                phase = 2;
                recompute = false;
                continue;
            }
            drop_count = 0;
            ls_spot_filter(params, stats, outer, g, spots, spot_count, drops, &drop_count);
            if (drop_count > 0) phase = 1;
            previous = probe_count;
        }
    }
    // Remembers how many spot nodes came from the first selection; only these are marked fixed at
    // the end.
    const int32_t n = spot_count;
    int32_t more[kLsSpotMax], more_count = 0;
    ls_spot_nodes(params, stats, outer, g, more, &more_count, 2);
    for (int32_t i = 0; i < more_count && spot_count < kLsSpotMax; ++i) spots[spot_count++] = more[i];
    ls_push_flag_restore(outer, spots, spot_count, w.saved);
    // Counted over all six passes together: if pass 0 uses up kLsPassMax repeats, the remaining
    // passes run once each.
    int32_t repeats = 0;
    for (int32_t p = 0; p < 6; ++p) {
        for (;;) {
            uint16_t changed = 0;
            pass(spot_count, p, kOtThirdModes[p], false, &changed);
            if (!changed || repeats >= kLsPassMax) break;
            ++repeats;
        }
    }
    for (int32_t i = 0; i < n; ++i)
        if (spots[i] >= 0 && spots[i] < outer->node_count && outer->nodes[spots[i]])
            outer->nodes[spots[i]]->state = static_cast<int16_t>(outer->nodes[spots[i]]->state | kLsNodeFixed);
    ls_bp_reconcile_outer(page, inner, inner_count, outer);
    return 0;
}
