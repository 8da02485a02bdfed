/*
 * Turns keyword definitions into the word records the searches take, runs those searches on a page
 * and copies what they found back as hits. Definitions come as node strings or as a meta logical
 * structure; the set builders flatten either into one keyword per node, followed by one per class.
 * The extract functions wrap these words in temporary search records, call the search, append its
 * words to the hits and then release the temporary records. Functions returning a code give 0,
 * 0x10000 for unusable arguments or 0x10001 when out of memory. Later steps pair records by index,
 * so builders leave empty keywords in place rather than dropping them.
 */
#include "ocr/KeyWord/KeywordStages.h"

#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/VerifiedWords.h"
#include "ocr/KeyWord/WordExtract.h"

#include "ocr/KeyWord/LsKeywordRecords.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/LsNodeDefs.h"
#include "ocr/base/MetaLogicalStructure.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Compares addresses, not character codes: a character counts as used when some item or data hit
// points at that very object. Hits that hold private copies point into their own array, so they do
// not keep a page character in use.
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

// Sorts out the characters from index char_count on: those a hit points at move down to close the
// gaps, the others are released. With 10 characters, char_count 7 and only index 8 in use, index 8
// moves to 7, 7 and 9 are freed and the new count is 8. Characters below char_count are not
// touched. It has to run after the hits are in the sets, since with null sets every later
// character goes.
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
    // The slots behind the kept ones still hold moved or freed pointers, so they are cleared
    // before the count shrinks.
    for (uint32_t i = kept; i < doc->char_count; ++i) doc->chars[i] = nullptr;
    doc->char_count = kept;
}

namespace {

// A null text gives an own empty string, so a null result means out of memory and nothing else;
// the callers test it that way.
char* CopyText(const char* s) {
    const size_t n = s ? std::strlen(s) : 0;
    auto* out = static_cast<char*>(OCR_MALLOC(n + 1));
    if (out) {
        if (n) std::memcpy(out, s, n);
        out[n] = '\0';
    }
    return out;
}

// The search settings a word takes from its own parameter record: words 5
// and 6 of the text block (consistency parameter, lowest match rate per
// mille) and word 33 of the match block (the verification switch). A
// missing block reads as its defaults.
int32_t ConsistencyOf(const LsParams2& p) { return p.text ? p.text->mode_rate : 1000; }
int32_t MinMatchOf(const LsParams2& p) { return p.text ? p.text->word6 : 500; }
// Without a match block the switch reads 1, so a word is verified unless its parameters say
// otherwise.
int32_t VerifyOf(const LsParams2& p) { return p.match ? p.match->word33 : 1; }

// One data word per data record; the patterns stay the definition's.
bool AddDataWords(LsKeywordSet2& set, const MetaLogicalData* data, int32_t count, uint32_t group_flags,
                  int32_t node_id) {
    // An empty group is a success that leaves the set as it was; false is kept for a failed
    // allocation.
    if (count <= 0 || !data) return true;
    // The result goes into a separate pointer first: when the reallocation fails, set.data still
    // holds the old array, and the caller's clean-up can release it.
    auto* grown = static_cast<LsDataWord2*>(
        OCR_REALLOC(set.data, (static_cast<size_t>(set.data_count) + count) * sizeof(LsDataWord2)));
    if (!grown) return false;
    set.data = grown;
    for (int32_t d = 0; d < count; ++d) {
        // The reallocated tail is not zeroed, hence the memset before the fields are set; a record
        // without patterns then has a null list and a count of 0.
        LsDataWord2& w = set.data[set.data_count++];
        std::memset(&w, 0, sizeof w);
        // The pattern list is borrowed, so the definition must outlive the set, and releasing the
        // set must leave the patterns alone.
        if (data[d].patterns) {
            w.patterns = data[d].patterns->patterns;
            w.pattern_count = data[d].patterns->pattern_count;
        }
        w.flag = group_flags & 1;
        w.percent = 100;
        // Bit 3 of the group flags selects kind 2, which extract_data_for_item later turns into
        // search mode 2; kind 1 becomes mode 0 there.
        w.data_kind = (group_flags & 8) ? 2 : 1;
        w.node_id = node_id;
        w.verify = VerifyOf(data[d].params);
    }
    return true;
}

}  // namespace

// Builds one set per node, then one per class, so class x sits at index nodes + x. The outputs are
// filled at the very end: after a failure the caller holds a null array and zero counts and has
// nothing to release.
uint32_t ext_set_keywords2(const MetaLogicalStructure* defs, LsKeywordSet2** out, int32_t* node_count,
                           int32_t* extra_count, int32_t) {
    if (!defs || !out || !node_count || !extra_count) return 0x10000;
    *out = nullptr;
    *node_count = *extra_count = 0;
    const int32_t nodes = defs->nodes ? defs->node_count : 0, extras = defs->classes ? defs->class_count : 0;
    const int32_t total = nodes + extras;
    // At least one element is requested, so a definition without nodes and classes still gives a
    // non-null array and null can be read as out of memory.
    auto* sets = static_cast<LsKeywordSet2*>(OCR_CALLOC(total > 0 ? total : 1, sizeof(LsKeywordSet2)));
    if (!sets) return 0x10001;
    bool ok = true;
    for (int32_t n = 0; ok && n < nodes; ++n) {
        const MetaNode* node = defs->nodes[n];
        for (int32_t g = 0; ok && node && node->strings && g < node->string_count; ++g) {
            const MetaString* group = node->strings[g];
            if (!group) continue;
            // A node of kind 1 gives data words from its groups; a node of another kind gives item
            // words from the same groups' item lists.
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
                // The count goes up only once the text exists. If the copy fails, the clean-up
                // loop, which runs to item_count, does not reach the half-made record.
                w.text = CopyText(group->items[i].text);
                ok = w.text != nullptr;
                if (!ok) break;
                ++sets[n].item_count;
                // These keep the masked bit itself, 2 or 16, not 1; extract_items_all tests them
                // for non-zero, so compare them with 0 and not with 1.
                w.flags[0] = group->flags & 0x2;
                w.flags[1] = group->flags & 0x10;
                w.node_id = node->id;
                const LsParams2& params = group->items[i].params;
                w.consistency_param = ConsistencyOf(params);
                w.min_match_permille = MinMatchOf(params);
                w.verify = VerifyOf(params);
            }
        }
    }
    // Class data has no string group, so it is added with flags 0: cell flag 0 and data kind 1.
    for (int32_t x = 0; ok && x < extras; ++x) {
        const MetaClass* c = defs->classes[x];
        if (c) ok = AddDataWords(sets[nodes + x], c->data, c->data_count, 0, c->id);
    }
    // Undoes everything built so far. Item texts are own copies and are freed one by one; the data
    // words' patterns belong to the definition, so just the array holding the words goes.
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


