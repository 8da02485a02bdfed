#include "ocr/Lineexe/Kdrec2.h"

#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/Checkchar2.h"
#include "ocr/Lineexe/CutHypotheses.h"
#include "ocr/Lineexe/GapThreshold.h"
#include "ocr/Lineexe/Kdrec2Ext.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/Lineexe/LineRecords.h"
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

// What one call holds for itself; released on every path.
struct Kdrec2Held {
    uint16_t* group_width = nullptr;
    uint16_t* group_height = nullptr;
    SizeGroup* groups = nullptr;
    CutHypothesis* hyps = nullptr;
    LineBaseline* first_baselines = nullptr;
    LineBaseline* second_baselines = nullptr;
    CandidatePair* single_slots = nullptr;
    CandidatePair* merged_slots = nullptr;
    CandidateNode* new_cands = nullptr;
    CharBoxNode* new_boxes = nullptr;

    void FreeLineBlocks() {
        OCR_FREE(single_slots);
        OCR_FREE(merged_slots);
        OCR_FREE(new_cands);
        OCR_FREE(new_boxes);
        single_slots = merged_slots = nullptr;
        new_cands = nullptr;
        new_boxes = nullptr;
    }
    ~Kdrec2Held() {
        FreeLineBlocks();
        OCR_FREE(group_width);
        OCR_FREE(group_height);
        OCR_FREE(groups);
        OCR_FREE(hyps);
        OCR_FREE(first_baselines);
        OCR_FREE(second_baselines);
    }
};

template <typename F>
void ForEachChar(TextLineNode* lines, F&& f) {
    for (TextLineNode* line = lines; line; line = line->next)
        for (int16_t c = 0; line->cands && c < line->count; ++c) f(*line, c);
}

}  // namespace

