/*
 * Reads horizontal text lines as characters on an even grid. For each line, Recognise builds a
 * column ink profile, ChooseGrids searches and refines pitch and offset pairs, and ReadGrid cuts
 * the boxes at a grid, joins the pieces into cells and has them classified. KeepBetter retains the
 * read with the lowest mean distance, and WriteResult replaces the line's boxes and candidates
 * with its path. The strict form validates grids before reading and judges the winner afterwards,
 * while the lenient form falls back to the line's own boxes. Distances and profile scores both
 * count as better when smaller.
 */
#include "ocr/Lineexe/Eqpitch.h"

#include "ocr/Lineexe/CandidatePostCheck.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/CutHypotheses.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/LineRecords.h"
#include "ocr/Lineexe/PathSearch.h"
#include "ocr/Lineexe/SizeGroups.h"
#include "ocr/Lineexe/TouchingSplit.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/CharConfidence.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

int Trunc(float v) { return static_cast<int>(v); }
int EqpitchRight(const CharBoxNode& b) { return b.x + b.width - 1; }
int EqpitchBottom(const CharBoxNode& b) { return b.y + b.height - 1; }

// Makes a plain array walkable as a list. The links point into the array, so it has to be linked
// again after a copy, and its nodes cannot be freed one by one.
void Link(CharBoxNode* boxes, int n) {
    for (int i = 0; i < n; ++i) {
        boxes[i].next = i + 1 < n ? &boxes[i + 1] : nullptr;
        boxes[i].prev = i ? &boxes[i - 1] : nullptr;
    }
}

// The score 255 marks a record as unused. The search stores nothing at or above that score, so
// unused records sort behind every used one and a loop may stop at the first of them.
PitchCandidate Empty() { return {kEmptyPitchScore, kEmptyPitchScore, 255, 0, 0}; }
bool IsEmpty(const PitchCandidate& c) { return c.score == kEmptyPitchScore; }

// The sort is stable, so grids with equal scores keep their order. After the pitch search that
// means the grid with fewer steps comes first.
void SortByScore(PitchCandidate* c, int n) {
    std::stable_sort(c, c + n, [](const PitchCandidate& a, const PitchCandidate& b) { return a.score < b.score; });
}

// One read of a line on a grid: its cells, hypotheses, slots and path.
struct GridRead {
    CharBoxNode* cells = nullptr;
    int cell_count = 0;
    CutHypothesis* hyps = nullptr;
    CandidatePair* slots = nullptr;
    // Points into hyps and is chained through its next fields, so it has no allocation of its own
    // and dies with hyps.
    CutHypothesis* path = nullptr;
    int path_length = 0;
    // The largest int stands for "nothing read". It can never be strictly below another mean, so
    // an unread grid loses every comparison in KeepBetter.
    int mean = 0x7FFFFFFF;
    // Resetting the whole record after the release also puts mean back to its worst value, so the
    // same variable can take the next grid.
    void Free() {
        OCR_FREE(cells);
        OCR_FREE(hyps);
        OCR_FREE(slots);
        *this = GridRead{};
    }
};

// Settings shared by the stages of one call. It holds a reference to the caller's arguments and
// must not outlive them.
struct EqpitchContext {
    const LineRecogniserArgs& a;
    RecognitionWork* work;
    int ncand;
    bool sjis_checks;
};

