// Booking counts: the candidates of a table that claim the same characters
// are listed against each other, candidates largely covered by a competitor
// lose weight or are flagged, and candidates standing beside or over those
// of their named neighbour nodes gain weight.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>

namespace {

// Adds each candidate once, so a repeated call is harmless. On failure the old list and its count
// remain valid, because the new pointer is stored only after the allocation has succeeded.
uint32_t AddBooking(LsCandidate*** list, uint16_t* count, LsCandidate* c) {
    for (uint16_t i = 0; i < *count; ++i)
        if ((*list)[i] == c) return 0;
    if (*count == 0xFFFF) return kLsOverLimit;
    auto** grown = static_cast<LsCandidate**>(OCR_REALLOC(*list, (static_cast<size_t>(*count) + 1) * sizeof(LsCandidate*)));
    if (!grown) return kLsNoMemory;
    *list = grown;
    grown[(*count)++] = c;
    return 0;
}

void CharBox(const DocChar* c, uint16_t* b) {
    b[0] = c->box.x1;
    b[1] = c->box.y1;
    b[2] = c->box.x2;
    b[3] = c->box.y2;
}

// Both boxes overlap and some character of one overlaps one of the other.
bool SameText(const LsCandidate* a, const LsCandidate* b) {
    const LsExtract* ea = a->extract;
    const LsExtract* eb = b->extract;
    if (!ea || !eb || !ea->chars || !eb->chars) return false;
    int16_t sa = 0, sb = 0;
    // The areas are compared first, which spares the character by character loops for candidates
    // that lie apart. Overlapping areas alone are not enough: two areas can cross without sharing
    // any text.
    ls_box_overlap(ea->area, eb->area, &sa, &sb);
    if (!sa && !sb) return false;
    for (int32_t i = 0; i < ea->num; ++i) {
        if (!ea->chars[i]) continue;
        uint16_t ba[4];
        CharBox(ea->chars[i], ba);
        for (int32_t k = 0; k < eb->num; ++k) {
            if (!eb->chars[k]) continue;
            uint16_t bb[4];
            CharBox(eb->chars[k], bb);
            ls_box_overlap(ba, bb, &sa, &sb);
            if (sa || sb) return true;
        }
    }
    return false;
}

// Books both ways: p goes into the list of r that fits p's role, and r into the list of p that
// fits r's role. If the second step fails, the first entry stays.
uint32_t Link(LsCandidate* r, LsCandidate* p, bool r_item, bool p_item) {
    uint32_t e = p_item ? AddBooking(&r->item_bookings, &r->item_booking_count, p)
                        : AddBooking(&r->data_bookings, &r->data_booking_count, p);
    if (!e)
        e = r_item ? AddBooking(&p->item_bookings, &p->item_booking_count, r)
                   : AddBooking(&p->data_bookings, &p->data_booking_count, r);
    return e;
}

uint32_t Lists(LsWork* table, bool outside) {
    if (!table || (table->node_count && !table->nodes)) return kLsMissing;
    const uint16_t n = table->node_count;
    for (uint16_t a = 0; a < n; ++a) {
        const LsNodeWork* A = table->nodes[a];
        if (!A) continue;
        // Pairs of the same role are symmetric, so only later nodes are visited and each pair of
        // nodes comes up once.
        for (uint16_t b = static_cast<uint16_t>(a + 1); b < n; ++b) {
            const LsNodeWork* B = table->nodes[b];
            if (!B) continue;
            for (uint16_t i = 0; i < A->item_cand_count; ++i)
                for (uint16_t k = 0; k < B->item_cand_count; ++k) {
                    LsCandidate* r = A->item_cands[i];
                    LsCandidate* p = B->item_cands[k];
                    // In the outside mode an item pair is dropped as soon as one of the two lies
                    // in a table cell. Data pairs and mixed pairs are compared in both modes.
                    if (outside && (r->subcell_count || p->subcell_count)) continue;
                    if (SameText(r, p))
                        if (const uint32_t e = Link(r, p, true, true)) return e;
                }
        }
        for (uint16_t b = static_cast<uint16_t>(a + 1); b < n; ++b) {
            const LsNodeWork* B = table->nodes[b];
            for (uint16_t i = 0; B && i < A->data_cand_count; ++i)
                for (uint16_t k = 0; k < B->data_cand_count; ++k)
                    if (SameText(A->data_cands[i], B->data_cands[k]))
                        if (const uint32_t e = Link(A->data_cands[i], B->data_cands[k], false, false)) return e;
        }
        // Starts at 0 because item of a with data of b is a different pair from item of b with
        // data of a. It also includes b == a, so a node's items compete with its own data.
        for (uint16_t b = 0; b < n; ++b) {
            const LsNodeWork* B = table->nodes[b];
            for (uint16_t i = 0; B && i < A->item_cand_count; ++i)
                for (uint16_t k = 0; k < B->data_cand_count; ++k)
                    if (SameText(A->item_cands[i], B->data_cands[k]))
                        if (const uint32_t e = Link(A->item_cands[i], B->data_cands[k], true, false)) return e;
        }
    }
    return 0;
}

void Shares(const uint16_t* c, const uint16_t* b, int16_t* o1, int16_t* o2) { ls_box_overlap(c, b, o1, o2); }

// The later steps that raise a weight do so by multiplying, so a weight of 0 stays 0.
void Lose(LsCandidate* c) {
    c->flags = static_cast<int16_t>(c->flags | kLsCandLost);
    c->link_weight = 0.0f;
}

// Only ever lowers the weight, so after several competitors the strictest limit remains.
void Cap(LsCandidate* c, float v) { c->link_weight = std::min(c->link_weight, v); }

// The item rule against every unflagged booked item.
void ItemRule(LsCandidate* c) {
    for (uint16_t k = 0; k < c->item_booking_count; ++k) {
        const LsCandidate* b = c->item_bookings[k];
        // A competitor that has already been flagged no longer counts. The result therefore
        // depends on the order in which the candidates are visited.
        if (b->flags || !c->extract || !b->extract) continue;
        int16_t o1 = 0, o2 = 0;
        Shares(c->extract->area, b->extract->area, &o1, &o2);
        // The shares are read as thousandths. With o1 = 600 and o2 = 400 the weight is capped at
        // 0.4; with 900 and 400 the candidate is lost; with 900 and 900 the lower rate loses, and
        // at equal rates neither does.
        if (o1 <= 850 || o2 == 850) Cap(c, static_cast<float>(o2) / 1000.0f);
        else if (o2 < 850) Lose(c);
        else if (c->extract->rate < b->extract->rate) Lose(c);
    }
}

// One buffer is reused for all candidates of a step. The count can come back larger than the
// arrays, so it has to be checked against kLsCollectMax before any entry is read.
struct Collect {
    DocChar* list[kLsCollectMax];
    uint16_t bits[kLsCollectMax];
    int32_t count;
};

// A data candidate that is only a separator behind its item.
uint32_t SeparatorTest(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                       const LsCandidate* c, LsCandidate* d, Collect& s) {
    ls_collect_area_cells(doc, params, stats, c, d, s.list, s.bits, &s.count);
    if (s.count > kLsCollectMax) return kLsOverLimit;
    if (s.count == 0) return 0;
    // k becomes the last entry that has bit 2, or else the last entry; m becomes the first entry
    // whose bits are exactly 2, or else entry 0.
    int32_t k = s.count - 1, m = 0;
    for (int32_t i = s.count - 1; i >= 0; --i)
        if (s.bits[i] & 2) {
            k = i;
            break;
        }
    for (int32_t i = 0; i < s.count; ++i)
        if (s.bits[i] == 2) {
            m = i;
            break;
        }
    // Only a short stretch can be a mere separator. Bits 1, 1, 2 give k = 2 and m = 2, so entry 2
    // is tested; bits 1, 2, 2, 2 give k = 3 and m = 1, a distance of 2, and nothing is tested.
    if (k - m < 2 && ls_char_is_separator(params, stats, s.list[k])) d->flags = static_cast<int16_t>(d->flags | kLsCandCovered);
    return 0;
}

template <class Fn>
void ForCands(LsWork* table, bool items, Fn fn) {
    // There is no early exit: a callback that can fail has to remember its error and do nothing
    // for the remaining candidates. The node array must have been checked by the caller.
    for (uint16_t a = 0; a < table->node_count; ++a) {
        LsNodeWork* w = table->nodes[a];
        if (!w) continue;
        LsCandidate** list = items ? w->item_cands : w->data_cands;
        const uint16_t count = items ? w->item_cand_count : w->data_cand_count;
        for (uint16_t i = 0; i < count; ++i)
            if (list[i]) fn(w, list[i]);
    }
}

uint32_t DataRuleA(const DocStructure* doc, const LsParams* params, const LsBooking* stats, LsCandidate* d,
                   Collect& s) {
    for (uint16_t k = 0; k < d->item_booking_count; ++k) {
        const LsCandidate* c = d->item_bookings[k];
        if (c->flags || !c->extract || !d->extract) continue;
        int16_t o1 = 0, o2 = 0;
        Shares(d->extract->area, c->extract->area, &o1, &o2);
        // This rule only sets flags and never touches the weight. A flagged data candidate is
        // still compared with its remaining booked items.
        if (o1 > 850) d->flags = static_cast<int16_t>(d->flags | kLsCandCovered);
        if (o1 && o2)
            if (const uint32_t r = SeparatorTest(doc, params, stats, c, d, s)) return r;
    }
    return 0;
}

uint32_t DataRuleB(const DocStructure* doc, const LsParams* params, const LsBooking* stats, LsCandidate* d,
                   Collect& s) {
    for (uint16_t k = 0; k < d->item_booking_count; ++k) {
        const LsCandidate* c = d->item_bookings[k];
        if (c->flags || !c->extract || !d->extract) continue;
        const LsExtract* ce = c->extract;
        const LsExtract* de = d->extract;
        int16_t o1 = 0, o2 = 0;
        // Measured against the item's e_area, where DataRuleA uses the plain area.
        Shares(de->area, ce->e_area, &o1, &o2);
        if (o1 > 850 && o2 < 850) d->flags = static_cast<int16_t>(d->flags | kLsCandLost);
        // True when the item belongs to the parent of the data's node; such an item is treated as
        // the data's own and not as a rival.
        const bool own = d->node && c->node && c->node == d->node->parent;
        if (own) {
            // The more the own item covers, the less the data is worth: a share of 300 leaves at
            // most 0.7.
            Cap(d, 1.0f - static_cast<float>(o1) / 1000.0f);
            if (o1 > params->tree.own_cover_limit && o2 > 850) {
                d->flags = static_cast<int16_t>(d->flags | kLsCandLost);
            } else if (ce->area[2] == ce->e_area[2] && ce->marks && ce->mark_count > 0 &&
                       ce->marks[ce->mark_count - 1] == 0) {
                // The item's text runs on over the data.
                ls_collect_area_cells(doc, params, stats, c, d, s.list, s.bits, &s.count);
                if (s.count > kLsCollectMax) return kLsOverLimit;
                // Looks for the step from an entry with bit 1 to one without it. If the entry
                // after the step already reaches the right edge of the data, the data is lost.
                for (int32_t i = 1; i < s.count; ++i)
                    if ((s.bits[i - 1] & 1) && !(s.bits[i] & 1) && s.list[i]->box.x2 >= de->area[2])
                        d->flags = static_cast<int16_t>(d->flags | kLsCandLost);
            }
        } else {
            int32_t connected = 0;
            for (int32_t i = 0; de->char_kinds && i < de->char_kind_count; ++i)
                if (de->char_kinds[i] == 1) ++connected;
            // A rival item takes the data only when both shares exceed 850 and not all characters
            // of the data are of kind 1. In the other cases the weight is merely capped, to 0.4
            // for a second share of 400.
            if (connected == de->num || o1 <= 850 || o2 <= 850) {
                Cap(d, static_cast<float>(o2) / 1000.0f);
            } else {
                // Unlike Lose, this leaves a tiny positive weight, unless the weight was already
                // lower.
                Cap(d, 0.000001f);
                d->flags = static_cast<int16_t>(d->flags | kLsCandLost);
            }
        }
        // Runs for data that has just been marked lost as well, so one candidate can carry both
        // flags.
        if (o1 && o2)
            if (const uint32_t r = SeparatorTest(doc, params, stats, c, d, s)) return r;
    }
    return 0;
}

// Nodes are matched by the identity of their info, and -1 means that this table has no such node.
int32_t SetOf(const LsWork* table, const LsNodeInfo* info) {
    for (uint16_t j = 0; j < table->node_count; ++j)
        if (table->nodes[j] && table->nodes[j]->info == info) return j;
    return -1;
}

const uint16_t* Box(const LsCandidate* c) { return c->extract ? c->extract->area : nullptr; }

// p stands beside r: right of it (right) or left of it.
bool Beside(const LsParams* params, const uint16_t* p, const uint16_t* r, bool right) {
    if (!p || !r) return false;
    // The two must share some height. The comparison is strict, so boxes that merely touch at top
    // or bottom do not stand side by side.
    if (!(p[1] < r[3] && r[1] < p[3])) return false;
    if (right ? !(p[0] > r[2]) : !(r[0] > p[2])) return false;
    // Measures from the outer edge of one box to the outer edge of the other, not just the space
    // between them. With r from 100 to 200 and p from 220 to 300 the span is 200, so wide
    // candidates fail sooner than narrow ones.
    const int32_t span = right ? p[2] - r[0] : r[2] - p[0];
    return span < params->tree.adjacency_limit;
}

void Raise(LsCandidate* c, bool item) { c->link_weight *= item ? 1.4f : 1.3f; }

// Raises pairs of two sets' candidates at most once each.
template <class Test>
uint32_t RaisePairs(LsNodeWork* a, LsNodeWork* b, Test test) {
    // Items are compared when both nodes have some, and data only when that fails and both have
    // data. An item is never paired with a data candidate.
    const bool items = a->item_cand_count > 0 && b->item_cand_count > 0;
    const bool data = !items && a->data_cand_count > 0 && b->data_cand_count > 0;
    if (!items && !data) return 0;
    LsCandidate** la = items ? a->item_cands : a->data_cands;
    LsCandidate** lb = items ? b->item_cands : b->data_cands;
    const uint16_t na = items ? a->item_cand_count : a->data_cand_count;
    const uint16_t nb = items ? b->item_cand_count : b->data_cand_count;
    // One byte per candidate, a's first and then b's: with 3 and 2 candidates, b's use bytes 3 and
    // 4.
    auto* marks = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(na) + nb, 1));
    if (!marks) return kLsNoMemory;
    // A data candidate booked against any item is left out, even if that item has been flagged
    // since.
    auto usable = [&](const LsCandidate* c) { return !c->flags && (items || c->item_booking_count == 0); };
    for (uint16_t i = 0; i < na; ++i) {
        if (!usable(la[i])) continue;
        for (uint16_t k = 0; k < nb; ++k) {
            if (!usable(lb[k]) || !test(la[i], lb[k])) continue;
            // A candidate with three partners is still multiplied once, by 1.4 and not by 1.4
            // three times over. The marks last for one call, so another named node can raise it
            // again.
            if (!marks[i]) Raise(la[i], items);
            if (!marks[na + k]) Raise(lb[k], items);
            marks[i] = marks[na + k] = 1;
        }
    }
    OCR_FREE(marks);
    return 0;
}

}  // namespace

