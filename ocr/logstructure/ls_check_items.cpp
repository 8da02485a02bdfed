// Keyword checks: the check lists of a node definition tested against its
// candidates (texts required in a candidate's own characters, texts looked
// for around it), and the test that finds text lines of bar-like strokes.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsServices.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>
#include <cstring>

namespace {

// How many bytes of text at pos the candidate code matches: 2 for a
// two-byte code spelled there, 1 for a one-byte code or the full-width form
// of the byte, else 0.
int MatchCode(uint16_t code, const uint8_t* text, size_t pos) {
    const uint8_t hi = static_cast<uint8_t>(code >> 8), lo = static_cast<uint8_t>(code & 0xFF);
    if (hi == 0) return text[pos] == lo ? 1 : 0;
    // Reading one byte ahead stays within the string: hi is not zero, so a match at pos means pos
    // is not the terminator.
    if (text[pos] == hi && text[pos + 1] == lo) return 2;
    return ls_mbbtombc(text[pos]) == code ? 1 : 0;
}

// Whether a candidate code reads as the Latin letter `byte` the way the
// item words' labelling takes it: its other case in either width, or, for a
// capital O, a ring (○, ◯, ◎, 〇). The labelling lets a label's letter match
// so (a bold serif O read "０", "o"; a geometric O read "◎", "ｏ", the
// capital sixth), and the item's own-text test, comparing the codes as they
// stand, then turned down the label the item words had found: the first
// tree lost the key with its value, where the second, whose label check is
// the matched letters' share, keeps it. This departs from the test's plain
// comparison of codes, for a label's letters in the item test alone.
bool LabelLetterRead(uint16_t code, uint8_t byte) {
    const bool upper = byte >= 'A' && byte <= 'Z', lower = byte >= 'a' && byte <= 'z';
    if (!upper && !lower) return false;
    // A one-byte code is widened first, so a single comparison with the widened other case covers
    // both widths.
    const uint16_t read = code < 0x100 ? ls_mbbtombc(static_cast<uint8_t>(code)) : code;
    // ASCII cases lie 0x20 apart: 'A' at 0x41 gives 'a' at 0x61.
    const uint8_t other = static_cast<uint8_t>(upper ? byte + 0x20 : byte - 0x20);
    if (read == ls_mbbtombc(other)) return true;
    return byte == 'O' && (code == 0x819B || code == 0x81FC || code == 0x819D || code == 0x815A);
}

// Looks the character up by address and answers from its first place in the extract: true only
// when the word entry there is 0. Without char_words, or for a character that is not the extract's
// own, the answer is false.
bool IsOwnJoined(const LsExtract* e, const DocChar* c) {
    for (int32_t i = 0; e->chars && i < e->num; ++i)
        if (e->chars[i] == c) return e->char_words && e->char_words[i] == 0;
    return false;
}

// Collects the characters around the candidate, then follows `text` through them byte by byte. A
// complete run marks the candidate as kLsCandChecked, but only if it had no flag, so earlier
// verdicts stand. An empty text counts as found at once. Not finding the text is no error and
// changes nothing.
uint32_t InText(const DocStructure* doc, const LsParams* params, const LsBooking* stats, LsCandidate* cand,
                const char* text, bool item) {
    if (!params || !cand || !text) return kLsMissing;
    DocChar** list = static_cast<DocChar**>(OCR_CALLOC(kLsCollectMax, sizeof(DocChar*)));
    uint16_t* flags = static_cast<uint16_t*>(OCR_CALLOC(kLsCollectMax, sizeof(uint16_t)));
    if (!list || !flags) {
        OCR_FREE(list);
        OCR_FREE(flags);
        return kLsNoMemory;
    }
    int32_t count = 0;
    uint32_t r = item ? ls_collect_item_chars(doc, params, stats, cand, list, flags, &count)
                      : ls_collect_data_chars(doc, params, stats, cand, list, flags, &count);
    if (!r && count > kLsCollectMax) r = kLsOverLimit;
    if (!r) {
        const auto* t = reinterpret_cast<const uint8_t*>(text);
        const size_t len = std::strlen(text);
        size_t pos = 0, matched = 0;
        for (int32_t i = 0; i < count && matched < len; ++i) {
            const DocChar* c = list[i];
            if (!c) continue;
            // The highest recognition rank that may be read. A joined character of the candidate's
            // own, collected with flag 1, is trusted in its first reading alone. With
            // own_check_cands at 0, the others get depth -1 and break the run.
            int32_t depth = params->limits.own_check_cands - 1;
            if (flags[i] == 1 && cand->extract && IsOwnJoined(cand->extract, c)) depth = 0;
            if (depth < 0) {
                pos = matched = 0;
                continue;
            }
            int step = 0;
            for (int32_t k = 0; k <= depth && k < kLsCharCands; ++k) {
                if (ls_cand_dist(c, k) >= params->limits.char_dist_max) continue;
                // The loop doesn't stop at a match, so the last matching rank decides whether one
                // or two bytes of the text are used up.
                if (const int m = MatchCode(ls_cand_code(c, k), t, pos)) step = m;
            }
            if (step > 0) {
                pos += static_cast<size_t>(step);
                matched += static_cast<size_t>(step);
            } else {
                // A character that fits nowhere drops the whole run, and the next character is
                // compared with the start of the text again.
                pos = matched = 0;
            }
        }
        if (matched >= len && cand->flags == 0) cand->flags = kLsCandChecked;
    }
    OCR_FREE(list);
    OCR_FREE(flags);
    return r;
}

// The own-text test; step_back selects the item form.
uint32_t OwnText(const LsParams* params, LsCandidate* c, int32_t n, char* const* strings, bool step_back) {
    // Tests a group of alternative texts against the candidate's own characters: one found text is
    // enough, and only when all are missing is kLsCandNoCheck added. An empty group leaves the
    // candidate alone.
    if (!params || !c || (n > 0 && !strings)) return kLsMissing;
    auto* found = static_cast<uint16_t*>(OCR_CALLOC(n > 0 ? n : 1, sizeof(uint16_t)));
    if (!found) return kLsNoMemory;
    const LsExtract* e = c->extract;
    for (int32_t s = 0; s < n; ++s) {
        found[s] = 1;
        const auto* text = reinterpret_cast<const uint8_t*>(strings[s] ? strings[s] : "");
        const size_t len = std::strlen(reinterpret_cast<const char*>(text));
        size_t done = 0, pos = 0;
        int32_t start = -1;
        for (int32_t i = 0; e && e->chars && i < e->num; ++i) {
            const DocChar* ch = e->chars[i];
            // Once the text is complete the remaining characters are passed over, so a later
            // mismatch can't undo the match. A null entry does not break a run.
            if (!ch || done >= len) continue;
            int m = 0;
            // Unlike InText, this loop ignores the distance of a reading, so any of the first
            // own_check_cands ranks may match however weak it is.
            for (int32_t k = 0; k < params->limits.own_check_cands && k < kLsCharCands; ++k) {
                const uint16_t code = ls_cand_code(ch, k);
                if (const int v = MatchCode(code, text, pos)) m = v;
                else if (step_back && LabelLetterRead(code, text[pos])) m = 1;
            }
            if (m > 0) {
                // Remembered for the item form's retry. For text "AB" on the characters A, A, B,
                // the second A fails against "B", the scan resumes at that A, and the match then
                // succeeds.
                if (done == 0) start = i;
                done += static_cast<size_t>(m);
                pos += static_cast<size_t>(m);
                continue;
            }
            if (step_back && done > 0) i = start;  // the loop goes on after the match's first character
            done = pos = 0;
        }
        // A candidate that already carries a flag counts as having the text, so it gets no further
        // mark here. A null string was read as "" and so is found too.
        if (done < len && c->flags == 0) found[s] = 0;
    }
    bool none = n > 0;
    for (int32_t s = 0; s < n && none; ++s) none = found[s] == 0;
    if (none) c->flags = static_cast<int16_t>(c->flags | kLsCandNoCheck);
    OCR_FREE(found);
    return 0;
}

}  // namespace

