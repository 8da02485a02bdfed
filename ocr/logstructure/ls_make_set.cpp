// Set building: the keyword hits of the nodes become the item and data
// candidates of a table, screened by an acceptance test, thinned out by the
// conflict resolution and attached to their nodes (and, in inner tables, to
// the sub-cells holding them); the extra definitions get candidate groups of
// their own. Also the bar-line list of the page and the rescue of rejected
// item candidates near a table.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <cmath>

namespace {

// Appends one entry to a list grown one slot at a time.
template <class T>
uint32_t Append(T*** list, uint16_t* count, T* value) {
    // The counter has 16 bits, so at 65535 entries one more would wrap it to 0 while the list kept
    // growing. The call fails instead and leaves the list as it is.
    if (*count == 0xFFFF) return kLsOverLimit;
    auto** grown = static_cast<T**>(OCR_REALLOC(*list, (static_cast<size_t>(*count) + 1) * sizeof(T*)));
    // On failure neither *list nor *count has changed and the value has not been taken over, so a
    // caller that has just allocated it still has to free it, as MakeCands does.
    if (!grown) return kLsNoMemory;
    *list = grown;
    grown[(*count)++] = value;
    return 0;
}

// The expected length of a hit: trunc(num x rate + 0.01), num unsigned.
int32_t Expected(const LsCandidate* c) {
    // A candidate without a hit counts as length 0, which keeps the callers free of null tests.
    if (!c->extract) return 0;
    // The 0.01 lifts products that land a hair under a whole number: 5 x 0.8 gives 4 even if the
    // float result is 3.9999998. Real fractions are still cut off, so 7 x 0.7 = 4.9 gives 4.
    const float v = c->extract->rate * static_cast<float>(static_cast<uint32_t>(c->extract->num)) + 0.01f;
    return static_cast<int32_t>(std::trunc(v));
}

float Rate(const LsCandidate* c) { return c->extract ? c->extract->rate : 0.0f; }

// Both shares of two candidates' areas: of a covered by b, of b covered by a.
bool Overlap(const LsCandidate* a, const LsCandidate* b, int16_t* pa, int16_t* pb) {
    *pa = *pb = 0;
    // Both shares are already 0 here, so a caller may ignore the return value and test the shares
    // alone, as ls_make_extra_sets does.
    if (!a->extract || !b->extract) return false;
    ls_box_overlap(a->extract->area, b->extract->area, pa, pb);
    return *pa > 0 && *pb > 0;
}

// Null for candidates without a node. Those of the extra definitions are such, since
// ls_init_extra_cand leaves node unset.
const LsNodeInfo* InfoOf(const LsCandidate* c) { return c->node ? c->node->info : nullptr; }

// The last string information of a node's string number.
const LsStringInfo* StringInfoOf(const LsStringInfo* infos, int32_t total, int32_t node_no, int32_t string_no) {
    // The scan runs to the end without a break, so with duplicate entries the last one wins. The
    // result points into the caller's array, which therefore has to outlive the candidates that
    // keep it.
    const LsStringInfo* found = nullptr;
    for (int32_t k = 0; infos && k < total; ++k)
        if (infos[k].node_no == node_no && infos[k].string_no == string_no) found = &infos[k];
    return found;
}

// string_info, repeat_no and the weights from the node's string list.
void StringOf(LsCandidate* c, const uint16_t* strings, uint16_t string_count, const LsStringInfo* infos,
              int32_t total, int32_t k) {
    // c->node_no must be set before this call because the lookup uses it. With k out of range,
    // string_info and repeat_no keep the values the caller gave them.
    if (strings && k >= 0 && k < string_count) {
        c->string_info = const_cast<LsStringInfo*>(StringInfoOf(infos, total, c->node_no, strings[k]));
        int16_t repeat = 0;
        // Counts the equal entries directly before k. For the string list 3, 7, 7, 7 entry 1 gets
        // 0, entry 2 gets 1 and entry 3 gets 2; an equal string further back, behind a different
        // one, does not count.
        for (int32_t p = k - 1; p >= 0 && strings[p] == strings[k]; --p) ++repeat;
        c->repeat_no = repeat;
    }
    // The definition holds the weight in thousandths, so 500 becomes 0.5. A missing definition or
    // a weight of 0 or less gives the neutral 1.0.
    c->weight = c->string_info && c->string_info->weight > 0 ? static_cast<float>(c->string_info->weight) / 1000.0f
                                                             : 1.0f;
    c->link_weight = c->weight;
}

// The test has a direction: it looks for who in the lists of in, not the other way round. Callers
// pass the candidate about to lose as who and the winner as in.
bool Listed(const LsNodeInfo* who, const LsNodeInfo* in) {
    if (!who || !in) return false;
    const struct {
        uint16_t count;
        LsNodeInfo* const* list;
    } lists[3] = {{in->fore_count, in->fores}, {in->back_count, in->backs}, {in->elim_count, in->elims}};
    for (const auto& l : lists)
        for (uint16_t k = 0; l.list && k < l.count; ++k)
            if (l.list[k] == who) return true;
    return false;
}

// The shared length of two item candidates from the item-string similarity.
int32_t Shared(const LsNodeStrings* ns, const LsCandidate* a, const LsCandidate* b) {
    // Any gap in the similarity tables yields 0, meaning nothing shared. With two positive
    // expected lengths the containment tests of ls_resolve_item_cands then do not apply.
    if (!ns || a->node_no < 0 || b->node_no < 0 || a->entry_no < 0 || b->entry_no < 0) return 0;
    const LsNodeStrings& s = ns[a->node_no];
    if (!s.similarity || a->entry_no >= s.item_string_count) return 0;
    const LsStringPair& p = s.similarity[a->entry_no];
    if (!p.per_node || static_cast<uint32_t>(b->node_no) >= p.node_count) return 0;
    // The path is node and string of a, then node and string of b. The entry numbers are positions
    // in the node's item string list, the same k that ls_init_item_cand stores.
    const LsNodeSimilarity& sim = p.per_node[b->node_no];
    if (!sim.counts || b->entry_no >= sim.count) return 0;
    return sim.counts[b->entry_no].matches;
}

// Adds a bit and keeps the others. The candidate stays in its lists and is not freed, so code
// walking a list has to test flags itself; this also holds for a node's list when the candidate is
// rejected after being attached.
void Reject(LsCandidate* c) { c->flags = static_cast<int16_t>(c->flags | kLsCandConflict); }

// Runs a string check over every own group of every check list of the
// candidate's node definition.
template <class Check>
uint32_t OwnGroups(const LsCandidate* c, Check check) {
    // A candidate without node or definition has no checks to run and counts as success. Otherwise
    // the first non-zero result ends the walk and is passed up.
    const LsNodeInfo* info = InfoOf(c);
    const LsNodeDef* def = info ? info->def : nullptr;
    for (int32_t l = 0; def && def->check_lists && l < def->check_list_count; ++l) {
        const LsCheckList& list = def->check_lists[l];
        for (int32_t g = 0; list.own_groups && g < list.own_group_count; ++g)
            if (const uint32_t r = check(list.own_groups[g])) return r;
    }
    return 0;
}

// The weight in per mille of a data candidate's string definition.
float DataPrior(const LsNodeStrings* ns, const LsCandidate* c) {
    const LsNodeInfo* info = InfoOf(c);
    if (!info || !info->def || !ns || c->node_no < 0) return 0.0f;
    const LsNodeStrings& s = ns[c->node_no];
    if (!s.data_strings || c->entry_no < 0 || c->entry_no >= s.data_string_count) return 0.0f;
    // entry_no is a position in the node's data string list; the value found there is the index of
    // the string definition that holds the weight.
    const uint16_t g = s.data_strings[c->entry_no];
    if (!info->def->strings || g >= info->def->string_count) return 0.0f;
    // When this function returns 0 for both of two rivals, their weighted scores tie at 0 and
    // ls_resolve_data_cands decides by rate and coverage alone.
    return static_cast<float>(info->def->strings[g].prior);
}

enum class Kind { Item, Data };

// Step 1 of the builders: every accepted hit becomes a candidate of the table.
uint32_t MakeCands(const DocStructure* doc, const LsParams* params, const LsBooking* stats, LsWork* table,
                   LsKeywordSet* sets, const LsStringInfo* string_infos, const uint16_t* node_list,
                   uint16_t node_count, const LsNodeStrings* ns, Kind kind) {
    // The index i below addresses ns and table->nodes alike, so the list may not be longer than
    // the table's node array.
    if (!params || !table || !sets || !node_list || !ns || node_count > table->node_count || !table->nodes)
        return kLsMissing;
    const int32_t total = table->string_total;
    for (uint16_t i = 0; i < node_count; ++i) {
        // Two numberings meet here: the keyword sets are found through node_list[i], while ns and
        // the candidate's node_no use i itself.
        const LsKeywordSet& set = sets[node_list[i]];
        const int32_t words = kind == Kind::Item ? set.item_count : set.data_count;
        const uint16_t* strings = kind == Kind::Item ? ns[i].item_strings : ns[i].data_strings;
        const uint16_t string_count = kind == Kind::Item ? ns[i].item_string_count : ns[i].data_string_count;
        for (int32_t k = 0; k < words; ++k) {
            const LsExtract* hits = kind == Kind::Item ? set.items[k].extracts : set.data[k].extracts;
            const int32_t hit_count = kind == Kind::Item ? set.items[k].extract_count : set.data[k].extract_count;
            for (int32_t l = 0; hits && l < hit_count; ++l) {
                // Entry k of the keyword set belongs to string k of the node's list. A hit on an
                // entry without a string is an error for the whole call, not a rejected hit.
                if (!strings || k >= string_count) return kLsMissing;
                int32_t accepted = 0;
                uint32_t r = ls_accept_extract(params, stats, string_infos, node_list, total, &hits[l], i, strings[k],
                                               &accepted);
                if (r) return r;
                if (!accepted) continue;
                // The zeroed memory matters: flags of 0 marks the candidate as live, and the empty
                // sub-cell list is what Append starts from.
                auto* c = static_cast<LsCandidate*>(OCR_CALLOC(1, sizeof(LsCandidate)));
                if (!c) return kLsNoMemory;
                // The candidate joins the table before it is filled in. If the init call below
                // fails, the table already holds it; only a failed Append leaves it without an
                // owner, hence the free in that branch alone.
                r = kind == Kind::Item ? Append(&table->items, &table->item_count, c)
                                       : Append(&table->data, &table->data_count, c);
                if (r) {
                    OCR_FREE(c);
                    return r;
                }
                r = kind == Kind::Item
                        ? ls_init_item_cand(doc, params, stats, table, sets, string_infos, node_list, ns, total, c, i, k, l)
                        : ls_init_data_cand(table, sets, string_infos, node_list, ns, total, c, i, k, l);
                if (r) return r;
            }
        }
    }
    return 0;
}

// Step 3 of the builders with sub-cells.
uint32_t AttachToCells(LsWork* table, Kind kind) {
    LsCandidate** list = kind == Kind::Item ? table->items : table->data;
    const uint16_t count = kind == Kind::Item ? table->item_count : table->data_count;
    for (uint16_t i = 0; i < count; ++i) {
        LsCandidate* c = list[i];
        // Candidates rejected by the conflict resolution are passed over, which is why that step
        // has to run first.
        if (!c || c->flags || !c->extract) continue;
        const uint32_t b1 = ls_pack(c->extract->area[0], c->extract->area[1]);
        const uint32_t b2 = ls_pack(c->extract->area[2], c->extract->area[3]);
        // Items, and data strings marked as lying in one cell, must be almost wholly inside a
        // cell. Other data strings may spread over several cells.
        const bool in_one = kind == Kind::Item || (c->string_info && (c->string_info->flags & kLsStringInOneCell));
        bool attached = false;
        for (uint16_t g = 0; table->groups && g < table->group_count; ++g)
            for (uint16_t h = 0; table->groups[g] && table->cell_counts && h < table->cell_counts[g]; ++h) {
                LsCell* sc = &table->groups[g][h];
                if (!sc->used) continue;
                uint16_t share = 0;
                // The return code can be ignored: on failure share is 0, and both tests on the
                // next line then skip the cell.
                ls_cell_share(table, sc, b1, b2, &share);
                // With the strict rule a share of 800 per mille is still too little and 801 is
                // enough. With the loose rule any share other than 0 attaches the candidate.
                if (in_one ? share <= 800 : share == 0) continue;
                uint32_t r = 0;
                // A candidate can match several cells but must enter its node's list once, so this
                // append happens at the first match only. The cell list and the link back to the
                // cell are written for each match.
                if (!attached && c->node)
                    r = kind == Kind::Item ? Append(&c->node->item_cands, &c->node->item_cand_count, c)
                                           : Append(&c->node->data_cands, &c->node->data_cand_count, c);
                attached = true;
                if (!r)
                    r = kind == Kind::Item ? Append(&sc->items, &sc->item_count, c) : Append(&sc->data, &sc->data_count, c);
                if (!r) r = Append(&c->subcells, &c->subcell_count, sc);
                if (r) return r;
            }
        // Reached when no used cell fits, and also when the table has no cell groups at all. The
        // flag takes the candidate out of later steps, which skip flagged ones.
        if (!attached) c->flags = static_cast<int16_t>(c->flags | kLsCandNoSubCell);
    }
    return 0;
}

// Step 3 of the builders without sub-cells.
uint32_t AttachToNodes(LsWork* table, Kind kind) {
    LsCandidate** list = kind == Kind::Item ? table->items : table->data;
    const uint16_t count = kind == Kind::Item ? table->item_count : table->data_count;
    for (uint16_t i = 0; i < count; ++i) {
        LsCandidate* c = list[i];
        // A flagged candidate stays in the table's list without being attached, where
        // ls_rescue_items can still pick it up.
        if (!c || c->flags || !c->node) continue;
        const uint32_t r = kind == Kind::Item ? Append(&c->node->item_cands, &c->node->item_cand_count, c)
                                              : Append(&c->node->data_cands, &c->node->data_cand_count, c);
        if (r) return r;
    }
    return 0;
}

uint32_t Build(const DocStructure* doc, const LsParams* params, const LsBooking* stats, LsWork* table,
               LsKeywordSet* sets, const LsStringInfo* string_infos, const uint16_t* node_list, uint16_t node_count,
               LsNodeStrings* ns, Kind kind, bool cells) {
    // The order is fixed: hits become candidates, the resolution flags the losers, and attaching
    // then skips whatever is flagged. Each step stops the chain on an error, and an empty
    // candidate list ends it with success.
    uint32_t r = MakeCands(doc, params, stats, table, sets, string_infos, node_list, node_count, ns, kind);
    if (r) return r;
    r = kind == Kind::Item ? ls_resolve_item_cands(params, stats, table, ns) : ls_resolve_data_cands(params, stats, table, ns);
    if (r || (kind == Kind::Item ? table->item_count : table->data_count) == 0) return r;
    return cells ? AttachToCells(table, kind) : AttachToNodes(table, kind);
}

}  // namespace

