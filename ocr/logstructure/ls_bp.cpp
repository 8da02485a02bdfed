// Candidate beliefs over the node tree of one table (messages down from the
// ancestors and up from the descendants through the matching matrices), the
// fixing passes that confirm the best candidates, and the reconciliation of
// fixed nodes inside a table and across the tables of the page. All
// arithmetic is single precision with additions in list order; nothing here
// allocates.
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>

namespace {

// Any flag takes a candidate out of play. Null also answers false, so a caller may dereference the
// candidate after a true result.
bool BpActive(const LsCandidate* c) { return c && c->flags == 0; }
float BpRate(const LsCandidate* c) { return c->extract ? c->extract->rate : 0.0f; }
// A zero matrix entry counts as no link rather than dividing by zero.
float BpDiv(float v, float m) { return v / (m != 0.0f ? m : kLsNoLink); }

// Borrowed view of one matching matrix. Rows belong to the ancestor's item candidates and columns
// to the node's own, with the last row and the last column standing for "none" on either side.
// Messages are divided by the entries, so a larger entry means a weaker link.
struct BpMatrix {
    float** m = nullptr;
    int32_t rows = 0, cols = 0;
    explicit operator bool() const { return m != nullptr; }
    float At(int32_t r, int32_t c) const {
        return r >= 0 && c >= 0 && r < rows && c < cols ? m[r][c] : kLsNoLink;
    }
    // Needs at least one row and one column, which BpMatrixOf ensures for each view that tests
    // true.
    float Last() const { return m[rows - 1][cols - 1]; }
};

// Level 0 links the node to its parent, level 1 to its grandparent and so on. There is no upper
// check on level, so the node's matrix arrays must reach as far as the callers' depth limit.
BpMatrix BpMatrixOf(const LsNodeWork* n, int32_t level) {
    BpMatrix mx;
    if (n && n->matrices && n->matrix_rows && n->matrix_cols && level >= 0 && n->matrices[level] &&
        n->matrix_rows[level] > 0 && n->matrix_cols[level] > 0) {
        mx.m = n->matrices[level];
        mx.rows = n->matrix_rows[level];
        mx.cols = n->matrix_cols[level];
    }
    return mx;
}

uint32_t BpIndependent(const LsNodeWork* n) { return n->info ? n->info->independent_flag : 0; }

// The ancestor walk of node n: calls visit(level, ancestor, matrix) and
// stops as the walk's rules say; visit answers false to end after it.
template <class Visit>
void BpWalkAncestors(const LsParams* p, const LsNodeWork* n, Visit visit) {
    const LsNodeWork* a = n->parent;
    for (int32_t j = 0; a; ++j, a = a->parent) {
        // The parent is exempt from both limits. An independent_flag of 2 ends the walk after it,
        // and an ancestor_depth of 3 admits levels 0, 1 and 2. A level without a matrix ends the
        // walk too, rather than being skipped.
        if (j > 0 && (BpIndependent(n) == 2 || j >= p->tree.ancestor_depth)) return;
        const BpMatrix mx = BpMatrixOf(n, j);
        if (!mx) return;
        if (!visit(j, a, mx)) return;
    }
}

// Compares the whole state, so a fixed node that carries further bits does not count here.
bool BpFixedWithItems(const LsNodeWork* a) { return a->item_cand_count > 0 && a->state == kLsNodeFixed; }

// Chain mode: fills down of the candidates in list from every ancestor level.
void BpChainDown(const LsParams* p, LsNodeWork* n, LsCandidate** list, uint16_t count, bool stop_at_fixed) {
    for (uint16_t i = 0; i < count; ++i) {
        LsCandidate* c = list[i];
        if (!c) continue;
        // Cleared ahead of the active test, so a flagged candidate ends with zero instead of the
        // value of an earlier pass.
        c->down = 0.0f;
        c->belief = 0.0f;
        if (!BpActive(c)) continue;
        float g = 1.0f;
        BpWalkAncestors(p, n, [&](int32_t, const LsNodeWork* a, const BpMatrix& mx) {
            for (uint16_t k = 0; k < a->item_cand_count; ++k) {
                const LsCandidate* ak = a->item_cands[k];
                // With rate 0.8, link weight 1, an ancestor's down of 0.5 and a matrix entry of 2,
                // the parent adds 0.2; the same figures one level higher add 0.08, since g has
                // fallen to 0.4.
                if (BpActive(ak)) c->down += BpDiv(g * BpRate(c) * ak->down * c->link_weight, mx.At(k, i));
            }
            c->down += BpDiv(g * BpRate(c) * a->none_down * c->link_weight, mx.At(mx.rows - 1, i));
            g *= 0.4f;
            // Tested after the sums, so a fixed ancestor still sends its own message and merely
            // cuts off those above it.
            return !(stop_at_fixed && BpFixedWithItems(a));
        });
    }
}

// The "none" counterpart of BpChainDown, summed without fading by level. always_walk lets a node
// collect this weight even if it may not stay empty; the parent's own none_down is added just when
// none_allowed is 1.
void BpChainNone(const LsParams* p, LsNodeWork* n, bool stop_at_fixed, bool always_walk) {
    n->none_down = 0.0f;
    if (!always_walk && n->none_allowed != 1) return;
    BpWalkAncestors(p, n, [&](int32_t, const LsNodeWork* a, const BpMatrix& mx) {
        for (uint16_t k = 0; k < a->item_cand_count; ++k) {
            const LsCandidate* ak = a->item_cands[k];
            if (BpActive(ak)) n->none_down += BpDiv(ak->down * 0.5f, mx.At(k, mx.cols - 1));
        }
        return !(stop_at_fixed && BpFixedWithItems(a));
    });
    if (n->none_allowed == 1 && n->parent)
        if (const BpMatrix m0 = BpMatrixOf(n, 0)) n->none_down += BpDiv(n->parent->none_down * 0.5f, m0.Last());
}

// Grandparent mode; false when the parent or the grandparent is missing.
bool BpGrandDown(LsNodeWork* n, LsCandidate** list, uint16_t count) {
    const LsNodeWork* P = n->parent;
    const LsNodeWork* G = P ? P->parent : nullptr;
    // The old values go first, so both early exits leave zeros behind. A missing matrix counts as
    // success with nothing received, unlike a missing ancestor.
    for (uint16_t i = 0; i < count; ++i)
        if (list[i]) list[i]->down = list[i]->belief = 0.0f;
    n->none_down = n->none_belief = 0.0f;
    if (!P || !G) return false;
    const BpMatrix m0 = BpMatrixOf(n, 0), m1 = BpMatrixOf(n, 1);
    if (!m0 || !m1) return true;
    for (uint16_t k = 0; k < P->item_cand_count; ++k) {
        const LsCandidate* pk = P->item_cands[k];
        if (!BpActive(pk)) continue;
        for (uint16_t l = 0; l < G->item_cand_count; ++l) {
            const LsCandidate* gl = G->item_cands[l];
            if (!BpActive(gl)) continue;
            for (uint16_t i = 0; i < count; ++i) {
                LsCandidate* c = list[i];
                // Each pair of active parent and grandparent candidates adds a product of both:
                // downs of 0.5 and 0.4, rate and weight 1, entries 2 and 1 give 0.1. In contrast
                // to chain mode, the ancestors' "none" weight takes no part and flagged candidates
                // of this node also receive.
                if (c) c->down += BpDiv(pk->down * gl->down * BpRate(c) * c->link_weight, m1.At(l, i) * m0.At(k, i));
            }
            if (n->none_allowed == 1)
                n->none_down += BpDiv(pk->down * gl->down * 0.5f, m1.At(l, m1.cols - 1) * m0.At(k, m0.cols - 1));
        }
    }
    return true;
}

// Scales the candidate beliefs and none_belief to a sum of 1: 0.3, 0.1 and a none of 0.1 become
// 0.6, 0.2 and 0.2. When there is practically no weight to share out, "none" takes the whole 1 and
// the division is avoided.
void BpNormaliseItems(LsNodeWork* n) {
    float s = n->none_belief;
    for (uint16_t i = 0; i < n->item_cand_count; ++i)
        if (n->item_cands[i]) s += n->item_cands[i]->belief;
    if (s < 1e-6f) {
        for (uint16_t i = 0; i < n->item_cand_count; ++i)
            if (n->item_cands[i]) n->item_cands[i]->belief = 0.0f;
        n->none_belief = 1.0f;
        return;
    }
    for (uint16_t i = 0; i < n->item_cand_count; ++i)
        if (n->item_cands[i]) n->item_cands[i]->belief /= s;
    n->none_belief /= s;
}

// What a child's "none" adds to its parent's "none". The caller passes 0.5 as factor for the
// upward sum and the parent's none_down for the belief.
float BpChildNoneTerm(const LsNodeWork* c, float factor) {
    const BpMatrix m0 = BpMatrixOf(c, 0);
    return m0 ? BpDiv(c->none_up * factor, m0.Last()) : 0.0f;
}

// Sends from child to each candidate of n. The list position k is handed on because it is the
// candidate's row in the child's matrices.
void BpMessages(const LsParams* p, const LsBooking* s, LsNodeWork* n, LsNodeWork* child, bool belief) {
    for (uint16_t k = 0; k < n->item_cand_count; ++k) {
        LsCandidate* c = n->item_cands[k];
        if (!c) continue;
        if (belief)
            ls_bp_belief_message(p, s, c, k, child, 0, 1.0f);
        else
            ls_bp_up_message(p, s, c, k, child, 0, 1.0f);
    }
}

// Resets the message values of the whole subtree. Flags, link weights, node states and picks
// survive, so decisions of the fixing passes still hold in the next belief run. Data candidates
// have their prior cleared, as that is what they send upward in place of up.
void BpClearNode(LsNodeWork* n) {
    for (uint16_t i = 0; i < n->child_count; ++i)
        if (n->children[i]) BpClearNode(n->children[i]);
    for (uint16_t i = 0; i < n->item_cand_count; ++i)
        if (LsCandidate* c = n->item_cands[i]) c->down = c->up = c->belief = 0.0f;
    for (uint16_t i = 0; i < n->data_cand_count; ++i)
        if (LsCandidate* c = n->data_cands[i]) c->down = c->prior = c->belief = 0.0f;
    n->none_down = n->none_up = n->none_belief = 0.0f;
}

LsNodeWork* BpNodeAt(const LsWork* t, int32_t index) {
    return t && t->nodes && index >= 0 && index < t->node_count ? t->nodes[index] : nullptr;
}

template <class Message>
void BpMessageRecursion(const LsParams* p, LsNodeWork* d, int32_t depth, float x, Message self) {
    // Mirrors the limits of the ancestor walk from above: with an ancestor_depth of 3, messages
    // come from depths 0, 1 and 2, faded by 1, 0.4 and 0.16. Here the flag of the node in between
    // decides whether its children are reached.
    if (BpIndependent(d) != 2 && depth + 1 < p->tree.ancestor_depth)
        for (uint16_t e = 0; e < d->child_count; ++e)
            if (d->children[e]) self(d->children[e], depth + 1, x * 0.4f);
}

}  // namespace

