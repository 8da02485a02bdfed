// The request the text exports hand to the outside character cutter's line
// path, translated from their own arguments, and the image descriptor it
// points to.
#pragma once

#include <cstdint>

struct OcrBitImage;

// The page image as the cutter sees it. The line path copies the whole
// descriptor into each per-line record and then puts the line image's
// pixels, width, height and row length in place of the page's.
struct CutterImageDesc {
    const uint8_t* pixels;
    int16_t width;   // x2 + 1 of the region
    int16_t height;  // image rows
    int16_t stride;  // row length in bytes
    int16_t zero;
    int16_t x_resolution;
    int16_t y_resolution;
    uint8_t spare[16];
};

// The request record, in the order the cutter's line path reads it.
struct CutterRequest {
    int16_t corners[8];  // x1 y1, x2 y1, x1 y2, x2 y2
    uint16_t reserved[2];
    CutterImageDesc* image;
    uint32_t constant;  // 0x40000
    uint16_t one;
    uint16_t category_flags;
    uint16_t zero;
    uint16_t mode;
    const uint16_t* list;  // the allowed codes
    uint16_t list_count;
    uint16_t category_high;  // the option bits' two halves
    uint16_t category_low;
    uint16_t option;            // 1 when the option pair is 1
    const void* option_value;   // the fourth option word, passed through
};

// Fills `request` (and the caller's `desc`, which it points to) from the
// text arguments: the image words, the four option words (mode, category
// option bits, the word whose low two bits are the option pair, the option
// value) and the allowed-code list. Cannot fail.
void lcut_prepare_request(const OcrBitImage& image, uint32_t mode, uint32_t category, uint32_t pair_word,
                          const void* option_value, const uint16_t* list, uint32_t list_count, CutterImageDesc* desc,
                          CutterRequest* request);

// The cutter's mode word for a recognition mode (low byte of the mode word).
uint16_t lcut_mode_word(uint32_t mode);
// The cutter's category flag word for the category option bits.
uint16_t lcut_category_flags(uint32_t category);
