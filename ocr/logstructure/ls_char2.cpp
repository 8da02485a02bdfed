// Character trimming of decided objects: where a definition lets another
// node coexist with it and their chosen objects overlap, the first object
// gives up the characters that lie inside the second.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSelect2.h"
#include "ocr/logstructure/LsServices.h"

#include <algorithm>

// The box starts inverted so that the first character sets all four sides. With no characters it
// stays at 65535, 65535, 0, 0, which overlaps nothing.
uint32_t ls_char_bound(uint16_t* box, DocChar* const* chars, int32_t count) {
    box[0] = box[1] = 65535;
    box[2] = box[3] = 0;
    for (int32_t i = 0; chars && i < count; ++i) {
        const DocChar* c = chars[i];
        if (!c) continue;
        box[0] = std::min(box[0], c->box.x1);
        box[1] = std::min(box[1], c->box.y1);
        box[2] = std::max(box[2], c->box.x2);
        box[3] = std::max(box[3], c->box.y2);
    }
    return 0;
}

// `keep` runs parallel to the characters, a null entry meaning removal. When nothing or everything
// would go, the object is left as it is, so trimming can't empty it.
uint32_t ls_char_compact(LsObject* o, const void* const* keep) {
    const int32_t n = o->num;
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i) k += keep[i] != nullptr;
    if (k == n || k == 0) return 0;
    // The kinds are packed only when there is one per character; otherwise the array and its count
    // stay unchanged.
    const bool third = o->char_kinds && o->char_kind_count == n;
    int32_t w = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!keep[i]) {
            OCR_FREE(o->chars[i]);  // the object owns its character copies
            continue;
        }
        // w never passes i, so packing in place overwrites only entries already read, and the
        // survivors keep their order.
        o->chars[w] = o->chars[i];
        if (o->char_words) o->char_words[w] = o->char_words[i];
        if (third) o->char_kinds[w] = o->char_kinds[i];
        ++w;
    }
    // Counts are lowered before the blocks are shortened, so they fit the packed contents even if
    // a reallocation fails.
    o->num = k;
    if (third) o->char_kind_count = k;
    // A failed shortening keeps the longer block (nothing is lost) and is reported.
    auto* c = static_cast<DocChar**>(OCR_REALLOC(o->chars, sizeof(DocChar*) * static_cast<size_t>(k)));
    if (!c) return kLsNoMemory;
    o->chars = c;
    if (o->char_words) {
        auto* w2 = static_cast<int32_t*>(OCR_REALLOC(o->char_words, sizeof(int32_t) * static_cast<size_t>(k)));
        if (!w2) return kLsNoMemory;
        o->char_words = w2;
    }
    if (third) {
        auto* k2 = static_cast<int32_t*>(OCR_REALLOC(o->char_kinds, sizeof(int32_t) * static_cast<size_t>(k)));
        if (!k2) return kLsNoMemory;
        o->char_kinds = k2;
    }
    return 0;
}

// Pairs are visited in both orders, so either object of a pair can be the one trimmed. Because a's
// area is renewed after trimming, later pairs are tested against the smaller box.
uint32_t ls_char(const DocStructure*, LsConvert* conv) {
    if (!conv) return kLsMissing;
    for (int32_t i = 0; i < conv->node_count; ++i) {
        const LsConvertNode* ni = conv->nodes[i];
        if (!ni || ni->state.state == 0 || !ni->state.chosen || !ni->state.chosen->object) continue;
        for (int32_t j = 0; j < conv->node_count; ++j) {
            const LsConvertNode* nj = conv->nodes[j];
            if (j == i || !nj || nj->state.state == 0 || !nj->state.chosen || !nj->state.chosen->object) continue;
            LsObject* a = ni->state.chosen->object;
            const LsObject* b = nj->state.chosen->object;
            int16_t sa = 0, sb = 0;
            ls_box_overlap(a->area, b->area, &sa, &sb);
            if (sa == 0 || sb == 0) continue;
            const LsNodeList& co = ls_params2_match(ls_object_params(ni, a)).eliminates;
            for (int32_t e = 0; co.nodes && e < co.count; ++e) {
                if (co.nodes[e] != nj->meta || a->num <= 0) continue;
                auto* keep = static_cast<const void**>(OCR_CALLOC(static_cast<size_t>(a->num), sizeof(void*)));
                if (!keep) return kLsNoMemory;
                for (int32_t c = 0; c < a->num; ++c) {
                    const DocChar* ch = a->chars[c];
                    // Missing characters and those without a box stay unmarked, so they go
                    // whenever at least one other character is kept.
                    if (!ch || (ch->box.x2 == 0 && ch->box.y2 == 0)) continue;
                    const int32_t x = (ch->box.x1 + ch->box.x2) / 2, y = (ch->box.y1 + ch->box.y2) / 2;
                    // The centre decides, and it must lie strictly inside. A character from 10 to
                    // 20 has its centre at 15 and is kept when b starts at 15.
                    if (b->area[0] < x && x < b->area[2] && b->area[1] < y && y < b->area[3]) continue;
                    keep[c] = ch;
                }
                const uint32_t r = ls_char_compact(a, keep);
                OCR_FREE(keep);
                if (r) return r;
                // Renewed even when no character was removed, so the area then shrinks or grows to
                // the characters' own bounds.
                ls_char_bound(a->area, a->chars, a->num);
            }
        }
    }
    return 0;
}
