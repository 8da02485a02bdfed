#include "ocr/Lineexe/LineRecogniserSteps.h"

#include "ocr/Lineexe/CandidatePostCheck.h"
#include "ocr/Lineexe/CharClassify.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/CutHypotheses.h"
#include "ocr/Lineexe/GapThreshold.h"
#include "ocr/Lineexe/JoinedLetters.h"
#include "ocr/Lineexe/LineBaselines.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/OverhangSplit.h"
#include "ocr/Lineexe/PathSearch.h"
#include "ocr/Lineexe/SizeGroups.h"
#include "ocr/Lineexe/SpaceInsertion.h"
#include "ocr/Lineexe/SymbolCodes.h"
#include "ocr/Lineexe/TouchingSplit.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

LineRecogniserFrame::~LineRecogniserFrame() {
    OCR_FREE(group_width);
    OCR_FREE(group_height);
    OCR_FREE(groups);
    OCR_FREE(hyps[0]);
    OCR_FREE(hyps[1]);
    OCR_FREE(first_baselines);
    OCR_FREE(second_baselines);
}

namespace {

// The lines' greatest box heights, their median over the lines' boxes.
int LineHeightMedian(const TextLineNode* lines) {
    constexpr int kBins = 512;
    int bins[kBins] = {};
    int total = 0;
    for (const TextLineNode* l = lines; l; l = l->next) {
        int height = 0, n = 0;
        for (const CharBoxNode* b = l->chars; b && n < l->count; b = b->next, ++n)
            height = std::max<int>(height, b->height);
        if (n == 0 || height <= 0) continue;
        bins[std::min(height, kBins - 1)] += n;
        total += n;
    }
    for (int h = 0, seen = 0; h < kBins; ++h) {
        seen += bins[h];
        if (total > 0 && 2 * seen >= total) return h;
    }
    return 0;
}


// The ink bit of a packed 1-bit row.
bool ZeroRowBit(const uint8_t* row, int x) { return row[x >> 3] >> (7 - (x & 7)) & 1; }

// The box's counter holds ink of its own: in the rows of the middle fifth of
// its height (at least half of them, the others two runs) the ink falls in
// three runs or more, the side strokes and, in
// the middle half of the columns apart from both, a slash or a dot (a marked
// zero). 1 marked, 0 a plain ring (two runs in every such row), -1 neither
// (too small, or another shape).
int ZeroMark(const uint8_t* image, int stride, int x1, int y1, int w, int ht) {
    if (w < 6 || ht < 10) return -1;
    int marked = 0, plain = 0, rows = 0;
    for (int y = ht * 2 / 5; y <= ht * 3 / 5; ++y, ++rows) {
        const uint8_t* r = image + static_cast<ptrdiff_t>(y1 + y) * stride;
        int runs = 0, inner = 0;
        bool in = false;
        for (int x = 0; x < w; ++x) {
            const bool b = ZeroRowBit(r, x1 + x);
            if (b && !in) {
                ++runs;
                if (runs > 1 && x >= w / 4 && x < w - w / 4) ++inner;
            }
            in = b;
        }
        // A run starting in the middle half that is neither the first nor
        // the last run is the mark.
        if (runs >= 3 && inner >= 1) ++marked;
        else if (runs == 2) ++plain;
    }
    // A dot may cover only the middle of the band (DejaVu Sans Mono's, a
    // fifth of the height): half its rows marked, the rest plain.
    if (marked + plain == rows && 2 * marked >= rows) return 1;
    if (plain == rows) return 0;
    return -1;
}

// How the top of an upright stroke is drawn, for the strokes that 1, l and I
// share. The stem is the one ink run of every row from half to three
// quarters of the height, its edges and its middle steady within a pixel (a
// slanted stroke is left); the top is the upper half of the rows (a long
// flag reaches two fifths of the height down).
enum StrokeTop { kTopUnknown = -1, kTopPlain = 0, kTopFlag = 1, kTopFlatLeft = 2, kTopBar = 3 };

StrokeTop StrokeTopShape(const uint8_t* image, int stride, int x1, int y1, int w, int ht) {
    if (w < 3 || ht < 12) return kTopUnknown;
    auto row_at = [&](int y) { return image + static_cast<ptrdiff_t>(y1 + y) * stride; };
    int sl_lo = w, sl_hi = -1, sr_lo = w, sr_hi = -1, first_mid = -1, last_mid = -1;
    for (int y = ht / 2; y <= ht * 3 / 4; ++y) {
        const uint8_t* r = row_at(y);
        int runs = 0, left = -1, right = -1;
        bool in = false;
        for (int x = 0; x < w; ++x) {
            const bool b = ZeroRowBit(r, x1 + x);
            if (b && !in) ++runs;
            if (b) {
                if (left < 0) left = x;
                right = x;
            }
            in = b;
        }
        if (runs != 1) return kTopUnknown;
        if (first_mid < 0) first_mid = left + right;
        last_mid = left + right;
        sl_lo = std::min(sl_lo, left);
        sl_hi = std::max(sl_hi, left);
        sr_lo = std::min(sr_lo, right);
        sr_hi = std::max(sr_hi, right);
    }
    if (sl_hi - sl_lo > 1 || sr_hi - sr_lo > 1 || std::abs(first_mid - last_mid) > 1) return kTopUnknown;
    const int stem_left = sl_lo, stem_right = sr_hi, stem = stem_right - stem_left + 1;
    // The leftmost ink of the top rows, the row where it is first reached,
    // that of the first row, and the rightmost ink of the first tenth.
    int min_left = w, tip = 0, first_left = -1, top_right = -1;
    for (int y = 0; y < ht / 2; ++y) {
        const uint8_t* r = row_at(y);
        int left = -1, right = -1;
        for (int x = 0; x < w; ++x)
            if (ZeroRowBit(r, x1 + x)) {
                if (left < 0) left = x;
                right = x;
            }
        if (left < 0) return kTopUnknown;
        if (y == 0) first_left = left;
        if (left < min_left) {
            min_left = left;
            tip = y;
        }
        if (y <= std::max(1, ht / 10)) top_right = std::max(top_right, right);
    }
    const int serif = std::max(2, (stem + 1) / 2);
    const int reach_left = stem_left - min_left, reach_right = top_right - stem_right;
    if (reach_right >= serif) {
        // An I's bars: across both sides at the top and at the foot.
        if (reach_left < serif) return kTopPlain;
        int foot_left = w, foot_right = -1;
        for (int y = ht - 1 - std::max(1, ht / 10); y < ht; ++y) {
            const uint8_t* r = row_at(y);
            for (int x = 0; x < w; ++x)
                if (ZeroRowBit(r, x1 + x)) {
                    foot_left = std::min(foot_left, x);
                    foot_right = std::max(foot_right, x);
                }
        }
        return stem_left - foot_left >= serif && foot_right - stem_right >= serif ? kTopBar : kTopPlain;
    }
    if (reach_left < serif) return kTopPlain;
    // A flat serif is reached by the first row; a flag falls from the stem's
    // top to its end two rows down or more.
    if (first_left <= min_left + 1) return kTopFlatLeft;
    if (2 * (first_left - min_left) >= reach_left && tip >= 2) return kTopFlag;
    return kTopPlain;
}

// Puts `to` first in a box's candidates with the first one's distance,
// moving those before its place (or before the first free slot, or the last
// one) down by one.
void PutFirst(CandidatePair* list, uint16_t to) {
    int at = 0;
    while (at < kLineCandidates && list[at].code && list[at].code != to) ++at;
    if (at == kLineCandidates) at = kLineCandidates - 1;
    const uint16_t dist = list[0].dist;
    for (int j = at; j > 0; --j) list[j] = list[j - 1];
    list[0].code = to;
    list[0].dist = dist;
}

}  // namespace