// ---- Beliefs ----

uint32_t ls_bp_clear(const LsParams*, const LsBooking*, LsWork* table, int32_t node) {
    LsNodeWork* n = BpNodeAt(table, node);
    if (!n) return kLsMissing;
    BpClearNode(n);
    return 0;
}

// Adds to c->up and to the none_up of its node what d and its descendants report. The values
// accumulate, so the caller zeroes them beforehand, and k must be c's position in its node's item
// list.
uint32_t ls_bp_up_message(const LsParams* p, const LsBooking* s, LsCandidate* c, int32_t k, LsNodeWork* d,
                          int32_t depth, float x) {
    if (!p || !c || !d || !c->node) return 0;
    LsNodeWork* n = c->node;
    // Descendants are added before d itself. Changing this order can change the rounded
    // single-precision sum.
    BpMessageRecursion(p, d, depth, x, [&](LsNodeWork* e, int32_t dep, float fx) {
        ls_bp_up_message(p, s, c, k, e, dep, fx);
    });
    // The matrix of d at level depth is the one that leads up to c's node, which lies depth + 1
    // generations above d.
    const BpMatrix mx = BpMatrixOf(d, depth);
    if (!mx) return 0;
    const float cw = x * BpRate(c) * c->link_weight;
    for (int kind = 0; kind < 2; ++kind) {
        LsCandidate* const* list = kind == 0 ? d->item_cands : d->data_cands;
        const uint16_t count = kind == 0 ? d->item_cand_count : d->data_cand_count;
        for (uint16_t i = 0; i < count; ++i) {
            const LsCandidate* ci = list[i];
            if (BpActive(ci)) {
                // Item candidates pass on what they gathered from below; data candidates sit at
                // the leaves and pass their prior.
                const float u = kind == 0 ? ci->up : ci->prior;
                c->up += BpDiv(cw * u, mx.At(k, i));
                n->none_up += BpDiv(x * u * 0.5f, mx.At(mx.rows - 1, i));
            }
            c->up += BpDiv(cw * d->none_up, mx.At(k, mx.cols - 1));
        }
    }
    return 0;
}