// Adds to the list already in stats, so a second call on the same stats would append the page's
// boxes again. It has to run before the sets are built, because ls_accept_extract reads the list.
uint32_t ls_make_set(const DocStructure* doc, const LsParams* params, LsBooking* stats) {
    if (!doc || !params || !stats) return kLsMissing;
    for (uint32_t i = 0; doc->lines && i < doc->line_count; ++i) {
        const DocLine* line = doc->lines[i];
        if (!line) continue;
        // Preset to ordinary, so a line the test leaves undecided is not recorded as a bar line.
        uint16_t ordinary = 1;
        ls_bar_line_test(line->chars, static_cast<int32_t>(line->char_count), params, stats, &ordinary);
        if (ordinary) continue;
        auto* grown = static_cast<uint32_t*>(
            OCR_REALLOC(stats->bar_boxes, (static_cast<size_t>(stats->bar_count) + 1) * 2 * sizeof(uint32_t)));
        if (!grown) return kLsNoMemory;
        stats->bar_boxes = grown;
        grown[2 * stats->bar_count] = ls_pack(line->box.x1, line->box.y1);
        grown[2 * stats->bar_count + 1] = ls_pack(line->box.x2, line->box.y2);
        // Raised after both corners are written, so the count covers complete boxes only.
        ++stats->bar_count;
    }
    return 0;
}

