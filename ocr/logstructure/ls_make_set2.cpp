// Second-generation set building: the leave-out lines of the data searches
// (bar lines and leader dots) and the trimming of wildcard data where it
// begins inside its item's label.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSecondGen.h"
#include "ocr/logstructure/LsServices.h"

#include <algorithm>
#include <cstring>

namespace {

bool NoBox(const DocChar* c) { return !c || (c->box.x1 == 0 && c->box.y1 == 0 && c->box.x2 == 0 && c->box.y2 == 0); }

// One of the first candidates below the distance limit spells one of the strings.
bool Matches(const DocChar* c, const LsParams2Text& lim, const char* const* strings, int n) {
    const int cands = std::min(lim.cands, kLsCharCands);
    for (int k = 0; k < cands; ++k) {
        if (ls_cand_dist(c, k) >= lim.dist_max) continue;
        const uint16_t code = ls_cand_code(c, k);
        for (int s = 0; s < n; ++s) {
            const auto* b = reinterpret_cast<const uint8_t*>(strings[s]);
            const size_t len = std::strlen(strings[s]);
            if ((code >> 8) == 0 ? (len == 1 && b[0] == code)
                                 : (len == 2 && b[0] == (code >> 8) && b[1] == (code & 0xFF)))
                return true;
        }
    }
    return false;
}

uint32_t AppendBox(LsBooking* stats, const uint16_t* box) {
    auto* grown = static_cast<uint32_t*>(
        OCR_REALLOC(stats->bar_boxes, (static_cast<size_t>(stats->bar_count) + 1) * 2 * sizeof(uint32_t)));
    if (!grown) return kLsNoMemory;
    stats->bar_boxes = grown;
    grown[2 * stats->bar_count] = ls_pack(box[0], box[1]);
    grown[2 * stats->bar_count + 1] = ls_pack(box[2], box[3]);
    ++stats->bar_count;
    return 0;
}

}  // namespace

uint32_t ls_line_is_bar_text(DocChar* const* chars, int32_t count, const LsParams2* params, const LsBooking*,
                             uint16_t* verdict) {
    if (!verdict) return kLsMissing;
    *verdict = 1;
    const LsParams2Chars& ch = ls_params2_chars(params);
    const LsParams2Text& lim = ls_params2_text(params);
    if (ch.stroke_floor == 0 || count <= ch.stroke_floor || !chars) return 0;
    const int bar_count = ch.stroke_chars ? ch.stroke_count : 0;
    int32_t b = 0, s = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (NoBox(chars[i])) continue;
        ++b;
        if (Matches(chars[i], lim, ch.stroke_chars, bar_count)) ++s;
    }
    if ((ch.stroke_ratio != 0.0f || ch.stroke_min != 0) &&
        static_cast<float>(s) > ch.stroke_ratio * static_cast<float>(b) && s > ch.stroke_min)
        *verdict = 0;
    return 0;
}

uint32_t ls_find_dotted_run(DocChar* const* chars, int32_t count, const LsParams2* params, const LsBooking*,
                            uint16_t* verdict, uint16_t* box) {
    if (!verdict || !box) return kLsMissing;
    *verdict = 1;
    box[0] = box[1] = box[2] = box[3] = 0;
    const LsParams2Chars& ch = ls_params2_chars(params);
    const LsParams2Text& lim = ls_params2_text(params);
    if (ch.stroke_floor == 0 || count <= ch.stroke_floor || !chars) return 0;
    static const char* const kDots[2] = {".", ","};
    bool prev1 = false, prev2 = false, open = false;
    int32_t start = 0, last = -1, best_start = 0, best_end = 0;
    auto offer = [&](int32_t end) {
        if (end - start > best_end - best_start) {
            best_start = start;
            best_end = end;
        }
    };
    for (int32_t i = 0; i < count; ++i) {
        const DocChar* c = chars[i];
        if (NoBox(c)) continue;
        const bool dot = Matches(c, lim, kDots, 2);
        if (!open) {
            if (dot && !prev1 && !prev2) {
                open = true;
                start = i;
            }
        } else if (prev2 && !prev1 && !dot) {
            offer(last);
            open = false;
        } else if (!prev2 && !prev1 && dot) {
            start = i;
        }
        prev2 = prev1;
        prev1 = dot;
        last = i;
    }
    if (open) offer(count - 1);
    if (best_end - best_start <= ch.stroke_min) return 0;
    uint16_t b[4] = {0xFFFF, 0xFFFF, 0, 0};
    for (int32_t i = best_start; i < best_end; ++i) {
        const DocChar* c = chars[i];
        if (NoBox(c)) continue;
        b[0] = std::min(b[0], c->box.x1);
        b[1] = std::min(b[1], c->box.y1);
        b[2] = std::max(b[2], c->box.x2);
        b[3] = std::max(b[3], c->box.y2);
    }
    std::memcpy(box, b, sizeof b);
    *verdict = 0;
    return 0;
}