uint32_t ls_keyword_in_item_text(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                                 const LsNodeInfo*, LsCandidate* item, const char* text) {
    return InText(doc, params, stats, item, text, true);
}

uint32_t ls_keyword_in_data_text(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                                 const LsNodeInfo*, LsCandidate* data, const char* text) {
    return InText(doc, params, stats, data, text, false);
}

// The item form: a failed run is retried from its second character, and LabelLetterRead admits the
// looser letter readings.
uint32_t ls_check_item_strings(const LsParams* params, const LsBooking*, const LsNodeInfo*, LsCandidate* cand,
                               int32_t count, char* const* strings) {
    return OwnText(params, cand, count, strings, true);
}

// The data form takes codes as they stand and does not step back after a failed run.
uint32_t ls_check_data_strings(const LsParams* params, const LsBooking*, const LsNodeInfo*, LsCandidate* cand,
                               int32_t count, char* const* strings) {
    return OwnText(params, cand, count, strings, false);
}

namespace {

// Visits the groups of every check list in order, own or context ones by choice. The first nonzero
// result ends the walk and is returned, so fn must return 0 for a text that is merely absent.
template <typename Fn>
uint32_t ForGroups(const LsNodeDef* def, bool own, Fn fn) {
    for (int32_t l = 0; def && def->check_lists && l < def->check_list_count; ++l) {
        const LsCheckList& cl = def->check_lists[l];
        const LsStringGroup* groups = own ? cl.own_groups : cl.context_groups;
        const int32_t n = own ? cl.own_group_count : cl.context_group_count;
        for (int32_t g = 0; groups && g < n; ++g)
            if (const uint32_t r = fn(groups[g])) return r;
    }
    return 0;
}

}  // namespace

// For each candidate the own-text test must come before the context test. OwnText adds its mark
// only while the flags are 0, and InText does the same with kLsCandChecked, so the first one to
// set a flag decides: a candidate without its required text can't be marked as checked by a
// keyword nearby.
uint32_t ls_check_keywords(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                           LsWork* table) {
    if (!params || !table) return kLsMissing;
    for (uint16_t n = 0; table->nodes && n < table->node_count; ++n) {
        LsNodeWork* w = table->nodes[n];
        if (!w || !w->info) continue;
        const LsNodeInfo* info = w->info;
        const LsNodeDef* def = info->def;
        auto context = [&](LsCandidate* c, bool item) {
            return ForGroups(def, false, [&](const LsStringGroup& g) -> uint32_t {
                // All strings of the group are tried even after a hit; once the candidate is
                // flagged, further hits leave it unchanged.
                for (int32_t s = 0; g.strings && s < g.string_count; ++s) {
                    const uint32_t r = item ? ls_keyword_in_item_text(doc, params, stats, info, c, g.strings[s])
                                            : ls_keyword_in_data_text(doc, params, stats, info, c, g.strings[s]);
                    if (r) return r;
                }
                return 0;
            });
        };
        for (uint16_t i = 0; w->item_cands && i < w->item_cand_count; ++i) {
            LsCandidate* c = w->item_cands[i];
            if (!c) continue;
            uint32_t r = ForGroups(def, true, [&](const LsStringGroup& g) {
                return ls_check_item_strings(params, stats, info, c, g.string_count, g.strings);
            });
            if (!r) r = context(c, true);
            if (r) return r;
        }
        for (uint16_t i = 0; w->data_cands && i < w->data_cand_count; ++i) {
            LsCandidate* c = w->data_cands[i];
            if (!c) continue;
            if (const uint32_t r = ForGroups(def, true, [&](const LsStringGroup& g) {
                    return ls_check_data_strings(params, stats, info, c, g.string_count, g.strings);
                }))
                return r;
        }
        // Context tests for data start only after each data candidate of this node has had its
        // own-text test; items run both tests back to back.
        for (uint16_t i = 0; w->data_cands && i < w->data_cand_count; ++i)
            if (w->data_cands[i])
                if (const uint32_t r = context(w->data_cands[i], false)) return r;
    }
    return 0;
}

