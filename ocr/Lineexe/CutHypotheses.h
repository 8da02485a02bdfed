// Cut hypotheses of a line: every box alone, every run of neighbouring
// boxes smaller than a character and together not much wider than one, each
// with its classification frame and its classified candidates.
#pragma once

#include "ocr/base/LineRecords.h"

#include <cstdint>

struct CodeFilter;
struct OverhangPieces;
struct RecognitionWork;

// One hypothesis per box of the line, in next order, at most `capacity`.
// Returns the number written.
int hyp_single_boxes(CutHypothesis* hyps, const CharBoxNode* first, int capacity = MAX_CUT_HYPOTHESES);

// True when a box counts as a whole character of size a.
bool box_is_full_size_h(const CharBoxNode& box, uint16_t a, const RecognitionWork* work);
bool box_is_full_size_v(const CharBoxNode& box, uint16_t a);

// Writes the merged hypotheses after the `singles` single ones (at `out`)
// and returns their number; *status REC_LIMIT (0 written) when the array
// would pass MAX_CUT_HYPOTHESES, REC_NO_MEMORY when its work array cannot be
// had, else unchanged. `reach`, when not 0 and larger, is the size whose
// limit bounds the extent of a horizontal run of abutting boxes (the pieces
// of one cut box) in place of the size that tells whole characters.
int kdseg_merge_hypotheses(CutHypothesis* out, const CharBoxNode* first, int vertical, uint16_t size_h,
                           uint16_t size_v, int singles, int32_t* status, RecognitionWork* work, uint16_t reach = 0);

// The classification frame (fx1, fy1, fx2, fy2) of a hypothesis of the line
// for the character size h: the covered boxes widened towards h across the
// line and into the gaps to their neighbours along it. With `overlapping`,
// a neighbour reaching into the covered boxes (a piece of an overhang
// split) counts as ending (starting) right beside them.
void hyp_frame(const CutHypothesis& hyp, const TextLineNode& line, int h, int16_t frame[4], bool overlapping = false);

// Classifies count hypotheses: each gets HYP_CANDIDATES slots of `slots`,
// its frame and its score. A single box that is a piece of an overhang
// split (`pieces`, may be null) is read from the piece's own image. REC_OK,
// REC_NO_MEMORY, or the first classifier error (the hypotheses before it
// stay classified).
int32_t hyp_classify(CutHypothesis* first, int count, CandidatePair* slots, const TextLineNode& line, int ncand,
                     const uint8_t* image, uint16_t width, int char_size, int h, const CodeFilter* filter,
                     RecognitionWork* work, const OverhangPieces* pieces = nullptr);

// Distance, then code (qsort form over CandidatePair).
int hyp_candidate_order(const void* a, const void* b);
