/*
 * Chooses between rival ways of cutting a line by having the language evaluation score them.
 * lang_path_kbest finds the cheapest paths through the hypotheses and stores them, cheapest first,
 * in slots that own arrays of pointers. lang_path_choose links these paths one after another, has
 * lang_path_build_request turn each into a post-checked list of characters with spaces, and keeps
 * the one with the lowest score. The paths share their hypotheses, which carry a single set of
 * links, so one path can be linked at a time. On failure the result is a null path, and the slots
 * are freed either way.
 */
#include "ocr/Lineexe/LangPathChoice.h"

#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/Eqpitch.h"
#include "ocr/Lineexe/LangPathPostChecks.h"
#include "ocr/Lineexe/LineBaselines.h"
#include "ocr/Lineexe/LineRecogniserSteps.h"
#include "ocr/Lineexe/PathSearch.h"
#include "ocr/Lineexe/SymbolCodes.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/Lineexe/SpaceInsertion.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr uint16_t kDropCode = 0xFFFE;

// Cuts towards zero: 101 scaled by 0.85 is 85.85 and gives 85.
int32_t Scale(int32_t v, double f) { return static_cast<int32_t>(static_cast<double>(v) * f); }
bool LangPathChoiceIn(uint16_t c, std::initializer_list<uint16_t> set) { return std::find(set.begin(), set.end(), c) != set.end(); }
bool Range(uint16_t c, uint16_t lo, uint16_t hi) { return c >= lo && c <= hi; }

// The cost of a candidate of distance d for a hypothesis of first code c
// spanning s boxes, without the oversize penalty.
int32_t BaseCost(uint16_t c, uint16_t d, int s, bool vertical, const RecognitionWork* work) {
    // Weighting by the span makes different cuts comparable: one hypothesis over 3 boxes at
    // distance 100 costs 300, as much as three single ones at 100 each.
    int32_t v = static_cast<int32_t>(d) * s;
    // A null work or global counts as no option set.
    const uint16_t options = work && work->global ? static_cast<uint16_t>(work->global->dictionary_flags) : 0;
    if (!vertical) {
        if ((options & kOptVoicedMarkBonus) && (options & kOptShiftJisPostCheckOff) &&
            (code_page_bits & kCodePageShiftJis) && (c == 0xDE || c == 0xDF))
            v = Scale(v, 0.85);
        // The code sets of these discounts do not overlap, so at most one applies. A lower cost
        // favours paths through these codes: 200 drops to 120 here and to 160 in the next branch.
        if (c == 0x838B || c == 0xD9)
            v = Scale(v, 0.6);
        else if (LangPathChoiceIn(c, {0x82A2, 0x82C9, 0x838A, 0xD8, 0x89BB, 0x82AF, 0xAF, 0xC2, 0xC2DE, 0xCA, 0xCADE, 0xCADF}) ||
                 Range(c, 0x8362, 0x8364) || Range(c, 0x836E, 0x8370))
            v = Scale(v, 0.8);
    }
    return v;
}

int32_t VerticalBonus(int32_t v, uint16_t c) {
    // Vertical lines get this list in place of the horizontal discounts, which BaseCost skips for
    // them.
    if (Range(c, 0x8362, 0x8364) || c == 0x82A3 || c == 0x82A4 || c == 0x8389) return Scale(v, 0.8);
    return v;
}

// A strict order by first box, then last box, as the sort requires: span 0-1 comes before 0-2, and
// both come before 1-1.
bool SpanBefore(int16_t af, int16_t al, int16_t bf, int16_t bl) { return af != bf ? af < bf : al < bl; }

}  // namespace

// The cost the path search uses. The discounts go by the code of the first candidate whatever cand
// is, so the candidates of one node differ by their distances alone. The size penalties of
// lang_path_cost are not part of it.
int32_t kth_dp_cost(const KthNode& node, int cand, const TextLineNode& line, const RecognitionWork* work) {
    const bool vertical = line.dir == kVerticalLine;
    const uint16_t c = node.cands[0].code;
    int32_t v = BaseCost(c, node.cands[cand].dist, node.last - node.first + 1, vertical, work);
    return vertical ? VerticalBonus(v, c) : v;
}