// The result is 1 for an ordinary line and 0 for one made of bar-like strokes. Lines of
// bar_line_min characters or fewer, and calls without parameters or characters, keep the 1.
uint32_t ls_bar_line_test(DocChar* const* chars, int32_t count, const LsParams* params, const LsBooking*,
                          uint16_t* result) {
    if (!result) return kLsMissing;
    *result = 1;
    if (!params || !chars || count <= params->chars.bar_line_min) return 0;
    int32_t total = 0, bars = 0;
    const int32_t cands = std::min(params->limits.char_cands, kLsCharCands);
    for (int32_t i = 0; i < count; ++i) {
        const DocChar* c = chars[i];
        // Characters with an all-zero box count neither as characters nor as bars, so they don't
        // dilute the ratio.
        if (!c || (c->box.x1 == 0 && c->box.y1 == 0 && c->box.x2 == 0 && c->box.y2 == 0)) continue;
        ++total;
        bool bar = false;
        for (int32_t k = 0; k < cands && !bar; ++k) {
            if (ls_cand_dist(c, k) >= params->limits.char_dist_max) continue;
            const uint16_t code = ls_cand_code(c, k);
            for (const auto& s : params->chars.bar_strings) {
                const auto* b = reinterpret_cast<const uint8_t*>(s);
                const size_t len = std::strlen(s);
                // A one-byte code needs a one-byte string, a two-byte code a string of exactly its
                // high and low byte.
                if ((code >> 8) == 0 ? (len == 1 && b[0] == code)
                                     : (len == 2 && b[0] == (code >> 8) && b[1] == (code & 0xFF))) {
                    bar = true;
                    break;
                }
            }
        }
        if (bar) ++bars;
    }
    // Both limits are strict. With bar_ratio 0.5 and 10 characters, 5 bars are too few; 6 are
    // enough if bar_min is below 6.
    if (params->chars.bar_ratio * static_cast<float>(total) < static_cast<float>(bars) && bars > params->chars.bar_min)
        *result = 0;
    return 0;
}

// ---- Item checks: the layout of the best candidates of a group of sets ----

LsCandidate* ls_best_item(const LsNodeWork* set) {
    // A resolved set has no best candidate any more. Otherwise the winner must beat the set's
    // belief in having none, and among equals the earlier one stays.
    if (!set || (set->state & kLsNodeResolved)) return nullptr;
    LsCandidate* best = nullptr;
    for (uint16_t i = 0; i < set->item_cand_count; ++i) {
        LsCandidate* c = set->item_cands[i];
        if (c && c->belief > set->none_belief && (!best || c->belief > best->belief)) best = c;
    }
    return best;
}

// The counterpart for data candidates, with the same rules for resolved sets, none_belief and
// ties.
LsCandidate* ls_best_data(const LsNodeWork* set) {
    if (!set || (set->state & kLsNodeResolved)) return nullptr;
    LsCandidate* best = nullptr;
    for (uint16_t i = 0; i < set->data_cand_count; ++i) {
        LsCandidate* c = set->data_cands[i];
        if (c && c->belief > set->none_belief && (!best || c->belief > best->belief)) best = c;
    }
    return best;
}

// Appends the set before its children, depth first. At kLsCheckSetMax entries it returns
// kLsMissing, which unwinds the recursion, and what was collected so far stays in the list. A null
// child stops it the same way.
uint32_t ls_collect_subtree(LsNodeWork* set, LsNodeWork** list, int32_t* count) {
    if (!set || !list || !count) return kLsMissing;
    if (*count >= kLsCheckSetMax) return kLsMissing;
    list[(*count)++] = set;
    for (uint16_t k = 0; k < set->child_count; ++k)
        if (const uint32_t r = ls_collect_subtree(set->children[k], list, count)) return r;
    return 0;
}

namespace {

const uint16_t* BoxOf(const LsCandidate* c) { return c->extract->area; }
// The extended area, as against the plain area BoxOf gives. Both read the extract directly, so
// callers must have tested it.
const uint16_t* CellBoxOf(const LsCandidate* c) { return c->extract->e_area; }
bool XOver(const uint16_t* a, const uint16_t* b) { return a[0] < b[2] && b[0] < a[2]; }
bool YOver(const uint16_t* a, const uint16_t* b) { return a[1] < b[3] && b[1] < a[3]; }
bool BothShares(const uint16_t* a, const uint16_t* b) {
    int16_t sa = 0, sb = 0;
    ls_box_overlap(a, b, &sa, &sb);
    return sa > 0 && sb > 0;
}
const LsCell* FirstCell(const LsCandidate* c) { return c->subcells && c->subcell_count ? c->subcells[0] : nullptr; }
bool HasCellList(const LsCandidate* c) { return c->subcells && c->subcell_count; }

// Cuts the link weight to a fifth and reopens the candidate's node: state 0, with "none" allowed
// as an outcome.
void Demote(LsCandidate* d) {
    d->link_weight *= 0.2f;
    if (d->node) {
        d->node->state = 0;
        d->node->none_allowed = 1;
    }
}
// Replaces whatever flags were set, including a booking, and zeroes the belief, so the candidate
// can no longer beat a none_belief of 0 or more.
void RejectData(LsCandidate* d) {
    d->flags = kLsCandRejected;
    d->belief = 0.0f;
}
// Undoes BookList: only entries flagged exactly kLsCandBooked return to 0, so rejected, checked or
// paired candidates keep their state.
void ReleaseList(LsCandidate** list, uint16_t count) {
    for (uint16_t i = 0; list && i < count; ++i)
        if (list[i]->flags == kLsCandBooked) list[i]->flags = 0;
}
// Books only candidates without a flag, so a verdict given earlier is not overwritten.
void BookList(LsCandidate** list, uint16_t count) {
    for (uint16_t i = 0; list && i < count; ++i)
        if (list[i]->flags == 0) list[i]->flags = kLsCandBooked;
}
void ClearPairFlags(LsNodeWork* set) {
    for (uint16_t i = 0; set && i < set->data_cand_count; ++i)
        if (set->data_cands[i]->flags == kLsCandListPair) set->data_cands[i]->flags = 0;
}
int32_t CentreX(const uint16_t* b) { return (b[0] + b[2]) / 2; }
int32_t CentreY(const uint16_t* b) { return (b[1] + b[3]) / 2; }
int32_t IndexOf(LsCandidate* const* list, uint16_t count, const LsCandidate* c) {
    for (uint16_t i = 0; i < count; ++i)
        if (list[i] == c) return i;
    return -1;
}
// The set list entry of a set, -1 when it is not listed.
int32_t EntryOf(const LsCheckLists* l, const LsNodeWork* set) {
    for (int32_t i = 0; set && i < l->count; ++i)
        if (l->sets[i] == set) return i;
    return -1;
}
bool Repeating(const LsNodeWork* s) { return s && s->info && s->info->node_type == 1; }

}  // namespace