uint32_t ls_collect_bar_lines(const DocStructure* doc, const LsParams2* params, LsBooking* stats) {
    if (!doc || !stats) return kLsMissing;
    for (uint32_t i = 0; doc->lines && i < doc->line_count; ++i) {
        const DocLine* line = doc->lines[i];
        if (!line) continue;
        uint16_t verdict = 1;
        ls_line_is_bar_text(line->chars, static_cast<int32_t>(line->char_count), params, stats, &verdict);
        if (verdict == 0) {
            const uint16_t box[4] = {line->box.x1, line->box.y1, line->box.x2, line->box.y2};
            if (const uint32_t r = AppendBox(stats, box)) return r;
        }
    }
    return 0;
}

uint32_t ls_collect_dotted_runs(const DocStructure* doc, const LsParams2* params, LsBooking* stats) {
    if (!doc || !stats) return kLsMissing;
    for (uint32_t i = 0; doc->lines && i < doc->line_count; ++i) {
        const DocLine* line = doc->lines[i];
        if (!line) continue;
        uint16_t verdict = 1, box[4];
        ls_find_dotted_run(line->chars, static_cast<int32_t>(line->char_count), params, stats, &verdict, box);
        if (verdict == 0)
            if (const uint32_t r = AppendBox(stats, box)) return r;
    }
    return 0;
}

namespace {

bool WildcardLed(const LsStringDef2* s) {
    if (!s || !s->patterns || s->patterns->pattern_count <= 0 || !s->patterns->patterns) return false;
    const char* text = s->patterns->patterns[0].pattern;
    return text && text[0] == '*';
}

const LsStringDef2* StringOf(const LsExtract2* e) { return e->data_group ? e->data_group->string : nullptr; }

template <typename T>
uint32_t Shrink(T** list, int32_t n) {
    if (n <= 0) {
        OCR_FREE(*list);
        *list = nullptr;
        return 0;
    }
    auto* s = static_cast<T*>(OCR_REALLOC(*list, static_cast<size_t>(n) * sizeof(T)));
    if (!s) return kLsNoMemory;
    *list = s;
    return 0;
}

// Cuts the data extract after the last character lying in the item's area.
uint32_t Cut(LsExtract2* d, const LsExtract2* item, int32_t trim_share) {
    int32_t cut = -1;
    for (int32_t i = 0; d->chars && i < d->num; ++i) {
        const DocChar* c = d->chars[i];
        int16_t sc = 0, si = 0;
        if (c) {
            const uint16_t b[4] = {c->box.x1, c->box.y1, c->box.x2, c->box.y2};
            ls_box_overlap(b, item->e_area, &sc, &si);
        }
        if (sc > trim_share || si > trim_share) cut = i;
        else if (cut >= 0 && sc == 0) break;
    }
    const int32_t removed = cut + 1;
    if (removed > 0) {
        for (int32_t i = 0; i < removed; ++i) OCR_FREE(d->chars[i]);
        const int32_t left = d->num - removed;
        std::memmove(d->chars, d->chars + removed, static_cast<size_t>(left) * sizeof(DocChar*));
        if (d->char_words) std::memmove(d->char_words, d->char_words + removed, static_cast<size_t>(left) * sizeof(int32_t));
        const int32_t kinds_removed = std::min(removed, d->char_kind_count);
        if (d->char_kinds)
            std::memmove(d->char_kinds, d->char_kinds + kinds_removed,
                         static_cast<size_t>(d->char_kind_count - kinds_removed) * sizeof(int32_t));
        d->num = left;
        d->w_num -= removed;
        d->char_kind_count -= kinds_removed;
        if (Shrink(&d->chars, d->num) || Shrink(&d->char_words, d->num) || Shrink(&d->char_kinds, d->char_kind_count))
            return kLsNoMemory;
    }
    uint16_t a[4] = {0xFFFF, 0xFFFF, 0, 0};
    bool any = false;
    for (int32_t i = 0; d->chars && i < d->num; ++i) {
        const DocChar* c = d->chars[i];
        if (NoBox(c)) continue;
        any = true;
        a[0] = std::min(a[0], c->box.x1);
        a[1] = std::min(a[1], c->box.y1);
        a[2] = std::max(a[2], c->box.x2);
        a[3] = std::max(a[3], c->box.y2);
    }
    if (!any) {
        d->flags = kLsExtractEmptied;
        std::memset(a, 0, sizeof a);
    }
    std::memcpy(d->area, a, sizeof a);
    std::memcpy(d->e_area, a, sizeof a);
    return 0;
}

int32_t NodeIndex(const LsNodeDefSet2* defs, const MetaNode* node) {
    for (int32_t i = 0; node && defs->nodes && i < defs->node_count; ++i)
        if (defs->nodes[i] == node) return i;
    return -1;
}

}  // namespace

