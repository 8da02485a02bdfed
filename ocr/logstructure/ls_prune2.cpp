// Pair pruning of the second generation: values split over neighbouring
// cells of a row become one object, and pairs whose joint box crosses into
// another region, jumps over a nearer candidate or runs over the chosen
// object of an unrelated decided node die.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSelect2.h"
#include "ocr/logstructure/LsServices.h"

#include <algorithm>
#include <cstring>

namespace {

// Wraps the array so that a box (left, top, right, bottom) can be returned by value.
struct PrJoint {
    uint16_t b[4];
};
PrJoint PrJointBox(const LsObject* a, const LsObject* c) {
    return {{std::min(a->area[0], c->area[0]), std::min(a->area[1], c->area[1]), std::max(a->area[2], c->area[2]),
             std::max(a->area[3], c->area[3])}};
}
// One non-zero share is enough. A small object inside a large joint box may come out as 0 on the
// side of the large box and must still count as met.
bool PrMeets(const uint16_t* a, const uint16_t* b) {
    int16_t sa = 0, sb = 0;
    ls_box_overlap(a, b, &sa, &sb);
    return sa != 0 || sb != 0;
}
bool PrAlive(const LsPair* p) { return p && p->alive == 1; }
// Looks at the first cell alone, so that callers may read cell_extra[0]; later entries can still
// be null.
bool PrHasCells(const LsObject* o) { return o->cell_count > 0 && o->cell_extra && o->cell_extra[0]; }
const LsWork* PrFirstTable(const LsObject* o) {
    return o->cell_tables && o->cell_count > 0 ? static_cast<const LsWork*>(o->cell_tables[0]) : nullptr;
}
// Negative positions yield null, but the upper limits are left to the caller.
const LsCell* PrAt(const LsWork* t, int32_t r, int32_t c) {
    if (!t->grid || r < 0 || c < 0 || !t->grid[r]) return nullptr;
    const LsSubCell* s = t->grid[r][c];
    return s ? s->owner : nullptr;
}

// Does c2 end at a column where some cell of c1 starts?
bool PrDirectlyLeft(const LsObject* c1, const LsObject* c2) {
    // With c2 on columns 1 to 3 (end exclusive) and c1 starting at column 3 the answer is yes; one
    // column in between makes it no.
    for (int32_t i = 0; i < c2->cell_count; ++i)
        for (int32_t k = 0; i < c2->cell_count && k < c1->cell_count; ++k)
            if (c2->cell_extra[i] && c1->cell_extra[k] && c2->cell_extra[i]->col_end == c1->cell_extra[k]->col_first)
                return true;
    return false;
}

bool PrHolds(const LsObject* o, const DocBlock* region) {
    bool linked = false;
    for (int32_t i = 0; o->chars && i < o->num; ++i) {
        if (!o->chars[i] || !o->chars[i]->block) continue;
        linked = true;
        if (o->chars[i]->block == region) return true;
    }
    // The box test below is meant for values whose characters name no region at all. One character
    // linked to some other region is enough to answer no here.
    if (linked || !o->chars || o->num <= 0) return false;
    // A value read again by the data-word search holds private copies of its
    // characters, which name no region; the region whose box holds the
    // value's box (more than 850 per mille of it) is then taken as its own.
    // Counted as crossed, the value's own text block parted it from its label
    // whenever the layout put the values of a column in a block of their own
    // (an order number and a date lost beside their found labels).
    const uint16_t rb[4] = {region->box.x1, region->box.y1, region->box.x2, region->box.y2};
    int16_t of_object = 0, of_region = 0;
    ls_box_overlap(o->area, rb, &of_object, &of_region);
    return of_object > 850;
}

// The callback has no way to stop the walk, so a caller that can fail has to keep its error in a
// captured variable and return early from the remaining calls.
template <class Fn>
void PrForGroups(LsConvert* conv, Fn fn) {
    for (int32_t n = 0; n < conv->node_count; ++n) {
        LsConvertNode* node = conv->nodes[n];
        for (int32_t l = 0; node && l < node->level_count; ++l) {
            LsLevel* level = node->levels[l];
            for (int32_t g = 0; level && g < level->group_count; ++g)
                if (level->groups[g]) fn(node, level, level->groups[g]);
        }
    }
}

}  // namespace

