// Keyword connection: a data hit of a string that begins (ends) with a
// wildcard is extended character by character to the left (right) over
// close characters of its own text line and cell.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSecondGen.h"
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Extends the hits of wildcard patterns by neighbouring characters, in two parallel versions.
// ls_connecting_kwd and ls_connecting_kwd2 pick strings whose first pattern opens, or whose last
// pattern closes, with a star, then search for the next character and add it until none fits. The
// search reads the area that the last addition enlarged, so a hit can grow along a whole line. The
// first version stores the document's own character pointers; the second stores copies that the
// extract owns and ls_kwd2_remove_region frees. ls_drop_tall_chars2 works the other way and takes
// oversized characters out of wildcard hits.
bool Empty(const DocChar* c) { return c->box.x2 == 0 || c->box.y2 == 0; }

bool HasWildcard(const LsDataPattern& p) {
    for (int32_t i = 0; p.kinds && i < p.length; ++i)
        if (p.kinds[i] == kLsPatternWildcard) return true;
    return false;
}
// Text and kinds must agree: a leading star counts only if the kinds list also holds a wildcard.
bool StartsWild(const LsDataPattern& p) { return HasWildcard(p) && p.text && p.text[0] == '*'; }
bool EndsWild(const LsDataPattern& p) {
    // Empty text has to leave here, because strlen minus 1 would wrap round to a huge index.
    if (!HasWildcard(p) || !p.text || !p.text[0]) return false;
    return p.text[std::strlen(p.text) - 1] == '*';
}

struct Band {
    int32_t top, bottom;
};
// Vertical extent of the text line around the hit. It uses line boxes, not character boxes, so a
// comma and a capital on one line give the same band. Without usable characters the band stays
// inverted, with top 65535 and bottom 0.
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

// Searches from the last character backwards, so a hit that spans two cells is treated as part of
// the cell of its last character.
const DocNode* Container(const LsExtract* e) {
    for (int32_t i = e->num - 1; e->chars && i >= 0; --i)
        if (const DocNode* n = ls_char_container(e->chars[i])) return n;
    return nullptr;
}

// Both are factors of the booked character height, converted once per call so that the search
// compares plain distances.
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
        // The list is walked backwards for the left side and forwards for the right, and the first
        // character that passes the tests is taken. No distances are compared, so this finds the
        // nearest neighbour only as far as the list is in reading order.
        const DocChar* c = doc->chars[left ? n - 1 - k : k];
        if (!c) continue;
        const DocNode* cont = ls_char_container(c);
        if (!cont || cont != own) continue;
        const int32_t cx1 = c->box.x1, cy1 = c->box.y1, cx2 = c->box.x2, cy2 = c->box.y2;
        if (!(cy1 < ay2 && ay1 < cy2)) continue;
        // The character must lie strictly beyond the edge. This also ends the caller's loop,
        // because an added character becomes the edge and no longer lies beyond it.
        if (left ? !(cx2 < ax1) : !(cx1 > ax2)) continue;
        // With a height of 20 and a gap factor of 1.5 the gap is 30. For a hit starting at x 200,
        // a character ending at 175 fits, since 200 < 205, but one ending at 170 does not, since
        // 200 < 200 fails.
        if (left ? !(static_cast<float>(ax1) < static_cast<float>(cx2) + lim.gap)
                 : !(static_cast<float>(cx1) < static_cast<float>(ax2) + lim.gap))
            continue;
        const OcrBox& lb = ls_char_line_box(c);
        // Top and bottom of the line must both match the band, which keeps out a neighbouring line
        // that overlaps the hit but is shifted or of another size.
        if (!(std::fabs(static_cast<float>(lb.y2) - static_cast<float>(band.bottom)) < lim.align)) continue;
        if (!(std::fabs(static_cast<float>(lb.y1) - static_cast<float>(band.top)) < lim.align)) continue;
        return c;
    }
    return nullptr;
}

// Makes room for one more element and stores the new pointer at once, since the old block may be
// gone after a successful call. On failure the old list stays valid and in place.
template <typename T>
bool Grow(T** list, int32_t count) {
    auto* grown = static_cast<T*>(OCR_REALLOC(*list, (static_cast<size_t>(count) + 1) * sizeof(T)));
    if (!grown) return false;
    *list = grown;
    return true;
}