uint32_t ls_booking_lists(LsWork* table) { return Lists(table, false); }

uint32_t ls_booking_lists_outside(LsWork* table) { return Lists(table, true); }

uint32_t ls_booking_overlap_outer(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                                  LsWork* table) {
    if (!table || !params || (table->node_count && !table->nodes)) return kLsMissing;
    // The items go first, because the data rule ignores items that are already flagged and so
    // needs their final flags.
    ForCands(table, true, [](LsNodeWork*, LsCandidate* c) { ItemRule(c); });
    Collect s;
    uint32_t r = 0;
    ForCands(table, false, [&](LsNodeWork*, LsCandidate* d) {
        // After the first error the remaining candidates are passed over and that error is
        // returned.
        if (!r) r = DataRuleA(doc, params, stats, d, s);
    });
    return r;
}

uint32_t ls_booking_overlap_inner(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                                  LsWork* table) {
    if (!table || !params || (table->node_count && !table->nodes)) return kLsMissing;
    ForCands(table, true, [](LsNodeWork*, LsCandidate* c) {
        // Candidates without a table cell get weight 0 here, and so do those flagged earlier;
        // neither is compared any further.
        if (c->flags || c->subcell_count == 0) c->link_weight = 0.0f;
        else ItemRule(c);
    });
    Collect s;
    uint32_t r = 0;
    ForCands(table, false, [&](LsNodeWork*, LsCandidate* d) {
        if (r) return;
        if (d->flags || d->subcell_count == 0) d->link_weight = 0.0f;
        else r = DataRuleB(doc, params, stats, d, s);
    });
    return r;
}