// Joins the two directions: what comes up from d is multiplied by the down already stored in c.
// The pass over d must therefore be finished, and c->down set, before this call.
uint32_t ls_bp_belief_message(const LsParams* p, const LsBooking* s, LsCandidate* c, int32_t k, LsNodeWork* d,
                              int32_t depth, float x) {
    if (!p || !c || !d || !c->node) return 0;
    LsNodeWork* n = c->node;
    BpMessageRecursion(p, d, depth, x, [&](LsNodeWork* e, int32_t dep, float fx) {
        ls_bp_belief_message(p, s, c, k, e, dep, fx);
    });
    const BpMatrix mx = BpMatrixOf(d, depth);
    if (!mx) return 0;
    for (int kind = 0; kind < 2; ++kind) {
        LsCandidate* const* list = kind == 0 ? d->item_cands : d->data_cands;
        const uint16_t count = kind == 0 ? d->item_cand_count : d->data_cand_count;
        for (uint16_t i = 0; i < count; ++i) {
            const LsCandidate* ci = list[i];
            if (BpActive(ci)) {
                const float u = kind == 0 ? ci->up : ci->prior;
                c->belief += BpDiv(u * c->down, mx.At(k, i));
                n->none_belief += BpDiv(u * n->none_down, mx.At(mx.rows - 1, i));
            }
            c->belief += BpDiv(x * c->down * d->none_up, mx.At(k, mx.cols - 1));
        }
    }
    return 0;
}