int kdrec2_recognize_lines(const LineRecogniserArgs& a) {
    RecognitionWork* work = a.work;
    GlobalData* g = work->global;
    int32_t dummy = REC_OK;
    int* status = a.status ? a.status : &dummy;
    *status = REC_OK;
    const auto fail = [status](int32_t s) {
        *status = s;
        return 0;
    };
    const bool sjis = (code_page_bits & kCodePageShiftJis) != 0;
    const bool sjis_checks = sjis && !(static_cast<uint16_t>(g->dictionary_flags) & kOptShiftJisPostCheckOff);
    const int vertical = a.direction == kVerticalLine ? 1 : 0;
    const int ncand = std::min(a.candidates, kLineCandidates);
    Kdrec2Held held;

    // 1-3. Context, size groups, the hypothesis buffer and the baseline arrays.
    if (sjis_checks) work->prev_code = work->prev_code_saved = 0;
    int32_t r = a.char_height != 0 ? size_groups_fixed(a.lines, vertical, &held.group_width, &held.group_height,
                                                       &held.groups, a.char_height, a.char_width)
                                   : size_groups_estimate(a.lines, vertical, &held.group_width, &held.group_height,
                                                          &held.groups);
    if (r != REC_OK) return fail(r);
    held.hyps = static_cast<CutHypothesis*>(OCR_CALLOC(MAX_CUT_HYPOTHESES, sizeof(CutHypothesis)));
    if (!held.hyps) return fail(REC_NO_MEMORY);
    const int line_count = line_list_length(a.lines);
    held.first_baselines = static_cast<LineBaseline*>(OCR_CALLOC(std::max(line_count, 1), sizeof(LineBaseline)));
    held.second_baselines = static_cast<LineBaseline*>(OCR_CALLOC(std::max(line_count, 1), sizeof(LineBaseline)));
    if (!held.first_baselines || !held.second_baselines) return fail(REC_NO_MEMORY);

    int total = 0;
    int collected = 0;
    int i = 0;
    for (TextLineNode* line = a.lines; line; line = line->next, ++i) {
        // 4-8. The line's group, its touching characters cut, its boxes in order.
        if (sjis_checks) g->category_word |= g->twin_categories;
        const int grp = held.groups[i].group;
        std::memset(held.hyps, 0, sizeof(CutHypothesis) * MAX_CUT_HYPOTHESES);
        r = split_touching_chars(line, vertical, held.group_width, held.group_height, grp, a.image, a.width, a.rows,
                                 a.work_buffer);
        if (r != REC_OK) return fail(r);
        if (line->count > 0) {
            line->chars = boxes_sort_link(line->chars, vertical, line->count, &r);
            if (r != REC_OK) return fail(r);
        }
        if (vertical && line->count > 0) {
            auto* merged = static_cast<CharBoxNode*>(OCR_CALLOC(static_cast<size_t>(line->count), sizeof(CharBoxNode)));
            if (!merged) return fail(REC_NO_MEMORY);
            int count = line->count;
            vertical_merge_fragments(line->chars, held.group_height[grp], &count, merged);
            OCR_FREE(line->chars);
            line->chars = merged;
            line->count = static_cast<int16_t>(count);
        }

        // 9-13. Hypotheses, single and merged, classified.
        const int singles = line->count > 0 ? hyp_single_boxes(held.hyps, line->chars) : 0;
        held.single_slots =
            static_cast<CandidatePair*>(OCR_CALLOC(static_cast<size_t>(std::max(singles, 1)) * HYP_CANDIDATES,
                                                   sizeof(CandidatePair)));
        if (!held.single_slots) return fail(REC_NO_MEMORY);
        const int max_height = checkchar_line_max_height(line);
        int32_t merge_status = REC_OK;
        int merged = singles > 0 ? kdseg_merge_hypotheses(held.hyps + singles, line->chars, vertical,
                                                          static_cast<uint16_t>(max_height),
                                                          static_cast<uint16_t>(max_height), singles, &merge_status,
                                                          work)
                                 : 0;
        if (merge_status == REC_NO_MEMORY) return fail(REC_NO_MEMORY);
        if (merge_status == REC_LIMIT) merged = 0;  // the line goes on with its single boxes
        const int char_size = vertical ? held.group_width[grp] : held.group_height[grp];
        const auto* filter = static_cast<const CodeFilter*>(a.code_filter);
        r = hyp_classify(held.hyps, singles, held.single_slots, *line, ncand, a.image, static_cast<uint16_t>(a.width),
                         char_size, max_height, filter, work);
        if (r != REC_OK) return fail(r);
        held.merged_slots =
            static_cast<CandidatePair*>(OCR_CALLOC(static_cast<size_t>(std::max(merged, 1)) * HYP_CANDIDATES,
                                                   sizeof(CandidatePair)));
        if (!held.merged_slots) return fail(REC_NO_MEMORY);
        r = hyp_classify(held.hyps + singles, merged, held.merged_slots, *line, ncand, a.image,
                         static_cast<uint16_t>(a.width), char_size, max_height, filter, work);
        if (r != REC_OK) return fail(r);

        // 14-15. The best path; the language segmentation collects every hypothesis.
        const int all = singles + merged;
        CutHypothesis* path = kdrec_best_path(held.hyps, all, a.direction, line, work);
        if (static_cast<uint16_t>(g->dictionary_flags) & kOptLanguageSegmentation) {
            for (CutHypothesis* p = path; p; p = p->next) p->state = 5;
            for (int h = 0; h < all; ++h) {
                checkchar_mark_unique_codes_line(held.hyps[h].cands, ncand);
                if (held.hyps[h].state != 5) held.hyps[h].state = 4;
            }
            int32_t seg = REC_OK;
            lang_seg_collect(held.hyps, all, &collected, &seg);
            if (seg != REC_OK) return fail(seg);
        }

        // 16-18. The path's characters replace the line's boxes.
        int n = 0;
        for (CutHypothesis* p = path; p; p = p->next) ++n;
        held.new_cands = static_cast<CandidateNode*>(OCR_CALLOC(std::max(n, 1), sizeof(CandidateNode)));
        held.new_boxes = static_cast<CharBoxNode*>(OCR_CALLOC(std::max(n, 1), sizeof(CharBoxNode)));
        if (!held.new_cands || !held.new_boxes) return fail(REC_NO_MEMORY);
        int k = 0;
        for (CutHypothesis* p = path; p; p = p->next, ++k) {
            std::memcpy(held.new_cands[k].pairs, p->cands, sizeof(CandidatePair) * static_cast<size_t>(ncand));
            CharBoxNode& b = held.new_boxes[k];
            b.x = p->x1;
            b.y = p->y1;
            b.width = static_cast<int16_t>(p->x2 - p->x1 + 1);
            b.height = static_cast<int16_t>(p->y2 - p->y1 + 1);
            b.fx1 = p->fx1;
            b.fy1 = p->fy1;
            b.fx2 = p->fx2;
            b.fy2 = p->fy2;
            b.next = k + 1 < n ? &held.new_boxes[k + 1] : nullptr;
            ++total;
        }
        OCR_FREE(line->cands);
        line->cands = held.new_cands;
        OCR_FREE(line->chars);
        line->chars = n ? held.new_boxes : nullptr;
        if (!n) OCR_FREE(held.new_boxes);
        line->count = static_cast<int16_t>(n);
        held.new_cands = nullptr;
        held.new_boxes = nullptr;
        held.FreeLineBlocks();

        // 19. The line's readable characters to the caller.
        if (a.callback) {
            bool failed = false;
            if (!kdrec2_report_line(*line, ncand, a.callback, a.origin, &failed))
                return fail(failed ? REC_NO_MEMORY : REC_CANCELLED);
        }
    }

    // 20. Baselines of horizontal lists.
    const bool horizontal = a.direction == kHorizontalLine;
    if (horizontal) {
        if ((r = checkchar2_fit_line_baselines(a.lines, held.first_baselines, line_count, 0)) ||
            (r = checkchar2_extend_frames(a.lines, held.first_baselines, a.rows, 0)))
            return fail(r);
        if (sjis && ((r = checkchar2_fit_line_baselines(a.lines, held.second_baselines, line_count, 1)) ||
                     (r = checkchar2_extend_frames(a.lines, held.second_baselines, a.rows, 1))))
            return fail(r);
    }

    // 21-22. The candidate post-checks in reading order.
    if (sjis_checks) {
        work->prev_code = work->prev_code_saved;
        const TextLineNode* measured = nullptr;
        int line_height = 0, word_gap = INT_MAX;
        int32_t gap_status = REC_OK;
        ForEachChar(a.lines, [&](TextLineNode& line, int16_t c) {
            if (measured != &line) {
                line_height = checkchar_line_max_height(&line), measured = &line;
                if (horizontal && gap_status == REC_OK) gap_status = line_word_gap_threshold(&line, &word_gap);
            }
            CandidatePair* pairs = line.cands[c].pairs;
            checkchar2_fix_path_candidates(line.chars[c], pairs, vertical ? 2 : 1, ncand, line_height, a.image,
                                           a.width, work);
            if (horizontal) checkchar2_context_after_word_gap(line.chars[c], word_gap, work);
            if (vertical) {
                int last = ncand - 1;
                while (last >= 0 && pairs[last].code == 0) --last;
                for (int j = 0; j <= last; ++j) pairs[j].code = private_to_sjis_symbol(pairs[j].code);
            }
            checkchar_mark_unique_codes(pairs, ncand);
            g->category_word |= g->twin_categories;
        });
        if (gap_status != REC_OK) return fail(gap_status);
    } else {
        const bool euc_kr = (code_page_bits & kCodePageEucKr) != 0;
        int threshold = 0;
        for (TextLineNode* line = a.lines; line; line = line->next) {
            if (euc_kr) {
                const int height = checkchar_line_max_height(line);
                int largest = 0, peak = 0;
                int32_t* histogram = line_gap_histogram(line, &largest, &peak);
                if (!histogram) return fail(REC_NO_MEMORY);
                if (largest > 0) {
                    threshold = otsu_threshold(histogram, largest, 0);
                    if (threshold < 0) {
                        OCR_FREE(histogram);
                        return fail(REC_NO_MEMORY);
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
        if ((r = checkchar2_case_by_xheight(a.lines, held.first_baselines, 0, work)) ||
            (r = checkchar2_small_kana_by_baseline(a.lines, held.second_baselines, work)))
            return fail(r);
        ForEachChar(a.lines, [&](TextLineNode& line, int16_t c) { checkchar_mark_unique_codes(line.cands[c].pairs, ncand); });
    }

    // 26. ASCII text through the online lexicon.
    if ((code_page_bits & kCodePageAscii) && engine_param_UseOnlineLexicon()) {
        if (!a.lines || OCR_MSIZE(a.lines) < sizeof(TextLineNode)) return 0;
        int sum = 0;
        for (TextLineNode* line = a.lines; line; line = line->next) {
            r = online_lexicon_line(line, ncand);
            if (r != REC_OK && r != REC_LIMIT) return fail(r);
        }
        for (TextLineNode* line = a.lines; line; line = line->next) sum += line->count;
        return static_cast<uint16_t>(sum);
    }
    return static_cast<uint16_t>(total);
}