// Reads the cells of a grid (taken over by `read`): one hypothesis per cell,
// a narrow first or last cell also with its neighbour, the best path.
int32_t ReadCells(const EqpitchContext& cx, const TextLineNode& line, int h, CharBoxNode* cells, int n, GridRead* read) {
    // Ownership is taken before anything can fail, so on an early return the caller's Free
    // releases the cells together with whatever else was allocated.
    read->cells = cells;
    read->cell_count = n;
    // With no cells the mean stays at its worst value, and KeepBetter then discards this read.
    if (n <= 0) return REC_OK;
    // Room for n single cells plus at most two pairs, one at each end of the line.
    read->hyps = static_cast<CutHypothesis*>(OCR_CALLOC(static_cast<size_t>(n) + 2, sizeof(CutHypothesis)));
    read->slots = static_cast<CandidatePair*>(
        OCR_CALLOC((static_cast<size_t>(n) + 2) * HYP_CANDIDATES, sizeof(CandidatePair)));
    if (!read->hyps || !read->slots) return REC_NO_MEMORY;
    // A shallow copy stands in for the line: it keeps the line's extents but lists the grid cells,
    // so the real line stays unchanged until WriteResult. Clearing next confines the callees to
    // this one line.
    TextLineNode grid = line;
    grid.chars = cells;
    grid.count = static_cast<int16_t>(n);
    grid.next = nullptr;
    // The hypotheses follow the next links, so the cells must already be linked.
    const int singles = hyp_single_boxes(read->hyps, cells, n);
    int all = singles;
    // Adds a hypothesis covering two adjacent cells, with the union of their boxes. Coordinates
    // are inclusive, hence the right and bottom helpers.
    const auto pair = [&](int first) {
        CutHypothesis& p = read->hyps[all++];
        const CharBoxNode &l = cells[first], &r = cells[first + 1];
        p.first = static_cast<int16_t>(first);
        p.last = static_cast<int16_t>(first + 1);
        p.x1 = std::min(l.x, r.x);
        p.y1 = std::min(l.y, r.y);
        p.x2 = static_cast<int16_t>(std::max(EqpitchRight(l), EqpitchRight(r)));
        p.y2 = static_cast<int16_t>(std::max(EqpitchBottom(l), EqpitchBottom(r)));
    };
    if (n >= 2) {
        // An end cell narrower than a fifth of the line height may be a sliver that the grid cut
        // off its neighbour. With h = 40, widths up to 7 qualify. The single cells stay in the
        // list, so the path search decides between the two readings.
        const bool first_pair = cells[0].width < 0.2 * h;
        if (first_pair) pair(0);
        // With two cells both narrow, the first and last pair are the same, so the second is not
        // added.
        if (cells[n - 1].width < 0.2 * h && !(n == 2 && first_pair)) pair(n - 2);
    }
    const int32_t r = hyp_classify(read->hyps, all, read->slots, grid, cx.ncand, cx.a.image,
                                   static_cast<uint16_t>(cx.a.width), h, h, nullptr, cx.work);
    if (r != REC_OK) return r;
    read->path = kdrec_best_path(read->hyps, all, 1, &grid, cx.work);
    long sum = 0;
    for (CutHypothesis* p = read->path; p; p = p->next, ++read->path_length) sum += p->cands[0].dist;
    // The mean of the best distances along the path makes grids with different numbers of cells
    // comparable: 900, 1100 and 1300 give 1100. An empty path keeps the worst value.
    read->mean = read->path_length ? static_cast<int>(sum / read->path_length) : 0x7FFFFFFF;
    return REC_OK;
}

// Cuts the line at a grid and reads it.
int32_t ReadGrid(const EqpitchContext& cx, const TextLineNode& line, int h, const PitchCandidate& g, GridRead* read) {
    int32_t st = REC_OK;
    int pieces = 0, cells = 0;
    // Both stages return null on failure with st already set, so st is passed on as it is.
    CharBoxNode* cut = eqpitch_split_boxes(line, g.pitch, g.offset, &pieces, &st);
    if (!cut) return st;
    CharBoxNode* grouped = eqpitch_group_cells(cut, pieces, g.pitch, g.offset, &cells, &st);
    OCR_FREE(cut);
    if (!grouped) return st;
    // The grouped cells now belong to read, also when ReadCells fails.
    return ReadCells(cx, line, h, grouped, cells, read);
}

// Keeps `current` when it reads strictly better than `best`.
void KeepBetter(GridRead* best, GridRead* current) {
    // On a tie the earlier read stays. Grids are read in ascending profile score, so that is the
    // one whose cuts cross less ink.
    if (current->mean < best->mean) {
        // The arrays change owner by plain assignment. The source is then reset, since otherwise
        // both records would free the same memory.
        best->Free();
        *best = *current;
        *current = GridRead{};
    } else {
        current->Free();
    }
}

// Up to EQPITCH_MAX_CANDIDATES refined grids of a line, sorted by score.
int32_t ChooseGrids(const TextLineNode& line, const uint16_t* profile, int h, PitchCandidate kept[]) {
    int32_t st = REC_OK;
    int count = 0;
    PitchCandidate* all = eqpitch_find_pitches(line, profile, h, &count, &st);
    if (!all) return st;
    int n = 0;
    // The limit counts kept grids, not examined ones, so a dropped duplicate makes room for a
    // later record.
    for (int i = 0; i < count && n < EQPITCH_MAX_CANDIDATES && !IsEmpty(all[i]); ++i) {
        PitchCandidate c = all[i];
        // A score of 0 cannot be improved, as profile values are unsigned.
        if (c.score > 0) eqpitch_refine_pitch(line, profile, &c);
        bool seen = false;
        // Refining can lead records with different step counts to the same result. Equal score and
        // equal cuts are taken as the same grid.
        for (int k = 0; k < n && !seen; ++k) seen = kept[k].score == c.score && kept[k].cuts == c.cuts;
        if (!seen) kept[n++] = c;
    }
    for (int k = n; k < EQPITCH_MAX_CANDIDATES; ++k) kept[k] = Empty();
    // Refinement lowers scores by different amounts, so the order found by the search no longer
    // holds and is restored here.
    SortByScore(kept, EQPITCH_MAX_CANDIDATES);
    OCR_FREE(all);
    return REC_OK;
}