// Works top down, then bottom up. A node first sets its down values, which its children read; each
// child completes its own pass before its up values are collected; beliefs come last. A flag of 0
// means that no ancestor has offered any weight yet. The first error from a child ends the pass.
uint32_t ls_bp_node_pass(const LsParams* p, const LsBooking* s, LsNodeWork* n, int32_t flag, int32_t* leaf) {
    if (!p || !n) return kLsMissing;
    const LsNodeInfo* info = n->info;
    const uint16_t max_str = info ? info->max_str_no : 0;
    uint32_t result = 0;
    if (n->child_count == 0) {
        if (leaf) *leaf = 1;
        if (flag == 0) {
            for (uint16_t i = 0; i < n->data_cand_count; ++i)
                if (LsCandidate* c = n->data_cands[i]) c->down = c->prior = c->belief = 0.0f;
            // With nothing from above, a leaf gets tiny nonzero "none" messages and settles fully
            // on "none".
            n->none_down = n->none_up = 1e-7f;
            n->none_belief = 1.0f;
            return 0;
        }
        // Leaves with clique_flag 1 listen to the chain up to the first fixed ancestor, others to
        // parent and grandparent together. If one of those two is absent, the values below are
        // still filled in, but kLsMissing is returned and stops the callers.
        if (info && info->clique_flag == 1) {
            BpChainDown(p, n, n->data_cands, n->data_cand_count, true);
            BpChainNone(p, n, true, true);
        } else if (!BpGrandDown(n, n->data_cands, n->data_cand_count)) {
            result = kLsMissing;
        }
        float sum = n->none_down;
        for (uint16_t i = 0; i < n->data_cand_count; ++i)
            if (n->data_cands[i]) sum += n->data_cands[i]->down;
        // The floor keeps the divisions below from running on a zero or vanishing sum.
        if (sum < 1e-6f) sum = 1e-6f;
        n->none_belief = n->data_cand_count ? n->none_down / sum : 1.0f;
        for (uint16_t i = 0; i < n->data_cand_count; ++i)
            if (n->data_cands[i]) n->data_cands[i]->belief = n->data_cands[i]->down / sum;
        float priors = 0.0f;
        bool any = false;
        for (uint16_t i = 0; i < n->data_cand_count; ++i) {
            LsCandidate* c = n->data_cands[i];
            if (!BpActive(c)) continue;
            c->prior = BpRate(c) * c->link_weight;
            priors += c->prior;
            any = true;
        }
        // The priors are scaled to share 0.8, which together with the none_up of 0.2 makes 1: raw
        // priors of 0.9 and 0.3 become 0.6 and 0.2.
        if (any)
            for (uint16_t i = 0; i < n->data_cand_count; ++i)
                if (n->data_cands[i]) n->data_cands[i]->prior = n->data_cands[i]->prior / priors * 0.8f;
        n->none_up = 0.2f;
        return result;
    }
    if (leaf) *leaf = 0;
    // Inner nodes use the chain for matrix_flag 0 or 1 and do not stop at fixed ancestors. Other
    // values take grandparent mode, whose answer is ignored here: a missing grandparent just
    // leaves the down values at zero.
    if (flag != 0 && info && (info->matrix_flag == 0 || info->matrix_flag == 1)) {
        BpChainDown(p, n, n->item_cands, n->item_cand_count, false);
        BpChainNone(p, n, false, false);
    } else if (flag != 0) {
        BpGrandDown(n, n->item_cands, n->item_cand_count);
    } else {
        const int16_t upper = info ? info->upper_item : 0;
        // Without input from above the node starts from its own evidence, rate times link weight.
        // Either of the two low bits of upper_item holds its candidates at zero.
        for (uint16_t i = 0; i < n->item_cand_count; ++i)
            if (LsCandidate* c = n->item_cands[i])
                c->down = BpActive(c) && !(upper & 3) ? BpRate(c) * c->link_weight : 0.0f;
        n->none_down = 0.0f;
        if (n->none_allowed == 1) {
            if (max_str >= 2)
                n->none_down = 1.0f;
            else if (max_str == 1 && n->parent)
                n->none_down = n->parent->none_down * 0.5f;
        }
    }
    float sum = 0.0f;
    for (uint16_t i = 0; i < n->item_cand_count; ++i)
        if (LsCandidate* c = n->item_cands[i]) {
            c->up = c->belief = 0.0f;
            sum += c->down;
        }
    n->none_up = n->none_belief = 0.0f;
    int32_t child_flag = 0;
    for (uint16_t k = 0; k < n->child_count; ++k) {
        LsNodeWork* c = n->children[k];
        if (!c) continue;
        // As long as the candidates down to this node carry practically no weight, the children
        // are also told that nothing has come from above, so they start afresh from their own
        // rates.
        if (flag != 0 || sum >= 0.0001f) child_flag = 1;
        int32_t child_leaf = 0;
        if (const uint32_t r = ls_bp_node_pass(p, s, c, child_flag, &child_leaf)) return r;
        BpMessages(p, s, n, c, false);
        n->none_up += BpChildNoneTerm(c, 0.5f);
    }
    // The ancestors' down and the children's up values are both settled by now, which the belief
    // messages rely on.
    for (uint16_t k = 0; k < n->child_count; ++k) {
        LsNodeWork* c = n->children[k];
        if (!c) continue;
        BpMessages(p, s, n, c, true);
        n->none_belief += BpChildNoneTerm(c, n->none_down);
    }
    BpNormaliseItems(n);
    return 0;
}

// Recomputes one subtree as if its top were a root: the down values come from the node's own
// rates, not from its parent. Nodes above keep their values, and the walks of the children can
// still read them.
uint32_t ls_bp_update_node(const LsParams* p, const LsBooking* s, LsWork* table, int32_t node) {
    LsNodeWork* n = BpNodeAt(table, node);
    if (!p || !n) return kLsMissing;
    BpClearNode(n);
    bool any = false;
    for (uint16_t i = 0; i < n->item_cand_count; ++i)
        if (LsCandidate* c = n->item_cands[i]) {
            c->down = BpActive(c) ? BpRate(c) * c->link_weight : 0.0f;
            any = any || BpActive(c);
            c->up = c->belief = 0.0f;
        }
    const uint16_t max_str = n->info ? n->info->max_str_no : 0;
    // The ability to hold several strings outweighs none_allowed here: two or more give "none" the
    // full 1, otherwise an allowed "none" starts at 0.2 and a forbidden one at 0.
    n->none_down = max_str >= 2 ? 1.0f : n->none_allowed == 1 ? 0.2f : 0.0f;
    n->none_up = n->none_belief = 0.0f;
    for (uint16_t k = 0; k < n->child_count; ++k) {
        LsNodeWork* c = n->children[k];
        if (!c) continue;
        int32_t leaf = 0;
        if (const uint32_t r = ls_bp_node_pass(p, s, c, any ? 1 : 0, &leaf)) return r;
        BpMessages(p, s, n, c, false);
        n->none_up += BpChildNoneTerm(c, 0.5f);
        BpMessages(p, s, n, c, true);
        n->none_belief += BpChildNoneTerm(c, n->none_down);
    }
    BpNormaliseItems(n);
    return 0;
}

