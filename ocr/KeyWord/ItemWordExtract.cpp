// Item-word extraction: the occurrences of an item word among the
// characters of an area, in horizontal writing and, when the item asks for
// it, in vertical writing, with the filters particular to item words.
#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/KeywordExtract.h"
#include "ocr/KeyWord/KeywordMatch.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/KeyWord/KeywordText.h"
#include "ocr/KeyWord/VerifiedWords.h"
#include "ocr/KeyWord/WordExtract.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Foreign characters tolerated inside an occurrence's box for every pattern character that found
// no match.
constexpr int32_t kCrowding = 3;
// Share of a character's height that must lie in the common band before it counts as standing
// between two characters placed side by side.
constexpr float kBandShare = 0.75f;

// The index must have passed Valid; neither the range nor a null entry is checked here.
const OcrBox& BoxOf(const DocumentStructure* doc, int32_t i) { return doc->chars[i]->box; }
bool Valid(const DocumentStructure* doc, int32_t i) {
    return i >= 0 && static_cast<uint32_t>(i) < doc->char_count && doc->chars[i] != nullptr;
}
// Edges count as part of the box: one ending at x 10 and one starting at x 10 touch.
bool Touch(const OcrBox& a, const OcrBox& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }
int32_t Cx(const OcrBox& b) { return (b.x1 + b.x2) / 2; }
int32_t Cy(const OcrBox& b) { return (b.y1 + b.y2) / 2; }

// Index of the character that pattern position c took in occurrence o, or -1 when the position has
// no match table. Callers still test the result with Valid.
int32_t Matched(const KeywordPattern& p, int32_t c, int32_t o) {
    return p.chars[c].matched_index ? p.chars[c].matched_index[o] : -1;
}

// The score of every valid occurrence, 0 for the others.
void NoteScores(const KeywordPattern& p, std::vector<int32_t>* noted) {
    // Sized by the occurrence count even when there are no scores, so that the entries stay
    // parallel to the occurrence numbers.
    noted->assign(static_cast<size_t>(p.occurrence_count > 0 ? p.occurrence_count : 0), 0);
    for (int32_t o = 0; p.scores && o < p.occurrence_count; ++o) (*noted)[o] = p.scores[o] >= 1 ? p.scores[o] : 0;
}
// Gives the occurrences that lost their score since it was noted their
// score back and marks them; the others are unmarked.
void Readmit(KeywordPattern& p, const std::vector<int32_t>& noted, std::vector<int32_t>* marks) {
    // An occurrence that scored below 1 before the tests was noted as 0 and is not brought back.
    // With noted 4, 0, 3 and current scores 4, 0, 0, only the last regains its 3 and a mark.
    marks->assign(noted.size(), 0);
    for (int32_t o = 0; p.scores && o < p.occurrence_count && static_cast<size_t>(o) < noted.size(); ++o)
        if (noted[o] >= 1 && p.scores[o] < 1) {
            p.scores[o] = noted[o];
            (*marks)[o] = 1;
        }
}

// Drops every result of the horizontal pass but the labelling.
void DiscardOccurrences(KeywordPattern& p) {
    // The candidates of each pattern character survive, because SearchTate does not label again.
    // If the horizontal pass pruned them by line neighbours, the vertical pass works on the pruned
    // lists.
    OCR_FREE(p.occurrence_flags);
    OCR_FREE(p.scores);
    p.occurrence_flags = p.scores = nullptr;
    for (int d = 0; d < 4; ++d) {
        OCR_FREE(p.values[d]);
        OCR_FREE(p.value_boxes[d]);
        p.values[d] = p.value_boxes[d] = nullptr;
    }
    OCR_FREE(p.boxes);
    OCR_FREE(p.boxes2);
    p.boxes = p.boxes2 = nullptr;
    for (int32_t c = 0; p.chars && c < p.char_count; ++c) {
        OCR_FREE(p.chars[c].matched_index);
        OCR_FREE(p.chars[c].matched_rank);
        p.chars[c].matched_index = p.chars[c].matched_rank = nullptr;
    }
    p.occurrence_count = 0;
    p.longest = 0;
}