uint32_t ls_booking_overlap_items(LsWork* table) {
    if (!table || (table->node_count && !table->nodes)) return kLsMissing;
    ForCands(table, true, [](LsNodeWork*, LsCandidate* c) {
        if (c->flags) {
            c->link_weight = 0.0f;
            return;
        }
        for (uint16_t k = 0; k < c->item_booking_count; ++k) {
            const LsCandidate* b = c->item_bookings[k];
            if (b->flags || !c->extract || !b->extract) continue;
            int16_t o1 = 0, o2 = 0;
            Shares(c->extract->area, b->extract->area, &o1, &o2);
            // There is no tie-break by rate here, unlike ItemRule. Two candidates that cover each
            // other are both capped.
            if (o1 > 850 && o2 < 850) {
                Lose(c);
            } else {
                const float q = static_cast<float>(o2) / 1000.0f;
                // Squaring makes partial overlaps count harder: a share of 500 caps the weight at
                // 0.25, one of 900 at 0.81.
                Cap(c, q * q);
            }
        }
    });
    return 0;
}

uint32_t ls_booking_neighbours(const LsParams* params, const LsBooking*, LsWork* table) {
    if (!table || !params || (table->node_count && !table->nodes)) return kLsMissing;
    for (uint16_t i = 0; i < table->node_count; ++i) {
        LsNodeWork* a = table->nodes[i];
        if (!a || !a->info) continue;
        for (uint16_t k = 0; a->info->backs && k < a->info->back_count; ++k) {
            const int32_t j = SetOf(table, a->info->backs[k]);
            // A named neighbour without a node in this table ends the whole step without an error.
            // Raises made so far stay, and later nodes are not looked at.
            if (j < 0) return 0;
            // The candidate of the named node has to stand to the right of this node's candidate.
            const uint32_t r = RaisePairs(a, table->nodes[j], [&](const LsCandidate* p, const LsCandidate* q) {
                return Beside(params, Box(q), Box(p), true);
            });
            if (r) return r;
        }
    }
    return 0;
}

