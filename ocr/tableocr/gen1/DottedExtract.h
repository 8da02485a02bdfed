// Dotted ruled lines from the labels of a working image, with the working
// thresholds: dot-sized labels chained into vertical and horizontal lines of
// kind 1, verified (dot shape, halo, halftone screen; and the stability of
// the vertical ones), the dots of rejected lines given back to the labels,
// overlapping lines resolved and the line ends extended.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/gen1/DottedChain.h"

#include <cstdint>

// The lines' outputs: the vertical members lead the box array, the
// horizontal ones follow from *yokoStart.
struct DottedLineSet {
    TateLine* tate;
    YokoLine* yoko;
    int* tateCount;
    int* yokoCount;
    uint8_t* tateSides;
    uint8_t* yokoSides;
    int* tateStart;
    int* yokoStart;
    int* tateMembers;
    int* yokoMembers;
    int32_t* tateRanges;
    int32_t* yokoRanges;
};

// On the working image (width, height, resolution r) and its labels
// (1..*labelCount, updated). 0; 10 memory or a failed step; 20 when 150,001
// or more labels are left, or dots given back would pass the starting count.
int extract_dotted_line(const uint8_t* image, int width, int height, int r, LblRect* labels, int* labelCount,
                        DotBox* boxes, const DottedLineSet& out);
// The same without the stability step, the halftone tests and the end
// extensions, and with no resolution for the overlap step.
int extract_dotted_line_light(const uint8_t* image, int width, int height, int r, LblRect* labels, int* labelCount,
                              DotBox* boxes, const DottedLineSet& out);

// Gives the dots of the flagged lines back to the labels (numbered from
// *labelCount + 1, at most up to limit) and closes up the others. 0, or 20.
int dissolve_tate_lines(int limit, const int* flags, TateLine* lines, int* count, uint8_t* sides, int32_t* ranges,
                        const DotBox* boxes, LblRect* labels, int* labelCount);
int dissolve_yoko_lines(int limit, const int* flags, YokoLine* lines, int* count, uint8_t* sides, int32_t* ranges,
                        const DotBox* boxes, LblRect* labels, int* labelCount);

// Moves each horizontal dotted line's reaches out to the first black pixels
// within twice a dot's width beyond its end dots.
void dotted_refine_yoko_ends(const uint8_t* image, int width, int height, const DotBox* boxes, YokoLine* lines,
                             int count, const int32_t* ranges);