uint32_t ls_accept_extract(const LsParams* params, const LsBooking* stats, const LsStringInfo* string_infos,
                           const uint16_t* node_list, int32_t string_total, const LsExtract* e, int32_t node_no,
                           int32_t string_no, int32_t* flag) {
    // On this and the next error return *flag is not written. MakeCands presets it to 0 and looks
    // at the return code first.
    if (!flag || !e || !params || !node_list || !string_infos || string_total <= 0) return kLsMissing;
    const LsStringInfo* s = nullptr;
    for (int32_t k = 0; k < string_total; ++k)
        if (node_list[string_infos[k].node_no] == node_no && string_infos[k].string_no == string_no) s = &string_infos[k];
    // A missing string definition is an error that ends set building, unlike a failed test below,
    // which just leaves the hit out.
    if (!s) return kLsMissing;
    const int32_t n = e->num;
    bool ok = true;
    // A limit of 0 or less means that there is none. With a maximum of 8, a hit of 8 characters
    // passes and one of 9 does not.
    if (s->max_char_no > 0 && n > s->max_char_no) ok = false;
    if (s->min_char_no > 0 && n < s->min_char_no) ok = false;
    if (s->fixed_char_no > 0 && s->fixed_char_no - 2 <= n && n <= s->fixed_char_no + 1) ok = false;
    const uint32_t a1 = ls_pack(e->area[0], e->area[1]), a2 = ls_pack(e->area[2], e->area[3]);
    // Any measurable overlap with a bar line, seen from either box, is enough to drop the hit.
    // Without stats both this test and the height test are skipped.
    for (uint32_t b = 0; ok && stats && stats->bar_boxes && b < stats->bar_count; ++b) {
        int16_t sa = 0, sb = 0;
        ls_rect_overlap_permille(a1, a2, stats->bar_boxes[2 * b], stats->bar_boxes[2 * b + 1], &sa, &sb);
        if (sa > 0 || sb > 0) ok = false;
    }
    const float height = static_cast<float>(static_cast<int32_t>(e->area[3]) - e->area[1]);
    // The minimum height scales with the character height of the page: with a ratio of 0.5 and a
    // height of 30, a hit 14 high fails and one 15 high passes.
    if (ok && stats && height < params->limits.min_height_ratio * static_cast<float>(stats->char_height)) ok = false;
    *flag = ok ? 1 : 0;
    return 0;
}

