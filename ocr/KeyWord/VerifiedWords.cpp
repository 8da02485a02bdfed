// Data and item words found with verification: each word found is matched
// again around itself through the similarity chains and rewritten from the
// answer; the words go back in the extended form, with private copies of
// their characters.
#include "ocr/KeyWord/CorrespondTable.h"
#include "ocr/KeyWord/DataCategory.h"
#include "ocr/KeyWord/ExtractRecords.h"
#include "ocr/KeyWord/ReRecognition.h"
#include "ocr/KeyWord/SimilarityChain.h"
#include "ocr/KeyWord/VerifiedWords.h"
#include "ocr/KeyWord/WordExtract.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <clocale>
#include <cstring>
#include <vector>

namespace {

// Signed and unsigned on purpose: the internal functions return int, while extract_data_for_item
// and extract_items_all return uint32_t, so a code that crosses between the two groups is cast at
// the return.
constexpr int kNoMemory = 0x10001;
constexpr uint32_t kBadArgument = 0x10000;

// Corners are inclusive, so boxes that share one edge pixel overlap: x 0..10 meets 10..20, but not
// 11..20.
bool Overlap(const OcrBox& a, const OcrBox& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }
OcrBox BoxOf(const uint16_t* b) { return OcrBox{b[0], b[1], b[2], b[3]}; }
// Both halves are widened before the shift, because a 16-bit y of 0x8000 or more shifted as an int
// would run into the sign bit. x 3 and y 2 give 0x00020003.
uint32_t Packed(uint16_t x, uint16_t y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }

// Releases the arrays of count plain words; owned_chars also frees the
// character records (private copies).
void FreePlainWords(ExtractedWord* words, int32_t count, bool owned_chars) {
    // A null list is accepted. A list that mixes the document's characters with private copies is
    // passed with owned_chars false, after the caller has freed the private ones itself; otherwise
    // records the document still uses would be released.
    for (int32_t w = 0; words && w < count; ++w) {
        ExtractedWord& e = words[w];
        if (owned_chars)
            for (int32_t c = 0; e.chars && c < e.char_count; ++c) OCR_FREE(e.chars[c]);
        OCR_FREE(e.chars);
        OCR_FREE(e.scores);
        OCR_FREE(e.position_sources);
        OCR_FREE(e.char_sources);
    }
    OCR_FREE(words);
}

// The characters a word holds that are not the document's own: private
// copies of whole-area words and the records a verification rewrote.
struct DocCharSet {
    // Addresses in ascending order, for the binary search in Has. They are a snapshot taken at
    // construction: a character the document gains later counts as a private copy, so the set is
    // built after the document's list is complete.
    std::vector<const DocChar*> sorted;
    explicit DocCharSet(const DocumentStructure* doc) {
        if (doc && doc->chars) sorted.assign(doc->chars, doc->chars + doc->char_count);
        std::sort(sorted.begin(), sorted.end());
    }
    // Compares addresses, not contents: a copy with the same code and box as a document character
    // is still private. The list may contain null entries, so callers test for null before asking.
    bool Has(const void* c) const {
        return std::binary_search(sorted.begin(), sorted.end(), static_cast<const DocChar*>(c));
    }
};

// Converts word into out; the characters that are not the document's are
// freed after they were copied.
int ToEx(ExtractedWord* word, ExExtractedWord* out, const DocCharSet* doc_chars) {
    // Cleared before the first allocation, so a failure leaves out empty while word still owns its
    // arrays and characters.
    std::memset(out, 0, sizeof *out);
    const int32_t n = word->char_count > 0 ? word->char_count : 0;
    // An empty word still gets one slot, so that a null result can only mean lack of memory.
    auto* slots = static_cast<ExCharSlot*>(OCR_CALLOC(static_cast<size_t>(n ? n : 1), sizeof(ExCharSlot)));
    if (!slots) return kNoMemory;
    for (int32_t j = 0; j < n; ++j) {
        ExCharSlot& s = slots[j];
        // A missing character array or a null entry becomes an absent slot. Its index is kept, so
        // slot j still answers to character j of the word, and its score is copied as well.
        auto* c = word->chars ? static_cast<DocChar*>(word->chars[j]) : nullptr;
        if (!c) {
            s.absent = 1;
        } else {
            s.chr = *c;
            // Without a set the characters count as the document's own: sources are kept for those
            // that belong to a block, and the loop at the end frees none of them.
            const bool own = !doc_chars || doc_chars->Has(c);
            s.detached = c->block ? 0 : 1;
            // A private copy goes with the word: no source that outlives it.
            s.source = c->block && own ? c : nullptr;
        }
        s.score = word->scores ? word->scores[j] : 0;
    }
    std::memcpy(out->box, word->box, sizeof out->box);
    std::memcpy(out->box2, word->box2, sizeof out->box2);
    out->slots = slots;
    out->slot_count = n;
    out->chained_count = word->chained_count;
    // The two source arrays change owner here instead of being copied. The word's pointers to them
    // are cleared below, or both records would release the same memory.
    out->position_sources = word->position_sources;
    out->position_count = word->position_count;
    out->char_sources = word->char_sources;
    out->char_source_count = word->char_source_count;
    out->match_ratio = word->match_ratio;
    out->multi_value = word->multi_value;
    out->distinct = word->distinct;
    out->direction = word->direction;
    out->span_ratio = word->span_ratio;
    // A separate pass, because the slots must have been filled from the records first. Without a
    // set, ownership is unknown and the records stay the caller's business; just the array that
    // pointed to them goes.
    for (int32_t j = 0; doc_chars && word->chars && j < n; ++j)
        if (word->chars[j] && !doc_chars->Has(word->chars[j])) OCR_FREE(word->chars[j]);
    OCR_FREE(word->chars);
    OCR_FREE(word->scores);
    word->chars = nullptr;
    word->scores = nullptr;
    word->position_sources = word->char_sources = nullptr;
    word->char_count = word->position_count = word->char_source_count = 0;
    return 0;
}

// The sub-pixel scale of the document's text pattern: the first word of its
// text-image parameters.
int32_t SubPixelScale(const DocumentStructure* doc) {
    // At least 1 even without parameters or with a scale of 0 or less, so callers can multiply and
    // divide by it unchecked.
    return doc && doc->text_para && doc->text_para->scale > 0 ? doc->text_para->scale : 1;
}

// Gives the document its text pattern and parameters when it has none; they
// stay with the document. 0 or the pattern's code.
int EnsureTextPattern(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* doc) {
    // Image and parameters are used as a pair. When one is missing both are made anew, and the
    // leftover half is released only after the new pair exists, so a failure leaves the document
    // as it was.
    if (doc->text_image && doc->text_para) return 0;
    OcrBitImage* pattern = nullptr;
    TextImgPara* para = nullptr;
    const int rc = ext_MakeBinImage(page, options, &pattern, &para, nullptr);
    if (rc) return rc;
    if (doc->text_image) {
        OCR_FREE(const_cast<uint8_t*>(doc->text_image->pixels));
        OCR_FREE(const_cast<OcrBox*>(doc->text_image->exclusions));
        OCR_FREE(doc->text_image);
    }
    OCR_FREE(doc->text_para);
    doc->text_image = pattern;
    doc->text_para = para;
    return 0;
}

// Deep copies of the document's characters, index for index, in page pixels or enlarged to the
// pixels of the text pattern. The outputs are set to null and 0 first and receive the list only
// once it is complete. The caller releases it with vda_FreeChars.
int CopyChars(const DocumentStructure* doc, bool scaled, DocChar*** copies, int32_t* count) {
    *copies = nullptr;
    *count = 0;
    const uint32_t n = doc && doc->chars ? doc->char_count : 0;
    auto** out = static_cast<DocChar**>(OCR_CALLOC(n ? n : 1, sizeof(DocChar*)));
    if (!out) return kNoMemory;
    const int32_t s = SubPixelScale(doc);
    // 0xFFFF is the largest coordinate, so without a text image the limits change nothing.
    // region_end is packed like a corner, x in the low half and y in the high half.
    uint16_t right = 0xFFFF, bottom = 0xFFFF;
    if (scaled && doc->text_image) {
        right = static_cast<uint16_t>(doc->text_image->region_end);
        bottom = static_cast<uint16_t>(doc->text_image->region_end >> 16);
    }
    // A near edge maps to the first sub-pixel of its page pixel and a far edge to the last one, so
    // a box keeps its full width. With scale 3, 10..12 becomes 30..38. The 64-bit product is
    // capped at 0xFFFF before it is narrowed to 16 bits.
    const auto up = [s](uint16_t v) { return static_cast<uint16_t>(std::min<int64_t>(int64_t{v} * s, 0xFFFF)); };
    const auto up_end = [s](uint16_t v) {
        return static_cast<uint16_t>(std::min<int64_t>(int64_t{v} * s + s - 1, 0xFFFF));
    };
    for (uint32_t i = 0; i < n; ++i) {
        if (!doc->chars[i]) continue;  // kept as a null entry
        out[i] = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
        if (!out[i]) {
            // Entry i is null at this point, so just the i entries before it are handed over for
            // release.
            vda_FreeChars(out, static_cast<int32_t>(i));
            return kNoMemory;
        }
        *out[i] = *doc->chars[i];
        if (!scaled) continue;
        for (OcrBox* b : {&out[i]->box, &out[i]->extent_box}) {
            *b = OcrBox{up(b->x1), up(b->y1), up_end(b->x2), up_end(b->y2)};
            b->x2 = std::min(b->x2, right);
            b->y2 = std::min(b->y2, bottom);
        }
    }
    *copies = out;
    *count = static_cast<int32_t>(n);
    return 0;
}

// The working state of one word's verification, released with it.
struct WordMatch {
    // Filled by matching_area_regular_expression or matching_area_item. The first entry is read
    // for its rates and its character count, so entries must be above 0 before the table is used.
    CorrespondTable* table = nullptr;
    int32_t entries = 0;
    // sets, counts, tail and head are the pattern's side, with positions entries: sets[k] lists
    // the codes allowed at position k and counts[k] tells how many there are.
    uint16_t** sets = nullptr;
    int32_t* counts = nullptr;
    uint8_t* tail = nullptr;
    uint8_t* head = nullptr;
    int32_t positions = 0;
    // The characters the answers refer to, in text-pattern pixels. The words get copies of them,
    // because these are freed with this record.
    DocChar** chars = nullptr;
    int32_t char_count = 0;
    uint8_t* ans_tail = nullptr;
    uint8_t* ans_head = nullptr;
    // Rows of the three matrices below. It comes from the table and can differ from positions,
    // which comes from the pattern, so the two must not be exchanged when indexing or releasing.
    int32_t ans_positions = 0;
    // Indexed [position][answer]; a cell is an index into chars, or negative where the answer has
    // no character. answers, overlapping and left are successive stages of the filter, each made
    // from the one before.
    AnswerMatrix answers = nullptr;
    int32_t answer_count = 0;
    AnswerMatrix overlapping = nullptr;
    int32_t overlapping_count = 0;
    AnswerMatrix left = nullptr;
    int32_t left_count = 0;
    // Runs on every way out of a loop pass, errors included, which is why the verifiers have no
    // cleanup of their own for it. Pass the record by reference: a copy would release the same
    // arrays a second time.
    ~WordMatch() {
        vda_FreeCorrespondTable(table, entries);
        vda_FreeCategoryPart(sets, counts, tail, head, positions);
        if (chars)
            for (int32_t c = 0; c < char_count; ++c) OCR_FREE(chars[c]);
        OCR_FREE(chars);
        OCR_FREE(ans_tail);
        OCR_FREE(ans_head);
        free_answer_matrix(answers, ans_positions);
        free_answer_matrix(overlapping, ans_positions);
        free_answer_matrix(left, ans_positions);
    }
};

}  // namespace

