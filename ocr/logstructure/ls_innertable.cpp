// Inner tables: every ruled table of the page gets its candidate sets, link
// costs, checks and weights; then, group by group, the candidates are
// assigned to the nodes by repeated belief and fixing passes anchored on the
// spot nodes, which are recomputed until they are stable; last, every table
// gets its leftover pairing and the tables are reconciled.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>

namespace {

// Weight and mode that InAssign hands to ls_bp_fix_inner, both indexed by pass. The weight falls
// from 0.8 to 0.5 over passes 0 to 3 and then stays; the mode is 0 until passes 4 and 5, which use
// 1 and 2. The pass loop runs to 6, so both arrays must keep six entries.
constexpr float kInWeights[6] = {0.8f, 0.7f, 0.6f, 0.5f, 0.5f, 0.5f};
constexpr int32_t kInModes[6] = {0, 0, 0, 0, 1, 2};

// Owns the scratch arrays of one ls_innertable call, so an early return there releases whatever
// was allocated so far. The per-table arrays are indexed by table number, not by position in the
// order list. The tables pointer is borrowed and supplies the node counts needed to free the
// snapshots.
struct InWork {
    LsNodeSnapshot** saved = nullptr;
    uint16_t* fixed_by_spot = nullptr;
    uint16_t* fixed_below = nullptr;
    int32_t* spot_block = nullptr;
    int32_t** spots = nullptr;
    int32_t* spot_counts = nullptr;
    LsTableGroup* groups = nullptr;
    int32_t group_count = 0;
    const LsWork* tables = nullptr;
    int32_t table_count = 0;