uint32_t ls_init_item_cand(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                           const LsWork* table, LsKeywordSet* sets, const LsStringInfo* string_infos,
                           const uint16_t* node_list, const LsNodeStrings* ns, int32_t total, LsCandidate* c,
                           int32_t i, int32_t k, int32_t l) {
    if (!c) return kLsMissing;
    if (!table || !sets || !node_list || !ns || !table->nodes || i < 0 || i >= table->node_count) return kLsMissing;
    LsKeywordSet* set = &sets[node_list[i]];
    // Since k and l index arrays directly below, both are checked against the set's own counts,
    // not against the string list.
    if (k < 0 || k >= set->item_count || l < 0 || l >= set->items[k].extract_count) return kLsMissing;
    // Entry, set, hit and node are borrowed pointers into arrays owned elsewhere. Those arrays
    // must not be moved or freed while the candidate lives.
    c->entry = &set->items[k];
    c->entry_no = static_cast<int16_t>(k);
    c->keyword_set = set;
    c->node_no = static_cast<int16_t>(i);
    c->extract = &set->items[k].extracts[l];
    c->extract_no = static_cast<int16_t>(l);
    c->node = table->nodes[i];
    // Comes after node_no is set, because the string lookup is keyed by it.
    StringOf(c, ns[i].item_strings, ns[i].item_string_count, string_infos, total, k);
    int32_t inner = 0;
    // Needs c->extract from above. The count feeds the crowding test of ls_resolve_item_cands,
    // which compares it with the expected length of the hit.
    const uint32_t r = ls_count_chars_in_box(doc, params, stats, c->extract, &inner);
    c->inner_char_count = static_cast<int16_t>(inner);
    return r;
}