// Copies in text-pattern pixels. The document needs its text pattern beforehand, since the scale
// and the region limits are taken from it; without one the scale is 1.
int ewe_SetCharsSubPixel(const DocumentStructure* document, DocChar*** copies, int32_t* count) {
    return CopyChars(document, true, copies, count);
}
// Copies with the boxes unchanged, in page pixels.
int ewe_SetChars(const DocumentStructure* document, DocChar*** copies, int32_t* count) {
    return CopyChars(document, false, copies, count);
}

namespace {

// The answers of the table that overlap the word's box, the leftmost of
// them trimmed at their ends; m.left holds what remains. min_permille
// (item words) drops every answer when the first entry's rates fall below
// it; -1 keeps them. The trim reads one count per answer position: a table
// whose positions are not the pattern's keeps its answers untrimmed, as the
// data-area verification does. 0 or 0x10001.
int FilterAnswers(WordMatch& m, const ExtractedWord& w, int32_t scale, int32_t min_permille) {
    // Turns the correspondence table into the answer matrix and its character list, which the
    // later stages index.
    int rc = vda_MakeAns(m.table, m.entries, &m.chars, &m.char_count, &m.ans_tail, &m.ans_head, &m.ans_positions,
                         &m.answers, &m.answer_count);
    if (rc) return rc;
    // Leaving here keeps left_count at 0, which the callers read as nothing to rewrite, not as an
    // error. Both rates must reach the limit: with 800, rates of 900 and 750 drop the answers. The
    // entry exists because the callers check entries first.
    if (min_permille >= 0 && (m.table[0].match_rate < min_permille || m.table[0].second_rate < min_permille))
        return 0;
    // The word's box is in page pixels and the characters are in scaled ones; that is why the
    // scale goes along to each stage.
    const OcrBox box = BoxOf(w.box);
    rc = vda_ans4_3_4(m.chars, m.ans_positions, m.answers, m.answer_count, scale, &box, &m.overlapping,
                      &m.overlapping_count);
    if (!rc)
        rc = vda_ans4_4(m.chars, m.ans_positions, m.overlapping, m.overlapping_count, scale, &m.left, &m.left_count);
    if (!rc && m.ans_positions == m.positions)
        rc = answer_trim(m.chars, m.positions, scale, &box, m.counts, m.left, m.left_count);
    return rc;
}

// Declared ahead because Rewrite calls it; the definition follows the public wrapper further down.
int SetExtractInfo(DocChar* const* answer_chars, uint16_t* const* sets, const int32_t* set_sizes, int32_t positions,
                   const AnswerMatrix answers, int32_t answer_count, int32_t scale, ExtractedWord* word,
                   bool* released);

// Rewrites w from the answers that remain; the characters it held that are
// not the document's (private copies) are freed once the rewrite has let
// go of them.
int Rewrite(WordMatch& m, int32_t scale, const DocCharSet& doc_chars, ExtractedWord& w) {
    if (m.left_count <= 0) return 0;
    // The pointers are saved first because SetExtractInfo frees the array that holds them but not
    // the characters themselves.
    std::vector<void*> old;
    if (w.chars) old.assign(w.chars, w.chars + (w.char_count > 0 ? w.char_count : 0));
    // Stays false when the answer has the word's own box. The word then still holds its
    // characters, and freeing them below would leave it with dead pointers.
    bool released = false;
    int rc = 0;
    if (m.ans_positions == m.positions) {
        rc = SetExtractInfo(m.chars, m.sets, m.counts, m.positions, m.left, m.left_count, scale, &w, &released);
    } else {
        // The answer's positions with the pattern's sets where it has them;
        // a position beyond them allows no code.
        std::vector<uint16_t*> sets(static_cast<size_t>(m.ans_positions > 0 ? m.ans_positions : 0), nullptr);
        // With 5 answer positions and a pattern of 3, positions 3 and 4 keep a null set and size
        // 0. SetExtractInfo then treats them as not fixed and gives their characters rank 0.
        std::vector<int32_t> counts(sets.size(), 0);
        for (int32_t k = 0; k < m.ans_positions && k < m.positions; ++k) {
            sets[static_cast<size_t>(k)] = m.sets ? m.sets[k] : nullptr;
            counts[static_cast<size_t>(k)] = m.counts ? m.counts[k] : 0;
        }
        rc = SetExtractInfo(m.chars, sets.data(), counts.data(), m.ans_positions, m.left, m.left_count, scale, &w,
                            &released);
    }
    // Tested even when rc reports lack of memory: once the word has let go of the old characters
    // nothing else refers to the private ones, however the rewrite ended.
    if (released)
        for (void* c : old)
            if (c && !doc_chars.Has(c)) OCR_FREE(c);
    return rc;
}

// Whether the answer the rewrite would take (the first that remains) cuts
// the word down to a piece of itself: the answer lies inside the word's box
// and leaves out a character of the word that the first reading took
// through its first candidate. The answers break at a character the second
// reading scores below the chain threshold, and the densest piece wins: a
// phone number whose 7 read "ﾜ" first on the page (the 7 second, which the
// word took) and "," first when read again gave its last two digits
// ("01-8815-3735" read "35"). The characters the piece leaves out were
// matched to the definition by the first reading as they were read, so the
// word stays as found. A departure from the verification, which rewrites
// the word from any answer that remains; a piece that leaves out only
// characters taken through later candidates (a letter read as a digit at
// the word's end) still replaces the word.
bool CutsWordDown(const WordMatch& m, const ExtractedWord& w, int32_t scale) {
    // Without scores there is no telling which characters came from a first candidate, so the
    // rewrite is allowed.
    if (m.left_count <= 0 || !m.left || !w.chars || !w.scores) return false;
    const int32_t s = scale > 0 ? scale : 1;
    OcrBox box{};
    answer_box(m.chars, m.ans_positions, m.left, 0, s, &box);
    const OcrBox word = BoxOf(w.box);
    // An answer reaching past the word on any side is no mere piece of it but adds or shifts
    // something, and may replace it.
    if (box.x1 < word.x1 || box.y1 < word.y1 || box.x2 > word.x2 || box.y2 > word.y2) return false;
    for (int32_t i = 0; i < w.char_count; ++i) {
        const auto* c = static_cast<const DocChar*>(w.chars[i]);
        // Score 0 is the rank of the first candidate. Characters taken through a later one do not
        // count here, so a piece may leave them out.
        if (!c || w.scores[i] != 0) continue;
        bool held = false;
        for (int32_t k = 0; k < m.ans_positions && !held; ++k) {
            const int32_t idx = m.left[k][0];
            if (idx < 0 || idx >= m.char_count || !m.chars[idx]) continue;
            const OcrBox& a = m.chars[idx]->box;
            // The answer's character is compared by its centre, brought back to page pixels. With
            // scale 3 a box of 30..38 has its centre at 34, which becomes 11 and lies in a word
            // character at 10..12. A small difference between the two readings' boxes thus does
            // not matter.
            const int32_t cx = (a.x1 + a.x2) / 2 / s, cy = (a.y1 + a.y2) / 2 / s;
            held = cx >= c->box.x1 && cx <= c->box.x2 && cy >= c->box.y1 && cy <= c->box.y2;
        }
        if (!held) return true;
    }
    return false;
}

// Whether some alternative has a character other than '*'. "**", an empty pattern and a null one
// constrain nothing; "*9" does. One such alternative is enough.
bool Constrains(const DataCharInfo* alternatives, int32_t count) {
    for (int32_t i = 0; alternatives && i < count; ++i)
        for (const char* t = alternatives[i].pattern; t && *t; ++t)
            if (*t != '*') return true;
    return false;
}

}  // namespace