    ~InWork() {
        // Freeing a snapshot takes the node count of its table, so the tables must outlive this
        // object. The null test in the condition covers a return before the array existed.
        for (int32_t t = 0; saved && t < table_count; ++t)
            if (saved[t]) ls_push_flag_free(&saved[t], tables[t].node_count);
        OCR_FREE(saved);
        OCR_FREE(fixed_by_spot);
        OCR_FREE(fixed_below);
        OCR_FREE(spot_block);
        // The entries point into spot_block, which is released as one piece, so just the pointer
        // array is freed here.
        OCR_FREE(spots);
        OCR_FREE(spot_counts);
        for (int32_t g = 0; groups && g < group_count; ++g) OCR_FREE(groups[g].members);
        OCR_FREE(groups);
    }
};

struct InRun {
    const DocStructure* doc;
    const LsParams* params;
    const LsBooking* stats;
    LsWork* tables;
};

// One assignment of a group: passes 0 to 5, a pass repeated while the item
// checks report a change (at most kLsPassMax repeats).
template <class Update>
void InAssign(const InRun& run, const LsTableGroup& g, const int32_t* spots, int32_t spot_count, Update update) {
    // Declared outside the pass loop, so the six passes share one allowance: once pass 0 has used
    // up kLsPassMax repeats, each later pass runs a single time even if the item checks report a
    // change.
    int32_t repeats = 0;
    for (int32_t p = 0; p < 6; ++p) {
        for (;;) {
            for (int32_t m = 0; m < g.count; ++m) {
                LsWork* t = &run.tables[g.members[m]];
                update(t);
                ls_bp_fix_inner(run.params, run.stats, t, spots, spot_count, kInWeights[p], kInModes[p]);
            }
            // The members were fixed one after another, so two of them may have decided the same
            // node. The doubles are removed before the item checks see them.
            ls_group_table_clear(run.tables, &g);
            uint16_t changed = 0;
            for (int32_t m = 0; m < g.count; ++m)
                ls_check_items(run.doc, run.params, run.stats, &run.tables[g.members[m]], spots, spot_count, 1,
                               &changed);
            if (!changed || repeats >= kLsPassMax) break;
            ++repeats;
        }
    }
}

// Goes back to the state ls_push_flag saved before the group's first assignment. The snapshots
// stay in w.saved, so this can be repeated in each round.
void InRestore(const InRun& run, const LsTableGroup& g, InWork& w, const int32_t* spots, int32_t count) {
    for (int32_t m = 0; m < g.count; ++m) {
        const int32_t t = g.members[m];
        if (w.saved[t]) ls_push_flag_restore(&run.tables[t], spots, count, w.saved[t]);
    }
}

// Gives null for a table without nodes, an index out of range or an empty slot, so one spot list
// can be applied to members with different node counts.
LsNodeWork* InNodeOf(LsWork* t, int32_t n) { return t->nodes && n >= 0 && n < t->node_count ? t->nodes[n] : nullptr; }

void InAssignGroup(const InRun& run, const LsTableGroup& g, InWork& w, const DocPageImage* page) {
    // The spot list and its count are kept under the group's first member and serve the whole
    // group; both names refer straight to the storage in InWork.
    const int32_t first = g.members[0];
    int32_t* spots = w.spots[first];
    int32_t& spot_count = w.spot_counts[first];
    int32_t probe[kLsSpotMax], drops[kLsSpotMax];
    int32_t probe_count = 0, drop_count = 0;
    ls_spot_nodes(run.params, run.stats, run.tables, &g, spots, &spot_count, 1);
    for (int32_t m = 0; m < g.count; ++m) w.fixed_by_spot[g.members[m]] = 0;
    if (spot_count > 0) {
        const int32_t first_spot = spots[0];
        // The first assignment is anchored on the leading spot alone; it gives the loop below a
        // decided state to probe.
        InAssign(run, g, spots, 1, [&](LsWork* t) { ls_bp_update_node(run.params, run.stats, t, first_spot); });
        // Phase 0 repeats until the probe finds as many spots as in the round before. Phase 1
        // means ls_spot_filter named spots to drop, phase 2 that the assignment without them is
        // done. With no drops and probe counts 3, 4, 4, rounds 0 and 1 assign again and round 2
        // leaves, unless the round limit ends it sooner.
        int32_t previous = -1, phase = 0;
        bool recompute = true;
        for (int32_t round = 0;; ++round) {
            if (recompute) ls_spot_nodes(run.params, run.stats, run.tables, &g, probe, &probe_count, 1);
            recompute = true;
            // Phase 1 holds the exit back even at the round limit, so a pending drop list is still
            // applied in one more assignment.
            if ((probe_count == 0 || probe_count == previous || phase != 0 || round >= kLsStabiliseMax) &&
                phase != 1) {
                LsWork* ft = &run.tables[first];
                for (int32_t i = 0; i < spot_count; ++i)
                    if (LsNodeWork* n = InNodeOf(ft, spots[i])) n->state = kLsNodeFixed;
                for (int32_t m = 0; m < g.count; ++m) w.fixed_by_spot[g.members[m]] = 1;
                break;
            }
            // The restore works with the spot list of the last assignment, so it comes before the
            // next call overwrites that list.
            InRestore(run, g, w, spots, spot_count);
            ls_spot_nodes(run.params, run.stats, run.tables, &g, spots, &spot_count, 1);
            if (phase == 1) ls_remove_listed(spots, &spot_count, drops, drop_count);
            InAssign(run, g, spots, spot_count,
                   [&](LsWork* t) { ls_bp_update_nodes(run.params, run.stats, t, spots, spot_count); });
            // Phase 2 leaves at the test above, so the phase here is 1. The next round then exits
            // without a new probe.
            if (phase != 0) {
                phase = 2;
                recompute = false;
                continue;
            }
            drop_count = 0;
            ls_spot_filter(run.params, run.stats, run.tables, &g, spots, spot_count, drops, &drop_count);
            if (drop_count > 0) phase = 1;
            previous = probe_count;
        }
    }
    for (int32_t m = 0; m < g.count; ++m) w.fixed_below[g.members[m]] = 0;
    // Remembers how many spots came from the first stage. The spots appended below anchor the
    // second assignment but are not fixed by the loop after it: with n at 3 and two more spots,
    // entries 0 to 2 are fixed in each member and entries 3 and 4 are not.
    const int32_t n = spot_count;
    int32_t more[kLsSpotMax], more_count = 0;
    ls_spot_nodes(run.params, run.stats, run.tables, &g, more, &more_count, 2);
    for (int32_t i = 0; i < more_count && spot_count < kLsSpotMax; ++i) spots[spot_count++] = more[i];
    InRestore(run, g, w, spots, spot_count);
    InAssign(run, g, spots, spot_count,
           [&](LsWork* t) { ls_bp_update_nodes(run.params, run.stats, t, spots, spot_count); });
    for (int32_t i = 0; i < n; ++i)
        for (int32_t m = 0; m < g.count; ++m)
            if (LsNodeWork* node = InNodeOf(&run.tables[g.members[m]], spots[i])) node->state = kLsNodeFixed;
    for (int32_t m = 0; m < g.count; ++m) {
        LsWork* t = &run.tables[g.members[m]];
        bool any = false;
        // An undecided node with a fixed node anywhere above it becomes fixed as well. The walk
        // follows the whole parent chain, so a gap of undecided ancestors does not stop it. Node 0
        // is left as it is.
        for (uint16_t j = 1; t->nodes && j < t->node_count; ++j) {
            LsNodeWork* node = t->nodes[j];
            if (!node) continue;
            if (node->state == 0)
                for (const LsNodeWork* a = node->parent; a; a = a->parent)
                    if (a->state == kLsNodeFixed) {
                        node->state = kLsNodeFixed;
                        break;
                    }
        }
        // Tested after the fixing above, so the mark reflects the final states: it is set when
        // some node of the table holds state 1.
        for (uint16_t j = 0; t->nodes && j < t->node_count; ++j) any = any || (t->nodes[j] && t->nodes[j]->state == 1);
        if (any) w.fixed_below[g.members[m]] = 1;
    }
    for (int32_t m = 0; m < g.count; ++m) ls_bp_reconcile_inner(page, run.tables, w.table_count, g.members[m]);
}

}  // namespace

