/*
 * Pairs the label occurrences of keywords with the data occurrences near them, and writes found
 * words into the document as result regions. The pairs point at the words of the definitions
 * instead of copying them, so the definitions must outlive the tuples. The functions that store
 * results share one path: the block and line lists grow, each new region gets a scaled box, and
 * character records are added to it. New regions stand at the end of the document's block list;
 * entering them under the root and dropping them both rely on that position, so nothing else may
 * be appended in between.
 */
#include "ocr/KeyWord/ResultRegions.h"

#include "ocr/KeyWord/ExtractWordFile.h"
#include "ocr/KeyWord/NumberSegment.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Boxes run x1, y1, x2, y2 and their borders count: rows 10 to 20 and 20 to 30 overlap.
bool OverlapY(const uint16_t a[4], const uint16_t b[4]) { return b[3] >= a[1] && a[3] >= b[1]; }
bool OverlapX(const uint16_t a[4], const uint16_t b[4]) { return b[2] >= a[0] && a[2] >= b[0]; }

// Works only while the box keeps its four coordinates side by side in the order x1, y1, x2, y2.
const uint16_t* BoxOf(const DocChar* c) { return &c->box.x1; }

// Both the code and the list's entries are brought to full width, so either form of a mark
// compares equal.
bool IsSeparator(uint16_t code) {
    const uint16_t w = to_fullwidth_char(code);
    static const uint16_t kSeparators[] = {0x8146, 0x3A, 0x8175, 0xA2, 0x8176, 0xA3};
    for (uint16_t s : kSeparators)
        if (w == to_fullwidth_char(s)) return true;
    return false;
}

// Strict overlap of a character box with a rectangle.
bool Strict(const uint16_t c[4], int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return c[0] < x2 && c[2] > x1 && c[1] < y2 && c[3] > y1;
}
// Unlike Strict, this counts shared borders. It exempts the characters of the two words themselves
// and those that adjoin them.
bool Touches(const uint16_t c[4], const uint16_t w[4]) {
    return c[0] <= w[2] && c[2] >= w[0] && c[1] <= w[3] && c[3] >= w[1];
}

// Looks at the rectangle around both boxes. With a label at x 10 to 50 and a value at 100 to 140
// on the same line, a letter at 60 to 70 blocks the pair, while a separator there does not.
bool Blocked(const DocumentStructure* doc, const uint16_t a[4], const uint16_t b[4]) {
    const int32_t x1 = a[0] < b[0] ? a[0] : b[0], y1 = a[1] < b[1] ? a[1] : b[1];
    const int32_t x2 = a[2] > b[2] ? a[2] : b[2], y2 = a[3] > b[3] ? a[3] : b[3];
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) {
        const DocChar* c = doc->chars[i];
        if (!c) continue;
        const uint16_t* cb = BoxOf(c);
        if (!Strict(cb, x1, y1, x2, y2) || Touches(cb, a) || Touches(cb, b)) continue;
        if (!IsSeparator(c->result[0])) return true;
    }
    return false;
}

// The memory is zeroed and no constructor runs. Counters that are only incremented and cleanup
// that tests for null both depend on it.
template <class T>
T* New(int32_t n = 1) {
    return static_cast<T*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(T)));
}

// Both halves are there or the pair is not made. A pair lacking a label or a value still has that
// half, zeroed, with a word_count of 0.
WordPair* MakePair() {
    auto* pair = New<WordPair>();
    if (!pair) return nullptr;
    pair->item = New<ItemExtractInfo>();
    pair->data = New<DataExtractInfo>();
    if (!pair->item || !pair->data) {
        OCR_FREE(pair->item);
        OCR_FREE(pair->data);
        OCR_FREE(pair);
        return nullptr;
    }
    return pair;
}

// An item word's occurrence found in part (a character of its item not
// matched) whose matched characters all belong to a larger occurrence of
// another item word: the page's characters of that other label ("TE" of
// "DATE", "T" and "L" of "TOTAL" for "TEL"), no label of its own. The
// characters are told by their box and first code.
bool SameChar(const DocChar* a, const DocChar* b) {
    return std::memcmp(&a->box, &b->box, sizeof(OcrBox)) == 0 &&
           to_fullwidth_char(a->result[0]) == to_fullwidth_char(b->result[0]);
}