// The cost written into the request. The line size comes from first_line, and the size penalties
// multiply a cost that already includes the span and any horizontal discount.
int32_t lang_path_cost(const CutHypothesis& h, int cand, int vertical, const TextLineNode& first_line,
                       const RecognitionWork* work) {
    const uint16_t c = h.cands[0].code;
    int32_t v = BaseCost(c, h.cands[cand].dist, h.last - h.first + 1, vertical != 0, work);
    const uint16_t options = work && work->global ? static_cast<uint16_t>(work->global->dictionary_flags) : 0;
    const double penalty = (options & kOptWideMerge) ? 1.5 : 3.0;
    const int lw = first_line.x2 - first_line.x1, lh = first_line.y2 - first_line.y1;
    const int hw = h.x2 - h.x1, hh = h.y2 - h.y1;
    if (!vertical) {
        const double f = LangPathChoiceIn(c, {0x4D, 0x57, 0x6D, 0x77, 0x826C, 0x8276, 0x828D, 0x8297}) ? 1.5 : 1.3;
        if (hw > lh * f) v = Scale(v, penalty);
    } else {
        if (hh > lw * 1.2) v = Scale(v, penalty);
        if (hh < 0.6 * lw && hw > 0.5 * lw) v = Scale(v, 2.2);
        v = VerticalBonus(v, c);
    }
    return v;
}

// Finds the k cheapest chains of nodes that lead from the first box to the last without gap or
// overlap. The nodes must be sorted by span, because predecessors are sought among earlier nodes.
// out receives the paths cheapest first, each closed by a step of -1, and needs room for k *
// (count + 1) steps. Returns the number of paths, or -1 when memory runs out.
int kth_dp_match(KthNode* nodes, int count, const TextLineNode& line, int k, int per_node, KthStep* out,
                 RecognitionWork* work) {
    // A node has LANG_PATH_K states, so k may not exceed that.
    k = std::clamp(k, 1, LANG_PATH_K);
    per_node = std::max(per_node, 1);
    struct Combo {
        int32_t cost;
        int32_t pred_node;
        int32_t pred_state;
        int32_t cand;
    };
    // Start costs of each node's candidates.
    auto* start = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(std::max(count, 1)) * k, sizeof(int32_t)));
    if (!start) return -1;
    // Row i has k entries, one per candidate rank. An unused rank, or a node whose first code is
    // CODE_NONE, gets kMissingCandidateCost instead of being left out, so a box without a reading
    // can still be part of a path.
    for (int i = 0; i < count; ++i)
        for (int s = 0; s < k; ++s)
            start[i * k + s] = nodes[i].cands[0].code == CODE_NONE || s >= nodes[i].used
                                   ? kMissingCandidateCost
                                   : kth_dp_cost(nodes[i], s, line, work);
    // An upper bound: at most count earlier nodes with k states and per_node candidates each. The
    // list of ends needs no more than count * k. The + 1 keeps the size above zero when count is
    // 0.
    const int room = count * k * per_node + 1;
    auto* combos = static_cast<Combo*>(OCR_CALLOC(room, sizeof(Combo)));
    if (!combos) {
        OCR_FREE(start);
        return -1;
    }
    const auto order = [](const Combo& a, const Combo& b) {
        // On equal cost the earlier predecessor wins, and the stable sort settles what is still
        // equal by insertion order, so results are repeatable.
        return a.cost != b.cost ? a.cost < b.cost : a.pred_node < b.pred_node;
    };
    int16_t max_last = -1;
    for (int i = 0; i < count; ++i) {
        KthNode& n = nodes[i];
        max_last = std::max(max_last, n.last);
        n.state_count = 0;
        // All states start as unreached; state_count says how many are filled, and the later loops
        // read no further than that.
        for (int s = 0; s < LANG_PATH_K; ++s) n.states[s] = KthState{i, -1, -1, s, 0, kNoPathCost, n.hyp};
        // A node at the first box starts a path with its best candidate and no predecessor. The
        // pred_node of -1 is what later ends the walk back.
        if (n.first <= 0) {
            n.states[0].cost = start[i * k];
            n.state_count = 1;
            continue;
        }
        int m = 0;
        for (int j = 0; j < i; ++j) {
            // Spans must join exactly: a node that starts at box 3 can follow only nodes that end
            // at box 2.
            if (nodes[j].last != n.first - 1) continue;
            // The maximum with 1 lets a node without candidates through, at the missing cost.
            for (int s = 0; s < nodes[j].state_count; ++s)
                for (int c = 0; c < std::max(n.used, 1) && c < per_node && m < room; ++c)
                    combos[m++] = Combo{nodes[j].states[s].cost + start[i * k + c], j, s, c};
        }
        std::stable_sort(combos, combos + m, order);
        for (int s = 0; s < std::min(m, k); ++s) {
            n.states[s] = KthState{i, combos[s].pred_node, combos[s].pred_state, s, combos[s].cand, combos[s].cost, n.hyp};
            // Unreached states are not counted. A node that nothing leads to keeps a state_count
            // of 0 and so serves neither as predecessor nor as end.
            if (combos[s].cost != kNoPathCost) ++n.state_count;
        }
    }
    // The ends: states of the nodes reaching the line's last box.
    int m = 0;
    // Without discounts, A over box 0 at distance 100 and B over box 1 at 120 cost 220 together,
    // while M over both at 90 costs 180. B and M both end at the last box, so M gives the first
    // path and A-B the second.
    for (int i = 0; i < count; ++i)
        if (nodes[i].last == max_last)
            for (int s = 0; s < nodes[i].state_count && m < room; ++s)
                combos[m++] = Combo{nodes[i].states[s].cost, i, s, 0};
    std::stable_sort(combos, combos + m, order);
    const int paths = std::min(m, k);
    KthStep* w = out;
    for (int p = 0; p < paths; ++p) {
        KthStep* begin = w;
        // The walk goes from the end back along the predecessors, and the steps are then reversed
        // into reading order. A predecessor is an earlier node, so a path has at most count steps.
        for (int node = combos[p].pred_node, state = combos[p].pred_state; node >= 0;) {
            const KthState& st = nodes[node].states[state];
            *w++ = KthStep{nodes[node].hyp, st.cand, state};
            const int pn = st.pred_node, ps = st.pred_state;
            node = pn;
            state = ps;
        }
        std::reverse(begin, w);
        *w++ = KthStep{-1, -1, -1};
    }
    OCR_FREE(combos);
    OCR_FREE(start);
    return paths;
}