int32_t line_rec_prepare(const TextLineNode* lines, int vertical, int char_height, int char_width, int hyp_buffers,
                         int baseline_arrays, LineRecogniserFrame* f) {
    const int32_t r = char_height != 0 ? size_groups_fixed(lines, vertical, &f->group_width, &f->group_height,
                                                           &f->groups, char_height, char_width)
                                       : size_groups_estimate(lines, vertical, &f->group_width, &f->group_height,
                                                              &f->groups);
    if (r != REC_OK) return r;
    for (int b = 0; b < std::clamp(hyp_buffers, 1, 2); ++b) {
        f->hyps[b] = static_cast<CutHypothesis*>(OCR_CALLOC(MAX_CUT_HYPOTHESES, sizeof(CutHypothesis)));
        if (!f->hyps[b]) return REC_NO_MEMORY;
    }
    f->line_count = line_list_length(lines);
    if (!vertical) f->line_height_median = LineHeightMedian(lines);
    const int rows = std::max(f->line_count, 1);
    f->first_baselines = static_cast<LineBaseline*>(OCR_CALLOC(rows, sizeof(LineBaseline)));
    if (baseline_arrays > 1)
        f->second_baselines = static_cast<LineBaseline*>(OCR_CALLOC(rows, sizeof(LineBaseline)));
    if (!f->first_baselines || (baseline_arrays > 1 && !f->second_baselines)) return REC_NO_MEMORY;
    return REC_OK;
}

int32_t line_rec_cut_line(TextLineNode* line, int vertical, const LineRecogniserFrame& f, int grp,
                          const uint8_t* image, int width, int rows, uint16_t* work_buffer, bool latin) {
    int32_t r = split_touching_chars(line, vertical, f.group_width, f.group_height, grp, image, width, rows,
                                     work_buffer, latin && !vertical);
    if (r != REC_OK) return r;
    if (line->count > 0) {
        line->chars = boxes_sort_link(line->chars, vertical, line->count, &r);
        if (r != REC_OK) return r;
    }
    if (vertical && line->count > 0) {
        auto* merged = static_cast<CharBoxNode*>(OCR_CALLOC(static_cast<size_t>(line->count), sizeof(CharBoxNode)));
        if (!merged) return REC_NO_MEMORY;
        int count = line->count;
        vertical_merge_fragments(line->chars, f.group_height[grp], &count, merged);
        OCR_FREE(line->chars);
        line->chars = merged;
        line->count = static_cast<int16_t>(count);
    }
    return REC_OK;
}