// marks, when given, receives per occurrence 1 for one that the pitch or
// intrusion tests rejected and that was admitted again with its score.
int SearchYoko(int32_t r, DocumentStructure* doc, KeywordPattern* p, const int32_t* blocks, int32_t multi,
               int32_t consistency, int32_t min_permille, int32_t kind, std::vector<int32_t>* marks = nullptr) {
    int rc = 0;
    // For a nonzero kind, candidates whose neighbours in the text line do not fit the pattern are
    // removed before any scoring, which leaves fewer combinations to search. Kind 0 skips this and
    // needs no line information.
    if (kind != 0) {
        std::vector<int32_t> prec(doc->char_count ? doc->char_count : 1), foll(doc->char_count ? doc->char_count : 1);
        find_line_neighbours(doc, prec.data(), foll.data(), 0);
        rc = label_pattern_chars(doc, p, 1, kind);
        if (!rc) rc = prune_by_line_neighbours(doc, p, 1, prec.data(), foll.data(), blocks);
    } else {
        rc = label_pattern_chars(doc, p, 1, 0);
    }
    if (rc) return rc;
    std::vector<int32_t> noted;
    if (multi) {
        rc = estimate_consistency_multiline(doc, r, p, 1, blocks, 0, consistency);
        // Scores are noted directly after the search and before any rejecting stage; taken later,
        // the note would already lack the occurrences that Readmit is to restore.
        if (!rc && marks) NoteScores(*p, &noted);
    } else {
        rc = estimate_consistency(doc, r, p, 1, blocks, 0, consistency);
        if (!rc && marks) NoteScores(*p, &noted);
        // The pitch test is left out for words that may run over several lines.
        if (!rc) reject_irregular_pitch(doc, p, 1);
    }
    if (rc) return rc;
    reject_intruded_matches(doc, p, 1, multi, kind);
    // Restoring happens before the length, whole-label and kana tests, so a readmitted occurrence
    // must still pass those. The mark only records that it lost its score to the pitch or
    // intrusion test.
    if (marks) Readmit(*p, noted, marks);
    reject_short_matches(p, 1, 1, min_permille);
    reject_whole_labels_inside_words(doc, p, 1, r);
    reject_labels_before_kana(doc, p, 1, r, kind != 0);
    // The boxes must be set before the remaining stages: duplicates are found by comparing them,
    // and the last stage counts characters inside them or widens them.
    if ((rc = set_keyword_area(p, 1, doc))) return rc;
    drop_duplicate_occurrences(doc, p, 1);
    return multi ? reject_crowded_matches(doc, p, 1) : extend_horizontal_occurrence_ends(p, 1, doc, blocks);
}

int SearchTate(int32_t r, DocumentStructure* doc, KeywordPattern* p, const int32_t* blocks, int32_t multi,
               int32_t consistency, int32_t min_permille, float pitch_ratio) {
    // Relies on the labelling left by SearchYoko, and must run after the horizontal occurrences
    // have been copied into the item, since they are dropped here.
    DiscardOccurrences(*p);
    int rc = 0;
    if (multi) {
        rc = estimate_consistency_multiline(doc, r, p, 1, blocks, 1, consistency);
    } else {
        rc = estimate_consistency(doc, r, p, 1, blocks, 1, consistency);
        // Vertical writing has its own pitch test, which also demands that successive characters
        // share a column. As in the horizontal pass, words over several lines skip it.
        if (!rc) rc = reject_irregular_vertical_pitch(doc, p, 1, pitch_ratio);
    }
    if (rc) return rc;
    reject_intruded_vertical_matches(doc, p, 1, multi);
    reject_short_matches(p, 1, 1, min_permille);
    if ((rc = set_keyword_area(p, 1, doc))) return rc;
    drop_duplicate_occurrences(doc, p, 1);
    if (multi) return reject_crowded_matches(doc, p, 1);
    extend_vertical_occurrence_ends(p, 1, doc, blocks);
    return 0;
}

}  // namespace

int ext_SetKeyWord(const ItemExtractInfo* item, KeywordPattern* pattern) {
    std::vector<uint16_t> codes;
    // NextCode moves pos on by the character it reads, so a double-byte character gives one code.
    // Converting to full width lets an item written with half-width letters match the same pattern
    // as its full-width spelling.
    for (int pos = 0; item && item->text && item->text[pos];)
        codes.push_back(to_fullwidth_char(kwtext::NextCode(item->text, &pos)));
    OCR_FREE(pattern->chars);
    pattern->chars = nullptr;
    pattern->char_count = 0;
    // An empty text is not an error. The pattern keeps a count of 0 and ExtractItem then skips the
    // search.
    if (codes.empty()) return 0;
    pattern->chars = static_cast<PatternChar*>(OCR_CALLOC(codes.size(), sizeof(PatternChar)));
    if (!pattern->chars) return kWordNoMemory;
    pattern->char_count = static_cast<int32_t>(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) pattern->chars[i].code = codes[i];
    return 0;
}

