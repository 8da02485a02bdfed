/*
 * Finishes horizontal lines that arrive with boxes and candidates already in place. A line's boxes
 * and candidate blocks are put in x order together, each box becomes one hypothesis,
 * hyp_reclassify_small reads the small ones again, and the path is written back into the same
 * arrays. The hypotheses point at the line's own candidate blocks, so a new reading lands directly
 * in the line. After the loop the whole list goes through baselines, candidate checks and letter
 * case. The callback report is shared with other recognisers through kdrec2_report_line.
 */
#include "ocr/Lineexe/Kdrec2Ext.h"

#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/CandidatePostCheck.h"
#include "ocr/Lineexe/CutHypotheses.h"
#include "ocr/Lineexe/GapThreshold.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/Lineexe/LineBaselines.h"
#include "ocr/Lineexe/LineRecogniserSteps.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/PathSearch.h"
#include "ocr/Lineexe/SizeGroups.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/CharConfidence.h"

#include <climits>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

constexpr int32_t kNotForVertical = 14;

// The sort's work arrays; released on every path.
struct Kdrec2ExtHeld {
    // The arrays are held by the caller's struct, so the sort can return early on a failed
    // allocation and whatever it did obtain is still freed.
    int* order = nullptr;
    CharBoxNode* sorted_boxes = nullptr;
    CandidateNode* sorted_cands = nullptr;
    ~Kdrec2ExtHeld() {
        OCR_FREE(order);
        OCR_FREE(sorted_boxes);
        OCR_FREE(sorted_cands);
    }
};

// Puts the line's boxes in reading order, each keeping its own candidate
// block (the cutter's candidates belong to its box, not to its slot).
int32_t SortBoxesWithCandidates(TextLineNode& line, Kdrec2ExtHeld& held) {
    const int n = line.count;
    bool ordered = true;
    // A line already in order skips the allocations. Equal x counts as ordered, in agreement with
    // the stable sort, which would leave such boxes as they are.
    for (int i = 1; i < n && ordered; ++i) ordered = line.chars[i - 1].x <= line.chars[i].x;
    if (!ordered) {
        held.order = static_cast<int*>(OCR_CALLOC(n, sizeof(int)));
        held.sorted_boxes = static_cast<CharBoxNode*>(OCR_CALLOC(n, sizeof(CharBoxNode)));
        held.sorted_cands = static_cast<CandidateNode*>(OCR_CALLOC(n, sizeof(CandidateNode)));
        if (!held.order || !held.sorted_boxes || !held.sorted_cands) return REC_NO_MEMORY;
        // order ends up listing the old indexes in their new sequence: boxes at x = 30, 10, 20
        // give 1, 2, 0. Sorting indexes lets one permutation move both the boxes and their
        // candidates.
        std::iota(held.order, held.order + n, 0);
        std::stable_sort(held.order, held.order + n,
                         [&](int a, int b) { return line.chars[a].x < line.chars[b].x; });
        for (int i = 0; i < n; ++i) {
            held.sorted_boxes[i] = line.chars[held.order[i]];
            held.sorted_cands[i] = line.cands[held.order[i]];
        }
        std::memcpy(line.chars, held.sorted_boxes, sizeof(CharBoxNode) * static_cast<size_t>(n));
        std::memcpy(line.cands, held.sorted_cands, sizeof(CandidateNode) * static_cast<size_t>(n));
        OCR_FREE(held.order);
        OCR_FREE(held.sorted_boxes);
        OCR_FREE(held.sorted_cands);
        // The struct lives on across the lines, so the pointers are cleared for the next unsorted
        // line and for the destructor.
        held.order = nullptr;
        held.sorted_boxes = nullptr;
        held.sorted_cands = nullptr;
    }
    for (int i = 0; i < n; ++i) {
        // Copied boxes bring along links to their old neighbours, so the chain is rebuilt for the
        // whole line. hyp_single_boxes later receives just the first box, without a count.
        line.chars[i].next = i + 1 < n ? &line.chars[i + 1] : nullptr;
        line.chars[i].prev = i ? &line.chars[i - 1] : nullptr;
    }
    return REC_OK;
}

