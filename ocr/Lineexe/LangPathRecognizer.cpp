/*
 * Reads each line once, writes and reports that reading, and re-decides it when the following line
 * has been read. Two hypothesis buffers take turns, so the waiting line's hypotheses survive while
 * the next line is cut and classified. A re-decision works on copies of the neighbours and an
 * empty copy of the line, and touches the real line only once a path is chosen. The last line is
 * re-decided after the loop, and the post-checks then run over the whole list, because they must
 * see the final codes.
 */
#include "ocr/Lineexe/LangPathRecognizer.h"

#include "ocr/Lineexe/CandidatePostCheck.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/CutHypotheses.h"
#include "ocr/Lineexe/GapThreshold.h"
#include "ocr/Lineexe/Kdrec2Ext.h"
#include "ocr/Lineexe/LangPathChoice.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/Lineexe/LineBaselines.h"
#include "ocr/Lineexe/LineRecogniserSteps.h"
#include "ocr/Lineexe/OverhangSplit.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/PathSearch.h"
#include "ocr/Lineexe/SizeGroups.h"
#include "ocr/Lineexe/SymbolCodes.h"
#include "ocr/Lineexe/TouchingSplit.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <climits>
#include <algorithm>
#include <cstring>

namespace {

// The language segmentation's running total of collected hypotheses.
thread_local int g_collected = 0;

// Owns the slot arrays of both lines in work, so that each early return of the recogniser frees
// them. A pointer moved from one pair to the other must be cleared at its old place, or it would
// be freed twice.
struct LangPathRecognizerHeld {
    CandidatePair* single = nullptr;  // the line being recognised
    CandidatePair* merged = nullptr;
    CandidatePair* waiting_single = nullptr;  // the line waiting for its choice
    CandidatePair* waiting_merged = nullptr;
    ~LangPathRecognizerHeld() {
        lang_path_free_slots(&single, &merged);
        lang_path_free_slots(&waiting_single, &waiting_merged);
    }
};

// Also called on copies that were never filled, whose pointers are null. Clearing the pointers
// lets the same copy be passed here again.
void FreeCopy(TextLineNode& copy) {
    OCR_FREE(copy.chars);
    OCR_FREE(copy.cands);
    copy.chars = nullptr;
    copy.cands = nullptr;
}

}  // namespace

void lang_path_free_slots(CandidatePair** single, CandidatePair** merged) {
    OCR_FREE(*single);
    OCR_FREE(*merged);
    *single = nullptr;
    *merged = nullptr;
}

int lang_path_copy_line(const TextLineNode& line, TextLineNode* copy) {
    *copy = line;
    // The plain assignment shares the source's pointers. They are cleared before anything can
    // fail, so that freeing the copy never frees the line's own arrays.
    copy->next = nullptr;
    copy->chars = nullptr;
    copy->cands = nullptr;
    copy->char_attr1 = copy->char_attr2 = nullptr;
    const int n = std::max<int>(line.count, 0);
    copy->count = static_cast<int16_t>(n);
    if (n == 0) return 0;
    copy->chars = static_cast<CharBoxNode*>(OCR_CALLOC(n, sizeof(CharBoxNode)));
    copy->cands = static_cast<CandidateNode*>(OCR_CALLOC(n, sizeof(CandidateNode)));
    if (!copy->chars || !copy->cands) {
        FreeCopy(*copy);
        return REC_NO_MEMORY;
    }
    int k = 0;
    // The box chain may be shorter than the count: with count 5 and three linked boxes, k ends at
    // 3 and becomes the copy's count. The candidates are copied by the full count, so line.cands
    // must hold that many.
    for (const CharBoxNode* b = line.chars; b && k < n; b = b->next, ++k) copy->chars[k] = *b;
    if (line.cands) std::memcpy(copy->cands, line.cands, sizeof(CandidateNode) * static_cast<size_t>(n));
    // The copied links still point at the source's boxes and are set anew within the array.
    for (int i = 0; i < k; ++i) {
        copy->chars[i].next = i + 1 < k ? &copy->chars[i + 1] : nullptr;
        copy->chars[i].prev = i ? &copy->chars[i - 1] : nullptr;
    }
    copy->count = static_cast<int16_t>(k);
    return 0;
}