namespace {

// What the verifying item extraction adds to the horizontal pass.
struct ItemVerification {
    // Borrowed pointers that have to stay alive for the duration of one extraction; nothing here
    // is released through this record.
    const DocumentOptions* options;
    const OcrBox* page_exclusions;
    int32_t page_exclusion_count;
    DocChar* const* copies;
    int32_t copy_count;
};

// The verification of the horizontal pass: the marks of the occurrences
// that became words (from first_word on, in word order) are their flags; the
// flagged words are verified and those still flagged deleted.
int VerifyReadmitted(const ItemVerification& v, DocumentStructure* doc, const KeywordPattern& p,
                     const std::vector<int32_t>& marks, const int32_t* blocks, ItemExtractInfo* item,
                     int32_t first_word) {
    // Nothing was added by this pass, so there is nothing to verify. Words found earlier for the
    // same item are never flagged.
    if (item->word_count <= first_word) return 0;
    // One flag per word of the item, including those before first_word, because the verifying and
    // deleting calls work on the item's whole word array.
    std::vector<int32_t> flags(static_cast<size_t>(item->word_count), 0);
    int32_t w = first_word;
    // ext_SetItemExtractInfo adds one word per positive score in occurrence order, and this walk
    // repeats that order. With first_word 2, scores 3, 0, 4 and marks 0, 0, 1, words 2 and 3 are
    // the new ones and the flags become 0, 0, 0, 1. The scores must not change between the two
    // calls.
    for (int32_t o = 0; p.scores && o < p.occurrence_count && w < item->word_count; ++o)
        if (p.scores[o] > 0) flags[static_cast<size_t>(w++)] = static_cast<size_t>(o) < marks.size() ? marks[static_cast<size_t>(o)] : 0;
    const int rc = ewe_VerifyItemAreaFlag(v.options, doc, v.copies, v.copy_count, v.page_exclusions,
                                          v.page_exclusion_count, item, flags.data(), blocks);
    if (rc) return rc;
    return ewe_DeleteItemExtractInfoFlag(item, flags.data());
}

// The item extraction; with verify, the horizontal pass re-admits the
// occurrences the pitch and intrusion tests drop and keeps those that are
// found again.
int ExtractItem(int32_t resolution, DocChar** chars, int32_t count, DocumentStructure* doc, ItemExtractInfo* item,
                int32_t kind, const ItemVerification* verify) {
    if (!doc || !item) return 0x10000;
    // The pattern lives in a keyword work record, which releases it.
    KeywordWork work{};
    work.data_specs = static_cast<KeywordDataSpec*>(OCR_CALLOC(1, sizeof(KeywordDataSpec)));
    if (!work.data_specs) return kWordNoMemory;
    work.spec_count = 1;
    KeywordDataSpec& d = work.data_specs[0];
    d.patterns = static_cast<KeywordPattern*>(OCR_CALLOC(1, sizeof(KeywordPattern)));
    int rc = d.patterns ? 0 : kWordNoMemory;
    if (d.patterns) d.pattern_count = 1;
    if (!rc) rc = ext_SetKeyWord(item, d.patterns);
    // The document is pointed at the area's characters for the search and put back at the end.
    // Between the two, errors travel in rc instead of returning, or the caller would be left with
    // the wrong character array.
    DocChar** saved = doc->chars;
    const uint32_t saved_count = doc->char_count;
    if (!rc && d.patterns->char_count > 0) {
        doc->chars = chars;
        doc->char_count = static_cast<uint32_t>(count > 0 ? count : 0);
        // Indexed like the area's characters, as are the candidates and the matches, so it is made
        // only after the swap. At least one element is requested so that an empty area is not
        // mistaken for a failed allocation.
        work.block_numbers = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(count > 0 ? count : 1), sizeof(int32_t)));
        if (!work.block_numbers) rc = kWordNoMemory;
        int32_t blocks = 0;
        if (!rc) number_text_blocks(doc, doc->root, work.block_numbers, &blocks);
        // A negative block count is turned into the status for an unsupported stage.
        if (!rc && blocks < 0) rc = static_cast<int>(kKeywordStageNotSupported);
        // Used by the vertical pass alone; kind 4 has a pitch ratio of its own.
        const float ratio = kind == 4 ? kColumnPitchRatioKind4 : kColumnPitchRatio;
        std::vector<int32_t> marks;
        // The item may already hold words from earlier calls, so the place where this pass starts
        // is remembered for the verification.
        const int32_t first_word = item->word_count;
        if (!rc)
            rc = SearchYoko(resolution, doc, d.patterns, work.block_numbers, item->multi, item->consistency_param,
                            item->min_match_permille, kind, verify ? &marks : nullptr);
        // The horizontal words are stored before the vertical pass begins, because that pass
        // releases the occurrences they are built from.
        if (!rc) rc = ext_SetItemExtractInfo(chars, count, d.patterns, 1, item, 0);
        if (!rc && verify) rc = VerifyReadmitted(*verify, doc, d.patterns[0], marks, work.block_numbers, item, first_word);
        // Vertical words are appended behind the horizontal ones. They take no part in the
        // verification, which has already run by now.
        if (!rc && item->vertical == 1) {
            rc = SearchTate(resolution, doc, d.patterns, work.block_numbers, item->multi, item->consistency_param,
                            item->min_match_permille, ratio);
            if (!rc) rc = ext_SetItemExtractInfo(chars, count, d.patterns, 1, item, 1);
        }
    }
    // Reached on success and on failure alike, so the caller's character array and count always
    // return before the pattern is released.
    doc->chars = saved;
    doc->char_count = saved_count;
    free_keyword_work(&work);
    return rc;
}

}  // namespace