// Keeps the slots sorted, cheapest first. A path goes to the first slot that is free or dearer, so
// an equal cost queues behind: with 100 and 200 held, a new 200 lands third if k allows. Returns
// the place counted from 1, 0 when the path is too dear, or -1 without memory, with the slots
// unchanged.
int lang_path_insert_path(LangPathSlot* slots, int k, CutHypothesis* const* hyps, int length, int32_t cost) {
    int at = -1;
    for (int i = 0; i < k && at < 0; ++i)
        if (!slots[i].hyps || slots[i].cost > cost) at = i;
    if (at < 0) return 0;
    auto* copy = static_cast<CutHypothesis**>(OCR_CALLOC(std::max(length, 1), sizeof(CutHypothesis*)));
    if (!copy) return -1;
    std::memcpy(copy, hyps, sizeof(CutHypothesis*) * static_cast<size_t>(length));
    // The last slot drops off the list, so its array is freed before the shift overwrites the
    // pointer. The shift hands the other arrays on, which is why slots[at] is replaced without a
    // free.
    OCR_FREE(slots[k - 1].hyps);
    for (int i = k - 1; i > at; --i) slots[i] = slots[i - 1];
    slots[at] = LangPathSlot{cost, length, copy};
    return at + 1;
}

CutHypothesis* lang_path_link_path(int i, LangPathSlot* slots, int k) {
    // An index past the slots falls back to the cheapest path.
    if (i >= k) i = 0;
    LangPathSlot& s = slots[i];
    if (!s.hyps || s.length <= 0) return nullptr;
    for (int j = 0; j < s.length; ++j) {
        // The links are written into the shared hypotheses and overwrite those of a path linked
        // earlier.
        s.hyps[j]->next = j + 1 < s.length ? s.hyps[j + 1] : nullptr;
        s.hyps[j]->back = j ? s.hyps[j - 1] : nullptr;
    }
    return s.hyps[0];
}

// Frees the pointer arrays but not the hypotheses they point at, and leaves the slots empty.
void lang_path_free_path_slots(LangPathSlot* slots, int k) {
    for (int i = 0; i < k; ++i) {
        OCR_FREE(slots[i].hyps);
        slots[i] = LangPathSlot{0, 0, nullptr};
    }
}

