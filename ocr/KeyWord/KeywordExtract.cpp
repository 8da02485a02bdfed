#include "ocr/KeyWord/KeywordExtract.h"
#include "ocr/KeyWord/WordExtract.h"

#include "ocr/KeyWord/DateCompany.h"
#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/KeywordAssign.h"
#include "ocr/KeyWord/KeywordMatch.h"
#include "ocr/KeyWord/KeywordPage.h"
#include "ocr/KeyWord/KeywordText.h"
#include "ocr/KeyWord/NumberSegment.h"
#include "ocr/KeyWord/ResultRegions.h"
#include "ocr/RecognizeDocument/DocumentChecks.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/RecognizeDocument/PageConversion.h"
#include "ocr/base/BitmapInfoUtil.h"
#include "ocr/base/CompanionModules.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>

namespace {

// Marks the characters recognised straight into the document until the
// regions have been made; it is no region.
DocBlock sentinel_block{};
DocBlock* const kSentinel = &sentinel_block;

constexpr uint32_t kInputCategory = 0x20000, kImageCategory = 0x60000;

int PageDepth(const void* dib) {
    uint16_t depth = 0;
    std::memcpy(&depth, static_cast<const uint8_t*>(dib) + 14, 2);
    return depth;
}

bool Admits(const KeywordSpec& k, uint16_t w, bool large) {
    auto flag = [&](int cls) { return k.classes[cls][0] != 0; };
    auto is = [w](std::initializer_list<uint16_t> codes) {
        for (uint16_t c : codes)
            if (w == to_fullwidth_char(c)) return true;
        return false;
    };
    for (int32_t i = 0; i < k.extra_count; ++i)
        if (to_fullwidth_char(k.extra_chars[i]) == w) return true;
    for (int32_t p = 0; p < k.item_count; ++p)
        for (int32_t c = 0; c < k.items[p].char_count; ++c)
            if (k.items[p].chars[c].code && to_fullwidth_char(k.items[p].chars[c].code) == w) return true;
    if (flag(kClassPer) && is({0x8143, ',', 0x8144, '.'})) return true;
    if (flag(kClassHyp) && is({0x817C, '-'})) return true;
    if (!large) return false;
    return (flag(kClassDat) && is({0x944E, 0x8C8E, 0x93FA, 0x95BD, 0x90AC})) ||
           (flag(kClassYen) && is({0x897E, 0x818F, '\\'})) || (flag(kClassNum) && is_digit_code(w)) ||
           (flag(kClassAlp) && is_latin_code(w)) || (flag(kClassHrg) && is_hiragana_code(w)) ||
           (flag(kClassKtk) && is_katakana_code(w)) || (flag(kClassKji) && is_kanji_code(w));
}

// The filters of the item words' matches, in the matching's order.
void FilterMatches(const DocumentStructure* doc, KeywordPattern* p, int32_t n, const int32_t* blocks,
                   bool mixed_blocks) {
    reject_irregular_pitch(doc, p, n);
    if (mixed_blocks) reject_mixed_blocks(doc, p, n, blocks);
    reject_intruded_matches(doc, p, n, 0, 0);
    reject_short_matches(p, n, 1, 500);
}

int MatchWords(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count, int32_t resolution,
               const int32_t* blocks, bool mixed_blocks) {
    if (count <= 0) return 0;
    if (const int rc = label_item_word_chars(doc, patterns, count)) return rc;
    if (const int rc = estimate_consistency(doc, resolution, patterns, count, blocks, 0, 1000)) return rc;
    auto filter = [&](KeywordPattern* p, int32_t n) { FilterMatches(doc, p, n, blocks, mixed_blocks); };
    auto kept = [](const KeywordPattern& p) {
        int32_t n = 0;
        for (int32_t o = 0; o < p.occurrence_count; ++o) n += p.scores[o] > 0;
        return n;
    };
    filter(patterns, count);
    reject_partials_inside_words(doc, patterns, count, resolution);
    // With no whole label on the page only the longest matches are kept; when
    // every one of them was part of another word ("?ATE" of "STATEMENT" above
    // the label "DATE" read "D??E"), the label's own shorter match had been
    // set aside for them. Such a label is matched once more keeping every
    // match of at least the minimum share, each filtered as before.
    //
    // The same holds where the filters dropped every whole match: the
    // consistency keeps only whole matches when one is on the page, so a
    // whole label made of letters of other words (TAX's "T", "A" and an "N"
    // read "X" third, far apart in "STATEMENT") set the label's own match,
    // its X misread, aside; dropped for the letters between, it left the key
    // with no occurrence and its value unread. And where the filters dropped
    // every longest match in part: in Linux Libertine Display at 13 points the
    // title "PURCHASE ORDER" holds DATE's "D", "A" and "E" (its U read "D"
    // third) letters apart, which set the label's own "DA" aside and, dropped
    // by the filters, left DATED unread. Each departs from the matching's bar
    // of the longest match, which keeps such a label's own match out.
    for (int32_t k = 0; k < count; ++k) {
        if (kept(patterns[k]) > 0 || patterns[k].occurrence_count == 0) continue;
        if (const int rc = estimate_consistency(doc, resolution, &patterns[k], 1, blocks, 0, 500)) return rc;
        filter(&patterns[k], 1);
        reject_partials_inside_words(doc, &patterns[k], 1, resolution);
    }
    return set_keyword_area(patterns, count, doc);
}

int ExtractDateKeyword(const DocumentStructure* doc, KeywordSpec& k, KeywordDataSpec& d, int32_t resolution,
                       const int32_t* blocks) {
    free_number_tbl(&d.numbers);
    int rc = extract_number_chars(resolution, doc, &k, &d.numbers, 1, nullptr, nullptr, 0);
    if (!rc && d.numbers.count) rc = make_true_link(resolution, doc, &d.numbers, blocks);
    if (!rc) rc = set_number_tbl_area(doc, &d.numbers);
    if (!rc) rc = extract_date_chars(resolution, doc, &d);
    if (!rc) rc = make_extract_word(doc, &d);
    if (!rc) rc = label_extract_words(d.entries, d.entry_count, d.patterns, d.pattern_count);
    if (!rc) rc = estimate_date(d.entries, d.entry_count, resolution, d.patterns, d.pattern_count);
    if (rc) return rc;
    reject_split_blocks(doc, d.patterns, d.pattern_count, d.entries, &d.numbers, blocks);
    rc = set_keyword_area_date(d.patterns, d.pattern_count, d.entries);
    if (!rc) prune_date_overlaps(d.patterns, d.pattern_count);
    return rc;
}

int ExtractCompanyKeyword(const DocumentStructure* doc, KeywordSpec& k, KeywordDataSpec& d, int32_t resolution,
                          const int32_t* blocks) {
    free_number_tbl(&d.numbers);
    int rc = extract_date_chars(resolution, doc, &d);
    if (!rc) rc = make_extract_word(doc, &d);
    if (!rc) rc = label_extract_words(d.entries, d.entry_count, d.patterns, d.pattern_count);
    if (!rc) rc = estimate_company(d.entries, d.entry_count, resolution, d.patterns, d.pattern_count, 500);
    if (!rc) rc = extract_number_chars(resolution, doc, &k, &d.numbers, 1, d.entries, d.patterns, d.pattern_count);
    if (!rc && d.numbers.count) rc = make_true_link(resolution, doc, &d.numbers, blocks);
    if (!rc) rc = set_number_tbl_area(doc, &d.numbers);
    if (!rc) rc = add_extract_word_number(doc, &d);
    if (rc) return rc;
    fill_company_numbers(d.patterns, d.pattern_count, d.entries, d.entry_count, resolution);
    reject_split_blocks(doc, d.patterns, d.pattern_count, d.entries, &d.numbers, blocks);
    rc = set_keyword_area_date(d.patterns, d.pattern_count, d.entries);
    if (!rc) prune_company_overlaps(d.patterns, d.pattern_count, d.entries);
    return rc;
}

bool AnyValue(const KeywordSpec& k) {
    for (int32_t i = 0; i < k.item_count; ++i)
        for (int32_t o = 0; o < k.items[i].occurrence_count; ++o)
            for (int d = 0; d < 4; ++d)
                if (k.items[i].values[d][o] >= 0) return true;
    return false;
}

// A label printed whole where no value follows it (the title "PURCHASE
// ORDER" of an order form) and read in part beside its value (the row's
// "ORDER" with both R's read "E" in a schoolbook serif face at 12 points):
// the consistency keeps only whole matches when one is on the page, so the
// row's own match was set aside and the key lost its value. Where no
// occurrence of the key found a value and a pattern kept whole matches only,
// that pattern is matched once more keeping every match of at least the
// minimum share, filtered as before and weighed against the other keys'
// labels (reject_claimed_partials). A departure from the matching's bar of
// the whole label, as the second matching of MatchWords. True when a pattern
// was matched again.
bool MatchBesideValuelessWholeLabels(const DocumentStructure* doc, KeywordSpec& k, KeywordSpec* specs, int32_t count,
                                     int32_t resolution, const int32_t* blocks, int& b) {
    if (AnyValue(k)) return false;
    bool again = false;
    for (int32_t i = 0; i < k.item_count && !b; ++i) {
        KeywordPattern& p = k.items[i];
        bool whole = false, partial = false;
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] <= 0) continue;
            whole = whole || p.scores[o] >= p.char_count;
            partial = partial || p.scores[o] < p.char_count;
        }
        if (!whole || partial || p.char_count < 2) continue;
        b = estimate_consistency(doc, resolution, &p, 1, blocks, 0, 500);
        if (b) break;
        FilterMatches(doc, &p, 1, blocks, true);
        reject_partials_inside_words(doc, &p, 1, resolution);
        again = true;
    }
    if (!again || b) return false;
    reject_claimed_partials(specs, count);
    reject_labels_of_another_first_letter(doc, specs, count);
    b = set_keyword_area(k.items, k.item_count, doc);
    return !b;
}