uint32_t ls_trim_wildcard_data2(const DocStructure*, const LsNodeDefSet2* defs, const LsBooking*,
                                LsNodeSet2** sets) {
    if (!defs || !sets) return kLsMissing;
    LsExtract2* listed[100];
    for (int32_t n = 0; n < defs->node_count; ++n) {
        LsNodeSet2* set = sets[n];
        for (int32_t g = 0; set && set->data_groups && g < set->data_group_count; ++g) {
            LsStringHits2* group = set->data_groups[g];
            for (int32_t x = 0; group && group->extracts && x < group->count; ++x) {
                LsExtract2* d = group->extracts[x];
                const LsStringDef2* string = group->string;
                if (!d || d->origin != 0 || d->flags != 0 || !WildcardLed(string)) continue;
                const MetaNode* node = string->owner ? string->owner->owner : nullptr;
                const int32_t p = node ? NodeIndex(defs, node->parent) : -1;
                if (p < 0 || !sets[p]) continue;
                const LsNodeSet2* s = sets[p];
                const LsParams2Match& rule = ls_params2_match(&string->params);
                int32_t count = 0;
                bool in_place = false;
                for (int32_t k = 0; s->extracts && k < s->extract_count; ++k) {
                    LsExtract2* e = s->extracts[k];
                    if (!e || e->flags != 0) continue;
                    int16_t se = 0, sd = 0;
                    ls_box_overlap(e->e_area, d->area, &se, &sd);
                    if (se > 0 && sd > 0) {
                        if (count == 100) return kLsOverLimit;
                        listed[count++] = e;
                        continue;
                    }
                    const int32_t dx = e->e_area[2] - d->area[0], dy = e->e_area[3] - d->area[1];
                    const bool v_overlap = e->e_area[3] > d->area[1] && d->area[3] > e->e_area[1];
                    const bool h_overlap = e->e_area[2] > d->area[0] && d->area[2] > e->e_area[0];
                    if ((rule.dx_min < dx && dx < rule.dx_max && v_overlap) ||
                        (rule.dy_min < dy && dy < rule.dy_max && h_overlap))
                        in_place = true;
                }
                if (in_place || count == 0) continue;
                const LsExtract2* choice = nullptr;
                int32_t best_left = 0xFFFF;
                for (int32_t k = 0; k < count; ++k) {
                    const LsExtract2* e = listed[k];
                    if (e->area[0] < best_left) {
                        choice = e;
                        best_left = e->e_area[0];
                    } else if (choice && e->e_area[0] == best_left && e->e_area[2] > choice->e_area[2]) {
                        choice = e;
                    }
                }
                if (!choice) continue;
                if (const uint32_t r = Cut(d, choice, rule.trim_share)) return r;
            }
        }
    }
    return 0;
}

uint32_t ls_trim_wildcard_data_pair(LsExtractHolder* item, LsExtractHolder* data) {
    if (!item || !data || !item->extract || !data->extract) return kLsMissing;
    LsExtract2* d = data->extract;
    const LsExtract2* i = item->extract;
    const LsStringDef2* string = StringOf(d);
    if (d->origin != 0 || d->flags != 0 || !WildcardLed(string) || i->flags != 0) return 0;
    int16_t sd = 0, si = 0;
    ls_box_overlap(d->area, i->area, &sd, &si);
    if (sd <= 0 || si <= 0) return 0;
    return Cut(d, i, ls_params2_match(&string->params).trim_share);
}
