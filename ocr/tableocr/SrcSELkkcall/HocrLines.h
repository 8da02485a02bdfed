// The ruled-line steps of the SEL_kkcall frame extraction for one table
// candidate: the line masks drawn from the candidate's pixels, the
// refinement of the runs found in them, chaining horizontal runs into
// lines, dropping lines that are really character strokes, joining
// parallel horizontal lines and measuring line thickness at full
// resolution. Images are 1 bit per pixel, most significant bit leftmost.
// Sizes come from the page globals: the working image is labelWidth x
// labelHeight, the full-resolution one fullWidth x fullHeight (rows of
// fullWidth / 8 bytes), stretch the reduction between them.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LabelTables.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"

#include <cstdint>

// Draws the horizontal line mask of the member labels: each label is drawn
// into drawing (scratch: sel_copy_label_image's own), cut into vertical
// strips of stripWidth, and the dense row bands of each strip put a one-row
// trace of the working image into mask, with a bridge between strips.
// rowBits is the row width of image and mask. 0, or 10 when the row
// counters cannot be allocated (the mask is then partly drawn).
int SEL_mask_new_hocr_yoko(const int32_t* members, int memberCount, const LblRect* labels, int stripWidth,
                           const uint8_t* image, uint8_t* mask, int rowBits, const LblInfo* info, const LblNest* nest,
                           const LblSolo* solo, int soloCount, int nestCount, uint8_t* drawing, uint8_t* scratch,
                           int height);
// The transpose: horizontal strips, dense column bands, one-column traces.
int SEL_mask_new_hocr_tate(const int32_t* members, int memberCount, const LblRect* labels, int stripWidth,
                           const uint8_t* image, uint8_t* mask, int rowBits, const LblInfo* info, const LblNest* nest,
                           const LblSolo* solo, int soloCount, int nestCount, uint8_t* drawing, uint8_t* scratch,
                           int width);

// Grows each run across the line while the rows stay dense (more than
// 0.8 B black pixels), marks runs as thick as tooThick taken, and marks runs
// inside a larger black object (state -1, taken).
void refine_yoko_runs(int B, int runCount, const LblRect& candidate, YokoRun* runs, const uint8_t* image,
                      int rowBytes, int tooThick);
void refine_tate_runs(int B, int runCount, const LblRect& candidate, TateRun* runs, const uint8_t* image,
                      int rowBytes, int tooThick);

// Chains confirmed free runs left to right into horizontal lines. 0, 10 no
// memory, 30 when the 3000th line is made.
int SEL_YOKO_TOUGOU_hocr(int runCount, YokoRun* runs, int* lineCount, YokoLine* lines);

// Drops lines whose runs wander across rows like character strokes (and,
// for horizontal lines, lines whose black extent is short of their box).
// window: the half-height of the run windows; slope: the page slant.
void reject_stroke_yoko(const LblRect& candidate, int window, int runCount, const YokoRun* runs,
                        const uint8_t* image, int rowBytes, YokoLine* lines, int lineCount, float slope);
void reject_stroke_tate(const LblRect& candidate, int window, int runCount, const TateRun* runs,
                        const uint8_t* image, int rowBytes, TateLine* lines, int lineCount, float slope);

// Joins horizontal lines that overlap along x and whose bottom rows agree
// within the gap tolerance at both ends of the overlap.
void join_parallel_yoko(int lineCount, YokoLine* lines, int runCount, YokoRun* runs);

// The thickness of each line in full-resolution pixels, the mean over its
// inner runs (2.0 without any). Both return 0.
int measure_yoko_thickness(int B, int runCount, const LblRect& candidate, const uint8_t* full, YokoLine* lines,
                           int lineCount, const YokoRun* runs, int resolution);
int measure_tate_thickness(int B, int runCount, const LblRect& candidate, const uint8_t* full, TateLine* lines,
                           int lineCount, const TateRun* runs, int resolution);