void AssignValues(DocumentStructure* doc, KeywordSpec& k, int32_t resolution) {
    assign_nearest_values(doc, resolution, &k, &k.numbers);
    check_value_path(doc, &k, &k.numbers);
    keep_nearest_direction(&k, &k.numbers);
    choose_best_pattern(&k, &k.numbers);
}

// One keyword of the loop, its item words matched; the running code is b.
void RunKeyword(DocumentStructure* doc, KeywordSpec& k, KeywordDataSpec& d, KeywordSpec* specs, int32_t count,
                int32_t resolution, const int32_t* blocks, int& b) {
    int32_t L = 0, A = 0, D = 0, C = 0;
    const uint32_t regions_before = doc->block_count;
    if (!b) b = number_segmentation(resolution, doc, &k, &d, &k.numbers, blocks);
    if (!b) AssignValues(doc, k, resolution);
    // The numbers leave out the labels' characters, so they are segmented
    // again with the new matches.
    if (!b && MatchBesideValuelessWholeLabels(doc, k, specs, count, resolution, blocks, b)) {
        b = number_segmentation(resolution, doc, &k, &d, &k.numbers, blocks);
        if (!b) AssignValues(doc, k, resolution);
    }
    if (!b) b = set_word_matching_result(&k, 1, doc, &L);
    if (!b) b = set_area_result(&k, &k.numbers, 1, doc, &A);
    if (!d.date && !d.company) {
        if (L == 0 && A == 0) {
            L = A = 1;
            if (!b) b = set_dummy_result(doc, kRegionKeywordLabel, 1);
            if (!b) b = set_dummy_result(doc, kRegionKeywordValue, 1);
        } else if (A < L) {
            if (!b) b = set_dummy_result(doc, kRegionKeywordValue, L - A);
            A = L;
        } else if (L < A) {
            if (!b) b = set_dummy_result(doc, kRegionKeywordLabel, A - L);
            L = A;
        }
    }
    if (d.date && L == 0) {
        if (!b) b = ExtractDateKeyword(doc, k, d, resolution, blocks);
        if (!b) b = MatchWords(doc, k.exclusions, k.exclusion_count, resolution, blocks, false);
        if (!b) {
            assign_nearest_dates(resolution, &k, &d);
            check_date_separators(doc, &k, &d);
            keep_nearest_date_direction(&k, &d);
            select_remaining_date(&k, &d);
            b = set_date_segmentation_result(&d, 1, doc, &D);
        }
        if (D == 0) {
            D = 1;
            if (!b) b = set_dummy_result(doc, kRegionKeywordValue, 1);
        }
        if (!b) b = set_dummy_result(doc, kRegionKeywordLabel, D);
    }
    if (d.company) {
        if (!b) b = ExtractCompanyKeyword(doc, k, d, resolution, blocks);
        if (!b) {
            keep_rightmost_company(&d);
            b = set_date_segmentation_result(&d, 1, doc, &C);
        }
        if (C == 0) {
            C = 1;
            if (!b) b = set_dummy_result(doc, kRegionKeywordValue, 1);
        }
        if (!b) b = set_dummy_result(doc, kRegionKeywordLabel, C);
    }
    if (!b) {
        b = set_result_root(A + 2 * (C + D) + L, doc);
        if (b) drop_result_regions(doc, regions_before);
    } else if (doc->block_count > regions_before) {
        // The regions made before the failure stay, owned by the page so
        // that the document's release reaches them; those the page cannot
        // take are released.
        if (set_result_root(static_cast<int32_t>(doc->block_count - regions_before), doc))
            drop_result_regions(doc, regions_before);
    }
}

