// Least forms of the keyword-page, matching, number, date and page-conversion
// steps that word extraction calls and that are built beside it. Each search
// or recognition step answers "not supported" (14) and finds nothing; the
// text-block numbering marks its counter -1 (its callers answer 14 then);
// the two releases release. This file goes once the steps themselves are in.
#include "ocr/KeyWord/DateCompany.h"
#include "ocr/KeyWord/KeywordExtract.h"
#include "ocr/KeyWord/KeywordMatch.h"
#include "ocr/KeyWord/KeywordPage.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/KeyWord/NumberSegment.h"
#include "ocr/KeyWord/ResultRegions.h"
#include "ocr/RecognizeDocument/PageConversion.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

namespace {
// The int form of the status, for the steps declared to return int; check_keyword_inputs returns
// uint32_t and gives the constant itself, so a caller of either kind compares with the same 14.
constexpr int kPending = static_cast<int>(kKeywordStageNotSupported);
}

uint32_t check_keyword_inputs(const DocumentImage*, DocumentImage*, const DocumentOptions*, DocumentOptions*) {
    return kKeywordStageNotSupported;
}
// With no return value, the counter is the one channel for the answer, and -1 can't be taken for a
// number of blocks. The other int32_t array is left unwritten, so its contents mean nothing after
// the call.
void number_text_blocks(const DocumentStructure*, const DocNode*, int32_t*, int32_t* counter) {
    if (counter) *counter = -1;
}
int extract_date_chars(int32_t, const DocumentStructure*, KeywordDataSpec*) { return kPending; }
int make_extract_word(const DocumentStructure*, KeywordDataSpec*) { return kPending; }
int add_extract_word_number(const DocumentStructure*, KeywordDataSpec*) { return kPending; }
int label_extract_words(const ExtractWordEntry*, int32_t, KeywordPattern*, int32_t) { return kPending; }
int estimate_company(const ExtractWordEntry*, int32_t, int32_t, KeywordPattern*, int32_t, int32_t) { return kPending; }
// The reject steps return nothing and leave the patterns untouched: no match is dropped, and a
// caller can't tell this from a pass that found nothing to reject.
void reject_split_blocks(const DocumentStructure*, KeywordPattern*, int32_t, const ExtractWordEntry*, const NumberTbl*,
                         const int32_t*) {}
