// The selection loop of the second generation: max-product belief
// propagation over the node tree scores every candidate, one node per
// iteration is decided on its best candidate, and the candidates that
// conflict with the choice are rejected. The unique pass then decides the
// item nodes left with one candidate.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSelect2.h"
#include "ocr/logstructure/LsWeighting.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Level 0 carries the node's own candidates; levels from 1 upward carry pair groups that tie those
// candidates to ancestor candidates. A node without levels yields null, which the loops below
// treat as an empty candidate list.
LsLevel* SeLevel0(const LsConvertNode* n) { return n && n->level_count > 0 ? n->levels[0] : nullptr; }
// A null node reads as undecided, so a caller that goes on to dereference the node has to test the
// pointer itself.
bool SeDecided(const LsConvertNode* n) { return n && n->state.state != 0; }
bool SeIsItem(const LsConvertNode* n) { return n && n->meta && n->meta->kind == 0; }
bool SeIsData(const LsConvertNode* n) { return n && n->meta && n->meta->kind == 1; }
// Usable in the support and belief passes: a decided node counts only its
// chosen candidate.
bool SeCounts(const LsCandidate2* c) {
    if (!ls_candidate_usable(c)) return false;
    const LsConvertNode* n = ls_candidate_node(c);
    return !SeDecided(n) || n->state.chosen == c;
}
float SeConf(const LsCandidate2* c) { return c->object->rate; }
// The candidate's evidence on its own, without neighbours. It seeds both message directions and is
// divided out once when they are multiplied into the belief.
float SeCw(const LsCandidate2* c) { return SeConf(c) * c->state.weight; }
const LsParams2Match& SeMatchOf(const LsCandidate2* c) {
    return ls_params2_match(ls_object_params(ls_candidate_node(c), c->object));
}
bool SeLists(const LsNodeList& l, const MetaNode* m) {
    for (int32_t i = 0; l.nodes && i < l.count; ++i)
        if (l.nodes[i] == m) return true;
    return false;
}

// Parents are visited before their children, which suits passes that push values downward. The
// functor travels by reference, so callers pass a named lambda and captured state survives the
// recursion. Nodes more than 1000 levels below the start are skipped.
template <class Fn>
void SePreOrder(LsConvertNode* n, Fn& fn, int depth = 0) {
    if (!n || depth > 1000) return;
    fn(n);
    for (int32_t k = 0; k < n->child_count; ++k) SePreOrder(n->children[k], fn, depth + 1);
}
// Children come first, for passes in which a node reads results already computed in its subtree.
template <class Fn>
void SePostOrder(LsConvertNode* n, Fn& fn, int depth = 0) {
    if (!n || depth > 1000) return;
    for (int32_t k = 0; k < n->child_count; ++k) SePostOrder(n->children[k], fn, depth + 1);
    fn(n);
}
// Every alive pair of node d whose ancestor is a.
template <class Fn>
void SePairsFrom(const LsConvertNode* d, const LsCandidate2* a, Fn fn) {
    // Starts at 1 because pairs to ancestors sit above level 0. The ancestor is matched by pointer
    // identity, so two candidates built on the same object remain distinct.
    for (int32_t l = 1; l < d->level_count; ++l) {
        const LsLevel* level = d->levels[l];
        for (int32_t g = 0; level && g < level->group_count; ++g) {
            const LsPairGroup* group = level->groups[g];
            if (!group || group->ancestor != a) continue;
            for (int32_t x = 0; x < group->pair_count; ++x)
                if (group->pairs[x] && group->pairs[x]->alive == 1) fn(group->pairs[x]);
        }
    }
}
// The starting node itself is left out: callers look for pairs that hang below one of its
// candidates, and those belong to nodes further down.
template <class Fn>
void SeDescendants(LsConvertNode* n, Fn& fn, int depth = 0) {
    for (int32_t k = 0; n && depth < 1000 && k < n->child_count; ++k) {
        if (!n->children[k]) continue;
        fn(n->children[k]);
        SeDescendants(n->children[k], fn, depth + 1);
    }
}