// ---- The first generation's keyword list over the word extraction ----

namespace {

// The first white-space-delimited token of s, an own copy.
char* FirstToken(const char* s) {
    if (!s) return CopyText("");
    while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') ++s;
    // Counts the characters up to the next white space or the end. A tab followed by "AB CD" gives
    // n = 2 and the token "AB"; a blank text gives n = 0 and an own empty string, not null.
    size_t n = 0;
    while (s[n] && s[n] != ' ' && s[n] != '\t' && s[n] != '\r' && s[n] != '\n') ++n;
    auto* out = static_cast<char*>(OCR_MALLOC(n + 1));
    if (out) {
        if (n) std::memcpy(out, s, n);
        out[n] = '\0';
    }
    return out;
}

// Copies of a wildcard's conditions: kinds as they are, codes full width
// except "*".
bool CopyConditions(const uint8_t* kinds, int32_t kind_count, const uint16_t* codes, int32_t code_count,
                    uint8_t** kinds_out, int32_t* kind_count_out, uint16_t** codes_out, int32_t* code_count_out,
                    bool fullwidth) {
    // Each list is copied on its own and its count is set after its copy succeeded. An absent or
    // empty list leaves the outputs untouched, so the caller must pass a zeroed record. On failure
    // a list already copied stays in that record for its owner to release.
    if (kinds && kind_count > 0) {
        *kinds_out = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(kind_count)));
        if (!*kinds_out) return false;
        std::memcpy(*kinds_out, kinds, static_cast<size_t>(kind_count));
        *kind_count_out = kind_count;
    }
    if (codes && code_count > 0) {
        *codes_out = static_cast<uint16_t*>(OCR_MALLOC(static_cast<size_t>(code_count) * sizeof(uint16_t)));
        if (!*codes_out) return false;
        // Widening is asked for when words are built from a definition. Copies between already
        // built records pass false, so the codes go over as they stand.
        for (int32_t i = 0; i < code_count; ++i)
            (*codes_out)[i] = fullwidth && codes[i] != '*' ? to_fullwidth_char(codes[i]) : codes[i];
        *code_count_out = code_count;
    }
    return true;
}

// Bit 3 wins over bit 2: flags 12 give mode 2, 4 gives 1 and 1 gives 0. A mode other than 0 also
// makes extract_word_run copy the characters of the word's hits.
int32_t DataMode(uint32_t bits) { return (bits & 8) ? 2 : (bits & 4) ? 1 : 0; }

// One data word per pattern group of a string: an alternative per piece.
bool AddGroupWord(DataExtractInfo& w, const LsPatternDef& group, const LsStringDef& sd, int32_t node_id) {
    // Fills a record that must arrive zeroed. A group without pieces is still a valid word, with
    // its flags, node and consistency value but no alternatives.
    w.cell = (sd.flags & 1) ? 1 : 0;
    w.mode = DataMode(sd.flags);
    w.consistency_param = 500;
    w.node_id = node_id;
    if (group.piece_count <= 0 || !group.pieces) return true;
    w.alternatives = static_cast<DataCharInfo*>(OCR_CALLOC(group.piece_count, sizeof(DataCharInfo)));
    if (!w.alternatives) return false;
    // The count covers all alternatives before any is filled. As the array is zeroed, an early
    // return leaves a record whose unfilled entries are plain nulls and zeros.
    w.alternative_count = group.piece_count;
    for (int32_t a = 0; a < group.piece_count; ++a) {
        DataCharInfo& alt = w.alternatives[a];
        const LsPatternPiece& piece = group.pieces[a];
        alt.min_length = piece.min_length;
        alt.max_length = piece.max_length;
        if (!CopyConditions(piece.kinds, piece.kind_count, piece.codes, piece.code_count, &alt.kinds, &alt.kind_count,
                            &alt.codes, &alt.code_count, true))
            return false;
        // A piece without text keeps its lengths and conditions and a null pattern. It does not
        // set the merge value either, so a word with no text at all keeps merge 0, which
        // ext_keyword_sets_from reads as 100.
        if (!piece.text) continue;
        alt.pattern = FirstToken(piece.text);
        if (!alt.pattern) return false;
        // A merge value of 0, or one above 0x7FFFFFFF that the signed field cannot hold, becomes
        // 100; 250 stays 250.
        w.merge = sd.data_merge_param > 0 && sd.data_merge_param <= 0x7FFFFFFF
                      ? static_cast<int32_t>(sd.data_merge_param) : 100;
    }
    return true;
}

}  // namespace

// Builds the first generation's keywords in two passes per node, counting first because the word
// arrays are allocated once at full size. The array and its counts are handed out before the
// filling starts, so after 0x10001 from a later step the caller owns a partly filled list and has
// to release it.
uint32_t ext_set_YOBLOCR_KEYWORD(const LsNodeDefSet* defs, YOBLOCR_KEYWORD** out, int32_t* node_count,
                                 int32_t* class_count) {
    if (!defs || !out || !node_count || !class_count) return 0x10000;
    *out = nullptr;
    *node_count = *class_count = 0;
    const int32_t nodes = defs->nodes && defs->node_count > 0 ? defs->node_count : 0;
    const int32_t classes = defs->extras && defs->extra_count > 0 ? defs->extra_count : 0;
    auto* keys = static_cast<YOBLOCR_KEYWORD*>(OCR_CALLOC(nodes + classes > 0 ? nodes + classes : 1,
                                                          sizeof(YOBLOCR_KEYWORD)));
    if (!keys) return 0x10001;
    *out = keys;
    *node_count = nodes;
    *class_count = classes;
    for (int32_t n = 0; n < nodes; ++n) {
        const LsNodeDef* d = defs->nodes[n];
        // A node without a definition or strings keeps its zeroed keyword, so index n still means
        // node n when ext_keyword_sets_from pairs the two lists.
        if (!d || !d->strings) continue;
        YOBLOCR_KEYWORD& k = keys[n];
        int32_t items = 0, data = 0;
        for (int32_t g = 0; g < d->string_count; ++g) {
            // Kind 0 counts texts and kind 1 counts patterns; with another kind both totals stay 0
            // and the node gets no words. Negative counts add nothing, matching the filling loops,
            // which do not run for them.
            if (d->kind == 0 && d->strings[g].texts) items += d->strings[g].text_count > 0 ? d->strings[g].text_count : 0;
            if (d->kind == 1 && d->strings[g].patterns)
                data += d->strings[g].pattern_count > 0 ? d->strings[g].pattern_count : 0;
        }
        if (items) {
            k.items = static_cast<ItemExtractInfo*>(OCR_CALLOC(items, sizeof(ItemExtractInfo)));
            if (!k.items) return 0x10001;
        }
        if (data) {
            k.data = static_cast<DataExtractInfo*>(OCR_CALLOC(data, sizeof(DataExtractInfo)));
            if (!k.data) return 0x10001;
        }
        for (int32_t g = 0; g < d->string_count; ++g) {
            const LsStringDef& sd = d->strings[g];
            // The test of items keeps out the texts of a node whose kind asks for data: no array
            // was allocated for them. The data loop below is guarded the same way.
            for (int32_t t = 0; items && sd.texts && t < sd.text_count; ++t) {
                ItemExtractInfo& w = k.items[k.item_count++];
                w.vertical = (sd.flags & 2) ? 1 : 0;
                w.multi = (sd.flags & 0x10) ? 1 : 0;
                w.node_id = static_cast<int32_t>(d->id);
                // The same values ConsistencyOf and MinMatchOf give for an item without a text
                // block: consistency 1000 and a lowest match rate of 500 per mille, that is one
                // half.
                w.consistency_param = 1000;
                w.min_match_permille = 500;
                w.text = FirstToken(sd.texts[t]);
                if (!w.text) return 0x10001;
            }
            for (int32_t p = 0; data && sd.patterns && p < sd.pattern_count; ++p)
                if (!AddGroupWord(k.data[k.data_count++], sd.patterns[p], sd, static_cast<int32_t>(d->id)))
                    return 0x10001;
        }
    }
    // The extra definitions of this generation carry no data groups of their
    // own: each gives a keyword without words.
    return 0;
}

