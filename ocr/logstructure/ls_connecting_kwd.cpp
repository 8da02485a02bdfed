// Keyword connection: a data hit of a string that begins (ends) with a
// wildcard is extended character by character to the left (right) over
// close characters of its own text line and cell.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool Empty(const DocChar* c) { return c->box.x2 == 0 || c->box.y2 == 0; }

bool HasWildcard(const LsDataPattern& p) {
    for (int32_t i = 0; p.kinds && i < p.length; ++i)
        if (p.kinds[i] == kLsPatternWildcard) return true;
    return false;
}
bool StartsWild(const LsDataPattern& p) { return HasWildcard(p) && p.text && p.text[0] == '*'; }
bool EndsWild(const LsDataPattern& p) {
    if (!HasWildcard(p) || !p.text || !p.text[0]) return false;
    return p.text[std::strlen(p.text) - 1] == '*';
}

struct Band {
    int32_t top, bottom;
};
Band LineBand(const LsExtract* e) {
    Band b{0xFFFF, 0};
    for (int32_t i = 0; e->chars && i < e->num; ++i) {
        const DocChar* c = e->chars[i];
        if (!c || Empty(c)) continue;
        const OcrBox& lb = ls_char_line_box(c);
        b.top = std::min<int32_t>(b.top, lb.y1);
        b.bottom = std::max<int32_t>(b.bottom, lb.y2);
    }
    return b;
}

const DocNode* Container(const LsExtract* e) {
    for (int32_t i = e->num - 1; e->chars && i >= 0; --i)
        if (const DocNode* n = ls_char_container(e->chars[i])) return n;
    return nullptr;
}

struct Limits {
    float gap, align;  // in pixels
};

// The character that extends the hit on one side, or null.
const DocChar* NextChar(const DocStructure* doc, const LsExtract* e, const Limits& lim, bool left) {
    const DocNode* own = Container(e);
    if (!own) return nullptr;
    const Band band = LineBand(e);
    const int32_t ax1 = e->area[0], ay1 = e->area[1], ax2 = e->area[2], ay2 = e->area[3];
    const int32_t n = static_cast<int32_t>(doc->char_count);
    for (int32_t k = 0; k < n; ++k) {
        const DocChar* c = doc->chars[left ? n - 1 - k : k];
        if (!c) continue;
        const DocNode* cont = ls_char_container(c);
        if (!cont || cont != own) continue;
        const int32_t cx1 = c->box.x1, cy1 = c->box.y1, cx2 = c->box.x2, cy2 = c->box.y2;
        if (!(cy1 < ay2 && ay1 < cy2)) continue;
        if (left ? !(cx2 < ax1) : !(cx1 > ax2)) continue;
        if (left ? !(static_cast<float>(ax1) < static_cast<float>(cx2) + lim.gap)
                 : !(static_cast<float>(cx1) < static_cast<float>(ax2) + lim.gap))
            continue;
        const OcrBox& lb = ls_char_line_box(c);
        if (!(std::fabs(static_cast<float>(lb.y2) - static_cast<float>(band.bottom)) < lim.align)) continue;
        if (!(std::fabs(static_cast<float>(lb.y1) - static_cast<float>(band.top)) < lim.align)) continue;
        return c;
    }
    return nullptr;
}

template <typename T>
bool Grow(T** list, int32_t count) {
    auto* grown = static_cast<T*>(OCR_REALLOC(*list, (static_cast<size_t>(count) + 1) * sizeof(T)));
    if (!grown) return false;
    *list = grown;
    return true;
}

uint32_t AddRegion(LsExtract* e, DocChar* c, bool front) {
    if (!e || !c) return kLsMissing;
    if (!Grow(&e->chars, e->num) || !Grow(&e->char_words, e->num) || !Grow(&e->char_kinds, e->char_kind_count))
        return kLsNoMemory;
    for (uint16_t* a : {e->area, e->e_area}) {
        if (front) a[0] = std::min(a[0], c->box.x1);
        else a[2] = std::max(a[2], c->box.x2);
        a[1] = std::min(a[1], c->box.y1);
        a[3] = std::max(a[3], c->box.y2);
    }
    if (front) {
        std::memmove(e->chars + 1, e->chars, static_cast<size_t>(e->num) * sizeof(DocChar*));
        std::memmove(e->char_words + 1, e->char_words, static_cast<size_t>(e->num) * sizeof(uint32_t));
        std::memmove(e->char_kinds + 1, e->char_kinds, static_cast<size_t>(e->char_kind_count) * sizeof(uint32_t));
        e->chars[0] = c;
        e->char_words[0] = 0;
        e->char_kinds[0] = kLsCharKindConnected;
        if (e->marks && e->mark_count > 0) e->marks[0] = 2;
    } else {
        e->chars[e->num] = c;
        e->char_words[e->num] = 0;
        e->char_kinds[e->char_kind_count] = kLsCharKindConnected;
        if (e->marks && e->mark_count > 0) e->marks[e->mark_count - 1] = 2;
    }
    ++e->num;
    ++e->w_num;
    ++e->char_kind_count;
    return 0;
}

}  // namespace

uint32_t ls_kwd_prepend_region(LsExtract* e, DocChar* c) { return AddRegion(e, c, true); }
uint32_t ls_kwd_append_region(LsExtract* e, DocChar* c) { return AddRegion(e, c, false); }

uint32_t ls_connecting_kwd(const DocStructure* doc, const LsParams* params, const LsPageStats* stats,
                           LsKeywordSet* sets, int32_t count) {
    if (!doc || !params || !stats || (count > 0 && !sets)) return kLsMissing;
    const float h = static_cast<float>(stats->char_height);
    const Limits lim{params->limits.gap_factor * h, params->limits.alignment_factor * h};
    for (int32_t s = 0; s < count; ++s) {
        for (int32_t w = 0; sets[s].data && w < sets[s].data_count; ++w) {
            LsDataWord& word = sets[s].data[w];
            if (word.connect != 1 || word.pattern_count <= 0 || !word.patterns) continue;
            const bool left = StartsWild(word.patterns[0]);
            const bool right = EndsWild(word.patterns[word.pattern_count - 1]);
            if (!left && !right) continue;
            for (int32_t x = 0; word.extracts && x < word.extract_count; ++x) {
                LsExtract* e = &word.extracts[x];
                while (left) {
                    DocChar* c = const_cast<DocChar*>(NextChar(doc, e, lim, true));
                    if (!c) break;
                    if (const uint32_t r = ls_kwd_prepend_region(e, c)) return r;
                }
                while (right) {
                    DocChar* c = const_cast<DocChar*>(NextChar(doc, e, lim, false));
                    if (!c) break;
                    if (const uint32_t r = ls_kwd_append_region(e, c)) return r;
                }
            }
        }
    }
    return 0;
}