int word_area_has_other_chars(const DocumentStructure* document, const ExtractedWord* word) {
    // A word's own characters are recognised by equal boxes, not by address, so private copies
    // match the document characters they were taken from. The first overlapping character without
    // a partner settles the result.
    if (!document || !word) return 0;
    const OcrBox box = BoxOf(word->box);
    for (uint32_t i = 0; document->chars && i < document->char_count; ++i) {
        const DocChar* c = document->chars[i];
        if (!c || !Overlap(c->box, box)) continue;
        bool partner = false;
        for (int32_t j = 0; word->chars && j < word->char_count && !partner; ++j) {
            const auto* own = static_cast<const DocChar*>(word->chars[j]);
            partner = own && std::memcmp(&own->box, &c->box, sizeof(OcrBox)) == 0;
        }
        if (!partner) return 1;
    }
    return 0;
}

int ewe_SetSearchArea(const uint16_t* word_box, int32_t char_count, const OcrBox* area, const OcrBox* exclusions,
                      int32_t exclusion_count, float factor, const DocumentStructure* document, OcrBox* out) {
    // The word's own box is the result from the start, so the early returns, lack of memory
    // included, still leave a usable area.
    OcrBox S = BoxOf(word_box);
    *out = S;
    if (!document || !document->chars || !area) return 0;
    // The band reaches one word height above and below, stopping at 0: rows 100..119 give a height
    // of 20 and a band of 80..139. It is fixed by the original box and does not widen as the area
    // grows.
    const int32_t h = S.y2 - S.y1 + 1;
    const int32_t top = h < S.y1 ? S.y1 - h : 0, bottom = S.y2 + h;
    const uint32_t n_chars = document->char_count;
    // The characters of the lines just above and below, and those within
    // the band (the only ones that can be taken), in one block.
    const size_t slots = n_chars ? n_chars : 1;
    // Both lists share one allocation and have room for the whole document, so the loop below
    // needs no bounds check and one release ends both.
    void* block = OCR_MALLOC(slots * (sizeof(OcrBox) + sizeof(uint32_t)));
    if (!block) return kNoMemory;
    auto* neighbours = static_cast<OcrBox*>(block);
    auto* band = reinterpret_cast<uint32_t*>(neighbours + slots);
    int32_t n_neighbours = 0;
    uint32_t n_band = 0;
    for (uint32_t i = 0; i < n_chars; ++i) {
        const DocChar* c = document->chars[i];
        if (!c) continue;
        const OcrBox& b = c->box;
        // A neighbour touches the band but shares no row with the word; growing into one would mix
        // lines. A character lying wholly in the band is also a candidate, so a small one above or
        // below can be in both lists.
        if (b.y1 <= bottom && b.y2 >= top && (b.y2 < S.y1 || b.y1 > S.y2)) neighbours[n_neighbours++] = b;
        if (b.y1 >= top && b.y2 <= bottom) band[n_band++] = i;
    }
    // The largest gap to bridge: factor times the mean character width, rounded. A width of 60
    // with 3 characters and factor 2 gives (120 + 1) / 3, so 40. Without a character count the
    // height stands in for the width.
    int32_t f;
    if (char_count > 0)
        f = static_cast<int32_t>((factor * static_cast<float>(S.x2 - S.x1 + 1) + static_cast<float>(char_count / 2)) /
                                 static_cast<float>(char_count));
    else
        f = static_cast<int32_t>(factor * static_cast<float>(h));
    const auto inside = [](const OcrBox& in, const OcrBox& of) {
        return in.x1 >= of.x1 && in.y1 >= of.y1 && in.x2 <= of.x2 && in.y2 <= of.y2;
    };
    const auto acceptable = [&](const OcrBox& U) {
        // Refusing an unchanged box is what ends the growing: a candidate that adds nothing would
        // otherwise be accepted again and again. Each accepted box is larger and still lies in the
        // area, so the number of steps is limited.
        if (std::memcmp(&U, &S, sizeof U) == 0 || !inside(U, *area)) return false;
        for (int32_t k = 0; exclusions && k < exclusion_count; ++k)
            if (Overlap(U, exclusions[k])) return false;
        for (int32_t k = 0; k < n_neighbours; ++k)
            if (Overlap(U, neighbours[k])) return false;
        for (uint32_t k = 0; document->blocks && k < document->block_count; ++k) {
            const DocBlock* r = document->blocks[k];
            if (!r) continue;
            const uint32_t kind = r->kind;
            // Blocks of these kinds may not be newly entered. One the word already touches does
            // not stop the growth, or a word inside such a block could not grow at all.
            if (kind != 1 && kind != 2 && kind != 4 && kind != 5 && kind != 8) continue;
            if (Overlap(U, r->box) && !Overlap(S, r->box)) return false;
        }
        return true;
    };
    // Starts over from the first candidate after each step, because the enlarged box can bring
    // characters within reach that were too far away before, whatever their place in the list.
    for (bool grew = true; grew;) {
        grew = false;
        for (uint32_t k = 0; k < n_band && !grew; ++k) {
            const DocChar* c = document->chars[band[k]];
            const OcrBox& b = c->box;
            if (b.y1 > S.y2 || b.y2 < S.y1) continue;
            // Measured from the current edge of the area. With the right edge at 100 and a reach
            // of 40, a character starting at 130 is taken and one starting at 141 is not. A
            // character straddling the edge qualifies on neither side.
            const bool right = S.x2 <= b.x1 && b.x1 <= S.x2 + f;
            const bool left = b.x2 <= S.x1 && S.x1 <= b.x2 + f;
            if (!right && !left) continue;
            // Sideways the character's box counts, vertically its outer box, so the rows of the
            // area cover the whole character even where its box is lower.
            const OcrBox U{std::min(b.x1, S.x1), std::min(c->extent_box.y1, S.y1), std::max(b.x2, S.x2),
                           std::max(c->extent_box.y2, S.y2)};
            if (acceptable(U)) {
                S = U;
                grew = true;
            }
        }
    }
    OCR_FREE(block);
    *out = S;
    return 0;
}

