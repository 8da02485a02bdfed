// The analysed page that the ruled-line stages read: the page geometry, the
// caller's colour, grey and one-bit images, and one work buffer holding the
// half-size images, the gradient maps, the local thresholds, the binarised
// page and a two-bit line map. The record holds no pointer into itself, so
// it may be copied by value; only the record itself is released.
#pragma once

#include <cstdint>

struct HrImageParam {
    int32_t resolution;
    double niblackWeight;  // Niblack weight k; the stages use k * 64 truncated
    int32_t window;        // odd block size of the local threshold
    uint32_t contrastLimit;
};

// The gradient of one pixel: right minus left, lower minus upper, and the
// larger of |gx| and |gy| plus half the smaller, at most 255.
struct SobelInfo {
    int16_t gx;
    int16_t gy;
    uint16_t magnitude;
};
static_assert(sizeof(SobelInfo) == 6);

// The local threshold of one pixel: mean, standard deviation, threshold
// (255 for a value of 255 or more or a negative one) and two-class contrast.
struct NiblackInfo {
    uint8_t mean;
    uint8_t deviation;
    uint8_t threshold;
    uint8_t contrast;
};
static_assert(sizeof(NiblackInfo) == 4);

struct HrImageInfo {
    int32_t resolution;
    double niblackWeight;
    int32_t window;
    uint32_t contrastLimit;
    int32_t width, height;
    int32_t halfWidth, halfHeight;
    int32_t bitStride, grayStride, colourStride;
    uint16_t left, top, right, bottom;  // the analysis rectangle, inclusive
    const uint8_t* colourImage;         // caller's 24-bit page (blue, green, red)
    const uint8_t* grayImage;           // caller's 8-bit page, 0 black
    const uint8_t* sourceBits;          // caller's 1-bit page, 1 black
    int32_t workSize;
    uint8_t* workBase;
    uint8_t* binaryImage;  // bitStride bytes a row, 1 black
    uint8_t* halfColour;
    uint8_t* halfGray;
    NiblackInfo* niblackInfo;  // width cells a row
    SobelInfo* sobelInfo;      // width cells a row
    SobelInfo* halfSobelInfo;  // halfWidth cells a row
    uint8_t* lineBits;         // 2 * bitStride bytes a row, a bit pair a pixel
    uint32_t grayOtsu;
    int32_t sobelOtsu;
    uint32_t halfSobelOtsu;
};

// The analysis rectangle, inclusive.
struct HrRect {
    uint16_t left, top, right, bottom;
};

// Builds the record from the caller's images (the rectangle null: the whole
// page): half-size images, grey Otsu threshold, gradients, local thresholds
// and the binarised page. 0; 1 out of memory; 2 a refused argument (the
// record untouched) or a failed edge analysis; another code of the threshold
// stages. On every failure after the checks the record is released.
int makeHrImageInfo(HrImageInfo* info, int width, int height, const HrRect* rectangle, const uint8_t* colourImage,
                    const uint8_t* grayImage, const uint8_t* sourceBits, const HrImageParam* param);
// Frees the work buffer and clears the record (null ignored).
void freeHrImageInfo(HrImageInfo* info);
// Frees the work buffer and clears the pointers into it (null ignored).
void clearHrImageWork(HrImageInfo* info);
void reduceHalfImages(HrImageInfo* info);
void otsuGrayThreshold(HrImageInfo* info);
// Otsu threshold of binCount bins (total 0: their sum); p receives the
// normalised histogram. 0 for an empty histogram, 127 for one whose count
// is all in the first and last bins.
int32_t otsuIntHistogram(const int32_t* histogram, double* p, int binCount, int64_t total);

// The bit pair of pixel x in a row of the line map: first and second bit.
inline uint8_t lineBitFirst(int x) { return static_cast<uint8_t>(0x80 >> (2 * (x & 3))); }
inline uint8_t lineBitSecond(int x) { return static_cast<uint8_t>(0x40 >> (2 * (x & 3))); }