// Sorts hyps in place, so an index or pointer taken before the call may mean another hypothesis
// afterwards. Returns 0, -1 when memory runs out, or -2 when a path is longer than
// kLangPathMaxLength. After a failure the slots can already hold paths, which the caller has to
// free.
int lang_path_kbest(CutHypothesis* hyps, int count, const TextLineNode& line, LangPathSlot* slots, int k,
                    RecognitionWork* work) {
    for (int i = 0; i < count; ++i) hyps[i].on_path = 0;
    std::stable_sort(hyps, hyps + count, [](const CutHypothesis& a, const CutHypothesis& b) {
        return hyp_span_order(&a, &b) < 0;
    });
    if (count <= 0) return 0;
    auto* nodes = static_cast<KthNode*>(OCR_CALLOC(count, sizeof(KthNode)));
    // A path takes at most count steps plus its end mark: 3 paths over 10 hypotheses need 33
    // steps.
    auto* steps = static_cast<KthStep*>(OCR_CALLOC(static_cast<size_t>(k) * (count + 1), sizeof(KthStep)));
    auto* path = static_cast<CutHypothesis**>(OCR_CALLOC(kLangPathMaxLength, sizeof(CutHypothesis*)));
    int result = 0;
    if (!nodes || !steps || !path) {
        result = -1;
    } else {
        for (int i = 0; i < count; ++i) {
            KthNode& n = nodes[i];
            const CutHypothesis& h = hyps[i];
            n.hyp = i;
            while (n.cand_count < kLineCandidates && h.cands && h.cands[n.cand_count].code != kDropCode) ++n.cand_count;
            // Just the best candidate enters the search, so the paths found differ in how they cut
            // the line and not in the candidates they pick.
            n.used = std::min(n.cand_count, 1);
            if (h.cands) std::memcpy(n.cands, h.cands, sizeof(CandidatePair) * static_cast<size_t>(n.cand_count));
            for (int c = n.cand_count; c < kLineCandidates; ++c) n.cands[c] = CandidatePair{0, 0};
            // CODE_NONE is what makes kth_dp_match give this node the missing cost.
            if (n.cand_count == 0) n.cands[0] = CandidatePair{CODE_NONE, 0};
            n.first = h.first;
            n.last = h.last;
            n.mark = h.state;
        }
        std::stable_sort(nodes, nodes + count,
                         [](const KthNode& a, const KthNode& b) { return SpanBefore(a.first, a.last, b.first, b.last); });
        const int paths = kth_dp_match(nodes, count, line, k, 1, steps, work);
        if (paths < 0) result = -1;
        const KthStep* s = steps;
        for (int p = 0; p < paths && result == 0; ++p) {
            int length = 0;
            int32_t cost = 0;
            for (; s->hyp >= 0; ++s) {
                if (length >= kLangPathMaxLength) {
                    result = -2;
                    break;
                }
                path[length++] = &hyps[s->hyp];
                // State costs are cumulative, so the value left after the last step is the cost of
                // the whole path. The step's number indexes nodes as well as hyps, which requires
                // both arrays to keep the same span order.
                cost = nodes[s->hyp].states[s->state].cost;
            }
            if (result) break;
            ++s;  // past the end mark
            // A result of 0 is no failure; the path was merely too dear for the slots.
            if (lang_path_insert_path(slots, k, path, length, cost) < 0) result = -1;
        }
    }
    OCR_FREE(nodes);
    OCR_FREE(steps);
    OCR_FREE(path);
    return result;
}