void FreeTemporary(DocumentStructure* t) {
    for (uint32_t i = 0; t->chars && i < t->char_count; ++i) OCR_FREE(t->chars[i]);
    OCR_FREE(t->chars);
    for (uint32_t i = 0; t->lines && i < t->line_count; ++i) {
        if (!t->lines[i]) continue;
        OCR_FREE(t->lines[i]->chars);
        OCR_FREE(t->lines[i]);
    }
    OCR_FREE(t->lines);
    *t = DocumentStructure{};
}

}  // namespace

uint32_t check_keyword_inputs(const DocumentImage* image, DocumentImage* image_copy, const DocumentOptions* options,
                              DocumentOptions* options_copy) {
    if (!image || !options) return 2;
    if (image->size == 0 || image->size > sizeof(DocumentImage) || options->size == 0 ||
        options->size > sizeof(DocumentOptions))
        return 14;
    *image_copy = DocumentImage{};
    *options_copy = DocumentOptions{};
    std::memcpy(image_copy, image, image->size);
    std::memcpy(options_copy, options, options->size);
    image_copy->size = sizeof(DocumentImage);
    options_copy->size = sizeof(DocumentOptions);
    if (const uint32_t rc = check_document_image(image_copy)) return rc;
    return check_document_options(options_copy);
}