int sub_extract_item(int32_t resolution, DocChar** chars, int32_t count, DocumentStructure* doc,
                     ItemExtractInfo* item, int32_t kind) {
    return ExtractItem(resolution, chars, count, doc, item, kind, nullptr);
}

// Same search as sub_extract_item, with flow_type used as its kind. Horizontal occurrences lost to
// the pitch or intrusion tests get a second chance, and those whose flag survives the verification
// are deleted again.
int sub_extract_verify_item(int32_t resolution, DocChar** area_chars, int32_t area_count, DocumentStructure* document,
                            const DocumentOptions* options, const OcrBox* page_exclusions, int32_t page_exclusion_count,
                            DocChar* const* copies, int32_t copy_count, ItemExtractInfo* item, int32_t flow_type) {
    const ItemVerification verify{options, page_exclusions, page_exclusion_count, copies, copy_count};
    return ExtractItem(resolution, area_chars, area_count, document, item, flow_type, &verify);
}

int ext_SetItemExtractInfo(DocChar* const* chars, int32_t count, const KeywordPattern* patterns, int32_t pattern_count,
                           ItemExtractInfo* item, int32_t direction) {
    for (int32_t pi = 0; patterns && pi < pattern_count; ++pi) {
        const KeywordPattern& p = patterns[pi];
        int32_t valid = 0;
        // Counted first so that the word array grows once per pattern instead of once per word.
        for (int32_t o = 0; p.scores && o < p.occurrence_count; ++o)
            if (p.scores[o] > 0) ++valid;
        if (valid == 0 || p.char_count <= 0) continue;
        auto* grown = static_cast<ExtractedWord*>(
            OCR_REALLOC(item->words, (static_cast<size_t>(item->word_count) + valid) * sizeof(ExtractedWord)));
        // After a failed reallocation the old array is still valid and still belongs to the item,
        // so it is not overwritten with null.
        if (!grown) return kWordNoMemory;
        item->words = grown;
        const int32_t n = p.char_count;
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] <= 0) continue;
            // The word is counted and zeroed before its arrays are made. If one of them fails, the
            // release functions still find the half-built word and its null pointers.
            ExtractedWord& w = item->words[item->word_count++];
            std::memset(&w, 0, sizeof w);
            if (p.boxes) std::memcpy(w.box, p.boxes[o], sizeof w.box);
            if (p.boxes2) std::memcpy(w.box2, p.boxes2[o], sizeof w.box2);
            w.chars = static_cast<void**>(OCR_CALLOC(static_cast<size_t>(n), sizeof(void*)));
            w.scores = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(int32_t)));
            w.position_sources = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(int32_t)));
            w.char_sources = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(int32_t)));
            if (!w.chars || !w.scores || !w.position_sources || !w.char_sources) return kWordNoMemory;
            int32_t first = -1, last = -1;
            for (int32_t c = 0; c < n; ++c) {
                const int32_t k = Matched(p, c, o);
                // A position without a match keeps a null character, score 0 and source 0. The
                // arrays always have n entries, so readers must expect gaps.
                if (k < 0 || k >= count) continue;
                w.chars[c] = chars[k];
                w.scores[c] = p.chars[c].matched_rank ? p.chars[c].matched_rank[o] : 0;
                w.position_sources[c] = w.char_sources[c] = 1;
                if (first < 0) first = c;
                last = c;
            }
            w.char_count = w.position_count = w.char_source_count = n;
            // The first ratio relates the score to the whole pattern, the second to the stretch
            // from first to last match. For a pattern of 5 with score 3 and matches at positions
            // 1, 2 and 3, they are 0.6 and 1.0; with matches at 0, 2 and 4 both are 0.6.
            w.match_ratio = static_cast<float>(p.scores[o]) / static_cast<float>(n);
            w.span_ratio = first >= 0 ? static_cast<float>(p.scores[o]) / static_cast<float>(last - first + 1) : 1.0f;
            w.direction = direction;
            w.multi_value = p.occurrence_flags ? p.occurrence_flags[o] : 0;
            w.distinct = 1;
        }
    }
    return 0;
}

