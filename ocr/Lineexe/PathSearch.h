// The best chain of classified cut hypotheses through a line: a shortest
// path over the hypotheses in box order whose step cost grows with the
// classifier distance and the boxes covered, adjusted by code-page rules.
#pragma once

#include "ocr/base/LineRecords.h"

#include <cstdint>

struct RecognitionWork;

// Chooses the path through the count classified hypotheses of the line:
// sorts the array by span, sets next, back and on_path, replaces every score
// by the accumulated cost and returns the first hypothesis of the path, or
// null when there are no hypotheses. `direction` is handed on unread.
CutHypothesis* kdrec_best_path(CutHypothesis* hyps, int count, int direction, const TextLineNode* line,
                               const RecognitionWork* work);

// Cost of one hypothesis under the Shift_JIS rules (also the cost of every
// hypothesis that starts at box 0). `sorted`, the line's `count` hypotheses
// in span order, lets a merge be weighed by the readings of its boxes alone;
// cell2 is twice the cell width of a line set in a monospaced face (0: none
// known), over which a merge of two cells' characters is dearer.
int32_t path_cost_sjis(const CutHypothesis& hyp, const TextLineNode& line, const RecognitionWork* work,
                       const CutHypothesis* sorted = nullptr, int count = 0, int cell2 = 0);
// Cost of a hypothesis after its predecessor under the EUC-KR rules.
int32_t path_cost_euckr(const CutHypothesis& hyp, const CutHypothesis& pred);
// True for the codes that an isolated Hangul stroke is mistaken for.
bool code_is_hangul_confusable(uint16_t code);
// first ascending, then last ascending (qsort form over CutHypothesis).
int hyp_span_order(const void* a, const void* b);
