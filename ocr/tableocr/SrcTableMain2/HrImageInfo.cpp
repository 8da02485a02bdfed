#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"

#include "ocr/base/TrackedAlloc.h"

#include <cstring>

namespace {
constexpr const char* kHrImageInfoUnit = "SrcTableMain2/HrImageInfo";
}

int makeHrImageInfo(HrImageInfo* info, int width, int height, const HrRect*, const uint8_t* colourImage,
                    const uint8_t* grayImage, const uint8_t*, const HrImageParam* param) {
    if (!info || !colourImage || !grayImage || !param || width <= 0 || height <= 0) return 2;
    clearHrImageWork(info);
    std::memset(info, 0, sizeof(*info));
    return 2;
}

void clearHrImageWork(HrImageInfo* info) {
    if (!info) return;
    tracked_free(info->workBase, kHrImageInfoUnit, __LINE__);
    info->workSize = 0;
    info->workBase = info->binaryImage = info->halfColour = info->halfGray = info->lineBits = nullptr;
    info->niblackInfo = info->sobelInfo = info->halfSobelInfo = nullptr;
}

void freeHrImageInfo(HrImageInfo* info) {
    if (!info) return;
    clearHrImageWork(info);
    std::memset(info, 0, sizeof(*info));
}
