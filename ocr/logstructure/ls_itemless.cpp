// Tables without item cells: fields whose item label lies in no table (a
// value alone at a known place of the page, or an item alone with its value
// in a region beside it) are looked for over the whole page. A page table
// is built and scored like a table without sub-cells, one candidate per
// eligible node is chosen by its distance to the node's anchor on the
// page, and a chosen candidate may take over the regions around it.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <cmath>

namespace ls_itemless_detail {

bool BoxesOverlap(const uint16_t* a, const OcrBox& b) {
    const uint16_t bb[4] = {b.x1, b.y1, b.x2, b.y2};
    int16_t sa = 0, sb = 0;
    ls_box_overlap(a, bb, &sa, &sb);
    return sa > 0 || sb > 0;
}

uint32_t Prepare(const LsItemlessArgs& a, LsWork** out, bool items) {
    if (!a.doc || !a.params || !out || !a.infos || !a.outer) return kLsMissing;
    if (!*out) {
        *out = static_cast<LsWork*>(OCR_CALLOC(1, sizeof(LsWork)));
        if (!*out) return kLsNoMemory;
    }
    LsWork* t = *out;
    uint32_t r = ls_work_init(t);
    if (!r) r = ls_make_nodeinfo(a.params, a.stats, t, a.infos, a.node_count);
    if (r) return r;
    t->node_count = a.node_count;
    t->string_total = a.string_total;
    t->extra_count = static_cast<uint16_t>(a.extra_count);
    r = ls_make_extra_sets(a.defs, a.params, a.stats, t, a.sets);
    if (!r && items)
        r = ls_make_item_set(a.doc, a.params, a.stats, t, a.sets, a.string_infos, a.node_list, a.node_count,
                             a.node_strings);
    if (!r)
        r = ls_make_data_set(a.params, a.stats, t, a.sets, a.string_infos, a.node_list, a.node_count, a.node_strings);
    if (!r) r = ls_mark_tree_overlaps(t, a.tree);
    if (!r) r = ls_nodeinfo_link(a.params, a.stats, t, a.node_count, a.link_count, a.parent_index, a.child_index);
    if (!r) r = ls_booking_lists(t);
    if (!r) r = ls_check_keywords(a.doc, a.params, a.stats, t);
    if (r) return r;
    // The outcome of the outer table carries over.
    for (uint16_t i = 0; i < t->node_count && i < a.outer->node_count; ++i) {
        const LsNodeWork* o = a.outer->nodes ? a.outer->nodes[i] : nullptr;
        LsNodeWork* n = t->nodes[i];
        if (!o || !n) continue;
        switch (o->state & 3) {
        case 0:
            n->state = 0;
            n->pick_belief = n->pick_down = 0.0f;
            break;
        case 1:
        case 2:
            n->state = 2;
            n->pick_belief = o->pick_belief;
            n->pick_down = o->pick_down;
            break;
        default:
            break;
        }
    }
    return 0;
}

// The anchor of a node on the page and its spreads.
struct Anchor {
    uint16_t x = 0, y = 0;
    float sx = 0.0f, sy = 0.0f;
};

uint32_t AnchorOf(const LsItemlessArgs& a, const LsNodeWork* n, Anchor* out) {
    const uint16_t* p = a.page ? a.page->page : nullptr;
    const uint32_t c1 = p ? ls_pack(p[0], p[1]) : 0, c2 = p ? ls_pack(p[2], p[3]) : 0;
    return ls_anchor_point(c1, c2, &out->x, &out->y, &out->sx, &out->sy, n->info ? n->info->position_flag : 0);
}

// The position score of a candidate: its squared distance to the anchor
// over the spreads, weighed by its character size, the picks it overlaps
// and its recognition; below pick_max it may be picked.
uint32_t Score(const LsItemlessArgs& a, const LsWork* page, const LsCandidate* x, const Anchor& an, float scale,
               bool items, float* score) {
    *score = 100.0f;
    const LsExtract* e = x->extract;
    if (!e) return 0;
    const float sx = an.sx * scale, sy = an.sy * scale;
    if (!(sx > 0.0f) || !(sy > 0.0f)) return 0;
    const int32_t cx = e->area[0] + (e->area[2] - e->area[0]) / 2, cy = e->area[1] + (e->area[3] - e->area[1]) / 2;
    const float dy = static_cast<float>(an.y) - static_cast<float>(cy), dx = static_cast<float>(an.x) - static_cast<float>(cx);
    float d = dy * dy / sy + dx * dx / sx;
    int32_t w = 0, hh = 0, area = 0;
    if (const uint32_t r = ls_mean_char_size(e, &w, &hh, &area)) return r;
    const float h = static_cast<float>(a.stats ? a.stats->char_height : 0u), fw = static_cast<float>(w);
    if (w >= 1) {
        if (fw > 2.0f * h) {
            if (!items) {
                if (fw <= a.params->limits.wide_char_ratio * h) d *= 0.9f;
            } else {
                d *= 0.01f;
            }
        } else {
            const float q = (2.0f * h - fw) * (2.0f * h - fw) / (2.0f * h * h);
            d *= items ? q + 0.01f : (q + 0.01f) / 100000.0f + 0.9f;
        }
    }
    float p = 1.0f;
    if (const uint32_t r = ls_position_penalty(ls_pack(e->area[0], e->area[1]), ls_pack(e->area[2], e->area[3]),
                                               a.outer, a.inner, a.inner_count, page, &p))
        return r;
    if (x->weight > 0.01 && e->rate > 0.01) {
        const float pd = p * d;
        *score = (1.0f / e->rate / x->weight) * pd;
    }
    return 0;
}

// Widens the picked candidate's area over the regions it lies in; with more
// than 850 per mille of it in regions, the node is settled with that area.
void GrowArea(const LsItemlessArgs& a, LsCandidate* x, LsNodeWork* n, bool items) {
    LsExtract* e = x->extract;
    // B grows as regions are taken over: each later region is measured
    // against B as it stands, so a region beside a taken one follows it.
    uint16_t b[4] = {e->area[0], e->area[1], e->area[2], e->area[3]};
    uint32_t s = 0;
    const DocStructure* doc = a.doc;
    for (uint32_t i = 1; doc->blocks && i < doc->block_count; ++i) {
        const DocRegion* r = doc->blocks[i];
        if (!r) continue;
        const uint16_t rb[4] = {r->box.x1, r->box.y1, r->box.x2, r->box.y2};
        int16_t in_r = 0, of_r = 0;
        ls_box_overlap(b, rb, &in_r, &of_r);
        s += static_cast<uint32_t>(in_r > 0 ? in_r : 0);
        if (of_r <= 0) continue;
        bool taken = false;
        for (int32_t k = 0; a.tree && a.tree->strings && k < a.tree->string_count && !taken; ++k) {
            const LogicalString* c = a.tree->strings[k];
            if (!c) continue;
            const uint16_t cb[4] = {static_cast<uint16_t>(c->box.x1), static_cast<uint16_t>(c->box.y1),
                                    static_cast<uint16_t>(c->box.x2), static_cast<uint16_t>(c->box.y2)};
            int16_t p = 0, q = 0;
            ls_box_overlap(cb, rb, &p, &q);
            taken = p > 0 || q > 0;
        }
        if (taken) continue;
        if (!items) {
            int32_t foreign = 0;
            for (uint32_t k = 0; doc->chars && k < doc->char_count; ++k) {
                const DocChar* c = doc->chars[k];
                if (!c || !c->block) continue;
                const uint16_t ch[4] = {c->box.x1, c->box.y1, c->box.x2, c->box.y2};
                int16_t in = 0, unused = 0;
                ls_box_overlap(ch, rb, &in, &unused);
                if (in > 500 && !BoxesOverlap(b, c->box)) ++foreign;
            }
            if (foreign > a.params->score.region_char_max) continue;
        }
        if (rb[0] < b[0]) b[0] = rb[0];
        if (rb[1] < b[1]) b[1] = rb[1];
        if (rb[2] > b[2]) b[2] = rb[2];
        if (rb[3] > b[3]) b[3] = rb[3];
        x->region_grown = 1;
    }
    if (static_cast<uint16_t>(s) > 850) {
        for (int k = 0; k < 4; ++k) e->area[k] = b[k];
        n->state = 1;
        n->mode = 8;
    }
}

}  // namespace ls_itemless_detail