// Builds the smallest grid rectangle around the cells of both objects and lists its distinct
// owners. A count of 0 with return value 0 means that they cannot be joined. The caller must free
// *cells.
uint32_t ls_row_join_cells(const LsObject* a, const LsObject* w, LsCell*** cells, int32_t* count) {
    *cells = nullptr;
    *count = 0;
    if (w->origin != 1 || !PrHasCells(w) || !PrHasCells(a)) return 0;
    const LsWork* t = PrFirstTable(w);
    if (!t || !t->grid) return 0;
    int32_t c0 = 65535, r0 = 65535, c1 = 0, r1 = 0;
    for (const LsObject* o : {w, a})
        for (int32_t i = 0; i < o->cell_count; ++i)
            if (const LsCell* s = o->cell_extra[i]) {
                c0 = std::min<int32_t>(c0, s->col_first);
                r0 = std::min<int32_t>(r0, s->row_first);
                c1 = std::max<int32_t>(c1, s->col_end);
                r1 = std::max<int32_t>(r1, s->row_end);
            }
    // Rejects an empty span and one beyond the table's end. The border tests and the listing below
    // depend on this, as PrAt does not check upper limits.
    if (c0 >= c1 || r0 >= r1 || r1 > t->row_end || c1 > t->col_end) return 0;
    // Closed: no cell crosses the border of the span.
    for (int32_t c = c0; c < c1; ++c) {
        // The same owner on both sides of the border means that a merged cell sticks out of the
        // span. The test for a non-null owner comes first because two empty positions would also
        // compare equal.
        if (r0 > 0 && PrAt(t, r0 - 1, c) && PrAt(t, r0 - 1, c) == PrAt(t, r0, c)) return 0;
        if (r1 < t->row_end && PrAt(t, r1, c) && PrAt(t, r1, c) == PrAt(t, r1 - 1, c)) return 0;
    }
    for (int32_t r = r0; r < r1; ++r) {
        if (c0 > 0 && PrAt(t, r, c0 - 1) && PrAt(t, r, c0 - 1) == PrAt(t, r, c0)) return 0;
        if (c1 < t->col_end && PrAt(t, r, c1) && PrAt(t, r, c1) == PrAt(t, r, c1 - 1)) return 0;
    }
    // One slot per grid position is the upper bound; merged cells are entered once and leave slots
    // unused.
    auto* list = static_cast<LsCell**>(OCR_MALLOC(sizeof(LsCell*) * static_cast<size_t>((r1 - r0) * (c1 - c0))));
    if (!list) return kLsNoMemory;
    int32_t n = 0;
    for (int32_t r = r0; r < r1; ++r)
        for (int32_t c = c0; c < c1; ++c) {
            auto* s = const_cast<LsCell*>(PrAt(t, r, c));
            if (s && std::find(list, list + n, s) == list + n) list[n++] = s;
        }
    if (n == 0) {
        OCR_FREE(list);
        return 0;
    }
    *cells = list;
    *count = n;
    return 0;
}

