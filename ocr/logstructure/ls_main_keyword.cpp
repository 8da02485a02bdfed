// The keyword step of the first generation: the keyword result of the page,
// word extraction over the chosen keyword sets, the tidying of the
// characters extraction added, and keyword connection.
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/logstructure/LsSteps.h"

uint32_t ls_main_keyword(const DocPageImage* page, void* context, DocStructure** doc, const LsParams* params,
                         const LsBooking* stats, LsKeywordSet** results, const int32_t* counts, uint16_t set_no,
                         int32_t extra_count) {
    if (!page || !doc || !*doc || !params || !stats || !results || !counts || set_no == 0) return kLsMissing;
    LsKeywordSet* sets = results[set_no - 1];
    const int32_t count = counts[set_no - 1] + extra_count;
    const uint32_t before = (*doc)->char_count;
    if (const uint32_t r = ext_make_result(page, context, doc, nullptr, 0, 1)) return r;
    if (!*doc) return kLsMissing;
    const uint32_t corner1 = ls_pack(page->page[0], page->page[1]), corner2 = ls_pack(page->page[2], page->page[3]);
    if (const uint32_t r = extract_word_run(page->resolution, corner1, corner2, page->pixels, page->line_width, *doc,
                                            sets, count, before))
        return r;
    ext_cut_chars(*doc, sets, count, before);
    return ls_connecting_kwd(*doc, params, stats, sets, count);
}