uint32_t ls_itemless(const LsItemlessArgs& a, LsWork** page) {
    using namespace ls_itemless_detail;
    uint32_t r = Prepare(a, page, false);
    if (r) return r;
    LsWork* t = *page;
    auto* done = static_cast<uint8_t*>(OCR_CALLOC(t->node_count ? t->node_count : 1, 1));
    if (!done) return kLsNoMemory;
    for (int32_t g = 1; g <= 19 && !r; g += 2)
        for (uint16_t i = 0; i < t->node_count && !r; ++i) {
            LsNodeWork* n = t->nodes[i];
            if (!n || !n->info || !n->info->def || n->info->def->kind != 1 || n->info->independent_flag != 1) continue;
            if (n->state != 0 || (n->parent && n->parent->state != 0)) continue;
            Anchor an;
            if ((r = AnchorOf(a, n, &an))) break;
            int32_t best = -1;
            float best_score = 100.0f;
            for (uint16_t k = 0; k < n->data_cand_count; ++k) {
                const LsCandidate* x = n->data_cands[k];
                if (!x || x->flags != 0) continue;
                float s = 100.0f;
                if ((r = Score(a, t, x, an, static_cast<float>(g), false, &s))) break;
                if (s < best_score) {
                    best_score = s;
                    best = k;
                }
            }
            if (r || best < 0 || !(best_score < a.params->score.pick_max) || done[i]) continue;
            if ((r = ls_nodeinfo_add_item(n, best))) break;
            done[i] = 1;
            GrowArea(a, n->data_cands[best], n, false);
        }
    OCR_FREE(done);
    return r;
}

uint32_t ls_itemless_alt(const LsItemlessArgs& a, LsWork** page) {
    using namespace ls_itemless_detail;
    uint32_t r = Prepare(a, page, true);
    if (r) return r;
    LsWork* t = *page;
    for (uint16_t i = 0; i < t->node_count; ++i) {
        LsNodeWork* n = t->nodes[i];
        if (!n || !n->info || !n->info->def || n->info->def->kind != 0 || n->child_count != 0 || n->state != 0)
            continue;
        Anchor an;
        if ((r = AnchorOf(a, n, &an))) return r;
        int32_t best = -1;
        float best_score = 100.0f;
        for (uint16_t k = 0; k < n->item_cand_count; ++k) {
            const LsCandidate* x = n->item_cands[k];
            if (!x || x->flags != 0) continue;
            float s = 100.0f;
            if ((r = Score(a, t, x, an, 1.0f, true, &s))) return r;
            if (s < best_score) {
                best_score = s;
                best = k;
            }
        }
        if (best < 0 || !(best_score < a.params->score.pick_max)) continue;
        if ((r = ls_nodeinfo_add_cell(n, best))) return r;
        GrowArea(a, n->item_cands[best], n, true);
    }
    return 0;
}
