// The dynamic threshold's kernel in its first form (floating point and a test
// per pixel), kept to check the kernel against and to measure it by.
#pragma once

#include "plugins/OnxipOutsideUnits/DynamicThreshold.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reference_dynamic_threshold {

// The memory of that form, reused from page to page as it was.
struct ReferenceWorkspace {
    std::vector<uint32_t> colSum, colSq, colSmall;
    std::vector<uint64_t> rowSum, rowSq;
    std::vector<uint32_t> rowSmall;
    std::vector<uint8_t> cells, spread;
    std::vector<float> floorRow, cellRow;
    std::vector<uint32_t> cellOfX;
    std::vector<float> weightOfX;
    std::vector<uint8_t> visited;
    std::vector<uint32_t> stack;
};

int32_t ReferenceBinariseLocal(const outside_units::ThresholdSettings& s, const uint8_t* grey, size_t greyStride,
                               uint32_t width, uint32_t height, uint8_t* dst, size_t dstStride, ReferenceWorkspace& ws);

}  // namespace reference_dynamic_threshold