int32_t MatchedChars(const ExtractedWord& w) {
    int32_t n = 0;
    for (int32_t c = 0; w.chars && c < w.char_count; ++c) n += w.chars[c] != nullptr;
    return n;
}

bool PartOfAnotherLabel(const ExtractedWord& x, const YOBLOCR_KEYWORD* definitions, int32_t count) {
    // An occurrence matched in full is kept even when its characters lie inside a longer label.
    if (x.match_ratio >= 1.0f || !x.chars) return false;
    const int32_t matched = MatchedChars(x);
    // With no matched character the containment loop below would find nothing missing and call the
    // word part of any other.
    if (matched == 0) return false;
    for (int32_t d = 0; d < count; ++d)
        for (int32_t i = 0; i < definitions[d].item_count; ++i) {
            const ItemExtractInfo& item = definitions[d].items[i];
            for (int32_t k = 0; k < item.word_count; ++k) {
                const ExtractedWord& y = item.words[k];
                // The other word needs strictly more matched characters, so two occurrences of the
                // same characters cannot remove each other. Words of the same definition are
                // compared too; only x itself is passed over.
                if (&y == &x || !y.chars || MatchedChars(y) <= matched) continue;
                bool inside = true;
                for (int32_t a = 0; inside && a < x.char_count; ++a) {
                    const auto* xc = static_cast<const DocChar*>(x.chars[a]);
                    if (!xc) continue;
                    bool found = false;
                    for (int32_t b = 0; !found && b < y.char_count; ++b) {
                        const auto* yc = static_cast<const DocChar*>(y.chars[b]);
                        found = yc && SameChar(xc, yc);
                    }
                    inside = found;
                }
                if (inside) return true;
            }
        }
    return false;
}