uint32_t ls_init_data_cand(const LsWork* table, LsKeywordSet* sets, const LsStringInfo* string_infos,
                           const uint16_t* node_list, const LsNodeStrings* ns, int32_t total, LsCandidate* c,
                           int32_t i, int32_t k, int32_t l) {
    if (!c || !table || !sets || !node_list || !ns || !table->nodes || i < 0 || i >= table->node_count)
        return kLsMissing;
    LsKeywordSet* set = &sets[node_list[i]];
    if (k < 0 || k >= set->data_count || l < 0 || l >= set->data[k].extract_count) return kLsMissing;
    c->entry = &set->data[k];
    c->entry_no = static_cast<int16_t>(k);
    c->keyword_set = set;
    c->node_no = static_cast<int16_t>(i);
    c->extract = &set->data[k].extracts[l];
    c->extract_no = static_cast<int16_t>(l);
    c->node = table->nodes[i];
    StringOf(c, ns[i].data_strings, ns[i].data_string_count, string_infos, total, k);
    // A percentage below 1, or no string definition at all, counts as the full 100. No inner
    // character count is taken here, as the data resolution does not use one.
    c->percent = c->string_info && c->string_info->percent >= 1 ? static_cast<int32_t>(c->string_info->percent) : 100;
    return 0;
}

uint32_t ls_init_extra_cand(LsKeywordSet* set, LsCandidate* c, int32_t e, int32_t k, int32_t l) {
    if (!c || !set || k < 0 || k >= set->data_count || l < 0 || l >= set->data[k].extract_count) return kLsMissing;
    c->entry = &set->data[k];
    c->entry_no = static_cast<int16_t>(k);
    c->keyword_set = set;
    // Here node_no is the index of the extra definition, not a position in the table's node list,
    // so it must not be used to address ns or table->nodes.
    c->node_no = static_cast<int16_t>(e);
    c->extract = &set->data[k].extracts[l];
    c->extract_no = static_cast<int16_t>(l);
    // Extra candidates have no string definition to take values from, so they get the same neutral
    // weight and percentage that a missing definition gives elsewhere.
    c->link_weight = c->weight = 1.0f;
    c->percent = 100;
    return 0;
}

uint32_t ls_cell_share(const LsWork*, const LsCell* sc, uint32_t b1, uint32_t b2, uint16_t* share) {
    if (!share) return kLsMissing;
    *share = 0;
    if (!sc || !sc->doc_cell) return kLsMissing;
    const DocNode* cell = sc->doc_cell;
    int16_t p = 0;
    // The first share is that of the candidate's box covered by the cell, in per mille; the share
    // of the cell is not needed.
    ls_rect_overlap_permille(b1, b2, ls_pack(cell->box.x1, cell->box.y1), ls_pack(cell->box.x2, cell->box.y2), &p,
                             nullptr);
    int32_t s = p;
    // The cell's inner boxes: what its inside leaves out (nested regions).
    {
        const DocNode* node = cell;
        const int32_t inner = node ? static_cast<int16_t>(node->exclusion_count) : 0;
        for (int32_t x = 0; node && node->exclusions && x < inner; ++x) {
            const OcrBox& b = node->exclusions[x];
            int16_t q = 0;
            ls_rect_overlap_permille(b1, b2, ls_pack(b.x1, b.y1), ls_pack(b.x2, b.y2), &q, nullptr);
            // What falls into a nested region does not count as lying in this cell. A box 950 per
            // mille inside the cell with 200 of that in an inner box ends at 750 and misses the
            // 800 limit of AttachToCells.
            s -= q;
        }
    }
    *share = static_cast<uint16_t>(s);
    return 0;
}

uint32_t ls_make_item_set_cells(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                                LsWork* table, LsKeywordSet* sets, const LsStringInfo* string_infos,
                                const uint16_t* node_list, uint16_t node_count, LsNodeStrings* ns) {
    return Build(doc, params, stats, table, sets, string_infos, node_list, node_count, ns, Kind::Item, true);
}

uint32_t ls_make_data_set_cells(const LsParams* params, const LsBooking* stats, LsWork* table, LsKeywordSet* sets,
                                const LsStringInfo* string_infos, const uint16_t* node_list, uint16_t node_count,
                                LsNodeStrings* ns) {
    // No document is needed: it serves to count the characters in an item's box, and data
    // candidates take no such count.
    return Build(nullptr, params, stats, table, sets, string_infos, node_list, node_count, ns, Kind::Data, true);
}

uint32_t ls_make_item_set(const DocStructure* doc, const LsParams* params, const LsBooking* stats, LsWork* table,
                          LsKeywordSet* sets, const LsStringInfo* string_infos, const uint16_t* node_list,
                          uint16_t node_count, LsNodeStrings* ns) {
    return Build(doc, params, stats, table, sets, string_infos, node_list, node_count, ns, Kind::Item, false);
}

uint32_t ls_make_data_set(const LsParams* params, const LsBooking* stats, LsWork* table, LsKeywordSet* sets,
                          const LsStringInfo* string_infos, const uint16_t* node_list, uint16_t node_count,
                          LsNodeStrings* ns) {
    return Build(nullptr, params, stats, table, sets, string_infos, node_list, node_count, ns, Kind::Data, false);
}