// Resolves lists whose items stand one above another. The strongest data candidate and its nearest
// item give a model offset; each further item then takes the unused data that fits this offset
// best. An entry lacking a piece, such as a single child set or a stack, is skipped without error.
uint32_t ls_pair_list_items(const DocStructure*, LsWork*, const LsCheckLists* l, uint16_t*) {
    if (!l) return kLsMissing;
    for (int32_t e = 0; e < l->count; ++e) {
        LsNodeWork* set = l->sets[e];
        LsCandidate* best = l->best_items[e];
        if (set->state != kLsNodeFixed || !best || !set->item_cand_count) continue;
        if (!Repeating(set) && !Repeating(set->parent)) continue;
        const uint16_t n = set->item_cand_count;
        auto* stack_count = static_cast<uint16_t*>(OCR_CALLOC(n, sizeof(uint16_t)));
        auto* marked = static_cast<uint16_t*>(OCR_CALLOC(n, sizeof(uint16_t)));
        LsCandidate** stack = static_cast<LsCandidate**>(OCR_CALLOC(kLsListMax, sizeof(LsCandidate*)));
        LsNodeWork* data_set = set->child_count == 1 ? set->children[0] : nullptr;
        auto* data_used = static_cast<uint8_t*>(
            OCR_CALLOC(data_set && data_set->data_cand_count ? data_set->data_cand_count : 1, 1));
        auto* item_used = static_cast<uint8_t*>(OCR_CALLOC(kLsListMax, 1));
        // Frees this entry's work arrays and passes the result through, so it serves both for
        // returning and, with 0, before moving on to the next entry.
        auto done = [&](uint32_t r) {
            OCR_FREE(stack_count);
            OCR_FREE(marked);
            OCR_FREE(stack);
            OCR_FREE(data_used);
            OCR_FREE(item_used);
            return r;
        };
        if (!stack_count || !marked || !stack || !data_used || !item_used) return done(kLsNoMemory);
        LsCandidate** c = set->item_cands;
        auto usable = [](const LsCandidate* x) { return x->extract && (x->flags == 0 || x->flags == kLsCandListPair); };
        for (uint16_t k = 0; k < n; ++k)
            for (uint16_t j = static_cast<uint16_t>(k + 1); j < n; ++j) {
                if (!usable(c[k]) || !usable(c[j]) || c[k]->entry_no != c[j]->entry_no) continue;
                const uint16_t* a = CellBoxOf(c[k]);
                const uint16_t* b = CellBoxOf(c[j]);
                // Two items are stacked when their extended areas share some width but no height;
                // touching edges still count as stacked.
                if (!XOver(a, b) || !(a[3] <= b[1] || b[3] <= a[1])) continue;
                ++stack_count[k];
                ++stack_count[j];
                // The mark starts at the best item and spreads through stacked pairs in the order
                // they are visited. Items stacked only among themselves, with no link to the best
                // one, stay unmarked.
                if (c[k] == best || c[j] == best || marked[k] || marked[j]) marked[k] = marked[j] = 1;
            }
        int32_t stacked = 0;
        for (uint16_t k = 0; k < n; ++k) {
            if (!stack_count[k] || !marked[k]) continue;
            if (stacked == kLsListMax) return done(kLsOverLimit);
            stack[stacked++] = c[k];
        }
        if (!data_set || !data_set->data_cand_count) {
            done(0);
            continue;
        }
        int32_t d0 = -1;
        for (uint16_t i = 0; i < data_set->data_cand_count; ++i) {
            const LsCandidate* d = data_set->data_cands[i];
            // The seed is the data candidate with the greatest positive `down`; at a tie the
            // earlier one stays.
            if (d->extract && d->down > 0.0f && (d0 < 0 || d->down > data_set->data_cands[d0]->down)) d0 = i;
        }
        if (d0 < 0) {
            done(0);
            continue;
        }
        const uint16_t* db = BoxOf(data_set->data_cands[d0]);
        int32_t c0 = -1;
        int64_t nearest = 100000000;
        for (int32_t s = 0; s < stacked; ++s) {
            const uint16_t* cb = BoxOf(stack[s]);
            // Only items whose top lies above the data's bottom edge can be the seed's partner.
            if (!(cb[1] < db[3])) continue;
            // 64 bits are needed: two differences of up to 65535 give squares adding up to over 8
            // billion. The starting limit of 100000000 excludes centres 10000 or more apart.
            const int64_t dx = CentreX(cb) - CentreX(db), dy = CentreY(cb) - CentreY(db);
            if (dx * dx + dy * dy < nearest) {
                nearest = dx * dx + dy * dy;
                c0 = s;
            }
        }
        if (c0 < 0) {
            done(0);
            continue;
        }
        const int32_t off_x = CentreX(BoxOf(stack[c0])) - CentreX(db), off_y = CentreY(BoxOf(stack[c0])) - CentreY(db);
        set->state = kLsNodeResolved;
        set->mode = 1;
        uint32_t r = ls_nodeinfo_add_cell(set, IndexOf(c, n, stack[c0]));
        if (!r) r = ls_nodeinfo_add_item(data_set, d0);
        if (r) return done(r);
        data_set->state = kLsNodeResolved;
        item_used[c0] = 1;
        data_used[d0] = 1;
        for (int32_t s = 0; s < stacked; ++s) {
            if (item_used[s]) continue;
            const uint16_t* cb = BoxOf(stack[s]);
            int32_t pick = -1;
            int64_t score = 100000000;
            for (uint16_t i = 0; i < data_set->data_cand_count; ++i) {
                const LsCandidate* d = data_set->data_cands[i];
                if (data_used[i] || !d->extract) continue;
                // Zero when the data stands to this item as the seed data stands to its item. With
                // seed centres at 200 and 230, off_x is -30, so for an item at 500 a data centre
                // at 530 gives 530 - 500 - 30 = 0.
                const int64_t ex = CentreX(BoxOf(d)) - CentreX(cb) + off_x, ey = CentreY(BoxOf(d)) - CentreY(cb) + off_y;
                if (ex * ex + ey * ey < score) {
                    score = ex * ex + ey * ey;
                    pick = i;
                }
            }
            // More items than data: the item left over gets no pick.
            if (pick < 0) continue;
            r = ls_nodeinfo_add_cell(set, IndexOf(c, n, stack[s]));
            if (!r) r = ls_nodeinfo_add_item(data_set, pick);
            if (r) return done(r);
            item_used[s] = 1;
            data_used[pick] = 1;
        }
        for (LsNodeWork* w : {set, data_set}) {
            for (uint16_t i = 0; i < w->item_pick_count; ++i) {
                // Whatever the chosen pairs claim is booked, so far as it has no flag yet.
                BookList(w->item_picks[i]->item_bookings, w->item_picks[i]->item_booking_count);
                BookList(w->item_picks[i]->data_bookings, w->item_picks[i]->data_booking_count);
            }
            for (uint16_t i = 0; i < w->data_pick_count; ++i) {
                BookList(w->data_picks[i]->item_bookings, w->data_picks[i]->item_booking_count);
                BookList(w->data_picks[i]->data_bookings, w->data_picks[i]->data_booking_count);
            }
        }
        // Comes after the booking and overwrites it, so all candidates of both sets end with the
        // pair flag, chosen or not. ClearPairFlags can later return the data to 0.
        for (uint16_t i = 0; i < n; ++i) c[i]->flags = kLsCandListPair;
        for (uint16_t i = 0; i < data_set->data_cand_count; ++i) data_set->data_cands[i]->flags = kLsCandListPair;
        done(0);
    }
    return 0;
}

