#include "ocr/Lineexe/EvalTextRecognize.h"

#include "ocr/Lineexe/CandidatePostCheck.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/CutHypotheses.h"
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
#include "ocr/base/SearchRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/CharConfidence.h"

#include <algorithm>
#include <cstring>

namespace {

// A call without its record or thread state cannot be completed.
constexpr int32_t kEvalNoRecord = 14;

// The blocks of the line being evaluated; released on every path.
struct Held {
    CandidatePair* single_slots = nullptr;
    CandidatePair* merged_slots = nullptr;
    EvalCharNode* path_nodes = nullptr;

    void FreeLineBlocks() {
        OCR_FREE(single_slots);
        OCR_FREE(merged_slots);
        OCR_FREE(path_nodes);
        single_slots = merged_slots = nullptr;
        path_nodes = nullptr;
    }
    ~Held() { FreeLineBlocks(); }
};

void WriteEntry(EvalHypothesisEntry& e, const CutHypothesis& h) {
    for (int j = 0; j < kLineCandidates; ++j) {
        e.candidates[2 * j] = h.cands[j].code;
        e.candidates[2 * j + 1] = h.cands[j].dist;
    }
    e.confidence = static_cast<int32_t>(char_confidence_from_distance(&h.cands[0].code) * 1000.0f);
    e.x1 = h.x1, e.y1 = h.y1, e.x2 = h.x2, e.y2 = h.y2;
    e.fx1 = h.fx1, e.fy1 = h.fy1, e.fx2 = h.fx2, e.fy2 = h.fy2;
    e.first = h.first;
    e.last = h.last;
    e.on_path = static_cast<int32_t>(h.on_path);
}

}  // namespace

void eval_text_free_details(OcrTextEvaluation* evaluation) {
    if (!evaluation || !evaluation->lines) return;
    for (int32_t i = 0; i < evaluation->line_count; ++i) {
        OCR_FREE(evaluation->lines[i].detail);
        evaluation->lines[i].detail = nullptr;
    }
}