int ewe_SetExtractInfo(DocChar* const* answer_chars, uint16_t* const* sets, const int32_t* set_sizes,
                       int32_t positions, const AnswerMatrix answers, int32_t answer_count, int32_t scale,
                       ExtractedWord* word) {
    // The flag is dropped here. The word's former characters are not freed, so a caller whose word
    // held private copies has to keep their pointers before the call and compare the array
    // afterwards.
    bool released = false;
    return SetExtractInfo(answer_chars, sets, set_sizes, positions, answers, answer_count, scale, word, &released);
}

namespace {

// ewe_SetExtractInfo; *released tells whether the word let go of the
// characters it held (they are then the caller's to free when they were
// private copies).
int SetExtractInfo(DocChar* const* answer_chars, uint16_t* const* sets, const int32_t* set_sizes, int32_t positions,
                   const AnswerMatrix answers, int32_t answer_count, int32_t scale, ExtractedWord* word,
                   bool* released) {
    // The conversions below depend on no locale, so the process locale is
    // left as it is.
    if (answer_count <= 0 || !answers || !word) return 0;
    // The box of the first answer, in page pixels. Equal to the word's box, it means the second
    // reading confirms the extent, and the word keeps its characters, scores and ratios untouched.
    OcrBox box = BoxOf(word->box);
    answer_box(answer_chars, positions, answers, 0, scale, &box);
    if (std::memcmp(&box, word->box, sizeof box) == 0) return 0;
    *released = true;
    word->box[0] = word->box2[0] = box.x1;
    word->box[1] = word->box2[1] = box.y1;
    word->box[2] = word->box2[2] = box.x2;
    word->box[3] = word->box2[3] = box.y2;
    // Counts the positions the first answer fills. The main loop stores one character for each of
    // them, so arrays of this size cannot overflow.
    int32_t n = 0;
    for (int32_t k = 0; k < positions; ++k)
        if (answers[k][0] >= 0) ++n;
    OCR_FREE(word->chars);
    OCR_FREE(word->scores);
    OCR_FREE(word->char_sources);
    word->chars = nullptr;
    word->scores = word->char_sources = nullptr;
    word->char_count = word->char_source_count = word->chained_count = 0;
    // The word stays releasable after a failure: its arrays are either allocated or null, and
    // char_count covers just the characters stored so far.
    const auto fail = [word] {
        word->match_ratio = word->span_ratio = 1.0f;
        return kNoMemory;
    };
    const auto size = static_cast<size_t>(n ? n : 1);
    word->chars = static_cast<void**>(OCR_CALLOC(size, sizeof(void*)));
    word->scores = static_cast<int32_t*>(OCR_CALLOC(size, sizeof(int32_t)));
    word->char_sources = static_cast<int32_t*>(OCR_CALLOC(size, sizeof(int32_t)));
    if (!word->chars || !word->scores || !word->char_sources) return fail();
    const int32_t s = scale > 0 ? scale : 1;
    // The word's position marks are updated in place. l walks along them while k walks along the
    // pattern; the two drift apart because a run of positions that are not fixed shares one mark.
    int32_t* marks = word->position_sources;
    const int32_t mark_count = marks ? word->position_count : 0;
    int32_t l = 0, fixed = 0, found = 0, span = 0, span_end = 0;
    bool prev_fixed = false;
    for (int32_t k = 0; k < positions; ++k) {
        const bool is_fixed = set_sizes[k] == 1;
        const int32_t idx = answers[k][0];
        if (is_fixed) {
            if (k > 0 && mark_count > 0) {
                // Goes to the next mark of a fixed position, which holds 0 or 1, and stays on the
                // last mark when there is none. With marks 1, 2, 0 and the positions fixed, free,
                // free, fixed, l takes the values 0, 1, 1, 2.
                int32_t next = l + 1;
                while (next < mark_count && marks[next] != 0 && marks[next] != 1) ++next;
                l = next < mark_count ? next : mark_count - 1;
            }
            ++fixed;
            // span counts fixed positions from the first hit on, and span_end remembers its value
            // at the latest hit, so misses before the first and after the last hit stay out. For
            // hit, miss, hit, miss found is 2, fixed 4 and span_end 3: match_ratio 0.5, span_ratio
            // 2/3.
            if (idx >= 0) {
                ++found;
                span_end = ++span;
                if (l < mark_count) marks[l] = 1;
            } else {
                if (l < mark_count) marks[l] = 0;
                if (found > 0) ++span;
            }
        } else if (k > 0 && prev_fixed) {
            ++l;
        }
        prev_fixed = is_fixed;
        if (idx < 0) continue;
        // A copy of its own, since the answer's characters are released with the verification
        // while the word lives on.
        DocChar* copy = copy_answer_char(answer_chars[idx]);
        if (!copy) return fail();
        // Integer division undoes the enlargement made by CopyChars: with scale 3, 30..38 becomes
        // 10..12 again, because both ends of a page pixel's sub-pixels divide to that pixel.
        for (OcrBox* b : {&copy->box, &copy->extent_box})
            *b = OcrBox{static_cast<uint16_t>(b->x1 / s), static_cast<uint16_t>(b->y1 / s),
                        static_cast<uint16_t>(b->x2 / s), static_cast<uint16_t>(b->y2 / s)};
        // Counted as soon as the copy exists, so that a later failure leaves no stored character
        // outside char_count.
        const int32_t i = word->char_count++;
        word->chars[i] = copy;
        word->char_source_count = word->char_count;
        int32_t rank = 0;
        // Finds the best of ten candidates the position allows, in either width; the codes sit at
        // the even places of result. The rank becomes the score, and 0 stands both for the first
        // candidate and for no match.
        for (int32_t r = 0; r < 10; ++r) {
            const uint16_t code = copy->result[2 * r], other = vda_counterpart(code);
            bool allowed = false;
            for (int32_t a = 0; sets && sets[k] && a < set_sizes[k] && !allowed; ++a)
                allowed = sets[k][a] == code || sets[k][a] == other;
            if (allowed) {
                rank = r;
                break;
            }
        }
        word->scores[i] = rank;
        // 1 marks a character at a fixed position and 2 one at a position with another number of
        // codes; chained_count counts the second sort.
        word->char_sources[i] = is_fixed ? 1 : 2;
        if (!is_fixed) ++word->chained_count;
    }
    // A pattern without fixed positions has nothing to miss and gets 1, which also avoids a
    // division by zero.
    word->match_ratio = fixed > 0 ? static_cast<float>(found) / static_cast<float>(fixed) : 1.0f;
    word->span_ratio = span_end >= 1 ? static_cast<float>(found) / static_cast<float>(span_end) : 1.0f;
    return 0;
}

}  // namespace

int ewe_VerifyDataArea(const DocumentOptions* options, DocumentStructure* document, DocChar* const* copies,
                       int32_t copy_count, const OcrBox* area, const OcrBox* exclusions, int32_t exclusion_count,
                       DataExtractInfo* info) {
    if (!document || !info || !area) return static_cast<int>(kBadArgument);
    if (info->word_count <= 0 || !info->words) return 0;
    // The category is made here just for its size, and the set is released before the result is
    // looked at so that both outcomes free it. With an empty set and patterns of nothing but '*',
    // a second reading could decide nothing and the words stay as found.
    const bool constrains = Constrains(info->alternatives, info->alternative_count);
    uint16_t* set = nullptr;
    int32_t set_count = 0;
    int rc = vda_MakeCategory(info->alternatives, info->alternative_count, &set, &set_count);
    OCR_FREE(set);
    if (rc) return rc;
    if (set_count == 0 && !constrains) return 0;
    const int32_t scale = SubPixelScale(document);
    // One set serves the whole list, because the rewrites change the words and not the document's
    // character list.
    const DocCharSet doc_chars(document);
    for (int32_t i = 0; i < info->word_count; ++i) {
        ExtractedWord& w = info->words[i];
        // A word whose box also touches foreign characters is left as found, before any
        // recognition is spent on it.
        if (word_area_has_other_chars(document, &w)) continue;
        OcrBox grown{};
        rc = ewe_SetSearchArea(w.box, w.char_count, area, exclusions, exclusion_count, 2.0f, document, &grown);
        WordMatch m;
        // The second reading works on the text pattern, so the caller has to provide it first, as
        // extract_data_for_item does through EnsureTextPattern.
        if (!rc && !document->text_image) rc = static_cast<int>(kBadArgument);
        if (!rc)
            rc = matching_area_regular_expression(document->text_image, options, Packed(grown.x1, grown.y1),
                                                  Packed(grown.x2, grown.y2), copies, copy_count, info->alternatives,
                                                  info->alternative_count, scale, &m.table, &m.entries);
        if (!rc && m.entries > 0) {
            // The pattern is laid out for the character count of the first table entry, which is
            // why this waits for the matching and for entries above 0.
            rc = vda_MakeCategoryPart(info->alternatives, info->alternative_count, &m.sets, &m.counts, &m.tail,
                                      &m.head, &m.positions, m.table[0].char_count);
            if (!rc) rc = FilterAnswers(m, w, scale, -1);
            if (!rc && !CutsWordDown(m, w, scale)) rc = Rewrite(m, scale, doc_chars, w);
        }
        // An error stops the walk: a later word's success must not hide it.
        if (rc) return rc;
    }
    return 0;
}