// The line's column profile over x1 .. x2 (indexed from x1), or null.
uint16_t* LineProfile(const EqpitchContext& cx, const TextLineNode& line, uint16_t** block) {
    *block = static_cast<uint16_t*>(OCR_CALLOC(static_cast<size_t>(std::max<int>(line.x2, 0)) + 1, sizeof(uint16_t)));
    // The block starts at image column 0 and the returned pointer lies x1 entries inside it.
    // Callers must therefore free the block, not the profile.
    if (!*block) return nullptr;
    column_projection(cx.a.image, cx.a.width, SplitRect{line.x1, line.y1, line.x2, line.y2}, *block);
    return *block + line.x1;
}

// Cells of a grid into a segmentation candidate (at most 31).
void FillSegmentation(SegmentationCandidate& s, const CharBoxNode* cells, int n, const PitchCandidate& g) {
    // Clearing everything supplies the four zeros that end the cell list. At most 31 of the 50
    // rows are filled, so an end mark remains.
    std::memset(&s, 0, sizeof s);
    for (int i = 0; i < std::min(n, kEqpitchCellsFilled); ++i) {
        s.cells[i][0] = cells[i].x;
        s.cells[i][1] = cells[i].y;
        s.cells[i][2] = cells[i].width;
        s.cells[i][3] = cells[i].height;
    }
    s.grid = g;
}

int CellCount(const SegmentationCandidate& s) {
    int n = 0;
    while (n < kEqpitchCellRoom && (s.cells[n][0] | s.cells[n][1] | s.cells[n][2] | s.cells[n][3])) ++n;
    return n;
}

// The post-checks of the path and the result into the line; false when the
// callback asked to stop.
bool WriteResult(const EqpitchContext& cx, TextLineNode& line, GridRead& best, int h, int32_t* st) {
    GlobalData* g = cx.work->global;
    // The checks along the path start from the saved code, whatever reading several grids left in
    // prev_code.
    if (cx.sjis_checks) cx.work->prev_code = cx.work->prev_code_saved;
    for (CutHypothesis* p = best.path; p; p = p->next) {
        if (cx.sjis_checks) {
            const int16_t ink[4] = {p->x1, p->y1, p->x2, p->y2};
            const int16_t frame[4] = {p->fx1, p->fy1, p->fx2, p->fy2};
            checkchar2_fix_candidates(ink, frame, p->cands, 1, cx.ncand, h, cx.a.image, cx.a.width, cx.work);
        }
        checkchar_mark_unique_codes_line(p->cands, cx.ncand);
        if (cx.sjis_checks) g->category_word |= g->twin_categories;
    }
    g->category_word &= ~g->twin_categories;

    // The arrays are sized by path_length, and the loop below fills one entry per path node, so
    // the count must match the chain exactly.
    const int n = best.path_length;
    auto* cands = static_cast<CandidateNode*>(OCR_CALLOC(std::max(n, 1), sizeof(CandidateNode)));
    auto* boxes = static_cast<CharBoxNode*>(OCR_CALLOC(std::max(n, 1), sizeof(CharBoxNode)));
    if (!cands || !boxes) {
        OCR_FREE(cands);
        OCR_FREE(boxes);
        *st = REC_NO_MEMORY;
        return false;
    }
    int k = 0, readable = 0;
    for (CutHypothesis* p = best.path; p; p = p->next, ++k) {
        std::memcpy(cands[k].pairs, p->cands, sizeof(CandidatePair) * static_cast<size_t>(cx.ncand));
        CharBoxNode& b = boxes[k];
        b.x = p->x1;
        b.y = p->y1;
        b.width = static_cast<int16_t>(p->x2 - p->x1 + 1);
        b.height = static_cast<int16_t>(p->y2 - p->y1 + 1);
        b.fx1 = p->fx1;
        b.fy1 = p->fy1;
        b.fx2 = p->fx2;
        b.fy2 = p->fy2;
        // Keeps the index of the first grid cell that this character covers.
        b.spare = static_cast<uint16_t>(p->first);
        const uint16_t code = cands[k].pairs[0].code;
        // Counts the characters for the report. The reporting loop must skip by the same test, or
        // it would write past the end of the array.
        readable += code != CODE_NONE && code != CODE_REJECT ? 1 : 0;
    }
    Link(boxes, n);
    // The old arrays go only after both new ones exist, so running out of memory above leaves the
    // line as it was.
    OCR_FREE(line.chars);
    OCR_FREE(line.cands);
    line.chars = n ? boxes : nullptr;
    // An empty path leaves a line with null chars and a count of 0, but still with a one-element
    // candidate array.
    if (!n) OCR_FREE(boxes);
    line.cands = cands;
    line.count = static_cast<int16_t>(n);
    if (!cx.a.callback || readable == 0) return true;

    // The line already holds its new characters here, so a failed allocation loses the report and
    // not the result.
    auto* report = static_cast<OcrCharResult*>(OCR_CALLOC(static_cast<size_t>(readable), sizeof(OcrCharResult)));
    if (!report) {
        *st = REC_NO_MEMORY;
        return false;
    }
    // The origin packs x in the low and y in the high 16 bits, both signed: 0x0014000A shifts the
    // boxes by x = 10 and y = 20.
    const int ox = static_cast<int16_t>(cx.a.origin & 0xFFFF), oy = static_cast<int16_t>(cx.a.origin >> 16);
    int r = 0;
    for (int c = 0; c < n; ++c) {
        const CandidatePair* pairs = line.cands[c].pairs;
        if (pairs[0].code == CODE_NONE || pairs[0].code == CODE_REJECT) continue;
        OcrCharResult& out = report[r++];
        for (int j = 0; j < std::min(cx.ncand, kLineCandidates); ++j) out.candidates[j] = {pairs[j].code, pairs[j].dist};
        out.confidence = static_cast<int32_t>(char_confidence_from_distance(&pairs[0].code) * 1000.0f);
        const CharBoxNode& b = line.chars[c];
        out.box = {static_cast<uint16_t>(b.x + ox), static_cast<uint16_t>(b.y + oy),
                   static_cast<uint16_t>(EqpitchRight(b) + ox), static_cast<uint16_t>(EqpitchBottom(b) + oy)};
        out.second_box = {static_cast<uint16_t>(b.fx1 + ox), static_cast<uint16_t>(b.fy1 + oy),
                          static_cast<uint16_t>(b.fx2 + ox), static_cast<uint16_t>(b.fy2 + oy)};
    }
    // The report is freed right after the call, so the callback has to copy what it wants to keep.
    // A return of 0 asks to stop.
    const bool go = reinterpret_cast<OcrProgressFn>(cx.a.callback)(readable, report) != 0;
    OCR_FREE(report);
    return go;
}