void number_text_blocks(const DocumentStructure* doc, const DocNode* node, int32_t* numbers, int32_t* counter) {
    if (!node) return;
    if (*counter) {
        for (uint32_t i = 0; i < doc->char_count; ++i) {
            const DocChar* c = doc->chars[i];
            if (!c) continue;
            const int cx = (c->box.x1 + c->box.x2) / 2, cy = (c->box.y1 + c->box.y2) / 2;
            if (cx >= node->box.x1 && cx <= node->box.x2 && cy >= node->box.y1 && cy <= node->box.y2)
                numbers[i] = *counter;
        }
    }
    for (uint32_t r = 0; node->blocks && r < node->block_count; ++r) {
        const DocBlock* region = node->blocks[r];
        if (!region || region->kind != kDocBlockTable) continue;
        for (uint32_t s = 0; region->sub_nodes && s < region->sub_node_count; ++s) {
            ++*counter;
            number_text_blocks(doc, region->sub_nodes[s], numbers, counter);
        }
    }
}

int add_ocr_character(int32_t resolution, const DocumentStructure* doc, const DocumentStructure* ocr_doc,
                      const KeywordWork* work, DocChar*** combined, uint32_t* combined_count) {
    *combined = nullptr;
    *combined_count = 0;
    const uint32_t total = doc->char_count + (ocr_doc ? ocr_doc->char_count : 0);
    auto** list = static_cast<DocChar**>(OCR_MALLOC((total ? total : 1) * sizeof(DocChar*)));
    if (!list) return 0x10001;
    uint32_t n = 0;
    for (uint32_t i = 0; i < doc->char_count; ++i) list[n++] = doc->chars[i];
    const int32_t large_min = resolution * 20 / 400;
    for (uint32_t j = 0; ocr_doc && j < ocr_doc->char_count; ++j) {
        DocChar* c = ocr_doc->chars[j];
        if (!c) continue;
        const uint16_t w = to_fullwidth_char(c->result[0]);
        bool duplicate = false;
        for (uint32_t i = 0; i < doc->char_count && !duplicate; ++i) {
            const DocChar* d = doc->chars[i];
            if (!d) continue;
            const OcrBox& a = d->box;
            const OcrBox& b = c->box;
            if (a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2) duplicate = true;
            else if (a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2 && to_fullwidth_char(d->result[0]) == w)
                duplicate = true;
        }
        if (duplicate) continue;
        const bool large = c->box.x2 - c->box.x1 + 1 >= large_min || c->box.y2 - c->box.y1 + 1 >= large_min;
        bool admitted = false;
        for (int32_t k = 0; k < work->spec_count && !admitted; ++k) admitted = Admits(work->specs[k], w, large);
        if (admitted) list[n++] = c;
    }
    *combined = list;
    *combined_count = n;
    return 0;
}