// The slots hold their characters by value, so releasing the slot array releases them too. The
// source pointers in the slots are borrowed from the document and are not followed.
void ewe_FreeExWords(ExExtractedWord* words, int32_t count) {
    for (int32_t w = 0; words && w < count; ++w) {
        OCR_FREE(words[w].slots);
        OCR_FREE(words[w].position_sources);
        OCR_FREE(words[w].char_sources);
    }
    OCR_FREE(words);
}

// Passing no set means that no character record is freed, although the word's array of pointers to
// them is. A caller with private copies must keep those pointers beforehand.
int ewe_ExtractedWord_to_Ex(ExtractedWord* word, ExExtractedWord* out) { return ToEx(word, out, nullptr); }

// Works from the inside out, since each outer record holds the pointers to the inner ones. Texts,
// patterns, kinds and codes are released as well, so a definition handed over here must own them
// through the tracked allocator.
void ext_FreeKeyWordEx(YOBLOCR_KEYWORD_EX* definitions, int32_t count) {
    if (!definitions) return;
    for (int32_t k = 0; k < count; ++k) {
        YOBLOCR_KEYWORD_EX& d = definitions[k];
        for (int32_t i = 0; d.items && i < d.item_count; ++i) {
            OCR_FREE(d.items[i].text);
            ewe_FreeExWords(d.items[i].words, d.items[i].word_count);
        }
        OCR_FREE(d.items);
        for (int32_t i = 0; d.data && i < d.data_count; ++i) {
            ExDataExtractInfo& w = d.data[i];
            for (int32_t a = 0; w.alternatives && a < w.alternative_count; ++a) {
                OCR_FREE(w.alternatives[a].pattern);
                OCR_FREE(w.alternatives[a].kinds);
                OCR_FREE(w.alternatives[a].codes);
            }
            OCR_FREE(w.alternatives);
            ewe_FreeExWords(w.words, w.word_count);
        }
        OCR_FREE(d.data);
    }
    OCR_FREE(definitions);
}

int ewe_ExExtractInfo_to_ExtractInfo(ExExtractedWord** ex_words, int32_t* ex_count, ExtractedWord** out,
                                     int32_t* out_count) {
    *out = nullptr;
    *out_count = 0;
    // A null list and a count of 0 or less are both an empty input: the array itself is released
    // and the result is null with count 0, which is success.
    const int32_t n = *ex_words && *ex_count > 0 ? *ex_count : 0;
    if (n == 0) {
        ewe_FreeExWords(*ex_words, 0);
        *ex_words = nullptr;
        *ex_count = 0;
        return 0;
    }
    auto* words = static_cast<ExtractedWord*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(ExtractedWord)));
    // The extended words stay untouched and the caller's until the conversion is complete, so a
    // failure loses nothing.
    if (!words) return kNoMemory;
    bool ok = true;
    int32_t made = 0;
    for (; ok && made < n; ++made) {
        const ExExtractedWord& e = (*ex_words)[made];
        ExtractedWord& w = words[made];
        const int32_t m = e.slot_count > 0 ? e.slot_count : 0;
        const auto size = static_cast<size_t>(m ? m : 1);
        w.chars = static_cast<void**>(OCR_CALLOC(size, sizeof(void*)));
        w.scores = static_cast<int32_t*>(OCR_CALLOC(size, sizeof(int32_t)));
        // The copies are the word's own: marked so that its release frees them.
        w.char_sources = static_cast<int32_t*>(OCR_CALLOC(size, sizeof(int32_t)));
        const int32_t p = e.position_sources && e.position_count > 0 ? e.position_count : 0;
        if (p) w.position_sources = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(p) * sizeof(int32_t)));
        // Checked once for the whole group: position_sources may be null when there are no
        // positions, the other three arrays may not.
        ok = w.chars && w.scores && w.char_sources && (!p || w.position_sources);
        for (int32_t j = 0; ok && j < m; ++j) {
            w.scores[j] = e.slots[j].score;
            w.char_sources[j] = e.char_sources && j < e.char_source_count ? e.char_sources[j] : 0;
            // A slot whose first code is 0 holds no character. Its entry stays null, with its
            // score and source mark kept, so the indexes still agree with the slots.
            if (e.slots[j].chr.result[0] == 0) continue;
            auto* c = static_cast<DocChar*>(OCR_MALLOC(sizeof(DocChar)));
            if (!(ok = c != nullptr)) break;
            *c = e.slots[j].chr;
            w.chars[j] = c;
            w.char_sources[j] = kWordCharCopied;
        }
        if (!ok) break;
        if (p) std::memcpy(w.position_sources, e.position_sources, static_cast<size_t>(p) * sizeof(int32_t));
        std::memcpy(w.box, e.box, sizeof w.box);
        std::memcpy(w.box2, e.box2, sizeof w.box2);
        w.char_count = w.char_source_count = m;
        w.chained_count = e.chained_count;
        w.position_count = p;
        w.match_ratio = e.match_ratio;
        w.multi_value = e.multi_value;
        w.distinct = e.distinct;
        w.direction = e.direction;
        w.span_ratio = e.span_ratio;
    }
    if (!ok) {
        // On failure made is the index of the unfinished word, hence the <=. The character copies
        // are freed here by hand; the words after it are still zeroed, so FreePlainWords finds
        // nothing in them.
        for (int32_t i = 0; i <= made && i < n; ++i) {
            for (int32_t j = 0; words[i].chars && j < (*ex_words)[i].slot_count; ++j) OCR_FREE(words[i].chars[j]);
        }
        FreePlainWords(words, n, false);
        return kNoMemory;
    }
    ewe_FreeExWords(*ex_words, n);
    *ex_words = nullptr;
    *ex_count = 0;
    *out = words;
    *out_count = n;
    return 0;
}