namespace {

// A data word of a second-generation data group (or class group): its
// alternatives copied from the group's patterns.
template <typename Data>
bool AddDataWord2(Data& w, const MetaLogicalData& group, uint32_t bits, int32_t merge, int32_t node_id) {
    // Works as AddGroupWord does, but from patterns that are already alternative records. It
    // copies them deeply, whereas AddDataWords borrows them, so these words can be released
    // without regard to the definition. The record must arrive zeroed.
    w.cell = (bits & 1) ? 1 : 0;
    w.mode = DataMode(bits);
    w.consistency_param = 500;
    w.node_id = node_id;
    // The plain data record has no verification switch, so this assignment must be left out at
    // compile time rather than skipped at run time.
    if constexpr (std::is_same_v<Data, ExDataExtractInfo>) w.verify = VerifyOf(group.params);
    const MetaDataPatterns* p = group.patterns;
    if (!p || !p->patterns || p->pattern_count <= 0) return true;
    w.alternatives = static_cast<DataCharInfo*>(OCR_CALLOC(p->pattern_count, sizeof(DataCharInfo)));
    if (!w.alternatives) return false;
    w.alternative_count = p->pattern_count;
    for (int32_t a = 0; a < p->pattern_count; ++a) {
        const DataCharInfo& src = p->patterns[a];
        DataCharInfo& alt = w.alternatives[a];
        alt.min_length = src.min_length;
        alt.max_length = src.max_length;
        if (!CopyConditions(src.kinds, src.kind_count, src.codes, src.code_count, &alt.kinds, &alt.kind_count,
                            &alt.codes, &alt.code_count, true))
            return false;
        if (!src.pattern) continue;
        alt.pattern = FirstToken(src.pattern);
        if (!alt.pattern) return false;
        // A merge value of 0 or below falls back to 100. It is set only when an alternative has a
        // pattern text; otherwise the zero of the fresh record remains.
        w.merge = merge > 0 ? merge : 100;
    }
    return true;
}

// The keywords of a meta logical structure in either record layout: the
// plain one with the extractor's fixed item settings, the extended one with
// each item's own settings and every word's verification switch.
template <typename Key, typename Item, typename Data>
uint32_t SetKeywords2(const MetaLogicalStructure* defs, Key** out, int32_t* node_count, int32_t* class_count) {
    // Decides at compile time whether an item takes its own parameters or the fixed settings,
    // since the plain item record lacks the verify field.
    constexpr bool kExtended = std::is_same_v<Item, ExItemExtractInfo>;
    if (!defs || !out || !node_count || !class_count) return 0x10000;
    *out = nullptr;
    *node_count = *class_count = 0;
    const int32_t nodes = defs->nodes && defs->node_count > 0 ? defs->node_count : 0;
    const int32_t classes = defs->classes && defs->class_count > 0 ? defs->class_count : 0;
    auto* keys = static_cast<Key*>(OCR_CALLOC(nodes + classes > 0 ? nodes + classes : 1, sizeof(Key)));
    if (!keys) return 0x10001;
    *out = keys;
    *node_count = nodes;
    *class_count = classes;
    for (int32_t n = 0; n < nodes; ++n) {
        const MetaNode* d = defs->nodes[n];
        if (!d || !d->strings) continue;
        Key& k = keys[n];
        int32_t items = 0, data = 0;
        // Counts what the loop further down will fill. Both passes have to skip the same strings
        // and accept the same counts, or the filling would run past the allocated arrays.
        for (int32_t g = 0; g < d->string_count; ++g) {
            const MetaString* st = d->strings[g];
            if (!st) continue;
            if (d->kind == 0 && st->items && st->item_count > 0) items += st->item_count;
            if (d->kind == 1 && st->data && st->data_count > 0) data += st->data_count;
        }
        if (items) {
            k.items = static_cast<Item*>(OCR_CALLOC(items, sizeof(Item)));
            if (!k.items) return 0x10001;
        }
        if (data) {
            k.data = static_cast<Data*>(OCR_CALLOC(data, sizeof(Data)));
            if (!k.data) return 0x10001;
        }
        for (int32_t g = 0; g < d->string_count; ++g) {
            const MetaString* st = d->strings[g];
            if (!st) continue;
            for (int32_t t = 0; items && st->items && t < st->item_count; ++t) {
                Item& w = k.items[k.item_count++];
                w.vertical = (st->flags & 2) ? 1 : 0;
                w.multi = (st->flags & 0x10) ? 1 : 0;
                w.node_id = d->id;
                if constexpr (kExtended) {
                    const LsParams2& params = st->items[t].params;
                    w.consistency_param = ConsistencyOf(params);
                    w.min_match_permille = MinMatchOf(params);
                    w.verify = VerifyOf(params);
                } else {
                    w.consistency_param = 1000;
                    w.min_match_permille = 500;
                }
                w.text = FirstToken(st->items[t].text);
                if (!w.text) return 0x10001;
            }
            // The merge value is the fourth word of the string's text block.
            const int32_t merge = st->params.text ? st->params.text->data_merge_param : 100;
            // The merge value belongs to the string, so all of its data words share it; the item
            // and verification settings come from each record's own parameters instead.
            for (int32_t p = 0; data && st->data && p < st->data_count; ++p)
                if (!AddDataWord2(k.data[k.data_count++], st->data[p], st->flags, merge, d->id)) return 0x10001;
        }
    }
    // Classes follow the nodes, class c at index nodes + c. They give data words whatever the kind
    // of the nodes, and a class without data keeps an empty keyword so the later indexes stay
    // right.
    for (int32_t c = 0; c < classes; ++c) {
        const MetaClass* m = defs->classes[c];
        if (!m || !m->data || m->data_count <= 0) continue;
        Key& k = keys[nodes + c];
        k.data = static_cast<Data*>(OCR_CALLOC(m->data_count, sizeof(Data)));
        if (!k.data) return 0x10001;
        // A class's two words: its attribute bits, then its merge value.
        for (int32_t p = 0; p < m->data_count; ++p)
            if (!AddDataWord2(k.data[k.data_count++], m->data[p], m->words[0], static_cast<int32_t>(m->words[1]), m->id))
                return 0x10001;
    }
    return 0;
}

}  // namespace