bool Reportable(uint16_t code) { return code != CODE_NONE && code != CODE_REJECT; }

// The line's readable characters to the caller's callback: false when the
// callback asked to stop, *failed on a memory failure.
bool ReportLine(const TextLineNode& line, int ncand, void* callback, uint32_t offset, bool* failed) {
    int readable = 0;
    // Counting first gives the array its exact size: 5 characters with one rejected make 4
    // entries. A line with nothing readable returns true without a call to the callback.
    for (int16_t c = 0; c < line.count; ++c) readable += Reportable(line.cands[c].pairs[0].code) ? 1 : 0;
    if (readable == 0) return true;
    auto* report = static_cast<OcrCharResult*>(OCR_CALLOC(static_cast<size_t>(readable), sizeof(OcrCharResult)));
    if (!report) {
        *failed = true;
        return false;
    }
    // Two signed 16-bit shifts share one word, x in the low half: 0xFFF00020 gives ox = 32 and oy
    // = -16.
    const int ox = static_cast<int16_t>(offset & 0xFFFF), oy = static_cast<int16_t>(offset >> 16);
    int k = 0;
    for (int16_t c = 0; c < line.count; ++c) {
        const CandidatePair* pairs = line.cands[c].pairs;
        if (!Reportable(pairs[0].code)) continue;
        OcrCharResult& r = report[k++];
        for (int j = 0; j < std::min(ncand, kLineCandidates); ++j) r.candidates[j] = {pairs[j].code, pairs[j].dist};
        // Stored in thousandths and cut towards zero, so 0.5 becomes 500.
        r.confidence = static_cast<int32_t>(char_confidence_from_distance(&pairs[0].code) * 1000.0f);
        const CharBoxNode& b = line.chars[c];
        // The far edges are inclusive, hence the - 1: x = 10, width = 5 and ox = 100 give 110 to
        // 114. The second box already stores both edges and is merely shifted.
        r.box = {static_cast<uint16_t>(b.x + ox), static_cast<uint16_t>(b.y + oy),
                 static_cast<uint16_t>(b.x + b.width - 1 + ox), static_cast<uint16_t>(b.y + b.height - 1 + oy)};
        r.second_box = {static_cast<uint16_t>(b.fx1 + ox), static_cast<uint16_t>(b.fy1 + oy),
                        static_cast<uint16_t>(b.fx2 + ox), static_cast<uint16_t>(b.fy2 + oy)};
    }
    // The array is freed right after this call, so the callback has to copy whatever it wants to
    // keep.
    const bool go = reinterpret_cast<OcrProgressFn>(callback)(readable, report) != 0;
    OCR_FREE(report);
    return go;
}

}  // namespace

bool kdrec2_report_line(const TextLineNode& line, int ncand, void* callback, uint32_t origin, bool* failed) {
    return ReportLine(line, ncand, callback, origin, failed);
}

