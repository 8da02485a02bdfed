// The extended keyword extraction: the page's document structure, its word
// areas recognised once more, the item and data words of every definition
// of "tokutei_keyword.txt" found and paired, and the pairs and characters
// written into the caller's document as regions; section timings go to
// "KeyWordTime.csv" when profiling is on.
#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/KeywordExtract.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/KeyWord/ResultRegions.h"
#include "ocr/KeyWord/WordExtract.h"
#include "ocr/RecognizeDocument/DocumentFlowStages.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

// The section names as the timing file carries them, in Shift_JIS like its
// header: "文書構造単語抽出合計", "文書構造合計", "単語抽出合計",
// "単純認識", "単語抽出".
const char* const kTotal = "\x95\xb6\x8f\x91\x8d\x5c\x91\xa2\x92\x50\x8c\xea\x92\x8a\x8f\x6f\x8d\x87\x8c\x76";
const char* const kStructure = "\x95\xb6\x8f\x91\x8d\x5c\x91\xa2\x8d\x87\x8c\x76";
const char* const kWords = "\x92\x50\x8c\xea\x92\x8a\x8f\x6f\x8d\x87\x8c\x76";
const char* const kPlain = "\x92\x50\x8f\x83\x94\x46\x8e\xaf";
const char* const kExtract = "\x92\x50\x8c\xea\x92\x8a\x8f\x6f";

uint32_t Packed(const uint16_t* r, int k) { return r[2 * k] | static_cast<uint32_t>(r[2 * k + 1]) << 16; }

}  // namespace

uint32_t ext_extract_keyword_run(const void* page, const void* options, DocumentStructure** slot) {
    YOBLOCR_KEYWORD* defs = nullptr;
    int32_t def_count = 0;
    int rc = ext_ReadExtractWord("tokutei_keyword.txt", &defs, &def_count);
    const auto* input = static_cast<const DocumentInput*>(page);
    const auto* opt = static_cast<const DocumentOptions*>(options);
    uint32_t first_new = 0;
    profile_begin(kTotal);
    profile_begin(kStructure);
    if (!rc && !slot) rc = 0x10000;
    if (!rc) {
        rc = static_cast<int>(recognize_layout_structure2(page, options, slot));
        if (!rc && *slot) first_new = (*slot)->char_count;
    }
    profile_end(kStructure);
    profile_begin(kWords);
    profile_begin(kPlain);
    if (!rc) rc = ext_make_result(input, opt, slot, 1);
    // A Mincho zero's hairline top and bottom fall away on the half-resolution
    // page and its sides read "(" and ")": read as one again ("9,703" was
    // read "9,7", the year's "20" lost from "2023年").
    if (!rc) rc = ext_JoinCutZeros(*slot, opt, &first_new);
    // A gothic sum's comma on the half-resolution page reads as a
    // backquote, with no comma among its candidates: the sum was cut there
    // ("7,944,718" not found).
    if (!rc) rc = ext_CommasReadAsQuotes(*slot);
    // A Mincho 日 or 月 loses its hairlines the same way and reads as two
    // strokes ("2025年8月22日" read "2025年8月2211").
    if (!rc) rc = ext_JoinCutMarks(*slot, opt, defs, def_count, &first_new);
    profile_end(kPlain);
    profile_end(kWords);
    profile_end(kTotal);
    WordTuple* tuples = nullptr;
    DocumentStructure* doc = slot ? *slot : nullptr;
    if (slot && !doc) {
        doc = *slot = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
        if (!doc) rc = 0x10001;
    }
    if (doc && !ext_ensure_root_page(doc)) rc = 0x10001;
    profile_begin(kTotal);
    profile_begin(kWords);
    profile_begin(kExtract);
    if (!rc) {
        const DocumentImage* im = input ? input->image : nullptr;
        if (!im) {
            rc = 0x10000;
        } else {
            rc = extract_word_run(im->resolution, Packed(im->region, 0), Packed(im->region, 1), im->exclusions,
                                  im->exclusion_count, doc, defs, def_count, first_new > 0 ? first_new : doc->char_count);
        }
    }
    profile_end(kExtract);
    profile_end(kWords);
    profile_end(kTotal);
    if (!rc) {
        tuples = static_cast<WordTuple*>(OCR_CALLOC(static_cast<size_t>(def_count > 0 ? def_count : 1), sizeof(WordTuple)));
        if (!tuples) rc = 0x10001;
        if (!rc) rc = get_tuples(doc, defs, def_count, tuples);
        for (int32_t d = 0; !rc && d < def_count; ++d)
            for (int32_t k = 0; !rc && tuples[d].pairs && k < tuples[d].pair_count; ++k) {
                const WordPair* pair = tuples[d].pairs[k];
                int32_t items = 0, data = 0;
                rc = ext_SetItemResult(pair ? pair->item : nullptr, 1, 1, doc, &items);
                if (!rc) rc = ext_SetDataResult(pair ? pair->data : nullptr, 1, 1, doc, &data);
                if (!rc) rc = set_result_root(items + data, doc);
            }
        if (!rc) {
            int32_t added = 0;
            rc = ext_SetCharResult(1, doc, &added);
            if (!rc) rc = set_result_root(added, doc);
        }
    }
    for (uint32_t r = 0; doc && doc->blocks && r < doc->block_count; ++r) {
        DocBlock* region = doc->blocks[r];
        for (uint32_t i = 0; region && region->chars && i < region->char_count; ++i)
            if (region->chars[i]) region->chars[i]->block = nullptr;
    }
    if (!rc) rc = add_new_chars_domain(doc, 0);
    ext_FreeTuple(tuples, def_count);
    ext_FreeKeyWord(defs, def_count);
    profile_write_csv("KeyWordTime.csv");
    return static_cast<uint32_t>(rc);
}