int32_t line_rec_classify_line(CutHypothesis* hyps, TextLineNode* line, int vertical, const LineRecogniserFrame& f,
                               int grp, int ncand, const uint8_t* image, int width, int rows, const CodeFilter* filter,
                               bool keep_singles_at_limit, CandidatePair** single_slots, CandidatePair** merged_slots,
                               LineRecHypotheses* out, RecognitionWork* work) {
    // Latin lines: boxes that hold the components of two letters side by
    // side are parted along them (OverhangSplit.h), and so are the runs of
    // boxes whose column cuts went through the strokes of letters set so
    // close that their boxes overlap. Under Japanese scripts beside Latin
    // letters (the forms' pages) only such runs of one-component letters.
    OverhangPieces pieces;
    const bool latin_text = overhang_split_applies(work->global->category_word);
    if (!vertical && line->count > 0 && (latin_text || latin_beside_japanese(work->global->category_word))) {
        const int h = checkchar_line_max_height(line);
        // The overlapping letters' pieces are read as single boxes are, to
        // weigh them against the boxes they replace.
        struct ReadContext {
            int dir, ncand, char_size, h;
            const CodeFilter* filter;
            RecognitionWork* work;
        } context{line->dir, ncand, f.group_height[grp], h, filter, work};
        const OverlapReader reader{
            [](void* c, const uint8_t* pixels, int pixels_width, const int16_t box[4]) -> uint16_t {
                const auto* x = static_cast<const ReadContext*>(c);
                CandidatePair slots[HYP_CANDIDATES] = {};
                int32_t status = 0, method = 0;
                const uint16_t d = classify_char_box(box, slots, x->dir, pixels, static_cast<uint16_t>(pixels_width),
                                                     x->ncand, x->char_size, x->h, &status, x->filter, 0, &method,
                                                     nullptr, x->work);
                return status == 0 ? d : uint16_t{0xFFFF};
            },
            &context};
        int32_t split = overlapping_letters_split_line(line, image, width, rows, h, !latin_text, &reader, &pieces);
        if (split == REC_OK && latin_text) split = overhang_split_line(line, image, width, rows, h, &pieces,
                                                                        f.line_height_median);
        if (split != REC_OK) return split;
    }
    // Latin lines: boxes that read poorly as one character and may hold
    // joined letters are cut (JoinedLetters.h), and the line's hypotheses
    // are made again over the pieces; lines without such boxes take one
    // round. A box that was not cut keeps its first reading when the line's
    // greatest height stays (its frame reaches to the same neighbours'
    // edges: the pieces span the cut box), so only the pieces are read again.
    // Pages read with Japanese scripts beside Latin letters (the forms'
    // pages) hold Latin words too, whose capitals may join at their feet
    // (TAX in a light sans face: the X with the A's leg read "Ｋ"). Their
    // lines cut only boxes read first as a Latin letter beside another such
    // box, so kana and kanji keep their boxes (JoinedLetters.h).
    const bool latin_only = overhang_split_applies(work->global->category_word);
    const bool letters_only = !latin_only && latin_beside_japanese(work->global->category_word);
    const bool joined_cuts = !vertical && (latin_only || letters_only);
    const int char_size = vertical ? f.group_width[grp] : f.group_height[grp];
    // A line of one small mark, the 。 or 、 that a paragraph's wrap left
    // alone on a line or column of its own: measured against its own
    // extent the mark filled its cell and read as a circle or a letter O.
    // Such a line takes the page's character size across, the mark at the
    // far side of its cell (a line's stop sits low in its cell, a column's
    // at its right), and that size as its greatest height.
    const bool lone_mark = line->count == 1 && char_size > 0 && 2 * line->chars[0].width < char_size &&
                           2 * line->chars[0].height < char_size;
    if (lone_mark) {
        if (vertical)
            line->x1 = static_cast<int16_t>(std::max(0, line->x2 - char_size + 1));
        else
            line->y1 = static_cast<int16_t>(std::max(0, line->y2 - char_size + 1));
    }
    int singles = 0, merged = 0, max_height = 0;
    int32_t r = REC_OK;
    struct EarlierReading {
        CutHypothesis* hyps = nullptr;
        CandidatePair* slots = nullptr;
        int16_t* origin = nullptr;
        int max_height = 0;
        ~EarlierReading() {
            OCR_FREE(hyps);
            OCR_FREE(slots);
            OCR_FREE(origin);
        }
    } earlier;
    JoinedLettersBefore before;
    int32_t first_merge_status = REC_OK;
    for (int round = 0;; ++round) {
        singles = line->count > 0 ? hyp_single_boxes(hyps, line->chars) : 0;
        out->singles = singles;
        *single_slots = static_cast<CandidatePair*>(
            OCR_CALLOC(static_cast<size_t>(std::max(singles, 1)) * HYP_CANDIDATES, sizeof(CandidatePair)));
        if (!*single_slots) return REC_NO_MEMORY;
        // The line's greatest box height is the reference size of every cell.
        // In a column it is the height of the tallest box along it, which a
        // long box (a tall frame, a run of touching marks) can make several
        // characters tall, and every character of the column is then read
        // against that size (a whole column came back as unrelated kanji). A
        // column's characters are about as tall as the column is wide: boxes
        // past 1.5 times the column's width give way to the greatest height
        // among the others, at least the column's width. A column of one box
        // (a lone character, a word of a turned view), or whose boxes are all
        // that tall, keeps its greatest height.
        max_height = checkchar_line_max_height(line);
        const int across = line->x2 - line->x1 + 1;
        if (vertical && line->count > 1 && across > 0 && max_height * 2 > across * 3) {
            int usual = 0;
            for (int i = 0; i < line->count; ++i) {
                const int h = line->chars[i].height;
                if (h * 2 <= across * 3) usual = std::max(usual, h);
            }
            if (usual > 0) max_height = std::max(across, usual);
        }
        if (lone_mark) max_height = std::max(max_height, char_size);
        out->max_height = max_height;
        // A column's merges reach along it as far as its characters are
        // tall. In a short column of flat kana the tallest box falls well
        // short of the column's width (さい。 at the end of a paragraph in
        // Klee One at 12 pt: い 29 pixels in a column 38 wide, against 44-46
        // in 47-48 in the long columns), and the two boxes of さ, 37 pixels
        // along the column, did not merge as they do in a long column. Where
        // the tallest box is under 0.85 of the width the merges take the
        // width as the size.
        const int merge_size = vertical && line->count > 1 && 20 * max_height < 17 * across ? across : max_height;
        // A Latin line of x-height letters alone (a paragraph's short last
        // line, "more.") merges the abutting pieces of a cut box as far, and
        // has its merges' widths measured by the path search, as the
        // region's lines are tall. The touching split cuts an m wider than
        // 1.5 times the page's character size (FreeSerif at 10 pt: 32
        // pixels, the size 21); a long line's merge takes it whole again,
        // but in a line 19 high the m passed both the merges' reach and the
        // path's 1.5 heights of M, W, m and w, and read "In". Whole
        // characters are still told at the line's height, and letters with
        // white between them merge as far as before (an i whose dot stood
        // apart and the n after it read m).
        const bool x_height_line = !vertical && latin_only && latin_x_height_line(*line, max_height, f.line_height_median);
        const int reach = x_height_line ? f.line_height_median : 0;
        out->path_height = reach;
        int32_t merge_status = REC_OK;
        merged = singles > 0 ? kdseg_merge_hypotheses(hyps + singles, line->chars, vertical,
                                                      static_cast<uint16_t>(merge_size),
                                                      static_cast<uint16_t>(merge_size), singles, &merge_status, work,
                                                      static_cast<uint16_t>(reach))
                             : 0;
        if (round == 1 && merge_status == REC_LIMIT) {
            // The pieces' merges would pass the hypothesis array where the
            // whole boxes' did not: the line takes its boxes back and is read
            // as in the first round (its readings kept, its merges made again).
            OCR_FREE(*single_slots);
            *single_slots = nullptr;
            joined_letters_restore(line, &pieces, &before);
            for (int h = 0; h < line->count; ++h) earlier.origin[h] = static_cast<int16_t>(h);
            std::memset(hyps, 0, MAX_CUT_HYPOTHESES * sizeof(CutHypothesis));
            continue;
        }
        if (round == 0) first_merge_status = merge_status;
        if (merge_status == REC_LIMIT && keep_singles_at_limit)
            merged = 0;  // the line goes on with its single boxes
        else if (merge_status != REC_OK)
            return merge_status;
        out->merged = merged;
        if (round == 0 || max_height != earlier.max_height) {
            r = hyp_classify(hyps, singles, *single_slots, *line, ncand, image, static_cast<uint16_t>(width),
                             char_size, max_height, filter, work, &pieces);
            if (r != REC_OK) return r;
        } else {
            for (int h = 0; h < singles; ++h) {
                CandidatePair* slots = *single_slots + static_cast<size_t>(h) * HYP_CANDIDATES;
                const int o = earlier.origin[h];
                if (o < 0) {
                    r = hyp_classify(hyps + h, 1, slots, *line, ncand, image, static_cast<uint16_t>(width), char_size,
                                     max_height, filter, work, &pieces);
                    if (r != REC_OK) return r;
                    continue;
                }
                const CutHypothesis& e = earlier.hyps[o];
                std::memcpy(slots, earlier.slots + static_cast<size_t>(o) * HYP_CANDIDATES,
                            HYP_CANDIDATES * sizeof(CandidatePair));
                hyps[h].cands = slots;
                hyps[h].score = e.score;
                hyps[h].fx1 = e.fx1, hyps[h].fy1 = e.fy1, hyps[h].fx2 = e.fx2, hyps[h].fy2 = e.fy2;
            }
        }
        // A line with more boxes than single hypotheses, or whose merges
        // already reach the limit, is not cut: the cut would read scores the
        // line does not have, or add hypotheses it has no room for.
        if (round > 0 || !joined_cuts || singles != line->count || first_merge_status != REC_OK) break;
        int cut = 0;
        r = joined_letters_cut_line(line, hyps, std::max<int>(f.group_height[grp], 5), image, width, rows,
                                    MAX_CUT_HYPOTHESES, &pieces, &cut, &earlier.origin, &before, letters_only);
        if (r != REC_OK) return r;
        if (!cut) break;
        earlier.hyps = static_cast<CutHypothesis*>(OCR_MALLOC(static_cast<size_t>(singles) * sizeof(CutHypothesis)));
        if (!earlier.hyps) return REC_NO_MEMORY;
        std::memcpy(earlier.hyps, hyps, static_cast<size_t>(singles) * sizeof(CutHypothesis));
        earlier.slots = *single_slots;
        earlier.max_height = max_height;
        *single_slots = nullptr;
        std::memset(hyps, 0, static_cast<size_t>(singles + merged) * sizeof(CutHypothesis));
    }
    if (!vertical && latin_only) {
        dotted_stems_read_i(hyps, singles, image, width, rows);
        bowls_read_by_their_sides(hyps, singles, max_height, image, width, rows);
        crossed_stems_read_t(hyps, singles, max_height, image, width, rows);
        joined_arms_read_r(hyps, singles, image, width, rows);
        base_dots_read_as_stops(hyps, singles, max_height, image, width, rows);
    } else if (!vertical && letters_only) {
        crossed_stems_read_t(hyps, singles, max_height, image, width, rows, true);
    }
    *merged_slots = static_cast<CandidatePair*>(
        OCR_CALLOC(static_cast<size_t>(std::max(merged, 1)) * HYP_CANDIDATES, sizeof(CandidatePair)));
    if (!*merged_slots) return REC_NO_MEMORY;
    r = hyp_classify(hyps + singles, merged, *merged_slots, *line, ncand, image, static_cast<uint16_t>(width),
                     char_size, max_height, filter, work, &pieces);
    // After a cut, readings of a cut box's pieces as marks weigh more
    // (JoinedLetters.h): a departure from the path search, which weighs
    // every hypothesis by its distance alone.
    if (r == REC_OK && !vertical && latin_only && earlier.hyps)
        joined_letters_weigh_pieces(hyps, singles + merged, line->chars, line->count, earlier.origin, image, width,
                                    rows);
    return r;
}

