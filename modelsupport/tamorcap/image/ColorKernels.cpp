#include "modelsupport/tamorcap/image/ColorKernels.h"

#include <cstring>

namespace tamorcap::kernels {

void SplitTriplets(const uint8_t* __restrict src, size_t pixels, uint8_t* __restrict out0,
                   uint8_t* __restrict out1, uint8_t* __restrict out2) {
    for (size_t i = 0; i < pixels; ++i) {
        out0[i] = src[3 * i];
        out1[i] = src[3 * i + 1];
        out2[i] = src[3 * i + 2];
    }
}

void InterleavePlanes(const uint8_t* __restrict first, const uint8_t* __restrict second,
                      const uint8_t* __restrict third, size_t pixels, uint8_t* __restrict dst) {
    for (size_t i = 0; i < pixels; ++i) {
        dst[3 * i] = first[i];
        dst[3 * i + 1] = second[i];
        dst[3 * i + 2] = third[i];
    }
}

void InterleaveLineRuns(uint8_t* block, uint32_t width, uint32_t lines, uint8_t* line) {
    const size_t lineBytes = 3 * size_t(width);
    for (uint32_t y = 0; y < lines; ++y) {
        uint8_t* out = block + y * lineBytes;
        std::memcpy(line, out, lineBytes);
        InterleavePlanes(line, line + width, line + 2 * size_t(width), width, out);
    }
}

void ApplyToneTable(uint8_t* __restrict data, size_t count, const uint8_t* __restrict table) {
    size_t i = 0;
    // Four at a time: the loads of the table are independent.
    for (; i + 4 <= count; i += 4) {
        const uint8_t a = table[data[i]];
        const uint8_t b = table[data[i + 1]];
        const uint8_t c = table[data[i + 2]];
        const uint8_t d = table[data[i + 3]];
        data[i] = a;
        data[i + 1] = b;
        data[i + 2] = c;
        data[i + 3] = d;
    }
    for (; i < count; ++i) {
        data[i] = table[data[i]];
    }
}

}  // namespace tamorcap::kernels