uint32_t ls_make_extra_sets(const LsNodeDefSet* defs, const LsParams*, const LsBooking*, LsWork* table,
                            LsKeywordSet* sets) {
    if (!table) return kLsMissing;
    // A table without extra definitions is a normal case. table->extras is then not touched, and
    // ls_resolve_data_cands skips its pass over the extras if it is null.
    if (table->extra_count == 0) return 0;
    if (!defs || !sets || !defs->extras || defs->extra_count < table->extra_count) return kLsMissing;
    table->extras = static_cast<LsClassGroup**>(OCR_CALLOC(table->extra_count, sizeof(LsClassGroup*)));
    if (!table->extras) return kLsNoMemory;
    for (uint16_t e = 0; e < table->extra_count; ++e) {
        // The keyword sets of the extra definitions follow those of the nodes: with 5 nodes, extra
        // 0 uses set 5 and extra 1 uses set 6.
        LsKeywordSet* set = &sets[table->node_count + e];
        int64_t sum = 0;
        // Negative counts are left out of the sum just as the fill loop below runs zero times for
        // them, so the array is exactly as long as the number of candidates written.
        for (int32_t k = 0; set->data && k < set->data_count; ++k)
            if (set->data[k].extract_count > 0) sum += set->data[k].extract_count;
        // The group's candidates are counted and walked with 16 bits, so a larger sum is refused
        // before anything is allocated for the group.
        if (sum > 0xFFFF) return kLsOverLimit;
        auto* group = static_cast<LsClassGroup*>(OCR_CALLOC(1, sizeof(LsClassGroup)));
        if (!group) return kLsNoMemory;
        // Linked to the table before it is filled, so that an error further down leaves the group
        // within reach of the table. The same holds for each candidate put into cands before its
        // init call.
        table->extras[e] = group;
        group->def = defs->extras[e];
        // The group stays with its definition and no candidates. Past this point the sum is
        // positive, which also means that set->data is not null.
        if (sum == 0) continue;
        group->cands = static_cast<LsCandidate**>(OCR_CALLOC(static_cast<size_t>(sum), sizeof(LsCandidate*)));
        if (!group->cands) return kLsNoMemory;
        for (int32_t k = 0; k < set->data_count; ++k)
            for (int32_t l = 0; l < set->data[k].extract_count; ++l) {
                auto* c = static_cast<LsCandidate*>(OCR_CALLOC(1, sizeof(LsCandidate)));
                if (!c) return kLsNoMemory;
                group->cands[group->count++] = c;
                if (const uint32_t r = ls_init_extra_cand(set, c, e, k, l)) return r;
            }
    }
    // A candidate lying wholly in one of another group is suppressed; of two
    // with the same area, the later group's.
    for (uint16_t a = 0; a < table->extra_count; ++a)
        for (uint16_t b = static_cast<uint16_t>(a + 1); b < table->extra_count; ++b) {
            // Pairs are taken from different groups only; candidates of the same group do not
            // suppress each other here.
            const LsClassGroup* ga = table->extras[a];
            const LsClassGroup* gb = table->extras[b];
            for (uint16_t i = 0; i < ga->count; ++i)
                for (uint16_t j = 0; j < gb->count; ++j) {
                    LsCandidate* x = ga->cands[i];
                    LsCandidate* y = gb->cands[j];
                    int16_t sx = 0, sy = 0;
                    Overlap(x, y, &sx, &sy);
                    // 1000 per mille means wholly covered. If x is covered and y is not, x goes;
                    // if both are, the areas match and y goes, as b is the later group. At 999
                    // both stay. Flags are not tested first, so a suppressed candidate can still
                    // suppress another.
                    if (sx == 1000) (sy == 1000 ? y : x)->flags = kLsCandRejected;
                    else if (sy == 1000) y->flags = kLsCandRejected;
                }
        }
    return 0;
}

