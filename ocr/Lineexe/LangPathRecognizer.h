// The language-path line recogniser: every line is recognised as the
// default recogniser does and reported, then re-decided one line late by
// the language model's choice among its cheapest segmentation paths, with
// the line before and the line after as context.
#pragma once

#include <cstdint>

struct CandidatePair;
struct CutHypothesis;
struct LangPathParams;
struct LineRecogniserArgs;
struct RecognitionWork;
struct TextLineNode;

// Recognises args.lines (direction 1 or 2; the image and its size are those
// of `params`). Returns the number of characters the re-decisions wrote
// (16-bit) with *args.status REC_OK, or 0 with the failing status
// (REC_NO_MEMORY, REC_CANCELLED, REC_LIMIT from the merged hypotheses, a
// stage's status). A line the language model does not settle keeps its
// first reading. Sets the low byte of params.second_option_word to 1.
int kdrec2_recognize_lines_lang_path(const LineRecogniserArgs& args, LangPathParams& params);

// Re-decides one line with its neighbours (either may be null): the chosen
// path, written into the line (one count per character), or null.
CutHypothesis* lang_path_redecide_line(TextLineNode* before, TextLineNode* line, TextLineNode* after,
                                       CutHypothesis* hyps, int count, int ncand, int vertical,
                                       LangPathParams& params, int32_t* status, int* counter,
                                       RecognitionWork* work);
// A copy of a line with its own cands and chars (linked). 0 or REC_NO_MEMORY.
int lang_path_copy_line(const TextLineNode& line, TextLineNode* copy);
// The path into the line: count, new cands (first ncand of each) and new
// chars; with options bit 0x0080 the language segmentation first. *status
// REC_OK, REC_NO_MEMORY or the segmentation's status.
void lang_path_write_line(CutHypothesis* hyps, CutHypothesis* path, int count, int ncand, int32_t* status,
                          TextLineNode* line, int vertical, int* counter, RecognitionWork* work);
// Frees and clears two slot arrays.
void lang_path_free_slots(CandidatePair** single, CandidatePair** merged);