CutHypothesis* line_rec_best_path(CutHypothesis* hyps, int count, int direction, const TextLineNode* line,
                                  const LineRecHypotheses& found, const RecognitionWork* work) {
    if (!line || found.path_height <= line->y2 - line->y1 + 1)
        return kdrec_best_path(hyps, count, direction, line, work);
    TextLineNode tall = *line;
    tall.y1 = static_cast<int16_t>(std::max(0, line->y2 - found.path_height + 1));
    return kdrec_best_path(hyps, count, direction, &tall, work);
}

int32_t line_rec_collect_for_language(CutHypothesis* hyps, int count, CutHypothesis* path, int ncand,
                                      int* collected) {
    for (CutHypothesis* p = path; p; p = p->next) p->state = 5;
    for (int h = 0; h < count; ++h) {
        checkchar_mark_unique_codes_line(hyps[h].cands, ncand);
        if (hyps[h].state != 5) hyps[h].state = 4;
    }
    int32_t seg = REC_OK;
    lang_seg_collect(hyps, count, collected, &seg);
    return seg;
}

void line_rec_box_from_hypothesis(const CutHypothesis& p, CharBoxNode* b) {
    b->x = p.x1;
    b->y = p.y1;
    b->width = static_cast<int16_t>(p.x2 - p.x1 + 1);
    b->height = static_cast<int16_t>(p.y2 - p.y1 + 1);
    b->fx1 = p.fx1, b->fy1 = p.fy1, b->fx2 = p.fx2, b->fy2 = p.fy2;
}

int line_rec_take_path(CutHypothesis* path, int ncand, TextLineNode* line) {
    int n = 0;
    for (CutHypothesis* p = path; p; p = p->next) ++n;
    auto* cands = static_cast<CandidateNode*>(OCR_CALLOC(std::max(n, 1), sizeof(CandidateNode)));
    auto* boxes = static_cast<CharBoxNode*>(OCR_CALLOC(std::max(n, 1), sizeof(CharBoxNode)));
    if (!cands || !boxes) {
        OCR_FREE(cands);
        OCR_FREE(boxes);
        return -1;
    }
    int k = 0;
    for (CutHypothesis* p = path; p; p = p->next, ++k) {
        std::memcpy(cands[k].pairs, p->cands, sizeof(CandidatePair) * static_cast<size_t>(ncand));
        CharBoxNode& b = boxes[k];
        line_rec_box_from_hypothesis(*p, &b);
        b.next = k + 1 < n ? &boxes[k + 1] : nullptr;
        b.prev = k ? &boxes[k - 1] : nullptr;
    }
    OCR_FREE(line->cands);
    OCR_FREE(line->chars);
    line->cands = cands;
    line->chars = n ? boxes : nullptr;
    if (!n) OCR_FREE(boxes);
    line->count = static_cast<int16_t>(n);
    return n;
}

int32_t line_rec_fit_baselines(TextLineNode* lines, const LineRecogniserFrame& f, int rows, bool second) {
    int32_t r;
    if ((r = checkchar2_fit_line_baselines(lines, f.first_baselines, f.line_count, 0)) ||
        (r = checkchar2_extend_frames(lines, f.first_baselines, rows, 0)))
        return r;
    if (second && ((r = checkchar2_fit_line_baselines(lines, f.second_baselines, f.line_count, 1)) ||
                   (r = checkchar2_extend_frames(lines, f.second_baselines, rows, 1))))
        return r;
    return REC_OK;
}

int32_t line_rec_sjis_post_checks(TextLineNode* lines, int vertical, bool horizontal, int ncand,
                                  const uint8_t* image, int width, RecognitionWork* work) {
    GlobalData* g = work->global;
    work->prev_code = work->prev_code_saved;
    const TextLineNode* measured = nullptr;
    int line_height = 0, word_gap = INT_MAX;
    int32_t gap_status = REC_OK;
    line_rec_for_each_char(lines, [&](TextLineNode& line, int16_t c) {
        if (measured != &line) {
            line_height = checkchar_line_max_height(&line), measured = &line;
            if (horizontal && gap_status == REC_OK) gap_status = line_word_gap_threshold(&line, &word_gap);
        }
        CandidatePair* pairs = line.cands[c].pairs;
        checkchar2_fix_path_candidates(line.chars[c], pairs, vertical ? 2 : 1, ncand, line_height, image, width,
                                       work);
        if (horizontal) checkchar2_context_after_word_gap(line.chars[c], word_gap, work);
        if (vertical) {
            int last = ncand - 1;
            while (last >= 0 && pairs[last].code == 0) --last;
            for (int j = 0; j <= last; ++j) pairs[j].code = private_to_sjis_symbol(pairs[j].code);
        }
        checkchar_mark_unique_codes(pairs, ncand);
        g->category_word |= g->twin_categories;
    });
    return gap_status;
}

int32_t line_rec_case_and_kana(TextLineNode* lines, const LineRecogniserFrame& f, RecognitionWork* work) {
    int32_t r;
    const bool gbk = (code_page_bits & kCodePageGbk) != 0;
    if ((r = gbk ? correct_latin_case(lines, f.first_baselines, 0, work)
                 : checkchar2_case_by_xheight(lines, f.first_baselines, 0, work)) ||
        (r = checkchar2_small_kana_by_baseline(lines, f.second_baselines, work)))
        return r;
    return REC_OK;
}

void line_rec_marked_zeros(TextLineNode* lines, const uint8_t* image, int width, int rows) {
    if (!image || width <= 0) return;
    const int stride = (width + 7) / 8;
    auto among = [](const CandidatePair* list, uint16_t code) {
        for (int j = 0; j < kLineCandidates && list[j].code; ++j)
            if (list[j].code == code) return j;
        return -1;
    };
    auto put_first = [&](CandidatePair* list, uint16_t code) {
        int at = among(list, code);
        if (at < 0) at = kLineCandidates - 1;
        const uint16_t dist = list[0].dist;
        for (int j = at; j > 0; --j) list[j] = list[j - 1];
        list[0].code = code;
        list[0].dist = dist;
    };
    auto mark_of = [&](const CharBoxNode& c) {
        if (c.x < 0 || c.y < 0 || c.x + c.width > width || c.y + c.height > rows) return -1;
        return ZeroMark(image, stride, c.x, c.y, c.width, c.height);
    };
    for (TextLineNode* line = lines; line; line = line->next) {
        if (!line->cands) continue;
        // A ring read O or 0 with 0 among its candidates whose counter holds
        // a slash or a dot is the face's marked zero, whatever its
        // neighbours: the letter rules took it for O between letters
        // ("2ZO1" for "2Z01" in Go Mono, DejaVu Sans Mono, Anonymous Pro).
        // A ring read o is left: a rough face's o may hold a speck (Breip).
        int zero_height = 0, marked = 0;
        for (int16_t k = 0; k < line->count; ++k) {
            CandidatePair* list = line->cands[k].pairs;
            const uint16_t code = list[0].code;
            if (code != 'O' && code != '0') continue;
            if (among(list, '0') < 0 || mark_of(line->chars[k]) != 1) continue;
            if (code != '0') put_first(list, '0');
            zero_height = std::max<int>(zero_height, line->chars[k].height);
            ++marked;
        }
        if (zero_height == 0) continue;
        // On such a line a plain ring as tall read 0 is the letter O: the
        // face marks its zeros, and the digit rules took an O between
        // figures for one ("20-B/118" for "2O-B/118"). Not where the plain
        // rings read 0 are more than twice the marked ones and one: a ring
        // taken for marked by a speck in a face of plain zeros leaves the
        // figures of its line alone ("1000 00"), while a code may hold more
        // O than 0 ("INV-2O1O-S8").
        int plain = 0;
        auto plain_zero = [&](int16_t k) {
            const CandidatePair* list = line->cands[k].pairs;
            const CharBoxNode& c = line->chars[k];
            return list[0].code == '0' && among(list, 'O') >= 0 && 10 * c.height >= 9 * zero_height &&
                   10 * c.height <= 11 * zero_height && mark_of(c) == 0;
        };
        for (int16_t k = 0; k < line->count; ++k) plain += plain_zero(k);
        if (plain > 2 * marked + 1) continue;
        for (int16_t k = 0; k < line->count; ++k)
            if (plain_zero(k)) put_first(line->cands[k].pairs, 'O');
    }
}

