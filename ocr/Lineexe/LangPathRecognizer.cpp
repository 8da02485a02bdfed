#include "ocr/Lineexe/LangPathRecognizer.h"

#include "ocr/Lineexe/CandidatePostCheck.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/CutHypotheses.h"
#include "ocr/Lineexe/GapThreshold.h"
#include "ocr/Lineexe/Kdrec2Ext.h"
#include "ocr/Lineexe/LangPathChoice.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/Lineexe/LineBaselines.h"
#include "ocr/Lineexe/LineRecords.h"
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

struct LangPathRecognizerHeld {
    uint16_t* group_width = nullptr;
    uint16_t* group_height = nullptr;
    SizeGroup* groups = nullptr;
    CutHypothesis* buffers[2] = {nullptr, nullptr};
    LineBaseline* first_baselines = nullptr;
    LineBaseline* second_baselines = nullptr;
    CandidatePair* single = nullptr;  // the line being recognised
    CandidatePair* merged = nullptr;
    CandidatePair* waiting_single = nullptr;  // the line waiting for its choice
    CandidatePair* waiting_merged = nullptr;
    ~LangPathRecognizerHeld() {
        lang_path_free_slots(&single, &merged);
        lang_path_free_slots(&waiting_single, &waiting_merged);
        OCR_FREE(group_width);
        OCR_FREE(group_height);
        OCR_FREE(groups);
        OCR_FREE(buffers[0]);
        OCR_FREE(buffers[1]);
        OCR_FREE(first_baselines);
        OCR_FREE(second_baselines);
    }
};

void FreeCopy(TextLineNode& copy) {
    OCR_FREE(copy.chars);
    OCR_FREE(copy.cands);
    copy.chars = nullptr;
    copy.cands = nullptr;
}

template <typename F>
void LangPathRecognizerForEachChar(TextLineNode* lines, F&& f) {
    for (TextLineNode* line = lines; line; line = line->next)
        for (int16_t c = 0; line->cands && c < line->count; ++c) f(*line, c);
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
    for (const CharBoxNode* b = line.chars; b && k < n; b = b->next, ++k) copy->chars[k] = *b;
    if (line.cands) std::memcpy(copy->cands, line.cands, sizeof(CandidateNode) * static_cast<size_t>(n));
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
        for (int h = 0; h < count; ++h) hyps[h].state = 0;
        for (CutHypothesis* p = path; p; p = p->next) p->state = 5;
        for (int h = 0; h < count; ++h) {
            checkchar_mark_unique_codes_line(hyps[h].cands, ncand);
            if (hyps[h].state != 5) hyps[h].state = 4;
        }
        int32_t seg = REC_OK;
        lang_seg_collect(hyps, count, &g_collected, &seg);
        if (seg != REC_OK) {
            *status = seg;
            return;
        }
    }
    int n = 0;
    for (CutHypothesis* p = path; p; p = p->next) ++n;
    auto* cands = static_cast<CandidateNode*>(OCR_CALLOC(std::max(n, 1), sizeof(CandidateNode)));
    auto* boxes = static_cast<CharBoxNode*>(OCR_CALLOC(std::max(n, 1), sizeof(CharBoxNode)));
    if (!cands || !boxes) {
        OCR_FREE(cands);
        OCR_FREE(boxes);
        *status = REC_NO_MEMORY;
        return;
    }
    int k = 0;
    for (CutHypothesis* p = path; p; p = p->next, ++k) {
        std::memcpy(cands[k].pairs, p->cands, sizeof(CandidatePair) * static_cast<size_t>(ncand));
        CharBoxNode& b = boxes[k];
        b.x = p->x1;
        b.y = p->y1;
        b.width = static_cast<int16_t>(p->x2 - p->x1 + 1);
        b.height = static_cast<int16_t>(p->y2 - p->y1 + 1);
        b.fx1 = p->fx1, b.fy1 = p->fy1, b.fx2 = p->fx2, b.fy2 = p->fy2;
        b.next = k + 1 < n ? &boxes[k + 1] : nullptr;
        b.prev = k ? &boxes[k - 1] : nullptr;
    }
    OCR_FREE(line->cands);
    OCR_FREE(line->chars);
    line->cands = cands;
    line->chars = n ? boxes : nullptr;
    if (!n) OCR_FREE(boxes);
    line->count = static_cast<int16_t>(n);
    if (counter) *counter += n;
}

