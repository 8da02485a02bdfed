/*
 * Corrects the candidate lists of characters on a language path. The code decided for a character
 * goes to the head of its list, the counterpart filter then replaces or drops codes, and a list
 * left without a candidate ends with a reject code. The decided code stays in the work record for
 * the next character, so the order of calls matters.
 */
#include "ocr/Lineexe/LangPathPostChecks.h"

#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/Checkchar2.h"
#include "ocr/Lineexe/LineBaselines.h"
#include "ocr/Lineexe/LineBaselinesCore.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"

#include <algorithm>

namespace {

constexpr uint16_t kLangPathPostChecksDropSlot = 0xFFFE;

// Needs n of at least 1, because the last slot is rewritten as empty on every call.
void LangPathPostChecksRemoveAt(CandidatePair* list, int n, int i) {
    for (int j = i; j + 1 < n; ++j) list[j] = list[j + 1];
    list[n - 1] = CandidatePair{0, 0xFFFF};
}

// The counterpart filter up to the first empty entry, then the reject code
// of a list left without a candidate.
void LangPathPostChecksFilterAndReject(CandidatePair* list, int n, int kind, RecognitionWork* work) {
    GlobalData* g = work->global;
    if (g && g->twin_categories != 0) {
        g->category_word &= ~g->twin_categories;
        int i = 0, removals = 0;
        while (i < n && list[i].code != 0) {
            uint16_t c = list[i].code;
            if (c < 0x1000 || (c > 0xB000 && c < 0xD000)) {
                if (const uint16_t r = checkchar_widen_code(c, work)) c = r;
            } else if (kind == 1 && c >= 0x8141 && c <= 0x879B) {
                if (const uint16_t r = checkchar_filter_code(c, work)) c = r;
            }
            // After a removal i stays, since the next entry has moved into this slot and still has
            // to be looked at.
            if (c == CODE_NONE && removals < n) {
                LangPathPostChecksRemoveAt(list, n, i);
                ++removals;
                continue;
            }
            list[i].code = c;
            ++i;
        }
    }
    // A slot marked 0xFFFE is no candidate, so a list of only 0 and 0xFFFE gets the reject code;
    // its first distance stays.
    for (int i = 0; i < n; ++i)
        if (list[i].code != 0 && list[i].code != kLangPathPostChecksDropSlot) return;
    const bool none = g && (static_cast<uint16_t>(g->dictionary_flags) & kOptRejectAsNone);
    list[0].code = none ? CODE_NONE : CODE_REJECT;
}

}  // namespace

void lang_path_put_code_in_front(CandidatePair* list, int n, uint16_t code) {
    if (n <= 0 || list[0].code == code) return;
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (list[i].code != 0) k = i + 1;
    const uint16_t displaced = k > 0 ? list[0].dist : 0;
    // Moves from the back so that no entry is overwritten early: with n = 3, (A, 10), (B, 20),
    // empty becomes (code, 10), (A, 10), (B, 20).
    for (int i = std::min(k, n - 1); i >= 1; --i) list[i] = list[i - 1];
    list[0] = {code, displaced};
}

void lang_path_fix_path_candidates(const CharBoxNode& node, CandidatePair* list, int kind, int n, int size,
                                   const uint8_t* image, int image_width, RecognitionWork* work) {
    if (!work || !list) return;
    n = std::clamp(n, 1, kLineCandidates);
    const uint16_t e = checkchar2_decide_path_code_sjis(node, list, kind, n, size, image, image_width, work);
    // A reject leaves the preceding code alone, and so does a CODE_NONE that follows another; the
    // first CODE_NONE is stored.
    if (!(e == CODE_REJECT || (e == CODE_NONE && work->prev_code == CODE_NONE))) {
        work->prev_code = e;
        work->prev_code_saved = e;
    }
    lang_path_put_code_in_front(list, n, e);
    // CODE_NONE is only put in front to be taken off again. This step and the filter cover
    // kLineCandidates slots, so the list needs that room even when n is smaller.
    if (e == CODE_NONE) LangPathPostChecksRemoveAt(list, kLineCandidates, 0);
    LangPathPostChecksFilterAndReject(list, kLineCandidates, kind, work);
}

int lang_path_case_by_xheight(TextLineNode* lines, const LineBaseline* records, int mode, RecognitionWork* work) {
    if (code_page_bits & kCodePageGbk) return correct_latin_case(lines, records, mode != 0, work);
    return baseline_core::case_by_xheight(baseline_core::kSjisRules, lines, records, mode, work,
                                          lang_path_put_code_in_front);
}

int lang_path_small_kana_by_baseline(TextLineNode* lines, const LineBaseline* records, RecognitionWork* work) {
    // The kana tables hold Shift_JIS codes, as in the ordinary check.
    if (code_page_bits & kCodePageGbk) return 0;
    return baseline_core::small_kana_by_baseline(lines, records, work, lang_path_put_code_in_front);
}