// The strict form's last checks on the best grid: its cells trimmed to
// their ink rows (specks of at most 3 x 3 leave the path), then the
// reading judged. REC_OK or REC_LIMIT.
int32_t TrimAndJudge(const EqpitchContext& cx, GridRead& best) {
    // link addresses the pointer that leads to the current node, so a node can be unlinked without
    // a special case for the head.
    CutHypothesis** link = &best.path;
    // Recounted during the walk because WriteResult sizes its arrays by it and specks may drop
    // out.
    best.path_length = 0;
    // The mean still includes specks removed below. An empty read has the largest mean and is
    // therefore poor as well.
    bool poor = best.mean > 1300;
    while (*link) {
        CutHypothesis* p = *link;
        CharBoxNode piece{};
        piece.x = p->x1;
        piece.y = p->y1;
        piece.width = static_cast<int16_t>(p->x2 - p->x1 + 1);
        piece.height = static_cast<int16_t>(p->y2 - p->y1 + 1);
        int top = 0, bottom = 0;
        trim_piece_rows(cx.a.image, cx.a.width, piece.y, piece.height, &top, &bottom, piece);
        const int height = piece.height - top - bottom;
        // The box shrinks only if some rows remain; a piece that would be trimmed away entirely
        // keeps its rows. The classification frame is not changed.
        if (height > 0 && height < piece.height) {
            p->y1 = static_cast<int16_t>(p->y1 + top);
            p->y2 = static_cast<int16_t>(p->y2 - bottom);
        }
        // The test uses the trimmed height, so a piece 3 wide and 10 high with 2 ink rows is
        // dropped. Its distance does not count against the line.
        if (piece.width <= 3 && (height > 0 ? height : piece.height) <= 3) {
            *link = p->next;
            continue;
        }
        // A single badly read character makes the whole line poor, even when the mean is good.
        poor = poor || p->cands[0].dist > 1500;
        ++best.path_length;
        link = &p->next;
    }
    return poor ? REC_LIMIT : REC_OK;
}

