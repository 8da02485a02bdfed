/*
 * Settles the code of a recognised character: a decision step picks one code, that code moves to
 * the front of the candidate list, and the list is then filtered, with a reject code if nothing
 * usable remains. The Shift_JIS and GBK forms share Finish, while the EUC-KR form applies its own
 * height and position rules and its own context update before the same filter. RecognitionWork
 * carries the previous character's code between calls, so characters have to be handled in reading
 * order and the word-gap step has to follow the character it concerns.
 */
#include "ocr/Lineexe/CandidatePostCheck.h"

#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/Checkchar2.h"
#include "ocr/Lineexe/CheckcharGbk.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Counts as unusable, like code 0, when the filter looks for a remaining candidate.
constexpr uint16_t kDropSlot = 0xFFFE;
constexpr uint16_t kSpace = 0x0020;

bool In(uint16_t c, uint16_t lo, uint16_t hi) { return c >= lo && c <= hi; }
bool OneOf(uint16_t c, std::initializer_list<uint16_t> set) { return std::find(set.begin(), set.end(), c) != set.end(); }
// Without a work record or global data the mask is 0, so each category test fails and the rules
// keep the code they were given.
uint32_t Mask(const RecognitionWork* w) { return w && w->global ? w->global->category_word : 0; }

// Removes entry i: the later entries move up, the last becomes empty.
void RemoveAt(CandidatePair* list, int n, int i) {
    for (int j = i; j + 1 < n; ++j) list[j] = list[j + 1];
    list[n - 1] = CandidatePair{0, 0xFFFF};
}

void SetContext(RecognitionWork* work, uint16_t code, int16_t dist) {
    work->prev_code = code;
    work->prev_code_saved = code;
    work->prev_dist = dist;
}

// The counterpart filter and the reject code of an empty list (n entries).
// Under GBK the half widths are ASCII and the full widths rows 0xA1-0xA3.
void FilterAndReject(CandidatePair* list, int n, int kind, RecognitionWork* work, bool gbk = false) {
    GlobalData* g = work->global;
    if (g && g->twin_categories != 0) {
        // This changes the shared word, so category tests made for later characters see the
        // narrowed set as well.
        g->category_word &= ~g->twin_categories;
        int i = 0, removals = 0;
        while (i < n) {
            uint16_t c = list[i].code;
            if (gbk) {
                if (c < 0x100) {
                    // A result of 0 means no replacement, and the code stays as it is.
                    if (const uint16_t r = checkchar_widen_code_gbk(c, work)) c = r;
                } else if (kind == 1 && In(c, 0xA1A1, 0xA3FE)) {
                    if (const uint16_t r = checkchar_filter_code_gbk(c, work)) c = r;
                }
            } else if (c < 0x1000 || (c > 0xB000 && c < 0xD000)) {
                if (const uint16_t r = checkchar_widen_code(c, work)) c = r;
            } else if (kind == 1 && In(c, 0x8141, 0x879B)) {
                if (const uint16_t r = checkchar_filter_code(c, work)) c = r;
            }
            // Slot i is looked at again because the next entry has moved into it. The removal
            // count bounds the loop even if the refilled tail slots also came out as CODE_NONE.
            if (c == CODE_NONE && removals < n) {
                RemoveAt(list, n, i);
                ++removals;
                continue;  // the same slot again
            }
            list[i].code = c;
            ++i;
        }
    }
    for (int i = 0; i < n; ++i)
        if (list[i].code != 0 && list[i].code != kDropSlot) return;
    // Only the code of the first entry is replaced; its distance stays.
    const bool none = g && (static_cast<uint16_t>(g->dictionary_flags) & kOptRejectAsNone);
    list[0].code = none ? CODE_NONE : CODE_REJECT;
}

// Steps after the decision, common to the ink-box and the path forms and to
// their GBK forms.
void Finish(uint16_t e, CandidatePair* list, int n, int fixed, int kind, RecognitionWork* work, bool gbk = false) {
    // Read before the reordering, which gives the first entry a derived distance. The context is
    // also set before the filter, so the next character is judged against the decided code, not
    // its narrowed form. A reject leaves the old context standing.
    const int16_t first_dist = static_cast<int16_t>(list[0].dist);
    if (!(e == CODE_REJECT || (e == CODE_NONE && work->prev_code == CODE_NONE))) SetContext(work, e, first_dist);
    checkchar2_put_code_in_front(list, n, e);
    // The marker was put in front only to be dropped here, which brings the former first candidate
    // back to the front. Here n is the number of candidates and fixed the number of slots to tidy.
    if (e == CODE_NONE) RemoveAt(list, fixed, 0);
    FilterAndReject(list, fixed, kind, work, gbk);
}

}  // namespace