uint32_t ls_booking_neighbours_best(const LsParams* params, const LsBooking*, LsWork* table, uint16_t* changed) {
    if (!table || !params || (table->node_count && !table->nodes)) return kLsMissing;
    for (uint16_t i = 0; i < table->node_count; ++i) {
        const LsNodeWork* a = table->nodes[i];
        if (!a || !a->info) continue;
        // Kind 0 is represented by its best item and kind 1 by its best data; a node of another
        // kind has no candidate to measure from.
        const LsCandidate* best = a->info->kind == 0 ? ls_best_item(a) : a->info->kind == 1 ? ls_best_data(a) : nullptr;
        for (int side = 0; side < 2; ++side) {
            const bool right = side == 0;
            const uint16_t count = right ? a->info->back_count : a->info->fore_count;
            LsNodeInfo* const* names = right ? a->info->backs : a->info->fores;
            for (uint16_t k = 0; names && k < count; ++k) {
                const int32_t j = SetOf(table, names[k]);
                // Tested before best, so a missing neighbour ends the step even for a node that
                // has no best candidate.
                if (j < 0) return 0;
                if (!best) continue;
                LsNodeWork* b = table->nodes[j];
                for (int items = 1; items >= 0; --items) {
                    LsCandidate** list = items ? b->item_cands : b->data_cands;
                    const uint16_t n = items ? b->item_cand_count : b->data_cand_count;
                    for (uint16_t c = 0; c < n; ++c)
                        if (list[c] && Beside(params, Box(list[c]), Box(best), right)) {
                            // No marks are kept here, so a candidate that stands beside the best
                            // ones of several nodes is raised once for each of them. Flags are not
                            // consulted either.
                            Raise(list[c], items != 0);
                            // Only ever set to 1, so the caller has to clear it beforehand.
                            if (changed) *changed = 1;
                        }
                }
            }
        }
    }
    return 0;
}