// Handles the lines one after another and stops at the first failure. Finished lines keep their
// new characters, although the return value is then 0.
int Recognise(const LineRecogniserArgs& a, bool strict) {
    int32_t dummy = REC_OK;
    int* status = a.status ? a.status : &dummy;
    *status = REC_OK;
    RecognitionWork* work = a.work;
    GlobalData* g = work->global;
    const EqpitchContext cx{a, work, std::min(a.candidates, kLineCandidates),
                     (code_page_bits & kCodePageShiftJis) &&
                         !(static_cast<uint16_t>(g->dictionary_flags) & kOptShiftJisPostCheckOff)};
    if (cx.sjis_checks) work->prev_code = work->prev_code_saved = 0;
    int total = 0;
    for (TextLineNode* line = a.lines; line; line = line->next) {
        // WriteResult clears these bits at the end of a line, so they are set again for the next
        // one.
        if (cx.sjis_checks) g->category_word |= g->twin_categories;
        if (!line->chars || line->count <= 0) continue;
        int32_t sorted = REC_OK;
        line->chars = boxes_sort_link(line->chars, 0, line->count, &sorted);
        const int h = checkchar_line_max_height(line);
        uint16_t* block = nullptr;
        GridRead best, current;
        SegmentationCandidate* segs = nullptr;
        // The common exit releases all that the current line holds. A stop by the callback uses it
        // too, with REC_OK as the status.
        const auto fail = [&](int32_t s) {
            OCR_FREE(block);
            OCR_FREE(segs);
            best.Free();
            current.Free();
            *status = s;
            return 0;
        };
        const uint16_t* profile = LineProfile(cx, *line, &block);
        if (!profile) return fail(REC_NO_MEMORY);
        PitchCandidate grids[EQPITCH_MAX_CANDIDATES];
        if (const int32_t r = ChooseGrids(*line, profile, h, grids)) return fail(r);
        int32_t r = REC_OK;
        if (strict) {
            segs = static_cast<SegmentationCandidate*>(
                OCR_CALLOC(EQPITCH_MAX_CANDIDATES, sizeof(SegmentationCandidate)));
            if (!segs) return fail(REC_NO_MEMORY);
            int n = 0;
            // First pass of the strict form: cells are computed for validation alone, so irregular
            // grids are turned down before the classifier runs.
            for (; n < EQPITCH_MAX_CANDIDATES && !IsEmpty(grids[n]); ++n) {
                int pieces = 0, cells = 0;
                CharBoxNode* cut = eqpitch_split_boxes(*line, grids[n].pitch, grids[n].offset, &pieces, &r);
                if (!cut) return fail(r);
                CharBoxNode* grouped = eqpitch_group_cells(cut, pieces, grids[n].pitch, grids[n].offset, &cells, &r);
                OCR_FREE(cut);
                if (!grouped) return fail(r);
                FillSegmentation(segs[n], grouped, cells, grids[n]);
                OCR_FREE(grouped);
            }
            // No regular grid ends the call before anything of this line is classified.
            if (eqpitch_validate_candidates(segs, n) == 0) return fail(REC_LIMIT);
            eqpitch_drop_duplicates(segs, n);
            for (int k = 0; k < n; ++k) {
                if (segs[k].status != 1) continue;
                // The grid is cut afresh, because the segmentation record holds at most 31 cells
                // without their links.
                if ((r = ReadGrid(cx, *line, h, grids[k], &current))) return fail(r);
                KeepBetter(&best, &current);
            }
            if ((r = TrimAndJudge(cx, best))) return fail(r);
        } else {
            for (int k = 0; k < EQPITCH_MAX_CANDIDATES && !IsEmpty(grids[k]); ++k) {
                if ((r = ReadGrid(cx, *line, h, grids[k], &current))) return fail(r);
                KeepBetter(&best, &current);
            }
            // Also reached when grids were read but none gave a path, since such reads never
            // replace the empty best.
            if (!best.cells) {
                // No grid at all: the line's own boxes are its characters.
                auto* own = static_cast<CharBoxNode*>(OCR_CALLOC(line->count, sizeof(CharBoxNode)));
                if (!own) return fail(REC_NO_MEMORY);
                int n = 0;
                for (const CharBoxNode* b = line->chars; b && n < line->count; b = b->next) own[n++] = *b;
                Link(own, n);
                if ((r = ReadCells(cx, *line, h, own, n, &best))) return fail(r);
            }
        }
        int32_t st = REC_OK;
        const bool go = WriteResult(cx, *line, best, h, &st);
        if (st != REC_OK) return fail(st);
        total += line->count;
        // The line's result is already written and stays, but the call returns 0.
        if (!go) return fail(REC_OK);
        OCR_FREE(block);
        OCR_FREE(segs);
        best.Free();
    }
    return static_cast<uint16_t>(total);
}

}  // namespace

// Walks the cuts and averages the profile under them. A low mean says that the cuts fall into gaps
// between characters.
float eqpitch_mean_at_cuts(const uint16_t* profile, int width, float pitch, int offset, int* steps_out) {
    double sum = 0;
    int steps = 0, i = 0;
    float c = 0;
    if (pitch <= 0 || width <= 0) {
        if (steps_out) *steps_out = 0;
        return kEmptyPitchScore;
    }
    for (;;) {
        // The first step only places the first cut; each later one samples the current cut and
        // then moves on. Width 100, pitch 30 and offset 0 sample columns 30, 60 and 90 in 4 steps,
        // and the sum is divided by 4. A first cut at or beyond the width gives 1 step and mean 0.
        if (steps == 0) {
            c = pitch - static_cast<float>(offset);
            i += Trunc(pitch - static_cast<float>(offset));
        } else {
            if (i >= 0 && i < width) sum += profile[i];
            c += pitch;
            i += Trunc(pitch);
            // Keeps the integer column level with the exact position when fractions add up. Pitch
            // 10.5 goes from 10 to 20, and as c is 21.0 the column becomes 21.
            if (Trunc(c) > i) ++i;
        }
        ++steps;
        if (c >= static_cast<float>(width)) break;
    }
    if (steps_out) *steps_out = steps;
    return static_cast<float>(sum / steps);
}