void lang_path_write_line(CutHypothesis* hyps, CutHypothesis* path, int count, int ncand, int32_t* status,
                          TextLineNode* line, int, int* counter, RecognitionWork* work) {
    *status = REC_OK;
    GlobalData* g = work->global;
    if (static_cast<uint16_t>(g->dictionary_flags) & kOptLanguageSegmentation) {
        // The states are cleared for all hypotheses of the line, not just those on the path, since
        // the collection is given the whole array.
        for (int h = 0; h < count; ++h) hyps[h].state = 0;
        const int32_t seg = line_rec_collect_for_language(hyps, count, path, ncand, &g_collected);
        if (seg != REC_OK) {
            *status = seg;
            return;
        }
    }
    const int n = line_rec_take_path(path, ncand, line);
    if (n < 0) {
        *status = REC_NO_MEMORY;
        return;
    }
    // A null counter writes the line without counting it, as for the first reading; otherwise each
    // character would be counted twice.
    if (counter) *counter += n;
}

CutHypothesis* lang_path_redecide_line(TextLineNode* before, TextLineNode* line, TextLineNode* after,
                                       CutHypothesis* hyps, int count, int ncand, int vertical,
                                       LangPathParams& params, int32_t* status, int* counter,
                                       RecognitionWork* work) {
    *status = REC_OK;
    // Replaces the low byte and keeps the rest: 0x0305 becomes 0x0301. The change stays in the
    // caller's params.
    params.second_option_word = (params.second_option_word & ~0xFFu) | 1u;
    // The copy of the line keeps its geometry but no characters; the choice puts its paths there,
    // so the real line still holds its first reading if none is chosen.
    TextLineNode prev{}, next{}, self = *line;
    self.next = nullptr;
    self.chars = nullptr;
    self.cands = nullptr;
    self.count = 0;
    self.char_attr1 = self.char_attr2 = nullptr;
    // When the first copy fails the second is not tried, and freeing both is still right because
    // they start zeroed.
    if ((before && lang_path_copy_line(*before, &prev)) || (after && lang_path_copy_line(*after, &next))) {
        FreeCopy(prev);
        FreeCopy(next);
        *status = REC_NO_MEMORY;
        return nullptr;
    }
    // The chain runs prev, self, next, and starts at self when there is no line before.
    TextLineNode* chain = &self;
    if (before) {
        prev.next = &self;
        chain = &prev;
    }
    if (after) self.next = &next;
    CutHypothesis* chosen = lang_path_choose(hyps, count, vertical, chain, &self, params, work);
    // The chosen path consists of entries of hyps, not of the copy, so the copy can go before the
    // path is written.
    FreeCopy(self);
    if (chosen) lang_path_write_line(hyps, chosen, count, ncand, status, line, vertical, counter, work);
    FreeCopy(prev);
    FreeCopy(next);
    // Null means either a failure or no choice made; only *status tells them apart.
    return *status == REC_OK ? chosen : nullptr;
}