uint32_t ls_booking_eliminations(LsWork* table) {
    if (!table || (table->node_count && !table->nodes)) return kLsMissing;
    for (uint16_t i = 0; i < table->node_count; ++i) {
        LsNodeWork* a = table->nodes[i];
        if (!a || !a->info) continue;
        for (uint16_t k = 0; a->info->elims && k < a->info->elim_count; ++k) {
            const int32_t j = SetOf(table, a->info->elims[k]);
            // Here a named node that is missing is an error, while the neighbour steps just stop
            // and return 0.
            if (j < 0) return kLsMissing;
            const uint32_t r = RaisePairs(a, table->nodes[j], [](const LsCandidate* p, const LsCandidate* q) {
                if (!Box(p) || !Box(q)) return false;
                int16_t sq = 0;
                ls_box_overlap(Box(q), Box(p), &sq, nullptr);
                // Both candidates of the pair are raised when the share taken for q, the named
                // node's candidate, exceeds 850.
                return sq > 850;
            });
            if (r) return r;
        }
    }
    return 0;
}

// ---- Score weighting ----

namespace {

// The gap between two ranges: 0 when they overlap.
int32_t Gap(int32_t a1, int32_t a2, int32_t b1, int32_t b2) {
    // For ranges 10 to 20 and 25 to 30 the gap is 5; ranges that touch have a gap of 0, like
    // overlapping ones.
    if (a2 < b1) return b1 - a2;
    if (b2 < a1) return a1 - b2;
    return 0;
}

template <class Fn>
void ForRelated(LsWork* table, Fn fn) {
    for (uint16_t i = 0; i < table->node_count; ++i) {
        LsNodeWork* si = table->nodes[i];
        if (!si || !si->info || !si->info->extras) continue;
        for (uint16_t a = 0; a < si->item_cand_count; ++a)
            for (uint16_t e = 0; e < si->info->extra_count; ++e)
                for (uint16_t k = 0; k < table->node_count; ++k) {
                    LsNodeWork* sk = table->nodes[k];
                    // The callback runs once per item and named node, and again if the same node
                    // is named twice.
                    if (sk && sk->info == si->info->extras[e]) fn(si->item_cands[a], sk);
                }
    }
}

bool SameSpan(const LsCell* a, const LsCell* b) {
    return a->col_first == b->col_first && a->row_first == b->row_first && a->col_end == b->col_end &&
           a->row_end == b->row_end;
}

// Exactly one table cell, and one that owns at least one slot of the merged grid; the used mark
// comes from building the corner matrix.
bool Alone(const LsCandidate* c) { return c->subcell_count == 1 && c->subcells && c->subcells[0]->used; }

// Characters of a cell's text regions.
template <class Fn>
void ForCellChars(const DocNode* cell, Fn fn) {
    {
        const DocNode* node = cell;
        for (uint32_t b = 0; node && node->blocks && b < node->block_count; ++b) {
            const DocBlock* block = node->blocks[b];
            // Hands over whole text blocks, not single characters. Only blocks lying directly in
            // the cell are visited.
            if (block && block->kind == kDocBlockText) fn(block);
        }
    }
}

// Both ends belong to the range, so a value on a shared boundary falls into both neighbouring
// ranges.
bool InRange(int32_t v, int32_t lo, int32_t hi) { return lo <= v && v <= hi; }

}  // namespace