// Keeps the best grid per step count instead of one overall, so that a coarse and a fine grid both
// survive to be read.
PitchCandidate* eqpitch_find_pitches(const TextLineNode& line, const uint16_t* profile, int height, int* count,
                                     int32_t* status) {
    const int w = line.x2 - line.x1 + 1;
    const int p0 = std::max(Trunc(static_cast<float>(height) * 0.5f), 1);
    int boxes = 0, wide = 0, last_wide = 0, normal = 0;
    for (const CharBoxNode* b = line.chars; b; b = b->next, ++boxes) {
        if (!b->next) continue;
        const int gap = b->next->x - (b->x + b->width);
        // Gaps of at least one and a half heights are treated as blanks and kept apart, so that a
        // single one does not stretch the pitch range.
        if (gap >= 1.5 * height) {
            ++wide;
            last_wide = gap;
        } else {
            normal = std::max(normal, gap);
        }
    }
    // When wide gaps make up 30 % or more of the gaps, the line counts as widely spaced and the
    // last wide gap extends the search; otherwise the largest normal gap does.
    const int g = wide < 0.3 * (boxes - 1) ? normal : last_wide;
    const int p1 = height + g;
    // One record per possible step count. Height 40, gap 5 and width 300 give pitches 20 to 45 and
    // 326 / 20 + 3 = 19 records.
    const int m = std::max((p1 - p0 + 1 + w) / p0, 0) + 3;
    auto* records = static_cast<PitchCandidate*>(OCR_CALLOC(m, sizeof(PitchCandidate)));
    if (!records) {
        *status = REC_NO_MEMORY;
        return nullptr;
    }
    for (int k = 0; k < m; ++k) records[k] = Empty();
    for (float p = static_cast<float>(p0); p <= static_cast<float>(p1); p += 0.5f) {
        for (int o = 0; o <= Trunc(p); ++o) {
            int steps = 0;
            const float mean = eqpitch_mean_at_cuts(profile, w, p, o, &steps);
            // The strict comparison keeps the first grid among equals: the smaller pitch, then the
            // smaller offset.
            if (steps < m && mean < records[steps].score) records[steps] = {mean, p, o, steps, 0};
        }
    }
    SortByScore(records, m);
    *count = m;
    return records;
}

// Picks a direction by trying up to 0.3 either way, then walks on in that direction while the
// score falls. The offset stays fixed, and a grid without any improvement is left untouched.
void eqpitch_refine_pitch(const TextLineNode& line, const uint16_t* profile, PitchCandidate* cand) {
    const int w = line.x2 - line.x1 + 1;
    struct Try {
        float mean, pitch;
        int steps;
        bool found;
    };
    const auto best_try = [&](float base, float sign, float below) {
        Try t{below, base, 0, false};
        for (float d : {0.1f, 0.2f, 0.3f}) {
            const float p = base + sign * d;
            // Pitches below 1 are never tried: the cutting loops advance by the pitch and need it
            // positive to end.
            if (p < 1.0f) break;
            int steps = 0;
            const float m = eqpitch_mean_at_cuts(profile, w, p, cand->offset, &steps);
            if (m < below) t = {m, p, steps, true};  // the last improving try
        }
        return t;
    };
    const Try up = best_try(cand->pitch, 1, cand->score), down = best_try(cand->pitch, -1, cand->score);
    if (!up.found && !down.found) return;
    // The direction with the lower mean wins; a tie goes to the smaller pitch.
    const float sign = down.found && (!up.found || down.mean <= up.mean) ? -1.0f : 1.0f;
    Try best = sign < 0 ? down : up;
    float base = cand->pitch;
    for (int round = 0; round < w * 4 + 4; ++round) {
        // Each round continues where the last tries ended: from 20.0 upwards the first tries reach
        // 20.3, and the next are 20.4, 20.5 and 20.6.
        base += sign * 0.3f;
        Try round_best = best;
        bool improved = false;
        for (float d : {0.1f, 0.2f, 0.3f}) {
            const float p = base + sign * d;
            if (p < 1.0f) break;
            int steps = 0;
            const float m = eqpitch_mean_at_cuts(profile, w, p, cand->offset, &steps);
            // Unlike in the first tries, the lowest mean of the round wins here.
            if (m < round_best.mean) {
                round_best = {m, p, steps, true};
                improved = true;
            }
        }
        if (!improved) break;
        best = round_best;
    }
    cand->score = best.mean;
    cand->pitch = best.pitch;
    cand->cuts = best.steps;
}

// Comparing instead of subtracting keeps small differences: 0.25 against 0.75 gives -1, where a
// difference cast to int would be 0.
int eqpitch_compare_scores(const void* a, const void* b) {
    const float x = static_cast<const PitchCandidate*>(a)->score, y = static_cast<const PitchCandidate*>(b)->score;
    return x < y ? -1 : x > y ? 1 : 0;
}

