#include "companions/mondrel/RowKernels.h"

#include <cstring>

namespace mondrel {

void GammaRow(const uint8_t* source, const uint8_t* table, uint16_t* grey, int width) {
    for (int x = 0; x < width; ++x) grey[x] = table[source[x]];
}

void CentreRow(const uint16_t* grey, int8_t* filtered, int width) {
    for (int x = 0; x < width; ++x) filtered[x] = static_cast<int8_t>(static_cast<int>(grey[x]) - 128);
}

void ThresholdRow(const int8_t* filtered, int8_t limit, uint8_t* bits, int width) {
    const int whole = width / 8;
    for (int i = 0; i < whole; ++i) {
        const int8_t* p = filtered + i * 8;
        unsigned b = 0;
        for (int j = 0; j < 8; ++j) b = (b << 1) | (p[j] > limit ? 1u : 0u);
        bits[i] = static_cast<uint8_t>(b);
    }
    int tail = whole;
    if (width % 8) {
        unsigned b = 0;
        for (int j = 0; j < 8; ++j) b = (b << 1) | (j >= width % 8 || filtered[whole * 8 + j] > limit ? 1u : 0u);
        bits[tail++] = static_cast<uint8_t>(b);
    }
    std::memset(bits + tail, 0xFF, 5);
}

void PackOutputRow(const uint8_t* bits, int first, uint8_t* out, int rowBytes) {
    const uint8_t* p = bits + first / 8;
    const int shift = first % 8;
    if (shift == 0) {
        std::memcpy(out, p, static_cast<size_t>(rowBytes));
        return;
    }
    for (int i = 0; i < rowBytes; ++i)
        out[i] = static_cast<uint8_t>((p[i] << shift) | (p[i + 1] >> (8 - shift)));
}

}  // namespace mondrel