// Looks for the one run of rows where many best items of a repeating parent stand. It counts items
// per row and parent, takes the sharpest rise and fall as the band's edges, and then favours items
// over data inside it. It acts only when exactly one parent shows such a band.
uint32_t ls_mark_list_band(const DocStructure*, LsWork* table, const LsCheckLists* l, uint16_t*) {
    if (!table || !l) return kLsMissing;
    auto member = [&](int32_t e) {
        const LsNodeWork* s = l->sets[e];
        return s->parent && s->parent->info && s->parent->info->node_type == 1 && s->parent->info->kind == 0 &&
               l->best_items[e] && s->item_cand_count;
    };
    // The distinct parents of all member sets; a parent's index here is its column in the row
    // counts.
    LsNodeWork** parents = nullptr;
    int32_t pc = 0;
    for (int32_t e = 0; e < l->count; ++e) {
        if (!member(e)) continue;
        LsNodeWork* p = l->sets[e]->parent;
        bool known = false;
        for (int32_t k = 0; k < pc && !known; ++k) known = parents[k] == p;
        if (known) continue;
        if (pc == kLsListMax) {
            OCR_FREE(parents);
            return kLsOverLimit;
        }
        auto** grown = static_cast<LsNodeWork**>(OCR_REALLOC(parents, (pc + 1) * sizeof(LsNodeWork*)));
        if (!grown) {
            OCR_FREE(parents);
            return kLsNoMemory;
        }
        parents = grown;
        parents[pc++] = p;
    }
    if (pc == 0) return 0;
    const int32_t rows = table->row_end;
    auto** count = static_cast<uint16_t**>(OCR_CALLOC(rows ? rows : 1, sizeof(uint16_t*)));
    // One block holds the counts of all rows and `count` holds pointers into it, so freeing these
    // two releases everything. The size is at least one row, so a table without rows does not ask
    // for zero bytes.
    auto* block = static_cast<uint16_t*>(OCR_CALLOC(static_cast<size_t>(rows ? rows : 1) * pc, sizeof(uint16_t)));
    if (!count || !block) {
        OCR_FREE(count);
        OCR_FREE(block);
        OCR_FREE(parents);
        return kLsNoMemory;
    }
    for (int32_t r = 0; r < rows; ++r) count[r] = block + static_cast<size_t>(r) * pc;
    for (int32_t e = 0; e < l->count; ++e) {
        // Sets that ls_pair_list_items has just resolved are not counted.
        if (!member(e) || (l->sets[e]->state & kLsNodeResolved)) continue;
        int32_t p = 0;
        while (parents[p] != l->sets[e]->parent) ++p;
        const LsCandidate* best = l->best_items[e];
        // Starts inverted: a best item without cells adds nothing. Otherwise each row from its
        // first cell to its last gets one count, rows between them included.
        int32_t r0 = 0xFFFF, r1 = 0;
        for (uint16_t k = 0; best->subcells && k < best->subcell_count; ++k) {
            if (!best->subcells[k]) continue;
            r0 = std::min<int32_t>(r0, best->subcells[k]->row_first);
            r1 = std::max<int32_t>(r1, best->subcells[k]->row_end);
        }
        for (int32_t r = r0; r < r1 && r < rows; ++r) ++count[r][p];
    }
    int32_t band_parent = -1, top = 0, bottom = 0, bands = 0;
    for (int32_t p = 0; p < pc; ++p) {
        // The first row's own count is the rise to beat, so a band starting at the top of the
        // table is displaced only by a steeper rise further down.
        int32_t t = table->row_first, up = table->row_first < rows ? count[table->row_first][p] : 0;
        int32_t b = -1, down = 10000;
        for (int32_t r = table->row_first; r <= rows - 2; ++r) {
            const int32_t d = count[r + 1][p] - count[r][p];
            // Changes of 2 or less are ignored. Counts 0, 4, 4, 4, 0 from row 0 give a rise at row
            // 1 and a fall at row 4, so the band is rows 1 to 3 with `bottom` exclusive. Without a
            // fall before the table's end there is no band.
            if (d > up && d > 2) {
                t = r + 1;
                up = d;
            }
            if (d < down && d < -2) {
                b = r + 1;
                down = d;
            }
        }
        if (b >= 0 && b > t) {
            ++bands;
            band_parent = p;
            top = t;
            bottom = b;
        }
    }
    // With bands under two or more parents the choice would be ambiguous, so nothing is changed.
    if (bands == 1) {
        const LsNodeWork* bp = parents[band_parent];
        auto within = [&](const LsCandidate* c) {
            // Only the first cell is looked at, and it must lie wholly inside the band; candidates
            // without cells are outside.
            const LsCell* s = FirstCell(c);
            return s && s->row_first >= top && s->row_end <= bottom;
        };
        for (uint16_t i = 0; i < table->data_count; ++i)
            if (within(table->data[i])) {
                table->data[i]->flags = static_cast<int16_t>(table->data[i]->flags | kLsCandInBand);
                table->data[i]->link_weight = 0.0f;
            }
        for (uint16_t i = 0; i < table->item_count; ++i) {
            LsCandidate* c = table->items[i];
            if (!within(c)) continue;
            const float f = c->node && (c->node == bp || c->node->parent == bp) ? 10.0f : 2.0f;
            // The factor applies once per band row: over 3 rows an item of the band's parent or
            // its children gains 1000, any other item 8.
            for (int32_t h = top; h < bottom; ++h) c->link_weight *= f;
        }
        for (int32_t e = 0; e < l->count; ++e) {
            LsNodeWork* s = l->sets[e];
            if (s->parent == bp && l->best_items[e] && s->item_cand_count && within(l->best_items[e]))
                s->state = kLsNodeInBand;
        }
    }
    OCR_FREE(count);
    OCR_FREE(block);
    OCR_FREE(parents);
    return 0;
}