// Cuts with a position that moves only to the right, so the boxes must come in ascending x. The
// line's own boxes are copied, not changed.
CharBoxNode* eqpitch_split_boxes(const TextLineNode& line, float pitch, int offset, int* count, int32_t* status) {
    int boxes = 0;
    for (const CharBoxNode* b = line.chars; b; b = b->next) ++boxes;
    const int capacity = 2 * boxes + (line.x2 - line.x1 + 1) / std::max(Trunc(pitch), 1) + 2;
    auto* pieces = static_cast<CharBoxNode*>(OCR_CALLOC(capacity, sizeof(CharBoxNode)));
    if (!pieces) {
        *status = REC_NO_MEMORY;
        return nullptr;
    }
    int n = 0;
    float c = static_cast<float>(line.x1 - offset) + pitch;
    const auto add = [&](const CharBoxNode& b, int x1, int x2) {
        if (n >= capacity || x2 < x1) return;
        CharBoxNode& p = pieces[n++];
        p = b;
        p.x = static_cast<int16_t>(x1);
        p.width = static_cast<int16_t>(x2 - x1 + 1);
        p.spare = 0;
    };
    for (const CharBoxNode* b = line.chars; b; b = b->next) {
        const int x0 = b->x, x1b = EqpitchRight(*b);
        // The cut column becomes the first column of the right piece. A box 10..49 with cuts at 20
        // and 35 gives 10..19, 20..34 and 35..49. A box whose last column is the cut stays whole.
        if (x0 <= Trunc(c) && Trunc(c) < x1b) {
            int start = x0;
            while (Trunc(c) < x1b) {
                if (Trunc(c) > start) {
                    add(*b, start, Trunc(c) - 1);
                    start = Trunc(c);
                }
                c += pitch;
            }
            add(*b, start, x1b);
        } else {
            add(*b, x0, x1b);
        }
        // Skips cuts in the gap, and one on the next box's first column, which would split nothing
        // off.
        if (b->next)
            while (Trunc(c) <= b->next->x) c += pitch;
    }
    Link(pieces, n);
    *count = n;
    return pieces;
}

// Numbers the pieces by cell, writing into the caller's array, then joins neighbours with equal
// numbers. Cell numbers have no gaps: grid cells without ink get neither a number nor a box.
CharBoxNode* eqpitch_group_cells(CharBoxNode* pieces, int n, float pitch, int offset, int* count, int32_t* status) {
    auto* cells = static_cast<CharBoxNode*>(OCR_CALLOC(std::max(n, 1), sizeof(CharBoxNode)));
    if (!cells) {
        *status = REC_NO_MEMORY;
        return nullptr;
    }
    int cell = 0;
    if (n > 0) {
        float c = static_cast<float>(pieces[0].x - offset) + pitch;
        while (Trunc(c) <= pieces[0].x) c += pitch;
        pieces[0].spare = 0;
        for (int i = 1; i < n; ++i) {
            CharBoxNode& p = pieces[i];
            // A piece opens a new cell when it reaches beyond the cut. Pieces 10..19, 20..34 and
            // 35..49 with pitch 15 and offset 5 have the first cut at 20 and become cells 0, 1 and
            // 2. The comparison matches the cutting, where a box ending on the cut column is left
            // whole.
            if (EqpitchRight(p) > Trunc(c)) {
                c += pitch;
                while (Trunc(c) <= p.x) c += pitch;
                ++cell;
            }
            p.spare = (p.spare & 0xFFFF0000u) | static_cast<uint16_t>(cell);
        }
    }
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const CharBoxNode& p = pieces[i];
        if (m > 0 && static_cast<uint16_t>(cells[m - 1].spare) == static_cast<uint16_t>(p.spare)) {
            CharBoxNode& u = cells[m - 1];
            // Both edges are taken before x and y change, because they are computed from them.
            const int right = std::max(EqpitchRight(u), EqpitchRight(p)), bottom = std::max(EqpitchBottom(u), EqpitchBottom(p));
            u.x = std::min(u.x, p.x);
            u.y = std::min(u.y, p.y);
            u.width = static_cast<int16_t>(right - u.x + 1);
            u.height = static_cast<int16_t>(bottom - u.y + 1);
        } else {
            cells[m++] = p;
        }
    }
    Link(cells, m);
    *count = m;
    return cells;
}