uint32_t extract_data_for_item(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* document,
                               const void*, const void*, const OcrBox* areas, int32_t area_count,
                               const OcrBox* exclusions, int32_t exclusion_count, ExDataExtractInfo** infos,
                               int32_t info_count, int32_t plain_chars) {
    if (!page || !page->image || !document || (area_count > 0 && !areas) || (exclusion_count > 0 && !exclusions) ||
        (info_count > 0 && !infos))
        return kBadArgument;
    const int32_t n_areas = area_count > 0 ? area_count : 0, n_excl = exclusion_count > 0 ? exclusion_count : 0;
    // Scratch lists allocated once and reused for each info, with at least one element so that
    // null can only mean lack of memory. They start at zero, so an area not reached after an error
    // counts as having no words.
    auto* clipped = static_cast<OcrBox*>(OCR_CALLOC(static_cast<size_t>(n_excl ? n_excl : 1), sizeof(OcrBox)));
    auto** area_words =
        static_cast<ExtractedWord**>(OCR_CALLOC(static_cast<size_t>(n_areas ? n_areas : 1), sizeof(ExtractedWord*)));
    auto* area_counts = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(n_areas ? n_areas : 1), sizeof(int32_t)));
    DocChar** copies = nullptr;
    int32_t copy_count = 0;
    uint32_t rc = clipped && area_words && area_counts ? 0 : static_cast<uint32_t>(kNoMemory);
    bool verify = false;
    for (int32_t i = 0; i < info_count; ++i) verify = verify || (infos[i] && infos[i]->verify);
    // Has to come before the copies are made: the scale and the region limits they use are those
    // of the text pattern this may create. Without an info to verify, the pattern is not needed.
    if (!rc && verify) rc = static_cast<uint32_t>(EnsureTextPattern(page, options, document));
    if (!rc)
        rc = static_cast<uint32_t>(plain_chars ? ewe_SetChars(document, &copies, &copy_count)
                                               : ewe_SetCharsSubPixel(document, &copies, &copy_count));
    const DocCharSet doc_chars(document);
    int32_t made_infos = 0;  // infos up to here hold words of this call
    for (int32_t i = 0; !rc && i < info_count; ++i) {
        ExDataExtractInfo* info = infos[i];
        if (!info) continue;
        // The working record borrows the alternatives from info, which goes on owning them; the
        // words are the one thing made for it.
        DataExtractInfo work{};
        work.alternatives = info->alternatives;
        work.alternative_count = info->alternative_count;
        work.cell = info->cell;
        work.merge = info->merge;
        work.consistency_param = info->consistency_param;
        work.mode = info->mode;
        work.node_id = info->node_id;
        work.reserved[0] = info->reserved[0];
        work.reserved[1] = info->reserved[1];
        for (int32_t a = 0; !rc && a < n_areas; ++a) {
            const OcrBox& area = areas[a];
            int32_t n_clipped = 0;
            // Keeps the exclusions that touch the area, cut to it: x 5..50 against an area of
            // 20..40 becomes 20..40. Testing the overlap first guarantees that the cut box is not
            // inverted.
            for (int32_t e = 0; e < n_excl; ++e)
                if (Overlap(exclusions[e], area))
                    clipped[n_clipped++] =
                        OcrBox{std::max(exclusions[e].x1, area.x1), std::max(exclusions[e].y1, area.y1),
                               std::min(exclusions[e].x2, area.x2), std::min(exclusions[e].y2, area.y2)};
            rc = static_cast<uint32_t>(extract_data(page->image->resolution, Packed(area.x1, area.y1),
                                                    Packed(area.x2, area.y2), clipped, n_clipped, document, &work));
            if (!rc && info->verify)
                rc = static_cast<uint32_t>(
                    ewe_VerifyDataArea(options, document, copies, copy_count, &area, clipped, n_clipped, &work));
            // Taken over even when the extraction or the verification failed, so that the release
            // below reaches these words too. Clearing work lets the next area start empty.
            area_words[a] = work.words;
            area_counts[a] = work.word_count;
            work.words = nullptr;
            work.word_count = 0;
        }
        int32_t total = 0;
        for (int32_t a = 0; a < n_areas; ++a) total += area_counts[a];
        ExExtractedWord* words = nullptr;
        if (!rc) {
            words = static_cast<ExExtractedWord*>(
                OCR_CALLOC(static_cast<size_t>(total ? total : 1), sizeof(ExExtractedWord)));
            if (!words) rc = static_cast<uint32_t>(kNoMemory);
        }
        int32_t made = 0;
        for (int32_t a = 0; !rc && a < n_areas; ++a)
            for (int32_t w = 0; !rc && w < area_counts[a]; ++w) {
                // A converted word is left with null arrays and a count of 0, so the cleanup after
                // the loop acts on the unconverted ones alone.
                rc = static_cast<uint32_t>(ToEx(&area_words[a][w], &words[made], &doc_chars));
                if (!rc) ++made;
            }
        if (rc) {
            ewe_FreeExWords(words, made);
        } else {
            info->words = words;
            info->word_count = total;
            // Marks this info as holding words of the call; an error in a later info takes them
            // back, so the caller gets either the complete result or none of it.
            made_infos = i + 1;
        }
        // What was not converted is released with its private copies.
        for (int32_t a = 0; a < n_areas; ++a) {
            for (int32_t w = 0; w < area_counts[a]; ++w) {
                ExtractedWord& e = area_words[a][w];
                for (int32_t c = 0; e.chars && c < e.char_count; ++c)
                    if (e.chars[c] && !doc_chars.Has(e.chars[c])) OCR_FREE(e.chars[c]);
            }
            FreePlainWords(area_words[a], area_counts[a], false);
            area_words[a] = nullptr;
            area_counts[a] = 0;
        }
    }
    if (rc)
        for (int32_t i = 0; i < made_infos; ++i)
            if (infos[i]) {
                ewe_FreeExWords(infos[i]->words, infos[i]->word_count);
                infos[i]->words = nullptr;
                infos[i]->word_count = 0;
            }
    vda_FreeChars(copies, copy_count);
    OCR_FREE(clipped);
    OCR_FREE(area_words);
    OCR_FREE(area_counts);
    return rc;
}

// ---- Item words ----

int ewe_SetOutArea(const DocumentStructure* document, OcrBox** boxes, int32_t* count) {
    *boxes = nullptr;
    *count = 0;
    // Tells the places an item's search should keep out of: one box per cell for blocks of kind 1,
    // the block's own box for kinds 2 to 5. Other kinds add nothing. The caller frees the list,
    // which is null when it is empty.
    if (!document || !document->blocks) return 0;
    const auto contributes = [](const DocBlock* r) { return r && r->kind >= 2 && r->kind <= 5; };
    size_t n = 0;
    for (uint32_t i = 0; i < document->block_count; ++i) {
        const DocBlock* r = document->blocks[i];
        if (r && r->kind == 1) n += r->cells ? r->cell_count : 0;
        else if (contributes(r)) ++n;
    }
    if (n == 0) return 0;
    auto* out = static_cast<OcrBox*>(OCR_MALLOC(n * sizeof(OcrBox)));
    if (!out) return kNoMemory;
    int32_t k = 0;
    // Repeats the conditions of the counting pass exactly, as the array has room for that count
    // and no more. A null cell was counted there, so it takes an entry here with an empty box.
    for (uint32_t i = 0; i < document->block_count; ++i) {
        const DocBlock* r = document->blocks[i];
        if (r && r->kind == 1) {
            for (uint32_t c = 0; r->cells && c < r->cell_count; ++c)
                out[k++] = r->cells[c] ? r->cells[c]->box : OcrBox{};
        } else if (contributes(r)) {
            out[k++] = r->box;
        }
    }
    *boxes = out;
    *count = k;
    return 0;
}

namespace {

// Edges may coincide, so a box contains itself.
bool Contains(const OcrBox& outer, const OcrBox& inner) {
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// Depth first over the page records under page: the page, then the nested
// pages of its table regions that overlap b; visit(page) for each.
template <typename Visit>
void WalkPages(const DocNode* page, const OcrBox& b, int depth, Visit& visit) {
    // The limit ends a chain of pages that nests too deeply, or leads back to itself, before the
    // stack runs out. The starting page is visited whether or not it overlaps b; the pages below
    // it must overlap.
    if (!page || depth > 64) return;
    visit(page);
    for (uint32_t i = 0; page->blocks && i < page->block_count; ++i) {
        const DocBlock* r = page->blocks[i];
        if (!r || r->kind != 1) continue;
        for (uint32_t k = 0; r->sub_nodes && k < r->sub_node_count; ++k)
            if (r->sub_nodes[k] && Overlap(r->sub_nodes[k]->box, b)) WalkPages(r->sub_nodes[k], b, depth + 1, visit);
    }
}

}  // namespace

// Starts from the page the walk visits last among those overlapping the box and widens it until
// the box fits. Without a root the cover is the box itself.
int layout_cover_area(const DocNode* root, const OcrBox* box, OcrBox* cover) {
    *cover = *box;
    if (!root) return 0;
    const OcrBox B = *box;
    OcrBox C = root->box;
    auto last = [&C](const DocNode* p) { C = p->box; };
    WalkPages(root, B, 0, last);
    while (!Contains(C, B)) {
        // O is the last overlapping page not yet inside C, or the root when there is none. With a
        // box of x 10..50 over pages 0..30 and 31..60, C starts as 31..60, O becomes 0..30 and C
        // grows to 0..60.
        OcrBox O = root->box;
        auto outside = [&](const DocNode* p) {
            if (Overlap(p->box, B) && !Contains(C, p->box)) O = p->box;
        };
        WalkPages(root, B, 0, outside);
        const OcrBox grown{std::min(C.x1, O.x1), std::min(C.y1, O.y1), std::max(C.x2, O.x2), std::max(C.y2, O.y2)};
        // No gain means that no page can help any more. C only ever grows, so this test also ends
        // the loop when the box reaches beyond the root.
        if (std::memcmp(&grown, &C, sizeof C) == 0) break;
        C = grown;
    }
    *cover = C;
    return 0;
}

int ewe_DeleteItemExtractInfoFlag(ItemExtractInfo* item, const int32_t* flags) {
    // Drops the words whose flag is 1 or more and closes the gaps in their order. The characters
    // are not freed, just the arrays. flags is not compacted, so afterwards it no longer matches
    // the words by index.
    if (!item || !flags) return 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < item->word_count; ++i) {
        ExtractedWord& w = item->words[i];
        if (flags[i] < 1) {
            if (kept != i) item->words[kept] = w;
            ++kept;
            continue;
        }
        OCR_FREE(w.chars);
        OCR_FREE(w.scores);
        OCR_FREE(w.position_sources);
        OCR_FREE(w.char_sources);
        std::memset(&w, 0, sizeof w);
    }
    // A moved word was copied bit by bit, so its old place still points to the same arrays.
    // Clearing the tail leaves each array with one owner. Flags 0, 1, 0 move word 2 to place 1,
    // clear place 2 and leave a count of 2.
    for (int32_t i = kept; i < item->word_count; ++i) std::memset(&item->words[i], 0, sizeof(ExtractedWord));
    item->word_count = kept;
    return 0;
}