// Gives for each character the array index of the nearest one before and after it in its own text
// line, or -1. Nearness is judged by the starting edge along the writing direction: for starts at
// x 10, 30 and 50, the middle character gets the first and the third.
void find_line_neighbours(const DocumentStructure* doc, int32_t* preceding, int32_t* following, int32_t same_region) {
    const uint32_t n = doc ? doc->char_count : 0;
    std::vector<std::pair<const DocChar*, int32_t>> index;
    index.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        preceding[i] = following[i] = -1;
        if (doc->chars[i]) index.emplace_back(doc->chars[i], static_cast<int32_t>(i));
    }
    // Sorted by address so that a line's character pointers can be turned into array indexes by
    // binary search rather than a scan for each one.
    std::sort(index.begin(), index.end());
    auto find = [&](const DocChar* c) {
        // Paired with the smallest index value, the search lands on the first entry for that
        // pointer. A character listed twice therefore yields its lower index.
        auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(c, INT32_MIN));
        return it != index.end() && it->first == c ? it->second : -1;
    };
    for (uint32_t i = 0; i < n; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c || !c->line || !c->line->chars) continue;
        const bool vertical = c->line->direction == 1;
        auto at = [vertical](const OcrBox& b) { return vertical ? b.y1 : b.x1; };
        // Start values just outside the 16-bit coordinate range, so a character at position 0 can
        // still become the preceding one and one at 65535 the following one.
        int32_t before = -1, after = -1, before_at = -1, after_at = 0x10000;
        for (uint32_t k = 0; k < c->line->char_count; ++k) {
            const DocChar* m = c->line->chars[k];
            if (!m || m == c) continue;
            const int32_t j = find(m);
            // The line may reach beyond the array being searched. Such characters are passed over,
            // and the next one inside the array becomes the neighbour.
            if (j < 0) continue;
            if (same_region) {
                // With same_region set, a neighbour must overlap the character across the writing
                // direction, and either both have a block or neither does. The blocks themselves
                // are not compared.
                const bool across = vertical ? (m->box.x1 <= c->box.x2 && c->box.x1 <= m->box.x2)
                                             : (m->box.y1 <= c->box.y2 && c->box.y1 <= m->box.y2);
                if (!across || (m->block != nullptr) != (c->block != nullptr)) continue;
            }
            const int32_t p = at(m->box), q = at(c->box);
            if (p < q && p > before_at) {
                // Here a character that overlaps or touches this one along the line is not
                // accepted as its predecessor, and the search goes on to those further away.
                if (same_region && (vertical ? m->box.y2 >= c->box.y1 : m->box.x2 >= c->box.x1)) continue;
                before = j;
                before_at = p;
            } else if (p > q && p < after_at) {
                if (same_region && (vertical ? m->box.y1 <= c->box.y2 : m->box.x1 <= c->box.x2)) continue;
                after = j;
                after_at = p;
            }
        }
        preceding[i] = before;
        following[i] = after;
    }
}