int add_new_chars_domain(DocumentStructure* doc, uint32_t first) {
    uint32_t extra = 0;
    for (uint32_t r = first; r < doc->block_count; ++r) {
        const DocBlock* region = doc->blocks[r];
        for (uint32_t i = 0; region && i < region->char_count; ++i) extra += region->chars[i] && !region->chars[i]->block;
    }
    if (!extra) return 0;
    auto** list = static_cast<DocChar**>(OCR_REALLOC(doc->chars, (doc->char_count + extra) * sizeof(DocChar*)));
    if (!list) return 0x10001;
    doc->chars = list;
    for (uint32_t r = first; r < doc->block_count; ++r) {
        DocBlock* region = doc->blocks[r];
        for (uint32_t i = 0; region && i < region->char_count; ++i) {
            DocChar* c = region->chars[i];
            if (!c || c->block) continue;
            c->block = region;
            c->line = region->line_count ? region->lines[0] : nullptr;
            doc->chars[doc->char_count++] = c;
        }
    }
    return 0;
}

uint32_t driven_extract_textblock(DocumentStructure* doc, DocumentStructure* ocr_doc, int32_t resolution) {
    KeywordWork work{};
    int32_t count = 0;
    KeywordDataSpec* data = nullptr;
    int b = read_keyword_file("mitsumori_keyword.txt", &work, &count, &data);
    if (b) {
        free_keyword_work(&work);
        return static_cast<uint32_t>(b);
    }
    DocChar** combined = nullptr;
    uint32_t combined_count = 0;
    b = add_ocr_character(resolution, doc, ocr_doc, &work, &combined, &combined_count);
    if (b) {
        free_keyword_work(&work);
        return static_cast<uint32_t>(b);
    }
    DocChar** saved = doc->chars;
    const uint32_t saved_count = doc->char_count;
    doc->chars = combined;
    doc->char_count = combined_count;
    work.block_numbers = static_cast<int32_t*>(OCR_CALLOC(combined_count ? combined_count : 1, sizeof(int32_t)));
    if (!work.block_numbers) {
        b = 0x10001;
    } else {
        work.block_number_count = static_cast<int32_t>(combined_count);
        int32_t counter = 0;
        number_text_blocks(doc, doc->root, work.block_numbers, &counter);
        // Every keyword's item words are matched before any value is
        // assigned, so that a label matched in part on another keyword's
        // label characters can be dropped (the matching reads the page's
        // characters only, so its results do not depend on the order). A
        // failure stops the loop at its keyword, as if met there.
        int32_t matched = 0;
        int pending = 0;
        for (; matched < work.spec_count && !pending; ++matched)
            pending = MatchWords(doc, work.specs[matched].items, work.specs[matched].item_count, resolution,
                                 work.block_numbers, true);
        if (pending) {
            --matched;
        } else {
            reject_claimed_partials(work.specs, work.spec_count);
            reject_labels_of_another_first_letter(doc, work.specs, work.spec_count);
        }
        for (int32_t k = 0; k < work.spec_count && !b; ++k) {
            if (k == matched) b = pending;
            if (!b)
                RunKeyword(doc, work.specs[k], work.data_specs[k], work.specs, work.spec_count, resolution,
                           work.block_numbers, b);
        }
    }
    doc->chars = saved;
    doc->char_count = saved_count;
    OCR_FREE(combined);
    free_keyword_work(&work);
    return static_cast<uint32_t>(b);
}