// Whether a box's two sides spread apart downwards, as an A's legs from
// its apex: its ink reaches at least an eighth of the width (2 pixels or
// more) further left and further right at three quarters of its height
// than at three tenths. An H's stems and an R's stem stand upright.
bool LegsSpreadDown(const uint8_t* image, int stride, int x1, int y1, int w, int ht) {
    if (w < 8 || ht < 12) return false;
    auto extent = [&](int y, int* left, int* right) {
        const uint8_t* r = image + static_cast<ptrdiff_t>(y1 + y) * stride;
        *left = -1;
        for (int x = 0; x < w; ++x)
            if (ZeroRowBit(r, x1 + x)) {
                if (*left < 0) *left = x;
                *right = x;
            }
        return *left >= 0;
    };
    int la = 0, ra = 0, lb = 0, rb = 0;
    if (!extent(ht * 3 / 10, &la, &ra) || !extent(ht * 3 / 4, &lb, &rb)) return false;
    const int spread = std::max(2, w / 8);
    return la - lb >= spread && rb - ra >= spread;
}

void line_rec_stroke_tops(TextLineNode* lines, const uint8_t* image, int width, int rows) {
    if (!image || width <= 0) return;
    const int stride = (width + 7) / 8;
    auto stroke = [](uint16_t code) { return code == '1' || code == 'l' || code == 'I'; };
    auto top_of = [&](const CharBoxNode& c) {
        if (c.x < 0 || c.y < 0 || c.x + c.width > width || c.y + c.height > rows) return kTopUnknown;
        return StrokeTopShape(image, stride, c.x, c.y, c.width, c.height);
    };
    // Monospaced lines only: the centres of neighbouring letters on a grid,
    // and a line too short to show one where two in three of the long lines
    // do. A book face's wedge serif on l and its old-style 1 with bars like
    // an I read as the flag and the bar ("fie1ds", "I0:I5" in EB Garamond).
    int line_count = 0;
    for (const TextLineNode* line = lines; line; line = line->next) ++line_count;
    std::vector<int8_t> grid(static_cast<size_t>(line_count), 0);
    std::vector<int> d;
    std::vector<uint8_t> off;
    int long_lines = 0, on_grid = 0, l = 0;
    for (const TextLineNode* line = lines; line; line = line->next, ++l) {
        if (line->dir != kHorizontalLine || !line->cands || !line->chars) {
            grid[l] = -1;
            continue;
        }
        d.clear();
        off.clear();
        for (int16_t k = 1; k < line->count; ++k) {
            const uint16_t a = line->cands[k - 1].pairs[0].code, b = line->cands[k].pairs[0].code;
            if (!is_latin_letter(a) || !is_latin_letter(b)) continue;
            const CharBoxNode &p = line->chars[k - 1], &q = line->chars[k];
            d.push_back((2 * q.x + q.width) - (2 * p.x + p.width));
            off.push_back(off_centre_in_cell(a) || off_centre_in_cell(b) ? 1 : 0);
        }
        const int pitch2 = monospaced_pitch2(d);
        if (pitch2 == 0) continue;
        ++long_lines;
        snap_off_centre(d, off, pitch2);
        grid[l] = centres_fit_grid(d, pitch2) ? 1 : -1;
        on_grid += grid[l] == 1;
    }
    const bool short_lines = on_grid > 0 && 3 * on_grid >= 2 * long_lines;
    auto monospaced = [&](int at) { return grid[at] == 1 || (grid[at] == 0 && short_lines); };
    // The face tells 1 from l by the top only where its lines hold both a
    // flagged stroke and one with a flat serif to the left.
    int flags = 0, flats = 0, strokes = 0, upright = 0;
    l = 0;
    for (TextLineNode* line = lines; line; line = line->next, ++l)
        for (int16_t k = 0; monospaced(l) && k < line->count; ++k) {
            if (!stroke(line->cands[k].pairs[0].code)) continue;
            const StrokeTop t = top_of(line->chars[k]);
            flags += t == kTopFlag;
            flats += t == kTopFlatLeft;
            ++strokes;
            upright += t != kTopUnknown;
        }
    // Plain rings read O or 0 with both among their candidates: a face of
    // plain zeros draws its 0 narrower than its O (Nimbus Mono PS at 12 pt:
    // 17 by 27 pixels against 21 by 25). Where their widths for their
    // heights fall in two groups a sixth apart or more, each read mostly as
    // one of the two, the narrow ones are 0 and the wide ones O; rings lower
    // than 0.85 of the tallest are left.
    auto both = [](const CandidatePair* list) {
        bool o = false, zero = false;
        for (int j = 0; j < kLineCandidates && list[j].code; ++j) {
            o |= list[j].code == 'O';
            zero |= list[j].code == '0';
        }
        return o && zero;
    };
    struct Ring {
        CandidatePair* list;
        int aspect, height;
    };
    std::vector<Ring> rings;
    int ring_height = 0;
    l = 0;
    for (TextLineNode* line = lines; line; line = line->next, ++l)
        for (int16_t k = 0; monospaced(l) && k < line->count; ++k) {
            CandidatePair* list = line->cands[k].pairs;
            const CharBoxNode& c = line->chars[k];
            if ((list[0].code != 'O' && list[0].code != '0') || !both(list)) continue;
            if (c.x < 0 || c.y < 0 || c.x + c.width > width || c.y + c.height > rows ||
                ZeroMark(image, stride, c.x, c.y, c.width, c.height) != 0)
                continue;
            rings.push_back({list, 1000 * c.width / std::max<int>(1, c.height), c.height});
            ring_height = std::max<int>(ring_height, c.height);
        }
    l = 0;
    for (TextLineNode* line = lines; line; line = line->next, ++l)
        for (int16_t k = 0; monospaced(l) && k < line->count; ++k) {
            CandidatePair* list = line->cands[k].pairs;
            if (!stroke(list[0].code)) continue;
            const StrokeTop t = top_of(line->chars[k]);
            uint16_t to = 0;
            if (t == kTopBar) to = 'I';
            else if (t == kTopFlag && flats > 0) to = '1';
            else if (t == kTopFlatLeft && flags > 0) to = 'l';
            if (to && to != list[0].code) PutFirst(list, to);
        }
    // A typewriter face's bold A, its apex cut flat with a serif to the
    // left, reads H or R with no A among its candidates (Courier Prime Bold
    // at 10-12 pt: H at 2,750, R at 2,891, "VHT", "Rpril"): a box so read
    // whose legs spread apart downwards is the A.
    l = 0;
    for (TextLineNode* line = lines; line; line = line->next, ++l)
        for (int16_t k = 0; monospaced(l) && k < line->count; ++k) {
            CandidatePair* list = line->cands[k].pairs;
            const CharBoxNode& c = line->chars[k];
            if (list[0].code != 'H' && list[0].code != 'R') continue;
            if (c.x < 0 || c.y < 0 || c.x + c.width > width || c.y + c.height > rows) continue;
            if (LegsSpreadDown(image, stride, c.x, c.y, c.width, c.height)) PutFirst(list, 'A');
        }
    // Not on a slanted face's lines (most of their strokes slanted): an
    // italic O's width for its height varies with the slant.
    if (rings.size() < 2 || 2 * upright <= strokes) return;
    std::vector<int> aspects;
    auto tall = [&](const Ring& r) { return 100 * r.height >= 85 * ring_height; };
    for (const Ring& r : rings)
        if (tall(r)) aspects.push_back(r.aspect);
    std::sort(aspects.begin(), aspects.end());
    int split = -1, best = 0;
    for (size_t i = 1; i < aspects.size(); ++i) {
        const int gap = 1000 * aspects[i] / std::max(1, aspects[i - 1]);
        if (gap > best) {
            best = gap;
            split = aspects[i];
        }
    }
    if (6 * best < 7 * 1000) return;
    // Each group read mostly as its code already, so the neighbour rules
    // agree on which is which: an italic face's O read right stands beside
    // a box of two rings wider still.
    int narrow = 0, narrow_zeros = 0, wide = 0, wide_os = 0;
    for (const Ring& r : rings) {
        if (!tall(r)) continue;
        if (r.aspect >= split) {
            ++wide;
            wide_os += r.list[0].code == 'O';
        } else {
            ++narrow;
            narrow_zeros += r.list[0].code == '0';
        }
    }
    if (2 * narrow_zeros <= narrow && 2 * wide_os <= wide) return;
    for (const Ring& r : rings) {
        if (!tall(r)) continue;
        const uint16_t to = r.aspect >= split ? 'O' : '0';
        if (to != r.list[0].code) PutFirst(r.list, to);
    }
}