// Helps nearly discarded items back when they share space with a data candidate that the best data
// of a fixed set already largely covers. The item must meet the weaker data but stay clear of the
// best one.
uint32_t ls_boost_items_in_data(LsWork* table, const LsCheckLists* l, uint16_t* changed) {
    if (!table || !l) return kLsMissing;
    for (int32_t e = 0; e < l->count; ++e) {
        const LsNodeWork* s = l->sets[e];
        const LsCandidate* B = l->best_data[e];
        if (s->state != kLsNodeFixed || !s->data_cand_count || !B || !B->extract) continue;
        for (uint16_t a = 0; a < table->node_count; ++a) {
            const LsNodeWork* sa = table->nodes[a];
            for (uint16_t i = 0; sa && i < sa->data_cand_count; ++i) {
                const LsCandidate* d = sa->data_cands[i];
                if (d->flags || !d->extract) continue;
                int16_t sb = 0, sd = 0;
                ls_box_overlap(BoxOf(B), BoxOf(d), &sb, &sd);
                if (!(sb > 850 && sd > 0)) continue;
                for (uint16_t k = 0; k < table->node_count; ++k) {
                    const LsNodeWork* sk = table->nodes[k];
                    for (uint16_t j = 0; sk && j < sk->item_cand_count; ++j) {
                        LsCandidate* c = sk->item_cands[j];
                        if (c->flags || !c->extract || !BothShares(CellBoxOf(c), BoxOf(d))) continue;
                        int16_t x = 0, y = 0;
                        ls_box_overlap(BoxOf(B), CellBoxOf(c), &x, &y);
                        // Only items with almost no weight are raised. One at 0.00005 goes to
                        // 0.00025, which is above the limit, so a second matching data candidate
                        // does not raise it again.
                        if (x || y || !(c->link_weight < 0.0001f)) continue;
                        c->link_weight = std::min(c->link_weight * 5.0f, 100.0f);
                        c->aux_weight = 5.0f;
                        if (changed) *changed = 1;
                    }
                }
            }
        }
    }
    return 0;
}

// For a best item taller than wide, data lying below it in its child sets is demoted, which leaves
// the candidates at its side in the lead.
uint32_t ls_check_tall_items(LsWork*, const LsCheckLists* l, uint16_t* changed) {
    if (!l) return kLsMissing;
    for (int32_t e = 0; e < l->count; ++e) {
        const LsNodeWork* s = l->sets[e];
        const LsCandidate* I = l->best_items[e];
        if (s->state != kLsNodeFixed || !s->item_cand_count || !I || !I->extract || !I->node) continue;
        const uint16_t* ib = BoxOf(I);
        if (!(ib[2] - ib[0] < ib[3] - ib[1])) continue;
        for (uint16_t k = 0; k < I->node->child_count; ++k) {
            LsNodeWork* child = I->node->children[k];
            for (uint16_t i = 0; child && i < child->data_cand_count; ++i) {
                LsCandidate* d = child->data_cands[i];
                // Strictly below the item's bottom edge and sharing some of its width; data
                // touching that edge is not demoted.
                if (!d->extract || !(BoxOf(d)[1] > ib[3]) || !XOver(BoxOf(d), ib)) continue;
                Demote(d);
                if (child->state == kLsNodeFixed) {
                    ReleaseList(d->item_bookings, d->item_booking_count);
                    ReleaseList(d->data_bookings, d->data_booking_count);
                    if (changed) *changed = 1;
                }
            }
            ClearPairFlags(child);
        }
    }
    return 0;
}

namespace {

// Votes of one entry are gathered from the other items it is paired with, not from its own data.
// The prefix tells whether the pair stood in one column or one row, the rest where the partner's
// data was found.
struct Votes {
    uint16_t col_pairs, col_below, col_beside, col_same_cell, row_pairs, row_below, row_beside, row_same_cell;
};

// The entry of a set's data set when it is listed with state 1 and a best data.
int32_t Partner(const LsCheckLists* l, int32_t e) {
    // Only a set with exactly one child has a partner.
    const LsNodeWork* s = l->sets[e];
    if (s->child_count != 1) return -1;
    const int32_t p = EntryOf(l, s->children[0]);
    return p >= 0 && l->sets[p]->state == kLsNodeFixed && l->best_data[p] ? p : -1;
}

// Asked again in each part because the steps between may have changed a set's state, while the
// best candidates were picked once at the start.
bool Ready(const LsCheckLists* l, int32_t e) {
    return l->sets[e]->state == kLsNodeFixed && l->best_items[e] && l->best_items[e]->extract &&
           l->sets[e]->item_cand_count;
}

void Classify(const LsCandidate* item, const LsCandidate* data, uint16_t* below, uint16_t* beside, uint16_t* same) {
    const uint16_t* ib = BoxOf(item);
    const uint16_t* db = BoxOf(data);
    // Below is tested first; beside means any shared height, left or right. Data that is neither
    // casts no side vote, and sharing the first cell is counted independently of the side.
    if (XOver(db, ib) && db[1] > ib[3]) ++*below;
    else if (YOver(db, ib)) ++*beside;
    if (FirstCell(item) && FirstCell(item) == FirstCell(data)) ++*same;
}

}  // namespace

