// Spot nodes: the order of the inner tables (most cells first), the nodes
// right under the root whose subtrees hold item candidates often enough,
// their re-check after an assignment, and the subtree marks of
// well-populated nodes for the rescue of rejected items.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSteps.h"

#include <cstring>

namespace {

// A node is counted when it has a parent and children and its upper_item
// bit 2 is clear: neither the root nor the leaves are counted.
bool Counted(const LsNodeWork* w) {
    return w && w->parent && w->child_count > 0 && w->info && !(w->info->upper_item & 4);
}

// The number indexes the hits, counted and flags arrays. A node without info is booked under 0.
uint16_t NodeNo(const LsNodeWork* w) { return w->info ? w->info->node_no : 0; }

// The belief must be strictly above none_belief; a tie does not count, and neither does a null
// candidate.
bool AboveBelief(const LsNodeWork* w, const LsCandidate* c) { return c && c->belief > w->none_belief; }

template <class T>
T* Zeroed(size_t count) {
    // Asks for at least one element, so that callers can treat null as out of memory even when the
    // count is 0.
    return static_cast<T*>(OCR_CALLOC(count ? count : 1, sizeof(T)));
}

bool IsAncestor(const LsNodeWork* node, uint16_t ancestor_no) {
    // Starts at the parent, so a node is not its own ancestor.
    for (const LsNodeWork* a = node ? node->parent : nullptr; a; a = a->parent)
        if (NodeNo(a) == ancestor_no) return true;
    return false;
}

const LsWork* FirstOf(const LsWork* tables, const LsTableGroup* group) {
    if (!tables || !group || !group->members || group->count < 1) return nullptr;
    // Group members are indexes into tables. The first member serves as the reference whose
    // node_count sizes the callers' arrays.
    const LsWork* t = &tables[group->members[0]];
    return t->nodes ? t : nullptr;
}

}  // namespace

// Fills order, which needs table_count slots, by picking the largest unpicked table in each round.
// The strict comparison leaves ties in index order: totals 4, 9, 9 give 1, 2, 0.
uint32_t ls_spot_node(const LsWork* tables, uint16_t table_count, int32_t* order) {
    if (!tables || !order) return kLsMissing;
    auto* picked = Zeroed<uint8_t>(table_count);
    if (!picked) return kLsNoMemory;
    for (uint16_t i = 0; i < table_count; ++i) {
        int32_t best = -1;
        for (uint16_t t = 0; t < table_count; ++t) {
            if (picked[t]) continue;
            if (best < 0 || static_cast<uint16_t>(tables[t].cell_total) >
                                static_cast<uint16_t>(tables[best].cell_total))
                best = t;
        }
        // best is valid here because round i starts with only i tables picked, so at least one is
        // still free.
        picked[best] = 1;
        order[i] = best;
    }
    OCR_FREE(picked);
    return 0;
}

// Books one counted node with all its ancestors. counted rises even when increment is 0, which is
// what lets nodes without a hit lower the share of those above them.
void ls_spot_count_up(const LsNodeWork* node, uint16_t* hits, uint16_t* counted, uint16_t increment) {
    for (const LsNodeWork* a = node ? node->parent : nullptr; a; a = a->parent) {
        hits[NodeNo(a)] = static_cast<uint16_t>(hits[NodeNo(a)] + increment);
        ++counted[NodeNo(a)];
    }
}

void ls_spot_count_table(const LsWork* table, uint16_t* hits, uint16_t* counted) {
    if (!table || !table->nodes || !hits || !counted) return;
    // Index 0 is left out as a node of its own and receives counts only through its descendants.
    // The node itself is booked under i but its ancestors under node_no, so nodes[i] must carry
    // the number i. The arrays are added to, not cleared.
    for (uint16_t i = 1; i < table->node_count; ++i) {
        const LsNodeWork* w = table->nodes[i];
        if (!Counted(w)) continue;
        const uint16_t inc = w->item_cand_count > 0 ? 1 : 0;
        hits[i] = static_cast<uint16_t>(hits[i] + inc);
        ++counted[i];
        // Example: a counted node without item candidates has two counted children, one of them
        // with candidates. It ends at hits 1 and counted 3, a share of 33.
        ls_spot_count_up(w, hits, counted, inc);
    }
}