// S(c, N) of the support count.
int32_t SeSupport(const LsCandidate2* c, const LsConvertNode* N, int depth = 0) {
    // Sums the contributions of N's whole subtree, where a node adds its best pair with c and
    // nothing if it has none. It reads the support stored on the paired candidates, so the
    // descendants must have been counted before c is.
    if (depth > 1000) return 0;
    int32_t s = 0;
    for (int32_t k = 0; k < N->child_count; ++k)
        if (N->children[k]) s += SeSupport(c, N->children[k], depth + 1);
    int32_t best = 0;
    SePairsFrom(N, c, [&](const LsPair* p) {
        // Takes the maximum because a node can end up with one candidate only. An item leaf with
        // support 0 that pairs with c contributes 0 + 1 + 1 = 2, a leaf of another kind
        // contributes 1.
        if (SeCounts(p->own)) best = std::max(best, p->own->state.support + 1 + (SeIsItem(N) ? 1 : 0));
    });
    return s + best;
}

void SeClearBeliefs(LsConvertNode* n) {
    // Decided nodes keep the messages of the iteration that decided them, so their values go on
    // feeding the undecided neighbours.
    if (SeDecided(n)) return;
    for (int32_t l = 0; l < n->level_count; ++l) {
        LsLevel* level = n->levels[l];
        // The l == 0 test in the loop condition limits the candidate reset to level 0, while the
        // pair messages below are reset on the other levels too.
        for (int32_t i = 0; level && l == 0 && i < level->cand_count; ++i) {
            LsStateBlock& s = level->cands[i]->state;
            s.down = s.up = s.belief = 0.0f;
            s.work[0] = s.work[1] = 0.0f;
        }
        for (int32_t g = 0; level && g < level->group_count; ++g)
            for (int32_t x = 0; level->groups[g] && x < level->groups[g]->pair_count; ++x)
                if (LsPair* p = level->groups[g]->pairs[x]) p->message = 0.0f;
    }
}

// Makes the choice final and carries its consequences to siblings and conflicting candidates. The
// flags set here are not cleared by the next iteration's reset, so a rejected candidate stays out
// for the rest of the loop.
uint32_t SeDecideNode(LsConvertNode* N, LsCandidate2* b) {
    N->state.state = kLsDecidedByLoop;
    N->state.chosen = b;
    LsLevel* l0 = SeLevel0(N);
    // Candidates that are already unusable are passed over, so the flag that first ruled them out
    // remains their recorded reason.
    for (int32_t i = 0; l0 && i < l0->cand_count; ++i)
        if (l0->cands[i] != b && ls_candidate_usable(l0->cands[i])) l0->cands[i]->state.flags |= kLsLostToSibling;
    const LsNodeList& mine = SeMatchOf(b).eliminates;
    for (int pass = 0; pass < 2; ++pass) {
        LsCandidate2** list = pass == 0 ? b->state.item_conflicts : b->state.data_conflicts;
        const int32_t n = pass == 0 ? b->state.item_conflict_count : b->state.data_conflict_count;
        for (int32_t i = 0; list && i < n; ++i) {
            LsCandidate2* x = list[i];
            const LsConvertNode* xn = ls_candidate_node(x);
            // A decided node is left alone even if its candidate conflicts with b, since rejecting
            // a chosen candidate would undo an earlier decision.
            if (!x || !xn || SeDecided(xn) || x->state.flags != 0) continue;
            // A conflict is waived when either side's parameters list the other's meta node under
            // eliminates. This is the relation ls_related_meta tests, so pick ignores the same
            // conflicts that are spared here.
            if (SeLists(mine, xn->meta) || (x->object && SeLists(SeMatchOf(x).eliminates, N->meta))) continue;
            x->state.flags = kLsConflictsDecision;
        }
    }
    return 0;
}

}  // namespace

