// Candidate weighting of the second generation and the conflict lists of
// candidates that share ink.
#include "ocr/logstructure/LsWeighting.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>
#include <cstring>

namespace {

// Parameters are looked up through the candidate's node and its object, so two candidates of
// different nodes can be judged by different limits.
const LsParams2* ParamsOf(const LsCandidate2* c) { return ls_object_params(ls_candidate_node(c), c->object); }

// Tolerates a null node, no level array and a count of zero, so callers can pass array entries
// unchecked and test just the result. All weighting here works on this first level.
LsLevel* Level0(const LsConvertNode* n) { return n && n->levels && n->level_count > 0 ? n->levels[0] : nullptr; }

// Areas held as four numbers run left, top, right, bottom; P1 packs the top left corner and P2 the
// bottom right one, the form the rectangle overlap call takes.
uint32_t P1(const uint16_t* b) { return ls_pack(b[0], b[1]); }
uint32_t P2(const uint16_t* b) { return ls_pack(b[2], b[3]); }
uint32_t P1(const OcrBox& b) { return ls_pack(b.x1, b.y1); }
uint32_t P2(const OcrBox& b) { return ls_pack(b.x2, b.y2); }

// Both parts count: an object with cells but a set no_cell is treated neither as a cell object
// here nor as plain text in ls_relation_bonus2, which asks for a cell_count of zero.
bool InCells(const LsObject* o) { return o->no_cell == 0 && o->cell_count > 0; }

// The record node that stands for a meta node; -1 when none.
int32_t NodeIndex(const LsConvert* conv, const MetaNode* m) {
    // Nodes are matched by pointer identity. A null m ends the loop at once and yields -1, which
    // the callers turn into kLsMissing.
    for (int32_t i = 0; m && i < conv->node_count; ++i)
        if (conv->nodes[i] && conv->nodes[i]->meta == m) return i;
    return -1;
}

// Adds b to one of a's conflict lists unless it is there.
uint32_t AddConflict(LsStateBlock& s, bool item, LsCandidate2* b) {
    // References to the list and its count let one body serve both kinds; the assignments below
    // write straight into the candidate's state.
    LsCandidate2**& list = item ? s.item_conflicts : s.data_conflicts;
    uint16_t& count = item ? s.item_conflict_count : s.data_conflict_count;
    if (list && std::find(list, list + count, b) != list + count) return 0;
    // The array grows by one entry per new conflict. The result goes into a separate pointer
    // first, so on failure the old list and its count stay valid and still belong to the state.
    auto* grown = static_cast<LsCandidate2**>(OCR_REALLOC(list, sizeof(LsCandidate2*) * (count + 1u)));
    if (!grown) return kLsNoMemory;
    list = grown;
    list[count++] = b;
    return 0;
}

// Decides whether two objects really share ink: true as soon as one character box of a overlaps
// one of b. It compares every pair in the worst case, so ls_link_overlaps2 tests the whole areas
// first.
bool CharsMeet(const LsObject* a, const LsObject* b) {
    for (int32_t i = 0; a->chars && i < a->num; ++i) {
        const DocChar* x = a->chars[i];
        if (!x) continue;
        for (int32_t k = 0; b->chars && k < b->num; ++k) {
            const DocChar* y = b->chars[k];
            if (!y) continue;
            int16_t sx = 0, sy = 0;
            ls_rect_overlap_permille(P1(x->box), P2(x->box), P1(y->box), P2(y->box), &sx, &sy);
            if (sx || sy) return true;
        }
    }
    return false;
}

// Factors multiply into the running weight, so the bonuses build on one another and on the prior
// set by ls_init_weights2.
void Scale(LsCandidate2* c, float f) { c->state.weight *= f; }

// Walks the text lines of a document cell. A cell holds its text lines
// through its regions (its ruled lines are its only line list of its own),
// and a text line carries no flag word, so every line of the cell counts.
template <class Fn>
void CellLines(const DocNode* cell, Fn fn) {
    {
        const DocNode* node = cell;
        for (uint32_t b = 0; node && node->blocks && b < node->block_count; ++b) {
            const DocBlock* block = node->blocks[b];
            for (uint32_t l = 0; block && block->lines && l < block->line_count; ++l)
                if (block->lines[l]) fn(*block->lines[l]);
        }
    }
}

// The null test on cells[0] comes last because the entry may be read just when cell_count is 1.
// Callers rely on it and use cells[0] without another check.
bool OneCell(const LsCandidate2* c) { return InCells(c->object) && c->object->cell_count == 1 && c->object->cells[0]; }

// The neighbour and coexistence bonuses: every listed node of every node's
// own parameters, each candidate raised at most once per listed node.
template <class Test>
uint32_t ListBonus(LsConvert* conv, bool coexist, Test test) {
    // The test gets a from the node that owns the list and b from the listed node, so a one-sided
    // test depends on which node names the other.
    for (int32_t i = 0; i < conv->node_count; ++i) {
        const LsConvertNode* n = conv->nodes[i];
        if (!n || !n->meta) continue;
        const LsParams2Match& m = ls_params2_match(&n->meta->params);
        // The coexist flag selects the eliminates list for the overlap bonus; without it the
        // backwards list serves the neighbour bonus.
        const LsNodeList& list = coexist ? m.eliminates : m.backwards;
        for (int32_t k = 0; list.nodes && k < list.count; ++k) {
            const int32_t j = NodeIndex(conv, list.nodes[k]);
            // A listed node without a record in conv stops the whole pass with an error, whereas a
            // record without a first level is merely skipped below.
            if (j < 0) return kLsMissing;
            LsLevel* la = Level0(n);
            LsLevel* lb = Level0(conv->nodes[j]);
            // Both levels must exist before the marker buffer is sized from their candidate
            // counts.
            if (!la || !lb) continue;
            // Markers of the candidates raised for this listed node.
            auto* raised_a = static_cast<char*>(OCR_CALLOC(static_cast<size_t>(la->cand_count + lb->cand_count) + 1, 1));
            if (!raised_a) return kLsNoMemory;
            // One zeroed buffer holds both marker sets: with 3 and 2 candidates, bytes 0 to 2
            // belong to a's level and 3 to 4 to b's. The extra byte keeps the request above zero
            // when both levels are empty.
            char* raised_b = raised_a + la->cand_count;
            uint32_t failed = 0;
            for (int32_t x = 0; x < la->cand_count; ++x) {
                LsCandidate2* a = la->cands[x];
                if (!ls_candidate_usable(a)) continue;
                for (int32_t y = 0; y < lb->cand_count; ++y) {
                    LsCandidate2* b = lb->cands[y];
                    // The identity check matters when a node lists itself, since both loops then
                    // walk the same level.
                    if (!ls_candidate_usable(b) || a == b) continue;
                    bool ok = false;
                    // An error leaves through two breaks rather than a return, so that the marker
                    // buffer is freed before the code is passed on.
                    if ((failed = test(a, b, &ok))) break;
                    if (!ok) continue;
                    // The kind of a's object sets the factor for both partners. If an item
                    // candidate a matches b1 and b2, a rises by 1.4 once, and b1 and b2 by 1.4
                    // each.
                    const float f = a->object->item_group ? 1.4f : 1.3f;
                    if (!raised_a[static_cast<size_t>(x)]) Scale(a, f);
                    if (!raised_b[static_cast<size_t>(y)]) Scale(b, f);
                    raised_a[static_cast<size_t>(x)] = raised_b[static_cast<size_t>(y)] = 1;
                }
                if (failed) break;
            }
            OCR_FREE(raised_a);
            if (failed) return failed;
        }
    }
    return 0;
}

// The line-gap limit of an object's string: 0 when it names no record.
bool LineGap(const LsCandidate2* c, int32_t* gap) {
    // An object must carry exactly one of the two groups; with both or neither there is no string
    // to ask, and the result is false. True with a gap of 0 is possible, and ls_is_line_neighbour
    // treats that as no limit given.
    const LsObject* o = c->object;
    const bool item = o->item_group != nullptr, data = o->data_group != nullptr;
    if (item == data) return false;
    const MetaString* owner = nullptr;
    if (item) {
        const MetaLogicalItem* it = ls_object_item(ls_candidate_node(c), o);
        owner = it ? it->owner : nullptr;
    } else {
        const MetaLogicalData* d = ls_object_data(o);
        owner = d ? d->owner : nullptr;
    }
    *gap = ls_params2_match(owner ? &owner->params : nullptr).word16;
    return true;
}

}  // namespace