namespace {

template <typename F>
void LangPathChoiceForEachChar(TextLineNode* chain, F&& f) {
    for (TextLineNode* l = chain; l; l = l->next)
        for (int16_t c = 0; l->cands && c < l->count; ++c) f(*l, c);
}

int ChainLength(const TextLineNode* chain) {
    int n = 0;
    for (; chain; chain = chain->next) ++n;
    return n;
}

// The chain's post-checks, in the order of the recogniser's own.
int32_t PostCheckChain(TextLineNode* chain, int vertical, const LangPathParams& params, RecognitionWork* work) {
    GlobalData* g = work->global;
    const int n = ChainLength(chain);
    // Two sets of baselines are kept: the letter case step uses the one from pass 0, the small
    // kana step the one from pass 1.
    auto* first = static_cast<LineBaseline*>(OCR_CALLOC(std::max(n, 1), sizeof(LineBaseline)));
    auto* second = static_cast<LineBaseline*>(OCR_CALLOC(std::max(n, 1), sizeof(LineBaseline)));
    int32_t r = REC_OK;
    if (!first || !second) r = REC_NO_MEMORY;
    if (!r && !vertical) {
        // The order matters: the second fit runs after the first has extended the frames. The
        // chain stops at the first nonzero status, which stays in r, so the body has nothing to
        // do.
        if ((r = checkchar2_fit_line_baselines(chain, first, n, 0)) ||
            (r = checkchar2_extend_frames(chain, first, params.image_height, 0)) ||
            (r = checkchar2_fit_line_baselines(chain, second, n, 1)) ||
            (r = checkchar2_extend_frames(chain, second, params.image_height, 1))) {
        }
    }
    if (!r) {
        const bool sjis_checks = (code_page_bits & kCodePageShiftJis) &&
                                 !(static_cast<uint16_t>(g->dictionary_flags) & kOptShiftJisPostCheckOff);
        LangPathChoiceForEachChar(chain, [&](TextLineNode& line, int16_t c) {
            CandidatePair* pairs = line.cands[c].pairs;
            if (sjis_checks) {
                lang_path_fix_path_candidates(line.chars[c], pairs, vertical ? 2 : 1, kLineCandidates,
                                              checkchar_line_max_height(&line), params.image, params.image_width,
                                              work);
                if (vertical) {
                    // Searching from the end skips the unused tail, while a zero code between two
                    // candidates does not stop the conversion. The conversion precedes the
                    // marking, which thus sees the outgoing codes.
                    int last = kLineCandidates - 1;
                    while (last >= 0 && pairs[last].code == 0) --last;
                    for (int j = 0; j <= last; ++j) pairs[j].code = private_to_sjis_symbol(pairs[j].code);
                }
                checkchar_mark_unique_codes(pairs, kLineCandidates);
                g->category_word |= g->twin_categories;
            } else {
                // The column forms' internal codes leave as Shift_JIS codes
                // without the post-check as well: no code page has them.
                if (vertical)
                    for (int j = 0; j < kLineCandidates && pairs[j].code; ++j)
                        pairs[j].code = private_to_sjis_symbol(pairs[j].code);
                checkchar_mark_unique_codes(pairs, kLineCandidates);
            }
        });
        // The loop sets these bits again after each Shift_JIS character, so they are removed once
        // here, before the case and kana steps.
        g->category_word &= ~g->twin_categories;
        if (!vertical) {
            // The kana step runs only if the case step succeeded, and the codes are marked again
            // only after both, since the first marking came before them.
            if (!(r = lang_path_case_by_xheight(chain, first, 0, work)) &&
                !(r = lang_path_small_kana_by_baseline(chain, second, work)))
                LangPathChoiceForEachChar(chain, [&](TextLineNode& line, int16_t c) {
                    checkchar_mark_unique_codes(line.cands[c].pairs, kLineCandidates);
                });
        }
    }
    OCR_FREE(first);
    OCR_FREE(second);
    return r;
}

}  // namespace