int kdrec2_recognize_lines_lang_path(const LineRecogniserArgs& a, LangPathParams& params) {
    RecognitionWork* work = a.work;
    GlobalData* g = work->global;
    const LineRecStatus status(a.status);
    const bool sjis_checks =
        (code_page_bits & kCodePageShiftJis) && !(static_cast<uint16_t>(g->dictionary_flags) & kOptShiftJisPostCheckOff);
    const int vertical = a.direction == kVerticalLine ? 1 : 0;
    const int ncand = std::min(a.candidates, kLineCandidates);
    LineRecogniserFrame frame;
    LangPathRecognizerHeld held;
    g_collected = 0;

    // The preceding code must not carry over from an earlier call.
    if (sjis_checks) work->prev_code = work->prev_code_saved = 0;
    int32_t r = line_rec_prepare(a.lines, vertical, a.char_height, a.char_width, 2, 2, &frame);
    if (r != REC_OK) return status.fail(r);

    int counter = 0;
    int current = 0;  // the buffer of the line being recognised
    TextLineNode* waiting = nullptr;
    TextLineNode* before = nullptr;
    int waiting_count = 0;
    int i = 0;
    for (TextLineNode* line = a.lines; line; line = line->next, ++i) {
        CutHypothesis* hyps = frame.hyps[current];
        // Set again for each line, because the candidate filter of the path post-checks clears
        // these bits.
        if (sjis_checks) g->category_word |= g->twin_categories;
        const int grp = frame.groups[i].group;
        std::memset(hyps, 0, sizeof(CutHypothesis) * MAX_CUT_HYPOTHESES);
        r = line_rec_cut_line(line, vertical, frame, grp, a.image, a.width, a.rows, a.work_buffer,
                              overhang_split_applies(g->category_word));
        if (r != REC_OK) return status.fail(r);
        LineRecHypotheses found;
        r = line_rec_classify_line(hyps, line, vertical, frame, grp, ncand, a.image, a.width, a.rows, nullptr, false,
                                   &held.single, &held.merged, &found, work);
        if (r != REC_OK) return status.fail(r);
        const int all = found.singles + found.merged;
        CutHypothesis* path = line_rec_best_path(hyps, all, a.direction, line, found, work);

        // The first reading, reported.
        lang_path_write_line(hyps, path, all, ncand, &r, line, vertical, nullptr, work);
        if (r != REC_OK) return status.fail(r);
        if (a.callback) {
            bool failed = false;
            // The failed flag separates a lack of memory from a stop asked for by the callback.
            if (!kdrec2_report_line(*line, ncand, a.callback, a.origin, &failed))
                return status.fail(failed ? REC_NO_MEMORY : REC_CANCELLED);
        }

        // The line before is re-decided now that its following line is read.
        if (waiting) {
            // For lines A, B, C the calls see (none, A, B), (A, B, C) and, after the loop, (B, C,
            // none). The line before already has its final path, the line after only its first
            // reading.
            lang_path_redecide_line(before, waiting, line, frame.hyps[1 - current], waiting_count, ncand, vertical,
                                    params, &r, &counter, work);
            // The result of the call is not looked at, since null is also normal; any failing
            // status is passed on as REC_NO_MEMORY.
            if (r != REC_OK) return status.fail(REC_NO_MEMORY);
        }
        // The slots of the re-decided line are freed only now, and those of the line just read
        // move into their place.
        lang_path_free_slots(&held.waiting_single, &held.waiting_merged);
        held.waiting_single = held.single;
        held.waiting_merged = held.merged;
        held.single = held.merged = nullptr;
        before = waiting;
        waiting = line;
        waiting_count = all;
        current = 1 - current;
    }
    if (waiting) {
        lang_path_redecide_line(before, waiting, nullptr, frame.hyps[1 - current], waiting_count, ncand, vertical,
                                params, &r, &counter, work);
        if (r != REC_OK) return status.fail(REC_NO_MEMORY);
    }

    // The post-checks over the whole list.
    const bool horizontal = a.direction == kHorizontalLine;
    if (horizontal && (r = line_rec_fit_baselines(a.lines, frame, a.rows, true))) return status.fail(r);
    if (sjis_checks) {
        if ((r = line_rec_sjis_post_checks(a.lines, vertical, horizontal, ncand, a.image, a.width, work)))
            return status.fail(r);
    } else {
        // No code page has the column forms' internal codes: a vertical list
        // hands them on as Shift_JIS codes without the post-check as well.
        if (vertical) line_rec_vertical_codes(a.lines, ncand);
        line_rec_mark_unique_codes(a.lines, ncand);
    }
    g->category_word &= ~g->twin_categories;
    if (horizontal) {
        // The return value is taken off the total so that the result matches the list after this
        // step.
        counter -= line_rec_open_feet(a.lines, a.image, a.width, a.rows);
        if ((r = line_rec_case_and_kana(a.lines, frame, work))) return status.fail(r);
        line_rec_marked_zeros(a.lines, a.image, a.width, a.rows);
        line_rec_stroke_tops(a.lines, a.image, a.width, a.rows);
        // Comes last, to see the codes as the case and kana checks left them.
        line_rec_mark_unique_codes(a.lines, ncand);
    }
    status.set(REC_OK);
    // Only the low 16 bits are returned, so 65537 characters would give 1.
    return static_cast<uint16_t>(counter);
}