uint32_t ls_bp_update_nodes(const LsParams* p, const LsBooking* s, LsWork* table, const int32_t* nodes,
                            int32_t count) {
    // Stops at the first node that fails; the earlier ones keep their new beliefs. A null list is
    // accepted as empty.
    for (int32_t i = 0; nodes && i < count; ++i)
        if (const uint32_t r = ls_bp_update_node(p, s, table, nodes[i])) return r;
    return 0;
}

// ---- Fixing ----

namespace {

// Compares addresses, so the lists must point to the same LsNodeInfo records as the nodes do.
bool BpListed(LsNodeInfo* const* list, uint16_t count, const LsNodeInfo* info) {
    for (uint16_t i = 0; list && i < count; ++i)
        if (list[i] == info) return true;
    return false;
}
bool BpInElims(const LsNodeWork* a, const LsNodeWork* b) {
    return a->info && b->info && BpListed(a->info->elims, a->info->elim_count, b->info);
}
// True for a listed node and for anything below one, as the lookup climbs through the parents.
bool BpInScope(const int32_t* spots, int32_t count, const LsNodeWork* n) {
    int32_t index = 0, found = 0;
    ls_bp_spot_index(spots, count, n, &index, &found);
    return found != 0;
}
const LsNodeWork* BpGrand(const LsNodeWork* n) { return n && n->parent ? n->parent->parent : nullptr; }
int16_t BpMatrixFlag(const LsNodeWork* n) { return n->info ? n->info->matrix_flag : 0; }

// The active candidate with the largest belief strictly above the bar.
LsCandidate* BpBestAbove(LsCandidate** list, uint16_t count, float bar) {
    LsCandidate* best = nullptr;
    for (uint16_t i = 0; i < count; ++i) {
        LsCandidate* c = list[i];
        // Of equal beliefs the first in the list stays chosen.
        if (BpActive(c) && c->belief > bar && (!best || c->belief > best->belief)) best = c;
    }
    return best;
}

// A rival item with a strictly larger down holds the candidate back. Rivals that belong to the
// node's parent or grandparent are exempt.
bool BpBlockedByItemRivals(const LsNodeWork* n, const LsCandidate* c) {
    for (uint16_t i = 0; c->item_bookings && i < c->item_booking_count; ++i) {
        const LsCandidate* e = c->item_bookings[i];
        if (e && e->down > c->down && e->node != n->parent && e->node != BpGrand(n)) return true;
    }
    return false;
}

// Flagging the other candidates makes BpActive false for them, so later passes send nothing from
// them. The picks keep the strength at the moment of fixing, which the reconciliation later
// compares.
void BpFixTo(LsNodeWork* n, LsCandidate* c, LsCandidate** list, uint16_t count) {
    n->state = static_cast<int16_t>(n->state | kLsNodeFixed);
    n->pick_belief = c->belief;
    n->pick_down = c->down;
    n->none_allowed = 0;
    for (uint16_t i = 0; i < count; ++i)
        if (list[i] && list[i] != c) list[i]->flags = static_cast<int16_t>(list[i]->flags | kLsCandOther);
}

// Each node in scope is tried once. The bar is the fixed threshold in mode 0 and the node's own
// none_belief in the other modes, where a candidate has to beat "none" to be confirmed.
uint32_t BpFixPass(const LsParams* p, const LsBooking* s, LsWork* t, const int32_t* spots, int32_t spot_count,
                 float threshold, int32_t mode, bool inner) {
    if (!t || !t->nodes) return kLsMissing;
    // Starts at 1, so node 0 is not fixed by this loop. Node order matters: a confirmed candidate
    // flags or weakens its rivals at once, and later nodes already see that.
    for (uint16_t ni = 1; ni < t->node_count; ++ni) {
        LsNodeWork* n = t->nodes[ni];
        if (!n || !BpInScope(spots, spot_count, n) || (n->state & kLsNodeResolved)) continue;
        const float bar = mode != 0 ? n->none_belief : threshold;
        if (n->data_cand_count) {
            LsCandidate* c = BpBestAbove(n->data_cands, n->data_cand_count, bar);
            if (!c) continue;
            bool blocked = BpBlockedByItemRivals(n, c);
            const LsNodeInfo* pinfo = n->parent ? n->parent->info : nullptr;
            for (uint16_t i = 0; !blocked && pinfo && c->item_bookings && i < c->item_booking_count; ++i) {
                const LsCandidate* e = c->item_bookings[i];
                // A rival whose node stands in the parent's fores list blocks whatever its
                // strength.
                blocked = e && e->node && BpListed(pinfo->fores, pinfo->fore_count, e->node->info);
            }
            for (uint16_t i = 0; !blocked && c->data_bookings && i < c->data_booking_count; ++i)
                blocked = c->data_bookings[i] && c->data_bookings[i]->belief > c->belief;
            if (blocked) continue;
            BpFixTo(n, c, n->data_cands, n->data_cand_count);
            // The inner pass shuts the data rivals out, the outer pass only lowers their link
            // weight.
            if (const uint32_t r = ls_bp_exclude_data_rivals(spots, spot_count, c, inner ? 1 : 0)) return r;
            continue;
        }
        LsCandidate* c = n->item_cand_count ? BpBestAbove(n->item_cands, n->item_cand_count, bar) : nullptr;
        if (c) {
            if (BpBlockedByItemRivals(n, c)) continue;
            BpFixTo(n, c, n->item_cands, n->item_cand_count);
            if (const uint32_t r = ls_bp_exclude_item_rivals(spots, spot_count, c)) return r;
            continue;
        }
        // Reached when the node has item candidates but none above the bar. The fallback by
        // position below belongs to the inner pass in nonzero modes.
        if (!inner || mode == 0 || !n->info || !n->item_cand_count) continue;
        // Alignment with a fixed node listed before this one.
        for (uint16_t oi = 0; oi < t->node_count; ++oi) {
            const LsNodeWork* o = t->nodes[oi];
            if (!o || !o->info) continue;
            for (uint16_t f = 0; n->info->fores && f < n->info->fore_count; ++f) {
                if (n->info->fores[f] != o->info || !(o->state & kLsNodeFixed)) continue;
                const LsCandidate* b = nullptr;
                for (uint16_t i = 0; i < o->item_cand_count; ++i) {
                    const LsCandidate* x = o->item_cands[i];
                    if (x && x->belief > 0.0f && (!b || x->belief > b->belief)) b = x;
                }
                if (!b || !b->extract) continue;
                for (uint16_t k = 0; k < n->item_cand_count; ++k) {
                    LsCandidate* x = n->item_cands[k];
                    if (!x || !x->extract) continue;
                    // Coordinates go up to 65535, whose square does not fit 32 bits, hence
                    // int64_t.
                    const int64_t dx = static_cast<int64_t>(b->extract->area[0]) - x->extract->area[0];
                    const int64_t dy = static_cast<int64_t>(b->extract->area[1]) - x->extract->area[1];
                    const int64_t lo = std::min(dx * dx, dy * dy), hi = std::max(dx * dx, dy * dy);
                    // The first corners must differ by less than 30 on one axis and less than 500
                    // on the other: 20 and 400 pass (400 and 160000), 40 and 400 fail because 1600
                    // is not below 900.
                    if (lo < 900 && hi < 250000) {
                        n->state = static_cast<int16_t>(n->state | kLsNodeFixed);
                        // Lies above the 1.0 that a normalised belief can reach, so an aligned
                        // candidate outranks the others in a later search for the best.
                        x->belief = 1.2f;
                    }
                }
            }
        }
    }
    if (mode == 0) return 0;
    for (int32_t i = 0; spots && i < spot_count; ++i) {
        // The spots are used as positions in the node list here and as node_no values in
        // ls_bp_spot_index, so the two numberings have to agree.
        LsNodeWork* sn = BpNodeAt(t, spots[i]);
        if (sn && !(sn->state & kLsNodeResolved))
            if (const uint32_t r = ls_bp_settle_single(p, s, sn)) return r;
    }
    for (uint16_t ni = 0; ni < t->node_count; ++ni) {
        LsNodeWork* n = t->nodes[ni];
        if (!n || !(n->state & kLsNodeFixed) || (n->state & kLsNodeResolved)) continue;
        // A fixed node pulls its descendants along; this runs after the single settling so that
        // nodes fixed there are included.
        for (uint16_t k = 0; k < n->child_count; ++k) ls_bp_fix_subtree(n->children[k]);
    }
    return 0;
}

}  // namespace