// Shifts the used entries down by one and writes the code first. A list whose codes are all 0 is
// left alone, a full list loses its last entry, and a copy of the code further back is not
// removed.
void checkchar2_put_code_in_front(CandidatePair* list, int n, uint16_t code) {
    if (n <= 0 || list[0].code == code) return;
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (list[i].code != 0) k = i + 1;
    if (k == 0) return;
    // With four slots and two used, k is 2: entries 0 and 1 move to 1 and 2, and slot 3 is
    // untouched.
    for (int i = std::min(k, n - 1); i >= 1; --i) list[i] = list[i - 1];
    list[0].code = code;
    const int m = std::min(k + 1, n);
    float d = 0.0f;
    // The new first distance is extrapolated from the old ones: a single 1000 gives 753, while 600
    // followed by 800 gives 600 * 600 / 800 = 450. A one-slot list gets 0.
    if (m == 2) {
        d = static_cast<float>(list[1].dist) * 0.753f;
    } else if (m > 2) {
        const float d1 = list[1].dist, d2 = list[2].dist;
        d = d2 > 0.0f ? d1 * (d1 / d2) : 0.0f;
    }
    // Limited before the cast because the quotient can exceed 16 bits when the old first distance
    // is much larger than the second.
    list[0].dist = static_cast<uint16_t>(std::min(d, 65535.0f));
}

void checkchar2_fix_candidates(const int16_t* ink_box, const int16_t* frame_box, CandidatePair* list, int kind, int n,
                               int size, const uint8_t* image, int image_width, RecognitionWork* work) {
    if (code_page_bits & kCodePageGbk)
        return checkchar2_fix_candidates_gbk(ink_box, frame_box, list, kind, n, size, image, image_width, work);
    if (n <= 0 || !work) return;
    const uint16_t e = checkchar2_decide_code(ink_box, frame_box, list, kind, n, size, image, image_width, work);
    Finish(e, list, n, n, kind, work);
}

void checkchar2_fix_path_candidates(const CharBoxNode& node, CandidatePair* list, int kind, int n, int size,
                                    const uint8_t* image, int image_width, RecognitionWork* work) {
    if (code_page_bits & kCodePageGbk)
        return checkchar2_fix_path_candidates_gbk(node, list, kind, n, size, image, image_width, work);
    if (!work) return;
    // At least one entry is read, while the filter later runs over kLineCandidates slots, so the
    // list must have that many whatever n says.
    n = std::clamp(n, 1, kLineCandidates);
    const uint16_t e = checkchar2_decide_path_code(node, list, kind, n, size, image, image_width, work);
    Finish(e, list, n, kLineCandidates, kind, work);
}

void checkchar2_fix_candidates_gbk(const int16_t* ink_box, const int16_t* frame_box, CandidatePair* list, int kind,
                                   int n, int size, const uint8_t* image, int image_width, RecognitionWork* work) {
    if (n <= 0 || !work) return;
    const uint16_t e = checkchar2_decide_code_gbk(ink_box, frame_box, list, kind, n, size, image, image_width, work);
    Finish(e, list, n, n, kind, work, true);
}

void checkchar2_fix_path_candidates_gbk(const CharBoxNode& node, CandidatePair* list, int kind, int n, int size,
                                        const uint8_t* image, int image_width, RecognitionWork* work) {
    if (!work) return;
    n = std::clamp(n, 1, kLineCandidates);
    const uint16_t e = checkchar2_decide_path_code_gbk(node, list, kind, n, size, image, image_width, work);
    Finish(e, list, n, kLineCandidates, kind, work, true);
}

