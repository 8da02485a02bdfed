// Character erasing before the ruled-line search: the line-flag map of the
// one-bit source page (which pixels lie in long horizontal or vertical runs),
// the character labels of the binarised page with the long-run pixels left
// out, and the painting of every character component with the background
// colour estimated around it.
#pragma once

#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/EkLabeling.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenParam.h"

#include <cstdint>

// Line-flag bits: inside a long horizontal run, its ends or the rows beside
// it; the same for vertical runs. Bits 8 and 0x80 serve while the map is built.
enum : uint8_t {
    kFlagHInside = 0x01,
    kFlagHEdge = 0x02,
    kFlagBlack = 0x08,
    kFlagVInside = 0x10,
    kFlagVEdge = 0x20,
    kFlagLarge = 0x80,
};

// Component classes in the value word of the character labels (bit 0 the colour).
enum : int32_t { kClassChar = 2, kClassThin = 4, kClassOther = 6 };

// Erases the characters of colourCopy (the caller's copy of the colour
// page). charLabels and lineLabels (zeroed records) receive the labels of
// the binarised page and of the source page; lineFlags (grayStride x height)
// the line-flag map. 0, or the labelling's code (1 memory, 8 label limit).
int EkEraseChar(const HrImageInfo* info, uint8_t* colourCopy, EkLabelMap* charLabels, EkLabelMap* lineLabels,
                uint8_t* lineFlags, const KeisenParam* param);
int makeLineFlagMap(const uint8_t* sourceBits, int width, int height, const EkRect* rect, uint8_t* lineFlags,
                    EkLabelMap* lineLabels, const KeisenParam* param);
void markLargeComponents(const EkLabelMap* labels, uint8_t* lineFlags, int width, const KeisenParam* param);
void classifyCharComponents(EkLabelMap* labels, const uint8_t* bits, int bitStride, const KeisenParam* param);
bool isCharLike(const uint8_t* bits, const EkLabelMap* labels, const EkLabelRec* entry, int bitStride,
                const KeisenParam* param);
int32_t countBorderTransitions(const EkLabelRec* entry, const uint8_t* bits, int bitStride, int32_t counts[4]);
int32_t calcTransitionRatio(const EkLabelRec* entry, const EkLabelMap* labels, const uint8_t* bits, int bitStride);
bool isIsolatedLongComponent(const EkLabelRec* entry, const EkLabelMap* labels, const KeisenParam* param);
bool hasLabelInBox(int firstRow, const EkLabelMap* labels, int lastColumn, int lastRow, int firstColumn);
void eraseCharComponents(const EkLabelMap* labels, const HrImageInfo* info, uint8_t* colourCopy,
                         const uint8_t* lineFlags);
bool estimateBackgroundColour(const HrImageInfo* info, const uint8_t* colourCopy, const EkLabelMap* labels,
                              const EkLabelRec* entry, int32_t colour[3], const uint8_t* lineFlags);
void paintComponent(const EkLabelRec* entry, const EkLabelMap* labels, const HrImageInfo* info, uint8_t* colourCopy,
                    const int32_t colour[3], const int32_t* kernel, int kernelSize, int radius);
void makeGaussKernel(int radius, double sigma, int32_t* weights);
bool isThinComponent(const EkLabelRec* entry, const EkLabelMap* labels, const KeisenParam* param);
int32_t countRunValue(int rowLength, const EkLabelRec* entry, const uint8_t* bits, int bit, int alongRow, int value);
int32_t calcFillRatio(const EkLabelRec* entry, const EkLabelMap* labels);
