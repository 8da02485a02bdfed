/*
 * Turns a list of text lines into recognised characters. line_rec_prepare sets up one frame for
 * the whole list, then a loop takes the lines in order through cutting, classification, path
 * search and the replacement of their boxes. One hypothesis buffer serves all lines, while the
 * candidate slots are filled and freed line by line. Corrections that need the finished list, such
 * as baselines, candidate checks and letter case, follow the loop in a fixed order. A failing
 * stage leaves through status.fail with its code.
 */
#include "ocr/Lineexe/Kdrec2.h"

#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/Checkchar2.h"
#include "ocr/Lineexe/CutHypotheses.h"
#include "ocr/Lineexe/GapThreshold.h"
#include "ocr/Lineexe/Kdrec2Ext.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/Lineexe/LineRecogniserSteps.h"
#include "ocr/Lineexe/OverhangSplit.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/PathSearch.h"
#include "ocr/Lineexe/SizeGroups.h"
#include "ocr/Lineexe/SymbolCodes.h"
#include "ocr/Lineexe/TouchingSplit.h"
#include "ocr/base/EngineParams.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/CharConfidence.h"

#include <climits>
#include <algorithm>
#include <cstring>

namespace {

// The slot blocks of the line being recognised; released on every path.
struct Kdrec2LineSlots {
    CandidatePair* single = nullptr;
    CandidatePair* merged = nullptr;
    // Runs after a line is taken and again from the destructor; the pointers are nulled so that
    // the second run has nothing left to free.
    void Free() {
        OCR_FREE(single);
        OCR_FREE(merged);
        single = merged = nullptr;
    }
    ~Kdrec2LineSlots() { Free(); }
};

}  // namespace

