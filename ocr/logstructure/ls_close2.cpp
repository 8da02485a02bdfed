// The closing pass of the second generation: a data string alone in its
// table cells, with hardly any other text there, takes the whole cells as
// its area.
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsTree2.h"

#include <algorithm>

namespace {

// Widens the box of a data node's connected string to its table cells when little other text lies
// in them. For a data node, ls_close_data_areas first rules out cells shared with another data
// node, then gathers the foreign characters in the string's cells, leaves out those that belong to
// connected strings of ancestor nodes, and compares the rest with a limit from the parameters. The
// tree is changed in place. Index i must mean the same node in conv and in the tree, which is how
// ls_convert builds it.
constexpr int32_t kClMaxCollected = 2000;

// Share of c that s covers, in permille. The arguments cannot be swapped: a small character wholly
// inside a large box gives about 1000 this way round and only a little the other way.
int16_t ClInside(const OcrBox& c, const OcrBox& s) {
    int16_t of_c = 0, of_s = 0;
    ls_rect_overlap_permille(ls_pack(c.x1, c.y1), ls_pack(c.x2, c.y2), ls_pack(s.x1, s.y1), ls_pack(s.x2, s.y2), &of_c,
                             &of_s);
    return of_c;
}
bool ClHasCell(const LogicalString* s, const DocNode* c) {
    for (uint32_t i = 0; s->cells && i < s->cell_count; ++i)
        if (s->cells[i] == c) return true;
    return false;
}
const LogicalString* ClFirstConnected(const LogicalNode* n) {
    return n && n->connected && n->connected_count > 0 ? n->connected[0] : nullptr;
}

}  // namespace

uint32_t ls_close_data_areas(LogicalTree* tree, const LsConvert* conv, const DocStructure*) {
    if (!tree || !conv) return kLsMissing;
    const DocChar* collected[kClMaxCollected];
    for (int32_t i = 0; i < tree->node_count; ++i) {
        LogicalNode* N = tree->nodes[i];
        if (!N || N->kind != kLogicalNodeData || N->candidate_count == 0 || !N->candidates[0]) continue;
        const LogicalCandidate* g = N->candidates[0];
        // The connected string must be the first string of the first group, the order
        // ls_convert_chosen sets up. Together with the null test of S below, this is what makes
        // N->connected[0] usable later.
        if (g->count == 0 || !g->strings || ClFirstConnected(N) != g->strings[0]) continue;
        // Another data node uses one of the cells.
        bool shares = false;
        for (uint32_t s = 0; s < g->count && !shares; ++s) {
            const LogicalString* S = g->strings[s];
            // Only this node's strings need a character area. The other node's area kind is not
            // looked at, so a neighbour closed earlier in the loop still blocks the cells it
            // shares.
            if (!S || S->area_kind != kLogicalAreaChars || S->cell_count == 0) continue;
            for (int32_t m = 0; m < tree->node_count && !shares; ++m) {
                const LogicalNode* M = tree->nodes[m];
                if (m == i || !M || M->kind != kLogicalNodeData || M->candidate_count == 0 || !M->candidates[0]) continue;
                const LogicalCandidate* h = M->candidates[0];
                for (uint32_t x = 0; x < h->count && !shares; ++x)
                    for (uint32_t c = 0; h->strings[x] && c < h->strings[x]->cell_count && !shares; ++c)
                        shares = ClHasCell(S, h->strings[x]->cells[c]);
            }
        }
        if (shares) continue;
        LogicalString* S = g->strings[0];
        // Only a string that lies in table cells can take them over.
        if (!S || S->cell_count == 0 || !S->cells) continue;
        // A group with several strings is not counted at all: e stays 2000, and a smaller limit
        // leaves its area alone.
        int32_t e = kClMaxCollected, n = 0;
        if (g->count == 1 && S->area_kind == kLogicalAreaChars) {
            for (uint32_t c = 0; S->cells && c < S->cell_count; ++c) {
                const DocNode* cell = S->cells[c];
                {
                    const DocNode* node = cell;
                    for (uint32_t b = 0; node && node->blocks && b < node->block_count; ++b) {
                        const DocBlock* block = node->blocks[b];
                        for (uint32_t l = 0; block && block->lines && l < block->line_count; ++l) {
                            const DocLine* line = block->lines[l];
                            for (uint32_t k = 0; line && line->chars && k < line->char_count; ++k) {
                                const DocChar* ch = line->chars[k];
                                // A character with 15 percent or more of its box in the string's
                                // area counts as the string's own.
                                if (!ch || ch->box.x2 == 0 || ch->box.y2 == 0 || ClInside(ch->box, S->box) >= 150) continue;
                                // At most 1999 characters are kept. One more ends the whole pass
                                // with an error, while nodes closed before it stay closed.
                                if (n == kClMaxCollected - 1) return kLsOverLimit;
                                collected[n++] = ch;
                            }
                        }
                    }
                }
            }
            e = n;
            const LogicalNode* A = N->parent;
            // Text of an ancestor's string in the same cells is not foreign. If 5 of 7 collected
            // characters lie more than 85 percent inside the ancestor's box, e drops to 2, and a
            // limit of 2 or more lets the area grow.
            for (int32_t step = 0; A && A != tree->root && step < 1000; ++step, A = A->parent) {
                const LogicalString* as = ClFirstConnected(A);
                if (!as || as->cell_count == 0 || !as->cells) break;
                if (!ClHasCell(S, as->cells[0])) continue;
                for (int32_t k = 0; k < n; ++k)
                    if (ClInside(collected[k]->box, as->box) > 850) --e;
            }
        }
        const LsConvertNode* cn = i < conv->node_count ? conv->nodes[i] : nullptr;
        const LsParams2* p = nullptr;
        // The meta node's parameters are used only without a chosen object; an object without a
        // data record leaves p null.
        if (cn && cn->state.chosen && cn->state.chosen->object) {
            const MetaLogicalData* d = ls_object_data(cn->state.chosen->object);
            p = d ? &d->params : nullptr;
        } else if (cn && cn->meta) {
            p = &cn->meta->params;
        }
        const int32_t t = ls_params2_match(p).closing_char_limit;
        LogicalString* first = N->connected[0];
        if (t < e || first->area_kind != kLogicalAreaChars) continue;
        first->area_kind = kLogicalAreaCell;
        for (uint32_t c = 0; first->cells && c < first->cell_count; ++c) {
            const DocNode* cell = first->cells[c];
            if (!cell) continue;
            // The box can only grow: x 100 to 200 in a cell from 80 to 400 becomes 80 to 400.
            first->box.x1 = std::min(first->box.x1, cell->box.x1);
            first->box.y1 = std::min(first->box.y1, cell->box.y1);
            first->box.x2 = std::max(first->box.x2, cell->box.x2);
            first->box.y2 = std::max(first->box.y2, cell->box.y2);
        }
    }
    return 0;
}