// In this layout an item's own consistency and match settings are not read: its words get 1000 and
// 500. Callers that need them, or the verification switch, take the _ex form.
uint32_t ext_set_YOBLOCR_KEYWORD2(const MetaLogicalStructure* defs, YOBLOCR_KEYWORD** out, int32_t* node_count,
                                  int32_t* class_count) {
    return SetKeywords2<YOBLOCR_KEYWORD, ItemExtractInfo, DataExtractInfo>(defs, out, node_count, class_count);
}

uint32_t ext_set_YOBLOCR_KEYWORD2_ex(const MetaLogicalStructure* defs, YOBLOCR_KEYWORD_EX** out, int32_t* node_count,
                                     int32_t* class_count) {
    return SetKeywords2<YOBLOCR_KEYWORD_EX, ExItemExtractInfo, ExDataExtractInfo>(defs, out, node_count, class_count);
}

namespace {

// Per mille to a fraction: 500 becomes 0.5. DefinitionOf turns it back.
float Permille(int32_t v) { return static_cast<float>(v) / 1000.0f; }

// The data pattern of an alternative: its text with a kind per character,
// 8 for a wildcard.
bool PatternOf(const DataCharInfo& alt, LsDataPattern& p) {
    // Fills a zeroed pattern. An alternative without text becomes an empty text of length 0, so
    // the pattern's text is non-null once this succeeds.
    p.text = CopyText(alt.pattern);
    if (!p.text) return false;
    p.length = static_cast<int32_t>(std::strlen(p.text));
    p.kinds = static_cast<uint8_t*>(OCR_CALLOC(p.length > 0 ? p.length : 1, 1));
    if (!p.kinds) return false;
    // One kind for each byte of the text: "A*" gives 0 for the letter and the wildcard kind for
    // the star.
    for (int32_t i = 0; i < p.length; ++i) p.kinds[i] = p.text[i] == '*' ? kLsPatternWildcard : 0;
    p.min_length = alt.min_length;
    p.max_length = alt.max_length;
    // The codes were already widened when the keyword was built from the definition, so they are
    // copied unchanged here.
    return CopyConditions(alt.kinds, alt.kind_count, alt.codes, alt.code_count, &p.classes, &p.class_count, &p.codes,
                          &p.code_count, false);
}

// The string behind the data word w of node d (groups in string order).
const LsStringDef* DataString(const LsNodeDef* d, int32_t w) {
    // Counts w down through the strings. With 2, 0 and 3 patterns, data word 3 leaves 1 after the
    // first string, still 1 after the second, and 1 is below 3, so the third string is its source.
    // This holds because ext_set_YOBLOCR_KEYWORD makes one data word per pattern in this same
    // order. An index past the last pattern gives null.
    for (int32_t g = 0; d && d->strings && g < d->string_count; ++g) {
        const int32_t n = d->strings[g].patterns && d->strings[g].pattern_count > 0 ? d->strings[g].pattern_count : 0;
        if (w < n) return &d->strings[g];
        w -= n;
    }
    return nullptr;
}

}  // namespace

// Converts built keywords into the sets that the first generation's search fills, one set per
// keyword at the same index, with texts and patterns copied. On 0x10001 *out may hold a partly
// filled array, which stays with the caller. The definitions are optional and serve only for the
// connect flag.
uint32_t ext_keyword_sets_from(const LsNodeDefSet* defs, const YOBLOCR_KEYWORD* keys, int32_t count,
                               LsKeywordSet** out) {
    if (!out || (count > 0 && !keys)) return 0x10000;
    *out = static_cast<LsKeywordSet*>(OCR_CALLOC(count > 0 ? count : 1, sizeof(LsKeywordSet)));
    if (!*out) return 0x10001;
    LsKeywordSet* sets = *out;
    for (int32_t k = 0; k < count; ++k) {
        const YOBLOCR_KEYWORD& key = keys[k];
        // Keywords behind the last node come from classes and have no node definition; d is null
        // for them and DataString then finds no string.
        const LsNodeDef* d = defs && defs->nodes && k < defs->node_count ? defs->nodes[k] : nullptr;
        if (key.item_count > 0 && key.items) {
            sets[k].items = static_cast<LsItemWord*>(OCR_CALLOC(key.item_count, sizeof(LsItemWord)));
            if (!sets[k].items) return 0x10001;
        }
        for (int32_t i = 0; sets[k].items && i < key.item_count; ++i) {
            const ItemExtractInfo& src = key.items[i];
            LsItemWord& w = sets[k].items[sets[k].item_count++];
            w.flags[0] = static_cast<uint32_t>(src.vertical);
            w.flags[1] = static_cast<uint32_t>(src.multi);
            w.weights[0] = Permille(src.consistency_param);
            w.weights[1] = Permille(src.min_match_permille);
            w.attr = static_cast<uint32_t>(src.node_id);
            w.text = CopyText(src.text);
            if (!w.text) return 0x10001;
        }
        if (key.data_count > 0 && key.data) {
            sets[k].data = static_cast<LsDataWord*>(OCR_CALLOC(key.data_count, sizeof(LsDataWord)));
            if (!sets[k].data) return 0x10001;
        }
        for (int32_t i = 0; sets[k].data && i < key.data_count; ++i) {
            const DataExtractInfo& src = key.data[i];
            LsDataWord& w = sets[k].data[sets[k].data_count++];
            const LsStringDef* sd = DataString(d, i);
            // The keyword record has no field for this flag, so it is fetched from the
            // definition's string. Without definitions it is 0.
            w.connect = sd && (sd->flags & kLsStringExtend) ? 1 : 0;
            w.percent = src.merge > 0 ? src.merge : 100;
            w.weight = Permille(src.consistency_param);
            w.attr = static_cast<uint32_t>(src.node_id);
            w.cell = src.cell ? 1 : 0;
            w.mode = src.mode;
            if (src.alternative_count > 0 && src.alternatives) {
                w.patterns = static_cast<LsDataPattern*>(OCR_CALLOC(src.alternative_count, sizeof(LsDataPattern)));
                if (!w.patterns) return 0x10001;
            }
            // The count rises before the pattern is filled, so a pattern that fails halfway is
            // still within the count and reachable for release.
            for (int32_t a = 0; w.patterns && a < src.alternative_count; ++a)
                if (!PatternOf(src.alternatives[a], w.patterns[w.pattern_count++])) return 0x10001;
        }
    }
    return 0;
}