// A candidate for a middle position stays if its predecessor in the line is a candidate for the
// position before, or its successor one for the position after, within the same block. One fitting
// side is enough, so a single misread character does not cost its neighbours on both sides.
int prune_by_line_neighbours(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                             const int32_t* preceding, const int32_t* following, const int32_t* blocks) {
    for (int32_t pi = 0; patterns && preceding && following && pi < count; ++pi) {
        KeywordPattern& p = patterns[pi];
        // Patterns of one or two characters have no middle position, so their candidates and flat
        // lists stay as they are.
        if (p.char_count <= 2 || !p.chars) continue;
        auto in = [](const PatternChar& pc, int32_t k) {
            for (uint16_t i = 0; pc.candidates && i < pc.candidate_count; ++i)
                if (pc.candidates[i] == k) return true;
            return false;
        };
        auto same_block = [blocks](int32_t a, int32_t b) { return !blocks || blocks[a] == blocks[b]; };
        // The first and last positions are not pruned. Work runs from left to right, so a position
        // is compared with the already pruned list before it and the still unpruned list after it.
        for (int32_t c = 1; c + 1 < p.char_count; ++c) {
            PatternChar& pc = p.chars[c];
            uint16_t kept = 0;
            for (uint16_t i = 0; pc.candidates && i < pc.candidate_count; ++i) {
                const int32_t k = pc.candidates[i], b = preceding[k], f = following[k];
                // A character without a line has no neighbours to judge it by
                // (documents whose lines were released): it stays.
                const bool lineless = doc && doc->chars && static_cast<uint32_t>(k) < doc->char_count &&
                                      doc->chars[k] && !doc->chars[k]->line;
                const bool ok = lineless || (b >= 0 && in(p.chars[c - 1], b) && same_block(k, b)) ||
                                (f >= 0 && in(p.chars[c + 1], f) && same_block(k, f));
                if (!ok) continue;
                // Survivors move forward within the same arrays, ranks along with candidates, so
                // both stay parallel and keep their order.
                pc.candidates[kept] = pc.candidates[i];
                if (pc.ranks) pc.ranks[kept] = pc.ranks[i];
                ++kept;
            }
            pc.candidate_count = kept;
        }
        int32_t total = 0;
        for (int32_t c = 0; c < p.char_count; ++c) total += p.chars[c].candidate_count;
        // The flat lists repeat the candidates of all positions in a row and must be rebuilt after
        // the pruning. They are freed before the copy below, which therefore needs the
        // per-position lists to have storage of their own.
        OCR_FREE(p.candidates);
        OCR_FREE(p.ranks);
        p.candidates = static_cast<uint16_t*>(OCR_MALLOC(static_cast<size_t>(total > 0 ? total : 1) * sizeof(uint16_t)));
        p.ranks = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(total > 0 ? total : 1) * sizeof(int32_t)));
        if (!p.candidates || !p.ranks) return kWordNoMemory;
        int32_t k = 0;
        for (int32_t c = 0; c < p.char_count; ++c)
            for (uint16_t i = 0; i < p.chars[c].candidate_count; ++i, ++k) {
                p.candidates[k] = p.chars[c].candidates[i];
                p.ranks[k] = p.chars[c].ranks ? p.chars[c].ranks[i] : 0;
            }
        p.candidate_total = total;
    }
    return 0;
}

// Drops an occurrence whose box holds too many characters that do not belong to it, as happens
// when matches spread over several lines enclose unrelated text.
int reject_crowded_matches(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count) {
    for (int32_t pi = 0; doc && patterns && pi < count; ++pi) {
        KeywordPattern& p = patterns[pi];
        for (int32_t o = 0; p.scores && p.boxes && o < p.occurrence_count; ++o) {
            const int32_t s = p.scores[o];
            if (s <= 0) continue;
            const uint16_t* b = p.boxes[o];
            int32_t crowd = 0;
            for (uint32_t i = 0; i < doc->char_count; ++i) {
                const DocChar* c = doc->chars[i];
                // Only characters lying wholly inside the box count; one that crosses its edge is
                // ignored.
                if (!c || c->box.x1 < b[0] || c->box.y1 < b[1] || c->box.x2 > b[2] || c->box.y2 > b[3]) continue;
                bool touches = false;
                for (int32_t k = 0; k < p.char_count && !touches; ++k) {
                    const int32_t m = Matched(p, k, o);
                    // A character touching a matched one is not foreign. This also excludes the
                    // matched characters themselves, as a box touches itself.
                    touches = Valid(doc, m) && Touch(c->box, BoxOf(doc, m));
                }
                if (!touches) ++crowd;
            }
            // With 5 pattern characters and a score of 4, three foreign characters are accepted
            // and a fourth rejects the occurrence. A complete match tolerates none.
            if (crowd > kCrowding * (p.char_count - s)) p.scores[o] = 0;
        }
    }
    return 0;
}

int drop_duplicate_occurrences(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count) {
    for (int32_t pi = 0; doc && patterns && pi < count; ++pi) {
        KeywordPattern& p = patterns[pi];
        if (!p.scores || !p.boxes) continue;
        // Sum of result_word over the matched characters, used to decide between duplicates with
        // equal scores.
        auto extra = [&](int32_t o) {
            int64_t sum = 0;
            for (int32_t c = 0; c < p.char_count; ++c) {
                const int32_t m = Matched(p, c, o);
                if (Valid(doc, m)) sum += doc->chars[m]->result_word;
            }
            return sum;
        };
        for (int32_t a = 0; a < p.occurrence_count; ++a)
            for (int32_t b = a + 1; b < p.occurrence_count; ++b) {
                // Tested for every pair, since either occurrence may have been dropped by an
                // earlier comparison.
                if (p.scores[a] <= 0 || p.scores[b] <= 0) continue;
                // Duplicates are occurrences with exactly the same box; a difference in one
                // coordinate keeps both.
                if (std::memcmp(p.boxes[a], p.boxes[b], sizeof p.boxes[a]) != 0) continue;
                if (p.scores[a] != p.scores[b]) {
                    p.scores[p.scores[a] < p.scores[b] ? a : b] = 0;
                } else {
                    // The smaller sum loses. When the sums are equal too, the later occurrence is
                    // dropped, so the first one found remains.
                    p.scores[extra(a) < extra(b) ? a : b] = 0;
                }
            }
    }
    return 0;
}