uint32_t ls_weight_by_distance(const LsParams* params, const LsBooking*, LsWork* table) {
    if (!params || !table || (table->node_count && !table->nodes)) return kLsMissing;
    const float scale = params->limits.distance_scale;
    ForRelated(table, [&](LsCandidate* a, const LsNodeWork* k) {
        if (!a->extract || k->item_cand_count == 0) return;
        const uint16_t* pa = a->extract->area;
        float best = 100000000.0f;
        for (uint16_t j = 0; j < k->item_cand_count; ++j) {
            const LsCandidate* b = k->item_cands[j];
            if (b && !b->flags && k->state == 0 && b->extract) {
                const uint16_t* pb = b->extract->area;
                const int32_t dx = Gap(pa[0], pa[2], pb[0], pb[2]), dy = Gap(pa[1], pa[3], pb[1], pb[3]);
                // Overlapping or touching boxes have no gap in either direction and give no
                // distance.
                if (dx || dy) {
                    // A squared distance, which saves the root; the scale weighs vertical against
                    // horizontal gaps. The limits below are therefore squares too: a horizontal
                    // gap of 110 gives 12100.
                    const float d = static_cast<float>(dy) * static_cast<float>(dy) * scale +
                                    static_cast<float>(dx) * static_cast<float>(dx);
                    if (d < best && d != 0.0f) best = d;
                }
            }
            // The factor falls steadily with distance: 900 gives 10, 4840 gives 12100 / 4840 =
            // 2.5, 12100 gives 1, and 48400 would give 0.25 but is held at 0.5. If no distance was
            // found, the huge start value also leads to 0.5.
            const float f = best < 1210.0f ? 10.0f : best < 12100.0f ? 12100.0f / best : std::max(12100.0f / best, 0.5f);
            a->link_weight *= f;
        }
    });
    return 0;
}

uint32_t ls_weight_by_alignment(LsWork* table) {
    if (!table || (table->node_count && !table->nodes)) return kLsMissing;
    if (!table->groups || table->group_count == 0) return 0;
    ForRelated(table, [](LsCandidate* a, const LsNodeWork* k) {
        if (!a->subcell_count || !a->subcells) return;
        // Only the first cell of each candidate is compared, even when it spreads over several.
        const LsCell* A = a->subcells[0];
        for (uint16_t j = 0; j < k->item_cand_count; ++j) {
            LsCandidate* b = k->item_cands[j];
            if (!b || !b->subcell_count || !b->subcells) continue;
            const LsCell* B = b->subcells[0];
            const bool corner = (A->col_first == B->col_first && A->row_first == B->row_first) ||
                                (A->col_first == B->col_first && A->row_end == B->row_end) ||
                                (A->col_end == B->col_end && A->row_first == B->row_first) ||
                                (A->col_end == B->col_end && A->row_end == B->row_end);
            // Works in one direction only: B has to follow directly to the right of A over the
            // same rows, or directly below it over the same columns. Ends are exclusive, so A's
            // end equals B's first.
            const bool next = (A->col_end == B->col_first && A->row_first == B->row_first && A->row_end == B->row_end) ||
                              (A->row_end == B->row_first && A->col_first == B->col_first && A->col_end == B->col_end);
            const float f = SameSpan(A, B) || corner ? 10.0f : next ? 3.0f : 1.0f;
            // Both sides are changed for each pair, so the factors of several related candidates
            // multiply up.
            a->link_weight *= f;
            b->link_weight *= f;
        }
    });
    return 0;
}

