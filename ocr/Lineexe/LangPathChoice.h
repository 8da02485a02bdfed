// The language model's choice of a line's segmentation: the K cheapest
// paths through the line's cut hypotheses by a k-best shortest-path search,
// each put with its neighbouring lines into a text request for the outside
// language model, and the path it scores lowest kept.
#pragma once

#include "ocr/base/LineRecords.h"

#include <cstdint>

struct RecognitionWork;
struct TextLineNode;
struct OcrResultSet;

inline constexpr int LANG_PATH_K = 4;
inline constexpr int kLangPathMaxLength = 200;

// What the text driver hands the language-path recogniser.
struct LangPathParams {
    uint32_t region[7];  // the driver's region descriptor; words 3, 4: left | top << 16, right | bottom << 16
    uint32_t direction_word;
    uint32_t option_word;
    uint32_t second_option_word;
    LineProgressFn callback;
    uint32_t zero[2];
    uint16_t char_height;
    uint16_t char_width;
    const uint8_t* image;
    uint16_t image_width;
    uint16_t image_height;
    uint32_t lang_model_flag;  // 1 enables the choice
};

// One kept path of the k-best search: its cost and its hypotheses in reading
// order (tracked; length 0 and null when the slot is empty).
struct LangPathSlot {
    int32_t cost;
    int32_t length;
    CutHypothesis** hyps;
};

// A state of the search: its predecessor (node and state, -1 for a start),
// rank, candidate, accumulated cost and hypothesis.
struct KthState {
    int32_t node;
    int32_t pred_node;
    int32_t pred_state;
    int32_t rank;
    int32_t cand;
    int32_t cost;
    int32_t hyp;
};
inline constexpr int32_t kNoPathCost = 0x7FFFFFFF;
inline constexpr int32_t kMissingCandidateCost = 0xFFFF;

struct KthNode {
    int32_t hyp;
    int32_t used;  // candidates the search uses: min(cand_count, 1)
    KthState states[LANG_PATH_K];
    int32_t state_count;
    int32_t cand_count;
    CandidatePair cands[kLineCandidates];
    int16_t first;
    int16_t last;
    int16_t mark;
};

// One step of a found path; a path ends with hyp and cand -1.
struct KthStep {
    int32_t hyp;
    int32_t cand;
    int32_t state;
};

// Search cost of candidate `cand` of a node, and the request's cost of a
// hypothesis's candidate (with the oversize penalty against the chain's
// first line).
int32_t kth_dp_cost(const KthNode& node, int cand, const TextLineNode& line, const RecognitionWork* work);
int32_t lang_path_cost(const CutHypothesis& hyp, int cand, int vertical, const TextLineNode& first_line,
                       const RecognitionWork* work);

// The k-best paths over count nodes (sorted by span): writes up to K paths
// into `out` (room for K x (count + 1) steps), each in reading order and
// ended by (-1, -1). Returns the number of paths, or -1 without memory.
int kth_dp_match(KthNode* nodes, int count, const TextLineNode& line, int k, int per_node, KthStep* out,
                 RecognitionWork* work);
// Sorts the hypotheses by span and fills the K slots with the cheapest
// paths. 0, -1 without memory, -2 for a path of more than 200 hypotheses.
int lang_path_kbest(CutHypothesis* hyps, int count, const TextLineNode& line, LangPathSlot* slots, int k,
                    RecognitionWork* work);
// Keeps a path in the cost-sorted slots: its position + 1, 0 when it is not
// kept, -1 without memory.
int lang_path_insert_path(LangPathSlot* slots, int k, CutHypothesis* const* hyps, int length, int32_t cost);
// Links slot i's hypotheses (slot 0 when i >= k) through next and back;
// the first, or null for an empty slot.
CutHypothesis* lang_path_link_path(int i, LangPathSlot* slots, int k);
void lang_path_free_path_slots(LangPathSlot* slots, int k);

// The request of one path: the path put into the line copy, the chain
// post-checked and spaced, its records as a result set (`request` owns
// `chars`, tracked). *status 0 or the failing status.
void lang_path_build_request(uint32_t direction_word, uint32_t option_word, uint32_t second_option_word,
                             LineProgressFn callback, CutHypothesis* path, OcrResultSet* request, int ncand,
                             int32_t* status, int vertical, TextLineNode* chain, TextLineNode* line_copy,
                             const LangPathParams& params, RecognitionWork* work);

// The choice for one line: the first hypothesis of the chosen path, linked
// through next and back, or null when no path was chosen.
CutHypothesis* lang_path_choose(CutHypothesis* hyps, int count, int vertical, TextLineNode* chain,
                                TextLineNode* line_copy, const LangPathParams& params, RecognitionWork* work);
