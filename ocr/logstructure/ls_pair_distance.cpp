// Item-data pair distances of the second generation: the reset of the
// selection state, the cut of a wildcard data string after its item, and
// the placement rules that make a pair alive.
#include "ocr/logstructure/LsPairDistance.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>
#include <cstring>

namespace {

// A pair without a relation has the distance 1000000, just above the limit of 999999.9 at which
// ls_pair_distance2 still calls a pair alive.
constexpr float kNoRelation = 1000000.0f, kGood = 0.1f;

// Common form for object areas and page boxes, so that the same placement rules take both.
struct Box {
    int32_t l, t, r, b;
};
Box BoxOf(const LsObject* o) { return {o->area[0], o->area[1], o->area[2], o->area[3]}; }
Box BoxOf(const OcrBox& b) { return {b.x1, b.y1, b.x2, b.y2}; }

// An object counts as being in a table only if it has at least one cell and no_cell is 0.
bool InTable(const LsObject* o) { return o->no_cell == 0 && o->cell_count > 0; }
const void* FirstTable(const LsObject* o) { return o->cell_tables && o->cell_count > 0 ? o->cell_tables[0] : nullptr; }
const LsCell* FirstCell(const LsObject* o) { return o->cell_extra && o->cell_count > 0 ? o->cell_extra[0] : nullptr; }

// Cells are compared by address, and null entries never match.
bool ShareCell(const LsObject* a, const LsObject* b) {
    for (int32_t i = 0; a->cells && i < a->cell_count; ++i)
        for (int32_t k = 0; b->cells && k < b->cell_count; ++k)
            if (a->cells[i] && a->cells[i] == b->cells[k]) return true;
    return false;
}

// The page scaling of the definitions' pixel values.
struct Scale {
    // Multiplies before dividing and cuts the fraction: 5 at 300 dpi with base 200 becomes 7. A
    // base of 0 or less leaves the value unscaled.
    int32_t dpi, base;
    int32_t operator()(int32_t t) const { return base > 0 ? t * dpi / base : t; }
};



float Free(const Box& I, const Box& O, const LsParams2Match& m, const Scale& S, bool item_text_case) {
    if (O.t < I.t) {
        // The difference is negative here, so dy_min must be negative to let anything through:
        // with a scaled -20, a top 5 pixels higher passes and one 20 higher does not.
        if (O.t - I.t > S(m.dy_min) && O.r - I.l < S(m.dx_max)) {
            if (O.l >= I.r) return kGood;
            // An O that is higher but not wholly to the right is accepted only between items, and
            // only if upper_item has one of its two low bits set.
            if (item_text_case && (m.upper_item & 3) && O.l - I.l >= S(m.dx_min)) return kGood;
        }
        return kNoRelation;
    }
    if (O.l < I.l) {
        // An O that starts further left has to lie wholly below I.
        return O.l - I.l > S(m.dx_min) && O.b - I.t < S(m.dy_max) && O.t >= I.b ? kGood : kNoRelation;
    }
    if (O.r - I.l < S(m.dx_max) && O.b - I.t < S(m.dy_max)) {
        int16_t of_o = 0, of_i = 0;
        ls_rect_overlap_permille(ls_pack(static_cast<uint16_t>(O.l), static_cast<uint16_t>(O.t)),
                                 ls_pack(static_cast<uint16_t>(O.r), static_cast<uint16_t>(O.b)),
                                 ls_pack(static_cast<uint16_t>(I.l), static_cast<uint16_t>(I.t)),
                                 ls_pack(static_cast<uint16_t>(I.r), static_cast<uint16_t>(I.b)), &of_o, &of_i);
        // Even within the distance limits the two must not overlap.
        if (of_o == 0) return kGood;
    }
    return kNoRelation;
}

// A text item above or left of the cells of a data object.
float TextToCell(const Box& A, const LsObject* d, const LsParams2Text& t, const Scale& S) {
    // Tries each cell of d twice, first with the box of its owner, then with its own box, and
    // keeps the smallest value.
    float dist = kNoRelation;
    for (int32_t k = 0; d->cells && k < d->cell_count; ++k) {
        const DocNode* cell = d->cells[k];
        if (!cell) continue;
        for (int pass = 0; pass < 2; ++pass) {
            const bool table = pass == 0;
            if (table && !cell->owner) continue;
            const Box B = table ? BoxOf(cell->owner->box) : BoxOf(cell->box);
            const int32_t below = B.t - A.b;
            // below > 0 protects the division whatever gap_v_min is. A gap of 50 pixels gives
            // 0.02, and no gap gives more than 1, far from kNoRelation. The first pass measures
            // the limit from A's bottom, the second from A's top.
            if (B.l - A.l < S(t.word36) && below > S(t.gap_v_min) && below > 0 &&
                (table ? below <= S(t.gap_v_max) && B.l > A.r : B.t - A.t <= S(t.gap_v_max)))
                dist = std::min(dist, 1.0f / static_cast<float>(below));
            const int32_t right = B.l - A.r;
            // In the second pass, together with the test on B.t, this means the cell must span the
            // height that lies word37 below A's top.
            const bool lower = table ? B.t > A.b : B.b - A.t > S(t.word37);
            if (B.t - A.t < S(t.word37) && lower && right > S(t.gap_h_min) && right > 0 &&
                (table ? right <= S(t.gap_h_max) : B.l - A.l <= S(t.gap_h_max)) && t.distance_scale > 0)
                dist = std::min(dist, 1.0f / static_cast<float>(right) / t.distance_scale);
        }
    }
    return dist;
}

bool Found(int16_t d) { return d != kLsFarCell; }

// Distance between an item and its ancestor. The match parameters come from o; only the rule for
// text outside a table takes those of a.
float ItemRule(const LsCandidate2* a, const LsCandidate2* o, const Scale& S) {
    const LsObject* A = a->object;
    const LsObject* O = o->object;
    const LsParams2Match& m = ls_params2_match(ls_object_params(ls_candidate_node(o), O));
    const bool a_cell = InTable(A), o_cell = InTable(O);
    if (!a_cell && !o_cell) return Free(BoxOf(A), BoxOf(O), m, S, true);
    if (a_cell && o_cell) {
        // Inside one cell the grid says nothing, so position decides.
        if (ShareCell(A, O)) return Free(BoxOf(A), BoxOf(O), m, S, false);
        if (!FirstTable(A) || FirstTable(A) != FirstTable(O)) return kNoRelation;
        const auto* work = static_cast<const LsWork*>(FirstTable(A));
        int16_t d = kLsFarCell, r = kLsFarCell, u = kLsFarCell;
        // Steps are taken between the first cells only. The third call swaps the cells, so u tells
        // how far O lies above A.
        ls_cell_distance_down(work, FirstCell(A), FirstCell(O), &d);
        ls_cell_distance_right(work, FirstCell(A), FirstCell(O), &r);
        ls_cell_distance_down(work, FirstCell(O), FirstCell(A), &u);
        if (Found(d) && !Found(r)) return d <= m.word31 ? kGood : kNoRelation;
        // Reached both downwards and to the right, the grid gives no clear direction and position
        // decides again.
        if (Found(d) && Found(r)) return Free(BoxOf(A), BoxOf(O), m, S, false);
        if (Found(r)) return r <= m.word30 ? kGood : kNoRelation;
        // word29 is negated, so it must be negative to admit a cell above: with -2, up to 2 steps
        // pass.
        if (Found(u) && (m.upper_item & 3)) return u <= -m.word29 ? kGood : kNoRelation;
        return kNoRelation;
    }
    if (!a_cell) return TextToCell(BoxOf(A), O, ls_params2_text(ls_object_params(ls_candidate_node(a), A)), S);
    return kNoRelation;
}

// Equal spans count as inside.
bool CellInside(const LsCell* in, const LsCell* out) {
    return in && out && in->col_first >= out->col_first && in->col_end <= out->col_end &&
           in->row_first >= out->row_first && in->row_end <= out->row_end;
}

// Through a corner cell: below the item and left of the data, or right of
// the item and above the data.
bool Corner(const LsWork* w, const LsObject* A, const LsObject* D) {
    // Tries each grid position as a corner. A cell covering several positions is simply tried more
    // than once, which cannot change the yes or no.
    const LsCell* a = FirstCell(A);
    if (!w || !w->grid || !a) return false;
    for (uint16_t row = w->row_first; row < w->row_end; ++row)
        for (uint16_t col = w->col_first; col < w->col_end; ++col) {
            const LsSubCell* s = w->grid[row] ? w->grid[row][col] : nullptr;
            const LsCell* x = s ? s->owner : nullptr;
            if (!x) continue;
            for (int32_t k = 0; D->cell_extra && k < D->cell_count; ++k) {
                const LsCell* dk = D->cell_extra[k];
                if (!dk) continue;
                int16_t ax = kLsFarCell, xd = kLsFarCell;
                ls_cell_distance_down(w, a, x, &ax);
                ls_cell_distance_right(w, x, dk, &xd);
                // Both legs need at least one step; a distance of 0 does not make a corner.
                if (Found(ax) && ax > 0 && Found(xd) && xd > 0) return true;
                ls_cell_distance_right(w, a, x, &ax);
                ls_cell_distance_down(w, x, dk, &xd);
                if (Found(ax) && ax > 0 && Found(xd) && xd > 0) return true;
            }
        }
    return false;
}

// Distance between an item and a data candidate. D, the pair's object, decides whether and where
// the data is in a table, while C, the candidate's own object, supplies the box, the cells to
// measure and the match parameters.
float DataRule(const LsCandidate2* a, const LsObject* D, const LsCandidate2* c, const Scale& S, int32_t right_limit) {
    const LsObject* A = a->object;
    const LsObject* C = c->object;
    const LsParams2Match& m = ls_params2_match(ls_object_params(ls_candidate_node(c), C));
    const bool a_cell = InTable(A), d_cell = InTable(D);
    if (!a_cell && !d_cell) return Free(BoxOf(A), BoxOf(C), m, S, false);
    if (!a_cell) return TextToCell(BoxOf(A), D, ls_params2_text(ls_object_params(ls_candidate_node(a), A)), S);
    if (!d_cell) return kNoRelation;
    if (ShareCell(A, D)) return Free(BoxOf(A), BoxOf(C), m, S, false);
    const void* table = FirstTable(A);
    if (!table || table != FirstTable(D)) return kNoRelation;
    const auto* work = static_cast<const LsWork*>(table);
    int16_t down = kLsFarCell, right = kLsFarCell, up = kLsFarCell;
    // Takes the smallest distance in each direction over all cell pairs of this table. A direction
    // in which no pair is connected keeps kLsFarCell.
    for (int32_t j = 0; A->cell_extra && A->cell_tables && j < A->cell_count; ++j) {
        if (A->cell_tables[j] != table || !A->cell_extra[j]) continue;
        for (int32_t k = 0; C->cell_extra && C->cell_tables && k < C->cell_count; ++k) {
            if (C->cell_tables[k] != table || !C->cell_extra[k]) continue;
            const LsCell* aj = A->cell_extra[j];
            const LsCell* ck = C->cell_extra[k];
            // Once a data cell lies inside an item cell, steps between cells mean nothing and
            // position decides at once.
            if (CellInside(ck, aj)) return Free(BoxOf(A), BoxOf(C), m, S, false);
            int16_t v = kLsFarCell;
            ls_cell_distance_down(work, aj, ck, &v);
            down = std::min(down, v);
            ls_cell_distance_right_limited(work, aj, ck, right_limit, &v);
            right = std::min(right, v);
            ls_cell_distance_down(work, ck, aj, &v);
            up = std::min(up, v);
        }
    }
    if (Found(down) && !Found(right)) return down <= m.word31 ? kGood : kNoRelation;
    if (Found(down) && Found(right)) return Free(BoxOf(A), BoxOf(C), m, S, false);
    if (Found(right)) return right <= m.word30 ? kGood : kNoRelation;
    // Data above its item is refused, unlike in ItemRule, where upper_item can allow it.
    if (Found(up)) return kNoRelation;
    return Corner(work, A, D) ? kGood : kNoRelation;
}


// A data string cut after its item becomes a candidate of its own, with its
// pairs on every level; the pair takes the candidate's object back.
uint32_t SplitCut(LsConvertNode* node, LsPair* p, LsCandidate2* c) {
    // Goes first because p->object is the source of the new candidates; it is freed only further
    // down.
    for (int32_t l = 0; l < node->level_count; ++l)
        if (const uint32_t r = ls_level_add_candidate(node->levels[l], c, p->object)) return r;
    LsLevel* level0 = node->levels[0];
    // Relies on the new candidate being appended at the end of level 0, and needs at least one
    // level. This one candidate is then used for the new pairs of all levels.
    LsCandidate2* newest = level0->cands[level0->cand_count - 1];
    for (int32_t l = 0; l < node->level_count; ++l) {
        LsLevel* level = node->levels[l];
        for (int32_t g = 0; g < level->group_count; ++g)
            if (const uint32_t r = ls_group_add_pair(level->groups[g], newest, p)) return r;
    }
    ls_free_extract2(p->object);
    // Cleared before copying, so a failed copy does not leave the pair with the freed object.
    p->object = nullptr;
    return ls_extract2_copy(c->object, &p->object);
}

}  // namespace