void checkchar2_context_after_word_gap(const CharBoxNode& node, int gap_threshold, RecognitionWork* work) {
    if (!work) return;
    // Japanese text runs on from one line to the next; a Latin line's end
    // ends its last word.
    constexpr uint32_t kPostCheckJapaneseScripts = 0x1 | 0x10 | 0x20 | 0x400 | 0x800 | 0x80000;
    const bool japanese = work->global && (work->global->category_word & kPostCheckJapaneseScripts);
    // The gap runs from this box's right edge to the next box: x 100, width 20 and a next x of 135
    // give 15, which counts as a word gap only for a threshold below 15. With no next box the
    // script decides.
    if (node.next ? node.next->x - node.width - node.x <= gap_threshold : japanese) return;
    // Only Latin text has word gaps: in Japanese a wide gap (the side
    // bearings of ー or of a full-width digit) runs on, and the character
    // before it stays the context of what follows. Latin: a half-width code,
    // a letter, or a digit the width step made full-width where the
    // categories ask for half-width digits only (the category filter
    // narrows it again).
    const uint16_t c = work->prev_code;
    constexpr uint32_t kFullDigits = 0x2;
    const bool full_digits = work->global && (work->global->category_word & kFullDigits);
    const bool latin = (c > 0x20 && c < 0x100) || In(c, 0x8260, 0x8279) || In(c, 0x8281, 0x829A) ||
                       (In(c, 0x824F, 0x8258) && !full_digits);
    // The Latin test applies only between two boxes; at the end of a non-Japanese line the context
    // becomes a space after any code.
    if (node.next && !latin) return;
    // prev_code_saved is left alone, so it still holds the last decided code.
    work->prev_code = kSpace;
    work->prev_dist = 1000;
}

// EUC-KR.

namespace {

// Full-width EUC-KR letters and digits.
bool KrFullDigit(uint16_t c) { return In(c, 0xA3B0, 0xA3B9); }
bool KrFullUpper(uint16_t c) { return In(c, 0xA3C1, 0xA3DA); }
bool KrFullLower(uint16_t c) { return In(c, 0xA3E1, 0xA3FA); }
bool KrDigit(uint16_t c) { return In(c, '0', '9') || KrFullDigit(c); }
bool KrSmall(uint16_t c) { return In(c, 'a', 'z') || KrFullLower(c); }
bool KrCapital(uint16_t c) { return In(c, 'A', 'Z') || KrFullUpper(c); }
bool KrLetter(uint16_t c) { return In(c, 0x41, 0x7A) || KrFullUpper(c) || KrFullLower(c); }

// Letters whose small and capital shapes differ mainly in size, with the limit in thousandths of
// the frame height.
const CasePair kCasePairsEucKr[7] = {{0xA3E3, 0xA3C3, 771}, {0xA3EF, 0xA3CF, 771}, {0xA3F3, 0xA3D3, 771},
                                     {0xA3F6, 0xA3D6, 744}, {0xA3F7, 0xA3D7, 741}, {0xA3F8, 0xA3D8, 735},
                                     {0xA3FA, 0xA3DA, 735}};

}  // namespace

uint16_t checkchar_case_by_height_euckr(uint16_t code, float hr, const RecognitionWork* work) {
    const uint32_t mask = Mask(work);
    const bool half = In(code, 0x41, 0x7A);
    const CasePair* table = half ? case_pairs_half : kCasePairsEucKr;
    for (int i = 0; i < 7; ++i) {
        const CasePair& p = table[i];
        if (code != p.small && code != p.capital) continue;
        // With the limit 771, a height ratio of 0.70 turns 0xA3C3 into 0xA3E3 and 0.80 does the
        // reverse, each only if the target's category is enabled.
        if (hr < static_cast<float>(p.threshold) / 1000.0f)
            return (mask & (half ? CAT_HALF_LOWER : CAT_FULL_LOWER)) ? p.small : code;
        return (mask & (half ? CAT_HALF_UPPER : CAT_FULL_UPPER)) ? p.capital : code;
    }
    return code;
}

