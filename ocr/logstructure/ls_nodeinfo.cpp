// Node information: the caller's node definitions as flat records, and per
// table the node work records with their matching matrices.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>
#include <cstring>

namespace {

// Index of the first node whose definition is def, -1 when none.
int32_t NodeIndex(const LsNodeDefSet* defs, const LsNodeDef* def) {
    // Testing def in the loop condition makes a null definition skip the search and give -1.
    // Definitions are matched by address, so two with equal contents still count as different
    // nodes.
    for (int32_t i = 0; def && i < defs->node_count; ++i)
        if (defs->nodes[i] == def) return i;
    return -1;
}

// A set the steps can index safely: nodes present, every node but the first
// with a parent in the set, relation lists naming nodes of the set, string
// and variant counts within the records' widths.
bool DefinitionUsable(const LsNodeDefSet* defs) {
    // Node numbers are stored as uint16_t further on, and later loops count nodes in that type, so
    // a larger set could not be numbered.
    if (!defs->nodes || defs->node_count <= 0 || defs->node_count > 0xFFFF) return false;
    uint64_t strings = 0;
    for (int32_t i = 0; i < defs->node_count; ++i) {
        const LsNodeDef* d = defs->nodes[i];
        if (!d || d->string_count < 0 || (d->string_count > 0 && !d->strings)) return false;
        // Only presence in the set is asked for, so a parent may stand before or after its child.
        // The first node is exempt because ls_read_nodeinfo makes no link for it.
        if (i > 0 && NodeIndex(defs, d->parent) < 0) return false;
        const struct {
            int32_t n;
            LsNodeDef* const* list;
        } lists[4] = {{d->backward_no, d->backwards},
                      {d->forward_no, d->forwards},
                      {d->eliminate_no, d->eliminates},
                      {d->extra_no, d->extra_links}};
        for (const auto& l : lists) {
            // Relation counts end up in uint16_t fields, hence the upper bound. A null list is
            // accepted as long as its count is 0.
            if (l.n < 0 || l.n > 0xFFFF || (l.n > 0 && !l.list)) return false;
            for (int32_t k = 0; k < l.n; ++k)
                if (NodeIndex(defs, l.list[k]) < 0) return false;
        }
        uint64_t variants = 0;
        // The cast turns a negative count into a huge one, so it fails the test below instead of
        // lowering the sum: -1 adds 4294967295. Kinds other than 0 are counted by their patterns.
        for (int32_t g = 0; g < d->string_count; ++g)
            variants += static_cast<uint32_t>(d->kind == 0 ? d->strings[g].text_count : d->strings[g].pattern_count);
        if (variants > 0xFFFF) return false;
        strings += static_cast<uint32_t>(d->string_count);
    }
    // string_infos gets string_total entries and is filled with one record per string, so the
    // counted sum must fit. A larger string_total only leaves unused records at the end.
    return strings <= defs->string_total;
}

}  // namespace