// The break leaves just the climb through the parents, so when several spots match, index receives
// the last of them. Without a match index is not touched.
uint32_t ls_bp_spot_index(const int32_t* spots, int32_t count, const LsNodeWork* node, int32_t* index,
                          int32_t* found) {
    if (found) *found = 0;
    for (int32_t i = 0; spots && i < count; ++i)
        for (const LsNodeWork* a = node; a; a = a->parent)
            if (a->info && a->info->node_no == spots[i]) {
                if (index) *index = i;
                if (found) *found = 1;
                break;
            }
    return 0;
}

uint32_t ls_bp_exclude_data_rivals(const int32_t* spots, int32_t count, LsCandidate* c, int32_t exclude) {
    if (!c || !c->node) return kLsMissing;
    const LsNodeWork* q = c->node;
    for (int list = 0; list < 2; ++list) {
        LsCandidate** l = list == 0 ? c->item_bookings : c->data_bookings;
        const uint16_t n = list == 0 ? c->item_booking_count : c->data_booking_count;
        for (uint16_t i = 0; l && i < n; ++i) {
            LsCandidate* e = l[i];
            const LsNodeWork* r = e ? e->node : nullptr;
            if (!r || !BpInScope(spots, count, r)) continue;
            // Kin are spared: the parent's items and nodes that name each other in elims, in
            // either direction. A nonzero matrix_flag on the confirmed node spares each rival.
            if ((list == 0 && r == q->parent) || BpInElims(q, r) || BpInElims(r, q) || BpMatrixFlag(q) != 0) continue;
            if (exclude)
                e->flags = static_cast<int16_t>(e->flags | kLsCandBooked);
            else
                e->link_weight *= 0.95f;
        }
    }
    return 0;
}