CutHypothesis* lang_path_redecide_line(TextLineNode* before, TextLineNode* line, TextLineNode* after,
                                       CutHypothesis* hyps, int count, int ncand, int vertical,
                                       LangPathParams& params, int32_t* status, int* counter,
                                       RecognitionWork* work) {
    *status = REC_OK;
    params.second_option_word = (params.second_option_word & ~0xFFu) | 1u;
    TextLineNode prev{}, next{}, self = *line;
    self.next = nullptr;
    self.chars = nullptr;
    self.cands = nullptr;
    self.count = 0;
    self.char_attr1 = self.char_attr2 = nullptr;
    if ((before && lang_path_copy_line(*before, &prev)) || (after && lang_path_copy_line(*after, &next))) {
        FreeCopy(prev);
        FreeCopy(next);
        *status = REC_NO_MEMORY;
        return nullptr;
    }
    TextLineNode* chain = &self;
    if (before) {
        prev.next = &self;
        chain = &prev;
    }
    if (after) self.next = &next;
    CutHypothesis* chosen = lang_path_choose(hyps, count, vertical, chain, &self, params, work);
    FreeCopy(self);
    if (chosen) lang_path_write_line(hyps, chosen, count, ncand, status, line, vertical, counter, work);
    FreeCopy(prev);
    FreeCopy(next);
    return *status == REC_OK ? chosen : nullptr;
}