int TuplesOf(const DocumentStructure* doc, YOBLOCR_KEYWORD& def, WordTuple& tuple, const YOBLOCR_KEYWORD* all,
             int32_t all_count) {
    // An upper bound for the pairs: a label occurrence gives at most one, and without labels a
    // data word gives exactly one. pair_count tells how many slots are filled, also after a
    // failure midway.
    int64_t total = 0;
    for (int32_t i = 0; i < def.item_count; ++i) total += def.items[i].word_count;
    if (def.item_count == 0)
        for (int32_t i = 0; i < def.data_count; ++i) total += def.data[i].word_count;
    if (total == 0) return 0;
    tuple.pairs = New<WordPair*>(static_cast<int32_t>(total));
    if (!tuple.pairs) return 0x10001;
    auto add = [&](ItemExtractInfo* item, ExtractedWord* iw, DataExtractInfo* data, ExtractedWord* dw) {
        WordPair* pair = MakePair();
        if (!pair) return false;
        if (item) {
            pair->item->text = item->text;
            pair->item->words = iw;
            pair->item->word_count = 1;
        }
        if (data) {
            pair->data->alternatives = data->alternatives;
            pair->data->alternative_count = data->alternative_count;
            pair->data->words = dw;
            pair->data->word_count = 1;
        }
        tuple.pairs[tuple.pair_count++] = pair;
        return true;
    };
    if (def.item_count > 0) {
        for (int32_t i = 0; i < def.item_count; ++i) {
            ItemExtractInfo& item = def.items[i];
            for (int32_t w = 0; w < item.word_count; ++w) {
                ExtractedWord& iw = item.words[w];
                if (PartOfAnotherLabel(iw, all, all_count)) continue;
                // A definition without data reports its labels alone. One with data drops a label
                // that has no value in reach.
                if (def.data_count == 0) {
                    if (!add(&item, &iw, nullptr, nullptr)) return 0x10001;
                    continue;
                }
                // The smallest gap wins and the first found keeps a tie: 40 to the right loses to
                // 25 below. Nothing marks a value as used, so two labels may take the same one.
                int32_t best = -1;
                DataExtractInfo* best_data = nullptr;
                ExtractedWord* best_word = nullptr;
                for (int32_t d = 0; d < def.data_count; ++d) {
                    for (int32_t k = 0; k < def.data[d].word_count; ++k) {
                        ExtractedWord& dw = def.data[d].words[k];
                        // Entry 0 is the gap to the right, entry 1 the gap below, -1 where the
                        // word does not lie that way. A label on rows 100 to 119 is 20 high, so a
                        // word below it may start at row 159 (gap 40) but not at 160.
                        int32_t dist[2] = {-1, -1};
                        if (dw.box[0] >= iw.box[2] && OverlapY(iw.box, dw.box)) dist[0] = dw.box[0] - iw.box[2];
                        // A value below its label stands on the next line, within
                        // twice the label's height of it: a larger gap passes over
                        // lines of the form (the title's "ORDER" took the order
                        // number three lines below it).
                        if (dw.box[1] >= iw.box[3] && OverlapX(iw.box, dw.box) &&
                            dw.box[1] - iw.box[3] <= 2 * (iw.box[3] - iw.box[1] + 1))
                            dist[1] = dw.box[1] - iw.box[3];
                        for (int32_t g : dist) {
                            if (g < 0 || (best >= 0 && g >= best)) continue;
                            // Tested last because it scans the page's characters. A blocked value
                            // only drops out itself; farther ones can still be chosen.
                            if (Blocked(doc, iw.box, dw.box)) continue;
                            best = g;
                            best_data = &def.data[d];
                            best_word = &dw;
                        }
                    }
                }
                if (best_word && !add(&item, &iw, best_data, best_word)) return 0x10001;
            }
        }
    } else {
        for (int32_t d = 0; d < def.data_count; ++d)
            for (int32_t k = 0; k < def.data[d].word_count; ++k)
                if (!add(nullptr, nullptr, &def.data[d], &def.data[d].words[k])) return 0x10001;
    }
    return 0;
}

// Division rounds down: 301 at scale 2 gives 150. A scale of 1 or less leaves the value alone.
uint16_t Scaled(uint16_t v, int32_t scale) { return scale > 1 ? static_cast<uint16_t>(v / scale) : v; }

void SetBox(DocBlock* r, const uint16_t b[4], int32_t scale) {
    r->box.x1 = Scaled(b[0], scale);
    r->box.y1 = Scaled(b[1], scale);
    r->box.x2 = Scaled(b[2], scale);
    r->box.y2 = Scaled(b[3], scale);
}

}  // namespace

// Returns -1 for an unknown direction, a limit of 0, a box that does not lie that way, and a gap
// beyond the limit. A result of 0 means the boxes touch, so callers must test for a negative
// value, not for zero.
int32_t box_gap_in_direction(const uint16_t a[4], const uint16_t b[4], const KeywordSpec* limits, int32_t resolution,
                             int32_t direction) {
    static const int kLimitOf[4] = {kLeft, kRight, kUp, kDown};
    if (direction < 0 || direction > 3) return -1;
    const int32_t limit = limits->limits[kLimitOf[direction]];
    if (limit == 0) return -1;
    int32_t gap = -1;
    switch (direction) {
    case kGapLeft:
        if (b[2] <= a[0] && OverlapY(a, b)) gap = a[0] - b[2];
        break;
    case kGapRight:
        if (b[0] >= a[2] && OverlapY(a, b)) gap = b[0] - a[2];
        break;
    case kGapUp:
        if (b[3] <= a[1] && OverlapX(a, b)) gap = a[1] - b[3];
        break;
    default:
        if (b[1] >= a[3] && OverlapX(a, b)) gap = b[1] - a[3];
        break;
    }
    // Below, a box shorter than A is held to the limit from where its top
    // would stand at A's height, its bottom kept: a number in old-style
    // figures stands at the x-height (its 3, 4, 5, 7 and 9 descend), and the
    // line after a label in a book face at 12 pt lay past the quarter inch
    // by the figures' missing ascent ("949" under TOTAL, 78 pixels at
    // 300 dpi against the limit's 75). The gap returned stays the boxes'.
    int32_t held = gap;
    // With A on rows 100 to 140 and B on 218 to 246 the gap is 78, but B is 12 rows shorter, so
    // 246 - 40 - 140 = 66 is held to the limit. The inner minimum keeps a box taller than A at its
    // real gap.
    if (gap > 0 && direction == kGapDown) held = std::max<int32_t>(0, std::min<int32_t>(gap, b[3] - (a[3] - a[1]) - a[3]));
    // The limit counts eighths of an inch: 2 at 300 dpi gives 300 * 2 * 50 / 400 = 75 pixels. A
    // negative limit accepts a gap of any size. The product is formed in 64 bits so that it cannot
    // overflow.
    if (gap >= 0 && limit > 0 && held > static_cast<int64_t>(resolution) * limit * 50 / 400) return -1;
    return gap;
}

