#include "plugins/OnxipOutsideUnits/ToneKernels.h"

#include "pipeline/include/OnxipCommon.h"

#include <algorithm>

namespace outside_units {

int32_t GammaThousandths(int32_t gamma, int32_t divisor) {
    if (divisor <= 0) return 1000;
    const int64_t t = static_cast<int64_t>(gamma) * 1000 / divisor;
    return static_cast<int32_t>(std::clamp<int64_t>(t, 0, 9999));
}

bool BuildToneTable(const ToneValues& v, uint8_t table[256]) {
    const auto in = [](int32_t x, int32_t lo, int32_t hi) { return x >= lo && x <= hi; };
    if (!in(v.brightness, 1, 100) || !in(v.contrast, 1, 100) || !in(v.shadow, 0, 255) || !in(v.highlight, 0, 255) ||
        !in(v.gammaThousandths, 0, 9999))
        return false;
    // The scan engine hands brightness over mirrored (TWAIN +127 becomes 1,
    // -127 becomes 100, 0 stays 50): a low value asks for a lighter page. The
    // tone curve lightens for values above 50, so the value is mirrored back.
    const int32_t curveBrightness = std::max<int32_t>(100 - v.brightness, 1);
    return OnxipCommonCreateLUT(table, 0, 255, 0, static_cast<uint8_t>(curveBrightness), static_cast<uint8_t>(v.contrast),
                                static_cast<uint8_t>(v.shadow), static_cast<uint8_t>(v.highlight),
                                static_cast<uint16_t>(v.gammaThousandths)) == ONXIP_OK;
}

bool IsIdentity(const uint8_t table[256]) {
    for (int i = 0; i < 256; ++i)
        if (table[i] != i) return false;
    return true;
}

void ApplyTable(uint8_t* data, size_t stride, size_t rowBytes, uint32_t height, const uint8_t table[256]) {
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* p = data + static_cast<size_t>(y) * stride;
        for (size_t x = 0; x < rowBytes; ++x) p[x] = table[p[x]];
    }
}

void ThresholdToBits(const uint8_t* src, size_t srcStride, uint32_t width, uint32_t height, uint8_t threshold,
                     uint8_t* dst, size_t dstStride) {
    const uint32_t whole = width / 8, rest = width % 8;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = src + static_cast<size_t>(y) * srcStride;
        uint8_t* out = dst + static_cast<size_t>(y) * dstStride;
        for (uint32_t b = 0; b < whole; ++b, in += 8) {
            uint32_t byte = 0;
            for (int k = 0; k < 8; ++k) byte = byte << 1 | (in[k] >= threshold ? 1u : 0u);
            out[b] = static_cast<uint8_t>(byte);
        }
        if (rest) {
            uint32_t byte = 0;
            for (uint32_t k = 0; k < rest; ++k) byte |= (in[k] >= threshold ? 1u : 0u) << (7 - k);
            out[whole] = static_cast<uint8_t>(byte);
        }
    }
}

}  // namespace outside_units
