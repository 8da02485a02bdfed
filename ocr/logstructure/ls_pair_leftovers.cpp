// The last assignment step of an inner table: item candidates dropped by the
// set builders although they stand just above, left of or inside the table
// are re-admitted, checked again, and each is paired with a data candidate
// of a child node that nothing has claimed yet.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

namespace {

constexpr int16_t kPlPairMode = 16, kPlSingleMode = 2;

bool PlOpen(const LsNodeWork* w) {
    if (!w || w->state != 0) return false;
    for (uint16_t i = 0; i < w->data_cand_count; ++i)
        if (w->data_cands[i] && w->data_cands[i]->extract && !w->data_cands[i]->flags) return true;
    return false;
}

// The first child, else the first grandchild, that is still open.
LsNodeWork* PlOpenChild(const LsNodeWork* w) {
    for (uint16_t k = 0; w->children && k < w->child_count; ++k)
        if (PlOpen(w->children[k])) return w->children[k];
    for (uint16_t k = 0; w->children && k < w->child_count; ++k) {
        const LsNodeWork* c = w->children[k];
        for (uint16_t g = 0; c && c->children && g < c->child_count; ++g)
            if (PlOpen(c->children[g])) return c->children[g];
    }
    return nullptr;
}

int64_t PlDistance(const uint16_t* a, const uint16_t* b) {
    const int64_t dx = (int64_t{a[0]} + a[2]) - (int64_t{b[0]} + b[2]);
    const int64_t dy = (int64_t{a[1]} + a[3]) - (int64_t{b[1]} + b[3]);
    return dx * dx + dy * dy;
}

// The active data candidate with the highest belief, the nearest to the
// item among equal beliefs, the earlier among equal distances; -1 if none.
int32_t PlBestData(const LsNodeWork* w, const LsCandidate* item) {
    int32_t best = -1;
    float top = 0.0f;
    int64_t near = 0;
    for (uint16_t i = 0; i < w->data_cand_count; ++i) {
        const LsCandidate* d = w->data_cands[i];
        if (!d || !d->extract || d->flags) continue;
        const int64_t dist = PlDistance(d->extract->area, item->extract->area);
        if (best < 0 || d->belief > top || (d->belief == top && dist < near)) {
            best = i;
            top = d->belief;
            near = dist;
        }
    }
    return best;
}

// What a pair changed, to take it back.
struct PlPair {
    LsNodeWork* item_node;
    LsNodeWork* data_node;
    LsCandidate* item;
    LsCandidate* data;
    int16_t item_state, item_mode, data_state, data_mode;
    float item_belief, data_belief;
};

struct PlCounts {
    uint16_t* items = nullptr;
    uint16_t* data = nullptr;
    int32_t* sets = nullptr;
    ~PlCounts() {
        OCR_FREE(items);
        OCR_FREE(data);
        OCR_FREE(sets);
    }
};

}  // namespace

uint32_t ls_pair_leftovers(const DocStructure* doc, const LsParams* params, const LsPageStats* stats, const void*,
                           const void*, LsTable* table, LsKeywordSet* sets, const LsStringInfo* string_infos,
                           const uint16_t* conv_no, LsNodeStrings* node_strings, int32_t flag) {
    if (!params || !table || !table->nodes) return kLsMissing;
    const uint16_t n = table->node_count;
    PlCounts noted;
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
    for (uint16_t i = 0; i < n; ++i)
        if (table->nodes[i] && table->nodes[i]->item_cand_count > noted.items[i]) noted.sets[set_count++] = i;
    if (set_count == 0) return 0;
    uint16_t changed = 0;
    if (const uint32_t r = ls_check_items(doc, params, stats, table, noted.sets, set_count, 1, &changed)) return r;
    if (const uint32_t r = ls_booking_lists(table)) return r;

    int32_t pairs = 0;
    PlPair first{};
    for (int32_t s = 0; s < set_count; ++s) {
        LsNodeWork* w = table->nodes[noted.sets[s]];
        for (uint16_t i = noted.items[noted.sets[s]]; i < w->item_cand_count; ++i) {
            LsCandidate* item = w->item_cands[i];
            if (!item || !item->extract || item->flags) continue;
            LsNodeWork* child = PlOpenChild(w);
            if (!child) break;
            const int32_t d = PlBestData(child, item);
            if (d < 0) continue;
            LsCandidate* data = child->data_cands[d];
            const PlPair pair{w,           child,       item,         data,       w->state, w->mode, child->state,
                              child->mode, item->belief, data->belief};
            if (const uint32_t r = ls_nodeinfo_add_cell(w, i)) return r;
            if (const uint32_t r = ls_nodeinfo_add_item(child, d)) {
                --w->item_pick_count;
                return r;
            }
            w->state = child->state = kLsNodeFixed;
            w->mode = child->mode = kPlPairMode;
            item->belief = data->belief = 1.0f;
            if (pairs++ == 0) first = pair;
        }
    }
    if (pairs != 1) return 0;
    if (flag) {
        // A table already anchored by its spot nodes keeps no lone pair.
        --first.item_node->item_pick_count;
        --first.data_node->data_pick_count;
        first.item_node->state = first.item_state;
        first.item_node->mode = first.item_mode;
        first.data_node->state = first.data_state;
        first.data_node->mode = first.data_mode;
        first.item->belief = first.item_belief;
        first.data->belief = first.data_belief;
    } else {
        first.item_node->mode = first.data_node->mode = kPlSingleMode;
    }
    return 0;
}