int get_tuples(const DocumentStructure* doc, YOBLOCR_KEYWORD* definitions, int32_t count, WordTuple* tuples) {
    if (!doc || (count > 0 && (!definitions || !tuples))) return 0x10000;
    for (int32_t k = 0; k < count; ++k) {
        tuples[k].pairs = nullptr;
        tuples[k].pair_count = 0;
        // The full list of definitions goes along because a partial label is judged against the
        // words of the others.
        const int status = TuplesOf(doc, definitions[k], tuples[k], definitions, count);
        if (status) return status;
        // The array may have been allocated and then stayed empty, when the labels were parts of
        // others or had no value in reach. After this, no pairs means a null pointer.
        if (tuples[k].pair_count == 0) {
            OCR_FREE(tuples[k].pairs);
            tuples[k].pairs = nullptr;
        }
    }
    return 0;
}

int grow_result_regions(DocumentStructure* doc, int32_t n, uint32_t kind, bool with_lines, DocBlock*** new_regions) {
    *new_regions = nullptr;
    if (n <= 0) return 0;
    const uint32_t old = doc->block_count;
    // The longer list is completed before the document is touched, so a failure up to the swap
    // frees only the new blocks and leaves the document as it was.
    auto** list = New<DocBlock*>(static_cast<int32_t>(old + n));
    if (!list) return 0x10001;
    if (old) std::memcpy(list, doc->blocks, old * sizeof(DocBlock*));
    for (int32_t i = 0; i < n; ++i) {
        DocBlock* r = New<DocBlock>();
        if (!r) {
            for (int32_t j = 0; j < i; ++j) OCR_FREE(list[old + j]);
            OCR_FREE(list);
            return 0x10001;
        }
        // The block names the root as its node, but the root does not list it until
        // set_result_root runs.
        r->node = doc->root;
        r->kind = kind;
        list[old + i] = r;
    }
    OCR_FREE(doc->blocks);
    // The caller gets a pointer into this array, not a copy, so it holds only until the next
    // growth frees the array.
    doc->blocks = list;
    doc->block_count = old + n;
    if (!with_lines) {
        *new_regions = doc->blocks + old;
        return 0;
    }
    const uint32_t old_lines = doc->line_count;
    auto** lines = New<DocLine*>(static_cast<int32_t>(old_lines + n));
    // From here on a failure leaves the new blocks in the document, some of them without a line.
    // drop_result_regions, given the block count from before the call, takes them out again.
    if (!lines) return 0x10001;
    if (old_lines) std::memcpy(lines, doc->lines, old_lines * sizeof(DocLine*));
    OCR_FREE(doc->lines);
    doc->lines = lines;
    for (int32_t i = 0; i < n; ++i) {
        DocBlock* r = doc->blocks[old + i];
        DocLine* line = New<DocLine>();
        r->lines = New<DocLine*>();
        if (!line || !r->lines) {
            OCR_FREE(line);
            OCR_FREE(r->lines);
            r->lines = nullptr;
            return 0x10001;
        }
        // The region and the document share this line record. line_count rises with each line
        // entered, so it never covers an unfilled slot.
        r->lines[0] = line;
        r->line_count = 1;
        doc->lines[doc->line_count++] = line;
    }
    *new_regions = doc->blocks + old;
    return 0;
}

