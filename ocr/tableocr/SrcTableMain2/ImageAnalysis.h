// The image analysis of the second generation: the gradient maps of the page
// and its direction-specific edge maps, the local thresholds, the page's
// binarisation and the binarisation for ruled lines of one direction. The
// threaded stages deal their rows out in worker bands.
#pragma once

#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"

#include <cstdint>

// Fills sobelInfo, halfSobelInfo and their Otsu thresholds; false when an
// input map is missing or a thread step fails.
bool setSobelInfo(HrImageInfo* info);
// The gradient of one grey pixel with the short (3 x 3) or long (5 x 5) kernel.
void calcSobel(int rowLength, const uint8_t* pixel, int* gx, int* gy, int* magnitude, int longKernel);
void setSobelInfoRows(int cellsPerRow, int lastRow, int firstRow, SobelInfo* map, const uint8_t* grey,
                      int greyRowLength, int firstColumn, int lastColumn, int longKernel);
// Otsu threshold of min(255, max(|gx|, |gy|)) inside a rectangle of a map.
int32_t otsuSobelThreshold(int lastRow, int cellsPerRow, const SobelInfo* map, int firstColumn, int firstRow,
                           int lastColumn);
// The full-size edge map of one direction (1 horizontal, 2 vertical) over
// the rectangle (left, top, right, bottom) from the half-size gradient: 15
// on the rising, 240 on the falling side of a line. mask: full-size byte map
// (pixels take part when mask & 7); smoothed halfWidth * halfHeight int16,
// sums max(halfWidth, halfHeight) + 1 int32, peaks a half-size byte map.
void makeEdgeDirectionMap(const HrImageInfo* info, const int32_t rectangle[4], int lineLength, const uint8_t* mask,
                          int16_t* smoothed, int32_t* sums, uint8_t* peaks, int direction, uint8_t* output);
bool hasStrongNeighbourEdge(int cellsPerRow, const SobelInfo* cell, int limit);

// Local thresholds of the widened analysis rectangle. 0; 14 a missing
// record, parameter record or map; 1 out of memory; 14 a thread failure; a
// worker's code.
int setNibThresholdInfo(const HrImageParam* param, HrImageInfo* info);
int32_t isqrtTable(int32_t value);
bool calcBlockNiblack(int rows, const uint8_t* blockTopLeft, int rowLength, int columns, int pixelCount, int k64,
                      int* threshold, int* mean, int* deviation);
void calcCrossNiblack(const uint8_t* pixel, int horizontalOffset, int verticalOffset, int k64, int* threshold,
                      int* mean, int* deviation, int* contrast);
bool calcTwoClassContrast(const uint8_t* blockTopLeft, int rows, int rowLength, int columns, int threshold,
                          int* contrast, int* lighterCount, int* darkerCount);
bool calcBlockThresholdContrast(int rows, const uint8_t* blockTopLeft, int rowLength, int columns, int k64,
                                int* threshold, int* mean, int* deviation, int* contrast);
// Raises a cell's threshold from its left, right, upper and lower neighbours
// at the given distances (neighbours outside the page are left out).
void refineNibThreshold(const NiblackInfo* cell, const HrImageInfo* info, int horizontalDistance,
                        int verticalDistance, int tolerance, int* threshold, int* contrast);
// The binarised page over the rectangle (Otsu in flat parts, the refined
// local threshold near edges). 2 without grey image or gradient map.
int binarizeHrImage(HrImageInfo* info, const HrRect* rectangle, int edgeLimit, uint8_t* output);
int binarizeOtsuNibExt(const HrRect* rectangle, const HrImageInfo* info, const uint8_t* grey, uint32_t otsu,
                       const SobelInfo* sobelInfo, const NiblackInfo* niblackInfo, int edgeLimit, int window,
                       uint32_t contrastLimit, uint8_t* output);
// The ruled-line map of one direction over the rectangle (left, top, right,
// bottom): 255 a dark pixel on a line-like structure, 128 an extension, 0
// else; fills the first bit of lineBits where a line structure is seen.
// *output is cleared when present, else allocated (grayStride * height) for
// the caller. 0; 2 another direction, no grey image or gradient, no output
// pointer; 1 out of memory; 14/1 thread failures; a worker's code.
int binarizeNiblackForRuledLine(HrImageInfo* info, const int32_t rectangle[4], int lineWindow, int extendWindow,
                                int tolerance, const uint8_t* mask, int direction, uint8_t** output);
// Flags 1, 2, 4, 8 of the line structure around one grey pixel.
int judgeLineStructure(const HrImageInfo* info, const uint8_t* pixel, int halfWindow, int threshold,
                       int lowThreshold, int n, int m, int direction);
void extendRuledLineMark(uint8_t* map, int mapRowLength, int left, int top, int right, int bottom, int runLength,
                         int pairLimit, const uint8_t* lineBits, int lineBitsRowLength, int direction);
