// Forms without item words: an undecided node whose value stands alone at
// a known place of the page takes the candidate nearest the position its
// definition expects, put in front of its groups in the tree.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"
#include "ocr/logstructure/LsTree2.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// States given to nodes decided here. Both are nonzero, so such a node drops out of later rounds,
// and they differ, so the state shows which pass decided it.
constexpr int16_t kIlFirstPass = 32, kIlSecondPass = 64;

LsLevel* IlLevel0(const LsConvertNode* n) { return n && n->level_count > 0 ? n->levels[0] : nullptr; }
bool IlEligible(const LsCandidate2* c) {
    return c && c->state.flags == 0 && c->object && c->object->flags == 0 && c->object->origin == 0;
}

// A higher result is better: the squared distance from the anchor to the object's centre, divided
// by the spreads, is inverted at the end. With dx 10, dy 0, a widened sx of 100 and a width factor
// of 0.9, the distance is 0.9 and the result about 1.11 at prior 1.
float IlScore(const DocPageImage* page, const LsConvertNode* node, const LsCandidate2* c, const LsBooking* booking,
            bool second) {
    const LsObject* o = c->object;
    const LsParams2* p = ls_object_params(node, o);
    const LsParams2Text& text = ls_params2_text(p);
    uint16_t x = 0, y = 0;
    float sx = 0.0f, sy = 0.0f;
    const uint16_t* pb = page ? page->page : nullptr;
    ls_anchor_point(pb ? ls_pack(pb[0], pb[1]) : 0, pb ? ls_pack(pb[2], pb[3]) : 0, &x, &y, &sx, &sy,
                    static_cast<uint32_t>(ls_params2_match(p).position_flag));
    sx *= 21.0f;
    sy *= 21.0f;
    const float dy = static_cast<float>(y - (o->area[1] + (o->area[3] - o->area[1]) / 2));
    const float dx = static_cast<float>(x - (o->area[0] + (o->area[2] - o->area[0]) / 2));
    // An axis with zero spread adds nothing instead of dividing by zero. A total of 0 comes back
    // as infinity, which outranks each finite score.
    float score = (sy != 0.0f ? dy * dy / sy : 0.0f) + (sx != 0.0f ? dx * dx / sx : 0.0f);
    int32_t w = 0, h = 0, area = 0;
    ls_char_size(o, &w, &h, &area);
    const float bh = static_cast<float>(booking ? booking->char_height : 0), k = text.height_limit;
    const float fw = static_cast<float>(w);
    // Stays close to 0.9: with bh 20 and fw 20 it is 400 / 800 + 0.01 = 0.51, divided by 100000,
    // plus 0.9, so 0.9000051. Width within this range therefore decides little more than near
    // ties.
    auto narrow = [&] {
        return bh > 0.0f ? (((2 * bh - fw) * (2 * bh - fw)) / (bh * 2 * bh) + 0.01f) / 100000.0f + 0.9f : 0.9f;
    };
    if (w > 0) {
        if (!second) {
            // A width above both limits keeps factor 1 and so ranks lower. With bh 20 and k 3, a
            // width of 50 gets 0.9 and a width of 70 gets no reduction.
            if (2 * bh >= fw) score *= narrow();
            else if (fw <= k * bh) score *= 0.9f;
        } else {
            score *= fw > k * bh ? 0.9f : narrow();
        }
    }
    const float W = static_cast<float>(text.prior);
    if (W > 0.01f && o->rate > 0.01f) score /= W;
    return score != 0.0f ? 1.0f / score : std::numeric_limits<float>::infinity();
}

// Reads the live node states, so objects chosen in earlier rounds of the running pass block a
// candidate too.
bool IlOverDecided(const LsConvert* conv, const LsObject* o) {
    for (int32_t i = 0; i < conv->node_count; ++i) {
        const LsConvertNode* n = conv->nodes[i];
        if (!n || n->state.state == 0 || !n->state.chosen || !n->state.chosen->object) continue;
        int16_t a = 0, b = 0;
        ls_box_overlap(o->area, n->state.chosen->object->area, &a, &b);
        if (a != 0 && b != 0) return true;
    }
    return false;
}