// Removes the blocks from index first to the end. The root's own block list is not touched, so
// this is for regions not yet handed to set_result_root; otherwise the root would keep pointers to
// freed blocks.
void drop_result_regions(DocumentStructure* doc, uint32_t first) {
    for (uint32_t r = first; doc->blocks && r < doc->block_count; ++r) {
        DocBlock* region = doc->blocks[r];
        if (!region) continue;
        for (uint32_t i = 0; region->lines && i < region->line_count; ++i) {
            DocLine* line = region->lines[i];
            uint32_t kept = 0;
            // The line leaves the document's list before it is freed. The others close up and keep
            // their order.
            for (uint32_t k = 0; k < doc->line_count; ++k)
                if (doc->lines[k] != line) doc->lines[kept++] = doc->lines[k];
            doc->line_count = kept;
            if (line) OCR_FREE(line->chars);
            OCR_FREE(line);
        }
        OCR_FREE(region->lines);
        for (uint32_t i = 0; region->chars && i < region->char_count; ++i) {
            uint32_t kept = 0;
            // The copies made by fill_region_chars are not in the document's list, so for them
            // this pass removes nothing; it matters for a region that shares characters with the
            // page.
            for (uint32_t k = 0; k < doc->char_count; ++k)
                if (doc->chars[k] != region->chars[i]) doc->chars[kept++] = doc->chars[k];
            doc->char_count = kept;
            OCR_FREE(region->chars[i]);
        }
        OCR_FREE(region->chars);
        OCR_FREE(region);
        doc->blocks[r] = nullptr;
    }
    if (doc->block_count > first) doc->block_count = first;
}

// On false the region keeps the records made so far with a matching count, so it can still be
// dropped as usual.
bool fill_region_chars(DocBlock* region, DocChar* const* sources, int32_t n) {
    if (n <= 0) return true;
    region->chars = New<DocChar*>(n);
    if (!region->chars) return false;
    for (int32_t i = 0; i < n; ++i) {
        DocChar* c = New<DocChar>();
        if (!c) return false;
        // A null source leaves a zeroed record in its place, so position i of the region still
        // stands for position i of the word. TakeMatchedCandidates depends on this.
        if (sources && sources[i]) *c = *sources[i];
        region->chars[region->char_count++] = c;
    }
    return true;
}

