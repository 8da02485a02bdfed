// The bit kernels of the page-geometry units against a bit-by-bit
// reference: every source and destination offset within a byte and runs
// that end inside, at and after byte boundaries.
#include "plugins/OnxipRotation/GeometryKernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

namespace gk = geometry_kernels;

bool GetBit(const std::vector<uint8_t>& row, int64_t i) { return (row[i / 8] >> (7 - i % 8)) & 1; }
void PutBit(std::vector<uint8_t>& row, int64_t i, bool v) {
    const auto bit = static_cast<uint8_t>(0x80 >> (i % 8));
    row[i / 8] = v ? row[i / 8] | bit : row[i / 8] & ~bit;
}

TEST(GeometryKernels, CopyAndFillBitsMatchTheReference) {
    std::mt19937 random(7);
    std::vector<uint8_t> src(12);
    for (uint8_t& b : src) b = static_cast<uint8_t>(random());
    for (int64_t from = 0; from < 8; ++from)
        for (int64_t to = 0; to < 8; ++to)
            for (int64_t count = 0; count <= 80 - from; ++count) {
                std::vector<uint8_t> dst(12, 0x5A), want(12, 0x5A);
                // The source as long as the run needs: no byte is read beyond it.
                const std::vector<uint8_t> exact(src.begin(), src.begin() + (from + count + 7) / 8);
                gk::CopyBits(exact.data(), from, dst.data(), to, count);
                for (int64_t i = 0; i < count; ++i) PutBit(want, to + i, GetBit(src, from + i));
                ASSERT_EQ(dst, want) << from << " -> " << to << " x " << count;
                for (bool v : {false, true}) {
                    gk::FillBits(dst.data(), to, count, v);
                    for (int64_t i = 0; i < count; ++i) PutBit(want, to + i, v);
                    ASSERT_EQ(dst, want) << "fill " << v << " at " << to << " x " << count;
                }
            }
}

// 1-bit rectangles: columns and rows outside the source take the fill bit,
// the bits after the last pixel of a row are cleared.
TEST(GeometryKernels, CopiesBitRectangles) {
    const std::vector<uint8_t> src = {0xA5, 0x0F, 0xC3, 0x3C};  // two rows of 16 pixels
    std::vector<uint8_t> dst(3 * 2, 0x77);
    gk::CopyRectBits(src.data(), 2, 16, 2, -1, 1, -3, 6, true, dst.data(), 2);
    // Row -1 all ones (10 pixels), then the source columns 0..6 after three ones.
    const std::vector<uint8_t> want = {0xFF, 0xC0, 0xF4, 0x80, 0xF8, 0x40};
    EXPECT_EQ(dst, want);
}

// Expanding to bytes and packing back is the identity; a byte of 128 or more
// is a set bit; doubling writes each bit twice and each row twice.
TEST(GeometryKernels, OneBitConversions) {
    const int32_t width = 21;
    const std::vector<uint8_t> bits = {0xB1, 0x4E, 0xA8, 0x00, 0x0F, 0xF0, 0x50, 0x00};  // two rows, step 4
    std::vector<uint8_t> bytes(2 * 24), back(8, 0xEE);
    gk::ExpandBitsToBytes(bits.data(), 4, bytes.data(), 24, width, 2);
    for (int32_t x = 0; x < width; ++x) ASSERT_EQ(bytes[x], GetBit(bits, x) ? 255 : 0) << x;
    gk::PackBytesToBits(bytes.data(), 24, back.data(), 4, width, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(back[4 * y + i], bits[4 * y + i]) << y << "," << i;
    const uint8_t grey[9] = {0, 127, 128, 255, 200, 100, 129, 1, 130};
    uint8_t packed[2] = {};
    gk::PackBytesToBits(grey, 9, packed, 2, 9, 1);
    EXPECT_EQ(packed[0], 0x3A);
    EXPECT_EQ(packed[1], 0x80);

    std::vector<uint8_t> doubled(4 * 6, 0);
    gk::DoubleBits(bits.data(), 4, 3, doubled.data(), 6, 6, 2);
    const std::vector<uint8_t> row0 = {0xCF, 0x03, 0x30, 0xFC, 0xCC, 0xC0};
    for (int32_t y = 0; y < 2; ++y) EXPECT_EQ(std::vector<uint8_t>(doubled.begin() + 6 * y, doubled.begin() + 6 * y + 6), row0);
}

}  // namespace