// Turns one path into a character list that the caller frees through request->chars. The
// post-checks and the space insertion walk chain, so line_copy has to be linked into it for the
// path to reach them. When status is not REC_OK, or no record remains, the request stays empty.
void lang_path_build_request(uint32_t, uint32_t option_word, uint32_t, LineProgressFn, CutHypothesis* path,
                             OcrResultSet* request, int ncand, int32_t* status, int vertical, TextLineNode* chain,
                             TextLineNode* line_copy, const LangPathParams& params, RecognitionWork* work) {
    *status = REC_OK;
    *request = OcrResultSet{};
    ncand = std::clamp(ncand, 1, kLineCandidates);
    // 1-2. The path into the line copy, each candidate at its request cost.
    int n = 0;
    for (CutHypothesis* p = path; p; p = p->next) {
        // This marks the candidates of the hypothesis itself, not those of the copy made below;
        // the option bit switches it off.
        if (!(option_word & 0x00800000u)) checkchar_mark_unique_codes_line(p->cands, ncand);
        ++n;
    }
    auto* cands = static_cast<CandidateNode*>(OCR_CALLOC(std::max(n, 1), sizeof(CandidateNode)));
    auto* chars = static_cast<CharBoxNode*>(OCR_CALLOC(std::max(n, 1), sizeof(CharBoxNode)));
    if (!cands || !chars) {
        OCR_FREE(cands);
        OCR_FREE(chars);
        *status = REC_NO_MEMORY;
        return;
    }
    int k = 0;
    for (CutHypothesis* p = path; p; p = p->next, ++k) {
        // All kLineCandidates pairs are filled, whatever ncand is. From here on dist holds a path
        // cost instead of the classifier's distance.
        for (int j = 0; j < kLineCandidates; ++j)
            cands[k].pairs[j] = {p->cands[j].code,
                                 static_cast<uint16_t>(lang_path_cost(*p, j, vertical, *chain, work) & 0xFFFF)};
        CharBoxNode& b = chars[k];
        line_rec_box_from_hypothesis(*p, &b);
        b.next = k + 1 < n ? &chars[k + 1] : nullptr;
        b.prev = k ? &chars[k - 1] : nullptr;
    }
    line_copy->count = static_cast<int16_t>(n);
    line_copy->cands = cands;
    // An empty path leaves chars null, and its one-element array is freed at once; cands stays
    // until release_copy.
    line_copy->chars = n ? chars : nullptr;
    if (!n) OCR_FREE(chars);
    // The exits below all run this, because line_copy serves the next path as well and must not
    // keep pointing at the arrays of this one.
    const auto release_copy = [&] {
        OCR_FREE(line_copy->cands);
        OCR_FREE(line_copy->chars);
        line_copy->cands = nullptr;
        line_copy->chars = nullptr;
        line_copy->count = 0;
    };

    // 3. The chain's post-checks.
    if (const int32_t r = PostCheckChain(chain, vertical, params, work)) {
        release_copy();
        *status = r;
        return;
    }

    // 4-5. Spaces, on the ink boxes of an equal-pitch grid.
    const uint16_t options = static_cast<uint16_t>(work->global->dictionary_flags);
    const bool grid = (options & 0x0800) && (options & 0x0400);
    int16_t* saved = nullptr;
    if (grid) {
        // Four values are saved per box over the whole chain: 12 characters need 48. An empty
        // chain still gets one entry, so a null pointer can only mean failure.
        size_t all = 0;
        for (const TextLineNode* l = chain; l; l = l->next) all += static_cast<size_t>(std::max<int>(l->count, 0));
        saved = static_cast<int16_t*>(OCR_CALLOC(std::max<size_t>(all, 1), 4 * sizeof(int16_t)));
        if (!saved) {
            release_copy();
            *status = REC_NO_MEMORY;
            return;
        }
        eqpitch_save_frames(chain, saved);
    }
    const int left = static_cast<int16_t>(params.region[3] & 0xFFFF), top = static_cast<int16_t>(params.region[3] >> 16);
    const int right = static_cast<int16_t>(params.region[4] & 0xFFFF), bottom = static_cast<int16_t>(params.region[4] >> 16);
    // Width goes into the low half and height into the high half: corners (16, 32) and (656, 512)
    // give 640 by 480, packed as 0x01E00280. The mask keeps a negative width out of the upper
    // half.
    const uint32_t extent = static_cast<uint32_t>((right - left) & 0xFFFF) | static_cast<uint32_t>(bottom - top) << 16;
    const int lines_rules_off = (code_page_bits & kCodePageShiftJis) && !(option_word & 0x80000000u) ? 0 : 1;
    SpaceRecordSet set{};
    const SpaceInk ink{params.image, params.image_width, params.image_height};
    const int spaced = spaceins_insert_spaces_ink(
        chain, &set, 0, extent, vertical ? 2 : 1, std::max<int>(params.char_height, 1),
        std::max<int>(params.char_width, 1), (option_word & 0x40000000u) ? 1 : 0, lines_rules_off,
        work->global ? work->global->category_word : 0xFFFFFFFFu, &ink);
    if (grid) {
        // Has to come before release_copy, which frees the copy's boxes.
        eqpitch_restore_frames(chain, saved);
        OCR_FREE(saved);
    }
    release_copy();
    if (spaced) {
        // The records are released on failure too, whatever the insertion had put there.
        OCR_FREE(set.records);
        uint32_t st = static_cast<uint32_t>(spaced);
        *status = static_cast<int32_t>(merge_error_code(&st, 0x20000));
        return;
    }

    // 6-7. The records before the first dropped one, the last marked, as the request.
    int taken = 0;
    while (taken < set.record_count && set.records[taken].r.candidates[0].code != kDropCode) ++taken;
    if (taken > 0) {
        // The last kept record becomes the end mark and loses its own first code: with the first
        // kDropCode at index 4, taken is 4 and record 3 is overwritten.
        set.records[taken - 1].r.candidates[0].code = kDropCode;
        auto* out = static_cast<OcrCharResult*>(OCR_CALLOC(taken, sizeof(OcrCharResult)));
        if (!out) {
            OCR_FREE(set.records);
            *status = REC_NO_MEMORY;
            return;
        }
        // The x shift is rounded down to a multiple of 8, so 21 becomes 16, while y is used as it
        // is.
        const int dx = left & ~7, dy = top;
        const bool euc_kr = (code_page_bits & kCodePageEucKr) != 0;
        for (int i = 0; i < taken; ++i) {
            OcrCharResult& r = out[i];
            r = set.records[i].r;
            const uint16_t code = r.candidates[0].code;
            if (code == kOcrCodeLineEnd || code == kDropCode) {
                r.box = r.second_box = OcrBox{};
            } else if (code == 0x20 || code == 0x8140) {
                // Under EUC-KR a space keeps its second box, shifted; with other code pages both
                // its boxes are emptied.
                if (euc_kr)
                    rect_offset_nonempty(&r.second_box, dx, dy);
                else
                    r.box = r.second_box = OcrBox{};
            } else {
                rect_offset_nonempty(&r.box, dx, dy);
                rect_offset_nonempty(&r.second_box, dx, dy);
            }
        }
        request->chars = out;
        request->char_count = static_cast<uint32_t>(taken);
    }
    OCR_FREE(set.records);
}

