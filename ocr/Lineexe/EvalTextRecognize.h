// The evaluation recogniser of yobl_ocr_eval_text: lines recognised like the
// default recogniser, post-checked line by line, and every hypothesis of
// every line written with its candidates, boxes and path membership into
// the caller's evaluation record.
#pragma once

#include <cstdint>

struct OcrTextEvaluation;
struct RecognitionWork;
struct TextLineNode;

// One hypothesis as the evaluation record holds it.
struct EvalHypothesisEntry {
    uint16_t candidates[20];  // the first 10 (code, distance) pairs
    int32_t confidence;       // x 1000, truncated
    int16_t x1, y1, x2, y2;
    int16_t fx1, fy1, fx2, fy2;
    int32_t first, last, on_path;
};
static_assert(sizeof(EvalHypothesisEntry) == 72);

// Recognises the lines from `lines` into evaluation->lines (one entry per
// line, allocated by the caller): per entry the line's box, the number of
// single-box hypotheses, of all hypotheses and of path characters, and the
// hypothesis entries (allocated here; they stay with the caller, also after
// a failure): the path's first, in path order, then the others in their
// (first, last) order. The lines take the path's characters. Returns the
// number of characters with *status REC_OK, or 0 with the status
// (REC_NO_MEMORY; REC_LIMIT for a line needing more than MAX_CUT_HYPOTHESES
// hypotheses; a stage's status). `unused1`, `unused2` are not read.
int eval_text_recognize_lines(OcrTextEvaluation* evaluation, TextLineNode* lines, int direction,
                              const uint8_t* image, int width, int height, int ncand, uint16_t* work_buffer,
                              int32_t* status, uint32_t unused1, uint32_t unused2, RecognitionWork* work);

// Frees the hypothesis entries of every line entry of the record (the
// entries array itself stays).
void eval_text_free_details(OcrTextEvaluation* evaluation);
