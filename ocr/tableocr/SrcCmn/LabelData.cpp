#include "ocr/tableocr/SrcCmn/LabelData.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>
#include <cstring>

int GetLabelData_kk(LabelRect** rects, uint16_t* count, const uint8_t* image, int width, int height, int stride,
                    int32_t* groups, int32_t** groupIndex, const uint16_t* box) {
    const int sum = static_cast<uint16_t>(width) + static_cast<uint16_t>(height);
    const int capacity = std::min(8 * sum, 65535);
    *count = static_cast<uint16_t>(capacity);
    *rects = static_cast<LabelRect*>(OCR_CALLOC(static_cast<size_t>(capacity ? capacity : 1), sizeof(LabelRect)));
    if (!*rects) return 1;
    if (groups) *groups = 0;
    if (groupIndex) *groupIndex = nullptr;
    int32_t groupCount = 0;
    int32_t* index = nullptr;
    LabelWindow window{};
    if (box) window = LabelWindow{box[0], box[1], box[2], box[3]};
    const auto drop = [&](int rc) {
        OCR_FREE(*rects);
        OCR_FREE(index);
        *rects = nullptr;
        return rc;
    };
    if (const int rc = clabel_label_into(image, width, height, stride, count, *rects, &groupCount, &index,
                                         box ? &window : nullptr))
        return drop(rc);
    if (!groupIndex) {
        OCR_FREE(index);
        index = nullptr;
        groupCount = 0;
    }
    if (*count == 0) return drop(8);
    auto* shrunk = static_cast<LabelRect*>(OCR_CALLOC(*count, sizeof(LabelRect)));
    if (!shrunk) return drop(1);
    std::memcpy(shrunk, *rects, std::min<size_t>(size_t{*count} * sizeof(LabelRect), OCR_MSIZE(*rects)));
    OCR_FREE(*rects);
    *rects = shrunk;
    if (groupIndex) *groupIndex = index;
    if (groups) *groups = groupCount;
    return 0;
}