void complete_item_area(const DocumentStructure* document, const int32_t* block_numbers, ExtractedWord* word) {
    ExtractedWord& w = *word;
    // box2 starts as the matched box and may grow below; box itself is left alone. The early
    // returns after this line therefore still give a valid box2.
    std::memcpy(w.box2, w.box, sizeof w.box2);
    if (!document || !document->chars || !block_numbers || w.position_count <= 2 || !w.position_sources ||
        w.position_sources[0] != 0 || !w.chars)
        return;
    // j and k are the first and the last character present. Null entries before j or after k stand
    // for characters not matched; without any, the two searches below have nothing to do. With a
    // single character there is no pitch to measure.
    int32_t j = -1, k = -1;
    for (int32_t i = 0; i < w.char_count; ++i)
        if (w.chars[i]) {
            if (j < 0) j = i;
            k = i;
        }
    if (j < 0 || j >= k) return;
    const auto cx = [](const OcrBox& b) { return (int64_t{b.x1} + b.x2) / 2; };
    const auto cy = [](const OcrBox& b) { return (int64_t{b.y1} + b.y2) / 2; };
    const OcrBox& first = static_cast<const DocChar*>(w.chars[j])->box;
    const OcrBox& lastc = static_cast<const DocChar*>(w.chars[k])->box;
    const int64_t xs = cx(first), xe = cx(lastc);
    const OcrBox box = BoxOf(w.box);
    const int64_t yc = cy(box);
    // The mean distance between neighbouring characters, rounded: centres 100 and 162 with three
    // steps between them give (62 + 1) / 3, so 21.
    const int64_t v = (xe - xs + (k - j) / 2) / (k - j);
    const int32_t n = static_cast<int32_t>(document->char_count);
    // The qualifying document character whose centre is closest, by squared distance in 64 bits.
    // On a tie the lower index wins; -1 means that none qualified.
    const auto nearest = [&](int64_t x, int64_t y, auto&& qualifies) {
        int32_t best = -1;
        int64_t best_d = 0;
        for (int32_t i = 0; i < n; ++i) {
            const DocChar* c = document->chars[i];
            if (!c || !qualifies(*c, i)) continue;
            const int64_t dx = cx(c->box) - x, dy = cy(c->box) - y, d = dx * dx + dy * dy;
            if (best < 0 || d < best_d) {
                best = i;
                best_d = d;
            }
        }
        return best;
    };
    const auto any = [](const DocChar&, int32_t) { return true; };
    // The document characters standing for the word's two ends. Going by position makes this work
    // for words whose characters are private copies unknown to the document. The block of the
    // first one bounds both searches.
    const int32_t a = nearest(xs, yc, any), b = nearest(xe, yc, any);
    if (a < 0 || b < 0) return;
    const int32_t block = block_numbers[a];
    const OcrBox A = document->chars[a]->box, Bx = document->chars[b]->box;
    const auto vertical = [&box](const OcrBox& c) { return c.y1 <= box.y2 && box.y1 <= c.y2; };
    const auto extend = [&w](const OcrBox& c) {
        w.box2[0] = std::min(w.box2[0], c.x1);
        w.box2[1] = std::min(w.box2[1], c.y1);
        w.box2[2] = std::max(w.box2[2], c.x2);
        w.box2[3] = std::max(w.box2[3], c.y2);
    };
    // Begins with the outermost missing character, as a hit there makes the box cover the ones
    // between. With j 2, pitch 20 and the first centre at 100, a character is looked for at 60 and
    // then at 80.
    for (int32_t l = 0; l < j; ++l) {
        const int64_t d = (j - l) * v, expected = xs - d;
        const int32_t c = nearest(expected, yc, [&](const DocChar& ch, int32_t i) {
            // A match lies in the same block, shares a row with the word, and reaches the expected
            // centre while starting no further right than the end character would if moved there.
            return block_numbers[i] == block && ch.box.x1 + d <= A.x2 && ch.box.x2 >= expected && vertical(ch.box);
        });
        if (c >= 0) {
            extend(document->chars[c]->box);
            break;
        }
    }
    const int32_t last = w.char_count - 1;
    // The same towards the right, again from the outermost entry inwards, with the edges
    // exchanged.
    for (int32_t idx = last; idx > k; --idx) {
        const int64_t d = (idx - k) * v, expected = xe + d;
        const int32_t c = nearest(expected, yc, [&](const DocChar& ch, int32_t i) {
            return block_numbers[i] == block && ch.box.x2 >= Bx.x1 + d && ch.box.x1 <= expected && vertical(ch.box);
        });
        if (c >= 0) {
            extend(document->chars[c]->box);
            break;
        }
    }
}

int ewe_VerifyItemAreaFlag(const DocumentOptions* options, DocumentStructure* document, DocChar* const* copies,
                           int32_t copy_count, const OcrBox* page_exclusions, int32_t page_exclusion_count,
                           ItemExtractInfo* item, int32_t* flags, const int32_t* block_numbers) {
    if (!document || !item || !flags) return static_cast<int>(kBadArgument);
    // The regions and exclusions are prepared only if some flagged word has direction 0 and
    // multi_value 1, the same test the main loop applies.
    bool any = false;
    for (int32_t i = 0; i < item->word_count && !any; ++i)
        any = flags[i] >= 1 && item->words[i].direction == 0 && item->words[i].multi_value == 1;
    if (!any) return 0;
    OcrBox* regions = nullptr;
    int32_t region_count = 0;
    int rc = ewe_SetOutArea(document, &regions, &region_count);
    if (rc) return rc;
    const int32_t n_page = page_exclusions && page_exclusion_count > 0 ? page_exclusion_count : 0;
    auto* exclusions =
        static_cast<OcrBox*>(OCR_MALLOC(static_cast<size_t>(n_page + region_count ? n_page + region_count : 1) *
                                        sizeof(OcrBox)));
    if (!exclusions) {
        OCR_FREE(regions);
        return kNoMemory;
    }
    // The page's exclusions stay at the front for the whole call; the part behind them is refilled
    // for each word, starting again at n_page.
    if (n_page) std::memcpy(exclusions, page_exclusions, static_cast<size_t>(n_page) * sizeof(OcrBox));
    const int32_t scale = SubPixelScale(document);
    const DocCharSet doc_chars(document);
    for (int32_t i = 0; !rc && i < item->word_count; ++i) {
        ExtractedWord& w = item->words[i];
        if (flags[i] < 1 || w.direction != 0 || w.multi_value != 1) continue;
        const OcrBox box = BoxOf(w.box);
        OcrBox cover{};
        layout_cover_area(document->root, &box, &cover);
        int32_t n = n_page;
        // Regions the word already lies in or touches are not excluded, because the search area
        // must include the word's own box.
        for (int32_t r = 0; r < region_count; ++r)
            if (!Overlap(regions[r], box)) exclusions[n++] = regions[r];
        OcrBox grown{};
        rc = ewe_SetSearchArea(w.box, w.char_count, &cover, exclusions, n, 2.0f, document, &grown);
        if (!rc && !document->text_image) rc = static_cast<int>(kBadArgument);
        WordMatch m;
        if (!rc)
            rc = matching_area_item(document->text_image, options, Packed(grown.x1, grown.y1),
                                    Packed(grown.x2, grown.y2), copies, copy_count, item->text, scale, &m.table,
                                    &m.entries, 1);
        if (!rc && m.entries > 0) {
            rc = vda_MakeCategoryPartItem(item->text, &m.sets, &m.counts, &m.tail, &m.head, &m.positions);
            if (!rc) rc = FilterAnswers(m, w, scale, item->min_match_permille);
            if (!rc && m.left_count > 0) {
                // Unlike for data words, an answer that covers just part of the word is accepted
                // here.
                rc = Rewrite(m, scale, doc_chars, w);
                if (!rc) {
                    // Follows the rewrite because box2 has to start from the new box. A flag set
                    // to 0 reports the word as confirmed; one still at 1 or more is what
                    // ewe_DeleteItemExtractInfoFlag removes.
                    complete_item_area(document, block_numbers, &w);
                    flags[i] = 0;
                }
            }
        }
    }
    OCR_FREE(exclusions);
    OCR_FREE(regions);
    return rc;
}

