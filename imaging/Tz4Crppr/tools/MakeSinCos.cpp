// Writes SinCos.bin, the sine and cosine table that lies beside the
// cropping library: 1800 records of two little-endian doubles {sin, cos} of
// i x 0.1 degree, i = 0..1799.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

void PutDouble(std::FILE* f, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    unsigned char bytes[8];
    for (int k = 0; k < 8; ++k) bytes[k] = static_cast<unsigned char>(bits >> (8 * k));
    std::fwrite(bytes, 1, sizeof(bytes), f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeSinCos OUTPUT\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    for (int i = 0; i < 1800; ++i) {
        const double theta = i * 0.1 * std::numbers::pi / 180.0;
        PutDouble(f, std::sin(theta));
        PutDouble(f, std::cos(theta));
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