uint32_t AddRegion(LsExtract* e, DocChar* c, bool front) {
    if (!e || !c) return kLsMissing;
    // The lists grow before anything is written, so a lack of memory leaves counts, areas and
    // contents as they were, at worst with a spare slot. char_kinds has a count of its own and
    // must not be sized by num.
    if (!Grow(&e->chars, e->num) || !Grow(&e->char_words, e->num) || !Grow(&e->char_kinds, e->char_kind_count))
        return kLsNoMemory;
    // Both areas follow the new character. Sideways only the edge on its side moves, while top and
    // bottom adapt in either case.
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
        // The marks list is not lengthened; the entry at the growing end is overwritten instead.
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

uint32_t ls_connecting_kwd(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                           LsKeywordSet* sets, int32_t count) {
    // A null sets pointer is accepted as long as count is 0.
    if (!doc || !params || !stats || (count > 0 && !sets)) return kLsMissing;
    const float h = static_cast<float>(stats->char_height);
    const Limits lim{params->limits.gap_factor * h, params->limits.alignment_factor * h};
    for (int32_t s = 0; s < count; ++s) {
        for (int32_t w = 0; sets[s].data && w < sets[s].data_count; ++w) {
            LsDataWord& word = sets[s].data[w];
            if (word.connect != 1 || word.pattern_count <= 0 || !word.patterns) continue;
            // Only the front of the first pattern and the end of the last one can lie at the edge
            // of a hit, so the patterns between them are not asked.
            const bool left = StartsWild(word.patterns[0]);
            const bool right = EndsWild(word.patterns[word.pattern_count - 1]);
            if (!left && !right) continue;
            for (int32_t x = 0; word.extracts && x < word.extract_count; ++x) {
                LsExtract* e = &word.extracts[x];
                // Band, area and container are worked out anew for each added character, so a
                // slightly sloping line can be followed. A failure returns at once and keeps the
                // characters added so far.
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

// ---- Second generation: extracts hold copies of their characters ----

namespace {

bool StartsWild2(const DataCharInfo& p) {
    bool wild = false;
    for (int32_t i = 0; p.kinds && i < p.kind_count; ++i) wild = wild || p.kinds[i] == kLsPatternWildcard;
    return wild && p.pattern && p.pattern[0] == '*';
}
bool EndsWild2(const DataCharInfo& p) {
    bool wild = false;
    for (int32_t i = 0; p.kinds && i < p.kind_count; ++i) wild = wild || p.kinds[i] == kLsPatternWildcard;
    return wild && p.pattern && p.pattern[0] && p.pattern[std::strlen(p.pattern) - 1] == '*';
}
// Unlike the two tests above, this one also accepts a wildcard in the middle of a pattern.
bool HoldsWildcard(const DataCharInfo& p) {
    for (int32_t i = 0; p.kinds && i < p.kind_count; ++i)
        if (p.kinds[i] == kLsPatternWildcard) return true;
    return false;
}

Band LineBand2(const LsExtract2* e) {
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

const DocNode* Container2(const LsExtract2* e) {
    for (int32_t i = e->num - 1; e->chars && i >= 0; --i)
        if (const DocNode* n = ls_char_container(e->chars[i])) return n;
    return nullptr;
}

// The factors come from the string's own parameters here, so the limits are made for each data
// group and not once per call.
struct Limits2 {
    float gap, align, height;
};

const DocChar* NextChar2(const DocStructure* doc, const LsExtract2* e, const Limits2& lim, bool left) {
    // Without a container of its own the extract takes only text outside tables.
    const DocNode* own = Container2(e);
    // The test below then accepts characters whose container is the root itself.
    if (!own) own = doc->root;
    const Band band = LineBand2(e);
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
        // A character exactly as tall as the limit is refused here, while ls_drop_tall_chars2
        // removes only taller ones. A refusal does not end the search, so a later character within
        // the gap can still be taken.
        if (!(static_cast<float>(cy2 - cy1) < lim.height)) continue;
        return c;
    }
    return nullptr;
}

uint32_t AddRegion2(LsExtract2* e, const DocChar* c, bool front) {
    if (!e || !c) return kLsMissing;
    auto* copy = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
    if (!copy) return kLsNoMemory;
    // A byte copy: pointers inside the character are copied as they are, not what they point to.
    std::memcpy(copy, c, sizeof(DocChar));
    if (!Grow(&e->chars, e->num) || !Grow(&e->char_words, e->num) || !Grow(&e->char_kinds, e->char_kind_count)) {
        // The copy is in no list yet, so nobody else could free it.
        OCR_FREE(copy);
        return kLsNoMemory;
    }
    for (uint16_t* a : {e->area, e->e_area}) {
        if (front) a[0] = std::min(a[0], c->box.x1);
        else a[2] = std::max(a[2], c->box.x2);
        a[1] = std::min(a[1], c->box.y1);
        a[3] = std::max(a[3], c->box.y2);
    }
    if (front) {
        std::memmove(e->chars + 1, e->chars, static_cast<size_t>(e->num) * sizeof(DocChar*));
        std::memmove(e->char_words + 1, e->char_words, static_cast<size_t>(e->num) * sizeof(int32_t));
        std::memmove(e->char_kinds + 1, e->char_kinds, static_cast<size_t>(e->char_kind_count) * sizeof(int32_t));
        e->chars[0] = copy;
        e->char_words[0] = 0;
        e->char_kinds[0] = static_cast<int32_t>(kLsCharKindConnected);
        if (e->marks && e->mark_count > 0) e->marks[0] = 2;
    } else {
        e->chars[e->num] = copy;
        e->char_words[e->num] = 0;
        e->char_kinds[e->char_kind_count] = static_cast<int32_t>(kLsCharKindConnected);
        if (e->marks && e->mark_count > 0) e->marks[e->mark_count - 1] = 2;
    }
    ++e->num;
    ++e->w_num;
    ++e->char_kind_count;
    return 0;
}

// Every data group of every node and extra definition.
template <typename Fn>
uint32_t ForDataGroups(const LsNodeDefSet2* defs, LsNodeSet2** sets, Fn fn) {
    // sets must hold node_count + class_count entries; with 5 and 2, indices 0 to 6 are read. A
    // null entry is skipped, and the first non-zero answer of fn stops the walk and is passed on.
    const int32_t total = defs->node_count + defs->class_count;
    for (int32_t n = 0; n < total; ++n) {
        LsNodeSet2* set = sets[n];
        for (int32_t g = 0; set && set->data_groups && g < set->data_group_count; ++g)
            if (LsStringHits2* group = set->data_groups[g])
                if (const uint32_t r = fn(*group)) return r;
    }
    return 0;
}

// A missing link on the way gives null and a count of 0, so callers need one test. A non-null
// answer also proves that s is not null, which ls_drop_tall_chars2 relies on when it reads the
// parameters.
const DataCharInfo* Patterns(const LsStringDef2* s, int32_t* count) {
    *count = 0;
    if (!s || !s->patterns || !s->patterns->patterns) return nullptr;
    *count = s->patterns->pattern_count;
    return s->patterns->patterns;
}

}  // namespace

uint32_t ls_kwd2_prepend_region(LsExtract2* e, const DocChar* c) { return AddRegion2(e, c, true); }
uint32_t ls_kwd2_append_region(LsExtract2* e, const DocChar* c) { return AddRegion2(e, c, false); }

// Takes one character out and frees it, so the extract must own its characters, as AddRegion2
// arranges. An extract that is already empty counts as success, but a slot outside the list is an
// error.
uint32_t ls_kwd2_remove_region(LsExtract2* e, int32_t slot) {
    if (!e) return kLsMissing;
    if (e->num == 0) return 0;
    if (slot < 0 || slot >= e->num || !e->chars) return kLsMissing;
    // The area is rebuilt before the lists shift, while slot still names the character to skip.
    // Characters at x 10 to 20, 22 to 30 and 33 to 90 give 10 to 30 without the last. e_area gets
    // the same values, so a wider extent it had is lost. With nothing left the area is inverted.
    uint16_t a[4] = {0xFFFF, 0xFFFF, 0, 0};
    for (int32_t i = 0; i < e->num; ++i) {
        const DocChar* c = e->chars[i];
        if (i == slot || !c || Empty(c)) continue;
        a[0] = std::min(a[0], c->box.x1);
        a[1] = std::min(a[1], c->box.y1);
        a[2] = std::max(a[2], c->box.x2);
        a[3] = std::max(a[3], c->box.y2);
    }
    std::memcpy(e->area, a, sizeof a);
    std::memcpy(e->e_area, a, sizeof a);
    OCR_FREE(e->chars[slot]);
    --e->num;
    std::memmove(e->chars + slot, e->chars + slot + 1, static_cast<size_t>(e->num - slot) * sizeof(DocChar*));
    // The last character takes its lists with it, because a realloc to size 0 has no dependable
    // result. Null pointers are a valid start for Grow, should the extract be filled again.
    if (e->num == 0) {
        OCR_FREE(e->chars);
        e->chars = nullptr;
        OCR_FREE(e->char_words);
        e->char_words = nullptr;
        return 0;
    }
    auto* chars = static_cast<DocChar**>(OCR_REALLOC(e->chars, static_cast<size_t>(e->num) * sizeof(DocChar*)));
    if (!chars) return kLsNoMemory;
    e->chars = chars;
    if (e->char_words) {
        std::memmove(e->char_words + slot, e->char_words + slot + 1, static_cast<size_t>(e->num - slot) * sizeof(int32_t));
        auto* words = static_cast<int32_t*>(OCR_REALLOC(e->char_words, static_cast<size_t>(e->num) * sizeof(int32_t)));
        if (!words) return kLsNoMemory;
        e->char_words = words;
    }
    --e->w_num;
    if (e->char_kinds && e->char_kind_count > 0) {
        --e->char_kind_count;
        // The kinds list can be shorter than the character list. With 3 kinds and slot 5 the count
        // drops to 2, at becomes 2, nothing is moved and the last kind is dropped.
        const int32_t at = std::min(slot, e->char_kind_count);
        std::memmove(e->char_kinds + at, e->char_kinds + at + 1,
                     static_cast<size_t>(e->char_kind_count - at) * sizeof(int32_t));
        if (e->char_kind_count > 0) {
            auto* kinds = static_cast<int32_t*>(
                OCR_REALLOC(e->char_kinds, static_cast<size_t>(e->char_kind_count) * sizeof(int32_t)));
            if (!kinds) return kLsNoMemory;
            e->char_kinds = kinds;
        }
    }
    return 0;
}

uint32_t ls_connecting_kwd2(const DocStructure* doc, const LsNodeDefSet2* defs, const LsBooking* stats,
                            LsNodeSet2** sets) {
    if (!doc || !defs || !stats || !sets) return kLsMissing;
    const float h = static_cast<float>(stats->char_height);
    return ForDataGroups(defs, sets, [&](LsStringHits2& group) -> uint32_t {
        const LsStringDef2* string = group.string;
        // The connect flag is bit 0 of the owning keyword group's flags.
        if (!string || !string->owner || (string->owner->flags & 1) == 0) return 0;
        int32_t np = 0;
        const DataCharInfo* pats = Patterns(string, &np);
        if (!pats || np <= 0) return 0;
        const bool left = StartsWild2(pats[0]), right = EndsWild2(pats[np - 1]);
        if (!left && !right) return 0;
        const LsParams2Text& l = ls_params2_text(&string->params);
        const Limits2 lim{l.gap_factor * h, l.alignment_factor * h, l.height_limit * h};
        for (int32_t x = 0; group.extracts && x < group.count; ++x) {
            LsExtract2* e = group.extracts[x];
            // Extracts of another origin keep the characters they came with.
            if (!e || e->origin != 0) continue;
            while (left) {
                const DocChar* c = NextChar2(doc, e, lim, true);
                if (!c) break;
                if (const uint32_t r = ls_kwd2_prepend_region(e, c)) return r;
            }
            while (right) {
                const DocChar* c = NextChar2(doc, e, lim, false);
                if (!c) break;
                if (const uint32_t r = ls_kwd2_append_region(e, c)) return r;
            }
        }
        return 0;
    });
}

uint32_t ls_drop_tall_chars2(const DocStructure* doc, const LsNodeDefSet2* defs, const LsBooking* stats,
                             LsNodeSet2** sets) {
    if (!doc || !defs || !stats || !sets) return kLsMissing;
    const float h = static_cast<float>(stats->char_height);
    return ForDataGroups(defs, sets, [&](LsStringHits2& group) -> uint32_t {
        int32_t np = 0;
        const DataCharInfo* pats = Patterns(group.string, &np);
        // Only the first pattern is tested, and the connect flag plays no part, so strings that
        // were never extended are trimmed as well.
        if (!pats || np <= 0 || !HoldsWildcard(pats[0])) return 0;
        const float limit = ls_params2_text(&group.string->params).height_limit * h;
        for (int32_t x = 0; group.extracts && x < group.count; ++x) {
            LsExtract2* e = group.extracts[x];
            if (!e || e->origin != 0) continue;
            for (int32_t i = 0; i < e->num;) {
                const DocChar* c = e->chars ? e->chars[i] : nullptr;
                // With a height of 20 and a factor of 1.5 the limit is 30: a character from y 10
                // to 41 goes, one from 10 to 40 stays.
                if (c && !Empty(c) && static_cast<float>(c->box.y2 - c->box.y1) > limit) {
                    if (const uint32_t r = ls_kwd2_remove_region(e, i)) return r;
                    continue;  // the slot now holds the next character
                }
                ++i;
            }
        }
        return 0;
    });
}