// Replaces the object's cells with the given list instead of appending to it, so the list must
// already contain the old ones. The four arrays run in parallel and must keep the same length.
uint32_t ls_eliminate_extend(LsObject* o, LsCell* const* cells, int32_t n) {
    if (!o || n <= 0 || !cells) return 0;
    // Read before the arrays are resized and overwritten, because the table and group of the first
    // old cell are given to all new entries.
    void* table = o->cell_tables && o->cell_count > 0 ? o->cell_tables[0] : nullptr;
    const int32_t group = o->cell_groups && o->cell_count > 0 ? o->cell_groups[0] : 0;
    const auto sz = static_cast<size_t>(n);
    auto* extra = static_cast<LsCell**>(OCR_REALLOC(o->cell_extra, sizeof(LsCell*) * sz));
    if (!extra) return kLsNoMemory;
    // Each new pointer is stored at once: realloc may have moved the block, and a failure further
    // down must not leave the object with a stale one.
    o->cell_extra = extra;
    auto* docs = static_cast<DocNode**>(OCR_REALLOC(o->cells, sizeof(DocNode*) * sz));
    if (!docs) return kLsNoMemory;
    o->cells = docs;
    auto* tables = static_cast<void**>(OCR_REALLOC(o->cell_tables, sizeof(void*) * sz));
    if (!tables) return kLsNoMemory;
    o->cell_tables = tables;
    auto* groups = static_cast<int32_t*>(OCR_REALLOC(o->cell_groups, sizeof(int32_t) * sz));
    if (!groups) return kLsNoMemory;
    o->cell_groups = groups;
    uint16_t box[4] = {65535, 65535, 0, 0};
    for (int32_t i = 0; i < n; ++i) {
        extra[i] = cells[i];
        docs[i] = cells[i] ? cells[i]->doc_cell : nullptr;
        tables[i] = table;
        groups[i] = group;
        // A cell without a document cell keeps its slot in the arrays but adds nothing to the box.
        if (const DocNode* d = docs[i]) {
            box[0] = std::min(box[0], d->box.x1);
            box[1] = std::min(box[1], d->box.y1);
            box[2] = std::max(box[2], d->box.x2);
            box[3] = std::max(box[3], d->box.y2);
        }
    }
    o->cell_count = n;
    std::memcpy(o->area, box, sizeof box);
    // For origin 2 the e_area is kept as it was; for other origins both areas become the joint box
    // of the cells.
    if (o->origin != 2) std::memcpy(o->e_area, box, sizeof box);
    return 0;
}

// Joins values standing as label, c2, c1 in one row: c1 takes over the cells of c2 and the pair of
// c2 dies. The object of c1 is changed in place, so other pairs sharing it see the wider area too.
uint32_t ls_join_row_data2(LsConvert* conv) {
    uint32_t err = 0;
    PrForGroups(conv, [&](LsConvertNode*, LsLevel*, LsPairGroup* g) {
        if (err || !ls_candidate_usable(g->ancestor)) return;
        const LsObject* G = g->ancestor->object;
        for (int32_t i = 0; !err && i < g->pair_count; ++i) {
            LsPair* p1 = g->pairs[i];
            if (!PrAlive(p1) || !ls_candidate_usable(p1->own)) continue;
            LsObject* c1 = p1->own->object;
            for (int32_t k = 0; !err && k < g->pair_count; ++k) {
                LsPair* p2 = g->pairs[k];
                if (k == i || !PrAlive(p2) || !ls_candidate_usable(p2->own)) continue;
                const LsObject* c2 = p2->own->object;
                if (c2->origin != 1 || !PrHasCells(c1) || !PrHasCells(c2)) continue;
                const LsCell* f1 = c1->cell_extra[0];
                const LsCell* f2 = c2->cell_extra[0];
                if (f1->row_first != f2->row_first || f1->row_end != f2->row_end) continue;
                // The label must end left of c2's first cell, so a value is not extended across
                // its own label.
                if (!f2->doc_cell || G->area[2] >= f2->doc_cell->box.x1 || !PrDirectlyLeft(c1, c2)) continue;
                LsCell** block = nullptr;
                int32_t n = 0;
                // On an error the loop conditions end both scans; a count of 0 just moves on to
                // the next pair.
                if ((err = ls_row_join_cells(c1, c2, &block, &n)) != 0 || n == 0) continue;
                p2->alive = 0;
                // Sorted by first column so that cell_extra[0] becomes the leftmost cell, which
                // the next round compares by row.
                for (int32_t a = 0; a < n; ++a) {
                    int32_t m = a;
                    for (int32_t b = a + 1; b < n; ++b)
                        if (block[b]->col_first < block[m]->col_first) m = b;
                    std::swap(block[a], block[m]);
                }
                err = ls_eliminate_extend(c1, block, n);
                OCR_FREE(block);
                // After a join c1 starts further left, and a pair passed over before may now touch
                // it. With c1 in column 5 and others in 3 and 4, the one in 3 fails first, 4 is
                // joined, and the new scan then takes 3. Each restart has killed a pair, so this
                // ends.
                k = -1;  // restart the scan of the other pairs
            }
        }
    });
    return err;
}