namespace {

// The words of the working item into the caller's info in the extended
// form; the working list is freed.
int MoveWords(ItemExtractInfo& work, ExItemExtractInfo* info, const DocCharSet& doc_chars) {
    // info is changed only on success, whereas the working words are emptied either way, so the
    // caller has nothing left to release in work.
    const int32_t n = work.word_count > 0 ? work.word_count : 0;
    auto* words = static_cast<ExExtractedWord*>(OCR_CALLOC(static_cast<size_t>(n ? n : 1), sizeof(ExExtractedWord)));
    int rc = words ? 0 : kNoMemory;
    int32_t made = 0;
    // Leaving by break skips the increment, so made counts complete words and the release below
    // does not take in the failed one.
    for (; !rc && made < n; ++made)
        if ((rc = ToEx(&work.words[made], &words[made], &doc_chars))) break;
    if (rc) {
        ewe_FreeExWords(words, made);
    } else {
        info->words = words;
        info->word_count = n;
    }
    for (int32_t w = 0; w < n; ++w) {
        ExtractedWord& e = work.words[w];
        for (int32_t c = 0; e.chars && c < e.char_count; ++c)
            if (e.chars[c] && !doc_chars.Has(e.chars[c])) OCR_FREE(e.chars[c]);
    }
    FreePlainWords(work.words, n, false);
    work.words = nullptr;
    work.word_count = 0;
    return rc;
}

int ExtractItems(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* document,
                 DocChar* const* copies, int32_t copy_count, DocChar** area_chars, int32_t area_count,
                 ExItemExtractInfo** infos, int32_t info_count, int32_t flow_type, bool verifying) {
    const DocumentImage* image = page->image;
    const int32_t n_excl = image->exclusions && image->exclusion_count > 0 ? image->exclusion_count : 0;
    // The words' characters are compared with the document's whole list.
    const DocCharSet doc_chars(document);
    int rc = 0;
    int32_t made = 0;
    for (int32_t i = 0; !rc && i < info_count; ++i) {
        ExItemExtractInfo* info = infos[i];
        if (!info) continue;
        // The text is borrowed from info for the time of the search; info stays its owner.
        ItemExtractInfo work{};
        work.text = info->text;
        work.vertical = info->vertical;
        work.multi = info->multi;
        work.consistency_param = info->consistency_param;
        work.min_match_permille = info->min_match_permille;
        work.node_id = info->node_id;
        work.reserved[0] = info->reserved[0];
        work.reserved[1] = info->reserved[1];
        // Verification needs both the caller's mode and the info's own wish; without either, the
        // plain search runs and takes neither the options nor the copies.
        if (verifying && info->verify)
            rc = sub_extract_verify_item(image->resolution, area_chars, area_count, document, options,
                                         image->exclusions, n_excl, copies, copy_count, &work, flow_type);
        else
            rc = sub_extract_item(image->resolution, area_chars, area_count, document, &work, flow_type);
        // Called even after a failed search, because work may already hold words that have to be
        // released. The search's error is kept over the one from the move, and the block below
        // then takes back the words given to the infos so far.
        const int mv = MoveWords(work, info, doc_chars);
        if (!mv) made = i + 1;  // this info holds words of the call
        if (!rc) rc = mv;
    }
    if (rc)
        for (int32_t i = 0; i < made; ++i)
            if (infos[i]) {
                ewe_FreeExWords(infos[i]->words, infos[i]->word_count);
                infos[i]->words = nullptr;
                infos[i]->word_count = 0;
            }
    return rc;
}

}  // namespace

int sub_extract_items_verify(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* document,
                             DocChar* const* copies, int32_t copy_count, DocChar** area_chars, int32_t area_count,
                             ExItemExtractInfo** infos, int32_t info_count, int32_t flow_type) {
    if (!page || !page->image || !document || (info_count > 0 && !infos)) return static_cast<int>(kBadArgument);
    return ExtractItems(page, options, document, copies, copy_count, area_chars, area_count, infos, info_count,
                        flow_type, true);
}

int sub_extract_items(const DocumentInput* page, DocumentStructure* document, DocChar** area_chars,
                      int32_t area_count, ExItemExtractInfo** infos, int32_t info_count, int32_t flow_type) {
    if (!page || !page->image || !document || (info_count > 0 && !infos)) return static_cast<int>(kBadArgument);
    // Options and copies can be null here, since verifying is false and the branch that would use
    // them is not entered.
    return ExtractItems(page, nullptr, document, nullptr, 0, area_chars, area_count, infos, info_count, flow_type,
                        false);
}

uint32_t extract_items_all(const DocumentInput* page, const DocumentOptions* options, DocumentStructure* document,
                           const void*, ExItemExtractInfo** infos, int32_t info_count, int32_t flow_type) {
    if (!page || !page->image || !document || (info_count > 0 && !infos)) return kBadArgument;
    const DocumentImage* image = page->image;
    // The document's own list is set aside, because for flow type 0 the recognition below may add
    // characters. It works on a copy of the pointer array, so the original array stays as it was
    // and can be put back.
    DocChar** saved = document->chars;
    const uint32_t saved_count = document->char_count;
    int rc = 0;
    if (flow_type == 0) {
        // A document without characters gets no list: the recognition then
        // gives it a list of its own, which goes with the rest below.
        DocChar** copy = nullptr;
        if (saved_count) {
            copy = static_cast<DocChar**>(OCR_MALLOC(saved_count * sizeof(DocChar*)));
            // Returning directly is fine here: the document has not been changed yet and nothing
            // else is held.
            if (!copy) return static_cast<uint32_t>(kNoMemory);
            std::memcpy(copy, saved, saved_count * sizeof(DocChar*));
        }
        document->chars = copy;
        // The recognition gets the address of a local pointer, so document itself keeps naming the
        // record whose list is restored at the end.
        DocumentStructure* doc = document;
        rc = ext_make_result(page, options, &doc, 1);
    }
    DocChar** area_chars = nullptr;
    int32_t area_count = 0;
    DocChar** copies = nullptr;
    int32_t copy_count = 0;
    if (!rc)
        rc = ext_ExtractAreaCharacter(image->region, image->exclusions,
                                      image->exclusions && image->exclusion_count > 0 ? image->exclusion_count : 0,
                                      document, &area_chars, &area_count);
    bool verify = false;
    for (int32_t i = 0; flow_type == 0 && i < info_count; ++i) verify = verify || (infos[i] && infos[i]->verify);
    // Comes before the copies, whose scale and limits depend on the pattern. verify can be true
    // only for flow type 0, so other flows use neither the pattern nor enlarged copies.
    if (!rc && verify) rc = EnsureTextPattern(page, options, document);
    if (!rc)
        rc = flow_type == 0 ? ewe_SetCharsSubPixel(document, &copies, &copy_count)
                            : ewe_SetChars(document, &copies, &copy_count);
    if (!rc)
        rc = flow_type == 0 ? sub_extract_items_verify(page, options, document, copies, copy_count, area_chars,
                                                       area_count, infos, info_count, flow_type)
                            : sub_extract_items(page, document, area_chars, area_count, infos, info_count, flow_type);
    // Done after errors too, and only after the search: its words hold their characters by value
    // by now, and those without a block kept no source pointer, so freeing the added records
    // leaves nothing dangling.
    if (flow_type == 0) {
        // The characters the word-area recognition added; one that went into
        // a region of a document that had none belongs to that region.
        for (uint32_t i = saved_count; document->chars && i < document->char_count; ++i)
            if (document->chars[i] && !document->chars[i]->block) OCR_FREE(document->chars[i]);
        // Releases the array of pointers alone. The first saved_count records belong to the
        // document's own list, which returns with its old count.
        OCR_FREE(document->chars);
        document->chars = saved;
        document->char_count = saved_count;
    }
    vda_FreeChars(copies, copy_count);
    OCR_FREE(area_chars);
    return static_cast<uint32_t>(rc);
}