int kdrec2_recognize_lines_lang_path(const LineRecogniserArgs& a, LangPathParams& params) {
    RecognitionWork* work = a.work;
    GlobalData* g = work->global;
    int32_t dummy = REC_OK;
    int* status = a.status ? a.status : &dummy;
    *status = REC_OK;
    const auto fail = [status](int32_t s) {
        *status = s;
        return 0;
    };
    const bool sjis_checks =
        (code_page_bits & kCodePageShiftJis) && !(static_cast<uint16_t>(g->dictionary_flags) & kOptShiftJisPostCheckOff);
    const int vertical = a.direction == kVerticalLine ? 1 : 0;
    const int ncand = std::min(a.candidates, kLineCandidates);
    LangPathRecognizerHeld held;
    g_collected = 0;

    if (sjis_checks) work->prev_code = work->prev_code_saved = 0;
    int32_t r = a.char_height != 0 ? size_groups_fixed(a.lines, vertical, &held.group_width, &held.group_height,
                                                       &held.groups, a.char_height, a.char_width)
                                   : size_groups_estimate(a.lines, vertical, &held.group_width, &held.group_height,
                                                          &held.groups);
    if (r != REC_OK) return fail(r);
    for (CutHypothesis*& b : held.buffers) {
        b = static_cast<CutHypothesis*>(OCR_CALLOC(MAX_CUT_HYPOTHESES, sizeof(CutHypothesis)));
        if (!b) return fail(REC_NO_MEMORY);
    }
    const int line_count = line_list_length(a.lines);
    held.first_baselines = static_cast<LineBaseline*>(OCR_CALLOC(std::max(line_count, 1), sizeof(LineBaseline)));
    held.second_baselines = static_cast<LineBaseline*>(OCR_CALLOC(std::max(line_count, 1), sizeof(LineBaseline)));
    if (!held.first_baselines || !held.second_baselines) return fail(REC_NO_MEMORY);

    int counter = 0;
    int current = 0;  // the buffer of the line being recognised
    TextLineNode* waiting = nullptr;
    TextLineNode* before = nullptr;
    int waiting_count = 0;
    int i = 0;
    for (TextLineNode* line = a.lines; line; line = line->next, ++i) {
        CutHypothesis* hyps = held.buffers[current];
        if (sjis_checks) g->category_word |= g->twin_categories;
        const int grp = held.groups[i].group;
        std::memset(hyps, 0, sizeof(CutHypothesis) * MAX_CUT_HYPOTHESES);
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
        const int singles = line->count > 0 ? hyp_single_boxes(hyps, line->chars) : 0;
        held.single = static_cast<CandidatePair*>(
            OCR_CALLOC(static_cast<size_t>(std::max(singles, 1)) * HYP_CANDIDATES, sizeof(CandidatePair)));
        if (!held.single) return fail(REC_NO_MEMORY);
        const int max_height = checkchar_line_max_height(line);
        int32_t merge_status = REC_OK;
        const int merged = singles > 0 ? kdseg_merge_hypotheses(hyps + singles, line->chars, vertical,
                                                                static_cast<uint16_t>(max_height),
                                                                static_cast<uint16_t>(max_height), singles,
                                                                &merge_status, work)
                                       : 0;
        if (merge_status != REC_OK) return fail(merge_status);
        const int char_size = vertical ? held.group_width[grp] : held.group_height[grp];
        r = hyp_classify(hyps, singles, held.single, *line, ncand, a.image, static_cast<uint16_t>(a.width), char_size,
                         max_height, nullptr, work);
        if (r != REC_OK) return fail(r);
        held.merged = static_cast<CandidatePair*>(
            OCR_CALLOC(static_cast<size_t>(std::max(merged, 1)) * HYP_CANDIDATES, sizeof(CandidatePair)));
        if (!held.merged) return fail(REC_NO_MEMORY);
        r = hyp_classify(hyps + singles, merged, held.merged, *line, ncand, a.image, static_cast<uint16_t>(a.width),
                         char_size, max_height, nullptr, work);
        if (r != REC_OK) return fail(r);
        const int all = singles + merged;
        CutHypothesis* path = kdrec_best_path(hyps, all, a.direction, line, work);

        // The first reading, reported.
        lang_path_write_line(hyps, path, all, ncand, &r, line, vertical, nullptr, work);
        if (r != REC_OK) return fail(r);
        if (a.callback) {
            bool failed = false;
            if (!kdrec2_report_line(*line, ncand, a.callback, a.origin, &failed))
                return fail(failed ? REC_NO_MEMORY : REC_CANCELLED);
        }

        // The line before is re-decided now that its following line is read.
        if (waiting) {
            lang_path_redecide_line(before, waiting, line, held.buffers[1 - current], waiting_count, ncand, vertical,
                                    params, &r, &counter, work);
            if (r != REC_OK) return fail(REC_NO_MEMORY);
        }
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
        lang_path_redecide_line(before, waiting, nullptr, held.buffers[1 - current], waiting_count, ncand, vertical,
                                params, &r, &counter, work);
        if (r != REC_OK) return fail(REC_NO_MEMORY);
    }

    // The post-checks over the whole list.
    const bool horizontal = a.direction == kHorizontalLine;
    if (horizontal) {
        if ((r = checkchar2_fit_line_baselines(a.lines, held.first_baselines, line_count, 0)) ||
            (r = checkchar2_extend_frames(a.lines, held.first_baselines, a.rows, 0)) ||
            (r = checkchar2_fit_line_baselines(a.lines, held.second_baselines, line_count, 1)) ||
            (r = checkchar2_extend_frames(a.lines, held.second_baselines, a.rows, 1)))
            return fail(r);
    }
    if (sjis_checks) {
        work->prev_code = work->prev_code_saved;
        const TextLineNode* measured = nullptr;
        int word_gap = INT_MAX;
        int32_t gap_status = REC_OK;
        LangPathRecognizerForEachChar(a.lines, [&](TextLineNode& line, int16_t c) {
            if (measured != &line && horizontal && gap_status == REC_OK)
                gap_status = line_word_gap_threshold(&line, &word_gap);
            measured = &line;
            CandidatePair* pairs = line.cands[c].pairs;
            checkchar2_fix_path_candidates(line.chars[c], pairs, vertical ? 2 : 1, ncand,
                                           checkchar_line_max_height(&line), a.image, a.width, work);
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
        LangPathRecognizerForEachChar(a.lines, [&](TextLineNode& line, int16_t c) { checkchar_mark_unique_codes(line.cands[c].pairs, ncand); });
    }
    g->category_word &= ~g->twin_categories;
    if (horizontal) {
        if ((r = checkchar2_case_by_xheight(a.lines, held.first_baselines, 0, work)) ||
            (r = checkchar2_small_kana_by_baseline(a.lines, held.second_baselines, work)))
            return fail(r);
        LangPathRecognizerForEachChar(a.lines, [&](TextLineNode& line, int16_t c) { checkchar_mark_unique_codes(line.cands[c].pairs, ncand); });
    }
    *status = REC_OK;
    return static_cast<uint16_t>(counter);
}
