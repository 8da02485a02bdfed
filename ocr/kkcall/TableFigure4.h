// The table and figure classification of one area of the nested (segment4)
// segmentation: the candidate areas of the region segmentation through the
// fourth-generation table extraction, assembled into a Segment4Result in
// page coordinates; and the score of the document-direction trials.
#pragma once

#include "ocr/Ryouiki/TextBlocks.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"

#include <cstdint>

struct LabelRect;
struct TableResultList;

// The tables and other blocks of a window (its first byte in a page of
// page_width pixels, rows rows; components labelled in it; image_word: the
// resolution in its low 16 bits) into *result, moved by the origin (the
// area's x0 rounded down to a multiple of 8, its y0) into page coordinates:
// a table block per table with its cells, lines and frames, each sequence
// ending with its end marker, then the figure and ruled-line blocks. The
// table extractions append their patches to tables. value goes to the region
// segmentation. 0; 1 out of memory; 8 nothing found (no component large
// enough, too many, or no block); a table extraction's code other than 3
// and 8, or the line groups' code. A stop asked by the callback sets
// *cancelled and returns 0 with an empty result.
int tablefigure4_run(const uint8_t* window, int page_width, int rows, const LabelRect* components, int count,
                     uint32_t image_word, int origin_x, int origin_y, Segment4Result* result, TableResultList* tables,
                     OcrCancelFn cancel, int value, int* cancelled);

// The sum of the first candidates' recognition distances over the set's
// characters, spaces, line ends, end records, rejects and code 0 left out; 0
// for an empty set. The direction trials keep the smallest.
int64_t doc_direction_score(const OcrResultSet& set);
