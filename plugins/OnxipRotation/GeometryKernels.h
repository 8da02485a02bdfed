// Pixel kernels of the page-geometry units: rectangle copies with a fill
// outside the source, bit-exact runs of 1-bit rows, byte inversion, 24-bit
// pixel fills and the 1-bit conversions of the resolution change. Plain
// pointers and row steps; nothing here allocates.
//
// 1-bit rows hold the leftmost pixel in the highest bit of their first byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace geometry_kernels {

// Copies rows firstLine..lastLine, columns firstColumn..lastColumn
// (inclusive, any of them possibly outside the source) of an 8- or 24-bit
// source (bytesPerPixel 1 or 3) into dst; positions outside the source take
// the fill byte in each of their bytes.
void CopyRect(const uint8_t* src, size_t srcStride, int32_t srcWidth, int32_t srcHeight, int32_t bytesPerPixel,
              int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn, uint8_t fill,
              uint8_t* dst, size_t dstStride);

// The same for 1-bit images: positions outside the source take fillBit, and
// the bits after the last pixel of every destination row are cleared.
void CopyRectBits(const uint8_t* src, size_t srcStride, int32_t srcWidth, int32_t srcHeight, int32_t firstLine,
                  int32_t lastLine, int32_t firstColumn, int32_t lastColumn, bool fillBit, uint8_t* dst,
                  size_t dstStride);

// Copies count bits of a 1-bit row starting at bit srcFirst into a row
// starting at bit dstFirst; the destination's other bits keep their values.
// Reads no source byte beyond the one that holds the last copied bit.
void CopyBits(const uint8_t* src, int64_t srcFirst, uint8_t* dst, int64_t dstFirst, int64_t count);

// Sets count bits of a 1-bit row from bit first on to value; the other
// bits keep their values.
void FillBits(uint8_t* row, int64_t first, int64_t count, bool value);

// Replaces every byte by its bitwise complement.
void InvertBytes(uint8_t* data, size_t size);

// Writes count 24-bit pixels of the three bytes b0, b1, b2 (memory order).
void FillPixels24(uint8_t* row, int64_t count, uint8_t b0, uint8_t b1, uint8_t b2);

// A 1-bit image into an 8-bit one: set bits become 255, clear bits 0.
void ExpandBitsToBytes(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride, int32_t width,
                       int32_t height);

// An 8-bit image into a 1-bit one: a pixel of 128 or more becomes a set
// bit. The bits after the last pixel of every row are cleared.
void PackBytesToBits(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride, int32_t width,
                     int32_t height);

// Doubles a 1-bit image in both directions: every source byte becomes two
// bytes in which each bit stands twice (the high half fills the first), and
// every row is written twice. dstRowBytes bytes of each destination row are
// written (at most twice srcRowBytes).
void DoubleBits(const uint8_t* src, size_t srcStride, int32_t srcRowBytes, uint8_t* dst, size_t dstStride,
                int32_t dstRowBytes, int32_t srcHeight);

}  // namespace geometry_kernels