namespace {
// Climbs from b through alive pairs and usable ancestors until it meets a. A candidate counts as
// below itself, and a chain of more than 100 steps counts as not below.
bool SeBelowFrom(const LsCandidate2* b, const LsCandidate2* a, int depth) {
    if (b == a) return true;
    if (!b || depth > 100) return false;
    const LsConvertNode* n = ls_candidate_node(b);
    for (int32_t l = 1; n && l < n->level_count; ++l) {
        const LsLevel* level = n->levels[l];
        for (int32_t g = 0; level && g < level->group_count; ++g) {
            const LsPairGroup* group = level->groups[g];
            if (!group || !ls_candidate_usable(group->ancestor)) continue;
            for (int32_t x = 0; x < group->pair_count; ++x) {
                const LsPair* p = group->pairs[x];
                if (p && p->own == b && p->alive == 1 && SeBelowFrom(group->ancestor, a, depth + 1)) return true;
            }
        }
    }
    return false;
}
}  // namespace

bool ls_is_below(const LsCandidate2* b, const LsCandidate2* a) { return SeBelowFrom(b, a, 0); }

// Symmetric in a and b: one listing in either direction is enough. Candidates lacking a node or an
// object are unrelated.
bool ls_related_meta(const LsCandidate2* a, const LsCandidate2* b) {
    const LsConvertNode* an = ls_candidate_node(a);
    const LsConvertNode* bn = ls_candidate_node(b);
    if (!an || !bn || !a->object || !b->object) return false;
    return SeLists(SeMatchOf(a).eliminates, bn->meta) || SeLists(SeMatchOf(b).eliminates, an->meta);
}

// Boxes are left, top, right, bottom. The type selects which edges of the extent the object is
// measured against. With E = 0,0,100,200 and O = 60,20,90,40, type 0x008 gives dy = 20 - 0 = 20
// and dx = 100 - 90 = 10. Types 0x001 and 0x100 leave dx at 0, and a combination of bits that has
// no case yields 0,0.
void ls_anchor_offset(const uint16_t* E, const uint16_t* O, int32_t type, int16_t* dx, int16_t* dy) {
    const int32_t cx = (E[0] + E[2]) / 2, cy = (E[1] + E[3]) / 2;
    int32_t x = 0, y = 0;
    const int32_t top = O[1] - E[1], mid = std::abs(cy - O[1]), bottom = E[3] - O[3];
    const int32_t left = O[0] - E[0], centre = std::abs(cx - O[0]), right = E[2] - O[2];
    switch (type) {
        case 0x001: y = top; break;
        case 0x002: y = top; x = left; break;
        case 0x004: y = top; x = centre; break;
        case 0x008: y = top; x = right; break;
        case 0x010:
        case 0x040: y = mid; x = centre; break;
        case 0x020: y = mid; x = left; break;
        case 0x080: y = mid; x = right; break;
        case 0x100: y = bottom; break;
        case 0x200: y = bottom; x = left; break;
        case 0x400: y = bottom; x = centre; break;
        case 0x800: y = bottom; x = right; break;
        default: break;
    }
    *dx = static_cast<int16_t>(x);
    *dy = static_cast<int16_t>(y);
}