// Fills the conflict lists symmetrically for candidates of different nodes. Because q starts after
// p, candidates of one node are not entered against each other.
uint32_t ls_link_overlaps2(LsConvert* conv) {
    for (int32_t p = 0; p < conv->node_count; ++p)
        for (int32_t q = p + 1; q < conv->node_count; ++q) {
            LsLevel* lp = Level0(conv->nodes[p]);
            LsLevel* lq = Level0(conv->nodes[q]);
            // The level tests must stand first: Level0 gives null for a null node, and just then
            // is the node's meta left unread.
            if (!lp || !lq || !conv->nodes[p]->meta || !conv->nodes[q]->meta) continue;
            const bool p_item = conv->nodes[p]->meta->kind == 0, q_item = conv->nodes[q]->meta->kind == 0;
            for (int32_t x = 0; x < lp->cand_count; ++x) {
                LsCandidate2* a = lp->cands[x];
                // Objects with any flag set take no part in conflicts, on either side.
                if (!a->object || a->object->flags) continue;
                for (int32_t y = 0; y < lq->cand_count; ++y) {
                    LsCandidate2* b = lq->cands[y];
                    if (!b->object || b->object->flags) continue;
                    int16_t sa = 0, sb = 0;
                    ls_rect_overlap_permille(P1(a->object->area), P2(a->object->area), P1(b->object->area),
                                             P2(b->object->area), &sa, &sb);
                    // Overlapping areas alone are not a conflict; two interleaved text blocks can
                    // overlap without a single character of one touching a character of the other.
                    if ((!sa && !sb) || !CharsMeet(a->object, b->object)) continue;
                    // The list is chosen by the kind of the other candidate's node: b enters a's
                    // item list when b's node has kind 0, otherwise a's data list. The next line
                    // mirrors this.
                    if (const uint32_t r = AddConflict(a->state, q_item, b)) return r;
                    if (const uint32_t r = AddConflict(b->state, p_item, a)) return r;
                }
            }
        }
    return 0;
}