namespace {

// A temporary keyword definition of a set for the word extraction; the data
// words keep their cell flag and search mode.
bool DefinitionOf(const LsKeywordSet& set, YOBLOCR_KEYWORD& key) {
    // The reverse of ext_keyword_sets_from: the search takes keyword records, so a set is turned
    // into one with own copies of its texts. Words keep their order, and extract_word_run relies
    // on it to bring the results back by index. On false the key is partly filled and still has to
    // be released.
    if (set.item_count > 0 && set.items) {
        key.items = static_cast<ItemExtractInfo*>(OCR_CALLOC(set.item_count, sizeof(ItemExtractInfo)));
        if (!key.items) return false;
    }
    for (int32_t i = 0; key.items && i < set.item_count; ++i) {
        const LsItemWord& src = set.items[i];
        ItemExtractInfo& w = key.items[key.item_count++];
        w.vertical = src.flags[0] ? 1 : 0;
        w.multi = src.flags[1] ? 1 : 0;
        // Adding a half before cutting rounds to the nearest whole, so a fraction stored slightly
        // too low does not lose one: 0.7 comes back as 700. A weight of 0 or below counts as not
        // set and gives 1000 here, 500 for the match rate.
        w.consistency_param = src.weights[0] > 0 ? static_cast<int32_t>(src.weights[0] * 1000.0f + 0.5f) : 1000;
        w.min_match_permille = src.weights[1] > 0 ? static_cast<int32_t>(src.weights[1] * 1000.0f + 0.5f) : 500;
        w.node_id = static_cast<int32_t>(src.attr);
        w.text = CopyText(src.text);
        if (!w.text) return false;
    }
    if (set.data_count > 0 && set.data) {
        key.data = static_cast<DataExtractInfo*>(OCR_CALLOC(set.data_count, sizeof(DataExtractInfo)));
        if (!key.data) return false;
    }
    for (int32_t i = 0; key.data && i < set.data_count; ++i) {
        const LsDataWord& src = set.data[i];
        DataExtractInfo& w = key.data[key.data_count++];
        w.merge = src.percent > 0 ? src.percent : 100;
        w.consistency_param = src.weight > 0 ? static_cast<int32_t>(src.weight * 1000.0f + 0.5f) : 500;
        w.node_id = static_cast<int32_t>(src.attr);
        w.cell = src.cell ? 1 : 0;
        w.mode = src.mode;
        if (src.pattern_count > 0 && src.patterns) {
            w.alternatives = static_cast<DataCharInfo*>(OCR_CALLOC(src.pattern_count, sizeof(DataCharInfo)));
            if (!w.alternatives) return false;
        }
        for (int32_t a = 0; w.alternatives && a < src.pattern_count; ++a) {
            const LsDataPattern& p = src.patterns[a];
            DataCharInfo& alt = w.alternatives[w.alternative_count++];
            alt.min_length = p.min_length;
            alt.max_length = p.max_length;
            alt.pattern = CopyText(p.text);
            if (!alt.pattern || !CopyConditions(p.classes, p.class_count, p.codes, p.code_count, &alt.kinds,
                                                &alt.kind_count, &alt.codes, &alt.code_count, false))
                return false;
        }
    }
    return true;
}

// The candidate a data word took its character through: the word's score
// of the character is the rank of the candidate its pattern matched (0 the
// first). A later rank with a code gives that code, else 0.
uint16_t TakenCode(const DocChar* c, int32_t rank) {
    // Rank 0 is the reading the character already has, so there is nothing to replace; ranks from
    // 10 up are outside the candidates. Codes sit at the even places of result: rank 3 reads
    // result[6]. A code of 0 there also means no replacement.
    if (!c || rank <= 0 || rank >= 10) return 0;
    return c->result[2 * rank];
}

// The hits of the extracted words, appended to the word's extracts. The
// characters of a whole-area or per-cell word are the word's own copies,
// released with the keyword definition: the hit takes copies of its own.
// A data word's character that its pattern took through a later candidate
// (a zero read first as the letter O, taken as the digit by a definition
// of digits) keeps the code it was taken as beside the hit, so the value's
// text reads what the definition matched; the page's character stays as it
// was read and the hit keeps pointing at it.
bool HitsOf(const ExtractedWord* words, int32_t count, bool private_chars, bool data, LsExtract** extracts,
            int32_t* extract_count) {
    if (count <= 0 || !words) return true;
    // Room is made for all new hits behind the existing ones, so repeated runs add to a word's
    // hits instead of replacing them. Growing may move the records, but the character arrays are
    // separate allocations and pointers to them stay valid.
    auto* grown = static_cast<LsExtract*>(
        OCR_REALLOC(*extracts, (static_cast<size_t>(*extract_count) + count) * sizeof(LsExtract)));
    if (!grown) return false;
    *extracts = grown;
    for (int32_t i = 0; i < count; ++i) {
        const ExtractedWord& src = words[i];
        LsExtract& e = grown[*extract_count];
        std::memset(&e, 0, sizeof e);
        // Counted as soon as it is zeroed: if an allocation below fails, the unfinished hit is
        // within the count with null pointers for what is missing.
        ++*extract_count;
        std::memcpy(e.area, src.box, sizeof e.area);
        std::memcpy(e.e_area, src.box2, sizeof e.e_area);
        const int32_t n = src.char_count > 0 ? src.char_count : 0;
        // Arrays get at least one element, so a word without characters or positions is not
        // mistaken for a failed allocation.
        e.chars = static_cast<DocChar**>(OCR_CALLOC(n ? n : 1, sizeof(DocChar*)));
        e.char_words = static_cast<uint32_t*>(OCR_CALLOC(n ? n : 1, sizeof(uint32_t)));
        e.char_kinds = static_cast<uint32_t*>(OCR_CALLOC(n ? n : 1, sizeof(uint32_t)));
        const int32_t m = src.position_count > 0 ? src.position_count : 0;
        e.marks = static_cast<uint32_t*>(OCR_CALLOC(m ? m : 1, sizeof(uint32_t)));
        if (!e.chars || !e.char_words || !e.char_kinds || !e.marks) return false;
        if (private_chars) {
            e.copies = static_cast<DocChar*>(OCR_CALLOC(n ? n : 1, sizeof(DocChar)));
            if (!e.copies) return false;
        }
        for (int32_t c = 0; c < n; ++c) {
            auto* ch = src.chars ? static_cast<DocChar*>(src.chars[c]) : nullptr;
            if (ch && private_chars) {
                // The copy is made first and the hit then points at it, because the word's own
                // character goes away with the keyword definition at the end of extract_word_run.
                e.copies[c] = *ch;
                ch = &e.copies[c];
            }
            e.chars[c] = ch;
            e.char_words[c] = ch && ch->block ? 1u : 0u;
            // A character without a recorded source counts as kind 1; the marks below take the
            // same default.
            e.char_kinds[c] = src.char_sources && c < src.char_source_count ? static_cast<uint32_t>(src.char_sources[c]) : 1u;
        }
        // Counted first so that the list is allocated at its exact size, and not at all in the
        // usual case of no replaced character. A count above 0 also proves that this is a data
        // word with scores, which the filling loop therefore need not test again.
        int32_t taken = 0;
        for (int32_t c = 0; data && src.scores && c < n; ++c) taken += TakenCode(e.chars[c], src.scores[c]) != 0;
        if (taken > 0) {
            e.taken = static_cast<LsTakenCode*>(OCR_CALLOC(static_cast<size_t>(taken), sizeof(LsTakenCode)));
            if (!e.taken) return false;
            for (int32_t c = 0; c < n; ++c)
                if (const uint16_t code = TakenCode(e.chars[c], src.scores[c]))
                    e.taken[e.taken_count++] = LsTakenCode{e.chars[c], code};
        }
        for (int32_t p = 0; p < m; ++p) e.marks[p] = src.position_sources ? static_cast<uint32_t>(src.position_sources[p]) : 1u;
        e.num = n;
        e.w_num = n;
        e.mark_count = m;
        e.char_kind_count = n;
        e.rate = src.match_ratio;
        e.lineage = static_cast<uint32_t>(src.multi_value);
        e.tate = static_cast<uint32_t>(src.direction);
    }
    return true;
}

}  // namespace

