// Dotted ruled lines (tensen) of the table-frame extraction: rows and
// columns of small components at short, regular gaps are chained into
// dotted-line records, and the dotted lines that cross a table candidate
// are clipped to it, added to its line lists with kind 1 and cut into runs.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"
#include "ocr/tableocr/SrcCmn/LineRecords.h"

#include <cstdint>

// A dotted line has the layout of a ruled line: a horizontal one keeps its
// row range in top..bottom and its extent in leftReach..rightReach (xs, xe
// are 0); a vertical one its column range in left..right and its extent in
// topReach..bottomReach.
using YokoTensen = YokoLine;
using TateTensen = TateLine;

// Sorts entries first..last of the index list by the labels' x1.
void sort_indices_by_x(int first, int last, int32_t* indices, const LblRect* labels);

// The horizontal dots of labels 1..n, in chain order in out (n + 1 entries);
// scratch and band hold n + 1 entries, used n + 1 bytes. The dot count.
int find_yoko_chains(const LblRect* labels, int n, int32_t* out, int32_t* band, int32_t* scratch, uint8_t* used);
// The same scan from label start, stopping after the first band that gives
// dotted lines; *next is the label after the highest one used (n + 1 when
// no band gave any).
int find_yoko_dot_band(const LblRect* labels, int n, int start, int32_t* out, int32_t* band, int32_t* scratch,
                       uint8_t* used, int* next);
// The vertical dots of labels 1..n, in chain order in out.
int find_tate_chains(const LblRect* labels, int n, int32_t* out, int32_t* scratch, uint8_t* used);
// Chains and cuts a list of vertical dots in the order given; the kept count.
int split_chains_tate_unsorted(const LblRect* labels, int32_t* list, int count, int32_t* scratch, uint8_t* used);

// Finds the dotted lines of the page and writes them to lines[0..]: their
// dots' boxes go to dotBoxes (x1, y1, x2, y2 as int16) from position
// firstBox on, each line's first and last position to ranges (pairs) and its
// slant to sides (1 toward the far side of its band, else 255). The work
// lists hold n + 1 entries. The number of dotted lines.
int make_yoko_tensen(const LblRect* labels, int n, int32_t* indices, int32_t* work1, int32_t* work2, uint8_t* used,
                     YokoTensen* lines, int firstBox, uint8_t* sides, int* dotCount, int16_t* dotBoxes,
                     int32_t* ranges);
int make_tate_tensen(const LblRect* labels, int n, int32_t* indices, int32_t* work1, int32_t* work2, uint8_t* used,
                     TateTensen* lines, int firstBox, uint8_t* sides, int* dotCount, int16_t* dotBoxes,
                     int32_t* ranges);

// Cuts dotted line index of the candidate's list into runs of pieceWidth
// along it. 0, or 30 when the run list (6000, 30000 with largeList) is full.
int cut_tensen_yoko(const YokoLine& line, int index, YokoRun* runs, int* runCount, int side, int pieceWidth,
                    const int16_t* dotBoxes, const int32_t* range, int largeList);
int cut_tensen_tate(const TateLine& line, int index, TateRun* runs, int* runCount, int side, int pieceWidth,
                    const int16_t* dotBoxes, const int32_t* range, int largeList);

// Adds the dotted lines that cross the candidate box, clipped to it, after
// the lineCount lines of the list (kind 1) and cuts each into runs. The
// number of lines added, or -1 when the line list (3000) or the run list is
// full.
int yoko_lines_from_tensen(LblRect box, const YokoTensen* tensen, int tensenCount, YokoLine* lines, int lineCount,
                           YokoRun* runs, int* runCount, const uint8_t* sides, int pieceWidth,
                           const int16_t* dotBoxes, const int32_t* ranges, int largeList);
int tate_lines_from_tensen(LblRect box, const TateTensen* tensen, int tensenCount, TateLine* lines, int lineCount,
                           TateRun* runs, int* runCount, const uint8_t* sides, int pieceWidth,
                           const int16_t* dotBoxes, const int32_t* ranges, int largeList);