// Overwrites the weight instead of scaling it, so it has to run before every bonus.
uint32_t ls_init_weights2(LsConvert* conv) {
    for (int32_t i = 0; i < conv->node_count; ++i) {
        LsLevel* l0 = Level0(conv->nodes[i]);
        for (int32_t k = 0; l0 && k < l0->cand_count; ++k) {
            LsCandidate2* c = l0->cands[k];
            // The prior is in thousandths: 500 gives 0.5. Zero or a negative prior gives 1.0,
            // because a weight of zero would stay zero under every later factor.
            const float w = static_cast<float>(ls_params2_text(ParamsOf(c)).prior) / 1000.0f;
            c->state.weight = w < 0.00001f ? 1.0f : w;
        }
    }
    return 0;
}

// Raises a alone, according to how its cells lie to b's in the grid. The end values are exclusive:
// a cell ending at column 4 touches the one that starts at column 4.
void ls_cell_relation_bonus(LsCandidate2* a, const LsCandidate2* b) {
    const LsObject* A = a->object;
    const LsObject* B = b->object;
    for (int32_t i = 0; A->cell_extra && i < A->cell_count; ++i) {
        const LsCell* r = A->cell_extra[i];
        if (!r) continue;
        for (int32_t k = 0; B->cell_extra && k < B->cell_count; ++k) {
            const LsCell* s = B->cell_extra[k];
            if (!s) continue;
            if (r == s) {
                a->state.weight *= 10.0f;
                a->state.weight *= 10.0f;
                // A shared cell gives a factor of 100 and the search goes on, so further pairs can
                // add to it. The two cases below end the whole comparison after their first hit.
                continue;
            }
            // Cells count as aligned when they agree in a column edge and at least one row edge.
            // Rows 2 to 4 and rows 2 to 6 with the same first column still match.
            const bool rows = s->row_first == r->row_first || s->row_end == r->row_end;
            if ((s->col_first == r->col_first && rows) || (s->col_end == r->col_end && rows)) {
                a->state.weight *= 10.0f;
                a->state.weight *= 10.0f;
                return;
            }
            // Here b's cell lies directly right of a's with the same rows, or directly below it
            // with the same columns; the factor is 9. The opposite directions do not match.
            if ((s->col_first == r->col_end && s->row_first == r->row_first && s->row_end == r->row_end) ||
                (s->row_first == r->row_end && s->col_first == r->col_first && s->col_end == r->col_end)) {
                a->state.weight *= 3.0f;
                a->state.weight *= 3.0f;
                return;
            }
        }
    }
}