// Checks the set, allocates and fills the records, then resolves relations and parents to indexes.
// On success the caller owns all six blocks and returns them through ls_read_nodeinfo_free with
// the same defs. On any error the six pointers are null and link_count is 0, except when an
// argument itself is null, where nothing is touched.
uint32_t ls_read_nodeinfo(const LsNodeDefSet* defs, uint16_t** parent_index, uint16_t** child_index,
                          LsNodeInfo** infos, LsStringInfo** string_infos, uint16_t** conv_no,
                          LsNodeStrings** node_strings, uint16_t* link_count) {
    if (!defs || !parent_index || !child_index || !infos || !string_infos || !conv_no || !node_strings ||
        !link_count)
        return kLsMissing;
    *parent_index = *child_index = *conv_no = nullptr;
    *infos = nullptr;
    *string_infos = nullptr;
    *node_strings = nullptr;
    *link_count = 0;
    if (!DefinitionUsable(defs)) return kLsMissing;
    const int32_t n = defs->node_count;
    // Usable at any point after the outputs were cleared: blocks not yet allocated are still null,
    // and the zeroed records hold null lists, so a half-built result can be released like a full
    // one.
    auto fail = [&] {
        ls_read_nodeinfo_free(defs, parent_index, child_index, infos, string_infos, conv_no, node_strings);
        *link_count = 0;
        return kLsNoMemory;
    };
    *infos = static_cast<LsNodeInfo*>(OCR_CALLOC(n, sizeof(LsNodeInfo)));
    *string_infos = static_cast<LsStringInfo*>(OCR_CALLOC(defs->string_total ? defs->string_total : 1,
                                                          sizeof(LsStringInfo)));
    *conv_no = static_cast<uint16_t*>(OCR_CALLOC(n, sizeof(uint16_t)));
    *node_strings = static_cast<LsNodeStrings*>(OCR_CALLOC(n, sizeof(LsNodeStrings)));
    if (!*infos || !*string_infos || !*conv_no || !*node_strings) return fail();
    for (int32_t l = 0; l < n; ++l) {
        const LsNodeDef* d = defs->nodes[l];
        // First pass, sizes only. Each variant takes one slot, so a kind 0 node whose strings have
        // 2 and 3 texts needs 5 item slots, later filled with 0, 0, 1, 1, 1.
        int32_t items = 0, data = 0;
        for (int32_t g = 0; g < d->string_count; ++g) {
            if (d->kind == 0) items += d->strings[g].text_count;
            if (d->kind == 1) data += d->strings[g].pattern_count;
        }
        LsNodeStrings& s = (*node_strings)[l];
        // An empty list is still a list: one slot keeps the block real.
        s.item_strings = static_cast<uint16_t*>(OCR_CALLOC(items ? items : 1, sizeof(uint16_t)));
        s.data_strings = static_cast<uint16_t*>(OCR_CALLOC(data ? data : 1, sizeof(uint16_t)));
        if (!s.item_strings || !s.data_strings) return fail();
    }
    // Runs on across nodes and is not reset, so string_infos is one flat list in node order, and
    // node_no with string_no tells where a record came from.
    uint32_t si = 0;
    for (int32_t l = 0; l < n; ++l) {
        const LsNodeDef* d = defs->nodes[l];
        LsNodeInfo& info = (*infos)[l];
        (*conv_no)[l] = static_cast<uint16_t>(l);
        info.attr = static_cast<uint16_t>(d->id);
        info.node_no = static_cast<uint16_t>(l);
        info.node_type = d->node_type;
        info.kind = d->kind;
        info.max_str_no = d->max_str_no;
        info.clique_flag = static_cast<int16_t>(d->clique_flag);
        info.matrix_flag = static_cast<int16_t>(d->matrix_flag);
        info.upper_item = static_cast<int16_t>(d->upper_item);
        info.position_flag = d->position_flag;
        info.independent_flag = d->independent_flag;
        // The record keeps pointers into the caller's definitions, so the set must outlive the
        // records.
        info.def = const_cast<LsNodeDef*>(d);
        info.extra_def = d->extra;
        LsNodeStrings& s = (*node_strings)[l];
        for (int32_t g = 0; g < d->string_count; ++g) {
            const LsStringDef& sd = d->strings[g];
            LsStringInfo& st = (*string_infos)[si++];
            st.node_no = static_cast<uint16_t>(l);
            st.string_no = static_cast<uint16_t>(g);
            st.max_char_no = sd.max_char_no;
            st.min_char_no = sd.min_char_no;
            st.fixed_char_no = sd.fixed_char_no;
            st.flags = sd.flags;
            st.weight = sd.prior;
            st.percent = sd.data_merge_param;
            // The counters start at zero from the allocation and serve as write positions. They
            // end at the sizes counted in the first pass, because both passes use the same kinds
            // and counts.
            if (d->kind == 0)
                for (int32_t v = 0; v < sd.text_count; ++v) s.item_strings[s.item_string_count++] = static_cast<uint16_t>(g);
            if (d->kind == 1)
                for (int32_t v = 0; v < sd.pattern_count; ++v)
                    s.data_strings[s.data_string_count++] = static_cast<uint16_t>(g);
        }
    }
    // Relations become pointers into the infos block itself, so that block must not be moved
    // afterwards. NodeIndex cannot give -1 here, since DefinitionUsable has already found each
    // listed node in the set.
    for (int32_t l = 0; l < n; ++l) {
        const LsNodeDef* d = defs->nodes[l];
        LsNodeInfo& info = (*infos)[l];
        const struct {
            int32_t count;
            LsNodeDef* const* list;
            uint16_t* out_count;
            LsNodeInfo*** out;
        } lists[4] = {{d->backward_no, d->backwards, &info.back_count, &info.backs},
                      {d->forward_no, d->forwards, &info.fore_count, &info.fores},
                      {d->eliminate_no, d->eliminates, &info.elim_count, &info.elims},
                      {d->extra_no, d->extra_links, &info.extra_count, &info.extras}};
        for (const auto& rl : lists) {
            // An empty relation keeps its null list and zero count from the allocation.
            if (rl.count <= 0) continue;
            *rl.out = static_cast<LsNodeInfo**>(OCR_CALLOC(rl.count, sizeof(LsNodeInfo*)));
            if (!*rl.out) return fail();
            for (int32_t k = 0; k < rl.count; ++k) (*rl.out)[k] = &(*infos)[NodeIndex(defs, rl.list[k])];
            *rl.out_count = static_cast<uint16_t>(rl.count);
        }
        // A longer name is cut to the record's width.
        if (d->name) {
            // strncpy adds no terminator when the source fills the space, so the last byte is set
            // by hand.
            std::strncpy(info.name, d->name, sizeof info.name - 1);
            info.name[sizeof info.name - 1] = '\0';
        }
    }
    // Each node but the first has one link to its parent. With four nodes whose parents are 0, 0
    // and 2, parent_index holds 0, 0, 2 and child_index 1, 2, 3; a single node gives no links.
    const int32_t links = n - 1;
    *parent_index = static_cast<uint16_t*>(OCR_CALLOC(links ? links : 1, sizeof(uint16_t)));
    *child_index = static_cast<uint16_t*>(OCR_CALLOC(links ? links : 1, sizeof(uint16_t)));
    if (!*parent_index || !*child_index) return fail();
    for (int32_t t = 1; t < n; ++t) {
        (*parent_index)[t - 1] = static_cast<uint16_t>(NodeIndex(defs, defs->nodes[t]->parent));
        (*child_index)[t - 1] = static_cast<uint16_t>(t);
    }
    *link_count = static_cast<uint16_t>(links);
    return 0;
}