namespace {

// The page record's 1-bit rows (ink 1) as a packed bottom-up DIB of the
// page rectangle's width and height, for the page recognition; null when
// out of memory or when the record holds no rows.
uint8_t* PageDib(const DocPageImage& page) {
    // The page rectangle's right and bottom edges are inclusive, hence the added 1.
    const int32_t width = page.page[2] + 1, height = page.page[3] + 1;
    // Rows of a DIB are padded to whole 32-bit words: a width of 33 pixels takes 8 bytes, a width
    // of 100 takes 16.
    const size_t stride = (static_cast<size_t>(width) + 31) / 32 * 4;
    if (!page.pixels || page.line_width == 0 || page.resolution <= 0) return nullptr;
    // 48 bytes go before the pixels: the 40-byte header and two palette entries of 4 bytes. The
    // memory is zeroed, which supplies the header fields not set below and the black second
    // palette entry.
    auto* dib = static_cast<uint8_t*>(OCR_CALLOC(48 + stride * static_cast<size_t>(height), 1));
    if (!dib) return nullptr;
    const int32_t header[3] = {40, width, height};
    std::memcpy(dib, header, sizeof header);
    // The low bytes of two 16-bit header fields: one plane and one bit per pixel.
    dib[12] = 1;
    dib[14] = 1;
    // Dots per inch to dots per metre, rounded: 300 gives 11811. It is written for both axes.
    const int32_t ppm = static_cast<int32_t>(page.resolution * 100 / 2.54 + 0.5);
    std::memcpy(dib + 24, &ppm, 4);
    std::memcpy(dib + 28, &ppm, 4);
    dib[40] = dib[41] = dib[42] = 0xFF;  // 0 white, 1 black
    // The record's rows may be longer or shorter than the padded rows. Copying the shorter length
    // stays inside both buffers, and bytes not covered remain 0, which is white.
    const size_t row = std::min<size_t>(stride, page.line_width);
    // Turns the rows over, since a DIB with a positive height starts at the bottom: with height 3,
    // page row 0 goes to row 2 of the DIB.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(dib + 48 + static_cast<size_t>(height - 1 - y) * stride,
                    page.pixels + static_cast<size_t>(y) * page.line_width, row);
    return dib;
}

}  // namespace

uint32_t ext_make_result(const DocPageImage* page, void* context, DocumentStructure** doc, void*, int32_t,
                         int32_t mode) {
    if (!page || !doc) return 0x10000;
    uint8_t* dib = nullptr;
    // The pixels are needed only to make the text image. A document that already has it and its
    // parameters goes on with a null DIB, which saves copying the page.
    if (!*doc || !(*doc)->text_image || !(*doc)->text_para) {
        dib = PageDib(*page);
        if (!dib) return page->pixels ? 0x10001 : 0x10000;
    }
    const DocumentImage image{sizeof(DocumentImage), dib, page->resolution,
                              {page->page[0], page->page[1], page->page[2], page->page[3]}, nullptr, 0, 0};
    const DocumentInput input{&image, nullptr, 0};
    // Not a recursion: the DocumentInput argument selects the other overload. The image only
    // borrows the DIB, so the DIB is freed after this call and not before.
    const int r = ext_make_result(&input, static_cast<const DocumentOptions*>(context), doc, mode);
    OCR_FREE(dib);
    return static_cast<uint32_t>(r);
}

// Searches the area between the two packed corners for all words of the sets and appends the hits
// to them. The sets are not searched directly: each becomes a temporary keyword, the search fills
// its words, and HitsOf copies them over. Hits copied before a failure stay in the sets.
uint32_t extract_word_run(int32_t resolution, uint32_t corner1, uint32_t corner2, const uint8_t*, uint16_t,
                          DocumentStructure* doc, LsKeywordSet* sets, int32_t count, uint32_t char_count) {
    if (!doc || (count > 0 && !sets)) return 0x10000;
    auto* keys = static_cast<YOBLOCR_KEYWORD*>(OCR_CALLOC(count > 0 ? count : 1, sizeof(YOBLOCR_KEYWORD)));
    if (!keys) return 0x10001;
    uint32_t r = 0;
    for (int32_t s = 0; !r && s < count; ++s)
        if (!DefinitionOf(sets[s], keys[s])) r = 0x10001;
    if (!r)
        r = static_cast<uint32_t>(
            ::extract_word_run(resolution, corner1, corner2, nullptr, 0, doc, keys, count, char_count));
    // Word i of a temporary keyword is word i of its set, so results go back by index.
    for (int32_t s = 0; !r && s < count; ++s) {
        for (int32_t i = 0; !r && i < keys[s].item_count; ++i)
            if (!HitsOf(keys[s].items[i].words, keys[s].items[i].word_count, false, false, &sets[s].items[i].extracts,
                        &sets[s].items[i].extract_count))
                r = 0x10001;
        // With a mode other than 0 the found characters belong to the temporary keyword, so the
        // hits must take copies; in mode 0 they point at the document's characters.
        for (int32_t i = 0; !r && i < keys[s].data_count; ++i)
            if (!HitsOf(keys[s].data[i].words, keys[s].data[i].word_count, keys[s].data[i].mode != 0, true,
                        &sets[s].data[i].extracts, &sets[s].data[i].extract_count))
                r = 0x10001;
    }
    // Reached on success and failure alike. It must come after the hits are copied, because it
    // also releases the words they are read from.
    ext_FreeKeyWord(keys, count);
    return r;
}