// Changes b's weight by its distance from a, with the factor running from 10 down to 0.5, so a
// distant partner is lowered rather than left alone.
void ls_text_relation_bonus(const LsCandidate2* a, LsCandidate2* b) {
    // This large start value stands for no usable distance. It remains when a's object is flagged
    // or a's node has a nonzero state, and it leads to the factor 0.5.
    double D = 100000000.0;
    const LsConvertNode* an = ls_candidate_node(a);
    if (a->object->flags == 0 && !(an && an->state.state != 0)) {
        const uint16_t* p = a->object->area;
        const uint16_t* q = b->object->area;
        // The gap on an axis is zero when the areas overlap there; otherwise one of the two
        // differences is positive and wins. The casts keep the subtraction signed.
        const int32_t dx = std::max({0, static_cast<int32_t>(q[0]) - p[2], static_cast<int32_t>(p[0]) - q[2]});
        const int32_t dy = std::max({0, static_cast<int32_t>(q[1]) - p[3], static_cast<int32_t>(p[1]) - q[3]});
        const double vw = ls_params2_text(ParamsOf(b)).distance_scale;
        D = vw * dy * dy + static_cast<double>(dx) * dx;
        // Areas that overlap or touch on both axes have no gap to measure and are treated like far
        // ones, so they do not get the top factor.
        if ((dx == 0 && dy == 0) || D >= 100000000.0) D = 100000000.0;
    }
    // The bounds meet without a jump: 12100 / 1210 is 10. With a scale of 1, gaps of 30 and 20
    // give D = 1300 and a factor of about 9.3; a plain sideways gap of 110 gives exactly 1, and
    // from D = 24200 on the factor stays at 0.5.
    if (D < 1210.0) b->state.weight *= 10.0f;
    else if (D < 12100.0) b->state.weight *= static_cast<float>(std::min(12100.0 / D, 10.0));
    else b->state.weight *= static_cast<float>(std::max(12100.0 / D, 0.5));
}