uint32_t ls_resolve_item_cands(const LsParams* params, const LsBooking* stats, LsWork* table,
                               const LsNodeStrings* ns) {
    if (!table) return kLsMissing;
    const uint16_t n = table->item_count;
    // At least one slot is requested, so that a null result means lack of memory even when the
    // table has no items.
    auto* touching = static_cast<uint16_t*>(OCR_CALLOC(n ? n : 1, sizeof(uint16_t)));
    if (!touching) return kLsNoMemory;
    LsCandidate** c = table->items;
    uint32_t r = 0;
    // Crowded areas and the own-text checks.
    for (uint16_t i = 0; i < n && !r; ++i) {
        const int32_t d = Expected(c[i]);
        // Same as inner count >= 3d + 1. For an expected length of 4, 12 characters in the box are
        // accepted and 13 reject the candidate: the area then holds far more text than the keyword
        // explains.
        if (c[i]->inner_char_count - d >= 2 * d + 1) Reject(c[i]);
        r = OwnGroups(c[i], [&](const LsStringGroup& g) {
            return ls_check_item_strings(params, stats, InfoOf(c[i]), c[i], g.string_count, g.strings);
        });
    }
    if (r) {
        OCR_FREE(touching);
        return r;
    }
    // Overlapping candidates: a string contained in another's loses, unless
    // the nodes are related; within a node the less covered, worse rate loses.
    for (uint16_t i = 0; i < n; ++i)
        for (uint16_t j = 0; j < n; ++j) {
            // Flags are tested anew for each pair, because a candidate rejected earlier in this
            // pass must not beat others any more. The result thus depends on the order of the
            // list.
            if (i == j || c[i]->flags || c[j]->flags) continue;
            int16_t pi = 0, pj = 0;
            if (!Overlap(c[i], c[j], &pi, &pj)) continue;
            const int32_t u = Shared(ns, c[i], c[j]), di = Expected(c[i]), dj = Expected(c[j]);
            // The string of i is contained in that of j when the shared length reaches i's
            // expected length but not j's. With 4 shared, 4 expected for i and 7 for j, i loses,
            // unless its node is listed as related to j's node.
            if (u >= di && u < dj) {
                if (!Listed(InfoOf(c[i]), InfoOf(c[j]))) Reject(c[i]);
            } else if (u < di && u >= dj) {
                if (!Listed(InfoOf(c[j]), InfoOf(c[i]))) Reject(c[j]);
            } else if (c[i]->node_no == c[j]->node_no) {
                // Each side scores its own rate times the share of the rival it covers. If i lies
                // wholly in j and covers 400 per mille of it, both at rate 0.9, the scores are 360
                // and 900 and i goes. Ties fall to the better rate, then to the lower index, so
                // exactly one of the two survives.
                const float a = static_cast<float>(pj) * Rate(c[i]), b = static_cast<float>(pi) * Rate(c[j]);
                if (a > b) Reject(c[j]);
                else if (a < b) Reject(c[i]);
                else if (Rate(c[i]) < Rate(c[j])) Reject(c[i]);
                else if (Rate(c[i]) > Rate(c[j])) Reject(c[j]);
                else Reject(i > j ? c[i] : c[j]);
            }
        }
    // Counted after the conflict pass, so only overlaps between survivors enter. The counts are
    // not updated while the next pass rejects candidates.
    for (uint16_t i = 0; i < n; ++i)
        for (uint16_t j = 0; j < n; ++j) {
            int16_t pi = 0, pj = 0;
            if (i != j && !c[i]->flags && !c[j]->flags && Overlap(c[i], c[j], &pi, &pj)) ++touching[i];
        }
    // Nested strings of one node apart from each other: the shorter goes when
    // the longer touches nothing.
    for (uint16_t i = 0; i < n; ++i)
        for (uint16_t j = 0; j < n; ++j) {
            if (i == j || c[i]->flags || c[j]->flags || c[i]->node_no != c[j]->node_no) continue;
            int16_t pi = 0, pj = 0;
            if (Overlap(c[i], c[j], &pi, &pj)) continue;
            const int32_t u = Shared(ns, c[i], c[j]), di = Expected(c[i]), dj = Expected(c[j]);
            // Both comparisons are strict, unlike in the overlap pass: with 5 shared, 4 expected
            // for i and 7 for j, i goes, but with 4 shared it stays. A longer candidate that still
            // touches another one is itself in doubt and does not displace the shorter.
            if (di < u && u < dj && touching[j] == 0) Reject(c[i]);
            if (dj < u && u < di && touching[i] == 0) Reject(c[j]);
        }
    OCR_FREE(touching);
    return 0;
}

uint32_t ls_resolve_data_cands(const LsParams* params, const LsBooking* stats, LsWork* table,
                               const LsNodeStrings* ns) {
    if (!table) return kLsMissing;
    const uint16_t n = table->data_count;
    LsCandidate** c = table->data;
    // The own-text checks come first, so that candidates they flag no longer compete in the passes
    // below.
    for (uint16_t i = 0; i < n; ++i)
        if (const uint32_t r = OwnGroups(c[i], [&](const LsStringGroup& g) {
                return ls_check_data_strings(params, stats, InfoOf(c[i]), c[i], g.string_count, g.strings);
            }))
            return r;
    // A data candidate of an extra definition that meets only other extra
    // definitions' candidates.
    for (uint16_t i = 0; table->extras && i < n; ++i) {
        const LsNodeInfo* info = InfoOf(c[i]);
        if (c[i]->flags || !info || !info->extra_def) continue;
        bool own = false, foreign = false;
        for (uint16_t s = 0; s < table->extra_count; ++s) {
            const LsClassGroup* set = table->extras[s];
            for (uint16_t k = 0; set && k < set->count; ++k) {
                int16_t pa = 0, pb = 0;
                if (set->cands[k]->flags || !Overlap(c[i], set->cands[k], &pa, &pb)) continue;
                (set->def == info->extra_def ? own : foreign) = true;
            }
        }
        // One overlap with a candidate of its own definition is enough to keep it, however many
        // foreign ones it meets. Meeting none at all keeps it too.
        if (foreign && !own) c[i]->flags = static_cast<int16_t>(c[i]->flags | kLsCandForeignExtra);
    }
    for (uint16_t i = 0; i < n; ++i)
        for (uint16_t j = 0; j < n; ++j) {
            // Only candidates of the same node compete. Overlapping data candidates of different
            // nodes both stay.
            if (i == j || c[i]->flags || c[j]->flags || c[i]->node_no != c[j]->node_no) continue;
            int16_t pi = 0, pj = 0;
            if (!Overlap(c[i], c[j], &pi, &pj)) continue;
            // The score is string weight times rate times the share of the rival covered. With
            // weights 1000 and 500, rate 0.9 and full mutual cover, it is 900000 against 450000
            // and j goes.
            const float a = DataPrior(ns, c[i]) * Rate(c[i]) * pj, b = DataPrior(ns, c[j]) * Rate(c[j]) * pi;
            // The same score without the string weight decides a tie, for instance when neither
            // string has a weight. If this ties as well, the lower index stays.
            const float a2 = Rate(c[i]) * pj, b2 = Rate(c[j]) * pi;
            if (b < a) Reject(c[j]);
            else if (b > a) Reject(c[i]);
            else if (a2 > b2) Reject(c[j]);
            else if (a2 < b2) Reject(c[i]);
            else Reject(i > j ? c[i] : c[j]);
        }
    return 0;
}