uint32_t ls_spot_share(const LsWork* table, const uint16_t* hits, const uint16_t* counted, int32_t* share) {
    if (!table || !table->nodes || !hits || !counted || !share) return kLsMissing;
    for (uint16_t n = 0; n < table->node_count; ++n) {
        const LsNodeWork* w = table->nodes[n];
        const bool under_root = w && w->parent && !w->parent->parent;
        // A whole percentage, rounded down. Testing counted first avoids a division by zero, and
        // nodes deeper than one level below the root get 0.
        share[n] = counted[n] && under_root ? hits[n] * 100 / counted[n] : 0;
    }
    return 0;
}

// Appends to list from *count on, so the caller must set *count beforehand and provide kLsSpotMax
// slots. Kind 1 considers nodes with at least 5 counted nodes in their subtree, themselves
// included; other kinds take the smaller ones and those whose upper_item is 8.
uint32_t ls_spot_select(const LsParams*, const LsBooking*, const LsWork* table, const uint16_t* hits,
                        const uint16_t* counted, int32_t* list, int32_t* count, int32_t kind) {
    if (!table || !table->nodes || !hits || !counted || !list || !count) return kLsMissing;
    const uint16_t n = table->node_count;
    auto* share = Zeroed<int32_t>(n);
    auto* picked = Zeroed<uint8_t>(n);
    if (!share || !picked) {
        OCR_FREE(share);
        OCR_FREE(picked);
        return kLsNoMemory;
    }
    ls_spot_share(table, hits, counted, share);
    for (int round = 0; round < kLsSpotMax && *count < kLsSpotMax; ++round) {
        // A share below 25 percent is not enough for a pick.
        int32_t best = -1, threshold = 25;
        for (uint16_t j = 0; j < n; ++j) {
            if (picked[j] || !table->nodes[j]) continue;
            const bool marked = table->nodes[j]->info && table->nodes[j]->info->upper_item == 8;
            const bool qualifies = kind == 1 ? counted[j] >= 5 : (counted[j] < 5 || marked);
            if (!qualifies) continue;
            // With >= the later node wins a tie: for kind 1, shares of 40, 60 and 60 at nodes 3, 5
            // and 8 are picked in the order 8, 5, 3.
            if (share[j] >= threshold) {
                best = j;
                threshold = share[j];
            }
            // For kind 2 a marked node is taken whatever its share. The threshold of 100 then lets
            // only another marked node or a share of at least 100 replace it in this round.
            if (kind == 2 && marked) {
                best = j;
                threshold = 100;
            }
        }
        if (best <= 0) break;  // nothing changes in the rounds left
        picked[best] = 1;
        list[(*count)++] = best;
    }
    // A spot node below another one is left to its ancestor.
    for (int32_t e = 0; e < *count; ++e) {
        // Drops the later entries that lie below entry e and closes the gaps in place, keeping the
        // order. Nodes deeper than one level have a share of 0, so they can be in the list only
        // through the kind 2 mark.
        const uint16_t top = NodeNo(table->nodes[list[e]]);
        int32_t kept = e + 1;
        for (int32_t k = e + 1; k < *count; ++k)
            if (!IsAncestor(table->nodes[list[k]], top)) list[kept++] = list[k];
        *count = kept;
    }
    OCR_FREE(share);
    OCR_FREE(picked);
    return 0;
}

uint32_t ls_spot_nodes(const LsParams* params, const LsBooking* stats, const LsWork* tables,
                       const LsTableGroup* group, int32_t* list, int32_t* count, int32_t kind) {
    if (!list || !count) return kLsMissing;
    *count = 0;
    const LsWork* first = FirstOf(tables, group);
    if (!first) return kLsMissing;
    const uint16_t n = first->node_count;
    auto* hits = Zeroed<uint16_t>(n);
    auto* counted = Zeroed<uint16_t>(n);
    // Preset so that a failed allocation skips the block and leaves through the same frees as the
    // normal path.
    uint32_t r = kLsNoMemory;
    if (hits && counted) {
        for (int32_t m = 0; m < group->count; ++m) {
            const LsWork& t = tables[group->members[m]];
            if (t.node_count < n) continue;
            // Only counted restarts for each table, while hits add up over the group. Two tables
            // with 3 hits among the same 4 counted nodes give 6 * 100 / 4 = 150, so a share can
            // exceed 100.
            std::memset(counted, 0, n * sizeof(uint16_t));
            ls_spot_count_table(&t, hits, counted);
        }
        r = ls_spot_select(params, stats, first, hits, counted, list, count, kind);
        if (r) *count = 0;
    }
    OCR_FREE(hits);
    OCR_FREE(counted);
    return r;
}