int eval_text_recognize_lines(OcrTextEvaluation* evaluation, TextLineNode* lines, int direction,
                              const uint8_t* image, int width, int height, int ncand_in, uint16_t* work_buffer,
                              int32_t* status_out, uint32_t, uint32_t, RecognitionWork* work) {
    const LineRecStatus status(status_out);
    if (!evaluation || !evaluation->lines || !work) return status.fail(kEvalNoRecord);
    GlobalData* g = work->global;
    const bool sjis_checks =
        (code_page_bits & kCodePageShiftJis) && !(static_cast<uint16_t>(g->dictionary_flags) & kOptShiftJisPostCheckOff);
    const int vertical = direction == kVerticalLine ? 1 : 0;
    const int ncand = std::min(ncand_in, kLineCandidates);
    LineRecogniserFrame frame;
    Held held;

    if (sjis_checks) work->prev_code = work->prev_code_saved = 0;
    int32_t r = line_rec_prepare(lines, vertical, 0, 0, 1, 1, &frame);
    if (r != REC_OK) return status.fail(r);
    CutHypothesis* const hyps = frame.hyps[0];

    // One character's post-check (mode 1 horizontal, 2 vertical with the
    // private symbols mapped back), then the counterpart categories again.
    const auto post_check = [&](CutHypothesis& h, int size) {
        const int16_t ink[4] = {h.x1, h.y1, h.x2, h.y2};
        const int16_t frame[4] = {h.fx1, h.fy1, h.fx2, h.fy2};
        checkchar2_fix_candidates(ink, frame, h.cands, vertical ? 2 : 1, ncand, size, image, width, work);
        if (vertical)
            for (int j = 0; j < ncand; ++j) h.cands[j].code = private_to_sjis_symbol(h.cands[j].code);
        checkchar_mark_unique_codes_line(h.cands, ncand);
        g->category_word |= g->twin_categories;
    };

    // Without the post-check the column forms' internal codes still leave as
    // Shift_JIS codes: no code page has them.
    const auto map_vertical = [&](CutHypothesis& h) {
        if (vertical)
            for (int j = 0; j < ncand; ++j) h.cands[j].code = private_to_sjis_symbol(h.cands[j].code);
    };

    int total = 0;
    int i = 0;
    for (TextLineNode* line = lines; line && i < evaluation->line_count; line = line->next, ++i) {
        OcrLineRating& entry = evaluation->lines[i];
        if (sjis_checks) g->category_word |= g->twin_categories;
        entry.x1 = line->x1, entry.y1 = line->y1, entry.x2 = line->x2, entry.y2 = line->y2;

        // Split, order, vertical merge; hypotheses and their classification; the path.
        const int grp = frame.groups[i].group;
        std::memset(hyps, 0, sizeof(CutHypothesis) * MAX_CUT_HYPOTHESES);
        r = line_rec_cut_line(line, vertical, frame, grp, image, width, height, work_buffer,
                              overhang_split_applies(g->category_word));
        if (r != REC_OK) return status.fail(r);
        LineRecHypotheses found;
        r = line_rec_classify_line(hyps, line, vertical, frame, grp, ncand, image, width, height, nullptr, false,
                                   &held.single_slots, &held.merged_slots, &found, work);
        if (r != REC_OK) return status.fail(r);
        const int singles = found.singles, max_height = found.max_height;
        const int all = singles + found.merged;
        CutHypothesis* path = line_rec_best_path(hyps, all, direction, line, found, work);
        entry.values[0] = singles;
        entry.values[1] = all;
        auto* entries = static_cast<EvalHypothesisEntry*>(OCR_CALLOC(std::max(all, 1), sizeof(EvalHypothesisEntry)));
        if (!entries) return status.fail(REC_NO_MEMORY);
        entry.detail = entries;

        // The path's characters post-checked at once.
        int n = 0;
        for (CutHypothesis* p = path; p; p = p->next) ++n;
        if (sjis_checks) {
            work->prev_code = work->prev_code_saved;
            if (!vertical && n > 0) {
                held.path_nodes = static_cast<EvalCharNode*>(OCR_CALLOC(n, sizeof(EvalCharNode)));
                if (!held.path_nodes) return status.fail(REC_NO_MEMORY);
                int k = 0;
                for (CutHypothesis* p = path; p; p = p->next, ++k) {
                    EvalCharNode& e = held.path_nodes[k];
                    e.next = k + 1 < n ? &held.path_nodes[k + 1] : nullptr;
                    e.cands = p->cands;
                    e.x1 = p->x1, e.y1 = p->y1, e.x2 = p->x2, e.y2 = p->y2;
                    e.fx1 = p->fx1, e.fy1 = p->fy1, e.fx2 = p->fx2, e.fy2 = p->fy2;
                }
                if ((r = checkchar2_fit_list_baselines(held.path_nodes, &frame.first_baselines[i], 1, 0)) ||
                    (r = checkchar2_extend_list_frames(held.path_nodes, &frame.first_baselines[i], 0)))
                    return status.fail(r);
                k = 0;
                for (CutHypothesis* p = path; p; p = p->next, ++k) {
                    const EvalCharNode& e = held.path_nodes[k];
                    p->fx1 = e.fx1, p->fy1 = e.fy1, p->fx2 = e.fx2, p->fy2 = e.fy2;
                }
            }
            for (CutHypothesis* p = path; p; p = p->next) post_check(*p, max_height);
        } else {
            for (CutHypothesis* p = path; p; p = p->next) {
                map_vertical(*p);
                checkchar_mark_unique_codes_line(p->cands, ncand);
            }
        }
        g->category_word &= ~g->twin_categories;

        // The path's entries first, then every other hypothesis in order.
        int written = 0;
        for (CutHypothesis* p = path; p; p = p->next) WriteEntry(entries[written++], *p);
        entry.values[2] = n;
        for (int h = 0; h < all; ++h) {
            CutHypothesis& hyp = hyps[h];
            if (hyp.on_path) continue;
            if (sjis_checks) {
                work->prev_code = 0xFFFF;
                post_check(hyp, max_height);
            } else {
                map_vertical(hyp);
                checkchar_mark_unique_codes_line(hyp.cands, ncand);
            }
            g->category_word &= ~g->twin_categories;
            WriteEntry(entries[written++], hyp);
        }

        // The path's characters replace the line's boxes.
        const int taken = line_rec_take_path(path, ncand, line);
        if (taken < 0) return status.fail(REC_NO_MEMORY);
        total += taken;
        held.FreeLineBlocks();
    }

    if (direction == kHorizontalLine && (r = checkchar2_case_by_xheight(lines, frame.first_baselines, 0, work)))
        return status.fail(r);
    return static_cast<uint16_t>(total);
}