int set_keyword_area_date(KeywordPattern*, int32_t, const ExtractWordEntry*) { return kPending; }
int extract_number_chars(int32_t, const DocumentStructure*, const KeywordSpec*, NumberTbl*, int32_t,
                         const ExtractWordEntry*, const KeywordPattern*, int32_t) {
    return kPending;
}
int set_number_tbl_area(const DocumentStructure*, NumberTbl*) { return kPending; }
int label_pattern_chars(const DocumentStructure*, KeywordPattern*, int32_t, int32_t) { return kPending; }
int estimate_consistency(const DocumentStructure*, int32_t, KeywordPattern*, int32_t, const int32_t*, int32_t, int32_t) {
    return kPending;
}
int estimate_consistency_multiline(const DocumentStructure*, int32_t, KeywordPattern*, int32_t, const int32_t*, int32_t,
                                   int32_t) {
    return kPending;
}
void reject_short_matches(KeywordPattern*, int32_t, int32_t, int32_t) {}
void reject_intruded_matches(const DocumentStructure*, KeywordPattern*, int32_t, int32_t, int32_t) {}
void reject_irregular_pitch(const DocumentStructure*, KeywordPattern*, int32_t) {}
int set_keyword_area(KeywordPattern*, int32_t, const DocumentStructure*) { return kPending; }
void extend_vertical_occurrence_ends(KeywordPattern*, int32_t, const DocumentStructure*, const int32_t*) {}
// Neither the image nor its parameters are written, so after this answer they hold just what the
// caller put there.
int convert_to_text_image(const DocumentImage&, const void*, OcrBitImage*, TextImgPara*) { return kPending; }
int extract_text_pattern_image(const void*, int, const OcrBitImage&, const TextImgPara&, OcrBitImage*) {
    return kPending;
}
int ocr_character(const OcrBitImage&, const DocumentOptions&, int, DocumentStructure*, int, const uint16_t*, uint32_t,
                  int) {
    return kPending;
}
// The result is a pointer, so null stands in for the status code here.
void* recognize_document_convert_dib(const void*, int) { return nullptr; }
// Releases the buffers the two records hold, not the records, which stay the caller's. Either may
// be null.
void free_image_records(OcrBitImage* first, OcrBitImage* second) {
    for (OcrBitImage* b : {first, second}) {
        if (!b) continue;
        OCR_FREE(const_cast<uint8_t*>(b->pixels));
        // The reset leaves no pointer to a released buffer behind, so a later release of the same
        // record does not hand those buffers over again.
        OCR_FREE(const_cast<OcrBox*>(b->exclusions));
        *b = OcrBitImage{};
    }
}
// Releases the document from the inside out: what an entry owns, the entry, the list of entries,
// and last the document, through which the lists are reached. The pointer comes by value, so the
// caller's copy dangles afterwards. A null document also answers 0.
int ext_FreeResult(DocumentStructure* doc) {
    if (!doc) return 0;
    // The list pointer is tested along with the index, so a count above zero beside a null list
    // reads nothing.
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) OCR_FREE(doc->chars[i]);
    OCR_FREE(doc->chars);
    for (uint32_t i = 0; doc->nodes && i < doc->node_count; ++i) {
        // The node's block array goes before the node that points to it; the blocks themselves are
        // released once, from the document's own list below.
        if (doc->nodes[i]) OCR_FREE(doc->nodes[i]->blocks);
        OCR_FREE(doc->nodes[i]);
    }
    OCR_FREE(doc->nodes);
    for (uint32_t i = 0; doc->blocks && i < doc->block_count; ++i) {
        // Empty slots are passed over, not taken as the end: with three blocks and slot 1 null,
        // slots 0 and 2 are still released.
        if (!doc->blocks[i]) continue;
        OCR_FREE(doc->blocks[i]->chars);
        OCR_FREE(doc->blocks[i]->lines);
        OCR_FREE(doc->blocks[i]);
    }
    OCR_FREE(doc->blocks);
    if (doc->text_image) {
        OCR_FREE(const_cast<uint8_t*>(doc->text_image->pixels));
        OCR_FREE(const_cast<OcrBox*>(doc->text_image->exclusions));
        OCR_FREE(doc->text_image);
    }
    OCR_FREE(doc->text_para);
    for (uint32_t i = 0; doc->lines && i < doc->line_count; ++i) {
        if (!doc->lines[i]) continue;
        // Just the array goes here, as with the blocks; the characters went with the document's
        // list above.
        OCR_FREE(doc->lines[i]->chars);
        OCR_FREE(doc->lines[i]);
    }
    OCR_FREE(doc->lines);
    OCR_FREE(doc);
    return 0;
}
int get_tuples(const DocumentStructure*, YOBLOCR_KEYWORD*, int32_t, WordTuple*) { return kPending; }
// The count is set to 0 even though the step fails, so a caller that adds it up before looking at
// the status reads a defined value.
int ext_SetItemResult(const ItemExtractInfo*, int32_t, int32_t, DocumentStructure*, int32_t* added) {
    if (added) *added = 0;
    return kPending;
}
int ext_SetDataResult(const DataExtractInfo*, int32_t, int32_t, DocumentStructure*, int32_t* added) {
    if (added) *added = 0;
    return kPending;
}
int ext_SetCharResult(int32_t, DocumentStructure*, int32_t* added) {
    if (added) *added = 0;
    return kPending;
}
int set_result_root(int32_t, DocumentStructure*) { return kPending; }
int add_new_chars_domain(DocumentStructure*, uint32_t) { return kPending; }