namespace {

// A data word's character taken through a later candidate (a zero read
// first as the letter O, a one as l, taken as the digit by a definition of
// digits): the value region's copy reads the code the word was taken as,
// as the trees' hits do; the page's character stays as it was read. The
// word's score of a character is the rank of the candidate its pattern
// matched. A mark read as itself is never made a digit (a colon before the
// value taken as an 8 would give a wrong number that looks right): only a
// letter becomes a digit.
bool IsLetterCode(uint16_t code) {
    const uint16_t w = to_fullwidth_char(code);
    return (w >= 0x8260 && w <= 0x8279) || (w >= 0x8281 && w <= 0x829A);
}

void TakeMatchedCandidates(const ExtractedWord& word, int32_t first, DocBlock* region) {
    // first is the number of leading characters left out of the region, so word index i
    // corresponds to region index i - first.
    for (int32_t i = first; word.scores && i < word.char_count && static_cast<uint32_t>(i - first) < region->char_count;
         ++i) {
        const int32_t rank = word.scores[i];
        DocChar* c = region->chars[i - first];
        // Rank 0 is already the first reading, ten candidates are the limit, and a code of 0 is an
        // empty candidate.
        if (!c || !word.chars[i] || rank <= 0 || rank >= 10 || !c->result[2 * rank]) continue;
        if (is_digit_code(c->result[2 * rank]) && !IsLetterCode(c->result[0])) continue;
        // Each candidate takes two entries, so rank 2 sits at 4 and 5. A letter O with a zero at
        // rank 2 then reads as the zero, and the O moves to rank 2 instead of being lost.
        std::swap(c->result[0], c->result[2 * rank]);
        std::swap(c->result[1], c->result[2 * rank + 1]);
    }
}

bool IsColonMark(uint16_t code) {
    const uint16_t w = to_fullwidth_char(code);
    return w == 0x8146 || w == 0x8147;
}

// The colon between a label and its value (or a semicolon), joined to the
// value's front and taken by a definition of digits through a later
// candidate (its 8): read first as a colon, it is the label's mark, not
// the value's first figure. The count of such characters before the
// value's first figure; the value keeps at least one character.
int32_t LeadingColons(const ExtractedWord& word) {
    int32_t n = 0;
    // Stopping one short of the end keeps the last character in the value, and leaves
    // word.chars[n] valid below.
    while (word.scores && n + 1 < word.char_count) {
        const DocChar* c = static_cast<const DocChar*>(word.chars[n]);
        const int32_t rank = word.scores[n];
        if (!c || rank <= 0 || rank >= 10 || !IsColonMark(c->result[0]) || !is_digit_code(c->result[2 * rank]))
            break;
        ++n;
    }
    if (n == 0) return 0;
    const DocChar* next = static_cast<const DocChar*>(word.chars[n]);
    // The marks are dropped only if the next character was itself taken as a digit; otherwise the
    // count is 0 and the word stays whole. A colon taken as 8 before 4 and 9 gives 1, leaving 49.
    // The clamp keeps the index within the ten candidates.
    return next && is_digit_code(next->result[2 * std::clamp(word.scores[n], 0, 9)]) ? n : 0;
}

template <class Info>
int SetWordResult(const Info* infos, int32_t count, int32_t scale, DocumentStructure* doc, int32_t* added,
                  uint32_t kind) {
    // Raised only on success. After a failure it reads 0 even if regions were already added, so a
    // caller that wants to undo them needs the block count from before the call.
    if (added) *added = 0;
    if (!doc) return 0x10000;
    int32_t n = 0;
    for (int32_t i = 0; infos && i < count; ++i) n += infos[i].word_count;
    if (n == 0) return 0;
    DocBlock** made = nullptr;
    if (const int status = grow_result_regions(doc, n, kind, true, &made)) return status;
    // k runs on across the entries, so the regions follow the order of the words.
    int32_t k = 0;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t w = 0; w < infos[i].word_count; ++w, ++k) {
            const ExtractedWord& word = infos[i].words[w];
            const int32_t first = kind == kRegionKeywordValue ? LeadingColons(word) : 0;
            if (first == 0) {
                SetBox(made[k], word.box, scale);
            } else {
                // The region's box is the rest's characters, the colon left out.
                uint16_t box[4] = {0xFFFF, 0xFFFF, 0, 0};
                // The box starts inverted so that the first character sets all four sides.
                // LeadingColons has checked that the character at first exists, so it cannot stay
                // inverted.
                for (int32_t j = first; j < word.char_count; ++j) {
                    const DocChar* c = static_cast<const DocChar*>(word.chars[j]);
                    if (!c) continue;
                    box[0] = std::min(box[0], c->box.x1);
                    box[1] = std::min(box[1], c->box.y1);
                    box[2] = std::max(box[2], c->box.x2);
                    box[3] = std::max(box[3], c->box.y2);
                }
                SetBox(made[k], box, scale);
            }
            if (!fill_region_chars(made[k], reinterpret_cast<DocChar* const*>(word.chars) + first,
                                   word.char_count - first))
                return 0x10001;
            // Labels keep the codes as they were first read; only values take the matched
            // candidates.
            if (kind == kRegionKeywordValue) TakeMatchedCandidates(word, first, made[k]);
        }
    }
    if (added) *added = n;
    return 0;
}

}  // namespace

int ext_SetItemResult(const ItemExtractInfo* items, int32_t count, int32_t scale, DocumentStructure* doc,
                      int32_t* added) {
    return SetWordResult(items, count, scale, doc, added, kRegionKeywordLabel);
}