uint32_t ls_relation_bonus2(LsConvert* conv) {
    for (int32_t i = 0; i < conv->node_count; ++i) {
        const LsConvertNode* n = conv->nodes[i];
        if (!n || !n->meta || n->meta->kind != 0) continue;
        LsLevel* l0 = Level0(n);
        for (int32_t x = 0; l0 && x < l0->cand_count; ++x) {
            LsCandidate2* a = l0->cands[x];
            if (!ls_candidate_usable(a)) continue;
            // The related nodes come from the candidate's own parameters, not from the node's as
            // in ListBonus, so candidates of one node may have different partners.
            const LsNodeList& rel = ls_params2_match(ParamsOf(a)).extras;
            for (int32_t k = 0; rel.nodes && k < rel.count; ++k) {
                const int32_t j = NodeIndex(conv, rel.nodes[k]);
                if (j < 0) return kLsMissing;
                LsLevel* lb = Level0(conv->nodes[j]);
                for (int32_t y = 0; lb && y < lb->cand_count; ++y) {
                    LsCandidate2* b = lb->cands[y];
                    if (!ls_candidate_usable(b) || b == a) continue;
                    const LsObject* A = a->object;
                    const LsObject* B = b->object;
                    // Cell objects are compared within a common table and raise a; objects without
                    // cells are compared by distance and change b. A mixed pair gets nothing.
                    if (InCells(A) && InCells(B)) {
                        for (int32_t m = 0; A->cell_tables && m < A->cell_count; ++m)
                            for (int32_t h = 0; B->cell_tables && h < B->cell_count; ++h)
                                if (A->cell_tables[m] && A->cell_tables[m] == B->cell_tables[h])
                                    ls_cell_relation_bonus(a, b);
                    } else if (A->cell_count == 0 && B->cell_count == 0) {
                        ls_text_relation_bonus(a, b);
                    }
                }
            }
        }
    }
    return 0;
}

// The answer depends on the order of the arguments: it is true when b lies wholly left of a on a
// shared line. kLsMissing means that no limit could be found, which differs from a plain false.
uint32_t ls_is_line_neighbour(const LsCandidate2* a, const LsCandidate2* b, bool* result) {
    *result = false;
    const uint16_t* p = a->object->area;
    const uint16_t* q = b->object->area;
    // Areas that overlap sideways, or share no height, are settled here before any limit is looked
    // up, so missing limits raise an error just for pairs on one line.
    if ((p[0] < q[2] && q[0] < p[2]) || !(p[1] < q[3] && q[1] < p[3])) return 0;
    int32_t ga = 0, gb = 0;
    if (!LineGap(a, &ga) || !LineGap(b, &gb)) return kLsMissing;
    // A gap of 0 counts as not given, so the other side's value applies; when both are given, the
    // smaller one wins. Gaps of 0 and 80 give 80, gaps of 60 and 80 give 60.
    const int32_t limit = ga == 0 ? gb : (gb == 0 ? ga : std::min(ga, gb));
    if (limit == 0) return kLsMissing;
    *result = q[2] < p[0] && static_cast<int32_t>(p[2]) - q[0] < limit;
    return 0;
}

uint32_t ls_neighbour_bonus2(LsConvert* conv) {
    return ListBonus(conv, false,
                     [](const LsCandidate2* a, const LsCandidate2* b, bool* ok) { return ls_is_line_neighbour(a, b, ok); });
}

// The test looks at b's share alone: a small listed candidate almost wholly inside a large one
// qualifies, even if it covers little of the large one.
uint32_t ls_overlap_bonus2(LsConvert* conv) {
    return ListBonus(conv, true, [](const LsCandidate2* a, const LsCandidate2* b, bool* ok) {
        int16_t sa = 0, sb = 0;
        ls_rect_overlap_permille(P1(a->object->area), P2(a->object->area), P1(b->object->area), P2(b->object->area),
                                 &sa, &sb);
        *ok = sb > 850;
        return 0u;
    });
}