// Counts the cells passed going right from one cell to another. The result is 0 for the same cell
// and kLsFarCell if the target is not met; columns starting more than limit beyond the right edge
// of from are not entered.
uint32_t ls_cell_distance_right_limited(const LsWork* t, const LsCell* from, const LsCell* to, int32_t limit,
                                        int16_t* distance) {
    if (!distance) return 0;
    *distance = from && from == to ? 0 : kLsFarCell;
    if (!t || !t->grid || !t->x_lines || !from || !to || from == to || from->col_end >= t->x_count) return 0;
    const int32_t edge = t->x_lines[from->col_end];
    // Each row covered by from is searched, and the fewest steps win.
    for (int32_t row = from->row_first; row < from->row_end; ++row) {
        if (!t->grid[row]) continue;
        int32_t steps = 1;
        for (int32_t col = from->col_end; col < t->col_end; ++col) {
            if (t->x_lines[col] - edge > limit) break;
            const LsSubCell* s = t->grid[row][col];
            const LsCell* here = s ? s->owner : nullptr;
            if (here == to) {
                *distance = static_cast<int16_t>(std::min<int32_t>(*distance, steps));
                break;
            }
            const LsSubCell* b = t->grid[row][col - 1];
            // A step is counted where the owner changes, so a merged cell counts once. If from
            // ends at column 2, another cell covers 2 and 3 and the target starts at 4, the
            // distance is 2; a target starting at 2 gives 1.
            if (here != (b ? b->owner : nullptr)) ++steps;
        }
    }
    return 0;
}