namespace {

// Whether the band of rows [from, to) of a box holds two runs of ink apart
// in every row but one at most, with a blank gap common to all of its rows
// at least a fifth of the box's width (2 pixels or more): a letter open there
// between its stems. A row of one run must leave that gap blank too (a round
// foot's overshoot reaches a row past a straight stem's).
bool OpenBetweenStems(const uint8_t* image, int stride, int x1, int y1, int w, int from, int to) {
    int gap_lo = 0, gap_hi = w - 1, two = 0, rows = 0;
    struct Span {
        int lo, hi;
    };
    Span runs[3];
    for (int y = from; y < to; ++y, ++rows) {
        const uint8_t* r = image + static_cast<ptrdiff_t>(y1 + y) * stride;
        int n = 0;
        bool in = false;
        for (int x = 0; x < w; ++x) {
            const bool b = ZeroRowBit(r, x1 + x);
            if (b && !in) {
                if (n == 3) return false;
                runs[n++] = {x, x};
            }
            if (b) runs[n - 1].hi = x;
            in = b;
        }
        if (n == 2) {
            ++two;
            gap_lo = std::max(gap_lo, runs[0].hi + 1);
            gap_hi = std::min(gap_hi, runs[1].lo - 1);
        } else if (n != 1) {
            return false;
        }
    }
    if (two < 2 || two + 1 < rows) return false;
    if (gap_hi - gap_lo + 1 < std::max(2, w / 5)) return false;
    // The rows of one run leave the gap blank.
    for (int y = from; y < to; ++y) {
        const uint8_t* r = image + static_cast<ptrdiff_t>(y1 + y) * stride;
        for (int x = gap_lo; x <= gap_hi; ++x)
            if (ZeroRowBit(r, x1 + x)) return false;
    }
    return true;
}

// Whether the band of rows [from, to) of a box holds its ink away from its
// right side: no row inks a column of the last sixth of the width (2
// pixels at least). A u's right stem comes down to its foot; a v whose arms
// meet in a round bottom inks only the middle there.
bool NoStemAtRight(const uint8_t* image, int stride, int x1, int y1, int w, int from, int to) {
    const int margin = std::max(2, w / 6);
    bool ink = false;
    for (int y = from; y < to; ++y) {
        const uint8_t* r = image + static_cast<ptrdiff_t>(y1 + y) * stride;
        for (int x = 0; x < w; ++x) {
            if (!ZeroRowBit(r, x1 + x)) continue;
            if (x >= w - margin) return false;
            ink = true;
        }
    }
    return ink;
}

// Whether each row of [from, to) of a box holds one run of ink, all of it
// left of column `limit`.
bool OneRunLeftOf(const uint8_t* image, int stride, int x1, int y1, int w, int from, int to, int limit) {
    for (int y = from; y < to; ++y) {
        const uint8_t* r = image + static_cast<ptrdiff_t>(y1 + y) * stride;
        int runs = 0;
        bool in = false;
        for (int x = 0; x < w; ++x) {
            const bool b = ZeroRowBit(r, x1 + x);
            if (b && !in) ++runs;
            if (b && x >= limit) return false;
            in = b;
        }
        if (runs != 1) return false;
    }
    return true;
}

// Whether each row of [from, to) of a box holds one run of ink, in the left
// two fifths of its width: a stem alone there, as a k's above its arm, where
// an R's bowl reaches across.
bool StemAloneAtLeft(const uint8_t* image, int stride, int x1, int y1, int w, int from, int to) {
    return to - from >= 2 && OneRunLeftOf(image, stride, x1, y1, w, from, to, (2 * w + 4) / 5);
}

// Whether each row of the band [from, to) of a box holds one run of ink that
// leaves the last sixth of the width blank (2 pixels at least): a round
// bottom, not a stem's foot nor two feet apart.
bool OneRoundFoot(const uint8_t* image, int stride, int x1, int y1, int w, int from, int to) {
    return OneRunLeftOf(image, stride, x1, y1, w, from, to, w - std::max(2, w / 6));
}

// Joins box k + 1 of a line into box k: the union of the two boxes and
// frames, the candidates of box k; the boxes, candidates and attributes
// after it move up one.
void JoinWithNext(TextLineNode* line, int16_t k) {
    CharBoxNode &a = line->chars[k], &b = line->chars[k + 1];
    const int x2 = std::max(a.x + a.width, b.x + b.width), y2 = std::max(a.y + a.height, b.y + b.height);
    a.x = std::min(a.x, b.x);
    a.y = std::min(a.y, b.y);
    a.width = static_cast<int16_t>(x2 - a.x);
    a.height = static_cast<int16_t>(y2 - a.y);
    if (a.fx2 > a.fx1 && b.fx2 > b.fx1) {
        a.fx1 = std::min(a.fx1, b.fx1);
        a.fy1 = std::min(a.fy1, b.fy1);
        a.fx2 = std::max(a.fx2, b.fx2);
        a.fy2 = std::max(a.fy2, b.fy2);
    }
    const int16_t n = line->count;
    for (int16_t j = k + 1; j + 1 < n; ++j) {
        line->chars[j] = line->chars[j + 1];
        line->cands[j] = line->cands[j + 1];
        if (line->char_attr1) line->char_attr1[j] = line->char_attr1[j + 1];
        if (line->char_attr2) line->char_attr2[j] = line->char_attr2[j + 1];
    }
    line->count = static_cast<int16_t>(n - 1);
    for (int16_t j = 0; j < line->count; ++j) {
        line->chars[j].next = j + 1 < line->count ? &line->chars[j + 1] : nullptr;
        line->chars[j].prev = j ? &line->chars[j - 1] : nullptr;
    }
}

// Whether the rows [0, to) of a box hold ink across it: in their columns
// taken together, three fifths of the width and both of its sixths (an m's
// arches drawn at the capitals' height), where an i, t or h merged with the
// letter after it inks only a stem there.
bool InkAcrossTheTop(const uint8_t* image, int stride, int x1, int y1, int w, int to) {
    if (to < 2 || w < 6 || w > 256) return false;
    bool seen[256] = {};
    for (int y = 0; y < to; ++y) {
        const uint8_t* r = image + static_cast<ptrdiff_t>(y1 + y) * stride;
        for (int x = 0; x < w; ++x) seen[x] = seen[x] || ZeroRowBit(r, x1 + x);
    }
    const int side = std::max(1, w / 6);
    int covered = 0;
    bool left = false, right = false;
    for (int x = 0; x < w; ++x) {
        covered += seen[x];
        left = left || (seen[x] && x < side);
        right = right || (seen[x] && x >= w - side);
    }
    return left && right && 5 * covered >= 3 * w;
}

// Whether a box holds a counter closed all round: blank pixels (two at least)
// that no path of blank pixels, stepping up, down, left or right, links to
// the box's edge. `seen` and `stack` are reused from box to box.
bool ClosedCounter(const uint8_t* image, int stride, int x1, int y1, int w, int ht, std::vector<uint8_t>* seen_work,
                   std::vector<int>* stack_work) {
    if (w < 3 || ht < 3) return false;
    std::vector<uint8_t>& seen = *seen_work;
    std::vector<int>& stack = *stack_work;
    // 1 ink, 2 blank and reached from the edge.
    seen.assign(static_cast<size_t>(w) * ht, 0);
    stack.clear();
    for (int y = 0; y < ht; ++y) {
        const uint8_t* r = image + static_cast<ptrdiff_t>(y1 + y) * stride;
        for (int x = 0; x < w; ++x) seen[static_cast<size_t>(y) * w + x] = ZeroRowBit(r, x1 + x) ? 1 : 0;
    }
    auto push = [&](int x, int y) {
        uint8_t& v = seen[static_cast<size_t>(y) * w + x];
        if (v == 0) {
            v = 2;
            stack.push_back(y * w + x);
        }
    };
    for (int x = 0; x < w; ++x) push(x, 0), push(x, ht - 1);
    for (int y = 0; y < ht; ++y) push(0, y), push(w - 1, y);
    while (!stack.empty()) {
        const int at = stack.back(), x = at % w, y = at / w;
        stack.pop_back();
        if (x > 0) push(x - 1, y);
        if (x + 1 < w) push(x + 1, y);
        if (y > 0) push(x, y - 1);
        if (y + 1 < ht) push(x, y + 1);
    }
    int closed = 0;
    for (uint8_t v : seen) closed += v == 0;
    return closed >= 2;
}

// Whether the counter of a ring opens to its right: the blank pixels of the
// box's right column (its first and last rows left out, so that nothing
// goes round over the top or under the foot), filled 4-connected through
// the box's blank pixels, reach the middle row in the left half of the
// counter. `fill` is the caller's room, reused from box to box.
bool OpensToTheRight(const uint8_t* image, int stride, int x1, int y1, int w, int h, std::vector<int>* fill) {
    if (w < 6 || h < 6) return false;
    const int n = w * h;
    fill->assign(static_cast<size_t>(n) + static_cast<size_t>(n), 0);
    int* seen = fill->data();
    int* stack = seen + n;
    int top = 0;
    auto blank = [&](int x, int y) { return !ZeroRowBit(image + static_cast<ptrdiff_t>(y1 + y) * stride, x1 + x); };
    auto push = [&](int x, int y) {
        const int at = y * w + x;
        if (seen[at] || !blank(x, y)) return;
        seen[at] = 1;
        stack[top++] = at;
    };
    for (int y = 1; y < h - 1; ++y) push(w - 1, y);
    const int my = h / 2;
    while (top > 0) {
        const int at = stack[--top], x = at % w, y = at / w;
        if (y == my && 4 * x >= w && 2 * x <= w) return true;
        if (x > 0) push(x - 1, y);
        if (x + 1 < w) push(x + 1, y);
        if (y > 1) push(x, y - 1);
        if (y + 2 < h) push(x, y + 1);
    }
    return false;
}

bool XHeightLetterCode(uint16_t c) {
    return c == 'a' || c == 'c' || c == 'e' || c == 'm' || c == 'n' || c == 'o' || c == 'r' || c == 's' ||
           c == 'u' || c == 'v' || c == 'w' || c == 'x' || c == 'z';
}

}  // namespace