// Kills a pair when its joint box covers part of a region that belongs to neither side. Only pairs
// with origin 0 and no_cell 1 on both sides are tested, and block 0 is left out of the comparison.
uint32_t ls_kill_region_crossing2(const DocStructure* doc, LsConvert* conv) {
    if (!doc || doc->block_count <= 1 || !doc->blocks) return 0;
    PrForGroups(conv, [&](LsConvertNode*, LsLevel*, LsPairGroup* g) {
        if (!g->ancestor || !g->ancestor->object) return;
        const LsObject* A = g->ancestor->object;
        for (int32_t i = 0; i < g->pair_count; ++i) {
            LsPair* p = g->pairs[i];
            if (!PrAlive(p) || !p->own || !p->own->object) continue;
            const LsObject* C = p->own->object;
            if (A->origin != 0 || C->origin != 0 || A->no_cell != 1 || C->no_cell != 1) continue;
            const PrJoint J = PrJointBox(A, C);
            int32_t sum = 0;
            for (uint32_t r = 1; r < doc->block_count; ++r) {
                const DocBlock* region = doc->blocks[r];
                // The regions that hold the pair's own characters are not
                // crossed: the layout gives a label and its value on one line
                // text blocks of their own, and counting those would part
                // every such pair.
                if (!region || PrHolds(A, region) || PrHolds(C, region)) continue;
                const uint16_t rb[4] = {region->box.x1, region->box.y1, region->box.x2, region->box.y2};
                int16_t v = 0, other = 0;
                ls_box_overlap(J.b, rb, &v, &other);
                for (uint32_t s = 0; region->cells && s < region->cell_count; ++s) {
                    if (!region->cells[s]) continue;
                    const OcrBox& sb = region->cells[s]->box;
                    const uint16_t b[4] = {sb.x1, sb.y1, sb.x2, sb.y2};
                    int16_t w = 0;
                    ls_box_overlap(J.b, b, &w, &other);
                    // Takes the region's cells out of its share, so that what counts is the region
                    // outside its cells. A share of 120 with cells of 50 and 70 leaves 0, and the
                    // pair survives. The comparison keeps the rest from going negative.
                    if (v >= w) v = static_cast<int16_t>(v - w);
                }
                sum += v;
            }
            if (sum > 0) p->alive = 0;
        }
    });
    return 0;
}

// Within one group a value dies if the way from the label to it runs over another living value,
// but not the other way round. With the label at 0 to 50, q at 60 to 90 and p at 100 to 130 in one
// row, p dies. If each lies in the other's joint box, both stay.
uint32_t ls_kill_covered_pairs2(LsConvert* conv) {
    PrForGroups(conv, [&](LsConvertNode*, LsLevel*, LsPairGroup* g) {
        if (!ls_candidate_usable(g->ancestor)) return;
        const LsObject* G = g->ancestor->object;
        for (int32_t i = 0; i < g->pair_count; ++i) {
            LsPair* p = g->pairs[i];
            if (!PrAlive(p) || !ls_candidate_usable(p->own)) continue;
            const PrJoint J = PrJointBox(G, p->own->object);
            for (int32_t k = 0; k < g->pair_count && PrAlive(p); ++k) {
                const LsPair* q = g->pairs[k];
                if (k == i || !PrAlive(q) || !ls_candidate_usable(q->own)) continue;
                if (PrMeets(J.b, q->own->object->area) && !PrMeets(PrJointBox(G, q->own->object).b, p->own->object->area))
                    p->alive = 0;
            }
        }
    });
    return 0;
}