// Sets flag when, among the best label candidates of the node's fixed children, one overlaps more
// than two others in its x range or in its y range. ls_spot_filter uses this to keep a weak spot
// node.
uint32_t ls_spot_overlap_check(const LsParams*, const LsBooking*, const LsWork* tables, const LsTableGroup* group,
                               int32_t node, int32_t* flag) {
    if (!flag) return kLsMissing;
    *flag = 0;
    const LsWork* first = FirstOf(tables, group);
    if (!first || node < 0 || node >= first->node_count) return kLsMissing;
    const uint16_t n = first->node_count;
    auto* kept = Zeroed<const LsCandidate*>(n);
    auto* across = Zeroed<uint16_t>(n);
    auto* down = Zeroed<uint16_t>(n);
    if (!kept || !across || !down) {
        OCR_FREE(kept);
        OCR_FREE(across);
        OCR_FREE(down);
        return kLsNoMemory;
    }
    for (int32_t m = 0; m < group->count; ++m) {
        const LsWork& t = tables[group->members[m]];
        if (!t.nodes || node >= t.node_count || !t.nodes[node]) continue;
        const LsNodeWork* w = t.nodes[node];
        for (uint16_t k = 0; k < w->child_count; ++k) {
            const LsNodeWork* c = w->children[k];
            if (!c || c->state != kLsNodeFixed || NodeNo(c) >= n) continue;
            const LsCandidate* best = nullptr;
            for (uint16_t i = 0; i < c->item_cand_count; ++i) {
                const LsCandidate* cand = c->item_cands[i];
                // The strict comparison keeps the first of equally believed candidates. One
                // without an extract is passed over because its area is needed below.
                if (AboveBelief(c, cand) && cand->extract && (!best || cand->belief > best->belief)) best = cand;
            }
            // One candidate is held per node number; a later table of the group that has one
            // replaces that of an earlier table.
            if (best) kept[NodeNo(c)] = best;
        }
    }
    for (uint16_t a = 0; a < n; ++a) {
        if (!kept[a]) continue;
        const uint16_t* pa = kept[a]->extract->area;
        // Starting at a + 1 visits each pair once, and both partners are credited. Boxes that
        // merely touch do not overlap.
        for (uint16_t b = static_cast<uint16_t>(a + 1); b < n; ++b) {
            if (!kept[b]) continue;
            const uint16_t* pb = kept[b]->extract->area;
            // Four labels stacked in a column overlap in x with three others each and raise the
            // flag; three labels reach only 2 and do not.
            if (pa[0] < pb[2] && pb[0] < pa[2]) ++across[a], ++across[b];
            if (pa[1] < pb[3] && pb[1] < pa[3]) ++down[a], ++down[b];
        }
    }
    for (uint16_t a = 0; a < n; ++a)
        if (across[a] > 2 || down[a] > 2) *flag = 1;
    OCR_FREE(kept);
    OCR_FREE(across);
    OCR_FREE(down);
    return 0;
}