// Rewards candidates of sibling nodes that lie in the same cell or a few cells apart in one row or
// column. There are no markers as in ListBonus, so a candidate gains again with each partner that
// fits.
uint32_t ls_same_line_bonus2(LsConvert* conv, LsWork* works, int32_t work_count) {
    for (int32_t i = 0; i < conv->node_count; ++i) {
        const LsConvertNode* n = conv->nodes[i];
        for (int32_t c1 = 0; n && n->children && c1 < n->child_count; ++c1)
            for (int32_t c2 = c1 + 1; c2 < n->child_count; ++c2) {
                LsLevel* l1 = Level0(n->children[c1]);
                LsLevel* l2 = Level0(n->children[c2]);
                for (int32_t x = 0; l1 && x < l1->cand_count; ++x) {
                    LsCandidate2* a = l1->cands[x];
                    if (!ls_candidate_usable(a) || !InCells(a->object)) continue;
                    LsWork* wa = nullptr;
                    LsCell* ca = nullptr;
                    // The object's first cell stands for the whole object. Objects whose cell is
                    // not found in any of the works are passed over.
                    ls_find_table_cell(a->object->cells[0], works, work_count, &wa, &ca);
                    if (!ca) continue;
                    for (int32_t y = 0; l2 && y < l2->cand_count; ++y) {
                        LsCandidate2* b = l2->cands[y];
                        if (!ls_candidate_usable(b) || !InCells(b->object)) continue;
                        LsWork* wb = nullptr;
                        LsCell* cb = nullptr;
                        ls_find_table_cell(b->object->cells[0], works, work_count, &wb, &cb);
                        if (!cb) continue;
                        // Ten million means unrelated. It stays for cells of different works and
                        // for cells that share neither the column range nor the row range, and the
                        // test on h below rejects it.
                        int32_t h = ca == cb ? 0 : 10000000;
                        if (ca != cb && wa == wb) {
                            // It is not known which cell comes first, so the distance is taken
                            // both ways and the smaller one used.
                            int16_t d1 = kLsFarCell, d2 = kLsFarCell;
                            if (ca->col_first == cb->col_first && ca->col_end == cb->col_end) {
                                ls_cell_distance_down(wa, ca, cb, &d1);
                                ls_cell_distance_down(wa, cb, ca, &d2);
                                h = std::min(d1, d2);
                            } else if (ca->row_first == cb->row_first && ca->row_end == cb->row_end) {
                                ls_cell_distance_right(wa, ca, cb, &d1);
                                ls_cell_distance_right(wa, cb, ca, &d2);
                                h = std::min(d1, d2);
                            }
                        }
                        // The reach shrinks with the number of siblings: with 3 children a
                        // distance of 2 still earns 1.2, while 3 is refused. With 6 children a
                        // distance of 4 earns 1.1.
                        if (h >= n->child_count || h > 4) continue;
                        const float f = h == 0 ? 1.7f : h == 1 ? 1.5f : h == 2 ? 1.2f : 1.1f;
                        Scale(a, f);
                        Scale(b, f);
                    }
                }
            }
    }
    return 0;
}

// Two separate rewards for candidates that fill one and the same cell: first pairs within one
// node, then pairs of a node and its child, both of kind 0.
uint32_t ls_same_cell_bonus2(LsConvert* conv) {
    for (int32_t i = 0; i < conv->node_count; ++i) {
        const LsConvertNode* n = conv->nodes[i];
        if (!n || !n->meta || n->meta->kind != 0) continue;
        LsLevel* l0 = Level0(n);
        for (int32_t x = 0; l0 && x < l0->cand_count; ++x) {
            LsCandidate2* a = l0->cands[x];
            if (!ls_candidate_usable(a) || !OneCell(a)) continue;
            const DocNode* cell = a->object->cells[0];
            // Starting after x takes each pair once, so both partners gain 1.5 once per pair.
            for (int32_t y = x + 1; y < l0->cand_count; ++y) {
                LsCandidate2* b = l0->cands[y];
                if (!ls_candidate_usable(b) || !OneCell(b) || b->object->cells[0] != cell) continue;
                int32_t chars = 0;
                CellLines(cell, [&](const DocLine& line) { chars += static_cast<int32_t>(line.char_count); });
                // What counts is the text left over in the cell. With 12 characters, objects of 5
                // and 6 leave 1; a word38 of 2 accepts that, a word38 of 1 does not.
                if (chars - a->object->num - b->object->num < ls_params2_text(ParamsOf(a)).word38) {
                    Scale(a, 1.5f);
                    Scale(b, 1.5f);
                }
            }
            const LsParams2Match& m = ls_params2_match(ParamsOf(a));
            for (int32_t k = 0; n->children && k < n->child_count; ++k) {
                const LsConvertNode* child = n->children[k];
                if (!child || !child->meta || child->meta->kind != 0) continue;
                LsLevel* lc = Level0(child);
                for (int32_t y = 0; lc && y < lc->cand_count; ++y) {
                    LsCandidate2* b = lc->cands[y];
                    if (!ls_candidate_usable(b) || !OneCell(b) || b->object->cells[0] != cell) continue;
                    const uint16_t* A = a->object->area;
                    const uint16_t* B = b->object->area;
                    // The child's corner may lie right of or below the parent's by less than
                    // word15. With 10 allowed and the parent at 100, a child at 105 passes and one
                    // at 110 fails.
                    if (!(B[0] - m.word15 < A[0] && B[1] - m.word15 < A[1])) continue;
                    int16_t sa = 0, sb = 0;
                    ls_rect_overlap_permille(P1(A), P2(A), P1(B), P2(B), &sa, &sb);
                    // Each side is held to its own limit, as parent and child may have different
                    // parameters; both must overlap little enough.
                    if (sa < m.word21 && sb < ls_params2_match(ParamsOf(b)).word21) {
                        Scale(a, 1.5f);
                        Scale(b, 1.5f);
                    }
                }
            }
        }
    }
    return 0;
}

