// The records that cross the carrier-sheet engine's exports: the image
// record of every export and the small records the callers hand over.
#pragma once

#include <cstdint>

class CABitmap;

// An image as the exports take and give it: thirteen words whose layout is
// part of the export interface (the image record of the Tz4 libraries).
struct UniteImage {
    uint8_t* bits;         // the top row
    int32_t bitsPerPixel;  // 1, 8 or 24
    // Byte order of 24-bit pixels: 0 red, green, blue (the callers'
    // images); any other value blue, green, red (the engine's bitmaps).
    int32_t format;
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t imageSize;  // stride x height
    int32_t xDpi;
    int32_t yDpi;
    int32_t reserved0;  // 0
    int32_t reserved1;  // 0
    int32_t right;      // width - 1
    int32_t bottom;     // height - 1
};

// What a caller may give in place of the job file's PROC and SIZE.
struct JobOverride {
    int32_t proc;
    int32_t size;
};

// The tone of one side: gamma x 10 (1-100) and the low and high levels.
struct ToneParam {
    int32_t gamma10;
    int32_t lowLevel;
    int32_t highLevel;
};

// Where the carrier sheet lies in a scanned image, in 0.1 mm from the
// image's top-left corner.
struct SheetArea {
    int32_t top;
    int32_t bottom;
    int32_t left;
    int32_t right;
};

// A bitmap made with new for one side (1 front, 2 back); released and
// deleted only when owned.
struct BitmapHolder {
    CABitmap* bitmap;
    int32_t side;
    uint8_t owned;
};

// Makes the bitmap a view on the record's pixels (no copy) with the low 16
// bits of its resolutions.
void AttachUniteImage(CABitmap* bitmap, const UniteImage& image);
// Describes the bitmap's pixels in the record (format 1: blue, green, red).
void FillUniteImage(UniteImage* image, const CABitmap& bitmap);