void ls_read_nodeinfo_free(const LsNodeDefSet* defs, uint16_t** parent_index, uint16_t** child_index,
                           LsNodeInfo** infos, LsStringInfo** string_infos, uint16_t** conv_no,
                           LsNodeStrings** node_strings) {
    // defs serves only for the node count, so it must be the set the records were built from; the
    // count decides how many inner lists are released.
    const int32_t n = defs ? defs->node_count : 0;
    if (parent_index) ls_ext_free_ptr(reinterpret_cast<void**>(parent_index));
    if (child_index) ls_ext_free_ptr(reinterpret_cast<void**>(child_index));
    // The lists hang on the records, so they go before the block that holds their addresses. The
    // nodes they point to lie in this same block and are not freed one by one.
    if (infos && *infos) {
        for (int32_t l = 0; l < n; ++l) {
            LsNodeInfo& info = (*infos)[l];
            OCR_FREE(info.backs);
            OCR_FREE(info.fores);
            OCR_FREE(info.elims);
            OCR_FREE(info.extras);
        }
        ls_ext_free_ptr(reinterpret_cast<void**>(infos));
    }
    if (string_infos) ls_ext_free_ptr(reinterpret_cast<void**>(string_infos));
    if (conv_no) ls_ext_free_ptr(reinterpret_cast<void**>(conv_no));
    if (node_strings && *node_strings) {
        for (int32_t l = 0; l < n; ++l) {
            LsNodeStrings& s = (*node_strings)[l];
            // The similarity table is not made by ls_read_nodeinfo, which leaves it null. Once
            // present, it has one entry per item string slot, so item_string_count must still have
            // the value it was built with.
            if (s.similarity) {
                for (uint16_t e = 0; e < s.item_string_count; ++e) {
                    LsStringPair& p = s.similarity[e];
                    for (uint32_t k = 0; p.per_node && k < p.node_count; ++k) OCR_FREE(p.per_node[k].counts);
                    OCR_FREE(p.per_node);
                }
                OCR_FREE(s.similarity);
            }
            OCR_FREE(s.item_strings);
            OCR_FREE(s.data_strings);
        }
        ls_ext_free_ptr(reinterpret_cast<void**>(node_strings));
    }
}