// Greedy choice: each round takes the best pair of node and candidate over the whole form, then
// searches again, because the new decision can block candidates that overlap it. A round decides
// one node or ends the loop, so node_count rounds are enough.
uint32_t IlPass(const DocPageImage* page, LsConvert* conv, LogicalTree* tree, const LsBooking* booking, bool second) {
    if (!conv || !tree) return kLsMissing;
    // The eligible nodes, fixed before any is decided here.
    auto* eligible = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(conv->node_count) + 1, 1));
    if (!eligible) return kLsNoMemory;
    for (int32_t i = 0; i < conv->node_count; ++i) {
        const LsConvertNode* n = conv->nodes[i];
        if (!n || !n->meta) continue;
        // The first pass also asks for an undecided parent, tested once here: a parent decided in
        // a later round does not exclude its child. The second pass leaves the state test to the
        // round loop.
        if (!second)
            eligible[i] = n->meta->kind == 1 && ls_params2_match(&n->meta->params).independent_flag == 1 &&
                          n->state.state == 0 && n->parent && n->parent->state.state == 0;
        else
            eligible[i] = n->meta->kind == 0 && n->child_count == 0;
    }
    // The scores, in the final-belief slot of each candidate.
    for (int32_t i = 0; i < conv->node_count; ++i) {
        LsLevel* l0 = eligible[i] ? IlLevel0(conv->nodes[i]) : nullptr;
        for (int32_t x = 0; l0 && x < l0->cand_count; ++x)
            if (IlEligible(l0->cands[x])) l0->cands[x]->state.belief = IlScore(page, conv->nodes[i], l0->cands[x], booking, second);
    }
    uint32_t err = 0;
    for (int32_t round = 0; round < conv->node_count && !err; ++round) {
        float best = -1.0f;
        int32_t bn = -1;
        LsCandidate2* bc = nullptr;
        for (int32_t i = 0; i < conv->node_count; ++i) {
            const LsConvertNode* n = conv->nodes[i];
            if (!eligible[i] || n->state.state != 0) continue;
            const LsLevel* l0 = IlLevel0(n);
            for (int32_t x = 0; l0 && x < l0->cand_count; ++x) {
                LsCandidate2* c = l0->cands[x];
                // The strict comparison keeps the first of equal scores, by node and then by
                // candidate index. The overlap test comes last, so its walk over the nodes is made
                // just for a candidate that would take the lead.
                if (!IlEligible(c) || !(c->state.belief > best) || IlOverDecided(conv, c->object)) continue;
                best = c->state.belief;
                bn = i;
                bc = c;
            }
        }
        if (!(best > 0.0f) || bn < 0) break;
        LsConvertNode* n = conv->nodes[bn];
        n->state.state = second ? kIlSecondPass : kIlFirstPass;
        n->state.chosen = bc;
        // Form nodes and tree nodes share their index. Without a tree node the decision stands,
        // but nothing is added to the tree.
        LogicalNode* tn = bn < tree->node_count ? tree->nodes[bn] : nullptr;
        if (!tn) continue;
        if (IlLevel0(n) && IlLevel0(n)->cands) err = ls_convert_add_chosen(bc, tn, tree);
        else tn->candidates = nullptr;
    }
    OCR_FREE(eligible);
    return err;
}

}  // namespace

uint32_t ls_char_size(const LsObject* o, int32_t* width, int32_t* height, int32_t* area) {
    *width = *height = *area = 0;
    // The sums are 64 bits wide so that many large boxes cannot overflow them. Characters with a
    // zero side count neither in the sums nor in n. Means are cut to whole numbers: widths 10 and
    // 13 give 11. With no usable character all three outputs stay 0.
    int64_t w = 0, h = 0, a = 0;
    int32_t n = 0;
    for (int32_t i = 0; o && o->chars && i < o->num; ++i) {
        const DocChar* c = o->chars[i];
        if (!c) continue;
        const int32_t cw = std::abs(c->box.x2 - c->box.x1), ch = std::abs(c->box.y2 - c->box.y1);
        if (cw == 0 || ch == 0) continue;
        w += cw;
        h += ch;
        a += static_cast<int64_t>(cw) * ch;
        ++n;
    }
    if (n > 0) {
        *width = static_cast<int32_t>(w / n);
        *height = static_cast<int32_t>(h / n);
        *area = static_cast<int32_t>(a / n);
    }
    return 0;
}

uint32_t ls_itemless2(const DocPageImage* page, LsConvert* conv, LogicalTree* tree, const LsBooking* booking) {
    return IlPass(page, conv, tree, booking, false);
}
uint32_t ls_itemless2_leaves(const DocPageImage* page, LsConvert* conv, LogicalTree* tree, const LsBooking* booking) {
    return IlPass(page, conv, tree, booking, true);
}