// Hypothesis and block are paired by index alone, so boxes and blocks must already be in the same
// order, which SortBoxesWithCandidates provides. The first failing classification stops the loop,
// and the hypotheses after it then have neither block nor frame set.
int32_t hyp_reclassify_small(CutHypothesis* hyps, int count, CandidateNode* blocks, const TextLineNode& line,
                             int ncand, const uint8_t* image, uint16_t width, int char_size, int h,
                             const CodeFilter* filter, RecognitionWork* work) {
    CandidatePair* scratch = nullptr;
    int32_t result = REC_OK;
    for (int j = 0; j < count && result == REC_OK; ++j) {
        CutHypothesis& hyp = hyps[j];
        hyp.cands = blocks[j].pairs;
        int16_t frame[4];
        hyp_frame(hyp, line, h, frame);
        hyp.fx1 = frame[0], hyp.fy1 = frame[1], hyp.fx2 = frame[2], hyp.fy2 = frame[3];
        // With a filter the given candidates stand. The test comes this late because the
        // hypothesis needs its block and frame in either case.
        if (filter) continue;
        const int16_t box[4] = {hyp.x1, hyp.y1, hyp.x2, hyp.y2};
        // Other relations between box and frame leave the candidates as they came.
        if (checkchar_box_relation(box, frame, 0, h, 0.35f) != 1) continue;
        // Allocated at the first small piece and reused for the later ones, so a line without
        // small pieces allocates nothing.
        if (!scratch) {
            scratch = static_cast<CandidatePair*>(OCR_CALLOC(HYP_CANDIDATES, sizeof(CandidatePair)));
            if (!scratch) return REC_NO_MEMORY;
        }
        std::memset(scratch, 0, sizeof(CandidatePair) * HYP_CANDIDATES);
        // One hypothesis through the ordinary classification (mask narrowing,
        // single or two-pass form), into the 70-pair scratch list.
        CutHypothesis one = hyp;
        // The classifier gets a copy, so hyp.cands keeps pointing at its block whatever is set in
        // the copy; the score alone is carried back.
        result = hyp_classify(&one, 1, scratch, line, ncand, image, width, char_size, h, nullptr, work);
        if (result != REC_OK) break;
        hyp.score = one.score;
        checkchar_mark_unique_codes_line(scratch, ncand);
        // Replaces the first ncand pairs and leaves the rest of the block. A failed classification
        // breaks out earlier, so the old candidates survive it.
        std::memcpy(blocks[j].pairs, scratch, sizeof(CandidatePair) * static_cast<size_t>(ncand));
    }
    OCR_FREE(scratch);
    return result;
}