// Favours a candidate that accounts for nearly all the text of its cell, by counting the
// characters that lie outside its e_area.
uint32_t ls_sparse_text_bonus2(LsConvert* conv) {
    for (int32_t i = 0; i < conv->node_count; ++i) {
        const LsConvertNode* n = conv->nodes[i];
        if (!n || !n->meta || n->meta->kind != 0) continue;
        LsLevel* l0 = Level0(n);
        for (int32_t x = 0; l0 && x < l0->cand_count; ++x) {
            LsCandidate2* a = l0->cands[x];
            if (!ls_candidate_usable(a) || !OneCell(a)) continue;
            const LsParams2* p = ParamsOf(a);
            // A join_share of 200 gives a limit of 800, so a character covered to 700 thousandths
            // still counts as outside.
            const int32_t limit = 1000 - ls_params2_geometry(p).join_share;
            const uint16_t* e = a->object->e_area;
            int32_t count = 0;
            CellLines(a->object->cells[0], [&](const DocLine& line) {
                for (uint32_t k = 0; line.chars && k < line.char_count; ++k) {
                    const DocChar* c = line.chars[k];
                    // A right or bottom edge of zero marks a character without a usable box;
                    // ls_text_extent skips these as well.
                    if (!c || c->box.x2 == 0 || c->box.y2 == 0) continue;
                    int16_t sc = 0, se = 0;
                    ls_rect_overlap_permille(P1(c->box), P2(c->box), P1(e), P2(e), &sc, &se);
                    if (sc < limit) ++count;
                }
            });
            if (count <= ls_params2_text(p).word38) Scale(a, 5.0f);
        }
    }
    return 0;
}

uint32_t ls_text_extent(const DocStructure* doc, const LsParams2* defaults, const LsBooking* booking, uint16_t* box) {
    // The box starts inverted so that the first accepted character sets all four edges. Without a
    // document or an accepted character it is returned in this state.
    box[0] = box[1] = 65535;
    box[2] = box[3] = 0;
    if (!doc) return 0;
    // The height limit is relative to the booking: a min_height of 0.5 and a char_height of 40
    // drop characters up to 20 high. Without a booking the limit is 0, and just boxes of no height
    // are dropped.
    const float floor = ls_params2_text(defaults).min_height * static_cast<float>(booking ? booking->char_height : 0);
    for (uint32_t i = 0; i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || c->box.x2 == 0 || c->box.y2 == 0) continue;
        if (static_cast<float>(static_cast<int32_t>(c->box.y2) - c->box.y1) <= floor) continue;
        box[0] = std::min(box[0], c->box.x1);
        box[1] = std::min(box[1], c->box.y1);
        box[2] = std::max(box[2], c->box.x2);
        box[3] = std::max(box[3], c->box.y2);
    }
    return 0;
}