// Collects the listed sets with their descendants, picks the best candidates, runs the list and
// layout steps, and then compares how items and data stand to each other. Part A gathers votes,
// part B acts on the side the majority uses, part C on the distance. `changed` is only ever set to
// 1, so the caller must clear it beforehand.
uint32_t ls_check_items(const DocStructure* doc, const LsParams* params, const LsBooking* stats, LsWork* table,
                        const int32_t* listed, int32_t listed_count, uint16_t mode, uint16_t* changed) {
    if (!table || !table->nodes || (listed_count > 0 && !listed)) return kLsMissing;
    // A listed set is stored before the limit is tested, so the arrays need room beyond
    // kLsCheckSetMax.
    const int32_t cap = kLsCheckSetMax + std::max(listed_count, 0) + 1;
    LsCheckLists l{};
    l.sets = static_cast<LsNodeWork**>(OCR_CALLOC(cap, sizeof(LsNodeWork*)));
    l.best_items = static_cast<LsCandidate**>(OCR_CALLOC(cap, sizeof(LsCandidate*)));
    l.best_data = static_cast<LsCandidate**>(OCR_CALLOC(cap, sizeof(LsCandidate*)));
    auto* scope = static_cast<uint16_t*>(OCR_CALLOC(cap, sizeof(uint16_t)));
    auto* votes = static_cast<Votes*>(OCR_CALLOC(cap, sizeof(Votes)));
    auto done = [&](uint32_t r) {
        OCR_FREE(l.sets);
        OCR_FREE(l.best_items);
        OCR_FREE(l.best_data);
        OCR_FREE(scope);
        OCR_FREE(votes);
        return r;
    };
    if (!l.sets || !l.best_items || !l.best_data || !scope || !votes) return done(kLsNoMemory);
    auto is_listed = [&](const LsNodeWork* s) {
        for (int32_t k = 0; s->info && k < listed_count; ++k)
            if (s->info->node_no == listed[k]) return true;
        return false;
    };
    for (int32_t k = 0; k < listed_count; ++k) {
        // Numbers outside the table and empty places are skipped, not reported.
        if (listed[k] < 0 || listed[k] >= table->node_count || !table->nodes[listed[k]]) continue;
        LsNodeWork* s = table->nodes[listed[k]];
        l.sets[l.count++] = s;
        // The descendants; the collection stops at the list's limit.
        for (uint16_t c = 0; l.count < kLsCheckSetMax && c < s->child_count; ++c)
            ls_collect_subtree(s->children[c], l.sets, &l.count);
        if (l.count > kLsCheckSetMax) return done(kLsOverLimit);
    }
    for (int32_t e = 0; e < l.count; ++e) {
        const LsNodeWork* s = l.sets[e];
        if (s->state != kLsNodeFixed) continue;
        // A set with item candidates gets only a best item, and only one without them gets a best
        // data, so an entry never has both.
        if (s->item_cand_count) l.best_items[e] = ls_best_item(s);
        else if (s->data_cand_count) l.best_data[e] = ls_best_data(s);
        if (!l.best_items[e]) continue;
        if (is_listed(s)) scope[e] = 1;
        // Climbs towards the root until a listed set is reached, which is itself still tested. A
        // repeating set on the way brings the entry into scope; a set without a parent is not
        // examined.
        for (const LsNodeWork* w = s; w && w->parent && !scope[e]; w = w->parent) {
            if (Repeating(w)) scope[e] = 1;
            if (is_listed(w)) break;
        }
    }
    // The order matters: pairing resolves sets, which the band count then leaves out, and the band
    // step changes states that the boost and tall-item steps test for kLsNodeFixed. The first
    // error ends the run.
    uint32_t r = ls_pair_list_items(doc, table, &l, changed);
    if (!r) r = ls_mark_list_band(doc, table, &l, changed);
    if (!r) r = ls_booking_neighbours_best(params, stats, table, changed);
    if (!r) r = ls_boost_items_in_data(table, &l, changed);
    if (!r) r = ls_check_tall_items(table, &l, changed);
    if (r) return done(r);
    auto flag = [&] {
        if (changed) *changed = 1;
    };
    // A: pairs of items in one column or one row, and where their data stand.
    for (int32_t i = 0; i < l.count; ++i) {
        const int32_t pi = Partner(&l, i);
        if (!Ready(&l, i) || !scope[i] || pi < 0) continue;
        for (int32_t j = i + 1; j < l.count; ++j) {
            const int32_t pj = Partner(&l, j);
            if (!Ready(&l, j) || !scope[j] || pj < 0) continue;
            const LsCandidate* I = l.best_items[i];
            const LsCandidate* J = l.best_items[j];
            const LsCandidate* DI = l.best_data[pi];
            const LsCandidate* DJ = l.best_data[pj];
            if (!DI->extract || !DJ->extract) continue;
            const uint16_t* ib = BoxOf(I);
            const uint16_t* jb = BoxOf(J);
            // In mode 4, items more than 500 apart vertically are not compared: if one ends at
            // 1000, the other must start at 1500 or above.
            if (mode == 4 && (ib[3] + 500 < jb[1] || jb[3] + 500 < ib[1])) continue;
            Votes& vi = votes[i];
            Votes& vj = votes[j];
            if (XOver(ib, jb)) {
                const LsCell* si = FirstCell(I);
                const LsCell* sj = FirstCell(J);
                const bool same_cols = si && sj && si->col_first == sj->col_first && si->col_end == sj->col_end;
                // Where at least one item has cells, sharing width is not enough; both must span
                // exactly the same columns. Without any cells the boxes alone decide.
                if (!same_cols && (HasCellList(I) || HasCellList(J))) continue;
                ++vi.col_pairs;
                ++vj.col_pairs;
                // Crossed on purpose: where I's data stands is a vote for J, and the reverse, so
                // each entry is judged by its peers.
                Classify(I, DI, &vj.col_below, &vj.col_beside, &vj.col_same_cell);
                Classify(J, DJ, &vi.col_below, &vi.col_beside, &vi.col_same_cell);
            } else if (YOver(ib, jb)) {
                const int32_t hi = ib[3] - ib[1], hj = jb[3] - jb[1];
                // Items in a row must be of similar height. Heights 20 and 45 differ by 25, under
                // 1.5 * 20 = 30, and pass; 20 and 50 differ by 30 and don't.
                if (!(static_cast<float>(std::abs(hi - hj)) < 1.5f * static_cast<float>(std::min(hi, hj)))) continue;
                ++vi.row_pairs;
                ++vj.row_pairs;
                Classify(I, DI, &vj.row_below, &vj.row_beside, &vj.row_same_cell);
                Classify(J, DJ, &vi.row_below, &vi.row_beside, &vi.row_same_cell);
            }
        }
    }
    // B: data on the other side than the votes say are demoted or rejected.
    for (int32_t i = 0; i < l.count; ++i) {
        const int32_t pi = Partner(&l, i);
        if (!Ready(&l, i) || pi < 0) continue;
        const LsCandidate* I = l.best_items[i];
        LsCandidate* D = l.best_data[pi];
        if (!D->extract) continue;
        const Votes& v = votes[i];
        // With three or more peers keeping data in the item's own cell, the cell decides alone:
        // data in another cell is demoted, and the side test below is skipped either way.
        if (FirstCell(I) && FirstCell(D) && v.row_same_cell + v.col_same_cell > 2) {
            if (FirstCell(I) != FirstCell(D)) Demote(D);
            continue;
        }
        const int32_t below = v.row_below + v.col_below, beside = v.row_beside + v.col_beside;
        const uint16_t* ib = BoxOf(I);
        const uint16_t* db = BoxOf(D);
        const bool is_below = XOver(db, ib) && db[1] > ib[3];
        int32_t wrong = -1, right = 0;
        // The other side must lead by at least 2 votes. With 1 below and 3 beside, data below is
        // demoted; from 5 beside it is also rejected, since 1 + 3 < 5.
        if (is_below && below + 1 < beside) wrong = below, right = beside;
        else if (!is_below && YOver(db, ib) && beside + 1 < below) wrong = beside, right = below;
        if (wrong < 0) continue;
        // Demote also sets the state of D's node to 0, and part C takes only data sets still at
        // kLsNodeFixed.
        Demote(D);
        if (wrong + 3 < right) RejectData(D);
        ClearPairFlags(l.sets[pi]);
        flag();
    }
    // C: the data's offset from its item against that of the other items.
    for (int32_t i = 0; i < l.count; ++i) {
        if (!Ready(&l, i) || (!votes[i].col_pairs && !votes[i].row_pairs)) continue;
        auto only_data = [&](int32_t e) -> LsCandidate* {
            const LsNodeWork* s = l.sets[e];
            if (s->child_count != 1) return nullptr;
            const LsNodeWork* c = s->children[0];
            if (!c || c->state != kLsNodeFixed || !c->data_cand_count) return nullptr;
            const int32_t p = EntryOf(&l, c);
            return p >= 0 && l.best_data[p] && l.best_data[p]->extract ? l.best_data[p] : nullptr;
        };
        LsCandidate* D = only_data(i);
        const LsCandidate* I = l.best_items[i];
        // Data overlapping its item's extended area has no offset to compare.
        if (!D || BothShares(CellBoxOf(I), BoxOf(D))) continue;
        const Votes& v = votes[i];
        // One direction needs at least two pairs and a clear lead; with equal counts neither
        // applies and the entry is left alone.
        const bool column = v.col_pairs >= 2 && v.col_pairs > v.row_pairs;
        const bool row = v.row_pairs >= 2 && v.row_pairs > v.col_pairs;
        if (!column && !row) continue;
        float sum = 0.0f;
        int32_t n = 0;
        bool bad = false;
        for (int32_t j = 0; j < l.count; ++j) {
            if (j == i || !Ready(&l, j)) continue;
            const LsCandidate* J = l.best_items[j];
            if (column ? !XOver(CellBoxOf(J), CellBoxOf(I)) : !YOver(CellBoxOf(J), CellBoxOf(I))) continue;
            const LsCandidate* DJ = only_data(j);
            if (!DJ) continue;
            // Items in a column are compared by the gap to their data on the right, items in a row
            // by the gap to their data below.
            const int32_t gi = column ? BoxOf(D)[0] - CellBoxOf(I)[2] : BoxOf(D)[1] - CellBoxOf(I)[3];
            const int32_t gj = column ? BoxOf(DJ)[0] - CellBoxOf(J)[2] : BoxOf(DJ)[1] - CellBoxOf(J)[3];
            // Two positive gaps add their squared difference, a single positive one adds a flat
            // 60000, and two gaps of 0 or less mark the entry as bad.
            if (gi > 0 && gj > 0) sum += static_cast<float>((gi - gj) * (gi - gj));
            else if (gi > 0 || gj > 0) sum += 60000.0f;
            else bad = true;
            ++n;
        }
        // A mean of 40000 stands for a difference of 200. Gaps of 300 and 50 give 62500 and reject
        // the data, 300 and 150 give 22500 and keep it; a single bad comparison rejects whatever
        // the mean.
        if (n > 0 && (sum / static_cast<float>(n) > 40000.0f || bad)) {
            RejectData(D);
            LsNodeWork* data_set = l.sets[i]->children[0];
            // With its best data gone, the set is reopened and may end with none, and the data
            // candidates that D had booked become available again.
            data_set->state = 0;
            data_set->none_allowed = 1;
            ReleaseList(D->data_bookings, D->data_booking_count);
            flag();
        }
    }
    return done(0);
}
