// Grey character recognition: the images of one character prepared for the
// outside grey-scale classifier and its candidates re-ranked by it.
#pragma once

#include <cstdint>

struct OcrCharResult;
struct RecognitionWork;
struct GreyImageSet;

// The grey source a caller gives: a packed DIB (1, 4, 8, 24 or 32 bits) and
// the character box in it as packed corners (x | y << 16, inclusive).
struct GreySourceRecord {
    uint32_t word0;
    const void* dib;
    uint32_t word2;
    uint32_t box_start;
    uint32_t box_end;
};

// The result when the grey window cannot be built.
inline constexpr uint32_t kGrayWindowFailed = 0x10000;

// Re-ranks the caller's candidates (the first `count`, at most ten) with the
// grey image of the character: the 1-bit image (row length in bits, height)
// with the character box left, top, right + 1, bottom + 1, and the grey
// source with the box x1, y1, x2 + 1, y2 + 1 in its DIB. Returns
// kGrayWindowFailed (candidates untouched) or the first candidate's new
// distance (0 with status 8 when the classifier failed, candidates unchanged).
uint32_t ocr_gray_text_recognize(const uint8_t* pixels, uint16_t row_bits, uint16_t height, int left, int top,
                                 int right, int bottom, GreySourceRecord* source, uint16_t unused, int gx1, int gy1,
                                 int gx2, int gy2, OcrCharResult* result, int count, int32_t* status,
                                 const void* mqdf, float unused2, RecognitionWork* work);

// The grey image of the source's character box as a new set (tracked
// allocator); 0, or nonzero when the box cannot be cut or memory runs out.
int gray_window_from_dib(const GreySourceRecord* source, GreyImageSet** out);
// One byte per pixel of the window x1, y1 (inclusive) to x2, y2 (exclusive)
// of the DIB, rows from the top without padding: type 0 (R + G + B) / 3,
// 1 R, 2 G, 3 B. A null window is the whole image. 0, or -1 for a depth or
// window it cannot read.
int dib_window_to_gray(uint8_t* out, const void* dib, int type, const int32_t* window);
// The box (x1, y1, x2, y2) divided by f - floor(f / w) + floor(1 / w) with
// w = x2 - x1 + 1: unchanged when one pixel wide, divided by f when wider
// than f. A box that is empty or a divisor below 1 leaves it unchanged.
void char_box_downscale(uint16_t box[4], uint32_t f);
// Frees a set and its grey pixels.
void gray_image_set_free(GreyImageSet* set);