int kdrec2_recognize_lines_ext(const LineRecogniserArgs& a) {
    RecognitionWork* work = a.work;
    GlobalData* g = work->global;
    const LineRecStatus status(a.status);
    // Turned away before anything is allocated or the previous code is reset.
    if (a.direction == kVerticalLine) return status.fail(kNotForVertical);
    const bool sjis = (code_page_bits & kCodePageShiftJis) != 0;
    const bool sjis_checks = sjis && !(static_cast<uint16_t>(g->dictionary_flags) & kOptShiftJisPostCheckOff);
    const int ncand = std::min(a.candidates, kLineCandidates);
    const auto* filter = static_cast<const CodeFilter*>(a.code_filter);
    LineRecogniserFrame frame;
    Kdrec2ExtHeld held;

    // Context, size groups, the hypothesis buffer and the baseline arrays.
    if (sjis_checks) work->prev_code = work->prev_code_saved = 0;
    int32_t r = line_rec_prepare(a.lines, 0, a.char_height, a.char_width, 1, 2, &frame);
    if (r != REC_OK) return status.fail(r);
    CutHypothesis* const hyps = frame.hyps[0];

    int total = 0;
    int collected = 0;
    int i = 0;
    for (TextLineNode* line = a.lines; line; line = line->next, ++i) {
        if (sjis_checks) g->category_word |= g->twin_categories;
        std::memset(hyps, 0, sizeof(CutHypothesis) * MAX_CUT_HYPOTHESES);
        // A line lacking boxes or candidates counts as empty. The continue still advances i, which
        // keeps frame.groups matched to the lines that follow.
        if (line->count <= 0 || !line->chars || !line->cands) {
            line->count = 0;
            continue;
        }
        if ((r = SortBoxesWithCandidates(*line, held)) != REC_OK) return status.fail(r);

        // Single-box hypotheses only; small pieces are read again.
        const int grp = frame.groups[i].group;
        const int singles = hyp_single_boxes(hyps, line->chars);
        const int max_height = checkchar_line_max_height(line);
        r = hyp_reclassify_small(hyps, singles, line->cands, *line, ncand, a.image,
                                 static_cast<uint16_t>(a.width), frame.group_height[grp], max_height, filter, work);
        if (r != REC_OK) return status.fail(r);

        // The path, which takes every box in order; the language segmentation collects it.
        CutHypothesis* path = kdrec_best_path(hyps, singles, a.direction, line, work);
        if (static_cast<uint16_t>(g->dictionary_flags) & kOptLanguageSegmentation) {
            r = line_rec_collect_for_language(hyps, singles, path, ncand, &collected);
            if (r != REC_OK) return status.fail(r);
        }

        // The path written back into the line's own boxes; its cands stay.
        int k = 0;
        // The bound on k keeps the write-back inside the boxes the line has, even if the path were
        // longer.
        for (CutHypothesis* p = path; p && k < line->count; p = p->next, ++k) {
            CharBoxNode& b = line->chars[k];
            // Copies just when the path entry uses another block than that of box k. The cast
            // relies on pairs standing at the start of CandidateNode.
            if (p->cands != line->cands[k].pairs) line->cands[k] = *reinterpret_cast<CandidateNode*>(p->cands);
            line_rec_box_from_hypothesis(*p, &b);
        }
        // Links are made anew for the k characters kept: if 4 of 6 boxes remain, box 3 ends the
        // chain.
        for (int c = 0; c < k; ++c) {
            line->chars[c].next = c + 1 < k ? &line->chars[c + 1] : nullptr;
            line->chars[c].prev = c ? &line->chars[c - 1] : nullptr;
        }
        line->count = static_cast<int16_t>(k);
        total += k;

        if (a.callback) {
            bool failed = false;
            if (!ReportLine(*line, ncand, a.callback, a.origin, &failed))
                return status.fail(failed ? REC_NO_MEMORY : REC_CANCELLED);
        }
    }

    // Baselines (horizontal lists only here).
    if ((r = line_rec_fit_baselines(a.lines, frame, a.rows, sjis))) return status.fail(r);

    // The candidate post-checks in reading order; a filtered list keeps the
    // cutter's candidates.
    if (sjis_checks) {
        // The checks walk the list from its beginning, so the context goes back to the saved code
        // instead of whatever the reading loop left.
        work->prev_code = work->prev_code_saved;
        const TextLineNode* measured = nullptr;
        int word_gap = INT_MAX;
        int32_t gap_status = REC_OK;
        line_rec_for_each_char(a.lines, [&](TextLineNode& line, int16_t c) {
            CandidatePair* pairs = line.cands[c].pairs;
            if (!filter) {
                // The word gap is measured once per line, at its first character, and measured
                // remembers which line that was. After a failure no further line is measured, but
                // the walk runs to its end, so the status is looked at afterwards.
                if (measured != &line && gap_status == REC_OK) gap_status = line_word_gap_threshold(&line, &word_gap);
                measured = &line;
                checkchar2_fix_path_candidates(line.chars[c], pairs, 1, ncand, checkchar_line_max_height(&line),
                                               a.image, a.width, work);
                checkchar2_context_after_word_gap(line.chars[c], word_gap, work);
            }
            checkchar_mark_unique_codes(pairs, ncand);
            // Set again after a character so that the next one is checked with these categories
            // present.
            g->category_word |= g->twin_categories;
        });
        if (gap_status != REC_OK) return status.fail(gap_status);
    } else {
        line_rec_mark_unique_codes(a.lines, ncand);
    }

    // The counterpart categories go; letter case and small kana by the baselines.
    g->category_word &= ~g->twin_categories;
    total -= line_rec_open_feet(a.lines, a.image, a.width, a.rows);
    if ((r = line_rec_case_and_kana(a.lines, frame, work))) return status.fail(r);
    line_rec_marked_zeros(a.lines, a.image, a.width, a.rows);
    line_rec_stroke_tops(a.lines, a.image, a.width, a.rows);
    return static_cast<uint16_t>(total);
}