namespace {

// Some character of the table's used cells lies wholly in the box.
bool HoldsCellChar(const LsWork* table, const uint16_t* a) {
    for (uint16_t g = 0; table->groups && g < table->group_count; ++g)
        for (uint16_t h = 0; table->groups[g] && table->cell_counts && h < table->cell_counts[g]; ++h) {
            const LsCell& sc = table->groups[g][h];
            if (!sc.used || !sc.doc_cell) continue;
            const DocNode* cell = sc.doc_cell;
            {
                const DocNode* node = cell;
                for (uint32_t b = 0; node && node->blocks && b < node->block_count; ++b) {
                    const DocBlock* block = node->blocks[b];
                    if (!block || block->kind != kDocBlockText) continue;
                    for (uint32_t k = 0; block->chars && k < block->char_count; ++k) {
                        const DocChar* ch = block->chars[k];
                        // The edges are inclusive, so a character that just touches the border of
                        // the box from inside counts. One that sticks out on any side does not.
                        if (ch && ch->box.x1 >= a[0] && ch->box.y1 >= a[1] && ch->box.x2 <= a[2] && ch->box.y2 <= a[3])
                            return true;
                    }
                }
            }
        }
    return false;
}

// Looks at the ancestors only; the state of the node itself plays no part. A null node or a root
// gives false.
bool Settled(const LsNodeWork* w) {
    for (const LsNodeWork* a = w ? w->parent : nullptr; a; a = a->parent)
        if (a->state) return true;
    return false;
}

bool OpenChildren(const LsNodeWork* w) {
    for (uint16_t k = 0; k < w->child_count; ++k) {
        const LsNodeWork* c = w->children[k];
        if (!c) continue;
        // Open means state 0 with at least one data candidate attached, so the data sets must have
        // been built before. The search covers children and grandchildren, and a grandchild counts
        // even if the child above it is not open.
        if (c->state == 0 && c->data_cand_count > 0) return true;
        for (uint16_t g = 0; g < c->child_count; ++g) {
            const LsNodeWork* gc = c->children[g];
            if (gc && gc->state == 0 && gc->data_cand_count > 0) return true;
        }
    }
    return false;
}

bool NearTable(const LsParams* params, const LsWork* t, const uint16_t* a) {
    // Without grid lines, or with an end index beyond them, the table has no usable outline and
    // nothing is near it.
    if (!t->x_lines || !t->y_lines || t->col_end >= t->x_count || t->row_end >= t->y_count) return false;
    const LsParamsLimits& l = params->limits;
    const int32_t x0 = t->x_lines[t->col_first], y0 = t->y_lines[t->row_first];
    const int32_t x1 = t->x_lines[t->col_end], y1 = t->y_lines[t->row_end];
    const int32_t m = l.rescue_margin;
    // The box must end above the table with a gap strictly between the two limits, and may stick
    // out sideways by less than the margin. With the top line at 500 and the box ending at 470,
    // the gap tested is 30.
    const bool above = x0 - m < a[0] && a[2] < x1 + m && l.rescue_above_min < y0 - a[3] && y0 - a[3] < l.rescue_above_max;
    const bool left = y0 - m < a[1] && a[3] < y1 + m && l.rescue_left_min < x0 - a[2] && x0 - a[2] < l.rescue_left_max;
    // No margin applies here: the box must lie strictly within the outer lines.
    const bool inside = y0 < a[1] && a[3] < y1 && x0 < a[0] && a[2] < x1;
    return above || left || inside;
}

}  // namespace

uint32_t ls_rescue_items(const LsParams* params, const LsBooking* stats, LsWork* table, const LsStringInfo*,
                         LsKeywordSet*, const uint16_t*, const LsNodeStrings* ns) {
    if (!params || !table || !table->nodes) return kLsMissing;
    auto* marks = static_cast<uint16_t*>(OCR_CALLOC(table->node_count ? table->node_count : 1, sizeof(uint16_t)));
    if (!marks) return kLsNoMemory;
    // An error here skips the loop through its !r condition, but marks is still freed before the
    // return.
    uint32_t r = ls_spot_flag_nodes(params, stats, table, marks);
    for (uint16_t i = 0; !r && i < table->item_count; ++i) {
        LsCandidate* c = table->items[i];
        // Works on flagged candidates only; live ones were handled when the set was built.
        if (!c || !c->flags || !c->extract || !c->node) continue;
        const uint16_t* a = c->extract->area;
        // All four conditions must allow the rescue: no character of a used cell in the hit's box,
        // no settled ancestor, a place near the table, and data candidates still open below the
        // node that the item could belong to.
        if (HoldsCellChar(table, a) || Settled(c->node) || !NearTable(params, table, a) || !OpenChildren(c->node))
            continue;
        const LsNodeInfo* info = c->node->info;
        if (info && info->node_no < table->node_count && marks[info->node_no]) continue;
        // Clears every flag, whatever the reason for the rejection was. The builders skip flagged
        // candidates when attaching, so the node link has to be made here; no sub-cell is linked.
        c->flags = 0;
        r = Append(&c->node->item_cands, &c->node->item_cand_count, c);
    }
    OCR_FREE(marks);
    // The resolution runs again over the whole list, so a rescued candidate must pass the crowding
    // and text checks and compete with the others once more. If it loses, it stays in its node's
    // list with the flag set.
    return r ? r : ls_resolve_item_cands(params, stats, table, ns);
}