// Makes one work record per node, where record i describes infos[i]. The records only borrow
// infos, which must live as long as the table. After a failure the table stays partly built, and
// ls_nodeinfo_free can take it in that state.
uint32_t ls_make_nodeinfo(const LsParams* params, const LsBooking*, LsWork* table, LsNodeInfo* infos,
                          uint16_t node_count) {
    if (!params || !table || !infos) return kLsMissing;
    table->nodes = static_cast<LsNodeWork**>(OCR_CALLOC(node_count ? node_count : 1, sizeof(LsNodeWork*)));
    if (!table->nodes) return kLsNoMemory;
    // Set before the loop, so that ls_nodeinfo_free covers the records made so far if an
    // allocation fails; the entries not reached are null and skipped there.
    table->node_count = node_count;
    const int32_t depth = params->tree.ancestor_depth > 0 ? params->tree.ancestor_depth : 0;
    for (uint16_t i = 0; i < node_count; ++i) {
        auto* w = static_cast<LsNodeWork*>(OCR_CALLOC(1, sizeof(LsNodeWork)));
        if (!w) return kLsNoMemory;
        table->nodes[i] = w;
        w->info = &infos[i];
        w->none_allowed = 1;
        // Slot 0 is for the parent and each further slot for one ancestor higher. One slot is made
        // even at depth 0, because ls_nodeinfo_link fills slot 0 whatever the depth.
        w->matrices = static_cast<float***>(OCR_CALLOC(depth ? depth : 1, sizeof(float**)));
        w->matrix_cols = static_cast<int32_t*>(OCR_CALLOC(depth ? depth : 1, sizeof(int32_t)));
        w->matrix_rows = static_cast<int32_t*>(OCR_CALLOC(depth ? depth : 1, sizeof(int32_t)));
        if (!w->matrices || !w->matrix_cols || !w->matrix_rows) return kLsNoMemory;
    }
    return 0;
}

// Creates the matrix between node and its ancestor in slot k, with a row for each of the a
// ancestor candidates, a column for each of the c node candidates, and one extra of both. k must
// be below the number of slots made by ls_make_nodeinfo.
uint32_t ls_nodeinfo_make_matrix(int32_t k, LsNodeWork* node, LsNodeWork* anc, int32_t a, int32_t c) {
    if (!node || !anc || !node->matrices || a < 0 || c < 0) return kLsMissing;
    // A matrix that exists is kept with its old size, even if a or c has changed since.
    if (!node->matrices[k]) {
        auto** rows = static_cast<float**>(OCR_CALLOC(a + 1, sizeof(float*)));
        if (!rows) return kLsNoMemory;
        // All cells share one block and the rows only point into it. Row 0 is the start of the
        // block, which ls_nodeinfo_free uses to release it.
        auto* block = static_cast<float*>(OCR_CALLOC(static_cast<size_t>(a + 1) * (c + 1), sizeof(float)));
        if (!block) {
            OCR_FREE(rows);
            return kLsNoMemory;
        }
        for (int32_t r = 0; r <= a; ++r) rows[r] = block + static_cast<size_t>(r) * (c + 1);
        for (int32_t i = 0; i < (a + 1) * (c + 1); ++i) block[i] = kLsNoLink;
        // The order of the next three steps settles the corner, which belongs to both the extra
        // row and the extra column. With a = 2 and c = 3 the last row gets 10, the last column
        // 2.5, and the corner ends at 2/3.
        for (int32_t j = 0; j <= c; ++j) rows[a][j] = 2.5f * static_cast<float>(c + 1);
        for (int32_t r = 0; r <= a; ++r) rows[r][c] = 2.5f;
        rows[a][c] = 2.0f / 3.0f;
        node->matrices[k] = rows;
        node->matrix_rows[k] = a + 1;
        node->matrix_cols[k] = c + 1;
    }
    // Only the direct parent records the node as a child; matrices to higher ancestors leave the
    // children lists alone.
    if (k == 0) {
        auto** grown = static_cast<LsNodeWork**>(
            OCR_REALLOC(anc->children, (static_cast<size_t>(anc->child_count) + 1) * sizeof(LsNodeWork*)));
        // The old list stays attached to the ancestor when it cannot grow, so nothing is lost and
        // it is still released with the table.
        if (!grown) return kLsNoMemory;
        anc->children = grown;
        anc->children[anc->child_count++] = node;
        float** rows = node->matrices[0];
        // Bounded by the stored size, because a kept matrix may be smaller than a and c suggest: 3
        // stored rows and a = 5 give 2 rows to reset. The extra row and column keep their values.
        const int32_t rn = std::min(a, node->matrix_rows[0] - 1), cn = std::min(c, node->matrix_cols[0] - 1);
        for (int32_t r = 0; r < rn; ++r)
            for (int32_t j = 0; j < cn; ++j) rows[r][j] = kLsNoLink;
    }
    return 0;
}