CutHypothesis* lang_path_choose(CutHypothesis* hyps, int count, int vertical, TextLineNode* chain,
                                TextLineNode* line_copy, const LangPathParams& params, RecognitionWork* work) {
    LangPathSlot slots[LANG_PATH_K] = {};
    // The search runs before the flag is tested, so hyps comes back sorted with on_path cleared
    // even when null is returned because of the flag.
    if (lang_path_kbest(hyps, count, *line_copy, slots, LANG_PATH_K, work) < 0 || params.lang_model_flag != 1) {
        lang_path_free_path_slots(slots, LANG_PATH_K);
        return nullptr;
    }
    int best = -1;
    int32_t best_score = 0;
    bool failed = false;
    for (int i = 0; i < LANG_PATH_K && slots[i].hyps && !failed; ++i) {
        CutHypothesis* path = lang_path_link_path(i, slots, LANG_PATH_K);
        OcrResultSet request{};
        int32_t st = REC_OK;
        lang_path_build_request(params.direction_word, params.option_word, params.second_option_word,
                                params.callback, path, &request, kLineCandidates, &st, vertical, chain, line_copy,
                                params, work);
        // The lock is tried only after the request succeeded, and a lock that was not obtained is
        // not released. request.chars may be null here.
        if (st != REC_OK || global_lock_lang() != 0) {
            OCR_FREE(request.chars);
            failed = true;
            break;
        }
        int32_t score = 0;
        // The words are passed by address, so each path gets fresh copies and a change cannot
        // reach params or the next path.
        uint32_t words[3] = {params.direction_word, params.option_word, params.second_option_word};
        LangLattice lattice{request.chars, static_cast<uint16_t>(request.char_count)};
        const LangLine line{static_cast<uint8_t>(vertical), static_cast<uint16_t>(params.option_word & 0xFFFF), 1};
        const uint32_t r = lang_path_evaluate(&score, line, &lattice, &words[0], &words[1], &words[2], 1);
        // Freed through lattice, which the evaluation received by address, rather than through
        // request.
        OCR_FREE(lattice.chars);
        // The unlock stands first so that it also runs after a failed evaluation; with the
        // operands swapped the lock would stay held.
        if (global_unlock_lang() != 0 || r != 0) {
            failed = true;
            break;
        }
        // The lowest score wins. On a tie the earlier slot stays, which holds the path of lower or
        // equal cost.
        if (best < 0 || score < best_score) {
            best = i;
            best_score = score;
        }
    }
    // Later tries have overwritten the links, so the winner is linked once more. A failure on one
    // path discards a winner found before it.
    CutHypothesis* chosen = failed || best < 0 ? nullptr : lang_path_link_path(best, slots, LANG_PATH_K);
    // The chosen path consists of elements of hyps, so it outlives the slots.
    lang_path_free_path_slots(slots, LANG_PATH_K);
    return chosen;
}