uint32_t ls_bp_exclude_item_rivals(const int32_t* spots, int32_t count, LsCandidate* c) {
    if (!c || !c->node) return kLsMissing;
    const LsNodeWork* q = c->node;
    for (int list = 0; list < 2; ++list) {
        LsCandidate** l = list == 0 ? c->item_bookings : c->data_bookings;
        const uint16_t n = list == 0 ? c->item_booking_count : c->data_booking_count;
        for (uint16_t i = 0; l && i < n; ++i) {
            LsCandidate* e = l[i];
            const LsNodeWork* r = e ? e->node : nullptr;
            if (!r || !BpInScope(spots, count, r)) continue;
            // Kinship depends on the list: item rivals are spared as parent or child of the
            // confirmed node, data rivals as its child or grandchild. The rest are flagged
            // outright, without the milder weakening that data rivals can get.
            const bool related = list == 0 ? (q == r->parent || r == q->parent) : (q == r->parent || q == BpGrand(r));
            if (related || BpInElims(q, r) || BpInElims(r, q) || BpMatrixFlag(q) != 0) continue;
            e->flags = static_cast<int16_t>(e->flags | kLsCandBooked);
        }
    }
    return 0;
}

uint32_t ls_bp_fix_subtree(LsNodeWork* node) {
    if (!node) return 0;
    // Resolved nodes and those in a band keep their state, but the descent continues through them
    // to their children.
    if (!(node->state & (kLsNodeResolved | kLsNodeInBand))) node->state = static_cast<int16_t>(node->state | kLsNodeFixed);
    for (uint16_t k = 0; k < node->child_count; ++k) ls_bp_fix_subtree(node->children[k]);
    return 0;
}

// Fixes an item without a belief contest when the node has one childless child that lacks item
// candidates and no rival comes close. Nodes of another shape hand the question down to their
// children. A return of 0 does not tell whether anything was fixed.
uint32_t ls_bp_settle_single(const LsParams* p, const LsBooking* s, LsNodeWork* n) {
    if (!p || !n) return kLsMissing;
    if (n->state != 0 && n->state != 1) return 0;
    LsCandidate* item = nullptr;
    for (uint16_t i = 0; i < n->item_cand_count; ++i)
        if (BpActive(n->item_cands[i])) item = n->item_cands[i];
    const LsNodeWork* only = n->child_count == 1 ? n->children[0] : nullptr;
    // Written as a negated "greater than", so a weight that is not a number is refused as well.
    if (!only || only->child_count || only->item_cand_count || !item || !(item->link_weight > 0.7f)) {
        for (uint16_t k = 0; k < n->child_count; ++k)
            if (const uint32_t r = ls_bp_settle_single(p, s, n->children[k])) return r;
        return 0;
    }
    if (!item->extract) return 0;
    const uint16_t* I = item->extract->area;
    const int32_t iw = static_cast<int32_t>(I[2]) - I[0], ih = static_cast<int32_t>(I[3]) - I[1];
    for (int list = 0; list < 2; ++list) {
        LsCandidate** l = list == 0 ? item->item_bookings : item->data_bookings;
        const uint16_t count = list == 0 ? item->item_booking_count : item->data_booking_count;
        for (uint16_t k = 0; l && k < count; ++k) {
            const LsCandidate* e = l[k];
            if (!BpActive(e) || !e->extract) continue;
            const uint16_t* B = e->extract->area;
            int16_t pi = 0, pe = 0;
            if (const uint32_t r = ls_rect_overlap_permille(ls_pack(I[0], I[1]), ls_pack(I[2], I[3]),
                                                            ls_pack(B[0], B[1]), ls_pack(B[2], B[3]), &pi, &pe))
                return r;
            if (list == 0) {
                // The ratio is in thousandths: with equal rates and a ratio of 1200, overlap
                // values of 500 for pi and 400 for pe give 500000 against 480000, and the node is
                // left open.
                if (BpRate(e) * static_cast<float>(pi) * 1000.0f >=
                    BpRate(item) * static_cast<float>(pe) * static_cast<float>(p->tree.settle_rate_ratio))
                    return 0;
            } else {
                const int64_t ratio = p->tree.settle_size_ratio;
                const int32_t ew = static_cast<int32_t>(B[2]) - B[0], eh = static_cast<int32_t>(B[3]) - B[1];
                // A data rival must hold its own in overlap and also in width or height. With a
                // ratio of 1500 the size test is met from two thirds of the item's width or height
                // on.
                if (ratio * pi >= static_cast<int64_t>(pe) * 1000 &&
                    (ratio * ew >= static_cast<int64_t>(iw) * 1000 || ratio * eh >= static_cast<int64_t>(ih) * 1000))
                    return 0;
            }
        }
    }
    // The settled item takes the full 1 in each direction and the others 0, which is the state a
    // normalised node with a single certain candidate would have.
    for (uint16_t i = 0; i < n->item_cand_count; ++i)
        if (LsCandidate* c = n->item_cands[i]) c->down = c->up = c->belief = c == item ? 1.0f : 0.0f;
    n->state = static_cast<int16_t>(n->state | kLsNodeFixed);
    n->pick_belief = n->pick_down = 1.0f;
    n->none_down = n->none_up = n->none_belief = 0.0f;
    return 0;
}