// Run this after the candidate sets are built, since the matrix sizes come from the candidate
// counts. It stops at the first error and leaves the links made so far in place.
uint32_t ls_nodeinfo_link(const LsParams* params, const LsBooking*, LsWork* table, uint16_t node_count,
                          uint16_t link_count, const uint16_t* parent_index, const uint16_t* child_index) {
    if (!params || !table || !table->nodes || (link_count && (!parent_index || !child_index))) return kLsMissing;
    for (uint16_t i = 0; i < link_count; ++i) {
        if (parent_index[i] >= node_count || child_index[i] >= node_count) return kLsMissing;
        LsNodeWork* p = table->nodes[parent_index[i]];
        LsNodeWork* c = table->nodes[child_index[i]];
        if (!p || !c) return kLsMissing;
        c->parent = p;
        const uint32_t r = ls_nodeinfo_make_matrix(0, c, p, p->item_cand_count + p->data_cand_count,
                                                   c->item_cand_count + c->data_cand_count);
        if (r) return r;
    }
    // Needs a loop of its own: a child may be listed before its parent's own link, so the chain
    // upwards is complete only after all links are set.
    for (uint16_t i = 0; i < node_count; ++i) {
        LsNodeWork* n = table->nodes[i];
        if (!n || !n->parent) continue;
        LsNodeWork* a = n->parent;
        // Slot 0 was filled above, so at depth 3 slot 1 takes the grandparent and slot 2 the node
        // above it. Near the root the climb ends early and the remaining slots stay null.
        for (int32_t k = 1; k < params->tree.ancestor_depth; ++k) {
            a = a->parent;
            if (!a) break;
            // Higher ancestors take part with their item candidates only, whereas the parent's
            // matrix also has rows for its data candidates.
            const uint32_t r = ls_nodeinfo_make_matrix(k, n, a, a->item_cand_count,
                                                       n->item_cand_count + n->data_cand_count);
            if (r) return r;
        }
    }
    return 0;
}

namespace {

// Appends the candidate at index to a pick list. The list shares the pointer with the candidate
// list and does not own it; picking the same index twice gives two entries. On failure the old
// list and count remain valid.
uint32_t AddPick(LsCandidate** from, uint16_t from_count, LsCandidate*** picks, uint16_t* pick_count, int32_t index) {
    if (!from || index < 0 || index >= from_count) return kLsMissing;
    auto** grown = static_cast<LsCandidate**>(
        OCR_REALLOC(*picks, (static_cast<size_t>(*pick_count) + 1) * sizeof(LsCandidate*)));
    if (!grown) return kLsNoMemory;
    *picks = grown;
    (*picks)[(*pick_count)++] = from[index];
    return 0;
}

}  // namespace

// Serves the item lists of the node, while ls_nodeinfo_add_item serves the data lists; index
// counts within the respective candidate list.
uint32_t ls_nodeinfo_add_cell(LsNodeWork* node, int32_t index) {
    if (!node) return kLsMissing;
    return AddPick(node->item_cands, node->item_cand_count, &node->item_picks, &node->item_pick_count, index);
}

uint32_t ls_nodeinfo_add_item(LsNodeWork* node, int32_t index) {
    if (!node) return kLsMissing;
    return AddPick(node->data_cands, node->data_cand_count, &node->data_picks, &node->data_pick_count, index);
}