// Looks at the space between successive matched characters and rejects an occurrence when too many
// others stand there. Missing pattern positions raise the limit, as unread characters of the word
// are expected in the gap.
int reject_intruded_vertical_matches(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                                     int32_t multi) {
    for (int32_t pi = 0; doc && patterns && pi < count; ++pi) {
        KeywordPattern& p = patterns[pi];
        for (int32_t o = 0; p.scores && o < p.occurrence_count; ++o) {
            if (p.scores[o] < 1) continue;
            auto matched_here = [&](const DocChar* c) {
                for (int32_t k = 0; k < p.char_count; ++k) {
                    const int32_t m = Matched(p, k, o);
                    if (Valid(doc, m) && doc->chars[m] == c) return true;
                }
                return false;
            };
            int32_t prev = -1, skipped = 0;
            for (int32_t c = 0; c < p.char_count && p.scores[o] >= 1; ++c) {
                const int32_t m = Matched(p, c, o);
                if (!Valid(doc, m)) {
                    if (prev >= 0) ++skipped;
                    continue;
                }
                if (prev >= 0) {
                    const OcrBox &A = BoxOf(doc, prev), &B = BoxOf(doc, m);
                    int32_t intruders = 0;
                    // A word over several lines may continue to the right. If the next character
                    // lies wholly right of the previous one, the space between them is searched
                    // sideways instead of downwards.
                    const bool side = multi && A.x2 < B.x1;
                    const int32_t top = std::min(A.y1, B.y1), bottom = std::max(A.y2, B.y2);
                    const int32_t left = std::min(A.x1, B.x1), right = std::max(A.x2, B.x2);
                    for (uint32_t i = 0; i < doc->char_count; ++i) {
                        const DocChar* x = doc->chars[i];
                        if (!x || matched_here(x)) continue;
                        if (side) {
                            if (!(x->box.x1 > A.x2 && x->box.x2 < B.x1)) continue;
                            const int32_t overlap = std::min<int32_t>(x->box.y2, bottom) - std::max<int32_t>(x->box.y1, top);
                            // A character 20 high must share at least 15 with the band spanned by
                            // the two matches to count; at 14 it is taken to belong to another
                            // line.
                            if (static_cast<float>(overlap) < kBandShare * static_cast<float>(x->box.y2 - x->box.y1)) continue;
                        } else {
                            // Strictly below the upper character and above the lower one, and
                            // overlapping the width the two span together. Characters that merely
                            // touch either row are not counted.
                            if (!(x->box.y1 > A.y2 && x->box.y2 < B.y1)) continue;
                            if (!(x->box.x1 <= right && left <= x->box.x2)) continue;
                        }
                        ++intruders;
                    }
                    // Directly successive positions allow no intruder. One missing position
                    // between them allows 4 and two allow 5.
                    if (intruders > (skipped == 0 ? 0 : 3 + skipped)) p.scores[o] = 0;
                }
                prev = m;
                skipped = 0;
            }
        }
    }
    return 0;
}

// Requires an even spacing down the column. The step between neighbouring matches may not differ
// from the step before by more than the given ratio in either direction.
int reject_irregular_vertical_pitch(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                                    float ratio) {
    for (int32_t pi = 0; doc && patterns && pi < count; ++pi) {
        KeywordPattern& p = patterns[pi];
        for (int32_t o = 0; p.scores && o < p.occurrence_count; ++o) {
            if (p.scores[o] <= 0) continue;
            int32_t prev = -1, prev_pos = 0;
            bool have = false, any = false;
            float kept = 0.0f;
            for (int32_t c = 0; c < p.char_count; ++c) {
                const int32_t m = Matched(p, c, o);
                if (!Valid(doc, m)) continue;
                any = true;
                if (prev >= 0) {
                    const OcrBox &A = BoxOf(doc, prev), &B = BoxOf(doc, m);
                    // Two successive matches without any common x range are not in one column,
                    // which rejects the occurrence whatever the spacing.
                    if (!(A.x1 <= B.x2 && B.x1 <= A.x2)) {
                        p.scores[o] = 0;
                        break;
                    }
                    // Divided by the number of pattern positions between the two, so that a
                    // missing character does not look like a wide gap. Centres at 100, 140 and 220
                    // for positions 0, 1 and 3 give steps of 40 and 40.
                    const float f = static_cast<float>(Cy(B) - Cy(A)) / static_cast<float>(c - prev_pos);
                    // With a ratio of 1.5 and a previous step of 40, a step of 60 passes and one
                    // of 70 is rejected. The first step has nothing to be compared with and is
                    // simply kept.
                    if (have && ((f < kept && ratio * f < kept) || (f > kept && ratio * kept < f))) {
                        p.scores[o] = 0;
                        break;
                    }
                    // The latest step replaces the earlier one, so each comparison covers
                    // neighbouring steps and not the whole word.
                    kept = f;
                    have = true;
                }
                prev = m;
                prev_pos = c;
            }
            // A score without a single usable match is cleared, because nothing supports the
            // occurrence.
            if (!any) p.scores[o] = 0;
        }
    }
    return 0;
}

