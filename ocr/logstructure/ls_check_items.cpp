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
    if (text[pos] == hi && text[pos + 1] == lo) return 2;
    return ls_mbbtombc(text[pos]) == code ? 1 : 0;
}

bool IsOwnJoined(const LsExtract* e, const DocChar* c) {
    for (int32_t i = 0; e->chars && i < e->num; ++i)
        if (e->chars[i] == c) return e->char_words && e->char_words[i] == 0;
    return false;
}

uint32_t InText(const DocStructure* doc, const LsParams* params, const LsPageStats* stats, LsCandidate* cand,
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
            int32_t depth = params->limits.own_check_cands - 1;
            if (flags[i] == 1 && cand->extract && IsOwnJoined(cand->extract, c)) depth = 0;
            if (depth < 0) {
                pos = matched = 0;
                continue;
            }
            int step = 0;
            for (int32_t k = 0; k <= depth && k < kLsCharCands; ++k) {
                if (ls_cand_dist(c, k) >= params->limits.char_dist_max) continue;
                if (const int m = MatchCode(ls_cand_code(c, k), t, pos)) step = m;
            }
            if (step > 0) {
                pos += static_cast<size_t>(step);
                matched += static_cast<size_t>(step);
            } else {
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
            if (!ch || done >= len) continue;
            int m = 0;
            for (int32_t k = 0; k < params->limits.own_check_cands && k < kLsCharCands; ++k)
                if (const int v = MatchCode(ls_cand_code(ch, k), text, pos)) m = v;
            if (m > 0) {
                if (done == 0) start = i;
                done += static_cast<size_t>(m);
                pos += static_cast<size_t>(m);
                continue;
            }
            if (step_back && done > 0) i = start;  // the loop goes on after the match's first character
            done = pos = 0;
        }
        if (done < len && c->flags == 0) found[s] = 0;
    }
    bool none = n > 0;
    for (int32_t s = 0; s < n && none; ++s) none = found[s] == 0;
    if (none) c->flags = static_cast<int16_t>(c->flags | kLsCandNoCheck);
    OCR_FREE(found);
    return 0;
}

}  // namespace

uint32_t ls_keyword_in_item_text(const DocStructure* doc, const LsParams* params, const LsPageStats* stats,
                                 const LsNodeInfo*, LsCandidate* item, const char* text) {
    return InText(doc, params, stats, item, text, true);
}

uint32_t ls_keyword_in_data_text(const DocStructure* doc, const LsParams* params, const LsPageStats* stats,
                                 const LsNodeInfo*, LsCandidate* data, const char* text) {
    return InText(doc, params, stats, data, text, false);
}

uint32_t ls_check_item_strings(const LsParams* params, const LsPageStats*, const LsNodeInfo*, LsCandidate* cand,
                               int32_t count, char* const* strings) {
    return OwnText(params, cand, count, strings, true);
}

uint32_t ls_check_data_strings(const LsParams* params, const LsPageStats*, const LsNodeInfo*, LsCandidate* cand,
                               int32_t count, char* const* strings) {
    return OwnText(params, cand, count, strings, false);
}

namespace {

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

uint32_t ls_check_keywords(const DocStructure* doc, const LsParams* params, const LsPageStats* stats,
                           LsTable* table) {
    if (!params || !table) return kLsMissing;
    for (uint16_t n = 0; table->nodes && n < table->node_count; ++n) {
        LsNodeWork* w = table->nodes[n];
        if (!w || !w->info) continue;
        const LsNodeInfo* info = w->info;
        const LsNodeDef* def = info->def;
        auto context = [&](LsCandidate* c, bool item) {
            return ForGroups(def, false, [&](const LsStringGroup& g) -> uint32_t {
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
        for (uint16_t i = 0; w->data_cands && i < w->data_cand_count; ++i)
            if (w->data_cands[i])
                if (const uint32_t r = context(w->data_cands[i], false)) return r;
    }
    return 0;
}

uint32_t ls_bar_line_test(DocChar* const* chars, int32_t count, const LsParams* params, const LsPageStats*,
                          uint16_t* result) {
    if (!result) return kLsMissing;
    *result = 1;
    if (!params || !chars || count <= params->chars.bar_line_min) return 0;
    int32_t total = 0, bars = 0;
    const int32_t cands = std::min(params->limits.char_cands, kLsCharCands);
    for (int32_t i = 0; i < count; ++i) {
        const DocChar* c = chars[i];
        if (!c || (c->box.x1 == 0 && c->box.y1 == 0 && c->box.x2 == 0 && c->box.y2 == 0)) continue;
        ++total;
        bool bar = false;
        for (int32_t k = 0; k < cands && !bar; ++k) {
            if (ls_cand_dist(c, k) >= params->limits.char_dist_max) continue;
            const uint16_t code = ls_cand_code(c, k);
            for (const auto& s : params->chars.bar_strings) {
                const auto* b = reinterpret_cast<const uint8_t*>(s);
                const size_t len = std::strlen(s);
                if ((code >> 8) == 0 ? (len == 1 && b[0] == code)
                                     : (len == 2 && b[0] == (code >> 8) && b[1] == (code & 0xFF))) {
                    bar = true;
                    break;
                }
            }
        }
        if (bar) ++bars;
    }
    if (params->chars.bar_ratio * static_cast<float>(total) < static_cast<float>(bars) && bars > params->chars.bar_min)
        *result = 0;
    return 0;
}
