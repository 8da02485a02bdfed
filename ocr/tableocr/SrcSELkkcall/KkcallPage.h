// The page drivers of the SEL_kkcall path and their routines: the page
// reduction toward a target resolution, the most frequent component size,
// the releases of the table records, and the drivers that label a page,
// take its dotted lines out, build its nesting tables and run the path's
// table-frame extraction over it.
#pragma once

#include "ocr/tableocr/SrcCmn/LabelBox.h"

#include <cstdint>

struct HyouWork;
struct TablePageDesc;

// A page for the drivers: a 1-bit page (rows of rowBytes, 1 = black), its
// resolution; *resolutionWord holds 200 (the second resolution class 200)
// or anything else (class 100) on entry and receives the working
// resolution; *factor receives the reduction factor.
struct KkPageRequest {
    const uint8_t* bits;
    uint16_t width;
    uint16_t height;
    uint16_t rowBytes;
    int16_t resolution;
    int32_t* resolutionWord;
    int32_t* factor;
};

// The tables of a page and the sum of their cell counts.
struct KkPageResult {
    HyouWork* tables;
    int32_t tableCount;
    int32_t cellTotal;
};

// Reduces the page toward target dpi by the largest power of two f with
// resolution / f >= target (1 when target is not below it): every output
// pixel is the OR of its f x f block (factors above 8 give a white page).
// The new page (tracked allocator, the caller's) and its size, resolution
// and factor go to the outputs. 0, or 10 out of memory.
int S_StretchImg_hocr(const TablePageDesc* request, int* width, int* height, uint8_t** bits, int* resolution,
                      int* factor, int target);

// The size histogram of labels 1..count (direction 1 heights, else widths):
// sizes above 7 count (all sizes when none is). *histogram (maxSize + 1
// bins, the caller frees it) and its largest bin. 0, or 10 out of memory.
int most_freq_histogram(const LblRect* labels, int count, uint16_t** histogram, int* maxSize, int* maxCount,
                        int direction);
// The most frequent size of the histogram, with the peak it lies in.
int most_freq_size(const uint16_t* histogram, int maxSize, int maxCount, int* peakStart, int* peakEnd, int* status);

void SEL_kkcall_free(KkPageResult* result);
// Frees the line and cell arrays of every table (count 0: of the one table
// the result points to), clearing each pointer.
void free_kkhyou_lines(KkPageResult* result);

// Drive a page to its table records. characterSize: the most frequent
// component height and width times the factor (0, 0 from the no-line
// driver). 0; 10 memory, nesting failure or no component size; 20
// resolution refused; 30 memory or labelling failure; 40 reduction failed.
uint16_t SEL_kkcall_page(const KkPageRequest* request, KkPageResult* result, int32_t* characterSize);
uint16_t SEL_kkcall_noline_page(const KkPageRequest* request, KkPageResult* result, int32_t* characterSize);
