// The dotted-line extraction of a 1-bit page as a whole (a variant of the
// table step that removes the dotted lines first): a working image reduced
// 2:1 above 600 dpi, its labels, the dotted lines of the working thresholds
// with their dots and the specks erased, and the page reduced to the table
// scale with every result scaled to it. Also the label table of a reduced
// page with its dotted lines removed, and a text dump of the lines.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"
#include "ocr/tableocr/gen1/DottedChain.h"

#include <cstdint>

// Everything dotted_line hands back; its arrays come from the tracked
// allocator and are released with free_dotted_line.
struct DottedLineResult {
    uint8_t* page = nullptr;  // the page reduced to the table scale
    int width = 0, height = 0, resolution = 0;
    LblRect* labels = nullptr;
    int labelCount = 0;
    TateLine* tate = nullptr;
    YokoLine* yoko = nullptr;
    int tateCount = 0, yokoCount = 0;
    uint8_t* tateSides = nullptr;
    uint8_t* yokoSides = nullptr;
    DotBox* boxes = nullptr;  // the vertical lines' members first
    int tateMembers = 0, yokoMembers = 0;
    int32_t* tateRanges = nullptr;
    int32_t* yokoRanges = nullptr;
};

// Runs the extraction on the page (rows of (width + 7) / 8 bytes) for the
// target resolution t. 0; 10 memory; 20 labelling failed or too many labels;
// the chaining's or the reduction's code. On failure nothing is returned.
int dotted_line(const uint8_t* page, int width, int height, int resolution, int t, DottedLineResult* out);
void free_dotted_line(DottedLineResult* out);

// Labels the reduced page (width a multiple of 8) with (method 2) or without
// a label map, erases the dots of its dotted lines (base thresholds) and the
// specks, and returns the labels (and the map). 0; 1 memory before
// labelling; 8 labelling failed; 10 memory afterwards; 20 more than 150,000
// labels.
int make_lbtbl_del_tensen(uint8_t* page, int width, int height, LblRect** labels, int* count, int method,
                          int32_t** map);

// Writes "dotted_line.txt" in the current folder: one line per vertical,
// then per horizontal line. 0, or 10 when the file cannot be made.
int dotted_line_dump(const TateLine* tate, const YokoLine* yoko, int tateCount, int yokoCount);