int kdrec2_recognize_lines(const LineRecogniserArgs& a) {
    RecognitionWork* work = a.work;
    GlobalData* g = work->global;
    const LineRecStatus status(a.status);
    const bool sjis = (code_page_bits & kCodePageShiftJis) != 0;
    // Just the low 16 bits of dictionary_flags are tested. The result steers the reset of the
    // previous code, the twin categories at the start of a line and the choice of the post-check
    // branch.
    const bool sjis_checks = sjis && !(static_cast<uint16_t>(g->dictionary_flags) & kOptShiftJisPostCheckOff);
    const int vertical = a.direction == kVerticalLine ? 1 : 0;
    const int ncand = std::min(a.candidates, kLineCandidates);
    LineRecogniserFrame frame;
    Kdrec2LineSlots slots;

    // 1-3. Context, size groups, the hypothesis buffer and the baseline arrays.
    if (sjis_checks) work->prev_code = work->prev_code_saved = 0;
    int32_t r = line_rec_prepare(a.lines, vertical, a.char_height, a.char_width, 1, 2, &frame);
    if (r != REC_OK) return status.fail(r);
    CutHypothesis* const hyps = frame.hyps[0];

    int total = 0;
    int collected = 0;
    int i = 0;
    // i advances with the list because frame.groups is indexed by the line's position; out of
    // step, a line would be read with another line's size group.
    for (TextLineNode* line = a.lines; line; line = line->next, ++i) {
        // 4-8. The line's group, its touching characters cut, its boxes in order.
        if (sjis_checks) g->category_word |= g->twin_categories;
        const int grp = frame.groups[i].group;
        // The buffer still holds the previous line's hypotheses, so it is wiped before new ones
        // are built.
        std::memset(hyps, 0, sizeof(CutHypothesis) * MAX_CUT_HYPOTHESES);
        r = line_rec_cut_line(line, vertical, frame, grp, a.image, a.width, a.rows, a.work_buffer,
                              overhang_split_applies(g->category_word));
        if (r != REC_OK) return status.fail(r);

        // 9-13. Hypotheses, single and merged, classified.
        LineRecHypotheses found;
        r = line_rec_classify_line(hyps, line, vertical, frame, grp, ncand, a.image, a.width, a.rows,
                                   static_cast<const CodeFilter*>(a.code_filter), true, &slots.single, &slots.merged,
                                   &found, work);
        if (r != REC_OK) return status.fail(r);

        // 14-15. The best path; the language segmentation collects every hypothesis.
        const int all = found.singles + found.merged;
        // Single and merged hypotheses compete in one search: 5 singles and 3 merged ones are
        // passed as 8 entries.
        CutHypothesis* path = line_rec_best_path(hyps, all, a.direction, line, found, work);
        if (static_cast<uint16_t>(g->dictionary_flags) & kOptLanguageSegmentation) {
            r = line_rec_collect_for_language(hyps, all, path, ncand, &collected);
            if (r != REC_OK) return status.fail(r);
        }

        // 16-18. The path's characters replace the line's boxes.
        const int n = line_rec_take_path(path, ncand, line);
        // A negative count is the failure mark of the step; zero passes as a line without
        // characters.
        if (n < 0) return status.fail(REC_NO_MEMORY);
        total += n;
        // Freed inside the loop because the next line's classification is handed the same two
        // pointers to fill.
        slots.Free();

        // 19. The line's readable characters to the caller.
        if (a.callback) {
            bool failed = false;
            // False has two meanings: with failed set, memory ran out; otherwise the callback
            // asked to stop.
            if (!kdrec2_report_line(*line, ncand, a.callback, a.origin, &failed))
                return status.fail(failed ? REC_NO_MEMORY : REC_CANCELLED);
        }
    }

    // 20. Baselines of horizontal lists.
    const bool horizontal = a.direction == kHorizontalLine;
    // The bare test of r relies on REC_OK being zero; any other value is the stage's own status.
    if (horizontal && (r = line_rec_fit_baselines(a.lines, frame, a.rows, sjis))) return status.fail(r);

    // 21-22. The candidate post-checks in reading order.
    if (sjis_checks) {
        if ((r = line_rec_sjis_post_checks(a.lines, vertical, horizontal, ncand, a.image, a.width, work)))
            return status.fail(r);
    } else {
        // No code page has the column forms' internal codes: a vertical list
        // hands them on as Shift_JIS codes without the post-check as well.
        if (vertical) line_rec_vertical_codes(a.lines, ncand);
        const bool euc_kr = (code_page_bits & kCodePageEucKr) != 0;
        int threshold = 0;
        for (TextLineNode* line = a.lines; line; line = line->next) {
            if (euc_kr) {
                const int height = checkchar_line_max_height(line);
                int largest = 0, peak = 0;
                int32_t* histogram = line_gap_histogram(line, &largest, &peak);
                if (!histogram) return status.fail(REC_NO_MEMORY);
                // A histogram without a largest gap gives nothing to split, so threshold keeps its
                // earlier value, which is 0 at the start.
                if (largest > 0) {
                    threshold = otsu_threshold(histogram, largest, 0);
                    if (threshold < 0) {
                        // No destructor owns the histogram, so this exit has to free it by hand.
                        OCR_FREE(histogram);
                        return status.fail(REC_NO_MEMORY);
                    }
                }
                OCR_FREE(histogram);
                for (int16_t c = 0; line->cands && c < line->count; ++c)
                    checkchar_fix_candidates_euckr(line->chars[c], line->cands[c].pairs, 1, ncand, height, a.image,
                                                   a.width, threshold, work);
            }
            for (int16_t c = 0; line->cands && c < line->count; ++c)
                checkchar_mark_unique_codes(line->cands[c].pairs, ncand);
        }
    }

    // 23-24. The counterpart categories go; letter case and small kana by the baselines.
    g->category_word &= ~g->twin_categories;
    if (horizontal) {
        // total was summed in the loop before this step ran, so the step's result is taken off it
        // here.
        total -= line_rec_open_feet(a.lines, a.image, a.width, a.rows);
        if ((r = line_rec_case_and_kana(a.lines, frame, work))) return status.fail(r);
        line_rec_marked_zeros(a.lines, a.image, a.width, a.rows);
        line_rec_stroke_tops(a.lines, a.image, a.width, a.rows);
        line_rec_mark_unique_codes(a.lines, ncand);
    }

    // 26. ASCII text through the online lexicon.
    if ((code_page_bits & kCodePageAscii) && engine_param_UseOnlineLexicon()) {
        if (!a.lines || OCR_MSIZE(a.lines) < sizeof(TextLineNode)) return 0;
        int sum = 0;
        for (TextLineNode* line = a.lines; line; line = line->next) {
            r = online_lexicon_line(line, ncand);
            // REC_LIMIT does not end the pass: the next line is still tried. Other failures end
            // the whole call.
            if (r != REC_OK && r != REC_LIMIT) return status.fail(r);
        }
        // The counts are read afresh from the lines after the lexicon pass; total dates from
        // before it and is not used on this route.
        for (TextLineNode* line = a.lines; line; line = line->next) sum += line->count;
        return static_cast<uint16_t>(sum);
    }
    // The caller gets 16 bits: 65,540 characters would come back as 4.
    return static_cast<uint16_t>(total);
}