// Picks the candidate nearest to the anchor its position flag names. The outputs are written only
// if one qualifies; otherwise best keeps the caller's value, which lets pick fall back on its
// belief choice.
uint32_t ls_bp2(LsCandidate2* const* c, int32_t n, int32_t* best, float* belief, const uint16_t* extent) {
    if (n <= 0 || !c) return 0;
    auto* d = static_cast<double*>(OCR_MALLOC(sizeof(double) * static_cast<size_t>(n)));
    if (!d) return kLsNoMemory;
    for (int32_t i = 0; i < n; ++i) {
        const LsCandidate2* ci = c[i];
        const LsConvertNode* node = ls_candidate_node(ci);
        // Candidates that fail the test below keep this distance. It lies above the 1000000000 the
        // search starts from, so they can become neither best nor runner-up.
        d[i] = 10000000000.0;
        if (!ci || !ci->object || !node || SeIsData(node) || ci->object->flags != 0 || ci->state.flags != 0 ||
            ci->state.top_support != node->state.top_support || ci->state.belief <= 0.01f)
            continue;
        const LsParams2* p = ls_object_params(node, ci->object);
        int16_t dx = 0, dy = 0;
        ls_anchor_offset(extent, ci->object->area, ls_params2_match(p).position_flag, &dx, &dy);
        // Vertical distance is scaled against horizontal: dx = 10, dy = 20 and a scale of 2 give
        // 50. The cast to uint16_t turns a negative offset into a large one, so an object 5 units
        // above the top edge gets dy = 65531 and ranks as far away.
        d[i] = static_cast<double>(static_cast<uint16_t>(dx)) +
               static_cast<double>(ls_params2_text(p).distance_scale) * static_cast<uint16_t>(dy);
    }
    double bd = 1000000000.0, sd = 1000000000.0;
    int32_t b = -1, s = -1;
    for (int32_t i = 0; i < n; ++i) {
        // Tracks the two smallest distances in one sweep. For 50, 30, 40 the best moves from index
        // 0 to 1, index 0 becomes runner-up, and then 40 replaces it. On a tie with the best, the
        // earlier candidate stays in front.
        if (d[i] < bd) {
            sd = bd;
            s = b;
            bd = d[i];
            b = i;
        } else if (d[i] < sd) {
            sd = d[i];
            s = i;
        }
    }
    OCR_FREE(d);
    if (b < 0) return 0;
    *best = b;
    *belief = c[b]->state.belief;
    // Flag 1 ignores the horizontal position, so objects on one line can lie almost equally near.
    // If the two boxes overlap vertically and the runner-up's rate is higher by more than 0.001,
    // it wins: 0.90 beats a nearer 0.80.
    if (s >= 0 && ls_params2_match(ls_object_params(ls_candidate_node(c[b]), c[b]->object)).position_flag == 1) {
        const LsObject* B = c[b]->object;
        const LsObject* S = c[s]->object;
        if (S->area[1] < B->area[3] && B->area[1] < S->area[3] && B->rate + 0.001f < S->rate) {
            *best = s;
            *belief = c[s]->state.belief;
        }
    }
    return 0;
}