// When the first or last pattern character was not matched, estimates where it should stand and
// takes in a character found there. Scores and matches stay unchanged; the second box alone grows.
int extend_horizontal_occurrence_ends(KeywordPattern* patterns, int32_t count, const DocumentStructure* doc,
                                      const int32_t* blocks) {
    for (int32_t pi = 0; doc && patterns && pi < count; ++pi) {
        KeywordPattern& p = patterns[pi];
        const int32_t len = p.char_count;
        if (len < 3 || !p.scores || !p.boxes || !p.boxes2) continue;
        for (int32_t o = 0; o < p.occurrence_count; ++o) {
            if (p.scores[o] < 1) continue;
            // Both ends are matched, so the word already reaches its full extent. Gaps in the
            // middle are of no interest here.
            if (Valid(doc, Matched(p, 0, o)) && Valid(doc, Matched(p, len - 1, o))) continue;
            int32_t f = -1, l = -1;
            for (int32_t c = 0; c < len; ++c)
                if (Valid(doc, Matched(p, c, o))) {
                    if (f < 0) f = c;
                    l = c;
                }
            if (f < 0 || l == f) continue;  // no pitch to go by
            const OcrBox &F = BoxOf(doc, Matched(p, f, o)), &L = BoxOf(doc, Matched(p, l, o));
            // Average centre distance per pattern position, rounded by adding half the divisor.
            // For matches at positions 1 and 3 with centres 100 and 205 it is (105 + 1) / 2 = 53.
            const int32_t pitch = (Cx(L) - Cx(F) + (l - f) / 2) / (l - f);
            const uint16_t* box = p.boxes[o];
            const int32_t cy = (box[1] + box[3]) / 2;
            // The block of the first matched character stands for the whole word; characters of
            // other blocks are not taken in.
            const int32_t block = blocks ? blocks[Matched(p, f, o)] : 0;
            auto grow = [&](const OcrBox& b) {
                uint16_t* g = p.boxes2[o];
                g[0] = std::min(g[0], b.x1);
                g[1] = std::min(g[1], b.y1);
                g[2] = std::max(g[2], b.x2);
                g[3] = std::max(g[3], b.y2);
            };
            auto nearest = [&](int32_t e, bool left_side, int32_t reach) {
                int32_t best = -1;
                int64_t best_d = INT64_MAX;
                for (uint32_t i = 0; i < doc->char_count; ++i) {
                    const DocChar* c = doc->chars[i];
                    if (!c || (blocks && blocks[i] != block)) continue;
                    // The character must share some height with the first box, which keeps the
                    // lines above and below out of the choice.
                    if (!(c->box.y1 <= box[3] && box[1] <= c->box.y2)) continue;
                    if (left_side ? !(c->box.x2 >= e && F.x2 - c->box.x1 <= reach)
                                  : !(c->box.x1 <= e && c->box.x2 - L.x1 >= reach))
                        continue;
                    // Distance is measured from centre to centre, against the expected x and the
                    // middle height of the box. The square avoids a root and is held in 64 bits.
                    const int64_t dx = Cx(c->box) - e, dy = Cy(c->box) - cy;
                    if (dx * dx + dy * dy < best_d) {
                        best_d = dx * dx + dy * dy;
                        best = static_cast<int32_t>(i);
                    }
                }
                return best;
            };
            if (!Valid(doc, Matched(p, 0, o)))
                for (int32_t s = 0; s < f; ++s) {
                    const int32_t k = nearest(Cx(F) - pitch * (f - s), true, pitch * (f - s));
                    if (k >= 0) {
                        grow(BoxOf(doc, k));
                        break;
                    }
                }
            if (!Valid(doc, Matched(p, len - 1, o)))
                for (int32_t t = len - 1; t > l; --t) {
                    const int32_t k = nearest(Cx(L) + pitch * (t - l), false, pitch * (t - l));
                    if (k >= 0) {
                        grow(BoxOf(doc, k));
                        break;
                    }
                }
        }
    }
    return 0;
}
