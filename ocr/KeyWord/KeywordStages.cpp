#include "ocr/KeyWord/KeywordStages.h"

#include "ocr/KeyWord/LsKeywordRecords.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>

OCR_EXPORT uint32_t yobl_ocr_verify_data_area(void*, void*, void*, void*, void*, void*, void*) {
    return kKeywordStageNotSupported;
}
uint32_t verify_data_area2(void*, void*, void*, void*, void*, void*, void*) { return kKeywordStageNotSupported; }
OCR_EXPORT uint32_t yobl_ocr_extract_word_evaluate(void*, void*, void*, void*, void*, void*) {
    return kKeywordStageNotSupported;
}
uint32_t extract_word_evaluate2(void*, void*, void*, void*, void*, void*) { return kKeywordStageNotSupported; }

uint32_t ext_make_result(const DocPageImage*, void*, DocumentStructure**, void*, int32_t, int32_t) {
    return kKeywordStageNotSupported;
}
uint32_t extract_word_run(int32_t, uint32_t, uint32_t, const uint8_t*, uint16_t, DocumentStructure*, LsKeywordSet*,
                          int32_t, uint32_t) {
    return kKeywordStageNotSupported;
}

namespace {

bool HitUses(const LsKeywordSet* sets, int32_t count, const DocChar* c) {
    auto in = [c](const LsExtract* e, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            for (int32_t k = 0; k < e[i].num; ++k)
                if (e[i].chars && e[i].chars[k] == c) return true;
        return false;
    };
    for (int32_t s = 0; s < count; ++s) {
        for (int32_t w = 0; w < sets[s].item_count; ++w)
            if (in(sets[s].items[w].extracts, sets[s].items[w].extract_count)) return true;
        for (int32_t w = 0; w < sets[s].data_count; ++w)
            if (in(sets[s].data[w].extracts, sets[s].data[w].extract_count)) return true;
    }
    return false;
}

}  // namespace

void ext_cut_chars(DocumentStructure* doc, LsKeywordSet* sets, int32_t count, uint32_t char_count) {
    if (!doc || !doc->chars || char_count >= doc->char_count) return;
    uint32_t kept = char_count;
    for (uint32_t i = char_count; i < doc->char_count; ++i) {
        DocChar* c = doc->chars[i];
        if (c && sets && HitUses(sets, count, c)) {
            doc->chars[kept++] = c;
        } else {
            OCR_FREE(c);
        }
    }
    for (uint32_t i = kept; i < doc->char_count; ++i) doc->chars[i] = nullptr;
    doc->char_count = kept;
}

uint32_t extract_items_all(const DocPageImage*, void*, DocumentStructure*, const int32_t*, LsItemWord2**, int32_t,
                           int32_t) {
    return kKeywordStageNotSupported;
}
uint32_t extract_data_for_item(const DocPageImage*, void*, DocumentStructure*, const int32_t*, const LsItemWord2*,
                               const uint32_t*, int32_t, const uint32_t*, int32_t, LsDataWord2**, int32_t, int32_t) {
    return kKeywordStageNotSupported;
}

namespace {

char* CopyText(const char* s) {
    const size_t n = s ? std::strlen(s) : 0;
    auto* out = static_cast<char*>(OCR_MALLOC(n + 1));
    if (out) {
        if (n) std::memcpy(out, s, n);
        out[n] = '\0';
    }
    return out;
}

// One data word per data record; the patterns stay the definition's.
bool AddDataWords(LsKeywordSet2& set, const MetaLogicalData* data, int32_t count, uint32_t group_flags,
                  int32_t node_id) {
    if (count <= 0 || !data) return true;
    auto* grown = static_cast<LsDataWord2*>(
        OCR_REALLOC(set.data, (static_cast<size_t>(set.data_count) + count) * sizeof(LsDataWord2)));
    if (!grown) return false;
    set.data = grown;
    for (int32_t d = 0; d < count; ++d) {
        LsDataWord2& w = set.data[set.data_count++];
        std::memset(&w, 0, sizeof w);
        if (data[d].patterns) {
            w.patterns = data[d].patterns->patterns;
            w.pattern_count = data[d].patterns->pattern_count;
        }
        w.flag = group_flags & 1;
        w.percent = 100;
        w.data_kind = (group_flags & 8) ? 2 : 1;
        w.node_id = node_id;
    }
    return true;
}

}  // namespace

uint32_t ext_set_keywords2(const MetaLogicalStructure* defs, LsKeywordSet2** out, int32_t* node_count,
                           int32_t* extra_count, int32_t) {
    if (!defs || !out || !node_count || !extra_count) return 0x10000;
    *out = nullptr;
    *node_count = *extra_count = 0;
    const int32_t nodes = defs->nodes ? defs->node_count : 0, extras = defs->classes ? defs->class_count : 0;
    const int32_t total = nodes + extras;
    auto* sets = static_cast<LsKeywordSet2*>(OCR_CALLOC(total > 0 ? total : 1, sizeof(LsKeywordSet2)));
    if (!sets) return 0x10001;
    bool ok = true;
    for (int32_t n = 0; ok && n < nodes; ++n) {
        const MetaNode* node = defs->nodes[n];
        for (int32_t g = 0; ok && node && node->strings && g < node->string_count; ++g) {
            const MetaString* group = node->strings[g];
            if (!group) continue;
            if (node->kind == 1) {
                ok = AddDataWords(sets[n], group->data, group->data_count, group->flags, node->id);
                continue;
            }
            for (int32_t i = 0; ok && group->items && i < group->item_count; ++i) {
                auto* grown = static_cast<LsItemWord2*>(
                    OCR_REALLOC(sets[n].items, (static_cast<size_t>(sets[n].item_count) + 1) * sizeof(LsItemWord2)));
                ok = grown != nullptr;
                if (!ok) break;
                sets[n].items = grown;
                LsItemWord2& w = grown[sets[n].item_count];
                std::memset(&w, 0, sizeof w);
                w.text = CopyText(group->items[i].text);
                ok = w.text != nullptr;
                if (!ok) break;
                ++sets[n].item_count;
                w.flags[0] = group->flags & 0x2;
                w.flags[1] = group->flags & 0x10;
                w.node_id = node->id;
            }
        }
    }
    for (int32_t x = 0; ok && x < extras; ++x) {
        const MetaClass* c = defs->classes[x];
        if (c) ok = AddDataWords(sets[nodes + x], c->data, c->data_count, 0, c->id);
    }
    if (!ok) {
        for (int32_t s = 0; s < total; ++s) {
            for (int32_t i = 0; i < sets[s].item_count; ++i) OCR_FREE(sets[s].items[i].text);
            OCR_FREE(sets[s].items);
            OCR_FREE(sets[s].data);
        }
        OCR_FREE(sets);
        return 0x10001;
    }
    *out = sets;
    *node_count = nodes;
    *extra_count = extras;
    return 0;
}