// Settles look-alike strokes, dashes, dots and rings from relative height (hr), relative top
// offset (top) and the preceding code. Codes outside the listed groups pass through.
uint16_t checkchar_symbol_rules_euckr(uint16_t code, float hr, float top, const RecognitionWork* work) {
    const uint32_t mask = Mask(work);
    const uint16_t prev = work ? work->prev_code : CODE_NONE;
    // A replacement needs its category enabled; otherwise the incoming code is returned.
    auto pick = [&](uint32_t bit, uint16_t r) { return (mask & bit) ? r : code; };
    if (OneOf(code, {0x27, 0x2C, 0x31, 0x49, 0x6C, 0xA1AF, 0xA3B1, 0xA3C9, 0xA3EC})) {
        // A tall stroke follows its neighbour: after 5 it becomes 1, after a small letter l, after
        // a capital I. After anything else, a space included, it stays. A short stroke is placed
        // by its top alone, as apostrophe or comma.
        if (hr >= 0.6f) {
            if (KrDigit(prev)) return pick(CAT_HALF_DIGIT, '1');
            if (KrSmall(prev)) return pick(CAT_HALF_LOWER, 'l');
            if (KrCapital(prev)) return pick(CAT_HALF_UPPER, 'I');
            return code;
        }
        return pick(CAT_HALF_SYMBOL, top <= 0.4f ? '\'' : ',');
    }
    if (code == 0x2D || code == 0x5F) {
        // The higher the stroke sits, the earlier the choice: top 0.10 gives a tilde, 0.50 a
        // hyphen, 0.80 an underscore.
        if (top < 0.15f) return pick(CAT_HALF_SYMBOL, '~');
        return pick(CAT_HALF_SYMBOL, top <= 0.7f ? '-' : '_');
    }
    if (code == 0x7E) return top > 0.7f ? pick(CAT_HALF_SYMBOL, '_') : code;
    if (code == 0x2E || code == 0xA1DC) {
        if (hr > 0.56f) return pick(CAT_FULL_SYMBOL, 0xA1DC);
        return top > 0.53f ? pick(CAT_HALF_SYMBOL, '.') : code;
    }
    if (OneOf(code, {0x30, 0x4F, 0xA3B0, 0xA3CF})) {
        if (KrDigit(prev)) return pick(CAT_HALF_DIGIT, '0');
        if (KrLetter(prev)) return pick(CAT_HALF_UPPER, 'O');
        return code;
    }
    if (OneOf(code, {0xA3EF, 0xA8B8, 0xA1DD})) return KrLetter(prev) ? pick(CAT_HALF_LOWER, 'o') : code;
    return code;
}

uint16_t checkchar_decide_code_euckr(const CharBoxNode& node, const CandidatePair* list, int n, int,
                                     RecognitionWork* work) {
    uint16_t c = list[0].code;
    // Hangul and hanja are returned at once, since the size and position rules concern only
    // letters, digits and symbols.
    if (In(c, 0xB0A1, 0xC8FE) || In(c, 0xCAA1, 0xFDFE)) return c;
    // The frame edges are inclusive, hence the + 1; a height of 0 makes both ratios 0 instead of
    // dividing.
    const float fh = static_cast<float>(node.fy2 - node.fy1 + 1);
    const float hr = fh != 0 ? static_cast<float>(node.height) / fh : 0.0f;
    const float top = fh != 0 ? static_cast<float>(node.y - node.fy1) / fh : 0.0f;
    if (c == 0x7B || c == 0x7D) {
        const uint16_t paren = c == 0x7B ? 0x28 : 0x29;
        const float factor = c == 0x7B ? 1.5f : 1.7f;
        for (int i = 1; i < n; ++i) {
            if (list[i].code != paren) continue;
            // A parenthesis replaces the brace when its distance is close enough: with the brace
            // at 400, an opening one must be below 600 and a closing one below 680. Only the first
            // matching entry is considered.
            if (static_cast<float>(list[i].dist) < factor * static_cast<float>(list[0].dist) &&
                (Mask(work) & CAT_HALF_SYMBOL))
                c = paren;
            break;
        }
    } else if (In(c, 0x41, 0x7A) || KrFullUpper(c) || KrFullLower(c)) {
        c = checkchar_case_by_height_euckr(c, hr, work);
    }
    // Runs on the result of the case step, so a full-width o raised to 0xA3CF by its height can
    // still become 0 after a digit.
    return checkchar_symbol_rules_euckr(c, hr, top, work);
}

void checkchar_fix_candidates_euckr(const CharBoxNode& node, CandidatePair* list, int kind, int n, int size,
                                    const uint8_t*, int, int gap_threshold, RecognitionWork* work) {
    if (!work) return;
    n = std::clamp(n, 1, kLineCandidates);
    // The decision reads the previous character's context, so it has to come before the updates
    // below.
    const uint16_t e = checkchar_decide_code_euckr(node, list, n, size, work);
    // The last box of a line clears the context, so the next line starts without a neighbour.
    if (!node.next) {
        work->prev_code = CODE_NONE;
        work->prev_code_saved = CODE_NONE;
    } else if (node.next->x - node.width - node.x > gap_threshold) {
        work->prev_code = kSpace;
        work->prev_code_saved = CODE_NONE;
        work->prev_dist = 1000;
    } else if (e != CODE_REJECT) {
        // Reached only when the next box is close. A reject keeps the earlier context, and the
        // distance is taken before the reordering replaces it.
        SetContext(work, e, static_cast<int16_t>(list[0].dist));
    }
    checkchar2_put_code_in_front(list, n, e);
    FilterAndReject(list, kLineCandidates, kind, work);
}
