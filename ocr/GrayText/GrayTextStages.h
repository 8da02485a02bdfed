// The grey-image recogniser of the extended exports: start-up and end, its
// character ranges and its single-character recognition. Its full form is
// not in this build yet: the start-up and the recognition answer "not
// supported" (14) and do nothing (the character record is left untouched),
// the ranges are kept, the end has nothing to release.
#pragma once

#include <cstdint>

inline constexpr uint32_t kGrayTextNotSupported = 14;

uint32_t gray_text_init(void* w0, void* w1, void* w2, void* w3, void* w4);
void gray_text_release();

struct OcrCharResult;
struct RecognitionWork;

// The character ranges of the recogniser, from the category word's kanji,
// second-kanji, digit, capital, symbol and kana bits (process-wide).
void call_set_range_JP(uint32_t category);
struct GrayRanges {
    bool kanji, kanji2, digits, capitals, symbols, kana;
};
GrayRanges gray_text_ranges();

// Rewrites the character record's candidates from the grey image; 0 or a code.
uint32_t ocr_gray_text_recognize(const uint8_t* pixels, int width, int rows, int x, int y, int w, int h,
                                 const void* grayImage, uint32_t scale, const uint16_t* scaledBox,
                                 OcrCharResult* record, int candidates, int limit, int32_t* status,
                                 const void* threshold, int thresholdValue, RecognitionWork* work);
