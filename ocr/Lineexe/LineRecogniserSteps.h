// The steps the line recognisers (default, after the outside cutter,
// language path, evaluation) share: the size groups, hypothesis buffers and
// baseline arrays of one call, the cut and order of one line, the
// classification of its single and merged hypotheses, the hand-over to the
// language segmentation, the path written back into the line and the
// post-checks over the list.
#pragma once

#include <cstdint>

struct CandidatePair;
struct CharBoxNode;
struct CodeFilter;
struct CutHypothesis;
struct LineBaseline;
struct RecognitionWork;
struct SizeGroup;
struct TextLineNode;

// The status word of one recogniser call: the caller's, or one of its own
// when the caller gave none; REC_OK (0) from the start.
class LineRecStatus {
public:
    explicit LineRecStatus(int32_t* out) : out_(out ? out : &own_) { *out_ = 0; }
    LineRecStatus(const LineRecStatus&) = delete;
    LineRecStatus& operator=(const LineRecStatus&) = delete;
    // Records s and returns the recogniser's answer for a failure: 0 characters.
    int fail(int32_t s) const {
        *out_ = s;
        return 0;
    }
    void set(int32_t s) const { *out_ = s; }

private:
    int32_t own_ = 0;
    int32_t* out_;
};

// What one recogniser call holds for the whole list; freed by its destructor.
struct LineRecogniserFrame {
    uint16_t* group_width = nullptr;
    uint16_t* group_height = nullptr;
    SizeGroup* groups = nullptr;
    CutHypothesis* hyps[2] = {nullptr, nullptr};
    LineBaseline* first_baselines = nullptr;
    LineBaseline* second_baselines = nullptr;
    int line_count = 0;
    // Horizontal lists: the greatest box height of the lines, the median
    // over their boxes (each line's height counted once per box), so that a
    // paragraph's long lines outweigh its short last lines; 0 for columns.
    int line_height_median = 0;
    LineRecogniserFrame() = default;
    LineRecogniserFrame(const LineRecogniserFrame&) = delete;
    LineRecogniserFrame& operator=(const LineRecogniserFrame&) = delete;
    ~LineRecogniserFrame();
};

// Fills the frame: the size groups (fixed by char_height/char_width when
// char_height is not 0, else estimated from the lines), hyp_buffers (1 or 2)
// hypothesis buffers of MAX_CUT_HYPOTHESES and baseline_arrays (1 or 2)
// arrays of one baseline per line. REC_OK, REC_NO_MEMORY or the size
// groups' status; what was had stays in the frame for its destructor.
int32_t line_rec_prepare(const TextLineNode* lines, int vertical, int char_height, int char_width, int hyp_buffers,
                         int baseline_arrays, LineRecogniserFrame* frame);

// Cuts the touching characters of a line of size group grp, puts its boxes in
// reading order and, on a vertical line, merges its fragments. REC_OK or
// the failing status (REC_NO_MEMORY); the line keeps valid boxes.
// `latin`: the page reads Latin letters only (`overhang_split_applies`).
int32_t line_rec_cut_line(TextLineNode* line, int vertical, const LineRecogniserFrame& frame, int grp,
                          const uint8_t* image, int width, int rows, uint16_t* work_buffer, bool latin = false);

// The hypotheses of one cut line, classified.
struct LineRecHypotheses {
    int singles = 0;
    int merged = 0;
    int max_height = 0;  // the line's largest box height
    // The height the path search measures a merge's width against: a line
    // of x-height letters alone takes the region's lines' height (0: the
    // line's own).
    int path_height = 0;
};

// Writes the single-box hypotheses and the merged ones of the line into hyps
// and classifies both into new slot blocks (*single_slots, *merged_slots,
// freed by the caller). Horizontal Latin lines first have their overhanging
// letters split (overhang_split_line), the pieces read from their own ink;
// `rows` is the image height. A merge that passes its limit leaves the line with
// its single boxes when keep_singles_at_limit, else fails. REC_OK,
// REC_NO_MEMORY, REC_LIMIT or the classifier's status.
int32_t line_rec_classify_line(CutHypothesis* hyps, TextLineNode* line, int vertical, const LineRecogniserFrame& frame,
                               int grp, int ncand, const uint8_t* image, int width, int rows, const CodeFilter* filter,
                               bool keep_singles_at_limit, CandidatePair** single_slots, CandidatePair** merged_slots,
                               LineRecHypotheses* out, RecognitionWork* work);