// Tests whether cell centres are evenly spaced, judging at most the 31 cells that were filled in.
int eqpitch_validate_candidates(SegmentationCandidate* candidates, int n) {
    int valid = 0;
    for (int k = 0; k < n; ++k) {
        SegmentationCandidate& s = candidates[k];
        const int cells = CellCount(s);
        if (cells == 0) {
            s.status = 0xFF;
            continue;
        }
        int sum = 0, used = std::min(cells, 30), widest = 0, tallest = 0;
        for (int i = 0; i < used; ++i) sum += s.cells[i][3];
        s.half_height = static_cast<int16_t>(sum / used / 2);
        for (int i = 0; i < cells; ++i) {
            s.cells[i][4] = static_cast<int16_t>(s.cells[i][0] + s.cells[i][2] / 2);
            widest = std::max<int>(widest, s.cells[i][2]);
            tallest = std::max<int>(tallest, s.cells[i][3]);
        }
        // Replaces centres by distances in place. The ascending order matters, as entry i + 1 must
        // still be a centre; the last entry stays one, so the next loop stops short of it.
        for (int i = 0; i + 1 < cells; ++i) s.cells[i][4] = static_cast<int16_t>(std::abs(s.cells[i + 1][4] - s.cells[i][4]));
        bool rejected = false;
        // Neighbouring distances may differ by half the mean height. With half_height 20,
        // distances 42, 38 and 90 fail, because 90 - 38 = 52.
        for (int i = 0; i + 2 < cells; ++i)
            if (std::abs(s.cells[i + 1][4] - s.cells[i][4]) > s.half_height) rejected = true;
        // Cuts that met no ink excuse uneven spacing. The width test comes after this, so it still
        // applies to such a grid.
        if (s.grid.score == 0.0f) rejected = false;
        if (s.grid.score > 2.0f) rejected = true;
        if (widest > 1.1 * tallest) rejected = true;
        s.status = rejected ? 0xFF : 1;
        valid += rejected ? 0 : 1;
    }
    return valid;
}

// The earlier of two equal grids survives, which is the one with the lower score in the sorted
// list. The fifth value of a cell is a work value and is not compared.
void eqpitch_drop_duplicates(SegmentationCandidate* candidates, int n) {
    for (int k = 0; k < n; ++k) {
        if (candidates[k].status != 1) continue;
        const int cells = CellCount(candidates[k]);
        for (int e = 0; e < k; ++e) {
            if (candidates[e].status != 1 || CellCount(candidates[e]) != cells) continue;
            bool same = true;
            for (int i = 0; i < cells && same; ++i)
                for (int v = 0; v < 4 && same; ++v) same = candidates[e].cells[i][v] == candidates[k].cells[i][v];
            if (same) {
                candidates[k].status = 0xFF;
                break;
            }
        }
    }
}

int eqpitch_recognize_line(const LineRecogniserArgs& args) { return Recognise(args, true); }
int eqpitch_recognize_line2(const LineRecogniserArgs& args) { return Recognise(args, false); }

// Checks every line before writing, so a result of -1 leaves the boxes unchanged.
int eqpitch_single_char_lines(TextLineNode* lines) {
    if (!lines) return -1;
    int widest = 0, least_x = 0x7FFF;
    const TextLineNode* last = lines;
    for (const TextLineNode* l = lines; l; l = l->next) {
        if (l->count != 1 || !l->chars) return -1;
        widest = std::max<int>(widest, l->chars->width);
        least_x = std::min<int>(least_x, l->chars->x);
        last = l;
    }
    CharBoxNode& first = *lines->chars;
    // Measured from the top of the first box to the bottom of the last, so the lines must be
    // listed from top to bottom.
    const int extent = last->chars->y + last->chars->height - first.y;
    const float a = static_cast<float>(widest), e = static_cast<float>(extent);
    // With a widest box of 100, a stack 95 high is merged and one 120 high is not; both return 0.
    if (a / 1.1f <= e && e <= a * 1.1f) {
        first.x = static_cast<int16_t>(least_x);
        first.width = static_cast<int16_t>(widest);
        first.height = static_cast<int16_t>(extent);
    }
    return 0;
}

// The caller's buffer needs four values per character over all lines. The temporary frame ends one
// past the last column and row, unlike the inclusive edges used elsewhere here.
void eqpitch_save_frames(TextLineNode* lines, int16_t* save) {
    int k = 0;
    for (TextLineNode* l = lines; l; l = l->next)
        for (int c = 0; l->chars && c < l->count; ++c, k += 4) {
            CharBoxNode& b = l->chars[c];
            save[k] = b.fx1, save[k + 1] = b.fy1, save[k + 2] = b.fx2, save[k + 3] = b.fy2;
            b.fx1 = b.x;
            b.fy1 = b.y;
            b.fx2 = static_cast<int16_t>(b.x + b.width);
            b.fy2 = static_cast<int16_t>(b.y + b.height);
        }
}

// Frames are matched by position alone, so the lines and their counts must be the same as when
// they were saved.
void eqpitch_restore_frames(TextLineNode* lines, const int16_t* save) {
    int k = 0;
    for (TextLineNode* l = lines; l; l = l->next)
        for (int c = 0; l->chars && c < l->count; ++c, k += 4) {
            CharBoxNode& b = l->chars[c];
            b.fx1 = save[k], b.fy1 = save[k + 1], b.fx2 = save[k + 2], b.fy2 = save[k + 3];
        }
}