// Releases what ls_make_nodeinfo and ls_nodeinfo_link built, along with the candidate and pick
// lists, but not the candidates they point to, nor infos. params must carry the same
// ancestor_depth as at creation, or the matrix slots are miscounted.
void ls_nodeinfo_free(const LsParams* params, const LsBooking*, LsWork* table) {
    if (!table || !table->nodes) return;
    const int32_t depth = params && params->tree.ancestor_depth > 0 ? params->tree.ancestor_depth : 1;
    for (uint16_t i = 0; i < table->node_count; ++i) {
        LsNodeWork* w = table->nodes[i];
        if (!w) continue;
        for (int32_t k = 0; w->matrices && k < depth; ++k) {
            if (!w->matrices[k]) continue;
            // Row 0 holds the address of the whole cell block, so it has to be freed before the
            // row list.
            OCR_FREE(w->matrices[k][0]);
            OCR_FREE(w->matrices[k]);
        }
        OCR_FREE(w->matrices);
        OCR_FREE(w->children);
        OCR_FREE(w->matrix_cols);
        OCR_FREE(w->matrix_rows);
        OCR_FREE(w->data_picks);
        OCR_FREE(w->item_picks);
        OCR_FREE(w->data_cands);
        OCR_FREE(w->item_cands);
        OCR_FREE(w);
    }
    OCR_FREE(table->nodes);
    table->nodes = nullptr;
}

// Frees the block and clears the caller's pointer, so that a later free of the same field meets
// null and not a stale address.
void ls_ext_free_ptr(void** block) {
    if (!block) return;
    OCR_FREE(*block);
    *block = nullptr;
}

// Empties the extract but keeps the struct itself, which lies inside the array of its word.
// Pointers and counts are cleared together, so the emptied extract is consistent.
void ls_ext_free_extract(LsExtract* e) {
    if (!e) return;
    ls_ext_free_ptr(reinterpret_cast<void**>(&e->chars));
    ls_ext_free_ptr(reinterpret_cast<void**>(&e->char_words));
    ls_ext_free_ptr(reinterpret_cast<void**>(&e->marks));
    ls_ext_free_ptr(reinterpret_cast<void**>(&e->char_kinds));
    ls_ext_free_ptr(reinterpret_cast<void**>(&e->copies));
    ls_ext_free_ptr(reinterpret_cast<void**>(&e->taken));
    e->num = e->mark_count = e->char_kind_count = e->taken_count = 0;
}

void ls_ext_free_item_word(LsItemWord* w) {
    if (!w) return;
    for (int32_t i = 0; w->extracts && i < w->extract_count; ++i) ls_ext_free_extract(&w->extracts[i]);
    ls_ext_free_ptr(reinterpret_cast<void**>(&w->extracts));
    w->extract_count = 0;
    ls_ext_free_ptr(reinterpret_cast<void**>(&w->text));
}

// Contents go first, then the arrays: the extracts and the four buffers of each pattern can be
// reached only through the arrays freed after them.
void ls_ext_free_data_word(LsDataWord* w) {
    if (!w) return;
    for (int32_t i = 0; w->extracts && i < w->extract_count; ++i) ls_ext_free_extract(&w->extracts[i]);
    ls_ext_free_ptr(reinterpret_cast<void**>(&w->extracts));
    w->extract_count = 0;
    for (int32_t i = 0; w->patterns && i < w->pattern_count; ++i) {
        ls_ext_free_ptr(reinterpret_cast<void**>(&w->patterns[i].text));
        ls_ext_free_ptr(reinterpret_cast<void**>(&w->patterns[i].kinds));
        ls_ext_free_ptr(reinterpret_cast<void**>(&w->patterns[i].classes));
        ls_ext_free_ptr(reinterpret_cast<void**>(&w->patterns[i].codes));
    }
    ls_ext_free_ptr(reinterpret_cast<void**>(&w->patterns));
    w->pattern_count = 0;
}

// Returns 2 for a null set and 0 otherwise. The set struct stays with the caller, with null lists
// and zero counts.
uint32_t ls_ext_free_set(LsKeywordSet* set) {
    if (!set) return 2;
    for (int32_t i = 0; set->items && i < set->item_count; ++i) ls_ext_free_item_word(&set->items[i]);
    ls_ext_free_ptr(reinterpret_cast<void**>(&set->items));
    set->item_count = 0;
    for (int32_t i = 0; set->data && i < set->data_count; ++i) ls_ext_free_data_word(&set->data[i]);
    ls_ext_free_ptr(reinterpret_cast<void**>(&set->data));
    set->data_count = 0;
    return 0;
}

// Frees the contents of each set but not the array of sets, which remains the caller's. A null
// array is accepted, and the result is 0 in every case.
uint32_t ls_ext_free_list(LsKeywordSet* sets, int32_t count) {
    for (int32_t i = 0; sets && i < count; ++i) ls_ext_free_set(&sets[i]);
    return 0;
}