// The line's best path (kdrec_best_path) over its hypotheses; a line whose
// `found.path_height` passes its own height is searched as that tall,
// reaching up from its foot.
CutHypothesis* line_rec_best_path(CutHypothesis* hyps, int count, int direction, const TextLineNode* line,
                                  const LineRecHypotheses& found, const RecognitionWork* work);

// Marks the path's hypotheses (state 5) and the others (state 4), each with
// its codes made unique, and hands them to the language segmentation.
// REC_OK or its status.
int32_t line_rec_collect_for_language(CutHypothesis* hyps, int count, CutHypothesis* path, int ncand, int* collected);

// A character box from a hypothesis's ink box and classification frame
// (its links untouched).
void line_rec_box_from_hypothesis(const CutHypothesis& hyp, CharBoxNode* box);

// Replaces the line's boxes and candidates with the characters of the path
// (boxes linked both ways). The number of characters, or -1 when memory runs
// out (the line is left as it was).
int line_rec_take_path(CutHypothesis* path, int ncand, TextLineNode* line);

// The baselines of a horizontal list fitted and the frames extended to them
// (the second set too when `second`). REC_OK or the first failing status.
int32_t line_rec_fit_baselines(TextLineNode* lines, const LineRecogniserFrame& frame, int rows, bool second);

// The Shift_JIS post-checks of the recognised list in reading order (word
// gaps on horizontal lists, the private symbols mapped back on vertical
// ones, codes made unique). REC_OK or the word-gap measure's status.
int32_t line_rec_sjis_post_checks(TextLineNode* lines, int vertical, bool horizontal, int ncand,
                                  const uint8_t* image, int width, RecognitionWork* work);

// Letter case by the x-height and small kana by the second baselines.
// REC_OK or the first failing status.
int32_t line_rec_case_and_kana(TextLineNode* lines, const LineRecogniserFrame& frame, RecognitionWork* work);

// Horizontal lines, after the letter case: a ring read O or 0 whose counter
// holds a slash or a dot is a 0, and on a line with such a zero a plain ring
// of its height read 0 is O, unless such rings are more than twice the
// marked ones and one
// (the shape of a face's marked zero decides over the neighbour rules in
// codes mixing letters and figures). `image` is the packed 1-bit page,
// `width` by `rows`.
void line_rec_marked_zeros(TextLineNode* lines, const uint8_t* image, int width, int rows);

// Monospaced horizontal lines, after the marked zeros: a stroke read 1, l or
// I with bars across both sides at its top and foot is I, and where the
// lines hold both a stroke whose top is a flag falling to the left and one
// whose top is a flat serif to the left, the flagged one is 1 and the flat
// one l (the face's shapes decide over the neighbour rules in codes such as
// "AB-1O7l").
void line_rec_stroke_tops(TextLineNode* lines, const uint8_t* image, int width, int rows);

// Horizontal lines, before the letter case: a box of the x-height read D
// whose lowest rows hold two runs of ink apart is n, a box read b so open at
// its foot is h, and a box of the x-height read a, o, O, 0 or q so open at its
// top is u (a face whose n and h curve the foot of their right stem in to the
// left, without a serif; its u is the mirror). So the case and letter rules
// after it see the small letters the line holds. A book face's capitals
// drawn in their small forms and its round-bottomed v, w and looped k are read
// by their place and feet too: an m or p on the baseline that reaches over the
// x-height is M or P, an R whose stem stands alone over the x-height is k, a
// u of the x-height with no ink at the right of its foot is v, and such a v
// cut with the round right half of a w beside it is joined into the w.
// `image` is the packed 1-bit page, `width` by `rows`. Returns how many boxes
// the joins took off the lines.
int line_rec_open_feet(TextLineNode* lines, const uint8_t* image, int width, int rows);

// Codes of every character of the list made unique.
void line_rec_mark_unique_codes(TextLineNode* lines, int ncand);

// Every candidate of a vertical list from an internal column-form code to
// its Shift_JIS code, for the lists the Shift_JIS post-check (which maps
// them itself) does not run on.
void line_rec_vertical_codes(TextLineNode* lines, int ncand);

// Calls f(line, c) for every character c of every line that has candidates.
template <typename Line, typename F>
void line_rec_for_each_char(Line* lines, F&& f) {
    for (Line* line = lines; line; line = line->next)
        for (int16_t c = 0; line->cands && c < line->count; ++c) f(*line, c);
}