uint32_t ls_innertable(const DocPageImage* page, const DocStructure* doc, const LsNodeDefSet* defs,
                       const LsParams* params, const LsBooking* stats, LsWork* tables, int32_t table_count,
                       const int32_t* order, LsNodeInfo* infos, uint16_t node_count, LsKeywordSet* sets,
                       LsKeywordSet*, const LsStringInfo* string_infos, const uint16_t* conv_no,
                       LsNodeStrings* node_strings, const uint16_t* parent_index, const uint16_t* child_index,
                       uint16_t link_count) {
    if (!params || (table_count > 0 && (!tables || !order))) return kLsMissing;
    InWork w;
    w.tables = tables;
    w.table_count = table_count;
    if (table_count > 0) {
        w.saved = static_cast<LsNodeSnapshot**>(OCR_CALLOC(table_count, sizeof(LsNodeSnapshot*)));
        w.fixed_by_spot = static_cast<uint16_t*>(OCR_CALLOC(table_count, sizeof(uint16_t)));
        w.fixed_below = static_cast<uint16_t*>(OCR_CALLOC(table_count, sizeof(uint16_t)));
        if (!w.saved || !w.fixed_by_spot || !w.fixed_below) return kLsNoMemory;
    }
    for (int32_t k = 0; k < table_count; ++k) {
        LsWork* t = &tables[order[k]];
        uint32_t r = ls_make_nodeinfo(params, stats, t, infos, node_count);
        if (!r) r = ls_make_extra_sets(defs, params, stats, t, sets);
        if (!r) r = ls_make_item_set_cells(doc, params, stats, t, sets, string_infos, conv_no, node_count, node_strings);
        if (!r) r = ls_absorb_separators(t, doc, params, stats);
        if (!r) r = ls_make_data_set_cells(params, stats, t, sets, string_infos, conv_no, node_count, node_strings);
        if (!r) r = ls_nodeinfo_link(params, stats, t, node_count, link_count, parent_index, child_index);
        if (!r) r = ls_trim_wildcard_data(t, doc, params, stats);
        if (r) return r;
    }
    // A second loop over the tables, so the candidate sets and links of all of them are complete
    // before the first is scored.
    for (int32_t k = 0; k < table_count; ++k) {
        LsWork* t = &tables[order[k]];
        // Packs the column into the low and the row into the high 16 bits: column 2 and row 3 give
        // 0x00030002. The same corner pair is passed twice below, so both ranges span the whole
        // table.
        const uint32_t from = t->col_first | static_cast<uint32_t>(t->row_first) << 16;
        const uint32_t to = t->col_end | static_cast<uint32_t>(t->row_end) << 16;
        uint32_t r = ls_score_table_links(params, t, from, to, from, to, parent_index, link_count);
        if (!r) r = ls_booking_lists(t);
        if (!r) r = ls_check_keywords(doc, params, stats, t);
        if (!r) r = ls_booking_overlap_inner(doc, params, stats, t);
        if (!r) r = ls_weight_by_alignment(t);
        if (!r) r = ls_booking_neighbours(params, stats, t);
        if (!r) r = ls_booking_eliminations(t);
        if (!r) r = ls_weight_siblings(params, stats, t);
        if (!r) r = ls_weight_shared_cell(params, stats, t);
        if (!r) r = ls_weight_cell_fill(params, stats, t);
        if (!r) r = ls_weight_page_position(doc, params, stats, t);
        if (!r) r = ls_settle_links_inner(params, t);
        if (r) return r;
    }
    if (table_count <= 0) return 0;
    w.spot_block = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(table_count) * kLsSpotMax, sizeof(int32_t)));
    w.spots = static_cast<int32_t**>(OCR_CALLOC(table_count, sizeof(int32_t*)));
    w.spot_counts = static_cast<int32_t*>(OCR_CALLOC(table_count, sizeof(int32_t)));
    if (!w.spot_block || !w.spots || !w.spot_counts) return kLsNoMemory;
    // Each table gets its own stretch of kLsSpotMax entries in the shared block, which is why
    // additions to a spot list must stop at kLsSpotMax.
    for (int32_t t = 0; t < table_count; ++t) w.spots[t] = w.spot_block + static_cast<size_t>(t) * kLsSpotMax;
    if (const uint32_t r = ls_group_table(table_count, order, &w.groups, &w.group_count)) return r;
    const InRun run{doc, params, stats, tables};
    for (int32_t gi = 0; gi < w.group_count; ++gi) {
        const LsTableGroup& g = w.groups[gi];
        if (!g.members || g.count <= 0) continue;
        for (int32_t m = 0; m < g.count; ++m) {
            const int32_t t = g.members[m];
            // One snapshot per table, taken after scoring and before the group's assignment
            // changes any state; a second one would overwrite the pointer and lose the first.
            if (w.saved[t]) continue;
            if (const uint32_t r = ls_push_flag(&tables[t], &w.saved[t])) return r;
        }
        InAssignGroup(run, g, w, page);
    }
    for (int32_t gi = 0; gi < w.group_count; ++gi) {
        const LsTableGroup& g = w.groups[gi];
        for (int32_t m = 0; g.members && m < g.count; ++m) {
            const int32_t t = g.members[m];
            // Runs once all groups are assigned. The last argument tells whether the table got
            // either mark in InAssignGroup, and the reconciliation is repeated because the pairing
            // comes after the one made there.
            ls_pair_leftovers(doc, params, stats, nullptr, nullptr, &tables[t], sets, string_infos, conv_no,
                              node_strings, (w.fixed_by_spot[t] | w.fixed_below[t]) != 0);
            ls_bp_reconcile_inner(page, tables, table_count, t);
        }
    }
    return 0;
}