// ---- The second generation's searches over the verified word routines ----

namespace {

// A corner as one number, x in the low 16 bits and y in the high ones: (100, 200) becomes
// 0x00C80064. Unpacked takes two such corners apart again.
uint32_t Packed(uint16_t x, uint16_t y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }
OcrBox Unpacked(uint32_t corner1, uint32_t corner2) {
    return OcrBox{static_cast<uint16_t>(corner1), static_cast<uint16_t>(corner1 >> 16), static_cast<uint16_t>(corner2),
                  static_cast<uint16_t>(corner2 >> 16)};
}

// The flow type of the verified routines for the keyword pass's mode: modes
// 1 to 3 as they stand, any other mode as 1. Flow type 0 is the
// evaluation's own (word-area recognition, item verification).
int32_t KeywordFlow(int32_t mode) { return mode >= 1 && mode <= 3 ? mode : 1; }

// The page as the verified routines take it: region is the recognition
// area; the pixels are made only when a verification must make the
// document's text pattern.
struct PageInput {
    // Owned by this object and freed with it; null when no pixels were needed.
    uint8_t* dib = nullptr;
    DocumentImage image{};
    DocumentInput input{};
    PageInput() = default;
    // Copying is ruled out because input points at this object's own image, and a copy would free
    // the same DIB a second time.
    PageInput(const PageInput&) = delete;
    PageInput& operator=(const PageInput&) = delete;
    ~PageInput() { OCR_FREE(dib); }
    uint32_t Make(const DocPageImage& page, const OcrBox& region, bool verify, const DocumentStructure& doc) {
        // Pixels are copied only if some word is verified and the document still lacks its text
        // image or parameters. Otherwise the image carries just the resolution and the region.
        if (verify && (!doc.text_image || !doc.text_para)) {
            dib = PageDib(page);
            if (!dib) return page.pixels ? 0x10001 : 0x10000;
        }
        image = DocumentImage{sizeof(DocumentImage), dib, page.resolution,
                              {region.x1, region.y1, region.x2, region.y2}, nullptr, 0, 0};
        // input refers to the image member, so the object has to live until the search has
        // returned.
        input = DocumentInput{&image, nullptr, 0};
        return 0;
    }
};

// The words found, as second-generation hits appended to the word's hits.
// Each slot already holds its own copy of the character; its source is the
// document's character, none for a private copy. A data word's character
// that its pattern took through a later candidate (a zero read first as
// the letter O, taken as the digit by a definition of digits) gets that
// candidate first in the hit's copy, so the value's text reads what the
// definition matched; the page's character stays as it was read.
bool Hits2Of(const ExExtractedWord* words, int32_t count, bool data, LsHit2** hits, int32_t* hit_count) {
    if (count <= 0 || !words) return true;
    auto* grown = static_cast<LsHit2*>(OCR_REALLOC(*hits, (static_cast<size_t>(*hit_count) + count) * sizeof(LsHit2)));
    if (!grown) return false;
    *hits = grown;
    for (int32_t i = 0; i < count; ++i) {
        const ExExtractedWord& src = words[i];
        LsHit2& h = grown[*hit_count];
        std::memset(&h, 0, sizeof h);
        // As in HitsOf, the zeroed hit is counted before its arrays are allocated, so a failure
        // leaves it within the count.
        ++*hit_count;
        h.area[0] = Packed(src.box[0], src.box[1]);
        h.area[1] = Packed(src.box[2], src.box[3]);
        h.e_area[0] = Packed(src.box2[0], src.box2[1]);
        h.e_area[1] = Packed(src.box2[2], src.box2[3]);
        const int32_t n = src.slots && src.slot_count > 0 ? src.slot_count : 0;
        const int32_t m = src.position_count > 0 ? src.position_count : 0;
        h.chars = static_cast<LsHitChar*>(OCR_CALLOC(n ? n : 1, sizeof(LsHitChar)));
        h.char_kinds = static_cast<int32_t*>(OCR_CALLOC(n ? n : 1, sizeof(int32_t)));
        h.marks = static_cast<int32_t*>(OCR_CALLOC(m ? m : 1, sizeof(int32_t)));
        if (!h.chars || !h.char_kinds || !h.marks) return false;
        for (int32_t c = 0; c < n; ++c) {
            const ExCharSlot& slot = src.slots[c];
            LsHitChar& hc = h.chars[c];
            // A missing character keeps its place as an empty entry, so the hit's characters stay
            // in step with the word's slots and num counts it too.
            if (slot.absent) {
                hc.empty = 1;
                continue;
            }
            hc.copy = slot.chr;
            // The swap moves the code together with the value beside it: score 2 exchanges places
            // 0 and 1 with 4 and 5. The first reading is not lost but takes the later rank. It
            // works on the hit's copy alone.
            if (data && TakenCode(&hc.copy, slot.score)) {
                std::swap(hc.copy.result[0], hc.copy.result[2 * slot.score]);
                std::swap(hc.copy.result[1], hc.copy.result[2 * slot.score + 1]);
            }
            hc.word_no = 1;
            hc.no_link = slot.detached ? 1 : 0;
            hc.source = slot.source;
            h.char_kinds[c] = src.char_sources && c < src.char_source_count ? src.char_sources[c] : 1;
        }
        for (int32_t p = 0; p < m; ++p) h.marks[p] = src.position_sources ? src.position_sources[p] : 1;
        h.num = h.w_num = h.char_kind_count = n;
        h.mark_count = m;
        h.rate = src.match_ratio;
        h.lineage = src.multi_value;
        h.tate = src.direction;
    }
    return true;
}

}  // namespace

