// The engine's status scheme (0, or the failing stage's category << 16 | a
// detail code) and the small helpers every layout and recognition export
// shares: the image window of a region, erasing exclusion boxes, the cancel
// poll, sizing a result set from its counts, and box helpers.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

// Stage categories (high half of a status).
inline constexpr uint32_t kOcrCatMemory = 0x10000;
inline constexpr uint32_t kOcrCatArgs = 0x20000;  // arguments, dictionaries, companions, image preparation
inline constexpr uint32_t kOcrCatRecognition = 0x30000;
inline constexpr uint32_t kOcrCatLayout = 0x40000;
inline constexpr uint32_t kOcrCatTable = 0x50000;
inline constexpr uint32_t kOcrCatConversion = 0x60000;

// Detail codes (low half), the same under every category.
inline constexpr uint32_t kOcrOk = 0;
inline constexpr uint32_t kOcrNoMemory = 1;
inline constexpr uint32_t kOcrNullArgument = 2;
inline constexpr uint32_t kOcrBadRegion = 3;  // also: no pending result to fetch
inline constexpr uint32_t kOcrCannotOpen = 4;
inline constexpr uint32_t kOcrReadError = 5;
inline constexpr uint32_t kOcrDictionaryMissing = 6;  // also: a dictionary file's format is wrong
inline constexpr uint32_t kOcrLangModelMissing = 7;
inline constexpr uint32_t kOcrNothingFound = 8;
inline constexpr uint32_t kOcrOutOfRange = 9;
inline constexpr uint32_t kOcrBadMode = 10;
inline constexpr uint32_t kOcrNoDictionarySelected = 11;
inline constexpr uint32_t kOcrNoCategory = 12;
inline constexpr uint32_t kOcrLangModelFailed = 13;
inline constexpr uint32_t kOcrNotSupported = 14;
inline constexpr uint32_t kOcrCompanionMissing = 16;
inline constexpr uint32_t kOcrAlreadyInitialised = 18;
inline constexpr uint32_t kOcrCodePageUnsupported = 20;
inline constexpr uint32_t kOcrNotInitialised = 21;

inline constexpr uint32_t kOcrStatusNoMemory = kOcrCatMemory | kOcrNoMemory;  // 0x10001

// Folds a stage's code into an export status: 1 becomes 0x10001 whatever the
// category, any other value gets the category bits ORed in (categories
// already there stay). Returns the new status, also stored through status.
uint32_t merge_error_code(uint32_t* status, uint32_t category);

// Clears the set and allocates zero-filled arrays sized from the counts
// (characters, lines, marks, blocks); each count becomes its array's
// capacity, a zero count leaves its array null. 1 on success; 0 when memory
// runs out, with nothing left allocated. The counts' first word is not used.
int alloc_result_arrays(OcrTextCounts counts, OcrResultSet* set);

// The byte-aligned part of a page that covers its region.
struct OcrImageWindow {
    uint8_t* first;     // pixel pointer + row bytes x y1 + x1 / 8
    int width;          // (x2 / 8 - x1 / 8 + 1) x 8 pixels
    int rows;           // y2 - y1 + 1
    int row_bytes;      // the page's
    int origin_x;       // (x1 / 8) x 8: page x of window column 0
    int origin_y;       // y1
};
OcrImageWindow bitimage_window(const OcrBitImage& image);

// Copies the inclusive rectangle x0..x1, y0..y1 of a 1-bit image (row bytes,
// rows) into a new tracked buffer of ((x1 - x0 + 1) + 7) / 8 bytes a row,
// the rectangle's first column at bit 7 of each row's first byte and the
// bits past its width clear; the caller frees it. 0, 2 for a null or empty
// image or output, 9 for a rectangle inverted or outside the image, 1 when
// memory runs out (outputs null and 0).
int bitimage_cut_window(const uint8_t* pixels, int row_bytes, int rows, int x0, int y0, int x1, int y1,
                        uint8_t** out, int* out_row_bytes, int* out_rows);

// Clears to white every pixel of each exclusion box lying wholly inside the
// region (words 3-4); boxes partly or wholly outside it are skipped. The
// window is the region's (bitimage_window), with the page's row bytes.
void erase_rects_in_bitimage(uint32_t region_start, uint32_t region_end, const OcrBox* boxes, int count,
                             uint8_t* window, int row_bytes);

// Cancel callback of the layout exports: 0 from it means stop.
using OcrCancelFn = int (*)();
// Progress callback of the table and text exports: 0 from it means stop.
using OcrProgressFn = int (*)(int, void*);

// 1 when a callback is given and it answers 0, else 0.
int is_cancelled(OcrCancelFn cancel);

// Box helpers.
void rect_offset(OcrBox* box, int dx, int dy);
void rect_offset_nonempty(OcrBox* box, int dx, int dy);
int rect_is_empty(const OcrBox& box);
OcrBox rect_make(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);

// The layout drivers report each stage's time here; nothing in this build.
void trace_noop(const char* stage, uint32_t elapsed_ms, int marker);

// qsort comparators of character records by the x1, and by the y1, of their box.
int compare_char_x1(const void* a, const void* b);
int compare_char_y1(const void* a, const void* b);