// Removes the start of a wildcard data string up to the last character that overlaps the ancestor.
// It changes pair->object in place, and its only sign to the caller is the smaller num.
uint32_t ls_cut_data_after_item(const LsCandidate2* ancestor, LsPair* pair) {
    if (!ancestor || !pair || !ancestor->object || !pair->object) return kLsMissing;
    LsObject* o = pair->object;
    const LsObject* a = ancestor->object;
    if (o->origin != 0 || o->flags != 0 || !o->data_group || !o->data_group->string) return 0;
    // Only strings whose first pattern begins with an asterisk are cut.
    const MetaDataPatterns* pats = o->data_group->string->patterns;
    if (!pats || pats->pattern_count < 1 || !pats->patterns || !pats->patterns[0].pattern ||
        pats->patterns[0].pattern[0] != '*')
        return 0;
    int16_t so = 0, sa = 0;
    uint32_t r = ls_rect_overlap_permille(ls_pack(o->area[0], o->area[1]), ls_pack(o->area[2], o->area[3]),
                                          ls_pack(a->area[0], a->area[1]), ls_pack(a->area[2], a->area[3]), &so, &sa);
    if (r) return r;
    if (so == 0 && sa == 0) return 0;
    const int32_t limit = ls_params2_match(&o->data_group->string->params).trim_share;
    int32_t last = -1;
    for (int32_t i = 0; o->chars && i < o->num; ++i) {
        const DocChar* c = o->chars[i];
        if (!c) continue;
        int16_t sc = 0, se = 0;
        if ((r = ls_rect_overlap_permille(ls_pack(c->box.x1, c->box.y1), ls_pack(c->box.x2, c->box.y2),
                                          ls_pack(a->e_area[0], a->e_area[1]), ls_pack(a->e_area[2], a->e_area[3]),
                                          &sc, &se)))
            return r;
        // The last hit counts, not the first, so characters before it go as well even if they do
        // not overlap themselves.
        if (sc > limit || se > limit) last = i;
    }
    if (last < 0) return 0;
    // With 10 characters and the last hit at index 3, characters 0 to 3 are freed and the other 6
    // move to the front. keep may be 0.
    const int32_t keep = o->num - (last + 1);
    for (int32_t i = 0; i <= last; ++i) OCR_FREE(o->chars[i]);
    std::memmove(o->chars, o->chars + last + 1, sizeof(DocChar*) * static_cast<size_t>(keep));
    // The word numbers move along so that they still match their characters.
    if (o->char_words) std::memmove(o->char_words, o->char_words + last + 1, sizeof(int32_t) * static_cast<size_t>(keep));
    o->num = keep;
    bool any = false;
    uint16_t box[4] = {0xFFFF, 0xFFFF, 0, 0};
    for (int32_t i = 0; i < keep; ++i) {
        const DocChar* c = o->chars[i];
        if (!c) continue;
        any = true;
        box[0] = std::min(box[0], c->box.x1);
        box[1] = std::min(box[1], c->box.y1);
        box[2] = std::max(box[2], c->box.x2);
        box[3] = std::max(box[3], c->box.y2);
    }
    // The area shrinks to the characters left; without any, the old area stays.
    if (any) std::memcpy(o->area, box, sizeof box);
    return 0;
}