uint32_t ls_select2(const DocStructure* doc, LsConvert* conv, LsConvertNode* root, const MetaLogicalStructure* meta,
                    const LsBooking* booking, LsWork* works, int32_t work_count) {
    if (!conv || !root) return kLsMissing;
    // Cycles: a pair dies when a shallower level reaches its own candidate
    // through an ancestor that hangs below the pair's ancestor.
    auto cut = [](LsConvertNode* n) {
        for (int32_t i = 1; i < n->level_count; ++i) {
            LsLevel* li = n->levels[i];
            for (int32_t g = 0; li && g < li->group_count; ++g) {
                LsPairGroup* G = li->groups[g];
                if (!G || !ls_candidate_usable(G->ancestor)) continue;
                for (int32_t x = 0; x < G->pair_count; ++x) {
                    LsPair* p = G->pairs[x];
                    if (!p || p->alive != 1 || !ls_candidate_usable(p->own)) continue;
                    // Only levels below i are compared. If C pairs with B on level 1 and with A on
                    // level 2, and B hangs below A, the direct pair A-C dies and the path A-B-C
                    // remains. The same ancestor on both levels also kills the deeper pair,
                    // because a candidate is below itself.
                    for (int32_t l = 1; l < i && p->alive == 1; ++l) {
                        const LsLevel* ll = n->levels[l];
                        for (int32_t h = 0; ll && h < ll->group_count && p->alive == 1; ++h) {
                            const LsPairGroup* H = ll->groups[h];
                            if (!H || !ls_candidate_usable(H->ancestor)) continue;
                            for (int32_t y = 0; y < H->pair_count; ++y)
                                if (H->pairs[y] && H->pairs[y]->own == p->own && H->pairs[y]->alive == 1 &&
                                    ls_is_below(H->ancestor, G->ancestor)) {
                                    p->alive = 0;
                                    break;
                                }
                        }
                    }
                }
            }
        }
    };
    for (int32_t k = 0; k < root->child_count; ++k) SePreOrder(root->children[k], cut);

    // An iteration decides at most one node, so node_count rounds are enough for the whole tree.
    // The loop ends earlier once no node can be picked.
    for (int32_t iter = 0; iter < conv->node_count; ++iter) {
        auto clear = [](LsConvertNode* n) { SeClearBeliefs(n); };
        // Scores are rebuilt from zero in every round, since the last decision has flagged
        // candidates that still contributed to the old ones.
        SePreOrder(root, clear);
        auto support = [](LsConvertNode* n) {
            LsLevel* l0 = SeLevel0(n);
            for (int32_t i = 0; l0 && i < l0->cand_count; ++i) {
                LsCandidate2* c = l0->cands[i];
                int32_t s = 0;
                if (SeCounts(c))
                    for (int32_t k = 0; k < n->child_count; ++k)
                        if (n->children[k]) s += SeSupport(c, n->children[k]);
                c->state.support = s;
                c->state.top_support = s;
            }
        };
        // Has to run bottom-up: SeSupport adds the support already stored on descendant
        // candidates.
        SePostOrder(root, support);
        // Hands the support at the head of a chain down to its members. If A has 5, B below it 2
        // and C below B 0, all three end with top_support 5. Pre-order matters, because B must be
        // raised before it passes its value on.
        auto spread = [](LsConvertNode* n) {
            LsLevel* l0 = SeLevel0(n);
            for (int32_t i = 0; l0 && i < l0->cand_count; ++i) {
                const LsCandidate2* c = l0->cands[i];
                auto raise = [c](LsConvertNode* d) {
                    SePairsFrom(d, c, [c](LsPair* p) {
                        if (SeCounts(p->own)) p->own->state.top_support = std::max(p->own->state.top_support, c->state.top_support);
                    });
                };
                SeDescendants(n, raise);
            }
        };
        SePreOrder(root, spread);
        // The node's value is the best of its candidates, and it serves below as the mark a
        // candidate must reach to be picked.
        auto top = [](LsConvertNode* n) {
            int32_t t = 0;
            LsLevel* l0 = SeLevel0(n);
            for (int32_t i = 0; l0 && i < l0->cand_count; ++i) t = std::max(t, l0->cands[i]->state.top_support);
            n->state.top_support = t;
        };
        SePreOrder(root, top);
        auto weak = [](LsConvertNode* n) {
            // A decided node keeps its choice: its other candidates already
            // lost to it, and flagging the chosen one would reopen the
            // decision, which never happens.
            if (SeDecided(n)) return;
            LsLevel* l0 = SeLevel0(n);
            for (int32_t i = 0; l0 && i < l0->cand_count; ++i) {
                LsCandidate2* c = l0->cands[i];
                if (!ls_candidate_usable(c)) continue;
                bool weaker = false;
                // A descendant with a higher top support than c is better served by a chain that
                // does not run through c. If its node has 5 and c has 3, c is rejected.
                auto test = [&](LsConvertNode* d) {
                    SePairsFrom(d, c, [&](const LsPair*) { weaker |= d->state.top_support > c->state.top_support; });
                };
                SeDescendants(n, test);
                if (weaker) c->state.flags = kLsWeakerThanDescendant;
            }
        };
        SePostOrder(root, weak);
        auto down = [](LsConvertNode* n) {
            for (int32_t l = 1; l < n->level_count; ++l) {
                LsLevel* level = n->levels[l];
                for (int32_t g = 0; level && g < level->group_count; ++g) {
                    LsPairGroup* G = level->groups[g];
                    if (!G || !SeCounts(G->ancestor)) continue;
                    LsCandidate2* A = G->ancestor;
                    for (int32_t x = 0; x < G->pair_count; ++x) {
                        LsPair* p = G->pairs[x];
                        if (!p || p->alive != 1 || !ls_candidate_usable(p->own)) continue;
                        // An ancestor that received no message starts a chain with its own
                        // evidence. This stands before the decided test, so ancestors of a decided
                        // node are seeded as well.
                        if (A->state.down < 0.00001f) A->state.down = SeCw(A);
                        if (SeDecided(n)) continue;
                        LsCandidate2* C = p->own;
                        // For A.down = 0.5, weight 0.8, rate 0.5 and distance 2 the message is 0.5
                        // * 0.8 * 0.5 / 2 = 0.1. A zero distance sends nothing rather than
                        // dividing by it.
                        p->message = p->distance != 0.0f ? A->state.down * C->state.weight * SeConf(C) / p->distance : 0.0f;
                        // The strongest message wins instead of a sum, so several weak ancestors
                        // do not add up to one good one.
                        C->state.down = std::max(C->state.down, p->message);
                    }
                }
            }
        };
        // Parents first, so that an ancestor's down value is settled before it is multiplied into
        // its descendants.
        for (int32_t k = 0; k < root->child_count; ++k) SePreOrder(root->children[k], down);
        auto up = [](LsConvertNode* n) {
            LsLevel* l0 = SeLevel0(n);
            for (int32_t i = 0; l0 && i < l0->cand_count; ++i) {
                LsCandidate2* c = l0->cands[i];
                if (!SeCounts(c)) continue;
                if (c->state.up < 0.00000001f) c->state.up = SeCw(c);
                if (SeDecided(n)) continue;
                auto add = [c](LsConvertNode* d) {
                    float best = 0.0f;
                    SePairsFrom(d, c, [&](const LsPair* p) {
                        if (!SeCounts(p->own) || p->distance == 0.0f) return;
                        if (p->own->state.up < 0.00000001f) p->own->state.up = SeCw(p->own);
                        // Within one descendant node the best pair counts, while the contributions
                        // of different nodes are added. With an own evidence of 0.4, a child's up
                        // of 0.5 and distance 2, this node offers 0.4 * 0.5 / 2 = 0.1.
                        best = std::max(best, SeCw(c) * p->own->state.up / p->distance);
                    });
                    c->state.up += best;
                };
                SeDescendants(n, add);
            }
        };
        for (int32_t k = 0; k < root->child_count; ++k) SePostOrder(root->children[k], up);
        auto final_ = [](LsConvertNode* n) {
            if (SeDecided(n)) return;
            LsLevel* l0 = SeLevel0(n);
            for (int32_t i = 0; l0 && i < l0->cand_count; ++i) {
                LsCandidate2* c = l0->cands[i];
                if (!ls_candidate_usable(c)) continue;
                const float cw = SeCw(c);
                // Both up and down already contain the candidate's own evidence, so one factor is
                // divided out. With up 0.6, down 0.1 and evidence 0.4 the belief is 0.15.
                c->state.belief = cw != 0.0f ? c->state.up * c->state.down / cw : 0.0f;
            }
        };
        SePreOrder(root, final_);
        for (int32_t w = 0; w < work_count; ++w) {
            if (const uint32_t r = ls_datarecord_pairs(doc, conv, &works[w])) return r;
            if (const uint32_t r = ls_datarecord_rows(doc, conv, &works[w])) return r;
        }
        uint16_t extent[4];
        ls_text_extent(doc, meta ? &meta->defaults : nullptr, booking, extent);
        LsConvertNode* P = nullptr;
        LsConvertNode* Q = nullptr;
        uint32_t err = 0;
        // Proposes a candidate for an undecided node and keeps the strongest item node in P and
        // the strongest other node in Q. After an error the remaining nodes are skipped and the
        // code is returned once the walk ends.
        auto pick = [&](LsConvertNode* N) {
            if (err || SeDecided(N)) return;
            LsLevel* l0 = SeLevel0(N);
            if (!l0) return;
            int32_t best = -1;
            float threshold = 0.01f;
            for (int32_t i = 0; i < l0->cand_count; ++i) {
                const LsCandidate2* c = l0->cands[i];
                // A candidate needs some support and must reach its node's top support, so belief
                // only ranks those on the best-supported chains.
                if (!ls_candidate_usable(c) || c->state.top_support == 0 || c->state.top_support != N->state.top_support)
                    continue;
                if (c->state.belief > threshold) {
                    threshold = c->state.belief;
                    best = i;
                }
            }
            // For item nodes with a position flag, nearness to the anchor overrides the belief
            // ranking if ls_bp2 finds a candidate.
            if (SeIsItem(N) && ls_params2_match(&N->meta->params).position_flag != 0) {
                float belief = 0.0f;
                if ((err = ls_bp2(l0->cands, l0->cand_count, &best, &belief, extent)) != 0) return;
            }
            if (best < 0) return;
            LsCandidate2* b = l0->cands[best];
            bool blocked = false;
            for (int32_t i = 0; i < b->state.item_conflict_count && !blocked; ++i) {
                const LsCandidate2* x = b->state.item_conflicts[i];
                if (!ls_candidate_usable(x) || ls_related_meta(b, x)) continue;
                const LsConvertNode* xn = ls_candidate_node(x);
                // A live rival blocks the choice if its node has higher top support, or if it ties
                // on top support and has the larger down value. The node is merely passed over
                // this round and can be picked once the rival is decided or rejected.
                blocked = (xn && xn->state.top_support > N->state.top_support) ||
                          (x->state.top_support == b->state.top_support && x->state.down > b->state.down);
            }
            for (int32_t i = 0; SeIsData(N) && i < b->state.data_conflict_count && !blocked; ++i) {
                const LsCandidate2* x = b->state.data_conflicts[i];
                blocked = ls_candidate_usable(x) && !ls_related_meta(b, x) && x->state.down > b->state.down;
            }
            if (blocked) return;
            // Provisional: state stays 0, so the node still counts as undecided. The slot
            // comparison below needs the pointer to read the down value of the current leader.
            N->state.chosen = b;
            LsConvertNode*& slot = SeIsItem(N) ? P : Q;
            if (!slot || !slot->state.chosen || b->state.down > slot->state.chosen->state.down) slot = N;
        };
        SePreOrder(root, pick);
        if (err) return err;
        // Item nodes take precedence: another node is decided only in a round that yields no item
        // node.
        LsConvertNode* N = P && !SeDecided(P) ? P : (Q && !SeDecided(Q) ? Q : nullptr);
        if (!N) break;
        SeDecideNode(N, N->state.chosen);
        ls_kill_crossing_decided2(conv);
    }
    return 0;
}

