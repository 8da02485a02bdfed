// Argument checks shared by the recognition and layout exports, the clamping
// of boxes into a region, and the small passes the text drivers run over
// finished character records.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct OcrLayoutResult;
struct RecognitionWork;

// The image checks: 0, 2 (null result or pixels, or exclusion boxes counted
// without their list) or 9 (region, sizes or an exclusion box out of range).
uint32_t check_image_args(const OcrBitImage& image, const void* result);
// The image checks, then the layout mode (low byte 0, 1, 2, 4 or 5): 0, 2, 9 or 10.
uint32_t check_layout_args(const OcrBitImage& image, uint32_t mode, const void* result);
// The text exports' check: 0, 2 (also a character list counted without its
// codes), 3 (region narrower than two pixels), 9,
// 10 (text mode above 2), 11 (no sub-dictionary chosen) or 12 (no category).
uint32_t check_text_args(const OcrBitImage& image, uint8_t text_mode, uint32_t category, uint32_t language,
                         const void* callback, const OcrTextCounts* counts, const uint16_t* list, uint32_t list_count);
// The single-character export's check: 0, 2, 9, 11 or 12; the character
// box, when given, must lie in the region and the image.
uint32_t check_char_args(const OcrBitImage& image, uint32_t category, const OcrBox* char_box, const void* result,
                         const uint16_t* list, uint32_t list_count);

// The input record of the colour segmentation export: the page record and
// two words that must be 0.
struct ColorRecognitionInput {
    const struct ColorPageRecord* page;
    uint32_t reserved[2];
};
struct ColorPageRecord {
    uint32_t unused;
    const uint8_t* dib;  // packed DIB: 40-byte header, colour table, rows
    int32_t resolution;
    uint32_t region_start;  // x1 | y1 << 16
    uint32_t region_end;    // x2 | y2 << 16, inclusive
    const OcrBox* boxes;
    uint32_t box_count;  // low 16 bits, signed
};
// The colour export's check: full status 0, 0x20002 (a null pointer),
// 0x20008 (a DIB form, an extra word or a parameter out of range), 0x20009
// (region or a box outside the page) or 0x2000E (resolution or box count).
// Readability of caller memory cannot be probed here; a pointer that is not
// null is taken as readable.
uint32_t check_color_recognition_args(const ColorRecognitionInput* input, const uint32_t* params, const void* output);

// Clamps each box into the region, then orders x1 <= x2 and y1 <= y2.
void clip_rects_to_window(uint32_t region_start, uint32_t region_end, OcrBox* boxes, int count);
// Clamps every box of a layout result into the region (no reordering).
void clip_layout_result(OcrLayoutResult* result, uint32_t region_start, uint32_t region_end);

// True for the codes the record passes skip: line, cell and page ends,
// spaces and 0xFFFD-0xFFFF.
bool is_structural_code(uint16_t code);

// Removes the half-width corner brackets, comma, middle dot and prolonged
// sound mark from the candidates when RemoveJapaneseHalfSymbols is set; a
// record left without candidates becomes a reject.
void remove_half_symbols(int count, OcrCharResult* chars);
// 1 when a code may be a horizontal run inside vertical text.
int is_horizontal_in_vertical_candidate(uint16_t code);
// Replaces record *index of the set's characters with the new records
// (growing the array when there are several) and advances *index past them.
// 1, or 0 when memory runs out (the set unchanged).
int insert_char_records(OcrResultSet* set, int* index, const OcrCharResult* records, int count);
// Clears the set and fills it with copies of the characters and marks, and
// the counts with the three words. 1, or 0 when memory runs out.
int copy_char_result(OcrResultSet* set, OcrTextCounts* counts, const OcrCharResult* chars, int char_count,
                     const OcrTextMark* marks, int mark_count, uint32_t word0, uint32_t word1, uint32_t word2);
// The code list of the single-character export, with the comma-like and
// hyphen-like codes added once under SHIFT_JIS. 1, or 0 when memory runs out.
int expand_code_list(int count, const uint16_t* codes, uint16_t** list, int* list_count);
// Inverts rows x row bytes bytes and clears the bits beyond the width.
void invert_bitimage(int rows, int row_bytes, uint8_t* bytes, int width);
