// The verification of dotted-line candidates: a chain of aligned dots can be
// sparse specks, the dots of letters inside text, or a halftone screen. Each
// test writes one flag per line (1 reject, 0 keep); the extraction dissolves
// the rejected lines after each test.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/gen1/DottedChain.h"

#include <cstdint>

// Dot-shape test: rejects a line when on at least 60 % of its dot pairs the
// dot is small against the gap that follows it.
void tensen_shape_v(const DotBox* boxes, const int32_t* ranges, int lineCount, int* flags);
void tensen_shape_h(const DotBox* boxes, const int32_t* ranges, int lineCount, int* flags);

// Halo test: rejects a line of at most 10 dots when half of its dots have a
// label larger than 3 pixels within one dot size around them. 0, 10 for
// memory or the nesting routine's code (then nothing is flagged).
int tensen_halo_v(const LblRect* labels, int labelCount, const DotBox* boxes, int boxCount, const int32_t* ranges,
                  int lineCount, int* flags);
int tensen_halo_h(const LblRect* labels, int labelCount, const DotBox* boxes, int boxCount, const int32_t* ranges,
                  int lineCount, int* flags);

// Halftone test: the same with labels of 3 or 4 pixels within the halftone
// margin, for lines of at most 30 (vertical) or 10 (horizontal) dots.
int verify_amiten_v(const LblRect* labels, int labelCount, const DotBox* boxes, int boxCount, const int32_t* ranges,
                    int lineCount, int* flags);
int verify_amiten_h(const LblRect* labels, int labelCount, const DotBox* boxes, int boxCount, const int32_t* ranges,
                    int lineCount, int* flags);

// The neighbour count of the stability step: for each union box of two
// consecutive dots (heights h1 and h2), the labels larger than 3 pixels that
// meet it, do not hold it whole, and whose height differs clearly from both
// dots (min / max at most 0.75). 0, 10 or the nesting routine's code.
int dotted_count_hits(const LblRect* labels, int labelCount, const DotBox* unions, int unionCount, const int* h1,
                      const int* h2, int32_t* hits);