// Recounts the subtrees after the assignment and lists in drops the spots that are too weakly
// confirmed. drops needs kLsSpotMax slots; the spots themselves stay unchanged and can be reduced
// with ls_remove_listed.
uint32_t ls_spot_filter(const LsParams* params, const LsBooking* stats, const LsWork* tables,
                        const LsTableGroup* group, const int32_t* spots, int32_t spot_count, int32_t* drops,
                        int32_t* drop_count) {
    if (!drop_count || !drops || (spot_count > 0 && !spots)) return kLsMissing;
    *drop_count = 0;
    const LsWork* first = FirstOf(tables, group);
    if (!first) return kLsMissing;
    const uint16_t n = first->node_count;
    auto* hits = Zeroed<uint16_t>(n);
    auto* counted = Zeroed<uint16_t>(n);
    if (!hits || !counted) {
        OCR_FREE(hits);
        OCR_FREE(counted);
        return kLsNoMemory;
    }
    constexpr int16_t kDecided = kLsNodeFixed | kLsNodeResolved | kLsNodeInBand;
    for (int32_t m = 0; m < group->count; ++m) {
        const LsWork& t = tables[group->members[m]];
        if (!t.nodes || t.node_count < n) continue;
        std::memset(counted, 0, n * sizeof(uint16_t));
        for (uint16_t j = 1; j < n; ++j) {
            const LsNodeWork* w = t.nodes[j];
            if (!Counted(w)) continue;
            uint16_t inc = 0;
            // An undecided node is counted with no hit and so pulls the share of its ancestors
            // down. A decided one is either a hit or, by the continue below, left out for itself
            // and its ancestors.
            if (w->state & kDecided) {
                for (uint16_t i = 0; i < w->item_cand_count && !inc; ++i)
                    if (AboveBelief(w, w->item_cands[i])) inc = 1;
                if (!inc) continue;  // a decision without a confirming candidate does not count
            }
            hits[j] = static_cast<uint16_t>(hits[j] + inc);
            ++counted[j];
            ls_spot_count_up(w, hits, counted, inc);
        }
    }
    uint32_t r = 0;
    for (int32_t s = 0; s < spot_count && !r; ++s) {
        const int32_t c = spots[s];
        if (c < 0 || c >= n || !first->nodes[c]) continue;
        // Keeps a spot from 27 percent on, without dividing: 1 of 3 gives 100 >= 81 and stays, 1
        // of 4 gives 100 < 108 and goes on to the next test. A spot with nothing counted compares
        // 0 >= 0 and stays.
        if (hits[c] * 100 >= counted[c] * 27) continue;
        const LsNodeInfo* info = first->nodes[c]->info;
        int32_t crowded = 0;
        // Only a node with a nonzero node_type can be kept by crowded labels. With type 0 or no
        // info, crowded stays 0 and the spot is dropped. An error here ends the loop.
        if (info && info->node_type != 0) r = ls_spot_overlap_check(params, stats, tables, group, c, &crowded);
        if (!r && !crowded && *drop_count < kLsSpotMax) drops[(*drop_count)++] = c;
    }
    OCR_FREE(hits);
    OCR_FREE(counted);
    return r;
}

// Compacts list in place and keeps the order: 4, 7, 9 without 7 becomes 4, 9 with a count of 2. A
// null list2 removes nothing, and a missing list or count is no error here.
uint32_t ls_remove_listed(int32_t* list, int32_t* count, const int32_t* list2, int32_t count2) {
    if (!list || !count) return 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < *count; ++i) {
        bool listed = false;
        for (int32_t k = 0; list2 && k < count2 && !listed; ++k) listed = list2[k] == list[i];
        if (!listed) list[kept++] = list[i];
    }
    *count = kept;
    return 0;
}

// Marks all descendants but not the node itself, which the caller has to mark. flags must reach up
// to the highest node_no in the subtree.
void ls_spot_set_subtree(const LsNodeWork* node, uint16_t* flags) {
    if (!node || !flags) return;
    for (uint16_t k = 0; k < node->child_count; ++k) {
        const LsNodeWork* c = node->children[k];
        if (!c) continue;
        flags[NodeNo(c)] = 1;
        ls_spot_set_subtree(c, flags);
    }
}

uint32_t ls_spot_flag_nodes(const LsParams*, const LsBooking*, const LsWork* table, uint16_t* flags) {
    if (!table || !table->nodes || !flags) return kLsMissing;
    const uint16_t n = table->node_count;
    auto* counted = Zeroed<uint16_t>(n);
    auto* hits = Zeroed<uint16_t>(n);
    if (!counted || !hits) {
        OCR_FREE(counted);
        OCR_FREE(hits);
        return kLsNoMemory;
    }
    for (uint16_t i = 1; i < n; ++i) {
        const LsNodeWork* w = table->nodes[i];
        if (!Counted(w)) continue;
        ++counted[i];
        // Only counted matters here; hits is allocated because ls_spot_count_up writes to both
        // arrays.
        ls_spot_count_up(w, hits, counted, 1);
    }
    // All clearing comes before the marking, since marking a node also writes the flags of its
    // descendants. flags[0] is not reset.
    for (uint16_t j = 1; j < n; ++j) flags[j] = 0;
    // The index is unsigned, so the loop ends at 1 rather than running below 0. The n > 1 test
    // also covers n = 0, where n - 1 would wrap to 65535.
    for (uint16_t j = static_cast<uint16_t>(n - 1); n > 1 && j >= 1; --j) {
        const LsNodeWork* w = table->nodes[j];
        // Needs at least five counted nodes, the node itself included. A node of type 2 does not
        // start a mark but can still receive one from an ancestor.
        if (counted[j] > 4 && w && w->info && w->info->node_type != 2) {
            flags[j] = 1;
            ls_spot_set_subtree(w, flags);
        }
    }
    OCR_FREE(counted);
    OCR_FREE(hits);
    return 0;
}