uint32_t extract_keyword_run(void* image_arg, void* options_arg, void* document_arg) {
    auto** doc_slot = static_cast<DocumentStructure**>(document_arg);
    auto* const* image_slot = static_cast<DocumentImage* const*>(image_arg);
    const auto* options = static_cast<const DocumentOptions*>(options_arg);
    if (!doc_slot) return 2 | kInputCategory;
    // The document, with its page.
    if (!*doc_slot) {
        *doc_slot = static_cast<DocumentStructure*>(OCR_CALLOC(1, sizeof(DocumentStructure)));
        if (!*doc_slot) return 0x10001;
    }
    DocumentStructure* doc = *doc_slot;
    if (!ext_ensure_root_page(doc)) return 0x10001;
    DocumentImage in{};
    DocumentOptions opt{};
    if (const uint32_t rc = check_keyword_inputs(image_slot ? *image_slot : nullptr, &in, options, &opt))
        return rc | kInputCategory;
    if (PageDepth(in.dib) != 24) return 0x20008;
    if (!binarizer_binding.niblack_noise_remove_fast || !binarizer_binding.free_bin_img) return 0x20010;
    // Working scale.
    const int s = keyword_scale(in.resolution);
    const int r = in.resolution / s;
    int32_t width = 0, height = 0;
    std::memcpy(&width, static_cast<const uint8_t*>(in.dib) + 4, 4);
    std::memcpy(&height, static_cast<const uint8_t*>(in.dib) + 8, 4);
    if (height < 0) height = -height;
    OcrBox region{in.region[0], in.region[1], in.region[2], in.region[3]};
    scale_rect_down(width, s, &region, height);
    kwtext::TrackedList<OcrBox> exclusions;
    for (int i = 0; i < in.exclusion_count; ++i) {
        OcrBox e = in.exclusions[i];
        scale_rect_down(width, s, &e, height);
        if (!exclusions.Push(e)) return 0x10001;
    }
    DocumentImage reduced_input = in;
    reduced_input.resolution = r;
    std::memcpy(reduced_input.region, &region, sizeof region);
    reduced_input.exclusions = exclusions.data();
    void* dib = recognize_document_convert_dib(in.dib, s);
    if (!dib) return 0x10001;
    // Strokes a pixel apart on the page stay apart on the reduced page (a
    // departure from the reduction as given; see keep_letter_gaps).
    keep_letter_gaps(in.dib, s, dib);
    reduced_input.dib = dib;
    OcrBitImage text{}, pattern{};
    TextImgPara para{};
    uint32_t status = static_cast<uint32_t>(convert_to_text_image(reduced_input, dib, &text, &para));
    if (status) {
        bmi_free(dib);
        return status | kImageCategory;  // 1 (out of memory) comes back as 0x60001
    }
    // The pixels between the samples of a stroke's edge are the page's (a
    // departure from the text image as the conversion gives it; see
    // keep_stroke_edges).
    keep_stroke_edges(in.dib, dib, s, para.scale, text);
    status = static_cast<uint32_t>(extract_text_pattern_image(dib, in.resolution, text, para, &pattern));
    if (status) {
        free_image_records(&text, nullptr);
        bmi_free(dib);
        return status | kImageCategory;
    }
    free_image_records(&text, nullptr);
    // Recognition, straight into a document without characters.
    const bool direct = doc->char_count == 0;
    DocumentStructure temporary{};
    DocumentStructure* target = direct ? doc : &temporary;
    const uint32_t lines_before = doc->line_count;
    int rc = ocr_character(pattern, opt, para.scale > 0 ? para.scale : 1, target, s, nullptr, 0, 0);
    free_image_records(&pattern, nullptr);
    if (rc) {
        FreeTemporary(&temporary);
        bmi_free(dib);
        return static_cast<uint32_t>(rc);
    }
    uint32_t recognised_lines = 0;
    if (direct) {
        for (uint32_t i = 0; i < doc->char_count; ++i) {
            doc->chars[i]->block = kSentinel;
            doc->chars[i]->line = nullptr;
        }
        // The recognition's lines belong to no region, and the document could
        // not release them: they stay listed through the matching, which
        // reads their boxes (ink of a line that gave no character), and are
        // released after it; the characters do not link to them.
        recognised_lines = doc->line_count - lines_before;
    }
    const uint32_t first_region = doc->block_count;
    status = driven_extract_textblock(doc, &temporary, s * r);
    FreeTemporary(&temporary);
    if (recognised_lines) {
        for (uint32_t i = lines_before; i < lines_before + recognised_lines; ++i) {
            OCR_FREE(doc->lines[i]->chars);
            OCR_FREE(doc->lines[i]);
        }
        // The result regions' lines came after them.
        std::memmove(doc->lines + lines_before, doc->lines + lines_before + recognised_lines,
                     (doc->line_count - lines_before - recognised_lines) * sizeof(DocLine*));
        doc->line_count -= recognised_lines;
    }
    if (!status) status = static_cast<uint32_t>(add_new_chars_domain(doc, first_region));
    if (direct) {
        for (uint32_t rg = 0; rg < doc->block_count; ++rg) {
            DocBlock* region = doc->blocks[rg];
            for (uint32_t i = 0; region && i < region->char_count; ++i)
                if (region->chars[i] && region->chars[i]->block == kSentinel) region->chars[i]->block = region;
        }
        for (uint32_t i = 0; i < doc->char_count; ++i)
            if (doc->chars[i] && doc->chars[i]->block == kSentinel) doc->chars[i]->block = nullptr;
    }
    bmi_free(dib);
    return status;
}