int line_rec_open_feet(TextLineNode* lines, const uint8_t* image, int width, int rows) {
    if (!image || width <= 0) return 0;
    const int stride = (width + 7) / 8;
    // The x-height of a line: the median height of its boxes read as letters
    // of the x-height, where it holds three of them; else that of all the
    // lines' such boxes (a paragraph's last line of a word or two: "on the",
    // "each").
    std::vector<int> heights, all, fill;
    auto median = [](std::vector<int>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    auto x_heights = [](const TextLineNode& line, std::vector<int>* out) {
        for (int16_t k = 0; k < line.count; ++k)
            if (XHeightLetterCode(line.cands[k].pairs[0].code)) out->push_back(line.chars[k].height);
    };
    auto horizontal = [](const TextLineNode& line) {
        return line.dir == kHorizontalLine && line.cands && line.chars;
    };
    // The x-height of the open c below, by the small letters whose shape no
    // capital shares: before the case pass a capital C, O, S, V, W or X reads
    // in the small case, and on lines of random words they raised the median
    // so far that a capital G passed for a letter of the x-height ("FlXGK"
    // read "FlXCK").
    auto own_shapes = [](const TextLineNode& line, std::vector<int>* out) {
        for (int16_t k = 0; k < line.count; ++k) {
            const uint16_t c = line.cands[k].pairs[0].code;
            if (c == 'a' || c == 'e' || c == 'm' || c == 'n' || c == 'r') out->push_back(line.chars[k].height);
        }
    };
    std::vector<int> small_all;
    for (const TextLineNode* line = lines; line; line = line->next)
        if (horizontal(*line)) x_heights(*line, &all), own_shapes(*line, &small_all);
    if (all.size() < 3) return 0;
    const int page_xh = median(all);
    const int page_small = small_all.size() >= 3 ? median(small_all) : 0;
    // A book face that draws its M as an m with arches and its P as a p
    // standing on the baseline, both of the capitals' height; its k's arm
    // and leg join the stem in a loop, like a small R; its v is a narrow u
    // whose arms meet in a round bottom, with no right stem. A box read m or
    // p whose foot is on the baseline and whose top stands a sixth of the
    // x-height over it is the capital (a p descends from the x-height, an m
    // stops there); a box read R whose rows over the x-height hold its stem
    // alone is k (an R's bowl reaches across its top), and so is a box read
    // h that reaches over the x-height and closes a counter; a u or U of the
    // x-height whose lowest rows hold no ink at its right side is v. Each
    // only where the letter, or for v and M a capital of the shape, is among
    // the candidates.
    std::vector<uint8_t> counter_work;
    std::vector<int> counter_stack;
    auto book_forms = [&](CandidatePair* list, const CharBoxNode& c, int xh, int base) {
        if (c.x < 0 || c.y < 0 || c.x + c.width > width || c.y + c.height > rows || c.width < 6) return;
        const uint16_t code = list[0].code;
        const int band = std::max(3, xh / 8), foot = c.y + c.height;
        const bool on_base = std::abs(foot - base) <= std::max(1, xh / 10);
        const bool over_x = 6 * (base - c.y) >= 7 * xh;
        auto among = [&](uint16_t a, uint16_t b) {
            for (int j = 1; j < kLineCandidates && list[j].code; ++j)
                if (list[j].code == a || list[j].code == b) return true;
            return false;
        };
        uint16_t to = 0;
        if ((code == 'm' || code == 'p') && on_base && over_x) {
            // An m so tall may read its capital's neighbours H and N with no
            // M among them (12 pt).
            to = code == 'm' ? 'M' : 'P';
            if (code == 'm' ? (!among('M', 'N') && !among('H', 'H')) ||
                                  !InkAcrossTheTop(image, stride, c.x, c.y, c.width, base - c.y - xh)
                            : !among('P', 'P'))
                to = 0;
        } else if (code == 'R' && on_base && over_x && among('k', 'k') &&
                   StemAloneAtLeft(image, stride, c.x, c.y, c.width, 0, base - c.y - xh - 1)) {
            to = 'k';
        } else if (code == 'h' && on_base && over_x && among('k', 'k') &&
                   ClosedCounter(image, stride, c.x, c.y, c.width, c.height, &counter_work, &counter_stack)) {
            // The loop read as an h's arch, more often in serif faces; an h
            // closes no counter.
            to = 'k';
        } else if ((code == 'u' || code == 'U') && on_base && 20 * c.height >= 17 * xh && 20 * c.height <= 23 * xh &&
                   among('v', 'V') && NoStemAtRight(image, stride, c.x, c.y, c.width, c.height - band, c.height)) {
            to = 'v';
        }
        if (to) PutFirst(list, to);
    };
    std::vector<int> feet;
    int joined = 0;
    for (TextLineNode* line = lines; line; line = line->next) {
        if (!horizontal(*line)) continue;
        heights.clear();
        x_heights(*line, &heights);
        const int xh = heights.size() >= 3 ? median(heights) : page_xh;
        // The line's baseline: the median foot of its letters of the
        // x-height, where it holds three of them.
        feet.clear();
        for (int16_t k = 0; k < line->count; ++k)
            if (XHeightLetterCode(line->cands[k].pairs[0].code))
                feet.push_back(line->chars[k].y + line->chars[k].height);
        const int base = feet.size() >= 3 ? median(feet) : -1;
        // Such a face's w is two round v's joined, cut into two boxes: the
        // left read u, U or c, the right half of the second v read J, ) or D.
        // Both of the x-height on the baseline and touching, the pair wider
        // than high, the right box's lowest rows one round bottom clear of
        // its right side (an n's two feet, a J's or a u's stem reach down
        // there; the left box's foot is cut at the second v's bottom), they
        // are the w.
        for (int16_t k = 0; base >= 0 && k + 1 < line->count; ++k) {
            const CharBoxNode &a = line->chars[k], &b = line->chars[k + 1];
            const uint16_t ca = line->cands[k].pairs[0].code, cb = line->cands[k + 1].pairs[0].code;
            if ((ca != 'u' && ca != 'U' && ca != 'c') || (cb != 'J' && cb != ')' && cb != 'D')) continue;
            if (a.x < 0 || a.y < 0 || b.y < 0 || b.x + b.width > width || a.y + a.height > rows ||
                b.y + b.height > rows || b.x > a.x + a.width + 1 || b.x < a.x + a.width / 2)
                continue;
            const int band = std::max(3, xh / 8), tol = std::max(1, xh / 10);
            auto of_x = [&](const CharBoxNode& c) {
                return 20 * c.height >= 17 * xh && 20 * c.height <= 23 * xh && std::abs(c.y + c.height - base) <= tol;
            };
            const int span = b.x + b.width - a.x;
            if (!of_x(a) || !of_x(b) || 5 * span < 6 * std::max(a.height, b.height) || a.width < 6 || b.width < 4)
                continue;
            if (!OneRoundFoot(image, stride, b.x, b.y, b.width, b.height - band, b.height)) continue;
            PutFirst(line->cands[k].pairs, 'w');
            JoinWithNext(line, k);
            ++joined;
        }
        heights.clear();
        own_shapes(*line, &heights);
        const int small_xh = heights.size() >= 3 ? median(heights) : page_small;
        for (int16_t k = 0; k < line->count; ++k) {
            CandidatePair* list = line->cands[k].pairs;
            const uint16_t code = list[0].code;
            if (base >= 0 && (code == 'u' || code == 'U' || code == 'm' || code == 'p' || code == 'R' || code == 'h')) {
                book_forms(list, line->chars[k], xh, base);
                continue;
            }
            if (code != 'D' && code != 'b' && code != 'a' && code != 'o' && code != 'O' && code != 'q' &&
                code != '0' && code != 'G' && code != 0x815A)
                continue;
            const CharBoxNode& c = line->chars[k];
            if (c.x < 0 || c.y < 0 || c.x + c.width > width || c.y + c.height > rows || c.width < 8) continue;
            const bool of_the_x_height = 20 * c.height >= 17 * xh && 20 * c.height <= 23 * xh;
            const int band = std::max(3, xh / 8);
            uint16_t to = 0;
            // A face whose n and h curve the foot of their right stem in to
            // the left, without a serif, draws them as a D or b open at the
            // foot between the stems ("seDt", "tbe"); a D or b is closed
            // there. Its u is the mirror, open at the top, read q, o or 0
            // (then a or o by the letter rules: "Harboar", "op"); an a, o, q
            // or 0 is closed there. Not after the case pass: a line whose n
            // read D counts them among its capitals, and its I before an n
            // read D stays l ("lD").
            if (code == 'D' && of_the_x_height &&
                OpenBetweenStems(image, stride, c.x, c.y, c.width, c.height - band, c.height))
                to = 'n';
            else if (code == 'b' && 10 * c.height >= 12 * xh &&
                     OpenBetweenStems(image, stride, c.x, c.y, c.width, c.height - band, c.height))
                to = 'h';
            else if ((code == 'a' || code == 'o' || code == 'O' || code == '0' || code == 'q') && of_the_x_height &&
                     OpenBetweenStems(image, stride, c.x, c.y, c.width, 0, band))
                to = 'u';
            // A typewriter face's c whose top terminal is a round ball that
            // nearly closes its ring reads G, o or the ideographic zero with
            // no c among its candidates ("offiGe", "Gover", "offioe"); a ring
            // of the x-height whose counter opens to the right, between the
            // ball and the lower terminal, is c. An o or 0 is closed, a G
            // stands at the capitals' height.
            if (!to && code != 'D' && code != 'b' && code != 'a' && code != 'q' && 20 * c.height >= 17 * small_xh &&
                20 * c.height <= 23 * small_xh &&
                OpensToTheRight(image, stride, c.x, c.y, c.width, c.height, &fill)) {
                PutFirst(list, 'c');
                continue;
            }
            // Only where the letter is among the box's candidates: the
            // classifier saw its shape too.
            bool among = false;
            for (int j = 1; to && j < kLineCandidates && list[j].code && !among; ++j) among = list[j].code == to;
            if (among) PutFirst(list, to);
        }
    }
    return joined;
}

void line_rec_vertical_codes(TextLineNode* lines, int ncand) {
    line_rec_for_each_char(lines, [&](TextLineNode& line, int16_t c) {
        CandidatePair* pairs = line.cands[c].pairs;
        for (int j = 0; j < ncand && pairs[j].code; ++j) pairs[j].code = private_to_sjis_symbol(pairs[j].code);
    });
}

void line_rec_mark_unique_codes(TextLineNode* lines, int ncand) {
    line_rec_for_each_char(lines, [&](TextLineNode& line, int16_t c) { checkchar_mark_unique_codes(line.cands[c].pairs, ncand); });
}