// Searches for item words around a block, with its corners packed in block[2] and block[3]. Words
// are wrapped in temporary records that borrow their texts, and the hits are appended to the
// words. No words is a success and leaves everything alone.
uint32_t extract_items_all(const DocPageImage* page, void* context, DocumentStructure* doc, const int32_t* block,
                           LsItemWord2** words, int32_t count, int32_t mode) {
    if (!page || !doc || !block || (count > 0 && !words)) return 0x10000;
    if (count <= 0) return 0;
    auto* infos = static_cast<ExItemExtractInfo*>(OCR_CALLOC(count, sizeof(ExItemExtractInfo)));
    auto** list = static_cast<ExItemExtractInfo**>(OCR_CALLOC(count, sizeof(ExItemExtractInfo*)));
    uint32_t r = infos && list ? 0 : 0x10001;
    for (int32_t i = 0; !r && i < count; ++i) {
        const LsItemWord2* src = words[i];
        // A null word keeps a null entry in the list, so list, infos and words share one index,
        // and the loop that collects the hits passes over it.
        if (!src) continue;
        ExItemExtractInfo& w = infos[i];
        list[i] = &w;
        w.text = src->text;  // borrowed for the search
        w.vertical = src->flags[0] ? 1 : 0;
        w.multi = src->flags[1] ? 1 : 0;
        w.consistency_param = src->consistency_param;
        w.min_match_permille = src->min_match_permille;
        w.node_id = src->node_id;
        w.verify = src->verify;
    }
    // The keyword pass never takes the evaluation's flow: no pixels needed.
    PageInput in;
    if (!r)
        r = in.Make(*page, Unpacked(static_cast<uint32_t>(block[2]), static_cast<uint32_t>(block[3])), false, *doc);
    if (!r)
        r = ::extract_items_all(&in.input, static_cast<const DocumentOptions*>(context), doc, block, list, count,
                                KeywordFlow(mode));
    for (int32_t i = 0; !r && i < count; ++i)
        if (list[i] && !Hits2Of(infos[i].words, infos[i].word_count, false, &words[i]->hits, &words[i]->hit_count))
            r = 0x10001;
    // Frees the found words even when the search or the copying failed. The item records
    // themselves are dropped with a plain free, because their texts belong to the caller's words.
    for (int32_t i = 0; infos && i < count; ++i) ewe_FreeExWords(infos[i].words, infos[i].word_count);
    OCR_FREE(infos);
    OCR_FREE(list);
    return r;
}

// Searches one rectangle for data words while handing over the boxes to leave out, and appends the
// hits to the words. It follows the course of extract_items_all, but a word may ask for
// verification here, so the page's pixels may have to be made first.
uint32_t extract_data_for_item(const DocPageImage* page, void* context, DocumentStructure* doc, const int32_t*,
                               const LsItemWord2*, const uint32_t* rect, int32_t, const uint32_t* leave_out,
                               int32_t leave_count, LsDataWord2** words, int32_t count, int32_t mode) {
    if (!page || !doc || !rect || (count > 0 && !words) || (leave_count > 0 && !leave_out)) return 0x10000;
    if (count <= 0) return 0;
    const int32_t boxes = leave_count > 0 ? leave_count : 0;
    auto* rects = static_cast<OcrBox*>(OCR_CALLOC(boxes ? boxes : 1, sizeof(OcrBox)));
    auto* infos = static_cast<ExDataExtractInfo*>(OCR_CALLOC(count, sizeof(ExDataExtractInfo)));
    auto** list = static_cast<ExDataExtractInfo**>(OCR_CALLOC(count, sizeof(ExDataExtractInfo*)));
    uint32_t r = rects && infos && list ? 0 : 0x10001;
    // Each box to leave out is two packed corners in a row: box 1 is read from elements 2 and 3.
    for (int32_t b = 0; !r && b < boxes; ++b) rects[b] = Unpacked(leave_out[2 * b], leave_out[2 * b + 1]);
    bool verify = false;
    for (int32_t i = 0; !r && i < count; ++i) {
        const LsDataWord2* src = words[i];
        if (!src) continue;
        ExDataExtractInfo& w = infos[i];
        list[i] = &w;
        // The patterns stay the definition's: borrowed for the search.
        w.alternatives = src->patterns;
        w.alternative_count = src->pattern_count;
        w.cell = src->flag ? 1 : 0;
        // Kind 2 searches in mode 2, any other kind in mode 0; mode 1 does not arise from these
        // records.
        w.mode = src->data_kind == 2 ? 2 : 0;
        w.merge = src->percent > 0 ? src->percent : 100;
        w.consistency_param = 500;
        w.node_id = src->node_id;
        w.verify = src->verify;
        // One word that wants verification is enough for the pixels to be made for the whole call.
        verify = verify || w.verify;
    }
    // The recognition area is the whole page: a text pattern made for a
    // verification stays with the document for every later search.
    PageInput in;
    if (!r) r = in.Make(*page, OcrBox{page->page[0], page->page[1], page->page[2], page->page[3]}, verify, *doc);
    // The search is confined by this rectangle, not by the image's region, which covers the whole
    // page.
    const OcrBox area = Unpacked(rect[0], rect[1]);
    if (!r)
        r = ::extract_data_for_item(&in.input, static_cast<const DocumentOptions*>(context), doc, nullptr, nullptr,
                                    &area, 1, rects, boxes, list, count, KeywordFlow(mode));
    for (int32_t i = 0; !r && i < count; ++i)
        if (list[i] && !Hits2Of(infos[i].words, infos[i].word_count, true, &words[i]->hits, &words[i]->hit_count))
            r = 0x10001;
    // Releases the found words only. The alternatives are the definition's, so the data records
    // must not go through a release that would free them as well.
    for (int32_t i = 0; infos && i < count; ++i) ewe_FreeExWords(infos[i].words, infos[i].word_count);
    OCR_FREE(infos);
    OCR_FREE(list);
    OCR_FREE(rects);
    return r;
}

// ---- Data words of single definition candidates (the word evaluation) ----

bool ext_data_word_of_pattern(DataExtractInfo* word, const LsPatternDef* candidate, const LsStringDef* string,
                              int32_t node_id) {
    // Fills a caller's word from one pattern group, taking flags and merge value from the string.
    // The word must arrive zeroed. False means a null argument or no memory, and in the latter
    // case the word may already hold part of its alternatives.
    return word && candidate && string && AddGroupWord(*word, *candidate, *string, node_id);
}

bool ext_data_word_of_meta(DataExtractInfo* word, const MetaLogicalData* candidate, uint32_t flags, int32_t merge,
                           int32_t node_id) {
    // The same for a meta data record, with flags and merge value given by the caller because the
    // record does not carry them. The plain word type has no verification switch, so the
    // candidate's setting is not taken over.
    return word && candidate && AddDataWord2(*word, *candidate, flags, merge, node_id);
}