uint32_t ls_bp_fix_inner(const LsParams* p, const LsBooking* s, LsWork* t, const int32_t* spots,
                         int32_t spot_count, float threshold, int32_t mode) {
    // The inner variant flags data rivals and may fix nodes by alignment.
    return BpFixPass(p, s, t, spots, spot_count, threshold, mode, true);
}

uint32_t ls_bp_fix_outer(const LsParams* p, const LsBooking* s, LsWork* t, const int32_t* spots,
                         int32_t spot_count, float threshold, int32_t mode) {
    // The outer variant weakens data rivals and skips the alignment step.
    return BpFixPass(p, s, t, spots, spot_count, threshold, mode, false);
}

// ---- Reconciliation ----

namespace {

// The item candidate with the largest belief above the node's none belief,
// active or not.
const LsCandidate* BpBestOf(const LsNodeWork* n) {
    const LsCandidate* best = nullptr;
    for (uint16_t i = 0; n && i < n->item_cand_count; ++i) {
        const LsCandidate* c = n->item_cands[i];
        if (c && c->belief > n->none_belief && (!best || c->belief > best->belief)) best = c;
    }
    return best;
}

// Works in two steps: fixed nodes of t whose best items overlap are sorted out first, then the
// outcome of each node is carried to the node with the same index in the other tables. This
// presumes that the tables list their nodes in the same order.
uint32_t BpReconcile(LsWork* tables, int32_t table_count, int32_t current, LsWork* t, bool outer) {
    if (!t || !t->nodes) return kLsMissing;
    for (uint16_t i = 0; i < t->node_count; ++i) {
        LsNodeWork* a = t->nodes[i];
        if (!a || !(a->state & kLsNodeFixed)) continue;
        for (uint16_t j = 0; j < t->node_count; ++j) {
            LsNodeWork* b = t->nodes[j];
            if (j == i || !b || !(b->state & kLsNodeFixed) || !b->child_count) continue;
            const LsCandidate* ca = BpBestOf(a);
            const LsCandidate* cb = BpBestOf(b);
            if (!ca || !cb || !ca->extract || !cb->extract) continue;
            const uint16_t* A = ca->extract->area;
            const uint16_t* B = cb->extract->area;
            int16_t share = 0, other = 0;
            if (const uint32_t r = ls_rect_overlap_permille(ls_pack(A[0], A[1]), ls_pack(A[2], A[3]),
                                                            ls_pack(B[0], B[1]), ls_pack(B[2], B[3]), &share, &other))
                return r;
            if (share <= 0) continue;
            // On equal picks a is treated as the weaker one.
            LsNodeWork* weaker = b->pick_down < a->pick_down ? b : a;
            if (const uint32_t r = ls_copy_flag_mark(tables, table_count, weaker)) return r;
        }
    }
    float wp = 0.0f, wq = 0.0f;
    for (uint16_t k = 0; k < t->node_count; ++k) {
        LsNodeWork* n = t->nodes[k];
        // For the outer table the exchange covers just nodes of node_type 0 that have an info
        // record.
        if (!n || (outer && (!n->info || n->info->node_type != 0))) continue;
        const int16_t low = static_cast<int16_t>(n->state & 3);
        if (low == 1) {
            for (int32_t o = 0; o < table_count; ++o) {
                // The current table is itself an entry of tables in the inner case and must not
                // overwrite its own result.
                if (!outer && o == current) continue;
                LsNodeWork* m = BpNodeAt(&tables[o], k);
                if (!m) continue;
                m->state = kLsNodeTakenOver;
                m->pick_belief = n->pick_belief;
                m->pick_down = n->pick_down;
            }
        } else if (low == 3) {
            LsNodeWork* f = nullptr;
            for (int32_t o = 0; o < table_count && !f; ++o) {
                LsNodeWork* m = BpNodeAt(&tables[o], k);
                // Needs exactly the fixed state, without other bits; the first table that has it
                // supplies the counterpart.
                if (m && m->state == kLsNodeFixed) f = m;
            }
            if (!f) return kLsMissing;
            const LsCandidate* b1 = BpBestOf(n);
            const LsCandidate* b2 = BpBestOf(f);
            if (b1 && b2 && b1->extract && b2->extract) {
                // If n's best item begins higher up than f's ends, n's pick counts 3000-fold: 0.01
                // becomes 30 and beats 0.9. Otherwise f gets that advantage, so position nearly
                // always outweighs strength.
                const bool above = b1->extract->area[1] < b2->extract->area[3];
                wp = above ? 3000.0f : 1.0f;
                wq = above ? 1.0f : 3000.0f;
            }
            // The two calls differ in the order of the nodes. A counterpart with mode 2 takes the
            // second order whatever the picks say.
            const uint32_t r = (f->pick_down * wq <= n->pick_down * wp && f->mode != 2)
                                   ? ls_copy_flag(tables, table_count, f, n)
                                   : ls_copy_flag(tables, table_count, n, f);
            if (r) return r;
        }
    }
    return 0;
}

}  // namespace

uint32_t ls_bp_reconcile_inner(const DocPageImage*, LsWork* tables, int32_t table_count, int32_t current) {
    if (!tables || current < 0 || current >= table_count) return kLsMissing;
    return BpReconcile(tables, table_count, current, &tables[current], false);
}

uint32_t ls_bp_reconcile_outer(const DocPageImage*, LsWork* inner, int32_t inner_count, LsWork* outer) {
    // With -1 as current index no inner table is left out when results are handed over.
    return BpReconcile(inner, inner_count, -1, outer, true);
}