int ext_SetDataResult(const DataExtractInfo* data, int32_t count, int32_t scale, DocumentStructure* doc,
                      int32_t* added) {
    return SetWordResult(data, count, scale, doc, added, kRegionKeywordValue);
}

int ext_SetCharResult(int32_t scale, DocumentStructure* doc, int32_t* added) {
    if (added) *added = 0;
    if (!doc) return 0x10000;
    const int32_t n = static_cast<int32_t>(doc->char_count);
    if (n == 0) return 0;
    DocBlock** made = nullptr;
    if (const int status = grow_result_regions(doc, n, kRegionSingleChar, true, &made)) return status;
    for (int32_t i = 0; i < n; ++i) {
        if (doc->chars[i]) SetBox(made[i], BoxOf(doc->chars[i]), scale);
        // Each region gets one zeroed character record: the page character lends only its box, not
        // its reading.
        if (!fill_region_chars(made[i], nullptr, 1)) return 0x10001;
    }
    if (added) *added = n;
    return 0;
}

// Enters the last count blocks of the document under the root: with 12 blocks and a count of 3,
// those at 9 to 11. Call it right after the regions were added, once for each batch, since a
// second call would list them twice.
int set_result_root(int32_t count, DocumentStructure* doc) {
    if (!doc || !doc->root) return 0x10000;
    if (count <= 0) return 0;
    if (static_cast<uint32_t>(count) > doc->block_count) return 0x10000;
    DocNode* page = doc->root;
    auto** list = New<DocBlock*>(static_cast<int32_t>(page->block_count + count));
    if (!list) return 0x10001;
    if (page->block_count) std::memcpy(list, page->blocks, page->block_count * sizeof(DocBlock*));
    // Only pointers are copied. The blocks stay owned by the document's list, and the root owns
    // just its array.
    std::memcpy(list + page->block_count, doc->blocks + (doc->block_count - count), count * sizeof(DocBlock*));
    OCR_FREE(page->blocks);
    page->blocks = list;
    page->block_count += count;
    return 0;
}

int ext_FreeResult(DocumentStructure* doc) {
    if (!doc) return 0;
    for (uint32_t i = 0; doc->chars && i < doc->char_count; ++i) OCR_FREE(doc->chars[i]);
    OCR_FREE(doc->chars);
    for (uint32_t i = 0; doc->nodes && i < doc->node_count; ++i) {
        // A node gives up only its array here; the blocks themselves are freed once, through the
        // document's list below.
        if (doc->nodes[i]) OCR_FREE(doc->nodes[i]->blocks);
        OCR_FREE(doc->nodes[i]);
    }
    OCR_FREE(doc->nodes);
    doc->root = nullptr;
    for (uint32_t i = 0; doc->blocks && i < doc->block_count; ++i) {
        if (!doc->blocks[i]) continue;
        OCR_FREE(doc->blocks[i]->chars);
        // Only the region's array of lines goes here. The line records are shared with the
        // document's list and are freed from there.
        OCR_FREE(doc->blocks[i]->lines);
        OCR_FREE(doc->blocks[i]);
    }
    OCR_FREE(doc->blocks);
    if (doc->text_image) {
        // The casts drop the const through which the image exposes its pixels and exclusions; the
        // document owns both buffers.
        OCR_FREE(const_cast<uint8_t*>(doc->text_image->pixels));
        OCR_FREE(const_cast<OcrBox*>(doc->text_image->exclusions));
        OCR_FREE(doc->text_image);
    }
    OCR_FREE(doc->text_para);
    for (uint32_t i = 0; doc->lines && i < doc->line_count; ++i) {
        if (!doc->lines[i]) continue;
        OCR_FREE(doc->lines[i]->chars);
        OCR_FREE(doc->lines[i]);
    }
    OCR_FREE(doc->lines);
    // The document record itself goes last, so the caller's pointer is invalid after the call.
    OCR_FREE(doc);
    return 0;
}