// Run before ls_pair_distance2, which only ever lowers a distance and would otherwise keep values
// from an earlier run.
uint32_t ls_pair_reset2(const MetaLogicalStructure*, const LsBooking*, LsConvert* conv) {
    for (int32_t i = 0; conv && i < conv->node_count; ++i) {
        LsConvertNode* n = conv->nodes[i];
        if (!n) continue;
        LsStateBlock& s = n->state;
        s.state = 0;
        s.chosen = nullptr;
        std::fill(std::begin(s.work), std::end(s.work), 0.0f);
        std::fill(std::begin(s.work2), std::end(s.work2), 0.0f);
        std::fill(std::begin(s.work3), std::end(s.work3), 0.0f);
        s.down = s.up = s.belief = s.weight = 0.0f;
        s.support = s.top_support = 0;
        for (int32_t l = 0; n->levels && l < n->level_count; ++l) {
            LsLevel* level = n->levels[l];
            for (int32_t g = 0; level && g < level->group_count; ++g)
                for (int32_t k = 0; k < level->groups[g]->pair_count; ++k) {
                    level->groups[g]->pairs[k]->distance = kNoRelation;
                    level->groups[g]->pairs[k]->alive = 0;
                }
        }
    }
    return 0;
}

uint32_t ls_pair_distance2(const DocStructure*, int32_t resolution, int32_t base_resolution,
                           const MetaLogicalStructure* meta, LsConvert* conv, const LsBooking* booking, LsWork*,
                           int32_t) {
    if (!meta || !conv) return kLsMissing;
    // The caller's base resolution wins; without a positive one, the default of the definitions is
    // used.
    const Scale S{resolution, base_resolution > 0 ? base_resolution : ls_params2_chars(&meta->defaults).base_dpi};
    for (int32_t i = 0; i < conv->node_count; ++i) {
        LsConvertNode* node = conv->nodes[i];
        if (!node || !node->meta) continue;
        const bool data_node = node->meta->kind == 1;
        // Pairs appended by a cut are visited in the same pass, also in the
        // groups already walked: each group remembers how far it was walked.
        int32_t groups = 0;
        for (int32_t l = 0; l < node->level_count; ++l) groups += node->levels[l] ? node->levels[l]->group_count : 0;
        // One counter per group over all levels; the extra entry keeps the size above 0 when there
        // are no groups.
        auto* walked = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(groups) + 1, sizeof(int32_t)));
        if (!walked) return kLsNoMemory;
        uint32_t r = 0;
        // Goes round again only after a cut, because SplitCut may have added pairs to groups
        // already passed.
        for (bool more = true; more && !r;) {
            more = false;
            int32_t at = 0;
            for (int32_t l = 0; !r && l < node->level_count; ++l) {
                LsLevel* level = node->levels[l];
                for (int32_t g = 0; !r && level && g < level->group_count; ++g, ++at) {
                    LsPairGroup* group = level->groups[g];
                    const LsCandidate2* A = group->ancestor;
                    const LsConvertNode* an = ls_candidate_node(A);
                    // Only usable item ancestors can give a relation; other pairs keep their
                    // distance.
                    const bool item_ancestor = ls_candidate_usable(A) && an && an->meta && an->meta->kind == 0;
                    for (int32_t k = walked[at]; !r && k < group->pair_count; ++k) {
                        // Noted before the pair is judged, so skipped pairs are not visited again
                        // either.
                        walked[at] = k + 1;
                        LsPair* p = group->pairs[k];
                        LsCandidate2* C = p->own;
                        if (!item_ancestor || !ls_candidate_usable(C) || !p->object || p->object->flags != 0) continue;
                        if (!data_node) {
                            p->distance = std::min(p->distance, ItemRule(A, C, S));
                            continue;
                        }
                        if ((r = ls_cut_data_after_item(A, p))) break;
                        // A changed count shows that the string was cut. SplitCut then moves the
                        // cut string to a new candidate and gives the pair the uncut object, which
                        // is the one judged below.
                        if (p->object->origin == 0 && p->object->num != C->object->num) {
                            if ((r = SplitCut(node, p, C))) break;
                            more = true;
                        }
                        // With word9 at 4 and a character height of 30, the search to the right
                        // goes 120 pixels beyond the item's cell. Without booking the limit is 0,
                        // and only the column directly beside it is looked at.
                        const int32_t limit = ls_params2_geometry(ls_object_params(node, C->object)).word9 *
                                              static_cast<int32_t>(booking ? booking->char_height : 0);
                        p->distance = std::min(p->distance, DataRule(A, p->object, C, S, limit));
                    }
                }
            }
        }
        // Released before the error is returned, so both ways out free it.
        OCR_FREE(walked);
        if (r) return r;
    }
    // Done after all nodes are walked, so pairs added by cuts are covered too.
    for (int32_t i = 0; i < conv->node_count; ++i) {
        LsConvertNode* node = conv->nodes[i];
        for (int32_t l = 0; node && l < node->level_count; ++l) {
            LsLevel* level = node->levels[l];
            for (int32_t g = 0; level && g < level->group_count; ++g)
                for (int32_t k = 0; k < level->groups[g]->pair_count; ++k) {
                    LsPair* p = level->groups[g]->pairs[k];
                    p->alive = p->distance <= 999999.9f ? 1 : 0;
                }
        }
    }
    return 0;
}
