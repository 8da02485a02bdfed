// Table grouping: the inner tables split into groups decided together (each
// table a group of its own, in the spot-node order), and the removal of
// double decisions within a group.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSteps.h"

// Groups a lone table: the order list holds the single index 0, so the result is one group whose
// only member is table 0.
uint32_t ls_group_table_single(LsTableGroup** groups, int32_t* count) {
    const int32_t zero = 0;
    return ls_group_table(1, &zero, groups, count);
}

// On success the caller owns the array and the members block of each entry. Both outputs are reset
// before the count is tested, so a zero or negative count returns 0 with a null list. A count of 3
// with order {2, 0, 1} gives three groups holding 2, 0 and 1.
uint32_t ls_group_table(int32_t table_count, const int32_t* order, LsTableGroup** groups, int32_t* count) {
    if (!groups || !count) return kLsMissing;
    *groups = nullptr;
    *count = 0;
    if (table_count <= 0) return 0;
    if (!order) return kLsMissing;
    auto* list = static_cast<LsTableGroup*>(OCR_CALLOC(table_count, sizeof(LsTableGroup)));
    if (!list) return kLsNoMemory;
    for (int32_t g = 0; g < table_count; ++g) {
        list[g].members = static_cast<int32_t*>(OCR_CALLOC(1, sizeof(int32_t)));
        if (!list[g].members) {
            // Entries below g are the ones that own a block, so the rollback stops there.
            for (int32_t k = 0; k < g; ++k) OCR_FREE(list[k].members);
            OCR_FREE(list);
            return kLsNoMemory;
        }
        list[g].members[0] = order[g];
        list[g].count = 1;
    }
    *groups = list;
    *count = table_count;
    return 0;
}

uint32_t ls_group_table_clear(LsWork* tables, const LsTableGroup* group) {
    if (!tables || !group || !group->members || group->count < 2) return 0;
    const LsWork* first = &tables[group->members[0]];
    for (int32_t a = 0; a < group->count; ++a)
        for (int32_t b = a + 1; b < group->count; ++b) {
            const LsWork* ta = &tables[group->members[a]];
            LsWork* tb = &tables[group->members[b]];
            if (!ta->nodes || !tb->nodes) continue;
            for (uint16_t k = 0; k < first->node_count && k < ta->node_count && k < tb->node_count; ++k) {
                const LsNodeWork* wa = ta->nodes[k];
                LsNodeWork* wb = tb->nodes[k];
                // Pairs are walked in member order, so the earlier table keeps the node: if
                // members 4, 7 and 9 all decided node k, 4 clears 7 and 9. A cleared table has
                // state 0 and clears no one in turn.
                if (!wa || !wb || wa->state == 0 || wb->state == 0) continue;
                wb->state = 0;
                for (uint16_t i = 0; i < wb->item_cand_count; ++i)
                    if (wb->item_cands[i]) wb->item_cands[i]->flags = 0;
                for (uint16_t i = 0; i < wb->data_cand_count; ++i)
                    if (wb->data_cands[i]) wb->data_cands[i]->flags = 0;
            }
        }
    return 0;
}