uint32_t ls_weight_siblings(const LsParams*, const LsBooking*, LsWork* table) {
    if (!table || (table->node_count && !table->nodes)) return kLsMissing;
    // Indexed by the distance between the two cells; index 0 means that both items lie in the same
    // cell.
    static const float kFactor[5] = {1.7f, 1.5f, 1.2f, 1.1f, 1.1f};
    for (uint16_t p = 0; p < table->node_count; ++p) {
        const LsNodeWork* parent = table->nodes[p];
        if (!parent) continue;
        for (uint16_t ia = 0; ia < parent->child_count; ++ia)
            for (uint16_t ib = static_cast<uint16_t>(ia + 1); ib < parent->child_count; ++ib) {
                const LsNodeWork* ca = parent->children[ia];
                const LsNodeWork* cb = parent->children[ib];
                for (uint16_t x = 0; ca && x < ca->item_cand_count; ++x)
                    for (uint16_t y = 0; cb && y < cb->item_cand_count; ++y) {
                        LsCandidate* cx = ca->item_cands[x];
                        LsCandidate* cy = cb->item_cands[y];
                        if (cx->flags || cy->flags || !cx->subcell_count || !cy->subcell_count) continue;
                        const LsCell* S = cx->subcells[0];
                        const LsCell* T = cy->subcells[0];
                        // Cells that share neither their column span nor their row span keep this
                        // value and get no factor.
                        int32_t d = 10000000;
                        if (S == T) {
                            d = 0;
                        } else {
                            int16_t d1 = 0, d2 = 0;
                            if (S->col_first == T->col_first && S->col_end == T->col_end) {
                                ls_cell_distance_down(table, S, T, &d1);
                                ls_cell_distance_down(table, T, S, &d2);
                                // The distance is asked for in both orders and the smaller answer
                                // counts, so it does not matter which sibling comes first.
                                d = std::min(d1, d2);
                            }
                            if (S->row_first == T->row_first && S->row_end == T->row_end) {
                                ls_cell_distance_right(table, S, T, &d1);
                                ls_cell_distance_right(table, T, S, &d2);
                                d = std::min(d1, d2);
                            }
                        }
                        // The distance must also be below the number of children: with 3 children
                        // a distance of 2 gives 1.2 to both, while a distance of 3 gives nothing.
                        // The limit of 5 keeps the index inside the table.
                        if (d < parent->child_count && d < 5) {
                            cx->link_weight *= kFactor[d];
                            cy->link_weight *= kFactor[d];
                        }
                    }
            }
    }
    return 0;
}

uint32_t ls_weight_shared_cell(const LsParams* params, const LsBooking*, LsWork* table) {
    if (!params || !table || (table->node_count && !table->nodes)) return kLsMissing;
    const LsParamsTree& tp = params->tree;
    for (uint16_t s = 0; s < table->node_count; ++s) {
        const LsNodeWork* set = table->nodes[s];
        if (!set) continue;
        // Two items of one node that fill one cell between them.
        for (uint16_t i = 0; i < set->item_cand_count; ++i)
            for (uint16_t j = static_cast<uint16_t>(i + 1); j < set->item_cand_count; ++j) {
                LsCandidate* a = set->item_cands[i];
                LsCandidate* b = set->item_cands[j];
                if (!Alone(a) || !Alone(b) || a->subcells[0] != b->subcells[0] || !a->extract || !b->extract) continue;
                int64_t total = 0;
                ForCellChars(a->subcells[0]->doc_cell, [&](const DocBlock* block) { total += block->char_count; });
                // Characters of the cell that neither item accounts for: 20 in the cell with items
                // of 12 and 6 leave 2. The count is signed, so two items that share characters can
                // bring it below zero, which also passes.
                if (total - a->extract->num - b->extract->num < params->limits.cell_rest_max) {
                    a->link_weight *= 1.5f;
                    b->link_weight *= 1.5f;
                }
            }
        // An item and its child's item side by side in one cell.
        for (uint16_t i = 0; i < set->item_cand_count; ++i) {
            LsCandidate* a = set->item_cands[i];
            if (!Alone(a) || !a->extract) continue;
            for (uint16_t k = 0; k < set->child_count; ++k) {
                const LsNodeWork* child = set->children[k];
                for (uint16_t j = 0; child && j < child->item_cand_count; ++j) {
                    LsCandidate* b = child->item_cands[j];
                    if (!Alone(b) || b->subcells[0] != a->subcells[0] || !b->extract) continue;
                    const uint16_t* pa = a->extract->area;
                    const uint16_t* pb = b->extract->area;
                    int16_t sa = 0, sb = 0;
                    ls_box_overlap(pa, pb, &sa, &sb);
                    // The child's item may begin a little to the left of or above its parent's,
                    // but by less than near_margin: with a margin of 10 and a parent at 100 it has
                    // to start beyond 90. Both overlap shares must stay below the limit.
                    if (pb[0] > pa[0] - tp.near_margin && pb[1] > pa[1] - tp.near_margin && sa < tp.overlap_limit &&
                        sb < tp.overlap_limit) {
                        a->link_weight *= 1.5f;
                        b->link_weight *= 1.5f;
                    }
                }
            }
        }
    }
    return 0;
}