// Mirror case of the pair test: one value is claimed by two labels of the same level. With labels
// at 0 to 40 and 50 to 90 and the value at 100 to 140, the pair of the first label dies, as its
// box runs over the second.
uint32_t ls_kill_covered_groups2(LsConvert* conv) {
    for (int32_t n = 0; n < conv->node_count; ++n) {
        LsConvertNode* node = conv->nodes[n];
        for (int32_t l = 0; node && l < node->level_count; ++l) {
            LsLevel* level = node->levels[l];
            for (int32_t i = 0; level && i < level->group_count; ++i) {
                LsPairGroup* gi = level->groups[i];
                if (!gi || !ls_candidate_usable(gi->ancestor)) continue;
                for (int32_t x = 0; x < gi->pair_count; ++x) {
                    LsPair* p = gi->pairs[x];
                    if (!PrAlive(p) || !ls_candidate_usable(p->own)) continue;
                    const PrJoint J = PrJointBox(gi->ancestor->object, p->own->object);
                    for (int32_t m = 0; m < level->group_count && PrAlive(p); ++m) {
                        const LsPairGroup* gm = level->groups[m];
                        if (m == i || !gm || !ls_candidate_usable(gm->ancestor)) continue;
                        bool same = false;
                        for (int32_t y = 0; y < gm->pair_count && !same; ++y)
                            same = gm->pairs[y] && gm->pairs[y]->own == p->own && PrAlive(gm->pairs[y]);
                        if (!same) continue;
                        if (PrMeets(J.b, gm->ancestor->object->area) &&
                            !PrMeets(PrJointBox(gm->ancestor->object, p->own->object).b, gi->ancestor->object->area))
                            p->alive = 0;
                    }
                }
            }
        }
    }
    return 0;
}

uint32_t ls_prune_pairs2(const DocStructure* doc, LsConvert* conv) {
    if (!conv) return kLsMissing;
    // Joining has to come first. A value part lying between the label and c1 would otherwise pass
    // for a nearer candidate, and ls_kill_covered_pairs2 would kill c1's pair instead of merging
    // the two. An error skips the later steps.
    uint32_t r = ls_join_row_data2(conv);
    if (!r) r = ls_kill_region_crossing2(doc, conv);
    if (!r) r = ls_kill_covered_pairs2(conv);
    if (!r) r = ls_kill_covered_groups2(conv);
    return r;
}

// Works on undecided nodes, and there on groups whose ancestor is the chosen candidate of a
// decided node. A pair dies if its joint box meets the chosen object of another decided node that
// is not a descendant of the ancestor's node.
uint32_t ls_kill_crossing_decided2(LsConvert* conv) {
    if (!conv) return 0;
    for (int32_t n = 0; n < conv->node_count; ++n) {
        LsConvertNode* node = conv->nodes[n];
        if (!node || node->state.state != 0) continue;
        for (int32_t l = 0; l < node->level_count; ++l) {
            LsLevel* level = node->levels[l];
            for (int32_t g = 0; level && g < level->group_count; ++g) {
                LsPairGroup* group = level->groups[g];
                if (!group || !group->ancestor) continue;
                const LsConvertNode* gn = ls_candidate_node(group->ancestor);
                if (!gn || gn->state.state == 0 || gn->state.chosen != group->ancestor) continue;
                for (int32_t x = 0; x < group->pair_count; ++x) {
                    LsPair* p = group->pairs[x];
                    if (!PrAlive(p) || !ls_candidate_usable(p->own) || !group->ancestor->object) continue;
                    const PrJoint J = PrJointBox(group->ancestor->object, p->own->object);
                    for (int32_t m = 0; m < conv->node_count && PrAlive(p); ++m) {
                        const LsConvertNode* other = conv->nodes[m];
                        // The ancestor's own node is left out, since its chosen object is part of
                        // the joint box and would always be met.
                        if (!other || other == gn || other->state.state == 0 || !other->state.chosen ||
                            !other->state.chosen->object)
                            continue;
                        if (!PrMeets(J.b, other->state.chosen->object->area)) continue;
                        bool ancestor = false;
                        const LsConvertNode* up = other->parent;
                        // Climbs from the other node towards the root. Reaching gn means that the
                        // object belongs below the same label and may lie in the box. The limit of
                        // 100 steps ends the climb even if the parent links form a ring.
                        for (int32_t s = 0; up && s < 100 && !ancestor; ++s, up = up->parent) ancestor = up == gn;
                        if (!ancestor) p->alive = 0;
                    }
                }
            }
        }
    }
    return 0;
}
