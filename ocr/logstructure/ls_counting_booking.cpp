// Booking counts: the candidates of a table that claim the same characters
// are listed against each other, candidates largely covered by a competitor
// lose weight or are flagged, and candidates standing beside or over those
// of their named neighbour nodes gain weight.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>

namespace {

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

uint32_t Link(LsCandidate* r, LsCandidate* p, bool r_item, bool p_item) {
    uint32_t e = p_item ? AddBooking(&r->item_bookings, &r->item_booking_count, p)
                        : AddBooking(&r->data_bookings, &r->data_booking_count, p);
    if (!e)
        e = r_item ? AddBooking(&p->item_bookings, &p->item_booking_count, r)
                   : AddBooking(&p->data_bookings, &p->data_booking_count, r);
    return e;
}

uint32_t Lists(LsTable* table, bool outside) {
    if (!table || (table->node_count && !table->nodes)) return kLsMissing;
    const uint16_t n = table->node_count;
    for (uint16_t a = 0; a < n; ++a) {
        const LsNodeWork* A = table->nodes[a];
        if (!A) continue;
        for (uint16_t b = static_cast<uint16_t>(a + 1); b < n; ++b) {
            const LsNodeWork* B = table->nodes[b];
            if (!B) continue;
            for (uint16_t i = 0; i < A->item_cand_count; ++i)
                for (uint16_t k = 0; k < B->item_cand_count; ++k) {
                    LsCandidate* r = A->item_cands[i];
                    LsCandidate* p = B->item_cands[k];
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

void Lose(LsCandidate* c) {
    c->flags = static_cast<int16_t>(c->flags | kLsCandLost);
    c->link_weight = 0.0f;
}

void Cap(LsCandidate* c, float v) { c->link_weight = std::min(c->link_weight, v); }

// The item rule against every unflagged booked item.
void ItemRule(LsCandidate* c) {
    for (uint16_t k = 0; k < c->item_booking_count; ++k) {
        const LsCandidate* b = c->item_bookings[k];
        if (b->flags || !c->extract || !b->extract) continue;
        int16_t o1 = 0, o2 = 0;
        Shares(c->extract->area, b->extract->area, &o1, &o2);
        if (o1 <= 850 || o2 == 850) Cap(c, static_cast<float>(o2) / 1000.0f);
        else if (o2 < 850) Lose(c);
        else if (c->extract->rate < b->extract->rate) Lose(c);
    }
}

struct Collect {
    DocChar* list[kLsCollectMax];
    uint16_t bits[kLsCollectMax];
    int32_t count;
};

// A data candidate that is only a separator behind its item.
uint32_t SeparatorTest(const DocStructure* doc, const LsParams* params, const LsPageStats* stats,
                       const LsCandidate* c, LsCandidate* d, Collect& s) {
    ls_collect_area_cells(doc, params, stats, c, d, s.list, s.bits, &s.count);
    if (s.count > kLsCollectMax) return kLsOverLimit;
    if (s.count == 0) return 0;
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
    if (k - m < 2 && ls_char_is_separator(params, stats, s.list[k])) d->flags = static_cast<int16_t>(d->flags | kLsCandCovered);
    return 0;
}

template <class Fn>
void ForCands(LsTable* table, bool items, Fn fn) {
    for (uint16_t a = 0; a < table->node_count; ++a) {
        LsNodeWork* w = table->nodes[a];
        if (!w) continue;
        LsCandidate** list = items ? w->item_cands : w->data_cands;
        const uint16_t count = items ? w->item_cand_count : w->data_cand_count;
        for (uint16_t i = 0; i < count; ++i)
            if (list[i]) fn(w, list[i]);
    }
}

uint32_t DataRuleA(const DocStructure* doc, const LsParams* params, const LsPageStats* stats, LsCandidate* d,
                   Collect& s) {
    for (uint16_t k = 0; k < d->item_booking_count; ++k) {
        const LsCandidate* c = d->item_bookings[k];
        if (c->flags || !c->extract || !d->extract) continue;
        int16_t o1 = 0, o2 = 0;
        Shares(d->extract->area, c->extract->area, &o1, &o2);
        if (o1 > 850) d->flags = static_cast<int16_t>(d->flags | kLsCandCovered);
        if (o1 && o2)
            if (const uint32_t r = SeparatorTest(doc, params, stats, c, d, s)) return r;
    }
    return 0;
}

uint32_t DataRuleB(const DocStructure* doc, const LsParams* params, const LsPageStats* stats, LsCandidate* d,
                   Collect& s) {
    for (uint16_t k = 0; k < d->item_booking_count; ++k) {
        const LsCandidate* c = d->item_bookings[k];
        if (c->flags || !c->extract || !d->extract) continue;
        const LsExtract* ce = c->extract;
        const LsExtract* de = d->extract;
        int16_t o1 = 0, o2 = 0;
        Shares(de->area, ce->e_area, &o1, &o2);
        if (o1 > 850 && o2 < 850) d->flags = static_cast<int16_t>(d->flags | kLsCandLost);
        const bool own = d->node && c->node && c->node == d->node->parent;
        if (own) {
            Cap(d, 1.0f - static_cast<float>(o1) / 1000.0f);
            if (o1 > params->tree.own_cover_limit && o2 > 850) {
                d->flags = static_cast<int16_t>(d->flags | kLsCandLost);
            } else if (ce->area[2] == ce->e_area[2] && ce->marks && ce->mark_count > 0 &&
                       ce->marks[ce->mark_count - 1] == 0) {
                // The item's text runs on over the data.
                ls_collect_area_cells(doc, params, stats, c, d, s.list, s.bits, &s.count);
                if (s.count > kLsCollectMax) return kLsOverLimit;
                for (int32_t i = 1; i < s.count; ++i)
                    if ((s.bits[i - 1] & 1) && !(s.bits[i] & 1) && s.list[i]->box.x2 >= de->area[2])
                        d->flags = static_cast<int16_t>(d->flags | kLsCandLost);
            }
        } else {
            int32_t connected = 0;
            for (int32_t i = 0; de->char_kinds && i < de->char_kind_count; ++i)
                if (de->char_kinds[i] == 1) ++connected;
            if (connected == de->num || o1 <= 850 || o2 <= 850) {
                Cap(d, static_cast<float>(o2) / 1000.0f);
            } else {
                Cap(d, 0.000001f);
                d->flags = static_cast<int16_t>(d->flags | kLsCandLost);
            }
        }
        if (o1 && o2)
            if (const uint32_t r = SeparatorTest(doc, params, stats, c, d, s)) return r;
    }
    return 0;
}

int32_t SetOf(const LsTable* table, const LsNodeInfo* info) {
    for (uint16_t j = 0; j < table->node_count; ++j)
        if (table->nodes[j] && table->nodes[j]->info == info) return j;
    return -1;
}

const uint16_t* Box(const LsCandidate* c) { return c->extract ? c->extract->area : nullptr; }

// p stands beside r: right of it (right) or left of it.
bool Beside(const LsParams* params, const uint16_t* p, const uint16_t* r, bool right) {
    if (!p || !r) return false;
    if (!(p[1] < r[3] && r[1] < p[3])) return false;
    if (right ? !(p[0] > r[2]) : !(r[0] > p[2])) return false;
    const int32_t span = right ? p[2] - r[0] : r[2] - p[0];
    return span < params->tree.adjacency_limit;
}

void Raise(LsCandidate* c, bool item) { c->link_weight *= item ? 1.4f : 1.3f; }

// Raises pairs of two sets' candidates at most once each.
template <class Test>
uint32_t RaisePairs(LsNodeWork* a, LsNodeWork* b, Test test) {
    const bool items = a->item_cand_count > 0 && b->item_cand_count > 0;
    const bool data = !items && a->data_cand_count > 0 && b->data_cand_count > 0;
    if (!items && !data) return 0;
    LsCandidate** la = items ? a->item_cands : a->data_cands;
    LsCandidate** lb = items ? b->item_cands : b->data_cands;
    const uint16_t na = items ? a->item_cand_count : a->data_cand_count;
    const uint16_t nb = items ? b->item_cand_count : b->data_cand_count;
    auto* marks = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(na) + nb, 1));
    if (!marks) return kLsNoMemory;
    auto usable = [&](const LsCandidate* c) { return !c->flags && (items || c->item_booking_count == 0); };
    for (uint16_t i = 0; i < na; ++i) {
        if (!usable(la[i])) continue;
        for (uint16_t k = 0; k < nb; ++k) {
            if (!usable(lb[k]) || !test(la[i], lb[k])) continue;
            if (!marks[i]) Raise(la[i], items);
            if (!marks[na + k]) Raise(lb[k], items);
            marks[i] = marks[na + k] = 1;
        }
    }
    OCR_FREE(marks);
    return 0;
}

}  // namespace

uint32_t ls_booking_lists(LsTable* table) { return Lists(table, false); }

uint32_t ls_booking_lists_outside(LsTable* table) { return Lists(table, true); }

uint32_t ls_booking_overlap_outer(const DocStructure* doc, const LsParams* params, const LsPageStats* stats,
                                  LsTable* table) {
    if (!table || !params || (table->node_count && !table->nodes)) return kLsMissing;
    ForCands(table, true, [](LsNodeWork*, LsCandidate* c) { ItemRule(c); });
    Collect s;
    uint32_t r = 0;
    ForCands(table, false, [&](LsNodeWork*, LsCandidate* d) {
        if (!r) r = DataRuleA(doc, params, stats, d, s);
    });
    return r;
}

uint32_t ls_booking_overlap_inner(const DocStructure* doc, const LsParams* params, const LsPageStats* stats,
                                  LsTable* table) {
    if (!table || !params || (table->node_count && !table->nodes)) return kLsMissing;
    ForCands(table, true, [](LsNodeWork*, LsCandidate* c) {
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

uint32_t ls_booking_overlap_items(LsTable* table) {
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
            if (o1 > 850 && o2 < 850) {
                Lose(c);
            } else {
                const float q = static_cast<float>(o2) / 1000.0f;
                Cap(c, q * q);
            }
        }
    });
    return 0;
}

uint32_t ls_booking_neighbours(const LsParams* params, const LsPageStats*, LsTable* table) {
    if (!table || !params || (table->node_count && !table->nodes)) return kLsMissing;
    for (uint16_t i = 0; i < table->node_count; ++i) {
        LsNodeWork* a = table->nodes[i];
        if (!a || !a->info) continue;
        for (uint16_t k = 0; a->info->backs && k < a->info->back_count; ++k) {
            const int32_t j = SetOf(table, a->info->backs[k]);
            if (j < 0) return 0;
            const uint32_t r = RaisePairs(a, table->nodes[j], [&](const LsCandidate* p, const LsCandidate* q) {
                return Beside(params, Box(q), Box(p), true);
            });
            if (r) return r;
        }
    }
    return 0;
}

uint32_t ls_booking_neighbours_best(const LsParams* params, const LsPageStats*, LsTable* table, uint16_t* changed) {
    if (!table || !params || (table->node_count && !table->nodes)) return kLsMissing;
    for (uint16_t i = 0; i < table->node_count; ++i) {
        const LsNodeWork* a = table->nodes[i];
        if (!a || !a->info) continue;
        const LsCandidate* best = a->info->kind == 0 ? ls_best_item(a) : a->info->kind == 1 ? ls_best_data(a) : nullptr;
        for (int side = 0; side < 2; ++side) {
            const bool right = side == 0;
            const uint16_t count = right ? a->info->back_count : a->info->fore_count;
            LsNodeInfo* const* names = right ? a->info->backs : a->info->fores;
            for (uint16_t k = 0; names && k < count; ++k) {
                const int32_t j = SetOf(table, names[k]);
                if (j < 0) return 0;
                if (!best) continue;
                LsNodeWork* b = table->nodes[j];
                for (int items = 1; items >= 0; --items) {
                    LsCandidate** list = items ? b->item_cands : b->data_cands;
                    const uint16_t n = items ? b->item_cand_count : b->data_cand_count;
                    for (uint16_t c = 0; c < n; ++c)
                        if (list[c] && Beside(params, Box(list[c]), Box(best), right)) {
                            Raise(list[c], items != 0);
                            if (changed) *changed = 1;
                        }
                }
            }
        }
    }
    return 0;
}

uint32_t ls_booking_eliminations(LsTable* table) {
    if (!table || (table->node_count && !table->nodes)) return kLsMissing;
    for (uint16_t i = 0; i < table->node_count; ++i) {
        LsNodeWork* a = table->nodes[i];
        if (!a || !a->info) continue;
        for (uint16_t k = 0; a->info->elims && k < a->info->elim_count; ++k) {
            const int32_t j = SetOf(table, a->info->elims[k]);
            if (j < 0) return kLsMissing;
            const uint32_t r = RaisePairs(a, table->nodes[j], [](const LsCandidate* p, const LsCandidate* q) {
                if (!Box(p) || !Box(q)) return false;
                int16_t sq = 0;
                ls_box_overlap(Box(q), Box(p), &sq, nullptr);
                return sq > 850;
            });
            if (r) return r;
        }
    }
    return 0;
}

LsCandidate* ls_best_item(const LsNodeWork* set) {
    LsCandidate* best = nullptr;
    for (uint16_t i = 0; set && i < set->item_cand_count; ++i) {
        LsCandidate* c = set->item_cands[i];
        if (c && c->belief > set->none_belief && (!best || c->belief > best->belief)) best = c;
    }
    return best;
}

LsCandidate* ls_best_data(const LsNodeWork* set) {
    LsCandidate* best = nullptr;
    for (uint16_t i = 0; set && i < set->data_cand_count; ++i) {
        LsCandidate* c = set->data_cands[i];
        if (c && c->belief > set->none_belief && (!best || c->belief > best->belief)) best = c;
    }
    return best;
}
