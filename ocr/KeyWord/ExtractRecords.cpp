/*
 * Releases the nested records of the keyword extraction from the inside out, clearing inner
 * pointers on the way. A definition goes in two steps: first the characters and scores of its
 * words, then the words themselves with the texts and alternatives around them. The order matters,
 * because the first step reads the word arrays and character sources that the second step
 * releases. The word tuples are a separate structure with a release of their own.
 */
#include "ocr/KeyWord/ExtractRecords.h"

#include "ocr/base/TrackedAlloc.h"

namespace {

// Releases the two source arrays of the words but not the word array itself, which the caller
// frees right after. It must not run before ext_FreeCharInfo, which needs char_sources to
// recognise private copies.
void FreeWordSources(ExtractedWord* words, int32_t count) {
    for (int32_t w = 0; words && w < count; ++w) {
        OCR_FREE(words[w].position_sources);
        words[w].position_sources = nullptr;
        words[w].position_count = 0;
        OCR_FREE(words[w].char_sources);
        words[w].char_sources = nullptr;
        words[w].char_source_count = 0;
    }
}

}  // namespace

// Leaves the word arrays and their counts in place, so ext_FreeItem and ext_FreeData still have to
// follow.
int ext_FreeCharInfo(ItemExtractInfo* items, int32_t item_count, DataExtractInfo* data, int32_t data_count) {
    const auto clear = [](ExtractedWord* words, int32_t n) {
        for (int32_t w = 0; words && w < n; ++w) {
            // The private copies the recognising exports made go with the word.
            for (int32_t c = 0; words[w].chars && words[w].char_sources && c < words[w].char_count &&
                                c < words[w].char_source_count;
                 ++c)
                if (words[w].char_sources[c] == kWordCharCopied) OCR_FREE(words[w].chars[c]);
            // This frees the array of pointers. Characters not marked as copied are left alone
            // here, since an item word points at characters of the searched area.
            OCR_FREE(words[w].chars);
            words[w].chars = nullptr;
            OCR_FREE(words[w].scores);
            words[w].scores = nullptr;
        }
    };
    for (int32_t i = 0; items && i < item_count; ++i) clear(items[i].words, items[i].word_count);
    for (int32_t i = 0; data && i < data_count; ++i) {
        // The private copies of a whole-area or per-cell data word go with it,
        // once: a copy that is also marked as copied is not freed again.
        if (data[i].mode == 1 || data[i].mode == 2)
            for (int32_t w = 0; data[i].words && w < data[i].word_count; ++w)
                for (int32_t c = 0; data[i].words[w].chars && c < data[i].words[w].char_count; ++c) {
                    OCR_FREE(data[i].words[w].chars[c]);
                    data[i].words[w].chars[c] = nullptr;
                }
        clear(data[i].words, data[i].word_count);
    }
    return 0;
}

int ext_FreeItem(ItemExtractInfo* items, int32_t count) {
    if (!items) return 0;
    for (int32_t i = 0; i < count; ++i) {
        OCR_FREE(items[i].text);
        items[i].text = nullptr;
        FreeWordSources(items[i].words, items[i].word_count);
        OCR_FREE(items[i].words);
        items[i].words = nullptr;
        items[i].word_count = 0;
    }
    OCR_FREE(items);
    return 0;
}

int ext_FreeData(DataExtractInfo* data, int32_t count) {
    if (!data) return 0;
    for (int32_t i = 0; i < count; ++i) {
        DataExtractInfo& d = data[i];
        for (int32_t a = 0; d.alternatives && a < d.alternative_count; ++a) {
            DataCharInfo& alt = d.alternatives[a];
            OCR_FREE(alt.pattern);
            OCR_FREE(alt.kinds);
            OCR_FREE(alt.codes);
            alt.pattern = nullptr;
            alt.kinds = nullptr;
            alt.codes = nullptr;
            alt.kind_count = alt.code_count = 0;
        }
        OCR_FREE(d.alternatives);
        d.alternatives = nullptr;
        d.alternative_count = 0;
        FreeWordSources(d.words, d.word_count);
        OCR_FREE(d.words);
        d.words = nullptr;
        d.word_count = 0;
    }
    OCR_FREE(data);
    return 0;
}

int ext_FreeKeyWord(YOBLOCR_KEYWORD* definitions, int32_t count) {
    if (!definitions) return 0;
    for (int32_t k = 0; k < count; ++k) {
        YOBLOCR_KEYWORD& d = definitions[k];
        ext_FreeCharInfo(d.items, d.item_count, d.data, d.data_count);
        ext_FreeItem(d.items, d.item_count);
        ext_FreeData(d.data, d.data_count);
        // Reset once its arrays are gone, so the definition keeps no count or pointer that refers
        // to released memory.
        d = YOBLOCR_KEYWORD{};
    }
    OCR_FREE(definitions);
    return 0;
}

int ext_FreeTuple(WordTuple* tuples, int32_t count) {
    if (!tuples) return 0;
    for (int32_t t = 0; t < count; ++t) {
        for (int32_t p = 0; tuples[t].pairs && p < tuples[t].pair_count; ++p) {
            // Null pairs are passed over; the pointer array that held them is still released
            // below.
            if (!tuples[t].pairs[p]) continue;
            // The item and data records go before the pair, as their pointers are read from it.
            // What those two records point to is not released here.
            OCR_FREE(tuples[t].pairs[p]->item);
            OCR_FREE(tuples[t].pairs[p]->data);
            OCR_FREE(tuples[t].pairs[p]);
        }
        OCR_FREE(tuples[t].pairs);
        tuples[t].pairs = nullptr;
        tuples[t].pair_count = 0;
    }
    OCR_FREE(tuples);
    return 0;
}