uint32_t ls_weight_cell_fill(const LsParams* params, const LsBooking*, LsWork* table) {
    if (!params || !table || (table->node_count && !table->nodes)) return kLsMissing;
    // Turns the coverage setting into the smallest share at which a character counts as the item's
    // own: a cover_min of 300 asks for 700.
    const int32_t own_min = 1000 - params->area.cover_min;
    ForCands(table, true, [&](LsNodeWork*, LsCandidate* a) {
        if (!Alone(a) || !a->extract) return;
        int32_t rest = 0;
        ForCellChars(a->subcells[0]->doc_cell, [&](const DocBlock* block) {
            for (uint32_t k = 0; block->chars && k < block->char_count; ++k) {
                const DocChar* c = block->chars[k];
                // Characters whose right or bottom edge is 0 are left out and do not count as
                // rest.
                if (!c || !c->box.x2 || !c->box.y2) continue;
                uint16_t box[4];
                CharBox(c, box);
                int16_t share = 0;
                ls_box_overlap(box, a->extract->e_area, &share, nullptr);
                if (share < own_min) ++rest;
            }
        });
        // The limit itself still passes here, whereas ls_weight_shared_cell asks for a rest
        // strictly below it.
        if (rest <= params->limits.cell_rest_max) a->link_weight *= 5.0f;
    });
    return 0;
}

uint32_t ls_weight_page_position(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                                 LsWork* table) {
    if (!params || !table || (table->node_count && !table->nodes)) return kLsMissing;
    // Starts inverted so that the first character sets all four edges. If none qualifies it stays
    // inverted, no range in ls_weight_position can match, and each item with a position wish is
    // divided by the factor.
    uint16_t extent[4] = {0xFFFF, 0xFFFF, 0, 0};
    const float min_height = params->limits.min_height_ratio * static_cast<float>(stats ? stats->char_height : 0);
    for (uint32_t i = 0; doc && doc->chars && i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || !c->box.x2 || !c->box.y2) continue;
        // Leaves low marks out of the extent. Without stats the limit is 0 and any character with
        // a positive height counts.
        if (!(static_cast<float>(static_cast<int32_t>(c->box.y2) - c->box.y1) > min_height)) continue;
        extent[0] = std::min(extent[0], c->box.x1);
        extent[1] = std::min(extent[1], c->box.y1);
        extent[2] = std::max(extent[2], c->box.x2);
        extent[3] = std::max(extent[3], c->box.y2);
    }
    for (uint16_t s = 0; s < table->node_count; ++s) {
        const LsNodeWork* set = table->nodes[s];
        if (!set || !set->info || !set->info->position_flag) continue;
        for (uint16_t i = 0; i < set->item_cand_count; ++i)
            ls_weight_position(extent, set->info, set->item_cands[i], set->info->position_flag, 20.0f);
    }
    return 0;
}

// The flags hold four bits for each third of the page height: bit 4 * row stands for the whole
// row, the next three for its left, centre and right third. Bit 6, for example, is row 1, column
// 2, the middle of the page. Only the item's top left corner is tested.
uint32_t ls_weight_position(const uint16_t* extent, const LsNodeInfo*, LsCandidate* item, uint32_t flags,
                            float factor) {
    if (!extent || !item || !item->extract) return 0;
    const int32_t x0 = extent[0], y0 = extent[1], x1 = extent[2], y1 = extent[3];
    const int32_t w = x1 - x0, h = y1 - y0;
    const int32_t px = item->extract->area[0], py = item->extract->area[1];
    const int32_t xt[4] = {x0, x0 + w / 3, x0 + (2 * w) / 3, x1};
    const int32_t yt[4] = {y0, y0 + h / 3, y0 + (2 * h) / 3, y1};
    const int32_t xh = x0 + w / 2, yh = y0 + h / 2;
    const int32_t xq1 = x0 + w / 4, xq3 = x0 + (3 * w) / 4, yq1 = y0 + h / 4, yq3 = y0 + (3 * h) / 4;
    // Half pages that overlap, for the upper, middle and lower row; they catch items that just
    // miss their third.
    const int32_t loose_y[3][2] = {{y0, yh}, {yq1, yq3}, {yh, y1}};
    bool counted = false;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            if (!(flags & (1u << (4 * row + col)))) continue;
            bool strict = InRange(py, yt[row], yt[row + 1]);
            if (col > 0) strict = strict && InRange(px, xt[col - 1], xt[col]);
            if (strict) {
                // Applied for each matching bit, so an item at the top left with bits 0 and 1 both
                // set is raised twice.
                item->link_weight *= factor;
                counted = true;
                continue;
            }
            // A wish for a whole row has no loose form: the item is in that third of the height or
            // it is not.
            if (col == 0) continue;
            int32_t lx0 = x0, lx1 = xh;                   // left
            if (col == 2) lx0 = xq1, lx1 = xq3;           // centre
            if (col == 3) lx0 = row == 0 ? x0 : xh, lx1 = x1;  // right; the top row takes the full width
            // A loose match leaves the weight as it is and only prevents the division below.
            if (InRange(py, loose_y[row][0], loose_y[row][1]) && InRange(px, lx0, lx1)) counted = true;
        }
    // With an extent of 0 to 900 both ways, bit 1 alone and a factor of 20, an item at 100, 100 is
    // multiplied by 20, one at 400, 400 keeps its weight, and one at 700, 700 is divided by 20.
    if (!counted && factor != 0.0f) item->link_weight /= factor;
    return 0;
}