// Settles undecided item nodes with exactly one candidate that is usable and free of live
// conflicts. Unlike SeDecideNode it flags neither siblings nor conflicting candidates.
uint32_t ls_fix_unique2(const DocStructure*, LsConvert* conv) {
    if (!conv) return kLsMissing;
    auto free_of_conflicts = [](const LsCandidate2* c) {
        for (int32_t i = 0; i < c->state.item_conflict_count; ++i) {
            const LsCandidate2* x = c->state.item_conflicts[i];
            // A conflict counts only while the rival and its object are both unflagged. Two sole
            // candidates that list each other as live conflicts therefore hold each other back,
            // and neither node is decided.
            if (x && x->state.flags == 0 && x->object && x->object->flags == 0) return false;
        }
        return true;
    };
    for (int32_t n = 0; n < conv->node_count; ++n) {
        LsConvertNode* node = conv->nodes[n];
        if (!SeIsItem(node) || SeDecided(node)) continue;
        LsLevel* l0 = SeLevel0(node);
        if (!l0 || l0->cand_count == 0) continue;
        int32_t count = 0;
        LsCandidate2* first = nullptr;
        for (int32_t i = 0; i < l0->cand_count; ++i) {
            LsCandidate2* c = l0->cands[i];
            if (!ls_candidate_usable(c) || !free_of_conflicts(c)) continue;
            ++count;
            if (!first) first = c;
        }
        // With none left there is nothing to choose, and with two or more the choice is open, so
        // the node stays undecided in both cases.
        if (count == 1) {
            node->state.state = kLsDecidedUnique;
            node->state.chosen = first;
        }
    }
    return 0;
}