// Compares the candidate's top left corner, not its centre, with the thirds of the text extent.
// Candidates without a position flag keep their weight.
uint32_t ls_position_bonus2(LsConvert* conv, const uint16_t* extent) {
    const int32_t x0 = extent[0], y0 = extent[1], w = extent[2] - x0, h = extent[3] - y0;
    for (int32_t i = 0; i < conv->node_count; ++i) {
        const LsConvertNode* n = conv->nodes[i];
        if (!n || !n->meta || n->meta->kind != 0) continue;
        LsLevel* l0 = Level0(n);
        for (int32_t x = 0; l0 && x < l0->cand_count; ++x) {
            LsCandidate2* c = l0->cands[x];
            if (!c->object) continue;
            const int32_t flags = ls_params2_match(ParamsOf(c)).position_flag;
            if (!flags) continue;
            const int32_t L = c->object->area[0], T = c->object->area[1];
            // The bounds belong to both neighbouring thirds, so a corner exactly on a line
            // satisfies two rules.
            const bool top = T <= y0 + h / 3, mid = y0 + h / 3 <= T && T <= y0 + 2 * h / 3, bottom = T >= y0 + 2 * h / 3;
            const bool left = L <= x0 + w / 3, centre = x0 + w / 3 <= L && L <= x0 + 2 * w / 3, right = L >= x0 + 2 * w / 3;
            const bool near_top = T <= h / 2, near_mid = h / 4 <= T && T <= 3 * h / 4, near_bottom = T >= h / 2;
            const bool near_left = L <= w / 2, near_centre = w / 4 <= L && L <= 3 * w / 4, near_right = L >= w / 2;
            // Each row of the grid has four bits: the whole row, then left, centre and right.
            // Whole rows have no near form, so missing them brings no leniency.
            struct Rule {
                int32_t flag;
                bool strict, near;
            } const rules[] = {
                {0x001, y0 <= T && top, false},
                {0x002, top && left, near_top && near_left},
                {0x004, top && centre, near_top && near_centre},
                {0x008, top && right, near_top && near_right},
                {0x010, mid, false},
                {0x020, mid && left, near_mid && near_left},
                {0x040, mid && centre, near_mid && near_centre},
                {0x080, mid && right, near_mid && near_right},
                {0x100, bottom, false},
                {0x200, bottom && left, near_bottom && near_left},
                {0x400, bottom && centre, near_bottom && near_centre},
                {0x800, bottom && right, near_bottom && near_right},
            };
            bool counted = false;
            for (const Rule& r : rules) {
                if (!(flags & r.flag)) continue;
                if (r.strict) {
                    // Several set flags can match at once and each multiplies: with an extent of
                    // 600 wide from 0, a corner at 200 is both left and centre, giving 400 if both
                    // flags are set.
                    Scale(c, 20.0f);
                    counted = true;
                } else if (r.near) {
                    counted = true;
                }
            }
            // Applies when no requested position is met even loosely. A near hit avoids this cut
            // but earns no increase.
            if (!counted) Scale(c, 0.25f);
        }
    }
    return 0;
}

// The weights are set before any factor is applied, and the first error ends the run with the
// changes made so far left in place. A repeated run starts the weights afresh, while the conflict
// lists are kept and merely gain entries they lack.
uint32_t ls_counting_booking2(const DocStructure* doc, const MetaLogicalStructure* meta, LsConvert* conv,
                              const LsBooking* booking, LsWork* works, int32_t work_count) {
    if (!meta || !conv) return kLsMissing;
    uint32_t r = ls_link_overlaps2(conv);
    if (!r) r = ls_init_weights2(conv);
    if (!r) r = ls_relation_bonus2(conv);
    if (!r) r = ls_neighbour_bonus2(conv);
    if (!r) r = ls_overlap_bonus2(conv);
    if (!r) r = ls_same_line_bonus2(conv, works, work_count);
    if (!r) r = ls_same_cell_bonus2(conv);
    if (!r) r = ls_sparse_text_bonus2(conv);
    if (r) return r;
    uint16_t extent[4];
    ls_text_extent(doc, &meta->defaults, booking, extent);
    return ls_position_bonus2(conv, extent);
}
