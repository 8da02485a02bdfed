// The line recogniser that finishes lines the outside character cutter has
// already cut and read: the cutter's boxes and candidates stay, only small
// pieces (punctuation, dots) are classified again, and the list is
// post-checked as the default recogniser does.
#pragma once

#include <cstdint>

struct CandidateNode;
struct CodeFilter;
struct CutHypothesis;
struct LineRecogniserArgs;
struct RecognitionWork;
struct TextLineNode;

// Recognises the horizontal lines of args.lines whose chars and cands hold
// the cutter's boxes and candidates (the work buffer is not used). Returns
// the number of characters with *args.status REC_OK, or 0 with the status
// (REC_NO_MEMORY, REC_CANCELLED, a stage's status; 14 for a vertical list,
// which the cutter never serves). Frees everything it allocates.
int kdrec2_recognize_lines_ext(const LineRecogniserArgs& args);

// The hypotheses of one line (hypothesis j is box j) take candidate block j
// of `blocks` as their candidates and get their frames; a hypothesis small
// against its frame is classified again into its block when no filter is
// given. REC_OK, REC_NO_MEMORY or the classifier's status (ends the batch).
int32_t hyp_reclassify_small(CutHypothesis* hyps, int count, CandidateNode* blocks, const TextLineNode& line,
                             int ncand, const uint8_t* image, uint16_t width, int char_size, int h,
                             const CodeFilter* filter, RecognitionWork* work);

// Reports a recognised line's readable characters (first code neither 0xFFFF
// nor 0xFFFD) to a progress callback, boxes shifted by the packed region
// offset: false when the callback asked to stop, *failed on a memory failure.
bool kdrec2_report_line(const TextLineNode& line, int ncand, void* callback, uint32_t origin, bool* failed);
