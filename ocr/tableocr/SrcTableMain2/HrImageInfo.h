// The analysed page that the ruled-line stages read: the work images, the
// analysis rectangle and the results of the image analysis, in one work
// buffer owned by the record.
#pragma once

#include <cstdint>

struct HrImageParam {
    int32_t resolution;
    double niblackWeight;
    int32_t window;
    uint32_t contrastLimit;
};

struct HrImageInfo {
    int32_t resolution;
    double niblackWeight;
    int32_t window;
    uint32_t contrastLimit;
    int32_t width, height;
    int32_t halfWidth, halfHeight;
    int32_t bitStride, grayStride, colourStride;
    uint16_t left, top, right, bottom;
    const uint8_t* colourImage;
    const uint8_t* grayImage;
    const uint8_t* sourceBits;
    int32_t workSize;
    uint8_t* workBase;
    uint8_t* binaryImage;
    uint8_t* halfColour;
    uint8_t* halfGray;
    void* niblackInfo;
    void* sobelInfo;
    void* halfSobelInfo;
    uint8_t* lineBits;
    uint32_t grayOtsu;
    int32_t sobelOtsu;
    uint32_t halfSobelOtsu;
};

// The analysis rectangle, inclusive.
struct HrRect {
    uint16_t left, top, right, bottom;
};

// Builds the record from the caller's images: 0, 1 out of memory, 2 a
// refused argument or a failed analysis, or a code of the threshold stages.
// The image analysis is not in this build: after its argument checks the
// call answers 2, as a failed analysis, with the record left cleared.
int makeHrImageInfo(HrImageInfo* info, int width, int height, const HrRect* rectangle, const uint8_t* colourImage,
                    const uint8_t* grayImage, const uint8_t* sourceBits, const HrImageParam* param);
// Frees the work buffer and clears the record (null ignored).
void freeHrImageInfo(HrImageInfo* info);
// Frees the work buffer and clears the pointers into it (null ignored).
void clearHrImageWork(HrImageInfo* info);
